/*
 * Holds the behaviour that the charts of a table share: drawing series and figures, picking and
 * marking a point or figure, dragging a value, swapping a view snapshot, converting between chart
 * forms and fitting regression curves. Data flows from the graph table through PointOf to view
 * points, which are clamped and mapped to pixels. The marked label is the state most methods meet
 * at: picking returns a label, SetMarked stores it, and dragging, value readout, naming, clipboard
 * copies and regressions all read it. Drawing needs ComputeClipBounds before any clamping, and
 * BeginDrag has to run before a value is changed. Figures live in a list that the chart uses but
 * does not delete.
 */
#include "apps/spreadsheet/graph/sprd_chart.h"

#include <algorithm>

#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/measure/geo_figure_filter.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/spreadsheet/cells/bcd_format_display.h"
#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "apps/spreadsheet/graph/sprd_chart_label.h"
#include "apps/spreadsheet/graph/sprd_graph_views.h"
#include "apps/spreadsheet/graph/sprd_regression.h"
#include "apps/spreadsheet/graph/sprd_stacked_data.h"
#include "numtext/decimal_value.h"
#include "ui/mb_string.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

DecimalNumber Undefined() {
  DecimalNumber v;
  v.SetKind(kDecimalUndefined);
  return v;
}

DecimalNumber Fraction(int n, int d) { return DecimalNumber(n) / DecimalNumber(d); }

// A screen coordinate kept well inside the 16-bit range, so that the few pixels a marker
// reaches past its point cannot wrap.
int ScreenCoordinate(int v) { return std::clamp(v, -16000, 16000); }

UiPoint ScreenPoint(int x, int y) {
  return UiPoint{static_cast<int16_t>(ScreenCoordinate(x)), static_cast<int16_t>(ScreenCoordinate(y))};
}

// The value clamped into [lo, hi]; a value that is no number at all goes to lo, off the view.
DecimalNumber Clamped(const DecimalNumber& v, const DecimalNumber& lo, const DecimalNumber& hi) {
  const uint16_t kind = DecClassifyQuick(v);
  if (kind == kDecimalPlusInfinity) return hi;
  if (kind != kDecimalFinite && kind != kDecimalMinusInfinity) return lo;
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

}  // namespace

SprdChart::SprdChart(GeoFigureList* figuresList, const SprdGraphDataRef& table)
    : figures(figuresList), data(table) {
  options |= 0x0B;
  if (data.IsSet()) {
    data->SetFirstColumnScaled(false);
    data->ApplyRowScaled();
  }
}

// The drag label is a plain owned pointer, deleted here, in TakeSnapshot and in BeginDrag. The
// figure list is left alone.
SprdChart::~SprdChart() {
  delete dragLabel;
  dragLabel = nullptr;
  marked.Release();
  data.Release();
}

// ---- the replaced viewport operations

void SprdChart::WidenZeroRange(GeoRange* r) {
  // A range that is zero at both ends becomes -1 to 1, so that the view keeps a height.
  if (DecIsNearZero(r->min) && DecIsNearZero(r->max)) r->Set(DecimalNumber(-1), DecimalNumber(1));
}

void SprdChart::GetExtent(GeoRange* x, GeoRange* y) {
  const int rows = data.IsSet() ? data->GetRowCount() : 0;
  // The half row leaves room past the last point: 4 rows end at 4.5.
  x->Set(DecimalNumber(), DecimalNumber(rows) + Fraction(1, 2));
  DecimalNumber lo, hi;
  if (data.IsSet()) {
    data->GetBottomFrom(&lo, 0);
    data->GetTopFrom(&hi, 0);
  }
  y->Set(lo, hi);
  WidenZeroRange(y);
}

void SprdChart::ExpandYRange(GeoRange* range) {
  GeoViewport::ExpandYRange(range);
  const DecimalNumber d = range->max - range->min;
  // p is a fifth of the expanded range. For 2 to 10, p is 1.6, and as 2 lies below half of 10, the
  // lower end drops to -1.6 and brings the x axis into view. For 8 to 10 it stays at 8, so that
  // values close together are not squeezed flat.
  const DecimalNumber p = DecimalNumber(2) * d * Fraction(1, 10);
  if (range->min > p.UnaryMinus() && range->min < range->max * Fraction(1, 2)) range->min = p.UnaryMinus();
}

// Draws only the axes and, after them, the mark; the series and figures are left to DrawCurve.
void SprdChart::Draw(GeoViewTransform& canvas) {
  canvas.Batch(0);
  if (flags & kGeoViewAxes) DrawAxes(canvas);
  canvas.Batch(1);
  if (marked.Get()) DrawMarked(canvas, 1, marked.Get());
}

