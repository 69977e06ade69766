/*
 * Computes determinants and inverses of matrices with exact, symbolic or decimal entries. CasDet
 * checks and converts its argument, then CasDeterminant picks a route by size: closed formulas up
 * to 3×3, cofactors for 4 and 5, fraction-free elimination above that. CasInverseMatrix sends
 * constant matrices from 3×3 up through in-place Gauss-Jordan, and divides the adjugate by the
 * determinant otherwise. Trees have one owner: arithmetic consumes its operands, so entries still
 * needed are copied first.
 */
#include "cas/commands/matrix/matrix_det.h"

#include <utility>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/reeval.h"
#include "cas/commands/matrix/matrix_grid.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kOpAbs = 16;

// The rectangle test comes first, so the column count is compared with the row count, argc, only
// when all rows agree in length.
bool IsSquare(const ExprNode* m) { return CasIsRectangularMatrix(m) && CasMatrixColumnCount(m) == m->argc; }

// The arithmetic of the determinant: simplifying, or plain nodes in Assist
// mode that the caller re-evaluates once.
struct Arith {
  // Read once when the object is built, so one determinant does not mix the two kinds of
  // arithmetic.
  bool plain = CasGetAssistMode() != 0;
  ExprNode* Mul(ExprNode* a, ExprNode* b) const { return plain ? CasMakeBinaryPlain(kOpProduct, a, b) : CasMul(a, b); }
  ExprNode* Add(ExprNode* a, ExprNode* b) const { return plain ? CasMakeBinaryPlain(kOpSum, a, b) : CasAdd(a, b); }
  ExprNode* Sub(ExprNode* a, ExprNode* b) const {
    return plain ? CasMakeBinaryPlain(kOpSubtract, a, b) : CasSub(a, b);
  }
  ExprNode* Negate(ExprNode* a) const {
    return plain ? CasMakeBinaryPlain(kOpProduct, CasMakeMinusOne(), a) : CasMul(CasMakeMinusOne(), a);
  }
};

// Numbers come out of the engine's arithmetic already in normal form; other
// entries are expanded and brought over one denominator.
ExprNode* Normal(ExprNode* t) {
  if (CasIsNumber(t)) return t;
  return CasCombineNode(CasEvalAndExpand(t));
}

ExprNode* DeterminantOf(const ExprNode* m, const Arith& a);


// Cofactor expansion along the first column.
ExprNode* Cofactors(const ExprNode* m, const Arith& a) {
  ExprNode* sum = nullptr;
  for (int i = 1; i <= m->argc; ++i) {
    ExprNode* minor = CasMatrixMinor(m, i, 1);
    ExprNode* d = DeterminantOf(minor, a);
    CasFreeTree(minor);
    ExprNode* term = a.Mul(CasMatrixElement(m, i, 1), d);
    // The sign is (−1)^(i+1) for column 1, so rows 2 and 4 are the negated ones.
    if (i % 2 == 0) term = a.Negate(term);
    sum = sum ? a.Add(sum, term) : term;
  }
  return sum;
}

// Bareiss elimination leaves the determinant itself, up to the sign of the row exchanges, in the
// last diagonal entry, so no product of pivots is taken. The work is done on a copy because m is
// borrowed.
ExprNode* ByElimination(const ExprNode* m) {
  ExprNode* work = CasCopyTree(m);
  CasAppendZeroColumn(work);
  const int n = m->argc;
  for (int i = 1; i <= n; ++i) CasSetMatrixElement(work, CasMakeOne(), i, n + 1);
  int singular = 0;
  int sign = 1;
  work = CasBareissEliminate(work, n, n + 1, &singular, &sign, kCasZeroExact, true);
  if (singular) {
    CasFreeTree(work);
    return CasMakeZero();
  }
  // The last pivot is not tested by the elimination, so a matrix that becomes singular only there
  // gives its zero through this entry.
  ExprNode* d = CasMatrixElement(work, n, n);
  CasFreeTree(work);
  return sign < 0 ? CasSimplifyProduct(CasMakeBinaryPlain(kOpProduct, d, CasMakeMinusOne())) : d;
}

