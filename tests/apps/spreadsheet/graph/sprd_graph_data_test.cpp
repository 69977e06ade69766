/*
 * Checks the behaviour shared by chart data tables and the views layered over them. The first
 * tests cover reference counting, column extremes, text formatting and the matrix form, mostly on
 * small fixed tables. The view tests then show how a column range or a join maps its indexes onto
 * the tables beneath, and how a write to a view reaches its source. Tables are held through
 * SprdGraphDataRef, whose count decides when they are deleted.
 */
#include <gtest/gtest.h>

#include "apps/spreadsheet/graph/sprd_graph_data.h"
#include "apps/spreadsheet/graph/sprd_graph_views.h"
#include "math2d/nodes/math_node.h"
#include "sprd_graph_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Adds one to an outside counter when destroyed, which makes deletion visible to a test. The
// counter must outlive the table.
class DeathCounter : public SprdFixedTable {
 public:
  DeathCounter(int* deaths) : SprdFixedTable(1, 1, {1}), deaths_(deaths) {}
  ~DeathCounter() override { ++*deaths_; }

 private:
  int* deaths_;
};

// Values are given row by row, and NAN marks an absent entry.
SprdGraphDataRef Fixed(int rows, int columns, std::vector<double> values) {
  return SprdGraphDataRef(new SprdFixedTable(rows, columns, std::move(values)));
}

}}  // namespace

TEST(SprdGraphDataBase, ReleaseDeletesAtCountOneOrBelow) {
  int deaths = 0;
  {
    // Made but never attached: count 0, the first release deletes it.
    auto* table = new DeathCounter(&deaths);
    SprdGraphDataRef ref;
    ref.Attach(table);
    // Attach raised the count to 1; lowering it by hand recreates the state of a table nobody has
    // attached. Release must also leave the reference empty, or its destructor would release a
    // deleted table.
    --table->refCount;
    ref.Release();
    EXPECT_EQ(deaths, 1);
  }
  {
    SprdGraphDataRef a(new DeathCounter(&deaths));
    SprdGraphDataRef b(a);
    EXPECT_EQ(a->refCount, 2);
    SprdGraphDataRef c;
    c = b;
    // Self-assignment must leave the count at 3. Dropping the old target before taking the new one
    // could delete a table when the reference is its sole holder.
    c = c;
    EXPECT_EQ(a->refCount, 3);
    b.Release();
    c.Release();
    EXPECT_EQ(deaths, 1);
  }
  // The two releases brought the count down to 1, so the table lived until a left its scope.
  EXPECT_EQ(deaths, 2);
}

TEST(SprdGraphDataBase, ColumnTopAndBottomStartFromZero) {
  // Column 0 is -1, -5, -3 and column 1 is 2, absent, 7. The search starts from 0, so an
  // all-negative column has top 0 and an all-positive one has bottom 0.
  SprdGraphDataRef t = Fixed(3, 2, {-1, 2, -5, NAN, -3, 7});
  DecimalNumber v;
  t->GetColumnTop(&v, 0);
  EXPECT_EQ(SprdTestDouble(v), 0);
  t->GetColumnBottom(&v, 1);
  EXPECT_EQ(SprdTestDouble(v), 0);
  t->GetColumnBottom(&v, 0);
  EXPECT_EQ(SprdTestDouble(v), -5);
  t->GetColumnTop(&v, 1);
  EXPECT_EQ(SprdTestDouble(v), 7);
  t->GetTopFrom(&v, 0);
  EXPECT_EQ(SprdTestDouble(v), 7);
  // Starting at column 1 leaves out the -5 in column 0, so the bottom is 0.
  t->GetBottomFrom(&v, 1);
  EXPECT_EQ(SprdTestDouble(v), 0);
  EXPECT_EQ(t->CountPresent(1), 2);
}

TEST(SprdGraphDataBase, ValueTextOfSpecialValuesIsEmpty) {
  MbString text;
  DecimalNumber v;
  for (int kind : {int(kDecimalUndefined), int(kDecimalPlusInfinity), int(kDecimalMinusInfinity)}) {
    v.SetKind(kind);
    // Refilled on each pass, so that an empty result proves the old text was cleared.
    text = "x";
    SprdGraphData::FormatValue(&text, v, 4);
    EXPECT_EQ(SprdText(text), "") << kind;
  }
  SprdGraphData::FormatValue(&text, SprdTestNumber(2.0 / 3.0), 4);
  EXPECT_EQ(SprdText(text), SprdText(MbString::FromNumber(SprdTestNumber(0.6667))));
  SprdGraphDataRef t = Fixed(1, 1, {NAN});
  t->GetValueText(&text, 0, 0);
  EXPECT_EQ(SprdText(text), "");
}

