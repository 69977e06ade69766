// The icon list (plain without icons, the icon of the selected entry on the
// parent, one parent repaint a change), the caption box (focus, activation,
// the frame broken by its caption) and the layout steps.
#include "math2d/widgets/caption_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_screen.h"

namespace {
// Runs the icon list and the caption box in a live window system and judges them by pixels, status
// bits and draw counts. Both fixtures put up a top-level window in SetUp and drain the message
// queue, so work left over from showing it doesn't reach the test. The icon tests then place a
// list, send commands through the object manager and compare the parent's draw count and a 4 x 4
// pixel area before and after. The box tests check geometry, focus, switching of children and
// caption ownership, and the last one covers the free layout functions.
inline namespace TLX_UNITY_ID {

// A window that counts how often it is drawn.
class CountingParent : public UiWindow {
 public:
  using UiWindow::UiWindow;
  // Counts and then draws as usual, so the window behaves like a plain one. Showing the window may
  // draw it too, so the tests compare differences of the counter, never its absolute value.
  void Draw() override {
    ++draws;
    UiWindow::Draw();
  }
  int draws = 0;
};

constexpr uint8_t kBlockRows[4] = {0xF0, 0xF0, 0xF0, 0xF0};
constexpr uint8_t kBarRows[4] = {0x00, 0xF0, 0x00, 0x00};
// No count travels with this array, so the null pointer marks its end. It gives three entries,
// index 0 to 2.
const char* const kNames[] = {"one", "two", "three", nullptr};

class IconListTest : public WindowSystemFixture {
 public:
  // The base set-up comes first because the object manager and the queue are used right after it.
  void SetUp() override {
    WindowSystemFixture::SetUp();
    // The row arrays have static storage, so they outlive the bitmaps that borrow them.
    block.Borrow(kBlockRows, 4, 4);
    bar.Borrow(kBarRows, 4, 4);
    window = new CountingParent(UiRect::Of(0, 0, 159, 200), 0);
    UiGetObjectManager()->AddTopLevel(window, true);
    Pump();
  }
  static void Pump() { UiGetMessageQueue()->ProcessPending(); }
  // Dispatches a command and then drains the queue, so a repaint that the command merely posted
  // has also happened when this returns. Without that step a draw count read afterwards could be
  // too low.
  static void Key(uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(code);
    UiGetObjectManager()->Dispatch(m);
    Pump();
  }
  // Builds the list with entry 0 selected and nothing left in the queue. The window takes the list
  // over, so the returned pointer is for looking and not for deleting.
  IconItemList* Place(const UiBitmap* const* icons) {
    auto* list = new IconItemList(UiRect::Of(10, 10, 80, 60), 7, 2);
    list->SetEntriesFromTexts(kNames, icons);
    // The position counts from the parent's client area, as IconArea reads it. At x = 100 the icon
    // lies outside the list, which ends at 80, so the parent has to paint it.
    list->SetIconPosition(100, 20);
    window->Add(list, true);
    list->SelectIndex(0);
    Pump();
    return list;
  }
  // The 4 x 4 pixels where the icon goes.
  std::string IconArea() const {
    // Rectangles include both ends, so 100 to 103 is four columns.
    return Picture(*UiGetScreen(), UiRect::Of(window->clientRect.left + 100, window->clientRect.top + 20,
                                              window->clientRect.left + 103, window->clientRect.top + 23));
  }

  UiBitmap block, bar;
  CountingParent* window = nullptr;
};

TEST_F(IconListTest, WithoutIconsItIsAPlainItemList) {
  IconItemList* list = Place(nullptr);
  EXPECT_FALSE(list->HasIcons());
  const UiBitmap* none[] = {nullptr};
  // The array pointer is valid here, but its first element is already the terminator, which must
  // count the same as passing no array.
  list->SetIcons(none);
  EXPECT_FALSE(list->HasIcons()) << "an empty icon array is no icons";
  const int before = window->draws;
  // Command 607 moves the selection one entry down, here from 0 to 1.
  Key(607);
  EXPECT_EQ(list->CurrentIndex(), 1);
  EXPECT_EQ(window->draws, before) << "no parent repaint without icons";
  EXPECT_EQ(IconArea(), "....\n....\n....\n....\n");
}

TEST_F(IconListTest, ASelectionChangeRepaintsTheParentOnceAndShowsTheEntrysIcon) {
  // Fewer icons than entries: the third entry has none.
  const UiBitmap* icons[] = {&block, &bar, nullptr};
  IconItemList* list = Place(icons);
  ASSERT_TRUE(list->HasIcons());
  // The closing null is not counted.
  EXPECT_EQ(list->IconCount(), 2);
  list->RepaintNow();
  EXPECT_EQ(IconArea(), "XXXX\nXXXX\nXXXX\nXXXX\n");

  int before = window->draws;
  Key(607);
  ASSERT_EQ(list->CurrentIndex(), 1);
  // Exactly one draw must both remove the old icon and show the new one. Separate repaints for the
  // two would give before + 2.
  EXPECT_EQ(window->draws, before + 1);
  EXPECT_EQ(IconArea(), "....\nXXXX\n....\n....\n");

  before = window->draws;
  Key(607);
  ASSERT_EQ(list->CurrentIndex(), 2);
  // Entry 2 has no icon, yet the parent must still repaint once, or the bar of entry 1 would stay
  // on the screen.
  EXPECT_EQ(window->draws, before + 1);
  EXPECT_EQ(IconArea(), "....\n....\n....\n....\n") << "an entry past the icons shows none";

  // A message that changes nothing repaints nothing.
  before = window->draws;
  UiMessage idle;
  idle.type = 30;
  idle.target = list;
  // The message goes straight to the list instead of through Dispatch, so routing can't add a draw
  // of its own.
  list->Message(idle);
  EXPECT_EQ(window->draws, before);
}

TEST_F(IconListTest, TheIconArrayIsTheListsOwnCopy) {
  std::vector<const UiBitmap*> icons = {&block, &bar, nullptr};
  IconItemList* list = Place(icons.data());
  // Overwrites the caller's array with nulls. A list still reading it would find no icon, and the
  // area would come out blank.
  icons.assign(3, nullptr);
  icons.shrink_to_fit();
  list->RepaintNow();
  EXPECT_EQ(IconArea(), "XXXX\nXXXX\nXXXX\nXXXX\n");
}

class CaptionBoxTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new UiWindow(UiRect::Of(0, 0, 159, 200), 0);
    UiGetObjectManager()->AddTopLevel(window, true);
    UiGetMessageQueue()->ProcessPending();
  }
  UiWindow* window = nullptr;
};

