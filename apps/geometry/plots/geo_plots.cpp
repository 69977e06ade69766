// The plot classes.
#include "apps/geometry/plots/geo_plots.h"

#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/math/geo_angle.h"
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_curve_search.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_value.h"

namespace {

GeoPoint Pt(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

}  // namespace

// ---------------------------------------------------------------- function plot

void GeoFunctionPlot::GetExtent(GeoRange* x, GeoRange* y) {
  *x = xRange;
  *y = GeoValueRange(*f_, xRange.min, xRange.max, DecimalNumber());
  GeoLimitExtent(y);
}

// The new plot takes ownership of the cloned function, so neither plot can free or change the
// other's. Assign then carries over the view state that the constructor leaves at its defaults.
GeoFunctionPlot* GeoFunctionPlot::Clone() const {
  auto* copy = new GeoFunctionPlot(f_->Clone());
  copy->Assign(*this);
  return copy;
}

// Works from the x of the current trace point. The graph's parameter is x itself, so one
// evaluation gives both the point and the trace parameter, with no search along the curve.
void GeoFunctionPlot::SnapTrace() {
  const DecimalNumber x = tracePoint.x;
  const DecimalNumber y = EvalY(x);
  if (GeoIsFiniteValue(y)) {
    tracePoint.SetXY(x, y);
    SetTraceParam(x);
    return;
  }
  // With no finite value at this x, as at a pole or outside the domain, the point cannot move
  // vertically, so the base class's snap takes over.
  GeoViewport::SnapTrace();
}

// ---------------------------------------------------------------- parametric plot

GeoParametricPlot::GeoParametricPlot(GeoRealFunction* xFunction, GeoRealFunction* yFunction)
    : yFunction_(yFunction), xFunction_(xFunction) {
  // Set here because the constructor with a range delegates to this one, so both ways of building
  // the plot get equal scales.
  flags |= kGeoViewEqualScales;
}

GeoParametricPlot::GeoParametricPlot(GeoRealFunction* xFunction, GeoRealFunction* yFunction,
                                     const DecimalNumber& tmin, const DecimalNumber& tmax)
    : GeoParametricPlot(xFunction, yFunction) {
  // The delegated constructor has already finished, so this replaces the default range.
  tRange.Set(tmin, tmax);
}

void GeoParametricPlot::GetExtent(GeoRange* x, GeoRange* y) {
  *x = GeoValueRange(*xFunction_, tRange.min, tRange.max, DecimalNumber());
  *y = GeoValueRange(*yFunction_, tRange.min, tRange.max, DecimalNumber());
  // Both axes need the limit, since either function can grow without bound over tRange. A function
  // plot limits only y, because its x comes from the view.
  GeoLimitExtent(x);
  GeoLimitExtent(y);
}

GeoParametricPlot* GeoParametricPlot::Clone() const {
  return new GeoParametricPlot(xFunction_->Clone(), yFunction_->Clone(), tRange.min, tRange.max);
}

// ---------------------------------------------------------------- polar plot

GeoPolarPlot::GeoPolarPlot(GeoRealFunction* rFunction) : rFunction_(rFunction) {
  // A full turn in radians. The other constructor runs this first and then overwrites it with its
  // own bounds.
  thetaRange.Set(DecimalNumber(), geo::TwoPi());
  flags |= kGeoViewEqualScales;
}

GeoPolarPlot::GeoPolarPlot(GeoRealFunction* rFunction, const DecimalNumber& thetaMin, const DecimalNumber& thetaMax)
    : GeoPolarPlot(rFunction) {
  thetaRange.Set(thetaMin, thetaMax);
}

// The parameter stays in radians everywhere else in the plot, and only the radius function sees
// the evaluation angle unit. If that unit is degrees, t = pi/2 reaches the function as 90, while
// the cosine and sine still get pi/2.
DecimalNumber GeoPolarPlot::Radius(const DecimalNumber& t) const {
  return rFunction_->EvalY(GeoRadiansToAngleUnit(t));
}

// Each coordinate evaluates the radius on its own, so one point of the curve costs two calls of
// the radius function.
DecimalNumber GeoPolarPlot::EvalX(const DecimalNumber& t) const { return geo::Mul(Radius(t), DecCosFinite(t)); }
DecimalNumber GeoPolarPlot::EvalY(const DecimalNumber& t) const { return geo::Mul(Radius(t), DecSinFinite(t)); }

// Copies the function and the theta range. The ranges of the view and the trace start as in a new
// plot.
GeoPolarPlot* GeoPolarPlot::Clone() const {
  return new GeoPolarPlot(rFunction_->Clone(), thetaRange.min, thetaRange.max);
}

// ---------------------------------------------------------------- several plots

GeoMultiPlot::GeoMultiPlot(std::vector<std::unique_ptr<GeoViewport>> members) : members_(std::move(members)) {}

// Null when there are no members, since current_ starts at 0 and 0 >= Count() then holds. The
// forwarding methods below rely on this check instead of testing for an empty plot themselves.
GeoViewport* GeoMultiPlot::CurrentMember() const {
  if (current_ < 0 || current_ >= Count()) return nullptr;
  return members_[static_cast<size_t>(current_)].get();
}

int32_t GeoMultiPlot::FindExtremeY(int32_t sign, DecimalNumber* t) {
  GeoViewport* member = CurrentMember();
  // Without a current member the result is 1 and t is left untouched.
  return member ? member->FindExtremeY(sign, t) : 1;
}

int32_t GeoMultiPlot::FindZeroY(DecimalNumber* t) {
  GeoViewport* member = CurrentMember();
  return member ? member->FindZeroY(t) : 1;
}

void GeoMultiPlot::GetExtent(GeoRange* x, GeoRange* y) {
  if (members_.empty()) {
    GeoViewport::GetExtent(x, y);
    return;
  }
  // The union starts from the first member's extent and not from a default range, which would
  // otherwise become part of the result.
  members_[0]->GetExtent(x, y);
  for (size_t i = 1; i < members_.size(); ++i) {
    GeoRange mx, my;
    members_[i]->GetExtent(&mx, &my);
    *x = GeoRangeUnion(*x, mx);
    *y = GeoRangeUnion(*y, my);
  }
}

void GeoMultiPlot::DrawCurve(GeoViewTransform& canvas) {
  for (auto& member : members_) {
    // The members' own ranges are overwritten on each draw and stay that way afterwards. Recompute
    // has to come after both assignments, so that it works on the ranges about to be drawn.
    member->xRange = xRange;
    member->yRange = yRange;
    member->Recompute();
    member->DrawCurve(canvas);
  }
}

void GeoMultiPlot::DrawTrace(GeoViewTransform& canvas, int32_t what) {
  const uint16_t bits = kGeoViewTraceLabelMode | kGeoViewTraceValid | kGeoViewTraceShown;
  // Both bits must be set. A trace that is valid but not shown, or shown but not valid, draws
  // nothing.
  if ((flags & (kGeoViewTraceValid | kGeoViewTraceShown)) != (kGeoViewTraceValid | kGeoViewTraceShown)) return;
  GeoViewport* member = CurrentMember();
  if (!member) return;
  // Only the three trace bits are replaced by this plot's. The member's other flags, such as equal
  // scales, survive. The cast is needed because the bit operations promote to int.
  member->flags = static_cast<uint16_t>((member->flags & ~bits) | (flags & bits));
  member->DrawTrace(canvas, what);
}

void GeoMultiPlot::MoveTrace(const DecimalNumber& t) {
  if (GeoViewport* member = CurrentMember()) member->MoveTrace(t);
}

void GeoMultiPlot::SetTraceParam(const DecimalNumber& t) {
  if (GeoViewport* member = CurrentMember()) member->SetTraceParam(t);
}

// Deep copy: each member clones itself through its virtual Clone, so the concrete plot types are
// kept. The copy starts with member 0 current.
GeoMultiPlot* GeoMultiPlot::Clone() const {
  std::vector<std::unique_ptr<GeoViewport>> copies;
  for (const auto& member : members_) copies.emplace_back(member->Clone());
  return new GeoMultiPlot(std::move(copies));
}

void GeoMultiPlot::SnapTrace() {
  const DecimalNumber y0 = tracePoint.y;
  int32_t best = -1;
  DecimalNumber bestDistance;
  for (int32_t i = 0; i < Count(); ++i) {
    GeoViewport& member = *members_[static_cast<size_t>(i)];
    // Every member starts from the same unsnapped point and is marked valid before it snaps, so
    // the results can be compared. All members are changed by this, not just the one chosen.
    member.tracePoint = tracePoint;
    member.flags |= kGeoViewTraceValid;
    member.SnapTrace();
    const DecimalNumber d = geo::Abs(member.tracePoint.y - y0);
    // The first member is always taken, and the strict comparison keeps the earlier one on a tie.
    // With y0 = 5 and snapped y values 2, 6 and 4, the distances are 3, 1 and 1, so member 1 wins.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  // Happens only when there are no members. Clearing the valid bit also makes DrawTrace return at
  // once.
  if (best < 0) {
    flags &= static_cast<uint16_t>(~kGeoViewTraceValid);
    return;
  }
  GeoViewport& chosen = *members_[static_cast<size_t>(best)];
  tracePoint = chosen.tracePoint;
  SetTraceParam(chosen.traceParam);
  current_ = best;
}

// ---------------------------------------------------------------- list plot

GeoListPlot::GeoListPlot(GeoRangeValueList* indexMap, GeoArrayValueList* xData, GeoArrayValueList* yData)
    : indexMap_(indexMap), xData_(xData), yData_(yData) {}

int32_t GeoListPlot::EntryCount() const {
  int32_t n = indexMap_->Count();
  if (xData_->Count() < n) n = xData_->Count();
  if (yData_->Count() < n) n = yData_->Count();
  return n;
}

// Finds the entry index i and the fraction s for t, then interpolates in the given list. EvalX and
// EvalY share it, so both coordinates use the same i and s.
DecimalNumber GeoListPlot::At(const GeoArrayValueList& data, const DecimalNumber& t) const {
  int32_t i = 0;
  DecimalNumber s;
  // Entry i + 1 must exist as the far end of the interpolation. With 3 entries, i = 1 is the last
  // usable index, and i = 2 gives the undefined value.
  if (!indexMap_->Locate(t, &i, &s) || i + 1 >= EntryCount()) return GeoUndefinedValue();
  return data.Interpolate(i, s);
}

DecimalNumber GeoListPlot::EvalX(const DecimalNumber& t) const { return At(*xData_, t); }
DecimalNumber GeoListPlot::EvalY(const DecimalNumber& t) const { return At(*yData_, t); }

// Taken from the index map alone. If a data list is shorter than the map, parameters past its end
// are in this range but evaluate as undefined.
GeoRange GeoListPlot::GetParamRange() const {
  GeoRange r;
  indexMap_->Range(&r.min, &r.max);
  return r;
}

// i must be below EntryCount(), as it is not checked here. The point is written even when the
// result is false.
bool GeoListPlot::EntryPoint(int32_t i, GeoPoint* p) const {
  *p = Pt(xData_->ValueAt(i), yData_->ValueAt(i));
  return p->IsFinite();
}

void GeoListPlot::DrawCurve(GeoViewTransform& canvas) {
  const int32_t n = EntryCount();
  for (int32_t i = 1; i < n; ++i) {
    GeoPoint p, q;
    // An entry that is not finite breaks the line instead of being bridged. If entry 2 of 0 to 4
    // is undefined, the pairs 1-2 and 2-3 are skipped, leaving 0-1 and 3-4.
    if (!EntryPoint(i - 1, &p) || !EntryPoint(i, &q)) continue;
    GeoPointPair s;
    s.FromPoints(p, q);
    canvas.DrawSegment(s);
  }
}

// Tests the same pairs that DrawCurve draws, so gaps cannot be hit, and a list with a single entry
// never is.
int32_t GeoListPlot::HitTest(const GeoRect& rect) {
  const int32_t n = EntryCount();
  for (int32_t i = 1; i < n; ++i) {
    GeoPoint p, q;
    if (!EntryPoint(i - 1, &p) || !EntryPoint(i, &q)) continue;
    if (rect.MeetsSegment(p, q)) return 1;
  }
  return 0;
}

// Bounds only the entries inside the view. If there are none, the result is 0 and out keeps its
// old value.
int32_t GeoListPlot::GetBounds(GeoRect* out) {
  const GeoRect view = ViewRect();
  GeoRect bounds;
  int32_t taken = 0;
  for (int32_t i = 0; i < EntryCount(); ++i) {
    GeoPoint p;
    if (!EntryPoint(i, &p) || !view.Contains(p)) continue;
    bounds.AddPoint(p);
    taken = 1;
  }
  if (taken) *out = bounds;
  return taken;
}

GeoListPlot* GeoListPlot::Clone() const {
  return new GeoListPlot(static_cast<GeoRangeValueList*>(indexMap_->Clone()),
                         static_cast<GeoArrayValueList*>(xData_->Clone()),
                         static_cast<GeoArrayValueList*>(yData_->Clone()));
}

void GeoListPlot::ClearEntries() {
  indexMap_->SetCount(0);
  xData_->values.SetCount(0);
  yData_->values.SetCount(0);
}

// All three lists grow together. EntryCount takes the smallest count, so an entry missing from one
// of them would not be seen.
void GeoListPlot::AddEntry(const DecimalNumber& x, const DecimalNumber& y) {
  indexMap_->SetCount(indexMap_->Count() + 1);
  xData_->values.Append(x);
  yData_->values.Append(y);
}

// ---------------------------------------------------------------- figure view

void GeoFigureViewport::GetExtent(GeoRange* x, GeoRange* y) { figures_->FigureExtent(x, y); }

void GeoFigureViewport::Draw(GeoViewTransform& canvas) {
  GeoViewport::Draw(canvas);
  figures_->DrawSelectionAll(canvas);
  // The marks come last so they lie over the figures and the selection. The test is needed because
  // calling an empty std::function throws.
  if (extraMarks_) extraMarks_(canvas);
}

void GeoFigureViewport::DrawCurve(GeoViewTransform& canvas) { figures_->DrawAll(canvas); }

// The copy shares the figure list, which therefore has to outlive both views.
GeoFigureViewport* GeoFigureViewport::Clone() const {
  auto* copy = new GeoFigureViewport(figures_);
  return copy;
}
