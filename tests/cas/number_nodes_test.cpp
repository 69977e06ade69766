// Big integers and decimals converted both ways against GMP, the counted text
// output, and the nodes made from decimals.
#include <gmp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bigint_gmp.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/text_out.h"
#include "engine_fixture.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_round.h"

namespace { inline namespace TLX_UNITY_ID {

using bigint_gmp::FromMpz;
using bigint_gmp::ToMpz;

// value = digits[0].digits[1..] x 10^exponent
DecimalNumber Dec(const char* digits, int exponent, bool negative = false) {
  // The text is cut at 31 characters and ended by hand, because strncpy writes no terminator when
  // the source fills its count. BcdFromDigitText gets exponent + 1, the number of digits before
  // the point: Dec("25", 0) passes 1 and means 2.5, Dec("32768", 4) passes 5 and means 32768.
  char copy[32];
  std::strncpy(copy, digits, sizeof copy - 1);
  copy[sizeof copy - 1] = 0;
  DecimalNumber x{};
  BcdFromDigitText(copy, exponent + 1, negative, &x);
  return x;
}

// Builds a decimal that holds an error code in place of a number, so the tests can check how each
// conversion maps the code.
DecimalNumber ErrorValue(uint16_t code) {
  DecimalNumber x{};
  BcdSetError(code, &x);
  return x;
}

// The fixture owns three GMP integers that the tests share as scratch space. They hold values from
// the previous use, so a test has to set them before reading them.
class NumberNodesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The variadic GMP calls read arguments until a null pointer, so the closing nullptr must stay
    // last here and in TearDown.
    mpz_inits(want_, got_, ulp_, nullptr);
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the GMP integers go first, the engine last.
    mpz_clears(want_, got_, ulp_, nullptr);
    EngineTest::TearDown();
  }

  // The exact value of a finite decimal's integer part, read from its digits;
  // *ulp gets the weight of its last stored digit (or 1).
  static void DecimalToMpz(mpz_t out, const DecimalNumber& x, mpz_t ulp) {
    // A failed ASSERT leaves just this helper, not the calling test, so out and ulp would then
    // keep their former values.
    DecimalDigits d;
    ASSERT_EQ(BcdUnpackDigits(&x, &d), 0);
    mpz_set_ui(out, 0);
    for (int i = 0; i < 15; ++i) {
      mpz_mul_ui(out, out, 10);
      mpz_add_ui(out, out, d.digits[i]);
    }
    // out holds the digits as an integer: value = out x 10^(exponent - 14).
    mpz_ui_pow_ui(ulp, 10, d.exponent >= 14 ? static_cast<unsigned>(d.exponent - 14) : 0);
    // The digits form a 15-digit integer whose last digit weighs 10^(exponent - 14). With exponent
    // 20 it is multiplied by 10^6; with exponent 2, 300.7 is stored as 300700000000000 and divided
    // by 10^12, giving 300.
    if (d.exponent >= 14) {
      mpz_mul(out, out, ulp);
    } else {
      mpz_t scale;
      mpz_init(scale);
      mpz_ui_pow_ui(scale, 10, static_cast<unsigned>(14 - d.exponent));
      // Division drops the fraction, and the sign is put on afterwards, so -300.7 becomes -300 and
      // not -301.
      mpz_tdiv_q(out, out, scale);
      mpz_clear(scale);
    }
    if (d.negative) mpz_neg(out, out);
  }

  // Makes a random signed integer of 1 to maxBytes bytes; maxBytes must not exceed the 300 bytes
  // of the buffer. Leading zero bytes may occur and GMP drops them, so small values and zero turn
  // up too.
  void RandomMpz(mpz_t out, std::mt19937& rng, int maxBytes) {
    const int length = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxBytes));
    uint8_t bytes[300];
    for (int i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(rng());
    // Order -1 in mpz_import means least significant byte first, so this is the top byte. Setting
    // it to 0xFF in about a quarter of the draws brings values close to the upper end of their
    // length.
    if (rng() % 4 == 0) bytes[length - 1] = 0xFF;
    mpz_import(out, static_cast<size_t>(length), -1, 1, 0, 0, bytes);
    if (rng() % 2) mpz_neg(out, out);
  }

  mpz_t want_, got_, ulp_;
};

