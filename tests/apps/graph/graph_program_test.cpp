// The graph window's entry points for programs: the drawing requests of the interpreter's
// graph table (pixels, texts, Inverse), the picture variable written and read back, the view
// window as a list of 14, and the refusal of a window whose redraw fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/graph/graph_function.h"
#include "apps/graph/graph_program.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/plot_decimal.h"
#include "apps/main/picture.h"
#include "graph_window_fixture.h"
#include "program/prg_graph_services.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/drag_edit_field.h"
#include "ui/ui_bitmap.h"

namespace { inline namespace TLX_UNITY_ID {

// Calls the graph functions in the way a running program does, through the service table with a
// token and numbers, or through the Graph functions directly. The result is a code, 0 for success,
// and the drawing is checked in the canvas layers. Plotter rows and layer rows are not the same,
// so tests that start from a coordinate go through YToRow and then SketchLayerRow. Pixel requests
// and stored pictures use layer positions directly.
class GraphProgramTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    window = Open();
    p = window->Plotter();
    // Set after the window is open; at 154 steps, 7.7 units make 0.05 per column.
    SetView(kVwXMin, "-3.85");
    SetView(kVwXMax, "3.85");
    SetView(kVwYMin, "-4");
    SetView(kVwYMax, "4");
  }
  // Builds a request from number texts. The text field keeps its default, so a text request has to
  // set it afterwards, and there must not be more values than the request's array holds.
  static PrgGraphRequest Request(uint16_t token, std::vector<const char*> values) {
    PrgGraphRequest r;
    r.token = token;
    r.count = static_cast<int>(values.size());
    for (size_t k = 0; k < values.size(); ++k) r.values[k] = Num(values[k]);
    return r;
  }
  static int Draw(const PrgGraphRequest& r) { return PrgGetGraphServices().graphDraw(r); }
  const UiBitmap* Curve() const { return window->Canvas()->CurveLayer(); }
  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
};

TEST_F(GraphProgramTest, PixelsAndTextsByTheInterpretersTable) {
  // The entry is a pointer that has to be filled in before use; the assertion stops here instead
  // of calling through null.
  ASSERT_NE(PrgGetGraphServices().graphDraw, nullptr);
  // The pixel requests take the column first, counted as on the canvas, and then the row counted
  // from 1: (10, 1) is canvas pixel (10, 0).
  ASSERT_EQ(Draw(Request(0xE84C, {"10", "1"})), 0);
  EXPECT_TRUE(GraphLayerPixel(Curve(), 10, 0)) << "row argument 1 is canvas row 0";
  // The same request is sent twice because it inverts: the set pixel is cleared and then set
  // again.
  ASSERT_EQ(Draw(Request(0xE84A, {"10", "1"})), 0);
  EXPECT_FALSE(GraphLayerPixel(Curve(), 10, 0)) << "PxlChg clears a set pixel";
  ASSERT_EQ(Draw(Request(0xE84A, {"10", "1"})), 0);
  EXPECT_TRUE(GraphLayerPixel(Curve(), 10, 0));
  ASSERT_EQ(Draw(Request(0xE84B, {"10", "1"})), 0);
  EXPECT_FALSE(GraphLayerPixel(Curve(), 10, 0));
  // Text: row, then column; a column outside the plot area gives 8.
  PrgGraphRequest text = Request(0xE85B, {"20", "30"});
  text.text = "AB";
  const int before = CountLayer(Curve());
  ASSERT_EQ(Draw(text), 0);
  EXPECT_GT(CountLayer(Curve()), before);
  text = Request(0xE85B, {"20", "500"});
  text.text = "AB";
  EXPECT_EQ(Draw(text), 8);
}

