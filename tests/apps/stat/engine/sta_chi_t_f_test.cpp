// Tests of the chi-square, t and F kernels at their edges.
#include <gtest/gtest.h>

#include <cmath>

#include "apps/app_data_fixture.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"

namespace { inline namespace TLX_UNITY_ID {

DecimalNumber N(const char* text) { return StaConstant(text); }
double D(const DecimalNumber& x) { return BcdToDouble(&x); }
DecimalKind Kind(const DecimalNumber& x) { return BcdClassify(&x); }

DecimalNumber Infinity(bool plus) {
  DecimalNumber x;
  if (plus) BcdSetPlusInfinity(&x);
  else BcdSetMinusInfinity(&x);
  return x;
}

class StaChiTFTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    BcdResetBackend();
    BcdSelectBackend(GetParam());
    SysResetState();
  }
  void TearDown() override {
    SysResetState();
    BcdResetBackend();
  }
};

TEST_P(StaChiTFTest, ChiSquareEdges) {
  DecimalNumber x;
  for (const char* at : {"0", "-1"}) {
    ASSERT_EQ(StaChiPDValue(N(at), N("3"), &x), 0);
    EXPECT_EQ(D(x), 0.0);
  }
  ASSERT_EQ(StaChiPDValue(N("1"), N("2"), &x), 0);
  EXPECT_NEAR(D(x), 0.5 * std::exp(-0.5), 1e-12);
  EXPECT_EQ(StaChiPDValue(N("1"), N("2.5"), &x), 53);
  ASSERT_EQ(StaChiCDValue(N("0"), Infinity(true), N("4"), &x), 0);
  EXPECT_EQ(D(x), 1.0);
  ASSERT_EQ(StaChiCDValue(N("-5"), N("-1"), N("4"), &x), 0);
  EXPECT_EQ(D(x), 0.0);
  DecimalNumber y;
  ASSERT_EQ(StaChiCDValue(N("-5"), N("3"), N("4"), &x), 0);
  ASSERT_EQ(StaChiCDValue(N("0"), N("3"), N("4"), &y), 0);
  EXPECT_EQ(D(x), D(y));
  ASSERT_EQ(StaChiCDValue(N("2"), N("2"), N("4"), &x), 0);
  EXPECT_EQ(D(x), 0.0);
  EXPECT_EQ(StaChiCDValue(N("3"), N("2"), N("4"), &x), 16);
  EXPECT_EQ(StaChiCDValue(N("0"), N("3"), N("1E16"), &x), 53);
  ASSERT_EQ(StaInvChiCD(N("0"), N("3"), &x), 0);
  EXPECT_EQ(Kind(x), kDecimalPlusInfinity);
  ASSERT_EQ(StaInvChiCD(N("1"), N("3"), &x), 0);
  EXPECT_EQ(D(x), 0.0);
  ASSERT_EQ(StaInvChiCD(N("0.05"), N("1"), &x), 0);
  EXPECT_NEAR(D(x), 3.841459, 1e-6);
  EXPECT_EQ(StaInvChiCD(N("0.5"), N("2E15"), &x), 53);  // the quantile lies above 1E15
}

