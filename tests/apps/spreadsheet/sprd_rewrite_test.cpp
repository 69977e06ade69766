// References of formulas moved with copies, shifted with inserted rows, and shown as text.
#include "apps/spreadsheet/cells/sprd_rewrite.h"

#include <gtest/gtest.h>

#include <string>

#include "sprd_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Fixture for rewriting the references in a formula. Rewritten types a formula into a fresh cell,
// runs a copy move or a structural shift on its entry tree, stores the resulting tree in the cell
// again and answers the edit text, so expectations can be written as formulas.
class SprdRewriteTest : public SprdEngineTest {
 protected:
  // The formula's edit text after the rewrite; *same tells whether the tree object stayed.
  static std::string Rewritten(const char* typed, CasHeapTree* (*rewrite)(CasHeapTree*, SprdRefShift*),
                               SprdRefShift* shift, bool* same = nullptr) {
    SprdCell cell;
    EXPECT_EQ(cell.SetFromText(typed), 0) << typed;
    CasHeapTree* entry = cell.EntryTree();
    CasHeapTree* out = rewrite(entry, shift);
    // Object identity is the sign that nothing was rewritten, and it is taken before the cell is
    // given the tree.
    if (same) *same = out == entry;
    cell.SetFormulaTree(out);
    MbString text;
    cell.EditText(&text);
    return text.Text();
  }
};

TEST_F(SprdRewriteTest, CopiesMoveRelativeReferences) {
  // A copy sets no area, since relative references move wherever they point: row 1 + 2 is 3, and
  // $B$1 stays.
  SprdRefShift down;
  down.rowDelta = 2;
  EXPECT_EQ(Rewritten("=A1+$B$1", SprdMoveRefs, &down), "=A3+$B$1");
  EXPECT_EQ(down.changed, 1);
  SprdRefShift upLeft;
  upLeft.rowDelta = -1;
  upLeft.columnDelta = -1;
  EXPECT_EQ(Rewritten("=A1", SprdMoveRefs, &upLeft), "=??");
  SprdRefShift right;
  right.columnDelta = 1;
  // Marks count per component: in B$2 the column moves on to C while the row is fixed.
  EXPECT_EQ(Rewritten("=sum(A1:B$2)", SprdMoveRefs, &right), "=sum(B1:C$2)");
  // The moved reference off the sheet reads as an invalid reference.
  SprdTestSheet sheet;
  SprdSetCurrentSheet(&sheet);
  SprdCell& cell = sheet.At("B2");
  ASSERT_EQ(cell.SetFromText("=A1"), 0);
  // The shift is copied because a rewrite records its outcome in the changed member of the object
  // it is given.
  SprdRefShift shift = upLeft;
  cell.SetFormulaTree(SprdMoveRefs(cell.EntryTree(), &shift));
  SprdTestSheet::Evaluate(cell);
  EXPECT_EQ(sheet.Shown("B2"), "#REF");
}

TEST_F(SprdRewriteTest, StructuralShiftsReplaceOnlyWhatMoves) {
  SprdRefShift insert;
  // One row is inserted at row 5, so A7 becomes A8 while A3 above it is not touched.
  insert.area = SprdCellRange{5, 1, 5, 64};
  insert.rowDelta = 1;
  bool same = true;
  EXPECT_EQ(Rewritten("=A7", SprdShiftRefs, &insert, &same), "=A8");
  EXPECT_FALSE(same);
  EXPECT_EQ(insert.changed, 1);
  SprdRefShift untouched = insert;
  // The flag is already 1 from the first rewrite. It is cleared so that the check below shows that
  // this rewrite did not set it.
  untouched.changed = 0;
  EXPECT_EQ(Rewritten("=A3*2", SprdShiftRefs, &untouched, &same), "=A3*2");
  EXPECT_TRUE(same);
  EXPECT_EQ(untouched.changed, 0);
  SprdRefShift deletion;
  deletion.area = SprdCellRange{3, 1, 5, 64};
  deletion.rowDelta = -3;
  // Rows 3 to 5 go: A4 has lost its cell, A2:A8 shrinks by three rows to A2:A5, and A9 moves up to
  // A6.
  EXPECT_EQ(Rewritten("=A4+sum(A2:A8)+A9", SprdShiftRefs, &deletion), "=??+sum(A2:A5)+A6");
  EXPECT_EQ(SprdShiftRefs(nullptr, &deletion), nullptr);
}

