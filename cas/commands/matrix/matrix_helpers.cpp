/*
 * Takes op-129 matrices apart, rebuilds them and tests them for the matrix commands. Routines that
 * touch many entries move the entry pointers into a grid, rearrange them there and build a matrix
 * from the result; a cell whose pointer has moved on is set to null, so each entry keeps one
 * owner. Routines that take a const matrix work on copies instead. Shape has to be settled first,
 * by CasPrepareMatrixArg or CasIsRectangularMatrix, because the column count is read from the
 * first row alone and most positions are used unchecked.
 */
#include "cas/commands/matrix/matrix_helpers.h"

#include <utility>

#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/commands/matrix/matrix_grid.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/assist.h"
#include "cas/core/bigint.h"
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

constexpr int kOpAngleSign = 188;
constexpr int kOpToRect = 194;

ExprNode* NewRow() { return CasNewNode(kOpMatrix, 0); }

// Called once a node has its arguments, since the numeric flag is worked out for the node as it
// then stands.
ExprNode* Finished(ExprNode* n) {
  CasUpdateNumericFlag(n);
  return n;
}

// The slot holding entry (row, column) of m, 1-based.
CasRef& EntrySlot(ExprNode* m, int row, int column) {
  // The first argument sits in the node itself and the others in a chain of cells, so column 1 is
  // a case of its own. For column 3, CasRest gives the cell of column 2 and the loop takes one
  // step. The position must exist: the walk does not test for the end of the chain.
  ExprNode* line = CasGetArg(m, row - 1);
  if (column == 1) return line->first;
  ExprCell* c = CasRest(line);
  for (int k = 2; k < column; ++k) c = CasCellNext(c);
  return c->arg;
}

bool IsDecimalEntry(const ExprNode* n) {
  if (n->op == kOpDecimal) return true;
  return n->op == kOpComplex && n->argc > 0 && CasFirst(n)->op == kOpDecimal;
}

// pi and e carry their decimal values inside: they are not entered.
bool HoldsDecimal(const ExprNode* t) {
  CasDepthGuard guard;
  if (IsDecimalEntry(t)) return true;
  if (t->op <= kOpString || t->op == kOpPi || t->op == kOpE || t->argc <= 0) return false;
  bool found = false;
  CasForEachArg(t, [&](const ExprNode* a) { found = found || HoldsDecimal(a); });
  return found;
}

}  // namespace

// --- Grids ---

CasGrid CasTakeGrid(ExprNode* m) {
  // An argument that is not a row node becomes a line of one entry, so a lone row node 1, 2, 3
  // comes out as three lines of one entry each. Lines can therefore differ in length unless the
  // matrix was checked as rectangular.
  CasGrid g;
  g.reserve(m->argc);
  for (ExprNode* row : CasTakeArgVector(m)) {
    if (row->op == kOpMatrix)
      g.push_back(CasTakeArgVector(row));
    else
      g.push_back({CasCopyTree(row)});
    // The row's arguments have been moved or copied into the grid by now, so this releases what is
    // left of the row and not the grid's entries.
    CasFreeTree(row);
  }
  CasFreeTree(m);
  return g;
}

CasGrid CasCopyGrid(const ExprNode* m) {
  CasGrid g;
  g.reserve(m->argc);
  for (const ExprNode* row : CasArgVector(m)) {
    std::vector<ExprNode*> line;
    for (const ExprNode* e : CasArgVector(row)) line.push_back(CasCopyTree(e));
    g.push_back(std::move(line));
  }
  return g;
}

// Unlike CasTakeGrid this keeps the node m alive, so a caller that holds m can rework the entries
// and put them back with CasAttachGrid.
CasGrid CasDetachGrid(ExprNode* m) {
  CasGrid g;
  g.reserve(m->argc);
  for (ExprNode* row : CasTakeArgVector(m)) {
    g.push_back(CasTakeArgVector(row));
    CasFreeTree(row);
  }
  return g;
}

// Rows are appended to whatever m holds, so m must be empty, as CasDetachGrid leaves it. Each cell
// is cleared once its entry belongs to a row; a later CasFreeGrid then cannot free it a second
// time.
void CasAttachGrid(ExprNode* m, CasGrid& g) {
  for (auto& line : g) {
    ExprNode* row = NewRow();
    for (ExprNode*& e : line) {
      CasAppendArg(row, e);
      e = nullptr;
    }
    CasAppendArg(m, Finished(row));
  }
  Finished(m);
}

