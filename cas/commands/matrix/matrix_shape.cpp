#include "cas/commands/matrix/matrix_shape.h"

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_walk.h"

namespace {
ExprNode* Unevaluated(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
}  // namespace

ExprNode* CasMatrixLiteral(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasDim(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasRowDim(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasColDim(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasIdent(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasFill(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasAugment(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasDiag(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasSubMat(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasTrn(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasMatToList(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasListToMat(ExprNode* node) { return Unevaluated(node); }

ExprNode* CasDiagonalList(ExprNode* matrix) {
  ExprNode* list = CasNewNode(kOpList, 0);
  int i = 0;
  for (ExprNode* row : CasArgVector(matrix)) {
    if (row->op != kOpMatrix || i >= row->argc) break;
    CasAppendArg(list, CasCopyTree(CasGetArg(row, i++)));
  }
  CasFreeTree(matrix);
  CasUpdateNumericFlag(list);
  return list;
}
