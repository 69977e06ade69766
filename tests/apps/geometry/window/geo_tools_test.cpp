// The pen tools on a window in a frame, driven by pen messages through the object manager
// and by key events on the canvas: what each draws, swallows, hands over and abandons.
#include <gtest/gtest.h>

#include "apps/geometry/document/geo_clip_data.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/tools/geo_dialogs.h"
#include "apps/geometry/tools/geo_pen_tools.h"
#include "geo_tool_fixture.h"
#include "numtext/decimal_builtin.h"
#include "ui/value_fields.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

double D(const DecimalNumber& x) { return BcdToDouble(&x); }

// The canvas's pixels, row by row.
std::vector<int> CanvasPixels(const GeoCanvas* canvas) {
  std::vector<int> pixels;
  UiScreen& screen = *UiGetScreen();
  const UiRect& r = canvas->realRect;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) pixels.push_back(screen.GetPixel(x, y));
  return pixels;
}

TEST_F(GeoToolTest, ASpecialShapeTapFillsTheViewInsetByTenPixelsAndSelectionReturns) {
  Command(2132);
  ASSERT_NE(dynamic_cast<GeoShapeTool*>(canvas->CurrentTool()), nullptr);
  TapAt(40, 40);
  EXPECT_EQ(Count(7), 3);
  EXPECT_EQ(Count(10), 3);
  const UiRect& c = canvas->clientRect;
  const GeoRect inset = canvas->Transform()->RectFromScreen(UiRect::Of(c.left + 10, c.top + 10, c.right - 10, c.bottom - 10));
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  GeoFigureList& figures = w->Document()->Figures();
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) {
    if (f->TypeCode() != 7) continue;
    xmin = std::min(xmin, D(f->GetPosition().x));
    xmax = std::max(xmax, D(f->GetPosition().x));
    ymin = std::min(ymin, D(f->GetPosition().y));
    ymax = std::max(ymax, D(f->GetPosition().y));
  }
  const double px = D(canvas->Transform()->PixelWidth());
  EXPECT_NEAR(xmin, D(inset.xmin), px);
  EXPECT_NEAR(xmax, D(inset.xmax), px);
  EXPECT_NEAR(ymin, D(inset.ymin), px);
  EXPECT_NEAR(ymax, D(inset.ymax), px);
  // One shape a command: the select tool of the current button is back.
  auto* select = dynamic_cast<GeoSelectTool*>(canvas->GetTool());
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->Mode(), 0);
  // A dragged rectangle of its own size, its rubber band shown on the way.
  Command(2110);
  Process();
  Pen(kUiMsgPenDown, X(20), Y(20));
  const std::vector<int> before = CanvasPixels(canvas);
  Pen(kUiMsgPenMove, X(60), Y(60));
  EXPECT_NE(CanvasPixels(canvas), before);
  Pen(kUiMsgPenUp, X(60), Y(60));
  EXPECT_EQ(Count(7), 7);
}

