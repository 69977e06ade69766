// The conic figures: their stored records, drawing by kind, picking,
// bounds, handles, tangent lines, measurements, images and the choice of
// their dragger.
#include "apps/geometry/figures/geo_conic_figures.h"

#include <new>
#include <utility>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure_helpers.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/math/geo_conic_intersect.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/relations/geo_conic_relations.h"

using geofig::Pt;

namespace {

constexpr int kMsgEllipse = 1167;
constexpr int kMsgSnapToEllipse = 1241;

// The affine frame that carries the unit shapes onto the conic:
// (x, y) -> P0 + x (P1 - P0) + y (P2 - P0).
GeoTransform Frame(const GeoConic& c) {
  // The columns of the matrix are the two half axes and P0 is the shift. With P0 = (1, 1), P1 =
  // (4, 1) and P2 = (1, 3), u is (3, 0) and v is (0, 2), so (x, y) goes to (1 + 3x, 1 + 2y).
  const GeoPoint u = GeoPointSubtract(c.P1, c.P0);
  const GeoPoint v = GeoPointSubtract(c.P2, c.P0);
  int32_t singular = 0;
  return GeoTransformFromMatrix(Pt(u.x, v.x), Pt(u.y, v.y), c.P0, &singular);
}

GeoMatrix3 MatrixOf(const GeoConic& c) {
  GeoMatrix3 m;
  // These two kinds start as x² + y² - 1 = 0 or x² - y² - 1 = 0 and are carried through the frame.
  // P1 and P2 need not be perpendicular for this to hold, since an affine map takes any such pair
  // along. In the unit form the centre has the value -1, the sign that HitTest counts.
  if (c.kind == kGeoConicEllipse || c.kind == kGeoConicHyperbola) {
    const DecimalNumber one(1);
    m.SetSymmetric(one, c.kind == kGeoConicEllipse ? one : DecNegated(one), DecimalNumber(), DecimalNumber(),
                   DecimalNumber(), DecNegated(one));
    m.TransformConic(Frame(c));
    return m;
  }
  GeoConic().ToMatrix(&m);  // what the kernel carries for the other kinds
  c.ToMatrix(&m);
  return m;
}

// The conic carried through t and analysed again.
GeoConic Carried(const GeoConic& c, const GeoTransform& t) {
  // A transform may shear, and then the carried P1 and P2 would no longer lie on the true axes.
  // Going through the matrix and analysing it again yields fresh axis points; the remaining kinds
  // move their own points on a copy.
  if (c.kind == kGeoConicEllipse || c.kind == kGeoConicHyperbola) {
    GeoMatrix3 m = MatrixOf(c);
    m.TransformConic(t);
    return GeoConic::FromMatrix(m);
  }
  GeoConic out = c;
  out.Transform(t);
  return out;
}

// The larger of the two absolute coordinates is tested, so both must be near zero.
bool NearZeroPoint(const GeoPoint& d) { return DecIsNearZero(d.MaxAbs()); }

// The segment from p to its mirror image in centre.
void DrawThroughCentre(GeoViewTransform& canvas, const GeoPoint& p, const GeoPoint& centre) {
  GeoPointPair segment;
  // The mirror image is 2 * centre - p: for p = (5, 1) and centre (2, 1) it is (-1, 1).
  segment.FromPoints(p, GeoPointSubtract(GeoPointScale(centre, DecimalNumber(2)), p));
  canvas.DrawSegment(segment);
}

// The frame's bounding box of the view: the view's four corners carried
// back into the unit frame.
GeoRect ViewInFrame(const GeoViewTransform& canvas, const GeoTransform& frame) {
  // When the frame is turned or skewed this box is larger than the view itself. Limits taken from
  // it can let a curve run past the view's edge, but do not stop it short inside.
  return frame.Inverted().ApplyToRect(canvas.View());
}

// 16 equal steps of the curve (x(t), y(t)) from 0 to end, carried through
// the frame with the signs sx and sy.
template <typename Curve>
void DrawHalf(GeoViewTransform& canvas, const GeoTransform& frame, const DecimalNumber& end, int sx, int sy,
              Curve curve) {
  GeoPoint previous;
  // There are 17 samples for 16 segments: the pass with k = 0 only sets the starting point.
  for (int k = 0; k <= 16; ++k) {
    // Each t is worked out from end and k, not by adding steps up, so rounding does not build up
    // and the last sample falls on end.
    const DecimalNumber t = DecDivideInt(DecMultiplyInt(end, k), 16);
    GeoPoint q = curve(t);
    if (sx < 0) q.x = DecNegated(q.x);
    if (sy < 0) q.y = DecNegated(q.y);
    const GeoPoint p = frame.ApplyToPoint(q);
    if (k > 0) {
      GeoPointPair segment;
      segment.FromPoints(previous, p);
      canvas.DrawSegment(segment);
    }
    previous = p;
  }
}

// The curve is drawn as four quarter arcs, one for each pair of signs, all starting at a vertex
// (±1, 0) of the unit frame. Each arc stops where it first leaves the view's box in x or in y.
void DrawHyperbola(GeoViewTransform& canvas, const GeoConic& c) {
  const GeoTransform frame = Frame(c);
  const GeoRect box = ViewInFrame(canvas, frame);
  for (int sx : {1, -1}) {
    // The farthest x of the view along this branch: nothing when the whole
    // view lies where x < 1 (in the branch's own direction).
    const DecimalNumber farX = sx > 0 ? box.xmax : DecNegated(box.xmin);
    if (farX < DecimalNumber(1)) continue;
    // On the arc x = cosh t and y = sinh t, so the inverse functions turn the box's limits into
    // limits for t. With farX = 5 and farY = 3, tx is about 2.29 and ty about 1.82, and the arc
    // ends at 1.82. The test before this keeps the argument of the inverse cosine at 1 or more.
    const DecimalNumber tx = DecAcoshFinite(farX);
    for (int sy : {1, -1}) {
      const DecimalNumber farY = sy > 0 ? box.ymax : DecNegated(box.ymin);
      // The view lies wholly on the other side of the axis from this arc.
      if (farY < DecimalNumber()) continue;
      const DecimalNumber ty = DecAsinhFinite(farY);
      const DecimalNumber end = DecMin(tx, ty);
      // An end of zero, as when the view just touches the vertex, leaves no length to draw, and an
      // end that is not finite cannot be split into steps.
      if (!(end > DecimalNumber()) || !geofig::Finite(end)) continue;
      DrawHalf(canvas, frame, end, sx, sy,
               [](const DecimalNumber& t) { return Pt(DecCoshFinite(t), DecSinhFinite(t)); });
    }
  }
}

void DrawParabola(GeoViewTransform& canvas, const GeoConic& c) {
  GeoTransform frame;
  // In this frame the parabola is y = x², so one function serves both arms and only the sign of x
  // changes.
  c.StandardTransform(&frame);
  const GeoRect box = ViewInFrame(canvas, frame);
  // Nothing when the view lies wholly below y = 0.
  if (box.ymax < DecimalNumber()) return;
  // The arm reaches y = ymax at t = sqrt(ymax). With ymax = 9 and farX = 2 the limits are 3 and 2,
  // so the arm stops at t = 2.
  const DecimalNumber ty = DecSqrtSafe(box.ymax);
  for (int sx : {1, -1}) {
    const DecimalNumber farX = sx > 0 ? box.xmax : DecNegated(box.xmin);
    if (farX < DecimalNumber()) continue;
    const DecimalNumber end = DecMin(ty, farX);
    if (!(end > DecimalNumber()) || !geofig::Finite(end)) continue;
    DrawHalf(canvas, frame, end, sx, 1, [](const DecimalNumber& t) { return Pt(t, DecMultiplySpecial(t, t)); });
  }
}

// The point of the frame at (x, y).
GeoPoint FramePoint(const GeoConic& c, const DecimalNumber& x, const DecimalNumber& y) {
  // This is the same map as Frame, worked out for a single point without building a transform.
  // Points on the unit circle or unit hyperbola therefore land on the conic.
  const GeoPoint u = GeoPointSubtract(c.P1, c.P0);
  const GeoPoint v = GeoPointSubtract(c.P2, c.P0);
  return GeoPointAdd(c.P0, GeoPointAdd(GeoPointScale(u, x), GeoPointScale(v, y)));
}

// Slots are released from the last to the first; the array's length is taken from its type, so
// callers cannot pass a wrong one.
template <size_t N>
void ReleaseAll(ShortRef (&refs)[N]) {
  for (size_t i = N; i-- > 0;) refs[i].Release();
}

}  // namespace

