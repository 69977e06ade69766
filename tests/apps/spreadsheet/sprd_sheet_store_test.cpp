// The sheet store: a new sheet's sizes, writes inside and outside the sheet, deleting and
// inserting rows, pasting text, and the stored form with its versions and bad counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprd_sheet_test_util.h"
#include "ui/stream_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Saves a sheet through both writing passes and answers the final bytes. They start with the
// four-byte class number, followed by the version word, an order that LoadSheet and the tests that
// edit or cut the bytes depend on.
std::vector<uint8_t> SavedSheet(SprdSheet* sheet) {
  return streamtest::WriteTwoPass([&](DataStream& s) { sheet->Save(s); }).bytes;
}

// Reads a stored sheet: the class number, then the sheet's Load. Answers the stream's code.
int LoadSheet(const std::vector<uint8_t>& bytes, SprdSheet* sheet) {
  auto in = streamtest::ReaderOf(bytes);
  // The class number is taken off here because the sheet's Load begins at the version word.
  in->ReadInt32();
  sheet->Load(*in);
  return in->ErrorCode();
}

TEST_F(SprdSheetTest, NewSheetSizesAndUnsavedChanges) {
  EXPECT_EQ(sheet->columnFormats.SizeAt(1), 40);
  // Index 0 is the heading, which has its own width of 20 among the columns but the common height
  // of 11 among the rows.
  EXPECT_EQ(sheet->columnFormats.SizeAt(0), 20);
  for (int r : {0, 1, 500, 999}) EXPECT_EQ(sheet->rowFormats.SizeAt(r), 11) << r;
  EXPECT_FALSE(sheet->HasUnsavedChanges());
  Put("A1", "");
  EXPECT_FALSE(sheet->HasUnsavedChanges()) << "an empty A1 is no change";
  Put("A1", "5");
  EXPECT_TRUE(sheet->HasUnsavedChanges());
}

TEST_F(SprdSheetTest, WritesOutsideTheSheetStoreNothingAndReportOnTheNextNotice) {
  // Row 999 and column 64 are the last valid ones. A refused write answers false and leaves the
  // cell null, but makes no notice of its own.
  EXPECT_TRUE(sheet->SetCell(999, 1, sheet->NewCellAt(999, 1)));
  EXPECT_NE(sheet->CellAt(999, 1), nullptr);
  EXPECT_EQ(sheet->errorMessage, 0);
  EXPECT_FALSE(sheet->SetCell(1000, 1, sheet->NewCellAt(1000, 1)));
  EXPECT_FALSE(sheet->SetCell(1, 65, sheet->NewCellAt(1, 65)));
  EXPECT_EQ(sheet->CellAt(1000, 1), nullptr);
  EXPECT_TRUE(listener.changes.empty());
  // The message waits in the sheet until the next notice. Two writes were refused, yet one change
  // with one message arrives.
  sheet->NotifyChanged();
  ASSERT_EQ(listener.changes.size(), 1u);
  EXPECT_EQ(listener.changes[0], kSprdMsgOutside);
}

TEST_F(SprdSheetTest, DeletingAllUsedRowsLeavesOneRow) {
  for (const char* name : {"A1", "A2", "B3", "C4", "A5"}) Put(name, "1");
  SprdCellRange rows;
  rows.Set(1, 0, 5, 0);
  sheet->DeleteRows(rows);
  // A sheet keeps at least one used row, even after every row with content has been deleted.
  EXPECT_EQ(sheet->usedRows, 1);
  EXPECT_EQ(sheet->CellAt(1, 1), nullptr);
}

TEST_F(SprdSheetTest, InsertingRowsMovesAffectedFormulasOnlyAndStopsAtTheLimit) {
  Put("A5", "3");
  Put("C1", "=A5+1");
  Put("D1", "=A1+1");
  // The addresses are kept to tell later whether a cell was stored again or left alone.
  const SprdCell* c1 = Cell("C1");
  const SprdCell* d1 = Cell("D1");
  SprdCellRange above;
  // The new row goes in at row 3, so A5 becomes A6 and the reference in C1 follows it, while D1
  // refers to A1 above the insertion.
  above.Set(3, 1, 3, 1);
  sheet->InsertRows(above);
  EXPECT_EQ(Edit("C1"), "=A6+1");
  EXPECT_NE(Cell("C1"), c1) << "the changed formula is stored again";
  EXPECT_EQ(Cell("D1"), d1) << "a formula without affected references keeps its cell";
  // Nothing has been calculated yet, so the moved cell shows an empty text although it holds 3.
  // After the recalculation C1 shows 3 + 1 = 4.
  EXPECT_EQ(Shown("A6"), "");
  sheet->Recalculate();
  EXPECT_EQ(Shown("C1"), "4");

  Put("B997", "1");
  SprdCellRange five;
  // Five more rows would push B997 to row 1002. Only two fit, 997 + 2 = 999, so the insertion is
  // cut short there and the listener gets a message box.
  five.Set(10, 1, 14, 1);
  sheet->InsertRows(five);
  ASSERT_EQ(listener.boxes.size(), 1u);
  EXPECT_EQ(listener.boxes[0], kSprdMsgNoInsert);
  EXPECT_EQ(sheet->usedRows, 999);
  EXPECT_NE(sheet->CellAt(999, 2), nullptr) << "two rows still fitted";
}

