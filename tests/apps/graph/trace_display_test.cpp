// The trace display pieces and the axis numbers: the trace cursor's place, shape and blink,
// the pointer, the read-out fields by read-out kind, the end of the trace display, the text of
// an axis number, the four labels on the label layer and their place beside the arrows.
#include "apps/graph/graph_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/graph/axis_numbers.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/plot_decimal.h"
#include "graph_window_fixture.h"
#include "storage/setup_flags.h"
#include "ui/ui_font.h"
#include "ui/ui_font.h"

namespace { inline namespace TLX_UNITY_ID {

class TraceDisplayTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    window = Open();
    p = window->Plotter();
    p->trace = new GraphTraceState;
  }
  UiRect InCanvas(const UiRect& r) const {
    const UiPoint o = window->Canvas()->Origin();
    return UiRect::Of(r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y);
  }
  static std::string Format(const char* value) {
    char out[kNumTextSize] = {};
    AxisFormatLabel(Num(value), out);
    return out;
  }
  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
};

TEST_F(TraceDisplayTest, TheTraceCursorIsCentredOnItsPointOrHidden) {
  p->trace->cursorColumn = 40;
  p->trace->cursorRow = 30;
  p->PlaceTraceCursor(0);
  TraceCursor* cursor = window->traceCursor;
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->parent, window->Canvas());
  EXPECT_EQ(cursor->type, 12);
  EXPECT_EQ(InCanvas(cursor->realRect), UiRect::Of(37, 27, 43, 33));
  const MessageQueue* q = UiGetMessageQueue();
  const UiTimer* timer = q->FindTimer(cursor, TraceCursor::kTimer);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->reload, 9);
  EXPECT_TRUE(cursor->Shown());
  // A hidden cursor stands for no point: it is not drawn anywhere (not at the canvas's corner).
  p->trace->cursorHidden = 1;
  p->PlaceTraceCursor(0);
  EXPECT_EQ(window->traceCursor, cursor) << "made once";
  EXPECT_FALSE(cursor->Shown());
  p->trace->cursorHidden = 0;
  p->PlaceTraceCursor(0);
  EXPECT_TRUE(cursor->Shown()) << "placed again";
  // A box cursor is made 5 x 5 and placed 7 x 7.
  TraceCursor box(10, 10, 1);
  EXPECT_EQ(box.realRect, UiRect::Of(10, 10, 14, 14));
}

TEST_F(TraceDisplayTest, TheCursorBlinksOnItsTimerWhileItsCanvasHasTheFocus) {
  p->trace->cursorColumn = 40;
  p->trace->cursorRow = 30;
  p->PlaceTraceCursor(0);
  TraceCursor* cursor = window->traceCursor;
  UiScreen* s = UiGetScreen();
  UiSetFocus(window);
  Process();
  s->Invalidate(window->Canvas()->realRect);
  window->Canvas()->Draw();
  const std::string drawn = Picture(*s, cursor->realRect);
  EXPECT_NE(drawn.find('X'), std::string::npos);
  UiMessage tick;
  tick.type = kUiMsgTimer;
  tick.data = TraceCursor::kTimer;
  tick.target = cursor;
  window->Canvas()->status |= 0x02;
  cursor->Message(tick);
  EXPECT_NE(Picture(*s, cursor->realRect), drawn) << "inverted";
  cursor->Message(tick);
  EXPECT_EQ(Picture(*s, cursor->realRect), drawn) << "and back";
}

// The cursor marks the point the read-outs name: on their row it is drawn whole over them,
// also after the window system clips everything again (a dialog comes or goes).
TEST_F(TraceDisplayTest, TheCursorStandsWholeOverTheReadoutRowsThroughEveryClip) {
  Size(window, kHalfHeight);
  p->trace->readoutKind = 1;
  p->CreateReadoutFields(*p->trace);
  const NumberReadout* row = window->readouts[0];
  ASSERT_NE(row, nullptr);
  p->trace->cursorColumn = InCanvas(row->realRect).left + 4;
  p->trace->cursorRow = InCanvas(row->realRect).top + 2;
  p->PlaceTraceCursor(0);
  TraceCursor* cursor = window->traceCursor;
  const UiRect shape = cursor->realRect;
  EXPECT_EQ(shape.Height(), TraceCursor::kSize);
  EXPECT_TRUE(cursor->clipRect.ContainsRect(shape)) << "placed";
  frame->ClipAgainstParents();
  EXPECT_TRUE(cursor->clipRect.ContainsRect(shape)) << "clipped again";
  UiScreen* s = UiGetScreen();
  s->Invalidate(window->Canvas()->realRect);
  window->Canvas()->Draw();
  // The cross's vertical bar, three pixels wide, ends whole in the shape's top and bottom rows
  // (the bottom one on the read-out's row).
  const std::string top = Picture(*s, UiRect::Of(shape.left + 2, shape.top, shape.left + 4, shape.top));
  const std::string bottom = Picture(*s, UiRect::Of(shape.left + 2, shape.bottom, shape.left + 4, shape.bottom));
  EXPECT_EQ(top, "XXX\n");
  EXPECT_EQ(bottom, "XXX\n") << Picture(*s, shape);
}

