// Rounding and integer conversions of the decimal API, and the digit unpacking for formatters.
#include "numtext/decimal_round.h"

#include <cstring>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"

using namespace bcd_bytes;

namespace {

// Error keeps its code; TRUE, FALSE, undefined become undefined; infinities
// give error 8 when infinity_error, else undefined. True when settled.
bool Settle(DecimalNumber* x, bool infinity_error, uint16_t* code) {
  *code = 0;
  switch (BcdClassify(x)) {
    case kDecimalFinite: return false;
    case kDecimalError: *code = BcdGetError(x); return true;
    case kDecimalPlusInfinity:
    case kDecimalMinusInfinity:
      // Without infinity_error an infinity falls through to undefined, and the code stays 0:
      // callers then see success with an undefined x.
      if (infinity_error) {
        *code = BcdSetError(kBcdIncorrectArgument, x);
        return true;
      }
      [[fallthrough]];
    default: BcdSetUndefined(x); return true;
  }
}

// For finite operands only; callers run Settle first. The operation works on the widened copy, and
// x changes only when the result is narrowed back.
uint16_t RunWide(DecimalNumber* x, void (*op)(WideDecimal*)) {
  WideDecimal w;
  BcdPrimWiden(x, &w);
  op(&w);
  BcdPrimNarrow(&w, x);
  return 0;
}

uint16_t RoundDigits(DecimalNumber* x, uint16_t n, void (*op)(WideDecimal*, uint16_t)) {
  uint16_t code;
  if (Settle(x, true, &code)) return code;
  // Zero is settled before n is checked, so zero with n = 0 returns 0 and not the domain error.
  if (Word(x) == 0) return 0;
  if (n == 0 || n > 15) return BcdSetError(kBcdDomain, x);
  WideDecimal w;
  BcdPrimWiden(x, &w);
  op(&w, n);
  BcdPrimNarrow(&w, x);
  return 0;
}

// Checks x against [low, high] and truncates it; the code of the conversion.
uint16_t CheckedInteger(const DecimalNumber* x, int32_t low, int32_t high, DecimalNumber* truncated) {
  const DecimalKind k = BcdClassify(x);
  if (k == kDecimalError) return BcdGetError(x);
  if (k != kDecimalFinite) return kBcdIncorrectArgument;
  DecimalNumber bound;
  BcdPrimFromInt(high, &bound);
  // The range is checked before truncation, so for 16 bits 32767.5 is refused although its integer
  // part would fit. Both bounds themselves are accepted.
  if (BcdCompare(x, &bound) == 4) return kBcdDomain;
  BcdPrimFromInt(low, &bound);
  if (BcdCompare(x, &bound) == 2) return kBcdDomain;
  *truncated = *x;
  BcdIntPart(truncated);
  return 0;
}

}  // namespace

uint16_t BcdIntPart(DecimalNumber* x) {
  uint16_t code;
  // When Settle has dealt with x, its code is the result, and the wide operation never sees a
  // non-finite operand.
  return Settle(x, false, &code) ? code : RunWide(x, BcdPrimWideIntPart);
}

uint16_t BcdFracPart(DecimalNumber* x) {
  uint16_t code;
  return Settle(x, false, &code) ? code : RunWide(x, BcdPrimWideFracPart);
}

uint16_t BcdFloor(DecimalNumber* x) {
  uint16_t code;
  return Settle(x, false, &code) ? code : RunWide(x, BcdPrimWideFloor);
}

uint16_t BcdRound(DecimalNumber* x) {
  uint16_t code;
  if (Settle(x, true, &code)) return code;
  if (Word(x) == 0) return 0;
  return RunWide(x, BcdPrimWideRound);
}

uint16_t BcdRoundSignificant(DecimalNumber* x, uint16_t n) { return RoundDigits(x, n, BcdPrimWideRoundSignificant); }

uint16_t BcdRoundSignificantUp(DecimalNumber* x, uint16_t n) {
  return RoundDigits(x, n, BcdPrimWideRoundSignificantAlt);
}

int BcdHasFraction(const DecimalNumber* x) {
  if (BcdClassify(x) != kDecimalFinite) return 0;
  WideDecimal w;
  BcdPrimWiden(x, &w);
  BcdPrimWideFracPart(&w);
  // The sign primitive answers 1 for zero, so any other answer means that a fraction is left.
  return BcdPrimWideSign(&w) == 1 ? 0 : 1;
}

uint16_t BcdToShort(const DecimalNumber* x, int16_t* out) {
  DecimalNumber t;
  const uint16_t code = CheckedInteger(x, -32768, 32767, &t);
  // The primitive gets a value already truncated and in range; on an error code it is not called
  // and out keeps its old content.
  if (code == 0) BcdPrimToShort(&t, out);
  return code;
}

uint16_t BcdToInt(const DecimalNumber* x, int32_t* out) {
  DecimalNumber t;
  const uint16_t code = CheckedInteger(x, INT32_MIN, INT32_MAX, &t);
  if (code == 0) BcdPrimToInt(&t, out);
  return code;
}

uint16_t BcdFromShort(int16_t n, DecimalNumber* x) {
  BcdPrimFromShort(n, x);
  return 0;
}

uint16_t BcdFromInt(int32_t n, DecimalNumber* x) {
  BcdPrimFromInt(n, x);
  return 0;
}

int BcdUnpackDigits(const DecimalNumber* x, DecimalDigits* digits) {
  // Byte 0 carries a single digit, so a value above 15 cannot be the start of a finite number. The
  // test comes before the clearing so that digits stays untouched on refusal.
  if (x->bytes[0] > 15) return 1;
  std::memset(digits, 0, sizeof *digits);
  const uint16_t word = Word(x);
  // An exponent word of 0 means zero; the cleared structure is already its unpacked form.
  if (word == 0) return 0;
  const int thousands = (word >> 12) & 15;
  int exponent = ((word >> 8) & 15) * 100 + ((word >> 4) & 15) * 10 + (word & 15);
  // The word holds four decimal nibbles, the first giving the signs. A leading 0 or 5 marks a
  // negative exponent stored plus 1000, and words above 0x4FFF are negative numbers: 0x0999 is
  // exponent -1, 0x1002 is 2, and 0x6002 is 2 with a negative number.
  if (thousands == 0 || thousands == 5) exponent -= 1000;
  digits->exponent = static_cast<int16_t>(exponent);
  digits->negative = word > 0x4FFF ? 1 : 0;
  // Fills 15 entries; the sixteenth stays 0 from the clearing, ready for a carry.
  for (int i = 0; i < 15; ++i) digits->digits[i] = static_cast<uint8_t>(DigitAt(x->bytes, i));
  return 0;
}
