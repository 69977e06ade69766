// The chi-square and t distributions.
#include "apps/stat/engine/sta_chi_t.h"

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_log_tails.h"
#include "apps/stat/engine/sta_normal_plot.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_search.h"
#include "apps/stat/engine/sta_special.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

using namespace sta_ops;

namespace {

const DecimalNumber kZero = {};

#define C(text) STA_CONSTANT(text)

DecimalNumber Pi() {
  DecimalNumber pi;
  BcdSetPi(&pi);
  return pi;
}

DecimalNumber Trig(uint16_t (*f)(DecimalNumber*, AngleUnit), DecimalNumber x) {
  f(&x, kAngleRadians);
  return x;
}

// An error code written into out and answered.
uint16_t Fail(uint16_t code, DecimalNumber* out) {
  if (BcdGetError(out) != code) BcdSetError(code, out);
  return StaResultCode(out);
}

uint16_t Settle(DecimalNumber* out, const DecimalNumber& value) {
  *out = value;
  return StaResultCode(out);
}

// 1 - area without loss: the built-in backend would form it on doubles, which carry an area's
// decimal digits only to about 1E-16, so that an area near 1 would leave few right digits.
DecimalNumber Complement(const DecimalNumber& area) {
  DecimalNumber one = StaDigit(1);
  BcdSubtractExact(&one, &area);
  return one;
}

}  // namespace

// ---------------------------------------------------------------------------
// Chi-square

uint16_t StaChiPD(uint32_t, StatChiParams* r) {
  if (uint16_t code = StaCheckInput(r->x)) return code;
  if (uint16_t code = StaCheckInput(r->df)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->df)) return code;
  if (LessEqual(r->x, kZero)) {
    r->density = kZero;
    return 0;
  }
  const DecimalNumber h = r->df / StaDigit(2);
  if (GreaterEqual(h, StaDigit(1))) {
    // (x/2)^(h-1) e^(-x/2) / (2 Gamma(h)): half the Poisson density of h - 1 at x/2, whose
    // digits do not hang on ln Gamma(h) cancelling terms of the size of h.
    StaPoissonDensity(h - StaDigit(1), r->x / StaDigit(2), &r->density);
    r->density = r->density / StaDigit(2);
    return StaFinishDensity(&r->density);
  }
  DecimalNumber lnGamma;
  StaLnGamma(h, &lnGamma);
  static const DecimalNumber kLn2 = C("0.693147180559945");
  r->density = Exp(-(h * kLn2) + (h - StaDigit(1)) * Ln(r->x) - r->x / StaDigit(2) - lnGamma);
  return StaFinishDensity(&r->density);
}

uint16_t StaChiCD(uint32_t, StatChiParams* r) {
  if (uint16_t code = StaCheckInput(r->df)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->df)) return code;
  static const DecimalNumber kDfLimit = C("1E16");
  static const DecimalNumber kBig = C("1E50");
  if (GreaterEqual(r->df, kDfLimit)) return kStaCalculation;
  DecimalNumber lower = r->lower;
  DecimalNumber upper = r->upper;
  for (DecimalNumber* bound : {&lower, &upper}) {
    const DecimalKind kind = BcdClassify(bound);
    if (kind == kDecimalPlusInfinity) *bound = kBig;
    if (kind == kDecimalMinusInfinity) *bound = -kBig;
  }
  if (uint16_t code = StaCheckBounds(lower, upper)) return code;
  if (Less(lower, kZero)) {
    if (Less(upper, kZero)) {
      r->probability = kZero;
      return 0;
    }
    lower = kZero;
  }
  if (GreaterEqual(lower, kDfLimit) && GreaterEqual(upper, kDfLimit)) return kStaCalculation;
  if (Equal(lower, upper)) {
    r->probability = kZero;
    return 0;
  }
  const DecimalNumber h = r->df / StaDigit(2);
  auto cumulative = [&](const DecimalNumber& b) {
    if (IsZero(b)) return kZero;
    if (GreaterEqual(b, kDfLimit)) return StaDigit(1);
    DecimalNumber p;
    StaGammaP(h, b / StaDigit(2), &p);
    return p;
  };
  // Above the mean the difference of the upper tails, each computed as itself: 1 less the
  // cumulative value kept only the absolute digits of a small p-value.
  auto tail = [&](const DecimalNumber& b) {
    if (GreaterEqual(b, kDfLimit)) return kZero;
    DecimalNumber q;
    StaGammaQ(h, b / StaDigit(2), &q);
    return q;
  };
  r->probability = GreaterEqual(lower, r->df) ? tail(lower) - tail(upper) : cumulative(upper) - cumulative(lower);
  if (Greater(r->probability, StaDigit(1))) return kStaCalculation;
  return StaFinishProbability(&r->probability);
}

