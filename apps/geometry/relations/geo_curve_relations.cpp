// The records of tangents, conic points, curve points, images and polygon
// vertices, and their rows of the choice.
#include "apps/geometry/relations/geo_curve_relations.h"

#include <new>

#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_graph_figure.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_conic_intersect.h"
#include "apps/geometry/math/geo_conic_tangent.h"
#include "apps/geometry/math/geo_curve_search.h"
#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/math/geo_search.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "apps/geometry/relations/geo_relation_helpers.h"
#include "apps/geometry/relations/geo_relation_list.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

using georel::Curve;
using georel::Defined;
using georel::Fig;
using georel::Rel;
using georel::Undefine;
using georel::SetPosition;
using georel::SetLine;
using georel::SetCentre;
using georel::Finite;
using georel::Zero;

namespace {

DecimalNumber FromText(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// 2 pi cut after 15 digits, as the vertex turn has always used it.
const DecimalNumber& TwoPi() {
  // The text is parsed once, on the first call, and later calls share the same object. Changing
  // the digits would shift the vertices that GeoPolygonVertexRelation::Recompute places.
  static const DecimalNumber v = FromText("6.28318530717958");
  return v;
}


// The figure at a reference as a conic figure (types 2, 3 and 61), else null.
const GeoConicFigure* ConicOf(const ShortRef& ref) { return dynamic_cast<const GeoConicFigure*>(Fig(ref)); }
// As a function curve (types 16 to 20) with a definition, else null.
GeoGraphFigure* GraphOf(const ShortRef& ref) { return dynamic_cast<GeoGraphFigure*>(Fig(ref)); }

// The kinds of parents: straight (lines, segments, rays, vectors) and
// circular (circles, arcs, points), by the shape their records carry.
bool IsStraight(const GeoFigure* f) {
  // Callers pass Fig(ref) straight in, so a reference that leads to no figure must come out as
  // "not straight" here rather than be dereferenced.
  if (!f) return false;
  const uint32_t k = f->DisplayCode();
  return k == 6 || k == 10 || k == 11 || k == 13;
}
// Points count as circular because GetCurveCentre is what the callers go on to read: a point and a
// circle both serve as a position. Null answers false, which sends a record with a missing parent
// to its undefined branch.
bool IsCircular(const GeoFigure* f) {
  if (!f) return false;
  const uint32_t k = f->DisplayCode();
  return k == 1 || k == 4 || k == 5 || k == 7;
}

// A missing figure yields a default GeoPoint, which can't be told from a real position. The
// records here test the same reference with IsCircular before they call this.
GeoPoint CentreOf(const ShortRef& ref) {
  const GeoFigure* f = Fig(ref);
  return f ? f->GetCurveCentre() : GeoPoint{};
}

void SetFreedom(const ShortRef& child, int32_t freedom) {
  if (GeoFigure* f = Fig(child)) f->SetConstraintWeight(freedom);
}

// The other end of a constraint from the child, when the constraint is a
// relation of the class T; else null.
template <typename T>
GeoFigure* OtherEndOf(const ShortRef& constraint, const ShortRef& child) {
  // An empty reference needs no test of its own: dynamic_cast of null is null. The class T
  // matters, since a constraint of another class also gives null, and the record's Recompute then
  // finds no parent.
  const auto* r = dynamic_cast<const T*>(Fig(constraint));
  return r ? r->OtherParent(Fig(child)) : nullptr;
}

// The reference point of a conic record: its centre, or a parabola's focus.
GeoPoint ReferencePoint(const GeoConic& c) { return c.kind == 2 ? c.P1 : c.P0; }

GeoMatrix3 MatrixOf(const GeoConicFigure* conic) { return conic->Matrix(); }

// The mirror image of p through c.
GeoPoint Mirror(const GeoPoint& p, const GeoPoint& c) {
  // Computes 2c - p: p = (0, 5) through c = (1, 2) gives (2, -1). The directrix and the axis ends
  // of conics both rest on this.
  return GeoPointSubtract(GeoPointScale(c, DecimalNumber(2)), p);
}

}  // namespace

// ---- the residual

DecimalNumber GeoCurveResidual::EvalY(const DecimalNumber& t) const {
  // Puts the curve's point at t into the line's equation, so that a root in t is a crossing. For
  // the curve (t, t * t) and the line y - 4 = 0 the value is -3 at t = 1, 0 at t = 2 and 5 at t =
  // 3; the change of sign is what the search brackets.
  if (!curve_) return GeoUndefinedValue();
  const DecimalNumber x = curve_->EvalX(t);
  // A coordinate that is not finite is handed back as the result itself, so the search sees a
  // value that is not finite instead of one computed from half a point.
  if (!Finite(x)) return x;
  const DecimalNumber y = curve_->EvalY(t);
  if (!Finite(y)) return y;
  GeoPoint p;
  p.SetXY(x, y);
  return GeoLineValueAt(p, line_);
}

GeoRealFunction* GeoCurveResidual::Clone() const {
  // The copy starts without a curve and then takes its own clone, held by owned_, with curve_
  // pointing at it. It therefore doesn't depend on the lifetime of the original's curve. If
  // cloning the curve fails, curve_ stays null and EvalY answers undefined.
  auto* copy = new (std::nothrow) GeoCurveResidual(nullptr, line_);
  if (!copy) return nullptr;
  if (curve_) {
    copy->owned_.reset(curve_->Clone());
    copy->curve_ = copy->owned_.get();
  }
  return copy;
}

// ---- tangent through a point

GeoTangentThroughPointRelation::GeoTangentThroughPointRelation(GeoFigure* child, GeoFigure* incidence,
                                                               GeoFigure* tangency)
    : incidence_(incidence), tangency_(tangency), child_(child) {}

// The point and the conic are the far ends that Bind looks up, so the answer has meaning only once
// Bind has run.
bool GeoTangentThroughPointRelation::ParentsDefined() const {
  return Defined(incidence_) && Defined(tangency_) && Defined(point_) && Defined(conic_);
}

void GeoTangentThroughPointRelation::SetUndefined() { Undefine(child_); }

void GeoTangentThroughPointRelation::SetChildFreedom() { SetFreedom(child_, 1); }

namespace {

// The tangents of the conic m from p with their points of contact, in the
// kernel's order: their count.
int TangentsWithContacts(const GeoMatrix3& m, const GeoPoint& p, GeoLine lines[2], GeoPoint contacts[2]) {
  const int n = GeoConicTangentsFromPoint(m, p, &lines[0], &lines[1]);
  // With fewer than two tangents there is nothing to choose between. Only contacts[0] is filled;
  // Bind and Recompute read the contacts only at a count of 2.
  if (n < 2) {
    contacts[0] = p;
    return n;
  }
  // The contacts lie on the polar of p, in the order the kernel took them.
  const DecimalNumber a = m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2];
  // For the unit circle, with the matrix diag(1, 1, -1), and p = (2, 0), the three sums are 2, 0
  // and -1: the line x = 0.5. It cuts the circle at (0.5, 0.866) and (0.5, -0.866), which are the
  // points of contact.
  const DecimalNumber b = m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2];
  const DecimalNumber c = m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2];
  int32_t fail = 0;
  // Two tangents whose contacts don't come out as a pair count as none, since they could not be
  // numbered. Recompute then makes the tangent undefined, even though lines is already filled.
  if (GeoConicIntersectLine(m, a, b, c, &contacts[0], &contacts[1], &fail) != 2 || fail) return 0;
  return 2;
}

}  // namespace

