/*
 * Compares box statistics and histogram bins with precomputed results, one random column per line
 * of a tab-separated file. The fields are the values, the expected statistics for each of the two
 * quartile rules, the bin start, width and count, and the filled bins as pairs. SplitTabs and
 * Numbers parse a line, a one-column SprdFixedTable carries the values, and both calculations read
 * from it. Doubles are compared exactly, so the file must keep their full precision.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/spreadsheet/graph/sprd_box_stats.h"
#include "apps/spreadsheet/graph/sprd_stats_tables.h"
#include "sprd_graph_test_util.h"

#ifndef TLX_SOURCE_DIR
// With this fallback the data file is found only when the test runs from the source root.
#define TLX_SOURCE_DIR "."
#endif

namespace { inline namespace TLX_UNITY_ID {

// Empty fields in the middle are kept, but one after a last tab is dropped, so a line with an
// empty fifth field fails the size check.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// Parsing stops at the first word that is not a number: "1 2 x 3" gives 1 and 2.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  std::stringstream in(text);
  double v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

}}  // namespace

// Box statistics under both quartile rules and the automatic bins of random columns, against
// the table that tools/sprd_graph_reference.py computes with numpy.
TEST(SprdGraphReference, BoxStatisticsAndBinsMatchNumpy) {
  std::ifstream in(std::string(TLX_SOURCE_DIR) + "/tests/apps/spreadsheet/graph/data/sprd_graph_reference.tsv");
  ASSERT_TRUE(in.good());
  std::string line;
  int columns = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_GE(f.size(), 5u) << columns;
    std::vector<double> values = Numbers(f[0]);
    // A stored 7 stands for 1.75. Dividing by 4 is exact in binary, so no rounding enters the
    // comparison.
    for (double& v : values) v /= 4;
    const int n = static_cast<int>(values.size());
    SprdGraphDataRef source(new SprdFixedTable(n, 1, values));
    for (int rule = 0; rule < 2; ++rule) {
      const std::vector<double> want = Numbers(f[static_cast<size_t>(1 + rule)]);
      ASSERT_EQ(want.size(), 13u);
      SprdBoxStats s;
      s.Load(source.Get(), 0);
      s.Sort();
      s.Compute(rule == 1);
      // The order must match the file: eleven statistics, then the low and high outlier counts at
      // positions 11 and 12, which makes 13.
      const DecimalNumber* got[] = {&s.minimum, &s.q1, &s.median, &s.q3, &s.maximum,
                                    &s.lowerInnerFence, &s.upperInnerFence, &s.lowerOuterFence,
                                    &s.upperOuterFence, &s.lowerWhisker, &s.upperWhisker};
      for (int i = 0; i < 11; ++i)
        EXPECT_EQ(SprdTestDouble(*got[i]), want[static_cast<size_t>(i)]) << "column " << columns << " rule " << rule << " field " << i;
      EXPECT_EQ(s.lowOutliers, static_cast<int>(want[11])) << columns;
      EXPECT_EQ(s.highOutliers, static_cast<int>(want[12])) << columns;
    }
    const std::vector<double> bins = Numbers(f[3]);
    SprdGraphDataRef h(new SprdHistogramData(source));
    auto* hist = static_cast<SprdHistogramData*>(h.Get());
    EXPECT_EQ(SprdTestDouble(hist->BinStart()), bins[0]) << columns;
    EXPECT_EQ(SprdTestDouble(hist->BinWidth()), bins[1]) << columns;
    EXPECT_EQ(hist->BinCount(), static_cast<int>(bins[2])) << columns;
    std::stringstream counts(f[4]);
    std::string pair;
    int row = 0;
    // A pair "4:7" expects this row to stand for bin 4 with the value 7. The row is checked before
    // it is read, and the comparison after the loop catches surplus rows.
    while (counts >> pair) {
      const size_t colon = pair.find(':');
      ASSERT_LT(row, hist->GetRowCount()) << columns;
      EXPECT_EQ(hist->EntryBin(row), std::stoi(pair.substr(0, colon))) << columns;
      EXPECT_EQ(SprdGetValue(hist, row, 0), std::stod(pair.substr(colon + 1))) << columns;
      ++row;
    }
    EXPECT_EQ(row, hist->GetRowCount()) << columns;
    ++columns;
  }
  // Without this count an empty or shortened file would pass.
  EXPECT_EQ(columns, 300);
}
