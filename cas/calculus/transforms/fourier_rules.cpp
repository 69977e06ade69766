// The term rules of the Fourier transforms and their pairs: frequency shifts
// by complex exponentials, scaling and translation of the argument, then the
// rule by the op of what is left.
#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/term_list.h"
#include "cas/calculus/derivatives/delta_heaviside.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/transforms/fourier.h"
#include "cas/calculus/transforms/transform_shared.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kOpFourier = 228, kOpInvFourier = 229, kOpGamma = 243;

using integ::Holds;

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* Int(int v) { return CasIntegerFromInt(v); }
ExprNode* ExpOf(ExprNode* exponent) { return CasPow(CasNewNode(kOpE, 0), exponent); }
ExprNode* Negate(ExprNode* t) { return CasDistributeProduct(CasMakeMinusOne(), t); }
// The sign in front of i·b·w when a derivative or a translation is moved across the kernel: −1
// forward, 1 back.
int SignD(int d) { return d == 0 ? -1 : 1; }
int SignedA(int n, int d) {
  const int a = (n == 1 || n == 2) ? 1 : n == 3 ? -1 : 0;
  return d == 0 ? a : -a;
}
ExprNode* B(int n) { return CasFourierParamB(n); }
ExprNode* SqrtAbsB(int n) { return CasPow(CasMakeUnaryEval(integ::kAbs, B(n)), CasMakeHalf()); }
ExprNode* TwoPi() { return CasMul(CasMakeTwo(), CasMakePi()); }
// (2π)^(num/2).
ExprNode* TwoPiHalfPower(int num) { return CasPow(TwoPi(), CasDiv(Int(num), CasMakeTwo())); }

bool IsTransformOrIntegral(const ExprNode* m) {
  return m->op == kOpFourier || m->op == kOpInvFourier || m->op == kOpIntegral;
}

bool KnownPositive(const ExprNode* t) { return CasTransformSign(t) > 0; }
bool KnownNegative(const ExprNode* t) { return CasTransformSign(t) < 0; }

// The coefficients of a linear argument, released on every way out.
struct Linear {
  // a is the factor of t and b the constant part of u = a·t + b; they are meaningful only when ok
  // is set.
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  bool ok = false;
  Linear(const ExprNode* u, const ExprNode* t) { ok = CasLinearCoeffs(u, t, &a, &b) == 1; }
  ~Linear() {
    if (a) CasFreeTree(a);
    if (b) CasFreeTree(b);
  }
  // A copy would make two owners of the same trees and free them twice.
  Linear(const Linear&) = delete;
  Linear& operator=(const Linear&) = delete;
};

// The term list of a polynomial p in t (borrowed), null when p is none.
ExprNode* TermList(const ExprNode* p, const ExprNode* t) {
  if (!CasIsPolynomialInVar(p, t)) return nullptr;
  ExprNode* list = CasCollectInVariable(Copy(p), t);
  // A collection that yields no list is treated as no polynomial, so callers have only null to
  // test for.
  if (list->op != kOpList) {
    CasFreeTree(list);
    return nullptr;
  }
  return list;
}

// The exponent of one pair {e, c} as a 16-bit value; error 4 beyond it.
int PairExponent(const ExprNode* pair) {
  const ExprNode* e = CasFirst(pair);
  int k = 0;
  // An integer too large for SmallInteger is an error, while an exponent that is no integer gives
  // −1 and lets the caller fall back.
  if (!integ::SmallInteger(e, &k)) {
    if (e->op == kOpInteger) CasThrow(kCasMemory);
    return -1;
  }
  if (k > 32767) CasThrow(kCasMemory);
  return k;
}

bool PurelyImaginary(const ExprNode* k) {
  // Zero has a zero real part too but shifts nothing, so it is ruled out first.
  if (CasIsZero(k)) return false;
  ExprNode* re = CasEval(CasRealPart(Copy(k)));
  const bool zero = CasIsZero(re);
  CasFreeTree(re);
  return zero;
}

// The coefficient of t in the polynomial u, null when u is none.
ExprNode* CoeffOfT(const ExprNode* u, const ExprNode* t) {
  ExprNode* list = TermList(u, t);
  if (!list) return nullptr;
  ExprNode* k = CasPolyExprCoeffAt(list, 1);
  CasFreeTree(list);
  return k;
}

// B^u with B an integer or e, u a polynomial in t whose coefficient of t has
// a non-real part.
bool CasIsShiftableExp(const ExprNode* f, const ExprNode* t) {
  if (f->op != kOpPower) return false;
  const ExprNode* base = CasFirst(f);
  if (base->op != kOpE && base->op != kOpInteger) return false;
  ExprNode* k = CoeffOfT(CasGetArg(f, 1), t);
  if (!k) return false;
  // Not being real is enough here. CasFourierExpShift narrows this to purely imaginary, and
  // CasFourierTimesPower uses the wider test to refuse such a factor.
  const bool nonReal = CasHasNonRealPart(k);
  CasFreeTree(k);
  return nonReal;
}

