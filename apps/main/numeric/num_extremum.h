// The numeric extremum search: a grid scan of the interval (and of the
// windows around 0 when the grid is coarse) refined in decimal steps around
// the best point, after narrowing the interval to where the function is finite.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// selector 1 seeks a maximum, 0 a minimum, of function d variable on
// [lower, upper] (either may be infinite) to precision n (an integer 1 to 9:
// the last refinement step is 10^-n). 0; 8 a TRUE or FALSE bound or a bad
// precision; 16 lower not below upper; 27 no finite value or a refinement
// loop past 2000 rounds; a bound's or the evaluation's error code (then in
// both outputs). Set-up flags 2 and 3 hold angleUnit and complexMode.
uint16_t NumExtremum(int selector, const uint8_t* function, const uint8_t* variable, const DecimalNumber* lower,
                     const DecimalNumber* upper, const DecimalNumber* precision, int16_t angleUnit,
                     int16_t complexMode, DecimalNumber* abscissa, ComplexDecimal* value);
// step = 10^e, e the exponent of upper/100 - lower/100; count = upper/step -
// lower/step + 1. 0, or 27 when the count does not fit 16 bits.
uint16_t NumExtremumGridStep(const DecimalNumber& lower, const DecimalNumber& upper, DecimalNumber* step,
                             int32_t* count);
