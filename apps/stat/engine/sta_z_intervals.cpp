// The z intervals.
#include "apps/stat/engine/sta_z_intervals.h"

#include <initializer_list>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_normal.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_arith.h"

using namespace sta_ops;

namespace {

// Confidence intervals are computed into the caller's record: inputs are checked, a critical value
// z is taken from the confidence level, and the margin around the estimate gives lower and upper.
// The mean intervals take their statistics from the record or from data lists, and test each risky
// product or sum against the number range before forming it, so that an end can become an
// infinity. The proportion intervals derive their estimates from counts and have no such infinite
// ends. A nonzero code stops the calculation, and fields not reached by then keep their earlier
// contents.
const DecimalNumber kHalf = [] {
  DecimalNumber half;
  BcdSetHalf(&half);
  return half;
}();

// z* with P(Z <= z*) = (1 + C) / 2.
uint16_t Critical(const DecimalNumber& c, DecimalNumber* z) {
  // A level of 0.95 gives 0.95 * 0.5 + 0.5 = 0.975, whose left-tail inverse with deviation 1 and
  // mean 0 is about 1.96.
  return StaInvNormValue(kStaTailLeft, c * kHalf + kHalf, StaDigit(1), StaDigit(0), z);
}

// An interval covering the whole line counts as a valid result, hence the 0 that callers return
// directly.
uint16_t Unbounded(DecimalNumber* lower, DecimalNumber* upper) {
  BcdSetMinusInfinity(lower);
  BcdSetPlusInfinity(upper);
  return 0;
}

// List mode: n, mean and sx from the list into their outputs.
uint16_t FromList(const StatListRef& list, const StatListRef& freq, uint16_t freqSwitch, DecimalNumber* n,
                  DecimalNumber* mean, DecimalNumber* sxOut, DecimalNumber* meanOut, DecimalNumber* nOut) {
  DecimalNumber sx;
  // The outputs are written only after this succeeds, but n and mean are handed over directly.
  if (uint16_t code = StaSampleMeanSd(n, list, freq, freqSwitch, mean, &sx)) return code;
  *sxOut = sx;
  *meanOut = *mean;
  *nOut = *n;
  StaFinishLenient(sxOut);
  // The mean enters the interval, so a bad one stops the call, and the finished value is what the
  // caller calculates with. The sample deviation is only reported, since the interval uses the
  // known sigma.
  if (uint16_t code = StaFinishStrict(meanOut)) return code;
  *mean = *meanOut;
  // A negative deviation turns into an error value in the output alone; the function still returns
  // 0 and the interval is formed.
  if (Less(*sxOut, StaDigit(0))) BcdSetError(kStaCalculation, sxOut);
  return 0;
}

// x successes of n trials; 16 from the integer check becomes 53.
uint16_t CheckCount(const DecimalNumber& x) {
  const uint16_t code = StaCheckNonNegInteger(x);
  return code == kStaDomain ? kStaCalculation : code;
}

}  // namespace

