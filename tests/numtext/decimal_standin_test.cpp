// Byte layouts and comparisons of the decimal operations the store relies on.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "numtext/decimal.h"

namespace {

// Builds small numbers with BcdFromDigit and BcdSetError and checks their raw bytes, then negation
// and ordering on them. Bytes copies the stored form into an array, so that whole numbers can be
// compared in one expectation.
std::array<uint8_t, 12> Bytes(const DecimalNumber& x) {
  std::array<uint8_t, 12> b{};
  std::memcpy(b.data(), x.bytes, 12);
  return b;
}

TEST(DecimalBasics, DigitsAndErrorsHaveTheirByteLayout) {
  DecimalNumber x;
  ASSERT_EQ(BcdFromDigit(&x, 0), 0);
  EXPECT_EQ(Bytes(x), (std::array<uint8_t, 12>{}));
  ASSERT_EQ(BcdFromDigit(&x, 10), 0);
  EXPECT_EQ(Bytes(x), (std::array<uint8_t, 12>{0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x10}));
  EXPECT_EQ(BcdSetError(31, &x), 31);
  EXPECT_EQ(x.bytes[0], 0xF0);
  EXPECT_EQ(x.bytes[10], 31);
  EXPECT_EQ(x.bytes[11], 0);
  EXPECT_EQ(BcdFromDigit(&x, 11), 16);
}

TEST(DecimalBasics, NegateAndCompareOrderNumbers) {
  DecimalNumber zero, two, minus_two, ten;
  BcdFromDigit(&zero, 0);
  BcdFromDigit(&two, 2);
  BcdFromDigit(&minus_two, 2);
  BcdFromDigit(&ten, 10);
  BcdNegate(&minus_two);
  EXPECT_EQ(minus_two.bytes[11], 0x60);
  // Compare answers with codes: 1 for equal, 2 for less, 4 for greater, and 240 when an operand is
  // an error, as in the last check.
  EXPECT_EQ(BcdCompare(&two, &ten), 2);
  EXPECT_EQ(BcdCompare(&ten, &two), 4);
  EXPECT_EQ(BcdCompare(&minus_two, &zero), 2);
  EXPECT_EQ(BcdCompare(&zero, &zero), 1);
  EXPECT_TRUE(minus_two < two);
  // Negating zero must leave all bytes zero, so that zero has a single stored form.
  BcdNegate(&zero);
  EXPECT_EQ(Bytes(zero), (std::array<uint8_t, 12>{}));
  DecimalNumber err;
  BcdSetError(8, &err);
  EXPECT_EQ(BcdCompare(&err, &two), 240);
}

}  // namespace
