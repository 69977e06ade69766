// Limits of sums, products and powers from the limits of their parts, and
// the indeterminate forms: ∞ − ∞ (factoring out the first term), 0·∞ (the
// series method, then L'Hopital's rule) and 0^0, 0^∞, 1^∞, ∞^0 (through
// e^(v·ln u)).
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/rewrite_passes.h"
#include "cas/algebra/degree.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/limits/limit_internal.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// CasLimitSum does not try a sum with this many nodes or more; it returns undetermined at once.
constexpr int kSumNodes = 300;
// Bound on the nodes of numerator and denominator together after a round of L'Hopital's rule.
// Derivatives tend to grow with each round, and above this size the loop stops without an answer.
constexpr int kDerivativeNodes = 200;
// CasCancelCommonPower hands back larger trees untouched: a sum above this bound, or a tree of
// another kind above the next one.
constexpr int kCancelSumNodes = 100;
constexpr int kCancelNodes = 450;

// Factor classes of a product's limits.
enum : unsigned {
  // The factor has no limit value but stays bounded, and Classify has put 1 in its place. Only a
  // product that goes to 0 can then have a known limit.
  kBoundedUnknown = 0x01,
  // The factor has no limit value and was not shown to be bounded. It ends the loop in
  // CasLimitProduct and makes the whole product undetermined.
  kUnbounded = 0x02,
  kToZero = 0x04,
  kToInfinity = 0x08,
  kFinite = 0x10,
  // A Heaviside factor with limit 0 is kept apart from kToZero because it also wins against an
  // infinite factor: the product is 0 without the 0·∞ methods.
  kHeavisideZero = 0x20,
  kClassedOscillation = 0x40,
};

void FreeAll(ExprNode* a, ExprNode* b, ExprNode* c, ExprNode* d) {
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(c);
  CasFreeTree(d);
}

// Exact and decimal zeros both count, so a limit computed in decimals still selects the zero cases
// below.
bool IsZeroValue(const ExprNode* t) { return CasIsZero(t) || CasIsDecimalZero(t); }
bool IsInfinity(const ExprNode* t) { return t && t->op == kOpInfinity; }
bool HoldsInfinity(const ExprNode* t) { return IsInfinity(t) || CasContainsOp(t, kOpInfinity); }
bool IsLogNode(const ExprNode* n) { return n->op == kOpLnFn || n->op == kOpLogFn; }
bool HoldsLog(const ExprNode* t) { return IsLogNode(t) || CasAnyNode(t, IsLogNode); }
bool HoldsTrigLike(const ExprNode* t) { return CasIsTrigLikeOp(t) || CasAnyNode(t, CasIsTrigLikeOp); }

// 0 no infinity, 1 an infinity without an oscillation term, 2 with one.
int InfinityClass(const ExprNode* r) {
  // An oscillation term such as sin ∞ holds the infinity node too, so this test alone would not
  // tell it from a true infinity; the second test separates them.
  if (!HoldsInfinity(r)) return 0;
  return CasContainsOscillation(r) ? 2 : 1;
}

ExprNode* Reciprocal(const ExprNode* t) { return CasLimitEvalSafe(CasPow(CasCopyTree(t), CasMakeMinusOne())); }

// Sums and products of v-free parts, v, and powers with non-negative integer exponents.
bool IsPolynomialIn(const ExprNode* t, const ExprNode* v) {
  // The v-free test comes first, so a part such as 1/a passes whatever its shape. In v, x^2 + 3·x
  // passes, while x^(−1) and x^(1/2) fail on the exponent test below.
  if (!CasLimitHasVar(t, v) || CasTreesEqual(t, v)) return true;
  if (t->op == kOpSum || t->op == kOpProduct) {
    for (int k = 0; k < t->argc; ++k)
      if (!IsPolynomialIn(CasGetArg(t, k), v)) return false;
    return true;
  }
  if (t->op == kOpPower) {
    const ExprNode* exponent = CasGetArg(t, 1);
    return exponent->op == kOpInteger && CasSignOf(exponent) != 2 && IsPolynomialIn(CasFirst(t), v);
  }
  return false;
}

bool IsEvenInteger(const ExprNode* t) {
  if (t->op != kOpInteger) return false;
  // Parity is read from the evaluated half: 6/2 gives the integer 3, while 7/2 stays a fraction.
  // Zero counts as even.
  ExprNode* half = CasDiv(CasCopyTree(t), CasMakeTwo());
  const bool even = half->op == kOpInteger;
  CasFreeTree(half);
  return even;
}

// Sums of limits: a plain sum node while an oscillation term stands in it.
ExprNode* AddLimits(ExprNode* a, ExprNode* b) {
  // Takes over both arguments. With an oscillation term present the evaluator is bypassed, so that
  // the term survives for the callers that classify it.
  if (CasContainsOscillation(a) || CasContainsOscillation(b)) return CasMakeBinaryPlain(kOpSum, a, b);
  return CasLimitEvalSafe(CasAdd(a, b));
}

ExprNode* SumTerms(std::vector<const ExprNode*>& terms, size_t i, const ExprNode* v, const ExprNode* p,
                   const ExprNode* d, int depth, int retry);

// a + b + c as a·(1 + b/a + c/a).
ExprNode* FactorOutFirstTerm(std::vector<const ExprNode*>& terms, size_t i) {
  // Works on the terms from index i on: x^2 − x becomes x^2·(1 − 1/x). Only the bracket is
  // evaluated; the outer product is left plain, so that it reaches the product rules in factored
  // form.
  ExprNode* inner = CasMakeOne();
  for (size_t k = i + 1; k < terms.size(); ++k)
    inner = CasAdd(inner, CasDiv(CasCopyTree(terms[k]), CasCopyTree(terms[i])));
  return CasMakeBinaryPlain(kOpProduct, CasCopyTree(terms[i]), CasLimitEvalSafe(inner));
}

ExprNode* InfinityMinusInfinity(std::vector<const ExprNode*>& terms, size_t i, const ExprNode* v, const ExprNode* p,
                                const ExprNode* d, int depth, int retry) {
  // First tries lim S = ln(lim e^S), which helps when the evaluator turns e^S into a product: for
  // ln x − x that is x·e^(−x), whose limit 0 is then put through ln. If e^S is no product, or the
  // logarithm gives an error, the terms are factored instead.
  ExprNode* S = CasMakeZero();
  for (size_t k = i; k < terms.size(); ++k) S = CasAdd(S, CasCopyTree(terms[k]));
  ExprNode* E = CasLimitEvalSafe(CasMakeBinary(kOpPower, CasMakeE(), CasLimitEvalSafe(S)));
  if (E->op == kOpProduct) {
    ExprNode* L = CasLimitOf(E, v, p, d, depth + 1, retry);
    CasFreeTree(E);
    // The logarithm is taken only of a limit known to be positive, +∞ or 0. For any other one,
    // error nodes included, the method ends here as undetermined.
    if (!(CasLimitKnownPositive(L) || CasIsPlusInfinity(L) || IsZeroValue(L))) {
      CasFreeTree(L);
      return CasLimitUndetermined();
    }
    ExprNode* r = CasEvalUnlessOscillating(CasMakeUnary(kOpLnFn, L));
    if (!CasIsErrorNode(r)) return r;
    CasFreeTree(r);
  } else {
    CasFreeTree(E);
  }
  // The product rule takes over the trees it is given, while v, p and d are only borrowed here,
  // hence the copies. The raised depth brings the nested search nearer to its bound.
  ExprNode* F = FactorOutFirstTerm(terms, i);
  return CasLimitProductSplit(F, CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth + 2, retry);
}

