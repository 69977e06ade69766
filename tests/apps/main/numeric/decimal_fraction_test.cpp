// Fractions of decimals: the split of one decimal, and through the engine,
// against exact rational arithmetic.
#include "apps/main/numeric/decimal_fraction.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cas/core/approximation.h"
#include "cas/engine_fixture.h"
#include "cas/number_test_util.h"
#include "decimal_text.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;

// Turns decimals back into fractions and checks them against exact rationals from GMP. One decimal
// is first split directly with BcdToFraction15; then CasDecimalToFraction runs in the engine, with
// and without an approximator set. Exact reads a decimal's digits as a rational and Convergents
// lists its continued fraction, and an engine result has to be close to the first and a member of
// the second. The approximator is a setting of the engine, so each engine test sets it before
// converting.
std::string Text(const DecimalNumber& x) {
  char out[64];
  BcdToTextStandard(&x, out);
  return out;
}

// Whole part and fraction both carry the sign, so that they add up to x: -2.5 is -2 and -1/2.
struct SplitCase {
  const char* x;
  const char* whole;
  const char* numerator;
  const char* denominator;
};

TEST(DecimalFractionTest, SplitsIntoIntegerPartAndFraction) {
  const SplitCase cases[] = {
      {"0.333333333333333", "0", "1", "3"},
      {"-2.5", "-2", "-1", "2"},
      {"7", "7", "0", "1"},
      {"0.142857142857143", "0", "1", "7"},
      {"12.375", "12", "3", "8"},
  };
  for (const SplitCase& c : cases) {
    DecimalNumber x = DecimalFromText(c.x), n, d;
    // The split works in place: x goes in as the decimal and comes out as its integer part.
    ASSERT_EQ(BcdToFraction15(&x, &n, &d), 0) << c.x;
    // The expected text takes the same way through parser and formatter, so the table does not
    // depend on how numbers are printed.
    EXPECT_EQ(Text(x), Text(DecimalFromText(c.whole))) << c.x;
    EXPECT_EQ(Text(n), Text(DecimalFromText(c.numerator))) << c.x;
    EXPECT_EQ(Text(d), Text(DecimalFromText(c.denominator))) << c.x;
  }
}

TEST(DecimalFractionTest, NoShortFractionIsReported) {
  DecimalNumber x, n, d;
  BcdFromInt(-20, &x);
  BcdPow10(&x);  // 1E-20: its reciprocal alone has 21 digits
  EXPECT_EQ(BcdToFraction15(&x, &n, &d), 18);
  // The code is also left in x, so a caller that drops the return value still sees the failure.
  EXPECT_EQ(BcdGetError(&x), 18);
}

// The exact value of a decimal's digits.
mpq_class Exact(const DecimalNumber& x) {
  DecimalDigits digits;
  BcdUnpackDigits(&x, &digits);
  mpz_class m = 0;
  for (int i = 0; i < 15; ++i) m = m * 10 + digits.digits[i];
  mpz_class scale;
  // The 15 digits are read as one integer m, so the value is m * 10^(exponent - 14). For 0.75, m
  // is 750000000000000 and the exponent -1, giving m / 10^15 = 3/4.
  const int e = digits.exponent - 14;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(e < 0 ? -e : e));
  mpq_class v = e < 0 ? mpq_class(m, scale) : mpq_class(m * scale);
  // GMP does not reduce a fraction built from two integers, and its comparisons expect reduced
  // ones.
  v.canonicalize();
  // Negation yields an expression object, so it is converted to give both branches one type.
  return digits.negative ? mpq_class(-v) : v;
}

