// Number text both ways: reading token text into numbers and writing numbers
// in the display formats, and the round trip through the tokeniser.
#include "numtext/number_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"
#include "numtext/mbtext.h"
#include "numtext/prgtext.h"
#include "text_test_util.h"

using namespace bcd_bytes;
using texttest::T;

namespace { inline namespace TLX_UNITY_ID {

// Writes the bytes in memory order as pairs of upper-case digits, with a space between pairs, so a
// result can be compared with the byte strings in the tables below.
std::string Hex(const DecimalNumber& x) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : x.bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// The reader must answer 1 even for empty text or unknown characters. The check is an EXPECT
// because a fatal gtest assertion cannot be used in a function that returns a value. Since c_str()
// is passed, a zero byte would end the number.
DecimalNumber Read(const std::string& text) {
  DecimalNumber x;
  EXPECT_EQ(BcdFromText(text.c_str(), &x), 1);
  return x;
}

// The exponent mark in token text: "1.5", this mark and "-3" read as 0.0015.
const std::string kMark = T({0xE4, 0x04});

// The first byte holds the leading digit and the next seven hold two digits each, 15 in total. The
// last two bytes are a decimal word, low byte first: 1000 plus the exponent, plus 5000 for a
// negative number. So 12.5 gives 01 25 and the word 1001, .5 gives the word 0999, and -200 gives
// 6002.
TEST(NumberText, ReadsNumbers) {
  const struct {
    std::string text;
    const char* bytes;
  } cases[] = {
      {"12.5", "01 25 00 00 00 00 00 00 00 00 01 10"},
      {".5", "05 00 00 00 00 00 00 00 00 00 99 09"},
      {"0.05", "05 00 00 00 00 00 00 00 00 00 98 09"},
      {"-0", "00 00 00 00 00 00 00 00 00 00 00 00"},
      {kMark + "3", "01 00 00 00 00 00 00 00 00 00 03 10"},
      {"1.5" + kMark + "-3", "01 50 00 00 00 00 00 00 00 00 97 09"},
      {"1.5" + kMark + T({0xEC, 0xEB}) + "3", "01 50 00 00 00 00 00 00 00 00 97 09"},
      {"0" + kMark + "5", "00 00 00 00 00 00 00 00 00 00 00 00"},
      {"1" + kMark + "1000", "40 00 00 00 00 00 00 00 00 00 00 10"},
      {"1" + kMark + "-1000", "00 00 00 00 00 00 00 00 00 00 00 00"},
      {"10000000000000000000", "01 00 00 00 00 00 00 00 00 00 19 10"},
      {"1.23456789012345678", "01 23 45 67 89 01 23 45 00 00 00 10"},
      {"-200", "02 00 00 00 00 00 00 00 00 00 02 60"},
      {"-3.14159265358979", "03 14 15 92 65 35 89 79 00 00 00 60"},
      {"0.05235987755983", "05 23 59 87 75 59 83 00 00 00 98 09"},
      {"1234567890123456789", "01 23 45 67 89 01 23 45 00 00 18 10"},
      {T({0xEC, 0xEB}) + " 7" + T({0x0A}) + "+", "07 00 00 00 00 00 00 00 00 00 00 60"},
      {"9" + kMark + "999", "09 00 00 00 00 00 00 00 00 00 99 19"},
      {"99" + kMark + "999", "40 00 00 00 00 00 00 00 00 00 00 10"},
      {"1" + kMark + "-999", "01 00 00 00 00 00 00 00 00 00 01 00"},
      {"0.1" + kMark + "-999", "00 00 00 00 00 00 00 00 00 00 00 00"},
      // Unknown characters are skipped, never read as digits.
      {"1a2", "01 20 00 00 00 00 00 00 00 00 01 10"},
      {T({'3', 0xED, 0xA1, '4'}), "03 40 00 00 00 00 00 00 00 00 01 10"},
      {"", "00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  // Digits past the fifteenth are cut, not rounded: 1.23456789012345678 ends in 45 although a 6
  // follows. The exponent limit applies to the normalised number, so 9 with exponent 999 is still
  // finite, 99 with 999 gives the same overflow value as 1 with 1000, and 0.1 with -999 becomes
  // zero.
  for (const auto& c : cases) EXPECT_EQ(Hex(Read(c.text)), c.bytes) << c.text;
}

TEST(NumberText, ReadsConstantsAndSpecialValues) {
  DecimalNumber x;
  BcdSetPi(&x);
  EXPECT_EQ(Hex(Read(T({0xE4, 0x02}))), Hex(x));
  BcdSetE(&x);
  EXPECT_EQ(Hex(Read(T({0xE4, 0x03}))), Hex(x));
  // The assignment inside the call turns the temporary that Read returns into the named x, whose
  // address can be taken.
  EXPECT_EQ(BcdClassify(&(x = Read(T({0xE4, 0x01})))), kDecimalPlusInfinity);
  EXPECT_EQ(BcdClassify(&(x = Read(T({'-', 0xE4, 0x01})))), kDecimalMinusInfinity);
  EXPECT_EQ(BcdClassify(&(x = Read(T({0xE4, 0x06})))), kDecimalFalse);
  EXPECT_EQ(BcdClassify(&(x = Read(T({0xE4, 0x07})))), kDecimalTrue);
  EXPECT_EQ(BcdClassify(&(x = Read(T({0xE4, 0x08})))), kDecimalUndefined);
  x = Read(T({0xE4, 0x0B}));
  // This token reads as an error value, so the check is on the error number it carries.
  EXPECT_EQ(BcdGetError(&x), 31);
}

// Whatever the bytes, the result is a valid number: BCD digits and word.
TEST(NumberText, AnyBytesGiveAValidNumber) {
  // A fixed seed makes a failing text come back on the next run.
  std::mt19937 rng(5);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int n = static_cast<int>(rng() % 24);
    // Values run from 1 to 255. A zero byte would end the text early, because Read passes it on as
    // a C string.
    for (int k = 0; k < n; ++k) text.push_back(static_cast<char>(1 + rng() % 255));
    const DecimalNumber x = Read(text);
    // Other tags mark values such as infinity, for which the digit rules below are not checked.
    if (Tag(&x) != kTagFinite) continue;
    for (int d = 0; d < 15; ++d) ASSERT_LE(DigitAt(x.bytes, d), 9) << Hex(x);
    const uint16_t w = Word(&x);
    // Takes the word four bits at a time; each group must be a decimal digit as well.
    for (int s = 0; s < 16; s += 4) ASSERT_LE((w >> s) & 15, 9) << Hex(x);
  }
}


DecimalNumber Num(const std::string& text) { return Read(text); }

// Picks the writer by letter: N, F and S take the setting, while another letter, D in the tables,
// selects the standard form and ignores it. The number passes through Read first, so a fault in
// the reader shows up here too.
std::string Format(const std::string& number, char form, int setting) {
  const DecimalNumber x = Num(number);
  char out[kNumTextSize];
  switch (form) {
    case 'N': BcdToTextNormal(&x, out, setting); break;
    case 'F': BcdToTextFix(&x, out, setting); break;
    case 'S': BcdToTextSci(&x, out, setting); break;
    default: BcdToTextStandard(&x, out); break;
  }
  return out;
}

// The writers put this character between mantissa and exponent and follow it with one of the
// two-byte signs below. A minus in front of the whole number is the plain "-". This is not kMark,
// which belongs to token text.
const std::string kE = T({0xEE, 0x03});
const std::string kPlus = T({0xEC, 0xEA});
const std::string kMinus = T({0xEC, 0xEB});

TEST(NumberText, WritesTheDisplayFormats) {
  // The expected digits depend on the backend that does the rounding, so it is reset before the
  // cases run.
  BcdResetBackend();
  const struct {
    std::string number;
    char form;
    int setting;
    std::string text;
  } cases[] = {
      {"1234567890123", 'N', 2, "1.23456789" + kE + kPlus + "12"},
      {"0.001", 'N', 2, "1" + kE + kMinus + "3"},
      {"0.001", 'N', 3, "0.001"},
      {"0.01", 'N', 2, "0.01"},
      {"-12.5", 'N', 2, "-12.5"},
      {"0", 'N', 2, "0"},
      {"123456789", 'N', 2, "123456789"},
      {"2" + kMark + "-10", 'N', 3, "2" + kE + kMinus + "10"},
      {"2.5", 'F', 0, "3."},
      {"0.0004", 'F', 2, "0.00"},
      {"-0.0004", 'F', 2, "0.00"},
      {"0.05", 'F', 3, "0.050"},
      {"0", 'F', 2, "0.00"},
      {"-1.005", 'F', 2, "-1.01"},
      {"12345678901", 'F', 2, "1.23456789" + kE + kPlus + "10"},
      {"1", 'S', 3, "1.00" + kE + kPlus + "0"},
      {"0", 'S', 3, "0.00" + kE + kPlus + "0"},
      {"-123456", 'S', 2, "-1.2" + kE + kPlus + "5"},
      {"1", 'S', 1, "1" + kE + kPlus + "0"},
      {"123.456789012345", 'D', 0, "123.456789012345"},
      {"1" + kMark + "-999", 'D', 0, "1" + kE + kMinus + "999"},
  };
  // For N the setting is how small a number may get before it turns exponential: 0.001 is plain
  // with 3 but not with 2. For F it counts decimals: 2.5 with 0 gives "3.", -1.005 with 2 gives
  // "-1.01", and -0.0004 loses its sign once it rounds to zero. For S it counts significant
  // digits, so 1 with 3 gives 1.00 before the exponent.
  for (const auto& c : cases) EXPECT_EQ(Format(c.number, c.form, c.setting), c.text) << c.number << " " << c.form;
}

TEST(NumberText, WritesSpecialValues) {
  char out[kNumTextSize];
  DecimalNumber x;
  BcdSetError(31, &x);
  BcdToTextNormal(&x, out, 2);
  // Error 31 writes an empty text, unlike error 16 below, which writes a word.
  EXPECT_STREQ(out, "");
  BcdSetError(16, &x);
  BcdToTextNormal(&x, out, 2);
  EXPECT_STREQ(out, "Error");
  BcdSetMinusInfinity(&x);
  BcdToTextNormal(&x, out, 2);
  EXPECT_EQ(std::string(out), "-" + T({0xEE, 0x05}));
  BcdSetUndefined(&x);
  BcdToTextFix(&x, out, 2);
  EXPECT_STREQ(out, "Undefined");
  BcdSetTrue(&x);
  BcdToTextSci(&x, out, 2);
  EXPECT_STREQ(out, "TRUE");
  DecimalDigits d;
  BcdSetPlusInfinity(&x);
  // With 1 as the last argument, plus infinity gets an explicit "+".
  NumFormatSpecial(&x, out, 1);
  EXPECT_EQ(std::string(out), "+" + T({0xEE, 0x05}));
  (void)d;
}

// Random finite numbers over the whole exponent range come back from their
// text through the tokeniser: the standard form exactly, the normal form as
// the number rounded to ten digits.
TEST(NumberText, RoundTripThroughTheTokeniser) {
  BcdResetBackend();
  std::mt19937_64 rng(22);
  std::uniform_int_distribution<int> exponent(-999, 999), digit(0, 9), coin(0, 1);
  for (int i = 0; i < 20000; ++i) {
    // The braces clear the bytes that hold neither digits nor word. Hex compares those too, and
    // the reader leaves them zero.
    DecimalNumber x{};
    // Gives 1 to 9, since a drawn 9 wraps to 1. A leading zero would leave the number
    // unnormalised, and its text would read back as different bytes.
    SetDigitAt(x.bytes, 0, 1 + digit(rng) % 9);
    for (int k = 1; k < 15; ++k) SetDigitAt(x.bytes, k, digit(rng));
    SetWord(&x, WordOf(exponent(rng), coin(rng)));
    char text[kNumTextSize], tokens[kTokBufferSize];
    int length = 0;
    BcdToTextStandard(&x, text);
    // The writer's exponent character differs from the mark in token text, so the text goes
    // through the tokeniser before Read sees it.
    ASSERT_EQ(TextToTokens(text, tokens, &length), 0) << text;
    EXPECT_EQ(Hex(Read(tokens)), Hex(x)) << text;

    BcdToTextNormal(&x, text, 2);
    ASSERT_EQ(TextToTokens(text, tokens, &length), 0) << text;
    // Backend 0 rounds in doubles: near the ends of their range it keeps fewer digits.
    const int e = ExponentOfWord(static_cast<uint16_t>(Word(&x) % kNegativeBit));
    // Skips just the comparison of values; the normal text has already been tokenised without
    // error by this point.
    if (e < -300 || e > 300) continue;
    DecimalNumber rounded = x;
    BcdRoundSignificant(&rounded, 11);
    EXPECT_EQ(Hex(Read(tokens)), Hex(rounded)) << text;
  }
}

TEST(NumberText, NeverLongerThanItsBuffer) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    DecimalNumber x;
    // Arbitrary bytes, so digits above 9, odd tags and impossible exponent words reach the writers
    // as well.
    for (auto& b : x.bytes) b = static_cast<uint8_t>(rng());
    char out[kNumTextSize + 8];
    // With no zero bytes in the buffer beforehand, a writer that left out its terminator would
    // show up as a text that is too long.
    std::memset(out, 'x', sizeof out);
    // Settings run from -5 to 34, so negative ones are covered. The cast comes before the
    // subtraction because the generator's type is unsigned and would wrap below zero.
    const int setting = static_cast<int>(rng() % 40) - 5;
    BcdToTextNormal(&x, out, setting);
    ASSERT_LT(std::strlen(out), size_t(kNumTextNormalSize));
    BcdToTextFix(&x, out, setting);
    ASSERT_LT(std::strlen(out), size_t(kNumTextFixSize));
    BcdToTextSci(&x, out, setting);
    ASSERT_LT(std::strlen(out), size_t(kNumTextSciSize));
    BcdToTextStandard(&x, out);
    ASSERT_LT(std::strlen(out), size_t(kNumTextStandardSize));
    // Every width from 1 to 30: within the width, no two-byte character cut.
    char wide[kComplexTextSize + kNumTextDigitsSize];
    const int width = 1 + i % 30;
    BcdToTextDigits(&x, wide, width, i % 4, setting);
    // The width counts characters, and a two-byte character counts as one, so the byte length
    // needs its own check on the next line.
    ASSERT_LE(UiCharCount(wide), width);
    ASSERT_LT(std::strlen(wide), size_t(kNumTextDigitsSize));
    // The same arbitrary bytes serve as both parts, which gives the complex writers two difficult
    // numbers to fit into one width.
    const ComplexDecimal z{x, x};
    ComplexToTextDigits(&z, wide, width, i % 4, setting);
    ASSERT_LE(UiCharCount(wide), width);
    ComplexToTextPolar(&z, wide, width, i % 4, setting, i % 3);
    ASSERT_LE(UiCharCount(wide), width);
    ComplexToTextNormal(&z, wide, setting);
    ASSERT_LT(std::strlen(wide), size_t(kComplexTextSize));
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// The number goes through Read, then is written in at most width characters; mode chooses the form
// and n is its digit setting.
std::string Digits(const std::string& number, int width, int mode, int n) {
  const DecimalNumber x = Num(number);
  char out[kNumTextDigitsSize];
  BcdToTextDigits(&x, out, width, mode, n);
  return out;
}

TEST(NumberText, WritesWithinAWidth) {
  BcdResetBackend();
  const struct {
    std::string number;
    int width, mode, n;
    std::string text;
  } cases[] = {
      {"123456789", 6, 2, 0, "1.2" + kE + kPlus + "8"},
      {"2.5", 6, 2, 0, "2.5"},
      {"2.50", 6, 0, 3, "2.5"},
      {"0.0001234", 6, 3, 0, "1.2" + kE + kMinus + "4"},
      {"-3.14159265358979", 6, 2, 0, "-3.141"},  // rounded to 5 digits, then cut to fit
      {"-3.14159265358979", 6, 0, 2, "-3.14"},
      {"0.001", 10, 0, 2, "1" + kE + kMinus + "3"},
      {"12.5", 10, 1, 3, "1.25" + kE + kPlus + "1"},
  };
  // A width of 6 leaves 123456789 two digits, because the point, the exponent character, its sign
  // and the 8 take the other four places. In mode 0, n counts decimals: -3.14159265358979 with 2
  // gives "-3.14". In mode 1 it counts significant digits: 12.5 with 3 gives 1.25 and exponent 1.
  for (const auto& c : cases) EXPECT_EQ(Digits(c.number, c.width, c.mode, c.n), c.text) << c.number;
  DecimalNumber x;
  BcdSetUndefined(&x);
  char out[kNumTextDigitsSize];
  // "Undefined" has nine characters, so a width of 6 keeps five letters and ends with a
  // one-character ellipsis.
  BcdToTextDigits(&x, out, 6, 2, 0);
  EXPECT_EQ(std::string(out), "Undef" + T({0xEE, 0x8F}));
}

// Takes both parts in the same text form as Read, so a case can be written as a pair of plain
// numbers.
ComplexDecimal Z(const char* re, const char* im) {
  ComplexDecimal z;
  BcdFromText(re, &z.re);
  BcdFromText(im, &z.im);
  return z;
}

TEST(NumberText, WritesComplexNumbers) {
  BcdResetBackend();
  const std::string unit = T({0xEE, 0x01});
  char out[kComplexTextSize];
  const struct {
    const char* re;
    const char* im;
    std::string text;
  } cases[] = {
      {"0", "1", unit}, {"0", "-1", "-" + unit}, {"3", "-1", "3" + kMinus + unit}, {"3", "1", "3" + kPlus + unit},
      {"3", "2.5", "3+2.5" + unit}, {"0", "-2", "-2" + unit}, {"4", "0", "4"}, {"0", "0", "0"},
  };
  // An imaginary part of 1 or -1 is written without its digit, and after a real part its sign is
  // then the two-byte one. With digits the sign is the plain one, as in 3+2.5. A zero part is left
  // out unless both are zero. The normal and standard forms agree on these cases.
  for (const auto& c : cases) {
    const ComplexDecimal z = Z(c.re, c.im);
    ComplexToTextNormal(&z, out, 2);
    EXPECT_EQ(std::string(out), c.text) << c.re << " " << c.im;
    ComplexToTextStandard(&z, out);
    EXPECT_EQ(std::string(out), c.text) << c.re << " " << c.im;
  }
  ComplexDecimal z = Z("3", "-1");
  // With a fixed number of decimals the imaginary 1 is written out, and the sign before it is a
  // plain "-".
  ComplexToTextFix(&z, out, 1);
  EXPECT_EQ(std::string(out), "3.0-1.0" + unit);
  // One undefined part is enough to make the whole text "Undefined", although the real part is
  // still 3.
  BcdSetUndefined(&z.im);
  ComplexToTextNormal(&z, out, 2);
  EXPECT_STREQ(out, "Undefined");
  // Exponential form: modulus, e, angle, unit.
  z = Z("0", "2");
  // The number 2i has modulus 2 and an angle of 90 degrees.
  ComplexToTextPolar(&z, out, 20, 2, 0, kAngleDegrees);
  EXPECT_EQ(std::string(out), "2" + T({0xEE, 0x02}) + "90" + unit);
  z = Z("5", "0");
  // A positive real number has angle zero, and then just the modulus is written.
  ComplexToTextPolar(&z, out, 20, 2, 0, kAngleRadians);
  EXPECT_STREQ(out, "5");
  z = Z("123456", "654321");
  ComplexToTextDigits(&z, out, 8, 2, 0);
  // Checks the limit alone: both parts have six digits, so they must be shortened to share eight
  // characters.
  EXPECT_LE(UiCharCount(out), 8);
}

}}  // namespace