ExprNode* SumTerms(std::vector<const ExprNode*>& terms, size_t i, const ExprNode* v, const ExprNode* p,
                   const ExprNode* d, int depth, int retry) {
  // Takes the limit of term i, then by recursion the limit of all later terms, and combines the
  // two. Both are kept as trees, so each path below must free or return r1 and r2. An empty tail
  // is 0.
  if (i >= terms.size()) return CasMakeZero();
  // The recursion goes one level deeper for each term of the sum, so it is counted against the
  // depth limit.
  CasDepthGuard guard;
  ExprNode* t = CasCopyTree(terms[i]);
  // At +∞ quotients of exponentials and of factorials are simplified before the limit is taken.
  // The power step runs again after the factorial step, so that powers left by that step are seen
  // too.
  if (CasIsPlusInfinity(p)) {
    t = CasCancelCommonPower(t, v);
    t = CasFactorialQuotientAtInfinity(t, v);
    t = CasCancelCommonPower(t, v);
  }
  ExprNode* r1 = CasLimitOf(t, v, p, d, depth, retry);
  CasFreeTree(t);
  // An unevaluated form such as a^∞ cannot be added to the other terms, so it is turned into the
  // undefined error, which ends the sum just below.
  if (CasIsInfiniteExponentForm(r1)) {
    CasFreeTree(r1);
    r1 = CasMakeError(kCasUndefined);
  }
  // An error or undetermined term decides the whole sum, so the remaining terms are not computed.
  // The last term needs no combining.
  if (!CasLimitIsValue(r1) || i + 1 >= terms.size()) return r1;
  ExprNode* r2 = SumTerms(terms, i + 1, v, p, d, depth, retry);
  if (CasIsInfiniteExponentForm(r2)) {
    CasFreeTree(r2);
    r2 = CasMakeError(kCasUndefined);
  }
  if (!CasLimitIsValue(r2)) {
    CasFreeTree(r1);
    return r2;
  }
  const int c = InfinityClass(r1);
  const int dc = InfinityClass(r2);
  const bool b1 = CasIsBoundedNear(r1, v, p, d);
  const bool b2 = CasIsBoundedNear(r2, v, p, d);
  // Two equal infinities, such as +∞ and +∞, add up to the same one. This must come before the
  // class tests, which would treat the pair as ∞ − ∞.
  if (IsInfinity(r1) && IsInfinity(r2) && CasCompareTrees(r1, r2) == 0) {
    CasFreeTree(r2);
    return r1;
  }
  // The first term is infinite or oscillates and the tail is bounded: for ∞ and 5, c = 1, dc = 0
  // and b2 holds. The result is carried by r1, and r2 only takes part through
  // CasClassFromOtherTerm.
  if (dc != 2 && c != 0 && b2 && (dc == 0 || !b1)) {
    r1 = CasClassFromOtherTerm(r1, r2);
    CasFreeTree(r2);
    return r1;
  }
  // The pairs that skip this block have a bounded r1 and an infinite or oscillating r2, such as 5
  // and ∞; they are the mirror of the case above and are handled at the end. Two finite limits,
  // such as 3 and 4, come in through dc == 0 and are simply added.
  if (c == 2 || dc == 0 || !b1 || (c != 0 && b2)) {
    if (c == 0 || dc == 0 || (b1 && b2)) return AddLimits(r1, r2);
    // An infinity outgrows a bounded oscillation; against one that swings
    // without bound (∞·sin ∞) the limits alone cannot tell which wins.
    if ((dc == 2 && c == 1 && !b2) || (c == 2 && dc == 1 && !b1)) {
      CasFreeTree(r1);
      CasFreeTree(r2);
      return CasLimitUndetermined();
    }
    if (dc == 2 && c == 1) {
      CasFreeTree(r2);
      return r1;
    }
    if (c == 2 && dc == 1) {
      CasFreeTree(r1);
      return r2;
    }
    // What remains is two different infinities, such as +∞ and −∞, or two oscillations that are
    // not both bounded. The limits say nothing more, so they are dropped and the terms themselves
    // are reworked from index i on.
    CasFreeTree(r1);
    CasFreeTree(r2);
    return InfinityMinusInfinity(terms, i, v, p, d, depth, retry);
  }
  r2 = CasClassFromOtherTerm(r2, r1);
  CasFreeTree(r1);
  return r2;
}

// The limit of a factor, classified; the factor may be replaced by 1.
unsigned Classify(const ExprNode* limit, ExprNode** factor, const ExprNode* v, const ExprNode* p,
                  const ExprNode* d) {
  // The order of the tests matters, since the first match decides. The limit is only read, but the
  // factor belongs to the caller and may be freed and replaced, which is why it comes by double
  // pointer.
  if (!CasLimitIsValue(limit)) {
    if (CasIsBoundedNear(*factor, v, p, d)) {
      CasFreeTree(*factor);
      *factor = CasMakeOne();
      return kBoundedUnknown;
    }
    return kUnbounded;
  }
  // Only a factor that is itself a Heaviside node gets the stronger flag; one buried inside a
  // larger factor counts as an ordinary zero.
  if (IsZeroValue(limit)) return (*factor)->op == kOpHeavisideFn ? kHeavisideZero : kToZero;
  if (limit->op == kOpPower) {
    const ExprNode* base = CasFirst(limit);
    const ExprNode* exponent = CasGetArg(limit, 1);
    // A power with an infinite exponent counts as finite, so it does not start the 0·∞ methods but
    // stays in the product as it is.
    if (IsInfinity(exponent)) return kFinite;
    if (CasIsOscillationTerm(base)) {
      if (CasOscillationClass(base) != 0) return kClassedOscillation;
      // The base is an oscillation of class 0, that is, without a known sign. An even integer
      // exponent gives it one, so ProductWithOscillation can take the factor out. Otherwise a
      // positive exponent keeps it bounded, and any other may blow up where the base comes near 0.
      if (CasIsIntegerValue(exponent)) {
        ExprNode* half = CasDiv(CasCopyTree(exponent), CasMakeTwo());
        const bool even = half->op == kOpInteger;
        CasFreeTree(half);
        if (even) return kClassedOscillation;
      }
      return CasLimitKnownPositive(exponent) ? kFinite : kToInfinity;
    }
  }
  if (CasIsOscillationTerm(limit)) return CasOscillationClass(limit) != 0 ? kClassedOscillation : kFinite;
  bool even = false;
  if (CasClassOfLimitFactor(limit, &even)) return kClassedOscillation;
  if (!HoldsInfinity(limit) || CasDenominatorOnlyOscillates(limit)) return kFinite;
  // An infinite base with an exponent free of infinity sets both bits, because the power may go to
  // ∞ or to 0 depending on the exponent. Both bits together send the product to ZeroTimesInfinity,
  // which works on the factors and not on this limit.
  if (limit->op == kOpPower && IsInfinity(CasFirst(limit)) && !HoldsInfinity(CasGetArg(limit, 1)))
    return kToInfinity | kToZero;
  return kToInfinity;
}

