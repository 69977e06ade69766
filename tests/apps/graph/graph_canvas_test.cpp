// The graph canvas: layer sizes and addressing, shifting by whole bytes, dots on the screen,
// rebuilding after a screen-size change, painting, the arrow and axis buttons, and the
// arrow commands turned into keys of the window.
#include "apps/graph/graph_canvas.h"

#include <gtest/gtest.h>

#include <vector>

#include "graph_window_fixture.h"
#include "storage/setup_flags.h"
#include "ui/lcd_screen.h"

namespace { inline namespace TLX_UNITY_ID {

// The tests reach the canvas through a graph window and read its effects from layer bits, screen
// pixels or queued messages. The fixture supplies the window and the picture helpers; only the
// message counter is added here.
class GraphCanvasTest : public GraphWindowTest {
 protected:
  // The pending messages of type for target, taken off the queue.
  int TakePosted(UiObject* target, uint16_t type) {
    // The queue is emptied before anything goes back. Pushing an unrelated message inside the loop
    // would let TryPop hand it out again, and the loop would never end.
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
    // The kept messages return in their old order, so later processing sees the same sequence
    // without the counted ones.
    for (UiMessage& k : keep) UiGetMessageQueue()->Push(k);
    return n;
  }
};

TEST_F(GraphCanvasTest, LayersHoldTheScreenLessItsMarginsInRowsOfTwentyBytes) {
  GraphCanvas* c = Open()->Canvas();
  for (const UiBitmap* layer : {c->CurveLayer(), c->LabelLayer(), c->ShadeLayer()}) {
    ASSERT_NE(layer, nullptr);
    // A row of 156 pixels needs 19.5 bytes and is rounded up to 20, which leaves four padding bits
    // at the end of each row.
    EXPECT_EQ(layer->width, 156);
    EXPECT_EQ(layer->height, 177);
    EXPECT_EQ(layer->RowBytes(), 20);
  }
  ASSERT_NE(c->TickRow(), nullptr);
  EXPECT_EQ(c->TickRow()->height, 1);
  // Pixel (9, 1) lies in byte 1 * 20 + 9 / 8 = 21. The highest bit is the leftmost pixel, so 9 % 8
  // = 1 gives 0x80 >> 1 = 0x40.
  GraphSetLayerPixel(c->CurveLayer(), 9, 1, true);
  EXPECT_EQ(c->CurveLayer()->data[21], 0x40);
  EXPECT_EQ(CountLayer(c->CurveLayer()), 1);
  // Outside the layer nothing is read or written.
  GraphSetLayerPixel(c->CurveLayer(), 156, 0, true);
  GraphSetLayerPixel(c->CurveLayer(), -1, 0, true);
  GraphSetLayerPixel(c->CurveLayer(), 0, 177, true);
  // Column 156 would still fall in byte 19 of its row, so the bound has to be the width in pixels
  // and not the row's bytes.
  EXPECT_EQ(CountLayer(c->CurveLayer()), 1);
  EXPECT_FALSE(GraphLayerPixel(c->CurveLayer(), 9, -1));
  // A nonzero value first, so that the zero seen after ClearLayers can only come from the reset.
  c->axisPosition = 2;
  c->ClearLayers();
  EXPECT_EQ(CountLayer(c->CurveLayer()), 0);
  EXPECT_EQ(c->axisPosition, 0);
}

TEST_F(GraphCanvasTest, ShiftingMovesWholeBytesAndClearsTheEdges) {
  GraphCanvas* c = Open()->Canvas();
  UiBitmap* curve = c->CurveLayer();
  UiBitmap* shade = c->ShadeLayer();
  // Every pixel set, a pattern in row 3, and an axis number on the label layer.
  std::memset(curve->data, 0xFF, static_cast<size_t>(curve->PixelBytes()));
  // The pattern has period 3, which does not divide 8, so a row moved by one byte cannot be
  // mistaken for an unmoved one.
  for (int x = 0; x < curve->width; ++x) GraphSetLayerPixel(curve, x, 3, x % 3 == 0);
  GraphSetLayerPixel(shade, 100, 4, true);
  GraphSetLayerPixel(c->LabelLayer(), 5, 5, true);
  // Code 609 is also the id of the right arrow. The view goes right, so the content goes 8 pixels
  // left: column x takes what column x + 8 held.
  c->ShiftLayers(609);
  // Labels are wiped and not moved.
  EXPECT_EQ(CountLayer(c->LabelLayer()), 0);
  for (int y = 0; y < curve->height; ++y) {
    // The last byte has no source and must end up empty. Column 0 is cleared too, although a set
    // pixel moved into it in the filled rows.
    EXPECT_EQ(curve->data[y * 20 + 19], 0) << y;
    EXPECT_FALSE(GraphLayerPixel(curve, 0, y)) << y;
  }
  // Columns 136 to 143 come from 144 to 151, the last source byte without padding bits, so the
  // check ends there.
  for (int x = 1; x < 144; ++x) EXPECT_EQ(GraphLayerPixel(curve, x, 3), (x + 8) % 3 == 0) << x;
  EXPECT_TRUE(GraphLayerPixel(shade, 92, 4));
  EXPECT_EQ(CountLayer(shade), 1);

  c->ClearLayers();
  for (int x = 0; x < curve->width; ++x) GraphSetLayerPixel(curve, x, 3, x % 3 == 0);
  // These two pixels would land in columns 8 and 9 after a move to the right, the two places that
  // must stay clear.
  GraphSetLayerPixel(curve, 0, 7, true);
  GraphSetLayerPixel(curve, 1, 7, true);
  // Code 608, the left arrow, moves the content 8 pixels right. Columns 0 to 9 end up blank, which
  // is why the pattern is compared from column 10 on.
  c->ShiftLayers(608);
  for (int x = 10; x < 156; ++x) EXPECT_EQ(GraphLayerPixel(curve, x, 3), (x - 8) % 3 == 0) << x;
  for (int x = 0; x < 8; ++x) EXPECT_FALSE(GraphLayerPixel(curve, x, 3)) << x;
  EXPECT_EQ(LayerPicture(curve, 6, 7, 11, 7), "......\n") << "byte 1 takes the six low bits only";
}

TEST_F(GraphCanvasTest, ADotOutsideTheCanvasDrawsNothing) {
  GraphCanvas* c = Open()->Canvas();
  UiScreen* s = UiGetScreen();
  const UiPoint o = c->Origin();
  c->DrawDot(5, 6, 1);
  // DrawDot takes coordinates relative to the canvas origin, while GetPixel takes screen
  // coordinates.
  EXPECT_EQ(s->GetPixel(o.x + 5, o.y + 6), 1);
  // The whole screen is copied, not just the canvas, so a dot that strays into a neighbouring area
  // is noticed as well.
  std::vector<int> before;
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x) before.push_back(s->GetPixel(x, y));
  // Adding the origin back gives realRect.left - 1, the first column outside the canvas.
  c->DrawDot(-1 - (o.x - c->realRect.left), 3, 1);
  c->DrawDot(3, c->realRect.Height() + 2, 1);
  c->DrawDot(10000, 10000, 1);
  std::vector<int> after;
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x) after.push_back(s->GetPixel(x, y));
  EXPECT_EQ(before, after);
}

