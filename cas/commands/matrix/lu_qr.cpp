// LU and QR. Entries are combined with the engine's simplifying arithmetic and
// brought into normal form one by one (CasSimplifyEntry), so exact entries
// stay exact and names pass through.
#include "cas/commands/matrix/lu_qr.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/simplify.h"
#include "cas/commands/matrix/matrix_grid.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"

namespace {

bool IsZero(const ExprNode* e) { return e && CasIsZero(e); }

ExprNode* Entry(ExprNode* e) { return CasSimplifyEntry(e); }

ExprNode* Copy(const ExprNode* e) { return CasCopyTree(e); }

CasGrid Identity(int n) {
  CasGrid g(n, std::vector<ExprNode*>(n, nullptr));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) g[i][j] = i == j ? CasMakeOne() : CasMakeZero();
  return g;
}

void Put(CasGrid& g, int i, int j, ExprNode* e) {
  CasFreeTree(g[i][j]);
  g[i][j] = e;
}

// The common checks of LU and QR: 0 when the factorisation may run.
int CheckArgs(const ExprNode* node, bool square) {
  const ExprNode* m = CasGetArg(node, 0);
  const ExprNode* first = CasGetArg(node, 1);
  const ExprNode* second = CasGetArg(node, 2);
  if (!first || !second || first->op != kOpName || second->op != kOpName) return kCasWrongType;
  if (!CasIsMatrix(m) || CasHasInvalidElement(m)) return kCasWrongType;
  if (!CasIsRectangularMatrix(m)) return kCasDimension;
  if (CasContainsTree(first, m) || CasContainsTree(second, m)) return 46;
  if (square && CasMatrixRowCount(m) != CasMatrixColumnCount(m)) return kCasDimension;
  if (CasMatrixHasSpecialValue(m)) return kCasDomain;
  return 0;
}

// Stores value (consumed) under the name of a name leaf and takes the name
// out of the table of names in use; the store's code.
int StoreAs(ExprNode* value, const ExprNode* name) {
  char text[9] = {};
  std::memcpy(text, CasLeafName(name), 8);
  const int code = CasStoreValueAs(value, text);
  CasUnlockVarName(name);
  return code;
}

// Both factors stored, the first before the second; "done", or the first
// failing store's code as an error node (the first variable then keeps its new value).
ExprNode* StoreFactors(ExprNode* node, ExprNode* first, ExprNode* second) {
  if (const int code = StoreAs(first, CasGetArg(node, 1))) {
    CasFreeTree(second);
    return CasFailWithError(node, code);
  }
  if (const int code = StoreAs(second, CasGetArg(node, 2))) return CasFailWithError(node, code);
  CasFreeTree(node);
  ExprNode* done = CasNewNode(kOpDone, 0);
  done->flags |= kNodeEvaluated;
  return done;
}

// a − Σ_{k<upto} L(i,k)·U(k,j)
ExprNode* Residual(const CasGrid& a, const CasGrid& l, const CasGrid& u, int i, int j, int upto) {
  ExprNode* r = Copy(a[i][j]);
  for (int k = 0; k < upto; ++k) r = CasSub(r, CasMul(Copy(l[i][k]), Copy(u[k][j])));
  return Entry(r);
}

ExprNode* Conj(ExprNode* x) { return CasConjugateScalar(x); }

// re(x)² + im(x)²
ExprNode* AbsSquared(const ExprNode* x) {
  ExprNode* re = CasRealPart(Copy(x));
  ExprNode* im = CasImagPart(Copy(x));
  return CasAdd(CasPow(re, CasMakeTwo()), CasPow(im, CasMakeTwo()));
}

// √(CasSimplifyCore(Σ |vₖ|²)) of a column.
ExprNode* ColumnLength(const std::vector<ExprNode*>& v) {
  ExprNode* s = CasMakeZero();
  for (const ExprNode* e : v) s = CasAdd(s, AbsSquared(e));
  return Entry(CasPow(CasSimplifyCore(s), CasMakeHalf()));
}

}  // namespace

ExprNode* CasConjugateScalar(ExprNode* x) {
  ExprNode* copy = CasCopyTree(x);
  ExprNode* re = CasRealPart(x);
  ExprNode* im = CasImagPart(copy);
  if (IsZero(im)) {
    CasFreeTree(im);
    return re;
  }
  return CasSub(re, CasMul(CasMakeI(), im));
}

ExprNode* CasConjugateMatrix(ExprNode* m) {
  CasGrid g = CasTakeGrid(m);
  for (auto& row : g)
    for (ExprNode*& e : row) e = CasConjugateScalar(e);
  return CasGridToMatrix(g);
}

