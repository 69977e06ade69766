/*
 * Walks a coefficient tree and drops near-zero decimals, rebuilding sums and products slot by slot
 * and simplifying them again when a part has changed; other composite nodes, such as powers, come
 * back without being entered.
 */
#include "cas/algebra/clean_decimals.h"

#include "cas/algebra/arith.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"

namespace {

bool NearZeroDecimal(const ExprNode* t) { return t->op == kOpDecimal && CasBcdNearZero3(CasLeafDecimal(t)); }

}  // namespace

ExprNode* CasCleanDecimals(ExprNode* t, bool* changed) {
  if (!t) return t;
  CasDepthGuard guard;
  if (NearZeroDecimal(t)) {
    *changed = true;
    CasFreeTree(t);
    return CasMakeZero();
  }
  if (t->op == kOpComplex && t->argc == 2 && NearZeroDecimal(CasGetArg(t, 1))) {
    *changed = true;
    return CasCleanDecimals(CasTakeFirstArg(t), changed);
  }
  if ((t->op == kOpSum || t->op == kOpProduct) && t->argc > 0) {
    bool any = false;
    CasForEachArgSlot(t, [&](CasRef& slot) {
      ExprNode* part = CasPtr<ExprNode>(slot);
      // The slot is emptied first, so t does not point at a part being consumed.
      slot = 0;
      slot = CasRefOf(CasCleanDecimals(part, &any));
    });
    if (!any) return t;
    *changed = true;
    t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    return t->op == kOpSum ? CasSimplifySum(t) : CasSimplifyProduct(t);
  }
  return t;
}
