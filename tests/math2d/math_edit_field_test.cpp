// The math edit field: keys and deletion, the edges it hands to its parent,
// read-only taps, content limits, undo, the clipboard and selections dragged
// between fields and within one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/math_edit_field.h"
#include "math2d/edit/math_edit_field_box.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "node_test_util.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// An arrow box that records the keys its field hands on (message 31).
class KeyRecordingBox : public MathEditFieldArrowBox {
 public:
  using MathEditFieldArrowBox::MathEditFieldArrowBox;
  // The key is recorded before the base class sees the message, so it is kept whatever the base
  // does with it. The check on source keeps out commands that reach the box from other senders,
  // such as keys posted by the tests themselves.
  int16_t Message(UiMessage& m) override {
    if (m.type == kUiMsgCommand && m.source == field) keys.push_back(m.data);
    return MathEditFieldArrowBox::Message(m);
  }
  // Codes in the order the field handed them on. A test that expects the field to use its keys
  // itself checks that this stays empty.
  std::vector<int> keys;
};

// Fixture that puts one top-level host on the screen and drives fields below it with messages. The
// helpers empty the message queue before they return, so an expectation on the next line sees the
// finished result.
class FieldTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    host = new UiObject(UiRect::Of(0, 0, 159, 159), 0, 0);
    // The type and the top-level bit are set before Add, so the manager gets the host complete.
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
  }
  // Each box is 14 pixels high from top and runs from x 4 to 150. The default limits of -1 mean no
  // limit, and a test with two boxes places them at different tops so that they do not overlap.
  KeyRecordingBox* Make(int top, int16_t maxNodes = -1, int16_t maxItems = -1, bool readOnly = false, int id = 5) {
    auto* box = new KeyRecordingBox(UiPoint{4, static_cast<int16_t>(top)}, UiPoint{150, static_cast<int16_t>(top + 14)},
                                    0, static_cast<int16_t>(id), readOnly, maxNodes, maxItems, 0);
    host->Add(box, true);
    return box;
  }
  // Goes through the queue as real input does. A message without a target is left to the queue to
  // route, which is why the tests set the focus or start a pen drag first.
  static void Post(UiMessage m) {
    UiGetMessageQueue()->Push(m);
    UiGetMessageQueue()->ProcessPending();
  }
  static void Focus(UiObject* o) {
    UiSetFocus(o);
    UiGetMessageQueue()->ProcessPending();
  }
  // Names no target, so the key goes where the focus leads. A test that wants a key to reach
  // another field has to build the message itself.
  static void Key(int code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(static_cast<uint16_t>(code));
    Post(m);
  }
  static void Type(const char* text) {
    // The cast to uint8_t keeps a byte above 127 from being sign-extended where char is signed:
    // 0xEC would otherwise arrive as 0xFFEC instead of 0x00EC.
    for (const char* p = text; *p; ++p) Key(static_cast<uint8_t>(*p));
  }
  static void Command(MathEditField* f, int code) {
    UiMessage m;
    // The command code is packed into the message type: 3863 gives 136 + 61808 = 61944. The type
    // has 16 bits, so 4087 is the largest code that fits before the cast would wrap.
    m.type = static_cast<uint16_t>(136 + code * 16);
    m.target = f;
    Post(m);
  }
  // Calls the object directly instead of queueing, so neither focus nor routing plays a part. The
  // queue is emptied afterwards for whatever the handler posted.
  static void Send(UiObject* o, uint16_t type) {
    UiMessage m;
    m.type = type;
    m.target = o;
    o->Message(m);
    UiGetMessageQueue()->ProcessPending();
  }
  // Takes screen coordinates, so callers add clientRect to positions inside a field. Without a
  // target the system picks the receiver, and during a drag that lets the messages follow the
  // pen's holder.
  static void Pen(uint16_t type, int x, int y, UiObject* target = nullptr) {
    UiMessage m;
    m.type = type;
    m.target = target;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    Post(m);
  }
  // Linear writes structure as text: a fraction is ((2)/(3)), an empty slot is (), a matrix is
  // [[a,b],[c,d]]. Comparing these strings therefore checks the shape of the tree as well as its
  // characters.
  static std::string TextOf(const MathEditField* f) { return Linear(f->root); }
  // The mode the next input meets.
  static int NextModeKind(const MathEditField* f) { return f->PendingMode() ? f->PendingMode()->Kind() : f->ModeKind(); }
  static MatrixGrid* FirstGrid(MathNode* root) {
    struct Find : NodeVisitor {
      int32_t Test(MathNode* n) override {
        // Test returns the same 0 whether or not it finds a grid, so the check on grid is what
        // keeps the first match. The result stays null for a tree without a matrix.
        if (n->Kind() == kNodeKindMatrix && !grid) grid = static_cast<MatrixGrid*>(n);
        return 0;
      }
      MatrixGrid* grid = nullptr;
    } find;
    find.Visit(root);
    return find.grid;
  }
  // Starts a pen drag of a's selection: down inside it, a move beside.
  static void GrabSelection(MathEditField* a) {
    // selectionBox is relative to the client area and means something only while a selection is
    // shown. The middle is used so that the press lands inside even a box one letter wide.
    const int x = a->clientRect.left + (a->selectionBox.left + a->selectionBox.right) / 2;
    const int y = a->clientRect.top + (a->selectionBox.top + a->selectionBox.bottom) / 2;
    Pen(kUiMsgPenDown, x, y);
    // The move repeats the point of the press. The tests expect mode 2, a selection held by the
    // pen, after this second message.
    Pen(kUiMsgPenMove, x, y);
  }

  UiObject* host = nullptr;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(FieldTest, BackspaceAfterAFractionSelectsItAndASecondBackspaceDeletesIt) {
  KeyRecordingBox* box = Make(10);
  MathEditField* f = box->field;
  Focus(f);
  // Mode 0 is that of a focused field ready for typing. Later tests also meet 2, while the pen
  // holds a selection, and 3, in a field without the focus.
  ASSERT_EQ(f->ModeKind(), 0);
  ASSERT_TRUE(f->SetExpression(RowOf({Text("1+"), Frac("2", "3")})));
  // With the cursor right behind the fraction, the backspace meets a whole template instead of a
  // character. It then only selects, so a large piece is not lost to a single key.
  f->CursorToEnd(true);
  Key(8);
  EXPECT_TRUE(f->selectionShown);
  EXPECT_EQ(TextOf(f), "1+((2)/(3))");
  EXPECT_EQ(Linear(f->selection.Copy()), "((2)/(3))");
  Key(8);
  EXPECT_FALSE(f->selectionShown);
  EXPECT_EQ(TextOf(f), "1+");
  EXPECT_EQ(f->ModeKind(), 0);
  // Plain text goes a character at a time.
  Key(8);
  EXPECT_EQ(TextOf(f), "1");
  // The three backspaces all had something to act on. One with nothing before the cursor would
  // have been handed to the box, as the next test shows.
  EXPECT_TRUE(box->keys.empty());
}

