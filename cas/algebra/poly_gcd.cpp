// Polynomial gcd and lcm: pseudo-division, exact division, contents, the
// subresultant gcd, the structural gcd of products and powers, the commands
// and the cancellation of fractions.
#include "cas/algebra/poly_gcd.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor_multi.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpAbs = 16;

ExprNode* Zero() { return CasIntegerFromByte(0); }
ExprNode* One() { return CasIntegerFromByte(1); }
bool IsIntegerOne(const ExprNode* t) { return t && t->op == kOpInteger && CasIsOne(t); }
bool IsIntegerZero(const ExprNode* t) { return t && t->op == kOpInteger && CasIsZero(t); }
bool IsEmpty(const ExprNode* list) { return CasPolyTermCount(list) == 0; }

ExprNode* Expand(ExprNode* t) { return CasEvalAndExpand(t); }

// Coefficients by exponent (owned, never zero), and back to a list. The
// division loops touch only the terms present, so a sparse polynomial of high
// degree costs its term count, not its degree.
using Sparse = std::map<int, ExprNode*>;

Sparse ToSparse(ExprNode* list) {
  CasPolyExprDegree(list);  // the 16-bit rule before anything is read
  Sparse d;
  if (!IsEmpty(list))
    while (list->argc > 0) {
      ExprNode* term = CasPopFirstArg(list);
      const int e = BigIntToInt(CasLeafBigInt(CasTermExponent(term)));
      d[e] = CasPopLastArg(term);
      CasFreeTree(term);
    }
  CasFreeTree(list);
  return d;
}

// The list of the terms of exponent from and above (the others freed); d is emptied.
ExprNode* FromSparse(Sparse& d, int from = 0) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (auto it = d.rbegin(); it != d.rend(); ++it) {
    if (it->first < from || CasIsZero(it->second))
      CasFreeTree(it->second);
    else
      CasAppendArg(list, CasMakeTermAt(it->first, it->second));
  }
  d.clear();
  return list;
}

void FreeSparse(Sparse& d) {
  for (auto& [e, c] : d) CasFreeTree(c);
  d.clear();
}

ExprNode* Take(Sparse& d, int e) {
  auto it = d.find(e);
  if (it == d.end()) return nullptr;
  ExprNode* c = it->second;
  d.erase(it);
  return c;
}

// Stores c at e unless it is zero or an error node (*error then set).
void Store(Sparse& d, int e, ExprNode* c, bool* error) {
  if (CasIsErrorNode(c)) {
    if (error) *error = true;
    CasFreeTree(c);
    return;
  }
  if (CasIsZero(c)) {
    CasFreeTree(c);
    return;
  }
  d[e] = c;
}

// The one-term list {{0, c}}, or the empty list for a zero c.
ExprNode* ConstantList(ExprNode* c) {
  ExprNode* list = CasNewNode(kOpList, 0);
  if (CasIsZero(c))
    CasFreeTree(c);
  else
    CasAppendArg(list, CasMakeTermAt(0, c));
  return list;
}

// The pseudo-division loops: for k from deg A − deg B down to 0, every
// coefficient of A below n + k becomes v·o − h·w (v the divisor's leading
// coefficient, h the coefficient of A at n + k, w the divisor's coefficient
// at j − k); the terms at n + k and above leave A, the quotient terms
// h·v^k going to q when given. Error coefficients set *error and are dropped.
void PseudoReduce(Sparse& a, const Sparse& b, int m, int n, Sparse* q, bool* error) {
  const ExprNode* v = b.at(n);
  const bool monic = IsIntegerOne(v);
  for (int k = m - n; k >= 0; --k) {
    CasCheckBreak();
    ExprNode* h = Take(a, n + k);
    if (q && h) Store(*q, k, Expand(CasMul(CasCopyTree(h), CasPow(CasCopyTree(v), CasIntegerFromInt(k)))), nullptr);
    if (!monic) {
      for (auto it = a.begin(); it != a.end() && it->first < n + k;) {
        ExprNode* d = Expand(CasMul(CasCopyTree(v), it->second));
        if (CasIsErrorNode(d) || CasIsZero(d)) {
          if (CasIsErrorNode(d) && error) *error = true;
          CasFreeTree(d);
          it = a.erase(it);
        } else {
          it->second = d;
          ++it;
        }
      }
    }
    if (h) {
      for (auto it = b.begin(); it != b.end() && it->first < n; ++it) {
        const int j = it->first + k;
        ExprNode* o = Take(a, j);
        Store(a, j, Expand(CasSub(o ? o : Zero(), CasMul(CasCopyTree(h), CasCopyTree(it->second)))), error);
      }
      CasFreeTree(h);
    }
  }
}

// --- The remainder sequence in integer arithmetic ---
//
// Lists whose coefficients are integer polynomials in names run the sequence
// on exact integer polynomials (the main variable's exponent first), where a
// step costs integer operations instead of the simplifier's work on trees. The
// sequence's polynomials are the same either way, so its result, sign
// included, is the one the tree arithmetic gives.

using Multi = CasMultiPoly;
using Exps = std::vector<int>;

int MainDegree(const Multi& a) { return a.terms.empty() ? -1 : a.terms.rbegin()->first[0]; }

void AddInto(Multi& a, const Exps& e, CasBig c) {
  if (c.IsZero()) return;
  auto [it, inserted] = a.terms.try_emplace(e, std::move(c));
  if (inserted) return;
  it->second = it->second + c;
  if (it->second.IsZero()) a.terms.erase(it);
}

bool Overflowed(const Multi& a) {
  for (const auto& [e, c] : a.terms)
    if (BigIntIsSpecial(c.Get())) return true;
  return false;
}

// The coefficient of the main variable's power k, as a polynomial with that exponent 0.
Multi MainCoeff(const Multi& a, int k) {
  Multi r;
  r.count = a.count;
  Exps low(static_cast<size_t>(a.count), 0);
  low[0] = k;
  for (auto it = a.terms.lower_bound(low); it != a.terms.end() && it->first[0] == k; ++it) {
    Exps e = it->first;
    e[0] = 0;
    r.terms.emplace(std::move(e), it->second);
  }
  return r;
}

