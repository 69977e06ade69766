// The drag-and-drop line (drags, drops, undo, automatic scrolling), the value
// fields' validation, and the field panel and dialog that check them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "math2d/edit/clip_item.h"
#include "numtext/decimal.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "screen_test_util.h"
#include "storage/messages.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/drag_edit_field.h"
#include "ui/field_panel.h"
#include "ui/field_services.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_message_window.h"
#include "ui/value_fields.h"

namespace { inline namespace TLX_UNITY_ID {

// Collects what the message boxes said during one test. The idle hook AnswerBoxes fills it while a
// box is open, so a test can call AskField or send OK directly, get control back without a user,
// and then compare the texts in the order they appeared. SetUp empties it, but nothing does so
// within a test, so a second box in the same test is appended.
std::vector<std::string> g_boxes;
// Counts calls of the number reader, failing ones included, so a test can show that a field was
// accepted without being read.
int g_evaluations = 0;

// Records every message box's text and closes it.
void AnswerBoxes() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next) {
    if (o->type != UiMessageWindow::kType) continue;
    auto* w = static_cast<UiMessageWindow*>(o);
    // A std::string must not be built from a null pointer, so a box with no text is recorded as an
    // empty string.
    g_boxes.emplace_back(w->MessageText() ? w->MessageText() : "");
    UiMessage close;
    close.type = kUiMsgClose;
    close.target = o;
    UiGetMessageQueue()->Push(close);
    return;
  }
  // With no box open there is nothing to answer, and a loop still waiting for input would never
  // end. Asking for quit makes such a test finish instead of hanging.
  UiSystemRequestQuit();
}

// Plain decimal numbers only; anything else is a syntax error.
int ReadPlainNumber(const char* text, DecimalNumber* out, int) {
  ++g_evaluations;
  if (!*text) return 2;
  for (const char* p = text; *p; ++p)
    if (!((*p >= '0' && *p <= '9') || *p == '.')) return 2;
  BcdFromText(text, out);
  return 0;
}

using Recorder = SignalRecorder;

// Gives each test one top-level window, a number reader and the hook that answers boxes. Fields
// are created with new and handed to the window; a test deletes by hand only what it has first
// taken out with Remove. Tests that need another engine function install their own services over
// the ones set here.
class ValueFieldTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    // The base set-up comes first because the window below is added to the object manager.
    // TearDown goes the other way round.
    WindowSystemFixture::SetUp();
    g_boxes.clear();
    g_evaluations = 0;
    FieldEngineServices services;
    services.evalTextToNumber = ReadPlainNumber;
    FieldSetEngineServices(services);
    UiSetIdlePumpHook(AnswerBoxes);
    window = new Recorder(UiRect::Of(0, 0, 159, 120), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(window, true);
  }
  void TearDown() override {
    // The hook and the services are global. Left in place, they would still act in tests that use
    // another fixture, so both are reset before the window system goes.
    UiSetIdlePumpHook(nullptr);
    FieldSetEngineServices(FieldEngineServices{});
    WindowSystemFixture::TearDown();
  }
  // The rectangle is inclusive, so the default width of 60 covers x 10 to 69, and the field is 14
  // rows high. y is also passed on as the field's number, so two fields in one test should have
  // different y values.
  UiDragEditField* Drag(const char* text, int y = 10, int width = 60) {
    auto* f = new UiDragEditField(UiRect::Of(10, y, 10 + width - 1, y + 13), text, static_cast<uint16_t>(y),
                                  UiStringField::kEditable | 2, -1, true);
    window->Add(f, true);
    return f;
  }
  // Calls Message directly, past the queue and past any pen capture. The handler has finished when
  // this returns, but messages it queued itself wait for ProcessPending.
  static int16_t Send(UiObject* o, uint16_t type, UiPoint p = {}, uint16_t data = 0) {
    UiMessage m;
    m.type = type;
    m.target = o;
    m.data = data;
    m.SetPoint(p);
    return o->Message(m);
  }
  // Characters and cursor keys share one code space: 'x' types a letter, while 603 moves the
  // cursor to the end of the text.
  static void Key(UiObject* o, uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.target = o;
    m.SetCommandFlags(0, code);
    o->Message(m);
  }
  // The x of the middle of byte index i of the shown text.
  static int16_t XOf(UiDragEditField* f, int i) {
    // The - 1 keeps the point just left of the middle, so a hit there belongs to index i and not
    // to i + 1: a click at XOf(f, 3) puts the cursor at 3. Half the width of "a" is used for every
    // character, so the shown letters should be about that wide.
    return static_cast<int16_t>(f->PointOfIndex(i).x + UiTextWidthInFont("a", 7) / 2 - 1);
  }
  Recorder* window = nullptr;
};

}}  // namespace

