// Integer and rational services against GMP, factorisation, and the exact
// number arithmetic against mpq_class.
#include "cas/core/integer_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "cas/core/bigint.h"
#include "cas/core/number_arith.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;
using IntegerFunctionsTest = EngineTest;

// Longest magnitude, in bytes, that counts as fitting in these tests; the sign takes no part in
// the count.
constexpr size_t kMaxBytes = 254;

// Rounds the bit length up to whole bytes: 255 has 8 bits and takes 1 byte, 256 has 9 bits and
// takes (9 + 7) / 8 = 2. GMP measures the magnitude, so a negative value gives the same count, and
// zero counts as one byte.
size_t Bytes(const mpz_class& v) { return v == 0 ? 1 : (mpz_sizeinbase(v.get_mpz_t(), 2) + 7) / 8; }

mpz_class ToMpz(const BigInt* a) {
  mpz_class v;
  bigint_gmp::ToMpz(v.get_mpz_t(), a);
  return v;
}

BigInt* FromMpz(const mpz_class& v) { return bigint_gmp::FromMpz(v.get_mpz_t()); }

// Random signed values whose magnitudes take 1 to 254 bytes, the edge lengths often.
class Operands {
 public:
  explicit Operands(uint32_t seed) : rng_(seed) {}
  // Draws a length first and then that many bytes. A length above maxBytes is cut to it rather
  // than drawn again, so a small cap such as 16 yields mostly values of exactly 16 bytes.
  mpz_class Next(size_t maxBytes = kMaxBytes) {
    static const size_t kEdges[] = {1, 2, 127, 128, 253, 254};
    size_t n = rng_() % 3 == 0 ? kEdges[rng_() % 6] : 1 + rng_() % kMaxBytes;
    if (n > maxBytes) n = maxBytes;
    mpz_class v = 0;
    // The leading byte is 1 to 255, never 0, so the value really has n bytes; the bytes 1 and 0
    // give 256, for example.
    for (size_t i = 0; i < n; ++i) v = v * 256 + (i == 0 ? 1 + rng_() % 255 : rng_() % 256);
    if (rng_() % 9 == 0) v = rng_() % 3;  // zero, one and two now and then
    // A negated mpz_class is a GMP expression and not an mpz_class, so the conversion gives both
    // arms of the conditional one type.
    return rng_() % 2 ? mpz_class(-v) : v;
  }
  // Takes from the same generator as Next, so adding, dropping or reordering a call changes all
  // the operands drawn after it.
  uint32_t Small() { return rng_(); }

 private:
  std::mt19937 rng_;
};

// A reduced fraction with a positive denominator from two operands, or false
// when a part would not fit.
bool Fraction(Operands& ops, mpq_class* q, size_t maxBytes = kMaxBytes) {
  mpz_class d = ops.Next(maxBytes);
  // A zero denominator would make canonicalize divide by zero.
  if (d == 0) d = 1;
  *q = mpq_class(ops.Next(maxBytes), d);
  // Divides out the common factor and moves the sign to the numerator: 2/-4 becomes -1/2.
  q->canonicalize();
  return Bytes(q->get_num()) <= kMaxBytes && Bytes(q->get_den()) <= kMaxBytes;
}

// Expects a canonical q, since whole numbers are recognised by the denominator 1 and become
// integer leaves instead of fractions over 1.
ExprNode* Leaf(const mpq_class& q) {
  if (q.get_den() == 1) return CasIntegerFromBigInt(FromMpz(q.get_num()));
  return CasMakeBinaryNumeric(kOpFraction, CasIntegerFromBigInt(FromMpz(q.get_num())),
                              CasIntegerFromBigInt(FromMpz(q.get_den())));
}

// The exact value of an integer or fraction leaf; false for anything else.
bool Value(const ExprNode* n, mpq_class* q) {
  if (n->op == kOpInteger) {
    *q = mpq_class(ToMpz(CasLeafBigInt(n)));
    return true;
  }
  // Decimals and error nodes end here with *q untouched, which is how the tests tell an exact
  // result from any other.
  if (n->op != kOpFraction) return false;
  *q = mpq_class(ToMpz(CasLeafBigInt(CasGetArg(n, 0))), ToMpz(CasLeafBigInt(CasGetArg(n, 1))));
  // The pair is deliberately left uncanonicalised: mpq equality compares numerators and
  // denominators as they stand, so an engine result of 2/4 does not pass for 1/2.
  return true;
}

