// UiEditBox: cursor keys over one- and two-byte characters, pen clicks and
// drags, selection keys, cut, copy and paste with the maximum, focus, the
// selection drawn inverted on the screen, the state across a modal window,
// and random editing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen_test_util.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_edit_box.h"
#include "ui/ui_font.h"
#include "ui/ui_scroll_bar.h"
#include "ui/ui_message_window.h"
#include "ui/ui_window.h"

namespace { inline namespace TLX_UNITY_ID {


// Key and Send hand a message straight to the box and then drain the queue, so whatever the box
// posted while handling it has arrived before the next check. The window records signals, and a
// test clears that list just before the step it judges.
class EditBoxTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new SignalRecorder(UiRect::Of(0, 0, 159, 150), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(window, true);
  }
  // Rectangle edges are inclusive, hence the - 1: the default height of 60 covers rows 10 to 69.
  // The default maximum of 200 keeps the length limit out of the way of tests that don't pass
  // their own.
  UiEditBox* Box(const char* text, uint16_t maximum = 200, uint16_t style = UiEditBox::kEditable | kUiFrameThin,
                 int height = 60) {
    auto* b = new UiEditBox(UiRect::Of(10, 10, 109, 10 + height - 1), 7, style, text, maximum);
    window->Add(b, true);
    return b;
  }
  static void Focus(UiObject* o) { UiGetObjectManager()->SetFocus(o); }
  // The modifier word goes first in SetCommandFlags, the key code second. The box is called
  // directly, so the key reaches it even when the window has the focus.
  void Key(UiEditBox* b, uint16_t code, uint16_t modifiers = 0) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.target = b;
    m.SetCommandFlags(modifiers, code);
    b->Message(m);
    UiGetMessageQueue()->ProcessPending();
  }
  // Cut, copy and paste are sent with the default point; the pen messages pass a real one.
  void Send(UiEditBox* b, uint16_t type, UiPoint p = {}) {
    UiMessage m;
    m.type = type;
    m.target = b;
    m.SetPoint(p);
    b->Message(m);
    UiGetMessageQueue()->ProcessPending();
  }
  // The point in the middle of byte column c of line 0 (one-byte characters).
  static UiPoint At(UiEditBox* b, int column, int line = 0, int dx = 0) {
    int length = 0;
    const char* text = b->LineText(line, &length);
    // Measuring just the first column bytes gives the left edge of that column, and dx then shifts
    // the point into the character or past it. Column 0 needs no measuring and stays 2 pixels
    // inside the client area.
    const int x = b->clientRect.left + 2 + (column ? UiMeasureText(text, b->GetFont(), column) : 0);
    return UiPoint{static_cast<int16_t>(x + dx), static_cast<int16_t>(b->clientRect.top + 3 + line * b->LineHeight())};
  }
  static UiEditPosition Pos(int column, int line) { return {static_cast<int16_t>(column), static_cast<int16_t>(line)}; }
  bool Signalled(int n) const { return window->Saw(n); }
  SignalRecorder* window = nullptr;
};

}}  // namespace

TEST_F(EditBoxTest, FocusPutsTheCursorAtTheEndWithTheCaretOn) {
  UiEditBox* b = Box("ab\rcd");
  Focus(b);
  EXPECT_EQ(b->Cursor(), Pos(2, 1));
  EXPECT_NE(b->EditFlags() & UiEditBox::kCaretOn, 0);
  EXPECT_EQ(UiCaretOwner(), b);
  EXPECT_EQ(UiCaretAcquire()->Kind(), UiCaret::kThickBar);
}

TEST_F(EditBoxTest, BackspaceAtTheStartChangesNothingButIsUsed) {
  UiEditBox* b = Box("ab");
  Focus(b);
  Key(b, 602);
  ASSERT_EQ(b->Cursor(), Pos(0, 0));
  // Without this, a signal 9 from the focus or the cursor key could satisfy the check below.
  window->signals.clear();
  // HandleKey is called directly for its result, which Message doesn't show; the same key then
  // goes through Key to see the signal.
  EXPECT_TRUE(b->HandleKey(8));
  EXPECT_EQ(b->TextString(), "ab");
  Key(b, 8);
  EXPECT_TRUE(Signalled(9)) << "a used key signals a change";
  EXPECT_EQ(b->TextString(), "ab");
}