TEST_F(GeoToolTest, MovesOfOnePixelAreIgnoredByTheSelectingTools) {
  GeoPointFigure* p = AddPoint(*w->Document(), 1, 1);
  w->Refresh();
  const UiPoint at = CanvasPointOf(GeoPt(1, 1));
  Command(2112);
  // Pressed out of reach, moved one pixel into reach: nothing is taken.
  Pen(kUiMsgPenDown, X(at.x + 8), Y(at.y));
  Pen(kUiMsgPenMove, X(at.x + 7), Y(at.y + 1));
  Pen(kUiMsgPenUp, X(at.x + 7), Y(at.y + 1));
  EXPECT_FALSE(p->IsSelected());
  // Two pixels: the point under the pen is highlighted, and taken at pen up.
  Pen(kUiMsgPenDown, X(at.x + 8), Y(at.y));
  const std::vector<int> plain = CanvasPixels(canvas);
  Pen(kUiMsgPenMove, X(at.x + 6), Y(at.y));
  EXPECT_NE(CanvasPixels(canvas), plain);
  Pen(kUiMsgPenUp, X(at.x + 6), Y(at.y));
  EXPECT_TRUE(p->IsSelected());
  // A second toggle takes it out again.
  TapAt(at.x, at.y);
  EXPECT_FALSE(p->IsSelected());
  // The plain select tool, pressed beside a selected point: a move of one pixel onto it
  // shows nothing, one of two shows the frame around the selection.
  p->SetAttributeBits(kGeoAttrSelected, true);
  AddPoint(*w->Document(), -2, -2)->SetAttributeBits(kGeoAttrSelected, true);
  Command(2114);
  w->Refresh();
  Process();
  Pen(kUiMsgPenDown, X(at.x + 8), Y(at.y));
  const std::vector<int> before = CanvasPixels(canvas);
  Pen(kUiMsgPenMove, X(at.x + 7), Y(at.y + 1));
  EXPECT_EQ(CanvasPixels(canvas), before);
  Pen(kUiMsgPenMove, X(at.x + 6), Y(at.y));
  EXPECT_NE(CanvasPixels(canvas), before);
  Pen(kUiMsgPenUp, X(at.x + 6), Y(at.y));
}

TEST_F(GeoToolTest, KeysAreTheToolsOnlyWhileAFigureIsHalfBuilt) {
  struct Case {
    uint16_t command;
    int taps;  // taps that leave the figure half built
  };
  for (const Case& c : {Case{2049, 1}, Case{2028, 1}, Case{2027, 2}, Case{2030, 2}, Case{2031, 2}, Case{2032, 1},
                        Case{2033, 2}}) {
    SCOPED_TRACE(c.command);
    Command(c.command);
    const int32_t mode = canvas->AxesMode();
    for (int i = 0; i < c.taps; ++i) TapAt(20 + 30 * i, 30);
    EXPECT_EQ(Character('x'), 1);
    EXPECT_EQ(canvas->AxesMode(), mode);
    EXPECT_EQ(canvas->Dispatch(PaneEvent{kPaneKey, 606, 0}), 1);
    Command(2114);
    Command(c.command);
    Character('x');
    EXPECT_NE(canvas->AxesMode(), mode);
  }
  // The polygon tool never takes a key.
  Command(2038);
  TapAt(20, 20);
  const int32_t mode = canvas->AxesMode();
  Character('x');
  EXPECT_NE(canvas->AxesMode(), mode);
}

TEST_F(GeoToolTest, TappingTheFirstVertexClosesThePolygonAndTheNextTapStartsAnother) {
  Command(2038);
  TapAt(20, 20);
  TapAt(80, 20);
  TapAt(50, 60);
  auto* tool = dynamic_cast<GeoPolygonTool*>(canvas->GetTool());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->Edges().size(), 2u);
  // The clone keeps a list of its own with the same edges.
  std::unique_ptr<PenTool> copy(tool->Clone());
  auto* twin = dynamic_cast<GeoPolygonTool*>(copy.get());
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->Edges(), tool->Edges());
  EXPECT_NE(twin->Edges().data(), tool->Edges().data());
  TapAt(21, 21);
  EXPECT_EQ(tool->Step(), -1);
  EXPECT_TRUE(tool->Edges().empty());
  EXPECT_EQ(Count(7), 3);
  EXPECT_EQ(Count(10), 3);
  TapAt(100, 80);
  EXPECT_EQ(tool->Step(), 0);
  EXPECT_EQ(Count(10), 3);
}