TEST_F(CaptionBoxTest, TheFrameIsBrokenWhereTheCaptionStands) {
  auto* box = new CaptionBox(UiRect::Of(10, 10, 69, 39), "Ab", 0);
  EXPECT_EQ(box->type, CaptionBox::kType);
  EXPECT_TRUE(box->status & CaptionBox::kActive);
  // The top edge runs through the middle of the caption, so it and the client area move down by
  // half the font height. With a height of 8, half is 4, the edge lies at y = 14 and the client
  // area starts at 16.
  const int half = UiGetFont(CaptionBox::kCaptionFont)->height / 2;
  EXPECT_EQ(box->clientRect.left, 12);
  EXPECT_EQ(box->clientRect.right, 67);
  EXPECT_EQ(box->clientRect.bottom, 37);
  EXPECT_EQ(box->clientRect.top, 12 + half);
  window->Add(box, true);
  box->RepaintNow();

  UiScreen& s = *UiGetScreen();
  const int top = 10 + half;
  // The top edge: a short piece, the caption's gap, the rest up to the right edge.
  std::string edge;
  for (int x = 10; x <= 69; ++x) edge += s.GetPixel(x, top) ? 'X' : '.';
  // Turns screen columns into indexes of the edge string, where index 0 is x = 10.
  const int gapLeft = box->CaptionLeft() - 10, gapRight = box->CaptionRight() - 10;
  ASSERT_LT(gapLeft, gapRight);
  // Five runs add up to the 60 columns of the box. For a gap from 6 to 20 they are 2 blank, 4 set,
  // 15 blank, 37 set and 2 blank.
  std::string want(2, '.');
  want += std::string(static_cast<size_t>(gapLeft - 2), 'X');
  want += std::string(static_cast<size_t>(gapRight - gapLeft + 1), '.');
  want += std::string(static_cast<size_t>(57 - gapRight), 'X');
  want += "..";
  // The caption's own ink may cross the edge's row; only the gap's ends must be clear.
  EXPECT_EQ(edge.substr(0, static_cast<size_t>(gapLeft)), want.substr(0, static_cast<size_t>(gapLeft)));
  EXPECT_EQ(edge.substr(static_cast<size_t>(gapRight + 1)), want.substr(static_cast<size_t>(gapRight + 1)));
  EXPECT_EQ(edge[static_cast<size_t>(gapLeft)], '.');
  EXPECT_EQ(edge[static_cast<size_t>(gapRight)], '.');
  // Caption ink lies inside the gap.
  int ink = 0;
  // The 2 * half + 1 rows cover the font height whether it is even or odd: a height of 9 gives
  // half = 4 and 9 rows.
  for (int y = 10; y < 10 + 2 * half + 1; ++y)
    for (int x = box->CaptionLeft(); x <= box->CaptionRight(); ++x) ink += s.GetPixel(x, y);
  EXPECT_GT(ink, 0);
  // The sides and the bottom, 2 pixels in.
  EXPECT_EQ(Picture(s, UiRect::Of(10, 36, 14, 39)), "..X..\n..XXX\n.....\n.....\n");
  EXPECT_EQ(Picture(s, UiRect::Of(65, 35, 69, 39)), "..X..\n..X..\nXXX..\n.....\n.....\n");
}

