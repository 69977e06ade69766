// The F distribution.
#include "apps/stat/engine/sta_f.h"

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_log_tails.h"
#include "apps/stat/engine/sta_normal_plot.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_search.h"
#include "apps/stat/engine/sta_special.h"

using namespace sta_ops;

namespace {

const DecimalNumber kZero = {};

DecimalNumber C(const char* text) { return StaConstant(text); }

uint16_t CheckDegrees(const DecimalNumber& n, const DecimalNumber& d) {
  for (const DecimalNumber* df : {&n, &d}) {
    if (uint16_t code = StaCheckInput(*df)) return code;
  }
  if (uint16_t code = StaCheckPositiveInteger(n)) return code;
  return StaCheckPositiveInteger(d);
}

// Paulson's approximation of the x with P(F > x) = area: the cube roots of F scaled by their
// Wilson-Hilferty means and variances are nearly normal, which gives a quadratic in x^(1/3).
// 1 where the quadratic has no fitting root (a large bound with few denominator degrees).
DecimalNumber PaulsonStart(const DecimalNumber& area, const DecimalNumber& n, const DecimalNumber& d) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber nine = StaDigit(9);
  DecimalNumber z;
  StaNormQuantileApprox(area, one - area, &z);
  const DecimalNumber c1 = StaDigit(2) / (nine * d);
  const DecimalNumber c2 = StaDigit(2) / (nine * n);
  const DecimalNumber a = one - c1;
  const DecimalNumber b = one - c2;
  const DecimalNumber z2 = z * z;
  const DecimalNumber qa = a * a - z2 * c1;
  const DecimalNumber qb = a * b;
  const DecimalNumber disc = qb * qb - qa * (b * b - z2 * c2);
  if (!Greater(qa, kZero) || Less(disc, kZero)) return one;
  const DecimalNumber root = Sqrt(disc);
  const DecimalNumber y = (Less(z, kZero) ? qb - root : qb + root) / qa;
  if (!Greater(y, kZero)) return one;
  return y * y * y;
}

}  // namespace

uint16_t StaFPD(uint32_t, StatFParams* r) {
  if (uint16_t code = StaCheckInput(r->x)) return code;
  if (uint16_t code = CheckDegrees(r->n, r->d)) return code;
  static const DecimalNumber kLimit = C("1E10");
  if (GreaterEqual(r->n, kLimit) || GreaterEqual(r->d, kLimit)) return kStaCalculation;
  if (LessEqual(r->x, kZero) || GreaterEqual(r->x, kLimit)) {
    r->density = kZero;
    return 0;
  }
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber a = r->n / two;
  const DecimalNumber b = r->d / two;
  // w^a (1 - w)^b / (x B(a, b)) with w = n x/(n x + d): a b/(a + b) times the binomial density
  // of a in a + b at w, over x. The logarithmic form added terms of the size of a and b
  // around ln B(a, b) and kept ten digits near 200 degrees of freedom.
  const DecimalNumber nx = r->n * r->x;
  const DecimalNumber total = nx + r->d;
  const DecimalNumber sum = a + b;
  DecimalNumber density;
  StaBinomialDensity(a, sum, nx / total, r->d / total, &density);
  r->density = a * b / sum * density / r->x;
  return StaFinishDensity(&r->density);
}

uint16_t StaFCD(uint32_t, StatFParams* r) {
  if (uint16_t code = CheckDegrees(r->n, r->d)) return code;
  static const DecimalNumber kLimit = C("2E6");
  if (Greater(r->n, kLimit) || Greater(r->d, kLimit)) return kStaCalculation;
  r->probability = kZero;
  DecimalNumber lower = r->lower;
  DecimalNumber upper = r->upper;
  if (!Less(lower, upper)) return Equal(lower, upper) ? 0 : kStaDomain;
  if (LessEqual(upper, kZero)) return 0;
  if (Less(lower, kZero)) lower = kZero;
  for (DecimalNumber* bound : {&lower, &upper}) {
    const DecimalKind kind = BcdClassify(bound);
    if (kind == kDecimalPlusInfinity) StaSetPlusBig(bound);
    if (kind == kDecimalMinusInfinity) StaSetMinusBig(bound);
  }
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber rho = r->n / r->d;
  const DecimalNumber largest = StaLargestBound();
  DecimalNumber tail[2], cumulative[2];
  const DecimalNumber* bounds[2] = {&lower, &upper};
  for (int k = 0; k < 2; ++k) {
    const DecimalNumber& b = *bounds[k];
    DecimalNumber x = kZero;
    DecimalNumber y = one;
    if (LessEqual(b, one) || LessEqual(rho, largest / b)) {
      x = one / (one + rho * b);
      y = rho * b / (one + rho * b);
    }
    if (uint16_t code = StaBetaI(r->d / two, r->n / two, x, y, &tail[k], &cumulative[k])) return code;
  }
  const DecimalNumber value = Greater(tail[0], C("0.5")) ? cumulative[1] - cumulative[0] : tail[0] - tail[1];
  if (uint16_t code = StaCheckProbability(value)) return code;
  r->probability = value;
  return StaFinishProbability(&r->probability);
}

