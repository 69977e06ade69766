/*
 * Row commands check their arguments on the command node, read the row numbers as ints, work on a
 * prepared copy of the matrix and free the node once nothing more is read from it. ref, rref and
 * rank share CasRowEchelon, which orders and normalises the rows, eliminates downwards and
 * normalises again; rref then clears above the pivots and rank looks for the last nonzero row.
 * Entries are handled in a grid that owns its pointers, so a slot is set to null before its entry
 * goes to a call that consumes it.
 */
#include "cas/commands/matrix/matrix_rows.h"

#include <utility>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/reeval.h"
#include "cas/algebra/simplify.h"
#include "cas/commands/matrix/matrix_grid.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpLn = 19;
constexpr int kOpLog = 20;

// Factors and row numbers of these kinds are refused as a wrong type before any row number is
// read.
bool IsNotScalar(const ExprNode* t) { return CasIsRelationResult(t) || t->op == kOpList || t->op == kOpMatrix; }

// --- Row operations ---

// The checks of a row operation, in the order the command makes them.
struct RowArgs {
  // Borrowed: the handler that fills this struct frees the node or turns it into the error.
  ExprNode* node;
  // Argument positions count from 0, while the row numbers in rows count from 1.
  int matrixAt;            // argument holding M
  std::vector<int> rowAt;  // arguments holding row numbers
  int factorAt = -1;       // argument holding k, or -1
  std::vector<int> rows;   // the row numbers read
};

// Row numbers normalised and read: 0, or 16 for one that is no integer leaf
// of value 1 or more.
int ReadRows(RowArgs& a, bool positive) {
  for (int at : a.rowAt) {
    CasArgIsInteger(a.node, at);
    // Fetched only after CasArgIsInteger, so that r is the argument as normalised.
    const ExprNode* r = CasGetArg(a.node, at);
    if (r->op != kOpInteger) return kCasDomain;
    const int value = CasNodeToSmallInt(r);
    // swap passes false, so its row numbers below 1 get past this point and are refused by
    // RowsInRange, after any error of the matrix itself.
    if (positive && value < 1) return kCasDomain;
    a.rows.push_back(value);
  }
  return 0;
}

bool AnyNotScalar(const RowArgs& a) {
  if (a.factorAt >= 0 && IsNotScalar(CasGetArg(a.node, a.factorAt))) return true;
  for (int at : a.rowAt)
    if (IsNotScalar(CasGetArg(a.node, at))) return true;
  return false;
}

// 16 for a row number beyond the matrix.
int RowsInRange(const RowArgs& a, const ExprNode* m) {
  // The lower bound is tested again because ReadRows lets values below 1 through when positive is
  // false.
  for (int r : a.rows)
    if (r < 1 || r > m->argc) return kCasDomain;
  return 0;
}

// row[to] := k·row[from] + row[to] (k null: 1; from 0: no addition, row[to] := k·row[to]).
ExprNode* Combine(ExprNode* m, const ExprNode* k, int from, int to) {
  // In assist mode products and sums are built as plain nodes and the finished matrix is
  // re-evaluated once at the end; otherwise each entry goes through CasMul and CasAdd directly.
  const bool plain = CasGetAssistMode() != 0;
  auto mul = [plain](ExprNode* a, ExprNode* b) { return plain ? CasMakeBinaryPlain(kOpProduct, a, b) : CasMul(a, b); };
  auto add = [plain](ExprNode* a, ExprNode* b) { return plain ? CasMakeBinaryPlain(kOpSum, a, b) : CasAdd(a, b); };
  CasGrid g = CasTakeGrid(m);
  CasGridGuard held(g);
  for (size_t d = 0; d < g[to - 1].size(); ++d) {
    // With rows 1 2 and 3 4, k = 2, from 1 and to 2, the entries become 2·1 + 3 = 5 and 2·2 + 4 =
    // 8; row 1 stays as it is.
    ExprNode* target = g[to - 1][d];
    g[to - 1][d] = nullptr;
    ExprNode* value = nullptr;
    // k must not be null in this branch, since it is copied without a test.
    if (from == 0) {
      value = mul(CasCopyTree(k), target);
    } else {
      // Copied because the source row stays in the matrix.
      ExprNode* source = CasCopyTree(g[from - 1][d]);
      value = add(k ? mul(CasCopyTree(k), source) : source, target);
    }
    g[to - 1][d] = value;
  }
  ExprNode* r = CasGridToMatrix(g);
  return plain ? CasReevaluateTree(r) : r;
}