TEST_F(CaptionBoxTest, WithoutCaptionTheTopEdgeIsWhole) {
  auto* box = new CaptionBox(UiRect::Of(10, 10, 29, 29), "", 0);
  window->Add(box, true);
  box->RepaintNow();
  const int top = 10 + UiGetFont(CaptionBox::kCaptionFont)->height / 2;
  // Of the 20 columns 2 stay blank at either end, which leaves 16 set. The edge keeps its lowered
  // row even though there is no caption.
  EXPECT_EQ(Picture(*UiGetScreen(), UiRect::Of(10, top, 29, top)), "..XXXXXXXXXXXXXXXX..\n");
}

TEST_F(CaptionBoxTest, FocusGoesToTheFirstChildAndAnEmptyBoxPassesItToNobody) {
  auto* empty = new CaptionBox(UiRect::Of(10, 10, 60, 40), "Empty", 0);
  window->Add(empty, true);
  UiGetObjectManager()->SetFocus(empty);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), empty);

  // A box built with its children takes the focus when shown and hands it on.
  auto* box = new CaptionBox(UiRect::Of(10, 50, 100, 100), "Group", 0);
  auto* button = new UiTextButton(UiRect::Of(20, 70, 60, 80), "Go", 3, kUiCtlEnabled);
  box->Add(button, false);
  EXPECT_FALSE(button->status & kUiTopLevel);
  window->Add(box, true);
  // Focus is first put on the other box, so the next call is a real change whatever showing the
  // new box did.
  UiGetObjectManager()->SetFocus(empty);
  UiGetObjectManager()->SetFocus(box);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), button);
}

TEST_F(CaptionBoxTest, SetChildrenActiveTogglesOnceAndOnlySimpleControls) {
  auto* box = new CaptionBox(UiRect::Of(10, 10, 100, 100), "Group", 0);
  window->Add(box, true);
  auto* button = new UiCheckBox(UiRect::Of(20, 30, 60, 40), "Go", 3, 0);
  auto* inner = new UiTextButton(UiRect::Of(20, 50, 60, 60), "No", 4, 0);
  box->Add(button, true);
  box->Add(inner, true);
  button->status &= static_cast<uint16_t>(~kUiPenInput);
  const uint16_t innerStyle = inner->style, innerStatus = inner->status;

  // A new box starts with kActive in its status, yet this first call must still reach the
  // children.
  box->SetChildrenActive(true);
  EXPECT_TRUE(box->style & 0x8000);
  EXPECT_TRUE(box->status & CaptionBox::kActive);
  EXPECT_TRUE(button->style & kUiCtlEnabled);
  // Compared with the full mask because a plain truth test would pass with just one of the two
  // bits set.
  EXPECT_EQ(button->status & 0x0204, 0x0204);
  EXPECT_EQ(inner->style, innerStyle);
  EXPECT_EQ(inner->status, innerStatus);

  // The same value again: nothing changes, even what was changed by hand since.
  button->status &= static_cast<uint16_t>(~0x0204);
  box->SetChildrenActive(true);
  EXPECT_EQ(button->status & 0x0204, 0);

  box->SetChildrenActive(false);
  EXPECT_FALSE(box->style & 0x8000);
  EXPECT_FALSE(box->status & CaptionBox::kActive);
  EXPECT_FALSE(button->style & kUiCtlEnabled);
  button->style |= kUiCtlEnabled;
  box->SetChildrenActive(false);
  EXPECT_TRUE(button->style & kUiCtlEnabled) << "a second off changes nothing";
}