TEST_F(NumberNodesTest, BigIntToTextAgreesWithGmp) {
  // The fixed seed gives the same numbers in each run, so a failure can be repeated.
  std::mt19937 rng(7);
  static char out[kCasTextBufferSize];
  ASSERT_EQ(Run([&] {
              for (int i = 0; i < 300; ++i) {
                // The first 100 values have at most 3 bytes, the other 200 up to 254 bytes, which
                // is up to 612 digits.
                RandomMpz(want_, rng, i < 100 ? 3 : 254);
                char* digits = mpz_get_str(nullptr, 10, want_);
                // GMP's text includes the minus sign, so the width has to count it as well: -300
                // is 4 wide.
                EXPECT_EQ(BigIntTextWidth(FromMpz(want_)), static_cast<int>(std::strlen(digits)));
                char* end = BigIntToTextFresh(FromMpz(want_), out);
                EXPECT_STREQ(out, digits);
                // The returned pointer stands on the terminator, where further text can be
                // appended.
                EXPECT_EQ(end, out + std::strlen(digits));
                // mpz_get_str with a null buffer allocates the string through GMP's allocator,
                // which is malloc unless replaced, so free is the matching release.
                free(digits);
              }
            }),
            0);
}

TEST_F(NumberNodesTest, CountedOutputRefusesThe15360thByte) {
  static char out[kCasTextBufferSize + 8];
  const std::string chunk(1000, 'a');
  // The count lives outside the buffer and survives between calls, so it is set to zero before the
  // first append.
  CasSetOutCount(0);
  ASSERT_EQ(Run([&] {
              char* p = out;
              // Fifteen chunks of 1000 and one of 359 make 15359 characters. With the terminator
              // that is 15360 bytes, the last amount accepted.
              for (int i = 0; i < 15; ++i) p = CasOutAppend(p, chunk.c_str());
              p = CasOutAppend(p, std::string(359, 'b').c_str());
              EXPECT_EQ(p, out + 15359);
              EXPECT_EQ(*p, 0);
            }),
            0);
  EXPECT_EQ(CasOutCount(), 15359);
  // One more character would push the terminator to byte 15361, so the append raises kCasMemory,
  // which Run returns.
  EXPECT_EQ(Run([&] { CasOutAppendChar(out + 15359, 'c'); }), kCasMemory);
  // The refused append must leave the text as it was: the terminator at 15359 and the last 'b'
  // before it.
  EXPECT_EQ(out[15359], 0);
  EXPECT_EQ(out[15358], 'b');
  // An error text starts over.
  char text[kCasErrorTextSize];
  CasErrorText(text, sizeof text, kCasWrongType);
  EXPECT_EQ(CasOutCount(), 0);
}

// The first fifteen digits of the integer, the rest cut off, on every backend and at every
// size a big integer takes (up to 612 digits): a sum of digit pairs on the backend came out a
// unit of the fifteenth digit below, or overflowed a backend computing on doubles.
TEST_F(NumberNodesTest, BigIntToDecimalAgreesWithGmp) {
  std::mt19937 rng(11);
  ASSERT_EQ(Run([&] {
              for (int i = 0; i < 400; ++i) {
                // Six bytes reach at most 281474976710655, which has 15 digits, so the first 200
                // values fit a decimal exactly. The later ones lose their lower digits.
                RandomMpz(want_, rng, i < 200 ? 6 : 254);
                // Starting from -1 shows that the call writes the code on success too, and does
                // not just leave a zero in place.
                int code = -1;
                const DecimalNumber d = BigIntToDecimal(FromMpz(want_), &code);
                ASSERT_EQ(code, 0);
                ASSERT_EQ(BcdClassify(&d), kDecimalFinite);
                DecimalToMpz(got_, d, ulp_);
                // |want| - |got| lies in [0, ulp) (ulp_ counts the 15th digit).
                mpz_abs(got_, got_);
                mpz_abs(want_, want_);
                // Both sides are magnitudes by now, so a cut toward zero gives a difference of
                // zero or more for negative values too. For integers of up to 15 digits ulp_ is 1,
                // and the range [0, 1) then demands an exact match.
                mpz_sub(got_, want_, got_);
                EXPECT_GE(mpz_sgn(got_), 0) << mpz_get_str(nullptr, 10, want_);
                EXPECT_LT(mpz_cmp(got_, ulp_), 0) << mpz_get_str(nullptr, 10, want_);
              }
            }),
            0);
}

TEST_F(NumberNodesTest, BigIntToDecimalOfSpecialValues) {
  ASSERT_EQ(Run([&] {
              int code = -1;
              BigInt* over = BigIntFromByte(1);
              BigIntSetOverflow(over);
              // Bit 0 of the flags is the sign. Setting it on an overflowed integer turns the
              // expected result into minus infinity, while the code stays kCasOverflow.
              over->flags |= 1;
              DecimalNumber d = BigIntToDecimal(over, &code);
              EXPECT_EQ(code, kCasOverflow);
              EXPECT_EQ(BcdClassify(&d), kDecimalMinusInfinity);
              BigInt* odd = BigIntFromByte(1);
              // The kind sits above the sign bit, so this stores kind 2 with a plus sign, which
              // converts to undefined.
              odd->flags = 2 << 1;
              d = BigIntToDecimal(odd, &code);
              EXPECT_EQ(code, kCasUndefined);
              EXPECT_EQ(BcdClassify(&d), kDecimalUndefined);
              // Seven digits fit a decimal without loss, so the way back through BcdToInt must
              // return the same number, sign included.
              d = BigIntToDecimal(BigIntFromInt(-1234567), &code);
              EXPECT_EQ(code, 0);
              int32_t back = 0;
              EXPECT_EQ(BcdToInt(&d, &back), 0);
              EXPECT_EQ(back, -1234567);
            }),
            0);
}

