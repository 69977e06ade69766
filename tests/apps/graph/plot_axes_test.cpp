// The graph window's background and statistics figures: axes, ticks and the tick record, the
// axis position code, log lines, grid points, the rounding of axis values, box plots and
// histogram bars, and the break of a background pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graph/graph_function.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/stat_graph_plot.h"
#include "graph_window_fixture.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

// Draws backgrounds, box plots and histogram bars through the plotter and compares the pixels on
// the curve layer and the tick record with positions worked out by hand. Tests write set-up flags
// and view-window numbers first and then call Prepare, which opens the window and loads them into
// the plotter; a number changed after that needs another LoadViewWindow before drawing. Box plots
// get their data from a fake plot object wrapped in a graph function, and a countdown used as
// interrupt source cuts passes short.
int gPollsLeft = 0;
// Answers 0 until the counter reaches zero and 1 from then on: with gPollsLeft at 5 the fifth poll
// breaks. The counter stays used up, so it must be set again before each pass.
uint16_t BreakAfterPolls() { return --gPollsLeft <= 0 ? 1 : 0; }

// A box plot's data: the five-number summary and the outliers as plain numbers.
class FakeBoxPlot : public StatGraphPlot {
 public:
  FakeBoxPlot(int16_t type, std::vector<double> five, std::vector<double> low = {}, std::vector<double> high = {})
      : type_(type), five_(std::move(five)), low_(std::move(low)), high_(std::move(high)) {}
  int16_t GraphType() const override { return type_; }
  int MarkType() const override { return 1; }
  const char* NameText() const override { return nullptr; }
  const char* FormulaText() const override { return nullptr; }
  int32_t PointCount() const override { return 0; }
  bool XAt(int32_t, DecimalNumber*) const override { return false; }
  bool YAt(int32_t, DecimalNumber*) const override { return false; }
  bool Minimum(DecimalNumber* out) const override { return Get(five_, 0, out); }
  bool Q1(DecimalNumber* out) const override { return Get(five_, 1, out); }
  bool Median(DecimalNumber* out) const override { return Get(five_, 2, out); }
  bool Q3(DecimalNumber* out) const override { return Get(five_, 3, out); }
  bool Maximum(DecimalNumber* out) const override { return Get(five_, 4, out); }
  int32_t LowPointCount() const override { return static_cast<int32_t>(low_.size()); }
  int32_t HighPointCount() const override { return static_cast<int32_t>(high_.size()); }
  // Points are numbered from 1, so point 1 reads low_[0]; number 0 becomes index -1, which Get
  // refuses.
  bool LowPointAt(int32_t i, DecimalNumber* out) const override { return Get(low_, i - 1, out); }
  bool HighPointAt(int32_t i, DecimalNumber* out) const override { return Get(high_, i - 1, out); }

 private:
  // An index outside the list gives false and leaves out untouched. std::to_string writes six
  // decimals, so finer fractions would be lost.
  static bool Get(const std::vector<double>& v, int i, DecimalNumber* out) {
    if (i < 0 || i >= static_cast<int>(v.size())) return false;
    BcdFromText(std::to_string(v[static_cast<size_t>(i)]).c_str(), out);
    return true;
  }
  int16_t type_;
  std::vector<double> five_, low_, high_;
};

class PlotAxesTest : public GraphWindowTest {
 protected:
  void TearDown() override {
    // Taken out before the base class tears down, also after a failed ASSERT, so the countdown
    // can't break a later test's drawing.
    SysSetInterruptSource(nullptr);
    GraphWindowTest::TearDown();
  }
  // A window of the given height with the view window loaded for a drawing pass.
  void Prepare(int height) {
    window = Open(height);
    p = window->Plotter();
    curve = window->Canvas()->CurveLayer();
    // The format comes from the set-up flags at this moment, so a flag set after Prepare would not
    // reach the plotter.
    p->format = GraphReadFormat();
    ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  }
  bool Curve(int x, int y) const { return GraphLayerPixel(curve, x, y); }
  std::vector<int> SetColumnsOfRow(int row) const {
    std::vector<int> out;
    for (int x = 0; x < curve->width; ++x)
      if (Curve(x, row)) out.push_back(x);
    return out;
  }

  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
  UiBitmap* curve = nullptr;
};

