// The normal distribution: NormPD, NormCD and InvNormCD.
#include "apps/stat/engine/sta_normal.h"

#include <initializer_list>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_log_tails.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_special.h"

using namespace sta_ops;

namespace {

// Evaluates the normal density, the probability between two bounds and the inverse of that
// probability in decimal arithmetic. Each kernel checks the inputs in a StatNormalParams record,
// writes its results back to the same record and returns 0 or an error code. The probability is
// built from error-function values of the standardized bounds over the square root of 2, the
// inverse from an upper-tail quantile scaled by sigma and shifted by mu. The by-value functions
// run a kernel on a zeroed record and copy its results out whatever code it returned.
const DecimalNumber kZero = {};

DecimalNumber C(const char* text) { return StaConstant(text); }

const DecimalNumber& Sqrt2() {
  static const DecimalNumber value = C("1.41421356237310");
  return value;
}

// The inputs a kernel reads, in order: the first failure's code.
uint16_t CheckInputs(std::initializer_list<const DecimalNumber*> inputs) {
  for (const DecimalNumber* input : inputs) {
    if (uint16_t code = StaCheckInput(*input)) return code;
  }
  return 0;
}

bool IsInfinite(const DecimalNumber& x) {
  const DecimalKind kind = BcdClassify(&x);
  return kind == kDecimalPlusInfinity || kind == kDecimalMinusInfinity;
}

// A finished bound of InvNormCD.
uint16_t FinishBound(DecimalNumber* x) {
  BcdNormalize(x);
  return StaCheckFinite(x);
}

}  // namespace

uint16_t StaNormPD(uint32_t, StatNormalParams* r) {
  if (uint16_t code = CheckInputs({&r->x, &r->sigma, &r->mu})) return code;
  if (uint16_t code = StaCheckPositive(r->sigma)) return code;
  static const DecimalNumber kSixteen = C("16");
  static const DecimalNumber kGuard = C("1E50");
  const DecimalNumber two = StaDigit(2);
  // The distance from mu is estimated with each term divided before the subtraction, so x and mu
  // of opposite sign near the end of the range do not overflow in the difference. Past the guard
  // the density is set to 0 and z is not formed at all.
  const DecimalNumber guard = Less(r->sigma, kSixteen) ? Abs(r->x / two - r->mu / two)
                                                       : Abs(r->x / r->sigma - r->mu / r->sigma);
  if (Greater(guard, kGuard)) {
    r->density = kZero;
  } else {
    static const DecimalNumber kSqrt2Pi = C("2.50662827463100");
    // The square root of 2 goes into z so that the exponent is simply -z squared. At x = mu and
    // sigma = 1, z is 0 and the density is 1 / 2.50662827 = 0.39894228.
    const DecimalNumber z = (r->x - r->mu) / (Sqrt2() * r->sigma);
    r->density = Exp(-Square(z)) / (kSqrt2Pi * r->sigma);
  }
  return StaFinishDensity(&r->density);
}