TEST_F(EditBoxTest, CursorKeysStepOverWholeCharacters) {
  UiEditBox* b = Box("ab");
  Focus(b);
  Key(b, 608);
  EXPECT_EQ(b->Cursor(), Pos(1, 0));
  // The second character is the lead byte EC with the trail byte 41, so the line is three bytes
  // long and ends at column 3. A left step from there must land on 1, since column 2 lies inside
  // the character.
  b->SetText("a\xEC\x41");
  Key(b, 603);
  ASSERT_EQ(b->Cursor(), Pos(3, 0));
  Key(b, 608);
  EXPECT_EQ(b->Cursor(), Pos(1, 0));
  Key(b, 609);
  EXPECT_EQ(b->Cursor(), Pos(3, 0));
  EXPECT_FALSE(b->HandleKey(609)) << "movement keys are left to the window";
}

TEST_F(EditBoxTest, RightAtALineEndGoesToTheNextLine) {
  UiEditBox* b = Box("ab\rcd");
  Focus(b);
  Key(b, 606);
  Key(b, 603);
  ASSERT_EQ(b->Cursor(), Pos(2, 0));
  Key(b, 609);
  EXPECT_EQ(b->Cursor(), Pos(0, 1));
  Key(b, 608);
  EXPECT_EQ(b->Cursor(), Pos(2, 0));
  Key(b, 607);
  // Only the line is checked, so the column that a vertical move picks is left open here.
  EXPECT_EQ(b->Cursor().line, 1);
}

TEST_F(EditBoxTest, ClicksTakeTheNearerEdge) {
  UiEditBox* b = Box("abc");
  // The width of one character turns dx into a half: wa - 1 is its last pixel, well inside the
  // right half, and 1 lies in the left half.
  const int wa = UiMeasureText("a", b->GetFont(), 1);
  const struct {
    int column, dx, expected;
  } cases[] = {
      {0, wa - 1, 1},   // right half of a character that is not the last
      {0, 1, 0},        // its left half
      {2, wa - 1, 2},   // right half of the last character: before it
      {3, 20, 3},       // right of the line
  };
  for (const auto& c : cases) {
    b->PlaceCursorAtPoint(At(b, c.column, 0, c.dx), false);
    EXPECT_EQ(b->Cursor(), Pos(c.expected, 0)) << c.column << "+" << c.dx;
  }
  // Row 60 is inside the box, which ends at row 69, but below its single line. Although x is near
  // the left edge, the cursor goes to the end of the text.
  b->PlaceCursorAtPoint(UiPoint{20, 60}, false);
  EXPECT_EQ(b->Cursor(), Pos(3, 0)) << "below the last line: its end";
}

TEST_F(EditBoxTest, ATapShowsTheCaretADragSelects) {
  UiEditBox* b = Box("hello world");
  Focus(b);
  // Down and up at the same point make a tap, which must leave no selection, not even an empty one
  // shown.
  Send(b, kUiMsgPenDown, At(b, 2));
  Send(b, kUiMsgPenUp, At(b, 2));
  EXPECT_EQ(b->EditFlags() & UiEditBox::kSelectionShown, 0);
  EXPECT_NE(b->EditFlags() & UiEditBox::kCaretOn, 0);
  EXPECT_EQ(b->Cursor(), Pos(2, 0));
  window->signals.clear();
  Send(b, kUiMsgPenDown, At(b, 1));
  Send(b, kUiMsgPenMove, At(b, 4));
  Send(b, kUiMsgPenUp, At(b, 4));
  EXPECT_NE(b->EditFlags() & UiEditBox::kSelectionShown, 0);
  EXPECT_EQ(b->EditFlags() & UiEditBox::kCaretOn, 0);
  EXPECT_TRUE(Signalled(8));
  int start = 0, end = 0;
  b->OrderedSelection(&start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 4);
  // Once the pen is up, no owner may remain registered with the object manager.
  EXPECT_EQ(UiGetObjectManager()->OwnerCount(), 0);
}