// Numbers a contact by its side of the line from p to the conic's reference point, so the number
// doesn't depend on the order in which the kernel returns the tangents. For the unit circle and p
// = (2, 0), r - p is (-2, 0); the contact (0.5, 0.866) gives the cross product -1.732, hence 2,
// and (0.5, -0.866) gives 1.732, hence 1.
int32_t GeoTangentThroughPointRelation::NumberOf(const GeoPoint& contact, const GeoPoint& p) const {
  const GeoConicFigure* conic = ConicOf(conic_);
  if (!conic) return 1;
  // A parabola is measured from its focus because its P0 is the vertex, which lies on the curve
  // and could itself be a point of contact.
  const GeoPoint r = ReferencePoint(conic->Conic());
  return GeoPointCross(GeoPointSubtract(r, p), GeoPointSubtract(contact, p)) > Zero() ? 1 : 2;
}

// Looks up the two parents first and then records which of the two tangents the child is at
// present. Recompute relies on that number. When there is no choice to read (a parent is missing
// or there are not two tangents) number_ keeps the value it had.
void GeoTangentThroughPointRelation::Bind() {
  point_ = OtherEndOf<GeoRelation>(incidence_, child_);
  conic_ = OtherEndOf<GeoRelation>(tangency_, child_);
  const GeoConicFigure* conic = ConicOf(conic_);
  const GeoFigure* child = Fig(child_);
  if (!conic || !child || !IsCircular(Fig(point_))) return;
  const GeoPoint p = CentreOf(point_);
  GeoLine lines[2];
  GeoPoint contacts[2];
  if (TangentsWithContacts(MatrixOf(conic), p, lines, contacts) != 2) return;
  // The tangent the child's present line is nearer in direction.
  const GeoLine present = georel::UnitLine(child);
  // The cross product of two normals is 0 for parallel lines and grows with the angle between
  // them. The absolute value is taken because a line and the same line with its normal reversed
  // must compare as equal.
  const DecimalNumber d0 = DecAbs(GeoPointCross(lines[0].n, present.n));
  const DecimalNumber d1 = DecAbs(GeoPointCross(lines[1].n, present.n));
  // Equal distances keep the first tangent, since the test is strict.
  number_ = NumberOf(contacts[d1 < d0 ? 1 : 0], p);
}

// Computes both tangents afresh and picks the one whose contact has the number recorded by Bind.
// That keeps the child on the same side as the point or the conic moves, where the kernel's order
// alone might make it jump.
void GeoTangentThroughPointRelation::Recompute() {
  const GeoConicFigure* conic = ConicOf(conic_);
  if (!conic || !IsCircular(Fig(point_))) {
    SetUndefined();
    return;
  }
  const GeoPoint p = CentreOf(point_);
  GeoLine lines[2];
  GeoPoint contacts[2];
  const int n = TangentsWithContacts(MatrixOf(conic), p, lines, contacts);
  if (n <= 0) {
    SetUndefined();
    return;
  }
  // Only the first contact is numbered; if it doesn't match, the second line is taken without a
  // further test. With a single tangent the count test comes first, and that line is used whatever
  // number_ says.
  SetLine(child_, n >= 2 && NumberOf(contacts[0], p) != number_ ? lines[1] : lines[0]);
}

// ---- tangent keeping its direction

GeoTangentKeepDirectionRelation::GeoTangentKeepDirectionRelation(GeoFigure* child, GeoFigure* tangency)
    : tangency_(tangency), child_(child) {}

bool GeoTangentKeepDirectionRelation::ParentsDefined() const { return Defined(tangency_) && Defined(conic_); }
void GeoTangentKeepDirectionRelation::SetUndefined() { Undefine(child_); }
void GeoTangentKeepDirectionRelation::SetChildFreedom() { SetFreedom(child_, 1); }
void GeoTangentKeepDirectionRelation::Bind() { conic_ = OtherEndOf<GeoRelation>(tangency_, child_); }

