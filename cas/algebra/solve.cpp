// The solve command: a relation answered as it stands until the solver lands.
#include "cas/algebra/solve.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

ExprNode* CasSolveCommand(ExprNode* relation, const ExprNode*) {
  if (!relation || !CasIsRelation(relation)) {
    CasFreeTree(relation);
    return CasMakeError(27);
  }
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, relation);
  return list;
}
