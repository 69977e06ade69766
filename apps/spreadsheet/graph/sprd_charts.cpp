/*
 * Gives each kind of spreadsheet graph its geometry: where the point or bar of a cell lies, what a
 * tap hits, how it is drawn and what a drag writes back. MakeChart wraps the plain cells in the
 * derived table that a kind needs and puts the matching chart over it. Drawing and hit tests ask
 * PointOf and BarRect for positions, so a class that replaces these two moves both together. Bar
 * width and offset are stored, and UpdateGeometry must run again after the series kinds or the
 * bins change. A change of stacking goes back to the cells and builds a new chart.
 */
#include "apps/spreadsheet/graph/sprd_charts.h"

#include <algorithm>
#include <utility>

#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/spreadsheet/cells/bcd_format_display.h"
#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "apps/spreadsheet/graph/sprd_chart_label.h"
#include "apps/spreadsheet/graph/sprd_graph_views.h"
#include "apps/spreadsheet/graph/sprd_stacked_data.h"
#include "apps/spreadsheet/graph/sprd_stats_tables.h"
#include "numtext/decimal_value.h"
#include "ui/mb_string.h"

namespace {

// Built from whole numbers in decimal arithmetic, so 1/2 and 1/5 are exact. The callers pass only
// such constants, so d is never zero.
DecimalNumber Fraction(int n, int d) { return DecimalNumber(n) / DecimalNumber(d); }

GeoPoint Point(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

// A tap is a rectangle in view coordinates; one from x 2 to 3 and y 4 to 6 gives (2.5, 5).
GeoPoint TapCentre(const GeoRect& tap) {
  const DecimalNumber half = Fraction(1, 2);
  return Point((tap.xmin + tap.xmax) * half, (tap.ymin + tap.ymax) * half);
}

void Segment(GeoViewTransform& canvas, const DecimalNumber& x0, const DecimalNumber& y0, const DecimalNumber& x1,
             const DecimalNumber& y1) {
  GeoPointPair s;
  s.Set(x0, y0, x1, y1);
  canvas.DrawSegment(s);
}

// A tick label through the spreadsheet's display formatter (8 places, mode 2).
void DisplayLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y,
                  const DecimalNumber& value, int32_t code) {
  char text[kBcdDisplayTextSize] = {};
  BcdFormatDisplay(&value, text, 8, 2, 1);
  canvas.DrawLabel(Point(x, y), text, code, 1);
}

// 2 pi, and the angle of p clockwise from the top as a fraction of a full turn in [0, 1).
DecimalNumber TwoPi() { return DecPi() * DecimalNumber(2); }

DecimalNumber TurnOf(const GeoPoint& p) {
  DecimalNumber theta = DecAngleOfPointRadians(p.x, p.y);
  // A negative angle is raised by one full turn, so a point due left of the centre gives 3/4 and
  // not -1/4.
  if (theta.IsNegative()) theta += TwoPi();
  return DecDivideSafe(theta, TwoPi());
}

// A change of chart kind rebuilds over the plain cells beneath whatever stacking
// `data` applies, so that stacking never compounds, and keeps the view state.
template <typename Make>
SprdChart* RebuiltOverCells(const SprdChart& from, const SprdGraphDataRef& data, Make make) {
  if (!data.IsSet()) return nullptr;
  SprdGraphDataRef cells;
  data->GetCellSource(&cells);
  // make must return a chart, since the result is used at once. The new chart goes to the caller,
  // and the old one is left as it is.
  SprdChart* chart = make(cells);
  chart->CopyStateFrom(from);
  return chart;
}

enum class BarStacking { kClustered, kStacked, kPercent };

// Columns and horizontal bars change among their three stackings alike.
SprdChart* BarKindOf(const SprdChart& from, GeoFigureList* figures, const SprdGraphDataRef& data, bool horizontal,
                     BarStacking stacking) {
  // Clustered bars read the cells directly, while the other two stackings need a table over the
  // cells that supplies each bar's segment. The lambda holds references to the arguments, which is
  // sound because it runs before this function returns.
  return RebuiltOverCells(from, data, [&](const SprdGraphDataRef& cells) -> SprdChart* {
    if (stacking == BarStacking::kClustered) {
      if (horizontal) return new SprdBarChart(figures, cells);
      return new SprdColumnChart(figures, cells);
    }
    SprdGraphDataRef stacked(stacking == BarStacking::kPercent ? new SprdPercentBarData(cells)
                                                               : new SprdStackedBarData(cells));
    if (horizontal) return new SprdStackedBarChart(figures, stacked);
    return new SprdStackedColumnChart(figures, stacked);
  });
}

}  // namespace

// ---------------------------------------------------------------- point charts

SprdChart* SprdLineChart::Remake(const SprdGraphDataRef& table) const { return new SprdLineChart(figures, table); }

void SprdLineChart::PointOf(GeoPoint* out, int row, int column) {
  // Categories count from 1, so row 0 lies at x = 1 and four rows end at 4, inside the default
  // range of 0 to 4.5.
  out->SetXY(DecimalNumber(row + 1), ValueAt(row, column));
}

int32_t SprdLineChart::GetGraphKind() const {
  // The kind is read from the table, because one class draws plain, stacked and percent lines
  // alike. A chart without a table answers as a plain line chart.
  const int kind = data.IsSet() ? data->GetKind() : 0;
  if (kind == kSprdDataStackedLine) return 2;
  if (kind == kSprdDataPercentLine) return 3;
  return 1;
}

SprdChart* SprdRowScatterChart::Remake(const SprdGraphDataRef& table) const {
  return new SprdRowScatterChart(figures, table);
}

void SprdRowScatterChart::PointOf(GeoPoint* out, int row, int column) {
  // There is no x column here, so the row number takes its place. MakeChart chooses this class for
  // a scatter graph with fewer than two columns.
  out->SetXY(DecimalNumber(row + 1), ValueAt(row, column));
}

SprdScatterChart::SprdScatterChart(GeoFigureList* figuresList, const SprdGraphDataRef& table)
    : SprdChart(figuresList, table) {
  // The base part cleared the first-column option; the x values keep a scale of their own.
  if (data.IsSet()) data->SetFirstColumnScaled(true);
}

SprdChart* SprdScatterChart::Remake(const SprdGraphDataRef& table) const {
  return new SprdScatterChart(figures, table);
}

void SprdScatterChart::GetExtent(GeoRange* x, GeoRange* y) {
  // Column 0 alone sets the x range and the columns from 1 on set the y range. Without a table the
  // four ends stay zero, and both ranges then widen to (-1, 1).
  DecimalNumber a, b, c, d;
  if (data.IsSet()) {
    data->GetColumnBottom(&a, 0);
    data->GetColumnTop(&b, 0);
    data->GetBottomFrom(&c, 1);
    data->GetTopFrom(&d, 1);
  }
  x->Set(a, b);
  y->Set(c, d);
  WidenZeroRange(x);
  WidenZeroRange(y);
}