TEST_F(SprdSheetTest, PastedTextFillsByTabsAndReturns) {
  // The text is placed from row 2, column 2. A tab goes to the next column, and a return goes to
  // the next row and back to the starting column.
  sheet->PasteText("1\t2\r3\t4", 2, 2);
  sheet->Recalculate();
  EXPECT_EQ(Shown("B2"), "1");
  EXPECT_EQ(Shown("C2"), "2");
  EXPECT_EQ(Shown("B3"), "3");
  EXPECT_EQ(Shown("C3"), "4");
  // Far more rows and columns than the sheet has: what fits is kept, nothing else.
  std::string big;
  // Each line puts its x after 70 tabs, at column 71, and from row 990 only ten of the 1100 lines
  // could fit. The checks are therefore about the limits and not about content.
  for (int r = 0; r < 1100; ++r) big += std::string(70, '\t') + "x\r";
  sheet->PasteText(big.c_str(), 990, 1);
  EXPECT_LE(sheet->usedRows, 999);
  EXPECT_LE(sheet->usedColumns, 64);
}

// A sheet with every kind of content, format and size, and a graph.
void Furnish(SprdSheetTest* t, SprdSheet* sheet) {
  sheet->SetCellText(1, 1, "hello", 1);
  sheet->SetCellText(2, 1, "5", 2);
  sheet->SetCellText(3, 1, "=A2*2+B1", 2);
  sheet->SetCellText(1, 2, "=1+", 2);  // an error entry keeps its text
  sheet->SetCellText(2, 2, "x+1", 0);
  // Bold goes to column 3, alignment to row 4 and the number format to A2 alone, so formats of
  // columns, rows and cells are all present in the stored form.
  SprdSetBoldVisitor bold(sheet, true);
  bold.WalkColumns(3, 3);
  SprdSetAlignVisitor align(sheet, 2);
  align.WalkRows(4, 4);
  SprdSetNumFormatVisitor fix(sheet, kSprdFormatFix, 3);
  SprdCellRange a2;
  a2.Set(2, 1, 2, 1);
  fix.Walk(a2);
  SprdSetWidthVisitor width(sheet, 33);
  width.SetWidth(2, 2);
  SprdCellFormat* tall = sheet->NewFormat();
  tall->SetSize(17);
  // Row 6 has a size but no cell, so its format lies beyond the used rows and must still be saved
  // and loaded.
  sheet->rowFormats.Set(6, tall);
  SprdCellRange range;
  range.Set(1, 1, 3, 2);
  auto* state = new SprdGraphState(SprdGraphSource(sheet, range, 1));
  state->graphKind = 5;
  state->optionBits = 0x000B;
  state->SetRegressionCount(1);
  state->SetRegression(0, 3, 2);
  // The sheet is given the new state and nothing here deletes it afterwards.
  sheet->SetGraphState(state);
  (void)t;
}

