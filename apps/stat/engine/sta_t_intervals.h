// The t intervals: of one mean and of the difference of two means, pooled or with Welch's
// degrees of freedom.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_test_common.h"

struct StatOneSampleTIntParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  DecimalNumber c;     // confidence level
  DecimalNumber mean, sx;  // entered statistics
  DecimalNumber n;         // entered; in list mode the size the list gave
  StatListRef list, freq;
  uint16_t freqSwitch;
  DecimalNumber lower, upper;
  DecimalNumber sxOut, meanOut, nOut;  // list mode
};

struct StatTwoSampleTIntParams {
  uint32_t angleUnit;
  DecimalNumber c;
  DecimalNumber mean1, mean2;
  DecimalNumber sx1, sx2;
  DecimalNumber n1, n2;
  StatListRef list1, list2, freq1, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  uint32_t pooled;
  DecimalNumber lower, upper, df;
  DecimalNumber sx1Out, sx2Out, mean1Out, mean2Out, n1Out, n2Out;  // list mode
  DecimalNumber sp;  // 0 when not pooled
};

uint16_t StaOneSampleTInt(uint32_t dataSource, StatOneSampleTIntParams* r);
uint16_t StaTwoSampleTInt(uint32_t dataSource, StatTwoSampleTIntParams* r);