uint16_t StaChiPDValue(const DecimalNumber& x, const DecimalNumber& df, DecimalNumber* density) {
  StatChiParams record = {};
  record.x = x;
  record.df = df;
  const uint16_t code = StaChiPD(0, &record);
  *density = record.density;
  return code;
}

uint16_t StaChiCDValue(const DecimalNumber& lower, const DecimalNumber& upper, const DecimalNumber& df,
                       DecimalNumber* probability) {
  StatChiParams record = {};
  record.lower = lower;
  record.upper = upper;
  record.df = df;
  const uint16_t code = StaChiCD(0, &record);
  *probability = record.probability;
  return code;
}

namespace {

// The quantile of the upper-tail area for a df large beside the normal bound z of the same
// area: the Cornish-Fisher expansion to the term in df^(-3/2). *applies is false where the
// bound of its last term (|z| taken at least 1) exceeds 1E-9 of df, where the terms left out
// could reach 5E-10 of the answer; z is then only the approximation given.
DecimalNumber ChiExpansion(const DecimalNumber& area, const DecimalNumber& n, const DecimalNumber& roughZ,
                           bool* applies, uint16_t* code) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber s = Sqrt(two * n);
  const DecimalNumber b = Greater(Abs(roughZ), one) ? Abs(roughZ) * C("1.01") : one;
  const DecimalNumber b2 = b * b;
  const DecimalNumber bound = b * ((C("9") * b2 + C("256")) * b2 + C("433")) / (C("4860") * n * s);
  *applies = LessEqual(bound, C("1E-9") * n);
  *code = 0;
  if (!*applies) return kZero;
  DecimalNumber z;
  if ((*code = StaNormUpperQuantile(area, &z)) != 0) return kZero;
  const DecimalNumber z2 = z * z;
  DecimalNumber x = n + z * s;
  x = x + two * (z2 - one) / C("3");
  x = x + z * (z2 - C("7")) / (C("9") * s);
  x = x - ((C("6") * z2 + C("14")) * z2 - C("32")) / (C("405") * n);
  x = x + z * ((C("9") * z2 + C("256")) * z2 - C("433")) / (C("4860") * n * s);
  return x;
}

}  // namespace

