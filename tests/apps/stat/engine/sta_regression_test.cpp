// The regression kernels and the normal probability plot: exact fits, the failures of each
// kernel with its codes, work variables gone and input lists unchanged on every path, breaks.
#include "apps/stat/engine/sta_regression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_normal_plot.h"
#include "apps/stat/engine/sta_reg_iterative.h"
#include "stat_work_fixture.h"
#include "storage/mcs_check.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// Tests that pass a frequency switch of 0 still hand over kF, without making the list f, since the
// kernels then fit without frequencies.
const StatListRef kX{"main", "x"}, kY{"main", "y"}, kF{"main", "f"};

class StaRegressionTest : public StatWorkTest, public ::testing::WithParamInterface<int> {
 protected:
  // The base fixture runs first because the backend is chosen on top of what it prepares. The
  // built-in case selects nothing and so depends on the backend that the base leaves in force.
  void SetUp() override {
    StatWorkTest::SetUp();
    if (GetParam() == kBcdBackendHandheld) BcdSelectBackend(kBcdBackendHandheld);
  }

  // Every work variable any kernel here makes.
  static std::vector<std::string> RegressionWorkLeft() {
    // A kernel that starts to make a new work variable needs its name added to this table; a
    // leftover under a name that is not in it would go unseen, and Expect would still pass.
    std::vector<std::string> left;
    for (const char* name :
         {"sta_cam4", "sta_cam5", "sim_mata", "sim_matb", "sim_rslt", "sim_fma", "sim_fmb", "sim_fmy", "sim_fmx",
          "sta_cal1", "sta_cal2", "sta_cal3", "sta_cal4", "sta_calx", "sta_caly", "sta_calf", "sta_casy",
          "sta_casf", "sta_calw", "sta_cwl1", "sta_cwl2", "sta_cli6", "sta_camq", "sta_camv", "sta_cawl",
          "sta_cli3", "sta_cli4", "sta_cli5", "sta_cliw", "sta_clmv", "sta_clyt", "sta_clmw", "sta_cmmw",
          "sta_cll3", "sta_cll4", "sta_cll5", "sta_cll6", "sta_cll9", "sta_cllw", "sta_cllz", "sta_csmv",
          "sta_csl3", "sta_csl4", "sta_cmmt", "sta_stck", "sta_clso"}) {
      if (Exists(kStaWorkFolder, name)) left.push_back(name);
    }
    return left;
  }

  // Runs a kernel on the lists x, y (and f) and expects its code, no work left, the lists as
  // they were and main memory sound.
  void Expect(uint16_t code, const std::function<uint16_t()>& run, const std::string& what) {
    const std::vector<double> x = ListValues("main", "x"), y = ListValues("main", "y"), f = ListValues("main", "f");
    EXPECT_EQ(run(), code) << what;
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(RegressionWorkLeft().empty()) << what << " left " << RegressionWorkLeft().front();
    EXPECT_EQ(ListValues("main", "x"), x) << what;
    EXPECT_EQ(ListValues("main", "y"), y) << what;
    EXPECT_EQ(ListValues("main", "f"), f) << what;
    EXPECT_EQ(McsCheckMemory(), kMcsOk) << what;
  }

  // The result keeps the highest power first: for degree 2, slot[0] is the coefficient of x² and
  // slot[2] the constant. The linear fit also puts r in slot[5] and r² in slot[6].
  static uint16_t Poly(int degree, uint16_t freqSwitch, StaRegResult* r) {
    return StaPolyReg(kX, kY, kF, freqSwitch, degree, r);
  }

  // The tolerance is relative for expected values above 1 in size and absolute below: with the
  // default of 1e-9 an expected 6E10 may be off by 60, an expected 0 by 1e-9.
  static void ExpectNear(const DecimalNumber& got, double expected, double tolerance = 1e-9) {
    EXPECT_NEAR(D(got), expected, tolerance * std::max(1.0, std::fabs(expected)));
  }
};

TEST_P(StaRegressionTest, PolynomialsInterpolateOnDegreePlusOnePoints) {
  // y = 2x² - 3x + 1 on three points, a cubic and a quartic through their own points.
  MakeList("x", {"1", "2", "4"});
  MakeList("y", {"0", "3", "21"});
  StaRegResult r;
  Expect(0, [&] { return Poly(2, 0, &r); }, "quadratic");
  ExpectNear(r.slot[0], 2);
  ExpectNear(r.slot[1], -3);
  ExpectNear(r.slot[2], 1);
  EXPECT_EQ(D(r.slot[3]), 0);
  Expect(kStaCalculation, [&] { return Poly(3, 0, &r); }, "cubic on three");

  MakeList("x", {"100000", "100001", "100002", "100003", "100004"});
  // y = x⁴ shifted: u = x - 100000, y = u⁴ - 2u + 5 (the data shift keeps the sums small).
  MakeList("y", {"5", "4", "17", "80", "253"});
  Expect(0, [&] { return Poly(4, 0, &r); }, "quartic");
  // The expected values come from expanding (x - h)⁴ - 2(x - h) + 5 in powers of x. The fourth
  // power gives 1, -4h, 6h², -4h³ and h⁴; the linear term adds -2 to the coefficient of x and 2h
  // to the constant. The kernel has to undo its shift in the same way to report coefficients of
  // the original x.
  const double h = 100000;
  ExpectNear(r.slot[0], 1);
  ExpectNear(r.slot[1], -4 * h, 1e-9);
  ExpectNear(r.slot[2], 6 * h * h, 1e-9);
  ExpectNear(r.slot[3], -4 * h * h * h - 2, 1e-9);
  ExpectNear(r.slot[4], h * h * h * h + 2 * h + 5, 1e-9);
  MakeList("x", {"1", "2", "3", "4"});
  MakeList("y", {"1", "8", "27", "64"});
  Expect(0, [&] { return Poly(3, 0, &r); }, "cubic");
  ExpectNear(r.slot[0], 1);
  ExpectNear(r.slot[3], 0, 1e-9);
  Expect(kStaCalculation, [&] { return Poly(4, 0, &r); }, "quartic on four");
  MakeList("x", {"1", "2"});
  MakeList("y", {"1", "5"});
  Expect(kStaCalculation, [&] { return Poly(2, 0, &r); }, "quadratic on two");
}