// ---------------------------------------------------------------------------
// Drag-and-drop line

TEST_F(ValueFieldTest, DraggingASelectionInsideItselfOnlyClicks) {
  UiDragEditField* f = Drag("abcdef");
  UiSetFocus(f);
  f->SetSelection(1, 4);
  const int16_t y = static_cast<int16_t>(f->clientRect.top + 2);
  // Index 2 lies inside the selection 1 to 4. The press must keep the selection, because it is not
  // yet known whether a click or a drag follows.
  Send(f, kUiMsgPenDown, {XOf(f, 2), y});
  EXPECT_EQ(f->GetDragState(), UiDragEditField::kPressedInSelection);
  EXPECT_TRUE(f->HasSelection());
  Send(f, kUiMsgPenMove, {XOf(f, 5), y});
  EXPECT_EQ(f->GetDragState(), UiDragEditField::kDragging);
  // Coming back inside the selection returns to the pressed state. The release is then an ordinary
  // click: it drops the selection, puts the cursor at 3 and moves no text.
  Send(f, kUiMsgPenMove, {XOf(f, 3), y});
  EXPECT_EQ(f->GetDragState(), UiDragEditField::kPressedInSelection);
  Send(f, kUiMsgPenUp, {XOf(f, 3), y});
  EXPECT_EQ(f->GetDragState(), UiDragEditField::kIdle);
  EXPECT_FALSE(f->HasSelection());
  EXPECT_EQ(f->TextString(), "abcdef");
  EXPECT_EQ(f->Cursor(), 3);
}

TEST_F(ValueFieldTest, DraggingASelectionElsewhereMovesIt) {
  UiDragEditField* f = Drag("abcdef");
  UiSetFocus(f);
  f->SetSelection(0, 2);
  const int16_t y = static_cast<int16_t>(f->clientRect.top + 2);
  Send(f, kUiMsgPenDown, {XOf(f, 0), y});
  // Leaving the selection is what starts the drag. Without this move the release would count as a
  // click.
  Send(f, kUiMsgPenMove, {XOf(f, 4), y});
  Send(f, kUiMsgPenUp, {static_cast<int16_t>(f->PointOfIndex(5).x), y});
  // The drop at index 5 is counted in the old text. Once "ab" is taken out that place is 5 - 2 =
  // 3, so "ab" lands between "cde" and "f". Removing and inserting make one undo step.
  EXPECT_EQ(f->TextString(), "cdeabf");
  EXPECT_EQ(f->UndoText(), "abcdef");
}

TEST_F(ValueFieldTest, CursorKeysLeaveTheUndoTextATypedCharacterSetsIt) {
  UiDragEditField* f = Drag("abc");
  UiSetFocus(f);
  Key(f, 603);
  Key(f, 'x');
  EXPECT_EQ(f->TextString(), "abcx");
  EXPECT_EQ(f->UndoText(), "abc");
  // These keys only move the cursor and finish with it before the "x", so the "y" typed next gives
  // "abcyx".
  for (uint16_t k : {606, 607, 608, 609, 608}) Key(f, k);
  EXPECT_EQ(f->UndoText(), "abc");
  Key(f, 'y');
  EXPECT_EQ(f->UndoText(), "abcx");
  // Run exchanges the text and the undo text, so a second Run works as redo. There is one level
  // only: the earlier "abc" was lost when "y" was typed.
  f->Run();
  EXPECT_EQ(f->TextString(), "abcx");
  EXPECT_EQ(f->UndoText(), "abcyx");
  f->Run();
  EXPECT_EQ(f->TextString(), "abcyx");
  // Released drops the undo text, so an old text cannot come back after it.
  f->Released();
  EXPECT_EQ(f->UndoText(), "");
}

TEST_F(ValueFieldTest, TheFramesRunCommandSwapsTextAndUndoText) {
  auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(frame, false);
  auto* app = new AppWindow(UiRect::Of(0, 0, 50, 50), nullptr, nullptr, nullptr);
  app->type = 203;
  frame->SetPaneWindow(nullptr, app, true);
  auto* f = new UiDragEditField(UiRect::Of(5, 40, 80, 53), "abc", 9, UiStringField::kEditable | 2, -1, true);
  app->Add(f, true);
  UiSetFocus(f);
  Key(f, 603);
  Key(f, 'd');
  // The frame must already know the focused field as its run target, or the command below would
  // not reach it. The cast is needed because the two pointers have different types.
  ASSERT_EQ(frame->FocusAction(), static_cast<FrameRunTarget*>(f));
  UiMessage run;
  // Built like the button signals further down, 128 + id * 16 + 8, here with 3846 as the id. The
  // result, 61672, still fits the 16-bit type.
  run.type = static_cast<uint16_t>(3846 * 16 + 136);
  run.target = frame;
  frame->Message(run);
  EXPECT_EQ(f->TextString(), "abc");
  EXPECT_EQ(f->UndoText(), "abcd");
  frame->Message(run);
  EXPECT_EQ(f->TextString(), "abcd");
  EXPECT_EQ(f->UndoText(), "abc");
}