TEST_F(SprdSheetTest, StoredFormKeepsContentFormatsSizesAndGraph) {
  Furnish(this, sheet);
  sheet->Recalculate();
  const std::vector<uint8_t> bytes = SavedSheet(sheet);
  ASSERT_FALSE(bytes.empty());
  // A completed save clears the mark for unsaved changes.
  EXPECT_EQ(sheet->modified, 0);
  DocumentRef hold(new SprdSheet(1, 1));
  auto* copy = static_cast<SprdSheet*>(hold.Get());
  // The copy starts as a small sheet of its own, so the sizes, cells and formats checked below
  // must come from the bytes.
  ASSERT_EQ(LoadSheet(bytes, copy), 0);
  for (const char* name : {"A1", "A2", "A3", "B1", "B2"}) {
    EXPECT_EQ(Edit(name, copy), Edit(name, sheet)) << name;
    EXPECT_EQ(Cell(name, copy)->FormatBits(), Cell(name, sheet)->FormatBits()) << name;
    // Loaded cells start out dirty: a value is to be computed in the new sheet before it is shown.
    EXPECT_EQ(Cell(name, copy)->EvalState(), kSprdStateDirty) << name;
  }
  EXPECT_EQ(Edit("B1", copy), "=1+");
  EXPECT_TRUE(copy->columnFormats.At(3)->Bold());
  EXPECT_EQ(copy->rowFormats.At(4)->Align(), 2);
  EXPECT_EQ(copy->columnFormats.SizeAt(2), 33);
  EXPECT_EQ(copy->rowFormats.SizeAt(6), 17);
  EXPECT_EQ(copy->columnFormats.SizeAt(0), 20);
  EXPECT_EQ(copy->usedRows, sheet->usedRows);
  EXPECT_EQ(copy->usedColumns, sheet->usedColumns);
  SprdGraphState* graph = copy->GraphState();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->graphKind, 5);
  EXPECT_EQ(graph->optionBits, 0x000B);
  EXPECT_EQ(graph->GetRegression(0).kind, 3u);
  // The graph must refer to the sheet it was loaded into. Pointing at the saved sheet would tie
  // the copy to another document's lifetime.
  EXPECT_EQ(graph->source.Sheet(), copy);
  int computed = 0;
  // The observer's lambda captures nothing, so it reaches the local count through this static
  // pointer. The observer has to be removed before the test ends, because the count it writes to
  // is gone after that.
  static int* counter = nullptr;
  counter = &computed;
  SprdState().computeObserver = [](const SprdCell*) { ++*counter; };
  copy->Recalculate();
  SprdState().computeObserver = nullptr;
  EXPECT_EQ(computed, 4) << "the constants, the error entry and the formula are all recomputed";
  EXPECT_EQ(Shown("A3", copy), Shown("A3", sheet));
  // The fixed format with three places travelled with A2, so its 5 shows as 5.000 in the copy too.
  EXPECT_EQ(Shown("A2", copy), "5.000");
}

TEST_F(SprdSheetTest, NewerVersionIsRefusedAndTheFirstVersionLoads) {
  Put("A1", "7");
  std::vector<uint8_t> bytes = SavedSheet(sheet);
  ASSERT_GE(bytes.size(), 6u);
  // Bytes 0 to 3 are the class number and 4 to 5 the version with its high byte first, so this
  // sets the version to 4.
  bytes[5] = 4;  // the version word after the class number
  DocumentRef hold(new SprdSheet(1, 1));
  auto* copy = static_cast<SprdSheet*>(hold.Get());
  EXPECT_EQ(LoadSheet(bytes, copy), kSprdMsgNewer);

  // Version 1: no mode byte and no default cell.
  SprdCell a1;
  a1.SetFromText("12");
  SprdCell a2;
  a2.SetFromText("=A1+1");
  // The fields are written by hand in the order Load reads them. A byte of 1 announces that a
  // format, column or cell follows, and 0 that it is absent; the counts before them say how many
  // such bytes to expect.
  const std::vector<uint8_t> old = streamtest::WriteTwoPass([&](DataStream& s) {
                                     s.WriteInt32(SprdSheet::kClassNumber & 0x7FFF);
                                     s.WriteInt16(1);
                                     s.WriteInt32(0);  // links
                                     s.WriteInt16(2);
                                     s.WriteInt16(1);
                                     s.WriteByte(0);
                                     s.WriteInt16(1);  // column formats: the heading
                                     s.WriteByte(1);
                                     SprdCellFormat(20).Save(s);
                                     s.WriteInt16(0);  // no row formats
                                     s.WriteByte(1);   // column A
                                     s.WriteInt16(2);
                                     s.WriteByte(1);
                                     a1.Save(s);
                                     s.WriteByte(1);
                                     a2.Save(s);
                                     s.WriteByte(0);  // no graph
                                   }).bytes;
  // The same copy that refused the newer form is used again, so a refusal must leave a sheet that
  // can still load. A1 then gives 12 and A2 12 + 1 = 13.
  ASSERT_EQ(LoadSheet(old, copy), 0);
  copy->Recalculate();
  EXPECT_EQ(Shown("A2", copy), "13");
  EXPECT_EQ(copy->StoredVersion(), 1);
}