// Turns nothing: the normal of the child's present line is kept and only its offset c is replaced.
// The present line is thus an input as well as the result, and successive calls follow the tangent
// nearest to where the line last was.
void GeoTangentKeepDirectionRelation::Recompute() {
  const GeoConicFigure* conic = ConicOf(conic_);
  const GeoFigure* child = Fig(child_);
  if (!conic || !child) {
    SetUndefined();
    return;
  }
  GeoLine l = child->GetLine();
  DecimalNumber c1, c2;
  // The results are offsets for the given normal, not lines. For the unit circle and the normal
  // (0, 1) they are -1 and 1; a line at c = -0.7 is 0.3 from the first and 1.7 from the other, so
  // it becomes y - 1 = 0.
  const int n = GeoConicTangentsWithNormal(MatrixOf(conic), l.n, &c1, &c2);
  if (n <= 0) {
    SetUndefined();
    return;
  }
  // The second only when strictly nearer: equal distances keep the first.
  if (n >= 2 && DecAbs(c2 - l.c) < DecAbs(c1 - l.c)) c1 = c2;
  l.c = c1;
  SetLine(child_, l);
}

// ---- directrix

GeoDirectrixLineRelation::GeoDirectrixLineRelation(GeoFigure* child, GeoFigure* directrix)
    : directrix_(directrix), child_(child) {}

// Only the parabola's being defined is tested here. Whether the conic really is a parabola is left
// to Recompute.
bool GeoDirectrixLineRelation::ParentsDefined() const { return Defined(parabola_); }
void GeoDirectrixLineRelation::SetUndefined() { Undefine(child_); }
void GeoDirectrixLineRelation::SetChildFreedom() { SetFreedom(child_, 0); }
void GeoDirectrixLineRelation::Bind() { parabola_ = OtherEndOf<GeoRelation>(directrix_, child_); }

void GeoDirectrixLineRelation::Recompute() {
  const GeoConicFigure* conic = ConicOf(parabola_);
  // Kind 2 is the parabola, the one kind whose P0 and P1 are the vertex and the focus that the
  // steps below take them to be.
  if (!conic || conic->Conic().kind != 2) {
    SetUndefined();
    return;
  }
  const GeoConic& c = conic->Conic();
  GeoPoint d = GeoPointSubtract(c.P0, c.P1);
  // When focus and vertex coincide the axis has no direction, and MakeUnit would have a zero
  // length to divide by.
  if (DecIsNearZero(d.Length())) {
    SetUndefined();
    return;
  }
  d.MakeUnit();
  const GeoPoint through = Mirror(c.P1, c.P0);
  GeoLine l;
  // The unit axis direction serves as the normal, and c is chosen so that the line passes through
  // the focus mirrored in the vertex. Vertex (0, 0) and focus (0, 1) give d = (0, -1), through =
  // (0, -1) and c = -1: the line -y - 1 = 0, or y = -1.
  l.Set(d, GeoPointDot(d, through).UnaryMinus());
  SetLine(child_, l);
}

// ---- image under a transformation

GeoTransformedImageRelation::GeoTransformedImageRelation(GeoFigure* transform, GeoFigure* source, GeoFigure* child,
                                                         int32_t inverse)
    : transform_(transform), source_(source), child_(child), inverse_(inverse) {}

bool GeoTransformedImageRelation::ParentsDefined() const { return Defined(transform_) && Defined(source_); }
void GeoTransformedImageRelation::SetUndefined() { Undefine(child_); }

// Records whether the child's normal runs with or against the normal of the mapped source, so that
// Recompute can hand the same sense to TransformInto. It must read the child before a recompute
// overwrites it. On an early return the sense stays 1.
void GeoTransformedImageRelation::Bind() {
  orientation_ = 1;
  GeoTransform t;
  const GeoFigure* transform = Fig(transform_);
  const GeoFigure* source = Fig(source_);
  const GeoFigure* child = Fig(child_);
  if (!transform || !source || !child || !transform->TransformRecord(&t)) return;
  const uint32_t shape = source->DisplayCode();
  // Only these two shapes are compared by their normals; other sources keep the sense 1.
  if (shape != 6 && shape != 10) return;
  const GeoLine mapped = (inverse_ != 0 ? t.Inverted() : t).ApplyToLine(source->GetLine());
  // A mapped normal (0, 1) against a child's (0, -1) has the dot product -1 and gives -1. A
  // product of exactly 0 also gives -1.
  orientation_ = GeoPointDot(mapped.n, child->GetLine().n) > Zero() ? 1 : -1;
}

void GeoTransformedImageRelation::Recompute() {
  GeoTransform t;
  GeoFigure* transform = Fig(transform_);
  GeoFigure* source = Fig(source_);
  GeoFigure* child = Fig(child_);
  if (!transform || !source || !child || !transform->TransformRecord(&t)) {
    SetUndefined();
    return;
  }
  // The source writes the child itself, so each kind of figure can map its own shape. The
  // transformation goes in as read, with inverse_ beside it; inverting it here as Bind does would
  // hand over both the inverted record and the request to invert.
  source->TransformInto(child, t, inverse_, orientation_);
}

// ---- displacement

GeoDisplacementRelation::GeoDisplacementRelation(GeoFigure* child, GeoFigure* displacement)
    : displacement_(displacement), child_(child) {
  // The parents are looked up here, at construction. If the constraint is of another class, other_
  // isn't set here, and Recompute, which repeats the cast, makes the child undefined.
  const auto* r = dynamic_cast<const GeoRelation48*>(displacement);
  if (r) {
    other_ = r->OtherParent(child);
    // The displacement counts from its first parent to the other one. When the child is the first
    // parent it lies at the start, and Recompute has to go backwards.
    reversed_ = r->FirstParent() == child ? 1 : 0;
  }
}

