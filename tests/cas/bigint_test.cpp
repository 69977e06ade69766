// Big integers: arithmetic of random operands against GMP, and the edge cases
// of signs, overflow, division by zero, powers, factorials, binomials and text.
#include <gmp.h>

#include <random>
#include <string>

#include "bigint_gmp.h"
#include "cas/core/bigint.h"
#include "cas/core/text_out.h"
#include "engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using bigint_gmp::FromMpz;
using bigint_gmp::ToMpz;

// Compares engine big integers with GMP on random operands, then pins down the edge cases by hand.
// A test puts the true result in want_ or want2_, computes the same thing in the engine inside
// Run, and passes both to ExpectValue, which also checks the stored form. Results above 254 bytes
// must carry the overflow kind, while errors such as division by zero come back as Run's code.
// Random rounds end with a reset of engine memory, since the operands and results are not freed
// one by one.
class BigIntTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // GMP reads this list up to the nullptr. A number added to the fixture has to join both this
    // list and the one in TearDown.
    mpz_inits(x_, y_, want_, want2_, got_, nullptr);
  }
  void TearDown() override {
    mpz_clears(x_, y_, want_, want2_, got_, nullptr);
    EngineTest::TearDown();
  }

  // Checks an ordinary result against want, or the overflow kind when want
  // needs more than 254 bytes.
  void ExpectValue(const BigInt* r, const mpz_t want, const char* what) {
    // Rounds the bit count up to whole bytes: 255 has 8 bits and takes 1 byte, 256 has 9 bits and
    // takes 2. The sign does not count.
    const size_t bytes = mpz_sgn(want) == 0 ? 1 : (mpz_sizeinbase(want, 2) + 7) / 8;
    if (bytes > 254) {
      EXPECT_EQ(BigIntKind(r), kBigIntOverflow) << what;
      return;
    }
    ASSERT_EQ(BigIntKind(r), 0) << what;
    // The highest byte must be nonzero unless it is the only one, so each value has a single
    // stored length.
    ASSERT_TRUE(r->length == 1 || r->Mag()[r->length - 1] != 0) << what << ": leading zero byte";
    // Overwrites got_, so want must never be got_ itself, or the comparison would always succeed.
    ToMpz(got_, r);
    EXPECT_EQ(mpz_cmp(got_, want), 0) << what << ": got " << mpz_get_str(nullptr, 16, got_) << " want "
                                      << mpz_get_str(nullptr, 16, want);
    // GMP has no negative zero, so the comparison above cannot see a sign bit left on a zero. It
    // has to be read from the engine's value.
    if (mpz_sgn(want) == 0) {
      EXPECT_FALSE(BigIntIsNegative(r)) << what << ": negative zero";
    }
  }

  // Gives out a signed value of at most 254 bytes, so an operand by itself never overflows. One
  // shape in eight is a single byte, one is two bytes, and one is all 0xFF to force long carries.
  // The top byte may come out zero, making the value shorter than the length picked, and the value
  // itself may be zero.
  void Random(mpz_t out, std::mt19937& rng) {
    std::uniform_int_distribution<int> lengthPick(1, 254);
    const int shape = static_cast<int>(rng() % 8);
    const int length = shape == 0 ? 1 : shape == 1 ? 2 : lengthPick(rng);
    uint8_t bytes[254];
    for (int i = 0; i < length; ++i) bytes[i] = shape == 2 ? 0xFF : static_cast<uint8_t>(rng());
    mpz_import(out, static_cast<size_t>(length), -1, 1, 0, 0, bytes);
    if (rng() % 2) mpz_neg(out, out);
  }

  mpz_t x_, y_, want_, want2_, got_;
};

TEST_F(BigIntTest, RandomOperandsAgreeWithGmp) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 3000; ++round) {
    Random(x_, rng);
    Random(y_, rng);
    const int code = Run([&] {
      mpz_add(want_, x_, y_);
      ExpectValue(BigIntAdd(FromMpz(x_), FromMpz(y_)), want_, "sum");
      mpz_sub(want_, x_, y_);
      ExpectValue(BigIntSub(FromMpz(x_), FromMpz(y_)), want_, "difference");
      mpz_mul(want_, x_, y_);
      ExpectValue(BigIntMul(FromMpz(x_), FromMpz(y_)), want_, "product");
      // A zero divisor would raise an error and end the round before the square is checked.
      if (mpz_sgn(y_) != 0) {
        // GMP's tdiv form truncates toward zero and gives the remainder the dividend's sign, the
        // same convention as BigIntDivMod; its floor form would differ for negative operands.
        mpz_tdiv_qr(want_, want2_, x_, y_);
        BigInt* rem = nullptr;
        BigInt* q = BigIntDivMod(FromMpz(x_), FromMpz(y_), &rem);
        ExpectValue(q, want_, "quotient");
        ExpectValue(rem, want2_, "remainder");
      }
      mpz_mul(want_, x_, x_);
      BigInt* a = FromMpz(x_);
      // One object serves as both operands, so a product that changed or released one while still
      // reading the other would show here, which separate copies cannot reveal.
      ExpectValue(BigIntMul(a, a), want_, "square of one operand");
    });
    ASSERT_EQ(code, 0) << "round " << round;
    CasMemoryReset();
  }
}

