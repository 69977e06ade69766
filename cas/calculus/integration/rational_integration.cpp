// Rational functions: each term is split into partial fractions over the
// rationals; polynomial parts go to the power rule, fractions over powers
// of linear factors give powers and logarithms, fractions over powers of
// quadratic factors the reduction formula down to a logarithm and an
// arctangent (or, for a quadratic with real roots, a logarithm of the
// quotient of the two linear forms).
#include "cas/calculus/integration/rational_integration.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/relations.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/power_rules.h"
#include "cas/calculus/integration/rational_parts.h"
#include "cas/calculus/limits/partial_fractions.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/algebra/expand.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

using namespace integ;

namespace {

// Integrands above these sizes are not prepared (the decomposition grows
// with the square of the denominator's degree).
constexpr int kRationalNodeLimit = 500;
constexpr int kDecomposedNodeLimit = 350 * 4;
// The preparation decomposes only integrands below this size.
constexpr int kSecondPassNodeLimit = 350;
// The reduction of 1/Q^k runs k − 1 steps.
constexpr int kMaxQuadraticPower = 20;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

// t with x replaced by 0, evaluated.
ExprNode* AtZero(const ExprNode* t, const ExprNode* x) {
  ExprNode* zero = CasMakeZero();
  ExprNode* r = CasSubstituteAndReeval(C(t), x, zero);
  CasFreeTree(zero);
  return r;
}

bool IsNumber(const ExprNode* t) { return t && (t->flags & kNodeNumeric) && !CasIsErrorNode(t); }

// den (borrowed) = constant · base^k with base a polynomial holding x:
// copies of the constant and base, and k. False for any other shape.
bool SplitPowerOfBase(const ExprNode* den, const ExprNode* x, ExprNode** constant, ExprNode** base, int* k) {
  const ExprNode* holder = nullptr;
  ExprNode* c = CasMakeOne();
  if (den->op == kOpProduct) {
    for (int i = 0; i < den->argc; ++i) {
      const ExprNode* f = CasGetArg(den, i);
      if (!Holds(f, x)) {
        c = CasMul(c, C(f));
      } else if (holder) {
        CasFreeTree(c);
        return false;
      } else {
        holder = f;
      }
    }
  } else {
    holder = den;
  }
  if (!holder) {
    CasFreeTree(c);
    return false;
  }
  int power = 1;
  const ExprNode* b = holder;
  if (holder->op == kOpPower && holder->argc == 2 && SmallInteger(CasGetArg(holder, 1), &power)) {
    b = CasGetArg(holder, 0);
  }
  if (power < 1 || !CasIsPolynomialInVar(b, x)) {
    CasFreeTree(c);
    return false;
  }
  *constant = c;
  *base = C(b);
  *k = power;
  return true;
}

// ∫ n / (a·x + b)^k with n free of x.
ExprNode* OverLinearPower(ExprNode* n, ExprNode* base, int k, const ExprNode* x) {
  ExprNode* a = Derivative(base, x);
  ExprNode* r = nullptr;
  if (k == 1) {
    r = CasDiv(CasMul(n, CasEval(LnOf(base, RealLogs()))), a);
  } else {
    ExprNode* e = CasMakeFraction(static_cast<int16_t>(1 - k), 1);
    ExprNode* top = CasMul(n, CasPow(base, C(e)));
    r = CasDiv(top, CasMul(e, a));
  }
  return r;
}

// ∫ 1 / Q with Q = a·x² + b·x + c and its discriminant-like d = 4ac − b²
// (numeric, non-zero).
ExprNode* OverQuadraticOnce(const ExprNode* q, const ExprNode* a, const ExprNode* b, const ExprNode* d,
                            const ExprNode* x) {
  (void)q;
  ExprNode* lin = CasAdd(CasMul(CasMul(CasMakeTwo(), C(a)), C(x)), C(b));
  if (CasSignOf(d) == 1) {
    ExprNode* root = CasPow(C(d), CasMakeHalf());
    ExprNode* at = CasMakeUnaryEval(kArcTan, CasDiv(lin, C(root)));
    return CasDiv(CasMul(CasMakeTwo(), at), root);
  }
  ExprNode* root = CasPow(CasMul(CasMakeMinusOne(), C(d)), CasMakeHalf());
  ExprNode* below = CasSub(C(lin), C(root));
  ExprNode* quotient = CasDiv(below, CasAdd(lin, C(root)));
  return CasDiv(CasEval(LnOf(quotient, RealLogs())), root);
}

// ∫ (p·x + s) / Q^k, Q quadratic in x with numeric coefficients; null when
// they are not numeric or Q is a square.
ExprNode* OverQuadraticPower(const ExprNode* num, const ExprNode* q, int k, const ExprNode* x) {
  if (k > kMaxQuadraticPower) return nullptr;
  ExprNode* c = AtZero(q, x);
  ExprNode* dq = Derivative(q, x);
  ExprNode* b = AtZero(dq, x);
  ExprNode* a = CasDiv(Derivative(dq, x), CasMakeTwo());
  ExprNode* d = CasSub(CasMul(CasMul(CasMakeTwo(), CasMakeTwo()), CasMul(C(a), C(c))), CasMul(C(b), C(b)));
  ExprNode* dn = Derivative(num, x);
  ExprNode* s = AtZero(num, x);
  ExprNode* result = nullptr;
  if (IsNumber(a) && IsNumber(b) && IsNumber(c) && IsNumber(d) && !CasIsZero(d) && !CasIsZero(a) &&
      !Holds(dn, x)) {
    // p·x + s = (p / 2a)·Q' + (s − p·b / 2a).
    ExprNode* half = CasDiv(C(dn), CasMul(CasMakeTwo(), C(a)));
    ExprNode* rest = CasSub(C(s), CasMul(C(half), C(b)));
    ExprNode* first = nullptr;
    if (k == 1) {
      first = CasMul(C(half), CasEval(LnOf(C(q), RealLogs())));
    } else {
      ExprNode* e = CasMakeFraction(static_cast<int16_t>(1 - k), 1);
      ExprNode* top = CasMul(C(half), CasPow(C(q), C(e)));
      first = CasDiv(top, e);
    }
    CasFreeTree(half);
    // J_1 = ∫1/Q; J_j = (2ax + b)/((j−1)·d·Q^(j−1)) + 2(2j−3)a/((j−1)·d)·J_(j−1).
    ExprNode* j = OverQuadraticOnce(q, a, b, d, x);
    for (int m = 2; m <= k; ++m) {
      ExprNode* lin = CasAdd(CasMul(CasMul(CasMakeTwo(), C(a)), C(x)), C(b));
      ExprNode* m1 = CasMakeFraction(static_cast<int16_t>(m - 1), 1);
      ExprNode* term = CasDiv(lin, CasMul(CasMul(C(m1), C(d)), CasPow(C(q), C(m1))));
      ExprNode* factor = CasDiv(CasMul(CasMakeFraction(static_cast<int16_t>(2 * (2 * m - 3)), 1), C(a)),
                                CasMul(m1, C(d)));
      j = CasAdd(term, CasMul(factor, j));
    }
    result = CasAdd(first, CasMul(rest, j));
  }
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(c);
  CasFreeTree(d);
  CasFreeTree(dq);
  CasFreeTree(dn);
  CasFreeTree(s);
  return result;
}

// a and b (borrowed) agree at two points away from small integers and their
// halves, to 1E-9 relative: a check of a decomposition, not a proof.
bool SameAtTwoPoints(const ExprNode* a, const ExprNode* b, const ExprNode* x) {
  // With every catch level open the check cannot run: not the same.
  if (CasTryDepth() >= kCasMaxCatchLevels) return false;
  bool same = true;
  const int code = CasGuarded([&] {
    for (int16_t at : {3718, -12713}) {
      ExprNode* point = CasMakeFraction(at, 10000);
      ExprNode* va = CasApprox(CasSubstituteAndReeval(C(a), x, point));
      ExprNode* vb = CasApprox(CasSubstituteAndReeval(C(b), x, point));
      CasFreeTree(point);
      ExprNode* size = CasAdd(CasMakeOne(), CasMakeUnaryEval(kAbs, C(va)));
      ExprNode* gap = CasMakeUnaryEval(kAbs, CasSub(va, vb));
      ExprNode* margin = CasApprox(CasSub(gap, CasMul(CasMakeFraction(1, 10000), CasMul(CasMakeFraction(1, 10000), size))));
      const bool within = margin->op == kOpDecimal && CasSignOf(margin) == 2;
      CasFreeTree(margin);
      if (!within) {
        same = false;
        break;
      }
    }
  });
  if (code == kCasMemory) CasThrow(code);
  return same && code == 0;
}

// One proper or polynomial piece of a partial-fraction sum; null when its
// shape is none the family handles.
ExprNode* IntegratePiece(const ExprNode* piece, const ExprNode* x) {
  CasChargeIntegrationStep();
  if (!Holds(piece, x)) return CasMul(C(piece), C(x));
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitFraction(C(piece), &num, &den);
  ExprNode* result = nullptr;
  if (!Holds(den, x)) {
    if (CasIsPolynomialInVar(num, x)) {
      ExprNode* rest = nullptr;
      ExprNode* g = CasIntegratePowerTerms(CasEvalAndExpand(C(piece)), x, &rest);
      if (rest && rest->argc == 0) {
        result = g;
      } else {
        CasFreeTree(g);
      }
      CasFreeTree(rest);
    }
  } else {
    ExprNode* constant = nullptr;
    ExprNode* base = nullptr;
    int k = 0;
    if (CasIsPolynomialInVar(num, x) && SplitPowerOfBase(den, x, &constant, &base, &k)) {
      const int degree = CasDegreeIn(base, x);
      const int numDegree = CasDegreeIn(num, x);
      if (degree == 1 && numDegree == 0) {
        result = OverLinearPower(CasDiv(C(num), C(constant)), C(base), k, x);
      } else if (degree == 2 && numDegree <= 1) {
        if (ExprNode* g = OverQuadraticPower(num, base, k, x)) result = CasDiv(g, C(constant));
      }
      CasFreeTree(constant);
      CasFreeTree(base);
    }
  }
  CasFreeTree(num);
  CasFreeTree(den);
  return result;
}

ExprNode* IntegrateRationalTerm(const ExprNode* term, const ExprNode* x);

// The denominator of t (borrowed) is a·x^3 + c. Its roots are radicals of
// numbers; those of other irreducible cubics are nested radicals whose
// partial fractions grow past use (seconds and hundreds of megabytes for
// x^3 + x + 4), so only binomial cubics are split through their roots.
bool BinomialCubicDenominator(const ExprNode* t, const ExprNode* x) {
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitFraction(C(t), &num, &den);
  bool binomial = false;
  if (CasDegreeIn(den, x) == 3 && CasIsPolynomialInVar(den, x)) {
    ExprNode* pairs = CasCollectInVariable(C(den), x);
    int high = -1;
    int low = 0;
    binomial = pairs->op == kOpList && (pairs->argc == 1 || pairs->argc == 2) &&
               CasFirst(pairs)->op == kOpList && SmallInteger(CasFirst(CasFirst(pairs)), &high) && high == 3 &&
               (pairs->argc == 1 || (CasGetArg(pairs, 1)->op == kOpList &&
                                     SmallInteger(CasFirst(CasGetArg(pairs, 1)), &low) && low == 0));
    CasFreeTree(pairs);
  }
  CasFreeTree(num);
  CasFreeTree(den);
  return binomial;
}

// The partial fractions of t (borrowed) in x, or an error node. The
// root-factoring word stands at 2 only for a binomial cubic denominator:
// the roots of other cubics are nested radicals whose decompositions grow
// past use, and quadratics keep their closed forms over the rationals.
ExprNode* Decompose(const ExprNode* t, const ExprNode* x) {
  ExprNode* pf = nullptr;
  const bool throughRoots = BinomialCubicDenominator(t, x);
  {
    CasSwitchScope<CasGetRootFactorMode, CasSetRootFactorMode> roots(throughRoots ? 2 : 0);
    pf = CasPartialFractions(C(t), x);
  }
  if (throughRoots && pf && !CasIsErrorNode(pf) && !SameAtTwoPoints(t, pf, x)) {
    // The split through roots lost a constant (seen with cubics that are
    // not monic): the decomposition over the rationals instead.
    CasFreeTree(pf);
    pf = CasPartialFractions(C(t), x);
  }
  return pf;
}

// Nested passes of the partial fractions through a Hermite rest, counted by
// a scope so that an engine error leaving through one puts the count back.
thread_local int g_restPasses = 0;
class RestPass {
 public:
  RestPass() { ++g_restPasses; }
  ~RestPass() { --g_restPasses; }
  RestPass(const RestPass&) = delete;
  RestPass& operator=(const RestPass&) = delete;
};

// A piece the forms above do not cover: a repeated factor of degree 3 or
// more, a quadratic with symbolic coefficients, a biquadratic quartic, a
// numerator that is a multiple of its denominator's derivative. Hermite
// reduction leaves a squarefree rest; a rest over a cubic goes through the
// partial fractions once more (the roots of a cubic split it), any other rest
// to the squarefree terms. Null unless the whole piece is integrated.
ExprNode* ReducedPiece(const ExprNode* piece, const ExprNode* x) {
  ExprNode* rest = nullptr;
  ExprNode* result = CasHermiteReduce(C(piece), x, &rest);
  if (CasIsZero(rest) && rest->op == kOpInteger) {
    CasFreeTree(rest);
    return result;
  }
  // Partial fractions split a cubic through its roots only when it is the
  // whole denominator, so a cubic piece of a larger one goes through them
  // again by itself.
  if (g_restPasses == 0 && (!CasIsZero(result) || BinomialCubicDenominator(rest, x))) {
    ExprNode* g = nullptr;
    {
      RestPass pass;
      g = IntegrateRationalTerm(rest, x);
    }
    if (g) {
      CasFreeTree(rest);
      return CasAdd(result, g);
    }
  }
  ExprNode* left = nullptr;
  ExprNode* g = CasIntegrateRationalSum(rest, x, &left);
  const bool done = left->op == kOpInteger && CasIsZero(left);
  CasFreeTree(left);
  if (done && !CasIsErrorNode(g)) return CasAdd(result, g);
  CasFreeTree(g);
  CasFreeTree(result);
  return nullptr;
}

// The antiderivative of one rational term in x, or null.
ExprNode* IntegrateRationalTerm(const ExprNode* term, const ExprNode* x) {
  if (!Holds(term, x) || CasCountNodes(term) > kRationalNodeLimit) return nullptr;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitFraction(C(term), &num, &den);
  const bool rational = Holds(den, x) && CasIsPolynomialInVar(num, x) && CasIsPolynomialInVar(den, x);
  CasFreeTree(num);
  CasFreeTree(den);
  if (!rational) return nullptr;
  CasChargeIntegrationStep();
  ExprNode* pf = Decompose(term, x);
  // A split through roots can leave pieces no form covers (or too large to
  // try) where the undivided term has one (a numerator that is a multiple
  // of the cubic's derivative).
  auto undivided = [&]() -> ExprNode* {
    if (g_restPasses > 0) return nullptr;
    RestPass pass;
    return ReducedPiece(term, x);
  };
  if (!pf || CasIsErrorNode(pf) || CasCountNodes(pf) > kDecomposedNodeLimit) {
    CasFreeTree(pf);
    return undivided();
  }
  ExprNode* total = CasMakeZero();
  const int n = pf->op == kOpSum ? pf->argc : 1;
  for (int i = 0; i < n; ++i) {
    const ExprNode* piece = pf->op == kOpSum ? CasGetArg(pf, i) : pf;
    ExprNode* g = IntegratePiece(piece, x);
    if (!g) g = ReducedPiece(piece, x);
    if (!g || CasIsErrorNode(g)) {
      CasFreeTree(g);
      CasFreeTree(total);
      CasFreeTree(pf);
      return undivided();
    }
    total = CasAdd(total, g);
  }
  CasFreeTree(pf);
  return total;
}

// The present route: every term through its own partial fractions (the
// closed forms, Hermite reduction, the squarefree rest), then the terms left
// tried once over one denominator. integrand consumed.
ExprNode* TermByTerm(ExprNode* integrand, const ExprNode* x, ExprNode** leftover) {
  ExprNode* result = integ::EachTerm(integrand, x, IntegrateRationalTerm, leftover);
  // The integrand comes expanded, numerators split term by term: the terms
  // left, over one denominator, may be integrable where no one of them is
  // ((6·x^2 + 2)/(x^3 + x + 4) as 6·x^2/(…) + 2/(…)).
  ExprNode* left = *leftover;
  if (left->op == kOpSum && CasCountNodes(left) < kRationalNodeLimit) {
    ExprNode* combined = CasCombineTree(C(left));
    ExprNode* g = combined->op != kOpSum && !CasIsErrorNode(combined) ? IntegrateRationalTerm(combined, x) : nullptr;
    CasFreeTree(combined);
    if (g && !CasIsErrorNode(g)) {
      CasFreeTree(left);
      *leftover = CasMakeZero();
      return CasAdd(result, g);
    }
    CasFreeTree(g);
  }
  return result;
}

bool IsZeroLeaf(const ExprNode* t) { return t && t->op == kOpInteger && CasIsZero(t); }

bool RationalTerms(const ExprNode* t, const ExprNode* x) {
  if (t->op != kOpSum) return CasIsPolynomialQuotientIn(t, x);
  for (int i = 0; i < t->argc; ++i)
    if (!CasIsPolynomialQuotientIn(CasGetArg(t, i), x)) return false;
  return true;
}

// The denominator of t (borrowed) holds abs.
bool AbsInDenominator(const ExprNode* t) {
  if (!CasContainsOp(t, kAbs)) return false;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitFraction(C(t), &num, &den);
  const bool below = CasContainsOp(den, kAbs);
  CasFreeTree(num);
  CasFreeTree(den);
  return below;
}

// abs(u) moved out of the denominator of t (consumed): N/abs(u) is
// N·abs(u)/u^2, and in a product every abs(u) factor so; other shapes stay.
ExprNode* AbsOutOfDenominator(ExprNode* t) {
  if (!CasContainsOp(t, kAbs)) return t;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitFraction(C(t), &num, &den);
  auto isAbs = [](const ExprNode* f) { return f->op == kAbs && f->argc == 1; };
  ExprNode* up = nullptr;
  ExprNode* down = nullptr;
  if (isAbs(den)) {
    up = C(den);
    down = CasPow(C(CasFirst(den)), CasMakeTwo());
  } else if (den->op == kOpProduct) {
    for (int i = 0; i < den->argc; ++i) {
      const ExprNode* f = CasGetArg(den, i);
      if (isAbs(f)) {
        up = up ? CasMul(up, C(f)) : C(f);
        ExprNode* square = CasPow(C(CasFirst(f)), CasMakeTwo());
        down = down ? CasMul(down, square) : square;
      } else {
        down = down ? CasMul(down, C(f)) : C(f);
      }
    }
  }
  CasFreeTree(den);
  if (!up) {
    CasFreeTree(num);
    CasFreeTree(down);
    return t;
  }
  CasFreeTree(t);
  return CasDiv(CasMul(num, up), down);
}

// t (consumed) with complex numbers in its numerator and no special function
// there, in rectangular form for a real x (its denominators then real) and
// with exponentials for any circular function that form brings; t itself
// when the rewrite raises, brings signum, or leaves the rational functions.
ExprNode* RectangularNumerator(ExprNode* t, const ExprNode* x) {
  if (CasContainsOp(t, kAbs)) return t;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitFraction(C(t), &num, &den);
  const bool complexTop = CasContainsOp(num, kOpComplex) && !CasContainsSpecialFunction(num);
  CasFreeTree(num);
  CasFreeTree(den);
  if (!complexTop || CasTryDepth() + 2 > kCasMaxCatchLevels) return t;
  ExprNode* g = nullptr;
  const int code = CasGuarded([&] { g = CasTrigToExpTree(CasRectangularExpression(C(t))); });
  if (code == kCasMemory) CasThrow(code);
  if (code != 0 || !g || CasIsErrorNode(g) || CasContainsOp(g, kSignum) || !RationalTerms(g, x)) {
    if (code == 0) CasFreeTree(g);
    return t;
  }
  CasFreeTree(t);
  return g;
}

// The partial fractions of t (consumed) in place of t, unless they fail or
// grow past use.
ExprNode* SplitIntoFractions(ExprNode* t, const ExprNode* x) {
  ExprNode* pf = Decompose(t, x);
  if (!pf || CasIsErrorNode(pf) || CasCountNodes(pf) > kDecomposedNodeLimit) {
    CasFreeTree(pf);
    return t;
  }
  CasFreeTree(t);
  return pf;
}

// The variable the entry consumes, freed on every way out (an engine error
// leaving through the entry included).
class ConsumedVariable {
 public:
  explicit ConsumedVariable(ExprNode* x) : x_(x) {}
  ~ConsumedVariable() { CasFreeTree(x_); }
  ConsumedVariable(const ConsumedVariable&) = delete;
  ConsumedVariable& operator=(const ConsumedVariable&) = delete;
  const ExprNode* get() const { return x_; }

