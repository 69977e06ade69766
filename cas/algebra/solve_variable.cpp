// Solving one expression = 0 for one variable.
#include "cas/algebra/solve_variable.h"

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

// Until the pass machine lands the expression comes back as the one unsolved
// equation expression = 0, which is what the solver answers for an equation it
// cannot take apart.
ExprNode* CasSolveForVariable(ExprNode* expression, const ExprNode*) {
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, CasMakeBinary(kOpEqual, expression, CasIntegerFromInt(0)));
  return list;
}
