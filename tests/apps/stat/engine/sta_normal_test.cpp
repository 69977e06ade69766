// Tests of the normal distribution's kernels at their edges.
#include "apps/stat/engine/sta_normal.h"

#include <gtest/gtest.h>

#include "apps/stat/engine/sta_checks.h"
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

class StaNormalTest : public ::testing::TestWithParam<int> {
 protected:
  // The parameter is the decimal backend, so each test runs once per backend. The reset comes
  // first so that a test starts from the same state whichever backend ran before it; TearDown
  // resets again so that the choice does not reach other tests in the same program.
  void SetUp() override {
    BcdResetBackend();
    BcdSelectBackend(GetParam());
  }
  void TearDown() override { BcdResetBackend(); }
};

TEST_P(StaNormalTest, DensityEdges) {
  DecimalNumber density;
  ASSERT_EQ(StaNormPDValue(N("0"), N("1"), N("0"), &density), 0);
  EXPECT_NEAR(D(density), 0.398942280401433, 1e-13);  // backend 0 keeps 13 digits
  EXPECT_EQ(StaNormPDValue(N("0"), N("0"), N("0"), &density), 53);
  // Squaring 1E60 and taking the exponential of minus half of that must end as a density of 0 with
  // code 0, not as an overflow code.
  ASSERT_EQ(StaNormPDValue(N("1E60"), N("1"), N("0"), &density), 0);
  EXPECT_EQ(D(density), 0.0);
  EXPECT_EQ(StaNormPDValue(Infinity(true), N("1"), N("0"), &density), 8);
  DecimalNumber error;
  BcdSetError(44, &error);
  EXPECT_EQ(StaNormPDValue(N("0"), N("1"), error, &density), 44);
  ASSERT_EQ(StaNormPDValue(N("40"), N("1"), N("0"), &density), 0);  // about 1E-348: flushed
  EXPECT_EQ(D(density), 0.0);
}

TEST_P(StaNormalTest, ProbabilityEdges) {
  StatNormalParams r = {};
  // mu keeps the zero that the empty braces give it. The infinite bounds have to come back as
  // infinite z values.
  r.lower = Infinity(false);
  r.upper = Infinity(true);
  r.sigma = N("1");
  ASSERT_EQ(StaNormCD(0, &r), 0);
  EXPECT_EQ(D(r.probability), 1.0);
  EXPECT_EQ(Kind(r.zLower), kDecimalMinusInfinity);
  EXPECT_EQ(Kind(r.zUpper), kDecimalPlusInfinity);
  DecimalNumber p;
  ASSERT_EQ(StaNormCDValue(N("2"), N("2"), N("1"), N("0"), &p), 0);
  EXPECT_EQ(D(p), 0.0);
  EXPECT_EQ(StaNormCDValue(N("3"), N("2"), N("1"), N("0"), &p), 16);
  // 16 sqrt(2) is about 22.63, so bounds of 23 and 30 lie just beyond it; the next case mirrors
  // them to the lower tail.
  ASSERT_EQ(StaNormCDValue(N("23"), N("30"), N("1"), N("0"), &p), 0);  // both beyond 16 sqrt(2)
  EXPECT_EQ(D(p), 0.0);
  ASSERT_EQ(StaNormCDValue(N("-30"), N("-23"), N("1"), N("0"), &p), 0);
  EXPECT_EQ(D(p), 0.0);
  ASSERT_EQ(StaNormCDValue(N("0"), N("0.5"), N("1"), N("0"), &p), 0);
  EXPECT_NEAR(D(p), 0.191462461274013, 1e-13);
  ASSERT_EQ(StaNormCDValue(Infinity(false), N("0"), N("1"), N("0"), &p), 0);
  EXPECT_NEAR(D(p), 0.5, 1e-15);
  EXPECT_EQ(StaNormCDValue(N("0"), N("1"), N("-1"), N("0"), &p), 53);
}