bool SprdScatterChart::MakeMarkedSeriesData(SprdGraphDataRef* out) {
  if (!data.IsSet()) return false;
  // With nothing marked, the series is clear only when there is just one, and that is column 1. A
  // table of three columns has two series, so the call fails until one of them is marked.
  int column = 1;
  if (SprdChartMarkedLabel* label = MarkedValue()) {
    column = label->column;
  } else if (SeriesCount() != 1) {
    return false;
  }
  SprdGraphDataRef xs(new SprdColumnRangeData(data, 0, 0));
  SprdGraphDataRef ys(new SprdColumnRangeData(data, column, column));
  *out = SprdGraphDataRef(new SprdJoinedData(xs, ys));
  return true;
}

void SprdScatterChart::ConfigureScales() {
  if (!data.IsSet()) return;
  data->SetFirstColumnScaled(true);
  data->ApplyRowScaled();
}

// Column 0 holds the x values and is no series. The lower bound keeps a table without columns from
// giving -1.
int SprdScatterChart::SeriesCount() { return data.IsSet() ? std::max(data->GetColumnCount() - 1, 0) : 0; }

bool SprdScatterChart::IsPresent(int row, int column) {
  // A point needs both coordinates, so a value beside an empty x cell does not count as present.
  return data.IsSet() && data->IsPresent(row, column) && data->IsPresent(row, 0);
}

void SprdScatterChart::DragMarked(const DecimalNumber& dx, const DecimalNumber& dy, const DecimalNumber&) {
  SprdChartMarkedLabel* label = MarkedValue();
  if (!label || !IsOwnLabel(label)) return;
  const int row = label->row, column = label->column;
  // Must come before the two writes, because the undo step has to hold the old values.
  BeginDrag();
  // The two coordinates are tested apart. When only the y cell can be edited, the point moves up
  // and down but keeps its x.
  if (data->IsEditable(row, column)) data->SetValue(row, column, ValueAt(row, column) + dy);
  if (data->IsEditable(row, 0)) data->SetValue(row, 0, ValueAt(row, 0) + dx);
  RecomputeRegressions(true);
}

void SprdScatterChart::PointOf(GeoPoint* out, int row, int column) {
  out->SetXY(ValueAt(row, 0), ValueAt(row, column));
}

void SprdScatterChart::UnscaleXValue(DecimalNumber* value) {
  if (data.IsSet()) data->FirstColumnScaleDown(value);
}

// ---------------------------------------------------------------- the bar family

SprdColumnChart::SprdColumnChart(GeoFigureList* figuresList, const SprdGraphDataRef& table)
    : SprdChart(figuresList, table) {
  // Overrides of derived classes are not in effect while this constructor runs. The stacked,
  // line-and-column and histogram charts therefore work out their geometry again in their own
  // constructors.
  SprdColumnChart::UpdateGeometry();
}

SprdChart* SprdColumnChart::Remake(const SprdGraphDataRef& table) const {
  return new SprdColumnChart(figures, table);
}

void SprdColumnChart::GetExtent(GeoRange* x, GeoRange* y) {
  SprdChart::GetExtent(x, y);
  // Bars fill the band from row + 1/2 to row + 3/2. With three rows the last band ends at 3.5,
  // which is where the base range stops, so the half added here leaves room up to 4.
  x->max += Fraction(1, 2);
}

void SprdColumnChart::DrawCurve(GeoViewTransform& canvas) {
  // The clip bounds come first because DrawBar cuts its rectangle to them. The figures are drawn
  // last and so lie over the bars.
  ComputeClipBounds(canvas);
  const int columns = data.IsSet() ? data->GetColumnCount() : 0;
  for (int c = FirstSeries(); c < columns; ++c) DrawSeriesItems(canvas, c);
  DrawFigures(canvas);
}

bool SprdColumnChart::HitsPoint(const GeoRect& tap, int row, int column) { return HitsBar(tap, row, column); }

bool SprdColumnChart::HitsHandle(const GeoRect& tap, int row, int column) {
  if (!IsPresent(row, column)) return false;
  GeoPoint p;
  // The handle is the middle of the bar's value end, the spot that a drag takes hold of.
  PointOf(&p, row, column);
  return tap.ContainsPoint(p);
}

bool SprdColumnChart::HitsBar(const GeoRect& tap, int row, int column) {
  if (!IsPresent(row, column)) return false;
  GeoRect bar;
  BarRect(&bar, row, column);
  // The body is tested with the tap's centre alone, so that a wide tap does not catch the
  // neighbouring bar. The value end is then tested with the whole tap, which lets a very short bar
  // be hit too.
  if (bar.ContainsPoint(TapCentre(tap))) return true;
  return SprdColumnChart::HitsHandle(tap, row, column);
}

bool SprdColumnChart::GetMarkedBounds(GeoRect* out) { return MarkedPointBounds(out); }

SprdChart* SprdColumnChart::ToClustered() const {
  return BarKindOf(*this, figures, data, false, BarStacking::kClustered);
}

SprdChart* SprdColumnChart::ToStacked() const {
  return BarKindOf(*this, figures, data, false, BarStacking::kStacked);
}

SprdChart* SprdColumnChart::To100Stacked() const {
  return BarKindOf(*this, figures, data, false, BarStacking::kPercent);
}

void SprdColumnChart::PointOf(GeoPoint* out, int row, int column) {
  // With two series barWidth is 1/3 and barOffset 1/6. For row 0 the bars start at 2/3 and 1, so
  // their middles are 5/6 and 7/6, evenly placed about the category's x of 1. BarRect must use the
  // same left edge.
  const DecimalNumber x0 = DecimalNumber(row) + Fraction(1, 2) + barOffset + DecimalNumber(SlotOf(column)) * barWidth;
  out->SetXY(x0 + barWidth * Fraction(1, 2), ValueAt(row, column));
}

void SprdColumnChart::UpdateGeometry() {
  const int n = SlotCount();
  // The n slots and one bar width of gap share one unit, with half of the gap on either side.
  // Three slots give a width of 1/4 and an offset of 1/8, so the bars run from 1/8 to 7/8. The
  // added 1 also keeps the divisor from zero when there are no slots.
  barWidth = DecDivideSafe(DecimalNumber(1), DecimalNumber(1 + n));
  barOffset = barWidth * Fraction(1, 2);
}

void SprdColumnChart::BarRect(GeoRect* out, int row, int column) {
  const DecimalNumber x0 = DecimalNumber(row) + Fraction(1, 2) + barOffset + DecimalNumber(SlotOf(column)) * barWidth;
  const DecimalNumber x1 = x0 + barWidth;
  const DecimalNumber v = ValueAt(row, column);
  // The rectangle spans from the zero line to the value with its lower end first. A value of 5
  // gives y from 0 to 5, and -2 gives y from -2 to 0.
  if (v > DecimalNumber()) {
    out->Set(x0, DecimalNumber(), x1, v);
  } else {
    out->Set(x0, v, x1, DecimalNumber());
  }
}

void SprdColumnChart::DrawBar(GeoViewTransform& canvas, const GeoRect& rect, int pattern) {
  // The cut is made on a copy in view coordinates, before the change to pixels, so a bar reaching
  // far out of view does not produce huge pixel positions.
  GeoRect r = rect;
  ClampRect(&r);
  SprdFillScreenRect(canvas, canvas.RectToScreen(r), pattern);
}

