// The decimal value layer: operators, guarded functions with their
// tolerances, rounding to digits and saturating conversions.
#include "numtext/decimal_value.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "numtext/decimal_backend.h"
#include "numtext/number_text.h"

namespace { inline namespace TLX_UNITY_ID {

// The guarded-function cases compare values as 12 raw bytes, which relies on this size and on the
// type being plain data.
static_assert(sizeof(DecimalNumber) == 12 && std::is_trivially_copyable_v<DecimalNumber>);

DecimalNumber N(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}
// The return value is a std::string built from the buffer before the buffer goes out of scope.
std::string S(const DecimalNumber& x) {
  char out[kNumTextStandardSize];
  BcdToTextStandard(&x, out);
  return out;
}
// In these tests kind 2 is plus infinity, 3 is minus infinity and 5 is undefined.
DecimalNumber Kind(int kind) { return DecimalNumber().SetKind(kind); }

class DecimalValue : public ::testing::Test {
 protected:
  // Backend selection is shared state, so each test begins from a reset and does not depend on
  // what ran before it.
  void SetUp() override { BcdResetBackend(); }
};

// The cases sit on both sides of each tolerance. A divisor of -1e-11 counts as zero but keeps its
// sign, giving minus infinity, while 1e-10 divides normally to 10000000000. An acos operand 5e-11
// above 1 is taken as 1 and gives 0, while one 1e-7 above is undefined.
TEST_F(DecimalValue, GuardedFunctions) {
  const DecimalNumber plusInf = Kind(2), minusInf = Kind(3), undefined = Kind(5);
  const struct {
    const char* what;
    DecimalNumber got, want;
  } cases[] = {
      {"1 / 0", DecDivideSafe(N("1"), N("0")), plusInf},
      {"1 / -1e-11", DecDivideSafe(N("1"), N("-0.00000000001")), minusInf},
      {"1 / 1e-10", DecDivideSafe(N("1"), N("0.0000000001")), N("10000000000")},
      {"ln 0", DecLnSafe(N("0")), minusInf},
      {"ln -1", DecLnSafe(N("-1")), undefined},
      {"sqrt 1e-16", DecSqrtSafe(N("0.0000000000000001")), N("0")},
      {"sqrt -4", DecSqrtSafe(N("-4")), undefined},
      {"0 * inf", DecMultiplySpecial(N("0"), plusInf), undefined},
      {"-2 * inf", DecMultiplySpecial(N("-2"), plusInf), minusInf},
      {"-inf * -3", DecMultiplySpecial(minusInf, N("-3")), plusInf},
      {"acos 1.00000000005", DecAcosSafe(N("1.00000000005")), N("0")},
      {"acos 1.0000001", DecAcosSafe(N("1.0000001")), undefined},
      {"acos -1", DecAcosSafe(N("-1")), DecPi()},
      {"asin -1", DecAsinSafe(N("-1")), DecHalfPi().UnaryMinus()},
      {"atan inf", DecAtanFinite(plusInf), DecHalfPi()},
      {"sin inf", DecSinFinite(plusInf), undefined},
      {"reciprocal of inf", plusInf.SafeReciprocal(), N("0")},
      {"floor -2.5", DecFloor(N("-2.5")), N("-3")},
      {"ceil 2.5", DecCeil(N("2.5")), N("3")},
      {"ceil -2.5", DecCeil(N("-2.5")), N("-2")},
      {"max", DecMax(N("2"), N("3")), N("3")},
      {"min", DecMin(N("2"), N("3")), N("2")},
  };
  for (const auto& c : cases) {
    // Bytes are compared instead of using ==, since undefined is not equal to itself and those
    // cases could never pass. The length 12 is given explicitly because the bytes may contain
    // zeros.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.got.bytes), 12),
              std::string(reinterpret_cast<const char*>(c.want.bytes), 12))
        << c.what << ": " << S(c.got) << " vs " << S(c.want);
  }
}

// The count covers significant digits, but the integer part is kept whole even when it is longer:
// 12345.6 to 4 digits gives 12346, not 12350. Zeros after the point that precede the first digit
// do not count, so -0.004567 to 2 digits gives -0.0046.
TEST_F(DecimalValue, RoundsToDigitsWithoutTouchingTheIntegerPart) {
  const struct {
    const char* in;
    int digits;
    const char* out;
  } cases[] = {
      {"123.456", 4, "123.5"}, {"123.0456", 4, "123"}, {"12345.6", 4, "12346"},
      {"-0.004567", 2, "-0.0046"}, {"2.5", 1, "3"}, {"7", 3, "7"}, {"0.1234", 2, "0.12"},
  };
  for (const auto& c : cases) EXPECT_EQ(S(DecRoundToDigits(N(c.in), c.digits)), S(N(c.out))) << c.in;
  EXPECT_EQ(S(DecRoundToDigits(Kind(2), 3)), S(Kind(2)));
}

TEST_F(DecimalValue, ComparisonsAndOperators) {
  const DecimalNumber undefined = Kind(5), one(1), two(2);
  // The operators treat undefined like a NaN: it is unequal to itself and has no order against a
  // number. DecNotEqual departs from operator != here and returns false for two undefined values,
  // so the two are not interchangeable.
  EXPECT_FALSE(undefined == undefined);
  EXPECT_TRUE(undefined != undefined);
  EXPECT_FALSE(DecNotEqual(undefined, undefined));
  EXPECT_TRUE(one == DecimalNumber(1));
  EXPECT_TRUE(one < two && two > one && one <= one && two >= one);
  EXPECT_FALSE(undefined < one || undefined > one || undefined <= one);
  EXPECT_TRUE(DecLessInt(one, 2) && DecIntGreater(3, two) && DecEqualInt(two, 2) && DecNotEqualInt(two, 3));
  DecimalNumber a(5);
  // Adding and subtracting in place return 1 rather than the object, while *= and /= return the
  // object itself. The value of a runs 5, 6, 5, 10, 5.
  EXPECT_EQ(a += one, 1);
  EXPECT_EQ(a -= one, 1);
  DecimalNumber& same = (a *= two);
  EXPECT_EQ(&same, &a);
  EXPECT_EQ(&(a /= two), &a);
  EXPECT_TRUE(a == DecimalNumber(5));
  // The post-increment returns the old 5 and leaves 6; the pre-decrement below returns the new 5.
  EXPECT_TRUE(DecPostIncrement(a) == DecimalNumber(5));
  EXPECT_TRUE(a == DecimalNumber(6));
  EXPECT_TRUE(DecPreDecrement(a) == DecimalNumber(5));
  EXPECT_TRUE(one + two == DecimalNumber(3) && two - one == one && two * two == DecimalNumber(4));
  EXPECT_TRUE(DecIntDivide(1, DecimalNumber(4)) == N("0.25"));
  EXPECT_EQ(DecLogicalAnd(one, DecimalNumber()), 0);
  EXPECT_EQ(DecLogicalOr(one, DecimalNumber()), 1);
  EXPECT_EQ(DecLogicalNot(DecimalNumber()), 1);
  EXPECT_EQ(DecLogicalAnd(Kind(5), one), 1);  // only zero is false
}

TEST_F(DecimalValue, PredicatesAndConversions) {
  EXPECT_TRUE(N("9999999").IsBelowLimit());
  EXPECT_FALSE(N("10000000").IsBelowLimit());
  EXPECT_FALSE(Kind(2).IsBelowLimit());
  // The limits are not alike: the 32-bit lower limit is 0x80000001, which is -2147483647 and so
  // one above the smallest int, whereas the 16-bit one goes down to the full -32768.
  EXPECT_EQ(N("3000000000").ToIntSaturated(), 0x7FFFFFFF);
  EXPECT_EQ(N("-3000000000").ToIntSaturated(), static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(N("-40000").ToShortSaturated(), -32768);
  EXPECT_EQ(N("40000").ToShortSaturated(), 32767);
  EXPECT_EQ(N("-123").ToShortSaturated(), -123);
  // Beyond the 32-bit range DecToInt saturates rather than leaving no value.
  EXPECT_EQ(DecToInt(N("5000000000")), 0x7FFFFFFF);
  EXPECT_EQ(DecToInt(N("42")), 42);
  // Undefined becomes 0, so a caller cannot tell it from a real zero by the result.
  EXPECT_EQ(DecToInt(Kind(5)), 0);
  EXPECT_TRUE(Kind(3).IsNegative());
  EXPECT_TRUE(N("-1").IsNegative());
  // Special covers undefined but not plus infinity, so code that must catch infinities needs
  // another test.
  EXPECT_TRUE(Kind(5).IsSpecial());
  EXPECT_FALSE(Kind(2).IsSpecial());
  // The bound lies between these two values: 1e-11 is near zero and 1e-10 is not, in line with the
  // divisors of the guarded division.
  EXPECT_TRUE(DecIsNearZero(N("0.00000000001")));
  EXPECT_FALSE(DecIsNearZero(N("0.0000000001")));
  EXPECT_EQ(DecClassifyQuick(Kind(3)), 3);
  EXPECT_EQ(DecClassifyDirect(Kind(5)), 5);
  EXPECT_EQ(DecSignAsInt(N("-2")), -1);
  EXPECT_EQ(DecSignAsInt(N("0")), 0);
}

}}  // namespace
