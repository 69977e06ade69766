// Simplify: the tree kept until its rules land.
#include "cas/algebra/simplify.h"

ExprNode* CasSimplifyCore(ExprNode* t) { return t; }