void SprdChart::DrawCurve(GeoViewTransform& canvas) {
  ComputeClipBounds(canvas);
  DrawFigures(canvas);
}

void SprdChart::DrawYTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  // Only the text is scaled back to the table's own units; the label is still placed at the scaled
  // y, where the tick is.
  DecimalNumber v = y;
  if (data.IsSet()) data->ScaleDown(&v);
  MbString text;
  SprdGraphData::FormatValue(&text, v, 4);
  GeoPoint p;
  p.SetXY(x, y);
  canvas.DrawLabel(p, text.Text(), kGeoLabelLeft, 1);
}

void SprdChart::DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  DecimalNumber v = x;
  UnscaleXValue(&v);
  char text[kBcdDisplayTextSize] = {};
  BcdFormatDisplay(&v, text, 8, 2, 1);
  GeoPoint p;
  p.SetXY(x, y);
  canvas.DrawLabel(p, text, kGeoLabelBelow, 1);
}

MbString SprdChart::ValueText(const DecimalNumber& x, const DecimalNumber& y, const DecimalNumber&) {
  SprdChartMarkedLabel* label = MarkedValue();
  // Bit 0 asks for the x text and bit 1 for the y text. Without a marked value that can be edited,
  // parts is 0 and the result is empty.
  const int32_t parts =
      label && data.IsSet() && data->IsEditable(label->row, label->column) ? ReadoutParts() : 0;
  DecimalNumber vx = x, vy = y;
  const int kind = data.IsSet() ? data->GetKind() : 0;
  // The values of the two percent tables are shown as they are, without scaling back.
  if (data.IsSet() && kind != kSprdDataPercentLine && kind != kSprdDataPercentBar) {
    const int32_t graph = GetGraphKind();
    // These graph kinds have their values along x, so the two scale-downs trade places.
    if (graph == 6 || graph == 9 || graph == 10) {
      data->ScaleDown(&vx);
      data->FirstColumnScaleDown(&vy);
    } else {
      data->FirstColumnScaleDown(&vx);
      data->ScaleDown(&vy);
    }
  }
  MbString out, part;
  if (parts & 1) {
    SprdGraphData::FormatValue(&part, vx, 4);
    out.Append(part);
  }
  if ((parts & 3) == 3) out.AppendCStr(",");
  if (parts & 2) {
    SprdGraphData::FormatValue(&part, vy, 4);
    out.Append(part);
  }
  return out;
}

// ---- the chart's own virtual operations

bool SprdChart::MakeMarkedSeriesData(SprdGraphDataRef* out) {
  if (!data.IsSet()) return false;
  // The series is the marked value's column, or the only series if nothing is marked. With several
  // series and no marked value the choice is open, so the method fails and leaves out untouched.
  // MarkedColumn chooses in the same way, and the two must agree, because AddRegression fits this
  // data but files the curve under that column.
  int column = 0;
  if (SprdChartMarkedLabel* label = MarkedValue()) {
    column = label->column;
  } else if (SeriesCount() == 1) {
    column = FirstSeries();
  } else {
    return false;
  }
  SprdGraphDataRef rows(new SprdRowNumberData(data->GetRowCount()));
  // The result has the row numbers first and the series after them, so a fit takes the row number
  // as its x.
  SprdGraphDataRef series(new SprdColumnRangeData(data, column, column));
  *out = SprdGraphDataRef(new SprdJoinedData(rows, series));
  return true;
}

void SprdChart::ConfigureScales() {
  if (!data.IsSet()) return;
  data->SetFirstColumnScaled(false);
  data->ApplyRowScaled();
}

int SprdChart::SeriesCount() { return data.IsSet() ? data->GetColumnCount() : 0; }

bool SprdChart::IsPresent(int row, int column) { return data.IsSet() && data->IsPresent(row, column); }

MbString SprdChart::MarkedName() {
  if (SprdChartMarkedLabel* label = MarkedValue()) return label->Text(1);
  GeoFigure* figure = MarkedFigure();
  if (!figure) return MbString();
  // A regression curve names itself; any other figure by its label.
  return figure->KindCode() == 101 ? figure->NameText() : figure->GetLabel();
}

