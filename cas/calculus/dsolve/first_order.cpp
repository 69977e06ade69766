// First-order methods. Each one first asks whether e is linear in v' (the
// test every method opens with), then recognises its class; substitutions
// take fresh letters that their scopes release on every exit.
#include "cas/calculus/dsolve/first_order.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/dsolve/conditions.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/dsolve/dsolve_internal.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/functions/trig_forms.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/fresh_letter.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace dsolve;

namespace {

// The linear test: e = a·v' + b; F = b/a.
struct Linear {
  // Both trees stay null when the test fails, so F may be called only after ok is checked. The
  // equation then reads v' + F = 0, that is v' = -F, and the methods below take their signs from
  // this. F builds a new tree at each call, which the caller owns.
  Held a, b;
  bool ok = false, trivial = false;
  Linear(const ExprNode* e, const ExprNode* v) {
    ExprNode* pa = nullptr;
    ExprNode* pb = nullptr;
    ok = LinearIn(e, v, 1, &pa, &pb, &trivial);
    a.Reset(pa);
    b.Reset(pb);
  }
  ExprNode* F() const { return CasDiv(CasCopyTree(b.get()), CasCopyTree(a.get())); }
};

// The answers for v' = 0, where F is zero. One is an expression whose zero is the solution, the
// other a list with an equation; CasDSolveFirstOrder hands either shape to
// CasDSolveEquationFormList.
ExprNode* VMinusC(const ExprNode* v) { return CasSub(CasCopyTree(v), CasMakeConstCurrent()); }
ExprNode* ListVEqualsC(const ExprNode* v) {
  return CasMakeUnary(kOpList, Equation(CasCopyTree(v), CasMakeConstCurrent()));
}

// u' + f as the expression of a first-order equation in u.
ExprNode* PrimePlus(const ExprNode* u, ExprNode* f) { return CasAdd(CasMakePrime1(u), f); }

// The marks are cleared first because trees put together by raw replacement can still carry them
// from before the replacement.
ExprNode* Eval(ExprNode* t) {
  CasClearEvaluated(t);
  return CasEval(t);
}

// Separable on an auxiliary equation; the result with u replaced by back
// (raw, then evaluated), or null. noIntegral: a result with an integral fails.
ExprNode* SolveAux(ExprNode* eu, const ExprNode* x, const ExprNode* u, const ExprNode* back, bool noIntegral) {
  // Takes over eu at once, so it is freed on each way out. A null result covers an equation that
  // does not separate, an integral the caller does not want, and an integral over u itself, where
  // back cannot be put in. back is only borrowed and must outlive the call.
  Held aux(eu);
  Held r(CasDSolveSeparable(aux.get(), x, u));
  if (!r || (noIntegral && CasContainsOp(r.get(), kOpIntegral)) || HoldsIntegralIn(r.get(), u)) return nullptr;
  return Eval(ReplacedRaw(r.get(), u, back));
}

// Classes of a power: 0 holds neither variable, 1 only v, 2 only x, 3 mixes them. Base e has its
// own codes: 4 constant exponent, 5 v, 6 x, 7 both. So 2^v goes from 0 to 1, x^v from 2 to 3, and
// e^(x·v) from 4 through 5 to 7.
int PowerClass(const ExprNode* f, const ExprNode* x, const ExprNode* v) {
  const ExprNode* base = CasFirst(f);
  const ExprNode* exponent = CasGetArg(f, 1);
  const bool bv = Has(base, v), bx = Has(base, x);
  int k = base->op == kOpE ? 4 : bv && bx ? 3 : bv ? 1 : bx ? 2 : 0;
  if (Has(exponent, v)) {
    if (k == 0 || k == 1) k = 1;
    else if (k == 4) k = 5;
    else return 3;
  }
  // Works on the class the exponent's v has already set, so v^x arrives here as 1 and ends as 3.
  if (Has(exponent, x)) {
    if (k == 0 || k == 2) k = 2;
    else if (k == 4) k = 6;
    else if (k == 5) k = 7;
    else return 3;
  }
  return k;
}

// 1 a v-part, 0 an x-part, -1 neither (a factor holding both).
int PartOf(const ExprNode* f, const ExprNode* x, const ExprNode* v) {
  // A name other than v counts as an x-part, and so do numbers further down: constants end up on
  // the x side of the separated equation.
  if (f->op == kOpName) return CasTreesEqual(f, v) ? 1 : 0;
  if (f->op == kOpPower) {
    const int k = PowerClass(f, x, v);
    // Classes 1 and 5 depend on v alone, 3 and 7 on both variables; the rest, constants included,
    // belong to x.
    return k == 1 || k == 5 ? 1 : k == 3 || k == 7 ? -1 : 0;
  }
  const bool hv = Has(f, v), hx = Has(f, x);
  return hv && hx ? -1 : hv ? 1 : 0;
}

// d with each factor abs(u)^k (k an integer, 1 for abs(u) alone) written u^k, or null
// when d holds no absolute value or one any other way. On an interval where u keeps its
// sign, u^k is ±abs(u)^k, a constant sign that cancels in d·∫(q/d): the integrand q/d
// without the absolute value is the one the integrator takes without a case split.
ExprNode* WithoutAbs(const ExprNode* d) {
  if (!CasContainsOp(d, kOpAbs)) return nullptr;
  // The product is rebuilt factor by factor: 3·abs(x)^-1 becomes 3·x^-1. A power such as
  // abs(x)^(1/2) has no integer exponent and falls to the refusing branch, which must therefore
  // stay behind the two accepting ones.
  Held out(Int(1));
  bool ok = true;
  auto take = [&](const ExprNode* f) {
    if (f->op == kOpAbs && f->argc == 1) {
      out.Reset(CasMul(out.Take(), CasCopyTree(CasFirst(f))));
    } else if (f->op == kOpPower && CasFirst(f)->op == kOpAbs && CasGetArg(f, 1)->op == kOpInteger) {
      out.Reset(CasMul(out.Take(), CasPow(CasCopyTree(CasFirst(CasFirst(f))), CasCopyTree(CasGetArg(f, 1)))));
    } else if (CasContainsOp(f, kOpAbs)) {
      ok = false;
    } else {
      out.Reset(CasMul(out.Take(), CasCopyTree(f)));
    }
  };
  if (d->op == kOpProduct) CasForEachArg(d, take);
  else take(d);
  return ok ? out.Take() : nullptr;
}

}  // namespace

