// Solving inequalities: the relation answered as it stands until its rules land.
#include "cas/algebra/solve_inequality.h"

ExprNode* CasSolveInequality(ExprNode* relation, const ExprNode*) { return relation; }
