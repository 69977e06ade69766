// Squarefree denominators of degree 2 and biquadratic denominators
// a·x^4 + b·x^2 + c: closed forms by the substitution u = x^2 for odd
// numerator powers, and for even powers the split into x^2 + α and x^2 + β
// (α, β = (b ∓ (b^2 − 4·a·c)^(1/2))/(2·a)), worked in complex mode and
// brought back to real form when complex results are off.
#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/rational_parts.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

using namespace integ;

namespace {

constexpr int kOpCExpand = 81;
// Real forms of the even-power arctangents above this are not kept.
constexpr int kBiquadraticNodeLimit = 400;
// The square roots (b ∓ (b^2 − 4·a·c)^(1/2))^(1/2) above this size are not
// used (their real forms grow past use).
constexpr int kRootNodeLimit = 60;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* Int(int k) { return CasMakeFraction(static_cast<int16_t>(k), 1); }
bool IsZeroValue(const ExprNode* t) { return t && t->op == kOpInteger && CasIsZero(t); }

// A copy of the coefficient of x^power in the collected pairs, or 0.
ExprNode* CoefficientOf(const ExprNode* pairs, int power) {
  for (int i = 0; i < pairs->argc; ++i) {
    const ExprNode* pair = CasGetArg(pairs, i);
    int k = -1;
    if (pair->op == kOpList && pair->argc == 2 && SmallInteger(CasFirst(pair), &k) && k == power)
      return C(CasGetArg(pair, 1));
  }
  return CasMakeZero();
}

// The pairs of a polynomial in x whose powers are integers from 0 to max and
// whose coefficients are free of x; null otherwise.
ExprNode* PolynomialPairs(const ExprNode* e, const ExprNode* x, int max) {
  ExprNode* pairs = CasCollectInVariable(C(e), x);
  bool ok = pairs && pairs->op == kOpList;
  for (int i = 0; ok && i < pairs->argc; ++i) {
    const ExprNode* pair = CasGetArg(pairs, i);
    int k = -1;
    ok = pair->op == kOpList && pair->argc == 2 && SmallInteger(CasFirst(pair), &k) && k >= 0 && k <= max &&
         !Holds(CasGetArg(pair, 1), x);
  }
  if (ok) return pairs;
  CasFreeTree(pairs);
  return nullptr;
}

bool FractionalPower(const ExprNode* t) {
  return t->op == kOpPower && t->argc == 2 && CasGetArg(t, 1)->op != kOpInteger;
}

// t holds a non-real number with a real part, or a sum holding a root or a
// non-real number.
bool HoldsMixedTerms(const ExprNode* t, bool inSum) {
  if (t->op == kOpComplex) return inSum || !CasIsPureImaginary(t);
  if (FractionalPower(t)) return inSum;
  if (t->op <= kOpString) return false;
  for (int i = 0; i < t->argc; ++i)
    if (HoldsMixedTerms(CasGetArg(t, i), inSum || t->op == kOpSum)) return true;
  return false;
}

// A root of a non-real number with a real part or of a sum holding a root,
// e.g. (−2 − 4·i)^(1/2) or (1 − 11^(1/2)·i)^(1/2): the rectangular rewrite
// of an arctangent of it does not come out in a form worth giving. Roots of
// products such as (−2·2^(1/2)·i)^(1/2) do.
bool NestedRoot(const ExprNode* t) {
  if (FractionalPower(t) && HoldsMixedTerms(CasFirst(t), false)) return true;
  if (t->op <= kOpString) return false;
  for (int i = 0; i < t->argc; ++i)
    if (NestedRoot(CasGetArg(t, i))) return true;
  return false;
}

bool KnownNegative(const ExprNode* t) { return CasSignOf(t) == 2; }

ExprNode* Sqrt(ExprNode* t) { return CasPow(t, CasMakeHalf()); }
ExprNode* InvSqrt(ExprNode* t) { return CasPow(t, CasMakeMinusHalf()); }
ExprNode* Unary(int op, ExprNode* t) { return CasMakeUnaryEval(op, t); }

// ∫ c_k·x^k/D for k = 0 or 2 and D = a·x^4 + b·x^2 + c with b^2 − 4·a·c < 0
// (so c/a > 0), in real mode: D = a·(x^2 + r·x + s)·(x^2 − r·x + s) with
// s = (c/a)^(1/2) and r = (2·s − b/a)^(1/2) real, and
//   n2·x^2 + n0 = (A·x + B)·(x^2 − r·x + s) + (−A·x + B)·(x^2 + r·x + s)
// for B = n0/(2·s) and A = −(n2 − n0/s)/(2·r): two logarithms and two
// arctangents of linear arguments, continuous on the whole line.
ExprNode* EvenOverRealQuadratics(const ExprNode* b, int k, const ExprNode* ck, const ExprNode* x, const ExprNode* a,
                                 const ExprNode* delta) {
  ExprNode* c = CasDiv(CasSub(CasMul(C(b), C(b)), C(delta)), CasMul(Int(4), C(a)));
  ExprNode* s = Sqrt(CasDiv(c, C(a)));
  ExprNode* r = Sqrt(CasSub(CasMul(CasMakeTwo(), C(s)), CasDiv(C(b), C(a))));
  if (NestedRoot(r) || NestedRoot(s)) {
    // Their real form holds roots of sums of roots, past use.
    CasFreeTree(r);
    CasFreeTree(s);
    return nullptr;
  }
  ExprNode* n0 = k == 0 ? C(ck) : CasMakeZero();
  ExprNode* n2 = k == 2 ? C(ck) : CasMakeZero();
  ExprNode* t = CasDiv(CasSub(n2, CasDiv(C(n0), C(s))), CasMul(CasMakeTwo(), C(r)));
  ExprNode* bb = CasDiv(n0, CasMul(CasMakeTwo(), C(s)));
  ExprNode* rx = CasMul(C(r), C(x));
  ExprNode* x2s = CasAdd(CasPow(C(x), CasMakeTwo()), C(s));
  ExprNode* q1 = CasAdd(C(x2s), C(rx));
  ExprNode* q2 = CasSub(x2s, rx);
  // A = −t over q1, −A = t over q2.
  ExprNode* n1 = CasAdd(CasMul(CasMul(CasMakeMinusOne(), C(t)), C(x)), C(bb));
  ExprNode* n2x = CasAdd(CasMul(t, C(x)), bb);
  ExprNode* first = CasIntegrateOverQuadratic(n1, C(a), q1, x);
  ExprNode* second = CasIntegrateOverQuadratic(n2x, C(a), q2, x);
  CasFreeTree(s);
  CasFreeTree(r);
  if (!first || !second) {
    CasFreeTree(first);
    CasFreeTree(second);
    return nullptr;
  }
  return CasAdd(first, second);
}

}  // namespace