// Splices one level only: op(op(a, b), c) becomes op(a, b, c), while a deeper nesting stays. That
// is enough for CasSplitExponentSums, which flattens the inner nodes before the outer one. t is
// consumed, or handed back as it is when its operator differs.
ExprNode* CasFlattenAssoc(ExprNode* t, int op) {
  if (t->op != op) return t;
  Held in(t);
  ExprNode* out = CasNewNode(op, 0);
  for (ExprNode* a : CasTakeArgVector(in.get())) {
    if (a->op == op) {
      for (ExprNode* b : CasTakeArgVector(a)) CasAppendArg(out, b);
      CasFreeTree(a);
    } else {
      CasAppendArg(out, a);
    }
  }
  return out;
}

// Turns e^(x + v) into e^x·e^v, so that PartOf sees a pure x-factor and a pure v-factor instead of
// a mixed one. The walk goes down through sums and products only; a sum in an exponent inside a
// function or a quotient node is left alone.
ExprNode* CasSplitExponentSums(ExprNode* t) {
  CasDepthGuard depth;
  if (t->op == kOpPower && CasGetArg(t, 1)->op == kOpSum) {
    Held p(t);
    ExprNode* product = CasNewNode(kOpProduct, 0);
    CasForEachArg(CasGetArg(p.get(), 1), [&](const ExprNode* term) {
      ExprNode* f = CasMakeBinary(kOpPower, CasCopyTree(CasFirst(p.get())), CasCopyTree(term));
      CasAppendArg(product, Eval(f));
    });
    // An evaluated factor may itself be a product, so the new product is flattened before it is
    // returned.
    return CasFlattenAssoc(product, kOpProduct);
  }
  if (t->op != kOpSum && t->op != kOpProduct) return t;
  MapConsumed(t, [](ExprNode* a) { return CasSplitExponentSums(a); });
  return CasFlattenAssoc(t, t->op);
}

// Splits f = X(x)·V(v) into p = 1/V and q = -X, which makes v' + f = 0 read p·dv = q·dx. For f =
// -2·x·v the factor -2 gives p = 1, q = 2, then x gives q = 2·x, and v gives p = 1/v. A factor
// that mixes the variables ends the split with false, and the outputs are then not written.
bool CasSeparateVariables(const ExprNode* f, const ExprNode* x, const ExprNode* v, ExprNode** p, ExprNode** q) {
  Held hp, hq;
  auto take = [&](const ExprNode* g, bool first) {
    const int part = PartOf(g, x, v);
    if (part < 0) return false;
    // The first factor also brings in the minus sign of q; later factors only divide p or multiply
    // q, so the sign enters exactly once.
    if (first) {
      hp.Reset(part == 1 ? CasDiv(Int(1), CasCopyTree(g)) : Int(1));
      hq.Reset(part == 1 ? Int(-1) : Neg(CasCopyTree(g)));
    } else if (part == 1) {
      hp.Reset(CasDiv(hp.Take(), CasCopyTree(g)));
    } else {
      hq.Reset(CasMul(hq.Take(), CasCopyTree(g)));
    }
    return true;
  };
  if (f->op == kOpProduct) {
    bool first = true;
    for (const ExprNode* g : CasArgVector(f)) {
      if (!take(g, first)) return false;
      first = false;
    }
  } else if (!take(f, true)) {
    return false;
  }
  *p = hp.Take();
  *q = hq.Take();
  return true;
}

