// Second- and third-order methods. Characteristic and indicial polynomials
// are written in x itself, used as the unknown of the polynomial.
#include "cas/calculus/dsolve/higher_order.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/dsolve/conditions.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/dsolve/cubic_roots.h"
#include "cas/calculus/dsolve/dsolve_internal.h"
#include "cas/calculus/dsolve/first_order.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/limits/expr_cost.h"
#include "cas/algebra/relations.h"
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

// The counter raised for an inner solve and put back after it.
class CounterRaise {
 public:
  // The destructor subtracts k from the counter as it then stands instead of restoring a saved
  // value, so a change made to the counter inside the scope survives it. Copying is deleted
  // because a second destructor would lower the counter twice.
  explicit CounterRaise(int k) : k_(k) { CasConstCounterSet(CasConstCounterGet() + k); }
  ~CounterRaise() { CasConstCounterSet(CasConstCounterGet() - k_); }
  CounterRaise(const CounterRaise&) = delete;
  CounterRaise& operator=(const CounterRaise&) = delete;

 private:
  int k_;
};

ExprNode* Eval(ExprNode* t) {
  CasClearEvaluated(t);
  return CasEval(t);
}

// e = Σ coefficient[d]·v^(d) + g for d from order down to 0, every
// coefficient and g free of v and its derivatives.
struct LinearForm {
  // Indexed by derivative order: c[0] belongs to v itself and c[order] to the highest derivative,
  // so four slots cover orders up to 3. Unless ok is true, c and g may be only partly filled and
  // must not be read.
  Held c[4];
  Held g;
  bool ok = false;
  bool onlyTop = false;  // e is coefficient·v^(order) alone
  // Peels one derivative per pass, highest first: the coefficient of v^(d) to the power 1 goes to
  // c[d], and the part with power 0 becomes the input of the next pass. With order 2, 2v'' + 3v' -
  // x gives c[2] = 2 and leaves 3v' - x, then c[1] = 3 and leaves -x, then c[0] = 0, and g = -x.
  // Each early return leaves ok false.
  LinearForm(const ExprNode* e, const ExprNode* v, int order) {
    Held cur(CasCopyTree(e));
    for (int d = order; d >= 0; --d) {
      Held list(CasCoeffsInDerivative(cur.get(), v, d));
      if (list.get()->op != kOpList) return;
      Held one(Int(0)), zero(Int(0));
      bool sawZero = false;
      for (const ExprNode* pair : CasArgVector(list.get())) {
        // Pairs are (exponent, coefficient). An exponent other than 0 or 1, such as the 2 of v'^2,
        // makes the equation nonlinear and ends the attempt.
        if (IsIntegerOne(CasFirst(pair))) one.Reset(CasCopyTree(CasGetArg(pair, 1)));
        else if (IsIntegerZero(CasFirst(pair))) zero.Reset(CasCopyTree(CasGetArg(pair, 1))), sawZero = true;
        else return;
      }
      if (d == order) {
        // Without a v^(order) term the equation has a lower order; going on would let the callers
        // divide by a zero leading coefficient.
        if (IsIntegerZero(one.get())) return;
        onlyTop = !sawZero;
      }
      // A coefficient that still holds v or a derivative, as in v·v'', is a nonlinear product,
      // even though the power of v'' itself is 1.
      if (Has(one.get(), v) || HasPrime(one.get())) return;
      c[d].Reset(one.Take());
      cur.Reset(zero.Take());
    }
    if (Has(cur.get(), v) || HasPrime(cur.get())) return;
    g.Reset(cur.Take());
    ok = true;
  }
};

// The roots (right sides) of the polynomial p in x (borrowed); empty on failure.
std::vector<ExprNode*> Roots(const ExprNode* p, const ExprNode* x, bool cubic) {
  // The caller owns the returned copies and releases them with FreeAll. A list shorter than the
  // degree is read by the callers as repeated roots: one root of a quadratic counts as double.
  std::vector<ExprNode*> out;
  Held list(SolveFor(p, x));
  if (cubic) list.Reset(CasCubicRoots(list.Take(), p, x));
  if (!list || list.get()->op != kOpList) return out;
  for (const ExprNode* s : CasArgVector(list.get())) {
    // One entry that is not of the form x = root discards the whole list, because a partial list
    // would be mistaken for repeated roots.
    if (s->op != kOpEqual || !CasTreesEqual(CasFirst(s), x)) {
      for (ExprNode* r : out) CasFreeTree(r);
      out.clear();
      return out;
    }
    out.push_back(CasCopyTree(CasGetArg(s, 1)));
  }
  return out;
}

void FreeAll(std::vector<ExprNode*>& v) {
  for (ExprNode* t : v)
    if (t) CasFreeTree(t);
  v.clear();
}

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* ExpTimes(const ExprNode* r, const ExprNode* x) { return ExpOf(CasMul(Copy(r), Copy(x))); }