// A shiftable factor (consumed) without its t term; the shift added to *shift.
ExprNode* CasFourierExpShift(ExprNode* f, const ExprNode* t, int n, ExprNode** shift) {
  // k is not null, because CasIsShiftableExp has already found the exponent to be a polynomial in
  // t.
  ExprNode* k = CoeffOfT(CasGetArg(f, 1), t);
  // A coefficient such as −1 + i also damps, which is no pure shift in frequency, so the factor is
  // returned whole.
  if (!PurelyImaginary(k)) {
    CasFreeTree(k);
    return f;
  }
  // An integer base B is read as e^(ln B · u), so its shift carries the factor ln B.
  ExprNode* lnB = CasFirst(f)->op == kOpE ? CasMakeOne() : CasMakeUnaryEval(integ::kLn, Copy(CasFirst(f)));
  // Writes e^(k·t) as e^(i·b·s·t), hence s = k/(i·b). With n = 1, b is −1, so e^(3it) has s = −3
  // and its partner's forward transform is read at w − 3.
  ExprNode* amount = CasDiv(CasDiv(Copy(k), CasMakeI()), B(n));
  *shift = CasAdd(*shift, CasMul(amount, lnB));
  // Only the linear term leaves the exponent: e^(3it − t^2) keeps e^(−t^2), which the Gaussian
  // rule can then take.
  ExprNode* rest = CasEvalAndExpand(CasSub(Copy(CasGetArg(f, 1)), CasMul(k, Copy(t))));
  ExprNode* base = CasPopFirstArg(f);
  CasFreeTree(f);
  return CasPow(base, rest);
}

// Shifts of several exponential factors add up in the same *shift. The product is evaluated
// afterwards because a stripped factor can be left as e^0.
ExprNode* CasFourierFreqShift(ExprNode* F, const ExprNode* t, int n, ExprNode** shift) {
  if (F->op == kOpProduct) {
    for (int k = 0; k < F->argc; ++k)
      if (CasIsShiftableExp(CasGetArg(F, k), t)) CasSetArgAt(F, k, CasFourierExpShift(Copy(CasGetArg(F, k)), t, n, shift));
    return CasEval(F);
  }
  if (CasIsShiftableExp(F, t)) return CasEval(CasFourierExpShift(F, t, n, shift));
  return F;
}

// The argument slot of a function node or a user-function application of
// one argument; null for anything else.
ExprNode* ArgumentOf(ExprNode* F, bool scaling) {
  if (F->op == kOpCall) {
    // A call keeps its arguments in a list. Returning that list lets callers read and replace slot
    // 0 just as they do for a function node.
    if (F->argc != 2 || CasGetArg(F, 1)->op != kOpList || CasGetArg(F, 1)->argc != 1) return nullptr;
    return CasGetArg(F, 1);
  }
  if (F->argc < 1) return nullptr;
  if (scaling) {
    const bool function = F->op == 15 || F->op == 17 || F->op == 18 || (F->op >= 21 && F->op <= 225) ||
                          (F->op >= 227 && F->op <= 254);
    return function ? F : nullptr;
  }
  return F->op >= 16 && F->op <= 254 ? F : nullptr;
}

// g(c·t) with c real and not ±1: g(t) in W/c, divided by |c|.
ExprNode* CasFourierScale(ExprNode* F, const ExprNode* t, ExprNode** W) {
  ExprNode* holder = ArgumentOf(F, true);
  if (!holder) return F;
  const ExprNode* u = CasFirst(holder);
  Linear lin(u, t);
  if (!lin.ok || !CasIsZero(lin.b) || CasIsOne(lin.a) || CasIsMinusOne(lin.a) || CasHasNonRealPart(lin.a)) return F;
  // Replaces the argument u points to; from here on only the coefficients lin owns are read.
  CasSetArgAt(holder, 0, Copy(t));
  *W = CasEval(CasDiv(*W, Copy(lin.a)));
  // For g(2t) W is halved and the term divided by 2. A shift already in W is divided along with
  // it, which is right because e^(i·b·s·t)·g(c·t) goes forward to G((w+s)/c)/|c|.
  return CasDiv(F, CasMakeUnaryEval(integ::kAbs, Copy(lin.a)));
}

// g(c1·t + c0) with c1 known positive: g(c1·t) times the kernel at −c0/c1.
ExprNode* CasFourierTranslate(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  ExprNode* holder = ArgumentOf(F, false);
  if (!holder) return F;
  const ExprNode* u = CasFirst(holder);
  if (u->op != kOpSum || u->argc != 2) return F;
  Linear lin(u, t);
  if (!lin.ok || CasIsZero(lin.b) || !KnownPositive(lin.a)) return F;
  CasSetArgAt(holder, 0, CasMul(Copy(lin.a), Copy(t)));
  // g(c1·t + c0) is g(c1·t) moved by −c0/c1, which leaves e^(−i·b·w·c0/c1) forward and the
  // opposite sign back. With n = 1, g(t − 2) gets e^(−2iw). The factor is written in w, not W;
  // CasFourierTerm puts W in at the end.
  ExprNode* e = CasMul(CasMul(CasDiv(Copy(lin.b), Copy(lin.a)), Copy(w)), CasMul(CasMakeI(), B(n)));
  if (d == 0) e = Negate(e);
  return CasMul(CasEval(F), ExpOf(e));
}

