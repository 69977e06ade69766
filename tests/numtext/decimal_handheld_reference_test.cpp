// Backend 0 as the reference of backend 1 for everything but the last
// digits: random operands inside the double range through the decimal API on
// both backends give the same kind, the same answer and values that agree to
// one unit of backend 0's 13th significant digit (plus what backend 0's own
// conversion of the operands to doubles may lose).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "numtext/decimal.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

// A random finite number with 1 to 15 digits and a decimal exponent in [lo, hi].
DecimalNumber RandomNumber(std::mt19937_64& rng, int lo, int hi) {
  std::string text = rng() % 2 ? "-" : "";
  const int digits = 1 + static_cast<int>(rng() % 15);
  text += static_cast<char>('1' + rng() % 9);
  text += '.';
  for (int i = 1; i < digits; ++i) text += static_cast<char>('0' + rng() % 10);
  text += "e" + std::to_string(lo + static_cast<int>(rng() % static_cast<uint64_t>(hi - lo + 1)));
  return N(text);
}

struct Case {
  const char* name;
  std::function<uint16_t(DecimalNumber*, const DecimalNumber*)> op;
  int lo, hi;                 // operand exponents
  double input_error = 4e-16;  // relative loss of backend 0's conversion, per operand magnitude
};

TEST(DecimalHandheldReference, AgreesWithTheBuiltinBackend) {
  const Case cases[] = {
      {"add", [](DecimalNumber* a, const DecimalNumber* b) { return BcdAdd(a, b); }, -40, 40},
      {"sub", [](DecimalNumber* a, const DecimalNumber* b) { return BcdSubtract(a, b); }, -40, 40},
      {"mul", [](DecimalNumber* a, const DecimalNumber* b) { return BcdMultiply(a, b); }, -150, 150},
      {"div", [](DecimalNumber* a, const DecimalNumber* b) { return BcdDivide(a, b); }, -150, 150},
      {"cmp", [](DecimalNumber* a, const DecimalNumber* b) { return BcdCompare(a, b); }, -3, 3},
      {"eq", [](DecimalNumber* a, const DecimalNumber* b) { return BcdEqual(a, b); }, -1, 1},
      {"sqrt", [](DecimalNumber* a, const DecimalNumber*) { BcdAbs(a); return BcdSqrt(a); }, -300, 300},
      {"sign", [](DecimalNumber* a, const DecimalNumber*) { return BcdSign(a); }, -300, 300},
      {"iszero", [](DecimalNumber* a, const DecimalNumber*) { return BcdIsZero(a); }, -300, 300},
      {"intpart", [](DecimalNumber* a, const DecimalNumber*) { return BcdIntPart(a); }, -5, 20},
      {"fracpart", [](DecimalNumber* a, const DecimalNumber*) { return BcdFracPart(a); }, -5, 12},
      {"floor", [](DecimalNumber* a, const DecimalNumber*) { return BcdFloor(a); }, -5, 20},
      {"round", [](DecimalNumber* a, const DecimalNumber*) { return BcdRound(a); }, -5, 20},
      {"signum", [](DecimalNumber* a, const DecimalNumber*) { return BcdSignum(a); }, -300, 300},
      {"negate", [](DecimalNumber* a, const DecimalNumber*) { return BcdNegate(a); }, -300, 300},
      {"scale10", [](DecimalNumber* a, const DecimalNumber*) { return BcdScale10(a, 17); }, -250, 250},
      {"toint",
       [](DecimalNumber* a, const DecimalNumber*) {
         int32_t out = 0;
         const uint16_t code = BcdToInt(a, &out);
         BcdFromInt(out, a);
         return code;
       },
       -2, 9},
      {"toshort",
       [](DecimalNumber* a, const DecimalNumber*) {
         int16_t out = 0;
         const uint16_t code = BcdToShort(a, &out);
         BcdFromShort(out, a);
         return code;
       },
       -2, 4},
  };
  std::mt19937_64 rng(20261212);
  for (const Case& c : cases) {
    for (int i = 0; i < 400; ++i) {
      DecimalNumber a = RandomNumber(rng, c.lo, c.hi);
      DecimalNumber b = RandomNumber(rng, c.lo, c.hi);
      if (i % 5 == 0) b = a;  // equal operands: exact cancellations and equality
      DecimalNumber r0 = a, r1 = a;
      BcdResetBackend();
      const uint16_t code0 = c.op(&r0, &b);
      BcdSelectBackend(kBcdBackendHandheld);
      const uint16_t code1 = c.op(&r1, &b);
      BcdResetBackend();
      const std::string trace = std::string(c.name) + " " + Hex(a) + " " + Hex(b) + ": " + Hex(r0) + " / " + Hex(r1);
      EXPECT_EQ(code0, code1) << trace;
      EXPECT_EQ(BcdClassify(&r0), BcdClassify(&r1)) << trace;
      if (BcdClassify(&r0) != kDecimalFinite || BcdClassify(&r1) != kDecimalFinite) continue;
      const double v0 = BcdToDouble(&r0), v1 = BcdToDouble(&r1);
      const double unit = v0 == 0 ? 0 : std::pow(10.0, std::floor(std::log10(std::fabs(v0))) - 12);
      const double loss = c.input_error * (std::fabs(BcdToDouble(&a)) + std::fabs(BcdToDouble(&b)));
      EXPECT_LE(std::fabs(v0 - v1), unit + loss + 1e-300) << trace;
    }
  }
}

}}  // namespace
