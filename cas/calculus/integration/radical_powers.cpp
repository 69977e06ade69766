// Odd powers of square roots. Everything is brought to polynomials in x
// over Q^(1/2) or over a power of Q, worked on coefficient vectors:
//
// - Q linear, u = a·x + b: P(x) = Σ d_j·(x − x0)^j at the root x0, so each
//   term d_j·a^(−j)·u^(j + k/2) is a power of u with a nonzero exponent.
// - Q quadratic, k ≥ −1: B = P·Q^((k+1)/2) is a polynomial and
//   ∫B/√Q = V·√Q + λ·∫1/√Q, V found by lowering the degree of B one power
//   at a time (d/dx(x^(j−1)·√Q)·√Q has the leading term j·a·x^j).
// - Q quadratic, k = −(2m + 1): P = A·Q + p·x + s, A over Q^(m − 1/2) again,
//   p·x + s = (p/2a)·Q' + rest, and ∫Q^(−m−1/2) by the recurrence
//   I_m = 2·Q'·Q^(1/2−m)/((2m−1)·Δ) + 8a·(m−1)/((2m−1)·Δ)·I_(m−1), Δ = 4ac − b².
// - Over a linear factor x + h (k ≥ −1 only): B = S·(x + h) + r, S as above
//   and r·∫1/((x + h)·√Q) in closed form: a logarithm when Q(−h) > 0, an
//   arctangent when Q(−h) < 0, an algebraic form when Q(−h) = 0.
#include "cas/calculus/integration/radical_powers.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/clean_decimals.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/radical_terms.h"
#include "cas/calculus/derivatives/differentiate.h"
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

// Bounds of the family: the integrand's size, the polynomial degree worked
// on, and |k| of Q^(k/2) (each step of the recurrences is one power).
constexpr int kNodeLimit = 250;
constexpr int kMaxDegree = 24;
constexpr int kMaxOddPower = 41;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* Int(int v) { return CasIntegerFromInt(v); }
bool IsNumber(const ExprNode* t) { return t && (t->flags & kNodeNumeric) && !CasIsErrorNode(t); }

// A computed coefficient evaluated, with decimal dust (|d| < 1E-10) removed
// before its sign or its being zero picks a form.
ExprNode* Settled(ExprNode* t) {
  bool changed = false;
  return CasCleanDecimals(CasEval(t), &changed);
}

// Q^(r/2), r odd.
ExprNode* HalfPower(const ExprNode* q, int r) { return CasPow(C(q), CasMakeFraction(static_cast<int16_t>(r), 2)); }

// Coefficient vector, index = power, owning its trees.
struct Poly {
  std::vector<ExprNode*> c;
  Poly() = default;
  Poly(const Poly&) = delete;
  Poly& operator=(const Poly&) = delete;
  Poly(Poly&& o) noexcept : c(std::move(o.c)) { o.c.clear(); }
  Poly& operator=(Poly&& o) noexcept {
    for (ExprNode* t : c) CasFreeTree(t);
    c = std::move(o.c);
    o.c.clear();
    return *this;
  }
  ~Poly() {
    for (ExprNode* t : c) CasFreeTree(t);
  }
  int Degree() const {
    for (int j = static_cast<int>(c.size()) - 1; j >= 0; --j)
      if (!CasIsZero(c[j])) return j;
    return -1;
  }
  ExprNode* At(int j) const { return j < static_cast<int>(c.size()) ? C(c[j]) : CasMakeZero(); }
  // c[j] += v (consumed).
  void Add(int j, ExprNode* v) {
    while (static_cast<int>(c.size()) <= j) c.push_back(CasMakeZero());
    c[j] = CasAdd(c[j], v);
  }
};

// The coefficients of p (borrowed, a polynomial in x) as c_j = p^(j)(0)/j!.
bool Coefficients(const ExprNode* p, const ExprNode* x, Poly* out) {
  ExprNode* d = CasEvalAndExpand(C(p));
  const int n = CasDegreeIn(d, x);
  bool ok = n >= 0 && n <= kMaxDegree;
  ExprNode* factorial = CasMakeOne();
  for (int j = 0; ok && j <= n; ++j) {
    ExprNode* zero = CasMakeZero();
    ExprNode* v = CasDiv(CasSubstituteAndReeval(C(d), x, zero), C(factorial));
    CasFreeTree(zero);
    ok = !Holds(v, x) && !CasIsErrorNode(v);
    out->c.push_back(v);
    factorial = CasMul(factorial, Int(j + 1));
    if (j < n) d = CasDifferentiate(d, x);
  }
  CasFreeTree(factorial);
  CasFreeTree(d);
  return ok;
}

