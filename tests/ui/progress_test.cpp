// UiProgressBar and UiProgressWindow: the indicator's edge, segments, the
// number and its percentage, and redrawing only on a change.
#include <gtest/gtest.h>

#include <string>

#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_progress.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

class ProgressTest : public WindowSystemFixture {
 public:
  // A bar whose client rect starts at x = 10 with the given width (frameless).
  static UiProgressBar* Bar(int width, uint16_t style, int16_t minimum, int16_t maximum, int16_t value) {
    auto* bar = new UiProgressBar(UiRect::Of(10, 20, 10 + width - 1, 39), style, minimum, maximum, value);
    UiGetObjectManager()->Add(bar, false);
    return bar;
  }
  static void Redraw(UiObject* o) {
    DrawWhole(o);
  }
};

std::string Number(const UiProgressBar& bar) {
  char text[16];
  bar.NumberText(text, sizeof text);
  return text;
}

}}  // namespace

TEST_F(ProgressTest, IndicatorEdgeFollowsTheValue) {
  UiProgressBar* bar = Bar(100, 0, 0, 100, 50);
  ASSERT_EQ(bar->clientRect.left, 10);
  ASSERT_EQ(bar->clientRect.Width(), 100);
  EXPECT_EQ(bar->IndicatorRect().right, 10 + 50);
  bar->SetValue(0, false);
  EXPECT_EQ(bar->IndicatorRect().right, 10);  // one column
  EXPECT_EQ(bar->Indicator()->realRect.right, 10);
  UiProgressBar* tall = Bar(20, UiProgressBar::kVertical, 0, 10, 5);
  EXPECT_EQ(tall->IndicatorRect().top, tall->clientRect.bottom - 20 * 5 / 10);
}

TEST_F(ProgressTest, SegmentsAreWholeWithAGap) {
  UiProgressBar* bar = Bar(40, UiProgressBar::kSegmented, 0, 100, 50);
  EXPECT_EQ(bar->Indicator(), nullptr);
  Redraw(bar);
  UiScreen& s = *UiGetScreen();
  std::string row;
  for (int x = 10; x < 50; ++x) row += s.GetPixel(x, 30) ? 'X' : '.';
  // Segments of 5: columns 1..4, 6..9, 11..14 ... while their right is short of 10 + 20.
  EXPECT_EQ(row, ".XXXX.XXXX.XXXX.XXXX" + std::string(20, '.'));
}

TEST_F(ProgressTest, NumberIsTheValueOrItsShare) {
  EXPECT_EQ(Number(*Bar(40, UiProgressBar::kPercent, 0, 200, 50)), "25%");
  EXPECT_EQ(Number(*Bar(40, 0, 0, 200, 50)), "50");
  // An empty range divides by nothing: it shows 0%.
  EXPECT_EQ(Number(*Bar(40, UiProgressBar::kPercent, 7, 7, 7)), "0%");
  UiProgressBar* empty = Bar(40, UiProgressBar::kPercent | UiProgressBar::kShowNumber, 5, 5, 9);
  EXPECT_EQ(empty->IndicatorRect(), empty->clientRect);
  Redraw(empty);
}

TEST_F(ProgressTest, SameValueDrawsNothing) {
  UiProgressBar* bar = Bar(100, kUiFrameFilled | UiProgressBar::kShowNumber, 0, 100, 30);
  Redraw(bar);
  UiScreen& s = *UiGetScreen();
  // Paint over the bar; setting the stored value must leave the paint.
  s.BeginDraw(UiGetObjectManager());
  s.Invalidate(s.ScreenRect());
  s.Rectangle(UiGetObjectManager(), bar->realRect, Brush{1, 1, Brush::kFill}, 0, kUiReplace);
  s.EndDraw();
  bar->SetValue(30, true);
  EXPECT_EQ(s.GetPixel(bar->clientRect.right - 1, 30), 1);
  bar->SetValue(31, true);  // a new edge: drawn again
  EXPECT_EQ(s.GetPixel(bar->clientRect.right - 1, 30), 0);
}

TEST_F(ProgressTest, NumberChangesColourAtTheEdge) {
  UiProgressBar* bar = Bar(100, UiProgressBar::kShowNumber | UiProgressBar::kPercent, 0, 100, 0);
  Redraw(bar);
  UiScreen& s = *UiGetScreen();
  const std::string before = Picture(s, bar->clientRect);
  EXPECT_NE(before.find('X'), std::string::npos);  // ink over the empty part
  bar->SetValue(100, true);
  // Over the full bar the number is drawn in paper: the bar is not all ink.
  EXPECT_NE(Picture(s, UiRect::Of(bar->clientRect.left, bar->clientRect.top, bar->clientRect.right - 1,
                                  bar->clientRect.bottom)).find('.'),
            std::string::npos);
}

TEST_F(ProgressTest, WindowGrowsAndPlacesItsBar) {
  auto* w = new UiProgressWindow("Working", "Step", 2, 0, 0x1102, nullptr, nullptr);
  UiProgressBar* bar = w->Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(w->status & kUiCanFocus, 0);
  EXPECT_EQ(bar->realRect.left, w->clientRect.left + 10);
  EXPECT_EQ(bar->realRect.right, w->clientRect.right - 10);
  EXPECT_EQ(bar->realRect.top, w->clientRect.bottom - 28);
  UiGetObjectManager()->Add(w, false);
  bar->SetValue(40, true);
  EXPECT_EQ(Number(*bar), "40%");
}