void SprdColumnChart::DrawSeriesItems(GeoViewTransform& canvas, int column) {
  if (!data.IsSet()) return;
  const int pattern = FillPattern(column);
  const int rows = data->GetRowCount();
  for (int r = 0; r < rows; ++r) {
    // An absent cell leaves its slot empty; the other bars of the row do not move together.
    if (!IsPresent(r, column)) continue;
    GeoRect bar;
    BarRect(&bar, r, column);
    DrawBar(canvas, bar, pattern);
  }
}

void SprdColumnChart::Transpose(GeoRect* r) {
  GeoRect t;
  // Lower ends stay lower ends: x from 1 to 2 and y from 0 to 5 becomes x from 0 to 5 and y from 1
  // to 2.
  t.Set(r->ymin, r->xmin, r->ymax, r->xmax);
  *r = t;
}

// The horizontal bars: the values lie along x, the categories along y.

namespace {

void BarYTickLabel(SprdChart& chart, GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  // The categories lie along y here, so a y tick takes the scale of the x values. Only the printed
  // number is changed, and the label stays at the tick's own position.
  DecimalNumber v = y;
  chart.UnscaleXValue(&v);
  DisplayLabel(canvas, x, y, v, kGeoLabelLeft);
}

void BarXTickLabel(SprdChart& chart, GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  // The values lie along x here, so an x tick takes the table's value scale. A copy is scaled
  // because x is still needed to place the label.
  DecimalNumber v = x;
  if (chart.Table()) chart.Table()->ScaleDown(&v);
  DisplayLabel(canvas, x, y, v, kGeoLabelBelow);
}

}  // namespace

SprdChart* SprdBarChart::Remake(const SprdGraphDataRef& table) const { return new SprdBarChart(figures, table); }

template <typename Upright>
void SprdSideways<Upright>::GetExtent(GeoRange* x, GeoRange* y) {
  // The outputs are handed over in exchanged order, so y receives the category range, 0 to 4 for
  // three rows, and x the value range.
  Upright::GetExtent(y, x);
}

template <typename Upright>
void SprdSideways<Upright>::DrawYTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  BarYTickLabel(*this, canvas, x, y);
}

template <typename Upright>
void SprdSideways<Upright>::DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  BarXTickLabel(*this, canvas, x, y);
}

template <typename Upright>
void SprdSideways<Upright>::DragMarked(const DecimalNumber& dx, const DecimalNumber&, const DecimalNumber&) {
  // Only the movement along x changes a value, so the vertical part of a drag is dropped. The
  // this-> is required because the base class depends on the template parameter.
  this->MoveMarked(dx);
  this->RecomputeRegressions(false);
}

template <typename Upright>
SprdChart* SprdSideways<Upright>::ToClustered() const {
  return BarKindOf(*this, this->figures, this->data, true, BarStacking::kClustered);
}

template <typename Upright>
SprdChart* SprdSideways<Upright>::ToStacked() const {
  return BarKindOf(*this, this->figures, this->data, true, BarStacking::kStacked);
}

template <typename Upright>
SprdChart* SprdSideways<Upright>::To100Stacked() const {
  return BarKindOf(*this, this->figures, this->data, true, BarStacking::kPercent);
}

template <typename Upright>
void SprdSideways<Upright>::PointOf(GeoPoint* out, int row, int column) {
  // The upright position is worked out first and then mirrored, so slot and width rules stay in
  // one place. The call must name Upright, or it would come back to this method.
  Upright::PointOf(out, row, column);
  std::swap(out->x, out->y);
}

template <typename Upright>
void SprdSideways<Upright>::BarRect(GeoRect* out, int row, int column) {
  // The upright class draws and tests its bars through BarRect, so turning the rectangle here is
  // enough to turn both.
  Upright::BarRect(out, row, column);
  Upright::Transpose(out);
}

// The member bodies stand in this source file, so both uprights have to be instantiated here. A
// further sideways chart over another upright needs a line of its own.
template class SprdSideways<SprdColumnChart>;
template class SprdSideways<SprdStackedColumnChart>;

SprdStackedColumnChart::SprdStackedColumnChart(GeoFigureList* figuresList, const SprdGraphDataRef& table)
    : SprdColumnChart(figuresList, table) {
  // Repeats the step of the base constructor, now that this class's own overrides are in effect.
  UpdateGeometry();
}

SprdChart* SprdStackedColumnChart::Remake(const SprdGraphDataRef& table) const {
  return new SprdStackedColumnChart(figures, table);
}

void SprdStackedColumnChart::PointOf(GeoPoint* out, int row, int column) {
  const DecimalNumber half = Fraction(1, 2);
  // There is no slot term, because the series of a row share one x. With a bar width of 1/2 and an
  // offset of 1/4, row 0 lies at 1/2 + 1/4 + 1/4 = 1.
  out->SetXY(DecimalNumber(row) + half + barOffset + barWidth * half, ValueAt(row, column));
}

int32_t SprdStackedColumnChart::GetGraphKind() const {
  // One class draws both stackings, so the table's kind tells a percent chart from a plain stacked
  // one.
  return data.IsSet() && data->GetKind() == kSprdDataPercentBar ? 8 : 7;
}

void SprdStackedColumnChart::BarRect(GeoRect* out, int row, int column) {
  const DecimalNumber x0 = DecimalNumber(row) + Fraction(1, 2) + barOffset;
  const DecimalNumber x1 = x0 + barWidth;
  // The segment's two ends come from the stacked table. Over any other table a stays zero, and the
  // bar runs from the zero line to the value.
  DecimalNumber a, b = ValueAt(row, column);
  if (auto* stacked = dynamic_cast<SprdStackedBarData*>(data.Get())) stacked->GetSegment(row, column, &a, &b);
  // A segment that goes downwards arrives with its ends reversed, and the rectangle needs the
  // lower one first.
  if (a > b) std::swap(a, b);
  out->Set(x0, a, x1, b);
}

SprdChart* SprdStackedBarChart::Remake(const SprdGraphDataRef& table) const {
  return new SprdStackedBarChart(figures, table);
}

int32_t SprdStackedBarChart::GetGraphKind() const {
  return data.IsSet() && data->GetKind() == kSprdDataPercentBar ? 10 : 9;
}

// ---------------------------------------------------------------- line and column

SprdLineColumnChart::SprdLineColumnChart(GeoFigureList* figuresList, const SprdGraphDataRef& table, int32_t kind)
    : SprdColumnChart(figuresList, table) {
  const size_t n = static_cast<size_t>(data.IsSet() ? std::max(data->GetColumnCount(), 0) : 0);
  // Kind 5 starts with bars for the whole table, and any other kind starts with lines. Both
  // vectors must have their size before Recount runs, which also replaces the geometry left by the
  // base constructor.
  isColumn.assign(n, kind == 5 ? 1 : 0);
  slotOf.assign(n, 0);
  Recount();
}

