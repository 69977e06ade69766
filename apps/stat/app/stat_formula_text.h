// The assembly of formula texts from literal pieces and numbers in the standard number format,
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
struct Piece {
  const char* text;
  int number;
};

constexpr Piece Number(int k) { return {nullptr, k}; }
constexpr Piece Text(const char* text) { return {text, -1}; }

constexpr size_t Length(const char* text) { return *text ? 1 + Length(text + 1) : 0; }

// The bytes a formula of these pieces can take, its terminator included.
template <size_t N>
constexpr size_t Capacity(const Piece (&pieces)[N]) {
  size_t size = 1;
  for (const Piece& piece : pieces) size += piece.text ? Length(piece.text) : kNumTextStandardSize - 1;
  return size;
}

// Writes the pieces into out (terminated): false when a number is no finite number, or when the
// text would not fit (which a buffer of Capacity bytes rules out).
template <size_t N, size_t Size>
bool Assemble(const Piece (&pieces)[N], const DecimalNumber* numbers, std::array<char, Size>* out) {
  size_t used = 0;
  for (const Piece& piece : pieces) {
    char number[kNumTextStandardSize] = {};
    const char* part = piece.text;
    if (part == nullptr) {
      const DecimalNumber& x = numbers[piece.number];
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
