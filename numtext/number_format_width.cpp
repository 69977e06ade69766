// Number to text within a width, and complex numbers in rectangular and
// exponential form.
#include <algorithm>
#include <cstring>
#include <string>

#include "numtext/decimal_bytes.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_func.h"
#include "numtext/mbtext.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"

using namespace bcd_bytes;

namespace {

// Fits real numbers into a given number of characters and builds the rectangular and exponential
// forms of complex numbers. NumFormatDigits rounds, lets one of the plain formatters write the
// text, then shortens it with IntoWidth, which may move digits into an exponent. Rectangular joins
// two real texts and takes the writer as a parameter, so the complex formats share its rules for
// zero, special and unit parts. Widths count characters, not bytes, because the marks and signs
// defined here take two bytes each. Text that still does not fit ends in the continuation mark.
const std::string kMark = "\xEE\x03";
const std::string kContinued = "\xEE\x8F";
const std::string kImaginary = "\xEE\x01";
const std::string kExponential = "\xEE\x02";
const std::string kPlusSign = "\xEC\xEA";
const std::string kMinusSign = "\xEC\xEB";

bool IsFinite(const DecimalNumber* x) { return Tag(x) == kTagFinite; }

int Chars(const std::string& s) { return UiCharCount(s.c_str()); }

// The first n characters of s (a two-byte character is never split).
std::string FirstChars(const std::string& s, int n) {
  return s.substr(0, static_cast<size_t>(UiCharsToBytes(s.c_str(), std::max(n, 0))));
}

// s cut after width - 1 characters with the continuation mark, when longer than width.
std::string Fit(const std::string& s, int width) {
  if (Chars(s) <= width) return s;
  // The mark takes one character itself; with width 1 it is all that remains.
  return FirstChars(s, width - 1) + kContinued;
}

std::string ExponentText(int e) {
  std::string s = kMark + (e < 0 ? kMinusSign : kPlusSign);
  return s + std::to_string(e < 0 ? -e : e);
}

// Trailing zeros after the point, then a trailing point.
void TrimFraction(std::string* mantissa) {
  // Without a point the zeros belong to the integer, so 100 must stay as it is. With one, "1.50"
  // becomes "1.5" and "0.00" becomes "0".
  if (mantissa->find('.') == std::string::npos) return;
  while (!mantissa->empty() && mantissa->back() == '0') mantissa->pop_back();
  if (!mantissa->empty() && mantissa->back() == '.') mantissa->pop_back();
}

// The text of a finite number brought into width characters.
std::string IntoWidth(const std::string& text, int width) {
  const size_t markAt = text.find(kMark);
  std::string mantissa = text.substr(0, markAt);
  std::string exponentPart = markAt == std::string::npos ? "" : text.substr(markAt);
  // Text that already fits still loses the trailing zeros of its fraction, so a fixed "1.500"
  // comes out as "1.5".
  if (Chars(text) <= width) {
    TrimFraction(&mantissa);
    return mantissa + exponentPart;
  }
  if (mantissa.empty()) return "0";  // the text begins with the exponent mark
  const bool sign = mantissa[0] == '-' || mantissa[0] == '+';
  const std::string signText = sign ? mantissa.substr(0, 1) : "";
  std::string body = sign ? mantissa.substr(1) : mantissa;
  int exponent = 0;
  if (!exponentPart.empty()) {
    // Skips the two-byte mark and the two-byte sign written by NumFormatExponent; the sign is
    // tested separately at byte 2.
    const std::string digits = exponentPart.substr(4);
    exponent = std::atoi(digits.c_str()) * (exponentPart.compare(2, 2, kMinusSign) == 0 ? -1 : 1);
  }
  const size_t point = body.find('.');
  const int integerDigits = static_cast<int>(point == std::string::npos ? body.size() : point);
  if (body.compare(0, 3, "0.0") == 0) {
    // Below 0.01 with leading zeros: first significant digit, point, the rest.
    const size_t first = body.find_first_not_of("0.", 0);
    if (first == std::string::npos) return "0";
    // In "0.0123456" the first significant digit is at index 3, so the exponent drops by 2 and the
    // body becomes "1.23456".
    exponent -= static_cast<int>(first) - 1;
    body = body.substr(first, 1) + "." + body.substr(first + 1);
  } else if (integerDigits >= width - (sign ? 1 : 0)) {
    std::string digits = body;
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // "123456.78" in width 6 has 6 integer digits, so the exponent rises by 5 and the body becomes
    // "1.2345678". The exponent text takes 3 characters, which leaves room for "1.2".
    exponent += integerDigits - 1;
    body = digits.substr(0, 1) + "." + digits.substr(1);
  }
  const std::string exponentText = exponent != 0 || !exponentPart.empty() ? ExponentText(exponent) : "";
  // At least one digit is kept even when sign and exponent use up the width; the final Fit then
  // cuts the result.
  const int room = std::max(width - Chars(exponentText) - (sign ? 1 : 0), 1);
  body = FirstChars(body, room);
  TrimFraction(&body);
  std::string result = signText + body + exponentText;
  // Cutting can remove every significant digit: "-0.5" in width 3 has room for "0.", which is
  // trimmed to "0" and would leave "-0".
  if (result == "-0" || result == "+0") result = "0";
  return Fit(result, width);
}

// A finite number of magnitude below 0.01 (zero included).
bool BelowHundredth(const DecimalNumber* x) {
  DecimalDigits d;
  if (!IsFinite(x) || BcdUnpackDigits(x, &d) != 0) return false;
  // 0.01 itself has exponent -2 and does not count as below.
  return d.digits[0] == 0 || d.exponent < -2;
}

}  // namespace

