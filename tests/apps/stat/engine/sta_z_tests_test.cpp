// The shared machinery of the tests and intervals, and the z tests, on both decimal backends.
#include "apps/stat/engine/sta_z_tests.h"

#include "apps/stat/engine/sta_f_linreg_tests.h"
#include "apps/stat/engine/sta_t_intervals.h"
#include "apps/stat/engine/sta_t_tests.h"
#include "apps/stat/engine/sta_z_intervals.h"

#include <cmath>

#include "apps/stat/engine/sta_checks.h"
#include "stat_work_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"

namespace { inline namespace TLX_UNITY_ID {

// The parameter is the decimal backend, selected before a test makes its first number. TearDown
// checks the storage after each test, so failing calls are held to the same standard as successful
// ones.
class StaZTestsTest : public StatWorkTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    StatWorkTest::SetUp();
    BcdSelectBackend(GetParam());
  }
  void TearDown() override {
    EXPECT_EQ(McsCheckMemory(), 0);
    StatWorkTest::TearDown();
  }
  // Reads an error number out of x; finite, infinite and undefined values all give 0.
  static uint16_t Err(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalError ? BcdGetError(&x) : 0; }
  // The empty braces zero the remaining fields, so a test sets only the alternative or the lists
  // it cares about.
  static StatOneSampleZTestParams OneSample(const char* mu0, const char* sigma, const char* mean, const char* n) {
    StatOneSampleZTestParams r{};
    r.mu0 = N(mu0);
    r.sigma = N(sigma);
    r.mean = N(mean);
    r.n = N(n);
    return r;
  }
};

TEST_P(StaZTestsTest, SampleMeanAndDeviationOfLists) {
  MakeList("one", {"4.5"});
  DecimalNumber n, mean, sd;
  ASSERT_EQ(StaSampleMeanSd(&n, {"main", "one"}, {"main", ""}, 0, &mean, &sd), 0);
  EXPECT_EQ(D(n), 1);
  EXPECT_EQ(D(mean), 4.5);
  // The deviation of a single value is an error inside a successful call. Callers that need sd
  // must look at the number as well as the return code.
  EXPECT_EQ(Err(sd), 53);
  // The decimal sum of seven 0.1 is exactly 0.7 and the mean exactly 0.1, so the deviation must be
  // 0 with no rounding residue.
  MakeList("c", {"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"});
  ASSERT_EQ(StaSampleMeanSd(&n, {"main", "c"}, {"main", ""}, 0, &mean, &sd), 0);
  EXPECT_EQ(D(sd), 0);
  MakeList("x", {"1", "2", "3"});
  MakeList("f", {"1", "2", "1"});
  // The last argument before the outputs turns frequencies on: n = 1 + 2 + 1 = 4, the mean is 8 /
  // 4 = 2, and the squared deviations sum to 2, divided by 3.
  ASSERT_EQ(StaSampleMeanSd(&n, {"main", "x"}, {"main", "f"}, 1, &mean, &sd), 0);
  EXPECT_EQ(D(n), 4);
  EXPECT_EQ(D(mean), 2);
  EXPECT_NEAR(D(sd), std::sqrt(2.0 / 3), 1e-12);
  struct Case {
    std::vector<std::string> freq;
    uint16_t code;
  };
  DecimalNumber error;
  BcdSetError(44, &error);
  // Fractional and negative frequencies give 16, a total of 0 gives 9, or 53 when signs cancel,
  // and a list of another length gives 9. The list 1, -1, 0 also holds a negative number, but its
  // zero total is what gets reported.
  for (const Case& c : {Case{{"1", "2.5", "1"}, 16}, Case{{"0", "0", "0"}, 9}, Case{{"1", "-1", "0"}, 53},
                        Case{{"1", "2"}, 9}, Case{{"1", "-2", "3"}, 16}}) {
    McsDeleteVariable("main", "g");
    MakeList("g", c.freq);
    EXPECT_EQ(StaSampleMeanSd(&n, {"main", "x"}, {"main", "g"}, 1, &mean, &sd), c.code) << c.freq[1];
  }
  MakeList("e", {"1", "0", "1"});
  ASSERT_EQ(McsSetListElement("main", "e", 12, 1, 1, &error), kMcsOk);
  // An error stored as a list element comes out with its own number, 44.
  EXPECT_EQ(StaSampleMeanSd(&n, {"main", "x"}, {"main", "e"}, 1, &mean, &sd), 44);
  // A missing list is code 4 here, while the one-variable summaries report 65.
  EXPECT_EQ(StaSampleMeanSd(&n, {"main", "none"}, {"main", ""}, 0, &mean, &sd), 4);
  const char text[8] = "t";
  MakeList("t", {"1", "2"});
  ASSERT_EQ(McsSetListElement("main", "t", 8, 0, 5, text), kMcsOk);
  EXPECT_EQ(StaSampleMeanSd(&n, {"main", "t"}, {"main", ""}, 0, &mean, &sd), 8);

  DecimalNumber s;
  MakeList("y", {"2", "4", "7"});
  ASSERT_EQ(StaSumCrossDeviations({"main", "x"}, {"main", "y"}, {"main", "f"}, 0, N("2"), N("4"), &s), 0);
  EXPECT_EQ(D(s), 5);  // (-1)(-2) + 0 + (1)(3)
  // The frequency 2 falls on the middle pair, whose deviations are both 0, so the weighted sum is
  // 5 again.
  ASSERT_EQ(StaSumCrossDeviations({"main", "x"}, {"main", "y"}, {"main", "f"}, 1, N("2"), N("4"), &s), 0);
  EXPECT_EQ(D(s), 5);
  MakeList("y2", {"1", "2"});
  EXPECT_EQ(StaSumCrossDeviations({"main", "x"}, {"main", "y2"}, {"main", "f"}, 0, N("2"), N("4"), &s), 9);
}