TEST_F(GeoToolTest, LeavingTheWindowAbandonsAHalfBuiltFigure) {
  for (uint16_t command : {2049, 2028, 2027, 2030, 2033}) {
    SCOPED_TRACE(command);
    Command(command);
    const int before = w->Document()->Figures().Count();
    TapAt(20, 20);
    Pen(kUiMsgPenDown, X(60), Y(50));
    UiMessage leave;
    leave.type = kUiMsgPenLeave;
    leave.target = w;
    leave.SetPoint(UiPoint{static_cast<int16_t>(X(200)), static_cast<int16_t>(Y(50))});
    w->Message(leave);
    auto* tool = dynamic_cast<GeoTwoPointTool*>(canvas->GetTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Step(), -1);
    // The canvas no longer holds the pen, and the next tap starts afresh.
    EXPECT_NE(UiGetObjectManager()->TopInputOwner(), canvas);
    TapAt(60, 50);
    EXPECT_EQ(tool->Step(), 0);
    EXPECT_EQ(w->Document()->Figures().Count(), before);
  }
}

TEST_F(GeoToolTest, TwoTapsMakeTheFigureOfTheTool) {
  struct Case {
    uint16_t command;
    uint32_t type;
  };
  for (const Case& c : {Case{2049, 10}, Case{2047, 6}, Case{2051, 11}, Case{2050, 13}, Case{2028, 5}}) {
    SCOPED_TRACE(c.command);
    BoxRecorder::answers = {kSysBoxOk};
    Command(1914);
    Command(c.command);
    TapAt(20, 20);
    TapAt(70, 40);
    EXPECT_EQ(Count(c.type), 1);
  }
  BoxRecorder::answers = {kSysBoxOk};
  Command(1914);
  Command(2027);
  TapAt(60, 60);
  TapAt(90, 60);
  TapAt(60, 30);
  EXPECT_EQ(Count(1), 1);
}

TEST_F(GeoToolTest, ADilationByZeroChangesNothingAndAHalfMakesTheImage) {
  GeoPointFigure* a = AddPoint(*w->Document(), 1, 1);
  AddPoint(*w->Document(), 3, 1);
  AddPoint(*w->Document(), 0, 0);
  w->Document()->SelectAll(true);
  w->Refresh();
  const UiPoint centre = CanvasPointOf(GeoPt(0, 0));
  const int before = w->Document()->Figures().Count();
  Command(2125);
  ASSERT_NE(dynamic_cast<GeoDilationTool*>(canvas->GetTool()), nullptr);
  GeoDialogAnswer::Reset("0");
  TapAt(centre.x, centre.y);
  EXPECT_EQ(GeoDialogAnswer::shown, 1);
  EXPECT_EQ(w->Document()->Figures().Count(), before);
  EXPECT_NE(dynamic_cast<GeoSelectTool*>(canvas->GetTool()), nullptr);
  // Cancelled: nothing either.
  Command(2125);
  GeoDialogAnswer::Reset(nullptr);
  TapAt(centre.x, centre.y);
  EXPECT_EQ(w->Document()->Figures().Count(), before);
  a->SetAttributeBits(kGeoAttrSelected, true);
  Command(2125);
  GeoDialogAnswer::Reset("0.5");
  TapAt(centre.x, centre.y);
  EXPECT_GT(w->Document()->Figures().Count(), before);
}

TEST_F(GeoToolTest, ADragOfASelectedPointMovesItAndTheSelectToolReturns) {
  GeoPointFigure* p = AddPoint(*w->Document(), 1, 1);
  w->Refresh();
  Command(2114);
  const UiPoint at = CanvasPointOf(GeoPt(1, 1));
  TapAt(at.x, at.y);
  ASSERT_TRUE(p->IsSelected());
  EXPECT_NE(dynamic_cast<GeoDragTool*>(canvas->PendingTool()), nullptr);
  DragAt(at.x, at.y, at.x + 20, at.y - 10);
  const UiPoint now = CanvasPointOf(p->GetPosition());
  EXPECT_NEAR(now.x, at.x + 20, 1);
  EXPECT_NEAR(now.y, at.y - 10, 1);
  EXPECT_NE(dynamic_cast<GeoSelectTool*>(canvas->GetTool()), nullptr);
  // The second mode moves once, then the first mode is back.
  Command(2113);
  const UiPoint at2 = CanvasPointOf(p->GetPosition());
  Pen(kUiMsgPenDown, X(at2.x), Y(at2.y));
  EXPECT_NE(dynamic_cast<GeoMoveTool*>(canvas->CurrentTool()), nullptr);
  Pen(kUiMsgPenMove, X(at2.x + 10), Y(at2.y));
  Pen(kUiMsgPenUp, X(at2.x + 10), Y(at2.y));
  EXPECT_NEAR(CanvasPointOf(p->GetPosition()).x, at2.x + 10, 1);
  auto* select = dynamic_cast<GeoSelectTool*>(canvas->GetTool());
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->Mode(), 0);
}