TEST_F(NumberNodesTest, BigIntFromDecimalIsTheExactIntegerPart) {
  // Each row is read by Dec, so {"3007", 2, true} is -300.7 and {"12345678901234", 5} is
  // 123456.78901234; both lose their fraction. The largest integer of 254 bytes is about 4.9 x
  // 10^611, so 10^610 fits and 9 x 10^612 does not.
  struct Case {
    const char* digits;
    int exponent;
    bool negative;
    const char* want;  // decimal text, or null for the overflow kind
  } const cases[] = {
      {"1", 3, false, "1000"},
      {"3007", 2, true, "-300"},
      {"5", -1, false, "0"},
      {"0", 0, false, "0"},
      {"999999999999999", 14, false, "999999999999999"},
      {"123456789012345", 14, true, "-123456789012345"},
      {"123456789012345", 20, false, "123456789012345000000"},
      {"12345678901234", 5, false, "123456"},
      {"25", 0, true, "-2"},
      {"1", 610, false, nullptr},  // filled below: 10^610 still fits
      {"9", 612, false, nullptr},
      {"1", 998, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + "e" + std::to_string(c.exponent));
    ASSERT_EQ(Run([&] {
                BigInt* r = BigIntFromDecimal(Dec(c.digits, c.exponent, c.negative));
                if (c.want) {
                  ASSERT_EQ(BigIntKind(r), 0);
                  ToMpz(got_, r);
                  mpz_set_str(want_, c.want, 10);
                  EXPECT_EQ(mpz_cmp(got_, want_), 0);
                  // The top byte must not be zero, except that a length of 1 is accepted as it
                  // stands, because zero itself is written with one byte.
                  EXPECT_TRUE(r->length == 1 || r->Mag()[r->length - 1] != 0);
                } else if (c.exponent == 610) {
                  ASSERT_EQ(BigIntKind(r), 0);
                  ToMpz(got_, r);
                  mpz_ui_pow_ui(want_, 10, 610);
                  EXPECT_EQ(mpz_cmp(got_, want_), 0);
                } else {
                  // A finite decimal that is too large returns an integer of the overflow kind
                  // with the sign kept. Nothing is raised, so callers have to look at the kind.
                  EXPECT_EQ(BigIntKind(r), kBigIntOverflow);
                  EXPECT_EQ(BigIntIsNegative(r), c.negative);
                }
              }),
              0);
  }
  // The bytes of 1000 and random decimals against GMP.
  ASSERT_EQ(Run([&] {
              BigInt* r = BigIntFromDecimal(Dec("1", 3));
              // 1000 is 0x03E8, and the magnitude is stored with the low byte first: E8, then 03.
              ASSERT_EQ(r->length, 2);
              EXPECT_EQ(r->Mag()[0], 0xE8);
              EXPECT_EQ(r->Mag()[1], 0x03);
              std::mt19937 rng(3);
              for (int i = 0; i < 300; ++i) {
                char digits[16];
                // A first digit from 1 to 9 keeps the number normalised, so the exponent given to
                // Dec is also the one that DecimalToMpz unpacks.
                digits[0] = static_cast<char>('1' + rng() % 9);
                for (int k = 1; k < 15; ++k) digits[k] = static_cast<char>('0' + rng() % 10);
                digits[15] = 0;
                // Exponents run from -5 to 594. The negative ones have integer part zero, and the
                // largest stay below the 254-byte limit, so kind 0 is expected throughout.
                const int exponent = static_cast<int>(rng() % 600) - 5;
                const DecimalNumber x = Dec(digits, exponent, rng() % 2 == 0);
                DecimalToMpz(want_, x, ulp_);
                BigInt* big = BigIntFromDecimal(x);
                ASSERT_EQ(BigIntKind(big), 0);
                ToMpz(got_, big);
                EXPECT_EQ(mpz_cmp(got_, want_), 0) << digits << "e" << exponent;
              }
            }),
            0);
}