TEST_F(IntegerFunctionsTest, GcdsAgreeWithGmp) {
  // The seed is fixed and the sequence of mt19937 is set by the C++ standard, so a failing pair
  // comes back on the next run.
  Operands ops(20261212);
  for (int i = 0; i < 200; ++i) {
    const mpz_class u = ops.Next(), v = ops.Next();
    ASSERT_EQ(Run([&] {
                mpz_class g;
                mpz_gcd(g.get_mpz_t(), u.get_mpz_t(), v.get_mpz_t());
                // Each engine call gets operands built afresh from u and v, so the checks do not
                // depend on what a call does to its arguments.
                EXPECT_EQ(ToMpz(BigIntGcd(FromMpz(u), FromMpz(v))), g) << u << " " << v;
                BigInt *x, *y;
                BigInt* eg = BigIntExtGcd(FromMpz(u), FromMpz(v), &x, &y);
                // With a zero operand the extended gcd is expected to be 0, unlike BigIntGcd,
                // which gives the other operand (0 and 12 give 12 below). The cofactors are not
                // looked at in that case.
                if (u == 0 || v == 0) {
                  EXPECT_EQ(ToMpz(eg), 0);
                } else {
                  EXPECT_EQ(ToMpz(eg), g);
                  // The cofactors belong to the magnitudes and not to the signed operands: for u =
                  // -3 and v = 7, x = -2 and y = 1 satisfy -2·3 + 1·7 = 1.
                  EXPECT_EQ(ToMpz(x) * abs(u) + ToMpz(y) * abs(v), g) << u << " " << v;
                }
              }),
              0);
    // The round frees none of its BigInts one by one; their memory is given back here, after their
    // last use.
    CasMemoryReset();
  }
  // Operands with a large common factor and powers of two of their own: the gcd's
  // word shifts cross word boundaries and its result fills more than one word.
  for (int i = 0; i < 200; ++i) {
    // Parts of up to 100 bytes leave room for the shifts: two of them multiplied and moved by at
    // most 129 bits take no more than 217 bytes.
    const mpz_class common = ops.Next(100);
    mpz_class u = common * ops.Next(100), v = common * ops.Next(100);
    // The two shifts are drawn separately, so the operands usually differ in their powers of two
    // and the gcd keeps the smaller one: odd numbers shifted by 5 and 3 bits share 2^3.
    u <<= ops.Small() % 130;
    v <<= ops.Small() % 130;
    if (Bytes(u) > kMaxBytes || Bytes(v) > kMaxBytes) continue;
    ASSERT_EQ(Run([&] {
                mpz_class g;
                mpz_gcd(g.get_mpz_t(), u.get_mpz_t(), v.get_mpz_t());
                EXPECT_EQ(ToMpz(BigIntGcd(FromMpz(u), FromMpz(v))), g) << u << " " << v;
              }),
              0);
    CasMemoryReset();
  }
  ASSERT_EQ(Run([] {
              EXPECT_EQ(ToMpz(BigIntGcd(BigIntFromByte(0), BigIntFromByte(12))), 12);
              EXPECT_EQ(ToMpz(BigIntGcd(BigIntFromByte(48), BigIntFromByte(18))), 6);
              BigInt *x, *y;
              EXPECT_EQ(ToMpz(BigIntExtGcd(BigIntFromByte(3), BigIntFromByte(7), &x, &y)), 1);
              // Cofactors are not unique, so the identity is checked and not a particular pair.
              EXPECT_EQ(ToMpz(x) * 3 + ToMpz(y) * 7, 1);
              EXPECT_EQ(CasGcdByte(84, 36), 12);
            }),
            0);
}

// An overflow operand (an image may carry one) is the gcd, as in the other operations: the
// subtraction loop never reached zero with it and ran without end.
TEST_F(IntegerFunctionsTest, GcdWithAnOverflowOperandIsTheOverflow) {
  ASSERT_EQ(Run([] {
              for (bool first : {true, false}) {
                // The value under the mark is an ordinary 90, and the check reads the kind of the
                // result, not its magnitude.
                BigInt* overflow = BigIntFromByte(90);
                BigIntSetOverflow(overflow);
                BigInt* other = BigIntFromByte(12);
                BigInt* g = first ? BigIntGcd(overflow, other) : BigIntGcd(other, overflow);
                EXPECT_EQ(BigIntKind(g), kBigIntOverflow) << first;
              }
            }),
            0);
}

