// The differential-equation graph window opened by number in a frame pane: the new
// document, the save on close, the menu checks, Clear All, ReDraw and a break; the canvas's
// zooms, Previous, Square and the scroll that keeps a cursor inside; the tools under
// scripted pen and keys; the markers and their blinking.
#include <gtest/gtest.h>

#include "apps/graph/app_status_bar.h"
#include "diffeq_window_fixture.h"
#include "ui/ui_icon_selector.h"
#include "ui/ui_menu.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"

namespace { inline namespace TLX_UNITY_ID {

// Polls left before the scripted break; a negative value means that no break is due.
int gBreakAfter = -1;
// Answers 1 once and 0 otherwise. The counter drops before it is tested, so a start value of 5
// gives 0 for five polls and 1 for the sixth. That leaves it at -1, where later polls neither
// count nor break.
uint16_t BreakSource() { return gBreakAfter >= 0 && --gBreakAfter < 0 ? 1 : 0; }

// False means either an unchecked item or no menu item with this command, so a test that expects
// false does not show that the item exists.
bool Checked(AppWindow* w, uint16_t command) {
  auto* item = dynamic_cast<UiMenuItem*>(w->MenuBar()->Find(command, true));
  return item && item->IsChecked();
}

TEST_F(DiffEqWindowTest, OpenedWithoutARecordItShowsANewDocumentWithTheDefaults) {
  ASSERT_FALSE(Exists("VFSave"));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(window->type, DiffEqGraphWindow::kNumber);
  EXPECT_EQ(frame->Active(), window);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->Kind(), 1);
  EXPECT_EQ(XRange(), "-7.7..7.7");
  EXPECT_EQ(YRange(), "-3.8..3.8");
  // Graph and canvas must share one transform object. The comparison is of pointers, so an equal
  // copy would not pass.
  EXPECT_EQ(graph->View(), canvas->Transform());
  EXPECT_EQ(ToolKind(), DiffEqModifyTool::kSelectKind) << "Select is current at the start";
  ASSERT_NE(window->FirstSelector(), nullptr);
  EXPECT_EQ(window->FirstSelector()->Value(), 917);
  EXPECT_EQ(window->Document()->VariableName().Text(), std::string("VFSave"));
}

TEST_F(DiffEqWindowTest, TwoCloseMessagesInARowSaveOnceAndTheWindowThenSavesNoMore) {
  ASSERT_NE(Open(), nullptr);
  // The frame's close request (44) as the window gets it before it goes.
  UiMessage close;
  close.type = kUiMsgQuitRequest;
  close.target = window;
  // Handed straight to the window instead of through the frame, so the window outlives the message
  // and can be given the same one again.
  window->Message(close);
  EXPECT_TRUE(window->SavedAtClose());
  EXPECT_EQ(window->CloseResult(), 0);
  ASSERT_TRUE(Exists("VFSave"));
  // With the first save's variable deleted, any later save would show by the variable existing
  // again. The same trick serves for the second close message and for the destructor.
  ASSERT_EQ(McsDeleteVariable("system", "VFSave"), kMcsOk);
  window->Message(close);
  EXPECT_FALSE(Exists("VFSave")) << "the second close saves nothing";
  frame->CloseWindow(window);
  Process();
  EXPECT_FALSE(Exists("VFSave")) << "nor does the destructor";
}

TEST_F(DiffEqWindowTest, TheSavedDocumentComesBackWithTheNextWindow) {
  ASSERT_NE(Open(), nullptr);
  WithEquation("x-y");
  graph->AddInitialCondition(DeNumber("1"), DeNumber("2"), false);
  // Halves the default range of -7.7..7.7 to -3.85..3.85, a value that a fresh document would not
  // show. The later range check therefore proves that the view was stored too.
  Command(DiffEqGraphWindow::kZoomIn);
  frame->CloseWindow(window);
  Process();
  ASSERT_TRUE(Exists("VFSave"));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(graph->Count(), 1);
  EXPECT_EQ(XRange(), "-3.85..3.85");
  EXPECT_EQ(graph->Equation(0)->Expression().ToText().Text(), std::string("x-y"));
}

TEST_F(DiffEqWindowTest, TheSecondConstructorNamesItsDocumentAndReadsItsVariable) {
  ASSERT_NE(Open(), nullptr);
  WithEquation("x+1");
  // The document is renamed, moved to another folder and saved by hand, so that a variable other
  // than the default VFSave exists for the constructor below to read.
  window->Document()->SetStandalone(false);
  window->Document()->SetVariableName("deq1");
  window->Document()->SetFolder("main");
  ASSERT_EQ(window->SaveDocument(), 0);
  auto* named = new DiffEqGraphWindow(frame->OtherPaneRect(frame->Active()), frame, "deq1", "main", false);
  EXPECT_EQ(std::string(named->Document()->VariableName().Text()), "deq1");
  EXPECT_FALSE(named->Document()->Standalone());
  EXPECT_EQ(named->Graph()->Equation(0)->Expression().ToText().Text(), std::string("x+1"));
  // With a null name and the last argument true, the document falls back to VFSave in "system",
  // although "main" is passed as the folder.
  auto* fallback = new DiffEqGraphWindow(frame->OtherPaneRect(frame->Active()), frame, nullptr, "main", true);
  EXPECT_EQ(std::string(fallback->Document()->VariableName().Text()), "VFSave");
  EXPECT_EQ(std::string(fallback->Document()->Folder().Text()), "system");
  // The test made both windows with new and did not open them through the frame, so it deletes
  // them itself.
  delete named;
  delete fallback;
}

TEST_F(DiffEqWindowTest, TheChecksFollowTheGraphObjectAfterToolChangesAndShowing) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_NE(window->MenuBar(), nullptr);
  struct Case {
    uint8_t arrows, unit;
    bool arrowsChecked, unitChecked;
  };
  // Arrow settings 1 and 2 both show as checked, so the check mark alone cannot give the setting
  // back. That is why the loop also compares Arrows() with the value it set: bringing the marks in
  // line must not turn a 2 into a 1.
  for (const Case& c : {Case{2, 1, true, true}, Case{0, 0, false, false}, Case{1, 0, true, false}}) {
    graph->SetArrows(c.arrows);
    graph->SetUnitVectors(c.unit);
    // The setters above change the graph object directly. Choosing a tool is what brings the
    // menu's check marks in line with it.
    Command(DiffEqGraphWindow::kPan);
    EXPECT_EQ(Checked(window, 2601), c.arrowsChecked) << int(c.arrows);
    EXPECT_EQ(Checked(window, 2602), c.unitChecked) << int(c.unit);
    EXPECT_EQ(graph->Arrows(), c.arrows) << "a check set to agree changes no setting";
  }
  // The last case left arrows at 1 and the item checked. With the setting now 0, the mark can only
  // go if the show message makes the menu read the graph again.
  graph->SetArrows(0);
  UiMessage show;
  show.type = kUiMsgShow;
  show.target = window;
  window->Message(show);
  Process();
  EXPECT_FALSE(Checked(window, 2601));
  // The item's own signal switches the setting.
  UiMessage on;
  on.type = static_cast<uint16_t>(AppCommandSignal(2602) + 1);
  window->Message(on);
  // The last case of the loop left unit vectors at 0, so the 1 comes from the signal.
  EXPECT_EQ(graph->UnitVectors(), 1);
  // The menu's items signal the window.
  auto* item = dynamic_cast<UiMenuItem*>(window->MenuBar()->Find(DiffEqGraphWindow::kZoomIn, true));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Target(), window);
}

