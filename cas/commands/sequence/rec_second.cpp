// Second-order recurrences a_{n+2} = R and systems of two first-order linear
// recurrences. Linear cases go through the roots of the characteristic
// polynomial; non-real roots are written in the real form
// rho^n·(A·cos(n·theta) + B·sin(n·theta)), so that the general term keeps
// real values in the real mode. Multiplicative recurrences go through
// logarithms; systems through the second-order recurrence of one sequence.
#include "cas/algebra/arith.h"
#include "cas/commands/sequence/rec_methods.h"
#include "cas/commands/sequence/rec_support.h"
#include "cas/commands/sequence/rsolve.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_arith.h"

using namespace rec;

namespace {

constexpr int kClassAnyName = 0;
constexpr int kClassN = 7;
constexpr int kOpLn = 19, kOpCos = 22, kOpSin = 21, kOpArcCos = 25;

// A copy of r with the terms (letter, kind) set to the integers x and y.
ExprNode* AtTerms(const ExprNode* r, int l1, int k1, int x, int l2, int k2, int y) {
  Held first(PutTerm(r, l1, k1, Int(x)));
  return PutTerm(first.t, l2, k2, Int(y));
}

// r = c1·t1 + c0·t0 + d with c1, c0, d free of every sequence name and n
// (all new trees); false when r is not of that form.
bool LinearIn2(const ExprNode* r, int l1, int k1, int l0, int k0, ExprNode** c1, ExprNode** c0, ExprNode** d) {
  *c1 = *c0 = *d = nullptr;
  Held at00(AtTerms(r, l1, k1, 0, l0, k0, 0));
  Held at01(AtTerms(r, l1, k1, 0, l0, k0, 1));
  Held at10(AtTerms(r, l1, k1, 1, l0, k0, 0));
  for (const ExprNode* t : {at00.t, at01.t, at10.t})
    if (!t || t->op == kOpError || CasRecContainsClass(t, kClassAnyName)) return false;
  Held b0(Ev(CasSub(Copy(at01.t), Copy(at00.t))));
  Held b1(Ev(CasSub(Copy(at10.t), Copy(at00.t))));
  if (b0.Failed() || b1.Failed()) return false;
  Held linear(CasAdd(CasAdd(CasMul(Copy(b1.t), Term(l1, k1)), CasMul(Copy(b0.t), Term(l0, k0))), Copy(at00.t)));
  if (!SameValue(r, linear.t)) return false;
  *c1 = b1.Take();
  *c0 = b0.Take();
  *d = at00.Take();
  return true;
}

bool IsNegativeValue(const ExprNode* t) { return CasIsRealNumber(t) && CasIsNegativeNumber(t); }

// c·a_{n+1}^alpha·a_n^beta: the exponents and the factor (new trees).
bool MultiplicativeParts(const ExprNode* r, ExprNode** alpha, ExprNode** beta, ExprNode** c) {
  Held an(TermA(kRecTermN)), an1(TermA(kRecTermN1));
  Held ea(Int(0)), eb(Int(0)), factor(Int(1));
  auto one = [&](const ExprNode* f) {
    const ExprNode* base = f;
    ExprNode* e = Int(1);
    if (f->op == kOpPower) {
      base = CasGetArg(f, 0);
      CasFreeTree(e);
      e = Copy(CasGetArg(f, 1));
    }
    if (CasTreesEqual(base, an.t) || CasTreesEqual(base, an1.t)) {
      if (CasRecContainsClass(e, kClassAnyName)) {
        CasFreeTree(e);
        return false;
      }
      Held& sum = CasTreesEqual(base, an.t) ? eb : ea;
      sum.t = CasAdd(sum.Take(), e);
      return true;
    }
    CasFreeTree(e);
    if (CasRecContainsClass(f, kClassAnyName)) return false;
    factor.t = CasMul(factor.Take(), Copy(f));
    return true;
  };
  if (r->op == kOpProduct) {
    for (int i = 0; i < r->argc; ++i)
      if (!one(CasGetArg(r, i))) return false;
  } else if (!one(r)) {
    return false;
  }
  *alpha = Ev(ea.Take());
  *beta = Ev(eb.Take());
  *c = Ev(factor.Take());
  return true;
}

// Whether t is 0 or the symbolic initial value a_i itself.
bool ZeroOrOwnName(const ExprNode* t, int kind) {
  Held name(TermA(kind));
  return IsZero(t) || CasTreesEqual(t, name.t);
}

}  // namespace