// a / d known to divide exactly; false when a leading term does not divide.
bool DivideExactly(const Multi& a, const Multi& d, Multi* q) {
  q->count = a.count;
  q->terms.clear();
  if (d.terms.empty()) return false;
  Multi r = a;
  const auto& [de, dc] = *d.terms.rbegin();
  while (!r.terms.empty()) {
    CasCheckBreak();
    const auto& [re, rc] = *r.terms.rbegin();
    Exps e(re.size());
    for (size_t i = 0; i < re.size(); ++i) {
      e[i] = re[i] - de[i];
      if (e[i] < 0) return false;
    }
    BigInt* rem = nullptr;
    CasBig c(BigIntDivMod(rc.Dup(), dc.Dup(), &rem));
    const bool exact = BigIntCompareByte(rem, 0) == 0 && !BigIntIsSpecial(rem);
    BigIntFree(rem);
    if (!exact || BigIntIsSpecial(c.Get())) return false;
    for (const auto& [te, tc] : d.terms) {
      Exps f = te;
      for (size_t i = 0; i < f.size(); ++i) f[i] += e[i];
      AddInto(r, f, -(tc * c));
    }
    AddInto(*q, e, std::move(c));
  }
  return true;
}

// r − h·b·x^k written into r: a step of the division without copies of r
// (x^300 − 1 by x^2 − 1 takes 150 of them).
void SubtractShiftedProduct(Multi& r, const Multi& h, const Multi& b, int k) {
  Exps e(static_cast<size_t>(r.count), 0);
  for (const auto& [eh, ch] : h.terms) {
    for (const auto& [eb, cb] : b.terms) {
      for (size_t i = 0; i < e.size(); ++i) e[i] = eh[i] + eb[i];
      e[0] += k;
      AddInto(r, e, -(ch * cb));
    }
  }
}

// lc(b)^(deg a − deg b + 1)·a mod b in the main variable (deg a ≥ deg b ≥ 1).
Multi PseudoRemainderMulti(const Multi& a, const Multi& b) {
  const int n = MainDegree(b);
  const Multi v = MainCoeff(b, n);
  const bool monic = v.terms.size() == 1 && v.terms.begin()->second.IsOne() &&
                     std::all_of(v.terms.begin()->first.begin(), v.terms.begin()->first.end(), [](int e) { return e == 0; });
  Multi r = a;
  for (int k = MainDegree(a) - n; k >= 0; --k) {
    CasCheckBreak();
    if (MainDegree(r) == n + k) {
      const Multi h = MainCoeff(r, n + k);
      if (!monic) r = CasMultiMul(v, r);
      SubtractShiftedProduct(r, h, b, k);
    } else if (!monic) {
      r = CasMultiMul(v, r);
    }
  }
  return r;
}

// The names of the coefficients of list, appended to names (no repeats); false for any other kernel.
bool CoefficientNames(const ExprNode* list, std::vector<ExprNode*>* names) {
  bool ok = true;
  CasTermWalk walk;
  for (ExprNode* t = CasPolyExprFirstTerm(list, &walk); t && ok; t = CasPolyExprNextTerm(&walk)) {
    ExprNode* kernels = CasKernels(CasTermCoeff(t));
    CasForEachArg(kernels, [&](const ExprNode* k) {
      if (k->op != kOpName) {
        ok = false;
        return;
      }
      for (const ExprNode* n : *names)
        if (CasTreesEqual(n, k)) return;
      names->push_back(CasCopyTree(k));
    });
    CasFreeTree(kernels);
  }
  return ok;
}

bool ListToMulti(const ExprNode* list, const std::vector<const ExprNode*>& names, Multi* out) {
  out->count = static_cast<int>(names.size()) + 1;
  out->terms.clear();
  CasTermWalk walk;
  for (ExprNode* t = CasPolyExprFirstTerm(list, &walk); t; t = CasPolyExprNextTerm(&walk)) {
    const int k = BigIntToInt(CasLeafBigInt(CasTermExponent(t)));
    Multi c;
    if (!CasMultiPolyFromExpr(CasTermCoeff(t), names, &c)) return false;
    for (auto& [e, v] : c.terms) {
      Exps f(static_cast<size_t>(out->count), 0);
      f[0] = k;
      for (size_t i = 0; i < e.size(); ++i) f[i + 1] = e[i];
      AddInto(*out, f, v);
    }
  }
  return true;
}

ExprNode* MultiToList(const Multi& a, const std::vector<const ExprNode*>& names) {
  ExprNode* list = CasNewNode(kOpList, 0);
  auto it = a.terms.rbegin();
  while (it != a.terms.rend()) {
    const int k = it->first[0];
    Multi c;
    c.count = a.count - 1;
    for (; it != a.terms.rend() && it->first[0] == k; ++it)
      c.terms.emplace(Exps(it->first.begin() + 1, it->first.end()), it->second);
    CasAppendArg(list, CasMakeTermAt(k, CasMultiPolyToExpr(c, names)));
  }
  return list;
}

