// Complex arithmetic, modulus and square root over the decimal and wide operations.
#include "numtext/decimal_complex.h"

#include <algorithm>
#include <initializer_list>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_wide.h"

using namespace bcd_bytes;

namespace {

bool IsError(const DecimalNumber* x) { return BcdClassify(x) == kDecimalError; }
bool IsSpecial(const DecimalNumber* x) {
  const DecimalKind k = BcdClassify(x);
  return k == kDecimalUndefined || k == kDecimalTrue || k == kDecimalFalse;
}
bool IsInfinite(const DecimalNumber* x) {
  const DecimalKind k = BcdClassify(x);
  return k == kDecimalPlusInfinity || k == kDecimalMinusInfinity;
}
// Word 0 means zero whatever the digits are; the class is tested first because the word alone does
// not show the tag.
bool IsFiniteZero(const DecimalNumber* x) { return BcdClassify(x) == kDecimalFinite && Word(x) == 0; }
// Real: no error part and an imaginary exponent word of zero.
bool IsReal(const ComplexDecimal* z) { return BcdComplexIsReal(z) == 1; }

// Error parts pass as usual: a real error keeps its code, an imaginary one is
// copied into the real part. True when z was settled; *code is then the code.
bool TakePartError(ComplexDecimal* z, uint16_t* code) {
  // The real part is looked at first, so its error wins when both parts carry one. When the result
  // is false, *code is left unset.
  if (IsError(&z->re)) {
    *code = BcdGetError(&z->re);
    return true;
  }
  if (IsError(&z->im)) {
    Copy(&z->re, &z->im);
    *code = BcdGetError(&z->re);
    return true;
  }
  return false;
}

uint16_t Fail(ComplexDecimal* z, uint16_t code) {
  BcdSetError(code, &z->re);
  BcdSetZero(&z->im);
  return code;
}

void SetUndefinedReal(ComplexDecimal* z) {
  BcdSetUndefined(&z->re);
  BcdSetZero(&z->im);
}

WideDecimal Wide(const DecimalNumber* x) {
  WideDecimal w;
  BcdPrimWiden(x, &w);
  return w;
}

// Works in place: w itself is normalized before it is rounded into x, so callers pass values they
// no longer need.
void NormalizeNarrow(WideDecimal* w, DecimalNumber* x) {
  BcdPrimWideNormalize(w);
  BcdPrimNarrow(w, x);
}

bool WideIsFinite(const WideDecimal* w) { return BcdPrimWideClassify(w) == kDecimalFinite; }

// The larger and smaller of two magnitudes.
void Order(const DecimalNumber* a, const DecimalNumber* b, DecimalNumber* big, DecimalNumber* small) {
  // A compare result of 2 is taken as a below b, so equal magnitudes put a in big. big must not be
  // the same object as a or b, since both are read again for small.
  const bool a_larger = BcdCompare(a, b) != 2;
  *big = a_larger ? *a : *b;
  *small = a_larger ? *b : *a;
}

// Product of two wide values scaled by 10^power.
WideDecimal ScaledProduct(const WideDecimal* x, const WideDecimal* y, int32_t power) {
  WideDecimal p = *x;
  BcdWideMultiply(&p, y);
  BcdWideScale10(&p, power);
  return p;
}

// Ratio method for a quotient that left the range in the scaled computation
// (Smith's method): with |c| >= |d|, r = d/c, n = 1 + r^2, the quotient is
// ((a + r b) + (b - r a) i) / (c n); otherwise r = c/d and it is
// ((r a + b) + (r b - a) i) / (d n).
uint16_t DivideByRatio(ComplexDecimal* z, const ComplexDecimal* w) {
  const WideDecimal a = Wide(&z->re), b = Wide(&z->im);
  WideDecimal major = Wide(&w->re), minor = Wide(&w->im);
  DecimalNumber abs_c = w->re, abs_d = w->im;
  BcdAbs(&abs_c);
  BcdAbs(&abs_d);
  // BcdComplexDivide comes here with c and d both non-zero, so the larger of them can be divided
  // by. It also keeps |r| at most 1 and n between 1 and 2.
  const bool c_major = BcdCompare(&abs_c, &abs_d) != 2;
  if (!c_major) std::swap(major, minor);
  WideDecimal r = minor;
  BcdWideDivide(&r, &major);
  WideDecimal n = r;
  BcdWideSquare(&n);
  const WideDecimal one = WideDigit(1);
  BcdWideAdd(&n, &one);
  // Dividing a and b by the major part first avoids forming the product c n or d n, which could
  // leave the range. For (1 + 2i) / (3 + 4i), major is 4, r 0.75 and n 1.5625; a_m is 0.25 and b_m
  // 0.5, so re is (0.1875 + 0.5) / n = 0.44 and im is (0.375 - 0.25) / n = 0.08.
  WideDecimal a_m = a, b_m = b;  // a / major, b / major
  BcdWideDivide(&a_m, &major);
  BcdWideDivide(&b_m, &major);
  WideDecimal ra = a_m, rb = b_m;
  BcdWideMultiply(&ra, &r);
  BcdWideMultiply(&rb, &r);
  WideDecimal re, im;
  uint16_t code;
  if (c_major) {
    re = a_m;
    code = BcdWideAdd(&re, &rb);
    im = b_m;
    if (code == 0) code = BcdWideSubtract(&im, &ra);
  } else {
    re = ra;
    code = BcdWideAdd(&re, &b_m);
    im = rb;
    if (code == 0) code = BcdWideSubtract(&im, &a_m);
  }
  // The second sum is skipped when the first fails, so the class of re tells which part holds the
  // error. That part goes to the real part, where callers look for it.
  if (code != 0) {
    NormalizeNarrow(BcdPrimWideClassify(&re) == kDecimalError ? &re : &im, &z->re);
    return code;
  }
  BcdWideDivide(&re, &n);
  BcdWideDivide(&im, &n);
  NormalizeNarrow(&re, &z->re);
  NormalizeNarrow(&im, &z->im);
  return 0;
}

}  // namespace