// Tries the marked value first, then the table's points and last the figures. When the tap hits
// what is already marked, same is set and the existing label comes back, not a new one. The
// chart's mark is not changed here; storing the result is up to the caller through SetMarked.
GeoMeasure* SprdChart::Pick(const GeoRect& tap, const GeoRect& pixels, bool* same) {
  *same = false;
  if (!data.IsSet()) return nullptr;
  SprdChartMarkedLabel* label = MarkedValue();
  if (label && IsOwnLabel(label) && HitsMarked(tap, label->row, label->column)) {
    *same = true;
    return label;
  }
  const int columns = data->GetColumnCount();
  // Every handle is tried before the first point, so a handle wins even where a point of an
  // earlier series lies under the same tap.
  for (int pass = 0; pass < 2; ++pass) {
    for (int c = FirstSeries(); c < columns; ++c) {
      const int rows = data->GetRowCountOf(c);
      for (int r = 0; r < rows; ++r) {
        if (pass == 0 ? HitsHandle(tap, r, c) : HitsPoint(tap, r, c)) {
          ClearFigureLabels();
          return new SprdChartMarkedLabel(data, r, c, LabelKind());
        }
      }
    }
  }
  if (!figures) return nullptr;
  ClearFigureLabels();
  GeoFigureFilter filter(figures, kGeoPickAll);
  // The pixel tap gives the figures' tolerance: half its width.
  const DecimalNumber halfWidth = (pixels.xmax - pixels.xmin) / DecimalNumber(2);
  // A tap 10 pixels wide gives a tolerance of 5; one 200 wide is held at 64.
  GeoFigure* figure = filter.PickAt(tap, std::clamp(halfWidth.ToIntSaturated(), 0, 64));
  if (!figure) return nullptr;
  figure->SetAttributeBits(kGeoAttrLabelShown, true);
  // The figure's label is switched back on before this test, because ClearFigureLabels has just
  // switched it off for the marked figure too.
  if (MarkedFigure() == figure) {
    *same = true;
    return marked.Get();
  }
  // The measurement of a figure is that of the selection: the figure alone.
  GeoFigureListIter it(*figures);
  for (GeoFigure* f = it.Next(); f; f = it.Next()) f->SetAttributeBits(kGeoAttrSelected, f == figure);
  return filter.GeoMeasureChoose();
}

// By default no tap hits a point or a handle, so Pick falls through to the figures. HitsValuePoint
// is the test for a chart whose points lie where PointOf puts them.
bool SprdChart::HitsPoint(const GeoRect&, int, int) { return false; }
bool SprdChart::HitsHandle(const GeoRect&, int, int) { return false; }

void SprdChart::DrawMarked(GeoViewTransform& canvas, int32_t mode, GeoMeasure* label) {
  SprdChartMarkedLabel* value = SprdAsValueLabel(label);
  if (value) {
    // A label of another table has a row and column that mean nothing here, so it draws no mark.
    if (IsOwnLabel(value) && IsPresent(value->row, value->column)) {
      GeoPoint p;
      PointOf(&p, value->row, value->column);
      canvas.DrawIconAt(p, mode, 3);
    }
    return;
  }
  GeoFigure* figure = label ? label->Figure(0) : nullptr;
  if (figure && figure->IsVisible() && !figure->IsDeleted()) figure->DrawMark(canvas, mode);
}

bool SprdChart::GetMarkedBounds(GeoRect*) { return false; }

void SprdChart::DragMarked(const DecimalNumber&, const DecimalNumber& dy, const DecimalNumber&) {
  // Only the vertical move counts. The curves are not refitted during the drag, but the mark is
  // dropped if its cell no longer holds a value.
  MoveMarked(dy);
  RecomputeRegressions(false);
}

// Trades the current view with the saved one, and the dragged value with its start value, so that
// a second call brings the first state back. One snapshot therefore serves both directions.
void SprdChart::SwapWithSnapshot() {
  std::swap(view, savedView);
  std::swap(viewAxesMode, savedAxesMode);
  if (!dragLabel) return;
  const DecimalNumber current = dragLabel->GetValue();
  dragLabel->SetValue(dragStartValue);
  dragStartValue = current;
  if (dragLabel->kind == 1) {
    const DecimalNumber x = dragLabel->GetXValue();
    dragLabel->SetXValue(dragStartX);
    dragStartX = x;
  }
}

// Dropping the drag label ties the snapshot to the view alone: until the next BeginDrag,
// SwapWithSnapshot changes no value.
void SprdChart::TakeSnapshot() {
  delete dragLabel;
  dragLabel = nullptr;
  savedView = view;
  savedAxesMode = viewAxesMode;
}

void SprdChart::SetOutliersShown(bool on) {
  options = static_cast<uint16_t>(on ? (options | kSprdChartOutliers) : (options & ~kSprdChartOutliers));
}