SprdLineColumnChart::SprdLineColumnChart(GeoFigureList* figuresList, const SprdGraphDataRef& table,
                                         const int32_t* kinds, int count)
    : SprdColumnChart(figuresList, table) {
  const int n = data.IsSet() ? std::max(data->GetColumnCount(), 0) : 0;
  isColumn.assign(static_cast<size_t>(n), 0);
  slotOf.assign(static_cast<size_t>(n), 0);
  // Columns beyond the given kinds stay lines, and kinds beyond the table's columns are ignored.
  // Remake relies on this when the new table has another width.
  for (int i = 0; i < n && i < count && kinds; ++i) isColumn[static_cast<size_t>(i)] = kinds[i] ? 1 : 0;
  Recount();
}

SprdChart* SprdLineColumnChart::Remake(const SprdGraphDataRef& table) const {
  return new SprdLineColumnChart(figures, table, isColumn.data(), static_cast<int>(isColumn.size()));
}

bool SprdLineColumnChart::IsColumnSeries(int column) const {
  // A column outside the vector counts as a line, so callers need no range check before they ask.
  return column >= 0 && column < static_cast<int>(isColumn.size()) && isColumn[static_cast<size_t>(column)] != 0;
}

int SprdLineColumnChart::SlotOf(int column) {
  // The test is needed because Recount writes slots for bar series only. A series turned back into
  // a line still has its old slot number stored.
  return IsColumnSeries(column) ? slotOf[static_cast<size_t>(column)] : 0;
}

void SprdLineColumnChart::DrawCurve(GeoViewTransform& canvas) {
  ComputeClipBounds(canvas);
  const int columns = data.IsSet() ? data->GetColumnCount() : 0;
  // Two passes put the lines over the bars whatever the order of the columns. In a single pass a
  // later bar could cover an earlier line.
  for (int c = FirstSeries(); c < columns; ++c)
    if (IsColumnSeries(c)) DrawSeriesItems(canvas, c);
  for (int c = FirstSeries(); c < columns; ++c)
    if (!IsColumnSeries(c)) DrawSeriesLine(canvas, c);
  DrawFigures(canvas);
}

bool SprdLineColumnChart::HitsPoint(const GeoRect& tap, int row, int column) {
  if (!IsPresent(row, column)) return false;
  GeoPoint p;
  PointOf(&p, row, column);
  if (tap.ContainsPoint(p)) return true;
  // A line series is hit at its points only, while a bar can also be hit on its body.
  return IsColumnSeries(column) && SprdColumnChart::HitsPoint(tap, row, column);
}

bool SprdLineColumnChart::HitsHandle(const GeoRect& tap, int row, int column) {
  if (!IsPresent(row, column)) return false;
  GeoPoint p;
  PointOf(&p, row, column);
  if (tap.ContainsPoint(p)) return true;
  return IsColumnSeries(column) && SprdColumnChart::HitsHandle(tap, row, column);
}

bool SprdLineColumnChart::HasLineSeries() const {
  // With three columns of which two are bars the answer is true; with three bars, or without a
  // table, it is false.
  return data.IsSet() && columnSeriesCount != data->GetColumnCount();
}

SprdChart* SprdLineColumnChart::ToStacked() const {
  return RebuiltOverCells(*this, data, [&](const SprdGraphDataRef& cells) -> SprdChart* {
    // A mix of bars and lines has no stacked form of its own, so the whole chart turns into one or
    // the other, as GetStoredKind decides.
    if (GetStoredKind() == 1) return new SprdLineChart(figures, SprdGraphDataRef(new SprdStackedLineData(cells)));
    return new SprdStackedColumnChart(figures, SprdGraphDataRef(new SprdStackedBarData(cells)));
  });
}

SprdChart* SprdLineColumnChart::To100Stacked() const {
  return RebuiltOverCells(*this, data, [&](const SprdGraphDataRef& cells) -> SprdChart* {
    if (GetStoredKind() == 1) return new SprdLineChart(figures, SprdGraphDataRef(new SprdPercentLineData(cells)));
    return new SprdStackedColumnChart(figures, SprdGraphDataRef(new SprdPercentBarData(cells)));
  });
}

void SprdLineColumnChart::PointOf(GeoPoint* out, int row, int column) {
  if (IsColumnSeries(column)) {
    SprdColumnChart::PointOf(out, row, column);
  } else {
    // A line's point lies at row + 1, the middle of the group of bars for the same row.
    out->SetXY(DecimalNumber(row + 1), ValueAt(row, column));
  }
}

int32_t SprdLineColumnChart::GetStoredKind() const {
  const int columns = data.IsSet() ? data->GetColumnCount() : 0;
  // The division is a whole-number one: of five columns, one bar counts as a line chart (1 < 2)
  // and two bars count as a column chart. The separate test for zero is needed for a single line,
  // where 0 < 0 would fail and give 5.
  return columnSeriesCount == 0 || columnSeriesCount < columns / 2 ? 1 : 5;
}

void SprdLineColumnChart::StoreState(SprdGraphState* state) {
  SprdChart::StoreState(state);
  state->SetColumnCount(columnSeriesCount);
  int k = 0;
  // The indices of the bar series are stored without gaps. Flags 0, 1, 1 give a count of 2 and the
  // entries 1 and 2.
  for (size_t i = 0; i < isColumn.size(); ++i)
    if (isColumn[i]) state->SetColumn(k++, static_cast<int32_t>(i));
}

void SprdLineColumnChart::Recount() {
  columnSeriesCount = 0;
  // Slots are given out from left to right to bar series only. Flags 1, 0, 1 give slot 0 to the
  // first column and slot 1 to the third, so a line leaves no hole among the bars.
  for (size_t i = 0; i < isColumn.size(); ++i)
    if (isColumn[i]) slotOf[i] = columnSeriesCount++;
  // Has to follow the count, because the bar width depends on the number of slots. Any change to
  // isColumn must therefore end in Recount.
  UpdateGeometry();
}

void SprdLineColumnChart::SetColumnKind(int column, bool isColumnSeries) {
  if (column < 0 || column >= static_cast<int>(isColumn.size())) return;
  isColumn[static_cast<size_t>(column)] = isColumnSeries ? 1 : 0;
  Recount();
}

void SprdLineColumnChart::AllLines() {
  std::fill(isColumn.begin(), isColumn.end(), 0);
  Recount();
}

void SprdLineColumnChart::MakeMarkedColumn() {
  int column = 0;
  if (GetGraphKind() == 12 && MarkedColumn(&column)) SetColumnKind(column, true);
}

void SprdLineColumnChart::MakeMarkedLine() {
  int column = 0;
  if (GetGraphKind() == 12 && MarkedColumn(&column)) SetColumnKind(column, false);
}

// ---------------------------------------------------------------- pie

SprdPieChart::SprdPieChart(GeoFigureList* figuresList, const SprdGraphDataRef& table)
    : SprdChart(figuresList, table) {
  if (data.IsSet()) data->SetFirstColumnScaled(true);
  options |= kSprdChartPie;
  // The disc's radius is one unit of x: the view keeps x and y at one scale, so that the disc
  // stays round and a fit to the view shows it whole.
  flags |= kGeoViewEqualScales;
}

