/*
 * Maps the positions of a graph table onto sheet cells and layers three ways of reading them:
 * straight from the sheet, from a row-major copy, and from that copy times a power of ten. Numbers
 * are read through CellNumber and written through WriteCell, which recalculates the sheet and then
 * notifies it. The copying tables hold zeros until Reload reads the cells, and the scaled one then
 * derives its exponents from the copy. Its GetValue and SetValue work in scaled units, and
 * AdjustValue turns those back into the cells' own.
 */
#include "apps/spreadsheet/graph/sprd_graph_cells.h"

#include <algorithm>
#include <string>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_value.h"
#include "ui/mb_string.h"

namespace {

constexpr int kSheetRows = 999;
constexpr int kSheetColumns = 64;

int Mag(int v) { return v < 0 ? -v : v; }

DecimalNumber Undefined() {
  DecimalNumber v;
  v.SetKind(kDecimalUndefined);
  return v;
}

// Strips the trailing digits from the text of the reference to row 1 of the column, so C1 leaves
// C. The clamp keeps label positions past the edge within columns 1 to 64.
MbString ColumnLetters(int column) {
  const MbString ref = SprdCellRef(1, std::clamp(column, 1, kSheetColumns)).ToText();
  std::string text = ref.Text();
  while (!text.empty() && text.back() >= '0' && text.back() <= '9') text.pop_back();
  return MbString(text.c_str());
}

MbString RowNumber(int row) { return MbString::FromInt(std::clamp(row, 1, kSheetRows)); }

}  // namespace

void SprdScale10(DecimalNumber* value, int power) {
  if (power == 0) return;
  BcdBackendScope handheld;
  BcdScale10(value, power);
}

// --- Direct reads ---

SprdGraphCellData::SprdGraphCellData(const SprdGraphSource& source) : source_(source) {
  const int selRows = std::clamp(source_.selection.RowCount(), 0, kSheetRows);
  const int selColumns = std::clamp(source_.selection.ColumnCount(), 0, kSheetColumns);
  // Orientation 1 lays sheet columns out as table rows: a selection of 5 rows by 2 columns becomes
  // a table of 2 rows by 5 columns. SheetPosition has to swap in the same way.
  const bool transposed = source_.orientation == 1;
  rows_ = transposed ? selColumns : selRows;
  columns_ = transposed ? selRows : selColumns;
}

void SprdGraphCellData::SheetPosition(int row, int column, int* sheetRow, int* sheetColumn) const {
  const bool transposed = source_.orientation == 1;
  // The anchor's signs are dropped before the offset is added. With the anchor at row 3, column 2
  // and orientation 1, table row 1, column 4 lands on sheet row 7, column 3.
  SprdCellRef at(Mag(source_.anchor.row1), Mag(source_.anchor.column1));
  at.Add(transposed ? column : row, transposed ? row : column);
  *sheetRow = Mag(at.row);
  *sheetColumn = Mag(at.column);
}

SprdCell* SprdGraphCellData::CellAt(int row, int column) const {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
  SprdSheet* sheet = source_.Sheet();
  if (!sheet) return nullptr;
  int sheetRow = 0, sheetColumn = 0;
  SheetPosition(row, column, &sheetRow, &sheetColumn);
  return sheet->CellObjectAt(sheetRow, sheetColumn);
}

// Leaves out untouched on failure, which GetValue relies on to keep the zero it sets beforehand.
bool SprdGraphCellData::CellNumber(int row, int column, DecimalNumber* out) const {
  const SprdCell* cell = CellAt(row, column);
  if (!cell || !cell->HasNumberValue()) return false;
  const DecimalNumber v = cell->ValueAsNumber();
  if (DecClassifyQuick(v) != kDecimalFinite) return false;
  *out = v;
  return true;
}

// A position outside the table gives undefined, while one inside it without a finite number gives
// zero; the copying table gives undefined for both.
void SprdGraphCellData::GetValue(DecimalNumber* out, int row, int column) {
  if (!Inside(row, column)) {
    *out = Undefined();
    return;
  }
  *out = DecimalNumber();
  CellNumber(row, column, out);
}

bool SprdGraphCellData::IsEditable(int row, int column) {
  const SprdCell* cell = CellAt(row, column);
  return cell && cell->Kind() != kSprdCellFormula;
}

bool SprdGraphCellData::IsPresent(int row, int column) {
  DecimalNumber v;
  return CellNumber(row, column, &v);
}

