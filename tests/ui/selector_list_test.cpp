// The selector bar's toggle group and width rules, the list box's choosing,
// paging and scrolling on the screen, and the combo box opening and closing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "screen_test_util.h"
#include "ui/key_button.h"
#include "ui/list_box.h"
#include "ui/object_manager.h"
#include "ui/selector_bar.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"
#include "ui/ui_window.h"

namespace { inline namespace TLX_UNITY_ID {

// Keeps every call in order as an (old id, new id) pair, so a test can check each step of the
// toggling and not just the final state. An id of 0 stands for no selected button.
class Listener : public SelectorListener {
 public:
  void OnSelect(uint16_t oldId, uint16_t newId) override { calls.emplace_back(oldId, newId); }
  std::vector<std::pair<uint16_t, uint16_t>> calls;
};

using Recorder = SignalRecorder;

// The null pointer ends the table and isn't an item: ten texts give a Count() of 10 and a last
// index of 9.
const char* const kTexts[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", nullptr};

class SelectorListTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new Recorder(UiRect::Of(0, 0, 159, 200), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(window, true);
  }
  // Calls the object's Message directly, past the object manager's dispatch, so no search by
  // position decides who gets it. Signals raised in answer wait in the message queue until Deliver
  // runs.
  static void Send(UiObject* o, uint16_t type, int x = 0, int y = 0, uint16_t data = 0) {
    UiMessage m;
    m.type = type;
    m.target = o;
    m.data = data;
    m.SetPoint(UiPoint{int16_t(x), int16_t(y)});
    o->Message(m);
  }
  // The code is either a key number such as 605 or a plain character such as 'q'; both travel as a
  // command message.
  static void Key(UiObject* o, uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.target = o;
    m.SetCommand(code);
    o->Message(m);
  }
  // Must run before a test looks at window->signals or at a listener's calls, since those arrive
  // through the queue.
  static void Deliver() { UiGetMessageQueue()->ProcessPending(); }
  // The id 5 fixes the click signal that the window records: 128 + 5 * 16 + 8 = 216.
  UiListBox* List(int top, int bottom) {
    ArrayListSource source(kTexts);
    auto* list = new UiListBox(UiRect::Of(10, top, 100, bottom), &source, 5, 0x8000 | kUiFrameThin);
    window->Add(list, true);
    return list;
  }
  Recorder* window = nullptr;
};

}}  // namespace

TEST_F(SelectorListTest, ModeButtonsToggleAndMoveTheBackArrow) {
  Listener listener;
  const SelectorItem items[] = {{"TRIG", 2257}, {"CALC", 2258}, {"EXE", 2250}};
  auto* bar = new SelectorBar(&listener, UiRect::Of(2, 150, 150, 164), items, 3);
  window->Add(bar, true);
  // Neighbours share a border column.
  EXPECT_EQ(bar->Button(1)->realRect.left, bar->Button(0)->realRect.right);
  KeyButton* trig = bar->Button(0);
  KeyButton* calc = bar->Button(1);
  // Presses and releases two pixels inside the button's corner. The rectangle is read at each
  // click, so the point holds even if the layout has changed.
  auto click = [&](KeyButton* b) {
    Send(b, kUiMsgPenDown, b->realRect.left + 2, b->realRect.top + 2);
    Send(b, kUiMsgPenUp, b->realRect.left + 2, b->realRect.top + 2);
    Deliver();
  };
  // The first click goes from nothing to TRIG (0, 2257), the second moves on to CALC (2257, 2258),
  // and the third hits the selected button again and clears the choice (2258, 0).
  click(trig);
  click(calc);
  click(calc);
  ASSERT_EQ(listener.calls.size(), 3u);
  EXPECT_EQ(listener.calls[0], std::make_pair(uint16_t(0), uint16_t(2257)));
  EXPECT_EQ(listener.calls[1], std::make_pair(uint16_t(2257), uint16_t(2258)));
  EXPECT_EQ(listener.calls[2], std::make_pair(uint16_t(2258), uint16_t(0)));
  EXPECT_STREQ(trig->GetCaption(), "TRIG");
  EXPECT_STREQ(calc->GetCaption(), "CALC");
  click(trig);
  // The selected button shows this one two-byte character in place of its text; the checks above
  // show that the text returns once the selection has gone.
  EXPECT_STREQ(trig->GetCaption(), "\xEE\x9E");
  // Selected() is the button's index, not its id: TRIG is button 0 with the id 2257.
  EXPECT_EQ(bar->Selected(), 0);
  // EXE types instead of selecting.
  auto* field = new UiStringField(UiRect::Of(5, 5, 150, 18), "", 7, UiStringField::kEditable | 2, -1, true);
  window->Add(field, true);
  UiGetObjectManager()->SetFocus(field);
  click(bar->Button(2));
  // Still the four calls from the mode buttons: EXE neither reports to the listener nor clears
  // TRIG.
  EXPECT_EQ(listener.calls.size(), 4u);
  EXPECT_EQ(bar->Selected(), 0);
}

