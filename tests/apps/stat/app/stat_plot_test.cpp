// Tests of the statistics plot data, its builders and the graph window's statistics services.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/graph/stat_graph_plot.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_graph_preparer.h"
#include "apps/stat/app/stat_plot_builders.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "stat_calc_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace stat_result;

class StatPlotTest : public StatCalcFixture {
 protected:
  // A working setting on "main"\x (and "main"\f).
  static StatGraphSetting Working(bool weighted = false) {
    StatGraphSetting setting;
    std::strcpy(setting.xFolder, "main");
    std::strcpy(setting.xList, "x");
    std::strcpy(setting.yFolder, "main");
    std::strcpy(setting.yList, "y");
    std::strcpy(setting.freqFolder, "main");
    std::strcpy(setting.freqList, weighted ? "f" : "");
    return setting;
  }
  // A box plot's plot record with its x list and outliers as given.
  static void BoxPlot(StatPlotData* plot, int type, uint8_t lowFlag, uint8_t highFlag, const std::vector<std::string>& x,
                      const std::vector<std::string>& outliers = {}, int32_t low = 0, int32_t high = 0) {
    plot->graphType = static_cast<int16_t>(type);
    plot->lowFlag = lowFlag;
    plot->highFlag = highFlag;
    plot->lowOutliers = low;
    plot->highOutliers = high;
    ASSERT_TRUE(plot->SetDrawingLists(1));
    MakeList(plot->xFolder, plot->xName, x);
    MakeList(plot->yFolder, plot->yName, outliers);
  }
  static double Get(bool (StatPlotData::*accessor)(DecimalNumber*) const, const StatPlotData& plot) {
    DecimalNumber x;
    return (plot.*accessor)(&x) ? D(x) : -999;
  }
};

TEST_F(StatPlotTest, DrawingListNames) {
  char x[9], y[9];
  ASSERT_TRUE(StatPlotDrawingListNames(0, x, y));
  EXPECT_STREQ(x, "sta_HX0");
  EXPECT_STREQ(y, "sta_HY0");
  ASSERT_TRUE(StatPlotDrawingListNames(3, x, y));
  EXPECT_STREQ(x, "\xE4\x68");
  EXPECT_STREQ(y, "\xE4\x69");
  ASSERT_TRUE(StatPlotDrawingListNames(9, x, y));
  EXPECT_STREQ(x, "\xE4\x74");
  EXPECT_STREQ(y, "\xE4\x75");
  EXPECT_FALSE(StatPlotDrawingListNames(10, x, y));
  EXPECT_STREQ(x, "");
  StatPlotData plot;
  ASSERT_TRUE(plot.SetDrawingLists(3));
  EXPECT_STREQ(plot.xFolder, "system");
  EXPECT_STREQ(plot.yName, "\xE4\x69");
}

TEST_F(StatPlotTest, TextsNamesAndClearing) {
  StatPlotData plot;
  EXPECT_EQ(plot.Formula(), nullptr);
  EXPECT_EQ(plot.Title(), nullptr);
  plot.SetXList("main", "abcdefghi");
  EXPECT_STREQ(plot.xFolder, "main");
  EXPECT_STREQ(plot.xName, "");
  plot.SetYList("main", "abcdefgh");
  EXPECT_STREQ(plot.yName, "abcdefgh");
  plot.SetZList(nullptr, "z");
  EXPECT_STREQ(plot.zFolder, "");
  plot.SetFormula("1+x");
  EXPECT_EQ(plot.formulaLength, 3);
  EXPECT_STREQ(plot.FormulaText(), "1+x");
  plot.SetFormula("");
  EXPECT_EQ(plot.Formula(), nullptr);
  plot.SetTitle("StatGraph1");
  EXPECT_STREQ(plot.NameText(), "StatGraph1");
  plot.SetTitle(nullptr);
  EXPECT_EQ(plot.Title(), nullptr);
  plot.SetTitle("y=");
  plot.SetFormula("2x");
  plot.shown = 1;
  plot.graphType = 9;
  plot.mark = 3;
  plot.Clear();
  EXPECT_EQ(plot.shown, 0);
  EXPECT_EQ(plot.GraphType(), 0);
  EXPECT_EQ(plot.MarkType(), 3);
  EXPECT_EQ(plot.Formula(), nullptr);
  EXPECT_EQ(plot.Title(), nullptr);
  EXPECT_STREQ(plot.yName, "");
  EXPECT_STREQ(plot.yFolder, "main");
}