ExprNode* CasLUDecompose(ExprNode* matrix, ExprNode** lOut, int n) {
  CasGrid a = CasTakeGrid(matrix);
  CasGridGuard keepA(a);
  // Each restart brings a row with a non-zero residual up; n·n restarts are
  // more than any exchange order needs.
  for (int restart = 0; restart <= n * n; ++restart) {
    CasCheckBreak();
    CasGrid l(n, std::vector<ExprNode*>(n, nullptr)), u(n, std::vector<ExprNode*>(n, nullptr));
    CasGridGuard keepL(l), keepU(u);
    for (int j = 0; j < n; ++j) {
      l[0][j] = j == 0 ? CasMakeOne() : CasMakeZero();
      u[0][j] = Copy(a[0][j]);
    }
    const bool pivot = !IsZero(a[0][0]);
    for (int i = 1; i < n; ++i) {
      l[i][0] = pivot ? Entry(CasDiv(Copy(a[i][0]), Copy(a[0][0]))) : CasMakeZero();
      u[i][0] = CasMakeZero();
    }
    int swapRow = -1, swapWith = -1;
    for (int i = 1; i < n && swapRow < 0; ++i)
      for (int j = 1; j < n && swapRow < 0; ++j) {
        if (j >= i) {
          l[i][j] = i == j ? CasMakeOne() : CasMakeZero();
          u[i][j] = Residual(a, l, u, i, j, i);
        } else if (!IsZero(u[j][j])) {
          u[i][j] = CasMakeZero();
          l[i][j] = Entry(CasDiv(Residual(a, l, u, i, j, j), Copy(u[j][j])));
        } else {
          l[i][j] = CasMakeZero();
          u[i][j] = CasMakeZero();
          if (!pivot) continue;
          ExprNode* residual = !IsZero(a[i][0]) ? Residual(a, l, u, i, j, j) : Copy(a[i][j]);
          const bool zero = IsZero(residual);
          CasFreeTree(residual);
          if (!zero) swapRow = j, swapWith = i;
        }
      }
    if (swapRow >= 0) {
      std::swap(a[swapRow], a[swapWith]);
      continue;
    }
    *lOut = CasGridToMatrix(l);
    return CasGridToMatrix(u);
  }
  *lOut = nullptr;
  return CasMakeError(kCasDomain);
}

ExprNode* CasFrontNonzeroColumn(ExprNode* m, int* index, int rows, int columns) {
  *index = 0;
  for (int c = 1; c <= columns; ++c) {
    ExprNode* s = CasMakeZero();
    for (int r = 1; r <= rows; ++r) s = CasAdd(s, CasPow(CasMatrixElement(m, r, c), CasMakeTwo()));
    s = CasSimplifyCore(s);
    const bool zero = IsZero(s);
    CasFreeTree(s);
    if (zero) continue;
    if (c > 1) {
      CasSwapColumns(m, 1, c);
      *index = c - 1;
    }
    break;
  }
  return m;
}

ExprNode* CasSwapFirstColumn(ExprNode* m, int k, int rows) {
  for (int r = 1; r <= rows; ++r) {
    ExprNode* first = CasMatrixElement(m, r, 1);
    ExprNode* other = CasMatrixElement(m, r, k + 1);
    CasSetMatrixElement(m, other, r, 1);
    CasSetMatrixElement(m, first, r, k + 1);
  }
  return m;
}

ExprNode* CasCompleteOrthonormalColumn(ExprNode* q, int k) {
  // The first unit vector eₜ not in the span of columns 1..k, with its
  // projection on them taken away and scaled to length 1. For t = 1 its first
  // entry is √(1 − Σⱼ|Q(1,j)|²), and it is the one unit vector whose other
  // entries make the column orthogonal when that leaves no freedom.
  CasGrid g = CasTakeGrid(q);
  CasGridGuard keep(g);
  const int r = static_cast<int>(g.size());
  for (int t = 0; t < r; ++t) {
    std::vector<ExprNode*> u(r, nullptr);
    for (int row = 0; row < r; ++row) {
      ExprNode* e = row == t ? CasMakeOne() : CasMakeZero();
      for (int j = 0; j < k; ++j) e = CasSub(e, CasMul(Conj(Copy(g[t][j])), Copy(g[row][j])));
      u[row] = Entry(e);
    }
    ExprNode* length = ColumnLength(u);
    if (IsZero(length)) {
      CasFreeTree(length);
      for (ExprNode* e : u) CasFreeTree(e);
      continue;
    }
    for (int row = 0; row < r; ++row) Put(g, row, k, Entry(CasDiv(u[row], Copy(length))));
    CasFreeTree(length);
    return CasGridToMatrix(g);
  }
  return CasMakeError(27);
}