TEST_F(ValueFieldTest, ADropIntoAnUnfocusedFieldInsertsAtThePenWithoutCaret) {
  UiDragEditField* source = Drag("hello", 10);
  UiDragEditField* target = Drag("12345", 40);
  UiSetFocus(source);
  source->SetSelection(1, 3);  // "el"
  const int16_t y = static_cast<int16_t>(source->clientRect.top + 2);
  Send(source, kUiMsgPenDown, {XOf(source, 1), y});
  Send(source, kUiMsgPenMove, {XOf(source, 4), y});
  ASSERT_EQ(source->GetDragState(), UiDragEditField::kDragging);
  // The source holds the pen during the drag, so the messages for the target are sent to it by
  // hand.
  ASSERT_TRUE(UiIsPenTarget(source));

  const UiPoint drop{static_cast<int16_t>(target->PointOfIndex(2).x), static_cast<int16_t>(target->clientRect.top + 2)};
  Send(target, kUiMsgPenMove, drop);
  EXPECT_TRUE(target->DropCaretShown());
  Send(target, kUiMsgPenUp, drop);
  // The drop point is the left edge of index 2, so "el" goes between "12" and "345".
  EXPECT_EQ(target->TextString(), "12el345");
  EXPECT_EQ(target->UndoText(), "12345");
  // The target takes the focus but does not show its own caret, and the drop caret is gone as
  // well.
  EXPECT_NE(target->status & kUiFocusChain, 0);
  EXPECT_EQ(target->EditFlags() & UiStringField::kCaretShown, 0);
  EXPECT_FALSE(target->DropCaretShown());
}

// The one caret serves a drag's drop caret for a while: when the drop caret goes, a focused
// field that shows its own caret (its text was set anew in the middle of the drag, as a window
// rebuilding its line does) has it back on the screen, where its own redraw puts it.
TEST_F(ValueFieldTest, AFieldShowingItsCaretHasItBackWhenTheDropCaretGoes) {
  UiDragEditField* f = Drag("abcdef");
  UiSetFocus(f);
  f->SetSelection(0, 3);
  const int16_t y = static_cast<int16_t>(f->clientRect.top + 2);
  Send(f, kUiMsgPenDown, {XOf(f, 1), y});
  // Setting the text while the pen is down gives the field its own caret back, although a drop
  // caret is about to need the same one.
  f->SetText("xy");
  ASSERT_NE(f->EditFlags() & UiStringField::kCaretShown, 0);
  Send(f, kUiMsgPenMove, {XOf(f, 1), y});
  Send(f, kUiMsgPenMove, {XOf(f, 2), y});
  ASSERT_TRUE(f->DropCaretShown());
  // The pen leaves without a drop: the drop caret goes, and the caret must be placed for the field
  // again.
  Send(f, kUiMsgPenLeave, {XOf(f, 2), y});
  EXPECT_FALSE(f->DropCaretShown());
  ASSERT_TRUE(UiCaretExists());
  EXPECT_TRUE(UiCaretAcquire()->Placed());
  const std::string shown = Picture(*UiGetScreen(), f->realRect);
  DrawWhole(window);
  // A full redraw must not change a pixel. A leftover of the drop caret, or a caret standing at
  // the wrong x, would make the two pictures differ.
  EXPECT_EQ(Picture(*UiGetScreen(), f->realRect), shown);
}

TEST_F(ValueFieldTest, ADataRequestOutsideADragAnswersNothing) {
  UiDragEditField* f = Drag("abc");
  UiSetFocus(f);
  f->SetSelection(0, 2);
  ClipItem* item = nullptr;
  UiMessage m;
  m.type = UiDragEditField::kDataRequest;
  m.target = f;
  // The message carries the address of item for the field to fill in. A selection alone is not
  // enough for an answer; without a drag the pointer keeps its null.
  m.SetPointer(&item);
  f->Message(m);
  EXPECT_EQ(item, nullptr);
}

