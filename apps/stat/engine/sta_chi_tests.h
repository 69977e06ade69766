// The chi-square tests: goodness of fit (ChiGOFTest) and the two-way test of independence
// (ChiTest) with its expected counts.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "numtext/decimal.h"

// The command record of ChiGOFTest.
struct StatChiGOFParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  StatListRef observed;
  StatListRef expected;
  StatListRef contributions;  // made by the kernel: (o - e)^2 / e per element
  DecimalNumber df;           // input
  DecimalNumber chiSquare;
  DecimalNumber p;
  DecimalNumber dfOut;  // the input degrees of freedom
};

// The command record of ChiTest: the matrix holds the observed counts on entry and, after a
// successful test, the expected counts.
struct StatChiTestParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  StatListRef matrix;
  DecimalNumber chiSquare;
  DecimalNumber p;
  DecimalNumber df;  // (r - 1)(c - 1), or c - 1 for one row
};

// Elements of the counts are real numbers or stored expressions with a real value (43 for
// anything else). The contributions list remains only when the test got past its p-value.
uint16_t StaChiGOFTest(uint32_t ignored, StatChiGOFParams* record);
// The expected counts are formed in the work matrix "sta_camt" of "@APLWORK", which never
// outlives the call.
uint16_t StaChiTest(uint32_t ignored, StatChiTestParams* record);
// One row of c >= 2 counts against equal expected counts total / c, written into every cell.
uint16_t StaChiTestOneRow(StatChiTestParams* record, uint32_t columns);
// out = the sum of elements 0 to k - 1 of a matrix row (from 0); 4 when an element cannot be
// located, 43 for one without a real value.
uint16_t StaMatrixRowSum(const char* folder, const char* name, uint32_t row, uint32_t k, DecimalNumber* out);
