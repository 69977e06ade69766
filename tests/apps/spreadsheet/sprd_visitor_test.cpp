// Walks over ranges: formats on whole columns and the whole sheet, clearing, fitting widths,
// pasting one cell, filling from a list, and the progress box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_services.h"
#include "sprd_sheet_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs the range visitors over small sheets and checks both what they change and what they must
// leave uncreated. CellCount supports this by counting the cell objects in the column vectors, so
// a test can tell whether a walk over columns or the whole sheet added any. Other tests follow
// references through a paste, list elements up to the last row, and progress events during
// recalculation. The last ones cover compaction and ranges that hold a reference to their sheet.
int CellCount(const SprdSheet* sheet) {
  int n = 0;
  // Columns are numbered from 1 but places in a vector from 0. A column may have no vector, and a
  // vector may have empty places.
  for (int c = 1; c <= sheet->ColumnVectorCount(); ++c)
    if (const SprdCellVector* v = sheet->ColumnVector(c))
      for (int r = 0; r < v->Count(); ++r) n += v->At(r) ? 1 : 0;
  return n;
}

TEST_F(SprdSheetTest, BoldOnAWholeColumnSetsItsFormatAndCreatesNoCell) {
  Put("B2", "1");
  Put("B7", "2");
  Put("C3", "3");
  SprdSetBoldVisitor bold(sheet, true);
  bold.WalkColumns(2, 2);
  ASSERT_NE(sheet->columnFormats.At(2), nullptr);
  EXPECT_TRUE(sheet->columnFormats.At(2)->Bold());
  EXPECT_TRUE(Cell("B2")->Bold());
  EXPECT_TRUE(Cell("B7")->Bold());
  EXPECT_FALSE(Cell("C3")->Bold());
  EXPECT_EQ(CellCount(sheet), 3);
  // Row 500 has no cell, so the bold found there comes from the column's format.
  EXPECT_TRUE(sheet->FormatAt(500, 2)->Bold()) << "new cells of the column will be bold";
}

TEST_F(SprdSheetTest, BoldOnTheWholeSheetChangesExistingFormatsAndCreatesNone) {
  Put("B2", "1");
  SprdSetAlignVisitor align(sheet, 1);
  // Column 3 and row 4 get formats of their own first, so the whole-sheet walk has existing ones
  // to change next to the missing ones at 2.
  align.WalkColumns(3, 3);
  align.WalkRows(4, 4);
  // Counted after the alignment walks and before the bold one, so that a later difference can only
  // come from the bold walk.
  const int columnFormats = sheet->columnFormats.Count();
  const int rowFormats = sheet->rowFormats.Count();
  const int cells = CellCount(sheet);
  SprdSetBoldVisitor bold(sheet, true);
  bold.WalkWholeSheet();
  EXPECT_TRUE(sheet->defaultCell.Get()->Bold());
  EXPECT_TRUE(sheet->columnFormats.At(3)->Bold());
  EXPECT_TRUE(sheet->rowFormats.At(4)->Bold());
  EXPECT_EQ(sheet->columnFormats.At(2), nullptr);
  EXPECT_EQ(sheet->rowFormats.At(2), nullptr);
  EXPECT_EQ(sheet->columnFormats.Count(), columnFormats);
  EXPECT_EQ(sheet->rowFormats.Count(), rowFormats);
  EXPECT_EQ(CellCount(sheet), cells);
  EXPECT_TRUE(Cell("B2")->Bold());
}

TEST_F(SprdSheetTest, ClearOverEmptyCellsCreatesNothingAndClearsContentOtherwise) {
  SprdCellRange range;
  range.Set(5, 5, 9, 9);
  SprdClearVisitor empty(sheet);
  empty.Walk(range);
  EXPECT_FALSE(empty.cleared);
  EXPECT_EQ(CellCount(sheet), 0);
  EXPECT_EQ(sheet->ColumnVector(5), nullptr);
  Put("F6", "=1+2");
  // A new visitor, because cleared tells whether that visitor found something to clear.
  SprdClearVisitor clear(sheet);
  clear.Walk(range);
  EXPECT_TRUE(clear.cleared);
  // Clearing keeps the cell object: it becomes empty and dirty instead of disappearing from its
  // column.
  EXPECT_EQ(Cell("F6")->Kind(), kSprdCellEmpty);
  EXPECT_EQ(State("F6"), kSprdStateDirty);
}

