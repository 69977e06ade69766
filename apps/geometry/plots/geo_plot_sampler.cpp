// The plot sampler: the plot stepper, the drivers that draw, bound and
// hit-test a plot with it, the break handling, and the numeric operations of
// the viewport.
#include "apps/geometry/plots/geo_plot_sampler.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_curve_search.h"
#include "apps/geometry/math/geo_search.h"
#include "apps/geometry/plots/geo_polyline_cache.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_value.h"

namespace {


DecimalNumber Num(const char* text) { return geo::FromText(text); }

bool Finite(const DecimalNumber& x) { return GeoIsFiniteValue(x); }

bool HasInvalid(const GeoPoint& p) { return GeoIsInvalidValue(p.x) || GeoIsInvalidValue(p.y); }

GeoPoint PointOf(const GeoViewport& plot, const DecimalNumber& t) {
  GeoPoint p;
  p.SetXY(plot.EvalX(t), plot.EvalY(t));
  return p;
}

DecimalNumber Width(const GeoRange& r) { return r.max - r.min; }

// One sample of a piece: its parameter and point.
struct Sample {
  DecimalNumber t;
  GeoPoint p;
};

Sample SlotSample(const GeoPlotStepper& s, int32_t i) { return Sample{s.GetT(i), s.Point(i)}; }

// The piece between two samples, each moved delta inwards first when it is
// not finite; nothing when an end still has an undefined or error coordinate.
void DrawPiece(const GeoViewport& plot, const GeoPlotStepper& s, GeoViewTransform& canvas, GeoPolylineCache* cache,
               Sample a, Sample b) {
  if (!a.p.IsFinite()) {
    a.t = a.t + s.Delta();
    a.p = PointOf(plot, a.t);
  }
  if (!b.p.IsFinite()) {
    b.t = b.t - s.Delta();
    b.p = PointOf(plot, b.t);
  }
  if (HasInvalid(a.p) || HasInvalid(b.p)) return;
  GeoPointPair piece;
  piece.FromPoints(a.p, b.p);
  GeoPointPair clipped;
  int32_t visible = 0;
  piece.ClipToRect(&clipped, canvas.View(), &visible);
  if (!visible) return;
  canvas.DrawLine(clipped.first, clipped.second);
  if (cache) cache->AddSegment(canvas.PointToScreen(clipped.first), canvas.PointToScreen(clipped.second));
}

void DrawStep(const GeoViewport& plot, GeoPlotStepper& s, GeoViewTransform& canvas, GeoPolylineCache* cache) {
  if (s.CountFiniteSlots() == 0) return;
  DecimalNumber tb;
  if (s.FindBreak(&tb)) {
    const DecimalNumber before = tb - s.Delta();
    const DecimalNumber after = tb + s.Delta();
    if (before > s.GetT(0)) DrawPiece(plot, s, canvas, cache, SlotSample(s, 0), Sample{before, PointOf(plot, before)});
    if (after < s.GetT(2)) DrawPiece(plot, s, canvas, cache, Sample{after, PointOf(plot, after)}, SlotSample(s, 2));
    s.SetMode(kGeoStepJump);
  } else {
    DrawPiece(plot, s, canvas, cache, SlotSample(s, 0), SlotSample(s, 1));
    s.SetMode(kGeoStepSlide);
  }
}

// A window without a break tests its first piece; a break (or a sample that
// is not finite) jumps past the window. The growth that follows the shrinks
// around such a window slides again.
int32_t HitStep(GeoPlotStepper& s, const GeoRect& rect) {
  DecimalNumber tb;
  if (s.CountFiniteSlots() == 3 && !s.FindBreak(&tb)) {
    return rect.MeetsSegment(s.Point(0), s.Point(1)) ? 1 : 0;
  }
  s.SetMode(kGeoStepJump);
  return 0;
}

}  // namespace