// ---- GeoConicFigure

GeoConicFigure::GeoConicFigure() = default;

GeoConicFigure::GeoConicFigure(const GeoConic& conic) : conic_(conic) {}

// The route by which CopyGeometryFrom, TransformInto and Recompute replace the conic, so the new
// value comes together with the dirty mark.
void GeoConicFigure::SetConic(const GeoConic& conic) {
  conic_ = conic;
  MarkDirty();
}

GeoMatrix3 GeoConicFigure::Matrix() const { return MatrixOf(conic_); }

GeoConic GeoConicFigure::CarriedThrough(const GeoConic& c, const GeoTransform& t) { return Carried(c, t); }

// The order is the base record, the three points, then the kind. Load reads in the same order, so
// a change here needs the same change there.
void GeoConicFigure::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  conic_.P0.Save(stream);
  conic_.P1.Save(stream);
  conic_.P2.Save(stream);
  stream.WriteInt32(conic_.kind);
}

void GeoConicFigure::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  GeoPoint p0, p1, p2;
  p0.Load(stream);
  p1.Load(stream);
  p2.Load(stream);
  const int32_t kind = stream.ReadInt32();
  conic_.Set(p0, p1, p2, kind);
}

void GeoConicFigure::Snapshot() {
  saved_ = conic_;
  GeoFigure::Snapshot();
}

// The conic is exchanged with the saved one, not overwritten, so a second call brings the present
// conic back. Snapshot must have filled saved_ before the first swap.
void GeoConicFigure::SwapSnapshot() {
  std::swap(conic_, saved_);
  GeoFigure::SwapSnapshot();
  MarkDirty();
}

GeoConicFigure* GeoConicFigure::CreateConic() const { return new (std::nothrow) GeoConicFigure(conic_); }

GeoFigure* GeoConicFigure::CreateImage(const GeoTransform& t) const {
  return new (std::nothrow) GeoConicFigure(Carried(conic_, t));
}

GeoFigure* GeoConicFigure::CloneInto(GeoFigureList& list) {
  // A figure that already has a clone gives that one back, so a figure reached by several paths in
  // one copy is not cloned twice.
  if (CloneLink()) return CloneLink();
  return AdoptClone(CreateConic(), list);
}

bool GeoConicFigure::CreateDragger(ConstraintRecord** out, bool make) {
  return GeoCreateConicRelation(this, out, make);
}

void GeoConicFigure::Transform(const GeoTransform& t) {
  conic_ = Carried(conic_, t);
  MarkDirty();
}

// The image is an independent conic built from the carried shape, and JoinImage then ties it to
// its source and to t. Nothing is added when t yields no transform record.
void GeoConicFigure::CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t /*flag*/) {
  GeoTransform record;
  if (!document || !t || !t->TransformRecord(&record)) return;
  GeoConicFigure* image = new (std::nothrow) GeoConicFigure(Carried(conic_, record));
  if (!image) return;
  // Holds a reference across both calls to the store, so image can still be used in JoinImage
  // after AddFigure has taken it.
  const ShortRef keep(image);
  image->CopyStyleFrom(*this);
  document->Store().AddFigure(image);
  document->Store().JoinImage(t, this, image);
}

// Writes the carried conic into an existing image and does not create one. A nonzero inverse
// carries it the other way, and a target that is not a conic is left alone.
void GeoConicFigure::TransformInto(GeoFigure* target, const GeoTransform& t, int32_t inverse, int32_t /*mode*/) {
  auto* conic = dynamic_cast<GeoConicFigure*>(target);
  if (!conic) return;
  conic->SetConic(Carried(conic_, inverse != 0 ? t.Inverted() : t));
}

