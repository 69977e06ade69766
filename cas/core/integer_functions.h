// Integer and rational services: the prime table, factorisation by trial
// division, greatest common divisors and fractions held as big-integer pairs.
#pragma once

#include <array>
#include <cstdint>

#include "numtext/decimal.h"

struct BigInt;
struct ExprNode;

constexpr int kCasPrimeCount = 3512;  // the primes below 32768
constexpr int kCasBytePrimeEnd = 54;  // indexes 1 to 53 are the odd primes below 256

// Primes 2 to 32749 in increasing order, sieved at compile time.
extern const std::array<uint16_t, kCasPrimeCount> CasPrimeTable;

// The prime at index (0 to 3511), else 0.
int CasPrimeByIndex(int index);

// Candidates tried beyond the prime table before the rest is taken as one factor.
constexpr uint32_t kCasFactorSearchBudget = 1000000;

// Factor lists: a list of {prime, exponent} lists of integer leaves in the
// order found; a cofactor not split further comes last as {cofactor, 1}.
// n is not consumed and must be at least 2.
ExprNode* CasFactorFull(const BigInt* n);
// By the whole prime table only, and by the byte primes (2 to 251) only.
ExprNode* CasFactorSmallPrimes(const BigInt* n);
ExprNode* CasFactorBytePrimesFull(const BigInt* n);
// With it set, the next CasFactorFull stops its search beyond the table at the
// first factor found (it reads and clears the switch).
void CasSetFirstFactorOnly();

// Integer square root through the decimal value; null when a step fails. Not consumed.
BigInt* BigIntIsqrt(const BigInt* n);

// Greatest common divisor, non-negative (operands consumed).
BigInt* BigIntGcd(BigInt* u, BigInt* v);
// g = gcd(|u|, |v|) with x·|u| + y·|v| = g (operands consumed); a zero operand gives 0, 0, 0.
BigInt* BigIntExtGcd(BigInt* u, BigInt* v, BigInt** x, BigInt** y);
uint8_t CasGcdByte(uint8_t a, uint8_t b);

// Fractions as big-integer pairs (consumed), the sign on the numerator.
void CasReduceRational(BigInt* n, BigInt* d, BigInt** rn, BigInt** rd);
void CasRationalAdd(BigInt* a, BigInt* b, BigInt* c, BigInt* d, BigInt** rn, BigInt** rd);
void CasRationalMul(BigInt* a, BigInt* b, BigInt* c, BigInt* d, BigInt** rn, BigInt** rd);
// 0 equal, 1 greater, 2 less; nothing consumed.
int CasRationalCompare(const BigInt* a, const BigInt* b, const BigInt* c, const BigInt* d);
// n/d as a decimal; *code gets the engine code of a failing step. Nothing consumed.
DecimalNumber CasRationalToDecimal(const BigInt* n, const BigInt* d, int* code);