SprdChart* SprdPieChart::Remake(const SprdGraphDataRef& table) const { return new SprdPieChart(figures, table); }

void SprdPieChart::GetExtent(GeoRange* x, GeoRange* y) {
  // The disc has radius 1 about the origin, so the range does not depend on the data.
  x->Set(DecimalNumber(-1), DecimalNumber(1));
  y->Set(DecimalNumber(-1), DecimalNumber(1));
}

void SprdPieChart::DrawCurve(GeoViewTransform& canvas) {
  // A scale that is no number at all counts as too large.
  const DecimalNumber limit(10000);
  // The early return skips the figures as well as the slices.
  if (!(canvas.ScaleX() <= limit) || !(canvas.ScaleY() <= limit)) return;
  ComputeClipBounds(canvas);
  const int n = CountSlices();
  if (n > 0) {
    const int rows = data->GetRowCount();
    for (int r = 0; r < rows; ++r) {
      if (IsEmptySlice(r)) continue;
      // A single slice needs the full circle given outright. With a rotation of 0.1 its ends are
      // 36 and 396 degrees, and DrawSlice would bring both to 54, leaving no sweep at all.
      if (n < 2) {
        DrawSector(canvas, r, -270, 90, SlicePattern(r, n));
      } else {
        DrawSlice(canvas, r, SlicePattern(r, n));
      }
    }
  }
  DrawFigures(canvas);
}

int SprdPieChart::SlicePattern(int row, int slices) {
  // Nine patterns, but eight when the last slice would meet the first in the same one.
  const int m = slices % 9 != 1 ? 9 : 8;
  // With ten slices in ten rows m is 8, so the last row gets pattern 1. With nine patterns it
  // would get 0, the same as the first slice beside it.
  return ((row % m) + m) % m;
}

void SprdPieChart::DrawSlice(GeoViewTransform& canvas, int row, int pattern) {
  const DecimalNumber full(360);
  // Column 0 holds the running share at which each slice ends, so a slice begins where the row
  // before it ended. Row 0 begins at the rotation itself.
  const int start = ((row < 1 ? rotation : ValueAt(row - 1, 0) + rotation) * full).ToIntSaturated();
  const int end = ((ValueAt(row, 0) + rotation) * full).ToIntSaturated();
  // Turns degrees clockwise from the top into degrees counter-clockwise from the right, which also
  // reverses the order of the ends. A slice from 0 to 0.25 has ends 0 and 90, and becomes the
  // sector from 0 to 90. Angles past 360 are first brought back by one turn.
  auto screen = [](int a) { return 90 - (a <= 360 ? a : a - 360); };
  DrawSector(canvas, row, screen(end), screen(start), pattern);
}

void SprdPieChart::DrawSector(GeoViewTransform& canvas, int, int from, int to, int pattern) {
  const UiPoint centre = canvas.PointToScreen(Point(DecimalNumber(), DecimalNumber()));
  const UiPoint edge = canvas.PointToScreen(Point(DecimalNumber(1), DecimalNumber()));
  // Measured in pixels between the centre and the point (1, 0), so the disc follows the zoom.
  const int radius = edge.x - centre.x;
  // A sector that runs across zero degrees is passed on as two that meet there: -270 to 90 becomes
  // -270 to 0 and 0 to 90.
  if (from < 0 && to > 0) {
    SprdFillScreenSector(canvas, centre.x, centre.y, radius, from, 0, pattern);
    SprdFillScreenSector(canvas, centre.x, centre.y, radius, 0, to, pattern);
  } else {
    SprdFillScreenSector(canvas, centre.x, centre.y, radius, from, to, pattern);
  }
}

bool SprdPieChart::IsEmptySlice(int row) {
  if (!data.IsSet() || !data->IsPresent(row, 0)) return true;
  SprdGraphDataRef source;
  data->GetDataSource(&source);
  if (!source.IsSet() || !source->Inside(row, 0)) return true;
  DecimalNumber v;
  // The source value is asked, not the table's, because the table holds boundaries. For the values
  // 2, 0, 2 these are 0.5, 0.5 and 1, and the middle one does not look empty by itself.
  source->GetValue(&v, row, 0);
  return DecIsNearZero(DecAbs(v));
}

int SprdPieChart::CountSlices() {
  const int rows = data.IsSet() ? data->GetRowCount() : 0;
  int n = 0;
  for (int r = 0; r < rows; ++r) n += IsEmptySlice(r) ? 0 : 1;
  return n;
}

// The slice before row 0 ends at no turn at all. For the values 1, 1, 2 the boundaries are 0.25,
// 0.5 and 1, so row 2 starts at 0.5.
DecimalNumber SprdPieChart::PreviousBoundary(int row) { return row < 1 ? DecimalNumber() : ValueAt(row - 1, 0); }

bool SprdPieChart::HitsPoint(const GeoRect& tap, int row, int column) {
  if (!IsPresent(row, column)) return false;
  GeoPoint p;
  PointOf(&p, row, column);
  if (tap.ContainsPoint(p)) return true;
  // The slices meet at the centre, so a tap that covers it names none of them. The handle on the
  // rim is tested earlier and still counts.
  if (tap.ContainsPoint(Point(DecimalNumber(), DecimalNumber()))) return false;
  return HitsSlice(TapCentre(tap), row);
}

bool SprdPieChart::HitsSlice(const GeoPoint& p, int row) {
  // Written as a negated comparison so that a length that is no number is refused too.
  if (!(p.Length() <= DecimalNumber(1))) return false;
  const DecimalNumber turn = TwoPi();
  DecimalNumber theta = TurnOf(p) * turn;
  const DecimalNumber start = (PreviousBoundary(row) + rotation) * turn;
  const DecimalNumber end = (ValueAt(row, 0) + rotation) * turn;
  // A rotation of many turns needs as many raises; past a few hundred it is no pie any more.
  for (int k = 0; k < 512 && theta < start; ++k) theta += turn;
  // Both comparisons are strict, so a tap exactly on a boundary belongs to neither neighbour.
  return start < theta && theta < end;
}

bool SprdPieChart::SliceValueAt(const DecimalNumber& boundary, int row, DecimalNumber* out) {
  const DecimalNumber b0 = PreviousBoundary(row);
  DecimalNumber b = boundary;
  // Whole turns are added until the boundary is no longer before the slice's start. With b0 = 0.75
  // and b = 0.1 one turn is added, and the new share is 1.1 - 0.75 = 0.35.
  if (b < b0) b += DecCeil(b0 - b);
  if (!(b >= b0)) return false;
  const DecimalNumber one(1);
  const DecimalNumber sNew = b - b0;
  const DecimalNumber sOld = ValueAt(row, 0) - b0;
  // A share of the whole pie would need an endless value, and an old share of zero gives nothing
  // to scale from.
  if (DecIsNearZero(one - sNew) || DecIsNearZero(sOld)) return false;
  SprdGraphDataRef cells;
  data->GetCellSource(&cells);
  if (!cells.IsSet() || !cells->Inside(row, 0)) return false;
  DecimalNumber v;
  cells->GetValue(&v, row, 0);
  *out = v * DecDivideSafe(sNew, one - sNew) * DecDivideSafe(one - sOld, sOld);
  return DecClassifyQuick(*out) == kDecimalFinite;
}

