// The decimal API's elementary functions: argument rules here, finite values on the backend.
#include "numtext/decimal_func.h"

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"
#include "numtext/decimal_wide.h"

using namespace bcd_bytes;

namespace {

using WideUnary = void (*)(WideDecimal*);

// Error arguments keep their code; undefined, TRUE and FALSE become undefined.
// True when x is settled; *kind is its kind either way.
bool Settle(DecimalNumber* x, DecimalKind* kind, uint16_t* code) {
  *kind = BcdClassify(x);
  *code = 0;
  if (*kind == kDecimalError) {
    *code = BcdGetError(x);
    return true;
  }
  if (*kind == kDecimalUndefined || *kind == kDecimalTrue || *kind == kDecimalFalse) {
    BcdSetUndefined(x);
    return true;
  }
  // Finite numbers and both infinities are left unsettled, so a caller must deal with the
  // infinities itself before it hands x to a wide primitive.
  return false;
}

// Expects a finite x, since the callers settle the other kinds first. The operation runs on the
// wide copy, and x is overwritten by the final narrowing.
void RunUnary(WideUnary op, DecimalNumber* x) {
  WideDecimal w;
  BcdPrimWiden(x, &w);
  op(&w);
  BcdPrimWideNormalize(&w);
  BcdPrimNarrow(&w, x);
}

// The sign primitive answers 1 for zero, 2 for negative and 4 for positive, so zero counts as
// neither negative nor positive.
bool IsNegative(const DecimalNumber* x) { return BcdPrimSign(x) == 2; }
bool IsZero(const DecimalNumber* x) { return BcdPrimSign(x) == 1; }

// Order of two finite numbers: -1, 0, 1.
int Order(const DecimalNumber* a, const DecimalNumber* b) {
  // BcdCompare answers 4 for greater and 2 for less. Every other answer falls through to 0, so
  // both operands must be finite or a failed comparison would read as equality.
  switch (BcdCompare(a, b)) {
    case 4: return 1;
    case 2: return -1;
    default: return 0;
  }
}

// Works on a copy, so the caller's x keeps its sign for later tests.
DecimalNumber Abs(const DecimalNumber* x) {
  DecimalNumber a = *x;
  BcdAbs(&a);
  return a;
}

DecimalNumber MinusOne() {
  DecimalNumber m = Digit(1);
  BcdNegate(&m);
  return m;
}

// Limits are compared by magnitude: at or above the limit (at = true), or above it.
bool AbsBeyond(const DecimalNumber* x, void (*limit)(DecimalNumber*), bool at) {
  // The limit arrives as a setter function, which lets one helper serve the trigonometric,
  // small-argument and large-argument limits. With at = false, a magnitude equal to the limit is
  // not beyond it.
  DecimalNumber l;
  limit(&l);
  const DecimalNumber a = Abs(x);
  const int order = Order(&a, &l);
  return at ? order >= 0 : order > 0;
}

// Overwrites x with the error and passes on what BcdSetError returns, so a caller can refuse an
// argument in a single return statement.
uint16_t NonReal(DecimalNumber* x) { return BcdSetError(kBcdNonReal, x); }

// Logarithm of x (ln or log10): negative 17, zero minus infinity, +inf stays.
uint16_t Logarithm(DecimalNumber* x, WideUnary op) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k == kDecimalMinusInfinity) return NonReal(x);
  if (k == kDecimalPlusInfinity) return 0;
  if (IsNegative(x)) return NonReal(x);
  if (IsZero(x)) {
    // The logarithm of zero counts as a result, not a failure: x becomes minus infinity and the
    // code stays 0.
    BcdSetMinusInfinity(x);
    return 0;
  }
  RunUnary(op, x);
  return 0;
}

// log of 1 + x: below -1 gives 17.
uint16_t LogarithmOnePlus(DecimalNumber* x, WideUnary op) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k == kDecimalMinusInfinity) return NonReal(x);
  if (k == kDecimalPlusInfinity) return 0;
  const DecimalNumber minus_one = MinusOne();
  // Exactly -1 passes this test, so the logarithm of zero is left to the primitive here, unlike in
  // Logarithm.
  if (Order(x, &minus_one) < 0) return NonReal(x);
  RunUnary(op, x);
  return 0;
}

