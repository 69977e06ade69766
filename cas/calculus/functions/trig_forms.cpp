// Trigonometric expansion and collection: the trees kept until the rules land,
// so the simplifier's candidates built from them are never smaller.
#include "cas/calculus/functions/trig_forms.h"

ExprNode* CasTExpandCore(ExprNode* t) { return t; }
ExprNode* CasTCollectTree(ExprNode* t) { return t; }
ExprNode* CasTCollectTreePlain(ExprNode* t) { return t; }
