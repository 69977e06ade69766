/*
 * Presents a source table as stacked, 100% stacked and pie chart data, and turns a point dragged
 * on such a chart back into one changed source cell. The plain line view sums the source on each
 * read, while the percent, bar and pie views cache totals, segments or fractions that are out of
 * date after a source change until Recompute runs. Their SetValue methods read the cache, solve
 * for the cell value that puts the point where it was dropped, write that cell and then rebuild
 * the cache.
 */
#include "apps/spreadsheet/graph/sprd_stacked_data.h"

#include <algorithm>

#include "numtext/decimal_func.h"
#include "numtext/decimal_value.h"
#include "ui/mb_string.h"

namespace {

// GetValue has no return status, so a position outside the table is reported through this kind,
// which keeps it distinct from a real 0.
DecimalNumber Undefined() {
  DecimalNumber v;
  v.SetKind(kDecimalUndefined);
  return v;
}

// Scales in decimal, so Scaled(1, -2) is exactly 0.01 with no binary rounding.
DecimalNumber Scaled(int n, int power) {
  DecimalNumber v(n);
  BcdScale10(&v, power);
  return v;
}

}  // namespace

// --- Stacked line ---

bool SprdStackedLineData::SourceInside(int row, int column) {
  return source_.IsSet() && source_->Inside(row, column);
}

// Both checks come before the read, so v keeps its initial 0 when there is no cell to read and
// callers can add the result untested.
DecimalNumber SprdStackedLineData::SourceValue(int row, int column) {
  DecimalNumber v;
  if (SourceInside(row, column) && source_->IsPresent(row, column)) source_->GetValue(&v, row, column);
  return v;
}

// Sums afresh on every call. A row holding 2, nothing, 5 gives 2, 2 and 7: an absent cell repeats
// the sum before it.
DecimalNumber SprdStackedLineData::RunningSum(int row, int column) {
  DecimalNumber sum;
  if (!source_.IsSet() || row < 0 || row >= source_->GetRowCount()) return sum;
  // A column of -1 makes last negative, so the loop does not run; SetValue relies on this for
  // column 0.
  const int last = std::min(column, source_->GetColumnCount() - 1);
  for (int c = 0; c <= last; ++c)
    if (source_->IsPresent(row, c)) sum += SourceValue(row, c);
  return sum;
}

void SprdStackedLineData::GetValue(DecimalNumber* out, int row, int column) {
  *out = Inside(row, column) ? RunningSum(row, column) : Undefined();
}

// The value is the dragged running sum, so the cell gets what remains after the columns before it.
// With 2, 3, 5 in the row, dragging column 1 to 9 stores 9 - 2 = 7, and the later points rise by 4
// as well.
void SprdStackedLineData::SetValue(int row, int column, DecimalNumber value) {
  if (!SourceInside(row, column)) return;
  source_->SetValue(row, column, value - RunningSum(row, column - 1));
}

void SprdStackedLineData::GetRowLabel(MbString* out, int row) {
  if (source_.IsSet()) source_->GetRowLabel(out, row); else *out = MbString();
}
void SprdStackedLineData::GetColumnLabel(MbString* out, int column) {
  if (source_.IsSet()) source_->GetColumnLabel(out, column); else *out = MbString();
}
// The count of 0 for an unset source also protects the derived classes: their compute loops use
// source_ directly and simply do not run.
int SprdStackedLineData::GetRowCount() { return source_.IsSet() ? source_->GetRowCount() : 0; }
int SprdStackedLineData::GetColumnCount() { return source_.IsSet() ? source_->GetColumnCount() : 0; }
bool SprdStackedLineData::IsEditable(int row, int column) { return SourceInside(row, column) && source_->IsEditable(row, column); }
bool SprdStackedLineData::IsPresent(int row, int column) { return SourceInside(row, column) && source_->IsPresent(row, column); }
bool SprdStackedLineData::HasNumber(int row, int column) { return SourceInside(row, column) && source_->HasNumber(row, column); }
int SprdStackedLineData::GetScale() { return source_.IsSet() ? source_->GetScale() : 0; }
void SprdStackedLineData::ScaleUp(DecimalNumber* value) { if (source_.IsSet()) source_->ScaleUp(value); }
void SprdStackedLineData::AdjustValue(int row, int column, DecimalNumber* value) {
  if (source_.IsSet()) source_->AdjustValue(row, column, value);
}
void SprdStackedLineData::ScaleDown(DecimalNumber* value) { if (source_.IsSet()) source_->ScaleDown(value); }
void SprdStackedLineData::FirstColumnScaleDown(DecimalNumber* value) {
  if (source_.IsSet()) source_->FirstColumnScaleDown(value);
}
void SprdStackedLineData::SetFirstColumnScaled(bool flag) { if (source_.IsSet()) source_->SetFirstColumnScaled(flag); }
void SprdStackedLineData::SetRowScaled(bool flag) { if (source_.IsSet()) source_->SetRowScaled(flag); }

