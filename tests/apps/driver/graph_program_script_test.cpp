// Programs that draw, end to end: stored as the program editor stores them and run by the
// interpreter with the real graph window and the interpreter's graph table as the start-up
// leaves them; the pixels are read on the graph window's canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/conics/conics_graph_window.h"
#include "apps/driver/app_driver.h"
#include "apps/driver/driver_test.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_func_line.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_queries.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/view_window_dialog.h"
#include "apps/main/picture.h"
#include "numtext/decimal_builtin.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "program/prg_run.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/app_frame.h"
#include "ui/ui_message.h"
#include "ui/ui_bitmap.h"

namespace { inline namespace TLX_UNITY_ID {

class GraphProgramScriptTest : public AppDriverTest {
 protected:
  void TearDown() override {
    AppDriverTest::TearDown();
    GraphAppResetState();
  }
  GraphWindow* Graph() const {
    return driver.Frame() ? dynamic_cast<GraphWindow*>(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber))
                          : nullptr;
  }
  // Every inside column of the parabola y = x^2 has a set pixel within one row of its true row.
  static int ParabolaMisses(GraphWindow* w) {
    GraphPlotter* p = w->Plotter();
    const UiBitmap* layer = w->Canvas()->CurveLayer();
    int misses = 0;
    for (int column = p->area.left; column <= p->area.right; ++column) {
      DecimalNumber x, y;
      p->ColumnToX(&x, column);
      y = PlotMul(x, x);
      int32_t row = 0;
      if (p->YToRow(&row, y) != 0) continue;
      bool seen = false;
      for (int d = -1; d <= 1; ++d) seen = seen || GraphLayerPixel(layer, column, SketchLayerRow(w, row + d));
      misses += seen ? 0 : 1;
    }
    return misses;
  }
  // Runs a program of "main" as the interpreter runs a call (Main's command line does not
  // take program calls yet): the interpreter's code, 106 when it ran to its end.
  static int RunProgram(const char* name) {
    std::vector<uint8_t> result(4096);
    int line = 0;
    const int code = PrgRunProgram("main", name, result.data(), &line);
    // What the program posted to the windows runs once it has ended.
    UiGetMessageQueue()->ProcessPending();
    return code;
  }
  static constexpr int kDone = 106;
};

TEST_F(GraphProgramScriptTest, AProgramDrawsStoresClearsAndRecallsThePicture) {
  ASSERT_TRUE(Script("program\tmain\\draw\tViewWindow -3.85,3.85,1,-4,4,1\\x0DDrawGraph x^2\\x0D"
                  "PxlOn 10,5\\x0DStoPict pic\n"
                  "program\tmain\\clear\tCls\n"
                  "program\tmain\\again\tCls\\x0DRclPict pic\n"
                  "open\t203\n"));
  ASSERT_EQ(RunProgram("draw"), kDone);
  GraphWindow* w = Graph();
  ASSERT_NE(w, nullptr);
  const UiBitmap* layer = w->Canvas()->CurveLayer();
  EXPECT_TRUE(GraphLayerPixel(layer, 10, SketchLayerRow(w, 4))) << "PxlOn 10,5 is canvas row 4";
  EXPECT_EQ(ParabolaMisses(w), 0);
  class Picture stored;
  ASSERT_EQ(stored.LoadVariable("main", "pic"), 1);
  for (int y = 0; y < layer->height; ++y)
    for (int x = 0; x < layer->width; ++x)
      ASSERT_EQ(stored.Pixel(x, y), GraphLayerPixel(layer, x, y) ? 1 : 0) << x << "," << y;
  ASSERT_EQ(RunProgram("clear"), kDone);
  EXPECT_FALSE(GraphLayerPixel(layer, 10, SketchLayerRow(w, 4))) << "Cls redraws without the pixel";
  EXPECT_EQ(ParabolaMisses(w), 0) << "the graph of DrawGraph stays in the list and is drawn again";
  ASSERT_EQ(RunProgram("again"), kDone);
  EXPECT_TRUE(GraphLayerPixel(layer, 10, SketchLayerRow(w, 4)));
  EXPECT_EQ(ParabolaMisses(w), 0);
}

TEST_F(GraphProgramScriptTest, AStoPictThatFailsKeepsTheOldPicture) {
  // No graph window is open: the store fails, and what stood under the name stays as it was.
  class Picture old(40, 20);
  ASSERT_NE(old.Bitmap(), nullptr);
  for (int k = 0; k < 20; ++k) GraphSetLayerPixel(old.Bitmap(), 2 * k, k, true);
  ASSERT_EQ(old.SaveVariable("main", "p"), 1);
  ASSERT_TRUE(Script("program\tmain\\keep\tStoPict p\n"
                  "list\tmain\\l\t1,2,3\n"
                  "program\tmain\\list\tStoPict l\n"));
  ASSERT_EQ(Graph(), nullptr);
  EXPECT_EQ(RunProgram("keep"), 21);
  class Picture kept;
  ASSERT_EQ(kept.LoadVariable("main", "p"), 1) << "the old picture is still there";
  ASSERT_EQ(kept.Width(), 40);
  ASSERT_EQ(kept.Height(), 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(kept.Pixel(x, y), old.Pixel(x, y)) << x << "," << y;
  EXPECT_EQ(RunProgram("list"), 21);
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("main", "l", &count), kMcsOk);
  EXPECT_EQ(count, 3u) << "a list of the name is no picture to replace";
}

// A graph memory is not rewritten in place; a store that finds no room for the new one keeps
// the old one whole.
TEST_F(GraphProgramScriptTest, AStoGMemThatFailsKeepsTheOldGraphMemory) {
  ASSERT_TRUE(Script("program\tmain\\gmem\tStoGMem GM\n"));
  ASSERT_EQ(FuncVarStoreText("system", "y1", "x+1", 0, nullptr), 0);
  ASSERT_EQ(RunProgram("gmem"), kDone);
  const auto bytes = [](const char* name) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("main", name, nullptr, nullptr, &data, &size) != kMcsOk) return std::vector<uint8_t>();
    return std::vector<uint8_t>(data, data + size);
  };
  const std::vector<uint8_t> old = bytes("GM");
  ASSERT_FALSE(old.empty());
  // The new graph memory holds a function of 3000 more bytes; half of that is left free.
  ASSERT_EQ(FuncVarStoreText("system", "y1", ("x+" + std::string(3000, '1')).c_str(), 0, nullptr), 0);
  const uint32_t room = McsGetFreeSpace();
  ASSERT_GT(room, 1520u);
  ASSERT_EQ(McsWriteVariable("main", "fill", 1, (room - 1520u) & ~3u, nullptr), kMcsOk);
  EXPECT_NE(RunProgram("gmem"), kDone);
  EXPECT_EQ(bytes("GM"), old) << "the old graph memory is still there";
  ASSERT_EQ(McsDeleteVariable("main", "fill"), kMcsOk);
  ASSERT_EQ(RunProgram("gmem"), kDone);
  EXPECT_GT(bytes("GM").size(), old.size() + 2900) << "with room the new one replaces it";
}