// The loop below on integer polynomials: true with *out (a list) when a and b
// (borrowed) qualify and no integer overflowed; *out is CasPolyOne() where the
// loop gives it.
bool IntegerSubresultantLoop(const ExprNode* a, const ExprNode* b, ExprNode** out) {
  std::vector<ExprNode*> owned;
  const bool names = CoefficientNames(a, &owned) && CoefficientNames(b, &owned);
  std::vector<const ExprNode*> vars(owned.begin(), owned.end());
  Multi pa, pb;
  const bool ok = names && ListToMulti(a, vars, &pa) && ListToMulti(b, vars, &pb);
  auto finish = [&](bool result) {
    for (ExprNode* n : owned) CasFreeTree(n);
    return result;
  };
  if (!ok) return finish(false);
  Multi one;
  one.count = pa.count;
  one.terms.emplace(Exps(static_cast<size_t>(pa.count), 0), CasBig::Of(1));
  auto power = [&](const Multi& x, int k) {
    Multi p = one;
    for (int i = 0; i < k; ++i) p = CasMultiMul(p, x);
    return p;
  };
  Multi g = one;
  Multi h = one;
  int delta = MainDegree(pa) - MainDegree(pb);
  for (;;) {
    CasCheckBreak();
    Multi r = PseudoRemainderMulti(pa, pb);
    if (Overflowed(r)) return finish(false);
    if (r.terms.empty()) {
      *out = MultiToList(pb, vars);
      return finish(true);
    }
    if (MainDegree(r) == 0) {
      *out = CasPolyOne();
      return finish(true);
    }
    Multi q;
    if (!DivideExactly(r, CasMultiMul(g, power(h, delta)), &q)) return finish(false);
    g = MainCoeff(pb, MainDegree(pb));
    if (delta == 1) {
      h = g;
    } else if (delta > 1) {
      Multi next;
      if (!DivideExactly(power(g, delta), power(h, delta - 1), &next)) return finish(false);
      h = std::move(next);
    }
    if (Overflowed(q) || Overflowed(g) || Overflowed(h)) return finish(false);
    pa = std::move(pb);
    pb = std::move(q);
    delta = MainDegree(pa) - MainDegree(pb);
  }
}

// The subresultant remainder sequence on primitive lists of degree ≥ 2 in B.
ExprNode* SubresultantLoop(ExprNode* a, ExprNode* b) {
  ExprNode* fast = nullptr;
  if (IntegerSubresultantLoop(a, b, &fast)) {
    CasFreeTree(a);
    CasFreeTree(b);
    return fast;
  }
  ExprNode* g = One();
  ExprNode* h = One();
  int delta = CasPolyExprDegree(a) - CasPolyExprDegree(b);
  for (;;) {
    CasCheckBreak();
    bool error = false;
    ExprNode* r = CasPolyPseudoRemainder(a, CasCopyTree(b), &error);
    if (error || (!IsEmpty(r) && CasPolyExprDegree(r) == 0)) {
      CasFreeTree(r);
      CasFreeTree(b);
      CasFreeTree(g);
      CasFreeTree(h);
      return CasPolyOne();
    }
    if (IsEmpty(r)) {
      CasFreeTree(r);
      CasFreeTree(g);
      CasFreeTree(h);
      return b;
    }
    r = CasPolyDivideCoeffsExact(r, Expand(CasMul(CasCopyTree(g), CasPow(CasCopyTree(h), CasIntegerFromInt(delta)))));
    CasFreeTree(g);
    g = CasPolyExprLeadCoeff(b);
    if (delta == 1) {
      CasFreeTree(h);
      h = CasCopyTree(g);
    } else if (delta > 1) {
      ExprNode* num = Expand(CasPow(CasCopyTree(g), CasIntegerFromInt(delta)));
      ExprNode* den = Expand(CasPow(h, CasIntegerFromInt(delta - 1)));
      h = CasExactDivide(num, den);
    }
    a = b;
    b = r;
    delta = CasPolyExprDegree(a) - CasPolyExprDegree(b);
  }
}

bool IsPowerWithExponentInRange(const ExprNode* t) {
  if (!t || t->op != kOpPower || t->argc != 2) return false;
  const ExprNode* e = CasGetArg(t, 1);
  return e->op == kOpInteger && CasNumberSign(e) > 0 && BigIntCompareInt(CasLeafBigInt(e), kCasMaxPolyDegree) != 1;
}

int ExponentOf(const ExprNode* power) { return BigIntToInt(CasLeafBigInt(CasGetArg(power, 1))); }

ExprNode* GcdProduct(ExprNode** a, ExprNode** b);
ExprNode* GcdPowerPower(ExprNode** a, ExprNode** b);
ExprNode* GcdPowerOther(ExprNode** a, ExprNode** b);

// One side an integer, the other not: true when the other's integer content, once
// expanded, has no factor in common with it, so that the cofactors are the two sides
// as they are (one expansion instead of three and the gcd's own dispatch: a product's
// integer denominator meets each of its factors and sums here). A side that expands
// to a number or an error is left to the general rule.
bool CoprimeToInteger(const ExprNode* a, const ExprNode* b) {
  const ExprNode* n = a->op == kOpInteger ? a : b;
  if (CasIsZero(n)) return false;
  ExprNode* e = Expand(CasCopyTree(a->op == kOpInteger ? b : a));
  if (CasIsErrorNode(e) || CasIsNumber(e)) {
    CasFreeTree(e);
    return false;
  }
  ExprNode* content = CasTreeIntegerContent(e);
  BigInt* g = BigIntGcd(BigIntCopy(CasLeafBigInt(n)), BigIntCopy(CasLeafBigInt(content)));
  CasFreeTree(content);
  const bool one = BigIntCompareSmall(g, 1) == 0;
  BigIntFree(g);
  return one;
}

// t as c1·x + c0 in one name x with small integer coefficients (a bare name, a name
// times an integer, either plus an integer).
bool SmallLinear(const ExprNode* t, const ExprNode** x, int64_t* c1, int64_t* c0) {
  auto small = [](const ExprNode* n, int64_t* v) {
    if (n->op != kOpInteger || BigIntCompareMagnitudeInt(CasLeafBigInt(n), 0x7FFFFFFF) == 1) return false;
    *v = BigIntToInt(CasLeafBigInt(n));
    return true;
  };
  auto term = [&](const ExprNode* n) {
    if (n->op == kOpName) {
      if (*x) return false;
      *x = n;
      *c1 = 1;
      return true;
    }
    if (n->op == kOpProduct && n->argc == 2 && CasGetArg(n, 1)->op == kOpName) {
      if (*x || !small(CasFirst(n), c1)) return false;
      *x = CasGetArg(n, 1);
      return true;
    }
    int64_t v = 0;
    if (!small(n, &v)) return false;
    *c0 += v;
    return true;
  };
  *x = nullptr;
  *c1 = 0;
  *c0 = 0;
  if (t->op == kOpSum) {
    if (t->argc != 2) return false;
    bool ok = true;
    CasForEachArg(t, [&](const ExprNode* n) { ok = ok && term(n); });
    return ok && *x && *c1 != 0;
  }
  return term(t) && *x && *c1 != 0;
}

