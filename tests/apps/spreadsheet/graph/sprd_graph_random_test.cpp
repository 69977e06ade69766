/*
 * Drives the derived graph tables with random indexes and values to check that they stay inside
 * their source. AllTables wraps one source in a set of tables, and Exercise calls each of them
 * with indexes from Index and values from AnyValue. The first test uses a SprdFixedTable and
 * asserts on its counters of outside accesses. The second runs over sheet cells and asserts only
 * the histogram check inside Exercise, so mainly it shows that the calls complete. Both seeds are
 * fixed, and adding or removing a draw changes all data drawn after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "../sprd_sheet_test_util.h"
#include "apps/spreadsheet/graph/sprd_graph_cells.h"
#include "apps/spreadsheet/graph/sprd_graph_views.h"
#include "apps/spreadsheet/graph/sprd_stacked_data.h"
#include "apps/spreadsheet/graph/sprd_stats_tables.h"
#include "math2d/nodes/math_node.h"
#include "sprd_graph_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Every table kind over one source.
std::vector<SprdGraphDataRef> AllTables(const SprdGraphDataRef& source, std::mt19937& random) {
  const int columns = source->GetColumnCount();
  std::vector<SprdGraphDataRef> tables;
  tables.emplace_back(new SprdStackedLineData(source));
  tables.emplace_back(new SprdPercentLineData(source));
  tables.emplace_back(new SprdStackedBarData(source));
  tables.emplace_back(new SprdPercentBarData(source));
  tables.emplace_back(new SprdPieData(source));
  tables.emplace_back(new SprdBoxWhiskerData(source));
  tables.emplace_back(new SprdHistogramData(source));
  // The guard avoids a modulo by zero. With four columns and a first of 2 the range is 2 to 3;
  // with no columns it is 0 to -1.
  const int first = columns > 0 ? static_cast<int>(random() % columns) : 0;
  tables.emplace_back(new SprdColumnRangeData(source, first, columns - 1));
  tables.emplace_back(new SprdJoinedData(SprdGraphDataRef(new SprdSequenceData(3, DecimalNumber(1), DecimalNumber(2))), source));
  tables.emplace_back(new SprdJoinedData(source, SprdGraphDataRef(new SprdRowNumberData(columns))));
  return tables;
}

// A quarter of the draws lie below zero, a quarter at or past the end, and half inside. For size 5
// these are -3 to -1, 5 to 7 and 0 to 4. For size 0 the default answers 0, which is outside as
// well.
int Index(std::mt19937& random, int size) {
  switch (random() % 4) {
    case 0: return -1 - static_cast<int>(random() % 3);
    case 1: return size + static_cast<int>(random() % 3);
    default: return size > 0 ? static_cast<int>(random() % size) : 0;
  }
}

// One draw in six each is undefined, infinite or 1e-200; the other half are ordinary numbers
// between -300 and 300.
DecimalNumber AnyValue(std::mt19937& random) {
  DecimalNumber v;
  switch (random() % 6) {
    case 0: v.SetKind(kDecimalUndefined); return v;
    case 1: v.SetKind(kDecimalPlusInfinity); return v;
    case 2: return SprdTestNumber(1e-200);
    default: return SprdTestNumber(std::uniform_real_distribution<double>(-300, 300)(random));
  }
}

// Calls every operation with indexes inside and outside the table.
void Exercise(SprdGraphData* t, std::mt19937& random) {
  DecimalNumber v;
  MbString text;
  NodeRef node;
  SprdGraphDataRef other;
  for (int call = 0; call < 40; ++call) {
    // The sizes are asked again in each round, so the indexes follow a table whose size changes
    // after a write or a Recompute.
    const int row = Index(random, t->GetRowCount()), column = Index(random, t->GetColumnCount());
    t->GetValue(&v, row, column);
    t->GetShownValue(&v, row, column);
    t->GetValueText(&text, row, column);
    t->CellText(&text, row, column);
    t->CellTextWithPair(&text, row, column);
    t->GetRowLabel(&text, row);
    t->GetColumnLabel(&text, column);
    t->IsEditable(row, column);
    t->IsPresent(row, column);
    t->HasNumber(row, column);
    t->GetRowCountOf(column);
    t->GetColumnTop(&v, column);
    t->GetColumnBottom(&v, column);
    t->GetTopFrom(&v, column);
    t->GetBottomFrom(&v, column);
    t->CountPresent(column);
    if (call % 8 == 0) t->BuildValueMatrix(&node, column);
    // Writes fall on calls 0, 5, 10 and so on, Recompute on every second one of them. After the
    // writes of calls 5, 15, 25 and 35 the next round therefore reads without a Recompute from
    // this loop.
    if (call % 5 == 0) t->SetValue(row, column, AnyValue(random));
    if (call % 10 == 0) t->Recompute();
  }
  t->AnyNumber();
  t->GetDataSource(&other);
  t->GetCellSource(&other);
  if (auto* bar = dynamic_cast<SprdStackedBarData*>(t)) {
    DecimalNumber a, b;
    bar->GetSegment(Index(random, t->GetRowCount()), Index(random, t->GetColumnCount()), &a, &b);
  }
  if (auto* box = dynamic_cast<SprdBoxWhiskerData*>(t)) {
    box->GetOutlier(&v, Index(random, t->GetColumnCount()), Index(random, 4));
    box->IsBeyondFence(Index(random, 4), Index(random, t->GetColumnCount()));
  }
  if (auto* hist = dynamic_cast<SprdHistogramData*>(t)) {
    // The widths include negative, zero and extreme ones. Values spread over 100 with a width of
    // 1e-300 would ask for about 1e302 bins, far more than an int can count.
    const double widths[] = {1e-300, -2, 0, 1e300, 0.5};
    hist->SetBinning(AnyValue(random), SprdTestNumber(widths[random() % 5]));
    hist->Recompute();
    hist->BuildValueMatrix(&node, 0);
    hist->EntryBin(Index(random, hist->GetRowCount()));
    // The source is fetched again because GetCellSource has overwritten it above; the check needs
    // the histogram's direct source, whose rows bound the number of entries.
    hist->GetDataSource(&other);
    EXPECT_LE(hist->GetRowCount(), other->GetRowCount());
  }
}

class SprdGraphRandomSheet : public SprdSheetTest {};

}}  // namespace

// No table reads or writes its source outside the source's rows and columns, whatever
// indexes a chart passes.
TEST(SprdGraphRandom, TablesStayInsideTheirSource) {
  std::mt19937 random(124);
  for (int trial = 0; trial < 60; ++trial) {
    // Zero rows and zero columns are both drawn, so empty sources are covered.
    const int rows = static_cast<int>(random() % 7), columns = static_cast<int>(random() % 5);
    std::vector<double> values(static_cast<size_t>(rows * columns));
    for (double& v : values) v = random() % 5 == 0 ? NAN : std::uniform_real_distribution<double>(-50, 50)(random);
    // The raw pointer is kept beside the reference because the counters belong to SprdFixedTable,
    // not to the general table interface.
    auto* cells = new SprdFixedTable(rows, columns, values);
    SprdGraphDataRef source(cells);
    // All tables share this source, so one table's writes are seen by the next, and the counters
    // add up over the whole trial.
    for (const SprdGraphDataRef& table : AllTables(source, random)) Exercise(table.Get(), random);
    EXPECT_EQ(cells->outsideReads, 0) << trial;
    EXPECT_EQ(cells->outsideWrites, 0) << trial;
  }
}

// Every table kind over random cells of a sheet and random selections, including selections
// at the sheet's edge and sources that are not bound to the sheet.
TEST_F(SprdGraphRandomSheet, TablesOverRandomSheets) {
  std::mt19937 random(999);
  const char* const contents[] = {"1", "-2.5", "0", "\"text\"", "=1/0", "=A1+1", "1000000", "0.0001"};
  for (int trial = 0; trial < 12; ++trial) {
    for (int k = 0; k < 40; ++k) {
      const int row = 1 + static_cast<int>(random() % 12), column = 1 + static_cast<int>(random() % 6);
      sheet->SetCellText(row, column, contents[random() % 8], 2);
    }
    sheet->Recalculate();
    SprdCellRange range;
    const bool edge = trial % 3 == 0;
    // Every third trial starts at row 995 and column 62, and the end is clamped to 999 and 64: a
    // drawn end row of 1002 becomes 999. These selections lie beyond the rows 1 to 12 and columns
    // 1 to 6 filled above.
    const int r1 = edge ? 995 : 1 + static_cast<int>(random() % 10), c1 = edge ? 62 : 1 + static_cast<int>(random() % 5);
    range.Set(r1, c1, std::min(999, r1 + static_cast<int>(random() % 8)), std::min(64, c1 + static_cast<int>(random() % 4)));
    SprdGraphSource source(sheet, range, static_cast<int>(random() % 2));
    // Trials 1, 5 and 9 run unbound; trial 9 is also an edge selection.
    if (trial % 4 == 1) source.Bind(nullptr);
    auto* scaled = new SprdGraphScaledData(source);
    SprdGraphDataRef cells(scaled);
    scaled->SetFirstColumnScaled(random() % 2 == 0);
    scaled->SetRowScaled(random() % 2 == 0);
    // Reload comes after both scaling flags, so the table is loaded with them in place.
    cells->Reload();
    Exercise(cells.Get(), random);
    for (const SprdGraphDataRef& table : AllTables(cells, random)) Exercise(table.Get(), random);
  }
}
