// The records of conics and their choice.
#include "apps/geometry/relations/geo_conic_relations.h"

#include <new>

#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/relations/geo_curve_relations.h"
#include "apps/geometry/relations/geo_relation_helpers.h"
#include "numtext/decimal_value.h"

using georel::Defined;
using georel::Fig;
using georel::Undefine;
using georel::Finite;
using georel::Zero;

namespace {


// A record the kernel could build: three finite points.
bool Usable(const GeoConic& c) { return Finite(c.P0) && Finite(c.P1) && (c.kind == 2 || Finite(c.P2)); }

// Null answers false, so callers can pass the result of Parent() or OtherParent() without a test
// of their own.
bool IsCircular(const GeoFigure* f) {
  if (!f) return false;
  const uint32_t k = f->DisplayCode();
  return k == 1 || k == 4 || k == 5 || k == 7;
}
// The counterpart for figures that can be asked for GetLine(). The two code sets do not overlap,
// so a parent of the wrong shape makes Compute fail instead of being read as the other shape.
bool IsStraight(const GeoFigure* f) {
  if (!f) return false;
  const uint32_t k = f->DisplayCode();
  return k == 6 || k == 10 || k == 11 || k == 13;
}

// Kinds 0 and 1 are the ones handled through two foci. Kind 2 is the parabola, with one focus and
// a directrix, and takes a separate branch wherever both can occur.
bool IsFocusOrEllipse(int32_t kind) { return kind == 0 || kind == 1; }

// The focus number a focus constraint stores (type 60); -1 for any other.
int32_t FocusNumber(const GeoFigure* constraint) {
  // The -1 matches neither focus 0 nor focus 1, so a caller that needs to know which focus is
  // meant can refuse it.
  const auto* r = dynamic_cast<const GeoRelation60*>(constraint);
  return r ? r->StoredValue() : -1;
}

// The parabola of focus f and the line l (normalised first); false for a
// line without direction.
bool Parabola(const GeoPoint& f, GeoLine l, GeoConic* out) {
  // Tested before Normalize, which has no direction to scale when the normal has no length. The
  // line is a by-value copy, so normalising leaves the caller's line alone.
  if (DecIsNearZero(l.n.Length())) return false;
  l.Normalize();
  *out = GeoParabolaFromFocusDirectrix(f, l);
  // The result is written before it is judged: on false, *out may hold a record that is not finite
  // and must be dropped.
  return Usable(*out);
}

bool FromFoci(const GeoPoint& f1, const GeoPoint& f2, const DecimalNumber& size, int32_t kind, GeoConic* out) {
  *out = GeoConicFromFoci(f1, f2, size, kind);
  return Usable(*out);
}

bool ThroughPoint(const GeoPoint& f1, const GeoPoint& f2, const GeoPoint& p, int32_t kind, GeoConic* out) {
  *out = GeoConicFromFociThroughPoint(f1, f2, p, kind);
  return Usable(*out);
}

// The parabola of focus f whose directrix (of the present record) is moved
// parallel so that p stays as far from it as from f, on the side it was.
bool ParabolaThrough(const GeoConic& present, const GeoPoint& f, const GeoPoint& p, GeoConic* out) {
  GeoPoint focus;
  GeoLine directrix;
  present.FocusAndDirectrix(&focus, &directrix);
  // The sign of v tells the side of the directrix p is on. Comparing v with the distance d relies
  // on the directrix having a unit normal.
  const DecimalNumber v = GeoLineValueAt(p, directrix);
  const DecimalNumber d = GeoPointDistance(p, f);
  // Shifting c by this amount leaves the value at p at +d or -d, with the sign it had. With v = 3
  // and d = 5, c grows by 2 and the value becomes 5; with v = -3, c drops by 2 and it becomes -5.
  // A p exactly on the directrix goes to the negative side.
  directrix.c = directrix.c - (v > Zero() ? v - d : v + d);
  return Parabola(f, directrix, out);
}

}  // namespace

// ---- the common part