ExprNode* Solution(const ExprNode* v, ExprNode* right) {
  return CasMakeUnary(kOpList, Equation(Copy(v), right));
}

// h, or its cExpand form when that costs less (and holds no complex number
// while the command switched Complex mode on).
ExprNode* PreferExpanded(ExprNode* h) {
  // Takes ownership of h and returns either h or its replacement, freeing the other. A tie in cost
  // keeps h, and an error from the expansion is dropped.
  if (CasContainsSpecialFunction(h)) return h;
  ExprNode* expanded = nullptr;
  {
    // The inner block ends this scope before CasDSolveComplexOn is asked below, so that test runs
    // outside the real step.
    CasDSolveRealStep real;
    expanded = CasCExpand(CasMakeUnary(81, Copy(h)));
  }
  if (expanded->op != kOpError && CasExprCost(expanded) < CasExprCost(h) &&
      (!CasDSolveComplexOn() || !CasContainsComplexNumber(expanded))) {
    CasFreeTree(h);
    return expanded;
  }
  CasFreeTree(expanded);
  return h;
}

ExprNode* Divided(const Held& t, ExprNode* by) { return CasDiv(Copy(t.get()), by); }

}  // namespace

// Variation of parameters for x²v'' + ... + r = 0, with r already divided by the leading
// coefficient; a null r2 means r1 is a double root. The result is the negative of a particular
// solution, so the caller subtracts it. For roots 2 and -1 with r = x³: w = 3, a = x/3, t1 = x³/3,
// t2 = -x³/12, and the sum is x³/4, while v = -x³/4 solves the equation.
ExprNode* CasEulerParticular2(const ExprNode* r, const ExprNode* r1, const ExprNode* r2, const ExprNode* x) {
  Held xx(CasPow(Copy(x), Int(2)));
  if (!r2) {
    // Wronskian of x^r1 and x^r1·ln x, which is x^(2·r1 - 1). The general formula below has the
    // factor r1 - r2 and would be zero here.
    Held w(CasPow(Copy(x), CasSub(CasMul(Int(2), Copy(r1)), Int(1))));
    Held a(CasDiv(CasMul(CasPow(Copy(x), Copy(r1)), Copy(r)), CasMul(Copy(xx.get()), Copy(w.get()))));
    Held lnx(Function(kOpLn, Copy(x)));
    ExprNode* t1 = CasMul(CasPow(Copy(x), Copy(r1)),
                          CasDSolveIntegrate(CasMul(Neg(Copy(lnx.get())), Copy(a.get())), x));
    ExprNode* t2 = CasMul(CasMul(CasPow(Copy(x), Copy(r1)), Copy(lnx.get())), CasDSolveIntegrate(Copy(a.get()), x));
    return Simplified(CasAdd(t1, t2));
  }
  // This is y2·y1' - y1·y2' for y1 = x^r1 and y2 = x^r2, the Wronskian with its sign turned; the
  // signs of t1 and t2 match that choice.
  Held w(CasMul(CasPow(Copy(x), CasSub(CasAdd(Copy(r1), Copy(r2)), Int(1))), CasSub(Copy(r1), Copy(r2))));
  Held a(CasDiv(Copy(r), CasMul(Copy(xx.get()), Copy(w.get()))));
  ExprNode* t1 = CasMul(CasPow(Copy(x), Copy(r1)), CasDSolveIntegrate(CasMul(Copy(a.get()), CasPow(Copy(x), Copy(r2))), x));
  ExprNode* t2 = CasMul(CasDSolveIntegrate(CasMul(Neg(Copy(a.get())), CasPow(Copy(x), Copy(r1))), x),
                        CasPow(Copy(x), Copy(r2)));
  // The roots may be a complex pair here, so the integrals can come out in complex powers; the
  // expanded form is taken when it is cheaper.
  return PreferExpanded(Simplified(CasAdd(t1, t2)));
}

// The basis of the second-order constant-coefficient equation from its roots.
bool Basis2(std::vector<ExprNode*>& roots, const ExprNode* x, Held* y1, Held* y2) {
  // A single root r is double, and its second independent solution is x·e^(r·x). No roots, or more
  // than two, give false with y1 and y2 untouched.
  if (roots.size() == 1) {
    y1->Reset(ExpTimes(roots[0], x));
    y2->Reset(CasMul(ExpTimes(roots[0], x), Copy(x)));
    return true;
  }
  if (roots.size() != 2) return false;
  ExprNode* alpha = nullptr;
  ExprNode* beta = nullptr;
  // The pair test comes before the plain exponentials, so that conjugate roots α ± iβ give the
  // real functions e^(αx)·cos(βx) and e^(αx)·sin(βx).
  if (CasComplexPairParts(roots[0], roots[1], &alpha, &beta)) {
    Held a(alpha), b(beta);
    y1->Reset(CasMul(ExpTimes(a.get(), x), Function(kOpCos, CasMul(Copy(b.get()), Copy(x)))));
    y2->Reset(CasMul(ExpTimes(a.get(), x), Function(kOpSin, CasMul(Copy(b.get()), Copy(x)))));
    return true;
  }
  y1->Reset(ExpTimes(roots[0], x));
  y2->Reset(ExpTimes(roots[1], x));
  return true;
}

