// The chi-square tests: argument checks in their order, element kinds, the expected counts
// written back, the work matrix and the contributions list on every path.
#include "apps/stat/engine/sta_chi_tests.h"

#include <gtest/gtest.h>

#include "app/startup/startup.h"
#include "apps/stat/engine/sta_checks.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_globals.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "stat_work_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Fixture for both chi-square tests. Every test runs between two engine resets: one follows the
// base class's setup, the other precedes its teardown, so the engine is reset while the base
// fixture's state still stands.
class StaChiTestsTest : public StatWorkTest {
 protected:
  void SetUp() override {
    StatWorkTest::SetUp();
    CasResetEngineForTest();
    InstallHandheldSoftware();
  }
  void TearDown() override {
    CasResetEngineForTest();
    StatWorkTest::TearDown();
  }

  // The stored expression of a command text's value, put into a matrix element.
  static void PutExpression(const char* matrix, uint32_t row, uint32_t column, const char* text) {
    // The text is evaluated into a full-size buffer, which is then cut to the size the image
    // itself states, so the element holds the image and no slack. A failed ASSERT here leaves just
    // this helper, and the calling test goes on.
    std::vector<uint8_t> image(kCasTextBufferSize);
    ASSERT_EQ(CasApiEvalTextMain(text, image.data()), 0) << text;
    image.resize(CasStoredSizeWord(image.data()));
    ASSERT_EQ(McsSetMatrixElement("main", matrix, static_cast<uint32_t>(image.size()), row, column, 18, image.data()),
              kMcsOk);
  }

  // The list names are fixed: a test makes "obs" and "exp" itself before the call, and the kernel
  // writes "contrib". Only the degrees of freedom vary.
  StatChiGOFParams Gof(const char* df) {
    StatChiGOFParams r = {};
    r.observed = {"main", "obs"};
    r.expected = {"main", "exp"};
    r.contributions = {"main", "contrib"};
    r.df = N(df);
    return r;
  }

  static StatChiTestParams Table(const char* name) {
    StatChiTestParams r = {};
    r.matrix = {"main", name};
    return r;
  }
};

TEST_F(StaChiTestsTest, GoodnessOfFitComputesTheContributions) {
  MakeList("obs", {"10", "20", "30", "0"});
  MakeList("exp", {"15", "15", "25.5", "4"});
  StatChiGOFParams r = Gof("3");
  ASSERT_EQ(StaChiGOFTest(0, &r), 0);
  // Each contribution is (observed - expected)^2 / expected: (10 - 15)^2 / 15 for the first, (0 -
  // 4)^2 / 4 = 4 for the last. An observed 0 and a fractional expected count are both accepted.
  const std::vector<double> expected = {25.0 / 15, 25.0 / 15, 4.5 * 4.5 / 25.5, 4};
  const std::vector<double> got = ListValues("main", "contrib");
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-12) << k;
  double chi = 0;
  for (double c : expected) chi += c;
  EXPECT_NEAR(D(r.chiSquare), chi, 1e-12);
  EXPECT_EQ(D(r.dfOut), 3);
  EXPECT_NEAR(D(r.p), 0.0434498214685278, 1e-12);  // SciPy: chi2.sf(chi, 3)
}

// A fractional or negative observed count is a domain error, an expected count of 0 a calculation
// error. Degrees of freedom of 0 or 1.5 are refused as well, but before the old contributions list
// is touched.
TEST_F(StaChiTestsTest, GoodnessOfFitFailuresLeaveNoContributions) {
  struct Case {
    std::vector<std::string> observed, expected;
    const char* df;
    uint16_t code;
    bool createdFirst;  // the contributions list had been made before the failure
  } cases[] = {
      {{"2.5", "3"}, {"2", "3"}, "1", kStaDomain, true},
      {{"-1", "3"}, {"2", "3"}, "1", kStaDomain, true},
      {{"2", "3"}, {"2", "0"}, "1", kStaCalculation, true},
      {{"1", "2", "3", "4"}, {"1", "2", "3", "4", "5"}, "1", kStaInvalidDimension, false},
      {{"1", "2"}, {"1", "2"}, "0", kStaCalculation, false},
      {{"1", "2"}, {"1", "2"}, "1.5", kStaCalculation, false},
  };
  for (const Case& c : cases) {
    MakeList("obs", c.observed);
    MakeList("exp", c.expected);
    MakeList("contrib", {"7"});  // an old list: replaced when the test gets as far
    StatChiGOFParams r = Gof(c.df);
    EXPECT_EQ(StaChiGOFTest(0, &r), c.code) << c.observed[0];
    // When the failure comes after the list was made anew, neither old nor new list may remain.
    // When it comes earlier, the old list with its 7 must survive.
    EXPECT_EQ(Exists("main", "contrib"), !c.createdFirst) << c.observed[0];
  }
  ASSERT_EQ(McsCreateList("main", "obs", 12, 0, 1), kMcsOk);
  StatChiGOFParams r = Gof("1");
  EXPECT_EQ(StaChiGOFTest(0, &r), kStaInvalidDimension);
  // A missing list gives the goodness-of-fit test's memory error, whereas the two-way test reports
  // a missing matrix as an undefined variable.
  r.observed = {"main", "nothing"};
  EXPECT_EQ(StaChiGOFTest(0, &r), kStaInsufficientMemory);
}

