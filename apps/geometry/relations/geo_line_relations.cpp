// The records of straight lines and their choice.
#include "apps/geometry/relations/geo_line_relations.h"

#include <new>

#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_tangent.h"
#include "apps/geometry/relations/geo_circle_relations.h"
#include "apps/geometry/relations/geo_curve_relations.h"
#include "apps/geometry/relations/geo_relation_helpers.h"
#include "apps/geometry/relations/geo_relation_list.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

using georel::Curve;
using georel::Defined;
using georel::Fig;
using georel::Rel;
using georel::Undefine;
using georel::SetLine;
using georel::Zero;
using georel::UnitLine;

namespace {

// The value is parsed from text once, on the first call, and shared after that. It carries 15
// significant digits, so angles are tested against it with DecIsNearZero rather than for equality.
const DecimalNumber& Pi() {
  static const DecimalNumber pi = [] {
    DecimalNumber x;
    BcdFromText("3.14159265358979", &x);
    return x;
  }();
  return pi;
}

// The point that stands for a line's position: the foot from the origin,
// or the midpoint of a two-point figure's points.
GeoPoint ReferencePointOf(const GeoFigure* f) {
  // A two-point figure is tried first because it has a position of its own; any other straight
  // figure has only its equation to go by.
  if (const auto* line = dynamic_cast<const GeoLineFigure*>(f)) return line->ReferencePoint();
  return UnitLine(f).PointNearestOrigin();
}

// The angle constraint's number, plus pi with its bit 0, negated with the
// orientation bit.
DecimalNumber SignedAngle(const GeoRelation* angle, int32_t orientation) {
  // Pi goes in before the sign is applied, and the order matters. A number of 0.5 with bit 0 set
  // becomes about 3.64, and about -3.64 when orientation is 1; negating first would give about
  // 2.64 instead.
  DecimalNumber theta = angle->GetRelationValue();
  const auto* valued = dynamic_cast<const GeoRelation33*>(angle);
  if (valued && (valued->Orientation() & 0x01)) theta = theta + Pi();
  return orientation ? theta.UnaryMinus() : theta;
}

// Bit 1 of the angle constraint's flags, inverted when the child is its
// first end.
int32_t OrientationBit(const GeoRelation* angle, const GeoFigure* child) {
  // Seen from the constraint's first end the turn runs the opposite way, hence the inversion: a
  // set bit gives 0 for a child that is the first end and 1 for one that is not. A constraint that
  // is not a GeoRelation33 counts as having the bit clear, so its first end gets 1.
  const auto* valued = dynamic_cast<const GeoRelation33*>(angle);
  int32_t bit = valued && (valued->Orientation() & 0x02) ? 1 : 0;
  if (angle && angle->FirstParent() == child) bit = 1 - bit;
  return bit;
}

}  // namespace

// ---- incidence

GeoIncidenceLineRelation::GeoIncidenceLineRelation(GeoFigure* child, GeoFigure* incidence)
    : incidence_(incidence), child_(child) {}

bool GeoIncidenceLineRelation::ParentsDefined() const { return Defined(parent_) && Defined(incidence_); }

void GeoIncidenceLineRelation::SetUndefined() { Undefine(child_); }

// The constructor leaves parent_ empty, so this has to run before Recompute can find a parent. The
// side is read once here and reused by every Recompute, which keeps the child from changing sides
// as the parent moves.
void GeoIncidenceLineRelation::Bind() {
  georel::BindParent(&parent_, incidence_, child_);
  side_ = GeoConstraintSide(Rel(incidence_));
}

void GeoIncidenceLineRelation::Recompute() {
  const GeoFigure* parent = Fig(parent_);
  const GeoFigure* child = Fig(child_);
  if (!parent || !child) return SetUndefined();
  const DecimalNumber s = GeoConstraintDistance(Rel(incidence_), side_);
  if (GeoIsCircularShape(parent)) {
    // A circular parent fixes only the distance from its centre, so the direction comes from the
    // child's own present normal.
    return SetLine(child_, GeoLineFromNormal(parent->GetCurveCentre(), s, UnitLine(child).n));
  }
  if (GeoIsStraightShape(parent)) {
    GeoLine l = UnitLine(parent);
    // Changing c alone keeps the line parallel to the parent. It shifts by the true distance s
    // only when the normal has length one, which is why the equation is taken through UnitLine.
    l.c = l.c - s;
    return SetLine(child_, l);
  }
  // A parent that is neither circular nor straight gives no line to compute.
  SetUndefined();
}

// ---- parallel at a distance

