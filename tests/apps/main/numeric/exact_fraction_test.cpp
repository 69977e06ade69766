// Exact decimal fractions and their complex pairs.
#include "apps/main/numeric/exact_fraction.h"

#include "numeric_test_util.h"
#include "storage/mcs_element.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

using ExactFractionTest = NumericTest;

// Builds fractions from decimals, calculates with them singly and as complex pairs, and stores
// them in matrix elements. The operations work in place on their first operand. A result that fits
// stays a reduced numerator and denominator with flag 0; otherwise it becomes a decimal over 1
// with a nonzero flag. The text form joins value and flag, with " dec" for the second kind, so one
// comparison checks both.
std::string FracText(const DecimalFraction& f) {
  return Text(FracNumerator(&f)) + "/" + Text(f.denominator) + (FracGetExactFlag(&f) == 0 ? "" : " dec");
}

// The return code is dropped on purpose: a value such as 1E20 has no exact form and is wanted here
// as a decimal over 1.
DecimalFraction F(const char* text) {
  DecimalFraction f;
  const DecimalNumber x = D(text);
  FracFromDecimal(&x, &f);
  return f;
}

TEST_F(ExactFractionTest, FromDecimals) {
  // Code 18 goes together with the decimal form and is no failure: f is still filled in. A sign
  // goes to the numerator, and zero is 0/1.
  struct Case {
    const char* x;
    uint16_t code;
    const char* want;
  } cases[] = {
      {"0.75", 0, "3/4"},       {"2.5", 0, "5/2"},          {"-0.5", 0, "-1/2"}, {"0", 0, "0/1"},
      {"1E13", 18, "1E13/1 dec"}, {"1E-14", 18, "1E-14/1 dec"}, {"12", 0, "12/1"},
  };
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    for (const Case& c : cases) {
      DecimalFraction f;
      const DecimalNumber x = D(c.x);
      EXPECT_EQ(FracFromDecimal(&x, &f), c.code) << c.x;
      std::string want = c.want;
      // Expected texts with an exponent are rebuilt by the formatter, so the table need not match
      // its spelling.
      if (want.find('E') != std::string::npos) want = Text(x) + "/1 dec";
      EXPECT_EQ(FracText(f), want) << c.x;
    }
  }
}

TEST_F(ExactFractionTest, ArithmeticStaysExactUntilItCannot) {
  // The 15-digit decimals are recognised as 1/3 and 1/6, so the sum is 3/6, reduced to 1/2.
  DecimalFraction a = F("0.333333333333333"), b = F("0.166666666666667");
  ASSERT_EQ(FracText(a), "1/3");
  ASSERT_EQ(FracText(b), "1/6");
  EXPECT_EQ(FracAdd(&a, &b), 0);
  EXPECT_EQ(FracText(a), "1/2");
  DecimalFraction unreduced;
  // Put together by hand, as F gives reduced fractions; dividing by the common factor 2 turns 2/4
  // into 1/2.
  unreduced.numerator = D("2");
  unreduced.denominator = D("4");
  FracSetExactFlag(&unreduced, 0);
  EXPECT_EQ(FracNormalize(&unreduced), 0);
  EXPECT_EQ(FracText(unreduced), "1/2");
  DecimalFraction big = F("99999999"), big2 = F("99999999");
  // The product is 9999999800000001, with 16 digits. The call still returns 0, so only the flag
  // tells that exactness was lost.
  EXPECT_EQ(FracMultiply(&big, &big2), 0);
  EXPECT_EQ(FracGetExactFlag(&big), 1) << "a numerator of 10^16 leaves the exact form";
  EXPECT_NEAR(ToDouble(FracNumerator(&big)), 9.9999998e15, 1e3);
  DecimalFraction one = F("1"), zero = F("0");
  // The code is 0 here as well; the caller has to look at the value to notice the division by
  // zero.
  EXPECT_EQ(FracDivide(&one, &zero), 0);
  EXPECT_EQ(BcdClassify(&one.numerator), kDecimalUndefined) << "an exact division by zero is undefined";
  // One operand in decimal form is enough to make the result decimal, though 0.5 itself is exactly
  // 1/2.
  DecimalFraction dec = F("1E20"), half = F("0.5");
  EXPECT_EQ(FracMultiply(&dec, &half), 0);
  EXPECT_EQ(FracText(dec), Text(D("5E19")) + "/1 dec");
}

