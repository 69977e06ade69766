/*
 * Routes a binary relation to the solver that fits it and finds the integer constant in a
 * solution. Relations holding an infinity are refused before either solver runs. An equation is
 * moved to one side first, so x^2 = 4 is solved as x^2 - 4, while an inequality goes on whole.
 */
#include "cas/algebra/solve_relation.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/algebra/solve_variable.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

void SmallestConstant(const ExprNode* t, const ExprNode** best) {
  if (!t) return;
  if (t->op == kOpConstN) {
    // The strict comparison keeps the constant met first when two compare equal.
    if (!*best || CasCompareTrees(t, *best) < 0) *best = t;
    return;
  }
  if (t->op <= kOpString) return;
  CasDepthGuard guard;
  CasForEachArg(t, [&](const ExprNode* a) { SmallestConstant(a, best); });
}

bool IsSolvableRelation(const ExprNode* r) {
  return r && r->argc == 2 && (r->op == kOpEqual || (r->op >= kOpLess && r->op <= kOpGreaterEqual));
}

}  // namespace

const ExprNode* CasFindIntegerConstant(const ExprNode* t) {
  const ExprNode* best = nullptr;
  SmallestConstant(t, &best);
  return best;
}

ExprNode* CasSolveRelation(ExprNode* relation, const ExprNode* x) {
  // Null and unsupported relations return untouched, with ownership going back to the caller.
  if (!IsSolvableRelation(relation)) return relation;
  if (CasFindNode(relation, [](const ExprNode* n) { return n->op == kOpInfinity; }))
    return CasErrorFree1(relation, kCasUndefined);
  if (relation->op == kOpEqual) {
    ExprNode* lhs = nullptr;
    ExprNode* rhs = nullptr;
    CasSplitBinary(relation, &lhs, &rhs);
    return CasSolveForVariable(CasSub(lhs, rhs), x);
  }
  ExprNode* s = CasSolveInequality(relation, x);
  // The inequality solver's own answer for an infinity is Undefined.
  if (s && s->op == kOpUndefinedName) return CasErrorFree1(s, kCasUndefined);
  return s;
}