ExprNode* CasIntegrateOverQuadratic(ExprNode* n, ExprNode* p, ExprNode* d, const ExprNode* x) {
  ExprNode* dp = PolynomialPairs(d, x, 2);
  ExprNode* np = PolynomialPairs(n, x, 1);
  if (!dp || !np) {
    CasFreeTree(dp);
    CasFreeTree(np);
    CasFreeTree(n);
    CasFreeTree(p);
    CasFreeTree(d);
    return nullptr;
  }
  ExprNode* a = CoefficientOf(dp, 2);
  ExprNode* b = CoefficientOf(dp, 1);
  ExprNode* c = CoefficientOf(dp, 0);
  ExprNode* e = CoefficientOf(np, 1);
  ExprNode* f = CoefficientOf(np, 0);
  CasFreeTree(dp);
  CasFreeTree(np);
  CasFreeTree(n);
  ExprNode* result = CasMakeZero();
  if (!IsZeroValue(e)) {
    // e·x + f = e/(2a)·D' + (2a·f − e·b)/(2a).
    ExprNode* ln = CasEval(LnOf(C(d), RealLogs()));
    ExprNode* below = CasMul(CasMul(CasMakeTwo(), C(a)), C(p));
    result = CasDiv(CasMul(C(e), ln), below);
    ExprNode* g = CasEvalAndExpand(CasSub(CasMul(CasMul(CasMakeTwo(), C(a)), C(f)), CasMul(C(e), C(b))));
    CasFreeTree(f);
    f = g;
    p = CasMul(CasMul(CasMakeTwo(), C(a)), p);
  }
  if (!IsZeroValue(f)) {
    ExprNode* delta = CasEvalAndExpand(CasSub(CasMul(CasMul(Int(4), C(c)), C(a)), CasMul(C(b), C(b))));
    ExprNode* term = nullptr;
    if (IsZeroValue(delta)) {
      // D = a·(x + b/(2a))^2.
      ExprNode* shift = CasAdd(C(x), CasDiv(C(b), CasMul(CasMakeTwo(), C(a))));
      term = CasDiv(CasMul(CasMakeMinusOne(), C(f)), CasMul(CasMul(C(p), C(a)), shift));
      CasFreeTree(delta);
    } else {
      ExprNode* m = CasCombineNode(delta);
      const bool hyperbolic = RealLogs() && KnownNegative(m);
      if (hyperbolic) m = CasMul(CasMakeMinusOne(), m);
      ExprNode* o = InvSqrt(m);
      ExprNode* lin = CasAdd(C(b), CasMul(CasMul(CasMakeTwo(), C(a)), C(x)));
      ExprNode* v = CasCombineNode(CasMul(lin, C(o)));
      ExprNode* t = hyperbolic ? CasMul(CasMakeMinusOne(), Unary(kArcTanh, v)) : Unary(kArcTan, v);
      term = CasDiv(CasMul(CasMul(CasMakeTwo(), C(f)), CasMul(t, o)), C(p));
    }
    result = CasAdd(result, term);
  }
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(c);
  CasFreeTree(e);
  CasFreeTree(f);
  CasFreeTree(p);
  CasFreeTree(d);
  return result;
}