ExprNode* ToTree(const Poly& p, const ExprNode* x) {
  ExprNode* sum = CasMakeZero();
  for (int j = 0; j < static_cast<int>(p.c.size()); ++j) {
    if (CasIsZero(p.c[j])) continue;
    ExprNode* term = C(p.c[j]);
    if (j > 0) term = CasMul(term, j == 1 ? C(x) : CasPow(C(x), Int(j)));
    sum = CasAdd(sum, term);
  }
  return sum;
}

ExprNode* Sum(ExprNode* a, ExprNode* b) {
  if (!a || !b) {
    CasFreeTree(a);
    CasFreeTree(b);
    return nullptr;
  }
  return CasAdd(a, b);
}

ExprNode* Times(ExprNode* k, ExprNode* t) {
  if (!t) {
    CasFreeTree(k);
    return nullptr;
  }
  return CasMul(k, t);
}

// The quadratic Q with its coefficients, Q^(1/2) and the variable.
struct Quadratic {
  const ExprNode* q;
  const ExprNode* a;
  const ExprNode* b;
  const ExprNode* c;
  const ExprNode* x;
};

// ∫ c/√Q (c consumed) for the constant the reduction leaves: with a < 0 the
// arcsines of a·x² + c0 and of a·x² + b·x as such, anything else by the table.
ExprNode* ConstantOverSqrt(ExprNode* c, const Quadratic& q) {
  ExprNode* result = nullptr;
  if (IsNumber(q.a) && CasSignOf(q.a) == 2) {
    const bool complex = CasGetComplexAllowed() != 0;
    const ExprNode* c0 = q.c;
    int two = 0;
    const bool square = c0->op == kOpPower && c0->argc == 2 && SmallInteger(CasGetArg(c0, 1), &two) && two == 2;
    ExprNode* arg = nullptr;
    if (CasIsZero(q.b) && !CasIsZero(c0) && CasSignOf(c0) != 2 && (!complex || CasSignOf(c0) == 1 || square)) {
      // (−a)^(1/2)·x·c0^(−1/2)
      arg = CasMul(CasMul(CasPow(CasMul(CasMakeMinusOne(), C(q.a)), CasMakeHalf()), C(q.x)),
                   CasPow(C(c0), CasMakeMinusHalf()));
    } else if (CasIsZero(c0) && CasSignOf(q.b) == 1) {
      // −2·a·x/b − 1; with b < 0 this argument gives the integrand's negative,
      // so that case goes to the table's (2·a·x + b)/|b| form.
      arg = CasSub(CasDiv(CasMul(CasMul(CasMakeMinusTwo(), C(q.a)), C(q.x)), C(q.b)), CasMakeOne());
    }
    if (arg) {
      ExprNode* ma = CasPow(CasMul(CasMakeMinusOne(), C(q.a)), CasMakeHalf());
      result = CasDiv(CasMul(c, CasMakeUnaryEval(kArcSin, CasEvalAndExpand(arg))), ma);
      c = nullptr;
    }
  }
  if (!result) {
    result = CasIntegrateConstOverSqrt(c, q.q, q.x, 2);
    CasFreeTree(c);
  }
  return result;
}

// ∫ P·Q^(−1/2): V·√Q + p0·∫1/√Q (P consumed as it is lowered).
ExprNode* PolyOverSqrtQuadratic(Poly p, const Quadratic& q) {
  Poly v;
  for (int j = p.Degree(); j >= 1; --j) {
    CasChargeIntegrationStep();
    // t·x^(j−1)·√Q takes away t·(j·a·x^j + (j − 1/2)·b·x^(j−1) + (j − 1)·c·x^(j−2)).
    ExprNode* t = CasDiv(p.At(j), CasMul(Int(j), C(q.a)));
    if (CasIsZero(t)) {
      CasFreeTree(t);
      continue;
    }
    p.Add(j - 1, CasMul(CasMul(CasMakeMinusOne(), C(t)), CasMul(CasMakeFraction(static_cast<int16_t>(2 * j - 1), 2),
                                                                   C(q.b))));
    if (j >= 2) p.Add(j - 2, CasMul(CasMul(CasMakeMinusOne(), C(t)), CasMul(Int(j - 1), C(q.c))));
    v.Add(j - 1, t);
    CasFreeTree(p.c[j]);
    p.c[j] = CasMakeZero();
  }
  ExprNode* result = CasMul(ToTree(v, q.x), HalfPower(q.q, 1));
  ExprNode* p0 = p.At(0);
  if (!CasIsZero(p0)) {
    result = Sum(result, ConstantOverSqrt(p0, q));
  } else {
    CasFreeTree(p0);
  }
  return result;
}