uint16_t StaFPDValue(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& d, DecimalNumber* density) {
  StatFParams record = {};
  record.x = x;
  record.n = n;
  record.d = d;
  const uint16_t code = StaFPD(0, &record);
  *density = record.density;
  return code;
}

uint16_t StaFCDValue(const DecimalNumber& lower, const DecimalNumber& upper, const DecimalNumber& n,
                     const DecimalNumber& d, DecimalNumber* probability) {
  StatFParams record = {};
  record.lower = lower;
  record.upper = upper;
  record.n = n;
  record.d = d;
  const uint16_t code = StaFCD(0, &record);
  *probability = record.probability;
  return code;
}

uint16_t StaFRatioPValue(const DecimalNumber& numerator, const DecimalNumber& n, const DecimalNumber& denominator,
                         const DecimalNumber& d, DecimalNumber* ratio, DecimalNumber* p) {
  static const DecimalNumber kTop = C("9.99E99");
  const DecimalNumber one = StaDigit(1);
  if (IsZero(numerator)) {
    if (IsZero(denominator)) return BcdSetError(kStaCalculation, p);
    *ratio = kZero;
    *p = one;
    return 0;
  }
  if (Less(denominator, one) && Greater(numerator, denominator * kTop)) {
    *ratio = kTop;
    *p = kZero;
    return 0;
  }
  *ratio = numerator / denominator;
  if (BcdClassify(ratio) == kDecimalError) return BcdSetError(kStaCalculation, p);
  StatFParams record = {};
  record.angleUnit = 1;
  record.lower = *ratio;
  record.upper = kTop;
  record.n = n;
  record.d = d;
  if (uint16_t code = StaFCD(0, &record)) return BcdSetError(code, p);
  *p = record.probability;
  return StaResultCode(p);
}

uint16_t StaInvFCD(const DecimalNumber& area, const DecimalNumber& n, const DecimalNumber& d, DecimalNumber* out) {
  if (uint16_t code = CheckDegrees(n, d)) return code;
  uint16_t code = 0;
  const int ends = StaInvTailEnds(area, out, &code);
  if (ends <= 0) return ends < 0 ? code : 0;
  if (uint16_t failed = StaCheckInput(area)) return failed;
  // Degrees of freedom the cumulative function refuses.
  static const DecimalNumber kDfLimit = C("2E6");
  if (Greater(n, kDfLimit) || Greater(d, kDfLimit)) return kStaCalculation;
  // Halley steps on the smaller tail, computed as itself, from Paulson's start; a quantile
  // beyond 1E29 is left to the approximation below, as the bracketing by powers of ten left it.
  static const DecimalNumber kCap = C("1E29");
  StaFTailSetup setup;
  if (uint16_t failed = StaFTailPrepare(n, d, &setup)) return failed;
  const bool lowerTail = Greater(area, C("0.5"));
  DecimalNumber target = area;
  if (lowerTail) {
    target = StaDigit(1);
    BcdSubtractExact(&target, &area);
  }
  bool ranOut = false;
  code = StaSolveLogTail(
      [&setup, lowerTail](const DecimalNumber& x, StaLogTail* t) { return StaFLogTail(setup, x, !lowerTail, t); },
      lowerTail, Ln(target), PaulsonStart(area, n, d), kCap, out, &ranOut);
  if (!ranOut) return code;

  // The bracketing ran out: an approximation, on the smaller degrees of freedom first.
  const DecimalNumber one = StaDigit(1);
  const bool exchanged = Greater(n, d);
  const DecimalNumber nn = exchanged ? d : n;
  const DecimalNumber dd = exchanged ? n : d;
  const DecimalNumber a = exchanged ? one - area : area;
  // An area too small for 1 - area to hold (it rounds to 1, or keeps a chopped remnant of the
  // area) leaves nothing to approximate from: refused, as the reciprocal of 0 would be.
  static const DecimalNumber kKept = C("1E-3");
  if (exchanged && Greater(Abs((one - a) - area), kKept * area)) return BcdSetError(kStaCalculation, out);
  DecimalNumber result;
  if (Equal(nn, one)) {
    DecimalNumber t;
    if (uint16_t failed = StaInvTCD(a / StaDigit(2), dd, &t)) return BcdSetError(failed, out);
    result = t * t;
  } else {
    DecimalNumber c;
    if (uint16_t failed = StaInvChiCD(a, nn, &c)) return BcdSetError(failed, out);
    const DecimalNumber m = nn - StaDigit(2);
    const DecimalNumber s = one + (c - m) / (StaDigit(2) * dd) +
                            (StaDigit(4) * c * c - C("11") * m * c + (StaDigit(7) * nn - StaDigit(10)) * m) /
                                (C("24") * dd * dd) +
                            (StaDigit(2) * c * c * c - StaDigit(10) * m * c * c + (C("17") * nn - C("26")) * m * c -
                             m * m * (StaDigit(9) * nn - StaDigit(6))) /
                                (C("48") * dd * dd * dd);
    result = c / nn * s;
  }
  // An approximation that breaks down (a reciprocal of 0 when the exchanged area rounds to
  // 1) must not hand out an undefined value as a success.
  *out = exchanged ? one / result : result;
  BcdNormalize(out);
  return StaCheckFinite(out);
}
