// Expansion. Until it lands, a number times a sum is distributed over the
// terms (through nested sums), anything else is the simplified product, and
// the expansion of a whole tree keeps it as it is.
#include "cas/algebra/expand.h"

#include "cas/algebra/arith.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/tree_walk.h"

ExprNode* CasDistributeProduct(ExprNode* factor, ExprNode* t) {
  const int kind = CasNumberKind(factor);
  if (kind == 0 || kind == kOpError || !t || t->op != kOpSum) return CasMul(factor, t);
  CasDepthGuard guard;
  CasForEachArgSlot(t, [factor](CasRef& slot) {
    ExprNode* term = CasPtr<ExprNode>(slot);
    slot = 0;  // the term belongs to the product from here
    slot = CasRefOf(CasDistributeProduct(CasCopyTree(factor), term));
  });
  CasFreeTree(factor);
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return CasSimplifySum(t);
}

ExprNode* CasEvalAndExpand(ExprNode* t) { return t; }
ExprNode* CasExpandTree(ExprNode* t) { return t; }