TEST_F(NumberNodesTest, BigIntFromDecimalRaisesForValuesThatAreNotFinite) {
  DecimalNumber undefined{}, plus{};
  BcdSetUndefined(&undefined);
  BcdSetPlusInfinity(&plus);
  // Unlike a finite value that is too large, these inputs raise. Infinity and undefined give
  // kCasOverflow, error 16 passes through, and error 3 is turned into kCasOverflow. Run reports
  // success as 0, so a raised 0 could not be told from a normal return.
  EXPECT_EQ(Run([&] { BigIntFromDecimal(undefined); }), kCasOverflow);
  EXPECT_EQ(Run([&] { BigIntFromDecimal(plus); }), kCasOverflow);
  EXPECT_EQ(Run([&] { BigIntFromDecimal(ErrorValue(16)); }), 16);
  EXPECT_EQ(Run([&] { BigIntFromDecimal(ErrorValue(3)); }), kCasOverflow);
  EXPECT_EQ(Run([&] { BigIntFromDecimal(ErrorValue(0)); }), kCasInternal);  // never a raised 0
}

TEST_F(NumberNodesTest, IntegerFromDecimalTakesBothPaths) {
  // The rows lie on both sides of the 16-bit range: 32767 and -32768 are inside, 32768 and -32769
  // just outside. {"327675", 4} is 32767.5, whose integer part is still inside.
  struct Case {
    const char* digits;
    int exponent;
    bool negative;
    int32_t want;
  } const cases[] = {
      {"32767", 4, false, 32767}, {"32768", 4, false, 32768},   {"32768", 4, true, -32768},
      {"32769", 4, true, -32769}, {"27", 0, true, -2},          {"1000001", 6, false, 1000001},
      {"0", 0, false, 0},         {"2147483647", 9, false, 2147483647},
      // Fractions just below the 16-bit bound keep only their integer part.
      {"327675", 4, false, 32767}, {"327679", 4, true, -32767},
  };
  ASSERT_EQ(Run([&] {
              for (const Case& c : cases) {
                ExprNode* n = CasIntegerFromDecimal(Dec(c.digits, c.exponent, c.negative));
                ASSERT_EQ(n->op, kOpInteger) << c.digits;
                EXPECT_EQ(BigIntToInt(CasLeafBigInt(n)), c.want) << c.digits;
                // The flags are compared as a whole, so an extra flag on the new node fails the
                // test as well.
                EXPECT_EQ(n->flags, kNodeEvaluated | kNodeNumeric);
              }
              // Here the overflow comes back as an error node, whereas BigIntFromDecimal returns
              // an integer of the overflow kind.
              EXPECT_TRUE(CasIsErrorCode(CasIntegerFromDecimal(Dec("1", 700)), kCasOverflow));
            }),
            0);
}

TEST_F(NumberNodesTest, DecimalNodeByKind) {
  DecimalNumber t{}, f{}, plus{}, minus{}, undefined{};
  BcdSetTrue(&t);
  BcdSetFalse(&f);
  BcdSetPlusInfinity(&plus);
  BcdSetMinusInfinity(&minus);
  BcdSetUndefined(&undefined);
  // A nonzero errorCode selects the error check, and the sign is then not looked at. Codes 16 and
  // 44 are kept in the node, while 0, 3 and 31 are replaced by kCasInternal.
  struct Case {
    DecimalNumber d;
    int errorCode;  // 0: not an error node
    int infinitySign;  // 2: not an infinity
  } const cases[] = {
      {t, kCasTrue, 2},           {f, kCasFalse, 2},          {undefined, kCasUndefined, 2},
      {plus, 0, 1},               {minus, 0, -1},             {ErrorValue(16), 16, 2},
      {ErrorValue(44), 44, 2},    {ErrorValue(0), kCasInternal, 2}, {ErrorValue(3), kCasInternal, 2},
      {ErrorValue(31), kCasInternal, 2},
  };
  ASSERT_EQ(Run([&] {
              for (const Case& c : cases) {
                ExprNode* n = CasDecimalNode(c.d);
                if (c.errorCode) {
                  EXPECT_TRUE(CasIsErrorCode(n, c.errorCode)) << c.errorCode;
                  EXPECT_EQ(n->argc, 1);
                } else {
                  ASSERT_EQ(n->op, kOpInfinity);
                  // An infinity node carries its sign as an integer child, 1 or -1.
                  EXPECT_EQ(BigIntToInt(CasLeafBigInt(CasFirst(n))), c.infinitySign);
                  EXPECT_EQ(n->flags, kNodeEvaluated | kNodeNumeric);
                }
              }
              ExprNode* leaf = CasDecimalNode(Dec("25", 0));
              ASSERT_EQ(leaf->op, kOpDecimal);
              const DecimalNumber back = CasLeafDecimal(leaf);
              const DecimalNumber want = Dec("25", 0);
              // Comparing the 12 bytes, not the value, shows that the leaf stores the decimal
              // unchanged.
              EXPECT_EQ(std::memcmp(back.bytes, want.bytes, 12), 0);

              ExprNode* z = CasComplexNode(Dec("1", 0), Dec("2", 0, true));
              ASSERT_EQ(z->op, kOpComplex);
              EXPECT_EQ(CasGetArg(z, 1)->op, kOpDecimal);
              EXPECT_TRUE(z->flags & kNodeNumeric);
              // The truth value in the imaginary part becomes an error node, so the complex node
              // around it must not be marked numeric.
              ExprNode* w = CasComplexNode(Dec("1", 0), t);
              EXPECT_TRUE(CasIsErrorCode(CasGetArg(w, 1), kCasTrue));
              EXPECT_FALSE(w->flags & kNodeNumeric);
            }),
            0);
}