TEST_F(BigIntTest, DivisionOfLongOperandsByShortOnesAgreesWithGmp) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    Random(x_, rng);
    mpz_set_ui(y_, 0);
    while (mpz_sgn(y_) == 0) {
      // Odd rounds draw divisors of up to two bytes, even rounds of one byte, and zero is drawn
      // again. The shift by up to 63 bits in about a third of the draws adds divisors with low
      // zero bits, up to 79 bits long.
      mpz_set_ui(y_, static_cast<unsigned long>(rng() % (round % 2 ? 65536 : 256)));
      if (rng() % 3 == 0) mpz_mul_2exp(y_, y_, rng() % 64);
    }
    ASSERT_EQ(Run([&] {
                mpz_tdiv_qr(want_, want2_, x_, y_);
                BigInt* rem = nullptr;
                ExpectValue(BigIntDivMod(FromMpz(x_), FromMpz(y_), &rem), want_, "quotient");
                ExpectValue(rem, want2_, "remainder");
              }),
              0);
    CasMemoryReset();
  }
}

TEST_F(BigIntTest, CarriesGrowAndOverflowIsMarkedNotRaised) {
  ASSERT_EQ(Run([&] {
              // Bytes are stored lowest first, so 256 is 0x00, 0x01.
              BigInt* r = BigIntAdd(BigIntFromByte(255), BigIntFromByte(1));
              ASSERT_EQ(r->length, 2);
              EXPECT_EQ(r->Mag()[0], 0x00);
              EXPECT_EQ(r->Mag()[1], 0x01);

              // The largest value that fits, 2^2032 - 1. One more would need a 255th byte; the
              // result keeps length 254 and only its kind tells of the overflow.
              BigInt* full = BigIntAlloc(254);
              for (int i = 0; i < 254; ++i) full->Mag()[i] = 0xFF;
              r = BigIntAdd(full, BigIntFromByte(1));
              EXPECT_EQ(BigIntKind(r), kBigIntOverflow);
              EXPECT_EQ(r->length, 254);

              BigInt* a = BigIntAlloc(128);
              BigInt* b = BigIntAlloc(128);
              for (int i = 0; i < 128; ++i) a->Mag()[i] = b->Mag()[i] = 1;
              r = BigIntMul(a, b);  // lengths add up to 256: not computed
              EXPECT_EQ(BigIntKind(r), kBigIntOverflow);

              // Lengths adding up to 255 pass the length test that stops the 256 case, so here the
              // size of the product itself decides.
              a = BigIntAlloc(128);
              b = BigIntAlloc(127);
              for (int i = 0; i < 128; ++i) a->Mag()[i] = 0xFF;
              for (int i = 0; i < 127; ++i) b->Mag()[i] = 0xFF;
              r = BigIntMul(a, b);  // needs all 255 bytes
              EXPECT_EQ(BigIntKind(r), kBigIntOverflow);
              EXPECT_EQ(r->length, 255);
            }),
            0);
}

