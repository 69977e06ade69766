// First-order recurrences a_{n+1} = R beyond the linear ones with a constant
// factor (rsolve.cpp): products f(n)·a_n, linear fractions of a_n and powers
// of a_n.
#include "cas/algebra/arith.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve_variable.h"
#include "cas/commands/sequence/rec_methods.h"
#include "cas/commands/sequence/rec_support.h"
#include "cas/commands/sequence/rsolve.h"

using namespace rec;

namespace {

constexpr int kClassAnyName = 0;
constexpr int kClassAn = 4;
constexpr int kClassN = 7;
// Right sides beyond this degree go to the sum command.
constexpr int kMaxPolynomialDegree = 8;

// N = n - n0: the number of steps from the initial value.
ExprNode* Steps(int n0) { return Ev(CasSub(NameN(), Int(n0))); }

// The power form: R is a_n^r or a product of one such power with factors
// free of a_n (their product s).
bool PowerParts(const ExprNode* r, ExprNode** exponent, ExprNode** factor) {
  Held an(TermA(kRecTermN));
  auto powerOfAn = [&](const ExprNode* t, ExprNode** e) {
    if (t->op != kOpPower || !CasTreesEqual(CasGetArg(t, 0), an.t) || CasContainsTree(an.t, CasGetArg(t, 1)))
      return false;
    *e = Copy(CasGetArg(t, 1));
    return true;
  };
  if (powerOfAn(r, exponent)) {
    *factor = Int(1);
    return true;
  }
  if (r->op != kOpProduct) return false;
  Held e(nullptr);
  Held s(Int(1));
  for (int i = 0; i < r->argc; ++i) {
    const ExprNode* f = CasGetArg(r, i);
    ExprNode* x = nullptr;
    if (powerOfAn(f, &x)) {
      if (e.t) {
        CasFreeTree(x);
        return false;
      }
      e.t = x;
    } else if (CasContainsTree(an.t, f)) {
      return false;
    } else {
      s.t = CasMul(s.Take(), Copy(f));
    }
  }
  if (!e.t) return false;
  *exponent = e.Take();
  *factor = Ev(s.Take());
  return true;
}

}  // namespace

bool CasRecLinearIn(const ExprNode* x, const ExprNode* t, ExprNode** p, ExprNode** q) {
  *p = *q = nullptr;
  Held q0(Put(x, t, Int(0)));
  Held x1(Put(x, t, Int(1)));
  if (q0.Failed() || x1.Failed() || CasContainsTree(t, q0.t)) return false;
  Held p0(Ev(CasSub(Copy(x1.t), Copy(q0.t))));
  if (p0.Failed() || CasContainsTree(t, p0.t)) return false;
  Held linear(CasAdd(CasMul(Copy(p0.t), Copy(t)), Copy(q0.t)));
  if (!SameValue(x, linear.t)) return false;
  *p = p0.Take();
  *q = q0.Take();
  return true;
}

namespace {

// A particular solution g of g(n+1) = p·g(n) + q(n) (p free of n, not 0),
// or null: q free of n, a polynomial in n (p not 1), c·r^n, or a sum of
// such terms, each taken apart.
ExprNode* Particular(const ExprNode* p, const ExprNode* q, bool unit, int depth) {
  if (IsZero(q)) return Int(0);
  if (!CasRecContainsClass(q, kClassN)) {
    if (unit) return Ev(CasMul(Copy(q), NameN()));
    return CasEval(CasDiv(Copy(q), CasSub(Int(1), Copy(p))));
  }
  // A polynomial in n (its differences vanish): with the shift E = 1 + D,
  // (E - p)·g = q gives g = sum over j of (-1)^j·D^j q/(1 - p)^(j+1).
  if (!unit) {
    Held m(CasSub(Int(1), Copy(p)));
    Held g(Int(0));
    Held diff(Copy(q));
    for (int j = 0; j <= kMaxPolynomialDegree + 1; ++j) {
      if (IsZero(diff.t)) return g.Take();
      ExprNode* term = CasDiv(Copy(diff.t), CasPow(Copy(m.t), Int(j + 1)));
      g.t = Ev(j % 2 ? CasSub(g.Take(), term) : CasAdd(g.Take(), term));
      Held next(PutN(diff.t, CasAdd(NameN(), Int(1))));
      diff.t = Ev(CasSub(next.Take(), diff.Take()));
      if (g.Failed() || diff.Failed()) return nullptr;
    }
  }
  // c·r^n: the ratio q(n+1)/q(n) is r, free of n (which makes q = q(0)·r^n;
  // the two are not compared as trees, since the simplifier does not always
  // bring 2^(n-1) and 2^n/2 together).
  Held next(PutN(q, CasAdd(NameN(), Int(1))));
  Held ratio(CasEval(CasDiv(Copy(next.t), Copy(q))));
  if (!ratio.Failed() && !CasRecContainsClass(ratio.t, kClassAnyName) && !IsZero(ratio.t)) {
    // Resonance (r = p): n·q(n)/p; otherwise q(n)/(r - p).
    if (SameValue(ratio.t, p)) return Ev(CasDiv(CasMul(NameN(), Copy(q)), Copy(p)));
    return Ev(CasDiv(Copy(q), CasSub(Copy(ratio.t), Copy(p))));
  }
  if (q->op != kOpSum || depth > 0) return nullptr;
  Held g(Int(0));
  for (int i = 0; i < q->argc; ++i) {
    ExprNode* part = Particular(p, CasGetArg(q, i), unit, depth + 1);
    if (!part) return nullptr;
    g.t = CasAdd(g.Take(), part);
  }
  return Ev(g.Take());
}

}  // namespace

