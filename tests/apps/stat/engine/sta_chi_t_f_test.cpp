// Tests of the chi-square, t and F kernels at their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "apps/app_data_fixture.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_log_tails.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_search.h"
#include "numtext/decimal_arith.h"
#include "backend_fixture.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_func.h"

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

using StaChiTFTest = StatBackendTest;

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
  // ... around the normal bound of the same tail, 13.3109213714, not an infinite one.
  EXPECT_NEAR(D(x), 621968.22527088258, 621968.23 * 1e-9);
}

TEST_P(StaChiTFTest, FEdges) {
  DecimalNumber x;
  ASSERT_EQ(StaFPDValue(N("1"), N("2"), N("2"), &x), 0);
  EXPECT_NEAR(D(x), 0.25, 1e-11);  // ln B from Stirling's errors: about 1e-12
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

// Found by fuzzing: an area whose bytes give its digits leading zeros and an exponent that
// leave it below the smallest number went into the t inverse as it stood, and at a df of 1E52
// the search ran out its budgets (seconds on the handheld's routines) to answer 53. It is the
// area 0, whose bound is plus infinity.
TEST_P(StaChiTFTest, AnAreaBelowTheSmallestNumberIsTheAreaZero) {
  DecimalNumber area = {};
  const uint8_t bytes[12] = {0, 0, 0, 0, 0, 0, 0x01, 0x04, 0, 0x04, 0x04, 0};
  std::memcpy(area.bytes, bytes, sizeof bytes);
  DecimalNumber zero = area;
  BcdNormalize(&zero);
  ASSERT_TRUE(sta_ops::IsZero(zero));
  DecimalNumber x;
  for (const char* df : {"1E52", "7"}) {
    ASSERT_EQ(StaInvTCD(area, N(df), &x), 0) << df;
    EXPECT_EQ(Kind(x), kDecimalPlusInfinity) << df;
  }
}

// Found by fuzzing: an interval bound that does not compare (undefined, TRUE, FALSE) passed
// the order check and went on into the tails (the chi-square one took the logarithm of a
// negative number, code 17); it is refused with 16, as the F probability refuses it.
TEST_P(StaChiTFTest, BoundsThatDoNotCompareAreRefused) {
  DecimalNumber undefined, truth, x;
  BcdSetUndefined(&undefined);
  BcdSetTrue(&truth);
  EXPECT_EQ(StaTCDValue(truth, N("2"), N("7"), &x), 16);
  EXPECT_EQ(StaTCDValue(N("-2"), undefined, N("7"), &x), 16);
  EXPECT_EQ(StaChiCDValue(undefined, Infinity(false), N("8"), &x), 16);
  EXPECT_EQ(StaChiCDValue(N("1"), truth, N("8"), &x), 16);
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
    InterruptAfter::Install(k);
    EXPECT_EQ(StaInvTCD(N("1E-9"), N("12.5"), &x), 1) << k;  // the search and its fractions
    InterruptAfter::Install(k);
    EXPECT_EQ(StaInvFCD(N("0.3"), N("4"), N("9"), &x), 1) << k;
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

// Quantiles far out, near 1, at 1 and 2 degrees of freedom and at large ones, against values
// of 40 digits; relative 5E-11 on either backend.
TEST_P(StaChiTFTest, InversesKeepTheirDigitsAtTheEdges) {
  struct Case {
    const char* kind;
    const char* area;
    const char* df;
    double expected;
  };
  const Case cases[] = {
      {"chi", "1E-40", "1", 178.55925611137762},
      {"chi", "1E-99", "1", 449.3480415743379},
      {"chi", "1E-40", "50", 318.31688119729827},
      {"chi", "1E-99", "3", 461.59928163648895},
      {"chi", "0.999999999999", "4", 2.8284284580803877e-6},
      {"chi", "1E-10", "1000000", 1009022.6223853256},
      {"chi", "0.5", "1000000000000", 999999999999.33333},
      {"t", "1E-40", "30", 107.97196876541787},
      {"t", "1E-99", "30", 10011.940592172335},
      {"t", "1E-40", "3", 22257698238224.42},
      {"t", "1E-99", "5", 9.8958880419181274e+19},
      {"t", "1E-10", "1000000000", 6.3613409683499438},
      {"t", "0.999999999999", "7", -104.0218292626472},
      // The closed forms of one and two degrees of freedom: cot(pi area) and
      // (1 - 2 area) / sqrt(2 area (1 - area)).
      {"t", "1E-20", "1", 3.1830988618379067e+19},
      {"t", "0.4999999", "1", 3.1415926535898966e-7},
      {"t", "1E-14", "2", (1 - 2e-14) / std::sqrt(2e-14 * (1 - 1e-14))},
      {"t", "0.3", "2", 0.4 / std::sqrt(0.42)},
  };
  for (const Case& c : cases) {
    DecimalNumber x;
    const uint16_t code = c.kind[0] == 'c' ? StaInvChiCD(N(c.area), N(c.df), &x) : StaInvTCD(N(c.area), N(c.df), &x);
    ASSERT_EQ(code, 0) << c.kind << " " << c.area << " " << c.df;
    EXPECT_NEAR(D(x), c.expected, std::fabs(c.expected) * 5e-11) << c.kind << " " << c.area << " " << c.df;
  }
  // Two degrees of freedom of the chi-square: P(X > x) = e^(-x/2).
  const struct {
    const char* area;
    double expected;
  } twoDf[] = {{"1E-14", -2 * std::log(1e-14)}, {"0.3", -2 * std::log(0.3)}, {"0.999999", -2 * std::log1p(-1e-6)}};
  for (const auto& c : twoDf) {
    DecimalNumber x;
    ASSERT_EQ(StaInvChiCD(N(c.area), N("2"), &x), 0) << c.area;
    EXPECT_NEAR(D(x), c.expected, c.expected * 5e-11) << c.area;
  }
  // An area near 1 is the mirror of its complement, formed without loss.
  DecimalNumber low, high;
  ASSERT_EQ(StaInvTCD(N("0.999999999995"), N("1"), &low), 0);
  ASSERT_EQ(StaInvTCD(N("5E-12"), N("1"), &high), 0);
  EXPECT_EQ(D(low), -D(high));
}

// Where the answers leave the searched range the results and codes stay those of the
// bracketing by powers of ten: the t expansion beyond 1E29 (here for 2 degrees of freedom),
// 53 for a chi-square quantile beyond 1E15 or a df from 1E16 on, 53 for F degrees beyond 2E6.
TEST_P(StaChiTFTest, InversesKeepTheirResultsAtTheLimits) {
  DecimalNumber x;
  ASSERT_EQ(StaInvTCD(N("1E-60"), N("2"), &x), 0);
  EXPECT_NEAR(D(x), 334788.84826061801, 334788.85 * 1e-9);
  ASSERT_EQ(StaInvTCD(N("1"), N("1E-60"), &x), 0);
  EXPECT_EQ(Kind(x), kDecimalMinusInfinity);
  EXPECT_EQ(StaInvChiCD(N("1E-14"), N("1E16"), &x), 53);
  EXPECT_EQ(StaInvChiCD(N("0.5"), N("9E15"), &x), 53);
  ASSERT_EQ(StaInvChiCD(N("0.5"), N("1E15"), &x), 0);
  EXPECT_NEAR(D(x), 1e15, 1e15 * 1e-12);
  EXPECT_EQ(StaInvFCD(N("0.3"), N("2000001"), N("4"), &x), 53);
  EXPECT_EQ(StaInvTCD(N("0.3"), N("0"), &x), 53);
  EXPECT_EQ(StaInvChiCD(N("-0.1"), N("3"), &x), 53);
}

// Found by fuzzing: a bound of TCD whose bytes are no value is refused before the sums (the
// handheld routines faulted on it), and a df so small that its cube underflows makes the
// expansion beyond 1E29 overflow instead of dividing by 0.
TEST_P(StaChiTFTest, DamagedBoundsAndTinyDegreesAnswerWithEngineCodes) {
  DecimalNumber damaged = N("2");
  damaged.bytes[3] = 0xAB;
  DecimalNumber x;
  EXPECT_EQ(StaTCDValue(N("0"), damaged, N("1"), &x), 8);
  EXPECT_EQ(StaTCDValue(damaged, N("3"), N("9.7E96"), &x), 8);
  if (GetParam() == kBcdBackendHandheld) {
    EXPECT_EQ(StaInvTCD(N("3.921568627451E-3"), N("5.01690124050169E-498"), &x), 15);
    EXPECT_EQ(StaInvTCD(N("0.3"), N("1E-340"), &x), 15);
  }
}

// Found by fuzzing: half of a df of 1E-999 underflows to 0 on the handheld's routines, which
// left the continued fraction of the t tail a tolerance that is no number; it ran out all its
// terms (a second a call there) before the answer 53. It answers at once; the fraction polls
// for an interrupt once a term, so an interrupt after 1000 polls shows the work left.
TEST_P(StaChiTFTest, ATailFractionThatCannotSettleEndsAtOnce) {
  DecimalNumber x;
  InterruptAfter::Install(1000);
  EXPECT_EQ(StaInvTCD(N("0.3"), N("1E-999"), &x), 53);
  StatTParams r = {};
  r.level = N("0.95");
  r.df = N("1E-999");
  InterruptAfter::Install(1000);
  EXPECT_EQ(StaTCriticalValues(0, &r), 53);
}

// Found by fuzzing: from a df near 1.2E199 on, the bound of the t inverse's expansion overflowed
// the handheld's routines, so the largest df went to the search instead, which answered 53
// after seconds, or a few wrong digits; from 2.5E999 on, 4 df overflowed in the critical values,
// which answered the routines' own code 3. There the quantile is the normal one.
TEST_P(StaChiTFTest, TheTInverseOfTheLargestDfIsTheNormalBound) {
  if (GetParam() == kBcdBackendHandheld) {
    StatTParams r = {};
    r.level = N("0.95");
    r.df = N("3E999");
    ASSERT_EQ(StaTCriticalValues(0, &r), 0);
    EXPECT_NEAR(D(r.tUpper), 1.959963984540054, 2e-14);
  }
  struct Case {
    const char* area;
    const char* df;
    double t;
    bool beyondBuiltinRange;  // above 9.99E299
  };
  for (const Case& c : {Case{"1E-40", "1E200", 13.310921371425171, false},
                        Case{"0.3", "1E250", 0.52440051270804078, false},
                        Case{"3.92156862745098E-3", "5E802", 2.6587489900810, true},
                        Case{"0.9", "9E999", -1.2815515655446004, true}}) {
    if (c.beyondBuiltinRange && GetParam() != kBcdBackendHandheld) continue;
    DecimalNumber x;
    ASSERT_EQ(StaInvTCD(N(c.area), N(c.df), &x), 0) << c.area << " " << c.df;
    EXPECT_NEAR(D(x), c.t, std::fabs(c.t) * 1e-11) << c.area << " " << c.df;
  }
}

TEST_P(StaChiTFTest, TheNormalBoundOfATinyTailKeepsItsDigits) {
  struct Case {
    const char* p;
    double z;
  };
  for (const Case& c : {Case{"1E-40", 13.310921371425171}, Case{"1E-99", 21.165179343938911},
                        Case{"0.3", 0.52440051270804078}, Case{"0.7", -0.52440051270804078}}) {
    DecimalNumber z;
    ASSERT_EQ(StaNormUpperQuantile(N(c.p), &z), 0) << c.p;
    EXPECT_NEAR(D(z), c.z, std::fabs(c.z) * 5e-11) << c.p;
  }
  if (GetParam() == kBcdBackendHandheld) {
    DecimalNumber z;
    ASSERT_EQ(StaNormUpperQuantile(N("1E-300"), &z), 0);
    EXPECT_NEAR(D(z), 37.047096299361199, 37 * 5e-11);
  }
  DecimalNumber z;
  ASSERT_EQ(StaNormUpperQuantile(N("0.5"), &z), 0);
  EXPECT_EQ(D(z), 0.0);
}

// The search on a tail P(x) = 1/x: an exact hit, an answer beyond the cap, and a search that can
// only bisect (the tail reports no slope) towards an answer too far down for its budget.
TEST_P(StaChiTFTest, TheSearchEndsInItsOwnCodes) {
  // ln P = -ln x, d ln P / d ln x = -1, and the density 1/x^2 has x f'/f = -2.
  const StaLogTailAt reciprocal = [](const DecimalNumber& x, StaLogTail* t) {
    t->lnTail = x;
    BcdLn(&t->lnTail);
    BcdNegate(&t->lnTail);
    t->slope = N("-1");
    t->curve = N("-2");
    return uint16_t{0};
  };
  DecimalNumber x;
  bool beyond = true;
  ASSERT_EQ(StaSolveLogTail(reciprocal, false, N("0"), N("1"), N("1E15"), &x, &beyond), 0);
  EXPECT_FALSE(beyond);
  EXPECT_EQ(D(x), 1.0);
  ASSERT_EQ(StaSolveLogTail(reciprocal, false, N("-3"), N("7"), N("1E15"), &x, &beyond), 0);
  EXPECT_FALSE(beyond);
  EXPECT_NEAR(D(x), std::exp(3.0), std::exp(3.0) * 1e-12);
  DecimalNumber untouched = N("42");
  ASSERT_EQ(StaSolveLogTail(reciprocal, false, N("-46.0517018598809"), N("1"), N("1E15"), &untouched, &beyond), 0);
  EXPECT_TRUE(beyond);  // the answer, 1E20, lies beyond the cap
  EXPECT_EQ(D(untouched), 42.0);
  const StaLogTailAt flat = [&reciprocal](const DecimalNumber& at, StaLogTail* t) {
    reciprocal(at, t);
    t->slope = DecimalNumber{};
    return uint16_t{0};
  };
  EXPECT_EQ(StaSolveLogTail(flat, false, N("46.0517018598809"), N("1"), N("1E15"), &x, &beyond), 53);
  InterruptAfter::Install(1);
  EXPECT_EQ(StaSolveLogTail(reciprocal, false, N("-3"), N("7"), N("1E15"), &x, &beyond), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, StaChiTFTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

}}  // namespace