TEST_F(FieldTest, KeysAtTheEdgesGoToTheParentWithTheirCode) {
  KeyRecordingBox* box = Make(10);
  MathEditField* f = box->field;
  Focus(f);
  Type("ab");
  f->CursorToStart(true);
  // At the start, these three keys have nowhere to go inside the field; at the end the same holds
  // for 600, 609 and 607. The comparison below also fixes the order and that each key is handed on
  // once.
  Key(8);
  Key(608);
  Key(606);
  f->CursorToEnd(true);
  Key(600);
  Key(609);
  Key(607);
  EXPECT_EQ(box->keys, (std::vector<int>{8, 608, 606, 600, 609, 607}));
  EXPECT_EQ(TextOf(f), "ab");
  // A key the field does not use goes on at once.
  Key(700);
  EXPECT_EQ(box->keys.back(), 700);
}

TEST_F(FieldTest, AfterSelectAllLeftAndRightGoToTheEndsInOneStep) {
  KeyRecordingBox* box = Make(10);
  MathEditField* f = box->field;
  Focus(f);
  ASSERT_TRUE(f->SetExpression(RowOf({Text("12+"), Frac("a", "b"), Text("-c")})));
  for (int key : {608, 609}) {
    // Message 16616 selects everything. The kAllSelected option has to be set as well as the
    // selection, because it is what makes the next arrow jump instead of extending.
    Send(f, 16616);
    ASSERT_TRUE(f->selectionShown);
    ASSERT_TRUE(f->options & MathEditField::kAllSelected);
    Key(key);
    EXPECT_FALSE(f->selectionShown);
    // The cursor must name the root itself and not a text or a fraction slot inside it, since
    // index is compared with the root's own range.
    EXPECT_TRUE(f->cursor.Names(f->root.Get()));
    EXPECT_EQ(f->cursor.index, key == 608 ? 0 : f->root->itemCount);
    EXPECT_EQ(NextModeKind(f), 0);
  }
  // Without everything selected, left and right extend the selection.
  f->CursorToStart(true);
  // Selecting from 0 to 1 covers the 1 of 12+. The right key then moves the end to 2, so the
  // selection covers 12 and the key is used up by the field.
  f->SelectTo(NodePosition(f->root, 1));
  Key(609);
  EXPECT_TRUE(f->selectionShown);
  EXPECT_EQ(f->selectionEnd.index, 2);
  EXPECT_TRUE(box->keys.empty());
}