// The product of factor limits with classed oscillation terms taken out:
// class 1 dropped, class 2 dropped and the sign changed.
ExprNode* ProductWithOscillation(std::vector<ExprNode*>& limits) {
  // The limits are only borrowed: each is copied into a new product, and the caller still frees
  // them.
  ExprNode* product = CasMakeOne();
  bool plain = false;
  for (ExprNode*& l : limits) {
    ExprNode* base = l->op == kOpPower ? CasFirst(l) : l;
    // A classed term stands for a value of known sign kept away from 0 and
    // within bounds: dropped, its sign kept unless an even power takes it.
    bool even = false;
    if (const int signClass = CasClassOfLimitFactor(l, &even)) {
      // Each class 2 term brings in a factor −1, so two of them cancel out.
      if (signClass == 2 && !even) product = CasMakeBinaryPlain(kOpProduct, CasMakeMinusOne(), product);
      continue;
    }
    even = l->op == kOpPower && IsEvenInteger(CasGetArg(l, 1));
    if (even && CasIsOscillationTerm(base)) {
      // An even power of a bounded oscillation is positive: dropped, or +∞
      // for a negative exponent (the plain term comes back to 0).
      if (CasSignOf(CasGetArg(l, 1)) == 2)
        product = CasMakeBinaryPlain(kOpProduct, product, CasMakePlusInfinity());
      continue;
    }
    if (CasContainsOscillation(l)) plain = true;
    product = CasMakeBinaryPlain(kOpProduct, product, CasCopyTree(l));
  }
  // An oscillation left in the product keeps it unevaluated. Otherwise the evaluated marks are
  // cleared first, so that the evaluator works through the newly built product.
  if (!plain) {
    CasClearEvaluated(product);
    product = CasLimitEvalSafe(product);
  }
  return product;
}

ExprNode* OscillationResult(std::vector<ExprNode*>& limits) {
  ExprNode* p = ProductWithOscillation(limits);
  if (CasIsErrorNode(p)) return p;
  // The classed terms are gone from p, so their sign now stands in its value: 1 becomes a class 1
  // term and −1 a class 2 term. An infinity or 0 needs no term beside it; any other value is
  // multiplied by a class 1 term.
  if (CasIsOne(p)) {
    CasFreeTree(p);
    return CasMakeOscillationTerm(1);
  }
  if (CasIsMinusOne(p)) {
    CasFreeTree(p);
    return CasMakeOscillationTerm(2);
  }
  if (IsInfinity(p) || IsZeroValue(p)) return p;
  return CasMakeBinaryPlain(kOpProduct, p, CasMakeOscillationTerm(1));
}

// Sorts the factors by their limits: those going to 0 into Z, those going to ∞ into I, and the
// limits of the others into R. For x·e^(−x)·(2 + 1/x) at +∞, Z = e^(−x), I = x and R = 2. There
// must be one limit per factor, in the same order.
ExprNode* ZeroTimesInfinity(ExprNode* P, std::vector<ExprNode*>& limits, unsigned flags, const ExprNode* v,
                            const ExprNode* p, const ExprNode* d, int depth, int retry) {
  ExprNode* Z = CasMakeOne();
  ExprNode* I = CasMakeOne();
  ExprNode* R = CasMakeOne();
  for (int k = 0; k < P->argc; ++k) {
    const ExprNode* f = CasGetArg(P, k);
    const ExprNode* l = limits[k];
    if (!CasLimitIsValue(l)) continue;  // a bounded factor replaced by 1
    if (IsZeroValue(l)) Z = CasMakeBinaryPlain(kOpProduct, Z, CasCopyTree(f));
    else if (HoldsInfinity(l) && !CasIsOscillationTerm(l)) I = CasMakeBinaryPlain(kOpProduct, I, CasCopyTree(f));
    else R = CasMakeBinaryPlain(kOpProduct, R, CasCopyTree(l));
  }
  Z = CasLimitEvalSafe(Z);
  I = CasLimitEvalSafe(I);
  if (flags & kBoundedUnknown) R = CasEvalUnlessOscillating(R);
  else if (!CasContainsOscillation(R)) R = CasLimitEvalSafe(R);
  ExprNode* Q = CasMakeBinaryPlain(kOpProduct, Z, I);
  ExprNode* evaluated = CasEvalUnlessOscillating(CasCopyTree(Q));
  ExprNode* r = CasLimitBySeries(evaluated, CasCopyTree(v), CasCopyTree(p), CasCopyTree(d));
  if (CasIsLimitUndetermined(r)) {
    CasFreeTree(r);
    r = CasLimitLHopital(Q, CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, retry);
  } else {
    CasFreeTree(Q);
  }
  if (!CasLimitIsValue(r)) {
    CasFreeTree(R);
    return r;
  }
  if (!CasIsOne(R) && !IsZeroValue(r)) {
    // The vector only lends r and R to ProductWithOscillation, which copies them, so both are
    // freed afterwards. CasMul in the other branch takes them over.
    std::vector<ExprNode*> parts{r, R};
    if (CasContainsOscillation(R)) {
      ExprNode* out = ProductWithOscillation(parts);
      CasFreeTree(r);
      CasFreeTree(R);
      r = out;
    } else {
      r = CasLimitEvalSafe(CasMul(r, R));
    }
  } else {
    CasFreeTree(R);
  }
  // The 1 that replaced a bounded factor is not its value. Zero times a bounded factor is 0 all
  // the same, but any other result would depend on that factor, so the limit is undefined.
  if ((flags & kBoundedUnknown) && !IsZeroValue(r)) {
    CasFreeTree(r);
    return CasMakeError(kCasUndefined);
  }
  return r;
}

// The reading N / D of A·B that L'Hopital's rule differentiates.
void ChooseQuotient(const ExprNode* A, const ExprNode* B, const ExprNode* v, ExprNode** N, ExprNode** D) {
  // The product A·B can be read as A/(1/B) or B/(1/A), and the choice decides whether the
  // derivatives get simpler. The caller keeps A and B and owns N and D.
  ExprNode* Ainv = Reciprocal(A);
  ExprNode* Binv = Reciprocal(B);
  const int nA = CasCountNodes(A), nB = CasCountNodes(B), nAi = CasCountNodes(Ainv), nBi = CasCountNodes(Binv);
  auto positivePower = [](const ExprNode* t) { return t->op == kOpPower && !CasHasNegativeSign(CasGetArg(t, 1)); };
  auto polyOtherThanLinear = [&](const ExprNode* t) { return IsPolynomialIn(t, v) && CasDegreeIn(t, v) != 1; };
  // A looks like a denominator already: its reciprocal is shorter or is a power without a negative
  // exponent. For A = x^(−1) and B = ln x this gives ln x over x. B goes below instead if its
  // reciprocal is no longer than B and holds trig functions or is a polynomial of degree other
  // than 1.
  if (nAi < nA || positivePower(Ainv)) {
    if (nB >= nBi && (HoldsTrigLike(Binv) || polyOtherThanLinear(Binv))) {
      *N = CasCopyTree(A);
      *D = Binv;
      CasFreeTree(Ainv);
    } else {
      *N = CasCopyTree(B);
      *D = Ainv;
      CasFreeTree(Binv);
    }
    return;
  }
  if (nBi < nB || positivePower(Binv)) {
    *N = CasCopyTree(A);
    *D = Binv;
    CasFreeTree(Ainv);
    return;
  }
  CasFreeTree(Ainv);
  CasFreeTree(Binv);
  const ExprNode* a = A;
  const ExprNode* b = B;
  // Neither factor looks like a denominator, so one must be inverted; keep fixes that one as A.
  // With A = x and B = ln x the quotient is ln x over 1/x, whose derivatives give −x, while the
  // other reading would keep the logarithm below.
  const bool keep = (a->op == kOpPower && ((b->op == kOpPower && CasFirst(b)->op == kOpE && CasFirst(a)->op != kOpE) ||
                                           CasContainsTree(CasGetArg(a, 1), b))) ||
                    CasTreesEqual(a, v);
  // Otherwise B is inverted, unless it holds a logarithm, is a polynomial of degree other than 1
  // or holds trig functions. These objections are waived when A itself holds trig functions.
  if (!keep && (!HoldsLog(b) || HoldsTrigLike(a) || a->op == kOpSin) &&
      (!IsPolynomialIn(b, v) || CasDegreeIn(b, v) == 1 || HoldsTrigLike(a)) && (!HoldsTrigLike(b) || HoldsTrigLike(a)))
    std::swap(a, b);
  *N = CasCopyTree(b);
  *D = Reciprocal(a);
}

