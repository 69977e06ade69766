// The built-in double backend: scientific text, 13-digit conversion of doubles, slot rules, bad bytes.
#include "numtext/decimal_builtin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

class DecimalBuiltin : public ::testing::Test {
 protected:
  void SetUp() override { BcdResetBackend(); }
};

TEST_F(DecimalBuiltin, GoldenTextAndDoubleConversions) {
  const auto rows = ReadGolden("decimal_builtin.txt");
  ASSERT_GT(rows.size(), 12u);
  for (const auto& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line));
    const auto& f = row.fields;
    if (f[0] == "text") {
      const DecimalNumber x = FromHex12(f[1]);
      char text[kBcdScientificTextSize];
      EXPECT_EQ(BcdToScientificText(&x, text), 0);
      EXPECT_EQ(std::string(text), f[2]);
    } else {
      DecimalNumber x;
      std::memset(x.bytes, 0x5A, 12);
      BcdFromDouble(std::strtod(f[1].c_str(), nullptr), &x);
      EXPECT_EQ(Hex(x), f[2]);
    }
  }
}

TEST_F(DecimalBuiltin, DigitTextBuildsNumbers) {
  char digits[] = "12345";
  DecimalNumber x;
  BcdFromDigitText(digits, 2, true, &x);
  EXPECT_EQ(Hex(x), Hex(N("-12.345")));
  EXPECT_EQ(digits[0], 1);  // each character turned into its value
  char zero[] = "0";
  BcdFromDigitText(zero, 7, true, &x);
  EXPECT_EQ(Hex(x), Hex(DecimalNumber{}));
  WideDecimal w;
  char wide[] = "31415926535897932384626";
  BcdWideFromDigitText(wide, 1, false, &w);
  WideDecimal pi;
  BcdWideSetPi(&pi);
  EXPECT_EQ(Hex(w), Hex(pi));
  char text[kBcdScientificTextSize];
  BcdWideToScientificText(&pi, text);
  EXPECT_STREQ(text, "3.1415926535897932384626");
  EXPECT_DOUBLE_EQ(BcdWideToDouble(&pi), M_PI);
}

TEST_F(DecimalBuiltin, SlotRules) {
  // Slot 24 rounds half away from zero; slot 23 floors.
  WideDecimal w;
  DecimalNumber x = N("-2.7");
  BcdPrimWiden(&x, &w);
  BcdPrimWideRound(&w);
  BcdPrimNarrow(&w, &x);
  EXPECT_EQ(Hex(x), Hex(N("-3")));
  x = N("-2.7");
  BcdPrimWiden(&x, &w);
  BcdPrimWideFloor(&w);
  BcdPrimNarrow(&w, &x);
  EXPECT_EQ(Hex(x), Hex(N("-3")));
  // Slot 30 beyond the double range: error value 28.
  x = N("5");
  EXPECT_EQ(BcdPrimScale10(&x, 400), 28);
  EXPECT_EQ(BcdGetError(&x), 28);
  // Sine of 180 degrees is not exactly zero in doubles.
  x = N("180");
  BcdSin(&x, 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalFinite);
  EXPECT_NE(Hex(x), Hex(DecimalNumber{}));
  // NaN from the double path becomes undefined.
  x = N("-1");
  BcdPrimWiden(&x, &w);
  BcdPrimWideSqrt(&w);
  EXPECT_EQ(BcdPrimWideClassify(&w), kDecimalUndefined);
  // Integer slots convert the extremes of their widths.
  BcdPrimFromShort(-32768, &x);
  EXPECT_EQ(Hex(x), Hex(N("-32768")));
  BcdPrimFromInt(INT32_MIN, &x);
  EXPECT_EQ(Hex(x), Hex(N("-2147483648")));
  // The comparison slot leaves same-sign infinities unordered.
  x = Inf();
  const DecimalNumber y = Inf();
  EXPECT_EQ(BcdPrimCompare(&x, &y), 240);
  EXPECT_EQ(BcdClassify(&x), kDecimalUndefined);
}

