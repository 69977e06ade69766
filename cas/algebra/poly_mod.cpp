// Integer term lists modulo m. Each operation unpacks its lists into dense
// coefficient rows, computes there, and packs the result back: a list walk
// per coefficient would make division cubic.
#include "cas/algebra/poly_mod.h"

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

using Row = CasPolyRow;

void ReduceRow(Row& row, const BigInt* m) {
  for (BigInt*& c : row) c = CasModReduce(c, BigIntCopy(m));
  CasRowTrim(row);
}

void ScaleRow(Row& row, const BigInt* c, const BigInt* m) {
  for (BigInt*& x : row) x = CasModMul(x, BigIntCopy(c), BigIntCopy(m));
  CasRowTrim(row);
}

// a·b reduced modulo m (nothing consumed).
Row MulRows(const Row& a, const Row& b, const BigInt* m) {
  Row out;
  if (a.empty() || b.empty()) return out;
  out.resize(a.size() + b.size() - 1, nullptr);
  for (BigInt*& c : out) c = BigIntFromByte(0);
  for (size_t i = 0; i < a.size(); ++i) {
    if (CasBigIsZero(a[i])) continue;
    for (size_t j = 0; j < b.size(); ++j)
      if (!CasBigIsZero(b[j])) out[i + j] = BigIntAdd(out[i + j], BigIntMul(BigIntCopy(a[i]), BigIntCopy(b[j])));
  }
  ReduceRow(out, m);
  return out;
}

// a := a mod b, the quotient into *q when asked; b nonzero with its leading
// coefficient a unit modulo m; a reduced modulo m.
void DivRows(Row& a, const Row& b, const BigInt* m, Row* q) {
  if (q) CasRowFree(*q);
  if (a.size() < b.size()) return;
  const size_t db = b.size() - 1;
  if (q) {
    q->resize(a.size() - db, nullptr);
    for (BigInt*& c : *q) c = BigIntFromByte(0);
  }
  BigInt* inverse = CasModInverse(BigIntCopy(b.back()), BigIntCopy(m));
  for (size_t top = a.size(); top-- > db;) {
    if (CasBigIsZero(a[top])) continue;
    BigInt* t = CasModMul(BigIntCopy(a[top]), BigIntCopy(inverse), BigIntCopy(m));
    const size_t shift = top - db;
    for (size_t j = 0; j <= db; ++j)
      if (!CasBigIsZero(b[j]))
        a[shift + j] = CasModSub(a[shift + j], BigIntMul(BigIntCopy(t), BigIntCopy(b[j])), BigIntCopy(m));
    if (q) {
      BigIntFree((*q)[shift]);
      (*q)[shift] = t;
    } else {
      BigIntFree(t);
    }
  }
  BigIntFree(inverse);
  CasRowTrim(a);
  if (q) CasRowTrim(*q);
}

// Makes a row monic; returns the inverse of its old leading coefficient (0 for the empty row).
BigInt* MakeMonic(Row& row, const BigInt* m) {
  if (row.empty()) return BigIntFromByte(0);
  BigInt* inverse = CasModInverse(BigIntCopy(row.back()), BigIntCopy(m));
  ScaleRow(row, inverse, m);
  return inverse;
}

// The monic gcd of two reduced rows (both consumed).
Row GcdRows(Row a, Row b, const BigInt* m) {
  if (a.size() < b.size()) std::swap(a, b);
  while (!b.empty()) {
    if (b.size() == 1) {
      CasRowFree(a);
      CasRowFree(b);
      Row one;
      one.push_back(BigIntFromByte(1));
      return one;
    }
    DivRows(a, b, m, nullptr);
    std::swap(a, b);
  }
  BigIntFree(MakeMonic(a, m));
  return a;
}

// a − q·b reduced (a consumed into the result).
void SubProduct(Row& a, const Row& q, const Row& b, const BigInt* m) {
  Row qb = MulRows(q, b, m);
  if (a.size() < qb.size()) a.resize(qb.size(), nullptr);
  for (BigInt*& c : a)
    if (!c) c = BigIntFromByte(0);
  for (size_t i = 0; i < qb.size(); ++i) a[i] = BigIntSub(a[i], qb[i]);
  qb.clear();
  ReduceRow(a, m);
}

}  // namespace

ExprNode* CasPolyReduceMod(ExprNode* list, BigInt* m) {
  Row row = CasRowTake(list);
  ReduceRow(row, m);
  BigIntFree(m);
  return CasRowToList(row);
}

ExprNode* CasPolyReduceSymmetric(ExprNode* list, BigInt* m) {
  Row row = CasRowTake(list);
  ReduceRow(row, m);
  for (BigInt*& c : row) c = CasModSymmetric(c, BigIntCopy(m));
  BigIntFree(m);
  return CasRowToList(row);
}

ExprNode* CasPolyScaleMod(ExprNode* list, BigInt* c, BigInt* m) {
  Row row = CasRowTake(list);
  ScaleRow(row, c, m);
  BigIntFree(c);
  BigIntFree(m);
  return CasRowToList(row);
}

ExprNode* CasPolyMulMod(ExprNode* a, ExprNode* b, BigInt* m) {
  Row ra = CasRowTake(a);
  Row rb = CasRowTake(b);
  Row product = MulRows(ra, rb, m);
  CasRowFree(ra);
  CasRowFree(rb);
  BigIntFree(m);
  return CasRowToList(product);
}

ExprNode* CasPolyMakeMonicMod(ExprNode* list, BigInt* m, BigInt** inverse) {
  Row row = CasRowTake(list);
  ReduceRow(row, m);
  BigInt* inv = MakeMonic(row, m);
  BigIntFree(m);
  if (inverse) *inverse = inv;
  else BigIntFree(inv);
  return CasRowToList(row);
}

