/*
 * Derives the tables behind two statistical charts from a source table. The box and whisker table
 * keeps one statistics record per source column and serves five summary rows followed by that
 * column's outliers. The histogram first settles start, width and number of bins, then counts the
 * values of column 0 into a map keyed by bin number, so its rows are the bins that hold something.
 * Both read from what Recompute stored, so it must run after the source or the binning changes.
 * Each can also lay its figures out as a bracketed grid of text.
 */
#include "apps/spreadsheet/graph/sprd_stats_tables.h"

#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/math_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_value.h"
#include "ui/mb_string.h"

namespace {

DecimalNumber Undefined() {
  DecimalNumber v;
  v.SetKind(kDecimalUndefined);
  return v;
}

DecimalNumber Scaled(int n, int power) {
  DecimalNumber v(n);
  BcdScale10(&v, power);
  return v;
}

const char* const kBoxRowLabels[] = {"Min", "Q1", "Median", "Q3", "Max"};

}  // namespace

// --- Box and whisker ---

SprdBoxWhiskerData::SprdBoxWhiskerData(const SprdGraphDataRef& source) : SprdDerivedData(source) {
  Recompute();
  showOutliers = true;
}

int SprdBoxWhiskerData::GetColumnCount() { return source_.IsSet() ? source_->GetColumnCount() : 0; }

// An unset source gives 0 columns, so Update is not reached with an empty source pointer.
void SprdBoxWhiskerData::Recompute() {
  const int columns = GetColumnCount();
  records_.resize(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) records_[static_cast<size_t>(c)].Update(source_.Get(), c);
}

// Checks against the stored records and not the source's column count, which may have grown since
// Recompute. Callers must handle the null result.
const SprdBoxStats* SprdBoxWhiskerData::Stats(int column) const {
  if (column < 0 || column >= static_cast<int>(records_.size())) return nullptr;
  return &records_[static_cast<size_t>(column)];
}

// One low and two high outliers make 8 rows. A column without a record still counts the five
// summary rows, so a row count alone does not mean there is data; IsPresent tells.
int SprdBoxWhiskerData::GetRowCountOf(int column) {
  const SprdBoxStats* s = Stats(column);
  return 5 + (s ? s->lowOutliers + s->highOutliers : 0);
}

bool SprdBoxWhiskerData::IsPresent(int row, int column) {
  const SprdBoxStats* s = Stats(column);
  return s && s->count > 0 && row >= 0 && row < GetRowCountOf(column);
}

void SprdBoxWhiskerData::GetValue(DecimalNumber* out, int row, int column) {
  const SprdBoxStats* s = Stats(column);
  if (!s || row < 0 || row >= GetRowCountOf(column)) {
    *out = Undefined();
    return;
  }
  // With outliers shown, rows 0 and 4 are the whisker ends; otherwise they are the full extremes.
  // Outlier numbering starts at row 5, so row 6 is outlier 1.
  switch (row) {
    case 0: *out = showOutliers ? s->lowerWhisker : s->minimum; break;
    case 1: *out = s->q1; break;
    case 2: *out = s->median; break;
    case 3: *out = s->q3; break;
    case 4: *out = showOutliers ? s->upperWhisker : s->maximum; break;
    default: GetOutlier(out, column, row - 5); break;
  }
}

void SprdBoxWhiskerData::GetRowLabel(MbString* out, int row) {
  if (row >= 0 && row < 5)
    *out = kBoxRowLabels[row];
  else
    *out = row >= 5 ? "Outlier" : "";
}

void SprdBoxWhiskerData::GetColumnLabel(MbString* out, int column) {
  if (source_.IsSet()) source_->GetColumnLabel(out, column); else *out = MbString();
}

void SprdBoxWhiskerData::GetOutlier(DecimalNumber* out, int column, int i) {
  const SprdBoxStats* s = Stats(column);
  *out = s ? s->Outlier(i) : Undefined();
}

