// Signum of numbers: the real cases; a complex number keeps its signum node
// until the complex rules land.
#include "cas/calculus/functions/signum.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"

namespace {

constexpr int kOpSignum = 15;

ExprNode* HeldSignum(ExprNode* number) {
  ExprNode* node = CasMakeUnary(kOpSignum, number);
  node->flags |= kNodeEvaluated;
  return node;
}

}  // namespace

ExprNode* CasSignumOfNumber(ExprNode* number) {
  const int kind = CasNumberKind(number);
  if (kind == kOpError) return number;
  if (kind == kOpComplex || kind == 0) return HeldSignum(number);
  const int sign = CasNumberSign(number);
  if (sign != 0) {
    CasFreeTree(number);
    return sign > 0 ? CasMakeOne() : CasMakeMinusOne();
  }
  if (g_cas.settings.signumOfZero) return HeldSignum(number);
  return CasErrorFree1(number, kCasUndefined);
}