TEST_F(IntegerFunctionsTest, RationalHelpersAgreeWithMpq) {
  Operands ops(777);
  for (int i = 0; i < 200; ++i) {
    mpq_class a, b;
    if (!Fraction(ops, &a) || !Fraction(ops, &b)) continue;
    // A raw pair for CasReduceRational, separate from a and b: it may share factors and d may be
    // negative, so 6 and -4 must come back as -3 and 2.
    const mpz_class n = ops.Next(), d = ops.Next();
    ASSERT_EQ(Run([&] {
                BigInt *rn, *rd;
                if (d != 0) {
                  mpq_class q(n, d);
                  q.canonicalize();
                  CasReduceRational(FromMpz(n), FromMpz(d), &rn, &rd);
                  EXPECT_EQ(ToMpz(rn), q.get_num());
                  EXPECT_EQ(ToMpz(rd), q.get_den());
                }
                // Reads rn and rd by reference, so it judges the helper called last and has to
                // follow each call directly. A failed ASSERT inside leaves the lambda alone, and
                // the remaining helpers still run.
                auto check = [&](const mpq_class& expected) {
                  const bool fits = Bytes(expected.get_num()) <= kMaxBytes && Bytes(expected.get_den()) <= kMaxBytes;
                  if (!fits) return;  // the helpers report overflow as a kind; the arithmetic tests it
                  ASSERT_FALSE(BigIntIsSpecial(rn) || BigIntIsSpecial(rd)) << a << " " << b;
                  EXPECT_EQ(mpq_class(ToMpz(rn), ToMpz(rd)), expected);
                  EXPECT_GT(ToMpz(rd), 0);
                  mpz_class g;
                  mpz_gcd(g.get_mpz_t(), ToMpz(rn).get_mpz_t(), ToMpz(rd).get_mpz_t());
                  EXPECT_EQ(g, 1);
                };
                CasRationalAdd(FromMpz(a.get_num()), FromMpz(a.get_den()), FromMpz(b.get_num()), FromMpz(b.get_den()), &rn, &rd);
                check(a + b);
                CasRationalMul(FromMpz(a.get_num()), FromMpz(a.get_den()), FromMpz(b.get_num()), FromMpz(b.get_den()), &rn, &rd);
                check(a * b);
                BigInt *an = FromMpz(a.get_num()), *ad = FromMpz(a.get_den());
                BigInt *bn = FromMpz(b.get_num()), *bd = FromMpz(b.get_den());
                const int c = cmp(a, b);
                // The engine's comparison codes are 0 for equal, 1 for a greater first operand and
                // 2 for a smaller one: 1/2 against 2/3 gives 2.
                EXPECT_EQ(CasRationalCompare(an, ad, bn, bd), c == 0 ? 0 : c > 0 ? 1 : 2);
              }),
              0);
    CasMemoryReset();
  }
}

