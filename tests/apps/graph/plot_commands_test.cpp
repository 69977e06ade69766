// The drawing commands and the view-window commands of the plotter: the draw commands' error
// boxes, statistics box plots stacked, zooms (auto, round, integer, square, factors, box),
// pan, the quick presets and the scroll while tracing that draws only the new strip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/stat_graph_plot.h"
#include "graph_window_fixture.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs the plotter's drawing, zoom, pan and scroll commands and checks the view-window numbers
// they store, the message boxes they show and the pixels they leave. Stored numbers are turned
// into doubles for comparison within a tolerance, while pixel checks map values through the
// plotter. Such a check loads the view window with 1 for the drawing pass's rows, and some tests
// load it with 0 afterwards to go back. Statistics plots are supplied by replaced service
// functions, which the fixture takes out again at the end.
double AsDouble(const DecimalNumber& d) {
  char out[kNumTextSize] = {};
  DecimalNumber n = d;
  BcdToTextStandard(&n, out);
  std::string s;
  for (const char* p = out; *p; ++p) {
    // The exponent mark takes two bytes, 0xE4 and one more; both are replaced by a single 'e' so
    // that std::stod can read the text.
    if (static_cast<unsigned char>(*p) == 0xE4 && p[1]) {
      s += 'e';
      ++p;
    } else {
      s += *p;
    }
  }
  return std::stod(s);
}

// A plain box with the summary -3, -1, 0, 1, 3 and no outliers, so its median falls on x = 0.
class BoxOnly : public StatGraphPlot {
 public:
  int16_t GraphType() const override { return 5; }
  int MarkType() const override { return 1; }
  const char* NameText() const override { return nullptr; }
  const char* FormulaText() const override { return nullptr; }
  int32_t PointCount() const override { return 0; }
  bool XAt(int32_t, DecimalNumber*) const override { return false; }
  bool YAt(int32_t, DecimalNumber*) const override { return false; }
  bool Minimum(DecimalNumber* o) const override { return Set(o, -3); }
  bool Q1(DecimalNumber* o) const override { return Set(o, -1); }
  bool Median(DecimalNumber* o) const override { return Set(o, 0); }
  bool Q3(DecimalNumber* o) const override { return Set(o, 1); }
  bool Maximum(DecimalNumber* o) const override { return Set(o, 3); }
  int32_t LowPointCount() const override { return 0; }
  int32_t HighPointCount() const override { return 0; }
  bool LowPointAt(int32_t, DecimalNumber*) const override { return false; }
  bool HighPointAt(int32_t, DecimalNumber*) const override { return false; }

 private:
  static bool Set(DecimalNumber* o, int v) {
    BcdFromInt(v, o);
    return true;
  }
};

int gBoxes = 0;
// Allocates the full array with null entries and fills the first gBoxes of them, so gBoxes must
// not exceed kStatPlotCount. The array and its plots are given back through ReleaseBoxes.
bool MakeBoxes(StatGraphPlot*** plots, int, int*, int) {
  *plots = new StatGraphPlot*[kStatPlotCount]();
  for (int k = 0; k < gBoxes; ++k) (*plots)[k] = new BoxOnly;
  return true;
}
// Goes over the whole array, which is fine for unfilled entries because deleting a null pointer
// does nothing.
void ReleaseBoxes(StatGraphPlot** plots) {
  if (!plots) return;
  for (int k = 0; k < kStatPlotCount; ++k) delete plots[k];
  delete[] plots;
}

class PlotCommandsTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    BoxRecorder::Install();
  }
  void TearDown() override {
    // Empty services replace MakeBoxes and ReleaseBoxes, so a later test doesn't get these boxes.
    StatSetGraphServices(StatGraphServices{});
    GraphWindowTest::TearDown();
  }
  void OpenWindow(int height = kHalfHeight) {
    window = Open(height);
    p = window->Plotter();
    curve = window->Canvas()->CurveLayer();
  }
  void PushFunction(const char* readable) {
    MbString out;
    int error = 0;
    // Graph functions hold token text, so the readable formula is converted first; a conversion
    // error fails the test here.
    TokenTextString(&out, MbString(readable), &error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, out.Text(), 0, 0)));
  }
  // Reads the number stored in memory, not the plotter's loaded copy, and so shows what a command
  // wrote back.
  double View(int k) const { return AsDouble(GetView(k)); }

  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
  UiBitmap* curve = nullptr;
};