bool SprdPieChart::ValueForPoint(const GeoPoint& p, int row, const DecimalNumber& tolerance, DecimalNumber* out) {
  // The centre has no direction, so no value can be read there.
  if (!data.IsSet() || DecIsNearZero(p.Length())) return false;
  // The direction less the rotation, brought back into one turn: a rotated pie would
  // otherwise give a negative fraction, whose window the raise to 0 below would widen to
  // everything from the slice's start.
  DecimalNumber f = TurnOf(p) - rotation;
  f = f - DecFloor(f);
  // One pixel covers a range of values, so both edges of that window are turned into values and
  // one number is chosen from between them. In the example 1, 1, 2, a fraction of 0.5 with
  // tolerance 0.01 gives about 2.94 to 3.06, which contains 3.
  const DecimalNumber half = tolerance * Fraction(1, 2);
  DecimalNumber lo = f - half, hi = f + half;
  if (lo < DecimalNumber()) lo = DecimalNumber();
  if (hi > DecimalNumber(1)) hi = DecimalNumber(1);
  DecimalNumber a, b;
  if (!SliceValueAt(lo, row, &a) || !SliceValueAt(hi, row, &b)) return false;
  GeoRange range;
  // The two values can arrive in either order, since a lower edge just before the slice's start is
  // raised by a full turn.
  range.Set(DecMin(a, b), DecMax(a, b));
  *out = GeoPickRoundValue(range);
  return true;
}

DecimalNumber SprdPieChart::PercentOf(const DecimalNumber& value, int row, int column) {
  SprdGraphDataRef cells;
  if (data.IsSet()) data->GetCellSource(&cells);
  DecimalNumber old, total;
  if (cells.IsSet() && cells->Inside(row, column)) cells->GetValue(&old, row, column);
  if (auto* pie = dynamic_cast<SprdPieData*>(data.Get())) {
    total = pie->Total();
  } else if (cells.IsSet()) {
    for (int r = 0; r < cells->GetRowCount(); ++r) {
      if (!cells->IsPresent(r, 0)) continue;
      DecimalNumber v;
      cells->GetValue(&v, r, 0);
      total += DecAbs(v);
    }
  }
  // The total as it would be once the cell held the new value. With a total of 4, an old value of
  // 1 and a new one of 3 it is 6, so the result is 0.5, a fraction and not a percentage.
  const DecimalNumber sum = total - DecAbs(old) + DecAbs(value);
  if (DecIsNearZero(sum)) return DecimalNumber(1);
  return DecDivideSafe(value, sum);
}

MbString SprdPieChart::ValueText(const DecimalNumber& x, const DecimalNumber& y, const DecimalNumber& tolerance) {
  SprdChartMarkedLabel* label = MarkedValue();
  if (!label || !IsOwnLabel(label) || !data->IsEditable(label->row, label->column)) return MbString();
  DecimalNumber v;
  // The text shows what the cell would become if the slice's end were moved to (x, y), so it can
  // run ahead of the stored value during a drag. It is empty when the point gives no value.
  if (!ValueForPoint(Point(x, y), label->row, tolerance, &v)) return MbString();
  MbString out;
  if (DecClassifyQuick(v) != kDecimalFinite) {
    data->GetValueText(&out, label->row, label->column);
    return out;
  }
  SprdGraphData::FormatValue(&out, v, 4);
  DecimalNumber percent = PercentOf(v, label->row, label->column) * DecimalNumber(100);
  percent.RoundTo(1);
  out.AppendCStr("  ");
  out.Append(percent.ToText());
  out.AppendCStr("%");
  return out;
}

void SprdPieChart::ConfigureScales() {
  if (!data.IsSet()) return;
  data->SetFirstColumnScaled(true);
  data->ApplyRowScaled();
}

bool SprdPieChart::GetMarkedBounds(GeoRect* out) { return MarkedPointBounds(out); }

void SprdPieChart::DragMarked(const DecimalNumber& dx, const DecimalNumber& dy, const DecimalNumber& dz) {
  SprdChartMarkedLabel* label = MarkedValue();
  if (!label || !IsOwnLabel(label)) return;
  const int row = label->row, column = label->column;
  GeoPoint p;
  PointOf(&p, row, column);
  // The drag starts from the slice's end on the rim. Only the direction of the moved point matters
  // afterwards, so pulling it inwards or outwards along the same line changes nothing.
  p.SetXY(p.x + dx, p.y + dy);
  DecimalNumber v;
  // dz serves as the tolerance here, the width of the window from which a round value is chosen.
  if (ValueForPoint(p, row, dz, &v)) {
    SprdGraphDataRef cells;
    data->GetCellSource(&cells);
    if (cells.IsSet() && cells->IsEditable(row, column)) {
      // Kept for undo like every other drag, and the slices follow the new value at once.
      BeginDrag();
      // The value goes into the cells beneath, because the pie's own table holds boundaries.
      // Recompute then moves the ends of the slices.
      cells->SetValue(row, column, v);
      data->Recompute();
    }
  }
  RecomputeRegressions(true);
}

void SprdPieChart::SwapWithSnapshot() {
  // The rotation is part of the pie's undo step and is kept outside the base's snapshot.
  // Exchanging the two, not overwriting one, lets a second call bring the first state back.
  std::swap(rotation, savedRotation);
  SprdChart::SwapWithSnapshot();
}

void SprdPieChart::TakeSnapshot() {
  savedRotation = rotation;
  SprdChart::TakeSnapshot();
}

void SprdPieChart::PointOf(GeoPoint* out, int row, int) {
  const DecimalNumber theta = (ValueAt(row, 0) + rotation) * TwoPi();
  // The end of the slice on the rim, clockwise from the top, hence sine for x and cosine for y. A
  // boundary of 0.25 without rotation lies at (1, 0).
  out->SetXY(DecSin(theta), DecCos(theta));
}

// ---------------------------------------------------------------- box and whisker

SprdBoxWhiskerChart::SprdBoxWhiskerChart(GeoFigureList* figuresList, const SprdGraphDataRef& table)
    : SprdChart(figuresList, table) {}

SprdChart* SprdBoxWhiskerChart::Remake(const SprdGraphDataRef& table) const {
  return new SprdBoxWhiskerChart(figures, table);
}

void SprdBoxWhiskerChart::GetExtent(GeoRange* x, GeoRange* y) {
  DecimalNumber lo, hi;
  int rows = 0;
  if (data.IsSet()) {
    data->GetBottomFrom(&lo, 0);
    data->GetTopFrom(&hi, 0);
    rows = data->GetRowCount();
  }
  // The boxes lie on their side: the values of the whole table set the x range, and the series are
  // placed along y.
  x->Set(lo, hi);
  WidenZeroRange(x);
  y->Set(DecimalNumber(), DecimalNumber(rows) + Fraction(1, 2));
}

