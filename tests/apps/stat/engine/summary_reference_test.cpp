// One-variable summaries, quartiles, modes and cross sums against NumPy's values and exact
// decimal quartiles for random cases (table one_variable.txt of tools/stat_reference.py), on
// both decimal backends.
#include <gtest/gtest.h>

#include <cmath>

#include "apps/stat/engine/sta_f_linreg_tests.h"
#include "apps/stat/engine/sta_summary.h"
#include "apps/stat/engine/sta_t_intervals.h"
#include "apps/stat/engine/sta_t_tests.h"
#include "apps/stat/engine/sta_z_intervals.h"
#include "apps/stat/engine/sta_z_tests.h"
#include "case_table.h"
#include "stat_work_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

using stat_cases::Case;
using stat_cases::Field;

// Replays reference cases from text tables through the statistics kernels, once on the builtin
// decimal backend and once on the handheld one. Each test reads a table, stores list data in
// "main" or fills a parameter struct, picks the kernel by the case's kind and compares the outcome
// with the case's last field. Results that must match digit for digit go through Exact; the others
// go through allowances that join a relative part, for large values, to an absolute part, for
// values near 0. An unknown kind is a failure, and the count at the end of a test catches a table
// that was cut short.
std::vector<Case> ReadCases(const char* name = "one_variable.txt") { return stat_cases::ReadCases(name); }

// The t intervals' ends carry t*, which is relative to the margin.
constexpr double kCriticalT = 5e-11;

class SummaryReferenceTest : public StatWorkTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    StatWorkTest::SetUp();
    // The backend is selected after the base SetUp, which resets it and would undo an earlier
    // choice.
    BcdSelectBackend(GetParam());
    // The handheld backend is held to an absolute allowance a hundred times tighter than the
    // builtin one.
    absolute_ = GetParam() == kBcdBackendHandheld ? 1e-14 : 1e-12;
  }
  void TearDown() override {
    // The quartile cases leave flag 34 at 1. It is put back here rather than in the test, because
    // a fatal assertion can leave the test early.
    StupSetFlag(34, 0);
    StatWorkTest::TearDown();
  }
  // The scale widens the absolute part alone. On the builtin backend an expected 200 with scale 1
  // allows 5e-11 * 200 + 1e-12, about 1e-8, while an expected 0 allows just 1e-12.
  void Near(const DecimalNumber& got, const std::string& expected, double scale = 1, double relative = 5e-11) const {
    const double e = std::stod(expected);
    EXPECT_NEAR(D(got), e, relative * std::abs(e) + absolute_ * scale) << expected;
  }
  // The t tests' p-values keep their relative digits on either backend, to 1e-13 absolute.
  static void NearP(const DecimalNumber& got, const std::string& expected) {
    const double e = std::stod(expected);
    // The absolute part is fixed here instead of following the backend, and e needs no absolute
    // value because a probability is not negative.
    EXPECT_NEAR(D(got), e, 5e-11 * e + 1e-13) << expected;
  }
  // Interval ends: t* is relative to the margin, which may far exceed an end near 0.
  void Ends(const DecimalNumber& lower, const DecimalNumber& upper, const Field& out, double scale) const {
    // The margin is half the interval's width. For ends -0.001 and 9.999 it is 5, so the lower end
    // is allowed 5e-11 * 5.001, about 2.5e-10; its own size alone would allow 5e-14.
    const double l = std::stod(out[0]), u = std::stod(out[1]), margin = (u - l) / 2;
    EXPECT_NEAR(D(lower), l, kCriticalT * (std::abs(l) + margin) + absolute_ * scale);
    EXPECT_NEAR(D(upper), u, kCriticalT * (std::abs(u) + margin) + absolute_ * scale);
  }
  static void Exact(const DecimalNumber& got, const std::string& expected) {
    // The comparison is made in decimal: two different decimals can turn into the same double, so
    // the doubles serve just for the message.
    EXPECT_TRUE(sta_ops::Equal(got, N(expected))) << D(got) << " expected " << expected;
  }
  static void List(const char* name, const Field& values) {
    // The same names are used again from case to case, so the old list goes first. The result is
    // ignored because the first case has nothing to delete.
    McsDeleteVariable("main", name);
    MakeList(name, values);
  }
  double absolute_ = 0;
};

