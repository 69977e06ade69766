// UiStringField: stored texts, the maximum, keys, ESC, the pen, the
// clipboard, the snapshot across a modal window, and random editing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "numtext/mbtext.h"
#include "screen_test_util.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_message_window.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"
#include "ui/ui_window.h"

namespace { inline namespace TLX_UNITY_ID {

using Recorder = SignalRecorder;

class StringFieldTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new Recorder(UiRect::Of(0, 0, 159, 100), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(window, true);
  }
  UiStringField* Field(const char* text, int16_t maximum = -1, bool byteMode = true, int width = 80) {
    auto* f = new UiStringField(UiRect::Of(10, 10, 10 + width - 1, 23), text, 7, UiStringField::kEditable | 2,
                                maximum, byteMode);
    window->Add(f, true);
    return f;
  }
  static void Focus(UiObject* o) { UiGetObjectManager()->SetFocus(o); }
  static int Key(UiStringField* f, uint16_t code, uint16_t flags = 0) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.target = f;
    m.SetCommandFlags(flags, code);
    return f->Message(m);
  }
  static void Pen(UiStringField* f, uint16_t type, int x) {
    UiMessage m;
    m.type = type;
    m.target = f;
    m.SetPoint(UiPoint{int16_t(x), int16_t(f->clientRect.top + 2)});
    f->Message(m);
  }
  static void Send(UiStringField* f, uint16_t type) {
    UiMessage m;
    m.type = type;
    m.target = f;
    f->Message(m);
  }
  Recorder* window = nullptr;
};

}}  // namespace

TEST_F(StringFieldTest, StoredTextIsTheFirstLineCutOnACharacter) {
  const struct {
    const char* text;
    int16_t maximum;
    bool byteMode;
    const char* stored;
  } cases[] = {
      {"AB\nCD", -1, true, "AB"},
      {"AB\rCD", -1, true, "AB"},
      {"A\tB", -1, true, "A B"},
      {"\xEC\x0A" "B\nC", -1, true, "\xEC\x0A" "B"},  // the 0x0A of a character ends no line
      {"ABCD\xEC\x41", 5, true, "ABCD"},                 // the lead byte at 5 is dropped with its character
      {"A\xEC\x41\xEC\x42X", 3, false, "A\xEC\x41\xEC\x42"},  // three characters
      {"ABCDEFG", 5, true, "ABCDE"},
      {"ABC\xEC", -1, true, "ABC"},  // half a character at the end is dropped
  };
  for (const auto& c : cases) {
    UiStringField* f = Field(c.text, c.maximum, c.byteMode);
    EXPECT_EQ(f->TextString(), c.stored) << c.text;
    f->SetText(c.text);
    EXPECT_EQ(f->TextString(), c.stored) << c.text;
    EXPECT_EQ(f->Cursor(), 0);
  }
}

TEST_F(StringFieldTest, AFullFieldRefusesACharacter) {
  UiStringField* f = Field("ABCDE", 5, true);
  Focus(f);
  Key(f, 603);  // to the end: the selection goes
  EXPECT_EQ(f->Cursor(), 5);
  EXPECT_EQ(f->HandleKey('F'), 0);
  EXPECT_EQ(f->TextString(), "ABCDE");
  // A two-byte character one byte short of a byte maximum does not fit either.
  Key(f, 8);
  EXPECT_EQ(f->TextString(), "ABCD");
  EXPECT_EQ(f->HandleKey(0xEC41), 0);
  EXPECT_EQ(f->HandleKey('Z'), 1);
  EXPECT_EQ(f->TextString(), "ABCDZ");
  // Replacing a selection never makes the text longer than the maximum.
  f->SetSelection(4, 5);
  EXPECT_EQ(f->HandleKey(0xEC41), 0);
  EXPECT_EQ(f->HandleKey('Y'), 1);
  EXPECT_EQ(f->TextString(), "ABCDY");
}