void SprdChart::RecomputeRegressions(bool recompute) {
  if (recompute && figures) {
    // Asked before the first update, so the updates cannot change the answer. Only the last curve
    // is then updated with true, after all the others are done.
    const bool showLast = SprdRegressionStatisticsShown();
    SprdRegressionCurve* last = nullptr;
    for (SprdRegressionCurve* curve : Curves()) {
      curve->Update(false);
      last = curve;
    }
    if (showLast && last) last->Update(true);
  }
  SprdChartMarkedLabel* label = MarkedValue();
  if (label && IsOwnLabel(label) && !IsPresent(label->row, label->column)) marked.Release();
}

SprdChart* SprdChart::ToClustered() const {
  if (!data.IsSet()) return nullptr;
  SprdGraphDataRef cells;
  // The new chart is built from the cell source and not from data itself, which may already be a
  // stacked or percent table; ToStacked and To100Stacked wrap the same source. The caller owns the
  // result, which is null without a table or when Remake gives none.
  data->GetCellSource(&cells);
  SprdChart* chart = Remake(cells);
  if (chart) chart->CopyStateFrom(*this);
  return chart;
}

SprdChart* SprdChart::ToStacked() const {
  if (!data.IsSet()) return nullptr;
  SprdGraphDataRef cells;
  data->GetCellSource(&cells);
  SprdChart* chart = Remake(SprdGraphDataRef(new SprdStackedLineData(cells)));
  if (chart) chart->CopyStateFrom(*this);
  return chart;
}

SprdChart* SprdChart::To100Stacked() const {
  if (!data.IsSet()) return nullptr;
  SprdGraphDataRef cells;
  data->GetCellSource(&cells);
  SprdChart* chart = Remake(SprdGraphDataRef(new SprdPercentLineData(cells)));
  if (chart) chart->CopyStateFrom(*this);
  return chart;
}

SprdChart* SprdChart::Clone() const {
  // Passes on the same table reference, unlike the conversions above, so the table is not rebuilt.
  SprdChart* chart = Remake(data);
  if (chart) chart->CopyStateFrom(*this);
  return chart;
}

void SprdChart::PointOf(GeoPoint* out, int, int) { out->SetXY(DecimalNumber(), DecimalNumber()); }

void SprdChart::StoreState(SprdGraphState* state) {
  if (data.IsSet()) data->GetGraphSource(&state->source);
  state->graphKind = GetStoredKind();
  state->optionBits = options;
  // A curve is stored only as its kind and series column; RebuildRegressions fits it again from
  // the data.
  const std::vector<SprdRegressionCurve*> curves = Curves();
  state->SetRegressionCount(static_cast<int>(curves.size()));
  for (size_t i = 0; i < curves.size(); ++i)
    state->SetRegression(static_cast<int>(i), static_cast<uint32_t>(curves[i]->RegressionKind()),
                         curves[i]->SeriesColumn());
  GetBins(&state->binStart, &state->binWidth);
  // Bit 2 of the stored options follows the binning flag, whatever options itself holds there.
  state->optionBits = static_cast<uint16_t>(GetBinningFlag() ? (state->optionBits | 0x0004)
                                                             : (state->optionBits & ~0x0004));
}

void SprdChart::ViewToDisplay(DecimalNumber* a, DecimalNumber* b, DecimalNumber* c, DecimalNumber* d) {
  if (!data.IsSet()) return;
  data->FirstColumnScaleDown(a);
  data->FirstColumnScaleDown(b);
  data->ScaleDown(c);
  data->ScaleDown(d);
}

void SprdChart::ViewFromDisplay(DecimalNumber* a, DecimalNumber* b, DecimalNumber* c, DecimalNumber* d) {
  if (!data.IsSet()) return;
  data->FirstColumnScaleUp(a);
  data->FirstColumnScaleUp(b);
  data->ScaleUp(c);
  data->ScaleUp(d);
  // Limits entered in reverse, such as 10 and -10, are put in ascending order; the swap waits
  // until both are scaled, so that it compares the values the view will use.
  if (*a > *b) std::swap(*a, *b);
  if (*c > *d) std::swap(*c, *d);
}

// ---- non-virtual operations

void SprdChart::CopyStateFrom(const SprdChart& other) {
  // Only the two low option bits and the outlier option are taken over; the other bits stay as the
  // new chart set them. The mark, the drag label and the figures are not copied.
  options = static_cast<uint16_t>((options & ~0x0003) | (other.options & 0x0003));
  SetOutliersShown(other.IsOutliersShown());
  savedView = other.savedView;
  savedAxesMode = other.savedAxesMode;
  view = other.view;
  viewAxesMode = other.viewAxesMode;
}

