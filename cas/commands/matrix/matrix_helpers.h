// The matrix representation's small routines: argument and element copies,
// shape builders, the exact and tolerant zero tests, the decimal and special
// value tests, entry simplification, the row order of the echelon forms and
// the argument preparation every matrix command makes before it works.
//
// A matrix is an op-129 node whose arguments are op-129 row nodes; an op-129
// node whose first argument is not a row node is one row on its own. Positions
// are 1-based and not checked unless said: the commands check them first.
#pragma once

struct ExprNode;

// --- Shape ---

// op 129 with an op-129 first argument.
bool CasIsMatrix(const ExprNode* t);
// Every row is a row node as long as the first: the shape the routines below
// index by. Commands test it before any element access.
bool CasIsRectangularMatrix(const ExprNode* t);
int CasMatrixRowCount(const ExprNode* m);
// The column count, read from the first row.
int CasMatrixColumnCount(const ExprNode* m);

// --- Element and argument access ---

// A copy of argument n (0-based) of any node.
ExprNode* CasCopyArg(const ExprNode* node, int n);
// A new row node holding copies of that row's entries.
ExprNode* CasMatrixRowAt(const ExprNode* m, int row);
// A new 1 by r matrix holding copies of that column's entries.
ExprNode* CasColumnAsRowMatrix(const ExprNode* m, int column);
// A list of copies of that column's entries; error node 16 for a column below
// 1 or beyond the column count.
ExprNode* CasMatrixColumnToList(const ExprNode* m, int column);
// A list of copies of arguments first..last (0-based) of node; consumes node.
ExprNode* CasArgRangeToList(ExprNode* node, int first, int last);

// --- Shape builders (each consumes its matrix unless said) ---

// n by n with copies of value (consumed) on the diagonal, integer 0 elsewhere.
ExprNode* CasScalarMatrix(ExprNode* value, int n);
ExprNode* CasTranspose(ExprNode* m);
// Without that row and column; m is not consumed.
ExprNode* CasMatrixMinor(const ExprNode* m, int row, int column);
// Selector 1: without the first row; otherwise without the first column. Not consumed.
ExprNode* CasDropFirstRowOrColumn(const ExprNode* m, int selector);
// Rows r1..r2 and columns c1..c2; error node 16 when a last index is before
// its first, a first index below 1 or a last index beyond the size.
ExprNode* CasSubMatrixRange(ExprNode* m, int r1, int r2, int c1, int c2);
// Columns (rows) 1..k-1; m itself when it has fewer than k; error node 16 for k < 2.
ExprNode* CasKeepLeadingColumns(ExprNode* m, int k);
ExprNode* CasKeepLeadingRows(ExprNode* m, int k);
// A new matrix with rows i and j exchanged (copies); m consumed.
ExprNode* CasSwapRowsCopy(ExprNode* m, int i, int j);
// In place.
void CasSwapRows(ExprNode* m, int i, int j);
void CasSwapColumns(ExprNode* m, int i, int j);
void CasPrependZeroColumn(ExprNode* m);
void CasAppendZeroColumn(ExprNode* m);
// Writes block's entries into target from (row, column) on; consumes block, returns target.
ExprNode* CasPasteBlock(ExprNode* block, ExprNode* target, int row, int column);

// --- Predicates and conversions ---

// Tolerance kinds of CasIsNearZero: exact, then strict bounds on the absolute
// value of a decimal: 1e-6, 1e-10, 1e-18.
enum CasZeroKind : int { kCasZeroExact = 0, kCasZeroLoose = 1, kCasZeroTight = 2, kCasZeroTiny = 3 };
// Integer 0 or a decimal below the kind's bound (a complex number when both
// parts are); fractions, names and sums are never near zero except by kind 0.
bool CasIsNearZero(const ExprNode* x, int kind);
// Every entry of the first rows by columns is an exact zero.
bool CasIsZeroMatrix(const ExprNode* m, int rows, int columns);
// An entry is or holds infinity, Undefined or an error node.
bool CasMatrixHasSpecialValue(const ExprNode* m);
// An entry holds a decimal leaf, or a complex number whose first part is one.
bool CasMatrixHasDecimal(const ExprNode* m);
bool CasListHasDecimal(const ExprNode* list);
// The entry in the simplifier's normal form (consumed); lists, matrices,
// relations and logic nodes argument by argument, then evaluated.
ExprNode* CasSimplifyEntry(ExprNode* e);
// Rows reordered so that, column by column, the uppermost row with a non-zero
// entry comes up to the next target row (symbolic entries count as non-zero).
ExprNode* CasOrderRowsByLeadingEntry(ExprNode* m);

// Holds the strict word of CasIsConstantExpr set for a step; the old word is
// put back on every way out, an engine error included.
class CasConstantStrictScope {
 public:
  explicit CasConstantStrictScope(int strict);
  ~CasConstantStrictScope();
  CasConstantStrictScope(const CasConstantStrictScope&) = delete;
  CasConstantStrictScope& operator=(const CasConstantStrictScope&) = delete;

 private:
  int saved_;
};

// --- Argument preparation of the matrix commands ---

// The steps, in their order; each command names the ones it takes.
enum CasMatrixPrepStep : unsigned {
  kCasPrepNonReal = 1,     // 17 when non-real results are not allowed and the value holds one
  kCasPrepMatrix = 2,      // 43 unless a matrix (no evaluation)
  kCasPrepEvalMatrix = 4,  // as kCasPrepMatrix, a matrix-valued expression evaluated first
  kCasPrepElements = 8,    // 43 for a list or matrix entry
  kCasPrepAngle = 16,      // angle notation turned into rectangular form
};
// Prepares *m (owned by the caller, replaced in place when evaluated or
// converted): 0, or the error code of the first step that fails. A matrix
// whose rows are not all as long as the first counts as 9 under the matrix steps.
int CasPrepareMatrixArg(ExprNode** m, unsigned steps);
// A non-real value where non-real results are not allowed (the complex guard's test).
bool CasRefusesNonReal(ExprNode* t);
// The toRect of a matrix holding the angle operator (consumed); others unchanged.
ExprNode* CasMatrixToRect(ExprNode* m);
// Argument n (0-based) of node as a 16-bit index: 0 with *value, or 43 for a
// relation result, list or matrix, notInteger for anything but an integer leaf
// (an integral decimal is made an integer first). Raises 15 beyond 16 bits.
int CasIndexArg(ExprNode* node, int n, int* value, int notInteger);
