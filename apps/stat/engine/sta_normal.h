// The normal distribution: the kernels of NormPD, NormCD and InvNormCD and their by-value
// entry points.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// StatTail of InvNormCD.
inline constexpr int32_t kStaTailLeft = -1;
inline constexpr int32_t kStaTailCentral = 0;
inline constexpr int32_t kStaTailRight = 1;

// The command record of the three kernels.
struct StatNormalParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  int32_t tail;        // InvNormCD: kStaTailLeft, kStaTailCentral, kStaTailRight
  DecimalNumber x;     // NormPD's argument
  DecimalNumber lower;
  DecimalNumber upper;
  DecimalNumber area;
  DecimalNumber sigma;
  DecimalNumber mu;
  DecimalNumber density;      // NormPD's result ("prob")
  DecimalNumber probability;  // NormCD's result ("prob")
  DecimalNumber x1;           // InvNormCD's first result
  DecimalNumber x2;           // its second, central tail only
  DecimalNumber zLower;       // NormCD's standardized bounds
  DecimalNumber zUpper;
};

// Density at x. 8 or an input's own code for a non-finite x, sigma or mu; 53 for sigma <= 0.
uint16_t StaNormPD(uint32_t ignored, StatNormalParams* record);
// Probability between lower and upper (infinite bounds allowed), with the standardized bounds.
// 16 when upper < lower.
uint16_t StaNormCD(uint32_t ignored, StatNormalParams* record);
// The bound (left, right) or bounds (central) of an area; 53 for an area outside 0 to 1.
uint16_t StaInvNormCD(uint32_t ignored, StatNormalParams* record);

// The same with plain numbers (the algebra engine's distribution commands).
uint16_t StaNormPDValue(const DecimalNumber& x, const DecimalNumber& sigma, const DecimalNumber& mu,
                        DecimalNumber* density);
// zLower and zUpper are written only when zLower is given.
uint16_t StaNormCDValue(const DecimalNumber& lower, const DecimalNumber& upper, const DecimalNumber& sigma,
                        const DecimalNumber& mu, DecimalNumber* probability, DecimalNumber* zLower = nullptr,
                        DecimalNumber* zUpper = nullptr);
// x1; with x2 given and the central tail, the smaller bound in x1 and the larger in x2.
uint16_t StaInvNormValue(int32_t tail, const DecimalNumber& area, const DecimalNumber& sigma,
                         const DecimalNumber& mu, DecimalNumber* x1, DecimalNumber* x2 = nullptr);
