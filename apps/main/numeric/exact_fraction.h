// Exact fractions of two DecimalNumbers for the linear-system solver, with a
// decimal form where a value can no longer be held exactly, their complex
// pairs, and their storage as type-6 matrix elements.
//
// A DecimalFraction is stored as 24 bytes: numerator (carrying the sign),
// then denominator (positive; 1 in decimal form). The exactness flag lives in
// byte 9 of the numerator, which 15-digit results never fill: 0 exact
// (coprime integers below 10^14), 1 decimal form (the value is the numerator
// alone). Operations never let that byte reach the arithmetic and keep it as
// it was. A ComplexFraction is its real part then its imaginary part.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct DecimalFraction {
  DecimalNumber numerator;
  DecimalNumber denominator;
};
static_assert(sizeof(DecimalFraction) == 24);

struct ComplexFraction {
  DecimalFraction re;
  DecimalFraction im;
};
static_assert(sizeof(ComplexFraction) == 48);

inline constexpr int kFracFlagByte = 9;

// 0 with an exact fraction; 18 when the decimal form remains (x finite but
// not below 1e13 or not above 1e-13 in magnitude, or no short fraction).
uint16_t FracFromDecimal(const DecimalNumber* x, DecimalFraction* out);
uint16_t FracToDecimal(const DecimalFraction* f, DecimalNumber* out);
uint16_t FracMakeExact(DecimalFraction* f);
// Reduces an exact fraction; 18 for one in decimal form.
uint16_t FracNormalize(DecimalFraction* f);
uint16_t FracAdd(DecimalFraction* a, const DecimalFraction* b);
uint16_t FracSubtract(DecimalFraction* a, const DecimalFraction* b);
uint16_t FracMultiply(DecimalFraction* a, const DecimalFraction* b);
uint16_t FracDivide(DecimalFraction* a, const DecimalFraction* b);
// 1 zero, 6 not, 240 error.
uint16_t FracIsZero(const DecimalFraction* f);
uint16_t FracNegate(DecimalFraction* f);
void FracSetExactFlag(DecimalFraction* f, uint8_t flag);
uint8_t FracGetExactFlag(const DecimalFraction* f);
// The numerator without the flag byte, as arithmetic needs it.
DecimalNumber FracNumerator(const DecimalFraction* f);
// Greatest common divisor of two positive integers, left in a (Euclid with
// exact remainders).
uint16_t FracGcd(DecimalNumber* a, const DecimalNumber* b);

uint16_t CFracFromComplex(const ComplexDecimal* z, ComplexFraction* out);
uint16_t CFracToComplex(const ComplexFraction* f, ComplexDecimal* out);
void CFracMakeExact(ComplexFraction* f);
uint16_t CFracSubtract(ComplexFraction* a, const ComplexFraction* b);
uint16_t CFracMultiply(ComplexFraction* a, const ComplexFraction* b);
uint16_t CFracDivide(ComplexFraction* a, const ComplexFraction* b);
uint16_t CFracNegate(ComplexFraction* f);
// 1 both parts zero, 6 not, else the error code.
uint16_t CFracIsZero(const ComplexFraction* f);
// The modulus into the real part, the imaginary part exact 0.
uint16_t CFracAbs(ComplexFraction* f);
// Type-6 matrix elements: 24 bytes (a real fraction) or 48 (a complex one).
// The read answers 25 for any other element and writes nothing then.
uint16_t CFracReadElement(const char* folder, const char* matrix, uint32_t row, uint32_t column,
                          uint32_t* elementSize, uint8_t** address, uint8_t* elementType, ComplexFraction* out);
uint16_t CFracWriteElement(const char* folder, const char* matrix, uint32_t elementSize, uint32_t row,
                           uint32_t column, uint8_t elementType, const ComplexFraction* value);