ExprNode* DerivativeForRule(const ExprNode* t, const ExprNode* v) {
  ExprNode* out = nullptr;
  // An ordinary failure of differentiation becomes an error node, which the callers can test for.
  // A break, a stop or lack of memory must end the whole calculation, so those codes are thrown
  // again.
  const int code = CasGuarded([&] { out = CasWithComplexByAbs(CasCopyTree(t), v, CasDifferentiateForLimit); });
  if (code == kCasBreak || code == kCasStop || code == kCasMemory) CasThrow(code);
  if (code) return CasMakeError(code);
  return out;
}

bool IsExpOf(const ExprNode* t) { return t->op == kOpPower && CasFirst(t)->op == kOpE; }

// The polynomial's leading coefficient in v.
ExprNode* LeadingCoefficient(const ExprNode* poly, const ExprNode* v) {
  // Expanding first makes the degree visible. For 3·x^2 + 5·x the degree is 2, division by x^2
  // gives 3 + 5·x^(−1), and the part free of v is the coefficient 3.
  ExprNode* expanded = CasLimitEvalSafe(CasEvalAndExpand(CasCopyTree(poly)));
  const int degree = CasDegreeIn(expanded, v);
  ExprNode* top = CasPow(CasCopyTree(v), CasIntegerFromInt(degree));
  ExprNode* ratio = CasLimitEvalSafe(CasEvalAndExpand(CasDiv(expanded, top)));
  // The terms of lower degree leave negative powers of v: drop them.
  if (ratio->op == kOpSum) {
    ExprNode* constant = CasSplitByVariable(&ratio, v, kOpSum);
    CasFreeTree(ratio);
    return constant;
  }
  return ratio;
}

}  // namespace

// Returns the part free of the variable and leaves the rest in *tree, so that the two combined
// with op give the old tree. For 2·a·x and a product, 2·a is returned and x stays. The old tree is
// used up, and the caller owns both parts.
ExprNode* CasSplitByVariable(ExprNode** tree, const ExprNode* variable, int op) {
  ExprNode* t = *tree;
  ExprNode* taken = CasNewNode(op, 0);
  if (t->op == op) {
    ExprNode* kept = CasNewNode(op, 0);
    for (int k = 0; k < t->argc; ++k) {
      const ExprNode* a = CasGetArg(t, k);
      CasAppendArg(CasLimitHasVar(a, variable) ? kept : taken, CasCopyTree(a));
    }
    CasFreeTree(t);
    *tree = kept;
  } else if (!CasLimitHasVar(t, variable)) {
    CasAppendArg(taken, t);
    *tree = op == kOpSum ? CasMakeZero() : CasMakeOne();
  }
  // Neither part may remain an operator node with too few arguments: an empty one becomes the
  // neutral element, 0 for a sum and 1 for a product, and a single argument is returned bare.
  auto finish = [op](ExprNode* n) -> ExprNode* {
    if (n->argc == 0) {
      CasFreeTree(n);
      return op == kOpSum ? CasMakeZero() : CasMakeOne();
    }
    if (n->argc == 1) {
      ExprNode* only = CasCopyTree(CasFirst(n));
      CasFreeTree(n);
      return only;
    }
    return n;
  };
  *tree = finish(*tree);
  return finish(taken);
}

ExprNode* CasLimitSum(ExprNode* sum, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry) {
  ExprNode* r;
  if (CasCountNodes(sum) >= kSumNodes || sum->op != kOpSum) {
    r = CasLimitUndetermined();
  } else {
    const int32_t saved = CasLimitMode();
    // The mode also bounds the rounds in CasLimitLHopital. From depth 0, mode 12 allows 11 rounds
    // and mode 7 only 6, so the terms of a sum get a shorter search. The destructor puts 12 back
    // even when an exception passes through.
    if (saved == 12) CasSetLimitMode(7);
    struct Restore {
      int32_t saved;
      ~Restore() {
        if (saved == 12) CasSetLimitMode(12);
      }
    } restore{saved};
    // The vector points into sum, so sum may be freed only after SumTerms has returned.
    std::vector<const ExprNode*> terms;
    for (int k = 0; k < sum->argc; ++k) terms.push_back(CasGetArg(sum, k));
    r = SumTerms(terms, 0, variable, point, direction, depth, retry);
  }
  FreeAll(sum, variable, point, direction);
  return r;
}

ExprNode* CasLimitProductSplit(ExprNode* product, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                               int retry) {
  // Something that is not a product goes back to the general limit. CasLimitOf only borrows its
  // arguments, so they are freed here, while CasLimitProduct takes them over.
  if (product->op != kOpProduct || product->argc == 0) {
    ExprNode* r = CasLimitOf(product, variable, point, direction, depth, retry);
    FreeAll(product, variable, point, direction);
    return r;
  }
  if (CasLimitHasVar(CasFirst(product), variable) || product->argc < 2)
    return CasLimitProduct(product, variable, point, direction, depth, retry);
  // A leading factor free of the variable is taken out before the limit and multiplied back at the
  // end, so it does not burden the 0·∞ methods. Only the first factor is looked at.
  ExprNode* k = CasPopFirstArg(product);
  ExprNode* r;
  if (product->argc == 1) {
    r = CasLimitOf(CasFirst(product), variable, point, direction, depth, retry);
    FreeAll(product, variable, point, direction);
  } else {
    r = CasLimitProduct(product, variable, point, direction, depth, retry);
  }
  return CasMulConstFactor(k, r);
}

