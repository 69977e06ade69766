// The built-in backend's 67 slots: byte-level rules, exact sums and double-precision
// arithmetic and functions, whose results keep 13 significant digits.
#include "numtext/decimal_builtin.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin_convert.h"
#include "numtext/decimal_bytes.h"

using namespace bcd_bytes;

namespace {

// Angle factors from the double nearest pi. Factors made from pi cut to
// 3.1415926535 would put asin(1) at 90.00000003 degrees on a ten-digit display
// and the angle of (-1, -1) at -134.9999999987.
constexpr double kPi = 3.14159265358979323846;
// Multiplying by this or by kGradFactor turns an angle into radians: 90 degrees and 100 grads both
// become pi / 2.
constexpr double kDegreeFactor = kPi / 180;
constexpr double kGradFactor = kPi / 200;
// Radians to grads, the unit in which the inverse functions answer: asin(1) is pi / 2, and pi / 2
// * 200 / pi = 100.
constexpr double kInverseFactor = 200 / kPi;

double D(const WideDecimal* w) { return BcdWideToDouble(w); }
// Results computed as doubles go back through this checked conversion, infinities included.
// WideScale10 is the exception, because it has already turned an overflow into an error.
void Put(WideDecimal* w, double d) { BcdWideFromDoubleChecked(d, w); }
bool Inf(double d) { return BcdDoubleOverflows(d); }

// --- byte rules ---

void Widen(const DecimalNumber* x, WideDecimal* w) {
  // Only the first 8 bytes and the word carry over; bytes 8 to 11 of the wide form are extra digit
  // room and start at zero. The word is written separately because the two layouts differ: an
  // error code sits in byte 10 here and in byte 12 of the wide form.
  std::memcpy(w->bytes, x->bytes, 8);
  std::memset(w->bytes + 8, 0, 4);
  SetWord(w, Word(x));
}

void Narrow(const WideDecimal* w, DecimalNumber* x) {
  // The word is read before anything is written, and the bytes move with memmove, so w and x may
  // share storage. Wide bytes from 8 on are dropped without rounding.
  const uint16_t word = Word(w);
  std::memmove(x->bytes, w->bytes, 8);
  x->bytes[8] = x->bytes[9] = 0;
  SetWord(x, word);
}

// Does nothing, but the slot still needs a function, because dispatch falls back to this table
// without a null test.
void NoNormalize(DecimalNumber*) {}
void NoWideNormalize(WideDecimal*) {}

// Answers 0 for anything not tagged as an error, so a caller can use the result directly as the
// operation's code.
uint16_t ErrorCode(const DecimalNumber* x) { return Tag(x) == kTagError ? x->bytes[10] : 0; }
uint16_t WideErrorCode(const WideDecimal* w) { return Tag(w) == kTagError ? w->bytes[12] : 0; }

uint16_t ClassifyTag(uint8_t tag, uint16_t word) {
  switch (tag) {
    case kTagFinite: return kDecimalFinite;
    case kTagError: return kDecimalError;
    case kTagTrue: return kDecimalTrue;
    case kTagFalse: return kDecimalFalse;
    case kTagUndefined: return kDecimalUndefined;
    // Infinity is the one kind that needs the word, which holds its sign. An unknown tag counts as
    // an error.
    case kTagInfinity: return WordIsNegative(word) ? kDecimalMinusInfinity : kDecimalPlusInfinity;
    default: return kDecimalError;
  }
}
uint16_t Classify(const DecimalNumber* x) { return ClassifyTag(Tag(x), Word(x)); }
uint16_t WideClassify(const WideDecimal* w) { return ClassifyTag(Tag(w), Word(w)); }

// The sign is an offset of kNegativeBit within the word, so taking it off leaves the exponent
// unchanged.
void AbsExponentWord(uint16_t* word) {
  if (WordIsNegative(*word)) *word = static_cast<uint16_t>(*word - kNegativeBit);
}
void NegateExponentWord(uint16_t* word) {
  // A zero word is left alone, so negating zero cannot produce a negative zero.
  if (WordIsNegative(*word)) {
    *word = static_cast<uint16_t>(*word - kNegativeBit);
  } else if (*word != 0) {
    *word = static_cast<uint16_t>(*word + kNegativeBit);
  }
}
int16_t ExponentValue(const uint16_t* word) { return static_cast<int16_t>(ExponentOfWord(*word)); }

void Signum(DecimalNumber* x) {
  // The word must be read before BcdSetZero wipes it. Only the word decides and the tag is not
  // looked at, so special values have to be settled by the caller.
  const uint16_t word = Word(x);
  BcdSetZero(x);
  if (word == 0) return;
  x->bytes[0] = 1;
  SetWord(x, WordIsNegative(word) ? kWordMinusOne : kWordPlusOne);
}

uint16_t IsZeroByExponent(const DecimalNumber* x) {
  // Answers 1 or 2, where IsZero answers 1 or 6, so the two slots are not interchangeable. It
  // reads the stored form without going through a double.
  if (Tag(x) != kTagFinite) return 2;
  return Word(x) == 0 ? 1 : 2;
}

void Reserved29(DecimalNumber*) {}
void ReservedWide(WideDecimal*, WideDecimal*) {}
// The remainder keeps the value within four decimal digits: 12345 is converted as 2345.
uint16_t BinaryToBcd(uint16_t v) { return IntToBcd4(v % 10000); }
uint16_t BcdToBinary(uint16_t word) { return static_cast<uint16_t>(Bcd4ToInt(word)); }

// --- arithmetic ---

// Sums of finite operands are exact before the rounding to 13 digits: through doubles,
// 10.00000000005 - 10.00000000015 would come out as -1.00000008274E-10.
bool ExactWideSum(WideDecimal* wa, const WideDecimal* wb, bool subtract) {
  // False sends the caller to its double path, which handles infinities and whatever ExactAdd
  // declines. The sum is built in a separate variable, and wa takes the result only once it is
  // complete.
  if (Tag(wa) != kTagFinite || Tag(wb) != kTagFinite) return false;
  bcd_convert::Digits13 sum;
  if (!bcd_convert::ExactAdd(wa->bytes, Word(wa), wb->bytes, Word(wb), true, subtract, &sum)) return false;
  // A zero sum has no leading digit to place, so it is stored as the proper zero instead of
  // through PutDigits.
  if (sum.digits == 0) {
    BcdWideSetZero(wa);
  } else {
    bcd_convert::PutDigits(sum, wa->bytes, sizeof wa->bytes);
  }
  return true;
}

void WideAdd(WideDecimal* wa, const WideDecimal* wb) {
  if (ExactWideSum(wa, wb, false)) return;
  const double a = D(wa), b = D(wb);
  if (Inf(a) && Inf(b)) {
    // Infinities of one sign add up to that infinity; opposite ones have no defined sum. A single
    // infinity outweighs the finite operand.
    if (BcdDoubleSign(a) == BcdDoubleSign(b)) {
      Put(wa, a);
    } else {
      BcdWideSetUndefined(wa);
    }
  } else if (Inf(a) || Inf(b)) {
    Put(wa, Inf(a) ? a : b);
  } else {
    Put(wa, a + b);
  }
}

void WideSubtract(WideDecimal* wa, const WideDecimal* wb) {
  if (ExactWideSum(wa, wb, true)) return;
  const double a = D(wa), b = D(wb);
  if (Inf(a) && Inf(b)) {
    // The mirror image of WideAdd: equal signs cancel to undefined, while plus infinity less minus
    // infinity keeps the sign of a.
    if (BcdDoubleSign(a) == BcdDoubleSign(b)) {
      BcdWideSetUndefined(wa);
    } else {
      Put(wa, a);
    }
  } else if (Inf(a)) {
    Put(wa, a);
  } else if (Inf(b)) {
    Put(wa, -b);
  } else {
    Put(wa, a - b);
  }
}

void WideMultiply(WideDecimal* wa, const WideDecimal* wb) {
  const double a = D(wa), b = D(wb);
  if (Inf(a) || Inf(b)) {
    // The product of the signs settles both cases: it is 0 when the other operand is zero, and
    // zero times infinity is undefined; -5 times plus infinity gives a negative product and so
    // minus infinity.
    const int s = BcdDoubleSign(a) * BcdDoubleSign(b);
    if (s == 0) {
      BcdWideSetUndefined(wa);
    } else {
      Put(wa, s > 0 ? HUGE_VAL : -HUGE_VAL);
    }
  } else {
    Put(wa, a * b);
  }
}

void WideDivide(WideDecimal* wa, const WideDecimal* wb) {
  const double a = D(wa), b = D(wb);
  // The zero divisor is tested first, so 0 / 0 and infinity / 0 are undefined too. From here on
  // the sign of b is never 0, which the infinite case below relies on.
  if (b == 0 || (Inf(a) && Inf(b))) {
    BcdWideSetUndefined(wa);
  } else if (Inf(b)) {
    Put(wa, 0.0);
  } else if (Inf(a)) {
    Put(wa, a * BcdDoubleSign(b));
  } else {
    Put(wa, a / b);
  }
}

void WideSqrt(WideDecimal* w) { Put(w, std::pow(D(w), 0.5)); }

void WideIntPart(WideDecimal* w) {
  const double a = D(w);
  if (Inf(a)) return BcdWideSetUndefined(w);
  double ip;
  // modf cuts toward zero and gives both parts the sign of the argument: -2.7 splits into -2 and
  // -0.7.
  std::modf(a, &ip);
  Put(w, ip);
}

void WideFracPart(WideDecimal* w) {
  const double a = D(w);
  if (Inf(a)) return BcdWideSetUndefined(w);
  double ip;
  Put(w, std::modf(a, &ip));
}

void WideFloor(WideDecimal* w) {
  const double a = D(w);
  if (Inf(a)) return BcdWideSetUndefined(w);
  double ip;
  const double frac = std::modf(a, &ip);
  // Since modf cuts toward zero, a negative value with a fraction needs one more step down: -2.7
  // gives -2 and then -3, while -2 stays -2.
  Put(w, a < 0 && frac != 0 ? ip - 1 : ip);
}

// Half away from zero in both directions (adding 0.5 and truncating would
// round -2.2 to -1 and -2.7 to -2).
void WideRound(WideDecimal* w) {
  const double a = D(w);
  if (Inf(a)) return BcdWideSetUndefined(w);
  Put(w, std::round(a));
}

// Half away from zero to n - 1 significant digits (n digits for exact powers
// of ten at or below 1); the quotient is rounded to 13 digits before truncation.
void WideRoundSignificant(WideDecimal* w, uint16_t n) {
  double a = D(w);
  if (Inf(a) || std::isnan(a)) return BcdWideSetUndefined(w);
  // A zero operand has a logarithm of minus infinity and ends as undefined at the next test.
  const double l = std::log10(std::fabs(a));
  if (Inf(l) || std::isnan(l)) return BcdWideSetUndefined(w);
  const double k = std::trunc(l);
  // The extra 1 for l > 0 makes up for truncation toward zero. With n = 4, 123.456 has k = 2, e =
  // 0 and p = 1, so 123.956 is cut to 123; 0.0123456 has k = -1, e = -4, and 123.956 is cut to
  // 123, giving 0.0123.
  const double e = l > 0 ? k - n + 2 : k - n + 1;
  const double p = std::pow(10.0, e);
  if (Inf(p)) return BcdWideSetUndefined(w);
  a = a > 0 ? a + p / 2 : a - p / 2;
  if (Inf(a)) return;
  // Storing the quotient and reading it back is what rounds it to 13 digits. Without that, a
  // quotient just below 123 through binary error would be cut to 122.
  Put(w, a / p);
  const double k2 = std::trunc(D(w));
  Put(w, p * k2);
}

// Rounds upward at the position 10^e, carrying from a fraction of 0.1 on.
void WideRoundSignificantAlt(WideDecimal* w, uint16_t n) {
  const double a = D(w);
  if (Inf(a) || std::isnan(a)) return BcdWideSetUndefined(w);
  // Zero gives minus infinity and a negative value gives NaN, so just positive values pass the
  // next test.
  const double l = std::log2(a) * std::log10(2.0);
  if (Inf(l) || std::isnan(l)) return BcdWideSetUndefined(w);
  const double e = std::trunc(l) - n;
  const double p = std::pow(10.0, e);
  if (Inf(p)) return BcdWideSetUndefined(w);
  // Adding 0.9 of a unit before the cut does the carrying. For 123.456 and n = 4, e = -2 and p =
  // 0.01; the quotient 12346.5 is cut to 12346, giving 123.46.
  Put(w, (p * 0.9 + a) / p);
  const double k = std::trunc(D(w));
  Put(w, p * k);
}

// --- comparison ---

uint16_t Compare(DecimalNumber* x, const DecimalNumber* y) {
  const double a = BcdToDouble(x), b = BcdToDouble(y);
  // Infinities of one sign have no order, so x is overwritten as well as 240 returned. Opposite
  // infinities fall through and compare as ordinary doubles.
  if (Inf(a) && Inf(b) && BcdDoubleSign(a) == BcdDoubleSign(b)) {
    BcdSetUndefined(x);
    return 240;
  }
  if (b < a) return 4;
  return b != a ? 2 : 1;
}

uint16_t SignOf(double a) {
  if (a > 0) return 4;
  return a == 0 ? 1 : 2;
}
uint16_t Sign(const DecimalNumber* x) { return SignOf(BcdToDouble(x)); }
uint16_t WideSign(const WideDecimal* w) { return SignOf(D(w)); }

uint16_t Equal(DecimalNumber* x, const DecimalNumber* y) {
  const double a = BcdToDouble(x), b = BcdToDouble(y);
  if (Inf(a) && Inf(b)) {
    // Opposite infinities are plainly different and leave x alone; two of one sign cannot be told
    // apart and make x undefined.
    if (BcdDoubleSign(a) != BcdDoubleSign(b)) return 6;
    BcdSetUndefined(x);
    return 240;
  }
  if (Inf(a) || Inf(b)) return 6;
  return a == b ? 1 : 6;
}

uint16_t IsZero(const DecimalNumber* x) { return BcdToDouble(x) == 0 ? 1 : 6; }

// --- scaling and integers ---

uint16_t Scale10(DecimalNumber* x, int16_t n) {
  const double p = std::pow(10.0, n);
  const double v = p * BcdToDouble(x);
  // The power is tested as well as the product, because a zero x times an infinite power is NaN,
  // which the product test alone need not catch. A zero x therefore also ends in the range error
  // when the power overflows.
  if (Inf(p) || Inf(v)) return BcdSetError(kBcdInvalidRange, x);
  BcdFromDouble(v, x);
  return 0;
}

uint16_t WideScale10(WideDecimal* w, int16_t n) {
  const double p = std::pow(10.0, n);
  const double v = p * D(w);
  if (Inf(p) || Inf(v)) return BcdWideSetError(kBcdInvalidRange, w);
  BcdWideFromDouble(v, w);
  return 0;
}

void FromInteger(int64_t n, DecimalNumber* x) {
  char digits[24];
  // The 64-bit parameter makes the negation safe for the most negative 32-bit value, whose
  // magnitude does not fit in int32_t.
  const uint64_t magnitude = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
  int count = 0;
  char reversed[24];
  uint64_t m = magnitude;
  // Digits come out lowest first, so -305 collects 5, 0, 3 and is turned round to 305, with the
  // sign passed separately. The loop runs at least once, so that 0 yields the digit 0.
  do {
    reversed[count++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  digits[count] = '\0';
  BcdFromDigitText(digits, count, n < 0, x);
}
void FromShort(int16_t n, DecimalNumber* x) { FromInteger(n, x); }
void FromInt(int32_t n, DecimalNumber* x) { FromInteger(n, x); }

// The caller passes integral values in range; anything else saturates rather than overflow.
template <typename Int>
Int ToInteger(const DecimalNumber* x) {
  // A fraction would be rounded up: 2.3 gives 3 and -2.7 gives -2. NaN and the limits are settled
  // before the cast, since casting a double outside the range of Int is undefined behaviour.
  const double c = std::ceil(BcdToDouble(x));
  if (std::isnan(c)) return 0;
  if (c <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (c >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(c);
}
void ToShort(const DecimalNumber* x, int16_t* out) { *out = ToInteger<int16_t>(x); }
void ToInt(const DecimalNumber* x, int32_t* out) { *out = ToInteger<int32_t>(x); }

// --- logarithms and exponentials ---

template <double (*F)(double)>
void LogSlot(WideDecimal* w) {
  const double a = D(w);
  // Minus infinity is undefined and plus infinity stays as it is; F sees just the values in
  // between.
  if (a <= -HUGE_VAL) return BcdWideSetUndefined(w);
  Put(w, a >= HUGE_VAL ? a : F(a));
}
double Log10OnePlus(double a) { return std::log10(a + 1); }
double LnOnePlus(double a) { return std::log(a + 1); }
// The standard function is overloaded; a wrapper with one signature can serve as the template
// argument of LogSlot.
double Log10(double a) { return std::log10(a); }
double Ln(double a) { return std::log(a); }

void WidePow10(WideDecimal* w) {
  const double a = D(w);
  Put(w, a <= -HUGE_VAL ? 0.0 : std::pow(10.0, a));
}
void WidePow10MinusOne(WideDecimal* w) {
  const double a = D(w);
  // Minus infinity gets the limit of 10^a - 1 directly.
  Put(w, a <= -HUGE_VAL ? -1.0 : std::pow(10.0, a) - 1);
}
void WideExp(WideDecimal* w) {
  const double a = D(w);
  Put(w, a <= -HUGE_VAL ? 0.0 : std::exp(a));
}

bool IsIntegral(double b) { return std::trunc(b) == b; }

void WidePower(WideDecimal* wa, const WideDecimal* wb) {
  const double a = D(wa), b = D(wb);
  // Must come before the test for b == 0, so that 0^0 is undefined while any other base to the
  // power 0, an infinite one included, gives 1.
  if (a == 0 && b <= 0) return BcdWideSetUndefined(wa);
  if (b == 0) return Put(wa, 1.0);
  // A negative base with a fractional exponent has no real result, so (-8)^0.5 is a domain error.
  // (-8)^3 goes on to the finite case.
  if (a < 0 && !Inf(b) && !IsIntegral(b)) {
    BcdWideSetError(kBcdDomain, wa);
    return;
  }
  if (!Inf(a) && !Inf(b)) return Put(wa, std::pow(a, b));
  if (b <= -HUGE_VAL) {
    if (a == 1) return Put(wa, 1.0);
    // The size of the base decides: 2 or -2 shrinks to 0 and 0.5 grows to infinity. What remains,
    // -1 up to but not including 0, has no limit because the sign keeps alternating.
    if (a > 1 || a < -1) return Put(wa, 0.0);
    if (a > 0) return Put(wa, HUGE_VAL);
    return BcdWideSetUndefined(wa);
  }
  if (b >= HUGE_VAL) {
    if (a == 1) return Put(wa, 1.0);
    if (a > 1) return Put(wa, HUGE_VAL);
    // Reached for bases below 1: those above -1, such as 0.5 or 0, tend to 0, and -1 or less has
    // no limit.
    if (a > -1) return Put(wa, 0.0);
    return BcdWideSetUndefined(wa);
  }
  if (a >= HUGE_VAL) return Put(wa, b > 0 ? HUGE_VAL : 0.0);
  // a is minus infinity, b finite and not zero.
  if (b < 0) return Put(wa, 0.0);
  if (!IsIntegral(b)) return BcdWideSetUndefined(wa);
  // The power of -1 tests whether b is odd: b = 3 gives -1 and minus infinity, b = 2 gives 1 and
  // plus infinity.
  Put(wa, std::pow(-1.0, b) < 0 ? -HUGE_VAL : HUGE_VAL);
}

// --- trigonometry ---

template <double (*F)(double)>
void TrigSlot(WideDecimal* w, uint16_t unit) {
  const double a = D(w);
  if (Inf(a)) {
    BcdWideSetError(kBcdDomain, w);
    return;
  }
  // Any unit other than degrees or radians is taken as grads. 30 degrees becomes about 0.5236,
  // whose sine is 0.5.
  const double radians = unit == kAngleDegrees ? a * kDegreeFactor : unit == kAngleRadians ? a : a * kGradFactor;
  Put(w, F(radians));
}
double Sin(double a) { return std::sin(a); }
double Cos(double a) { return std::cos(a); }
double Tan(double a) { return std::tan(a); }

void WideAsin(WideDecimal* w) { Put(w, std::asin(D(w)) * kInverseFactor); }
void WideAcos(WideDecimal* w) { Put(w, std::acos(D(w)) * kInverseFactor); }
void WideAtan(WideDecimal* w) {
  const double a = D(w);
  // The limit is given as exactly 100 grads, a right angle, with no product of rounded factors.
  if (Inf(a)) return Put(w, a > 0 ? 100.0 : -100.0);
  Put(w, std::atan(a) * kInverseFactor);
}

// --- hyperbolic functions ---

void WideSinh(WideDecimal* w) {
  const double a = D(w);
  Put(w, Inf(a) ? a : std::sinh(a));
}
void WideCosh(WideDecimal* w) {
  const double a = D(w);
  Put(w, Inf(a) ? HUGE_VAL : std::cosh(a));
}
void WideTanh(WideDecimal* w) {
  const double a = D(w);
  // The limit of tanh at either infinity is 1 with the sign of the argument.
  Put(w, Inf(a) ? BcdDoubleSign(a) : std::tanh(a));
}
void WideAsinh(WideDecimal* w) {
  const double a = D(w);
  if (Inf(a)) return Put(w, a);
  const double s = a * a;
  if (Inf(s)) return Put(w, s * BcdDoubleSign(a));
  const double r = std::pow(s + 1, 0.5);
  if (Inf(r)) return BcdWideSetUndefined(w);
  // For negative a, a + r would subtract nearly equal numbers and lose digits. At a = -1000 it is
  // about 0.0005, whereas r - a is about 2000.0005, and its negated logarithm is about -7.6009.
  Put(w, a >= 0 ? std::log(a + r) : -std::log(r - a));
}
void WideAcosh(WideDecimal* w) {
  const double a = D(w);
  if (Inf(a)) {
    if (a > 0) return Put(w, a);
    return BcdWideSetUndefined(w);
  }
  const double s = a * a;
  if (Inf(s)) return Put(w, HUGE_VAL);
  const double r = std::pow(s - 1, 0.5);
  if (Inf(r)) return BcdWideSetUndefined(w);
  // At a = 1 the root is 0 and the result log(1) = 0; at a = 2 it is log(1.732 + 2), about 1.317.
  Put(w, std::log(r + a));
}
void WideAtanh(WideDecimal* w) {
  const double a = D(w);
  // The argument equals (1 + a) / (1 - a): a = 0.5 gives 1 / 0.5 + 1 = 3, and half of ln 3 is
  // about 0.5493.
  Put(w, 0.5 * std::log(2 * a / (1 - a) + 1));
}
// The small-argument slots go through the general primitives of whatever backend is current.
void WideSinhSmall(WideDecimal* w) { BcdPrimWideSinh(w); }
// A backend that keeps this entry must not build its wide_tanh on the small slot, or the two would
// call each other without end.
void WideTanhSmall(WideDecimal* w) { BcdPrimWideTanh(w); }
void WideAsinhSmall(WideDecimal* w) { BcdPrimWideAsinh(w); }
void WideAtanhSmall(WideDecimal* w) { BcdPrimWideAtanh(w); }

}  // namespace

// Entries match the slots of BcdOpsTable by position alone. Many neighbours share a signature, so
// a swapped pair would still compile and quietly run the wrong operation.
const BcdOpsTable kBcdBuiltinOpsTable = {
    Widen,
    Narrow,
    NoNormalize,
    ErrorCode,
    WideErrorCode,
    Classify,
    WideClassify,
    WideAdd,
    WideSubtract,
    WideMultiply,
    WideDivide,
    WideSqrt,
    AbsExponentWord,
    Signum,
    WideIntPart,
    WideFracPart,
    Compare,
    Sign,
    WideSign,
    Equal,
    IsZero,
    IsZeroByExponent,
    NegateExponentWord,
    WideFloor,
    WideRound,
    WideRoundSignificant,
    WideRoundSignificantAlt,
    NoWideNormalize,
    ExponentValue,
    Reserved29,
    Scale10,
    WideScale10,
    FromShort,
    ToShort,
    FromInt,
    ToInt,
    ReservedWide,
    ReservedWide,
    LogSlot<Log10>,
    LogSlot<Ln>,
    LogSlot<Log10OnePlus>,
    LogSlot<LnOnePlus>,
    WidePow10,
    WidePow10MinusOne,
    WideExp,
    WidePower,
    ReservedWide,
    TrigSlot<Sin>,
    TrigSlot<Cos>,
    TrigSlot<Tan>,
    WideAsin,
    WideAcos,
    WideAtan,
    WideSinh,
    WideCosh,
    WideTanh,
    WideAsinh,
    WideAcosh,
    WideAtanh,
    WideSinhSmall,
    WideTanhSmall,
    WideAsinhSmall,
    WideAtanhSmall,
    BinaryToBcd,
    BcdToBinary,
    // Never reached through dispatch, which runs these two on the handheld routines.
    WideAdd,
    WideSubtract,
};
