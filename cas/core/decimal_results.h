// Decimal values and result nodes: the conversions the entry points that
// return numbers use.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct ExprNode;

// The node of a decimal by its kind: TRUE op 212, FALSE op 211, the
// infinities, a finite value's decimal leaf, undefined op 85. An error value
// gives null with its code in *code (0 and 31 become 33).
ExprNode* CasNodeFromDecimalValue(const DecimalNumber& d, ExprNode* fallback, int* code);

// Writes the decimal of a special result and answers 1: the signed
// infinities; TRUE (error 246, op 212); FALSE (error 247 or 18, op 211, op
// 83); undefined (unsigned infinity, any other error node, op 85); a
// relation without a variable name gives TRUE. Otherwise 0.
int CasSpecialResultToDecimal(const ExprNode* node, DecimalNumber* d);
// The same; a tree holding a factorial, delta or heaviside and no name is undefined too.
int CasSpecialResultToDecimalStrict(const ExprNode* node, DecimalNumber* d);

// 0 with the decimal of a decimal leaf or a special result; 17 for a complex
// number or an infinity of complex sign; 65 for a tree holding a name; 27 otherwise.
int CasNodeToDecimalCode(const ExprNode* node, DecimalNumber* d);
// As CasNodeToDecimalCode, except that a complex number with a zero
// imaginary part gives its real part, an infinity of complex sign with a zero
// imaginary part becomes the infinity (or undefined) of its real part's sign
// (*node replaced), a relation gives 43, and only names other than name1 and
// name2 (8 bytes each, may be null) give 65.
int CasNodeToDecimalOrList(ExprNode** node, DecimalNumber* d, const uint8_t* name1, const uint8_t* name2);
// With the two names set beforehand (CasSetPresetNames).
int CasNodeToDecimalOrListPreset(ExprNode** node, DecimalNumber* d);
// Both parts of a complex number; a decimal leaf or special result with imaginary part 0.
int CasNodeToComplexDecimal(const ExprNode* node, ComplexDecimal* z);

// Decimal leaves, complex numbers with decimal parts and special results; the real form without complex numbers.
bool CasIsDecimalResult(const ExprNode* node);
bool CasIsRealDecimalResult(const ExprNode* node);