ExprNode* CasLimitProduct(ExprNode* product, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                          int retry) {
  std::vector<ExprNode*> limits;
  unsigned flags = 0;
  // The loop stops at the first factor without a usable limit, so limits may be shorter than the
  // product. Only the undetermined branch below is reached then, and it does not index the list.
  for (int k = 0; k < product->argc && !(flags & kUnbounded); ++k) {
    ExprNode* factor = CasCopyTree(CasGetArg(product, k));
    ExprNode* l = CasLimitOf(factor, variable, point, direction, depth, retry);
    flags |= Classify(l, &factor, variable, point, direction);
    // Puts the factor back, which may by now be the 1 chosen by Classify; ZeroTimesInfinity then
    // works on the changed product.
    CasLimitReplaceArg(product, k, factor);
    limits.push_back(l);
  }
  ExprNode* r;
  // The flags of all factors are joined, so the order of these tests sets which one wins. A factor
  // going to 0 beside a bounded one without a limit gives 0x04 | 0x01 = 0x05: the 0·∞ test fails
  // for lack of 0x08, and the next branch returns 0.
  if (flags & kUnbounded) {
    r = CasLimitUndetermined();
  } else if (flags & kHeavisideZero) {
    r = CasMakeZero();
  } else if ((flags & kToZero) && (flags & kToInfinity)) {
    r = ZeroTimesInfinity(product, limits, flags, variable, point, direction, depth, retry);
  } else if (flags & kBoundedUnknown) {
    r = (flags & kToZero) ? CasMakeZero() : CasMakeError(kCasUndefined);
  } else if (!(flags & kToZero) || (flags & kClassedOscillation)) {
    if ((flags & kClassedOscillation) && (flags & kToInfinity)) {
      r = ProductWithOscillation(limits);
    } else if (flags & kClassedOscillation) {
      r = OscillationResult(limits);
    } else {
      r = CasMakeOne();
      bool plain = false;
      for (ExprNode* l : limits) {
        if (CasContainsOscillation(l)) plain = true;
        r = CasMakeBinaryPlain(kOpProduct, r, CasCopyTree(l));
      }
      if (!plain) {
        CasClearEvaluated(r);
        r = CasLimitEvalSafe(r);
      }
    }
  } else {
    r = CasMakeZero();
  }
  for (ExprNode* l : limits) CasFreeTree(l);
  FreeAll(product, variable, point, direction);
  return r;
}

ExprNode* CasLimitLHopital(ExprNode* product, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                           int retry) {
  ExprNode* A = nullptr;
  ExprNode* B = nullptr;
  if (product->op == kOpProduct && product->argc >= 2) {
    // The first factor is A and all the others together are B, so the order of the arguments
    // decides what the rule has to work with.
    A = CasCopyTree(CasFirst(product));
    B = CasLimitRestCopy(product);
    if (B->op == kOpProduct) B = CasLimitEvalSafe(B);
  }
  if (!A) {
    FreeAll(product, variable, point, direction);
    return CasMakeError(kLimitNothingFound);
  }
  CasFreeTree(product);
  // Before differentiating, A·B is read as B/(1/A) and then as A/(1/B) to catch an exponential
  // against a polynomial, where the rule would need a round for each degree. A null result means
  // neither reading fits.
  ExprNode* r = CasLimitExpVersusPoly(CasCopyTree(B), Reciprocal(A), variable, point, direction, depth, retry);
  if (!r) r = CasLimitExpVersusPoly(CasCopyTree(A), Reciprocal(B), variable, point, direction, depth, retry);
  if (r) {
    CasFreeTree(A);
    CasFreeTree(B);
    FreeAll(nullptr, variable, point, direction);
    return r;
  }
  ExprNode* N;
  ExprNode* D;
  ChooseQuotient(A, B, variable, &N, &D);
  CasFreeTree(A);
  CasFreeTree(B);
  std::vector<ExprNode*> tried;
  ExprNode* answer = nullptr;
  // The count starts at the depth of the call, so nested uses of the rule share one bound and do
  // not each begin anew. N and D are replaced by their derivatives in every round, so each
  // quotient builds on the one before.
  for (int k = depth;;) {
    CasCheckBreak();
    CasChargeIntegrationStep();
    if (++k >= CasLimitMode()) break;
    ExprNode* dN = DerivativeForRule(N, variable);
    ExprNode* dD = DerivativeForRule(D, variable);
    CasFreeTree(N);
    CasFreeTree(D);
    N = dN;
    D = dD;
    // No further round is possible with an error, a derivative left unevaluated, a zero on either
    // side or trees that have grown too large.
    if (CasIsErrorNode(N) || CasIsErrorNode(D) || CasContainsOp(N, kOpDiff) || CasContainsOp(D, kOpDiff) ||
        N->op == kOpDiff || D->op == kOpDiff || IsZeroValue(N) || IsZeroValue(D) ||
        CasCountNodes(N) + CasCountNodes(D) > kDerivativeNodes)
      break;
    ExprNode* q = CasLimitEvalSafe(CasDiv(CasCopyTree(N), CasCopyTree(D)));
    // Quotients can come back in a circle: (e^x + e^(−x))/(e^x − e^(−x)) turns upside down in each
    // round, so the third derivative quotient equals the first. In mode 12 the loop ends there; in
    // other modes the round bound ends it.
    if (CasLimitMode() == 12) {
      bool repeated = false;
      for (const ExprNode* t : tried) repeated = repeated || CasTreesEqual(t, q);
      if (repeated) {
        CasFreeTree(q);
        break;
      }
      tried.push_back(CasCopyTree(q));
    }
    ExprNode* l = CasLimitOf(q, variable, point, direction, k, retry);
    CasFreeTree(q);
    // Only an undetermined quotient calls for another round. Any other outcome, an error included,
    // is taken as the answer.
    if (CasIsLimitUndetermined(l)) {
      CasFreeTree(l);
      continue;
    }
    answer = l;
    break;
  }
  for (ExprNode* t : tried) CasFreeTree(t);
  CasFreeTree(N);
  CasFreeTree(D);
  FreeAll(nullptr, variable, point, direction);
  return answer ? answer : CasMakeError(kLimitNothingFound);
}

// Reads a/b as an exponential of base e against a polynomial that really holds the variable, in
// either order. It uses up a and b but only borrows the rest, and returns null when the pattern
// does not fit, so that the caller goes on.
ExprNode* CasLimitExpVersusPoly(ExprNode* a, ExprNode* b, const ExprNode* variable, const ExprNode* point,
                                const ExprNode* direction, int depth, int retry) {
  ExprNode* r = nullptr;
  if (CasLimitInfSign(point) != 2) {
    const ExprNode* e = nullptr;
    const ExprNode* poly = nullptr;
    bool expFirst = true;
    if (IsExpOf(a) && IsPolynomialIn(b, variable) && CasLimitHasVar(b, variable)) {
      e = a;
      poly = b;
    } else if (IsExpOf(b) && IsPolynomialIn(a, variable) && CasLimitHasVar(a, variable)) {
      e = b;
      poly = a;
      expFirst = false;
    }
    if (e) {
      ExprNode* u = CasLimitOf(CasGetArg(e, 1), variable, point, direction, depth, retry);
      if (CasIsPlusInfinity(u)) {
        // With an exponent going to +∞ the exponential outgrows the polynomial, whose leading
        // coefficient only gives the sign: e^x over −2·x^2 + 1 at +∞ becomes −2·∞. With the
        // polynomial on top the quotient goes to 0.
        r = expFirst ? CasLimitEvalSafe(CasMul(LeadingCoefficient(poly, variable), CasCopyTree(u))) : CasMakeZero();
      } else if (CasIsMinusInfinity(u)) {
        r = expFirst ? CasMakeZero() : CasLimitEvalSafe(CasMul(LeadingCoefficient(poly, variable), CasCopyTree(u)));
      }
      CasFreeTree(u);
    }
  }
  CasFreeTree(a);
  CasFreeTree(b);
  return r;
}

