// Scroll bars: clamped reports, arrows, track paging, the thumb layout and drag.
#include <gtest/gtest.h>

#include <vector>

#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/ui_scroll_bar.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

struct Report {
  uint16_t type;
  int old;
  int now;
};

// A window that keeps what its bars tell it.
class BarWindow : public UiObject {
 public:
  using UiObject::UiObject;
  int16_t Message(UiMessage& m) override {
    if (m.type >= 24 && m.type != kUiMsgShow && m.type != kUiMsgHide) reports.push_back({m.type, int16_t(m.data), m.Point().x});
    return UiObject::Message(m);
  }
  std::vector<Report> reports;
};

class ScrollBarTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new BarWindow(UiRect::Of(0, 0, 159, 239), 99);
    window->type = 150;
    window->status |= kUiTopLevel;
    UiGetObjectManager()->Add(window, false);
  }

  UiVScrollBar* Bar(UiScrollInfo info, uint16_t id = 5) {
    auto* bar = new UiVScrollBar(UiRect::Of(100, 10, 110, 109), info, id);
    window->AddToEnd(bar, false);
    window->reports.clear();
    return bar;
  }

  static void Send(UiObject* o, uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.target = o;
    m.SetPoint(UiPoint{int16_t(x), int16_t(y)});
    o->Message(m);
  }

  static void Click(UiObject* bar, uint16_t arrow) {
    UiMessage m;
    m.type = static_cast<uint16_t>(kUiMsgSignalBase + arrow * 16 + 8);
    m.target = bar;
    bar->Message(m);
  }

  BarWindow* window = nullptr;
};

}}  // namespace

TEST_F(ScrollBarTest, PositionsStayWithinTheRange) {
  UiVScrollBar* bar = Bar(UiScrollInfo{0, 100, 0, 30, 20});
  Click(bar, 900);  // at the minimum: nothing
  EXPECT_TRUE(window->reports.empty());
  Click(bar, 901);
  Click(bar, 901);
  Click(bar, 901);  // 90 would pass maximum - page
  ASSERT_EQ(window->reports.size(), 3u);
  EXPECT_EQ(window->reports[0].type, 128 + 5 * 16 + 8);
  EXPECT_EQ(window->reports[0].old, 0);
  EXPECT_EQ(window->reports[0].now, 30);
  EXPECT_EQ(window->reports[2].now, 80);
  Click(bar, 901);
  EXPECT_EQ(window->reports.size(), 3u);
  // Track paging reports even when nothing moves; maximum - page below the
  // minimum reports the minimum.
  UiVScrollBar* tiny = Bar(UiScrollInfo{0, 10, 0, 1, 20}, 6);
  Send(tiny, kUiMsgPenDown, 105, 100);
  ASSERT_EQ(window->reports.size(), 1u);
  EXPECT_EQ(window->reports[0].old, 0);
  EXPECT_EQ(window->reports[0].now, 0);
}

TEST_F(ScrollBarTest, ThumbLayout) {
  UiVScrollBar* bar = Bar(UiScrollInfo{0, 10, 0, 1, 20});
  EXPECT_EQ(bar->clientRect, UiRect::Of(100, 21, 110, 98));
  EXPECT_EQ(bar->Thumb()->realRect, bar->clientRect);  // page >= range: the whole track
  bar->SetInfo(UiScrollInfo{0, 1000, 0, 1, 1});
  EXPECT_EQ(bar->Thumb()->realRect.Height(), 12);  // length raised to 11: start to start + 11
  bar->SetInfo(UiScrollInfo{0, 1000, 999, 1, 1});
  EXPECT_EQ(bar->Thumb()->realRect.bottom, 98);  // moved back, not shortened
  EXPECT_EQ(bar->Thumb()->realRect.Height(), 12);
  auto* h = new UiHScrollBar(UiRect::Of(0, 200, 99, 210), UiScrollInfo{0, 1000, 999, 1, 1}, 7);
  window->AddToEnd(h, false);
  EXPECT_EQ(h->Thumb()->realRect.right, h->clientRect.right);  // cut at the right
}

TEST_F(ScrollBarTest, DraggingTheThumb) {
  UiVScrollBar* bar = Bar(UiScrollInfo{0, 100, 0, 10, 20});
  UiScrollThumb* thumb = bar->Thumb();
  const int length = thumb->realRect.Height();
  Send(thumb, kUiMsgPenDown, 105, thumb->realRect.top + 2);
  EXPECT_TRUE(thumb->Dragging());
  Send(thumb, kUiMsgPenMove, 105, 500);  // far below: stops at the track's end
  EXPECT_EQ(thumb->realRect.bottom, bar->clientRect.bottom);
  EXPECT_EQ(thumb->realRect.Height(), length);
  EXPECT_TRUE(window->reports.empty());  // no live scrolling
  Send(thumb, kUiMsgPenMove, 105, -500);
  EXPECT_EQ(thumb->realRect.top, bar->clientRect.top);
  Send(thumb, kUiMsgPenMove, 105, 500);
  Send(thumb, kUiMsgPenUp, 105, 500);
  ASSERT_EQ(window->reports.size(), 1u);
  EXPECT_EQ(window->reports[0].now, 80);
  EXPECT_EQ(bar->Info().position, 80);
  // A full thumb cannot move.
  UiVScrollBar* full = Bar(UiScrollInfo{0, 10, 0, 1, 20}, 8);
  Send(full->Thumb(), kUiMsgPenDown, 105, 50);
  EXPECT_FALSE(full->Thumb()->MoveTo(90));
  Send(full->Thumb(), kUiMsgPenUp, 105, 50);
}

TEST_F(ScrollBarTest, AFreeBarWithIdZeroReportsToNobody) {
  UiVScrollBar* bar = Bar(UiScrollInfo{0, 100, 0, 10, 20}, 0);
  const UiRect before = bar->Thumb()->realRect;
  Click(bar, 901);
  EXPECT_EQ(bar->Info().position, 10);
  EXPECT_NE(bar->Thumb()->realRect, before);
  EXPECT_TRUE(window->reports.empty());
}

TEST_F(ScrollBarTest, DrawsTrackEdgesAndArrows) {
  UiVScrollBar* bar = Bar(UiScrollInfo{0, 100, 0, 10, 20});
  UiScreen* s = UiGetScreen();
  DrawWhole(bar);
  EXPECT_EQ(s->GetPixel(100, 50), 1);  // the long edges
  EXPECT_EQ(s->GetPixel(110, 50), 1);
  EXPECT_EQ(Picture(*s, UiRect::Of(102, 60, 105, 61)), "X.X.\n.X.X\n");  // the checkerboard track
  // A pressed arrow is the inverted picture: a white arrow in a black square.
  bar->FirstArrow()->SetPressed(true);
  DrawWhole(bar);
  EXPECT_EQ(Picture(*s, bar->FirstArrow()->realRect),
            "XXXXXXXXXXX\n"
            "XXXXXXXXXXX\n"
            "XXXXXXXXXXX\n"
            "XXXXX.XXXXX\n"
            "XXXX...XXXX\n"
            "XXX.....XXX\n"
            "XX.......XX\n"
            "XXXXXXXXXXX\n"
            "XXXXXXXXXXX\n"
            "XXXXXXXXXXX\n"
            "XXXXXXXXXXX\n");
}