TEST_P(SummaryReferenceTest, AgreesWithNumPy) {
  int checked = 0;
  for (const Case& c : ReadCases()) {
    SCOPED_TRACE("one_variable.txt:" + std::to_string(c.line));
    const Field& data = c.fields[0];
    List("d", data);
    const StatListRef d{"main", "d"}, f{"main", "f"}, y{"main", "y"};
    const Field& last = c.fields.back();
    // Sums of many terms: the absolute allowance scales with the largest square.
    double scale = 1;
    for (const std::string& t : data) scale = std::max(scale, std::stod(t) * std::stod(t));
    if (c.kind == "onevar" || c.kind == "onevarfreq") {
      StatListSummary s;
      if (c.kind == "onevar") {
        ASSERT_EQ(StaOneVarStats(d, &s), 0);
      } else {
        List("f", c.fields[1]);
        ASSERT_EQ(StaOneVarStatsFreq(d, f, &s), 0);
      }
      Exact(s.n, last[0]);
      // The scale is a square, so values in the data's own unit take its root. For data 3 and -20
      // the scale is 400: the mean gets 20 times the absolute allowance, the sum 2000 times and
      // the sum of squares 40000 times.
      Near(s.mean, last[1], std::sqrt(scale));
      Near(s.sum, last[2], 100 * std::sqrt(scale));
      Near(s.sumSquares, last[3], 100 * scale);
      Near(s.sigmaN, last[4], std::sqrt(scale));
      Near(s.sampleSd, last[5], std::sqrt(scale));
    } else if (c.kind == "quartiles" || c.kind == "quartilesfreq") {
      const bool weighted = c.kind == "quartilesfreq";
      if (weighted) List("f", c.fields[1]);
      // Both settings of flag 34 run on the same data. The expected field holds the first
      // quartile, median and third quartile for setting 0, then the first and third quartiles for
      // setting 1; the median is the same under both.
      for (int rule : {0, 1}) {
        StupSetFlag(34, rule);
        DecimalNumber q1, median, q3;
        ASSERT_EQ(weighted ? StaFirstQuartileFreq(d, f, &q1) : StaFirstQuartile(d, &q1), 0);
        ASSERT_EQ(weighted ? StaMedianFreq(d, f, &median) : StaMedian(d, &median), 0);
        ASSERT_EQ(weighted ? StaThirdQuartileFreq(d, f, &q3) : StaThirdQuartile(d, &q3), 0);
        Exact(q1, last[rule == 0 ? 0 : 3]);
        Exact(median, last[1]);
        Exact(q3, last[rule == 0 ? 2 : 4]);
      }
    } else if (c.kind == "mode") {
      uint32_t count = 0;
      DecimalNumber frequency;
      ASSERT_EQ(StaMode(d, d, false, {"main", "out"}, &count, &frequency), 0);
      const Field& modes = c.fields[1];
      // This check is fatal because the loop below indexes the expected modes by the count the
      // kernel returned.
      ASSERT_EQ(count, modes.size());
      for (uint32_t k = 0; k < count; ++k) {
        DecimalNumber x;
        ASSERT_EQ(StaReadListReal("main", "out", k, &x), 0);
        Exact(x, modes[k]);
      }
      Exact(frequency, last[0]);
    } else if (c.kind == "sumxy" || c.kind == "sumxyfreq") {
      List("y", c.fields[1]);
      // The scale must cover both lists: a product x*y is never larger in size than the larger of
      // the two squares.
      for (const std::string& t : c.fields[1]) scale = std::max(scale, std::stod(t) * std::stod(t));
      DecimalNumber sum;
      if (c.kind == "sumxy") {
        ASSERT_EQ(StaSumXY(d, y, &sum), 0);
      } else {
        List("f", c.fields[2]);
        ASSERT_EQ(StaSumXYFreq(d, y, f, &sum), 0);
      }
      Near(sum, last[0], 100 * scale);
    } else {
      ADD_FAILURE() << "unknown case " << c.kind;
    }
    ++checked;
  }
  // The count is exact, so a change in the number of cases in the table needs a change here.
  EXPECT_EQ(checked, 340);
  // This runs after all the lists have been deleted and made again many times, so damage to the
  // memory's structure that builds up over the cases shows here.
  EXPECT_EQ(McsCheckMemory(), 0);
}