ExprNode* CasLimitPower(ExprNode* power, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                        int retry) {
  // A power of a power is evaluated first, so that nested exponents can merge. The result may no
  // longer be a power, in which case the general limit takes over.
  if (CasFirst(power)->op == kOpPower && !CasContainsOscillation(power)) {
    CasClearEvaluated(power);
    power = CasLimitEvalSafe(power);
  }
  if (power->op != kOpPower) {
    ExprNode* r = CasLimitOf(power, variable, point, direction, depth, retry);
    FreeAll(power, variable, point, direction);
    return r;
  }
  // Both pointers lead into power and are used until the form is known, so power must not be freed
  // or changed before that.
  const ExprNode* u = CasFirst(power);
  const ExprNode* v = CasGetArg(power, 1);
  ExprNode* lv = CasLimitOf(v, variable, point, direction, depth, retry);
  if (!CasLimitIsValue(lv)) {
    FreeAll(power, variable, point, direction);
    return lv;
  }
  ExprNode* lu = CasLimitOf(u, variable, point, direction, depth, retry);
  // Only an undetermined base ends the work here. An undefined one is kept for now, because with
  // an exponent going to 0 it can still be settled through e^(v·ln u).
  if (CasIsLimitUndetermined(lu)) {
    CasFreeTree(lv);
    FreeAll(power, variable, point, direction);
    return lu;
  }
  const bool luZero = IsZeroValue(lu);
  const bool lvZero = IsZeroValue(lv);
  const bool lvInf = IsInfinity(lv);
  ExprNode* r = nullptr;
  // These are the forms where the two limits do not fix the result: 0^0, 0^∞, 1^∞ and ∞^0. They
  // must be caught before the limits are put together by evaluation below.
  if ((luZero && (lvZero || lvInf)) || (CasIsOne(lu) && lvInf) ||
      ((IsInfinity(lu) || CasIsErrorCode(lu, kCasUndefined)) && lvZero && !IsLogNode(u))) {
    CasFreeTree(lu);
    CasFreeTree(lv);
    return CasLimitViaExpLog(power, variable, point, direction, depth, retry);
  }
  if (!CasLimitIsValue(lu)) {
    CasFreeTree(lv);
    FreeAll(power, variable, point, direction);
    return lu;
  }
  // A base going to 0 under a negative exponent gives an infinity whose sign depends on the side
  // from which the base reaches 0, which lu no longer shows; the original power is needed for
  // that.
  if (luZero && CasIsRealNumber(lv) && CasSignOf(lv) == 2) {
    CasFreeTree(lu);
    CasFreeTree(lv);
    return CasLimitZeroBasePower(power, variable, point, direction, depth, retry);
  }
  if (lvInf) {
    // With an infinite exponent the size of the base decides: (1/2)^(+∞) and 2^(−∞) both go to 0.
    // The constants e and π are tested by their own ops as bases above 1. A complex number of
    // modulus 1 only turns, so its power is left unevaluated.
    ExprNode* m = CasLimitEvalSafe(CasMakeUnary(kOpAbsFn, CasCopyTree(lu)));
    if (lu->op == kOpComplex && CasIsOne(m)) {
      r = CasMakeBinaryPlain(kOpPower, CasCopyTree(lu), CasCopyTree(lv));
    } else if ((CasIsRealNumber(m) && CasCompareWithOne(m) == 2 && CasIsPlusInfinity(lv)) ||
               (((CasIsRealNumber(m) && CasCompareWithOne(m) == 1) || m->op == kOpE || m->op == kOpPi) &&
                CasIsMinusInfinity(lv))) {
      r = CasMakeZero();
    } else if (CasIsMinusOne(lu)) {
      // Powers of −1 keep changing sign, so they are expressed as a sine of infinity, the
      // oscillation term that the sum and product rules know.
      r = CasMakeUnaryPlain(kOpSin, CasCopyTree(lv));
    }
    CasFreeTree(m);
  }
  if (!r) {
    if (CasContainsOscillation(lu) && CasIsRealNumber(lv)) {
      // A power of an oscillation term stays unevaluated for the product rules.
      r = CasMakeBinaryPlain(kOpPower, CasCopyTree(lu), CasCopyTree(lv));
    } else {
      r = CasLimitEvalSafe(CasPow(CasCopyTree(lu), CasCopyTree(lv)));
    }
  }
  CasFreeTree(lu);
  CasFreeTree(lv);
  FreeAll(power, variable, point, direction);
  return r;
}

ExprNode* CasLimitViaExpLog(ExprNode* power, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                            int retry) {
  const ExprNode* u = CasFirst(power);
  // A decimal logarithm as base is rewritten as ln(a)/ln(10), so that the product holds natural
  // logarithms only. For (1 + 1/x)^x at +∞ the product x·ln(1 + 1/x) has limit 1, and the result
  // is e.
  ExprNode* log = u->op == kOpLogFn
                      ? CasDiv(CasMakeUnary(kOpLnFn, CasCopyTree(CasFirst(u))), CasMakeUnary(kOpLnFn, CasMakeTen()))
                      : CasMakeUnary(kOpLnFn, CasCopyTree(u));
  ExprNode* product = CasLimitEvalSafe(CasMul(CasCopyTree(CasGetArg(power, 1)), log));
  ExprNode* L = CasLimitOf(product, variable, point, direction, depth, retry);
  CasFreeTree(product);
  FreeAll(power, variable, point, direction);
  if (!CasLimitIsValue(L)) return L;
  ExprNode* r = CasLimitEvalSafe(CasMakeBinary(kOpPower, CasMakeE(), L));
  // An undefined value or an infinity without sign says nothing certain about the power, so it is
  // reported as undetermined, which lets a caller try another way.
  if (CasIsErrorCode(r, kCasUndefined) || CasIsUnsignedInfinity(r)) {
    CasFreeTree(r);
    return CasLimitUndetermined();
  }
  return r;
}

