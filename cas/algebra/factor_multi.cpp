// Multivariate factorisation over the integers by evaluation and lifting.
// The lifting works on a compact polynomial (exponent vectors to big
// integers) rather than on expression trees: every lifting step multiplies
// and reduces whole polynomials, which the simplifying constructors would
// re-sort and re-merge at every node.
#include "cas/algebra/factor_multi.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/factor_int.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/modular.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/poly_mod.h"
#include "cas/algebra/poly_rows.h"
#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"

// --- Big integers by value ---

CasBig CasBig::Of(int32_t v) { return CasBig(BigIntFromInt(v)); }
CasBig::CasBig(const CasBig& other) : p_(other.p_ ? BigIntCopy(other.p_) : nullptr) {}
CasBig& CasBig::operator=(const CasBig& other) {
  if (this != &other) {
    BigInt* copy = other.p_ ? BigIntCopy(other.p_) : nullptr;
    if (p_) BigIntFree(p_);
    p_ = copy;
  }
  return *this;
}
CasBig& CasBig::operator=(CasBig&& other) noexcept {
  if (this != &other) {
    if (p_) BigIntFree(p_);
    p_ = other.p_;
    other.p_ = nullptr;
  }
  return *this;
}
CasBig::~CasBig() {
  if (p_) BigIntFree(p_);
}
BigInt* CasBig::Dup() const { return p_ ? BigIntCopy(p_) : BigIntFromByte(0); }
bool CasBig::IsZero() const { return !p_ || CasBigIsZero(p_); }
bool CasBig::IsOne() const { return p_ && BigIntCompareInt(p_, 1) == 0; }
bool CasBig::IsNegative() const { return p_ && BigIntIsNegative(p_); }
int CasBig::Compare(const CasBig& other) const {
  BigInt* a = Dup();
  BigInt* b = other.Dup();
  const int r = BigIntCompare(a, b);
  BigIntFree(a);
  BigIntFree(b);
  return r;
}

CasBig operator+(const CasBig& a, const CasBig& b) { return CasBig(BigIntAdd(a.Dup(), b.Dup())); }
CasBig operator-(const CasBig& a, const CasBig& b) { return CasBig(BigIntSub(a.Dup(), b.Dup())); }
CasBig operator*(const CasBig& a, const CasBig& b) { return CasBig(BigIntMul(a.Dup(), b.Dup())); }
CasBig operator-(const CasBig& a) { return CasBig(BigIntNegate(a.Dup())); }

namespace {

using Exponents = std::vector<int>;

// The length of a modulus in bytes, which the charges to the factor budget grow with.
int ModulusBytes(const CasBig& m) { return m.Get() ? m.Get()->length : 1; }
int ModulusBytes(const CasLiftContext& ctx) { return ModulusBytes(ctx.modulus); }

// A product of sparse polynomials costs about three times a dense one of as
// many terms (each term's exponents are looked up and stored in a map), and
// the budget counts time: the lift of an irreducible polynomial's image
// factors spent a third of the budget in the time the whole was meant to take.
uint32_t SparseWorkOfProduct(int termsA, int termsB, int bytes) {
  return std::min(3 * CasFactorWorkOfProduct(termsA, termsB, bytes, bytes), kCasFactorWorkBudget);
}

CasBig Symmetric(const CasBig& a, const CasBig& m) {
  return CasBig(CasModSymmetric(CasModReduce(a.Dup(), m.Dup()), m.Dup()));
}

// a / b truncated, with the remainder.
CasBig DivRem(const CasBig& a, const CasBig& b, CasBig* remainder) {
  BigInt* r = nullptr;
  CasBig q(BigIntDivMod(a.Dup(), b.Dup(), &r));
  *remainder = CasBig(r);
  return q;
}

CasBig Abs(const CasBig& a) { return a.IsNegative() ? -a : a; }

void AddTerm(CasMultiPoly& a, const Exponents& e, CasBig c) {
  if (c.IsZero()) return;
  auto [it, inserted] = a.terms.try_emplace(e, std::move(c));
  if (inserted) return;
  it->second = it->second + c;
  if (it->second.IsZero()) a.terms.erase(it);
}

CasMultiPoly Constant(int count, const CasBig& c) {
  CasMultiPoly a;
  a.count = count;
  AddTerm(a, Exponents(static_cast<size_t>(count), 0), c);
  return a;
}

CasMultiPoly Negate(const CasMultiPoly& a) {
  CasMultiPoly r = a;
  for (auto& [e, c] : r.terms) c = -c;
  return r;
}

CasMultiPoly Scale(const CasMultiPoly& a, const CasBig& s) {
  CasMultiPoly r;
  r.count = a.count;
  if (s.IsZero()) return r;
  for (const auto& [e, c] : a.terms) r.terms.emplace(e, c * s);
  return r;
}

// The constant value of a polynomial without variables (0 when empty).
CasBig ConstantValue(const CasMultiPoly& a) { return a.terms.empty() ? CasBig::Of(0) : a.terms.begin()->second; }

bool IsConstant(const CasMultiPoly& a) {
  for (const auto& [e, c] : a.terms)
    for (int x : e)
      if (x != 0) return false;
  return true;
}

// The leading coefficient in the main variable of a univariate polynomial.
CasBig LeadInteger(const CasMultiPoly& a) { return a.terms.empty() ? CasBig::Of(0) : a.terms.rbegin()->second; }

// (y_var − a)^m.
CasMultiPoly ShiftPower(int count, int var, const CasBig& a, int m) {
  CasMultiPoly r = Constant(count, CasBig::Of(1));
  CasMultiPoly linear;
  linear.count = count;
  Exponents e(static_cast<size_t>(count), 0);
  AddTerm(linear, e, -a);
  e[static_cast<size_t>(var)] = 1;
  AddTerm(linear, e, CasBig::Of(1));
  for (int i = 0; i < m; ++i) r = CasMultiMul(r, linear);
  return r;
}

// --- Univariate polynomials as integer term lists ---

ExprNode* ToList(const CasMultiPoly& a) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (auto it = a.terms.rbegin(); it != a.terms.rend(); ++it)
    CasAppendArg(list, CasMakeTermAt(it->first[0], CasIntegerFromBigInt(it->second.Dup())));
  return list;
}

CasMultiPoly FromList(ExprNode* list, int count) {
  CasMultiPoly a;
  a.count = count;
  CasTermWalk walk;
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk)) {
    Exponents e(static_cast<size_t>(count), 0);
    e[0] = BigIntToInt(CasLeafBigInt(CasTermExponent(t)));
    AddTerm(a, e, CasBig(BigIntCopy(CasLeafBigInt(CasTermCoeff(t)))));
  }
  CasFreeTree(list);
  return a;
}

