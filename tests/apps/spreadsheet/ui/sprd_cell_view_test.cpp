// The cell view window: its two rows for value and formula, the check boxes, the error
// form and the too-long result.
#include <gtest/gtest.h>

#include <string>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/ui/sprd_cell_view.h"
#include "cas/applayer/heap_tree.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/matrix_grid.h"
#include "sprd_ui_test_util.h"
#include "ui/app_frame.h"
#include "ui/spreadsheet_options.h"
#include "ui/ui_controls.h"

namespace { inline namespace TLX_UNITY_ID {

// Opens the cell view on a chosen cell and reads back the text of its value and formula fields.
// Tests type into the sheet first, then call Viewer, which sets the grid's cursor, installs the
// window as a pane of the frame and refreshes it. From there they change a check box, the pane's
// size, the cursor or the focus and look at the fields again. Results that cannot be shown as a
// value are compared with the two-row error matrix.
class SprdCellViewTest : public SprdUiTest {
 protected:
  void SetUp() override {
    SprdUiTest::SetUp();
    SpreadsheetOptions options;
    options.scrollBars = 0;
    ASSERT_EQ(options.Save(), 0);
    frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
    UiGetObjectManager()->Add(frame, false);
  }
  // A viewer on the cell at (row, column).
  SprdCellViewWindow* Viewer(int row, int column) {
    // The grid is made at the first call, after the test has typed its cells, and is used again by
    // later calls.
    if (!grid) MakeGrid();
    grid->SetCursor(SprdCellRef(row, column), false);
    auto* viewer = new SprdCellViewWindow(AppLowerPaneRect(), grid, frame);
    frame->SetPaneWindow(nullptr, viewer, true);
    viewer->Refresh();
    return viewer;
  }
  static std::string Shown(MathEditControl* field) {
    NodeRef node = field->GetExpression();
    // "(none)" keeps a field without an expression apart from one whose expression has an empty
    // text.
    return node.IsSet() ? std::string(node->ToText().Text()) : "(none)";
  }
  AppFrame* frame = nullptr;
};

TEST_F(SprdCellViewTest, ValueRowFollowsItsCheckBox) {
  sheet->SetCellText(2, 2, "=7*6", 2);
  SprdCellViewWindow* viewer = Viewer(2, 2);
  SprdCellViewPanel* panel = viewer->Panel();
  EXPECT_EQ(std::string(panel->ValueBox()->Text()), "B2 Value:");
  EXPECT_EQ(std::string(panel->FormulaBox()->Text()), "B2 Formula:");
  // The search for 42 leaves room for other text that the node may print around the number.
  EXPECT_NE(Shown(panel->ValueField()).find("42"), std::string::npos) << Shown(panel->ValueField()) << "/" << Shown(panel->FormulaField());
  panel->ValueBox()->SetChecked(false);
  Settle();
  // An unchecked row holds a single space, not an empty text. The panel is asked for again after
  // Settle, so the check does not depend on the earlier pointer.
  EXPECT_EQ(Shown(viewer->Panel()->ValueField()), " ");
  viewer->Panel()->ValueBox()->SetChecked(true);
  Settle();
  EXPECT_NE(Shown(viewer->Panel()->ValueField()).find("42"), std::string::npos) << "shown at once";
}

// The viewer's pane grows and shrinks (the frame lays its panes out anew): its four rows
// end where its scroll bar begins whenever the bar shows, and take the whole width without it.
TEST_F(SprdCellViewTest, TheRowsFollowTheScrollBarWhenThePaneChanges) {
  sheet->SetCellText(1, 1, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ", 2);
  SprdCellViewWindow* viewer = Viewer(1, 1);
  const UiRect pane = viewer->realRect;
  // Moved into a pane tall enough for no bar, back into its own pane, where the bar comes
  // back, then into a low one.
  for (const UiRect& rect : {UiRect::Of(pane.left, 20, pane.right, 239), pane,
                             UiRect::Of(pane.left, pane.top, pane.right, pane.top + 60)}) {
    // The same window is resized through all three panes, so a row width left over from the
    // previous layout would show up as a failure.
    viewer->Resize(rect);
    Settle();
    SprdCellViewPanel* panel = viewer->Panel();
    const UiRect client = panel->clientRect;
    for (const UiObject* row : std::initializer_list<const UiObject*>{panel->ValueField(), panel->FormulaField()}) {
      // The client's right edge already leaves out a visible scroll bar, so one comparison serves
      // both cases. The message tells them apart by comparing the client with the whole panel.
      EXPECT_EQ(row->realRect.right, client.right) << "pane " << rect.top << ".." << rect.bottom << ", bar "
                                                   << (client.right < panel->realRect.right);
    }
  }
}

TEST_F(SprdCellViewTest, TextCellsAndErrorEntriesShowTheirEditText) {
  sheet->SetCellText(1, 1, "hello", 1);
  sheet->SetCellText(1, 2, "=1+", 2);
  SprdCellViewWindow* viewer = Viewer(1, 1);
  MbString edit;
  sheet->CellObjectAt(1, 1)->EditText(&edit);
  EXPECT_NE(Shown(viewer->Panel()->ValueField()).find("hello"), std::string::npos);
  // The expected text is taken from the cell's own EditText, which ties the formula row to what
  // editing would show.
  EXPECT_NE(Shown(viewer->Panel()->FormulaField()).find(edit.Text()), std::string::npos);
  // Moving the grid's cursor and refreshing is enough to bring the open viewer to another cell.
  grid->SetCursor(SprdCellRef(1, 2), false);
  viewer->Refresh();
  // An entry that does not form a complete formula is kept as typed, including its equals sign,
  // and marked as an error entry.
  ASSERT_TRUE(sheet->CellObjectAt(1, 2)->ErrorEntry());
  MbString errorEdit;
  sheet->CellObjectAt(1, 2)->EditText(&errorEdit);
  EXPECT_EQ(std::string(errorEdit.Text()), "=1+");
  EXPECT_NE(Shown(viewer->Panel()->FormulaField()).find("1+"), std::string::npos)
      << Shown(viewer->Panel()->FormulaField());
}

TEST_F(SprdCellViewTest, CircularReferenceShowsTheTwoRowErrorForm) {
  // A1 refers to itself, the shortest circular reference.
  sheet->SetCellText(1, 1, "=A1", 2);
  SprdCellViewWindow* viewer = Viewer(1, 1);
  const std::string shown = Shown(viewer->Panel()->ValueField());
  NodeRef direct = SprdErrorNode("Circular Reference");
  // The kind is checked before the cast to MatrixGrid, and the size before the cells are read.
  ASSERT_EQ(direct->Kind(), kNodeKindMatrix);
  auto* rows = static_cast<MatrixGrid*>(direct.Get());
  ASSERT_EQ(rows->Rows(), 2);
  ASSERT_EQ(rows->Cols(), 1);
  EXPECT_EQ(std::string(rows->GetCell(0, 0)->ToText().Text()), "ERROR:");
  // The message in the second row begins with a space, which belongs to the expected text.
  EXPECT_EQ(std::string(rows->GetCell(1, 0)->ToText().Text()), " Circular Reference");
  // The cell's value row is that form.
  EXPECT_EQ(shown, std::string(direct->ToText().Text()));
}

TEST_F(SprdCellViewTest, ResultTooLongToShowGivesInsufficientMemory) {
  // A text of exactly kSprdMathTextLimit characters is already too long, so the limit itself is
  // not allowed.
  const std::string longText(kSprdMathTextLimit, 'a');
  CasHeapTree* tree = SprdTextToStringLeaf(longText.c_str());
  ASSERT_NE(tree, nullptr);
  NodeRef node = SprdResultToMathNode(tree, false);
  // The conversion leaves the tree to its caller, and the node is still used after the tree has
  // been freed.
  CasFreeTreeWith(tree, CasHeapRelease);
  ASSERT_EQ(node->Kind(), kNodeKindMatrix);
  auto* rows = static_cast<MatrixGrid*>(node.Get());
  EXPECT_EQ(std::string(rows->GetCell(1, 0)->ToText().Text()), " Insufficient Memory");
  const std::string shortText(100, 'a');
  CasHeapTree* shortTree = SprdTextToStringLeaf(shortText.c_str());
  NodeRef fine = SprdResultToMathNode(shortTree, false);
  CasFreeTreeWith(shortTree, CasHeapRelease);
  EXPECT_NE(fine->Kind(), kNodeKindMatrix);
  // A null tree still gives a usable node, one with an empty text.
  EXPECT_EQ(SprdResultToMathNode(nullptr, false)->ToText().Text(), std::string(""));
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SprdCellViewTest, CursorKeysMoveBetweenTheTwoFields) {
  sheet->SetCellText(1, 1, "=1+2", 2);
  SprdCellViewWindow* viewer = Viewer(1, 1);
  SprdCellViewPanel* panel = viewer->Panel();
  UiSetFocus(panel->ValueField());
  // The input target may be an object inside the field, so Contains is used. Without this start,
  // the move to the formula field would prove nothing.
  ASSERT_TRUE(panel->ValueField()->Contains(UiGetObjectManager()->GetInputTarget()));
  UiMessage down;
  down.type = kUiMsgCommand;
  // Command 607 moves the focus from value to formula, and 606 moves it back.
  down.SetCommand(607);
  panel->Message(down);
  EXPECT_TRUE(panel->FormulaField()->Contains(UiGetObjectManager()->GetInputTarget()));
  // The copy keeps the message type, so only the command changes.
  UiMessage up = down;
  up.SetCommand(606);
  panel->Message(up);
  EXPECT_TRUE(panel->ValueField()->Contains(UiGetObjectManager()->GetInputTarget()));
}

}}  // namespace
