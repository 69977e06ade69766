// Decimal number layout: byte forms of values and constants, classification, exponents, digits.
#include <gtest/gtest.h>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

// Pins the stored form of decimal numbers byte by byte, then the functions that read or build it.
// The high nibble of byte 0 is a tag and the low nibble the leading digit; further digits follow
// two to a byte, and the last two bytes hold a little-endian BCD exponent word. That word is the
// exponent plus 1000, with 5000 more for a negative number. The wide form keeps the same scheme in
// 14 bytes. Setters are run on prefilled memory, so the expected strings also show which bytes
// they leave alone.
class DecimalRepr : public ::testing::Test {
 protected:
  void SetUp() override { BcdResetBackend(); }
};

TEST_F(DecimalRepr, WorkedByteLayouts) {
  EXPECT_EQ(Hex(N("1")), "010000000000000000000010");
  EXPECT_EQ(Hex(N("0.5")), "050000000000000000009909");
  EXPECT_EQ(Hex(N("-2.5")), "025000000000000000000060");
  // 32767 is 3.2767e4, so the exponent word is 1004, stored as 04 10.
  EXPECT_EQ(Hex(N("32767")), "032767000000000000000410");
  DecimalNumber x;
  // The filler makes untouched bytes visible: the special values below replace the first byte and
  // may set the word, but bytes 1 to 9 keep 0x77.
  std::memset(x.bytes, 0x77, 12);
  BcdSetPlusInfinity(&x);
  EXPECT_EQ(Hex(x), "407777777777777777770010");
  BcdSetError(16, &x);
  EXPECT_EQ(Hex(x), "f07777777777777777771000");
  EXPECT_EQ(BcdGetError(&x), 16);
  // Only the first byte differs from the error set before; the last two still read 10 00.
  BcdSetUndefined(&x);
  EXPECT_EQ(Hex(x), "807777777777777777771000");
}

TEST_F(DecimalRepr, Constants) {
  // The three trigonometric limits are the same angle, 1e8 right angles: 9e9 degrees,
  // 1.57079632679489e8 radians and 1e10 grads. The radian limit cuts pi/2 at 15 digits, whereas
  // BcdSetHalfPi rounds it to 14.
  struct Row {
    void (*set)(DecimalNumber*);
    const char* hex;
  } rows[] = {
      {BcdSetHalf, "050000000000000000009909"},
      {BcdSet32767, "032767000000000000000410"},
      {BcdSetPi, "031415926535898000000010"},
      {BcdSetTwoPi, "062831853071796000000010"},
      {BcdSetHalfPi, "015707963267949000000010"},
      {BcdSetQuarterPi, "078539816339745000009909"},
      {BcdSetE, "027182818284590500000010"},
      {BcdSetTrigLimitDegrees, "090000000000000000000910"},
      {BcdSetTrigLimitRadians, "015707963267948900000810"},
      {BcdSetTrigLimitGrads, "010000000000000000001010"},
      {BcdSetSmallArgLimit, "010000000000000000009309"},
      {BcdSetLargeArgLimit, "050000000000000000009919"},
  };
  for (const auto& r : rows) {
    DecimalNumber x;
    // Unlike the special values above, a constant must write all 12 bytes; a byte left out would
    // show as ee.
    std::memset(x.bytes, 0xEE, 12);
    r.set(&x);
    EXPECT_EQ(Hex(x), r.hex);
  }
  struct WideRow {
    void (*set)(WideDecimal*);
    const char* hex;
  } wide[] = {
      {BcdWideSetPi, "0314159265358979323846260010"},        {BcdWideSet180, "0180000000000000000000000210"},
      {BcdWideSet200, "0200000000000000000000000210"},       {BcdWideSetNineTenths, "0900000000000000000000009909"},
      {BcdWideSetPiOver200, "0157079632679489661923139809"},
  };
  for (const auto& r : wide) {
    WideDecimal w;
    std::memset(w.bytes, 0xEE, 14);
    r.set(&w);
    EXPECT_EQ(Hex(w), r.hex);
  }
}