TEST_F(StringFieldTest, EditingKeysMoveOverWholeCharacters) {
  UiStringField* f = Field("a\xEC\x41" "b");
  Focus(f);
  Key(f, 602);
  EXPECT_EQ(f->HasSelection(), false);
  Key(f, 8);  // at the start: nothing
  EXPECT_EQ(f->TextString(), "a\xEC\x41" "b");
  Key(f, 609);
  Key(f, 609);
  EXPECT_EQ(f->Cursor(), 3);
  Key(f, 608);
  EXPECT_EQ(f->Cursor(), 1);
  Key(f, 600);  // deletes the two-byte character
  EXPECT_EQ(f->TextString(), "ab");
  Key(f, 603);
  Key(f, 600);  // at the end: nothing
  EXPECT_EQ(f->TextString(), "ab");
  Key(f, 0xEC42);
  EXPECT_EQ(f->TextString(), "ab\xEC\x42");
  EXPECT_EQ(f->Cursor(), 4);
  Key(f, 8);
  EXPECT_EQ(f->TextString(), "ab");
  // Shift with the arrows selects character by character.
  Key(f, 608, 1);
  EXPECT_TRUE(f->HasSelection());
  EXPECT_EQ(f->GetSelectionStart(), 1);
  EXPECT_EQ(f->GetSelectionEnd(), 2);
}

TEST_F(StringFieldTest, EscBringsBackTheTextOfTheFocus) {
  UiStringField* f = Field("old");
  Focus(f);
  EXPECT_TRUE(f->HasSelection());
  ASSERT_TRUE(f->SavedText().has_value());
  Key(f, 'x');
  Key(f, 'y');
  EXPECT_EQ(f->TextString(), "xy");
  Key(f, 27);
  EXPECT_EQ(f->TextString(), "old");
  EXPECT_TRUE(f->HasSelection());
  EXPECT_EQ(f->GetSelectionStart(), 0);
  EXPECT_EQ(f->GetSelectionEnd(), 3);
  // Without a remembered text ESC empties the field.
  f->ForgetText();
  Key(f, 27);
  EXPECT_EQ(f->TextString(), "");
}

TEST_F(StringFieldTest, ExeSelectsAllAndSignals) {
  UiStringField* f = Field("12");
  f->signalMask |= 0x0200;
  Focus(f);
  Key(f, '3');
  Key(f, 13);
  UiGetMessageQueue()->ProcessPending();
  // Signal 9 (changed), then 10 (used) and 13 (EXE) to the window.
  const std::vector<uint16_t> want = {kUiMsgSignalBase + 7 * 16 + 9, kUiMsgSignalBase + 7 * 16 + 10,
                                      kUiMsgSignalBase + 7 * 16 + 13};
  EXPECT_EQ(window->signals, want);
  EXPECT_TRUE(f->HasSelection());
  EXPECT_EQ(f->TextString(), "3");
}

TEST_F(StringFieldTest, ATapOnAWhollySelectedFieldWaitsForTheTapFlag) {
  UiStringField* f = Field("abcdef");
  Focus(f);
  ASSERT_TRUE(f->EditFlags() & UiStringField::kSelectedOnEntry);
  Pen(f, kUiMsgPenDown, f->clientRect.left + 20);
  EXPECT_FALSE(f->EditFlags() & UiStringField::kPenSelecting);
  EXPECT_TRUE(f->HasSelection());
  Pen(f, kUiMsgPenUp, f->clientRect.left + 20);  // ends the select-on-entry state
  f->SelectAll();
  Focus(f);
  f->SetSelection(0, 6);
  // With the flag, a tap drops the selection and shows the caret.
  UiStringField* g = Field("abcdef");
  Focus(g);
  g->SetTapArmsCaret(true);
  Pen(g, kUiMsgPenDown, g->clientRect.left + 20);
  Pen(g, kUiMsgPenUp, g->clientRect.left + 20);
  EXPECT_FALSE(g->HasSelection());
  EXPECT_TRUE(g->EditFlags() & UiStringField::kCaretShown);
}

TEST_F(StringFieldTest, ATapGivesTheFocusAndSelectsAll) {
  UiStringField* f = Field("abc");
  UiStringField* g = Field("xyz");
  Focus(f);
  Pen(g, kUiMsgPenDown, g->clientRect.left + 5);
  Pen(g, kUiMsgPenUp, g->clientRect.left + 5);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), g);
  EXPECT_TRUE(g->HasSelection());
  EXPECT_EQ(g->GetSelectionEnd(), 3);
  EXPECT_FALSE(f->HasSelection());
}