// A MedBox of both flags 0 holds five elements and counts three points; the accessors skip the
// whisker entries that are not there.
TEST_F(StatPlotTest, BoxAccessorsFollowTheWhiskerEntries) {
  StatPlotData plot;
  BoxPlot(&plot, kStatGraphMedBox, 0, 0, {"1", "2", "3", "4", "5"});
  EXPECT_EQ(plot.PointCount(), 3);
  EXPECT_EQ(Get(&StatPlotData::Minimum, plot), 1);
  EXPECT_EQ(Get(&StatPlotData::Q1, plot), 2);
  EXPECT_EQ(Get(&StatPlotData::Median, plot), 3);
  EXPECT_EQ(Get(&StatPlotData::Q3, plot), 4);
  EXPECT_EQ(Get(&StatPlotData::Maximum, plot), 5);

  // x: minimum 1, whisker 2, Q1 3, median 4, Q3 5, whisker 6, maximum 7.
  const std::vector<std::string> seven = {"1", "2", "3", "4", "5", "6", "7"};
  BoxPlot(&plot, kStatGraphModBox, 1, 1, seven, {"1.5", "6.5"}, 1, 1);
  EXPECT_EQ(plot.PointCount(), 7);
  DecimalNumber x;
  ASSERT_TRUE(plot.BoxLow(&x, 0));
  EXPECT_EQ(D(x), 1);
  EXPECT_EQ(Get(&StatPlotData::Q1, plot), 3);
  EXPECT_EQ(Get(&StatPlotData::Median, plot), 4);
  EXPECT_EQ(Get(&StatPlotData::Q3, plot), 5);
  ASSERT_TRUE(plot.BoxHigh(&x, 0));
  EXPECT_EQ(D(x), 6);
  ASSERT_TRUE(plot.BoxHigh(&x, 1));
  EXPECT_EQ(D(x), 7);

  BoxPlot(&plot, kStatGraphMedBox, 1, 1, seven);
  ASSERT_TRUE(plot.BoxLow(&x, 0));
  EXPECT_EQ(D(x), 2);
  ASSERT_TRUE(plot.BoxLow(&x, 1));
  EXPECT_EQ(D(x), 1);
  EXPECT_EQ(Get(&StatPlotData::Q1, plot), 3);
  EXPECT_EQ(Get(&StatPlotData::Maximum, plot), 7);
  // Another type reads the plain five numbers.
  BoxPlot(&plot, kStatGraphScatter, 1, 1, seven);
  EXPECT_EQ(plot.PointCount(), 7);
  EXPECT_EQ(Get(&StatPlotData::Q3, plot), 4);
  EXPECT_EQ(Get(&StatPlotData::Maximum, plot), 5);
  // A missing list has no points.
  McsDeleteVariable(plot.xFolder, plot.xName);
  EXPECT_EQ(plot.PointCount(), 0);
  EXPECT_FALSE(plot.XAt(1, &x));
}

