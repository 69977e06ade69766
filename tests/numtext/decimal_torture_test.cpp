// Every decimal operation on random bytes and random values: the calling convention holds,
// aliased operands agree, and complex results match std::complex.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

using Binary = std::function<uint16_t(DecimalNumber*, const DecimalNumber*)>;

// The table is built on the first call and handed out by reference, so the loops over it neither
// copy the wrappers nor outlive them. Every entry has one shape: the first operand is read and
// then overwritten with the result, the second is const, and the code comes back.
const std::vector<std::pair<const char*, Binary>>& BinaryOps() {
  static const std::vector<std::pair<const char*, Binary>> ops = {
      {"add", BcdAdd},
      {"subtract", BcdSubtract},
      {"multiply", BcdMultiply},
      {"divide", BcdDivide},
      {"power", BcdPower},
      {"mod", BcdMod},
      {"angle",
       [](DecimalNumber* a, const DecimalNumber* b) {
         // The copy keeps b unchanged whatever the routine does with its second operand. It also
         // means that the aliased call of the test hands this routine two distinct objects.
         DecimalNumber y = *b;
         return BcdAngleOfPoint(a, &y, 1);
       }},
  };
  return ops;
}

// Lambdas fix the extra argument of some routines so that all entries share one signature. The
// angle units 0, 1 and 2 are spread over sin, cos and tan, and again over asin, acos and atan, so
// each unit is exercised without tripling the table.
const std::vector<std::pair<const char*, std::function<uint16_t(DecimalNumber*)>>>& UnaryOps() {
  static const std::vector<std::pair<const char*, std::function<uint16_t(DecimalNumber*)>>> ops = {
      {"negate", BcdNegate},
      {"abs", BcdAbs},
      {"square", BcdSquare},
      {"reciprocal", BcdReciprocal},
      {"signum", BcdSignum},
      {"sqrt", BcdSqrt},
      {"ln", BcdLn},
      {"log10", BcdLog10},
      {"lnp1", BcdLnOnePlus},
      {"log10p1", BcdLog10OnePlus},
      {"exp", BcdExp},
      {"pow10", BcdPow10},
      {"pow10m1", BcdPow10MinusOne},
      {"sinh", BcdSinh},
      {"cosh", BcdCosh},
      {"tanh", BcdTanh},
      {"asinh", BcdAsinh},
      {"acosh", BcdAcosh},
      {"atanh", BcdAtanh},
      {"intpart", BcdIntPart},
      {"fracpart", BcdFracPart},
      {"floor", BcdFloor},
      {"round", BcdRound},
      {"normalize", BcdNormalize},
      {"sin", [](DecimalNumber* x) { return BcdSin(x, 0); }},
      {"cos", [](DecimalNumber* x) { return BcdCos(x, 1); }},
      {"tan", [](DecimalNumber* x) { return BcdTan(x, 2); }},
      {"asin", [](DecimalNumber* x) { return BcdAsin(x, 0); }},
      {"acos", [](DecimalNumber* x) { return BcdAcos(x, 1); }},
      {"atan", [](DecimalNumber* x) { return BcdAtan(x, 2); }},
      {"deg", [](DecimalNumber* x) { return BcdDegreesToUnit(x, 1); }},
      {"rad", [](DecimalNumber* x) { return BcdRadiansToUnit(x, 0); }},
      {"scale", [](DecimalNumber* x) { return BcdScale10(x, 17); }},
      {"roundsig", [](DecimalNumber* x) { return BcdRoundSignificant(x, 6); }},
      {"roundup", [](DecimalNumber* x) { return BcdRoundSignificantUp(x, 4); }},
  };
  return ops;
}

// Mostly well-formed numbers of every kind, sometimes raw noise.
DecimalNumber RandomNumber(std::mt19937& rng) {
  DecimalNumber x;
  for (auto& b : x.bytes) b = static_cast<uint8_t>(rng());
  // The random bytes are already in x, so case 0 returns them as they are and case 1 replaces the
  // first byte by a multiple of 16, from 0x00 to 0xF0. The other six outcomes of eight build a
  // number from digits.
  switch (rng() % 8) {
    case 0: return x;                                                        // noise
    case 1: x.bytes[0] = static_cast<uint8_t>((rng() % 16) << 4); return x;  // any tag
    default: {
      char digits[16];
      for (int i = 0; i < 15; ++i) digits[i] = static_cast<char>('0' + rng() % 10);
      // A leading digit of 1 to 9 replaces the first draw, so the text never starts with a zero.
      digits[0] = static_cast<char>('1' + rng() % 9);
      digits[15] = '\0';
      // The cast comes before the subtraction because the generator's result is unsigned: a draw
      // of 5 must give -25, not a huge positive value. The range is -30 to 29.
      BcdFromDigitText(digits, static_cast<int>(rng() % 60) - 30, rng() % 2 == 0, &x);
      return x;
    }
  }
}

// The convention: a non-zero code means the first operand carries that error code.
void ExpectConvention(uint16_t code, const DecimalNumber& result) {
  // The check runs one way. A zero code passes with any result, since the random operands leave no
  // expected value to compare with.
  if (code != 0) {
    EXPECT_EQ(BcdClassify(&result), kDecimalError);
    EXPECT_EQ(BcdGetError(&result), code);
  }
}