TEST_F(BigIntTest, SignsOfZeroQuotientsAndRemainders) {
  struct Case {
    // Dividend, divisor, quotient and remainder. For -7 and 2 the quotient is -3 and the remainder
    // -1, since -3 * 2 - 1 = -7; rounding down would give -4 and 1.
    int a, b, q, r;
  };
  // The remainder takes the dividend's sign, so that a = q * b + r.
  const Case cases[] = {{7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {0, -7, 0, 0}};
  ASSERT_EQ(Run([&] {
              for (const Case& c : cases) {
                BigInt* rem = nullptr;
                BigInt* q = BigIntDivMod(BigIntFromInt(c.a), BigIntFromInt(c.b), &rem);
                EXPECT_EQ(BigIntToInt(q), c.q) << c.a << "/" << c.b;
                EXPECT_EQ(BigIntToInt(rem), c.r) << c.a << "%" << c.b;
                EXPECT_FALSE(c.q == 0 && BigIntIsNegative(q));
                EXPECT_FALSE(c.r == 0 && BigIntIsNegative(rem));
              }
              EXPECT_FALSE(BigIntIsNegative(BigIntSub(BigIntFromByte(5), BigIntFromByte(5))));
              EXPECT_FALSE(BigIntIsNegative(BigIntMul(BigIntFromInt(-3), BigIntFromByte(0))));
              EXPECT_FALSE(BigIntIsNegative(BigIntNegate(BigIntFromByte(0))));
            }),
            0);
  // The dividend decides the error for a zero divisor: 0/0 is undefined, 5/0 is infinite.
  EXPECT_EQ(Run([&] { BigIntDivMod(BigIntFromByte(0), BigIntFromByte(0), nullptr); }), kCasUndefined);
  EXPECT_EQ(Run([&] { BigIntDivMod(BigIntFromByte(5), BigIntFromByte(0), nullptr); }), kCasInfinity);
}

TEST_F(BigIntTest, PowersFactorialsAndBinomials) {
  ASSERT_EQ(Run([&] {
              EXPECT_EQ(BigIntToInt(BigIntPowByte(BigIntFromByte(0), 0)), 1);
              EXPECT_EQ(BigIntToInt(BigIntPowByte(BigIntFromInt(-2), 3)), -8);
              // The exponent's sign is ignored: -2 to the power -3 gives -8, not -1/8. A caller
              // that can meet negative exponents must take the reciprocal itself.
              EXPECT_EQ(BigIntToInt(BigIntPow(BigIntFromInt(-2), BigIntFromInt(-3))), -8);
              // 3^300 through a two-byte exponent.
              mpz_ui_pow_ui(want_, 3, 300);
              ExpectValue(BigIntPow(BigIntFromByte(3), BigIntFromShort(300)), want_, "3^300");
              mpz_ui_pow_ui(want_, 7, 3000);
              EXPECT_EQ(BigIntKind(BigIntPow(BigIntFromByte(7), BigIntFromShort(3000))), kBigIntOverflow);

              EXPECT_EQ(BigIntToInt(BigIntFactorial(BigIntFromByte(0))), 1);
              EXPECT_EQ(BigIntToInt(BigIntFactorial(BigIntFromByte(1))), 1);
              mpz_fac_ui(want_, 255);
              ExpectValue(BigIntFactorial(BigIntFromByte(255)), want_, "255!");
              // 300! needs 2042 bits, or 256 bytes, just over the limit of 254.
              EXPECT_EQ(BigIntKind(BigIntFactorial(BigIntFromShort(300))), kBigIntOverflow);
              EXPECT_EQ(BigIntKind(BigIntFactorial(BigIntFromInt(70000))), kBigIntOverflow);

              EXPECT_EQ(BigIntToInt(BigIntBinomial(BigIntFromByte(5), BigIntFromByte(7))), 0);
              EXPECT_EQ(BigIntToInt(BigIntBinomial(BigIntFromByte(10), BigIntFromByte(3))), 120);
              EXPECT_EQ(BigIntToInt(BigIntBinomial(BigIntFromByte(10), BigIntFromByte(7))), 120);
              mpz_bin_uiui(want_, 250, 125);
              ExpectValue(BigIntBinomial(BigIntFromByte(250), BigIntFromByte(125)), want_, "250 choose 125");
              // The result is small although 1000! is far beyond 254 bytes, so the binomial cannot
              // be formed from whole factorials.
              mpz_bin_uiui(want_, 1000, 990);
              ExpectValue(BigIntBinomial(BigIntFromShort(1000), BigIntFromShort(990)), want_, "1000 choose 990");
            }),
            0);
  // 40000 fits two bytes but exceeds 32767, and raises an error, whereas the three-byte 70000
  // above only gives a result marked as overflow.
  EXPECT_EQ(Run([&] { BigIntFactorial(BigIntFromInt(40000)); }), kCasMemory);
  EXPECT_EQ(Run([&] { BigIntBinomial(BigIntFromInt(40000), BigIntFromByte(2)); }), kCasMemory);
}

TEST_F(BigIntTest, SmallIntegersAndComparisons) {
  ASSERT_EQ(Run([&] {
              EXPECT_EQ(BigIntToShort(BigIntFromShort(32767)), 32767);
              EXPECT_EQ(BigIntToShort(BigIntFromShort(-32767)), -32767);
              // The magnitude 32768 is stored as 0x00, 0x80. It can be made from a short but not
              // turned back into one, as the last check of this test shows.
              BigInt* m = BigIntFromShort(-32768);
              EXPECT_EQ(m->length, 2);
              EXPECT_EQ(m->Mag()[1], 0x80);
              EXPECT_EQ(BigIntToInt(BigIntFromInt(INT32_MIN)), INT32_MIN);
              EXPECT_EQ(BigIntFromInt(0x12345)->length, 3);

              BigInt* over = BigIntFromByte(1);
              BigIntSetOverflow(over);
              over->flags |= 1;  // whatever its sign bit
              BigInt* huge = BigIntFromText("99999999999999999999999999");
              // Comparisons return 0 for equal, 1 when the first operand is greater and 2 when the
              // second is. An overflowed value ranks above the ordinary one even with its sign bit
              // set.
              EXPECT_EQ(BigIntCompare(over, huge), 1);
              EXPECT_EQ(BigIntCompare(huge, over), 2);
              EXPECT_EQ(BigIntCompare(BigIntFromInt(-5), BigIntFromInt(-3)), 2);
              EXPECT_EQ(BigIntCompare(BigIntFromInt(-5), BigIntFromInt(3)), 2);
              EXPECT_EQ(BigIntCompareShort(BigIntFromInt(-300), -299), 2);
              EXPECT_EQ(BigIntCompareInt(BigIntFromInt(70000), 69999), 1);
              EXPECT_EQ(BigIntCompareUShort(BigIntFromInt(300), 300), 0);
              EXPECT_EQ(BigIntCompareSmall(BigIntFromInt(-1), 0), 2);
              // Bits count from 0 at the lowest: 5 is 101 in binary, so bit 2 is set and bit 1 is
              // clear.
              EXPECT_TRUE(BigIntTestBit(BigIntFromByte(5), 2));
              EXPECT_FALSE(BigIntTestBit(BigIntFromByte(5), 1));
            }),
            0);
  EXPECT_EQ(Run([&] { BigIntToShort(BigIntFromShort(-32768)); }), kCasMemory);
}

TEST_F(BigIntTest, DecimalText) {
  ASSERT_EQ(Run([&] {
              static char buf[kCasTextBufferSize];
              EXPECT_EQ(BigIntToInt(BigIntFromText("000")), 0);
              EXPECT_EQ(BigIntToInt(BigIntFromText("")), 0);
              EXPECT_EQ(BigIntToInt(BigIntFromText("0012")), 12);
              BigIntToText(BigIntFromByte(0), buf);
              EXPECT_STREQ(buf, "0");
              BigIntToText(BigIntFromInt(-12), buf);
              EXPECT_STREQ(buf, "-12");
              EXPECT_EQ(BigIntTextWidth(BigIntFromInt(-12)), 3);
              // A long value both ways, checked by GMP.
              mpz_fac_ui(want_, 200);
              // With a null buffer GMP allocates the text itself, and the test must free it.
              char* digits = mpz_get_str(nullptr, 10, want_);
              BigInt* a = BigIntFromText(digits);
              ExpectValue(a, want_, "200! from text");
              BigIntToText(a, buf);
              EXPECT_STREQ(buf, digits);
              free(digits);
              // Odd digit counts.
              BigIntToText(BigIntFromText("12345"), buf);
              EXPECT_STREQ(buf, "12345");
              // 700 nines need 2326 bits, or 291 bytes, so reading the text yields an overflow
              // mark and no error.
              EXPECT_EQ(BigIntKind(BigIntFromText(std::string(700, '9').c_str())), kBigIntOverflow);
            }),
            0);
  // The counted output refuses the byte that would be the 15360th.
  static char out[kCasTextBufferSize];
  // Three short of the size, the minus sign and the 1 still fit; the 2 would bring the count to
  // the full size and raises the error, leaving "-1".
  CasSetOutCount(kCasTextBufferSize - 3);
  EXPECT_EQ(Run([&] { BigIntToText(BigIntFromInt(-123), out); }), kCasMemory);
  EXPECT_STREQ(out, "-1");
  // The failed call moved the count, so it is set again. The fresh form writes all four characters
  // from the same start and leaves the count as it found it.
  CasSetOutCount(kCasTextBufferSize - 3);
  EXPECT_EQ(Run([&] { BigIntToTextFresh(BigIntFromInt(-123), out); }), 0);
  EXPECT_STREQ(out, "-123");
  EXPECT_EQ(CasOutCount(), kCasTextBufferSize - 3);
}

}}  // namespace