// Outliers by side; the points of a side merge its outliers with its whisker end.
TEST_F(StatPlotTest, OutliersAndThePointsAtEitherEnd) {
  StatPlotData plot;
  // minimum 0, whisker 4, Q1 5, median 6, Q3 7, whisker 9, maximum 20; outliers 1 and 3 below,
  // 12 above.
  BoxPlot(&plot, kStatGraphModBox, 1, 1, {"0", "4", "5", "6", "7", "9", "20"}, {"1", "3", "12"}, 2, 1);
  DecimalNumber x;
  ASSERT_TRUE(plot.OutlierAt(1, &x, 1));
  EXPECT_EQ(D(x), 12);
  ASSERT_TRUE(plot.OutlierAt(2, &x, 0));
  EXPECT_EQ(D(x), 3);
  EXPECT_FALSE(plot.OutlierAt(3, &x, 0));
  EXPECT_FALSE(plot.OutlierAt(0, &x, 0));
  EXPECT_FALSE(plot.OutlierAt(2, &x, 1));
  EXPECT_FALSE(plot.ExtremeIsOutlier(0, 1));
  ASSERT_EQ(plot.LowPointCount(), 3);
  std::vector<double> low, high;
  for (int32_t i = 1; i <= plot.LowPointCount(); ++i) {
    ASSERT_TRUE(plot.LowPointAt(i, &x));
    low.push_back(D(x));
  }
  EXPECT_EQ(low, (std::vector<double>{1, 3, 4}));
  EXPECT_FALSE(plot.LowPointAt(4, &x));
  ASSERT_EQ(plot.HighPointCount(), 2);
  for (int32_t i = 1; i <= plot.HighPointCount(); ++i) {
    ASSERT_TRUE(plot.HighPointAt(i, &x));
    high.push_back(D(x));
  }
  EXPECT_EQ(high, (std::vector<double>{9, 12}));
  // The minimum merged instead of the whisker end.
  ASSERT_TRUE(plot.LowPointAt(1, &x, 0));
  EXPECT_EQ(D(x), 0);
  // A whisker end that is itself an outlier is not counted twice.
  BoxPlot(&plot, kStatGraphModBox, 1, 0, {"0", "3", "5", "6", "7", "8"}, {"1", "3"}, 2, 0);
  EXPECT_TRUE(plot.ExtremeIsOutlier(0, 1));
  EXPECT_EQ(plot.LowPointCount(), 2);
  EXPECT_EQ(plot.HighPointCount(), 0);
  EXPECT_FALSE(plot.HighPointAt(1, &x));
}

TEST_F(StatPlotTest, ScatterDataIsMovedOrCopied) {
  MakeList("main", "x", {"1", "2", "3"});
  MakeList("main", "y", {"4", "5"});
  StatPlotData plot;
  ASSERT_TRUE(plot.SetDrawingLists(1));
  ASSERT_EQ(StaScatterData(Working(), &plot), 0);
  EXPECT_EQ(ListValues(plot.xFolder, plot.xName), (std::vector<double>{1, 2}));
  EXPECT_EQ(ListValues(plot.yFolder, plot.yName), (std::vector<double>{4, 5}));
  EXPECT_TRUE(Exists("main", "x"));
  // Equal lengths: the working lists become the drawing lists.
  MakeList("main", "y", {"7", "8", "9"});
  ASSERT_EQ(StaScatterData(Working(), &plot), 0);
  EXPECT_FALSE(Exists("main", "x"));
  EXPECT_FALSE(Exists("main", "y"));
  EXPECT_EQ(ListValues(plot.xFolder, plot.xName), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ListValues(plot.yFolder, plot.yName), (std::vector<double>{7, 8, 9}));
  EXPECT_EQ(StaScatterData(Working(), &plot), 4);
}

TEST_F(StatPlotTest, NormalProbabilityPlotData) {
  MakeList("main", "x", {"3", "1", "2"});
  StatPlotData plot;
  ASSERT_TRUE(plot.SetDrawingLists(2));
  ASSERT_EQ(StaNPPlotData(Working(), &plot), 0);
  EXPECT_EQ(ListValues(plot.xFolder, plot.xName), (std::vector<double>{1, 2, 3}));
  const std::vector<double> z = ListValues(plot.yFolder, plot.yName);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_NEAR(z[1], 0, 1e-12);
  EXPECT_NEAR(z[0], -z[2], 1e-9);
}