// The determinant of a square matrix (borrowed).
ExprNode* DeterminantOf(const ExprNode* m, const Arith& a) {
  const int n = m->argc;
  auto e = [m](int i, int j) { return CasMatrixElement(m, i, j); };
  switch (n) {
    case 1:
      return e(1, 1);
    case 2:
      return a.Sub(a.Mul(e(1, 1), e(2, 2)), a.Mul(e(1, 2), e(2, 1)));
    case 3: {
      // One product of the rule of Sarrus, taking columns c1, c2, c3 from rows 1, 2, 3.
      auto diagonal = [&](int c1, int c2, int c3) { return a.Mul(a.Mul(e(1, c1), e(2, c2)), e(3, c3)); };
      ExprNode* plus = a.Add(a.Add(diagonal(1, 2, 3), diagonal(2, 3, 1)), diagonal(3, 1, 2));
      ExprNode* minus = a.Add(a.Add(diagonal(3, 2, 1), diagonal(1, 3, 2)), diagonal(2, 1, 3));
      return a.Sub(plus, minus);
    }
    case 4:
    case 5:
      return Cofactors(m, a);
    default:
      return ByElimination(m);
  }
}

bool IsZeroValue(const ExprNode* d) { return CasIsNumber(d) && CasIsZero(d); }

// A determinant that makes the inverse undefined.
bool RefusesInverse(const ExprNode* d) {
  if (IsZeroValue(d) || CasIsErrorNode(d) || d->op == kOpUndefinedName) return true;
  if (d->op == kOpInfinity && d->argc == 1 && IsZeroValue(CasFirst(d))) return true;
  return CasContainsOp(d, kOpInfinity) || d->op == kOpInfinity;
}

ExprNode* Undefined() { return CasNewNode(kOpUndefinedName, 0); }

ExprNode* Abs(const ExprNode* t) { return CasMakeUnaryEval(kOpAbs, CasCopyTree(t)); }

}  // namespace

ExprNode* CasDet(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* m = CasTakeFirstArg(node);
  if (!CasIsMatrix(m) || CasHasInvalidElement(m)) return CasErrorFree1(m, kCasWrongType);
  if (!IsSquare(m)) return CasErrorFree1(m, kCasDimension);
  m = CasDecimalsToFractions(m);
  if (CasIsErrorNode(m)) return m;
  if (CasGetAssistMode()) return CasReevaluateTree(CasDeterminant(m));
  ExprNode* d = CasDeterminant(m);
  // A very large exact result is approximated before the expansion below, not after it.
  if (CasGetNumericResult() && CasCountNodes(d) > 1000) d = CasApproxHandheld(d);
  return CasEvalAndExpand(d);
}

ExprNode* CasDeterminant(ExprNode* matrix) {
  if (!IsSquare(matrix)) return CasErrorFree1(matrix, kCasDimension);
  const Arith a;
  ExprNode* d = DeterminantOf(matrix, a);
  CasFreeTree(matrix);
  return a.plain ? CasReevaluateTree(d) : d;
}