ExprNode* CasLimitZeroBasePower(ExprNode* power, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                                int retry) {
  const ExprNode* u = CasFirst(power);
  const ExprNode* v = CasGetArg(power, 1);
  const int dir = CasLimitDirSign(direction);
  ExprNode* du = DerivativeForRule(u, variable);
  // The slope of the base at the point, times the direction, tells on which side of 0 the base
  // lies nearby. A derivative that was left unevaluated cannot give a sign.
  ExprNode* d = CasContainsOp(du, kOpDiff) ? CasLimitUndetermined() : CasLimitOf(du, variable, point, direction, depth, retry);
  CasFreeTree(du);
  ExprNode* r = nullptr;
  auto usable = [](const ExprNode* t) {
    // A value that still holds a name has no known sign, and zero has none either, so neither can
    // decide between +∞ and −∞.
    return CasLimitIsValue(t) && !IsZeroValue(t) && !CasContainsOp(t, kOpName) && t->op != kOpName;
  };
  // An even integer exponent is positive from both sides.
  bool evenExponent = false;
  if (CasIsIntegerValue(v)) {
    ExprNode* half = CasDiv(CasCopyTree(v), CasMakeTwo());
    evenExponent = half->op == kOpInteger;
    CasFreeTree(half);
  }
  if (usable(d)) {
    // For x^(−1) the slope is 1, so dir = −1 gives s = −1 and the limit −∞. For (−x)^(−2) the even
    // exponent leaves the direction out, and the next line turns s = −1 into 1, which gives +∞.
    ExprNode* s = CasLimitEvalSafe(CasMul(CasCopyTree(d), CasIntegerFromInt(evenExponent ? 1 : dir)));
    if (evenExponent && CasLimitKnownNegative(s)) s = CasLimitEvalSafe(CasMul(CasMakeMinusOne(), s));
    // In real mode a negative base under a fraction with an even denominator, such as −1/2, has no
    // real value, so the limit is undefined and not an infinity.
    if (CasLimitKnownNegative(s) && CasGetComplexAllowed() == 0 && v->op == kOpFraction) {
      ExprNode* half = CasDiv(CasCopyTree(CasGetArg(v, 1)), CasMakeTwo());
      const bool evenDen = half->op == kOpInteger;
      CasFreeTree(half);
      if (evenDen) {
        CasFreeTree(s);
        s = nullptr;
        r = CasMakeError(kCasUndefined);
      }
    }
    if (s) r = CasLimitEvalSafe(CasMul(s, CasMakePlusInfinity()));
  } else if (CasLimitIsValue(d) && IsZeroValue(d)) {
    if (ExprNode* probe = CasLimitRelativeProbe(point, dir)) {
      ExprNode* near = CasLimitValueAt(u, variable, probe);
      CasFreeTree(probe);
      if (usable(near)) {
        ExprNode* exact = CasLimitEvalSafe(CasMakeUnary(kOpSignumFn, near));
        // The node now belongs to the signum call, so the pointer is cleared to keep the
        // CasFreeTree below from freeing it again.
        near = nullptr;
        r = CasLimitEvalSafe(CasMul(CasMul(exact, CasIntegerFromInt(evenExponent ? 1 : dir)), CasMakePlusInfinity()));
      }
      CasFreeTree(near);
    }
  }
  CasFreeTree(d);
  if (!r) {
    // When the sign could not be found, the power is tried as e^(v·ln u). The base may be negative
    // near the point, where its logarithm is complex, so complex results are allowed for this
    // step; the destructor restores the setting on every way out.
    const int saved = CasGetComplexAllowed();
    CasSetComplexAllowed(1);
    struct Restore {
      int saved;
      ~Restore() { CasSetComplexAllowed(saved); }
    } restore{saved};
    ExprNode* product = CasLimitEvalSafe(CasMul(CasCopyTree(v), CasMakeUnary(kOpLnFn, CasCopyTree(u))));
    ExprNode* L = CasLimitOf(product, variable, point, direction, depth, retry);
    CasFreeTree(product);
    if (!CasLimitIsValue(L)) {
      r = L;
    } else {
      r = CasLimitEvalSafe(CasMakeBinary(kOpPower, CasMakeE(), L));
      if (CasIsErrorCode(r, kCasUndefined) || CasIsUnsignedInfinity(r)) {
        CasFreeTree(r);
        r = CasLimitUndetermined();
      }
    }
  }
  FreeAll(power, variable, point, direction);
  return r;
}

namespace {

bool IsVariablePower(const ExprNode* t, const ExprNode* v) {
  // Accepts 2^x but neither x^2, whose exponent is constant, nor x^x, whose base varies.
  return t->op == kOpPower && CasLimitHasVar(CasGetArg(t, 1), v) && !CasLimitHasVar(CasFirst(t), v);
}

// In a product, a^u·b^w with u + w = 0 becomes (a/b)^u, so that the
// quotient of two exponentials is one exponential (nothing evaluated after).
ExprNode* CombineOppositePowers(ExprNode* product, const ExprNode* v) {
  // Takes over the product. If no pair fits, the same pointer comes back, and the callers compare
  // pointers to learn whether anything changed.
  if (product->op != kOpProduct) return product;
  for (int i = 0; i < product->argc; ++i) {
    const ExprNode* a = CasGetArg(product, i);
    if (!IsVariablePower(a, v)) continue;
    for (int j = i + 1; j < product->argc; ++j) {
      const ExprNode* b = CasGetArg(product, j);
      if (!IsVariablePower(b, v)) continue;
      ExprNode* sum = CasLimitEvalSafe(CasAdd(CasCopyTree(CasGetArg(a, 1)), CasCopyTree(CasGetArg(b, 1))));
      const bool opposite = CasIsZero(sum);
      CasFreeTree(sum);
      if (!opposite) continue;
      // For 3^x·2^(−x) the exponents add up to 0, so the pair becomes (3/2)^x. Equal bases give 1,
      // which stands for the pair without a power.
      ExprNode* base = CasLimitEvalSafe(CasDiv(CasCopyTree(CasFirst(a)), CasCopyTree(CasFirst(b))));
      ExprNode* power = CasIsOne(base) ? base : CasMakeBinaryPlain(kOpPower, base, CasCopyTree(CasGetArg(a, 1)));
      ExprNode* out = CasNewNode(kOpProduct, 0);
      for (int k = 0; k < product->argc; ++k)
        if (k != i && k != j) CasAppendArg(out, CasCopyTree(CasGetArg(product, k)));
      // The nodes a and b lie inside product, so everything needed from them has to be copied
      // before this point.
      CasFreeTree(product);
      if (out->argc == 0) {
        CasFreeTree(out);
        return power;
      }
      CasAppendArg(out, power);
      // The new power may pair with another factor, so the search starts over. Two factors have
      // been replaced by one, so the recursion must end.
      return CombineOppositePowers(out, v);
    }
  }
  return product;
}

}  // namespace

ExprNode* CasCancelCommonPower(ExprNode* tree, const ExprNode* variable) {
  if (!CasContainsOp(tree, kOpPower) || (tree->op == kOpSum && CasCountNodes(tree) > kCancelSumNodes) ||
      CasCountNodes(tree) > kCancelNodes)
    return tree;
  ExprNode* N = CasNumerator(CasMakeUnaryPlain(kOpNumeratorCmd, CasCopyTree(tree)));
  ExprNode* D = CasDenominator(CasMakeUnaryPlain(kOpDenominatorCmd, CasCopyTree(tree)));
  // The dominant exponential of the denominator divides every term.
  if (!CasIsOne(D) && IsVariablePower(D, variable) && (N->op == kOpSum || IsVariablePower(N, variable) ||
                                                       N->op == kOpProduct)) {
    ExprNode* inverse = CasMakeBinaryPlain(kOpPower, CasCopyTree(CasFirst(D)),
                                           CasLimitEvalSafe(CasMul(CasMakeMinusOne(), CasCopyTree(CasGetArg(D, 1)))));
    ExprNode* out;
    if (N->op == kOpSum) {
      out = CasNewNode(kOpSum, 0);
      for (int k = 0; k < N->argc; ++k) {
        ExprNode* term = CasMakeBinaryPlain(kOpProduct, CasCopyTree(CasGetArg(N, k)), CasCopyTree(inverse));
        // The pair search looks only at the direct arguments of a product, so nested products are
        // brought to one level first.
        CasFlattenProducts(term);
        CasAppendArg(out, CombineOppositePowers(term, variable));
      }
    } else {
      out = CasMakeBinaryPlain(kOpProduct, CasCopyTree(N), CasCopyTree(inverse));
      CasFlattenProducts(out);
      out = CombineOppositePowers(out, variable);
    }
    CasFreeTree(inverse);
    CasFreeTree(N);
    CasFreeTree(D);
    CasFreeTree(tree);
    CasClearEvaluated(out);
    return CasLimitEvalSafe(out);
  }
  CasFreeTree(N);
  CasFreeTree(D);
  ExprNode* out = CombineOppositePowers(tree, variable);
  // An unchanged pointer means no pair was found, and the tree needs no new evaluation.
  if (out == tree) return out;
  CasClearEvaluated(out);
  return CasLimitEvalSafe(out);
}

ExprNode* CasCombinePowerQuotient(ExprNode* tree, const ExprNode* variable) {
  ExprNode* out = CombineOppositePowers(tree, variable);
  if (out == tree) return out;
  CasClearEvaluated(out);
  return CasLimitEvalSafe(out);
}