uint16_t StaInvChiCD(const DecimalNumber& area, const DecimalNumber& df, DecimalNumber* out) {
  if (uint16_t code = StaCheckInput(df)) return code;
  if (uint16_t code = StaCheckPositiveInteger(df)) return code;
  uint16_t code = 0;
  const int ends = StaInvTailEnds(area, out, &code);
  if (ends <= 0) return ends < 0 ? code : 0;
  if (uint16_t failed = StaCheckInput(area)) return failed;
  static const DecimalNumber kDfLimit = C("1E16");
  // A quantile above gives 53, as the bracketing by powers of ten did.
  static const DecimalNumber kCap = C("1E15");
  if (GreaterEqual(df, kDfLimit)) return kStaCalculation;
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  // The smaller tail is solved for, computed as itself, so that an area near 0 or near 1
  // keeps its relative digits.
  const bool lowerTail = Greater(area, C("0.5"));
  const DecimalNumber target = lowerTail ? Complement(area) : area;
  if (Equal(df, two)) {
    // P(X > x) = e^(-x/2).
    return Settle(out, -(two * (lowerTail ? Ln1p(-target) : Ln(area))));
  }
  DecimalNumber z;
  StaNormQuantileApprox(area, one - area, &z);
  bool expansion = false;
  const DecimalNumber x = ChiExpansion(area, df, z, &expansion, &code);
  if (code != 0) return code;
  if (expansion) return Greater(x, kCap) ? kStaCalculation : Settle(out, x);

  const StaChiTailSetup setup = StaChiTailPrepare(df);
  const DecimalNumber lnTarget = Ln(target);
  DecimalNumber start;
  if (Equal(df, one)) {
    // P(X > x) = 2 P(Z > sqrt(x)).
    const DecimalNumber halfArea = area / two;
    StaNormQuantileApprox(halfArea, one - halfArea, &start);
    start = start * start;
  } else {
    // Wilson and Hilferty's cube of the normal bound; near 0, where it fails, the leading term
    // of the lower tail's series, P = (x/2)^h / Gamma(h + 1).
    const DecimalNumber c = two / (C("9") * df);
    const DecimalNumber cube = one - c + z * Sqrt(c);
    if (Greater(cube, C("0.2")) || !lowerTail) {
      const DecimalNumber root = Greater(cube, C("0.2")) ? cube : C("0.2");
      start = df * root * root * root;
    } else {
      const DecimalNumber lnGammaH =
          setup.stirling ? setup.h * Ln(setup.h) - setup.h - setup.constant : -setup.constant;
      start = two * Exp((lnTarget + lnGammaH + Ln(setup.h)) / setup.h);
    }
  }
  bool beyondCap = false;
  code = StaSolveLogTail(
      [&setup, lowerTail](const DecimalNumber& at, StaLogTail* t) { return StaChiLogTail(setup, at, !lowerTail, t); },
      lowerTail, lnTarget, start, kCap, out, &beyondCap);
  return beyondCap ? kStaCalculation : code;
}

// ---------------------------------------------------------------------------
// t

namespace {

// The Cornish-Fisher expansion of the t quantile around the normal quantile z of the same upper
// tail, to the term in n^-5: t = z + g1(z)/n + ... + g5(z)/n^5.
DecimalNumber TFromNormal(const DecimalNumber& z, const DecimalNumber& n) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber h = z * z;
  const DecimalNumber g1 = (h + one) * z / StaDigit(4);
  const DecimalNumber g2 = ((StaDigit(5) * h + C("16")) * h + StaDigit(3)) * z / C("96");
  const DecimalNumber g3 = (((StaDigit(3) * h + C("19")) * h + C("17")) * h - C("15")) * z / C("384");
  const DecimalNumber g4 =
      ((((C("79") * h + C("776")) * h + C("1482")) * h - C("1920")) * h - C("945")) * z / C("92160");
  const DecimalNumber g5 =
      (((((C("27") * h + C("339")) * h + C("930")) * h - C("1782")) * h - C("765")) * h + C("17955")) * z /
      C("368640");
  return z + (g1 + (g2 + (g3 + (g4 + g5 / n) / n) / n) / n) / n;
}

// A bound of the expansion's last term for |z| up to b (b at least 1), divided by n one power
// at a time: 368640 n^5 overflows the handheld's routines from n near 1.2E199 on.
DecimalNumber TExpansionBound(const DecimalNumber& b, const DecimalNumber& n) {
  const DecimalNumber b2 = b * b;
  DecimalNumber bound =
      (((((C("27") * b2 + C("339")) * b2 + C("930")) * b2 + C("1782")) * b2 + C("765")) * b2 + C("17955")) * b /
      C("368640");
  for (int power = 0; power < 5; ++power) bound = bound / n;
  return bound;
}