TEST_F(StaChiTestsTest, TwoWayTestWritesTheExpectedCounts) {
  // An expected count is row total times column total over the grand total, such as 60 * 30 / 100
  // = 18 for the first cell. An observed 0 is allowed as long as no expected count is 0.
  MakeMatrix("m", 2, 3, {"10", "20", "30", "20", "20", "0"});
  StatChiTestParams r = Table("m");
  ASSERT_EQ(StaChiTest(0, &r), 0);
  // Row totals 60 and 40, column totals 30, 40, 30, total 100.
  const std::vector<double> expected = {18, 24, 18, 12, 16, 12};
  const std::vector<double> got = MatrixValues("main", "m");
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(got[k], expected[k], 1e-12) << k;
  // The observed counts are spelled out again because the call has overwritten the matrix with the
  // expected ones.
  const double observed[] = {10, 20, 30, 20, 20, 0};
  double chi = 0;
  for (int k = 0; k < 6; ++k) chi += (observed[k] - expected[k]) * (observed[k] - expected[k]) / expected[k];
  EXPECT_NEAR(D(r.chiSquare), chi, 1e-10);
  // (2 - 1) * (3 - 1) = 2.
  EXPECT_EQ(D(r.df), 2);
  EXPECT_TRUE(WorkLeft().empty());

  // The second row is half the first, so every expected count equals the observed one (60 * 15 /
  // 90 = 10). The statistic must be exactly 0 and p exactly 1.
  MakeMatrix("eq", 2, 3, {"10", "20", "30", "5", "10", "15"});
  r = Table("eq");
  ASSERT_EQ(StaChiTest(0, &r), 0);
  EXPECT_EQ(D(r.chiSquare), 0);
  EXPECT_EQ(D(r.p), 1);
}

TEST_F(StaChiTestsTest, OneRowTestsAgainstEqualCounts) {
  // With a single row, each cell is expected to hold the mean, 12.5 / 4 = 3.125, with 4 - 1 = 3
  // degrees of freedom. A fraction such as 6.5 passes here, though the two-way table below refuses
  // 2.5.
  MakeMatrix("row", 1, 4, {"1", "2", "3", "6.5"});
  StatChiTestParams r = Table("row");
  ASSERT_EQ(StaChiTest(0, &r), 0);
  for (double e : MatrixValues("main", "row")) EXPECT_EQ(e, 3.125);
  EXPECT_EQ(D(r.df), 3);
  const double chi = (2.125 * 2.125 + 1.125 * 1.125 + 0.125 * 0.125 + 3.375 * 3.375) / 3.125;
  EXPECT_NEAR(D(r.chiSquare), chi, 1e-12);
  EXPECT_TRUE(WorkLeft().empty());
  // A total of 0 makes every expected count 0, which cannot be divided by.
  MakeMatrix("zeros", 1, 3, {"0", "0", "0"});
  r = Table("zeros");
  EXPECT_EQ(StaChiTest(0, &r), kStaCalculation);
}

TEST_F(StaChiTestsTest, TwoWayTestRefusesBadTables) {
  // A single column is refused; it is not treated as a row turned on its side.
  MakeMatrix("col", 3, 1, {"1", "2", "3"});
  // An empty row or column has a total of 0 and so gives expected counts of 0.
  MakeMatrix("zerorow", 3, 2, {"1", "2", "0", "0", "3", "4"});
  MakeMatrix("zerocol", 2, 2, {"0", "2", "0", "4"});
  MakeMatrix("frac", 2, 2, {"1", "2.5", "3", "4"});
  MakeMatrix("neg", 2, 2, {"1", "-2", "3", "4"});
  MakeMatrix("cplx", 2, 2, {"1", "2", "3", "4"});
  const ComplexDecimal z = {N("1"), N("1")};
  ASSERT_EQ(McsSetMatrixElement("main", "cplx", 24, 1, 1, 2, &z), kMcsOk);
  MakeList("list", {"1", "2"});
  const std::pair<const char*, uint16_t> cases[] = {
      {"col", kStaDomain},      {"zerorow", kStaCalculation}, {"zerocol", kStaCalculation},
      {"frac", kStaDomain},     {"neg", kStaDomain},          {"cplx", kStaDomain},
      {"none", kStaUndefinedVariable}, {"list", kStaInsufficientMemory},
  };
  for (const auto& [name, code] : cases) {
    // Taken before the call to show that a refused table is not partly replaced by expected
    // counts.
    const std::vector<double> before = MatrixValues("main", name);
    StatChiTestParams r = Table(name);
    EXPECT_EQ(StaChiTest(0, &r), code) << name;
    EXPECT_EQ(MatrixValues("main", name), before) << name << ": the observed counts stay";
    EXPECT_TRUE(WorkLeft().empty()) << name;
  }
  StatChiTestParams r = Table("m");
  r.matrix.folder = "nofolder";
  EXPECT_EQ(StaChiTest(0, &r), kStaUndefinedVariable);
}