bool GeoDisplacementRelation::ParentsDefined() const { return Defined(other_); }
void GeoDisplacementRelation::SetUndefined() { Undefine(child_); }

void GeoDisplacementRelation::Recompute() {
  const auto* r = dynamic_cast<const GeoRelation48*>(Fig(displacement_));
  GeoCurveFigure* child = Curve(child_);
  if (!r || !child || !IsCircular(Fig(other_))) {
    SetUndefined();
    return;
  }
  GeoPoint v = r->GetDirection();
  if (reversed_ == 1) v = GeoPointScale(v, DecimalNumber(-1));
  // With the other point at (1, 1) and the displacement (2, 3), a child at the far end lands on
  // (3, 4). A child that is the first parent uses (-2, -3) and lands on (-1, -2).
  const GeoPoint p = GeoPointAdd(CentreOf(other_), v);
  child->SetPointRaw(p.x, p.y);
}

// ---- fixed record

GeoFixedRecordRelation::GeoFixedRecordRelation(GeoFigure* child, GeoFigure* record)
    : record_(record), child_(child) {}

void GeoFixedRecordRelation::SetUndefined() { Undefine(child_); }

// Nothing is computed from other figures: the record kept in the constraint is written to the
// child at each recompute, so a change made to the child in between is overwritten.
void GeoFixedRecordRelation::Recompute() {
  const auto* r = dynamic_cast<const GeoRelation47*>(Fig(record_));
  GeoCurveFigure* child = Curve(child_);
  if (!r || !child) {
    SetUndefined();
    return;
  }
  child->SetValue(r->Record());
}

// ---- on a curve

GeoOnCurveRelation::GeoOnCurveRelation(GeoFigure* child, GeoFigure* onCurve) : onCurve_(onCurve), child_(child) {}

bool GeoOnCurveRelation::ParentsDefined() const { return Defined(onCurve_) && Defined(curve_); }
void GeoOnCurveRelation::SetUndefined() { Undefine(child_); }
void GeoOnCurveRelation::SetChildFreedom() { SetFreedom(child_, 1); }
// The lookup asks for the same class, GeoRelation49, that Recompute casts to. Another kind of
// constraint leaves curve_ null, and the point becomes undefined.
void GeoOnCurveRelation::Bind() { curve_ = OtherEndOf<GeoRelation49>(onCurve_, child_); }

void GeoOnCurveRelation::Recompute() {
  const auto* r = dynamic_cast<const GeoRelation49*>(Fig(onCurve_));
  GeoCurveFigure* child = Curve(child_);
  const GeoFigure* curve = Fig(curve_);
  if (!r || !child || !curve) {
    SetUndefined();
    return;
  }
  // The child's third value is read before the position is set and written back afterwards, so it
  // comes out of this method unchanged whatever SetPointValue does to it.
  const DecimalNumber third = child->GetC();
  GeoPoint p = child->GetCurveCentre();
  // Only at this stored value does the point move to the nearest place on the curve; otherwise its
  // own position is written back. The parameter that NearestPoint returns goes to a local and is
  // dropped, because the third value must stay.
  if (r->StoredValue() == 72) {
    DecimalNumber t = third;
    p = curve->NearestPoint(p, &t);
  }
  child->SetPointValue(p.x, p.y);
  child->SetC(third);
}

// ---- a line crossing a conic

GeoConicCrossingRelation::GeoConicCrossingRelation(GeoFigure* child, GeoFigure* incidence, GeoFigure* onCurve)
    : incidence_(incidence), onCurve_(onCurve), child_(child) {}

bool GeoConicCrossingRelation::ParentsDefined() const {
  return Defined(incidence_) && Defined(onCurve_) && Defined(conic_);
}
void GeoConicCrossingRelation::SetUndefined() { Undefine(child_); }
void GeoConicCrossingRelation::SetChildFreedom() { SetFreedom(child_, 1); }

// Returns the count of crossings, with 0 standing alike for a missing conic, a parent that is no
// straight figure and a failed computation. Callers must look at the count before they read x1 or
// x2.
int GeoConicCrossingRelation::Crossings(GeoPoint* x1, GeoPoint* x2) const {
  const GeoConicFigure* conic = ConicOf(conic_);
  const GeoFigure* line = Fig(line_);
  if (!conic || !IsStraight(line)) return 0;
  const GeoLine l = line->GetLine();
  int32_t fail = 0;
  const int n = GeoConicIntersectLine(MatrixOf(conic), l.n.x, l.n.y, l.c, x1, x2, &fail);
  return fail != 0 ? 0 : n;
}

void GeoConicCrossingRelation::Bind() {
  line_ = OtherEndOf<GeoRelation>(incidence_, child_);
  conic_ = OtherEndOf<GeoRelation>(onCurve_, child_);
  side_ = 1;
  GeoPoint x1, x2;
  const GeoFigure* child = Fig(child_);
  // Crossings reads line_ and conic_, so both have to be looked up before this call.
  if (!child || Crossings(&x1, &x2) < 2) return;
  const GeoPoint m = GeoPointMidpoint(x1, x2);
  const GeoPoint d = GeoPointSubtract(x2, x1);
  side_ = GeoPointCross(d, GeoPointSubtract(child->GetCurveCentre(), m)) > Zero() ? 1 : -1;
}

