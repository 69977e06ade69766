// Complex operations on ComplexDecimal, computed in wide precision where it matters.
//
// Calling convention as in decimal_arith.h, on the first complex operand; a
// failure leaves the error value in the real part (the imaginary part set to
// zero where the operation says so) and returns its code.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

uint16_t BcdComplexAdd(ComplexDecimal* z, const ComplexDecimal* w);
uint16_t BcdComplexSubtract(ComplexDecimal* z, const ComplexDecimal* w);
// 0xF0 when either part carries an error code, 1 when the imaginary part is zero, else 2.
uint16_t BcdComplexIsReal(const ComplexDecimal* z);
// Modulus into the real part; the imaginary part becomes zero.
uint16_t BcdComplexAbs(ComplexDecimal* z);
uint16_t BcdComplexMultiply(ComplexDecimal* z, const ComplexDecimal* w);
uint16_t BcdComplexDivide(ComplexDecimal* z, const ComplexDecimal* w);
// Principal square root; real_mode 1 refuses a non-zero imaginary part (error
// 17) and takes the real square root (17 for a negative number).
uint16_t BcdComplexSqrt(ComplexDecimal* z, int real_mode);