TEST_F(ValueFieldTest, HoldingThePenAtTheRightEdgeScrollsEveryNineTicksAfterEighteen) {
  UiDragEditField* other = Drag("x", 60);
  UiDragEditField* f = Drag("abcdefghijklmnopqrstuvwxyz0123456789", 10, 40);
  // The focus goes to the other field, so scrolling is tested on one that the pen is merely over.
  // Its 36 characters are far too long for 40 pixels, which leaves room for several steps.
  UiSetFocus(other);
  const UiPoint edge{static_cast<int16_t>(f->clientRect.right - 1), static_cast<int16_t>(f->clientRect.top + 2)};
  Send(f, kUiMsgPenMove, edge);
  EXPECT_EQ(f->AutoScrollSide(), UiDragEditField::kRightSide);
  std::vector<int> firsts{f->FirstVisible()};
  // Reaching the edge scrolls once straight away; the timer only provides the steps after that.
  EXPECT_GT(firsts.back(), 0) << "one step at once";
  const UiTimer* t = UiGetMessageQueue()->FindTimer(f, UiDragEditField::kScrollTimer);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->count, 18);
  EXPECT_EQ(t->reload, 9);
  std::vector<int> stepTicks;
  for (int tick = 1; tick <= 40; ++tick) {
    UiGetMessageQueue()->Tick();
    // A tick only lets the timer run out. The scroll step happens when its message is processed,
    // so both calls are needed in each round.
    UiGetMessageQueue()->ProcessPending();
    if (f->FirstVisible() != firsts.back()) {
      stepTicks.push_back(tick);
      firsts.push_back(f->FirstVisible());
    }
  }
  ASSERT_GE(stepTicks.size(), 2u);
  // The first wait is 18 ticks and the reload 9, so steps come at ticks 18 and 18 + 9 = 27.
  EXPECT_EQ(stepTicks[0], 18);
  EXPECT_EQ(stepTicks[1], 27);
  // Leaving the edge stops the timer.
  Send(f, kUiMsgPenMove, {static_cast<int16_t>(f->clientRect.left + 15), edge.y});
  EXPECT_EQ(f->AutoScrollSide(), UiDragEditField::kNoSide);
  EXPECT_EQ(UiGetMessageQueue()->FindTimer(f, UiDragEditField::kScrollTimer), nullptr);
}

TEST_F(ValueFieldTest, ClipFieldButtonsCopyAndPaste) {
  auto* f = new UiClipEditField(10, 10, 80, "abc", 5, UiStringField::kEditable, -1);
  window->Add(f, true);
  // The buttons stand one above the other at the right end, 12 columns wide and 9 rows high. They
  // share row 18, the last of the upper one and the first of the lower one.
  EXPECT_EQ(f->CopyButton()->realRect, UiRect::Of(f->realRect.right - 11, 10, f->realRect.right, 18));
  EXPECT_EQ(f->PasteButton()->realRect, UiRect::Of(f->realRect.right - 11, 18, f->realRect.right, 26));
  UiSetFocus(f);
  f->SetSelection(0, 2);
  // Sends the signal of a pressed button without a pen: 128 + id * 16 + 8.
  Send(f, static_cast<uint16_t>(128 + UiClipEditField::kCopyId * 16 + 8));
  MbString clip;
  UiGetObjectManager()->GetClipboardText(&clip);
  EXPECT_STREQ(clip.Text(), "ab");
  // Moves to the end first, so the paste appends to "abc" and leaves the copied "ab" in place.
  Key(f, 603);
  Send(f, static_cast<uint16_t>(128 + UiClipEditField::kPasteId * 16 + 8));
  EXPECT_EQ(f->TextString(), "abcab");
  EXPECT_EQ(f->UndoText(), "abc");
}