TEST_F(StatPlotTest, HistogramBins) {
  MakeList("main", "x", {"1", "2", "2", "3"});
  ASSERT_TRUE(StaWriteResultVar(kHStart, N("1")));
  StaDeleteResultVar(kHStep);
  StatPlotData plot;
  ASSERT_TRUE(plot.SetDrawingLists(4));
  int32_t bins = -1;
  EXPECT_EQ(StaHistogramData(Working(), &plot, &bins, nullptr), 4);  // no HStep
  EXPECT_EQ(bins, 0);
  ASSERT_TRUE(StaWriteResultVar(kHStep, N("1")));
  ASSERT_EQ(StaHistogramData(Working(), &plot, &bins, nullptr), 0);
  EXPECT_EQ(bins, 3);
  EXPECT_EQ(ListValues(plot.xFolder, plot.xName), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ListValues(plot.yFolder, plot.yName), (std::vector<double>{1, 2, 1}));
  EXPECT_EQ(D(plot.halfStep), 0.5);
  // A larger maximum adds bins; frequencies weigh the counts.
  MakeList("main", "f", {"2", "0", "1", "3"});
  const DecimalNumber five = N("5");
  ASSERT_EQ(StaHistogramData(Working(true), &plot, &bins, &five), 0);
  EXPECT_EQ(bins, 5);
  EXPECT_EQ(ListValues(plot.yFolder, plot.yName), (std::vector<double>{2, 1, 3, 0, 0}));
  // A frequency list of another length, a step that needs more than 155 bins.
  MakeList("main", "f", {"1", "1"});
  EXPECT_EQ(StaHistogramData(Working(true), &plot, &bins, nullptr), 9);
  ASSERT_TRUE(StaWriteResultVar(kHStep, N("0.01")));
  EXPECT_EQ(StaHistogramData(Working(), &plot, &bins, nullptr), 51);
  EXPECT_EQ(bins, 0);
  ASSERT_TRUE(StaWriteResultVar(kHStep, N("0")));
  EXPECT_EQ(StaHistogramData(Working(), &plot, &bins, nullptr), 51);
  // An empty x list, a missing one.
  MakeList("main", "x", {});
  EXPECT_EQ(StaHistogramData(Working(), &plot, &bins, nullptr), 8);
  McsDeleteVariable("main", "x");
  EXPECT_EQ(StaHistogramData(Working(), &plot, &bins, nullptr), 65);
}

// A start or step that holds no usable number (an error value whose code the error box does not
// know, stored from outside; an infinity) is an unusable histogram setting, never that value's code.
TEST_F(StatPlotTest, HistogramOfAnUnusableStartOrStep) {
  MakeList("main", "x", {"1", "2", "2", "3"});
  DecimalNumber error253, error255, infinity;
  BcdSetError(253, &error253);
  BcdSetError(255, &error255);
  BcdSetPlusInfinity(&infinity);
  const struct {
    uint16_t variable;
    DecimalNumber value;
  } cases[] = {{kHStep, error253}, {kHStep, error255}, {kHStart, error255}, {kHStep, infinity}, {kHStart, infinity}};
  for (const auto& c : cases) {
    ASSERT_TRUE(StaWriteResultVar(kHStart, N("1")));
    ASSERT_TRUE(StaWriteResultVar(kHStep, N("1")));
    ASSERT_TRUE(StaWriteResultVar(c.variable, c.value));
    StatPlotData plot;
    ASSERT_TRUE(plot.SetDrawingLists(4));
    int32_t bins = -1;
    EXPECT_EQ(StaHistogramData(Working(), &plot, &bins, nullptr), 51) << c.variable;
    EXPECT_EQ(bins, 0);
  }
}

// Box data from a quartile calculation, the outliers of a modified box plot: never the extremes,
// each value once, the counts distinct.
TEST_F(StatPlotTest, ModifiedBoxPlotOutliers) {
  // Q1 5, Q3 6, fences 3.5 and 7.5: 3.5 lies on the lower fence above the minimum.
  MakeList("main", "x", {"-50", "1", "3.5", "5", "5", "5", "5", "5", "6", "6", "6", "6", "6", "9", "9", "100"});
  StatCalc calc;
  calc.SetXList("main", "x", false);
  calc.SetKind(21, false);
  ASSERT_EQ(calc.Run(false), 0);
  EXPECT_EQ(D(calc.values[8]), 3.5);
  EXPECT_EQ(D(calc.values[2]), 3.5);
  EXPECT_EQ(calc.LowFlag(), 1);
  StatPlotData plot;
  plot.graphType = kStatGraphModBox;
  ASSERT_TRUE(plot.SetDrawingLists(5));
  TakeBoxSummary(calc, &plot);
  ASSERT_EQ(StaBoxData(&plot), 0);
  EXPECT_EQ(ListValues(plot.xFolder, plot.xName), (std::vector<double>{-50, 3.5, 5, 5.5, 6, 6, 100}));
  ASSERT_EQ(StaModBoxOutliers(Working(), &plot), 0);
  EXPECT_EQ(ListValues(plot.yFolder, plot.yName), (std::vector<double>{1, 3.5, 9}));
  EXPECT_EQ(plot.lowOutliers, 2);
  EXPECT_EQ(plot.highOutliers, 1);
  // The minimum is a low point beside the outliers; the whisker end 3.5 is one of them.
  EXPECT_EQ(plot.LowPointCount(), 2);
  // A box without whisker ends zeroes their summary positions.
  plot.lowFlag = plot.highFlag = 0;
  ASSERT_EQ(StaBoxData(&plot), 0);
  EXPECT_EQ(StaListLength(plot.xFolder, plot.xName), 5);
  EXPECT_TRUE(sta_ops::IsZero(plot.summary[2]));
  EXPECT_TRUE(sta_ops::IsZero(plot.summary[6]));
  calc.DeleteWorkLists();
}

