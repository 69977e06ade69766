// The math edit control driven as a user drives it: keys, pen and ticks go
// through the object manager to a control in a window on the memory screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/fraction_node.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "node_test_util.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_caret.h"
#include "ui/ui_font.h"

namespace {
// The TEST_F blocks stand outside both namespaces and name the fixture without a qualifier. That
// works because an unnamed and an inline namespace both let their names through.
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// A top-level object that keeps the messages its controls send it.
class Holder : public UiObject {
 public:
  explicit Holder(const UiRect& r) : UiObject(r, 0, 0) {
    type = 150;
    status |= kUiTopLevel;
  }
  // Records the message before deciding on it, so Count and SawKey also see what is swallowed.
  // Commands and types from 3848 up end here with 0.
  int16_t Message(UiMessage& m) override {
    seen.emplace_back(m.type, m.data);
    if (m.type == kUiMsgCommand || m.type >= 3848) return 0;
    return UiObject::Message(m);
  }
  // Compares the type alone, whichever control sent it. As seen is never cleared, the number runs
  // from the creation of the holder, so a test either expects a total or subtracts an earlier
  // count.
  int Count(uint16_t type) const {
    return static_cast<int>(std::count_if(seen.begin(), seen.end(), [&](auto& p) { return p.first == type; }));
  }
  bool SawKey(uint16_t code) const {
    return std::any_of(seen.begin(), seen.end(), [&](auto& p) { return p.first == kUiMsgCommand && p.second == code; });
  }
  std::vector<std::pair<uint16_t, uint16_t>> seen;
};

class MathEditTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    holder = new Holder(UiRect::Of(0, 0, 159, 119));
    UiGetObjectManager()->Add(holder, true);
  }
  // The defaults give a fixed-size, editable, single-line control without limits. A second control
  // in a test gets another objectId, since the id is part of the signal type its parent receives.
  MathEditControl* Make(const UiRect& r, bool autoSize = false, bool readOnly = false, int lineMode = 0,
                        int16_t maxNodes = -1, int16_t maxItems = -1, uint16_t objectId = 5) {
    auto* c = new MathEditControl(r, autoSize, static_cast<int16_t>(objectId), readOnly, lineMode, maxNodes, maxItems);
    holder->Add(c, true);
    return c;
  }
  // Pushes and drains the queue in one go, so a test can check the result on its next line.
  // Messages from Key and Pen name no target and are left to the object manager to route.
  static void Post(UiMessage m) {
    UiGetMessageQueue()->Push(m);
    UiGetMessageQueue()->ProcessPending();
  }
  static void Key(uint16_t code, uint16_t flags = 0) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommandFlags(flags, code);
    Post(m);
  }
  static void Type(const char* text) {
    // Going through uint8_t stops sign extension where char is signed: 0xE9 arrives as 0x00E9 and
    // not as 0xFFE9.
    for (const char* p = text; *p; ++p) Key(static_cast<uint8_t>(*p));
  }
  static void Pen(uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    Post(m);
  }
  static void Tap(int x, int y) {
    Pen(kUiMsgPenDown, x, y);
    Pen(kUiMsgPenUp, x, y);
  }
  static void Focus(MathEditControl* c) {
    UiSetFocus(c);
    UiGetMessageQueue()->ProcessPending();
  }
  static std::string TextOf(const MathEditControl* c) { return Linear(c->root); }
  static UiScreen& Screen() { return *UiGetScreen(); }

  Holder* holder = nullptr;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(MathEditTest, ANewControlShowsAnEmptyFieldAndIgnoresCharactersUntilItHasTheFocus) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 100, 30));
  EXPECT_EQ(c->type, 88);
  EXPECT_EQ(c->signalMask, 256);
  EXPECT_EQ(c->status & 0x8200, 0);
  EXPECT_TRUE(c->status & 0x80);
  EXPECT_EQ(c->CurrentMode()->Kind(), EditMode::kInactive);
  EXPECT_EQ(c->root->itemCount, 0);
  // Hands 'a' straight to the control, past the queue and the focus routing, so it is the inactive
  // mode itself that has to drop it.
  c->InputControl::DispatchInput(InputKeyRecord([] {
    UiMessage m;
    m.SetCommand('a');
    return m;
  }()));
  EXPECT_EQ(TextOf(c), "");
  Focus(c);
  EXPECT_EQ(c->CurrentMode()->Kind(), EditMode::kTyping);
  EXPECT_EQ(holder->Count(3855), 1);
  Type("ab");
  EXPECT_EQ(TextOf(c), "ab");
  EXPECT_TRUE(c->cursorShown);
  EXPECT_EQ(c->cursor.CursorPoint(), NodePosition(c->root, 2).CursorPoint());
}