// The box is found from the points with horizontal and vertical tangents. It needs two of each:
// the parabola y = x² has just one horizontal tangent, so the answer is false and rect is
// untouched.
bool GeoConicFigure::GetBounds(GeoRect& rect, int32_t /*flag*/) const {
  const GeoMatrix3 m = Matrix();
  GeoPoint h1, h2, v1, v2;
  int32_t fail = 0;
  // Where the gradient's x part vanishes the tangent is horizontal, and
  // where its y part vanishes it is vertical.
  const int horizontal = GeoConicIntersectLine(m, m.m[0][0], m.m[0][1], m.m[0][2], &h1, &h2, &fail);
  if (fail || horizontal != 2) return false;
  const int vertical = GeoConicIntersectLine(m, m.m[1][0], m.m[1][1], m.m[1][2], &v1, &v2, &fail);
  if (fail || vertical != 2) return false;
  GeoRect box;
  // Only the x of the vertical tangents and the y of the horizontal ones are extremes. In the
  // example the corners are made from x = ±3 and y = ±2.
  box.SetFromCorners(Pt(v1.x, h1.y), Pt(v2.x, h2.y));
  // rect is widened and not replaced, so a caller can gather the bounds of several figures in it.
  rect.Unite(box);
  return true;
}

void GeoConicFigure::DrawConic(GeoViewTransform& canvas, int32_t labelMode) {
  if (!IsDefined() || !IsVisible()) return;
  {
    // The line width applies within this block only; the scope object ends before the label is
    // drawn.
    const geofig::WidthScope width(canvas, *this);
    switch (conic_.kind) {
      case kGeoConicEllipse: {
        // 36 steps of 10 degrees need 37 points, the last of which meets the first again and
        // closes the outline.
        GeoPoint points[37];
        // Each point the previous one turned by pi/18 in the unit frame.
        const DecimalNumber step = DecDivideInt(DecPi(), 18);
        // The addition formulas for cosine and sine make each new point from the one before, so
        // the two functions are evaluated once and not 36 times.
        const DecimalNumber cd = DecCosFinite(step), sd = DecSinFinite(step);
        DecimalNumber c(1), s;
        for (int k = 0; k <= 36; ++k) {
          points[k] = FramePoint(conic_, c, s);
          // The new cosine waits in nc because the next line still needs the old c to work out the
          // sine.
          const DecimalNumber nc = DecMultiplySpecial(c, cd) - DecMultiplySpecial(s, sd);
          s = DecMultiplySpecial(s, cd) + DecMultiplySpecial(c, sd);
          c = nc;
        }
        if (Flags() & kGeoFlagShaded) {
          canvas.DrawPolygon(points, 37);
          // Figures made from a centre and two points send their centre to the canvas here; other
          // ellipses send both foci.
          if (TypeCode() == GeoCentreConicFigure::kType) {
            canvas.MoveTo(conic_.P0);
          } else {
            GeoPoint f1, f2;
            conic_.Foci(&f1, &f2);
            canvas.MoveTo(f1);
            canvas.MoveTo(f2);
          }
        } else {
          for (int k = 0; k < 36; ++k) {
            GeoPointPair segment;
            segment.FromPoints(points[k], points[k + 1]);
            canvas.DrawSegment(segment);
          }
        }
        break;
      }
      case kGeoConicHyperbola:
        DrawHyperbola(canvas, conic_);
        break;
      case kGeoConicParabola:
        DrawParabola(canvas, conic_);
        break;
      case kGeoConicLinePair: {
        const GeoPoint fallback = Pt(DecimalNumber(1), DecimalNumber());
        const GeoLine l1 = GeoLineThroughPoints(conic_.P0, conic_.P1, fallback);
        const GeoLine l2 = GeoLineThroughPoints(conic_.P0, conic_.P2, fallback);
        canvas.DrawLineInView(l1.n.x, l1.n.y, l1.c);
        canvas.DrawLineInView(l2.n.x, l2.n.y, l2.c);
        break;
      }
      default:
        break;
    }
  }
  if (!LabelShown()) return;
  GeoPoint anchor;
  switch (conic_.kind) {
    case kGeoConicEllipse:
      // Mode 1, which GeoFocusConicFigure passes, puts the label at the centre. Otherwise it goes
      // halfway along the longer half axis: with the centre at (0, 0) and ends at (5, 0) and (0,
      // 3) it lands at (2.5, 0).
      if (labelMode == 1) {
        anchor = conic_.P0;
      } else {
        GeoPoint first, second;
        AxisEnds(&first, &second);
        const bool secondFarther = GeoPointDistance(second, conic_.P0) > GeoPointDistance(first, conic_.P0);
        anchor = GeoPointMidpoint(conic_.P0, secondFarther ? second : first);
      }
      break;
    case kGeoConicHyperbola:
      anchor = conic_.P0;
      break;
    case kGeoConicParabola:
      anchor = GeoPointMidpoint(conic_.P0, conic_.P1);
      break;
    // Line pairs and undefined kinds get no label.
    default:
      return;
  }
  canvas.DrawLabel(anchor, GetLabel().Text(), kGeoLabelAbove, 0);
}

int32_t GeoConicFigure::HitTest(const GeoRect& hitRect, int32_t /*flag*/) const {
  if (!IsDefined() || !IsVisible()) return 0;
  // The corners run round the rectangle in order, so that corner i and corner (i + 1) % 4 always
  // bound one side in the loop further down.
  const GeoPoint corners[4] = {Pt(hitRect.xmin, hitRect.ymax), Pt(hitRect.xmax, hitRect.ymax),
                               Pt(hitRect.xmax, hitRect.ymin), Pt(hitRect.xmin, hitRect.ymin)};
  if (conic_.kind == kGeoConicParabola) {
    GeoPoint focus;
    GeoLine directrix;
    conic_.FocusAndDirectrix(&focus, &directrix);
    int inside = 0;
    for (const GeoPoint& x : corners) {
      // A point is inside the parabola when it is nearer to the focus than to the directrix. If
      // one to three corners are inside, the curve must pass between them; none or four gives no
      // hit.
      if (GeoPointDistance(x, focus) < DecAbs(GeoLineValueAt(x, directrix))) ++inside;
    }
    return inside > 0 && inside < 4 ? 1 : 0;
  }
  if (conic_.kind == kGeoConicNone) return 0;
  const GeoMatrix3 m = Matrix();
  int negative = 0;
  for (const GeoPoint& x : corners) {
    // The sign of the form tells on which side of the curve a corner lies; for an ellipse,
    // negative is inside.
    if (m.QuadraticForm(x.x, x.y) < DecimalNumber()) ++negative;
  }
  const GeoPoint twice = GeoPointScale(conic_.P0, DecimalNumber(2));
  // This catches a rectangle that encloses a small ellipse: for the unit circle and a rectangle
  // from -2 to 2, no corner is inside and no side meets the curve, but an axis does. With all four
  // corners negative it is still a miss, since the curve is picked and not its interior.
  if (hitRect.MeetsSegment(conic_.P1, GeoPointSubtract(twice, conic_.P1)) ||
      hitRect.MeetsSegment(conic_.P2, GeoPointSubtract(twice, conic_.P2))) {
    return negative < 4 ? 1 : 0;
  }
  if (negative == 4) return 0;
  // Corners on both sides of the curve mean that it crosses the rectangle.
  if (negative > 0) return 1;
  // Every corner outside: the curve may still pass in and out through a side.
  for (int i = 0; i < 4; ++i) {
    const GeoPoint& a = corners[i];
    const GeoPoint& b = corners[(i + 1) % 4];
    const GeoLine side = GeoLineThroughPoints(a, b, Pt(DecimalNumber(1), DecimalNumber()));
    GeoPoint x1, x2;
    int32_t fail = 0;
    const int n = GeoConicIntersectLine(m, side.n.x, side.n.y, side.c, &x1, &x2, &fail);
    // A side whose intersection cannot be worked out is passed over, and the other sides can still
    // give a hit.
    if (fail) continue;
    const DecimalNumber ab = GeoPointDistance(a, b);
    const DecimalNumber tolerance = geofig::Constant("1\xE4\x04-10");
    const GeoPoint found[2] = {x1, x2};
    for (int k = 0; k < n; ++k) {
      const GeoPoint& x = found[k];
      // The line through a side is endless, so the point found must also lie between a and b,
      // where its distances to them add up to ab. For a = (0, 0) and b = (4, 0), (3, 0) gives 3 +
      // 1 - 4 = 0 and hits, while (5, 0) gives 5 + 1 - 4 = 2 and does not.
      if (GeoPointDistance(x, a) + GeoPointDistance(x, b) - ab <= tolerance) return 1;
    }
  }
  return 0;
}