// Interrupt source that reports a break at every poll, so the rewrite below is stopped while it is
// under way.
uint16_t BreakAlways() { return 1; }

// A rewrite the engine cannot finish (here a pending break) keeps the formula as it was
// rather than turning it into an error.
TEST_F(SprdRewriteTest, AnUnfinishedRewriteKeepsTheFormula) {
  SprdCell cell;
  ASSERT_EQ(cell.SetFromText("=A7+1"), 0);
  CasHeapTree* entry = cell.EntryTree();
  SprdRefShift insert;
  insert.area = SprdCellRange{5, 1, 5, 64};
  insert.rowDelta = 1;
  SysSetInterruptSource(BreakAlways);
  CasHeapTree* out = SprdShiftRefs(entry, &insert);
  // The source is removed at once; left in place, it would go on interrupting the engine calls
  // after this one.
  SysSetInterruptSource(nullptr);
  // The caller gets its own tree back and the flag stays 0, so an interrupted shift looks just
  // like one with nothing to move.
  EXPECT_EQ(out, entry);
  EXPECT_EQ(insert.changed, 0);
  cell.SetFormulaTree(out);
  MbString text;
  cell.EditText(&text);
  EXPECT_STREQ(text.Text(), "=A7+1");
}

// The text offered for editing compiles to a cell that offers the same text again.
TEST_F(SprdRewriteTest, EditTextsTypeBackToTheSameCell) {
  const char* typed[] = {"=A3*2", "=sum(A1:B$2)/count(C1:C9)", "=cellIf(A1>0,\"a\\\"b\",-$B$2)", "=2A1:A3",
                         "=1.5*x^2-A1", "=x*y*A1", "=3-A1", "12", "-3.25", "=$AA$100+BL999", "x*y"};
  for (const char* text : typed) {
    SprdCell first;
    // Both cells need the same input mode, or the second could read the offered text in a
    // different way from the first.
    first.SetExprInput(true);
    ASSERT_EQ(first.SetFromText(text), 0) << text;
    MbString edit;
    first.EditText(&edit);
    SprdCell second;
    second.SetExprInput(true);
    ASSERT_EQ(second.SetFromText(edit.Text()), 0) << text << " -> " << edit.Text();
    MbString again;
    second.EditText(&again);
    // The comparison is between the two edit texts and not with the typed text, since the first
    // pass may write a formula in another form. The kind is compared as well, because equal texts
    // alone would not show a change of kind.
    EXPECT_STREQ(again.Text(), edit.Text()) << text;
    EXPECT_EQ(second.Kind(), first.Kind()) << text;
  }
}

TEST_F(SprdRewriteTest, DisplayFormEscapesStringsAndWritesReferences) {
  SprdCell cell;
  // The formula contains the string a"b with its inner quote escaped by a backslash. The edit text
  // has to write that escape again, or the string would end early when typed back.
  ASSERT_EQ(cell.SetFromText("=\"a\\\"b\""), 0);
  MbString text;
  cell.EditText(&text);
  EXPECT_STREQ(text.Text(), "=\"a\\\"b\"");
  ASSERT_EQ(cell.SetFromText("=$A$1+B$2"), 0);
  cell.EditText(&text);
  EXPECT_STREQ(text.Text(), "=$A$1+B$2");
  ASSERT_EQ(cell.SetFromText("=$AA$100+$BL$999"), 0);
  cell.EditText(&text);
  EXPECT_STREQ(text.Text(), "=$AA$100+$BL$999");
  // No formula gives no text: null in, null out.
  EXPECT_EQ(SprdFormulaToText(nullptr), nullptr);
}

}}  // namespace
