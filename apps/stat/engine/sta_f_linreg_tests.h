// The two-sample F test of deviations and the t test of a linear regression's slope.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_test_common.h"

struct StatTwoSampleFTestParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  StatAlternative alternative;
  StatListRef list1, list2, freq1, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  DecimalNumber sx1, sx2;  // entered statistics
  DecimalNumber n1, n2;    // entered; in list mode the sizes the lists gave
  DecimalNumber f, p;
  DecimalNumber sx1Out, sx2Out, mean1Out, mean2Out, n1Out, n2Out;  // list mode
};

struct StatLinRegTTestParams {
  uint32_t angleUnit;
  StatAlternative alternative;
  StatListRef x, y, freq;
  uint16_t freqSwitch;  // one frequency list weights both x and y
  DecimalNumber t, p, df;
  DecimalNumber a, b;  // y = a + b·x
  DecimalNumber s;     // residual standard deviation
  DecimalNumber r, r2;
  DecimalNumber seb;  // standard error of the slope
};

uint16_t StaTwoSampleFTest(uint32_t dataSource, StatTwoSampleFTestParams* r);
uint16_t StaLinRegTTest(uint32_t ignored, StatLinRegTTestParams* r);