// Two linear polynomials in one name with no common integer content and not
// proportional: their gcd is 1, known without expanding them and without a remainder
// sequence (a common denominator of 1/x and 1/(x + 1) asked that twice per term).
bool CoprimeLinear(const ExprNode* a, const ExprNode* b) {
  const ExprNode *x = nullptr, *y = nullptr;
  int64_t a1 = 0, a0 = 0, b1 = 0, b0 = 0;
  if (!SmallLinear(a, &x, &a1, &a0) || !SmallLinear(b, &y, &b1, &b0) || !CasTreesEqual(x, y)) return false;
  return a1 * b0 != a0 * b1 && std::gcd(std::gcd(a1, a0), std::gcd(b1, b0)) == 1;
}

// t (an expanded sum, a term or a number) as Σ c_k·x^k in the one name x, each c_k an
// integer of 31 bits and each k below 64, the coefficients reduced modulo m.
bool SmallPolynomialModulo(const ExprNode* t, const ExprNode* x, uint64_t m, std::vector<uint64_t>* c) {
  auto residue = [m](const ExprNode* n, uint64_t* r) {
    if (n->op != kOpInteger || BigIntCompareMagnitudeInt(CasLeafBigInt(n), 0x7FFFFFFF) == 1) return false;
    const int64_t v = BigIntToInt(CasLeafBigInt(n));
    *r = static_cast<uint64_t>(v % static_cast<int64_t>(m) + static_cast<int64_t>(m)) % m;
    return true;
  };
  auto term = [&](const ExprNode* n) {
    uint64_t coefficient = 1;
    if (n->op == kOpInteger) {
      if (!residue(n, &coefficient)) return false;
      if (c->empty()) c->resize(1, 0);
      (*c)[0] = ((*c)[0] + coefficient) % m;
      return true;
    }
    if (n->op == kOpProduct && n->argc == 2) {
      if (!residue(CasFirst(n), &coefficient)) return false;
      n = CasGetArg(n, 1);
    }
    int k = 1;
    if (n->op == kOpPower && n->argc == 2) {
      const ExprNode* e = CasGetArg(n, 1);
      if (e->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(e)) || BigIntCompareMagnitudeInt(CasLeafBigInt(e), 63) == 1)
        return false;
      k = BigIntToInt(CasLeafBigInt(e));
      n = CasFirst(n);
    }
    if (n->op != kOpName || !CasTreesEqual(n, x)) return false;
    if (c->size() <= static_cast<size_t>(k)) c->resize(k + 1, 0);
    (*c)[k] = ((*c)[k] + coefficient) % m;
    return true;
  };
  c->clear();
  if (t->op != kOpSum) return term(t);
  bool ok = true;
  CasForEachArg(t, [&](const ExprNode* n) { ok = ok && term(n); });
  return ok;
}

// a primitive linear polynomial c1·x + c0 in one name and b a polynomial in that name
// with small integer coefficients that is not 0 at x = -c0/c1: a, irreducible and
// primitive, does not divide b, so their gcd is 1 (a common denominator met this for
// every factor of the denominator against the numerator, each time a remainder
// sequence). The value is taken modulo a prime: not 0 there, it is not 0.
bool LinearNotDividing(const ExprNode* a, const ExprNode* b) {
  constexpr uint64_t kPrime = 2147483647;  // 2^31 - 1
  const ExprNode* x = nullptr;
  int64_t c1 = 0, c0 = 0;
  if (!SmallLinear(a, &x, &c1, &c0) || std::gcd(c1, c0) != 1) return false;
  std::vector<uint64_t> c;
  if (!SmallPolynomialModulo(b, x, kPrime, &c) || c.size() < 2) return false;
  auto reduce = [](int64_t v) { return static_cast<uint64_t>(v % static_cast<int64_t>(kPrime) + static_cast<int64_t>(kPrime)) % kPrime; };
  const uint64_t slope = reduce(c1);
  if (slope == 0) return false;
  uint64_t inverse = 1;
  for (uint64_t base = slope, e = kPrime - 2; e; e >>= 1, base = base * base % kPrime)
    if (e & 1) inverse = inverse * base % kPrime;
  const uint64_t root = reduce(-c0) * inverse % kPrime;
  uint64_t value = 0;
  for (size_t k = c.size(); k-- > 0;) value = (value * root + c[k]) % kPrime;
  return value != 0;
}

ExprNode* Cofactors(ExprNode** a, ExprNode** b) {
  CasDepthGuard guard;
  CasCheckBreak();
  if ((*a)->op == kOpProduct) return GcdProduct(a, b);
  if (IsPowerWithExponentInRange(*a)) {
    if ((*b)->op == kOpProduct) return GcdProduct(b, a);
    if (IsPowerWithExponentInRange(*b)) return GcdPowerPower(a, b);
    return GcdPowerOther(a, b);
  }
  if ((*b)->op == kOpProduct) return GcdProduct(b, a);
  if (IsPowerWithExponentInRange(*b)) return GcdPowerOther(b, a);
  if (((*a)->op == kOpInteger) != ((*b)->op == kOpInteger) && CoprimeToInteger(*a, *b)) return One();
  if (CoprimeLinear(*a, *b) || LinearNotDividing(*a, *b) || LinearNotDividing(*b, *a)) return One();
  ExprNode* ea = Expand(CasCopyTree(*a));
  ExprNode* eb = Expand(CasCopyTree(*b));
  if (CasIsErrorNode(ea) || CasIsErrorNode(eb)) {
    CasFreeTree(*a);
    CasFreeTree(*b);
    if (CasIsErrorNode(ea)) {
      *a = ea;
      CasFreeTree(eb);
    } else {
      *a = eb;
      CasFreeTree(ea);
    }
    *b = One();
    return Zero();
  }
  ExprNode* g = CasExprGcd(CasCopyTree(ea), CasCopyTree(eb));
  if (IsIntegerOne(g)) {
    CasFreeTree(ea);
    CasFreeTree(eb);
    return g;
  }
  CasFreeTree(*a);
  CasFreeTree(*b);
  *a = CasExactDivide(ea, CasCopyTree(g));
  *b = CasExactDivide(eb, CasCopyTree(g));
  return g;
}