void SprdBoxWhiskerChart::DrawCurve(GeoViewTransform& canvas) {
  ComputeClipBounds(canvas);
  const int columns = data.IsSet() ? data->GetColumnCount() : 0;
  for (int c = 0; c < columns; ++c) DrawBox(canvas, c);
}

void SprdBoxWhiskerChart::DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  DecimalNumber v = x;
  if (data.IsSet()) data->ScaleDown(&v);
  DisplayLabel(canvas, x, y, v, kGeoLabelBelow);
}

void SprdBoxWhiskerChart::ConfigureScales() {
  if (!data.IsSet()) return;
  data->SetFirstColumnScaled(true);
  data->ApplyRowScaled();
}

bool SprdBoxWhiskerChart::HitsPoint(const GeoRect& tap, int row, int column) {
  // The rows of a column are statistics of one series, so the first one stands for the presence of
  // them all.
  if (!data.IsSet() || !data->IsPresent(0, column)) return false;
  GeoPoint p;
  PointOf(&p, row, column);
  return tap.ContainsPoint(p);
}

bool SprdBoxWhiskerChart::GetMarkedBounds(GeoRect* out) { return MarkedPointBounds(out); }

bool SprdBoxWhiskerChart::IsOutliersShown() const {
  auto* box = dynamic_cast<SprdBoxWhiskerData*>(data.Get());
  // The table's own flag is the one that counts, and the option bit is used only over another kind
  // of table. SetOutliersShown writes both to keep them in step.
  return box ? box->showOutliers : SprdChart::IsOutliersShown();
}

void SprdBoxWhiskerChart::SetOutliersShown(bool on) {
  if (auto* box = dynamic_cast<SprdBoxWhiskerData*>(data.Get())) box->showOutliers = on;
  SprdChart::SetOutliersShown(on);
}

void SprdBoxWhiskerChart::PointOf(GeoPoint* out, int row, int column) {
  // The row picks the statistic, which gives x, and the column picks the box. Column 2 is centred
  // at y = 2.5.
  out->SetXY(ValueAt(row, column), DecimalNumber(column) + Fraction(1, 2));
}

void SprdBoxWhiskerChart::DrawBox(GeoViewTransform& canvas, int column) {
  if (!data.IsSet() || !data->IsPresent(0, column)) return;
  // The box takes the middle three fifths of its unit: column 0 runs from 0.2 to 0.8 with its
  // centre line at 0.5. The gaps keep neighbouring boxes apart.
  const DecimalNumber lo = DecimalNumber(column) + Fraction(1, 5);
  const DecimalNumber hi = DecimalNumber(column + 1) - Fraction(1, 5);
  const DecimalNumber mid = (lo + hi) * Fraction(1, 2);
  DecimalNumber s[5];
  for (int k = 0; k < 5; ++k) s[k] = ValueAt(k, column);
  // Each of the five statistics gets an upright stroke of full box height. The lines after it
  // close the box between s[1] and s[3] and draw the whiskers out to s[0] and s[4], so the values
  // must be in rising order.
  for (const DecimalNumber& v : s) Segment(canvas, v, lo, v, hi);
  Segment(canvas, s[0], mid, s[1], mid);
  Segment(canvas, s[1], lo, s[3], lo);
  Segment(canvas, s[1], hi, s[3], hi);
  Segment(canvas, s[3], mid, s[4], mid);
  if (IsOutliersShown()) DrawOutliers(canvas, column, mid);
}

void SprdBoxWhiskerChart::DrawOutliers(GeoViewTransform& canvas, int column, const DecimalNumber& mid) {
  auto* box = dynamic_cast<SprdBoxWhiskerData*>(data.Get());
  const SprdBoxStats* stats = box ? box->Stats(column) : nullptr;
  if (!stats) return;
  const int n = stats->lowOutliers + stats->highOutliers;
  for (int j = 0; j < n; ++j) {
    DecimalNumber x;
    box->GetOutlier(&x, column, j);
    GeoPoint p = Point(x, mid);
    // Points outside the clip bounds are moved to the bounds before they are drawn.
    ClampPoint(&p);
    if (!box->IsBeyondFence(j, column)) {
      canvas.DrawPointSymbol(p, 2);
    } else if (canvas.View().ContainsPoint(p)) {
      // Beyond the outer fences: an open square, told apart from the filled one.
      const UiPoint s = canvas.PointToScreen(p);
      // Corners two pixels from the centre on each side make a square five pixels wide at any
      // zoom.
      const UiPoint a{static_cast<int16_t>(s.x - 2), static_cast<int16_t>(s.y - 2)};
      const UiPoint b{static_cast<int16_t>(s.x + 2), static_cast<int16_t>(s.y - 2)};
      const UiPoint c{static_cast<int16_t>(s.x + 2), static_cast<int16_t>(s.y + 2)};
      const UiPoint d{static_cast<int16_t>(s.x - 2), static_cast<int16_t>(s.y + 2)};
      canvas.DrawScreenLine(a, b);
      canvas.DrawScreenLine(b, c);
      canvas.DrawScreenLine(c, d);
      canvas.DrawScreenLine(d, a);
    }
  }
}

// ---------------------------------------------------------------- histogram

SprdHistogramChart::SprdHistogramChart(GeoFigureList* figuresList, const SprdGraphDataRef& table)
    : SprdColumnChart(figuresList, table) {
  UpdateGeometry();
}

SprdChart* SprdHistogramChart::Remake(const SprdGraphDataRef& table) const {
  return new SprdHistogramChart(figures, table);
}

void SprdHistogramChart::GetExtent(GeoRange* x, GeoRange* y) {
  DecimalNumber lo, hi, top;
  if (auto* hist = dynamic_cast<SprdHistogramData*>(data.Get())) {
    const int n = hist->GetRowCount();
    DecimalNumber unused;
    hist->BinBounds(hist->EntryBin(0), &lo, &unused);
    // The range runs from the lower edge of the first entry's bin to the upper edge of the last
    // one's. An empty table asks for entry 0 in both places, not for entry -1.
    hist->BinBounds(hist->EntryBin(n > 0 ? n - 1 : 0), &unused, &hi);
    hist->GetTopFrom(&top, 0);
  }
  x->Set(lo, hi);
  y->Set(DecimalNumber(), top);
  WidenZeroRange(y);
}

void SprdHistogramChart::DrawYTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  MbString text;
  // The counts are printed as they are, because the table's scale belongs to the measured values
  // along x.
  SprdGraphData::FormatValue(&text, y, 4);
  canvas.DrawLabel(Point(x, y), text.Text(), kGeoLabelLeft, 1);
}

void SprdHistogramChart::DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  DecimalNumber v = x;
  if (data.IsSet()) data->ScaleDown(&v);
  DisplayLabel(canvas, x, y, v, kGeoLabelBelow);
}

