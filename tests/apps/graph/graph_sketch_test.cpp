// The sketches of the graph window: lines, vertical lines, pan and box by pen, the sketches by
// typed values with their equations and set-up flag 26, the "Enter Value" dialog's empty field,
// and tangent, normal and inverse of a graph.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "apps/graph/app_status_bar.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/value_dialogs.h"
#include "apps/graph/plot_decimal.h"
#include "dialog_answers.h"
#include "graph_window_fixture.h"
#include "numtext/mbtext.h"
#include "storage/setup_flags.h"
#include "ui/dialog.h"
#include "ui/drag_edit_field.h"
#include "ui/mb_string.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

class GraphSketchTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    DialogAnswers::Reset();
    UiSetIdlePumpHook(&DialogAnswers::Pump);
    window = Open();
    p = window->Plotter();
    layer = window->Canvas()->CurveLayer();
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    DialogAnswers::answers.clear();
    GraphWindowTest::TearDown();
  }
  void Key(int code) { SendKey(window, code); }
  void Command(int command) { SendCommand(window, command); }
  // Pen messages at a canvas point.
  void PenAt(uint16_t type, int x, int y) {
    const UiPoint o = window->Canvas()->Origin();
    Pen(type, o.x + x, o.y + y);
  }
  void TapAt(int x, int y) {
    PenAt(kUiMsgPenDown, x, y);
    PenAt(kUiMsgPenUp, x, y);
  }
  std::string EditText() const { return window->EditLine()->TextString(); }
  std::string Title() const { return window->readouts[3] ? window->readouts[3]->GetText() : ""; }
  // The graph's text in token form.
  static std::string Tokens(const char* readable) {
    MbString out;
    int error = 0;
    TokenTextString(&out, MbString(readable), &error);
    EXPECT_EQ(error, 0) << readable;
    return out.Text();
  }
  // The text as a stored formula shows it.
  static std::string Readable(const char* typed) {
    MbString out;
    DetokenTextString(&out, Tokens(typed).c_str());
    return out.Text();
  }
  void PushGraph(uint32_t flags, const char* readable) {
    const std::string t = Tokens(readable);
    ASSERT_TRUE(p->PushFunction(new GraphFunction(flags | kFnOwnsTexts, t.c_str(), 0, 0)));
  }
  // The set rows of a layer column inside the plot area.
  std::vector<int> RowsIn(int column) const {
    std::vector<int> rows;
    for (int r = p->area.top; r <= p->area.bottom; ++r)
      if (GraphLayerPixel(layer, column, r)) rows.push_back(r);
    return rows;
  }
  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
  UiBitmap* layer = nullptr;
};

TEST_F(GraphSketchTest, ALineByPenAndItsEquation) {
  StupSetFlag(26, 1);
  Command(3019);
  EXPECT_EQ(window->operationState, 9);
  TapAt(20, 30);
  EXPECT_EQ(window->operationState, 11);
  TapAt(60, 50);
  EXPECT_EQ(window->operationState, 0);
  // One pixel in each column from 20 to 60, within half a row of the straight line.
  EXPECT_EQ(CountLayer(layer), 41);
  for (int c = 20; c <= 60; ++c) {
    const std::vector<int> rows = RowsIn(c);
    ASSERT_EQ(rows.size(), 1u) << c;
    EXPECT_LE(std::abs(2 * (rows[0] - 30) - (c - 20)), 1) << c;
  }
  DecimalNumber x1, y1;
  p->ColumnToX(&x1, 20);
  p->RowToY(&y1, 30);
  const std::string shown = EditText();
  ASSERT_EQ(shown.substr(0, 2), "y=");
  EXPECT_NE(shown.find('x'), std::string::npos);
  // The equation holds at the first point.
  const DecimalNumber at = EvalTextAtX(Tokens(shown.substr(2).c_str()).c_str(), x1);
  EXPECT_TRUE(GraphPlotter::IsRelativelyClose(at, y1)) << shown << " " << Text(at) << " " << Text(y1);
  // Two points of one column give a vertical line's equation.
  Command(3019);
  TapAt(40, 10);
  TapAt(40, 70);
  DecimalNumber x40;
  p->ColumnToX(&x40, 40);
  EXPECT_EQ(EditText(), "x=" + Text(x40));
}