DecimalNumber GeoCurveDistanceFunction::EvalY(const DecimalNumber& t) const {
  const DecimalNumber dx = plot_->EvalX(t) - point_.x;
  const DecimalNumber dy = plot_->EvalY(t) - point_.y;
  return DecSqrtSafe(geo::Mul(dx, dx) + geo::Mul(dy, dy));
}

// ---------------------------------------------------------------- the stepper

GeoPlotStepper::GeoPlotStepper(const GeoViewport* plot, const GeoRange& range, const DecimalNumber& step,
                               const DecimalNumber& delta, const GeoViewTransform& canvas)
    : GeoStepper(range.min, range.max, step, false) {
  const DecimalNumber pixelHeight = canvas.ScaleY().SafeReciprocal();
  lowTolerance_ = geo::Mul(geo::Half(), pixelHeight);
  highTolerance_ = geo::Mul(Num("2.5"), pixelHeight);
  view_ = canvas.View();
  Start(plot, delta);
}

GeoPlotStepper::GeoPlotStepper(const GeoViewport* plot, const GeoRange& range, const DecimalNumber& step,
                               const DecimalNumber& delta, const GeoRect& view, const DecimalNumber& tolerance)
    : GeoStepper(range.min, range.max, step, false) {
  lowTolerance_ = tolerance;
  highTolerance_ = geo::Mul(DecimalNumber(5), tolerance);
  view_ = view;
  Start(plot, delta);
}

// Slot 1 is placed at the start too: the first window (start, start, start
// + h) then begins with the plot's own first point, never with an
// unevaluated (0, 0) that the first piece would join to the curve.
void GeoPlotStepper::Start(const GeoViewport* plot, const DecimalNumber& delta) {
  plot_ = plot;
  xFunction_ = std::make_unique<GeoCurveXFunction>(plot);
  yFunction_ = std::make_unique<GeoCurveYFunction>(plot);
  parametric_ = plot->IsGraphOfX() == 0 ? 1 : 0;
  delta_ = delta;
  breakTolerance_ = geo::Mul(Num("0.3"), delta);
  SetSlot(2, start_);
  SetSlot(1, start_);
}

void GeoPlotStepper::CopySlot(int32_t from, int32_t to) {
  t_[to] = t_[from];
  x_[to] = x_[from];
  y_[to] = y_[from];
}

void GeoPlotStepper::SetSlot(int32_t i, const DecimalNumber& t) {
  t_[i] = t;
  x_[i] = plot_->EvalX(t);
  y_[i] = plot_->EvalY(t);
}

void GeoPlotStepper::SaveState() {
  GeoStepper::SaveState();
  for (int32_t i = 0; i < 3; ++i) {
    savedX_[i] = x_[i];
    savedY_[i] = y_[i];
  }
}

void GeoPlotStepper::RestoreState() {
  GeoStepper::RestoreState();
  for (int32_t i = 0; i < 3; ++i) {
    x_[i] = savedX_[i];
    y_[i] = savedY_[i];
  }
}

GeoPoint GeoPlotStepper::Point(int32_t i) const {
  GeoPoint p;
  p.SetXY(x_[i], y_[i]);
  return p;
}

bool GeoPlotStepper::SlotFinite(int32_t i) const { return Finite(x_[i]) && Finite(y_[i]); }

int32_t GeoPlotStepper::CountFiniteSlots() const {
  int32_t n = 0;
  for (int32_t i = 0; i < 3; ++i) n += SlotFinite(i) ? 1 : 0;
  return n;
}

bool GeoPlotStepper::IsWindowVisible() const {
  return view_.MeetsSegment(Point(0), Point(1)) || view_.MeetsSegment(Point(1), Point(2));
}

