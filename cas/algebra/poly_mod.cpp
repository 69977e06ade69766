// Integer term lists modulo m. Each operation unpacks its lists into dense
// coefficient rows, computes there, and packs the result back: a list walk
// per coefficient would make division cubic. The row algorithms are written
// once over a coefficient field: residues modulo a prime below 32768 (every
// modulus of the factoring) are machine integers, larger moduli big integers.
#include "cas/algebra/poly_mod.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "cas/algebra/modular.h"
#include "cas/algebra/poly_rows.h"
#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

namespace {

// Residues as engine big integers; every operation consumes its operands.
struct BigField {
  using T = BigInt*;
  // Borrowed, not owned. The modular helpers consume the modulus they are given, so each operation
  // hands them a fresh copy, and the BigInt behind m must outlive the field.
  const BigInt* m;

  T Zero() const { return BigIntFromByte(0); }
  T One() const { return BigIntFromByte(1); }
  static bool IsZero(T a) { return CasBigIsZero(a); }
  static T Copy(T a) { return BigIntCopy(a); }
  static void Free(T a) { BigIntFree(a); }
  T Add(T a, T b) const { return CasModAdd(a, b, BigIntCopy(m)); }
  T Sub(T a, T b) const { return CasModSub(a, b, BigIntCopy(m)); }
  T Mul(T a, T b) const { return CasModMul(a, b, BigIntCopy(m)); }
  T Inverse(T a) const { return CasModInverse(a, BigIntCopy(m)); }
  T Symmetric(T a) const { return CasModSymmetric(a, BigIntCopy(m)); }
  T FromInt(int32_t v) const { return CasModReduce(BigIntFromInt(v), BigIntCopy(m)); }
  T FromBig(const BigInt* a) const { return CasModReduce(BigIntCopy(a), BigIntCopy(m)); }
  BigInt* ToBig(T a) const { return a; }

  std::vector<T> Load(const ExprNode* list) const {
    std::vector<T> row = CasRowOf(list);
    for (T& c : row) c = CasModReduce(c, BigIntCopy(m));
    return row;
  }
  ExprNode* Store(std::vector<T>& row) const { return CasRowToList(row); }
};

// Residues modulo m below 32768 as machine integers: a product of two stays
// below 2^30.
struct SmallField {
  using T = int32_t;
  // At most 32767, so it fits the int16_t casts below and a product of two residues fits int32_t.
  int32_t m;

  T Zero() const { return 0; }
  // Modulo 1 the only residue is 0, and 1 % m yields that.
  T One() const { return 1 % m; }
  static bool IsZero(T a) { return a == 0; }
  static T Copy(T a) { return a; }
  static void Free(T) {}
  T Add(T a, T b) const { return (a + b) % m; }
  // Adding m first keeps the dividend nonnegative, because % takes the sign of its left operand.
  T Sub(T a, T b) const { return (a - b + m) % m; }
  T Mul(T a, T b) const { return a * b % m; }
  T Inverse(T a) const { return CasSmallModInverse(static_cast<int16_t>(a), static_cast<int16_t>(m)); }
  // Maps 0..m-1 to the residues nearest zero: modulo 7, 3 stays 3 and 4 becomes -3; modulo 8, 4
  // stays 4.
  T Symmetric(T a) const { return a > m / 2 ? a - m : a; }
  T FromInt(int32_t v) const { return CasSmallMod(v, static_cast<int16_t>(m)); }
  // Horner's rule over the magnitude bytes from the most significant down; r stays below m, so r *
  // 256 + 255 fits easily. The sign is applied last: -300 modulo 7 has bytes 1 and 44, giving r =
  // 1, then 300 % 7 = 6, then 7 - 6 = 1.
  T FromBig(const BigInt* a) const {
    uint32_t r = 0;
    for (int i = a->length - 1; i >= 0; --i) r = (r * 256 + a->Mag()[i]) % static_cast<uint32_t>(m);
    const T v = static_cast<T>(r);
    return BigIntIsNegative(a) && v != 0 ? m - v : v;
  }
  BigInt* ToBig(T a) const { return BigIntFromInt(a); }

