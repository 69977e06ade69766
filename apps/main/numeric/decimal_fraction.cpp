// The continued fraction of the fractional part, taken exactly from its
// digits: f = N / 10^s with N below 10^15. Each convergent h/k misses f by
// r/(10^s k), r being the Euclidean remainder of its step, so the tolerance
// test needs no rounding. (Computed in 15-digit decimals, the step ratios lose
// their low digits once denominators pass 10^7 and the search lands beside
// the convergents.)
#include "apps/main/numeric/decimal_fraction.h"

#include <cstdint>
#include <cstdio>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"

namespace {

using Wide = unsigned __int128;

constexpr int kNoFraction = 18;
constexpr int kMaxRounds = 51;
constexpr int kMaxScale = 34;  // 10^34 still fits the 128-bit arithmetic

Wide Pow10(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

DecimalNumber FromWide(Wide v, bool negative) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%llu", negative ? "-" : "", static_cast<unsigned long long>(v));
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

int Fail(DecimalNumber* x) {
  BcdSetError(kNoFraction, x);
  return kNoFraction;
}

}  // namespace

int BcdToFraction(DecimalNumber* x, DecimalNumber* numerator, DecimalNumber* denominator, int digits) {
  if (BcdClassify(x) != kDecimalFinite) return BcdGetError(x);
  DecimalDigits xd;
  if (BcdUnpackDigits(x, &xd) != 0) return BcdGetError(x);
  // The fractional digits are those after the units digit (digit i stands for 10^(exponent - i)).
  int first = xd.exponent + 1 < 0 ? 0 : xd.exponent + 1;
  int last = 14;
  while (last >= first && xd.digits[last] == 0) --last;
  while (first <= last && xd.digits[first] == 0) ++first;
  if (first > last) {
    *numerator = FromWide(0, false);
    *denominator = FromWide(1, false);
    return 0;
  }
  if (digits < 1 || digits > 15) return Fail(x);
  const int scale = last - xd.exponent;  // f = N / 10^scale
  if (scale > kMaxScale) return Fail(x);  // 1/f alone needs more than 15 digits
  Wide n = 0;
  for (int i = first; i <= last; ++i) n = n * 10 + xd.digits[i];
  const Wide d = Pow10(scale);
  const int fractionExponent = xd.exponent - first;

  // Accept h/k when r <= N k 10^e, e = 1 - digits, widened by the integer part's digits.
  int e = 1 - digits;
  if (xd.exponent >= 0) e += xd.exponent - fractionExponent;
  const Wide limit = Pow10(digits);

  Wide p = n, q = d;               // Euclid on N / 10^scale
  Wide h1 = 1, h2 = 0, k1 = 0, k2 = 1;
  Wide h = 0, k = 1;
  for (int round = 0; round <= kMaxRounds; ++round) {
    const Wide a = p / q;
    const Wide r = p % q;
    if (k1 != 0 && a > (limit - k2) / k1) return Fail(x);  // the next denominator has too many digits
    h = a * h1 + h2;
    k = a * k1 + k2;
    if (k >= limit) return Fail(x);
    const Wide allowed = e >= 0 ? n * k * Pow10(e) : n * k / Pow10(-e);
    if (r <= allowed || r == 0) break;
    h2 = h1, h1 = h, k2 = k1, k1 = k;
    p = q;
    q = r;
  }
  {
    BcdBackendScope handheld;  // the integer part keeps every digit
    BcdIntPart(x);
  }
  *numerator = FromWide(h, xd.negative != 0);
  *denominator = FromWide(k, false);
  return 0;
}

int BcdToFraction15(DecimalNumber* x, DecimalNumber* numerator, DecimalNumber* denominator) {
  return BcdToFraction(x, numerator, denominator, 15);
}