TEST_F(CaptionBoxTest, TheCaptionIsCopiedOnlyWithStyle2000) {
  char text[] = "Temp";
  auto* borrowed = new CaptionBox(UiRect::Of(0, 0, 40, 20), text, 0);
  auto* owned = new CaptionBox(UiRect::Of(0, 0, 40, 20), text, 0x2000);
  // The same pointer comes back, so without style 0x2000 the caller's text must outlive the box.
  EXPECT_EQ(borrowed->Text(), text);
  EXPECT_NE(owned->Text(), text);
  EXPECT_STREQ(owned->Text(), "Temp");
  // Neither box was added to a window, so the test still owns both.
  delete borrowed;
  delete owned;
}

TEST_F(CaptionBoxTest, LayoutStepsMoveFitAndWalkEveryEntry) {
  auto* holder = new UiWindow(UiRect::Of(10, 10, 90, 90), 2);
  window->Add(holder, true);
  auto* child = new UiTextButton(UiRect::Of(12, 12, 30, 20), "a", 1, kUiCtlEnabled);
  holder->Add(child, true);
  // Both corners move by the same amounts, so the size is kept: 12 + 5 = 17 and 30 + 5 = 35
  // across, 12 + 7 = 19 and 20 + 7 = 27 down.
  MoveControlBy(child, 5, 7);
  EXPECT_EQ(child->realRect.left, 17);
  EXPECT_EQ(child->realRect.top, 19);
  EXPECT_EQ(child->realRect.right, 35);
  EXPECT_EQ(child->realRect.bottom, 27);

  // Only the right edge changes. A parent client area from 12 to 88 would give 17 + 76 + 1 = 94,
  // so the child can reach past its parent when it doesn't start at the parent's left edge.
  EXPECT_EQ(FitToParentWidth(child), 1);
  EXPECT_EQ(child->realRect.left, 17);
  EXPECT_EQ(child->realRect.top, 19);
  EXPECT_EQ(child->realRect.right, 17 + holder->clientRect.right - holder->clientRect.left + 1);
  auto* orphan = new UiTextButton(UiRect::Of(1, 1, 5, 5), "b", 1, 0);
  EXPECT_EQ(FitToParentWidth(orphan), 1);
  EXPECT_EQ(orphan->realRect.right, 5) << "no parent, no change";
  delete orphan;

  // The walk reaches the list, its entries and what lies inside them.
  auto* list = new UiItemList(UiRect::Of(10, 100, 90, 190), 5, 2);
  window->Add(list, true);
  list->FillFromTexts(kNames);
  auto* grandchild = new UiTextButton(UiRect::Of(0, 0, 3, 3), "g", 9, 0);
  list->ItemAt(1)->Add(grandchild, false);
  // Static, so the lambda can use it without a capture. It outlives the test body, hence the clear
  // before use.
  static std::vector<UiObject*> seen;
  seen.clear();
  EXPECT_EQ(ApplyToEntries([](UiObject* o) { seen.push_back(o); return 1; }, list), 1);
  ASSERT_FALSE(seen.empty());
  // The list itself must come first; the checks below leave the order of the rest open.
  EXPECT_EQ(seen.front(), list);
  for (int i = 0; i < list->ItemCount(); ++i)
    EXPECT_NE(std::find(seen.begin(), seen.end(), list->ItemAt(i)), seen.end()) << i;
  EXPECT_NE(std::find(seen.begin(), seen.end(), grandchild), seen.end());
  EXPECT_EQ(ApplyToEntries(nullptr, list), 1);
}

}  // namespace TLX_UNITY_ID
}  // namespace