TEST_F(StatPlotTest, SortedUniqueInsertion) {
  const StatListRef list{"main", "s"};
  int32_t count = 0;
  for (const char* v : {"5", "1", "9", "5", "3", "9", "10"}) ASSERT_EQ(StaInsertSortedUnique(list, N(v), &count), 0);
  EXPECT_EQ(ListValues("main", "s"), (std::vector<double>{1, 3, 5, 9, 10}));
  EXPECT_EQ(count, 5);
  MakeList("main", "e", {});
  ASSERT_EQ(StaInsertSortedUnique({"main", "e"}, N("2"), &count), 0);
  EXPECT_EQ(ListValues("main", "e"), (std::vector<double>{2}));
  // Each element probed polls for a break.
  InterruptAfter::Install(2);
  EXPECT_EQ(StaInsertSortedUnique(list, N("11"), &count), 1);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(StaListLength("main", "s"), 5);
  // A list that holds other elements is compared element by element, up to the first that is
  // no real.
  SysSetInterruptSource(nullptr);
  MakeList("main", "m", {"1", "4", "8"});
  const char text[4] = "ab";
  ASSERT_EQ(McsSetListElement("main", "m", 4, 1, 5, text), kMcsOk);
  EXPECT_EQ(StaInsertSortedUnique({"main", "m"}, N("0.5"), &count), 0);
  EXPECT_EQ(StaListLength("main", "m"), 4);
  EXPECT_EQ(StaInsertSortedUnique({"main", "m"}, N("5"), &count), 32);
  EXPECT_EQ(count, 7);
}

TEST_F(StatPlotTest, DefaultHistogramStep) {
  EXPECT_EQ(D(StatGraphPreparer::DefaultHistStep(N("0.5"), N("10"))), 1.111);
  EXPECT_EQ(D(StatGraphPreparer::DefaultHistStep(N("3.7"), N("3"))), 1);
  EXPECT_EQ(D(StatGraphPreparer::DefaultHistStep(N("-2"), N("25"))), 3);
}

TEST_F(StatPlotTest, NormalCurveOfNoDeviation) {
  MakeList("main", "x", {"4", "4", "4"});
  StatCalc calc;
  calc.SetXList("main", "x", true);
  calc.SetKind(1, false);
  ASSERT_EQ(calc.Run(true), 0);
  StatPlotData plot;
  ASSERT_TRUE(plot.SetDrawingLists(6));
  plot.SetFormula("old");
  EXPECT_EQ(StaNormalCurve(calc, &plot), 53);
  EXPECT_FALSE(Exists(plot.xFolder, plot.xName));
  EXPECT_STREQ(plot.Formula(), "old");
  calc.DeleteWorkLists();
}

