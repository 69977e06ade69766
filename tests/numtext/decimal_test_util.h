// Helpers of the decimal tests: numbers from exact text, hex byte strings, golden-table reading.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numtext/decimal.h"

namespace dectest {

// Exact decimal text (at most 15 significant digits, optional exponent "e")
// as a DecimalNumber in the stored layout, independent of any backend.
inline DecimalNumber N(const std::string& text) {
  DecimalNumber x{};
  size_t i = 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  std::string digits;
  // Counts the digits before the decimal point; -1 means that no point was seen, and the count is
  // then all the digits.
  int point = -1;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = static_cast<int>(digits.size());
    } else {
      digits += text[i];
    }
  }
  if (point < 0) point = static_cast<int>(digits.size());
  int exp10 = i < text.size() ? std::stoi(text.substr(i + 1)) : 0;
  size_t lead = digits.find_first_not_of('0');
  // Text with no non-zero digit gives the all-zero number, so "-0" loses its sign and any exponent
  // is ignored.
  if (lead == std::string::npos) return x;
  // For "-0.0025" the digits are 00025, point is 1 and lead is 3, so the exponent is 1 - 3 - 1 =
  // -3.
  const int exponent = point - static_cast<int>(lead) - 1 + exp10;
  digits = digits.substr(lead);
  // Digits after the fifteenth are dropped without rounding or notice, so callers must keep to the
  // limit.
  for (size_t d = 0; d < digits.size() && d < 15; ++d) {
    const int v = digits[d] - '0';
    if (d == 0) {
      x.bytes[0] = static_cast<uint8_t>(v);
    } else if (d % 2 == 1) {
      // After the leading digit, odd positions take the high nibble and even ones the low: digits
      // 1 and 2 share byte 1, digits 13 and 14 share byte 7.
      x.bytes[(d + 1) / 2] |= static_cast<uint8_t>(v << 4);
    } else {
      x.bytes[(d + 1) / 2] |= static_cast<uint8_t>(v);
    }
  }
  // Exponent -3 becomes 997 and the word 0x0997; a negative number then gets 0x5997, stored as 97
  // 59. The exponent must stay within -999 to 999 for a valid word.
  const int v = exponent + 1000;
  uint16_t word = static_cast<uint16_t>((v / 1000) << 12 | ((v / 100) % 10) << 8 | ((v / 10) % 10) << 4 | (v % 10));
  if (negative) word = static_cast<uint16_t>(word + 0x5000);
  x.bytes[10] = static_cast<uint8_t>(word & 0xFF);
  x.bytes[11] = static_cast<uint8_t>(word >> 8);
  return x;
}

inline std::string Hex(const uint8_t* bytes, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    s += buf;
  }
  return s;
}
inline std::string Hex(const DecimalNumber& x) { return Hex(x.bytes, 12); }
inline std::string Hex(const WideDecimal& w) { return Hex(w.bytes, 14); }
// The real part comes first, giving 48 characters in all.
inline std::string Hex(const ComplexDecimal& z) { return Hex(z.re) + Hex(z.im); }

// Bytes from a hex string (two characters a byte).
inline void FromHex(const std::string& hex, uint8_t* out, size_t n) {
  // A short string leaves the remaining output bytes as they were, so the callers pass zeroed
  // numbers.
  for (size_t i = 0; i < n && 2 * i + 1 < hex.size(); ++i)
    out[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
}
inline DecimalNumber FromHex12(const std::string& hex) {
  DecimalNumber x{};
  FromHex(hex, x.bytes, 12);
  return x;
}

inline DecimalNumber Inf(bool negative = false) {
  DecimalNumber x{};
  x.bytes[0] = 0x40;
  // The sign of an infinity lies in the exponent word, 0x6000 or 0x1000, as for finite numbers.
  x.bytes[11] = negative ? 0x60 : 0x10;
  return x;
}
// Takes the whole first byte, so tag 9 is passed as 0x90; the exponent word stays zero.
inline DecimalNumber Tagged(uint8_t tag) {
  DecimalNumber x{};
  x.bytes[0] = tag;
  return x;
}
// Uses the library's own BcdSetError, so unlike N it is not independent of the code under test.
inline DecimalNumber Err(uint16_t code) {
  DecimalNumber x{};
  BcdSetError(code, &x);
  return x;
}

// One row of a golden table: whitespace-separated fields; '#' starts a comment.
struct GoldenRow {
  int line = 0;
  std::vector<std::string> fields;
  std::string comment;
};

// A file that cannot be opened yields an empty list and no error, so callers should check the
// size.
inline std::vector<GoldenRow> ReadGolden(const std::string& name) {
  std::vector<GoldenRow> rows;
  std::ifstream in(std::string(TLX_TEST_DATA) + "/" + name);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    // Counts blank and comment lines too, so that reported numbers match the file.
    ++line;
    GoldenRow row;
    row.line = line;
    const size_t hash = text.find('#');
    if (hash != std::string::npos) {
      row.comment = text.substr(hash + 1);
      text = text.substr(0, hash);
    }
    std::istringstream fields(text);
    std::string f;
    while (fields >> f) row.fields.push_back(f);
    // Lines holding only a comment or blanks give no row.
    if (!row.fields.empty()) rows.push_back(row);
  }
  return rows;
}

}  // namespace dectest
