// The equal-length figures: their constraints, the record of a dragged end,
// the stored form and the tick strokes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure_helpers.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/relations/geo_trio_relations.h"
#include "numtext/decimal_builtin.h"
#include "ui/data_stream.h"

namespace {

// Keeps two segments equal in length, either sharing a vertex or lying apart, and marks both with
// the same number of tick strokes. Each figure refers to its two segments and to one constraint
// relation per end point it governs; LinkToParents creates those relations in a fixed order, and
// the dragging code finds the matching end again from the index alone. When a constraint is bound,
// the figure's own value becomes the curve data for that end: a centre point, or a bisector line
// for a shared vertex. Loading, cloning and deletion keep segments and constraints in step.
GeoFigure* Fig(const ShortRef& ref) { return static_cast<GeoFigure*>(ref.Get()); }

const GeoTwoPointFigure* Segment(const GeoFigure* f) { return dynamic_cast<const GeoTwoPointFigure*>(f); }

GeoFigure* EndOf(const GeoFigure* segment, int index) {
  const GeoTwoPointFigure* s = Segment(segment);
  if (!s) return nullptr;
  return index == 0 ? static_cast<GeoFigure*>(s->FirstPoint()) : static_cast<GeoFigure*>(s->SecondPoint());
}

GeoPoint PositionOf(const GeoFigure* f) { return f ? f->GetCurveCentre() : GeoPoint{}; }

// Both segments shown and drawable.
bool BothShown(const GeoFigure* a, const GeoFigure* b) {
  return a && b && a->IsVisible() && b->IsVisible() && a->IsDefined() && b->IsDefined();
}

int32_t GroupOf(const GeoFigure* segment) {
  const GeoTwoPointFigure* s = Segment(segment);
  return s ? s->Group() : 0;
}

// The index of the constraint whose end is being placed: the first of the
// others with state bit 1, else the last.
int HandleIndex(const ShortRef* constraints, int count) {
  // The last constraint is never tested, since it is the answer whenever none of the earlier ones
  // carries the bit.
  for (int i = 0; i < count - 1; ++i) {
    const GeoFigure* c = Fig(constraints[i]);
    if (c && (c->State() & kGeoStateVisited)) return i;
  }
  return count - 1;
}

bool ReadSegment(DataStream& stream, GeoFigure** out) {
  // The typed local makes the slot accept a two-point figure, and *out is written only after a
  // successful read.
  GeoTwoPointFigure* s = nullptr;
  if (!geofig::ReadSlot(stream, &s, true)) return false;
  *out = s;
  return true;
}

bool ReadConstraint(DataStream& stream, ShortRef* out) {
  GeoRelation* r = nullptr;
  if (!geofig::ReadSlot(stream, &r, false)) return false;
  *out = r;
  return true;
}

template <typename T, typename... Args>
ConstraintRecord* Make(Args... args) {
  return new (std::nothrow) T(args...);
}

}  // namespace