void GeoConicFigure::DrawMark(GeoViewTransform& canvas, int32_t mode) {
  const DecimalNumber one(1);
  switch (conic_.kind) {
    case kGeoConicEllipse: {
      // With x and y both ±h, x² + y² is 1 up to rounding, so the four icons sit on the curve
      // between the axis ends.
      const DecimalNumber h = geofig::Constant("0.7071067811865475244");
      for (int sx : {1, -1}) {
        for (int sy : {1, -1}) {
          canvas.DrawIconAt(FramePoint(conic_, sx > 0 ? h : DecNegated(h), sy > 0 ? h : DecNegated(h)), mode, 3);
        }
      }
      break;
    }
    case kGeoConicHyperbola: {
      // The points (±cosh 1, ±sinh 1) satisfy x² - y² = 1, giving two icons on each branch, one on
      // either side of the axis.
      const DecimalNumber ch = DecCoshFinite(one), sh = DecSinhFinite(one);
      for (int sx : {1, -1}) {
        for (int sy : {1, -1}) {
          canvas.DrawIconAt(FramePoint(conic_, sx > 0 ? ch : DecNegated(ch), sy > 0 ? sh : DecNegated(sh)), mode,
                            3);
        }
      }
      break;
    }
    case kGeoConicParabola: {
      GeoTransform frame;
      conic_.StandardTransform(&frame);
      const DecimalNumber half = geofig::Half(), quarter = geofig::Constant("0.25");
      // All four points satisfy y = x² in the standard frame, two on each arm.
      const GeoPoint handles[4] = {Pt(half, quarter), Pt(DecNegated(half), quarter), Pt(one, one),
                                   Pt(DecNegated(one), one)};
      for (const GeoPoint& h : handles) canvas.DrawIconAt(frame.ApplyToPoint(h), mode, 3);
      break;
    }
    case kGeoConicLinePair: {
      const GeoPoint fallback = Pt(one, DecimalNumber());
      for (const GeoPoint& through : {conic_.P1, conic_.P2}) {
        const GeoLine l = GeoLineThroughPoints(conic_.P0, through, fallback);
        GeoPoint p, q;
        // The line is endless, so it is first cut to the view; a line that misses the view gets no
        // icons.
        if (!canvas.View().ClipLine(l.n.x, l.n.y, l.c, &p, &q)) continue;
        const DecimalNumber third = DecIntDivide(1, DecimalNumber(3));
        const GeoPoint d = GeoPointSubtract(q, p);
        // The icons stand one third in from each end of the visible piece: from (0, 0) to (9, 0)
        // they are at (3, 0) and (6, 0).
        canvas.DrawIconAt(GeoPointAdd(p, GeoPointScale(d, third)), mode, 3);
        canvas.DrawIconAt(GeoPointSubtract(q, GeoPointScale(d, third)), mode, 3);
      }
      break;
    }
    default:
      break;
  }
}

MbString GeoConicFigure::NameText() const { return geofig::Message(kMsgEllipse); }
MbString GeoConicFigure::SnapText() const { return geofig::Message(kMsgSnapToEllipse); }

namespace {

// The matrix a figure of type 2, 3, 4 or 5 stands for; false for others.
bool ComparableMatrix(const GeoFigure* other, GeoMatrix3* out) {
  // Types 2 and 3 supply their conic's matrix directly; types 4 and 5 are first turned into a
  // conic from their curve record, so that both sides are compared in one form.
  if (!other) return false;
  const uint32_t type = other->TypeCode();
  if (type == 2 || type == 3) {
    const auto* conic = dynamic_cast<const GeoConicFigure*>(other);
    if (!conic) return false;
    *out = conic->Matrix();
    return true;
  }
  if (type == 4 || type == 5) {
    *out = MatrixOf(other->GetCurveRecord().ToConic());
    return true;
  }
  return false;
}

}  // namespace

// Matrices are compared instead of P0, P1 and P2 because one ellipse can be stored with different
// axis points: swapping P1 and P2 gives the same curve and the same matrix. Each entry may differ
// by up to 0.001.
bool GeoConicFigure::IsSameGeometry(const GeoFigure* other) const {
  GeoMatrix3 theirs;
  if (!ComparableMatrix(other, &theirs)) return false;
  const GeoMatrix3 mine = Matrix();
  const DecimalNumber tolerance = geofig::Constant("0.001");
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (DecAbs(mine.m[i][j] - theirs.m[i][j]) > tolerance) return false;
    }
  }
  return true;
}