TEST_F(GraphProgramTest, InverseOfAParabolaDrawsItsMirror) {
  StupSetFlag(26, 1);
  WriteSlot("y1", "x^2", 3123);
  // Cleared so that the pixels found later were drawn by the command.
  window->Canvas()->ClearLayers();
  ASSERT_EQ(GraphInverseCommand(1), 0);
  EXPECT_EQ(window->EditLine()->TextString(), "x=y^2");
  // The mirror x = y^2 passes (1, 1) and (1, -1); the parabola (1, 1) and (-1, 1).
  int32_t column = 0, up = 0, down = 0;
  p->XToColumn(&column, Num("1"));
  p->YToRow(&up, Num("1"));
  p->YToRow(&down, Num("-1"));
  // Looks at the 3 by 3 block around the point, since rounding may move a curve by a pixel. The
  // row is converted to a layer row before the layer is read.
  const auto near = [&](int c, int r) {
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr)
        if (GraphLayerPixel(Curve(), c + dc, SketchLayerRow(window, r + dr))) return true;
    return false;
  };
  EXPECT_TRUE(near(column, up));
  // Just this point proves the mirror: (1, 1) lies on both curves, (1, -1) only on x = y^2.
  EXPECT_TRUE(near(column, down));
  EXPECT_EQ(GraphInverseCommand(7), 16) << "an empty slot";
  WriteSlot("r2", "2", 3125);
  EXPECT_EQ(GraphInverseCommand(2), 32) << "a polar graph has no inverse here";
}

TEST_F(GraphProgramTest, PicturesAreWrittenAndReadBackPixelForPixel) {
  // A sloping line from (5, 7) to (44, 26) in one layer and a single pixel in the other, so that a
  // picture with swapped axes or a missing layer would show.
  for (int k = 0; k < 40; ++k) GraphSetLayerPixel(window->Canvas()->CurveLayer(), 5 + k, 7 + k / 2, true);
  GraphSetLayerPixel(window->Canvas()->ShadeLayer(), 100, 50, true);
  // An older variable of type 77 with 20 bytes is in the way. Storing may replace a variable of
  // this type, but it answers 47 for the number stored next.
  ASSERT_EQ(McsWriteVariable("main", "pic", 77, 20, std::vector<uint8_t>(20).data()), kMcsOk);
  ASSERT_EQ(PrgGetGraphServices().graphMemory(0xE857, "main", "pic"), 0) << "StoPict replaces the picture";
  DecimalNumber one = PlotInt(1);
  ASSERT_EQ(McsStoreSystemNumber("notpic", &one), kMcsOk);
  EXPECT_EQ(GraphStorePicture("system", "notpic", nullptr), 47) << "another variable of the name stays";
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("main", "pic", &type, nullptr, &data, &size), kMcsOk);
  EXPECT_EQ(type, 77);
  const UiBitmap* layer = Curve();
  // Rows are padded to whole bytes and the pixel data to a multiple of 4, after 16 bytes in front.
  // For example, a picture 10 wide and 3 high takes 2 * 3 = 6 bytes, padded to 8, so 24 in total.
  const uint32_t rows = static_cast<uint32_t>(layer->height) * ((layer->width + 7u) / 8u);
  EXPECT_EQ(size, 16 + ((rows + 3) & ~3u));
  class Picture stored;
  ASSERT_EQ(stored.LoadVariable("main", "pic"), 1);
  ASSERT_EQ(stored.Width(), layer->width);
  ASSERT_EQ(stored.Height(), layer->height);
  EXPECT_EQ(stored.Pixel(100, 50), 1) << "the shade layer is drawn over the curve layer";
  // The layers are emptied so that the pixels compared below can only come from the recall.
  window->Canvas()->ClearLayers();
  ASSERT_EQ(PrgGetGraphServices().graphMemory(0xE84E, "main", "pic"), 0);
  // The comparison reads the curve layer alone, so the pixel that was in the shade layer has to
  // come back there: a stored picture does not keep the layers apart.
  for (int y = 0; y < layer->height; ++y)
    for (int x = 0; x < layer->width; ++x)
      ASSERT_EQ(GraphLayerPixel(Curve(), x, y) ? 1 : 0, stored.Pixel(x, y)) << x << "," << y;
  // A variable of another type and a missing one give the same code.
  EXPECT_EQ(GraphRecallPicture("system", "notpic", nullptr), 32);
  EXPECT_EQ(GraphRecallPicture("main", "nothing", nullptr), 32);
}