// Each step takes the integer part a and forms h = a * h(-1) + h(-2), and k likewise. For 3/4 the
// parts 0, 1, 3 give 0/1, 1/1, 3/4.
std::vector<mpq_class> Convergents(mpq_class v) {
  std::vector<mpq_class> out;
  mpz_class h0 = 1, h1 = 0, k0 = 0, k1 = 1;  // h(-1), h(-2), k(-1), k(-2)
  for (int i = 0; i < 80; ++i) {
    mpz_class a;
    mpz_fdiv_q(a.get_mpz_t(), v.get_num_mpz_t(), v.get_den_mpz_t());
    const mpz_class h = a * h0 + h1, k = a * k0 + k1;
    out.emplace_back(h, k);
    out.back().canonicalize();
    h1 = h0, h0 = h, k1 = k0, k0 = k;
    v -= a;
    // The expansion of a rational ends here; going on would divide by zero.
    if (v == 0) break;
    v = 1 / v;
  }
  return out;
}

class DecimalFractionEngineTest : public EngineTest {};

TEST_F(DecimalFractionEngineTest, EngineFractionsAgreeAndAreConvergents) {
  // A fixed seed, so that a failure comes back on the next run.
  std::mt19937_64 random(20261212);
  for (int round = 0; round < 300; ++round) {
    // A small fraction's decimal, or 15 random digits.
    std::string text;
    if (round % 2 == 0) {
      const long p = 1 + static_cast<long>(random() % 999), q = 2 + static_cast<long>(random() % 9999);
      char buffer[64];
      // One digit before the point and 14 after it make the 15 digits that a decimal holds.
      std::snprintf(buffer, sizeof buffer, "%.14Le", static_cast<long double>(p) / q);
      text = buffer;
      for (char& ch : text)
        if (ch == 'e') ch = 'E';
    } else {
      text = "0.";
      // The first digit is not 0, so all 15 count and the value, a divisor further down, is never
      // zero.
      for (int i = 0; i < 15; ++i) text += static_cast<char>('0' + (i == 0 ? 1 + random() % 9 : random() % 10));
    }
    const DecimalNumber x = DecimalFromText(text.c_str());
    CasSetFractionApproximator(BcdToFraction);
    ExprNode* result = nullptr;
    ASSERT_EQ(Run([&] { result = CasDecimalToFraction(CasDecimalLeaf(x)); }), 0) << text;
    // p / q can be whole, as in 10 / 5, and the result is then an integer node rather than a
    // fraction with two arguments.
    ASSERT_TRUE(result->op == kOpFraction || result->op == kOpInteger) << text;
    mpq_class got = result->op == kOpInteger
                        ? mpq_class(mpz_class(IntText(result)))
                        : mpq_class(mpz_class(IntText(CasGetArg(result, 0))), mpz_class(IntText(CasGetArg(result, 1))));
    const mpq_class exact = Exact(x);
    mpq_class relative = (got - exact) / exact;
    if (relative < 0) relative = -relative;
    // Rounding p / q to 15 digits shifts it by up to 5E-15 of its value, so 1E-14 lets the short
    // fraction pass.
    EXPECT_LE(relative, mpq_class(1, 100000000000000)) << text;
    // The decimal taken exactly is accepted too, even if the expansion was cut off at 80 terms.
    bool convergent = got == exact;
    for (const mpq_class& c : Convergents(exact)) convergent = convergent || c == got;
    EXPECT_TRUE(convergent) << text << " gave " << got.get_str();
  }
}

TEST_F(DecimalFractionEngineTest, WithoutTheApproximatorDigitsAreTakenExactly) {
  CasSetFractionApproximator(nullptr);
  ASSERT_EQ(Run([] {
              ExprNode* r = CasDecimalToFraction(CasDecimalLeaf(DecimalFromText("0.333333333333333")));
              // Inside the lambda a failed assertion leaves only the lambda, not the test.
              ASSERT_EQ(r->op, kOpFraction);
              // The numerator has neither 2 nor 5 as a factor, so nothing cancels against 10^15.
              EXPECT_EQ(IntText(CasGetArg(r, 0)), "333333333333333");
              EXPECT_EQ(IntText(CasGetArg(r, 1)), "1000000000000000");
            }),
            0);
}

}}  // namespace