  std::vector<T> Load(const ExprNode* list) const {
    std::vector<T> row;
    if (CasPolyTermCount(list) == 0) return row;
    // Index is exponent, so exponents without a term keep the 0 set here. The top entry can still
    // reduce to 0 modulo m, which is why callers trim.
    row.assign(static_cast<size_t>(CasPolyDegree(list)) + 1, 0);
    CasTermWalk walk;
    for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk))
      row[static_cast<size_t>(BigIntToInt(CasLeafBigInt(CasTermExponent(t))))] = FromBig(CasLeafBigInt(CasTermCoeff(t)));
    return row;
  }
  // Values may be symmetric residues (negative).
  ExprNode* Store(std::vector<T>& row) const {
    // Prepending in ascending exponent order leaves the highest exponent first; zero coefficients
    // get no term.
    ExprNode* list = CasNewNode(kOpList, 0);
    for (size_t e = 0; e < row.size(); ++e)
      if (row[e] != 0) CasPrependArg(list, CasMakeTermAt(static_cast<int>(e), CasIntegerFromInt(row[e])));
    row.clear();
    return list;
  }
};

template <class F>
using Row = std::vector<typename F::T>;

template <class F>
void FreeRow(Row<F>& row) {
  for (auto c : row) F::Free(c);
  row.clear();
}

// Restores the invariant the row algorithms rely on: the last entry is nonzero, so size() - 1 is
// the degree and the empty row is the zero polynomial.
template <class F>
void Trim(Row<F>& row) {
  while (!row.empty() && F::IsZero(row.back())) {
    F::Free(row.back());
    row.pop_back();
  }
}

// Consumes the list; Load only reads it.
template <class F>
Row<F> Take(const F& field, ExprNode* list) {
  Row<F> row = field.Load(list);
  CasFreeTree(list);
  Trim<F>(row);
  return row;
}

// c stays with the caller, as each product uses a copy. Trimming matters when c is 0 or the
// modulus is composite: modulo 6, 2·3 = 0 can remove the leading term.
template <class F>
void ScaleRow(const F& field, Row<F>& row, typename F::T c) {
  for (auto& x : row) x = field.Mul(x, F::Copy(c));
  Trim<F>(row);
}

// a·b (nothing consumed).
template <class F>
Row<F> MulRows(const F& field, const Row<F>& a, const Row<F>& b) {
  Row<F> out;
  if (a.empty() || b.empty()) return out;
  out.resize(a.size() + b.size() - 1);
  for (auto& c : out) c = field.Zero();
  for (size_t i = 0; i < a.size(); ++i) {
    if (F::IsZero(a[i])) continue;
    for (size_t j = 0; j < b.size(); ++j)
      if (!F::IsZero(b[j])) out[i + j] = field.Add(out[i + j], field.Mul(F::Copy(a[i]), F::Copy(b[j])));
  }
  Trim<F>(out);
  return out;
}