// The prepared matrix of a row operation, or null with *code set; node keeps its other arguments.
ExprNode* TakeRowMatrix(RowArgs& a, unsigned steps, int* code) {
  // A copy, so that on failure the caller still has a whole node to turn into the error.
  ExprNode* m = CasCopyArg(a.node, a.matrixAt);
  *code = CasPrepareMatrixArg(&m, steps);
  // The range is tested only after preparation has succeeded, because it relies on m being a
  // matrix whose argc is its row count.
  if (!*code) *code = RowsInRange(a, m);
  if (*code) {
    CasFreeTree(m);
    return nullptr;
  }
  return CasMatrixToRect(m);
}

// --- Echelon forms ---

// Row i of g divided by its first entry not near zero by kind; near-zero entries become 0.
void NormaliseRow(std::vector<ExprNode*>& row, int kind) {
  // A row 0 2 4 6 becomes 0 1 2 3. The pivot is taken out of the row, replaced by 1 and kept as
  // divisor until the end; a row without a pivot ends up all zeros.
  ExprNode* pivot = nullptr;
  for (ExprNode*& e : row) {
    if (!pivot) {
      if (CasIsNearZero(e, kind)) {
        // A decimal zero is replaced as well, so that skipped entries are exact integer zeros.
        if (!CasIsZero(e) || e->op != kOpInteger) {
          CasFreeTree(e);
          e = CasMakeZero();
        }
        continue;
      }
      pivot = e;
      e = CasMakeOne();
      continue;
    }
    ExprNode* q = e;
    e = nullptr;
    // Quotients of numbers come out of the arithmetic in normal form already.
    const bool numbers = CasIsNumber(q) && CasIsNumber(pivot);
    q = CasDiv(q, CasCopyTree(pivot));
    if (!numbers) q = CasSimplifyCore(q);
    // Quotients with ln or log get an extra round of evaluation and expansion, so the near-zero
    // test below sees the expanded form.
    if (CasContainsOp2(q, kOpLn, kOpLog)) q = CasSimplifyEntry(CasEvalAndExpand(q));
    // An entry after the pivot can also come out near zero; it is stored as integer 0 so that
    // later exact zero tests recognise it.
    if (CasIsNearZero(q, kind) && !(q->op == kOpInteger && CasIsZero(q))) {
      CasFreeTree(q);
      q = CasMakeZero();
    }
    e = q;
  }
  CasFreeTree(pivot);
}

bool RowHoldsDecimal(const std::vector<ExprNode*>& row) {
  for (const ExprNode* e : row)
    if (CasContainsOp(e, kOpDecimal) || e->op == kOpDecimal) return true;
  return false;
}

// Puts back the columns that elimination set aside, so the result has its full width again.
ExprNode* ZeroColumnsInFront(ExprNode* m, int count) {
  for (int i = 0; i < count; ++i) CasPrependZeroColumn(m);
  return m;
}

// True when the row of m holds an entry that is not an exact zero.
bool RowIsNonZero(const ExprNode* row) {
  bool nonZero = false;
  CasForEachArg(row, [&](const ExprNode* e) { nonZero = nonZero || !CasIsZero(e); });
  return nonZero;
}

// ref or rank: the common checks; 0 with *m prepared, or the error code.
int PrepareEchelon(ExprNode** m, unsigned steps) {
  // Tested before preparation, so an invalid element is reported ahead of any error that
  // preparation finds.
  if (CasHasInvalidElement(*m)) return kCasWrongType;
  return CasPrepareMatrixArg(m, steps);
}

}  // namespace

ExprNode* CasMRow(ExprNode* node) {
  if (node->argc != 3) return CasFailWithError(node, kCasArgCount);
  // For mRow(k, M, r) the factor is argument 0, the matrix argument 1 and the row number argument
  // 2.
  RowArgs a{node, 1, {2}, 0, {}};
  if (AnyNotScalar(a)) return CasFailWithError(node, kCasWrongType);
  if (const int code = ReadRows(a, true)) return CasFailWithError(node, code);
  int code = 0;
  ExprNode* m = TakeRowMatrix(a, kCasPrepMatrix | kCasPrepElements, &code);
  if (!m) return CasFailWithError(node, code);
  // k is still read from the node here, so the node is freed only after Combine.
  ExprNode* r = Combine(m, CasFirst(node), 0, a.rows[0]);
  CasFreeTree(node);
  return r;
}