// a a product: each factor against b, which becomes its cofactor step by step.
ExprNode* GcdProduct(ExprNode** a, ExprNode** b) {
  std::vector<ExprNode*> factors = CasTakeArgVector(*a);
  CasFreeTree(*a);
  ExprNode* gcd = One();
  ExprNode* cofactor = One();
  for (ExprNode* f : factors) {
    if (IsIntegerOne(*b) && CasIsRealNumber(*b)) {
      cofactor = CasMul(cofactor, f);
      continue;
    }
    ExprNode* g = Cofactors(&f, b);
    cofactor = CasMul(cofactor, f);
    if (CasIsErrorNode(cofactor)) {
      CasFreeTree(gcd);
      *a = cofactor;
      CasFreeTree(g);
      return Zero();
    }
    gcd = CasMul(gcd, g);
  }
  *a = cofactor;
  return gcd;
}

// p^e against c: matched up to e times, stopping at the first gcd 1.
ExprNode* GcdPowerOther(ExprNode** a, ExprNode** b) {
  ExprNode* p = nullptr;
  ExprNode* k = nullptr;
  CasSplitBinary(*a, &p, &k);
  const int e = BigIntToInt(CasLeafBigInt(k));
  CasFreeTree(k);
  ExprNode* gcd = One();
  ExprNode* cofactor = One();
  int i = 0;
  while (i < e) {
    ExprNode* copy = CasCopyTree(p);
    ExprNode* g = Cofactors(&copy, b);
    if (IsIntegerOne(g) || IsIntegerZero(g)) {
      CasFreeTree(g);
      CasFreeTree(copy);
      break;
    }
    gcd = CasMul(gcd, g);
    cofactor = CasMul(cofactor, copy);
    ++i;
  }
  *a = CasMul(cofactor, CasPow(p, CasIntegerFromInt(e - i)));
  return gcd;
}

// p^e against q^f: the bases matched once, the gcd raised, the rest of the higher power matched again.
ExprNode* GcdPowerPower(ExprNode** a, ExprNode** b) {
  if (ExponentOf(*a) > ExponentOf(*b)) return GcdPowerPower(b, a);
  ExprNode* p = nullptr;
  ExprNode* kp = nullptr;
  ExprNode* q = nullptr;
  ExprNode* kq = nullptr;
  CasSplitBinary(*a, &p, &kp);
  CasSplitBinary(*b, &q, &kq);
  const int e = BigIntToInt(CasLeafBigInt(kp));
  const int f = BigIntToInt(CasLeafBigInt(kq));
  CasFreeTree(kp);
  CasFreeTree(kq);
  ExprNode* qOriginal = CasCopyTree(q);
  ExprNode* g = Cofactors(&p, &q);
  *a = CasPow(p, CasIntegerFromInt(e));
  if (IsIntegerOne(g) || IsIntegerZero(g)) {
    *b = CasPow(q, CasIntegerFromInt(f));
    CasFreeTree(qOriginal);
    return g;
  }
  *b = CasPow(q, CasIntegerFromInt(e));
  ExprNode* gcd = CasPow(g, CasIntegerFromInt(e));
  if (f > e) {
    ExprNode* rest = CasPow(qOriginal, CasIntegerFromInt(f - e));
    ExprNode* g2 = Cofactors(&rest, a);
    gcd = CasMul(gcd, g2);
    *b = CasMul(*b, rest);
  } else {
    CasFreeTree(qOriginal);
  }
  return gcd;
}

// gcd(n, content of the other) for an integer n.
ExprNode* GcdWithInteger(ExprNode* n, ExprNode* other) {
  ExprNode* content = CasTreeIntegerContent(Expand(other));
  if (content->op != kOpInteger) {
    CasFreeTree(content);
    CasFreeTree(n);
    return One();
  }
  BigInt* g = BigIntGcd(BigIntCopy(CasLeafBigInt(n)), BigIntCopy(CasLeafBigInt(content)));
  CasFreeTree(n);
  CasFreeTree(content);
  return CasIntegerFromBigIntTake(g);
}

ExprNode* UndefinedNode() { return CasNewNode(kOpUndefinedName, 0); }

bool IsUnsignedInfinity(const ExprNode* t) { return CasIsUnsignedInfinity(t); }
bool IsUndefinedOrError(const ExprNode* t) { return CasIsErrorNode(t) || t->op == kOpUndefinedName; }

// Steps shared by gcd and lcm before their own rules: matrices 43, the
// argument preparation, held nodes released. True when *node is the result.
bool PrepareGcdNode(ExprNode** node) {
  ExprNode* n = *node;
  if (n->argc != 2) {
    *node = CasFailWithError(n, kCasArgCount);
    return true;
  }
  if (CasGetArg(n, 0)->op == kOpMatrix || CasGetArg(n, 1)->op == kOpMatrix) {
    *node = CasFailWithError(n, kCasWrongType);
    return true;
  }
  if (CasCheckBinaryArgsNoRel(node)) return true;
  if (CasInAppEval()) return true;
  if (CasContainsOp2(*node, kOpHold, kOpHeldProduct)) {
    *node = CasEval(CasReleaseHeldNodes(*node));
    return true;
  }
  return false;
}

}  // namespace

// --- Term lists ---