TEST_F(FieldTest, ATapOnAReadOnlyFieldSelectsAllOfItAndCopyTakesIt) {
  // The field is read-only and is not given the focus, so the tap alone has to produce the
  // selection.
  KeyRecordingBox* box = Make(10, -1, -1, true);
  MathEditField* f = box->field;
  ASSERT_TRUE(f->SetExpression(RowOf({Text("x="), Frac("1", "2")})));
  const int x = f->clientRect.left + 2, y = f->clientRect.top + 3;
  Pen(kUiMsgPenDown, x, y);
  Pen(kUiMsgPenUp, x, y);
  ASSERT_TRUE(f->selectionShown);
  EXPECT_EQ(f->selection.start, 0);
  EXPECT_EQ(f->selection.end, f->root->itemCount);
  Send(f, kUiMsgCopy);
  ClipItem* item = UiGetObjectManager()->GetClipboardItem();
  ASSERT_NE(item, nullptr);
  NodeRef copied;
  item->GetMath(&copied);
  EXPECT_EQ(Linear(copied), "x=((1)/(2))");
  // Nothing edits it.
  Type("9");
  Key(8);
  Send(f, kUiMsgCut);
  Command(f, 3863);
  EXPECT_EQ(TextOf(f), "x=((1)/(2))");
}

TEST_F(FieldTest, AnEditOverALimitIsUndoneAtOnceAndANegativeLimitNeverRefuses) {
  // fractionFits tells whether the fraction template 3863 is accepted after the typing. A negative
  // value in either limit switches off both: the third case types four characters against a
  // maxItems of 0.
  struct Case {
    int16_t maxNodes, maxItems;
    const char* typed;
    bool fractionFits;
    const char* expected;
  };
  const Case cases[] = {
      {50, 3, "abcd", true, "abc"},    // the fourth character is one too many
      {1, 50, "abcd", false, "abcd"},  // one text node; a fraction is more
      {-1, 0, "abcd", true, "abcd"},   // a negative limit lets everything through
      {2, -1, "abcd", true, "abcd"},
  };
  int top = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + std::to_string(c.maxNodes) + "/" + std::to_string(c.maxItems));
    MathEditField* f = Make(top, c.maxNodes, c.maxItems)->field;
    // Steps of 20 keep the 14-pixel boxes apart, since the boxes of earlier cases stay on the
    // host.
    top += 20;
    Focus(f);
    Type(c.typed);
    EXPECT_EQ(TextOf(f), c.expected);
    Command(f, 3863);
    // A refused template leaves the text as it was, so a changed text has to coincide with
    // fractionFits. In the first case the fraction must fit although abc already uses the three
    // items.
    EXPECT_EQ(TextOf(f) != c.expected, c.fractionFits) << TextOf(f);
    NodeCounts counts;
    f->root->CountNodes(&counts);
    // The totals are compared only when neither limit is negative, because otherwise no limit is
    // in force.
    if (c.maxNodes >= 0 && c.maxItems >= 0) {
      EXPECT_LE(counts.nodeCount, c.maxNodes);
      EXPECT_LE(counts.itemTotal, c.maxItems);
    }
    // A refused edit is taken back after it was made, so the cursor must end on a node of the
    // current tree and not on one that went with the edit.
    EXPECT_TRUE(f->root->IsInTree(f->cursor.node.Get()));
  }
}

