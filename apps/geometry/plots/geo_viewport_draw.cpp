// The viewport's drawing: grid lines, axes with ticks and their labels,
// lattice points, the trace cursor with its coordinate or tangent label,
// the redraw of a whole plot and fixed-step drawing.
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/plots/geo_plot_sampler.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "numtext/decimal_value.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

// A range divides into 2.5 to 10 intervals, so a view has a dozen ticks or
// grid lines a side; a tick step too small to move its position (at 15
// digits) would otherwise never end a loop.
constexpr int32_t kMaxLines = 64;
// Lattice points drawn at most.
constexpr int64_t kMaxLatticePoints = 65536;

GeoPoint Pt(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

void Segment(GeoViewTransform& canvas, const GeoPoint& a, const GeoPoint& b) {
  GeoPointPair s;
  s.FromPoints(a, b);
  canvas.DrawSegment(s);
}

bool IsZero(const DecimalNumber& v) { return v == geo::Zero(); }

// One axis's ticks. tick(v) draws the tick at v; label(v) labels it.
template <typename TickFn, typename LabelFn>
void AxisTicks(const DecimalNumber& lo, const DecimalNumber& hi, const DecimalNumber& step, bool labels, TickFn tick,
               LabelFn label) {
  // With zero strictly inside the range the ticks are walked outwards from the origin, so none
  // falls on the other axis and the outermost one on each side gets the label. Both ends of the
  // range are excluded.
  if (lo < geo::Zero() && geo::Zero() < hi) {
    DecimalNumber v = step;
    DecimalNumber drawn;
    bool any = false;
    for (int32_t n = 0; n < kMaxLines && v < hi; ++n) {
      tick(v);
      drawn = v;
      any = true;
      const DecimalNumber next = v + step;
      // A step lost to rounding leaves v where it was; without this test the same tick would be
      // drawn until kMaxLines runs out.
      if (!(next > v)) break;
      v = next;
    }
    if (labels && any) label(drawn);
    v = step.UnaryMinus();
    any = false;
    for (int32_t n = 0; n < kMaxLines && v > lo; ++n) {
      tick(v);
      drawn = v;
      any = true;
      const DecimalNumber next = v - step;
      if (!(next < v)) break;
      v = next;
    }
    if (labels && any) label(drawn);
    return;
  }
  // Zero at an end or outside: one upward walk from the first multiple of the step at or above lo.
  // For 0..10 with step 2 the walk starts at 0, which is skipped, draws 2, 4, 6 and 8 and stops at
  // 10, so the upper label goes to 10 - 2 = 8.
  const DecimalNumber first = geo::Mul(step, DecCeil(geo::Div(lo, step)));
  if (labels && !IsZero(first) && GeoIsFiniteValue(first)) label(first);
  DecimalNumber v = first;
  bool any = false;
  for (int32_t n = 0; n < kMaxLines && v < hi; ++n) {
    if (!IsZero(v)) tick(v);
    any = true;
    const DecimalNumber next = v + step;
    if (!(next > v)) break;
    v = next;
  }
  // The position one step below where the loop stopped: the last tick drawn.
  if (labels && any) {
    const DecimalNumber last = v - step;
    if (!IsZero(last)) label(last);
  }
}

// One direction's grid lines at v; line(v) draws and labels.
template <typename LineFn>
void GridLines(const DecimalNumber& lo, const DecimalNumber& hi, const DecimalNumber& step, LineFn line) {
  // The upward walk starts at the step itself, or, when the whole range lies further out, at the
  // multiple at or below lo. With 12..26 and step 5 that is 10, so the first line handed out can
  // lie just outside the view.
  DecimalNumber v = step < lo ? geo::Mul(step, DecFloor(geo::Div(lo, step))) : step;
  for (int32_t n = 0; n < kMaxLines && v < hi; ++n) {
    if (!IsZero(v)) line(v);
    const DecimalNumber next = v + step;
    if (!(next > v)) break;
    v = next;
  }
  // The mirror image for negative positions: with hi = -12 and step 5 it starts at -10 and goes
  // down. For a range above zero the start is already below lo and the loop does nothing.
  v = step.UnaryMinus() > hi ? geo::Mul(step, DecCeil(geo::Div(hi, step))) : step.UnaryMinus();
  for (int32_t n = 0; n < kMaxLines && v > lo; ++n) {
    if (!IsZero(v)) line(v);
    const DecimalNumber next = v - step;
    if (!(next < v)) break;
    v = next;
  }
}

}  // namespace

