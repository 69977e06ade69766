/*
 * Presents parts of other tables as tables of their own: a run of columns, two tables side by
 * side, and generated columns that need no source. The two view classes keep no cell values; a
 * call turns the view's column into a source column, checks the position and forwards the rest. A
 * position that fails the check reads as undefined or false, and a write to it is dropped. The
 * joined table fixes the split between its parts when it is built. The derived table passes
 * scaling calls on to its source.
 */
#include "apps/spreadsheet/graph/sprd_graph_views.h"

#include "numtext/decimal_value.h"
#include "ui/mb_string.h"

SprdColumnRangeData::SprdColumnRangeData(const SprdGraphDataRef& source, int first, int last)
    : source_(source), first_(first), last_(last) {}

// Two limits apply: the view's own width and the columns the source has now. With first_ 2 and
// last_ 4, column 1 gives 2 + 1 = 3, but -1 if the source has only three columns; column 3 is
// beyond the width and gives -1.
int SprdColumnRangeData::SourceColumn(int column) {
  if (column < 0 || column > last_ - first_ || !source_.IsSet()) return -1;
  const int c = first_ + column;
  return c < source_->GetColumnCount() ? c : -1;
}

// A position outside the source reads as absent and is never passed on.
#define SPRD_RANGE_CELL(row, column) \
  const int c = SourceColumn(column); \
  const bool inside = c >= 0 && row >= 0 && row < source_->GetRowCount()

void SprdColumnRangeData::GetValue(DecimalNumber* out, int row, int column) {
  SPRD_RANGE_CELL(row, column);
  if (!inside) {
    out->SetKind(kDecimalUndefined);
    return;
  }
  source_->GetValue(out, row, c);
}

void SprdColumnRangeData::GetShownValue(DecimalNumber* out, int row, int column) {
  SPRD_RANGE_CELL(row, column);
  if (!inside) {
    out->SetKind(kDecimalUndefined);
    return;
  }
  source_->GetShownValue(out, row, c);
}

void SprdColumnRangeData::SetValue(int row, int column, DecimalNumber value) {
  SPRD_RANGE_CELL(row, column);
  if (inside) source_->SetValue(row, c, value);
}

void SprdColumnRangeData::GetRowLabel(MbString* out, int row) {
  if (source_.IsSet()) source_->GetRowLabel(out, row); else *out = MbString();
}

void SprdColumnRangeData::GetColumnLabel(MbString* out, int column) {
  const int c = SourceColumn(column);
  if (c >= 0 && source_.IsSet()) source_->GetColumnLabel(out, c); else *out = MbString();
}

void SprdColumnRangeData::GetExtraText1(MbString* out) { if (source_.IsSet()) source_->GetExtraText1(out); else *out = MbString(); }
void SprdColumnRangeData::GetExtraText2(MbString* out) { if (source_.IsSet()) source_->GetExtraText2(out); else *out = MbString(); }
void SprdColumnRangeData::GetExtraText3(MbString* out) { if (source_.IsSet()) source_->GetExtraText3(out); else *out = MbString(); }
int SprdColumnRangeData::GetRowCount() { return source_.IsSet() ? source_->GetRowCount() : 0; }
// Counts from the bounds alone, without asking the source, so it can be larger than the number of
// columns SourceColumn resolves. The surplus columns then read as absent.
int SprdColumnRangeData::GetColumnCount() { return last_ < first_ ? 0 : last_ - first_ + 1; }

bool SprdColumnRangeData::IsEditable(int row, int column) {
  SPRD_RANGE_CELL(row, column);
  return inside && source_->IsEditable(row, c);
}

bool SprdColumnRangeData::IsPresent(int row, int column) {
  SPRD_RANGE_CELL(row, column);
  return inside && source_->IsPresent(row, c);
}

bool SprdColumnRangeData::HasNumber(int row, int column) {
  SPRD_RANGE_CELL(row, column);
  return inside && source_->HasNumber(row, c);
}

// The view names itself as the data source, while GetCellSource hands out the table beneath it. A
// caller that wants to work on the cells needs the latter.
void SprdColumnRangeData::GetDataSource(SprdGraphDataRef* out) { *out = SprdGraphDataRef(this); }
void SprdColumnRangeData::GetCellSource(SprdGraphDataRef* out) { *out = source_; }
int SprdColumnRangeData::GetScale() { return source_.IsSet() ? source_->GetScale() : 0; }

int SprdColumnRangeData::GetFirstColumnScale() {
  // The source's first-column scale belongs to its column 0, so it holds for the view only when
  // the view starts there.
  return first_ == 0 && source_.IsSet() ? source_->GetFirstColumnScale() : 0;
}

#undef SPRD_RANGE_CELL

SprdJoinedData::SprdJoinedData(const SprdGraphDataRef& left, const SprdGraphDataRef& right)
    : left_(left), right_(right), leftCount_(left.IsSet() ? left->GetColumnCount() : 0) {}

SprdJoinedData::~SprdJoinedData() {
  right_.Release();
  left_.Release();
}

