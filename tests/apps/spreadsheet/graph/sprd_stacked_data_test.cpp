/*
 * Tests the stacked line, percent line, stacked bar, percent bar and pie tables in both
 * directions: what they show for given cells, and which cell value they write when a shown value
 * is dragged. Make builds a source with a table over it, so a test can write through the table and
 * then look at the cells directly. The fixed cases pin down signs, absent cells, zero totals and
 * refused writes. The last test checks over random grids that writing undoes reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "apps/spreadsheet/graph/sprd_stacked_data.h"
#include "sprd_graph_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// The raw pointer names the same object that source refers to, and gives access to At and writes;
// use it only while the Stack lives.
struct Stack {
  SprdFixedTable* cells;
  SprdGraphDataRef source;
  SprdGraphDataRef table;
};

template <class Table>
Stack Make(int rows, int columns, std::vector<double> values) {
  Stack s;
  s.cells = new SprdFixedTable(rows, columns, std::move(values));
  s.source = SprdGraphDataRef(s.cells);
  s.table = SprdGraphDataRef(new Table(s.source));
  return s;
}

void ExpectSegments(SprdStackedBarData* bar, int row, std::vector<std::pair<double, double>> want) {
  for (size_t c = 0; c < want.size(); ++c) {
    DecimalNumber start, end;
    bar->GetSegment(row, static_cast<int>(c), &start, &end);
    EXPECT_NEAR(SprdTestDouble(start), want[c].first, 1e-9) << c;
    EXPECT_NEAR(SprdTestDouble(end), want[c].second, 1e-9) << c;
  }
}

// The tolerance is relative for large values and absolute below 1: 1e-6 around 1000, 1e-9 around
// 0.01. A NaN on either side is never close.
bool Close(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

}}  // namespace

TEST(SprdStackedData, BarSegmentsStackEachSign) {
  Stack s = Make<SprdStackedBarData>(2, 3, {3, -2, 4, 1, NAN, 2});
  auto* bar = static_cast<SprdStackedBarData*>(s.table.Get());
  // Positive values stack from 0 to 3 to 7, while -2 starts from its own base at 0.
  ExpectSegments(bar, 0, {{0, 3}, {0, -2}, {3, 7}});
  // The absent cell gives an empty segment at 1, and the next one continues from there.
  ExpectSegments(bar, 1, {{0, 1}, {1, 1}, {1, 3}});
  EXPECT_EQ(bar->GetKind(), kSprdDataStackedBar);

  Stack p = Make<SprdPercentBarData>(1, 3, {3, -2, 5});
  // Shares are taken of the summed magnitudes, 3 + 2 + 5 = 10, so the cells count 30, -20 and 50
  // percent.
  ExpectSegments(static_cast<SprdStackedBarData*>(p.table.Get()), 0, {{0, 30}, {0, -20}, {30, 80}});
}

TEST(SprdStackedData, DraggingAnAbsentBarSegmentWritesItsEnd) {
  Stack s = Make<SprdStackedBarData>(1, 3, {1, NAN, 2});
  s.table->SetValue(0, 1, SprdTestNumber(4));
  // The absent segment begins at 1, on top of the first cell, so an end at 4 stores 4 - 1 = 3.
  EXPECT_EQ(s.cells->At(0, 1), 3);
  EXPECT_EQ(SprdGetValue(s.table.Get(), 0, 1), 4);
}

TEST(SprdStackedData, PercentLineRules) {
  // The row sums to 2 - 5 + 3 = 0, and each point reads 0 instead of a division by zero.
  Stack zero = Make<SprdPercentLineData>(1, 3, {2, -5, 3});
  for (int c = 0; c < 3; ++c) EXPECT_EQ(SprdGetValue(zero.table.Get(), 0, c), 0);

  Stack s = Make<SprdPercentLineData>(2, 3, {1, 2, 1, 1, 1, NAN});
  // The running sum 1 + 2 is three quarters of the row total 4.
  EXPECT_EQ(SprdGetValue(s.table.Get(), 0, 1), 75);
  EXPECT_TRUE(s.table->IsEditable(0, 0));
  // The last point is the total over itself, so no cell value could move it.
  for (int row = 0; row < 2; ++row) EXPECT_FALSE(s.table->IsEditable(row, 2)) << row;
  EXPECT_FALSE(s.table->IsEditable(1, 1));  // nothing present after it
  // The third cell holds 1, so (1 + y) / (2 + y) never becomes 1 for a finite y, and nothing is
  // written.
  s.table->SetValue(0, 1, SprdTestNumber(100));
  EXPECT_TRUE(s.cells->writes.empty());
}

TEST(SprdStackedData, PercentBarRefusesWholeRow) {
  Stack s = Make<SprdPercentBarData>(1, 3, {3, -2, 5});
  // Beside the other magnitudes 2 + 5, the first cell comes near 100 percent but never reaches it,
  // so none of these targets has a solution.
  for (double v : {100.0, -100.0, 150.0}) s.table->SetValue(0, 0, SprdTestNumber(v));
  EXPECT_TRUE(s.cells->writes.empty());
  Stack whole = Make<SprdPercentBarData>(1, 2, {4, NAN});
  // The only value in a row is always the whole of it, so dragging has nothing to change.
  EXPECT_FALSE(whole.table->IsEditable(0, 0));
}

TEST(SprdStackedData, StackedLineColumnZeroWritesTheValue) {
  Stack s = Make<SprdStackedLineData>(1, 3, {1, 2, 3});
  EXPECT_EQ(SprdGetValue(s.table.Get(), 0, 2), 6);
  s.table->SetValue(0, 0, SprdTestNumber(7.5));
  EXPECT_EQ(s.cells->At(0, 0), 7.5);
  s.table->SetValue(0, 2, SprdTestNumber(20));
  // The write works from the cells as they are now: 20 - 7.5 - 2 = 10.5, with the 7.5 stored just
  // before.
  EXPECT_EQ(s.cells->At(0, 2), 20 - 7.5 - 2);
}

TEST(SprdPieDataTest, FractionsPercentagesAndTotal) {
  Stack s = Make<SprdPieData>(3, 1, {1, -1, 2});
  auto* pie = static_cast<SprdPieData*>(s.table.Get());
  // Magnitudes are summed, 1 + 1 + 2. The table's values are running fractions of that total,
  // while GetPercent gives each slice alone.
  EXPECT_EQ(SprdTestDouble(pie->Total()), 4);
  const double fractions[] = {0.25, 0.5, 1}, percents[] = {25, 25, 50};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(SprdGetValue(pie, row, 0), fractions[row]);
    EXPECT_EQ(SprdTestDouble(pie->GetPercent(row)), percents[row]);
  }
  EXPECT_EQ(pie->GetKind(), kSprdDataPie);
  MbString text;
  pie->GetValueText(&text, 1, 0);
  // The text keeps the cell's sign, although the percentage comes from its magnitude.
  EXPECT_EQ(SprdText(text), "-1  25%");

  const double total = 4;
  // The turn starts at (0, 1) and passes (1, 0) after a quarter. The answer is in units of the
  // total, so that quarter reads 1 of 4.
  const std::pair<double, double> points[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  const double want[] = {0, 0.25, 0.5, 0.75};
  for (int i = 0; i < 4; ++i) {
    DecimalNumber v;
    pie->ValueAtAngle(&v, SprdTestNumber(points[i].first), SprdTestNumber(points[i].second));
    EXPECT_NEAR(SprdTestDouble(v), want[i] * total, 1e-12) << i;
  }

  // A negative slice stays negative when its boundary is dragged.
  s.table->SetValue(1, 0, SprdTestNumber(0.6));
  // With 1 before the slice and 2 after it, (1 + m) / (3 + m) = 0.6 gives m = 2, stored as -2.
  EXPECT_LT(s.cells->At(1, 0), 0);
  EXPECT_NEAR(SprdGetValue(pie, 1, 0), 0.6, 1e-12);
}

TEST(SprdPieDataTest, EmptyAndSingleSlice) {
  Stack empty = Make<SprdPieData>(3, 1, {0, NAN, 0});
  auto* pie = static_cast<SprdPieData*>(empty.table.Get());
  // With nothing to add up the total is 1, so fractions and percentages come out as 0 without a
  // division by zero.
  EXPECT_EQ(SprdTestDouble(pie->Total()), 1);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(SprdGetValue(pie, row, 0), 0);
    EXPECT_EQ(SprdTestDouble(pie->GetPercent(row)), 0);
  }
  Stack one = Make<SprdPieData>(3, 1, {0, 5, NAN});
  // The only slice fills the circle whatever its size, but an empty row can still grow beside it.
  EXPECT_FALSE(one.table->IsEditable(1, 0));
  EXPECT_TRUE(one.table->IsEditable(0, 0));
}

// Each table turns a dragged value into the change of the one cell that produces it: a target
// made by changing one cell of a copy is reached again on the original.
TEST(SprdStackedData, SetValueInvertsGetValue) {
  using Factory = std::function<SprdGraphData*(const SprdGraphDataRef&)>;
  // The names also steer the exceptions below: "pie" and "percent line" are compared whole, and
  // "percent" is searched for, which covers the percent bar too.
  const std::pair<const char*, Factory> kinds[] = {
      {"line", [](const SprdGraphDataRef& s) { return new SprdStackedLineData(s); }},
      {"percent line", [](const SprdGraphDataRef& s) { return new SprdPercentLineData(s); }},
      {"bar", [](const SprdGraphDataRef& s) { return new SprdStackedBarData(s); }},
      {"percent bar", [](const SprdGraphDataRef& s) { return new SprdPercentBarData(s); }},
      {"pie", [](const SprdGraphDataRef& s) { return new SprdPieData(s); }},
  };
  std::mt19937 random(20261214);
  for (const auto& [name, make] : kinds) {
    const bool pie = std::string(name) == "pie";
    int checked = 0;
    for (int trial = 0; trial < 400; ++trial) {
      const int rows = 1 + static_cast<int>(random() % 6), columns = 1 + static_cast<int>(random() % 5);
      std::vector<double> values(static_cast<size_t>(rows * columns));
      for (double& v : values)
        v = random() % 7 == 0 ? NAN : std::round(std::uniform_real_distribution<double>(-100, 100)(random) * 100) / 100;
      const int row = static_cast<int>(random() % rows), column = pie ? 0 : static_cast<int>(random() % columns);
      const double x = values[static_cast<size_t>(row * columns + column)];
      const double magnitude = std::round(std::uniform_real_distribution<double>(0.5, 100)(random) * 100) / 100;
      // The new value keeps the old one's sign, because a drag changes a slice's size and not its
      // sign. Absent and zero cells become positive.
      const double y = !std::isnan(x) && x < 0 ? -magnitude : magnitude;

      std::vector<double> changed = values;
      changed[static_cast<size_t>(row * columns + column)] = y;
      SprdGraphDataRef copy(new SprdFixedTable(rows, columns, changed));
      SprdGraphDataRef copyTable(make(copy));
      DecimalNumber target;
      copyTable->GetValue(&target, row, column);
      const double want = SprdTestDouble(target);
      // Mixed signs can bring a percent line's total close to zero, where the huge ratios leave
      // too little precision to compare.
      if (!std::isfinite(want) || std::fabs(want) > 1e6) continue;
      // At a full circle or 100 percent, different cell values show the same result, so the target
      // does not determine the cell.
      if ((pie && Close(want, 1)) || (std::string(name).find("percent") != std::string::npos && std::fabs(std::fabs(want) - 100) < 1e-6))
        continue;
      if (std::string(name) == "percent line" && !copyTable->IsEditable(row, column)) continue;

      auto* cells = new SprdFixedTable(rows, columns, values);
      SprdGraphDataRef source(cells);
      SprdGraphDataRef table(make(source));
      table->SetValue(row, column, target);
      EXPECT_TRUE(Close(SprdGetValue(table.Get(), row, column), want))
          << name << " trial " << trial << ": " << SprdGetValue(table.Get(), row, column) << " for " << want;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
          const double before = values[static_cast<size_t>(r * columns + c)], after = cells->At(r, c);
          if (r == row && c == column) continue;
          // Untouched cells must match exactly; the NaN pair needs its own test because NaN never
          // equals itself.
          EXPECT_TRUE((std::isnan(before) && std::isnan(after)) || before == after) << name << " trial " << trial;
        }
      ++checked;
    }
    // Keeps the exceptions above from emptying the test: more than 100 of the 400 trials must get
    // this far for each kind.
    EXPECT_GT(checked, 100) << name;
  }
}