TEST_P(StaChiTFTest, TEdges) {
  DecimalNumber x;
  ASSERT_EQ(StaTPDValue(N("0"), N("1"), &x), 0);
  EXPECT_NEAR(D(x), 0.318309886183791, 1e-12);
  EXPECT_EQ(StaTPDValue(N("1"), N("0"), &x), 53);
  EXPECT_EQ(StaTPDValue(N("1"), N("2.5"), &x), 0);
  DecimalNumber lower, upper;
  ASSERT_EQ(StaTCDValue(Infinity(false), Infinity(true), N("7"), &x, &lower, &upper), 0);
  EXPECT_NEAR(D(x), 1.0, 1e-14);  // the handheld routines chop to 15 digits
  EXPECT_EQ(Kind(lower), kDecimalMinusInfinity);
  EXPECT_EQ(Kind(upper), kDecimalPlusInfinity);
  DecimalNumber tail;
  ASSERT_EQ(StaTCDValue(N("-2"), N("2"), N("7"), &x), 0);
  ASSERT_EQ(StaTUpperTail(N("2"), N("7"), &tail), 0);
  EXPECT_NEAR(D(x), 1 - 2 * D(tail), 1e-13);
  ASSERT_EQ(StaTCDValue(N("2"), N("2"), N("7"), &x), 0);
  EXPECT_EQ(D(x), 0.0);
  EXPECT_EQ(StaTCDValue(N("3"), N("2"), N("7"), &x), 16);
  for (const char* df : {"1", "7", "499", "500", "3.5", "2E6"}) {
    ASSERT_EQ(StaTUpperTail(N("0"), N(df), &tail), 0) << df;
    EXPECT_NEAR(D(tail), 0.5, 1e-13) << df;
  }
  ASSERT_EQ(StaTUpperTail(N("3"), N("1"), &tail), 0);
  EXPECT_NEAR(D(tail), 0.5 - std::atan(3.0) / M_PI, 1e-13);
  ASSERT_EQ(StaInvTCD(N("0.5"), N("7"), &x), 0);
  EXPECT_EQ(D(x), 0.0);
  ASSERT_EQ(StaInvTCD(N("0"), N("7"), &x), 0);
  EXPECT_EQ(Kind(x), kDecimalPlusInfinity);
  ASSERT_EQ(StaInvTCD(N("1"), N("7"), &x), 0);
  EXPECT_EQ(Kind(x), kDecimalMinusInfinity);
  DecimalNumber low, high;
  ASSERT_EQ(StaInvTCD(N("0.975"), N("7"), &low), 0);
  ASSERT_EQ(StaInvTCD(N("0.025"), N("7"), &high), 0);
  EXPECT_EQ(D(low), -D(high));
  StatTParams r = {};
  r.level = N("0.95");
  r.df = N("10");
  ASSERT_EQ(StaTCriticalValues(0, &r), 0);
  EXPECT_NEAR(D(r.tUpper), 2.2281389, 1e-7);
  EXPECT_NEAR(D(r.tLower), -2.2281389, 1e-7);
  ASSERT_EQ(StaInvTCD(N("1E-40"), N("1"), &x), 0);  // beyond the bracketing: Cornish-Fisher
  EXPECT_GT(D(x), 0.0);
}

TEST_P(StaChiTFTest, FEdges) {
  DecimalNumber x;
  ASSERT_EQ(StaFPDValue(N("1"), N("2"), N("2"), &x), 0);
  EXPECT_NEAR(D(x), 0.25, 1e-11);  // ln B from the Lanczos sum: about 1e-12
  for (const char* at : {"0", "1E10"}) {
    ASSERT_EQ(StaFPDValue(N(at), N("3"), N("4"), &x), 0);
    EXPECT_EQ(D(x), 0.0);
  }
  EXPECT_EQ(StaFPDValue(N("1"), N("2.5"), N("4"), &x), 53);
  EXPECT_EQ(StaFPDValue(N("1"), N("1E10"), N("4"), &x), 53);
  ASSERT_EQ(StaFCDValue(N("0"), Infinity(true), N("3"), N("4"), &x), 0);
  EXPECT_NEAR(D(x), 1.0, 1e-13);
  ASSERT_EQ(StaFCDValue(N("-5"), N("0"), N("3"), N("4"), &x), 0);
  EXPECT_EQ(D(x), 0.0);
  DecimalNumber y;
  ASSERT_EQ(StaFCDValue(N("-5"), N("3"), N("3"), N("4"), &x), 0);
  ASSERT_EQ(StaFCDValue(N("0"), N("3"), N("3"), N("4"), &y), 0);
  EXPECT_EQ(D(x), D(y));
  ASSERT_EQ(StaFCDValue(N("2"), N("2"), N("3"), N("4"), &x), 0);
  EXPECT_EQ(D(x), 0.0);
  EXPECT_EQ(StaFCDValue(N("3"), N("2"), N("3"), N("4"), &x), 16);
  EXPECT_EQ(StaFCDValue(N("0"), N("2"), N("3"), N("2000001"), &x), 53);
  ASSERT_EQ(StaInvFCD(N("0"), N("3"), N("4"), &x), 0);
  EXPECT_EQ(Kind(x), kDecimalPlusInfinity);
  ASSERT_EQ(StaInvFCD(N("1"), N("3"), N("4"), &x), 0);
  EXPECT_EQ(D(x), 0.0);
  ASSERT_EQ(StaInvFCD(N("0.05"), N("5"), N("100"), &x), 0);
  EXPECT_NEAR(D(x), 2.3053, 1e-4);
  DecimalNumber ratio, p;
  EXPECT_EQ(StaFRatioPValue(N("0"), N("3"), N("0"), N("4"), &ratio, &p), 53);
  EXPECT_EQ(BcdGetError(&p), 53);
  ASSERT_EQ(StaFRatioPValue(N("0"), N("3"), N("5"), N("4"), &ratio, &p), 0);
  EXPECT_EQ(D(ratio), 0.0);
  EXPECT_EQ(D(p), 1.0);
  ASSERT_EQ(StaFRatioPValue(N("1E99"), N("3"), N("1E-5"), N("4"), &ratio, &p), 0);
  EXPECT_EQ(D(ratio), 9.99E99);
  EXPECT_EQ(D(p), 0.0);
}