// ∫ Q^(−m−1/2), m ≥ 0.
ExprNode* PowerOverSqrt(int m, const Quadratic& q, const ExprNode* delta) {
  if (m == 0) {
    ExprNode* one = CasMakeOne();
    ExprNode* j = CasIntegrateConstOverSqrt(one, q.q, q.x, 2);
    CasFreeTree(one);
    return j;
  }
  CasChargeIntegrationStep();
  ExprNode* dq = CasAdd(CasMul(CasMul(CasMakeTwo(), C(q.a)), C(q.x)), C(q.b));
  ExprNode* denominator = CasMul(Int(2 * m - 1), C(delta));
  ExprNode* first = CasDiv(CasMul(CasMul(CasMakeTwo(), dq), HalfPower(q.q, 1 - 2 * m)), C(denominator));
  if (m == 1) {
    CasFreeTree(denominator);
    return first;
  }
  ExprNode* factor = CasDiv(CasMul(Int(8 * (m - 1)), C(q.a)), denominator);
  return Sum(first, Times(factor, PowerOverSqrt(m - 1, q, delta)));
}

// ∫ P·Q^(−m−1/2), m ≥ 0.
ExprNode* PolyOverPower(Poly p, int m, const Quadratic& q, const ExprNode* delta) {
  if (m == 0) return PolyOverSqrtQuadratic(std::move(p), q);
  // P = A·Q + p1·x + p0 by long division on the coefficients.
  Poly quotient;
  for (int j = p.Degree(); j >= 2; --j) {
    CasChargeIntegrationStep();
    ExprNode* t = CasDiv(p.At(j), C(q.a));
    p.Add(j - 1, CasMul(CasMul(CasMakeMinusOne(), C(t)), C(q.b)));
    p.Add(j - 2, CasMul(CasMul(CasMakeMinusOne(), C(t)), C(q.c)));
    quotient.Add(j - 2, t);
    CasFreeTree(p.c[j]);
    p.c[j] = CasMakeZero();
  }
  ExprNode* result = quotient.Degree() >= 0 ? PolyOverPower(std::move(quotient), m - 1, q, delta) : CasMakeZero();
  ExprNode* p1 = p.At(1);
  ExprNode* p0 = p.At(0);
  // (p1/2a)·Q'·Q^(−m−1/2) integrates to (p1/2a)·Q^(1/2−m)/(1/2 − m).
  ExprNode* half = CasDiv(p1, CasMul(CasMakeTwo(), C(q.a)));
  ExprNode* rest = CasSub(p0, CasMul(C(half), C(q.b)));
  if (!CasIsZero(half))
    result = Sum(result, CasMul(CasDiv(C(half), CasMakeFraction(static_cast<int16_t>(1 - 2 * m), 2)),
                                HalfPower(q.q, 1 - 2 * m)));
  CasFreeTree(half);
  if (!CasIsZero(rest))
    result = Sum(result, Times(C(rest), PowerOverSqrt(m, q, delta)));
  CasFreeTree(rest);
  return result;
}

