// The template keys of the math edit control: command signals sent through
// the object manager build their templates around the selection or an empty
// slot and put the cursor where the user types next.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/solve_node.h"
#include "math2d/nodes/text_node.h"
#include "node_test_util.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// A top-level object that keeps the commands and rectangles it is sent.
class TemplateHost : public UiObject {
 public:
  // The host is marked top level because the test adds it straight to the object manager and then
  // nests the control inside it.
  explicit TemplateHost(const UiRect& r) : UiObject(r, 0, 0) {
    type = 150;
    status |= kUiTopLevel;
  }
  int16_t Message(UiMessage& m) override {
    // Type 59 carries a rectangle, read here as the box the control reports after an insertion.
    if (m.type == 59) boxes.push_back(m.Rect());
    // This undoes the coding in Command(): a signal's type is 136 + code * 16, so its low four
    // bits are always 8. Type 62136 gives (62136 - 136) / 16 = 3875. The smallest type that passes
    // both tests is 136, so a decoded code is never negative.
    if (m.type > 127 && (m.type & 0xF) == 8) signals.push_back((m.type - 136) / 16);
    // These messages end here instead of going on to UiObject. The bound 3848 equals 136 + 232 *
    // 16, so signals from code 232 upwards are recorded and then swallowed, while lower ones are
    // recorded and still passed on.
    if (m.type == kUiMsgCommand || m.type >= 3848 || m.type == 59) return 0;
    return UiObject::Message(m);
  }
  std::vector<UiRect> boxes;
  std::vector<int> signals;
};

// Tests drive one editable control inside a recording host. Keys and template commands go through
// the real message queue, and results are read back from the control's public state: its linear
// text, its cursor node and the node kinds in its tree. What the control hands upwards is read
// from the host's two lists.
class TemplateKeyTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    host = new TemplateHost(UiRect::Of(0, 0, 159, 119));
    UiGetObjectManager()->Add(host, true);
    // The last two arguments are the node and item limits. This control gets -1 for both, while
    // the limits test at the end builds its own control with 3 and 10.
    control = new MathEditControl(UiRect::Of(6, 10, 150, 90), false, 5, false, 0, -1, -1);
    host->Add(control, true);
    // Type() names no target, so its characters reach the control through the focus. The queue is
    // emptied here so that the focus change is handled before a test sends its first key.
    UiSetFocus(control);
    UiGetMessageQueue()->ProcessPending();
  }
  // Pushes the message and works the queue off at once, so a test can check the effect on the next
  // line.
  static void Post(UiMessage m) {
    UiGetMessageQueue()->Push(m);
    UiGetMessageQueue()->ProcessPending();
  }
  void Command(int code) {
    UiMessage m;
    // The type must fit 16 bits, which holds for codes up to 4087: 136 + 4087 * 16 = 65528. Code
    // 3875 becomes 62136.
    m.type = static_cast<uint16_t>(136 + code * 16);
    m.target = control;
    Post(m);
  }
  // Sends one command message per byte to whatever has the focus. The cast to uint8_t keeps bytes
  // above 127 from turning negative where char is signed.
  static void Type(const char* text) {
    for (const char* p = text; *p; ++p) {
      UiMessage m;
      m.type = kUiMsgCommand;
      m.SetCommand(static_cast<uint8_t>(*p));
      Post(m);
    }
  }
  // Puts a bracketed matrix of texts into the control, the cursor in cell (0, 0).
  void PutMatrix(int rows, int cols, std::initializer_list<const char*> texts) {
    // The grid is looked up again in the control's tree after the insertion, so the cursor names a
    // cell the control really holds. A failed ASSERT here leaves this helper but not the calling
    // test, which is why callers check FirstGrid() again.
    NodeRef grid = Grid(rows, cols, texts);
    control->InsertNode(NodeRef(new BracketNode(grid)));
    MatrixGrid* g = FirstGrid();
    ASSERT_NE(g, nullptr);
    control->SetCursor(NodePosition(g->GetCell(0, 0), 0));
  }
  // Returns the first matrix met in visiting order, or null when the tree has none. The pointer
  // belongs to the current tree, so tests ask again after each command that may rebuild it.
  MatrixGrid* FirstGrid() const {
    struct Find : NodeVisitor {
      int32_t Test(MathNode* n) override {
        // The !grid test keeps the first match even when the visit goes on to further matrices.
        if (n->Kind() == kNodeKindMatrix && !grid) grid = static_cast<MatrixGrid*>(n);
        return 0;
      }
      MatrixGrid* grid = nullptr;
    } find;
    find.Visit(control->root.Get());
    return find.grid;
  }
  std::string TextOf() const { return Linear(control->root); }
  // The linear text of the cursor's node.
  std::string CursorText() const { return Linear(control->cursor.node); }

  TemplateHost* host = nullptr;
  MathEditControl* control = nullptr;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(TemplateKeyTest, TheSquareRootWrapsTheSelectionOrOpensAnEmptySlot) {
  Type("x+1");
  control->SelectAll();
  Command(3875);
  EXPECT_FALSE(control->selectionShown);
  ASSERT_TRUE(control->cursorShown);
  EXPECT_EQ(CursorText(), "x+1");
  EXPECT_EQ(control->cursor.index, 0);
  // A node's first child directly follows it in visiting order, so the ordinal before the cursor's
  // node is its parent here. This works because the radicand is the root's first slot.
  MathNode* sqrt = control->root->NodeAtOrdinal(control->root->NodeOrdinal(control->cursor.node.Get()) - 1);
  ASSERT_NE(sqrt, nullptr);
  EXPECT_EQ(sqrt->Kind(), kNodeKindSqrt);
  // Nothing selected: an empty root with the cursor inside.
  control->ClearField();
  Command(3875);
  // An empty linear text alone could also come from an untouched field, so the root's kind is
  // checked too: it must no longer be a plain text node.
  EXPECT_EQ(CursorText(), "");
  EXPECT_EQ(control->cursor.node->itemCount, 0);
  EXPECT_NE(control->root->Kind(), kNodeKindText);
  Type("9");
  EXPECT_EQ(CursorText(), "9");
}

