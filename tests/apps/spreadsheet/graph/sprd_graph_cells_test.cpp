/*
 * Checks the chart tables that read spreadsheet cells, scale their numbers by a power of ten and
 * write edits back. Tests fill cells with Put, recalculate, wrap a range in a SprdGraphSource and
 * hand it to a SprdGraphScaledData. Reload then pulls the cell values into the table, so it has to
 * run again before a later change to a cell shows up there. The last two tests use fixed in-memory
 * tables instead, to check the box and pie tables built on top of a source.
 */
#include <gtest/gtest.h>

#include "../sprd_sheet_test_util.h"
#include "apps/spreadsheet/graph/sprd_graph_cells.h"
#include "apps/spreadsheet/graph/sprd_stacked_data.h"
#include "apps/spreadsheet/graph/sprd_stats_tables.h"
#include "storage/setup_flags.h"
#include "sprd_graph_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

class SprdGraphCellsTest : public SprdSheetTest {
 protected:
  // Rows and columns count from 1, so Source(1, 2, 4, 2) covers B1 to B4. The table built on it is
  // indexed from 0. Orientation 1 swaps the roles of sheet rows and columns.
  SprdGraphSource Source(int r1, int c1, int r2, int c2, int orientation = 0) {
    SprdCellRange range;
    range.Set(r1, c1, r2, c2);
    return SprdGraphSource(sheet, range, orientation);
  }
  void Recalc() { sheet->Recalculate(); }
};

}}  // namespace

TEST_F(SprdGraphCellsTest, ScalesByPowersOfTen) {
  Put("A1", "1200");
  Put("A2", "3400");
  Put("A3", "560");
  Put("B1", "2500000");
  Put("B2", "7000000");
  Put("B3", "0");
  Put("B4", "\"text\"");
  Recalc();
  SprdGraphDataRef small(new SprdGraphScaledData(Source(1, 1, 3, 1)));
  small->Reload();
  EXPECT_EQ(small->GetScale(), 0);
  EXPECT_EQ(SprdGetValue(small.Get(), 1, 0), 3400);

  SprdGraphDataRef large(new SprdGraphScaledData(Source(1, 2, 4, 2)));
  EXPECT_TRUE(large->Reload());
  // The largest value, 7000000, is held as 7 with scale -6, so 2500000 reads as 2.5. The smaller
  // column above, with a maximum of 3400, stays unscaled.
  EXPECT_EQ(large->GetScale(), -6);
  EXPECT_EQ(SprdGetValue(large.Get(), 0, 0), 2.5);
  EXPECT_EQ(SprdGetValue(large.Get(), 1, 0), 7);
  // Row 3 is B4, which holds text and so counts as absent, without disturbing the scale of the
  // numbers around it.
  EXPECT_FALSE(large->IsPresent(3, 0));
  MbString text;
  // The text form undoes the scale: the value reads as 7 but is shown as 7000000.
  large->GetValueText(&text, 1, 0);
  EXPECT_EQ(SprdText(text), "7000000");
  // Nothing in the cells has changed since the first call, so this one returns false.
  EXPECT_FALSE(large->Reload());

  // A value written through the scaled table lands unscaled in its cell.
  large->SetValue(0, 0, SprdTestNumber(3));
  EXPECT_EQ(SprdTestDouble(Cell("B1")->ValueAsNumber()), 3e6);
}

TEST_F(SprdGraphCellsTest, ExponentRules) {
  auto* table = new SprdGraphScaledData(Source(1, 1, 1, 1));
  SprdGraphDataRef ref(table);
  Put("A1", "0.000000001");
  Put("A2", "100000");
  Recalc();
  SprdGraphDataRef spread(new SprdGraphScaledData(Source(1, 1, 2, 1)));
  spread->Reload();
  // With 0.000000001 and 100000 in one range the scale is -3, which leaves the larger value at
  // 100.
  EXPECT_EQ(spread->GetScale(), -3);
  Put("C1", "0");
  Put("C2", "0");
  Recalc();
  SprdGraphDataRef zeros(new SprdGraphScaledData(Source(1, 3, 2, 3)));
  zeros->Reload();
  // A range of zeros has no magnitude to derive a power of ten from and must still give scale 0.
  EXPECT_EQ(zeros->GetScale(), 0);
}

TEST_F(SprdGraphCellsTest, ShapeLabelsAndPresence) {
  Put("A1", "5");
  Put("B1", "\"name\"");
  Put("A2", "=1/0");
  Recalc();
  SprdGraphDataRef one(new SprdGraphScaledData(Source(1, 1, 1, 1)));
  EXPECT_EQ(one->GetRowCount(), 1);
  EXPECT_EQ(one->GetColumnCount(), 1);

  SprdGraphDataRef block(new SprdGraphScaledData(Source(1, 1, 3, 2)));
  block->Reload();
  EXPECT_EQ(block->GetRowCount(), 3);
  EXPECT_EQ(block->GetColumnCount(), 2);
  EXPECT_TRUE(block->IsPresent(0, 0));
  EXPECT_FALSE(block->IsPresent(0, 1));  // text
  EXPECT_FALSE(block->IsPresent(1, 0));  // error value
  EXPECT_FALSE(block->IsPresent(2, 0));  // empty
  // The block has rows 0 to 2, so row 3 lies past its end and has to report absent.
  EXPECT_FALSE(block->IsPresent(3, 0));
  EXPECT_EQ(block->AnyNumber(), 2);
  MbString text;
  // Labels come from the sheet's own coordinates: table row 2 is sheet row 3, and table column 1
  // is sheet column B.
  block->GetRowLabel(&text, 2);
  EXPECT_EQ(SprdText(text), "3");
  block->GetColumnLabel(&text, 1);
  EXPECT_EQ(SprdText(text), "B");

  // The same 3 by 2 block with orientation 1 becomes 2 rows by 3 columns, and the labels swap too:
  // rows are named by letters, columns by numbers.
  SprdGraphDataRef rows(new SprdGraphScaledData(Source(1, 1, 3, 2, 1)));
  EXPECT_EQ(rows->GetRowCount(), 2);
  EXPECT_EQ(rows->GetColumnCount(), 3);
  rows->GetRowLabel(&text, 0);
  EXPECT_EQ(SprdText(text), "A");
  rows->GetColumnLabel(&text, 2);
  EXPECT_EQ(SprdText(text), "3");
}

