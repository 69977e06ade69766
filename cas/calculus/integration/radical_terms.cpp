// The radical family's closed forms. Q = a·x² + b·x + c0 (or a·x + b) is
// read from its collected pairs; a form is chosen by which coefficients are
// 0 and by the signs the engine can tell. Where a form needs a sign it cannot
// tell, or takes a root or a logarithm of a quantity that is negative in real
// mode, the sound neighbour is used:
// - over g·x + h with g < 0 the term is written over −g·x − h first, so
//   g^(1/2) stays real;
// - ∫2/(g·u² − G) du (u = √Q, Q linear) is a logarithm of
//   |(√g·u − √G)/(√g·u + √G)| in real mode, since atanh is real only for
//   |√g·u| < √G;
// - over a linear factor with Q negative at its root the arctangent form
//   holds whatever the root is; the logarithmic one would take E^(−1/2) of a
//   negative E.
#include "cas/calculus/integration/radical_terms.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/clean_decimals.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/sign_wide.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/power_rules.h"
#include "cas/calculus/integration/radical_powers.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

using namespace integ;

namespace {

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* Sqrt(ExprNode* u) { return CasPow(u, CasMakeHalf()); }
ExprNode* Neg(ExprNode* u) { return CasMul(CasMakeMinusOne(), u); }

// A computed coefficient, evaluated, decimal dust removed.
ExprNode* Settled(ExprNode* t) {
  bool changed = false;
  return CasCleanDecimals(CasEval(t), &changed);
}

bool KnownNegative(const ExprNode* t) { return CasSignOf(t) == 2 || CasIsKnownNegativeWide(t); }
bool KnownPositive(const ExprNode* t) { return CasSignOf(t) == 1 || CasIsKnownPositiveWide(t); }
bool RealMode() { return CasGetComplexAllowed() == 0; }

ExprNode* Ln(ExprNode* u) { return CasEval(LnOf(u, RealLogs())); }

// The coefficients of Q (borrowed) of degree 1 (a·x + b; *c0 0) or 2, free of x.
bool Coefficients(const ExprNode* q, const ExprNode* x, int degree, ExprNode** a, ExprNode** b, ExprNode** c0) {
  if (degree != 1 && degree != 2) return false;
  *a = *b = *c0 = nullptr;
  ExprNode* pairs = CasCollectInVariable(CasEvalAndExpand(C(q)), x);
  bool ok = pairs && pairs->op == kOpList;
  ExprNode* got[3] = {CasMakeZero(), CasMakeZero(), CasMakeZero()};
  for (int i = 0; ok && i < pairs->argc; ++i) {
    const ExprNode* pair = CasGetArg(pairs, i);
    int power = -1;
    ok = pair->op == kOpList && pair->argc == 2 && SmallInteger(CasFirst(pair), &power) && power >= 0 &&
         power <= degree && !Holds(CasGetArg(pair, 1), x);
    if (ok) {
      CasFreeTree(got[power]);
      got[power] = C(CasGetArg(pair, 1));
    }
  }
  CasFreeTree(pairs);
  ok = ok && !CasIsZero(got[degree]);
  if (!ok) {
    for (ExprNode* t : got) CasFreeTree(t);
    return false;
  }
  if (degree == 1) {
    *a = got[1];
    *b = got[0];
    *c0 = got[2];
  } else {
    *a = got[2];
    *b = got[1];
    *c0 = got[0];
  }
  return true;
}

void Free3(ExprNode* a, ExprNode* b, ExprNode* c) {
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(c);
}

}  // namespace

bool CasIsRationalIn(const ExprNode* t, const ExprNode* x) {
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitNumDen(C(t), &n, &d);
  const bool rational = n && d && CasIsPolynomialInVar(n, x) && CasIsPolynomialInVar(d, x);
  CasFreeTree(n);
  CasFreeTree(d);
  return rational;
}