// a := a mod b, the quotient into *q when asked; b nonzero with a unit as
// its leading coefficient.
template <class F>
void DivRows(const F& field, Row<F>& a, const Row<F>& b, Row<F>* q) {
  // Cleared before the early return, so a dividend of lower degree gives quotient 0 and leaves a
  // as the remainder.
  if (q) FreeRow<F>(*q);
  if (a.size() < b.size()) return;
  const size_t db = b.size() - 1;
  if (q) {
    q->resize(a.size() - db);
    // Steps skipped below leave their slot untouched, so every slot needs a real zero; for big
    // integers resize alone gives null pointers.
    for (auto& c : *q) c = field.Zero();
  }
  auto inverse = field.Inverse(F::Copy(b.back()));
  // The test precedes the decrement, so top runs from the last index down to db and cannot wrap
  // below zero.
  for (size_t top = a.size(); top-- > db;) {
    if (F::IsZero(a[top])) continue;
    // t cancels a[top]. Modulo 7, x² + 1 by 2x + 1: the inverse of 2 is 4, so t = 4 leaves 3x + 1;
    // then t = 3·4 = 5 leaves 3. The quotient is 4x + 5, the remainder 3.
    auto t = field.Mul(F::Copy(a[top]), F::Copy(inverse));
    const size_t shift = top - db;
    for (size_t j = 0; j <= db; ++j)
      if (!F::IsZero(b[j])) a[shift + j] = field.Sub(a[shift + j], field.Mul(F::Copy(t), F::Copy(b[j])));
    if (q) {
      // The slot owns the zero stored earlier; it is released before t moves in.
      F::Free((*q)[shift]);
      (*q)[shift] = t;
    } else {
      F::Free(t);
    }
  }
  F::Free(inverse);
  Trim<F>(a);
  if (q) Trim<F>(*q);
}

// Makes a row monic; returns the inverse of its old leading coefficient (0 for the empty row).
template <class F>
typename F::T MakeMonic(const F& field, Row<F>& row) {
  if (row.empty()) return field.Zero();
  auto inverse = field.Inverse(F::Copy(row.back()));
  // ScaleRow only copies inverse, so it can still be returned, and the caller must free it.
  ScaleRow(field, row, inverse);
  return inverse;
}

// The monic gcd (both consumed); 1 as soon as a nonzero constant comes up.
template <class F>
Row<F> GcdRows(const F& field, Row<F> a, Row<F> b) {
  if (a.size() < b.size()) std::swap(a, b);
  while (!b.empty()) {
    if (b.size() == 1) {
      FreeRow<F>(a);
      FreeRow<F>(b);
      return Row<F>{field.One()};
    }
    // The remainder lands in a, and the swap makes it the next divisor. If a and b are both zero,
    // the loop is skipped and the result is the empty row.
    DivRows(field, a, b, nullptr);
    std::swap(a, b);
  }
  F::Free(MakeMonic(field, a));
  return a;
}

// a := a − q·b.
template <class F>
void SubProduct(const F& field, Row<F>& a, const Row<F>& q, const Row<F>& b) {
  Row<F> qb = MulRows(field, q, b);
  while (a.size() < qb.size()) a.push_back(field.Zero());
  for (size_t i = 0; i < qb.size(); ++i) a[i] = field.Sub(a[i], qb[i]);
  // Sub has consumed the entries of qb, so they must not be freed again.
  qb.clear();
  Trim<F>(a);
}

template <class F>
Row<F> Derivative(const F& field, const Row<F>& row) {
  Row<F> d;
  // The exponent itself is reduced modulo m, so terms whose exponent is a multiple of m vanish:
  // modulo 3, x³ has derivative 0.
  for (size_t e = 1; e < row.size(); ++e) d.push_back(field.Mul(F::Copy(row[e]), field.FromInt(static_cast<int32_t>(e))));
  Trim<F>(d);
  return d;
}

// Runs body with the field of m (not consumed).
template <class Body>
auto WithField(const BigInt* m, Body&& body) {
  // 32767 is the largest modulus handled with machine integers. The body is instantiated for both
  // fields and must return the same type from each.
  if (!BigIntIsNegative(m) && BigIntCompareUShort(m, 0x7FFF) != 1) return body(SmallField{BigIntToInt(m)});
  return body(BigField{m});
}

}  // namespace

ExprNode* CasPolyReduceMod(ExprNode* list, BigInt* m) {
  ExprNode* out = WithField(m, [&](const auto& field) {
    auto row = Take(field, list);
    return field.Store(row);
  });
  // Freed only after the body has run, since BigField keeps the pointer.
  BigIntFree(m);
  return out;
}

ExprNode* CasPolyReduceSymmetric(ExprNode* list, BigInt* m) {
  ExprNode* out = WithField(m, [&](const auto& field) {
    auto row = Take(field, list);
    for (auto& c : row) c = field.Symmetric(c);
    return field.Store(row);
  });
  BigIntFree(m);
  return out;
}

