// The F distribution: the kernels of FPD, FCD and InvFCD, the F ratio with its p-value, and
// the by-value entry points.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// The command record of FPD and FCD.
struct StatFParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  DecimalNumber x;
  DecimalNumber lower;
  DecimalNumber upper;
  DecimalNumber n;  // numerator degrees of freedom
  DecimalNumber d;  // denominator degrees of freedom
  DecimalNumber density;
  DecimalNumber probability;
};

// Density at x: 53 for degrees of freedom that are not positive integers or reach 1E10; 0 for
// x <= 0 or x >= 1E10.
uint16_t StaFPD(uint32_t ignored, StatFParams* record);
// Probability between lower and upper: 53 for degrees of freedom above 2E6, 16 for bounds in
// the wrong order or that do not compare.
uint16_t StaFCD(uint32_t ignored, StatFParams* record);
// The x whose upper tail equals area: Halley steps on the smaller tail computed as itself
// (StaSolveLogTail) from Paulson's start; beyond 1E29 an approximation (53 where the exchanged
// area 1 - area cannot hold the area). 53 for degrees of freedom above 2E6.
uint16_t StaInvFCD(const DecimalNumber& area, const DecimalNumber& n, const DecimalNumber& d, DecimalNumber* out);
// ratio = numerator / denominator and p = P(F > ratio); the error code of p.
uint16_t StaFRatioPValue(const DecimalNumber& numerator, const DecimalNumber& n, const DecimalNumber& denominator,
                         const DecimalNumber& d, DecimalNumber* ratio, DecimalNumber* p);
uint16_t StaFPDValue(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& d, DecimalNumber* density);
uint16_t StaFCDValue(const DecimalNumber& lower, const DecimalNumber& upper, const DecimalNumber& n,
                     const DecimalNumber& d, DecimalNumber* probability);
