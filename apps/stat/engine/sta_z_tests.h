// The z tests: one- and two-sample tests of means with known deviations, and the one- and
// two-proportion tests. Each kernel takes a data-source switch (0 entered statistics, nonzero
// data lists; the proportion tests ignore it) and its command record.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_test_common.h"

struct StatOneSampleZTestParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  StatAlternative alternative;
  DecimalNumber mu0;
  DecimalNumber sigma;
  DecimalNumber mean;  // entered statistics
  DecimalNumber n;     // entered; in list mode the size the list gave
  StatListRef list;
  StatListRef freq;
  uint16_t freqSwitch;
  DecimalNumber z;
  DecimalNumber p;
  DecimalNumber meanOut;
  DecimalNumber sx;  // list mode
  DecimalNumber nOut;
};

struct StatTwoSampleZTestParams {
  uint32_t angleUnit;
  StatAlternative alternative;
  DecimalNumber sigma1, sigma2;
  DecimalNumber mean1, mean2;
  DecimalNumber n1, n2;
  StatListRef list1, freq1, list2, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  DecimalNumber z, p;
  DecimalNumber mean1Out, mean2Out;
  DecimalNumber sx1, sx2;  // list mode
  DecimalNumber n1Out, n2Out;
};

struct StatOnePropZTestParams {
  uint32_t angleUnit;
  StatAlternative alternative;
  DecimalNumber p0, x, n;
  DecimalNumber z, p, pHat;
};

struct StatTwoPropZTestParams {
  uint32_t angleUnit;
  StatAlternative alternative;
  DecimalNumber x1, x2, n1, n2;
  DecimalNumber z, p, pHat1, pHat2, pHat;
};

uint16_t StaOneSampleZTest(uint32_t dataSource, StatOneSampleZTestParams* r);
uint16_t StaTwoSampleZTest(uint32_t dataSource, StatTwoSampleZTestParams* r);
uint16_t StaOnePropZTest(uint32_t ignored, StatOnePropZTestParams* r);
uint16_t StaTwoPropZTest(uint32_t ignored, StatTwoPropZTestParams* r);