// Gives ∫p dv - (C + ∫q dx), an expression whose zero is the implicit solution. For v' = 2·x·v the
// sides are p = 1/v and q = 2·x, which leaves the logarithm of abs(v) minus (C + x^2).
ExprNode* CasDSolveSeparable(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  Linear lin(e, v);
  // A derivative left in a or b means the equation is not of the form v' + F(x, v) = 0.
  if (!lin.ok || HasPrime(lin.a.get()) || HasPrime(lin.b.get())) return nullptr;
  if (lin.trivial) return VMinusC(v);
  Held f(CasSplitExponentSums(CasTExpandCore(lin.F())));
  {
    // While the quotient is normalised, e^x and e^v stand as plain letters, so they are handled
    // like ordinary variables. The exponentials go back in before this block ends, because the
    // letters are released there. Without two free letters the step is skipped and f is used as it
    // was.
    Held ex(ExpOf(CasCopyTree(x)));
    Held ev(ExpOf(CasCopyTree(v)));
    CasFreshLetter l1(f.get());
    CasFreshLetter l2(f.get());
    if (l1 && l2) {
      f.Reset(ReplacedRaw(f.get(), ex.get(), l1.get()));
      f.Reset(ReplacedRaw(f.get(), ev.get(), l2.get()));
      f.Reset(CasNormaliseQuotient(Eval(f.Take())));
      f.Reset(ReplacedRaw(f.get(), l1.get(), ex.get()));
      f.Reset(ReplacedRaw(f.get(), l2.get(), ev.get()));
      // Split once more after the evaluation, since a power with x and v in one exponent would
      // make the separation fail.
      f.Reset(CasSplitExponentSums(Eval(f.Take())));
    }
  }
  ExprNode* pp = nullptr;
  ExprNode* pq = nullptr;
  if (!CasSeparateVariables(f.get(), x, v, &pp, &pq)) return nullptr;
  // Held while p is integrated, so that an engine error there still frees q.
  Held q(pq);
  ExprNode* iv = CasDSolveIntegrate(pp, v);
  ExprNode* ix = CasDSolveIntegrate(q.Take(), x);
  return CasSub(iv, CasAdd(CasMakeConstCurrent(), ix));
}

// Solves v' + p·v = q·v^n through w = v^(1 - n), which is linear: w = d·(C + (1 - n)·∫(q/d)) with
// d = e^((n - 1)·∫p). The plain linear equation is n = 0. For v' + v = x: p = 1, q = x, d =
// e^(-x), the integral of x·e^x is (x - 1)·e^x, and the result is v - (x - 1 + C·e^(-x)).
ExprNode* CasDSolveLinearBernoulli(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  Linear lin(e, v);
  if (!lin.ok) return nullptr;
  if (lin.trivial) return ListVEqualsC(v);
  // F = p·v + q·v^n as the pairs (1, p), (n, q) (in either order). F as the linear test
  // wrote it is in that shape already unless v stands in a quotient (x·(v^2 - 1)/(v - 1)),
  // which simplification brings into it: F is simplified only then, as every
  // simplification of the whole sum (its factoring and trigonometric candidates among
  // them) costs more than the rest of the method and gives the same pairs back.
  auto pairs = [&](const ExprNode* f) -> ExprNode* {
    Held list(CasCoeffsInDerivative(f, v, 0));
    const ExprNode* l = list.get();
    // Exactly two pairs are needed: a single term in v is no sum of this kind, and three terms go
    // beyond a Bernoulli equation.
    if (l->op != kOpList || l->argc != 2) return nullptr;
    const ExprNode* p1 = CasFirst(l);
    const ExprNode* p2 = CasGetArg(l, 1);
    // A coefficient that still holds v is no function of x alone, and the integrals over x below
    // would be wrong.
    if (Has(CasGetArg(p1, 1), v) || Has(CasGetArg(p2, 1), v)) return nullptr;
    if (!IsIntegerOne(CasFirst(p1)) && !IsIntegerOne(CasFirst(p2))) return nullptr;
    return list.Take();
  };
  Held list;
  {
    Held f(lin.F());
    list.Reset(pairs(f.get()));
    if (!list) {
      Held r(CasDSolveSimplify(f.Take()));
      list.Reset(pairs(r.get()));
    }
  }
  if (!list) return nullptr;
  const ExprNode* l = list.get();
  const ExprNode* p1 = CasFirst(l);
  const ExprNode* p2 = CasGetArg(l, 1);
  const bool firstLinear = IsIntegerOne(CasFirst(p1));
  const ExprNode* linear = firstLinear ? p1 : p2;
  const ExprNode* other = firstLinear ? p2 : p1;
  Held p(CasCopyTree(CasGetArg(linear, 1)));
  // F has both terms on the left side; the negation moves the v^n term to the right, where the
  // formula expects q.
  Held q(CasCombineNode(Neg(CasCopyTree(CasGetArg(other, 1)))));
  Held n(CasCopyTree(CasFirst(other)));
  Held d(ExpOf(CasMul(CasSub(CasCopyTree(n.get()), Int(1)), CasDSolveIntegrate(p.Take(), x))));
  Held dp(WithoutAbs(d.get()));
  // The same factor must stand under the integral and in front of it; with abs(u) in one place and
  // u in the other the sign would no longer cancel.
  const ExprNode* factor = dp ? dp.get() : d.get();
  Held i(CasDSolveIntegrate(CasDiv(q.Take(), CasCopyTree(factor)), x));
  Held oneMinusN(CasSub(Int(1), CasCopyTree(n.get())));
  ExprNode* particular = CasMul(CasMul(CasCopyTree(oneMinusN.get()), CasCopyTree(factor)), i.Take());
  // Built after the particular part, because factor may point into d, which is given away here.
  ExprNode* general = CasMul(CasMakeConstCurrent(), d.Take());
  return CasSub(CasPow(CasCopyTree(v), oneMinusN.Take()), CasAdd(particular, general));
}