ExprNode* CasMRowAdd(ExprNode* node) {
  if (node->argc != 4) return CasFailWithError(node, kCasArgCount);
  RowArgs a{node, 1, {2, 3}, 0, {}};
  if (AnyNotScalar(a)) return CasFailWithError(node, kCasWrongType);
  if (const int code = ReadRows(a, true)) return CasFailWithError(node, code);
  int code = 0;
  ExprNode* m = TakeRowMatrix(a, kCasPrepMatrix | kCasPrepElements, &code);
  if (!m) return CasFailWithError(node, code);
  // The second row number is the row that changes; the first is only read.
  ExprNode* r = Combine(m, CasFirst(node), a.rows[0], a.rows[1]);
  CasFreeTree(node);
  return r;
}

ExprNode* CasRowAdd(ExprNode* node) {
  if (node->argc != 3) return CasFailWithError(node, kCasArgCount);
  // No factor: -1 skips its type check, and the null passed to Combine adds the source row
  // unmultiplied.
  RowArgs a{node, 0, {1, 2}, -1, {}};
  if (CasHasInvalidElement(CasFirst(node)) || AnyNotScalar(a)) return CasFailWithError(node, kCasWrongType);
  if (const int code = ReadRows(a, true)) return CasFailWithError(node, code);
  int code = 0;
  ExprNode* m = TakeRowMatrix(a, kCasPrepMatrix, &code);
  if (!m) return CasFailWithError(node, code);
  ExprNode* r = Combine(m, nullptr, a.rows[0], a.rows[1]);
  CasFreeTree(node);
  return r;
}

ExprNode* CasSwap(ExprNode* node) {
  if (node->argc != 3) return CasFailWithError(node, kCasArgCount);
  RowArgs a{node, 0, {1, 2}, -1, {}};
  if (CasHasInvalidElement(CasFirst(node)) || AnyNotScalar(a)) return CasFailWithError(node, kCasWrongType);
  if (const int code = ReadRows(a, false)) return CasFailWithError(node, code);
  int code = 0;
  ExprNode* m = TakeRowMatrix(a, kCasPrepEvalMatrix | kCasPrepNonReal, &code);
  if (!m) return CasFailWithError(node, code);
  // The node can go before the swap, since a.rows holds plain ints.
  CasFreeTree(node);
  if (a.rows[0] != a.rows[1]) CasSwapRows(m, a.rows[0], a.rows[1]);
  return m;
}

