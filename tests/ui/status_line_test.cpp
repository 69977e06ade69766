// UiStatusLine: its place at the bottom of the window, the items side by
// side, the last one stretched, the size grip and a new font.
#include <gtest/gtest.h>

#include <string>

#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_font.h"
#include "ui/ui_status_line.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

class StatusLineTest : public WindowSystemFixture {
 public:
  // A decorated window (filled, so nothing is taken off its edges) with a line.
  UiStatusLine* Line(bool resizable) {
    window = new UiDecoratedWindow(UiRect::Of(0, 100, 159, 199), kUiFrameFilled);
    if (resizable) window->status |= 0x0008;
    auto* line = new UiStatusLine();
    window->AddDecoration(line, false);
    return line;
  }
  void Show() {
    UiGetObjectManager()->AddTopLevel(window, true);
    UiGetMessageQueue()->ProcessPending();
  }
  UiDecoratedWindow* window = nullptr;
};

}}  // namespace

TEST_F(StatusLineTest, SitsAtTheBottomWithItsLastItemStretched) {
  UiStatusLine* line = Line(true);
  UiTextButton* item = line->AddItem(100, 1, "Ready");
  Show();
  const int h = UiGetScreen()->TextHeight("A", UiGetFont(6));
  EXPECT_EQ(line->realRect, UiRect::Of(0, 199 - h, 159 - 28, 199));
  EXPECT_EQ(line->clientRect.right, line->realRect.right - 11);
  EXPECT_EQ(item->realRect.right, line->realRect.right - 12);
  EXPECT_EQ(item->realRect.left, 0);
  // The grip's 12 rows start at (right - 12, bottom - 12); its last row is stripes.
  UiScreen& s = *UiGetScreen();
  const UiRect grip = UiRect::Of(line->realRect.right - 12, 198, line->realRect.right, 198);
  EXPECT_EQ(Picture(s, grip), ".X.X.X.X.X.X.\n");
  // Setting the item's text draws the grip again.
  s.BeginDraw(UiGetObjectManager());
  s.Invalidate(s.ScreenRect());
  s.Rectangle(UiGetObjectManager(), grip, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  s.EndDraw();
  line->SetItemText(1, "Busy");
  EXPECT_EQ(Picture(s, grip), ".X.X.X.X.X.X.\n");
  EXPECT_STREQ(item->Text(), "Busy");
  line->SetItemText(9, "nobody");  // no such item: nothing
}

TEST_F(StatusLineTest, ItemsFollowEachOtherAndTheFontMovesTheTop) {
  UiStatusLine* line = Line(false);
  Show();
  EXPECT_EQ(line->AddItem(100, 1, "a")->realRect.left, 0);
  EXPECT_EQ(line->AddItem(49, 2, "b")->realRect.left, 102);
  UiTextButton* third = line->AddItem(20, 3, "c");
  EXPECT_EQ(third->realRect.left, 153);
  EXPECT_EQ(line->LastItem(), third);
  EXPECT_EQ(line->FindItem(2)->realRect.right, 150);
  EXPECT_EQ(line->FindItem(4), nullptr);
  // No grip without a resizable window.
  EXPECT_EQ(UiGetScreen()->GetPixel(line->realRect.right - 11, line->realRect.bottom), 0);
  const int bottom = line->realRect.bottom, clientBottom = window->clientRect.bottom;
  const UiFont* big = UiGetFont(31);
  const int bigHeight = UiGetScreen()->TextHeight("A", big);
  line->SetFont(nullptr);
  line->SetFont(big);
  EXPECT_EQ(line->realRect.bottom, bottom);
  EXPECT_EQ(line->realRect.top, bottom - bigHeight);
  EXPECT_EQ(third->realRect.top, line->realRect.top + 2);
  EXPECT_EQ(window->clientRect.bottom - clientBottom, line->realRect.top - (bottom - UiGetScreen()->TextHeight("A", UiGetFont(6))));
}

// A line narrower than its items: the items before the last give up the room their texts
// leave, so every text stays whole (Main's modes in a window 160 wide: the angle unit
// at the end was cut from "Rad" to "Rac"), again when a text grows.
TEST_F(StatusLineTest, ItemsGiveTheirSpareRoomSoEveryTextStaysWhole) {
  UiStatusLine* line = Line(false);
  line->SetFont(UiGetFont(6));
  const int widths[4] = {33, 48, 24, 22};
  const char* texts[4] = {"Alg", "Standard", "Real", "Rad"};
  UiTextButton* items[4];
  for (int i = 0; i < 4; ++i) items[i] = line->AddItem(widths[i], static_cast<uint16_t>(i + 1), texts[i]);
  Show();
  UiScreen& s = *UiGetScreen();
  auto whole = [&](const char* when) {
    for (int i = 0; i < 4; ++i) {
      const int need = s.TextWidth(items[i]->Text(), items[i]->GetFont(), -1);
      EXPECT_LE(need + 2, items[i]->realRect.Width()) << when << ": item " << i + 1 << " " << items[i]->Text();
      EXPECT_LE(items[i]->realRect.right, line->realRect.right) << when << ": item " << i + 1;
      if (i > 0) {
        EXPECT_GT(items[i]->realRect.left, items[i - 1]->realRect.right) << when << ": item " << i + 1;
      }
    }
  };
  whole("laid out");
  // The assistant's mode shows no display mode; the angle unit changes.
  line->SetItemText(1, "Assist");
  line->SetItemText(2, "");
  line->SetItemText(4, "Gra");
  whole("texts changed");
}

namespace { inline namespace TLX_UNITY_ID {
int g_cutGlyphs = 0;
void CountCut(const UiCutGlyph&) { ++g_cutGlyphs; }
}}  // namespace

// The line's texts together wider than the line: what does not fit is drawn as whole letters
// ending in the overflow mark, and the item keeps its whole text for those who read it.
TEST_F(StatusLineTest, AnItemTooLongForTheLineEndsInTheOverflowMark) {
  UiStatusLine* line = Line(false);
  line->SetFont(UiGetFont(6));
  UiTextButton* first = line->AddItem(40, 1, "Deg");
  const char* coordinates = "(-361.87013,0.474099723)(-361.87013,0.474099723)";
  UiTextButton* last = line->AddItem(40, 2, coordinates);
  Show();
  const UiCutGlyphWatcher before = UiSetCutGlyphWatcher(&CountCut);
  g_cutGlyphs = 0;
  window->Draw();
  line->SetItemText(1, "Gra");
  line->SetItemText(2, coordinates);
  UiSetCutGlyphWatcher(before);
  EXPECT_EQ(g_cutGlyphs, 0) << "no letter is drawn cut";
  EXPECT_STREQ(last->Text(), coordinates);
  EXPECT_STREQ(first->ShownText().Text(), "Gra") << "a text that fits is drawn whole";
  const MbString shown = last->ShownText();
  const std::string text = shown.Text();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), std::string("\xEE\x8F"));
  EXPECT_EQ(std::string(coordinates).compare(0, text.size() - 2, text.substr(0, text.size() - 2)), 0)
      << "a prefix of the text";
  EXPECT_LE(UiGetScreen()->TextWidth(shown.Text(), last->GetFont(), -1), last->clientRect.Width() - 1);
}
