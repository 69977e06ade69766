// The decimal API's elementary functions: roots, logarithms, powers, trigonometric and
// hyperbolic functions, angle conversions, the angle of a point, remainder and scaling.
//
// Calling convention as in decimal_arith.h. Error 17 "Non-Real in Calc" when the
// result would not be real, 16 "Domain" for arguments outside the domain.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

uint16_t BcdSqrt(DecimalNumber* x);
uint16_t BcdLn(DecimalNumber* x);
uint16_t BcdLog10(DecimalNumber* x);
uint16_t BcdLnOnePlus(DecimalNumber* x);     // ln(1 + x)
uint16_t BcdLog10OnePlus(DecimalNumber* x);  // log10(1 + x)
uint16_t BcdExp(DecimalNumber* x);
uint16_t BcdPow10(DecimalNumber* x);
uint16_t BcdPow10MinusOne(DecimalNumber* x);  // 10^x - 1

// Trigonometric functions of x in unit; 16 at or beyond the unit's limit
// (9e9 degrees, 1.57079632679489e8 radians, 1e10 grads); another unit gives undefined.
uint16_t BcdSin(DecimalNumber* x, AngleUnit unit);
uint16_t BcdCos(DecimalNumber* x, AngleUnit unit);
uint16_t BcdTan(DecimalNumber* x, AngleUnit unit);
// Inverse functions, the result in unit (grads for any unit other than 0 and 1).
uint16_t BcdAsin(DecimalNumber* x, AngleUnit unit);
uint16_t BcdAcos(DecimalNumber* x, AngleUnit unit);
uint16_t BcdAtan(DecimalNumber* x, AngleUnit unit);

uint16_t BcdSinh(DecimalNumber* x);
uint16_t BcdCosh(DecimalNumber* x);
uint16_t BcdTanh(DecimalNumber* x);
uint16_t BcdAsinh(DecimalNumber* x);
uint16_t BcdAcosh(DecimalNumber* x);
uint16_t BcdAtanh(DecimalNumber* x);

// x from degrees (radians) into unit; another unit makes a finite x undefined.
uint16_t BcdDegreesToUnit(DecimalNumber* x, AngleUnit unit);
uint16_t BcdRadiansToUnit(DecimalNumber* x, AngleUnit unit);

// x = x x 10^n: n >= 1999 gives the signed infinity, n < -1998 zero; 8 for infinities.
uint16_t BcdScale10(DecimalNumber* x, int32_t n);

// a = a^b.
uint16_t BcdPower(DecimalNumber* a, const DecimalNumber* b);
// a = remainder of the truncating division a / b (sign of a); integers below 10^23 only.
uint16_t BcdMod(DecimalNumber* a, const DecimalNumber* b);
// x = angle of the point (x, y) in unit, from minus to plus a half turn. Also
// writes y: it is left holding its signum or the signed half turn, so pass a
// copy when y is needed afterwards.
uint16_t BcdAngleOfPoint(DecimalNumber* x, DecimalNumber* y, AngleUnit unit);
// Arc tangent of a wide number in unit, in place.
uint16_t BcdWideAtanInUnit(WideDecimal* w, AngleUnit unit);