TEST_F(DiffEqWindowTest, ClearAllDoesNothingUnlessConfirmedThenStartsAfresh) {
  ASSERT_NE(Open(), nullptr);
  WithEquation("x-y");
  graph->AddInitialCondition(DeNumber("1"), DeNumber("1"), false);
  // The zoom and the Pan tool move the window away from its starting state, so that a refused
  // Clear All can be told from one that was carried out.
  Command(DiffEqGraphWindow::kZoomIn);
  Command(DiffEqGraphWindow::kPan);
  // The scripted answer 1003 declines the question: the initial condition, the zoomed range and
  // the current tool all have to stay. The answer 1002 further down confirms it.
  BoxRecorder::answers = {1003};
  Command(DiffEqGraphWindow::kClearAll);
  EXPECT_EQ(graph->Count(), 1);
  EXPECT_EQ(XRange(), "-3.85..3.85");
  EXPECT_EQ(ToolKind(), DiffEqPanTool::kKind);
  BoxRecorder::answers = {1002};
  Command(DiffEqGraphWindow::kClearAll);
  EXPECT_EQ(graph->Count(), 0);
  // Ten pixels make one unit and the origin lies in the middle, so each half range is the size in
  // pixels divided by 20. A canvas 160 pixels wide would reach from -8 to 8.
  const double w = canvas->clientRect.Width() / 20.0, h = canvas->clientRect.Height() / 20.0;
  EXPECT_NEAR(DeValue(graph->XRange().max), w, 1e-9);
  EXPECT_NEAR(DeValue(graph->YRange().min), -h, 1e-9);
  EXPECT_EQ(ToolKind(), DiffEqModifyTool::kSelectKind);
  ASSERT_FALSE(BoxRecorder::shown.empty());
  EXPECT_EQ(BoxRecorder::shown.back().title, "Clear All");
}

