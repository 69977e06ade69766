// Exact matrix services. Entries are combined with the engine's own sum,
// product and quotient constructors, so numbers stay exact and names pass.
#include "cas/commands/matrix/matrix_services.h"

#include <utility>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"

namespace {

using Grid = std::vector<std::vector<ExprNode*>>;

bool IsSquare(const ExprNode* m) {
  if (!m || m->op != kOpMatrix || m->argc <= 0) return false;
  for (const ExprNode* row : CasArgVector(m))
    if (!row || row->op != kOpMatrix || row->argc != m->argc) return false;
  return true;
}

Grid TakeGrid(ExprNode* m) {
  Grid g;
  for (ExprNode* row : CasTakeArgVector(m)) {
    g.push_back(CasTakeArgVector(row));
    CasFreeTree(row);
  }
  CasFreeTree(m);
  return g;
}

void FreeGrid(Grid& g) {
  for (auto& row : g)
    for (ExprNode*& e : row) {
      CasFreeTree(e);
      e = nullptr;
    }
}

ExprNode* GridToMatrix(Grid& g, size_t from = 0) {
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  for (auto& row : g) {
    ExprNode* r = CasNewNode(kOpMatrix, 0);
    for (size_t j = from; j < row.size(); ++j) {
      CasAppendArg(r, row[j]);
      row[j] = nullptr;
    }
    CasUpdateNumericFlag(r);
    CasAppendArg(m, r);
  }
  for (auto& row : g)
    for (ExprNode*& e : row) {
      CasFreeTree(e);
      e = nullptr;
    }
  CasUpdateNumericFlag(m);
  return m;
}

bool IsZeroEntry(const ExprNode* e) { return CasIsNumber(e) && CasIsZero(e); }

ExprNode* Simplified(ExprNode* t) { return CasEvalAndExpand(t); }

}  // namespace

ExprNode* CasScalarIdentity(ExprNode* scalar, int n) {
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  for (int i = 0; i < n; ++i) {
    ExprNode* row = CasNewNode(kOpMatrix, 0);
    for (int j = 0; j < n; ++j) CasAppendArg(row, i == j ? CasCopyTree(scalar) : CasMakeZero());
    CasUpdateNumericFlag(row);
    CasAppendArg(m, row);
  }
  CasFreeTree(scalar);
  CasUpdateNumericFlag(m);
  return m;
}

ExprNode* CasDeterminant(ExprNode* matrix) {
  if (!IsSquare(matrix)) return CasErrorFree1(matrix, kCasDimension);
  Grid g = TakeGrid(matrix);
  const size_t n = g.size();
  bool negate = false;
  ExprNode* previous = CasMakeOne();
  // Bareiss: every step's entries are exact quotients by the previous pivot.
  for (size_t k = 0; k + 1 < n; ++k) {
    size_t pivot = k;
    while (pivot < n && IsZeroEntry(g[pivot][k])) ++pivot;
    if (pivot == n) {
      FreeGrid(g);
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
        g[i][j] = Simplified(CasDiv(t, CasCopyTree(previous)));
      }
    }
    CasFreeTree(previous);
    previous = CasCopyTree(g[k][k]);
  }
  CasFreeTree(previous);
  ExprNode* det = g[n - 1][n - 1];
  g[n - 1][n - 1] = nullptr;
  FreeGrid(g);
  return negate ? Simplified(CasMul(CasMakeMinusOne(), det)) : det;
}

ExprNode* CasInverseMatrix(ExprNode* matrix) {
  if (!IsSquare(matrix)) return CasErrorFree1(matrix, kCasDimension);
  Grid g = TakeGrid(matrix);
  const size_t n = g.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) g[i].push_back(i == j ? CasMakeOne() : CasMakeZero());
  for (size_t k = 0; k < n; ++k) {
    size_t pivot = k;
    while (pivot < n && IsZeroEntry(g[pivot][k])) ++pivot;
    if (pivot == n) {
      FreeGrid(g);
      return CasNewNode(kOpUndefinedName, 0);
    }
    std::swap(g[pivot], g[k]);
    ExprNode* p = CasCopyTree(g[k][k]);
    for (size_t j = k; j < 2 * n; ++j) g[k][j] = Simplified(CasDiv(g[k][j], CasCopyTree(p)));
    CasFreeTree(p);
    for (size_t i = 0; i < n; ++i) {
      if (i == k || IsZeroEntry(g[i][k])) continue;
      ExprNode* f = CasCopyTree(g[i][k]);
      for (size_t j = k; j < 2 * n; ++j)
        g[i][j] = Simplified(CasSub(g[i][j], CasMul(CasCopyTree(f), CasCopyTree(g[k][j]))));
      CasFreeTree(f);
    }
  }
  for (auto& row : g)
    for (size_t j = 0; j < n; ++j) {
      CasFreeTree(row[j]);
      row[j] = nullptr;
    }
  return GridToMatrix(g, n);
}

ExprNode* CasDiagonalList(ExprNode* matrix) {
  if (!matrix || matrix->op != kOpMatrix) return CasErrorFree1(matrix, kCasWrongType);
  ExprNode* list = CasNewNode(kOpList, 0);
  for (int i = 0; i < matrix->argc; ++i) {
    const ExprNode* row = CasGetArg(matrix, i);
    if (row->op != kOpMatrix || i >= row->argc) break;
    CasAppendArg(list, CasCopyTree(CasGetArg(row, i)));
  }
  CasFreeTree(matrix);
  CasUpdateNumericFlag(list);
  return list;
}

ExprNode* CasDiag(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node) || CasFirst(node)->op != kOpMatrix) return node;
  return CasDiagonalList(CasTakeFirstArg(node));
}

ExprNode* CasEigVl(ExprNode* node) {
  if (node) node->flags |= kNodeEvaluated;
  return node;
}

ExprNode* CasEigenvectors(ExprNode* matrix, ExprNode* eigenvalues, int) {
  CasFreeTree(matrix);
  CasFreeTree(eigenvalues);
  return CasNewNode(kOpUndefinedName, 0);
}
