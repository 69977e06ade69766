// Tests of the discrete distributions at their edges, of the shared schemes and of the mended
// ends of the hypergeometric inverse and of the summation.
#include "apps/stat/engine/sta_discrete.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "apps/app_data_fixture.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_special.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"

namespace { inline namespace TLX_UNITY_ID {

DecimalNumber N(const char* text) { return StaConstant(text); }
double D(const DecimalNumber& x) { return BcdToDouble(&x); }
DecimalKind Kind(const DecimalNumber& x) { return BcdClassify(&x); }

class StaDiscreteTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    BcdResetBackend();
    BcdSelectBackend(GetParam());
    SysResetState();
    StupResetState();
  }
  void TearDown() override {
    SysResetState();
    BcdResetBackend();
  }
};

TEST_P(StaDiscreteTest, IntegersFactorialsAndCoefficients) {
  EXPECT_EQ(StaCheckInteger(N("-3")), 0);
  EXPECT_EQ(StaCheckInteger(N("2.5")), 16);
  uint16_t code = 9;
  EXPECT_EQ(D(StaFactorial(N("5"), &code)), 120.0);
  EXPECT_EQ(D(StaBinomialCoef(N("10"), N("3"), &code)), 120.0);
  for (const char* k : {"0", "12"}) {
    EXPECT_EQ(D(StaLnBinomialCoef(N("12"), N(k), &code)), 0.0) << k;
    EXPECT_EQ(code, 0);
  }
  EXPECT_NEAR(D(StaLnBinomialCoef(N("50"), N("20"), &code)), std::log(47129212243960.0), 1e-11);
}

