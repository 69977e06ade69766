// The t intervals.
#include "apps/stat/engine/sta_t_intervals.h"

#include <initializer_list>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_arith.h"

using namespace sta_ops;

namespace {

// Builds confidence intervals for one mean or for the difference of two, as centre ± t* times the
// standard error. The inputs come from the parameter record or, when dataSource is not 0, from
// lists by way of StaSampleMeanSd, and are checked before Critical supplies t*. Products and sums
// that could leave the number range are tested in rearranged form first. Results go back into the
// same record, so outputs written before a failure remain there beside the returned code.
DecimalNumber Half() {
  DecimalNumber half;
  BcdSetHalf(&half);
  return half;
}

// t* with P(-t* < T < t*) = c.
uint16_t Critical(const DecimalNumber& c, const DecimalNumber& df, DecimalNumber* t) {
  StatTParams p{};
  p.level = c;
  p.df = df;
  // Only the upper value is passed on; the callers get the other end by subtracting.
  if (uint16_t code = StaTCriticalValues(0, &p)) return code;
  *t = p.tUpper;
  return 0;
}

// The larger of a and b times √(1 + (smaller/larger)²); 53 past the range limit.
uint16_t Hypot(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber* out) {
  // Dividing by the larger one keeps the squares small: 3 and 4 give ratio √(1 + 0.75²) = 1.25 and
  // the result 5. Both must be non-negative and not both 0, or k / g would divide by 0.
  const bool aLarger = GreaterEqual(a, b);
  const DecimalNumber& g = aLarger ? a : b;
  const DecimalNumber& k = aLarger ? b : a;
  const DecimalNumber ratio = Sqrt(StaDigit(1) + Square(k / g));
  // Compared by division, so that the product is formed only when it fits.
  if (Greater(g, StaRangeLimit() / ratio)) return kStaCalculation;
  *out = g * ratio;
  return 0;
}

// An end of the two-sample interval: an error value answers its code, undefined 53.
uint16_t End(DecimalNumber* x) {
  // StaTwoSampleTInt passes both ends through here; an error value keeps its own code when it has
  // one.
  BcdNormalize(x);
  if (BcdClassify(x) == kDecimalError) return BcdGetError(x) != 0 ? BcdGetError(x) : kStaCalculation;
  if (BcdClassify(x) == kDecimalUndefined) return BcdSetError(kStaCalculation, x), kStaCalculation;
  return 0;
}

}  // namespace

uint16_t StaOneSampleTInt(uint32_t dataSource, StatOneSampleTIntParams* r) {
  if (uint16_t code = StaCheckConfidence(r->c)) return code;
  DecimalNumber mean, sx;
  if (dataSource == 0) {
    mean = r->mean;
    sx = r->sx;
    if (uint16_t code = StaCheckInput(mean)) return code;
    if (uint16_t code = StaCheckInput(sx)) return code;
  } else {
    // Overwrites r->n with the sample's count, which the checks and the degrees of freedom below
    // then use.
    if (uint16_t code = StaSampleMeanSd(&r->n, r->list, r->freq, r->freqSwitch, &mean, &sx)) return code;
    r->sxOut = sx;
    r->meanOut = mean;
    r->nOut = r->n;
    if (uint16_t code = StaFinishStrict(&r->sxOut)) return code;
    if (uint16_t code = StaFinishStrict(&r->meanOut)) return code;
  }
  if (uint16_t code = StaCheckNonNegative(sx)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n)) return code;
  // One datum leaves 0 degrees of freedom.
  if (Equal(r->n, StaDigit(1))) return kStaCalculation;
  DecimalNumber t;
  if (uint16_t code = Critical(r->c, r->n - StaDigit(1), &t)) return code;
  const DecimalNumber limit = StaRangeLimit(), half = Half(), halfLimit = limit * half;
  const DecimalNumber k = t / Sqrt(r->n);
  // Asks whether k · sx would reach the limit without forming it. The test of sx comes first
  // because dividing the limit by a number below 1 could itself overflow. Such a margin makes the
  // interval the whole line.
  if (GreaterEqual(sx, StaDigit(1)) && GreaterEqual(k, limit / sx)) {
    BcdSetMinusInfinity(&r->lower);
    BcdSetPlusInfinity(&r->upper);
    return 0;
  }
  const DecimalNumber e = k * sx;
  // Halves are added because mean + e itself could leave the range. Each end is judged separately,
  // so one may be infinite while the other is finite.
  if (GreaterEqual(Abs(mean * half + e * half), halfLimit)) {
    BcdSetPlusInfinity(&r->upper);
  } else {
    r->upper = mean + e;
    if (uint16_t code = StaFinishStrict(&r->upper)) return code;
  }
  if (GreaterEqual(Abs(mean * half - e * half), halfLimit)) {
    BcdSetMinusInfinity(&r->lower);
    return 0;
  }
  r->lower = mean - e;
  return StaFinishStrict(&r->lower);
}