// Takes over linear and returns either it or the homogeneous answer, freeing the one not used. The
// second method is tried only when the linear answer holds an integral or a sine, cosine or
// tangent; if it finds nothing, the linear answer stands.
ExprNode* CasDSolveRetryHomogeneous(ExprNode* linear, const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  if (!CasContainsOp(linear, kOpIntegral) && !CasContainsOp3(linear, kOpSin, kOpCos, kOpTan)) return linear;
  ExprNode* h = CasDSolveHomogeneous(e, x, v);
  if (!h) return linear;
  CasFreeTree(linear);
  return h;
}

// The homogeneous method (product = false: v = x·u, then v = u - x) and the
// product substitution (product = true: v = u/x, then v = u + x).
ExprNode* Substituted(const ExprNode* e, const ExprNode* x, const ExprNode* v, bool product) {
  // Tries two substitutions in turn and hands each new equation in u to SolveAux. Example without
  // product: v' = (x + v)/x has F = -(x + v)/x, and v = x·u gives g = -1 - u, so the equation is
  // u' - 1/x = 0. It separates, and u becomes v/x again in the result.
  CasChargeIntegrationStep();
  Linear lin(e, v);
  if (!lin.ok) return nullptr;
  if (lin.trivial) return VMinusC(v);
  Held f(lin.F());
  CasFreshLetter u(e);
  if (!u) return nullptr;
  {
    Held put(product ? CasDiv(CasCopyTree(u.get()), CasCopyTree(x)) : CasMul(CasCopyTree(x), CasCopyTree(u.get())));
    // If v survives the replacement, this substitution is passed over and the second one is still
    // tried.
    Held g(CasNormaliseQuotient(CasEvalAndExpand(Replaced(f.get(), v, put.get()))));
    if (!Has(g.get(), v)) {
      ExprNode* eu;
      if (product) {
        // v' = (u' - u/x)/x
        eu = CasAdd(CasDiv(CasSub(CasMakePrime1(u.get()), CasDiv(CasCopyTree(u.get()), CasCopyTree(x))),
                           CasCopyTree(x)),
                    g.Take());
      } else {
        // From v = x·u follows v' = x·u' + u; put into v' + g = 0 and divided by x this is u' + (g
        // + u)/x = 0.
        eu = PrimePlus(u.get(), CasDiv(CasAdd(g.Take(), CasCopyTree(u.get())), CasCopyTree(x)));
      }
      Held back(product ? CasMul(CasCopyTree(v), CasCopyTree(x)) : CasDiv(CasCopyTree(v), CasCopyTree(x)));
      // A null here is not the end, as the shifted form below may separate where the scaled one
      // did not.
      if (ExprNode* r = SolveAux(eu, x, u.get(), back.get(), !product)) return r;
    }
  }
  // The shift changes v' by a constant: v = u - x gives v' = u' - 1, and v = u + x gives v' = u' +
  // 1. So v' = (x + v)^2 turns into u' - u^2 - 1 = 0, which separates.
  Held put(product ? CasAdd(CasCopyTree(u.get()), CasCopyTree(x)) : CasSub(CasCopyTree(u.get()), CasCopyTree(x)));
  Held g(CasNormaliseQuotient(Replaced(f.get(), v, put.get())));
  if (Has(g.get(), v)) return nullptr;
  ExprNode* eu = PrimePlus(u.get(), product ? CasAdd(g.Take(), Int(1)) : CasSub(g.Take(), Int(1)));
  Held back(product ? CasSub(CasCopyTree(v), CasCopyTree(x)) : CasAdd(CasCopyTree(v), CasCopyTree(x)));
  return SolveAux(eu, x, u.get(), back.get(), !product);
}

