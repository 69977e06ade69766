// SprdChart: the chart base of the spreadsheet graphs. A chart is a geometry viewport (the
// coordinate system of a figure view) that draws the rows and columns of one data table, the
// figures of the graph window over it, and the mark of the one marked value; it answers taps,
// drags a marked value back into its cell and keeps one undo step.
//
// The viewport operations a chart replaces keep the geometry's names: GetExtent gives the
// chart's default ranges, ExpandYRange (and through it ExpandXRange) pads a range, Draw draws
// the background (axes and the mark) and DrawCurve the chart's content.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/measure/geo_measure.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "apps/spreadsheet/graph/sprd_graph_data.h"

class GeoFigure;
class GeoFigureList;
class SprdChartClipItem;
class SprdChartMarkedLabel;
class SprdGraphState;
class SprdRegressionCurve;

// Whether the recomputed regressions show the last one's statistics: the graph window installs
// the test (its statistics flag, the result window beside it, the sheet's repetition on).
extern bool (*g_sprdRegressionStatisticsShown)();
bool SprdRegressionStatisticsShown();

// The option word: bit 0 markers, bit 1 lines, bit 3 outliers shown (all charts but the
// box-and-whisker chart, which keeps the flag in its table), bit 4 the pie chart.
constexpr uint16_t kSprdChartMarkers = 0x0001;
constexpr uint16_t kSprdChartLines = 0x0002;
constexpr uint16_t kSprdChartOutliers = 0x0008;
constexpr uint16_t kSprdChartPie = 0x0010;

class SprdChart : public GeoViewport {
 public:
  // Takes a reference to data; figures is not owned and may be null. Options 0x0B.
  SprdChart(GeoFigureList* figures, const SprdGraphDataRef& data);
  ~SprdChart() override;