TEST_F(DiffEqWindowTest, ReDrawPaintsTheCanvasAgainAndABreakShowsInTheStatusBar) {
  ASSERT_NE(Open(), nullptr);
  WithEquation("x*y");
  UiScreen* screen = UiGetScreen();
  const UiRect& c = canvas->clientRect;
  const int x = c.left + 3, y = c.top + 3;
  const int before = screen->GetPixel(x, y);
  // Flips one pixel near the corner behind the canvas's back. It can return to its old value only
  // if ReDraw really paints that spot again.
  screen->SetPixel(x, y, before ? 0 : 1, kUiReplace);
  ASSERT_NE(screen->GetPixel(x, y), before);
  Command(DiffEqGraphWindow::kRedraw);
  EXPECT_EQ(screen->GetPixel(x, y), before);
  EXPECT_GT(graph->FieldCellCount(), 0) << "the field computed again";
  BoxRecorder::shown.clear();
  // Lets five polls pass and breaks at the sixth, so the interruption comes after the work has
  // begun and not at its first poll.
  gBreakAfter = 5;
  SysSetInterruptSource(BreakSource);
  Command(DiffEqGraphWindow::kRedraw);
  // The source is taken away before the queue is processed, so that nothing handled there polls
  // the test's counter.
  SysSetInterruptSource(nullptr);
  Process();
  // The message after << is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(BoxRecorder::shown.empty()) << BoxRecorder::shown.front().text;
  UiStatusLine* line = frame->ActiveStatusLine();
  ASSERT_NE(line, nullptr);
  // The bar's text mode holds the note in place of the set-up's fields.
  ASSERT_NE(line->FindItem(AppStatusBar::kTextField), nullptr);
  EXPECT_EQ(std::string(line->FindItem(AppStatusBar::kTextField)->Text()), "Break");
}

// Each zoom changes the range by a factor of two about the centre. In X the half width goes from
// 7.7 to 3.85, then by two zooms out to 7.7 and 15.4; in Y from 3.8 to 1.9, 3.8 and 7.6.
TEST_F(DiffEqWindowTest, ZoomInAndOutScaleTheViewAboutItsCentre) {
  ASSERT_NE(Open(), nullptr);
  Command(DiffEqGraphWindow::kZoomIn);
  EXPECT_EQ(XRange(), "-3.85..3.85");
  EXPECT_EQ(YRange(), "-1.9..1.9");
  Command(DiffEqGraphWindow::kZoomOut);
  Command(DiffEqGraphWindow::kZoomOut);
  EXPECT_EQ(XRange(), "-15.4..15.4");
  EXPECT_EQ(YRange(), "-7.6..7.6");
  // The keys of the canvas do the same.
  canvas->Dispatch(PaneEvent{kPaneCharacter, '+', 0});
  EXPECT_EQ(XRange(), "-7.7..7.7");
  canvas->Dispatch(PaneEvent{kPaneCharacter, '-', 0});
  EXPECT_EQ(XRange(), "-15.4..15.4");
}