int NumFormatDigits(const DecimalNumber* x, char* out, int width, int mode, int n, int plus) {
  width = std::clamp(width, 1, kNumMaxWidth);
  out[0] = 0;
  DecimalNumber copy = *x;
  if (IsFinite(x)) {
    // Rounding happens before formatting because IntoWidth only cuts digits off. Should it give a
    // non-finite value, the original is used.
    BcdRoundSignificant(&copy, static_cast<uint16_t>(std::min(width, 15)));
    if (!IsFinite(&copy)) copy = *x;
  }
  char text[kNumTextSize];
  DecimalDigits d;
  switch (mode) {
    case 2:
    // Small values take variant 2 even in mode 3, so 0.001 is written with an exponent instead of
    // leading zeros that would use up the width.
    case 3: NumFormatNormal(&copy, text, BelowHundredth(&copy) ? 2 : mode, &d, plus); break;
    case 1: NumFormatSci(&copy, text, n, &d, plus); break;
    case 0: {
      NumFormatFix(&copy, text, n, &d, plus);
      char tokens[kTokBufferSize];
      int length = 0;
      DecimalNumber shown{};
      // Reads the fixed text back to learn what value it shows. 0.0004 with 2 decimals shows
      // "0.00", which counts as below 0.01, so the number is written again in normal form with its
      // exponent.
      if (TextToTokens(text, tokens, &length) == 0) BcdFromText(tokens, &shown);
      if (BelowHundredth(&shown)) NumFormatNormal(&copy, text, 2, &d, plus);
      break;
    }
    // Any other mode leaves out empty and returns the classification of the value.
    default: return BcdClassify(&copy);
  }
  // Words such as "Undefined" have no digits to move into an exponent, so they are simply cut.
  const std::string result = IsFinite(&copy) ? IntoWidth(text, width) : Fit(text, width);
  std::memcpy(out, result.c_str(), result.size() + 1);
  return 1;
}

void BcdToTextDigits(const DecimalNumber* x, char* out, int width, int mode, int n) {
  if (!NumFormatDigits(x, out, width, mode, n, 0)) out[0] = 0;
}

