/*
 * Supplies the counted handle and the default behaviour shared by the graph tables. A concrete
 * table has to provide only its values and its two counts; the defaults then describe a read-only,
 * unlabelled, unscaled table. The extremes, counts and texts are built on the virtual readers, so
 * an override of GetValue, IsPresent or AdjustValue changes their results too. Displayed numbers
 * pass through GetValue, then AdjustValue, then FormatValue.
 */
#include "apps/spreadsheet/graph/sprd_graph_data.h"

#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/math_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "ui/mb_string.h"

SprdGraphDataRef& SprdGraphDataRef::operator=(const SprdGraphDataRef& other) {
  if (other.table_ == table_) return *this;
  SprdGraphData* next = other.table_;
  // The new table is counted before the old one is released, because deleting the old one may drop
  // the last other reference to the new one.
  if (next) ++next->refCount;
  Release();
  table_ = next;
  return *this;
}

// Does not release a table already held, so the handle must be empty; otherwise the old count
// would never come down.
void SprdGraphDataRef::Attach(SprdGraphData* table) {
  table_ = table;
  if (table_) ++table_->refCount;
}

void SprdGraphDataRef::Release() {
  SprdGraphData* table = table_;
  // The handle is emptied before the delete, so nothing reached from the destructor finds a dying
  // table in it.
  table_ = nullptr;
  if (!table) return;
  if (table->refCount <= 1)
    delete table;
  else
    --table->refCount;
}

SprdGraphData::~SprdGraphData() = default;

// GetValue may return a scaled number, and AdjustValue takes the scale out again; with the default
// AdjustValue the two values are equal.
void SprdGraphData::GetShownValue(DecimalNumber* out, int row, int column) {
  GetValue(out, row, column);
  AdjustValue(row, column, out);
}

void SprdGraphData::SetValue(int, int, DecimalNumber) {}
void SprdGraphData::GetRowLabel(MbString* out, int) { *out = MbString(); }
void SprdGraphData::GetColumnLabel(MbString* out, int) { *out = MbString(); }
void SprdGraphData::GetExtraText1(MbString* out) { *out = MbString(); }
void SprdGraphData::GetExtraText2(MbString* out) { *out = MbString(); }
void SprdGraphData::GetExtraText3(MbString* out) { *out = MbString(); }
int SprdGraphData::GetRowCountOf(int) { return GetRowCount(); }
bool SprdGraphData::IsEditable(int, int) { return false; }
bool SprdGraphData::IsPresent(int row, int column) { return Inside(row, column); }
bool SprdGraphData::HasNumber(int, int) { return false; }
void SprdGraphData::Recompute() {}
// Hands out a counted reference to this table itself. The table must live on the heap, since the
// last handle to go deletes it.
void SprdGraphData::GetDataSource(SprdGraphDataRef* out) { *out = SprdGraphDataRef(this); }
void SprdGraphData::GetCellSource(SprdGraphDataRef* out) { GetDataSource(out); }
int SprdGraphData::GetKind() { return kSprdDataPlain; }

// The search starts from zero, so the result is never negative: a column of -5 and -2 gives 0.
// Absent cells are skipped, which keeps undefined values out of the comparison.
void SprdGraphData::GetColumnTop(DecimalNumber* out, int column) {
  *out = DecimalNumber();
  const int rows = GetRowCount();
  for (int row = 0; row < rows; ++row) {
    if (!IsPresent(row, column)) continue;
    DecimalNumber v;
    GetValue(&v, row, column);
    if (v > *out) *out = v;
  }
}

// Starts from zero as well, so a column of 3 and 7 gives 0 and only negative values lower it.
void SprdGraphData::GetColumnBottom(DecimalNumber* out, int column) {
  *out = DecimalNumber();
  const int rows = GetRowCount();
  for (int row = 0; row < rows; ++row) {
    if (!IsPresent(row, column)) continue;
    DecimalNumber v;
    GetValue(&v, row, column);
    if (v < *out) *out = v;
  }
}

void SprdGraphData::GetGraphSource(SprdGraphSource*) {}

void SprdGraphData::GetValueText(MbString* out, int row, int column) {
  DecimalNumber v;
  GetValue(&v, row, column);
  AdjustValue(row, column, &v);
  FormatValue(out, v, 4);
}