namespace {

// A factor ln(u) or log(u) of x with u rational.
bool IsLogFactor(const ExprNode* f, const ExprNode* x) {
  return (f->op == kLn || f->op == kLog) && f->argc == 1 && Holds(f, x) && CasIsRationalIn(CasFirst(f), x);
}

// ∫ N/((g·x + h)·√Q), Q = a·x + b (all borrowed, g > 0 or of unknown sign).
ExprNode* OverLinearSqrtLinear(const ExprNode* n, const ExprNode* g, const ExprNode* h, const ExprNode* q,
                               const ExprNode* a, const ExprNode* b) {
  ExprNode* big = Settled(CasEvalAndExpand(CasSub(CasMul(C(h), C(a)), CasMul(C(g), C(b)))));
  if (CasIsZero(big)) {
    CasFreeTree(big);
    return CasDiv(CasMul(CasMul(CasMakeMinusTwo(), C(n)), CasPow(C(q), CasMakeMinusHalf())), C(g));
  }
  const bool hyperbolic = KnownNegative(big);
  if (hyperbolic) big = Settled(Neg(big));
  ExprNode* r = Sqrt(C(g));
  ExprNode* u = Sqrt(C(q));
  ExprNode* result = nullptr;
  if (hyperbolic && RealMode()) {
    // N/(√g·√G)·ln|(√g·u − √G)/(√g·u + √G)|
    ExprNode* s = Sqrt(C(big));
    ExprNode* ru = CasMul(C(r), u);
    ExprNode* ratio = CasDiv(CasSub(C(ru), C(s)), CasAdd(ru, C(s)));
    result = CasDiv(CasMul(C(n), Ln(ratio)), CasMul(C(r), s));
  } else {
    ExprNode* hh = CasPow(C(big), CasMakeMinusHalf());
    ExprNode* w = CasMakeUnaryEval(hyperbolic ? kArcTanh : kArcTan, CasMul(CasMul(C(r), u), C(hh)));
    result = CasDiv(CasMul(CasMul(CasMul(CasMakeTwo(), C(n)), w), hh), C(r));
    if (hyperbolic) result = Neg(result);
  }
  CasFreeTree(r);
  CasFreeTree(big);
  return result;
}

// ∫ N/((g·x + h)·√Q), Q = a·x² + b·x + c0 (all borrowed, g > 0 or of unknown
// sign); null when no form applies.
ExprNode* OverLinearSqrtQuadratic(const ExprNode* n, const ExprNode* g, const ExprNode* h, const ExprNode* q,
                                  const ExprNode* a, const ExprNode* b, const ExprNode* c0, const ExprNode* x) {
  ExprNode* delta = Settled(CasEvalAndExpand(CasSub(CasMul(C(b), C(b)), CasMul(CasMul(CasIntegerFromInt(4), C(a)),
                                                                               C(c0)))));
  ExprNode* result = nullptr;
  if (CasIsZero(delta)) {
    CasFreeTree(delta);
    // Q = U², U = m·x + t: √Q = |U|; a < 0 leaves no real point.
    if (RealMode() && KnownNegative(a)) return nullptr;
    ExprNode* m = Sqrt(C(a));
    ExprNode* t = CasDiv(C(b), CasMul(CasMakeTwo(), C(m)));
    ExprNode* a0 = Settled(CasEvalAndExpand(CasSub(CasMul(C(h), C(m)), CasMul(C(g), C(t)))));
    if (CasIsZero(a0)) {
      result = CasDiv(CasMul(Neg(C(n)), CasPow(C(q), CasMakeMinusHalf())), C(g));
      CasFreeTree(t);
    } else {
      ExprNode* big = CasAdd(t, CasMul(C(m), C(x)));
      ExprNode* d = CasAdd(CasMul(C(g), C(x)), C(h));
      ExprNode* logs = CasSub(Ln(C(big)), Ln(d));
      ExprNode* sign = CasMul(C(big), CasPow(CasPow(C(big), CasMakeTwo()), CasMakeMinusHalf()));
      result = CasDiv(CasMul(CasMul(C(n), logs), sign), C(a0));
      CasFreeTree(big);
    }
    CasFreeTree(a0);
    CasFreeTree(m);
    return result;
  }
  CasFreeTree(delta);
  // E = g²·Q(−h/g).
  ExprNode* e = Settled(CasCombineNode(CasEvalAndExpand(
      CasAdd(CasSub(CasMul(C(c0), CasMul(C(g), C(g))), CasMul(CasMul(C(b), C(h)), C(g))), CasMul(C(a), CasMul(C(h), C(h)))))));
  if (CasIsZero(e)) {
    CasFreeTree(e);
    ExprNode* j = Settled(CasCombineNode(CasEvalAndExpand(CasSub(CasMul(C(g), C(b)), CasMul(CasMul(CasMakeTwo(), C(a)), C(h))))));
    if (CasIsZero(j)) {
      // −h/g a double root of Q: ∫ 1/(g·(x − r)·|√a·(x − r)|) = −1/(g·√Q).
      result = CasDiv(Neg(C(n)), CasMul(C(g), Sqrt(C(q))));
    } else {
      ExprNode* p0 = Settled(CasCombineNode(CasEvalAndExpand(CasSub(CasMul(C(a), CasMul(C(h), C(h))), CasMul(C(c0), CasMul(C(g), C(g)))))));
      if (CasIsZero(p0)) {
        // N·(−2·(b + a·x)/b/g)·Q^(−1/2)
        ExprNode* f = CasDiv(CasDiv(CasMul(CasMakeMinusTwo(), CasAdd(C(b), CasMul(C(a), C(x)))), C(b)), C(g));
        result = CasMul(CasMul(C(n), f), CasPow(C(q), CasMakeMinusHalf()));
        CasFreeTree(p0);
      } else {
        ExprNode* top = CasMul(CasMul(CasMakeTwo(), C(n)), CasAdd(CasMul(CasMul(C(a), C(h)), C(x)), CasMul(C(g), C(c0))));
        result = CasDiv(top, CasMul(p0, Sqrt(C(q))));
      }
    }
    CasFreeTree(j);
    return result;
  }
  // E < 0: −h/g lies where Q < 0, and the arctangent form holds on every
  // piece of Q's domain whatever h is.
  const bool arctangent = KnownNegative(e);
  if (arctangent) e = Settled(Neg(e));
  ExprNode* w = CasPow(e, CasMakeMinusHalf());
  // V = (2·g·c0 − b·h + g·b·x − 2·a·h·x)·W
  ExprNode* v = CasAdd(CasSub(CasMul(CasMul(CasMakeTwo(), C(g)), C(c0)), CasMul(C(b), C(h))),
                       CasMul(CasSub(CasMul(C(g), C(b)), CasMul(CasMul(CasMakeTwo(), C(a)), C(h))), C(x)));
  v = CasMul(v, C(w));
  ExprNode* root2 = CasMul(CasMakeTwo(), Sqrt(C(q)));
  if (arctangent) {
    result = CasMul(CasMul(C(n), CasMakeUnaryEval(kArcTan, CasDiv(v, root2))), w);
  } else {
    ExprNode* l1 = Ln(CasAdd(C(h), CasMul(C(g), C(x))));
    ExprNode* l2 = Ln(CasAdd(v, root2));
    result = CasMul(CasMul(C(n), CasSub(l1, l2)), w);
  }
  return result;
}

}  // namespace