namespace {

// Byte 0 with its high bit: undefined, TRUE, FALSE or an error value.
bool IsSpecialPart(const DecimalNumber* x) { return (x->bytes[0] & 0x80) != 0; }
bool IsZeroPart(const DecimalNumber* x) { return Tag(x) == kTagFinite && Word(x) == 0; }

using RealWriter = std::string (*)(const DecimalNumber*, int setting, int plus, int width);

// The unnamed last parameter is the width. It is there to match RealWriter; of the writers only
// WriteDigits uses it.
std::string WriteNormal(const DecimalNumber* x, int variant, int plus, int) {
  char t[kNumTextSize];
  DecimalDigits d;
  NumFormatNormal(x, t, variant, &d, plus);
  return t;
}
std::string WriteFix(const DecimalNumber* x, int decimals, int plus, int) {
  char t[kNumTextSize];
  DecimalDigits d;
  NumFormatFix(x, t, decimals, &d, plus);
  return t;
}
std::string WriteSci(const DecimalNumber* x, int n, int plus, int) {
  char t[kNumTextSize];
  DecimalDigits d;
  NumFormatSci(x, t, n, &d, plus);
  return t;
}
std::string WriteStandard(const DecimalNumber* x, int, int plus, int) {
  char t[kNumTextSize];
  DecimalDigits d;
  NumFormatStandard(x, t, &d, plus);
  return t;
}

bool IsValue(const DecimalNumber* x, int v) {
  DecimalNumber a = *x, b;
  BcdFromShort(static_cast<int16_t>(v), &b);
  return BcdEqual(&a, &b) == 1;
}

// The rectangular form: the real text, the imaginary text and the unit. byValue
// decides the imaginary parts 1 and -1 by value, otherwise by their text;
// unitRule applies that rule at all.
std::string Rectangular(const ComplexDecimal* z, RealWriter write, int setting, int width, bool unitRule,
                        bool byValue) {
  // A special part stands for the whole number, the real part being looked at first.
  if (IsSpecialPart(&z->re)) return write(&z->re, setting, 0, width);
  if (IsSpecialPart(&z->im)) return write(&z->im, setting, 0, width);
  // Tested before the real part, so a number with both parts zero prints the real zero without a
  // unit.
  if (IsZeroPart(&z->im)) return write(&z->re, setting, 0, width);
  auto isOne = [&](const std::string& text, int v) {
    // By text, a part that merely rounds to "1" also loses its digit; by value, it must equal 1.
    return byValue ? IsValue(&z->im, v) : text == (v > 0 ? "1" : "-1");
  };
  if (IsZeroPart(&z->re)) {
    std::string im = write(&z->im, setting, 0, width);
    // The unit alone stands for 1 and "-" with the unit for -1, so no digit is written.
    if (unitRule && isOne(im, 1)) im.clear();
    if (unitRule && isOne(im, -1)) im = "-";
    return im + kImaginary;
  }
  const std::string re = write(&z->re, setting, 0, width);
  // plus = 1 makes the writer put a sign in front of a positive part, so the two texts can be
  // joined directly: "3" and "+4".
  std::string im = write(&z->im, setting, 1, width);
  // The forced sign turns the text into "+1", so it is compared as "1".
  if (unitRule && isOne(im == "+1" ? "1" : im, 1)) im = kPlusSign;
  if (unitRule && isOne(im, -1)) im = kMinusSign;
  return re + im + kImaginary;
}

void Copy(const std::string& s, char* out) { std::memcpy(out, s.c_str(), s.size() + 1); }

std::string WriteDigits(const DecimalNumber* x, int packed, int plus, int width) {
  char t[kNumTextDigitsSize];
  // Undoes the packing of ComplexFormatDigits: mode in the low byte, n above it. RealWriter has
  // just one setting to carry both.
  NumFormatDigits(x, t, width, packed & 0xFF, packed >> 8, plus);
  return t;
}

}  // namespace

int ComplexFormatNormal(const ComplexDecimal* z, char* out, int variant) {
  Copy(Rectangular(z, WriteNormal, variant, 0, true, false), out);
  return 1;
}
int ComplexFormatFix(const ComplexDecimal* z, char* out, int decimals) {
  // Without the unit rule an imaginary part of 1 keeps its digits, for example "+1.00" with 2
  // decimals.
  Copy(Rectangular(z, WriteFix, decimals, 0, false, false), out);
  return 1;
}
int ComplexFormatSci(const ComplexDecimal* z, char* out, int n) {
  Copy(Rectangular(z, WriteSci, n, 0, false, false), out);
  return 1;
}
int ComplexFormatStandard(const ComplexDecimal* z, char* out) {
  Copy(Rectangular(z, WriteStandard, 0, 0, true, true), out);
  return 1;
}