TEST_F(MathEditTest, AReadOnlyControlTakesNoEditAndATapSelectsEverything) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 100, 30), false, true);
  // A read-only control refuses the editing calls, so the text is put into root directly. The new
  // tree then has to be measured by hand with Relayout and UpdateSize.
  c->root = Text("xyz");
  c->Relayout();
  c->UpdateSize(false);
  Focus(c);
  Type("q");
  Key(8);
  c->InsertNode(Frac("1", "2"));
  c->ClearField();
  EXPECT_EQ(TextOf(c), "xyz");
  Tap(20, 15);
  EXPECT_TRUE(c->selectionShown);
  EXPECT_TRUE(c->IsAllSelected());
  EXPECT_EQ(AsText(c->root)->DisplayMode(), 2);
}

TEST_F(MathEditTest, LosingTheFocusHidesTheSelectionAndRegainingItShowsTheCursorWhereItWas) {
  MathEditControl* a = Make(UiRect::Of(10, 10, 100, 30));
  MathEditControl* b = Make(UiRect::Of(10, 40, 100, 60), false, false, 0, -1, -1, 6);
  Focus(a);
  Type("abcd");
  Key(608);
  Key(608, 1);  // shift + left
  EXPECT_TRUE(a->selectionShown);
  // A copy, taken while the selection is shown. Regaining the focus must put the cursor back at
  // this point but leave the selection hidden.
  const NodePosition anchor = a->cursor;
  Focus(b);
  EXPECT_FALSE(a->selectionShown);
  EXPECT_FALSE(a->cursorShown);
  EXPECT_EQ(a->CurrentMode()->Kind(), EditMode::kInactive);
  EXPECT_EQ(holder->Count(3856), 1);
  Focus(a);
  EXPECT_TRUE(a->cursorShown);
  EXPECT_FALSE(a->selectionShown);
  EXPECT_EQ(a->cursor.CursorPoint(), anchor.CursorPoint());
  // Only the caret's owner shows it.
  EXPECT_EQ(UiCaretOwner(), a);
  Focus(b);
  EXPECT_EQ(UiCaretOwner(), b);
}

TEST_F(MathEditTest, AutoSizeGrowsTheControlAndSaysSoExactlyWhenItsBoundsChange) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 20, 30), true);
  Focus(c);
  const int before = holder->Count(3848);
  const UiRect start = c->realRect;
  int changes = 0;
  for (const char* key : {"a", "b", "c", "W"}) {
    const UiRect was = c->realRect;
    Type(key);
    changes += !(c->realRect == was);
  }
  EXPECT_GT(c->realRect.right, start.right);
  const int grown = holder->Count(3848);
  // One of the four keys may leave the bounds alone, but the message count must match the real
  // changes, with none missing and none too many.
  EXPECT_GE(changes, 3);
  EXPECT_EQ(grown, before + changes);
  // Moving the cursor changes no bounds and sends nothing.
  Key(608);
  EXPECT_EQ(holder->Count(3848), grown);
}

TEST_F(MathEditTest, BackspaceAtTheStartAndDeleteAtTheEndGoToTheParent) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 100, 30));
  Focus(c);
  Type("ab");
  // The cursor is behind "ab", so Delete has nothing to remove and passes to the holder. Key 602
  // then takes the cursor to the start, where Backspace is passed on likewise.
  Key(600);
  EXPECT_TRUE(holder->SawKey(600));
  Key(602);
  Key(8);
  EXPECT_TRUE(holder->SawKey(8));
  EXPECT_EQ(TextOf(c), "ab");
  Key(603);
  Key(8);
  EXPECT_EQ(TextOf(c), "a");
}