// ∫ 1/((x + h)·√Q) for Q quadratic.
ExprNode* OverLinearTimesSqrt(const ExprNode* h, const Quadratic& q) {
  const ExprNode* x = q.x;
  // E = Q(−h).
  ExprNode* e = Settled(CasAdd(CasSub(C(q.c), CasMul(C(q.b), C(h))), CasMul(C(q.a), CasMul(C(h), C(h)))));
  ExprNode* result = nullptr;
  const int sign = CasSignOf(e);
  // E < 0: −h lies outside the real domain of √Q and the arctangent form
  // holds on every piece of it, whatever h is.
  if (sign == 1 || sign == 2) {
    ExprNode* w = CasPow(sign == 1 ? C(e) : CasMul(CasMakeMinusOne(), C(e)), CasMakeMinusHalf());
    // V = (2c − b·h + (b − 2a·h)·x)·W.
    ExprNode* v = CasAdd(CasSub(CasMul(CasMakeTwo(), C(q.c)), CasMul(C(q.b), C(h))),
                         CasMul(CasSub(C(q.b), CasMul(CasMul(CasMakeTwo(), C(q.a)), C(h))), C(x)));
    v = CasMul(v, C(w));
    ExprNode* root2 = CasMul(CasMakeTwo(), HalfPower(q.q, 1));
    if (sign == 1) {
      ExprNode* l1 = CasEval(LnOf(CasAdd(C(x), C(h)), RealLogs()));
      ExprNode* l2 = CasEval(LnOf(CasAdd(v, root2), RealLogs()));
      result = CasMul(CasSub(l1, l2), w);
    } else {
      result = CasMul(CasMakeUnaryEval(kArcTan, CasDiv(v, root2)), w);
    }
  } else if (sign == 0) {
    // Q has the root −h: Q = a·(x + h)·(x − r).
    ExprNode* j = Settled(CasSub(C(q.b), CasMul(CasMul(CasMakeTwo(), C(q.a)), C(h))));
    ExprNode* p0 = Settled(CasSub(CasMul(C(q.a), CasMul(C(h), C(h))), C(q.c)));
    if (!CasIsZero(j) && !CasIsZero(p0)) {
      ExprNode* num = CasMul(CasMakeTwo(), CasAdd(CasMul(CasMul(C(q.a), C(h)), C(x)), C(q.c)));
      result = CasDiv(num, CasMul(p0, HalfPower(q.q, 1)));
    } else {
      CasFreeTree(p0);
    }
    CasFreeTree(j);
  }
  CasFreeTree(e);
  return result;
}

// ∫ 1/((x + h)·√(a·x + b)): with G = a·h − b and u = √(a·x + b) it is ∫2/(u² + G) du.
ExprNode* OverLinearTimesSqrtLinear(const ExprNode* h, const ExprNode* q, const ExprNode* a, const ExprNode* b) {
  ExprNode* g = Settled(CasSub(CasMul(C(a), C(h)), C(b)));
  ExprNode* u = HalfPower(q, 1);
  ExprNode* result = nullptr;
  const int sign = CasSignOf(g);
  if (sign == 0) {
    result = CasMul(CasMakeMinusTwo(), HalfPower(q, -1));
    CasFreeTree(u);
  } else if (sign == 1) {
    ExprNode* s = CasPow(C(g), CasMakeHalf());
    result = CasDiv(CasMul(CasMakeTwo(), CasMakeUnaryEval(kArcTan, CasDiv(u, C(s)))), s);
  } else if (sign == 2) {
    ExprNode* s = CasPow(CasMul(CasMakeMinusOne(), C(g)), CasMakeHalf());
    ExprNode* ratio = CasDiv(CasSub(C(u), C(s)), CasAdd(u, C(s)));
    result = CasDiv(CasEval(LnOf(ratio, RealLogs())), s);
  } else {
    CasFreeTree(u);
  }
  CasFreeTree(g);
  return result;
}

// ∫ P·(a·x + b)^(k/2) by the powers of u = a·x + b.
ExprNode* PolyTimesLinearRoot(const ExprNode* poly, int k, const ExprNode* q, const ExprNode* a, const ExprNode* b,
                              const ExprNode* x) {
  ExprNode* d = CasEvalAndExpand(C(poly));
  const int n = CasDegreeIn(d, x);
  if (n < 0 || n > kMaxDegree) {
    CasFreeTree(d);
    return nullptr;
  }
  ExprNode* x0 = CasEval(CasDiv(CasMul(CasMakeMinusOne(), C(b)), C(a)));
  ExprNode* result = CasMakeZero();
  ExprNode* scale = CasMakeOne();  // j!·a^j
  for (int j = 0; j <= n; ++j) {
    CasChargeIntegrationStep();
    ExprNode* dj = CasDiv(CasSubstituteAndReeval(C(d), x, x0), C(scale));
    if (!CasIsZero(dj)) {
      const int r = 2 * j + k + 2;  // odd, never 0
      ExprNode* term = CasDiv(CasMul(CasMakeTwo(), dj), CasMul(C(a), Int(r)));
      result = CasAdd(result, CasMul(term, HalfPower(q, r)));
    } else {
      CasFreeTree(dj);
    }
    scale = CasMul(scale, CasMul(Int(j + 1), C(a)));
    if (j < n) d = CasDifferentiate(d, x);
  }
  CasFreeTree(scale);
  CasFreeTree(x0);
  CasFreeTree(d);
  return result;
}

