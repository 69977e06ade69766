// Fitting a 12-byte decimal number into a display width in characters, in one of the
// display modes Fix (0), Sci (1), Normal 1 (2) and Normal 2 (3), switching from Normal to
// Fix or Sci and cutting digits when it must.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// A display mode and its digit count (Fix: decimals; Sci: significant digits, 0 for 10;
// Normal: not used).
struct BcdDisplaySpec {
  int32_t mode = 2;
  int32_t digits = 0;
};

// The analysis of one finite number: d0.d1d2... x 10^exponent.
struct BcdDisplayLayout {
  uint8_t valid = 0;
  uint8_t negative = 0;
  uint8_t reserved = 0;
  int32_t exponent = 0;
  int32_t exponentDigits = 0;     // digits of |exponent|: 1, 2 or 3
  int32_t significantDigits = 0;  // last non-zero digit among the first ten, plus 1
  int32_t carryDigits = -1000;    // digit count at which rounding carries into a new digit
  int32_t carryDecimals = -1000;  // the same as decimals
  int32_t carryExponentStep = 0;  // +1 when the carry lengthens the exponent, -1 when it shortens it

  // valid stays 0 for a number that is not finite.
  void Analyze(const DecimalNumber& x);
  // Fits spec to width characters; once keeps a second switch to Sci from happening.
  void Fit(BcdDisplaySpec* spec, int width, bool once) const;

  // The width arithmetic.
  int SciDigitsThatFit(int width) const;
  int FixDecimalsThatFit(int width, int mode) const;
  int DecimalsNeeded(const BcdDisplaySpec& spec) const;
  bool InNormalRange(int mode) const;
};

// Longest text BcdFormatDisplay writes, terminator included.
inline constexpr int kBcdDisplayTextSize = 28;

// Writes x into out (kBcdDisplayTextSize bytes) in mode with digits, fitted to width
// characters: mode 0 is written as asked; a finite number in another mode is fitted on a
// copy rounded to 11 significant digits, and x itself is written in the fitted mode; a
// number that is not finite keeps its mode. Any mode above 3 leaves out empty. Returns 0.
int BcdFormatDisplay(const DecimalNumber* x, char* out, int16_t width, int16_t mode, int16_t digits);