// Exponential-like function: +inf stays, -inf gives at_minus_infinity (0 or -1).
uint16_t Exponential(DecimalNumber* x, WideUnary op, int at_minus_infinity) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k == kDecimalPlusInfinity) return 0;
  if (k == kDecimalMinusInfinity) {
    *x = at_minus_infinity == 0 ? Zero() : MinusOne();
    return 0;
  }
  RunUnary(op, x);
  return 0;
}

using TrigPrimitive = void (*)(WideDecimal*, AngleUnit);

uint16_t Trig(DecimalNumber* x, AngleUnit unit, TrigPrimitive op) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  // Sine, cosine and tangent have no value at an infinity, so both infinities are refused as
  // outside the domain.
  if (k != kDecimalFinite) return BcdSetError(kBcdDomain, x);
  void (*limit)(DecimalNumber*);
  switch (unit) {
    case kAngleDegrees: limit = BcdSetTrigLimitDegrees; break;
    case kAngleRadians: limit = BcdSetTrigLimitRadians; break;
    case kAngleGrads: limit = BcdSetTrigLimitGrads; break;
    // An unknown unit makes x undefined but reports code 0. Returning here also ensures that limit
    // is set before it is used below.
    default: BcdSetUndefined(x); return 0;
  }
  // The limit itself is refused, and by magnitude: in degrees both 9e9 and -9e9 give the domain
  // error.
  if (AbsBeyond(x, limit, true)) return BcdSetError(kBcdDomain, x);
  WideDecimal w;
  BcdPrimWiden(x, &w);
  op(&w, unit);
  BcdPrimWideNormalize(&w);
  BcdPrimNarrow(&w, x);
  return 0;
}

// A wide angle in grads into unit: radians x pi/200, degrees x 0.9, else unchanged.
void GradsToUnit(WideDecimal* w, AngleUnit unit) {
  // The factors match an angle in grads: 100 grads x 0.9 = 90 degrees, and 100 x pi/200 = pi/2
  // radians. Any unit other than radians or degrees keeps the grads.
  WideDecimal factor;
  if (unit == kAngleRadians) {
    BcdWideSetPiOver200(&factor);
  } else if (unit == kAngleDegrees) {
    BcdWideSetNineTenths(&factor);
  } else {
    return;
  }
  BcdPrimWideMultiply(w, &factor);
}

uint16_t InverseTrig(DecimalNumber* x, AngleUnit unit, WideUnary op) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k != kDecimalFinite) return NonReal(x);
  const DecimalNumber one = Digit(1);
  const DecimalNumber magnitude = Abs(x);
  // Magnitudes of exactly 1 are accepted; anything larger has no real arc sine or arc cosine.
  if (Order(&magnitude, &one) > 0) return NonReal(x);
  WideDecimal w;
  BcdPrimWiden(x, &w);
  op(&w);
  // The conversion comes before narrowing, so the multiplication by the factor still happens in
  // wide precision.
  GradsToUnit(&w, unit);
  BcdPrimWideNormalize(&w);
  BcdPrimNarrow(&w, x);
  return 0;
}

// Quarter turn in unit for the arc tangent of an infinity: pi/2, 90 or 100.
void QuarterTurn(WideDecimal* w, AngleUnit unit) {
  if (unit == kAngleRadians) {
    DecimalNumber half_pi;
    // The radian value starts from a DecimalNumber constant, so widening it adds no further digits
    // of pi.
    BcdSetHalfPi(&half_pi);
    BcdPrimWiden(&half_pi, w);
  } else if (unit == kAngleDegrees) {
    // 9 x 10^1 = 90 degrees; the branch below builds 1 x 10^2 = 100 grads the same way.
    BcdWideFromDigit(w, 9);
    BcdPrimWideScale10(w, 1);
  } else {
    BcdWideFromDigit(w, 1);
    BcdPrimWideScale10(w, 2);
  }
}

