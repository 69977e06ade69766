// The regression models and curves of the spreadsheet graphs: the point rules, the kinds, the
// fits through the statistics calculations and the quintic's own least squares (against
// numpy.polyfit), the two formulas of a scaled table, and the charts' regression operations.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/app_data_fixture.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "apps/spreadsheet/graph/sprd_charts.h"
#include "apps/spreadsheet/graph/sprd_graph_views.h"
#include "apps/spreadsheet/graph/sprd_regression.h"
#include "cas/core/cas_globals.h"
#include "numtext/decimal_backend.h"
#include "sprd_graph_test_util.h"

#ifndef TLX_SOURCE_DIR
#define TLX_SOURCE_DIR "."
#endif

namespace { inline namespace TLX_UNITY_ID {

// Two columns of x and y (NaN for a missing value).
SprdGraphDataRef Points(const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<double> values;
  for (size_t i = 0; i < xs.size(); ++i) {
    values.push_back(xs[i]);
    values.push_back(ys[i]);
  }
  return SprdGraphDataRef(new SprdFixedTable(static_cast<int>(xs.size()), 2, values));
}

// A table that shows its values divided by ten to scale and says it holds numbers.
class ScaledTable : public SprdFixedTable {
 public:
  ScaledTable(int rows, int columns, std::vector<double> values, int scale)
      : SprdFixedTable(rows, columns, std::move(values)), scale_(scale) {}
  int GetScale() override { return scale_; }
  void AdjustValue(int, int, DecimalNumber* value) override { SprdScale10(value, -scale_); }
  bool HasNumber(int row, int column) override { return IsPresent(row, column); }

 private:
  int scale_;
};

double At(const ExprHandle& formula, double x) {
  ExprHandle name("x", 0);
  return SprdTestDouble(formula.EvalNumberAt1(name, SprdTestNumber(x)));
}

class SprdRegressionTest : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    CasResetEngineForTest();
    InstallHandheldSoftware();
    BcdResetBackend();
  }
  void TearDown() override {
    BcdResetBackend();
    CasResetEngineForTest();
    AppDataTest::TearDown();
  }
};

}}  // namespace

TEST_F(SprdRegressionTest, KindsAndPointRules) {
  const SprdGraphDataRef table = Points({1, 2, 3}, {2, 0, 8});
  struct Case {
    int kind, answers;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}};
  for (const Case& c : cases) {
    std::unique_ptr<SprdRegressionModel> m(SprdMakeRegressionModel(c.kind, table));
    ASSERT_TRUE(m) << c.kind;
    EXPECT_EQ(m->Kind(), c.answers);
  }
  EXPECT_EQ(SprdMakeRegressionModel(0, table), nullptr);
  EXPECT_EQ(SprdMakeRegressionModel(13, table), nullptr);
  EXPECT_EQ(SprdPolyRegressionModel(table, 7).Kind(), 5);

  // y = 0 lies below 1E-10: excluded by the exponentials only.
  SprdStatRegressionModel exponential(table, kSprdRegExponential);
  EXPECT_TRUE(exponential.IsExcluded(1));
  EXPECT_EQ(exponential.CountValid(), 2);
  EXPECT_EQ(exponential.Check(), kSprdFitExcluded);
  SprdStatRegressionModel linear(table, kSprdRegLinear);
  EXPECT_EQ(linear.CountValid(), 3);
  EXPECT_EQ(linear.Check(), kSprdFitUsable);
  // Power needs x as well as y above 1E-10; a missing y is excluded everywhere.
  SprdStatRegressionModel power(Points({-1, 2, 3, 4}, {1, NAN, 3, 4}), kSprdRegPower);
  EXPECT_TRUE(power.IsExcluded(0));
  EXPECT_TRUE(power.IsExcluded(1));
  EXPECT_EQ(power.CountValid(), 2);

  // Sinusoidal asks for four points.
  SprdStatRegressionModel three(Points({1, 2, 3}, {0, 1, 0}), kSprdRegSinusoidal);
  EXPECT_FALSE(three.IsValid());
  EXPECT_EQ(three.Check(), kSprdFitTooFew);
  SprdStatRegressionModel four(Points({1, 2, 3, 4}, {0, 1, 0, -1}), kSprdRegSinusoidal);
  EXPECT_TRUE(four.IsValid());
}