ExprNode* CasRecSolveLinear2(const ExprNode* c1, const ExprNode* c0, const ExprNode* d, const ExprNode* u,
                             const ExprNode* w, int s) {
  if (IsZero(c0)) return nullptr;
  // Particular solution P(n): 1 is a root of multiplicity 0, 1 or 2.
  Held atOne(Ev(CasSub(CasSub(Int(1), Copy(c1)), Copy(c0))));
  Held two(Int(2));
  Held particular(nullptr);
  if (IsZero(d)) {
    particular.t = CasMakeZero();
  } else if (!IsZero(atOne.t)) {
    particular.t = CasDiv(Copy(d), Copy(atOne.t));
  } else if (!SameValue(c1, two.t)) {
    particular.t = CasDiv(CasMul(Copy(d), NameN()), CasSub(Int(2), Copy(c1)));
  } else {
    particular.t = CasDiv(CasMul(Copy(d), CasPow(NameN(), Int(2))), Int(2));
  }
  particular.t = Ev(particular.t);
  Held p0(PutN(particular.t, Int(s)));
  Held p1(PutN(particular.t, Int(s + 1)));
  Held u0(Ev(CasSub(Copy(u), Copy(p0.t))));
  Held u1(Ev(CasSub(Copy(w), Copy(p1.t))));
  Held disc(Ev(CasAdd(CasMul(Copy(c1), Copy(c1)), CasMul(Int(4), Copy(c0)))));
  if (disc.Failed() || u0.Failed() || u1.Failed()) return nullptr;
  ExprNode* homogeneous;
  if (IsZero(disc.t)) {
    // Double root r: (A + B·n)·r^n.
    Held root(Ev(CasDiv(Copy(c1), Int(2))));
    Held b(Ev(CasSub(CasDiv(Copy(u1.t), CasPow(Copy(root.t), Int(s + 1))),
                     CasDiv(Copy(u0.t), CasPow(Copy(root.t), Int(s))))));
    Held a(Ev(CasSub(CasDiv(Copy(u0.t), CasPow(Copy(root.t), Int(s))), CasMul(Copy(b.t), Int(s)))));
    homogeneous = CasMul(CasAdd(Copy(a.t), CasMul(Copy(b.t), NameN())), CasPow(Copy(root.t), NameN()));
  } else if (IsNegativeValue(disc.t)) {
    // Roots rho·e^(±i·theta), rho = sqrt(-c0), cos(theta) = c1/(2·rho):
    // rho^(n-s)·(u0·cos((n-s)·theta) + (2·u1 - c1·u0)/sqrt(-disc)·sin((n-s)·theta)).
    Held rho(CasEval(CasPow(CasSub(Int(0), Copy(c0)), CasDiv(Int(1), Int(2)))));
    Held theta(CasEval(CasMakeUnary(kOpArcCos, CasDiv(Copy(c1), CasMul(Int(2), Copy(rho.t))))));
    Held root(CasEval(CasPow(CasSub(Int(0), Copy(disc.t)), CasDiv(Int(1), Int(2)))));
    Held b(CasEval(CasDiv(CasSub(CasMul(Int(2), Copy(u1.t)), CasMul(Copy(c1), Copy(u0.t))), Copy(root.t))));
    Held steps(CasSub(NameN(), Int(s)));
    Held angle(CasMul(Copy(steps.t), Copy(theta.t)));
    homogeneous = CasMul(CasPow(Copy(rho.t), Copy(steps.t)),
                         CasAdd(CasMul(Copy(u0.t), CasMakeUnary(kOpCos, Copy(angle.t))),
                                CasMul(Copy(b.t), CasMakeUnary(kOpSin, Copy(angle.t)))));
  } else {
    Held sq(CasEval(CasPow(Copy(disc.t), CasDiv(Int(1), Int(2)))));
    Held r1(CasEval(CasDiv(CasAdd(Copy(c1), Copy(sq.t)), Int(2))));
    Held r2(CasEval(CasDiv(CasSub(Copy(c1), Copy(sq.t)), Int(2))));
    // A·r1^s + B·r2^s = u0, A·r1^(s+1) + B·r2^(s+1) = u1, and r1 - r2 = sq.
    Held a(CasEval(CasDiv(CasSub(Copy(u1.t), CasMul(Copy(r2.t), Copy(u0.t))),
                          CasMul(CasPow(Copy(r1.t), Int(s)), Copy(sq.t)))));
    Held b(CasEval(CasDiv(CasSub(CasMul(Copy(r1.t), Copy(u0.t)), Copy(u1.t)),
                          CasMul(CasPow(Copy(r2.t), Int(s)), Copy(sq.t)))));
    homogeneous = CasAdd(CasMul(Copy(a.t), CasPow(Copy(r1.t), NameN())),
                         CasMul(Copy(b.t), CasPow(Copy(r2.t), NameN())));
  }
  ExprNode* t = CasEval(CasAdd(homogeneous, particular.Take()));
  if (t->op == kOpError) {
    CasFreeTree(t);
    return nullptr;
  }
  return t;
}

