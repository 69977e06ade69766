// Decimal rounding and conversions: golden digits of the built-in backend, range checks, unpacking.
#include "numtext/decimal_round.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

// Checks rounding, splitting into parts, integer conversion and digit unpacking. The golden table
// runs on the built-in backend alone, through this fixture; the hand-written cases use the
// parameterised fixture below and so run once for each backend with the same expectations. Most
// functions work in place, so a test reloads its number before each call, and failures are checked
// both in the return code and in what is left in the operand or output.
class DecimalRound : public ::testing::Test {
 protected:
  void SetUp() override { BcdResetBackend(); }
};

// The rounding rules, their range checks and special kinds hold on every backend.
class DecimalRoundOnBackend : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    BcdResetBackend();
    BcdSelectBackend(GetParam());
  }
  void TearDown() override { BcdResetBackend(); }
};
// Every TEST_P in this file runs twice, once with each value; a further backend would be covered
// by adding it here.
INSTANTIATE_TEST_SUITE_P(Backends, DecimalRoundOnBackend, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

TEST_F(DecimalRound, GoldenTableOnBuiltinBackend) {
  // The integer argument is used by the digit-count roundings and the integer sources; the other
  // entries ignore it.
  const std::map<std::string, std::function<uint16_t(DecimalNumber*, int)>> ops = {
      {"intpart", [](DecimalNumber* x, int) { return BcdIntPart(x); }},
      {"fracpart", [](DecimalNumber* x, int) { return BcdFracPart(x); }},
      {"floor", [](DecimalNumber* x, int) { return BcdFloor(x); }},
      {"round", [](DecimalNumber* x, int) { return BcdRound(x); }},
      {"roundsig", [](DecimalNumber* x, int n) { return BcdRoundSignificant(x, static_cast<uint16_t>(n)); }},
      {"roundsigup", [](DecimalNumber* x, int n) { return BcdRoundSignificantUp(x, static_cast<uint16_t>(n)); }},
      {"fromshort", [](DecimalNumber* x, int n) { return BcdFromShort(static_cast<int16_t>(n), x); }},
      {"fromint", [](DecimalNumber* x, int n) { return BcdFromInt(n, x); }},
  };
  const auto rows = ReadGolden("decimal_round.txt");
  // Guards against an absent or shortened table, which would otherwise pass with few or no rows.
  ASSERT_GT(rows.size(), 50u);
  for (const auto& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line) + ":" + row.comment);
    const auto& f = row.fields;
    // For fromshort and fromint this operand is merely overwritten, as their input is the integer
    // field.
    DecimalNumber x = FromHex12(f[2]);
    EXPECT_EQ(ops.at(f[0])(&x, f[1] == "-" ? 0 : std::stoi(f[1])), std::stoi(f[4]));
    EXPECT_EQ(Hex(x), f[5]);
  }
}

// The rows separate three rules on negative numbers: the integer part drops the fraction (-2.7 to
// -2), floor goes down (-2.2 to -3), and round takes a half away from zero (-2.5 to -3, 2.5 to 3).
// The fraction keeps the sign of the number.
TEST_P(DecimalRoundOnBackend, PartsAndRoundingOfNegativeNumbers) {
  struct Row {
    const char* x;
    const char* int_part;
    const char* frac_part;
    const char* floor;
    const char* round;
  } rows[] = {
      {"-2.7", "-2", "-0.7", "-3", "-3"}, {"-2.2", "-2", "-0.2", "-3", "-2"}, {"-2.5", "-2", "-0.5", "-3", "-3"},
      {"2.5", "2", "0.5", "2", "3"},      {"7", "7", "0", "7", "7"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x);
    DecimalNumber x = N(r.x);
    BcdIntPart(&x);
    EXPECT_EQ(Hex(x), Hex(N(r.int_part)));
    x = N(r.x);
    BcdFracPart(&x);
    EXPECT_EQ(Hex(x), Hex(N(r.frac_part)));
    x = N(r.x);
    BcdFloor(&x);
    EXPECT_EQ(Hex(x), Hex(N(r.floor)));
    x = N(r.x);
    BcdRound(&x);
    EXPECT_EQ(Hex(x), Hex(N(r.round)));
  }
}