void GeoViewport::Draw(GeoViewTransform& canvas) {
  canvas.Batch(0);
  // The order is the stacking order: the axes are drawn over the grid and the lattice points over
  // both.
  if (flags & kGeoViewGrid) DrawGrid(canvas);
  if (flags & kGeoViewAxes) DrawAxes(canvas);
  if (flags & kGeoViewLattice) DrawLattice(canvas);
  canvas.Batch(1);
}

void GeoViewport::Redraw(GeoViewTransform& canvas) {
  // The fit has to come first, since the trace is tested against the canvas's view and the curve
  // is drawn through it.
  ApplyToCanvas(canvas);
  if (UiObject* target = canvas.Target()) {
    if (UiScreen* screen = UiGetScreen()) screen->Invalidate(canvas.TargetRect());
    target->EraseClient();
  }
  canvas.Batch(0);
  // 3 asks for the cursor symbol and its label together; the curve is drawn after them and so lies
  // on top.
  DrawTrace(canvas, 3);
  DrawCurve(canvas);
  canvas.Batch(1);
}

void GeoViewport::DrawAxes(GeoViewTransform& canvas) {
  const GeoRect v = canvas.View();
  Segment(canvas, Pt(v.xmin, geo::Zero()), Pt(v.xmax, geo::Zero()));
  Segment(canvas, Pt(geo::Zero(), v.ymax), Pt(geo::Zero(), v.ymin));
  // Dividing by the scale keeps the ticks equally long on screen at any zoom: at a scale of 10 the
  // tick reaches from -0.3 to the axis in plot units.
  const DecimalNumber tx = geo::Div(DecimalNumber(-3), canvas.ScaleX());
  const DecimalNumber ty = geo::Div(DecimalNumber(-3), canvas.ScaleY());
  const bool labels = (flags & kGeoViewTickLabels) != 0;
  // The extent comes from the canvas but the step from the viewport, so the steps must have been
  // recomputed for a range of similar size.
  AxisTicks(
      v.ymin, v.ymax, yScale, labels,
      [&](const DecimalNumber& y) { Segment(canvas, Pt(tx, y), Pt(geo::Zero(), y)); },
      [&](const DecimalNumber& y) { DrawYTickLabel(canvas, tx, y); });
  AxisTicks(
      v.xmin, v.xmax, xScale, labels,
      [&](const DecimalNumber& x) { Segment(canvas, Pt(x, ty), Pt(x, geo::Zero())); },
      [&](const DecimalNumber& x) { DrawXTickLabel(canvas, x, ty); });
}

void GeoViewport::DrawGrid(GeoViewTransform& canvas) {
  const GeoRect v = canvas.View();
  const bool labels = (flags & kGeoViewTickLabels) != 0;
  // Unlike the axes, which label their outermost ticks, the grid labels each line it draws, at the
  // left edge for y and at the bottom edge for x.
  GridLines(v.ymin, v.ymax, yScale, [&](const DecimalNumber& y) {
    Segment(canvas, Pt(v.xmin, y), Pt(v.xmax, y));
    if (labels) DrawYTickLabel(canvas, v.xmin, y);
  });
  GridLines(v.xmin, v.xmax, xScale, [&](const DecimalNumber& x) {
    Segment(canvas, Pt(x, v.ymax), Pt(x, v.ymin));
    if (labels) DrawXTickLabel(canvas, x, v.ymin);
  });
}