// The solution of v^(order) = 0 is a polynomial of degree order - 1 with one constant per power:
// for order 3, the constants 0, 1 and 2 go with x², x and 1.
ExprNode* Trivial(int order, const ExprNode* x, const ExprNode* v) {
  ExprNode* sum = nullptr;
  for (int k = 0; k < order; ++k) {
    ExprNode* term = ConstTimes(k, CasPow(Copy(x), Int(order - 1 - k)));
    sum = sum ? CasAdd(sum, term) : term;
  }
  return Solution(v, sum);
}

// One partial-fraction term of the particular solution for three different roots: e^(ri·x)·∫
// e^(-ri·x)·g / ((ri - rj)(ri - rk)) dx. Equal roots would make the denominator zero. Swapping rj
// and rk changes nothing.
ExprNode* CasParticular3Term(const ExprNode* g, const ExprNode* ri, const ExprNode* rj, const ExprNode* rk,
                          const ExprNode* x) {
  ExprNode* inner = Simplified(CasDiv(CasMul(ExpOf(Neg(CasMul(Copy(ri), Copy(x)))), Copy(g)),
                                      CasMul(CasSub(Copy(ri), Copy(rj)), CasSub(Copy(ri), Copy(rk)))));
  return Simplified(CasMul(CasDSolveIntegrate(inner, x), ExpTimes(ri, x)));
}

// True when g is exactly -e^(r·x), since the sum then evaluates to 0; another multiple such as
// -2e^(r·x) does not match.
bool CancelsExp(const ExprNode* g, const ExprNode* r, const ExprNode* x) {
  Held s(CasAdd(Copy(g), ExpTimes(r, x)));
  return IsIntegerZero(s.get());
}

// Gives a particular solution for the right side +g, while the equation reads ... + g = 0, so the
// caller subtracts it. The number of roots selects the formula: three simple ones, one simple with
// one double, or one triple.
ExprNode* CasParticular3(const ExprNode* g, std::vector<ExprNode*>& r, const ExprNode* x) {
  if (!g || r.empty()) return nullptr;
  if (r.size() == 3) {
    Held yp;
    // When g = -e^(r·x) for a root r, the two other terms are only multiples of e^(r·x), which the
    // homogeneous part already covers, so one term is enough. Roots 1, 2, 3 with g = -e^x: the
    // denominator is (1-2)(1-3) = 2 and the term is -x·e^x/2.
    if (CancelsExp(g, r[0], x)) yp.Reset(CasParticular3Term(g, r[0], r[1], r[2], x));
    else if (CancelsExp(g, r[1], x)) yp.Reset(CasParticular3Term(g, r[1], r[0], r[2], x));
    else if (CancelsExp(g, r[2], x)) yp.Reset(CasParticular3Term(g, r[2], r[0], r[1], x));
    else
      yp.Reset(CasAdd(CasAdd(CasParticular3Term(g, r[0], r[1], r[2], x), CasParticular3Term(g, r[1], r[2], r[0], x)),
                      CasParticular3Term(g, r[2], r[0], r[1], x)));
    return PreferExpanded(CasDSolveSimplify(yp.Take()));
  }
  if (r.size() == 2) {
    // r[0] is taken as the simple root and r[1] as the double one, the same convention
    // CasSolveCharacteristic3 uses for its basis. The order in the list therefore matters: swapped
    // roots would give a wrong solution.
    const ExprNode* r1 = r[0];
    const ExprNode* r2 = r[1];
    // This is (r1 - r2)² written out. The three terms below come from splitting 1/((s - r1)(s -
    // r2)²) into partial fractions.
    Held d(CasSub(CasAdd(CasPow(Copy(r1), Int(2)), CasPow(Copy(r2), Int(2))),
                  CasMul(CasMul(Int(2), Copy(r1)), Copy(r2))));
    Held e1(ExpOf(Neg(CasMul(Copy(r1), Copy(x))))), e2(ExpOf(Neg(CasMul(Copy(r2), Copy(x)))));
    ExprNode* t1 = CasMul(ExpTimes(r1, x), CasDSolveIntegrate(CasDiv(CasMul(Copy(g), Copy(e1.get())), Copy(d.get())), x));
    ExprNode* k2 = CasSub(CasMul(CasSub(Copy(r1), Copy(r2)), Copy(x)), Int(1));
    ExprNode* t2 = CasMul(ExpTimes(r2, x),
                          CasDSolveIntegrate(CasDiv(CasMul(CasMul(k2, Copy(e2.get())), Copy(g)), Copy(d.get())), x));
    ExprNode* t3 = CasMul(CasMul(ExpTimes(r2, x), Copy(x)),
                          CasDSolveIntegrate(CasDiv(CasMul(Copy(e2.get()), Neg(Copy(g))), CasSub(Copy(r1), Copy(r2))), x));
    return Simplified(CasAdd(CasAdd(t1, t2), t3));
  }
  // For a triple root the kernel (x - t)²/2·e^(r·(x - t)) is multiplied out: t²/2, -x·t and x²/2
  // give t1, t2 and t3. The powers of t stay inside the integrals, where they are written in x,
  // and the powers of x stay outside.
  const ExprNode* r0 = r[0];
  Held s(CasMul(ExpOf(Neg(CasMul(Copy(r0), Copy(x)))), Copy(g)));
  Held half(CasDiv(Int(1), Int(2)));
  ExprNode* t1 = CasMul(ExpTimes(r0, x), CasDSolveIntegrate(CasMul(CasMul(Copy(half.get()), CasPow(Copy(x), Int(2))), Copy(s.get())), x));
  ExprNode* t2 = CasMul(CasMul(Copy(x), ExpTimes(r0, x)), CasDSolveIntegrate(Neg(CasMul(Copy(x), Copy(s.get()))), x));
  ExprNode* t3 = CasMul(CasMul(CasPow(Copy(x), Int(2)), ExpTimes(r0, x)), CasDSolveIntegrate(CasMul(Copy(half.get()), Copy(s.get())), x));
  return Simplified(CasAdd(CasAdd(t1, t2), t3));
}