bool SprdGraphData::Reload() { return false; }
int SprdGraphData::GetScale() { return 0; }
void SprdGraphData::ScaleUp(DecimalNumber*) {}
void SprdGraphData::AdjustValue(int, int, DecimalNumber*) {}
void SprdGraphData::ScaleDown(DecimalNumber*) {}
int SprdGraphData::GetFirstColumnScale() { return 0; }
void SprdGraphData::FirstColumnScaleUp(DecimalNumber*) {}
void SprdGraphData::FirstColumnScaleDown(DecimalNumber*) {}
void SprdGraphData::SetFirstColumnScaled(bool) {}
void SprdGraphData::SetRowScaled(bool) {}
// By default this switches row scaling off; a table that wants one exponent per row has to
// override it.
void SprdGraphData::ApplyRowScaled() { SetRowScaled(false); }

void SprdGraphData::BuildValueMatrix(NodeRef* out, int) {
  const int rows = GetRowCount();
  auto* grid = new MatrixGrid(rows, 2);
  // The reference holds the grid while the raw pointer fills it, and the bracket node is then
  // built from it.
  NodeRef gridRef(grid);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < 2; ++column) {
      MbString text;
      // An absent cell gets an empty text node, so each row keeps both entries.
      if (IsPresent(row, column)) {
        DecimalNumber v;
        GetShownValue(&v, row, column);
        FormatValue(&text, v, 4);
      }
      grid->SetCell(row, column, NodeRef(new TextNode(text)));
    }
  *out = NodeRef(new BracketNode(gridRef));
}

int SprdGraphData::CountPresent(int column) {
  int n = 0;
  const int rows = GetRowCount();
  for (int row = 0; row < rows; ++row)
    if (IsPresent(row, column)) ++n;
  return n;
}

// Stays 0 unless a table overrides HasNumber, as the default answers false.
int SprdGraphData::AnyNumber() {
  const int rows = GetRowCount(), columns = GetColumnCount();
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      if (HasNumber(row, column)) return 2;
  return 0;
}

// Covers the given column and those to its right; a negative column means from the first. Each
// column top is at least zero, so a negative value from row 0 lasts only until the first column is
// compared. A column past the last one leaves zero.
void SprdGraphData::GetTopFrom(DecimalNumber* out, int column) {
  *out = DecimalNumber();
  if (IsPresent(0, column)) GetValue(out, 0, column);
  const int columns = GetColumnCount();
  for (int c = column < 0 ? 0 : column; c < columns; ++c) {
    DecimalNumber top;
    GetColumnTop(&top, c);
    if (top > *out) *out = top;
  }
}

// The counterpart of GetTopFrom: column bottoms are at most zero, so a positive start value is
// replaced as soon as a column is compared.
void SprdGraphData::GetBottomFrom(DecimalNumber* out, int column) {
  *out = DecimalNumber();
  if (IsPresent(0, column)) GetValue(out, 0, column);
  const int columns = GetColumnCount();
  for (int c = column < 0 ? 0 : column; c < columns; ++c) {
    DecimalNumber bottom;
    GetColumnBottom(&bottom, c);
    if (bottom < *out) *out = bottom;
  }
}

void SprdGraphData::FormatValue(MbString* out, const DecimalNumber& value, int digits) {
  if (DecClassifyQuick(value) != kDecimalFinite) {
    *out = MbString();
    return;
  }
  // The scope has to cover both the rounding and the conversion to text.
  BcdBackendScope handheld;
  *out = MbString::FromNumber(DecRoundToDigits(value, digits));
}

// Joins the labels and the value, so column B, row 5 and value 12 read as B 5 :12. An absent label
// leaves its separators in place.
void SprdGraphData::CellText(MbString* out, int row, int column) {
  MbString part;
  GetColumnLabel(out, column);
  out->AppendCStr(" ");
  GetRowLabel(&part, row);
  out->Append(part);
  out->AppendCStr(" :");
  GetValueText(&part, row, column);
  out->Append(part);
}

// Shows the row's column 0 value before the chosen one, as in B 5 :(3,12), which suits tables
// whose first column holds the x values.
void SprdGraphData::CellTextWithPair(MbString* out, int row, int column) {
  MbString part;
  GetColumnLabel(out, column);
  out->AppendCStr(" ");
  GetRowLabel(&part, row);
  out->Append(part);
  out->AppendCStr(" :(");
  GetValueText(&part, row, 0);
  out->Append(part);
  out->AppendCStr(",");
  GetValueText(&part, row, column);
  out->Append(part);
  out->AppendCStr(")");
}