TEST_F(NumberNodesTest, IntegralDecimalsBecomeExact) {
  ASSERT_EQ(Run([&] {
              EXPECT_TRUE(CasIsIntegerValue(CasIntegerFromByte(3)));
              EXPECT_TRUE(CasIsIntegerValue(CasDecimalLeaf(Dec("3", 0))));
              // The question is whether the value is integral, not whether a big integer can hold
              // it: 10^700 passes here, yet CasArgIsInteger refuses it below.
              EXPECT_TRUE(CasIsIntegerValue(CasDecimalLeaf(Dec("1", 700))));
              EXPECT_FALSE(CasIsIntegerValue(CasDecimalLeaf(Dec("35", 0))));
              EXPECT_FALSE(CasIsIntegerValue(CasNameX()));

              // element(x, 2.0, 2.5, 1E700): only 2.0 is made exact.
              ExprNode* n = CasNewNode(166, 0);
              CasAppendArg(n, CasNameX());
              CasAppendArg(n, CasDecimalLeaf(Dec("2", 0)));
              CasAppendArg(n, CasDecimalLeaf(Dec("25", 0)));
              CasAppendArg(n, CasDecimalLeaf(Dec("1", 700)));
              EXPECT_FALSE(CasArgIsInteger(n, 0));
              // This test also changes the tree: when it succeeds on a decimal, the argument is
              // replaced by an integer node. Pointers to the old argument should not be used
              // afterwards. A second call finds the integer and succeeds again.
              EXPECT_TRUE(CasArgIsInteger(n, 1));
              EXPECT_EQ(CasGetArg(n, 1)->op, kOpInteger);
              EXPECT_EQ(BigIntToInt(CasLeafBigInt(CasGetArg(n, 1))), 2);
              EXPECT_TRUE(CasArgIsInteger(n, 1));
              EXPECT_FALSE(CasArgIsInteger(n, 2));
              EXPECT_FALSE(CasArgIsInteger(n, 3));  // too large for a big integer: stays
              EXPECT_EQ(CasGetArg(n, 3)->op, kOpDecimal);
              EXPECT_FALSE(CasArgIsInteger(n, 4));  // past the last argument
              // Indexes outside the argument list, on either side, answer false and do not raise.
              EXPECT_FALSE(CasArgIsInteger(n, -1));

              // {3.0, 2.5, 3.0 + 4.0i, 3.0 + 4.5i, sin(-7.0)}
              ExprNode* list = CasNewNode(kOpList, 0);
              CasAppendArg(list, CasDecimalLeaf(Dec("3", 0)));
              CasAppendArg(list, CasDecimalLeaf(Dec("25", 0)));
              CasAppendArg(list, CasComplexNode(Dec("3", 0), Dec("4", 0)));
              CasAppendArg(list, CasComplexNode(Dec("3", 0), Dec("45", 0)));
              CasAppendArg(list, CasMakeUnary(21, CasDecimalLeaf(Dec("7", 0, true))));
              ExprNode* r = CasIntegralDecimalsToInts(list);
              // The list is changed in place and the same root comes back. The walk also goes down
              // into complex numbers and function arguments, as the -7 inside the last element
              // shows.
              ASSERT_EQ(r, list);
              EXPECT_EQ(CasGetArg(r, 0)->op, kOpInteger);
              EXPECT_EQ(CasGetArg(r, 1)->op, kOpDecimal);
              EXPECT_EQ(CasGetArg(CasGetArg(r, 2), 0)->op, kOpInteger);
              EXPECT_EQ(BigIntToInt(CasLeafBigInt(CasGetArg(CasGetArg(r, 2), 1))), 4);
              EXPECT_EQ(CasGetArg(CasGetArg(r, 3), 0)->op, kOpDecimal);  // parts stay alike
              EXPECT_EQ(CasGetArg(CasGetArg(r, 3), 1)->op, kOpDecimal);
              EXPECT_EQ(BigIntToInt(CasLeafBigInt(CasFirst(CasGetArg(r, 4)))), -7);
              // When the root is itself a decimal leaf, the integer is read from the returned
              // node, so callers should keep the result and not the pointer they passed in.
              ExprNode* leaf = CasIntegralDecimalsToInts(CasDecimalLeaf(Dec("1", 5)));
              EXPECT_EQ(BigIntToInt(CasLeafBigInt(leaf)), 100000);
              EXPECT_EQ(CasIntegralDecimalsToInts(nullptr), nullptr);
              // The heap is checked after the replacements above, which put new nodes in the
              // middle of existing trees.
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(NumberNodesTest, CheckedOperationsMapOutcomes) {
  DecimalNumber plus{}, undefined{};
  BcdSetPlusInfinity(&plus);
  BcdSetUndefined(&undefined);
  EXPECT_EQ(CasBcdStatus(Dec("1", 0)), 0);
  EXPECT_EQ(CasBcdStatus(plus), kCasOverflow);
  EXPECT_EQ(CasBcdStatus(undefined), kCasUndefined);
  EXPECT_EQ(CasBcdStatus(ErrorValue(3)), kCasOverflow);
  EXPECT_EQ(CasBcdStatus(ErrorValue(16)), 16);
  int code = -1;
  // 10^600 squared is 10^1200, beyond the largest exponent of 999. The checked form returns the
  // result and also writes its status, so the two have to agree.
  DecimalNumber r = CasBcdMulChecked(Dec("1", 600), Dec("1", 600), &code);
  EXPECT_NE(code, 0);
  EXPECT_EQ(code, CasBcdStatus(r));
  r = CasBcdAddChecked(Dec("2", 0), Dec("3", 0), &code);
  EXPECT_EQ(code, 0);
  int16_t v = 0;
  EXPECT_EQ(BcdToShort(&r, &v), 0);
  EXPECT_EQ(v, 5);
  // 32768 is one more than a 16-bit integer holds, and this conversion raises instead of writing a
  // code.
  EXPECT_EQ(Run([&] { CasBcdToShortChecked(Dec("32768", 4)); }), kCasOverflow);
  EXPECT_EQ(Run([&] { EXPECT_EQ(CasBcdSignum(Dec("5", -3, true)), -1); }), 0);
}

TEST_F(NumberNodesTest, CheckedFamilyWritesTheOutcomesCode) {
  int code = -1;
  // Division by zero and the logarithm of -1 are tied to CasBcdStatus of the result, not to a
  // fixed code; they just have to be nonzero.
  DecimalNumber r = CasBcdDivChecked(Dec("1", 0), Dec("0", 0), &code);
  EXPECT_EQ(code, CasBcdStatus(r));
  EXPECT_NE(code, 0);
  r = CasBcdSqrtChecked(Dec("4", 0), &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(CasBcdEqual(r, Dec("2", 0)));
  r = CasBcdLnChecked(Dec("1", 0, true), &code);
  EXPECT_EQ(code, CasBcdStatus(r));
  EXPECT_NE(code, 0);
  r = CasBcdCosChecked(Dec("0", 0), &code);  // radians whatever the unit
  EXPECT_TRUE(CasBcdIsOne(r));
  // The exponent Dec("1", 1) is 10, so the result is 2^10 = 1024, written 1.024 x 10^3.
  r = CasBcdPowerChecked(Dec("2", 0), Dec("1", 1), &code);
  EXPECT_TRUE(CasBcdEqual(r, Dec("1024", 3)));
  EXPECT_EQ(Run([] { CasBcdCheck(ErrorValue(16)); }), 16);
  EXPECT_EQ(Run([] { CasBcdCheck(ErrorValue(3)); }), kCasOverflow);
  DecimalNumber undefined{};
  BcdSetUndefined(&undefined);
  // CasBcdCheck raises kCasOverflow for an undefined value, while CasBcdStatus reports
  // kCasUndefined for it.
  EXPECT_EQ(Run([&] { CasBcdCheck(undefined); }), kCasOverflow);
}

TEST_F(NumberNodesTest, ToleranceTests) {
  // The bound is strict and ignores the sign: 9.99999999999999 x 10^-7 counts as near zero, 10^-6
  // does not. The numbered variants have their own, smaller bounds.
  EXPECT_TRUE(CasBcdNearZero(Dec("999999999999999", -7)));
  EXPECT_TRUE(CasBcdNearZero(Dec("999999999999999", -7, true)));
  EXPECT_FALSE(CasBcdNearZero(Dec("1", -6)));
  EXPECT_FALSE(CasBcdNearZero2(Dec("1", -18)));
  EXPECT_TRUE(CasBcdNearZero2(Dec("9", -19)));
  EXPECT_TRUE(CasBcdNearZero3(Dec("9", -11)));
  EXPECT_FALSE(CasBcdNearZero4(Dec("1", -14)));
  EXPECT_FALSE(CasBcdNearZero(ErrorValue(16)));
  // This is 1 - 10^-12, close enough to be replaced by 1. Ten nines are 10^-10 away, and a refused
  // value must keep its bytes.
  DecimalNumber x = Dec("999999999999", -1);  // twelve nines
  EXPECT_TRUE(CasBcdSnapToOne(&x));
  EXPECT_TRUE(CasBcdIsOne(x));
  x = Dec("9999999999", -1);  // ten nines
  const DecimalNumber before = x;
  EXPECT_FALSE(CasBcdSnapToOne(&x));
  EXPECT_EQ(std::memcmp(x.bytes, before.bytes, 12), 0);
}

TEST_F(NumberNodesTest, FloorFactorialAndBytePowers) {
  struct Row {
    DecimalNumber x, floor;
  };
  // Floor goes down, not toward zero: -2.5 gives -3, where BigIntFromDecimal would give -2.
  const Row kRows[] = {{Dec("25", 0, true), Dec("3", 0, true)},
                       {Dec("2", 0, true), Dec("2", 0, true)},
                       {Dec("27", 0), Dec("2", 0)},
                       {Dec("0", 0), Dec("0", 0)}};
  for (const Row& row : kRows) {
    DecimalNumber got{};
    EXPECT_EQ(Run([&] { got = CasBcdFloor(row.x); }), 0);
    EXPECT_TRUE(CasBcdEqual(got, row.floor));
  }
  DecimalNumber f{};
  EXPECT_EQ(Run([&] { f = CasBcdFactorial(Dec("39", 0)); }), 0);  // 3.9: truncated to 3
  EXPECT_TRUE(CasBcdEqual(f, Dec("6", 0)));
  EXPECT_EQ(Run([] { CasBcdFactorial(Dec("5", 2)); }), kCasOverflow);
  // 40000 is also above the 16-bit range, and must still end in kCasOverflow like 500.
  EXPECT_EQ(Run([] { CasBcdFactorial(Dec("4", 4)); }), kCasOverflow);
  EXPECT_TRUE(CasBcdEqual(CasBcdPowByte(Dec("2", 0), 10), Dec("1024", 3)));
  EXPECT_TRUE(CasBcdIsOne(CasBcdPowByte(Dec("7", 0), 0)));
  // 10^500 squared is 10^1000, one step past the largest exponent. The power returns plus infinity
  // and leaves raising to the caller.
  const DecimalNumber huge = CasBcdPowByte(Dec("1", 500), 2);
  EXPECT_EQ(BcdClassify(&huge), kDecimalPlusInfinity);
}

// The factorials kept on the handheld's routines are the products the loop makes afresh, in
// whatever order they are asked, and 450! overflows however far the kept ones reach.
TEST_F(NumberNodesTest, KeptFactorialsAreTheProductsMadeAfresh) {
  // The scope has to cover both the products made here and the calls under test, because the bytes
  // are compared and both must come from the same routines.
  BcdBackendScope handheld;
  std::vector<DecimalNumber> fresh(450);
  fresh[0] = fresh[1] = Dec("1", 0);
  // The factors are multiplied in rising order, since products cut to a fixed number of digits can
  // depend on the order.
  for (int k = 2; k < 450; ++k) {
    fresh[k] = fresh[k - 1];
    DecimalNumber factor;
    BcdFromShort(static_cast<int16_t>(k), &factor);
    BcdMultiply(&fresh[k], &factor);
  }
  // The order jumps up and down on purpose: 7 lies below the 300 asked before it, 449 is the
  // largest that fits, and 301 follows directly on an earlier request.
  for (const int n : {300, 7, 0, 449, 120, 301, 2}) {
    SCOPED_TRACE(n);
    DecimalNumber asked;
    BcdFromShort(static_cast<int16_t>(n), &asked);
    DecimalNumber got{};
    ASSERT_EQ(Run([&] { got = CasBcdFactorial(asked); }), 0);
    EXPECT_EQ(std::memcmp(got.bytes, fresh[n].bytes, sizeof got.bytes), 0);
  }
  EXPECT_EQ(Run([] { CasBcdFactorial(Dec("45", 2)); }), kCasOverflow);
}

TEST_F(NumberNodesTest, ConstantsAreCutNotRounded) {
  EXPECT_TRUE(CasBcdEqual(CasDecimalPi(), Dec("314159265358979", 0)));
  // The next digits of 2 pi are 647, so rounding would end in 959 instead of 958. For e the next
  // digit is 5, and rounding would give 905 instead of 904.
  EXPECT_TRUE(CasBcdEqual(CasDecimalTwoPi(), Dec("628318530717958", 0)));
  EXPECT_TRUE(CasBcdEqual(CasDecimalE(), Dec("271828182845904", 0)));
  EXPECT_TRUE(CasBcdEqual(CasDecimal32768(), Dec("32768", 4)));
  const DecimalNumber largest = CasDecimalLargest(), nines = Dec("9", 999);
  EXPECT_EQ(std::memcmp(largest.bytes, nines.bytes, 12), 0);
  EXPECT_TRUE(CasBcdIsMinusOne(CasDecimalMinusOne()));
}

TEST_F(NumberNodesTest, ReadyMadeLeavesAndTheirPredicates) {
  ASSERT_EQ(Run([] {
              EXPECT_TRUE(CasIsZero(CasMakeZero()));
              EXPECT_TRUE(CasIsMinusOne(CasMakeMinusOne()));
              EXPECT_TRUE(CasIsIntegerK(CasMake180(), 180));
              // The second argument is the magnitude, so -2 is asked for as 2.
              EXPECT_TRUE(CasIsNegIntegerK(CasMakeMinusTwo(), 2));
              EXPECT_TRUE(CasIsDecimalZero(CasMakeDecimalZero()));
              EXPECT_TRUE(CasIsHalf(CasMakeHalf()));
              EXPECT_TRUE(CasIsMinusHalf(CasMakeMinusHalf()));
              EXPECT_FALSE(CasIsHalf(CasMakeFraction(2, 4)));  // not reduced
              EXPECT_TRUE(CasIsHalf(CasDecimalLeaf(Dec("5", -1))));
              EXPECT_TRUE(CasIsImaginaryUnit(CasMakeI()));
              EXPECT_TRUE(CasIsPureImaginary(CasMakeMinusI()));
              // A zero imaginary part does not count as pure imaginary, even though the real part
              // is zero.
              EXPECT_FALSE(CasIsPureImaginary(CasMakeBinary(kOpComplex, CasMakeZero(), CasMakeZero())));
              EXPECT_TRUE(CasIsUnsignedInfinity(CasMakeInfinity()));
              EXPECT_TRUE(CasIsSignedInfinity(CasMakeMinusInfinity()));
              EXPECT_FALSE(CasIsSignedInfinity(CasMakeInfinity()));
              EXPECT_EQ(CasMakePi()->op, kOpPi);
              EXPECT_EQ(CasMakeIPi()->op, kOpProduct);
              // Two integers make a fraction node, but a name in the denominator makes a division
              // node.
              EXPECT_EQ(CasMakeQuotient(CasMakeOne(), CasMakeTwo())->op, kOpFraction);
              EXPECT_EQ(CasMakeQuotient(CasMakeOne(), CasNameNode("x"))->op, kOpDivide);
              ExprNode* nearOne = CasDecimalLeaf(Dec("999999999999", -1));
              // The leaf is changed in place, so the next line reads the same node as an exact 1.
              EXPECT_TRUE(CasSnapDecimalOne(nearOne));
              EXPECT_TRUE(CasIsDecimalOne(nearOne));
              ExprNode* sum = CasMakeBinary(kOpSum, CasNameNode("x"), CasMakeUnary(kOpDiff, CasNameNode("y")));
              // CasHasCalculusArg finds the derivative among the arguments of the sum, while
              // CasHasCalculus is asked about the derivative node itself.
              EXPECT_TRUE(CasHasCalculusArg(sum));
              EXPECT_TRUE(CasHasCalculus(CasMakeUnary(kOpDiff, CasNameNode("y"))));
              EXPECT_FALSE(CasHasCalculus(CasNameNode("y")));
              EXPECT_TRUE(CasArgsContainInfinity(CasMakeBinary(kOpSum, CasNameNode("x"), CasMakeInfinity())));
              EXPECT_TRUE(CasHasUndefined(CasMakeBinary(kOpList, CasMakeOne(), CasMakeError(201))));
              EXPECT_FALSE(CasHasUndefined(CasMakeBinary(kOpList, CasMakeOne(), CasMakePlusInfinity())));
            }),
            0);
}

TEST_F(NumberNodesTest, CompareIntegerSmallByValue) {
  ASSERT_EQ(Run([] {
              // Null sorts below and a node that is not an integer sorts above, so a result of 0
              // means an integer equal to k.
              EXPECT_EQ(CasCompareIntegerSmall(nullptr, 0), -1);
              EXPECT_EQ(CasCompareIntegerSmall(CasNameNode("x"), 0), 1);
              // Among negative numbers the larger magnitude is the smaller value: -5 against -3
              // gives -1, -2 against -3 gives 1. The last row uses -128, the lowest value k can
              // take.
              const struct {
                int value, k, expected;
              } kRows[] = {{3, 3, 0}, {5, 3, 1}, {2, 3, -1}, {-5, 3, -1}, {-2, 3, -1},
                           {-5, -3, -1}, {-2, -3, 1}, {4, -3, 1}, {0, 0, 0}, {-128, -128, 0}};
              for (const auto& row : kRows)
                EXPECT_EQ(CasCompareIntegerSmall(CasIntegerFromShort(static_cast<int16_t>(row.value)),
                                                 static_cast<int8_t>(row.k)),
                          row.expected)
                    << row.value << " " << row.k;
            }),
            0);
}

}}  // namespace