TEST_F(TraceDisplayTest, TheReadoutFieldsByReadoutKind) {
  const struct {
    int kind;
    int derivatives;
    const char* fields;  // which of fields 1 to 4 exist
  } cases[] = {
      {1, 1, "1101"}, {1, 0, "1100"}, {4, 1, "1101"}, {2, 1, "1111"}, {2, 0, "1100"}, {3, 1, "1111"},
      {3, 0, "1110"}, {20, 0, "1110"}, {18, 1, "1000"}, {19, 0, "1000"}, {5, 1, "1100"}, {17, 0, "1100"},
      {0, 1, "0000"}, {21, 1, "0000"},
  };
  for (const auto& c : cases) {
    p->RemoveReadouts();
    p->trace->readoutKind = static_cast<uint16_t>(c.kind);
    p->trace->derivativesOn = c.derivatives;
    p->CreateReadoutFields(*p->trace);
    std::string got;
    for (NumberReadout* f : window->readouts) got += f ? '1' : '0';
    EXPECT_EQ(got, c.fields) << "kind " << c.kind << " derivatives " << c.derivatives;
  }
  // Fields that exist are kept, and they lie on the canvas's two bottom rows, each as tall as
  // the font so that no descender is cut.
  p->RemoveReadouts();
  p->trace->readoutKind = 1;
  p->trace->derivativesOn = 0;
  p->CreateReadoutFields(*p->trace);
  NumberReadout* first = window->readouts[0];
  p->trace->derivativesOn = 1;
  p->CreateReadoutFields(*p->trace);
  EXPECT_EQ(window->readouts[0], first);
  ASSERT_NE(window->readouts[3], nullptr);
  const PlotArea a = window->Canvas()->VisibleArea();
  EXPECT_EQ(InCanvas(first->realRect), UiRect::Of(a.left + 1, a.bottom - 8, (a.left + a.right) / 2, a.bottom));
  EXPECT_EQ(InCanvas(window->readouts[1]->realRect),
            UiRect::Of((a.left + a.right) / 2 + 7, a.bottom - 8, a.right, a.bottom));
  EXPECT_EQ(InCanvas(window->readouts[3]->realRect),
            UiRect::Of((a.left + a.right) / 2 + 7, a.bottom - 17, a.right, a.bottom - 9));
  // "xc=" is 19 pixels or wider in the label font: room for 6 digits.
  first->SetLabelAndNumber("xc=", Num("1.23456789012"), 0);
  EXPECT_EQ(first->GetText(), "xc=" + Text(Num("1.23457")));
  // Nine digits asked for where the field holds eight: the text keeps to the field, never cut.
  first->SetLabelAndNumber("xc=", Num("1.23456789012"), 9);
  EXPECT_EQ(first->GetText(), "xc=" + Text(Num("1.2345679")));
  EXPECT_LE(UiMeasureText(first->GetText().c_str(), first->GetFont(), -1), first->clientRect.Width() - 1);
}

TEST_F(TraceDisplayTest, EndingTheTraceDisplayRemovesCursorPointerAndFields) {
  p->trace->cursorColumn = 20;
  p->trace->cursorRow = 20;
  p->trace->pointerColumn = 60;
  p->trace->pointerRow = 70;
  p->trace->readoutKind = 2;
  p->trace->derivativesOn = 1;
  StupSetFlag(17, 0);
  StupSetFlag(23, 0);
  window->Canvas()->UpdateControls();
  p->PlaceTraceCursor(0);
  p->PlacePointer();
  p->CreateReadoutFields(*p->trace);
  ASSERT_NE(window->pointerIcon, nullptr);
  EXPECT_EQ(InCanvas(window->pointerIcon->realRect), UiRect::Of(57, 67, 63, 73));
  int children = 0;
  for (UiObject* c = window->Canvas()->firstChild; c; c = c->next) ++children;
  EXPECT_EQ(children, 6);
  p->EndTraceDisplay();
  EXPECT_EQ(window->traceCursor, nullptr);
  EXPECT_EQ(window->pointerIcon, nullptr);
  for (NumberReadout* f : window->readouts) EXPECT_EQ(f, nullptr);
  EXPECT_EQ(window->Canvas()->firstChild, nullptr);
}