// Hyperbolic function with a small-argument slot for |x| <= 10^-7.
uint16_t SmallOrGeneral(DecimalNumber* x, WideUnary general, WideUnary small) {
  // The comparison is strict, so an argument of exactly the limit still takes the small-argument
  // primitive.
  RunUnary(AbsBeyond(x, BcdSetSmallArgLimit, false) ? general : small, x);
  return 0;
}

// The factor of an angle conversion, made in wide precision: num / den.
void WideRatio(WideDecimal* factor, const WideDecimal* num, const WideDecimal* den) {
  // The division works in place, so num is copied first and stays unchanged.
  Copy(factor, num);
  BcdPrimWideDivide(factor, den);
}

uint16_t MultiplyByFactor(DecimalNumber* x, const WideDecimal* factor) {
  WideDecimal w;
  BcdPrimWiden(x, &w);
  BcdPrimWideMultiply(&w, factor);
  BcdPrimWideNormalize(&w);
  BcdPrimNarrow(&w, x);
  return 0;
}

bool HasFraction(const DecimalNumber* x) {
  WideDecimal w;
  BcdPrimWiden(x, &w);
  BcdPrimWideFracPart(&w);
  return BcdPrimWideSign(&w) != 1;
}

}  // namespace

uint16_t BcdSqrt(DecimalNumber* x) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k == kDecimalMinusInfinity) return NonReal(x);
  if (k == kDecimalPlusInfinity) return 0;
  if (IsNegative(x)) return NonReal(x);
  RunUnary(BcdPrimWideSqrt, x);
  return 0;
}

uint16_t BcdLn(DecimalNumber* x) { return Logarithm(x, BcdPrimWideLn); }
uint16_t BcdLog10(DecimalNumber* x) { return Logarithm(x, BcdPrimWideLog10); }
uint16_t BcdLnOnePlus(DecimalNumber* x) { return LogarithmOnePlus(x, BcdPrimWideLnOnePlus); }
uint16_t BcdLog10OnePlus(DecimalNumber* x) { return LogarithmOnePlus(x, BcdPrimWideLog10OnePlus); }
uint16_t BcdExp(DecimalNumber* x) { return Exponential(x, BcdPrimWideExp, 0); }
uint16_t BcdPow10(DecimalNumber* x) { return Exponential(x, BcdPrimWidePow10, 0); }

uint16_t BcdPow10MinusOne(DecimalNumber* x) {
  // 10^0 - 1 is 0, so a zero argument is already its own result and skips the primitive.
  if (BcdClassify(x) == kDecimalFinite && IsZero(x)) return 0;
  return Exponential(x, BcdPrimWidePow10MinusOne, -1);
}

uint16_t BcdSin(DecimalNumber* x, AngleUnit unit) { return Trig(x, unit, BcdPrimWideSin); }
uint16_t BcdCos(DecimalNumber* x, AngleUnit unit) { return Trig(x, unit, BcdPrimWideCos); }
uint16_t BcdTan(DecimalNumber* x, AngleUnit unit) { return Trig(x, unit, BcdPrimWideTan); }
uint16_t BcdAsin(DecimalNumber* x, AngleUnit unit) { return InverseTrig(x, unit, BcdPrimWideAsin); }
uint16_t BcdAcos(DecimalNumber* x, AngleUnit unit) { return InverseTrig(x, unit, BcdPrimWideAcos); }

uint16_t BcdAtan(DecimalNumber* x, AngleUnit unit) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  WideDecimal w;
  if (k == kDecimalFinite) {
    BcdPrimWiden(x, &w);
    BcdPrimWideAtan(&w);
    GradsToUnit(&w, unit);
    BcdPrimWideNormalize(&w);
    BcdPrimNarrow(&w, x);
    return 0;
  }
  // Only the infinities reach this point. The quarter turn is built positive and negated
  // afterwards for minus infinity, giving for example -90 degrees.
  QuarterTurn(&w, unit);
  BcdPrimNarrow(&w, x);
  if (k == kDecimalMinusInfinity) BcdNegate(x);
  return 0;
}

uint16_t BcdSinh(DecimalNumber* x) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  // The hyperbolic sine of an infinity is the same infinity, so x already holds the result.
  if (k != kDecimalFinite) return 0;
  return SmallOrGeneral(x, BcdPrimWideSinh, BcdPrimWideSinhSmall);
}