// Sums, products and integer powers of integers and fractions are exact
// exactly when the result fits 254 bytes, and decimals or error 15 otherwise.
TEST_F(IntegerFunctionsTest, ExactArithmeticAgreesWithMpqAndOverflowsOnlyBeyond254Bytes) {
  Operands ops(4242);
  int exact = 0, overflowed = 0;
  for (int i = 0; i < 900; ++i) {
    mpq_class a, b;
    // 0 is a sum, 1 a product and 2 a power.
    const int kind = static_cast<int>(ops.Small() % 3);
    const bool fractions = ops.Small() % 2;
    if (fractions) {
      if (!Fraction(ops, &a) || !Fraction(ops, &b, kind == 2 ? 16 : kMaxBytes)) continue;
    } else {
      a = ops.Next();
      b = ops.Next(kind == 2 ? 16 : kMaxBytes);
    }
    mpq_class expected;
    int exponent = 0;
    if (kind == 0) {
      expected = a + b;
    } else if (kind == 1) {
      expected = a * b;
    } else {
      // Exponents run from -4 to 6. The cast comes before the subtraction, as an unsigned
      // remainder below 4 would wrap around.
      exponent = static_cast<int>(ops.Small() % 11) - 4;
      // A power gets a base of its own, of 1 to 80 bytes, so that results fall on both sides of
      // the limit: 40 bytes to the 6th power take at most 240, 80 bytes to the 4th about 320.
      a = mpq_class(mpz_class(ops.Next(1 + ops.Small() % 80)), fractions ? mpz_class(1 + ops.Small() % 50000) : 1);
      a.canonicalize();
      // Zero to a negative power would put zero in the denominator of the expected value. Zero to
      // the power 0 goes on and is expected to be 1.
      if (a == 0 && exponent < 0) continue;
      mpz_class num, den;
      mpz_pow_ui(num.get_mpz_t(), a.get_num().get_mpz_t(), static_cast<unsigned>(std::abs(exponent)));
      mpz_pow_ui(den.get_mpz_t(), a.get_den().get_mpz_t(), static_cast<unsigned>(std::abs(exponent)));
      // A negative exponent swaps the parts, which can leave the sign below: (-2/3)^-3 is first
      // 27/-8, and canonicalize turns it into -27/8.
      expected = exponent < 0 ? mpq_class(den, num) : mpq_class(num, den);
      expected.canonicalize();
    }
    // Decided on the reduced result, so a sum or product whose unreduced parts are too long must
    // still come out exact if reduction brings it within the limit.
    const bool fits = Bytes(expected.get_num()) <= kMaxBytes && Bytes(expected.get_den()) <= kMaxBytes;
    ASSERT_EQ(Run([&] {
                ExprNode* r = kind == 0   ? CasAddNumbers(Leaf(a), Leaf(b))
                              : kind == 1 ? CasMulNumbers(Leaf(a), Leaf(b))
                                          : CasPowNumbers(Leaf(a), Int(exponent));
                mpq_class got;
                if (fits) {
                  ASSERT_TRUE(Value(r, &got)) << Show(r) << " for " << a << " " << b << " kind " << kind;
                  EXPECT_EQ(got, expected) << a << " " << b << " kind " << kind;
                  ++exact;
                } else {
                  EXPECT_TRUE(r->op == kOpDecimal || CasIsErrorCode(r, 15)) << Show(r);
                  ++overflowed;
                }
              }),
              0);
    CasMemoryReset();
  }
  // These floors make sure that both branches were really exercised; a change of seed or operand
  // sizes could otherwise leave one of them untested without any failure.
  EXPECT_GT(exact, 300);
  EXPECT_GT(overflowed, 30);
}