int32_t GeoPlotStepper::Classify() {
  const int32_t finite = CountFiniteSlots();
  if (finite == 0) return 1;
  if (finite < 3) return -1;
  DecimalNumber bend = geo::Abs(y_[1] - geo::Mul(y_[0] + y_[2], geo::Half()));
  if (parametric_) {
    const DecimalNumber bendX = geo::Abs(x_[1] - geo::Mul(x_[0] + x_[2], geo::Half()));
    if (bendX > bend) bend = bendX;
  }
  if (bend < lowTolerance_) return 1;
  if (bend > highTolerance_) return -1;
  return 0;
}

int32_t GeoPlotStepper::FindBreak(DecimalNumber* tb) const {
  return parametric_ ? FindBreakParametric(tb) : FindBreakOfX(tb);
}

namespace {

// The rise and then the slope search over one coordinate's values (v) of
// the window, on that coordinate's function.
int32_t PoleSearch(const GeoRealFunction& f, const DecimalNumber* t, const DecimalNumber* v,
                   const DecimalNumber& tolerance, const DecimalNumber& c, DecimalNumber* tb) {
  GeoRiseCriterion rise(v[2] - v[1], tolerance, v[2] > v[0] ? 1 : -1);
  GeoBisection bisection;
  bisection.InitWithValues(t[0], t[2], v[0], v[2], &f, &rise);
  if (bisection.Run() == kGeoSearchFound) {
    *tb = bisection.m;
    return 1;
  }
  GeoSlopeCriterion slope(tolerance, geo::Abs(c), c < geo::Zero() ? 1 : -1);
  GeoGoldenSearch golden;
  golden.InitThreeWithValues(t[0], t[1], t[2], v[0], v[1], v[2], &f, &slope);
  if (golden.Run() == kGeoSearchFound) {
    *tb = golden.x[1];
    return 1;
  }
  return 0;
}

// 0.5 * (second slope - first slope) of one coordinate.
DecimalNumber SlopeChange(const DecimalNumber* t, const DecimalNumber* v, DecimalNumber* s1, DecimalNumber* s2) {
  *s1 = geo::Div(v[1] - v[0], t[1] - t[0]);
  *s2 = geo::Div(v[2] - v[1], t[2] - t[1]);
  return geo::Mul(geo::Half(), *s2 - *s1);
}

}  // namespace

int32_t GeoPlotStepper::FindBreakOfX(DecimalNumber* tb) const {
  if (GeoIsInvalidValue(y_[0]) != GeoIsInvalidValue(y_[2])) {
    GeoBoundaryCriterion criterion(breakTolerance_);
    GeoBisection search;
    search.InitWithValues(t_[0], t_[2], y_[0], y_[2], yFunction_.get(), &criterion);
    if (search.Run() != kGeoSearchFound) return 0;
    *tb = search.m;
    return 1;
  }
  DecimalNumber s1, s2;
  const DecimalNumber c = SlopeChange(t_, y_, &s1, &s2);
  if (geo::Abs(c) < DecimalNumber(10) || geo::Mul(s1, s2) > geo::Zero()) return 0;
  if (GeoIsInfiniteValue(y_[0])) {
    *tb = t_[0];
    return 1;
  }
  if (GeoIsInfiniteValue(y_[2])) {
    *tb = t_[2];
    return 1;
  }
  return PoleSearch(*yFunction_, t_, y_, breakTolerance_, c, tb);
}

