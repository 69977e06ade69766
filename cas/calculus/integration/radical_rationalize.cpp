/*
 * Integrates a term whose denominator is a sum with one or two square roots of x by multiplying
 * through with a conjugate and handing the result back to the general integrator. The rewrite
 * works on a borrowed term and builds a new tree from copies, so the caller's term stays
 * untouched. The integrating entry point accepts only a complete antiderivative; on failure it
 * frees what it built and returns null.
 */
#include "cas/calculus/integration/radical_rationalize.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace integ;

namespace {

// Past this size the rationalised form is not integrated.
constexpr int kNodeLimit = 130;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

bool IsSqrtOfX(const ExprNode* f, const ExprNode* x) {
  // The exponent must be exactly 1/2 and the radicand must hold x, so √2 and x^(−1/2) do not
  // count.
  return f->op == kOpPower && f->argc == 2 && CasIsHalf(CasGetArg(f, 1)) && Holds(CasGetArg(f, 0), x);
}

// A term that is a square root of x or a product with one as a factor.
bool IsSqrtTerm(const ExprNode* t, const ExprNode* x) {
  if (IsSqrtOfX(t, x)) return true;
  if (t->op != kOpProduct) return false;
  for (const ExprNode* f : CasArgVector(t))
    if (IsSqrtOfX(f, x)) return true;
  return false;
}

int CountSqrtTerms(const ExprNode* s, const ExprNode* x) {
  if (s->op != kOpSum) return IsSqrtTerm(s, x) ? 1 : 0;
  int n = 0;
  for (const ExprNode* t : CasArgVector(s)) n += IsSqrtTerm(t, x) ? 1 : 0;
  return n;
}

// Any square root of x left anywhere in t.
bool HoldsSqrt(const ExprNode* t, const ExprNode* x) {
  CasDepthGuard guard;
  if (IsSqrtOfX(t, x)) return true;
  if (t->op <= kOpString) return false;
  for (const ExprNode* a : CasArgVector(t))
    if (HoldsSqrt(a, x)) return true;
  return false;
}

}  // namespace

// Only a factor with exponent exactly −1 qualifies. For x/(1 + √x), the conjugate is 1 − √x, their
// product is 1 − x, and the result is x·(1 − √x)/(1 − x).
ExprNode* CasRationalizeDenominator(const ExprNode* term, const ExprNode* x) {
  std::vector<ExprNode*> factors = term->op == kOpProduct ? CasArgVector(term)
                                                          : std::vector<ExprNode*>{const_cast<ExprNode*>(term)};
  for (size_t i = 0; i < factors.size(); ++i) {
    const ExprNode* f = factors[i];
    if (f->op != kOpPower || f->argc != 2 || !CasIsMinusOne(CasGetArg(f, 1))) continue;
    const ExprNode* s = CasGetArg(f, 0);
    // The sum test comes first because the counter gives 1 for a lone √x, which has no second term
    // to form a conjugate with.
    const int count = s->op == kOpSum ? CasCountSqrtTerms(s, x) : 0;
    if (count < 1 || count > 2) continue;
    // The conjugate: the first square-root term negated.
    ExprNode* conjugate = CasMakeZero();
    bool negated = false;
    for (const ExprNode* t : CasArgVector(s)) {
      ExprNode* u = C(t);
      if (!negated && IsSqrtTerm(t, x)) {
        u = CasMul(CasMakeMinusOne(), u);
        negated = true;
      }
      conjugate = CasAdd(conjugate, u);
    }
    ExprNode* r = CasEvalAndExpand(CasEvalAndExpand(CasMul(C(conjugate), C(s))));
    // With 1 + √x + √(x + 1), squaring leaves a cross term that still holds a root, so the rewrite
    // is dropped. A zero product could not serve as the new denominator.
    if (HoldsSqrt(r, x) || CasIsZero(r) || CasIsErrorNode(r)) {
      CasFreeTree(conjugate);
      CasFreeTree(r);
      return nullptr;
    }
    ExprNode* result = CasDiv(conjugate, r);
    for (size_t j = 0; j < factors.size(); ++j)
      if (j != i) result = CasMul(result, C(factors[j]));
    return result;
  }
  return nullptr;
}

int CasCountSqrtTerms(const ExprNode* t, const ExprNode* x) { return CountSqrtTerms(t, x); }

ExprNode* CasIntegrateRationalized(const ExprNode* term, const ExprNode* x) {
  // A whole new search of the rationalised form counts as one more nested
  // step of those that can lead back to each other.
  CasPartsNestingScope nesting;
  // The scope is opened before this test, so this call itself counts towards the nesting limit.
  if (!Holds(term, x) || nesting.Refused()) return nullptr;
  ExprNode* r = CasRationalizeDenominator(term, x);
  if (!r) return nullptr;
  CasChargeIntegrationStep();
  r = CasEvalAndExpand(r);
  if (CasCountNodes(r) > kNodeLimit) {
    CasFreeTree(r);
    return nullptr;
  }
  ExprNode* leftover = nullptr;
  ExprNode* g = CasIntegrateExpr(r, x, '0', &leftover);
  // A partial answer is discarded, since the caller gets no leftover back.
  const bool whole = CasIntegrationLeftoverEmpty(leftover) && g && !CasIsErrorNode(g);
  CasFreeTree(leftover);
  if (!whole) {
    CasFreeTree(g);
    return nullptr;
  }
  return g;
}