void GeoDrawTicks(GeoViewTransform& canvas, const GeoFigure* segment, int32_t n) {
  const GeoPoint p1 = PositionOf(EndOf(segment, 0));
  const GeoPoint p2 = PositionOf(EndOf(segment, 1));
  const GeoPoint m = GeoPointMidpoint(p1, p2);
  GeoPoint d = GeoPointSubtract(p2, p1);
  // Coinciding ends give no direction to normalise, so the ticks fall back to a horizontal run
  // through the midpoint.
  if (DecIsNearZero(d.MaxAbs())) {
    d.SetXY(DecimalNumber(1), DecimalNumber());
  } else {
    d.MakeUnit();
  }
  const GeoPoint e0 = d.UnitNormal();
  const DecimalNumber u = canvas.PixelWidth();
  const GeoPoint e = GeoPointScale(e0, u * DecimalNumber(3));
  // unit keeps the length-one direction for the projection below, because d is rescaled next into
  // the two-pixel step between neighbouring ticks.
  const GeoPoint unit = d;
  d = GeoPointScale(d, u * DecimalNumber(2));
  // Tick k lies (k + 1) / 2 steps of two pixels from the midpoint, the even ones before it, the
  // odd ones after. The count comes from the document; only the steps whose ticks can reach the
  // view are drawn: those whose centre lies within the view's half diagonal and a tick's length
  // of its centre, a few hundred at most whatever the count.
  const GeoRect view = canvas.RectFromScreen(canvas.TargetRect());
  const auto real = [](const DecimalNumber& x) { return BcdToDouble(&x); };
  const double step = 2 * real(u);
  // The negated comparison also rejects NaN. step is a divisor below, so nothing may get past here
  // unless it is positive and finite.
  if (!(step > 0) || !std::isfinite(step)) return;
  const double halfX = (real(view.xmax) - real(view.xmin)) / 2, halfY = (real(view.ymax) - real(view.ymin)) / 2;
  const double reach = std::hypot(halfX, halfY) + 4 * step;
  // The signed distance along the segment from the midpoint to the view's centre.
  const double along = (real(view.xmin) + halfX - real(m.x)) * real(unit.x) +
                       (real(view.ymin) + halfY - real(m.y)) * real(unit.y);
  if (!std::isfinite(reach) || !std::isfinite(along)) return;
  for (const int side : {-1, 1}) {
    // Steps s of this side: k = 2 s (s from 0) before the midpoint, k = 2 s - 1 (s from 1) after.
    const int64_t first = side < 0 ? 0 : 1;
    // For n = 4 the side before the midpoint gets s = 0 and 1 and the side after gets s = 1 and 2,
    // so the four ticks sit at -2, 0, 2 and 4 pixels. The middle tick belongs to the first side
    // only, which is why the other starts at 1.
    const int64_t last = side < 0 ? (int64_t{n} - 1) / 2 : int64_t{n} / 2;
    // centre is the step on this side nearest the view's centre, and spread is how many steps
    // around it can matter. With step 0.2, along 10 and reach 5.8 they are 50 and 29 on the far
    // side, giving s from 21 to 79 before clamping to last; on the near side centre is -50, the
    // range is empty and nothing is drawn.
    const double centre = side * along / step, spread = reach / step;
    const double from = std::max<double>(static_cast<double>(first), std::ceil(centre - spread));
    const double to = std::min<double>(static_cast<double>(last), std::floor(centre + spread));
    if (from > to) continue;
    for (int64_t s = static_cast<int64_t>(from); s <= static_cast<int64_t>(to); ++s) {
      const GeoPoint offset = GeoPointScale(d, DecimalNumber(static_cast<int32_t>(s)));
      const GeoPoint c = side < 0 ? GeoPointSubtract(m, offset) : GeoPointAdd(m, offset);
      GeoPointPair stroke;
      stroke.FromPoints(GeoPointAdd(c, e), GeoPointSubtract(c, e));
      canvas.DrawSegment(stroke);
    }
  }
}

// ---- at a vertex

void GeoEqualSidesAtVertex::SetVertex(GeoFigure* vertex) {
  const GeoFigure* a = MarkedSegment(0);
  const GeoFigure* b = MarkedSegment(1);
  // The three are cleared before any check, so a vertex that is not an end of both segments leaves
  // all of them null and not half set. For segments P-Q and R-P with vertex P, the first end
  // becomes Q and the second R.
  vertex_ = firstEnd_ = secondEnd_ = nullptr;
  if (!a || !b || !vertex) return;
  GeoFigure* a0 = EndOf(a, 0);
  GeoFigure* a1 = EndOf(a, 1);
  GeoFigure* b0 = EndOf(b, 0);
  GeoFigure* b1 = EndOf(b, 1);
  if ((vertex != a0 && vertex != a1) || (vertex != b0 && vertex != b1)) return;
  vertex_ = vertex;
  firstEnd_ = vertex == a0 ? a1 : a0;
  secondEnd_ = vertex == b0 ? b1 : b0;
}

int32_t GeoEqualSidesAtVertex::TickCount() const { return GroupOf(MarkedSegment(0)); }

void GeoEqualSidesAtVertex::Save(DataStream& stream) {
  GeoCurveFigure::Save(stream);
  stream.WriteObject(MarkedSegment(0));
  stream.WriteObject(MarkedSegment(1));
  for (const ShortRef& c : constraints_) stream.WriteObject(Fig(c));
}