TEST_F(StringFieldTest, AFieldOutlivingTheWindowSystemMakesNoCaret) {
  UiStringField* f = Field("");
  Focus(f);
  ASSERT_EQ(UiCaretOwner(), f);
  window->RemoveAndPurge(f);
  UiSystemStop();
  delete f;
  EXPECT_FALSE(UiCaretExists());
  EXPECT_EQ(UiCaretOwner(), nullptr);
}

TEST_F(StringFieldTest, PenDragSelects) {
  UiStringField* f = Field("abcdefgh");
  Focus(f);
  Key(f, 602);
  Pen(f, kUiMsgPenDown, f->clientRect.left + 1);
  EXPECT_EQ(f->Cursor(), 0);
  Pen(f, kUiMsgPenMove, f->clientRect.left + 1 + UiMeasureText("abc", f->GetFont(), -1));
  Pen(f, kUiMsgPenUp, f->clientRect.left + 1 + UiMeasureText("abc", f->GetFont(), -1));
  EXPECT_TRUE(f->HasSelection());
  EXPECT_EQ(f->GetSelectionStart(), 0);
  EXPECT_EQ(f->GetSelectionEnd(), 3);
  Send(f, kUiMsgCopy);
  MbString clip;
  UiGetObjectManager()->GetClipboardText(&clip);
  EXPECT_STREQ(clip.Text(), "abc");
}

TEST_F(StringFieldTest, PasteIgnoresTheMaximumAndTakesTheFirstLine) {
  UiStringField* f = Field("ABCDE", 5, true);
  Focus(f);
  Key(f, 603);
  UiGetObjectManager()->SetClipboardText("xy\nzz");
  Send(f, kUiMsgPaste);
  EXPECT_EQ(f->TextString(), "ABCDExy");
  EXPECT_EQ(f->Cursor(), 7);
  // Cut takes the selection away and into the clipboard.
  f->SetSelection(0, 2);
  Send(f, kUiMsgCut);
  EXPECT_EQ(f->TextString(), "CDExy");
  MbString clip;
  UiGetObjectManager()->GetClipboardText(&clip);
  EXPECT_STREQ(clip.Text(), "AB");
  // Clear empties the field and leaves the caret at its start.
  Send(f, 47);
  EXPECT_EQ(f->TextString(), "");
  EXPECT_EQ(f->Cursor(), 0);
  EXPECT_TRUE(f->EditFlags() & UiStringField::kCaretShown);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), f);
}

TEST_F(StringFieldTest, DrawsTheVisibleTextAndScrollsToTheCursor) {
  UiStringField* f = Field("", -1, true, 30);
  Focus(f);
  for (int i = 0; i < 20; ++i) Key(f, static_cast<uint16_t>('a' + i));
  EXPECT_EQ(f->Cursor(), 20);
  EXPECT_GT(f->FirstVisible(), 0);
  // The caret stays inside the client rect.
  EXPECT_LE(f->CaretPoint().x, f->clientRect.right);
  Key(f, 602);
  EXPECT_EQ(f->FirstVisible(), 0);
  // The frame and the first character drawn in ink.
  UiScreen& s = *UiGetScreen();
  EXPECT_EQ(s.GetPixel(10, 10), 1);
  EXPECT_EQ(s.GetPixel(39, 23), 1);
  int ink = 0;
  for (int y = f->clientRect.top; y <= f->clientRect.bottom; ++y)
    for (int x = f->clientRect.left + 1; x <= f->clientRect.left + 6; ++x) ink += s.GetPixel(x, y);
  EXPECT_GT(ink, 0);
  // Selected text is drawn inverted: the selection's first column is ink.
  f->SetSelection(0, 3);
  EXPECT_EQ(s.GetPixel(f->clientRect.left + 1, f->clientRect.top), 1);
}

TEST_F(StringFieldTest, SnapshotRestoresTheStateAfterAModalWindow) {
  UiStringField* f = Field("abcdef");
  Focus(f);
  Key(f, 603);
  Key(f, 608);
  ASSERT_EQ(f->Cursor(), 5);
  ModalResultSlot slot;
  UiMessage start;
  start.type = 51;
  start.target = f;
  start.SetPointer(&slot);
  f->Message(start);
  ASSERT_NE(slot.object, nullptr);
  Key(f, 602);
  EXPECT_EQ(f->Cursor(), 0);
  slot.Finish();
  EXPECT_EQ(f->Cursor(), 5);
  // A text of another length leaves the field as it is.
  f->SetText("xy");
  slot.Finish();
  EXPECT_EQ(f->Cursor(), 0);
  // A field gone from the tree is never touched.
  window->DestroyChild(f, false);
  UiGetMessageQueue()->ProcessPending();
  slot.Finish();
  delete slot.object;
}

