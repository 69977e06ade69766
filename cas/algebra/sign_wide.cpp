/*
 * Proves a sign by recursion over the tree; the negative test runs the positive one on a negated
 * copy, so false from either means unproved, not the opposite sign.
 */
#include "cas/algebra/sign_wide.h"

#include "cas/algebra/expand.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

bool CasIsKnownPositiveWide(const ExprNode* t) {
  if (!t) return false;
  CasDepthGuard guard;
  // The sign tests only read the tree (they bring its numeric flag up to date).
  ExprNode* u = const_cast<ExprNode*>(t);
  if (CasIsKnownPositive(u)) return true;
  if (t->op == kOpComplex && t->argc == 2) return CasIsKnownPositive(CasGetArg(u, 0));
  if (t->op == kOpPower && t->argc == 2) return CasIsKnownPositiveWide(CasGetArg(t, 0));
  if (t->op == kOpProduct && t->argc > 0) {
    bool all = true;
    // After one factor fails, the short circuit skips testing the others.
    for (const ExprNode* f : CasArgVector(t)) all = all && CasIsKnownPositiveWide(f);
    return all;
  }
  return false;
}

bool CasIsKnownNegativeWide(const ExprNode* t) {
  if (!t) return false;
  // The copy keeps the borrowed t intact; distributing turns -x - 1 into the sum x + 1 before
  // testing.
  ExprNode* negated = CasDistributeProduct(CasMakeMinusOne(), CasCopyTree(t));
  const bool r = CasIsKnownPositiveWide(negated);
  CasFreeTree(negated);
  return r;
}
