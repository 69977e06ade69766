// Backend 1's elementary functions: the cases that must come out exact, and
// the instruction counts of their routines. Their digits against the true
// values are checked by the randomized comparison with Python's decimal
// module (tools/decdiff/handheld_funcs.py, test decdiff.handheld_funcs).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "numtext/decimal.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_handheld.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

class DecimalHandheldElementary : public ::testing::Test {
 protected:
  void SetUp() override {
    BcdResetBackend();
    BcdSelectBackend(kBcdBackendHandheld);
  }
  void TearDown() override { BcdResetBackend(); }
};

using Unary = std::function<uint16_t(DecimalNumber*)>;

TEST_F(DecimalHandheldElementary, ExactCases) {
  struct Case {
    const char* name;
    Unary f;
    const char* x;
    const char* expected;
  } const cases[] = {
      {"ln 1", BcdLn, "1", "0"},
      {"log 1000", BcdLog10, "1000", "3"},
      {"log 0.001", BcdLog10, "0.001", "-3"},
      {"log 1", BcdLog10, "1", "0"},
      {"log 1e-999", BcdLog10, "1e-999", "-999"},
      {"log 1e999", BcdLog10, "1e999", "999"},
      {"log 10 of 1 + 9", BcdLog10OnePlus, "9", "1"},
      {"ln 1 + 0", BcdLnOnePlus, "0", "0"},
      {"10^3", BcdPow10, "3", "1000"},
      {"10^-2", BcdPow10, "-2", "0.01"},
      {"10^999", BcdPow10, "999", "1e999"},
      {"10^-999", BcdPow10, "-999", "1e-999"},
      {"10^0", BcdPow10, "0", "1"},
      {"10^1 - 1", BcdPow10MinusOne, "1", "9"},
      {"10^-1 - 1", BcdPow10MinusOne, "-1", "-0.9"},
      {"10^0 - 1", BcdPow10MinusOne, "0", "0"},
      {"e^0", BcdExp, "0", "1"},
      {"sinh 0", BcdSinh, "0", "0"},
      {"cosh 0", BcdCosh, "0", "1"},
      {"tanh 0", BcdTanh, "0", "0"},
      {"tanh 100", BcdTanh, "100", "1"},
      {"tanh -1e5", BcdTanh, "-1e5", "-1"},
      {"asinh 0", BcdAsinh, "0", "0"},
      {"asinh 1", BcdAsinh, "1", "0.881373587019543"},
      {"asinh -1", BcdAsinh, "-1", "-0.881373587019543"},
      // at the switch to the small-argument series: x - x^3/6 shows in the 15th digit
      {"asinh -1e-7", BcdAsinh, "-1e-7", "-9.99999999999998e-8"},
      // from 10^100 on ln |x| + ln 2
      {"asinh 1e500", BcdAsinh, "1e500", "1151.98569367758"},
      {"acosh 1", BcdAcosh, "1", "0"},
      {"acosh 2", BcdAcosh, "2", "1.31695789692481"},
      // x - 1 = 1e-14 exactly: sqrt (2e-14) to 15 digits, not the few that x^2 - 1 would keep
      {"acosh 1.00000000000001", BcdAcosh, "1.00000000000001", "1.41421356237309e-7"},
      {"acosh 1e500", BcdAcosh, "1e500", "1151.98569367758"},
      {"atanh 0", BcdAtanh, "0", "0"},
      // (1 + x) / (1 - x) = 3 and 1/3: ln 3 / 2 to 15 digits, odd in x
      {"atanh 0.5", BcdAtanh, "0.5", "0.549306144334054"},
      {"atanh -0.5", BcdAtanh, "-0.5", "-0.549306144334054"},
      // next to 1, 1 - x = 1e-15 exactly: (ln 2 + 15 ln 10) / 2
      {"atanh 0.999999999999999", BcdAtanh, "0.999999999999999", "17.6159617877353"},
      // just above the small-argument switch: x + x^3/3 keeps the 15th digit
      {"atanh 1.23456789012345e-7", BcdAtanh, "1.23456789012345e-7", "1.23456789012345e-7"},
      {"atanh -0.01", BcdAtanh, "-0.01", "-0.0100003333533347"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecimalNumber x = N(c.x);
    EXPECT_EQ(c.f(&x), 0);
    EXPECT_EQ(Hex(x), Hex(N(c.expected)));
  }
  // The trigonometric functions: degrees and grads are reduced exactly.
  struct Angle {
    uint16_t (*f)(DecimalNumber*, AngleUnit);
    const char* name;
    int unit;
    const char* x;
    const char* expected;
  } const angles[] = {
      {BcdSin, "sin", 0, "30", "0.5"},        {BcdCos, "cos", 0, "60", "0.5"},
      {BcdTan, "tan", 0, "45", "1"},          {BcdSin, "sin", 0, "180", "0"},
      {BcdCos, "cos", 0, "90", "0"},          {BcdSin, "sin", 2, "200", "0"},
      {BcdSin, "sin", 0, "-30", "-0.5"},      {BcdSin, "sin", 0, "150", "0.5"},
      {BcdSin, "sin", 0, "210", "-0.5"},      {BcdCos, "cos", 0, "-120", "-0.5"},
      {BcdCos, "cos", 0, "360", "1"},         {BcdSin, "sin", 0, "8999999820", "0"},
      {BcdSin, "sin", 0, "8999999970", "-0.5"}, {BcdTan, "tan", 0, "-135", "1"},
      {BcdTan, "tan", 2, "50", "1"},          {BcdCos, "cos", 2, "9999999900", "0"},
      {BcdSin, "sin", 1, "0", "0"},           {BcdCos, "cos", 1, "0", "1"},
      {BcdSin, "sin", 0, "90", "1"},          {BcdCos, "cos", 2, "400", "1"},
  };
  for (const Angle& a : angles) {
    SCOPED_TRACE(std::string(a.name) + " " + a.x + " unit " + std::to_string(a.unit));
    DecimalNumber x = N(a.x);
    EXPECT_EQ(a.f(&x, static_cast<AngleUnit>(a.unit)), 0);
    EXPECT_EQ(Hex(x), Hex(N(a.expected)));
  }
  // The arc tangent (grads on the routine, converted by the API).
  const std::pair<int, const char*> atans[] = {{0, "45"}, {2, "50"}, {0, "-45"}};
  for (const auto& [unit, expected] : atans) {
    DecimalNumber x = N(unit == 0 && expected[0] == '-' ? "-1" : "1");
    EXPECT_EQ(BcdAtan(&x, static_cast<AngleUnit>(unit)), 0);
    EXPECT_EQ(Hex(x), Hex(N(expected))) << unit;
  }
  // Arc sine and arc cosine at their ends and centre.
  const char* const arcs[][4] = {
      {"asin", "1", "0", "90"},  {"asin", "1", "2", "100"}, {"asin", "-1", "0", "-90"}, {"asin", "0", "0", "0"},
      {"acos", "1", "0", "0"},   {"acos", "-1", "0", "180"}, {"acos", "0", "2", "100"}, {"acos", "0", "0", "90"},
  };
  for (const auto& a : arcs) {
    SCOPED_TRACE(std::string(a[0]) + " " + a[1] + " unit " + a[2]);
    DecimalNumber x = N(a[1]);
    const auto unit = static_cast<AngleUnit>(a[2][0] - '0');
    EXPECT_EQ(a[0][1] == 's' ? BcdAsin(&x, unit) : BcdAcos(&x, unit), 0);
    EXPECT_EQ(Hex(x), Hex(N(a[3])));
  }

  // The angle of a point and the complex operations run on the routines.
  DecimalNumber px = N("-1"), py = N("-1");
  EXPECT_EQ(BcdAngleOfPoint(&px, &py, static_cast<AngleUnit>(0)), 0);
  EXPECT_EQ(Hex(px), Hex(N("-135")));
  px = N("1"), py = N("1.73205080756888");
  BcdAngleOfPoint(&px, &py, static_cast<AngleUnit>(0));
  EXPECT_EQ(Hex(px), Hex(N("60")));  // 60.00000000000003876...: chopped

  // The complex modulus and square root on the routines, 15 digits.
  ComplexDecimal z{N("3"), N("4")};
  EXPECT_EQ(BcdComplexAbs(&z), 0);
  EXPECT_EQ(Hex(z.re), Hex(N("5")));
  z = ComplexDecimal{N("0"), N("2")};
  EXPECT_EQ(BcdComplexSqrt(&z, 0), 0);
  EXPECT_EQ(Hex(z.re), Hex(N("1")));
  EXPECT_EQ(Hex(z.im), Hex(N("1")));
  z = ComplexDecimal{N("1"), N("1")};
  BcdComplexAbs(&z);
  EXPECT_EQ(Hex(z.re), Hex(N("1.41421356237309")));

  // Just below a quarter turn in radians the quadrant is found from every
  // bit: cos is small and positive, not negative.
  DecimalNumber below = N("1.57079632679489");
  BcdCos(&below, static_cast<AngleUnit>(1));
  EXPECT_EQ(BcdSign(&below), 4);
  EXPECT_NEAR(BcdToDouble(&below), 6.6192313e-15, 1e-19);

  // Next to a multiple of pi/2 in radians the reduced angle is a few 10^-15
  // or less, and keeps 15 digits only when x is read to all its bits: the
  // chopped true values (none of them near a chopping edge).
  struct NearQuarter {
    const char* name;
    uint16_t (*f)(DecimalNumber*, AngleUnit);
    const char* x;
    const char* expected;
  } const near_quarter[] = {
      {"sin", BcdSin, "3.14159265358979", "3.23846264338327e-15"},
      {"sin", BcdSin, "-6.28318530717959", "-3.52307471323344e-15"},
      {"cos", BcdCos, "1.5707963267949", "-3.38076867830836e-15"},
      {"tan", BcdTan, "1.5707963267949", "-295790719553273"},
      {"tan", BcdTan, "1.57079632679", "204222536562.247"},
      // 14388266 pi/2, the multiple below 10^8 closest to a 15-digit decimal
      {"sin", BcdSin, "22601035.3817479", "9.72030882719922e-16"},
  };
  for (const NearQuarter& c : near_quarter) {
    SCOPED_TRACE(std::string(c.name) + " " + c.x);
    DecimalNumber x = N(c.x);
    EXPECT_EQ(c.f(&x, static_cast<AngleUnit>(1)), 0);
    EXPECT_EQ(Hex(x), Hex(N(c.expected)));
  }

  // tan of an odd number of quarter turns divides by zero.
  DecimalNumber right = N("90");
  BcdTan(&right, static_cast<AngleUnit>(0));
  EXPECT_EQ(BcdClassify(&right), kDecimalError);
  EXPECT_EQ(BcdGetError(&right), 44);

  // The power: an integral exponent gives the exact product when it fits.
  const char* const powers[][3] = {
      {"2", "10", "1024"},    {"-2", "3", "-8"},     {"10", "-3", "0.001"},  {"-1", "7", "-1"},
      {"1", "123.456", "1"},  {"9", "0.5", "3"},     {"10", "999", "1e999"}, {"3", "30", "205891132094649"},
      {"-3", "-3", "-0.037037037037037"}, {"0.5", "-1", "2"}, {"100", "0.5", "10"}, {"1.1", "2", "1.21"},
  };
  for (const auto& p : powers) {
    SCOPED_TRACE(std::string(p[0]) + "^" + p[1]);
    DecimalNumber a = N(p[0]);
    const DecimalNumber b = N(p[1]);
    EXPECT_EQ(BcdPower(&a, &b), 0);
    EXPECT_EQ(Hex(a), Hex(N(p[2])));
  }

  // b log10 a near +-1000, where y needs some 19 significant digits. A base
  // between 0.9 and 1.1 needs its logarithm's digits relative to itself
  // (these were 2 to 12 units off when it came from ln m + e ln 10). The
  // chopped true values.
  const char* const near_range_end[][3] = {
      {"1.06903200591457", "34208.5402276102", "5.36777682425922e991"},
      {"0.989626486794017", "-217829.641523829", "3.0396746198343e986"},
      {"1.03959758946808", "-58998.5255182471", "9.4254454092082e-996"},
      {"0.963295357267937", "-61095.2543333806", "1.65761993789008e992"},
      // Away from 1 the logarithm itself needs more than 64 fraction bits
      // (1.2 to 1.6 units off with them); the last a is within 2 10^-5 of
      // 1, where an unscaled small logarithm once read as y beyond range.
      {"1.23725404103559", "10804.3666379047", "9.11273416705306e998"},
      {"0.810354751480403", "-10926.9090142029", "7.90618281444642e997"},
      {"1.23538985115267", "-10752.4091958230", "7.68266208575827e-988"},
      {"0.736170002819187", "-7439.3593882153", "3.95907858786328e989"},
      {"0.999982841163363", "132267339.862779", "2.17222698790402e-986"},
  };
  for (const auto& p : near_range_end) {
    SCOPED_TRACE(std::string(p[0]) + "^" + p[1]);
    DecimalNumber a = N(p[0]);
    const DecimalNumber b = N(p[1]);
    EXPECT_EQ(BcdPower(&a, &b), 0);
    EXPECT_EQ(Hex(a), Hex(N(p[2])));
  }
}

// Beyond the exponent range: error value 3 above, zero below, and the forms
// of 10^x - 1 settle to -1.
TEST_F(DecimalHandheldElementary, RangeEnds) {
  struct Case {
    const char* name;
    Unary f;
    const char* x;
    const char* expected;  // nullptr: error value 3
  } const cases[] = {
      {"10^1000", BcdPow10, "1000", nullptr},
      {"10^999.999999999999", BcdPow10, "999.999999999999", "9.99999999997697e999"},
      {"10^-999.5", BcdPow10, "-999.5", "0"},
      {"10^-1e5", BcdPow10, "-1e5", "0"},
      {"10^1e5", BcdPow10, "1e5", nullptr},
      {"e^2302.58509299405", BcdExp, "2302.58509299405", nullptr},
      {"e^2302.58509299404", BcdExp, "2302.58509299404", "9.99999999994316e999"},
      {"e^-2303", BcdExp, "-2303", "0"},
      {"e^-1e50", BcdExp, "-1e50", "0"},
      {"10^1e50 - 1", BcdPow10MinusOne, "1e50", nullptr},
      {"10^-1e50 - 1", BcdPow10MinusOne, "-1e50", "-1"},
      // -0.99999999999999999999: within a unit of the 20th digit of -1, so it is -1.
      {"10^-20 - 1", BcdPow10MinusOne, "-20", "-1"},
      // cosh and sinh just below 10^1000 although e^x is above it
      {"cosh 2303.27", BcdCosh, "2303.27", "9.91793682572958e999"},
      {"sinh -2303.27", BcdSinh, "-2303.27", "-9.91793682572958e999"},
      {"cosh 2303.28", BcdCosh, "2303.28", nullptr},
      {"sinh 1e4", BcdSinh, "1e4", nullptr},
      {"10^1000 as a power", [](DecimalNumber* x) { const DecimalNumber b = N("1000"); *x = N("10"); return BcdPower(x, &b); },
       "1", nullptr},
      {"0.1^1000 as a power", [](DecimalNumber* x) { const DecimalNumber b = N("1000"); *x = N("0.1"); return BcdPower(x, &b); },
       "1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecimalNumber x = N(c.x);
    EXPECT_EQ(BcdClassify(&x), kDecimalFinite);
    c.f(&x);
    if (c.expected) {
      EXPECT_EQ(Hex(x), Hex(N(c.expected)));
    } else {
      EXPECT_EQ(BcdClassify(&x), kDecimalError);
      EXPECT_EQ(BcdGetError(&x), 3);
    }
  }
}

// The primitives themselves on what the API never passes them: a defined
// result, never a fault.
TEST_F(DecimalHandheldElementary, PrimitivesOnSpecialAndBadOperands) {
  WideDecimal w{};
  w.bytes[0] = 0x80;  // undefined
  BcdPrimWideLn(&w);
  EXPECT_EQ(w.bytes[0], 0x80);
  WideDecimal minus_two{};
  DecimalNumber two = N("-2");
  BcdPrimWiden(&two, &minus_two);
  BcdPrimWideLog10(&minus_two);
  EXPECT_EQ(minus_two.bytes[0], 0x80);
  WideDecimal bad{};
  bad.bytes[0] = 0x0C;  // a digit above 9
  bad.bytes[12] = 0x00;
  bad.bytes[13] = 0x10;
  BcdPrimWideExp(&bad);
  EXPECT_EQ(bad.bytes[0], 0xF0);
  EXPECT_EQ(bad.bytes[12], kBcdRoutineFault);
  // atanh of 2 and of bad digits: undefined and the bad-operand error, never a fault
  WideDecimal two_wide{};
  DecimalNumber plus_two = N("2");
  BcdPrimWiden(&plus_two, &two_wide);
  BcdPrimWideAtanh(&two_wide);
  EXPECT_EQ(two_wide.bytes[0], 0x80);
  WideDecimal half_wide{};
  DecimalNumber half = N("0.5");
  BcdPrimWiden(&half, &half_wide);
  BcdPrimWideAcosh(&half_wide);
  EXPECT_EQ(half_wide.bytes[0], 0x80);
  bad.bytes[0] = 0x0C;
  bad.bytes[12] = 0x00;
  bad.bytes[13] = 0x10;
  BcdPrimWideAtanh(&bad);
  EXPECT_EQ(bad.bytes[0], 0xF0);
  EXPECT_EQ(bad.bytes[12], kBcdRoutineFault);
}

// Every routine ends well inside its instruction budget: random arguments
// over each domain, the largest count per slot under a fixed bound.
TEST_F(DecimalHandheldElementary, InstructionCounts) {
  struct Case {
    int slot;
    Unary f;
    int lo, hi;  // argument exponents
    bool positive;
  } const cases[] = {
      {38, BcdLog10, -999, 999, true}, {39, BcdLn, -999, 999, true}, {40, BcdLog10OnePlus, -20, 300, true},
      {41, BcdLnOnePlus, -20, 300, false}, {42, BcdPow10, -20, 2, false}, {43, BcdPow10MinusOne, -20, 2, false},
      {44, BcdExp, -20, 3, false},
      {45, [](DecimalNumber* x) { const DecimalNumber b = N("-7.25"); BcdAbs(x); return BcdPower(x, &b); }, -99, 99, true},
      {47, [](DecimalNumber* x) { return BcdSin(x, static_cast<AngleUnit>(0)); }, -20, 9, false},
      {48, [](DecimalNumber* x) { return BcdCos(x, static_cast<AngleUnit>(1)); }, -20, 8, false},
      {49, [](DecimalNumber* x) { return BcdTan(x, static_cast<AngleUnit>(2)); }, -20, 9, false},
      {50, [](DecimalNumber* x) { return BcdAsin(x, static_cast<AngleUnit>(2)); }, -20, -1, false},
      {51, [](DecimalNumber* x) { return BcdAcos(x, static_cast<AngleUnit>(2)); }, -20, -1, false},
      {52, [](DecimalNumber* x) { return BcdAtan(x, static_cast<AngleUnit>(2)); }, -999, 999, false},
      {53, BcdSinh, -6, 3, false}, {54, BcdCosh, -20, 3, false}, {55, BcdTanh, -6, 2, false},
      {56, BcdAsinh, -6, 999, false}, {57, BcdAcosh, 1, 999, true}, {58, BcdAtanh, -6, 0, false},
  };
  // asinh is the longest: four whole wide operations, a square root and the logarithm.
  constexpr uint64_t kBound = 20000;
  std::mt19937_64 rng(36);
  BcdResetRoutinePeaks();
  for (const Case& c : cases) {
    for (int i = 0; i < 200; ++i) {
      std::string text = (!c.positive && rng() % 2) ? "-0." : "0.";
      for (int d = 0; d < 15; ++d) text += static_cast<char>('1' + rng() % 9);
      text += "e" + std::to_string(c.lo + static_cast<int>(rng() % static_cast<uint64_t>(c.hi - c.lo + 1)));
      DecimalNumber x = N(text);
      c.f(&x);
    }
    const uint64_t peak = BcdRoutinePeakInstructions(c.slot);
    RecordProperty("slot" + std::to_string(c.slot), std::to_string(peak));
    EXPECT_GT(peak, 1000u) << c.slot;
    EXPECT_LE(peak, kBound) << c.slot;
  }
}

}}  // namespace