// Takes over the shape from the same four types that ComparableMatrix accepts; for any other type
// the conic stays as it is.
void GeoConicFigure::CopyGeometryFrom(const GeoFigure* other) {
  if (!other) return;
  const uint32_t type = other->TypeCode();
  if (type == 2 || type == 3) {
    if (const auto* conic = dynamic_cast<const GeoConicFigure*>(other)) SetConic(conic->conic_);
  } else if (type == 4 || type == 5) {
    SetConic(other->GetCurveRecord().ToConic());
  }
}

bool GeoConicFigure::SameKindAs(const GeoFigure* other) const {
  if (!other) return false;
  const uint32_t type = other->TypeCode();
  // Type 61 is accepted here although ComparableMatrix has no matrix for it, so a true answer does
  // not mean that IsSameGeometry can compare the two.
  return type == 2 || type == 3 || type == 4 || type == 5 || type == 61;
}

GeoPoint GeoConicFigure::PointAt(const DecimalNumber& t) const {
  GeoPoint p;
  int32_t flag = 0;
  conic_.PointAt(&p, t, &flag);
  return p;
}

GeoPoint GeoConicFigure::NearestPoint(const GeoPoint& p, DecimalNumber* t) const {
  const GeoPoint q = conic_.NearestPoint(p);
  // The parameter belongs to the point found on the curve, not to p; callers that do not need it
  // pass null.
  if (t) *t = conic_.ParameterOf(q);
  return q;
}

GeoPoint GeoConicFigure::ProjectPoint(const GeoPoint& p) const { return conic_.NearestPoint(p); }

// p is first moved onto the conic, so a point off the curve gets the tangent at its nearest point.
GeoLine GeoConicFigure::TangentLine(const GeoPoint& p, const DecimalNumber& /*unused*/) const {
  const GeoPoint q = ProjectPoint(p);
  const GeoMatrix3 m = Matrix();
  const DecimalNumber &a = m.m[0][0], &h = m.m[0][1], &g = m.m[0][2], &b = m.m[1][1], &f = m.m[1][2];
  // The normal is half the gradient at q. For x²/9 + y²/4 = 1 at q = (3, 0) it is (1/3, 0), which
  // becomes (1, 0) as a unit vector and gives the line x = 3.
  GeoPoint n = Pt(DecMultiplySpecial(a, q.x) + DecMultiplySpecial(h, q.y) + g,
                  DecMultiplySpecial(h, q.x) + DecMultiplySpecial(b, q.y) + f);
  n.MakeUnit();
  GeoLine line;
  line.SetNormalPoint(n, q);
  return line;
}

void GeoConicFigure::AxisEnds(GeoPoint* first, GeoPoint* second) const {
  // The analysed matrix turns the frame to perpendicular axes, so that axis
  // points that are merely conjugate still give the true axes.
  const GeoConic analysed = GeoConic::FromMatrix(Matrix());
  // Other kinds have no pair of axes to recover and fall through to their stored points.
  if (analysed.kind == kGeoConicEllipse || analysed.kind == kGeoConicHyperbola) {
    *first = analysed.P1;
    *second = analysed.P2;
    return;
  }
  *first = conic_.P1;
  *second = conic_.P2;
}

void GeoConicFigure::SemiAxes(DecimalNumber* a, DecimalNumber* b) const {
  GeoPoint first, second;
  AxisEnds(&first, &second);
  DecimalNumber d1 = GeoPointDistance(conic_.P0, first), d2 = GeoPointDistance(conic_.P0, second);
  // a is the longer half axis whichever point it came from, so callers can rely on a >= b.
  if (d2 > d1) std::swap(d1, d2);
  *a = d1;
  *b = d2;
}

// Pi * a * b, so half axes 5 and 3 give 15 pi, about 47.12. The formula is that of an ellipse, and
// the kind is not checked here.
DecimalNumber GeoConicFigure::Area() const {
  DecimalNumber a, b;
  SemiAxes(&a, &b);
  return DecMultiplySpecial(DecMultiplySpecial(geofig::Pi(), a), b);
}

DecimalNumber GeoConicFigure::Perimeter() const {
  DecimalNumber a, b;
  SemiAxes(&a, &b);
  // The length is approximated by a circle whose radius is the quadratic mean of the half axes,
  // which is exact when a = b. For 5 and 3 the radius is sqrt(17), giving about 25.91, while the
  // true length is about 25.53.
  const DecimalNumber mean = DecDivideSafe(DecMultiplySpecial(a, a) + DecMultiplySpecial(b, b), DecimalNumber(2));
  return DecMultiplySpecial(geofig::TwoPi(), DecSqrtSafe(mean));
}

bool GeoConicFigure::IsCompatible(const GeoConicFigure* other) const {
  if (!other) return false;
  const int32_t k1 = conic_.kind, k2 = other->conic_.kind;
  const auto central = [](int32_t k) { return k == kGeoConicEllipse || k == kGeoConicHyperbola; };
  // An ellipse and a hyperbola match each other, as both have a centre; a parabola matches only a
  // parabola. Line pairs and undefined kinds match nothing, not even their own kind.
  return (central(k1) && central(k2)) || (k1 == kGeoConicParabola && k2 == kGeoConicParabola);
}

// ---- GeoCentreConicFigure

namespace {

// A missing figure yields a default point, so the conic builders need no null checks of their own.
GeoPoint PositionOf(const GeoFigure* f) { return f ? f->GetPosition() : GeoPoint{}; }

GeoConic CentreConic(const GeoFigure* centre, const GeoFigure* first, const GeoFigure* second) {
  GeoConic c;
  // The two points are taken as ends of conjugate half diameters: the ellipse passes through both,
  // and they need not be at right angles as seen from the centre.
  c.Set(PositionOf(centre), PositionOf(first), PositionOf(second), kGeoConicEllipse);
  return c;
}

}  // namespace

GeoCentreConicFigure::GeoCentreConicFigure(GeoPointFigure* centre, GeoPointFigure* first, GeoPointFigure* second) {
  points_[0] = centre;
  points_[1] = first;
  points_[2] = second;
  SetConic(CentreConic(centre, first, second));
}

GeoCentreConicFigure::~GeoCentreConicFigure() {
  // The relations were built on the points and on this figure, so they are let go before the
  // points.
  ReleaseAll(relations_);
  ReleaseAll(points_);
}

GeoPointFigure* GeoCentreConicFigure::Point(int index) const {
  // The cast relies on these slots holding nothing but point figures, which the constructor and
  // Load keep to.
  return index >= 0 && index < 3 ? static_cast<GeoPointFigure*>(points_[index].Get()) : nullptr;
}