TEST_F(SelectorListTest, WidthRules) {
  const SelectorItem items[] = {{"A", 2252}, {"MATH", 2253}, {"SPACE", 2251}, {"B", 2254}, {"EXE", 2250}};
  auto* bar = new SelectorBar(nullptr, UiRect::Of(0, 150, 159, 164), items, 5);
  window->Add(bar, true);
  auto width = [&](int i) { return bar->Button(i)->realRect.Width(); };
  // SPACE and EXE are left out, so only A, MATH and B must come out equally wide.
  const uint16_t same[] = {2252, 2253, 2254};
  bar->EqualizeWidths(same, 3);
  EXPECT_EQ(width(0), width(1));
  EXPECT_EQ(width(3), width(1));
  bar->Stretch(2251);
  // Widening SPACE pushes the buttons after it along until the last one ends on the bar's right
  // edge, 159.
  EXPECT_EQ(bar->Button(4)->realRect.right, 159);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(bar->Button(i)->realRect.left, bar->Button(i - 1)->realRect.right);

  // Fill: the others share what EXE leaves, the bar's right edge reached.
  const SelectorItem modes[] = {{"T", 2257}, {"CALC", 2258}, {"O", 2259}, {"V", 2260}, {"EXE", 2250}};
  auto* math = new SelectorBar(nullptr, UiRect::Of(0, 170, 159, 184), modes, 5);
  window->Add(math, true);
  math->Fill(2250);
  EXPECT_EQ(math->Button(4)->realRect.right, 159);
  // CALC and O have captions of different length, so equal widths show that the room is shared out
  // and not measured from the text.
  EXPECT_EQ(math->Button(1)->realRect.Width(), math->Button(2)->realRect.Width());

  // A bar already narrower than its buttons: nothing changes.
  auto* narrow = new SelectorBar(nullptr, UiRect::Of(0, 185, 20, 199), modes, 5);
  window->Add(narrow, true);
  std::vector<UiRect> before;
  // Whole rectangles are kept, so a button that moves without changing its width is noticed too.
  for (int i = 0; i < 5; ++i) before.push_back(narrow->Button(i)->realRect);
  narrow->Fill(2250);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(narrow->Button(i)->realRect, before[i]) << i;
}

TEST_F(SelectorListTest, ListChoosesByPenSecondClickAndExe) {
  UiListBox* list = List(20, 80);
  ASSERT_EQ(list->Count(), 10);
  const int row = list->RowHeight();
  // One pixel into the third row, index 2. Rows are counted from clientRect, which leaves out the
  // frame.
  const int y2 = list->clientRect.top + 2 * row + 1;
  Send(list, kUiMsgPenDown, 20, y2);
  // The pen going down already selects; the signal comes only after the release.
  EXPECT_EQ(list->SelectedIndex(), 2);
  EXPECT_STREQ(list->SelectedText(), "two");
  Send(list, kUiMsgPenUp, 20, y2);
  Deliver();
  ASSERT_EQ(window->signals.size(), 1u);
  EXPECT_EQ(window->signals[0], 128 + 5 * 16 + 8);

  list->SetListFlags(UiListBox::kNeedsSecondClick);
  window->signals.clear();
  // This release is on a row that wasn't selected, so it counts as the first click and stays
  // silent. The same release again is the second click and signals.
  Send(list, kUiMsgPenUp, 20, y2 + row);
  Deliver();
  EXPECT_TRUE(window->signals.empty());
  Send(list, kUiMsgPenUp, 20, y2 + row);
  Deliver();
  EXPECT_EQ(window->signals.size(), 1u);
  Key(list, 13);  // EXE chooses at once
  Deliver();
  EXPECT_EQ(window->signals.size(), 2u);

  // Keys move the selection, scrolling it into view.
  Key(list, 605);
  Key(list, 605);
  // Each 605 moves by a page of VisibleRows() and stops at the last index: with four visible rows,
  // 2 + 2 * 4 = 10 is cut to 9.
  EXPECT_EQ(list->SelectedIndex(), std::min(2 + 2 * list->VisibleRows(), 9));
  EXPECT_LE(list->TopIndex(), list->SelectedIndex());
  EXPECT_GT(list->TopIndex() + list->VisibleRows(), list->SelectedIndex());
  Key(list, 606);
  Key(list, 604);
  Key(list, 604);
  Key(list, 604);
  EXPECT_EQ(list->SelectedIndex(), 0);
  EXPECT_EQ(list->TopIndex(), 0);
}

