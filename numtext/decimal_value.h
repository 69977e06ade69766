// The decimal value layer: DecimalNumber used by value, with operators,
// functions on copies, guarded functions with fixed tolerances, rounding to
// digits, predicates and saturating conversions. No operation reports an
// error code; the resulting value carries it.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Comparisons with an int (converted exactly first).
bool DecIntEqual(int n, const DecimalNumber& a);
bool DecEqualInt(const DecimalNumber& a, int n);
bool DecIntNotEqual(int n, const DecimalNumber& a);
bool DecNotEqualInt(const DecimalNumber& a, int n);
bool DecIntLess(int n, const DecimalNumber& a);
bool DecLessInt(const DecimalNumber& a, int n);
bool DecIntGreater(int n, const DecimalNumber& a);
bool DecGreaterInt(const DecimalNumber& a, int n);
bool DecIntLessEqual(int n, const DecimalNumber& a);
bool DecLessEqualInt(const DecimalNumber& a, int n);
bool DecIntGreaterEqual(int n, const DecimalNumber& a);
bool DecGreaterEqualInt(const DecimalNumber& a, int n);
// The inequality that is false for an error answer.
bool DecNotEqual(const DecimalNumber& a, const DecimalNumber& b);

// Logic: a number is true unless it is zero (error values count as true).
int DecLogicalAnd(const DecimalNumber& a, const DecimalNumber& b);
int DecIntLogicalAnd(int n, const DecimalNumber& a);
int DecLogicalAndInt(const DecimalNumber& a, int n);
int DecLogicalOr(const DecimalNumber& a, const DecimalNumber& b);
int DecIntLogicalOr(int n, const DecimalNumber& a);
int DecLogicalOrInt(const DecimalNumber& a, int n);
int DecLogicalNot(const DecimalNumber& a);
int DecIsZero(const DecimalNumber& a);

// Arithmetic by value.
DecimalNumber DecIntAdd(int n, const DecimalNumber& a);
DecimalNumber DecAddInt(const DecimalNumber& a, int n);
DecimalNumber DecIntSubtract(int n, const DecimalNumber& a);
DecimalNumber DecSubtractInt(const DecimalNumber& a, int n);
DecimalNumber DecIntMultiply(int n, const DecimalNumber& a);
DecimalNumber DecMultiplyInt(const DecimalNumber& a, int n);
DecimalNumber DecIntDivide(int n, const DecimalNumber& a);
DecimalNumber DecDivideInt(const DecimalNumber& a, int n);
DecimalNumber DecNegated(const DecimalNumber& a);

// Compound assignment in place; each returns a.
DecimalNumber& DecAddAssign(DecimalNumber& a, const DecimalNumber& b);
DecimalNumber& DecSubtractAssign(DecimalNumber& a, const DecimalNumber& b);
DecimalNumber& DecMultiplyAssign(DecimalNumber& a, const DecimalNumber& b);
DecimalNumber& DecDivideAssign(DecimalNumber& a, const DecimalNumber& b);
DecimalNumber& DecAddAssignInt(DecimalNumber& a, int n);
DecimalNumber& DecSubtractAssignInt(DecimalNumber& a, int n);
DecimalNumber& DecMultiplyAssignInt(DecimalNumber& a, int n);
DecimalNumber& DecDivideAssignInt(DecimalNumber& a, int n);
DecimalNumber& DecPreIncrement(DecimalNumber& a);
DecimalNumber& DecPreDecrement(DecimalNumber& a);
DecimalNumber DecPostIncrement(DecimalNumber& a);
DecimalNumber DecPostDecrement(DecimalNumber& a);