ExprNode* CasPolyDivModP(ExprNode* a, ExprNode* b, BigInt* m, ExprNode** remainder) {
  Row ra = CasRowTake(a);
  Row rb = CasRowTake(b);
  ReduceRow(ra, m);
  ReduceRow(rb, m);
  if (rb.empty()) CasThrow(kCasInfinity);  // division by the zero polynomial
  Row q;
  DivRows(ra, rb, m, &q);
  CasRowFree(rb);
  BigIntFree(m);
  *remainder = CasRowToList(ra);
  return CasRowToList(q);
}

ExprNode* CasPolyGcdModP(ExprNode* a, ExprNode* b, BigInt* m) {
  Row ra = CasRowTake(a);
  Row rb = CasRowTake(b);
  ReduceRow(ra, m);
  ReduceRow(rb, m);
  Row g = GcdRows(std::move(ra), std::move(rb), m);
  BigIntFree(m);
  return CasRowToList(g);
}

ExprNode* CasPolyDerivativeModP(ExprNode* list, BigInt* m) {
  Row row = CasRowTake(list);
  if (!row.empty()) {
    BigIntFree(row.front());
    row.erase(row.begin());
    for (size_t e = 0; e < row.size(); ++e) row[e] = BigIntMul(row[e], BigIntFromInt(static_cast<int32_t>(e + 1)));
  }
  ReduceRow(row, m);
  BigIntFree(m);
  return CasRowToList(row);
}

ExprNode* CasPolyExtGcdModP(ExprNode* a, ExprNode* b, BigInt* m, ExprNode** s, ExprNode** t) {
  Row ra = CasRowTake(a);
  Row rb = CasRowTake(b);
  ReduceRow(ra, m);
  ReduceRow(rb, m);
  ExprNode** outA = s;
  ExprNode** outB = t;
  if (ra.size() < rb.size()) {
    std::swap(ra, rb);
    std::swap(outA, outB);
  }
  BigInt* invA = MakeMonic(ra, m);
  BigInt* invB = MakeMonic(rb, m);
  // Rows (S, T) with S·A + T·B equal to the remainder beside them.
  Row prevS{BigIntFromByte(1)}, prevT, curS, curT{BigIntFromByte(1)};
  Row prev = std::move(ra), cur = std::move(rb);
  while (!cur.empty()) {
    Row q;
    DivRows(prev, cur, m, &q);
    SubProduct(prevS, q, curS, m);
    SubProduct(prevT, q, curT, m);
    CasRowFree(q);
    std::swap(prev, cur);
    std::swap(prevS, curS);
    std::swap(prevT, curT);
  }
  CasRowFree(curS);
  CasRowFree(curT);
  CasRowFree(cur);
  BigInt* invG = MakeMonic(prev, m);
  BigInt* scaleA = CasModMul(invA, BigIntCopy(invG), BigIntCopy(m));
  BigInt* scaleB = CasModMul(invB, invG, BigIntCopy(m));
  ScaleRow(prevS, scaleA, m);
  ScaleRow(prevT, scaleB, m);
  BigIntFree(scaleA);
  BigIntFree(scaleB);
  BigIntFree(m);
  *outA = CasRowToList(prevS);
  *outB = CasRowToList(prevT);
  return CasRowToList(prev);
}

ExprNode* CasPolySubProductMod(ExprNode* a, ExprNode* b, ExprNode* c, BigInt* m) {
  Row ra = CasRowTake(a);
  Row rb = CasRowTake(b);
  Row rc = CasRowTake(c);
  for (BigInt*& x : rb) x = CasModReduce(x, BigIntCopy(m));
  for (BigInt*& x : rc) x = CasModReduce(x, BigIntCopy(m));
  SubProduct(ra, rb, rc, m);
  CasRowFree(rb);
  CasRowFree(rc);
  BigIntFree(m);
  return CasRowToList(ra);
}

bool CasPolyHasRepeatedFactorModP(const ExprNode* f, const BigInt* p) {
  Row row = CasRowOf(f);
  ReduceRow(row, p);
  Row derivative;
  for (size_t e = 1; e < row.size(); ++e)
    derivative.push_back(BigIntMul(BigIntCopy(row[e]), BigIntFromInt(static_cast<int32_t>(e))));
  ReduceRow(derivative, p);
  if (derivative.empty()) {
    CasRowFree(row);
    return true;
  }
  Row g = GcdRows(std::move(row), std::move(derivative), p);
  const bool repeated = g.size() > 1;
  CasRowFree(g);
  return repeated;
}

ExprNode* CasPolyScaleLeadToMod(ExprNode* f, BigInt* c, BigInt* p) {
  Row row = CasRowTake(f);
  ReduceRow(row, p);
  if (!row.empty()) {
    BigInt* inverse = CasModInverse(BigIntCopy(row.back()), BigIntCopy(p));
    BigInt* scale = CasModMul(inverse, BigIntCopy(c), BigIntCopy(p));
    ScaleRow(row, scale, p);
    BigIntFree(scale);
  }
  for (BigInt*& x : row) x = CasModSymmetric(x, BigIntCopy(p));
  BigIntFree(c);
  BigIntFree(p);
  return CasRowToList(row);
}

bool CasIsBadPrime(const ExprNode* f, int p) {
  BigInt* prime = BigIntFromInt(p);
  BigInt* lead = CasModReduce(CasPolyLeadCoeff(f), BigIntCopy(prime));
  const bool divides = CasBigIsZero(lead);
  BigIntFree(lead);
  const bool bad = divides || CasPolyHasRepeatedFactorModP(f, prime);
  BigIntFree(prime);
  return bad;
}