TEST_F(StringFieldTest, RandomEditingKeepsOffsetsOnCharacters) {
  std::mt19937 rng(38);
  const uint16_t keys[] = {8, 13, 27, 600, 602, 603, 606, 607, 608, 609, 'a', 'Z', 0xEC41, 0xED0A, 0xEE0D, 9};
  const std::string pieces[] = {"", "x", "\xEC", "\xEC\x41", "a\nb", "\xED\x0D\xEC", std::string(300, 'w')};
  UiStringField* f = Field("start", 12, false);
  UiStringField* g = Field("", 9, true, 20);
  for (int step = 0; step < 4000; ++step) {
    UiStringField* t = step % 2 ? f : g;
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 6) {
      Key(t, keys[rng() % (sizeof keys / sizeof keys[0])], static_cast<uint16_t>(rng() % 4 == 0 ? 1 : 0));
    } else if (kind == 6) {
      UiGetObjectManager()->SetClipboardText(pieces[rng() % 7].c_str());
      Send(t, kUiMsgPaste);
    } else if (kind == 7) {
      t->SetText(pieces[rng() % 7].c_str());
    } else if (kind == 8) {
      Pen(t, static_cast<uint16_t>(kUiMsgPenMove + rng() % 3), static_cast<int>(rng() % 120) - 10);
    } else {
      Focus(rng() % 2 ? f : g);
    }
    const std::string text = t->TextString();
    auto onBoundary = [&](int at) {
      if (at < 0 || at > static_cast<int>(text.size())) return false;
      for (int i = 0; i < at;) {
        i += MbIsSpecialLead(static_cast<uint8_t>(text[i])) && i + 1 < static_cast<int>(text.size()) ? 2 : 1;
        if (i > at) return false;
      }
      return true;
    };
    ASSERT_TRUE(onBoundary(t->Cursor())) << step << " " << kind << " " << t->Cursor() << " " << text.size();
    ASSERT_TRUE(onBoundary(t->FirstVisible())) << step << " " << kind << " " << t->FirstVisible() << " " << text.size();
    if (t->HasSelection()) {
      ASSERT_TRUE(onBoundary(t->GetSelectionStart())) << step;
      ASSERT_TRUE(onBoundary(t->GetSelectionEnd())) << step << " " << kind << " " << t->GetSelectionStart() << ".." << t->GetSelectionEnd() << " " << text.size() << " " << t->EditFlags();
    }
    if (step % 50 == 0) UiGetMessageQueue()->ProcessPending();
  }
}

namespace { inline namespace TLX_UNITY_ID {

// Closes the front message box, as a person would.
void CloseTheBox() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next) {
    if (o->type != UiMessageWindow::kType) continue;
    UiMessage close;
    close.type = kUiMsgClose;
    close.target = o;
    UiGetMessageQueue()->Push(close);
    return;
  }
  UiSystemRequestQuit();
}

}}  // namespace

TEST_F(StringFieldTest, AModalBoxOverTheFieldLeavesItsCursor) {
  UiStringField* f = Field("abcdef");
  Focus(f);
  Key(f, 603);
  Key(f, 608);
  Key(f, 608);
  ASSERT_EQ(f->Cursor(), 4);
  UiSetIdlePumpHook(CloseTheBox);
  EXPECT_EQ(ShowMessageBox("Note", "over the field", false), 1000);
  UiSetIdlePumpHook(nullptr);
  // The focus came back (which would select everything); the snapshot put
  // the cursor and the caret back.
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), f);
  EXPECT_EQ(f->Cursor(), 4);
  EXPECT_FALSE(f->HasSelection());
  EXPECT_TRUE(f->EditFlags() & UiStringField::kCaretShown);
  // Ranges by pointer: must start before the last character.
  f->SelectRange(f->Text() + 1, f->Text() + 3);
  EXPECT_EQ(f->GetSelectionStart(), 1);
  EXPECT_EQ(f->GetSelectionEnd(), 3);
  f->SelectRange(f->Text() + 5, f->Text() + 6);
  EXPECT_EQ(f->GetSelectionStart(), 1);
}