TEST_F(DiffEqWindowTest, AZoomOutsideTheWidthsItAllowsChangesNothing) {
  ASSERT_NE(Open(), nullptr);
  // Zooming in would halve this width of 0.00015 to 0.000075, which is refused. The range has to
  // stay exactly as it was, not be cut to the nearest allowed width.
  graph->SetXRange(DeNumber("0"), DeNumber("0.00015"));
  graph->SetYRange(DeNumber("0"), DeNumber("1"));
  Command(DiffEqGraphWindow::kZoomIn);
  EXPECT_EQ(XRange(), "0..0.00015");
  // The upper end: a width of 120000 would double to 240000 and is refused, while halving it to
  // 60000 is allowed. A refused zoom therefore does not block the next one.
  graph->SetXRange(DeNumber("-60000"), DeNumber("60000"));
  Command(DiffEqGraphWindow::kZoomOut);
  EXPECT_EQ(XRange(), "-60000..60000");
  Command(DiffEqGraphWindow::kZoomIn);
  EXPECT_EQ(XRange(), "-30000..30000");
}

// Previous exchanges the current view with the remembered one. After the zoom in, 7.7 is
// remembered; the first press shows it and remembers 3.85, and the second press brings 3.85 back.
// Before any view change there is nothing to exchange and the press has no effect.
TEST_F(DiffEqWindowTest, PreviousTwiceReturnsToTheViewBeforeTheFirstPress) {
  ASSERT_NE(Open(), nullptr);
  Command(DiffEqGraphWindow::kPrevious);
  EXPECT_EQ(XRange(), "-7.7..7.7") << "nothing before a first view change";
  Command(DiffEqGraphWindow::kZoomIn);
  Command(DiffEqGraphWindow::kPrevious);
  EXPECT_EQ(XRange(), "-7.7..7.7");
  Command(DiffEqGraphWindow::kPrevious);
  EXPECT_EQ(XRange(), "-3.85..3.85");
  EXPECT_EQ(YRange(), "-1.9..1.9");
  Command(DiffEqGraphWindow::kOriginal);
  EXPECT_EQ(XRange(), "-7.7..7.7");
}

TEST_F(DiffEqWindowTest, SquareMakesBothScalesEqualAndLeavesTheYRange) {
  ASSERT_NE(Open(), nullptr);
  // Four units across the full width, against 7.6 over the height, make the two scales differ
  // clearly before Square is applied.
  graph->SetXRange(DeNumber("-2"), DeNumber("2"));
  window->RefreshFromGraph();
  Process();
  Command(DiffEqGraphWindow::kSquare);
  Process();
  EXPECT_EQ(YRange(), "-3.8..3.8");
  GeoViewTransform* view = canvas->Transform();
  // The tolerance is relative to the scale itself, one part in a million, because the new X range
  // is computed and need not divide exactly.
  EXPECT_NEAR(DeValue(view->ScaleX()), DeValue(view->ScaleY()), 1e-6 * DeValue(view->ScaleY()));
  EXPECT_NEAR(DeValue(graph->XRange().min), -DeValue(graph->XRange().max), 1e-9) << "about the centre";
}

TEST_F(DiffEqWindowTest, AFreeCursorStepPastTheEdgeScrollsTheViewSoItStandsTwentyPixelsInside) {
  ASSERT_NE(Open(), nullptr);
  Command(DiffEqGraphWindow::kFreeCursor);
  ASSERT_EQ(ToolKind(), DiffEqCursorTool::kKind);
  // PenAt counts from the canvas's corner, so Width() - 1 is its last column. The assertion on
  // PixelPoint confirms that this column is clientRect.right.
  const int right = canvas->clientRect.Width() - 1, middle = canvas->clientRect.Height() / 2;
  PenAt(kUiMsgPenDown, right, middle);
  PenAt(kUiMsgPenUp, right, middle);
  // The cast is unchecked and relies on the ToolKind assertion above, which ends the test if
  // another tool is current.
  auto* tool = static_cast<DiffEqCursorTool*>(canvas->Tool());
  ASSERT_EQ(tool->PixelPoint().x, canvas->clientRect.right);
  const double before = DeValue(graph->XRange().min);
  // 609 is the right arrow. The cursor stands on the last column, so the step would leave the
  // canvas and the view has to scroll instead.
  Key(609);
  EXPECT_GT(DeValue(graph->XRange().min), before);
  EXPECT_NEAR(tool->PixelPoint().x, canvas->clientRect.right - 20, 1);
  // Once more only moves the cursor, the view stays.
  const double after = DeValue(graph->XRange().min);
  // 608 is the left arrow. From 20 pixels inside, this step stays on the canvas, so the range must
  // be exactly equal to the one before and not merely near it.
  Key(608);
  EXPECT_EQ(DeValue(graph->XRange().min), after);
}