void GeoEqualSidesAtVertex::Load(DataStream& stream) {
  GeoCurveFigure::Load(stream);
  if (stream.Failed()) return;
  GeoFigure *a = nullptr, *b = nullptr;
  if (!ReadSegment(stream, &a) || !ReadSegment(stream, &b)) return;
  first_ = a;
  second_ = b;
  for (ShortRef& c : constraints_) {
    if (!ReadConstraint(stream, &c)) return;
  }
  // The vertex is not stored; it is worked out again from the point the two loaded segments share.
  // Segments without such a point cannot form this figure, so the stream is put into error.
  const auto* s = Segment(a);
  SetVertex(s ? s->CommonPoint(Segment(b)) : nullptr);
  if (!vertex_) stream.SetErrorFlagged(kStreamErrBadLength);
}

bool GeoEqualSidesAtVertex::IsDefined() const {
  const GeoFigure* a = MarkedSegment(0);
  const GeoFigure* b = MarkedSegment(1);
  return a && b && a->IsDefined() && b->IsDefined() && GeoCurveFigure::IsDefined();
}

// One marked segment is enough here, because the mark has no meaning without both.
// PropagateSelection below asks for both instead, so copying a single side does not take the mark
// along.
void GeoEqualSidesAtVertex::PropagateDeleteMark() {
  const GeoFigure* a = MarkedSegment(0);
  const GeoFigure* b = MarkedSegment(1);
  if ((a && a->HasDeleteMark()) || (b && b->HasDeleteMark())) SetStateBits(kGeoStateDeleteMark, true);
}

void GeoEqualSidesAtVertex::PropagateSelection() {
  const auto marked = [](const GeoFigure* f) {
    return f && (f->Attributes() & (kGeoAttrSelected | kGeoAttrCopyMark)) != 0;
  };
  if (marked(MarkedSegment(0)) && marked(MarkedSegment(1))) SetAttributeBits(kGeoAttrCopyMark, true);
}

// Passes the delete mark on to the figure's own constraints, so it has to run after the figure has
// received the mark. The segments are left unmarked and can outlive it.
void GeoEqualSidesAtVertex::RequestParentsDelete() {
  if (!HasDeleteMark()) return;
  for (const ShortRef& c : constraints_) {
    if (GeoFigure* f = Fig(c)) f->SetStateBits(kGeoStateDeleteMark, true);
  }
}

void GeoEqualSidesAtVertex::Unlink() {
  for (int i = 2; i >= 0; --i) constraints_[i].Release();
}

GeoFigure* GeoEqualSidesAtVertex::CloneInto(GeoFigureList& list) {
  // A figure already cloned returns that clone, which keeps shared figures shared when several
  // others reach them. The depth guard stops the recursion through parents from running too deep.
  if (CloneLink()) return CloneLink();
  GeoParentDepthGuard depth;
  if (!depth.Ok() || !MarkedSegment(0) || !MarkedSegment(1)) return nullptr;
  GeoFigure* a = MarkedSegment(0)->CloneInto(list);
  GeoFigure* b = a ? MarkedSegment(1)->CloneInto(list) : nullptr;
  // The clone's vertex must come from the cloned segments, since the original vertex would fail
  // the end test against them.
  const auto* s = Segment(a);
  GeoFigure* shared = s ? s->CommonPoint(Segment(b)) : nullptr;
  if (!shared) return nullptr;
  return AdoptClone(new (std::nothrow) GeoEqualSidesAtVertex(a, b, shared), list);
}

// Slot 0 is the vertex, slot 1 the first end and slot 2 the second; CreateHandleRelation and
// OnConstraintBound depend on this order. A filled slot 0 means that linking was done, so a loaded
// or already linked figure is not linked twice.
void GeoEqualSidesAtVertex::LinkToParents(GeoDocument* document) {
  if (!document || !vertex_ || Fig(constraints_[0])) return;
  GeoFigure* ends[3] = {vertex_, firstEnd_, secondEnd_};
  for (int i = 0; i < 3; ++i) {
    GeoRelation* r = i == 0 ? static_cast<GeoRelation*>(new (std::nothrow) GeoRelation27(ends[i], this))
                            : static_cast<GeoRelation*>(new (std::nothrow) GeoRelation29(ends[i], this, DecimalNumber()));
    if (!r) return;
    constraints_[i] = r;
    document->Store().AddObject(r);
  }
}

