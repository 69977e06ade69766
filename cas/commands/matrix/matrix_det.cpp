#include "cas/commands/matrix/matrix_det.h"

#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/commands/matrix/matrix_grid.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"

namespace {

bool IsSquare(const ExprNode* m) { return CasIsRectangularMatrix(m) && CasMatrixColumnCount(m) == m->argc; }

bool IsZeroEntry(const ExprNode* e) { return CasIsNumber(e) && CasIsZero(e); }

ExprNode* Simplified(ExprNode* t) { return CasEvalAndExpand(t); }

}  // namespace

ExprNode* CasDet(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

ExprNode* CasDeterminant(ExprNode* matrix) {
  if (!IsSquare(matrix)) return CasErrorFree1(matrix, kCasDimension);
  CasGrid g = CasTakeGrid(matrix);
  CasGridGuard held(g);
  const size_t n = g.size();
  bool negate = false;
  ExprNode* previous = CasMakeOne();
  for (size_t k = 0; k + 1 < n; ++k) {
    size_t pivot = k;
    while (pivot < n && IsZeroEntry(g[pivot][k])) ++pivot;
    if (pivot == n) {
      CasFreeTree(previous);
      return CasMakeZero();
    }
    if (pivot != k) {
      std::swap(g[pivot], g[k]);
      negate = !negate;
    }
    for (size_t i = k + 1; i < n; ++i) {
      for (size_t j = k + 1; j < n; ++j) {
        ExprNode* t = CasSub(CasMul(CasCopyTree(g[k][k]), g[i][j]), CasMul(CasCopyTree(g[i][k]), CasCopyTree(g[k][j])));
        g[i][j] = nullptr;
        g[i][j] = Simplified(CasDiv(t, CasCopyTree(previous)));
      }
    }
    CasFreeTree(previous);
    previous = CasCopyTree(g[k][k]);
  }
  CasFreeTree(previous);
  ExprNode* det = g[n - 1][n - 1];
  g[n - 1][n - 1] = nullptr;
  return negate ? Simplified(CasMul(CasMakeMinusOne(), det)) : det;
}

ExprNode* CasBareissEliminate(ExprNode* m, int, int, int* singular, int* sign, int, bool) {
  *singular = 0;
  *sign = 1;
  return m;
}

ExprNode* CasInverseMatrix(ExprNode* matrix) {
  if (!IsSquare(matrix)) return CasErrorFree1(matrix, kCasDimension);
  CasGrid g = CasTakeGrid(matrix);
  CasGridGuard held(g);
  const size_t n = g.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) g[i].push_back(i == j ? CasMakeOne() : CasMakeZero());
  for (size_t k = 0; k < n; ++k) {
    size_t pivot = k;
    while (pivot < n && IsZeroEntry(g[pivot][k])) ++pivot;
    if (pivot == n) return CasNewNode(kOpUndefinedName, 0);
    std::swap(g[pivot], g[k]);
    ExprNode* p = CasCopyTree(g[k][k]);
    for (size_t j = k; j < 2 * n; ++j) {
      ExprNode* e = g[k][j];
      g[k][j] = nullptr;
      g[k][j] = Simplified(CasDiv(e, CasCopyTree(p)));
    }
    CasFreeTree(p);
    for (size_t i = 0; i < n; ++i) {
      if (i == k || IsZeroEntry(g[i][k])) continue;
      ExprNode* f = CasCopyTree(g[i][k]);
      for (size_t j = k; j < 2 * n; ++j) {
        ExprNode* e = g[i][j];
        g[i][j] = nullptr;
        g[i][j] = Simplified(CasSub(e, CasMul(CasCopyTree(f), CasCopyTree(g[k][j]))));
      }
      CasFreeTree(f);
    }
  }
  CasGrid right(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = n; j < 2 * n; ++j) {
      right[i].push_back(g[i][j]);
      g[i][j] = nullptr;
    }
  return CasGridToMatrix(right);
}

ExprNode* CasGaussJordanInverse(ExprNode*, int) { return CasMakeZero(); }