ExprNode* CasPolyPseudoRemainder(ExprNode* a, ExprNode* b, bool* error) {
  const int n = CasPolyExprDegree(b);
  const int m = CasPolyExprDegree(a);
  if (IsEmpty(b) || n == 0) {
    CasFreeTree(a);
    CasFreeTree(b);
    return CasNewNode(kOpList, 0);
  }
  if (n == 1 && b->argc == 1 && IsIntegerOne(CasTermCoeff(CasFirst(b)))) {
    // The divisor is the main variable: the remainder is the constant term.
    CasFreeTree(b);
    Sparse da = ToSparse(a);
    ExprNode* constant = Take(da, 0);
    FreeSparse(da);
    if (constant) da[0] = constant;
    return FromSparse(da);
  }
  if (m < n) {
    CasFreeTree(b);
    return a;
  }
  Sparse da = ToSparse(a);
  Sparse db = ToSparse(b);
  PseudoReduce(da, db, m, n, nullptr, error);
  FreeSparse(db);
  return FromSparse(da);
}

ExprNode* CasPolyPseudoDivide(ExprNode* a, ExprNode* b, ExprNode** remainder, ExprNode** factor) {
  const int n = CasPolyExprDegree(b);
  const int m = CasPolyExprDegree(a);
  ExprNode* v = CasPolyExprLeadCoeff(b);
  if (m < n || IsEmpty(a) || IsEmpty(b)) {
    CasFreeTree(b);
    CasFreeTree(v);
    *remainder = a;
    *factor = One();
    return CasNewNode(kOpList, 0);
  }
  if (n == 0) {
    CasFreeTree(b);
    *remainder = CasNewNode(kOpList, 0);
    *factor = CasEval(CasPow(CasCopyTree(v), CasIntegerFromInt(m + 1)));
    return CasPolyScaleCoeffs(a, CasPow(v, CasIntegerFromInt(m)));
  }
  Sparse da = ToSparse(a);
  Sparse db = ToSparse(b);
  Sparse dq;
  PseudoReduce(da, db, m, n, &dq, nullptr);
  FreeSparse(db);
  *remainder = FromSparse(da);
  *factor = CasEval(CasPow(v, CasIntegerFromInt(m - n + 1)));
  return FromSparse(dq);
}

ExprNode* CasPolyExactDivide(ExprNode* a, ExprNode* b) {
  if (IsEmpty(a)) {
    CasFreeTree(b);
    return a;
  }
  const int m = CasPolyExprDegree(a);
  const int n = CasPolyExprDegree(b);
  if (m < n || IsEmpty(b)) {
    CasFreeTree(a);
    CasFreeTree(b);
    return CasMakeError(kCasMemory);
  }
  Sparse da = ToSparse(a);
  if (b->argc == 1 && IsIntegerOne(CasTermCoeff(CasFirst(b)))) {
    // x^n: the terms below n would form the remainder, which exact division never reads.
    CasFreeTree(b);
    Sparse dq;
    for (auto& [e, c] : da) {
      if (e >= n)
        dq[e - n] = c;
      else
        CasFreeTree(c);
    }
    da.clear();
    return FromSparse(dq);
  }
  Sparse db = ToSparse(b);
  const ExprNode* v = db.at(n);
  Sparse dq;
  for (int k = m - n; k >= 0; --k) {
    CasCheckBreak();
    ExprNode* top = Take(da, n + k);
    if (!top) continue;
    ExprNode* qk = CasExactDivide(top, CasCopyTree(v));
    for (auto it = db.begin(); it != db.end() && it->first < n; ++it) {
      const int j = it->first + k;
      if (j < n) continue;
      ExprNode* o = Take(da, j);
      Store(da, j, Expand(CasSub(o ? o : Zero(), CasMul(CasCopyTree(qk), CasCopyTree(it->second)))), nullptr);
    }
    Store(dq, k, qk, nullptr);
  }
  FreeSparse(da);
  FreeSparse(db);
  return FromSparse(dq);
}

ExprNode* CasPolyDivideCoeffsExact(ExprNode* list, ExprNode* d) {
  if (IsIntegerOne(d)) {
    CasFreeTree(d);
    return list;
  }
  CasMapArgSlots(list, [d](ExprNode* term) {
    CasTermSetCoeff(term, CasExactDivide(CasCopyTree(CasTermCoeff(term)), CasCopyTree(d)));
    return term;
  });
  CasFreeTree(d);
  return list;
}

ExprNode* CasPolyContentOnly(const ExprNode* list) {
  const int count = CasPolyTermCount(list);
  if (count == 0) return One();
  ExprNode* content = nullptr;
  CasTermWalk walk;
  for (ExprNode* t = CasPolyExprFirstTerm(list, &walk); t; t = CasPolyExprNextTerm(&walk)) {
    content = content ? CasPolyGcd(content, CasCopyTree(CasTermCoeff(t))) : CasCopyTree(CasTermCoeff(t));
    if (count > 1 && IsIntegerOne(content)) break;
  }
  return content;
}

ExprNode* CasPolyContent(ExprNode* list) {
  ExprNode* content = CasPolyContentOnly(list);
  if (IsIntegerOne(content) || IsEmpty(list) || CasIsZero(content)) return content;
  CasPolyDivideCoeffsExact(list, CasCopyTree(content));
  return content;
}

ExprNode* CasPolySubresultantGcd(ExprNode* a, ExprNode* b) {
  if (CasPolyExprDegree(a) < CasPolyExprDegree(b)) std::swap(a, b);
  ExprNode* c = CasPolyGcd(CasPolyContent(a), CasPolyContent(b));
  ExprNode* g;
  const int n = CasPolyExprDegree(b);
  if (n == 0) {
    CasFreeTree(a);
    CasFreeTree(b);
    return ConstantList(c);
  }
  if (n == 1) {
    bool error = false;
    ExprNode* r = CasPolyPseudoRemainder(a, CasCopyTree(b), &error);
    const bool divides = IsEmpty(r) && !error;
    CasFreeTree(r);
    if (!divides) {
      CasFreeTree(b);
      return ConstantList(c);
    }
    g = b;
  } else {
    g = SubresultantLoop(a, b);
  }
  CasFreeTree(CasPolyContent(g));
  return CasPolyScaleCoeffs(g, c);
}

