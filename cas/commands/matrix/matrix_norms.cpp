#include "cas/commands/matrix/matrix_norms.h"

#include "cas/core/expr_node.h"

namespace {
ExprNode* Unevaluated(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
}  // namespace

ExprNode* CasNorm(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasColNorm(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasRowNorm(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasVariance(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasStdDev(ExprNode* node) { return Unevaluated(node); }

ExprNode* CasFrobeniusNorm(ExprNode* m) {
  m->flags |= kNodeEvaluated;
  return m;
}
