// The preparation of the statistics graphs for the graph window.
#pragma once

#include "numtext/decimal.h"

class StatGraphPreparer {
 public:
  // The histogram step that suits data from start to max: (max - floor(start)) / 9 rounded to 4
  // significant digits, each step normalised; a step of 0 is 1.
  static DecimalNumber DefaultHistStep(const DecimalNumber& start, const DecimalNumber& max);
};