TEST_F(FieldTest, UndoTwiceRestoresTheStateBeforeTheFirstUndo) {
  MathEditField* f = Make(10)->field;
  Focus(f);
  Type("ab");
  // The template leaves the cursor in the numerator, so the c typed next lands there and gives
  // ab((c)/()).
  Command(f, 3863);
  Type("c");
  const std::string edited = TextOf(f);
  ASSERT_EQ(edited, "ab((c)/())");
  // Takes back just the last edit, the typed c. The second Undo swaps the edited state in again
  // instead of going further back to ab.
  f->Undo();
  EXPECT_EQ(TextOf(f), "ab(()/())");
  f->Undo();
  EXPECT_EQ(TextOf(f), edited);
  EXPECT_TRUE(f->root->IsInTree(f->cursor.node.Get()));
  // The redone tree is the field's own: editing it leaves the snapshot alone.
  Type("d");
  EXPECT_EQ(TextOf(f), "ab((cd)/())");
  // If the redone tree were shared with the snapshot, the d would have entered both and this Undo
  // would still show cd.
  f->Undo();
  EXPECT_EQ(TextOf(f), edited);
}

TEST_F(FieldTest, CutAndPasteMoveTheSelectionAndATextPastesItsFirstLine) {
  MathEditField* f = Make(10)->field;
  Focus(f);
  Type("abc");
  f->CursorToStart(true);
  // Positions 0 to 2 cover ab, so the cut leaves c. Pasting behind it gives cab, which shows that
  // the cut filled the clipboard.
  f->SelectTo(NodePosition(f->root, 2));
  Send(f, kUiMsgCut);
  EXPECT_EQ(TextOf(f), "c");
  f->CursorToEnd(true);
  Send(f, kUiMsgPaste);
  EXPECT_EQ(TextOf(f), "cab");
  // The paste stops at the line break: x+1 is inserted and the y is dropped.
  UiGetObjectManager()->SetClipboardText("x+1\ny");
  Send(f, kUiMsgPaste);
  EXPECT_EQ(TextOf(f), "cabx+1");
  // No item, an empty tree or an empty text leave the field as it is.
  UiGetObjectManager()->SetClipboardItem(nullptr, false);
  Send(f, kUiMsgPaste);
  EXPECT_EQ(TextOf(f), "cabx+1");
  UiGetObjectManager()->SetClipboardItem(new ClipMathItem(Text("")), false);
  Send(f, kUiMsgPaste);
  EXPECT_EQ(TextOf(f), "cabx+1");
  UiGetObjectManager()->SetClipboardText("");
  Send(f, kUiMsgPaste);
  EXPECT_EQ(TextOf(f), "cabx+1");
  EXPECT_TRUE(f->root->IsInTree(f->cursor.node.Get()));
  // Clear empties the field; Undo brings it back.
  Send(f, 47);
  EXPECT_EQ(TextOf(f), "");
  f->Undo();
  EXPECT_EQ(TextOf(f), "cabx+1");
}