TEST_F(SprdSheetTest, BadCountsAreRefusedBeforeAnythingIsMade) {
  Put("A1", "1");
  Put("A2", "=A1+1");
  // This complete form is kept for the cuts at the end of the test, where each shorter part of it
  // is loaded.
  const std::vector<uint8_t> good = SavedSheet(sheet);
  // Writes the sheet part's fields plainly (a version-2 form has no mode byte).
  struct Case {
    const char* what;
    int rows, columns, columnFormats, rowFormats, cells;
  };
  // Each case spoils one count and keeps the others plausible. The format limits are one above the
  // sheet's because of the heading: 1 + 64 columns and 1 + 999 rows. The last case stays below 999
  // cells, so only a comparison with the bytes that remain can refuse it.
  const Case cases[] = {
      {"rows above 999", 1000, 1, 1, 0, 1},     {"negative rows", -1, 1, 1, 0, 1},
      {"columns above 64", 1, 65, 1, 0, 1},     {"negative columns", 1, -2, 1, 0, 1},
      {"column vector past 999", 1, 1, 1, 0, 1000}, {"66 column formats", 1, 1, 66, 0, 1},
      {"1001 row formats", 1, 1, 1, 1001, 1},  {"more cells than bytes", 1, 1, 1, 0, 900},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = streamtest::WriteTwoPass([&](DataStream& s) {
                                         s.WriteInt32(SprdSheet::kClassNumber & 0x7FFF);
                                         s.WriteInt16(2);
                                         s.WriteInt32(0);
                                         s.WriteInt16(static_cast<int16_t>(c.rows));
                                         s.WriteInt16(static_cast<int16_t>(c.columns));
                                         s.WriteByte(0);
                                         s.WriteInt16(static_cast<int16_t>(c.columnFormats));
                                         // The loops stop at a cap whatever the count claims, so
                                         // the oversized cases announce more entries than are
                                         // written.
                                         for (int i = 0; i < std::min(c.columnFormats, 65); ++i) s.WriteByte(0);
                                         s.WriteInt16(static_cast<int16_t>(c.rowFormats));
                                         for (int i = 0; i < std::min(c.rowFormats, 1000); ++i) s.WriteByte(0);
                                         s.WriteByte(1);
                                         s.WriteInt16(static_cast<int16_t>(c.cells));
                                         for (int i = 0; i < std::min(c.cells, 10); ++i) s.WriteByte(0);
                                       }).bytes;
    DocumentRef hold(new SprdSheet(1, 1));
    auto* copy = static_cast<SprdSheet*>(hold.Get());
    EXPECT_EQ(LoadSheet(bytes, copy), kSprdMsgDataError) << c.what;
    // After a refusal the sheet must still be within its own limits, since the recalculation below
    // walks over whatever it holds.
    EXPECT_GE(copy->usedRows, 1) << c.what;
    EXPECT_LE(copy->usedRows, 999) << c.what;
    EXPECT_LE(copy->usedColumns, 64) << c.what;
    EXPECT_LE(copy->ColumnVectorCount(), 64) << c.what;
    for (int col = 1; col <= copy->ColumnVectorCount(); ++col)
      if (SprdCellVector* v = copy->ColumnVector(col)) {
        EXPECT_LE(v->Count(), 999) << c.what;
      }
    // Recalculating shows that the refused sheet is still consistent enough to be used.
    copy->Recalculate();
  }
  // A cut stored form: what was loaded before the cut stays, and nothing half-read.
  for (size_t cut = 6; cut < good.size(); cut += 3) {
    std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(cut));
    DocumentRef hold(new SprdSheet(1, 1));
    auto* copy = static_cast<SprdSheet*>(hold.Get());
    EXPECT_NE(LoadSheet(part, copy), 0) << cut;
    // The part that did load has to be usable, even when a formula was read and the rest of the
    // form is lost.
    copy->Recalculate();
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SprdSheetTest, PastedBlockIsCutAtTheLastRowAndMovesItsFormulas) {
  Put("B2", "1");
  Put("C2", "=B2+1");
  Put("B4", "=C2*2");
  DocumentRef hold(new SprdSheet(0, 0));
  auto* clip = static_cast<SprdSheet*>(hold.Get());
  SprdCellRange block;
  block.Set(2, 2, 4, 4);
  // The block B2:D4 has three rows, but the used columns end at C, so the clip gets two columns.
  // The source's C2 becomes the clip's B1 with its formula still reading "=B2+1".
  clip->ExtractRange(*sheet, block);
  EXPECT_EQ(clip->usedRows, 3);
  EXPECT_EQ(clip->usedColumns, 2) << "limited to the used extent";
  EXPECT_EQ(Edit("B1", clip), "=B2+1") << "cells are shared, not rewritten";
  // The block's original corner is passed along because its formulas still carry their old
  // references. From B2 to J998 is 996 rows and 8 columns, so B2 in the copied formula becomes
  // J998. B4 would land in row 1000 and is dropped, which sets the message.
  sheet->PasteBlock(*clip, SprdCellRef(2, 2), SprdCellRef(998, 10));
  EXPECT_EQ(sheet->errorMessage, kSprdMsgOutside);
  EXPECT_EQ(Edit("K998"), "=J998+1");
  EXPECT_EQ(Edit("J998"), "1");
  EXPECT_EQ(sheet->CellAt(1000, 10), nullptr);
  EXPECT_EQ(sheet->usedRows, 998) << "the block's row 2 is empty where it lands";
  ASSERT_FALSE(listener.changes.empty());
  // The paste sends its own notice, so the listener learns of the cut without a separate
  // NotifyChanged.
  EXPECT_EQ(listener.changes.back(), kSprdMsgOutside);
}

}}  // namespace