// --- Percent line ---

SprdPercentLineData::SprdPercentLineData(const SprdGraphDataRef& source) : SprdStackedLineData(source) {
  ComputeTotals();
}

// Caches the sum of the whole row as the divisor for GetValue. It has to run again after any
// change to the source.
void SprdPercentLineData::ComputeTotals() {
  const int rows = GetRowCount(), columns = GetColumnCount();
  totals_.assign(static_cast<size_t>(rows), DecimalNumber());
  for (int row = 0; row < rows; ++row) totals_[static_cast<size_t>(row)] = RunningSum(row, columns - 1);
}

void SprdPercentLineData::GetValue(DecimalNumber* out, int row, int column) {
  // The second test covers rows the source has gained since the totals were last computed.
  if (!Inside(row, column) || row >= static_cast<int>(totals_.size())) {
    *out = Undefined();
    return;
  }
  const DecimalNumber& total = totals_[static_cast<size_t>(row)];
  // A row that sums to 0 has no percentages, so it reads 0 instead of being divided.
  if (DecIsNearZero(total)) {
    *out = DecimalNumber();
    return;
  }
  *out = DecDivideSafe(DecMultiplySpecial(DecimalNumber(100), RunningSum(row, column)), total);
}

void SprdPercentLineData::GetShownValue(DecimalNumber* out, int row, int column) { GetValue(out, row, column); }

void SprdPercentLineData::GetValueText(MbString* out, int row, int column) {
  DecimalNumber v;
  GetValue(&v, row, column);
  FormatValue(out, v, 4);
}

// The last column stands at 100% whatever its cell holds, and so does a column with only absent
// cells after it. In a row of 4, 6, nothing, column 1 is therefore fixed and only column 0 can be
// dragged.
bool SprdPercentLineData::IsEditable(int row, int column) {
  const int columns = GetColumnCount();
  if (!Inside(row, column) || column == columns - 1) return false;
  bool later = false;
  for (int c = column + 1; c < columns && !later; ++c) later = IsPresent(row, c);
  return later && SprdStackedLineData::IsEditable(row, column);
}

void SprdPercentLineData::SetValue(int row, int column, DecimalNumber value) {
  if (!Inside(row, column) || row >= static_cast<int>(totals_.size())) return;
  const DecimalNumber p = value * Scaled(1, -2);
  const DecimalNumber c = RunningSum(row, column);
  const DecimalNumber t = totals_[static_cast<size_t>(row)];
  const DecimalNumber rest = DecimalNumber(1) - p;
  // At 100% the equation has no finite solution while other cells still add to the total.
  if (DecIsNearZero(rest)) return;
  const DecimalNumber delta = (t * p - c) / rest;
  // The base method expects a running sum, not a cell value, and subtracts the earlier columns
  // itself.
  SprdStackedLineData::SetValue(row, column, c + delta);
  ComputeTotals();
}

// --- Stacked bar ---

SprdStackedBarData::SprdStackedBarData(const SprdGraphDataRef& source) : SprdStackedLineData(source) {
  Resize();
  for (int row = 0; row < rows_; ++row) ComputeRow(row);
}

// Takes a snapshot of the source's size and clears the segments, stored row by row at row *
// columns_ + column. The bounds checks in this class use the snapshot, since the source's own
// counts may have moved on and would index past the array.
void SprdStackedBarData::Resize() {
  rows_ = GetRowCount();
  columns_ = GetColumnCount();
  segments_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(columns_), Segment());
}

void SprdStackedBarData::Recompute() {
  Resize();
  for (int row = 0; row < rows_; ++row) ComputeRow(row);
}

// Keeps two separate stacks per row. The values 3, -2, 4 give the segments 0 to 3, 0 to -2 and 3
// to 7; a zero or absent cell becomes an empty segment at the current positive end.
void SprdStackedBarData::ComputeRow(int row) {
  if (row < 0 || row >= rows_) return;
  DecimalNumber positive, negative;
  for (int c = 0; c < columns_; ++c) {
    const DecimalNumber v = SourceValue(row, c);
    Segment& s = segments_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(c)];
    if (v < DecimalNumber()) {
      s.start = negative;
      negative += v;
      s.end = negative;
    } else {
      s.start = positive;
      positive += v;
      s.end = positive;
    }
  }
}

void SprdStackedBarData::GetSegment(int row, int column, DecimalNumber* start, DecimalNumber* end) {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) {
    *start = *end = DecimalNumber();
    return;
  }
  const Segment& s = segments_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
  *start = s.start;
  *end = s.end;
}