TEST_P(StaRegressionTest, LinearFitClampsAndFailsOnEqualX) {
  MakeList("x", {"1", "3"});
  MakeList("y", {"2", "-4"});
  StaRegResult r;
  Expect(0, [&] { return Poly(1, 0, &r); }, "two points");
  // The line through (1, 2) and (3, -4) is y = 5 - 3x. r is compared exactly: it comes from
  // rounded arithmetic and without a clamp could land a digit beyond -1, which would also carry r²
  // above 1.
  EXPECT_EQ(D(r.slot[0]), -3);
  EXPECT_EQ(D(r.slot[1]), 5);
  EXPECT_EQ(D(r.slot[5]), -1);
  EXPECT_EQ(D(r.slot[6]), 1);

  MakeList("x", {"2", "2", "2"});
  MakeList("y", {"1", "2", "3"});
  // The slope divides by zero: 44 where the division gives an error value, 53 where it gives
  // the undefined value.
  const uint16_t code = Poly(1, 0, &r);
  // Expect takes a single code, so this run calls the kernel directly and checks for leftovers
  // itself.
  EXPECT_TRUE(code == 44 || code == kStaCalculation) << code;
  EXPECT_TRUE(RegressionWorkLeft().empty());
  for (int degree : {2, 3}) Expect(kStaCalculation, [&] { return Poly(degree, 0, &r); }, "equal x");
}

TEST_P(StaRegressionTest, ConstantYLeavesRAndRSquaredAsErrorValues) {
  MakeList("x", {"1", "2", "4", "7"});
  MakeList("y", {"3.5", "3.5", "3.5", "3.5"});
  StaRegResult r;
  if (GetParam() == kBcdBackendHandheld) {
    // The handheld's routines make 0/0 an error value, not the undefined value: r fails the fit.
    Expect(kStaCalculation, [&] { return Poly(1, 0, &r); }, "constant y");
    return;
  }
  Expect(0, [&] { return Poly(1, 0, &r); }, "constant y");
  EXPECT_EQ(D(r.slot[0]), 0);
  EXPECT_EQ(D(r.slot[1]), 3.5);
  // The fit itself stands, with slope 0 and intercept 3.5, and the run returns 0. Only r and r²
  // are undefined, as a y without variation leaves 0/0, and they carry the failure as error values
  // in their slots.
  for (int k : {5, 6}) {
    EXPECT_EQ(BcdClassify(&r.slot[k]), kDecimalError) << "slot " << k;
    EXPECT_EQ(BcdGetError(&r.slot[k]), kStaCalculation) << "slot " << k;
  }
}

TEST_P(StaRegressionTest, FrequenciesWeighTheFit) {
  MakeList("x", {"1", "2", "3", "4"});
  MakeList("y", {"2", "4", "7", "8"});
  MakeList("f", {"0", "0", "0", "0"});
  StaRegResult r;
  for (int degree : {1, 2}) Expect(kStaInvalidDimension, [&] { return Poly(degree, 1, &r); }, "zeros");
  // Weights 2, 1, 1, 1 give the fit of the repeated data.
  MakeList("f", {"2", "1", "1", "1"});
  StaRegResult weighted;
  Expect(0, [&] { return Poly(2, 1, &weighted); }, "weighted");
  MakeList("x", {"1", "1", "2", "3", "4"});
  MakeList("y", {"2", "2", "4", "7", "8"});
  MakeList("f", {"1", "1", "1", "1", "1"});
  Expect(0, [&] { return Poly(2, 0, &r); }, "repeated");
  // Giving (1, 2) the weight 2 has to equal listing it twice. The two runs add different numbers
  // of terms, so their rounding may differ and the coefficients are compared within a tolerance.
  for (int k = 0; k < 3; ++k) ExpectNear(weighted.slot[k], D(r.slot[k]), 1e-10);
  // Only the last frequency non-zero: accepted (the one weighted point then has no slope).
  MakeList("f", {"0", "0", "0", "0", "3"});
  for (int degree : {1, 2}) EXPECT_NE(Poly(degree, 1, &r), kStaInvalidDimension) << degree;
  EXPECT_TRUE(RegressionWorkLeft().empty());
  MakeList("f", {"1", "1"});
  Expect(kStaInvalidDimension, [&] { return Poly(2, 1, &r); }, "short frequencies");
}

