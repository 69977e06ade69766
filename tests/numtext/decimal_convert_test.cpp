// The built-in backend's direct conversions against its text path: the same
// double from any digits and exponent word, the same 13 digits from any double.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_builtin_convert.h"
#include "numtext/decimal_bytes.h"
#include "decimal_test_util.h"
#include "decimal_text_reference.h"

using namespace bcd_bytes;

namespace { inline namespace TLX_UNITY_ID {

bool SameDouble(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// A number of digits given as an integer, first digit at byte 0.
void PutDigitsOf(uint8_t* bytes, int count, uint64_t high15, uint64_t low8) {
  for (int i = count - 1; i >= 0; --i) {
    uint64_t& source = i >= 15 ? low8 : high15;
    SetDigitAt(bytes, i, static_cast<int>(source % 10));
    source /= 10;
  }
}

void ExpectSameDouble(const DecimalNumber& x) {
  const double want = textref::ToDouble(x), got = BcdToDouble(&x);
  ASSERT_TRUE(SameDouble(got, want)) << dectest::Hex(x.bytes, 12) << ": " << got << " vs " << want;
}
void ExpectSameDouble(const WideDecimal& w) {
  const double want = textref::ToDouble(w), got = BcdWideToDouble(&w);
  ASSERT_TRUE(SameDouble(got, want)) << dectest::Hex(w.bytes, 14) << ": " << got << " vs " << want;
}

void ExpectSameDigits(double d) {
  if (d == 0 || !std::isfinite(d)) return;
  const textref::Digits want = textref::Of(d);
  DecimalNumber x;
  BcdFromDouble(d, &x);
  char want15[16];
  std::snprintf(want15, sizeof want15, "%013llu00", static_cast<unsigned long long>(want.digits));
  DecimalNumber expected{};
  for (int i = 0; i < 15; ++i) SetDigitAt(expected.bytes, i, want15[i] - '0');
  SetWord(&expected, WordOf(want.exponent, want.negative));
  ASSERT_EQ(dectest::Hex(x.bytes, 12), dectest::Hex(expected.bytes, 12)) << std::hexfloat << d;
  WideDecimal w;
  BcdWideFromDouble(d, &w);
  ASSERT_EQ(dectest::Hex(w.bytes, 8), dectest::Hex(expected.bytes, 8)) << std::hexfloat << d;
  ASSERT_EQ(Word(&w), Word(&expected)) << std::hexfloat << d;
  for (int i = 8; i < 12; ++i) ASSERT_EQ(w.bytes[i], 0) << std::hexfloat << d;
}

TEST(DecimalConvert, RandomDigitsGiveTheTextPathsDouble) {
  std::mt19937_64 rng(20261212);
  std::uniform_int_distribution<uint64_t> digits15(0, 999999999999999ull), digits8(0, 99999999ull);
  std::uniform_int_distribution<int> exponent(-999, 999), coin(0, 1);
  for (int i = 0; i < 1000000; ++i) {
    DecimalNumber x{};
    PutDigitsOf(x.bytes, 15, digits15(rng), 0);
    SetWord(&x, WordOf(exponent(rng), coin(rng)));
    ExpectSameDouble(x);
    WideDecimal w{};
    PutDigitsOf(w.bytes, 23, digits15(rng), digits8(rng));
    SetWord(&w, WordOf(exponent(rng), coin(rng)));
    ExpectSameDouble(w);
  }
}

// Digits at the edges of the double range and of the exact fast path.
TEST(DecimalConvert, EdgeDigitsGiveTheTextPathsDouble) {
  const struct {
    uint64_t digits;  // 15 digits
    int exponent;
  } cases[] = {
      {100000000000000, 22},  {100000000000000, 23},  {999999999999999, 22},  {999999999999999, 23},
      {100000000000000, -22}, {999999999999999, -8},  {222507385850720, -308}, {222507385850719, -308},
      {494065645841247, -324}, {247032822920623, -324}, {247032822920624, -324}, {100000000000000, -324},
      {179769313486231, 308},  {179769313486232, 308},  {999999999999999, 308},  {100000000000000, 309},
      {100000000000000, -325}, {900719925474099, 15},   {900719925474099, 0},    {1, 0},
      {0, 500},                {500000000000000, -1},   {250000000000000, -15},  {123456789012345, -8},
  };
  for (const auto& c : cases) {
    for (bool negative : {false, true}) {
      DecimalNumber x{};
      PutDigitsOf(x.bytes, 15, c.digits, 0);
      SetWord(&x, WordOf(c.exponent, negative));
      ExpectSameDouble(x);
      WideDecimal w{};
      PutDigitsOf(w.bytes, 23, c.digits, 50000000);
      SetWord(&w, WordOf(c.exponent, negative));
      ExpectSameDouble(w);
    }
  }
  // Bad nibbles, and exponent words outside the encoding, read alike.
  DecimalNumber bad{};
  bad.bytes[3] = 0x1A;
  SetWord(&bad, 0x1000);
  ExpectSameDouble(bad);
  WideDecimal badTail{};
  badTail.bytes[0] = 1;
  badTail.bytes[10] = 0xF0;
  SetWord(&badTail, 0x1000);
  ExpectSameDouble(badTail);
  for (uint16_t word : {0x5000, 0x1A00, 0x9999, 0x0001, 0x4FFF, 0xFFFF}) {
    DecimalNumber x{};
    x.bytes[0] = 3;
    SetWord(&x, word);
    ExpectSameDouble(x);
  }
}

// The big-integer path, which the fast ones reach only near rounding
// boundaries, gives the same on its own.
TEST(DecimalConvert, ExactPathAgreesWithTheTextPath) {
  std::mt19937_64 rng(99);
  std::uniform_int_distribution<uint64_t> digits15(1, 999999999999999ull);
  std::uniform_int_distribution<int> exponent(-340, 320), coin(0, 1);
  for (int i = 0; i < 3000; ++i) {
    WideDecimal w{};
    PutDigitsOf(w.bytes, 23, digits15(rng), coin(rng) ? 0 : digits15(rng) % 100000000);
    SetWord(&w, WordOf(exponent(rng), coin(rng)));
    ASSERT_TRUE(SameDouble(bcd_convert::ExactDigitsToDouble(w.bytes, true, Word(&w)), textref::ToDouble(w)))
        << dectest::Hex(w.bytes, 14);
    const double d = std::bit_cast<double>(rng());
    if (d == 0 || !std::isfinite(d)) continue;
    const auto got = bcd_convert::ExactDoubleToDigits(d);
    const auto want = textref::Of(d);
    ASSERT_EQ(got.digits, want.digits) << std::hexfloat << d;
    ASSERT_EQ(got.exponent, want.exponent) << std::hexfloat << d;
  }
  // A tie between two doubles written with 17 digits: 2^52 + 0.5 exactly.
  WideDecimal tie{};
  PutDigitsOf(tie.bytes, 23, 450359962737049, 65000000);
  SetWord(&tie, WordOf(15, false));
  ExpectSameDouble(tie);
  EXPECT_TRUE(SameDouble(bcd_convert::ExactDigitsToDouble(tie.bytes, true, Word(&tie)), textref::ToDouble(tie)));
}

TEST(DecimalConvert, RandomDoublesGiveTheFixedDigitConversionsDigits) {
  std::mt19937_64 rng(121226);
  // Any bit pattern: the whole exponent range, mostly through the exact path.
  for (int i = 0; i < 100000; ++i) ExpectSameDigits(std::bit_cast<double>(rng()));
  // Doubles of moderate size, where the arithmetic's results lie.
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 500000; ++i) ExpectSameDigits(unit(rng) * std::pow(10.0, exponent(rng)));
}

TEST(DecimalConvert, EdgeDoublesGiveTheFixedDigitConversionsDigits) {
  const double cases[] = {
      1e22, 1e23, DBL_MIN, std::nextafter(DBL_MIN, 0.0), std::numeric_limits<double>::denorm_min(), DBL_MAX,
      1.0, 0.1, 1e-7, 9.9999999999995e12, 9.99999999999949e12, 1e13, 1e15, 9007199254740993.0, 0.5,
      // Exact halves at the 14th digit: ties go to the even 13th digit.
      1234567890123.5, 1234567890122.5, 9999999999999.5, 12345678901235.0, 12345678901225.0,
      123456789012350.0, 0.00012345678901225, 1.0000000000005, 2.5e-7,
  };
  for (double d : cases) {
    ExpectSameDigits(d);
    ExpectSameDigits(-d);
    ExpectSameDigits(std::nextafter(d, 0.0));
    ExpectSameDigits(std::nextafter(d, HUGE_VAL));
  }
  // The fixed-digit conversion itself, where the text path is printf's.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const double d = std::bit_cast<double>(rng());
    if (d == 0 || !std::isfinite(d)) continue;
    char printed[40], converted[40];
    std::snprintf(printed, sizeof printed, "%.12e", d);
    const auto r = std::to_chars(converted, converted + sizeof converted, d, std::chars_format::scientific, 12);
    *r.ptr = 0;
    ASSERT_STREQ(printed, converted);
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

using Op = uint16_t (*)(DecimalNumber*, const DecimalNumber*);
using Prim = void (*)(WideDecimal*, const WideDecimal*);
constexpr std::pair<Op, Prim> kOps[] = {{BcdAdd, BcdPrimWideAdd},
                                        {BcdSubtract, BcdPrimWideSubtract},
                                        {BcdMultiply, BcdPrimWideMultiply},
                                        {BcdDivide, BcdPrimWideDivide}};

// a op b both ways: the one-step path, and the general dispatch (widen, wide primitive,
// normalise, narrow).
void ExpectSameAsTheGeneralDispatch(const DecimalNumber& a, const DecimalNumber& b, Op op, Prim prim) {
  DecimalNumber got = a;
  op(&got, &b);
  WideDecimal wa, wb;
  BcdPrimWiden(&a, &wa);
  BcdPrimWiden(&b, &wb);
  prim(&wa, &wb);
  BcdPrimWideNormalize(&wa);
  DecimalNumber want;
  BcdPrimNarrow(&wa, &want);
  ASSERT_EQ(dectest::Hex(got.bytes, 12), dectest::Hex(want.bytes, 12)) << dectest::Hex(a.bytes, 12) << " " << dectest::Hex(b.bytes, 12);
}

// The one-step path of the four operations leaves what the general dispatch leaves, for any
// two finite operands.
TEST(DecimalConvert, FiniteArithmeticMatchesTheGeneralDispatch) {
  BcdResetBackend();
  std::mt19937_64 rng(31);
  std::uniform_int_distribution<uint64_t> digits15(0, 999999999999999ull);
  std::uniform_int_distribution<int> wide(-400, 400), narrow(-20, 20), coin(0, 1);
  for (int i = 0; i < 40000; ++i) {
    DecimalNumber a{}, b{};
    PutDigitsOf(a.bytes, 15, digits15(rng), 0);
    PutDigitsOf(b.bytes, 15, i % 7 == 0 ? 0 : digits15(rng), 0);
    const bool near = i % 2 == 0;
    SetWord(&a, WordOf(near ? narrow(rng) : wide(rng), coin(rng)));
    SetWord(&b, WordOf(near ? narrow(rng) : wide(rng), coin(rng)));
    for (const auto& [op, prim] : kOps) ExpectSameAsTheGeneralDispatch(a, b, op, prim);
  }
}

// The sum works on the packed digits and the product on the exact product of the
// coefficients: operands that carry through every digit, cancel to a few digits, fall just
// inside and outside the digits the sum keeps exactly, round on ties and near them, with
// leading zeros, at the edges of the exact range, zeros with any word, and digits that are no
// BCD. Seeded, so a failure repeats.
TEST(DecimalConvert, HardSumsAndProductsMatchTheGeneralDispatch) {
  BcdResetBackend();
  std::mt19937_64 rng(166);
  std::uniform_int_distribution<uint64_t> digits15(0, 999999999999999ull), digits13(0, 9999999999999ull);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  const auto one = [&](int n) { return pick(rng) % n; };
  // Coefficients of 15 digits.
  const auto coefficient = [&]() -> uint64_t {
    static constexpr uint64_t kExact[] = {100000000000000, 200000000000000, 250000000000000, 400000000000000,
                                          500000000000000, 800000000000000, 125000000000000, 100000000000001,
                                          999999999999999, 500000000000001, 499999999999999, 1};
    static constexpr int kTails[] = {50, 25, 75, 0, 49, 51, 99, 5};
    static constexpr int kDigitSets[][4] = {{0, 9, 9, 9}, {0, 0, 0, 9}, {4, 5, 5, 9}, {0, 5, 0, 5}};
    switch (one(7)) {
      case 0: return digits15(rng);
      case 1: {  // runs of a few digits that carry, cancel and tie
        const int* set = kDigitSets[one(4)];
        uint64_t v = 0;
        for (int i = 0; i < 15; ++i) v = v * 10 + set[one(4)];
        return v;
      }
      case 2: return kExact[one(12)];
      case 3: return digits13(rng) * 100 + kTails[one(8)];  // ties of the sum and product
      case 4: return digits15(rng) / (uint64_t{1} << one(50));  // leading zeros
      case 5: return 100000000000000 + (one(2) ? 1 : -1) * static_cast<int64_t>(one(1000));
      default: return one(8) == 0 ? 0 : digits15(rng);
    }
  };
  const auto exponentWord = [&](int exponent) { return WordOf(exponent, one(2) == 1); };
  static constexpr int kGaps[] = {0, 0, 1, 1, 2, 12, 13, 14, 15, 16, 17, 18, 28, 29, 30, 31, 40};
  static constexpr int kEdges[] = {280, 281, 279, 150, 151, 300, 140, 160, 255, 256, 257};
  constexpr int kEdgeCount = static_cast<int>(std::size(kEdges));
  for (int i = 0; i < 100000; ++i) {
    DecimalNumber a{}, b{};
    PutDigitsOf(a.bytes, 15, coefficient(), 0);
    PutDigitsOf(b.bytes, 15, coefficient(), 0);
    int ea = one(61) - 30, eb;
    switch (one(4)) {
      case 0: eb = ea + one(81) - 40; break;
      case 1:
        ea = (one(2) ? 1 : -1) * kEdges[one(kEdgeCount)];
        eb = (one(2) ? 1 : -1) * kEdges[one(kEdgeCount)];
        break;
      default: eb = ea + (one(2) ? 1 : -1) * kGaps[one(17)]; break;
    }
    SetWord(&a, exponentWord(ea));
    SetWord(&b, exponentWord(eb));
    switch (one(64)) {
      case 0: SetWord(&b, 0); break;                         // zero by its word, digits left
      case 1: SetWord(&a, 0); break;
      case 2: b.bytes[1 + one(7)] |= 0xA0; break;            // a digit that is no BCD
      case 3: SetWord(&a, static_cast<uint16_t>(0x1A00 + one(2) * 0x5000)); break;  // an exponent word that is none
      case 4: b = a; break;                                  // x - x, x + x, x * x
      case 5: SetWord(&a, static_cast<uint16_t>(0x09A5 + one(2) * 0x5000)); break;  // one read as exponent 5
      default: break;
    }
    for (int k = 0; k < 3; ++k) ExpectSameAsTheGeneralDispatch(a, b, kOps[k].first, kOps[k].second);
  }
}

// Sums at the turns of the one-step sum, with the digits they come to: thirteen 9s rounded up
// into a new first digit, ties under an even and an odd last digit, a difference of neighbours
// that keeps one digit, gaps at the edge of the digits kept, and an operand that is the result.
TEST(DecimalConvert, SumsAtTheTurnsOfTheOneStepSum) {
  BcdResetBackend();
  struct Case {
    uint64_t a;
    int ea;
    int64_t b;  // negative for a negative operand
    int eb;
    const char* sum;  // its 13 digits and exponent
  };
  static constexpr Case kCases[] = {
      {999999999999950, 0, 100000000000000, -14, "10000000000001"},      // 9.99999999999950 + 1e-14
      {123456789012340, 0, 100000000000000, -13, "12345678901240"},      // a tie under an odd 3: up
      {123456789012240, 0, 100000000000000, -13, "12345678901220"},      // a tie under an even 2: down
      {123456789012250, 0, 100000000000000, -20, "12345678901230"},      // beyond the tie: up
      {100000000000000, 1, -999999999999999, 0, "1000000000000-14"},    // 10 - 9.99999999999999
      {100000000000000, 0, -100000000000000, -13, "9999999999999-1"},    // 1 - 1e-13
      {100000000000000, 0, -100000000000000, -15, "10000000000000"},     // 1 - 1e-15, gap 15: 1
      {100000000000000, 0, -100000000000000, -16, "10000000000000"},     // every digit aside
      {500000000000000, 255, 500000000000000, 255, "1000000000000256"},  // the last plain exponent
      {500000000000000, -256, -500000000000001, -256, "1000000000000-270"},
  };
  for (const Case& c : kCases) {
    DecimalNumber a{}, b{};
    PutDigitsOf(a.bytes, 15, c.a, 0);
    SetWord(&a, WordOf(c.ea, false));
    PutDigitsOf(b.bytes, 15, static_cast<uint64_t>(c.b < 0 ? -c.b : c.b), 0);
    SetWord(&b, WordOf(c.eb, c.b < 0));
    for (int k = 0; k < 2; ++k) ExpectSameAsTheGeneralDispatch(a, b, kOps[k].first, kOps[k].second);
    DecimalNumber sum = a;
    BcdAdd(&sum, &b);
    char text[20];
    std::snprintf(text, sizeof text, "%s%d", dectest::Hex(sum.bytes, 7).substr(1).c_str(), ExponentOfWord(Word(&sum)));
    EXPECT_STREQ(text, c.sum) << c.a << "e" << c.ea << " + " << c.b << "e" << c.eb;
  }
  // The result written over an operand that is also the other operand.
  DecimalNumber x{};
  PutDigitsOf(x.bytes, 15, 987654321098765, 0);
  SetWord(&x, WordOf(3, true));
  for (const auto& [op, prim] : kOps) {
    DecimalNumber self = x, copy = x;
    op(&self, &self);
    op(&copy, &x);
    EXPECT_EQ(dectest::Hex(self.bytes, 12), dectest::Hex(copy.bytes, 12));
  }
}

}}  // namespace
