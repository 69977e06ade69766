// Exact fractions compute their integers natively in 128 bits: numerators and
// denominators stay below 10^14, so every sum and product is exact, which a
// 13-digit decimal backend could not promise.
#include "apps/main/numeric/exact_fraction.h"

#include <cstdio>
#include <cstring>

#include "apps/main/numeric/decimal_fraction.h"
#include "apps/main/numeric/numeric_eval.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "storage/mcs_element.h"

using namespace numeric;

namespace {

using Int = __int128;

// Numerators and denominators must stay strictly below this bound. A cross product of two of them
// is then under 10^28 and a sum of two such products under 2 * 10^28, far inside a signed 128-bit
// integer.
constexpr Int kExactLimit = static_cast<Int>(100000000000000LL);  // 10^14
// Exact is the zero flag, so a cleared DecimalFraction already counts as exact; ExactZero depends
// on that.
constexpr uint8_t kExact = 0;
constexpr uint8_t kDecimalForm = 1;
constexpr uint8_t kFractionType = 6;
constexpr uint16_t kElementTooShort = 25;

Int Magnitude(Int v) { return v < 0 ? -v : v; }

// The integer value of x; false when x is no integer below 10^15.
bool ToInt(const DecimalNumber& x, Int* v) {
  if (!IsFinite(x)) return false;
  if (IsZero(x)) return *v = 0, true;
  DecimalDigits d;
  // Digit 0 has weight 10^exponent, so exponents 0 to 14 are those whose units digit lies among
  // the 15 unpacked digits.
  if (BcdUnpackDigits(&x, &d) != 0 || d.exponent < 0 || d.exponent > 14) return false;
  Int value = 0;
  for (int i = 0; i < 15; ++i) {
    if (i > d.exponent) {
      // A nonzero digit after the units place means a fractional part: 1.5 has exponent 0 and
      // digits[1] = 5, so it is refused, while 120 has exponent 2 and gives 1, 12, 120.
      if (d.digits[i] != 0) return false;
      continue;
    }
    value = value * 10 + d.digits[i];
  }
  *v = d.negative ? -value : value;
  return true;
}

// The decimal nearest below v's first 15 digits.
DecimalNumber FromInt(Int v) {
  const bool negative = v < 0;
  Int m = Magnitude(v);
  int scale = 0;
  while (m >= static_cast<Int>(1000000000000000LL)) m /= 10, ++scale;
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld", negative ? "-" : "", static_cast<long long>(m));
  DecimalNumber x;
  BcdFromText(text, &x);
  // Puts back the magnitude of the digits cut off above: 12345678901234567 is cut to
  // 123456789012345 with scale 2, then multiplied by 10^2.
  if (scale) BcdScale10(&x, scale);
  return x;
}

// The result is never negative, and Gcd(0, b) is |b|. Only two zeros give 0, which SetExact rules
// out before it divides by the result.
Int Gcd(Int a, Int b) {
  a = Magnitude(a);
  b = Magnitude(b);
  while (b != 0) {
    const Int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// The exact flag lives inside the numerator's own bytes, so a plain assignment would overwrite it;
// it is saved first and put back after.
void SetNumerator(DecimalFraction* f, const DecimalNumber& x) {
  const uint8_t flag = f->numerator.bytes[kFracFlagByte];
  f->numerator = x;
  f->numerator.bytes[kFracFlagByte] = flag;
}

// Stores x as a plain value over 1. x may refer to f's own denominator, as in FracNormalize, so it
// has to be copied before the denominator is reset.
void SetDecimal(DecimalFraction* f, const DecimalNumber& x) {
  f->numerator = x;
  f->numerator.bytes[kFracFlagByte] = 0;
  f->denominator = Num(1);
  FracSetExactFlag(f, kDecimalForm);
}

uint16_t CodeOf(const DecimalFraction& f) { return BcdGetError(&f.numerator) ; }

// An exact n/d reduced, or the decimal form when it does not fit.
uint16_t SetExact(DecimalFraction* f, Int n, Int d) {
  if (n == 0) {
    BcdSetZero(&f->numerator);
    f->denominator = Num(1);
    FracSetExactFlag(f, kExact);
    return 0;
  }
  // A zero divisor leaves the undefined value in f but answers 0, so the return code alone does
  // not report this case.
  if (d == 0) {
    DecimalNumber u;
    BcdSetUndefined(&u);
    SetDecimal(f, u);
    return 0;
  }
  // The sign moves to the numerator, because ExactParts accepts only a positive denominator. For
  // 3/-6 this gives -3/6, and the divisor 3 then reduces it to -1/2.
  if (d < 0) n = -n, d = -d;
  const Int g = Gcd(n, d);
  n /= g;
  d /= g;
  // The bound is tested after reduction, so a large but reducible pair can stay exact. 1/10^7
  // times 1/10^7 has denominator 10^14, which is already too big, and becomes a decimal quotient.
  if (Magnitude(n) >= kExactLimit || d >= kExactLimit) {
    DecimalNumber q = FromInt(n);
    const DecimalNumber den = FromInt(d);
    const uint16_t code = BcdDivide(&q, &den);
    SetDecimal(f, q);
    return code;
  }
  f->numerator = FromInt(n);
  f->denominator = FromInt(d);
  FracSetExactFlag(f, kExact);
  return 0;
}

// On false, n and d may be partly written or not set at all, so they may be read only after a true
// answer.
bool ExactParts(const DecimalFraction& f, Int* n, Int* d) {
  return FracGetExactFlag(&f) == kExact && ToInt(FracNumerator(&f), n) && ToInt(f.denominator, d) && *d > 0;
}

DecimalNumber ValueOf(const DecimalFraction& f) {
  DecimalNumber x;
  FracToDecimal(&f, &x);
  return x;
}

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

// Stays in integers when both operands are exact: 1/2 + 1/3 becomes (1*3 + 2*1) / (2*3) = 5/6. One
// operand in decimal form is enough to make the result decimal too.
uint16_t Apply(DecimalFraction* a, const DecimalFraction* b, Op op) {
  Int an, ad, bn, bd;
  if (ExactParts(*a, &an, &ad) && ExactParts(*b, &bn, &bd)) {
    switch (op) {
      case Op::kAdd: return SetExact(a, an * bd + ad * bn, ad * bd);
      case Op::kSubtract: return SetExact(a, an * bd - ad * bn, ad * bd);
      case Op::kMultiply: return SetExact(a, an * bn, ad * bd);
      case Op::kDivide: return SetExact(a, an * bd, ad * bn);
    }
  }
  // Both values are copied out before a is written, so b may be the same object as a.
  DecimalNumber x = ValueOf(*a);
  const DecimalNumber y = ValueOf(*b);
  uint16_t code = 0;
  switch (op) {
    case Op::kAdd: code = BcdAdd(&x, &y); break;
    case Op::kSubtract: code = BcdSubtract(&x, &y); break;
    case Op::kMultiply: code = BcdMultiply(&x, &y); break;
    case Op::kDivide: code = BcdDivide(&x, &y); break;
  }
  SetDecimal(a, x);
  return code;
}

ComplexDecimal ValueOf(const ComplexFraction& f) {
  ComplexDecimal z;
  CFracToComplex(&f, &z);
  return z;
}

DecimalFraction ExactZero() {
  DecimalFraction z{};
  z.denominator = Num(1);
  return z;
}

}  // namespace

void FracSetExactFlag(DecimalFraction* f, uint8_t flag) { f->numerator.bytes[kFracFlagByte] = flag; }
uint8_t FracGetExactFlag(const DecimalFraction* f) { return f->numerator.bytes[kFracFlagByte]; }

// The flag byte is cleared in the copy so that decimal routines and comparisons do not take it for
// part of the number.
DecimalNumber FracNumerator(const DecimalFraction* f) {
  DecimalNumber x = f->numerator;
  x.bytes[kFracFlagByte] = 0;
  return x;
}

uint16_t FracFromDecimal(const DecimalNumber* x, DecimalFraction* out) {
  // The decimal form is stored first, so every kSingular return below still leaves x's value in
  // out.
  SetDecimal(out, *x);
  if (!IsFinite(*x)) return kSingular;
  if (!IsZero(*x) && (Exponent(*x) < -13 || Exponent(*x) > 12)) return kSingular;
  DecimalNumber whole = *x, p, q;
  // The conversion is a best approximation: fifteen digits of 0.333333333333333 come back as 1/3,
  // not as a fraction over 10^15.
  if (BcdToFraction15(&whole, &p, &q) != 0) return kSingular;
  Int i, pn, qn;
  if (!ToInt(whole, &i) || !ToInt(p, &pn) || !ToInt(q, &qn)) return kSingular;
  // Whole part and numerator carry the same sign, so they add up directly: 2.75 gives 2 and 3/4,
  // hence 3 + 2*4 = 11 over 4, and -2.75 gives -3 + (-2)*4 = -11.
  const Int n = pn + i * qn;
  if (Magnitude(n) >= kExactLimit || qn >= kExactLimit) return kSingular;
  out->numerator = FromInt(n);
  out->denominator = FromInt(qn);
  FracSetExactFlag(out, kExact);
  return 0;
}

uint16_t FracToDecimal(const DecimalFraction* f, DecimalNumber* out) {
  *out = FracNumerator(f);
  if (FracGetExactFlag(f) != kExact) return BcdGetError(out);
  return BcdDivide(out, &f->denominator);
}

// Works on a separate fraction and copies it back only on success, so a value with no fitting
// fraction keeps its decimal form.
uint16_t FracMakeExact(DecimalFraction* f) {
  if (FracGetExactFlag(f) == kExact) return 0;
  const DecimalNumber x = FracNumerator(f);
  DecimalFraction exact;
  const uint16_t code = FracFromDecimal(&x, &exact);
  if (code == 0) *f = exact;
  return code;
}

uint16_t FracNormalize(DecimalFraction* f) {
  if (FracGetExactFlag(f) != kExact) return kSingular;
  const DecimalNumber n = FracNumerator(f);
  // An error value in either part becomes the whole result, before anything tries to read the
  // parts as integers.
  for (const DecimalNumber* part : {&n, static_cast<const DecimalNumber*>(&f->denominator)}) {
    if (const uint16_t e = BcdGetError(part)) {
      SetDecimal(f, *part);
      return e;
    }
  }
  Int nn, dd;
  if (!ToInt(n, &nn) || !ToInt(f->denominator, &dd)) {
    // Parts that are not integers cannot be reduced, so the fraction collapses to its decimal
    // quotient.
    DecimalNumber q = n;
    const uint16_t code = BcdDivide(&q, &f->denominator);
    SetDecimal(f, q);
    return code;
  }
  return SetExact(f, nn, dd);
}

uint16_t FracAdd(DecimalFraction* a, const DecimalFraction* b) { return Apply(a, b, Op::kAdd); }
uint16_t FracSubtract(DecimalFraction* a, const DecimalFraction* b) { return Apply(a, b, Op::kSubtract); }
uint16_t FracMultiply(DecimalFraction* a, const DecimalFraction* b) { return Apply(a, b, Op::kMultiply); }
uint16_t FracDivide(DecimalFraction* a, const DecimalFraction* b) { return Apply(a, b, Op::kDivide); }

uint16_t FracIsZero(const DecimalFraction* f) {
  DecimalNumber n = FracNumerator(f);
  return BcdIsZero(&n);
}

uint16_t FracNegate(DecimalFraction* f) {
  DecimalNumber n = FracNumerator(f);
  const uint16_t code = BcdNegate(&n);
  SetNumerator(f, n);
  return code;
}

uint16_t FracGcd(DecimalNumber* a, const DecimalNumber* b) {
  // Euclid on exact remainders: a remainder taken from a quotient rounded to
  // the backend's digits (a - floor(a/b) b) can come out negative and stop
  // the loop early with a "divisor" that divides nothing.
  Int x, y;
  if (ToInt(*a, &x) && ToInt(*b, &y)) {
    *a = FromInt(Gcd(x, y));
    return 0;
  }
  DecimalNumber u = Abs(*a), v = Abs(*b);
  // The round limit ends the loop even if rounded remainders never reach zero.
  for (int guard = 0; guard < 5000 && !IsZero(v); ++guard) {
    DecimalNumber t = u;
    if (const uint16_t code = BcdMod(&t, &v)) {
      *a = t;
      return code;
    }
    if (SignOf(t) < 0) BcdAdd(&t, &v);  // the modulus of a rounded quotient
    // Brings a remainder that rounding left at or above the divisor back down, since Euclid needs
    // it to shrink each round.
    if (!Less(t, v)) BcdSubtract(&t, &v);
    u = v;
    v = t;
  }
  *a = u;
  return 0;
}

// The parts are converted independently, so one may end exact and the other decimal. The real
// part's code takes precedence.
uint16_t CFracFromComplex(const ComplexDecimal* z, ComplexFraction* out) {
  const uint16_t a = FracFromDecimal(&z->re, &out->re);
  const uint16_t b = FracFromDecimal(&z->im, &out->im);
  return a ? a : b;
}

uint16_t CFracToComplex(const ComplexFraction* f, ComplexDecimal* out) {
  const uint16_t a = FracToDecimal(&f->re, &out->re);
  const uint16_t b = FracToDecimal(&f->im, &out->im);
  return a ? a : b;
}

void CFracMakeExact(ComplexFraction* f) {
  FracMakeExact(&f->re);
  FracMakeExact(&f->im);
}

uint16_t CFracSubtract(ComplexFraction* a, const ComplexFraction* b) {
  FracSubtract(&a->re, &b->re);
  if (const uint16_t e = FracSubtract(&a->im, &b->im)) {
    // An error in the imaginary part is copied to the real part, where callers look for it.
    a->re = a->im;
    return e;
  }
  return CodeOf(a->re);
}

uint16_t CFracMultiply(ComplexFraction* a, const ComplexFraction* b) {
  // (x + yi)(u + vi) = (xu - yv) + (xv + yu)i. All four products start from copies, so a is
  // unchanged until a result or an error is ready.
  DecimalFraction xu = a->re, yv = a->im, xv = a->re, yu = a->im;
  FracMultiply(&xu, &b->re);
  FracMultiply(&yv, &b->im);
  FracMultiply(&xv, &b->im);
  FracMultiply(&yu, &b->re);
  const uint16_t r = FracSubtract(&xu, &yv);
  if (r || CodeOf(xu)) {
    a->re = xu;
    return r ? r : CodeOf(xu);
  }
  const uint16_t i = FracAdd(&xv, &yu);
  if (i || CodeOf(xv)) {
    a->re = xv;
    return i ? i : CodeOf(xv);
  }
  a->re = xu;
  a->im = xv;
  return 0;
}

// Divisors with one zero part are handled apart, needing only two divisions; a divisor of zero
// takes the real branch.
uint16_t CFracDivide(ComplexFraction* a, const ComplexFraction* b) {
  const uint16_t imZero = FracIsZero(&b->im), reZero = FracIsZero(&b->re);
  if (imZero == kCompareError || reZero == kCompareError) {
    const DecimalFraction& bad = imZero == kCompareError ? b->im : b->re;
    SetDecimal(&a->re, FracNumerator(&bad));
    a->im = ExactZero();
    return CodeOf(a->re) ? CodeOf(a->re) : kCantSolve;
  }
  if (imZero == 1) {
    FracDivide(&a->re, &b->re);
    if (const uint16_t e = FracDivide(&a->im, &b->re)) {
      a->re = a->im;
      return e;
    }
    return CodeOf(a->re);
  }
  if (reZero == 1) {  // (x + yi) / vi = y/v - (x/v) i
    DecimalFraction re = a->im, im = a->re;
    FracDivide(&re, &b->im);
    FracDivide(&im, &b->im);
    FracNegate(&im);
    a->re = re;
    a->im = im;
    return CodeOf(a->re) ? CodeOf(a->re) : CodeOf(a->im);
  }
  Int n;
  // Only the yes or no matters here, so all four calls write to the same n.
  if (ExactParts(a->re, &n, &n) && ExactParts(a->im, &n, &n) && ExactParts(b->re, &n, &n) &&
      ExactParts(b->im, &n, &n)) {
    DecimalFraction uu = b->re, vv = b->im, xu = a->re, yv = a->im, yu = a->im, xv = a->re;
    FracMultiply(&uu, &b->re);
    FracMultiply(&vv, &b->im);
    FracAdd(&uu, &vv);  // u^2 + v^2
    FracMultiply(&xu, &b->re);
    FracMultiply(&yv, &b->im);
    FracAdd(&xu, &yv);
    FracMultiply(&yu, &b->re);
    FracMultiply(&xv, &b->im);
    FracSubtract(&yu, &xv);
    // With u^2 + v^2 as the common divisor, (1 + 2i)/(3 + 4i) gives (3 + 8)/25 and (6 - 4)/25, so
    // 11/25 + 2/25 i.
    FracDivide(&xu, &uu);
    FracDivide(&yu, &uu);
    // If either part is not finite, control drops to the decimal division below, which still finds
    // a unmodified.
    if (IsFinite(ValueOf(xu)) && IsFinite(ValueOf(yu))) {
      a->re = xu;
      a->im = yu;
      return 0;
    }
  }
  ComplexDecimal x = ValueOf(*a);
  const ComplexDecimal y = ValueOf(*b);
  const uint16_t code = BcdComplexDivide(&x, &y);
  SetDecimal(&a->re, x.re);
  SetDecimal(&a->im, x.im);
  return code;
}

uint16_t CFracNegate(ComplexFraction* f) {
  FracNegate(&f->re);
  return FracNegate(&f->im);
}

// Answers 1 when both parts are zero and 6 when they are not. A part that cannot be compared gives
// its own code, or kCantSolve if it has none.
uint16_t CFracIsZero(const ComplexFraction* f) {
  const uint16_t r = FracIsZero(&f->re);
  if (r == kCompareError) return CodeOf(f->re) ? CodeOf(f->re) : kCantSolve;
  const uint16_t i = FracIsZero(&f->im);
  if (i == kCompareError) return CodeOf(f->im) ? CodeOf(f->im) : kCantSolve;
  return r == 1 && i == 1 ? 1 : 6;
}

// A number on either axis keeps its exact form, so -3/4 i becomes 3/4. Otherwise the modulus is
// computed in decimals, and 3 + 4i yields a decimal 5.
uint16_t CFracAbs(ComplexFraction* f) {
  uint16_t code = 0;
  if (FracIsZero(&f->im) == 1) {
    if (SignOf(FracNumerator(&f->re)) < 0) FracNegate(&f->re);
  } else if (FracIsZero(&f->re) == 1) {
    f->re = f->im;
    if (SignOf(FracNumerator(&f->re)) < 0) FracNegate(&f->re);
  } else {
    ComplexDecimal z = ValueOf(*f);
    code = BcdComplexAbs(&z);
    SetDecimal(&f->re, z.re);
  }
  f->im = ExactZero();
  return code;
}

uint16_t CFracReadElement(const char* folder, const char* matrix, uint32_t row, uint32_t column,
                          uint32_t* elementSize, uint8_t** address, uint8_t* elementType, ComplexFraction* out) {
  *elementSize = sizeof(ComplexFraction);
  uint32_t size = 0;
  uint8_t* data = nullptr;
  uint8_t type = 0;
  if (const McsError e = McsGetMatrixElement(folder, matrix, row, column, &size, &data, &type)) return e;
  if (type != kFractionType || (size != sizeof(DecimalFraction) && size != sizeof(ComplexFraction)))
    return kElementTooShort;
  ComplexFraction f{};
  std::memcpy(&f, data, size);
  // A real element fills only the real part, and the cleared imaginary part still has denominator
  // 0, so it is replaced by a proper 0/1.
  if (size == sizeof(DecimalFraction)) f.im = ExactZero();
  *out = f;
  *address = data;
  *elementType = type;
  *elementSize = size;
  return 0;
}

uint16_t CFracWriteElement(const char* folder, const char* matrix, uint32_t, uint32_t row, uint32_t column,
                           uint8_t, const ComplexFraction* value) {
  uint32_t size = 0;
  uint8_t* data = nullptr;
  uint8_t type = 0;
  if (const McsError e = McsGetMatrixElement(folder, matrix, row, column, &size, &data, &type)) return e;
  const ComplexFraction copy = *value;
  // An element already stored as complex stays complex even for a real value. An imaginary part
  // that fails the zero test is also written in full rather than dropped.
  const bool complex = size == sizeof(ComplexFraction) || FracIsZero(&copy.im) != 1;
  return McsSetMatrixElement(folder, matrix, complex ? sizeof(ComplexFraction) : sizeof(DecimalFraction), row,
                             column, kFractionType, &copy);
}
