#include "cas/calculus/dsolve/cubic_roots.h"

ExprNode* CasCubicRoots(ExprNode* solutions, const ExprNode*, const ExprNode*) { return solutions; }