uint16_t BcdComplexAdd(ComplexDecimal* z, const ComplexDecimal* w) {
  uint16_t code = BcdAdd(&z->re, &w->re);
  if (code != 0) return code;
  code = BcdAdd(&z->im, &w->im);
  // A failed imaginary sum replaces the finished real one, so that the error is found in the real
  // part.
  if (code != 0) Copy(&z->re, &z->im);
  return code;
}

uint16_t BcdComplexSubtract(ComplexDecimal* z, const ComplexDecimal* w) {
  uint16_t code = BcdSubtract(&z->re, &w->re);
  if (code != 0) return code;
  code = BcdSubtract(&z->im, &w->im);
  if (code != 0) Copy(&z->re, &z->im);
  return code;
}

// Three results: 0xF0 when either part is an error, 1 for real, 2 for not real. Test for 1, as
// IsReal does, because the other two are non-zero as well.
uint16_t BcdComplexIsReal(const ComplexDecimal* z) {
  if (BcdGetError(&z->re) != 0 || BcdGetError(&z->im) != 0) return 0xF0;
  return BcdPrimIsZeroByExponent(&z->im) == 1 ? 1 : 2;
}

uint16_t BcdComplexAbs(ComplexDecimal* z) {
  if (IsReal(z)) return BcdAbs(&z->re);
  uint16_t code;
  if (TakePartError(z, &code)) return code;
  // Tested before infinity, so an undefined part beside an infinite one gives undefined.
  if (IsSpecial(&z->re) || IsSpecial(&z->im)) {
    SetUndefinedReal(z);
    return 0;
  }
  if (IsInfinite(&z->re) || IsInfinite(&z->im)) {
    BcdSetPlusInfinity(&z->re);
    BcdSetZero(&z->im);
    return 0;
  }
  if (IsFiniteZero(&z->re)) {
    z->re = z->im;
    BcdSetZero(&z->im);
    return BcdAbs(&z->re);
  }
  DecimalNumber a = z->re, b = z->im;
  BcdAbs(&a);
  BcdAbs(&b);
  DecimalNumber big, small;
  Order(&a, &b, &big, &small);
  // Both parts are scaled by the exponent of the larger one, so that squaring does not leave the
  // range. For 3E600 + 4E600 i, e is 600, the squares add up to 25, and the root 5 is scaled back
  // to 5E600.
  const int e = BcdGetExponent(&big);
  if (e == 5000) return Fail(z, kBcdIncorrectArgument);
  BcdScale10(&a, -e);
  BcdScale10(&b, -e);
  BcdSquare(&a);
  BcdSquare(&b);
  BcdAdd(&a, &b);
  BcdSetZero(&z->im);
  if (!IsFiniteZero(&a)) {
    BcdSqrt(&a);
    BcdScale10(&a, e);
    z->re = a;
    return 0;
  }
  // The squares vanished: big x sqrt(1 + (small/big)^2).
  DecimalNumber t = small;
  // The ratio is at most 1, so its square cannot overflow, and adding 1 keeps the sum from
  // vanishing even if the square does.
  BcdDivide(&t, &big);
  BcdSquare(&t);
  const DecimalNumber one = Digit(1);
  BcdAdd(&t, &one);
  BcdSqrt(&t);
  BcdMultiply(&t, &big);
  z->re = t;
  return 0;
}

