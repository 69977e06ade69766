// Integer and fractional parts, rounding, integer conversions and the unpacked digits.
//
// Calling convention as in decimal_arith.h; these run the backend on the
// widened operand and narrow the result without the wide normalisation step.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Unpacked form of a finite number for the number formatter.
struct DecimalDigits {
  int16_t exponent;    // -999 to 999
  int16_t point;       // set by the formatter: index of the digit before the point
  uint8_t negative;    // 1 for a negative number
  uint8_t digits[16];  // the 15 digits, first significant first; one spare for a carry
};

// Toward zero; infinities and undefined/TRUE/FALSE become undefined.
uint16_t BcdIntPart(DecimalNumber* x);
// Fractional part with the sign of x.
uint16_t BcdFracPart(DecimalNumber* x);
// Greatest integer not above x.
uint16_t BcdFloor(DecimalNumber* x);
// Nearest integer, halves away from zero; an infinity gives error 8.
uint16_t BcdRound(DecimalNumber* x);
// Keeps n - 1 significant digits (callers pass the digits they want plus one);
// zero stays; n of 0 or above 15 gives 16; an infinity 8.
uint16_t BcdRoundSignificant(DecimalNumber* x, uint16_t n);
// The backend's second rounding to digits (upward at the last kept place).
uint16_t BcdRoundSignificantUp(DecimalNumber* x, uint16_t n);
// 1 when finite x has a non-zero fractional part, else 0 (also for other kinds).
int BcdHasFraction(const DecimalNumber* x);

// x truncated to a signed 16-bit (32-bit) integer. An error value returns its
// code, another non-finite kind 8, a value out of range 16; then out and x are
// untouched. Otherwise out is written and 0 returned.
uint16_t BcdToShort(const DecimalNumber* x, int16_t* out);
uint16_t BcdToInt(const DecimalNumber* x, int32_t* out);
// x = n; returns 0.
uint16_t BcdFromShort(int16_t n, DecimalNumber* x);
uint16_t BcdFromInt(int32_t n, DecimalNumber* x);

// Unpacks finite x into digits: 1 (nothing written) when byte 0 is above 15;
// zero clears digits; returns 0.
int BcdUnpackDigits(const DecimalNumber* x, DecimalDigits* digits);