// A release outside the canvas ends the sketch held to the canvas's edge (view_drag.h), as a
// release inside would: the line goes through the pen's column over the whole height.
TEST_F(GraphSketchTest, VerticalCoversTheCanvasAndAReleaseOutsideEndsAtTheEdge) {
  StupSetFlag(26, 0);
  Command(3027);
  EXPECT_EQ(window->operationState, 23);
  EXPECT_EQ(Title(), "Vertical");
  PenAt(kUiMsgPenDown, 30, 20);
  EXPECT_EQ(window->operationState, 24);
  PenAt(kUiMsgPenUp, 30, -40);
  EXPECT_EQ(window->operationState, 0) << "released outside the canvas";
  const int height = window->Canvas()->clientRect.Height();
  for (int r = 0; r < height; ++r) EXPECT_TRUE(GraphLayerPixel(layer, 30, r)) << r;
  EXPECT_EQ(CountLayer(layer), height);
}

TEST_F(GraphSketchTest, PanArrowsMoveTwelvePixelsAndAStillPanRefreshesNothing) {
  const DecimalNumber ymin = GetView(kVwYMin), xmin = GetView(kVwXMin), ydot = GetView(kVwYDot);
  Key(606);
  EXPECT_EQ(Text(GetView(kVwYMin)), Text(PlotAdd(ymin, PlotMul(PlotInt(12), ydot))));
  EXPECT_EQ(Text(GetView(kVwXMin)), Text(xmin));
  EXPECT_EQ(window->operationState, 0);
  // A view too fine for 12 pixels to move it: nothing is drawn again.
  SetView(kVwXMin, "1000000000000");
  SetView(kVwXMax, "1000000000000.01");
  p->LoadViewWindow(nullptr, 0);
  GraphSetLayerPixel(layer, 5, 5, true);
  Key(609);
  EXPECT_TRUE(GraphLayerPixel(layer, 5, 5)) << "no redraw";
  EXPECT_EQ(Text(GetView(kVwXMin)), Text(Num("1000000000000")));
}

TEST_F(GraphSketchTest, BoxZoomsToItsCorners) {
  Command(3035);
  EXPECT_EQ(window->operationState, 3);
  DecimalNumber left, right, top, bottom;
  p->ColumnToX(&left, 20);
  p->ColumnToX(&right, 80);
  p->RowToY(&top, 30);
  p->RowToY(&bottom, 90);
  PenAt(kUiMsgPenDown, 20, 30);
  PenAt(kUiMsgPenMove, 50, 60);
  PenAt(kUiMsgPenUp, 80, 90);
  EXPECT_EQ(window->operationState, 0);
  EXPECT_EQ(Text(GetView(kVwXMin)), Text(left));
  EXPECT_EQ(Text(GetView(kVwXMax)), Text(right));
  // The window's own view (full height) runs between the box's rows.
  ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  EXPECT_TRUE(GraphPlotter::IsRelativelyClose(p->view.values[kVwYMax], top)) << Text(p->view.values[kVwYMax]);
  EXPECT_TRUE(GraphPlotter::IsRelativelyClose(p->view.values[kVwYMin], bottom)) << Text(p->view.values[kVwYMin]);
}

TEST_F(GraphSketchTest, TypedSketches) {
  StupSetFlag(26, 1);
  // Outside the view: box 16, nothing drawn.
  DialogAnswers::answers = {{"100", "0", "1", "1"}};
  Command(3030);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_NE(BoxRecorder::shown[0].text.find(MsgGetText(SysErrorMessageId(16))), std::string::npos);
  EXPECT_EQ(CountLayer(layer), 0);
  // Flag 2: the title now, the equation at EXE.
  StupSetFlag(26, 2);
  DialogAnswers::answers = {{"0", "0", "1", "1"}};
  Command(3030);
  EXPECT_EQ(window->operationState, 13);
  EXPECT_EQ(Title(), "Line");
  EXPECT_EQ(EditText(), "");
  EXPECT_GT(CountLayer(layer), 0);
  Key(13);
  EXPECT_EQ(window->operationState, 0);
  EXPECT_EQ(EditText().substr(0, 2), "y=");
  // Distance.
  DialogAnswers::answers = {{"0", "0", "3", "4"}};
  Command(3034);
  EXPECT_EQ(EditText(), "D=5");
  // A digit typed while Vertical waits for the pen opens its value dialog.
  StupSetFlag(26, 1);
  Command(3027);
  DialogAnswers::answers = {{"2"}};
  Key('2');
  EXPECT_EQ(EditText(), "x=2");
}

