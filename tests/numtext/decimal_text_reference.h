// The built-in backend's conversions through text, as the reference of its
// direct conversions: digits to double through the scientific text and the C
// library's text-to-double conversion, a double to 13 digits through the
// fixed-digit conversion.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "numtext/decimal_builtin.h"

namespace textref {

// Scientific text read as the C library's correctly rounded conversion does;
// beyond the double range the text's exponent tells infinity from zero; text
// that is not wholly a number gives NaN.
inline double ParseScientific(const char* text) {
  const char* end = text + std::strlen(text);
  double d = 0;
  const auto [ptr, ec] = std::from_chars(text, end, d, std::chars_format::general);
  if (ptr != end) return std::nan("");
  if (ec == std::errc::result_out_of_range) {
    const bool negative = text[0] == '-';
    const char* e = std::strchr(text, 'E');
    const double magnitude = e != nullptr && e[1] != '-' ? HUGE_VAL : 0.0;
    return negative ? -magnitude : magnitude;
  }
  return ec == std::errc() ? d : std::nan("");
}

inline double ToDouble(const DecimalNumber& x) {
  char text[kBcdScientificTextSize];
  BcdToScientificText(&x, text);
  return ParseScientific(text);
}
inline double ToDouble(const WideDecimal& w) {
  char text[kBcdScientificTextSize];
  BcdWideToScientificText(&w, text);
  return ParseScientific(text);
}

// The fixed-digit conversion's 13 digits of a finite, non-zero d, as digits
// times 10^(exponent - 12).
struct Digits {
  uint64_t digits;
  int exponent;
  bool negative;
};
inline Digits Of(double d) {
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific, 12);
  *r.ptr = 0;
  Digits out{0, 0, buffer[0] == '-'};
  const char* p = buffer + (out.negative ? 1 : 0);
  for (; *p != 'e'; ++p)
    if (*p != '.') out.digits = out.digits * 10 + static_cast<uint64_t>(*p - '0');
  std::from_chars(p[1] == '+' ? p + 2 : p + 1, r.ptr, out.exponent);
  return out;
}

}  // namespace textref