// The rows must already be ordered by leading entry, as CasRowEchelon does: a zero at the top left
// is taken to mean that the whole first column is zero.
ExprNode* CasEliminateRows(ExprNode* m, int r, int c) {
  CasDepthGuard guard;
  CasCheckBreak();
  // A single column keeps only whether its top entry is nonzero: 5 over 3 becomes 1 over 0, and a
  // zero on top gives all zeros.
  if (c == 1) {
    const bool lead = !CasIsZero(CasGetArg(CasFirst(m), 0));
    CasFreeTree(m);
    ExprNode* out = CasScalarMatrix(CasMakeZero(), r);
    out = CasKeepLeadingColumns(out, 2);
    if (lead) CasSetMatrixElement(out, CasMakeOne(), 1, 1);
    return out;
  }
  if (CasIsZero(CasGetArg(CasFirst(m), 0))) {
    // Leading zeros of the first row: the columns are set aside one by one
    // (no recursion per column) and come back as zero columns.
    int dropped = 0;
    // Stops with one column left, which the case above handles. A first row 0 0 3 4 drops two
    // columns, and the remaining two are eliminated and get two zero columns in front.
    while (c - dropped > 1 && CasIsZero(CasGetArg(CasFirst(m), 0))) {
      CasForEachArgSlot(m, [](CasRef& row) { CasRemoveFirstArg(CasPtr<ExprNode>(row)); });
      ++dropped;
    }
    return ZeroColumnsInFront(CasEliminateRows(m, r, c - dropped), dropped);
  }
  if (r == 1) return m;
  CasGrid g = CasTakeGrid(m);
  CasGridGuard held(g);
  // l counts from 1 and names both the pivot's row and its column.
  for (int l = 1; l < r && l <= c; ++l) {
    CasCheckBreak();
    // Rows 1..l are final from here on.
    if (CasIsZero(g[l - 1][l - 1]) && l >= 2 && c - l >= 2) {
      // The block of rows l.. and columns l.. is eliminated on its own; rows
      // 1..l stay as they are and the block's rows below its first replace the rest.
      CasGrid block;
      // Entries are copied because row l of g is kept, and the block's own version of it is thrown
      // away later. With r = 3, c = 5 and l = 2 the block is rows 2 to 3 by columns 2 to 5.
      for (int i = l - 1; i < r; ++i) {
        std::vector<ExprNode*> line;
        for (int d = l - 1; d < c; ++d) line.push_back(CasCopyTree(g[i][d]));
        block.push_back(std::move(line));
      }
      ExprNode* tail = ZeroColumnsInFront(CasEliminateRows(CasGridToMatrix(block), r - l + 1, c - l + 1), l - 1);
      CasGrid rows = CasTakeGrid(tail);
      for (int i = 1; i < static_cast<int>(rows.size()) && l - 1 + i < r; ++i) {
        for (ExprNode*& e : g[l - 1 + i]) {
          CasFreeTree(e);
          e = nullptr;
        }
        // The swap leaves only nulls in rows[i], so CasFreeGrid below releases just the block's
        // first row.
        std::swap(g[l - 1 + i], rows[i]);
      }
      CasFreeGrid(rows);
      return CasGridToMatrix(g);
    }
    // A zero pivot gets this far only with at most one column to its right. The rows below, being
    // ordered, have zero in the pivot column too, so they vanish: 0 0 5 over 0 0 7 gives 0·7 − 5·0
    // = 0.
    const ExprNode* pivot = g[l - 1][l - 1];
    for (int i = l; i < r; ++i) {
      std::vector<ExprNode*> row;
      row.reserve(c);
      // Columns up to the pivot's are known to cancel, so zeros are written without computing
      // them.
      for (int d = 0; d < l && d < c; ++d) row.push_back(CasMakeZero());
      for (int d = l; d < c; ++d) {
        // Tries the integer shortcut first; null sends the entry to the general product and
        // difference. Pivot row 2 3 over 4 5 gives 2·5 − 3·4 = −2.
        if (ExprNode* fast = CasIntegerCrossStep(g[i][d], pivot, g[l - 1][d], g[i][l - 1], nullptr)) {
          row.push_back(fast);
          continue;
        }
        ExprNode* t = CasSub(CasMul(CasCopyTree(pivot), CasCopyTree(g[i][d])),
                             CasMul(CasCopyTree(g[l - 1][d]), CasCopyTree(g[i][l - 1])));
        row.push_back(CasSimplifyEntry(t));
      }
      // r is the row count of this call, so a small block inside a large matrix is judged by its
      // own size.
      if (r > 10 || RowHoldsDecimal(row)) {
        NormaliseRow(row, kCasZeroTight);
        for (ExprNode*& e : row) {
          ExprNode* t = e;
          e = nullptr;
          e = CasSimplifyEntry(t);
          // Only decimal rows of small matrices are approximated; in larger ones exact entries
          // stay exact.
          if (r <= 10) e = CasApprox(e);
        }
      }
      // The old row is freed only now, because every new entry was computed from it.
      for (ExprNode*& e : g[i]) {
        CasFreeTree(e);
        e = nullptr;
      }
      g[i] = std::move(row);
    }
    // Reordering brings a row with a nonzero entry in the next pivot column to the top if there is
    // one: 0 0 5 above 0 2 1 must change places. A single remaining row needs no ordering.
    if (l < r - 1) {
      CasGrid lower;
      for (int i = l; i < r; ++i) lower.push_back(std::move(g[i]));
      ExprNode* ordered = CasOrderRowsByLeadingEntry(CasGridToMatrix(lower));
      CasGrid back = CasTakeGrid(ordered);
      for (int i = l; i < r; ++i) g[i] = std::move(back[i - l]);
    }
  }
  return CasGridToMatrix(g);
}