// P/(c1·t + c0) with P free of t as (1/c1)·P/(t + c0/c1).
ExprNode* CasFourierMonicPole(ExprNode* F, const ExprNode* t) {
  // 1/(2t + 3) becomes (1/2)·(t + 3/2)^−1. The 1/c1 in front is free of t, so the second
  // CasSplitFreeFactors in CasFourierTerm lifts it out before a rule sees the pole.
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitNumDen(Copy(F), &num, &den);
  ExprNode* r = nullptr;
  if (num && den && !Holds(num, t) && den->op == kOpSum && den->argc == 2) {
    Linear lin(den, t);
    if (lin.ok && !CasIsZero(lin.b) && !CasIsOne(lin.a))
      r = CasMul(CasDiv(Copy(num), Copy(lin.a)),
                 CasPow(CasAdd(Copy(t), CasDiv(Copy(lin.b), Copy(lin.a))), CasMakeMinusOne()));
  }
  if (num) CasFreeTree(num);
  if (den) CasFreeTree(den);
  if (!r) return F;
  CasFreeTree(F);
  return r;
}

ExprNode* Uneval(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  return CasFourierUneval(F, t, w, d, n);
}

ExprNode* Heav(ExprNode* u) { return CasMakeUnary(integ::kHeaviside, CasEval(u)); }

ExprNode* DeltaOf(const ExprNode* w, int k) {
  ExprNode* delta = CasNewNode(integ::kDelta, 0);
  CasAppendArg(delta, Copy(w));
  // Order 0 is left out, so a plain delta has one argument.
  if (k) CasAppendArg(delta, Int(k));
  return delta;
}

}  // namespace

// The constant for t^k is the norm times 2π/|b|, since δ(b·w) = δ(w)/|b|, over b^k for k
// derivatives. With n = 1 and k = 0 forward it is 2π: the constant 1 goes to 2π·δ(w).
ExprNode* CasFourierPolyFactor(int n, int k, int d) {
  return CasEval(CasDiv(TwoPiHalfPower(1 + SignedA(n, d)), CasMul(SqrtAbsB(n), CasPow(B(n), Int(k)))));
}

// The norm times b^k, from the (b·w)^k that k derivatives of a delta bring down. Powers of w and
// of i are left to the caller. CasFourierLinearPole borrows it with k = m − 1.
ExprNode* CasFourierDeltaFactor(int n, int k, int d) {
  return CasEval(CasMul(CasMul(SqrtAbsB(n), TwoPiHalfPower(SignedA(n, d) - 1)), CasPow(B(n), Int(k))));
}

// Half of CasFourierPolyFactor for k = 0: a step is 1/2 plus half a sign function, and only the
// constant half gives a delta. With n = 1 forward this comes to π.
ExprNode* CasFourierStepDeltaFactor(int n, int d) {
  const int a = SignedA(n, d);
  ExprNode* top = CasMul(CasPow(CasMakePi(), CasDiv(Int(1 + a), CasMakeTwo())),
                         CasPow(CasMakeTwo(), CasDiv(Int(a - 1), CasMakeTwo())));
  return CasEval(CasDiv(top, SqrtAbsB(n)));
}

// The norm over b, from the i/(b·w) that the kernel leaves on a half-line; the inverse kernel
// turns the sign. With n = 1 forward it is −1, so H(t) has the pole part −i/w.
ExprNode* CasFourierStepPoleFactor(int n, int d) {
  ExprNode* r = CasDiv(CasMul(TwoPiHalfPower(SignedA(n, d) - 1), SqrtAbsB(n)), B(n));
  if (d == 1) r = Negate(r);
  return CasEval(r);
}

ExprNode* CasFourierPolynomial(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  ExprNode* list = TermList(F, t);
  if (!list) return Uneval(F, t, w, d, n);
  ExprNode* sum = CasMakeZero();
  for (int j = 0; j < list->argc; ++j) {
    const ExprNode* pair = CasGetArg(list, j);
    const int k = PairExponent(pair);
    if (k < 0) {
      CasFreeTree(sum);
      CasFreeTree(list);
      return Uneval(F, t, w, d, n);
    }
    ExprNode* term = CasMul(Copy(CasGetArg(pair, 1)), CasPow(CasMakeI(), Int(k)));
    // i^k with its sign turned for odd k is (−i)^k, as the forward kernel needs. For t with n = 1
    // the constant is −i·(2π/−1) = 2πi, in front of δ'(w).
    if (d == 0 && k % 2) term = Negate(term);
    term = CasMul(CasMul(term, CasFourierPolyFactor(n, k, d)), DeltaOf(w, k));
    sum = CasAdd(sum, term);
  }
  CasFreeTree(list);
  CasFreeTree(F);
  return sum;
}

ExprNode* CasFourierGaussian(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  if (F->op != kOpPower || CasFirst(F)->op != kOpE || CasGetArg(F, 1)->op == kOpSum) return nullptr;
  ExprNode* u = Copy(CasGetArg(F, 1));
  ExprNode* c = CasSplitFreeFactors(&u, t);
  const bool square = u->op == kOpPower && CasTreesEqual(CasFirst(u), t) && CasIsIntegerK(CasGetArg(u, 1), 2);
  CasFreeTree(u);
  // The integral converges only for a negative factor, so one whose sign is not known to be
  // negative refuses the rule.
  if (!square || !KnownNegative(c)) {
    CasFreeTree(c);
    return nullptr;
  }
  // With the exponent −dd·t^2 the result is sqrt(π/dd)·e^(−b^2·w^2/(4·dd)) times the norm:
  // e^(−2t^2) with n = 1 goes forward to sqrt(π/2)·e^(−w^2/8).
  ExprNode* dd = CasEval(Negate(c));
  ExprNode* b2w2 = CasMul(CasPow(B(n), CasMakeTwo()), CasPow(Copy(w), CasMakeTwo()));
  ExprNode* decay = ExpOf(Negate(CasDiv(CasDiv(b2w2, Copy(dd)), Int(4))));
  ExprNode* r = CasDiv(CasMul(CasPow(CasMakePi(), CasMakeHalf()), decay), CasPow(dd, CasMakeHalf()));
  CasFreeTree(F);
  return CasMul(r, CasFourierNorm(n, d));
}

