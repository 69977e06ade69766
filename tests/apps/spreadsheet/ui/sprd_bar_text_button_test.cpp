// The bar's text buttons: placement after the bar's children and the ellipsis at the
// right edge.
#include <gtest/gtest.h>

#include <string>

#include "apps/spreadsheet/ui/sprd_bar_text_button.h"
#include "sprd_ui_test_util.h"
#include "ui/ui_font.h"

namespace { inline namespace TLX_UNITY_ID {

class SprdBarButtonTest : public SprdUiTest {
 protected:
  void SetUp() override {
    SprdUiTest::SetUp();
    bar = new UiObject(UiRect::Of(0, 200, 159, 213), 0, 0);
    UiGetObjectManager()->Add(bar, false);
  }
  void TearDown() override {
    UiGetObjectManager()->Remove(bar, false);
    delete bar;
    SprdUiTest::TearDown();
  }
  // The button drawn at once.
  void DrawAlone(SprdBarTextButton* button) {
    Screen().Invalidate(button->realRect);
    button->Draw();
  }
  UiObject* bar = nullptr;
};

// The columns of r that hold ink.
std::string InkColumns(const UiRect& r) {
  std::string out;
  for (int x = r.left; x <= r.right; ++x) {
    bool ink = false;
    for (int y = r.top; y <= r.bottom; ++y) ink = ink || UiGetScreen()->GetPixel(x, y);
    out += ink ? 'X' : '.';
  }
  return out;
}

TEST_F(SprdBarButtonTest, ButtonsFollowEachOtherAlongTheBar) {
  SprdBarTextButton* first = SprdAddTextButton(bar, 30, 1, "a");
  SprdBarTextButton* second = SprdAddTextButton(bar, 20, 2, "b");
  EXPECT_EQ(first->realRect.left, 0);
  EXPECT_EQ(first->realRect.right, 29);
  EXPECT_EQ(first->realRect.top, 201);
  EXPECT_EQ(first->realRect.bottom, 213);
  EXPECT_EQ(second->realRect.left, 32);
  EXPECT_EQ(second->realRect.right, 51);
  EXPECT_EQ(second->userValue, 2u);
  EXPECT_EQ(second->GetStyle(), SprdBarTextButton::kStyle);
}

TEST_F(SprdBarButtonTest, LongTextEndsWithTheEllipsisAtTheRightEdge) {
  const UiFont* font = UiGetFont(6);
  SprdBarTextButton* button = SprdAddTextButton(bar, 40, 1, "ABCDEFGHIJKLMNOP");
  button->SetFont(font);
  DrawAlone(button);
  const UiRect r = button->clientRect;
  const int e = UiMeasureText("\xEE\x8F", font, -1);
  ASSERT_GT(e, 0);
  // The ellipsis alone, drawn at the right edge, gives the ink of the last e columns.
  const std::string drawn = InkColumns(r);
  auto* alone = new SprdBarTextButton(UiRect::Of(100, 201, 139, 213), "\xEE\x8F", 0);
  alone->SetStyle(SprdBarTextButton::kStyle | 0x20);  // right-aligned, 1 pixel from the edge
  alone->SetFont(font);
  bar->Add(alone, false);
  DrawAlone(alone);
  EXPECT_EQ(drawn.substr(drawn.size() - e), InkColumns(UiRect::Of(139 - e, 201, 138, 213)))
      << drawn;
  // The prefix is the longest that fits beside it: nothing of the text after it.
  bool cut = false;
  const int kept = UiFitTextBytes("ABCDEFGHIJKLMNOP", font, r.Width() - 1, &cut);
  EXPECT_TRUE(cut);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 16);
}

TEST_F(SprdBarButtonTest, TextAsWideAsTheButtonIsDrawnWhole) {
  const UiFont* font = UiGetFont(6);
  const int w = UiMeasureText("ABC", font, -1);
  SprdBarTextButton* exact = SprdAddTextButton(bar, w, 1, "ABC");
  exact->SetFont(font);
  DrawAlone(exact);
  const std::string whole = InkColumns(exact->clientRect);
  // The same text on a wide button, centred: its ink pattern appears whole in the exact one.
  SprdBarTextButton* wide = SprdAddTextButton(bar, w + 40, 2, "ABC");
  wide->SetFont(font);
  DrawAlone(wide);
  std::string pattern = InkColumns(wide->clientRect);
  pattern = pattern.substr(pattern.find('X'));
  pattern = pattern.substr(0, pattern.rfind('X') + 1);
  EXPECT_NE(whole.find(pattern), std::string::npos) << whole << " / " << pattern;
  const std::string ellipsisInk = "X.X.X";
  EXPECT_EQ(whole.find(ellipsisInk), std::string::npos) << "no ellipsis: " << whole;
}

}}  // namespace