GeoConicRelation::GeoConicRelation(GeoFigure* child, int32_t freedom, GeoFigure* c1, GeoFigure* c2, GeoFigure* c3)
    : child_(child), freedom_(freedom) {
  // Null constraints are skipped and the rest close up, so an index means the position among those
  // given. Each Compute relies on the order in which GeoCreateConicRelation passes them.
  GeoFigure* given[3] = {c1, c2, c3};
  for (GeoFigure* c : given) {
    if (c) constraints_[count_++] = c;
  }
  // The kind is noted once, here. Computations that use Kind() keep to it, while those that read
  // Present() follow the child's current record.
  if (const auto* conic = dynamic_cast<const GeoConicFigure*>(child)) kind_ = conic->Conic().kind;
}

GeoFigure* GeoConicRelation::Constraint(int i) const { return i < count_ ? Fig(constraints_[i]) : nullptr; }
// The parents are filled in by Bind, so this has nothing useful to give before Bind has run.
GeoFigure* GeoConicRelation::Parent(int i) const { return i < count_ ? Fig(parents_[i]) : nullptr; }

bool GeoConicRelation::ParentsDefined() const {
  // With no constraints the loop does not run and the answer is true.
  for (int i = 0; i < count_; ++i) {
    if (!Defined(parents_[i])) return false;
  }
  return true;
}

void GeoConicRelation::SetUndefined() { Undefine(child_); }

void GeoConicRelation::SetChildFreedom() {
  if (GeoFigure* f = Fig(child_)) f->SetConstraintWeight(freedom_);
}

void GeoConicRelation::Bind() {
  for (int i = 0; i < count_; ++i) {
    const auto* r = dynamic_cast<const GeoRelation*>(Fig(constraints_[i]));
    // The parent is whichever end of the constraint is not the child. A constraint that is no
    // GeoRelation leaves a null parent, which PositionOf and IsStraight then refuse.
    parents_[i] = r ? r->OtherParent(Fig(child_)) : nullptr;
  }
}

bool GeoConicRelation::PositionOf(int i, GeoPoint* out) const {
  const GeoFigure* f = Parent(i);
  // Covers a null parent as well as one of another shape. A false answer after this point may
  // already have written *out.
  if (!IsCircular(f)) return false;
  *out = f->GetCurveCentre();
  return Finite(*out);
}

bool GeoConicRelation::Present(GeoConic* out) const {
  const auto* conic = dynamic_cast<const GeoConicFigure*>(Fig(child_));
  if (!conic) return false;
  *out = conic->Conic();
  return true;
}

void GeoConicRelation::Recompute() {
  // Compute fills a local record, and the conic receives it only after success, so a failed
  // computation never hands over a half-built shape.
  GeoConic c;
  auto* conic = dynamic_cast<GeoConicFigure*>(Fig(child_));
  if (!conic || !Compute(&c)) {
    SetUndefined();
    return;
  }
  conic->SetConic(c);
}

bool GeoConicRelation::CanSolve() const {
  // A trial run of the same computation into a record that is thrown away; the child stays as it
  // is.
  GeoConic scratch;
  return Compute(&scratch);
}

// ---- the computations

bool GeoConicFociPointRelation::Compute(GeoConic* out) const {
  GeoPoint p, f1, f2;
  // The point on the curve comes first and the foci after it, matching the 30, 35, 35 order tested
  // in the choice.
  if (!PositionOf(0, &p) || !PositionOf(1, &f1) || !PositionOf(2, &f2)) return false;
  return ThroughPoint(f1, f2, p, Kind(), out);
}

bool GeoConicFocusPointRelation::Compute(GeoConic* out) const {
  GeoPoint p, f;
  GeoConic present;
  if (!PositionOf(0, &p) || !PositionOf(1, &f) || !Present(&present)) return false;
  if (present.kind == 2) return ParabolaThrough(present, f, p, out);
  if (!IsFocusOrEllipse(present.kind)) return false;
  GeoPoint f1, f2;
  present.Foci(&f1, &f2);
  // The constraint's number decides which present focus is replaced by the parent; the other stays
  // where it was. Without a usable number there is no telling which to move, so the computation
  // fails.
  const int32_t which = FocusNumber(Constraint(1));
  if (which == 0) {
    f1 = f;
  } else if (which == 1) {
    f2 = f;
  } else {
    return false;
  }
  return ThroughPoint(f1, f2, p, present.kind, out);
}