TEST_F(TemplateKeyTest, TheFractionAndTheSumPlaceTheCursorInTheSlotToFillNext) {
  Type("ab");
  control->SelectAll();
  // The selection becomes the numerator and the cursor goes to the empty denominator, so the c
  // typed next completes ((ab)/(c)).
  Command(3863);
  Type("c");
  EXPECT_EQ(TextOf(), "((ab)/(c))");
  control->ClearField();
  Command(3876);
  Type("k");
  // The typed letter lands in the variable, not in the body.
  const std::string sum = TextOf();
  EXPECT_NE(sum.find("k"), std::string::npos);
  EXPECT_EQ(CursorText(), "k");
  // The same step back as in the square root test, used the other way round: if the cursor sat in
  // the body, the node before it would be the sum itself.
  MathNode* parentNode = control->root->NodeAtOrdinal(control->root->NodeOrdinal(control->cursor.node.Get()) - 1);
  ASSERT_NE(parentNode, nullptr);
  EXPECT_NE(parentNode->Kind(), kNodeKindSum) << "the body comes first in visiting order: " << sum;
}

TEST_F(TemplateKeyTest, GridKeysInsideAMatrixGrowItAndPutTheCursorInTheNewCells) {
  struct Case {
    int code;
    int rows, cols;
    int cursorRow, cursorCol;
  };
  // Starting from 2 by 2 with the cursor in (0, 0), 3868 adds a row and goes to its first cell (2,
  // 0), 3877 adds a column and goes to (0, 2), and 3867 adds both and also goes to (0, 2). The old
  // cells keep their places, which a at (0, 0) and d at (1, 1) show.
  for (const Case& k : {Case{3868, 3, 2, 2, 0}, Case{3877, 2, 3, 0, 2}, Case{3867, 3, 3, 0, 2}}) {
    control->ClearField();
    PutMatrix(2, 2, {"a", "b", "c", "d"});
    Command(k.code);
    MatrixGrid* g = FirstGrid();
    ASSERT_NE(g, nullptr) << k.code;
    EXPECT_EQ(g->Rows(), k.rows) << k.code;
    EXPECT_EQ(g->Cols(), k.cols) << k.code;
    EXPECT_EQ(Linear(g->GetCell(0, 0)), "a");
    EXPECT_EQ(Linear(g->GetCell(1, 1)), "d");
    EXPECT_TRUE(control->cursor.Names(g->GetCell(k.cursorRow, k.cursorCol).Get())) << k.code;
    EXPECT_EQ(control->cursor.index, 0);
    // One matrix, never one nested in another.
    const std::string text = TextOf();
    EXPECT_EQ(text.find("[["), 0u) << k.code << " " << text;
    // The search starts at 1 to step over the opening pair at 0; a matrix nested in a cell would
    // show a second pair.
    EXPECT_EQ(text.find("[[", 1), std::string::npos) << k.code << " " << text;
  }
  // The same with the whole matrix selected.
  control->ClearField();
  PutMatrix(2, 2, {"a", "b", "c", "d"});
  control->SelectAll();
  Command(3868);
  ASSERT_NE(FirstGrid(), nullptr);
  EXPECT_EQ(FirstGrid()->Rows(), 3);
  EXPECT_EQ(FirstGrid()->Cols(), 2);
}

TEST_F(TemplateKeyTest, TheSystemKeyInsideASystemAddsOneEquation) {
  Command(3874);
  Type("x=1");
  Command(3874);
  // The system is either the root itself or the node right after it, when a row encloses it. If
  // neither is a SolveNode, the cast gives null and the assertion prints the text.
  auto* solve = dynamic_cast<SolveNode*>(control->root->NodeAtOrdinal(0)->Kind() == kNodeKindSolve
                                             ? control->root->NodeAtOrdinal(0)
                                             : control->root->NodeAtOrdinal(1));
  ASSERT_NE(solve, nullptr) << TextOf();
  // The first command made two equations, and the second one, sent from inside the system, adds a
  // third instead of nesting a new system. The cursor moves to the new row.
  EXPECT_EQ(solve->Equations()->Rows(), 3);
  EXPECT_EQ(Linear(solve->Equations()->GetCell(0, 0)), "x=1");
  EXPECT_TRUE(control->cursor.Names(solve->Equations()->GetCell(2, 0).Get()));
}

