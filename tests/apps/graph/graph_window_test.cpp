// The graph window: its children and their places, the full-height flag, resizing with and
// without new layers, activation and leaving, the end of an operation with the Modify picture
// (damaged and foreign pictures included) and the temporary graphs, the title line, the
// up-to-date check, the opening routine and the maker of window 204.
#include "apps/graph/graph_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/number_readout.h"
#include "apps/main/window_classes.h"
#include "numtext/decimal_value.h"
#include "graph_window_fixture.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/drag_edit_field.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t Command(int c) { return static_cast<uint16_t>(c * 16 + 136); }

class GraphWindowBehaviourTest : public GraphWindowTest {
 protected:
  // The pending messages of type for target, taken off the queue.
  static int TakePosted(const UiObject* target, uint16_t type) {
    int n = 0;
    std::vector<UiMessage> keep;
    UiMessage m;
    while (UiGetMessageQueue()->TryPop(&m)) {
      if (m.target == target && m.type == type) {
        ++n;
      } else {
        keep.push_back(m);
      }
    }
    for (UiMessage& k : keep) UiGetMessageQueue()->Push(k);
    return n;
  }
  // "grp_mdfy" of "@APLWORK": the header of a width x height picture, then its rows as given.
  static void WritePicture(uint16_t width, uint16_t height, const std::vector<uint8_t>& rows, uint32_t size = 0) {
    std::vector<uint8_t> bytes(16, 0);
    bytes[0] = 0;
    bytes[1] = 1;
    std::memcpy(&bytes[2], &width, 2);
    std::memcpy(&bytes[4], &height, 2);
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    if (size) bytes.resize(size, 0);
    while (bytes.size() % 4) bytes.push_back(0);
    McsDeleteVariable("@APLWORK", "grp_mdfy");
    ASSERT_EQ(McsWriteVariable("@APLWORK", "grp_mdfy", 77, static_cast<uint32_t>(bytes.size()), bytes.data()),
              kMcsOk);
  }
  static bool PictureExists() { return McsFindVariable("@APLWORK", "grp_mdfy") == kMcsOk; }
};

TEST_F(GraphWindowBehaviourTest, TheConstructorMakesTheCanvasTheEditLineAndThePlotter) {
  GraphWindow* w = Open();
  EXPECT_EQ(w->type, 204);
  EXPECT_EQ(w->Mode(), 204);
  ASSERT_NE(w->Canvas(), nullptr);
  ASSERT_NE(w->EditLine(), nullptr);
  ASSERT_NE(w->Plotter(), nullptr);
  EXPECT_EQ(w->Plotter()->owner, w);
  // Added edit line first, canvas second: the canvas is in front.
  EXPECT_EQ(w->firstChild, w->Canvas());
  EXPECT_EQ(w->Canvas()->next, w->EditLine());
  const UiRect& client = w->clientRect;
  EXPECT_EQ(w->Canvas()->realRect, UiRect::Of(client.left, client.top, client.right, client.bottom - 16));
  EXPECT_EQ(w->EditLine()->realRect, UiRect::Of(w->realRect.left, w->realRect.bottom - 15, w->realRect.right,
                                                w->realRect.bottom));
  EXPECT_EQ(w->EditLine()->id, 2600);
  EXPECT_EQ(w->EditLine()->style, 0x2102);
  EXPECT_EQ(w->EditLine()->Maximum(), 0xC00);
  EXPECT_EQ(w->Canvas()->type, 1);
  auto* bar = dynamic_cast<AppStatusBar*>(w->StatusLine());
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->IsAutoVariant());
}

TEST_F(GraphWindowBehaviourTest, TheFullHeightFlagAndTheViewWindowFollowTheHeight) {
  GraphWindow* w = Open(128);
  EXPECT_EQ(w->FullHeight(), 1);
  Size(w, 127);
  EXPECT_EQ(w->FullHeight(), 0);
  // A resize alone, with no drawing pass after it, leaves the plotter's y range matching its
  // area: the top row is ymax of the layout.
  DecimalNumber y;
  w->Resize(UiRect::Of(0, 20, 159, 20 + kFullHeight - 1));
  w->Plotter()->RowToY(&y, 0);
  EXPECT_EQ(Text(y), Text(Num("8.8")));
  w->Resize(UiRect::Of(0, 20, 159, 20 + kHalfHeight - 1));
  w->Plotter()->RowToY(&y, 0);
  EXPECT_EQ(Text(y), Text(Num("3.8")));
}