TEST_F(PlotAxesTest, RoundLabelValue) {
  // With up set, 2.5 goes to 3 and -2.5 to -2; with up clear both lose the half, giving 2 and -2.
  const struct {
    const char* in;
    int up;
    const char* out;
  } cases[] = {{"2.5", 1, "3"}, {"2.5", 0, "2"}, {"-2.5", 1, "-2"}, {"-2.5", 0, "-2"}, {"-77", 1, "-77"}, {"4", 0, "4"}};
  for (const auto& c : cases) EXPECT_EQ(Text(AxisRoundLabelValue(Num(c.in), c.up)), c.out) << c.in << " " << c.up;
  DecimalNumber inf;
  BcdSetUndefined(&inf);
  EXPECT_TRUE(Same(AxisRoundLabelValue(inf, 1), inf));
}

TEST_F(PlotAxesTest, QuickInitializeAxesInTheHalfHeightWindow) {
  StupSetFlag(16, 1);
  Prepare(kHalfHeight);
  ASSERT_EQ(p->DrawAxesAndGrid(), 0);
  EXPECT_EQ(p->backgroundFlag, 1);
  const int shift = GraphHalfShift();
  // With xmin -7.7 and 0.1 per column, x = 0 lies 77 columns right of the area's first column, 1,
  // hence 78. y = 0 lies 38 rows below ymax 3.8, and a half-height pass draws GraphHalfShift()
  // rows further down the layer.
  const int axisRow = 38 + shift, axisColumn = 78;
  for (int x = p->area.left; x <= p->area.right; ++x) EXPECT_TRUE(Curve(x, axisRow)) << x;
  for (int y = p->area.top; y <= p->area.bottom; ++y) EXPECT_TRUE(Curve(axisColumn, y)) << y;
  // x ticks one pixel above the axis at x = -7 .. 7 and the y axis crossing that row.
  std::vector<int> ticks;
  // One unit is 10 columns, so the list runs from 8 to 148; k = 0 gives the y axis.
  for (int k = -7; k <= 7; ++k) ticks.push_back(axisColumn + 10 * k);
  EXPECT_EQ(SetColumnsOfRow(axisRow - 1), ticks);
  for (int k = -3; k <= 3; ++k) EXPECT_TRUE(Curve(axisColumn + 1, axisRow - 10 * k)) << k;
  EXPECT_FALSE(Curve(axisColumn + 1, axisRow - 5));
  // The tick record holds the tick columns; the axis lies in the middle of the shown rows.
  for (int x : ticks) EXPECT_TRUE(GraphLayerPixel(window->Canvas()->TickRow(), x, 0)) << x;
  EXPECT_EQ(window->Canvas()->axisPosition, 0);
  EXPECT_EQ(p->plotFlags & kPlotNoShow, 0) << "the plot flags come back";
}

TEST_F(PlotAxesTest, TicksFinerThanPixelsFillTheTickRecordAndZeroScaleHasNoTicks) {
  StupSetFlag(16, 1);
  SetView(kVwXMin, "-100");
  SetView(kVwXMax, "100");
  // 200 units over 154 columns is about 1.3 per column, so a scale of 0.1 puts some 13 ticks into
  // one column.
  SetView(kVwXScl, "0.1");
  Prepare(kFullHeight);
  ASSERT_EQ(p->DrawAxesAndGrid(), 0);
  int32_t axisRow = 0;
  ASSERT_EQ(p->YToRow(&axisRow, Num("0")), 0u);
  EXPECT_TRUE(SetColumnsOfRow(axisRow - 1).size() <= 1u) << "no tick pixels, only the y axis";
  for (int x = p->area.left; x <= p->area.right; ++x) EXPECT_TRUE(GraphLayerPixel(window->Canvas()->TickRow(), x, 0));
  window->Canvas()->ClearLayers();
  SetView(kVwXScl, "0");
  ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  ASSERT_EQ(p->DrawAxesAndGrid(), 0);
  EXPECT_EQ(SetColumnsOfRow(axisRow - 1).size(), 1u);
}

TEST_F(PlotAxesTest, AxisPositionCodeFollowsTheAxisRow) {
  StupSetFlag(16, 1);
  const struct {
    const char *ymin, *ymax;
    // Code 2 stands for an axis below the shown rows, 1 for one above them and 0 for one among
    // them. At 0.1 per row, 0.5 to 8.1 puts y = 0 five rows under the bottom and -0.5 to 7.1 five
    // rows over it.
    int code;
  } cases[] = {{"1", "5", 2}, {"-5", "-1", 1}, {"-3.8", "3.8", 0}, {"0.5", "8.1", 2}, {"-8.1", "-0.5", 1}, {"-0.5", "7.1", 0}};
  for (const auto& c : cases) {
    SetView(kVwYMin, c.ymin);
    SetView(kVwYMax, c.ymax);
    Prepare(kHalfHeight);
    ASSERT_EQ(p->DrawAxesAndGrid(), 0);
    EXPECT_EQ(window->Canvas()->axisPosition, c.code) << c.ymin << " " << c.ymax;
  }
}