ExprNode* CasDSolveHomogeneous(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  return Substituted(e, x, v, false);
}

ExprNode* CasDSolveProductSubst(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  return Substituted(e, x, v, true);
}

// Reads t as a·x + b·v + c by splitting first by x and then what is left by v. For 2·x - v + 3 the
// first split gives a = 2 and the rest 3 - v, the second b = -1 and c = 3. The outputs are written
// only when the whole test passes.
bool CasLinearCoefficientsXY(const ExprNode* t, const ExprNode* x, const ExprNode* v, ExprNode** a, ExprNode** b,
                             ExprNode** c) {
  auto split = [](const ExprNode* s, const ExprNode* var, Held* one, Held* zero) {
    Held list(CasCoeffsInDerivative(s, var, 0));
    const ExprNode* l = list.get();
    if (l->op != kOpList || l->argc < 1 || l->argc > 2) return false;
    // A missing pair means a zero coefficient, so a constant t passes with a = b = 0.
    one->Reset(Int(0));
    zero->Reset(Int(0));
    for (const ExprNode* pair : CasArgVector(l)) {
      if (IsIntegerOne(CasFirst(pair))) one->Reset(CasCopyTree(CasGetArg(pair, 1)));
      else if (IsIntegerZero(CasFirst(pair))) zero->Reset(CasCopyTree(CasGetArg(pair, 1)));
      else return false;
    }
    return true;
  };
  Held ha, rest, hb, hc;
  if (!split(t, x, &ha, &rest) || !split(rest.get(), v, &hb, &hc)) return false;
  // Refuses mixed terms: x·v is linear in x, but its coefficient a would be v.
  for (const Held* h : {&ha, &hb, &hc})
    if (Has(h->get(), x) || Has(h->get(), v)) return false;
  *a = ha.Take();
  *b = hb.Take();
  *c = hc.Take();
  return true;
}

// Moves the crossing point of two lines to the origin, so that both lose their constant. With x +
// v - 3 over x - v + 1, delta is -2, g = -1 and o = -2; x becomes x + 1, v becomes v + 2, and the
// two turn into x + v and x - v. On false the numerator and denominator are unchanged.
bool CasDSolveShiftOrigin(ExprNode** numerator, ExprNode** denominator, const ExprNode* x, const ExprNode* v,
                          ExprNode** g, ExprNode** o) {
  ExprNode *a1, *b1, *c1, *a2, *b2, *c2;
  if (!CasLinearCoefficientsXY(*numerator, x, v, &a1, &b1, &c1)) return false;
  Held ha1(a1), hb1(b1), hc1(c1);
  if (!CasLinearCoefficientsXY(*denominator, x, v, &a2, &b2, &c2)) return false;
  Held ha2(a2), hb2(b2), hc2(c2);
  Held delta(CasSub(CasMul(CasCopyTree(a1), CasCopyTree(b2)), CasMul(CasCopyTree(a2), CasCopyTree(b1))));
  // Parallel lines have no single crossing point, and g and o would divide by zero.
  if (IsIntegerZero(delta.get())) return false;
  // Cramer's rule for a1·g + b1·o = c1 and a2·g + b2·o = c2, the conditions for the constants to
  // vanish after the shift.
  Held hg(CasDiv(CasSub(CasMul(CasCopyTree(c1), CasCopyTree(b2)), CasMul(CasCopyTree(c2), CasCopyTree(b1))),
                 CasCopyTree(delta.get())));
  Held ho(CasDiv(CasSub(CasMul(CasCopyTree(c2), CasCopyTree(a1)), CasMul(CasCopyTree(c1), CasCopyTree(a2))),
                 CasCopyTree(delta.get())));
  Held xs(CasSub(CasCopyTree(x), CasCopyTree(hg.get())));
  Held vs(CasSub(CasCopyTree(v), CasCopyTree(ho.get())));
  // The trees are replaced in place and the old ones freed. Since g and o hold neither variable,
  // putting in the new v cannot disturb the x already shifted. The expansion lets the constants
  // cancel.
  for (ExprNode** t : {numerator, denominator}) {
    ExprNode* r = ReplacedRaw(*t, x, xs.get());
    CasFreeTree(*t);
    ExprNode* s = ReplacedRaw(r, v, vs.get());
    CasFreeTree(r);
    *t = CasEvalAndExpand(Eval(s));
  }
  *g = hg.Take();
  *o = ho.Take();
  return true;
}

