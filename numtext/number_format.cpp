// Number to text: real numbers in the display formats, each from a rounded
// copy unpacked into digits.
#include <algorithm>
#include <cstring>

#include "numtext/decimal_bytes.h"
#include "numtext/number_text.h"
#include "numtext/store_services.h"

using namespace bcd_bytes;

namespace {

// Writes real numbers as text in normal, fixed, scientific and standard form. Each formatter hands
// non-finite values to NumFormatSpecial; otherwise it unpacks digits into the caller's
// DecimalDigits, sets the point and lets NumFormatMantissa and, for scientific output,
// NumFormatExponent write them. Standard form unpacks the number as it is, the others a rounded
// copy. The special path leaves the caller's digits unset, so they mean something only for finite
// input.
constexpr int kDisplayDigits = 10;
constexpr int kAllDigits = 15;

char* Put2(char* p, uint16_t code) {
  *p++ = static_cast<char>(code >> 8);
  *p++ = static_cast<char>(code & 0xFF);
  return p;
}

bool IsFinite(const DecimalNumber* x) { return Tag(x) == kTagFinite; }

// A copy of x rounded to n - 1 significant digits; x itself when the rounding
// does not give a finite number.
DecimalNumber Rounded(const DecimalNumber* x, int n) {
  DecimalNumber copy = *x;
  // Zero or less leaves the value unrounded; NumFormatFix gets here for values far below its last
  // decimal place.
  if (n <= 0) return copy;
  BcdRoundSignificant(&copy, static_cast<uint16_t>(n));
  return IsFinite(&copy) ? copy : *x;
}

void Unpack(const DecimalNumber* x, DecimalDigits* d) {
  // Digits that cannot be unpacked become all zeros, which IsZero then reports as the number zero.
  if (BcdUnpackDigits(x, d) != 0) std::memset(d, 0, sizeof *d);
}

bool IsZero(const DecimalDigits* d) { return d->digits[0] == 0; }

// Mantissa and exponent: count digits, the point after the first.
void Scientific(DecimalDigits* d, int count, int mode, char* out, int plus) {
  d->point = 0;
  NumFormatMantissa(d, count, mode, out, plus);
  NumFormatExponent(d, out + std::strlen(out));
}

}  // namespace

int NumFormatMantissa(const DecimalDigits* d, int count, int mode, char* out, int plus) {
  char* p = out;
  count = std::clamp(count, 1, kAllDigits);
  if (IsZero(d)) {
    *p++ = '0';
    // Zero gets no sign even with plus set. Scientific mode with count 3 gives "0.00", normal mode
    // just "0".
    if ((mode == kNumScientific && count > 1) || mode == kNumFixed) {
      *p++ = '.';
      for (int i = 1; i < count; ++i) *p++ = '0';
    }
    *p = 0;
    return 1;
  }
  if (d->negative) *p++ = '-';
  else if (plus == 1) *p++ = '+';
  int last = count;  // digits written
  const int pointAt = d->point;
  if (mode == kNumNormal) {
    // Only zeros after the point are dropped.
    while (last > 1 && last - 1 > pointAt && d->digits[last - 1] == 0) --last;
  }
  if (pointAt < 0) {
    *p++ = '0';
    *p++ = '.';
    // For pointAt -3 two zeros follow the point, so the digits 1 and 5 give 0.0015.
    for (int i = 0; i < -1 - pointAt; ++i) *p++ = '0';
    for (int i = 0; i < last; ++i) *p++ = static_cast<char>('0' + d->digits[i]);
  } else {
    const int integer = std::max(last, pointAt + 1);  // integer digits beyond the count are zeros
    for (int i = 0; i < integer; ++i) {
      *p++ = static_cast<char>('0' + (i < last && i < kAllDigits ? d->digits[i] : 0));
      // Fixed mode keeps the point even when no digit follows, so 12 with 0 decimals is "12.".
      if (i == pointAt && (i + 1 < last || mode == kNumFixed)) *p++ = '.';
    }
  }
  *p = 0;
  return 1;
}

int NumFormatExponent(const DecimalDigits* d, char* out) {
  char* p = Put2(out, 0xEE03);
  // Positive exponents get a sign too, so the digits start 4 bytes in; IntoWidth depends on that
  // layout.
  p = Put2(p, d->exponent < 0 ? 0xECEB : 0xECEA);
  const int e = d->exponent < 0 ? -d->exponent : d->exponent;
  if (e >= 100) *p++ = static_cast<char>('0' + e / 100);
  if (e >= 10) *p++ = static_cast<char>('0' + e / 10 % 10);
  *p++ = static_cast<char>('0' + e % 10);
  *p = 0;
  return 1;
}