void GeoConicCrossingRelation::Recompute() {
  GeoPoint x1, x2;
  const int n = Crossings(&x1, &x2);
  if (n <= 0) {
    SetUndefined();
    return;
  }
  // A single crossing leaves nothing to choose, so the recorded side isn't consulted.
  if (n == 1) {
    SetPosition(child_, x1);
    return;
  }
  // The crossing on the recorded side of the chord's midpoint.
  const GeoPoint m = GeoPointMidpoint(x1, x2);
  const GeoPoint d = GeoPointSubtract(x2, x1);
  const DecimalNumber test = GeoPointCross(d, GeoPointSubtract(x1, m)) * DecimalNumber(side_);
  SetPosition(child_, test > Zero() ? x1 : x2);
}

// ---- a line crossing a function curve

namespace {

// The root search of the crossing. FindIn's tolerance is both the bracket
// search's tolerance (its valid-interval edge and touch test) and the
// bisection's step and value tolerance; its second number is the widest
// bracket the bisection accepts (a wider one means the stepper leapt over
// what lies between).
class CrossingSearch final : public GeoRootSearch {
 public:
  // The range given here is the starting one. CrossingRetry passes its own range, tolerance and
  // second number to FindIn on each try.
  CrossingSearch(const GeoRealFunction* f, const GeoRange& range) : GeoRootSearch(f, DecimalNumber(), range) {}
  // Narrows a bracket down to a root by bisection. *root is written only when the search succeeds;
  // on other results the caller's value stays as it was.
  int32_t Refine(const GeoRange& bracket, DecimalNumber* root) override {
    // A refused bracket is reported as given up, not as a root. The limit grows with each retry,
    // so a width refused on one try may be accepted on a later one.
    if (bracket.max - bracket.min > Second()) return kGeoSearchGivenUp;
    GeoRootCriterion criterion(tolerance_, tolerance_);
    GeoBisection search;
    search.Init(bracket.min, bracket.max, f_, &criterion);
    const int32_t r = search.Run();
    if (r == kGeoSearchFound) *root = search.m;
    return r;
  }
};

// Each try searches the range with FindIn's tolerance a and second number
// b; a try that fails widens the range and both numbers.
class CrossingRetry final : public GeoScaledRetry {
 public:
  CrossingRetry(CrossingSearch* search, const GeoRange& range, const DecimalNumber& a, const DecimalNumber& b,
                const DecimalNumber& factor, int32_t count)
      : GeoScaledRetry(range, a, b, factor, count), search_(search) {}
  int32_t Attempt(const GeoRange& range, const DecimalNumber& a, const DecimalNumber& b,
                  DecimalNumber* out) override {
    return search_->FindIn(range.min, range.max, a, b, out);
  }

 private:
  // Borrowed, not owned: the search must outlive the retry. In Recompute both are locals, with the
  // search declared first.
  CrossingSearch* search_;
};

}  // namespace

GeoCurveCrossingRelation::GeoCurveCrossingRelation(GeoFigure* child, GeoFigure* incidence, GeoFigure* onCurve)
    : incidence_(incidence), onCurve_(onCurve), child_(child) {}

bool GeoCurveCrossingRelation::ParentsDefined() const {
  return Defined(incidence_) && Defined(onCurve_) && Defined(curve_);
}
void GeoCurveCrossingRelation::SetUndefined() { Undefine(child_); }
void GeoCurveCrossingRelation::SetChildFreedom() { SetFreedom(child_, 1); }

void GeoCurveCrossingRelation::Bind() {
  line_ = OtherEndOf<GeoRelation>(incidence_, child_);
  curve_ = OtherEndOf<GeoRelation>(onCurve_, child_);
  const GeoGraphFigure* curve = GraphOf(curve_);
  GeoCurveFigure* child = Curve(child_);
  // A curve without its plot can't be searched, so the child's stored parameter is left alone.
  if (!curve || !curve->Plot() || !child) return;
  // Finds the curve parameter nearest the child's present position and stores it as the child's
  // third value. Recompute starts its search there, so this decides which of several crossings the
  // point follows.
  DecimalNumber t = child->GetC();
  curve->NearestPoint(child->GetCurveCentre(), &t);
  child->SetC(t);
}

void GeoCurveCrossingRelation::Recompute() {
  GeoGraphFigure* curve = GraphOf(curve_);
  const GeoFigure* line = Fig(line_);
  GeoCurveFigure* child = Curve(child_);
  // A curve loaded without its definition has nothing to search.
  if (!curve || !curve->Plot() || !IsStraight(line) || !child) {
    SetUndefined();
    return;
  }
  GeoViewport* plot = curve->Plot();
  const GeoLine l = line->GetLine();
  // The test on n.x keeps out a line whose normal is zero in both parts, which would give no
  // abscissa to divide out.
  if (curve->TypeCode() == 17 && DecIsZero(l.n.y) && !DecIsZero(l.n.x)) {
    // A vertical line meets a function's graph at one known abscissa.
    const DecimalNumber x = DecDivideSafe(l.c, l.n.x).UnaryMinus();
    // The line n.x * x + c = 0 is solved for x: n.x = 2 and c = -6 give x = 3. The function's
    // value there is the ordinate, and no search is needed.
    const DecimalNumber y = plot->EvalY(x);
    if (!Finite(x) || !Finite(y)) {
      SetUndefined();
      return;
    }
    GeoPoint p;
    p.SetXY(x, y);
    SetPosition(child_, p);
    return;
  }
  const GeoCurveResidual residual(plot, l);
  const GeoRange range = plot->GetParamRange();
  const DecimalNumber d = range.max - range.min;
  const DecimalNumber t = child->GetC();
  // The first range reaches a thousandth of the parameter range to each side of the last
  // parameter. With parameters from -10 to 10 and t = 3, step is 0.02 and the range 2.98 to 3.02;
  // starting so narrowly favours the crossing the point was already on.
  const DecimalNumber step = d / DecimalNumber(1000);
  GeoRange around;
  around.Set(t - step, t + step);
  CrossingSearch search(&residual, around);
  // FindIn's tolerance D * 1e-7, its second number (the widest bracket)
  // D / 100; every failed try widens the range and both fivefold, four
  // tries at most.
  CrossingRetry retry(&search, around, d / DecimalNumber(10000000), d / DecimalNumber(100), DecimalNumber(5), 4);
  // For the same range of length 20 the first try has the tolerance 0.000002 and the widest
  // bracket 0.2. After three fivefold increases the fourth has 0.00025 and 25, so a crossing found
  // late is also less exact.
  DecimalNumber root;
  if (retry.Run(&root) != kGeoSearchFound) {
    SetUndefined();
    return;
  }
  const GeoPoint p = curve->PointAt(root);
  if (!Finite(p.x) || !Finite(p.y)) {
    SetUndefined();
    return;
  }
  SetPosition(child_, p);
  // The root becomes the start of the next search, which is how the point keeps to one crossing
  // while the line or the curve changes in small steps.
  child->SetC(root);
}

