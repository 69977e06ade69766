// Wide (23-digit) operations with the special-value rules of the decimal API.
//
// The first operand is the result; an error operand passes through (all 14
// bytes of an error second operand are copied); no normalisation step is run.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

uint16_t BcdWideAdd(WideDecimal* a, const WideDecimal* b);
uint16_t BcdWideSubtract(WideDecimal* a, const WideDecimal* b);
uint16_t BcdWideMultiply(WideDecimal* a, const WideDecimal* b);
// Finite / infinity gives 0; a division by zero is the backend's business.
uint16_t BcdWideDivide(WideDecimal* a, const WideDecimal* b);
uint16_t BcdWideSquare(WideDecimal* w);
// Negative or minus infinity: error 17 (returned); other non-numbers: undefined.
uint16_t BcdWideSqrt(WideDecimal* w);
// w = w x 10^n: n >= 1999 signed infinity, n < -1998 zero, else the backend's
// code; an infinity gives error 8 (returned).
uint16_t BcdWideScale10(WideDecimal* w, int32_t n);