GeoParallelDistanceLineRelation::GeoParallelDistanceLineRelation(GeoFigure* child, GeoFigure* incidence)
    : incidence_(incidence), child_(child) {}

bool GeoParallelDistanceLineRelation::ParentsDefined() const { return Defined(parent_) && Defined(incidence_); }

void GeoParallelDistanceLineRelation::SetUndefined() { Undefine(child_); }

// Here the side comes from where the child lies now, not from the constraint. A child lying
// exactly on the parent gets side -1, and perpendicular normals count as opposite orientation. If
// either figure is missing, both fields keep their initial 1.
void GeoParallelDistanceLineRelation::Bind() {
  georel::BindParent(&parent_, incidence_, child_);
  const GeoFigure* parent = Fig(parent_);
  const GeoFigure* child = Fig(child_);
  if (!parent || !child) return;
  const GeoLine l = UnitLine(parent);
  side_ = GeoLineValueAt(ReferencePointOf(child), l) > Zero() ? 1 : -1;
  sameOrientation_ = GeoPointDot(l.n, UnitLine(child).n) > Zero() ? 1 : 0;
}

void GeoParallelDistanceLineRelation::Recompute() {
  const GeoFigure* parent = Fig(parent_);
  const GeoRelation* c = Rel(incidence_);
  if (!parent || !c || !GeoIsStraightShape(parent)) return SetUndefined();
  GeoLine l = UnitLine(parent);
  // With c at 5 and a distance of 3, side 1 gives 2 and side -1 gives 8. The shift comes before
  // any negation because side_ was measured against the parent's own normal.
  l.c = l.c - DecimalNumber(side_) * c->GetRelationValue();
  // Negated is the same line with its normal reversed, so a child bound facing against its parent
  // keeps facing that way.
  SetLine(child_, sameOrientation_ ? l : l.Negated());
}

// ---- angle

GeoAngleLineRelation::GeoAngleLineRelation(GeoFigure* child, GeoFigure* angle) : angle_(angle), child_(child) {}

bool GeoAngleLineRelation::ParentsDefined() const { return Defined(parent_) && Defined(angle_); }

void GeoAngleLineRelation::SetUndefined() { Undefine(child_); }

void GeoAngleLineRelation::Bind() {
  georel::BindParent(&parent_, angle_, child_);
  orientation_ = OrientationBit(Rel(angle_), Fig(child_));
}

void GeoAngleLineRelation::Recompute() {
  const GeoFigure* parent = Fig(parent_);
  const GeoFigure* child = Fig(child_);
  const GeoRelation* angle = Rel(angle_);
  if (!parent || !child || !angle || !GeoIsStraightShape(parent) || !GeoIsStraightShape(child)) {
    return SetUndefined();
  }
  const DecimalNumber theta = SignedAngle(angle, orientation_);
  const GeoLine l = UnitLine(parent);
  GeoPoint pivot;
  // At 0, pi or -pi the child is parallel to its parent and there is no single crossing to turn
  // about, so it keeps its own reference point. Both signs of pi are needed: a number of 0 with
  // bit 0 set gives pi, or -pi when orientation_ is 1.
  if (DecIsNearZero(theta) || DecIsNearZero(theta - Pi()) || DecIsNearZero(theta + Pi())) {
    pivot = ReferencePointOf(child);
  } else {
    int32_t flag = 0;
    // The pivot is where the parent meets the child's line as it stood before this update, so the
    // child swings about that crossing.
    pivot = GeoIntersectLines(l, UnitLine(child), &flag, GeoPoint{});
  }
  // The rotation starts from the parent's line, not from the child's, so repeated recomputes do
  // not add up their turns.
  SetLine(child_, GeoLineThroughPointRotated(l, theta.UnaryMinus(), pivot));
}

// ---- direction

GeoDirectionLineRelation::GeoDirectionLineRelation(GeoFigure* child, GeoFigure* direction)
    : direction_(direction), child_(child) {}

bool GeoDirectionLineRelation::ParentsDefined() const { return Defined(direction_); }

void GeoDirectionLineRelation::SetUndefined() { Undefine(child_); }

// The constraint itself supplies the direction, so this record has no parent to bind or check. The
// child's reference point is read before the new line is stored, and the zero is the distance from
// that point.
void GeoDirectionLineRelation::Recompute() {
  const GeoFigure* child = Fig(child_);
  const GeoFigure* direction = Fig(direction_);
  if (!child || !direction || !GeoIsStraightShape(child)) return SetUndefined();
  SetLine(child_, GeoLineFromDirection(direction->GetDirection(), ReferencePointOf(child), Zero()));
}

// ---- two constraints