ExprNode* CasFourierAbsExp(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  if (F->op != kOpPower || CasFirst(F)->op != kOpE) return nullptr;
  ExprNode* u = Copy(CasGetArg(F, 1));
  ExprNode* c = CasSplitFreeFactors(&u, t);
  const bool absT = u->op == integ::kAbs && CasTreesEqual(CasFirst(u), t);
  CasFreeTree(u);
  if (!absT || !KnownNegative(c)) {
    CasFreeTree(c);
    return nullptr;
  }
  // The two half-lines of e^(−dd·|t|) add up to 2·dd/(dd^2 + b^2·w^2), so e^(−3|t|) with n = 1
  // goes forward to 6/(9 + w^2). The result is even in w, hence the same formula for both
  // directions.
  ExprNode* dd = CasEval(Negate(c));
  ExprNode* den = CasAdd(CasPow(Copy(dd), CasMakeTwo()),
                         CasMul(CasPow(B(n), CasMakeTwo()), CasPow(Copy(w), CasMakeTwo())));
  CasFreeTree(F);
  return CasMul(CasDiv(CasMul(CasMakeTwo(), dd), den), CasFourierNorm(n, d));
}

namespace {

bool CasIsFunctionFactor(const ExprNode* f, const ExprNode* t) {
  if (f->op >= 15) return true;
  if (f->op != kOpPower || CasFirst(f)->op != kOpE) return false;
  ExprNode* k = CoeffOfT(CasGetArg(f, 1), t);
  const bool r = k && !CasIsZero(k);
  if (k) CasFreeTree(k);
  return r;
}

}  // namespace

// Trades a factor t^k for k derivatives of the transform of the remaining factor g. Polynomial
// factors are gathered in P, whose term list then gives one derivative term for each power.
ExprNode* CasFourierTimesPower(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  if (F->op != kOpProduct) return nullptr;
  ExprNode* g = CasNewNode(kOpProduct, 0);
  ExprNode* P = CasNewNode(kOpProduct, 0);
  for (int k = 0; k < F->argc; ++k)
    CasAppendArg(CasIsFunctionFactor(CasGetArg(F, k), t) ? g : P, Copy(CasGetArg(F, k)));
  // Without a function factor the quotient is tried as numerator times 1/denominator: t/(t^2+1)
  // gives P = t and g = 1/(t^2+1).
  if (g->argc == 0) {
    CasFreeTree(g);
    CasFreeTree(P);
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    CasSplitNumDen(Copy(F), &num, &den);
    if (!num || !den || !Holds(num, t)) {
      if (num) CasFreeTree(num);
      if (den) CasFreeTree(den);
      return nullptr;
    }
    g = CasDiv(CasMakeOne(), den);
    P = num;
  } else {
    g = CasSimplifyProduct(g);
    P = P->argc ? CasSimplifyProduct(P) : (CasFreeTree(P), CasMakeOne());
  }
  // Both parts must be more than 1. With P = 1, g would be F itself and CasFourierTerm would be
  // sent the same problem again without end.
  bool applies = !CasIsOne(g) && !CasIsOne(P) && CasIsPolynomialInVar(P, t) && !CasIsShiftableExp(g, t);
  ExprNode* list = applies ? TermList(P, t) : nullptr;
  CasFreeTree(P);
  if (!list) {
    CasFreeTree(g);
    return nullptr;
  }
  ExprNode* G = CasFourierTerm(g, t, w, d, n);
  const bool transformNode = IsTransformOrIntegral(G);
  // A bare transform node can still be differentiated formally below. One buried in a larger
  // result makes the rule give up.
  if (!transformNode && CasAnyNode(G, IsTransformOrIntegral)) {
    CasFreeTree(G);
    CasFreeTree(list);
    return nullptr;
  }
  ExprNode* sum = CasMakeZero();
  for (int j = 0; j < list->argc; ++j) {
    const ExprNode* pair = CasGetArg(list, j);
    const int k = PairExponent(pair);
    if (k < 0) {
      CasFreeTree(sum);
      CasFreeTree(list);
      CasFreeTree(G);
      return nullptr;
    }
    ExprNode* Dk;
    if (k == 0) {
      Dk = Copy(G);
    } else if (transformNode) {
      // The derivative of an unevaluated transform is built as a node and flagged, so that it
      // stays standing as d^k/dw^k.
      Dk = CasNewNode(kOpDiff, 0);
      CasAppendArg(Dk, Copy(G));
      CasAppendArg(Dk, Copy(w));
      CasAppendArg(Dk, Int(k));
      Dk->flags |= kNodeEvaluated;
    } else {
      Dk = Copy(G);
      for (int m = 0; m < k; ++m) {
        CasChargeIntegrationStep();
        Dk = CasDifferentiate(Dk, w);
      }
    }
    // Forward, d/dw brings i·b·t down from the kernel, so t^k costs 1/(i·b)^k; back it brings
    // −i·b·t, and 1/(−i)^k is i^k. With n = 1, t·g goes forward to (−i/−1)·G' = i·G'.
    ExprNode* h = CasPow(CasMakeI(), Int(d == 1 ? k : -k));
    ExprNode* term = CasMul(CasMul(CasDiv(h, CasPow(B(n), Int(k))), Dk), Copy(CasGetArg(pair, 1)));
    if (CasContainsOp(term, integ::kDelta)) term = CasDeltaSift(CasEval(term), w);
    sum = CasAdd(sum, term);
  }
  CasFreeTree(list);
  CasFreeTree(G);
  CasFreeTree(F);
  return sum;
}