TEST_F(SprdSheetTest, FitWidthFollowsContentAndLeavesEmptyColumnsAlone) {
  SprdSetWidthVisitor set(sheet, 25);
  // Both columns start at 25, so an unchanged width in column 4 can be told from a fitted one in
  // column 3.
  set.SetWidth(3, 4);
  Put("C2", "a rather long text in a cell");
  SprdCellRange range;
  range.Set(1, 3, 10, 4);
  SprdSetWidthVisitor fit(sheet, 0);
  fit.FitWidth(range);
  EXPECT_EQ(sheet->columnFormats.SizeAt(4), 25) << "no content: the width stays";
  EXPECT_GT(sheet->columnFormats.SizeAt(3), 25);
  EXPECT_LE(sheet->columnFormats.SizeAt(3), 80);
}

TEST_F(SprdSheetTest, PastingOneCellMovesItsRelativeReferences) {
  Put("A1", "=B1");
  SprdCellRange target;
  target.Set(3, 3, 4, 3);
  // The source is A1 and the paste starts at C3, so =B1 moves two rows and two columns to =D3. One
  // row lower, C4 gets =D4.
  SprdPasteCellVisitor paste(sheet, SprdCellRef(3, 3), SprdCellRef(1, 1), sheet->CellAt(1, 1), true);
  paste.Walk(target);
  EXPECT_EQ(Edit("C3"), "=D3");
  EXPECT_EQ(Edit("C4"), "=D4");
  EXPECT_EQ(State("C3"), kSprdStateDirty);
}

TEST_F(SprdSheetTest, ProgressOnlyForWalksOfMoreThanTenCells) {
  for (int r = 1; r <= 10; ++r) sheet->SetCellText(r, 1, "1", 2);
  progress.events.clear();
  sheet->Recalculate();
  EXPECT_TRUE(progress.events.empty()) << "ten cells";
  sheet->SetCellText(11, 1, "1", 2);
  // Typing may have left events behind; only those of the recalculation are to be judged.
  progress.events.clear();
  sheet->Recalculate();
  // Three events mean at least one percentage between show and hide, so front and back of percents
  // below are valid.
  ASSERT_GE(progress.events.size(), 3u);
  EXPECT_EQ(progress.events.front(), -1);
  EXPECT_EQ(progress.events.back(), -2);
  const std::vector<int> percents(progress.events.begin() + 1, progress.events.end() - 1);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_GE(percents.front(), 0);
  EXPECT_LE(percents.back(), 100);
  EXPECT_EQ(std::count(progress.events.begin(), progress.events.end(), -1), 1);
}

// ListOf(3) evaluates "{10,20,30}". The caller owns the returned tree and frees it with
// CasHeapRelease.
CasHeapTree* ListOf(int n) {
  std::string text = "{";
  for (int i = 1; i <= n; ++i) text += (i > 1 ? "," : "") + std::to_string(i * 10);
  text += "}";
  int code = 0;
  return CasEvaluateTextToHeap(text.c_str(), CasHeapAllocate, &code);
}