TEST_P(StaZTestsTest, ConfidenceRangeAndFinishing) {
  // The level may be 0 but must stay below 1. An undefined level counts as out of range, whereas
  // an error keeps its own number.
  EXPECT_EQ(StaCheckConfidence(N("0")), 0);
  EXPECT_EQ(StaCheckConfidence(N("0.99")), 0);
  EXPECT_EQ(StaCheckConfidence(N("1")), 53);
  EXPECT_EQ(StaCheckConfidence(N("-0.1")), 53);
  DecimalNumber x;
  BcdSetUndefined(&x);
  EXPECT_EQ(StaCheckConfidence(x), 53);
  BcdSetError(15, &x);
  EXPECT_EQ(StaCheckConfidence(x), 15);
  const bool handheld = GetParam() == kBcdBackendHandheld;
  // The largest accepted magnitude follows the exponent range of the selected backend, three
  // digits up to 999 or up to 299.
  EXPECT_TRUE(sta_ops::Equal(StaRangeLimit(), N(handheld ? "9.99E999" : "9.99E299")));
  EXPECT_TRUE(sta_ops::Equal(StaRangeLimitNegative(), N(handheld ? "-9.99E999" : "-9.99E299")));
  // A number that names no alternative is mapped to -1, while 1 comes back as it is.
  EXPECT_EQ(StaAlternativeOf(7), -1);
  EXPECT_EQ(StaAlternativeOf(1), 1);
  // A p-value this small is replaced by an exact 0; one above 1 is refused with 53.
  x = N("1E-120");
  ASSERT_EQ(StaFinishPValue(&x), 0);
  EXPECT_TRUE(sta_ops::IsZero(x));
  x = N("1.5");
  EXPECT_EQ(StaFinishPValue(&x), 53);
  // Infinity becomes error 15 in both finishing calls. The strict one also returns it, while the
  // lenient one returns 0 and leaves the error in the number. They change x in place, so it is set
  // again in between.
  BcdSetPlusInfinity(&x);
  EXPECT_EQ(StaFinishStrict(&x), 15);
  BcdSetPlusInfinity(&x);
  EXPECT_EQ(StaFinishLenient(&x), 0);
  EXPECT_EQ(Err(x), 15);
}