uint16_t StaOneSampleZInt(uint32_t dataSource, StatOneSampleZIntParams* r) {
  if (uint16_t code = StaCheckConfidence(r->c)) return code;
  if (uint16_t code = StaCheckPositive(r->sigma)) return code;
  DecimalNumber mean;
  if (dataSource != 0) {
    if (uint16_t code = FromList(r->list, r->freq, r->freqSwitch, &r->n, &mean, &r->sx, &r->meanOut, &r->nOut)) {
      return code;
    }
  } else {
    mean = r->mean;
    if (uint16_t code = StaCheckInput(mean)) return code;
    // In this mode meanOut and nOut are not written.
    r->sx = -StaDigit(1);
  }
  // The test stands after the branch because list mode has just replaced r->n; the square root and
  // division below need it positive.
  if (uint16_t code = StaCheckPositiveInteger(r->n)) return code;
  DecimalNumber z;
  if (uint16_t code = Critical(r->c, &z)) return code;
  const DecimalNumber limit = StaRangeLimit();
  const DecimalNumber k = z / Sqrt(r->n);
  // This asks whether k * sigma would leave the range without forming it. For sigma below 1 the
  // product is smaller than k, and limit / sigma would itself be too large, so the first condition
  // skips the division.
  if (GreaterEqual(r->sigma, StaDigit(1)) && GreaterEqual(k, limit / r->sigma)) return Unbounded(&r->lower, &r->upper);
  // With sigma 10, n 25 and z 1.96, k is 0.392 and e is 3.92, so a mean of 50 gives 46.08 to
  // 53.92.
  const DecimalNumber e = k * r->sigma;
  const DecimalNumber halfLimit = limit * kHalf;
  // Halves are added because the full sum could overflow. With limit L, mean 0.8L and e 0.6L, the
  // halves give 0.7L, which is at least 0.5L, so the upper end becomes infinite and 1.4L is never
  // formed.
  if (GreaterEqual(Abs(mean * kHalf + e * kHalf), halfLimit)) {
    BcdSetPlusInfinity(&r->upper);
  } else {
    r->upper = mean + e;
    if (uint16_t code = StaFinishStrict(&r->upper)) return code;
  }
  // The ends are judged separately: in the same example the halves differ by 0.1L, so the lower
  // end stays finite at 0.2L.
  if (GreaterEqual(Abs(mean * kHalf - e * kHalf), halfLimit)) {
    BcdSetMinusInfinity(&r->lower);
    return 0;
  }
  r->lower = mean - e;
  return StaFinishStrict(&r->lower);
}

uint16_t StaTwoSampleZInt(uint32_t dataSource, StatTwoSampleZIntParams* r) {
  if (uint16_t code = StaCheckConfidence(r->c)) return code;
  if (uint16_t code = StaCheckPositive(r->sigma1)) return code;
  if (uint16_t code = StaCheckPositive(r->sigma2)) return code;
  DecimalNumber mean1, mean2;
  if (dataSource == 0) {
    r->sx1 = r->sx2 = -StaDigit(1);
    mean1 = r->mean1;
    mean2 = r->mean2;
    if (uint16_t code = StaCheckInput(mean1)) return code;
    if (uint16_t code = StaCheckInput(mean2)) return code;
  } else {
    if (uint16_t code =
            FromList(r->list1, r->freq1, r->freqSwitch1, &r->n1, &mean1, &r->sx1, &r->mean1Out, &r->n1Out)) {
      return code;
    }
    // The outputs of the first list are already written if the second one fails.
    if (uint16_t code =
            FromList(r->list2, r->freq2, r->freqSwitch2, &r->n2, &mean2, &r->sx2, &r->mean2Out, &r->n2Out)) {
      return code;
    }
  }
  if (uint16_t code = StaCheckPositiveInteger(r->n1)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n2)) return code;
  DecimalNumber z;
  if (uint16_t code = Critical(r->c, &z)) return code;
  const DecimalNumber limit = StaRangeLimit();
  const DecimalNumber a = r->sigma1 / Sqrt(r->n1), b = r->sigma2 / Sqrt(r->n2);
  // Factoring out the larger term keeps k / g at most 1 and ratio between 1 and √2, so the
  // squaring cannot overflow. Terms 3 and 4 give g = 4, ratio = 1.25 and se = 5.
  const bool aLarger = GreaterEqual(a, b);
  const DecimalNumber& g = aLarger ? a : b;
  const DecimalNumber& k = aLarger ? b : a;
  const DecimalNumber ratio = Sqrt(StaDigit(1) + Square(k / g));
  if (GreaterEqual(g, limit / ratio)) return Unbounded(&r->lower, &r->upper);
  const DecimalNumber se = g * ratio;
  // The standard error can fit while its product with z does not, so the margin gets its own test,
  // again dividing only when se is at least 1.
  if (GreaterEqual(se, StaDigit(1)) && GreaterEqual(z, limit / se)) return Unbounded(&r->lower, &r->upper);
  const DecimalNumber e = z * se;
  const DecimalNumber h = mean1 * kHalf - mean2 * kHalf;
  const DecimalNumber halfLimit = limit * kHalf;
  // A centre outside the range is an error, not an infinity: means 0.7L and -0.6L give h = 0.65L.
  // The test also has to come before d forms the full difference.
  if (GreaterEqual(Abs(h), halfLimit)) return kStaCalculation;
  const DecimalNumber d = mean1 - mean2;
  if (GreaterEqual(h + e * kHalf, halfLimit)) {
    BcdSetPlusInfinity(&r->upper);
  } else {
    r->upper = d + e;
    if (uint16_t code = StaFinishStrict(&r->upper)) return code;
  }
  if (GreaterEqual(Abs(h - e * kHalf), halfLimit)) {
    BcdSetMinusInfinity(&r->lower);
    return 0;
  }
  r->lower = d - e;
  return StaFinishStrict(&r->lower);
}

