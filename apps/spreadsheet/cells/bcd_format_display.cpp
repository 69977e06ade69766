// BcdFormatDisplay and its layout analysis.
#include "apps/spreadsheet/cells/bcd_format_display.h"

#include "numtext/decimal_round.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

namespace {

constexpr int kModeFix = 0;
constexpr int kModeSci = 1;
constexpr int kModeNormal1 = 2;
constexpr int kModeNormal2 = 3;
constexpr int kFinite = 4;  // DecClassifyQuick of a finite value

}  // namespace

void BcdDisplayLayout::Analyze(const DecimalNumber& x) {
  *this = BcdDisplayLayout{};
  DecimalDigits d{};
  if (DecClassifyQuick(x) != kFinite || BcdUnpackDigits(&x, &d) != 0) return;
  valid = 1;
  negative = d.negative ? 1 : 0;
  exponent = d.exponent;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  exponentDigits = magnitude > 99 ? 3 : (magnitude > 9 ? 2 : 1);
  significantDigits = 1;
  for (int i = 0; i < 10; ++i)
    if (d.digits[i] != 0) significantDigits = i + 1;
  // Finds the largest digit count at which rounding carries. 9.97 has two leading nines and then a
  // 7, so rounding to 2 digits gives 10. In 9.93 the next digit is below 5, so only 1 digit
  // carries.
  int nines = 0;
  while (nines < 10 && d.digits[nines] == 9) ++nines;
  if (nines == 10) {
    carryDigits = 10;
  } else if (d.digits[nines] >= 5) {
    carryDigits = nines;
  } else if (nines > 1) {
    carryDigits = nines - 1;
  }
  if (carryDigits > 0) {
    // For 99.97 carryDigits is 3 and exponent 1, so carryDecimals is 1: one decimal turns it into
    // 100.0.
    carryDecimals = carryDigits - exponent - 1;
    if (exponent == 9 || exponent == 99) carryExponentStep = 1;
    if (exponent == -10 || exponent == -100) carryExponentStep = -1;
  }
}

int BcdDisplayLayout::SciDigitsThatFit(int width) const {
  int s = width - (negative ? 1 : 0) - exponentDigits - 3;
  const bool decorationOnly = s == 0;
  if (decorationOnly) s = 1;
  // A carry from exponent 9 to 10 costs one digit, and one from -10 to -9 gives a digit back. At
  // exactly carryDigits the digit is not given back, because with one more digit the carry would
  // no longer happen.
  if (s <= carryDigits && !decorationOnly && !(carryExponentStep < 0 && s == carryDigits)) s -= carryExponentStep;
  return s;
}

int BcdDisplayLayout::FixDecimalsThatFit(int width, int mode) const {
  const bool integral = exponent + 1 >= significantDigits;
  const int point = integral && mode != kModeFix ? 0 : 1;
  const int integerDigits = exponent + 1 < 1 ? 1 : exponent + 1;
  int f = width - (negative ? 1 : 0) - point - integerDigits;
  // The carry adds an integer digit: 99.97 in width 4 starts with f = 1, but 100.0 needs five
  // characters, so f becomes 0. Below 1 the carry only turns the leading 0 into 1, which is no
  // wider. A negative result means that the integer part alone is too wide.
  if (f <= carryDecimals && exponent >= 0) --f;
  return f;
}

int BcdDisplayLayout::DecimalsNeeded(const BcdDisplaySpec& spec) const {
  if (spec.mode == kModeFix) return spec.digits;
  const int n = significantDigits - exponent - 1;
  return n < 0 ? 0 : n;
}

bool BcdDisplayLayout::InNormalRange(int mode) const {
  const int low = mode == kModeNormal1 ? -2 : (mode == kModeNormal2 ? -9 : -1000);
  return exponent >= low && exponent <= 9;
}

void BcdDisplayLayout::Fit(BcdDisplaySpec* spec, int width, bool once) const {
  if (!valid || spec->mode > kModeNormal2 || spec->mode < 0) return;
  // There are at most two passes: each switch to Sci sets once, and the Sci branch returns.
  for (;;) {
    if (spec->mode == kModeSci) {
      const int current = spec->digits == 0 ? 10 : spec->digits;
      const int fit = SciDigitsThatFit(width);
      if (current > fit) spec->digits = fit < 1 ? 1 : fit;
      return;
    }
    if (!InNormalRange(spec->mode) && !once) {
      // Ten significant digits are stored as 0, the Sci form of 10.
      spec->digits = significantDigits == 10 ? 0 : significantDigits;
      spec->mode = kModeSci;
      once = true;
      continue;
    }
    const int f = FixDecimalsThatFit(width, spec->mode);
    if (DecimalsNeeded(*spec) <= f) return;
    const bool normal = spec->mode != kModeFix;
    if (f >= 0) {
      if (normal && exponent + 1 < significantDigits) spec->mode = kModeFix;
      spec->digits = f;
      return;
    }
    // Reached when even the integer part is too wide. 12345.6 in Normal at width 4 has f = -2 and
    // exponent 4, so it goes to Sci; 123 at width 2 stays out of Sci and may overrun the width.
    const bool toSci = (spec->mode == kModeFix && exponent >= 3) || (normal && (exponent >= 4 || exponent <= -3));
    if (toSci && !once) {
      spec->digits = 10;
      spec->mode = kModeSci;
      once = true;
      continue;
    }
    if (normal && exponent + 1 < significantDigits) spec->mode = kModeFix;
    spec->digits = 0;
    return;
  }
}

int BcdFormatDisplay(const DecimalNumber* x, char* out, int16_t width, int16_t mode, int16_t digits) {
  if (mode == kModeFix) {
    BcdToTextFix(x, out, digits);
    return 0;
  }
  out[0] = 0;
  BcdDisplaySpec spec{mode, digits};
  if (DecClassifyQuick(*x) == kFinite) {
    // The layout library keeps n - 1 digits for n: 12 keeps the eleven the fitting reads.
    DecimalNumber copy = *x;
    if (BcdRoundSignificant(&copy, 12) != 0) copy = *x;
    BcdDisplayLayout layout;
    layout.Analyze(copy);
    layout.Fit(&spec, width, false);
  }
  switch (spec.mode) {
    case kModeFix: BcdToTextFix(x, out, spec.digits); break;
    case kModeSci: BcdToTextSci(x, out, spec.digits); break;
    case kModeNormal1:
    case kModeNormal2: BcdToTextNormal(x, out, spec.mode); break;
    default: break;
  }
  return 0;
}
