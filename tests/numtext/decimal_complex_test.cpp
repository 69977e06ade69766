// Complex and wide operations: exact answers from an independent table, special parts, wide rules.
#include "numtext/decimal_complex.h"

#include <gtest/gtest.h>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_test_util.h"
#include "numtext/decimal_wide.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

// Replays a table of complex operations on operands built from raw bytes, then pins hand-written
// cases for error codes, infinities, extreme magnitudes and the wide type. Results are compared as
// hex of their stored bytes, so a numerically equal value in another encoding fails. Operations
// overwrite their first operand, so a case either reassigns it or deliberately goes on from the
// previous result. Resetting the backend before each test keeps an earlier selection from changing
// the answers.
class DecimalComplex : public ::testing::Test {
 protected:
  void SetUp() override { BcdResetBackend(); }
};

// Expects 48 hex characters: 24 for the 12 bytes of the real part, then 24 for the imaginary part.
ComplexDecimal C(const std::string& hex) {
  ComplexDecimal z{};
  FromHex(hex.substr(0, 24), z.re.bytes, 12);
  FromHex(hex.substr(24, 24), z.im.bytes, 12);
  return z;
}
ComplexDecimal C(const char* re, const char* im) { return ComplexDecimal{N(re), N(im)}; }

WideDecimal WideDigit(int n);

TEST_F(DecimalComplex, GoldenTable) {
  const auto rows = ReadGolden("decimal_complex.txt");
  ASSERT_GT(rows.size(), 15u);
  for (const auto& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line) + ":" + row.comment);
    const auto& f = row.fields;
    ComplexDecimal z = C(f[2]);
    // A dash marks a row with one operand; the zero put in its place is never passed on.
    const ComplexDecimal w = f[3] == "-" ? ComplexDecimal{} : C(f[3]);
    uint16_t code = 0;
    if (f[0] == "cadd") code = BcdComplexAdd(&z, &w);
    if (f[0] == "csub") code = BcdComplexSubtract(&z, &w);
    if (f[0] == "cmul") code = BcdComplexMultiply(&z, &w);
    if (f[0] == "cdiv") code = BcdComplexDivide(&z, &w);
    if (f[0] == "cabs") code = BcdComplexAbs(&z);
    // The second field is parsed only here, as the mode of the square root.
    if (f[0] == "csqrt") code = BcdComplexSqrt(&z, std::stoi(f[1]));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Hex(z), f[4]);
  }
}

TEST_F(DecimalComplex, SpecialPartsAndModes) {
  // An error in the imaginary part alone is returned and also lands in the real part of the
  // result.
  ComplexDecimal z{N("1"), Err(17)};
  const ComplexDecimal w = C("2", "3");
  EXPECT_EQ(BcdComplexAdd(&z, &w), 17);
  EXPECT_EQ(Hex(z.re), Hex(Err(17)));

  z = ComplexDecimal{Inf(), N("1")};
  EXPECT_EQ(BcdComplexAbs(&z), 0);
  EXPECT_EQ(BcdClassify(&z.re), kDecimalPlusInfinity);
  EXPECT_EQ(Hex(z.im), Hex(DecimalNumber{}));

  z = ComplexDecimal{Tagged(0x80), N("1")};
  EXPECT_EQ(BcdComplexAbs(&z), 0);
  EXPECT_EQ(BcdClassify(&z.re), kDecimalUndefined);

  // Mode 1 refuses with 17 any root that is not real, for 1+i and for -4 alike; mode 0 answers 2i
  // for -4.
  z = C("1", "1");
  EXPECT_EQ(BcdComplexSqrt(&z, 1), 17);
  z = C("-4", "0");
  EXPECT_EQ(BcdComplexSqrt(&z, 1), 17);
  z = C("-4", "0");
  EXPECT_EQ(BcdComplexSqrt(&z, 0), 0);
  EXPECT_EQ(Hex(z), Hex(C("0", "2")));

  // A zero divisor goes to the backend, which makes the quotient undefined.
  z = C("1", "1");
  const ComplexDecimal zero{};
  BcdComplexDivide(&z, &zero);
  EXPECT_EQ(BcdClassify(&z.re), kDecimalUndefined);

  z = C("1", "0");
  // The answer is not a boolean: 1 means real, 2 complex, and 0xF0 an error in a part, so test it
  // against 1.
  EXPECT_EQ(BcdComplexIsReal(&z), 1);
  z = C("1", "2");
  EXPECT_EQ(BcdComplexIsReal(&z), 2);
  z = ComplexDecimal{N("1"), Err(9)};
  EXPECT_EQ(BcdComplexIsReal(&z), 0xF0);
}

