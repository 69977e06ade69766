// Berlekamp's factorisation modulo a small prime: the matrix of x^(p·i)
// modulo f, the null space of that matrix minus the identity, and the split
// of f by gcds with the basis vectors shifted by every constant.
#include "cas/calculus/limits/berlekamp.h"

#include <cstddef>
#include <vector>

#include "cas/algebra/modular.h"
#include "cas/algebra/poly_mod.h"
#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

namespace {

// n·count 16-bit residues from engine memory (4 when they do not fit).
int16_t* AllocResidues(size_t count) { return static_cast<int16_t*>(CasAlloc(count * sizeof(int16_t))); }

// The term list of residues v[0..n−1] (zeros dropped), built from the constant up.
ExprNode* ListOfResidues(const int16_t* v, int n) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (int e = 0; e < n; ++e)
    if (v[e] != 0) CasPrependArg(list, CasMakeTermAt(e, CasIntegerFromShort(v[e])));
  return list;
}

// a := a·b modulo the monic f of degree n (dense c, n + 1 entries); a and b
// hold n residues, work 2n − 1.
void MulModF(int16_t* a, const int16_t* b, const int16_t* c, size_t n, int16_t p, int16_t* work) {
  for (size_t k = 0; k < 2 * n - 1; ++k) work[k] = 0;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == 0) continue;
    for (size_t j = 0; j < n; ++j) work[i + j] = CasSmallModAdd(work[i + j], CasSmallModMul(a[i], b[j], p), p);
  }
  // x^k ≡ x^(k−n)·(−(c[0] + … + c[n−1]·x^(n−1))) from the top down.
  for (size_t k = 2 * n - 1; k-- > n;) {
    const int16_t t = work[k];
    if (t == 0) continue;
    for (size_t j = 0; j < n; ++j) work[k - n + j] = CasSmallModSub(work[k - n + j], CasSmallModMul(t, c[j], p), p);
  }
  for (size_t i = 0; i < n; ++i) a[i] = work[i];
}

}  // namespace

int16_t* CasBerlekampMatrix(const ExprNode* f, int16_t p, int* n) {
  const int degree = CasPolyDegree(f);
  *n = degree;
  const size_t size = static_cast<size_t>(degree);
  int16_t* c = AllocResidues(size + 1);
  CasPolyToDense(f, c, degree + 1);
  int16_t* matrix = AllocResidues(size * size);
  int16_t* q = AllocResidues(size);
  for (size_t j = 0; j < size; ++j) q[j] = 0;
  q[0] = 1;
  for (size_t j = 0; j < size; ++j) matrix[j] = q[j];
  // Above the degree, x^p modulo f comes from repeated squaring and each row
  // is the one before times it: n² steps a row instead of n·p.
  int16_t* xp = nullptr;
  int16_t* work = nullptr;
  if (size > 1 && static_cast<size_t>(p) > size) {
    xp = AllocResidues(size);
    work = AllocResidues(2 * size - 1);
    int16_t* base = AllocResidues(size);
    for (size_t j = 0; j < size; ++j) xp[j] = base[j] = 0;
    xp[0] = 1;
    base[1] = 1;
    for (int e = p; e > 0; e >>= 1) {
      if (e & 1) MulModF(xp, base, c, size, p, work);
      if (e > 1) MulModF(base, base, c, size, p, work);
    }
    CasFree(base);
  }
  for (size_t row = 1; row < size; ++row) {
    if (xp) {
      MulModF(q, xp, c, size, p, work);
    } else {
      // q := q·x^p modulo the monic f, one degree at a time.
      for (int k = 0; k < p; ++k) {
        const int16_t t = q[size - 1];
        for (size_t j = size - 1; j > 0; --j) q[j] = CasSmallModSub(q[j - 1], CasSmallModMul(t, c[j], p), p);
        q[0] = CasSmallModSub(0, CasSmallModMul(t, c[0], p), p);
      }
    }
    for (size_t j = 0; j < size; ++j) matrix[row * size + j] = q[j];
  }
  CasFree(work);
  CasFree(xp);
  CasFree(q);
  CasFree(c);
  return matrix;
}

int16_t* CasBerlekampMatrixMinusI(const ExprNode* f, int16_t p, int* n) {
  int16_t* matrix = CasBerlekampMatrix(f, p, n);
  const size_t size = static_cast<size_t>(*n);
  for (size_t i = 0; i < size; ++i) matrix[i * size + i] = CasSmallModSub(matrix[i * size + i], 1, p);
  return matrix;
}