TEST_F(DecimalRepr, ClassificationOfEveryTag) {
  const DecimalKind expected[16] = {kDecimalFinite,       kDecimalError, kDecimalError, kDecimalError,
                                    kDecimalPlusInfinity, kDecimalError, kDecimalError, kDecimalError,
                                    kDecimalUndefined,    kDecimalTrue,  kDecimalFalse, kDecimalError,
                                    kDecimalError,        kDecimalError, kDecimalError, kDecimalError};
  for (int tag = 0; tag < 16; ++tag) {
    DecimalNumber x = N("1");
    // The digit nibble F is no valid digit, which shows that it plays no part. The word is still
    // that of 1, so tag 4 means plus infinity here.
    x.bytes[0] = static_cast<uint8_t>(tag << 4 | 0xF);
    EXPECT_EQ(BcdClassify(&x), expected[tag]) << tag;
    // Tag 15 is left out because it is the error tag, whose code is read from the exponent word.
    if (tag != 15) {
      EXPECT_EQ(BcdGetError(&x), 0) << tag;
    }
  }
  // The same infinity tag with word 0x5001 falls in the negative range, so it becomes minus
  // infinity.
  DecimalNumber m{};
  m.bytes[0] = 0x4F;
  m.bytes[10] = 0x01;
  m.bytes[11] = 0x50;
  EXPECT_EQ(BcdClassify(&m), kDecimalMinusInfinity);
}

TEST_F(DecimalRepr, ExponentsDigitsAndNormalize) {
  const DecimalNumber zero{}, half = N("0.5"), neg = N("-0.0025"), big = N("-1e999"), pinf = Inf(), t = Tagged(0x90);
  EXPECT_EQ(BcdGetExponent(&zero), 0);
  EXPECT_EQ(BcdGetExponent(&half), -1);
  EXPECT_EQ(BcdGetExponent(&neg), -3);
  EXPECT_EQ(BcdGetExponent(&big), 999);
  // 5000 is the answer for values without an exponent, here an infinity, a truth value and an
  // error; no finite number reaches it.
  EXPECT_EQ(BcdGetExponent(&pinf), 5000);
  EXPECT_EQ(BcdGetExponent(&t), 5000);
  const DecimalNumber err = Err(16);
  EXPECT_EQ(BcdGetExponent(&err), 5000);
  EXPECT_EQ(BcdPrimExponentValue(0x5998), -2);
  uint16_t word = 0;
  BcdPrimNegateExponentWord(&word);
  EXPECT_EQ(word, 0);
  word = 0x1000;
  BcdPrimNegateExponentWord(&word);
  EXPECT_EQ(word, 0x6000);
  BcdPrimNegateExponentWord(&word);
  EXPECT_EQ(word, 0x1000);

  DecimalNumber x;
  EXPECT_EQ(BcdFromDigit(&x, 0), 0);
  EXPECT_EQ(Hex(x), Hex(DecimalNumber{}));
  // Ten is accepted as well as the single digits and is stored as 1 with exponent 1.
  EXPECT_EQ(BcdFromDigit(&x, 10), 0);
  EXPECT_EQ(Hex(x), "010000000000000000000110");
  EXPECT_EQ(BcdFromDigit(&x, 11), 16);
  EXPECT_EQ(BcdGetError(&x), 16);
  EXPECT_EQ(BcdFromDigit(&x, -1), 16);  // taken as unsigned 16-bit
  WideDecimal w;
  std::memset(w.bytes, 0x33, 14);
  EXPECT_EQ(BcdWideFromDigit(&w, 11), 16);
  // The wide version returns the same code 16 but leaves its target's first byte alone, whereas
  // the short version above stores the error in the number.
  EXPECT_EQ(w.bytes[0], 0x33);

  x = Tagged(0xA0);
  EXPECT_EQ(BcdNormalize(&x), 0);
  // Normalising turns the truth value, tag A, into undefined, tag 8, and still returns 0.
  EXPECT_EQ(x.bytes[0], 0x80);
  x = Err(9);
  EXPECT_EQ(BcdNormalize(&x), 9);
  x = N("3");
  EXPECT_EQ(BcdNormalize(&x), 0);
  EXPECT_EQ(Hex(x), Hex(N("3")));
}

}}  // namespace