TEST_P(StaZTestsTest, OneSampleZTest) {
  StatOneSampleZTestParams r = OneSample("10", "2", "11", "16");  // z = 1 / 0.5 = 2
  r.alternative = kStaAltGreater;
  ASSERT_EQ(StaOneSampleZTest(0, &r), 0);
  EXPECT_NEAR(D(r.z), 2, 1e-13);
  // The tolerance has a part relative to the p-value and a small absolute one. The three
  // alternatives give the upper tail, twice that tail, and 1 minus it.
  EXPECT_NEAR(D(r.p), 0.022750131948179195, 5e-10 * 0.0228 + 1e-12);
  r.alternative = kStaAltNotEqual;
  ASSERT_EQ(StaOneSampleZTest(0, &r), 0);
  EXPECT_NEAR(D(r.p), 0.04550026389635839, 5e-10 * 0.0455 + 1e-12);
  r.alternative = kStaAltLess;
  ASSERT_EQ(StaOneSampleZTest(0, &r), 0);
  EXPECT_NEAR(D(r.p), 0.9772498680518208, 5e-10 + 1e-12);
  r.alternative = 5;  // acts as μ > μ0
  ASSERT_EQ(StaOneSampleZTest(0, &r), 0);
  EXPECT_NEAR(D(r.p), 0.022750131948179195, 5e-10 * 0.0228 + 1e-12);

  StatOneSampleZTestParams zero = OneSample("10", "0", "11", "16");
  EXPECT_EQ(StaOneSampleZTest(0, &zero), 53);
  StatOneSampleZTestParams fraction = OneSample("10", "2", "11", "2.5");
  EXPECT_EQ(StaOneSampleZTest(0, &fraction), 53);
  StatOneSampleZTestParams infinite = OneSample("10", "2", "11", "4");
  // An infinite input is refused with its own code, 8, before it can reach the quotient.
  BcdSetPlusInfinity(&infinite.mean);
  EXPECT_EQ(StaOneSampleZTest(0, &infinite), 8);
  // Far in the tail the p-value is exactly 0.
  StatOneSampleZTestParams far = OneSample("0", "1", "30", "1");
  far.alternative = kStaAltGreater;
  ASSERT_EQ(StaOneSampleZTest(0, &far), 0);
  EXPECT_TRUE(sta_ops::IsZero(far.p));

  MakeList("one", {"7"});
  // In list mode the mean and n come from the list, so the zeros given here are not used: z = (7 -
  // 5) / (2 / 1) = 1. The sample deviation of one value is an error, but the test needs only sigma
  // and still succeeds.
  StatOneSampleZTestParams list = OneSample("5", "2", "0", "0");
  list.list = {"main", "one"};
  list.freq = {"main", ""};
  ASSERT_EQ(StaOneSampleZTest(1, &list), 0);
  EXPECT_EQ(D(list.nOut), 1);
  EXPECT_EQ(D(list.meanOut), 7);
  EXPECT_EQ(Err(list.sx), 53);
  EXPECT_NEAR(D(list.z), 1, 1e-13);
  list.list = {"main", "none"};
  EXPECT_EQ(StaOneSampleZTest(1, &list), 4);
}

TEST_P(StaZTestsTest, TwoSampleAndProportionTests) {
  StatTwoSampleZTestParams r{};
  r.sigma1 = N("3");
  r.sigma2 = N("4");
  r.mean1 = N("12");
  r.mean2 = N("10");
  r.n1 = N("1");
  r.n2 = N("1");
  r.alternative = kStaAltNotEqual;
  // The standard error is the root of 9/1 + 16/1, and z = 2 / 5.
  ASSERT_EQ(StaTwoSampleZTest(0, &r), 0);  // SE 5, z 0.4
  EXPECT_NEAR(D(r.z), 0.4, 1e-13);
  EXPECT_NEAR(D(r.p), 0.6891565167793516, 5e-10 + 1e-12);
  r.sigma2 = N("0");
  EXPECT_EQ(StaTwoSampleZTest(0, &r), 53);

  StatOnePropZTestParams one{};
  one.p0 = N("0.5");
  one.x = N("60");
  one.n = N("100");
  one.alternative = kStaAltNotEqual;
  // The standard error is the root of 0.5·0.5/100, which is 0.05, so z = 0.1 / 0.05 = 2 and the
  // p-value is that of the two-sided test above.
  ASSERT_EQ(StaOnePropZTest(0, &one), 0);
  EXPECT_NEAR(D(one.z), 2, 1e-12);
  EXPECT_NEAR(D(one.pHat), 0.6, 1e-14);
  EXPECT_NEAR(D(one.p), 0.04550026389635839, 5e-10 * 0.0455 + 1e-12);
  // As many successes as trials is still allowed; one more, or a fractional count, is not.
  one.x = N("100");
  ASSERT_EQ(StaOnePropZTest(0, &one), 0);
  EXPECT_EQ(D(one.pHat), 1);
  one.x = N("101");
  EXPECT_EQ(StaOnePropZTest(0, &one), 53);
  one.x = N("1.5");
  EXPECT_EQ(StaOnePropZTest(0, &one), 53);
  one.x = N("10");
  // With p0 = 1 the standard error p0(1 - p0)/n would be 0, so the ends of the range are excluded.
  one.p0 = N("1");
  EXPECT_EQ(StaOnePropZTest(0, &one), 53);

  StatTwoPropZTestParams two{};
  two.x1 = N("0");
  two.x2 = N("0");
  two.n1 = N("10");
  two.n2 = N("20");
  EXPECT_NE(StaTwoPropZTest(0, &two), 0);  // zero standard error
  two.x1 = N("6");
  two.x2 = N("8");
  ASSERT_EQ(StaTwoPropZTest(0, &two), 0);
  // The expected z uses the pooled proportion (6 + 8) / (10 + 20) for both samples, with 1/10 +
  // 1/20 = 0.15.
  const double p = 14.0 / 30, z = (0.6 - 0.4) / std::sqrt(p * (1 - p) * (0.1 + 0.05));
  EXPECT_NEAR(D(two.z), z, 1e-12);
  EXPECT_NEAR(D(two.pHat), p, 1e-12);
}

