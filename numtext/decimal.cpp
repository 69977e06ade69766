// Classification, special values, digits and constants of the decimal number.
#include "numtext/decimal.h"

#include <cstring>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"

using namespace bcd_bytes;

DecimalKind BcdClassify(const DecimalNumber* x) { return BcdPrimClassify(x); }
uint16_t BcdGetError(const DecimalNumber* x) { return BcdPrimErrorCode(x); }

int16_t BcdGetExponent(const DecimalNumber* x) {
  if (BcdClassify(x) != kDecimalFinite) return 5000;
  const uint16_t word = Word(x);
  // A zero word belongs to the number zero. Decoded like the others it would mean 0 - 1000, an
  // exponent of -1000.
  return word == 0 ? 0 : BcdPrimExponentValue(word);
}

// Only the tag byte and the exponent word change; the digit bytes keep their old contents, so
// error values with the same code need not be equal byte for byte. Returning the code lets a
// caller set the error and return it in one expression.
uint16_t BcdSetError(uint16_t code, DecimalNumber* x) {
  x->bytes[0] = kTagError;
  SetWord(x, code);
  return code;
}

uint16_t BcdWideSetError(uint16_t code, WideDecimal* w) {
  w->bytes[0] = kTagError;
  SetWord(w, code);
  return code;
}

// The digits and the exponent word stay as they were, so only the tag of such a value has meaning.
void BcdSetTrue(DecimalNumber* x) { x->bytes[0] = kTagTrue; }
void BcdSetFalse(DecimalNumber* x) { x->bytes[0] = kTagFalse; }
void BcdSetUndefined(DecimalNumber* x) { x->bytes[0] = kTagUndefined; }
void BcdWideSetUndefined(WideDecimal* w) { w->bytes[0] = kTagUndefined; }

// The sign of an infinity lies in its exponent word, the same word that 1 or -1 carries, so both
// the tag and the word must be written.
void BcdSetPlusInfinity(DecimalNumber* x) {
  x->bytes[0] = kTagInfinity;
  SetWord(x, kWordPlusOne);
}
void BcdSetMinusInfinity(DecimalNumber* x) {
  x->bytes[0] = kTagInfinity;
  SetWord(x, kWordMinusOne);
}
void BcdWideSetPlusInfinity(WideDecimal* w) {
  w->bytes[0] = kTagInfinity;
  SetWord(w, kWordPlusOne);
}
void BcdWideSetMinusInfinity(WideDecimal* w) {
  w->bytes[0] = kTagInfinity;
  SetWord(w, kWordMinusOne);
}

void BcdSetZero(DecimalNumber* x) { std::memset(x->bytes, 0, sizeof x->bytes); }
void BcdWideSetZero(WideDecimal* w) { std::memset(w->bytes, 0, sizeof w->bytes); }

namespace {

// Digit n (0-10) into zeroed bytes of either form; false above 10.
template <typename Number>
bool FromDigit(Number* x, int digit) {
  // The cast turns negative values into large ones: -1 becomes 65535 and is refused. Only the low
  // 16 bits count, so 65537 is taken as 1.
  const uint16_t n = static_cast<uint16_t>(digit);
  if (n > 10) return false;
  std::memset(x->bytes, 0, sizeof x->bytes);
  // Byte 0 has room for one digit below the tag, so ten is stored as 1 x 10^1 with exponent word
  // 0x1001. Zero needs nothing beyond the cleared bytes.
  if (n == 10) {
    x->bytes[0] = 1;
    SetWord(x, 0x1001);
  } else if (n > 0) {
    x->bytes[0] = static_cast<uint8_t>(n);
    SetWord(x, kWordPlusOne);
  }
  return true;
}

// Writes a constant: the listed bytes from byte 0 on, the rest of the digits cleared.
template <typename Number, size_t N>
void SetConstant(Number* x, const uint8_t (&digits)[N], uint16_t word) {
  // The last two bytes are the exponent word, which SetWord fills. The list may hold at most 10
  // bytes for a DecimalNumber and 12 for a WideDecimal, or it would run into that word.
  std::memset(x->bytes, 0, sizeof x->bytes - 2);
  std::memcpy(x->bytes, digits, N);
  SetWord(x, word);
}

}  // namespace

