// The best fraction of a decimal's fractional part, shared by the numeric
// solvers, the regressions and the algebra engine's exact fractions.
#pragma once

#include "numtext/decimal.h"

// Splits x: x becomes its integer part (toward zero); *numerator over
// *denominator approximate the fractional part by continued fractions within
// digits significant digits, the numerator carrying x's sign. Answers 0; 18
// (x then error value 18) when no denominator below 10^digits does; x's own
// code when x is not finite.
int BcdToFraction(DecimalNumber* x, DecimalNumber* numerator, DecimalNumber* denominator, int digits);
// BcdToFraction with 15 digits.
int BcdToFraction15(DecimalNumber* x, DecimalNumber* numerator, DecimalNumber* denominator);