bool GeoConicThroughPointRelation::Compute(GeoConic* out) const {
  GeoPoint p;
  GeoConic present;
  if (!PositionOf(0, &p) || !Present(&present)) return false;
  // P1 serves as the focus of a parabola record. It stays put and only the directrix moves.
  if (present.kind == 2) return ParabolaThrough(present, present.P1, p, out);
  if (!IsFocusOrEllipse(present.kind)) return false;
  GeoPoint f1, f2;
  // Both foci are kept, so only the size of the conic changes to reach p.
  present.Foci(&f1, &f2);
  return ThroughPoint(f1, f2, p, present.kind, out);
}

bool GeoConicTwoFociRelation::Compute(GeoConic* out) const {
  GeoPoint f1, f2;
  GeoConic present;
  if (!PositionOf(0, &f1) || !PositionOf(1, &f2) || !Present(&present)) return false;
  const DecimalNumber s = present.MinorSemiAxis();
  if (FocusNumber(Constraint(0)) != 0) return FromFoci(f1, f2, s, Kind(), out);
  return FromFoci(f2, f1, s, Kind(), out);
}

bool GeoConicOneFocusRelation::Compute(GeoConic* out) const {
  GeoPoint f;
  GeoConic present;
  if (!PositionOf(0, &f) || !Present(&present)) return false;
  if (present.kind == 2) {
    GeoPoint focus;
    GeoLine directrix;
    // The directrix stays and the focus alone moves to the parent.
    present.FocusAndDirectrix(&focus, &directrix);
    return Parabola(f, directrix, out);
  }
  if (!IsFocusOrEllipse(present.kind)) return false;
  GeoPoint f1, f2;
  present.Foci(&f1, &f2);
  // The second only when strictly nearer.
  if (GeoPointDistance(f2, f) < GeoPointDistance(f1, f)) {
    f2 = f;
  } else {
    f1 = f;
  }
  return FromFoci(f1, f2, present.MinorSemiAxis(), present.kind, out);
}

bool GeoParabolaFocusDirectrixRelation::Compute(GeoConic* out) const {
  GeoPoint f;
  // The line may be null here; IsStraight refuses it before GetLine is called. The present shape
  // is not read, so the result follows from the two parents alone.
  const GeoFigure* line = Parent(1);
  if (!PositionOf(0, &f) || !IsStraight(line)) return false;
  return Parabola(f, line->GetLine(), out);
}

bool GeoParabolaDirectrixRelation::Compute(GeoConic* out) const {
  GeoConic present;
  const GeoFigure* line = Parent(0);
  if (!IsStraight(line) || !Present(&present) || present.kind != 2) return false;
  // The present focus, P1, is kept while the directrix is replaced, which is why any kind but 2 is
  // refused.
  return Parabola(present.P1, line->GetLine(), out);
}

bool GeoConicCenterAxesRelation::Compute(GeoConic* out) const {
  GeoPoint c, a1, a2;
  if (!PositionOf(0, &c) || !PositionOf(1, &a1) || !PositionOf(2, &a2)) return false;
  // PositionOf has already found all three points finite, so no further test of the record is
  // made.
  out->Set(c, a1, a2, 0);
  return true;
}

bool GeoConicCenterAxisRelation::Compute(GeoConic* out) const {
  GeoPoint c, a;
  GeoConic present;
  if (!PositionOf(0, &c) || !PositionOf(1, &a) || !Present(&present)) return false;
  const GeoPoint toward = GeoPointSubtract(a, c);
  const GeoPoint u1 = GeoPointSubtract(present.P1, present.P0);
  const GeoPoint u2 = GeoPointSubtract(present.P2, present.P0);
  // The lengths of the projection of centre-to-A on each present axis. With axes (5,0) and (0,3)
  // and A at (1,6) from the centre, d1 is 1 and d2 is 6, so A takes over the second axis and the
  // kept length is 5.
  const DecimalNumber d1 = DecAbs(GeoPointDot(u1.Unit(), toward));
  const DecimalNumber d2 = DecAbs(GeoPointDot(u2.Unit(), toward));
  // The axis through A is the one nearer its direction; the other keeps
  // its length.
  const DecimalNumber l = d2 > d1 ? u1.Length() : u2.Length();
  // A is stored as the first axis end whichever axis it took, and the other end is set at a right
  // angle to it. On the next run the first axis already points at A, so the kept length stays the
  // same.
  out->Set(c, a, GeoPointAdd(c, GeoPointScale(toward.UnitNormal(), l)), 0);
  return true;
}