TEST_F(DiffEqWindowTest, PanMovesTheViewOnlyForPenMovesOfMoreThanOnePixel) {
  ASSERT_NE(Open(), nullptr);
  Command(DiffEqGraphWindow::kPan);
  ASSERT_EQ(ToolKind(), DiffEqPanTool::kKind);
  // One pixel along both axes at once is still no pan: the threshold applies to each axis, not to
  // the sum of the two.
  Drag(60, 40, 61, 41);
  EXPECT_EQ(XRange(), "-7.7..7.7");
  EXPECT_EQ(YRange(), "-3.8..3.8");
  Drag(60, 40, 62, 40);
  EXPECT_LT(DeValue(graph->XRange().max), 7.7) << "the view follows the pen to the right";
  EXPECT_EQ(YRange(), "-3.8..3.8");
  // Two pixels up the screen pull the picture up, so lower Y values come into view and the minimum
  // falls below -3.8.
  Drag(60, 40, 60, 38);
  EXPECT_LT(DeValue(graph->YRange().min), -3.8);
  // Undoes the last drag. Only Y is checked, since the drag before it had already moved X.
  Command(DiffEqGraphWindow::kPrevious);
  EXPECT_EQ(YRange(), "-3.8..3.8");
}

TEST_F(DiffEqWindowTest, ModifyAddsOneInitialConditionAndHandsOverToSelect) {
  ASSERT_NE(Open(), nullptr);
  WithEquation("x-y");
  Command(DiffEqGraphWindow::kModify);
  ASSERT_EQ(ToolKind(), DiffEqModifyTool::kKind);
  EXPECT_TRUE(window->ModifyButton() != nullptr);
  const UiPoint at = Pixel("2", "1");
  Pen(kUiMsgPenDown, at.x, at.y);
  Pen(kUiMsgPenUp, at.x, at.y);
  ASSERT_EQ(graph->Count(), 1);
  GeoPoint start;
  graph->GetStartPoint(0, &start);
  // The pen names whole pixels, so the stored start lies near (2, 1) and not exactly on it.
  EXPECT_NEAR(DeValue(start.x), 2, 0.1);
  EXPECT_NEAR(DeValue(start.y), 1, 0.1);
  EXPECT_EQ(ToolKind(), DiffEqModifyTool::kSelectKind);
  // A press on the start point and a release within 3 pixels leave it where it is.
  Command(DiffEqGraphWindow::kModify);
  // Taken from the stored start point and not from the first press, so that the pen goes down on
  // the point as it is drawn.
  const UiPoint on = canvas->PixelOf(start);
  Pen(kUiMsgPenDown, on.x, on.y);
  Pen(kUiMsgPenMove, on.x + 3, on.y - 3);
  Pen(kUiMsgPenUp, on.x + 3, on.y - 3);
  EXPECT_EQ(graph->Count(), 1);
  GeoPoint same;
  graph->GetStartPoint(0, &same);
  // Compared exactly: a small pen movement must leave the stored numbers untouched, not move the
  // point and round it back to nearly the same place.
  EXPECT_TRUE(GeoPointEqual(start, same));
  EXPECT_EQ(ToolKind(), DiffEqModifyTool::kSelectKind);
}