// The cubic basis: a conjugate pair among the three roots gives cos and sin.
void CasCubicBasis(std::vector<ExprNode*>& r, const ExprNode* x, Held y[3]) {
  // The first two indices of a row are the roots tested as a conjugate pair, the third is the root
  // left over.
  static const int kPairs[3][3] = {{1, 2, 0}, {0, 2, 1}, {1, 0, 2}};
  for (const auto& p : kPairs) {
    ExprNode* alpha = nullptr;
    ExprNode* beta = nullptr;
    if (!CasComplexPairParts(r[p[0]], r[p[1]], &alpha, &beta)) continue;
    Held a(alpha), b(beta);
    // The leftover root is used through its real part, so that its exponential stays real beside
    // the cosine and sine.
    Held re(Eval(CasRealPart(Copy(r[p[2]]))));
    y[0].Reset(ExpTimes(re.get(), x));
    y[1].Reset(CasMul(ExpTimes(a.get(), x), Function(kOpCos, CasMul(Copy(b.get()), Copy(x)))));
    y[2].Reset(CasMul(ExpTimes(a.get(), x), Function(kOpSin, CasMul(Copy(b.get()), Copy(x)))));
    return;
  }
  for (int k = 0; k < 3; ++k) {
    Held re(Eval(CasRealPart(Copy(r[k]))));
    y[k].Reset(ExpTimes(re.get(), x));
  }
}

// Solves the equation whose monic characteristic polynomial is poly and whose term free of v is g,
// on the same side as the derivatives; a null g means homogeneous. Returns {v = ...}, or null when
// the roots cannot be found. Both third-order methods end here.
ExprNode* CasSolveCharacteristic3(const ExprNode* poly, const ExprNode* g, const ExprNode* x, const ExprNode* v) {
  std::vector<ExprNode*> r = Roots(poly, x, true);
  if (r.empty()) return nullptr;
  Held y[3];
  // Must run before FreeAll, since the particular solution is built from the same roots as the
  // basis.
  Held yp(g ? CasParticular3(g, r, x) : nullptr);
  if (r.size() == 3) {
    CasCubicBasis(r, x, y);
  } else if (r.size() == 2) {
    // The second root is the double one, as in CasParticular3, and so it gets the extra solution
    // with the factor x.
    y[0].Reset(ExpTimes(r[0], x));
    y[1].Reset(ExpTimes(r[1], x));
    y[2].Reset(CasMul(ExpTimes(r[1], x), Copy(x)));
  } else {
    y[0].Reset(ExpTimes(r[0], x));
    y[1].Reset(CasMul(ExpTimes(r[0], x), Copy(x)));
    y[2].Reset(CasMul(ExpTimes(r[0], x), CasPow(Copy(x), Int(2))));
  }
  FreeAll(r);
  ExprNode* h = CasAdd(CasAdd(ConstTimes(0, y[0].Take()), ConstTimes(1, y[1].Take())), ConstTimes(2, y[2].Take()));
  // yp was built for the right side +g, but moving g across the equation gives -g, hence the
  // subtraction.
  if (yp) h = CasSub(h, yp.Take());
  return Solution(v, h);
}

bool CasContainsComplexNumber(const ExprNode* t) { return t->op == kOpComplex || CasContainsOp(t, kOpComplex); }