// The seed is fixed and the trace prints both operands in hex, so a failing round can be repeated
// on its own.
TEST(DecimalTorture, RandomOperandsKeepTheConvention) {
  BcdResetBackend();
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    const DecimalNumber a = RandomNumber(rng), b = RandomNumber(rng);
    SCOPED_TRACE(Hex(a) + " " + Hex(b));
    for (const auto& [name, op] : BinaryOps()) {
      SCOPED_TRACE(name);
      DecimalNumber x = a;
      ExpectConvention(op(&x, &b), x);
      // Aliased operands: the result equals the computation on a copy.
      DecimalNumber alias = a, copy = a;
      // A routine that stored part of its result before it had finished reading the second operand
      // would differ here from the call on separate objects. Both the code and all the bytes must
      // agree.
      const uint16_t code_alias = op(&alias, &alias);
      const uint16_t code_copy = op(&copy, &a);
      EXPECT_EQ(code_alias, code_copy);
      EXPECT_EQ(Hex(alias), Hex(copy));
    }
    for (const auto& [name, op] : UnaryOps()) {
      SCOPED_TRACE(name);
      DecimalNumber x = a;
      ExpectConvention(op(&x), x);
    }
    // The results of these two calls are not checked; they must merely cope with arbitrary bytes.
    // The scratch operand is renewed in between, because the first call may have written to it.
    DecimalNumber c = a;
    BcdCompare(&c, &b);
    c = a;
    BcdEqual(&c, &b);
    // The 5 is a marker: a conversion that returns a non-zero code must leave its output as it
    // was. The copy taken next shows that the source operand is not written either.
    int16_t s = 5;
    const DecimalNumber before = a;
    if (BcdToShort(&a, &s) != 0) {
      EXPECT_EQ(s, 5);
    }
    int32_t i = 5;
    if (BcdToInt(&a, &i) != 0) {
      EXPECT_EQ(i, 5);
    }
    EXPECT_EQ(Hex(a), Hex(before));
    // The second operand holds the same parts crossed over. As each complex operation works in
    // place, z is set again before the next one.
    ComplexDecimal z{a, b}, w{b, a};
    BcdComplexMultiply(&z, &w);
    z = {a, b};
    BcdComplexDivide(&z, &w);
    z = {a, b};
    BcdComplexSqrt(&z, 0);
    z = {a, b};
    BcdComplexAbs(&z);
  }
}

DecimalNumber FromDouble(double d) {
  DecimalNumber x;
  BcdFromDouble(d, &x);
  return x;
}

// The scale is the size of the whole complex result, not of one part. For a result of 1 + 1e-13i
// the imaginary part may be off by 1e-11, because cancellation can leave a small part with few
// good digits. A NaN fails, as its comparison is false.
bool Close(double got, double want, double scale) { return std::fabs(got - want) <= 1e-11 * scale; }

TEST(DecimalTorture, ComplexOperationsAgreeWithStdComplex) {
  BcdResetBackend();
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-40, 40);
  // Sizes stay within 10 times 10^40, so a part of a product is at most about 2 times 10^82, well
  // inside the double range, and std::complex can serve as the reference.
  auto value = [&] { return mantissa(rng) * std::pow(10.0, exponent(rng)); };
  for (int round = 0; round < 500; ++round) {
    const ComplexDecimal z{FromDouble(value()), FromDouble(value())};
    const ComplexDecimal w{FromDouble(value()), FromDouble(value())};
    // The reference starts from the decimals read back as doubles, not from the doubles drawn, so
    // rounding on the way into decimal does not count as an error of the operation.
    const std::complex<double> cz(BcdToDouble(&z.re), BcdToDouble(&z.im));
    const std::complex<double> cw(BcdToDouble(&w.re), BcdToDouble(&w.im));
    SCOPED_TRACE(Hex(z) + " " + Hex(w));
    // The table is rebuilt in every round, since the expected values depend on z and w and two of
    // the lambdas refer to that round's w.
    struct Check {
      const char* name;
      std::function<uint16_t(ComplexDecimal*)> op;
      std::complex<double> want;
    } checks[] = {
        {"multiply", [&](ComplexDecimal* r) { return BcdComplexMultiply(r, &w); }, cz * cw},
        {"divide", [&](ComplexDecimal* r) { return BcdComplexDivide(r, &w); }, cz / cw},
        {"sqrt", [](ComplexDecimal* r) { return BcdComplexSqrt(r, 0); }, std::sqrt(cz)},
        {"abs", [](ComplexDecimal* r) { return BcdComplexAbs(r); }, std::complex<double>(std::abs(cz), 0)},
    };
    for (const auto& c : checks) {
      SCOPED_TRACE(c.name);
      ComplexDecimal r = z;
      // A non-zero code ends the test here, because the comparisons below would otherwise read an
      // error value as a number.
      ASSERT_EQ(c.op(&r), 0);
      const double scale = std::abs(c.want);
      EXPECT_TRUE(Close(BcdToDouble(&r.re), c.want.real(), scale)) << BcdToDouble(&r.re) << " vs " << c.want.real();
      EXPECT_TRUE(Close(BcdToDouble(&r.im), c.want.imag(), scale)) << BcdToDouble(&r.im) << " vs " << c.want.imag();
    }
  }
}

}}  // namespace