TEST_P(DecimalRoundOnBackend, SpecialKindsAndDigitCounts) {
  DecimalNumber x = Inf();
  // Infinity is treated differently by function: the integer part returns 0 and leaves undefined,
  // while round returns 8 and stores error 8.
  EXPECT_EQ(BcdIntPart(&x), 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalUndefined);
  x = Inf();
  EXPECT_EQ(BcdRound(&x), 8);
  EXPECT_EQ(BcdGetError(&x), 8);
  x = Tagged(0x90);
  EXPECT_EQ(BcdFloor(&x), 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalUndefined);
  x = Err(3);
  // An operand that is already an error passes its own code through.
  EXPECT_EQ(BcdFracPart(&x), 3);
  // Digit counts of 0 and 16 are refused with code 16, but a zero operand returns 0 and stays zero
  // whatever the count.
  for (uint16_t n : {0, 16}) {
    x = N("1.5");
    EXPECT_EQ(BcdRoundSignificant(&x, n), 16);
    x = DecimalNumber{};
    EXPECT_EQ(BcdRoundSignificant(&x, n), 0);
    EXPECT_EQ(Hex(x), Hex(DecimalNumber{}));
  }
  x = Inf(true);
  EXPECT_EQ(BcdRoundSignificantUp(&x, 3), 8);
  const DecimalNumber three = N("3"), three_half = N("3.5"), pinf = Inf();
  EXPECT_EQ(BcdHasFraction(&three), 0);
  EXPECT_EQ(BcdHasFraction(&three_half), 1);
  EXPECT_EQ(BcdHasFraction(&pinf), 0);
}

TEST_P(DecimalRoundOnBackend, IntegerConversionsCheckTheirRange) {
  // The range is checked before the fraction is dropped: 32767.5 is refused although it would cut
  // to 32767, while -32767.9 is inside and gives -32767. An out of 99 is the preset, so those rows
  // require an untouched output.
  struct Row {
    DecimalNumber x;
    uint16_t code;
    int16_t out;
  } shorts[] = {
      {N("32768"), 16, 99},       {N("32767.5"), 16, 99}, {N("-32768.5"), 16, 99}, {N("-32768"), 0, -32768},
      {N("-32767.9"), 0, -32767}, {N("32767"), 0, 32767}, {Tagged(0x90), 8, 99},   {Inf(), 8, 99},
      {Err(17), 17, 99},          {N("0.5"), 0, 0},
  };
  for (const auto& r : shorts) {
    SCOPED_TRACE(Hex(r.x));
    const DecimalNumber before = r.x;
    int16_t out = 99;
    EXPECT_EQ(BcdToShort(&r.x, &out), r.code);
    EXPECT_EQ(out, r.out);
    // Conversion only reads its operand; it must be unchanged even when the call fails.
    EXPECT_EQ(Hex(r.x), Hex(before));
  }
  int32_t out = 7;
  const DecimalNumber big = N("2147483648"), low = N("-2147483648"), max = N("2147483647.9");
  EXPECT_EQ(BcdToInt(&big, &out), 16);
  EXPECT_EQ(out, 7);
  // As with shorts, 2147483647.9 lies above the largest integer and is refused before truncation.
  EXPECT_EQ(BcdToInt(&max, &out), 16);
  EXPECT_EQ(BcdToInt(&low, &out), 0);
  EXPECT_EQ(out, INT32_MIN);
}

TEST_P(DecimalRoundOnBackend, UnpackDigits) {
  DecimalDigits d;
  const DecimalNumber x = N("-0.05");
  ASSERT_EQ(BcdUnpackDigits(&x, &d), 0);
  // -0.05 is -5e-2, so the exponent belongs to the first significant digit and digits[0] is 5,
  // with no leading zeros.
  EXPECT_EQ(d.exponent, -2);
  EXPECT_EQ(d.negative, 1);
  EXPECT_EQ(d.digits[0], 5);
  EXPECT_EQ(d.digits[1], 0);
  const DecimalNumber y = N("123.456789012345");
  ASSERT_EQ(BcdUnpackDigits(&y, &d), 0);
  EXPECT_EQ(d.exponent, 2);
  EXPECT_EQ(d.negative, 0);
  // Index 14 is the fifteenth and last digit of a full-length number.
  EXPECT_EQ(d.digits[14], 5);
  const DecimalNumber zero{};
  // The filler proves that unpacking zero writes the fields instead of relying on a cleared
  // struct.
  std::memset(&d, 0xAB, sizeof d);
  ASSERT_EQ(BcdUnpackDigits(&zero, &d), 0);
  EXPECT_EQ(d.exponent, 0);
  EXPECT_EQ(d.digits[0], 0);
  const DecimalNumber inf = Inf();
  d.exponent = 77;
  // A value that is not finite returns 1 and leaves the exponent as the caller had it.
  EXPECT_EQ(BcdUnpackDigits(&inf, &d), 1);
  EXPECT_EQ(d.exponent, 77);
}

}}  // namespace