GeoTwoConstraintLineRelation::GeoTwoConstraintLineRelation(GeoFigure* child, GeoFigure* first, GeoFigure* second)
    : constraint1_(first), constraint2_(second), child_(child) {}

bool GeoTwoConstraintLineRelation::ParentsDefined() const {
  return Defined(parent1_) && Defined(parent2_) && Defined(constraint1_) && Defined(constraint2_);
}

void GeoTwoConstraintLineRelation::SetUndefined() { Undefine(child_); }

void GeoTwoConstraintLineRelation::Bind() {
  georel::BindParent(&parent1_, constraint1_, child_);
  georel::BindParent(&parent2_, constraint2_, child_);
  const GeoFigure* a = Fig(parent1_);
  const GeoFigure* b = Fig(parent2_);
  const GeoFigure* child = Fig(child_);
  // The child's normal is compared with that of the line joining the two centres, to remember
  // which way round the child runs. Perpendicular normals count as 1, and orientation_ stays 1 if
  // a figure is missing, though both sides are still read below.
  if (a && b && child) {
    GeoPoint reference;
    reference.SetXY(DecimalNumber(1), DecimalNumber());
    const GeoLine through = GeoLineThroughPoints(a->GetCurveCentre(), b->GetCurveCentre(), reference);
    orientation_ = GeoPointDot(UnitLine(child).n, through.n) < Zero() ? -1 : 1;
  }
  side1_ = GeoConstraintSide(Rel(constraint1_));
  side2_ = GeoConstraintSide(Rel(constraint2_));
}

// Recompute and CanSolve both go through here, so the test and the result agree. The line is
// written before the flag is checked, so a caller may use *out only when this returns true.
bool GeoTwoConstraintLineRelation::Solve(GeoLine* out) const {
  const GeoFigure* a = Fig(parent1_);
  const GeoFigure* b = Fig(parent2_);
  const GeoFigure* child = Fig(child_);
  if (!a || !b || !child || !GeoIsCircularShape(a) || !GeoIsCircularShape(b)) return false;
  const DecimalNumber s1 = GeoConstraintDistance(Rel(constraint1_), side1_);
  const DecimalNumber s2 = GeoConstraintDistance(Rel(constraint2_), side2_);
  int32_t flag = 0;
  *out = GeoCommonTangent(a->GetCurveCentre(), s1, b->GetCurveCentre(), s2, orientation_ > 0 ? 1 : -1, &flag,
                          UnitLine(child));
  return flag == 0;
}

void GeoTwoConstraintLineRelation::Recompute() {
  GeoLine l;
  if (!Solve(&l)) return SetUndefined();
  SetLine(child_, l);
}

// Solves into a local line and drops it, leaving the child untouched. It relies on the parents,
// sides and orientation that Bind stored.
bool GeoTwoConstraintLineRelation::CanSolve() const {
  GeoLine l;
  return Solve(&l);
}

// ---- angle and incidence

GeoAngleIncidenceLineRelation::GeoAngleIncidenceLineRelation(GeoFigure* child, GeoFigure* angle,
                                                             GeoFigure* incidence)
    : angle_(angle), incidence_(incidence), child_(child) {}

bool GeoAngleIncidenceLineRelation::ParentsDefined() const {
  return Defined(angleParent_) && Defined(incidenceParent_) && Defined(angle_) && Defined(incidence_);
}

void GeoAngleIncidenceLineRelation::SetUndefined() { Undefine(child_); }

void GeoAngleIncidenceLineRelation::Bind() {
  georel::BindParent(&angleParent_, angle_, child_);
  georel::BindParent(&incidenceParent_, incidence_, child_);
  side_ = GeoConstraintSide(Rel(incidence_));
  orientation_ = OrientationBit(Rel(angle_), Fig(child_));
}

void GeoAngleIncidenceLineRelation::Recompute() {
  const GeoFigure* line = Fig(angleParent_);
  const GeoFigure* other = Fig(incidenceParent_);
  const GeoRelation* angle = Rel(angle_);
  // The two parents have different jobs: the angle's must be straight, to be turned, and the
  // incidence's must be circular, to give a centre. Any other pairing makes the child undefined.
  if (!line || !other || !angle || !GeoIsStraightShape(line) || !GeoIsCircularShape(other)) {
    return SetUndefined();
  }
  const DecimalNumber s = GeoConstraintDistance(Rel(incidence_), side_);
  // Turned the same way as a line that holds the angle alone.
  const DecimalNumber theta = SignedAngle(angle, orientation_).UnaryMinus();
  // The centre and the signed distance settle the position, so unlike GeoAngleLineRelation this
  // needs neither a crossing nor a parallel case, and the child's present line is not read.
  SetLine(child_, GeoLineRotateAbout(UnitLine(line), theta, other->GetCurveCentre(), s));
}