// Only views narrower than 25 units, and no more points than a screen can
// tell apart (a view 20 wide and a million tall would take for ever).
void GeoViewport::DrawLattice(GeoViewTransform& canvas) {
  const GeoRect v = canvas.View();
  const DecimalNumber width = v.xmax - v.xmin;
  if (!(width < DecimalNumber(25))) return;
  // Rounding inwards keeps the points inside the view: -2.5..3.2 gives -2..3, which is 6 columns.
  // A view between two integers, such as 0.2..0.8, gives 1..0 and so 0 columns, and nothing is
  // drawn.
  const DecimalNumber x0 = DecCeil(v.xmin), x1 = DecFloor(v.xmax);
  const DecimalNumber y0 = DecCeil(v.ymin), y1 = DecFloor(v.ymax);
  if (!GeoIsFiniteValue(x0) || !GeoIsFiniteValue(x1) || !GeoIsFiniteValue(y0) || !GeoIsFiniteValue(y1)) return;
  // The counts are held in 64 bits so that their product can be compared with the limit without
  // overflowing 32 bits. A width below 25 means at most 25 columns, so it is the height that
  // reaches the limit.
  const int64_t columns = static_cast<int64_t>(DecToInt(x1 - x0)) + 1;
  const int64_t rows = static_cast<int64_t>(DecToInt(y1 - y0)) + 1;
  if (columns <= 0 || rows <= 0 || columns * rows > kMaxLatticePoints) return;
  const int32_t size = width < DecimalNumber(8) ? 1 : 0;
  DecimalNumber x = x0;
  for (int64_t i = 0; i < columns; ++i, x = x + geo::One()) {
    DecimalNumber y = y0;
    for (int64_t j = 0; j < rows; ++j, y = y + geo::One()) canvas.DrawPointSymbol(Pt(x, y), size);
  }
}

// The number shown is y; x serves to place the label. In DrawXTickLabel the roles are swapped.
void GeoViewport::DrawYTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  canvas.DrawLabel(Pt(x, y), MbString::FromNumber(y).Text(), kGeoLabelLeft, 1);
}

void GeoViewport::DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) {
  canvas.DrawLabel(Pt(x, y), MbString::FromNumber(x).Text(), kGeoLabelBelow, 1);
}

MbString GeoViewport::TraceText() const { return tracePoint.ToText(); }

MbString GeoViewport::TangentText(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c) {
  const DecimalNumber small = geo::FromText("1\xE4\x04-4");
  // Coefficients that are mere rounding noise become 0 before they are written, so a numeric
  // derivative does not show up as a long tiny number.
  auto cut = [&](const DecimalNumber& v) { return geo::Abs(v) < small ? DecimalNumber() : v; };
  const DecimalNumber A = cut(a), B = cut(b), C = cut(c);
  MbString text = MbString::FromNumber(A);
  text.AppendCStr("x");
  // A negative number brings its own minus sign, so a plus is written for positive ones alone:
  // -0.6, 0.8 and -2 give "-0.6x+0.8y-2".
  if (B > geo::Zero()) text.AppendCStr("+");
  text.Append(MbString::FromNumber(B));
  text.AppendCStr("y");
  if (C > geo::Zero()) text.AppendCStr("+");
  text.Append(MbString::FromNumber(C));
  return text;
}

void GeoViewport::TangentLine(const DecimalNumber& t, DecimalNumber* a, DecimalNumber* b, DecimalNumber* c) const {
  const GeoCurveXFunction fx(this);
  const GeoCurveYFunction fy(this);
  // The direction (dx, dy) comes from numeric derivatives of both coordinates, so vertical
  // tangents need no special case. Turned left and divided by its length it is the normal: dx = 1
  // and dy = 0.75 give n = 1.25 and (a, b) = (-0.6, 0.8), and the point (0, 2.5) then gives c =
  // -2.
  const DecimalNumber dx = GeoDerivative(&fx, 1).EvalY(t);
  const DecimalNumber dy = GeoDerivative(&fy, 1).EvalY(t);
  const DecimalNumber x0 = EvalX(t), y0 = EvalY(t);
  const DecimalNumber n = DecSqrtSafe(geo::Mul(dx, dx) + geo::Mul(dy, dy));
  *a = geo::Div(dy.UnaryMinus(), n);
  *b = geo::Div(dx, n);
  *c = (geo::Mul(*a, x0) + geo::Mul(*b, y0)).UnaryMinus();
}