// Tests derivatives instead of looking for the letters, so an expression that still mentions x
// passes if its derivative reduces to 0. One whose derivative does not reduce to the integer 0
// counts as not constant.
bool CasIsConstantInXY(const ExprNode* t, const ExprNode* x, const ExprNode* v) {
  Held dx(CasDSolveDiff(Copy(t), x));
  Held dv(CasDSolveDiff(Copy(t), v));
  return IsIntegerZero(dx.get()) && IsIntegerZero(dv.get());
}

// Recovers α = (r1 + r2)/2 and β = (r2 - r1)/(2i) and accepts the pair only if both are real.
// Roots 1 - 2i and 1 + 2i give α = 1 and β = 2; the real roots 1 and 3 give β = -i and are
// refused. The outputs are set only on success, and the caller then owns them.
bool CasComplexPairParts(const ExprNode* r1, const ExprNode* r2, ExprNode** alpha, ExprNode** beta) {
  auto part = [](ExprNode* t, Held* out) {
    if (CasContainsComplexNumber(t)) {
      Held im(Eval(CasImagPart(Copy(t))));
      // Numeric roots can leave a tiny decimal imaginary part through rounding; it is treated as
      // zero and only the real part is kept. The helper consumes t on each path.
      if (!(im.get()->op == kOpDecimal && CasBcdNearZero(CasLeafDecimal(im.get()))) && !IsIntegerZero(im.get())) {
        CasFreeTree(t);
        return false;
      }
      ExprNode* re = Eval(CasRealPart(t));
      out->Reset(re);
      return true;
    }
    out->Reset(t);
    return true;
  };
  Held a, b;
  if (!part(CasEvalAndExpand(CasDiv(CasAdd(Copy(r1), Copy(r2)), Int(2))), &a)) return false;
  if (!part(CasEvalAndExpand(CasDiv(CasDiv(CasSub(Copy(r2), Copy(r1)), Int(2)), CasMakeI())), &b)) return false;
  // β = 0 means equal roots, for which the sine solution would vanish and the basis would lose a
  // member.
  if (IsIntegerZero(b.get())) return false;
  // Changing the sign of β only changes the sign of the sine solution, which its free constant
  // absorbs, so the order of the two roots does not matter.
  if (CasSignOf(b.get()) == 2) b.Reset(Neg(b.Take()));
  *alpha = a.Take();
  *beta = b.Take();
  return true;
}

// Recognises an Euler equation by multiplying it by x²: c[2], c[1]·x and c[0]·x² must all be
// constant. The equation has to come with a constant leading coefficient, so x²·v'' as first term
// is not matched. For v'' - 2v/x² the three values are 1, 0 and -2.
ExprNode* CasDSolveEuler2(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  LinearForm f(e, v, 2);
  if (!f.ok) return nullptr;
  if (f.onlyTop) return Trivial(2, x, v);
  Held a(Copy(f.c[2].get()));
  Held b(Eval(CasMul(Copy(f.c[1].get()), Copy(x))));
  Held c(Eval(CasMul(Copy(f.c[0].get()), CasPow(Copy(x), Int(2)))));
  for (const Held* h : {&a, &b, &c})
    if (!CasIsConstantInXY(h->get(), x, v)) return nullptr;
  Held r(IsIntegerZero(f.g.get()) ? nullptr : CasMul(Copy(f.g.get()), CasPow(Copy(x), Int(2))));
  // Putting v = x^m into the equation gives m(m - 1) + (b/a)·m + c/a, hence the -1 in the linear
  // coefficient. With 1, 0, -2 the polynomial is x² - x - 2, with roots 2 and -1.
  Held poly(CasAdd(CasAdd(CasPow(Copy(x), Int(2)), CasMul(CasSub(Divided(b, Copy(a.get())), Int(1)), Copy(x))),
                   Divided(c, Copy(a.get()))));
  std::vector<ExprNode*> roots = Roots(poly.get(), x, false);
  if (roots.empty() || roots.size() > 2) return FreeAll(roots), nullptr;
  Held ra(r ? CasDiv(Copy(r.get()), Copy(a.get())) : nullptr);
  Held y1, y2, h;
  ExprNode* alpha = nullptr;
  ExprNode* beta = nullptr;
  Held lnx(Function(kOpLn, Copy(x)));
  if (roots.size() == 1) {
    y1.Reset(CasPow(Copy(x), Copy(roots[0])));
    y2.Reset(CasMul(CasPow(Copy(x), Copy(roots[0])), Copy(lnx.get())));
    if (ra) h.Reset(CasEulerParticular2(ra.get(), roots[0], nullptr, x));
  } else if (CasComplexPairParts(roots[0], roots[1], &alpha, &beta)) {
    Held al(alpha), be(beta);
    // x^(α ± iβ) equals x^α·e^(±iβ·ln x), so the real solutions have cos and sin of β·ln x.
    Held u(CasMul(Copy(be.get()), Copy(lnx.get())));
    y1.Reset(CasMul(CasPow(Copy(x), Copy(al.get())), Function(kOpCos, Copy(u.get()))));
    y2.Reset(CasMul(CasPow(Copy(x), Copy(al.get())), Function(kOpSin, Copy(u.get()))));
    if (ra) h.Reset(CasEulerParticular2(ra.get(), roots[0], roots[1], x));
  } else {
    y1.Reset(CasPow(Copy(x), Copy(roots[0])));
    y2.Reset(CasPow(Copy(x), Copy(roots[1])));
    if (ra) h.Reset(CasEulerParticular2(ra.get(), roots[0], roots[1], x));
  }
  FreeAll(roots);
  ExprNode* s = CasAdd(ConstTimes(0, y1.Take()), ConstTimes(1, y2.Take()));
  // CasEulerParticular2 works for r on the side of the derivatives and returns the negative of a
  // particular solution, hence the minus.
  if (h) s = CasSub(s, h.Take());
  return Solution(v, s);
}

