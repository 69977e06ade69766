// Number parts: the remainder of two constants and the integer, greatest-
// integer and fractional parts built on it, and the commands int, intg,
// frac, mod, propFrac, fRound and sRound.
#pragma once

#include <cstdint>

struct ExprNode;

// --- Parts of constant expressions (each consumes its operands) ---

// The remainder of a by m with the sign of m: exact for integers, fractions,
// integer powers, and sums and products of those; numeric otherwise.
// mod(a, 0) = a and mod(0, m) = 0. Non-constant operands give error node 201
// (or the operand that is an error node); a numeric remainder that cannot be
// formed gives error node 15.
ExprNode* CasModConstant(ExprNode* a, ExprNode* m);
// x - mod(x, ±1): truncation toward zero.
ExprNode* CasIntPart(ExprNode* x);
// x - mod(x, 1): the greatest integer not above x.
ExprNode* CasFloorPart(ExprNode* x);
// mod(x, ±1): the fractional part with the sign of x.
ExprNode* CasFracPart(ExprNode* x);
// Whether t is built of integers and constn(k) by sums, products and powers
// with positive integer exponents (t borrowed); the part functions answer
// error 18 for a constn expression of any other shape.
bool CasCheckConstnExpr(const ExprNode* t);
// The 32-bit value of an integer leaf of magnitude at most 2147483647 or of a
// decimal leaf (truncated); anything else raises 15.
int32_t CasToInt32(const ExprNode* n);

// --- Command handlers (each takes the command node and returns the result) ---

ExprNode* CasInt(ExprNode* node);       // int (op 181)
ExprNode* CasIntg(ExprNode* node);      // intg (op 182)
ExprNode* CasFrac(ExprNode* node);      // frac (op 183)
ExprNode* CasMod(ExprNode* node);       // mod (op 115)
ExprNode* CasPropFrac(ExprNode* node);  // propFrac (op 191)
ExprNode* CasFRound(ExprNode* node);    // fRound (op 204)
ExprNode* CasSRound(ExprNode* node);    // sRound (op 205)
// An expression with names (consumed) in proper-fraction form: its terms
// over one denominator gathered, each numerator divided by its denominator
// in a name of it, quotient expanded plus remainder over the denominator.
ExprNode* CasCollectByDenominator(ExprNode* x);