// The quotient and remainder of a by b modulo m (b's leading coefficient a unit).
CasMultiPoly DivMod(const CasMultiPoly& a, const CasMultiPoly& b, const CasBig& m, CasMultiPoly* remainder) {
  ExprNode* rem = nullptr;
  ExprNode* q = CasPolyDivModP(ToList(a), ToList(b), m.Dup(), &rem);
  *remainder = CasMultiReduce(FromList(rem, a.count), m);
  return CasMultiReduce(FromList(q, a.count), m);
}

// --- Expressions ---

int VariableIndex(const ExprNode* t, const std::vector<const ExprNode*>& vars) {
  for (size_t i = 0; i < vars.size(); ++i)
    if (CasTreesEqual(t, vars[i])) return static_cast<int>(i);
  return -1;
}

bool FactorInto(const ExprNode* t, const std::vector<const ExprNode*>& vars, Exponents& e, CasBig& c) {
  switch (t->op) {
    case kOpInteger:
      c = c * CasBig(BigIntCopy(CasLeafBigInt(t)));
      return true;
    case kOpPower: {
      if (t->argc != 2) return false;
      const ExprNode* exponent = CasGetArg(t, 1);
      if (exponent->op != kOpInteger) return false;
      const BigInt* k = CasLeafBigInt(exponent);
      if (BigIntIsNegative(k) || BigIntCompareInt(k, kCasMaxPolyDegree) == 1) return false;
      const int i = VariableIndex(CasFirst(t), vars);
      if (i < 0) return false;
      e[static_cast<size_t>(i)] += BigIntToInt(k);
      return e[static_cast<size_t>(i)] <= kCasMaxPolyDegree;
    }
    default: {
      const int i = VariableIndex(t, vars);
      if (i < 0) return false;
      return ++e[static_cast<size_t>(i)] <= kCasMaxPolyDegree;
    }
  }
}

bool TermInto(const ExprNode* t, const std::vector<const ExprNode*>& vars, CasMultiPoly* out) {
  Exponents e(vars.size(), 0);
  CasBig c = CasBig::Of(1);
  bool ok = true;
  if (t->op == kOpProduct) CasForEachArg(t, [&](const ExprNode* f) { ok = ok && FactorInto(f, vars, e, c); });
  else ok = FactorInto(t, vars, e, c);
  if (ok) AddTerm(*out, e, std::move(c));
  return ok;
}

}  // namespace

bool CasMultiPolyFromExpr(const ExprNode* e, const std::vector<const ExprNode*>& vars, CasMultiPoly* out) {
  out->count = static_cast<int>(vars.size());
  out->terms.clear();
  if (e->op != kOpSum) return TermInto(e, vars, out);
  bool ok = true;
  CasForEachArg(e, [&](const ExprNode* t) { ok = ok && TermInto(t, vars, out); });
  return ok;
}

ExprNode* CasMultiPolyToExpr(const CasMultiPoly& a, const std::vector<const ExprNode*>& vars) {
  if (a.terms.empty()) return CasIntegerFromByte(0);
  ExprNode* sum = CasNewNode(kOpSum, 0);
  for (auto it = a.terms.rbegin(); it != a.terms.rend(); ++it) {
    ExprNode* term = CasIntegerFromBigInt(it->second.Dup());
    for (size_t i = 0; i < it->first.size(); ++i)
      if (it->first[i] != 0)
        term = CasMul(term, CasPow(CasCopyTree(vars[i]), CasIntegerFromInt(it->first[i])));
    CasAppendArg(sum, term);
  }
  if (sum->argc == 1) return CasEval(CasTakeFirstArg(sum));
  return CasEval(sum);
}

// --- Arithmetic ---

CasMultiPoly CasMultiAdd(const CasMultiPoly& a, const CasMultiPoly& b) {
  CasMultiPoly r = a;
  r.count = std::max(a.count, b.count);
  for (const auto& [e, c] : b.terms) AddTerm(r, e, c);
  return r;
}

CasMultiPoly CasMultiSub(const CasMultiPoly& a, const CasMultiPoly& b) {
  CasMultiPoly r = a;
  r.count = std::max(a.count, b.count);
  for (const auto& [e, c] : b.terms) AddTerm(r, e, -c);
  return r;
}

CasMultiPoly CasMultiMul(const CasMultiPoly& a, const CasMultiPoly& b) {
  CasMultiPoly r;
  r.count = std::max(a.count, b.count);
  Exponents e(static_cast<size_t>(r.count), 0);
  for (const auto& [ea, ca] : a.terms) {
    for (const auto& [eb, cb] : b.terms) {
      for (size_t i = 0; i < e.size(); ++i) e[i] = ea[i] + eb[i];
      AddTerm(r, e, ca * cb);
    }
  }
  return r;
}

CasMultiPoly CasMultiReduce(const CasMultiPoly& a, const CasBig& m) {
  CasMultiPoly r;
  r.count = a.count;
  for (const auto& [e, c] : a.terms) {
    CasBig s = Symmetric(c, m);
    if (!s.IsZero()) r.terms.emplace_hint(r.terms.end(), e, std::move(s));
  }
  return r;
}

int CasMultiDegree(const CasMultiPoly& a, int var) {
  int d = 0;
  for (const auto& [e, c] : a.terms) d = std::max(d, e[static_cast<size_t>(var)]);
  return d;
}

CasMultiPoly CasSubstitutePoly(const CasMultiPoly& e, int var, const CasBig& value) {
  CasPoint point(static_cast<size_t>(e.count), 0);
  std::vector<CasBig> powers{CasBig::Of(1)};
  CasMultiPoly r;
  r.count = e.count;
  for (const auto& [x, c] : e.terms) {
    const int k = x[static_cast<size_t>(var)];
    while (static_cast<int>(powers.size()) <= k) powers.push_back(powers.back() * value);
    Exponents y = x;
    y[static_cast<size_t>(var)] = 0;
    AddTerm(r, y, c * powers[static_cast<size_t>(k)]);
  }
  return r;
}

CasMultiPoly CasEvalAtPoint(const CasMultiPoly& e, const CasPoint& point, int from) {
  CasMultiPoly r = e;
  for (int j = from; j < e.count && j < static_cast<int>(point.size()); ++j)
    r = CasSubstitutePoly(r, j, CasBig::Of(point[static_cast<size_t>(j)]));
  return r;
}