// The two size parameters are ignored; the grid carries its own sizes.
ExprNode* CasNormaliseRows(ExprNode* m, int, int, int kind) {
  CasGrid g = CasTakeGrid(m);
  CasGridGuard held(g);
  for (auto& row : g) {
    CasCheckBreak();
    NormaliseRow(row, kind);
  }
  return CasGridToMatrix(g);
}

ExprNode* CasClearAbovePivots(ExprNode* m, int r, int c) {
  if (r == 1 || c == 1) return m;
  CasGrid g = CasTakeGrid(m);
  CasGridGuard held(g);
  for (int i = 2; i <= r; ++i) {
    CasCheckBreak();
    // In echelon form the leading entry of row i is never left of column i, so the search starts
    // there; a row without one is skipped.
    int j = i;
    while (j <= c && CasIsZero(g[i - 1][j - 1])) ++j;
    if (j > c) continue;
    for (int k = 1; k < i; ++k) {
      const ExprNode* q = g[k - 1][j - 1];
      if (CasIsZero(q)) continue;
      // With rows 1 2 3 and 0 1 4, q is 2 and the last entry becomes 3 − 2·4 = −5, giving 1 0 −5.
      // Columns left of j need no work, as row i is zero there.
      for (int l = j + 1; l <= c; ++l) {
        ExprNode* e = g[k - 1][l - 1];
        g[k - 1][l - 1] = nullptr;
        g[k - 1][l - 1] = CasSimplifyEntry(CasSub(e, CasMul(CasCopyTree(q), CasCopyTree(g[i - 1][l - 1]))));
      }
      // q points at this entry, so it may be freed only after the rest of the row is done.
      CasFreeTree(g[k - 1][j - 1]);
      g[k - 1][j - 1] = CasMakeZero();
    }
  }
  return CasGridToMatrix(g);
}

ExprNode* CasRowEchelon(ExprNode* m, int kind) {
  const int r = CasMatrixRowCount(m);
  const int c = CasMatrixColumnCount(m);
  // The first pass treats only exact zeros as zero, so small entries still take part in the
  // elimination; the caller's tolerance applies only to the last pass.
  m = CasNormaliseRows(CasOrderRowsByLeadingEntry(m), r, c, kCasZeroExact);
  m = CasEliminateRows(m, r, c);
  return CasNormaliseRows(m, r, c, kind);
}

ExprNode* CasRefCommand(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  // From here on only m is owned, which is why errors free m and not the node.
  ExprNode* m = CasTakeFirstArg(node);
  if (const int code = PrepareEchelon(&m, kCasPrepMatrix | kCasPrepAngle)) return CasErrorFree1(m, code);
  return CasRowEchelon(m, kCasZeroTight);
}

ExprNode* CasRref(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* m = CasTakeFirstArg(node);
  if (const int code = PrepareEchelon(&m, kCasPrepMatrix | kCasPrepAngle)) return CasErrorFree1(m, code);
  // The sizes are read before CasRowEchelon consumes m; the echelon form keeps them.
  const int r = CasMatrixRowCount(m);
  const int c = CasMatrixColumnCount(m);
  return CasClearAbovePivots(CasRowEchelon(m, kCasZeroTight), r, c);
}

ExprNode* CasRank(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* m = CasTakeFirstArg(node);
  if (const int code = PrepareEchelon(&m, kCasPrepEvalMatrix | kCasPrepNonReal | kCasPrepAngle))
    return CasErrorFree1(m, code);
  // Exact fractions let dependent rows cancel to true zeros, which the exact zero test of this
  // command needs.
  if (CasMatrixHasDecimal(m)) m = CasDecimalsToFractions(m);
  m = CasRowEchelon(m, kCasZeroExact);
  int rank = 0;
  int i = 0;
  CasForEachArg(m, [&](const ExprNode* row) {
    ++i;
    // Zero rows lie at the bottom, so the index of the last nonzero row is their number: 1 2, 0 1,
    // 0 0 gives 2, and a zero matrix gives 0.
    if (RowIsNonZero(row)) rank = i;
  });
  CasFreeTree(m);
  return CasIntegerFromInt(rank);
}
