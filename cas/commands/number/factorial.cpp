// The factorial sign, nCr, nPr and gamma.
#include "cas/commands/number/factorial.h"

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"

namespace {
ExprNode* Held(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
}  // namespace

ExprNode* CasFactorial(ExprNode* node) { return Held(node); }
ExprNode* CasNCr(ExprNode* node) { return Held(node); }
ExprNode* CasNPr(ExprNode* node) { return Held(node); }
ExprNode* CasGamma(ExprNode* node) {
  node->flags = static_cast<uint8_t>((node->flags | kNodeEvaluated) & ~kNodeNumeric);
  return node;
}

ExprNode* CasDoubleFactorial(ExprNode* n) { return CasErrorFree1(n, kCasOverflow); }
ExprNode* CasMulRationals(ExprNode* a, ExprNode* b) { return CasErrorFree2(a, b, kCasOverflow); }