// Divides by the leading coefficient, takes the basis from the characteristic roots and adds a
// particular solution by variation of parameters. For v'' + v - 1 the right side is 1, the basis
// cos x and sin x, the Wronskian 1, and yp = cos²x + sin²x = 1.
ExprNode* CasDSolveConstCoeff2(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  LinearForm f(e, v, 2);
  if (!f.ok) return nullptr;
  if (f.onlyTop) return Trivial(2, x, v);
  Held a(CasDiv(Copy(f.c[1].get()), Copy(f.c[2].get())));
  Held b(CasDiv(Copy(f.c[0].get()), Copy(f.c[2].get())));
  if (Has(a.get(), x) || Has(b.get(), x)) return nullptr;
  // The term free of v moves to the right side here, so yp is added at the end, unlike in the
  // Euler and third-order methods, which keep the sign and subtract.
  Held r(Neg(CasDiv(Copy(f.g.get()), Copy(f.c[2].get()))));
  Held poly(CasAdd(CasAdd(CasPow(Copy(x), Int(2)), CasMul(Copy(a.get()), Copy(x))), Copy(b.get())));
  std::vector<ExprNode*> roots = Roots(poly.get(), x, false);
  Held y1, y2;
  const bool ok = Basis2(roots, x, &y1, &y2);
  FreeAll(roots);
  if (!ok) return nullptr;
  ExprNode* h = CasAdd(ConstTimes(0, Copy(y1.get())), ConstTimes(1, Copy(y2.get())));
  if (IsIntegerZero(r.get())) return Solution(v, h);
  Held hh(h);
  // The Wronskian y1·y2' - y2·y1' is the divisor below; a result of zero means the basis is
  // unusable and the method gives up.
  Held w(Simplified(CasSub(CasMul(Copy(y1.get()), CasDSolveDiff(Copy(y2.get()), x)),
                           CasMul(Copy(y2.get()), CasDSolveDiff(Copy(y1.get()), x)))));
  if (IsIntegerZero(w.get())) return nullptr;
  Held q(Simplified(CasDiv(r.Take(), w.Take())));
  ExprNode* t1 = CasMul(Copy(y1.get()), CasDSolveIntegrate(Neg(CasMul(Copy(y2.get()), Copy(q.get()))), x));
  ExprNode* t2 = CasMul(Copy(y2.get()), CasDSolveIntegrate(CasMul(Copy(y1.get()), Copy(q.get())), x));
  Held yp(Simplified(CasAdd(t1, t2)));
  return Solution(v, CasAdd(yp.Take(), hh.Take()));
}

