// The z tests.
#include "apps/stat/engine/sta_z_tests.h"

#include <initializer_list>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_normal.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_arith.h"

using namespace sta_ops;

namespace {

bool IsError(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalError; }

// Φ(a, b): the probability that a standard normal variable lies between a and b.
uint16_t Phi(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber* p) {
  return StaNormCDValue(a, b, StaDigit(1), StaDigit(0), p);
}

// The p-value of a statistic whose two-sided value is twice an upper tail.
uint16_t UpperTailP(StatAlternative alternative, const DecimalNumber& z, DecimalNumber* p) {
  const DecimalNumber limit = StaRangeLimit();
  switch (StaAlternativeOf(alternative)) {
    case kStaAltNotEqual: {
      uint16_t code = Phi(Abs(z), limit, p);
      *p = StaDigit(2) * *p;
      return code;
    }
    case kStaAltLess: return Phi(StaRangeLimitNegative(), z, p);
    default: return Phi(z, limit, p);
  }
}

// The p-value of the two-sample tests: the tail beyond z formed as itself. As 1 less the
// central or lower probability it kept only the absolute digits of a small p (1.8E-7 of it
// wrong at z near 5 on the built-in backend).
uint16_t ComplementP(StatAlternative alternative, const DecimalNumber& z, DecimalNumber* p) {
  const DecimalNumber low = StaConstant("-1E11");
  switch (StaAlternativeOf(alternative)) {
    case kStaAltNotEqual: {
      const uint16_t code = Phi(Abs(z), -low, p);
      *p = StaDigit(2) * *p;
      return code;
    }
    case kStaAltLess: return Phi(low, z, p);
    default: return Phi(z, -low, p);
  }
}

// z written and checked: an output that is not finite fails with 53.
uint16_t WriteZ(const DecimalNumber& z, DecimalNumber* out) {
  *out = z;
  BcdNormalize(out);
  StaCheckFinite(out);
  return IsError(*out) ? kStaCalculation : 0;
}

// sx from the list: lenient, and a negative deviation becomes error 53.
void WriteSx(const DecimalNumber& sx, DecimalNumber* out) {
  *out = sx;
  StaFinishLenient(out);
  if (Less(*out, StaDigit(0))) BcdSetError(kStaCalculation, out);
}

// A count x of successes in n trials; 16 from the integer check becomes 53.
uint16_t CheckCounts(const DecimalNumber& x, const DecimalNumber& n) {
  if (uint16_t code = StaCheckNonNegInteger(x)) return code == kStaDomain ? kStaCalculation : code;
  if (uint16_t code = StaCheckPositiveInteger(n)) return code;
  return Greater(x, n) ? kStaCalculation : 0;
}

uint16_t WriteProportion(const DecimalNumber& value, DecimalNumber* out) {
  *out = value;
  BcdNormalize(out);
  StaCheckFinite(out);
  return StaCheckProbability(*out);
}

}  // namespace

uint16_t StaOneSampleZTest(uint32_t dataSource, StatOneSampleZTestParams* r) {
  if (uint16_t code = StaCheckPositive(r->sigma)) return code;
  DecimalNumber mean;
  if (dataSource != 0) {
    DecimalNumber sx;
    if (uint16_t code = StaSampleMeanSd(&r->n, r->list, r->freq, r->freqSwitch, &mean, &sx)) return code;
    WriteSx(sx, &r->sx);
    r->nOut = r->n;
  } else {
    mean = r->mean;
    if (uint16_t code = StaCheckInput(mean)) return code;
    if (uint16_t code = StaCheckInput(r->n)) return code;
    if (uint16_t code = StaCheckPositiveInteger(r->n)) return code;
  }
  r->meanOut = mean;
  if (uint16_t code = StaFinishStrict(&r->meanOut)) return code;
  const DecimalNumber se = r->sigma / Sqrt(r->n);
  const DecimalNumber z =
      GreaterEqual(se, StaDigit(1)) ? r->meanOut / se - r->mu0 / se : (r->meanOut - r->mu0) / se;
  if (uint16_t code = WriteZ(z, &r->z)) return code;
  if (uint16_t code = UpperTailP(r->alternative, r->z, &r->p)) return code;
  return StaFinishPValue(&r->p);
}