CasMultiPoly CasTaylorCoeff(const CasMultiPoly& e, int var, const CasBig& a, int m) {
  CasMultiPoly r;
  r.count = e.count;
  std::vector<CasBig> powers{CasBig::Of(1)};
  CasBig mBig = CasBig::Of(m);
  for (const auto& [x, c] : e.terms) {
    const int j = x[static_cast<size_t>(var)];
    if (j < m) continue;
    while (static_cast<int>(powers.size()) <= j - m) powers.push_back(powers.back() * a);
    CasBig binomial(BigIntBinomial(BigIntFromInt(j), mBig.Dup()));
    Exponents y = x;
    y[static_cast<size_t>(var)] = 0;
    AddTerm(r, y, c * binomial * powers[static_cast<size_t>(j - m)]);
  }
  return r;
}

CasMultiPoly CasLeadCoeffIn(const CasMultiPoly& e, int var) {
  const int d = CasMultiDegree(e, var);
  CasMultiPoly r;
  r.count = e.count;
  for (const auto& [x, c] : e.terms) {
    if (x[static_cast<size_t>(var)] != d) continue;
    Exponents y = x;
    y[static_cast<size_t>(var)] = 0;
    AddTerm(r, y, c);
  }
  return r;
}

CasMultiPoly CasImposeLeadCoeff(const CasMultiPoly& g, const CasMultiPoly& lc, const CasBig& m) {
  const int d = CasMultiDegree(g, 0);
  CasMultiPoly r;
  r.count = g.count;
  for (const auto& [x, c] : g.terms)
    if (x[0] != d) r.terms.emplace(x, c);
  for (const auto& [x, c] : lc.terms) {
    Exponents y = x;
    y[0] = d;
    AddTerm(r, y, c);
  }
  return CasMultiReduce(r, m);
}

// --- Evaluation points ---

void CasNextPoint(CasPoint& point) {
  const int count = static_cast<int>(point.size()) - 1;
  if (count <= 0) return;
  int sum = 0;
  for (int j = 1; j <= count; ++j) sum += point[static_cast<size_t>(j)];
  // The last position before the end that can give up one unit gives it;
  // the tail after it restarts at its first tuple (everything on its first
  // position, the others 1).
  for (int j = count - 1; j >= 1; --j) {
    if (point[static_cast<size_t>(j)] > 1) {
      int tail = 1;
      for (int i = j + 1; i <= count; ++i) tail += point[static_cast<size_t>(i)];
      --point[static_cast<size_t>(j)];
      point[static_cast<size_t>(j + 1)] = static_cast<int16_t>(tail - (count - j - 1));
      for (int i = j + 2; i <= count; ++i) point[static_cast<size_t>(i)] = 1;
      return;
    }
  }
  // Every tuple of this sum was given: the first of the next sum.
  point[1] = static_cast<int16_t>(sum + 1 - (count - 1));
  for (int j = 2; j <= count; ++j) point[static_cast<size_t>(j)] = 1;
}

namespace {

// The prime of the quick square-free test: without repeated factors modulo
// it (and with the degree kept), an integer polynomial has none at all.
constexpr int kSquareFreePrime = 32749;

bool ImageSquareFreeModP(const CasMultiPoly& image) {
  ExprNode* list = ToList(CasMultiReduce(image, CasBig::Of(kSquareFreePrime)));
  const bool free = CasMultiDegree(image, 0) == CasPolyDegree(list) &&
                    !CasPolyHasRepeatedFactorModP(list, CasBig::Of(kSquareFreePrime).Get());
  CasFreeTree(list);
  return free;
}

}  // namespace

bool CasAcceptPoint(const CasMultiPoly& f, int n, const CasPoint& point, const ExprNode* x) {
  const CasMultiPoly image = CasEvalAtPoint(f, point);
  if (image.IsZero() || CasMultiDegree(image, 0) != n) return false;
  if (ImageSquareFreeModP(image)) return true;
  ExprNode* e = CasMultiPolyToExpr(image, std::vector<const ExprNode*>(static_cast<size_t>(f.count), x));
  const bool free = CasIsSquareFree(e, x);
  CasFreeTree(e);
  return free;
}

namespace {

// A factor free of x divides every coefficient in x; an integer coefficient
// rules it out at once, otherwise the gcd of the coefficients tells.
bool HasContentInOthers(const CasMultiPoly& p, const ExprNode* f, const ExprNode* x) {
  std::map<int, bool> constant;  // x-degree → coefficient free of the others
  for (const auto& [e, c] : p.terms) {
    bool free = true;
    for (size_t j = 1; j < e.size(); ++j) free = free && e[j] == 0;
    auto [it, inserted] = constant.try_emplace(e[0], free);
    if (!inserted) it->second = it->second && free;
  }
  for (const auto& [degree, free] : constant)
    if (free) return false;
  ExprNode* list = CasCollectByPower(CasCopyTree(f), x);
  ExprNode* content = list && list->op == kOpList ? CasPolyContentOnly(list) : nullptr;
  const bool has = !content || content->op != kOpInteger;
  CasFreeTree(content);
  CasFreeTree(list);
  return has;
}

}  // namespace

bool CasSquareFreeByImage(const ExprNode* f0, const ExprNode* x) {
  // The callers hold f collected in x; the image wants it expanded.
  ExprNode* f = CasEvalAndExpand(CasCopyTree(f0));
  ExprNode* kernels = CasKernels(f);
  std::vector<const ExprNode*> vars{x};
  CasForEachArg(kernels, [&](const ExprNode* k) {
    if (!CasTreesEqual(k, x)) vars.push_back(k);
  });
  CasMultiPoly p;
  bool free = false;
  if (vars.size() >= 2 && CasMultiPolyFromExpr(f, vars, &p) && !HasContentInOthers(p, f, x)) {
    const int n = CasMultiDegree(p, 0);
    CasPoint point(vars.size(), 1);
    point[0] = 0;
    for (int tries = 0; tries < 3 && !free; ++tries) {
      const CasMultiPoly image = CasEvalAtPoint(p, point);
      free = CasMultiDegree(image, 0) == n && ImageSquareFreeModP(image);
      CasNextPoint(point);
    }
  }
  CasFreeTree(kernels);
  CasFreeTree(f);
  return free;
}