bool CasRadicandCoefficients(const ExprNode* q, const ExprNode* x, int degree, ExprNode** a, ExprNode** b,
                             ExprNode** c0) {
  return Coefficients(q, x, degree, a, b, c0);
}

ExprNode* CasRadicalRemainder(ExprNode* n, ExprNode* d, ExprNode* q, ExprNode** leftover) {
  CasFreeTree(q);
  *leftover = CasDiv(n, d);
  return CasMakeZero();
}

ExprNode* CasIntegrateConstOverSqrt(const ExprNode* c, const ExprNode* q, const ExprNode* x, int degree) {
  ExprNode *a, *b, *c0;
  if (!Coefficients(q, x, degree, &a, &b, &c0)) return nullptr;
  ExprNode* result = nullptr;
  if (degree == 1) {
    result = CasDiv(CasMul(CasMul(CasMakeTwo(), C(c)), Sqrt(C(q))), C(a));
  } else if (CasIsZero(b) && CasIsZero(c0)) {
    // √(a·x²) = √a·|x|: c·x·ln|x|/√(a·x²)
    result = CasDiv(CasMul(CasMul(C(c), C(x)), Ln(C(x))), Sqrt(C(q)));
  } else if (KnownNegative(a)) {
    // Q = e − u², u = s·x − (b/2)/s, s = (−a)^(1/2)
    ExprNode* s = Settled(Sqrt(Neg(C(a))));
    ExprNode* hb = CasDiv(C(b), CasMakeTwo());
    ExprNode* u = CasSub(CasMul(C(s), C(x)), CasDiv(C(hb), C(s)));
    ExprNode* e = Settled(CasCombineNode(CasAdd(C(c0), CasDiv(CasMul(C(hb), C(hb)), CasMul(C(s), C(s))))));
    if (CasIsZero(e)) {
      // Q = −u² has no real point.
      if (!RealMode())
        result = CasDiv(CasMul(CasMul(CasMul(C(c), C(u)), Ln(CasMul(CasMul(CasMakeTwo(), C(s)), C(u)))),
                               CasPow(Neg(CasPow(C(u), CasMakeTwo())), CasMakeMinusHalf())),
                        C(s));
    } else if (!(RealMode() && KnownNegative(e))) {
      ExprNode* arg = CasEvalAndExpand(CasDiv(C(u), Sqrt(C(e))));
      result = CasDiv(CasMul(C(c), CasMakeUnaryEval(kArcSin, arg)), C(s));
    }
    Free3(s, hb, u);
    CasFreeTree(e);
  } else {
    // Q = u² + e, u = s·x + (b/2)/s, s = a^(1/2)
    ExprNode* s = Settled(Sqrt(C(a)));
    ExprNode* hb = CasDiv(C(b), CasMakeTwo());
    ExprNode* u = CasAdd(CasMul(C(s), C(x)), CasDiv(C(hb), C(s)));
    ExprNode* e = Settled(CasCombineNode(CasSub(C(c0), CasDiv(CasMul(C(hb), C(hb)), CasMul(C(s), C(s))))));
    if (CasIsZero(e)) {
      ExprNode* sign = CasPow(CasPow(C(u), CasMakeTwo()), CasMakeMinusHalf());
      result = CasDiv(CasMul(CasMul(CasMul(C(c), C(u)), Ln(C(u))), sign), C(s));
    } else {
      result = CasDiv(CasMul(C(c), Ln(CasAdd(C(u), Sqrt(C(q))))), C(s));
    }
    Free3(s, hb, u);
    CasFreeTree(e);
  }
  Free3(a, b, c0);
  return result;
}