uint16_t BcdCosh(DecimalNumber* x) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  // The hyperbolic cosine is even, so both infinities lead to plus infinity.
  if (k != kDecimalFinite) {
    BcdSetPlusInfinity(x);
    return 0;
  }
  RunUnary(BcdPrimWideCosh, x);
  return 0;
}

uint16_t BcdTanh(DecimalNumber* x) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k != kDecimalFinite) {
    *x = k == kDecimalPlusInfinity ? Digit(1) : MinusOne();
    return 0;
  }
  return SmallOrGeneral(x, BcdPrimWideTanh, BcdPrimWideTanhSmall);
}

uint16_t BcdAsinh(DecimalNumber* x) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k != kDecimalFinite) return 0;
  if (AbsBeyond(x, BcdSetLargeArgLimit, true)) return BcdSetError(kBcdDomain, x);
  return SmallOrGeneral(x, BcdPrimWideAsinh, BcdPrimWideAsinhSmall);
}

uint16_t BcdAcosh(DecimalNumber* x) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k == kDecimalPlusInfinity) return 0;
  if (k == kDecimalMinusInfinity) return NonReal(x);
  DecimalNumber limit;
  BcdSetLargeArgLimit(&limit);
  // A signed comparison is enough here, because negative arguments fall to the test against 1
  // below.
  if (Order(x, &limit) >= 0) return BcdSetError(kBcdDomain, x);
  const DecimalNumber one = Digit(1);
  if (Order(x, &one) < 0) return NonReal(x);
  RunUnary(BcdPrimWideAcosh, x);
  return 0;
}

uint16_t BcdAtanh(DecimalNumber* x) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k != kDecimalFinite) return NonReal(x);
  const DecimalNumber one = Digit(1);
  const DecimalNumber a = Abs(x);
  const int order = Order(&a, &one);
  if (order > 0) return NonReal(x);
  // At 1 and -1 the function has its poles, so the result is the infinity with the sign of x and
  // code 0. The magnitude was taken from a copy, which leaves that sign readable.
  if (order == 0) {
    if (IsNegative(x)) {
      BcdSetMinusInfinity(x);
    } else {
      BcdSetPlusInfinity(x);
    }
    return 0;
  }
  return SmallOrGeneral(x, BcdPrimWideAtanh, BcdPrimWideAtanhSmall);
}

uint16_t BcdDegreesToUnit(DecimalNumber* x, AngleUnit unit) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  // Infinities are returned unchanged whatever the unit, since scaling by a positive factor would
  // not alter them.
  if (k != kDecimalFinite || unit == kAngleDegrees) return 0;
  WideDecimal factor, num, den;
  if (unit == kAngleRadians) {
    BcdWideSetPi(&num);
    BcdWideSet180(&den);
  } else if (unit == kAngleGrads) {
    // 10/9 grads to the degree: 90 degrees become 100 grads.
    num = WideDigit(10);
    den = WideDigit(9);
  } else {
    BcdSetUndefined(x);
    return 0;
  }
  WideRatio(&factor, &num, &den);
  return MultiplyByFactor(x, &factor);
}

uint16_t BcdRadiansToUnit(DecimalNumber* x, AngleUnit unit) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k != kDecimalFinite || unit == kAngleRadians) return 0;
  WideDecimal factor, num, den;
  // Pi is the divisor for both target units: 180/pi for degrees, 200/pi for grads.
  BcdWideSetPi(&den);
  if (unit == kAngleDegrees) {
    BcdWideSet180(&num);
  } else if (unit == kAngleGrads) {
    BcdWideSet200(&num);
  } else {
    BcdSetUndefined(x);
    return 0;
  }
  WideRatio(&factor, &num, &den);
  return MultiplyByFactor(x, &factor);
}