namespace {

// The transform of 1/(c1·t + c0)^m for an integer m of at least 1. m is consumed on success and on
// failure alike; c1 and c0 are borrowed.
ExprNode* CasFourierLinearPole(const ExprNode* c1, const ExprNode* c0, ExprNode* m, const ExprNode* w, int d, int n) {
  int mm = 0;
  if (!integ::SmallInteger(m, &mm) || mm < 1) {
    CasFreeTree(m);
    return nullptr;
  }
  // The inverse is the forward formula taken at −w, so p = ±w serves both directions.
  ExprNode* p = d == 0 ? Copy(w) : Negate(Copy(w));
  // K is the norm times (i·b·p)^(m−1)/Γ(m), which differentiating a simple pole m − 1 times brings
  // in. For m = 1 only the norm is left.
  ExprNode* K = CasMul(CasFourierDeltaFactor(n, mm - 1, d), CasPow(CasMakeI(), Int(mm - 1)));
  K = CasMul(CasDiv(K, CasMakeUnaryEval(kOpGamma, Int(mm))), CasPow(Copy(p), Int(mm - 1)));
  ExprNode* ratio = CasEval(CasDiv(Copy(c0), Copy(c1)));
  ExprNode* E = ExpOf(Negate(CasMul(CasMul(CasMul(Copy(p), CasMakeI()), Copy(ratio)), B(n))));
  // The pole lies at −ratio, so a positive imaginary part puts it below the real line and a
  // negative one above. Zero means a pole on the line, and both steps then keep equal weight.
  ExprNode* im = CasEval(CasImagPart(ratio));
  ExprNode* sigma = CasIsZero(im) ? (CasFreeTree(im), CasMakeZero()) : CasMakeUnaryEval(integ::kSignum, im);
  ExprNode* bp = CasEval(CasMul(B(n), p));
  // A pole off the line counts on one side of w = 0 only. For 1/(t + i) with n = 1 forward, sigma
  // is 1, ahead vanishes and behind is 2·H(w), so the result is −2πi·e^(−w)·H(w).
  ExprNode* ahead = CasMul(Heav(Copy(bp)), CasSub(CasMakeOne(), Copy(sigma)));
  ExprNode* behind = CasMul(Heav(Negate(bp)), CasAdd(CasMakeOne(), sigma));
  ExprNode* steps = CasSub(ahead, behind);
  ExprNode* r = CasMul(CasMul(CasMul(steps, CasMakePi()), CasMakeI()), CasMul(E, K));
  return CasDiv(r, CasPow(Copy(c1), m));
}

}  // namespace

