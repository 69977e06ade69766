// The numeric eigenvalue method. The matrix is approximated before it comes
// here, so every step works on complex decimals with the engine's decimal
// arithmetic; the sweep limit bounds the running time.
#include "cas/commands/matrix/eigen_numeric.h"

#include <algorithm>

#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"

namespace {

// Sweeps without progress after which a subdiagonal entry counts as
// negligible below 1E-6 (absolutely, or relatively to the smaller diagonal
// neighbour) rather than below the rounding of the decimals. The loose bound
// alone leaves errors up to 1E-7 in the values, since a sweep may stop just
// below it. The trailing entries converge quadratically, so one more sweep
// usually takes them to the rounding level; entries further up converge only
// linearly and get twenty sweeps before the loose bound may cut there.
constexpr int kStrictSweeps = 20;

DecimalNumber Ok(DecimalNumber d, int code) {
  if (code) CasThrow(code);
  return d;
}
DecimalNumber Add(const DecimalNumber& a, const DecimalNumber& b) {
  int code = 0;
  return Ok(CasBcdAddChecked(a, b, &code), code);
}
DecimalNumber Sub(const DecimalNumber& a, const DecimalNumber& b) {
  int code = 0;
  return Ok(CasBcdSubChecked(a, b, &code), code);
}
DecimalNumber Mul(const DecimalNumber& a, const DecimalNumber& b) {
  int code = 0;
  return Ok(CasBcdMulChecked(a, b, &code), code);
}
DecimalNumber Div(const DecimalNumber& a, const DecimalNumber& b) {
  int code = 0;
  return Ok(CasBcdDivChecked(a, b, &code), code);
}
DecimalNumber Sqrt(const DecimalNumber& a) {
  int code = 0;
  return Ok(CasBcdSqrtChecked(a, &code), code);
}
DecimalNumber Abs(const DecimalNumber& a) { return CasBcdAbsChecked(a); }

const DecimalNumber& Tolerance() {  // 1E-6, the kind-1 bound
  static const DecimalNumber t = [] {
    int code = 0;
    return CasBcdDivChecked(DecimalNumber(1), DecimalNumber(1000000), &code);
  }();
  return t;
}

const DecimalNumber& RoundingBound() {  // 1E-12, a few hundred units of the 15th digit
  static const DecimalNumber t = [] {
    int code = 0;
    const DecimalNumber million = CasBcdDivChecked(DecimalNumber(1), DecimalNumber(1000000), &code);
    return CasBcdDivChecked(million, DecimalNumber(1000000), &code);
  }();
  return t;
}

bool Below(const DecimalNumber& x, const DecimalNumber& bound) { return CasBcdLess(Abs(x), bound); }

CasCx Scale(const CasCx& a, const DecimalNumber& s) { return {Mul(a.re, s), Mul(a.im, s)}; }

// The block rows r0..r1 × columns c0..c1 (inclusive, 0-based) of h reflected
// by I − f·v·vᴴ from the left: A − v·(f·vᴴ·A).
void ReflectLeft(CasCxGrid& h, const std::vector<CasCx>& v, const DecimalNumber& f, int r0, int c0, int c1) {
  for (int c = c0; c <= c1; ++c) {
    CasCx s{};
    for (size_t k = 0; k < v.size(); ++k) s = CasCxAdd(s, CasCxMul(CasCxConj(v[k]), h[r0 + k][c]));
    s = Scale(s, f);
    if (CasCxIsZero(s)) continue;
    for (size_t k = 0; k < v.size(); ++k) h[r0 + k][c] = CasCxSub(h[r0 + k][c], CasCxMul(v[k], s));
  }
}

// Columns c0.. (v.size() of them) × rows r0..r1 reflected from the right: A − (f·A·v)·vᴴ.
void ReflectRight(CasCxGrid& h, const std::vector<CasCx>& v, const DecimalNumber& f, int c0, int r0, int r1) {
  for (int r = r0; r <= r1; ++r) {
    CasCx s{};
    for (size_t k = 0; k < v.size(); ++k) s = CasCxAdd(s, CasCxMul(h[r][c0 + k], v[k]));
    s = Scale(s, f);
    if (CasCxIsZero(s)) continue;
    for (size_t k = 0; k < v.size(); ++k) h[r][c0 + k] = CasCxSub(h[r][c0 + k], CasCxMul(s, CasCxConj(v[k])));
  }
}

// The Householder vector of x (changed into v) and its factor 2/(vᴴv); false
// when x is zero and no reflection is needed. Of the two candidates the longer
// is taken, so the first entry never cancels.
bool HouseholderVector(std::vector<CasCx>& x, DecimalNumber* factor) {
  DecimalNumber m2{};
  for (const CasCx& e : x) m2 = Add(m2, CasCxAbs2(e));
  if (CasBcdIsZero(m2)) return false;
  const DecimalNumber m = Sqrt(m2);
  if (CasCxIsZero(x[0])) {
    x[0] = CasCxReal(m.UnaryMinus());
  } else {
    const DecimalNumber a = CasCxAbs(x[0]);
    const CasCx phase{Div(x[0].re, a), Div(x[0].im, a)};  // e^(i·arg x1)
    x[0] = CasCxAdd(x[0], Scale(phase, m));
  }
  DecimalNumber v2{};
  for (const CasCx& e : x) v2 = Add(v2, CasCxAbs2(e));
  if (CasBcdIsZero(v2)) return false;
  *factor = Div(DecimalNumber(2), v2);
  return true;
}

int Size(const CasCxGrid& h) { return static_cast<int>(h.size()); }

CasCxGrid Block(const CasCxGrid& h, int from, int to) {  // rows and columns from..to-1
  CasCxGrid b;
  for (int i = from; i < to; ++i) b.emplace_back(h[i].begin() + from, h[i].begin() + to);
  return b;
}

void AppendValue(ExprNode* list, const CasCx& z) { CasAppendArg(list, CasCxToNode(z)); }

// Cuts a copy of h at its negligible subdiagonal entries: 1×1 and 2×2 blocks
// give their eigenvalues into values, larger ones go to pending.
void SplitConvergedBlocks(const CasCxGrid& h, ExprNode* values, std::vector<CasCxGrid>& pending, bool loose) {
  CasCxGrid copy = h;
  std::vector<int> cuts = CasDeflateSubdiagonal(copy, loose);
  std::vector<int> bounds{0};
  for (int c : cuts) bounds.push_back(c + 1);
  bounds.push_back(Size(copy));
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    const int from = bounds[k], to = bounds[k + 1];
    if (to - from == 1) {
      AppendValue(values, copy[from][from]);
    } else if (to - from == 2) {
      CasCx a, b;
      CasEigen2x2(copy, from, &a, &b);
      AppendValue(values, a);
      AppendValue(values, b);
    } else if (to > from) {
      pending.push_back(Block(copy, from, to));
    }
  }
}