TEST_F(FieldTest, ASelectionDraggedIntoAnotherFieldIsCopiedAndWithinItsFieldMoved) {
  MathEditField* a = Make(10)->field;
  MathEditField* b = Make(50, -1, -1, false, 6)->field;
  // b is filled first so that a has the focus last and b is inactive when the drag reaches it.
  Focus(b);
  Type("12");
  Focus(a);
  Type("xy");
  a->CursorToStart(true);
  a->SelectTo(NodePosition(a->root, 1));
  ASSERT_TRUE(a->selectionShown);
  GrabSelection(a);
  ASSERT_EQ(a->ModeKind(), 2);
  // While it holds the selection, a receives the pen messages, so the untargeted move below still
  // goes to it although the point lies over b.
  EXPECT_TRUE(UiIsPenTarget(a));
  // The pen leaves the first field (message 19 from the toolkit), enters
  // the second (18) and is let go after its text.
  const int bx = b->clientRect.left + b->root->bounds.right, by = b->clientRect.top + 3;
  Pen(kUiMsgPenMove, bx, by);
  Pen(kUiMsgPenEnter, bx, by, b);
  Pen(kUiMsgPenMove, bx, by);
  Pen(kUiMsgPenUp, bx, by);
  EXPECT_EQ(TextOf(b), "12x");
  EXPECT_EQ(TextOf(a), "xy");
  // The drop moves the focus to the receiving field: b becomes ready for typing and a goes to the
  // inactive mode 3.
  EXPECT_EQ(b->ModeKind(), 0);
  EXPECT_EQ(a->ModeKind(), 3);
  // Neither field may keep the input after the pen is lifted, or the drag would not have ended.
  EXPECT_FALSE(a->status & kUiInputOwner);
  EXPECT_FALSE(b->status & kUiInputOwner);
  // Within its own field the selection moves.
  Focus(a);
  a->CursorToStart(true);
  a->SelectTo(NodePosition(a->root, 1));
  GrabSelection(a);
  ASSERT_EQ(a->ModeKind(), 2);
  // One pixel inside the right edge is still within a's content. The x dropped there is taken out
  // of its old place, so xy becomes yx and not xyx.
  const int end = a->clientRect.left + a->root->bounds.right - 1, ay = a->clientRect.top + 3;
  Pen(kUiMsgPenMove, end, ay);
  Pen(kUiMsgPenUp, end, ay);
  EXPECT_EQ(TextOf(a), "yx");
  EXPECT_EQ(TextOf(b), "12x");
  // Let go inside the selection itself: the selection goes, nothing moves.
  a->CursorToStart(true);
  a->SelectTo(NodePosition(a->root, 1));
  GrabSelection(a);
  const int inside = a->clientRect.left + (a->selectionBox.left + a->selectionBox.right) / 2;
  Pen(kUiMsgPenUp, inside, ay);
  EXPECT_EQ(TextOf(a), "yx");
  EXPECT_FALSE(a->selectionShown);
  // The change of mode may still be pending after the pen is lifted, so the test asks for the mode
  // that the next input will meet.
  EXPECT_EQ(NextModeKind(a), 0);
}

