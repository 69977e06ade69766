// Systems of equations: the equation list, unsolved, until their rules land.
#include "cas/algebra/solve_system.h"

#include "cas/core/expr_node.h"

ExprNode* CasSolveSystem(ExprNode* node, int* unsolved) {
  *unsolved = 1;
  ExprNode* equations = CasTakeFirstArg(node);
  return equations;
}
