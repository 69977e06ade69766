// The chi-square and t distributions: the kernels of ChiPD, ChiCD, InvChiCD, TPD, TCD and
// InvTCD, the t upper tail and its inverses, the critical values of a t interval, and the
// by-value entry points.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// The command record of ChiPD and ChiCD.
struct StatChiParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  DecimalNumber x;
  DecimalNumber lower;
  DecimalNumber upper;
  DecimalNumber df;
  DecimalNumber density;
  DecimalNumber probability;
};

// Density at x: 8 or the input's code for a non-finite x or df, 53 for a df that is not a
// positive integer; 0 for x <= 0.
uint16_t StaChiPD(uint32_t ignored, StatChiParams* record);
// Probability between lower and upper (infinite bounds allowed): 16 for bounds in the wrong
// order, 53 for a df at or above 1E16 or both bounds at or above it.
uint16_t StaChiCD(uint32_t ignored, StatChiParams* record);
// The x whose upper tail equals area: Halley steps on the smaller tail computed as itself
// (StaSolveLogTail) from Wilson and Hilferty's start; the closed form for df 2; the
// Cornish-Fisher expansion where df is large enough for it to hold 5E-10. 53 for a quantile
// above 1E15, a df at or above 1E16, or a search that does not settle.
uint16_t StaInvChiCD(const DecimalNumber& area, const DecimalNumber& df, DecimalNumber* out);
uint16_t StaChiPDValue(const DecimalNumber& x, const DecimalNumber& df, DecimalNumber* density);
uint16_t StaChiCDValue(const DecimalNumber& lower, const DecimalNumber& upper, const DecimalNumber& df,
                       DecimalNumber* probability);

// The command record of TPD, TCD and the critical values.
struct StatTParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  DecimalNumber x;
  DecimalNumber lower;
  DecimalNumber upper;
  DecimalNumber level;  // confidence level of StaTCriticalValues
  DecimalNumber df;
  DecimalNumber density;
  DecimalNumber probability;
  DecimalNumber tLower;  // TCD: the lower bound as given; critical values: -t
  DecimalNumber tUpper;  // TCD: the upper bound as given; critical values: +t
};

uint16_t StaTPD(uint32_t ignored, StatTParams* record);
uint16_t StaTCD(uint32_t ignored, StatTParams* record);
// From level and df: tLower = -t and tUpper = t with P(-t < T < t) = level.
uint16_t StaTCriticalValues(uint32_t ignored, StatTParams* record);
// P(T > |t|): the exact sum for integer df below 500, the normal approximation from 2E6, the
// incomplete beta function otherwise; far out (see StaTIsFarTail) the continued fraction of
// I_x(n/2, 1/2) computed as itself, unless an exact sum of 5E-5 df or more keeps its digits.
uint16_t StaTUpperTail(const DecimalNumber& t, const DecimalNumber& df, DecimalNumber* out);
// For 0 < p <= 0.5, the t >= 0 with P(T > t) = p: a start from the normal bound, then at most
// 13 Newton steps.
uint16_t StaInvTUpperTail(const DecimalNumber& p, const DecimalNumber& df, DecimalNumber* out);
// For 0 < area < 0.5, the t with P(T > t) = area: the closed forms for df 1 and 2; the
// expansion in 1/df around the normal bound where df is large enough for it to hold 5E-10;
// otherwise Halley steps on the tail (StaSolveLogTail) from Hill's start. Beyond 1E29 the
// Cornish-Fisher expansion around the normal bound of the same tail.
uint16_t StaInvTSearch(const DecimalNumber& area, const DecimalNumber& df, DecimalNumber* out);
// The t whose upper tail equals area.
uint16_t StaInvTCD(const DecimalNumber& area, const DecimalNumber& df, DecimalNumber* out);
uint16_t StaTPDValue(const DecimalNumber& x, const DecimalNumber& df, DecimalNumber* density);
// tLower and tUpper are written only when tLower is given.
uint16_t StaTCDValue(const DecimalNumber& lower, const DecimalNumber& upper, const DecimalNumber& df,
                     DecimalNumber* probability, DecimalNumber* tLower = nullptr, DecimalNumber* tUpper = nullptr);
