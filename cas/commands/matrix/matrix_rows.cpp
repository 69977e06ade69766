#include "cas/commands/matrix/matrix_rows.h"

#include "cas/core/expr_node.h"

namespace {
ExprNode* Unevaluated(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
}  // namespace

ExprNode* CasMRow(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasMRowAdd(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasRowAdd(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasSwap(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasRefCommand(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasRref(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasRank(ExprNode* node) { return Unevaluated(node); }

ExprNode* CasEliminateRows(ExprNode* m, int, int) { return m; }
ExprNode* CasNormaliseRows(ExprNode* m, int, int, int) { return m; }
ExprNode* CasClearAbovePivots(ExprNode* m, int, int) { return m; }
ExprNode* CasRowEchelon(ExprNode* m, int) { return m; }
