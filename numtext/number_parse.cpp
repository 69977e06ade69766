// Text to number: one number in token form read into a DecimalNumber.
#include <cstring>

#include "numtext/decimal_bytes.h"
#include "numtext/number_text.h"

using namespace bcd_bytes;

namespace {

constexpr int kMaxDigits = 15;

// The character at p: its code (one byte, or lead and second byte) and length.
int CharAt(const char* p, uint16_t* code) {
  const uint8_t b = static_cast<uint8_t>(p[0]);
  if (b >= 0x80 && b != 0xFF && p[1] != 0) {
    *code = static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(p[1]));
    return 2;
  }
  *code = b;
  return 1;
}

bool IsExponentMark(const char* p) {
  return static_cast<uint8_t>(p[0]) == 0xE4 && static_cast<uint8_t>(p[1]) == 0x04;
}

}  // namespace

int BcdFromText(const char* text, DecimalNumber* x) {
  std::memset(x->bytes, 0, sizeof x->bytes);
  if (!text) return 1;
  uint8_t digits[kMaxDigits] = {};
  int stored = 0;
  bool significant = false;   // a significant digit was stored
  bool negative = false;      // the mantissa's sign
  bool point = false;
  int exponent = 0;           // decimal exponent of the first significant digit
  int leadingZeros = 0;       // zeros after the point before the first significant digit
  bool inExponent = false;
  bool exponentNegative = false;
  int exponentValue = 0, exponentDigits = 0;

  for (const char* p = text; *p != 0;) {
    uint16_t c;
    const int length = CharAt(p, &c);
    const char* next = p + length;
    // Tokens of lead 0xE4: constants and the exponent mark; others read as their second byte.
    if (length == 2 && (c >> 8) == 0xE4) {
      switch (c) {
        case 0xE401:
          if (negative) BcdSetMinusInfinity(x);
          else BcdSetPlusInfinity(x);
          return 1;
        case 0xE402: BcdSetPi(x); return 1;
        case 0xE403: BcdSetE(x); return 1;
        case 0xE406: BcdSetFalse(x); return 1;
        case 0xE407: BcdSetTrue(x); return 1;
        case 0xE408: BcdSetUndefined(x); return 1;
        case 0xE40B: BcdSetError(kBcdEmptyValue, x); return 1;
        case 0xE404:
          if (!significant) {  // the mark alone stands for 1 times a power of ten
            digits[0] = 1;
            stored = 1;
            significant = true;
            exponent = 0;
          }
          inExponent = true;
          p = next;
          continue;
        default: c = c & 0xFF; break;
      }
    }
    p = next;
    if (c == '-' || c == 0xECEB) {
      if (inExponent) exponentNegative = true;
      else negative = true;
      continue;
    }
    if (c == '.') {
      if (!inExponent) point = true;
      continue;
    }
    if (c < '0' || c > '9') continue;  // blanks, signs "+" and anything unknown
    const int d = c - '0';
    if (inExponent) {
      if (d == 0 && exponentDigits == 0) continue;
      if (++exponentDigits > 3) {
        // An exponent of four digits: far below or above every number.
        if (exponentNegative) {
          std::memset(x->bytes, 0, sizeof x->bytes);
        } else if (negative) {
          BcdSetMinusInfinity(x);
        } else {
          BcdSetPlusInfinity(x);
        }
        return 1;
      }
      exponentValue = exponentValue * 10 + d;
      continue;
    }
    if (!significant && d == 0) {
      if (IsExponentMark(p)) return 1;  // zero times a power of ten
      if (point) ++leadingZeros;
      continue;
    }
    if (!significant) {
      significant = true;
      exponent = point ? -(leadingZeros + 1) : 0;
    } else if (!point) {
      ++exponent;  // one more integer digit
    }
    if (stored < kMaxDigits) digits[stored++] = static_cast<uint8_t>(d);
  }
  if (!significant) return 1;
  const int biased = 1000 + exponent + (exponentNegative ? -exponentValue : exponentValue);
  if (biased <= 0) return 1;
  if (biased >= 2000) {
    if (negative) BcdSetMinusInfinity(x);
    else BcdSetPlusInfinity(x);
    return 1;
  }
  for (int i = 0; i < stored; ++i) SetDigitAt(x->bytes, i, digits[i]);
  SetWord(x, static_cast<uint16_t>(IntToBcd4(biased) + (negative ? kNegativeBit : 0)));
  return 1;
}