TEST_F(SprdRegressionTest, ExponentialFitSkipsTheZeroAndLeavesTheLists) {
  SprdStatRegressionModel m(Points({1, 2, 3}, {2, 0, 8}), kSprdRegExponential);
  ExprHandle cells, display;
  ASSERT_TRUE(m.Fit(&cells, &display, false)) << m.lastError;
  // Through (1, 2) and (3, 8): 1·e^(ln 2·x).
  EXPECT_NEAR(At(display, 2), 4, 1e-9);
  EXPECT_NEAR(At(cells, 2), 4, 1e-9);
  uint32_t size = 0;
  uint8_t type = 0;
  uint8_t* bytes = nullptr;
  for (const char* name : {"SprdXLST", "SprdYLST", "SprdFREQ"})
    EXPECT_EQ(McsFindVariable("system", name, &type, nullptr, &bytes, &size), kMcsOk) << name;
}

TEST_F(SprdRegressionTest, ScaledTableFormulasDifferByPowersOfTen) {
  // Shown values are the cells' divided by 1000.
  SprdGraphDataRef rows(new SprdRowNumberData(4));
  SprdGraphDataRef cells(new ScaledTable(4, 1, {2000, 4000, 6000, 8000}, 3));
  SprdGraphDataRef series(new SprdColumnRangeData(cells, 0, 0));
  SprdGraphDataRef joined(new SprdJoinedData(rows, series));
  SprdStatRegressionModel linear(joined, kSprdRegLinear);
  EXPECT_EQ(linear.ScaleExponent(), 3);
  ExprHandle inCells, shown;
  ASSERT_TRUE(linear.Fit(&inCells, &shown, false)) << linear.lastError;
  EXPECT_NEAR(At(shown, 5), 10, 1e-9);
  EXPECT_NEAR(At(inCells, 5), 10000, 1e-6);

  // The quintic fits the raw values and divides for the display.
  SprdGraphDataRef sixRows(new SprdRowNumberData(6));
  SprdGraphDataRef quadratic(new ScaledTable(6, 1, {1000, 4000, 9000, 16000, 25000, 36000}, 3));
  SprdGraphDataRef sixSeries(new SprdColumnRangeData(quadratic, 0, 0));
  SprdPolyRegressionModel quintic(SprdGraphDataRef(new SprdJoinedData(sixRows, sixSeries)), 5);
  ASSERT_TRUE(quintic.Fit(&inCells, &shown, false));
  EXPECT_NEAR(At(inCells, 7), 49000, 1e-4);
  EXPECT_NEAR(At(shown, 7), 49, 1e-7);
  ASSERT_EQ(quintic.coefficients.size(), 6u);
  // Points on a quadratic: the higher coefficients come out as they are solved, tiny ones as 0.
  for (size_t k = 3; k < 6; ++k) EXPECT_NEAR(SprdTestDouble(quintic.coefficients[k]), 0, 1e-6) << k;
}

// Linear to Quartic through the statistics calculations, the quintic through the own least
// squares, against numpy.polyfit over random point sets.
TEST_F(SprdRegressionTest, PolynomialFitsMatchNumpy) {
  std::ifstream in(std::string(TLX_SOURCE_DIR) + "/tests/apps/spreadsheet/graph/data/sprd_regression_reference.tsv");
  ASSERT_TRUE(in.good());
  std::string line;
  int sets = 0;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string degreeText, xText, yText, cText;
    std::getline(fields, degreeText, '\t');
    std::getline(fields, xText, '\t');
    std::getline(fields, yText, '\t');
    std::getline(fields, cText, '\t');
    const int degree = std::stoi(degreeText);
    auto numbers = [](const std::string& text) {
      std::vector<std::string> out;
      std::stringstream s(text);
      std::string w;
      while (s >> w) out.push_back(w);
      return out;
    };
    const std::vector<std::string> xs = numbers(xText), ys = numbers(yText), want = numbers(cText);
    auto* fixed = new SprdFixedTable(static_cast<int>(xs.size()), 2, {});
    SprdGraphDataRef table(fixed);
    std::vector<DecimalNumber> xd, yd;
    for (size_t i = 0; i < xs.size(); ++i) {
      fixed->Set(static_cast<int>(i), 0, std::stod(xs[i]));
      fixed->Set(static_cast<int>(i), 1, std::stod(ys[i]));
    }
    std::unique_ptr<SprdRegressionModel> m(SprdMakeRegressionModel(degree, table));
    ASSERT_TRUE(m);
    ExprHandle cells, display;
    ASSERT_TRUE(m->Fit(&cells, &display, false)) << "set " << sets << " error " << m->lastError;
    ASSERT_GE(m->coefficients.size(), static_cast<size_t>(degree + 1));
    // The own least squares holds 1E-9 of the largest coefficient; the statistics engine's
    // quartic solves its own normal equations and loses up to two digits more.
    double largest = 1;
    for (const std::string& c : want) largest = std::max(largest, std::fabs(std::stod(c)));
    const double tolerance = (degree == 5 ? 1e-9 : 5e-7) * largest;
    for (int k = 0; k <= degree; ++k) {
      // numpy and the engine give the highest power first, the own fit the lowest.
      const double got = SprdTestDouble(m->coefficients[static_cast<size_t>(degree == 5 ? degree - k : k)]);
      EXPECT_NEAR(got, std::stod(want[static_cast<size_t>(k)]), tolerance) << "set " << sets << " power " << degree - k;
    }
    ++sets;
  }
  EXPECT_EQ(sets, 60);
}