void SprdChart::ComputeClipBounds(const GeoViewTransform& canvas) {
  // The bounds reach one full view past each edge: a view from 0 to 10 gives -10 to 20. A clamped
  // point thus stays off the screen, while its coordinates stay small enough to map to pixels.
  // ClampPoint and ClampRect use whatever was computed last, so each drawing has to start here.
  const GeoRect& v = canvas.View();
  const DecimalNumber w = v.xmax - v.xmin, h = v.ymax - v.ymin;
  clipXMin = v.xmin - w;
  clipXMax = v.xmax + w;
  clipYMin = v.ymin - h;
  clipYMax = v.ymax + h;
}

void SprdChart::ClampPoint(GeoPoint* p) const {
  p->x = Clamped(p->x, clipXMin, clipXMax);
  p->y = Clamped(p->y, clipYMin, clipYMax);
}

void SprdChart::ClampRect(GeoRect* r) const {
  r->xmin = Clamped(r->xmin, clipXMin, clipXMax);
  r->xmax = Clamped(r->xmax, clipXMin, clipXMax);
  r->ymin = Clamped(r->ymin, clipYMin, clipYMax);
  r->ymax = Clamped(r->ymax, clipYMin, clipYMax);
}

void SprdChart::DrawSeriesLine(GeoViewTransform& canvas, int column) {
  if (!data.IsSet()) return;
  const bool markers = (options & kSprdChartMarkers) != 0, lines = (options & kSprdChartLines) != 0;
  // Each point is mapped to its pixel once, for its marker and for both of its segments. A
  // segment whose ends lie within the clip bounds goes to the screen as those pixels (the
  // screen cuts it to the target); any other goes to the canvas as it is, to be clipped there.
  struct Mapped {
    GeoPoint p;
    UiPoint s{};
    bool inBounds = false;
  };
  // Also draws the marker, so it must run just once for each present row.
  auto map = [&](int row) {
    Mapped m;
    PointOf(&m.p, row, column);
    GeoPoint clamped = m.p;
    ClampPoint(&clamped);
    // A point that clamping moved, including one whose coordinate is no number, is out of bounds.
    m.inBounds = clamped.x == m.p.x && clamped.y == m.p.y;
    m.s = canvas.PointToScreen(clamped);
    if (markers) DrawMarkerAt(canvas, column, clamped, m.s);
    return m;
  };
  Mapped prev;
  bool prevPresent = IsPresent(0, column);
  if (prevPresent) prev = map(0);
  const int rows = data->GetRowCount();
  for (int r = 1; r < rows; ++r) {
    const bool present = IsPresent(r, column);
    Mapped cur;
    if (present) {
      cur = map(r);
      if (prevPresent && lines) {
        if (prev.inBounds && cur.inBounds) {
          canvas.DrawScreenLine(prev.s, cur.s);
        } else {
          GeoPointPair segment;
          segment.FromPoints(prev.p, cur.p);
          canvas.DrawSegment(segment);
        }
      }
    }
    // An absent row breaks the line: with rows 0, 1 and 3 present, only 0 to 1 is joined, and row
    // 3 gets just its marker.
    prev = cur;
    prevPresent = present;
  }
}

// For points that have not been clamped or mapped yet; DrawSeriesLine has both results at hand and
// calls DrawMarkerAt directly.
void SprdChart::DrawMarker(GeoViewTransform& canvas, int column, const GeoPoint& point) {
  GeoPoint p = point;
  ClampPoint(&p);
  DrawMarkerAt(canvas, column, p, canvas.PointToScreen(p));
}

void SprdChart::DrawMarkerAt(GeoViewTransform& canvas, int column, const GeoPoint& p, UiPoint s) {
  // The second remainder keeps the shape in 0 to 6 for a negative column too: column 8 gives 1 and
  // column -1 gives 6.
  const int shape = ((column % 7) + 7) % 7;
  if (shape == 0) {
    canvas.DrawPointSymbol(p, 2);
    return;
  }
  const int px = ScreenCoordinate(s.x), py = ScreenCoordinate(s.y);
  auto line = [&](int x0, int y0, int x1, int y1) {
    canvas.DrawScreenLine(ScreenPoint(px + x0, py + y0), ScreenPoint(px + x1, py + y1));
  };
  auto triangle = [&](int x0, int y0, int x1, int y1, int x2, int y2) {
    line(x0, y0, x1, y1);
    line(x1, y1, x2, y2);
    line(x2, y2, x0, y0);
  };
  // Shape 1 is a plus, 2 a diagonal cross, and 3 to 6 are triangles whose tips point in four
  // different directions.
  switch (shape) {
    case 1:
      line(-2, 0, 2, 0);
      line(0, -2, 0, 2);
      break;
    case 2:
      line(-2, -2, 2, 2);
      line(-2, 2, 2, -2);
      break;
    case 3:
      triangle(0, 2, -3, -1, 3, -1);
      break;
    case 4:
      triangle(0, -2, -3, 1, 3, 1);
      break;
    case 5:
      triangle(2, 0, -1, -3, -1, 3);
      break;
    default:
      triangle(-2, 0, 1, -3, 1, 3);
      break;
  }
}