TEST_F(SelectorListTest, ScrollsRedrawFullyWhenCoveredOrByAPage) {
  UiScreen& s = *UiGetScreen();
  UiListBox* list = List(20, 20 + 4 * UiGetFont(8)->height + 3);
  // The stray pixel goes into the third row, so that row has to be visible.
  ASSERT_GE(list->VisibleRows(), 3);
  const int row = list->RowHeight();
  // Message 24 carries the new top index in the point's x.
  auto scroll = [&](int top) { Send(list, 24, top, 0); };
  // Near the right edge a fresh drawing leaves this pixel white, so a black one can only be the
  // mark.
  const int x = list->clientRect.right - 4;
  auto mark = [&](int y) {  // a stray pixel in the third row
    s.SetPixel(x, y, 1, kUiReplace);
  };
  const int y = list->clientRect.top + 2 * row + row / 2;
  // A short scroll of a wholly visible list moves the rows: the stray pixel moves along.
  mark(y);
  scroll(1);
  EXPECT_EQ(s.GetPixel(x, y - row), 1);
  scroll(0);
  list->Draw();
  // A page or more: everything is drawn again.
  s.Invalidate(list->realRect);
  list->Draw();
  mark(y);
  scroll(list->VisibleRows());
  EXPECT_EQ(s.GetPixel(x, y), 0);
  EXPECT_EQ(s.GetPixel(x, y - row * list->VisibleRows()), 0);
  scroll(0);
  // A partly covered list: a full redraw even for one row.
  auto* cover = new UiWindow(UiRect::Of(95, 10, 120, 25), kUiFrameThin);
  window->Add(cover, true);
  mark(y);
  scroll(1);
  EXPECT_EQ(s.GetPixel(x, y), 0);
  EXPECT_EQ(s.GetPixel(x, y - row), 0);
  // Each result equals a list drawn whole at that position.
  const std::string scrolled = Picture(s, list->clientRect);
  s.Invalidate(list->realRect);
  list->Draw();
  EXPECT_EQ(Picture(s, list->clientRect), scrolled);
}

TEST_F(SelectorListTest, ComboOpensClosesAndPassesKeysOn) {
  auto* field = new UiStringField(UiRect::Of(5, 5, 150, 18), "", 7, UiStringField::kEditable | 2, -1, true);
  window->Add(field, true);
  UiGetObjectManager()->SetFocus(field);
  ArrayListSource source(kTexts);
  // The rectangle is that of the open box: closed, it has only kClosedHeight, and opening brings
  // the bottom back to 90.
  auto* combo = new UiComboBox(UiRect::Of(10, 30, 80, 90), 9, &source);
  window->Add(combo, true);
  // The field must hold the input before the combo borrows it, as this is where the input returns
  // when the box closes.
  UiGetObjectManager()->SetFocus(field);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(combo->realRect.Height(), UiComboBox::kClosedHeight);
  EXPECT_STREQ(combo->Value()->Text(), "zero");
  // The click signal of the part with the id 1000, built as 128 + id * 16 + 8 = 16136. The list's
  // own click below uses the id 1001.
  Send(combo, 1000 * 16 + 136);
  EXPECT_TRUE(combo->IsOpen());
  EXPECT_EQ(combo->realRect.bottom, 90);
  // The list takes the input for the moment; a typed key closes the box and
  // reaches the field that follows.
  UiGetObjectManager()->TakeInputTemporarily(combo);
  Key(combo, 607);
  EXPECT_EQ(combo->List()->SelectedIndex(), 1);
  Key(combo, 'q');
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), field);
  // The key is queued again rather than handed over at once, so the field is still empty until
  // Deliver runs.
  EXPECT_EQ(UiGetMessageQueue()->PendingCount(), 1);
  Deliver();
  EXPECT_STREQ(field->Text(), "q");
  // A choice in the list takes its text and signals the combo's click.
  Send(combo, 1000 * 16 + 136);
  window->signals.clear();
  Send(combo, 1001 * 16 + 136);
  Deliver();
  EXPECT_FALSE(combo->IsOpen());
  // The list kept index 1 from the 607 key, although the box was closed in between without a
  // choice.
  EXPECT_STREQ(combo->Value()->Text(), "one");
  ASSERT_FALSE(window->signals.empty());
  EXPECT_EQ(window->signals.back(), 128 + 9 * 16 + 8);
}

TEST_F(SelectorListTest, ListWithoutSourceOrItemsIsEmptyAndQuiet) {
  auto* list = new UiListBox(UiRect::Of(10, 20, 100, 60), nullptr, 5, 0x8000 | kUiFrameThin);
  window->Add(list, true);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->SelectedText(), nullptr);
  Send(list, kUiMsgPenDown, 20, 30);
  Key(list, 605);
  Send(list, 24, 5, 0);
  // With no items, -1 means no selection; neither the pen, a paging key nor a scroll to 5 may move
  // it or the top index.
  EXPECT_EQ(list->SelectedIndex(), -1);
  EXPECT_EQ(list->TopIndex(), 0);
  // A source holding only the end marker must count as empty, just like no source at all.
  const char* const none[] = {nullptr};
  ArrayListSource empty(none);
  list->SetSource(&empty);
  EXPECT_EQ(list->Count(), 0);
}