uint16_t BcdScale10(DecimalNumber* x, int32_t n) {
  DecimalKind k;
  uint16_t code;
  if (Settle(x, &k, &code)) return code;
  if (k != kDecimalFinite) return BcdSetError(kBcdIncorrectArgument, x);
  // Zero has to leave before the range tests, or a large n would turn it into an infinity.
  if (IsZero(x)) return 0;
  if (n >= 1999) {
    if (IsNegative(x)) {
      BcdSetMinusInfinity(x);
    } else {
      BcdSetPlusInfinity(x);
    }
    return 0;
  }
  if (n < -1998) {
    BcdSetZero(x);
    return 0;
  }
  // The two range tests leave n between -1998 and 1998, which int16_t can hold, so the cast loses
  // nothing.
  return BcdPrimScale10(x, static_cast<int16_t>(n));
}

uint16_t BcdPower(DecimalNumber* a, const DecimalNumber* b) {
  const DecimalKind ka = BcdClassify(a), kb = BcdClassify(b);
  // An error in a takes precedence; an error in b is copied into a, because a is where the caller
  // finds the result.
  if (ka == kDecimalError) return BcdGetError(a);
  if (kb == kDecimalError) {
    Copy(a, b);
    return BcdGetError(a);
  }
  auto special = [](DecimalKind k) { return k == kDecimalUndefined || k == kDecimalTrue || k == kDecimalFalse; };
  if (special(ka) || special(kb)) {
    BcdSetUndefined(a);
    return 0;
  }
  const DecimalNumber one = Digit(1), minus_one = MinusOne();
  if (ka == kDecimalFinite && kb == kDecimalFinite) {
    if (!IsZero(a)) {
      if (IsZero(b)) {
        *a = one;
      } else if (IsNegative(a) && HasFraction(b)) {
        // A negative base needs a whole exponent: -8 to the power 0.5 is refused, while -8 to the
        // power 3 goes on to the primitive.
        return BcdSetError(kBcdDomain, a);
      } else {
        WideDecimal wa, wb;
        BcdPrimWiden(a, &wa);
        BcdPrimWiden(b, &wb);
        BcdPrimWidePower(&wa, &wb);
        BcdPrimWideNormalize(&wa);
        BcdPrimNarrow(&wa, a);
      }
    } else if (IsNegative(b) || IsZero(b)) {
      // Zero to the power zero or to a negative power is undefined. For a positive exponent no
      // branch is taken and a keeps its zero, which is the result.
      BcdSetUndefined(a);
    }
    return 0;
  }
  if (ka == kDecimalFinite) {
    // Comparing with 1 and -1 sorts the base into the ranges that decide what an infinite exponent
    // does.
    const int to_one = Order(a, &one), to_minus_one = Order(a, &minus_one);
    // For exponent plus infinity, 2 grows to plus infinity, 0.5 and -0.5 shrink to zero, and -1 or
    // -2 is undefined because its powers keep changing sign.
    if (kb == kDecimalPlusInfinity) {
      if (to_one == 0) {
        *a = one;
      } else if (to_one > 0) {
        BcdSetPlusInfinity(a);
      } else if (to_minus_one > 0) {
        BcdSetZero(a);
      } else {
        BcdSetUndefined(a);
      }
    } else {
      // For exponent minus infinity the ranges swap: 2 and -2 go to zero, 0.5 to plus infinity,
      // while 0, -0.5 and -1 are undefined.
      if (to_one == 0) {
        *a = one;
      } else if (to_one > 0 || to_minus_one < 0) {
        BcdSetZero(a);
      } else if (!IsNegative(a) && !IsZero(a)) {
        BcdSetPlusInfinity(a);
      } else {
        BcdSetUndefined(a);
      }
    }
    return 0;
  }
  // Plus infinity to the power zero is 1, to a positive power or plus infinity it stays, and to a
  // negative power or minus infinity it becomes zero.
  if (ka == kDecimalPlusInfinity) {
    if (kb == kDecimalFinite && IsZero(b)) {
      *a = one;
    } else if (kb == kDecimalPlusInfinity || (kb == kDecimalFinite && !IsNegative(b))) {
      BcdSetPlusInfinity(a);
    } else {
      BcdSetZero(a);
    }
    return 0;
  }
  // a is minus infinity.
  if (kb == kDecimalMinusInfinity) {
    BcdSetZero(a);
  } else if (kb == kDecimalPlusInfinity) {
    BcdSetUndefined(a);
  } else if (IsZero(b)) {
    *a = one;
  } else if (IsNegative(b)) {
    BcdSetZero(a);
  } else {
    // For a positive finite b, the sign of the result is taken from (-1)^b: b = 3 gives -1 and so
    // minus infinity, b = 2 gives plus infinity, and b = 0.5 brings back the domain error. The
    // inner call has two finite operands, so it does not recurse further.
    DecimalNumber sign = minus_one;
    const uint16_t code = BcdPower(&sign, b);
    if (code != 0 || BcdClassify(&sign) == kDecimalError) {
      Copy(a, &sign);
      return BcdGetError(a);
    }
    if (IsZero(&sign)) {
      BcdSetZero(a);
    } else if (IsNegative(&sign)) {
      BcdSetMinusInfinity(a);
    } else {
      BcdSetPlusInfinity(a);
    }
  }
  return 0;
}