TEST_F(DiffEqWindowTest, SelectDragsAStartPointAndTheCurveIsComputedAgain) {
  ASSERT_NE(Open(), nullptr);
  WithEquation("x-y");
  graph->AddInitialCondition(DeNumber("0"), DeNumber("0"), false);
  window->RefreshFromGraph();
  Process();
  ASSERT_GT(graph->CurvePointCount(0), 0);
  ASSERT_EQ(ToolKind(), DiffEqModifyTool::kSelectKind);
  // A press where nothing lies shows no marker and moves nothing.
  const UiPoint empty = Pixel("-5", "3");
  Pen(kUiMsgPenDown, empty.x, empty.y);
  // Markers are children of the canvas, so no first child means that no marker is shown.
  EXPECT_EQ(canvas->firstChild, nullptr);
  Pen(kUiMsgPenUp, empty.x, empty.y);
  const UiPoint from = Pixel("0", "0"), to = Pixel("-2", "1");
  Pen(kUiMsgPenDown, from.x, from.y);
  Pen(kUiMsgPenMove, to.x, to.y);
  Pen(kUiMsgPenUp, to.x, to.y);
  GeoPoint start;
  graph->GetStartPoint(0, &start);
  EXPECT_NEAR(DeValue(start.x), -2, 0.1);
  EXPECT_NEAR(DeValue(start.y), 1, 0.1);
  ASSERT_GT(graph->CurvePointCount(0), 0) << "the curve was computed from the new start";
  GeoPoint p;
  bool throughStart = false;
  // Looks for the dragged start among the computed points and stops at the first match. Points
  // left over from the curve through the origin would not contain it.
  for (int k = 0; k < graph->CurvePointCount(0) && !throughStart; ++k)
    throughStart = graph->CurvePoint(0, k, &p) && GeoPointEqual(p, start);
  EXPECT_TRUE(throughStart);
  EXPECT_EQ(canvas->firstChild, nullptr) << "the drag marker went with the pen";
}

TEST_F(DiffEqWindowTest, TheFieldCursorLocatesOnlyCellCentres) {
  ASSERT_NE(Open(), nullptr);
  WithEquation("x*y");
  Command(DiffEqGraphWindow::kFieldCursor);
  ASSERT_EQ(ToolKind(), DiffEqFieldCursorTool::kKind);
  auto* tool = static_cast<DiffEqCursorTool*>(canvas->Tool());
  const DecimalNumber stepX = graph->FieldStepX();
  const double xmin = DeValue(graph->XRange().min);
  // A cell centre lies half a step past a cell edge, so the distance from xmin in steps, less 0.5,
  // has to be a whole number. With xmin = -8 and a step of 1, x = -7.5 gives 0 and x = -7.2 gives
  // 0.3, which fails. Only X is tested, against the left edge read at the start.
  auto isCentre = [&](const GeoPoint& p) {
    const double k = (DeValue(p.x) - xmin) / DeValue(stepX) - 0.5;
    return std::abs(k - std::round(k)) < 1e-6;
  };
  EXPECT_TRUE(isCentre(tool->WorldPoint()));
  for (auto [x, y] : {std::pair{5, 7}, {33, 20}, {100, 61}, {150, 3}}) {
    PenAt(kUiMsgPenDown, x, y);
    PenAt(kUiMsgPenUp, x, y);
    EXPECT_TRUE(isCentre(tool->WorldPoint())) << x << "," << y;
    GeoPoint again = tool->WorldPoint();
    DecimalNumber a, b;
    // Snapping a point that is already a centre has to return the same point, otherwise a cursor
    // at rest would drift with repeated snapping.
    ASSERT_TRUE(graph->SnapToField(&again, &a, &b));
    EXPECT_TRUE(GeoPointEqual(again, tool->WorldPoint()));
  }
  Key(609);
  EXPECT_TRUE(isCentre(tool->WorldPoint()));
}

TEST_F(DiffEqWindowTest, TraceStaysAtTheLastPointOfACurveAndWrapsBetweenCurves) {
  ASSERT_NE(Open(), nullptr);
  WithEquation("x-y");
  // The two solutions start two units apart at x = 0, so the press at (0, -1) below picks curve 1
  // without doubt. That curve is the straight line y = x - 1.
  graph->AddInitialCondition(DeNumber("0"), DeNumber("1"), false);
  graph->AddInitialCondition(DeNumber("0"), DeNumber("-1"), false);
  window->RefreshFromGraph();
  Process();
  ASSERT_GT(graph->CurvePointCount(1), 2);
  Command(DiffEqGraphWindow::kTrace);
  ASSERT_EQ(ToolKind(), DiffEqTraceTool::kKind);
  auto* tool = static_cast<DiffEqTraceTool*>(canvas->Tool());
  const UiPoint on = Pixel("0", "-1");
  Pen(kUiMsgPenDown, on.x, on.y);
  Pen(kUiMsgPenUp, on.x, on.y);
  ASSERT_EQ(tool->CurveIndex(), 1);
  // The bound is read again on every pass because scrolling computes the curve anew and can change
  // its number of points. The extra presses make sure that the end is reached from wherever the
  // pen put the cursor.
  for (int i = 0; i <= graph->CurvePointCount(1) + 2; ++i) Key(609);
  // The steps scrolled the view, over which the curve was computed again.
  const int last = graph->CurvePointCount(1) - 1;
  EXPECT_EQ(tool->PointIndex(), last);
  const GeoPoint end = tool->WorldPoint();
  Key(609);
  EXPECT_EQ(tool->PointIndex(), last) << "609 at the last point stays there";
  EXPECT_TRUE(GeoPointEqual(end, tool->WorldPoint()));
  Key(606);
  EXPECT_EQ(tool->CurveIndex(), 0) << "up from the last curve goes to the first";
  Key(607);
  EXPECT_EQ(tool->CurveIndex(), 1) << "down from curve 0 goes to the last";
}