TEST_F(ValueFieldTest, RandomDragEditingKeepsTheTextWhole) {
  // The fixed seed makes every run follow the same steps, so a step number in a failure can be
  // reached again.
  std::mt19937 random(4141);
  UiDragEditField* other = Drag("\xEC\x41z", 60);
  // The literal is split because a hex escape takes in all hex digits that follow, and "cd" would
  // become part of it. Bytes 0xEC to 0xEE start a two-byte character.
  UiDragEditField* f = Drag("a\xEC\x42" "cd", 10, 50);
  const uint16_t keys[] = {'a', 'b', 0xEC43, 0xEE10, 8, 600, 602, 603, 608, 609, 606, 607, 13};
  UiGetObjectManager()->SetClipboardText("p\xED\x44q");
  for (int step = 0; step < 3000; ++step) {
    const int action = static_cast<int>(random() % 10);
    // x runs from 5 pixels left of the field to 64 right of its left edge. The field is 50 wide,
    // so presses and drags also land outside it on both sides.
    const int16_t x = static_cast<int16_t>(f->realRect.left - 5 + static_cast<int>(random() % 70));
    const UiPoint p{x, static_cast<int16_t>(f->clientRect.top + 2)};
    if (action < 4) {
      Key(f, keys[random() % std::size(keys)]);
    } else if (action == 4) {
      Send(f, kUiMsgPenDown, p);
    } else if (action == 5) {
      Send(f, kUiMsgPenMove, p);
    } else if (action == 6) {
      Send(f, kUiMsgPenUp, p);
    } else if (action == 7) {
      Send(f, random() % 2 ? kUiMsgPaste : kUiMsgCut);
    } else if (action == 8) {
      f->Run();
    } else {
      UiSetFocus(random() % 2 ? static_cast<UiObject*>(f) : other);
      // The timer message is sent whether or not a scroll is under way, so the field must cope
      // with one it did not ask for.
      Send(f, kUiMsgTimer, {}, UiDragEditField::kScrollTimer);
    }
    UiGetMessageQueue()->ProcessPending();
    const std::string t = f->TextString();
    ASSERT_EQ(static_cast<int>(t.size()), f->Length());
    ASSERT_GE(f->Cursor(), 0);
    ASSERT_LE(f->Cursor(), f->Length());
    ASSERT_LE(f->FirstVisible(), f->Length());
    for (size_t i = 0; i < t.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(t[i]);
      if (b >= 0xEC && b <= 0xEE) {
        ASSERT_LT(i + 1, t.size()) << "a half character at step " << step;
        ASSERT_NE(static_cast<int>(i + 1), f->Cursor()) << "cursor inside a character at step " << step;
        // Skips the second byte, whose value may look like anything. Up to here the loop has shown
        // that the character is complete and that the cursor is not between its two bytes.
        ++i;
      }
    }
    if (f->HasSelection()) {
      ASSERT_LE(f->GetSelectionStart(), f->GetSelectionEnd());
      ASSERT_LE(f->GetSelectionEnd(), f->Length());
    }
  }
}

// ---------------------------------------------------------------------------
// Value fields

TEST_F(ValueFieldTest, AnEmptyNumberFieldThatAcceptsEmptyPassesUnread) {
  auto* f = new NumberField(60, "", 3);
  window->Add(f, false);
  f->SetAcceptsEmpty(true);
  // Counts from here, so only a read made by AskField would show.
  g_evaluations = 0;
  EXPECT_EQ(AskField(3, f), 0);
  EXPECT_EQ(g_evaluations, 0);
  EXPECT_TRUE(g_boxes.empty());
  f->SetAcceptsEmpty(false);
  // 134 is the answer when the field itself refuses the value and has shown its own box: empty
  // here, a fraction or a value out of range in the tests below.
  EXPECT_EQ(AskField(3, f), 134);
  EXPECT_EQ(g_boxes, std::vector<std::string>{MsgGetText(1455)});
}

TEST_F(ValueFieldTest, IntegerFieldRefusesAFraction) {
  auto* f = new IntegerField(60, "2.5", 3);
  window->Add(f, false);
  // "2.5" reads without error and is refused only afterwards, because it is not whole. "3x" fails
  // earlier, in the reader, so its code 2 comes back and not 134.
  EXPECT_EQ(AskField(3, f), 134);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Value must be an integer"});
  f->SetText("3");
  EXPECT_EQ(AskField(3, f), 0);
  EXPECT_EQ(f->TextString(), "3");
  EXPECT_EQ(f->GetInt(), 3);
  f->SetText("3x");
  EXPECT_EQ(AskField(3, f), 2) << "the reader's code comes back unchanged";
}

TEST_F(ValueFieldTest, RangesAreStoredInOrderAndChecked) {
  auto* f = new NumberField(60, "11", 3);
  window->Add(f, false);
  // The limits are given the wrong way round on purpose and must come out as 1 and 10.
  f->SetRangeInt(10, 1);
  int32_t low = 0, high = 0;
  BcdToInt(&f->Minimum(), &low);
  BcdToInt(&f->Maximum(), &high);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 10);
  EXPECT_EQ(f->GetInt(), 10) << "a value above the range is brought in";
  // The old value 11 came back as 10, but the same 11 set as text is not quietly corrected: the
  // check refuses it and names the range.
  f->SetText("11");
  EXPECT_EQ(AskField(3, f), 134);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Value must be between 1 and 10"});
  f->SetText("02");
  EXPECT_EQ(AskField(3, f), 0);
  // An accepted text is rewritten in standard form, so "02" loses its zero.
  EXPECT_EQ(f->TextString(), "2");
}