// P·(x + h)·S + r: S and r of P divided by x + h.
void DivideByLinear(Poly p, const ExprNode* h, Poly* s, ExprNode** r) {
  const int n = p.Degree();
  ExprNode* carry = CasMakeZero();
  for (int j = n; j >= 0; --j) {
    ExprNode* v = CasAdd(p.At(j), CasMul(CasMul(CasMakeMinusOne(), C(h)), carry));
    if (j == 0) {
      *r = v;
      carry = nullptr;
    } else {
      s->Add(j - 1, C(v));
      carry = v;
    }
  }
  if (n < 0) *r = carry;
}

}  // namespace

ExprNode* CasIntegrateRadicalPower(const ExprNode* term, const ExprNode* x) {
  if (!Holds(term, x) || CasCountNodes(term) > kNodeLimit) return nullptr;
  CasChargeIntegrationStep();
  ExprNode* constant = CasMakeOne();
  ExprNode* poly = CasMakeOne();
  const ExprNode* root = nullptr;
  const ExprNode* linear = nullptr;  // the base of a factor (g·x + h)^−1
  int k = 0;
  bool shape = true;
  const int n = term->op == kOpProduct ? term->argc : 1;
  for (int i = 0; i < n && shape; ++i) {
    const ExprNode* f = term->op == kOpProduct ? CasGetArg(term, i) : term;
    const bool power = f->op == kOpPower && f->argc == 2;
    const ExprNode* base = power ? CasGetArg(f, 0) : nullptr;
    const bool polyBase = power && CasIsPolynomialInVar(base, x);
    int twice = 0;
    if (power && !root && polyBase && Holds(base, x)) {
      ExprNode* t = CasMul(CasMakeTwo(), C(CasGetArg(f, 1)));
      if (!SmallInteger(t, &twice) || twice % 2 == 0) twice = 0;
      CasFreeTree(t);
    }
    if (!Holds(f, x)) {
      constant = CasMul(constant, C(f));
    } else if (twice != 0) {
      const int degree = CasDegreeIn(base, x);
      if ((degree != 1 && degree != 2) || twice > kMaxOddPower || twice < -kMaxOddPower) shape = false;
      root = f;
      k = twice;
    } else if (CasIsPolynomialInVar(f, x)) {
      poly = CasMul(poly, C(f));
    } else if (!linear && polyBase && CasIsMinusOne(CasGetArg(f, 1)) && CasDegreeIn(base, x) == 1) {
      linear = base;
    } else {
      shape = false;
    }
  }
  ExprNode* result = nullptr;
  Poly qc;
  if (shape && root && Coefficients(CasGetArg(root, 0), x, &qc)) {
    const ExprNode* q = CasGetArg(root, 0);
    const int degree = qc.Degree();
    bool numeric = true;
    for (ExprNode* t : qc.c) numeric = numeric && IsNumber(t);
    // The linear factor made monic: (g·x + h)^−1 = (1/g)·(x + h/g)^−1.
    ExprNode* h = nullptr;
    ExprNode* g = nullptr;
    if (linear && LinearIn(linear, x, &g, &h)) {
      h = CasEval(CasDiv(h, C(g)));
      constant = CasDiv(constant, g);
    } else if (linear) {
      numeric = false;
    }
    if (!numeric) {
      // Symbolic radicands: the signs the closed forms need are unknown.
    } else if (degree == 1) {
      if (!h) {
        result = PolyTimesLinearRoot(poly, k, q, qc.c[1], qc.c[0], x);
      } else if (k == -1 && !Holds(poly, x)) {
        result = Times(C(poly), OverLinearTimesSqrtLinear(h, q, qc.c[1], qc.c[0]));
      }
    } else if (degree == 2) {
      Quadratic quad{q, qc.c[2], qc.c[1], qc.c[0], x};
      ExprNode* delta = Settled(CasSub(CasMul(Int(4), CasMul(C(quad.a), C(quad.c))), CasMul(C(quad.b), C(quad.b))));
      Poly p;
      if (CasIsZero(delta)) {
        // Q = a·(x + b/2a)²: its root is an absolute value, left to the other rules.
      } else if (k >= -1) {
        ExprNode* b = CasMul(C(poly), k >= 1 ? CasPow(C(q), Int((k + 1) / 2)) : CasMakeOne());
        if (Coefficients(b, x, &p)) {
          if (!h) {
            result = PolyOverSqrtQuadratic(std::move(p), quad);
          } else {
            Poly s;
            ExprNode* r = nullptr;
            DivideByLinear(std::move(p), h, &s, &r);
            result = s.Degree() >= 0 ? PolyOverSqrtQuadratic(std::move(s), quad) : CasMakeZero();
            if (!CasIsZero(r))
              result = Sum(result, Times(C(r), OverLinearTimesSqrt(h, quad)));
            CasFreeTree(r);
          }
        }
        CasFreeTree(b);
      } else if (!h && Coefficients(poly, x, &p)) {
        result = PolyOverPower(std::move(p), (-k - 1) / 2, quad, delta);
      }
      CasFreeTree(delta);
    }
    CasFreeTree(h);
  }
  CasFreeTree(poly);
  if (result) result = CasMul(constant, result);
  else CasFreeTree(constant);
  return result;
}