GeoRelation* GeoCentreConicFigure::Relation(int index) const {
  // LinkToParents fills slot 2 for the centre and slots 3 and 4 for the two other points. Slots 2
  // to 5 are treated as helpers by Unlink, while 0 and 1 share the figure's delete mark.
  return index >= 0 && index < 6 ? static_cast<GeoRelation*>(relations_[index].Get()) : nullptr;
}

void GeoCentreConicFigure::Save(DataStream& stream) {
  GeoConicFigure::Save(stream);
  for (int i = 0; i < 3; ++i) stream.WriteObject(Point(i));
  for (int i = 0; i < 6; ++i) stream.WriteObject(Relation(i));
}

void GeoCentreConicFigure::Load(DataStream& stream) {
  GeoConicFigure::Load(stream);
  if (stream.Failed()) return;
  // Everything is read into locals and stored in the slots at the end, so a read that fails part
  // way leaves the slots as they were.
  GeoPointFigure* points[3];
  for (GeoPointFigure*& p : points) {
    if (!geofig::ReadSlot(stream, &p, true)) return;
  }
  GeoRelation* relations[6];
  for (GeoRelation*& r : relations) {
    if (!geofig::ReadOwnRelation(stream, this, {points[0], points[1], points[2]}, &r)) return;
  }
  for (int i = 0; i < 3; ++i) points_[i] = points[i];
  for (int i = 0; i < 6; ++i) relations_[i] = relations[i];
}

void GeoCentreConicFigure::PropagateDeleteMark() {
  for (int i = 0; i < 3; ++i) {
    const GeoPointFigure* p = Point(i);
    if (p && p->HasDeleteMark()) SetStateBits(kGeoStateDeleteMark, true);
  }
  // This also covers a mark that was already on the figure, not just one taken over from a point
  // in the loop.
  if (!HasDeleteMark()) return;
  geofig::Mark(Relation(0), kGeoStateDeleteMark, true);
  geofig::Mark(Relation(1), kGeoStateDeleteMark, true);
}

void GeoCentreConicFigure::RequestParentsDelete() {
  // As every figure: only a figure on its way out asks (a figure that
  // stays would otherwise send its own helper relations along).
  if (!HasDeleteMark()) return;
  for (int i = 0; i < 3; ++i) geofig::Mark(Point(i), kGeoStateDeleteRequest, true);
  for (int i = 0; i < 6; ++i) geofig::Mark(Relation(i), kGeoStateDeleteRequest, true);
}

void GeoCentreConicFigure::KeepParents() {
  // A figure that stays takes back the delete requests on its points, which another figure sharing
  // them may have made. It therefore has to run after those requests.
  if (HasDeleteMark()) return;
  for (int i = 0; i < 3; ++i) geofig::Mark(Point(i), kGeoStateDeleteRequest, false);
  geofig::Mark(Relation(0), kGeoStateDeleteRequest, false);
  geofig::Mark(Relation(1), kGeoStateDeleteRequest, false);
}

void GeoCentreConicFigure::Unlink() {
  // With these slots empty, a later LinkToParents creates the point relations anew.
  for (int i = 2; i < 6; ++i) relations_[i].Release();
}

void GeoCentreConicFigure::ClearHelpersDeleteRequest() {
  for (int i = 2; i < 6; ++i) geofig::Mark(Relation(i), kGeoStateDeleteRequest, false);
}

GeoCentreConicFigure* GeoCentreConicFigure::CreateFromPoints(GeoPointFigure* centre, GeoPointFigure* first,
                                                             GeoPointFigure* second) const {
  return new (std::nothrow) GeoCentreConicFigure(centre, first, second);
}

GeoFigure* GeoCentreConicFigure::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  // Cloning the points calls their own CloneInto, so the guard limits how deep a chain of parents
  // may go.
  GeoParentDepthGuard depth;
  if (!depth.Ok()) return nullptr;
  GeoPointFigure* clones[3];
  for (int i = 0; i < 3; ++i) {
    GeoPointFigure* p = Point(i);
    clones[i] = p ? dynamic_cast<GeoPointFigure*>(p->CloneInto(list)) : nullptr;
    if (!clones[i]) return nullptr;
  }
  return AdoptClone(CreateFromPoints(clones[0], clones[1], clones[2]), list);
}

void GeoCentreConicFigure::LinkToParents(GeoDocument* document) {
  if (!document || !Point(0) || !Point(1) || !Point(2)) return;
  // Only empty slots are filled, so calling this again does not add a second relation for the same
  // point.
  if (!relations_[2]) {
    relations_[2] = new (std::nothrow) GeoRelation38(Point(0), this);
    if (relations_[2]) document->Store().AddObject(Relation(2));
  }
  for (int i = 1; i <= 2; ++i) {
    if (relations_[i + 2]) continue;
    relations_[i + 2] = new (std::nothrow) GeoRelation39(Point(i), this);
    if (relations_[i + 2]) document->Store().AddObject(Relation(i + 2));
  }
}

void GeoCentreConicFigure::CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t /*flag*/) {
  if (!document || !Point(0) || !Point(1) || !Point(2)) return;
  GeoPointFigure* images[3];
  for (int i = 0; i < 3; ++i) {
    // The points are imaged and a new conic is built on them, so the image is defined by its own
    // three points like its source. If one point has no image, no conic is made.
    images[i] = dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, Point(i)));
    if (!images[i]) return;
  }
  GeoCentreConicFigure* image = CreateFromPoints(images[0], images[1], images[2]);
  if (!image) return;
  image->CopyStyleFrom(*this);
  document->Store().AddFigure(image);
}

void GeoCentreConicFigure::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  const GeoPoint a = PositionOf(Point(0)), b = PositionOf(Point(1)), c = PositionOf(Point(2));
  // With an axis point on the centre the frame has no area and the ellipse shrinks to a segment.
  // For the centre and first point at (0, 0) and the second at (2, 1), it runs from (2, 1) to (-2,
  // -1).
  if (NearZeroPoint(GeoPointSubtract(b, a)) || NearZeroPoint(GeoPointSubtract(c, a))) {
    const geofig::WidthScope width(canvas, *this);
    DrawThroughCentre(canvas, NearZeroPoint(GeoPointSubtract(b, a)) ? c : b, a);
    return;
  }
  DrawConic(canvas, 0);
}

void GeoCentreConicFigure::PropagateSelection() {
  if (!IsSelected()) return;
  for (int i = 0; i < 3; ++i) {
    if (GeoPointFigure* p = Point(i)) p->SetAttributeBits(kGeoAttrCopyMark, true);
  }
}