// A drag holds the figures it moves first in the solver's order, a circle after its points;
// saved then, the circle still comes after the points it is built on, and the document
// reads back.
TEST_F(GeoToolTest, ADraggedCircleAndItsPointsAreSavedParentsFirst) {
  Command(2028);
  TapAt(40, 40);
  TapAt(60, 40);
  ASSERT_EQ(Count(5), 1);
  w->Document()->SelectAll(true);
  w->MoveSelectionBy(10, 5);
  std::string error;
  ASSERT_EQ(w->WriteStateVariable("dragged", "main", &error), 0) << error;
  McsVarReader in("dragged", "main", GeoWindow::kStateType);
  w->LoadState(in);
  EXPECT_FALSE(in.Failed()) << in.ErrorCode();
  EXPECT_EQ(Count(5), 1);
  EXPECT_EQ(Count(7), 2);
}

// Another window's object that is dragging a geometry selection.
class DragSource : public UiObject {
 public:
  explicit DragSource(GeoDocument* document) : UiObject(UiRect::Of(0, 0, 10, 10)), document_(document) {}
  int16_t Message(UiMessage& m) override {
    if (m.type != 3854) return UiObject::Message(m);
    ++asked;
    *static_cast<ClipItem**>(m.Pointer()) = document_->CopySelection();
    return 0;
  }
  int asked = 0;

 private:
  GeoDocument* document_;
};

TEST_F(GeoToolTest, FiguresDroppedFromAnotherWindowArriveWhereThePenLetGo) {
  GeoDocument source;
  auto* p = new GeoPointFigure(GeoPt(-30, 40));
  source.Store().AddFigure(p);
  source.EndEdit();
  p->SetAttributeBits(kGeoAttrSelected, true);
  DragSource drag(&source);
  canvas->SetTool(w->MakeDropTool());
  auto* drop = dynamic_cast<GeoDropTool*>(canvas->CurrentTool());
  ASSERT_NE(drop, nullptr);
  UiGetObjectManager()->PushInputOwner(&drag);
  UiMessage enter;
  enter.type = kUiMsgPenEnter;
  enter.target = w;
  enter.SetPoint(UiPoint{static_cast<int16_t>(X(50)), static_cast<int16_t>(Y(30))});
  w->Message(enter);
  EXPECT_TRUE(drop->FrameShown());
  canvas->Dispatch(PaneEvent{kPanePenUp, 0, UiPoint{50, 30}.Packed()});
  UiGetObjectManager()->PopInputOwner(&drag);
  Process();
  EXPECT_FALSE(drop->FrameShown());
  EXPECT_EQ(drag.asked, 2);
  ASSERT_EQ(Count(7), 1);
  GeoFigure* copy = w->Document()->Figures().First();
  const UiPoint at = CanvasPointOf(copy->GetPosition());
  EXPECT_NEAR(at.x, 50, 1);
  EXPECT_NEAR(at.y, 30, 1);
  // A stroke that began here is no drop.
  canvas->Dispatch(PaneEvent{kPanePenDown, 0, UiPoint{20, 20}.Packed()});
  canvas->Dispatch(PaneEvent{kPanePenUp, 0, UiPoint{20, 20}.Packed()});
  EXPECT_EQ(Count(7), 1);
}