// Puts u for v' and solves two first-order equations in turn, one for u and one for v. For v'' -
// v'^2/v the first is u·u' - u²/v in the variable v; its solution u = c·v then leaves v' - c·v =
// 0.
ExprNode* CasDSolveReduceOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  CasDepthGuard depth;
  CasFreshLetter u(e);
  if (!u) return nullptr;
  Held vpp(CasMakePrime2(v)), vp(CasMakePrime1(v)), up(CasMakePrime1(u.get()));
  Held inner;
  if (!Has(e, x)) {
    // Without x, u is taken as a function of v, and the chain rule gives v'' = u'·u, where u' is
    // the derivative in v. The inner solve therefore has v as its independent variable.
    Held upu(CasMul(Copy(up.get()), Copy(u.get())));
    Held eu(ReplacedRaw(e, vpp.get(), upu.get()));
    eu.Reset(Eval(ReplacedRaw(eu.get(), vp.get(), u.get())));
    inner.Reset(CasDSolveFirstOrder(eu.get(), v, u.get()));
  } else {
    Held eu(ReplacedRaw(e, vpp.get(), up.get()));
    eu.Reset(Eval(ReplacedRaw(eu.get(), vp.get(), u.get())));
    // With x present, u is a function of x and v'' = u'. This works only if v itself is gone,
    // which is checked after evaluation so that terms that cancel do not count.
    if (Has(eu.get(), v)) return nullptr;
    inner.Reset(CasDSolveFirstOrder(eu.get(), x, u.get()));
  }
  // v' is put back for u next and the result solved for v'; that is not possible while u sits in
  // an unevaluated integral.
  if (!inner || HoldsIntegralIn(inner.get(), u.get())) return nullptr;
  Held back(Eval(ReplacedRaw(inner.get(), u.get(), vp.get())));
  Held sols;
  {
    CasDSolveRealStep real;
    Held first(back.get()->op == kOpList && back.get()->argc > 0 ? Copy(CasFirst(back.get())) : Copy(back.get()));
    sols.Reset(SolveFor(Held(AsExpression(first.get())).get(), vp.get()));
  }
  if (sols.get()->op != kOpList || sols.get()->argc == 0) return nullptr;
  Held result(CasNewNode(kOpList, 0));
  // Each branch v' = F is solved on its own and its solutions are gathered in one list. A single
  // branch that fails abandons the whole method, so no incomplete list is returned.
  for (const ExprNode* s : CasArgVector(sols.get())) {
    if (s->op != kOpEqual) return nullptr;
    Held eq(CasSub(Copy(vp.get()), Copy(CasGetArg(s, 1))));
    Held r;
    {
      // F already holds const(counter) from the first solve. The raised counter gives the second
      // integration a different constant, and leaving the block lowers it again for the next
      // branch.
      CounterRaise raise(1);
      r.Reset(CasDSolveFirstOrder(eq.get(), x, v));
    }
    if (!r) return nullptr;
    if (r.get()->op == kOpList) {
      for (ExprNode* a : CasTakeArgVector(r.get())) CasAppendArg(result.get(), a);
    } else {
      CasAppendArg(result.get(), r.Take());
    }
  }
  return result.Take();
}

// The first method that answers wins. Reduction of order comes last as it needs two first-order
// solves, but it is the one that also takes nonlinear equations.
ExprNode* CasDSolveSecondOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasDepthGuard depth;
  ExprNode* r = CasDSolveEuler2(e, x, v);
  if (!r) r = CasDSolveConstCoeff2(e, x, v);
  if (!r) r = CasDSolveReduceOrder(e, x, v);
  if (!r) return nullptr;
  return CasDSolveEquationFormList(r, v);
}

// Removes the v' term by v = u·w with w = e^(-∫p/2 dx), then solves for u. For v'' + 2x·v' + (x² +
// 1)·v = 0, p = 2x gives w = e^(-x²/2), the equation for u becomes u'' = 0, and v = (c0·x +
// c1)·e^(-x²/2).
ExprNode* CasDSolveNormalForm2(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  CasDepthGuard depth;
  LinearForm f(e, v, 2);
  if (!f.ok) return nullptr;
  Held p(CasDiv(Copy(f.c[1].get()), Copy(f.c[2].get())));
  Held q(CasDiv(Copy(f.c[0].get()), Copy(f.c[2].get())));
  Held r(Neg(CasDiv(Copy(f.g.get()), Copy(f.c[2].get()))));
  // With no v' term the substitution would change nothing.
  if (IsIntegerZero(p.get())) return nullptr;
  Held i(CasDSolveIntegrate(CasDiv(Copy(p.get()), Int(2)), x));
  if (i.get()->op == kOpIntegral) return nullptr;
  Held w(ExpOf(CasDistributeProduct(Int(-1), i.Take())));
  CasFreshLetter u(e);
  if (!u) return nullptr;
  Held w1(CasDSolveDiff(Copy(w.get()), x));
  Held w2(CasDSolveDiff(Copy(w1.get()), x));
  // d1 and d2 are v' and v'' of the product u·w. In the sum below u' has the coefficient 2w' +
  // p·w, which is zero by the choice of w.
  ExprNode* d1 = CasAdd(CasMul(CasMakePrime1(u.get()), Copy(w.get())), CasMul(Copy(u.get()), Copy(w1.get())));
  ExprNode* d2 = CasAdd(CasAdd(CasMul(CasMakePrime2(u.get()), Copy(w.get())),
                               CasMul(CasMul(Int(2), CasMakePrime1(u.get())), Copy(w1.get()))),
                        CasMul(Copy(u.get()), Copy(w2.get())));
  ExprNode* d0 = CasMul(Copy(u.get()), Copy(w.get()));
  Held eu(Simplified(CasSub(CasAdd(CasAdd(d2, CasMul(Copy(p.get()), d1)), CasMul(Copy(q.get()), d0)), r.Take())));
  Held s(CasDSolveSecondOrder(eu.get(), x, u.get()));
  if (!s) return nullptr;
  Held out;
  const ExprNode* only = s.get()->op == kOpList && s.get()->argc == 1 ? CasFirst(s.get()) : nullptr;
  // A single explicit u = F is turned into v = F·w directly. Other results, such as several
  // solutions or implicit ones, get v/w in place of u.
  if (only && only->op == kOpEqual && CasTreesEqual(CasFirst(only), u.get())) {
    out.Reset(Solution(v, CasMul(Copy(CasGetArg(only, 1)), Copy(w.get()))));
  } else {
    Held back(CasDiv(Copy(v), Copy(w.get())));
    out.Reset(Eval(ReplacedRaw(s.get(), u.get(), back.get())));
  }
  return CasDSolveEquationFormList(out.Take(), v);
}