ExprNode* CasBiquadraticPairs(const ExprNode* x, const ExprNode* d) {
  ExprNode* pairs = PolynomialPairs(d, x, 4);
  bool ok = pairs && pairs->argc >= 1 && pairs->argc <= 3;
  for (int i = 0; ok && i < pairs->argc; ++i) {
    int k = -1;
    SmallInteger(CasFirst(CasGetArg(pairs, i)), &k);
    ok = i == 0 ? k == 4 : (k == 2 || k == 0);
  }
  if (ok) return pairs;
  CasFreeTree(pairs);
  return CasRationalFailureSign();
}

ExprNode* CasIntegrateOverQuartic(ExprNode* pairs, ExprNode* n, ExprNode* p, ExprNode* d, const ExprNode* x,
                                  ExprNode** leftover) {
  ExprNode* terms = PolynomialPairs(n, x, 3);
  if (!pairs || pairs->op != kOpList || pairs->argc < 2 || !terms) {
    CasFreeTree(pairs);
    CasFreeTree(terms);
    *leftover = CasDiv(n, CasMul(p, d));
    return CasMakeZero();
  }
  ExprNode* a = CoefficientOf(pairs, 4);
  ExprNode* b = CoefficientOf(pairs, 2);
  ExprNode* c = CoefficientOf(pairs, 0);
  CasFreeTree(pairs);
  ExprNode* bb = CasMul(C(b), C(b));
  ExprNode* delta = CasCombineNode(CasEvalAndExpand(CasSub(bb, CasMul(CasMul(Int(4), C(a)), C(c)))));
  ExprNode* sum = CasMakeZero();
  if (IsZeroValue(delta)) {
    // D = a·(x^2 − e)^2 with e = −b/(2a).
    ExprNode* e = CasDiv(CasMul(CasMakeMinusOne(), C(b)), CasMul(CasMakeTwo(), C(a)));
    for (int i = 0; i < terms->argc; ++i) sum = CasAdd(sum, CasIntegrateOverSquaredQuadratic(e, x, CasGetArg(terms, i)));
    CasFreeTree(e);
    sum = CasDiv(sum, CasMul(C(p), C(a)));
  } else {
    for (int i = 0; i < terms->argc && sum; ++i) {
      ExprNode* g = CasIntegrateOverBiquadratic(b, CasGetArg(terms, i), x, d, a, delta);
      if (!g) {
        CasFreeTree(sum);
        sum = nullptr;
      } else {
        sum = CasAdd(sum, g);
      }
    }
    if (sum) sum = CasDiv(sum, C(p));
  }
  CasFreeTree(terms);
  CasFreeTree(delta);
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(c);
  if (!sum || CasIsErrorNode(sum)) {
    CasFreeTree(sum);
    *leftover = CasDiv(n, CasMul(p, d));
    return CasMakeZero();
  }
  CasFreeTree(n);
  CasFreeTree(p);
  CasFreeTree(d);
  *leftover = CasMakeZero();
  return sum;
}

