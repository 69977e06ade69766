// Small helpers of the trigonometric rewritings (trig_exp.cpp,
// exp_to_trig.cpp, trig_forms.cpp): the rewritings flag what they build as
// changed, and a node whose argument was rewritten must be evaluated again.
#pragma once

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_walk.h"

namespace trig_rewrite {

// A leaf, or a node without arguments: nothing to enter.
inline bool IsLeafOrBare(const ExprNode* t) { return !t || t->op <= kOpString || t->argc <= 0; }

// Flagged changed and no longer taken as evaluated (t returned).
inline ExprNode* Changed(ExprNode* t) {
  if (t && t->op > kOpString) {
    t->flags |= kNodeChanged;
    t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  }
  return t;
}

// t flagged as Changed when one of its arguments is.
inline void TouchIfArgChanged(ExprNode* t) {
  bool any = false;
  CasForEachArg(t, [&](const ExprNode* a) { any = any || (a && (a->flags & kNodeChanged)); });
  if (any) Changed(t);
}

// The first error argument of t, copied; null when none.
inline ExprNode* ErrorArgCopy(const ExprNode* t) {
  ExprNode* found = nullptr;
  CasForEachArg(t, [&](const ExprNode* a) {
    if (!found && a && a->op == kOpError) found = CasCopyTree(a);
  });
  return found;
}

}  // namespace trig_rewrite