bool GeoConicCenterRelation::Compute(GeoConic* out) const {
  GeoPoint c;
  GeoConic present;
  if (!PositionOf(0, &c) || !Present(&present)) return false;
  // The whole record shifts by one vector, so shape and direction are kept: a centre going from
  // (1,1) to (4,5) moves everything by (3,4).
  present.Translate(GeoPointSubtract(c, present.P0));
  *out = present;
  return true;
}

GeoConicAxisPointRelation::GeoConicAxisPointRelation(GeoFigure* child, GeoFigure* axis)
    : GeoConicRelation(child, 0, axis) {
  const auto* conic = dynamic_cast<const GeoConicFigure*>(child);
  const auto* r = dynamic_cast<const GeoRelation*>(axis);
  // The parent is looked up directly because Bind has not run yet during construction.
  const GeoFigure* point = r ? r->OtherParent(child) : nullptr;
  if (!conic || !IsCircular(point)) return;
  const GeoConic& c = conic->Conic();
  const GeoPoint toward = GeoPointSubtract(point->GetCurveCentre(), c.P0);
  const DecimalNumber d1 = DecAbs(GeoPointDot(GeoPointSubtract(c.P1, c.P0).Unit(), toward));
  const DecimalNumber d2 = DecAbs(GeoPointDot(GeoPointSubtract(c.P2, c.P0).Unit(), toward));
  // The axis is chosen once and then kept, so later moves of the point cannot make the conic jump
  // to its other axis. A tie gives the first.
  selector_ = d2 > d1 ? 2 : 1;
}

bool GeoConicAxisPointRelation::Compute(GeoConic* out) const {
  GeoPoint a;
  GeoConic present;
  if (!PositionOf(0, &a) || !Present(&present)) return false;
  const GeoPoint& end = selector_ == 2 ? present.P2 : present.P1;
  // The shift is worked out before Translate moves the point that end refers to.
  present.Translate(GeoPointSubtract(a, end));
  *out = present;
  return true;
}

bool GeoConicAxisPairRelation::Compute(GeoConic* out) const {
  GeoPoint a, b;
  GeoConic present;
  if (!PositionOf(0, &a) || !PositionOf(1, &b) || !Present(&present)) return false;
  const GeoPoint m = GeoPointMidpoint(a, b);
  // The direction from the middle of the present axis ends to the present centre, which keeps the
  // new centre on the side it was.
  GeoPoint u = GeoPointSubtract(present.P0, GeoPointMidpoint(present.P1, present.P2));
  // A present centre on the chord of its axis ends tells no side: the left
  // of A to B.
  u = DecIsNearZero(u.Length()) ? GeoPointSubtract(b, a).UnitNormal() : u.Unit();
  // The centre is as far from the midpoint as A and B are, so it lies on the circle with diameter
  // AB and the axes meet at a right angle whatever the direction u. For A (-5,0), B (5,0) and u
  // (0.6,0.8) the centre is (3,4), and the axis vectors (-8,-4) and (2,-4) have dot product zero.
  out->Set(GeoPointAdd(m, GeoPointScale(u, GeoPointDistance(a, m))), a, b, 0);
  return true;
}

// ---- the choice

namespace {

template <typename T, typename... Args>
bool Build(ConstraintRecord** out, bool make, Args... args) {
  // Without make this only reports that a record fits. With make the answer is still true when
  // allocation fails, so the caller has to test *out for null.
  if (make && out) *out = new (std::nothrow) T(args...);
  return true;
}

GeoFigure* OtherOf(const GeoFigure* relation, const GeoFigure* figure) {
  const auto* r = dynamic_cast<const GeoRelation*>(relation);
  return r ? r->OtherParent(figure) : nullptr;
}

}  // namespace