uint16_t StaTwoSampleZTest(uint32_t dataSource, StatTwoSampleZTestParams* r) {
  if (uint16_t code = StaCheckPositive(r->sigma1)) return code;
  if (uint16_t code = StaCheckPositive(r->sigma2)) return code;
  DecimalNumber mean1, mean2;
  if (dataSource != 0) {
    DecimalNumber sx;
    if (uint16_t code = StaSampleMeanSd(&r->n1, r->list1, r->freq1, r->freqSwitch1, &mean1, &sx)) return code;
    WriteSx(sx, &r->sx1);
    r->n1Out = r->n1;
    if (uint16_t code = StaSampleMeanSd(&r->n2, r->list2, r->freq2, r->freqSwitch2, &mean2, &sx)) return code;
    WriteSx(sx, &r->sx2);
    r->n2Out = r->n2;
  } else {
    mean1 = r->mean1;
    mean2 = r->mean2;
    for (const DecimalNumber* v : {&mean1, &r->n1, &mean2, &r->n2}) {
      if (uint16_t code = StaCheckInput(*v)) return code;
    }
    if (uint16_t code = StaCheckPositiveInteger(r->n1)) return code;
    if (uint16_t code = StaCheckPositiveInteger(r->n2)) return code;
  }
  r->mean1Out = mean1;
  if (uint16_t code = StaFinishStrict(&r->mean1Out)) return code;
  r->mean2Out = mean2;
  if (uint16_t code = StaFinishStrict(&r->mean2Out)) return code;
  // SE = √(σ₁²/n₁ + σ₂²/n₂) as G·√(1 + (K/G)²), tested against the range before the product.
  const DecimalNumber a = r->sigma1 / Sqrt(r->n1), b = r->sigma2 / Sqrt(r->n2);
  const bool aLarger = GreaterEqual(a, b);
  const DecimalNumber& g = aLarger ? a : b;
  const DecimalNumber& k = aLarger ? b : a;
  const DecimalNumber ratio = Sqrt(StaDigit(1) + Square(k / g));
  if (Greater(g, StaRangeLimit() / ratio)) return kStaCalculation;
  const DecimalNumber se = g * ratio;
  const DecimalNumber z = GreaterEqual(se, StaDigit(1)) ? r->mean1Out / se - r->mean2Out / se
                                                        : (r->mean1Out - r->mean2Out) / se;
  if (uint16_t code = WriteZ(z, &r->z)) return code;
  if (uint16_t code = ComplementP(r->alternative, r->z, &r->p)) return code;
  return StaFinishPValue(&r->p);
}

uint16_t StaOnePropZTest(uint32_t, StatOnePropZTestParams* r) {
  for (const DecimalNumber* v : {&r->p0, &r->x, &r->n}) {
    if (uint16_t code = StaCheckInput(*v)) return code;
  }
  if (LessEqual(r->p0, StaDigit(0)) || GreaterEqual(r->p0, StaDigit(1))) return kStaCalculation;
  if (uint16_t code = CheckCounts(r->x, r->n)) return code;
  if (uint16_t code = WriteProportion(r->x / r->n, &r->pHat)) return code;
  // (p̂ - p0) / √(p0 (1 - p0) / n) in two divisions, each tested against the range first.
  const DecimalNumber limit = StaRangeLimit();
  const DecimalNumber big = Sqrt(r->n) * (r->pHat - r->p0);
  const DecimalNumber rootP0 = Sqrt(r->p0), rootQ0 = Sqrt(StaDigit(1) - r->p0);
  if (GreaterEqual(Abs(big), rootP0 * limit)) return kStaCalculation;
  const DecimalNumber m = big / rootP0;
  if (GreaterEqual(Abs(m), rootQ0 * limit)) return kStaCalculation;
  r->z = m / rootQ0;
  if (uint16_t code = StaFinishStrict(&r->z)) return code;
  if (uint16_t code = UpperTailP(r->alternative, r->z, &r->p)) return code;
  return StaFinishPValue(&r->p);
}

uint16_t StaTwoPropZTest(uint32_t, StatTwoPropZTestParams* r) {
  for (const DecimalNumber* v : {&r->x1, &r->x2, &r->n1, &r->n2}) {
    if (uint16_t code = StaCheckInput(*v)) return code;
  }
  if (uint16_t code = CheckCounts(r->x1, r->n1)) return code;
  if (uint16_t code = CheckCounts(r->x2, r->n2)) return code;
  if (uint16_t code = WriteProportion((r->x1 + r->x2) / (r->n1 + r->n2), &r->pHat)) return code;
  if (uint16_t code = WriteProportion(r->x1 / r->n1, &r->pHat1)) return code;
  if (uint16_t code = WriteProportion(r->x2 / r->n2, &r->pHat2)) return code;
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber spread = r->pHat * (one - r->pHat) * (one / r->n1 + one / r->n2);
  // p1 - p2 formed from the counts, exact where the products are: the rounded proportions
  // cancel to a few of their 13 digits when they lie close.
  const DecimalNumber difference = (r->x1 * r->n2 - r->x2 * r->n1) / (r->n1 * r->n2);
  r->z = difference / Sqrt(spread);
  if (uint16_t code = StaFinishStrict(&r->z)) return code;
  if (uint16_t code = ComplementP(r->alternative, r->z, &r->p)) return code;
  return StaFinishPValue(&r->p);
}