TEST_F(TraceDisplayTest, TheTextOfAnAxisNumber) {
  const auto text = [](const char* value) { return Text(Num(value)); };
  EXPECT_EQ(Format("-7.7"), text("-7"));
  EXPECT_EQ(Format("7.7"), "7");
  EXPECT_EQ(Format("-0.25"), text("-0.25"));
  EXPECT_EQ(Format("0.052"), "0.052");
  EXPECT_EQ(Format("0.0523"), "0.052");
  EXPECT_EQ(Format("999.9"), "999");
  EXPECT_EQ(Format("10"), "10");
  char sci[kNumTextSize] = {};
  const DecimalNumber big = Num("123456");
  BcdToTextSci(&big, sci, 1);
  EXPECT_EQ(Format("123456"), sci);
}

TEST_F(TraceDisplayTest, TheAxisNumbersAreWrittenAtTheirPlacesOnlyWithNumbersOn) {
  UiBitmap* labels = window->Canvas()->LabelLayer();
  StupSetFlag(16, 1);
  p->DrawAxisNumbers();
  EXPECT_EQ(CountLayer(labels), 0);
  StupSetFlag(16, 2);
  p->DrawAxisNumbers();
  EXPECT_GT(CountLayer(labels), 0);
  // Each label drawn alone where DrawAxisNumbers puts it gives the same layer.
  std::vector<uint8_t> all(labels->data, labels->data + labels->PixelBytes());
  std::memset(labels->data, 0, static_cast<size_t>(labels->PixelBytes()));
  const int right = 155, top = 0, bottom = 176, middle = (bottom - top) / 2 + top + 2;
  const auto width = [](const std::string& s) { return UiGetScreen()->TextWidth(s.c_str(), UiGetFont(7), -1); };
  const std::string xmin = Format("-7.7"), xmax = Format("7.7"), ymin = Format("-8.8"), ymax = Format("8.8");
  AxisDrawLabel(labels, 1, middle, xmin.c_str(), 1);
  AxisDrawLabel(labels, right - width(xmax), middle - 13, xmax.c_str(), 1);
  AxisDrawLabel(labels, std::max(right / 2 - width(ymin) - 2, 1), bottom - 8, ymin.c_str(), 1);
  AxisDrawLabel(labels, right / 2 + 6, top, ymax.c_str(), 1);
  EXPECT_EQ(std::vector<uint8_t>(labels->data, labels->data + labels->PixelBytes()), all);
  // The trace display's end draws them again.
  std::memset(labels->data, 0, static_cast<size_t>(labels->PixelBytes()));
  p->EndTraceDisplay();
  EXPECT_EQ(std::vector<uint8_t>(labels->data, labels->data + labels->PixelBytes()), all);
}

TEST_F(TraceDisplayTest, LabelsMoveTwoPixelsBeyondAnArrowTheyWouldOverlap) {
  PlotArea a;
  a.left = 1;
  a.right = 155;
  a.top = 0;
  a.bottom = 176;
  int x = 80, y = 0;
  AxisPlaceLabel(&x, &y, 10, a);
  EXPECT_EQ(x, 80) << "the G-Controller is off";
  StupSetFlag(23, 1);
  // The up arrow spans columns 72 to 84 of rows 0 to 7.
  AxisPlaceLabel(&x, &y, 10, a);
  EXPECT_EQ(x, 86);
  x = 65, y = 170;
  AxisPlaceLabel(&x, &y, 10, a);  // the down arrow: the label is left of its middle
  EXPECT_EQ(x, 72 - 2 - 10 + 1);
  x = 1, y = 90;
  AxisPlaceLabel(&x, &y, 12, a);  // the left arrow spans rows 82 to 94
  EXPECT_EQ(y, 96);
  x = 140, y = 75;
  AxisPlaceLabel(&x, &y, 12, a);
  EXPECT_EQ(y, 82 - 2 - 9 + 1);
  x = 20, y = 30;
  AxisPlaceLabel(&x, &y, 12, a);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30) << "clear of every arrow";
}

}}  // namespace