ExprNode* CasGridToMatrix(CasGrid& g) {
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  for (auto& line : g) {
    ExprNode* row = NewRow();
    for (ExprNode*& e : line) {
      CasAppendArg(row, e);
      e = nullptr;
    }
    CasAppendArg(m, Finished(row));
  }
  return Finished(m);
}

// Cells are cleared after freeing, so a second call on the same grid, for example by a
// CasGridGuard, finds only nulls.
void CasFreeGrid(CasGrid& g) {
  for (auto& line : g)
    for (ExprNode*& e : line) {
      CasFreeTree(e);
      e = nullptr;
    }
}

namespace {
bool IsPlainInteger(const ExprNode* t) { return t && t->op == kOpInteger && !BigIntIsSpecial(CasLeafBigInt(t)); }

}  // namespace

// For e=5, p=4, a=2, b=3 the value is 20-6=14; with q=2 the result is 7, with q=4 the remainder 2
// gives null. A null result tells the caller to take another way, and its operands are untouched
// because the arithmetic runs on copies.
ExprNode* CasIntegerCrossStep(const ExprNode* e, const ExprNode* p, const ExprNode* a, const ExprNode* b, const ExprNode* q) {
  if (!IsPlainInteger(e) || !IsPlainInteger(p) || !IsPlainInteger(a) || !IsPlainInteger(b)) return nullptr;
  if (q && !IsPlainInteger(q)) return nullptr;
  BigInt* v = BigIntSub(BigIntMul(BigIntCopy(CasLeafBigInt(e)), BigIntCopy(CasLeafBigInt(p))),
                        BigIntMul(BigIntCopy(CasLeafBigInt(a)), BigIntCopy(CasLeafBigInt(b))));
  if (q) {
    // Over a matrix of integers the quotient is exact; entries that are
    // integers by chance in a matrix of fractions need not divide.
    BigInt* remainder = nullptr;
    v = BigIntDivMod(v, BigIntCopy(CasLeafBigInt(q)), &remainder);
    const bool exact = BigIntCompareSmall(remainder, 0) == 0;
    BigIntFree(remainder);
    if (!exact) {
      BigIntFree(v);
      return nullptr;
    }
  }
  return CasIntegerFromBigIntTake(v);
}

// --- Shape ---

bool CasIsMatrix(const ExprNode* t) {
  return t && t->op == kOpMatrix && t->argc > 0 && CasFirst(t) && CasFirst(t)->op == kOpMatrix;
}

bool CasIsRectangularMatrix(const ExprNode* t) {
  if (!CasIsMatrix(t)) return false;
  const int columns = CasFirst(t)->argc;
  if (columns <= 0) return false;
  // The visit goes on to the last row, but once ok is false the && keeps it false and skips the
  // remaining comparisons.
  bool ok = true;
  CasForEachArg(t, [&](const ExprNode* row) { ok = ok && row->op == kOpMatrix && row->argc == columns; });
  return ok;
}

int CasMatrixRowCount(const ExprNode* m) { return m->argc; }
int CasMatrixColumnCount(const ExprNode* m) { return CasFirst(m)->argc; }

// --- Element and argument access ---

ExprNode* CasCopyArg(const ExprNode* node, int n) { return CasCopyTree(CasGetArg(node, n)); }

ExprNode* CasMatrixRowAt(const ExprNode* m, int row) {
  ExprNode* r = NewRow();
  CasForEachArg(CasGetArg(m, row - 1), [&](const ExprNode* e) { CasAppendArg(r, CasCopyTree(e)); });
  return Finished(r);
}

ExprNode* CasColumnAsRowMatrix(const ExprNode* m, int column) {
  ExprNode* r = NewRow();
  CasForEachArg(m, [&](const ExprNode* row) { CasAppendArg(r, CasCopyTree(CasGetArg(row, column - 1))); });
  ExprNode* out = CasNewNode(kOpMatrix, 0);
  CasAppendArg(out, Finished(r));
  return Finished(out);
}

// The range is tested here, before any row is read, against the length of the first row; shorter
// rows are not noticed.
ExprNode* CasMatrixColumnToList(const ExprNode* m, int column) {
  if (column < 1 || column > CasMatrixColumnCount(m)) return CasMakeError(kCasDomain);
  ExprNode* list = CasNewNode(kOpList, 0);
  CasForEachArg(m, [&](const ExprNode* row) { CasAppendArg(list, CasCopyTree(CasGetArg(row, column - 1))); });
  return Finished(list);
}