TEST_F(GraphCanvasTest, RebuildingMakesLayersOfTheNewScreenSizeAndAsksForARedraw) {
  GraphCanvas* c = Open()->Canvas();
  // Pending messages are handled first, so the single redraw request counted at the end comes from
  // RebuildLayers.
  Process();
  // A wider and taller screen of the same kind takes the place of the system's.
  LcdScreen wide(nullptr, UiRect::Of(0, 0, 199, 299));
  UiScreen* old = UiGetScreen();
  UiSetScreen(&wide);
  c->RebuildLayers();
  // The old screen is put back before the first ASSERT. A failing ASSERT leaves the test at once,
  // and the system would keep a pointer to the destroyed local screen.
  UiSetScreen(old);
  ASSERT_NE(c->CurveLayer(), nullptr);
  // The screen is 200 by 300 because rectangles include their last column and row. Taking off 4
  // columns and 63 rows gives 196 by 237, and 196 / 8 = 24.5 rounds up to 25 bytes.
  EXPECT_EQ(c->CurveLayer()->width, 196);
  EXPECT_EQ(c->CurveLayer()->height, 237);
  EXPECT_EQ(c->CurveLayer()->RowBytes(), 25);
  EXPECT_EQ(TakePosted(c, 3014 * 16 + 136), 1);
}

