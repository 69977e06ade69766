// The two-sample F test and the linear-regression t test.
#include "apps/stat/engine/sta_f_linreg_tests.h"

#include <initializer_list>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"

using namespace sta_ops;

namespace {

bool IsError(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalError; }
uint16_t CodeOf(const DecimalNumber& x) {
  const uint16_t code = IsError(x) ? BcdGetError(&x) : 0;
  return IsError(x) && code == 0 ? kStaCalculation : code;
}

}  // namespace

uint16_t StaTwoSampleFTest(uint32_t dataSource, StatTwoSampleFTestParams* r) {
  DecimalNumber sx1, sx2;
  if (dataSource != 0) {
    DecimalNumber mean1, mean2;
    if (uint16_t code = StaSampleMeanSd(&r->n1, r->list1, r->freq1, r->freqSwitch1, &mean1, &sx1)) return code;
    if (uint16_t code = StaSampleMeanSd(&r->n2, r->list2, r->freq2, r->freqSwitch2, &mean2, &sx2)) return code;
    r->sx1Out = sx1;
    r->sx2Out = sx2;
    r->mean1Out = mean1;
    r->mean2Out = mean2;
    r->n1Out = r->n1;
    r->n2Out = r->n2;
    for (DecimalNumber* x : {&r->sx1Out, &r->sx2Out, &r->mean1Out, &r->mean2Out}) {
      if (uint16_t code = StaFinishStrict(x)) return code;
    }
  } else {
    sx1 = r->sx1;
    sx2 = r->sx2;
    if (uint16_t code = StaCheckInput(sx1)) return code;
    if (uint16_t code = StaCheckInput(sx2)) return code;
  }
  if (uint16_t code = StaCheckNonNegative(sx1)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n1)) return code;
  if (uint16_t code = StaCheckNonNegative(sx2)) return code;
  if (uint16_t code = StaCheckPositiveInteger(r->n2)) return code;
  const DecimalNumber most = StaConstant("2000000"), huge = StaConstant("1E150"), one = StaDigit(1);
  if (Greater(r->n1, most) || Greater(r->n2, most)) return kStaCalculation;
  if (Less(sx2, one) && GreaterEqual(sx1, huge * sx2)) return kStaCalculation;
  const DecimalNumber ratio = sx1 / sx2;
  if (GreaterEqual(ratio, huge)) return kStaCalculation;
  r->f = Square(ratio);
  if (uint16_t code = StaFinishStrict(&r->f)) return code;
  const DecimalNumber d1 = r->n1 - one, d2 = r->n2 - one;
  DecimalNumber lowerTail, upperTail, m;
  if (uint16_t code = StaFCDValue(StaDigit(0), r->f, d1, d2, &m)) return code;
  if (Less(m, StaConstant("0.5"))) {
    lowerTail = m;
    upperTail = one - m;
  } else {
    // The upper tail from the reciprocal ratio, so that it keeps its digits.
    if (uint16_t code = StaFCDValue(StaDigit(0), one / r->f, d2, d1, &m)) return code;
    upperTail = m;
    lowerTail = one - m;
  }
  switch (StaAlternativeOf(r->alternative)) {
    case kStaAltNotEqual:
      r->p = StaDigit(2) * m;
      if (Greater(r->p, one)) r->p = one;
      break;
    case kStaAltLess: r->p = lowerTail; break;
    default: r->p = upperTail; break;
  }
  return StaFinishPValue(&r->p);
}

