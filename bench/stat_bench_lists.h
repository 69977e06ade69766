// Lists of reproducible values for the statistics benchmarks, and their store into main memory.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "apps/stat/engine/sta_number.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"

namespace statbench {

inline constexpr int kCount = 10000 - 1;  // a list holds at most 9999 elements

struct Sequence {
  uint32_t state = 12345;
  double Next() {
    state = state * 1103515245u + 12345u;
    return (state >> 8) / 16777216.0;
  }
};

// count values in [0, scale), rounded to three decimals.
inline std::vector<double> Values(uint32_t seed, double scale, int count = kCount) {
  Sequence s{seed};
  std::vector<double> v(count);
  for (double& x : v) x = std::round(s.Next() * scale * 1000) / 1000;
  return v;
}

// The values as the list variable name of main memory, replacing any variable of that name.
inline void Store(const char* name, const std::vector<double>& values) {
  McsDeleteVariable("main", name);
  if (McsCreateList("main", name, 12, static_cast<uint32_t>(values.size()), 1) != kMcsOk) std::abort();
  for (uint32_t k = 0; k < values.size(); ++k) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", values[k]);
    const DecimalNumber x = StaConstant(text);
    McsSetListElement("main", name, 12, k, 1, &x);
  }
}

}  // namespace statbench
