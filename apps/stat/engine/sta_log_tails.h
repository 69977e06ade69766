// Tails of the normal, chi-square, t and F distributions in logarithmic form, each computed as
// itself (never as 1 less its complement far out), with the slopes the inverses' Halley steps
// need; the normal upper quantile solved on its tail; the far t tail.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_search.h"
#include "numtext/decimal.h"

// The iterations one continued fraction or series of these tails may take: 53 beyond.
constexpr int kStaTailTerms = 20000;

// The upper tail P(Z > z) of the standard normal distribution for z > 0.
uint16_t StaNormLogUpperTail(const DecimalNumber& z, StaLogTail* out);
// The z with P(Z > z) = p for 0 < p < 1 (negative above one half, 0 at one half): Halley steps
// on the tail from the eight-digit approximation, so that tiny areas keep their digits. 53 when
// the steps do not settle; the interrupt's code.
uint16_t StaNormUpperQuantile(const DecimalNumber& p, DecimalNumber* z);

// What the chi-square tails of one df share: h = df/2 and the constant part of the logarithm of
// the factor y^h e^-y / Gamma(h), y = x/2, that the density shares with both tails.
struct StaChiTailSetup {
  DecimalNumber h;
  DecimalNumber constant;  // -ln Gamma(h), or for h >= 15 Stirling's 1/2 ln h - ln sqrt(2 pi) - its correction
  bool stirling;
};
// For a whole df >= 1: ln Gamma(h) exactly from its product below h = 15, else through
// Stirling's series, so that the factor keeps its digits for large df (where h ln y and
// ln Gamma(h) would each carry an error of h ln h times the rounding).
StaChiTailSetup StaChiTailPrepare(const DecimalNumber& df);
// The upper (P(X > x)) or lower (P(X <= x)) tail at x > 0: the series of the lower tail below
// y = h + 1, the continued fraction of the upper tail from there, each run until it no longer
// changes the sum (53 after kStaTailTerms terms); the other tail as 1 less it.
uint16_t StaChiLogTail(const StaChiTailSetup& setup, const DecimalNumber& x, bool upper, StaLogTail* out);

// What the t tails of one df share: n, a = n/2, ln B(a, 1/2) and whether the exact sum applies.
struct StaTTailSetup {
  DecimalNumber n;
  DecimalNumber a;
  DecimalNumber lnBeta;
  DecimalNumber lnSqrtNBeta;  // ln(sqrt(n) B(a, 1/2)), of the density's constant
  bool exactSum;              // a whole n below 500
};
// Fills setup for df > 0; ln B only when lnBetaToo (StaTIsFarTail does without it). The code of
// ln B.
uint16_t StaTTailPrepare(const DecimalNumber& df, StaTTailSetup* setup, bool lnBetaToo = true);
// True where the upper tail at t lies far out: x = n/(n + t^2) below (a + 1)/(a + 5/2), where
// the continued fraction of I_x(a, 1/2) converges within a few dozen terms.
bool StaTIsFarTail(const StaTTailSetup& setup, const DecimalNumber& t);
// P(T > |t|) by the exact sum of a whole n below 500: 1/2 less the central part, which keeps
// the tail's absolute digits only; the interrupt is polled once per pass (its code in out).
uint16_t StaTExactSumTail(const DecimalNumber& t, const DecimalNumber& n, DecimalNumber* out);
// The upper tail P(T > t) at t > 0: far out the continued fraction of I_x(a, 1/2) computed as
// itself; nearer the centre 1/2 less the central part, from the exact sum (whole n below 500)
// or from the continued fraction of I_(1-x)(1/2, a).
uint16_t StaTLogUpperTail(const StaTTailSetup& setup, const DecimalNumber& t, StaLogTail* out);

// What the F tails of one pair of degrees of freedom share: a = d/2, b = n/2, ln B(a, b).
struct StaFTailSetup {
  DecimalNumber n;
  DecimalNumber d;
  DecimalNumber a;
  DecimalNumber b;
  DecimalNumber lnA;
  DecimalNumber lnB;
  DecimalNumber lnBeta;
};
uint16_t StaFTailPrepare(const DecimalNumber& n, const DecimalNumber& d, StaFTailSetup* setup);
// The upper (P(F > x)) or lower tail at x > 0, from I_w(d/2, n/2), w = d/(d + n x): the
// continued fraction of the side where it converges, the other tail as 1 less it.
uint16_t StaFLogTail(const StaFTailSetup& setup, const DecimalNumber& x, bool upper, StaLogTail* out);