int SprdChart::FillPattern(int column) { return ((column % 7) + 7) % 7; }

void SprdChart::MoveMarked(const DecimalNumber& delta) {
  SprdChartMarkedLabel* label = MarkedValue();
  if (!label || !IsOwnLabel(label) || !data->IsEditable(label->row, label->column)) return;
  // Has to come before SetValue, since it records the old value. It runs on each move, so the
  // start value is the one before the latest move.
  BeginDrag();
  data->SetValue(label->row, label->column, ValueAt(label->row, label->column) + delta);
}

void SprdChart::BeginDrag() {
  delete dragLabel;
  dragLabel = nullptr;
  SprdChartMarkedLabel* label = MarkedValue();
  if (!label) return;
  // A copy, so that the snapshot still refers to the dragged cell after the mark moves elsewhere.
  dragLabel = new SprdChartMarkedLabel(*label);
  dragStartValue = label->GetValue();
  if (label->kind == 1) dragStartX = label->GetXValue();
}

void SprdChart::SetMarked(GeoMeasure* label) {
  if (label) {
    marked = label;
  } else {
    marked.Release();
  }
}

// Row 0 merely stands for the column here; the mark serves to tell MarkedColumn and
// MakeMarkedSeriesData which series is meant.
void SprdChart::MarkSeries(int column) { SetMarked(new SprdChartMarkedLabel(data, 0, column, 0)); }

bool SprdChart::IsOwnLabel(GeoMeasure* label) const {
  SprdChartMarkedLabel* value = SprdAsValueLabel(label);
  // Compares table identity, not contents: a label made for another table with equal values is not
  // this chart's own.
  return value && value->data.Get() == data.Get();
}

bool SprdChart::MarkedColumn(int* column) {
  if (SprdChartMarkedLabel* label = MarkedValue()) {
    *column = label->column;
    return true;
  }
  if (SeriesCount() == 1) {
    *column = FirstSeries();
    return true;
  }
  return false;
}

bool SprdChart::DeleteMarkedFigure() {
  GeoFigure* figure = MarkedFigure();
  if (!figure || !figures) return false;
  GeoFigureListIter it(*figures);
  // The selection is cleared on all figures first, then only the marked one gets the delete mark
  // that DeleteMarked acts on.
  for (GeoFigure* f = it.Next(); f; f = it.Next()) f->SetAttributeBits(kGeoAttrSelected, false);
  figure->SetAttributeBits(kGeoAttrLabelShown, false);
  figure->SetStateBits(kGeoStateDeleteMark, true);
  figures->DeleteMarked();
  // The label measures a figure that has just been deleted, so it must go as well.
  marked.Release();
  return true;
}

bool SprdChart::DeleteAllFigures() {
  if (!figures) return false;
  bool any = false;
  GeoFigureListIter it(*figures);
  for (GeoFigure* f = it.Next(); f; f = it.Next()) {
    f->SetAttributeBits(kGeoAttrSelected | kGeoAttrLabelShown, false);
    f->SetStateBits(kGeoStateDeleteMark, true);
    any = true;
  }
  if (!any) return false;
  figures->DeleteMarked();
  // A marked value does not depend on the figures and survives; a figure's measurement is
  // released.
  if (marked.Get() && !MarkedValue()) marked.Release();
  return true;
}

bool SprdChart::MarkedPoint(DecimalNumber* x, DecimalNumber* y) {
  SprdChartMarkedLabel* label = MarkedValue();
  if (!label) return false;
  GeoPoint p;
  PointOf(&p, label->row, label->column);
  *x = p.x;
  *y = p.y;
  return true;
}

int32_t SprdChart::EditableParts() {
  SprdChartMarkedLabel* label = MarkedValue();
  if (!label || !data.IsSet() || !data->IsEditable(label->row, label->column)) return 0;
  return ReadoutParts();
}

bool SprdChart::IsValueMarked() const { return MarkedValue() != nullptr; }

bool SprdChart::HasLineOptions() const {
  const int32_t kind = GetGraphKind();
  // Kind 12 has line options only if at least one of its series is drawn as a line.
  return (kind >= 1 && kind <= 4) || (kind == 12 && HasLineSeries());
}

void SprdChart::SetMarkersShown(bool on) {
  options = static_cast<uint16_t>(on ? (options | kSprdChartMarkers) : (options & ~kSprdChartMarkers));
}