ExprNode* CasIntegrateOverSquaredQuadratic(const ExprNode* e, const ExprNode* x, const ExprNode* pair) {
  int k = -1;
  if (!SmallInteger(CasFirst(pair), &k) || k < 0 || k > 3) return CasMakeZero();
  const ExprNode* ck = CasGetArg(pair, 1);
  ExprNode* half = CasDiv(C(ck), CasMakeTwo());
  ExprNode* x2 = CasPow(C(x), CasMakeTwo());
  ExprNode* eMinus = CasSub(C(e), C(x2));  // e − x^2
  ExprNode* r = nullptr;
  if (k == 3) {
    ExprNode* ln = CasEval(LnOf(CasSub(C(x2), C(e)), RealLogs()));
    r = CasMul(half, CasAdd(ln, CasDiv(C(e), C(eMinus))));
  } else if (k == 1) {
    r = CasDiv(C(ck), CasMul(CasMakeTwo(), C(eMinus)));
    CasFreeTree(half);
  } else {
    ExprNode* t = nullptr;
    if (RealLogs() && KnownNegative(e)) {
      ExprNode* root = Sqrt(CasMul(CasMakeMinusOne(), C(e)));
      t = CasMul(CasMakeMinusOne(), CasDiv(Unary(kArcTan, CasDiv(C(x), C(root))), C(root)));
      CasFreeTree(root);
    } else {
      ExprNode* root = Sqrt(C(e));
      t = CasDiv(Unary(kArcTanh, CasDiv(C(x), C(root))), C(root));
      CasFreeTree(root);
    }
    ExprNode* xOver = CasDiv(C(x), C(eMinus));
    if (k == 2) {
      r = CasMul(half, CasSub(xOver, t));
    } else {
      ExprNode* first = CasDiv(xOver, C(e));
      r = CasMul(half, CasAdd(first, CasDiv(t, C(e))));
    }
  }
  CasFreeTree(x2);
  CasFreeTree(eMinus);
  return r;
}