// Handles v' + (a1·x + b1·v + c1)/(a2·x + b2·v + c2) = 0 in two cases: crossing lines are shifted
// to a homogeneous equation, parallel ones are reduced to a separable equation in u = a2·x + b2·v.
ExprNode* CasDSolveLinearFractional(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  Linear lin(e, v);
  if (!lin.ok) return nullptr;
  if (lin.trivial) return ListVEqualsC(v);
  ExprNode* pn = nullptr;
  ExprNode* pd = nullptr;
  CasSplitNumDen(CasCombineNode(lin.F()), &pn, &pd);
  Held nm(pn), dn(pd);
  if (IsIntegerOne(dn.get())) return nullptr;
  ExprNode *a1, *b1, *c1, *a2, *b2, *c2;
  if (!CasLinearCoefficientsXY(nm.get(), x, v, &a1, &b1, &c1)) return nullptr;
  Held ha1(a1), hb1(b1), hc1(c1);
  if (!CasLinearCoefficientsXY(dn.get(), x, v, &a2, &b2, &c2)) return nullptr;
  Held ha2(a2), hb2(b2), hc2(c2);
  ExprNode* n = nm.Take();
  ExprNode* d = dn.Take();
  ExprNode* g = nullptr;
  ExprNode* o = nullptr;
  if (CasDSolveShiftOrigin(&n, &d, x, v, &g, &o)) {
    Held hn(n), hd(d), hg(g), ho(o);
    Held eq(PrimePlus(v, CasDiv(hn.Take(), hd.Take())));
    Held r(CasDSolveHomogeneous(eq.get(), x, v));
    if (!r) return nullptr;
    // The solution is in shifted variables. The old x was replaced by x - g, so the way back puts
    // x + g for x, and likewise v + o for v.
    Held xs(CasAdd(CasCopyTree(x), hg.Take()));
    Held vs(CasAdd(CasCopyTree(v), ho.Take()));
    Held r1(ReplacedRaw(r.get(), x, xs.get()));
    return Eval(ReplacedRaw(r1.get(), v, vs.get()));
  }
  // The shift failed and left both trees as they were, so they are still owned here and are freed
  // on return.
  Held hn(n), hd(d);
  // The numerator is written as (a1/a2)·u + c1, which needs a nonzero a2.
  if (IsIntegerZero(a2)) return nullptr;
  CasFreshLetter u(e);
  if (!u) return nullptr;
  Held nu(CasAdd(CasMul(CasDiv(CasCopyTree(a1), CasCopyTree(a2)), CasCopyTree(u.get())), CasCopyTree(c1)));
  Held du(CasAdd(CasCopyTree(c2), CasCopyTree(u.get())));
  // Comes from u' = a2 + b2·v'. For numerator x + v + 1 over 2·x + 2·v: u = 2·x + 2·v, the
  // numerator is u/2 + 1, and u' = 2 - 2·(u/2 + 1)/u = 1 - 2/u.
  ExprNode* eu = CasSub(CasMakePrime1(u.get()),
                        CasSub(CasCopyTree(a2), CasDiv(CasMul(CasCopyTree(b2), nu.Take()), du.Take())));
  Held back(CasAdd(CasMul(CasCopyTree(a2), CasCopyTree(x)), CasMul(CasCopyTree(b2), CasCopyTree(v))));
  return SolveAux(eu, x, u.get(), back.get(), false);
}