void SprdGraphCellData::WriteCell(int row, int column, const DecimalNumber& value) {
  // Passing this test also proves that the sheet and the cell exist, so neither pointer is tested
  // again below.
  if (!IsEditable(row, column)) return;
  SprdSheet* sheet = source_.Sheet();
  int sheetRow = 0, sheetColumn = 0;
  SheetPosition(row, column, &sheetRow, &sheetColumn);
  const ExprHandle number(value);
  const CasHeapTree* tree = number.GetTree();
  if (!tree) return;
  // The cell may be shared with an undo snapshot: change a copy and put it in place.
  auto* cell = static_cast<SprdCell*>(CellAt(row, column)->Clone());
  // The handle keeps its own tree, so the constant and the value each get a separate heap copy.
  cell->SetConstant(CasCloneHeapTree(tree, CasHeapAllocate));
  cell->SetValue(CasCloneHeapTree(tree, CasHeapAllocate));
  if (!sheet->SetCell(sheetRow, sheetColumn, cell)) return;
  // Recalculation comes before the notice, so that a table reloaded in response reads the new
  // results.
  sheet->Recalculate();
  sheet->NotifyChanged();
}

void SprdGraphCellData::SetValue(int row, int column, DecimalNumber value) { WriteCell(row, column, value); }

// A label column of 0 means none. Without one, or when its cell shows no text, the label is the
// sheet's own numbering: anchor row 3 and table row 2 give 5, while orientation 1 with anchor
// column 2 and table row 1 gives C.
void SprdGraphCellData::GetRowLabel(MbString* out, int row) {
  *out = MbString();
  if (source_.labelColumn != 0) {
    if (const SprdCell* cell = CellAt(row, source_.labelColumn)) cell->DisplayText(out);
    if (!out->IsEmpty()) return;
  }
  const int r = Mag(row);
  *out = source_.orientation == 1 ? ColumnLetters(Mag(source_.anchor.column1) + r) : RowNumber(Mag(source_.anchor.row1) + r);
}

// Mirrors GetRowLabel with the axes exchanged, so the fallback is a row number only under
// orientation 1.
void SprdGraphCellData::GetColumnLabel(MbString* out, int column) {
  *out = MbString();
  if (source_.labelRow != 0) {
    if (const SprdCell* cell = CellAt(source_.labelRow, column)) cell->DisplayText(out);
    if (!out->IsEmpty()) return;
  }
  const int c = Mag(column);
  *out = source_.orientation == 1 ? RowNumber(Mag(source_.anchor.row1) + c) : ColumnLetters(Mag(source_.anchor.column1) + c);
}

// --- Copy of the values ---

SprdGraphCachedData::SprdGraphCachedData(const SprdGraphSource& source)
    : SprdGraphCellData(source), values_(static_cast<size_t>(rows_) * static_cast<size_t>(columns_)) {}

void SprdGraphCachedData::ReadCells() {
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column) {
      DecimalNumber& slot = values_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
      // The slot still holds the previous number when the read fails, so it must be overwritten or
      // a cleared cell would keep its old value.
      if (!CellNumber(row, column, &slot)) slot = Undefined();
    }
}

// The result tells whether display exponents changed, and a plain copy has none.
bool SprdGraphCachedData::Reload() {
  ReadCells();
  return false;
}

void SprdGraphCachedData::GetValue(DecimalNumber* out, int row, int column) {
  *out = Inside(row, column) ? Stored(row, column) : Undefined();
}

void SprdGraphCachedData::SetValue(int row, int column, DecimalNumber value) {
  if (!Inside(row, column)) return;
  // The copy is updated before WriteCell because that call sends the change notice, and a reader
  // reacting to it should find the new value here.
  values_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)] = value;
  WriteCell(row, column, value);
}

bool SprdGraphCachedData::IsPresent(int row, int column) {
  return Inside(row, column) && DecClassifyQuick(Stored(row, column)) == kDecimalFinite;
}

// --- Display scaling ---

SprdGraphScaledData::SprdGraphScaledData(const SprdGraphSource& source)
    : SprdGraphCachedData(source), rowScales_(static_cast<size_t>(rows_), 0) {
  ComputeScales();
}

// A row exponent takes precedence, then the separate first column, then the common one. A stored
// 50000 with a common exponent of -4 comes out as 5.
void SprdGraphScaledData::GetValue(DecimalNumber* out, int row, int column) {
  SprdGraphCachedData::GetValue(out, row, column);
  if (!Inside(row, column)) return;
  if (byRow_)
    SprdScale10(out, RowScale(row));
  else if (column == 0 && firstOnItsOwn_)
    FirstColumnScaleUp(out);
  else
    ScaleUp(out);
}