TEST_P(StaDiscreteTest, HypergeometricEdges) {
  DecimalNumber out;
  ASSERT_EQ(StaHypergeoPD(N("-1"), N("5"), N("4"), N("10"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  EXPECT_EQ(StaHypergeoPD(N("0.5"), N("5"), N("4"), N("10"), &out), 16);
  for (const char* x : {"5", "6"}) {  // above M, above n
    ASSERT_EQ(StaHypergeoPD(N(x), N("5"), N("4"), N("10"), &out), 0);
    EXPECT_EQ(D(out), 0.0) << x;
  }
  ASSERT_EQ(StaHypergeoPD(N("0"), N("8"), N("4"), N("10"), &out), 0);  // n - x above N - M
  EXPECT_EQ(D(out), 0.0);
  EXPECT_EQ(StaHypergeoPD(N("1"), N("11"), N("4"), N("10"), &out), 16);
  EXPECT_EQ(StaHypergeoPD(N("1"), N("5"), N("11"), N("10"), &out), 16);
  DecimalNumber direct, logarithmic;  // N = 19 by factorials, N = 20 by logarithms
  ASSERT_EQ(StaHypergeoPD(N("3"), N("7"), N("8"), N("19"), &direct), 0);
  ASSERT_EQ(StaHypergeoPDCore(N("3"), N("7"), N("8"), N("20"), &logarithmic), 0);
  EXPECT_NEAR(D(direct), 0.3667539890450107, 1e-12);
  // By logarithms the built-in backend's 13 digits leave a few units in the 12th place.
  EXPECT_NEAR(D(logarithmic), 0.35758513931888547, 5e-12);
  DecimalNumber lower = N("3");
  EXPECT_EQ(StaHypergeoCD(&lower, N("2"), N("5"), N("4"), N("10"), &out), 16);
  lower = N("-5");
  DecimalNumber fromZero;
  ASSERT_EQ(StaHypergeoCD(&lower, N("2"), N("5"), N("4"), N("10"), &out), 0);
  ASSERT_EQ(StaHypergeoCD(nullptr, N("2"), N("5"), N("4"), N("10"), &fromZero), 0);
  EXPECT_EQ(D(out), D(fromZero));
  lower = N("0");
  ASSERT_EQ(StaHypergeoCD(&lower, N("-1"), N("5"), N("4"), N("10"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaInvHypergeoCD(N("1"), N("5"), N("4"), N("10"), &out), 0);
  EXPECT_EQ(D(out), 5.0);
  ASSERT_EQ(StaInvHypergeoCD(N("0"), N("5"), N("4"), N("10"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
}

TEST_P(StaDiscreteTest, TheHypergeometricInverseEndsAtTheLargestValue) {
  // A probability just under 1 that the rounded running sum may never reach.
  DecimalNumber out;
  ASSERT_EQ(StaInvHypergeoCD(N("0.99999999999999"), N("30"), N("40"), N("100"), &out), 0);
  EXPECT_LE(D(out), 30.0);
}

TEST_P(StaDiscreteTest, GeometricEdges) {
  DecimalNumber out;
  ASSERT_EQ(StaGeoPDValue(N("1"), N("0.3"), &out), 0);
  EXPECT_EQ(D(out), 0.3);
  for (const char* x : {"0", "-3"}) {
    ASSERT_EQ(StaGeoPDValue(N(x), N("0.3"), &out), 0);
    EXPECT_EQ(D(out), 0.0);
  }
  EXPECT_EQ(StaGeoPDValue(N("2.5"), N("0.3"), &out), 53);
  ASSERT_EQ(StaGeoPDValue(N("2"), N("1"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaGeoPDValue(N("200"), N("0.99"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaGeoCD(nullptr, N("100"), N("0.99"), &out), 0);
  EXPECT_EQ(D(out), 1.0);
  EXPECT_EQ(StaGeoCD(nullptr, N("-1"), N("0.3"), &out), 16);
  DecimalNumber lower = N("0");
  ASSERT_EQ(StaGeoCD(&lower, N("-1"), N("0.3"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  lower = N("5");
  EXPECT_EQ(StaGeoCD(&lower, N("3"), N("0.3"), &out), 16);
  lower = N("0");
  EXPECT_EQ(StaGeoCD(&lower, N("40000"), N("0.3"), &out), 16);
  ASSERT_EQ(StaInvGeoCD(N("1"), N("0.3"), &out), 0);
  EXPECT_EQ(Kind(out), kDecimalPlusInfinity);
  ASSERT_EQ(StaInvGeoCD(N("1"), N("1"), &out), 0);
  EXPECT_EQ(D(out), 1.0);
  ASSERT_EQ(StaInvGeoCD(N("0.2"), N("0.3"), &out), 0);
  EXPECT_EQ(D(out), 1.0);
  DecimalNumber cd7;
  ASSERT_EQ(StaGeoCD(nullptr, N("7"), N("0.3"), &cd7), 0);
  ASSERT_EQ(StaInvGeoCD(cd7, N("0.3"), &out), 0);
  EXPECT_EQ(D(out), 7.0);
}

TEST_P(StaDiscreteTest, TheSummationReachesTheLargest16BitBound) {
  // A 16-bit counter could not step past 32767: the sum must end there with the right value
  // (SciPy's; ln Gamma of 32768 carries about 1e-7 relative on 13 digits).
  DecimalNumber lower = N("32760");
  DecimalNumber sum;
  ASSERT_EQ(StaPoissonCD(&lower, N("32767"), N("32764"), &sum), 0);
  EXPECT_NEAR(D(sum), 0.017630610563007323, 1e-6 * D(sum));
}

// Far out (x and lambda near 1E444) the logarithms cancel to a huge exponent; the overflow
// it gives ends in the kernel's overflow code on both backends, never in a decimal layer's own.
TEST_P(StaDiscreteTest, PoissonOverflowEndsInTheKernelsCode) {
  if (GetParam() != kBcdBackendHandheld) GTEST_SKIP() << "the built-in range ends at 1E299";
  DecimalNumber out;
  DecimalNumber far = N("1.13");
  far.bytes[10] = 0x44;  // exponent word 1444: 10^444
  far.bytes[11] = 0x14;
  for (uint16_t code : {StaPoissonPDValue(far, far, &out), StaPoissonCD(nullptr, far, far, &out)}) {
    EXPECT_TRUE(code == 0 || code == 15) << code;
  }
}

// Found by fuzzing: a binomial inverse over 1E488 trials overflows inside the incomplete beta
// function; the overflow of the handheld's routines came back as their own code.
TEST_P(StaDiscreteTest, BinomialOverflowEndsInTheKernelsCode) {
  if (GetParam() != kBcdBackendHandheld) GTEST_SKIP() << "the built-in range ends at 1E299";
  DecimalNumber out;
  DecimalNumber trials = N("2.56");
  trials.bytes[10] = 0x88;  // exponent word 1488: 10^488
  trials.bytes[11] = 0x14;
  const uint16_t code = StaInvBinomialCD(N("2.56E-4"), trials, N("2.56E-4"), &out);
  EXPECT_TRUE(code == 0 || code == 15 || code == 53) << code;
}

// Found by fuzzing: with 2.56E256 trials the bisection's bracket closed to two neighbours at
// fifteen digits whose halving rounded onto the upper one, which was probed again for ever.
TEST_P(StaDiscreteTest, TheBinomialInverseEndsWhereTheHalvingMeetsEitherEnd) {
  DecimalNumber out;
  const DecimalNumber trials = N("2.56E256");
  ASSERT_EQ(StaInvBinomialCD(N("2.56E-4"), trials, N("1"), &out), 0);
  EXPECT_EQ(D(out), D(trials));
}

// Found by fuzzing: the bisection's midpoint came from lo + hi, which overflows the handheld's
// routines from 6.67E999 on, and a binomial inverse over 8E999 trials with p = 1 answered their
// overflow code 3, which is none of the kernels' codes. The answer is n, as below that range.
TEST_P(StaDiscreteTest, TheBisectionsMidpointDoesNotOverflow) {
  if (GetParam() != kBcdBackendHandheld) GTEST_SKIP() << "the built-in range ends at 1E299";
  for (const char* n : {"8E999", "9.99E999"}) {
    DecimalNumber out;
    const DecimalNumber trials = N(n);
    ASSERT_EQ(StaInvBinomialCD(N("0.5"), trials, N("1"), &out), 0) << n;
    EXPECT_EQ(BcdCompare(&out, &trials), 1) << n;
  }
}

TEST_P(StaDiscreteTest, SummedBoundsThatAreNoValueAreRefused) {
  DecimalNumber garbage{};
  garbage.bytes[0] = 0x0F;  // a digit above 9
  garbage.bytes[11] = 0x10;
  DecimalNumber out;
  EXPECT_EQ(StaGeoCD(&garbage, N("3"), N("0.5"), &out), 8);
  EXPECT_EQ(StaPoissonCD(&garbage, N("3"), N("2"), &out), 8);
  EXPECT_EQ(StaBinomialCD(&garbage, N("3"), N("5"), N("0.5"), &out), 8);
  EXPECT_EQ(StaHypergeoCD(&garbage, N("3"), N("5"), N("4"), N("10"), &out), 8);
}

TEST_P(StaDiscreteTest, PoissonEdges) {
  DecimalNumber out;
  for (const char* lambda : {"0", "-1"}) EXPECT_EQ(StaPoissonPDValue(N("1"), N(lambda), &out), 53) << lambda;
  EXPECT_EQ(StaPoissonPDValue(N("1.5"), N("2"), &out), 53);
  ASSERT_EQ(StaPoissonPDValue(N("-2"), N("2"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaPoissonPDValue(N("0"), N("2"), &out), 0);
  EXPECT_NEAR(D(out), std::exp(-2.0), 1e-13);
  ASSERT_EQ(StaPoissonPDValue(N("90"), N("2"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaPoissonPDValue(N("90"), N("3"), &out), 0);
  EXPECT_GT(D(out), 0.0);  // ln 3 > 1: computed, not set to 0
  DecimalNumber q;
  ASSERT_EQ(StaPoissonCD(nullptr, N("5"), N("5"), &out), 0);
  StaGammaQ(N("6"), N("5"), &q);
  EXPECT_EQ(D(out), D(q));
  EXPECT_EQ(StaPoissonCD(nullptr, N("-1"), N("5"), &out), 16);
  EXPECT_EQ(StaInvPoissonCD(N("7"), N("0"), &out), 53);
  ASSERT_EQ(StaInvPoissonCD(N("0"), N("3"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaInvPoissonCD(N("0.04"), N("3"), &out), 0);  // below e^-3
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaInvPoissonCD(N("1"), N("3"), &out), 0);
  EXPECT_EQ(Kind(out), kDecimalPlusInfinity);
}

TEST_P(StaDiscreteTest, BinomialEdges) {
  DecimalNumber out;
  ASSERT_EQ(StaBinomialPDValue(N("0"), N("5"), N("0"), &out), 0);
  EXPECT_EQ(D(out), 1.0);
  ASSERT_EQ(StaBinomialPDValue(N("2"), N("5"), N("0"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaBinomialPDValue(N("5"), N("5"), N("1"), &out), 0);
  EXPECT_EQ(D(out), 1.0);
  ASSERT_EQ(StaBinomialPDValue(N("6"), N("5"), N("1"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  EXPECT_EQ(StaBinomialPDValue(N("1"), N("5"), N("1E-16"), &out), 53);
  ASSERT_EQ(StaBinomialPDValue(N("1"), N("5"), N("1E-15"), &out), 0);
  EXPECT_NEAR(D(out), 5e-15, 1e-24);
  for (const char* p : {"0.1", "0.10001"}) {
    ASSERT_EQ(StaBinomialPDValue(N("2"), N("9"), N(p), &out), 0);
    const double q = std::stod(p);
    EXPECT_NEAR(D(out), 36 * q * q * std::pow(1 - q, 7), 1e-10) << p;  // ln B: about 1e-11
  }
  for (const char* x : {"-1", "6"}) {
    ASSERT_EQ(StaBinomialPDValue(N(x), N("5"), N("0.3"), &out), 0);
    EXPECT_EQ(D(out), 0.0);
  }
  EXPECT_EQ(StaBinomialPDValue(N("2.5"), N("5"), N("0.3"), &out), 53);
  for (const char* n : {"0", "3.5"}) EXPECT_EQ(StaBinomialPDValue(N("1"), N(n), N("0.3"), &out), 53) << n;
  ASSERT_EQ(StaBinomialCD(nullptr, N("5"), N("5"), N("1"), &out), 0);
  EXPECT_EQ(D(out), 1.0);
  ASSERT_EQ(StaBinomialCD(nullptr, N("0"), N("5"), N("1"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaBinomialCD(nullptr, N("0"), N("5"), N("0"), &out), 0);
  EXPECT_EQ(D(out), 1.0);
  EXPECT_EQ(StaBinomialCD(nullptr, N("-1"), N("5"), N("0.3"), &out), 16);
  DecimalNumber lower = N("0");
  ASSERT_EQ(StaBinomialCD(&lower, N("-1"), N("5"), N("0.3"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaInvBinomialCD(N("1"), N("5"), N("0.3"), &out), 0);
  EXPECT_EQ(D(out), 5.0);
  ASSERT_EQ(StaInvBinomialCD(N("0"), N("5"), N("0.3"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  EXPECT_EQ(StaInvBinomialCD(N("0"), N("5"), N("1"), &out), 53);
  ASSERT_EQ(StaInvBinomialCD(N("0.1"), N("5"), N("0.3"), &out), 0);  // below 0.7^5
  EXPECT_EQ(D(out), 0.0);
}

TEST_P(StaDiscreteTest, BinomialTables) {
  std::vector<DecimalNumber> table(1000);
  ASSERT_EQ(StaBinomialPDList(N("999"), N("0.4"), table.data()), 0);
  EXPECT_GT(D(table[400]), 0.0);
  EXPECT_EQ(StaBinomialPDList(N("1000"), N("0.4"), table.data()), 16);
  EXPECT_EQ(StaBinomialPDList(N("0"), N("0.4"), table.data()), 53);
  ASSERT_EQ(StaBinomialCDList(N("20"), N("0.4"), table.data()), 0);
  DecimalNumber closed;
  ASSERT_EQ(StaBinomialCD(nullptr, N("8"), N("20"), N("0.4"), &closed), 0);
  EXPECT_NEAR(D(table[8]), D(closed), 1e-10);
  EXPECT_NEAR(D(table[20]), 1.0, 1e-10);
}

TEST_P(StaDiscreteTest, APendingInterruptEndsTheLoops) {
  for (int k : {1, 2, 4}) {
    DecimalNumber out;
    uint16_t code = 0;
    InterruptAfter::Install(k);
    StaLnBinomialCoef(N("60"), N("30"), &code);
    EXPECT_EQ(code, 1) << k;
    InterruptAfter::Install(k);
    DecimalNumber lower = N("0");
    EXPECT_EQ(StaBinomialCD(&lower, N("20"), N("30"), N("0.4"), &out), 1) << k;
    InterruptAfter::Install(k);
    EXPECT_EQ(StaInvBinomialCD(N("0.6"), N("300"), N("0.4"), &out), 1) << k;
    InterruptAfter::Install(k);
    EXPECT_EQ(StaInvPoissonCD(N("0.6"), N("30"), &out), 1) << k;
    InterruptAfter::Install(k);
    EXPECT_EQ(StaInvHypergeoCD(N("0.9"), N("10"), N("12"), N("40"), &out), 1) << k;
  }
}

// A summed cumulative probability continues the last sum of the same member and lower bound
// (a cumulative graph asks a thousand upper bounds in turn): every answer has the digits of
// the sum made afresh, whatever order the bounds come in, past a mode's end of the sum too.
TEST_P(StaDiscreteTest, ContinuedSumsHaveTheDigitsOfFreshOnes) {
  struct Row {
    int family;  // 0 geometric, 1 Poisson, 2 binomial of 120 trials
    const char* parameter;
    const char* lower;
  };
  const Row rows[] = {{0, "0.3", "5"}, {1, "2.5", "0"}, {1, "40", "3"}, {2, "0.3", "2"}};
  const char* const uppers[] = {"200", "5", "6", "7", "30", "31", "150", "151", "4", "60", "61"};
  auto sum = [](const Row& row, const char* lower, const char* upper, DecimalNumber* out) {
    const DecimalNumber l = N(lower);
    if (row.family == 0) return StaGeoCD(&l, N(upper), N(row.parameter), out);
    if (row.family == 1) return StaPoissonCD(&l, N(upper), N(row.parameter), out);
    return StaBinomialCD(&l, N(upper), N("120"), N(row.parameter), out);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.parameter) + " from " + row.lower);
    std::vector<DecimalNumber> fresh;
    std::vector<uint16_t> freshCodes;
    for (const char* upper : uppers) {
      DecimalNumber apart;
      sum(row, "1", "3", &apart);  // another lower bound: the next sum starts afresh
      fresh.emplace_back();
      freshCodes.push_back(sum(row, row.lower, upper, &fresh.back()));
    }
    for (size_t i = 0; i < std::size(uppers); ++i) {
      SCOPED_TRACE(uppers[i]);
      DecimalNumber continued;
      EXPECT_EQ(sum(row, row.lower, uppers[i], &continued), freshCodes[i]);
      EXPECT_EQ(std::memcmp(continued.bytes, fresh[i].bytes, sizeof continued.bytes), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StaDiscreteTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

}}  // namespace
