// The digits the statistics kernels give: sums that stop once they have settled, sums that are
// exact on paper coming out exact, inverses meeting exact points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "apps/app_data_fixture.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_discrete.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_normal.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_special.h"
#include "apps/stat/engine/sta_t_tests.h"
#include "apps/stat/engine/sta_z_tests.h"
#include "numtext/decimal_arith.h"
#include "backend_fixture.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"

namespace { inline namespace TLX_UNITY_ID {

DecimalNumber N(const char* text) { return StaConstant(text); }
double D(const DecimalNumber& x) { return BcdToDouble(&x); }

// The built-in backend with its divisions counted: a continued fraction divides once a term.
int g_divisions = 0;
void CountedDivide(WideDecimal* a, const WideDecimal* b) {
  ++g_divisions;
  kBcdBuiltinOpsTable.wide_divide(a, b);
}

using StaDigitsTest = StatBackendTest;

// For a > 1 every term of the upper incomplete gamma function's fraction after the first is
// negative; a stop test that asked for positive terms ran all 100 of them every time.
TEST(StaDigitsConvergence, TheGammaFractionStopsOnceSettledForEverySignOfItsTerms) {
  struct Case {
    const char* a;
    const char* x;
    double q;  // Q(a, x), mpmath at 30 digits
  };
  const Case cases[] = {
      {"0.5", "3", 0.0143058784354296395},   {"1.5", "4", 0.0460117056892313736},
      {"5", "20", 1.69447439300673839e-5},   {"30", "40", 0.0432286821517355669},
      {"2.5", "3.5", 0.220640307936710791},  {"100", "130", 0.00275040836730652628},
  };
  BcdResetBackend();
  BcdOpsTable counting = kBcdBuiltinOpsTable;
  counting.wide_divide = &CountedDivide;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.x);
    BcdSetOpsTable(&counting);
    g_divisions = 0;
    DecimalNumber fraction;
    StaGammaContFrac(N(c.a), N(c.x), &fraction);
    const int divisions = g_divisions;
    BcdResetBackend();
    EXPECT_LT(divisions, 60);
    DecimalNumber q;
    ASSERT_EQ(StaGammaQ(N(c.a), N(c.x), &q), 0);
    EXPECT_NEAR(D(q), c.q, 5e-11 * c.q);
  }
}

