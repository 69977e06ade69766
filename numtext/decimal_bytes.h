// Byte-level helpers shared by the decimal sources: tags, exponent words, BCD words.
#pragma once

#include <cstdint>
#include <cstring>

#include "numtext/decimal.h"

namespace bcd_bytes {

constexpr uint8_t kTagFinite = 0x00;
constexpr uint8_t kTagInfinity = 0x40;
constexpr uint8_t kTagUndefined = 0x80;
constexpr uint8_t kTagTrue = 0x90;
constexpr uint8_t kTagFalse = 0xA0;
constexpr uint8_t kTagError = 0xF0;

constexpr uint16_t kWordPlusOne = 0x1000;   // exponent 0, positive
constexpr uint16_t kWordMinusOne = 0x6000;  // exponent 0, negative
constexpr uint16_t kNegativeBit = 0x5000;   // added in BCD to the thousands digit

inline uint16_t Word(const DecimalNumber* x) { return static_cast<uint16_t>(x->bytes[10] | (x->bytes[11] << 8)); }
inline void SetWord(DecimalNumber* x, uint16_t word) {
  x->bytes[10] = static_cast<uint8_t>(word & 0xFF);
  x->bytes[11] = static_cast<uint8_t>(word >> 8);
}
inline uint16_t Word(const WideDecimal* w) { return static_cast<uint16_t>(w->bytes[12] | (w->bytes[13] << 8)); }
inline void SetWord(WideDecimal* w, uint16_t word) {
  w->bytes[12] = static_cast<uint8_t>(word & 0xFF);
  w->bytes[13] = static_cast<uint8_t>(word >> 8);
}

inline uint8_t Tag(const DecimalNumber* x) { return x->bytes[0] & 0xF0; }
inline uint8_t Tag(const WideDecimal* w) { return w->bytes[0] & 0xF0; }

inline bool WordIsNegative(uint16_t word) { return word > kNegativeBit; }

// Value of four BCD digits; a nibble above 9 counts by its value, so bad input
// decodes to a defined number.
inline int Bcd4ToInt(uint16_t word) {
  return ((word >> 12) & 15) * 1000 + ((word >> 8) & 15) * 100 + ((word >> 4) & 15) * 10 + (word & 15);
}
// 0 to 9999 as four BCD digits.
inline uint16_t IntToBcd4(int v) {
  return static_cast<uint16_t>(((v / 1000) % 10) << 12 | ((v / 100) % 10) << 8 | ((v / 10) % 10) << 4 | (v % 10));
}
// Signed exponent of a word by the decoding rule: v <= 5000 gives v - 1000, else v - 6000.
inline int ExponentOfWord(uint16_t word) {
  const int v = Bcd4ToInt(word);
  return v <= 5000 ? v - 1000 : v - 6000;
}
// Word of exponent e (-999 to 999) and sign.
inline uint16_t WordOf(int exponent, bool negative) {
  return static_cast<uint16_t>(IntToBcd4(exponent + 1000) + (negative ? kNegativeBit : 0));
}

// Digit i (0-based) of a number: low nibble of byte 0, then bytes 1.. high, low.
inline int DigitAt(const uint8_t* bytes, int i) {
  if (i == 0) return bytes[0] & 0x0F;
  const uint8_t b = bytes[(i + 1) / 2];
  return (i % 2 == 1) ? (b >> 4) : (b & 0x0F);
}
inline void SetDigitAt(uint8_t* bytes, int i, int digit) {
  if (i == 0) {
    bytes[0] = static_cast<uint8_t>((bytes[0] & 0xF0) | digit);
    return;
  }
  uint8_t& b = bytes[(i + 1) / 2];
  b = (i % 2 == 1) ? static_cast<uint8_t>((b & 0x0F) | (digit << 4)) : static_cast<uint8_t>((b & 0xF0) | digit);
}

inline DecimalNumber Zero() { return DecimalNumber{}; }
inline WideDecimal WideZero() { return WideDecimal{}; }

// Small integers as values (the built-in layout, independent of the backend).
inline DecimalNumber Digit(int n) {
  DecimalNumber x;
  BcdFromDigit(&x, n);
  return x;
}
inline WideDecimal WideDigit(int n) {
  WideDecimal w{};
  BcdWideFromDigit(&w, n);
  return w;
}

inline void Copy(DecimalNumber* to, const DecimalNumber* from) {
  if (to != from) std::memcpy(to->bytes, from->bytes, sizeof to->bytes);
}
inline void Copy(WideDecimal* to, const WideDecimal* from) {
  if (to != from) std::memcpy(to->bytes, from->bytes, sizeof to->bytes);
}

}  // namespace bcd_bytes