void SprdStackedBarData::GetValue(DecimalNumber* out, int row, int column) {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) {
    *out = Undefined();
    return;
  }
  DecimalNumber start;
  GetSegment(row, column, &start, out);
}

// Moves the cell by the distance the segment's end was dragged: a cell of 4 ending at 7 and
// dropped at 9 becomes 6. The position is checked against both the snapshot and the live source
// because their sizes can differ.
void SprdStackedBarData::SetValue(int row, int column, DecimalNumber value) {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_ || !SourceInside(row, column)) return;
  DecimalNumber start, end;
  GetSegment(row, column, &start, &end);
  // An absent cell stands at an empty segment: it counts as 0, so the dragged end is written
  // rather than an undefined sum.
  source_->SetValue(row, column, SourceValue(row, column) + (value - end));
  // One changed cell shifts the later segments of the same sign in its row, so the segments are
  // rebuilt.
  Recompute();
}

// --- Percent bar ---

SprdPercentBarData::SprdPercentBarData(const SprdGraphDataRef& source) : SprdStackedBarData(source) { Compute(); }

void SprdPercentBarData::Compute() {
  // The segments must be back in source units before they are scaled below, or a second call would
  // scale them twice. The qualified name matters: a virtual call would reach this class's
  // Recompute, which calls Compute again without end.
  SprdStackedBarData::Recompute();
  totals_.assign(static_cast<size_t>(rows_), DecimalNumber());
  const DecimalNumber hundred(100);
  for (int row = 0; row < rows_; ++row) {
    // Magnitudes are added so that both stacks share one base. For 3, -2, 5 the total is 10, and
    // the segments become 0 to 30, 0 to -20 and 30 to 80.
    DecimalNumber total;
    for (int c = 0; c < columns_; ++c)
      if (source_->IsPresent(row, c)) total += DecAbs(SourceValue(row, c));
    totals_[static_cast<size_t>(row)] = total;
    if (DecIsNearZero(total)) continue;
    const DecimalNumber f = hundred / total;
    for (int c = 0; c < columns_; ++c) {
      Segment& s = segments_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(c)];
      s.start = s.start * f;
      s.end = s.end * f;
    }
  }
}

void SprdPercentBarData::GetShownValue(DecimalNumber* out, int row, int column) { GetValue(out, row, column); }

void SprdPercentBarData::GetValueText(MbString* out, int row, int column) {
  DecimalNumber v;
  GetValue(&v, row, column);
  FormatValue(out, v, 4);
}

bool SprdPercentBarData::IsEditable(int row, int column) {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return false;
  DecimalNumber start, end;
  GetSegment(row, column, &start, &end);
  const DecimalNumber hundred(100);
  // A segment ending at 100 or -100 has nothing of the opposite sign and nothing after it to give
  // way, so its end cannot be dragged.
  if (DecIsNearZero(end - hundred) || DecIsNearZero(end + hundred)) return false;
  return SprdStackedLineData::IsEditable(row, column);
}

// Converts the cached percentages back to source units, e for the segment's end and h for the
// cell, then solves for the change that also alters the total. For 3, -2, 5 with column 0 dragged
// from 30 to 50: delta = (10 * 0.5 - 3) / 0.5 = 4, the cell becomes 7, and 7 / 14 is 50%.
void SprdPercentBarData::SetValue(int row, int column, DecimalNumber value) {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_ || !SourceInside(row, column)) return;
  const DecimalNumber hundred(100);
  if (value >= hundred || value <= DecNegated(hundred)) return;
  DecimalNumber start, end;
  GetSegment(row, column, &start, &end);
  const DecimalNumber percent = Scaled(1, -2);
  const DecimalNumber t = totals_[static_cast<size_t>(row)];
  const DecimalNumber e = end * percent * t;
  const DecimalNumber h = (end - start) * percent * t;
  const DecimalNumber w = value * percent;
  // Lowering a negative cell enlarges the absolute total, so delta enters the total with the sign
  // of h. Dragging the -2 above to -50 gives (-5 + 2) / 0.5 = -6, a cell of -8 and a total of 16.
  const DecimalNumber signedW = h < DecimalNumber() ? DecNegated(w) : w;
  const DecimalNumber rest = DecimalNumber(1) - signedW;
  if (DecIsNearZero(rest)) return;
  const DecimalNumber delta = (t * w - e) / rest;
  source_->SetValue(row, column, h + delta);
  Compute();
}

// --- Pie ---

SprdPieData::SprdPieData(const SprdGraphDataRef& source) : SprdStackedLineData(source) { Compute(); }