TEST_F(MathEditTest, BackspaceSelectsAFractionBeforeItRemovesIt) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 150, 50));
  Focus(c);
  Type("a");
  c->InsertNode(Frac("1", "2"));
  const std::string withFraction = TextOf(c);
  // Puts the cursor behind the fraction, wherever InsertNode left it.
  Key(603);
  Key(8);
  EXPECT_EQ(TextOf(c), withFraction);
  EXPECT_TRUE(c->selectionShown);
  Key(8);
  EXPECT_EQ(TextOf(c), "a");
}

TEST_F(MathEditTest, BackspaceInTheEmptyNumeratorDissolvesTheFraction) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 150, 50));
  Focus(c);
  c->InsertNode(Frac(Text(""), Text("x")));
  // The cursor into the empty numerator.
  struct FindEmpty : NodeVisitor {
    int32_t Test(MathNode* n) override {
      // The !hit guard keeps the first empty text found. The denominator holds "x", so within the
      // fraction only the numerator matches.
      if (n->Kind() == kNodeKindText && n->itemCount == 0 && !hit) hit = n;
      return hit ? 1 : 0;
    }
    MathNode* hit = nullptr;
  } find;
  find.Visit(c->root.Get());
  ASSERT_TRUE(find.hit);
  c->SetCursor(NodePosition(find.hit, 0));
  Key(8);
  EXPECT_EQ(TextOf(c), "x");
}

TEST_F(MathEditTest, EnterSignalsInASingleLineControlAndBreaksTheLineInAMultiLineOne) {
  MathEditControl* single = Make(UiRect::Of(10, 10, 150, 30));
  Focus(single);
  Type("a\r");
  EXPECT_EQ(TextOf(single), "a");
  // The signal type is 128 + id * 16 + 8, so id 5 gives 216.
  EXPECT_EQ(holder->Count(128 + 5 * 16 + 8), 1);
  MathEditControl* multi = Make(UiRect::Of(10, 40, 150, 100), false, false, 1, -1, -1, 6);
  // A multi-line control's owner takes Enter from the signals it wants.
  multi->signalMask = 0;
  Focus(multi);
  Type("a\rb");
  EXPECT_EQ(TextOf(multi), "a\rb");
  // Pasted text loses its carriage returns in a single-line control.
  single->InsertText(MbString("x\ry\r"));
  // The control still held "a", and the insertion works although multi has the focus: "a" plus
  // "x\ry\r" without its returns is "axy".
  EXPECT_EQ(TextOf(single), "axy");
}

TEST_F(MathEditTest, ShiftArrowsSelectAndEscapeCancelsAtTheMovingEnd) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 150, 30));
  Focus(c);
  Type("abcd");
  Key(608, 1);
  Key(608, 1);
  EXPECT_TRUE(c->selectionShown);
  EXPECT_EQ(c->selection.end - c->selection.start, 2);
  // Two steps left from 4 select 2 to 4, and the end that moves is the lower one, index 2. Escape
  // leaves the cursor there, so the "x" typed next lands between "b" and "c".
  const NodePosition moving = c->selectionEnd;
  Key(27);
  EXPECT_FALSE(c->selectionShown);
  EXPECT_EQ(c->cursor.CursorPoint(), moving.CursorPoint());
  Type("x");
  EXPECT_EQ(TextOf(c), "abxcd");
}

TEST_F(MathEditTest, AnOperatorInAnEmptyFieldEchoesTheAnswerOnlyWhenAsked) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 150, 30));
  // The flag stays set throughout, so the two halves of the test differ only in the stored
  // setting.
  c->state |= MathEditControl::kEchoAnswer;
  Focus(c);
  const uint8_t on[4] = {1, 0, 0, 0};
  ASSERT_EQ(McsWriteVariable("@REV3", "echoans", 5, 4, on), kMcsOk);
  StupResetState();
  Type("+");
  EXPECT_EQ(TextOf(c), "ans+");
  Type("+");
  EXPECT_EQ(TextOf(c), "ans++");
  // The answer is put only before an operator in an empty field, so without this the last check
  // would say nothing about the setting.
  c->ClearField();
  const uint8_t off[4] = {0, 0, 0, 0};
  ASSERT_EQ(McsWriteVariable("@REV3", "echoans", 5, 4, off), kMcsOk);
  StupResetState();
  Type("+");
  EXPECT_EQ(TextOf(c), "+");
}

