// The graph figure base: the two plots kept for undo, the cache of screen
// points and the drawing, marking, picking and snapping shared by the graph
// classes.
#include "apps/geometry/figures/geo_graph_figure.h"

#include <new>
#include <utility>

#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/plots/geo_plot_sampler.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "ui/ui_object.h"
#include "numtext/decimal_value.h"

GeoGraphFigure::~GeoGraphFigure() {
  if (savedPlot_ && savedPlot_ != plot_) delete savedPlot_;
  delete plot_;
  savedPlot_ = plot_ = nullptr;
  cache_.Clear();
}

// From here until InstallDefinition brings another plot, both pointers name the same object. A
// change made inside that plot therefore changes the saved state too; only a replaced plot leaves
// the saved one as it was.
void GeoGraphFigure::Snapshot() {
  if (savedPlot_ && savedPlot_ != plot_) delete savedPlot_;
  savedPlot_ = plot_;
  GeoFigure::Snapshot();
}

void GeoGraphFigure::SwapSnapshot() {
  // Nothing is freed, so a second call brings the first state back.
  std::swap(plot_, savedPlot_);
  GeoFigure::SwapSnapshot();
  MarkDirty();
  // The cached points were drawn from the plot that has just become the saved one.
  cache_.Reset();
}

void GeoGraphFigure::InstallDefinition(GeoViewport* plot) {
  // After a snapshot of plot P, installing Q keeps P as the saved plot; installing R then deletes
  // Q, which nothing else holds. Installing the current plot again deletes nothing.
  if (plot_ != plot && plot_ != savedPlot_) delete plot_;
  plot_ = plot;
  cache_.Reset();
}

bool GeoGraphFigure::IsCacheValid(const GeoViewTransform& canvas) {
  // The comparison has to come before the assignments below, which make the stored key equal to
  // this canvas.
  const bool valid = !cache_.IsEmpty() && cacheStale_ == 0 && cacheScaleX_ == canvas.ScaleX() &&
                     cacheScaleY_ == canvas.ScaleY() && cacheOrigin_.x == canvas.Origin().x &&
                     cacheOrigin_.y == canvas.Origin().y;
  cacheScaleX_ = canvas.ScaleX();
  cacheScaleY_ = canvas.ScaleY();
  cacheOrigin_ = canvas.Origin();
  return valid;
}

void GeoGraphFigure::DrawCached(GeoViewTransform& canvas) {
  canvas.SetLineWidth(DrawWidth());
  cache_.Draw(canvas);
  canvas.SetLineWidth(1);
}

// Replays the cached points while the view is unchanged, and otherwise samples the plot anew and
// refills the cache on the way.
void GeoGraphFigure::DrawGraph(GeoViewTransform& canvas) {
  if (!plot_ || !IsDefined() || !IsVisible()) return;
  if (IsCacheValid(canvas)) {
    DrawCached(canvas);
    return;
  }
  cache_.Reset();
  const GeoRect view = canvas.View();
  const GeoRange xr = view.GetXRange();
  const GeoRange yr = view.GetYRange();
  // The plot takes over the visible ranges of the canvas before it draws, so that the curve is
  // computed for the present view.
  plot_->SetXRange(xr.min, xr.max);
  plot_->SetYRange(yr.min, yr.max);
  canvas.SetLineWidth(DrawWidth());
  plot_->DrawCurve(canvas, &cache_);
  canvas.SetLineWidth(1);
  cache_.Trim();
}

// The caller must have checked that there is a plot. The step is a quarter of the range, so both
// ends are included: 0 to 8 gives 0, 2, 4, 6 and 8. A range of no width answers false at once.
bool GeoGraphFigure::DrawParameterSquares(GeoViewTransform& canvas, const GeoRange& range, int32_t mode) {
  const DecimalNumber s = geo::Mul(range.max - range.min, geo::FromText("0.25"));
  if (DecIsNearZero(s)) return false;
  bool drawn = false;
  DecimalNumber t = range.min;
  for (int i = 0; i < 5; ++i, t = t + s) {
    GeoPoint p;
    p.SetXY(plot_->EvalX(t), plot_->EvalY(t));
    // A point without usable coordinates is passed over, and the loop still advances t to the next
    // one.
    if (p.x.IsSpecial() || p.y.IsSpecial() || GeoIsInvalidValue(p.x) || GeoIsInvalidValue(p.y)) continue;
    if (canvas.View().Contains(p)) {
      UiObject* target = canvas.Target();
      if (target) target->DrawSquareAt(canvas.PointToScreen(p), 3, mode);
    }
    // Set for a usable point even when it lies outside the view, so the result tells whether the
    // curve could be evaluated, not whether a square is visible.
    drawn = true;
  }
  return drawn;
}

