// The data of the normal probability plot: the sorted data and the normal score of each datum's
// plotting position.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "numtext/decimal.h"

// Replaces sorted with the data sorted ascending and scores with the normal score of each
// position. The data list is checked first (65 any failed look-up, 16 a complex element, 8 a text,
// a stored expression or no element), so a refused list leaves both drawing lists as they were.
uint16_t StaNormalPlotData(const StatListRef& data, const StatListRef& sorted, const StatListRef& scores);
// out = (2k - 1) / (2n); the result's error code, or a pending break's code.
uint16_t StaPlotPosition(uint32_t n, uint32_t k, DecimalNumber* out);
// z = the standard normal quantile of p (1E99 when 1 - p < 5E-13, -1E99 at p = 0); 53 for p
// outside [0, 1].
uint16_t StaPlotQuantile(const DecimalNumber& p, DecimalNumber* z);
// z from the eleven-term polynomial in u = -ln(4·p·q), q = 1 - p: about eight digits.
uint16_t StaNormQuantileApprox(const DecimalNumber& q, const DecimalNumber& p, DecimalNumber* z);
