/*
 * Completes the root list of a cubic: solutions already found in a usable form are kept, and
 * otherwise three roots are built by Cardano's formula and returned as approximated equations for
 * the variable. CasCubicRoots makes that choice, divides the polynomial by its leading
 * coefficient, and turns to CasCubicRootsDegenerate when the cube root it would divide by is zero.
 * Roots of the general formula then pass through CasCleanNearZeroRoots, which strips tiny parts
 * from a value only if the polynomial still vanishes there. The solution list is consumed; the
 * polynomial and the variable are borrowed.
 */
#include "cas/calculus/dsolve/cubic_roots.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/dsolve/dsolve_internal.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"

using namespace dsolve;

namespace {

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

ExprNode* Eval(ExprNode* t) {
  CasClearEvaluated(t);
  return CasEval(t);
}

ExprNode* Approximated(ExprNode* t) { return CasApprox(Eval(t)); }

bool TinyDecimal(const ExprNode* t) { return t->op == kOpDecimal && CasBcdNearZero3(CasLeafDecimal(t)); }

// A complex value vanishes only when both parts do. Integer zero is tested separately because
// TinyDecimal accepts decimals only.
bool Vanishes(const ExprNode* t) {
  if (TinyDecimal(t) || IsIntegerZero(t)) return true;
  return t->op == kOpComplex && (TinyDecimal(CasFirst(t)) || IsIntegerZero(CasFirst(t))) &&
         (TinyDecimal(CasGetArg(t, 1)) || IsIntegerZero(CasGetArg(t, 1)));
}

ExprNode* DecimalZero() { return CasApprox(Int(0)); }

// v with its tiny decimal parts set to zero; *changed tells whether any was.
ExprNode* Cleaned(const ExprNode* v, bool* changed) {
  if (TinyDecimal(v)) return *changed = true, DecimalZero();
  if (v->op != kOpComplex) return Copy(v);
  const ExprNode* re = CasFirst(v);
  const ExprNode* im = CasGetArg(v, 1);
  const bool reTiny = TinyDecimal(re), imTiny = TinyDecimal(im);
  if (!reTiny && !imTiny) return Copy(v);
  *changed = true;
  // A tiny imaginary part leaves the plain real part, and a tiny real part leaves im·i.
  if (imTiny) return reTiny ? DecimalZero() : Copy(re);
  return Eval(CasMul(Copy(im), CasMakeI()));
}

}  // namespace

ExprNode* CasCleanNearZeroRoots(ExprNode* roots, const ExprNode* poly, const ExprNode* var) {
  if (roots->op != kOpList) return roots;
  MapConsumed(roots, [&](ExprNode* s) -> ExprNode* {
    if (s->op != kOpEqual) return s;
    bool changed = false;
    Held v(Cleaned(CasGetArg(s, 1), &changed));
    if (!changed) return s;
    // The cleaned value is tried in the polynomial first: a root that really is very small would
    // no longer satisfy it as zero, and then the original equation stays.
    Held at(Approximated(Replaced(poly, var, v.get())));
    if (!Vanishes(at.get())) return s;
    CasFreeTree(s);
    return Equation(Copy(var), v.Take());
  });
  return roots;
}

ExprNode* CasCubicRootsDegenerate(const ExprNode* b, const ExprNode* p, const ExprNode* var) {
  Held x(CasNameX());
  CasVarLockAdd("x");
  // The destructor releases the name on the early return below as well as at the end.
  struct Unlock {
    ~Unlock() { CasVarLockRemove("x"); }
  } unlock;
  Held third(Neg(CasDiv(Copy(b), Int(3))));
  // Here (x + b/3)³ = b³/27 − p, and s is chosen so that −2s is a cube root of the right side. For
  // x³ + 8, b = 0 and p = 8 give 8s³ = 8 and s = 1, hence the roots −2, 1 − i√3 and 1 + i√3.
  Held eq(CasSub(CasSub(CasMul(Int(8), CasPow(Copy(x.get()), Int(3))), CasPow(Copy(third.get()), Int(3))), Copy(p)));
  Held list(CasSolveForVariable(eq.Take(), x.get()));
  if (list.get()->op != kOpList || list.get()->argc == 0 || CasFirst(list.get())->op != kOpEqual) return list.Take();
  Held s(Copy(CasGetArg(CasFirst(list.get()), 1)));
  Held root3(CasPow(Int(3), CasDiv(Int(1), Int(2))));
  Held si(CasMul(CasMul(Copy(s.get()), CasMakeI()), Copy(root3.get())));
  ExprNode* r1 = CasSub(Copy(third.get()), CasMul(Int(2), Copy(s.get())));
  ExprNode* r2 = CasSub(CasAdd(Copy(third.get()), Copy(s.get())), Copy(si.get()));
  ExprNode* r3 = CasAdd(CasAdd(Copy(third.get()), Copy(s.get())), Copy(si.get()));
  ExprNode* out = CasNewNode(kOpList, 0);
  for (ExprNode* r : {r1, r2, r3}) CasAppendArg(out, Equation(Copy(var), Approximated(r)));
  return out;
}