ExprNode* CasRecSolveMultiplicative2(const ExprNode* alpha, const ExprNode* beta, const ExprNode* c,
                                     const ExprNode* u, const ExprNode* w, int s) {
  if (IsZero(u) || IsZero(w)) {
    // Zero stays zero only when the other value is zero or left open.
    if (IsZero(u) && ZeroOrOwnName(w, kRecInit0 + s + 1)) return Int(0);
    if (IsZero(w) && ZeroOrOwnName(u, kRecInit0 + s)) return Int(0);
    return nullptr;
  }
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
  // L_n = ln(a_n): L_{n+2} = alpha·L_{n+1} + beta·L_n + ln(c).
  Held lnc(CasMakeUnaryEval(kOpLn, Copy(c)));
  Held lu(CasMakeUnaryEval(kOpLn, Copy(u)));
  Held lw(CasMakeUnaryEval(kOpLn, Copy(w)));
  Held l(CasRecSolveLinear2(alpha, beta, lnc.t, lu.t, lw.t, s));
  if (l.Failed()) return nullptr;
  return CasEval(CasPow(CasNewNode(kOpE, 0), Ev(l.Take())));
}

ExprNode* CasRecSolveOrder2(const ExprNode* r, const ExprNode* u, const ExprNode* w, int s) {
  if (CasRecContainsClass(r, kClassN)) return nullptr;
  ExprNode *c1 = nullptr, *c0 = nullptr, *d = nullptr;
  if (LinearIn2(r, kRecLetterA, kRecTermN1, kRecLetterA, kRecTermN, &c1, &c0, &d)) {
    Held h1(c1), h0(c0), hd(d);
    return CasRecSolveLinear2(h1.t, h0.t, hd.t, u, w, s);
  }
  ExprNode *alpha = nullptr, *beta = nullptr, *c = nullptr;
  if (!MultiplicativeParts(r, &alpha, &beta, &c)) return nullptr;
  Held ha(alpha), hb(beta), hc(c);
  if (IsZero(hb.t)) return nullptr;
  return CasRecSolveMultiplicative2(ha.t, hb.t, hc.t, u, w, s);
}