// Accumulates magnitudes down column 0, then divides by the grand total. The values 1, -3, 4 give
// 0.125, 0.5 and 1; an absent row repeats the fraction before it, which makes its slice empty.
void SprdPieData::Compute() {
  const int rows = GetRowCount();
  fractions_.assign(static_cast<size_t>(rows), DecimalNumber());
  DecimalNumber s;
  for (int row = 0; row < rows; ++row) {
    if (source_->IsPresent(row, 0)) s += DecAbs(SourceValue(row, 0));
    fractions_[static_cast<size_t>(row)] = s;
  }
  // With nothing to draw, a total of 1 keeps the division below defined and leaves the fractions
  // at 0.
  if (DecIsNearZero(s)) s = DecimalNumber(1);
  total_ = s;
  const DecimalNumber f = DecimalNumber(1) / total_;
  for (DecimalNumber& fraction : fractions_) fraction = fraction * f;
}

// Row -1 yields 0, so the first slice needs no special case where callers subtract the fraction
// before it.
DecimalNumber SprdPieData::Fraction(int row) const {
  if (row < 0 || row >= static_cast<int>(fractions_.size())) return DecimalNumber();
  return fractions_[static_cast<size_t>(row)];
}

void SprdPieData::GetValue(DecimalNumber* out, int row, int) {
  if (row < 0 || row >= static_cast<int>(fractions_.size())) {
    *out = Undefined();
    return;
  }
  *out = Fraction(row);
}

DecimalNumber SprdPieData::GetPercent(int row) {
  if (row < 0 || row >= static_cast<int>(fractions_.size())) return Undefined();
  return (Fraction(row) - Fraction(row - 1)) * DecimalNumber(100);
}

void SprdPieData::GetShownValue(DecimalNumber* out, int row, int) { *out = GetPercent(row); }

// Shows the cell's own adjusted value followed by the slice's share, whereas GetShownValue gives
// the share alone.
void SprdPieData::GetValueText(MbString* out, int row, int column) {
  SprdGraphDataRef cells;
  GetCellSource(&cells);
  DecimalNumber v;
  if (cells.IsSet() && cells->Inside(row, column)) {
    cells->GetValue(&v, row, column);
    cells->AdjustValue(row, column, &v);
  } else {
    v = Undefined();
  }
  FormatValue(out, v, 4);
  out->AppendCStr("  ");
  out->Append(GetPercent(row).ToRoundedText(1));
  out->AppendCStr("%");
}

bool SprdPieData::IsEditable(int row, int column) {
  if (row < 0 || row >= static_cast<int>(fractions_.size())) return false;
  const DecimalNumber share = Fraction(row) - Fraction(row - 1);
  // A slice that fills the whole pie stays at 100% for any nonzero size, so dragging it has no
  // meaning.
  if (DecIsNearZero(DecAbs(share) - DecimalNumber(1))) return false;
  return SprdStackedLineData::IsEditable(row, column);
}

// The dragged boundary is the end of the slice: the new magnitude m is the one that puts the
// cumulative fraction at the end of the slice at v once the total has changed with it,
// (before + m) / (before + m + after) = v, so the boundary stays where it was dropped. A
// boundary dragged back across the start of the slice empties it.
void SprdPieData::SetValue(int row, int, DecimalNumber value) {
  if (row < 0 || row >= static_cast<int>(fractions_.size()) || !SourceInside(row, 0)) return;
  const DecimalNumber one(1);
  const DecimalNumber rest = one - value;
  if (DecIsNearZero(rest) || DecClassifyQuick(value) != kDecimalFinite) return;
  const DecimalNumber before = Fraction(row - 1) * total_;
  const DecimalNumber after = (one - Fraction(row)) * total_;
  DecimalNumber m = (value * (before + after) - before) / rest;
  if (m < DecimalNumber()) m = DecimalNumber();
  const DecimalNumber x = SourceValue(row, 0);
  // The slice is the cell of column 0, whichever column the chart names.
  source_->SetValue(row, 0, x < DecimalNumber() ? DecNegated(m) : m);
  Compute();
}

void SprdPieData::ValueAtAngle(DecimalNumber* out, const DecimalNumber& x, const DecimalNumber& y) {
  const DecimalNumber a = DecAngleOfPointRadians(x, y);
  // The turn as the pie has always measured it, to 15 digits.
  const DecimalNumber turn = Scaled(628318530, -8) + Scaled(717958, -14);
  DecimalNumber f = a / turn;
  // Angles on the negative side are moved on by a full turn, so -0.25 becomes 0.75. The result is
  // then multiplied by the total, so it is in source units and not the fraction that SetValue
  // takes.
  if (f < DecimalNumber()) f += DecimalNumber(1);
  *out = total_ * f;
}