TEST_F(SprdSheetTest, FillingFromAListReportsOnlyWhenElementsAreLeftOut) {
  CasHeapTree* list = ListOf(5);
  ASSERT_NE(list, nullptr);
  {
    // Rows 995 to 999 are exactly five places, enough for all five elements.
    SprdFillListVisitor fill(sheet, SprdCellRef(995, 2), list);
    fill.Fill();
    EXPECT_EQ(fill.Placed(), 5);
  }
  EXPECT_EQ(sheet->errorMessage, 0) << "the list ends at row 999: nothing was left out";
  sheet->Recalculate();
  EXPECT_EQ(Shown("B995"), "10");
  EXPECT_EQ(Shown("B999"), "50");
  {
    SprdFillListVisitor fill(sheet, SprdCellRef(996, 3), list);
    fill.Fill();
    // From row 996 only four places are left, so the element 50 is dropped and the message is set.
    EXPECT_EQ(fill.Placed(), 4);
  }
  EXPECT_EQ(sheet->errorMessage, kSprdMsgOutside);
  EXPECT_EQ(sheet->CellAt(995, 3), nullptr);
  // The fills only read the list: the same tree served both, and the test still has to free it.
  CasFreeTreeWith(list, CasHeapRelease);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SprdSheetTest, CompactingTrimsEmptyTailsAndPlainFormats) {
  Put("B3", "1");
  Put("B9", "2");
  SprdCellRange b9;
  b9.Set(9, 2, 9, 2);
  SprdClearVisitor clear(sheet);
  clear.Walk(b9);
  // A row format like the default and one that is bold.
  sheet->rowFormats.Set(20, sheet->NewFormat());
  SprdSetBoldVisitor bold(sheet, true);
  bold.WalkRows(12, 12);
  // The cleared B9 still takes its place, so the vector reaches row 9 until it is compacted.
  ASSERT_EQ(sheet->ColumnVector(2)->Count(), 9);
  SprdCompactVisitor compact(sheet);
  compact.Compact();
  EXPECT_EQ(sheet->ColumnVector(2)->Count(), 3) << "the emptied B9 and the places after B3 go";
  EXPECT_EQ(Edit("B3"), "1");
  EXPECT_NE(sheet->rowFormats.At(12), nullptr);
  // The count is one more than the last row kept, here 12.
  EXPECT_EQ(sheet->rowFormats.Count(), 13) << "the plain row format after the bold one goes";
}

TEST_F(SprdSheetTest, SheetRangesCountTheirSheetAndClipItemsMoveToA1) {
  SprdCellRange range;
  // The corners are given in reverse; the held range has them in order as rows 2 to 5 and columns
  // 1 to 3.
  range.Set(5, 3, 2, 1);
  {
    SprdSheetRange held(sheet, range);
    EXPECT_EQ(held.Sheet(), sheet);
    EXPECT_EQ(held.range.row1, 2);
    EXPECT_EQ(held.range.column2, 3);
    EXPECT_EQ(sheet->UseCount(), 2) << "the fixture's reference and this one";
    Put("A7", "1");
    // A7 makes seven rows used. Row 3 lies below that and gives 7, while 9 does not and is limited
    // to the range's four rows, 5 - 2 + 1.
    EXPECT_EQ(held.ClampRow(3), 7) << "below the used rows: the used rows";
    EXPECT_EQ(held.ClampRow(9), 4) << "else at most the range's rows";
    // The size is kept and the corner moves to A1: four rows by three columns become rows 1 to 4
    // and columns 1 to 3.
    const SprdCellRange moved = SprdClipRangeExtent(held);
    EXPECT_EQ(moved.row1, 1);
    EXPECT_EQ(moved.column1, 1);
    EXPECT_EQ(moved.row2, 4);
    EXPECT_EQ(moved.column2, 3);
    held.SetSheet(nullptr);
    EXPECT_EQ(sheet->UseCount(), 1);
    // Without a sheet no used rows apply, and 3 is within the range's four rows.
    EXPECT_EQ(held.ClampRow(3), 3);
  }
  SprdSheetRange none;
  EXPECT_EQ(none.Sheet(), nullptr);
  EXPECT_EQ(none.range.row2, kSprdRows);
  EXPECT_EQ(none.range.column2, kSprdColumns);
  DocumentRef made(SprdMakeDocument(SprdSheet::kWindow));
  ASSERT_NE(made.Get(), nullptr);
  EXPECT_EQ(static_cast<SprdSheet*>(made.Get())->usedRows, 1);
  EXPECT_EQ(SprdMakeDocument(227), nullptr);
  EXPECT_EQ(SprdDocumentKind(SprdSheet::kWindow), 6);
}

}}  // namespace