// Low and high outliers share one index range. A value lying exactly on an outer fence does not
// count as beyond it.
bool SprdBoxWhiskerData::IsBeyondFence(int i, int column) {
  const SprdBoxStats* s = Stats(column);
  if (!s || i < 0 || i >= s->lowOutliers + s->highOutliers) return false;
  const DecimalNumber v = s->Outlier(i);
  return v < s->lowerOuterFence || v > s->upperOuterFence;
}

// Uses the maximum and not the whisker end, whatever showOutliers says; a column without values
// reports 0.
void SprdBoxWhiskerData::GetColumnTop(DecimalNumber* out, int column) {
  const SprdBoxStats* s = Stats(column);
  *out = s && s->count > 0 ? s->maximum : DecimalNumber();
}

void SprdBoxWhiskerData::GetColumnBottom(DecimalNumber* out, int column) {
  const SprdBoxStats* s = Stats(column);
  *out = s && s->count > 0 ? s->minimum : DecimalNumber();
}

// The table's row count sets the height, so a column with fewer outliers than that gets blank
// cells in its remaining rows.
void SprdBoxWhiskerData::BuildValueMatrix(NodeRef* out, int column) {
  const int rows = GetRowCount();
  auto* grid = new MatrixGrid(rows, 2);
  NodeRef gridRef(grid);
  for (int row = 0; row < rows; ++row) {
    MbString label("\"");
    MbString text;
    GetRowLabel(&text, row);
    label.Append(text);
    label.AppendCStr("\"");
    grid->SetCell(row, 0, NodeRef(new TextNode(label)));
    text = MbString();
    if (IsPresent(row, column)) {
      DecimalNumber v;
      GetShownValue(&v, row, column);
      FormatValue(&text, v, 4);
    }
    grid->SetCell(row, 1, NodeRef(new TextNode(text)));
  }
  *out = NodeRef(new BracketNode(gridRef));
}

// --- Histogram ---

SprdHistogramData::SprdHistogramData(const SprdGraphDataRef& source)
    : SprdDerivedData(source), bins_(std::make_unique<SprdIndexMap>(20, 0)) {
  Recompute();
}

// Visits the present values of column 0 from the top. The callback returns false to stop early,
// which HasOffGridValue uses.
template <class F>
void SprdHistogramData::ForEachValue(F f) {
  SprdGraphDataRef data;
  GetDataSource(&data);
  if (!data.IsSet() || data->GetColumnCount() < 1) return;
  const int rows = data->GetRowCount();
  for (int row = 0; row < rows; ++row) {
    if (!data->IsPresent(row, 0)) continue;
    DecimalNumber v;
    data->GetValue(&v, row, 0);
    if (!f(v)) return;
  }
}

// The first value seeds both ends, so no sentinel is needed. When there are no values it returns
// false and leaves the outputs as they were.
bool SprdHistogramData::DataRange(DecimalNumber* smallest, DecimalNumber* largest) {
  bool any = false;
  ForEachValue([&](const DecimalNumber& v) {
    if (!any) {
      *smallest = *largest = v;
      any = true;
    } else if (v < *smallest) {
      *smallest = v;
    } else if (v > *largest) {
      *largest = v;
    }
    return true;
  });
  return any;
}

// Measures how far a value lies above the multiple of width below it: with width 10, 25 leaves 5
// and is off the grid. Rounding down also suits negatives, as -3 with width 2 leaves 1. The first
// such value settles the answer.
bool SprdHistogramData::HasOffGridValue(const DecimalNumber& width) {
  bool off = false;
  ForEachValue([&](const DecimalNumber& v) {
    off = !DecIsNearZero(DecAbs(v - width * DecFloor(v / width)));
    return !off;
  });
  return off;
}

