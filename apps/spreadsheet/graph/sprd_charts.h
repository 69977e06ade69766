// The chart classes of the spreadsheet graphs (line, scatter, column, bar, stacked,
// line-and-column, pie, box-and-whisker and histogram) and MakeChart, which makes the chart
// of a graph kind over the graph's cell table.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/spreadsheet/graph/sprd_chart.h"

// The fourteen graph kinds.
enum SprdGraphKind : int32_t {
  // These numbers travel as plain int32_t values: MakeChart takes one, and several classes below
  // return theirs from GetGraphKind as a literal, such as 5 for columns or 11 for the pie.
  // Renumbering an entry here without changing those literals would make a chart report another
  // kind.
  kSprdGraphLine = 1,
  kSprdGraphStackedLine = 2,
  kSprdGraphPercentLine = 3,
  kSprdGraphScatter = 4,
  kSprdGraphColumn = 5,
  kSprdGraphBar = 6,
  kSprdGraphStackedColumn = 7,
  kSprdGraphPercentColumn = 8,
  kSprdGraphStackedBar = 9,
  kSprdGraphPercentBar = 10,
  kSprdGraphPie = 11,
  kSprdGraphLineColumn = 12,
  kSprdGraphBoxWhisker = 13,
  kSprdGraphHistogram = 14,
};

// ---- the point charts

// Clustered, stacked and 100% stacked lines: the variants differ only in their table.
class SprdLineChart : public SprdChart {
 public:
  SprdLineChart(GeoFigureList* figures, const SprdGraphDataRef& data) : SprdChart(figures, data) {}
  // An override of one DrawCurve hides the base class's other overloads of that name, so each
  // class here that overrides it also brings them back with a using declaration. Dropping that
  // declaration breaks calls to the other overloads through the derived type.
  void DrawCurve(GeoViewTransform& canvas) override { DrawPointSeries(canvas); }
  using SprdChart::DrawCurve;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  bool HitsPoint(const GeoRect& tap, int row, int column) override { return HitsValuePoint(tap, row, column); }
  bool GetMarkedBounds(GeoRect* out) override { return MarkedPointBounds(out); }
  bool HasLineSeries() const override { return true; }
  void PointOf(GeoPoint* out, int row, int column) override;
  // One class serves kinds 1, 2 and 3, so the answer cannot be a literal here as it is in the
  // single-kind charts.
  int32_t GetGraphKind() const override;
};

// Each value at (row + 1, value).
class SprdRowScatterChart : public SprdChart {
 public:
  SprdRowScatterChart(GeoFigureList* figures, const SprdGraphDataRef& data) : SprdChart(figures, data) {}
  void DrawCurve(GeoViewTransform& canvas) override { DrawPointSeries(canvas); }
  using SprdChart::DrawCurve;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  bool HitsPoint(const GeoRect& tap, int row, int column) override { return HitsValuePoint(tap, row, column); }
  bool GetMarkedBounds(GeoRect* out) override { return MarkedPointBounds(out); }
  // The x value comes from the position in the table, not from a cell: a 7 in row 0 becomes the
  // point (1, 7), and a 9 in row 1 becomes (2, 9).
  void PointOf(GeoPoint* out, int row, int column) override;
  // SprdScatterChart returns 4 as well, so the kind alone does not tell which of the two scatter
  // classes a chart belongs to.
  int32_t GetGraphKind() const override { return 4; }
  int32_t GetStoredKind() const override { return 4; }
};