ExprNode* CasIntegrateOverBiquadratic(const ExprNode* b, const ExprNode* pair, const ExprNode* x, const ExprNode* d,
                                      const ExprNode* a, const ExprNode* delta) {
  int k = -1;
  if (!SmallInteger(CasFirst(pair), &k) || k < 0 || k > 3) return CasMakeZero();
  const ExprNode* ck = CasGetArg(pair, 1);
  if (k == 1 || k == 3) {
    // u = x^2: ∫ du/(a·u^2 + b·u + c), halved.
    ExprNode* u = CasAdd(C(b), CasMul(CasMul(CasMakeTwo(), C(a)), CasPow(C(x), CasMakeTwo())));
    ExprNode* w = nullptr;
    ExprNode* r = nullptr;
    if (!RealLogs() || KnownNegative(delta)) {
      r = InvSqrt(CasMul(CasMakeMinusOne(), C(delta)));
      w = Unary(kArcTan, CasMul(u, C(r)));
    } else if (CasSignOf(delta) == 1) {
      // Real roots in u: −atanh(u/√Δ) is real only between them, the
      // logarithm of the quotient on every interval.
      r = InvSqrt(C(delta));
      ExprNode* root = Sqrt(C(delta));
      ExprNode* below = CasAdd(C(u), C(root));
      ExprNode* ratio = CasDiv(CasSub(u, root), below);
      w = CasDiv(CasEval(LnOf(ratio, true)), CasMakeTwo());
    } else {
      r = InvSqrt(C(delta));
      w = CasMul(CasMakeMinusOne(), Unary(kArcTanh, CasMul(u, C(r))));
    }
    if (k == 1) return CasMul(C(ck), CasMul(w, r));
    ExprNode* ln = CasDiv(CasEval(LnOf(C(d), RealLogs())), CasMakeTwo());
    ExprNode* inner = ln;
    if (!IsZeroValue(b)) inner = CasSub(ln, CasMul(C(b), CasMul(r, w)));
    else {
      CasFreeTree(r);
      CasFreeTree(w);
    }
    return CasMul(CasDiv(C(ck), CasMul(CasMakeTwo(), C(a))), inner);
  }
  if (RealLogs() && KnownNegative(delta)) return EvenOverRealQuadratics(b, k, ck, x, a, delta);
  // x^2 + α and x^2 + β with α, β non-real or of either sign: complex mode
  // keeps every square root defined, cExpand gives the real form back.
  // The rewrite runs under a catch level of its own; none left, no answer.
  if (CasTryDepth() + 2 > kCasMaxCatchLevels) return nullptr;
  const bool wasReal = RealLogs();
  ExprNode* r = nullptr;
  // The rectangular rewrite of these arctangents can raise or grow beyond
  // use for some coefficients: the term is then not integrated here. The
  // integrator's own budget still ends the whole integration.
  const int raised = CasGuarded([&] {
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
    ExprNode* pp = Sqrt(C(delta));
    ExprNode* s = Sqrt(CasMul(CasMakeTwo(), C(a)));
    ExprNode* aa = Sqrt(CasSub(C(b), C(pp)));
    ExprNode* bb = Sqrt(CasAdd(C(b), C(pp)));
    if (CasCountNodes(aa) + CasCountNodes(bb) > kRootNodeLimit || NestedRoot(aa) || NestedRoot(bb)) {
      // Nested radicals: their real form grows past any use.
      CasFreeTree(pp);
      CasFreeTree(s);
      CasFreeTree(aa);
      CasFreeTree(bb);
      return;
    }
    ExprNode* atA = Unary(kArcTan, CasDiv(CasMul(C(s), C(x)), C(aa)));
    ExprNode* atB = Unary(kArcTan, CasDiv(CasMul(C(s), C(x)), C(bb)));
    if (k == 2) {
      ExprNode* top = CasSub(CasMul(C(bb), atB), CasMul(C(aa), atA));
      r = CasMul(C(ck), CasDiv(top, CasMul(C(s), C(pp))));
    } else {
      ExprNode* top = CasSub(CasDiv(atA, C(aa)), CasDiv(atB, C(bb)));
      r = CasMul(C(ck), CasDiv(CasMul(C(s), top), C(pp)));
    }
    CasFreeTree(pp);
    CasFreeTree(s);
    CasFreeTree(aa);
    CasFreeTree(bb);
    if (wasReal) r = CasCExpand(CasMakeUnary(kOpCExpand, r));
  });
  if (raised == kCasMemory) CasThrow(raised);
  if (raised) return nullptr;
  bool bad = !r || CasContainsOp(r, kOpError) || CasCountNodes(r) > kBiquadraticNodeLimit ||
             (wasReal && CasContainsOp(r, kOpComplex));
  if (!bad && wasReal) {
    // What stays non-real under the rewrite gives an error when evaluated in
    // real mode.
    ExprNode* real = nullptr;
    const int code = CasGuarded([&] { real = CasCombineTree(CasEval(C(r))); });
    if (code == kCasMemory) CasThrow(code);
    bad = code != 0;
    if (!code) {
      bad = CasContainsOp(real, kOpError);
      CasFreeTree(real);
    }
  }
  if (bad) {
    CasFreeTree(r);
    return nullptr;
  }
  return r;
}