int32_t GeoPlotStepper::FindBreakParametric(DecimalNumber* tb) const {
  const bool bad0 = GeoIsInvalidValue(x_[0]) || GeoIsInvalidValue(y_[0]);
  const bool bad2 = GeoIsInvalidValue(x_[2]) || GeoIsInvalidValue(y_[2]);
  if (bad0 != bad2) {
    GeoPairBoundaryCriterion criterion(breakTolerance_);
    GeoBisection search;
    search.InitPairWithValues(t_[0], t_[2], x_[0], x_[2], y_[0], y_[2], xFunction_.get(), yFunction_.get(),
                              &criterion);
    if (search.Run() != kGeoSearchFound) return 0;
    *tb = search.m;
    return 1;
  }
  // A break is possible only where the curve turns back.
  const DecimalNumber turn = geo::Mul(x_[1] - x_[0], x_[2] - x_[1]) + geo::Mul(y_[1] - y_[0], y_[2] - y_[1]);
  if (!(turn < geo::Zero())) return 0;
  if (GeoIsInfiniteValue(x_[0]) || GeoIsInfiniteValue(y_[0])) {
    *tb = t_[0];
    return 1;
  }
  if (GeoIsInfiniteValue(x_[2]) || GeoIsInfiniteValue(y_[2])) {
    *tb = t_[2];
    return 1;
  }
  DecimalNumber s1, s2;
  const DecimalNumber cy = SlopeChange(t_, y_, &s1, &s2);
  if (PoleSearch(*yFunction_, t_, y_, breakTolerance_, cy, tb)) return 1;
  const DecimalNumber cx = SlopeChange(t_, x_, &s1, &s2);
  return PoleSearch(*xFunction_, t_, x_, breakTolerance_, cx, tb);
}

// ---------------------------------------------------------------- drivers

void GeoViewport::DrawCurve(GeoViewTransform& canvas, GeoPolylineCache* cache) {
  pixelWidth = canvas.ScaleX().SafeReciprocal();
  const GeoRange range = GetParamRange();
  paramStep = geo::Mul(Num("0.005"), Width(range));
  GeoPlotStepper stepper(this, range, paramStep, geo::Mul(Num("0.05"), pixelWidth), canvas);
  if (IsGraphOfX() == 1) stepper.SetMinStep(pixelWidth);
  while (stepper.Next()) DrawStep(*this, stepper, canvas, cache);
}

// A pick walks the whole parameter range in steps made from the width of the
// picked rectangle: over a polar or parametric range far wider than the
// view (a saved range of 0 to 10^6 turns) that was the stepper's whole
// budget, every step evaluating the expression, for one tap. The walk takes
// at most kPickWindows steps of the first size and kPickBudget moves in all:
// a rectangle of a few pixels on a graph of x over the view needs fewer.
int32_t GeoViewport::HitTestWith(const GeoRect& rect, const DecimalNumber& stepFactor,
                                 const DecimalNumber& tolerance) {
  constexpr int32_t kPickWindows = 1024;
  constexpr int32_t kPickBudget = 4096;
  const GeoRange range = GetParamRange();
  const DecimalNumber rectWidth = rect.xmax - rect.xmin;
  paramStep = geo::Mul(stepFactor, rectWidth);
  const DecimalNumber coarsest = Width(range) / DecimalNumber(kPickWindows);
  if (GeoIsFiniteValue(coarsest) && coarsest > paramStep) paramStep = coarsest;
  GeoPlotStepper stepper(this, range, paramStep, tolerance, rect, tolerance);
  stepper.SetBudget(kPickBudget);
  if (IsGraphOfX() == 1 && pixelWidth > geo::Zero()) stepper.SetMinStep(pixelWidth);
  int32_t hit = 0;
  while (stepper.Next()) hit |= HitStep(stepper, rect);
  return hit;
}

int32_t GeoViewport::HitTest(const GeoRect& rect) {
  const DecimalNumber tolerance = pixelWidth > geo::Zero() ? geo::Mul(geo::Tenth(), pixelWidth)
                                                           : geo::Mul(Num("0.01"), rect.xmax - rect.xmin);
  return HitTestWith(rect, Num("0.02"), tolerance);
}

int32_t GeoViewport::HitTestFunction(const GeoRect& rect) {
  const DecimalNumber tolerance =
      pixelWidth > geo::Zero() ? pixelWidth : geo::Mul(Num("0.01"), rect.xmax - rect.xmin);
  return HitTestWith(rect, Num("0.2"), tolerance);
}