ExprNode* CasPolyScaleMod(ExprNode* list, BigInt* c, BigInt* m) {
  ExprNode* out = WithField(m, [&](const auto& field) {
    auto row = Take(field, list);
    auto scale = field.FromBig(c);
    ScaleRow(field, row, scale);
    field.Free(scale);
    return field.Store(row);
  });
  BigIntFree(c);
  BigIntFree(m);
  return out;
}

ExprNode* CasPolyMulMod(ExprNode* a, ExprNode* b, BigInt* m) {
  ExprNode* out = WithField(m, [&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    auto ra = Take(field, a);
    auto rb = Take(field, b);
    auto product = MulRows(field, ra, rb);
    FreeRow<F>(ra);
    FreeRow<F>(rb);
    return field.Store(product);
  });
  BigIntFree(m);
  return out;
}

ExprNode* CasPolyMakeMonicMod(ExprNode* list, BigInt* m, BigInt** inverse) {
  BigInt* inv = nullptr;
  ExprNode* out = WithField(m, [&](const auto& field) {
    auto row = Take(field, list);
    // For big integers ToBig passes on the same pointer, so ownership moves to inv; the zero
    // polynomial gives 0.
    inv = field.ToBig(MakeMonic(field, row));
    return field.Store(row);
  });
  BigIntFree(m);
  if (inverse) *inverse = inv;
  else BigIntFree(inv);
  return out;
}

ExprNode* CasPolyDivModP(ExprNode* a, ExprNode* b, BigInt* m, ExprNode** remainder) {
  ExprNode* out = WithField(m, [&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    auto ra = Take(field, a);
    auto rb = Take(field, b);
    // Tested after reduction, so 7x + 14 modulo 7 counts as zero. It must come before DivRows,
    // which reads the last entry of the divisor.
    if (rb.empty()) CasThrow(kCasInfinity);  // division by the zero polynomial
    Row<F> q;
    DivRows(field, ra, rb, &q);
    FreeRow<F>(rb);
    *remainder = field.Store(ra);
    return field.Store(q);
  });
  BigIntFree(m);
  return out;
}

ExprNode* CasPolyGcdModP(ExprNode* a, ExprNode* b, BigInt* m) {
  ExprNode* out = WithField(m, [&](const auto& field) {
    auto ra = Take(field, a);
    auto rb = Take(field, b);
    auto g = GcdRows(field, std::move(ra), std::move(rb));
    return field.Store(g);
  });
  BigIntFree(m);
  return out;
}

ExprNode* CasPolyDerivativeModP(ExprNode* list, BigInt* m) {
  ExprNode* out = WithField(m, [&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    auto row = Take(field, list);
    auto d = Derivative(field, row);
    FreeRow<F>(row);
    return field.Store(d);
  });
  BigIntFree(m);
  return out;
}

