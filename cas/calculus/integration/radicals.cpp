// Square roots of quadratics: (p·x + s)·Q^(−1/2) and Q^(1/2), Q = a·x² + b·x + c
// with numeric coefficients. The linear numerator splits into a multiple of
// Q' (giving √Q) and a constant over √Q, which gives a logarithm for a > 0
// and an arcsine for a < 0.
#include "cas/calculus/integration/radicals.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/sign_wide.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/radical_powers.h"
#include "cas/calculus/integration/radical_rationalize.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

using namespace integ;

namespace {

// Integrands above this size are not tried.
constexpr int kRadicalNodeLimit = 250;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* Sqrt(ExprNode* u) { return CasPow(u, CasMakeHalf()); }

ExprNode* AtZero(const ExprNode* t, const ExprNode* x) {
  ExprNode* zero = CasMakeZero();
  ExprNode* r = CasSubstituteAndReeval(C(t), x, zero);
  CasFreeTree(zero);
  return r;
}

bool IsNumber(const ExprNode* t) { return t && (t->flags & kNodeNumeric) && !CasIsErrorNode(t); }

// ∫ num·Q^e, e = ±1/2, num polynomial (degree ≤ 1 for −1/2, 0 for 1/2).
ExprNode* RootTerm(const ExprNode* num, const ExprNode* q, bool negative, const ExprNode* x) {
  ExprNode* c = AtZero(q, x);
  ExprNode* dq = Derivative(q, x);
  ExprNode* b = AtZero(dq, x);
  ExprNode* a = CasDiv(Derivative(dq, x), CasMakeTwo());
  ExprNode* p = Derivative(num, x);
  ExprNode* s = AtZero(num, x);
  ExprNode* result = nullptr;
  if (IsNumber(a) && IsNumber(b) && IsNumber(c) && !CasIsZero(a) && !Holds(p, x) &&
      (negative || CasIsZero(p))) {
    if (ExprNode* j = CasIntegrateConstOverSqrt(q, a, b, c, x)) {
      if (negative) {
        // (p·x + s)/√Q = (p/2a)·Q'/√Q + (s − p·b/2a)/√Q.
        ExprNode* half = CasDiv(C(p), CasMul(CasMakeTwo(), C(a)));
        ExprNode* rest = CasSub(C(s), CasMul(C(half), C(b)));
        ExprNode* first = CasMul(CasMul(CasMakeTwo(), half), Sqrt(C(q)));
        result = CasAdd(first, CasMul(rest, j));
      } else {
        // ∫√Q = (2ax + b)·√Q/(4a) + (4ac − b²)/(8a)·∫1/√Q.
        ExprNode* lin = CasAdd(CasMul(CasMul(CasMakeTwo(), C(a)), C(x)), C(b));
        ExprNode* four = CasMul(CasMakeTwo(), CasMakeTwo());
        ExprNode* first = CasDiv(CasMul(lin, Sqrt(C(q))), CasMul(C(four), C(a)));
        ExprNode* d = CasSub(CasMul(C(four), CasMul(C(a), C(c))), CasMul(C(b), C(b)));
        ExprNode* factor = CasDiv(d, CasMul(CasMul(CasMakeTwo(), four), C(a)));
        result = CasMul(C(s), CasAdd(first, CasMul(factor, j)));
      }
    }
  }
  for (ExprNode* t : {a, b, c, dq, p, s}) CasFreeTree(t);
  return result;
}

// One term: constant · polynomial · Q^(±1/2), Q of degree 2; null otherwise.
ExprNode* RadicalTerm(const ExprNode* term, const ExprNode* x) {
  if (!Holds(term, x) || CasCountNodes(term) > kRadicalNodeLimit) return nullptr;
  CasChargeIntegrationStep();
  ExprNode* constant = CasMakeOne();
  ExprNode* poly = CasMakeOne();
  const ExprNode* root = nullptr;
  bool negative = false;
  bool shape = true;
  const int n = term->op == kOpProduct ? term->argc : 1;
  for (int i = 0; i < n && shape; ++i) {
    const ExprNode* f = term->op == kOpProduct ? CasGetArg(term, i) : term;
    if (!Holds(f, x)) {
      constant = CasMul(constant, C(f));
    } else if (CasIsPolynomialInVar(f, x)) {
      poly = CasMul(poly, C(f));
    } else if (!root && f->op == kOpPower && f->argc == 2 && CasIsPolynomialInVar(CasGetArg(f, 0), x) &&
               CasDegreeIn(CasGetArg(f, 0), x) == 2 &&
               (CasIsMinusHalf(CasGetArg(f, 1)) || CasIsHalf(CasGetArg(f, 1)))) {
      root = f;
      negative = CasIsMinusHalf(CasGetArg(f, 1));
    } else {
      shape = false;
    }
  }
  ExprNode* result = nullptr;
  if (shape && root && CasDegreeIn(poly, x) <= (negative ? 1 : 0)) {
    if (ExprNode* g = RootTerm(poly, CasGetArg(root, 0), negative, x)) result = CasMul(C(constant), g);
  }
  CasFreeTree(constant);
  CasFreeTree(poly);
  // Other odd powers, higher degrees and a linear factor below; then a
  // denominator holding square roots rationalised.
  if (!result) result = CasIntegrateRadicalPower(term, x);
  return result ? result : CasIntegrateRationalized(term, x);
}

}  // namespace

ExprNode* CasIntegrateConstOverSqrt(const ExprNode* q, const ExprNode* a, const ExprNode* b, const ExprNode* c,
                                    const ExprNode* x) {
  ExprNode* lin = CasAdd(CasMul(CasMul(CasMakeTwo(), C(a)), C(x)), C(b));
  if (CasSignOf(a) == 1) {
    ExprNode* ra = Sqrt(C(a));
    ExprNode* inside = CasAdd(lin, CasMul(CasMul(CasMakeTwo(), C(ra)), Sqrt(C(q))));
    return CasDiv(CasEval(LnOf(inside, RealLogs())), ra);
  }
  if (CasSignOf(a) != 2 && !CasIsKnownNegativeWide(a)) {
    CasFreeTree(lin);
    return nullptr;
  }
  // b² − 4ac > 0 for a real arcsine.
  ExprNode* disc = CasSub(CasMul(C(b), C(b)), CasMul(CasMul(CasMakeTwo(), CasMakeTwo()), CasMul(C(a), C(c))));
  if (CasSignOf(disc) != 1) {
    CasFreeTree(disc);
    CasFreeTree(lin);
    return nullptr;
  }
  ExprNode* ma = Sqrt(CasMul(CasMakeMinusOne(), C(a)));
  ExprNode* arg = CasDiv(CasMul(CasMakeMinusOne(), lin), Sqrt(disc));
  return CasDiv(CasMakeUnaryEval(kArcSin, arg), ma);
}

ExprNode* CasIntegrateRadicals(ExprNode* integrand, const ExprNode* x, ExprNode** plain, ExprNode** radical) {
  *radical = CasMakeZero();
  if (!integrand) {
    *plain = CasMakeZero();
    return CasMakeZero();
  }
  return integ::EachTerm(integrand, x, RadicalTerm, plain);
}
