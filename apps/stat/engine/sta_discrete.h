// The discrete distributions: hypergeometric, geometric, Poisson and binomial, with the integer
// check, factorials and binomial coefficients they share, and the summation and bisection
// schemes of the last three.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// ---------------------------------------------------------------------------
// Shared routines

// x's error code; 16 when x is not an integer (negative integers pass); 0 otherwise.
uint16_t StaCheckInteger(const DecimalNumber& x);
// n! by plain products (1 below 2); a conversion or multiplication failure is stored in *code
// and the value reached returned.
DecimalNumber StaFactorial(const DecimalNumber& n, uint16_t* code);
// C(n, k) = n! / ((n - k)! k!); the first failing step's code in *code.
DecimalNumber StaBinomialCoef(const DecimalNumber& n, const DecimalNumber& k, uint16_t* code);
// ln C(n, k) as a sum of min(k, n - k) pairs of logarithms, added with the handheld's exact
// routines (selected around each step); *code 0, a conversion failure, a failed addition or a
// pending interrupt (the sum so far is returned then).
DecimalNumber StaLnBinomialCoef(const DecimalNumber& n, const DecimalNumber& k, uint16_t* code);

// ---------------------------------------------------------------------------
// Hypergeometric: x successes in n draws from N items of which M are successes.

uint16_t StaHypergeoPDCore(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& M,
                           const DecimalNumber& N, DecimalNumber* out);
uint16_t StaHypergeoPDDirect(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& M,
                             const DecimalNumber& N, DecimalNumber* out);
uint16_t StaHypergeoPD(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& M, const DecimalNumber& N,
                       DecimalNumber* out);
// P(lower <= X <= x); a null lower means 0.
uint16_t StaHypergeoCD(const DecimalNumber* lower, const DecimalNumber& x, const DecimalNumber& n,
                       const DecimalNumber& M, const DecimalNumber& N, DecimalNumber* out);
// The smallest x whose cumulative probability from 0 reaches prob; min(n, M) at the latest.
uint16_t StaInvHypergeoCD(const DecimalNumber& prob, const DecimalNumber& n, const DecimalNumber& M,
                          const DecimalNumber& N, DecimalNumber* out);

// ---------------------------------------------------------------------------
// Geometric: the first success on trial x.

struct StatGeoParams {
  uint32_t angleUnit;  // not read
  DecimalNumber p;
  DecimalNumber x;
  DecimalNumber spare[2];
  DecimalNumber probability;
};

uint16_t StaGeoPD(uint32_t ignored, StatGeoParams* record);
uint16_t StaGeoCDClosed(uint32_t ignored, StatGeoParams* record);
uint16_t StaGeoCDSum(const DecimalNumber& lower, const DecimalNumber& x, const DecimalNumber& p, DecimalNumber* out);
// Without lower: the closed form (16 for a negative or fractional x); with it: the sum.
uint16_t StaGeoCD(const DecimalNumber* lower, const DecimalNumber& x, const DecimalNumber& p, DecimalNumber* out);
uint16_t StaInvGeoCD(const DecimalNumber& prob, const DecimalNumber& p, DecimalNumber* out);
// Copies the probability slot out also when the kernel failed.
uint16_t StaGeoPDValue(const DecimalNumber& x, const DecimalNumber& p, DecimalNumber* out);

// ---------------------------------------------------------------------------
// Poisson with mean lambda.

struct StatPoissonParams {
  uint32_t angleUnit;  // not read
  DecimalNumber lambda;
  DecimalNumber x;
  DecimalNumber spare[2];
  DecimalNumber probability;
};

uint16_t StaPoissonPD(uint32_t ignored, StatPoissonParams* record);
// Q(x + 1, lambda).
uint16_t StaPoissonCDClosed(uint32_t ignored, StatPoissonParams* record);
uint16_t StaPoissonCDSum(const DecimalNumber& lower, const DecimalNumber& x, const DecimalNumber& lambda,
                         DecimalNumber* out);
uint16_t StaPoissonCD(const DecimalNumber* lower, const DecimalNumber& x, const DecimalNumber& lambda,
                      DecimalNumber* out);
uint16_t StaInvPoissonCD(const DecimalNumber& prob, const DecimalNumber& lambda, DecimalNumber* out);
uint16_t StaPoissonPDValue(const DecimalNumber& x, const DecimalNumber& lambda, DecimalNumber* out);

// ---------------------------------------------------------------------------
// Binomial: x successes in n trials.

struct StatBinomialParams {
  uint32_t angleUnit;  // not read
  DecimalNumber n;
  DecimalNumber p;
  DecimalNumber x;
  DecimalNumber spare[2];
  DecimalNumber probability;
};

uint16_t StaBinomialPD(uint32_t ignored, StatBinomialParams* record);
// I_(1-p)(n - x, x + 1).
uint16_t StaBinomialCDClosed(uint32_t ignored, StatBinomialParams* record);
uint16_t StaBinomialCDSum(const DecimalNumber& lower, const DecimalNumber& x, const DecimalNumber& n,
                          const DecimalNumber& p, DecimalNumber* out);
uint16_t StaBinomialCD(const DecimalNumber* lower, const DecimalNumber& x, const DecimalNumber& n,
                       const DecimalNumber& p, DecimalNumber* out);
uint16_t StaInvBinomialCD(const DecimalNumber& prob, const DecimalNumber& n, const DecimalNumber& p,
                          DecimalNumber* out);
uint16_t StaBinomialPDValue(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& p,
                            DecimalNumber* out);
// table (at least n + 1 entries, n at most 999): entry i = P(X = i), or P(X <= i) for the
// cumulative list. 16 for n negative, fractional or above 999; a kernel's code.
uint16_t StaBinomialPDList(const DecimalNumber& n, const DecimalNumber& p, DecimalNumber* table);
uint16_t StaBinomialCDList(const DecimalNumber& n, const DecimalNumber& p, DecimalNumber* table);
