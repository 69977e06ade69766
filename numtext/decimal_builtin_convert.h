// Internal to the built-in backend: direct conversions between the packed
// digits of a decimal number and doubles, without text. Each gives exactly
// what the backend's text path gives: the correctly rounded double of the
// digits, and the 13 significant digits of a double as the C library's
// fixed-digit conversion rounds them (half to even on the exact value).
#pragma once

#include <cstdint>

namespace bcd_convert {

// The double of the digits in bytes (tag nibble ignored; 15 digits, or 23
// when wide) under the exponent word: 0.0 for word 0; beyond the double range
// +-infinity or +-0; NaN when a digit nibble is not 0-9.
double DigitsToDouble(const uint8_t* bytes, bool wide, uint16_t word);

// The 13 significant digits of a finite, non-zero d: digits (10^12 to
// 10^13 - 1) times 10^(exponent - 12), and its sign.
struct Digits13 {
  uint64_t digits;
  int exponent;
  bool negative;
};
Digits13 DoubleToDigits(double d);

// a + b (or a - b when subtract), both finite, exactly and then rounded half to even to 13
// digits; digits 0 for a zero sum. False when an operand's digits are not BCD or its exponent
// is far enough out that the double range decides the result.
bool ExactAdd(const uint8_t* a, uint16_t wordA, const uint8_t* b, uint16_t wordB, bool wide, bool subtract,
              Digits13* out);

// The same by big-integer arithmetic alone: the slow path that the fast
// ones fall back on, for its own tests.
double ExactDigitsToDouble(const uint8_t* bytes, bool wide, uint16_t word);
Digits13 ExactDoubleToDigits(double d);

// Writes 13 digits into bytes 0-6 (byte 0's tag nibble cleared, the rest of
// bytes up to size - 2 zero) and the exponent word into the last two bytes.
void PutDigits(const Digits13& r, uint8_t* bytes, int size);

}  // namespace bcd_convert
