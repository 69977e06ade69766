// The spreadsheet charts on the memory screen: ranges, drawing checked pixel by pixel,
// picking, dragging and undo, the graph kinds, the value labels, and a randomized run of
// every kind over tables and views of any content.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "apps/spreadsheet/graph/sprd_chart_label.h"
#include "apps/spreadsheet/graph/sprd_charts.h"
#include "apps/spreadsheet/graph/sprd_stacked_data.h"
#include "apps/spreadsheet/graph/sprd_stats_tables.h"
#include "math2d/nodes/math_node.h"
#include "sprd_graph_test_util.h"
#include "ui/screen_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

DecimalNumber ChN(double v) { return SprdTestNumber(v); }

GeoRect ChBox(double xmin, double ymin, double xmax, double ymax) {
  GeoRect r;
  r.Set(ChN(xmin), ChN(ymin), ChN(xmax), ChN(ymax));
  return r;
}

double ChD(const DecimalNumber& v) { return SprdTestDouble(v); }

// A table that logs the option calls MakeChart makes on a cell table, and the first read.
class LoggingTable : public SprdFixedTable {
 public:
  using SprdFixedTable::SprdFixedTable;
  void SetRowScaled(bool flag) override {
    log.push_back(flag ? "row+" : "row-");
    rowScaled = flag;
  }
  void SetFirstColumnScaled(bool flag) override {
    log.push_back(flag ? "first+" : "first-");
    firstColumnScaled = flag;
  }
  bool Reload() override {
    log.push_back("reload");
    return false;
  }
  void GetValue(DecimalNumber* out, int row, int column) override {
    if (!read) log.push_back("read");
    read = true;
    SprdFixedTable::GetValue(out, row, column);
  }
  std::vector<std::string> log;
  bool firstColumnScaled = false;
  bool rowScaled = false;
  bool read = false;
};

// A figure that only counts how often it is drawn.
class CountingFigure : public GeoFigure {
 public:
  uint32_t TypeCode() const override { return 7; }
  void Draw(GeoViewTransform&) override { ++draws; }
  int draws = 0;
};

// The screen with a target of (0, 0)-(160, 100): the view x 0..16, y -5..5 gives ten
// pixels a unit, x 0 at pixel 0 and y 0 at pixel row 50.
class SprdChartTest : public ScreenTest {
 public:
  SprdChartTest() : ScreenTest(UiRect::Of(0, 0, 160, 100)) {}

  std::unique_ptr<GeoViewTransform> Canvas(const GeoRect& view) {
    return std::make_unique<GeoViewTransform>(&root, view, false);
  }
  std::unique_ptr<GeoViewTransform> Canvas() { return Canvas(ChBox(0, -5, 16, 5)); }

  static SprdFixedTable* Table(int rows, int columns, std::vector<double> values) {
    return new SprdFixedTable(rows, columns, std::move(values));
  }

  // The chart's content alone (no axes), on a cleared screen.
  void DrawContent(SprdChart& chart, GeoViewTransform& canvas) {
    Draw([&] {
      screen.FillRows(0, 159, 0, 0, 240, kUiReplace);
      chart.DrawCurve(canvas);
    });
  }

  bool Px(int x, int y) { return screen.GetPixel(x, y) != 0; }

  // The bounding box of the set pixels; empty (right < left) when none.
  UiRect Bounds() {
    int l = 1000, t = 1000, r = -1, b = -1;
    for (const auto& [x, y] : SetPixels(screen)) {
      l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    }
    return UiRect::Of(l, t, r, b);
  }

  int SetIn(int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) n += Px(x, y);
    return n;
  }

  GeoFigureList figures;
};

}}  // namespace

// ---------------------------------------------------------------- ranges

TEST_F(SprdChartTest, RangesOfEmptyZeroAndScatterTables) {
  SprdLineChart empty(&figures, SprdGraphDataRef(Table(0, 1, {})));
  GeoRange x, y;
  empty.GetExtent(&x, &y);
  EXPECT_EQ(ChD(x.min), 0);
  EXPECT_EQ(ChD(x.max), 0.5);
  EXPECT_EQ(ChD(y.min), -1);
  EXPECT_EQ(ChD(y.max), 1);
  // Only the axes and the figures: the content of an empty table is the figures alone.
  auto* figure = new CountingFigure;
  figures.Add(figure);
  auto canvas = Canvas();
  DrawContent(empty, *canvas);
  EXPECT_EQ(CountSet(screen), 0);
  EXPECT_EQ(figure->draws, 1);
  Draw([&] { empty.Draw(*canvas); });
  EXPECT_GT(CountSet(screen), 0);

  SprdLineChart zeros(nullptr, SprdGraphDataRef(Table(3, 2, {0, 0, 0, 0, 0, 0})));
  zeros.GetExtent(&x, &y);
  EXPECT_EQ(ChD(x.max), 3.5);
  EXPECT_EQ(ChD(y.min), -1);
  EXPECT_EQ(ChD(y.max), 1);

  SprdScatterChart scatter(nullptr, SprdGraphDataRef(Table(3, 3, {100, 1, -7, 300, 2, 5, 200, 3, 4})));
  scatter.GetExtent(&x, &y);
  // A column's bottom and top take in zero, as every range of the tables does.
  EXPECT_EQ(ChD(x.min), 0);
  EXPECT_EQ(ChD(x.max), 300);
  EXPECT_EQ(ChD(y.min), -7);
  EXPECT_EQ(ChD(y.max), 5);

  // The padding: (0, 10) widens to (-1.5, 11.5), whose minimum lies above -2.6 and below the
  // half of the maximum, so it drops to -2.6.
  GeoRange r;
  r.Set(ChN(0), ChN(10));
  zeros.ExpandYRange(&r);
  EXPECT_NEAR(ChD(r.min), -2.6, 1e-12);
  EXPECT_NEAR(ChD(r.max), 11.5, 1e-12);
  // A pie keeps the viewport's widening only.
  SprdPieChart pie(nullptr, SprdGraphDataRef(new SprdPieData(SprdGraphDataRef(Table(1, 1, {1})))));
  r.Set(ChN(0), ChN(10));
  pie.ExpandYRange(&r);
  EXPECT_NEAR(ChD(r.min), -1.5, 1e-12);
}