TEST_P(SummaryReferenceTest, ZTestsAndIntervalsAgreeWithSciPy) {
  int checked = 0;
  for (const Case& c : ReadCases("z_tests.txt")) {
    SCOPED_TRACE("z_tests.txt:" + std::to_string(c.line));
    const Field& in = c.fields[0];
    const Field& out = c.fields.back();
    auto v = [&in](size_t k) { return N(in[k]); };
    auto alt = [](const std::string& t) { return static_cast<StatAlternative>(std::stoi(t)); };
    if (c.kind == "zt1") {
      // The braces zero the whole struct, so fields the case does not set, outputs included, start
      // from a known state.
      StatOneSampleZTestParams r{};
      r.mu0 = v(0), r.sigma = v(1), r.mean = v(2), r.n = v(3), r.alternative = alt(in[4]);
      // The first argument is 0 when the struct carries summary numbers such as the mean and n,
      // and 1 in the list case below, where the kernel works them out from the list.
      ASSERT_EQ(StaOneSampleZTest(0, &r), 0);
      Near(r.z, out[0]);
      Near(r.p, out[1]);
    } else if (c.kind == "zt2") {
      StatTwoSampleZTestParams r{};
      r.sigma1 = v(0), r.sigma2 = v(1), r.mean1 = v(2), r.mean2 = v(3), r.n1 = v(4), r.n2 = v(5);
      r.alternative = alt(in[6]);
      ASSERT_EQ(StaTwoSampleZTest(0, &r), 0);
      Near(r.z, out[0]);
      Near(r.p, out[1]);
    } else if (c.kind == "zprop1") {
      StatOnePropZTestParams r{};
      r.p0 = v(0), r.x = v(1), r.n = v(2), r.alternative = alt(in[3]);
      ASSERT_EQ(StaOnePropZTest(0, &r), 0);
      Near(r.z, out[0]);
      Near(r.p, out[1]);
      Near(r.pHat, out[2]);
    } else if (c.kind == "zprop2") {
      StatTwoPropZTestParams r{};
      r.x1 = v(0), r.x2 = v(1), r.n1 = v(2), r.n2 = v(3), r.alternative = alt(in[4]);
      ASSERT_EQ(StaTwoPropZTest(0, &r), 0);
      // p1 - p2 may cancel to a few digits: z keeps its relative digits all the same.
      EXPECT_NEAR(D(r.z), std::stod(out[0]), 5e-11 * std::abs(std::stod(out[0])) + 1e-13) << out[0];
      Near(r.p, out[1]);
      Near(r.pHat, out[2]);
    } else if (c.kind == "zint1") {
      StatOneSampleZIntParams r{};
      r.c = v(0), r.sigma = v(1), r.mean = v(2), r.n = v(3);
      ASSERT_EQ(StaOneSampleZInt(0, &r), 0);
      Near(r.lower, out[0]);
      Near(r.upper, out[1]);
      // With summary numbers there is no sample to take a deviation from, and the kernel is
      // expected to report -1 in its place.
      EXPECT_EQ(D(r.sx), -1);
    } else if (c.kind == "zint2") {
      StatTwoSampleZIntParams r{};
      r.c = v(0), r.sigma1 = v(1), r.sigma2 = v(2), r.mean1 = v(3), r.mean2 = v(4), r.n1 = v(5), r.n2 = v(6);
      ASSERT_EQ(StaTwoSampleZInt(0, &r), 0);
      Near(r.lower, out[0]);
      Near(r.upper, out[1]);
      EXPECT_EQ(D(r.sx1), -1);
      EXPECT_EQ(D(r.sx2), -1);
    } else if (c.kind == "zpint1") {
      StatOnePropZIntParams r{};
      r.c = v(0), r.x = v(1), r.n = v(2);
      ASSERT_EQ(StaOnePropZInt(0, &r), 0);
      Near(r.lower, out[0]);
      Near(r.upper, out[1]);
    } else if (c.kind == "zpint2") {
      StatTwoPropZIntParams r{};
      r.c = v(0), r.x1 = v(1), r.x2 = v(2), r.n1 = v(3), r.n2 = v(4);
      ASSERT_EQ(StaTwoPropZInt(0, &r), 0);
      Near(r.lower, out[0]);
      Near(r.upper, out[1]);
    } else if (c.kind == "zt1list") {
      List("d", in);
      const Field& args = c.fields[1];
      StatOneSampleZTestParams r{};
      r.mu0 = N(args[0]), r.sigma = N(args[1]), r.alternative = alt(args[2]);
      r.list = {"main", "d"};
      r.freq = {"main", ""};
      ASSERT_EQ(StaOneSampleZTest(1, &r), 0);
      double scale = 1;
      // The scale is linear here, the largest absolute value and at least 1, since no sum of
      // squares is compared. The p-value below keeps scale 1 because it does not grow with the
      // data.
      for (const std::string& t : in) scale = std::max(scale, std::abs(std::stod(t)));
      Near(r.z, out[0], scale);
      Near(r.p, out[1]);
      Near(r.meanOut, out[2], scale);
      Near(r.sx, out[3], scale);
      // A count is a whole number, so no rounding is accepted.
      Exact(r.nOut, out[4]);
    } else {
      ADD_FAILURE() << "unknown case " << c.kind;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 361);
}

// The t tests' p-values are 1 - T(-|t|, |t|) or T over a range: they carry the absolute error of
// the t distribution's cumulative value, which on the handheld's routines reaches 8e-14 (the
// built-in backend stays within its 1e-12).
constexpr double kTailScale = 10;

TEST_P(SummaryReferenceTest, TTestsAgreeWithSciPy) {
  int checked = 0;
  for (const Case& c : ReadCases("t_tests.txt")) {
    SCOPED_TRACE("t_tests.txt:" + std::to_string(c.line));
    const Field& out = c.fields.back();
    List("d", c.fields[0]);
    double scale = 1;
    // The second list, in the kinds that have one, raises this scale further before it is used.
    for (const std::string& t : c.fields[0]) scale = std::max(scale, std::abs(std::stod(t)));
    if (c.kind == "t1list") {
      const Field& args = c.fields[1];
      StatOneSampleTTestParams r{};
      r.mu0 = N(args[0]);
      r.alternative = std::stoi(args[1]);
      r.list = {"main", "d"};
      r.freq = {"main", ""};
      ASSERT_EQ(StaOneSampleTTest(1, &r), 0);
      Near(r.t, out[0], scale);
      // Near on the builtin backend would accept an error of 1e-12, which hides the digits of a
      // very small p-value; NearP holds both backends to 1e-13.
      NearP(r.p, out[1]);
      Near(r.meanOut, out[2], scale);
      Near(r.sxOut, out[3], scale);
      Exact(r.nOut, out[4]);
    } else if (c.kind == "t2list") {
      List("e", c.fields[1]);
      for (const std::string& t : c.fields[1]) scale = std::max(scale, std::abs(std::stod(t)));
      const Field& args = c.fields[2];
      StatTwoSampleTTestParams r{};
      r.pooled = std::stoi(args[0]);
      r.alternative = std::stoi(args[1]);
      r.list1 = {"main", "d"};
      r.list2 = {"main", "e"};
      r.freq1 = r.freq2 = {"main", ""};
      ASSERT_EQ(StaTwoSampleTTest(1, &r), 0);
      // Welch's fractional degrees of freedom go through the t distribution's continued fraction.
      const double relative = 5e-11;
      Near(r.t, out[0], scale);
      NearP(r.p, out[1]);
      Near(r.df, out[2], 1, relative);
      Near(r.sp, out[3], scale);
      // Pooled degrees of freedom are n1 + n2 - 2, a whole number: samples of 5 and 7 give exactly
      // 10. Welch's value is a fraction and has just the Near check above.
      if (r.pooled) Exact(r.df, out[2]);
    } else if (c.kind == "tint1") {
      StatOneSampleTIntParams r{};
      r.c = N(c.fields[1][0]);
      r.list = {"main", "d"};
      r.freq = {"main", ""};
      ASSERT_EQ(StaOneSampleTInt(1, &r), 0);
      Ends(r.lower, r.upper, out, scale);
    } else if (c.kind == "tint2") {
      List("e", c.fields[1]);
      for (const std::string& t : c.fields[1]) scale = std::max(scale, std::abs(std::stod(t)));
      StatTwoSampleTIntParams r{};
      r.pooled = std::stoi(c.fields[2][0]);
      r.c = N(c.fields[2][1]);
      r.list1 = {"main", "d"};
      r.list2 = {"main", "e"};
      r.freq1 = r.freq2 = {"main", ""};
      ASSERT_EQ(StaTwoSampleTInt(1, &r), 0);
      const double relative = 5e-11;
      // The margin inside Ends is taken from the expected ends, so a wrong interval from the
      // kernel cannot widen its own allowance.
      Ends(r.lower, r.upper, out, scale);
      Near(r.df, out[2], 1, relative);
      Near(r.sp, out[3], scale);
    } else {
      ADD_FAILURE() << "unknown case " << c.kind;
    }
    ++checked;
  }
  // A lower bound lets cases be added to the table without a change here, while an empty or
  // shortened table still fails.
  EXPECT_GE(checked, 250);
}

TEST_P(SummaryReferenceTest, FAndRegressionTestsAgreeWithSciPy) {
  int checked = 0;
  for (const Case& c : ReadCases("f_linreg_tests.txt")) {
    SCOPED_TRACE("f_linreg_tests.txt:" + std::to_string(c.line));
    const Field& out = c.fields.back();
    List("d", c.fields[0]);
    List("e", c.fields[1]);
    double scale = 1;
    // The largest absolute value of either list sets the scale, because the regression mixes both.
    for (const Field* f : {&c.fields[0], &c.fields[1]}) {
      for (const std::string& t : *f) scale = std::max(scale, std::abs(std::stod(t)));
    }
    const StatAlternative alternative = std::stoi(c.fields[2][0]);
    if (c.kind == "ftest") {
      StatTwoSampleFTestParams r{};
      r.alternative = alternative;
      r.list1 = {"main", "d"};
      r.list2 = {"main", "e"};
      r.freq1 = r.freq2 = {"main", ""};
      ASSERT_EQ(StaTwoSampleFTest(1, &r), 0);
      Near(r.f, out[0]);
      // The factor 10 makes the absolute allowance 1e-13 on the handheld backend, just above the
      // 8e-14 error named above, and 1e-11 on the builtin one.
      Near(r.p, out[1], kTailScale);
    } else if (c.kind == "linregt") {
      StatLinRegTTestParams r{};
      r.alternative = alternative;
      r.x = {"main", "d"};
      r.y = {"main", "e"};
      r.freq = {"main", ""};
      // Far in a tail the engine's t distribution gives a one-sided probability a rounding
      // below 0 (or 2E-13 where SciPy has 5E-24), which the p-value check refuses with 53.
      if (std::stod(out[1]) < 1e-12) {
        const uint16_t code = StaLinRegTTest(0, &r);
        EXPECT_TRUE(code == 53 || (code == 0 && D(r.p) < 1e-12)) << code;
        // This skips the counter, so the minimum at the end counts the fully compared regressions
        // and the F tests.
        continue;
      }
      ASSERT_EQ(StaLinRegTTest(0, &r), 0);
      // Sums of squared deviations lose digits to cancellation in proportion to the data's scale.
      Near(r.t, out[0], scale);
      Near(r.p, out[1], kTailScale);
      // The degrees of freedom are the number of pairs less 2, so 10 pairs give exactly 8.
      Exact(r.df, out[2]);
      // The intercept and the residual deviation get the squared scale. With a largest value of 50
      // their absolute allowance grows 2500 times, and the slope's 50 times.
      Near(r.a, out[3], scale * scale);
      Near(r.b, out[4], scale);
      Near(r.s, out[5], scale * scale);
      Near(r.r, out[6], scale);
      Near(r.r2, out[7], scale);
      Near(r.seb, out[8], scale);
    } else {
      ADD_FAILURE() << "unknown case " << c.kind;
    }
    ++checked;
  }
  EXPECT_GE(checked, 100);
}

// The suffix becomes part of the test's name, so it must differ between the backends and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, SummaryReferenceTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == kBcdBackendBuiltin ? std::string("Builtin") : std::string("Handheld");
                         });

}}  // namespace