void GeoViewport::DrawTrace(GeoViewTransform& canvas, int32_t what) {
  if ((flags & (kGeoViewTraceShown | kGeoViewTraceValid)) != (kGeoViewTraceShown | kGeoViewTraceValid)) return;
  if (!canvas.View().Contains(tracePoint)) return;
  switch (TraceLabelMode()) {
    case 0:
      if (what & 1) canvas.DrawPointSymbol(tracePoint, 2);
      if (what & 2) canvas.DrawLabel(tracePoint, TraceText().Text(), kGeoLabelAutomatic, 3);
      break;
    case 1: {
      DecimalNumber a, b, c;
      // The tangent is taken at traceParam while the symbol stands at tracePoint, so the two must
      // be set together, as MoveTrace does.
      TangentLine(traceParam, &a, &b, &c);
      if (what & 1) {
        canvas.DrawLineInView(a, b, c);
        canvas.DrawPointSymbol(tracePoint, 2);
      }
      if (what & 2) canvas.DrawLabel(tracePoint, TangentText(a, b, c).Text(), kGeoLabelAutomatic, 3);
      break;
    }
    default:
      break;
  }
}

UiRect GeoViewport::TraceLabelBox(GeoViewTransform& canvas) const {
  // These tests, and the texts, placement and size below, repeat those of DrawTrace; a change to
  // one must be made in the other, or the box no longer covers the label drawn.
  if ((flags & (kGeoViewTraceShown | kGeoViewTraceValid)) != (kGeoViewTraceShown | kGeoViewTraceValid) ||
      !canvas.View().Contains(tracePoint)) {
    return UiRect::Of(0, 0, -1, -1);
  }
  switch (TraceLabelMode()) {
    case 0:
      return canvas.LabelBox(tracePoint, TraceText().Text(), kGeoLabelAutomatic, 3);
    case 1: {
      DecimalNumber a, b, c;
      TangentLine(traceParam, &a, &b, &c);
      return canvas.LabelBox(tracePoint, TangentText(a, b, c).Text(), kGeoLabelAutomatic, 3);
    }
    default:
      return UiRect::Of(0, 0, -1, -1);
  }
}

void GeoViewport::DrawFixedStep(GeoViewTransform& canvas) {
  // Fitting can change xRange, from which the base class takes its parameter range, so it precedes
  // GetParamRange.
  ApplyToCanvas(canvas);
  const GeoRange range = GetParamRange();
  // The tolerance lets the last step reach the end despite rounding: from -10 to 10 by 0.5, the
  // 40th step lands on 10 and would fail a plain test against 10.
  const DecimalNumber last = range.max + geo::Tol();
  DecimalNumber t = range.min;
  GeoPoint previous = Pt(EvalX(t), EvalY(t));
  for (int32_t n = 0; n < kGeoStepperBudget; ++n) {
    const DecimalNumber next = t + paramStep;
    if (!(next > t) || !(next < last)) break;
    t = next;
    const GeoPoint p = Pt(EvalX(t), EvalY(t));
    // One invalid coordinate at either end drops the piece. As the invalid point then becomes
    // previous, the pieces on both sides of it are left out and the curve shows a gap.
    if (!GeoIsInvalidValue(previous.x) && !GeoIsInvalidValue(previous.y) && !GeoIsInvalidValue(p.x) &&
        !GeoIsInvalidValue(p.y)) {
      Segment(canvas, previous, p);
    }
    previous = p;
  }
}