TEST_P(StaZTestsTest, ZIntervalEdges) {
  const bool handheld = GetParam() == kBcdBackendHandheld;
  StatOneSampleZIntParams r{};
  // At confidence 0 the critical value is 0, so both ends fall exactly on the mean.
  r.c = N("0");
  r.sigma = N("2");
  r.mean = N("3.5");
  r.n = N("4");
  ASSERT_EQ(StaOneSampleZInt(0, &r), 0);
  EXPECT_EQ(D(r.lower), 3.5);
  EXPECT_EQ(D(r.upper), 3.5);
  // With statistics entered directly there are no data to take a deviation from, and sx comes back
  // as -1.
  EXPECT_EQ(D(r.sx), -1);
  r.c = N("0.95");
  // The margin, about 1.96 times sigma, exceeds the range. An interval end that overflows becomes
  // infinite and the call still succeeds.
  r.sigma = N(handheld ? "9E999" : "9E299");
  r.n = N("1");
  ASSERT_EQ(StaOneSampleZInt(0, &r), 0);
  EXPECT_EQ(BcdClassify(&r.lower), kDecimalMinusInfinity);
  EXPECT_EQ(BcdClassify(&r.upper), kDecimalPlusInfinity);
  r.c = N("1");
  EXPECT_EQ(StaOneSampleZInt(0, &r), 53);
  r.c = N("0.9");
  r.n = N("0");
  EXPECT_EQ(StaOneSampleZInt(0, &r), 53);

  StatTwoSampleZIntParams two{};
  two.c = N("0.9");
  two.sigma1 = two.sigma2 = N("1");
  // The difference of the means is 1.8 times a power of ten beyond the range. An overflow in the
  // centre of the interval, unlike one at its ends, is a failure.
  two.mean1 = N(handheld ? "9E999" : "9E299");
  two.mean2 = N(handheld ? "-9E999" : "-9E299");
  two.n1 = two.n2 = N("10");
  EXPECT_EQ(StaTwoSampleZInt(0, &two), 53);

  StatOnePropZIntParams prop{};
  prop.c = N("0.95");
  // With no successes the estimated proportion is 0 and so is its standard error, which makes both
  // ends 0.
  prop.x = N("0");
  prop.n = N("20");
  ASSERT_EQ(StaOnePropZInt(0, &prop), 0);
  EXPECT_EQ(D(prop.lower), 0);
  EXPECT_EQ(D(prop.upper), 0);
  prop.x = N("18");  // p̂ 0.9 with a wide margin: the end is not clipped to 1
  prop.n = N("20");
  prop.c = N("0.999");
  ASSERT_EQ(StaOnePropZInt(0, &prop), 0);
  // The margin is about 3.29·0.067 = 0.22, so the upper end is near 1.12.
  EXPECT_GT(D(prop.upper), 1);
  prop.x = N("21");
  EXPECT_EQ(StaOnePropZInt(0, &prop), 53);

  MakeList("d", {"1", "2", "3", "4"});
  StatOneSampleZIntParams list{};
  list.c = N("0.9");
  list.sigma = N("1");
  list.list = {"main", "d"};
  list.freq = {"main", ""};
  ASSERT_EQ(StaOneSampleZInt(1, &list), 0);
  EXPECT_EQ(D(list.meanOut), 2.5);
  EXPECT_EQ(D(list.nOut), 4);
  EXPECT_NEAR(D(list.sx), std::sqrt(5.0 / 3), 1e-12);
}