// Operands around the machine word (parts of 7 to 9 bytes, 2^63 on either side, zero,
// negative and unreduced denominators) and some far past it: sums, products and magnitude
// comparisons are the exact ones, and a result is the reduced leaf (an integer leaf for a whole number, never
// a negative zero).
TEST_F(IntegerFunctionsTest, ArithmeticAroundTheMachineWordIsExactAndReduced) {
  const mpz_class two63 = mpz_class(1) << 63;
  // Besides the powers of two and their neighbours, the list has 2^62, whose double is 2^63, and
  // 3037000499 and 3037000500, whose squares lie just below and just above 2^63.
  std::vector<mpz_class> parts = {0, 1, 2, 3, 6, 255, 256, 65537, mpz_class(1) << 31, two63 - 1, two63, two63 + 1,
                                  (mpz_class(1) << 64) - 1, mpz_class(1) << 64, mpz_class(1) << 56,
                                  (mpz_class(1) << 56) - 1, mpz_class("4611686018427387904"),
                                  mpz_class("3037000499"), mpz_class("3037000500"), mpz_class("18446744073709551557"),
                                  (mpz_class(1) << 160) + 7, mpz_class("815915283247897734345611269596115894272000000000")};
  std::mt19937 rng(63);
  for (int i = 0; i < 12; ++i) {
    mpz_class v = 0;
    const int bytes = 7 + static_cast<int>(rng() % 3);
    for (int k = 0; k < bytes; ++k) v = v * 256 + (k == 0 ? 1 + rng() % 255 : rng() % 256);
    parts.push_back(v);
  }
  // Leaves as they stand: a fraction keeps the numerator and denominator it is given.
  struct Operand {
    mpz_class num, den;
  };
  std::vector<Operand> operands;
  for (size_t i = 0; i < parts.size(); ++i) {
    const mpz_class& n = parts[i];
    // Pairs each part with another as its denominator. The list has 34 parts and 7 shares no
    // factor with 34, so each part is picked once: i = 0 takes parts[3], i = 5 takes parts[38 %
    // 34] = parts[4]. A change in the list's length can break this.
    const mpz_class& d = parts[(i * 7 + 3) % parts.size()];
    operands.push_back({n, 1});
    operands.push_back({-n, 1});
    // Zero cannot be a denominator, and a denominator of 1 would repeat the integer operands added
    // just above.
    if (d != 0 && d != 1) {
      operands.push_back({n, d});
      operands.push_back({-n, d});
      operands.push_back({n, -d});
    }
  }
  operands.push_back({6, 4});
  // The numerator -(2^64 - 2) is too long for a signed 64-bit word, while the reduced -(2^63 -
  // 1)/2 fits.
  operands.push_back({-(two63 - 1) * 2, 4});
  auto leaf = [](const Operand& o) -> ExprNode* {
    if (o.den == 1) return CasIntegerFromBigInt(FromMpz(o.num));
    return CasMakeBinaryNumeric(kOpFraction, CasIntegerFromBigInt(FromMpz(o.num)), CasIntegerFromBigInt(FromMpz(o.den)));
  };
  int checked = 0;
  for (size_t i = 0; i < operands.size(); ++i) {
    // Starts at i, so an operand also meets itself, and moves on by 1 to 5 to thin out the pairs:
    // for i = 0, j runs 0, 1, 3, 7, 10, 11.
    for (size_t j = i; j < operands.size(); j += 1 + (i + j) % 5) {
      const Operand& x = operands[i];
      const Operand& y = operands[j];
      const mpq_class a(x.num, x.den), b(y.num, y.den);
      // GMP's rational arithmetic needs canonical operands, so the expected values come from
      // reduced copies while the engine gets the raw parts.
      mpq_class qa = a, qb = b;
      qa.canonicalize();
      qb.canonicalize();
      ASSERT_EQ(Run([&] {
                  for (int kind = 0; kind < 2; ++kind) {
                    ExprNode* r = kind == 0 ? CasAddNumbers(leaf(x), leaf(y)) : CasMulNumbers(leaf(x), leaf(y));
                    const mpq_class expected = kind == 0 ? mpq_class(qa + qb) : mpq_class(qa * qb);
                    mpq_class got;
                    ASSERT_TRUE(Value(r, &got)) << Show(r);
                    EXPECT_EQ(got, expected) << qa << (kind == 0 ? " + " : " * ") << qb;
                    // The kind of leaf matters as well as the value: 1/2 + 1/2 has to be the
                    // integer 1, not a fraction over 1.
                    EXPECT_EQ(r->op, expected.get_den() == 1 ? kOpInteger : kOpFraction) << Show(r);
                    if (r->op == kOpFraction) {
                      EXPECT_EQ(ToMpz(CasLeafBigInt(CasGetArg(r, 0))), expected.get_num());
                      EXPECT_EQ(ToMpz(CasLeafBigInt(CasGetArg(r, 1))), expected.get_den());
                    } else {
                      EXPECT_FALSE(expected == 0 && BigIntIsNegative(CasLeafBigInt(r))) << qa << " " << qb;
                    }
                    // All pairs of one i share the engine memory until the reset after the inner
                    // loop, so each result is freed at once.
                    CasFreeTree(r);
                  }
                  ExprNode* l = leaf(x);
                  ExprNode* m = leaf(y);
                  const int c = cmp(abs(qa), abs(qb));
                  EXPECT_EQ(CasCompareMagnitudes(l, m), c == 0 ? 0 : c > 0 ? 1 : 2) << qa << " " << qb;
                  CasFreeTree(l);
                  CasFreeTree(m);
                }),
                0);
      ++checked;
    }
    CasMemoryReset();
  }
  EXPECT_GT(checked, 1000);
}

// Indices start at 0 and an index outside the table gives 0. The spots checked are the step from
// 251 to 257, where primes stop fitting a byte, and the end, 32749, the last prime below 2^15.
TEST_F(IntegerFunctionsTest, PrimeTable) {
  EXPECT_EQ(CasPrimeTable.size(), 3512u);
  EXPECT_EQ(CasPrimeByIndex(0), 2);
  EXPECT_EQ(CasPrimeByIndex(53), 251);
  EXPECT_EQ(CasPrimeByIndex(54), 257);
  EXPECT_EQ(CasPrimeByIndex(3511), 32749);
  EXPECT_EQ(CasPrimeByIndex(3512), 0);
  EXPECT_EQ(CasPrimeByIndex(-1), 0);
}