// Only a constraint total of 2 yields a dragger. As with the other builders, make false merely
// asks, and true can come with a null record if memory runs out.
bool GeoEqualSidesAtVertex::CreateDragger(ConstraintRecord** out, bool make) {
  if (ConstraintTotal() != 2) return false;
  if (make && out) *out = CreateHandleRelation();
  return true;
}

// A dragged vertex must stay equally far from both ends, so it gets the bisector record. A dragged
// end must keep the distance from the vertex to the other end: for slot 1 the length is vertex to
// second end, measured out from the vertex.
ConstraintRecord* GeoEqualSidesAtVertex::CreateHandleRelation() {
  const int i = HandleIndex(constraints_, 3);
  if (i == 0) return Make<GeoMarkBisectorRelation>(firstEnd_, secondEnd_, static_cast<GeoFigure*>(this));
  GeoFigure* other = i == 1 ? secondEnd_ : firstEnd_;
  return Make<GeoMarkLengthRelation>(vertex_, other, vertex_, Fig(constraints_[i]), static_cast<GeoFigure*>(this));
}

// An end moves on a circle around the vertex, so its value is the vertex as centre point; the
// vertex moves on the perpendicular bisector of the two ends, so its value is that line.
void GeoEqualSidesAtVertex::OnConstraintBound(GeoFigure* constraint) {
  if (!constraint || !vertex_) return;
  if (constraint == Fig(constraints_[1]) || constraint == Fig(constraints_[2])) {
    const GeoPoint v = PositionOf(vertex_);
    SetPointValue(v.x, v.y);
  } else if (constraint == Fig(constraints_[0])) {
    GeoPoint fallback = GetLine().n;
    // The figure's current direction serves as the fallback unless it is not finite or nearly
    // zero, when (1, 0) replaces it, so the bisector call gets a usable direction.
    if (!geofig::Finite(fallback) || DecIsNearZero(fallback.MaxAbs())) fallback.SetXY(DecimalNumber(1), DecimalNumber());
    const GeoLine l = GeoLinePerpendicularBisector(PositionOf(firstEnd_), PositionOf(secondEnd_), fallback);
    SetLineValue(l.n.x, l.n.y, l.c);
  }
}

void GeoEqualSidesAtVertex::Draw(GeoViewTransform& canvas) {
  const GeoFigure* a = MarkedSegment(0);
  const GeoFigure* b = MarkedSegment(1);
  if (!BothShown(a, b)) return;
  const int32_t n = TickCount();
  GeoDrawTicks(canvas, a, n);
  GeoDrawTicks(canvas, b, n);
}

// ---- apart

int32_t GeoEqualSegments::TickCount() const { return GroupOf(MarkedSegment(0)); }

void GeoEqualSegments::Save(DataStream& stream) {
  GeoCurveFigure::Save(stream);
  for (const ShortRef& r : refs_) stream.WriteObject(Fig(r));
}

void GeoEqualSegments::Load(DataStream& stream) {
  GeoCurveFigure::Load(stream);
  if (stream.Failed()) return;
  GeoFigure *a = nullptr, *b = nullptr;
  if (!ReadSegment(stream, &a) || !ReadSegment(stream, &b)) return;
  refs_[0] = a;
  refs_[1] = b;
  // Slots 0 and 1 are the segments and slots 2 to 5 the constraints, in the order Save writes
  // them; the two must change together.
  for (int i = 2; i < 6; ++i) {
    if (!ReadConstraint(stream, &refs_[i])) return;
  }
}

bool GeoEqualSegments::IsDefined() const {
  const GeoFigure* a = MarkedSegment(0);
  const GeoFigure* b = MarkedSegment(1);
  return a && b && a->IsDefined() && b->IsDefined() && GeoCurveFigure::IsDefined();
}