uint16_t StaTwoSampleTInt(uint32_t dataSource, StatTwoSampleTIntParams* r) {
  if (uint16_t code = StaCheckConfidence(r->c)) return code;
  DecimalNumber mean1, mean2, sx1, sx2;
  if (dataSource != 0) {
    if (uint16_t code = StaSampleMeanSd(&r->n1, r->list1, r->freq1, r->freqSwitch1, &mean1, &sx1)) return code;
    if (uint16_t code = StaSampleMeanSd(&r->n2, r->list2, r->freq2, r->freqSwitch2, &mean2, &sx2)) return code;
    r->sx1Out = sx1;
    r->sx2Out = sx2;
    r->mean1Out = mean1;
    r->mean2Out = mean2;
    r->n1Out = r->n1;
    r->n2Out = r->n2;
    // Only normalized here; their finiteness is tested after the input checks, whose codes
    // therefore come first.
    for (DecimalNumber* x : {&r->sx1Out, &r->sx2Out, &r->mean1Out, &r->mean2Out}) BcdNormalize(x);
  } else {
    mean1 = r->mean1;
    mean2 = r->mean2;
    sx1 = r->sx1;
    sx2 = r->sx2;
    for (const DecimalNumber* x : {&mean1, &mean2, &sx1, &sx2}) {
      if (uint16_t code = StaCheckInput(*x)) return code;
    }
  }
  if (uint16_t code = StaCheckNonNegative(sx1)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n1)) return code;
  if (uint16_t code = StaCheckNonNegative(sx2)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n2)) return code;
  const DecimalNumber one = StaDigit(1);
  if (Equal(r->n1, one) || Equal(r->n2, one)) return kStaCalculation;
  // With both deviations 0 the standard error is 0, and Hypot would divide by it.
  if (IsZero(sx1) && IsZero(sx2)) return kStaCalculation;
  if (dataSource != 0) {
    for (DecimalNumber* x : {&r->sx1Out, &r->sx2Out, &r->mean1Out, &r->mean2Out}) {
      if (uint16_t code = StaCheckFinite(x)) return code;
    }
  }
  DecimalNumber t, se;
  if (r->pooled != 0) {
    r->df = r->n1 + r->n2 - StaDigit(2);
    if (uint16_t code = StaFinishStrict(&r->df)) return code;
    DecimalNumber sp;
    // Gives √(((n1 - 1) sx1² + (n2 - 1) sx2²) / df) without squaring the deviations themselves, by
    // weighting each before Hypot combines them.
    if (uint16_t code = Hypot(sx1 * Sqrt((r->n1 - one) / r->df), sx2 * Sqrt((r->n2 - one) / r->df), &sp)) {
      return code;
    }
    // The record's copy is finished and checked apart from sp. A failure there marks only that
    // output, and the interval goes on with the local value.
    r->sp = sp;
    StaFinishLenient(&r->sp);
    if (uint16_t code = StaCheckNonNegative(r->sp)) BcdSetError(code, &r->sp);
    if (uint16_t code = Critical(r->c, r->df, &t)) return code;
    se = sp * Sqrt(one / r->n1 + one / r->n2);
  } else {
    BcdSetZero(&r->sp);
    const DecimalNumber a = sx1 / Sqrt(r->n1), b = sx2 / Sqrt(r->n2);
    if (uint16_t code = Hypot(a, b, &se)) return code;
    // w is the first sample's share of the squared standard error, and 1 - w the second's, so d
    // needs no fourth powers of a or b. With equal shares and n1 = n2 = 10, d = 0.25/9 + 0.25/9
    // and df = 18, which need not be whole in general.
    const DecimalNumber w = Square(a / se);
    const DecimalNumber d = Square(w) / (r->n1 - one) + Square(one - w) / (r->n2 - one);
    // True when 1 / d would pass the range limit, found without dividing.
    if (Greater(one, d * StaRangeLimit())) return kStaCalculation;
    r->df = one / d;
    if (uint16_t code = StaFinishStrict(&r->df)) return code;
    if (uint16_t code = Critical(r->c, r->df, &t)) return code;
  }
  const DecimalNumber e = t * se, d = mean1 - mean2;
  r->lower = d - e;
  // A failing lower end returns at once, leaving r->upper unset by this call.
  if (uint16_t code = End(&r->lower)) return code;
  r->upper = d + e;
  return End(&r->upper);
}