// P(T > t), t >= 0, for a large n as the normal tail beyond the z whose expansion gives t, where
// the expansion's last term stays below 1E-13 of z: there the continued fraction of I_x(n/2,
// 1/2), whose x = n/(n + t^2) lies within t^2/n of 1, cancels in every step and kept only
// 1E-8 of the tail at n = 2E6. *applies is false elsewhere.
uint16_t TTailByExpansion(const DecimalNumber& t, const DecimalNumber& n, bool* applies, DecimalNumber* out) {
  static const DecimalNumber kFrom = C("500");
  static const DecimalNumber kSqrt2 = C("1.41421356237310");
  *applies = false;
  if (Less(n, kFrom)) return 0;
  const DecimalNumber one = StaDigit(1);
  // z lies below t: t bounds it.
  const DecimalNumber b = Greater(t, one) ? t * C("1.01") : one;
  if (!LessEqual(TExpansionBound(b, n), C("1E-13") * b)) return 0;
  *applies = true;
  // Newton's steps on z + G(z) = t with G'(z) taken as its leading part (3z^2 + 1)/(4n): each
  // step leaves a fraction of about z^4/n^2 of the error.
  DecimalNumber z = t;
  static const DecimalNumber kSettled = C("1E-14");
  for (int step = 0; step < 30; ++step) {
    const DecimalNumber slope = one + (StaDigit(3) * z * z + one) / (StaDigit(4) * n);
    const DecimalNumber delta = (TFromNormal(z, n) - t) / slope;
    z = z - delta;
    if (LessEqual(Abs(delta), kSettled * (Abs(z) + kSettled))) break;
  }
  DecimalNumber erfc;
  StaErf(z / kSqrt2, 1, &erfc);
  return Settle(out, C("0.5") * erfc);
}

}  // namespace

uint16_t StaTUpperTail(const DecimalNumber& t, const DecimalNumber& n, DecimalNumber* out) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber half = C("0.5");
  const DecimalNumber T = Abs(t);
  const DecimalNumber r = Sqrt(n);
  static const DecimalNumber kNormalFrom = C("2E6");
  static const DecimalNumber kSqrt2 = C("1.41421356237310");
  // Far out the tail is computed as itself, by the continued fraction of I_x(n/2, 1/2): the
  // exact sum ends in 1/2 less the central part, which keeps only the tail's absolute digits
  // (about 1.5E-12 for n near 500 on the built-in backend). Near the centre of a df without
  // the exact sum, the central part I_y(1/2, n/2) is computed as itself from y = t^2/(n + t^2)
  // formed without 1 - x: x rounded to 13 digits lost y's digits and left 1E-10 of the tail.
  bool expansion = false;
  if (uint16_t code = TTailByExpansion(T, n, &expansion, out)) return Fail(code, out);
  if (expansion) return 0;
  if (Less(n, kNormalFrom)) {
    // So far out that n/t^2 underflows (an infinite bound's substitute): nothing is left.
    if (Greater(T, r) && IsZero(Square(r / T))) return Settle(out, kZero);
    StaTTailSetup setup;
    StaTTailPrepare(n, &setup, false);
    const bool far = StaTIsFarTail(setup, T);
    DecimalNumber sum;
    if (setup.exactSum && !far) {
      if (uint16_t code = StaTExactSumTail(T, n, &sum)) return Fail(code, out);
      return Settle(out, sum);
    }
    if (uint16_t code = StaLnBetaHalf(setup.a, &setup.lnBeta)) return Fail(code, out);
    StaLogTail tail;
    const uint16_t code = StaTLogUpperTail(setup, T, &tail);
    if (code == 0) return Settle(out, Exp(tail.lnTail));
    if (code != kStaCalculation) return Fail(code, out);
    // A fraction that does not settle within its budget leaves the sums.
    if (setup.exactSum) {
      if (uint16_t failed = StaTExactSumTail(T, n, &sum)) return Fail(failed, out);
      return Settle(out, sum);
    }
  }
  if (GreaterEqual(n, kNormalFrom)) {
    const DecimalNumber R = kSqrt2 * r;
    const DecimalNumber quarter = Square(half / r);  // 1/(4n)
    DecimalNumber z;
    if (Greater(R, T)) {
      z = T * (one - quarter) / Sqrt(one + Square(T / R));
    } else {
      // T (R/T) taken as R: the same value without forming T times a tiny ratio, which the
      // double-based decimal code cannot do for a substitute bound of 1E999.
      z = (one - quarter) * R / Sqrt(one + Square(R / T));
    }
    DecimalNumber erfc;
    StaErf(z / kSqrt2, 1, &erfc);
    return Settle(out, half * erfc);
  }
  DecimalNumber x;
  if (Greater(r, T)) {
    x = one / (one + Square(T / r));
  } else {
    const DecimalNumber q = Square(r / T);
    x = q / (one + q);
  }
  DecimalNumber beta, complement;
  if (uint16_t code = StaBetaI(n / two, half, x, one - x, &beta, &complement)) return Fail(code, out);
  return Settle(out, half * beta);
}