TEST_F(PlotCommandsTest, DrawCommandsWithNothingToDrawShowTheirBoxAndKeepNoGraph) {
  OpenWindow();
  EXPECT_EQ(p->DrawGraphs(), 1);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "No Item(s) Checked");
  EXPECT_EQ(p->functionCount, 0);
  EXPECT_EQ(p->DrawTableGraphs(1), 1);
  ASSERT_EQ(BoxRecorder::shown.size(), 2u);
  EXPECT_NE(BoxRecorder::shown[1].text.find("Domain"), std::string::npos) << BoxRecorder::shown[1].text;
  EXPECT_EQ(p->functionCount, 0);
  EXPECT_EQ(p->DrawStatGraphs(3091), 1);
  ASSERT_EQ(BoxRecorder::shown.size(), 3u);
  EXPECT_EQ(BoxRecorder::shown[2].text, "No Stat Graphs Selected");
  EXPECT_EQ(p->DrawSequenceGraphs(1, 0, 0, 0), 1);
  EXPECT_EQ(p->functionCount, 0);
}

TEST_F(PlotCommandsTest, BoxPlotsAreStacked) {
  OpenWindow(kFullHeight);
  StatGraphServices services;
  services.plotArrayCreate = MakeBoxes;
  services.plotArrayRelease = ReleaseBoxes;
  StatSetGraphServices(services);
  // Two boxes stand 12 rows apart from row 12; six stand 7 apart from row 10, reach row 45 and
  // carry the small flag 0x8.
  for (const auto& [count, rows, small] : std::vector<std::tuple<int, std::vector<int>, bool>>{
           {2, {12, 24}, false}, {6, {10, 17, 24, 31, 38, 45}, true}}) {
    gBoxes = count;
    ASSERT_EQ(p->DrawStatGraphs(3091), 0);
    ASSERT_EQ(p->functionCount, count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(p->Function(i)->word1, rows[static_cast<size_t>(i)]);
      EXPECT_EQ((p->Function(i)->extraFlags & 0x8) != 0, small);
    }
    // The median of the first box on its row.
    int32_t c = 0;
    ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
    ASSERT_EQ(p->XToColumn(&c, Num("0")), 0u);
    EXPECT_TRUE(GraphLayerPixel(curve, c, rows[0] + GraphHalfShift()));
    p->LoadViewWindow(nullptr, 0);
  }
}

TEST_F(PlotCommandsTest, ZoomAutoOnAConstantKeepsTheHeightAboutIt) {
  OpenWindow();
  PushFunction("2");
  ASSERT_EQ(p->Zoom(3039), 0);
  // The range collapses to the single value 2, so the old height of 7.6 is kept around it: -1.8 to
  // 5.8.
  EXPECT_NEAR(View(kVwYMin), 2 - 3.8, 1e-9);
  EXPECT_NEAR(View(kVwYMax), 2 + 3.8, 1e-9);
  EXPECT_NEAR(View(kVwXMin), -7.7, 1e-9);
  // A parabola: the range of its values over the columns.
  p->ClearFunctions();
  PushFunction("x^2");
  ASSERT_EQ(p->Zoom(3039), 0);
  EXPECT_NEAR(View(kVwYMin), 0, 1e-9);
  // The largest value is at the edge columns, where x is 7.7 or -7.7: 59.29.
  EXPECT_NEAR(View(kVwYMax), 7.7 * 7.7, 1e-6);
}