TEST_F(PlotAxesTest, GridFinerThanPixelsFillsTheArea) {
  StupSetFlag(16, 0);
  StupSetFlag(15, 1);
  // At 0.1 per pixel ten grid values share a pixel; the axes are off, so they add nothing to the
  // count.
  SetView(kVwXScl, "0.01");
  SetView(kVwYScl, "0.01");
  Prepare(kFullHeight);
  ASSERT_EQ(p->DrawAxesAndGrid(), 0);
  int set = 0;
  for (int y = p->area.top; y <= p->area.bottom; ++y)
    for (int x = p->area.left; x <= p->area.right; ++x) set += Curve(x, y);
  EXPECT_EQ(set, (p->area.width + 1) * (p->area.height + 1));
  // Grid points at each pair of multiples otherwise.
  window->Canvas()->ClearLayers();
  SetView(kVwXScl, "1");
  SetView(kVwYScl, "1");
  ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  ASSERT_EQ(p->DrawAxesAndGrid(), 0);
  int32_t c = 0, r = 0;
  ASSERT_EQ(p->XToColumn(&c, Num("3")), 0u);
  ASSERT_EQ(p->YToRow(&r, Num("2")), 0u);
  EXPECT_TRUE(Curve(c, r));
  EXPECT_FALSE(Curve(c + 1, r));
  EXPECT_FALSE(Curve(c, r + 1));
}

TEST_F(PlotAxesTest, LogXAxisDrawsASolidLineAtEachPowerOfTen) {
  StupSetFlag(16, 1);
  SetView(kVwXMin, "1");
  // The literal is split because the digits 25 would otherwise be read as part of the hex escape
  // before them.
  SetView(kVwXMax, "1\xE4\x04" "25");
  ViewWindowSetItem1(1);
  Prepare(kFullHeight);
  ASSERT_EQ(p->DrawAxesAndGrid(), 0);
  for (int k = 0; k <= 25; ++k) {
    int32_t c = 0;
    const std::string power = "1\xE4\x04" + std::to_string(k);
    if (p->XToColumn(&c, Num(power.c_str())) != 0) continue;
    for (int y = p->area.top; y <= p->area.bottom; ++y) ASSERT_TRUE(Curve(c, y)) << k << " " << y;
  }
  // Between the powers only odd rows are set.
  int32_t c2 = 0;
  // The logarithm of 3E10 is about 10.48. At 154 / 25, or about 6 columns per power, this column
  // is some three away from the solid lines on either side.
  ASSERT_EQ(p->XToColumn(&c2, Num("3\xE4\x04" "10")), 0u);
  EXPECT_TRUE(Curve(c2, 11));
  EXPECT_FALSE(Curve(c2, 12));
}

TEST_F(PlotAxesTest, ABreakEndsThePassWithTheBackgroundFlagCleared) {
  StupSetFlag(16, 1);
  StupSetFlag(15, 1);
  Prepare(kFullHeight);
  // 1 breaks at the first poll, 5 and 30 after part of the drawing is done; the return value and
  // both flags must come out the same.
  for (int k : {1, 5, 30}) {
    gPollsLeft = k;
    SysSetInterruptSource(BreakAfterPolls);
    EXPECT_EQ(p->DrawAxesAndGrid(), 1) << k;
    EXPECT_EQ(p->backgroundFlag, 0);
    EXPECT_EQ(p->plotFlags & kPlotNoShow, 0);
  }
  SysSetInterruptSource(nullptr);
  EXPECT_EQ(p->DrawAxesAndGrid(), 0);
  EXPECT_EQ(p->backgroundFlag, 1);
}