uint16_t BcdComplexMultiply(ComplexDecimal* z, const ComplexDecimal* w) {
  if (IsReal(z) && IsReal(w)) return BcdMultiply(&z->re, &w->re);
  // (a + bi)(c + di) is (ac - bd) + (bc + ad) i. The four parts are copied to wide values before z
  // is written, and rounding to the narrow form waits until after the sums, so less is lost when
  // the products nearly cancel.
  const WideDecimal a = Wide(&z->re), b = Wide(&z->im), c = Wide(&w->re), d = Wide(&w->im);
  WideDecimal re = a, bd = b, im = b, ad = a;
  BcdWideMultiply(&re, &c);
  BcdWideMultiply(&bd, &d);
  BcdWideMultiply(&im, &c);
  BcdWideMultiply(&ad, &d);
  uint16_t code = BcdWideSubtract(&re, &bd);
  // im holds just b c at this point; the failed difference in re is what the caller gets in the
  // real part.
  if (code != 0) {
    BcdPrimNarrow(&re, &z->re);
    BcdPrimNarrow(&im, &z->im);
    return code;
  }
  code = BcdWideAdd(&im, &ad);
  if (code != 0) {
    BcdPrimNarrow(&im, &z->re);
    return code;
  }
  NormalizeNarrow(&re, &z->re);
  NormalizeNarrow(&im, &z->im);
  return 0;
}

uint16_t BcdComplexDivide(ComplexDecimal* z, const ComplexDecimal* w) {
  // 1. Error parts.
  if (IsError(&z->re)) return BcdGetError(&z->re);
  // The parts are searched in the order a, b, c, d, so the first error found decides the code.
  for (const DecimalNumber* part : std::initializer_list<const DecimalNumber*>{&z->im, &w->re, &w->im}) {
    if (IsError(part)) {
      Copy(&z->re, part);
      return BcdGetError(&z->re);
    }
  }
  // 2. Undefined, TRUE or FALSE parts.
  for (const DecimalNumber* part : std::initializer_list<const DecimalNumber*>{&z->re, &z->im, &w->re, &w->im}) {
    if (IsSpecial(part)) {
      SetUndefinedReal(z);
      return 0;
    }
  }
  const bool b_zero = IsFiniteZero(&z->im), c_zero = IsFiniteZero(&w->re), d_zero = IsFiniteZero(&w->im);
  // 3. Both real.
  if (b_zero && d_zero) return BcdDivide(&z->re, &w->re);
  // 4. Real divisor.
  if (d_zero) {
    // d_zero is tested before c_zero, so a divisor with both parts zero ends in BcdDivide by a
    // zero c, here or in the real case above.
    uint16_t code = BcdDivide(&z->re, &w->re);
    if (code != 0) return code;
    code = BcdDivide(&z->im, &w->re);
    if (code != 0) Copy(&z->re, &z->im);
    return code;
  }
  // 5. Imaginary divisor: (a + bi) / di = b/d - (a/d) i.
  if (c_zero) {
    // The parts are crossed in copies because both are needed until the end; z is written when
    // both quotients are known, or with the failed one in its real part.
    DecimalNumber re = z->im, im = z->re;
    uint16_t code = BcdDivide(&re, &w->im);
    if (code != 0) {
      z->re = re;
      return code;
    }
    code = BcdDivide(&im, &w->im);
    if (code == 0) code = BcdNegate(&im);
    if (code != 0) {
      z->re = im;
      return code;
    }
    z->re = re;
    z->im = im;
    return 0;
  }
  // 6. Every part scaled to a mantissa between 1 and 10, products rescaled by their exponents.
  const int32_t ea = BcdGetExponent(&z->re), eb = BcdGetExponent(&z->im);
  const int32_t ec = BcdGetExponent(&w->re), ed = BcdGetExponent(&w->im);
  if (ea == 5000 || eb == 5000 || ec == 5000 || ed == 5000) return Fail(z, kBcdIncorrectArgument);
  WideDecimal a = Wide(&z->re), b = Wide(&z->im), c = Wide(&w->re), d = Wide(&w->im);
  BcdWideScale10(&a, -ea);
  BcdWideScale10(&b, -eb);
  BcdWideScale10(&c, -ec);
  BcdWideScale10(&d, -ed);
  // Numerators and denominator all carry the factor 10^(-2m), which cancels in the quotient. The
  // larger divisor part thus has exponent 0, which keeps den from 1 to below 200. For (1 + 2i) /
  // (300 + 400i), m is 2, den is 9 + 16 = 25, the real numerator is 0.03 + 0.08 = 0.11, and the
  // quotient is 0.0044.
  const int32_t m = std::max(ec, ed);
  WideDecimal den = ScaledProduct(&c, &c, 2 * (ec - m));
  WideDecimal dd = ScaledProduct(&d, &d, 2 * (ed - m));
  BcdWideAdd(&den, &dd);
  auto numerator = [&](const WideDecimal& p1, const WideDecimal& q1, int32_t e1, const WideDecimal& p2,
                       const WideDecimal& q2, int32_t e2, bool subtract) {
    WideDecimal n = ScaledProduct(&p1, &q1, e1 - 2 * m);
    WideDecimal t = ScaledProduct(&p2, &q2, e2 - 2 * m);
    if (subtract) {
      BcdWideSubtract(&n, &t);
    } else {
      BcdWideAdd(&n, &t);
    }
    // Sign 1 is taken as zero. A sum that really is zero comes out as zero in the second pass too,
    // so the retry does no harm.
    if (BcdPrimWideSign(&n) == 1) {
      // Cancelled at this scale: again with the products at 10^-m, then the sum.
      n = ScaledProduct(&p1, &q1, e1 - m);
      t = ScaledProduct(&p2, &q2, e2 - m);
      if (subtract) {
        BcdWideSubtract(&n, &t);
      } else {
        BcdWideAdd(&n, &t);
      }
      BcdWideScale10(&n, -m);
    }
    return n;
  };
  // The conjugate of the divisor gives ac + bd for the real part and bc - ad for the imaginary
  // one.
  WideDecimal re = numerator(a, c, ea + ec, b, d, eb + ed, false);
  WideDecimal im = numerator(b, c, eb + ec, a, d, ea + ed, true);
  BcdWideDivide(&re, &den);
  BcdWideDivide(&im, &den);
  // The codes of the wide steps above are not read; the class of the two quotients decides
  // instead. z must stay untouched until this test, because DivideByRatio starts again from its
  // original parts.
  if (WideIsFinite(&re) && WideIsFinite(&im)) {
    NormalizeNarrow(&re, &z->re);
    NormalizeNarrow(&im, &z->im);
    return 0;
  }
  // 7. The ratio method on the unscaled parts.
  return DivideByRatio(z, w);
}