TEST_F(PlotCommandsTest, ZoomRoundIntegerAndSquare) {
  OpenWindow();
  SetView(kVwXMin, "-4");
  SetView(kVwXMax, "4.0542");  // xdot 0.0523
  ASSERT_EQ(p->Zoom(3042), 0);
  // The centre (-4 + 4.0542) / 2 = 0.0271 stays, and the step 8.0542 / 154 = 0.0523 becomes 0.052.
  // With 77 columns on each side, xmin is -3.9769.
  EXPECT_NEAR(View(kVwXMin), 0.0271 - 0.052 * 77, 1e-9);
  EXPECT_NEAR(View(kVwXMax), 0.0271 + 0.052 * 77, 1e-9);
  ASSERT_EQ(p->Zoom(3043), 0);
  // One unit per pixel, with the centre moved from 0.0271 to 0, gives 77 columns and 38 rows on
  // each side.
  EXPECT_NEAR(View(kVwXMin), -77, 1e-9);
  EXPECT_NEAR(View(kVwXMax), 77, 1e-9);
  EXPECT_NEAR(View(kVwYMin), -38, 1e-9);
  EXPECT_NEAR(View(kVwXScl), 10, 1e-9);
  ViewWindowInitialize();
  ASSERT_EQ(p->Zoom(3041), 0);
  EXPECT_NEAR(View(kVwXMax) - View(kVwXMin), 154 * 0.1, 1e-9);
}

TEST_F(PlotCommandsTest, FactorsBoxPanAndPrevious) {
  OpenWindow();
  ASSERT_EQ(p->ZoomByFactors(Num("0.5"), Num("2")), 0);
  EXPECT_NEAR(View(kVwXMin), -3.85, 1e-9);
  EXPECT_NEAR(View(kVwYMax), 7.6, 1e-9);
  ASSERT_EQ(p->Zoom(3044), 0);
  EXPECT_NEAR(View(kVwXMin), -7.7, 1e-9) << "Previous";
  ASSERT_EQ(p->PanByPixels(10, -10, 1), 0);
  // Ten pixels at 0.1 each move the window by 1: xmin from -7.7 to -6.7, and ymin from -3.8 to
  // -4.8. This builds on the range that Previous restored.
  EXPECT_NEAR(View(kVwXMin), -6.7, 1e-9);
  EXPECT_NEAR(View(kVwYMin), -4.8, 1e-9);
  ViewWindowInitialize();
  ASSERT_EQ(p->LoadViewWindow(nullptr, 0), 0);
  // 77 columns and 38 rows in from the top left corner is the point (0, 0); 20 pixels right and up
  // from there is (2, 2).
  ASSERT_EQ(p->ZoomBox(p->area.left + 77, p->area.top + 38, p->area.left + 97, p->area.top + 18), 0);
  EXPECT_NEAR(View(kVwXMin), 0, 1e-9);
  EXPECT_NEAR(View(kVwXMax), 2, 1e-9);
  EXPECT_NEAR(View(kVwYMin), 0, 1e-9);
  EXPECT_NEAR(View(kVwYMax), 2, 1e-9);
  ASSERT_EQ(p->ZoomBox(5, 5, 5, 50), 0);
  EXPECT_NEAR(View(kVwXMax), 2, 1e-9) << "an empty box does nothing";
}

TEST_F(PlotCommandsTest, QuickInitializeOnAFullHeightWindow) {
  OpenWindow(kFullHeight);
  SetView(kVwXMin, "-1");
  ASSERT_EQ(p->Zoom(3045), 0);
  EXPECT_NEAR(View(kVwXMin), -7.7, 1e-9);
  // The stored y range is that of the half-height layout, although the full-height window shows
  // -8.8 to 8.8.
  EXPECT_NEAR(View(kVwYMin), -3.8, 1e-9);
  EXPECT_NEAR(View(kVwYMax), 3.8, 1e-9);
}