TEST_F(FieldTest, ADraggedMatrixIsNeverNestedInAMatrixCell) {
  MathEditField* a = Make(10)->field;
  KeyRecordingBox* boxB = Make(60, -1, -1, false, 6);
  MathEditField* b = boxB->field;
  Focus(b);
  ASSERT_TRUE(b->SetExpression(NodeRef(new BracketNode(Grid(2, 2, {"a", "b", "c", "d"})))));
  Focus(a);
  ASSERT_TRUE(a->SetExpression(RowOf({Text("1+"), NodeRef(new BracketNode(Grid(1, 1, {"m"})))})));
  // The selection holds text and a matrix together. Dropping it on a cell would place a matrix
  // inside a matrix, so the drop is refused and both fields keep their content.
  Send(a, 16616);
  GrabSelection(a);
  ASSERT_EQ(a->ModeKind(), 2);
  MatrixGrid* g = FirstGrid(b->root.Get());
  ASSERT_NE(g, nullptr);
  // The rectangle is copied, so it stays usable even if the drop replaces the grid it came from.
  const UiRect cell = g->GetCell(0, 0)->bounds;
  const int bx = b->clientRect.left + cell.left, by = b->clientRect.top + cell.top + 2;
  Pen(kUiMsgPenEnter, bx, by, b);
  Pen(kUiMsgPenUp, bx, by);
  EXPECT_EQ(TextOf(b), "[[a,b],[c,d]]");
  EXPECT_EQ(TextOf(a), "1+[[m]]");
  // The refused drop leaves the second field ready for the next one.
  EXPECT_EQ(b->PendingMode() ? b->PendingMode()->Kind() : b->ModeKind(), 3);
  // A matrix alone goes into the cells it lands on.
  Focus(a);
  ASSERT_TRUE(a->SetExpression(NodeRef(new BracketNode(Grid(1, 2, {"p", "q"})))));
  Send(a, 16616);
  GrabSelection(a);
  ASSERT_EQ(a->ModeKind(), 2);
  // The grid is looked up again because the first drop may have changed the tree, and a pointer
  // kept from before could be stale.
  g = FirstGrid(b->root.Get());
  const UiRect cell10 = g->GetCell(1, 0)->bounds;
  const int cx = b->clientRect.left + cell10.left, cy = b->clientRect.top + cell10.top + 2;
  EXPECT_EQ(b->ModeKind(), 3);
  Pen(kUiMsgPenEnter, cx, cy, b);
  // Entering with the pen down gives b the input, so the untargeted pen-up that follows goes to b
  // and not to a.
  EXPECT_TRUE(b->status & kUiInputOwner);
  Pen(kUiMsgPenUp, cx, cy);
  EXPECT_EQ(Linear(b->cursor.node), "p");
  // The 1 by 2 matrix lands on the cell in row 1, column 0 and overwrites c and d with p and q.
  // The cursor ends in the cell where the drop happened.
  EXPECT_EQ(TextOf(b), "[[a,b],[p,q]]");
}

TEST_F(FieldTest, TheTemplateKeysAreTheEditControlsCodes) {
  MathEditField* f = Make(10)->field;
  Focus(f);
  for (int code = 3862; code <= 3899; ++code) {
    // The range has 38 codes: 3862 to 3880 and 3890 to 3899 are templates, and the nine from 3881
    // to 3889 are not.
    const bool known = (code <= 3880) || code >= 3890;
    // Emptying the field for each code makes any text afterwards proof that this code inserted
    // something.
    f->SetText(MbString());
    f->CursorToStart(true);
    InputRecord r;
    r.kind = kInputSignal;
    r.code = code;
    // OnCommand is called directly because its return value, 1 for used and 0 for not used, would
    // be lost through the queue.
    EXPECT_EQ(f->OnCommand(r), known ? 1 : 0) << code;
    EXPECT_EQ(TextOf(f).empty(), !known) << code;
  }
  // Around a selection the template takes it as content.
  f->SetText(MbString("xy"));
  f->CursorToStart(true);
  f->SelectTo(NodePosition(f->root, 2));
  Command(f, 3869);
  EXPECT_EQ(TextOf(f), "(xy)");
}

TEST_F(FieldTest, BadPenPointsAndKeysOfAnyValueLeaveAValidField) {
  MathEditField* f = Make(10)->field;
  Focus(f);
  Type("a+b");
  // Holds both ends of the 16-bit coordinate range and points around the box. Pressing at x, y and
  // moving to y, x gives 36 drags, most of them leaving the field.
  const int points[] = {-32768, -1, 0, 5, 150, 32767};
  for (int x : points) {
    for (int y : points) {
      Pen(kUiMsgPenDown, x, y, f);
      Pen(kUiMsgPenMove, y, x, f);
      Pen(kUiMsgPenUp, x, y, f);
      EXPECT_TRUE(f->root->IsInTree(f->cursor.node.Get()));
    }
  }
  for (int code : {0, 1, 27, 127, 255, 256, 601, 999, 0xEBFF, 0xEC00, 0xEEFF, 0xEF00, 0xFFFF}) Key(code);
  EXPECT_TRUE(f->root->IsInTree(f->cursor.node.Get()));
  EXPECT_LE(f->cursor.index, f->cursor.node->itemCount);
  // Each press above was followed by a lift, so the field must have given the input back.
  EXPECT_FALSE(f->status & kUiInputOwner);
}

