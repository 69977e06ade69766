// The t tests: one sample against a hypothesised mean, and two samples against each other with
// pooled or Welch deviations. Each kernel takes a data-source switch (0 entered statistics,
// nonzero data lists) and its command record.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_test_common.h"

struct StatOneSampleTTestParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  StatAlternative alternative;
  DecimalNumber mu0;
  DecimalNumber mean, sx;  // entered statistics
  DecimalNumber n;         // entered; in list mode the size the list gave
  StatListRef list, freq;
  uint16_t freqSwitch;
  DecimalNumber t, p;
  DecimalNumber meanOut, sxOut, nOut;  // list mode
};

struct StatTwoSampleTTestParams {
  uint32_t angleUnit;
  StatAlternative alternative;
  DecimalNumber mean1, mean2;
  DecimalNumber sx1, sx2;
  DecimalNumber n1, n2;
  StatListRef list1, freq1, list2, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  uint32_t pooled;
  DecimalNumber t, p, df;
  DecimalNumber mean1Out, mean2Out, sx1Out, sx2Out, n1Out, n2Out;  // list mode
  DecimalNumber sp;  // 0 when not pooled
};

uint16_t StaOneSampleTTest(uint32_t dataSource, StatOneSampleTTestParams* r);
uint16_t StaTwoSampleTTest(uint32_t dataSource, StatTwoSampleTTestParams* r);