TEST_F(PlotCommandsTest, ScrollRightDrawsOnlyTheNewStrip) {
  OpenWindow(kFullHeight);
  StupSetFlag(16, 1);
  PushFunction("x/2+1");
  ASSERT_EQ(p->Redraw(1), 0);
  const std::string before = LayerPicture(curve, 0, 0, curve->width - 1, curve->height - 1);
  int column = 150;
  ASSERT_EQ(p->ScrollWithCursor(&column, 609), 0);
  // The picture moves 8 columns left and the cursor one pixel right: 150 + 1 - 8 = 143. The same 8
  // columns raise xmin by 0.8.
  EXPECT_EQ(column, 143);
  EXPECT_NEAR(View(kVwXMin), -6.9, 1e-9);
  const int right = 155;
  // Left of the strip the old picture moved 8 columns left.
  for (int y = 0; y < curve->height; ++y)
    for (int x = 1; x < right - 12; ++x) {
      // Each row of the saved picture ends in a line break, so a row takes width + 1 characters.
      const bool old = before[static_cast<size_t>(y) * (curve->width + 1) + static_cast<size_t>(x + 8)] == 'X';
      ASSERT_EQ(GraphLayerPixel(curve, x, y), old) << x << " " << y;
    }
  // In the strip the curve within one row of its true rows.
  ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  for (int c = right - 12; c <= right; ++c) {
    DecimalNumber x;
    p->ColumnToX(&x, c);
    const double y = AsDouble(x) / 2 + 1;
    // Rows count downwards, so the height above ymin is taken from the bottom row. At column 155,
    // x is 8.5 and y 5.25, which is 140.5 rows above the bottom.
    const double row = p->area.bottom - (y - AsDouble(p->view.values[kVwYMin])) / AsDouble(p->view.values[kVwYDot]);
    bool near = false;
    for (int r = static_cast<int>(row) - 1; r <= static_cast<int>(row) + 2; ++r) near |= GraphLayerPixel(curve, c, r);
    EXPECT_TRUE(near) << c;
  }
  p->LoadViewWindow(nullptr, 0);
}

TEST_F(PlotCommandsTest, TablePointsComeFromTheTableAndOtherElementsAreUndefined) {
  OpenWindow(kFullHeight);
  ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  char folder[9] = "system", name[9] = "FResult";
  ASSERT_EQ(McsCreateMatrix(folder, name, 12, 3, 2, 1), kMcsOk);
  for (int row = 0; row < 3; ++row) {
    const DecimalNumber x = Num(std::to_string(row).c_str()), y = Num(std::to_string(row + 1).c_str());
    for (uint32_t column = 0; column < 2; ++column) {
      uint32_t size = 0;
      uint8_t* address = nullptr;
      uint8_t type = 0;
      ASSERT_EQ(McsGetMatrixElement(folder, name, static_cast<uint32_t>(row), column, &size, &address, &type), kMcsOk);
      // The address points into the stored matrix, so this copy writes the cell itself; the rows
      // become (0, 1), (1, 2) and (2, 3).
      std::memcpy(address, column == 0 ? &x : &y, sizeof x);
    }
  }
  // Points only (source type 21): the marks at the table's points.
  ASSERT_TRUE(p->PushFunction(new GraphFunction(GraphFunction::TableGraph{}, 0, 0x908, "x", nullptr, 0, 0)));
  ASSERT_EQ(p->Function(0)->count, 3);
  ASSERT_EQ(p->PlotTableGraph(0), 0);
  for (int row = 0; row < 3; ++row) {
    int32_t c = 0, r = 0;
    ASSERT_EQ(p->XToColumn(&c, Num(std::to_string(row).c_str())), 0u);
    ASSERT_EQ(p->YToRow(&r, Num(std::to_string(row + 1).c_str())), 0u);
    EXPECT_TRUE(GraphLayerPixel(curve, c, r)) << row;
  }
  // A table of 4-byte elements reads as undefined cells: nothing is drawn.
  window->Canvas()->ClearLayers();
  p->ClearFunctions();
  // The old table has to go first, because the next one takes the same name with another cell
  // size.
  ASSERT_EQ(McsDeleteVariable(folder, name), kMcsOk);
  ASSERT_EQ(McsCreateMatrix(folder, name, 4, 5, 2, 1), kMcsOk);
  ASSERT_TRUE(p->PushFunction(new GraphFunction(GraphFunction::TableGraph{}, 0, 0x908, "x", nullptr, 0, 0)));
  ASSERT_EQ(p->PlotTableGraph(0), 0);
  EXPECT_EQ(CountLayer(curve), 0);
  p->LoadViewWindow(nullptr, 0);
}

}}  // namespace