TEST_F(GraphSketchTest, ACircleByValuesIsAnEllipseInPixelsAndACircleInItsEquation) {
  StupSetFlag(26, 1);
  SetView(kVwYMin, "-2");
  SetView(kVwYMax, "2");
  p->LoadViewWindow(nullptr, 0);
  DialogAnswers::answers = {{"0", "0", "1.5"}};
  Command(3031);
  int32_t c0 = 0, r0 = 0, cx = 0, ry = 0;
  p->XToColumn(&c0, Num("0"));
  p->YToRow(&r0, Num("0"));
  p->XToColumn(&cx, Num("1.5"));
  p->YToRow(&ry, Num("1.5"));
  // The pixels differ along x and y: the half-axes follow each axis's pixel size.
  ASSERT_NE(cx - c0, r0 - ry);
  bool right = false, top = false;
  for (int d = -1; d <= 1; ++d) {
    right = right || GraphLayerPixel(layer, cx + d, r0);
    top = top || GraphLayerPixel(layer, c0, ry + d);
  }
  EXPECT_TRUE(right);
  EXPECT_TRUE(top);
  const std::string shown = EditText();
  EXPECT_NE(shown.find('='), std::string::npos) << shown;
  EXPECT_NE(shown.find('x'), std::string::npos) << shown;
  EXPECT_NE(shown.find('y'), std::string::npos) << shown;
  // A radius that is not positive draws nothing.
  window->Canvas()->ClearLayers();
  DialogAnswers::answers = {{"0", "0", "-1"}};
  Command(3031);
  EXPECT_EQ(CountLayer(layer), 0);
}

TEST_F(GraphSketchTest, AnEmptyFieldKeepsTheValueDialogOpen) {
  StupSetFlag(26, 0);
  DialogAnswers::answers = {{"1", "2", "", "1"}, {"1", "2", "3", "1"}};
  Command(3030);
  EXPECT_EQ(DialogAnswers::shown, 2) << "the first OK was refused";
  EXPECT_EQ(BoxRecorder::shown.size(), 1u);
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  p->XToColumn(&c1, Num("1"));
  p->YToRow(&r1, Num("2"));
  p->XToColumn(&c2, Num("3"));
  p->YToRow(&r2, Num("1"));
  EXPECT_TRUE(GraphLayerPixel(layer, c1, r1));
  EXPECT_TRUE(GraphLayerPixel(layer, c2, r2));
  // The dialog itself: four fields 15 pixels apart, the opening key in the first.
  DecimalNumber values[4] = {};
  EnterValueDialog d(4, values, '7');
  ASSERT_NE(d.Field(3), nullptr);
  EXPECT_EQ(d.Field(1)->realRect.top - d.Field(0)->realRect.top, 15);
  EXPECT_EQ(d.Field(0)->TextString(), "7");
  EXPECT_EQ(d.Field(0)->id, 3000);
  EXPECT_EQ(d.Field(3)->id, 3003);
}

