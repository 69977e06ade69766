// Partial fractions: the expression kept as it is until the decomposition lands.
#include "cas/calculus/limits/partial_fractions.h"

ExprNode* CasPartialFractions(ExprNode* e, const ExprNode*) { return e; }