// Takes a value in the units GetValue gives and undoes the same scale before writing: 5 under an
// exponent of -4 reaches the sheet as 50000.
void SprdGraphScaledData::SetValue(int row, int column, DecimalNumber value) {
  if (!Inside(row, column)) return;
  if (byRow_)
    AdjustValue(row, column, &value);
  else if (column == 0 && firstOnItsOwn_)
    FirstColumnScaleDown(&value);
  else
    ScaleDown(&value);
  // The copy follows at the next Reload, when the sheet reports the change.
  WriteCell(row, column, value);
}

bool SprdGraphScaledData::Reload() {
  ReadCells();
  return ComputeScales();
}

void SprdGraphScaledData::ScaleUp(DecimalNumber* value) {
  // With one exponent per row, a value that comes without its row cannot be converted and passes
  // unchanged; AdjustValue handles that case.
  if (!byRow_) SprdScale10(value, scale_);
}

void SprdGraphScaledData::ScaleDown(DecimalNumber* value) {
  if (!byRow_) SprdScale10(value, -scale_);
}

void SprdGraphScaledData::FirstColumnScaleUp(DecimalNumber* value) { SprdScale10(value, firstScale_); }
void SprdGraphScaledData::FirstColumnScaleDown(DecimalNumber* value) { SprdScale10(value, -firstScale_); }

// Reverses the scaling in GetValue, so the inherited GetShownValue and GetValueText yield the
// cell's own number. Both must choose the exponent by the same rule.
void SprdGraphScaledData::AdjustValue(int row, int column, DecimalNumber* value) {
  if (byRow_)
    SprdScale10(value, -RowScale(row));
  else if (column > 0 || !firstOnItsOwn_)
    ScaleDown(value);
  else
    FirstColumnScaleDown(value);
}

void SprdGraphScaledData::ExponentRange(int firstRow, int lastRow, int firstColumn, int lastColumn, int* smallest,
                                        int* largest) const {
  // The bounds start crossed, so lo stays above hi when nothing counts, as for columns 1 to 0 in a
  // one-column table.
  int lo = 8192, hi = -8192;
  firstRow = std::max(firstRow, 0);
  firstColumn = std::max(firstColumn, 0);
  lastRow = std::min(lastRow, rows_ - 1);
  lastColumn = std::min(lastColumn, columns_ - 1);
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = firstColumn; column <= lastColumn; ++column) {
      const DecimalNumber& v = Stored(row, column);
      // Zero looks the same at every scale, so it must not widen the range.
      if (DecClassifyQuick(v) != kDecimalFinite || v == DecimalNumber()) continue;
      const int e = BcdGetExponent(&v);
      lo = std::min(lo, e);
      hi = std::max(hi, e);
    }
  if (lo > hi) lo = hi = 0;
  *smallest = lo;
  *largest = hi;
}

// Exponents within -3 to 3 need no scaling. Otherwise the current exponent stays if it still
// brings the range within those limits, which stops the axis from jumping on small edits. A spread
// below 8 is centred: 4 to 6 gives -5, leaving -1 to 1. For a wider spread the largest value
// decides: 0 to 12 gives -10, which puts the top at 2.
int SprdGraphScaledData::ScaleExponent(int firstRow, int lastRow, int firstColumn, int lastColumn, int current) const {
  int smallest = 0, largest = 0;
  ExponentRange(firstRow, lastRow, firstColumn, lastColumn, &smallest, &largest);
  if (smallest >= -3 && largest <= 3) return 0;
  if (smallest + current >= -3 && largest + current <= 3) return current;
  if (largest - smallest < 8) return -((smallest + largest) / 2);
  return 2 - largest;
}

// Passes each old exponent in as the current one, so ScaleExponent can keep it. Setting the
// first-column or row flag does not recompute anything, so this has to run afterwards. Changes in
// row exponents alone are not reported.
bool SprdGraphScaledData::ComputeScales() {
  const int oldScale = scale_, oldFirst = firstScale_;
  const int lastRow = rows_ - 1, lastColumn = columns_ - 1;
  if (firstOnItsOwn_) {
    firstScale_ = ScaleExponent(0, lastRow, 0, 0, firstScale_);
    scale_ = ScaleExponent(0, lastRow, 1, lastColumn, scale_);
  } else {
    scale_ = ScaleExponent(0, lastRow, 0, lastColumn, scale_);
    firstScale_ = 0;
  }
  if (byRow_) {
    rowScales_.resize(static_cast<size_t>(rows_), 0);
    for (int row = 0; row < rows_; ++row)
      rowScales_[static_cast<size_t>(row)] = ScaleExponent(row, row, 0, lastColumn, rowScales_[static_cast<size_t>(row)]);
  }
  return scale_ != oldScale || firstScale_ != oldFirst;
}