TEST_F(GraphProgramScriptTest, DrawConicsAndDraw3DOpenTheirWindowsAndDraw) {
  // The 3D slot z1 ticked; "ConicsEq" stored by the program itself, later in token form.
  const auto storeEquation = [](const char* text) {
    char tokens[kTokBufferSize] = {};
    int length = 0;
    ASSERT_EQ(TextToTokens(text, tokens, &length), 0);
    McsDeleteVariable("system", "\xE4\x5C");
    ASSERT_EQ(McsWriteVariable("system", "\xE4\x5C", 5, static_cast<uint32_t>((length + 4) & ~3), tokens), kMcsOk);
  };
  ASSERT_EQ(FuncVarStoreText("system", "z1", "x+y", 0, nullptr), 0);
  GraphFuncAttr attr{};
  ASSERT_TRUE(GraphFuncFindBody("z1", nullptr, &attr));
  attr.bytes[3] = 1;
  ASSERT_EQ(McsWriteBytes("system", "z1", 12, 4, attr.bytes), 0);
  ASSERT_TRUE(Script("program\tmain\\circle\tx^2+y^2=4\\xEE\\x0FConicsEq\\x0DDrawConics\n"
                  "program\tmain\\conic\tDrawConics\n"
                  "program\tmain\\surface\tDraw3D\n"
                  "open\t203\n"));

  ASSERT_EQ(RunProgram("circle"), kDone);
  auto* conics = dynamic_cast<ConicsGraphWindow*>(Graph());
  ASSERT_NE(conics, nullptr);
  ASSERT_GT(conics->Plotter()->functionCount, 0);
  const UiBitmap* layer = conics->Canvas()->CurveLayer();
  int ink = 0;
  for (int y = 0; y < layer->height; ++y)
    for (int x = 0; x < layer->width; ++x) ink += GraphLayerPixel(layer, x, y) ? 1 : 0;
  EXPECT_GT(ink, 20) << "the circle drawn";
  // Again with another equation, the conics window active now: drawn anew.
  const int circle = conics->Plotter()->Function(0)->conicKind;
  storeEquation("y=x^2");
  ASSERT_EQ(RunProgram("conic"), kDone);
  ASSERT_GT(conics->Plotter()->functionCount, 0);
  EXPECT_NE(conics->Plotter()->Function(0)->conicKind, circle);

  ASSERT_EQ(RunProgram("surface"), kDone);
  auto* surface = dynamic_cast<Graph3DWindow*>(driver.Frame()->FindWindowByNumber(Graph3DWindow::kNumber));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->caption.Text(), std::string("z1=x+y"));
  EXPECT_NE(surface->Mesh(), nullptr);
}

}  // namespace
}  // namespace TLX_UNITY_ID

// ViewWindow, and a store into one of its ranges, leave the dot widths that follow from the
// ranges and the graph area's size, as the View Window dialog leaves them.
TEST_F(GraphProgramScriptTest, ViewWindowAndAStoredRangeRecomputeTheDotWidths) {
  ASSERT_TRUE(Script("program\tmain\\vw\tViewWindow -10,10,1,-5,5,1\n"
                  "program\tmain\\xr\t-2\\xEE\\x0Fxmin\n"));
  const auto dot = [](int which) {
    ViewWindowRecord r;
    EXPECT_EQ(ViewWindowRead(&r), 0);
    return BcdToDouble(&r.values[which]);
  };
  const double columns = ViewWindowPlotWidth();
  ASSERT_EQ(RunProgram("vw"), kDone);
  const double rows = ViewWindowPlotHeight(GraphWindowTallFlag() != 0);
  EXPECT_NEAR(dot(kVwXDot), 20 / columns, 1e-12);
  EXPECT_NEAR(dot(kVwYDot), 10 / rows, 1e-12);
  ASSERT_EQ(RunProgram("xr"), kDone);
  EXPECT_NEAR(dot(kVwXDot), 12 / columns, 1e-12);
  EXPECT_NEAR(dot(kVwYDot), 10 / rows, 1e-12);
}