TEST_P(StaZTestsTest, TTestEdges) {
  MakeList("same", {"4", "4", "4"});
  StatOneSampleTTestParams one{};
  one.mu0 = N("3");
  one.list = {"main", "same"};
  one.freq = {"main", ""};
  // Equal data leave t without a standard error to divide by.
  EXPECT_EQ(StaOneSampleTTest(1, &one), 53);  // sx = 0
  StatOneSampleTTestParams single{};
  single.mean = N("1");
  single.sx = N("1");
  single.n = N("1");
  // One observation leaves n - 1 = 0 degrees of freedom.
  EXPECT_EQ(StaOneSampleTTest(0, &single), 53);

  StatTwoSampleTTestParams two{};
  two.mean1 = N("5");
  two.mean2 = N("3");
  // One zero deviation is allowed while the other sample still varies; only both at 0, or a
  // negative one, are refused below.
  two.sx1 = N("0");
  two.sx2 = N("2");
  two.n1 = N("5");
  two.n2 = N("8");
  two.alternative = kStaAltNotEqual;
  ASSERT_EQ(StaTwoSampleTTest(0, &two), 0);
  // Without pooling sp is reported as 0.
  EXPECT_EQ(D(two.sp), 0);
  EXPECT_NEAR(D(two.df), 7, 1e-11);  // all the variance in the second sample
  // Pooling gives df = 5 + 8 - 2 = 11 and the variance (4·0 + 7·4) / 11.
  two.pooled = 1;
  ASSERT_EQ(StaTwoSampleTTest(0, &two), 0);
  EXPECT_TRUE(sta_ops::Equal(two.df, N("11")));
  EXPECT_NEAR(D(two.sp), std::sqrt(7 * 4.0 / 11), 1e-12);
  two.sx2 = N("0");
  EXPECT_EQ(StaTwoSampleTTest(0, &two), 53);
  two.sx2 = N("-1");
  EXPECT_EQ(StaTwoSampleTTest(0, &two), 53);

  StatOneSampleTIntParams interval{};
  interval.c = N("0");
  interval.mean = N("2.25");
  interval.sx = N("3");
  interval.n = N("9");
  // An arbitrary marker, to show whether the call writes to this field.
  interval.sxOut = N("77");
  ASSERT_EQ(StaOneSampleTInt(0, &interval), 0);
  EXPECT_EQ(D(interval.lower), 2.25);
  EXPECT_EQ(D(interval.upper), 2.25);
  EXPECT_EQ(D(interval.sxOut), 77);  // statistics mode leaves it as the caller set it
  interval.n = N("1");
  EXPECT_EQ(StaOneSampleTInt(0, &interval), 53);

  StatTwoSampleTIntParams twoInterval{};
  twoInterval.c = N("0.9");
  twoInterval.mean1 = N("1");
  twoInterval.mean2 = N("2");
  twoInterval.sx1 = twoInterval.sx2 = N("0");
  twoInterval.n1 = twoInterval.n2 = N("5");
  EXPECT_EQ(StaTwoSampleTInt(0, &twoInterval), 53);
  twoInterval.sx2 = N("1");
  ASSERT_EQ(StaTwoSampleTInt(0, &twoInterval), 0);
  // Only the second sample varies, so df reduces to its own 5 - 1 = 4.
  EXPECT_NEAR(D(twoInterval.df), 4, 1e-11);
}