ExprNode* CasGramSchmidtQR(ExprNode* matrix, ExprNode** qOut, int r, int c) {
  *qOut = nullptr;
  CasGrid a = CasTakeGrid(matrix);
  CasGridGuard keepA(a);
  if (r == 1) {
    ExprNode* m = Entry(CasPow(CasSimplifyCore(AbsSquared(a[0][0])), CasMakeHalf()));
    const bool zero = IsZero(m);
    CasGrid q(1, std::vector<ExprNode*>{zero ? CasMakeZero() : Entry(CasDiv(Copy(a[0][0]), Copy(m)))});
    for (int j = 1; j < c; ++j)
      Put(a, 0, j, zero ? CasMakeZero() : Entry(CasDiv(CasMul(Copy(a[0][j]), Conj(Copy(a[0][0]))), Copy(m))));
    Put(a, 0, 0, m);
    *qOut = CasGridToMatrix(q);
    return CasGridToMatrix(a);
  }
  // Columns of the identity appended when there are fewer columns than rows,
  // so that the process yields a full orthonormal basis.
  const int width = std::max(c, r);
  for (int i = 0; i < r; ++i)
    for (int j = c; j < width; ++j) a[i].push_back(i == j ? CasMakeOne() : CasMakeZero());
  CasGrid q = Identity(r);
  CasGridGuard keepQ(q);
  CasGrid rr(r, std::vector<ExprNode*>(width, nullptr));
  CasGridGuard keepR(rr);
  for (auto& row : rr)
    for (ExprNode*& e : row) e = CasMakeZero();
  for (int i = 0; i < width; ++i) {
    CasCheckBreak();
    std::vector<ExprNode*> v(r);
    for (int k = 0; k < r; ++k) v[k] = Copy(a[k][i]);
    for (int j = 0; j < i && j < r; ++j) {
      // b = Qⱼᴴ·v, then v − b·Qⱼ.
      ExprNode* s = CasMakeZero();
      for (int k = 0; k < r; ++k) s = CasAdd(s, CasMul(Copy(q[k][j]), Conj(Copy(v[k]))));
      ExprNode* b = Entry(Conj(s));
      for (int k = 0; k < r; ++k) v[k] = Entry(CasSub(v[k], CasMul(Copy(b), Copy(q[k][j]))));
      Put(rr, j, i, b);
    }
    if (i < r) {
      ExprNode* m = ColumnLength(v);
      if (!IsZero(m)) {
        for (int k = 0; k < r; ++k) Put(q, k, i, Entry(CasDiv(Copy(v[k]), Copy(m))));
      } else if (i > 0) {
        ExprNode* completed = CasCompleteOrthonormalColumn(CasGridToMatrix(q), i);
        if (CasIsErrorNode(completed)) {
          CasFreeTree(m);
          for (ExprNode* e : v) CasFreeTree(e);
          return completed;
        }
        q = CasTakeGrid(completed);
      }
      Put(rr, i, i, m);
    }
    for (ExprNode* e : v) CasFreeTree(e);
  }
  // R keeps the first c columns; below its diagonal it is zero.
  for (auto& row : rr) {
    for (int j = c; j < width; ++j) CasFreeTree(row[j]);
    row.resize(c);
  }
  for (int j = 0; j < c; ++j)
    for (int i = j + 1; i < r; ++i) Put(rr, i, j, CasMakeZero());
  *qOut = CasGridToMatrix(q);
  return CasGridToMatrix(rr);
}

ExprNode* CasLU(ExprNode* node) {
  if (!node || node->argc != 3) return CasFailWithError(node, kCasArgCount);
  if (const int code = CheckArgs(node, true)) return CasFailWithError(node, code);
  const int n = CasMatrixRowCount(CasGetArg(node, 0));
  ExprNode* ordered = CasOrderRowsByLeadingEntry(CasCopyTree(CasGetArg(node, 0)));
  ExprNode* l = nullptr;
  ExprNode* u = CasLUDecompose(ordered, &l, n);
  if (CasIsErrorNode(u)) {
    CasFreeTree(node);
    return u;
  }
  return StoreFactors(node, l, u);
}

ExprNode* CasQR(ExprNode* node) {
  if (!node || node->argc != 3) return CasFailWithError(node, kCasArgCount);
  if (const int code = CheckArgs(node, false)) return CasFailWithError(node, code);
  const ExprNode* m = CasGetArg(node, 0);
  const int r = CasMatrixRowCount(m), c = CasMatrixColumnCount(m);
  ExprNode* q = nullptr;
  ExprNode* rr = nullptr;
  if (CasIsZeroMatrix(m, r, c)) {
    q = CasScalarMatrix(CasMakeOne(), r);
    rr = CasCopyTree(m);
  } else {
    int k = 0;
    ExprNode* a = CasFrontNonzeroColumn(CasCopyTree(m), &k, r, c);
    rr = CasGramSchmidtQR(a, &q, r, c);
    if (CasIsErrorNode(rr)) {
      CasFreeTree(q);
      CasFreeTree(node);
      return rr;
    }
    if (k != 0) rr = CasSwapFirstColumn(rr, k, std::min(r, c));
  }
  return StoreFactors(node, q, rr);
}