ExprNode* CasRecSolveLinearClosed(const ExprNode* p, const ExprNode* q, const ExprNode* v, int n0) {
  if (CasRecContainsClass(q, kClassAn)) return nullptr;
  Held one(Int(1));
  Held g(Particular(p, q, SameValue(p, one.t), 0));
  if (g.Failed()) return nullptr;
  // g plus the homogeneous part that meets v at n0.
  Held g0(PutN(g.t, Int(n0)));
  return Ev(CasAdd(CasMul(CasSub(Copy(v), Copy(g0.t)), CasPow(Copy(p), Steps(n0))), g.Take()));
}

ExprNode* CasRecSolveProductForm(const ExprNode* f, const ExprNode* v, int n0) {
  if (IsZero(v)) return Int(0);
  Held k(CasRecFreshIndexName(f));
  ExprNode* product = CasNewNode(kOpProductSign, 0);
  CasAppendArg(product, PutN(f, Copy(k.t)));
  CasAppendArg(product, Copy(k.t));
  CasAppendArg(product, Int(n0));
  CasAppendArg(product, CasSub(NameN(), Int(1)));
  Held p(CasEval(product));
  if (p.Failed() || CasContainsOp(p.t, kOpProductSign)) return nullptr;
  return CasEval(CasMul(Copy(v), p.Take()));
}

ExprNode* CasRecSolveMobius(const ExprNode* alpha, const ExprNode* beta, const ExprNode* gamma,
                            const ExprNode* delta, const ExprNode* v, int n0) {
  Held start(Ev(CasAdd(CasMul(Copy(gamma), Copy(v)), Copy(delta))));
  if (start.Failed() || IsZero(start.t)) return nullptr;
  Held an(TermA(kRecTermN));
  auto linear = [&](ExprNode* p, ExprNode* q, ExprNode* v0) {
    Held r(Ev(CasAdd(CasMul(p, Copy(an.t)), q)));
    Held init(v0);
    return r.Failed() || init.Failed() ? nullptr : CasRecSolveLinear1(r.t, init.t, n0);
  };
  if (IsZero(gamma)) return linear(CasDiv(Copy(alpha), Copy(delta)), CasDiv(Copy(beta), Copy(delta)), Copy(v));
  if (IsZero(beta)) {
    if (IsZero(v)) return Int(0);
    // 1/a_n is linear: 1/a_{n+1} = (delta/alpha)·(1/a_n) + gamma/alpha.
    Held inverse(linear(CasDiv(Copy(delta), Copy(alpha)), CasDiv(Copy(gamma), Copy(alpha)),
                        CasEval(CasDiv(Int(1), Copy(v)))));
    if (!inverse.t) return nullptr;
    return CasEval(CasDiv(Int(1), inverse.Take()));
  }
  Held det(Ev(CasSub(CasMul(Copy(alpha), Copy(delta)), CasMul(Copy(beta), Copy(gamma)))));
  if (det.Failed()) return nullptr;
  if (IsZero(det.t)) {
    // Every later term is alpha/gamma: one closed form only when v is too.
    Held fixed(CasEval(CasDiv(Copy(alpha), Copy(gamma))));
    return SameValue(fixed.t, v) ? Copy(v) : nullptr;
  }
  // Fixed points: gamma·x^2 + (delta - alpha)·x - beta = 0, x standing as b_n.
  Held x(Term(kRecLetterB, kRecTermN));
  Held quadratic(Ev(CasSub(CasAdd(CasMul(Copy(gamma), CasPow(Copy(x.t), Int(2))),
                                  CasMul(CasSub(Copy(delta), Copy(alpha)), Copy(x.t))),
                           Copy(beta))));
  Held roots(CasSolveForVariable(Copy(quadratic.t), x.t));
  if (roots.Failed() || roots.t->op != kOpList || roots.t->argc < 1 || roots.t->argc > 2) return nullptr;
  for (int i = 0; i < roots.t->argc; ++i) {
    const ExprNode* eq = CasGetArg(roots.t, i);
    if (eq->op != kOpEqual || !CasTreesEqual(CasGetArg(eq, 0), x.t) || CasContainsTree(x.t, CasGetArg(eq, 1)))
      return nullptr;
    if (SameValue(CasGetArg(eq, 1), v)) return Copy(v);
  }
  const ExprNode* x1 = CasGetArg(CasGetArg(roots.t, 0), 1);
  Held steps(Steps(n0));
  if (roots.t->argc == 2) {
    // (a_n - x1)/(a_n - x2) is geometric with ratio K.
    const ExprNode* x2 = CasGetArg(CasGetArg(roots.t, 1), 1);
    Held t(CasSimplifyCore(CasEval(CasDiv(CasSub(Copy(v), Copy(x1)), CasSub(Copy(v), Copy(x2))))));
    Held ratio(CasSimplifyCore(CasEval(CasDiv(CasAdd(CasMul(Copy(gamma), Copy(x2)), Copy(delta)),
                                              CasAdd(CasMul(Copy(gamma), Copy(x1)), Copy(delta))))));
    Held tk(CasEval(CasMul(Copy(t.t), CasPow(Copy(ratio.t), Copy(steps.t)))));
    return CasEval(CasDiv(CasSub(Copy(x1), CasMul(Copy(x2), Copy(tk.t))), CasSub(Int(1), Copy(tk.t))));
  }
  // One fixed point x: 1/(a_n - x) grows by gamma/(gamma·x + delta) a step.
  Held inverse(CasEval(CasAdd(CasDiv(Int(1), CasSub(Copy(v), Copy(x1))),
                              CasMul(CasDiv(Copy(gamma), CasAdd(CasMul(Copy(gamma), Copy(x1)), Copy(delta))),
                                     Copy(steps.t)))));
  return CasEval(CasAdd(Copy(x1), CasDiv(Int(1), inverse.Take())));
}