BigInt* CasMultiBound(const CasMultiPoly& f) {
  // Mixed-radix exponents: a factor has no more degree in any variable than
  // f, so no two of its terms meet and its coefficients are among those the
  // one-variable bound covers.
  std::vector<int64_t> weight(static_cast<size_t>(f.count), 1);
  for (int j = 1; j < f.count; ++j)
    weight[static_cast<size_t>(j)] = weight[static_cast<size_t>(j - 1)] * (CasMultiDegree(f, j - 1) + 1);
  std::map<int64_t, CasBig> merged;
  for (const auto& [x, c] : f.terms) {
    int64_t k = 0;
    for (int j = 0; j < f.count; ++j) k += weight[static_cast<size_t>(j)] * x[static_cast<size_t>(j)];
    if (k > kCasMaxPolyDegree) return nullptr;
    merged.emplace(k, c);
  }
  ExprNode* list = CasNewNode(kOpList, 0);
  for (auto it = merged.rbegin(); it != merged.rend(); ++it)
    CasAppendArg(list, CasMakeTermAt(static_cast<int>(it->first), CasIntegerFromBigInt(it->second.Dup())));
  int error = 0;
  BigInt* bound = CasPolyDegree(list) >= 1 ? CasFactorBound(list, &error) : nullptr;
  CasFreeTree(list);
  return bound;
}

// --- Lifting ---

bool CasExtGcdLifted(const CasMultiPoly& a, const CasMultiPoly& b, int p, int k, CasMultiPoly* s,
                     CasMultiPoly* t) {
  CasFactorWorkScope scope;
  const CasBig prime = CasBig::Of(p);
  ExprNode* sList = nullptr;
  ExprNode* tList = nullptr;
  ExprNode* g = CasPolyExtGcdModP(ToList(CasMultiReduce(a, prime)), ToList(CasMultiReduce(b, prime)), prime.Dup(),
                                  &sList, &tList);
  const bool coprime = CasPolyTermCount(g) == 1 && CasPolyDegree(g) == 0;
  CasFreeTree(g);
  const CasMultiPoly s0 = CasMultiReduce(FromList(sList, a.count), prime);
  const CasMultiPoly t0 = CasMultiReduce(FromList(tList, a.count), prime);
  if (!coprime) return false;
  *s = s0;
  *t = t0;
  CasBig l = prime;
  const CasMultiPoly one = Constant(a.count, CasBig::Of(1));
  for (int i = 1; i < k; ++i) {
    if (!CasChargeFactorWork(SparseWorkOfProduct(CasMultiDegree(a, 0), CasMultiDegree(b, 0), ModulusBytes(l))))
      return false;
    CasMultiPoly e = CasMultiSub(CasMultiSub(one, CasMultiMul(*s, a)), CasMultiMul(*t, b));
    CasMultiPoly reduced;
    reduced.count = e.count;
    for (const auto& [x, c] : e.terms) {
      CasBig rest;
      AddTerm(reduced, x, DivRem(c, l, &rest));
    }
    e = CasMultiReduce(reduced, prime);
    CasMultiPoly r;
    const CasMultiPoly q = DivMod(CasMultiReduce(CasMultiMul(s0, e), prime), b, prime, &r);
    *s = CasMultiAdd(*s, Scale(r, l));
    *t = CasMultiAdd(*t, Scale(CasMultiReduce(CasMultiAdd(CasMultiMul(t0, e), CasMultiMul(q, a)), prime), l));
    l = l * prime;
  }
  *s = CasMultiReduce(*s, l);
  *t = CasMultiReduce(*t, l);
  return true;
}

void CasUniDiophantineTerm(const CasMultiPoly& a, const CasMultiPoly& b, const CasMultiPoly& c,
                           const CasLiftContext& ctx, CasMultiPoly* sigma, CasMultiPoly* tau) {
  // c = c·s·b + c·t·a and c·s = q·a + σ, so c = σ·b + (c·t + q·b)·a.
  const CasMultiPoly cs = CasMultiReduce(CasMultiMul(c, ctx.s), ctx.modulus);
  const CasMultiPoly q = DivMod(cs, a, ctx.modulus, sigma);
  *tau = CasMultiReduce(CasMultiAdd(CasMultiMul(c, ctx.t), CasMultiMul(q, b)), ctx.modulus);
}

void CasMultiDiophantine(const CasMultiPoly& a, const CasMultiPoly& b, const CasMultiPoly& c, int prefix,
                         const CasLiftContext& ctx, CasMultiPoly* sigma, CasMultiPoly* tau) {
  if (prefix == 0) {
    CasUniDiophantineTerm(a, b, c, ctx, sigma, tau);
    return;
  }
  CasCheckBreak();
  const CasBig value = CasBig::Of(ctx.point[static_cast<size_t>(prefix)]);
  const CasMultiPoly a1 = CasMultiReduce(CasSubstitutePoly(a, prefix, value), ctx.modulus);
  const CasMultiPoly b1 = CasMultiReduce(CasSubstitutePoly(b, prefix, value), ctx.modulus);
  CasMultiDiophantine(a1, b1, CasMultiReduce(CasSubstitutePoly(c, prefix, value), ctx.modulus), prefix - 1, ctx,
                      sigma, tau);
  auto error = [&] {
    return CasMultiReduce(CasMultiSub(CasMultiSub(c, CasMultiMul(*sigma, b)), CasMultiMul(*tau, a)), ctx.modulus);
  };
  CasMultiPoly e = error();
  CasMultiPoly shift = Constant(a.count, CasBig::Of(1));
  const CasMultiPoly linear = ShiftPower(a.count, prefix, value, 1);
  const uint32_t stepWork =
      SparseWorkOfProduct(static_cast<int>(a.terms.size()), static_cast<int>(b.terms.size()), ModulusBytes(ctx));
  // Past the budget σ and τ stay short: the lift they serve then fails its exact test.
  for (int l = 1; l <= ctx.degreeBound && !e.IsZero() && CasChargeFactorWork(stepWork); ++l) {
    shift = CasMultiMul(shift, linear);
    const CasMultiPoly coeff = CasMultiReduce(CasTaylorCoeff(e, prefix, value, l), ctx.modulus);
    if (coeff.IsZero()) continue;
    CasMultiPoly ds, dt;
    CasMultiDiophantine(a1, b1, coeff, prefix - 1, ctx, &ds, &dt);
    *sigma = CasMultiReduce(CasMultiAdd(*sigma, CasMultiMul(ds, shift)), ctx.modulus);
    *tau = CasMultiReduce(CasMultiAdd(*tau, CasMultiMul(dt, shift)), ctx.modulus);
    e = error();
  }
}