// The trailing 2×2 blocks of h and t have the same diagonal (within 1E-6).
bool SameTrailingDiagonal(const CasCxGrid& h, const CasCxGrid& t) {
  const int m = Size(h);
  if (m < 2 || t.size() != 2) return false;
  for (int k = 0; k < 2; ++k) {
    const DecimalNumber d = Sub(CasCxAbs(h[m - 2 + k][m - 2 + k]), CasCxAbs(t[k][k]));
    if (!Below(d, Tolerance())) return false;
  }
  return true;
}

}  // namespace

CasCx CasCxAdd(const CasCx& a, const CasCx& b) { return {Add(a.re, b.re), Add(a.im, b.im)}; }
CasCx CasCxSub(const CasCx& a, const CasCx& b) { return {Sub(a.re, b.re), Sub(a.im, b.im)}; }
CasCx CasCxMul(const CasCx& a, const CasCx& b) {
  if (CasBcdIsZero(a.im) && CasBcdIsZero(b.im)) return {Mul(a.re, b.re), DecimalNumber()};
  return {Sub(Mul(a.re, b.re), Mul(a.im, b.im)), Add(Mul(a.re, b.im), Mul(a.im, b.re))};
}
CasCx CasCxDiv(const CasCx& a, const CasCx& b) {
  if (CasBcdIsZero(b.im)) return {Div(a.re, b.re), Div(a.im, b.re)};
  // Scaled by the larger part of b so that the squares cannot overflow.
  const DecimalNumber s = CasBcdGreater(Abs(b.re), Abs(b.im)) ? Abs(b.re) : Abs(b.im);
  const CasCx bs{Div(b.re, s), Div(b.im, s)};
  const DecimalNumber d = Add(Mul(bs.re, bs.re), Mul(bs.im, bs.im));
  const CasCx n = CasCxMul(a, CasCxConj(bs));
  return {Div(Div(n.re, d), s), Div(Div(n.im, d), s)};
}
CasCx CasCxConj(const CasCx& a) { return {a.re, a.im.UnaryMinus()}; }
CasCx CasCxReal(const DecimalNumber& x) { return {x, DecimalNumber()}; }
bool CasCxIsZero(const CasCx& a) { return CasBcdIsZero(a.re) && CasBcdIsZero(a.im); }
DecimalNumber CasCxAbs2(const CasCx& a) { return Add(Mul(a.re, a.re), Mul(a.im, a.im)); }
DecimalNumber CasCxAbs(const CasCx& a) {
  if (CasBcdIsZero(a.im)) return Abs(a.re);
  if (CasBcdIsZero(a.re)) return Abs(a.im);
  const DecimalNumber x = Abs(a.re), y = Abs(a.im);
  const DecimalNumber s = CasBcdGreater(x, y) ? x : y;
  const DecimalNumber p = Div(x, s), q = Div(y, s);
  return Mul(s, Sqrt(Add(Mul(p, p), Mul(q, q))));
}
CasCx CasCxSqrt(const CasCx& a) {
  if (CasBcdIsZero(a.im)) {
    if (!a.re.IsNegative()) return CasCxReal(Sqrt(a.re));
    return {DecimalNumber(), Sqrt(a.re.UnaryMinus())};
  }
  // t = sqrt((|re| + |a|)/2) keeps the larger part free of cancellation.
  const DecimalNumber r = CasCxAbs(a);
  const DecimalNumber t = Sqrt(Div(Add(Abs(a.re), r), DecimalNumber(2)));
  const DecimalNumber other = Div(a.im, Mul(DecimalNumber(2), t));
  if (!a.re.IsNegative()) return {t, other};
  return {Abs(other), a.im.IsNegative() ? t.UnaryMinus() : t};
}