ExprNode* CasIntegratePolyOverSqrt(ExprNode* p, ExprNode* q, const ExprNode* x, int degree, ExprNode** radical) {
  *radical = CasMakeZero();
  if (!p || CasIsZero(p)) {
    CasFreeTree(p);
    CasFreeTree(q);
    return CasMakeZero();
  }
  CasChargeIntegrationStep();
  ExprNode *a, *b, *c0;
  ExprNode* result = nullptr;
  if (Coefficients(q, x, degree, &a, &b, &c0)) {
    if (!Holds(p, x) && (degree == 1 || KnownPositive(a) || KnownNegative(a))) {
      result = CasIntegrateConstOverSqrt(p, q, x, degree);
    } else {
      ExprNode* r = Sqrt(C(q));
      result = degree == 1 ? CasIntegratePolyOverSqrtLinear(p, x, r, a) : CasIntegratePolyOverSqrtQuadratic(p, x, r, a);
      CasFreeTree(r);
    }
    Free3(a, b, c0);
  }
  CasFreeTree(q);
  if (!result) {
    CasFreeTree(*radical);
    *radical = p;
    return nullptr;
  }
  CasFreeTree(p);
  return result;
}

ExprNode* CasIntegrateRationalOverSqrt(ExprNode* t, const ExprNode* x, ExprNode* q, int degree, ExprNode** leftover) {
  *leftover = CasMakeZero();
  CasChargeIntegrationStep();
  if (CasIsZero(t) || !CasIsRationalIn(t, x)) {
    ExprNode* rest = nullptr;
    ExprNode* r = CasIsZero(t) ? nullptr : CasIntegrateLogOverSqrtByParts(C(t), x, q, &rest);
    CasFreeTree(q);
    CasFreeTree(*leftover);
    if (r) {
      CasFreeTree(t);
      *leftover = rest ? rest : CasMakeZero();
      return r;
    }
    *leftover = t;
    return CasMakeZero();
  }
  // Q^e·Q^(−1/2) by the power rule.
  if (t->op == kOpPower && t->argc == 2 && CasTreesEqual(CasGetArg(t, 0), q)) {
    ExprNode* h = CasPow(C(q), CasSub(C(CasGetArg(t, 1)), CasMakeHalf()));
    if (CasIntegratePowerRule(&h, x)) {
      CasFreeTree(t);
      CasFreeTree(q);
      return h;
    }
    CasFreeTree(h);
  }
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitNumDen(t, &n, &d);
  d = CasEvalAndExpand(d);
  ExprNode* g = nullptr;
  ExprNode* h = nullptr;
  if (Holds(n, x) || CasDegreeIn(d, x) != 1 || !LinearIn(d, x, &g, &h)) {
    CasFreeTree(g);
    CasFreeTree(h);
    CasFreeTree(*leftover);
    return CasRadicalRemainder(n, d, q, leftover);
  }
  // Over g·x + h with g < 0: over −g·x − h with −N, so √g stays real.
  ExprNode* num = C(n);
  if (KnownNegative(g)) {
    g = Settled(Neg(g));
    h = Settled(Neg(h));
    num = Neg(num);
  }
  ExprNode *a, *b, *c0;
  ExprNode* result = nullptr;
  if (Coefficients(q, x, degree, &a, &b, &c0)) {
    result = degree == 1 ? OverLinearSqrtLinear(num, g, h, q, a, b)
                         : OverLinearSqrtQuadratic(num, g, h, q, a, b, c0, x);
    Free3(a, b, c0);
  }
  CasFreeTree(num);
  CasFreeTree(g);
  CasFreeTree(h);
  if (!result) {
    CasFreeTree(*leftover);
    return CasRadicalRemainder(n, d, q, leftover);
  }
  CasFreeTree(n);
  CasFreeTree(d);
  CasFreeTree(q);
  return result;
}

