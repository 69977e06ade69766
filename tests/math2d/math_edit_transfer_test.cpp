// Expressions in and out of the math edit control: whole trees and texts,
// the command text, the clipboard and selections dragged between controls.
#include <gtest/gtest.h>

#include <string>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"
#include "node_test_util.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// Tests build one or two controls in a plain top-level host and move content by three routes:
// direct calls such as SetText, edit messages handed straight to a control, and pen messages
// through the queue for drags between controls. Results are compared as linear text. The clipboard
// belongs to the object manager, so an item set by one step is still there for later pastes.
class TransferTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    host = new UiObject(UiRect::Of(0, 0, 159, 159), 0, 0);
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
  }
  // Limits default to -1. Tests with two controls give the second one id 6, so that the ids
  // differ.
  MathEditControl* Make(const UiRect& r, int lineMode = 0, int16_t maxNodes = -1, int16_t maxItems = -1,
                        int16_t id = 5) {
    auto* c = new MathEditControl(r, false, id, false, lineMode, maxNodes, maxItems);
    host->Add(c, true);
    return c;
  }
  static void Post(UiMessage m) {
    UiGetMessageQueue()->Push(m);
    UiGetMessageQueue()->ProcessPending();
  }
  // The queue is emptied so that the focus has settled before Type() sends characters, which carry
  // no target.
  static void Focus(UiObject* c) {
    UiSetFocus(c);
    UiGetMessageQueue()->ProcessPending();
  }
  static void Type(const char* text) {
    for (const char* p = text; *p; ++p) {
      UiMessage m;
      m.type = kUiMsgCommand;
      m.SetCommand(static_cast<uint8_t>(*p));
      Post(m);
    }
  }
  // With no target given, the queue's own routing decides who gets the message. The drags below
  // name a target just for the enter message, to tell the system which control the pen has
  // reached.
  static void Pen(uint16_t type, int x, int y, UiObject* target = nullptr) {
    UiMessage m;
    m.type = type;
    m.target = target;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    Post(m);
  }
  // Calls the control directly, past the queue and the focus, so the edit is finished on return.
  static void Send(MathEditControl* c, uint16_t type) {
    UiMessage m;
    m.type = type;
    m.target = c;
    c->Message(m);
  }
  static NodeRef Bracketed(int rows, int cols, std::initializer_list<const char*> texts) {
    return NodeRef(new BracketNode(Grid(rows, cols, texts)));
  }
  // Gives the first matrix in visiting order or null. The pointer is good for the current tree, so
  // it is fetched again after a paste.
  static MatrixGrid* FirstGrid(MathNode* root) {
    struct Find : NodeVisitor {
      int32_t Test(MathNode* n) override {
        if (n->Kind() == kNodeKindMatrix && !grid) grid = static_cast<MatrixGrid*>(n);
        return 0;
      }
      MatrixGrid* grid = nullptr;
    } find;
    find.Visit(root);
    return find.grid;
  }
  // The number of matrices the command text shows.
  static int Brackets(MathEditControl* c) {
    const std::string text = Linear(c->root);
    int count = 0;
    // The search moves on by two characters after each hit, so the pairs do not overlap:
    // [[a,b],[c,d]] counts 1, and a matrix in the first cell, as in [[[[m]],b]], counts 2.
    for (size_t at = text.find("[["); at != std::string::npos; at = text.find("[[", at + 2)) ++count;
    return count;
  }
  static std::string TextOf(const MathEditControl* c) { return Linear(c->root); }

  UiObject* host = nullptr;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(TransferTest, SetExpressionRaisesTheLimitsOnlyWhenAskedAndRefusesWithoutChange) {
  // Limits of 2 nodes and 3 items: ab fits, the row with a fraction does not.
  MathEditControl* c = Make(UiRect::Of(4, 10, 150, 40), 0, 2, 3);
  Focus(c);
  Type("ab");
  const NodeRef big = RowOf({Text("x+"), Frac("12", "345")});
  NodeCounts counts;
  big->CountNodes(&counts);
  // Makes sure the tree really breaks the limit, as otherwise the refusal below would prove
  // nothing.
  ASSERT_GT(counts.nodeCount, 2);
  EXPECT_FALSE(c->SetExpression(big, false));
  EXPECT_EQ(TextOf(c), "ab");
  EXPECT_EQ(c->maxNodes, 2);
  // An empty reference is refused even when raising the limits is allowed.
  EXPECT_FALSE(c->SetExpression(NodeRef(), true));
  EXPECT_EQ(TextOf(c), "ab");
  ASSERT_TRUE(c->SetExpression(big, true));
  EXPECT_EQ(TextOf(c), "x+((12)/(345))");
  EXPECT_GE(c->maxNodes, counts.nodeCount);
  EXPECT_GE(c->maxItems, counts.itemTotal);
  EXPECT_TRUE(c->root->IsInTree(c->cursor.node.Get()));
  // A tree too wide to draw is refused whole.
  std::string wide(6000, 'W');
  const int16_t nodes = c->maxNodes, items = c->maxItems;
  // Raising is allowed here, so it is the width that causes the refusal and not the limits.
  EXPECT_FALSE(c->SetExpression(Text(wide.c_str()), true));
  EXPECT_EQ(TextOf(c), "x+((12)/(345))");
  // The limits it would have raised stay as they were.
  EXPECT_EQ(c->maxNodes, nodes);
  EXPECT_EQ(c->maxItems, items);
}

