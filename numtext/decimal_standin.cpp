// Least decimal operations the store needs until the full decimal layer lands:
// finite numbers of up to 15 digits, compared and negated on their bytes.
#include "numtext/decimal.h"

#include <cstring>

namespace {

bool IsFinite(const DecimalNumber* x) { return (x->bytes[0] & 0xF0) == 0; }

uint16_t ExponentWord(const DecimalNumber* x) {
  return static_cast<uint16_t>(x->bytes[10] | (x->bytes[11] << 8));
}

void SetExponentWord(DecimalNumber* x, uint16_t word) {
  x->bytes[10] = static_cast<uint8_t>(word & 0xFF);
  x->bytes[11] = static_cast<uint8_t>(word >> 8);
}

// The exponent word is BCD: 1000 plus the exponent, with 5000 more for a negative number. So
// 0x1000 is exponent 0 of a positive number and 0x6000 is exponent 0 of a negative one.
bool IsNegative(const DecimalNumber* x) { return ExponentWord(x) > 0x5000; }

int Bcd4ToInt(uint16_t word) {
  return ((word >> 12) & 15) * 1000 + ((word >> 8) & 15) * 100 + ((word >> 4) & 15) * 10 + (word & 15);
}

// -1, 0, 1 for the magnitudes of two finite numbers.
int CompareMagnitude(const DecimalNumber* a, const DecimalNumber* b) {
  const int va = Bcd4ToInt(ExponentWord(a));
  const int vb = Bcd4ToInt(ExponentWord(b));
  // A zero word marks the number zero, which has no exponent to compare, so it is settled before
  // the bias is taken off.
  if (va == 0 || vb == 0) return (va != 0) - (vb != 0);
  const int ea = va > 5000 ? va - 6000 : va - 1000;
  const int eb = vb > 5000 ? vb - 6000 : vb - 1000;
  if (ea != eb) return ea < eb ? -1 : 1;
  // Eight bytes hold the 15 digits, highest first, so byte order is number order. This needs a
  // nonzero leading digit in both numbers.
  const int c = std::memcmp(a->bytes, b->bytes, 8);
  return (c > 0) - (c < 0);
}

}  // namespace

bool DecimalNumber::operator<(const DecimalNumber& other) const { return BcdCompare(this, &other) == 2; }

uint16_t BcdSetError(uint16_t code, DecimalNumber* x) {
  x->bytes[0] = 0xF0;
  SetExponentWord(x, code);
  return code;
}

uint16_t BcdFromDigit(DecimalNumber* x, int digit) {
  if (digit < 0 || digit > 10) return BcdSetError(16, x);
  std::memset(x->bytes, 0, sizeof x->bytes);
  if (digit == 10) {
    x->bytes[0] = 1;
    SetExponentWord(x, 0x1001);
  } else if (digit > 0) {
    x->bytes[0] = static_cast<uint8_t>(digit);
    SetExponentWord(x, 0x1000);
  }
  return 0;
}

uint16_t BcdNegate(DecimalNumber* x) {
  // An error keeps its bytes and hands back the low byte of its code.
  if ((x->bytes[0] & 0xF0) == 0xF0) return x->bytes[10];
  const uint16_t word = ExponentWord(x);
  // Zero carries no sign; adding 5000 would give it a nonzero word.
  if (word == 0) return 0;
  // Adding or removing 5000 in BCD touches only the thousands digit.
  SetExponentWord(x, static_cast<uint16_t>(IsNegative(x) ? word - 0x5000 : word + 0x5000));
  return 0;
}

BcdCompareResult BcdCompare(const DecimalNumber* a, const DecimalNumber* b) {
  // 240 has its three low bits clear, so a test for 1, 2 or 4 fails on it.
  if (!IsFinite(a) || !IsFinite(b)) return 240;
  const bool na = IsNegative(a), nb = IsNegative(b);
  int c;
  if (na != nb) {
    c = na ? -1 : 1;
  } else {
    c = CompareMagnitude(a, b);
    // Of two negatives, the one with the larger magnitude is the smaller number.
    if (na) c = -c;
  }
  return c == 0 ? 1 : (c < 0 ? 2 : 4);
}