// Handles F = k·w^m with w linear in x and v, by taking w itself as the unknown u. For v' = (2·x +
// v)^3: k = -1, alpha = 2, beta = 1, and u' = alpha - beta·k·u^3 gives u' - u^3 - 2 = 0. If k
// depends on x, it is left to SolveAux whether the equation separates.
ExprNode* CasDSolveLinearArgPower(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  Linear lin(e, v);
  if (!lin.ok) return nullptr;
  if (lin.trivial) return VMinusC(v);
  ExprNode* pk = nullptr;
  ExprNode* pw = nullptr;
  CasSplitFactorsBy(lin.F(), v, &pk, &pw, CasFactorDependsOn);
  Held k(pk), w(pw);
  if (!w || w.get()->op != kOpPower || !(CasGetArg(w.get(), 1)->flags & kNodeNumeric)) return nullptr;
  const ExprNode* base = CasFirst(w.get());
  Held alpha(CasDSolveDiff(CasCopyTree(base), x));
  Held beta(CasDSolveDiff(CasCopyTree(base), v));
  // Both partial derivatives must be constant in x and v, which is what makes the base linear.
  for (const Held* h : {&alpha, &beta})
    if (Has(h->get(), x) || Has(h->get(), v)) return nullptr;
  CasFreshLetter u(e);
  if (!u) return nullptr;
  ExprNode* um = CasMakeBinary(kOpPower, CasCopyTree(u.get()), CasCopyTree(CasGetArg(w.get(), 1)));
  ExprNode* eu = CasSub(PrimePlus(u.get(), CasMul(CasMul(beta.Take(), k.Take()), um)), alpha.Take());
  // base points into w, which stays held until the result has been built.
  return SolveAux(eu, x, u.get(), base, false);
}

// Reads F as M/N, so N·v' + M = 0, and looks for a factor mu of one variable that makes it exact.
// For F = v + x: M = v + x, N = 1, d = 1, mu = e^x, phi = e^x·(v + x - 1), and nothing is left to
// integrate over v. The result is phi - C.
ExprNode* CasDSolveIntegratingFactor(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  Linear lin(e, v);
  if (!lin.ok || lin.trivial) return nullptr;
  ExprNode* pm = nullptr;
  ExprNode* pn = nullptr;
  CasSplitNumDen(CasDSolveSimplify(lin.F()), &pm, &pn);
  Held m(pm), n(pn);
  Held d(CasDSolveSimplify(CasSub(CasDSolveDiff(CasCopyTree(m.get()), v), CasDSolveDiff(CasCopyTree(n.get()), x))));
  Held mu;
  // d = dM/dv - dN/dx is already zero for an exact equation, and no factor is needed.
  if (CasIsZero(d.get())) {
    mu.Reset(Int(1));
  } else {
    Held g(CasDSolveSimplify(CasDiv(CasCopyTree(d.get()), CasCopyTree(n.get()))));
    // A quotient d/N without v gives a factor in x alone; otherwise d/M must be free of x, and its
    // exponent carries the opposite sign.
    if (!Has(g.get(), v)) {
      mu.Reset(ExpOf(CasDSolveIntegrate(g.Take(), x)));
    } else {
      Held h(CasDSolveSimplify(CasDiv(CasCopyTree(d.get()), CasCopyTree(m.get()))));
      if (Has(h.get(), x)) return nullptr;
      mu.Reset(ExpOf(CasDistributeProduct(Int(-1), CasDSolveIntegrate(h.Take(), v))));
    }
  }
  m.Reset(CasMul(m.Take(), CasCopyTree(mu.get())));
  n.Reset(CasMul(n.Take(), mu.Take()));
  Held phi(CasDSolveIntegrate(m.Take(), x));
  // Integrates only the part of N that phi does not account for. phi is differentiated here,
  // before the next line gives it away.
  ExprNode* rest = CasDSolveIntegrate(CasSub(n.Take(), CasDSolveDiff(CasCopyTree(phi.get()), v)), v);
  return CasSub(CasAdd(phi.Take(), rest), CasMakeConstCurrent());
}

// Rewrites the terms holding v as a multiple of u, on the assumption that they are proportional to
// g: with g = v^2/2, the tree v^2 + x becomes 2·u + x. When they are not proportional, v remains
// in the result, and the caller has to test for it. The arguments are all borrowed.
ExprNode* CasSplitTermsByVar(const ExprNode* t, const ExprNode* v, const ExprNode* g, const ExprNode* u) {
  auto scaled = [&](ExprNode* s) { return CasMul(CasDiv(s, CasCopyTree(g)), CasCopyTree(u)); };
  if (t->op != kOpSum) return Has(t, v) ? scaled(CasCopyTree(t)) : CasCopyTree(t);
  Held with(Int(0)), without(Int(0));
  CasForEachArg(t, [&](const ExprNode* term) {
    Held& into = Has(term, v) ? with : without;
    into.Reset(CasAdd(into.Take(), CasCopyTree(term)));
  });
  if (IsIntegerZero(with.get())) return without.Take();
  return CasAdd(without.Take(), scaled(with.Take()));
}