TEST_F(StaChiTestsTest, StoredExpressionsCountByTheirRealValue) {
  MakeMatrix("plain", 2, 2, {"4", "7", "5", "9"});
  MakeMatrix("expr", 2, 2, {"4", "7", "5", "9"});
  // The expression's value is 4, the same as the plain matrix holds there, so both calls must
  // agree to the last digit.
  PutExpression("expr", 0, 0, "2+2");
  StatChiTestParams plain = Table("plain"), expr = Table("expr");
  ASSERT_EQ(StaChiTest(0, &plain), 0);
  ASSERT_EQ(StaChiTest(0, &expr), 0);
  EXPECT_EQ(D(expr.chiSquare), D(plain.chiSquare));
  EXPECT_EQ(MatrixValues("main", "expr"), MatrixValues("main", "plain"));  // written back as reals

  MakeMatrix("cexpr", 2, 2, {"4", "7", "5", "9"});
  StupSetFlag(3, 2);  // complex results, so that the text gives a complex value
  PutExpression("cexpr", 1, 0, "3+4*\xEE\x01");
  StatChiTestParams r = Table("cexpr");
  // A complex value behind an expression is a wrong argument type, while the complex element
  // stored directly in "cplx" above is a domain error.
  EXPECT_EQ(StaChiTest(0, &r), kStaWrongArgumentType);
  EXPECT_TRUE(WorkLeft().empty());

  // An expression element whose size word claims more than the element holds is no value.
  MakeMatrix("broken", 2, 2, {"4", "7", "5", "9"});
  // The leading bytes 0x40, 0x00 read as 64 or 16384 depending on byte order, either way more than
  // the 4 bytes stored.
  const uint8_t image[4] = {0x40, 0x00, 0x00, 0x00};
  ASSERT_EQ(McsSetMatrixElement("main", "broken", 4, 0, 1, 18, image), kMcsOk);
  r = Table("broken");
  EXPECT_EQ(StaChiTest(0, &r), kStaWrongArgumentType);

  MakeList("obs", {"4", "7"});
  MakeList("exp", {"4", "7"});
  ASSERT_EQ(McsSetListElement("main", "obs", 24, 1, 2, &plain.chiSquare), kMcsOk);  // a complex element
  StatChiGOFParams gof = Gof("1");
  EXPECT_EQ(StaChiGOFTest(0, &gof), kStaWrongArgumentType);
  EXPECT_FALSE(Exists("main", "contrib"));
}

// A statistic beyond the p-value's bound of 1E11 has a tail of 0, not a bound out of order.
TEST_F(StaChiTestsTest, HugeStatisticGivesProbabilityZero) {
  // Every expected count is 1E12 * 1E12 / 2E12 = 5E11, and each of the four cells adds 5E11, which
  // makes 2E12.
  MakeMatrix("big", 2, 2, {"1E12", "0", "0", "1E12"});
  StatChiTestParams r = Table("big");
  ASSERT_EQ(StaChiTest(0, &r), 0);
  EXPECT_NEAR(D(r.chiSquare), 2e12, 1e3);
  EXPECT_EQ(D(r.p), 0);
}

TEST_F(StaChiTestsTest, BreakEndsEitherTestAndClearsItsWork) {
  MakeMatrix("m", 3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  MakeList("obs", {"1", "2", "3", "4"});
  MakeList("exp", {"2", "2", "2", "2"});
  // The matrix is made once, outside the loop, so each round also depends on the round before
  // having left the observed counts in place. The stops fall at different depths, all before the
  // expected counts are written back.
  for (int at : {1, 5, 12, 20}) {
    InterruptAfter::Install(at);
    StatChiTestParams r = Table("m");
    EXPECT_EQ(StaChiTest(0, &r), kStaBreak) << at;
    EXPECT_TRUE(WorkLeft().empty());
    EXPECT_EQ(MatrixValues("main", "m"), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }
  InterruptAfter::Install(2);
  StatChiGOFParams r = Gof("3");
  EXPECT_EQ(StaChiGOFTest(0, &r), kStaBreak);
  // A break must not leave a partly filled contributions list behind.
  EXPECT_FALSE(Exists("main", "contrib"));
}

}}  // namespace