// Fraction-free elimination: each new entry is (entry·pivot − row lead·pivot row entry) / previous
// pivot. For rows (2,1,1), (1,3,2), (1,0,4) the first step leaves (5,3) and (−1,7); the second
// gives (7·5 − (−1)·3)/2 = 19, the determinant. With stop set, a column without a pivot ends the
// work with singular 1; otherwise columns are exchanged for the time being. sign follows row
// exchanges only.
ExprNode* CasBareissEliminate(ExprNode* m, int r, int c, int* singular, int* sign, int kind, bool stop) {
  *singular = 0;
  *sign = 1;
  if (r <= 1) return m;
  CasGrid g = CasTakeGrid(m);
  CasGridGuard held(g);
  std::vector<std::pair<int, int>> columnSwaps;
  ExprNode* previous = nullptr;
  int j = 0;
  // The last column never supplies a pivot. col advances on each pass, j only once a pivot row has
  // been used.
  for (int col = 0; col < c - 1 && j < r - 1; ++col) {
    CasCheckBreak();
    int k = j;
    while (k < r && CasIsNearZero(g[k][col], kind)) ++k;
    if (k == r) {
      if (stop) {
        *singular = 1;
        CasFreeTree(previous);
        return CasGridToMatrix(g);
      }
      // Bring the first usable column of the pivot row here, and note it.
      int l = col + 1;
      while (l < c - 1 && CasIsNearZero(g[j][l], kind)) ++l;
      // Row j has no usable entry either, so the next column is tried with the same pivot row.
      if (l >= c - 1) continue;
      for (auto& line : g) std::swap(line[col], line[l]);
      columnSwaps.emplace_back(col, l);
      k = j;
    }
    if (k != j) {
      // Left of the pivot column both rows hold zeros; the whole rows change places.
      std::swap(g[j], g[k]);
      *sign = -*sign;
    }
    for (int i = j + 1; i < r; ++i) {
      for (int d = col + 1; d < c; ++d) {
        // A null result means the shortcut did not apply, and the general formula below does the
        // step.
        if (ExprNode* fast = CasIntegerCrossStep(g[i][d], g[j][col], g[i][col], g[j][d], previous)) {
          CasFreeTree(g[i][d]);
          g[i][d] = fast;
          continue;
        }
        ExprNode* e = g[i][d];
        // The slot is emptied before its tree is handed to the arithmetic, so the grid does not
        // point at a consumed tree if the calculation is broken off.
        g[i][d] = nullptr;
        ExprNode* t = CasSub(CasMul(e, CasCopyTree(g[j][col])), CasMul(CasCopyTree(g[i][col]), CasCopyTree(g[j][d])));
        if (previous) t = CasDiv(t, CasCopyTree(previous));
        g[i][d] = Normal(t);
      }
      // Cleared only after the inner loop, which needs this entry as the row's multiplier for each
      // column.
      CasFreeTree(g[i][col]);
      g[i][col] = CasMakeZero();
    }
    CasFreeTree(previous);
    // A copy, since the pivot stays in the grid while the next step divides by it.
    previous = CasCopyTree(g[j][col]);
    ++j;
  }
  CasFreeTree(previous);
  // Exchanges that share a column do not commute, so they are undone in reverse.
  for (auto it = columnSwaps.rbegin(); it != columnSwaps.rend(); ++it)
    for (auto& line : g) std::swap(line[it->first], line[it->second]);
  return CasGridToMatrix(g);
}

ExprNode* CasInverseMatrix(ExprNode* matrix) {
  if (!IsSquare(matrix)) return CasErrorFree1(matrix, kCasDimension);
  const int n = matrix->argc;
  if (n >= 3 && CasIsConstantExpr(matrix)) {
    bool strict = false;
    {
      CasConstantStrictScope scope(1);
      strict = CasIsConstantExpr(matrix);
    }
    // Entries that are constant only under the looser test are about to be approximated. The
    // determinant is checked beforehand, because rounding could turn a zero one into a small
    // non-zero number and hide the singularity.
    if (!strict && (CasGetNumericResult() || CasMatrixHasDecimal(matrix))) {
      ExprNode* d = CasEvalAndExpand(CasDeterminant(CasCopyTree(matrix)));
      if (CasIsErrorNode(d)) {
        CasFreeTree(matrix);
        return d;
      }
      const bool zero = IsZeroValue(d);
      CasFreeTree(d);
      if (zero) {
        CasFreeTree(matrix);
        return Undefined();
      }
      matrix = CasApprox(matrix);
    }
    // Overwrites matrix with its inverse and returns the determinant; after a zero the matrix is
    // only partly reduced and must be dropped.
    ExprNode* p = CasGaussJordanInverse(matrix, n);
    const bool singular = IsZeroValue(p);
    CasFreeTree(p);
    if (singular) {
      CasFreeTree(matrix);
      return Undefined();
    }
    return matrix;
  }
  ExprNode* d = CasEvalAndExpand(CasDeterminant(CasCopyTree(matrix)));
  if (RefusesInverse(d)) {
    CasFreeTree(d);
    CasFreeTree(matrix);
    return Undefined();
  }
  if (n == 1) {
    // The division consumes d, so this branch does not free it.
    ExprNode* r = CasScalarMatrix(CasDiv(CasMakeOne(), d), 1);
    CasFreeTree(matrix);
    return r;
  }
  CasGrid g(n);
  if (n == 2) {
    auto e = [matrix](int i, int j) { return CasMatrixElement(matrix, i, j); };
    // For rows (1,2), (3,4) the adjugate is (4,−2), (−3,1); dividing by −2 below gives (−2,1),
    // (3/2,−1/2).
    g[0] = {e(2, 2), CasMul(CasMakeMinusOne(), e(1, 2))};
    g[1] = {CasMul(CasMakeMinusOne(), e(2, 1)), e(1, 1)};
  } else {
    // The adjugate: transposed cofactors.
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        ExprNode* c = CasEvalAndExpand(CasDeterminant(CasMatrixMinor(matrix, i, j)));
        // The cofactor of (i, j) goes to row j; the inner loop over i appends its columns in
        // order.
        g[j - 1].push_back((i + j) % 2 ? CasMul(CasMakeMinusOne(), c) : c);
      }
  }
  CasFreeTree(matrix);
  for (auto& line : g)
    for (ExprNode*& e : line) {
      ExprNode* t = e;
      e = nullptr;
      e = Normal(CasDiv(t, CasCopyTree(d)));
    }
  CasFreeTree(d);
  return CasGridToMatrix(g);
}