ExprNode* CasFourierRational(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  ExprNode* num = nullptr;
  ExprNode* D = nullptr;
  CasSplitNumDen(Copy(F), &num, &D);
  // The numerator has to be exactly 1. Constants were split off earlier, and CasFourierTimesPower
  // takes numerators that hold t.
  const bool unit = num && CasIsOne(num) && D && Holds(D, t) && CasIsPolynomialInVar(D, t);
  if (num) CasFreeTree(num);
  if (!unit) {
    if (D) CasFreeTree(D);
    return nullptr;
  }
  ExprNode* r = nullptr;
  const ExprNode* base = D;
  ExprNode* m = CasMakeOne();
  if (D->op == kOpPower && KnownPositive(CasGetArg(D, 1))) {
    base = CasFirst(D);
    CasFreeTree(m);
    m = Copy(CasGetArg(D, 1));
  }
  Linear lin(base, t);
  if (lin.ok) {
    r = CasFourierLinearPole(lin.a, lin.b, m, w, d, n);
    // The pole rule has consumed m whether or not it gave a result; clearing the pointer keeps the
    // cleanup below from freeing it again.
    m = nullptr;
  } else if (D->op != kOpPower) {
    ExprNode* list = TermList(D, t);
    if (list && CasPolyExprDegree(list) == 2) {
      ExprNode* c2 = CasPolyExprCoeffAt(list, 2);
      ExprNode* c1 = CasPolyExprCoeffAt(list, 1);
      ExprNode* c0 = CasPolyExprCoeffAt(list, 0);
      // Completing the square moves the centre to −c1/(2·c2), and that translation leaves this
      // exponential.
      ExprNode* e = CasMul(CasDiv(CasDiv(CasMul(CasMul(CasMakeI(), Copy(w)), Copy(c1)), CasMakeTwo()), Copy(c2)), B(n));
      if (d == 0) e = Negate(e);
      ExprNode* E = ExpOf(e);
      // v is twice the square root of c0/c2 − (c1/(2·c2))^2, so the roots lie at i·v/2 on either
      // side of the centre. For t^2 + 1 the radicand is 4 and v is 2.
      ExprNode* radicand = CasEvalAndExpand(CasSub(CasDiv(CasMul(Int(4), Copy(c0)), Copy(c2)),
                                                   CasDiv(CasPow(Copy(c1), CasMakeTwo()), CasPow(Copy(c2), CasMakeTwo()))));
      ExprNode* v = CasEval(CasPow(Copy(radicand), CasMakeHalf()));
      ExprNode* re = CasEval(CasRealPart(Copy(v)));
      ExprNode* Q;
      ExprNode* R;
      // A purely imaginary v means real roots, and both exponentials keep weight 1 on both sides.
      // Otherwise the sign of its real part gives one of Q and R the value 2 and the other 0,
      // which picks the decaying branch on each side of w = 0.
      if (CasIsZero(re)) {
        CasFreeTree(re);
        Q = CasMakeOne();
        R = CasMakeOne();
      } else {
        ExprNode* sigma = CasMakeUnaryEval(integ::kSignum, re);
        Q = CasEval(CasAdd(CasMakeOne(), Copy(sigma)));
        R = CasEval(CasSub(CasMakeOne(), sigma));
      }
      ExprNode* absB = CasMakeUnaryEval(integ::kAbs, B(n));
      ExprNode* half = CasMul(CasMul(CasMakeHalf(), Copy(v)), CasMul(Copy(w), absB));
      CasFreeTree(radicand);
      ExprNode* Mplus = ExpOf(Copy(half));
      ExprNode* Mminus = ExpOf(Negate(half));
      ExprNode* c2v = CasMul(Copy(c2), Copy(v));
      // For t^2 + 1 with n = 1 forward, Q = 2 and R = 0: first is π·e^w·H(−w), second is
      // −π·e^(−w)·H(w), and their difference is π·e^(−|w|).
      ExprNode* first = CasSub(CasMul(Copy(Q), Heav(Negate(Copy(w)))), CasMul(Copy(R), Heav(Copy(w))));
      first = CasDiv(CasMul(CasMul(first, CasMakePi()), Mplus), Copy(c2v));
      ExprNode* second = CasSub(CasMul(R, Heav(Negate(Copy(w)))), CasMul(Q, Heav(Copy(w))));
      second = CasEval(CasDiv(CasMul(CasMul(second, CasMakePi()), Mminus), c2v));
      r = CasMul(CasMul(E, CasSub(first, second)), CasFourierNormFactorPow(n, d));
      CasFreeTree(v);
      CasFreeTree(c2);
      CasFreeTree(c1);
      CasFreeTree(c0);
    }
    if (list) CasFreeTree(list);
  }
  if (m) CasFreeTree(m);
  CasFreeTree(D);
  if (r) CasFreeTree(F);
  return r;
}

ExprNode* CasFourierHeavisideExp(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  if (F->op != kOpProduct || !CasContainsOp(F, integ::kHeaviside)) return nullptr;
  const ExprNode* step = nullptr;
  const ExprNode* rest = nullptr;
  for (int k = 0; k < F->argc; ++k) {
    const ExprNode* f = CasGetArg(F, k);
    if (f->op == integ::kHeaviside) {
      // Just one step and one other factor are handled; a second of either kind returns null with
      // F untouched.
      if (step) return nullptr;
      step = f;
    } else {
      if (rest) return nullptr;
      rest = f;
    }
  }
  if (!step || !rest || rest->op != kOpPower || CasFirst(rest)->op != kOpE) return nullptr;
  Linear u(CasFirst(step), t);
  Linear ex(CasGetArg(rest, 1), t);
  // A step that does not start at 0 would need its own shift: the rule is
  // for e^(k·t + c) on a half-line from 0 only.
  if (!u.ok || !CasIsZero(u.b) || !ex.ok || CasIsZero(ex.a)) return nullptr;
  const bool aPos = KnownPositive(u.a), aNeg = KnownNegative(u.a);
  const bool kPos = KnownPositive(ex.a), kNeg = KnownNegative(ex.a);
  // Step and exponential must run against each other or the integral diverges: H(t) needs k < 0,
  // H(−t) needs k > 0. Signs that are not known refuse the rule.
  if (!((aPos && kNeg) || (aNeg && kPos))) return nullptr;
  // Mirroring the half-line or reversing the direction each turn the sign of i·b·w, and doing both
  // restores it. For e^(−2t)·H(t) with n = 1 forward, |k| is 2 and −i·b·w is i·w, which gives 1/(2
  // + i·w).
  const int sign = ((aPos && d == 0) || (aNeg && d == 1)) ? 1 : -1;
  ExprNode* ibw = CasMul(CasMul(CasMakeI(), B(n)), Copy(w));
  ExprNode* den = CasSub(CasMakeUnaryEval(integ::kAbs, Copy(ex.a)), CasMul(Int(sign), ibw));
  ExprNode* r = CasDiv(CasMul(CasFourierNorm(n, d), ExpOf(Copy(ex.b))), den);
  CasFreeTree(F);
  return r;
}