bool GeoCreateConicRelation(GeoFigure* figure, ConstraintRecord** out, bool make) {
  auto* conic = dynamic_cast<GeoConicFigure*>(figure);
  if (!conic) return false;
  // The total is a weight, not a count of relations: in the cases below 19 and 35 account for 2
  // each, and 20, 30 and 36 for 1 each, so 19 with two 20s falls under total 4.
  const int32_t total = figure->ConstraintTotal();
  if (total == 0) return GeoBuildFreeDragger(figure, out, make);
  if (total < 1 || total > 5) return false;
  if (figure->Flags() & (kGeoFlagMeasured | kGeoFlagFree)) {
    return total == 2 ? GeoBuildFreeDragger(figure, out, make) : false;
  }
  // NextActiveDependent takes no position and carries on from the previous call, so the three are
  // fetched in sequence, stopping at the first null.
  GeoFigure* first = figure->FirstActiveDependent();
  GeoFigure* second = first ? figure->NextActiveDependent() : nullptr;
  GeoFigure* third = second ? figure->NextActiveDependent() : nullptr;
  if (!first) return false;
  const int32_t c1 = first->ConstraintCode();
  // The -1 stands for an absent relation and matches none of the codes tested below.
  const int32_t c2 = second ? second->ConstraintCode() : -1;
  const int32_t c3 = third ? third->ConstraintCode() : -1;
  // The first relation's other figure is not tied to this conic by a
  // relation of type 60.
  const auto untied = [&] {
    GeoFigure* other = OtherOf(first, figure);
    return !other || !other->FindRelation(figure, 60);
  };
  switch (total) {
    case 1:
      if (second) return false;
      if (c1 == 20) return Build<GeoConicAxisPointRelation>(out, make, figure, first);
      if (c1 == 30) return Build<GeoConicThroughPointRelation>(out, make, figure, first);
      if (c1 == 36) return Build<GeoParabolaDirectrixRelation>(out, make, figure, first);
      return false;
    case 2:
      if (c1 == 19 && !second) return Build<GeoConicCenterRelation>(out, make, figure, first);
      if (c1 == 20 && second) return Build<GeoConicAxisPairRelation>(out, make, figure, first, second);
      if (c1 == 24 && !second) {
        const auto* relation = dynamic_cast<const GeoRelation*>(first);
        // Accepted only when the conic is the first parent of the relation, and then it gets the
        // free dragger, not a conic record.
        return relation && relation->FirstParent() == figure ? GeoBuildFreeDragger(figure, out, make) : false;
      }
      if (c1 == 25 && !second) return GeoCreateCurveStraightRelation(figure, total, first, nullptr, out, make);
      if (c1 == 35 && !second) return Build<GeoConicOneFocusRelation>(out, make, figure, first);
      return false;
    case 3:
      if (c1 == 19 && c2 == 20 && !third) return Build<GeoConicCenterAxisRelation>(out, make, figure, first, second);
      if (c1 == 30 && c2 == 35 && !third) {
        if (conic->Conic().kind == kGeoConicParabola || !untied()) return false;
        return Build<GeoConicFocusPointRelation>(out, make, figure, first, second);
      }
      if (c1 == 35 && c2 == 36 && !third) {
        return Build<GeoParabolaFocusDirectrixRelation>(out, make, figure, first, second);
      }
      return false;
    case 4:
      if (c1 == 19 && c2 == 20 && c3 == 20) {
        return Build<GeoConicCenterAxesRelation>(out, make, figure, first, second, third);
      }
      if (c1 == 35 && c2 == 35 && !third) return Build<GeoConicTwoFociRelation>(out, make, figure, first, second);
      return false;
    case 5:
      if (c1 == 30 && c2 == 35 && c3 == 35 && untied()) {
        return Build<GeoConicFociPointRelation>(out, make, figure, first, second, third);
      }
      return false;
    default:
      return false;
  }
}
