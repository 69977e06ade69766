// Conversions of the built-in backend: decimal digits to scientific text and doubles, and back.
#include <charconv>
#include <cmath>
#include <cstring>

#include "numtext/decimal_builtin.h"
#include "numtext/decimal_bytes.h"

using namespace bcd_bytes;

namespace {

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
    p = std::to_chars(p, text + kBcdScientificTextSize - 1, exponent < 0 ? -exponent : exponent).ptr;
  }
  *p = '\0';
  return 0;
}

// Reads scientific text as the C library's correctly rounded conversion does,
// whatever the process locale. Text that is not wholly a number gives NaN.
double ParseScientific(const char* text) {
  const char* end = text + std::strlen(text);
  double d = 0;
  const auto [ptr, ec] = std::from_chars(text, end, d, std::chars_format::general);
  if (ptr != end) return std::nan("");
  if (ec == std::errc::result_out_of_range) {
    // Beyond the double range: the text's own exponent tells overflow from underflow.
    const bool negative = text[0] == '-';
    const char* e = std::strchr(text, 'E');
    const bool large = e != nullptr && e[1] != '-';
    const double magnitude = large ? HUGE_VAL : 0.0;
    return negative ? -magnitude : magnitude;
  }
  if (ec != std::errc()) return std::nan("");
  return d;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double of a finite number. A mantissa below 2^53 times or over an exact
// power of ten up to 10^22 is one correctly rounded operation, the same double
// the text conversion gives; other cases take the text path.
double DigitsToDouble(const uint8_t* bytes, int ndigits, uint16_t word) {
  if (word == 0) return 0.0;
  int64_t mantissa = bytes[0] & 0x0F;
  bool valid = mantissa <= 9;
  for (int i = 1; i < 8; ++i) {
    const int hi = bytes[i] >> 4, lo = bytes[i] & 0x0F;
    valid = valid && hi <= 9 && lo <= 9;
    mantissa = mantissa * 100 + hi * 10 + lo;
  }
  bool tail = false;  // digits 16 to 23 of a wide number
  for (int i = 8; i < (ndigits == kWideDigits ? 12 : 8); ++i) tail = tail || bytes[i] != 0;
  if (!valid) return std::nan("");
  const bool negative = word >= kNegativeBit;
  const int scale = ExponentOfWord(negative ? static_cast<uint16_t>(word - kNegativeBit) : word) - (kDigits - 1);
  if (!tail && scale >= -22 && scale <= 22) {
    const double m = static_cast<double>(mantissa);
    const double v = scale >= 0 ? m * kPow10[scale] : m / kPow10[-scale];
    return negative ? -v : v;
  }
  char text[kBcdScientificTextSize];
  WriteScientific(bytes, ndigits, word, text);
  return ParseScientific(text);
}

// Fills bytes with the digit string (at most max_digits) and the word of point and sign.
void FromDigits(char* digits, int point, bool negative, uint8_t* bytes, int size, int max_digits, uint16_t* word) {
  std::memset(bytes, 0, size);
  *word = 0;
  if (digits[0] == '0' && (max_digits == kWideDigits || digits[1] == '\0')) return;
  int count = 0;
  while (count < max_digits && digits[count] != '\0') {
    digits[count] = static_cast<char>((digits[count] - '0') & 0x0F);
    ++count;
  }
  bytes[0] = static_cast<uint8_t>(digits[0]);
  for (int i = 1; i < count; i += 2) {
    const int lo = i + 1 < count ? digits[i + 1] : 0;
    bytes[(i + 1) / 2] = static_cast<uint8_t>(digits[i] << 4 | lo);
  }
  // Outside the exponent range the value cannot be held: below it is zero.
  int v = point + 999;
  if (v < 1) {
    std::memset(bytes, 0, size);
    return;
  }
  if (v > 1999) v = 1999;
  *word = static_cast<uint16_t>(IntToBcd4(v) + (negative ? kNegativeBit : 0));
}

// Splits scientific text ("-d.ddde+XX") into digits, the point position and the sign.
void SplitScientific(const char* p, const char* end, char* digits, int* count, int* point, bool* negative) {
  *negative = *p == '-';
  if (*negative) ++p;
  int n = 0;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  *count = n;
  int exponent = 0;
  std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, exponent);
  *point = exponent + 1;
}

// d's 13 significant digits, as the C library's fixed-digit conversion gives
// them: the digit string (13 characters and a zero), the point position and the sign.
//
// The shortest text that reads back as d is cheap to make and lies within half
// an ulp of d, far inside one unit of the 13th digit, so rounding it to 13
// digits gives the correctly rounded digits of d, except when its tail is
// exactly a half, or d is subnormal (too few bits for that margin): then the
// exact conversion decides.
void DoubleDigits(double d, char* digits, int* point, bool* negative) {
  char buf[40];
  char shortest[24];
  int n;
  std::to_chars_result r;
  if (std::fpclassify(d) != FP_NORMAL) goto exact;
  r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  SplitScientific(buf, r.ptr, shortest, &n, point, negative);
  if (n <= 13) {
    std::memcpy(digits, shortest, n);
    std::memset(digits + n, '0', 13 - n);
    digits[13] = '\0';
    return;
  }
  if (!(n == 14 && shortest[13] == '5')) {
    std::memcpy(digits, shortest, 13);
    digits[13] = '\0';
    if (shortest[13] >= '5') {
      int i = 12;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';
        ++*point;
      }
    }
    return;
  }
exact:
  r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 12);
  SplitScientific(buf, r.ptr, digits, &n, point, negative);
  digits[n] = '\0';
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
  if (d == 0 || !std::isfinite(d)) {
    BcdSetZero(x);
    return;
  }
  char digits[16];
  int point;
  bool negative;
  DoubleDigits(d, digits, &point, &negative);
  BcdFromDigitText(digits, point, negative, x);
}

void BcdWideFromDouble(double d, WideDecimal* w) {
  if (d == 0 || !std::isfinite(d)) {
    BcdWideSetZero(w);
    return;
  }
  char digits[16];
  int point;
  bool negative;
  DoubleDigits(d, digits, &point, &negative);
  BcdWideFromDigitText(digits, point, negative, w);
}

void BcdWideFromDoubleChecked(double d, WideDecimal* w) {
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
    case kTagFinite: return DigitsToDouble(w->bytes, kWideDigits, Word(w));
    case kTagInfinity: return WordIsNegative(Word(w)) ? -HUGE_VAL : HUGE_VAL;
    default: return std::nan("");
  }
}

double BcdToDouble(const DecimalNumber* x) {
  switch (Tag(x)) {
    case kTagFinite: return DigitsToDouble(x->bytes, kDigits, Word(x));
    case kTagInfinity: return WordIsNegative(Word(x)) ? -HUGE_VAL : HUGE_VAL;
    default: return std::nan("");
  }
}

bool BcdDoubleOverflows(double d) { return d >= HUGE_VAL || d <= -HUGE_VAL; }

int BcdDoubleSign(double d) {
  if (d >= HUGE_VAL) return 1;
  if (d <= -HUGE_VAL) return -1;
  return (d > 0) - (d < 0);
}