TEST_F(StatPlotTest, StoredCoefficientsOfTheRecordedRegression) {
  for (uint16_t code = kCoefA; code <= kCoefE; ++code) ASSERT_TRUE(StaWriteResultVar(code, DecimalNumber(code - kCoefA + 1)));
  DecimalNumber c[5];
  ASSERT_TRUE(StatCalcWrite(14, 0));
  EXPECT_TRUE(StaLoadStoredCoefficients(c, 3));
  EXPECT_EQ(D(c[1]), 2);
  EXPECT_FALSE(StaLoadStoredCoefficients(c, 5));
  ASSERT_TRUE(StatCalcWrite(7, 0));
  EXPECT_TRUE(StaLoadStoredCoefficients(c, 7));
  EXPECT_EQ(D(c[4]), 5);
  ASSERT_TRUE(StatCalcWrite(12, 0));
  c[4] = N("0");
  EXPECT_TRUE(StaLoadStoredCoefficients(c, 12));
  EXPECT_EQ(D(c[3]), 4);
  EXPECT_EQ(D(c[4]), 0);
  ASSERT_TRUE(StatCalcWrite(1, 0));
  EXPECT_FALSE(StaLoadStoredCoefficients(c, 1));
  ASSERT_EQ(StaDeleteResultVar(kCoefD), kMcsOk);
  ASSERT_TRUE(StatCalcWrite(6, 0));
  EXPECT_FALSE(StaLoadStoredCoefficients(c, 6));
  ASSERT_TRUE(StatCalcWrite(9, 0));
  EXPECT_TRUE(StaLoadStoredCoefficients(c, 9));
}

// With a break requested after k polls, each builder ends with 1.
TEST_F(StatPlotTest, ABreakEndsTheBuilders) {
  MakeList("main", "x", {"-9", "1", "2", "5", "5", "5", "6", "6", "20", "40"});
  ASSERT_TRUE(StaWriteResultVar(kHStart, N("-10")));
  ASSERT_TRUE(StaWriteResultVar(kHStep, N("5")));
  StatPlotData plot;
  plot.graphType = kStatGraphModBox;
  ASSERT_TRUE(plot.SetDrawingLists(7));
  plot.summary[1] = N("-9");
  plot.summary[7] = N("40");
  plot.summary[8] = N("2");
  plot.summary[9] = N("7");
  for (int k = 1; k <= 6; ++k) {
    InterruptAfter::Install(k);
    int32_t bins = -1;
    EXPECT_EQ(StaHistogramData(Working(), &plot, &bins, nullptr), 1) << k;
    EXPECT_EQ(bins, 0);
    McsDeleteVariable(plot.yFolder, plot.yName);
    EXPECT_EQ(StaModBoxOutliers(Working(), &plot), 1) << k;
  }
}

// The graph window reaches the application through the services its library owns.
TEST_F(StatPlotTest, TheGraphWindowsServicesAreInstalled) {
  ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);
  ASSERT_TRUE(StatGraphSysSetFlag(true));
  EXPECT_TRUE(StatSysGetFlag());
  EXPECT_TRUE(StatGraphSysGetFlag());
  StatGraphSetting setting;
  EXPECT_EQ(StatGraphSettingLoad(&setting, 1), 0);
  EXPECT_TRUE(setting.on);
  setting.markType = kStatMarkDot;
  EXPECT_EQ(StatGraphSettingStore(&setting, 2), 0);
  StatGraphSetting back;
  ASSERT_EQ(back.Load(2), 0);
  EXPECT_EQ(back.markType, static_cast<uint32_t>(kStatMarkDot));
  EXPECT_EQ(StatGraphSettingLoad(&setting, 10), -1);
  StatCalcParams params;
  ASSERT_TRUE(StatCalcWrite(0, 0));
  EXPECT_EQ(StatCalcParamsLoad(&params), 33);
  ASSERT_TRUE(StatCalcWrite(130, 1));
  ASSERT_TRUE(StaWriteResultVar(kProb, N("0.25")));
  EXPECT_EQ(StatCalcParamsLoad(&params), 0);
  EXPECT_EQ(D(params.Value(0)), 0.25);
  // The plot data is the graph window's statistics graph object.
  std::unique_ptr<StatGraphPlot> plot = std::make_unique<StatPlotData>();
  static_cast<StatPlotData*>(plot.get())->graphType = kStatGraphNDist;
  EXPECT_EQ(plot->GraphType(), kStatGraphNDist);
  EXPECT_EQ(plot->FormulaText(), nullptr);
}

}}  // namespace