ExprNode* CasRecSolveSystem(const ExprNode* r1, const ExprNode* r2, const ExprNode* a, const ExprNode* b, int s) {
  ExprNode *x = nullptr, *y = nullptr, *z = nullptr;
  // a_{n+1} = alpha·a_n + beta·b_n + c1, b_{n+1} = gamma·a_n + delta·b_n + c2.
  if (!LinearIn2(r1, kRecLetterA, kRecTermN, kRecLetterB, kRecTermN, &x, &y, &z)) return nullptr;
  Held alpha(x), beta(y), c1(z);
  if (!LinearIn2(r2, kRecLetterA, kRecTermN, kRecLetterB, kRecTermN, &x, &y, &z)) return nullptr;
  Held gamma(x), delta(y), c2(z);
  Held an(TermA(kRecTermN)), bn(Term(kRecLetterB, kRecTermN));
  Held t(nullptr), u(nullptr);
  if (IsZero(beta.t)) {
    // a alone, then b with a's general term in its right side.
    t.t = CasRecSolveFirstOrder(r1, a, s);
    if (!t.t) return nullptr;
    Held rest(Put(r2, an.t, Copy(t.t)));
    Held inA(Put(rest.t, bn.t, Copy(an.t)));
    u.t = CasRecSolveFirstOrder(inA.t, b, s);
  } else if (IsZero(gamma.t)) {
    u.t = [&] {
      Held inA(Put(r2, bn.t, Copy(an.t)));
      return CasRecSolveFirstOrder(inA.t, b, s);
    }();
    if (!u.t) return nullptr;
    Held rest(Put(r1, bn.t, Copy(u.t)));
    t.t = CasRecSolveFirstOrder(rest.t, a, s);
  } else {
    // beta·b_n = a_{n+1} - alpha·a_n - c1, so a_{n+2} = tr·a_{n+1} - det·a_n + k.
    Held trace(Ev(CasAdd(Copy(alpha.t), Copy(delta.t))));
    Held det(Ev(CasSub(CasMul(Copy(alpha.t), Copy(delta.t)), CasMul(Copy(beta.t), Copy(gamma.t)))));
    Held k(Ev(CasAdd(CasSub(CasMul(Copy(beta.t), Copy(c2.t)), CasMul(Copy(delta.t), Copy(c1.t))), Copy(c1.t))));
    Held a1(Ev(CasAdd(CasAdd(CasMul(Copy(alpha.t), Copy(a)), CasMul(Copy(beta.t), Copy(b))), Copy(c1.t))));
    if (trace.Failed() || det.Failed() || k.Failed() || a1.Failed()) return nullptr;
    if (IsZero(det.t)) {
      // Singular: from the second step on a_{n+1} = tr·a_n + k; one closed
      // form only when the first step obeys it too.
      Held follows(Ev(CasAdd(CasMul(Copy(trace.t), Copy(a)), Copy(k.t))));
      if (!SameValue(follows.t, a1.t)) return nullptr;
      Held step(Ev(CasAdd(CasMul(Copy(trace.t), Copy(an.t)), Copy(k.t))));
      t.t = CasRecSolveFirstOrder(step.t, a, s);
    } else {
      Held minusDet(Ev(CasSub(Int(0), Copy(det.t))));
      t.t = CasRecSolveLinear2(trace.t, minusDet.t, k.t, a, a1.t, s);
    }
    if (!t.t) return nullptr;
    t.t = Ev(t.Take());
    Held next(PutN(t.t, CasAdd(NameN(), Int(1))));
    u.t = Ev(CasDiv(CasSub(CasSub(next.Take(), CasMul(Copy(alpha.t), Copy(t.t))), Copy(c1.t)), Copy(beta.t)));
    // The second sequence must start where the user said.
    Held u0(PutN(u.t, Int(s)));
    if (!SameValue(u0.t, b)) return nullptr;
  }
  if (!t.t || !u.t || t.Failed() || u.Failed()) return nullptr;
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, CasMakeBinaryPlain(kOpEqual, TermA(kRecTermN), t.Take()));
  CasAppendArg(list, CasMakeBinaryPlain(kOpEqual, Term(kRecLetterB, kRecTermN), u.Take()));
  return list;
}
