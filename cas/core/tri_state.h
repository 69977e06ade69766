// Three-valued truth: 0 false, 1 true, 2 undecidable, the answers of the
// expression handle's comparisons.
#pragma once

#include <cstdint>

struct TriState {
  int32_t value = 0;

  // Each writes its result through out (when given) and returns it.
  int32_t Not(int32_t* out = nullptr) const;
  int32_t Or(int32_t b, int32_t* out = nullptr) const;
  int32_t And(int32_t b, int32_t* out = nullptr) const;
  int32_t Xor(int32_t b, int32_t* out = nullptr) const;
};