 private:
  ExprNode* x_;
};

}  // namespace

int CasRationalRestPasses() { return g_restPasses; }

ExprNode* CasIntegrateRationalPrepared(ExprNode* f, const ExprNode* x, ExprNode** rest) {
  if (!Holds(f, x)) {
    *rest = CasMakeZero();
    return CasMul(f, C(x));
  }
  f = RectangularNumerator(f, x);
  if (CasContainsOp(f, kOpComplex)) f = SplitIntoFractions(f, x);
  // The second pass (the only one for a real integrand).
  if (CasCountNodes(f) < kSecondPassNodeLimit && !CasContainsOp(f, kArcTanh) && !CasContainsOp(f, kAbs) &&
      RationalTerms(f, x))
    f = SplitIntoFractions(f, x);
  if (CasContainsOp(f, kOpDecimal)) {
    CasClearEvaluated(f);
    f = CasEval(f);
  }
  ExprNode* total = CasMakeZero();
  ExprNode* left = CasMakeZero();
  const int n = f->op == kOpSum ? f->argc : 1;
  for (int i = 0; i < n; ++i) {
    const ExprNode* term = f->op == kOpSum ? CasGetArg(f, i) : f;
    // The closed forms of the pieces first; Hermite reduction for the rest.
    ExprNode* g = IntegratePiece(term, x);
    if (g && !CasIsErrorNode(g)) {
      total = CasAdd(g, total);
      continue;
    }
    CasFreeTree(g);
    ExprNode* r = nullptr;
    g = CasHermiteReduce(C(term), x, &r);
    total = CasAdd(g, total);
    if (IsZeroLeaf(r))
      CasFreeTree(r);
    else
      left = CasAdd(r, left);
  }
  CasFreeTree(f);
  *rest = left;
  return total;
}