void GeoEqualSegments::PropagateDeleteMark() {
  const GeoFigure* a = MarkedSegment(0);
  const GeoFigure* b = MarkedSegment(1);
  if ((a && a->HasDeleteMark()) || (b && b->HasDeleteMark())) SetStateBits(kGeoStateDeleteMark, true);
}

void GeoEqualSegments::PropagateSelection() {
  const auto marked = [](const GeoFigure* f) {
    return f && (f->Attributes() & (kGeoAttrSelected | kGeoAttrCopyMark)) != 0;
  };
  if (marked(MarkedSegment(0)) && marked(MarkedSegment(1))) SetAttributeBits(kGeoAttrCopyMark, true);
}

void GeoEqualSegments::RequestParentsDelete() {
  if (!HasDeleteMark()) return;
  for (int i = 2; i < 6; ++i) {
    if (GeoFigure* f = Fig(refs_[i])) f->SetStateBits(kGeoStateDeleteMark, true);
  }
}

// Only the constraint slots are released, last first; the segment references stay in place.
void GeoEqualSegments::Unlink() {
  for (int i = 5; i >= 2; --i) refs_[i].Release();
}

GeoFigure* GeoEqualSegments::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  GeoParentDepthGuard depth;
  if (!depth.Ok() || !MarkedSegment(0) || !MarkedSegment(1)) return nullptr;
  GeoFigure* a = MarkedSegment(0)->CloneInto(list);
  GeoFigure* b = a ? MarkedSegment(1)->CloneInto(list) : nullptr;
  if (!b) return nullptr;
  return AdoptClone(new (std::nothrow) GeoEqualSegments(a, b), list);
}

void GeoEqualSegments::LinkToParents(GeoDocument* document) {
  if (!document || Fig(refs_[2])) return;
  for (int i = 0; i < 4; ++i) {
    // i / 2 picks the segment and i % 2 its end, so slots 2 and 3 belong to the first segment's
    // ends and slots 4 and 5 to the second's.
    GeoFigure* end = EndOf(MarkedSegment(i / 2), i % 2);
    if (!end) return;
    auto* r = new (std::nothrow) GeoRelation29(end, this, DecimalNumber());
    if (!r) return;
    refs_[2 + i] = r;
    document->Store().AddObject(r);
  }
}

bool GeoEqualSegments::CreateDragger(ConstraintRecord** out, bool make) {
  if (ConstraintTotal() != 3) return false;
  if (make && out) *out = CreateHandleRelation();
  return true;
}

ConstraintRecord* GeoEqualSegments::CreateHandleRelation() {
  // The index counts from slot 2. For i = 3 the dragged end is the second segment's second point:
  // the length is taken from the first segment, laid out from the second segment's first point,
  // and the constraint is slot 5.
  const int i = HandleIndex(refs_ + 2, 4);
  GeoFigure* own = MarkedSegment(i / 2);
  GeoFigure* other = MarkedSegment(1 - i / 2);
  // The dragged end keeps the other segment's length from its own
  // segment's opposite end.
  return Make<GeoMarkLengthRelation>(EndOf(other, 0), EndOf(other, 1), EndOf(own, 1 - i % 2), Fig(refs_[2 + i]),
                                     static_cast<GeoFigure*>(this));
}

void GeoEqualSegments::OnConstraintBound(GeoFigure* constraint) {
  for (int i = 0; i < 4; ++i) {
    // The null test is needed because an empty slot would otherwise equal a null constraint and
    // set the value from an unrelated end.
    if (!constraint || constraint != Fig(refs_[2 + i])) continue;
    // The centre is the opposite end of the same segment, matching the point that
    // CreateHandleRelation measures from.
    const GeoPoint p = PositionOf(EndOf(MarkedSegment(i / 2), 1 - i % 2));
    SetPointValue(p.x, p.y);
    return;
  }
}

void GeoEqualSegments::Draw(GeoViewTransform& canvas) {
  const GeoFigure* a = MarkedSegment(0);
  const GeoFigure* b = MarkedSegment(1);
  if (!BothShown(a, b)) return;
  const int32_t n = TickCount();
  GeoDrawTicks(canvas, a, n);
  GeoDrawTicks(canvas, b, n);
}