uint16_t StaNormCD(uint32_t, StatNormalParams* r) {
  // The bounds are left out of this check because they may be infinite; they are classified one by
  // one below.
  if (uint16_t code = CheckInputs({&r->sigma, &r->mu})) return code;
  if (uint16_t code = StaCheckPositive(r->sigma)) return code;
  DecimalNumber lower = r->lower;
  DecimalNumber upper = r->upper;
  bool infinite[2] = {false, false};
  int side = 0;
  for (DecimalNumber* bound : {&lower, &upper}) {
    const DecimalKind kind = BcdClassify(bound);
    if (kind == kDecimalPlusInfinity) StaSetPlusBig(bound);
    if (kind == kDecimalMinusInfinity) StaSetMinusBig(bound);
    infinite[side++] = kind == kDecimalPlusInfinity || kind == kDecimalMinusInfinity;
  }
  if (uint16_t code = StaCheckOrdered(lower, upper)) return code;

  const DecimalNumber one = StaDigit(1);
  // An infinite bound stands for itself, not for its substitute divided by sigma: with a small
  // sigma that quotient overflows, and the side's share is 0 or 1 whatever mu and sigma are.
  const auto standardize = [&](const DecimalNumber& bound, bool isInfinite) {
    if (isInfinite) return bound;
    // For sigma of 1 or more, dividing first shrinks both terms before they are subtracted; below
    // 1 it would enlarge them, so the difference is taken first.
    if (GreaterEqual(r->sigma, one)) return bound / r->sigma - r->mu / r->sigma;
    return (bound - r->mu) / r->sigma;
  };
  DecimalNumber zl = standardize(lower, infinite[0]);
  DecimalNumber zu = standardize(upper, infinite[1]);
  BcdNormalize(&zl);
  BcdNormalize(&zu);
  r->zLower = zl;
  r->zUpper = zu;
  for (DecimalNumber* z : {&r->zLower, &r->zUpper}) {
    if (IsInfinite(*z)) continue;
    if (uint16_t code = StaCheckFinite(z)) return code;
  }
  // Cleared before the calculation, so a failed range check further down returns with 0 here and
  // the standardized bounds already stored.
  r->probability = kZero;

  static const DecimalNumber kHalf = C("0.5");
  static const DecimalNumber kSixteen = C("16");
  const DecimalNumber two = StaDigit(2);
  DecimalNumber value = kZero;
  // Equal standardized bounds enclose nothing, and value stays 0.
  if (!Equal(zl, zu)) {
    const DecimalNumber a = zl / Sqrt2();
    const DecimalNumber b = zu / Sqrt2();
    // The error function of 16 differs from 1 by less than 1E-112, so an interval wholly beyond 16
    // on one side counts as empty. In standardized units that is about 22.6.
    if (!(Less(b, -kSixteen) || Greater(a, kSixteen))) {
      // One error-function value per end: erfc of the magnitude beyond 0.5, erf within.
      DecimalNumber ea, eb;
      // The strict comparison has to match the branches below: at exactly 0.5 or -0.5 the value is
      // erf, and the middle branch reads it as such.
      const bool aTail = Greater(Abs(a), kHalf);
      const bool bTail = Greater(Abs(b), kHalf);
      StaErf(aTail ? Abs(a) : a, aTail ? 1 : 0, &ea);
      StaErf(bTail ? Abs(b) : b, bTail ? 1 : 0, &eb);
      const bool bTop = GreaterEqual(b, kSixteen);
      const bool bHigh = Greater(b, kHalf);
      const bool bMiddle = GreaterEqual(b, -kHalf);  // and not bHigh
      // In every branch value is erf(b) - erf(a), twice the probability, rewritten for the form
      // each end was computed in. Subtracting two erfc values on the same side keeps the digits
      // that 1 - erfc would lose. For bounds of -1.96 and 1.96 with mu = 0 and sigma = 1, a and b
      // are -1.386 and 1.386, both erfc values are 0.05, and 2 - 0.1 = 1.9 gives 0.95.
      if (Greater(a, kHalf)) {
        value = bTop ? ea : ea - eb;
      } else if (GreaterEqual(a, -kHalf)) {
        value = bTop ? one - ea : bHigh ? one - (eb + ea) : eb - ea;
      } else if (Greater(a, -kSixteen)) {
        value = bTop ? two - ea : bHigh ? two - (eb + ea) : bMiddle ? (eb - ea) + one : eb - ea;
      } else {
        value = bTop ? two : bHigh ? two - eb : bMiddle ? eb + one : eb;
      }
    }
  }
  DecimalNumber probability = kHalf * value;

  if (IsInfinite(r->lower) || IsInfinite(r->upper)) {
    DecimalNumber big;
    StaSetPlusBig(&big);
    for (DecimalNumber* z : {&r->zLower, &r->zUpper}) {
      if (GreaterEqual(Abs(*z), big)) {
        if (Less(*z, kZero)) BcdSetMinusInfinity(z);
        else BcdSetPlusInfinity(z);
      }
    }
  }
  // The magnitude is checked, so a slightly negative rounding remainder is not refused here; the
  // signed value goes on to StaFinishProbability.
  if (uint16_t code = StaCheckProbability(Abs(probability))) return code;
  r->probability = probability;
  return StaFinishProbability(&r->probability);
}