uint16_t BcdComplexSqrt(ComplexDecimal* z, int real_mode) {
  if (real_mode == 1) {
    // In real mode a non-zero imaginary part is an error, and a negative real part is left to
    // BcdSqrt instead of giving an imaginary root.
    if (BcdPrimIsZeroByExponent(&z->im) != 1) return BcdSetError(kBcdNonReal, &z->re);
    return BcdSqrt(&z->re);
  }
  if (IsReal(z)) {
    if (IsSpecial(&z->re)) {
      SetUndefinedReal(z);
      return 0;
    }
    // A negative real has a purely imaginary root: -9 gives 0 + 3i. Minus infinity is found by its
    // class, since the sign test is applied to finite values.
    DecimalNumber probe = z->re;
    if (BcdClassify(&probe) == kDecimalMinusInfinity ||
        (BcdClassify(&probe) == kDecimalFinite && BcdPrimSign(&probe) == 2)) {
      BcdAbs(&probe);
      const uint16_t code = BcdSqrt(&probe);
      if (code != 0) {
        z->re = probe;
        return code;
      }
      z->im = probe;
      BcdSetZero(&z->re);
      return 0;
    }
    return BcdSqrt(&z->re);
  }
  uint16_t code;
  if (TakePartError(z, &code)) return code;
  if (IsSpecial(&z->re) || IsSpecial(&z->im)) {
    SetUndefinedReal(z);
    return 0;
  }
  DecimalNumber s = z->im;
  BcdSignum(&s);
  DecimalNumber abs_b = z->im;
  BcdAbs(&abs_b);
  if (IsFiniteZero(&z->re)) {
    // (1 + s i) x sqrt(|b| / 2); for the smallest exponents sqrt(|b|) x sqrt(2)/2 instead.
    DecimalNumber root = abs_b;
    const DecimalNumber two = Digit(2);
    // Halving a value with exponent -999 could drop below the range, as 1E-999 / 2 would, so here
    // the root is taken first.
    if (BcdClassify(&abs_b) == kDecimalFinite && Word(&abs_b) <= 1) {
      BcdSqrt(&root);
      DecimalNumber half_root2 = two;
      BcdSqrt(&half_root2);
      BcdDivide(&half_root2, &two);
      BcdMultiply(&root, &half_root2);
    } else {
      BcdDivide(&root, &two);
      BcdSqrt(&root);
    }
    ComplexDecimal factor{root, Zero()};
    // Multiplying by 1 + s i puts the root in both parts and gives the imaginary one the sign of
    // b: for 8i the root is 2 and the result 2 + 2i.
    ComplexDecimal unit{Digit(1), s};
    code = BcdComplexMultiply(&unit, &factor);
    *z = unit;
    return code;
  }
  ComplexDecimal modulus = *z;
  BcdComplexAbs(&modulus);
  const DecimalNumber r = modulus.re;
  const int32_t ea = BcdGetExponent(&z->re), eb = BcdGetExponent(&z->im), er = BcdGetExponent(&r);
  if (ea == 5000 || eb == 5000 || er == 5000) return Fail(z, kBcdIncorrectArgument);
  // The scale is the even power 10^(-2h), so the root comes back by a whole power, 10^h. A largest
  // exponent of 7 gives h = 3 and leaves exponent 1.
  const int32_t h = std::max({ea, eb, er}) / 2;
  WideDecimal wa = Wide(&z->re), wb = Wide(&z->im), wr = Wide(&r);
  BcdWideScale10(&wa, -2 * h);
  BcdWideScale10(&wr, -2 * h);
  WideDecimal wb_scaled = wb;
  BcdWideScale10(&wb_scaled, -2 * h);
  // A b far smaller than a can vanish under the scaling, which would lose its part of the root.
  // The unscaled b is then kept and the power is put right at the end.
  const bool b_unscaled = BcdPrimWideSign(&wb_scaled) == 1;
  if (!b_unscaled) wb = wb_scaled;
  // The sign of a picks the sum in which r and |a| add up, so no digits cancel. One part of the
  // root is u / 2 and the other |b| / u, apart from signs.
  const bool a_positive = BcdPrimSign(&z->re) == 4;
  // u = sqrt(2 (r + a)) or sqrt(2 (r - a)).
  WideDecimal u = wr;
  if (a_positive) {
    BcdWideAdd(&u, &wa);
  } else {
    BcdWideSubtract(&u, &wa);
  }
  const WideDecimal two = WideDigit(2);
  BcdWideMultiply(&u, &two);
  BcdWideSqrt(&u);
  WideDecimal re, im;
  if (a_positive) {
    // For 3 + 4i, r is 5 and u is sqrt(16) = 4, so the root is 2 + 1i. The sign of b reaches im
    // through the division.
    re = u;
    BcdWideDivide(&re, &two);
    im = wb;
    BcdWideDivide(&im, &u);
  } else {
    // For -3 + 4i, u is again 4 and the root is 4 / 4 + (4 / 2) i = 1 + 2i. The real part must not
    // be negative, so b loses its sign in the exponent word, and im takes it over from s.
    re = wb;
    uint16_t word = Word(&re);
    BcdPrimAbsExponentWord(&word);
    SetWord(&re, word);
    BcdWideDivide(&re, &u);
    im = u;
    BcdWideDivide(&im, &two);
    if (BcdPrimSign(&s) == 2) {
      uint16_t iw = Word(&im);
      BcdPrimNegateExponentWord(&iw);
      SetWord(&im, iw);
    }
  }
  // Back to scale: the part computed from an unscaled b comes back by 10^-h.
  const bool re_from_b = !a_positive;
  DecimalNumber out_re, out_im;
  NormalizeNarrow(&re, &out_re);
  NormalizeNarrow(&im, &out_im);
  // u is too small by 10^h. Dividing a b scaled by 10^(-2h) by it leaves a part that also needs
  // 10^h, while an unscaled b gives a part too large by 10^h, hence -h.
  code = BcdScale10(&out_re, (b_unscaled && re_from_b) ? -h : h);
  if (code != 0) {
    z->re = out_re;
    return code;
  }
  code = BcdScale10(&out_im, (b_unscaled && !re_from_b) ? -h : h);
  // z is written once both parts are back to scale; on a failure just the real part changes, to
  // the failed result.
  if (code != 0) {
    z->re = out_im;
    return code;
  }
  z->re = out_re;
  z->im = out_im;
  return 0;
}