// Starts from the largest power of ten not above the range and keeps it if all values are
// multiples of it. Otherwise it is divided so that the range spans roughly 4 to 11 widths. Values
// from 12 to 47 have a range of 35, so p is 10, q is 3.5 and the width is 5.
DecimalNumber SprdHistogramData::NiceWidth(const DecimalNumber& smallest, const DecimalNumber& largest) {
  const DecimalNumber r = largest - smallest;
  // All values equal: no range to take the logarithm of.
  if (DecIsNearZero(r) || DecClassifyQuick(r) != kDecimalFinite) return DecimalNumber(1);
  const DecimalNumber p = DecPowFinite(DecimalNumber(10), DecFloor(DecLog10(r)));
  if (!HasOffGridValue(p)) return p;
  const DecimalNumber q = r / p;
  // The limits sit slightly above 1, 2 and 5, so a range just over one of these still gets the
  // finer width.
  if (q < Scaled(11, -1)) return p / DecimalNumber(10);
  if (q < Scaled(21, -1)) return p / DecimalNumber(5);
  if (q < Scaled(51, -1)) return p / DecimalNumber(2);
  return p;
}

void SprdHistogramData::ComputeBins() {
  DecimalNumber smallest, largest;
  if (!DataRange(&smallest, &largest)) {
    // Without data, automatic binning falls back to a single bin from 0 to 1, while a binning set
    // by the user is kept.
    if (automatic_) {
      width_ = DecimalNumber(1);
      start_ = DecimalNumber();
      binCount_ = 1;
    }
    return;
  }
  const DecimalNumber zero;
  if (automatic_) {
    width_ = NiceWidth(smallest, largest);
    const DecimalNumber h = width_ * Scaled(5, -1);
    // Begins half a width below the smallest value, which centres whole numbers in bins of width
    // 1: 3 to 7 gives a start of 2.5 and 5 bins.
    DecimalNumber a = smallest - h;
    // Keeps data that is entirely positive from getting a bin that reaches below 0.
    if (a < zero && smallest > zero) a = zero;
    // Snapping down to a multiple of h lowers the start by less than h, and the h added in the
    // count makes up for it, so the largest value still has a bin. For 12 to 47 with width 5, a is
    // 9.5, the start 7.5 and the count 8.
    start_ = h * DecFloor(a / h);
    binCount_ = DecCeil((largest + h - a) / width_).ToIntSaturated();
  } else {
    // The extra half width gives a largest value lying on a bin edge its own bin: start 0, width 5
    // and largest 10 give 3 bins, the last from 10 to 15.
    const DecimalNumber h = width_ * Scaled(5, -1);
    binCount_ = DecCeil((largest + h - start_) / width_).ToIntSaturated();
  }
}

// Lowers a start that lies above the data, so no value falls in a negative bin: 10 becomes 3 if
// the smallest value is 3. Only the settings change here; the bin count and the counted values
// follow at the next Recompute.
void SprdHistogramData::SetBinning(const DecimalNumber& start, const DecimalNumber& width) {
  start_ = start;
  width_ = width;
  DecimalNumber smallest, largest;
  if (!DataRange(&smallest, &largest)) smallest = DecimalNumber();
  if (start_ > smallest) start_ = smallest;
  automatic_ = false;
}

// Bins include their lower edge and exclude the upper. With start 7.5 and width 5, 12.5 falls in
// bin 1, not bin 0.
int SprdHistogramData::BinIndex(const DecimalNumber& value) const {
  return DecFloor((value - start_) / width_).ToIntSaturated();
}

void SprdHistogramData::BinBounds(int k, DecimalNumber* lower, DecimalNumber* upper) const {
  *lower = start_ + DecIntMultiply(k, width_);
  *upper = *lower + width_;
}

// Converts a table row into a bin number; the two differ as soon as a bin is empty, because empty
// bins have no entry.
int SprdHistogramData::EntryBin(int i) const { return bins_->At(i).key; }

