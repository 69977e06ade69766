// The t tests.
#include "apps/stat/engine/sta_t_tests.h"

#include <initializer_list>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"

using namespace sta_ops;

namespace {

// Computes Student's t tests for one sample and for two, pooled or Welch. Each kernel takes its
// statistics from data lists or from the record's entered fields, checks them, and only then
// divides by deviations and sizes. The difference of the means over its standard error gives t,
// and TailP turns t and the degrees of freedom into p. Failures inside the arithmetic travel as
// error values, so results are tested after they are formed. Outputs go into the record as they
// arise, so some are already filled when a later step answers a code.
bool IsError(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalError; }

// The p-value from the t distribution with df degrees of freedom.
uint16_t TailP(StatAlternative alternative, const DecimalNumber& t, const DecimalNumber& df, DecimalNumber* p) {
  const DecimalNumber limit = StaRangeLimit();
  switch (StaAlternativeOf(alternative)) {
    // For t = -2 the area beyond 2 is taken; a tail of 0.03 gives p = 0.06.
    case kStaAltNotEqual: {
      // Twice the tail beyond |t|, formed as itself: 1 less the central part keeps only the
      // absolute digits of a small p.
      const uint16_t code = StaTCDValue(Abs(t), limit, df, p);
      *p = StaDigit(2) * *p;
      return code;
    }
    case kStaAltLess: return StaTCDValue(StaRangeLimitNegative(), t, df, p);
    default: return StaTCDValue(t, limit, df, p);
  }
}

// mean1 - mean2 with each mean formed as sum/n on the handheld's 15 digits: a mean rounded to
// 13 digits keeps 1E-12 of its size, which close means leave beside their difference (8E-11 of
// a p-value near df 300). Without the sums (summary statistics entered) the means as given.
DecimalNumber MeanDifference(const DecimalNumber& mean1, const DecimalNumber* sum1, const DecimalNumber& n1,
                             const DecimalNumber& mean2, const DecimalNumber* sum2, const DecimalNumber& n2) {
  // Must stand before the quotients and the subtraction, since it governs only arithmetic done
  // while it lives.
  const BcdBackendScope fifteenDigits;
  // A null sum selects the mean as given; the one-sample test passes mu0 this way, and the size
  // beside it is then unused.
  const DecimalNumber a = sum1 != nullptr ? *sum1 / n1 : mean1;
  const DecimalNumber b = sum2 != nullptr ? *sum2 / n2 : mean2;
  return a - b;
}

// The larger of a and b times √(1 + (smaller/larger)²): √(a² + b²) without squaring large
// values; 53 when it would pass the range limit.
uint16_t Hypot(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber* out) {
  const bool aLarger = GreaterEqual(a, b);
  const DecimalNumber& g = aLarger ? a : b;
  const DecimalNumber& k = aLarger ? b : a;
  // Both arguments must be non-negative and not both 0, because g is the divisor. For 3 and 4: g =
  // 4, k / g = 0.75, ratio = 1.25, result 5.
  const DecimalNumber ratio = Sqrt(StaDigit(1) + Square(k / g));
  // Compares before multiplying, so a product past the limit is not formed; out stays unwritten
  // then.
  if (Greater(g, StaRangeLimit() / ratio)) return kStaCalculation;
  *out = g * ratio;
  return 0;
}

}  // namespace

uint16_t StaOneSampleTTest(uint32_t dataSource, StatOneSampleTTestParams* r) {
  DecimalNumber mean, sx, sum;
  if (dataSource != 0) {
    // A single datum comes back with code 0 and an error value in sx, so sx has to pass the check
    // below before it is used.
    if (uint16_t code = StaSampleMeanSd(&r->n, r->list, r->freq, r->freqSwitch, &mean, &sx, &sum)) return code;
    r->meanOut = mean;
    r->sxOut = sx;
    r->nOut = r->n;
  } else {
    mean = r->mean;
    sx = r->sx;
    if (uint16_t code = StaCheckInput(mean)) return code;
    if (uint16_t code = StaCheckInput(sx)) return code;
  }
  if (uint16_t code = StaCheckPositive(sx)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n)) return code;
  // One datum would leave 0 degrees of freedom.
  if (Equal(r->n, StaDigit(1))) return kStaCalculation;
  if (dataSource != 0) {
    if (uint16_t code = StaFinishStrict(&r->meanOut)) return code;
    if (uint16_t code = StaFinishStrict(&r->sxOut)) return code;
  }
  const DecimalNumber se = sx / Sqrt(r->n);
  const DecimalNumber difference = MeanDifference(mean, dataSource != 0 ? &sum : nullptr, r->n, r->mu0, nullptr, r->n);
  // The subtraction can leave the number range while each mean divided by a large se still fits,
  // so t is then formed from the two quotients.
  r->t = IsError(difference) ? mean / se - r->mu0 / se : difference / se;
  BcdNormalize(&r->t);
  StaCheckFinite(&r->t);
  if (IsError(r->t)) return kStaCalculation;
  const DecimalNumber df = r->n - StaDigit(1);
  if (uint16_t code = TailP(r->alternative, r->t, df, &r->p)) return code;
  return StaFinishPValue(&r->p);
}