// Inverts in place, without an identity matrix alongside: each pivot column is reused for the
// inverse's column. Rows (2,1), (4,3) are exchanged for the pivot 4, reduce to (−1/2,3/2), (1,−2),
// and the final column exchange gives (3/2,−1/2), (−2,1). The returned p is 4·(−1)·(−1/2) = 2.
ExprNode* CasGaussJordanInverse(ExprNode* m, int n) {
  CasGrid g = CasDetachGrid(m);
  CasGridGuard held(g);
  std::vector<std::pair<int, int>> rowSwaps;
  ExprNode* p = CasMakeOne();
  for (int i = 0; i < n; ++i) {
    CasCheckBreak();
    int pivot = i;
    ExprNode* best = Abs(g[i][i]);
    for (int row = i + 1; row < n; ++row) {
      ExprNode* size = Abs(g[row][i]);
      // Only a definite "greater" moves the pivot, so ties keep the upper row. The exchange leaves
      // the smaller value in size to be freed.
      if (CasCompareNumeric(size, best) == 1) {
        std::swap(size, best);
        pivot = row;
      }
      CasFreeTree(size);
    }
    CasFreeTree(best);
    ExprNode* s = CasCopyTree(g[pivot][i]);
    p = Normal(CasMul(p, CasCopyTree(s)));
    if (IsZeroValue(p)) {
      CasFreeTree(s);
      // The grid goes back into m on this exit too, so that the caller can free the whole matrix.
      CasAttachGrid(m, g);
      return p;
    }
    if (pivot != i) {
      // Each row exchange flips the sign of the determinant.
      p = CasDistributeProduct(CasMakeMinusOne(), p);
      std::swap(g[i], g[pivot]);
      rowSwaps.emplace_back(i, pivot);
    }
    // The pivot row is divided first, because the updates of the other rows use its scaled
    // entries.
    for (int k = 0; k < n; ++k) {
      if (k == i) continue;
      ExprNode* e = g[i][k];
      g[i][k] = nullptr;
      g[i][k] = Normal(CasDiv(e, CasCopyTree(s)));
    }
    for (int j = 0; j < n; ++j) {
      // With a zero multiplier the row would not change, and its entry in the pivot column would
      // stay zero.
      if (j == i || IsZeroValue(g[j][i])) continue;
      ExprNode* t = g[j][i];
      g[j][i] = nullptr;
      for (int k = 0; k < n; ++k) {
        if (k == i) continue;
        ExprNode* e = g[j][k];
        g[j][k] = nullptr;
        g[j][k] = Normal(CasSub(e, CasMul(CasCopyTree(t), CasCopyTree(g[i][k]))));
      }
      // The pivot column gets −t/s; this is the last use of t, so it is consumed without a copy.
      g[j][i] = Normal(CasDiv(CasMul(CasMakeMinusOne(), t), CasCopyTree(s)));
    }
    CasFreeTree(g[i][i]);
    g[i][i] = nullptr;
    // The pivot's own place becomes 1/s. This consumes s and therefore follows all the divisions
    // that copy it.
    g[i][i] = Normal(CasDiv(CasMakeOne(), s));
  }
  // Row exchanges of the input are column exchanges of its inverse, undone last first.
  for (auto it = rowSwaps.rbegin(); it != rowSwaps.rend(); ++it)
    for (auto& line : g) std::swap(line[it->first], line[it->second]);
  CasAttachGrid(m, g);
  return p;
}