uint16_t StaTPD(uint32_t, StatTParams* r) {
  if (uint16_t code = StaCheckInput(r->x)) return code;
  if (uint16_t code = StaCheckInput(r->df)) return code;
  if (uint16_t code = StaCheckPositive(r->df)) return code;
  DecimalNumber lb, lk;
  StaLnBetaHalf(r->df / StaDigit(2), &lb);
  if (uint16_t code = StaTLogKernel(r->x, r->df, &lk)) return code;
  r->density = Exp(lk - lb);
  return StaFinishDensity(&r->density);
}

uint16_t StaTCD(uint32_t, StatTParams* r) {
  if (uint16_t code = StaCheckInput(r->df)) return code;
  DecimalNumber lower = r->lower;
  DecimalNumber upper = r->upper;
  for (DecimalNumber* bound : {&lower, &upper}) {
    // Bytes that are no value would make the handheld routines fault in the sums below.
    if (uint16_t code = StaCheckBytes(*bound)) return code;
    const DecimalKind kind = BcdClassify(bound);
    if (kind == kDecimalPlusInfinity) StaSetPlusBig(bound);
    if (kind == kDecimalMinusInfinity) StaSetMinusBig(bound);
  }
  // An error value answers its code; a bound that does not compare would go on into the tails.
  if (uint16_t code = StaCheckBounds(lower, upper)) return code;
  if (uint16_t code = StaCheckPositive(r->df)) return code;
  r->tLower = r->lower;
  r->tUpper = r->upper;
  if (Equal(lower, upper)) {
    r->probability = kZero;
    return 0;
  }
  const DecimalNumber one = StaDigit(1);
  DecimalNumber qu, ql;
  if (uint16_t code = StaTUpperTail(upper, r->df, &qu)) return code;
  if (Equal(-lower, upper)) {
    r->probability = one - StaDigit(2) * qu;
    BcdNormalize(&r->probability);
    return StaCheckFinite(&r->probability);
  }
  if (uint16_t code = StaTUpperTail(lower, r->df, &ql)) return code;
  DecimalNumber value;
  if (LessEqual(upper, kZero)) value = qu - ql;
  else if (LessEqual(lower, kZero)) value = one - ql - qu;
  else value = ql - qu;
  if (Greater(Abs(value), one)) return kStaCalculation;
  r->probability = value;
  return StaFinishProbability(&r->probability);
}

namespace {

// For few degrees of freedom or far out, the t quantile is interpolated in eighth roots between
// the exact answers c1 and c2 for one and two degrees of freedom and the normal bound z: the
// base whose eighth power is the start.
DecimalNumber BlendedBase(const DecimalNumber& c1, const DecimalNumber& c2, const DecimalNumber& z,
                          const DecimalNumber& n) {
  auto eighthRoot = [](const DecimalNumber& x) { return Sqrt(Sqrt(Sqrt(x))); };
  const DecimalNumber r1 = eighthRoot(c1);
  const DecimalNumber r2 = eighthRoot(c2);
  const DecimalNumber r3 = eighthRoot(z);
  const DecimalNumber rho = (r2 - r3) / (r1 - r2);
  return ((rho * r1 - r3) + n * r3) / (n + rho - StaDigit(1));
}

}  // namespace

