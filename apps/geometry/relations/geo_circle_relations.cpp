// The records of circles and points and their choice.
#include "apps/geometry/relations/geo_circle_relations.h"

#include <new>

#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_tangent.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/relations/geo_curve_relations.h"
#include "apps/geometry/relations/geo_relation_helpers.h"
#include "apps/geometry/relations/geo_relation_list.h"
#include "numtext/decimal_value.h"

using georel::Curve;
using georel::Defined;
using georel::Fig;
using georel::Rel;
using georel::Undefine;
using georel::SetCentre;
using georel::Zero;
using georel::UnitLine;

namespace {

DecimalNumber Number(int n) { return DecimalNumber(n); }

// A turn of more than about 25.8 degrees: 1 - cos of the angle above 0.1.
const DecimalNumber& TurnLimit() {
  static const DecimalNumber limit = DecimalNumber(1) / DecimalNumber(10);
  return limit;
}

// A point is told by an attribute bit, not by its type code. GeoCreateCircularRelation uses the
// answer to give a point an intersection where a circle would be fitted, and to refuse it three
// constraints.
bool IsPoint(const GeoFigure* f) { return f && (f->Attributes() & kGeoAttrConstrained) != 0; }

// The figures with a radius of their own: circles and arcs. The free circle
// (type code 4) is one: taken as having none, it would be fitted with its
// centre on a line it should touch, or on the centre of a circle.
bool IsCircleOrArc(const GeoFigure* f) {
  return f && (f->TypeCode() == 5 || f->TypeCode() == 1 || f->TypeCode() == 4);
}

// A child that is not a curve is left as it is, without any sign to the caller.
void SetRadius(const ShortRef& child, const DecimalNumber& r) {
  if (GeoCurveFigure* c = Curve(child)) c->SetCChecked(r);
}

// One condition of a three-parent circle (C, R) as a residual and its
// gradient in (x, y, R), from the solvers' own records.
struct Condition {
  DecimalNumber value;
  DecimalNumber dx, dy, dr;
};

Condition LineCondition(const GeoTangencyLine& l, const GeoCircle& c) {
  Condition k;
  const DecimalNumber side(l.side);
  const DecimalNumber at = GeoLineValueAt(c.centre, l.line);
  // A tangent line asks for the centre at distance R + w on the given side, so the radius enters
  // the gradient; any other line asks for the fixed distance w. With side 1, w = 0, R = 4 and a
  // centre 5 from the line, the residual is 1.
  k.value = l.tangent ? at - side * (c.radius + l.w) : at - side * l.w;
  k.dx = l.line.n.x;
  k.dy = l.line.n.y;
  k.dr = l.tangent ? side.UnaryMinus() : DecimalNumber();
  return k;
}

Condition CircleCondition(const GeoTangencyCircle& t, const GeoCircle& c) {
  Condition k;
  const GeoPoint d = GeoPointSubtract(c.centre, t.centre);
  const DecimalNumber len = d.Length();
  // Side 1 means touching from outside (distance R + r), side -1 one circle inside the other. With
  // R = 2, r = 5 and side -1, want is -3; the sign turns it into a distance of 3, whichever circle
  // is the larger.
  const DecimalNumber want = c.radius + DecimalNumber(t.side) * t.radius;
  const DecimalNumber sign(want < DecimalNumber() ? -1 : 1);
  k.value = len - sign * want;
  // With coinciding centres no direction is defined, so the derivatives in x and y stay 0 rather
  // than dividing by zero.
  if (!DecIsNearZero(len)) {
    k.dx = d.x / len;
    k.dy = d.y / len;
  }
  k.dr = sign.UnaryMinus();
  return k;
}

DecimalNumber Det3(const DecimalNumber m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Newton steps on the three conditions: the solvers go through a quadratic
// whose roots carry only part of the number layer's digits, and a circle
// that is to touch three parents is polished to what the digits allow. A
// step that does not lower the largest residual is not taken.
GeoCircle Polish(GeoCircle c, const GeoTangencyLine* lines, int nLines, const GeoTangencyCircle* circles,
                 int nCircles) {
  // The lines and circles together must number exactly three, since out has three places and each
  // round reads all of them.
  const auto conditions = [&](const GeoCircle& at, Condition out[3]) {
    int i = 0;
    for (int j = 0; j < nLines; ++j) out[i++] = LineCondition(lines[j], at);
    for (int j = 0; j < nCircles; ++j) out[i++] = CircleCondition(circles[j], at);
  };
  const auto worst = [](const Condition k[3]) {
    DecimalNumber w;
    for (int i = 0; i < 3; ++i) {
      if (DecAbs(k[i].value) > w) w = DecAbs(k[i].value);
    }
    return w;
  };
  for (int round = 0; round < 3; ++round) {
    Condition k[3];
    conditions(c, k);
    const DecimalNumber before = worst(k);
    DecimalNumber m[3][3];
    for (int i = 0; i < 3; ++i) {
      m[i][0] = k[i].dx;
      m[i][1] = k[i].dy;
      m[i][2] = k[i].dr;
    }
    const DecimalNumber det = Det3(m);
    // Conditions that do not determine the circle independently have no unique step, and the
    // solver's result is kept as it is.
    if (DecIsNearZero(det)) break;
    DecimalNumber step[3];
    for (int col = 0; col < 3; ++col) {
      DecimalNumber a[3][3];
      for (int i = 0; i < 3; ++i) {
        // Cramer's rule: column col of the gradient matrix is replaced by the negated residuals,
        // and the quotient of the determinants is the change of x, y or R.
        for (int j = 0; j < 3; ++j) a[i][j] = j == col ? k[i].value.UnaryMinus() : m[i][j];
      }
      step[col] = Det3(a) / det;
    }
    GeoCircle next;
    next.Set(c.centre.x + step[0], c.centre.y + step[1], c.radius + step[2]);
    Condition after[3];
    conditions(next, after);
    // Comparing the largest residual before and after means polishing cannot make the worst
    // condition worse; c changes by accepted steps alone.
    if (!(worst(after) < before)) break;
    c = next;
  }
  return c;
}

}  // namespace

// The result is the distance at which the two figures' centres, or a centre and a line, have to
// stand; for lines it is signed. A missing constraint or parent and an unknown pairing give 0. The
// child is one of the two parents, so its present radius goes into the answer and must be up to
// date before the call.
DecimalNumber GeoConstraintDistance(const GeoRelation* constraint, int32_t side) {
  if (!constraint) return Zero();
  const GeoFigure* a = constraint->FirstParent();
  const GeoFigure* b = constraint->SecondParent();
  if (!a || !b) return Zero();
  const uint32_t type = constraint->TypeCode();
  const DecimalNumber v = constraint->GetRelationValue();
  if (GeoIsCircularShape(a) && GeoIsCircularShape(b)) {
    const DecimalNumber r1 = a->GetNumber();
    const DecimalNumber r2 = b->GetNumber();
    switch (type) {
      case 27:
        return a->DisplayCode() == 5 ? r1 : (b->DisplayCode() == 5 ? r2 : Zero());
      case 28:
        // Radii 5 and 2 give 7 with the circles outside each other (side below 1) and 3 with one
        // inside the other. Type 29 with v = 1 widens the gap in both cases: 8 outside, 2 inside.
        return side < 1 ? DecAbs(r1 + r2) : DecAbs(r1 - r2);
      case 29:
        return side < 1 ? DecAbs(r1 + r2) + v : DecAbs(r1 - r2) - v;
      default:
        return Zero();
    }
  }
  const bool aCircular = GeoIsCircularShape(a);
  if ((aCircular && GeoIsStraightShape(b)) || (GeoIsStraightShape(a) && GeoIsCircularShape(b))) {
    const DecimalNumber r = (aCircular ? a : b)->GetNumber();
    // The side picks the half-plane: the centre stands at +r or -r from the line.
    if (type == 28) return side > 0 ? r.UnaryMinus() : r;
    if (type == 29) return side > 0 ? (v + r).UnaryMinus() : v + r;
    return v;
  }
  if (GeoIsStraightShape(a) && GeoIsStraightShape(b)) return v.UnaryMinus();
  return Zero();
}

// The counterpart of GeoConstraintDistance without the child's radius, for solvers in which that
// radius is the unknown. Their distance is this offset combined with the radius through
// GeoRadiusCoefficient.
DecimalNumber GeoConstraintOffset(const GeoRelation* constraint, const GeoFigure* /*child*/, const GeoFigure* parent,
                                  int32_t side) {
  if (!constraint || !parent) return Zero();
  DecimalNumber v = constraint->GetRelationValue();
  if (GeoIsCircularShape(parent)) {
    if (IsCircleOrArc(parent)) {
      // For a parent of radius 5 and v = 1, side 1 gives 4 and side -1 gives 6. With a child of
      // radius 2 the centres then stand 4 - 2 = 2 or 6 + 2 = 8 apart, as in GeoConstraintDistance.
      if (side >= 0) v = v.UnaryMinus();
      return parent->GetNumber() + v;
    }
    return v;
  }
  if (GeoIsStraightShape(parent)) return v;
  return Zero();
}

// How much the required distance grows when the child's radius grows by one: 1 for a child outside
// a circle, -1 for a child inside it, 0 when the radius plays no part. Against other parents, such
// as lines, it is 1 for a child that is a circle or arc.
int32_t GeoRadiusCoefficient(const GeoRelation* constraint, const GeoFigure* child, int32_t side) {
  if (!constraint) return 0;
  const GeoFigure* parent = constraint->OtherParent(child);
  if (parent && parent->DisplayCode() == 5) {
    if (!IsCircleOrArc(parent)) return 0;
    return side <= 0 ? 1 : -1;
  }
  return IsCircleOrArc(child) ? 1 : 0;
}

// ---- incidence

GeoIncidenceRelation::GeoIncidenceRelation(GeoFigure* child, GeoFigure* incidence)
    : incidence_(incidence), child_(child) {}

bool GeoIncidenceRelation::ParentsDefined() const { return Defined(parent_) && Defined(incidence_); }

void GeoIncidenceRelation::SetUndefined() { Undefine(child_); }

void GeoIncidenceRelation::SetChildFreedom() {
  // The weight is 1 here because a child held by one incidence can still move along its parent;
  // relations that fix the centre set 0.
  if (GeoFigure* f = Fig(child_)) f->SetConstraintWeight(1);
}

void GeoIncidenceRelation::Bind() {
  georel::BindParent(&parent_, incidence_, child_);
  // The side is read once, at binding, and kept, so later updates hold the child on the same side
  // of its parent.
  side_ = GeoConstraintSide(Rel(incidence_));
}

void GeoIncidenceRelation::Place() {
  GeoFigure* parent = Fig(parent_);
  GeoFigure* child = Fig(child_);
  if (!parent || !child) return SetUndefined();
  // The distance is the same for both kinds of parent below; around a circular parent the centre
  // keeps its direction and only its distance is set.
  const DecimalNumber s = GeoConstraintDistance(Rel(incidence_), side_);
  GeoPoint p = child->GetCurveCentre();
  if (GeoIsCircularShape(parent)) {
    return SetCentre(child_, GeoPointToward(parent->GetCurveCentre(), s, p));
  }
  if (!GeoIsStraightShape(parent)) return SetUndefined();
  const GeoLine present = UnitLine(parent);
  // A child already on the line where it is to be has followed the line's
  // last change: turning it again at every later update would spin it.
  const bool placed = DecIsNearZero(GeoLineValueAt(p, present) - s);
  if (const GeoCurveFigure* curve = parent->AsCurve(); curve && !placed) {
    const GeoCurveRecord& before = curve->PreviousValue();
    GeoLine previous;
    previous.n.SetXY(before.a, before.b);
    previous.c = before.c;
    // A line made but never changed has no previous line: no turn to follow.
    if (before.kind == GeoCurveRecord::kLine && !DecIsNearZero(previous.n.Length())) {
      previous.Normalize();
      // A line turned by 30 degrees gives 1 - 0.866 = 0.134, above the limit, and the child is
      // carried round with it. At 20 degrees it is 0.06, and the projection below is enough.
      if (DecimalNumber(1) - GeoPointDot(present.n, previous.n) > TurnLimit()) {
        p = GeoTransformLineToLine(previous, present).ApplyToPoint(p);
      }
    }
  }
  // For small turns and shifts the child goes to the nearest place on the line's parallel at
  // distance s, so it stays close to where it was.
  SetCentre(child_, GeoLineProjectOnOffset(present, s, p));
}

void GeoIncidenceRelation::Recompute() { Place(); }

GeoIncidenceValueRelation::GeoIncidenceValueRelation(GeoFigure* child, GeoFigure* incidence, GeoFigure* value)
    : GeoIncidenceRelation(child, incidence), value_(value) {}

void GeoIncidenceValueRelation::Recompute() {
  // The radius must be set before Place, which reads it through GeoConstraintDistance; in the
  // other order a circle touching a line would be placed for its old radius. Without a value
  // figure the radius stays as it is.
  if (GeoFigure* value = Fig(value_)) SetRadius(Child(), value->GetValue());
  Place();
}

// ---- intersection

GeoIntersectionRelation::GeoIntersectionRelation(GeoFigure* child, GeoFigure* first, GeoFigure* second,
                                                 GeoFigure* third)
    : constraint1_(first), constraint2_(second), constraint3_(third), child_(child) {}

GeoFigure* GeoIntersectionRelation::Parent(int index) const { return Fig(index == 0 ? parent1_ : parent2_); }

GeoRelation* GeoIntersectionRelation::Constraint(int index) const {
  return Rel(index == 0 ? constraint1_ : constraint2_);
}

// The third constraint is left out: it helps Bind to choose the branch and takes no part in the
// solution.
bool GeoIntersectionRelation::ParentsDefined() const {
  return Defined(parent1_) && Defined(parent2_) && Defined(constraint1_) && Defined(constraint2_);
}

void GeoIntersectionRelation::SetUndefined() { Undefine(child_); }

void GeoIntersectionRelation::SetChildFreedom() {
  if (GeoFigure* f = Fig(child_)) f->SetConstraintWeight(0);
}

// Two circles, or a line and a circle, can meet twice, and the answer names the meeting point on
// whose side p lies. Two lines meet once, so their answer of 1 has no effect in Meet.
int32_t GeoIntersectionRelation::ChooseBranch(const GeoPoint& p) const {
  const GeoFigure* a = Parent(0);
  const GeoFigure* b = Parent(1);
  if (!a || !b) return 1;
  GeoPoint reference;
  reference.SetXY(DecimalNumber(1), DecimalNumber());
  if (GeoIsCircularShape(a) && GeoIsCircularShape(b)) {
    // The line through both centres separates the two meeting points. A position exactly on that
    // line counts as the non-negative side and gives -1.
    const GeoLine l = GeoLineThroughPoints(a->GetCurveCentre(), b->GetCurveCentre(), reference);
    return GeoLineValueAt(p, l) < Zero() ? 1 : -1;
  }
  const bool aStraight = GeoIsStraightShape(a);
  const GeoFigure* straight = aStraight ? a : b;
  const GeoFigure* circular = aStraight ? b : a;
  if (GeoIsStraightShape(straight) && GeoIsCircularShape(circular)) {
    // The side of the perpendicular from the centre onto the line, measured
    // along the direction in which the meeting kernel steps from the foot
    // (the line's normal turned left); Recompute hands the kernel the
    // negated branch when the circular parent comes first.
    const GeoLine l = UnitLine(straight);
    const GeoPoint foot = GeoLineProject(circular->GetCurveCentre(), l);
    // For a line with normal (0, 1) through the centre, the left-turned normal is (-1, 0): a point
    // to the left of the foot gives side 1, one to the right -1.
    const int32_t side = GeoPointDot(GeoPointSubtract(p, foot), l.n.UnitNormal()) < Zero() ? -1 : 1;
    return aStraight ? side : -side;
  }
  return 1;
}

void GeoIntersectionRelation::Bind() {
  // The parents have to be bound before a branch is chosen, since ChooseBranch works from them.
  georel::BindParent(&parent1_, constraint1_, child_);
  georel::BindParent(&parent2_, constraint2_, child_);
  if (GeoRelation* third = Rel(constraint3_)) {
    const GeoFigure* other = third->OtherParent(Fig(child_));
    // With a third constraint the branch is the opposite of the one its other figure lies on, so
    // the child takes the meeting point that figure leaves over.
    branch_ = other ? -ChooseBranch(other->GetCurveCentre()) : ChooseBranch(Fig(child_)->GetCurveCentre());
  } else if (const GeoFigure* child = Fig(child_)) {
    // The branch is taken from the child's position at binding and then kept, so an update does
    // not make the child jump to the other meeting point.
    branch_ = ChooseBranch(child->GetCurveCentre());
  }
  side1_ = GeoConstraintSide(Constraint(0));
  side2_ = GeoConstraintSide(Constraint(1));
}

// ChooseBranch gives the negated side when the circle comes first and the plain side when the line
// does; the signs of branch_ below undo that, so the line kernel gets the same side in both
// orders. The point is written before the flag is tested, so callers may use it only after true.
bool GeoIntersectionRelation::Meet(const DecimalNumber& s1, const DecimalNumber& s2, GeoPoint* out) const {
  const GeoFigure* a = Parent(0);
  const GeoFigure* b = Parent(1);
  const GeoFigure* child = Fig(child_);
  if (!a || !b || !child) return false;
  int32_t flag = 0;
  const bool aCircular = GeoIsCircularShape(a);
  const bool bCircular = GeoIsCircularShape(b);
  const bool aStraight = GeoIsStraightShape(a);
  const bool bStraight = GeoIsStraightShape(b);
  if (aCircular && bCircular) {
    *out = GeoIntersectCircles(a->GetCurveCentre(), s1, b->GetCurveCentre(), s2, -branch_, &flag,
                               child->GetCurveCentre());
  } else if (aCircular && bStraight) {
    *out = GeoIntersectCircleOffsetLine(a->GetCurveCentre(), s1, UnitLine(b), s2, -branch_, &flag);
  } else if (aStraight && bCircular) {
    *out = GeoIntersectCircleOffsetLine(b->GetCurveCentre(), s2, UnitLine(a), s1, branch_, &flag);
  } else if (aStraight && bStraight) {
    *out = GeoIntersectOffsetLines(UnitLine(a), s1, UnitLine(b), s2, &flag, child->GetCurveCentre());
    // Coinciding lines meet everywhere: the foot of the present position.
    if (flag == 0) return true;
  } else {
    return false;
  }
  return flag == 0;
}

void GeoIntersectionRelation::Recompute() {
  GeoPoint p;
  // Parents that no longer meet make the child undefined instead of leaving it at its old place.
  // branch_ and the sides are untouched, so it comes back at the same meeting point once they meet
  // again.
  if (!Meet(GeoConstraintDistance(Constraint(0), side1_), GeoConstraintDistance(Constraint(1), side2_), &p)) {
    return SetUndefined();
  }
  SetCentre(child_, p);
}

// The same solution as in Recompute, with the point thrown away: the child is not changed.
bool GeoIntersectionRelation::CanSolve() const {
  GeoPoint p;
  return Meet(GeoConstraintDistance(Constraint(0), side1_), GeoConstraintDistance(Constraint(1), side2_), &p);
}

// ---- two-constraint circle

GeoTwoConstraintCircleRelation::GeoTwoConstraintCircleRelation(GeoFigure* child, GeoFigure* first,
                                                               GeoFigure* second)
    : GeoIntersectionRelation(child, first, second, nullptr) {}

void GeoTwoConstraintCircleRelation::Bind() {
  GeoIntersectionRelation::Bind();
  // The radius at binding is the one Solve starts from each time. A circle that had to grow or
  // shrink to reach its parents therefore returns to this radius when they allow it.
  if (const GeoFigure* child = Fig(Child())) radius_ = child->GetNumber();
}

// The centre is a meeting point of the two curves at the required distances from the parents. If
// those curves do not meet at the kept radius, the radius is shifted just far enough for them to
// touch, and the centre is found there.
bool GeoTwoConstraintCircleRelation::Solve(GeoPoint* centre, DecimalNumber* radius) const {
  GeoFigure* child = Fig(Child());
  const GeoFigure* a = Parent(0);
  const GeoFigure* b = Parent(1);
  if (!child || !a || !b) return false;
  // The distances read the child's radius: they are taken at the kept one,
  // and the present one is put back for a test that must change nothing.
  GeoCurveFigure* curve = child->AsCurve();
  if (!curve) return false;
  // Value, state and attributes are saved before the kept radius is set and put back right after
  // the distances are read, the value first so that it cannot disturb the other two. A return
  // between the two steps would leave the child changed.
  const GeoCurveRecord before = curve->Value();
  const uint16_t state = child->State();
  const uint16_t attributes = child->Attributes();
  curve->SetCChecked(radius_);
  DecimalNumber s1 = GeoConstraintDistance(Constraint(0), Side(0));
  DecimalNumber s2 = GeoConstraintDistance(Constraint(1), Side(1));
  curve->SetValue(before);
  child->SetState(state);
  child->SetAttributes(attributes);
  const int32_t k1 = GeoRadiusCoefficient(Constraint(0), child, Side(0));
  const int32_t k2 = GeoRadiusCoefficient(Constraint(1), child, Side(1));
  DecimalNumber r = radius_;
  DecimalNumber shift;
  if (GeoIsCircularShape(a) && GeoIsCircularShape(b)) {
    const DecimalNumber d = GeoPointDistance(a->GetCurveCentre(), b->GetCurveCentre());
    // The required circles lie apart. With d = 10, both distances 4 and both coefficients 1, the
    // shift is (10 - 8) / 2 = 1, and two circles of radius 5 touch.
    if (d > s1 + s2 && k1 + k2 != 0) {
      shift = (d - s1 - s2) / Number(k1 + k2);
    } else if (s1 > d + s2 && k1 != k2) {
      shift = (d - s1 + s2) / Number(k1 - k2);
    } else if (s2 > d + s1 && k2 != k1) {
      shift = (d - s2 + s1) / Number(k2 - k1);
    }
    s1 += Number(k1) * shift;
    s2 += Number(k2) * shift;
  } else if ((GeoIsCircularShape(a) && GeoIsStraightShape(b)) || (GeoIsStraightShape(a) && GeoIsCircularShape(b))) {
    const bool aCircular = GeoIsCircularShape(a);
    // References, so that one piece of code serves both orders of the parents and the shift still
    // reaches s1 and s2.
    DecimalNumber& sc = aCircular ? s1 : s2;
    DecimalNumber& sl = aCircular ? s2 : s1;
    const int32_t kc = aCircular ? k1 : k2;
    const int32_t kl = aCircular ? k2 : k1;
    const GeoFigure* circular = aCircular ? a : b;
    const GeoFigure* straight = aCircular ? b : a;
    // d is signed, so the tests look along the line's normal. With d = 10 and both distances 3 and
    // both coefficients 1, the shift is (10 - 6) / 2 = 2; the circle of radius 5 then touches the
    // parallel at distance 5.
    const DecimalNumber d = GeoLineValueAt(circular->GetCurveCentre(), UnitLine(straight));
    if (d > sc + sl && kc + kl != 0) {
      shift = (d - sc - sl) / Number(kc + kl);
    } else if (sl > d + sc && kl != kc) {
      shift = (d - sl + sc) / Number(kl - kc);
    }
    sc += Number(kc) * shift;
    sl += Number(kl) * shift;
  }
  // Between two lines there is no shift, and the kept radius is returned unchanged.
  r += shift;
  if (!Meet(s1, s2, centre)) return false;
  *radius = r;
  return true;
}

void GeoTwoConstraintCircleRelation::Recompute() {
  GeoPoint centre;
  DecimalNumber r;
  // Centre and radius belong together, so both are solved before either is written to the child.
  if (!Solve(&centre, &r)) return SetUndefined();
  SetCentre(Child(), centre);
  SetRadius(Child(), r);
}

bool GeoTwoConstraintCircleRelation::CanSolve() const {
  GeoPoint centre;
  DecimalNumber r;
  return Solve(&centre, &r);
}

// ---- three-constraint circle

GeoThreeConstraintCircleRelation::GeoThreeConstraintCircleRelation(GeoFigure* child, GeoFigure* first,
                                                                   GeoFigure* second, GeoFigure* third)
    : constraints_{ShortRef(first), ShortRef(second), ShortRef(third)}, child_(child) {}

bool GeoThreeConstraintCircleRelation::ParentsDefined() const {
  return Defined(parents_[0]) && Defined(parents_[1]) && Defined(parents_[2]);
}

void GeoThreeConstraintCircleRelation::SetUndefined() { Undefine(child_); }

void GeoThreeConstraintCircleRelation::SetChildFreedom() {
  if (GeoFigure* f = Fig(child_)) f->SetConstraintWeight(0);
}

void GeoThreeConstraintCircleRelation::Bind() {
  for (int i = 0; i < 3; ++i) {
    // All three parents are needed before Solve can sort them, so the choice follows the loop. If
    // it fails, selector_ keeps the value it had.
    georel::BindParent(&parents_[i], constraints_[i], child_);
    sides_[i] = GeoConstraintSide(Rel(constraints_[i]));
  }
  int32_t chosen = 1;
  GeoCircle unused;
  if (Solve(1, &unused, true, &chosen)) selector_ = chosen;
}

// With choose set, the parents are sorted as for a real solution, but only the selector of the
// circle nearest in position to the present one is worked out, into *chosen; *out is not written.
// Otherwise *out gets the circle for the given selector and chosen may be null.
bool GeoThreeConstraintCircleRelation::Solve(int32_t selector, GeoCircle* out, bool choose,
                                             int32_t* chosen) const {
  const GeoFigure* child = Fig(child_);
  if (!child) return false;
  // Straight parents first, each mapped onto the solvers' records.
  GeoTangencyLine lines[3];
  GeoTangencyCircle circles[3];
  int nLines = 0;
  int nCircles = 0;
  for (int i = 0; i < 3; ++i) {
    const GeoFigure* parent = Fig(parents_[i]);
    const GeoRelation* constraint = Rel(constraints_[i]);
    if (!parent || !constraint) return false;
    const DecimalNumber s = GeoConstraintOffset(constraint, child, parent, sides_[i]);
    const int32_t k = GeoRadiusCoefficient(constraint, child, sides_[i]);
    if (GeoIsStraightShape(parent)) {
      // Lines and circles each keep the order of the constraints, so a selector chosen at binding
      // refers to the parents in the same order at later updates.
      GeoTangencyLine& l = lines[nLines++];
      l.line = UnitLine(parent);
      if (k != 0) {
        l.tangent = 1;
        l.side = k;
        // LineCondition asks for side * (R + w). With side = k and w = s * k that is k * R + s,
        // since k * k is 1: s = 2 and k = 1 put the centre at R + 2.
        l.w = s * Number(k);
      } else {
        l.tangent = 0;
        l.side = 1;
        l.w = s;
      }
    } else if (GeoIsCircularShape(parent)) {
      GeoTangencyCircle& c = circles[nCircles++];
      c.centre = parent->GetCurveCentre();
      c.radius = s;
      c.side = k;
    } else {
      return false;
    }
  }
  const GeoCircle present = child->GetCurveRecord();
  int32_t flag = 0;
  // Three parents were sorted without a failure, so the number of lines also gives the number of
  // circles, and the indices used in each case are filled.
  switch (nLines) {
    case 3:
      // Three lines leave nothing to select: the solver takes no selector, and 1 is a mere
      // placeholder.
      if (choose) {
        *chosen = 1;
        return true;
      }
      *out = GeoTangentCircleLLL(lines[0], lines[1], lines[2], &flag);
      break;
    case 2:
      if (choose) {
        *chosen = GeoSideOfLinePair(circles[0].centre, lines[0].line, lines[1].line, present.centre);
        return true;
      }
      *out = GeoTangentCircleLLC(circles[0], lines[0], lines[1], selector, &flag);
      break;
    case 1:
      if (choose) {
        *chosen = GeoSideOfLine(circles[0].centre, circles[1].centre, present.centre);
        return true;
      }
      *out = GeoTangentCircleLCC(circles[0], circles[1], lines[0], selector, &flag);
      break;
    default: {
      if (choose) {
        GeoCircle k[3];
        for (int i = 0; i < 3; ++i) k[i].Set(circles[i].centre, circles[i].radius);
        *chosen = GeoSideOfCircle3(k[0], k[1], k[2], present);
        return true;
      }
      *out = GeoTangentCircleCCC(circles[0], circles[1], circles[2], selector, &flag);
      break;
    }
  }
  if (flag != 0 || out->radius < Zero()) return false;
  *out = Polish(*out, lines, nLines, circles, nCircles);
  // The radius is tested a second time because a polishing step can carry a radius close to 0
  // below it.
  return !(out->radius < Zero());
}

void GeoThreeConstraintCircleRelation::Recompute() {
  GeoCircle c;
  if (!Solve(selector_, &c, false, nullptr)) return SetUndefined();
  if (GeoCurveFigure* curve = Curve(child_)) {
    // Centre and radius are set in one call, so the child is not seen with one new and one old.
    curve->SetCircleValue(c.centre.x, c.centre.y, c.radius);
  } else {
    SetUndefined();
  }
}

bool GeoThreeConstraintCircleRelation::CanSolve() const {
  GeoCircle c;
  return Solve(selector_, &c, false, nullptr);
}

// ---- centre and incidence

GeoCenterIncidenceRelation::GeoCenterIncidenceRelation(GeoFigure* child, GeoFigure* center, GeoFigure* incidence)
    : center_(center), incidence_(incidence), child_(child) {}

bool GeoCenterIncidenceRelation::ParentsDefined() const {
  // The constraint to the touched figure must be defined too, since it supplies the distance and
  // the side; for the centre its parent is enough.
  return Defined(centerParent_) && Defined(incidenceParent_) && Defined(incidence_);
}

void GeoCenterIncidenceRelation::SetUndefined() { Undefine(child_); }

void GeoCenterIncidenceRelation::SetChildFreedom() {
  if (GeoFigure* f = Fig(child_)) f->SetConstraintWeight(0);
}

void GeoCenterIncidenceRelation::Bind() {
  georel::BindParent(&centerParent_, center_, child_);
  georel::BindParent(&incidenceParent_, incidence_, child_);
  side_ = GeoConstraintSide(Rel(incidence_));
}

// The centre is taken over from one parent, and the radius is what makes a circle about it meet
// the other.
void GeoCenterIncidenceRelation::Recompute() {
  const GeoFigure* centre = Fig(centerParent_);
  const GeoFigure* other = Fig(incidenceParent_);
  GeoCurveFigure* child = Curve(child_);
  if (!centre || !other || !child || !GeoIsCircularShape(centre)) return SetUndefined();
  const GeoPoint c = centre->GetCurveCentre();
  const DecimalNumber s = GeoConstraintOffset(Rel(incidence_), child, other, side_);
  const DecimalNumber k = Number(GeoRadiusCoefficient(Rel(incidence_), child, side_));
  DecimalNumber r;
  if (GeoIsCircularShape(other)) {
    const DecimalNumber d = GeoPointDistance(c, other->GetCurveCentre());
    // A present radius above d means that the child encloses the other's centre, and it goes on
    // doing so: d = 10 and s = 3 give 13. Otherwise k = 1 gives 10 - 3 = 7, touching from outside,
    // and for a child inside a circle of radius 5 with d = 3, k = -1 gives -(3 - 5) = 2.
    r = child->GetNumber() > d ? d + s : k * (d - s);
  } else if (GeoIsStraightShape(other)) {
    // The absolute value makes both sides of the line alike: a centre at -6 with s = 1 and k = 1
    // gives a radius of 5.
    r = k * (DecAbs(GeoLineValueAt(c, UnitLine(other))) - s);
  } else {
    return SetUndefined();
  }
  child->SetCircleValue(c.x, c.y, r);
}

// ---- centre

GeoCenterRelation::GeoCenterRelation(GeoFigure* child, GeoFigure* center) : center_(center), child_(child) {}

bool GeoCenterRelation::ParentsDefined() const { return Defined(parent_); }

void GeoCenterRelation::SetUndefined() { Undefine(child_); }

void GeoCenterRelation::SetChildFreedom() {
  if (GeoFigure* f = Fig(child_)) f->SetConstraintWeight(0);
}

void GeoCenterRelation::Bind() { georel::BindParent(&parent_, center_, child_); }

void GeoCenterRelation::Recompute() {
  const GeoFigure* parent = Fig(parent_);
  if (!parent || !GeoIsCircularShape(parent)) return SetUndefined();
  // The centre alone is copied; the child keeps its radius.
  SetCentre(child_, parent->GetCurveCentre());
}

GeoCenterValueRelation::GeoCenterValueRelation(GeoFigure* child, GeoFigure* center, GeoFigure* value)
    : GeoCenterRelation(child, center), value_(value) {}

void GeoCenterValueRelation::Recompute() {
  // The centre does not depend on the radius, so the order matters less here than in
  // GeoIncidenceValueRelation. Without a value figure the old radius stays.
  if (GeoFigure* value = Fig(value_)) SetRadius(Child(), value->GetValue());
  GeoCenterRelation::Recompute();
}

// ---- value radius

GeoValueRadiusRelation::GeoValueRadiusRelation(GeoFigure* child, GeoFigure* value) : value_(value), child_(child) {}

void GeoValueRadiusRelation::SetUndefined() { Undefine(child_); }

void GeoValueRadiusRelation::SetChildFreedom() {
  // With the radius given and the centre free in both directions the weight is 2, the largest
  // among these relations.
  if (GeoFigure* f = Fig(child_)) f->SetConstraintWeight(2);
}

void GeoValueRadiusRelation::Recompute() {
  // The child stays where it is, and without a value figure nothing changes at all.
  if (GeoFigure* value = Fig(value_)) SetRadius(child_, value->GetValue());
}

// ---- the choice

namespace {

// True means that the case is covered, not that a record exists: with make false or no out nothing
// is allocated, which lets a caller merely ask, and a failed allocation leaves *out null. The
// record is handed out as a raw pointer that is not kept here.
template <typename T, typename... Args>
bool Build(ConstraintRecord** out, bool make, Args... args) {
  if (make && out) *out = new (std::nothrow) T(args...);
  return true;
}

// A null figure and one that is not a relation both give null, so callers need no test of their
// own.
GeoFigure* OtherEnd(GeoFigure* constraint, const GeoFigure* figure) {
  const auto* r = dynamic_cast<const GeoRelation*>(constraint);
  return r ? r->OtherParent(figure) : nullptr;
}

}  // namespace

bool GeoCreateCircularRelation(GeoFigure* figure, ConstraintRecord** out, bool make) {
  if (!figure) return false;
  // The total is a sum of weights, not a count: a single constraint of code 18 makes 2, and
  // together with one of code 21 it makes 3. The tests below therefore look at the total and at
  // which constraints are present.
  const int32_t total = figure->ConstraintTotal();
  if (total == 0) return GeoBuildFreeDragger(figure, out, make);
  if (total < 1 || total > 3) return false;
  // Fetched first: the tests below walk other figures' dependents.
  GeoFigure* first = figure->FirstActiveDependent();
  GeoFigure* second = first ? figure->NextActiveDependent() : nullptr;
  GeoFigure* third = second ? figure->NextActiveDependent() : nullptr;
  const bool held = (figure->Flags() & (kGeoFlagMeasured | kGeoFlagFree)) != 0;
  // Held with two degrees left: free, whatever constraints remain.
  if (total == 2 && held) return GeoBuildFreeDragger(figure, out, make);
  if (!first || !dynamic_cast<GeoRelation*>(first)) return false;
  if (second && !dynamic_cast<GeoRelation*>(second)) return false;
  // A third dependent that is not a relation is dropped, while one in the first two places refuses
  // the figure. Absent constraints get the code -1 below, which matches none of the tests.
  if (third && !dynamic_cast<GeoRelation*>(third)) third = nullptr;
  const int32_t c1 = first->ConstraintCode();
  const int32_t c2 = second ? second->ConstraintCode() : -1;
  const int32_t c3 = third ? third->ConstraintCode() : -1;
  const bool point = IsPoint(figure);
  GeoFigure* other1 = OtherEnd(first, figure);
  GeoFigure* other2 = second ? OtherEnd(second, figure) : nullptr;
  // The curve relations are asked first, so a combination they accept does not reach the tests
  // below.
  if (GeoCreateCurveCircularRelation(figure, total, first, second, out, make)) return true;

  if (total == 1) {
    if (c1 == 21) return Build<GeoIncidenceRelation>(out, make, figure, first);
    if (c1 == 27) return Build<GeoValueRadiusRelation>(out, make, figure, first);
    return false;
  }
  if (total == 2) {
    if (c1 == 18 && !second) return Build<GeoCenterRelation>(out, make, figure, first);
    if (c1 == 21 && c2 == 21) {
      if (!other1 || !other2) return false;
      const bool loose = other1->KindCode() == 1 || other2->KindCode() == 1;
      const bool tied = loose ? GeoFiguresTiedOpen(other1, other2) : GeoFiguresTied(other1, other2, 37);
      // Two parents that are tied to each other do not give two independent conditions, so no
      // relation is made.
      if (tied) return false;
      // A point has no radius to adjust and goes to the meeting point itself; the third
      // constraint, which may be null, helps to pick the branch.
      if (point) return Build<GeoIntersectionRelation>(out, make, figure, first, second, third);
      return Build<GeoTwoConstraintCircleRelation>(out, make, figure, first, second);
    }
    // The codes are matched in this order only, so the result depends on the order in which the
    // figure lists its dependents.
    if (c1 == 21 && c2 == 27) return Build<GeoIncidenceValueRelation>(out, make, figure, first, second);
    if (c1 == 24 && !second) {
      const auto* r = dynamic_cast<const GeoRelation*>(first);
      // A figure in the first place of such a constraint gets no relation; the one in the second
      // place may be dragged freely.
      return r && r->SecondParent() == figure ? GeoBuildFreeDragger(figure, out, make) : false;
    }
    if (c1 == 33 && !second) return GeoBuildFreeDragger(figure, out, make);
    return false;
  }
  // Total 3: circles only, neither pinned nor free.
  if (held || point) return false;
  if (c1 == 18 && c2 == 21) {
    // The same figure cannot serve both as centre and as the figure to be met, and two missing
    // ends compare equal and are refused as well.
    return other1 != other2 ? Build<GeoCenterIncidenceRelation>(out, make, figure, first, second) : false;
  }
  if (c1 == 18 && c2 == 27) return Build<GeoCenterValueRelation>(out, make, figure, first, second);
  // A missing third constraint has code -1 and fails here, so the relation gets three constraints
  // that exist.
  if (c1 == 21 && c2 == 21 && (c3 == 21 || c3 == 27)) {
    return Build<GeoThreeConstraintCircleRelation>(out, make, figure, first, second, third);
  }
  return false;
}