// Tries the rules in turn. Null from a rule means that it does not apply and that F still belongs
// to this function, so a rule may free F only once its result is certain. CasFourierPolynomial and
// Uneval answer with a tree either way and end the search.
ExprNode* CasFourierPowerRules(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  if (ExprNode* r = CasFourierGaussian(F, t, w, d, n)) return r;
  if (CasIsPolynomialInVar(F, t)) return CasFourierPolynomial(F, t, w, d, n);
  if (ExprNode* r = CasFourierAbsExp(F, t, w, d, n)) return r;
  if (ExprNode* r = CasFourierTimesPower(F, t, w, d, n)) return r;
  if (ExprNode* r = CasFourierRational(F, t, w, d, n)) return r;
  if (ExprNode* r = CasFourierHeavisideExp(F, t, w, d, n)) return r;
  return Uneval(F, t, w, d, n);
}

ExprNode* CasFourierSignum(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  Linear u(CasFirst(F), t);
  if (!u.ok || CasHasNonRealPart(CasFirst(F))) return Uneval(F, t, w, d, n);
  ExprNode* arg = Copy(CasFirst(F));
  // sign(u) is written as H(u) − H(−u) and sent through the core, so each step meets the step rule
  // alone. Their delta parts are equal and cancel, which leaves only the poles.
  ExprNode* steps = CasSub(CasMakeUnary(integ::kHeaviside, Copy(arg)), CasMakeUnary(integ::kHeaviside, Negate(arg)));
  CasFreeTree(F);
  return CasEvalAndExpand(CasSinCosToExpTree(CasFourierCore(steps, t, w, d, n)));
}

ExprNode* CasFourierAbs(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  Linear u(CasFirst(F), t);
  if (!u.ok) return Uneval(F, t, w, d, n);
  ExprNode* E = CasMakeOne();
  if (!CasIsZero(u.b)) {
    CasFreeTree(E);
    // |a·t + b| is |a|·|t + b/a|, so a constant part becomes a translation exponential. For |2t +
    // 6| with n = 1 forward it is e^(3iw).
    ExprNode* e = CasDiv(CasMul(CasMul(Copy(u.b), CasMakeI()), CasMul(B(n), Copy(w))), Copy(u.a));
    E = ExpOf(SignD(d) < 0 ? Negate(e) : e);
  }
  // |t| has the pair −2/(b·w)^2 times the norm. With the factor |a| the example above comes to
  // −4·e^(3iw)/w^2.
  ExprNode* lead = Negate(CasDiv(CasMakeTwo(), CasMul(CasPow(B(n), CasMakeTwo()), CasPow(Copy(w), CasMakeTwo()))));
  ExprNode* r = CasMul(CasMul(lead, E), CasMul(CasMakeUnaryEval(integ::kAbs, Copy(u.a)), CasFourierNorm(n, d)));
  CasFreeTree(F);
  return r;
}

ExprNode* CasFourierLog(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  // The logarithm is reached through its derivative: for ln(t) D is 1/t, whose transform G is then
  // divided by −i·b·w forward or i·b·w back. F stays untouched until G is known to be free of
  // transforms and integrals, so that both early exits can still return it.
  ExprNode* D = CasDifferentiate(Copy(F), t);
  if (!CasFourierPretest(&D, t, w)) {
    CasFreeTree(D);
    return Uneval(F, t, w, d, n);
  }
  ExprNode* G = CasFourierCore(D, t, w, d, n);
  if (CasAnyNode(G, IsTransformOrIntegral)) {
    CasFreeTree(G);
    return Uneval(F, t, w, d, n);
  }
  CasFreeTree(F);
  ExprNode* r = CasDiv(G, CasMul(CasMakeI(), Copy(w)));
  return CasDiv(r, d == 0 ? Negate(B(n)) : B(n));
}

ExprNode* CasFourierDerivative(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  if (F->argc < 2 || F->argc > 3 || CasFirst(F)->op != kOpCall || !CasTreesEqual(CasGetArg(F, 1), t))
    return Uneval(F, t, w, d, n);
  int k = 1;
  // Two arguments mean a first derivative. An order that is negative or no small integer leaves
  // the node unevaluated.
  if (F->argc == 3 && (!integ::SmallInteger(CasGetArg(F, 2), &k) || k < 0)) return Uneval(F, t, w, d, n);
  ExprNode* g = CasPopFirstArg(F);
  CasFreeTree(F);
  // Integration by parts turns each derivative in t into one factor ∓i·b·w. With n = 1 the second
  // derivative of g(t) goes forward to (i·w)^2 times the unevaluated transform of g(t).
  ExprNode* factor = CasMul(CasMul(Int(SignD(d)), CasMakeI()), CasMul(B(n), Copy(w)));
  return CasMul(CasPow(factor, Int(k)), Uneval(g, t, w, d, n));
}

ExprNode* CasFourierHeaviside(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  Linear u(CasFirst(F), t);
  if (!u.ok) return Uneval(F, t, w, d, n);
  ExprNode* e = CasDiv(CasMul(CasMul(CasMakeI(), B(n)), CasMul(Copy(w), Copy(u.b))), Copy(u.a));
  ExprNode* E = ExpOf(SignD(d) < 0 ? Negate(e) : e);
  ExprNode* impulse = CasMul(DeltaOf(w, 0), CasFourierStepDeltaFactor(n, d));
  // A negative u.a mirrors the step. That flips the odd pole part but not the even delta part, so
  // the sign stands on the pole alone.
  ExprNode* pole = CasMul(CasMakeUnaryEval(integ::kSignum, Copy(u.a)), CasDiv(CasMakeI(), Copy(w)));
  pole = CasMul(pole, CasFourierStepPoleFactor(n, d));
  CasFreeTree(F);
  return CasMul(E, CasAdd(impulse, pole));
}