bool SprdHistogramChart::MakeMarkedSeriesData(SprdGraphDataRef* out) {
  int column = 0;
  if (!data.IsSet() || !MarkedColumn(&column)) return false;
  DecimalNumber start, width;
  GetBins(&start, &width);
  SprdGraphDataRef centres(
      new SprdSequenceData(data->GetRowCount(), start + Fraction(1, 2) * width, width));
  SprdGraphDataRef counts(new SprdColumnRangeData(data, column, column));
  *out = SprdGraphDataRef(new SprdJoinedData(centres, counts));
  return true;
}

void SprdHistogramChart::RecomputeRegressions(bool) {
  // The argument is ignored and the recomputation is always asked for. The geometry follows it,
  // since the bar width is taken from the bins.
  SprdChart::RecomputeRegressions(true);
  UpdateGeometry();
}

void SprdHistogramChart::PointOf(GeoPoint* out, int row, int column) {
  GeoRect bar;
  BarRect(&bar, row, column);
  out->SetXY(bar.xmin + barWidth * Fraction(1, 2), ValueAt(row, column));
}

void SprdHistogramChart::UpdateGeometry() {
  DecimalNumber start, width;
  GetBins(&start, &width);
  // The bars leave no gaps, unlike those of a column chart: with one slot a bar is as wide as its
  // bin.
  barWidth = DecDivideSafe(width, DecimalNumber(std::max(SlotCount(), 0)));
  barOffset = DecimalNumber();
}

void SprdHistogramChart::GetBins(DecimalNumber* start, DecimalNumber* width) {
  // Over another kind of table the outputs are left untouched, so callers start them at zero.
  if (auto* hist = dynamic_cast<SprdHistogramData*>(data.Get())) {
    *start = hist->BinStart();
    *width = hist->BinWidth();
  }
}

void SprdHistogramChart::SetBins(const DecimalNumber& start, const DecimalNumber& width) {
  // Only the table changes here. The stored bar width follows at the next UpdateGeometry, which
  // RecomputeRegressions runs.
  if (auto* hist = dynamic_cast<SprdHistogramData*>(data.Get())) hist->SetBinning(start, width);
}

bool SprdHistogramChart::GetBinningFlag() {
  auto* hist = dynamic_cast<SprdHistogramData*>(data.Get());
  return hist && hist->Automatic();
}

void SprdHistogramChart::BarRect(GeoRect* out, int row, int column) {
  DecimalNumber start, width;
  GetBins(&start, &width);
  auto* hist = dynamic_cast<SprdHistogramData*>(data.Get());
  // The row is an entry of the table, and the bin it stands for has to be looked up. With start 0
  // and width 10, an entry for bin 3 gives a bar from 30 to 40.
  const int bin = hist ? hist->EntryBin(row) : 0;
  const DecimalNumber x0 = start + DecimalNumber(bin) * width + barOffset;
  const DecimalNumber x1 = x0 + barWidth;
  const DecimalNumber v = ValueAt(row, column);
  if (v > DecimalNumber()) {
    out->Set(x0, DecimalNumber(), x1, v);
  } else {
    out->Set(x0, v, x1, DecimalNumber());
  }
}

void SprdHistogramChart::DrawBar(GeoViewTransform& canvas, const GeoRect& rect, int) {
  GeoRect r = rect;
  ClampRect(&r);
  // Only the outline is drawn, as left side, top and right side, and the fill pattern is ignored.
  // The lower edge is left out.
  Segment(canvas, r.xmin, r.ymin, r.xmin, r.ymax);
  Segment(canvas, r.xmin, r.ymax, r.xmax, r.ymax);
  Segment(canvas, r.xmax, r.ymax, r.xmax, r.ymin);
}

bool SprdHistogramChart::DataRange(DecimalNumber* smallest, DecimalNumber* largest) {
  auto* hist = dynamic_cast<SprdHistogramData*>(data.Get());
  return hist && hist->DataRange(smallest, largest);
}

// ---------------------------------------------------------------- graph kinds

SprdChart* MakeChart(SprdGraphData* cells, int32_t kind, GeoFigureList* figures) {
  if (!cells) return nullptr;
  // Takes hold of the cells at once. After the return, the chart's table keeps them alive.
  const SprdGraphDataRef cellRef(cells);
  if (kind < 1 || kind > 14) kind = kSprdGraphLineColumn;
  // A scatter graph needs one column for x and at least one for y. A single column is drawn
  // against its row numbers instead.
  const bool scatterOfColumns = kind == kSprdGraphScatter && cells->GetColumnCount() >= 2;
  if (kind == kSprdGraphPercentLine || kind == kSprdGraphPercentColumn || kind == kSprdGraphPercentBar)
    cells->SetRowScaled(true);
  if (kind == kSprdGraphPie || scatterOfColumns) cells->SetFirstColumnScaled(true);
  // Comes after the scaling flags, so that the values are loaded with the scaling this kind asks
  // for, and before the derived tables are built over them.
  cells->Reload();
  // Kinds without a case below draw the cells directly.
  SprdGraphDataRef table = cellRef;
  switch (kind) {
    case kSprdGraphStackedLine: table = SprdGraphDataRef(new SprdStackedLineData(cellRef)); break;
    case kSprdGraphPercentLine: table = SprdGraphDataRef(new SprdPercentLineData(cellRef)); break;
    case kSprdGraphStackedColumn:
    case kSprdGraphStackedBar: table = SprdGraphDataRef(new SprdStackedBarData(cellRef)); break;
    case kSprdGraphPercentColumn:
    case kSprdGraphPercentBar: table = SprdGraphDataRef(new SprdPercentBarData(cellRef)); break;
    case kSprdGraphPie: table = SprdGraphDataRef(new SprdPieData(cellRef)); break;
    case kSprdGraphBoxWhisker: table = SprdGraphDataRef(new SprdBoxWhiskerData(cellRef)); break;
    case kSprdGraphHistogram: table = SprdGraphDataRef(new SprdHistogramData(cellRef)); break;
    default: break;
  }
  // Stacked and percent kinds share a chart class, since the table chosen above already carries
  // the difference.
  switch (kind) {
    case kSprdGraphStackedLine:
    case kSprdGraphPercentLine: return new SprdLineChart(figures, table);
    case kSprdGraphScatter:
      if (scatterOfColumns) return new SprdScatterChart(figures, table);
      return new SprdRowScatterChart(figures, table);
    // A column graph is a line-and-column chart with bars throughout, so that single series can be
    // turned into lines later.
    case kSprdGraphColumn: return new SprdLineColumnChart(figures, table, 5);
    case kSprdGraphBar: return new SprdBarChart(figures, table);
    case kSprdGraphStackedColumn:
    case kSprdGraphPercentColumn: return new SprdStackedColumnChart(figures, table);
    case kSprdGraphStackedBar:
    case kSprdGraphPercentBar: return new SprdStackedBarChart(figures, table);
    case kSprdGraphPie: return new SprdPieChart(figures, table);
    case kSprdGraphBoxWhisker: return new SprdBoxWhiskerChart(figures, table);
    case kSprdGraphHistogram: return new SprdHistogramChart(figures, table);
    default: return new SprdLineColumnChart(figures, table, 1);
  }
}