ExprNode* CasCubicRoots(ExprNode* solutions, const ExprNode* poly, const ExprNode* var) {
  if (!solutions) return nullptr;
  if (solutions->op != kOpList || solutions->argc == 0) {
    CasFreeTree(solutions);
    return nullptr;
  }
  if (solutions->argc >= 3) return solutions;
  if (solutions->argc == 2) {
    const ExprNode* first = CasFirst(solutions);
    if (first->op != kOpEqual) return solutions;
    // Two solutions mean that one root is double, and the derivative is zero there. The double
    // root is moved to the end: for x³ − 6x² + 9x − 4 the derivative vanishes at 1, so the order
    // 1, 4 becomes 4, 1.
    Held d(CasDSolveDiff(Copy(poly), var));
    Held at(Replaced(d.get(), var, CasGetArg(first, 1)));
    if (!CasIsZero(at.get())) return solutions;
    ExprNode* a = CasPopFirstArg(solutions);
    CasAppendArg(solutions, a);
    return solutions;
  }
  const ExprNode* only = CasFirst(solutions);
  if (only->op == kOpEqual && CasTreesEqual(CasFirst(only), var)) return solutions;
  CasFreeTree(solutions);
  // Cardano's formula on the monic cubic x³ + b·x² + q·x + p.
  Held list(CasCoeffsInDerivative(poly, var, 0));
  if (list.get()->op != kOpList || list.get()->argc == 0) return nullptr;
  Held coefficient[4];
  // Powers missing from the list keep the coefficient 0.
  for (int k = 0; k < 4; ++k) coefficient[k].Reset(Int(0));
  for (const ExprNode* pair : CasArgVector(list.get())) {
    const ExprNode* power = CasFirst(pair);
    for (int k = 0; k < 4; ++k) {
      Held kk(Int(k));
      if (CasTreesEqual(power, kk.get())) coefficient[k].Reset(Copy(CasGetArg(pair, 1)));
    }
  }
  // Without a cubic term the divisions below would divide by zero.
  if (IsIntegerZero(coefficient[3].get())) return nullptr;
  Held b(Eval(CasDiv(Copy(coefficient[2].get()), Copy(coefficient[3].get()))));
  Held q(Eval(CasDiv(Copy(coefficient[1].get()), Copy(coefficient[3].get()))));
  Held p(Eval(CasDiv(Copy(coefficient[0].get()), Copy(coefficient[3].get()))));
  auto B = [&] { return Copy(b.get()); };
  auto Q = [&] { return Copy(q.get()); };
  auto P = [&] { return Copy(p.get()); };
  auto pw = [](ExprNode* t, int n) { return CasPow(t, Int(n)); };
  ExprNode* o2 = CasAdd(
      CasAdd(CasSub(CasSub(CasMul(Int(12), pw(Q(), 3)), CasMul(CasMul(Int(3), pw(Q(), 2)), pw(B(), 2))),
                    CasMul(CasMul(CasMul(Int(54), Q()), B()), P())),
             CasMul(Int(81), pw(P(), 2))),
      CasMul(CasMul(Int(12), P()), pw(B(), 3)));
  Held o(CasPow(o2, CasDiv(Int(1), Int(2))));
  ExprNode* c3 = CasAdd(CasSub(CasSub(CasMul(CasMul(Int(36), Q()), B()), CasMul(Int(108), P())), CasMul(Int(8), pw(B(), 3))),
                        CasMul(Int(12), Copy(o.get())));
  Held c(CasPow(c3, CasDiv(Int(1), Int(3))));
  Held h(CasSub(CasDiv(Q(), Int(3)), CasDiv(pw(B(), 2), Int(9))));
  // The formulas below divide by c, so this test must come before them. x³ + 8 is such a case: the
  // square root is 72, and −108·8 + 12·72 = 0.
  if (CasIsZero(c.get())) return CasCubicRootsDegenerate(b.get(), p.get(), var);
  Held b3(CasDiv(B(), Int(3)));
  ExprNode* r1 = CasSub(CasSub(CasDiv(Copy(c.get()), Int(6)), CasDiv(CasMul(Int(6), Copy(h.get())), Copy(c.get()))),
                        Copy(b3.get()));
  Held m(CasSub(CasAdd(Neg(CasDiv(Copy(c.get()), Int(12))), CasDiv(CasMul(Int(3), Copy(h.get())), Copy(c.get()))),
                Copy(b3.get())));
  Held n(CasMul(CasMul(CasMul(CasDiv(Int(1), Int(2)), CasMakeI()), CasPow(Int(3), CasDiv(Int(1), Int(2)))),
                CasAdd(CasDiv(Copy(c.get()), Int(6)), CasDiv(CasMul(Int(6), Copy(h.get())), Copy(c.get())))));
  ExprNode* r2 = CasSub(Copy(m.get()), Copy(n.get()));
  ExprNode* r3 = CasAdd(Copy(m.get()), Copy(n.get()));
  ExprNode* out = CasNewNode(kOpList, 0);
  for (ExprNode* r : {r1, r2, r3}) CasAppendArg(out, Equation(Copy(var), Approximated(r)));
  return CasCleanNearZeroRoots(out, poly, var);
}
