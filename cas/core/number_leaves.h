// Decimal outcomes as engine codes, the checked decimal operations the core's
// conversions need, and the infinity leaves.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct ExprNode;

// Engine code of a decimal outcome: finite 0, undefined 201, an error value
// its own code (3, the decimal overflow, becomes 15), TRUE, FALSE and the
// infinities 15.
int CasBcdStatus(const DecimalNumber& x);

// One decimal operation each: *code gets the outcome's engine code, and the
// outcome is returned whatever the code. Addition and subtraction always run
// the handheld's own routines.
DecimalNumber CasBcdAddChecked(DecimalNumber a, DecimalNumber b, int* code);
DecimalNumber CasBcdSubChecked(DecimalNumber a, DecimalNumber b, int* code);
DecimalNumber CasBcdMulChecked(DecimalNumber a, DecimalNumber b, int* code);
DecimalNumber CasBcdDivChecked(DecimalNumber a, DecimalNumber b, int* code);

// Raising forms: a value that is not finite raises its own error code (15 for
// the decimal overflow 3, 33 for an error value without a code) or 15 for
// every other kind, undefined included.
void CasBcdCheck(const DecimalNumber& x);
DecimalNumber CasBcdAbsChecked(DecimalNumber x);
DecimalNumber CasBcdFracPartChecked(DecimalNumber x);
// Truncates toward zero; a value outside -32768 to 32767 raises 15.
int16_t CasBcdToShortChecked(const DecimalNumber& x);
// -1, 0 or 1; a value without a sign raises 15.
int16_t CasBcdSignum(const DecimalNumber& x);

// True for a finite value without a fractional part (zero included); nothing is raised.
bool CasBcdIsInteger(const DecimalNumber& x);

// Infinity leaves: op 11 with the integer argument 0 (unsigned), 1 or -1,
// numeric and evaluated.
ExprNode* CasMakeInfinity();
ExprNode* CasMakePlusInfinity();
ExprNode* CasMakeMinusInfinity();

// --- The rest of the checked family: the outcome's code in *code, the outcome returned ---

DecimalNumber CasBcdPowerChecked(DecimalNumber a, DecimalNumber b, int* code);
DecimalNumber CasBcdReciprocalChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdSqrtChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdLnChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdLog10Checked(DecimalNumber x, int* code);
DecimalNumber CasBcdExpChecked(DecimalNumber x, int* code);
// Trigonometric functions always in radians.
DecimalNumber CasBcdSinChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdCosChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdTanChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdAsinChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdAcosChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdAtanChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdSinhChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdCoshChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdTanhChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdAsinhChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdAcoshChecked(DecimalNumber x, int* code);
DecimalNumber CasBcdAtanhChecked(DecimalNumber x, int* code);

// --- Raising operations ---

DecimalNumber CasBcdFromShortChecked(int16_t value);
// Greatest integer not above x; zero comes back as it is.
DecimalNumber CasBcdFloor(DecimalNumber x);
// Factorial of x truncated to a 16-bit value; 15 once a product leaves the range.
DecimalNumber CasBcdFactorial(const DecimalNumber& x);

// --- Tests (nothing raised; an error value or an incomparable value answers false) ---

bool CasBcdEqual(const DecimalNumber& a, const DecimalNumber& b);
bool CasBcdIsZero(const DecimalNumber& x);
bool CasBcdIsOne(const DecimalNumber& x);
bool CasBcdIsMinusOne(const DecimalNumber& x);
bool CasBcdGreater(const DecimalNumber& a, const DecimalNumber& b);
bool CasBcdGreaterEqual(const DecimalNumber& a, const DecimalNumber& b);
bool CasBcdLess(const DecimalNumber& a, const DecimalNumber& b);
bool CasBcdNearZero(const DecimalNumber& x);   // |x| < 1E-6
bool CasBcdNearZero2(const DecimalNumber& x);  // |x| < 1E-18
bool CasBcdNearZero3(const DecimalNumber& x);  // |x| < 1E-10
bool CasBcdNearZero4(const DecimalNumber& x);  // |x| < 1E-14
// True when x rounded to 11 significant digits is 1; x then becomes exactly 1.
bool CasBcdSnapToOne(DecimalNumber* x);