bool CasMultiHenselLift(const CasMultiPoly& f, CasLiftContext& ctx, const CasMultiPoly& g, const CasMultiPoly& h,
                        const CasMultiPoly& lg, const CasMultiPoly& lh, CasMultiPoly* factor,
                        CasMultiPoly* cofactor) {
  CasFactorWorkScope scope;
  const int r = f.count - 1;
  if (!CasExtGcdLifted(h, g, ctx.p, ctx.k, &ctx.s, &ctx.t)) return false;
  // images[j]: f with the variables after j set to the point.
  std::vector<CasMultiPoly> images(static_cast<size_t>(r) + 1);
  images[static_cast<size_t>(r)] = f;
  for (int j = r; j >= 1; --j)
    images[static_cast<size_t>(j - 1)] = CasMultiReduce(
        CasSubstitutePoly(images[static_cast<size_t>(j)], j, CasBig::Of(ctx.point[static_cast<size_t>(j)])),
        ctx.modulus);
  CasMultiPoly G = g;
  CasMultiPoly H = h;
  for (int j = 1; j <= r; ++j) {
    const CasMultiPoly G0 = G;
    const CasMultiPoly H0 = H;
    G = CasImposeLeadCoeff(G, CasEvalAtPoint(lg, ctx.point, j + 1), ctx.modulus);
    H = CasImposeLeadCoeff(H, CasEvalAtPoint(lh, ctx.point, j + 1), ctx.modulus);
    const CasMultiPoly& F = images[static_cast<size_t>(j)];
    const CasBig value = CasBig::Of(ctx.point[static_cast<size_t>(j)]);
    CasMultiPoly e = CasMultiReduce(CasMultiSub(F, CasMultiMul(G, H)), ctx.modulus);
    CasMultiPoly shift = Constant(f.count, CasBig::Of(1));
    const CasMultiPoly linear = ShiftPower(f.count, j, value, 1);
    const int degree = CasMultiDegree(F, j);
    for (int m = 1; m <= degree && !e.IsZero(); ++m) {
      CasCheckBreak();
      if (!CasChargeFactorWork(
              SparseWorkOfProduct(static_cast<int>(G.terms.size()), static_cast<int>(H.terms.size()), ModulusBytes(ctx))))
        return false;
      shift = CasMultiMul(shift, linear);
      const CasMultiPoly c = CasMultiReduce(CasTaylorCoeff(e, j, value, m), ctx.modulus);
      if (c.IsZero()) continue;
      CasMultiPoly sigma, tau;
      CasMultiDiophantine(G0, H0, c, j - 1, ctx, &sigma, &tau);
      G = CasMultiReduce(CasMultiAdd(G, CasMultiMul(sigma, shift)), ctx.modulus);
      H = CasMultiReduce(CasMultiAdd(H, CasMultiMul(tau, shift)), ctx.modulus);
      e = CasMultiReduce(CasMultiSub(F, CasMultiMul(G, H)), ctx.modulus);
    }
  }
  if (!CasMultiSub(f, CasMultiMul(G, H)).IsZero()) return false;
  *factor = std::move(G);
  *cofactor = std::move(H);
  return true;
}

// --- Recombination ---

namespace {

// Subsets of more pairs than this are not searched: the image then says
// little about the true factors, and f stays whole.
constexpr int kMaxPairs = 20;

// lead with its sign chosen so that its value at the point is the leading
// coefficient of the image factor; false when they differ in size.
bool MatchLead(const CasMultiPoly& image, CasMultiPoly* lead, const CasPoint& point) {
  const CasBig want = LeadInteger(image);
  const CasBig have = ConstantValue(CasEvalAtPoint(*lead, point));
  if (have.Compare(want) == 0) return true;
  if ((-have).Compare(want) != 0) return false;
  *lead = Negate(*lead);
  return true;
}

}  // namespace

bool CasMultiRecombine(const CasMultiPoly& f, std::vector<CasFactorPair>& pairs, int target, CasLiftContext& ctx,
                       CasMultiPoly* factor, CasMultiPoly* cofactor) {
  CasFactorWorkScope scope;
  const int count = static_cast<int>(pairs.size());
  if (count < 2 || count > kMaxPairs) return false;
  std::vector<int> degrees;
  for (const CasFactorPair& pair : pairs) degrees.push_back(CasMultiDegree(pair.factor, 0));
  const uint32_t all = (uint32_t{1} << count) - 1;
  for (uint32_t subset = 1; subset < all; ++subset) {
    if ((subset & 0x3FF) == 0) {
      CasCheckBreak();
      if (!CasChargeFactorWork(1)) return false;
    }
    int degree = 0;
    for (int i = 0; i < count; ++i)
      if (subset & (uint32_t{1} << i)) degree += degrees[static_cast<size_t>(i)];
    if (degree != target) continue;
    if (!CasChargeFactorWork(1)) return false;
    CasMultiPoly g = Constant(f.count, CasBig::Of(1));
    CasMultiPoly h = g;
    CasMultiPoly lg = g;
    CasMultiPoly lh = g;
    for (int i = 0; i < count; ++i) {
      const CasFactorPair& pair = pairs[static_cast<size_t>(i)];
      if (subset & (uint32_t{1} << i)) {
        g = CasMultiMul(g, pair.factor);
        lg = CasMultiMul(lg, pair.lead);
      } else {
        h = CasMultiMul(h, pair.factor);
        lh = CasMultiMul(lh, pair.lead);
      }
    }
    if (!MatchLead(g, &lg, ctx.point) || !MatchLead(h, &lh, ctx.point)) continue;
    if (!CasMultiHenselLift(f, ctx, CasMultiReduce(g, ctx.modulus), CasMultiReduce(h, ctx.modulus),
                            CasMultiReduce(lg, ctx.modulus), CasMultiReduce(lh, ctx.modulus), factor, cofactor))
      continue;
    std::vector<CasFactorPair> rest;
    for (int i = 0; i < count; ++i)
      if (!(subset & (uint32_t{1} << i))) rest.push_back(std::move(pairs[static_cast<size_t>(i)]));
    pairs = std::move(rest);
    return true;
  }
  return false;
}

std::vector<CasMultiPoly> CasMultiFactorList(CasMultiPoly f, std::vector<CasFactorPair> pairs, CasLiftContext& ctx) {
  CasFactorWorkScope scope;
  std::vector<CasMultiPoly> factors;
  int target = 1;
  while (target <= CasMultiDegree(f, 0) / 2) {
    CasMultiPoly g, h;
    if (CasMultiRecombine(f, pairs, target, ctx, &g, &h)) {
      factors.push_back(std::move(g));
      f = std::move(h);
    } else {
      ++target;
    }
  }
  factors.push_back(std::move(f));
  return factors;
}