// Takes u = ∫V dv for a denominator X(x)·V(v), so that u' = V·v' is the numerator over -X. For v'
// = (v^2 + x)/v: V = v, u = v^2/2, and the equation becomes u' = 2·u + x, which is linear. It is
// solved by CasDSolveFirstOrder, and u is then replaced by the integral.
ExprNode* CasDSolveSubstIntegral(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  CasDepthGuard depth;
  Linear lin(e, v);
  if (!lin.ok) return nullptr;
  if (lin.trivial) return ListVEqualsC(v);
  Held f(lin.F());
  // Writing the tangent as sine over cosine brings its cosine into the denominator, where the
  // separation can use it.
  if (CasContainsOp(f.get(), kOpTan)) f.Reset(CasTanToSinCos(f.Take()));
  ExprNode* pn = nullptr;
  ExprNode* pd = nullptr;
  CasSplitNumDen(CasCombineNode(f.Take()), &pn, &pd);
  Held nm(pn), dn(pd);
  if (IsIntegerOne(dn.get())) return nullptr;
  ExprNode* pp = nullptr;
  ExprNode* pq = nullptr;
  if (!CasSeparateVariables(dn.get(), x, v, &pp, &pq)) return nullptr;
  Held p(pp), q(pq);
  // q already carries the minus sign from CasSeparateVariables, so this is the right side of V·v'
  // = r with no further negation.
  Held r(CasDiv(nm.Take(), q.Take()));
  Held g(CasDSolveIntegrate(CasPow(p.Take(), Int(-1)), v));
  // An integral left unsolved or a zero cannot serve as the new variable, and the next step
  // divides by g.
  if (g.get()->op == kOpIntegral || IsIntegerZero(g.get())) return nullptr;
  CasFreshLetter u(e);
  if (!u) return nullptr;
  r.Reset(CasSplitTermsByVar(r.get(), v, g.get(), u.get()));
  r.Reset(Eval(ReplacedRaw(r.get(), g.get(), u.get())));
  // The substitution has worked only if v is gone completely; otherwise the new equation would
  // have two unknowns.
  if (Has(r.get(), v)) return nullptr;
  Held eu(CasSub(CasMakePrime1(u.get()), r.Take()));
  Held sol(CasDSolveFirstOrder(eu.get(), x, u.get()));
  if (!sol || HoldsIntegralIn(sol.get(), u.get())) return nullptr;
  return Eval(ReplacedRaw(sol.get(), u.get(), g.get()));
}

// Needs v' with coefficient 1: subtracting v' must remove it, and 2·v' would leave one behind and
// give null. What is left is M/N. With M = 2·x·v and N = x^2 + 1 both derivatives are 2·x, phi =
// x^2·v, the rest is v, and the answer is v + x^2·v = C.
ExprNode* CasDSolveExact(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  Held s(CasDSolveSimplify(CasSub(CasCopyTree(e), CasMakePrime1(v))));
  if (HasPrime(s.get())) return nullptr;
  ExprNode* pm = nullptr;
  ExprNode* pn = nullptr;
  CasSplitNumDen(s.Take(), &pm, &pn);
  Held m(pm), n(pn);
  Held d(CasDSolveSimplify(CasSub(CasDSolveDiff(CasCopyTree(m.get()), v), CasDSolveDiff(CasCopyTree(n.get()), x))));
  // No integrating factor is sought here; an equation that is not exact as it stands is given up.
  if (!CasIsZero(d.get())) return nullptr;
  Held phi(CasDSolveIntegrate(m.Take(), x));
  ExprNode* rest = CasDSolveIntegrate(CasSub(n.Take(), CasDSolveDiff(CasCopyTree(phi.get()), v)), v);
  return Equation(CasAdd(rest, phi.Take()), CasMakeConstCurrent());
}

// The first method that answers wins, so the order decides which form the user sees. Only an
// answer of the linear method is compared with the homogeneous one. SolveFirst tries the integral
// substitution and the exact method after a null from here, and the depth guard bounds the
// recursion through CasDSolveSubstIntegral.
ExprNode* CasDSolveFirstOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasDepthGuard depth;
  ExprNode* r = CasDSolveSeparable(e, x, v);
  if (!r) {
    r = CasDSolveLinearBernoulli(e, x, v);
    if (r) r = CasDSolveRetryHomogeneous(r, e, x, v);
  }
  using Method = ExprNode* (*)(const ExprNode*, const ExprNode*, const ExprNode*);
  for (Method m : {CasDSolveHomogeneous, CasDSolveLinearFractional, CasDSolveProductSubst, CasDSolveLinearArgPower,
                   CasDSolveIntegratingFactor}) {
    if (r) break;
    r = m(e, x, v);
  }
  if (!r) return nullptr;
  // The methods return either an expression equal to zero or a list of equations; this call gives
  // callers one form.
  return CasDSolveEquationFormList(r, v);
}