// A drop frame still shown when its tool is replaced (the focus lost again, a tool chosen)
// goes with the tool; a window closed while it shows one closes cleanly.
TEST_F(GeoToolTest, ADropToolErasesItsFrameWhenItGoes) {
  GeoDocument source;
  auto* p = new GeoPointFigure(GeoPt(1, 1));
  source.Store().AddFigure(p);
  source.EndEdit();
  p->SetAttributeBits(kGeoAttrSelected, true);
  DragSource drag(&source);
  UiMessage enter;
  enter.type = kUiMsgPenEnter;
  enter.target = w;
  enter.SetPoint(UiPoint{static_cast<int16_t>(X(50)), static_cast<int16_t>(Y(30))});
  const auto showFrame = [&] {
    canvas->SetTool(w->MakeDropTool());
    Process();
    UiGetObjectManager()->PushInputOwner(&drag);
    w->Message(enter);
    UiGetObjectManager()->PopInputOwner(&drag);
    auto* drop = dynamic_cast<GeoDropTool*>(canvas->CurrentTool());
    return drop && drop->FrameShown();
  };
  struct Case {
    const char* what;
    uint16_t command;  // 0: the focus lost
  };
  for (const Case& c : {Case{"focus lost", 0}, Case{"Point", 2048}}) {
    SCOPED_TRACE(c.what);
    canvas->SetTool(w->MakeDropTool());
    Process();
    const std::vector<int> before = CanvasPixels(canvas);
    ASSERT_TRUE(showFrame());
    ASSERT_NE(CanvasPixels(canvas), before);
    if (c.command) {
      Command(c.command);
    } else {
      UiMessage lost;
      lost.type = kUiMsgFocusLost;
      lost.target = w;
      w->Message(lost);
      Process();
    }
    EXPECT_EQ(CanvasPixels(canvas), before);
  }
  ASSERT_TRUE(showFrame());
  Close(w);
}

TEST_F(GeoToolTest, EveryToolClonesWithItsState) {
  std::vector<std::unique_ptr<PenTool>> tools;
  tools.emplace_back(new GeoPointTool(w));
  tools.emplace_back(new GeoLineTool(w, 13));
  tools.emplace_back(new GeoCircleTool(w));
  tools.emplace_back(new GeoArcTool(w));
  tools.emplace_back(new GeoEllipseTool(w));
  tools.emplace_back(new GeoConicTool(w, 2));
  tools.emplace_back(new GeoPolygonTool(w));
  tools.emplace_back(new GeoShapeTool(w, uint16_t{2108}));
  tools.emplace_back(new GeoShapeTool(w, 7, true));
  tools.emplace_back(new GeoSelectTool(w, 1));
  tools.emplace_back(new GeoToggleSelectTool(w));
  tools.emplace_back(new GeoDragTool(w, UiRect::Of(1, 2, 3, 4), false));
  tools.emplace_back(new GeoMoveTool(w, UiRect::Of(1, 2, 3, 4), false));
  tools.emplace_back(new GeoDilationTool(w));
  tools.emplace_back(new GeoRotationTool(w));
  tools.emplace_back(new GeoVectorPickTool(w));
  tools.emplace_back(new GeoReflectionTool(w));
  tools.emplace_back(new GeoTangentTool(w));
  tools.emplace_back(new GeoDropTool(w));
  for (auto& tool : tools) {
    tool->SetPane(canvas);
    std::unique_ptr<PenTool> copy(tool->Clone());
    EXPECT_EQ(typeid(*copy), typeid(*tool));
    EXPECT_EQ(copy->Pane(), canvas);
  }
  EXPECT_EQ(static_cast<GeoConicTool*>(std::unique_ptr<PenTool>(tools[5]->Clone()).get())->Variant(), 2);
  EXPECT_EQ(static_cast<GeoLineTool*>(std::unique_ptr<PenTool>(tools[1]->Clone()).get())->FigureKind(), 13u);
  EXPECT_TRUE(static_cast<GeoShapeTool*>(std::unique_ptr<PenTool>(tools[8]->Clone()).get())->HasGenerator());
}

}  // namespace
}  // namespace TLX_UNITY_ID
