// The z intervals: of one mean and of the difference of two means with known deviations, and
// of one proportion and the difference of two. An end that would leave the number range
// becomes an infinity in the mean intervals.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_test_common.h"

struct StatOneSampleZIntParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  DecimalNumber c;     // confidence level
  DecimalNumber sigma;
  DecimalNumber mean;  // entered statistics
  DecimalNumber n;     // entered; in list mode the size the list gave
  StatListRef list, freq;
  uint16_t freqSwitch;
  DecimalNumber lower, upper;
  DecimalNumber sx;  // statistics mode: -1
  DecimalNumber meanOut, nOut;
};

struct StatTwoSampleZIntParams {
  uint32_t angleUnit;
  DecimalNumber c;
  DecimalNumber sigma1, sigma2;
  DecimalNumber mean1, mean2;
  DecimalNumber n1, n2;
  StatListRef list1, list2, freq1, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  DecimalNumber lower, upper;
  DecimalNumber sx1, sx2;  // statistics mode: -1 each
  DecimalNumber mean1Out, mean2Out;
  DecimalNumber n1Out, n2Out;
};

struct StatOnePropZIntParams {
  uint32_t angleUnit;
  DecimalNumber c;
  DecimalNumber x, n;
  DecimalNumber lower, upper, pHat;
};

struct StatTwoPropZIntParams {
  uint32_t angleUnit;
  DecimalNumber c;
  DecimalNumber x1, x2, n1, n2;
  DecimalNumber lower, upper, pHat1, pHat2;
};

uint16_t StaOneSampleZInt(uint32_t dataSource, StatOneSampleZIntParams* r);
uint16_t StaTwoSampleZInt(uint32_t dataSource, StatTwoSampleZIntParams* r);
uint16_t StaOnePropZInt(uint32_t ignored, StatOnePropZIntParams* r);
uint16_t StaTwoPropZInt(uint32_t ignored, StatTwoPropZIntParams* r);