// --- Other helpers ---

DecimalNumber CasBcdNegate(DecimalNumber x);
// x to the power k by squaring; any failing step gives plus infinity.
DecimalNumber CasBcdPowByte(const DecimalNumber& x, uint8_t k);

// --- Decimal constants (pi, 2 pi and e cut, not rounded, to 15 digits) ---

DecimalNumber CasDecimalOne();
DecimalNumber CasDecimalTwo();
DecimalNumber CasDecimalTen();
DecimalNumber CasDecimalMinusOne();
DecimalNumber CasDecimalPi();     // 3.14159265358979
DecimalNumber CasDecimalTwoPi();  // 6.28318530717958
DecimalNumber CasDecimalE();      // 2.71828182845904
void CasDecimalClear(DecimalNumber* x);
void CasDecimalSetOne(DecimalNumber* x);
DecimalNumber CasDecimal32768();
DecimalNumber CasDecimalLargest();  // 9E999

// --- Ready-made leaves (each a new tree) ---

ExprNode* CasMakeZero();
ExprNode* CasMakeOne();
ExprNode* CasMakeMinusOne();
ExprNode* CasMakeTwo();
ExprNode* CasMakeThree();
ExprNode* CasMakeFive();
ExprNode* CasMakeMinusTwo();
ExprNode* CasMakeTen();
ExprNode* CasMake180();
ExprNode* CasMakeDecimalZero();
ExprNode* CasMakeDecimalTiny();  // 1E-6
// a/b, not reduced: the sign moves to the numerator; b = 1 gives a, b = 0
// unsigned infinity (error node 201 for 0/0), a = 0 gives 0.
ExprNode* CasMakeFraction(int16_t a, int16_t b);
ExprNode* CasMakeHalf();
ExprNode* CasMakeMinusHalf();
ExprNode* CasMakeI();
ExprNode* CasMakeMinusI();
ExprNode* CasMakePi();
ExprNode* CasMakeE();
ExprNode* CasMakeHalfPi();
ExprNode* CasMakeTwoPi();
ExprNode* CasMakeIPi();
ExprNode* CasMakeNegWrap(ExprNode* t);
// A fraction node of two integer leaves, else a division node.
ExprNode* CasMakeQuotient(ExprNode* a, ExprNode* b);

// --- Predicates on number leaves ---

bool CasIsZero(const ExprNode* n);
bool CasIsOne(const ExprNode* n);
bool CasIsMinusOne(const ExprNode* n);
bool CasIsHalf(const ExprNode* n);
bool CasIsMinusHalf(const ExprNode* n);
bool CasIsIntegerK(const ExprNode* n, uint8_t k);
bool CasIsNegIntegerK(const ExprNode* n, uint8_t k);
bool CasIsDecimalOne(const ExprNode* n);
bool CasIsDecimalZero(const ExprNode* n);
// A decimal leaf that CasBcdSnapToOne takes to 1 (the leaf then holds 1).
bool CasSnapDecimalOne(ExprNode* n);
bool CasIsPureImaginary(const ExprNode* n);
bool CasIsImaginaryUnit(const ExprNode* n);
bool CasIsUnsignedInfinity(const ExprNode* n);
bool CasIsPlusInfinity(const ExprNode* n);
bool CasIsMinusInfinity(const ExprNode* n);
bool CasIsSignedInfinity(const ExprNode* n);
bool CasIsCalculusOp(const ExprNode* n);
bool CasHasCalculusArg(const ExprNode* n);
bool CasHasCalculus(const ExprNode* n);
bool CasArgsContainInfinity(const ExprNode* n);
bool CasHasUndefined(const ExprNode* n);
// -1 for no node, 1 for a node that is no integer leaf; for an integer leaf 0
// when it equals k, else 1 or -1 as it lies above or below k.
int CasCompareIntegerSmall(const ExprNode* n, int8_t k);