TEST_F(GraphWindowBehaviourTest, ResizingBetweenTheLayoutsKeepsTheLayersAndAWidthChangeRebuildsThem) {
  GraphWindow* w = Open(kHalfHeight);
  Process();
  GraphCanvas* c = w->Canvas();
  GraphSetLayerPixel(c->CurveLayer(), 50, 50, true);
  const int d = GraphFullRows() - GraphHalfBottom();
  for (int height : {kHalfHeight + d, kHalfHeight + d - 1, kHalfHeight + d + 1}) {
    w->Resize(UiRect::Of(0, 20, 159, 20 + height - 1));
    EXPECT_EQ(TakePosted(c, Command(3014)), 0) << height;
    w->Resize(UiRect::Of(0, 20, 159, 20 + kHalfHeight - 1));
    EXPECT_EQ(TakePosted(c, Command(3014)), 0) << height;
  }
  EXPECT_TRUE(GraphLayerPixel(c->CurveLayer(), 50, 50)) << "the picture stays";
  w->Resize(UiRect::Of(0, 20, 149, 20 + kHalfHeight - 1));
  EXPECT_EQ(TakePosted(c, Command(3014)), 1);
  w->Resize(UiRect::Of(0, 20, 149, 20 + kHalfHeight + 30 - 1));
  EXPECT_EQ(TakePosted(c, Command(3014)), 1) << "a height change other than the layout switch";
}

TEST_F(GraphWindowBehaviourTest, ActivationPostsClsWhenTheMemoryChanged) {
  GraphWindow* w = Open();
  Process();
  McsClearChangeBits();
  w->SetActive();
  EXPECT_TRUE(w->IsActive());
  EXPECT_EQ(TakePosted(w, Command(3013)), 0);
  McsMarkAllChanged();
  w->SetActive();
  EXPECT_EQ(TakePosted(w, Command(3013)), 1);
  EXPECT_EQ(McsTestAndClearAppChangeBit(204), 0) << "the bit was taken";
  McsMarkAllChanged();
  w->markerShown = 1;
  w->SetInactive();
  EXPECT_FALSE(w->IsActive());
  EXPECT_EQ(w->markerShown, 0);
  EXPECT_EQ(McsTestAndClearAppChangeBit(204), 0);
}

TEST_F(GraphWindowBehaviourTest, LeavingEndsATwoPointSketchButKeepsATrace) {
  GraphWindow* w = Open();
  for (int state = 0; state <= 37; ++state) {
    w->operationState = state;
    w->SetInactive();
    const bool ends = (state >= 10 && state <= 12) || (state >= 19 && state <= 21) || (state >= 33 && state <= 35);
    EXPECT_EQ(w->operationState, ends ? 0 : state) << state;
  }
  w->operationState = 0;
}

TEST_F(GraphWindowBehaviourTest, EndingModifyRestoresThePictureAndDeletesIt) {
  GraphWindow* w = Open();
  UiBitmap* curve = w->Canvas()->CurveLayer();
  std::vector<uint8_t> rows(20 * 177, 0);
  rows[0] = 0x80;           // pixel (0, 0)
  rows[20 * 5 + 2] = 0x10;  // pixel (19, 5)
  WritePicture(156, 177, rows);
  w->operationState = 30;
  EXPECT_EQ(w->EndOperation(0), 0);
  EXPECT_EQ(w->operationState, 0);
  EXPECT_FALSE(PictureExists());
  EXPECT_TRUE(GraphLayerPixel(curve, 0, 0));
  EXPECT_TRUE(GraphLayerPixel(curve, 19, 5));
  EXPECT_EQ(CountLayer(curve), 2);
  // Without the picture nothing is restored.
  w->Canvas()->ClearLayers();
  w->operationState = 30;
  EXPECT_EQ(w->EndOperation(0), 0);
  EXPECT_EQ(CountLayer(curve), 0);
}

