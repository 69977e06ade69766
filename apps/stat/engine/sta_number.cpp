// Decimal-number helpers of the statistics engine: exact constants and value-style operations.
#include "apps/stat/engine/sta_number.h"

#include <cstdlib>
#include <string>

#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

// Converts constant texts to the packed decimal format and wraps the in-place decimal routines as
// functions that return values. A number holds its first digit in byte 0, two digits in each of
// bytes 1 to 7, and a low-byte-first word of four decimal digits in bytes 10 and 11. That word is
// the exponent plus 1000 for a positive number, or plus 6000 for a negative one. StaConstant
// parses the digits first and then adjusts this word for an E suffix. The operations take their
// operand by value, so the caller's number is left unchanged.
int Bcd4ToInt(uint16_t word) {
  return ((word >> 12) & 15) * 1000 + ((word >> 8) & 15) * 100 + ((word >> 4) & 15) * 10 + (word & 15);
}

// Inverse of Bcd4ToInt for 0 to 9999: 998 becomes 0x0998.
uint16_t IntToBcd4(int v) {
  return static_cast<uint16_t>((v / 1000 % 10) << 12 | (v / 100 % 10) << 8 | (v / 10 % 10) << 4 | v % 10);
}

// Exact encoding of a plain decimal text (digits, one point, a leading "-"):
// the constants are read on every call of the distributions, so this stays a
// single pass rather than the general token-text reader.
DecimalNumber PlainDecimalFromText(const char* text) {
  DecimalNumber x{};
  if (text == nullptr) {
    return x;
  }
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  int digits[15] = {};
  int count = 0;
  int exponent = -1;      // decimal exponent of the first significant digit
  bool seenPoint = false;
  bool seenDigit = false;
  int position = 0;       // digits before the point, or minus the zeros after it
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '.') {
      if (seenPoint) {
        // A malformed text yields zero, not an error.
        return DecimalNumber{};
      }
      seenPoint = true;
      continue;
    }
    if (*p < '0' || *p > '9') {
      return DecimalNumber{};
    }
    const int digit = *p - '0';
    if (!seenDigit && digit == 0) {
      if (seenPoint) {
        // Counts zeros after the point: in "0.05" position reaches -1, so the digit 5 gets
        // exponent -2.
        --position;
      }
      continue;
    }
    if (!seenDigit) {
      seenDigit = true;
      exponent = seenPoint ? position - 1 : 0;
    } else if (!seenPoint) {
      ++exponent;
    }
    // Digits after the fifteenth are dropped without rounding, but those before the point have
    // already raised the exponent.
    if (count < 15) {
      digits[count++] = digit;
    }
  }
  if (!seenDigit) {
    return x;  // zero is twelve zero bytes, whatever its sign
  }
  x.bytes[0] = static_cast<uint8_t>(digits[0]);
  for (int byte = 1; byte <= 7; ++byte) {
    x.bytes[byte] = static_cast<uint8_t>(digits[2 * byte - 1] << 4 | digits[2 * byte]);
  }
  // "16" has exponent 1, giving the word 0x1001; "-16" gives 0x6001.
  const int biased = exponent + (negative ? 6000 : 1000);
  const uint16_t word = static_cast<uint16_t>((biased / 1000) << 12 | (biased / 100 % 10) << 8 |
                                              (biased / 10 % 10) << 4 | biased % 10);
  x.bytes[10] = static_cast<uint8_t>(word & 0xFF);
  x.bytes[11] = static_cast<uint8_t>(word >> 8);
  return x;
}

}  // namespace