ExprNode* CasIntegrateLogOverSqrtByParts(ExprNode* t, const ExprNode* x, const ExprNode* q, ExprNode** leftover) {
  *leftover = nullptr;
  const ExprNode* log = nullptr;
  bool shape = true;
  ExprNode* rest = CasMakeOne();
  if (IsLogFactor(t, x)) {
    log = t;
  } else if (t->op == kOpProduct) {
    for (int i = 0; i < t->argc && shape; ++i) {
      const ExprNode* f = CasGetArg(t, i);
      if (!log && IsLogFactor(f, x)) {
        log = f;
      } else if (CasIsRationalIn(f, x)) {
        rest = CasMul(rest, C(f));
      } else {
        shape = false;
      }
    }
  }
  CasPartsNestingScope nesting;
  if (!log || !shape || nesting.Refused()) {
    CasFreeTree(rest);
    CasFreeTree(t);
    return nullptr;
  }
  CasChargeIntegrationStep();
  ExprNode* lnf = C(log);
  CasFreeTree(t);
  ExprNode* l1 = nullptr;
  ExprNode* v = CasIntegrateByRules(CasMul(rest, CasPow(C(q), CasMakeMinusHalf())), x, &l1);
  if (!v || CasIsZero(v) || CasIsErrorNode(v)) {
    CasFreeTree(v);
    CasFreeTree(l1);
    CasFreeTree(lnf);
    return nullptr;
  }
  // ∫V·ln' is what parts leave; what the two integrals leave is
  // ln·L1 − L2, a whole integrand.
  ExprNode* l2 = nullptr;
  ExprNode* second = CasIntegrateByRules(CasMul(C(v), Derivative(lnf, x)), x, &l2);
  ExprNode* result = CasSub(CasMul(v, C(lnf)), second ? second : CasMakeZero());
  ExprNode* whole = CasMakeZero();
  if (!CasIntegrationLeftoverEmpty(l1)) whole = CasAdd(whole, CasMul(C(lnf), C(l1)));
  if (!CasIntegrationLeftoverEmpty(l2)) whole = CasSub(whole, C(l2));
  CasFreeTree(l1);
  CasFreeTree(l2);
  CasFreeTree(lnf);
  *leftover = CasIsZero(whole) ? whole : CasMul(whole, Sqrt(C(q)));
  return result;
}