// --- Leading coefficients ---

bool CasWangCondition(const std::vector<CasBig>& values, std::vector<CasBig>* primes, std::vector<int>* exponents) {
  const size_t count = values.size();
  primes->assign(count, CasBig::Of(1));
  exponents->assign(count, 0);
  auto divides = [](const CasBig& q, const CasBig& v) {
    if (v.IsZero()) return true;
    CasBig rest;
    DivRem(v, q, &rest);
    return rest.IsZero();
  };
  for (size_t i = 1; i < count; ++i) {
    const CasBig v = Abs(values[i]);
    if (v.IsZero() || v.IsOne()) return false;
    ExprNode* list = CasFactorFull(v.Get());
    bool found = false;
    CasForEachArg(list, [&](const ExprNode* pair) {
      if (found || pair->op != kOpList || pair->argc != 2) return;
      const CasBig q(BigIntCopy(CasLeafBigInt(CasFirst(pair))));
      bool alone = !divides(q, Abs(values[0]));
      for (size_t j = 1; j < count && alone; ++j)
        if (j != i && divides(q, Abs(values[j]))) alone = false;
      if (!alone) return;
      found = true;
      (*primes)[i] = q;
      (*exponents)[i] = BigIntToInt(CasLeafBigInt(CasGetArg(pair, 1)));
    });
    CasFreeTree(list);
    if (!found) return false;
  }
  return true;
}

ExprNode* CasFactorBases(const ExprNode* e) {
  ExprNode* bases = CasNewNode(kOpList, 0);
  auto add = [&](const ExprNode* t) {
    CasAppendArg(bases, CasCopyTree(t->op == kOpPower && t->argc == 2 ? CasFirst(t) : t));
  };
  if (e->op == kOpProduct) CasForEachArg(e, add);
  else add(e);
  return bases;
}