ExprNode* CasIntegrateRational(ExprNode* integrand, ExprNode* variable, ExprNode** leftover) {
  const ConsumedVariable owned(variable);
  const ExprNode* x = owned.get();
  if (!integrand) {
    *leftover = CasMakeZero();
    return nullptr;
  }
  if (!Holds(integrand, x)) {
    *leftover = CasMakeZero();
    return CasMul(integrand, C(x));
  }
  // The terms this family can use (rational, or with abs in a denominator)
  // apart from the others, which are left as they stand.
  ExprNode* own = CasMakeZero();
  ExprNode* others = CasMakeZero();
  const int n = integrand->op == kOpSum ? integrand->argc : 1;
  for (int i = 0; i < n; ++i) {
    const ExprNode* term = integrand->op == kOpSum ? CasGetArg(integrand, i) : integrand;
    if (Holds(term, x) && (CasIsPolynomialQuotientIn(term, x) || AbsInDenominator(term)))
      own = CasAdd(own, C(term));
    else
      others = CasAdd(others, C(term));
  }
  CasFreeTree(integrand);
  if (IsZeroLeaf(own)) {
    CasFreeTree(own);
    *leftover = others;
    return CasMakeZero();
  }
  ExprNode* original = C(own);
  ExprNode* f = own;
  if (CasCountNodes(f) < kRationalNodeLimit && !CasContainsOp(f, kArcTan) && !CasContainsOp(f, kAbs))
    f = CasCombineTree(f);
  if (CasContainsOp(f, kAbs)) {
    ExprNode* moved = CasMakeZero();
    const int m = f->op == kOpSum ? f->argc : 1;
    for (int i = 0; i < m; ++i) moved = CasAdd(moved, AbsOutOfDenominator(C(f->op == kOpSum ? CasGetArg(f, i) : f)));
    CasFreeTree(f);
    f = moved;
  }
  ExprNode* rest = nullptr;
  ExprNode* result = nullptr;
  ExprNode* left = nullptr;
  if (CasIsErrorNode(f)) {
    left = f;
    result = CasMakeZero();
  } else {
    result = CasIntegrateRationalPrepared(f, x, &rest);
    if (!IsZeroLeaf(rest) && RationalTerms(rest, x)) {
      result = CasAdd(result, CasIntegrateRationalSum(rest, x, &left));
    } else {
      left = rest;
    }
  }
  if (!IsZeroLeaf(left) || CasIsErrorNode(result)) {
    // Whatever this route leaves, the term-by-term route may still answer.
    // This route's part stands only where that one integrated nothing and
    // no term moved here is left: the rules after this family know
    // 1/abs(u), not abs(u)/u^2.
    ExprNode* otherLeft = nullptr;
    ExprNode* other = TermByTerm(C(original), x, &otherLeft);
    const bool keep = !CasIsErrorNode(result) && !IsZeroLeaf(result) && IsZeroLeaf(other) &&
                      !IsZeroLeaf(otherLeft) && !CasContainsOp(left, kAbs);
    if (!keep) {
      CasFreeTree(result);
      CasFreeTree(left);
      result = other;
      left = otherLeft;
    } else {
      CasFreeTree(other);
      CasFreeTree(otherLeft);
    }
  }
  CasFreeTree(original);
  *leftover = CasAdd(left, others);
  return result;
}