TEST_F(DecimalComplex, ScaledPathsKeepExtremeMagnitudes) {
  // |3e-200 + 4e-200 i| and the quotient of huge parts stay within range.
  ComplexDecimal z = C("3e-200", "4e-200");
  // Squaring 3e-200 directly gives 9e-400, which a double flushes to zero, so the modulus must be
  // scaled first.
  EXPECT_EQ(BcdComplexAbs(&z), 0);
  EXPECT_EQ(Hex(z.re), Hex(N("5e-200")));
  z = C("1e300", "1e300");
  const ComplexDecimal w = C("1e300", "1e300");
  EXPECT_EQ(BcdComplexDivide(&z, &w), 0);
  EXPECT_EQ(Hex(z), Hex(C("1", "0")));
  z = C("4e250", "0");
  EXPECT_EQ(BcdComplexSqrt(&z, 0), 0);
  EXPECT_EQ(Hex(z.re), Hex(N("2e125")));
  // The modulus is 5e200, so the real part is sqrt((5e200 - 3e200) / 2) = 1e100 and the imaginary
  // part 4e200 / 2e100 = 2e100.
  z = C("-3e200", "4e200");
  EXPECT_EQ(BcdComplexSqrt(&z, 0), 0);
  EXPECT_EQ(Hex(z), Hex(C("1e100", "2e100")));
}

TEST_F(DecimalComplex, WideOperationsApplyTheSpecialRules) {
  WideDecimal a{}, b{};
  BcdWideSetPlusInfinity(&a);
  BcdWideSetMinusInfinity(&b);
  EXPECT_EQ(BcdWideAdd(&a, &b), 0);
  EXPECT_EQ(BcdPrimWideClassify(&a), kDecimalUndefined);
  a = WideDigit(7);
  EXPECT_EQ(BcdWideDivide(&a, &b), 0);
  EXPECT_EQ(Hex(a), Hex(WideDecimal{}));
  BcdWideSetMinusInfinity(&a);
  const WideDecimal three = WideDigit(3);
  EXPECT_EQ(BcdWideMultiply(&a, &three), 0);
  EXPECT_EQ(BcdPrimWideClassify(&a), kDecimalMinusInfinity);
  // Multiplying an infinity by 3 keeps it, but scaling it by a power of ten is an error, both
  // returned and stored.
  EXPECT_EQ(BcdWideScale10(&a, 2), 8);
  EXPECT_EQ(BcdPrimWideErrorCode(&a), 8);
  WideDecimal e{};
  BcdWideSetError(17, &e);
  a = WideDigit(2);
  EXPECT_EQ(BcdWideSubtract(&a, &e), 17);
  EXPECT_EQ(Hex(a), Hex(e));
  a = WideDigit(4);
  // The exponent word sits low byte first in bytes 12 and 13; adding 0x5000 makes the 4 negative,
  // which the root refuses.
  uint16_t word = static_cast<uint16_t>(a.bytes[12] | a.bytes[13] << 8) + 0x5000;
  a.bytes[12] = static_cast<uint8_t>(word);
  a.bytes[13] = static_cast<uint8_t>(word >> 8);
  EXPECT_EQ(BcdWideSqrt(&a), 17);
  a = WideDigit(9);
  EXPECT_EQ(BcdWideSqrt(&a), 0);
  EXPECT_EQ(Hex(a), Hex(WideDigit(3)));
  a = WideDigit(5);
  EXPECT_EQ(BcdWideSquare(&a), 0);
  // A finite 25 scaled past the range becomes infinity with code 0, not an error.
  EXPECT_EQ(BcdWideScale10(&a, 2000), 0);
  EXPECT_EQ(BcdPrimWideClassify(&a), kDecimalPlusInfinity);
}

WideDecimal WideDigit(int n) {
  WideDecimal w{};
  BcdWideFromDigit(&w, n);
  return w;
}

}}  // namespace