  // ---- the replaced viewport operations
  // The default ranges of the category charts: x (0, rows + 0.5), y from the values, (-1, 1)
  // when both ends are near zero.
  void GetExtent(GeoRange* x, GeoRange* y) override;
  // The viewport's widening, then a minimum that lies a little above zero is lowered below it.
  void ExpandYRange(GeoRange* range) override;
  // Axes (flag bit 0) in one drawing group, then the mark of the marked value.
  void Draw(GeoViewTransform& canvas) override;
  // The chart's own content; every class ends with the figures.
  using GeoViewport::DrawCurve;
  void DrawCurve(GeoViewTransform& canvas) override;
  void DrawYTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) override;
  void DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) override;
  // A new chart of the same class over the same table and figure list, with this one's state.
  SprdChart* Clone() const override;
  // A new chart of the same class (and series kinds) over table, without this one's state.
  virtual SprdChart* Remake(const SprdGraphDataRef& table) const = 0;
  // The read-out of the marked value at (x, y); tolerance is the value size of one pixel.
  virtual MbString ValueText(const DecimalNumber& x, const DecimalNumber& y, const DecimalNumber& tolerance);

  // ---- the chart's own virtual operations
  virtual int32_t LabelKind() const { return 0; }
  // The table of the marked series for the regression commands; false when none is named.
  virtual bool MakeMarkedSeriesData(SprdGraphDataRef* out);
  virtual void ConfigureScales();
  virtual int SeriesCount();
  virtual bool IsPresent(int row, int column);
  virtual MbString MarkedName();
  // The label of what the tap hits (null when nothing); *same set when it is the marked one.
  // The caller owns a label it does not keep (its count is 0).
  virtual GeoMeasure* Pick(const GeoRect& tap, const GeoRect& pixels, bool* same);
  virtual bool HitsPoint(const GeoRect& tap, int row, int column);
  virtual bool HitsHandle(const GeoRect& tap, int row, int column);
  virtual bool HitsMarked(const GeoRect& tap, int row, int column) { return HitsPoint(tap, row, column); }
  virtual void DrawMarked(GeoViewTransform& canvas, int32_t mode, GeoMeasure* label);
  virtual bool GetMarkedBounds(GeoRect* out);
  virtual void DragMarked(const DecimalNumber& dx, const DecimalNumber& dy, const DecimalNumber& dz);
  virtual bool IsClusteredColumn() const { return false; }
  virtual bool HasLineSeries() const { return false; }
  virtual bool ValuesOnYAxis() const { return true; }
  virtual void SwapWithSnapshot();
  virtual void TakeSnapshot();
  virtual bool IsOutliersShown() const { return (options & kSprdChartOutliers) != 0; }
  virtual void SetOutliersShown(bool on);
  virtual void RecomputeRegressions(bool recompute);
  virtual SprdChart* ToClustered() const;
  virtual SprdChart* ToStacked() const;
  virtual SprdChart* To100Stacked() const;
  virtual int32_t ReadoutParts() const { return 2; }
  virtual void PointOf(GeoPoint* out, int row, int column);
  virtual int FirstSeries() const { return 0; }
  virtual void UpdateGeometry() {}
  virtual int32_t GetGraphKind() const { return 0; }
  virtual int32_t GetStoredKind() const { return GetGraphKind(); }
  virtual void StoreState(SprdGraphState* state);
  virtual void UnscaleXValue(DecimalNumber* /*value*/) {}
  virtual void ViewToDisplay(DecimalNumber* a, DecimalNumber* b, DecimalNumber* c, DecimalNumber* d);
  virtual void ViewFromDisplay(DecimalNumber* a, DecimalNumber* b, DecimalNumber* c, DecimalNumber* d);
  virtual void GetBins(DecimalNumber* /*start*/, DecimalNumber* /*width*/) {}
  virtual void SetBins(const DecimalNumber& /*start*/, const DecimalNumber& /*width*/) {}
  virtual bool GetBinningFlag() { return false; }

  // ---- non-virtual operations
  // The curve of a regression number through the marked series, added to the figure list;
  // null when no series is named, the number is none or the points do not suffice.
  SprdRegressionCurve* AddRegression(int kind, bool showStatistics);
  // The marked series already shows a curve of this number.
  bool HasRegression(int kind);
  // The marked series' shown regression of the kind, or null.
  SprdRegressionCurve* FindRegression(int kind);
  // After a regression: the last curve's Check, 1499 for a curve whose fit failed; without a
  // curve 3 when the table holds a number, else 0.
  int RegressionStatus();
  // The stored (number, column) pairs made into curves again, in their order.
  void RebuildRegressions(const SprdGraphState& state);
  // The live regression curves of the figure list, in list order.
  std::vector<SprdRegressionCurve*> Curves() const;
  void CopyStateFrom(const SprdChart& other);
  void ComputeClipBounds(const GeoViewTransform& canvas);
  void ClampPoint(GeoPoint* p) const;
  void ClampRect(GeoRect* r) const;
  void DrawSeriesLine(GeoViewTransform& canvas, int column);
  void DrawMarker(GeoViewTransform& canvas, int column, const GeoPoint& point);
  // The toolkit pattern of a column's bars: seven, by column mod 7.
  static int FillPattern(int column);
  void MoveMarked(const DecimalNumber& delta);
  void BeginDrag();
  // label (or null) becomes the marked object; the chart takes a reference.
  void SetMarked(GeoMeasure* label);
  void MarkSeries(int column);
  bool IsOwnLabel(GeoMeasure* label) const;
  bool MarkedColumn(int* column);
  bool DeleteMarkedFigure();
  bool DeleteAllFigures();
  bool MarkedPoint(DecimalNumber* x, DecimalNumber* y);
  int32_t EditableParts();
  bool IsValueMarked() const;
  bool HasLineOptions() const;
  void SetMarkersShown(bool on);
  void SetLinesShown(bool on);
  void ToggleOutliersShown() { SetOutliersShown(!IsOutliersShown()); }
  // A copy of the marked object for the clipboard; null when nothing is marked.
  SprdChartClipItem* MakeClipItem() const;
  // Adds a pasted figure as a new one of the list.
  void AddFigure(GeoFigure* figure);

  // The marked value label of this chart; null when none (or a figure's label is marked).
  SprdChartMarkedLabel* MarkedValue() const;
  // The figure of a marked figure label (a measurement of one of the chart's figures); null
  // when a value or nothing is marked.
  GeoFigure* MarkedFigure() const;
  GeoMeasure* Marked() const { return marked.Get(); }
  SprdGraphData* Table() const { return data.Get(); }
  GeoFigureList* Figures() const { return figures; }
  // The table's value, undefined when it is absent.
  DecimalNumber ValueAt(int row, int column);

  GeoFigureList* figures = nullptr;
  SprdGraphDataRef data;
  MeasureRef marked;
  SprdChartMarkedLabel* dragLabel = nullptr;
  DecimalNumber dragStartValue;
  DecimalNumber dragStartX;
  DecimalNumber clipXMin, clipXMax, clipYMin, clipYMax;
  uint16_t options = 0;
  GeoRect view;
  int32_t viewAxesMode = 0;
  GeoRect savedView;
  int32_t savedAxesMode = 0;

 protected:
  // A marker at a point already clamped and mapped to its pixel s.
  void DrawMarkerAt(GeoViewTransform& canvas, int column, const GeoPoint& p, UiPoint s);
  // The point charts: clip bounds, every series from FirstSeries as a line, the figures.
  void DrawPointSeries(GeoViewTransform& canvas);
  // Present and the tap holds PointOf, borders included.
  bool HitsValuePoint(const GeoRect& tap, int row, int column);
  // Both corners at PointOf of the marked value label; false without one.
  bool MarkedPointBounds(GeoRect* out);
  // Draws the figure list (every live figure).
  void DrawFigures(GeoViewTransform& canvas);
  // Marks the figure list: label-shown bits cleared.
  void ClearFigureLabels();
  // Each of the two ranges (-1, 1) when both of its ends are near zero.
  static void WidenZeroRange(GeoRange* r);
};

// Filled bars and sectors on the screen of a drawing surface's target: the pattern fill of a
// rectangle of pixels, cut to the target.
void SprdFillScreenRect(GeoViewTransform& canvas, const UiRect& rect, int pattern);
// A filled sector about (cx, cy), angles in degrees counter-clockwise from the right.
void SprdFillScreenSector(GeoViewTransform& canvas, int cx, int cy, int r, int from, int to, int pattern);