uint16_t StaInvNormCD(uint32_t, StatNormalParams* r) {
  r->x1 = kZero;
  r->x2 = kZero;
  if (uint16_t code = CheckInputs({&r->area, &r->sigma, &r->mu})) return code;
  if (uint16_t code = StaCheckProbability(r->area)) return code;
  if (uint16_t code = StaCheckPositive(r->sigma)) return code;
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  // A tail that is neither central nor left is handled as the right tail.
  const bool central = r->tail == kStaTailCentral;
  const bool left = r->tail == kStaTailLeft;
  // y serves only to recognise the ends: 1 for an area of 1, and -1 for a one-sided area of 0.
  const DecimalNumber y = central ? r->area : two * r->area - one;

  auto setInfinite = [](DecimalNumber* x, bool plus) {
    if (plus) BcdSetPlusInfinity(x);
    else BcdSetMinusInfinity(x);
  };
  // The ends where the bounds run off to the infinities (y = 1 and the guard).
  auto toInfinity = [&] {
    if (central) {
      setInfinite(&r->x1, true);
      setInfinite(&r->x2, false);
    } else {
      setInfinite(&r->x1, left);
    }
    return uint16_t{0};
  };
  if (Equal(y, one)) return toInfinity();
  if (Equal(y, -one)) {
    if (central) {
      r->x1 = r->mu;
      r->x2 = r->mu;
    } else {
      setInfinite(&r->x1, !left);
    }
    return 0;
  }

  // w = erf's inverse of y from the quantile of the smaller tail, whose area is formed without
  // loss: erf's inverse of a y near 1 or -1 divides erf's rounding by its tiny slope there (an
  // area of 0.999999 kept nine digits on the built-in backend).
  DecimalNumber z;
  const DecimalNumber half = C("0.5");
  if (central) {
    // BcdSubtractExact works in place, hence the copy of one. A central area of 0.95 leaves 0.05
    // outside, 0.025 in each tail, and z is about 1.96.
    DecimalNumber outside = one;
    BcdSubtractExact(&outside, &r->area);
    if (uint16_t code = StaNormUpperQuantile(outside * half, &z)) return code;
  } else if (Less(r->area, half)) {
    // For the one-sided tails z has the area to its left, so an area below a half gives the
    // negated upper quantile. The right tail is mirrored at the end by subtracting d.
    if (uint16_t code = StaNormUpperQuantile(r->area, &z)) return code;
    z = -z;
  } else {
    DecimalNumber rest = one;
    BcdSubtractExact(&rest, &r->area);
    if (uint16_t code = StaNormUpperQuantile(rest, &z)) return code;
  }
  const DecimalNumber w = z / Sqrt2();
  const DecimalNumber largest = StaLargestBound();
  DecimalNumber limit = largest / Sqrt2();
  DecimalNumber t = w;
  // Compares sigma times |z| with the largest bound without forming a product that could overflow:
  // a sigma of 1 or more divides the limit, a smaller one multiplies w.
  if (GreaterEqual(r->sigma, one)) {
    limit = limit / r->sigma;
  } else {
    t = w * r->sigma;
  }
  if (GreaterEqual(Abs(t), limit)) {
    if (central) return toInfinity();
    setInfinite(&r->x1, !left);
    return 0;
  }
  const DecimalNumber d = r->sigma * z;
  const DecimalNumber m = r->mu / two;
  const DecimalNumber h = d / two;
  const DecimalNumber limit2 = largest / two;
  // The sums mu + d and mu - d are tested in halves, because the full sum could overflow before it
  // was compared.
  const bool highOff = GreaterEqual(Abs(m + h), limit2);
  const bool lowOff = GreaterEqual(Abs(m - h), limit2);
  if (left) {
    if (highOff) BcdSetPlusInfinity(&r->x1);
    else r->x1 = r->mu + d;
    return highOff ? 0 : FinishBound(&r->x1);
  }
  // With mu = 10, sigma = 2 and area 0.95, x1 is about 13.92 and x2 about 6.08: the kernel puts
  // the upper bound first. An infinite bound is a valid result and skips FinishBound.
  if (central) {
    if (highOff) {
      BcdSetPlusInfinity(&r->x1);
    } else {
      r->x1 = r->mu + d;
      if (uint16_t code = FinishBound(&r->x1)) return code;
    }
    if (lowOff) {
      BcdSetMinusInfinity(&r->x2);
      return 0;
    }
    r->x2 = r->mu - d;
    return FinishBound(&r->x2);
  }
  if (lowOff) BcdSetMinusInfinity(&r->x1);
  else r->x1 = r->mu - d;
  return lowOff ? 0 : FinishBound(&r->x1);
}

uint16_t StaNormPDValue(const DecimalNumber& x, const DecimalNumber& sigma, const DecimalNumber& mu,
                        DecimalNumber* density) {
  StatNormalParams record = {};
  record.x = x;
  record.sigma = sigma;
  record.mu = mu;
  const uint16_t code = StaNormPD(0, &record);
  *density = record.density;
  return code;
}

uint16_t StaNormCDValue(const DecimalNumber& lower, const DecimalNumber& upper, const DecimalNumber& sigma,
                        const DecimalNumber& mu, DecimalNumber* probability, DecimalNumber* zLower,
                        DecimalNumber* zUpper) {
  StatNormalParams record = {};
  record.lower = lower;
  record.upper = upper;
  record.sigma = sigma;
  record.mu = mu;
  const uint16_t code = StaNormCD(0, &record);
  *probability = record.probability;
  if (zLower != nullptr) {
    *zLower = record.zLower;
    if (zUpper != nullptr) *zUpper = record.zUpper;
  }
  return code;
}

uint16_t StaInvNormValue(int32_t tail, const DecimalNumber& area, const DecimalNumber& sigma,
                         const DecimalNumber& mu, DecimalNumber* x1, DecimalNumber* x2) {
  StatNormalParams record = {};
  record.tail = tail;
  record.area = area;
  record.sigma = sigma;
  record.mu = mu;
  const uint16_t code = StaInvNormCD(0, &record);
  *x1 = record.x1;
  // Puts the kernel's upper-first pair in ascending order. For the other tails x2 is not written,
  // and a central call without x2 gets the upper bound in x1.
  if (x2 != nullptr && tail == kStaTailCentral) {
    const bool swap = Less(record.x2, record.x1);
    *x1 = swap ? record.x2 : record.x1;
    *x2 = swap ? record.x1 : record.x2;
  }
  return code;
}