TEST_F(FieldTest, AKeySentToAFieldWithoutTheFocusLeavesItInactive) {
  MathEditField* a = Make(10)->field;
  MathEditField* b = Make(50, -1, -1, false, 6)->field;
  Focus(b);
  Type("xy");
  Focus(a);
  ASSERT_EQ(b->ModeKind(), 3);
  // Selecting works without the focus, so the keys below meet a selection that z or a backspace
  // could replace or delete.
  Send(b, 16616);
  ASSERT_TRUE(b->selectionShown);
  for (int code : {608, int{'z'}, 8}) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(static_cast<uint16_t>(code));
    m.target = b;
    Post(m);
    // Looks at a pending mode too, so a key that only prepares b to become active is also caught.
    EXPECT_EQ(NextModeKind(b), 3) << code;
  }
  EXPECT_EQ(TextOf(b), "xy");
  // So a pen pressed on it later asks for the focus first.
  const int x = b->clientRect.left + 1, y = b->clientRect.top + 3;
  Pen(kUiMsgPenDown, x, y);
  Pen(kUiMsgPenUp, x, y);
  EXPECT_TRUE(b->status & kUiFocusChain);
  EXPECT_FALSE(a->status & kUiInputOwner);
  EXPECT_FALSE(b->status & kUiInputOwner);
}

TEST_F(FieldTest, AMatrixPastedOverTheCellThatHoldsTheCursorKeepsTheCursorInTheTree) {
  MathEditField* f = Make(10)->field;
  Focus(f);
  NodeRef grid = Grid(1, 2, {"a", "b"});
  NodeRef cell = RowOf({Text("c+"), Frac("1", "2")});
  // The first cell becomes c+ and a fraction, so a cursor in the numerator lies several levels
  // below the cell.
  static_cast<MatrixGrid*>(grid.Get())->SetCell(0, 0, cell);
  ASSERT_TRUE(f->SetExpression(NodeRef(new BracketNode(grid))));
  struct FindOne : NodeVisitor {
    int32_t Test(MathNode* n) override {
      // Linear of a text node is its plain characters, so this finds the numerator 1 and not the
      // row around it.
      if (!hit && n->Kind() == kNodeKindText && Linear(n) == "1") hit = n;
      return 0;
    }
    MathNode* hit = nullptr;
  } find;
  find.Visit(f->root.Get());
  ASSERT_NE(find.hit, nullptr);
  f->SetCursor(NodePosition(find.hit, 1));
  UiGetObjectManager()->SetClipboardItem(new ClipMathItem(NodeRef(new BracketNode(Grid(1, 1, {"p"})))), false);
  // The pasted 1 by 1 matrix replaces the whole first cell, and with it the node the cursor named.
  // The cursor has to be moved to a node that is still in the tree.
  Send(f, kUiMsgPaste);
  EXPECT_EQ(TextOf(f), "[[p,b]]");
  EXPECT_TRUE(f->root->IsInTree(f->cursor.node.Get()));
  Type("q");
  EXPECT_TRUE(f->root->IsInTree(f->cursor.node.Get()));
}