TEST_F(TransferTest, SetTextKeepsALongTextAsOneUnparsedNodeAndGetTextMarksTheSelection) {
  MathEditControl* c = Make(UiRect::Of(4, 10, 150, 40));
  Focus(c);
  std::string text;
  // This gives 300 * 4 = 1200 characters, and the three unclosed brackets bring it to 1203. The
  // text must survive unchanged in a single text node.
  for (int i = 0; i < 300; ++i) text += "x^2+";
  text += "(((";
  ASSERT_TRUE(c->SetText(MbString(text.c_str()), false));
  EXPECT_EQ(c->root->Kind(), kNodeKindText);
  EXPECT_EQ(TextOf(c), text);
  c->SetText(MbString("a+b*c"), false);
  // Positions count the gaps between characters, so 2 to 5 in a+b*c covers b*c.
  c->SetCursor(NodePosition(c->root, 2));
  c->SelectTo(NodePosition(c->root, 5));
  ASSERT_TRUE(c->selectionShown);
  MbString out;
  // The flag asks for the selection to be written as select(...); with false the same line comes
  // out plain.
  c->GetText(&out, true);
  EXPECT_STREQ(out.Text(), "a+select(b*c)");
  c->GetText(&out, false);
  EXPECT_STREQ(out.Text(), "a+b*c");
  MathEditControlGetText(c, &out);
  EXPECT_STREQ(out.Text(), "a+b*c");
  // A null control empties the output, which still held a+b*c from the call before.
  MathEditControlGetText(nullptr, &out);
  EXPECT_STREQ(out.Text(), "");
  c->SetCursorAtTextOffset(3, true);
  EXPECT_EQ(c->cursor.index, 3);
  // An offset far past the end must still leave the cursor on a node of the tree.
  c->SetCursorAtTextOffset(99999, true);
  EXPECT_TRUE(c->root->IsInTree(c->cursor.node.Get()));
}

TEST_F(TransferTest, CutCopyAndPasteGoThroughTheOneClipboardItem) {
  MathEditControl* c = Make(UiRect::Of(4, 10, 150, 40));
  Focus(c);
  Type("abc");
  c->SetCursor(NodePosition(c->root, 1));
  c->SelectTo(NodePosition(c->root, 3));
  // In this test 33 cuts, 34 copies and 35 pastes. Positions 1 to 3 of abc hold bc, so the cut
  // leaves a.
  Send(c, 33);
  EXPECT_EQ(TextOf(c), "a");
  Send(c, 35);
  // The second paste shows that the item stays on the clipboard: a becomes abc and then abcbc.
  // Undo takes back just the last of the two.
  Send(c, 35);
  EXPECT_EQ(TextOf(c), "abcbc");
  c->Undo();
  EXPECT_EQ(TextOf(c), "abc");
  // A read-only control copies but takes no cut or paste.
  c->SelectAll();
  Send(c, 34);
  c->SetReadOnly(true);
  Send(c, 33);
  Send(c, 35);
  c->SetReadOnly(false);
  EXPECT_EQ(TextOf(c), "abc");
  // A text item comes in as text.
  UiGetObjectManager()->SetClipboardText("+1");
  // The whole text is still selected from the copy above, so the cursor goes to the end first to
  // have the paste add to the text.
  c->CursorToEnd();
  Send(c, 35);
  EXPECT_EQ(TextOf(c), "abc+1");
}