namespace {

// The distinct factors of the leading coefficient in the other variables,
// with their multiplicities; the integer content apart.
struct LeadFactors {
  CasBig content = CasBig::Of(1);
  std::vector<CasMultiPoly> bases;
  std::vector<int> multiplicity;
};

bool MakeLeadFactors(const CasMultiPoly& lc, const std::vector<const ExprNode*>& vars, LeadFactors* out) {
  ExprNode* factored = CasFactorCore(CasMultiPolyToExpr(lc, vars));
  factored = CasReleaseHeldNodes(factored);
  bool ok = true;
  auto add = [&](const ExprNode* t) {
    int k = 1;
    const ExprNode* base = t;
    if (t->op == kOpPower && t->argc == 2 && CasGetArg(t, 1)->op == kOpInteger) {
      base = CasFirst(t);
      k = BigIntToInt(CasLeafBigInt(CasGetArg(t, 1)));
    }
    CasMultiPoly b;
    if (!ok || !CasMultiPolyFromExpr(base, vars, &b) || b.IsZero() || k < 1) {
      ok = false;
      return;
    }
    if (IsConstant(b)) {
      CasBig v = ConstantValue(b);
      for (int i = 0; i < k; ++i) out->content = out->content * v;
      return;
    }
    out->bases.push_back(std::move(b));
    out->multiplicity.push_back(k);
  };
  if (factored->op == kOpProduct) CasForEachArg(factored, add);
  else add(factored);
  CasFreeTree(factored);
  return ok;
}

// The valuation of v at the prime q.
int Valuation(CasBig v, const CasBig& q) {
  int k = 0;
  while (!v.IsZero()) {
    CasBig rest;
    CasBig quotient = DivRem(v, q, &rest);
    if (!rest.IsZero()) break;
    v = std::move(quotient);
    ++k;
  }
  return k;
}

enum class PointOutcome { kRejected, kWhole, kSplit };

// The primes that lift best: three largest below 32768.
constexpr int kLiftPrimes[] = {32717, 32719, 32749};

bool Divides(const CasBig& q, const CasBig& c) {
  CasBig rest;
  DivRem(c, q, &rest);
  return rest.IsZero();
}

// An accepted point and its image factored over the integers: the factors
// of positive degree (leading coefficients positive), the image's content,
// whether its leading coefficient was negative, and the prime its
// factorisation worked modulo.
struct PointImage {
  CasPoint point;
  std::vector<CasMultiPoly> factors;
  CasBig content = CasBig::Of(1);
  bool negated = false;
  int prime = 0;
};

PointImage FactorImage(const CasMultiPoly& f, const CasPoint& point) {
  PointImage out;
  out.point = point;
  CasMultiPoly image = CasEvalAtPoint(f, point);
  out.negated = LeadInteger(image).IsNegative();
  if (out.negated) image = Negate(image);
  ExprNode* list = ToList(image);
  out.content = CasBig(CasIntContent(list));
  int k0 = 0;
  ExprNode* factors = CasFactorList(list, &out.prime, &k0, out.content.Get());
  if (factors && factors->op == kOpList) {
    while (factors->argc > 0) {
      CasMultiPoly g = FromList(CasPopFirstArg(factors), f.count);
      if (CasMultiDegree(g, 0) == 0) continue;  // a unit: the image was primitive
      if (LeadInteger(g).IsNegative()) g = Negate(g);
      out.factors.push_back(std::move(g));
    }
  }
  CasFreeTree(factors);
  return out;
}

// One accepted point's image: leading coefficients shared out, the pairs
// lifted. kRejected asks for another point (a leading coefficient that
// cannot be shared out here).
PointOutcome FactorAtPoint(const CasMultiPoly& f0, PointImage at, const BigInt* bound, const LeadFactors* lead,
                           std::vector<CasMultiPoly>* out, bool* negated) {
  const CasPoint& point = at.point;
  std::vector<CasMultiPoly>& images = at.factors;
  const CasBig& content = at.content;
  int p = at.prime;
  *negated = at.negated;
  const CasMultiPoly f = at.negated ? Negate(f0) : f0;
  if (images.size() < 2) return PointOutcome::kWhole;
  for (int q : kLiftPrimes) {
    bool good = !Divides(CasBig::Of(q), content);
    for (const CasMultiPoly& g : images) {
      if (!good) break;
      ExprNode* gl = ToList(g);
      good = !CasIsBadPrime(gl, q);
      CasFreeTree(gl);
    }
    if (good) {
      p = q;
      break;
    }
  }
  if (p == 0) return PointOutcome::kWhole;

  std::vector<CasFactorPair> pairs;
  if (lead) {
    // Wang: the kept prime of v_i tells which image factors take L_i.
    std::vector<CasBig> values{lead->content};
    for (const CasMultiPoly& b : lead->bases) values.push_back(ConstantValue(CasEvalAtPoint(b, point)));
    std::vector<CasBig> primes;
    std::vector<int> exponents;
    if (!CasWangCondition(values, &primes, &exponents)) return PointOutcome::kRejected;
    for (size_t i = 1; i < primes.size(); ++i)
      if (Divides(primes[i], content)) return PointOutcome::kRejected;
    std::vector<int> used(lead->bases.size(), 0);
    for (CasMultiPoly& g : images) {
      CasBig rest = LeadInteger(g);
      CasMultiPoly trueLead = Constant(f.count, CasBig::Of(1));
      for (size_t i = 0; i < lead->bases.size(); ++i) {
        const int valuation = Valuation(rest, primes[i + 1]);
        if (valuation % exponents[i + 1] != 0) return PointOutcome::kRejected;
        const int e = valuation / exponents[i + 1];
        for (int n = 0; n < e; ++n) {
          CasBig remainder;
          CasBig quotient = DivRem(rest, Abs(values[i + 1]), &remainder);
          if (!remainder.IsZero()) return PointOutcome::kRejected;
          rest = std::move(quotient);
          trueLead = CasMultiMul(trueLead, lead->bases[i]);
        }
        used[i] += e;
      }
      pairs.push_back({std::move(g), Scale(trueLead, rest)});
    }
    for (size_t i = 0; i < used.size(); ++i)
      if (used[i] != lead->multiplicity[i]) return PointOutcome::kRejected;
  } else {
    for (CasMultiPoly& g : images) {
      CasMultiPoly l = Constant(f.count, LeadInteger(g));
      pairs.push_back({std::move(g), std::move(l)});
    }
  }
  if (!content.IsOne()) {
    ExprNode* primes = CasFactorFull(content.Get());
    CasForEachArg(primes, [&](const ExprNode* pair) {
      const CasBig q(BigIntCopy(CasLeafBigInt(CasFirst(pair))));
      const int times = BigIntToInt(CasLeafBigInt(CasGetArg(pair, 1)));
      for (int i = 0; i < times; ++i) pairs.push_back({Constant(f.count, q), Constant(f.count, q)});
    });
    CasFreeTree(primes);
  }

  CasLiftContext ctx;
  ctx.point = point;
  ctx.p = p;
  BigInt* target = BigIntDouble(BigIntCopy(bound));
  ctx.k = CasLiftExponent(p, target);
  BigIntFree(target);
  ctx.modulus = CasBig(BigIntPow(BigIntFromInt(p), BigIntFromInt(ctx.k)));
  // Products of two residues must stay within the big integers' 254 bytes.
  if (BigIntIsSpecial(ctx.modulus.Get()) || ModulusBytes(ctx) > kBigIntMaxLength / 2 - 2)
    return PointOutcome::kWhole;
  for (int j = 1; j < f.count; ++j) ctx.degreeBound = std::max(ctx.degreeBound, CasMultiDegree(f, j));
  *out = CasMultiFactorList(f, std::move(pairs), ctx);
  return out->size() >= 2 ? PointOutcome::kSplit : PointOutcome::kWhole;
}

// The search shared by both leading-coefficient paths.
ExprNode* FactorByPoints(ExprNode* fExpr, const std::vector<const ExprNode*>& vars, bool polyLead) {
  CasFactorWorkScope scope;
  CasMultiPoly f;
  if (!CasMultiPolyFromExpr(fExpr, vars, &f)) return fExpr;
  const int n = CasMultiDegree(f, 0);
  if (n <= 1) return fExpr;
  BigInt* bound = CasMultiBound(f);
  if (!bound) return fExpr;
  LeadFactors lead;
  if (polyLead && !MakeLeadFactors(CasLeadCoeffIn(f, 0), vars, &lead)) {
    BigIntFree(bound);
    return fExpr;
  }
  const int count = f.count;
  CasPoint point(static_cast<size_t>(count), 1);
  point[0] = 0;
  // The search ends once the coordinate sum reaches six times the number of
  // variables, or after kCasMaxPoints points (many variables); f then counts
  // as irreducible.
  const int sumLimit = kCasPointSumFactor * count;
  int tried = 0;
  // The next accepted point, or false once the search has ended.
  auto nextAccepted = [&]() {
    for (; tried < kCasMaxPoints; ++tried) {
      CasCheckBreak();
      // Each point costs an image and its square-free test, of degree n.
      if (!CasChargeFactorWork(CasFactorWorkOfProduct(n, n))) return false;
      int sum = 0;
      for (int j = 1; j < count; ++j) sum += point[static_cast<size_t>(j)];
      if (sum >= sumLimit) return false;
      const bool accepted = CasAcceptPoint(f, n, point, vars[0]);
      if (accepted) return true;
      CasNextPoint(point);
    }
    return false;
  };
  // A few images are factored before any lift: one that stays whole shows f
  // irreducible, and lifting starts from the image that splits least. A
  // special point can split the image of an irreducible f (x^4 - b^3 - 4·c^3
  // at b = c = 1 gives x^4 + 4 = (x^2 + 2x + 2)(x^2 - 2x + 2)), and every
  // subset of such factors then fails its whole lift through the other names.
  constexpr size_t kImagesCompared = 3;
  std::vector<PointImage> waiting;
  bool searching = true;
  std::vector<CasMultiPoly> factors;
  bool negated = false;
  PointOutcome outcome = PointOutcome::kRejected;
  while (outcome == PointOutcome::kRejected) {
    while (searching && waiting.size() < kImagesCompared) {
      searching = nextAccepted();
      if (!searching) break;
      waiting.push_back(FactorImage(f, point));
      CasNextPoint(point);
      ++tried;
    }
    if (waiting.empty()) break;
    const auto fewest = std::min_element(waiting.begin(), waiting.end(), [](const PointImage& a, const PointImage& b) {
      return a.factors.size() < b.factors.size();
    });
    PointImage at = std::move(*fewest);
    waiting.erase(fewest);
    outcome = FactorAtPoint(f, std::move(at), bound, polyLead ? &lead : nullptr, &factors, &negated);
  }
  BigIntFree(bound);
  if (outcome != PointOutcome::kSplit) return fExpr;
  CasFreeTree(fExpr);
  // Every factor with a positive leading term, the sign gathered in front.
  for (CasMultiPoly& g : factors) {
    if (!g.terms.empty() && g.terms.rbegin()->second.IsNegative()) {
      g = Negate(g);
      negated = !negated;
    }
  }
  ExprNode* product = negated ? CasIntegerFromInt(-1) : CasIntegerFromByte(1);
  for (const CasMultiPoly& g : factors) product = CasMul(product, CasMultiPolyToExpr(g, vars));
  return CasEval(product);
}

}  // namespace