uint16_t StaInvTUpperTail(const DecimalNumber& p, const DecimalNumber& n, DecimalNumber* out) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber half = C("0.5");
  static const DecimalNumber kSqrt2 = C("1.41421356237310");
  if (Equal(p, half)) return Settle(out, kZero);
  const DecimalNumber u = one - two * p;
  DecimalNumber w;
  StaInvErf(u, &w);
  const DecimalNumber z = kSqrt2 * w;
  const DecimalNumber R = kSqrt2 * Sqrt(n);
  // 1/(4n) without forming 4n, which overflows the handheld's routines from n = 2.5E999 on.
  const DecimalNumber quarter = C("0.25") / n;
  DecimalNumber t = Less(z, R) ? z / Sqrt(Square(one - quarter) - Square(z / R)) : z;
  if (GreaterEqual(n, C("2E6"))) return Settle(out, t);
  if (Less(n, StaDigit(10)) || GreaterEqual(z, R)) {
    const DecimalNumber c1 = Trig(BcdTan, u * Pi() / two);
    if (Equal(n, one)) return Settle(out, c1);
    const DecimalNumber c2 = (u / kSqrt2) / Sqrt(p) / Sqrt(one - p);
    if (Equal(n, two)) return Settle(out, c2);
    const DecimalNumber base = BlendedBase(c1, c2, z, n);
    t = Square(Square(Square(base)));
  }
  DecimalNumber lb;
  if (uint16_t code = StaLnBetaHalf(n / two, &lb)) return Fail(code, out);
  static const DecimalNumber kStop = C("5E-13");
  for (int step = 0; step < 13; ++step) {
    DecimalNumber q, lk;
    if (uint16_t code = StaTUpperTail(t, n, &q)) return Fail(code, out);
    if (uint16_t code = StaTLogKernel(t, n, &lk)) return Fail(code, out);
    const DecimalNumber f = Exp(lk - lb);
    const DecimalNumber delta = (p - q) / f;
    t = t - delta;
    if (Less(Abs(delta), kStop * t)) break;
    if (uint16_t code = StaPollInterrupt()) return Fail(code, out);
  }
  return Settle(out, t);
}

uint16_t StaTCriticalValues(uint32_t, StatTParams* r) {
  if (uint16_t code = BcdGetError(&r->df)) return code;
  if (LessEqual(r->df, kZero)) return kStaCalculation;
  if (uint16_t code = StaCheckProbability(r->level)) return code;
  if (uint16_t code = StaCheckInput(r->df)) return code;  // no loop on a df that is no number
  if (uint16_t code = StaCheckInput(r->level)) return code;
  DecimalNumber t;
  if (Equal(r->level, StaDigit(1))) {
    // The whole line: the bounds are infinite and answer as an overflow, not with the
    // logarithm of 0 that the inverse's first guess would meet.
    t = StaInfinity(true);
  } else {
    StaInvTUpperTail((StaDigit(1) - r->level) / StaDigit(2), r->df, &t);
  }
  if (uint16_t code = StaCheckNonNegative(t)) return code;
  r->tUpper = t;
  BcdNormalize(&r->tUpper);
  if (uint16_t code = StaCheckFinite(&r->tUpper)) return code;
  r->tLower = -t;
  BcdNormalize(&r->tLower);
  return StaCheckFinite(&r->tLower);
}

namespace {

// A start for the t with P(T > t) = p, 0 < p < 1/2: the normal bound stretched for n, and for n
// below 10 or far out interpolated between the exact answers for 1 and 2 degrees of freedom
// and the normal bound (the t upper tail's inverse's own start, with the bound from the
// eight-digit approximation and cot(pi p) for tan((1 - 2p) pi/2), so that a tiny p keeps it).
DecimalNumber TStart(const DecimalNumber& p, const DecimalNumber& n) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  static const DecimalNumber kSqrt2 = C("1.41421356237310");
  DecimalNumber z;
  StaNormQuantileApprox(p, one - p, &z);
  const DecimalNumber R = kSqrt2 * Sqrt(n);
  const DecimalNumber quarter = one / (StaDigit(4) * n);
  DecimalNumber t = Less(z, R) ? z / Sqrt((one - quarter) * (one - quarter) - (z / R) * (z / R)) : z;
  if (Less(n, StaDigit(10)) || GreaterEqual(z, R)) {
    const DecimalNumber c1 = one / Trig(BcdTan, Pi() * p);
    const DecimalNumber c2 = (one - two * p) / kSqrt2 / Sqrt(p) / Sqrt(one - p);
    const DecimalNumber base = BlendedBase(c1, c2, z, n);
    const DecimalNumber b2 = base * base;
    t = b2 * b2;
    t = t * t;
  }
  return t;
}