ExprNode* CasFourierDelta(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  // Takes the derivative order off so that F has only its argument left; the unevaluated exit
  // below puts it back first.
  ExprNode* order = CasDeltaTakeOrder(&F);
  if (!order) order = CasMakeZero();
  Linear u(CasFirst(F), t);
  int k = 0;
  if (!(order->flags & kNodeNumeric) || !integ::SmallInteger(order, &k) || k < 0 || !u.ok)
    return Uneval(CasDeltaPutOrder(F, nullptr, order), t, w, d, n);
  CasFreeTree(order);
  ExprNode* e = CasMul(CasMul(CasDiv(Copy(u.b), Copy(u.a)), CasMakeI()), CasMul(Copy(w), B(n)));
  ExprNode* E = ExpOf(SignD(d) < 0 ? Negate(e) : e);
  ExprNode* r = CasMul(E, CasPow(CasMul(Int(SignD(d)), CasMakeI()), Int(k)));
  r = CasMul(CasMul(r, CasPow(Copy(w), Int(k))), CasFourierDeltaFactor(n, k, d));
  // Scaling costs one |a| for the variable and one a for each derivative. For δ'(2t) with n = 1
  // forward the product so far is i·w, and dividing by 2·2 gives i·w/4.
  r = CasDiv(r, CasMul(CasMakeUnaryEval(integ::kAbs, Copy(u.a)), CasPow(Copy(u.a), Int(k))));
  CasFreeTree(F);
  return r;
}

ExprNode* CasFourierOfFourier(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  if (d != 1 || F->argc < 3 || CasGetArg(F, 1)->op != kOpName || CasGetArg(F, 2)->op != kOpName ||
      !CasTreesEqual(CasGetArg(F, 2), t))
    return Uneval(F, t, w, d, n);
  const int m = F->argc == 4 ? CasNodeToSmallInt(CasGetArg(F, 3)) : 1;
  // The two transforms cancel only under the same convention, since their constants differ
  // otherwise. An inner node without a fourth argument counts as convention 1.
  if (m != n) return Uneval(F, t, w, d, n);
  ExprNode* g = CasPopFirstArg(F);
  // With g gone the former second argument stands first, so this pop yields the inner variable x.
  ExprNode* x = CasPopFirstArg(F);
  CasFreeTree(F);
  CasSubstitute(&g, x, w, false);
  CasFreeTree(x);
  // g may carry evaluated flags from its time inside the transform; they are cleared so that it is
  // worked out anew with w in place of x.
  CasClearEvaluated(g);
  return CasEval(g);
}

// Reduces one term to a standard form, picks the rule by the op that is left, then undoes the
// reduction. F shrinks towards a plain function of t, W collects the shift and scaling of the
// result variable, and c1 and c2 hold what is free of t.
ExprNode* CasFourierTerm(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n) {
  CasDepthGuard guard;
  CasCheckBreak();
  CasChargeIntegrationStep();
  ExprNode* shift = CasMakeZero();
  F = CasFourierFreqShift(F, t, n, &shift);
  // A factor e^(i·b·s·t) joins a kernel with +i·b·w·t forward and −i·b·w·t back, so the shift is
  // added in one direction and subtracted in the other.
  ExprNode* W = CasEval(d == 0 ? CasAdd(Copy(w), shift) : CasSub(Copy(w), shift));
  ExprNode* c1 = CasSplitFreeFactors(&F, t);
  F = CasFourierMonicPole(F, t);
  F = CasFourierScale(F, t, &W);
  F = CasFourierTranslate(F, t, w, d, n);
  // The second split collects what the steps above put in front: 1/c1 from the pole, 1/|c| from
  // the scaling and the exponential of the translation.
  ExprNode* c2 = CasSplitFreeFactors(&F, t);
  ExprNode* c = CasMul(c1, c2);
  ExprNode* r;
  switch (F->op) {
    case kOpProduct: case kOpPower: r = CasFourierPowerRules(F, t, w, d, n); break;
    case integ::kSignum: r = CasFourierSignum(F, t, w, d, n); break;
    case integ::kAbs: r = CasFourierAbs(F, t, w, d, n); break;
    case integ::kLn: case integ::kLog: r = CasFourierLog(F, t, w, d, n); break;
    case kOpDiff: r = CasFourierDerivative(F, t, w, d, n); break;
    case integ::kHeaviside: r = CasFourierHeaviside(F, t, w, d, n); break;
    case integ::kDelta: r = CasFourierDelta(F, t, w, d, n); break;
    case kOpFourier: r = CasFourierOfFourier(F, t, w, d, n); break;
    default:
      r = CasIsPolynomialInVar(F, t) ? CasFourierPolynomial(F, t, w, d, n) : Uneval(F, t, w, d, n);
  }
  // c is multiplied in before the substitution, because the translation exponential inside it is
  // written in w and has to follow W too.
  r = CasDistributeProduct(c, r);
  // The rules answered in plain w, so a shifted or scaled frequency enters only here. Putting W in
  // earlier would make them differentiate by an expression instead of a name.
  if (!CasTreesEqual(W, w)) {
    CasSubstitute(&r, w, W, false);
    r = CasReevalMarkedChecked(r);
  }
  CasFreeTree(W);
  return r;
}