ExprNode* CasFactorMultiIntLead(ExprNode* f, const std::vector<const ExprNode*>& vars) {
  return FactorByPoints(f, vars, false);
}

ExprNode* CasFactorMultiPolyLead(ExprNode* f, const std::vector<const ExprNode*>& vars) {
  return FactorByPoints(f, vars, true);
}

namespace {

// A binomial c1·M1 + c2·M2 is, past its monomial content, c1·U^g + c2·W^g
// with U and W monomials in disjoint names and g the divisor its exponents
// share: the factors of the one-variable c1·t^g + c2, each written
// homogeneously in U and W, are its factors (the ones of more than two terms
// factored again). With g = 1 the binomial itself is irreducible: as a
// polynomial x^a - α in one name x of U over the other names' fractions, α is
// no p-th power for a prime p dividing a (some exponent of α is not a multiple
// of p) nor in -4·K^4, so it stays whole over that field, and its coefficients
// in x share no factor. The point search would find the same only through the
// many modular factors of a high-degree image: x^24 - y^2 lifted subsets of
// two dozen of them, and x^2 + y^211, whose image y^211 + 1 splits off y + 1,
// lifted that pair through 211 powers of y in each of its factorisations.
// Null when f is no binomial.
ExprNode* SplitBinomialPowers(const CasMultiPoly& f, const ExprNode* variables,
                              const std::vector<const ExprNode*>& vars) {
  if (f.terms.size() != 2) return nullptr;
  const auto& [e1, c1] = *f.terms.begin();
  const auto& [e2, c2] = *std::next(f.terms.begin());
  const size_t n = e1.size();
  std::vector<int> low(n), u(n), w(n);
  int g = 0;
  for (size_t j = 0; j < n; ++j) {
    low[j] = std::min(e1[j], e2[j]);
    u[j] = e1[j] - low[j];
    w[j] = e2[j] - low[j];
    g = std::gcd(g, std::gcd(u[j], w[j]));
  }
  // c1·t^g + c2: primitive as f is, and square-free with both terms there.
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, CasMakeTermAt(g, CasIntegerFromBigInt(c1.Dup())));
  CasAppendArg(list, CasMakeTermAt(0, CasIntegerFromBigInt(c2.Dup())));
  ExprNode* factors = nullptr;
  if (g > 1) {
    factors = CasFactorIntPoly(list, false, nullptr);
  } else {
    factors = CasNewNode(kOpList, 0);
    CasAppendArg(factors, list);
  }
  if (!factors || factors->op != kOpList) {
    CasFreeTree(factors);
    return nullptr;
  }
  CasMultiPoly content;
  content.count = static_cast<int>(n);
  content.terms.emplace(low, CasBig::Of(1));
  ExprNode* product = CasMultiPolyToExpr(content, vars);
  bool ok = true;
  CasForEachArg(factors, [&](const ExprNode* factor) {
    if (!ok) return;
    CasMultiPoly piece;
    piece.count = static_cast<int>(n);
    int degree = -1;
    CasForEachArg(factor, [&](const ExprNode* term) {
      const int k = BigIntToInt(CasLeafBigInt(CasTermExponent(term)));
      degree = std::max(degree, k);
    });
    CasForEachArg(factor, [&](const ExprNode* term) {
      const ExprNode* c = CasTermCoeff(term);
      if (c->op != kOpInteger) {
        ok = false;
        return;
      }
      const int k = BigIntToInt(CasLeafBigInt(CasTermExponent(term)));
      std::vector<int> e(n);
      for (size_t j = 0; j < n; ++j) e[j] = (k * u[j] + (degree - k) * w[j]) / g;
      piece.terms.emplace(std::move(e), CasBig(BigIntCopy(CasLeafBigInt(c))));
    });
    ExprNode* p = CasMultiPolyToExpr(piece, vars);
    if (piece.terms.size() > 2) p = CasFactorMultivariate(p, variables);
    product = CasMul(product, p);
  });
  CasFreeTree(factors);
  if (!ok) {
    CasFreeTree(product);
    return nullptr;
  }
  return CasEval(product);
}

}  // namespace

ExprNode* CasFactorMultivariate(ExprNode* f, const ExprNode* variables) {
  CasDepthGuard guard;
  ExprNode* others = CasCopyTree(variables);
  ExprNode* x = CasPickMainVar(f, others);
  if (!x || others->argc == 0) {
    CasFreeTree(x);
    CasFreeTree(others);
    return f;
  }
  // A factor free of x would only show as image content: take it out first.
  ExprNode* list = CasCollectByPower(CasCopyTree(f), x);
  ExprNode* content = list && list->op == kOpList ? CasPolyContent(list) : nullptr;
  if (content && content->op != kOpInteger && !CasIsErrorNode(content)) {
    CasFreeTree(f);
    ExprNode* primitive = CasEvalAndExpand(CasTermListToSum(list, CasCopyTree(x)));
    CasFreeTree(x);
    CasFreeTree(others);
    ExprNode* rest = CasFactorEachFactor(CasEvalAndExpand(content));
    return CasEval(CasMul(rest, CasFactorMultivariate(primitive, variables)));
  }
  CasFreeTree(content);
  CasFreeTree(list);
  std::vector<const ExprNode*> vars{x};
  CasForEachArg(others, [&](const ExprNode* v) { vars.push_back(v); });
  CasMultiPoly p;
  ExprNode* r = f;
  if (CasMultiPolyFromExpr(f, vars, &p)) {
    if (ExprNode* split = SplitBinomialPowers(p, variables, vars)) {
      CasFreeTree(f);
      r = split;
    } else {
      r = IsConstant(CasLeadCoeffIn(p, 0)) ? CasFactorMultiIntLead(f, vars) : CasFactorMultiPolyLead(f, vars);
    }
  }
  CasFreeTree(x);
  CasFreeTree(others);
  return r;
}
