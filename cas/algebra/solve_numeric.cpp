// Numeric solving: Can't Solve until the numeric solvers are reached from here.
#include "cas/algebra/solve_numeric.h"

#include "cas/core/cas_error.h"
#include "cas/core/expr_node.h"

ExprNode* CasSolveNumeric(ExprNode* node) { return CasErrorFree1(node, 27); }
ExprNode* CasSolveNumericFallback(ExprNode* node) { return CasErrorFree1(node, 27); }