TEST_F(TemplateKeyTest, APlainTemplateOverSeveralCellsTakesTheFirstCellsContentOnly) {
  PutMatrix(2, 2, {"a", "b", "c", "d"});
  MatrixGrid* g = FirstGrid();
  NodePosition from(g->GetCell(0, 0), 0), to(g->GetCell(1, 1), 1);
  // The block a pen drag over the cells selects.
  NodeSelection block;
  control->root->SelectionBetween(&from, &to, &block);
  ASSERT_EQ(block.node->Kind(), kNodeKindGridBlock);
  // These three fields together make up a shown selection. They are set by hand because the test
  // skips the pen drag that would normally fill them.
  control->selection = block;
  control->selectionEnd = to;
  control->selectionShown = true;
  Command(3869);
  // The grid is fetched again, as the pointer taken before the command may no longer belong to the
  // tree.
  g = FirstGrid();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Linear(g->GetCell(0, 0)), "(a)");
  EXPECT_EQ(Linear(g->GetCell(0, 1)), "b");
  EXPECT_EQ(Linear(g->GetCell(1, 1)), "d");
}

TEST_F(TemplateKeyTest, UnknownCodesGoToTheParentAndAnInsertionReportsItsBox) {
  // 3861, 3881, 3889 and 3900 lie just outside the two template ranges, 3862 to 3880 and 3890 to
  // 3899, and 3885 lies in the gap between them.
  for (int code : {3881, 3885, 3889, 3861, 3900}) {
    Command(code);
    ASSERT_FALSE(host->signals.empty());
    EXPECT_EQ(host->signals.back(), code);
  }
  EXPECT_EQ(TextOf(), "");
  EXPECT_TRUE(host->boxes.empty());
  Type("x");
  Command(3875);
  // This must stop the test on failure, because boxes[0] is read below.
  ASSERT_EQ(host->boxes.size(), 1u);
  MathNode* sqrt = control->root->NodeAtOrdinal(control->root->NodeOrdinal(control->cursor.node.Get()) - 1);
  // Node bounds are relative to the control's client area, while the reported box is in the host's
  // coordinates, so the client corner is added before comparing.
  UiRect expected = sqrt->bounds;
  expected.Offset(control->clientRect.left, control->clientRect.top);
  EXPECT_EQ(host->boxes[0].left, expected.left);
  EXPECT_EQ(host->boxes[0].top, expected.top);
  EXPECT_EQ(host->boxes[0].right, expected.right);
  EXPECT_EQ(host->boxes[0].bottom, expected.bottom);
  // The template codes themselves stay with the control.
  EXPECT_EQ(std::count(host->signals.begin(), host->signals.end(), 3875), 0);
}

TEST_F(TemplateKeyTest, EveryTemplateCodeInsertsAndUndoesAndAReadOnlyControlTakesNone) {
  std::vector<int> codes;
  // The two ranges hold 19 and 10 codes. A template code added to the control belongs in these
  // loops as well.
  for (int c = 3862; c <= 3880; ++c) codes.push_back(c);
  for (int c = 3890; c <= 3899; ++c) codes.push_back(c);
  for (int code : codes) {
    control->ClearField();
    Type("y");
    control->SelectAll();
    Command(code);
    EXPECT_NE(TextOf(), "y") << code;
    EXPECT_NE(TextOf().find('y'), std::string::npos) << code;
    EXPECT_TRUE(control->root->IsInTree(control->cursor.node.Get())) << code;
    // A single Undo must bring back y, so a template and the removal of the selection it wraps
    // count as one step.
    control->Undo();
    EXPECT_EQ(TextOf(), "y") << code;
  }
  control->ClearField();
  control->SetReadOnly(true);
  Command(3875);
  EXPECT_EQ(TextOf(), "");
}

TEST_F(TemplateKeyTest, ATemplateOverTheLimitsLeavesTheExpressionAsItWas) {
  // Limits of 3 nodes and 10 items leave room for typed text but not for the template sent below.
  auto* small = new MathEditControl(UiRect::Of(6, 95, 150, 115), false, 6, false, 0, 3, 10);
  host->Add(small, true);
  UiSetFocus(small);
  UiGetMessageQueue()->ProcessPending();
  Type("ab");
  const std::string before = Linear(small->root);
  // The message is built by hand because Command() always targets the fixture's own control.
  UiMessage m;
  m.type = static_cast<uint16_t>(136 + 3872 * 16);
  m.target = small;
  Post(m);
  EXPECT_EQ(Linear(small->root), before);
  // A refused template must not leave the cursor on a node of the tree that was given up.
  EXPECT_TRUE(small->root->IsInTree(small->cursor.node.Get()));
}
