// Number arithmetic by kind: sums, products, reciprocals, negation, absolute
// value, comparison, floor and powers of integer, fraction, decimal and
// complex leaves, exact wherever the kinds allow and in decimals otherwise.
// Every operation consumes its operands and returns a new tree.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct BigInt;
struct ExprNode;

// --- Fraction leaves ---

// n/d of two big integers (consumed): a negative d negates both; d = 0 gives
// error node 201 for n = 0 and unsigned infinity otherwise; n = 0 gives 0;
// d = 1 the integer n; otherwise the fraction node, flagged evaluated. The
// pair is not reduced.
ExprNode* CasFractionFromBigInts(BigInt* n, BigInt* d);
// The fraction node reduced, sign on the numerator (the handler of op 5).
ExprNode* CasEvalFraction(ExprNode* fraction);
// A fraction of two integer leaves (consumed), evaluated at once.
ExprNode* CasMakeFractionOfLeaves(ExprNode* n, ExprNode* d);
// An integer leaf as the fraction n/1, flagged evaluated (not reduced away).
ExprNode* CasIntegerAsFraction(ExprNode* n);
// A real number leaf as a complex number with imaginary part 0 (a decimal 0 beside a decimal).
ExprNode* CasNumberAsComplex(ExprNode* x);
// The integer quotient of a fraction's numerator by its denominator (remainder dropped).
ExprNode* CasFractionIntegerQuotient(ExprNode* fraction);
// Copies of a fraction node's two big integers; the node is freed.
void CasSplitFraction(ExprNode* fraction, BigInt** n, BigInt** d);

// --- Kinds and conversions ---

// The kind of a number leaf: its op (1, 5, 2 or 6), kOpError for an error
// node, 0 for anything else. A fraction or complex node must have the shape
// of one (two number parts) to count.
int CasNumberKind(const ExprNode* n);
// Raises the lower of two number leaves to the kind of the other.
void CasPromoteNumbers(ExprNode** a, ExprNode** b);
ExprNode* CasIntegerToDecimal(ExprNode* n);
ExprNode* CasFractionToDecimal(ExprNode* f);
// An integer or fraction leaf as its decimal leaf; anything else unchanged.
ExprNode* CasExactToDecimalLeaf(ExprNode* n);
// Every integer and fraction argument of the sums and products of t as decimals.
ExprNode* CasExactToDecimal(ExprNode* t);
// The decimal value of a real number leaf (not consumed); *code gets a failing step's code.
DecimalNumber CasNumberToDecimalValue(const ExprNode* n, int* code);

// --- Kind-dispatched operations ---

ExprNode* CasAddNumbers(ExprNode* a, ExprNode* b);
ExprNode* CasMulNumbers(ExprNode* a, ExprNode* b);
ExprNode* CasReciprocalNumber(ExprNode* a);
ExprNode* CasNegateNumber(ExprNode* a);
// |a| of a real number leaf, its sign (-1, 0, 1) in *sign; other nodes come back unchanged.
ExprNode* CasAbsNumber(ExprNode* a, int* sign);
// 0 equal, 1 a greater, 2 a less; 3 for an error node or a leaf that is not real.
int CasCompareNumbers(const ExprNode* a, const ExprNode* b);
ExprNode* CasNumberFloor(ExprNode* a);
ExprNode* CasPowNumbers(ExprNode* base, ExprNode* exponent);

// --- Other operations ---

// -1, 0 or 1: integers and decimals by sign, fractions by the numerator, pi
// and e 1, everything else 0.
int CasNumberSign(const ExprNode* n);
bool CasIsNegativeNumber(const ExprNode* n);
// |a| against |b| after promotion: 0, 1 or 2, 3 when not comparable.
int CasCompareMagnitudes(const ExprNode* a, const ExprNode* b);
bool CasAbsAboveOne(const ExprNode* n);
bool CasAbsBelowOne(const ExprNode* n);
// The plain power node, flagged numeric when both parts are.
ExprNode* CasMakePowerNode(ExprNode* base, ExprNode* exponent);

// --- The power table's rules ---

ExprNode* CasPowIntegerInteger(ExprNode* n, ExprNode* k);
ExprNode* CasPowIntegerByte(ExprNode* n, uint8_t k);
ExprNode* CasPowByIntegerSquaring(ExprNode* base, ExprNode* k);
ExprNode* CasPowFractionInteger(ExprNode* f, ExprNode* k);
ExprNode* CasPowIntegerFraction(ExprNode* n, ExprNode* e);
ExprNode* CasPowFractionFraction(ExprNode* f, ExprNode* e);
ExprNode* CasPowComplexFraction(ExprNode* z, ExprNode* e);
ExprNode* CasPowComplexGeneral(ExprNode* base, ExprNode* exponent);
ExprNode* CasPowDecimalDecimal(const DecimalNumber& base, const DecimalNumber& exponent);
ExprNode* CasPowDecimalReal(const DecimalNumber& base, const DecimalNumber& exponent);
// The prime power f^k (f an integer leaf, consumed) under the exponent p/q:
// *outside is multiplied by f^(k|p| div q), and the root factor left,
// (f^(R/d))^(±1/(q/d)) with R the remainder and d = gcd(R, q), is returned
// (null when none).
ExprNode* CasExtractPerfectPowers(ExprNode* f, uint32_t k, int p, int q, BigInt** outside);
// (-1)^(p/q) in closed form for q = 2, 3, 4, 6 and 12, else the power node
// (reduced to an exponent below 1); p outside 16 bits gives the power node.
ExprNode* CasMinusOnePower(int32_t p, int32_t q);
// The n-th roots of unity: with flag the real ones ({1} or {1, -1}), without
// it cos(2 pi k/n) + i sin(2 pi k/n) for k = 1 to n - 1.
ExprNode* CasRootsOfUnity(int32_t n, bool flag);