// With leftCount_ 2, column 1 stays column 1 of the left part and column 3 becomes column 1 of the
// right part. A negative column falls to the left part unchanged, so callers must test column >= 0
// themselves.
int SprdJoinedData::MapColumn(int column, SprdGraphDataRef* part) {
  const SprdGraphDataRef& holder = column < leftCount_ ? left_ : right_;
  if (part->Get() != holder.Get()) *part = holder;
  return column < leftCount_ ? column : column - leftCount_;
}

// Each forward maps the column, calls the part that holds it, and releases the reference;
// a column outside both parts reads as absent.
#define SPRD_JOINED_PART(row, column)                \
  SprdGraphDataRef part;                          \
  const int inner = MapColumn(column, &part);     \
  const bool inside = column >= 0 && part.IsSet() && inner < part->GetColumnCount() && row >= 0 && \
                      row < part->GetRowCount() && row < GetRowCount()

void SprdJoinedData::GetValue(DecimalNumber* out, int row, int column) {
  SPRD_JOINED_PART(row, column);
  if (inside) part->GetValue(out, row, inner); else out->SetKind(kDecimalUndefined);
}

void SprdJoinedData::GetShownValue(DecimalNumber* out, int row, int column) {
  SPRD_JOINED_PART(row, column);
  if (inside) part->GetShownValue(out, row, inner); else out->SetKind(kDecimalUndefined);
}

void SprdJoinedData::SetValue(int row, int column, DecimalNumber value) {
  SPRD_JOINED_PART(row, column);
  if (inside) part->SetValue(row, inner, value);
}

void SprdJoinedData::GetColumnLabel(MbString* out, int column) {
  SprdGraphDataRef part;
  const int inner = MapColumn(column, &part);
  if (column >= 0 && part.IsSet() && inner < part->GetColumnCount()) part->GetColumnLabel(out, inner); else *out = MbString();
}

bool SprdJoinedData::IsEditable(int row, int column) {
  SPRD_JOINED_PART(row, column);
  return inside && part->IsEditable(row, inner);
}

bool SprdJoinedData::IsPresent(int row, int column) {
  SPRD_JOINED_PART(row, column);
  // Rows are the right part's: a longer left part has no rows beyond them here.
  return inside && part->IsPresent(row, inner);
}

bool SprdJoinedData::HasNumber(int row, int column) {
  SPRD_JOINED_PART(row, column);
  return inside && part->HasNumber(row, inner);
}

#undef SPRD_JOINED_PART

void SprdJoinedData::GetRowLabel(MbString* out, int row) { if (right_.IsSet()) right_->GetRowLabel(out, row); else *out = MbString(); }
void SprdJoinedData::GetExtraText1(MbString* out) { if (right_.IsSet()) right_->GetExtraText1(out); else *out = MbString(); }
void SprdJoinedData::GetExtraText2(MbString* out) { if (right_.IsSet()) right_->GetExtraText2(out); else *out = MbString(); }
void SprdJoinedData::GetExtraText3(MbString* out) { if (right_.IsSet()) right_->GetExtraText3(out); else *out = MbString(); }
// Without a right part there are no rows, and the left part's cells read as absent too. With 10
// rows on the left and 6 on the right, row 7 is absent in both.
int SprdJoinedData::GetRowCount() { return right_.IsSet() ? right_->GetRowCount() : 0; }
// Uses the left count from construction, the same one MapColumn splits by, so the total and the
// split agree even if the left table changes later.
int SprdJoinedData::GetColumnCount() { return (right_.IsSet() ? right_->GetColumnCount() : 0) + leftCount_; }
int SprdJoinedData::GetFirstColumnScale() { return left_.IsSet() ? left_->GetFirstColumnScale() : 0; }

// The derived tables do no scaling of their own. Without a source the value is left as it came.
void SprdDerivedData::ScaleUp(DecimalNumber* value) { if (source_.IsSet()) source_->ScaleUp(value); }
void SprdDerivedData::AdjustValue(int row, int column, DecimalNumber* value) {
  if (source_.IsSet()) source_->AdjustValue(row, column, value);
}
void SprdDerivedData::ScaleDown(DecimalNumber* value) { if (source_.IsSet()) source_->ScaleDown(value); }
void SprdDerivedData::FirstColumnScaleDown(DecimalNumber* value) {
  if (source_.IsSet()) source_->FirstColumnScaleDown(value);
}

// The column is ignored because there is only one. Row 0 gives 1, and rows outside 0 to rows_ - 1
// give the undefined kind.
void SprdRowNumberData::GetValue(DecimalNumber* out, int row, int) {
  if (row < 0 || row >= rows_) {
    out->SetKind(kDecimalUndefined);
    return;
  }
  *out = DecimalNumber(row + 1);
}

// With start 5 and step 2, row 0 gives 5 and row 3 gives 3 × 2 + 5 = 11. Each value is computed
// from its row, not from the row before, so rows can be read in any order.
void SprdSequenceData::GetValue(DecimalNumber* out, int row, int) {
  if (row < 0 || row >= rows_) {
    out->SetKind(kDecimalUndefined);
    return;
  }
  *out = DecimalNumber(row) * step_ + start_;
}
