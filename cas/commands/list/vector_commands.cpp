#include "cas/commands/list/vector_commands.h"

#include "cas/core/cas_error.h"
#include "cas/core/expr_node.h"

namespace {
ExprNode* Unevaluated(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
}  // namespace

ExprNode* CasCrossP(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasDotP(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasUnitV(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasAngle(ExprNode* node) { return Unevaluated(node); }
ExprNode* CasConjg(ExprNode* node) { return Unevaluated(node); }

ExprNode* CasCrossProductCore(ExprNode* a, ExprNode* b) { return CasErrorFree2(a, b, kCasDimension); }
ExprNode* CasDotProductCore(ExprNode* a, ExprNode* b) { return CasErrorFree2(a, b, kCasDimension); }
ExprNode* CasConjugate(ExprNode* t) { return t; }