TEST_F(IntegerFunctionsTest, FactorListsMultiplyBackToTheirNumber) {
  ASSERT_EQ(Run([] {
              BigInt* n = BigIntFromInt(360);
              // The outer op7 is the list and each inner one a prime with its exponent, here 360 =
              // 2^3·3^2·5.
              EXPECT_EQ(Show(CasFactorFull(n)), "op7(op7(2,3),op7(3,2),op7(5,1))");
              // 32771 is the first prime after the table's last, so it cannot be found by a table
              // lookup alone.
              BigInt* prime = FromMpz(mpz_class(32771));
              EXPECT_EQ(Show(CasFactorFull(prime)), "op7(op7(32771,1))");
              BigInt* two = BigIntFromInt(2);
              EXPECT_EQ(Show(CasFactorFull(two)), "op7(op7(2,1))");
              BigInt* pair = FromMpz(mpz_class(32749) * 32771);
              EXPECT_EQ(Show(CasFactorFull(pair)), "op7(op7(32749,1),op7(32771,1))");
              BigInt* bytePrimes = FromMpz(mpz_class(4 * 257));
              EXPECT_EQ(Show(CasFactorBytePrimesFull(bytePrimes)), "op7(op7(2,2),op7(257,1))");
            }),
            0);

  std::mt19937 rng(99);
  for (int i = 0; i < 60; ++i) {
    // Products of primes below and above the table's last prime.
    std::vector<mpz_class> primes;
    mpz_class n = 1;
    const int count = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < count; ++k) {
      // The two ranges are starting points: mpz_nextprime moves to a strictly greater prime, so
      // the first ends at 32749 at most, inside the table, and the second begins at 32771, just
      // beyond it.
      mpz_class p = rng() % 2 ? mpz_class(2 + rng() % 32000) : mpz_class(32749 + rng() % 900000);
      mpz_nextprime(p.get_mpz_t(), p.get_mpz_t());
      primes.push_back(p);
      n *= p;
    }
    ASSERT_EQ(Run([&] {
                ExprNode* list = CasFactorFull(FromMpz(n));
                mpz_class product = 1;
                std::vector<mpz_class> found;
                for (int k = 0; k < list->argc; ++k) {
                  const ExprNode* pair = CasGetArg(list, k);
                  const mpz_class f = ToMpz(CasLeafBigInt(CasGetArg(pair, 0)));
                  const long e = BigIntToInt(CasLeafBigInt(CasGetArg(pair, 1)));
                  EXPECT_GT(mpz_probab_prime_p(f.get_mpz_t(), 25), 0) << f << " of " << n;
                  // Writes a prime out as often as its exponent says, so 2^3 adds 2 three times
                  // and the result can be compared with the planted primes, repeats included.
                  for (long j = 0; j < e; ++j) found.push_back(f), product *= f;
                }
                EXPECT_EQ(product, n);
                // Both sides are sorted because the primes were planted in random order.
                std::sort(found.begin(), found.end());
                std::sort(primes.begin(), primes.end());
                EXPECT_EQ(found, primes) << n;
              }),
              0);
    CasMemoryReset();
  }
}

TEST_F(IntegerFunctionsTest, SearchBeyondTheTableEndsWithinItsBudget) {
  // The product of two primes far above the budget's reach: the rest comes
  // back whole as one factor instead of a search of years.
  ASSERT_EQ(Run([] {
              mpz_class p("1000000000000000003"), q("1000000000000000009");
              ExprNode* list = CasFactorFull(FromMpz(p * q * 4));
              EXPECT_EQ(list->argc, 2);
              // The factor 4 is found first and takes entry 0 as 2 with exponent 2, so entry 1
              // holds the unsplit rest.
              EXPECT_EQ(ToMpz(CasLeafBigInt(CasGetArg(CasGetArg(list, 1), 0))), p * q);
            }),
            0);
}

TEST_F(IntegerFunctionsTest, FirstFactorSwitchStopsAtTheFirstFind) {
  ASSERT_EQ(Run([] {
              const mpz_class n = mpz_class(32771) * 32779 * 32783;
              // Applies to the next factorisation alone: the first call stops after 32771 and
              // returns 32779·32783 as one entry, and the second call, with no new request, finds
              // all three primes.
              CasSetFirstFactorOnly();
              ExprNode* first = CasFactorFull(FromMpz(n));
              EXPECT_EQ(Show(first), "op7(op7(32771,1),op7(" + mpz_class(mpz_class(32779) * 32783).get_str() + ",1))");
              EXPECT_EQ(CasFactorFull(FromMpz(n))->argc, 3);  // the switch was cleared
            }),
            0);
}

}}  // namespace