TEST_F(GraphCanvasTest, PaintingCopiesTheCurveLayerAndCombinesTheOthers) {
  GraphWindow* w = Open();
  GraphCanvas* c = w->Canvas();
  UiScreen* s = UiGetScreen();
  const UiPoint o = c->LayerOrigin();
  // One pixel per layer in neighbouring columns, so the picture shows which layer contributed
  // what.
  GraphSetLayerPixel(c->CurveLayer(), 40, 40, true);
  GraphSetLayerPixel(c->ShadeLayer(), 41, 40, true);
  GraphSetLayerPixel(c->LabelLayer(), 42, 40, true);
  s->Invalidate(c->realRect);
  c->Draw();
  EXPECT_EQ(Picture(*static_cast<LcdScreen*>(s), UiRect::Of(o.x + 39, o.y + 40, o.x + 43, o.y + 40)), ".XXX.\n");
  // The repaint shows the same, axis numbers included: what the user sees after a zoom or a
  // redraw equals a whole redraw.
  GraphSetLayerPixel(c->CurveLayer(), 40, 40, false);
  // The cleared curve pixel has to vanish from the screen, so the curve layer must overwrite the
  // old pixels; merely adding its set bits would leave the dot.
  c->Repaint();
  EXPECT_EQ(Picture(*static_cast<LcdScreen*>(s), UiRect::Of(o.x + 39, o.y + 40, o.x + 43, o.y + 40)), "..XX.\n");
  // A half-height window shows the layers moved up by the half-height shift.
  Size(w, kHalfHeight);
  EXPECT_EQ(c->LayerOrigin().y, c->Origin().y - 50);
}

TEST_F(GraphCanvasTest, TheArrowButtonsFollowTheGControllerFlag) {
  GraphWindow* w = Open();
  GraphCanvas* c = w->Canvas();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(c->Arrow(k), nullptr);
  StupSetFlag(23, 1);
  c->UpdateControls();
  const PlotArea a = c->VisibleArea();
  const UiPoint o = c->Origin();
  // The plot area is relative to the canvas origin and the buttons' realRect is in screen
  // coordinates, hence the added origin.
  const int midColumn = o.x + (a.left + a.right) / 2, midRow = o.y + (a.top + a.bottom) / 2;
  for (int k = 0; k < 4; ++k) {
    GraphArrowButton* arrow = c->Arrow(k);
    ASSERT_NE(arrow, nullptr) << k;
    // The ids 606 to 609 stand for up, down, left and right, and the last two are the codes
    // ShiftLayers takes.
    EXPECT_EQ(arrow->id, 606 + k);
    EXPECT_EQ(arrow->type, 12);
    EXPECT_EQ(arrow->parent, c);
    const UiRect& r = arrow->realRect;
    if (k < 2) {
      EXPECT_EQ((r.left + r.right) / 2, midColumn) << k;
      EXPECT_EQ(k == 0 ? r.top : r.bottom, k == 0 ? o.y + a.top : o.y + a.bottom) << k;
    } else {
      EXPECT_EQ((r.top + r.bottom) / 2, midRow) << k;
      EXPECT_EQ(k == 2 ? r.left : r.right, k == 2 ? o.x + a.left : o.x + a.right) << k;
    }
  }
  StupSetFlag(23, 0);
  c->UpdateControls();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(c->Arrow(k), nullptr);
}