TEST_P(StaZTestsTest, FAndRegressionTestEdges) {
  MakeList("x2", {"1", "2"});
  MakeList("y2", {"3", "5"});
  MakeList("x4", {"1", "2", "3", "4"});
  MakeList("y3", {"1", "2", "3"});
  MakeList("xs", {"-1", "0", "1", "0"});
  MakeList("ys", {"1", "0", "1", "2"});
  StatLinRegTTestParams r{};
  r.freq = {"main", ""};
  r.x = {"main", "x2"};
  r.y = {"main", "y2"};
  // Two points leave n - 2 = 0 degrees of freedom for the residuals.
  EXPECT_EQ(StaLinRegTTest(0, &r), 53);
  r.x = {"main", "x4"};
  r.y = {"main", "y3"};
  EXPECT_EQ(StaLinRegTTest(0, &r), 9);
  r.x = {"main", "xs"};
  r.y = {"main", "ys"};  // correlation exactly 0: t = 0 and the slope's error 0/0
  // The products of the deviations are 0, 0, 0, 0 since y is 1 at x = -1 and x = 1, where it
  // equals its mean. Which error the 0/0 yields is left open, but the slope must already be stored
  // as 0.
  const uint16_t code = StaLinRegTTest(0, &r);
  EXPECT_TRUE(code == 53 || code == 44 || code == 15) << code;
  EXPECT_EQ(D(r.b), 0);

  StatTwoSampleFTestParams f{};
  f.sx1 = N("2");
  f.sx2 = N("0");
  f.n1 = f.n2 = N("5");
  // The second deviation is the divisor of F and may not be 0.
  EXPECT_EQ(StaTwoSampleFTest(0, &f), 53);
  f.sx2 = N("1");
  // A size of 2000001 is refused even though it is a whole number.
  f.n1 = N("2000001");
  EXPECT_EQ(StaTwoSampleFTest(0, &f), 53);
  f.n1 = N("5");
  f.alternative = kStaAltNotEqual;
  ASSERT_EQ(StaTwoSampleFTest(0, &f), 0);
  // F is the ratio of the squared deviations, 4 / 1.
  EXPECT_EQ(D(f.f), 4);
  f.sx1 = N("1");
  ASSERT_EQ(StaTwoSampleFTest(0, &f), 0);
  EXPECT_NEAR(D(f.p), 1, 1e-11);  // F = 1: m is one half, 2m at most 1
}

TEST_P(StaZTestsTest, LinRegTTestOnPointsExactlyOnALine) {
  struct Line {
    int from, to;  // x runs from..to
    int slope, intercept;
  };
  // Rising and falling lines are both needed, as the sign of the slope decides which one-sided
  // test gives 0. The ranges give 4, 5 or 8 points.
  const Line lines[] = {{1, 5, 2, 1}, {0, 3, 2, 1}, {1, 8, 2, 1}, {1, 5, -2, 1}, {0, 3, -3, 7}, {1, 8, -2, -1}};
  for (const Line& line : lines) {
    SCOPED_TRACE(testing::Message() << "x = " << line.from << ".." << line.to << ", y = " << line.slope << "x + "
                                    << line.intercept);
    std::vector<std::string> xs, ys;
    for (int x = line.from; x <= line.to; ++x) {
      xs.push_back(std::to_string(x));
      ys.push_back(std::to_string(line.slope * x + line.intercept));
    }
    MakeList("lx", xs);
    MakeList("ly", ys);
    for (const StatAlternative alternative : {kStaAltNotEqual, kStaAltLess, kStaAltGreater}) {
      // A fresh block for each alternative keeps results of the previous call from passing for new
      // ones.
      StatLinRegTTestParams r{};
      r.alternative = alternative;
      r.freq = {"main", ""};
      r.x = {"main", "lx"};
      r.y = {"main", "ly"};
      ASSERT_EQ(StaLinRegTTest(0, &r), 0) << "alternative " << alternative;
      EXPECT_NEAR(D(r.b), line.slope, 1e-11);  // the built-in backend keeps 13 digits
      EXPECT_NEAR(D(r.a), line.intercept, 1e-11);
      // Rounding leaves the residual sum 0 or a few units of Syy's last digits above it: then
      // r² is 1 and t infinite, or t is very large.
      EXPECT_LT(D(r.s), 1e-5);
      EXPECT_NEAR(D(r.r2), 1.0, 1e-11);
      if (BcdClassify(&r.t) == kDecimalFinite) {
        // The sign of t follows the slope, so the product is positive for falling lines too.
        EXPECT_GT(D(r.t) * line.slope, 1e5);
      } else {
        EXPECT_EQ(BcdClassify(&r.t), line.slope > 0 ? kDecimalPlusInfinity : kDecimalMinusInfinity);
      }
      // For slope -2 the alternative "less" points the way of the data and p is 0, while "greater"
      // gives 1. The two-sided p is 0 for either sign.
      const bool towardsTheSlope = alternative == kStaAltNotEqual || (alternative == kStaAltGreater) == (line.slope > 0);
      EXPECT_NEAR(D(r.p), towardsTheSlope ? 0.0 : 1.0, 1e-13) << "alternative " << alternative;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StaZTestsTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == kBcdBackendBuiltin ? std::string("Builtin") : std::string("Handheld");
                         });

}}  // namespace