// Binomial probabilities whose exact value has few digits, against Python's fractions (the
// exact sum rounded half up to 15 digits): every digit is right, where logarithms and a
// continued fraction stopping at 7.5E-10 gave 0.6230468750149 for the first.
TEST_P(StaDigitsTest, BinomialSumsThatAreExactOnPaperAreExact) {
  struct Case {
    const char* lower;  // null: the cumulative function from 0
    const char* x;
    const char* n;
    const char* p;
    const char* exact;
  };
  const Case cases[] = {
      {nullptr, "5", "10", "0.5", "0.623046875"},       {"2", "5", "10", "0.5", "0.6123046875"},
      {"3", "3", "10", "0.3", "0.266827932"},           {nullptr, "4", "12", "0.25", "0.842356324195862"},
      {"5", "5", "8", "0.125", "0.0011448860168457"},   {nullptr, "30", "38", "0.5", "0.999941916496027"},
      {"1", "3", "6", "0.1", "0.467289"},               {"0", "6", "6", "0.1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lower ? c.lower : "-") + " " + c.x + " " + c.n + " " + c.p);
    DecimalNumber got;
    if (c.lower == nullptr) {
      ASSERT_EQ(StaBinomialCD(nullptr, N(c.x), N(c.n), N(c.p), &got), 0);
    } else {
      const DecimalNumber lower = N(c.lower);
      ASSERT_EQ(StaBinomialCD(&lower, N(c.x), N(c.n), N(c.p), &got), 0);
      if (std::string(c.lower) == c.x) {
        DecimalNumber single;
        ASSERT_EQ(StaBinomialPDValue(N(c.x), N(c.n), N(c.p), &single), 0);
        EXPECT_EQ(D(single), D(N(c.exact)));
      }
    }
    DecimalNumber expected = N(c.exact);
    EXPECT_EQ(BcdCompare(&got, &expected), 1) << D(got) - D(expected);
  }
}

// The inverses meet an exact point exactly: the area of P(X > 10) at 7 df gives 10 again, not
// 10.0000000000024 where the last Halley step overshot it.
TEST_P(StaDigitsTest, InversesGiveBackTheExactPointOfAnArea) {
  struct Case {
    char family;  // c chi-square, t, f
    const char* x;
    const char* df1;
    const char* df2;
  };
  const Case cases[] = {
      {'c', "10", "7", nullptr}, {'c', "3.84", "1", nullptr}, {'c', "2", "3", nullptr}, {'c', "25", "4", nullptr},
      {'t', "2", "5", nullptr},  {'t', "0.25", "30", nullptr}, {'t', "4.5", "3", nullptr},
      {'f', "3", "4", "9"},      {'f', "0.75", "10", "20"},    {'f', "12", "2", "7"},
  };
  DecimalNumber far;
  BcdSetPlusInfinity(&far);
  for (const Case& c : cases) {
    // The built-in backend's F areas keep about twelve digits, which leave the answer
    // 1E-11 from the point: nothing shorter lies nearer, and the answer is the search's own.
    if (c.family == 'f' && GetParam() == kBcdBackendBuiltin) continue;
    SCOPED_TRACE(std::string(1, c.family) + " " + c.x + " " + c.df1);
    DecimalNumber area, back;
    if (c.family == 'c') {
      ASSERT_EQ(StaChiCDValue(N(c.x), far, N(c.df1), &area), 0);
      ASSERT_EQ(StaInvChiCD(area, N(c.df1), &back), 0);
    } else if (c.family == 't') {
      ASSERT_EQ(StaTCDValue(N(c.x), far, N(c.df1), &area), 0);
      ASSERT_EQ(StaInvTCD(area, N(c.df1), &back), 0);
    } else {
      ASSERT_EQ(StaFCDValue(N(c.x), far, N(c.df1), N(c.df2), &area), 0);
      ASSERT_EQ(StaInvFCD(area, N(c.df1), N(c.df2), &back), 0);
    }
    DecimalNumber expected = N(c.x);
    EXPECT_EQ(BcdCompare(&back, &expected), 1) << D(back) - D(expected);
  }
}

// Two-sided p-values far out are tails formed as themselves (mpmath at 30 digits): as 1 less the
// central part they kept only their absolute digits, 1.8E-7 of a z test's p wrong at z = 5.
TEST_P(StaDigitsTest, SmallTwoSidedPValuesKeepTheirDigits) {
  StatTwoSampleZTestParams z = {};
  z.alternative = kStaAltNotEqual;
  z.mean1 = N("5");
  z.mean2 = N("0");
  z.sigma1 = z.sigma2 = N("1");
  z.n1 = z.n2 = N("2");
  ASSERT_EQ(StaTwoSampleZTest(0, &z), 0);
  EXPECT_NEAR(D(z.p), 5.7330314375838782e-7, 5e-11 * 5.7330314375838782e-7);

  StatTwoPropZTestParams prop = {};
  prop.alternative = kStaAltNotEqual;
  prop.x1 = N("90");
  prop.n1 = N("100");
  prop.x2 = N("40");
  prop.n2 = N("100");
  ASSERT_EQ(StaTwoPropZTest(0, &prop), 0);
  EXPECT_NEAR(D(prop.z), 7.4124931666110118, 5e-11 * 7.4124931666110118);
  EXPECT_NEAR(D(prop.p), 1.2394684429928478e-13, 5e-10 * 1.2394684429928478e-13);

  StatOneSampleTTestParams t = {};
  t.alternative = kStaAltNotEqual;
  t.mu0 = N("0");
  t.mean = N("10");
  t.sx = N("4");
  t.n = N("16");
  ASSERT_EQ(StaOneSampleTTest(0, &t), 0);
  EXPECT_NEAR(D(t.p), 4.9968981429249446e-8, 5e-11 * 4.9968981429249446e-8);
}

// The normal quantile of an area near 1 from the smaller tail's area (mpmath at 30 digits):
// erf's inverse of 2 area - 1 divided erf's rounding by its tiny slope there.
TEST_P(StaDigitsTest, NormalQuantilesNearOneKeepTheirDigits) {
  struct Case {
    int32_t tail;
    const char* area;
    double x;
  };
  const Case cases[] = {
      {kStaTailLeft, "0.999999", 4.7534243088228989},   {kStaTailLeft, "0.9999999", 5.1993375821928169},
      {kStaTailRight, "0.999999", -4.7534243088228989}, {kStaTailLeft, "0.97", 1.8807936081512509},
      {kStaTailRight, "0.000001", 4.7534243088228989},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    DecimalNumber x;
    ASSERT_EQ(StaInvNormValue(c.tail, N(c.area), N("1"), N("0"), &x), 0);
    EXPECT_NEAR(D(x), c.x, 5e-11 * std::fabs(c.x));
  }
}

// Densities a few deviations from the mean, where x/(n p) lies near 1.3: the logarithm of that
// ratio kept only the digits of its rounding (5E-13 of 1.3), which x multiplied.
TEST_P(StaDigitsTest, DensitiesAwayFromTheMeanKeepTheirDigits) {
  struct Case {
    const char* x;
    const char* n;  // the Poisson mean when p is null
    const char* p;
    double density;  // mpmath at 40 digits
  };
  const Case cases[] = {
      {"295", "613", "0.3811", 9.864922530345138e-8},     {"318", "788", "0.5131", 1.6126588197162777e-10},
      {"525", "829", "0.4834", 1.3272600594115305e-18},   {"494", "632", "0.6226", 3.723224450997298e-18},
      {"130", "100", nullptr, 0.00057525268381546293},    {"61", "45.5", nullptr, 0.0047075136186253817},
      {"400", "310", nullptr, 1.2793046132317293e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " " + c.n + " " + (c.p ? c.p : "Poisson"));
    DecimalNumber density;
    ASSERT_EQ(c.p ? StaBinomialPDValue(N(c.x), N(c.n), N(c.p), &density) : StaPoissonPDValue(N(c.x), N(c.n), &density),
              0);
    EXPECT_NEAR(D(density), c.density, 5e-11 * c.density);
  }
}

// Cumulative binomial values with many trials and a small p (or a large one), where the
// incomplete beta function's x = 1 - p lies near 1 and its continued fraction cancelled.
TEST_P(StaDigitsTest, BinomialCumulativeValuesKeepTheirDigits) {
  struct Case {
    const char* x;
    const char* n;
    const char* p;
    double cumulative;  // mpmath at 40 digits
  };
  const Case cases[] = {
      {"17", "879", "0.02494", 0.16979012816220225},  {"31", "784", "0.06303", 0.0026608925355299293},
      {"950", "1000", "0.96", 0.066305871231347733},  {"12", "3000", "0.0061", 0.080534997459981984},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " " + c.n + " " + c.p);
    DecimalNumber cumulative;
    ASSERT_EQ(StaBinomialCD(nullptr, N(c.x), N(c.n), N(c.p), &cumulative), 0);
    EXPECT_NEAR(D(cumulative), c.cumulative, 5e-11 * c.cumulative);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StaDigitsTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

}}  // namespace