ExprNode* CasArgRangeToList(ExprNode* node, int first, int last) {
  ExprNode* list = CasNewNode(kOpList, 0);
  int k = 0;
  CasForEachArg(node, [&](const ExprNode* a) {
    if (k >= first && k <= last) CasAppendArg(list, CasCopyTree(a));
    ++k;
  });
  CasFreeTree(node);
  return Finished(list);
}

// --- Shape builders ---

ExprNode* CasScalarMatrix(ExprNode* value, int n) {
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  // Value is copied for each diagonal place and the original freed at the end. Value 5 with n=2
  // gives the rows 5, 0 and 0, 5; n=0 gives a matrix node without rows.
  for (int i = 0; i < n; ++i) {
    ExprNode* row = NewRow();
    for (int j = 0; j < n; ++j) CasAppendArg(row, i == j ? CasCopyTree(value) : CasMakeZero());
    CasAppendArg(m, Finished(row));
  }
  CasFreeTree(value);
  return Finished(m);
}

// Entry j of each line is moved to line j of the new grid, so the rows 1, 2, 3 and 4, 5, 6 become
// 1, 4 and 2, 5 and 3, 6. The first row sets the width, and entries beyond it are freed with the
// old grid.
ExprNode* CasTranspose(ExprNode* m) {
  CasGrid g = CasTakeGrid(m);
  const size_t columns = g.empty() ? 0 : g[0].size();
  CasGrid t(columns);
  for (auto& line : g)
    for (size_t j = 0; j < line.size() && j < columns; ++j) {
      t[j].push_back(line[j]);
      line[j] = nullptr;
    }
  CasFreeGrid(g);
  return CasGridToMatrix(t);
}

ExprNode* CasMatrixMinor(const ExprNode* m, int row, int column) {
  ExprNode* out = CasNewNode(kOpMatrix, 0);
  int i = 0;
  CasForEachArg(m, [&](const ExprNode* line) {
    // Counting starts at 1, so a row or column number of 0 matches nothing and removes nothing.
    // CasDropFirstRowOrColumn relies on this to drop only a row or only a column.
    if (++i == row) return;
    ExprNode* r = NewRow();
    int j = 0;
    CasForEachArg(line, [&](const ExprNode* e) {
      if (++j != column) CasAppendArg(r, CasCopyTree(e));
    });
    CasAppendArg(out, Finished(r));
  });
  return Finished(out);
}

ExprNode* CasDropFirstRowOrColumn(const ExprNode* m, int selector) {
  return selector == 1 ? CasMatrixMinor(m, 1, 0) : CasMatrixMinor(m, 0, 1);
}

ExprNode* CasSubMatrixRange(ExprNode* m, int r1, int r2, int c1, int c2) {
  if (r2 < r1 || c2 < c1 || r1 < 1 || c1 < 1 || r2 > CasMatrixRowCount(m) || c2 > CasMatrixColumnCount(m))
    return CasErrorFree1(m, kCasDomain);
  CasGrid g = CasTakeGrid(m);
  CasGrid block;
  for (int i = r1; i <= r2; ++i) {
    std::vector<ExprNode*> line;
    // Each wanted entry is swapped against a fresh null. The old grid then holds just the entries
    // outside the block, and freeing it leaves the block's entries alone.
    for (int j = c1; j <= c2; ++j) std::swap(line.emplace_back(nullptr), g[i - 1][j - 1]);
    block.push_back(std::move(line));
  }
  CasFreeGrid(g);
  return CasGridToMatrix(block);
}

ExprNode* CasKeepLeadingColumns(ExprNode* m, int k) {
  if (k < 2) return CasErrorFree1(m, kCasDomain);
  // With 4 columns, k=5 returns m unchanged, while k=4 keeps columns 1 to 3.
  if (CasMatrixColumnCount(m) < k) return m;
  return CasSubMatrixRange(m, 1, CasMatrixRowCount(m), 1, k - 1);
}

ExprNode* CasKeepLeadingRows(ExprNode* m, int k) {
  if (k < 2) return CasErrorFree1(m, kCasDomain);
  if (CasMatrixRowCount(m) < k) return m;
  return CasSubMatrixRange(m, 1, k - 1, 1, CasMatrixColumnCount(m));
}

// The exchange happens in m itself and the same node is returned.
ExprNode* CasSwapRowsCopy(ExprNode* m, int i, int j) {
  CasSwapRows(m, i, j);
  return m;
}