void GeoCentreConicFigure::CopyGeometryFrom(const GeoFigure* other) {
  GeoConicFigure::CopyGeometryFrom(other);
  // The relations of the three points are told that the conic changed; the
  // points themselves are the user's and stay where they are.
  for (int i = 2; i < 5; ++i) {
    if (GeoRelation* r = Relation(i)) r->MarkDirty();
  }
}

bool GeoCentreConicFigure::HasParent(const GeoFigure* figure) const {
  // Only the two points on the curve count here, although ParentAt also returns the centre. The
  // null test keeps an empty slot from matching a null figure.
  return figure && (figure == Point(1) || figure == Point(2));
}

void GeoCentreConicFigure::ClearCloneLink() {
  GeoFigure::ClearCloneLink();
  for (int i = 0; i < 3; ++i) {
    // The points were cloned along with the conic, so their links must go too, or the next
    // CloneInto would be handed the old clones.
    if (GeoPointFigure* p = Point(i)) p->ClearCloneLink();
  }
}

GeoFigure* GeoCentreConicFigure::ParentAt(int32_t index) const {
  return index >= 0 && index < 3 ? Point(index) : nullptr;
}

// ---- GeoFocusConicFigure

GeoFocusConicFigure::GeoFocusConicFigure(GeoPointFigure* first, GeoFigure* second, GeoPointFigure* third,
                                         int32_t mode)
    : mode_(mode) {
  // Recompute reads the parents and mode_, so all of them must be set before it is called.
  parents_[0] = first;
  parents_[1] = second;
  parents_[2] = third;
  Recompute();
}

GeoFocusConicFigure::~GeoFocusConicFigure() {
  ReleaseAll(relations_);
  ReleaseAll(parents_);
}

GeoFigure* GeoFocusConicFigure::Parent(int index) const {
  return index >= 0 && index < 3 ? static_cast<GeoFigure*>(parents_[index].Get()) : nullptr;
}

GeoRelation* GeoFocusConicFigure::Relation(int index) const {
  return index >= 0 && index < 3 ? static_cast<GeoRelation*>(relations_[index].Get()) : nullptr;
}

void GeoFocusConicFigure::Recompute() {
  const GeoPoint f1 = PositionOf(Parent(0));
  // Mode 2 is the parabola, with a focus in slot 0 and a directrix in slot 1. Mode 0 is the
  // ellipse and mode 1 the hyperbola, each with two foci and a point on the curve in slot 2.
  if (mode_ == 2) {
    GeoLine directrix = Parent(1) ? Parent(1)->GetLine() : GeoLine{};
    // The directrix is normalised on a local copy, so the parent's own line is not changed.
    directrix.Normalize();
    SetConic(GeoParabolaFromFocusDirectrix(f1, directrix));
    return;
  }
  // The third point fixes the size through its distances to the foci. For an ellipse with foci
  // (-3, 0) and (3, 0) and the point (0, 4), the distances add up to 10, so the half axes are 5
  // and 4.
  SetConic(GeoConicFromFociThroughPoint(f1, PositionOf(Parent(1)), PositionOf(Parent(2)),
                                        mode_ == 0 ? kGeoConicEllipse : kGeoConicHyperbola));
}

void GeoFocusConicFigure::Save(DataStream& stream) {
  GeoConicFigure::Save(stream);
  for (int i = 0; i < 3; ++i) stream.WriteObject(Parent(i));
  for (int i = 0; i < 3; ++i) stream.WriteObject(Relation(i));
  // The mode comes last, so Load can check the parents against it only once they have all been
  // read.
  stream.WriteInt32(mode_);
}

void GeoFocusConicFigure::Load(DataStream& stream) {
  GeoConicFigure::Load(stream);
  if (stream.Failed()) return;
  GeoPointFigure* first = nullptr;
  GeoFigure* second = nullptr;
  GeoPointFigure* third = nullptr;
  // The third slot may be empty in the record, because a parabola has no point there; whether that
  // is allowed is settled once the mode is known.
  if (!geofig::ReadSlot(stream, &first, true) || !geofig::ReadSlot(stream, &second, true) ||
      !geofig::ReadSlot(stream, &third, false)) {
    return;
  }
  GeoRelation* relations[3];
  for (GeoRelation*& r : relations) {
    if (!geofig::ReadOwnRelation(stream, this, {first, second, third}, &r)) return;
  }
  const int32_t mode = stream.ReadInt32();
  if (stream.Failed()) return;
  // The second parent is a focus (a point) or, for the parabola, a
  // directrix (a straight figure); the point on the conic is needed but
  // for the parabola.
  const bool pointSecond = dynamic_cast<GeoPointFigure*>(second) != nullptr;
  const uint32_t secondType = second->TypeCode();
  const bool straightSecond = secondType == 6 || secondType == 10 || secondType == 11 || secondType == 13;
  // A mode that does not fit its parents marks the stream as failed before any slot is touched. A
  // hyperbola whose second parent is a straight figure is refused, for example, as is a parabola
  // whose second parent is a point.
  if (mode < 0 || mode > 2 || (mode != 2 && (!pointSecond || !third)) || (mode == 2 && !straightSecond)) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return;
  }
  parents_[0] = first;
  parents_[1] = second;
  parents_[2] = third;
  for (int i = 0; i < 3; ++i) relations_[i] = relations[i];
  // Recompute is not called, since the conic itself was already read by GeoConicFigure::Load.
  mode_ = mode;
}

void GeoFocusConicFigure::PropagateDeleteMark() {
  for (int i = 0; i < 3; ++i) {
    const GeoFigure* p = Parent(i);
    if (p && p->HasDeleteMark()) SetStateBits(kGeoStateDeleteMark, true);
  }
}

void GeoFocusConicFigure::RequestParentsDelete() {
  if (!HasDeleteMark()) return;
  geofig::Mark(Relation(0), kGeoStateDeleteRequest, true);
  geofig::Mark(Relation(1), kGeoStateDeleteRequest, true);
  // LinkToParents makes no third relation for a parabola, so slot 2 is not handled as a helper in
  // mode 2. Unlink and ClearHelpersDeleteRequest keep to the same rule.
  if (mode_ != 2) geofig::Mark(Relation(2), kGeoStateDeleteRequest, true);
  for (int i = 0; i < 3; ++i) geofig::Mark(Parent(i), kGeoStateDeleteRequest, true);
}