// ---- the point at a stored parameter

GeoCurveParameterRelation::GeoCurveParameterRelation(GeoFigure* child, GeoFigure* parameter)
    : parameter_(parameter), child_(child) {}

bool GeoCurveParameterRelation::ParentsDefined() const { return Defined(parameter_) && Defined(curve_); }
void GeoCurveParameterRelation::SetUndefined() { Undefine(child_); }
void GeoCurveParameterRelation::SetChildFreedom() { SetFreedom(child_, 1); }
void GeoCurveParameterRelation::Bind() { curve_ = OtherEndOf<GeoRelation53>(parameter_, child_); }

void GeoCurveParameterRelation::Recompute() {
  auto* r = dynamic_cast<GeoRelation53*>(Fig(parameter_));
  const GeoFigure* curve = Fig(curve_);
  if (!r || !curve) {
    SetUndefined();
    return;
  }
  // The driving number places the point (an animation moves it), and is
  // then the number the point was placed at.
  const GeoPoint p = curve->PointAt(r->Current());
  if (!Finite(p.x) || !Finite(p.y)) {
    SetUndefined();
    return;
  }
  SetPosition(child_, p);
  // Called only after the point has been set. When the curve has no finite point at the current
  // number, the method returns earlier and the number isn't marked as placed.
  r->SetPlaced();
}

// ---- polygon vertex

GeoPolygonVertexRelation::GeoPolygonVertexRelation(GeoFigure* child, GeoFigure* vertex, int32_t inactive)
    : inactive_(inactive), vertex_(vertex), child_(child) {}

bool GeoPolygonVertexRelation::ParentsDefined() const { return Defined(polygon_); }
void GeoPolygonVertexRelation::SetUndefined() { Undefine(child_); }
void GeoPolygonVertexRelation::SetChildFreedom() { SetFreedom(child_, 0); }

// Finds the polygon through the vertex constraint and tells it that this constraint is now bound.
// Recompute needs polygon_ from here.
void GeoPolygonVertexRelation::Bind() {
  const auto* r = dynamic_cast<const GeoRelation56*>(Fig(vertex_));
  GeoFigure* polygon = r ? r->OtherParent(Fig(child_)) : nullptr;
  polygon_ = polygon;
  if (polygon) polygon->OnConstraintBound(Fig(vertex_));
}

void GeoPolygonVertexRelation::Recompute() {
  // An inactive record leaves the vertex wholly alone: it neither places it nor makes it
  // undefined. The choice below sets this when the vertex has a second constraint.
  if (inactive_ != 0) return;
  const auto* r = dynamic_cast<const GeoRelation56*>(Fig(vertex_));
  const auto* polygon = dynamic_cast<const GeoPairConstraint*>(Fig(polygon_));
  // A missing polygon gives null ends, which IsCircular refuses. The test below therefore stops
  // before polygon->Value() could be read through a null pointer.
  const GeoFigure* centre = polygon ? polygon->First() : nullptr;
  const GeoFigure* first = polygon ? polygon->Second() : nullptr;
  // A side count of 0 or below (from a damaged file) leaves the vertex
  // where it was, undefined, rather than dividing by it.
  if (!r || !IsCircular(centre) || !IsCircular(first) || polygon->Value() <= 0) {
    SetUndefined();
    return;
  }
  // The stored value is the vertex's step count from the polygon's second point. With 4 sides and
  // the stored value 1 the angle is -6.28318530717958 / 4, about -1.5708, a quarter turn; the
  // value 2 gives a half turn.
  const DecimalNumber theta =
      (TwoPi() * DecimalNumber(r->StoredValue()) / DecimalNumber(polygon->Value())).UnaryMinus();
  const GeoTransform turn = GeoTransformRotationAbout(theta, centre->GetCurveCentre());
  SetPosition(child_, turn.ApplyToPoint(first->GetCurveCentre()));
}

// ---- centre and axis points of a conic