void CasSwapRows(ExprNode* m, int i, int j) {
  if (i == j) return;
  // Row 1 lives in the node's first slot and later rows in the cell chain, hence the two ways to
  // reach a slot. Only the references to the rows are swapped; the row nodes and their entries
  // stay as they are.
  CasRef& a = i == 1 ? m->first : [&]() -> CasRef& {
    ExprCell* c = CasRest(m);
    for (int k = 2; k < i; ++k) c = CasCellNext(c);
    return c->arg;
  }();
  CasRef& b = j == 1 ? m->first : [&]() -> CasRef& {
    ExprCell* c = CasRest(m);
    for (int k = 2; k < j; ++k) c = CasCellNext(c);
    return c->arg;
  }();
  std::swap(a, b);
}

void CasSwapColumns(ExprNode* m, int i, int j) {
  if (i == j) return;
  // A column has no node of its own, so the two slots are exchanged in each row in turn.
  for (int r = 1; r <= m->argc; ++r) std::swap(EntrySlot(m, r, i), EntrySlot(m, r, j));
}

void CasPrependZeroColumn(ExprNode* m) {
  CasForEachArgSlot(m, [](CasRef& slot) { CasPrependArg(CasPtr<ExprNode>(slot), CasMakeZero()); });
}

void CasAppendZeroColumn(ExprNode* m) {
  CasForEachArgSlot(m, [](CasRef& slot) { CasAppendArg(CasPtr<ExprNode>(slot), CasMakeZero()); });
}

// The block must fit: a 2 by 2 block pasted at (2, 3) writes rows 2 to 3 and columns 3 to 4 of
// target, and no bounds are tested here. CasSetMatrixElement frees the entry it replaces and takes
// the new one, so the cell is cleared afterwards.
ExprNode* CasPasteBlock(ExprNode* block, ExprNode* target, int row, int column) {
  CasGrid g = CasTakeGrid(block);
  for (size_t i = 0; i < g.size(); ++i)
    for (size_t j = 0; j < g[i].size(); ++j) {
      CasSetMatrixElement(target, g[i][j], row + static_cast<int>(i), column + static_cast<int>(j));
      g[i][j] = nullptr;
    }
  return target;
}

// --- Predicates and conversions ---

bool CasIsNearZero(const ExprNode* x, int kind) {
  if (!x) return false;
  // Both parts have to pass under the same kind, so a tiny real part beside an imaginary part of 1
  // is not near zero.
  if (x->op == kOpComplex && x->argc == 2) return CasIsNearZero(CasFirst(x), kind) && CasIsNearZero(CasGetArg(x, 1), kind);
  if (kind == kCasZeroExact) return CasIsZero(x);
  if (x->op == kOpInteger) return CasIsZero(x);
  // Under the tolerance kinds a fraction or symbolic entry ends here as not near zero, however
  // small its value.
  if (x->op != kOpDecimal) return false;
  const DecimalNumber d = CasLeafDecimal(x);
  switch (kind) {
    case kCasZeroLoose:
      return CasBcdNearZero(d);
    case kCasZeroTight:
      return CasBcdNearZero3(d);
    case kCasZeroTiny:
      return CasBcdNearZero2(d);
    default:
      return CasIsZero(x);
  }
}

bool CasIsZeroMatrix(const ExprNode* m, int rows, int columns) {
  for (int i = 1; i <= rows; ++i) {
    const ExprNode* row = CasGetArg(m, i - 1);
    for (int j = 1; j <= columns; ++j)
      if (!CasIsZero(CasGetArg(row, j - 1))) return false;
  }
  return true;
}

bool CasMatrixHasSpecialValue(const ExprNode* m) {
  return CasFindBelow(m, [](const ExprNode* n) {
    return n->op == kOpInfinity || n->op == kOpUndefinedName || n->op == kOpError;
  });
}

bool CasMatrixHasDecimal(const ExprNode* m) {
  bool found = false;
  CasForEachArg(m, [&](const ExprNode* row) {
    // A lone row node has entries where a matrix has rows, so an argument that is not a row is
    // tested as an entry.
    if (!found) found = row->op == kOpMatrix ? CasListHasDecimal(row) : HoldsDecimal(row);
  });
  return found;
}

bool CasListHasDecimal(const ExprNode* list) {
  bool found = false;
  CasForEachArg(list, [&](const ExprNode* e) { found = found || HoldsDecimal(e); });
  return found;
}