// --- Expressions ---

ExprNode* CasExactDivide(ExprNode* a, ExprNode* b) {
  CasDepthGuard guard;
  if (CasIsNumber(b)) {
    if (CasIsNumber(a)) return CasDiv(a, b);
    return Expand(CasMul(CasReciprocalNumber(b), a));
  }
  if (CasIsZero(a)) {
    CasFreeTree(b);
    return a;
  }
  // Term lists need expanded operands: a coefficient built as a product of a sum would not collect.
  a = Expand(a);
  b = Expand(b);
  ExprNode* ka = CasKernels(a);
  ExprNode* kb = CasKernels(b);
  ExprNode* main = nullptr;
  CasForEachArg(ka, [&](const ExprNode* k) {
    if (!main && CasSortedContains(kb, k)) main = CasCopyTree(k);
  });
  CasFreeTree(ka);
  CasFreeTree(kb);
  if (!main) return CasDiv(a, b);
  ExprNode* la = CasCollectByPowerNumeric(a, main);
  ExprNode* lb = CasCollectByPowerNumeric(b, main);
  if (!CasIsPolynomialList(la) || !CasIsPolynomialList(lb) || CasPolyExprDegree(lb) == 0) {
    // Not a polynomial in the kernel, or a divisor free of it: no division by term lists.
    ExprNode* q = CasDiv(CasTermListToSum(la, CasCopyTree(main)), CasTermListToSum(lb, CasCopyTree(main)));
    CasFreeTree(main);
    return q;
  }
  return CasTermListToSum(CasPolyExactDivide(la, lb), main);
}

ExprNode* CasExprGcd(ExprNode* a, ExprNode* b) {
  CasDepthGuard guard;
  if (CasIsZero(a)) {
    CasFreeTree(a);
    return b;
  }
  if (CasIsZero(b)) {
    CasFreeTree(b);
    return a;
  }
  if (CasTreesEqual(a, b)) {
    CasFreeTree(b);
    return CasIsRealNumber(a) && CasIsNegativeNumber(a) ? CasNegateNumber(a) : a;
  }
  if (a->op == kOpFraction || b->op == kOpFraction) {
    if (a->op != kOpFraction) std::swap(a, b);
    ExprNode* p = nullptr;
    ExprNode* q = nullptr;
    CasSplitBinary(a, &p, &q);
    if (b->op == kOpFraction) {
      ExprNode* r = nullptr;
      ExprNode* s = nullptr;
      CasSplitBinary(b, &r, &s);
      ExprNode* num = CasExprGcd(p, r);
      ExprNode* qs = CasMul(CasCopyTree(q), CasCopyTree(s));
      ExprNode* lcm = CasDiv(qs, CasExprGcd(q, s));
      return CasDiv(num, lcm);
    }
    return CasDiv(CasExprGcd(p, b), q);
  }
  if (a->op == kOpInteger && b->op == kOpInteger) {
    BigInt* g = BigIntGcd(BigIntCopy(CasLeafBigInt(a)), BigIntCopy(CasLeafBigInt(b)));
    CasFreeTree(a);
    CasFreeTree(b);
    return CasIntegerFromBigIntTake(g);
  }
  if (a->op == kOpInteger) return GcdWithInteger(a, b);
  if (b->op == kOpInteger) return GcdWithInteger(b, a);
  ExprNode* ka = CasKernels(a);
  ExprNode* kb = CasKernels(b);
  ExprNode* main = nullptr;
  CasForEachArg(ka, [&](const ExprNode* k) {
    if (!main && CasSortedContains(kb, k)) main = CasCopyTree(k);
  });
  CasFreeTree(ka);
  CasFreeTree(kb);
  if (!main) {
    ExprNode* ca = CasTreeIntegerContent(a);
    ExprNode* cb = CasTreeIntegerContent(b);
    return CasExprGcd(ca, cb);
  }
  ExprNode* la = CasCollectByPowerNumeric(a, main);
  ExprNode* lb = CasCollectByPowerNumeric(b, main);
  if (!CasIsPolynomialList(la) || !CasIsPolynomialList(lb)) {
    // Not polynomial in the kernel (an exponent the wrapping did not cover): no common factor is claimed.
    CasFreeTree(la);
    CasFreeTree(lb);
    CasFreeTree(main);
    return One();
  }
  if (IsEmpty(la)) {
    CasFreeTree(la);
    return CasTermListToSum(lb, main);
  }
  if (IsEmpty(lb)) {
    CasFreeTree(lb);
    return CasTermListToSum(la, main);
  }
  ExprNode* g = CasPolySubresultantGcd(la, lb);
  const bool negative = CasPolyLeadNegative(g);
  ExprNode* out = CasTermListToSum(g, main);
  if (negative) out = CasDistributeProduct(CasIntegerFromInt(-1), out);
  return out;
}

ExprNode* CasGcdCofactors(ExprNode** a, ExprNode** b) { return Cofactors(a, b); }

ExprNode* CasPolyGcd(ExprNode* a, ExprNode* b) {
  if (CasContainsOp(a, kOpInfinity) || CasContainsOp(b, kOpInfinity)) {
    CasFreeTree(a);
    CasFreeTree(b);
    return One();
  }
  if (CasIsZero(a) || CasIsZero(b)) {
    if (CasIsZero(a)) std::swap(a, b);
    CasFreeTree(b);
    if (CasIsRealNumber(a)) return a;
    CasFreeTree(a);
    return One();
  }
  auto oddPower = [](const ExprNode* t) {
    return t->op == kOpPower && t->argc == 2 &&
           !(CasGetArg(t, 1)->op == kOpInteger && CasNumberSign(CasGetArg(t, 1)) >= 0);
  };
  if (oddPower(a) || oddPower(b)) return CasExprGcd(Expand(a), Expand(b));
  if (a->op == kOpPower || a->op == kOpProduct || b->op == kOpPower || b->op == kOpProduct) {
    ExprNode* g = Cofactors(&a, &b);
    CasFreeTree(a);
    CasFreeTree(b);
    return g;
  }
  return CasExprGcd(Expand(a), Expand(b));
}