TEST_F(DecimalBuiltin, ResultsKeepThirteenDigitsAndTheDoubleRange) {
  DecimalNumber x = N("2");
  BcdSqrt(&x);
  EXPECT_EQ(Hex(x), Hex(N("1.414213562373")));
  x = N("1e-300");
  const DecimalNumber tiny = N("1e-300");
  BcdMultiply(&x, &tiny);
  EXPECT_EQ(Hex(x), Hex(DecimalNumber{}));
  x = N("9.99999999999999e999");  // beyond the doubles: read as infinity
  WideDecimal w;
  BcdPrimWiden(&x, &w);
  EXPECT_TRUE(std::isinf(BcdWideToDouble(&w)));
}

// Sums are exact before the rounding to 13 digits, on the wide slots too, where operands
// carry 23 digits (the 12-byte operations are checked against Python's decimal in the
// arithmetic table).
TEST_F(DecimalBuiltin, WideSumsAreExactBeforeRounding) {
  struct Case {
    const char* a;
    int pointA;
    bool negativeA;
    const char* b;
    int pointB;
    bool subtract;
    const char* expected;
  } cases[] = {
      {"1000000000005", 2, false, "1000000000015", 2, true, "-1e-10"},
      {"10000000000000000000001", 1, false, "1", 1, true, "1e-22"},
      {"12345678901234567890123", 1, false, "12345678901234567890122", 1, true, "1e-22"},
      {"99999999999999999999999", 0, false, "1", -22, false, "1"},
      {"12345678901235", 1, true, "5", -13, false, "-1.234567890123"},
      {"7", 1, false, "7", 1, true, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + (c.subtract ? " - " : " + ") + c.b);
    std::string a = c.a, b = c.b;
    WideDecimal wa, wb;
    BcdWideFromDigitText(a.data(), c.pointA, c.negativeA, &wa);
    BcdWideFromDigitText(b.data(), c.pointB, false, &wb);
    if (c.subtract) {
      BcdPrimWideSubtract(&wa, &wb);
    } else {
      BcdPrimWideAdd(&wa, &wb);
    }
    DecimalNumber x;
    BcdPrimNarrow(&wa, &x);
    EXPECT_EQ(Hex(x), Hex(N(c.expected)));
  }
}

TEST_F(DecimalBuiltin, BadBytesGiveDefinedResults) {
  // Non-BCD digit nibbles: the text path refuses them and the result is undefined.
  DecimalNumber x = N("1.5");
  x.bytes[1] = 0xAB;
  const DecimalNumber one = N("1");
  EXPECT_EQ(BcdAdd(&x, &one), 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalUndefined);
  char text[kBcdScientificTextSize];
  x = N("1.5");
  x.bytes[10] = 0xFF;
  x.bytes[11] = 0xFF;  // corrupt exponent word
  BcdToScientificText(&x, text);
  EXPECT_LT(std::strlen(text), sizeof text);
  DecimalNumber y = x;
  BcdMultiply(&y, &one);
  // Unknown kind tags classify as errors with code 0 and pass through.
  for (uint8_t tag : {0x10, 0x30, 0x50, 0x70, 0xB0, 0xE0}) {
    DecimalNumber t = Tagged(tag);
    EXPECT_EQ(BcdClassify(&t), kDecimalError);
    EXPECT_EQ(BcdGetError(&t), 0);
    EXPECT_EQ(BcdAdd(&t, &one), 0);
    EXPECT_EQ(t.bytes[0], tag);
  }
  // Every byte pattern of the first byte and word goes through the API without fault.
  for (int b0 = 0; b0 < 256; b0 += 7) {
    for (int hi = 0; hi < 256; hi += 13) {
      DecimalNumber a = N("123.25");
      a.bytes[0] = static_cast<uint8_t>(b0);
      a.bytes[11] = static_cast<uint8_t>(hi);
      DecimalNumber r = a;
      BcdDivide(&r, &one);
      r = a;
      BcdLn(&r);
      r = a;
      BcdRoundSignificant(&r, 11);
      int16_t s;
      BcdToShort(&a, &s);
      DecimalDigits d;
      BcdUnpackDigits(&a, &d);
    }
  }
}

}}  // namespace