void GeoFocusConicFigure::KeepParents() {
  if (HasDeleteMark()) return;
  for (int i = 0; i < 3; ++i) geofig::Mark(Parent(i), kGeoStateDeleteRequest, false);
}

void GeoFocusConicFigure::Unlink() {
  relations_[0].Release();
  relations_[1].Release();
  if (mode_ != 2) relations_[2].Release();
}

void GeoFocusConicFigure::ClearHelpersDeleteRequest() {
  geofig::Mark(Relation(0), kGeoStateDeleteRequest, false);
  geofig::Mark(Relation(1), kGeoStateDeleteRequest, false);
  if (mode_ != 2) geofig::Mark(Relation(2), kGeoStateDeleteRequest, false);
}

GeoFocusConicFigure* GeoFocusConicFigure::CreateFromParents(GeoPointFigure* first, GeoFigure* second,
                                                            GeoPointFigure* third, int32_t mode) const {
  return new (std::nothrow) GeoFocusConicFigure(first, second, third, mode);
}

GeoFigure* GeoFocusConicFigure::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  GeoParentDepthGuard depth;
  if (!depth.Ok() || !Parent(0) || !Parent(1)) return nullptr;
  auto* first = dynamic_cast<GeoPointFigure*>(Parent(0)->CloneInto(list));
  GeoFigure* second = Parent(1)->CloneInto(list);
  GeoPointFigure* third = nullptr;
  if (Parent(2)) {
    third = dynamic_cast<GeoPointFigure*>(Parent(2)->CloneInto(list));
    // A third parent that exists but cannot be cloned stops the copy, whereas an empty slot is
    // simply passed on as null.
    if (!third) return nullptr;
  }
  if (!first || !second) return nullptr;
  return AdoptClone(CreateFromParents(first, second, third, mode_), list);
}

void GeoFocusConicFigure::LinkToParents(GeoDocument* document) {
  if (!document || !Parent(0) || !Parent(1)) return;
  const auto make = [&](int index, GeoRelation* relation) {
    // make takes over the relation it is given: if the slot is already filled, the new one is
    // deleted, so repeated calls change nothing. A null from a failed allocation leaves the slot
    // empty and is not added to the store.
    if (relations_[index]) {
      delete relation;
      return;
    }
    relations_[index] = relation;
    if (relation) document->Store().AddObject(relation);
  };
  make(0, new (std::nothrow) GeoRelation60(Parent(0), this, 0));
  // A directrix gets a relation of a different class from a focus, and a parabola is finished
  // after two.
  if (mode_ == 2) {
    make(1, new (std::nothrow) GeoRelation62(Parent(1), this));
    return;
  }
  make(1, new (std::nothrow) GeoRelation60(Parent(1), this, 0));
  if (Parent(2)) make(2, new (std::nothrow) GeoRelation49(Parent(2), this, 72));
}

void GeoFocusConicFigure::CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t /*flag*/) {
  if (!document || !Parent(0) || !Parent(1)) return;
  auto* first = dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, Parent(0)));
  GeoFigure* second = document->Store().AddImage(t, Parent(1));
  GeoPointFigure* third = nullptr;
  // The parabola needs only its focus and directrix imaged; the other modes give up when the point
  // on the curve has no image.
  if (mode_ != 2) {
    third = Parent(2) ? dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, Parent(2))) : nullptr;
    if (!third) return;
  }
  if (!first || !second) return;
  GeoFocusConicFigure* image = CreateFromParents(first, second, third, mode_);
  if (!image) return;
  image->CopyStyleFrom(*this);
  document->Store().AddFigure(image);
}

void GeoFocusConicFigure::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  if (mode_ == 0 || mode_ == 1) {
    const GeoPoint a = PositionOf(Parent(0)), b = PositionOf(Parent(1)), c = PositionOf(Parent(2));
    const DecimalNumber ac = GeoPointDistance(a, c), bc = GeoPointDistance(b, c), ab = GeoPointDistance(a, b);
    // The distances to the foci add up to ab only when c lies on the segment between them: foci at
    // 0 and 6 with c at 2 give 2 + 4 - 6 = 0.
    if (mode_ == 0 && DecIsNearZero(ac + bc - ab)) {
      // The point lies between the foci: the ellipse is that segment.
      const geofig::WidthScope width(canvas, *this);
      GeoPointPair segment;
      segment.FromPoints(a, b);
      canvas.DrawSegment(segment);
      return;
    }
    // Here the point lies on the line of the foci but not between them: foci at 0 and 6 with c at
    // 8 give |8 - 2| - 6 = 0. The hyperbola has collapsed onto that line, so nothing is drawn.
    if (mode_ == 1 && DecIsNearZero(DecAbs(ac - bc) - ab)) return;
  }
  DrawConic(canvas, 1);
}

void GeoFocusConicFigure::PropagateSelection() {
  if (!IsSelected()) return;
  for (int i = 0; i < 3; ++i) {
    if (GeoFigure* p = Parent(i)) p->SetAttributeBits(kGeoAttrCopyMark, true);
  }
  // The directrix also runs its own PropagateSelection, while the foci and the point on the curve
  // just receive the mark.
  if (mode_ == 2 && Parent(1)) Parent(1)->PropagateSelection();
}

bool GeoFocusConicFigure::HasParent(const GeoFigure* figure) const {
  // Only the point on the curve counts, not the foci or the directrix, so a parabola answers false
  // for every figure.
  return figure && mode_ != 2 && figure == Parent(2);
}

void GeoFocusConicFigure::ClearCloneLink() {
  GeoFigure::ClearCloneLink();
  for (int i = 0; i < 3; ++i) {
    if (GeoFigure* p = Parent(i)) p->ClearCloneLink();
  }
}

GeoFigure* GeoFocusConicFigure::ParentAt(int32_t index) const {
  int32_t seen = 0;
  for (int i = 0; i < 3; ++i) {
    GeoFigure* p = Parent(i);
    // The index counts filled slots only, so with slots 0 and 2 filled, index 1 returns slot 2. An
    // index beyond the filled slots gives null.
    if (p && seen++ == index) return p;
  }
  return nullptr;
}

// The relation is placed in the slot without being added to a store. A later LinkToParents finds
// the slot filled and keeps this relation instead of its own.
void GeoFocusConicFigure::SetThirdRelation(GeoRelation* relation) { relations_[2] = relation; }