// Lists, relations and logic nodes have their arguments simplified one by one through this same
// function before the whole is evaluated. Numbers come back as they are, and everything else is
// evaluated, expanded and combined.
ExprNode* CasSimplifyEntry(ExprNode* e) {
  CasDepthGuard guard;
  if (!e) return e;
  if (CasIsListRelationOrLogic(e)) {
    CasMapArgs(&e, CasSimplifyEntry);
    return CasEval(e);
  }
  if (CasIsNumber(e)) return e;
  return CasCombineTree(CasEvalAndExpand(e));
}

ExprNode* CasOrderRowsByLeadingEntry(ExprNode* m) {
  const int r = CasMatrixRowCount(m);
  const int c = CasMatrixColumnCount(m);
  CasGrid g = CasTakeGrid(m);
  // Each target row i scans the columns from the left for the first one with a non-zero entry at
  // or below row i, then exchanges rows. The rows 0, 1 and 2, 3 become 2, 3 and 0, 1. It is an
  // exchange and not a shift, so the displaced row lands where the chosen one stood.
  for (int i = 0; i + 1 < r; ++i) {
    for (int l = 0; l < c; ++l) {
      int k = i;
      while (k < r && CasIsZero(g[k][l])) ++k;
      // This column is zero from row i down, so the next column decides. When all columns are, the
      // row stays in place.
      if (k == r) continue;
      if (k != i) std::swap(g[i], g[k]);
      break;
    }
  }
  return CasGridToMatrix(g);
}

// The old word is saved before the new one is set, so nested scopes restore their values in
// reverse order.
CasConstantStrictScope::CasConstantStrictScope(int strict) : saved_(CasGetConstantStrict()) {
  CasSetConstantStrict(strict);
}
CasConstantStrictScope::~CasConstantStrictScope() { CasSetConstantStrict(saved_); }

// --- Argument preparation ---

bool CasRefusesNonReal(ExprNode* t) { return CasGetComplexAllowed() == 0 && CasHasNonRealPart(t); }

ExprNode* CasMatrixToRect(ExprNode* m) {
  if (!CasContainsOp(m, kOpAngleSign)) return m;
  return CasMakeUnaryEval(kOpToRect, m);
}

// On a failure code *m still belongs to the caller, possibly already replaced by its evaluated
// form, and has to be freed there. The order of the tests decides which code is reported when
// several would apply.
int CasPrepareMatrixArg(ExprNode** m, unsigned steps) {
  if ((steps & kCasPrepNonReal) && CasRefusesNonReal(*m)) return kCasNonReal;
  if (steps & (kCasPrepMatrix | kCasPrepEvalMatrix)) {
    if (!CasIsMatrix(*m) && (steps & kCasPrepEvalMatrix)) {
      int rows = 0;
      int columns = 0;
      if (!CasCheckDimensions(*m, &rows, &columns)) return kCasWrongType;
      *m = CasEval(*m);
      if (!CasIsMatrix(*m)) return kCasWrongType;
      // Evaluation can bring out a non-real value that the unevaluated expression did not show, so
      // the test is repeated on the result.
      if ((steps & kCasPrepNonReal) && CasRefusesNonReal(*m)) return kCasNonReal;
    }
    if (!CasIsMatrix(*m)) return kCasWrongType;
    // Rows of unequal length give the dimension code, but an empty first row counts as a wrong
    // type.
    if (!CasIsRectangularMatrix(*m)) return CasFirst(*m)->argc == 0 ? kCasWrongType : kCasDimension;
  }
  if ((steps & kCasPrepElements) && CasHasInvalidElement(*m)) return kCasWrongType;
  if (steps & kCasPrepAngle) {
    *m = CasMatrixToRect(*m);
    // The conversion evaluates the matrix, so its shape is confirmed again before a command
    // indexes into the result.
    if ((steps & (kCasPrepMatrix | kCasPrepEvalMatrix)) && !CasIsRectangularMatrix(*m)) return kCasWrongType;
  }
  return 0;
}

int CasIndexArg(ExprNode* node, int n, int* value, int notInteger) {
  const ExprNode* a = CasGetArg(node, n);
  if (CasIsRelationResult(a) || a->op == kOpList || a->op == kOpMatrix) return kCasWrongType;
  CasArgIsInteger(node, n);
  // Fetched again because the integer conversion may have replaced the argument, which would leave
  // the earlier pointer stale.
  a = CasGetArg(node, n);
  if (a->op != kOpInteger) return notInteger;
  *value = CasNodeToSmallInt(a);
  return 0;
}