namespace {

// Q = base of r = Q^(1/2) collected, and P's coefficients.
bool RootAndPoly(const ExprNode* p, const ExprNode* x, const ExprNode* r, int degree, Poly* qc, Poly* pc) {
  if (!r || r->op != kOpPower || r->argc != 2 || !CasIsHalf(CasGetArg(r, 1))) return false;
  return Coefficients(CasGetArg(r, 0), x, qc) && qc->Degree() == degree && Coefficients(p, x, pc);
}

}  // namespace

ExprNode* CasIntegratePolyOverSqrtLinear(const ExprNode* p, const ExprNode* x, const ExprNode* r, const ExprNode* a) {
  Poly qc, pc;
  if (!RootAndPoly(p, x, r, 1, &qc, &pc)) return nullptr;
  // T = t·x^j·R with t = c/((j + 1/2)·a) takes away R·T' = t·((j + 1/2)·a·x^j + j·b·x^(j−1)).
  Poly v;
  for (int j = pc.Degree(); j >= 0; --j) {
    CasChargeIntegrationStep();
    ExprNode* t = Settled(CasDiv(pc.At(j), CasMul(CasMakeFraction(static_cast<int16_t>(2 * j + 1), 2), C(a))));
    if (j >= 1) pc.Add(j - 1, CasMul(CasMul(CasMakeMinusOne(), C(t)), CasMul(Int(j), C(qc.c[0]))));
    v.Add(j, t);
  }
  // V·R written in powers of u = Q: V(x) = Σ w_j·u^j by Horner's rule with
  // x = (u − b)/a, so the answer reads Σ w_j·Q^(j + 1/2).
  Poly w;
  for (int i = v.Degree(); i >= 0; --i) {
    Poly next;
    for (int k = w.Degree() + 1; k >= 0; --k) {
      ExprNode* value = CasSub(k >= 1 ? w.At(k - 1) : CasMakeZero(), CasMul(C(qc.c[0]), w.At(k)));
      next.Add(k, Settled(CasDiv(value, C(a))));
    }
    next.Add(0, v.At(i));
    w = std::move(next);
  }
  ExprNode* result = CasMakeZero();
  for (int j = 0; j <= w.Degree(); ++j) {
    if (CasIsZero(w.c[j])) continue;
    result = CasAdd(result, CasMul(w.At(j), HalfPower(CasGetArg(r, 0), 2 * j + 1)));
  }
  return result;
}

ExprNode* CasIntegratePolyOverSqrtQuadratic(const ExprNode* p, const ExprNode* x, const ExprNode* r,
                                            const ExprNode* a) {
  Poly qc, pc;
  if (!RootAndPoly(p, x, r, 2, &qc, &pc)) return nullptr;
  Quadratic quad{CasGetArg(r, 0), a, qc.c[1], qc.c[0], x};
  return PolyOverSqrtQuadratic(std::move(pc), quad);
}