TEST_F(ValueFieldTest, NumberFieldFromAValueShowsItInStandardForm) {
  DecimalNumber x{};
  BcdFromText("12.5", &x);
  auto* f = new NumberField(60, x, 3);
  window->Add(f, false);
  EXPECT_EQ(f->TextString(), "12.5");
  DecimalNumber bad{};
  bad.SetKind(kDecimalUndefined);
  f->SetValue(bad, false);
  // A value that is not a number is shown as 0, so the field still holds something readable.
  EXPECT_EQ(f->TextString(), "0");
}

// A value set with redraw into the focused field while its caret shows (a dialog's Default
// over a typed text): the screen shows the new text as a whole redraw does, and the caret
// stands after the kept cursor in the new text, not at the x the old text gave it.
TEST_F(ValueFieldTest, AValueSetWhileTheCaretShowsIsDrawnWithTheCaretAtTheKeptCursor) {
  DecimalNumber x{};
  BcdFromText("-5", &x);
  auto* f = new NumberField(60, x, 3);
  window->Add(f, false);
  // The field was given only a width and is in no panel that would lay it out, so it needs a place
  // before anything can be drawn.
  f->Resize(UiRect::Of(10, 10, 69, 23));
  UiSetFocus(f);
  for (int i = 0; i < 3; ++i) Key(f, '(');
  // The typed characters have replaced "-5" instead of joining it, and the cursor stands after the
  // third.
  ASSERT_EQ(f->TextString(), "(((");
  ASSERT_NE(f->EditFlags() & UiStringField::kCaretShown, 0);
  DrawWhole(window);
  ASSERT_TRUE(UiCaretExists() && UiCaretAcquire()->Placed());
  BcdFromText("-75", &x);
  f->SetValue(x, true);
  EXPECT_EQ(f->Cursor(), 3);
  ASSERT_TRUE(UiCaretAcquire()->Placed());
  // The bar's two columns end just left of where the next letter starts.
  EXPECT_EQ(UiCaretAcquire()->Shape().right, f->PointOfIndex(3).x - 1);
  const std::string shown = Picture(*UiGetScreen(), f->realRect);
  DrawWhole(window);
  // As with the drop caret, the picture after the partial redraw must equal that of a full one.
  EXPECT_EQ(Picture(*UiGetScreen(), f->realRect), shown) << shown;
}

namespace { inline namespace TLX_UNITY_ID {

// Counts released trees. With three trees created in the test, it shows when each one loses its
// last holder.
int g_released = 0;
// The tree is really a std::string behind an ExprTree pointer. This holds only as long as nothing
// but these three functions looks inside it. A tree comes back even for "bad", together with code
// 2, so the receiver must release it on failure too.
ExprTree* ParseDouble(const char* text, int* code) {
  *code = std::string(text) == "bad" ? 2 : 0;
  return reinterpret_cast<ExprTree*>(new std::string(text));
}
void ReleaseDouble(ExprTree* tree) {
  ++g_released;
  delete reinterpret_cast<std::string*>(tree);
}
int PrintDouble(const ExprTree* tree, MbString* out) {
  *out = MbString(reinterpret_cast<const std::string*>(tree)->c_str());
  return 0;
}

}}  // namespace

TEST_F(ValueFieldTest, ExpressionFieldParsesIntoItsHandle) {
  FieldEngineServices services;
  services.parseTextToExpr = ParseDouble;
  services.releaseTree = ReleaseDouble;
  services.treeToText = PrintDouble;
  // Replaces the whole set from SetUp, so the number reader is not available in this test.
  // TearDown clears these services again.
  FieldSetEngineServices(services);
  g_released = 0;
  {
    int code = -1;
    FieldExpr given;
    given.SetTree(CasParseTextToExpr("x+1", &code));
    const int32_t show = 1;
    auto* f = new ExpressionField(60, given, 4, &show);
    window->Add(f, false);
    EXPECT_EQ(f->TextString(), "x+1");
    EXPECT_EQ(f->Expression().UseCount(), 2) << "the field shares the given tree";
    f->SetText("bad");
    // The field takes the tree of "bad" in spite of the error and lets go of the shared one. The
    // first tree then has one holder left, the variable given, so nothing is released yet.
    EXPECT_EQ(AskField(4, f), 2);
    EXPECT_EQ(g_released, 0) << "the caller's copy still holds the first tree";
    f->SetText("y");
    EXPECT_EQ(AskField(4, f), 0);
    EXPECT_EQ(g_released, 1) << "the tree of \"bad\" went";
    MbString printed;
    f->Expression().ToText(&printed);
    EXPECT_STREQ(printed.Text(), "y");
    window->Remove(f, false);
    // Remove with false leaves the field alive for this delete, and its destructor releases the
    // tree of "y".
    delete f;
    EXPECT_EQ(g_released, 2);
  }
  // The inner block ends before this check so that given is destroyed first and lets go of "x+1".
  // All three trees have then been released, each once.
  EXPECT_EQ(g_released, 3);
}