bool CasCxFromNode(const ExprNode* t, CasCx* out) {
  if (!t) return false;
  if (t->op == kOpDecimal) {
    *out = CasCxReal(CasLeafDecimal(t));
    return true;
  }
  if (t->op == kOpComplex && t->argc == 2) {
    const ExprNode* re = CasGetArg(t, 0);
    const ExprNode* im = CasGetArg(t, 1);
    if (!re || !im || re->op != kOpDecimal || im->op != kOpDecimal) return false;
    *out = {CasLeafDecimal(re), CasLeafDecimal(im)};
    return true;
  }
  return false;
}

ExprNode* CasCxToNode(const CasCx& z) {
  if (CasBcdIsZero(z.im)) return CasDecimalLeaf(z.re);
  return CasComplexNode(z.re, z.im);
}

bool CasCxGridFromMatrix(const ExprNode* m, CasCxGrid* out) {
  out->clear();
  if (!m || m->op != kOpMatrix) return false;
  for (const ExprNode* row : CasArgVector(m)) {
    if (!row || row->op != kOpMatrix || row->argc != m->argc) return false;
    std::vector<CasCx> r;
    for (const ExprNode* e : CasArgVector(row)) {
      CasCx z;
      if (!CasCxFromNode(e, &z)) return false;
      r.push_back(z);
    }
    out->push_back(std::move(r));
  }
  return true;
}