TEST_P(StaRegressionTest, ListChecksComeFirst) {
  MakeList("x", {"1", "2", "3"});
  MakeList("y", {"1", "2", "3", "4"});
  StaRegResult r;
  Expect(kStaInvalidDimension, [&] { return Poly(2, 0, &r); }, "lengths");
  MakeList("y", {"1", "2", "3"});
  const ComplexDecimal z = {N("1"), N("1")};
  ASSERT_EQ(McsSetListElement("main", "y", 24, 1, 2, &z), kMcsOk);
  Expect(kStaDomain, [&] { return Poly(2, 0, &r); }, "complex");
  Expect(kStaUndefinedVariable, [&] { return StaPolyReg(kX, {"main", "none"}, kF, 0, 2, &r); }, "missing");
  ASSERT_EQ(McsCreateList("main", "e", 12, 0, 1), kMcsOk);
  // y still holds the complex element, so this code also shows that the empty x is reported ahead
  // of a bad tag in the second list.
  Expect(kStaIncorrectArgument, [&] { return StaPolyReg({"main", "e"}, kY, kF, 0, 2, &r); }, "empty");
}

TEST_P(StaRegressionTest, TransformedFitsNeedPositiveData) {
  // y = 3·2ˣ exactly.
  MakeList("x", {"0", "1", "2", "3"});
  MakeList("y", {"3", "6", "12", "24"});
  StaRegResult exp, ab;
  Expect(0, [&] { return StaExpReg(kX, kY, kF, 0, &exp); }, "exp");
  Expect(0, [&] { return StaAbExpReg(kX, kY, kF, 0, &ab); }, "abexp");
  ExpectNear(exp.slot[0], 3);
  ExpectNear(exp.slot[1], std::log(2.0));
  ExpectNear(ab.slot[0], 3);
  ExpectNear(ab.slot[1], 2);
  ExpectNear(exp.slot[5], 1);
  StaRegResult r;
  Expect(kStaCalculation, [&] { return StaPowerReg(kX, kY, kF, 0, &r); }, "power with x = 0");
  Expect(kStaCalculation, [&] { return StaLogReg(kX, kY, kF, 0, &r); }, "log with x = 0");

  // y = 2·x³ and y = 1 + 4·ln x.
  MakeList("x", {"1", "2", "3", "5"});
  MakeList("y", {"2", "16", "54", "250"});
  Expect(0, [&] { return StaPowerReg(kX, kY, kF, 0, &r); }, "power");
  ExpectNear(r.slot[0], 2);
  ExpectNear(r.slot[1], 3);
  // std::to_string keeps six decimals, so these y are off by up to 5e-7, and the fit is checked to
  // 1e-6 and not to the usual 1e-9.
  MakeList("y", {"1", std::to_string(1 + 4 * std::log(2.0)), std::to_string(1 + 4 * std::log(3.0)),
                 std::to_string(1 + 4 * std::log(5.0))});
  Expect(0, [&] { return StaLogReg(kX, kY, kF, 0, &r); }, "log");
  ExpectNear(r.slot[0], 1, 1e-6);
  ExpectNear(r.slot[1], 4, 1e-6);

  MakeList("y", {"2", "0", "54", "250"});
  // These three kernels take the logarithm of y, so a single zero among the y fails them.
  // StaLogReg takes only that of x and is left out.
  for (auto kernel : {StaExpReg, StaAbExpReg, StaPowerReg}) {
    Expect(kStaCalculation, [&] { return kernel(kX, kY, kF, 0, &r); }, "y = 0");
  }
  MakeList("y", {"2", "16", "54", "250"});
  MakeList("f", {"1", "1", "1", "1"});
  const ComplexDecimal z = {N("1"), N("1")};
  ASSERT_EQ(McsSetListElement("main", "f", 24, 2, 2, &z), kMcsOk);
  Expect(kStaDomain, [&] { return StaPowerReg(kX, kY, kF, 1, &r); }, "complex frequency");
  MakeList("x", {"1"});
  MakeList("y", {"1"});
  Expect(kStaCalculation, [&] { return StaLogReg(kX, kY, kF, 0, &r); }, "one point");
  // All y equal: r of the logarithms is 0/0.
  MakeList("x", {"1", "2", "3"});
  MakeList("y", {"4", "4", "4"});
  // The linear fit on the built-in backend accepts a constant y and marks r as an error value; the
  // transformed fit of the same kind of data fails as a whole.
  Expect(kStaCalculation, [&] { return StaExpReg(kX, kY, kF, 0, &r); }, "equal y");
}