void SprdHistogramData::Recompute() {
  // Must come first, since BinIndex divides by the width and offsets by the start set here. The
  // fresh map then drops the old counts.
  ComputeBins();
  bins_ = std::make_unique<SprdIndexMap>(20, 0);
  ForEachValue([&](const DecimalNumber& v) {
    const int k = BinIndex(v);
    if (SprdIndexMap::Pair* pair = bins_->Find(k))
      ++pair->value;
    else
      bins_->Insert(k, 1);
    return true;
  });
}

void SprdHistogramData::GetValue(DecimalNumber* out, int row, int column) {
  if (!Inside(row, column)) {
    *out = Undefined();
    return;
  }
  *out = DecimalNumber(bins_->At(row).value);
}

void SprdHistogramData::GetRowLabel(MbString* out, int row) {
  if (row < 0 || row >= bins_->Count()) {
    *out = MbString();
    return;
  }
  DecimalNumber lower, upper;
  // The bounds go through ScaleDown before they become text; the counts in GetValue do not.
  BinBounds(EntryBin(row), &lower, &upper);
  ScaleDown(&lower);
  ScaleDown(&upper);
  *out = lower.ToFormattedText();
  out->AppendCStr("..");
  out->Append(upper.ToFormattedText());
}

void SprdHistogramData::GetColumnLabel(MbString* out, int column) {
  if (source_.IsSet()) source_->GetColumnLabel(out, column); else *out = MbString();
}

void SprdHistogramData::GetValueText(MbString* out, int row, int column) {
  DecimalNumber v;
  GetValue(&v, row, column);
  FormatValue(out, v, 4);
}

void SprdHistogramData::BuildValueMatrix(NodeRef* out, int) {
  const auto boundsText = [this](int k, MbString* lower, MbString* upper) {
    DecimalNumber lo, hi;
    BinBounds(k, &lo, &hi);
    ScaleDown(&lo);
    ScaleDown(&hi);
    FormatValue(lower, lo, 4);
    FormatValue(upper, hi, 4);
  };
  // Every bin while they are few (a count from a bin width of any size never allocates more
  // than 100 rows); else one row per non-empty bin.
  const bool allBins = binCount_ > 0 && binCount_ <= 100;
  const int entries = bins_->Count();
  const int rows = allBins ? binCount_ : entries;
  auto* grid = new MatrixGrid(rows, 3);
  NodeRef gridRef(grid);
  MbString lower, upper, count;
  // Rows here are bin numbers: each starts with a count of "0", and the entries then overwrite the
  // bins that hold values.
  if (allBins) {
    for (int k = 0; k < binCount_; ++k) {
      boundsText(k, &lower, &upper);
      grid->SetCell(k, 0, NodeRef(new TextNode(lower)));
      grid->SetCell(k, 1, NodeRef(new TextNode(upper)));
      grid->SetCell(k, 2, NodeRef(new TextNode(MbString("0"))));
    }
    for (int j = 0; j < entries; ++j) {
      const int k = EntryBin(j);
      // Keeps an entry whose bin lies outside the counted range from being written outside the
      // grid.
      if (k < 0 || k >= binCount_) continue;
      DecimalNumber v;
      GetShownValue(&v, j, 0);
      FormatValue(&count, v, 4);
      grid->SetCell(k, 2, NodeRef(new TextNode(count)));
    }
  } else {
    // Rows here are map entries, so the grid's size depends on the number of filled bins and not
    // on the bin width.
    for (int j = 0; j < entries; ++j) {
      boundsText(EntryBin(j), &lower, &upper);
      DecimalNumber v;
      GetShownValue(&v, j, 0);
      FormatValue(&count, v, 4);
      grid->SetCell(j, 0, NodeRef(new TextNode(lower)));
      grid->SetCell(j, 1, NodeRef(new TextNode(upper)));
      grid->SetCell(j, 2, NodeRef(new TextNode(count)));
    }
  }
  *out = NodeRef(new BracketNode(gridRef));
}