// Column 0 holds the x values; every further column is a series of y values.
class SprdScatterChart : public SprdChart {
 public:
  SprdScatterChart(GeoFigureList* figures, const SprdGraphDataRef& data);
  // Here x is data from column 0 rather than a row number, so the x range depends on the cells and
  // not on how many rows there are.
  void GetExtent(GeoRange* x, GeoRange* y) override;
  void DrawCurve(GeoViewTransform& canvas) override { DrawPointSeries(canvas); }
  using SprdChart::DrawCurve;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  int32_t LabelKind() const override { return 1; }
  bool MakeMarkedSeriesData(SprdGraphDataRef* out) override;
  void ConfigureScales() override;
  int SeriesCount() override;
  bool IsPresent(int row, int column) override;
  bool HitsPoint(const GeoRect& tap, int row, int column) override { return HitsValuePoint(tap, row, column); }
  bool GetMarkedBounds(GeoRect* out) override { return MarkedPointBounds(out); }
  void DragMarked(const DecimalNumber& dx, const DecimalNumber& dy, const DecimalNumber& dz) override;
  int32_t ReadoutParts() const override { return 3; }
  void PointOf(GeoPoint* out, int row, int column) override;
  // Column 0 is the x column, so series numbering starts at 1. In a table of three columns the
  // series are columns 1 and 2, and a loop starting at 0 would treat the x values as a series.
  int FirstSeries() const override { return 1; }
  int32_t GetGraphKind() const override { return 4; }
  void UnscaleXValue(DecimalNumber* value) override;
};

// ---- the bar family: each row a group of bars centred on row + 1

class SprdColumnChart : public SprdChart {
 public:
  // This constructor also runs as the base step of every derived bar chart. During that step
  // virtual calls resolve to this class: SlotCount would give the number of columns even for a
  // stacked chart, whose own answer is 1. Anything that depends on an override has to be worked
  // out after the derived constructor has taken over.
  SprdColumnChart(GeoFigureList* figures, const SprdGraphDataRef& data);
  void GetExtent(GeoRange* x, GeoRange* y) override;
  void DrawCurve(GeoViewTransform& canvas) override;
  using SprdChart::DrawCurve;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  bool HitsPoint(const GeoRect& tap, int row, int column) override;
  bool HitsHandle(const GeoRect& tap, int row, int column) override;
  bool GetMarkedBounds(GeoRect* out) override;
  // The sideways, stacked and histogram classes turn this off again. SprdLineColumnChart does not,
  // so it reports true even when some or all of its series are lines.
  bool IsClusteredColumn() const override { return true; }
  // The three conversions are const: this chart stays as it is and the result is handed back as a
  // separate pointer.
  SprdChart* ToClustered() const override;
  SprdChart* ToStacked() const override;
  SprdChart* To100Stacked() const override;
  void PointOf(GeoPoint* out, int row, int column) override;
  void UpdateGeometry() override;
  int32_t GetGraphKind() const override { return 5; }

  // ---- the family's own operations
  virtual void BarRect(GeoRect* out, int row, int column);
  // A hook for how a bar looks, separate from BarRect, which settles where it lies; the histogram
  // replaces both, the stacked and sideways charts only BarRect.
  virtual void DrawBar(GeoViewTransform& canvas, const GeoRect& rect, int pattern);
  // The number of bars standing side by side in one group: three columns give three slots. The
  // result can be 0, without a table or in a line-and-column chart that has only lines, so a
  // division by it needs a guard.
  virtual int SlotCount() { return data.IsSet() ? data->GetColumnCount() : 0; }
  // Every column has a bar of its own here, so the slot is the column number. A class that leaves
  // some columns out of the group has to map them instead.
  virtual int SlotOf(int column) { return column; }

  void DrawSeriesItems(GeoViewTransform& canvas, int column);

  // Neighbouring groups are centred one unit apart, so with n slots a bar wider than 1/n makes
  // groups overlap; for three series the limit is one third.
  DecimalNumber barWidth;
  DecimalNumber barOffset;

 protected:
  // The bar test shared by the family: the bar holds the tap's centre, or the handle is hit.
  bool HitsBar(const GeoRect& tap, int row, int column);
  // The vertical classes' rectangle turned on its side.
  static void Transpose(GeoRect* r);
};