ExprNode* CasModNullSpace(int n, int16_t* matrix, int* count, int16_t p) {
  const size_t size = static_cast<size_t>(n);
  auto at = [&](size_t row, size_t column) -> int16_t& { return matrix[column + size * row]; };
  // pivotRow[j]: the row whose pivot sits in column j, −1 for none yet.
  int16_t* pivotRow = AllocResidues(size);
  int16_t* v = AllocResidues(size);
  for (size_t j = 0; j < size; ++j) pivotRow[j] = -1;
  *count = 0;
  ExprNode* basis = CasNewNode(kOpList, 0);
  for (size_t i = 0; i < size; ++i) {
    size_t j = 0;
    while (j < size && (at(i, j) == 0 || pivotRow[j] >= 0)) ++j;
    if (j < size) {
      // Column j scaled so that its pivot becomes −1, then added into every
      // other column so that row i is zero outside the pivot.
      const int16_t scale = CasSmallModSub(0, CasSmallModInverse(at(i, j), p), p);
      for (size_t r = i; r < size; ++r) at(r, j) = CasSmallModMul(at(r, j), scale, p);
      for (size_t k = 0; k < size; ++k) {
        const int16_t e = at(i, k);
        if (k == j || e == 0) continue;
        for (size_t r = i; r < size; ++r) at(r, k) = CasSmallModAdd(at(r, k), CasSmallModMul(at(r, j), e, p), p);
      }
      pivotRow[j] = static_cast<int16_t>(i);
      continue;
    }
    ++*count;
    for (size_t e = 0; e < size; ++e) v[e] = 0;
    v[i] = 1;
    for (size_t k = 0; k < size; ++k)
      if (pivotRow[k] >= 0) v[pivotRow[k]] = at(i, k);
    CasAppendArg(basis, ListOfResidues(v, n));
  }
  CasFree(v);
  CasFree(pivotRow);
  CasFree(matrix);
  return basis;
}

ExprNode* CasPolyModAddConst(ExprNode* f, int16_t c, int16_t p) {
  BigInt* sum = CasModAdd(CasPolyCoeffAt(f, 0), BigIntFromShort(c), BigIntFromShort(p));
  CasPolySetCoeffAt(f, 0, sum);
  return f;
}

ExprNode* CasBerlekampFactor(ExprNode* f, BigInt* p) {
  const int16_t prime = BigIntToShort(p);
  BigIntFree(p);
  if (CasPolyDegree(f) <= 1) {
    ExprNode* single = CasNewNode(kOpList, 0);
    CasAppendArg(single, f);
    return single;
  }
  int n = 0;
  int16_t* matrix = CasBerlekampMatrixMinusI(f, prime, &n);
  int r = 0;
  ExprNode* basis = CasModNullSpace(n, matrix, &r, prime);
  std::vector<ExprNode*> factors{f};
  // The first basis vector is the constant 1, which splits nothing.
  ExprCell* cell = basis->argc > 1 ? CasRest(basis) : nullptr;
  for (; cell && static_cast<int>(factors.size()) < r; cell = CasCellNext(cell)) {
    CasCheckBreak();
    const ExprNode* v = CasCellArg(cell);
    // The factors split by v are each congruent to a constant modulo every
    // piece, so the pieces inserted for this v are not tried with it again.
    for (size_t at = 0; at < factors.size() && static_cast<int>(factors.size()) < r; ++at) {
      size_t inserted = 0;
      for (int s = 0; s < prime && CasPolyDegree(factors[at]) > 1; ++s) {
        ExprNode* h = CasPolyModAddConst(CasCopyTree(v), static_cast<int16_t>(s), prime);
        ExprNode* d = CasPolyGcdModP(h, CasCopyTree(factors[at]), BigIntFromShort(prime));
        const int dd = CasPolyDegree(d);
        if (CasPolyTermCount(d) == 0 || dd == 0 || dd >= CasPolyDegree(factors[at])) {
          CasFreeTree(d);
          continue;
        }
        ExprNode* rest = nullptr;
        ExprNode* quotient = CasPolyDivModP(factors[at], CasCopyTree(d), BigIntFromShort(prime), &rest);
        CasFreeTree(rest);
        factors[at] = quotient;
        factors.insert(factors.begin() + static_cast<std::ptrdiff_t>(at + 1 + inserted), d);
        ++inserted;
        if (static_cast<int>(factors.size()) >= r) break;
      }
      at += inserted;
    }
  }
  CasFreeTree(basis);
  ExprNode* result = CasNewNode(kOpList, 0);
  for (ExprNode* g : factors) CasAppendArg(result, g);
  return result;
}