ExprNode* CasPolyExtGcdModP(ExprNode* a, ExprNode* b, BigInt* m, ExprNode** s, ExprNode** t) {
  ExprNode* out = WithField(m, [&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    auto prev = Take(field, a);
    auto cur = Take(field, b);
    ExprNode** outA = s;
    ExprNode** outB = t;
    // The row of higher degree goes first; the output pointers swap with the rows, so s still
    // belongs to a and t to b.
    if (prev.size() < cur.size()) {
      std::swap(prev, cur);
      std::swap(outA, outB);
    }
    // From here on A and B are the monic forms invA·a and invB·b, and the cofactors refer to those
    // until the final scaling.
    auto invA = MakeMonic(field, prev);
    auto invB = MakeMonic(field, cur);
    // Rows (S, T) with S·A + T·B equal to the remainder beside them.
    Row<F> prevS{field.One()}, prevT, curS, curT{field.One()};
    while (!cur.empty()) {
      Row<F> q;
      DivRows(field, prev, cur, &q);
      // The row operation applied to the remainders is repeated on S and T, which keeps the
      // relation true for the new remainder.
      SubProduct(field, prevS, q, curS);
      SubProduct(field, prevT, q, curT);
      FreeRow<F>(q);
      std::swap(prev, cur);
      std::swap(prevS, curS);
      std::swap(prevT, curT);
    }
    // These are the cofactors of the zero remainder and play no part in the result.
    FreeRow<F>(curS);
    FreeRow<F>(curT);
    auto invG = MakeMonic(field, prev);
    // S·invA·a + T·invB·b equals the last nonzero remainder, and invG makes that monic, so s =
    // S·invA·invG and t = T·invB·invG. invG is copied here because the next line consumes it.
    auto scaleA = field.Mul(invA, F::Copy(invG));
    auto scaleB = field.Mul(invB, invG);
    ScaleRow(field, prevS, scaleA);
    ScaleRow(field, prevT, scaleB);
    F::Free(scaleA);
    F::Free(scaleB);
    *outA = field.Store(prevS);
    *outB = field.Store(prevT);
    return field.Store(prev);
  });
  BigIntFree(m);
  return out;
}

ExprNode* CasPolySubProductMod(ExprNode* a, ExprNode* b, ExprNode* c, BigInt* m) {
  ExprNode* out = WithField(m, [&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    auto ra = Take(field, a);
    auto rb = Take(field, b);
    auto rc = Take(field, c);
    SubProduct(field, ra, rb, rc);
    FreeRow<F>(rb);
    FreeRow<F>(rc);
    return field.Store(ra);
  });
  BigIntFree(m);
  return out;
}

bool CasPolyHasRepeatedFactorModP(const ExprNode* f, const BigInt* p) {
  return WithField(p, [&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    // f is only borrowed, so Load is used in place of Take and the trimming is done by hand.
    auto row = field.Load(f);
    Trim<F>(row);
    auto d = Derivative(field, row);
    // Modulo a prime p, a zero derivative means f is constant or a polynomial in x^p, hence a p-th
    // power: modulo 3, x³ + 1 = (x + 1)³. Constants, zero included, therefore report true as well.
    if (d.empty()) {
      FreeRow<F>(row);
      return true;
    }
    auto g = GcdRows(field, std::move(row), std::move(d));
    // A gcd of f and f' of degree 1 or more marks a repeated factor: modulo 5, x² + 2x + 1 and 2x
    // + 2 share x + 1.
    const bool repeated = g.size() > 1;
    FreeRow<F>(g);
    return repeated;
  });
}

ExprNode* CasPolyScaleLeadToMod(ExprNode* f, BigInt* c, BigInt* p) {
  ExprNode* out = WithField(p, [&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    auto row = Take(field, f);
    if (!row.empty()) {
      // Makes the leading coefficient c modulo p. With p = 7, f = 3x + 1 and c = 2, the inverse of
      // 3 is 5, the scale is 5·2 = 3, and the result is 2x + 3.
      auto scale = field.Mul(field.Inverse(F::Copy(row.back())), field.FromBig(c));
      ScaleRow(field, row, scale);
      F::Free(scale);
    }
    for (auto& x : row) x = field.Symmetric(x);
    return field.Store(row);
  });
  BigIntFree(c);
  BigIntFree(p);
  return out;
}

bool CasIsBadPrime(const ExprNode* f, int p) {
  BigInt* prime = BigIntFromInt(p);
  BigInt* lead = CasModReduce(CasPolyLeadCoeff(f), BigIntCopy(prime));
  const bool divides = CasBigIsZero(lead);
  BigIntFree(lead);
  // A prime is bad if it divides the leading coefficient, which would lower the degree, or if f
  // gains a repeated factor modulo p: x² + 1 modulo 2 is (x + 1)². The second, costlier test runs
  // only when the first fails.
  const bool bad = divides || CasPolyHasRepeatedFactorModP(f, prime);
  BigIntFree(prime);
  return bad;
}