ExprNode* CasRecSolvePowerForm(const ExprNode* r, const ExprNode* s, const ExprNode* v, int n0) {
  if (IsZero(v)) return Int(0);
  Held one(Int(1));
  if (SameValue(r, one.t)) return nullptr;
  Held rn(CasPow(Copy(r), Steps(n0)));
  return CasEval(CasMul(CasPow(Copy(v), Copy(rn.t)),
                        CasPow(Copy(s), CasDiv(CasSub(Copy(rn.t), Int(1)), CasSub(Copy(r), Int(1))))));
}

ExprNode* CasRecSolveFirstOrder(const ExprNode* r, const ExprNode* v, int n0) {
  Held an(TermA(kRecTermN));
  ExprNode *p = nullptr, *q = nullptr;
  if (CasRecLinearIn(r, an.t, &p, &q)) {
    Held hp(p), hq(q);
    if (IsZero(hq.t) && CasRecContainsClass(hp.t, kClassN)) return CasRecSolveProductForm(hp.t, v, n0);
    if (CasRecContainsClass(hp.t, kClassAnyName) || IsZero(hp.t)) return nullptr;
    if (ExprNode* t = CasRecSolveLinearClosed(hp.t, hq.t, v, n0)) return t;
    return CasRecSolveLinear1(r, v, n0);
  }
  if (CasRecContainsClass(r, kClassN)) return nullptr;
  ExprNode *exponent = nullptr, *factor = nullptr;
  if (PowerParts(r, &exponent, &factor)) {
    Held he(exponent), hf(factor);
    if (CasRecContainsClass(he.t, kClassAnyName) || CasRecContainsClass(hf.t, kClassAnyName)) return nullptr;
    return CasRecSolvePowerForm(he.t, hf.t, v, n0);
  }
  ExprNode *num = nullptr, *den = nullptr;
  CasCombineSplit(Copy(r), &num, &den);
  Held hn(num), hd(den);
  if (hn.Failed() || hd.Failed()) return nullptr;
  ExprNode *alpha = nullptr, *beta = nullptr, *gamma = nullptr, *delta = nullptr;
  if (!CasRecLinearIn(hn.t, an.t, &alpha, &beta)) return nullptr;
  Held ha(alpha), hb(beta);
  if (!CasRecLinearIn(hd.t, an.t, &gamma, &delta)) return nullptr;
  Held hg(gamma), hdl(delta);
  for (const ExprNode* c : {ha.t, hb.t, hg.t, hdl.t})
    if (CasRecContainsClass(c, kClassAnyName)) return nullptr;
  return CasRecSolveMobius(ha.t, hb.t, hg.t, hdl.t, v, n0);
}