uint16_t BcdMod(DecimalNumber* a, const DecimalNumber* b) {
  const DecimalKind ka = BcdClassify(a), kb = BcdClassify(b);
  if (ka == kDecimalError) return BcdGetError(a);
  if (kb == kDecimalError) {
    Copy(a, b);
    return BcdGetError(a);
  }
  if (ka != kDecimalFinite || kb != kDecimalFinite || IsZero(b)) {
    BcdSetUndefined(a);
    return 0;
  }
  // A zero dividend returns before the whole-number test, so 0 with divisor 2.5 gives 0 and no
  // domain error.
  if (IsZero(a)) return 0;
  if (HasFraction(a) || HasFraction(b)) return BcdSetError(kBcdDomain, a);
  DecimalNumber bound = Digit(1);
  BcdScale10(&bound, 23);
  const DecimalNumber abs_a = Abs(a), abs_b = Abs(b);
  if (Order(&abs_a, &bound) >= 0 || Order(&abs_b, &bound) >= 0) return BcdSetError(kBcdDomain, a);
  WideDecimal wa, wb, q;
  BcdPrimWiden(a, &wa);
  BcdPrimWiden(b, &wb);
  // q becomes the quotient while wa keeps the dividend, which the subtraction below still needs.
  Copy(&q, &wa);
  BcdPrimWideDivide(&q, &wb);
  if (BcdPrimWideClassify(&q) != kDecimalFinite) {
    BcdPrimNarrow(&q, a);
    return BcdPrimWideErrorCode(&q);
  }
  // The remainder is a - trunc(a / b) x b. For -7 and 3 the quotient -2.33... is cut to -2, the
  // product is -6, and -7 - (-6) leaves -1, with the sign of a.
  BcdPrimWideIntPart(&q);
  BcdPrimWideMultiply(&q, &wb);
  BcdPrimWideSubtract(&wa, &q);
  BcdPrimWideNormalize(&wa);
  BcdPrimNarrow(&wa, a);
  return 0;
}

// Leaves w wide and not normalized; BcdAngleOfPoint normalizes and narrows it afterwards.
uint16_t BcdWideAtanInUnit(WideDecimal* w, AngleUnit unit) {
  switch (BcdPrimWideClassify(w)) {
    case kDecimalFinite:
      BcdPrimWideAtan(w);
      GradsToUnit(w, unit);
      return 0;
    case kDecimalPlusInfinity: QuarterTurn(w, unit); return 0;
    case kDecimalMinusInfinity: {
      QuarterTurn(w, unit);
      // The number is negated through its exponent word alone: the word is read, its sign flipped
      // and the word written back, with the digits untouched.
      uint16_t word = Word(w);
      BcdPrimNegateExponentWord(&word);
      SetWord(w, word);
      return 0;
    }
    case kDecimalError: return BcdPrimWideErrorCode(w);
    default: BcdWideSetUndefined(w); return 0;
  }
}