// Hill's approximation of the t with P(T > t) = p for n >= 2 and 0 < p < 1/2: near 1E-7 of the
// answer for most p and at worst a few units of 1E-4, so that one Halley step mostly settles it.
DecimalNumber HillStart(const DecimalNumber& p, const DecimalNumber& n) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber half = C("0.5");
  const DecimalNumber a = one / (n - half);
  const DecimalNumber b = C("48") / (a * a);
  DecimalNumber c = ((C("20700") * a / b - C("98")) * a - C("16")) * a + C("96.36");
  const DecimalNumber d = ((C("94.5") / (b + c) - StaDigit(3)) / b + one) * Sqrt(a * Pi() * half) * n;
  DecimalNumber x = d * two * p;
  DecimalNumber y = Exp(two / n * Ln(x));
  if (Greater(y, C("0.05") + a)) {
    DecimalNumber z;
    StaNormQuantileApprox(p, one - p, &z);
    y = z * z;
    if (Less(n, StaDigit(5))) c = c + C("0.3") * (n - C("4.5")) * (z + C("0.6"));
    c = (((C("0.05") * d * z - StaDigit(5)) * z - StaDigit(7)) * z - two) * z + b + c;
    y = (((((C("0.4") * y + C("6.3")) * y + C("36")) * y + C("94.5")) / c - y - StaDigit(3)) / b + one) * z;
    // e^(a y^2) - 1 without losing a small exponent's digits.
    y = a * y * y * C("0.434294481903252");
    BcdPow10MinusOne(&y);
  } else {
    y = ((one / (((n + C("6")) / (n * y) - C("0.089") * d - C("0.822")) * (n + two) * StaDigit(3)) +
          half / (n + StaDigit(4))) * y - one) * (n + one) / (n + two) + one / y;
  }
  return Sqrt(n * y);
}

// The t with P(T > t) = p, 0 < p < 1/2, by the Cornish-Fisher expansion in 1/n around the
// normal bound z of the same area, to the term in n^-5, where the bound of that term (|z|
// taken at least 1, n at least 100) stays below 1E-11 of z: there the terms left out are
// negligible, while far-out continued fractions in x = n/(n + t^2) near 1 would carry the
// rounding of x multiplied by n/t^2. *applies is false elsewhere.
DecimalNumber TExpansion(const DecimalNumber& p, const DecimalNumber& n, bool* applies, uint16_t* code) {
  const DecimalNumber one = StaDigit(1);
  *code = 0;
  *applies = false;
  if (Less(n, C("100"))) return kZero;
  DecimalNumber rough;
  StaNormQuantileApprox(p, one - p, &rough);
  const DecimalNumber b = Greater(rough, one) ? rough * C("1.01") : one;
  // A bound that is no number sent the largest df, where the expansion serves best, to the
  // search, which there ran out its budgets (seconds) to answer 53.
  *applies = LessEqual(TExpansionBound(b, n), C("1E-11") * b);
  if (!*applies) return kZero;
  DecimalNumber z;
  if ((*code = StaNormUpperQuantile(p, &z)) != 0) return kZero;
  return TFromNormal(z, n);
}

}  // namespace