// A vertical bar chart turned on its side: the values along x, the categories
// along y. Plain and stacked bars differ only in the chart they turn.
template <typename Upright>
class SprdSideways : public Upright {
 public:
  using Upright::Upright;
  // Upright is a dependent base class, so the bodies of these members must reach inherited names
  // through this-> or Upright::, otherwise the compiler does not look them up there.
  void GetExtent(GeoRange* x, GeoRange* y) override;
  void DrawYTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) override;
  void DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) override;
  // Refuses without touching the output argument, so a caller must test the result before using
  // the table.
  bool MakeMarkedSeriesData(SprdGraphDataRef*) override { return false; }
  void DragMarked(const DecimalNumber& dx, const DecimalNumber& dy, const DecimalNumber& dz) override;
  bool IsClusteredColumn() const override { return false; }
  bool ValuesOnYAxis() const override { return false; }
  // Bars have their own kinds, 6, 9 and 10 against 5, 7 and 8 for columns, so the conversions are
  // separate from the upright ones.
  SprdChart* ToClustered() const override;
  SprdChart* ToStacked() const override;
  SprdChart* To100Stacked() const override;
  int32_t ReadoutParts() const override { return 1; }
  void PointOf(GeoPoint* out, int row, int column) override;
  // The upright rectangle with its axes exchanged: one spanning x 0.8 to 1.2 and y 0 to 5 becomes
  // x 0 to 5 and y 0.8 to 1.2. The group of row 0 is then centred on y = 1.
  void BarRect(GeoRect* out, int row, int column) override;
};

// Stops each including file from instantiating the members itself; one source file must hold the
// matching explicit instantiation definition or linking fails. Turning another upright class on
// its side needs the same pair.
extern template class SprdSideways<SprdColumnChart>;

class SprdBarChart : public SprdSideways<SprdColumnChart> {
 public:
  using SprdSideways::SprdSideways;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  // Needed because the inherited answer is 5, which would make a bar chart pass for a column
  // chart.
  int32_t GetGraphKind() const override { return 6; }
};

class SprdStackedColumnChart : public SprdColumnChart {
 public:
  SprdStackedColumnChart(GeoFigureList* figures, const SprdGraphDataRef& data);
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  bool IsClusteredColumn() const override { return false; }
  void PointOf(GeoPoint* out, int row, int column) override;
  // Plain and 100% stacked columns, kinds 7 and 8, share this class, so the kind is not a literal.
  int32_t GetGraphKind() const override;
  // Bars of one row share the same place and differ in height range: values 2 and 3 give one bar
  // from 0 to 2 and the next from 2 to 5. A bar's position therefore depends on the columns before
  // it.
  void BarRect(GeoRect* out, int row, int column) override;
  // All series of a row stand on one another, so a group is one bar wide. SlotOf is still the
  // inherited one and returns the column number, so it is not an index below this count.
  int SlotCount() override { return 1; }
};

extern template class SprdSideways<SprdStackedColumnChart>;

class SprdStackedBarChart : public SprdSideways<SprdStackedColumnChart> {
 public:
  using SprdSideways::SprdSideways;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  int32_t GetGraphKind() const override;
};

// Each series drawn either as columns or as a line.
class SprdLineColumnChart : public SprdColumnChart {
 public:
  // kind 5 draws every series as columns, any other kind as lines.
  SprdLineColumnChart(GeoFigureList* figures, const SprdGraphDataRef& data, int32_t kind);
  // The series kinds taken from isColumn (count entries; missing ones are lines).
  SprdLineColumnChart(GeoFigureList* figures, const SprdGraphDataRef& data, const int32_t* isColumn,
                      int count);
  void DrawCurve(GeoViewTransform& canvas) override;
  using SprdChart::DrawCurve;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  bool HitsPoint(const GeoRect& tap, int row, int column) override;
  bool HitsHandle(const GeoRect& tap, int row, int column) override;
  // A marked item is grabbed by its handle alone, not by the whole area of its bar.
  bool HitsMarked(const GeoRect& tap, int row, int column) override { return HitsHandle(tap, row, column); }
  bool HasLineSeries() const override;
  SprdChart* ToStacked() const override;
  SprdChart* To100Stacked() const override;
  void PointOf(GeoPoint* out, int row, int column) override;
  int32_t GetGraphKind() const override { return 12; }
  int32_t GetStoredKind() const override;
  void StoreState(SprdGraphState* state) override;
  // Only column series take up room in a group; lines do not. With four series of which two are
  // lines, the group is two bars wide.
  int SlotCount() override { return columnSeriesCount; }
  // Closes the gaps that line series would leave: with flags 1, 0, 1 the columns 0 and 2 share the
  // two slots of the group.
  int SlotOf(int column) override;