GeoConicPointRelation::GeoConicPointRelation(GeoFigure* child, GeoFigure* constraint)
    : constraint_(constraint), child_(child) {
  // Either of two constraint classes may tie the point to the conic. The conic is found and told
  // of the constraint here already, because the choice of axis below needs it.
  const GeoRelation* r = dynamic_cast<GeoRelation38*>(constraint);
  if (!r) r = dynamic_cast<GeoRelation39*>(constraint);
  GeoFigure* conic = r ? r->OtherParent(child) : nullptr;
  conic_ = conic;
  if (conic) conic->OnConstraintBound(constraint);
  const auto* figure = dynamic_cast<const GeoConicFigure*>(conic);
  // This code marks the centre, so no axis is chosen and axis_ keeps its initial value. The
  // constraint is not null at this point, since figure was reached through it.
  if (!figure || constraint->ConstraintCode() == 19) return;
  // A conic built on its own points knows which of them is the second axis point, so identity
  // decides and no distances are compared.
  if (const auto* centred = dynamic_cast<const GeoCentreConicFigure*>(figure)) {
    axis_ = static_cast<const GeoFigure*>(centred->Point(2)) == child ? 2 : 1;
    return;
  }
  // Otherwise the axis is judged by the child's position. With P1 - P0 = (3, 0), P2 - P0 = (0, 2)
  // and the child at (0.5, 2) from P0, d1 is 1.5 and d2 is 4, so axis 2 is taken. Absolute values
  // let either end of an axis count; equal products give axis 1.
  const GeoConic& c = figure->Conic();
  const GeoPoint at = GeoPointSubtract(child->GetCurveCentre(), c.P0);
  const DecimalNumber d1 = DecAbs(GeoPointDot(GeoPointSubtract(c.P1, c.P0), at));
  const DecimalNumber d2 = DecAbs(GeoPointDot(GeoPointSubtract(c.P2, c.P0), at));
  axis_ = d2 > d1 ? 2 : 1;
}

bool GeoConicPointRelation::ParentsDefined() const { return Defined(conic_); }
void GeoConicPointRelation::SetUndefined() { Undefine(child_); }
void GeoConicPointRelation::SetChildFreedom() { SetFreedom(child_, 0); }

void GeoConicPointRelation::Bind() {
  GeoFigure* conic = Fig(conic_);
  if (conic) conic->OnConstraintBound(Fig(constraint_));
  const auto* figure = ConicOf(conic_);
  const GeoFigure* child = Fig(child_);
  side_ = 1;
  if (axis_ == 0 || !figure || !child) return;
  const GeoConic& c = figure->Conic();
  const GeoPoint p = axis_ == 1 ? c.P1 : c.P2;
  // Tells at which end of the axis the child lies. With P0 = (0, 0), P1 = (3, 0) and the child at
  // (-3, 0) the product is -9 and side_ becomes -1; Recompute then mirrors P1 to (-3, 0). Without
  // this the point would jump to the other end.
  side_ = GeoPointDot(GeoPointSubtract(p, c.P0), GeoPointSubtract(child->GetCurveCentre(), c.P0)) > Zero() ? 1 : -1;
}

void GeoConicPointRelation::Recompute() {
  const auto* figure = ConicOf(conic_);
  if (!figure) {
    SetUndefined();
    return;
  }
  const GeoConic& c = figure->Conic();
  GeoPoint p = axis_ == 0 ? c.P0 : axis_ == 1 ? c.P1 : c.P2;
  if (side_ == -1) p = Mirror(p, c.P0);
  SetCentre(child_, p);
}

// ---- focus of a conic

GeoConicFocusRelation::GeoConicFocusRelation(GeoFigure* child, GeoFigure* focus) : constraint_(focus), child_(child) {
  // The conic and the number of the focus are both read at construction. With a constraint of
  // another class conic_ isn't set here, and Recompute finds no figure.
  const auto* r = dynamic_cast<const GeoRelation60*>(focus);
  if (r) {
    focus_ = r->StoredValue();
    conic_ = r->OtherParent(child);
  }
}

bool GeoConicFocusRelation::ParentsDefined() const { return Defined(conic_); }
void GeoConicFocusRelation::SetUndefined() { Undefine(child_); }
void GeoConicFocusRelation::SetChildFreedom() { SetFreedom(child_, 0); }

void GeoConicFocusRelation::Recompute() {
  const auto* figure = ConicOf(conic_);
  if (!figure) {
    SetUndefined();
    return;
  }
  const GeoConic& c = figure->Conic();
  GeoPoint focus;
  if (c.kind == 0 || c.kind == 1) {
    // A number other than 0 or 1 returns without touching the child: it is neither moved nor made
    // undefined. The same holds for a conic of an unknown kind below.
    if (focus_ != 0 && focus_ != 1) return;
    GeoPoint f1, f2;
    c.Foci(&f1, &f2);
    focus = focus_ == 0 ? f1 : f2;
  } else if (c.kind == 2) {
    // A parabola has one focus, so the stored number isn't looked at.
    focus = c.P1;
  } else {
    return;
  }
  SetCentre(child_, focus);
}

// ---- centre of a transformation

GeoTransformCenterPointRelation::GeoTransformCenterPointRelation(GeoFigure* transform, GeoFigure* child)
    : transform_(transform), child_(child) {}

bool GeoTransformCenterPointRelation::ParentsDefined() const {
  const GeoFigure* t = Fig(transform_);
  return t && t->IsDefined();
}
void GeoTransformCenterPointRelation::SetUndefined() { Undefine(child_); }

void GeoTransformCenterPointRelation::Recompute() {
  // Only a transformation with a centre can place the point. One of another class passes
  // ParentsDefined when it is defined, but makes the point undefined here.
  const auto* t = dynamic_cast<const GeoCenteredTransformFigure*>(Fig(transform_));
  if (!t) {
    SetUndefined();
    return;
  }
  SetPosition(child_, t->Centre());
}

// ---- the rows of the choice