TEST_F(TransferTest, AMatrixPastedOverSelectedCellsFillsThemAndOutsideComesInBracketed) {
  MathEditControl* c = Make(UiRect::Of(4, 10, 150, 100));
  Focus(c);
  ASSERT_TRUE(c->SetExpression(Bracketed(3, 3, {"a", "b", "c", "d", "e", "f", "g", "h", "i"}), false));
  MatrixGrid* g = FirstGrid(c->root.Get());
  // The block covers e and f, one row of two cells.
  NodePosition from(g->GetCell(1, 1), 0), to(g->GetCell(1, 2), 1);
  NodeSelection block;
  c->root->SelectionBetween(&from, &to, &block);
  ASSERT_EQ(block.node->Kind(), kNodeKindGridBlock);
  // A shown cell block is set up by hand: the cursor holds the start, selectionEnd the other end,
  // and the two flags make both count.
  c->cursor = from;
  c->cursorShown = true;
  c->selection = block;
  c->selectionEnd = to;
  c->selectionShown = true;
  UiGetObjectManager()->SetClipboardItem(new ClipMathItem(Bracketed(2, 2, {"p", "q", "r", "s"})), false);
  Send(c, 35);
  // The clipboard holds two rows but the block has one, so p and q replace e and f, and r and s
  // are left out.
  EXPECT_EQ(TextOf(c), "[[a,b,c],[d,p,q],[g,h,i]]");
  EXPECT_EQ(Brackets(c), 1);
  // Inside a cell with nothing selected, a matrix fills the cells from there on.
  g = FirstGrid(c->root.Get());
  // Starting at the last cell, just p has a place. The matrix does not grow to take q, r and s.
  c->SetCursor(NodePosition(g->GetCell(2, 2), 0));
  Send(c, 35);
  EXPECT_EQ(TextOf(c), "[[a,b,c],[d,p,q],[g,h,p]]");
  EXPECT_EQ(Brackets(c), 1);
  // Outside every matrix: a bracketed copy.
  c->SetText(MbString("x+"), false);
  // The same clipboard item is used for the third time, now where there is no matrix to fill, so
  // it arrives with its brackets.
  c->CursorToEnd();
  Send(c, 35);
  EXPECT_EQ(TextOf(c), "x+[[p,q],[r,s]]");
}

TEST_F(TransferTest, AMultiLineTextIsRefusedByAControlWhoseEnterSignals) {
  MathEditControl* c = Make(UiRect::Of(4, 10, 150, 100), 1);
  Focus(c);
  // With line mode 1, this bit decides whether a text with a line break is taken. The single-line
  // text below passes with the bit still set, and the multi-line one passes once it is cleared.
  c->signalMask = 0x100;
  UiGetObjectManager()->SetClipboardText("a\nb");
  // Called directly rather than by message 35, because the test needs the returned answer.
  EXPECT_FALSE(c->PasteClipItem());
  EXPECT_EQ(TextOf(c), "");
  UiGetObjectManager()->SetClipboardText("ab");
  EXPECT_TRUE(c->PasteClipItem());
  EXPECT_EQ(TextOf(c), "ab");
  c->signalMask = 0;
  UiGetObjectManager()->SetClipboardText("a\nb");
  EXPECT_TRUE(c->PasteClipItem());
}