  void Recount();
  void SetColumnKind(int column, bool isColumnSeries);
  // With no column series left, SlotCount is 0.
  void AllLines();
  void MakeMarkedColumn();
  void MakeMarkedLine();
  bool IsColumnSeries(int column) const;

  // slotOf and columnSeriesCount both follow from isColumn. After any change to the flags they
  // must be brought up to date before SlotCount or SlotOf is used, or bars are placed for the old
  // mix of series.
  std::vector<int32_t> slotOf;
  int32_t columnSeriesCount = 0;
  // Held as int32_t to match the array the constructor takes; a vector of bool has no plain
  // element array to copy to or from.
  std::vector<int32_t> isColumn;
};

// ---- the pie of column 0: slices clockwise from 12 o'clock on the unit disc

class SprdPieChart : public SprdChart {
 public:
  SprdPieChart(GeoFigureList* figures, const SprdGraphDataRef& data);
  void GetExtent(GeoRange* x, GeoRange* y) override;
  // The qualified call goes straight to GeoViewport's version and bypasses the one in SprdChart.
  // The box-and-whisker chart does the same.
  void ExpandYRange(GeoRange* range) override { GeoViewport::ExpandYRange(range); }
  void DrawCurve(GeoViewTransform& canvas) override;
  using SprdChart::DrawCurve;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  MbString ValueText(const DecimalNumber& x, const DecimalNumber& y, const DecimalNumber& tolerance) override;
  void ConfigureScales() override;
  bool MakeMarkedSeriesData(SprdGraphDataRef*) override { return false; }
  bool HitsPoint(const GeoRect& tap, int row, int column) override;
  bool GetMarkedBounds(GeoRect* out) override;
  void DragMarked(const DecimalNumber& dx, const DecimalNumber& dy, const DecimalNumber& dz) override;
  bool ValuesOnYAxis() const override { return false; }
  // The pie has state beyond the base class's, its rotation, so both snapshot methods are
  // overridden. A snapshot has to be taken before a swap can bring back a meaningful earlier
  // rotation.
  void SwapWithSnapshot() override;
  void TakeSnapshot() override;
  int32_t ReadoutParts() const override { return 3; }
  void PointOf(GeoPoint* out, int row, int column) override;
  int32_t GetGraphKind() const override { return 11; }

  // The pattern of a slice's row among this many slices.
  static int SlicePattern(int row, int slices);
  void DrawSlice(GeoViewTransform& canvas, int row, int pattern);
  void DrawSector(GeoViewTransform& canvas, int row, int from, int to, int pattern);
  bool IsEmptySlice(int row);
  int CountSlices();
  // Angles run clockwise from the top, unlike the usual counter-clockwise angle from the positive
  // x axis: the point (1, 0) lies a quarter turn in, not at zero. For values 1, 1 and 2 the first
  // slice ends there and the second ends at the bottom.
  bool HitsSlice(const GeoPoint& p, int row);
  // False when refused.
  bool ValueForPoint(const GeoPoint& p, int row, const DecimalNumber& tolerance, DecimalNumber* out);
  // Changing one value also changes the total, so a share does not translate to a value in direct
  // proportion. If the other slices total 6, a quarter of the pie needs 2, and no finite value
  // gives a full turn. Check the result before reading the output.
  bool SliceValueAt(const DecimalNumber& boundary, int row, DecimalNumber* out);
  DecimalNumber PercentOf(const DecimalNumber& value, int row, int column);