TEST_F(ExactFractionTest, GcdTakesExactRemainders) {
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    // The quotient is 4999999999999.5. Rounded up to 5000000000000 it would leave the remainder
    // -1; taken exactly it leaves 1, and so does the gcd.
    DecimalNumber a = D("9999999999999");
    const DecimalNumber b = D("2");
    EXPECT_EQ(FracGcd(&a, &b), 0);
    EXPECT_EQ(Text(a), "1") << backend;
    a = D("12");
    const DecimalNumber c = D("18");
    // The result replaces the first argument, which may be the smaller one: 18 leaves 6 on
    // division by 12, and 6 divides 12.
    EXPECT_EQ(FracGcd(&a, &c), 0);
    EXPECT_EQ(Text(a), "6");
  }
}

TEST_F(ExactFractionTest, ComplexDivisionAndModulus) {
  ComplexFraction one{F("1"), F("0")}, twoI{F("0"), F("2")};
  EXPECT_EQ(CFracDivide(&one, &twoI), 0);
  EXPECT_EQ(FracText(one.re), "0/1");
  EXPECT_EQ(FracText(one.im), "-1/2");
  ComplexFraction z{F("1"), F("2")}, w{F("3"), F("4")};  // (1 + 2i) / (3 + 4i) = 11/25 + 2/25 i
  EXPECT_EQ(CFracDivide(&z, &w), 0);
  EXPECT_EQ(FracText(z.re), "11/25");
  EXPECT_EQ(FracText(z.im), "2/25");
  ComplexFraction p{F("3"), F("4")};
  // The modulus goes to the real part and the imaginary part becomes 0. It takes the root of 9 +
  // 16, which leaves the exact form even though 5 is whole.
  EXPECT_EQ(CFracAbs(&p), 0);
  EXPECT_EQ(FracText(p.re), "5/1 dec");
  EXPECT_EQ(FracText(p.im), "0/1");
  // With imaginary part 0 no root is needed, so the modulus only drops the sign and stays exact.
  ComplexFraction q{F("-0.666666666666667"), F("0")};
  EXPECT_EQ(CFracAbs(&q), 0);
  EXPECT_EQ(FracText(q.re), "2/3");
  ComplexFraction m{F("1"), F("2")}, n{F("3"), F("-1")};  // (1 + 2i)(3 - i) = 5 + 5i
  EXPECT_EQ(CFracMultiply(&m, &n), 0);
  EXPECT_EQ(FracText(m.re), "5/1");
  EXPECT_EQ(FracText(m.im), "5/1");
}

TEST_F(ExactFractionTest, ElementsKeepTheFlagInByteNine) {
  ASSERT_EQ(McsCreateMatrix("@APLWORK", "fm", 24, 1, 2, 6), kMcsOk);
  const ComplexFraction real{F("0.75"), F("0")}, complex{F("1.5"), F("-0.25")};
  EXPECT_EQ(CFracWriteElement("@APLWORK", "fm", 0, 0, 0, 0, &real), 0);
  EXPECT_EQ(CFracWriteElement("@APLWORK", "fm", 0, 0, 1, 0, &complex), 0);
  uint32_t size;
  uint8_t* address;
  uint8_t type;
  ComplexFraction r;
  ASSERT_EQ(CFracReadElement("@APLWORK", "fm", 0, 0, &size, &address, &type, &r), 0);
  EXPECT_EQ(size, 24u);
  EXPECT_EQ(address[9], 0) << "exact";
  EXPECT_EQ(FracText(r.re), "3/4");
  EXPECT_EQ(FracText(r.im), "0/1");
  ASSERT_EQ(CFracReadElement("@APLWORK", "fm", 0, 1, &size, &address, &type, &r), 0);
  // A complex value takes two fractions of 24 bytes each, real part first.
  EXPECT_EQ(size, 48u);
  EXPECT_EQ(FracText(r.im), "-1/4");
  DecimalFraction dec = F("1E20");
  const ComplexFraction decimal{dec, F("0")};
  // Overwrites the exact 3/4 in the first element, so the flag byte has to change from 0 to 1.
  EXPECT_EQ(CFracWriteElement("@APLWORK", "fm", 0, 0, 0, 0, &decimal), 0);
  ASSERT_EQ(CFracReadElement("@APLWORK", "fm", 0, 0, &size, &address, &type, &r), 0);
  EXPECT_EQ(address[9], 1) << "decimal form";
  // Elements of 12 bytes do not hold a fraction, and reading one as such is refused with code 25.
  ASSERT_EQ(McsCreateMatrix("@APLWORK", "rm", 12, 1, 1, 1), kMcsOk);
  EXPECT_EQ(CFracReadElement("@APLWORK", "rm", 0, 0, &size, &address, &type, &r), 25);
}

}}  // namespace