namespace {

// True means that a row fits, not that a record was made. With make false nothing is allocated, so
// a caller can ask first; with make true a failed allocation leaves null in *out while the result
// is still true.
template <typename T, typename... Args>
bool Build(ConstraintRecord** out, bool make, Args... args) {
  if (make && out) *out = new (std::nothrow) T(args...);
  return true;
}

// Does for a plain pointer what OtherEndOf does for references; the choice runs before there is a
// record to hold them.
GeoFigure* OtherEnd(GeoFigure* constraint, const GeoFigure* figure) {
  const auto* r = dynamic_cast<const GeoRelation*>(constraint);
  return r ? r->OtherParent(figure) : nullptr;
}

bool IsConic(const GeoFigure* f) {
  if (!f) return false;
  const uint32_t t = f->TypeCode();
  return t == 2 || t == 3 || t == 61;
}
bool IsFunctionCurve(const GeoFigure* f) { return f && f->TypeCode() >= 17 && f->TypeCode() <= 20; }

// The image rows: the transformation at the first end, the image at the
// second, the source at the partner's other end from the transformation.
// A constraint that is no true pair (a damaged file) still gets its record,
// which finds no parents and leaves the image undefined.
bool BuildImage(GeoFigure* figure, GeoFigure* first, ConstraintRecord** out, bool make) {
  auto* image = dynamic_cast<GeoRelation40*>(first);
  // The figure must be the second end to count as the image. Each step below passes null on, so a
  // broken chain ends in a record with null parents rather than a crash.
  GeoFigure* transform = image && image->SecondParent() == figure ? image->FirstParent() : nullptr;
  GeoRelation40* partner = transform ? image->Partner() : nullptr;
  GeoFigure* source = partner ? partner->OtherParent(transform) : nullptr;
  return Build<GeoTransformedImageRelation>(out, make, transform, source, figure,
                                            image ? image->StoredValue() : 0);
}

}  // namespace

bool GeoCreateCurveStraightRelation(GeoFigure* figure, int32_t total, GeoFigure* first, GeoFigure* second,
                                    ConstraintRecord** out, bool make) {
  // A missing constraint gets the code -1, which matches no row. A row that has matched c1 may
  // therefore use first without a null test.
  const int32_t c1 = first ? first->ConstraintCode() : -1;
  const int32_t c2 = second ? second->ConstraintCode() : -1;
  if (total == 1) {
    if (c1 == 37) return Build<GeoTangentKeepDirectionRelation>(out, make, figure, first);
    if (c1 == 36) return Build<GeoDirectrixLineRelation>(out, make, figure, first);
    return false;
  }
  if (total != 2) return false;
  // Code 21 alone isn't enough: the constraint must also be of type 27, and the second must be the
  // tangency. The order matters, because the record takes the incidence first and the tangency
  // second.
  if (c1 == 21 && first->TypeCode() == 27 && c2 == 37) {
    return Build<GeoTangentThroughPointRelation>(out, make, figure, first, second);
  }
  if (c1 == 25) return BuildImage(figure, first, out, make);
  if (c1 == 28) return Build<GeoFixedRecordRelation>(out, make, figure, first);
  return false;
}

bool GeoCreateCurveCircularRelation(GeoFigure* figure, int32_t total, GeoFigure* first, GeoFigure* second,
                                    ConstraintRecord** out, bool make) {
  const int32_t c1 = first ? first->ConstraintCode() : -1;
  const int32_t c2 = second ? second->ConstraintCode() : -1;
  // Only a point may be placed by a stored curve parameter; other circular figures with the same
  // constraint code get no record from those rows.
  const bool point = figure->TypeCode() == 7;
  if (total == 1) {
    if (c1 == 30) return Build<GeoOnCurveRelation>(out, make, figure, first);
    if (c1 == 31 && point) return Build<GeoCurveParameterRelation>(out, make, figure, first);
    if (c1 == 20) return Build<GeoConicPointRelation>(out, make, figure, first);
    return false;
  }
  // At a total of three only the fixed record is offered; the rows below are all for a total of
  // two.
  if (total == 3) return c1 == 28 ? Build<GeoFixedRecordRelation>(out, make, figure, first) : false;
  if (total != 2) return false;
  if (c1 == 25) return BuildImage(figure, first, out, make);
  if (c1 == 29) return Build<GeoDisplacementRelation>(out, make, figure, first);
  if (c1 == 28) return Build<GeoFixedRecordRelation>(out, make, figure, first);
  if (c1 == 21 && first->TypeCode() == 27 && c2 == 30) {
    GeoFigure* other = OtherEnd(second, figure);
    // A line that is the conic's directrix never crosses it.
    if (GeoFiguresTied(OtherEnd(first, figure), other, 62)) return false;
    // The kind of curve picks the method: a conic's crossings come from its matrix, while a
    // function curve has to be searched for a root. A curve that is neither gets no record.
    if (IsConic(other)) return Build<GeoConicCrossingRelation>(out, make, figure, first, second);
    if (IsFunctionCurve(other)) return Build<GeoCurveCrossingRelation>(out, make, figure, first, second);
    return false;
  }
  // The parameter constraint comes second here, and it is the one handed on. The record places the
  // point from the parameter alone, which already puts it on the curve.
  if (point && c1 == 30 && c2 == 31) return Build<GeoCurveParameterRelation>(out, make, figure, second);
  // The last argument is the inactive flag: a vertex with a second constraint still gets its
  // record, but Recompute then does nothing.
  if (c1 == 34) return Build<GeoPolygonVertexRelation>(out, make, figure, first, second ? 1 : 0);
  if (c1 == 19) return Build<GeoConicPointRelation>(out, make, figure, first);
  // The conic point record uses the first constraint alone; the second takes part in the match but
  // not in the position.
  if (c1 == 20 && c2 == 21) return Build<GeoConicPointRelation>(out, make, figure, first);
  if (c1 == 35) return Build<GeoConicFocusRelation>(out, make, figure, first);
  // This constructor takes the transformation first and the child last, the reverse of the rows
  // above.
  if (c1 == 26) return Build<GeoTransformCenterPointRelation>(out, make, OtherEnd(first, figure), figure);
  return false;
}