// ---------------------------------------------------------------------------
// Field panel and dialog

namespace { inline namespace TLX_UNITY_ID {

// Notes each signal that reaches the dialog and then handles it as usual. The panel passes OK on
// only when its fields are good, so an empty list means that OK was held back.
class RecordingDialog : public FieldDialog {
 public:
  RecordingDialog() : FieldDialog(UiRect::Of(10, 40, 149, 140), "Set", 0) {}
  int16_t Message(UiMessage& m) override {
    if (m.type >= kUiMsgSignalBase) closes.push_back(m.type);
    return FieldDialog::Message(m);
  }
  std::vector<uint16_t> closes;
};

}}  // namespace

TEST_F(ValueFieldTest, OkWithAnEmptyFieldKeepsTheDialogOpen) {
  auto* dialog = new RecordingDialog;
  UiGetObjectManager()->AddTopLevel(dialog, true);
  auto* first = new TextField(60, "a", 0, ValueField::kValueStyle, 20);
  auto* second = new TextField(60, "", 0, ValueField::kValueStyle, 20);
  auto* third = new TextField(60, "", 0, ValueField::kValueStyle, 20);
  dialog->Panel()->AddRow("One", first, 0);
  dialog->Panel()->AddRow("Two", second, 0);
  dialog->Panel()->AddRow(nullptr, third, 0);
  // The fields are created with number 0 and get 1, 2, 3 from AddRow in the order they were added.
  // A row without a label counts too.
  EXPECT_EQ(first->id, 1);
  EXPECT_EQ(second->id, 2);
  EXPECT_EQ(third->id, 3);
  dialog->Panel()->Layout();
  // Rectangles include their last row, so the strict comparison means that the two fields do not
  // share one.
  EXPECT_LT(first->realRect.bottom, second->realRect.top);
  dialog->Panel()->AddOkCancel();
  UiSetFocus(first);

  UiMessage ok;
  // The signal of a pressed OK button: 1002 is OK and 1003 is Cancel.
  ok.type = static_cast<uint16_t>(kUiMsgSignalBase + 1002 * 16 + 8);
  ok.target = dialog->Panel();
  dialog->Panel()->Message(ok);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Please enter a value"}) << "the first empty field only";
  // Two fields are empty, but the check stops at the first of them and moves the focus there.
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), second);
  EXPECT_TRUE(dialog->closes.empty());

  second->SetText("b");
  third->SetText("c");
  dialog->Panel()->Message(ok);
  EXPECT_EQ(dialog->closes, std::vector<uint16_t>{ok.type});
  UiMessage cancel;
  cancel.type = static_cast<uint16_t>(kUiMsgSignalBase + 1003 * 16 + 8);
  dialog->Panel()->Message(cancel);
  EXPECT_EQ(dialog->closes.size(), 2u);
  // The dialog is taken out of the manager before it is deleted, so the manager keeps no pointer
  // to a dead object.
  UiGetObjectManager()->Remove(dialog, false);
  delete dialog;
}

TEST_F(ValueFieldTest, ExeMovesOnOnlyFromAGoodField) {
  auto* panel = new FieldPanel(UiRect::Of(0, 0, 159, 100), 1);
  UiGetObjectManager()->AddTopLevel(panel, true);
  auto* number = new NumberField(60, "x", 0);
  auto* below = new TextField(60, "t", 0, ValueField::kValueStyle, 20);
  panel->AddRow("N", number, 0);
  panel->AddRow("T", below, 0);
  panel->Layout();
  UiSetFocus(number);
  Key(number, 13);
  // Runs whatever the key press queued before the focus is looked at. The same is done after the
  // good value, so both cases are compared at the same point.
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), number) << "x does not read as a number";
  EXPECT_EQ(g_boxes.size(), 1u) << "the engine's message for code 2";
  number->SetText("4");
  UiSetFocus(number);
  Key(number, 13);
  // "4" is read without error, so this time the same key moves on to the next row.
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), below);
  UiGetObjectManager()->Remove(panel, false);
  delete panel;
}