uint16_t StaOnePropZInt(uint32_t, StatOnePropZIntParams* r) {
  if (uint16_t code = StaCheckInput(r->x)) return code;
  if (uint16_t code = StaCheckInput(r->n)) return code;
  if (uint16_t code = StaCheckConfidence(r->c)) return code;
  if (uint16_t code = CheckCount(r->x)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n)) return code;
  // Keeping x at or below n holds the proportion within 0 to 1, so 1 - pHat under the root below
  // is not negative.
  if (Greater(r->x, r->n)) return kStaCalculation;
  DecimalNumber z;
  if (uint16_t code = Critical(r->c, &z)) return code;
  r->pHat = r->x / r->n;
  if (uint16_t code = StaFinishStrict(&r->pHat)) return code;
  // For x = 20, n = 100 and z = 1.96 this is 0.04 * 1.96 = 0.0784. With x = 0 or x = n the margin
  // is 0 and both ends equal pHat.
  const DecimalNumber e = Sqrt(r->pHat) * Sqrt(StaDigit(1) - r->pHat) / Sqrt(r->n) * z;
  // The ends are not clipped to 0 and 1: x = 1 of n = 10 at 95 percent gives a lower end near
  // -0.086.
  r->lower = r->pHat - e;
  if (uint16_t code = StaFinishStrict(&r->lower)) return code;
  r->upper = r->pHat + e;
  return StaFinishStrict(&r->upper);
}

uint16_t StaTwoPropZInt(uint32_t, StatTwoPropZIntParams* r) {
  for (const DecimalNumber* v : {&r->x1, &r->x2, &r->n1, &r->n2}) {
    if (uint16_t code = StaCheckInput(*v)) return code;
  }
  if (uint16_t code = StaCheckConfidence(r->c)) return code;
  if (uint16_t code = CheckCount(r->x1)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n1)) return code;
  if (uint16_t code = CheckCount(r->x2)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n2)) return code;
  if (Greater(r->x1, r->n1) || Greater(r->x2, r->n2)) return kStaCalculation;
  DecimalNumber z;
  if (uint16_t code = Critical(r->c, &z)) return code;
  r->pHat1 = r->x1 / r->n1;
  r->pHat2 = r->x2 / r->n2;
  BcdNormalize(&r->pHat1);
  BcdNormalize(&r->pHat2);
  if (uint16_t code = StaCheckFinite(&r->pHat1)) return code;
  if (uint16_t code = StaCheckFinite(&r->pHat2)) return code;
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber v1 = (one - r->pHat1) * r->pHat1, v2 = (one - r->pHat2) * r->pHat2;
  // Both forms equal √(v1/n1 + v2/n2) with the larger count taken out of the root, so the other
  // variance is scaled by a factor of at least 1. With v1 = v2 = 0.25, n1 = 100 and n2 = 25,
  // √(0.25 + 1) / 10 is about 0.1118.
  const DecimalNumber se = GreaterEqual(r->n1, r->n2) ? Sqrt(v1 + r->n1 * v2 / r->n2) / Sqrt(r->n1)
                                                      : Sqrt(r->n2 * v1 / r->n1 + v2) / Sqrt(r->n2);
  const DecimalNumber e = z * se, d = r->pHat1 - r->pHat2;
  r->lower = d - e;
  // The lower end is finished first; if it fails, upper is not written.
  if (uint16_t code = StaFinishStrict(&r->lower)) return code;
  r->upper = d + e;
  return StaFinishStrict(&r->upper);
}
