// The assembly of formula texts from literal fragments and numbers in the standard number format,
// in buffers sized from the formatter's longest output, so that no number, however printed, can
// write past them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "apps/stat/engine/sta_checks.h"
#include "numtext/decimal.h"
#include "numtext/number_text.h"

namespace stat_formula {

// A literal text, or number k of the caller's array when text is null.
struct Fragment {
  const char* text;
  int number;
};

constexpr Fragment Number(int k) { return {nullptr, k}; }
constexpr Fragment Text(const char* text) { return {text, -1}; }

constexpr size_t Length(const char* text) { return *text ? 1 + Length(text + 1) : 0; }

// The bytes a formula of these fragments can take, its terminator included.
template <size_t N>
constexpr size_t Capacity(const Fragment (&fragments)[N]) {
  size_t size = 1;
  for (const Fragment& fragment : fragments) size += fragment.text ? Length(fragment.text) : kNumTextStandardSize - 1;
  return size;
}

// Writes the fragments into out (terminated): false when a number is no finite number, or when the
// text would not fit (which a buffer of Capacity bytes rules out).
template <size_t N, size_t Size>
bool Assemble(const Fragment (&fragments)[N], const DecimalNumber* numbers, std::array<char, Size>* out) {
  size_t used = 0;
  for (const Fragment& fragment : fragments) {
    char number[kNumTextStandardSize] = {};
    const char* part = fragment.text;
    if (part == nullptr) {
      const DecimalNumber& x = numbers[fragment.number];
      if (BcdClassify(&x) != kDecimalFinite || StaCheckBytes(x) != 0) return false;
      BcdToTextStandard(&x, number);
      part = number;
    }
    const size_t length = std::strlen(part);
    if (used + length + 1 > Size) return false;
    std::memcpy(out->data() + used, part, length);
    used += length;
  }
  (*out)[used] = 0;
  return true;
}

}  // namespace stat_formula