void CasHessenbergReduce(CasCxGrid& h) {
  const int n = Size(h);
  for (int c = 1; c + 1 < n; ++c) {
    const int b = c - 1;
    std::vector<CasCx> v;
    for (int r = c; r < n; ++r) v.push_back(h[r][b]);
    DecimalNumber f;
    if (!HouseholderVector(v, &f)) continue;
    ReflectLeft(h, v, f, c, b, n - 1);
    ReflectRight(h, v, f, c, 0, n - 1);
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i + 2 <= j; ++i) h[j][i] = CasCx{};
}

void CasFrancisDoubleStep(CasCxGrid& h) {
  const int m = Size(h);
  if (m < 3) return;
  // s1 + s2 and s1·s2 of the trailing 2×2 block's eigenvalues.
  const CasCx sum = CasCxAdd(h[m - 2][m - 2], h[m - 1][m - 1]);
  const CasCx prod = CasCxSub(CasCxMul(h[m - 2][m - 2], h[m - 1][m - 1]), CasCxMul(h[m - 2][m - 1], h[m - 1][m - 2]));
  std::vector<CasCx> x{
      CasCxAdd(CasCxSub(CasCxAdd(CasCxMul(h[0][0], h[0][0]), CasCxMul(h[0][1], h[1][0])), CasCxMul(sum, h[0][0])), prod),
      CasCxMul(h[1][0], CasCxSub(CasCxAdd(h[0][0], h[1][1]), sum)),
      CasCxMul(h[1][0], h[2][1]),
  };
  for (int i = 0; i + 2 < m; ++i) {
    if (i > 0) {
      x = {h[i][i - 1], h[i + 1][i - 1]};
      if (i + 2 < m) x.push_back(h[i + 2][i - 1]);
    }
    DecimalNumber f;
    if (HouseholderVector(x, &f)) {
      ReflectLeft(h, x, f, i, std::max(i - 1, 0), m - 1);
      ReflectRight(h, x, f, i, 0, std::min(m - 1, i + 3));
    }
  }
  std::vector<CasCx> last{h[m - 2][m - 3], h[m - 1][m - 3]};
  DecimalNumber f;
  if (HouseholderVector(last, &f)) {
    ReflectLeft(h, last, f, m - 2, m - 3, m - 1);
    ReflectRight(h, last, f, m - 2, 0, m - 1);
  }
}

void CasGivensQrStep(CasCxGrid& h) {
  const int m = Size(h);
  if (m < 2) return;
  CasCx u = CasCxAdd(CasCxAdd(h[m - 1][m - 2], h[m - 2][m - 1]), CasCxAdd(h[m - 2][m - 2], h[m - 1][m - 1]));
  u = CasCxDiv(u, CasCxReal(DecimalNumber(4)));
  for (int i = 0; i < m; ++i) h[i][i] = CasCxSub(h[i][i], u);
  struct Rotation {
    CasCx c, s;
  };
  std::vector<Rotation> rotations;
  // Rows (k−1, k) rotated to clear h(k, k−1): [c̄ s̄; −s c] with
  // c = x/r, s = y/r, r = |(x, y)| computed on scaled parts.
  for (int k = 1; k < m; ++k) {
    const CasCx x = h[k - 1][k - 1], y = h[k][k - 1];
    const DecimalNumber ax = CasCxAbs(x), ay = CasCxAbs(y);
    const DecimalNumber s = CasBcdGreater(ax, ay) ? ax : ay;
    Rotation g{CasCxReal(DecimalNumber(1)), CasCx{}};
    if (!CasBcdIsZero(s)) {
      const CasCx xs = Scale(x, Div(DecimalNumber(1), s)), ys = Scale(y, Div(DecimalNumber(1), s));
      const DecimalNumber e = Sqrt(Add(CasCxAbs2(xs), CasCxAbs2(ys)));
      g = {Scale(xs, Div(DecimalNumber(1), e)), Scale(ys, Div(DecimalNumber(1), e))};
    }
    for (int j = 0; j < m; ++j) {
      const CasCx a = h[k - 1][j], b = h[k][j];
      h[k - 1][j] = CasCxAdd(CasCxMul(CasCxConj(g.c), a), CasCxMul(CasCxConj(g.s), b));
      h[k][j] = CasCxSub(CasCxMul(g.c, b), CasCxMul(g.s, a));
    }
    rotations.push_back(g);
  }
  for (int k = 1; k < m; ++k) {
    const Rotation& g = rotations[k - 1];
    for (int i = 0; i < m; ++i) {
      const CasCx a = h[i][k - 1], b = h[i][k];
      h[i][k - 1] = CasCxAdd(CasCxMul(a, g.c), CasCxMul(b, g.s));
      h[i][k] = CasCxSub(CasCxMul(b, CasCxConj(g.c)), CasCxMul(a, CasCxConj(g.s)));
    }
  }
  for (int i = 0; i < m; ++i) h[i][i] = CasCxAdd(h[i][i], u);
}