TEST_F(EditBoxTest, SelectionKeysExtendFromTheCursor) {
  UiEditBox* b = Box("abcd\ref");
  Focus(b);
  // Up and then line start bring the cursor from the end of the text to offset 0, which becomes
  // the fixed end of the selection.
  Key(b, 606);
  Key(b, 602);
  Key(b, 609, 0x01);
  Key(b, 609, 0x01);
  int start = 0, end = 0;
  b->OrderedSelection(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
  // A typed character replaces the selection: "ab" goes, X takes its place and the cursor stands
  // behind it at column 1.
  Key(b, 'X');
  EXPECT_EQ(b->TextString(), "Xcd\ref");
  EXPECT_EQ(b->Cursor(), Pos(1, 0));
  EXPECT_NE(b->EditFlags() & UiEditBox::kCaretOn, 0);
}

TEST_F(EditBoxTest, CuttingEverythingLeavesAnEmptyBox) {
  UiEditBox* b = Box("ab\rcd");
  Focus(b);
  // The selection grows backwards from offset 5: one step left, one line up, then to the line
  // start. The moving end is now below the fixed one, and OrderedSelection still returns the
  // smaller offset first. The \r counts as one byte of the five.
  Key(b, 608, 0x01);
  Key(b, 606, 0x01);
  Key(b, 602, 0x01);
  int start = 0, end = 0;
  b->OrderedSelection(&start, &end);
  ASSERT_EQ(start, 0);
  ASSERT_EQ(end, 5);
  window->signals.clear();
  Send(b, kUiMsgCut);
  EXPECT_EQ(b->TextString(), "");
  EXPECT_EQ(b->Cursor(), Pos(0, 0));
  EXPECT_TRUE(Signalled(9));
  MbString clip;
  UiGetObjectManager()->GetClipboardText(&clip);
  EXPECT_STREQ(clip.Text(), "ab\rcd");
}

TEST_F(EditBoxTest, APasteThatDoesNotFitChangesNothing) {
  UiGetObjectManager()->SetClipboardText("x");
  // The check reserves two bytes beyond the text and the clip, so 8 + 1 needs a maximum of 11.
  // With 10 the whole paste is dropped, and with 11 it goes in at the cursor.
  UiEditBox* b = Box("12345678", 10);
  Focus(b);
  Send(b, kUiMsgPaste);
  EXPECT_EQ(b->TextString(), "12345678") << "8 + 1 + 2 > 10";
  UiEditBox* roomy = Box("12345678", 11);
  Focus(roomy);
  Key(roomy, 602);
  Send(roomy, kUiMsgPaste);
  EXPECT_EQ(roomy->TextString(), "x12345678");
  EXPECT_EQ(roomy->Cursor(), Pos(1, 0));
}

TEST_F(EditBoxTest, TypingStopsAtTheMaximumOnACharacter) {
  UiEditBox* b = Box("abcd", 5);
  Focus(b);
  // Four bytes plus two would make six, over the maximum of 5, so neither byte may be stored: half
  // a character would corrupt the text. The one-byte 'e' still fits, and 'f' is then refused.
  Key(b, 0xEC41);
  EXPECT_EQ(b->TextString(), "abcd") << "a two-byte character one byte short is cut";
  Key(b, 'e');
  Key(b, 'f');
  EXPECT_EQ(b->TextString(), "abcde");
  EXPECT_LE(b->CursorOffset(), 5);
}

TEST_F(EditBoxTest, AReadOnlyBoxWithSelectOnFocusSelectsItsText) {
  // Leaving out kEditable makes the box read-only; focus must still select all three bytes.
  UiEditBox* b = Box("abc", 100, UiEditBox::kSelectOnFocus | kUiFrameThin);
  Focus(b);
  EXPECT_NE(b->EditFlags() & UiEditBox::kSelectionShown, 0);
  int start = 0, end = 0;
  b->OrderedSelection(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 3);
  Key(b, 'x');
  EXPECT_EQ(b->TextString(), "abc") << "keys never edit a read-only box";
}

TEST_F(EditBoxTest, ForwardDeleteEmptiesAOneByteText) {
  UiEditBox* b = Box("a");
  Focus(b);
  ASSERT_EQ(b->Cursor(), Pos(1, 0));
  // The cursor already stands behind the only byte, with nothing after it, yet this key removes
  // that byte and moves the cursor back to column 0.
  Key(b, 600);
  EXPECT_EQ(b->TextString(), "");
  EXPECT_EQ(b->Cursor(), Pos(0, 0));
}

TEST_F(EditBoxTest, EnterBreaksTheLine) {
  UiEditBox* b = Box("abcd");
  Focus(b);
  Key(b, 608);
  Key(b, 608);
  // Enter stores a single \r at offset 2. Backspace at the start of the new line removes that byte
  // again, which joins the lines and puts the cursor where they meet.
  Key(b, 13);
  EXPECT_EQ(b->TextString(), "ab\rcd");
  EXPECT_EQ(b->Cursor(), Pos(0, 1));
  Key(b, 8);
  EXPECT_EQ(b->TextString(), "abcd");
  EXPECT_EQ(b->Cursor(), Pos(2, 0));
}

TEST_F(EditBoxTest, TheSelectionIsDrawnInvertedOnTheScreen) {
  UiEditBox* b = Box("abc");
  Focus(b);
  Focus(window);  // caret off, nothing selected
  UiScreen& s = *UiGetScreen();
  const int lh = b->LineHeight();
  const UiPoint from = At(b, 1), to = At(b, 2);
  // This is the cell of 'b' alone: from its left edge to the pixel before 'c', one line high.
  const UiRect under = UiRect::Of(from.x, b->clientRect.top + 2, to.x - 1, b->clientRect.top + 2 + lh - 1);
  const std::string before = Picture(s, under);
  const UiRect left = UiRect::Of(At(b, 0).x, under.top, from.x - 1, under.bottom);
  const std::string leftBefore = Picture(s, left);
  Focus(b);
  // One pixel of dx puts both points in the left half of their characters, so the drag runs from
  // column 1 to column 2 and selects just 'b'.
  Send(b, kUiMsgPenDown, At(b, 1, 0, 1));
  Send(b, kUiMsgPenMove, At(b, 2, 0, 1));
  Send(b, kUiMsgPenUp, At(b, 2, 0, 1));
  ASSERT_NE(b->EditFlags() & UiEditBox::kSelectionShown, 0);
  std::string inverted = before;
  // The line breaks in the picture separate rows and are not pixels, so they are kept.
  for (char& c : inverted)
    if (c != '\n') c = c == 'X' ? '.' : 'X';
  EXPECT_EQ(Picture(s, under), inverted);
  EXPECT_EQ(Picture(s, left), leftBefore) << "the unselected part stays as it was";
}

TEST_F(EditBoxTest, PartialRedrawsLeaveWhatAWholeRedrawShows) {
  UiEditBox* b = Box("first\rsecond");
  Focus(b);
  UiScreen& s = *UiGetScreen();
  // The caret is hidden before each picture; otherwise its state at that moment could make two
  // equal texts look different.
  auto shown = [&] {
    UiCaretAcquire()->Hide();
    return Picture(s, b->clientRect);
  };
  auto whole = [&] {
    b->InvalidateScreenRect(b->clientRect);
    b->Draw();
    return shown();
  };
  // The steps build on each other, each starting from the text and cursor the last one left. The
  // third, for example, goes to the line start and backspaces over the \r, so two lines have to be
  // redrawn as one.
  const struct {
    std::vector<uint16_t> keys;
  } steps[] = {{{'x', 'y'}}, {{8}}, {{602, 8}}, {{603, 8, 8, 8}}, {{606, 603, 600}}, {{607, 13, 'z'}}, {{8, 8}}};
  for (const auto& step : steps) {
    for (uint16_t k : step.keys) Key(b, k);
    // This picture must be taken before whole() runs, because the full redraw paints over anything
    // the partial one left behind.
    const std::string partial = shown();
    EXPECT_EQ(partial, whole()) << "after keys starting " << step.keys.front() << " text " << b->TextString();
  }
}

TEST_F(EditBoxTest, TheStateComesBackAfterAModalWindow) {
  UiEditBox* b = Box("abcdef");
  Focus(b);
  Key(b, 608);
  Key(b, 608);
  // Message 51 makes the box put an object holding its state into the slot, here with the cursor
  // at 4, two steps left of the end. The test deletes that object itself.
  ModalResultSlot slot;
  UiMessage m;
  m.type = 51;
  m.target = b;
  m.SetPointer(&slot);
  b->Message(m);
  ASSERT_NE(slot.object, nullptr);
  Key(b, 602);
  ASSERT_EQ(b->Cursor(), Pos(0, 0));
  slot.object->Restore();
  EXPECT_EQ(b->Cursor(), Pos(4, 0));
  // Typing at 4 makes the text seven bytes long and moves the cursor to 5. The stored state
  // belongs to six bytes, so the second Restore must leave 5 alone.
  Key(b, 'x');
  slot.object->Restore();
  EXPECT_EQ(b->Cursor(), Pos(5, 0)) << "a changed length restores nothing";
  delete slot.object;
}

TEST_F(EditBoxTest, ScrollingFollowsTheCursorDown) {
  UiEditBox* b = Box("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12", 200, UiEditBox::kEditable | kUiFrameThin, 40);
  b->SetScrollMode(kUiScrollVerticalAuto);
  ASSERT_NE(b->VBar(), nullptr);
  Focus(b);
  EXPECT_EQ(b->Cursor().line, 11);
  // Twelve lines are numbered 0 to 11, so eleven steps lead from the last to the first.
  for (int i = 0; i < 11; ++i) Key(b, 606);
  EXPECT_EQ(b->Cursor().line, 0);
  EXPECT_EQ(b->TopLine(), 0);
  for (int i = 0; i < 11; ++i) Key(b, 607);
  EXPECT_EQ(b->Cursor().line, 11);
  EXPECT_LT(b->Cursor().line, b->TopLine() + b->LinesPerPage());
  // The bar is fetched anew after the scrolling instead of being kept in a pointer from before.
  ASSERT_NE(b->VBar(), nullptr);
  EXPECT_EQ(b->VBar()->Info().position, b->TopLine()) << "the bar follows";
}

TEST_F(EditBoxTest, ScrollingFollowsTheCursorSideways) {
  UiEditBox* b = Box("0123456789abcdefghijklmnopqrstuvwxyz0123456789", 200, UiEditBox::kEditable | kUiFrameThin, 40);
  b->SetScrollMode(kUiScrollHorizontal);
  Focus(b);
  Key(b, 602);
  ASSERT_EQ(b->HPosition(), 0);
  // The text has 10 + 26 + 10 = 46 one-byte characters, so 46 steps reach its end exactly.
  for (int i = 0; i < 46; ++i) Key(b, 609);
  EXPECT_GT(b->HPosition(), 0);
  EXPECT_LE(b->CursorPoint().x, b->clientRect.right);
  for (int i = 0; i < 46; ++i) Key(b, 608);
  EXPECT_EQ(b->Cursor(), Pos(0, 0));
  EXPECT_GE(b->CursorPoint().x, b->clientRect.left + 1);
}

TEST_F(EditBoxTest, RandomEditingKeepsTheCursorOnCharacters) {
  // The fixed seed lets a failure be replayed up to the step number that the assertions print.
  std::mt19937 random(4150);
  // The literal is split because a hex escape takes every hex digit that follows: joined, the 'c'
  // would become part of \x42.
  UiEditBox* b = Box("a\xEC\x42" "c\rd", 40, UiEditBox::kEditable | kUiFrameThin, 40);
  b->SetScrollMode(kUiScrollVerticalAuto);
  const uint16_t keys[] = {'a', 'b', ' ', 0xEC43, 0xEE10, 8, 13, 600, 602, 603, 606, 607, 608, 609};
  const char* clips[] = {"p\xED\x44q", "\r", "0123456789", "\xEE\x10\r\xEC\x41"};
  Focus(b);
  for (int step = 0; step < 4000; ++step) {
    const int action = static_cast<int>(random() % 12);
    // Points reach 5 pixels beyond the box as created on each side: x from left - 5 to left + 104
    // for a width of 100, y from top - 5 to top + 44 for a height of 40. Pen messages also come
    // unpaired, such as an up without a down.
    const UiPoint p{static_cast<int16_t>(b->realRect.left - 5 + static_cast<int>(random() % 110)),
                    static_cast<int16_t>(b->realRect.top - 5 + static_cast<int>(random() % 50))};
    if (action < 5) {
      Key(b, keys[random() % std::size(keys)], random() % 4 == 0 ? 0x01 : 0);
    } else if (action == 5) {
      Send(b, kUiMsgPenDown, p);
    } else if (action == 6) {
      Send(b, kUiMsgPenMove, p);
    } else if (action == 7) {
      Send(b, kUiMsgPenUp, p);
    } else if (action == 8) {
      UiGetObjectManager()->SetClipboardText(clips[random() % std::size(clips)]);
      Send(b, kUiMsgPaste);
    } else if (action == 9) {
      Send(b, random() % 2 ? kUiMsgCut : kUiMsgCopy);
    } else if (action == 10) {
      Focus(random() % 3 ? static_cast<UiObject*>(b) : window);
    } else {
      // The width varies from 51 to 110 pixels while the height stays 40, so the lines can change
      // under the cursor.
      b->Resize(UiRect::Of(10, 10, 60 + static_cast<int>(random() % 60), 49));
    }
    const std::string t = b->TextString();
    ASSERT_LE(t.size(), 40u) << step;
    ASSERT_EQ(static_cast<int>(t.size()), b->TextLength());
    const UiEditPosition c = b->Cursor();
    ASSERT_GE(c.line, 0) << step;
    ASSERT_LT(c.line, std::max(b->LineCount(), 1)) << step;
    int length = 0;
    b->LineText(c.line, &length);
    ASSERT_GE(c.column, 0) << step;
    ASSERT_LE(c.column, length) << step;
    const int offset = b->CursorOffset();
    ASSERT_LE(offset, static_cast<int>(t.size())) << step;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
      const uint8_t byte = static_cast<uint8_t>(t[static_cast<size_t>(i)]);
      // In "a" EC 42 the lead byte is at 1, so offset 2 is forbidden. The extra ++i steps over the
      // trail byte, which must not be judged as a lead.
      if (byte >= 0xEC && byte <= 0xEE && i + 1 < static_cast<int>(t.size())) {
        ASSERT_NE(offset, i + 1) << "cursor inside a character at step " << step;
        ++i;
      }
    }
  }
}
