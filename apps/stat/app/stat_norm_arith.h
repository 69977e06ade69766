// Decimal arithmetic whose every result is normalised, and the between test, as the statistics
// application's calculations and plot builders use them.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// a = a + b, a - b, a * b, a / b, a to the power b: one operation of the current backend, then
// BcdNormalize. Each answers the result's error code (0 for any value that is no error value).
uint16_t StaAddNorm(DecimalNumber* a, const DecimalNumber& b);
uint16_t StaSubNorm(DecimalNumber* a, const DecimalNumber& b);
uint16_t StaMulNorm(DecimalNumber* a, const DecimalNumber& b);
uint16_t StaDivNorm(DecimalNumber* a, const DecimalNumber& b);
uint16_t StaPowNorm(DecimalNumber* a, const DecimalNumber& b);
// x = ln x, e^x, the square root of x, in place and normalised.
uint16_t StaLnNorm(DecimalNumber* x);
uint16_t StaExpNorm(DecimalNumber* x);
uint16_t StaSqrtNorm(DecimalNumber* x);
// x = sin x in the angle unit of set-up flag 2 (a flag outside 0 to 2 counts as degrees).
uint16_t StaSinNorm(DecimalNumber* x);

// True when a <= x <= b or b <= x <= a (BcdCompare, equality counts); false when the values do
// not compare.
bool BcdBetween(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& x);