int32_t GeoViewport::GetBounds(GeoRect* out) {
  const GeoRange range = GetParamRange();
  const GeoPoint first = PointOf(*this, range.min);
  if (!first.IsFinite()) return 0;
  GeoRect bounds;
  bounds.AddPoint(first);
  paramStep = geo::Mul(Num("0.05"), Width(range));
  const DecimalNumber tolerance = geo::Mul(Num("0.02"), Width(xRange));
  GeoPlotStepper stepper(this, range, paramStep, tolerance, ViewRect(), tolerance);
  while (stepper.Next()) {
    DecimalNumber tb;
    if (stepper.FindBreak(&tb)) return 0;
    const GeoPoint p = stepper.Point(1);
    if (p.IsFinite()) bounds.AddPoint(p);
  }
  const DecimalNumber height = Width(yRange);
  if (bounds.ymax - bounds.ymin > height) {
    if (bounds.ymin > yRange.min) {
      bounds.ymax = bounds.ymin + height;
    } else if (bounds.ymax < yRange.max) {
      bounds.ymin = bounds.ymax - height;
    } else {
      bounds = ViewRect();
    }
  }
  *out = bounds;
  return 1;
}

void GeoViewport::PlotBounds(GeoRect* rect, int32_t* valid) {
  bool penUp = false;
  auto take = [&](const GeoPoint& p) {
    if (HasInvalid(p)) {
      penUp = true;
    } else if (penUp) {
      penUp = false;
    } else if (!*valid) {
      *rect = GeoRect();
      rect->AddPoint(p);
      *valid = 1;
    } else {
      rect->AddPoint(p);
    }
  };
  const GeoRange range = GetParamRange();
  take(PointOf(*this, range.min));
  paramStep = geo::Mul(geo::Tenth(), Width(range));
  const DecimalNumber tolerance = geo::Mul(geo::Tenth(), Width(xRange));
  GeoPlotStepper stepper(this, range, paramStep, tolerance, ViewRect(), tolerance);
  while (stepper.Next()) take(stepper.Point(1));
}

// ---------------------------------------------------------------- numeric operations

int32_t GeoViewport::FindExtremeY(int32_t sign, DecimalNumber* t) {
  const GeoRange range = GetParamRange();
  const GeoCurveYFunction fy(this);
  GeoExtremumRefiner search(&fy, geo::Mul(Num("1\xE4\x04-6"), Width(range)), range, sign);
  DecimalNumber value;
  return search.Find(t, &value);
}

int32_t GeoViewport::FindZeroY(DecimalNumber* t) {
  const GeoRange range = GetParamRange();
  const GeoCurveYFunction fy(this);
  GeoRootBisector search(&fy, geo::Mul(Num("1\xE4\x04-6"), Width(range)), geo::Tol(), range);
  return search.Find(t);
}

void GeoViewport::SnapTrace() {
  const GeoRange range = GetParamRange();
  const GeoCurveDistanceFunction distance(this, tracePoint);
  GeoExtremumRefiner search(&distance, geo::Mul(Num("0.02"), Width(range)), range, -1);
  DecimalNumber t, value;
  const int32_t found = search.Find(&t, &value);
  tracePoint = PointOf(*this, t);
  SetTraceParam(t);
  if (found != kGeoSearchFound) flags &= static_cast<uint16_t>(~kGeoViewTraceValid);
}

// The ends to a millionth of the parameter range. A graph of x is defined
// where its y is (its x, the parameter, always is); a parametric plot where
// both coordinates are.
GeoRange GeoViewport::ValidParamRange() {
  const GeoRange range = GetParamRange();
  const DecimalNumber tolerance = geo::Mul(Num("1\xE4\x04-6"), Width(range));
  const GeoCurveYFunction fy(this);
  GeoRange valid = GeoValidInterval(fy, range.min, range.max, tolerance);
  if (IsGraphOfX() == 0) {
    const GeoCurveXFunction fx(this);
    valid = GeoRangeIntersection(valid, GeoValidInterval(fx, range.min, range.max, tolerance));
  }
  return valid;
}