int NumFormatSpecial(const DecimalNumber* x, char* out, int plus) {
  const uint8_t tag = Tag(x);
  const char* word = nullptr;
  if (tag == kTagError) word = BcdGetError(x) == kBcdEmptyValue ? "" : "Error";
  else if (tag == kTagUndefined) word = "Undefined";
  else if (tag == kTagTrue) word = "TRUE";
  else if (tag == kTagFalse) word = "FALSE";
  if (word) {
    std::strcpy(out, word);
    return 1;
  }
  char* p = out;
  if (Word(x) > kNegativeBit) *p++ = '-';
  else if (plus == 1) *p++ = '+';
  p = Put2(p, 0xEE05);
  *p = 0;
  return 1;
}

int NumFormatNormal(const DecimalNumber* x, char* out, int variant, DecimalDigits* d, int plus) {
  if (!IsFinite(x)) return NumFormatSpecial(x, out, plus);
  const DecimalNumber copy = Rounded(x, kDisplayDigits + 1);
  Unpack(&copy, d);
  const int e = d->exponent;
  // 0.001 has exponent -3: variant 2 writes it in scientific form, the other variants as a
  // decimal.
  if (e > 9 || e < (variant == 2 ? -2 : -9)) {
    Scientific(d, kDisplayDigits, kNumNormal, out, plus);
  } else {
    d->point = static_cast<int16_t>(e);
    // For e < 0 this allows 11 places after the point: e = -3 writes two zeros and at most 9
    // digits.
    NumFormatMantissa(d, e < 0 ? e + 12 : kDisplayDigits, kNumNormal, out, plus);
  }
  return 1;
}

int NumFormatFix(const DecimalNumber* x, char* out, int decimals, DecimalDigits* d, int plus) {
  if (!IsFinite(x)) return NumFormatSpecial(x, out, plus);
  decimals = std::clamp(decimals, 0, kNumFixMaxDecimals);
  Unpack(x, d);
  // f is one more than the number of digits to keep: 12.345 with 2 decimals has exponent 1, so f
  // is 5 and four digits stay.
  const int f = d->exponent + 1 + decimals + 1;
  const DecimalNumber copy = Rounded(x, f > kDisplayDigits ? kDisplayDigits + 1 : f);
  // Unpacked again because rounding can carry: if 9.999 becomes 10.0, the exponent goes from 0 to
  // 1 and the digit count below must follow.
  Unpack(&copy, d);
  char* p = out;
  if (IsZero(d) || d->exponent < -decimals) {
    // Zero, or below the last decimal place: no sign.
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < decimals; ++i) *p++ = '0';
    *p = 0;
    return 1;
  }
  if (d->exponent > 9) {
    Scientific(d, kDisplayDigits, kNumNormal, out, plus);
    return 1;
  }
  d->point = d->exponent;
  // At most 10 digits are written, so 1234567.8 with 6 decimals gives 1234567.800.
  NumFormatMantissa(d, std::min(decimals + d->exponent + 1, kDisplayDigits), kNumFixed, out, plus);
  return 1;
}

int NumFormatSci(const DecimalNumber* x, char* out, int n, DecimalDigits* d, int plus) {
  if (!IsFinite(x)) return NumFormatSpecial(x, out, plus);
  if (n <= 0 || n > kDisplayDigits) n = kDisplayDigits;
  const DecimalNumber copy = Rounded(x, n + 1);
  Unpack(&copy, d);
  Scientific(d, n, kNumScientific, out, plus);
  return 1;
}

int NumFormatStandard(const DecimalNumber* x, char* out, DecimalDigits* d, int plus) {
  if (!IsFinite(x)) return NumFormatSpecial(x, out, plus);
  Unpack(x, d);
  const int e = d->exponent;
  if (e < -2 || e > 9) {
    Scientific(d, kAllDigits, kNumNormal, out, plus);
  } else {
    d->point = static_cast<int16_t>(e);
    NumFormatMantissa(d, kAllDigits, kNumNormal, out, plus);
  }
  return 1;
}

void BcdToTextNormal(const DecimalNumber* x, char* out, int variant) {
  DecimalDigits d;
  if (!NumFormatNormal(x, out, variant, &d, 0)) out[0] = 0;
}
void BcdToTextFix(const DecimalNumber* x, char* out, int decimals) {
  DecimalDigits d;
  if (!NumFormatFix(x, out, decimals, &d, 0)) out[0] = 0;
}
void BcdToTextSci(const DecimalNumber* x, char* out, int n) {
  DecimalDigits d;
  if (!NumFormatSci(x, out, n, &d, 0)) out[0] = 0;
}
void BcdToTextStandard(const DecimalNumber* x, char* out) {
  DecimalDigits d;
  if (!NumFormatStandard(x, out, &d, 0)) out[0] = 0;
}

void BcdToTextBySetup(const DecimalNumber* x, char* out) {
  const int format = NumStore().getSetupFlag(0);
  const int setting = NumStore().getSetupFlag(1);
  if (format == 1) return BcdToTextFix(x, out, setting);
  if (format == 2) return BcdToTextSci(x, out, setting);
  // Setting 2 picks variant 3, which keeps small numbers decimal down to 1e-9; other settings give
  // variant 2.
  BcdToTextNormal(x, out, setting == 2 ? 3 : 2);
}