TEST_F(GraphProgramTest, TheViewWindowAsAListOfFourteen) {
  ViewWindowSetItem1(0);
  ViewWindowSetItem2(0);
  // This switch differs from the other two, so its place in the list can be told: it is the last
  // element, TRUE, after two that are FALSE.
  ViewWindowSetItem0(1);
  ASSERT_EQ(PrgGetGraphServices().graphMemory(0xE858, "main", "vw"), 0);
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("main", "vw", &count), kMcsOk);
  ASSERT_EQ(count, 14u);
  for (uint32_t k = 11; k < 14; ++k) {
    DecimalNumber v;
    uint8_t type = 0;
    ASSERT_EQ(McsReadListElement("main", "vw", sizeof v, k, &type, &v), kMcsOk);
    EXPECT_EQ(BcdClassify(&v), k == 13 ? kDecimalTrue : kDecimalFalse) << k;
  }
  // Both a number and a switch are changed before the recall, so the old values can only come from
  // the list.
  SetView(kVwXMin, "-9");
  ViewWindowSetItem0(0);
  ASSERT_EQ(PrgGetGraphServices().graphMemory(0xE84F, "main", "vw"), 0);
  EXPECT_EQ(Text(GetView(kVwXMin)), "-3.85");
  EXPECT_EQ(ViewWindowGetItem0(), 1);
}

TEST_F(GraphProgramTest, AWindowWhoseRedrawFailsRefusesTheDrawing) {
  SetView(kVwXMin, "5");  // xmin above xmax
  EXPECT_EQ(GraphWindowShowAndDraw("x^2"), kGraphWindowRefused);
  // The same call succeeds once the minimum is valid again, so the refusal leaves nothing behind
  // that blocks later drawing.
  SetView(kVwXMin, "-3.85");
  EXPECT_EQ(GraphWindowShowAndDraw("x^2"), 0);
  int32_t column = 0, row = 0;
  p->XToColumn(&column, Num("1"));
  p->YToRow(&row, Num("1"));
  // The point (1, 1) lies on x^2; one row up or down is allowed for rounding.
  EXPECT_TRUE(GraphLayerPixel(Curve(), column, SketchLayerRow(window, row)) ||
              GraphLayerPixel(Curve(), column, SketchLayerRow(window, row) + 1) ||
              GraphLayerPixel(Curve(), column, SketchLayerRow(window, row) - 1));
}

TEST_F(GraphProgramTest, AnotherApplicationsValuesInTheReadouts) {
  // Flag 14 is the one that GraphReadFormat reports as kFormatCoordinates.
  StupSetFlag(14, 1);
  ASSERT_EQ(GraphProgramShowReadouts("P=", Num("0.25"), "z=", Num("1.5"), GraphWindow::kNumber), 0);
  ASSERT_NE(window->readouts[0], nullptr);
  ASSERT_NE(window->readouts[1], nullptr);
  // Only the label is compared, so the test does not depend on how the number is formatted.
  EXPECT_EQ(window->readouts[0]->GetText().substr(0, 2), "P=");
  EXPECT_EQ(window->readouts[1]->GetText().substr(0, 2), "z=");
  // The upper readout has a place of its own, index 2, so it does not displace the two below.
  ASSERT_EQ(GraphProgramShowReadoutsUpper("x=", Num("2"), GraphWindow::kNumber), 0);
  ASSERT_NE(window->readouts[2], nullptr);
  EXPECT_EQ(window->readouts[2]->GetText().substr(0, 2), "x=");
  SetView(kVwXMin, "5");  // a redraw that fails
  EXPECT_NE(GraphProgramShowReadouts("P=", Num("1"), GraphWindow::kNumber), 0);
}

}  // namespace
}  // namespace TLX_UNITY_ID