TEST_F(GraphCanvasTest, AnArrowPressFocusesTheWindowAndCountsItsRepeats) {
  GraphWindow* w = Open();
  StupSetFlag(23, 1);
  w->Canvas()->UpdateControls();
  GraphArrowButton* up = w->Canvas()->Arrow(0);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->style, GraphArrowButton::kStyle);
  EXPECT_TRUE(up->status & 0x2000);
  EXPECT_FALSE(up->status & kUiCanFocus);
  // Another window is active: the press gives the graph window the focus.
  StandInWindow* other = NewStandIn(203);
  frame->SetPaneWindow(w, other, true);
  UiSetFocus(other);
  // The change of focus has to be processed before the press, or the later check on the active
  // window would prove nothing.
  Process();
  ASSERT_EQ(frame->Active(), other);
  UiMessage press;
  press.type = kUiMsgPenDown;
  press.target = up;
  press.SetPoint(UiPoint::FromPacked(up->realRect.Center()));
  up->Message(press);
  Process();
  EXPECT_EQ(frame->Active(), w);
  // A style that clicks on the press counts 20 moves before it repeats.
  up->SetStyle(static_cast<uint16_t>(up->style | kUiCtlClickOnPress));
  up->Message(press);
  EXPECT_EQ(up->RepeatCount(), GraphArrowButton::kRepeatCount);
  UiMessage move = press;
  move.type = kUiMsgPenMove;
  up->Message(move);
  // The counter runs downwards: the press loads it and one move takes one off.
  EXPECT_EQ(up->RepeatCount(), GraphArrowButton::kRepeatCount - 1);
}

TEST_F(GraphCanvasTest, TheAxisButtonsNeedTheMenuBarAndTheLabelsFlag) {
  GraphWindow* w = Open();
  GraphCanvas* c = w->Canvas();
  StupSetFlag(17, 1);
  c->UpdateControls();
  // The menu bar is a precondition of the axis buttons, so a missing bar is reported here and not
  // as a missing button.
  ASSERT_NE(w->MenuBar(), nullptr) << "the frame built the window's bars";
  ASSERT_NE(c->AxisButton(0), nullptr);
  ASSERT_NE(c->AxisButton(1), nullptr);
  EXPECT_STREQ(static_cast<UiTextButton*>(c->AxisButton(0))->Text(), "x");
  EXPECT_EQ(c->AxisButton(0)->realRect.right, c->Origin().x + c->VisibleArea().right);
  EXPECT_EQ(c->AxisButton(1)->realRect.top, c->Origin().y + c->VisibleArea().top);
  StupSetFlag(17, 0);
  c->UpdateControls();
  EXPECT_EQ(c->AxisButton(0), nullptr);
  EXPECT_EQ(c->AxisButton(1), nullptr);
}

TEST_F(GraphCanvasTest, ArrowCommandsBecomeKeysOfTheWindowOnlyWhileItTakesThem) {
  // A window that records its keys.
  struct KeyWindow : GraphWindow {
    using GraphWindow::GraphWindow;
    // The key is recorded before the base class handles the message, so the window still behaves
    // as usual.
    int16_t Message(UiMessage& m) override {
      if (m.type == kUiMsgCommand) keys.push_back(m.data);
      return GraphWindow::Message(m);
    }
    std::vector<uint16_t> keys;
  };
  auto* w = new KeyWindow(UiRect::Of(0, 20, 159, 199), frame);
  frame->SetPaneWindow(nullptr, w, true);
  Process();
  // Gaining the focus cleared the drop flag that construction set; losing it sets it again.
  EXPECT_EQ(w->dropAccepted, 0);
  UiMessage lost;
  lost.type = kUiMsgFocusLost;
  lost.target = w;
  w->Message(lost);
  UiMessage m;
  // The type is the command number times 16 plus 136, and the data repeats the number; the
  // window's key is checked against that data.
  m.type = 607 * 16 + 136;
  m.data = 607;
  m.target = w->Canvas();
  w->Canvas()->Message(m);
  EXPECT_TRUE(w->keys.empty()) << "the drop flag is set";
  w->dropAccepted = 0;
  w->Canvas()->Message(m);
  // The same message was sent twice, and exactly one key arrived, so the first was dropped and not
  // held back for later.
  EXPECT_EQ(w->keys, std::vector<uint16_t>{607});
}

}}  // namespace