TEST_F(GraphSketchTest, TangentAndNormalOfXSquared) {
  StupSetFlag(26, 1);
  PushGraph(0x108, "x^2");
  ASSERT_EQ(p->Redraw(1), 0);
  int32_t zeroColumn = 0, zeroRow = 0;
  p->XToColumn(&zeroColumn, Num("0"));
  p->YToRow(&zeroRow, Num("0"));
  // Tangent at 0: y = 0.
  window->Canvas()->ClearLayers();
  Command(3022);
  ASSERT_EQ(window->operationState, 5);
  DialogAnswers::answers = {{"0"}};
  Key('0');
  EXPECT_EQ(EditText(), "y=0");
  for (int c = p->area.left; c <= p->area.right; ++c) EXPECT_TRUE(GraphLayerPixel(layer, c, zeroRow)) << c;
  // Normal at 0: x = 0.
  window->Canvas()->ClearLayers();
  Command(3023);
  DialogAnswers::answers = {{"0"}};
  Key('0');
  EXPECT_EQ(EditText(), "x=0");
  for (int r = p->area.top; r <= p->area.bottom; ++r) EXPECT_TRUE(GraphLayerPixel(layer, zeroColumn, r)) << r;
  // Tangent at 1: y = 2x - 1, within a row in every column.
  window->Canvas()->ClearLayers();
  Command(3022);
  DialogAnswers::answers = {{"1"}};
  Key('1');
  int checked = 0;
  for (int c = p->area.left; c <= p->area.right; ++c) {
    DecimalNumber x;
    p->ColumnToX(&x, c);
    int32_t row = 0;
    if (p->YToRow(&row, PlotSub(PlotMul(PlotInt(2), x), PlotInt(1))) != 0) continue;
    bool near = false;
    for (int r : RowsIn(c)) near = near || std::abs(r - row) <= 1;
    EXPECT_TRUE(near) << c;
    ++checked;
  }
  EXPECT_GT(checked, 10);
  EXPECT_EQ(window->operationState, 5);
  // After the line is drawn the cursor keys do nothing while flag 26 = 2 keeps it.
  StupSetFlag(26, 2);
  Command(3022);
  DialogAnswers::answers = {{"1"}};
  Key('1');
  ASSERT_EQ(p->trace->pointerAtCorner, 1);
  const int32_t column = p->trace->cursorColumn;
  Key(609);
  EXPECT_EQ(p->trace->cursorColumn, column);
  Key(13);
  EXPECT_EQ(EditText().substr(0, 2), "y=");
}

// The equations of tangents and normals carry the exact derivative at the point: a quotient
// of differences at a step of 1E-8 showed y = x^2/4 at 1 as y=0.5000000011245x-0.2500000011245.
TEST_F(GraphSketchTest, TangentsAndNormalsShowTheExactSlope) {
  StupSetFlag(26, 1);
  struct Case {
    const char* graph;
    const char* at;
    const char* tangent;
    const char* normal;
  };
  const Case cases[] = {
      {"x^2/4", "1", "y=0.5x-0.25", "y=-2x+2.25"},  {"x^3", "2", "y=12x-16", nullptr},
      {"x^0.5", "4", "y=0.25x+1", "y=-4x+18"}, {"1/x", "2", "y=-0.25x+1", "y=4x-7.5"},
      {"(x-1)^2", "3", "y=4x-8", "y=-0.25x+4.75"},              {"ln(x)", "1", "y=x-1", "y=-x+1"},
      {"3x^2-2x+5", "0.5", "y=x+4.25", "y=-x+5.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.graph);
    p->ClearFunctions();
    PushGraph(0x108, c.graph);
    ASSERT_EQ(p->Redraw(1), 0);
    for (int command : {3022, 3023}) {
      const char* want = command == 3022 ? c.tangent : c.normal;
      if (want == nullptr) continue;
      window->Canvas()->ClearLayers();
      Command(command);
      DialogAnswers::answers = {{c.at}};
      Key(c.at[0]);
      EXPECT_EQ(EditText(), Readable(want)) << command;
    }
  }
}

TEST_F(GraphSketchTest, InverseSwapsStandaloneLettersOnly) {
  StupSetFlag(26, 1);
  PushGraph(0x108, "2x+sin(x)");
  ASSERT_EQ(p->Redraw(1), 0);
  window->Canvas()->ClearLayers();
  Command(3024);
  EXPECT_EQ(EditText(), "x=" + Readable("2y+sin(y)"));
  EXPECT_EQ(window->operationState, 0);
  EXPECT_GT(CountLayer(layer), 0);
  // The curve lies where x = 2y + sin(y): at y = 0 it passes x = 0.
  int32_t zeroColumn = 0, zeroRow = 0;
  p->XToColumn(&zeroColumn, Num("0"));
  p->YToRow(&zeroRow, Num("0"));
  EXPECT_TRUE(GraphLayerPixel(layer, zeroColumn, zeroRow));
  p->ClearFunctions();
  PushGraph(0x108, "max(x,xmin)+x");
  ASSERT_EQ(p->Redraw(1), 0);
  Command(3024);
  EXPECT_EQ(EditText(), "x=" + Readable("max(y,xmin)+y"));
}

TEST_F(GraphSketchTest, TheIdlePenShowsItsPositionAndTheMarker) {
  AppStatusBar* bar = window->StatusBar();
  ASSERT_NE(bar, nullptr);
  PenAt(kUiMsgPenDown, 40, 40);
  EXPECT_TRUE(bar->InTextMode());
  EXPECT_EQ(window->markerShown, 1);
  PenAt(kUiMsgPenMove, 45, 42);
  EXPECT_EQ(window->markerShown, 1);
  PenAt(kUiMsgPenUp, 45, 42);
  EXPECT_EQ(window->markerShown, 0);
  EXPECT_FALSE(bar->InTextMode());
  // Any point at all, in any state, leaves a state of the window.
  for (int command : {3012, 3035, 3019, 3025, 3073, 3015}) {
    Command(command);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-3000, 5}, {20, 20}, {32000, -32000}, {60, 60}}) {
      PenAt(kUiMsgPenDown, x, y);
      PenAt(kUiMsgPenMove, x + 7, y + 3);
      PenAt(kUiMsgPenUp, x + 7, y + 3);
    }
    EXPECT_TRUE(window->operationState >= 0 && window->operationState <= 37) << command;
    Key(27);
    EXPECT_EQ(window->operationState, 0) << command;
  }
}

