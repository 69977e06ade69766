// The difference quotient, the numerical limit by step halving with
// extrapolation to step zero, and the derivative built on it.
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_function.h"

namespace {

// Computes derivatives numerically as limits of difference quotients. GeoDerivative anchors a
// GeoDiffQuotient at x and asks a GeoLimitProbe for its limit; orders above 1 apply the same
// scheme to a temporary derivative of one order less. The probe samples at halved steps on each
// side, extrapolates the samples to step zero and combines the two sides.
const DecimalNumber& FirstStep() {
  static const DecimalNumber value = geo::FromText("1\xE4\x04-4");
  return value;
}
const DecimalNumber& SettleTolerance() {
  static const DecimalNumber value = geo::FromText("1\xE4\x04-5");
  return value;
}

// Nine halvings give ten samples, the last at 1/512 of the first step.
constexpr int kHalvings = 9;
constexpr int kMaxExtrapolationPoints = 6;

}  // namespace

DecimalNumber GeoUndefinedValue() { return DecimalNumber().SetKind(5); }

// f(x0) is evaluated once here and reused by every quotient, so f must already be usable during
// construction.
GeoDiffQuotient::GeoDiffQuotient(const GeoRealFunction* f, const DecimalNumber& x0)
    : f_(f), x0_(x0), fx0_(f->EvalY(x0)) {}

DecimalNumber GeoDiffQuotient::EvalY(const DecimalNumber& t) const {
  return geo::Div(f_->EvalY(t) - fx0_, t - x0_);
}

GeoRealFunction* GeoDiffQuotient::Clone() const { return new GeoDiffQuotient(f_, x0_); }

GeoDerivative::GeoDerivative(const GeoRealFunction* f, int32_t order) : f_(f), order_(order) {}

DecimalNumber GeoDerivative::EvalY(const DecimalNumber& x) const {
  if (order_ < 1 || order_ > kGeoMaxDerivativeOrder) return GeoUndefinedValue();
  return order_ == 1 ? First(x) : Higher(x);
}

GeoRealFunction* GeoDerivative::Clone() const { return new GeoDerivative(f_, 1); }

// The quotient is 0/0 at x itself, so the limit always comes from its two sides.
DecimalNumber GeoDerivative::First(const DecimalNumber& x) const {
  const GeoDiffQuotient q(f_, x);
  const GeoLimitProbe probe{&q, x, 0};
  // The status can be dropped: with side 0, a limit that is not found comes back as the undefined
  // value.
  int32_t status = 0;
  return probe.Limit(&status);
}

DecimalNumber GeoDerivative::Higher(const DecimalNumber& x) const {
  // Each sample of the quotient runs a whole limit of the lower order. Both objects live on the
  // stack, which suffices because the probe is done with them before the return.
  const GeoDerivative lower(f_, order_ - 1);
  const GeoDiffQuotient q(&lower, x);
  const GeoLimitProbe probe{&q, x, 0};
  int32_t status = 0;
  return probe.Limit(&status);
}

DecimalNumber GeoLimitProbe::OneSidedLimit(int32_t direction, int32_t* status) const {
  DecimalNumber hs[kHalvings + 1];
  DecimalNumber ys[kHalvings + 1];
  DecimalNumber h = geo::Mul(DecimalNumber(direction), FirstStep());
  hs[0] = h;
  ys[0] = g->EvalY(x0 + h);
  if (!GeoIsFiniteValue(ys[0])) {
    *status = 1;
    return ys[0];
  }
  for (int j = 1; j <= kHalvings; ++j) {
    h = geo::Mul(h, geo::Half());
    hs[j] = h;
    ys[j] = g->EvalY(x0 + h);
    if (!GeoIsFiniteValue(ys[j])) {
      *status = 1;
      return ys[j];
    }
    // The window grows to the six newest samples: j = 1 uses samples 0 and 1, j = 7 uses samples 2
    // to 7.
    const int k = j < kMaxExtrapolationPoints - 1 ? j : kMaxExtrapolationPoints - 1;
    const GeoPolyInterpFunction p(hs + (j - k), ys + (j - k), k + 1);
    // The table is indexed by step, not by position, so evaluating at 0 gives the limit. EvalY
    // must run before ErrorEstimate is read, since it sets the estimate.
    const DecimalNumber value = p.EvalY(DecimalNumber());
    if (geo::Abs(p.ErrorEstimate()) < SettleTolerance()) {
      *status = 2;
      return value;
    }
    // Two successive samples that agree also settle the limit when the extrapolation has not; the
    // plain sample is then returned.
    if (geo::Abs(ys[j] - ys[j - 1]) < SettleTolerance()) {
      *status = 2;
      return ys[j];
    }
  }
  *status = 1;
  return ys[kHalvings];
}

DecimalNumber GeoLimitProbe::Limit(int32_t* status) const {
  const DecimalNumber v = g->EvalY(x0);
  if (GeoIsFiniteValue(v)) {
    *status = 2;
    return v;
  }
  if (side != 0) return OneSidedLimit(side, status);
  int32_t left = 0;
  int32_t right = 0;
  const DecimalNumber l = OneSidedLimit(-1, &left);
  const DecimalNumber r = OneSidedLimit(1, &right);
  if (left == 2 && right == 2) {
    const DecimalKind lk = BcdClassify(&l);
    const DecimalKind rk = BcdClassify(&r);
    // For |x| at 0 the sides give -1 and 1, and the result is 0.
    if (lk == rk && (lk == kDecimalFinite || lk == kDecimalPlusInfinity || lk == kDecimalMinusInfinity)) {
      *status = 2;
      // The mean also when the two finite sides differ (a corner reads as the
      // mean of its slopes).
      return lk == kDecimalFinite ? geo::Mul(l + r, geo::Half()) : l;
    }
  }
  *status = 1;
  return GeoUndefinedValue();
}