TEST_P(StaRegressionTest, ErrorStatisticsShowFailuresAsErrorValues) {
  MakeList("x", {"1", "2", "3"});
  MakeList("y", {"2", "4", "6"});
  StaRegResult line{};
  line.slot[0] = N("2");
  DecimalNumber mse, r2;
  // The braces leave the intercept at 0, so the line is y = 2x and meets all three points. For the
  // linear model r2 comes back as 0 even on this perfect fit, so the 0 says nothing about its
  // quality.
  Expect(0, [&] { return StaRegErrorStats(kStaModelLinear, kX, kY, kF, line, 0, &mse, &r2); }, "exact");
  EXPECT_EQ(D(mse), 0);
  EXPECT_EQ(D(r2), 0);
  MakeList("x", {"1", "2"});
  MakeList("y", {"2", "4"});
  Expect(0, [&] { return StaRegErrorStats(kStaModelLinear, kX, kY, kF, line, 0, &mse, &r2); }, "two");
  // Two points less two coefficients leave a divisor of 0. The kernel still returns 0 and puts the
  // failure in mse, so a caller has to look at the value as well as at the code.
  EXPECT_EQ(BcdGetError(&mse), kStaCalculation);

  // A quadratic on four points: MSe = SSE / 1 and r² = 1 - SSE / SST.
  MakeList("x", {"0", "1", "2", "3"});
  MakeList("y", {"1", "2", "5", "9"});
  StaRegResult quad{};
  quad.slot[0] = N("1");
  quad.slot[2] = N("1");  // y = x² + 1: residuals 0, 0, 0, -1
  Expect(0, [&] { return StaRegErrorStats(kStaModelQuadratic, kX, kY, kF, quad, 0, &mse, &r2); }, "quad");
  ExpectNear(mse, 1);
  // The mean of y is 4.25 and the squared deviations are 10.5625, 5.0625, 0.5625 and 22.5625,
  // together 38.75. The one residual of -1 makes SSE 1, and four points less three coefficients
  // leave the divisor 1.
  ExpectNear(r2, 1 - 1 / 38.75);
  MakeList("f", {"1", "-1", "1", "1"});
  Expect(0, [&] { return StaRegErrorStats(kStaModelLinear, kX, kY, kF, line, 1, &mse, &r2); }, "negative");
  EXPECT_EQ(BcdGetError(&mse), kStaDomain);
  EXPECT_EQ(D(r2), 0);
  MakeList("f", {"0", "0", "0", "0"});
  Expect(0, [&] { return StaRegErrorStats(kStaModelLinear, kX, kY, kF, line, 1, &mse, &r2); }, "zeros");
  EXPECT_EQ(BcdGetError(&mse), kStaInvalidDimension);
  EXPECT_EQ(BcdGetError(&r2), kStaInvalidDimension);

  StaRegResult positive{};
  positive.slot[0] = N("2");
  positive.slot[1] = N("3");
  MakeList("y", {"1", "0", "5", "9"});  // x = 0 for the logarithmic models, y = 0 for the others
  for (int model : {kStaModelExp, kStaModelAbExp, kStaModelLog, kStaModelPower}) {
    Expect(0, [&] { return StaRegErrorStats(model, kX, kY, kF, positive, 0, &mse, &r2); }, "logarithms");
    EXPECT_EQ(BcdGetError(&mse), kStaCalculation) << model;
    EXPECT_EQ(BcdGetError(&r2), kStaCalculation) << model;
  }
  MakeList("y", {"1", "2", "5", "9", "7"});  // longer than x: x fails when read
  // The fifth y has no x beside it. This failure comes back both as the return code and in mse,
  // whereas the cases above returned 0 and showed the failure in the value alone.
  Expect(kStaInsufficientMemory,
         [&] { return StaRegErrorStats(kStaModelLinear, kX, kY, kF, line, 0, &mse, &r2); }, "short x");
  EXPECT_EQ(BcdGetError(&mse), kStaInsufficientMemory);
}

TEST_P(StaRegressionTest, SineErrorTakesTheAngleUnit) {
  MakeList("x", {"0", "1", "2", "3"});
  StaRegResult sine{};
  sine.slot[0] = N("2");
  sine.slot[3] = N("1");
  std::vector<std::string> y;
  for (int k = 0; k < 4; ++k) y.push_back(std::to_string(2 * std::sin(k) + 1));
  MakeList("y", y);
  DecimalNumber mse, r2;
  const struct {
    uint8_t unit;
    const char* b;
  } units[] = {{kAngleRadians, "1"}, {kAngleDegrees, "57.2957795130823"}, {kAngleGrads, "63.6619772367581"}};
  // The curve is 2·sin(b·x) + 1 in each pass, with b rewritten so that b·x is the same angle in
  // the unit in force: 1 radian is 180/π = 57.29... degrees or 200/π = 63.66... grads. The y were
  // rounded to six decimals, so each residual is at most about 5e-7 and the four squares add up to
  // no more than about 1e-12, inside the tolerance of 1e-11.
  for (const auto& u : units) {
    StupSetFlag(kStupFlagAngleUnit, u.unit);
    sine.slot[1] = N(u.b);
    ASSERT_EQ(StaRegErrorStats(kStaModelSin, kX, kY, kF, sine, 0, &mse, &r2), 0);
    EXPECT_NEAR(D(mse), 0, 1e-11) << u.unit;
  }
}