// ---------------------------------------------------------------- drawing

TEST_F(SprdChartTest, MissingValueBreaksTheLine) {
  SprdLineChart chart(nullptr, SprdGraphDataRef(Table(5, 1, {1, 1, NAN, 1, 1})));
  chart.SetMarkersShown(false);
  auto canvas = Canvas();
  DrawContent(chart, *canvas);
  // y = 1 is pixel row 40; the rows sit at x 1, 2, (3), 4, 5.
  EXPECT_TRUE(Px(10, 40) && Px(20, 40) && Px(40, 40) && Px(50, 40));
  EXPECT_EQ(SetIn(21, 35, 39, 45), 0) << Picture(screen, UiRect::Of(0, 30, 60, 50));
  EXPECT_EQ(SetIn(0, 0, 159, 39) + SetIn(0, 41, 159, 99), 0);
}

TEST_F(SprdChartTest, SevenMarkerShapesByColumn) {
  // One row, seven series at y 3, 2, ... -3: each marker at pixel (10, 20 + 10 c).
  SprdLineChart chart(nullptr, SprdGraphDataRef(Table(1, 7, {3, 2, 1, 0, -1, -2, -3})));
  auto canvas = Canvas();
  DrawContent(chart, *canvas);
  struct Case {
    int column;
    std::vector<std::pair<int, int>> set, clear;
  };
  const std::vector<Case> cases = {
      {0, {{0, 0}}, {{-3, 0}, {0, -3}}},
      {1, {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {0, 0}}, {{-2, -2}, {2, 2}}},
      {2, {{-2, -2}, {2, 2}, {-2, 2}, {2, -2}, {0, 0}}, {{0, -2}, {-2, 0}}},
      {3, {{0, 2}, {-3, -1}, {3, -1}, {0, -1}}, {{0, -2}, {0, 0}}},
      {4, {{0, -2}, {-3, 1}, {3, 1}, {0, 1}}, {{0, 2}, {0, 0}}},
      {5, {{2, 0}, {-1, -3}, {-1, 3}, {-1, 0}}, {{-2, 0}, {0, 0}}},
      {6, {{-2, 0}, {1, -3}, {1, 3}, {1, 0}}, {{2, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    const int px = 10, py = 20 + 10 * c.column;
    const std::string picture = Picture(screen, UiRect::Of(5, py - 4, 15, py + 4));
    for (const auto& [dx, dy] : c.set) {
      EXPECT_TRUE(Px(px + dx, py + dy)) << "column " << c.column << " (" << dx << "," << dy << ")\n" << picture;
    }
    for (const auto& [dx, dy] : c.clear) {
      EXPECT_FALSE(Px(px + dx, py + dy)) << "column " << c.column << " (" << dx << "," << dy << ")\n" << picture;
    }
  }
}

TEST_F(SprdChartTest, BarsOfOneSeriesAndNegativeValues) {
  SprdColumnChart chart(nullptr, SprdGraphDataRef(Table(2, 1, {3, -2})));
  EXPECT_EQ(ChD(chart.barWidth), 0.5);
  GeoRect bar;
  chart.BarRect(&bar, 0, 0);
  EXPECT_EQ(ChD(bar.xmin), 0.75);
  EXPECT_EQ(ChD(bar.xmax), 1.25);
  EXPECT_EQ(ChD(bar.ymin), 0);
  EXPECT_EQ(ChD(bar.ymax), 3);
  chart.BarRect(&bar, 1, 0);
  EXPECT_EQ(ChD(bar.ymin), -2);
  EXPECT_EQ(ChD(bar.ymax), 0);
  auto canvas = Canvas();
  DrawContent(chart, *canvas);
  // Row 0: x 7.5 to 12.5, y 0 to 3 (pixel rows 20 to 50); row 1: x 17.5 to 22.5, y -2 to 0.
  EXPECT_EQ(SetIn(0, 0, 14, 99) > 0, true);
  EXPECT_EQ(SetIn(0, 0, 6, 99) + SetIn(13, 0, 16, 99), 0) << Picture(screen, UiRect::Of(0, 15, 30, 75));
  EXPECT_EQ(SetIn(7, 0, 12, 19), 0);
  EXPECT_TRUE(Px(7, 30) && Px(12, 30) && Px(10, 20) && Px(10, 50));
  EXPECT_EQ(SetIn(17, 0, 22, 49) + SetIn(17, 71, 22, 99), 0) << Picture(screen, UiRect::Of(0, 15, 30, 75));
  EXPECT_TRUE(Px(17, 60) && Px(22, 60) && Px(20, 70) && Px(20, 50));

  // Three series: bars a quarter wide from 0.625, 0.875 and 1.125.
  SprdColumnChart three(nullptr, SprdGraphDataRef(Table(1, 3, {1, 1, 1})));
  EXPECT_EQ(ChD(three.barWidth), 0.25);
  EXPECT_EQ(ChD(three.barOffset), 0.125);
  const double starts[3] = {0.625, 0.875, 1.125};
  for (int c = 0; c < 3; ++c) {
    three.BarRect(&bar, 0, c);
    EXPECT_EQ(ChD(bar.xmin), starts[c]);
  }
}

TEST_F(SprdChartTest, PieSlicesZeroTablesAndZoom) {
  // One slice: the whole disc, in two sectors; radius 40 about pixel (80, 50).
  auto pieOf = [](std::vector<double> values) {
    const int rows = static_cast<int>(values.size());
    return SprdGraphDataRef(new SprdPieData(SprdGraphDataRef(new SprdFixedTable(rows, 1, std::move(values)))));
  };
  auto canvas = Canvas(ChBox(-2, -1.25, 2, 1.25));
  auto* figure = new CountingFigure;
  figures.Add(figure);
  SprdPieChart one(&figures, pieOf({5, 0}));
  EXPECT_EQ(one.CountSlices(), 1);
  DrawContent(one, *canvas);
  EXPECT_EQ(figure->draws, 1);
  // Every quarter of the disc is filled (the pattern sets about half of its pixels).
  const int quarters[4][4] = {{81, 11, 110, 49}, {50, 11, 79, 49}, {50, 51, 79, 89}, {81, 51, 110, 89}};
  for (const auto& q : quarters) {
    EXPECT_GT(SetIn(q[0], q[1], q[2], q[3]), 200) << Picture(screen, UiRect::Of(36, 6, 124, 94));
  }
  EXPECT_EQ(SetIn(0, 0, 38, 99) + SetIn(122, 0, 159, 99), 0);

  // Two slices of a quarter and three quarters: the quarter lies between 12 and 3 o'clock.
  SprdPieChart two(nullptr, pieOf({1, 3}));
  DrawContent(two, *canvas);
  const int upperRight = SetIn(82, 12, 110, 48), upperLeft = SetIn(50, 12, 78, 48);
  EXPECT_GT(upperRight, 100);
  EXPECT_GT(upperLeft, 100);

  // Ten slices: patterns 0 to 7, 0, 1 (the last must not meet the first in its pattern);
  // nine slices: 0 to 8.
  const int ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
  for (int r = 0; r < 10; ++r) EXPECT_EQ(SprdPieChart::SlicePattern(r, 10), ten[r]);
  for (int r = 0; r < 9; ++r) EXPECT_EQ(SprdPieChart::SlicePattern(r, 9), r);

  SprdPieChart zeros(&figures, pieOf({0, 0, 0}));
  DrawContent(zeros, *canvas);
  EXPECT_EQ(CountSet(screen), 0);
  EXPECT_EQ(figure->draws, 2);

  // More than 10000 pixels a unit: nothing at all, not even the figures.
  auto zoomed = Canvas(ChBox(0, 0, 0.01, 0.01));
  DrawContent(one, *zoomed);
  EXPECT_EQ(CountSet(screen), 0);
  EXPECT_EQ(figure->draws, 2);
}

TEST_F(SprdChartTest, BoxPlotsOutliersAndEmptyColumns) {
  // Column 0: 10, 20, ..., 90; column 1: 30..70 and the outlier 150; column 2 empty. View x
  // 0..160 and y 0..10: one pixel a unit across, ten up; y 0 at pixel row 100.
  std::vector<double> v;
  const double c0[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  const double c1[9] = {30, 40, 50, 50, 50, 60, 70, 60, 150};
  for (int r = 0; r < 9; ++r) {
    v.push_back(c0[r]);
    v.push_back(c1[r]);
    v.push_back(NAN);
  }
  auto* box = new SprdBoxWhiskerData(SprdGraphDataRef(Table(9, 3, v)));
  SprdBoxWhiskerChart chart(nullptr, SprdGraphDataRef(box));
  const SprdBoxStats* s1 = box->Stats(1);
  ASSERT_NE(s1, nullptr);
  ASSERT_GT(s1->lowOutliers + s1->highOutliers, 0);
  auto canvas = Canvas(ChBox(0, 0, 160, 10));
  DrawContent(chart, *canvas);
  // Column 0 from y 0.2 to 0.8 (rows 98 to 92), whiskers at 0.5 (row 95); column 1 from 1.2
  // to 1.8 (rows 88 to 82).
  EXPECT_TRUE(Px(10, 92) && Px(10, 98) && Px(15, 95)) << Picture(screen, UiRect::Of(0, 78, 100, 99));
  EXPECT_FALSE(Px(15, 94) || Px(15, 96) || Px(10, 91) || Px(10, 99));
  EXPECT_TRUE(Px(30, 82) && Px(30, 88));
  EXPECT_FALSE(Px(30, 81) || Px(30, 89));
  EXPECT_EQ(SetIn(0, 0, 159, 79), 0) << "the empty column drew a box";
  // The outlier at x 150 on the middle of column 1 (beyond the outer fence: the open square).
  EXPECT_TRUE(Px(148, 83) && Px(152, 87) && Px(148, 87)) << Picture(screen, UiRect::Of(130, 78, 159, 92));
  chart.SetOutliersShown(false);
  EXPECT_FALSE(box->showOutliers);
  EXPECT_FALSE(chart.IsOutliersShown());
  box->Recompute();
  DrawContent(chart, *canvas);
  EXPECT_FALSE(Px(148, 83) || Px(152, 87) || Px(148, 87)) << Picture(screen, UiRect::Of(130, 78, 159, 92));
  EXPECT_TRUE(Px(30, 82));
}

TEST_F(SprdChartTest, HistogramBarsAreOpenAtTheBottom) {
  // One column; entries in bins 0 and 2 of start 0 and width 10.
  auto* hist = new SprdHistogramData(SprdGraphDataRef(Table(3, 1, {5, 25, 27})));
  SprdHistogramChart chart(nullptr, SprdGraphDataRef(hist));
  chart.SetBins(ChN(0), ChN(10));
  hist->Recompute();
  chart.UpdateGeometry();
  EXPECT_FALSE(chart.GetBinningFlag());
  ASSERT_EQ(hist->GetRowCount(), 2);
  ASSERT_EQ(hist->EntryBin(1), 2);
  GeoRect bar;
  chart.BarRect(&bar, 1, 0);
  EXPECT_EQ(ChD(bar.xmin), 20);
  EXPECT_EQ(ChD(bar.xmax), 30);
  EXPECT_EQ(ChD(bar.ymax), 2);
  // x 0..160 one pixel a unit, y -1..9 ten pixels: y 0 at row 90, the count 2 at row 70.
  auto canvas = Canvas(ChBox(0, -1, 160, 9));
  DrawContent(chart, *canvas);
  EXPECT_TRUE(Px(20, 80) && Px(30, 80) && Px(25, 70)) << Picture(screen, UiRect::Of(15, 65, 35, 92));
  EXPECT_FALSE(Px(25, 90) || Px(25, 80));
  EXPECT_FALSE(Px(19, 80) || Px(31, 80));

  SprdGraphSource source;
  SprdGraphState state(source);
  chart.StoreState(&state);
  EXPECT_EQ(state.graphKind, 14);
  EXPECT_EQ(ChD(state.binStart), 0);
  EXPECT_EQ(ChD(state.binWidth), 10);
  EXPECT_EQ(state.optionBits & 0x0004, 0) << "user bins are stored as not automatic";

  SprdGraphDataRef series;
  ASSERT_TRUE(chart.MakeMarkedSeriesData(&series));
  EXPECT_EQ(SprdGetValue(series.Get(), 1, 0), 15);
  EXPECT_EQ(SprdGetValue(series.Get(), 1, 1), 2);
  GeoRange x, y;
  chart.GetExtent(&x, &y);
  EXPECT_EQ(ChD(x.min), 0);
  EXPECT_EQ(ChD(x.max), 30);
  EXPECT_EQ(ChD(y.max), 2);
}

// ---------------------------------------------------------------- picking

TEST_F(SprdChartTest, PickAsksHandlesBeforeBarsAndKeepsTheMarked) {
  // Row 0: series 0 from x 2/3 to 1 up to 10, series 1 from 1 to 4/3 up to 5 (handle at
  // (7/6, 5)). The tap's centre lies inside the first bar, its rectangle holds the handle of
  // the second.
  SprdColumnChart chart(&figures, SprdGraphDataRef(Table(1, 2, {10, 5})));
  const GeoRect tap = ChBox(0.7, 4, 1.2, 6);
  bool same = true;
  std::unique_ptr<GeoMeasure> picked(chart.Pick(tap, GeoRect(), &same));
  auto* label = SprdAsValueLabel(picked.get());
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(same);
  EXPECT_EQ(label->column, 1);
  EXPECT_EQ(label->row, 0);
  // Inside the first bar only.
  picked.reset(chart.Pick(ChBox(0.7, 1, 0.8, 2), GeoRect(), &same));
  ASSERT_NE(SprdAsValueLabel(picked.get()), nullptr);
  EXPECT_EQ(SprdAsValueLabel(picked.get())->column, 0);
  // The marked value answers itself, flagged.
  chart.SetMarked(picked.release());
  GeoMeasure* again = chart.Pick(ChBox(0.8, 9.5, 0.9, 10.5), GeoRect(), &same);
  EXPECT_EQ(again, chart.Marked());
  EXPECT_TRUE(same);
  // Nothing there.
  EXPECT_EQ(chart.Pick(ChBox(5, 5, 6, 6), GeoRect(), &same), nullptr);
  EXPECT_FALSE(same);
}

TEST_F(SprdChartTest, PieTapsOutsideTheDiscOrOverTheCentre) {
  // Slices: a quarter (row 0, 12 to 3 o'clock) and three quarters.
  SprdPieChart chart(nullptr, SprdGraphDataRef(new SprdPieData(SprdGraphDataRef(Table(2, 1, {1, 3})))));
  EXPECT_TRUE(chart.HitsPoint(ChBox(0.4, 0.4, 0.5, 0.5), 0, 0));
  EXPECT_FALSE(chart.HitsPoint(ChBox(0.4, 0.4, 0.5, 0.5), 1, 0));
  EXPECT_TRUE(chart.HitsPoint(ChBox(-0.5, -0.5, -0.4, -0.4), 1, 0));
  // Outside the unit circle.
  EXPECT_FALSE(chart.HitsPoint(ChBox(0.8, 0.8, 0.9, 0.9), 0, 0));
  // Over the centre: no slice, unless a boundary point lies in the tap.
  EXPECT_FALSE(chart.HitsPoint(ChBox(-0.1, -0.1, 0.2, 0.2), 0, 0));
  EXPECT_FALSE(chart.HitsPoint(ChBox(-0.1, -0.1, 0.2, 0.2), 1, 0));
  EXPECT_TRUE(chart.HitsPoint(ChBox(-0.1, -0.1, 1.1, 0.2), 0, 0));  // holds (1, 0), row 0's end
}

TEST_F(SprdChartTest, FiguresArePickedAfterValuesAndCarryTheirOwnLabels) {
  // A line chart whose value (1, 3) sits on a point figure; a second figure stands alone.
  SprdLineChart chart(&figures, SprdGraphDataRef(Table(2, 1, {3, 1})));
  GeoPoint at;
  at.SetXY(ChN(1), ChN(3));
  auto* under = new GeoPointFigure(at);
  at.SetXY(ChN(5), ChN(-2));
  auto* alone = new GeoPointFigure(at);
  alone->SetLabel("A");
  figures.Add(under);
  figures.Add(alone);
  bool same = true;
  std::unique_ptr<GeoMeasure> value(chart.Pick(ChBox(0.9, 2.9, 1.1, 3.1), ChBox(9, 19, 11, 21), &same));
  ASSERT_NE(SprdAsValueLabel(value.get()), nullptr) << "a value wins over a figure";
  EXPECT_FALSE(same);

  GeoMeasure* label = chart.Pick(ChBox(4.9, -2.1, 5.1, -1.9), ChBox(49, 69, 51, 71), &same);
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(same);
  EXPECT_EQ(SprdAsValueLabel(label), nullptr);
  EXPECT_EQ(label->Figure(0), alone);
  EXPECT_TRUE(alone->LabelShown());
  chart.SetMarked(label);
  EXPECT_EQ(chart.MarkedFigure(), alone);
  EXPECT_FALSE(chart.IsValueMarked());
  EXPECT_EQ(SprdText(chart.MarkedName()), "A");
  EXPECT_EQ(chart.Pick(ChBox(4.9, -2.1, 5.1, -1.9), ChBox(49, 69, 51, 71), &same), label);
  EXPECT_TRUE(same);

  // The mark of a figure label is the figure's own, at pixel (50, 70).
  auto canvas = Canvas();
  Draw([&] { chart.DrawMarked(*canvas, 0, label); });
  EXPECT_TRUE(Px(50, 70) && Px(47, 67) && Px(53, 73)) << Picture(screen, UiRect::Of(40, 60, 60, 80));

  std::unique_ptr<SprdChartClipItem> item(chart.MakeClipItem());
  ASSERT_NE(item, nullptr);
  EXPECT_NE(item->Label(), label);
  EXPECT_EQ(item->Label()->Figure(0), alone);

  EXPECT_TRUE(chart.DeleteMarkedFigure());
  EXPECT_EQ(chart.Marked(), nullptr);
  EXPECT_TRUE(alone->IsDeleted());
  EXPECT_EQ(figures.Count(), 1);
  EXPECT_FALSE(chart.DeleteMarkedFigure());

  // A pasted figure joins the list as a new one; deleting all takes every live figure.
  at.SetXY(ChN(2), ChN(2));
  auto* pasted = new GeoPointFigure(at);
  chart.AddFigure(pasted);
  EXPECT_EQ(pasted->UndoState(), kGeoUndoCreated);
  EXPECT_EQ(figures.Count(), 2);
  EXPECT_TRUE(chart.DeleteAllFigures());
  EXPECT_EQ(figures.Count(), 0);
  EXPECT_FALSE(chart.DeleteAllFigures());
}

// ---------------------------------------------------------------- drags and undo

TEST_F(SprdChartTest, TwoSwapsLeaveViewAndDraggedValue) {
  auto* table = Table(3, 1, {1, 2, 3});
  SprdLineChart chart(nullptr, SprdGraphDataRef(table));
  chart.view = ChBox(0, 0, 4, 4);
  chart.viewAxesMode = 1;
  chart.TakeSnapshot();
  chart.SetMarked(new SprdChartMarkedLabel(chart.data, 1, 0, 0));
  chart.view = ChBox(0, 0, 8, 8);
  chart.viewAxesMode = 2;
  chart.DragMarked(ChN(0), ChN(5), ChN(0));
  EXPECT_EQ(table->At(1, 0), 7);
  chart.SwapWithSnapshot();
  EXPECT_EQ(table->At(1, 0), 2);
  EXPECT_EQ(ChD(chart.view.xmax), 4);
  EXPECT_EQ(chart.viewAxesMode, 1);
  chart.SwapWithSnapshot();
  EXPECT_EQ(table->At(1, 0), 7);
  EXPECT_EQ(ChD(chart.view.xmax), 8);
  EXPECT_EQ(chart.viewAxesMode, 2);

  // A value of a cell that cannot be edited does not move.
  table->SetEditable(2, 0, false);
  chart.SetMarked(new SprdChartMarkedLabel(chart.data, 2, 0, 0));
  chart.DragMarked(ChN(0), ChN(5), ChN(0));
  EXPECT_EQ(table->At(2, 0), 3);
  EXPECT_EQ(chart.EditableParts(), 0);
}

TEST_F(SprdChartTest, UndoOfADragOnAStackedLineRestoresTheSourceCell) {
  // The stacked value of series 1 is the running sum; the undo step must put back the
  // source cell's own value, not the sum.
  auto* source = Table(1, 2, {1, 2});
  SprdLineChart chart(nullptr, SprdGraphDataRef(new SprdStackedLineData(SprdGraphDataRef(source))));
  ASSERT_EQ(chart.GetGraphKind(), 2);
  chart.TakeSnapshot();
  chart.SetMarked(new SprdChartMarkedLabel(chart.data, 0, 1, 0));
  chart.DragMarked(ChN(0), ChN(4), ChN(0));
  EXPECT_EQ(source->At(0, 1), 6);
  chart.SwapWithSnapshot();
  EXPECT_EQ(source->At(0, 1), 2);
  EXPECT_EQ(source->At(0, 0), 1);
  chart.SwapWithSnapshot();
  EXPECT_EQ(source->At(0, 1), 6);
}

TEST_F(SprdChartTest, ScatterDragMovesEachEditableCell) {
  auto* table = Table(2, 2, {1, 10, 2, 20});
  SprdScatterChart chart(nullptr, SprdGraphDataRef(table));
  chart.SetMarked(new SprdChartMarkedLabel(chart.data, 1, 1, 1));
  chart.TakeSnapshot();
  chart.DragMarked(ChN(0.5), ChN(3), ChN(0));
  EXPECT_EQ(table->At(1, 0), 2.5);
  EXPECT_EQ(table->At(1, 1), 23);
  chart.SwapWithSnapshot();
  EXPECT_EQ(table->At(1, 0), 2);
  EXPECT_EQ(table->At(1, 1), 20);
  table->SetEditable(1, 0, false);
  chart.DragMarked(ChN(0.5), ChN(3), ChN(0));
  EXPECT_EQ(table->At(1, 0), 2);
  EXPECT_EQ(table->At(1, 1), 23);
  table->SetEditable(1, 0, true);
  table->SetEditable(1, 1, false);
  chart.DragMarked(ChN(0.5), ChN(3), ChN(0));
  EXPECT_EQ(table->At(1, 0), 2.5);
  EXPECT_EQ(table->At(1, 1), 23);
}

TEST_F(SprdChartTest, PieDragAndRotationUndo) {
  auto* cells = Table(2, 1, {1, 3});
  auto* pie = new SprdPieData(SprdGraphDataRef(cells));
  SprdPieChart chart(nullptr, SprdGraphDataRef(pie));
  chart.rotation = ChN(0.25);
  chart.TakeSnapshot();
  chart.rotation = ChN(0.5);
  chart.SetMarked(new SprdChartMarkedLabel(chart.data, 0, 0, 0));
  // Drag row 0's boundary from a quarter turn past the rotation to half a turn past it:
  // the slice becomes half the pie, the other keeps 3, so row 0 becomes 3.
  GeoPoint p;
  chart.PointOf(&p, 0, 0);
  GeoPoint target;
  const double turn = 2 * M_PI * (0.5 + 0.5);
  target.SetXY(ChN(std::sin(turn)), ChN(std::cos(turn)));
  // The read-out during the drag: the new value and its share of the new total (3 of 6).
  const std::string readout = SprdText(chart.ValueText(target.x, target.y, ChN(0.001)));
  EXPECT_EQ(readout.substr(0, 3), "3  ") << readout;
  EXPECT_NE(readout.find("50"), std::string::npos) << readout;
  EXPECT_EQ(readout.back(), '%') << readout;
  chart.DragMarked(target.x - p.x, target.y - p.y, ChN(0.001));
  EXPECT_NEAR(cells->At(0, 0), 3, 0.01);
  chart.SwapWithSnapshot();
  EXPECT_EQ(ChD(chart.rotation), 0.25);
  EXPECT_EQ(cells->At(0, 0), 1);
  chart.SwapWithSnapshot();
  EXPECT_EQ(ChD(chart.rotation), 0.5);
  EXPECT_NEAR(cells->At(0, 0), 3, 0.01);
}

// ---------------------------------------------------------------- kinds

TEST_F(SprdChartTest, GraphKindsOfChartsAndTables) {
  SprdGraphDataRef cells(Table(3, 2, {1, 2, 3, 4, 5, 6}));
  SprdRowScatterChart rows(nullptr, cells);
  GeoPoint p;
  rows.PointOf(&p, 2, 1);
  EXPECT_EQ(ChD(p.x), 3);
  EXPECT_EQ(ChD(p.y), 6);
  EXPECT_EQ(rows.GetGraphKind(), 4);
  EXPECT_EQ(SprdLineChart(nullptr, SprdGraphDataRef(new SprdStackedLineData(cells))).GetGraphKind(), 2);
  EXPECT_EQ(SprdLineChart(nullptr, SprdGraphDataRef(new SprdPercentLineData(cells))).GetGraphKind(), 3);
  EXPECT_EQ(SprdLineChart(nullptr, cells).GetGraphKind(), 1);
  EXPECT_EQ(SprdStackedColumnChart(nullptr, SprdGraphDataRef(new SprdPercentBarData(cells))).GetGraphKind(), 8);
  EXPECT_EQ(SprdStackedColumnChart(nullptr, SprdGraphDataRef(new SprdStackedBarData(cells))).GetGraphKind(), 7);
  EXPECT_EQ(SprdStackedBarChart(nullptr, SprdGraphDataRef(new SprdPercentBarData(cells))).GetGraphKind(), 10);

  // Stored kinds of the line-and-column chart: no columns 1, 2 of 4 give 5, 1 of 4 gives 1.
  SprdGraphDataRef four(Table(1, 4, {1, 2, 3, 4}));
  SprdLineColumnChart mixed(nullptr, four, 1);
  EXPECT_EQ(mixed.GetStoredKind(), 1);
  EXPECT_TRUE(mixed.HasLineOptions());
  mixed.SetColumnKind(1, true);
  EXPECT_EQ(mixed.GetStoredKind(), 1);
  mixed.SetColumnKind(3, true);
  EXPECT_EQ(mixed.GetStoredKind(), 5);
  EXPECT_EQ(mixed.SlotOf(3), 1);
  EXPECT_NEAR(ChD(mixed.barWidth), 1.0 / 3, 1e-12);
  SprdGraphSource source;
  SprdGraphState state(source);
  mixed.StoreState(&state);
  EXPECT_EQ(state.graphKind, 5);
  ASSERT_EQ(state.ColumnCount(), 2);
  EXPECT_EQ(state.GetColumn(0), 1);
  EXPECT_EQ(state.GetColumn(1), 3);
  mixed.AllLines();
  EXPECT_EQ(mixed.columnSeriesCount, 0);
  // The Column command on a marked series.
  mixed.MarkSeries(2);
  mixed.MakeMarkedColumn();
  EXPECT_TRUE(mixed.IsColumnSeries(2));
  mixed.MakeMarkedLine();
  EXPECT_FALSE(mixed.IsColumnSeries(2));
}

TEST_F(SprdChartTest, VariantsKeepTheCellTableAndTheOptions) {
  SprdGraphDataRef cells(Table(2, 2, {1, 2, 3, 4}));
  struct Case {
    SprdChart* chart;
    int clustered, stacked, percent;
  };
  SprdLineChart line(nullptr, SprdGraphDataRef(new SprdStackedLineData(cells)));
  SprdColumnChart column(nullptr, cells);
  SprdBarChart bar(nullptr, cells);
  SprdStackedColumnChart stackedColumn(nullptr, SprdGraphDataRef(new SprdStackedBarData(cells)));
  SprdStackedBarChart stackedBar(nullptr, SprdGraphDataRef(new SprdPercentBarData(cells)));
  SprdLineColumnChart lines(nullptr, cells, 1);
  SprdLineColumnChart columns(nullptr, cells, 5);
  const std::vector<Case> cases = {{&line, 1, 2, 3},         {&column, 5, 7, 8},       {&bar, 6, 9, 10},
                                   {&stackedColumn, 5, 7, 8}, {&stackedBar, 6, 9, 10}, {&lines, 5, 2, 3},
                                   {&columns, 5, 7, 8}};
  for (const Case& c : cases) {
    c.chart->SetMarkersShown(false);
    c.chart->view = ChBox(0, 0, 3, 3);
    std::unique_ptr<SprdChart> clustered(c.chart->ToClustered());
    std::unique_ptr<SprdChart> stacked(c.chart->ToStacked());
    std::unique_ptr<SprdChart> percent(c.chart->To100Stacked());
    EXPECT_EQ(clustered->GetGraphKind(), c.clustered) << c.chart->GetGraphKind();
    EXPECT_EQ(stacked->GetGraphKind(), c.stacked) << c.chart->GetGraphKind();
    EXPECT_EQ(percent->GetGraphKind(), c.percent) << c.chart->GetGraphKind();
    SprdGraphDataRef source;
    stacked->Table()->GetCellSource(&source);
    EXPECT_EQ(source.Get(), cells.Get());
    EXPECT_EQ(clustered->Table(), cells.Get());
    EXPECT_EQ(percent->options & kSprdChartMarkers, 0);
    EXPECT_EQ(ChD(percent->view.xmax), 3);
    std::unique_ptr<SprdChart> clone(c.chart->Clone());
    EXPECT_EQ(clone->GetGraphKind(), c.chart->GetGraphKind());
    EXPECT_EQ(clone->Table(), c.chart->Table());
  }
}

TEST_F(SprdChartTest, MakeChartSetsTheCellOptionsFirst) {
  struct Case {
    int kind;
    int graphKind;
    int columns;
    std::vector<std::string> before;  // logged before the first value is read
  };
  const std::vector<Case> cases = {
      {1, 12, 2, {"reload"}},        {2, 2, 2, {"reload"}},   {3, 3, 2, {"row+", "reload"}},
      {4, 4, 1, {"reload"}},         {4, 4, 2, {"first+", "reload", "first+"}},
      {5, 12, 2, {"reload"}},        {6, 6, 2, {"reload"}},   {7, 7, 2, {"reload"}},
      {8, 8, 2, {"row+", "reload"}}, {9, 9, 2, {"reload"}},   {10, 10, 2, {"row+", "reload"}},
      {11, 11, 1, {"first+", "reload"}}, {12, 12, 2, {"reload"}}, {13, 13, 2, {"reload"}},
      {14, 14, 1, {"reload"}},       {0, 12, 2, {"reload"}},  {15, 12, 2, {"reload"}},
  };
  for (const Case& c : cases) {
    auto* cells = new LoggingTable(3, c.columns, {1, 2, 3, 4, 5, 6});
    SprdGraphDataRef hold(cells);
    std::unique_ptr<SprdChart> chart(MakeChart(cells, c.kind, nullptr));
    ASSERT_NE(chart, nullptr) << c.kind;
    EXPECT_EQ(chart->GetGraphKind(), c.graphKind) << c.kind;
    std::vector<std::string> before;
    for (const std::string& e : cells->log) {
      if (e == "read") break;
      // The chart's own constructor clears both options of a table it reads directly.
      if (e != "first-" && e != "row-") before.push_back(e);
    }
    EXPECT_EQ(before, c.before) << "kind " << c.kind;
    // The pie and the scatter of columns keep the first-column option after the chart is made.
    const bool first = c.kind == 11 || (c.kind == 4 && c.columns == 2);
    EXPECT_EQ(cells->firstColumnScaled, first) << "kind " << c.kind;
    EXPECT_EQ(cells->rowScaled, c.kind == 3 || c.kind == 8 || c.kind == 10) << "kind " << c.kind;
    if (c.graphKind == 12) {
      auto* lc = dynamic_cast<SprdLineColumnChart*>(chart.get());
      ASSERT_NE(lc, nullptr);
      EXPECT_EQ(lc->columnSeriesCount, c.kind == 5 ? c.columns : 0) << c.kind;
    }
  }
  EXPECT_EQ(MakeChart(nullptr, 1, nullptr), nullptr);
}

// ---------------------------------------------------------------- labels

TEST_F(SprdChartTest, LabelsTextsMatricesAndClipItems) {
  SprdGraphDataRef cells(Table(2, 2, {1.5, 10, 2.5, 20}));
  SprdScatterChart scatter(nullptr, cells);
  EXPECT_EQ(scatter.MakeClipItem(), nullptr);
  bool same = false;
  GeoMeasure* picked = scatter.Pick(ChBox(2.4, 19.9, 2.6, 20.1), GeoRect(), &same);
  ASSERT_NE(SprdAsValueLabel(picked), nullptr);
  scatter.SetMarked(picked);
  auto* label = SprdAsValueLabel(picked);
  EXPECT_EQ(label->kind, 1);
  EXPECT_EQ(label->TypeCode(), 101u);
  const std::string text = SprdText(label->Text(1));
  EXPECT_NE(text.find("(2.5,20)"), std::string::npos) << text;
  EXPECT_EQ(SprdText(scatter.MarkedName()), text);
  std::unique_ptr<SprdChartClipItem> item(scatter.MakeClipItem());
  ASSERT_NE(item, nullptr);
  EXPECT_NE(item->Label(), picked);
  ASSERT_NE(SprdAsValueLabel(item->Label()), nullptr);
  EXPECT_EQ(SprdAsValueLabel(item->Label())->row, 1);
  MbString clipText;
  item->GetText(&clipText);
  EXPECT_EQ(SprdText(clipText), SprdText(label->Text(0)));

  // A box-and-whisker label: the matrix of the box table itself (labelled summary rows).
  auto* box = new SprdBoxWhiskerData(cells);
  SprdGraphDataRef boxRef(box);
  SprdChartMarkedLabel boxLabel(boxRef, 2, 1, 0);
  NodeRef own, table;
  boxLabel.BuildNode(&own);
  box->BuildValueMatrix(&table, 1);
  ASSERT_TRUE(own.IsSet());
  EXPECT_EQ(SprdText(own->ToLinearText(nullptr)), SprdText(table->ToLinearText(nullptr)));

  // A label on a stacked view writes into the source table.
  auto* source = Table(1, 2, {1, 2});
  SprdGraphDataRef stacked(new SprdStackedLineData(SprdGraphDataRef(source)));
  SprdChartMarkedLabel onStack(stacked, 0, 1, 0);
  EXPECT_EQ(ChD(onStack.GetValue()), 2);
  onStack.SetValue(ChN(7));
  EXPECT_EQ(source->At(0, 1), 7);
  EXPECT_EQ(SprdGetValue(stacked.Get(), 0, 1), 8);
}

TEST_F(SprdChartTest, ReadoutsAndSeriesData) {
  auto* table = Table(3, 2, {1, 10, 2, 20, 3, 30});
  SprdLineChart line(nullptr, SprdGraphDataRef(table));
  SprdGraphDataRef series;
  EXPECT_FALSE(line.MakeMarkedSeriesData(&series));
  line.MarkSeries(1);
  ASSERT_TRUE(line.MakeMarkedSeriesData(&series));
  EXPECT_EQ(SprdGetValue(series.Get(), 2, 0), 3);
  EXPECT_EQ(SprdGetValue(series.Get(), 2, 1), 30);
  EXPECT_EQ(SprdText(line.ValueText(ChN(2), ChN(12.5), ChN(0))), "12.5");
  int column = -1;
  ASSERT_TRUE(line.MarkedColumn(&column));
  EXPECT_EQ(column, 1);
  DecimalNumber x, y;
  ASSERT_TRUE(line.MarkedPoint(&x, &y));
  EXPECT_EQ(ChD(x), 1);
  EXPECT_EQ(ChD(y), 10);
  table->SetEditable(0, 1, false);
  EXPECT_EQ(SprdText(line.ValueText(ChN(2), ChN(12.5), ChN(0))), "");

  // The View Window's numbers come back ordered pair by pair.
  DecimalNumber a = ChN(5), b = ChN(1), c = ChN(-2), d = ChN(3);
  line.ViewFromDisplay(&a, &b, &c, &d);
  EXPECT_EQ(ChD(a), 1);
  EXPECT_EQ(ChD(b), 5);
  EXPECT_EQ(ChD(c), -2);
  EXPECT_EQ(ChD(d), 3);

  SprdScatterChart scatter(nullptr, SprdGraphDataRef(Table(2, 2, {1, 10, 2, 20})));
  scatter.MarkSeries(1);
  EXPECT_EQ(scatter.EditableParts(), 3);
  EXPECT_EQ(SprdText(scatter.ValueText(ChN(1.5), ChN(12), ChN(0))), "1.5,12");
  ASSERT_TRUE(scatter.MakeMarkedSeriesData(&series));
  EXPECT_EQ(SprdGetValue(series.Get(), 1, 0), 2);
  EXPECT_EQ(SprdGetValue(series.Get(), 1, 1), 20);
}

// ---------------------------------------------------------------- bad input

TEST_F(SprdChartTest, RandomTablesViewsTapsAndDrags) {
  // The target is an inner part of the screen; nothing may be drawn outside it.
  screen.FreeViewports(&root);
  root.realRect = UiRect::Of(20, 40, 140, 200);
  root.clientRect = root.realRect;
  root.clipRect = root.realRect;
  screen.RebuildViewports(&root);
  GeoPoint at;
  at.SetXY(ChN(1), ChN(1));
  figures.Add(new GeoPointFigure(at));
  std::mt19937 rng(125);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto value = [&]() -> double {
    switch (pick(12)) {
      case 0: return NAN;
      case 1: return INFINITY;
      case 2: return -INFINITY;
      case 3: return 1e99 * (pick(2) ? 1 : -1);
      case 4: return 1e-99;
      case 5: return 0;
      default: return static_cast<double>(pick(2000)) / 10 - 100;
    }
  };
  auto number = [&]() {
    const double scale[6] = {1e-9, 1e-3, 1, 1e3, 1e7, 1e12};
    return (static_cast<double>(pick(2001)) - 1000) / 100 * scale[pick(6)];
  };
  for (int iteration = 0; iteration < 70; ++iteration) {
    int rows = 1 + pick(12), columns = 1 + pick(6);
    if (iteration == 0) rows = 999, columns = 2;
    if (iteration == 1) rows = 3, columns = 64;
    std::vector<double> values;
    for (int i = 0; i < rows * columns; ++i) values.push_back(value());
    auto* cells = new SprdFixedTable(rows, columns, values);
    SprdGraphDataRef hold(cells);
    const int kind = iteration < 2 ? 1 + pick(14) : iteration % 16;
    std::unique_ptr<SprdChart> chart(MakeChart(cells, kind, &figures));
    ASSERT_NE(chart, nullptr);
    for (int view = 0; view < 3; ++view) {
      const double x0 = number(), y0 = number();
      double w = std::fabs(number()), h = std::fabs(number());
      if (w == 0) w = 1e-9;
      if (h == 0) h = 1e-9;
      auto canvas = Canvas(ChBox(x0, y0, x0 + w, y0 + h));
      DrawContent(*chart, *canvas);
      Draw([&] { chart->Draw(*canvas); });
      for (const auto& [x, y] : SetPixels(screen)) {
        ASSERT_TRUE(x >= 20 && x <= 140 && y >= 40 && y <= 200)
            << "kind " << kind << " pixel " << x << "," << y;
      }
      for (int tap = 0; tap < 4; ++tap) {
        const double tx = x0 + w * pick(100) / 100, ty = y0 + h * pick(100) / 100;
        bool same = false;
        GeoMeasure* label = chart->Pick(ChBox(tx - w / 50, ty - h / 50, tx + w / 50, ty + h / 50), GeoRect(), &same);
        if (label && !same) chart->SetMarked(label);
        chart->TakeSnapshot();
        chart->DragMarked(ChN(number()), ChN(number()), ChN(w / 100));
        (void)chart->ValueText(ChN(tx), ChN(ty), ChN(w / 100));
        (void)chart->MarkedName();
        chart->SwapWithSnapshot();
        chart->SwapWithSnapshot();
        if (pick(3) == 0) chart->MarkSeries(pick(columns + 1) - 1 + chart->FirstSeries());
        GeoRect bounds;
        (void)chart->GetMarkedBounds(&bounds);
        SprdGraphDataRef series;
        (void)chart->MakeMarkedSeriesData(&series);
        delete chart->MakeClipItem();
      }
    }
    GeoRange x, y;
    chart->GetExtent(&x, &y);
    chart->ExpandXRange(&x);
    chart->ExpandYRange(&y);
    EXPECT_EQ(cells->outsideReads, 0) << "kind " << kind;
    EXPECT_EQ(cells->outsideWrites, 0) << "kind " << kind;
  }
}