TEST_F(DiffEqWindowTest, ACursorWithNothingToFollowBecomesAFreeCursor) {
  ASSERT_NE(Open(), nullptr);
  // The document is new and has neither an equation nor an initial condition, so both commands end
  // in the free cursor's kind instead of their own.
  Command(DiffEqGraphWindow::kTrace);
  EXPECT_EQ(ToolKind(), DiffEqCursorTool::kKind) << "no curve and no graph to trace";
  Command(DiffEqGraphWindow::kFieldCursor);
  EXPECT_EQ(ToolKind(), DiffEqCursorTool::kKind) << "no field without an equation";
  EXPECT_EQ(window->SecondSelector()->Value(), 903);
}

TEST_F(DiffEqWindowTest, ANewSizeKeepsTheScalesAndWidensTheView) {
  ASSERT_NE(Open(), nullptr);
  const double sx = DeValue(canvas->Transform()->ScaleX());
  const double width = DeValue(graph->XRange().max) - DeValue(graph->XRange().min);
  const UiRect before = canvas->clientRect;
  UiRect taller = window->clientRect;
  // The addition is done in int, so the result is cast back to the rectangle's 16-bit coordinate.
  taller.bottom = static_cast<int16_t>(taller.bottom + 40);
  canvas->AdjustToSize(taller);
  EXPECT_EQ(canvas->clientRect.Height(), before.Height() + 40);
  EXPECT_NEAR(DeValue(canvas->Transform()->ScaleX()), sx, 1e-6 * sx);
  EXPECT_NEAR(DeValue(graph->XRange().max) - DeValue(graph->XRange().min), width, 1e-6);
  // The Y scale is kept, so 40 more pixels show more units. The bound asks for over 3 more than
  // the default 7.6, that is more than 0.075 of a unit for each added pixel.
  EXPECT_GT(DeValue(graph->YRange().max) - DeValue(graph->YRange().min), 7.6 + 3);
  // Quick Initialize: ten pixels a unit about the origin.
  Command(DiffEqGraphWindow::kQuickInitialize);
  EXPECT_NEAR(DeValue(graph->XRange().max), canvas->clientRect.Width() / 20.0, 1e-9);
}

TEST_F(DiffEqWindowTest, TheAxesButtonCyclesThroughThreeModes) {
  ASSERT_NE(Open(), nullptr);
  const int32_t first = graph->AxesMode();
  Command(DiffEqGraphWindow::kAxes);
  // The mode counts up modulo 3, so from 0 it runs 1, 2 and back to 0. Three presses in all return
  // to the first mode whatever it was.
  EXPECT_EQ(graph->AxesMode(), (first + 1) % 3);
  Command(DiffEqGraphWindow::kAxes);
  Command(DiffEqGraphWindow::kAxes);
  EXPECT_EQ(graph->AxesMode(), first);
  EXPECT_EQ(canvas->AxesMode(), first);
}

// ---- markers ----------------------------------------------------------------------------

class DiffEqMarkerTest : public DiffEqWindowTest {
 protected:
  // Reads the screen around a centre as text: X for a set pixel, a dot for a clear one and a slash
  // after every row. A half size of 5 gives 11 pixels and the slash, 12 characters a row.
  std::string Square(int cx, int cy, int half) {
    std::string rows;
    for (int y = cy - half; y <= cy + half; ++y) {
      for (int x = cx - half; x <= cx + half; ++x) rows += UiGetScreen()->GetPixel(x, y) ? 'X' : '.';
      rows += '/';
    }
    return rows;
  }
};