TEST_F(SprdGraphCellsTest, WritesConstantsAndRecalculates) {
  Put("A1", "2");
  Put("A2", "=A1*10");
  Recalc();
  SprdGraphDataRef table(new SprdGraphScaledData(Source(1, 1, 2, 1)));
  table->Reload();
  EXPECT_TRUE(table->IsEditable(0, 0));
  EXPECT_FALSE(table->IsEditable(1, 0));
  // SetValue recalculates the sheet itself: A2 shows 40 below with no call to Recalc in between.
  table->SetValue(0, 0, SprdTestNumber(4));
  EXPECT_EQ(Shown("A1"), "4");
  EXPECT_EQ(Shown("A2"), "40");
  // A2 holds a formula, so the write is dropped and the formula text survives.
  table->SetValue(1, 0, SprdTestNumber(7));
  EXPECT_EQ(Edit("A2"), "=A1*10");
  table->Reload();
  EXPECT_EQ(SprdGetValue(table.Get(), 1, 0), 40);
}

TEST_F(SprdGraphCellsTest, EdgeAndUnboundSources) {
  Put("BL999", "8");
  Recalc();
  SprdGraphSource edge = Source(999, 64, 999, 64);
  // The range is the single cell BL999 (row 999, column 64), but the selection spans rows 990 to
  // 999 and columns 60 to 64. The table takes its 10 by 5 shape from the selection, and each
  // position reads the one cell's 8.
  edge.selection.Set(990, 60, 999, 64);
  SprdGraphDataRef table(new SprdGraphScaledData(edge));
  table->Reload();
  EXPECT_EQ(table->GetRowCount(), 10);
  for (int row = 0; row < 10; ++row)
    for (int column = 0; column < 5; ++column) EXPECT_EQ(SprdGetValue(table.Get(), row, column), 8);

  SprdGraphSource unbound = Source(1, 1, 3, 3);
  // Without a sheet, reads report absent and not editable. The closing SetValue has no expectation
  // after it; it only has to return.
  unbound.Bind(nullptr);
  SprdGraphDataRef none(new SprdGraphScaledData(unbound));
  none->Reload();
  EXPECT_FALSE(none->IsPresent(0, 0));
  EXPECT_FALSE(none->IsEditable(0, 0));
  none->SetValue(0, 0, SprdTestNumber(1));
}

TEST_F(SprdGraphCellsTest, BoxTableFollowsTheQuartileOption) {
  SprdGraphDataRef source(new SprdFixedTable(8, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
  const uint8_t saved = StupGetFlag(34);
  // For 1 to 8, flag 0 gives the medians of the halves 1..4 and 5..8, which are 2.5 and 6.5. Flag
  // 1 gives 2 and 6, which are members of the data. The median is 4.5 either way.
  const std::pair<int, std::pair<double, double>> cases[] = {{0, {2.5, 6.5}}, {1, {2, 6}}};
  for (const auto& [flag, quartiles] : cases) {
    StupSetFlag(34, static_cast<uint8_t>(flag));
    SprdGraphDataRef box(new SprdBoxWhiskerData(source));
    EXPECT_EQ(SprdGetValue(box.Get(), 1, 0), quartiles.first) << flag;
    EXPECT_EQ(SprdGetValue(box.Get(), 2, 0), 4.5) << flag;
    EXPECT_EQ(SprdGetValue(box.Get(), 3, 0), quartiles.second) << flag;
  }
  // The flag is global state, so it is put back for tests that run later. The checks above are
  // EXPECT, not ASSERT, so a failure still reaches this line.
  StupSetFlag(34, saved);
}

TEST_F(SprdGraphCellsTest, PieWritesItsSliceCell) {
  // The reference made next owns the table; the raw pointer is kept only to call At.
  auto* cells = new SprdFixedTable(2, 2, {1, 5, 3, 6});
  SprdGraphDataRef source(cells);
  SprdGraphDataRef pie(new SprdPieData(source));
  // The write to column 1 is a share, and it lands in column 0 of the source. The first value goes
  // from 1 to 3, because 3 beside the other slice's 3 is half of 6. The 5 in the source's own
  // column 1 stays.
  pie->SetValue(0, 1, SprdTestNumber(0.5));
  EXPECT_EQ(cells->At(0, 0), 3);
  EXPECT_EQ(cells->At(0, 1), 5);
}