// The text must not be null, and only a capital E starts an exponent.
DecimalNumber StaConstant(const char* text) {
  const std::string whole(text);
  const size_t mark = whole.find('E');
  DecimalNumber x = PlainDecimalFromText(whole.substr(0, mark).c_str());
  if (mark == std::string::npos || BcdClassify(&x) != kDecimalFinite) return x;
  const uint16_t word = static_cast<uint16_t>(x.bytes[10] | x.bytes[11] << 8);
  // Zero has an all-zero word, and adding an exponent to it would make it something other than
  // zero.
  if (word == 0) return x;  // zero
  const int biased = Bcd4ToInt(word);
  // Three-digit exponents put positive numbers at 1 to 1999 and negative ones at 5001 to 6999, so
  // 5000 separates the signs.
  const bool negative = biased > 5000;
  // For "1E-2" the word goes from 1000 to 998; for "-1E99" from 6000 to 6099. The sum must stay
  // within -999 to 999, as a larger one would run into the sign part of the word.
  const int exponent = (negative ? biased - 6000 : biased - 1000) + std::atoi(whole.c_str() + mark + 1);
  const uint16_t scaled = IntToBcd4(exponent + (negative ? 6000 : 1000));
  x.bytes[10] = static_cast<uint8_t>(scaled & 0xFF);
  x.bytes[11] = static_cast<uint8_t>(scaled >> 8);
  return x;
}

DecimalNumber StaDigit(int n) {
  DecimalNumber x;
  BcdFromDigit(&x, n);
  return x;
}

DecimalNumber StaFromInt(int32_t n) {
  DecimalNumber x;
  BcdFromInt(n, &x);
  return x;
}

DecimalNumber StaInfinity(bool plus) {
  DecimalNumber x;
  if (plus) BcdSetPlusInfinity(&x);
  else BcdSetMinusInfinity(&x);
  return x;
}

namespace sta_ops {

DecimalNumber Abs(DecimalNumber a) {
  BcdAbs(&a);
  return a;
}
DecimalNumber Exp(DecimalNumber a) {
  BcdExp(&a);
  return a;
}
DecimalNumber Ln(DecimalNumber a) {
  BcdLn(&a);
  return a;
}
// Near zero, forming 1 + a would round away the low digits of a, so small arguments use the series
// 2(s + s^3/3 + s^5/5 + ...) with s = a / (2 + a).
DecimalNumber Ln1p(DecimalNumber a) {
  static const DecimalNumber kSeriesBelow = StaConstant("1E-2");
  if (!Less(Abs(a), kSeriesBelow)) {
    BcdLnOnePlus(&a);
    return a;
  }
  // s^2 <= 2.6E-5: four more terms reach 1E-19 of the first.
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber s = a / (two + a);
  const DecimalNumber s2 = s * s;
  const DecimalNumber one = StaDigit(1);
  DecimalNumber sum = one / StaFromInt(9);
  // Horner's scheme in s^2, from 1/9 down to 1/3; the leading 1 is added in the return. For a =
  // 0.01, s is 0.00497512 and the result 0.00995033.
  for (int k : {7, 5, 3}) sum = sum * s2 + one / StaFromInt(k);
  return two * s * (sum * s2 + one);
}

DecimalNumber Sqrt(DecimalNumber a) {
  BcdSqrt(&a);
  return a;
}
DecimalNumber Floor(DecimalNumber a) {
  BcdFloor(&a);
  return a;
}
DecimalNumber Square(DecimalNumber a) {
  const DecimalNumber two = StaDigit(2);
  BcdPower(&a, &two);
  return a;
}

namespace {
// The result is 1 for equal, 2 for less and 4 for greater. Any other result makes all five
// predicates false, so !Less is not the same as GreaterEqual.
BcdCompareResult Compare(DecimalNumber a, const DecimalNumber& b) { return BcdCompare(&a, &b); }
}  // namespace

bool Less(const DecimalNumber& a, const DecimalNumber& b) { return Compare(a, b) == 2; }
bool LessEqual(const DecimalNumber& a, const DecimalNumber& b) {
  const BcdCompareResult r = Compare(a, b);
  return r == 2 || r == 1;
}
bool Greater(const DecimalNumber& a, const DecimalNumber& b) { return Compare(a, b) == 4; }
bool GreaterEqual(const DecimalNumber& a, const DecimalNumber& b) {
  const BcdCompareResult r = Compare(a, b);
  return r == 4 || r == 1;
}
bool Equal(const DecimalNumber& a, const DecimalNumber& b) { return Compare(a, b) == 1; }
bool IsZero(const DecimalNumber& a) {
  DecimalNumber copy = a;
  return BcdIsZero(&copy) == 1;
}

}  // namespace sta_ops