// ---- the charts' regression operations

namespace { inline namespace TLX_UNITY_ID {

class SprdChartRegressionTest : public SprdRegressionTest {
 protected:
  GeoFigureList figures;
};

}}  // namespace

TEST_F(SprdChartRegressionTest, AddHasAndStatus) {
  // Two series, nothing marked: nothing to fit.
  SprdGraphDataRef two(new ScaledTable(4, 2, {1, 2, 2, 4, 3, 6, 4, 8}, 0));
  SprdLineChart chart(&figures, two);
  EXPECT_EQ(chart.AddRegression(kSprdRegLinear, false), nullptr);
  EXPECT_EQ(figures.Count(), 0);
  // No curve: the table alone answers.
  EXPECT_EQ(chart.RegressionStatus(), 3);
  SprdLineChart empty(&figures, SprdGraphDataRef(new SprdFixedTable(2, 1, {})));
  EXPECT_EQ(empty.RegressionStatus(), 0);

  chart.MarkSeries(1);
  SprdRegressionCurve* curve = chart.AddRegression(kSprdRegLinear, false);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->KindCode(), 101);
  EXPECT_EQ(curve->SeriesColumn(), 1);
  EXPECT_TRUE(curve->IsVisible());
  EXPECT_TRUE(chart.HasRegression(kSprdRegLinear));
  EXPECT_FALSE(chart.HasRegression(kSprdRegQuadratic));
  EXPECT_EQ(chart.RegressionStatus(), 3);
  EXPECT_FALSE(curve->NameText().Text() == std::string());
  // A kind outside 1..12 gives nothing and leaves the list.
  EXPECT_EQ(chart.AddRegression(13, false), nullptr);
  EXPECT_EQ(figures.Count(), 1);

  // Too few points for the sinusoid: no curve, the list as it was.
  SprdLineChart three(&figures, SprdGraphDataRef(new ScaledTable(3, 1, {1, 2, 1}, 0)));
  EXPECT_EQ(three.AddRegression(kSprdRegSinusoidal, false), nullptr);
  EXPECT_EQ(figures.Count(), 1);

  // The exponential over a zero: the status tells of the excluded point.
  SprdGraphDataRef zero(new ScaledTable(3, 1, {2, 0, 8}, 0));
  GeoFigureList other;
  SprdLineChart withZero(&other, zero);
  ASSERT_NE(withZero.AddRegression(kSprdRegExponential, false), nullptr);
  EXPECT_EQ(withZero.RegressionStatus(), kSprdFitExcluded);
}

TEST_F(SprdChartRegressionTest, StoredListIsRebuiltInOrder) {
  SprdGraphDataRef table(new ScaledTable(6, 3, {1, 2, 1, 2, 4, 3, 3, 7, 2, 4, 8, 5, 5, 9, 4, 6, 13, 7}, 0));
  SprdLineChart chart(&figures, table);
  const int pairs[][2] = {{kSprdRegQuadratic, 2}, {kSprdRegLinear, 0}, {kSprdRegQuintic, 1}, {kSprdRegMedMed, 2}};
  for (const auto& p : pairs) {
    chart.MarkSeries(p[1]);
    ASSERT_NE(chart.AddRegression(p[0], false), nullptr) << p[0];
  }
  SprdGraphState stored{SprdGraphSource()};
  chart.StoreState(&stored);
  ASSERT_EQ(stored.RegressionCount(), 4);

  GeoFigureList again;
  SprdLineChart reloaded(&again, table);
  reloaded.RebuildRegressions(stored);
  EXPECT_EQ(reloaded.Marked(), nullptr);
  SprdGraphState second{SprdGraphSource()};
  reloaded.StoreState(&second);
  ASSERT_EQ(second.RegressionCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(second.GetRegression(i).kind, static_cast<uint32_t>(pairs[i][0])) << i;
    EXPECT_EQ(second.GetRegression(i).series, pairs[i][1]) << i;
  }
}