TEST_P(StaRegressionTest, NormalPlotSortsAndScores) {
  MakeList("x", {"3", "1", "2"});
  MakeList("s", {"9"});
  ASSERT_EQ(StaNormalPlotData(kX, {"main", "s"}, {"main", "z"}), 0);
  EXPECT_EQ(ListValues("main", "s"), (std::vector<double>{1, 2, 3}));
  const std::vector<double> z = ListValues("main", "z");
  ASSERT_EQ(z.size(), 3u);
  // Point k of n is scored at the normal quantile of (k - 0.5) / n. For three points that is 1/6,
  // 1/2 and 5/6, so the outer scores mirror each other and the middle one is exactly 0.
  EXPECT_NEAR(z[0], -0.967421566101701, 1e-7);
  EXPECT_EQ(z[1], 0);
  EXPECT_NEAR(z[2], 0.967421566101701, 1e-7);
  MakeList("x", {"5"});
  ASSERT_EQ(StaNormalPlotData(kX, {"main", "s"}, {"main", "z"}), 0);
  EXPECT_EQ(ListValues("main", "z"), (std::vector<double>{0}));

  DecimalNumber out;
  ASSERT_EQ(StaPlotPosition(1, 1, &out), 0);
  EXPECT_EQ(D(out), 0.5);
  ASSERT_EQ(StaPlotPosition(3, 3, &out), 0);
  EXPECT_NEAR(D(out), 5.0 / 6, 1e-12);  // the built-in division keeps 13 digits
  ASSERT_EQ(StaPlotQuantile(N("0.975"), &out), 0);
  EXPECT_NEAR(D(out), 1.959963984540054, 2e-8);
  ASSERT_EQ(StaPlotQuantile(N("1"), &out), 0);
  EXPECT_EQ(D(out), 1e99);
  ASSERT_EQ(StaPlotQuantile(N("0"), &out), 0);
  EXPECT_EQ(D(out), -1e99);
  EXPECT_EQ(StaPlotQuantile(N("1.5"), &out), kStaCalculation);
  EXPECT_EQ(BcdGetError(&out), kStaCalculation);

  // A text element: 8, and the drawing lists are left alone.
  MakeList("x", {"1", "2"});
  const uint8_t text[8] = {0x41, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(McsSetListElement("main", "x", 8, 1, 5, text), kMcsOk);
  EXPECT_EQ(StaNormalPlotData(kX, {"main", "s"}, {"main", "z"}), kStaIncorrectArgument);
  // The lists still hold the sorted value and the score of the one-point run above. A failure on
  // the second element must therefore come before anything is written to them.
  EXPECT_EQ(ListValues("main", "s"), (std::vector<double>{5}));
  EXPECT_EQ(ListValues("main", "z"), (std::vector<double>{0}));
  EXPECT_EQ(StaNormalPlotData({"main", "none"}, {"main", "s"}, {"main", "z"}), kStaUndefinedVariable);
}

TEST_P(StaRegressionTest, MedianMedianGroupsAndTies) {
  // x = 1 ... n, y = x²: the summary points show the groups.
  const struct {
    int n;
    double x1, y1, x2, y2, x3, y3;
  } groups[] = {{9, 2, 4, 5, 25, 8, 64}, {10, 2, 4, 5.5, 30.5, 9, 81}, {11, 2.5, 6.5, 6, 36, 9.5, 90.5}};
  StaRegResult r;
  for (const auto& g : groups) {
    std::vector<std::string> x, y;
    for (int k = 1; k <= g.n; ++k) {
      x.push_back(std::to_string(k));
      y.push_back(std::to_string(k * k));
    }
    MakeList("x", x);
    MakeList("y", y);
    Expect(0, [&] { return StaMedMedReg(kX, kY, kF, 0, &r); }, std::to_string(g.n));
    const double expected[6] = {g.x1, g.y1, g.x2, g.y2, g.x3, g.y3};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(D(r.slot[2 + k]), expected[k]) << g.n << " " << k;
    // The slope comes from the two outer summary points, and the intercept is the mean of the
    // three that this slope gives. For n = 9 the slope is (64 - 4) / (8 - 2) = 10, the intercepts
    // are -16, -25 and -16, and their mean is -19.
    const double a = (g.y3 - g.y1) / (g.x3 - g.x1);
    ExpectNear(r.slot[0], a, 5e-10);
    ExpectNear(r.slot[1], ((g.y1 - a * g.x1) + (g.y2 - a * g.x2) + (g.y3 - a * g.x3)) / 3, 5e-10);
  }
  // Ties move the cuts: {1, 2, 2}, {3}, {4, 5} and {1, 2}, {3, 3, 4}, {5, 6, 7}.
  MakeList("x", {"2", "1", "5", "2", "4", "3"});
  MakeList("y", {"1", "2", "3", "4", "5", "6"});
  Expect(0, [&] { return StaMedMedReg(kX, kY, kF, 0, &r); }, "run to group 1");
  // Without ties the six sorted points would split two by two, between the equal x of 2. Both go
  // to the first group instead, so its median is 2 and the middle is left with the single 3. In
  // the next case the pair of 3s lies across the first cut of eight points and goes to the middle
  // group, which lowers the first median to 1.5.
  EXPECT_EQ(D(r.slot[2]), 2);
  EXPECT_EQ(D(r.slot[4]), 3);
  EXPECT_EQ(D(r.slot[6]), 4.5);
  MakeList("x", {"1", "2", "3", "3", "4", "5", "6", "7"});
  MakeList("y", {"1", "2", "3", "4", "5", "6", "7", "8"});
  Expect(0, [&] { return StaMedMedReg(kX, kY, kF, 0, &r); }, "run to the middle");
  EXPECT_EQ(D(r.slot[2]), 1.5);
  EXPECT_EQ(D(r.slot[4]), 3);
  EXPECT_EQ(D(r.slot[6]), 6);
  MakeList("x", {"1", "2", "2", "2"});
  MakeList("y", {"1", "2", "3", "4"});
  Expect(kStaCalculation, [&] { return StaMedMedReg(kX, kY, kF, 0, &r); }, "run to the end");
  MakeList("x", {"1", "2"});
  MakeList("y", {"1", "2"});
  Expect(kStaCalculation, [&] { return StaMedMedReg(kX, kY, kF, 0, &r); }, "two points");
}

TEST_P(StaRegressionTest, MedianMedianCountsFrequencies) {
  // Counts 1, 0, 2, 1: the second point is dropped; the point of count 2 is never split.
  MakeList("x", {"1", "2", "3", "4"});
  MakeList("y", {"5", "9", "7", "6"});
  MakeList("f", {"1", "0", "2", "1"});
  StaRegResult r;
  Expect(0, [&] { return StaMedMedReg(kX, kY, kF, 1, &r); }, "counts");
  // The counts add up to 4, which splits into 1, 2 and 1. The middle group is then the one point
  // with x = 3, taken twice, and its median is 3.
  EXPECT_EQ(D(r.slot[2]), 1);
  EXPECT_EQ(D(r.slot[4]), 3);
  EXPECT_EQ(D(r.slot[6]), 4);
  // The same as the repeated points.
  MakeList("x", {"1", "2", "2", "3", "3", "3"});
  MakeList("y", {"1", "4", "4", "9", "9", "9"});
  MakeList("f", {"2", "1", "1", "1", "1", "1"});
  StaRegResult repeated;
  Expect(0, [&] { return StaMedMedReg(kX, kY, kF, 1, &r); }, "weighted");
  MakeList("x", {"1", "1", "2", "2", "2", "3", "3", "3"});
  MakeList("y", {"1", "1", "4", "4", "4", "9", "9", "9"});
  Expect(0, [&] { return StaMedMedReg(kX, kY, kF, 0, &repeated); }, "repeated");
  for (int k = 0; k < 8; ++k) EXPECT_EQ(D(r.slot[k]), D(repeated.slot[k])) << k;

  MakeList("x", {"1", "2", "3", "4"});
  MakeList("y", {"5", "9", "7", "6"});
  const struct {
    std::vector<std::string> f;
    uint16_t code;
  } bad[] = {{{"1", "1.5", "1", "1"}, kStaDomain},       {{"1", "-1", "1", "1"}, kStaDomain},
             {{"1", "70000", "1", "1"}, kStaCalculation}, {{"1", "0", "0", "1"}, kStaCalculation},
             {{"0", "0", "0", "0"}, kStaInvalidDimension}};
  // A fraction or a negative count is a domain error, and 70000 is above the largest count of
  // 65535. Counts 1, 0, 0, 1 are each valid but leave two points for three groups, so they fail
  // later, in the calculation. Without any count above zero the frequency check itself refuses the
  // list.
  for (const auto& b : bad) {
    MakeList("f", b.f);
    Expect(b.code, [&] { return StaMedMedReg(kX, kY, kF, 1, &r); }, b.f[1] + b.f[2]);
  }
}

std::vector<std::string> Texts(const std::vector<double>& values) {
  std::vector<std::string> out;
  char text[40];
  for (double v : values) {
    // Fifteen significant digits keep the points close enough to the curve for the fits to be
    // checked to 1e-6; the six decimals of std::to_string would add an error of their own.
    std::snprintf(text, sizeof text, "%.15g", v);
    out.push_back(text);
  }
  return out;
}

TEST_P(StaRegressionTest, SinusoidalFitByRotationAndDirectly) {
  StupSetFlag(kStupFlagAngleUnit, kAngleRadians);
  std::vector<double> x, y;
  for (int k = 0; k <= 20; ++k) x.push_back(0.5 * k);
  // Irregular x go through the direct sine and cosine.
  const std::vector<double> irregular = {0,   0.3, 0.9, 1.4, 2.2, 2.5, 3.1, 3.9, 4.4,
                                         5.2, 5.5, 6.3, 7.0, 7.4, 8.1, 8.8, 9.6, 10};
  StaRegResult r;
  // The first list has 21 points spaced 0.5 apart, so each sine and cosine can follow from the one
  // before by the same rotation. Both lists must give the same coefficients, whichever way the
  // kernel takes.
  for (const auto& xs : {x, irregular}) {
    y.clear();
    for (double v : xs) y.push_back(2 * std::sin(v) + 1);
    MakeList("x", Texts(xs));
    MakeList("y", Texts(y));
    Expect(0, [&] { return StaSinReg(kX, kY, &r); }, "sine");
    // The refinement stops within 5E-7·b of the root.
    ExpectNear(r.slot[0], 2, 1e-6);
    ExpectNear(r.slot[1], 1, 1e-6);
    EXPECT_NEAR(D(r.slot[2]), 0, 1e-6);
    ExpectNear(r.slot[3], 1, 1e-6);
  }
  StupSetFlag(kStupFlagAngleUnit, kAngleDegrees);
  Expect(0, [&] { return StaSinReg(kX, kY, &r); }, "degrees");
  // The lists are still the irregular ones of the last pass. Only the unit of the reported b
  // changes: 1 radian per x becomes 57.29... degrees per x.
  ExpectNear(r.slot[1], 57.2957795130823, 1e-6);
  StupSetFlag(kStupFlagAngleUnit, kAngleRadians);

  MakeList("x", {"1", "2", "3"});
  MakeList("y", {"1", "2", "1"});
  Expect(kStaCalculation, [&] { return StaSinReg(kX, kY, &r); }, "three points");
  MakeList("x", {"1", "2", "3", "3"});
  MakeList("y", {"1", "2", "1", "0"});
  Expect(kStaCalculation, [&] { return StaSinReg(kX, kY, &r); }, "three distinct x");
  // All y equal: no crossing, b = π / R without a search.
  MakeList("x", {"0", "1", "2", "4"});
  MakeList("y", {"3", "3", "3", "3"});
  Expect(0, [&] { return StaSinReg(kX, kY, &r); }, "flat");
  // R is the range of x, here 4 - 0, so b is π/4. The constant y of 3 ends up wholly in the
  // offset, slot[3].
  ExpectNear(r.slot[1], M_PI / 4, 1e-12);
  ExpectNear(r.slot[3], 3, 1e-12);
}

TEST_P(StaRegressionTest, LogisticFitFromTheIntegratedEquation) {
  std::vector<double> x, y;
  for (int k = 0; k <= 10; ++k) {
    x.push_back(k);
    y.push_back(10 / (1 + 5 * std::exp(-0.8 * k)));
  }
  MakeList("x", Texts(x));
  MakeList("y", Texts(y));
  StaRegResult r;
  Expect(0, [&] { return StaLogisticReg(kX, kY, &r); }, "exact");
  ExpectNear(r.slot[0], 5, 1e-6);
  ExpectNear(r.slot[1], 0.8, 1e-6);
  ExpectNear(r.slot[2], 10, 1e-6);

  MakeList("x", {"1", "2", "4"});
  MakeList("y", {"2", "5", "7"});
  Expect(0, [&] { return StaLogisticReg(kX, kY, &r); }, "three points");
  MakeList("x", {"1", "2"});
  MakeList("y", {"2", "5"});
  Expect(kStaCalculation, [&] { return StaLogisticReg(kX, kY, &r); }, "two points");
  MakeList("x", {"1", "1", "2", "2"});
  MakeList("y", {"2", "3", "5", "6"});
  // Four points are enough in number, but x takes just two distinct values. That leaves one
  // interval to integrate over, too little for the three unknowns.
  Expect(kStaCalculation, [&] { return StaLogisticReg(kX, kY, &r); }, "one change");
}

// The frequency search and its refinement end with 53 on a g that would hold them forever.
TEST_P(StaRegressionTest, SineSearchesAreBounded) {
  if (GetParam() == kBcdBackendHandheld) GTEST_SKIP() << "the bounds do not depend on the backend";
  int calls = 0;
  DecimalNumber lo, glo, hi, ghi, b;
  // Keeps changing, never changes sign.
  const StaSinG creeping = [&](const DecimalNumber& x, DecimalNumber* g) {
    ++calls;
    *g = N("-1") / x;
    return uint16_t{0};
  };
  // -1/x stays below zero for every positive x and rises a little with each step, so neither a
  // sign change nor a stall can end the search. The number of calls shows that the step limit did.
  EXPECT_EQ(StaSinSearchBracket(creeping, N("1"), N("-1"), N("0.5"), &lo, &glo, &hi, &ghi), kStaCalculation);
  EXPECT_EQ(calls, static_cast<int>(kStaSinSearchSteps));
  // Settles on one value: the stall guard.
  calls = 0;
  const StaSinG flat = [&](const DecimalNumber&, DecimalNumber* g) {
    ++calls;
    *g = N("-2");
    return uint16_t{0};
  };
  EXPECT_EQ(StaSinSearchBracket(flat, N("1"), N("-1"), N("0.5"), &lo, &glo, &hi, &ghi), kStaCalculation);
  // The first call moves from the starting -1 to -2, and the next five repeat it. The search gives
  // up there, far sooner than at its step limit.
  EXPECT_EQ(calls, 6);
  // Cannot be compared with zero.
  const StaSinG undefined = [](const DecimalNumber&, DecimalNumber* g) {
    g->SetKind(5);
    return uint16_t{0};
  };
  EXPECT_EQ(StaSinSearchBracket(undefined, N("1"), N("-1"), N("0.5"), &lo, &glo, &hi, &ghi), kStaCalculation);
  DecimalNumber nothing;
  nothing.SetKind(5);
  EXPECT_EQ(StaSinSearchBracket(creeping, N("1"), nothing, N("0.5"), &lo, &glo, &hi, &ghi), kStaCalculation);
  // A sign change found going down and going up.
  const StaSinG line = [](const DecimalNumber& x, DecimalNumber* g) {
    *g = x - N("2.2");
    return uint16_t{0};
  };
  ASSERT_EQ(StaSinSearchBracket(line, N("4"), N("1.8"), N("0.5"), &lo, &glo, &hi, &ghi), 0);
  // g is x - 2.2. It is positive at the start of 4, so the search goes down through 3.5, 3 and 2.5
  // to 2, where the sign changes. From 1 it is negative and the search goes up. In both cases lo
  // is the lower end, with its g beside it, as the refinement expects.
  EXPECT_EQ(D(lo), 2);
  EXPECT_EQ(D(hi), 2.5);
  ASSERT_EQ(StaSinRefineFrequency(line, lo, glo, hi, ghi, N("0.5"), &b), 0);
  EXPECT_NEAR(D(b), 2.2, 2e-6);
  ASSERT_EQ(StaSinSearchBracket(line, N("1"), N("-1.2"), N("0.5"), &lo, &glo, &hi, &ghi), 0);
  EXPECT_EQ(D(lo), 2);
  EXPECT_EQ(D(hi), 2.5);

  // A bracket so wide that halving it to the tolerance takes a thousand steps.
  calls = 0;
  const StaSinG step = [&](const DecimalNumber& x, DecimalNumber* g) {
    ++calls;
    *g = sta_ops::Less(x, N("1.5")) ? N("-1") : N("1");
    return uint16_t{0};
  };
  EXPECT_EQ(StaSinRefineFrequency(step, N("1"), N("-1"), N("1E300"), N("1"), N("0.5"), &b), kStaCalculation);
  // Halving a width of 1E300 takes about 997 steps just to bring it down to 1, and more to reach
  // the tolerance. The limit ends this first, with one call of g for each step.
  EXPECT_EQ(calls, static_cast<int>(kStaSinRefineSteps));
  EXPECT_EQ(StaSinRefineFrequency(undefined, N("1"), N("-1"), N("3"), N("1"), N("0.5"), &b), kStaCalculation);
}

TEST_P(StaRegressionTest, BreakEndsEveryKernelWithItsWorkGone) {
  if (GetParam() == kBcdBackendHandheld) GTEST_SKIP() << "the polls do not depend on the backend";
  std::vector<std::string> x, y, f;
  for (int k = 0; k < 12; ++k) {
    x.push_back(std::to_string(k + 1));
    y.push_back(std::to_string(2 + std::sin(k) + 0.1 * k));
    f.push_back("1");
  }
  MakeList("x", x);
  MakeList("y", y);
  MakeList("f", f);
  // The kernels below share this one result. The error statistics read the coefficients that
  // earlier entries left in it, so the order of the table decides what they work on.
  StaRegResult r;
  DecimalNumber mse, r2;
  const std::vector<std::pair<std::string, std::function<uint16_t()>>> kernels = {
      {"linear", [&] { return Poly(1, 1, &r); }},
      {"quartic", [&] { return Poly(4, 1, &r); }},
      {"log", [&] { return StaLogReg(kX, kY, kF, 1, &r); }},
      {"power", [&] { return StaPowerReg(kX, kY, kF, 0, &r); }},
      {"errors", [&] { return StaRegErrorStats(kStaModelCubic, kX, kY, kF, r, 1, &mse, &r2); }},
      {"medmed", [&] { return StaMedMedReg(kX, kY, kF, 1, &r); }},
      {"medmed unweighted", [&] { return StaMedMedReg(kX, kY, kF, 0, &r); }},
      {"sine", [&] { return StaSinReg(kX, kY, &r); }},
      {"logistic", [&] { return StaLogisticReg(kX, kY, &r); }},
      {"plot", [&] { return StaNormalPlotData(kY, {"main", "s"}, {"main", "z"}); }},
  };
  for (const auto& [name, run] : kernels) {
    // This run sets the break too far off to arrive and only counts the polls. The count depends
    // on the kernel and its data, so it is measured for each kernel and not written down as a
    // number.
    InterruptAfter::Install(1 << 30);
    ASSERT_EQ(run(), 0) << name;
    const int polls = InterruptAfter::polls;
    // The first poll tests a break before much work exists, the middle one a break with work
    // variables in use. The last one tests that a break just before the end is still reported as
    // kStaBreak and not lost behind a finished result.
    for (int at : {1, polls / 2, polls}) {
      InterruptAfter::Install(at);
      Expect(kStaBreak, run, name + " at " + std::to_string(at));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StaRegressionTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

}}  // namespace