TEST_F(TransferTest, ASelectionDraggedToAnotherControlIsCopiedAndWithinItsOwnControlMoved) {
  MathEditControl* a = Make(UiRect::Of(4, 10, 150, 30));
  MathEditControl* b = Make(UiRect::Of(4, 50, 150, 70), 0, -1, -1, 6);
  // The second control is filled first, so that the focus ends on the one the drag starts from.
  Focus(b);
  Type("12");
  Focus(a);
  Type("xy");
  a->SetCursor(NodePosition(a->root, 0));
  // Selects x alone, so the drop must bring over one character.
  a->SelectTo(NodePosition(a->root, 1));
  ASSERT_TRUE(a->selectionShown);
  // The pen must come down inside the selected x, near the text's left edge, to pick up the
  // selection instead of starting a new one.
  const int ax = a->clientRect.left + 2, ay = a->clientRect.top + 5;
  Pen(kUiMsgPenDown, ax, ay);
  // A move of a single pixel is enough to start the drag, which the mode check confirms.
  Pen(kUiMsgPenMove, ax + 1, ay);
  ASSERT_EQ(a->CurrentMode()->Kind(), EditMode::kPenSelecting);
  // The pen enters the second control and is let go after its text.
  const int bx = b->clientRect.left + b->root->bounds.right + 4, by = b->clientRect.top + 5;
  Pen(kUiMsgPenEnter, bx, by, b);
  Pen(kUiMsgPenUp, bx, by);
  EXPECT_EQ(TextOf(b), "12x");
  EXPECT_EQ(TextOf(a), "xy");
  // Within its own control the selection moves.
  Focus(a);
  a->SetCursor(NodePosition(a->root, 0));
  a->SelectTo(NodePosition(a->root, 1));
  Pen(kUiMsgPenDown, ax, ay);
  Pen(kUiMsgPenMove, ax + 1, ay);
  ASSERT_EQ(a->CurrentMode()->Kind(), EditMode::kPenSelecting);
  const int end = a->clientRect.left + a->root->bounds.right + 4;
  // The pen moves to the end of the text before it is let go, so the drop place is already known
  // when the up message arrives. Taking x from the front and dropping it last turns xy into yx.
  Pen(kUiMsgPenMove, end, ay);
  Pen(kUiMsgPenUp, end, ay);
  EXPECT_EQ(TextOf(a), "yx");
}

TEST_F(TransferTest, AMatrixIsNeverDroppedIntoAMatrixCell) {
  MathEditControl* a = Make(UiRect::Of(4, 10, 150, 40));
  MathEditControl* b = Make(UiRect::Of(4, 60, 150, 120), 0, -1, -1, 6);
  Focus(b);
  ASSERT_TRUE(b->SetExpression(Bracketed(2, 2, {"a", "b", "c", "d"}), false));
  Focus(a);
  // The matrix is just a part of the dragged row, so the check has to look inside the selection
  // and not merely at its top node.
  ASSERT_TRUE(a->SetExpression(RowOf({Text("1+"), Bracketed(1, 1, {"m"})}), false));
  a->SelectAll();
  const int ax = a->clientRect.left + 2, ay = a->clientRect.top + 5;
  Pen(kUiMsgPenDown, ax, ay);
  Pen(kUiMsgPenMove, ax + 1, ay);
  ASSERT_EQ(a->CurrentMode()->Kind(), EditMode::kPenSelecting);
  MatrixGrid* g = FirstGrid(b->root.Get());
  // Cell bounds are relative to the client area, so the client corner is added to get a pen
  // position inside the first cell.
  const UiRect cell = g->GetCell(0, 0)->bounds;
  const int bx = b->clientRect.left + cell.left, by = b->clientRect.top + cell.top + 2;
  Pen(kUiMsgPenEnter, bx, by, b);
  Pen(kUiMsgPenUp, bx, by);
  EXPECT_EQ(TextOf(b), "[[a,b],[c,d]]");
  EXPECT_EQ(Brackets(b), 1);
  // Plain text would be accepted at the same place, so it is the matrix that bars the drop.
  EXPECT_TRUE(b->CanDropHere(Text("z")));
  EXPECT_EQ(TextOf(a), "1+[[m]]");
}

TEST_F(TransferTest, SplitAtSelectionCopiesThePartsAroundTheSelectionOrTheWholeLine) {
  MathEditControl* c = Make(UiRect::Of(4, 10, 150, 40));
  Focus(c);
  c->SetText(MbString("ab+cd"), false);
  NodeRef before, middle, after;
  c->SetCursor(NodePosition(c->root, 2));
  // With no selection, the whole line comes back as the middle part and the other two are empty.
  ASSERT_TRUE(c->SplitAtSelection(&before, &middle, &after, false));
  EXPECT_EQ(Linear(before), "");
  EXPECT_EQ(Linear(middle), "ab+cd");
  EXPECT_EQ(Linear(after), "");
  // The cursor is still at 2, so selecting to 4 covers +c and splits ab+cd into ab, +c and d.
  c->SelectTo(NodePosition(c->root, 4));
  ASSERT_TRUE(c->selectionShown);
  ASSERT_TRUE(c->SplitAtSelection(&before, &middle, &after, false));
  EXPECT_EQ(Linear(before), "ab");
  EXPECT_EQ(Linear(middle), "+c");
  EXPECT_EQ(Linear(after), "d");
  // The parts are copies; the control's own line stays whole.
  EXPECT_EQ(TextOf(c), "ab+cd");
}