TEST_F(GraphWindowBehaviourTest, APictureOfAnotherSizeOrDamagedGivesOnlyWhatBothHold) {
  GraphWindow* w = Open();
  UiBitmap* curve = w->Canvas()->CurveLayer();
  // Wider and taller than the layer: rows of 40 bytes, 300 rows, all set.
  WritePicture(320, 300, std::vector<uint8_t>(40 * 300, 0xFF));
  w->operationState = 30;
  w->EndOperation(0);
  EXPECT_FALSE(PictureExists());
  for (int y = 0; y < curve->height; ++y)
    for (int x = 0; x < curve->width; ++x) ASSERT_TRUE(GraphLayerPixel(curve, x, y)) << x << "," << y;
  // A header that claims more rows than the variable holds: only the rows present.
  w->Canvas()->ClearLayers();
  WritePicture(156, 177, std::vector<uint8_t>(20 * 3, 0xFF));
  w->operationState = 30;
  w->EndOperation(0);
  EXPECT_TRUE(GraphLayerPixel(curve, 5, 2));
  EXPECT_FALSE(GraphLayerPixel(curve, 5, 3));
  EXPECT_EQ(CountLayer(curve), 3 * 156);
  // Shorter than its header, zero width, another type: nothing, and the variable goes.
  for (int which = 0; which < 3; ++which) {
    w->Canvas()->ClearLayers();
    McsDeleteVariable("@APLWORK", "grp_mdfy");
    if (which == 0) {
      const uint8_t tiny[8] = {0, 1, 156, 0, 177, 0, 0, 0};
      ASSERT_EQ(McsWriteVariable("@APLWORK", "grp_mdfy", 77, sizeof tiny, tiny), kMcsOk);
    } else if (which == 1) {
      WritePicture(0, 177, std::vector<uint8_t>(64, 0xFF));
    } else {
      std::vector<uint8_t> bytes(16 + 20 * 177, 0xFF);
      ASSERT_EQ(McsWriteVariable("@APLWORK", "grp_mdfy", 5, static_cast<uint32_t>(bytes.size()), bytes.data()),
                kMcsOk);
    }
    w->operationState = 30;
    w->EndOperation(0);
    EXPECT_EQ(CountLayer(curve), 0) << which;
    EXPECT_FALSE(PictureExists()) << which;
  }
}

TEST_F(GraphWindowBehaviourTest, EndingDropsTheOperationsTemporaryGraphsOnly) {
  GraphWindow* w = Open();
  GraphPlotter* p = w->Plotter();
  for (int k = 0; k < 31; ++k) ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, "x", 0, 0)));
  auto* temporary = new GraphFunction(0x108, "2x", 0, 0);
  temporary->temporary = true;
  ASSERT_TRUE(p->PushFunction(temporary));
  w->operationState = 6;
  w->EndOperation(0);
  EXPECT_EQ(p->functionCount, 31) << "the temporary graph went, the sheet's 31st stays";
  // With 31 held and none of them temporary nothing is dropped.
  w->operationState = 6;
  w->EndOperation(0);
  EXPECT_EQ(p->functionCount, 31);
}

TEST_F(GraphWindowBehaviourTest, EndingFreesTheTraceAndTheTextAndEmptiesTheEditLine) {
  GraphWindow* w = Open();
  GraphPlotter* p = w->Plotter();
  p->trace = new GraphTraceState;
  p->trace->readoutKind = 1;
  p->CreateReadoutFields(*p->trace);
  w->textPointer = new char[204]();
  w->operationState = 16;
  w->EndOperation(1);
  EXPECT_EQ(p->trace, nullptr);
  EXPECT_EQ(w->textPointer, nullptr);
  for (NumberReadout* f : w->readouts) EXPECT_EQ(f, nullptr);
  w->SetEditText("y1=x");
  EXPECT_EQ(w->EditLine()->TextString(), "y1=x");
  w->EndOperation(0);
  EXPECT_EQ(w->EditLine()->TextString(), "");
  // The load code for the window's height is the answer.
  SetView(kVwXMax, "-7.7");
  EXPECT_EQ(w->EndOperation(0), kGraphErrorMinMax);
}

TEST_F(GraphWindowBehaviourTest, TheTitleLineStretchesFieldFourOverTheRow) {
  GraphWindow* w = Open();
  w->ShowTitle("Circle");
  ASSERT_NE(w->readouts[3], nullptr);
  EXPECT_EQ(w->titleLine, 1);
  EXPECT_EQ(w->readouts[3]->GetText(), "Circle");
  const PlotArea a = w->Canvas()->VisibleArea();
  const UiPoint o = w->Canvas()->Origin();
  EXPECT_EQ(w->readouts[3]->realRect,
            UiRect::Of(o.x + a.left + 1, o.y + a.bottom - 17, o.x + a.right, o.y + a.bottom - 9));
  NumberReadout* field = w->readouts[3];
  w->ShowTitle("Box");
  EXPECT_EQ(w->readouts[3], field) << "the field is reused";
  EXPECT_EQ(field->GetText(), "Box");
}

