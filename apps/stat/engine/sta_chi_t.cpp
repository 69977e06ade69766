// The chi-square and t distributions.
#include "apps/stat/engine/sta_chi_t.h"

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_normal.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_search.h"
#include "apps/stat/engine/sta_special.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

using namespace sta_ops;

namespace {

const DecimalNumber kZero = {};

DecimalNumber C(const char* text) { return StaConstant(text); }

bool IsWhole(const DecimalNumber& x) { return Equal(Floor(x), x); }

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
  return code;
}

uint16_t Settle(DecimalNumber* out, const DecimalNumber& value) {
  *out = value;
  return BcdGetError(out);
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
  if (uint16_t code = StaCheckOrdered(lower, upper)) return code;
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
  r->probability = cumulative(upper) - cumulative(lower);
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

uint16_t StaInvChiCD(const DecimalNumber& area, const DecimalNumber& df, DecimalNumber* out) {
  if (uint16_t code = StaCheckInput(df)) return code;
  if (uint16_t code = StaCheckPositiveInteger(df)) return code;
  uint16_t code = 0;
  const int ends = StaInvTailEnds(area, out, &code);
  if (ends <= 0) return ends < 0 ? code : 0;
  if (uint16_t failed = StaCheckInput(area)) return failed;
  const StaUpperTail tail = [&df](const DecimalNumber& x, DecimalNumber* p) {
    return StaChiCDValue(x, StaInfinity(true), df, p);
  };
  bool ranOut = false;
  code = StaSearchUpperTail(tail, area, true, out, &ranOut);
  return ranOut ? kStaCalculation : code;
}

// ---------------------------------------------------------------------------
// t

uint16_t StaTUpperTail(const DecimalNumber& t, const DecimalNumber& n, DecimalNumber* out) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber half = C("0.5");
  const DecimalNumber T = Abs(t);
  const DecimalNumber r = Sqrt(n);
  static const DecimalNumber kExactLimit = C("500");
  static const DecimalNumber kNormalFrom = C("2E6");
  static const DecimalNumber kSqrt2 = C("1.41421356237310");
  if (IsWhole(n) && Less(n, kExactLimit)) {
    const DecimalNumber theta = Trig(BcdAtan, T / r);
    const DecimalNumber c = Trig(BcdCos, theta);
    const DecimalNumber c2 = c * c;
    int32_t whole = 0;
    BcdToInt(&n, &whole);
    int32_t k = whole - 1;
    int32_t m = whole;
    DecimalNumber s = one;
    while (k > 2) {
      k -= 2;
      m -= 2;
      s = one + (StaFromInt(k) * s / StaFromInt(m)) * c2;
      if (uint16_t code = StaPollInterrupt()) return Fail(code, out);
    }
    const DecimalNumber sine = Trig(BcdSin, theta);
    DecimalNumber v;
    if (k == 0) v = theta / Pi();
    else if (k == 1) v = half * sine * s;
    else v = (theta + sine * c * s) / Pi();
    // Far out in a tail v rounds to a hair above 1/2; a probability is never below 0.
    const DecimalNumber q = half - v;
    return Settle(out, Less(q, kZero) ? kZero : q);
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
    const DecimalKind kind = BcdClassify(bound);
    if (kind == kDecimalPlusInfinity) StaSetPlusBig(bound);
    if (kind == kDecimalMinusInfinity) StaSetMinusBig(bound);
    if (kind == kDecimalError) return BcdGetError(bound);
  }
  if (Less(upper, lower)) return kStaDomain;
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
  const DecimalNumber quarter = one / (StaDigit(4) * n);
  DecimalNumber t = Less(z, R) ? z / Sqrt(Square(one - quarter) - Square(z / R)) : z;
  if (GreaterEqual(n, C("2E6"))) return Settle(out, t);
  if (Less(n, StaDigit(10)) || GreaterEqual(z, R)) {
    const DecimalNumber c1 = Trig(BcdTan, u * Pi() / two);
    if (Equal(n, one)) return Settle(out, c1);
    const DecimalNumber c2 = (u / kSqrt2) / Sqrt(p) / Sqrt(one - p);
    if (Equal(n, two)) return Settle(out, c2);
    auto eighthRoot = [](const DecimalNumber& x) { return Sqrt(Sqrt(Sqrt(x))); };
    const DecimalNumber r1 = eighthRoot(c1);
    const DecimalNumber r2 = eighthRoot(c2);
    const DecimalNumber r3 = eighthRoot(z);
    const DecimalNumber rho = (r2 - r3) / (r1 - r2);
    const DecimalNumber base = ((rho * r1 - r3) + n * r3) / (n + rho - one);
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

uint16_t StaInvTSearch(const DecimalNumber& area, const DecimalNumber& df, DecimalNumber* out) {
  const StaUpperTail tail = [&df](const DecimalNumber& x, DecimalNumber* p) {
    return StaTCDValue(x, StaInfinity(true), df, p);
  };
  bool ranOut = false;
  const uint16_t code = StaSearchUpperTail(tail, area, false, out, &ranOut);
  if (!ranOut) return code;
  // Cornish-Fisher around the normal bound of the same upper tail.
  DecimalNumber z;
  if (uint16_t failed = StaInvNormValue(kStaTailRight, area, StaDigit(1), kZero, &z)) return failed;
  const DecimalNumber h = z * z;
  const DecimalNumber n = df;
  DecimalNumber t = z;
  t = t + (h + StaDigit(1)) * z / (StaDigit(4) * n);
  t = t + ((StaDigit(5) * h + C("16")) * h + StaDigit(3)) * z / (C("96") * n * n);
  t = t + (((StaDigit(3) * h + C("19")) * h + C("17")) * h - C("15")) * z / (C("384") * n * n * n);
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
  const DecimalNumber one = StaDigit(1);
  if (IsZero(area)) return Settle(out, StaInfinity(true));
  if (Equal(area, one)) return Settle(out, StaInfinity(false));
  if (Equal(area, C("0.5"))) return Settle(out, kZero);
  if (Greater(area, C("0.5"))) {
    DecimalNumber t;
    const uint16_t code = StaInvTSearch(one - area, df, &t);
    *out = -t;
    return code;
  }
  return StaInvTSearch(area, df, out);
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
