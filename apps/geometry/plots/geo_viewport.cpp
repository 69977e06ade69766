// The viewport: ranges, tick steps, the trace cursor and the base answers of
// the plot operations.
#include "apps/geometry/plots/geo_viewport.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_curve_search.h"
#include "apps/geometry/plots/geo_plot_sampler.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_value.h"

namespace {

// The value is built on the first call and then kept, so it does not depend on the order in which
// globals are initialised.
const DecimalNumber& ExtentLimit() {
  static const DecimalNumber value(100000);
  return value;
}

// Lower end raised to -100000, upper end lowered to 100000, and an upper
// end below the lower one raised to it.
void Limit(GeoRange* r) {
  const DecimalNumber low = ExtentLimit().UnaryMinus();
  if (r->min < low) r->min = low;
  if (r->max > ExtentLimit()) r->max = ExtentLimit();
  if (r->max < r->min) r->max = r->min;
}

}  // namespace

DecimalNumber GeoTickStep(const GeoRange& range) {
  const DecimalNumber d = range.max - range.min;
  // Not a finite number for a degenerate range, whatever the logarithm of a
  // number that is not positive gives on the current backend: every loop
  // over ticks and grid lines then draws nothing.
  if (!(d > geo::Zero())) return GeoUndefinedValue();
  // p is the power of ten that puts d / p between 5 and 50. For -10..10, d is 20, 0.2 * d is 4 and
  // p is 1; the ratio 20 is above 10, so the step is 5.
  const DecimalNumber p = DecPowFinite(DecimalNumber(10), DecFloor(DecLog10(geo::Mul(geo::FromText("0.2"), d))));
  // The tolerance keeps an exact ratio on the smaller step: d = 50 gives p = 10 and a ratio of 5,
  // which must not count as above 5, so the step stays 10.
  const DecimalNumber r = geo::Div(d, p) - geo::Tol();
  if (r > DecimalNumber(10)) return geo::Mul(DecimalNumber(5), p);
  if (r > DecimalNumber(5)) return geo::Mul(geo::Two(), p);
  return p;
}

GeoViewport::GeoViewport() {
  xRange.Set(DecimalNumber(-10), DecimalNumber(10));
  yRange.Set(DecimalNumber(-10), DecimalNumber(10));
  flags = kGeoViewAxes;
  paramStep = geo::FromText("0.001");
  Recompute();
  pixelWidth = DecimalNumber();
}

void GeoViewport::Recompute() {
  xScale = GeoTickStep(xRange);
  yScale = GeoTickStep(yRange);
  // The sampling step follows the x ticks (a tick step of 5 gives 0.5), so SetXRange and SetYRange
  // both overwrite a paramStep set by hand.
  paramStep = geo::Mul(geo::Tenth(), xScale);
  if (paramStep < geo::Tol()) paramStep = geo::Tenth();
}

void GeoViewport::SetXRange(const DecimalNumber& min, const DecimalNumber& max) {
  xRange.Set(min, max);
  Recompute();
}

void GeoViewport::SetYRange(const DecimalNumber& min, const DecimalNumber& max) {
  yRange.Set(min, max);
  Recompute();
}

GeoRect GeoViewport::ViewRect() const {
  GeoRect r;
  r.SetFromRanges(xRange, yRange);
  return r;
}

void GeoViewport::ApplyToCanvas(GeoViewTransform& canvas) {
  GeoRect r = ViewRect();
  r.WidenDegenerate();
  canvas.Fit(r, (flags & kGeoViewEqualScales) != 0);
  // What the canvas shows after fitting is read back, so the ranges agree with the picture even
  // where Fit changed them.
  xRange = canvas.View().GetXRange();
  yRange = canvas.View().GetYRange();
}

void GeoViewport::FitToExtent() {
  GeoRange x, y;
  GetExtent(&x, &y);
  // Both ranges are tested before either is changed, so a plot without a usable extent leaves the
  // view as it was.
  if (!x.IsUsable() || !y.IsUsable()) return;
  ExpandXRange(&x);
  ExpandYRange(&y);
  SetXRange(x.min, x.max);
  SetYRange(y.min, y.max);
}

void GeoViewport::Assign(const GeoViewport& other) {
  xRange = other.xRange;
  yRange = other.yRange;
  paramStep = other.paramStep;
  flags = other.flags;
  // The steps are copied as they stand, because after ApplyToCanvas they need not be the ones
  // Recompute would derive from the ranges.
  xScale = other.xScale;
  yScale = other.yScale;
  tracePoint = other.tracePoint;
  traceParam = other.traceParam;
}

void GeoViewport::GetExtent(GeoRange* x, GeoRange* y) {
  const GeoRange pr = GetParamRange();
  const GeoCurveXFunction fx(this);
  const GeoCurveYFunction fy(this);
  *x = GeoValueRange(fx, pr.min, pr.max, DecimalNumber());
  *y = GeoValueRange(fy, pr.min, pr.max, DecimalNumber());
  const DecimalNumber narrow = geo::FromText("2\xE4\x04-4");
  const DecimalNumber margin = geo::FromText("1\xE4\x04-4");
  // Limiting comes first because it can collapse a range: -300000..-200000 becomes the single
  // value -100000, which the width test then opens by the margin on both sides.
  for (GeoRange* r : {x, y}) {
    Limit(r);
    if (r->max - r->min < narrow) r->Set(r->min - margin, r->max + margin);
  }
}

void GeoViewport::ExpandYRange(GeoRange* range) { *range = range->ScaleAboutCenter(geo::FromText("1.3")); }

void GeoViewport::SetParamRange(const DecimalNumber& min, const DecimalNumber& max) { SetXRange(min, max); }

void GeoViewport::MoveTrace(const DecimalNumber& t) {
  // The flag set below records that a point was stored; DrawTrace also needs the shown flag and a
  // point inside the view.
  tracePoint.SetXY(EvalX(t), EvalY(t));
  SetTraceParam(t);
  flags |= kGeoViewTraceValid;
}

void GeoLimitExtent(GeoRange* r) { Limit(r); }