// Multiplying by x³ and putting x = e^t turns an Euler equation into one with constant
// coefficients in t. The letter x itself serves as t: CasSolveCharacteristic3 solves in it, and ln
// x replaces it at the end.
ExprNode* CasDSolveEuler3(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  LinearForm f(e, v, 3);
  if (!f.ok) return nullptr;
  if (f.onlyTop) return Trivial(3, x, v);
  Held a3(Copy(f.c[3].get()));
  if (!CasIsConstantInXY(a3.get(), x, v)) return nullptr;
  Held b(Eval(CasDiv(CasMul(Copy(f.c[2].get()), Copy(x)), Copy(a3.get()))));
  Held c(Eval(CasDiv(CasMul(Copy(f.c[1].get()), CasPow(Copy(x), Int(2))), Copy(a3.get()))));
  Held d(Eval(CasDiv(CasMul(Copy(f.c[0].get()), CasPow(Copy(x), Int(3))), Copy(a3.get()))));
  for (const Held* h : {&b, &c, &d})
    if (!CasIsConstantInXY(h->get(), x, v)) return nullptr;
  Held g(IsIntegerZero(f.g.get()) ? nullptr : Eval(CasDiv(CasMul(Copy(f.g.get()), CasPow(Copy(x), Int(3))), Copy(a3.get()))));
  // From m(m-1)(m-2) + b·m(m-1) + c·m + d, which gives m³ + (b - 3)m² + (c + 2 - b)m + d. For v'''
  // - 6v/x³ this is x³ - 3x² + 2x - 6 = (x - 3)(x² + 2), and the root 3 leads from e^(3x) back to
  // x³.
  Held poly(CasAdd(CasAdd(CasAdd(CasPow(Copy(x), Int(3)), CasMul(CasSub(Copy(b.get()), Int(3)), CasPow(Copy(x), Int(2)))),
                          CasMul(CasSub(CasAdd(Copy(c.get()), Int(2)), Copy(b.get())), Copy(x))),
                   Copy(d.get())));
  if (g) {
    // The free term must be rewritten in the new variable too, so e^x replaces x before the
    // integrals are formed.
    Held ex(ExpOf(Copy(x)));
    g.Reset(Eval(ReplacedRaw(g.get(), x, ex.get())));
  }
  Held s(CasSolveCharacteristic3(poly.get(), g.get(), x, v));
  // In an unevaluated integral x is also the integration variable, so replacing x by ln x would
  // spoil it; the method gives up instead.
  if (!s || CasContainsOp(s.get(), kOpIntegral)) return nullptr;
  Held lnx(CasMakeUnary(kOpLn, Copy(x)));
  return Eval(ReplacedRaw(s.get(), x, lnx.get()));
}

ExprNode* CasDSolveConstCoeff3(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasChargeIntegrationStep();
  LinearForm f(e, v, 3);
  if (!f.ok) return nullptr;
  if (f.onlyTop) return Trivial(3, x, v);
  Held a(CasDiv(Copy(f.c[2].get()), Copy(f.c[3].get())));
  Held b(CasDiv(Copy(f.c[1].get()), Copy(f.c[3].get())));
  Held k(CasDiv(Copy(f.c[0].get()), Copy(f.c[3].get())));
  for (const Held* h : {&a, &b, &k})
    if (Has(h->get(), x)) return nullptr;
  // g keeps its sign, because CasSolveCharacteristic3 expects it on the side of the derivatives.
  Held g(IsIntegerZero(f.g.get()) ? nullptr : CasDiv(Copy(f.g.get()), Copy(f.c[3].get())));
  Held poly(CasAdd(CasAdd(CasAdd(CasPow(Copy(x), Int(3)), CasMul(Copy(a.get()), CasPow(Copy(x), Int(2)))),
                          CasMul(Copy(b.get()), Copy(x))),
                   Copy(k.get())));
  return CasSolveCharacteristic3(poly.get(), g.get(), x, v);
}

// Unlike the second-order chain this does not return null when its methods fail: the equation
// comes back in unsolved form, wrapped in a list if it is not one already.
ExprNode* CasDSolveThirdOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  CasDepthGuard depth;
  ExprNode* r = CasDSolveEuler3(e, x, v);
  if (!r) r = CasDSolveConstCoeff3(e, x, v);
  if (!r) {
    ExprNode* u = CasDSolveUnsolvedFormList(Copy(e), v, 2);
    return u->op == kOpList ? u : CasMakeUnary(kOpList, u);
  }
  return CasDSolveEquationFormList(r, v);
}
