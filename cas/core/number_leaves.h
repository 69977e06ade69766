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