// Functions by value (radians unless the name says Degrees).
DecimalNumber DecPow(const DecimalNumber& a, const DecimalNumber& b);
DecimalNumber DecReciprocal(const DecimalNumber& a);
DecimalNumber DecSquare(const DecimalNumber& a);
DecimalNumber DecSqrt(const DecimalNumber& a);
DecimalNumber DecAbs(const DecimalNumber& a);
DecimalNumber DecLn(const DecimalNumber& a);
DecimalNumber DecLog10(const DecimalNumber& a);
DecimalNumber DecExp(const DecimalNumber& a);
DecimalNumber DecSin(const DecimalNumber& a);
DecimalNumber DecCos(const DecimalNumber& a);
DecimalNumber DecTan(const DecimalNumber& a);
DecimalNumber DecAsin(const DecimalNumber& a);
DecimalNumber DecAcos(const DecimalNumber& a);
DecimalNumber DecAtan(const DecimalNumber& a);
DecimalNumber DecSinDegrees(const DecimalNumber& a);
DecimalNumber DecCosDegrees(const DecimalNumber& a);
DecimalNumber DecTanDegrees(const DecimalNumber& a);
DecimalNumber DecAsinDegrees(const DecimalNumber& a);
DecimalNumber DecAcosDegrees(const DecimalNumber& a);
DecimalNumber DecAtanDegrees(const DecimalNumber& a);
DecimalNumber DecSinh(const DecimalNumber& a);
DecimalNumber DecCosh(const DecimalNumber& a);
DecimalNumber DecTanh(const DecimalNumber& a);
DecimalNumber DecAsinh(const DecimalNumber& a);
DecimalNumber DecAcosh(const DecimalNumber& a);
DecimalNumber DecAtanh(const DecimalNumber& a);
// The angle of the point (x, y).
DecimalNumber DecAngleOfPoint(const DecimalNumber& y, const DecimalNumber& x);
DecimalNumber DecAngleOfPointRadians(const DecimalNumber& y, const DecimalNumber& x);
DecimalNumber DecAngleOfPointDegrees(const DecimalNumber& y, const DecimalNumber& x);
DecimalNumber DecMax(const DecimalNumber& a, const DecimalNumber& b);
DecimalNumber DecMin(const DecimalNumber& a, const DecimalNumber& b);
DecimalNumber DecDegreesToRadians(const DecimalNumber& a);
DecimalNumber DecRadiansToDegrees(const DecimalNumber& a);
DecimalNumber DecGradsToRadians(const DecimalNumber& a);
DecimalNumber DecRadiansToGrads(const DecimalNumber& a);

// Guarded functions: zero, infinities and domain edges settled with the
// tolerances 1e-10 (1e-15 for the square root).
DecimalNumber& DecSafeReciprocalInPlace(DecimalNumber& a);
DecimalNumber DecDivideSafe(const DecimalNumber& a, const DecimalNumber& b);
DecimalNumber DecMultiplySpecial(const DecimalNumber& a, const DecimalNumber& b);
DecimalNumber DecLnSafe(const DecimalNumber& a);
DecimalNumber DecSqrtSafe(const DecimalNumber& a);
DecimalNumber DecExpFinite(const DecimalNumber& a);
DecimalNumber DecSinhFinite(const DecimalNumber& a);
DecimalNumber DecCoshFinite(const DecimalNumber& a);
DecimalNumber DecAsinhFinite(const DecimalNumber& a);
DecimalNumber DecAcoshFinite(const DecimalNumber& a);
DecimalNumber DecPowFinite(const DecimalNumber& a, const DecimalNumber& b);
DecimalNumber DecSinFinite(const DecimalNumber& a);
DecimalNumber DecCosFinite(const DecimalNumber& a);
DecimalNumber DecTanFinite(const DecimalNumber& a);
DecimalNumber DecAtanFinite(const DecimalNumber& a);
DecimalNumber DecAcosSafe(const DecimalNumber& a);
DecimalNumber DecAsinSafe(const DecimalNumber& a);
DecimalNumber DecFloor(const DecimalNumber& a);
DecimalNumber DecCeil(const DecimalNumber& a);
DecimalNumber DecFloorCore(const DecimalNumber& a);
DecimalNumber DecCeilCore(const DecimalNumber& a);

// digits significant digits without touching the integer part.
DecimalNumber DecRoundToDigits(const DecimalNumber& a, int digits);
bool DecIsNearZero(const DecimalNumber& a);
uint16_t DecClassifyQuick(const DecimalNumber& a);
uint16_t DecClassifyDirect(const DecimalNumber& a);
int DecSignAsInt(const DecimalNumber& a);
// The integer of a finite value, saturated outside the 32-bit range; 0 otherwise.
int32_t DecToInt(const DecimalNumber& a);

// The constants of this layer: pi ending in 79, and pi/2 to 19 digits.
DecimalNumber DecPi();
DecimalNumber DecHalfPi();

// The evaluation behind DecimalNumber::AssignFromText: the algebra engine
// installs it; with none the value becomes undefined. Returns true and the
// number when the text evaluates to one.
using DecTextEvaluator = bool (*)(const char* text, DecimalNumber* out);
void DecSetTextEvaluator(DecTextEvaluator evaluator);
DecTextEvaluator DecGetTextEvaluator();

// The spreadsheet's display formatter behind ToFormattedText (digit count,
// mode, option; out of kNumTextDigitsSize bytes); the default writes
// BcdToTextNormal variant 2 of a copy rounded to ten digits.
using DecDisplayFormatter = void (*)(const DecimalNumber* x, int digits, int mode, int option, char* out);
void DecSetDisplayFormatter(DecDisplayFormatter formatter);
DecDisplayFormatter DecGetDisplayFormatter();
