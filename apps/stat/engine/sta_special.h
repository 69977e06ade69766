// The special functions under the distributions: the error function and its inverse, the
// logarithm of the gamma function, the regularized incomplete gamma functions, the logarithm
// of the beta function, the regularized incomplete beta function and the logarithmic kernel
// of the t density. Each writes its result into its last argument and answers that result's
// error code (0 for no error value); only StaBetaI checks its arguments.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// erf(x) when mode is 0, erfc(x) = 1 - erf(x) otherwise (Cody's rational approximations).
uint16_t StaErf(const DecimalNumber& x, uint32_t mode, DecimalNumber* out);
// e^(y^2) erfc(y) for y >= 0.5, from the rational forms of erfc without the factor e^(-y^2)
// (and without the cut to 0 at 16): the normal tail far out in logarithmic form.
uint16_t StaErfcScaled(const DecimalNumber& y, DecimalNumber* out);
// The x with erf(x) = y, for -1 < y < 1: a rational first guess and two Newton steps.
uint16_t StaInvErf(const DecimalNumber& y, DecimalNumber* out);
// ln of (1 + t^2/n)^(-(n+1)/2) / sqrt(n).
uint16_t StaTLogKernel(const DecimalNumber& t, const DecimalNumber& n, DecimalNumber* out);
// ln Gamma(x) from Stirling's formula and its error (carried down from 8 for a smaller x);
// +infinity at 0; -2147483648 for x < 0; undefined results become +infinity.
uint16_t StaLnGamma(const DecimalNumber& x, DecimalNumber* out);
// The series (at most 499 terms) and continued-fraction (at most 100 terms) parts of the
// incomplete gamma function, without their prefactor.
uint16_t StaGammaSeries(const DecimalNumber& a, const DecimalNumber& x, DecimalNumber* out);
uint16_t StaGammaContFrac(const DecimalNumber& a, const DecimalNumber& x, DecimalNumber* out);
// P(a, x) and Q(a, x) = 1 - P(a, x): the series below x = a + 1, the continued fraction from it.
uint16_t StaGammaP(const DecimalNumber& a, const DecimalNumber& x, DecimalNumber* out);
uint16_t StaGammaQ(const DecimalNumber& a, const DecimalNumber& x, DecimalNumber* out);
// ln B(x, 1/2) and ln B(a, b).
uint16_t StaLnBetaHalf(const DecimalNumber& x, DecimalNumber* out);
uint16_t StaLnBeta(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber* out);
// The binomial density Gamma(n + 1)/(Gamma(x + 1) Gamma(n - x + 1)) p^x q^(n-x) for real
// 0 <= x <= n and q = 1 - p given separately, from Stirling's errors and the deviances of x from
// n p and of n - x from n q, whose rounding stays in the last digits for large n.
uint16_t StaBinomialDensity(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& p,
                            const DecimalNumber& q, DecimalNumber* out);
// The Poisson density lambda^k e^-lambda / Gamma(k + 1) for real k >= 0, in the same way.
uint16_t StaPoissonDensity(const DecimalNumber& k, const DecimalNumber& lambda, DecimalNumber* out);
// out = I_x(a, b) and outc = 1 - I_x(a, b), with y = 1 - x given separately. 53 (in out) when
// a or b is not positive, x or y lies outside 0 to 1 or x + y differs from 1 by more than
// 1.5E-11, or the continued fraction (at most 500 iterations) overflows; a pending
// interrupt's code (in out) between iterations.
uint16_t StaBetaI(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& x, const DecimalNumber& y,
                  DecimalNumber* out, DecimalNumber* outc);
