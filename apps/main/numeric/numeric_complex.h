// Complex operations on ComplexDecimal shared by the numeric solvers and the
// statistics engine, the 12-byte copy, and the bounded root finder's ran flag.
//
// Each operation works in place on its first argument and returns a code of
// the decimal layer (0 success). The exponential, negation, square and
// logarithm first look at the kind of each part: an error value in the real
// part wins, one in the imaginary part is copied into the real part, and TRUE,
// FALSE or undefined in either part gives undefined + 0i with code 0.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Moduli of a and b: 4 |a| greater, 2 less, 1 equal; 240 with the failed
// modulus (an error value) written into a.
uint16_t BcdComplexCompareAbs(ComplexDecimal* a, const ComplexDecimal* b);
// 1 both parts zero, 6 not; an error value in a part gives its code (the
// imaginary part's copied into the real part).
uint16_t BcdComplexIsZero(ComplexDecimal* z);
// e^z. A non-real z needs complexAllowed (1), else error 16; angles in radians.
uint16_t BcdComplexExp(ComplexDecimal* z, int complexAllowed);
uint16_t BcdComplexNegate(ComplexDecimal* z);
uint16_t BcdComplexSquare(ComplexDecimal* z);
// The real part becomes the angle of (re, im) in unit, the imaginary part 0.
uint16_t BcdComplexArg(ComplexDecimal* z, AngleUnit unit);
// Natural logarithm: a negative real with realOnly (1) gives 17; any other
// value outside the positive reals needs complexAllowed (1), else 16.
uint16_t BcdComplexLn(ComplexDecimal* z, int complexAllowed, int realOnly);
void BcdCopy(const DecimalNumber* source, DecimalNumber* destination);

// Set to 1 by every call of NumSolveBounded. It tells only of the bounded
// search: whether a solve fell back to the numeric solvers at all (the
// equation solver finds many roots without it) is the engine's
// NumSolveUsedFlag, which the graph analysis and the summary table read.
void NumSolveClearRanFlag();
uint32_t NumSolveGetRanFlag();
void NumSolveSetRanFlag();