void SprdChart::SetLinesShown(bool on) {
  options = static_cast<uint16_t>(on ? (options | kSprdChartLines) : (options & ~kSprdChartLines));
}

// Builds a clipboard item from a copy of the marked value or a fresh measurement of the marked
// figure, and returns null when neither can be had. In the figure case the selection is left on
// that figure alone.
SprdChartClipItem* SprdChart::MakeClipItem() const {
  GeoMeasure* copy = nullptr;
  if (SprdChartMarkedLabel* label = MarkedValue()) {
    copy = new SprdChartMarkedLabel(*label);
  } else if (GeoFigure* figure = MarkedFigure(); figure && figures) {
    // A figure's measurement is made afresh for the figure alone: the copy the clipboard keeps.
    GeoFigureListIter it(*figures);
    for (GeoFigure* f = it.Next(); f; f = it.Next()) f->SetAttributeBits(kGeoAttrSelected, f == figure);
    copy = GeoFigureFilter(figures, kGeoPickAll).GeoMeasureChoose();
  }
  if (!copy) return nullptr;
  NodeRef node;
  copy->BuildNode(&node);
  return new SprdChartClipItem(node, copy);
}

GeoFigure* SprdChart::MarkedFigure() const {
  GeoMeasure* label = marked.Get();
  if (!label || SprdAsValueLabel(label)) return nullptr;
  GeoFigure* figure = label->Figure(0);
  // The list is asked before the figure is handed out, because a label can still point to a figure
  // that the list no longer holds.
  return figure && figures && figures->Contains(figure) ? figure : nullptr;
}

void SprdChart::AddFigure(GeoFigure* figure) {
  if (!figure) return;
  // Keeps the low 13 state bits, clears the top three and sets bit 14: 0xE123 becomes 0x4123.
  figure->SetState(static_cast<uint16_t>((figure->State() & 0x1FFF) | 0x4000));
  if (figures) figures->Add(figure);
}

SprdChartMarkedLabel* SprdChart::MarkedValue() const { return SprdAsValueLabel(marked.Get()); }

DecimalNumber SprdChart::ValueAt(int row, int column) {
  // A position outside the table gives an undefined value instead of being read.
  if (!data.IsSet() || !data->Inside(row, column)) return Undefined();
  DecimalNumber v;
  data->GetValue(&v, row, column);
  return v;
}

void SprdChart::DrawPointSeries(GeoViewTransform& canvas) {
  // The bounds must be set before DrawSeriesLine clamps its points. Figures come last and so lie
  // over the series.
  ComputeClipBounds(canvas);
  const int columns = data.IsSet() ? data->GetColumnCount() : 0;
  for (int c = FirstSeries(); c < columns; ++c) DrawSeriesLine(canvas, c);
  DrawFigures(canvas);
}

bool SprdChart::HitsValuePoint(const GeoRect& tap, int row, int column) {
  if (!IsPresent(row, column)) return false;
  GeoPoint p;
  PointOf(&p, row, column);
  return tap.ContainsPoint(p);
}

bool SprdChart::MarkedPointBounds(GeoRect* out) {
  SprdChartMarkedLabel* label = MarkedValue();
  if (!label) return false;
  GeoPoint p;
  PointOf(&p, label->row, label->column);
  // The bounds are a rectangle of no size, with both corners on the marked point.
  out->SetFromCorners(p, p);
  return true;
}

void SprdChart::DrawFigures(GeoViewTransform& canvas) {
  if (figures) figures->DrawAll(canvas);
}

void SprdChart::ClearFigureLabels() {
  if (!figures) return;
  GeoFigureListIter it(*figures);
  for (GeoFigure* f = it.Next(); f; f = it.Next()) f->SetAttributeBits(kGeoAttrLabelShown, false);
}

// ---- filled shapes on the screen