namespace {

bool RationalNumber(const ExprNode* t) { return t && (t->op == kOpInteger || t->op == kOpFraction); }

// e with x replaced by x + shift, evaluated and expanded (e borrowed).
ExprNode* Shifted(const ExprNode* e, const ExprNode* x, const ExprNode* shift) {
  ExprNode* t = C(e);
  ExprNode* moved = CasAdd(C(x), C(shift));
  CasReplaceTree(&t, x, moved);
  CasFreeTree(moved);
  CasClearEvaluated(t);
  return CasEvalAndExpand(t);
}

// A positive rational root of the resolvent z^3 + 2·P·z^2 + (P^2 − 4·R)·z − Q^2
// (written in x, whose roots are rational numbers here), or null.
ExprNode* PositiveResolventRoot(const ExprNode* pp, const ExprNode* q, const ExprNode* r, const ExprNode* x) {
  ExprNode* x2 = CasPow(C(x), CasMakeTwo());
  ExprNode* cubic = CasAdd(CasAdd(CasPow(C(x), CasMakeThree()), CasMul(CasMul(CasMakeTwo(), C(pp)), x2)),
                           CasSub(CasMul(CasSub(CasMul(C(pp), C(pp)), CasMul(Int(4), C(r))), C(x)),
                                  CasMul(C(q), C(q))));
  // Rational coefficients: the factoring over the rationals gives the
  // rational roots as linear factors.
  ExprNode* roots = CasRootsOfResultant(CasFactorExpr(CasEvalAndExpand(cubic)), x);
  ExprNode* found = nullptr;
  if (roots->op == kOpList) {
    for (int i = 0; i < roots->argc && !found; ++i) {
      CasChargeIntegrationStep();
      const ExprNode* z = CasGetArg(roots, i);
      if (RationalNumber(z) && CasSignOf(z) == 1) found = C(z);
    }
  }
  CasFreeTree(roots);
  return found;
}

// ∫ n/(k·q) for monic q = x^2 + B·x + C with B^2 − 4·C known positive (n, k,
// q consumed): logarithms of |q| and of |(2x + B − √D)/(2x + B + √D)|,
// real on the whole line but at the roots, where the inverse hyperbolic
// tangent form would be real only between them. Null, nothing freed, when D
// is not known positive.
ExprNode* OverRealRootQuadratic(ExprNode* n, ExprNode* k, ExprNode* q, const ExprNode* x) {
  ExprNode* qp = PolynomialPairs(q, x, 2);
  ExprNode* np = PolynomialPairs(n, x, 1);
  ExprNode* result = nullptr;
  if (qp && np) {
    ExprNode* b = CoefficientOf(qp, 1);
    ExprNode* c = CoefficientOf(qp, 0);
    ExprNode* disc = CasCombineNode(CasEvalAndExpand(CasSub(CasMul(C(b), C(b)), CasMul(Int(4), C(c)))));
    if (CasSignOf(disc) == 1) {
      ExprNode* alpha = CoefficientOf(np, 1);
      ExprNode* beta = CoefficientOf(np, 0);
      ExprNode* root = Sqrt(C(disc));
      ExprNode* lin = CasAdd(CasMul(CasMakeTwo(), C(x)), C(b));
      ExprNode* below = CasAdd(C(lin), C(root));
      ExprNode* ratio = CasDiv(CasSub(lin, C(root)), below);
      ExprNode* rest = CasDiv(CasSub(beta, CasDiv(CasMul(C(alpha), C(b)), CasMakeTwo())), root);
      ExprNode* sum = CasMul(rest, CasEval(LnOf(ratio, true)));
      if (!IsZeroValue(alpha))
        sum = CasAdd(CasMul(CasDiv(C(alpha), CasMakeTwo()), CasEval(LnOf(C(q), true))), sum);
      CasFreeTree(alpha);
      result = CasDiv(sum, C(k));
    }
    CasFreeTree(b);
    CasFreeTree(c);
    CasFreeTree(disc);
  }
  CasFreeTree(qp);
  CasFreeTree(np);
  if (!result) return nullptr;
  CasFreeTree(n);
  CasFreeTree(k);
  CasFreeTree(q);
  return result;
}

// One quadratic piece ∫ n/(k·q) of a split quartic (all consumed).
ExprNode* OverQuadraticPiece(ExprNode* n, ExprNode* k, ExprNode* q, const ExprNode* x) {
  if (RealLogs())
    if (ExprNode* r = OverRealRootQuadratic(n, k, q, x)) return r;
  return CasIntegrateOverQuadratic(n, k, q, x);
}

// The biquadratic forms on D(x − h), moved back by x → x + h.
ExprNode* ThroughShiftedBiquadratic(const ExprNode* n, const ExprNode* p, const ExprNode* d, const ExprNode* x,
                                    const ExprNode* h) {
  ExprNode* back = CasMul(CasMakeMinusOne(), C(h));
  ExprNode* dShift = Shifted(d, x, back);
  ExprNode* nShift = Shifted(n, x, back);
  CasFreeTree(back);
  ExprNode* pairs = CasBiquadraticPairs(x, dShift);
  if (CasIsRationalFailureSign(pairs)) {
    CasFreeTree(pairs);
    CasFreeTree(dShift);
    CasFreeTree(nShift);
    return nullptr;
  }
  ExprNode* left = nullptr;
  ExprNode* g = CasIntegrateOverQuartic(pairs, nShift, C(p), dShift, x, &left);
  const bool whole = IsZeroValue(left);
  CasFreeTree(left);
  if (!whole || CasIsErrorNode(g)) {
    CasFreeTree(g);
    return nullptr;
  }
  ExprNode* r = g;
  ExprNode* moved = CasAdd(C(x), C(h));
  CasReplaceTree(&r, x, moved);
  CasFreeTree(moved);
  CasClearEvaluated(r);
  return CasEval(r);
}

}  // namespace