uint16_t StaLinRegTTest(uint32_t, StatLinRegTTestParams* r) {
  DecimalNumber n, meanX, sx;
  if (uint16_t code = StaSampleMeanSd(&n, r->x, r->freq, r->freqSwitch, &meanX, &sx)) return code;
  if (LessEqual(n, StaDigit(2))) return kStaCalculation;
  const DecimalNumber one = StaDigit(1), nLess1 = n - one;
  const DecimalNumber sxx = Square(sx) * nLess1;
  DecimalNumber nY, meanY, sy;
  if (uint16_t code = StaSampleMeanSd(&nY, r->y, r->freq, r->freqSwitch, &meanY, &sy)) return code;
  if (!Equal(nY, n)) return kStaInvalidDimension;
  DecimalNumber sxy;
  if (uint16_t code = StaSumCrossDeviations(r->x, r->y, r->freq, r->freqSwitch, meanX, meanY, &sxy)) return code;
  const DecimalNumber limit = StaRangeLimit();
  if (Less(sxx, one) && Greater(Abs(sxy), sxx * limit)) return kStaCalculation;
  const DecimalNumber b = sxy / sxx;
  r->a = meanY - b * meanX;
  if (uint16_t code = StaFinishStrict(&r->a)) return code;
  r->b = b;
  if (uint16_t code = StaFinishStrict(&r->b)) return code;
  DecimalNumber corr = sxy / ((nLess1 * sx) * sy);
  if (IsError(corr)) return CodeOf(corr);
  const DecimalNumber df = n - StaDigit(2);
  // The residuals' squares summed as such: Syy - b Sxy, like 1 - r², cancels for points near a
  // line, and from 13 digits of r near 0.999 kept t to 1E-10. With no residual the points are
  // on the line and r is +-1, which the square roots in r may have missed (or passed).
  DecimalNumber residual;
  if (uint16_t code = StaSumSquaredResiduals(r->x, r->y, r->freq, r->freqSwitch, meanX, meanY, b, &residual)) {
    return code;
  }
  if (IsZero(residual) || Greater(Abs(corr), one)) corr = Less(corr, StaDigit(0)) ? -one : one;
  r->s = Sqrt(residual / df);
  if (uint16_t code = StaFinishStrict(&r->s)) return code;
  const DecimalNumber r2 = Square(corr);
  if (IsError(r2)) return CodeOf(r2);
  // t = b / se(b), se(b) = s / sqrt(Sxx).
  const DecimalNumber scaled = b * Sqrt(sxx);
  DecimalNumber t;
  if (IsZero(residual) || GreaterEqual(Abs(scaled), limit * r->s)) {
    t = StaConstant(BcdGetBackend() == 1 ? "9.99999999999999E999" : "9.99999999999999E299");
    if (Less(corr, StaDigit(0))) t = -t;
  } else {
    t = scaled / r->s;
  }
  r->t = t;
  r->df = df;
  r->r = corr;
  r->r2 = r2;
  r->seb = b / t;
  for (DecimalNumber* x : {&r->t, &r->df, &r->r, &r->r2, &r->seb}) BcdNormalize(x);
  for (DecimalNumber* x : {&r->t, &r->df, &r->r, &r->r2, &r->seb}) {
    if (uint16_t code = StaCheckFinite(x)) return code;
  }
  // The t of points on a line, 9.99999999999999E999, lies beyond the range limit that bounds
  // the one-sided tails: held at the limit, its tail is 0 and the other side 1.
  DecimalNumber tp = r->t;
  if (Greater(tp, limit)) tp = limit;
  if (Less(tp, StaRangeLimitNegative())) tp = StaRangeLimitNegative();
  switch (StaAlternativeOf(r->alternative)) {
    case kStaAltNotEqual: {
      // Twice the tail beyond |t|, formed as itself rather than as 1 less the central part.
      const uint16_t code = StaTCDValue(Abs(tp), limit, df, &r->p);
      if (code) return code;
      r->p = StaDigit(2) * r->p;
      break;
    }
    case kStaAltLess:
      if (uint16_t code = StaTCDValue(StaRangeLimitNegative(), tp, df, &r->p)) return code;
      break;
    default:
      if (uint16_t code = StaTCDValue(tp, limit, df, &r->p)) return code;
      break;
  }
  if (uint16_t code = StaFinishPValue(&r->p)) return code;
  if (Equal(r->r2, one)) {
    if (Greater(r->r, StaDigit(0))) {
      BcdSetPlusInfinity(&r->t);
    } else {
      BcdSetMinusInfinity(&r->t);
    }
  }
  return 0;
}