TEST_F(ValueFieldTest, PanelsFitTheirContentAndStayInTheArea) {
  auto* dialog = new RecordingDialog;
  UiGetObjectManager()->AddTopLevel(dialog, true);
  FieldPanel* panel = dialog->Panel();
  panel->AddRow("A", new TextField(40, "a", 0, ValueField::kValueStyle, 20), 0);
  panel->AddRow("B", new TextField(40, "b", 0, ValueField::kValueStyle, 20), 0);
  panel->Layout();
  const UiRect content = panel->ContentExtent();
  // The old rectangles are kept because the fit is judged by how far the edges move, not by fixed
  // positions.
  const UiRect dialogBefore = dialog->realRect;
  const UiRect panelBefore = panel->realRect;
  panel->FitToContent(true);
  EXPECT_EQ(panel->realRect.bottom, content.bottom + 5 + 20);
  // Content width plus 10, but at least 88 columns. The 11 is 10 plus the 1 that an inclusive
  // rectangle needs: content from 5 to 104 is 100 columns and gives 110.
  EXPECT_EQ(panel->realRect.right - panel->realRect.left + 1, std::max(88, content.right - content.left + 11));
  EXPECT_EQ(dialog->realRect.bottom - dialogBefore.bottom, panel->realRect.bottom - panelBefore.bottom)
      << "the dialog keeps its margins";
  EXPECT_EQ(dialog->realRect.right - dialogBefore.right, panel->realRect.right - panelBefore.right);

  panel->AddOkCancel();
  UiObject* ok = panel->Find(1002, false);
  UiObject* cancel = panel->Find(1003, false);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(ok->realRect.right - ok->realRect.left, 39);
  // With inclusive edges a difference of 6 leaves 5 free columns, just as the 39 above means 40
  // columns.
  EXPECT_EQ(cancel->realRect.left - ok->realRect.right, 6) << "5 pixels between";
  EXPECT_EQ(ok->realRect.bottom, panel->clientRect.bottom - 2);
  const int middle = (panel->clientRect.left + panel->clientRect.right + 1) / 2;
  // The pair is 40 + 5 + 40 = 85 columns wide, an odd number that cannot be centred exactly in an
  // even width, so one pixel either way is allowed.
  EXPECT_NEAR((ok->realRect.left + cancel->realRect.right + 1) / 2, middle, 1);

  const UiRect area = UiRect::Of(1, 33, 158, 128);
  // Called on the panel, but it is the dialog around it that moves. It ends up centred from left
  // to right; vertically it only has to lie inside the area.
  panel->KeepInArea(area);
  EXPECT_GE(dialog->realRect.left, area.left);
  EXPECT_LE(dialog->realRect.right, area.right);
  EXPECT_GE(dialog->realRect.top, area.top);
  EXPECT_LE(dialog->realRect.bottom, area.bottom);
  EXPECT_NEAR((dialog->realRect.left + dialog->realRect.right) / 2, (area.left + area.right) / 2, 1);
  UiGetObjectManager()->Remove(dialog, false);
  delete dialog;
}

TEST(NumFormatTest, IndexesBothWays) {
  const struct {
    // Indexes 1 and 2 are kind 0 with as many digits; 3 to 12 are kind 1 with index - 3 digits; 13
    // to 22 are kind 2 with index - 13. So 12 gives 9 digits and 22 gives 9. Indexes 0 and 23 lie
    // outside and return true, yet both outputs are still set.
    int index, kind, digits;
    bool invalid;
  } cases[] = {{0, 3, 1, true}, {1, 0, 1, false}, {2, 0, 2, false}, {3, 1, 0, false}, {12, 1, 9, false},
               {13, 2, 0, false}, {14, 2, 1, false}, {22, 2, 9, false}, {23, 2, 10, true}};
  for (const auto& c : cases) {
    // -1 occurs nowhere in the table, so an output left unset would be noticed.
    int kind = -1, digits = -1;
    EXPECT_EQ(NumFormatFromIndex(c.index, &kind, &digits), c.invalid) << c.index;
    EXPECT_EQ(kind, c.kind) << c.index;
    EXPECT_EQ(digits, c.digits) << c.index;
    if (!c.invalid && c.index > 0) {
      EXPECT_EQ(NumFormatToIndex(kind, digits), c.index);
    }
  }
  // Kind 0 has only two indexes, so 5 digits are cut down to 2. An unknown kind gives 0, which the
  // other direction reports as invalid.
  EXPECT_EQ(NumFormatToIndex(0, 5), 2);
  EXPECT_EQ(NumFormatToIndex(7, 1), 0);
}
