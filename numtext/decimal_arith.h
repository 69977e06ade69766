// The decimal API's four operations, comparison, sign tests and one-operand operations.
//
// Calling convention of every decimal operation: the first operand is input
// and result, overwritten in place; other operands are read only. The result
// is a 16-bit code: 0, or the error code that the first operand then carries.
// An error operand passes through: a first operand keeps its code, a second one
// is copied whole into the first. When finite operands reach the backend the
// code is 0 whatever it produced: overflow or a division by zero shows only in
// the result value (an infinity, undefined or an error value).
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

uint16_t BcdAdd(DecimalNumber* a, const DecimalNumber* b);
uint16_t BcdSubtract(DecimalNumber* a, const DecimalNumber* b);
// As BcdAdd and BcdSubtract, but finite operands always run on the handheld routines.
uint16_t BcdAddExact(DecimalNumber* a, const DecimalNumber* b);
uint16_t BcdSubtractExact(DecimalNumber* a, const DecimalNumber* b);
uint16_t BcdMultiply(DecimalNumber* a, const DecimalNumber* b);
uint16_t BcdDivide(DecimalNumber* a, const DecimalNumber* b);

// a against b: 4 greater, 2 less, 1 equal, 240 error. Unordered operands change
// a: two infinities of one sign or an undefined operand make it undefined,
// TRUE or FALSE make it error 32; an error b is copied into a.
BcdCompareResult BcdCompare(DecimalNumber* a, const DecimalNumber* b);
// The same answer on a copy: neither operand changes.
BcdCompareResult BcdCompare(const DecimalNumber* a, const DecimalNumber* b);
// 1 equal, 6 different, 240 error; a changes as in BcdCompare.
BcdCompareResult BcdEqual(DecimalNumber* a, const DecimalNumber* b);
// 4 positive, 2 negative, 1 zero, 240 error (undefined x stays undefined,
// TRUE or FALSE become error 32, an error value is unchanged).
BcdCompareResult BcdSign(DecimalNumber* x);
// 1 zero, 6 non-zero, 240 error; x changes as in BcdSign.
BcdCompareResult BcdIsZero(DecimalNumber* x);

// x = -x (zero stays twelve zero bytes); the code.
uint16_t BcdNegate(DecimalNumber* x);
uint16_t BcdAbs(DecimalNumber* x);
uint16_t BcdSquare(DecimalNumber* x);
uint16_t BcdReciprocal(DecimalNumber* x);
// x = -1, 0 or 1.
uint16_t BcdSignum(DecimalNumber* x);