// ---- direction and incidence

GeoDirectionIncidenceLineRelation::GeoDirectionIncidenceLineRelation(GeoFigure* child, GeoFigure* direction,
                                                                     GeoFigure* incidence)
    : direction_(direction), incidence_(incidence), child_(child) {}

bool GeoDirectionIncidenceLineRelation::ParentsDefined() const {
  return Defined(parent_) && Defined(direction_) && Defined(incidence_);
}

void GeoDirectionIncidenceLineRelation::SetUndefined() { Undefine(child_); }

void GeoDirectionIncidenceLineRelation::Bind() {
  georel::BindParent(&parent_, incidence_, child_);
  side_ = GeoConstraintSide(Rel(incidence_));
}

void GeoDirectionIncidenceLineRelation::Recompute() {
  const GeoFigure* parent = Fig(parent_);
  const GeoFigure* direction = Fig(direction_);
  if (!parent || !direction || !GeoIsCircularShape(parent)) return SetUndefined();
  const DecimalNumber s = GeoConstraintDistance(Rel(incidence_), side_);
  // The same construction as in GeoDirectionLineRelation, with the parent's centre in place of the
  // child's reference point and s in place of zero.
  SetLine(child_, GeoLineFromDirection(direction->GetDirection(), parent->GetCurveCentre(), s));
}

// ---- the choice

namespace {

template <typename T, typename... Args>
bool Build(ConstraintRecord** out, bool make, Args... args) {
  // With make false this only answers that the row fits. The allocation does not throw, so after a
  // true result *out can still be null if memory ran out.
  if (make && out) *out = new (std::nothrow) T(args...);
  return true;
}

}  // namespace

bool GeoCreateStraightRelation(GeoFigure* figure, ConstraintRecord** out, bool make) {
  if (!figure) return false;
  const int32_t total = figure->ConstraintTotal();
  if (total == 0) return GeoBuildFreeDragger(figure, out, make);
  if (total != 1 && total != 2) return false;
  GeoFigure* first = figure->FirstActiveDependent();
  GeoFigure* second = first ? figure->NextActiveDependent() : nullptr;
  // This comes before the constraints are examined, so a measured or free figure with a total of 2
  // gets the dragger whatever its constraints are.
  if (total == 2 && (figure->Flags() & (kGeoFlagMeasured | kGeoFlagFree))) {
    return GeoBuildFreeDragger(figure, out, make);
  }
  if (!first || !dynamic_cast<GeoRelation*>(first)) return false;
  if (second && !dynamic_cast<GeoRelation*>(second)) return false;
  // The -1 stands for no second constraint and matches none of the rows below.
  const int32_t c1 = first->ConstraintCode();
  const int32_t c2 = second ? second->ConstraintCode() : -1;
  // The curve rows are asked first and win wherever they fit; the rows below see only what they
  // turn down.
  if (GeoCreateCurveStraightRelation(figure, total, first, second, out, make)) return true;
  if (total == 1) {
    if (c1 == 21) return Build<GeoIncidenceLineRelation>(out, make, figure, first);
    if (c1 == 22) return Build<GeoAngleLineRelation>(out, make, figure, first);
    if (c1 == 23) return Build<GeoDirectionLineRelation>(out, make, figure, first);
    return false;
  }
  // The total is 2 from here on, and one constraint of weight 2 can account for all of it. This
  // row is therefore tested before those that need a second constraint.
  if (c1 == 21 && first->ConstraintWeight() == 2) {
    return Build<GeoParallelDistanceLineRelation>(out, make, figure, first);
  }
  if (c1 == 21 && c2 == 21) return Build<GeoTwoConstraintLineRelation>(out, make, figure, first, second);
  // The rows for a pair expect code 21 in front, while these constructors take the angle or
  // direction first, so the two are passed in swapped order.
  if (c1 == 21 && c2 == 22) return Build<GeoAngleIncidenceLineRelation>(out, make, figure, second, first);
  if (c1 == 21 && c2 == 23) return Build<GeoDirectionIncidenceLineRelation>(out, make, figure, second, first);
  // A lone constraint of code 24 leaves its second parent free to drag; for its first parent no
  // row fits.
  if (c1 == 24 && !second) {
    const auto* r = dynamic_cast<const GeoRelation*>(first);
    return r && r->SecondParent() == figure ? GeoBuildFreeDragger(figure, out, make) : false;
  }
  return false;
}