TEST_F(GraphWindowBehaviourTest, TheUpToDateCheckRedrawsOnlyWhenTheSetUpChanged) {
  struct ClsWindow : GraphWindow {
    using GraphWindow::GraphWindow;
    int16_t Message(UiMessage& m) override {
      if (m.type == Command(3013)) {
        ++cls;
        return 7;
      }
      return GraphWindow::Message(m);
    }
    int cls = 0;
  };
  auto* w = new ClsWindow(UiRect::Of(0, 20, 159, 199), frame);
  frame->SetPaneWindow(nullptr, w, true);
  Process();
  // Placed and activated after the memory changed, the window asked itself for Cls once.
  EXPECT_EQ(w->cls, 1);
  w->cls = 0;
  EXPECT_EQ(w->CheckUpToDate(0), 0);
  EXPECT_EQ(w->cls, 0);
  EXPECT_EQ(w->CheckUpToDate(1), 7) << "forced";
  EXPECT_EQ(w->cls, 1);
  StupSetFlag(15, 1);
  EXPECT_EQ(w->CheckUpToDate(0), 7);
  EXPECT_EQ(w->cls, 2);
  EXPECT_TRUE(w->Plotter()->format & kFormatGrid) << "the new format is taken";
  EXPECT_EQ(w->CheckUpToDate(0), 0);
  EXPECT_EQ(w->cls, 2);
}

TEST_F(GraphWindowBehaviourTest, TheInstallerRegistersWindow204AndItsModesComeThroughTheHook) {
  EXPECT_EQ(AppWindowClassMaker(204), GraphWindowMaker);
  EXPECT_EQ(GraphWindowMaker(UiRect::Of(0, 0, 50, 50), frame, 3001, nullptr), nullptr) << "no conics graph here";
  EXPECT_EQ(GraphWindowMaker(UiRect::Of(0, 0, 50, 50), frame, 205, nullptr), nullptr);
  static int made = 0;
  made = 0;
  EXPECT_EQ(GraphSetModeWindowMaker(3002, [](const UiRect& r, AppFrame* f, int32_t mode, AppWindow*) -> AppWindow* {
              ++made;
              return new GraphWindow(r, f, mode);
            }),
            nullptr);
  EXPECT_EQ(GraphSetModeWindowMaker(3003, GraphWindowMaker), nullptr);
  // Opening: the graph window of mode 204, then the statistics graphs through the hook, which
  // takes the place of the library's own statistics graph window.
  AppWindow* graph = AppOpenWindow(204, 0, 1);
  Process();
  ASSERT_NE(dynamic_cast<GraphWindow*>(graph), nullptr);
  EXPECT_EQ(AppWindowMode(graph), 204);
  AppWindow* stat = AppOpenWindow(3002, 0, 1);
  Process();
  ASSERT_NE(dynamic_cast<GraphWindow*>(stat), nullptr);
  EXPECT_EQ(AppWindowMode(stat), 3002);
  EXPECT_EQ(made, 1);
  auto* bar = dynamic_cast<AppStatusBar*>(stat->StatusLine());
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsAutoVariant()) << "the statistics graphs' bar";

  // GraphWindowOpen finds the shown window's mode and ends its operation.
  static_cast<GraphWindow*>(stat)->operationState = 6;
  GraphWindow* opened = GraphWindowOpen();
  EXPECT_EQ(opened, stat);
  EXPECT_EQ(opened->operationState, 0);
}

TEST_F(GraphWindowBehaviourTest, ThePointerCoordinatesAreClampedAndWrittenToNineDigits) {
  GraphWindow* w = Open(kHalfHeight);
  AppStatusBar* bar = w->StatusBar();
  ASSERT_NE(bar, nullptr);
  const UiPoint o = w->Canvas()->Origin();
  // The standard mode shows nothing.
  bar->ShowPointerCoordinates(UiPoint{static_cast<int16_t>(o.x + 10), static_cast<int16_t>(o.y + 10)}, w);
  EXPECT_EQ(bar->Field(AppStatusBar::kTextField), nullptr);
  ASSERT_EQ(bar->EnterTextMode(), 1);
  // x from 0 to 1 over 154 columns: column 2 is 1/154 to 9 digits; on the half-height window
  // the lowest row given is one above the area's bottom.
  SetView(kVwXMin, "0");
  SetView(kVwXMax, "1");
  ASSERT_EQ(w->EndOperation(0), 0);
  bar->ShowPointerCoordinates(UiPoint{static_cast<int16_t>(o.x - 5), static_cast<int16_t>(o.y + 200)}, w);
  DecimalNumber x, y;
  w->Plotter()->ColumnToX(&x, 2);
  w->Plotter()->RowToY(&y, 75);
  const std::string want = "(" + Text(DecRoundToDigits(x, 9)) + "," + Text(DecRoundToDigits(y, 9)) + ")";
  EXPECT_EQ(std::string(bar->Field(AppStatusBar::kTextField)->Text()), want);
  EXPECT_NE(want.find("6.49350649"), std::string::npos) << want;
  EXPECT_EQ(want.find("6.493506493"), std::string::npos) << want;
  EXPECT_NE(want.find(",-3.7)"), std::string::npos) << want;
}

}}  // namespace