uint16_t StaTwoSampleTTest(uint32_t dataSource, StatTwoSampleTTestParams* r) {
  DecimalNumber mean1, mean2, sx1, sx2, sum1, sum2;
  if (dataSource != 0) {
    if (uint16_t code = StaSampleMeanSd(&r->n1, r->list1, r->freq1, r->freqSwitch1, &mean1, &sx1, &sum1)) return code;
    if (uint16_t code = StaSampleMeanSd(&r->n2, r->list2, r->freq2, r->freqSwitch2, &mean2, &sx2, &sum2)) return code;
    r->mean1Out = mean1;
    r->sx1Out = sx1;
    r->n1Out = r->n1;
    r->mean2Out = mean2;
    r->sx2Out = sx2;
    r->n2Out = r->n2;
    for (DecimalNumber* x : {&r->mean1Out, &r->sx1Out, &r->mean2Out, &r->sx2Out}) BcdNormalize(x);
  } else {
    mean1 = r->mean1;
    sx1 = r->sx1;
    mean2 = r->mean2;
    sx2 = r->sx2;
    for (const DecimalNumber* x : {&mean1, &sx1, &mean2, &sx2}) {
      if (uint16_t code = StaCheckInput(*x)) return code;
    }
  }
  // One deviation may be 0 here, unlike in the one-sample test. The order of these checks decides
  // which code is answered when several inputs are bad.
  if (uint16_t code = StaCheckNonNegative(sx1)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n1)) return code;
  if (uint16_t code = StaCheckNonNegative(sx2)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n2)) return code;
  const DecimalNumber one = StaDigit(1);
  if (Equal(r->n1, one) || Equal(r->n2, one)) return kStaCalculation;
  // With both deviations 0, Hypot would divide by 0 and t would have no scale.
  if (IsZero(sx1) && IsZero(sx2)) return kStaCalculation;
  if (dataSource != 0) {
    for (DecimalNumber* x : {&r->mean1Out, &r->mean2Out, &r->sx1Out, &r->sx2Out}) {
      if (uint16_t code = StaCheckFinite(x)) return code;
    }
  }
  const DecimalNumber limit = StaRangeLimit();
  const bool sums = dataSource != 0;
  const DecimalNumber difference =
      MeanDifference(mean1, sums ? &sum1 : nullptr, r->n1, mean2, sums ? &sum2 : nullptr, r->n2);
  DecimalNumber t, df;
  if (r->pooled != 0) {
    df = r->n1 + r->n2 - StaDigit(2);
    DecimalNumber sp;
    // The pooled deviation √(((n1-1)sx1² + (n2-1)sx2²) / df), with the weights taken inside the
    // squares. For sx 3 and 4 with sizes 5 and 5, df = 8 and sp = √12.5, about 3.54.
    if (uint16_t code = Hypot(sx1 * Sqrt((r->n1 - one) / df), sx2 * Sqrt((r->n2 - one) / df), &sp)) return code;
    const DecimalNumber m = IsError(difference) ? mean1 / sp - mean2 / sp : difference / sp;
    if (IsError(m)) return kStaCalculation;
    const DecimalNumber q = Sqrt(one / r->n1 + one / r->n2);
    // Both sizes are at least 2, so q is at most 1 and the division can enlarge m; the comparison
    // comes first.
    if (Greater(m, q * limit)) return kStaCalculation;
    t = m / q;
    r->sp = sp;
    if (uint16_t code = StaFinishStrict(&r->sp)) return code;
    if (uint16_t code = StaCheckNonNegative(r->sp)) BcdSetError(code, &r->sp);
  } else {
    // Clears a pooled deviation that an earlier run may have left in the record.
    BcdSetZero(&r->sp);
    const DecimalNumber a = sx1 / Sqrt(r->n1), b = sx2 / Sqrt(r->n2);
    DecimalNumber se;
    if (uint16_t code = Hypot(a, b, &se)) return code;
    t = IsError(difference) ? mean1 / se - mean2 / se : difference / se;
    if (IsError(t)) return kStaCalculation;
    // Welch's degrees of freedom from the share w of the first sample's variance.
    const DecimalNumber w = Square(a / se);
    // For sx 3 and 4 with sizes 5 and 5: w = 1.8 / 5 = 0.36, d = 0.1296 / 4 + 0.4096 / 4 = 0.1348,
    // df about 7.42.
    const DecimalNumber d = Square(w) / (r->n1 - one) + Square(one - w) / (r->n2 - one);
    if (Greater(one, d * limit)) return kStaCalculation;
    df = one / d;
  }
  r->t = t;
  if (uint16_t code = StaFinishStrict(&r->t)) return code;
  r->df = df;
  if (uint16_t code = StaFinishStrict(&r->df)) return code;
  // p is taken from the finished t and df, the same values the record reports.
  if (uint16_t code = TailP(r->alternative, r->t, r->df, &r->p)) return code;
  return StaFinishPValue(&r->p);
}