void SprdFillScreenRect(GeoViewTransform& canvas, const UiRect& rect, int pattern) {
  UiObject* target = canvas.Target();
  UiScreen* screen = UiGetScreen();
  if (!target || !screen) return;
  UiRect r = UiRect::Of(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                        std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
  // The clip is narrowed to the bar so that tiles reaching past its edges are cut off, and it has
  // to be put back on every path.
  const UiRect saved = target->clipRect;
  target->clipRect.IntersectWith(r);
  const UiRect area = target->clipRect;
  if (!area.IsEmpty()) {
    // Tiles on the screen's 8-pixel grid, so that neighbouring bars line their patterns up.
    const UiBitmap* tile = UiScreen::FillPattern(pattern);
    // A left edge of 13 starts the tiles at 8, and one of -3 starts them at -8; the added 8 makes
    // the remainder positive for negative coordinates.
    const int x0 = area.left - (((area.left % 8) + 8) % 8), y0 = area.top - (((area.top % 8) + 8) % 8);
    for (int y = y0; y <= area.bottom; y += 8)
      for (int x = x0; x <= area.right; x += 8)
        screen->DrawBitmap(target, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, tile, false,
                           kUiReplace);
  }
  // Restored before the frame is drawn, so the frame is cut only by the target's own clip.
  target->clipRect = saved;
  Brush frame;
  screen->Rectangle(target, r, frame, 1, kUiReplace);
}

void SprdFillScreenSector(GeoViewTransform& canvas, int cx, int cy, int r, int from, int to, int pattern) {
  UiObject* target = canvas.Target();
  UiScreen* screen = UiGetScreen();
  if (!target || !screen || r < 1) return;
  Brush brush;
  // Any pattern number is brought into 0 to 8, so -1 becomes 8.
  brush.fill = static_cast<uint8_t>(((pattern % 9) + 9) % 9);
  brush.flags = Brush::kFill;
  screen->Arc(target, cx, cy, r, static_cast<float>(from), static_cast<float>(to), brush, 1, kUiReplace);
}

// ---- regression curves

bool (*g_sprdRegressionStatisticsShown)() = nullptr;

// While no function is installed, the statistics count as not shown.
bool SprdRegressionStatisticsShown() { return g_sprdRegressionStatisticsShown && g_sprdRegressionStatisticsShown(); }

// Lists the curves in the order of the figure list, which decides which one counts as the last.
// The kind code test is what makes the cast valid, and deleted figures are skipped because they
// can still be in the list.
std::vector<SprdRegressionCurve*> SprdChart::Curves() const {
  std::vector<SprdRegressionCurve*> out;
  if (!figures) return out;
  GeoFigureListIter it(*figures);
  for (GeoFigure* f = it.Next(); f; f = it.Next())
    if (f->KindCode() == 101 && !f->IsDeleted()) out.push_back(static_cast<SprdRegressionCurve*>(f));
  return out;
}

SprdRegressionCurve* SprdChart::AddRegression(int kind, bool showStatistics) {
  SprdGraphDataRef series;
  if (!figures || !MakeMarkedSeriesData(&series)) return nullptr;
  SprdRegressionModel* model = SprdMakeRegressionModel(kind, series);
  if (!model) return nullptr;
  // An invalid model is deleted here. A valid one is handed to the curve, and the curve is deleted
  // if the list refuses it, so on failure nothing is left behind and the result is null.
  if (!model->IsValid()) {
    delete model;
    return nullptr;
  }
  auto* curve = new SprdRegressionCurve(model, showStatistics);
  int column = 0;
  if (MarkedColumn(&column)) curve->seriesColumn = column;
  curve->SetUndoState(kGeoUndoCreated);
  if (!figures->Add(curve)) {
    delete curve;
    return nullptr;
  }
  return curve;
}

bool SprdChart::HasRegression(int kind) { return FindRegression(kind) != nullptr; }

SprdRegressionCurve* SprdChart::FindRegression(int kind) {
  int column = 0;
  // Looks only at the marked series, and a hidden curve does not count as present.
  if (!MarkedColumn(&column)) return nullptr;
  for (SprdRegressionCurve* curve : Curves())
    if (curve->SeriesColumn() == column && curve->RegressionKind() == kind && curve->IsVisible()) return curve;
  return nullptr;
}

int SprdChart::RegressionStatus() {
  // The last curve's model has the first say, and its nonzero code is returned as it is. With no
  // curve, or with a visible one whose check gave 0, the table decides between 3 and 0.
  const std::vector<SprdRegressionCurve*> curves = Curves();
  if (!curves.empty()) {
    SprdRegressionCurve* last = curves.back();
    if (last->Model()) {
      if (const int code = last->Model()->Check()) return code;
    }
    // A fit that failed although the points sufficed.
    if (!last->IsVisible()) return 1499;
  }
  return data.IsSet() && data->AnyNumber() != 0 ? 3 : 0;
}

void SprdChart::RebuildRegressions(const SprdGraphState& state) {
  const int n = state.RegressionCount();
  for (int i = 0; i < n; ++i) {
    const SprdRegression entry = state.GetRegression(i);
    // AddRegression finds its series through the mark, so each series is marked before its fit. An
    // entry whose model cannot be made or is not valid adds no curve, and the others still follow.
    MarkSeries(entry.series);
    AddRegression(static_cast<int>(entry.kind), false);
  }
  // The marks were only a means to choose the series, so the last one is removed; with no stored
  // regressions the present mark is kept.
  if (n > 0) SetMarked(nullptr);
}