TEST(SprdGraphDataBase, CellTextJoinsLabelsAndValue) {
  SprdGraphDataRef t = Fixed(1, 2, {4, 5});
  MbString text;
  t->CellText(&text, 0, 1);
  // The form is column label, row label, then a colon and the value.
  EXPECT_EQ(SprdText(text), "c1 r0 :5");
  t->CellTextWithPair(&text, 0, 1);
  // The pair form puts the value from column 0 of the same row first, here 4 before 5.
  EXPECT_EQ(SprdText(text), "c1 r0 :(4,5)");
  SprdGraphDataRef plain(new SprdRowNumberData(2));
  plain->CellText(&text, 1, 0);
  // This table has empty labels, but the separating spaces remain.
  EXPECT_EQ(SprdText(text), "  :2");
}

TEST(SprdGraphDataBase, AnyNumberWithoutStoredNumbersIsZero) {
  SprdGraphDataRef t = Fixed(2, 2, {1, 2, 3, 4});
  EXPECT_EQ(t->AnyNumber(), 0);
}

TEST(SprdGraphDataBase, ValueMatrixShowsPairsInBrackets) {
  SprdGraphDataRef t = Fixed(2, 2, {1, 2, NAN, 4});
  NodeRef node;
  t->BuildValueMatrix(&node, 0);
  // Stops the test here if no node was built, since the next line dereferences it.
  ASSERT_TRUE(node.IsSet());
  // The absent entry keeps its place as an empty slot, so the 4 stays second in its pair.
  EXPECT_EQ(SprdText(node->ToLinearText(nullptr)), "[[1,2],[,4]]");
}

TEST(SprdGraphViews, ColumnRangeOverOneColumn) {
  SprdGraphDataRef source = Fixed(2, 3, {1, 2, 3, 4, 5, 6});
  // The view covers source columns 2 to 2, so its column 0 is source column 2. Reading (1, 0)
  // gives 6, and writing (0, 0) replaces the 3 in the source.
  SprdGraphDataRef view(new SprdColumnRangeData(source, 2, 2));
  EXPECT_EQ(view->GetColumnCount(), 1);
  EXPECT_EQ(view->GetRowCount(), 2);
  EXPECT_EQ(view->GetKind(), kSprdDataColumnRange);
  MbString text;
  view->GetColumnLabel(&text, 0);
  EXPECT_EQ(SprdText(text), "c2");
  EXPECT_EQ(SprdGetValue(view.Get(), 1, 0), 6);
  view->SetValue(0, 0, SprdTestNumber(9));
  EXPECT_EQ(static_cast<SprdFixedTable*>(source.Get())->At(0, 2), 9);
  SprdGraphDataRef cells;
  view->GetCellSource(&cells);
  EXPECT_EQ(cells.Get(), source.Get());
  SprdGraphDataRef from1(new SprdColumnRangeData(source, 1, 2));
  EXPECT_EQ(from1->GetFirstColumnScale(), 0);
}

TEST(SprdGraphViews, JoinedViewMapsColumnsAndTakesRightRows) {
  SprdGraphDataRef left = Fixed(5, 1, {10, 11, 12, 13, 14});
  SprdGraphDataRef right = Fixed(2, 3, {1, 2, 3, 4, 5, 6});
  SprdGraphDataRef joined(new SprdJoinedData(left, right));
  EXPECT_EQ(joined->GetColumnCount(), 4);
  // The row count comes from the right table, even though the left one has five rows. Row 4 of
  // column 0 is therefore absent, although the left table holds 14 there.
  EXPECT_EQ(joined->GetRowCount(), 2);
  EXPECT_EQ(joined->GetKind(), kSprdDataJoined);
  // The left table supplies column 0 and the right one follows, so joined column 3 is right column
  // 2. Its label is likewise c2, the right table's own.
  EXPECT_EQ(SprdGetValue(joined.Get(), 1, 3), 6);
  EXPECT_EQ(SprdGetValue(joined.Get(), 1, 0), 11);
  EXPECT_FALSE(joined->IsPresent(4, 0));
  MbString text;
  joined->GetColumnLabel(&text, 3);
  EXPECT_EQ(SprdText(text), "c2");
  joined->GetExtraText1(&text);
  EXPECT_EQ(SprdText(text), "extra");
}

TEST(SprdGraphViews, GeneratedColumns) {
  // Three rows starting at 0.5 with step 1: row 2 is 0.5 + 2 * 1 = 2.5, and row 3 is past the end.
  SprdGraphDataRef seq(new SprdSequenceData(3, SprdTestNumber(0.5), SprdTestNumber(1)));
  EXPECT_EQ(SprdGetValue(seq.Get(), 0, 0), 0.5);
  EXPECT_EQ(SprdGetValue(seq.Get(), 1, 0), 1.5);
  EXPECT_EQ(SprdGetValue(seq.Get(), 2, 0), 2.5);
  EXPECT_FALSE(seq->IsPresent(3, 0));
  SprdGraphDataRef rows(new SprdRowNumberData(2));
  // Row numbers count from 1, so index 1 reads 2. They are generated, with no cell behind them to
  // edit.
  EXPECT_EQ(SprdGetValue(rows.Get(), 1, 0), 2);
  EXPECT_FALSE(rows->IsEditable(0, 0));
}