std::vector<int> CasDeflateSubdiagonal(CasCxGrid& h, bool loose) {
  std::vector<int> cuts;
  const int n = Size(h);
  DecimalNumber largest{};
  if (!loose)
    for (const auto& row : h)
      for (const CasCx& e : row)
        if (CasBcdGreater(CasCxAbs(e), largest)) largest = CasCxAbs(e);
  for (int i = 1; i < n; ++i) {
    const DecimalNumber q = CasCxAbs(h[i][i - 1]);
    const DecimalNumber a = CasCxAbs(h[i][i]), b = CasCxAbs(h[i - 1][i - 1]);
    bool negligible;
    if (loose) {
      const DecimalNumber s = CasBcdLess(a, b) ? a : b;
      negligible = CasBcdIsZero(q) || CasBcdLess(q, Tolerance()) || CasBcdGreater(Mul(Tolerance(), s), q);
    } else {
      // Below the rounding of its neighbours on the diagonal (of the block's
      // largest entry when both are zero).
      DecimalNumber s = Add(a, b);
      if (CasBcdIsZero(s)) s = largest;
      negligible = CasBcdIsZero(q) || CasBcdLess(q, Mul(RoundingBound(), s));
    }
    if (negligible) {
      h[i][i - 1] = CasCx{};
      cuts.push_back(i - 1);
    }
  }
  return cuts;
}

void CasEigen2x2(const CasCxGrid& h, int a, CasCx* first, CasCx* second) {
  const int b = a + 1;
  const CasCx d = CasCxSub(h[a][a], h[b][b]);
  const CasCx r = CasCxSqrt(CasCxAdd(CasCxMul(d, d), CasCxMul(CasCxReal(DecimalNumber(4)), CasCxMul(h[a][b], h[b][a]))));
  const CasCx t = CasCxAdd(h[a][a], h[b][b]);
  const CasCx two = CasCxReal(DecimalNumber(2));
  *first = CasCxDiv(CasCxAdd(t, r), two);
  *second = CasCxDiv(CasCxSub(t, r), two);
}

ExprNode* CasHessenbergQrEigen(const CasCxGrid& a, int n) {
  ExprNode* values = CasNewNode(kOpList, 0);
  if (n <= 0 || Size(a) != n) return values;
  CasCxGrid h = a;
  CasHessenbergReduce(h);
  const CasCxGrid t = n >= 2 ? Block(h, n - 2, n) : CasCxGrid{};
  std::vector<CasCxGrid> pending;
  bool active = true;
  bool exceptional = false;
  for (int counter = 1; active && counter < 30;) {
    CasCheckBreak();
    const int before = Size(h);
    SplitConvergedBlocks(h, values, pending, counter >= kStrictSweeps);
    if (pending.empty()) break;
    auto largest = std::max_element(pending.begin(), pending.end(),
                                     [](const CasCxGrid& x, const CasCxGrid& y) { return x.size() < y.size(); });
    h = std::move(*largest);
    pending.erase(largest);
    if (Size(h) < before) {
      counter = 1;
      exceptional = false;
    } else {
      if (counter >= 2 && !exceptional) {
        if (SameTrailingDiagonal(h, t)) CasGivensQrStep(h);
        exceptional = true;
      }
      ++counter;
    }
    CasFrancisDoubleStep(h);
  }
  CasUpdateNumericFlag(values);
  return values;
}
