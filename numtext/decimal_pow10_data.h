// Internal to the built-in backend: powers of ten as 128-bit mantissas, for
// the direct conversions between digits and doubles.
#pragma once

#include <cstdint>

namespace bcd_convert {

// 10^k = (hi * 2^64 + lo) * 2^exponent, the mantissa rounded down into
// [2^127, 2^128); exact when that product is 10^k itself.
struct Pow10Entry {
  uint64_t hi;
  uint64_t lo;
  int16_t exponent;
  uint8_t exact;
};

constexpr int kPow10TableLow = -340;
constexpr int kPow10TableHigh = 340;
extern const Pow10Entry kPow10Table[kPow10TableHigh - kPow10TableLow + 1];

inline const Pow10Entry& Pow10(int k) { return kPow10Table[k - kPow10TableLow]; }

}  // namespace bcd_convert
