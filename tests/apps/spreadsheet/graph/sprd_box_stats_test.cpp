/*
 * Checks the box-plot statistics of one column and a sorted integer map. Stats puts a column
 * through Load, Sort and Compute in that order, and the tests compare the results with fixed
 * values. The map test inserts past the capacity, then looks entries up by key and by position.
 */
#include <gtest/gtest.h>

#include "apps/spreadsheet/graph/sprd_box_stats.h"
#include "sprd_graph_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

SprdBoxStats Stats(std::vector<double> column, bool byPosition) {
  // Taken before the move below, which leaves the vector's size unspecified.
  const int rows = static_cast<int>(column.size());
  SprdFixedTable table(rows, 1, std::move(column));
  SprdBoxStats stats;
  stats.Load(&table, 0);
  stats.Sort();
  stats.Compute(byPosition);
  return stats;
}

double D(const DecimalNumber& v) { return SprdTestDouble(v); }

}}  // namespace

TEST(SprdBoxStatsTest, QuartilesByEitherRule) {
  struct Case {
    std::vector<double> values;
    bool byPosition;
    double q1, median, q3;
  };
  // Without byPosition the quartiles are the medians of the two halves, leaving out the middle of
  // an odd count: 1 to 9 gives 2.5 and 7.5. With it they are the values at a quarter and three
  // quarters of the count, rounded up: the 3rd and 7th of 9.
  const Case cases[] = {
      {{8, 1, 7, 2, 6, 3, 5, 4}, false, 2.5, 4.5, 6.5},
      {{1, 2, 3, 4, 5, 6, 7, 8}, true, 2, 4.5, 6},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, false, 2.5, 5, 7.5},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, true, 3, 5, 7},
  };
  for (const Case& c : cases) {
    const SprdBoxStats s = Stats(c.values, c.byPosition);
    EXPECT_EQ(D(s.q1), c.q1) << c.values.size() << c.byPosition;
    EXPECT_EQ(D(s.median), c.median);
    EXPECT_EQ(D(s.q3), c.q3);
  }
}

TEST(SprdBoxStatsTest, FencesWhiskersAndOutliers) {
  SprdBoxStats s = Stats({1, 2, 3, 4, 100}, false);
  EXPECT_EQ(D(s.q1), 1.5);
  EXPECT_EQ(D(s.q3), 52);
  // The fences lie 1.5 times q3 - q1 beyond the quartiles: 1.5 * 50.5 = 75.75, so the upper one is
  // 127.75 and 100 stays inside.
  EXPECT_EQ(D(s.lowerInnerFence), -74.25);
  EXPECT_EQ(D(s.upperInnerFence), 127.75);
  EXPECT_EQ(D(s.upperWhisker), 100);
  EXPECT_EQ(s.highOutliers, 0);

  s = Stats({1, 2, 3, 4, 5, 6, 7, 100}, false);
  EXPECT_EQ(D(s.upperInnerFence), 12.5);
  EXPECT_EQ(s.highOutliers, 1);
  EXPECT_EQ(s.lowOutliers, 0);
  EXPECT_EQ(D(s.Outlier(0)), 100);
  EXPECT_EQ(D(s.upperWhisker), 7);
  EXPECT_EQ(D(s.lowerWhisker), 1);
  EXPECT_NE(DecClassifyQuick(s.Outlier(1)), kDecimalFinite);

  s = Stats({NAN, 4, NAN}, true);
  EXPECT_EQ(s.count, 1);
  for (const DecimalNumber* v : {&s.minimum, &s.maximum, &s.q1, &s.q3, &s.median, &s.lowerWhisker, &s.upperWhisker})
    EXPECT_EQ(D(*v), 4);
  EXPECT_EQ(s.lowOutliers + s.highOutliers, 0);

  s = Stats({NAN, NAN}, false);
  EXPECT_EQ(s.count, 0);
}

TEST(SprdIndexMapTest, FindInsertAndGrow) {
  SprdIndexMap empty(0, 0);
  EXPECT_EQ(empty.Find(0), nullptr);
  EXPECT_EQ(empty.Find(-5), nullptr);

  SprdIndexMap map(3, 3);
  EXPECT_EQ(map.Capacity(), 3);
  map.Insert(7, 70);
  // The map was full at 3 entries, so this insert adds room for 10 more.
  EXPECT_EQ(map.Capacity(), 13);
  map.Insert(-2, 20);
  map.Insert(5, 50);
  ASSERT_EQ(map.Count(), 6);
  const int keys[] = {-2, 0, 1, 2, 5, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(map.At(i).key, keys[i]);
  for (int key : keys) {
    ASSERT_NE(map.Find(key), nullptr) << key;
    EXPECT_EQ(map.Find(key)->key, key);
  }
  EXPECT_EQ(map.Find(7)->value, 70);
  EXPECT_EQ(map.Find(3), nullptr);
  EXPECT_EQ(map.Find(100), nullptr);
  EXPECT_EQ(map.Find(-100), nullptr);
  EXPECT_EQ(map.At(99).key, 0);
}