TEST_F(DiffEqMarkerTest, TheMarkerDrawsAHollowPlusInItsSquareAndPutsTheScreenBack) {
  ASSERT_NE(Open(), nullptr);
  UiSetFocus(canvas);
  Process();
  ASSERT_TRUE(canvas->status & kUiFocusChain);
  const UiPoint c{static_cast<int16_t>(canvas->clientRect.left + 50), static_cast<int16_t>(canvas->clientRect.top + 30)};
  const std::string before = Square(c.x, c.y, 5);
  auto* marker = new DiffEqMarker(c);
  // The canvas holds the marker only while the test runs; the test removes it before deleting it,
  // so that no child pointer to freed memory remains.
  canvas->Add(marker, false);
  marker->Draw();
  ASSERT_TRUE(marker->Shown());
  const std::string shown = Square(c.x, c.y, 5);
  // Outside the 7 x 7 square nothing changed.
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x)
      if (x < 2 || x > 8 || y < 2 || y > 8) {
        // A row takes 12 characters with its slash, hence y * 12 + x. Indices 2 to 8 are the
        // marker's own 7 pixels within the 11 read.
        EXPECT_EQ(shown[y * 12 + x], before[y * 12 + x]) << x << "," << y;
      }
  EXPECT_EQ(Square(c.x, c.y, 3), "..XXX../..X.X../XXX.XXX/X.....X/XXX.XXX/..X.X../..XXX../")
      << "the outline of a plus";
  marker->Erase();
  EXPECT_EQ(Square(c.x, c.y, 5), before);
  // It blinks on its timer while the canvas has the focus.
  UiMessage tick;
  tick.type = kUiMsgTimer;
  tick.data = DiffEqMarker::kBlinkTimer;
  // Erase left the marker hidden, so the first tick shows it and the second hides it again.
  marker->Message(tick);
  EXPECT_TRUE(marker->Shown());
  marker->Message(tick);
  EXPECT_FALSE(marker->Shown());
  const MessageQueue* q = UiGetMessageQueue();
  EXPECT_NE(q->FindTimer(marker, DiffEqMarker::kBlinkTimer), nullptr);
  // Clears the status bit directly, without a focus-lost message, so the next tick depends on the
  // bit alone. The marker is hidden at this point and a blink would show it.
  canvas->status &= static_cast<uint16_t>(~kUiFocusChain);
  marker->Message(tick);
  EXPECT_FALSE(marker->Shown()) << "no blinking without the focus";
  canvas->Remove(marker, false);
  delete marker;
}

TEST_F(DiffEqMarkerTest, TheCircleMarkerDoesNotBlink) {
  ASSERT_NE(Open(), nullptr);
  // The canvas is given the focus first, so that a missing timer cannot be put down to a canvas
  // without it.
  UiSetFocus(canvas);
  Process();
  auto* marker = new DiffEqCircleMarker(UiPoint{60, 60});
  canvas->Add(marker, false);
  EXPECT_EQ(UiGetMessageQueue()->FindTimer(marker, DiffEqMarker::kBlinkTimer), nullptr);
  canvas->Remove(marker, false);
  delete marker;
}

TEST_F(DiffEqMarkerTest, LosingTheFocusHidesTheCursorAndNoMarkerOutlivesItsTool) {
  ASSERT_NE(Open(), nullptr);
  UiSetFocus(canvas);
  Command(DiffEqGraphWindow::kFreeCursor);
  auto* tool = static_cast<DiffEqCursorTool*>(canvas->Tool());
  ASSERT_NE(tool->Marker(), nullptr);
  // Draws the canvas with its cursor before the focus goes, so that the lost message has a marker
  // to hide.
  canvas->Draw();
  UiMessage lost;
  lost.type = kUiMsgFocusLost;
  lost.target = canvas;
  canvas->Message(lost);
  EXPECT_FALSE(tool->Marker()->Shown());
  Command(DiffEqGraphWindow::kPan);
  // Pan puts no marker of its own on the canvas, so any child left here would be the free
  // cursor's.
  EXPECT_EQ(canvas->firstChild, nullptr);
}

}  // namespace
}  // namespace