uint16_t BcdAngleOfPoint(DecimalNumber* x, DecimalNumber* y, AngleUnit unit) {
  const DecimalKind kx = BcdClassify(x), ky = BcdClassify(y);
  if (kx == kDecimalError) return BcdGetError(x);
  if (ky == kDecimalError) {
    Copy(x, y);
    return BcdGetError(x);
  }
  auto infinite = [](DecimalKind k) { return k == kDecimalPlusInfinity || k == kDecimalMinusInfinity; };
  const bool x_usable = kx == kDecimalFinite || infinite(kx);
  const bool y_usable = ky == kDecimalFinite || infinite(ky);
  // Two infinities give no definite direction, and neither does the origin, so both cases are
  // undefined with code 0.
  if (!x_usable || !y_usable || (infinite(kx) && infinite(ky)) ||
      (kx == kDecimalFinite && ky == kDecimalFinite && IsZero(x) && IsZero(y))) {
    BcdSetUndefined(x);
    return 0;
  }
  // The half turn: 180 degrees, the 15-digit pi, or 200 grads (any other unit).
  DecimalNumber half;
  if (unit == kAngleRadians) {
    BcdSetPi(&half);
  } else {
    WideDecimal w;
    if (unit == kAngleDegrees) {
      BcdWideSet180(&w);
    } else {
      BcdWideSet200(&w);
    }
    BcdPrimNarrow(&w, &half);
  }
  const bool x_positive = BcdPrimSign(x) == 4;
  // On the horizontal axis the angle is 0 to the right and a half turn to the left. x cannot be
  // zero here, since the origin has been handled above.
  if (ky == kDecimalFinite && IsZero(y)) {
    *x = x_positive ? Zero() : half;
    return 0;
  }
  WideDecimal quarter, two = WideDigit(2);
  BcdPrimWiden(&half, &quarter);
  BcdPrimWideDivide(&quarter, &two);
  // On the vertical axis there is no quotient to form, so the angle is the signum of y times a
  // quarter turn: y = -5 in degrees gives -90.
  if (kx == kDecimalFinite && IsZero(x)) {
    BcdSignum(y);
    WideDecimal w;
    BcdPrimWiden(y, &w);
    BcdPrimWideMultiply(&w, &quarter);
    BcdPrimWideNormalize(&w);
    BcdPrimNarrow(&w, x);
    return 0;
  }
  WideDecimal t, wx;
  BcdPrimWiden(y, &t);
  BcdPrimWiden(x, &wx);
  BcdWideDivide(&t, &wx);
  DecimalNumber angle;
  // When the quotient comes out undefined, the angle is taken as a quarter turn signed by the
  // product of both signums, in place of an arc tangent.
  if (BcdPrimWideClassify(&t) == kDecimalUndefined) {
    BcdSignum(y);
    BcdSignum(x);
    WideDecimal w;
    BcdPrimWiden(y, &w);
    BcdPrimWiden(x, &wx);
    BcdPrimWideMultiply(&w, &wx);
    BcdPrimWideMultiply(&w, &quarter);
    BcdPrimWideNormalize(&w);
    BcdPrimNarrow(&w, &angle);
  } else {
    // The quotient is saved before the arc tangent overwrites t, because the test for 1 and -1
    // below needs it.
    DecimalNumber ratio;
    BcdPrimNarrow(&t, &ratio);
    const DecimalNumber one = Digit(1), minus_one = MinusOne();
    BcdWideAtanInUnit(&t, unit);
    BcdPrimWideNormalize(&t);
    BcdPrimNarrow(&t, &angle);
    // On the diagonals in radians, the stored quarter-pi constant replaces the computed arc
    // tangent, so a point such as (2, 2) gets exactly that constant.
    if (unit == kAngleRadians && BcdClassify(&ratio) == kDecimalFinite) {
      if (Order(&ratio, &one) == 0) BcdSetQuarterPi(&angle);
      if (Order(&ratio, &minus_one) == 0) {
        BcdSetQuarterPi(&angle);
        BcdNegate(&angle);
      }
    }
  }
  // To the right of the vertical axis, the arc tangent of y / x is already the angle of the point.
  if (x_positive) {
    *x = angle;
    return 0;
  }
  // To the left, y / x cannot tell opposite points apart, so a half turn with the sign of y is
  // added. In degrees, (-1, 1) gives -45 + 180 = 135 and (-1, -1) gives 45 - 180 = -135.
  BcdSignum(y);
  BcdMultiply(y, &half);
  *x = *y;
  return BcdAdd(x, &angle);
}