ExprNode* CasGcdGuarded(ExprNode* a, ExprNode* b) {
  if (IsUnsignedInfinity(a) || IsUndefinedOrError(a) || IsUndefinedOrError(b) || IsUnsignedInfinity(b)) {
    CasFreeTree(a);
    CasFreeTree(b);
    return UndefinedNode();
  }
  if (CasHasNonRealPart(a) || CasHasNonRealPart(b)) {
    CasFreeTree(a);
    CasFreeTree(b);
    return One();
  }
  const bool infA = CasContainsOp(a, kOpInfinity);
  const bool infB = CasContainsOp(b, kOpInfinity);
  if (infA || infB) {
    CasFreeTree(a);
    CasFreeTree(b);
    return infA && infB ? CasMakePlusInfinity() : One();
  }
  if (CasIsZero(a)) {
    CasFreeTree(a);
    return b;
  }
  if (CasIsZero(b)) {
    CasFreeTree(b);
    return a;
  }
  const bool structured =
      a->op == kOpPower || a->op == kOpProduct || b->op == kOpPower || b->op == kOpProduct;
  if (!structured) return CasExprGcd(Expand(a), Expand(b));
  ExprNode* g = Cofactors(&a, &b);
  CasFreeTree(a);
  CasFreeTree(b);
  return g;
}

ExprNode* CasGcd(ExprNode* node) {
  if (PrepareGcdNode(&node)) return node;
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  CasSplitBinary(node, &a, &b);
  a = CasWrapForGcd(CasDecimalsToFractions(a));
  b = CasWrapForGcd(CasDecimalsToFractions(b));
  ExprNode* r = CasGcdGuarded(a, b);
  if (r->op == kOpUndefinedName || r->op == kOpInfinity) return r;
  if (r->flags & kNodeNumeric) {
    r = CasStripWrapperNodes(r);
    if (CasIsRealNumber(r)) {
      int sign = 0;
      return CasAbsNumber(r, &sign);
    }
    r = CasReevalMarkedChecked(r);
    // The absolute value by the sign where the engine knows it, the abs node otherwise.
    const int sign = CasSignOf(r);
    if (sign == 1) return r;
    if (sign == 2) return CasDistributeProduct(CasIntegerFromInt(-1), r);
    return CasEval(CasMakeUnary(kOpAbs, r));
  }
  return CasStripAndReeval(r);
}

ExprNode* CasLcm(ExprNode* node) {
  if (PrepareGcdNode(&node)) return node;
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  CasSplitBinary(node, &a, &b);
  if (IsUnsignedInfinity(a) || IsUndefinedOrError(a) || IsUndefinedOrError(b) || IsUnsignedInfinity(b)) {
    CasFreeTree(a);
    CasFreeTree(b);
    return UndefinedNode();
  }
  if (CasSignOf(a) == 0 || CasSignOf(b) == 0) {
    const bool infinite = CasContainsOp(a, kOpInfinity) || CasContainsOp(b, kOpInfinity);
    CasFreeTree(a);
    CasFreeTree(b);
    return infinite ? UndefinedNode() : Zero();
  }
  if (CasContainsOp(a, kOpInfinity) || CasContainsOp(b, kOpInfinity)) return Expand(CasMul(a, b));
  a = CasDecimalsToFractions(a);
  b = CasDecimalsToFractions(b);
  if (CasHasNonRealPart(a) || CasHasNonRealPart(b)) return CasMul(a, b);
  if (CasSignOf(a) == 2) a = CasDistributeProduct(CasIntegerFromInt(-1), a);
  if (CasSignOf(b) == 2) b = CasDistributeProduct(CasIntegerFromInt(-1), b);
  a = CasWrapForGcd(a);
  b = CasWrapForGcd(b);
  ExprNode* g = CasGcdGuarded(CasCopyTree(a), CasCopyTree(b));
  if (CasIsErrorNode(g) || g->op == kOpUndefinedName || CasIsZero(g)) {
    CasFreeTree(a);
    CasFreeTree(b);
    return g;
  }
  if (CasTreesEqual(a, g)) {
    CasFreeTree(a);
    CasFreeTree(g);
    return CasStripAndReeval(b);
  }
  if (CasTreesEqual(b, g)) {
    CasFreeTree(b);
    CasFreeTree(g);
    return CasStripAndReeval(a);
  }
  // a / g: products and powers through their structural cofactor, so that no high power is expanded.
  ExprNode* q;
  if (a->op == kOpPower || a->op == kOpProduct || b->op == kOpPower || b->op == kOpProduct) {
    ExprNode* other = CasCopyTree(b);
    CasFreeTree(Cofactors(&a, &other));
    CasFreeTree(other);
    CasFreeTree(g);
    q = a;
  } else {
    q = CasExactDivide(Expand(a), g);
  }
  return CasStripAndReeval(CasMul(b, q));
}

ExprNode* CasCancelGcd(ExprNode** a, ExprNode** b) {
  *a = CasWrapForGcd(*a);
  *b = CasWrapForGcd(*b);
  ExprNode* g = Cofactors(a, b);
  *a = CasStripAndReeval(*a);
  *b = CasStripAndReeval(*b);
  return CasStripAndReeval(g);
}

void CasCancelGcdInPlace(ExprNode** a, ExprNode** b) {
  if (CasIsErrorNode(*a)) {
    CasFreeTree(*b);
    *b = One();
    return;
  }
  if (CasIsErrorNode(*b)) {
    CasFreeTree(*a);
    *a = *b;
    *b = One();
    return;
  }
  *a = CasDecimalsToFractions(*a);
  *b = CasDecimalsToFractions(*b);
  CasFreeTree(CasCancelGcd(a, b));
}