int ComplexFormatDigits(const ComplexDecimal* z, char* out, int width, int mode, int n) {
  width = std::clamp(width, 1, kNumMaxWidth);
  // Clamped before packing, since a negative n would not survive the shift and the split in
  // WriteDigits.
  n = std::clamp(n, 0, 15);
  const int packed = (n << 8) | (mode & 0xFF);
  if (IsSpecialPart(&z->re) || IsSpecialPart(&z->im) || IsZeroPart(&z->im) || IsZeroPart(&z->re)) {
    Copy(Fit(Rectangular(z, WriteDigits, packed, width, true, false), width), out);
    return 1;
  }
  const std::string re = WriteDigits(&z->re, packed, 0, width);
  // A real text that fills the width leaves no room for the imaginary part, so its last character
  // gives way to the continuation mark.
  if (Chars(re) >= width) {
    Copy(FirstChars(re, width - 1) + kContinued, out);
    return 1;
  }
  // Each part may take the full width by itself; the joined text is then cut as a whole.
  Copy(Fit(Rectangular(z, WriteDigits, packed, width, true, false), width), out);
  return 1;
}

int ComplexFormatPolar(const ComplexDecimal* z, char* out, int width, int mode, int n, int unit) {
  width = std::clamp(width, 1, kNumMaxWidth);
  n = std::clamp(n, 0, 15);
  // BcdComplexAbs works in place and leaves the modulus in re, so it gets a copy; z is needed
  // again for the angle.
  ComplexDecimal modulus = *z;
  BcdComplexAbs(&modulus);
  char t[kNumTextDigitsSize];
  NumFormatDigits(&modulus.re, t, width, mode, n, 0);
  // Kept in a string of its own because t is reused for the angle.
  const std::string r = t;
  if (!IsFinite(&modulus.re) || IsZeroPart(&modulus.re)) {
    Copy(r, out);
    return 1;
  }
  DecimalNumber angle = z->re, y = z->im;
  // angle goes in as the real part and comes back as the angle, in the given unit.
  BcdAngleOfPoint(&angle, &y, static_cast<AngleUnit>(unit));
  // With angle zero the modulus is the whole number, so the exponential part is left out.
  if (IsZeroPart(&angle)) {
    Copy(r, out);
    return 1;
  }
  if (Chars(r) >= width) {
    Copy(FirstChars(r, width - 1) + kContinued, out);
    return 1;
  }
  std::string a;
  // Modes 2 and 3 have this bit set; in them an angle of 1 or -1 is reduced to its sign. The other
  // modes write the digits.
  if ((mode & 2) && IsValue(&angle, 1)) {
    a = kPlusSign;
  } else if ((mode & 2) && IsValue(&angle, -1)) {
    a = kMinusSign;
  } else {
    NumFormatDigits(&angle, t, width, mode, n, 0);
    a = t;
  }
  Copy(Fit(r + kExponential + a + kImaginary, width), out);
  return 1;
}

void ComplexToTextNormal(const ComplexDecimal* z, char* out, int variant) { ComplexFormatNormal(z, out, variant); }
void ComplexToTextFix(const ComplexDecimal* z, char* out, int decimals) { ComplexFormatFix(z, out, decimals); }
void ComplexToTextSci(const ComplexDecimal* z, char* out, int n) { ComplexFormatSci(z, out, n); }
void ComplexToTextStandard(const ComplexDecimal* z, char* out) { ComplexFormatStandard(z, out); }
void ComplexToTextDigits(const ComplexDecimal* z, char* out, int width, int mode, int n) {
  ComplexFormatDigits(z, out, width, mode, n);
}
void ComplexToTextPolar(const ComplexDecimal* z, char* out, int width, int mode, int n, int unit) {
  ComplexFormatPolar(z, out, width, mode, n, unit);
}