TEST_F(FieldTest, APenDraggedPastTheBoxAutoScrollsTheSelectionUntilItIsLifted) {
  KeyRecordingBox* box = Make(10);
  MathEditField* f = box->field;
  Focus(f);
  // Sixty digits are far wider than the box, so there is hidden text to scroll to.
  std::string wide(60, '8');
  ASSERT_TRUE(f->SetText(MbString(wide.c_str())));
  // Brings the content back to its left limit, so that the drag starts at the first digit and can
  // scroll right.
  Key(602);
  ASSERT_EQ(f->realRect.left, box->leftLimit);
  const int y = f->clientRect.top + 3;
  Pen(kUiMsgPenDown, f->clientRect.left + 1, y);
  Pen(kUiMsgPenMove, box->clientRect.right + 3, y);
  ASSERT_TRUE(f->options & MathEditField::kScrollRight);
  EXPECT_TRUE(f->options & MathEditField::kScrollSelects);
  const int16_t before = f->realRect.left;
  // No pen message is sent here; the timer alone has to scroll and extend the selection, as it
  // does while a real pen rests outside the box.
  for (int i = 0; i < 30; ++i) {
    UiGetMessageQueue()->Tick();
    UiGetMessageQueue()->ProcessPending();
  }
  EXPECT_TRUE(f->selectionShown);
  // Scrolling right moves the content to the left, so its left edge has to fall.
  EXPECT_LT(f->realRect.left, before);
  EXPECT_GT(f->selectionEnd.index, 10);
  Pen(kUiMsgPenUp, box->clientRect.right + 3, y);
  EXPECT_FALSE(f->AutoScrolling());
  // The timer must be gone along with the options, or the next ticks would go on scrolling.
  EXPECT_EQ(UiGetMessageQueue()->FindTimer(f, MathEditField::kAutoScrollTimer), nullptr);
  EXPECT_FALSE(f->status & kUiInputOwner);
  // A pen that leaves the band above and below the box gives the pen up.
  Pen(kUiMsgPenDown, f->clientRect.left + 1, y);
  Pen(kUiMsgPenMove, f->clientRect.left + 1, y + 60);
  EXPECT_FALSE(f->status & kUiInputOwner);
  EXPECT_FALSE(f->AutoScrolling());
  // The lift arrives after the field has already given the pen up, and completes the press for the
  // tests' pen.
  Pen(kUiMsgPenUp, f->clientRect.left + 1, y + 60);
}

TEST_F(FieldTest, TheCursorStateOfMessage51PutsTheCursorAndSelectionBack) {
  MathEditField* f = Make(10)->field;
  Focus(f);
  Type("abcd");
  f->SetCursor(NodePosition(f->root, 1));
  f->SelectTo(NodePosition(f->root, 3));
  // The field answers message 51 by storing a state object in this slot. The test owns that object
  // and deletes it after Restore.
  ModalResultSlot slot;
  UiMessage m;
  m.type = 51;
  m.target = f;
  m.SetPointer(&slot);
  // Sent directly, because the answer is read on the next line and the slot lives on this stack
  // frame.
  f->Message(m);
  ASSERT_NE(slot.object, nullptr);
  f->CursorToEnd(true);
  ASSERT_FALSE(f->selectionShown);
  slot.object->Restore();
  EXPECT_TRUE(f->selectionShown);
  EXPECT_EQ(f->selection.start, 1);
  EXPECT_EQ(f->selection.end, 3);
  delete slot.object;
  // The caret rectangle of message 61 is the selection end's.
  UiMessage caret;
  caret.type = 61;
  caret.target = f;
  EXPECT_EQ(f->Message(caret), 1);
  EXPECT_EQ(caret.Rect(), f->CaretRect());
}

TEST_F(FieldTest, TakeTailCutsFromTheCursorAndTheTextFontToggles) {
  MathEditField* f = Make(10)->field;
  Focus(f);
  Type("abcd");
  // The cursor behind the a splits abcd: bcd is returned and only a stays. The cut counts as one
  // edit, so a single Undo restores it.
  f->SetCursor(NodePosition(f->root, 1));
  NodeRef tail = f->TakeTail();
  ASSERT_TRUE(tail.Raw());
  EXPECT_EQ(Linear(tail), "bcd");
  EXPECT_EQ(TextOf(f), "a");
  f->Undo();
  EXPECT_EQ(TextOf(f), "abcd");
  EXPECT_FALSE(f->UsesLargeFont());
  f->ToggleTextFont();
  EXPECT_TRUE(f->UsesLargeFont());
  f->ToggleTextFont();
  EXPECT_FALSE(f->UsesLargeFont());
  // Inside a template the cursor does not lie in the root: no tail.
  Command(f, 3869);
  EXPECT_FALSE(f->TakeTail().Raw());
}