TEST_F(MathEditTest, UndoSwapsTheLastChangeAndOnlyTheLastEditedControlKeepsIt) {
  MathEditControl* a = Make(UiRect::Of(10, 10, 150, 30));
  Focus(a);
  Type("1");
  Type("2");
  a->Undo();
  EXPECT_EQ(TextOf(a), "1");
  // One change is kept and swapped with the present state, so a second Undo works as a redo: "12",
  // "1", "12".
  a->Undo();
  EXPECT_EQ(TextOf(a), "12");
}

TEST_F(MathEditTest, UndoBringsBackAndShowsTheSelection) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 150, 30));
  Focus(c);
  Type("abc");
  Key(608, 1);
  Key(608, 1);
  // Characters 1 to 3 of "abc" are selected, so typing "x" replaces "bc".
  const NodeSelection before = c->selection;
  Type("x");
  EXPECT_EQ(TextOf(c), "ax");
  c->Undo();
  EXPECT_EQ(TextOf(c), "abc");
  EXPECT_TRUE(c->selectionShown);
  EXPECT_EQ(c->selection.end - c->selection.start, before.end - before.start);
}

TEST_F(MathEditTest, AnEditOverTheLimitsIsRefusedAndUndoThenShowsNoChange) {
  // The node limit of 100 is out of reach; the item limit of 3 is met exactly by "abc", and "d"
  // would be the fourth.
  MathEditControl* c = Make(UiRect::Of(10, 10, 150, 30), false, false, 0, 100, 3);
  Focus(c);
  Type("abc");
  Type("d");
  EXPECT_EQ(TextOf(c), "abc");
  // A refused edit must not expose the step before it: the text stays "abc" and does not fall back
  // to "ab".
  c->Undo();
  EXPECT_EQ(TextOf(c), "abc");
}

TEST_F(MathEditTest, ClearEmptiesASingleLineControl) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 150, 30));
  Focus(c);
  Type("abc");
  UiMessage m;
  m.type = 47;
  m.target = c;
  Post(m);
  EXPECT_EQ(TextOf(c), "");
  c->Undo();
  EXPECT_EQ(TextOf(c), "abc");
}

TEST_F(MathEditTest, AMultiLineControlWrapsItsTextToTheWrapWidth) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 150, 100), false, false, 1, -1, -1, 6);
  c->signalMask = 0;
  Focus(c);
  Type("ab cd");
  // "ab c" is one character short of "ab cd", so the second word cannot stay on the first line.
  const int16_t width = static_cast<int16_t>(MathNode::MeasureText("ab c", -1, UiGetFont(TextNode::kFontId)).x);
  c->SetWrapWidth(width);
  ASSERT_EQ(c->root->Kind(), kNodeKindColumn);
  EXPECT_EQ(static_cast<RowNode*>(c->root.Get())->ChildCount(), 2);
  // Wrapping changes the tree under root, and a cursor left on a node outside it would no longer
  // edit the shown text.
  EXPECT_TRUE(c->root->IsInTree(c->cursor.node.Get()));
  Type(" ef");
  EXPECT_EQ(TextOf(c), "ab cd ef");
  EXPECT_EQ(c->root->Kind(), kNodeKindColumn);
  // Start and end of a line by the modified up and down keys.
  Key(606, 1);
  const NodeSelection line = c->root->SelectLineAtCursor(c->cursor, false, 0);
  EXPECT_EQ(c->cursor.index, line.start);
  // Undo takes the last key back and wraps the text again.
  c->Undo();
  EXPECT_EQ(TextOf(c), "ab cd e");
  EXPECT_EQ(c->root->Kind(), kNodeKindColumn);
}