uint16_t BcdFromDigit(DecimalNumber* x, int digit) { return FromDigit(x, digit) ? 0 : BcdSetError(kBcdDomain, x); }

uint16_t BcdWideFromDigit(WideDecimal* w, int digit) { return FromDigit(w, digit) ? 0 : kBcdDomain; }

uint16_t BcdNormalize(DecimalNumber* x) {
  switch (BcdClassify(x)) {
    case kDecimalError: return BcdGetError(x);
    case kDecimalFinite: BcdPrimNormalize(x); return 0;
    case kDecimalPlusInfinity:
    case kDecimalMinusInfinity: return 0;
    default: BcdSetUndefined(x); return 0;
  }
}

// The word reads as decimal digits: 0x0999 is 999 - 1000 = -1, so this is 5 x 10^-1. In the digit
// list the first byte holds one digit and each later byte two, so 0x03, 0x27, 0x67 with 0x1004 is
// 3.2767 x 10^4.
void BcdSetHalf(DecimalNumber* x) { SetConstant(x, {0x05}, 0x0999); }
void BcdSet32767(DecimalNumber* x) { SetConstant(x, {0x03, 0x27, 0x67}, 0x1004); }
void BcdSetPi(DecimalNumber* x) { SetConstant(x, {0x03, 0x14, 0x15, 0x92, 0x65, 0x35, 0x89, 0x80}, 0x1000); }
// Like pi, its double, half and quarter are rounded to 14 digits with a 0 in the fifteenth place,
// whereas e below uses all 15.
void BcdSetTwoPi(DecimalNumber* x) { SetConstant(x, {0x06, 0x28, 0x31, 0x85, 0x30, 0x71, 0x79, 0x60}, 0x1000); }
void BcdSetHalfPi(DecimalNumber* x) { SetConstant(x, {0x01, 0x57, 0x07, 0x96, 0x32, 0x67, 0x94, 0x90}, 0x1000); }
void BcdSetQuarterPi(DecimalNumber* x) { SetConstant(x, {0x07, 0x85, 0x39, 0x81, 0x63, 0x39, 0x74, 0x50}, 0x0999); }
void BcdSetE(DecimalNumber* x) { SetConstant(x, {0x02, 0x71, 0x82, 0x81, 0x82, 0x84, 0x59, 0x05}, 0x1000); }
void BcdSetTrigLimitDegrees(DecimalNumber* x) { SetConstant(x, {0x09}, 0x1009); }
void BcdSetTrigLimitRadians(DecimalNumber* x) {
  // These are the digits of pi/2 cut off after 15 places, so they end in 89 where BcdSetHalfPi
  // ends in 90. The two lists are not interchangeable.
  SetConstant(x, {0x01, 0x57, 0x07, 0x96, 0x32, 0x67, 0x94, 0x89}, 0x1008);
}
void BcdSetTrigLimitGrads(DecimalNumber* x) { SetConstant(x, {0x01}, 0x1010); }
void BcdSetSmallArgLimit(DecimalNumber* x) { SetConstant(x, {0x01}, 0x0993); }
void BcdSetLargeArgLimit(DecimalNumber* x) { SetConstant(x, {0x05}, 0x1999); }

void BcdWideSetPi(WideDecimal* w) {
  SetConstant(w, {0x03, 0x14, 0x15, 0x92, 0x65, 0x35, 0x89, 0x79, 0x32, 0x38, 0x46, 0x26}, 0x1000);
}
void BcdWideSet180(WideDecimal* w) { SetConstant(w, {0x01, 0x80}, 0x1002); }
void BcdWideSet200(WideDecimal* w) { SetConstant(w, {0x02}, 0x1002); }
void BcdWideSetNineTenths(WideDecimal* w) { SetConstant(w, {0x09}, 0x0999); }
void BcdWideSetPiOver200(WideDecimal* w) {
  // Exponent word 0x0998 means -2, which makes the value 0.0157079...; the digits are those of
  // pi/2, because pi/200 is pi/2 divided by 100.
  SetConstant(w, {0x01, 0x57, 0x07, 0x96, 0x32, 0x67, 0x94, 0x89, 0x66, 0x19, 0x23, 0x13}, 0x0998);
}