TEST_P(StaChiTFTest, NonFiniteInputsAreRefusedBeforeAnyLoop) {
  DecimalNumber undefined, x;
  BcdSetUndefined(&undefined);
  EXPECT_EQ(StaChiPDValue(undefined, N("3"), &x), 8);
  EXPECT_EQ(StaInvChiCD(undefined, N("3"), &x), 8);
  EXPECT_EQ(StaInvChiCD(N("0.3"), Infinity(true), &x), 8);
  EXPECT_EQ(StaInvTCD(undefined, N("3"), &x), 8);
  EXPECT_EQ(StaInvTCD(N("0.3"), Infinity(true), &x), 8);
  EXPECT_EQ(StaInvFCD(N("0.3"), undefined, N("4"), &x), 8);
  EXPECT_EQ(StaTPDValue(N("1"), Infinity(true), &x), 8);
}

TEST_P(StaChiTFTest, LimitsFoundByFuzzingAnswerWithEngineCodes) {
  // A level of 1 has infinite critical values: an overflow, not the logarithm of 0.
  StatTParams r = {};
  r.level = N("1");
  r.df = N("4");
  EXPECT_EQ(StaTCriticalValues(0, &r), 15);
  // An area so small that the F approximation meets 1/0: refused, not an undefined success.
  DecimalNumber x;
  EXPECT_EQ(StaInvFCD(N("2.56E-24"), N("12"), N("1"), &x), 53);
  EXPECT_EQ(BcdGetError(&x), 53);
}

TEST_P(StaChiTFTest, APendingInterruptEndsTheSumsAndSearches) {
  for (int k : {1, 3}) {
    DecimalNumber x;
    InterruptAfter::Install(k);
    EXPECT_EQ(StaTUpperTail(N("1.5"), N("301"), &x), 1) << k;  // the exact sum
    EXPECT_EQ(BcdGetError(&x), 1);
    InterruptAfter::Install(k);
    EXPECT_EQ(StaInvChiCD(N("0.3"), N("5"), &x), 1) << k;  // the bisection
    InterruptAfter::Install(k);
    EXPECT_EQ(StaInvTUpperTail(N("0.05"), N("12.5"), &x), 1) << k;  // Newton over the beta function
    EXPECT_EQ(BcdGetError(&x), 1);
  }
}

// The exact sum for whole degrees of freedom ends in 1/2 - v, which rounding
// can carry just below zero far out in a tail; a probability never is.
TEST_P(StaChiTFTest, FarTailsAreNeverNegative) {
  for (const char* df : {"1", "2", "3", "5", "10", "30", "100", "499"}) {
    for (const char* t : {"12", "15", "20", "25", "40", "80", "1E3", "1E6"}) {
      DecimalNumber tail;
      ASSERT_EQ(StaTUpperTail(N(t), N(df), &tail), 0) << t << " " << df;
      EXPECT_GE(D(tail), 0.0) << t << " " << df;
      EXPECT_LT(D(tail), 0.03) << t << " " << df;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StaChiTFTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

}}  // namespace