  DecimalNumber rotation;
  DecimalNumber savedRotation;

 private:
  // The cumulative boundary before the slice (0 for row 0).
  DecimalNumber PreviousBoundary(int row);
};

// ---- the statistics charts

class SprdBoxWhiskerChart : public SprdChart {
 public:
  SprdBoxWhiskerChart(GeoFigureList* figures, const SprdGraphDataRef& data);
  void GetExtent(GeoRange* x, GeoRange* y) override;
  void ExpandYRange(GeoRange* range) override { GeoViewport::ExpandYRange(range); }
  void DrawCurve(GeoViewTransform& canvas) override;
  using SprdChart::DrawCurve;
  // Values run along x and the vertical direction only separates the boxes, so there are no y
  // numbers to print.
  void DrawYTickLabel(GeoViewTransform&, const DecimalNumber&, const DecimalNumber&) override {}
  void DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) override;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  bool MakeMarkedSeriesData(SprdGraphDataRef*) override { return false; }
  void ConfigureScales() override;
  bool HitsPoint(const GeoRect& tap, int row, int column) override;
  bool GetMarkedBounds(GeoRect* out) override;
  // A box summarises a whole column, so a drag has no single cell to change and is ignored.
  void DragMarked(const DecimalNumber&, const DecimalNumber&, const DecimalNumber&) override {}
  bool ValuesOnYAxis() const override { return false; }
  bool IsOutliersShown() const override;
  void SetOutliersShown(bool on) override;
  int32_t ReadoutParts() const override { return 0; }
  void PointOf(GeoPoint* out, int row, int column) override;
  int32_t GetGraphKind() const override { return 13; }
  // Both conversions leave their four arguments as they are, so view and display values are the
  // same for this chart. They must stay inverse to each other if either gains a body.
  void ViewToDisplay(DecimalNumber*, DecimalNumber*, DecimalNumber*, DecimalNumber*) override {}
  void ViewFromDisplay(DecimalNumber*, DecimalNumber*, DecimalNumber*, DecimalNumber*) override {}

  void DrawBox(GeoViewTransform& canvas, int column);
  void DrawOutliers(GeoViewTransform& canvas, int column, const DecimalNumber& mid);
};

class SprdHistogramChart : public SprdColumnChart {
 public:
  SprdHistogramChart(GeoFigureList* figures, const SprdGraphDataRef& data);
  void GetExtent(GeoRange* x, GeoRange* y) override;
  void DrawYTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) override;
  void DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) override;
  SprdChart* Remake(const SprdGraphDataRef& table) const override;
  bool MakeMarkedSeriesData(SprdGraphDataRef* out) override;
  // The bars stand for bins of one set of values, not for series side by side.
  bool IsClusteredColumn() const override { return false; }
  void RecomputeRegressions(bool recompute) override;
  void PointOf(GeoPoint* out, int row, int column) override;
  void UpdateGeometry() override;
  int32_t GetGraphKind() const override { return 14; }
  // The start and width fix every bin edge: with start 10 and width 5, the bins begin at 10, 15,
  // 20 and so on.
  void GetBins(DecimalNumber* start, DecimalNumber* width) override;
  // New bins can move any value to a different bar, so counts and extent worked out for the old
  // bins no longer hold. A width of 0 would leave nothing to count into.
  void SetBins(const DecimalNumber& start, const DecimalNumber& width) override;
  bool GetBinningFlag() override;
  void BarRect(GeoRect* out, int row, int column) override;
  void DrawBar(GeoViewTransform& canvas, const GeoRect& rect, int pattern) override;

  // The two outputs are to be used only when the result is true.
  bool DataRange(DecimalNumber* smallest, DecimalNumber* largest);
};

// The chart of a graph kind over the graph's cell table, with the cell table's options set
// first; kind 12 and any number outside 1 to 14 give the line-and-column chart of lines.
SprdChart* MakeChart(SprdGraphData* cells, int32_t kind, GeoFigureList* figures);