TEST_F(GraphSketchTest, ProgramReadoutsShowTwoValuesUntilEsc) {
  p->format = static_cast<uint16_t>(p->format | kFormatCoordinates);
  const DecimalNumber x = Num("1.5"), y = Num("-2");
  GraphShowReadouts(window, &x, &y, "x=", "y=");
  EXPECT_EQ(window->operationState, 36);
  ASSERT_TRUE(window->readouts[0] && window->readouts[1]);
  EXPECT_EQ(window->readouts[0]->GetText(), "x=1.5");
  GraphShowReadoutsLower(window, &x, nullptr, "a=", nullptr);
  ASSERT_TRUE(window->readouts[2]);
  EXPECT_EQ(window->readouts[2]->GetText(), "a=1.5");
  Key(27);
  EXPECT_EQ(window->operationState, 0);
  EXPECT_EQ(window->readouts[0], nullptr);
}

TEST_F(GraphSketchTest, OnAHalfHeightWindowSketchesLieWhereTheGraphsAre) {
  window = Open(kHalfHeight);
  p = window->Plotter();
  layer = window->Canvas()->CurveLayer();
  ASSERT_FALSE(window->FullHeight());
  PushGraph(0x108, "0.5");
  StupSetFlag(16, 0);  // no axes: the column holds the curve alone
  StupSetFlag(15, 0);
  ASSERT_EQ(p->Redraw(1), 0);
  int32_t column = 0;
  ASSERT_EQ(p->XToColumn(&column, Num("1")), 0u);
  const std::vector<int> curve = [&] {
    std::vector<int> rows;
    for (int r = 0; r < layer->height; ++r)
      if (GraphLayerPixel(layer, column, r)) rows.push_back(r);
    return rows;
  }();
  ASSERT_EQ(curve.size(), 1u);
  window->Canvas()->ClearLayers();
  ASSERT_EQ(SketchPlotAt(Num("1"), Num("0.5"), window, 1, 0), 0);
  EXPECT_TRUE(GraphLayerPixel(layer, column, curve[0]));
  EXPECT_EQ(CountLayer(layer), 1);
  // The pen's horizontal line through the curve's canvas row lies on the curve's layer row.
  StupSetFlag(26, 0);
  window->Canvas()->ClearLayers();
  Command(3028);
  TapAt(30, curve[0] - GraphHalfShift());
  EXPECT_TRUE(GraphLayerPixel(layer, column, curve[0]));
}

}  // namespace
}  // namespace TLX_UNITY_ID
