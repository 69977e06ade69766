// Conversions of the built-in backend: decimal digits to scientific text and doubles, and back.
#include <charconv>
#include <cmath>
#include <cstring>

#include "numtext/decimal_builtin.h"
#include "numtext/decimal_builtin_convert.h"
#include "numtext/decimal_bytes.h"

using namespace bcd_bytes;

namespace {

// Byte 0 holds one digit in its low nibble and later digit bytes hold two, so 15 digits end in
// byte 7 and 23 in byte 11, clear of the exponent word at byte 10 or 12.
constexpr int kDigits = 15;
constexpr int kWideDigits = 23;

// The shared writer of both forms: ndigits digits of bytes, then the word.
int WriteScientific(const uint8_t* bytes, int ndigits, uint16_t word, char* text) {
  char* p = text;
  if (word == 0) {
    *p++ = '0';
    *p = '\0';
    return 0;
  }
  // The sign is a 5 added to the thousands digit, so taking it off borrows from no other digit:
  // 0x6002 becomes 0x1002, exponent 2.
  if (word >= kNegativeBit) {
    *p++ = '-';
    word = static_cast<uint16_t>(word - kNegativeBit);
  }
  for (int i = 0; i < ndigits; ++i) {
    const int d = DigitAt(bytes, i);
    *p++ = d <= 9 ? static_cast<char>('0' + d) : '?';
    if (i == 0) *p++ = '.';
  }
  const int exponent = ExponentOfWord(word);
  if (exponent != 0) {
    *p++ = 'E';
    if (exponent < 0) *p++ = '-';
    // The minus is already written, so the magnitude is passed. The end stops one short to leave
    // room for the terminator, which to_chars does not write.
    p = std::to_chars(p, text + kBcdScientificTextSize - 1, exponent < 0 ? -exponent : exponent).ptr;
  }
  *p = '\0';
  return 0;
}

// Fills bytes with the digit string (at most max_digits) and the word of point and sign.
void FromDigits(char* digits, int point, bool negative, uint8_t* bytes, int size, int max_digits, uint16_t* word) {
  std::memset(bytes, 0, size);
  *word = 0;
  // In the wide form a leading '0' means zero whatever follows; the 15-digit form needs exactly
  // "0".
  if (digits[0] == '0' && (max_digits == kWideDigits || digits[1] == '\0')) return;
  int count = 0;
  while (count < max_digits && digits[count] != '\0') {
    // This overwrites the caller's buffer: its characters become digit values, so it is no longer
    // text afterwards.
    digits[count] = static_cast<char>((digits[count] - '0') & 0x0F);
    ++count;
  }
  bytes[0] = static_cast<uint8_t>(digits[0]);
  // Digits pair up as high and low nibbles: "1234" gives 0x01, 0x23, 0x40, the missing last digit
  // counting as 0.
  for (int i = 1; i < count; i += 2) {
    const int lo = i + 1 < count ? digits[i + 1] : 0;
    bytes[(i + 1) / 2] = static_cast<uint8_t>(digits[i] << 4 | lo);
  }
  // Outside the exponent range the value cannot be held: below it is zero.
  int v = point + 999;
  // v is the exponent plus 1000: "125" with point 1 is 1.25 and gives 1000. The digits are already
  // packed here, so they must be cleared again for zero.
  if (v < 1) {
    std::memset(bytes, 0, size);
    return;
  }
  // Above the range the digits stay and the exponent is held at 999. The thousands digit is then 0
  // or 1, so adding the sign's 5 cannot carry.
  if (v > 1999) v = 1999;
  *word = static_cast<uint16_t>(IntToBcd4(v) + (negative ? kNegativeBit : 0));
}

}  // namespace

int BcdToScientificText(const DecimalNumber* x, char* text) {
  return WriteScientific(x->bytes, kDigits, Word(x), text);
}

int BcdWideToScientificText(const WideDecimal* w, char* text) {
  return WriteScientific(w->bytes, kWideDigits, Word(w), text);
}

int BcdFromDigitText(char* digits, int point, bool negative, DecimalNumber* x) {
  uint16_t word;
  FromDigits(digits, point, negative, x->bytes, sizeof x->bytes, kDigits, &word);
  // The word must go in last, because FromDigits clears the whole array, word bytes included.
  SetWord(x, word);
  return 0;
}

int BcdWideFromDigitText(char* digits, int point, bool negative, WideDecimal* w) {
  uint16_t word;
  FromDigits(digits, point, negative, w->bytes, sizeof w->bytes, kWideDigits, &word);
  SetWord(w, word);
  return 0;
}

void BcdFromDouble(double d, DecimalNumber* x) {
  // DoubleToDigits needs a finite, non-zero value; NaN and infinities become zero here without a
  // signal.
  if (d == 0 || !std::isfinite(d)) {
    BcdSetZero(x);
    return;
  }
  bcd_convert::PutDigits(bcd_convert::DoubleToDigits(d), x->bytes, sizeof x->bytes);
}

void BcdWideFromDouble(double d, WideDecimal* w) {
  if (d == 0 || !std::isfinite(d)) {
    BcdWideSetZero(w);
    return;
  }
  bcd_convert::PutDigits(bcd_convert::DoubleToDigits(d), w->bytes, sizeof w->bytes);
}

void BcdWideFromDoubleChecked(double d, WideDecimal* w) {
  // NaN has to be tested first: it fails both comparisons in BcdDoubleOverflows and would end up
  // as zero.
  if (std::isnan(d)) {
    BcdWideSetUndefined(w);
  } else if (BcdDoubleOverflows(d)) {
    if (d > 0) {
      BcdWideSetPlusInfinity(w);
    } else {
      BcdWideSetMinusInfinity(w);
    }
  } else {
    BcdWideFromDouble(d, w);
  }
}

double BcdWideToDouble(const WideDecimal* w) {
  switch (Tag(w)) {
    case kTagFinite: return bcd_convert::DigitsToDouble(w->bytes, true, Word(w));
    case kTagInfinity: return WordIsNegative(Word(w)) ? -HUGE_VAL : HUGE_VAL;
    default: return std::nan("");
  }
}

double BcdToDouble(const DecimalNumber* x) {
  switch (Tag(x)) {
    case kTagFinite: return bcd_convert::DigitsToDouble(x->bytes, false, Word(x));
    case kTagInfinity: return WordIsNegative(Word(x)) ? -HUGE_VAL : HUGE_VAL;
    default: return std::nan("");
  }
}

bool BcdDoubleOverflows(double d) { return d >= HUGE_VAL || d <= -HUGE_VAL; }

int BcdDoubleSign(double d) {
  if (d >= HUGE_VAL) return 1;
  if (d <= -HUGE_VAL) return -1;
  // NaN gives 0, since both comparisons are false.
  return (d > 0) - (d < 0);
}