TEST_P(StaNormalTest, InfiniteBoundsWithASmallSigmaAreNoOverflow) {
  struct Case {
    bool lowerInfinite;
    const char* bound;
    const char* sigma;
    const char* mu;
    double probability;
  };
  // SciPy: norm.cdf(2.13235, 1.12282, 0.0834185) and its complement.
  const Case cases[] = {{true, "2.13235", "0.0834185", "1.12282", 1.0},
                        {false, "2.13235", "0.0834185", "1.12282", 0.0},
                        {true, "1.1", "0.0834185", "1.12282", 0.39221122665833},
                        {false, "1.1", "0.0834185", "1.12282", 0.60778877334167},
                        {true, "0", "1E-300", "0", 0.5},
                        {false, "-1E-300", "1E-300", "0", 0.84134474606854}};
  // The first two rows have z = (2.13235 - 1.12282) / 0.0834185, about 12.1, where the lower tail
  // is 1 within the tolerance. The next two have a z of about -0.27. In the last two sigma is
  // 1E-300, so an infinite bound treated as a large finite number would leave the decimal range on
  // division, while -1E-300 / 1E-300 is just -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.lowerInfinite ? "-inf to " : "") << c.bound
                                    << (c.lowerInfinite ? "" : " to +inf") << " sigma " << c.sigma);
    StatNormalParams r = {};
    r.lower = c.lowerInfinite ? Infinity(false) : N(c.bound);
    r.upper = c.lowerInfinite ? N(c.bound) : Infinity(true);
    r.sigma = N(c.sigma);
    r.mu = N(c.mu);
    ASSERT_EQ(StaNormCD(0, &r), 0);
    EXPECT_NEAR(D(r.probability), c.probability, 1e-10);
    EXPECT_EQ(Kind(c.lowerInfinite ? r.zLower : r.zUpper),
              c.lowerInfinite ? kDecimalMinusInfinity : kDecimalPlusInfinity);
  }
}

TEST_P(StaNormalTest, InverseEdges) {
  DecimalNumber x1, x2;
  ASSERT_EQ(StaInvNormValue(kStaTailLeft, N("0.5"), N("2"), N("3"), &x1), 0);
  EXPECT_NEAR(D(x1), 3.0, 1e-14);
  ASSERT_EQ(StaInvNormValue(kStaTailRight, N("0.5"), N("2"), N("3"), &x1), 0);
  EXPECT_NEAR(D(x1), 3.0, 1e-14);
  StatNormalParams r = {};
  r.tail = kStaTailCentral;
  r.area = N("0.5");
  r.sigma = N("1");
  ASSERT_EQ(StaInvNormCD(0, &r), 0);
  // A central area of 0.5 leaves 0.25 on each side, so the bounds are the quartiles. StaInvNormCD
  // stores the upper bound in x1 and the lower in x2; StaInvNormValue below hands them out the
  // other way round.
  EXPECT_NEAR(D(r.x1), 0.6744897501960817, 1e-10);
  EXPECT_NEAR(D(r.x2), -0.6744897501960817, 1e-10);
  ASSERT_EQ(StaInvNormValue(kStaTailCentral, N("0.5"), N("1"), N("0"), &x1, &x2), 0);
  EXPECT_LT(D(x1), D(x2));  // the smaller bound first

  struct End {
    int32_t tail;
    const char* area;
    DecimalKind x1;
    DecimalKind x2;
  };
  const End ends[] = {{kStaTailLeft, "1", kDecimalPlusInfinity, kDecimalFinite},
                      {kStaTailRight, "1", kDecimalMinusInfinity, kDecimalFinite},
                      {kStaTailCentral, "1", kDecimalPlusInfinity, kDecimalMinusInfinity},
                      {kStaTailLeft, "0", kDecimalMinusInfinity, kDecimalFinite},
                      {kStaTailRight, "0", kDecimalPlusInfinity, kDecimalFinite}};
  for (const End& e : ends) {
    // Clearing r for each row keeps a result of the row before from passing for this one's, and it
    // sets mu to 0. A one-sided tail has a single bound, in x1, so x2 is expected to be an
    // ordinary finite number.
    r = {};
    r.tail = e.tail;
    r.area = N(e.area);
    r.sigma = N("1");
    ASSERT_EQ(StaInvNormCD(0, &r), 0) << e.tail << " " << e.area;
    EXPECT_EQ(Kind(r.x1), e.x1) << e.tail << " " << e.area;
    EXPECT_EQ(Kind(r.x2), e.x2) << e.tail << " " << e.area;
  }
  r = {};
  r.tail = kStaTailCentral;
  r.area = N("0");
  r.sigma = N("1");
  r.mu = N("4");
  // A central area of 0 shrinks the interval to the mean, so both bounds are mu = 4 and neither is
  // infinite.
  ASSERT_EQ(StaInvNormCD(0, &r), 0);
  EXPECT_EQ(D(r.x1), 4.0);
  EXPECT_EQ(D(r.x2), 4.0);
  EXPECT_EQ(StaInvNormValue(kStaTailLeft, N("1.2"), N("1"), N("0"), &x1), 53);
  EXPECT_EQ(StaInvNormValue(kStaTailLeft, N("0.2"), N("-1"), N("0"), &x1), 53);
}

INSTANTIATE_TEST_SUITE_P(Backends, StaNormalTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

}}  // namespace