ExprNode* CasIntegrateOverSplitQuartic(const ExprNode* n, const ExprNode* p, const ExprNode* d, const ExprNode* x) {
  ExprNode* dp = PolynomialPairs(d, x, 4);
  if (!dp) return nullptr;
  ExprNode* k[5];
  bool ok = true;
  for (int i = 0; i <= 4; ++i) {
    k[i] = CoefficientOf(dp, i);
    ok = ok && RationalNumber(k[i]);
  }
  CasFreeTree(dp);
  ok = ok && !IsZeroValue(k[4]);
  ExprNode* a = k[4];
  ExprNode* result = nullptr;
  if (ok) {
    // Monic x^4 + b·x^3 + c·x^2 + e·x + f; y = x + b/4 gives
    // y^4 + P·y^2 + Q·y + R.
    ExprNode* b = CasDiv(k[3], C(a));
    ExprNode* c = CasDiv(k[2], C(a));
    ExprNode* e = CasDiv(k[1], C(a));
    ExprNode* f = CasDiv(k[0], C(a));
    ExprNode* h = CasDiv(C(b), Int(4));
    ExprNode* b2 = CasMul(C(b), C(b));
    ExprNode* pp = CasSub(C(c), CasDiv(CasMul(CasMakeThree(), C(b2)), Int(8)));
    ExprNode* q = CasAdd(CasSub(C(e), CasDiv(CasMul(C(b), C(c)), CasMakeTwo())), CasDiv(CasMul(C(b2), C(b)), Int(8)));
    ExprNode* r = CasSub(CasAdd(CasSub(C(f), CasDiv(CasMul(C(b), C(e)), Int(4))), CasDiv(CasMul(C(b2), C(c)), Int(16))),
                         CasDiv(CasMul(CasMakeThree(), CasMul(C(b2), C(b2))), Int(256)));
    // Biquadratic in y: first the forms for a·x^4 + b·x^2 + c; where their
    // roots nest, the resolvent (roots −P ± 2·R^(1/2) then) may still split it.
    if (IsZeroValue(q) && !IsZeroValue(h)) result = ThroughShiftedBiquadratic(n, p, d, x, h);
    ExprNode* sq = result ? nullptr : PositiveResolventRoot(pp, q, r, x);
    if (sq) {
      // y^4 + P·y^2 + Q·y + R = (y^2 + s·y + t)·(y^2 − s·y + u), s = S^(1/2),
      // t, u = (P + S ∓ Q/s)/2; the numerator M(y) = N(y − h) split as
      // (A·y + B)·(y^2 − s·y + u) + (C·y + E)·(y^2 + s·y + t): with
      // M' = C − A, δ = E − B, w = (t + u)/2, v = (t − u)/2 two equations
      //   −w·s·M' + v·δ = m0 − w·m2,   v·M' + s·δ = m1 − w·m3.
      ExprNode* s = Sqrt(C(sq));
      ExprNode* qs = CasDiv(C(q), C(s));
      ExprNode* t = CasDiv(CasSub(CasAdd(C(pp), C(sq)), C(qs)), CasMakeTwo());
      ExprNode* u = CasDiv(CasAdd(CasAdd(C(pp), C(sq)), C(qs)), CasMakeTwo());
      ExprNode* w = CasDiv(CasAdd(C(pp), C(sq)), CasMakeTwo());
      ExprNode* v = CasDiv(CasMul(CasMakeMinusOne(), qs), CasMakeTwo());
      ExprNode* back = CasMul(CasMakeMinusOne(), C(h));
      ExprNode* nShift = Shifted(n, x, back);
      CasFreeTree(back);
      ExprNode* np = PolynomialPairs(nShift, x, 3);
      CasFreeTree(nShift);
      if (np) {
        ExprNode* m0 = CoefficientOf(np, 0);
        ExprNode* m1 = CoefficientOf(np, 1);
        ExprNode* m2 = CoefficientOf(np, 2);
        ExprNode* m3 = CoefficientOf(np, 3);
        CasFreeTree(np);
        ExprNode* det = CasEvalAndExpand(CasMul(CasMakeMinusOne(), CasAdd(CasMul(C(w), C(sq)), CasMul(C(v), C(v)))));
        if (!IsZeroValue(det)) {
          ExprNode* g0 = CasSub(m0, CasMul(C(w), C(m2)));
          ExprNode* g1 = CasSub(m1, CasMul(C(w), C(m3)));
          ExprNode* mm = CasEvalAndExpand(
              CasDiv(CasSub(CasMul(C(g0), C(s)), CasMul(C(v), C(g1))), C(det)));
          ExprNode* dd = CasEvalAndExpand(CasDiv(
              CasSub(CasMul(CasMul(CasMakeMinusOne(), C(w)), CasMul(C(s), C(g1))), CasMul(C(v), C(g0))), C(det)));
          ExprNode* sigma = CasSub(m2, CasMul(C(s), C(mm)));
          ExprNode* ca = CasEvalAndExpand(CasDiv(CasSub(C(m3), C(mm)), CasMakeTwo()));
          ExprNode* cc = CasEvalAndExpand(CasDiv(CasAdd(m3, mm), CasMakeTwo()));
          ExprNode* cb = CasEvalAndExpand(CasDiv(CasSub(C(sigma), C(dd)), CasMakeTwo()));
          ExprNode* ce = CasEvalAndExpand(CasDiv(CasAdd(sigma, dd), CasMakeTwo()));
          CasFreeTree(g0);
          CasFreeTree(g1);
          ExprNode* y = CasAdd(C(x), C(h));
          ExprNode* y2 = CasPow(C(y), CasMakeTwo());
          ExprNode* q1 = CasEvalAndExpand(CasAdd(CasAdd(C(y2), CasMul(C(s), C(y))), C(t)));
          ExprNode* q2 = CasEvalAndExpand(CasAdd(CasSub(y2, CasMul(C(s), C(y))), C(u)));
          ExprNode* n1 = CasEvalAndExpand(CasAdd(CasMul(ca, C(y)), cb));
          ExprNode* n2 = CasEvalAndExpand(CasAdd(CasMul(cc, y), ce));
          CasChargeIntegrationStep();
          ExprNode* first = OverQuadraticPiece(n1, CasMul(C(p), C(a)), q1, x);
          ExprNode* second = OverQuadraticPiece(n2, CasMul(C(p), C(a)), q2, x);
          if (first && second) {
            result = CasAdd(first, second);
          } else {
            CasFreeTree(first);
            CasFreeTree(second);
          }
        } else {
          CasFreeTree(m0);
          CasFreeTree(m1);
          CasFreeTree(m2);
          CasFreeTree(m3);
        }
        CasFreeTree(det);
      }
      CasFreeTree(s);
      CasFreeTree(t);
      CasFreeTree(u);
      CasFreeTree(w);
      CasFreeTree(v);
      CasFreeTree(sq);
    }
    CasFreeTree(b);
    CasFreeTree(c);
    CasFreeTree(e);
    CasFreeTree(f);
    CasFreeTree(h);
    CasFreeTree(b2);
    CasFreeTree(pp);
    CasFreeTree(q);
    CasFreeTree(r);
  } else {
    for (int i = 0; i < 4; ++i) CasFreeTree(k[i]);
  }
  CasFreeTree(a);
  if (result && (CasIsErrorNode(result) || CasContainsOp(result, kOpError))) {
    CasFreeTree(result);
    result = nullptr;
  }
  return result;
}