TEST_F(PlotAxesTest, BoxPlotDrawsWhiskersBoxAndMedianOnItsRow) {
  Prepare(kFullHeight);
  auto* f = new GraphFunction(new FakeBoxPlot(5, {-5, -2, 0, 3, 6}));
  // word1 is the box's middle row in half-height rows; adding GraphHalfShift() gives the layer
  // row.
  f->word1 = 40;
  ASSERT_TRUE(p->PushFunction(f));
  ASSERT_EQ(p->DrawBoxPlot(0), 0);
  const int row = 40 + GraphHalfShift();
  const auto col = [&](const char* x) {
    int32_t c = 0;
    EXPECT_EQ(p->XToColumn(&c, Num(x)), 0u);
    return c;
  };
  // A column is 1 + (x + 7.7) / 0.1, which gives 28, 58, 78, 108 and 138.
  const int c0 = col("-5"), c1 = col("-2"), c2 = col("0"), c3 = col("3"), c4 = col("6");
  // Whisker ends: ticks of 2 above and below; box edges and median: lines of 4.
  EXPECT_EQ(LayerPicture(curve, c0, row - 4, c0, row + 4), ".\n.\nX\nX\nX\nX\nX\n.\n.\n");
  for (int c : {c1, c2, c3}) EXPECT_EQ(LayerPicture(curve, c, row - 5, c, row + 5), ".\nX\nX\nX\nX\nX\nX\nX\nX\nX\n.\n");
  for (int x = c0; x <= c1; ++x) EXPECT_TRUE(Curve(x, row)) << "lower whisker " << x;
  for (int x = c3; x <= c4; ++x) EXPECT_TRUE(Curve(x, row)) << "upper whisker " << x;
  for (int x = c1; x <= c3; ++x) EXPECT_TRUE(Curve(x, row - 4) && Curve(x, row + 4)) << "box " << x;
  EXPECT_FALSE(Curve(c1 + 3, row)) << "no whisker inside the box";
}

TEST_F(PlotAxesTest, BoxPlotCutByTheRightEdgeAndOutliers) {
  Prepare(kFullHeight);
  // Q3 and the maximum lie past xmax 7.7, so the box's upper and lower lines must run on to the
  // last column.
  auto* f = new GraphFunction(new FakeBoxPlot(5, {-5, -2, 0, 30, 60}));
  f->word1 = 20;
  ASSERT_TRUE(p->PushFunction(f));
  ASSERT_EQ(p->DrawBoxPlot(0), 0);
  const int row = 20 + GraphHalfShift();
  EXPECT_TRUE(Curve(p->area.right, row - 4));
  EXPECT_TRUE(Curve(p->area.right, row + 4));
  // Small box with outliers: small squares at the outliers.
  p->ClearFunctions();
  window->Canvas()->ClearLayers();
  // The minimum is -7, yet the lower whisker is expected to end at -4, the last of the low points;
  // -6 is checked as an outlier.
  auto* g = new GraphFunction(new FakeBoxPlot(6, {-7, -2, 0, 2, 7}, {-7, -6, -4}, {4, 6, 7}));
  g->word1 = 20;
  // This bit selects the small box, whose whisker end reaches one pixel up and down instead of
  // two.
  g->extraFlags |= 0x8;
  ASSERT_TRUE(p->PushFunction(g));
  ASSERT_EQ(p->DrawBoxPlot(0), 0);
  int32_t c = 0;
  ASSERT_EQ(p->XToColumn(&c, Num("-6")), 0u);
  EXPECT_EQ(LayerPicture(curve, c - 2, row - 2, c + 2, row + 2), ".....\n.XXX.\n.X.X.\n.XXX.\n.....\n");
  ASSERT_EQ(p->XToColumn(&c, Num("-4")), 0u);
  EXPECT_EQ(LayerPicture(curve, c, row - 2, c, row + 2), ".\nX\nX\nX\n.\n") << "the lower whisker end, small";
}

TEST_F(PlotAxesTest, HistogramBarStaysOpenWhereTheEdgeCutsIt) {
  Prepare(kFullHeight);
  int32_t base = 0;
  ASSERT_EQ(p->YToRow(&base, Num("0")), 0u);
  // Each coordinate is followed by its code: left column 140, top row 50, then a right column
  // given as 0 whose code places it past the right edge, so the 0 is no position.
  p->DrawHistogramBar(140, 0, 50, 0, 0, kPixelRight);
  for (int x = 140; x <= p->area.right; ++x) EXPECT_TRUE(Curve(x, 50) && Curve(x, base)) << x;
  for (int y = 50; y <= base; ++y) EXPECT_TRUE(Curve(140, y)) << y;
  EXPECT_FALSE(Curve(p->area.right, 60)) << "no right side at the edge";
  const int before = CountLayer(curve);
  p->DrawHistogramBar(10, 0, 50, kPixelYNotFinite, 20, 0);
  EXPECT_EQ(CountLayer(curve), before);
}

}}  // namespace