uint16_t StaInvTSearch(const DecimalNumber& area, const DecimalNumber& df, DecimalNumber* out) {
  // Beyond, the expansion below, as the bracketing by powers of ten left it.
  static const DecimalNumber kCap = C("1E29");
  static const DecimalNumber kSqrt2 = C("1.41421356237310");
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  DecimalNumber found;
  bool beyondCap = false;
  bool expansion = false;
  uint16_t code = 0;
  if (Equal(df, one) || Equal(df, two)) {
    // The closed forms: cot(pi area) (near one half as tan(pi (1/2 - area)), whose argument
    // keeps its digits), and (1 - 2 area)/sqrt(2 area (1 - area)).
    if (Equal(df, two)) {
      found = (one - two * area) / kSqrt2 / Sqrt(area) / Sqrt(one - area);
    } else if (Less(area, C("0.25"))) {
      found = one / Trig(BcdTan, Pi() * area);
    } else {
      found = Trig(BcdTan, Pi() * (C("0.5") - area));
    }
    beyondCap = Greater(found, kCap);
  } else {
    found = TExpansion(area, df, &expansion, &code);
    if (code != 0) return code;
    if (!expansion) {
      StaTTailSetup setup;
      if (uint16_t failed = StaTTailPrepare(df, &setup)) return failed;
      code = StaSolveLogTail(
          [&setup](const DecimalNumber& at, StaLogTail* tail) { return StaTLogUpperTail(setup, at, tail); }, false,
          Ln(area), GreaterEqual(df, two) ? HillStart(area, df) : TStart(area, df), kCap, &found, &beyondCap);
      if (code != 0) return code;
    }
  }
  if (!beyondCap) return Settle(out, found);
  // Cornish-Fisher around the normal bound of the same upper tail, solved on the normal tail
  // itself: the normal inverse forms 2 area - 1, which an area this small leaves at -1 (an
  // infinite bound, and then an overflow instead of the expansion).
  DecimalNumber z;
  if (uint16_t failed = StaNormUpperQuantile(area, &z)) return failed;
  const DecimalNumber h = z * z;
  const DecimalNumber n = df;
  DecimalNumber t = z;
  // Divided by n one power at a time: a tiny df whose cube underflows makes the terms
  // overflow (the bound is infinite, 15), not divide by 0.
  t = t + (h + StaDigit(1)) * z / StaDigit(4) / n;
  t = t + ((StaDigit(5) * h + C("16")) * h + StaDigit(3)) * z / C("96") / n / n;
  t = t + (((StaDigit(3) * h + C("19")) * h + C("17")) * h - C("15")) * z / C("384") / n / n / n;
  *out = t;
  BcdNormalize(out);
  return StaCheckFinite(out);
}

uint16_t StaInvTCD(const DecimalNumber& area, const DecimalNumber& df, DecimalNumber* out) {
  if (uint16_t code = StaCheckProbability(area)) return code;
  if (uint16_t code = BcdGetError(&df)) return code;
  if (LessEqual(df, kZero)) return kStaCalculation;
  if (uint16_t code = StaCheckInput(area)) return code;
  if (uint16_t code = StaCheckInput(df)) return code;
  // The value the bytes hold: a damaged variable may give the area's digits leading zeros and
  // an exponent that leave it below the smallest number, which is 0. Taken as it stood, the
  // normal approximations of the start disagreed about it (one infinite), and the largest df
  // went to the search instead of the expansion, which ran out its budgets after seconds.
  DecimalNumber p = area;
  BcdNormalize(&p);
  const DecimalNumber one = StaDigit(1);
  if (IsZero(p)) return Settle(out, StaInfinity(true));
  if (Equal(p, one)) return Settle(out, StaInfinity(false));
  if (Equal(p, C("0.5"))) return Settle(out, kZero);
  if (Greater(p, C("0.5"))) {
    DecimalNumber t;
    const uint16_t code = StaInvTSearch(Complement(p), df, &t);
    *out = -t;
    return code;
  }
  return StaInvTSearch(p, df, out);
}

uint16_t StaTPDValue(const DecimalNumber& x, const DecimalNumber& df, DecimalNumber* density) {
  StatTParams record = {};
  record.x = x;
  record.df = df;
  const uint16_t code = StaTPD(0, &record);
  *density = record.density;
  return code;
}

uint16_t StaTCDValue(const DecimalNumber& lower, const DecimalNumber& upper, const DecimalNumber& df,
                     DecimalNumber* probability, DecimalNumber* tLower, DecimalNumber* tUpper) {
  StatTParams record = {};
  record.lower = lower;
  record.upper = upper;
  record.df = df;
  const uint16_t code = StaTCD(0, &record);
  *probability = record.probability;
  if (tLower != nullptr) {
    *tLower = record.tLower;
    if (tUpper != nullptr) *tUpper = record.tUpper;
  }
  return code;
}

#undef C
