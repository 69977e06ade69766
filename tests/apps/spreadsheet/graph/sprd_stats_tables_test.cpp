/*
 * Checks two tables derived from spreadsheet columns, box-plot summaries and histograms, on data
 * small enough to work out by hand. Each test puts a fixed table of numbers under a derived table
 * and reads back values, labels and the text of the value matrix. The derived tables are ready to
 * read after construction, but a change to source cells or to the binning needs a Recompute before
 * the rows are read. Where cells change later, the test keeps a raw pointer to a table that the
 * source reference owns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "apps/spreadsheet/graph/sprd_stats_tables.h"
#include "math2d/nodes/math_node.h"
#include "sprd_graph_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Values run row by row, so sixteen of them in two columns make eight rows. The count is taken
// before the vector is moved away.
SprdGraphDataRef Column(std::vector<double> values, int columns = 1) {
  const int rows = static_cast<int>(values.size()) / columns;
  return SprdGraphDataRef(new SprdFixedTable(rows, columns, std::move(values)));
}

std::string Label(SprdGraphData* t, int row) {
  MbString text;
  t->GetRowLabel(&text, row);
  return SprdText(text);
}

std::string Matrix(SprdGraphData* t, int column) {
  NodeRef node;
  t->BuildValueMatrix(&node, column);
  return SprdText(node->ToLinearText(nullptr));
}

}}  // namespace

TEST(SprdBoxWhiskerTable, RowsOutliersAndMatrix) {
  // Column 0: 1..7 and 100; column 1 holds nothing.
  SprdGraphDataRef source = Column({1, NAN, 2, NAN, 3, NAN, 4, NAN, 5, NAN, 6, NAN, 7, NAN, 100, NAN}, 2);
  auto* box = new SprdBoxWhiskerData(source);
  SprdGraphDataRef ref(box);
  box->Recompute();
  // Whatever the stored quartile option, this column's quartiles agree under both rules.
  const SprdBoxStats* s = box->Stats(0);
  // The halves 1, 2, 3, 4 and 5, 6, 7, 100 have the medians 2.5 and 6.5; with an even count there
  // is no middle value to put in or leave out.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(box->GetKind(), kSprdDataBoxWhisker);
  EXPECT_EQ(box->GetRowCount(), 5);
  // Five summary rows plus one for the outlier 100; the table's general count stays at 5.
  EXPECT_EQ(box->GetRowCountOf(0), 6);
  EXPECT_EQ(box->GetRowCountOf(1), 5);
  for (int row = 0; row < 6; ++row) EXPECT_FALSE(box->IsPresent(row, 1)) << row;
  EXPECT_EQ(SprdGetValue(box, 0, 0), 1);
  EXPECT_EQ(SprdGetValue(box, 4, 0), 7);
  EXPECT_EQ(SprdGetValue(box, 5, 0), 100);
  EXPECT_EQ(Label(box, 5), "Outlier");
  EXPECT_TRUE(box->IsBeyondFence(0, 0));
  // The flag takes effect on the next read, without a Recompute: row 4 turns from the whisker end
  // 7 into the plain maximum 100.
  box->showOutliers = false;
  EXPECT_EQ(SprdGetValue(box, 4, 0), 100);
  EXPECT_EQ(SprdGetValue(box, 0, 0), 1);
  box->showOutliers = true;
  const std::string matrix = Matrix(box, 0);
  // Outliers are rows of the table but stay out of the matrix even while shown.
  EXPECT_EQ(matrix.find("100"), std::string::npos) << matrix;
  for (const char* label : {"\"Min\"", "\"Q1\"", "\"Median\"", "\"Q3\"", "\"Max\""})
    EXPECT_NE(matrix.find(label), std::string::npos) << label << " in " << matrix;
  EXPECT_NE(matrix.find("4.5"), std::string::npos) << matrix;
  DecimalNumber top;
  box->GetColumnTop(&top, 0);
  EXPECT_EQ(SprdTestDouble(top), 100);
}

TEST(SprdBoxWhiskerTable, FollowsTheSourceSize) {
  auto* cells = new SprdFixedTable(3, 1, {1, 2, 3});
  SprdGraphDataRef source(cells);
  SprdGraphDataRef box(new SprdBoxWhiskerData(source));
  // The median is there without a Recompute, since construction has already computed the summary.
  EXPECT_EQ(SprdGetValue(box.Get(), 2, 0), 2);
  cells->Set(0, 0, 9);
  box->Recompute();
  EXPECT_EQ(SprdGetValue(box.Get(), 4, 0), 9);
  EXPECT_FALSE(box->IsPresent(0, 1));
  EXPECT_FALSE(box->IsPresent(-1, 0));
}

TEST(SprdHistogramTable, AutomaticBins) {
  SprdGraphDataRef h(new SprdHistogramData(Column({3, 4, 4, 5})));
  auto* hist = static_cast<SprdHistogramData*>(h.Get());
  ASSERT_EQ(hist->GetRowCount(), 3);
  const char* labels[] = {"2.5..3.5", "3.5..4.5", "4.5..5.5"};
  const double counts[] = {1, 2, 1};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Label(hist, row), labels[row]);
    EXPECT_EQ(SprdGetValue(hist, row, 0), counts[row]);
  }
  EXPECT_EQ(hist->BinCount(), 3);

  struct Case {
    std::vector<double> values;
    double width, start;
    int bins;
  };
  // The bin count follows from width and start: 3.3 lies (3.3 - 1.4) / 0.2 = 9.5 widths up, so in
  // the tenth bin; 47 lies 7.9 widths above 7.5, so in the eighth.
  const Case cases[] = {
      {{1.5, 2.7, 3.3}, 0.2, 1.4, 10},
      {{12, 47}, 5, 7.5, 8},
      {{0.2, 9}, 1, 0, 10},
      {{7, 7, 7}, 1, 6.5, 1},
  };
  for (const Case& c : cases) {
    SprdGraphDataRef t(new SprdHistogramData(Column(c.values)));
    auto* ht = static_cast<SprdHistogramData*>(t.Get());
    EXPECT_NEAR(SprdTestDouble(ht->BinWidth()), c.width, 1e-12) << c.values[0];
    EXPECT_NEAR(SprdTestDouble(ht->BinStart()), c.start, 1e-12) << c.values[0];
    EXPECT_EQ(ht->BinCount(), c.bins) << c.values[0];
    // Rows leave out empty bins, yet their counts must still add up to the number of values.
    int total = 0;
    for (int row = 0; row < ht->GetRowCount(); ++row) total += static_cast<int>(SprdGetValue(ht, row, 0));
    EXPECT_EQ(total, static_cast<int>(c.values.size()));
  }
}

TEST(SprdHistogramTable, EmptyBinsOnlyInTheMatrix) {
  SprdGraphDataRef h(new SprdHistogramData(Column({1, 5})));
  auto* hist = static_cast<SprdHistogramData*>(h.Get());
  EXPECT_EQ(hist->GetRowCount(), 2);
  EXPECT_EQ(hist->BinCount(), 5);
  EXPECT_EQ(Matrix(hist, 0), "[[0.5,1.5,1],[1.5,2.5,0],[2.5,3.5,0],[3.5,4.5,0],[4.5,5.5,1]]");
  hist->SetBinning(SprdTestNumber(0), SprdTestNumber(0.01));
  hist->Recompute();
  EXPECT_GT(hist->BinCount(), 100);
  // With more than 100 bins the matrix drops the empty ones and lists just the two that hold a
  // value.
  EXPECT_EQ(Matrix(hist, 0), "[[1,1.01,1],[5,5.01,1]]");
}

TEST(SprdHistogramTable, UserBinsAndEmptyData) {
  SprdGraphDataRef h(new SprdHistogramData(Column({3, 4, 9})));
  auto* hist = static_cast<SprdHistogramData*>(h.Get());
  hist->SetBinning(SprdTestNumber(3.5), SprdTestNumber(2));
  EXPECT_FALSE(hist->Automatic());
  // A start above the smallest value is lowered to that value, here from 3.5 to 3, already before
  // the Recompute.
  EXPECT_EQ(SprdTestDouble(hist->BinStart()), 3);
  hist->Recompute();
  // From 3 in steps of 2, the value 9 sits on the lower edge of the fourth bin and belongs to it;
  // 3 and 4 share the first, which leaves two rows.
  EXPECT_EQ(hist->BinCount(), 4);
  EXPECT_EQ(hist->GetRowCount(), 2);

  SprdGraphDataRef none(new SprdHistogramData(Column({NAN, NAN})));
  auto* empty = static_cast<SprdHistogramData*>(none.Get());
  EXPECT_EQ(empty->GetRowCount(), 0);
  EXPECT_EQ(empty->BinCount(), 1);
  EXPECT_EQ(SprdTestDouble(empty->BinWidth()), 1);
  EXPECT_EQ(SprdTestDouble(empty->BinStart()), 0);
}

// Widths from the dialog of any size give a finite bin count and never an allocation of it;
// data moved below a user start has no row in the all-bins matrix.
TEST(SprdHistogramTable, AnyBinWidthStaysBounded) {
  auto* cells = new SprdFixedTable(3, 1, {1, 2, 3});
  SprdGraphDataRef source(cells);
  SprdGraphDataRef h(new SprdHistogramData(source));
  auto* hist = static_cast<SprdHistogramData*>(h.Get());
  for (double width : {1e-99, -1.0, 0.0, 1e-300, -1e99, 1e99}) {
    hist->SetBinning(SprdTestNumber(0), SprdTestNumber(width));
    hist->Recompute();
    // Rows exist for filled bins alone, so three values give at most three rows whatever the
    // width.
    EXPECT_LE(hist->GetRowCount(), 3) << width;
    Matrix(hist, 0);
    MbString text;
    for (int row = -1; row <= hist->GetRowCount(); ++row) hist->GetRowLabel(&text, row);
  }
  hist->SetBinning(SprdTestNumber(1), SprdTestNumber(1));
  // The start was checked against the data in SetBinning and stays 1 afterwards, so -5 falls into
  // bin (-5 - 1) / 1 = -6.
  cells->Set(0, 0, -5);
  hist->Recompute();
  EXPECT_EQ(hist->EntryBin(0), -6);
  EXPECT_EQ(Matrix(hist, 0), "[[1,2,0],[2,3,1],[3,4,1]]");
}