ExprNode* CasSplitConstExponent(ExprNode* tree) {
  if (CasLimitIsLeaf(tree)) return tree;
  // The arguments are rewritten first, so powers nested inside a base or an exponent are already
  // in the new form when this node is looked at.
  for (int k = 0; k < tree->argc; ++k)
    CasLimitReplaceArg(tree, k, CasSplitConstExponent(CasCopyTree(CasGetArg(tree, k))));
  if (tree->op == kOpPower && CasFirst(tree)->op == kOpInteger) {
    const ExprNode* exponent = CasGetArg(tree, 1);
    if (exponent->op == kOpProduct && CasFirst(exponent)->op == kOpInteger) {
      ExprNode* k = CasCopyTree(CasFirst(exponent));
      ExprNode* w = CasLimitRestCopy(exponent);
      ExprNode* base = CasCopyTree(CasFirst(tree));
      CasFreeTree(tree);
      // 2^(3·x) becomes (2^3)^x. With a negative number the sign moves to the outer exponent, so
      // 2^(−3·x) becomes (2^3)^(−x) and the inner base stays an integer. The nodes are built
      // plain, so that nothing merges the exponents again here.
      if (CasSignOf(k) == 1) {
        return CasMakeBinaryPlain(kOpPower, CasMakeBinaryPlain(kOpPower, base, k), w);
      }
      ExprNode* minusK = CasLimitEvalSafe(CasMul(CasMakeMinusOne(), k));
      ExprNode* minusW = CasLimitEvalSafe(CasMul(CasMakeMinusOne(), w));
      return CasMakeBinaryPlain(kOpPower, CasMakeBinaryPlain(kOpPower, base, minusK), minusW);
    }
  }
  return tree;
}

ExprNode* CasPrepareExpLog(ExprNode* tree) {
  // The calls run from the inside out: the constant is split off last, from the powers that the
  // two earlier rewrites leave. A tree with an oscillation term is kept from full evaluation.
  return CasEvalUnlessOscillating(CasSplitConstExponent(CasSplitPowerSum(CasDistributePowerProduct(tree))));
}

bool CasIsInfiniteExponentForm(const ExprNode* t) {
  if (!t) return false;
  if (t->op == kOpPower) {
    if (IsInfinity(CasGetArg(t, 1))) return true;
    const ExprNode* base = CasFirst(t);
    // A negative power of an oscillation term belongs here as well, since the base keeps returning
    // to values near 0. Outside powers only products are searched, so a sum that holds such a form
    // gives false.
    return CasIsOscillationTerm(base) && CasIsRealNumber(CasGetArg(t, 1)) && CasSignOf(CasGetArg(t, 1)) == 2;
  }
  if (t->op == kOpProduct)
    for (int k = 0; k < t->argc; ++k)
      if (CasIsInfiniteExponentForm(CasGetArg(t, k))) return true;
  return false;
}

bool CasIsBoundedNear(const ExprNode* t, const ExprNode* variable, const ExprNode* point, const ExprNode* direction) {
  // False means only that no bound was shown. Products and sums are bounded when every part is; a
  // difference whose parts grow but cancel is therefore not recognised.
  if (IsInfinity(t)) return false;
  if (t->op == kOpProduct || t->op == kOpSum) {
    for (int k = 0; k < t->argc; ++k)
      if (!CasIsBoundedNear(CasGetArg(t, k), variable, point, direction)) return false;
    return true;
  }
  if (t->op == kOpPower) {
    const ExprNode* base = CasFirst(t);
    const ExprNode* exponent = CasGetArg(t, 1);
    const bool nonNegative = CasIsRealNumber(exponent) && CasSignOf(exponent) != 2;
    // Sine and cosine pass through 0, so only exponents that are real and not negative keep their
    // powers bounded.
    if (base->op == kOpSin || base->op == kOpCos) return nonNegative;
    return CasIsBoundedNear(base, variable, point, direction) && (!CasLimitHasVar(t, variable) || nonNegative);
  }
  if (CasIsErrorNode(t)) return false;
  // Without the variable a tree is a fixed value, bounded unless it holds an infinity; a bare
  // oscillation term such as sin ∞ is the exception and counts as bounded.
  if (!CasLimitHasVar(t, variable)) return !HoldsInfinity(t) || CasIsOscillationTerm(t);
  if (CasTreesEqual(t, variable)) return false;
  switch (t->op) {
    case kOpSignumFn:
    case kOpSin:
    case kOpCos:
    case kOpArctan:
    case kOpTanh:
      // These functions are bounded on the real axis only: sine and cosine, for example, grow
      // without limit along the imaginary direction. A complex point or direction therefore rules
      // them out.
      return point->op != kOpComplex && (!direction || direction->op != kOpComplex);
    default:
      return false;
  }
}

bool CasDenominatorOnlyOscillates(const ExprNode* t) {
  ExprNode* den = CasDenominator(CasMakeUnaryPlain(kOpDenominatorCmd, CasCopyTree(t)));
  bool only = false;
  if (HoldsInfinity(den)) {
    ExprNode* plus = CasMakeUnaryPlain(kOpSin, CasMakePlusInfinity());
    ExprNode* one = CasMakeOne();
    // Each sin(+∞) and cos(+∞) in the denominator is replaced by 1, and the test is whether an
    // infinity is left. For 1/(2 + sin ∞) none is, so Classify can count it as finite. The search
    // node is reused for the cosine by changing its op.
    CasReplaceTree(&den, plus, one);
    plus->op = kOpCos;
    CasReplaceTree(&den, plus, one);
    CasFreeTree(plus);
    CasFreeTree(one);
    only = !HoldsInfinity(den);
  }
  CasFreeTree(den);
  return only;
}

// Looks at the single node only; the search through a whole tree is done by HoldsTrigLike. The
// tangent is not in the list.
bool CasIsTrigLikeOp(const ExprNode* node) {
  switch (node->op) {
    case kOpSin:
    case kOpCos:
    case kOpArcsin:
    case kOpArccos:
    case kOpArctan:
    case kOpArcsinh:
    case kOpArccosh:
      return true;
    default:
      return false;
  }
}

ExprNode* CasMinusOnePowerToSine(ExprNode* tree, const ExprNode* variable) {
  // A tree that already holds a sine, cosine or tangent is left alone, so the sine put in below
  // does not mix with others.
  if (CasContainsOp3(tree, kOpSin, kOpCos, kOpTan)) return tree;
  if (CasLimitIsLeaf(tree)) return tree;
  if (tree->op == kOpPower && CasIsMinusOne(CasFirst(tree))) {
    const ExprNode* exponent = CasGetArg(tree, 1);
    ExprNode* negated = CasLimitEvalSafe(CasMul(CasMakeMinusOne(), CasCopyTree(variable)));
    const bool match = CasTreesEqual(exponent, variable) || CasTreesEqual(exponent, negated);
    CasFreeTree(negated);
    if (match) {
      CasFreeTree(tree);
      // (−1)^x and (−1)^(−x) both become sin(x). The two are not equal in value; the sine only
      // stands for a bounded change of sign, so the result is fit for finding limits and not for
      // general rewriting.
      return CasMakeUnaryPlain(kOpSin, CasCopyTree(variable));
    }
    return tree;
  }
  for (int k = 0; k < tree->argc; ++k)
    CasLimitReplaceArg(tree, k, CasMinusOnePowerToSine(CasCopyTree(CasGetArg(tree, k)), variable));
  return tree;
}