void GeoGraphFigure::DrawGraphMark(GeoViewTransform& canvas, int32_t mode) {
  if (!plot_) return;
  if (IsCacheValid(canvas)) {
    cache_.DrawSelectionSquares(canvas, mode);
    return;
  }
  const GeoRange range = plot_->GetParamRange();
  if (DrawParameterSquares(canvas, range, mode)) return;
  // Reached when none of the five parameters gave a usable point; the narrower valid range gets a
  // second try.
  DrawParameterSquares(canvas, plot_->ValidParamRange(), mode);
}

int32_t GeoGraphFigure::HitTestGraph(const GeoRect& hitRect, int32_t /*flag*/) const {
  // The figures' pick carries the world rectangle only: the plot answers.
  if (!plot_) return 0;
  GeoRect r;
  r.Set(hitRect.xmin, hitRect.ymin, hitRect.xmax, hitRect.ymax);
  return plot_->HitTest(r);
}

// Works through the plot's trace point, which is moved to (x, y) and then snapped. The plot stays
// in that state, and SnapToGraph reads the parameter from it afterwards.
GeoPoint GeoGraphFigure::NearestPoint(const DecimalNumber& x, const DecimalNumber& y) {
  if (!plot_) return GeoPoint{};
  plot_->tracePoint.SetXY(x, y);
  plot_->SnapTrace();
  return plot_->tracePoint;
}

GeoPoint GeoGraphFigure::PointAt(const DecimalNumber& t) const {
  GeoPoint p;
  if (plot_) p.SetXY(plot_->EvalX(t), plot_->EvalY(t));
  return p;
}

// On entry *t is a guess, on return the parameter of the answer. Testing the guess first keeps the
// parameter stable where a curve passes through one point several times.
GeoPoint GeoGraphFigure::SnapToGraph(const GeoPoint& p, DecimalNumber* t) const {
  if (!plot_) return p;
  if (t) {
    const DecimalNumber x = plot_->EvalX(*t);
    const DecimalNumber y = plot_->EvalY(*t);
    if (DecIsNearZero(x - p.x) && DecIsNearZero(y - p.y)) return p;
  }
  // The search moves the plot's trace point, so it is not const, though the figure's definition
  // stays the same.
  const GeoPoint q = const_cast<GeoGraphFigure*>(this)->NearestPoint(p.x, p.y);
  // Valid only right after the search. An override of NearestPoint must leave its parameter in the
  // plot too.
  if (t) *t = plot_->traceParam;
  return q;
}

GeoPoint GeoGraphFigure::TangentAt(const GeoPoint& p, DecimalNumber* t, DecimalNumber* w) {
  DecimalNumber local;
  DecimalNumber* param = t ? t : &local;
  // Only the parameter matters here; the snapped point is not used.
  SnapToGraph(p, param);
  GeoPoint d;
  if (!plot_) return d;
  const GeoCurveXFunction fx(plot_);
  const GeoCurveYFunction fy(plot_);
  const DecimalNumber dx = GeoDerivative(&fx, 1).EvalY(*param);
  const DecimalNumber dy = GeoDerivative(&fy, 1).EvalY(*param);
  // The third number: the derivative's own weight, 1 for a curve given
  // point by point.
  DecimalNumber third(1);
  const DecimalNumber s = DecSqrtSafe(geo::Mul(dx, dx) + geo::Mul(dy, dy));
  // A derivative of (3, 4) has length 5, so k is 0.2, the tangent (0.6, 0.8) and the third number
  // 0.2. A derivative near zero has no direction: it is returned undivided, with 1 as the third
  // number.
  if (DecIsNearZero(s)) {
    d.SetXY(dx, dy);
  } else {
    const DecimalNumber k = DecDivideSafe(DecimalNumber(1), s);
    d.SetXY(geo::Mul(dx, k), geo::Mul(dy, k));
    third = geo::Mul(third, k);
  }
  if (w) *w = third;
  return d;
}

GeoGraphFigure* GeoGraphFigure::CloneGraphInto(GeoFigureList& list) {
  // A figure already copied answers its existing copy, so figures that share it also share the
  // copy.
  if (CloneLink()) return static_cast<GeoGraphFigure*>(CloneLink());
  GeoGraphFigure* copy = CreateEmpty();
  if (!copy) return nullptr;
  // Holds the copy during the steps below, so that each early return releases it.
  const ShortRef keep(copy);
  if (plot_) {
    GeoViewport* plot = plot_->Clone();
    if (!plot) return nullptr;
    copy->InstallDefinition(plot);
  }
  copy->ResetCache();
  copy->CopyWordsFrom(*this);
  copy->SetLabel(GetLabel());
  if (!list.Add(copy)) return nullptr;
  // Linked only once the list has accepted the copy, so a failed attempt leaves no link behind.
  SetCloneLink(copy);
  return copy;
}
