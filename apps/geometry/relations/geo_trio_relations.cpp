// The records of trios, equal-length marks, transformation figures and
// regular polygons, and the draggers of their owners.
#include "apps/geometry/relations/geo_trio_relations.h"

#include <new>

#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_graph_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/relations/geo_relation_helpers.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

using georel::Curve;
using georel::Defined;
using georel::Fig;
using georel::Undefine;
using georel::SetPosition;
using georel::SetLine;
using georel::SetCentre;
using georel::Finite;
using georel::Zero;

namespace {

// Computes child figures from their parents: midpoints, bisectors, mirror images, tangents, length
// marks, transformation parameters and regular polygons. Each record tells through ParentsDefined
// whether its inputs are usable; Recompute then reads them, checks them again and either writes
// the child or falls back to SetUndefined. Records that store an orientation, a sign or polygon
// vertices take them in Bind, which has to run before Recompute. The GeoCreate functions at the
// end choose the record from a dragger order or from the constraints on a polygon or
// transformation, and can be asked without building one.
DecimalNumber FromText(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// The constants the polygon has always used, cut after 15 digits.
const DecimalNumber& TwoPi() {
  // Parsed once, on the first call, and shared from then on.
  static const DecimalNumber v = FromText("6.28318530717958");
  return v;
}
const DecimalNumber& Pi() {
  static const DecimalNumber v = FromText("3.14159265358979");
  return v;
}
const DecimalNumber& HalfPi() {
  static const DecimalNumber v = FromText("1.5707963267948966");
  return v;
}

// A line whose normal is nearly zero has no direction, so it is refused along with non-finite
// values.
bool Finite(const GeoLine& l) { return Finite(l.n) && Finite(l.c) && !DecIsNearZero(l.n.MaxAbs()); }

bool IsCircular(const GeoFigure* f) {
  if (!f) return false;
  const uint32_t k = f->DisplayCode();
  // Wider than GeoIsCircularShape, which takes just 5 and 7; PositionOf therefore also accepts the
  // centres of shapes 1 and 4.
  return k == 1 || k == 4 || k == 5 || k == 7;
}
bool IsStraight(const GeoFigure* f) {
  if (!f) return false;
  const uint32_t k = f->DisplayCode();
  // Takes 11 and 13 besides the 6 and 10 of GeoIsStraightShape, so the two tests are not
  // interchangeable.
  return k == 6 || k == 10 || k == 11 || k == 13;
}

// The position of a point-like figure; false for any other.
bool PositionOf(const ShortRef& ref, GeoPoint* out) {
  const GeoFigure* f = Fig(ref);
  if (!IsCircular(f)) return false;
  *out = f->GetCurveCentre();
  // The point has been written by now even when the answer is false, so callers must not use it
  // without checking the result.
  return Finite(*out);
}

// Moves a point without touching its defined bits.
void MovePosition(GeoFigure* f, const GeoPoint& p) {
  if (GeoCurveFigure* c = f ? f->AsCurve() : nullptr) c->SetPointRaw(p.x, p.y);
}

// Asks the figure's IsDefined, whereas Defined reads state bit 0. The records that feed or read a
// transformation's parameters test their parent this way, except the two-point mirror.
bool AttrDefined(const ShortRef& ref) {
  const GeoFigure* f = Fig(ref);
  return f && f->IsDefined();
}

// The child's present normal, or (1, 0) for a child without a line.
GeoPoint PresentNormal(const ShortRef& child) {
  const GeoFigure* f = Fig(child);
  GeoPoint n = f ? f->GetLine().n : GeoPoint{};
  // The result serves as a fallback direction for the bisector, so a zero or non-finite normal
  // must not leave here.
  if (!Finite(n) || DecIsNearZero(n.MaxAbs())) n.SetXY(DecimalNumber(1), DecimalNumber());
  return n;
}

bool Bisector(const ShortRef& a, const ShortRef& b, const GeoPoint& fallback, GeoLine* out) {
  GeoPoint p, q;
  // Both positions are needed before the kernel is called; on failure here the output line stays
  // as it was.
  if (!PositionOf(a, &p) || !PositionOf(b, &q)) return false;
  *out = GeoLinePerpendicularBisector(p, q, fallback);
  return Finite(*out);
}

// The regular polygon the record works on, with a usable side count: a
// count of 0 or below (from a damaged file) would be divided by.
const GeoPairConstraint* Polygon(const ShortRef& ref) {
  const auto* p = dynamic_cast<const GeoPairConstraint*>(Fig(ref));
  // Null covers a missing figure, one of another type and an unusable count, so callers need a
  // single test before they divide by Value().
  return p && p->Value() > 0 ? p : nullptr;
}

}  // namespace

// ---- midpoint

GeoMidpointTrioRelation::GeoMidpointTrioRelation(GeoFigure* a, GeoFigure* b, GeoFigure* child, int32_t mode)
    : a_(a), b_(b), child_(child), mode_(mode) {}

bool GeoMidpointTrioRelation::ParentsDefined() const { return Defined(a_) && Defined(b_); }
void GeoMidpointTrioRelation::SetUndefined() { Undefine(child_); }

void GeoMidpointTrioRelation::Recompute() {
  GeoPoint a, b;
  if (!PositionOf(a_, &a) || !PositionOf(b_, &b)) {
    SetUndefined();
    return;
  }
  // Mode 1 gives the midpoint; other modes give 2a - b, the point b mirrored in a. With a = (1, 1)
  // and b = (3, 0) that is (2, 2) - (3, 0) = (-1, 2), and a is the midpoint of b and the result.
  SetPosition(child_, mode_ == 1 ? GeoPointMidpoint(a, b)
                                 : GeoPointSubtract(GeoPointScale(a, DecimalNumber(2)), b));
}

// ---- perpendicular bisector

GeoBisectorTrioRelation::GeoBisectorTrioRelation(GeoFigure* a, GeoFigure* b, GeoFigure* child)
    : a_(a), b_(b), child_(child) {}

bool GeoBisectorTrioRelation::ParentsDefined() const { return Defined(a_) && Defined(b_); }
void GeoBisectorTrioRelation::SetUndefined() { Undefine(child_); }

void GeoBisectorTrioRelation::Recompute() {
  GeoLine l;
  // The child's present normal is read before SetLine replaces it, so the fallback comes from the
  // line as it stood before this update.
  if (!Bisector(a_, b_, PresentNormal(child_), &l)) {
    SetUndefined();
    return;
  }
  SetLine(child_, l);
}

// ---- mirror image

GeoMirrorTrioRelation::GeoMirrorTrioRelation(GeoFigure* mirror, GeoFigure* source, GeoFigure* child)
    : mirror_(mirror), source_(source), child_(child) {}

bool GeoMirrorTrioRelation::ParentsDefined() const { return Defined(mirror_) && Defined(source_); }
void GeoMirrorTrioRelation::SetUndefined() { Undefine(child_); }

bool GeoMirrorTrioRelation::Image(GeoLine* out) const {
  const GeoFigure* mirror = Fig(mirror_);
  const GeoFigure* source = Fig(source_);
  if (!IsStraight(mirror) || !source) return false;
  // The mirror is normalized first, so the length of its stored normal does not enter the
  // reflection. The source's line is passed as stored.
  const GeoTransform t = GeoTransformReflectInLine(georel::UnitLine(mirror));
  *out = t.ApplyToLine(source->GetLine());
  return true;
}

// Remembers whether the child's normal points with the computed image or against it, so that
// Recompute can keep that direction. An image normal of (0, 1) and a child normal of (0, -2) have
// the dot product -2 and give -1; a product of 0 gives -1 as well. Without a usable image the
// orientation stays 1.
void GeoMirrorTrioRelation::Bind() {
  orientation_ = 1;
  const GeoFigure* source = Fig(source_);
  const GeoFigure* child = Fig(child_);
  if (!source || !child) return;
  const uint32_t shape = source->DisplayCode();
  GeoLine image;
  if ((shape == 6 || shape == 10) && Image(&image)) {
    orientation_ = GeoPointDot(image.n, child->GetLine().n) > Zero() ? 1 : -1;
  }
}

void GeoMirrorTrioRelation::Recompute() {
  const GeoFigure* mirror = Fig(mirror_);
  const GeoFigure* source = Fig(source_);
  if (!IsStraight(mirror) || !source) {
    SetUndefined();
    return;
  }
  const uint32_t shape = source->DisplayCode();
  // A point is mirrored by its position alone and has no orientation to keep; a straight source
  // goes through Image and the stored orientation.
  if (shape == 7) {
    SetPosition(child_, GeoLineReflect(source->GetCurveCentre(), georel::UnitLine(mirror)));
  } else if (shape == 6 || shape == 10) {
    GeoLine image;
    if (!Image(&image)) return;
    // Negating the normal and the constant together turns the direction but keeps the same points:
    // 2x + 3y - 6 = 0 and -2x - 3y + 6 = 0 are one line.
    if (orientation_ == -1) {
      image.n = GeoPointScale(image.n, DecimalNumber(-1));
      image.c = image.c.UnaryMinus();
    }
    SetLine(child_, image);
  }
}

// ---- angle bisector

GeoAngleBisectorTrioRelation::GeoAngleBisectorTrioRelation(GeoFigure* a, GeoFigure* b, GeoFigure* child,
                                                           int32_t first, int32_t second)
    : a_(a), b_(b), child_(child), first_(first), second_(second) {}

bool GeoAngleBisectorTrioRelation::ParentsDefined() const { return Defined(a_) && Defined(b_); }
void GeoAngleBisectorTrioRelation::SetUndefined() { Undefine(child_); }

void GeoAngleBisectorTrioRelation::Recompute() {
  const GeoFigure* a = Fig(a_);
  const GeoFigure* b = Fig(b_);
  if (!IsStraight(a) || !IsStraight(b)) {
    SetUndefined();
    return;
  }
  const GeoLine l = GeoAngleBisector(a->GetLine(), first_, b->GetLine(), second_);
  // A result that is not finite or has no usable normal must not reach the child, which would
  // otherwise be marked as set with it.
  if (!Finite(l)) {
    SetUndefined();
    return;
  }
  SetLine(child_, l);
}

// ---- tangent

bool GeoCurveTangentLine(GeoFigure* curve, const GeoPoint& p, DecimalNumber* t, GeoLine* out) {
  // Tries conics, then graphs, then plain circular shapes, and answers false for the rest. The
  // parameter t goes to a conic by value but to a graph by pointer, so a graph can change it for
  // the caller.
  if (!curve) return false;
  if (const auto* conic = dynamic_cast<const GeoConicFigure*>(curve)) {
    *out = conic->TangentLine(p, *t);
    return Finite(*out);
  }
  if (auto* graph = dynamic_cast<GeoGraphFigure*>(curve)) {
    if (!graph->Plot()) return false;
    DecimalNumber w;
    const GeoPoint d = graph->TangentAt(p, t, &w);
    // A zero direction would give a line without a normal, so it counts as no tangent.
    if (!Finite(d) || DecIsNearZero(d.MaxAbs())) return false;
    *out = GeoLineFromDirection(d, p, DecimalNumber());
    return Finite(*out);
  }
  const uint32_t shape = curve->DisplayCode();
  if (shape == 1 || shape == 4 || shape == 5) {
    // The tangent is perpendicular to the radius, so the vector from the centre to p is its
    // normal. With the centre at (0, 0) and p = (3, 4) the unit normal is (0.6, 0.8). At the
    // centre itself the radius has no direction and the answer is false.
    const GeoPoint n = GeoPointSubtract(p, curve->GetCurveCentre());
    if (DecIsNearZero(n.MaxAbs())) return false;
    *out = GeoLineFromNormal(p, DecimalNumber(), n.Unit());
    return Finite(*out);
  }
  return false;
}

GeoTangentTrioRelation::GeoTangentTrioRelation(GeoFigure* curve, GeoFigure* point, GeoFigure* child)
    : curve_(curve), point_(point), child_(child) {}

bool GeoTangentTrioRelation::ParentsDefined() const { return Defined(curve_) && Defined(point_); }
void GeoTangentTrioRelation::SetUndefined() { Undefine(child_); }

void GeoTangentTrioRelation::Recompute() {
  GeoPoint p;
  GeoCurveFigure* point = Curve(point_);
  if (!point || !PositionOf(point_, &p)) {
    SetUndefined();
    return;
  }
  // A local copy of the point's parameter: whatever the tangent search makes of it is not written
  // back to the point.
  DecimalNumber t = point->GetC();
  GeoLine l;
  if (!GeoCurveTangentLine(Fig(curve_), p, &t, &l)) {
    SetUndefined();
    return;
  }
  SetLine(child_, l);
}

// ---- equal-length mark

GeoMarkLengthRelation::GeoMarkLengthRelation(GeoFigure* a, GeoFigure* b, GeoFigure* c, GeoFigure* number,
                                             GeoFigure* child)
    : a_(a), b_(b), c_(c), number_(number), child_(child) {}

// The number figure is not asked about, because this record writes it rather than reads it.
bool GeoMarkLengthRelation::ParentsDefined() const { return Defined(a_) && Defined(b_) && Defined(c_); }

// The two results lose different marks: the number its geometry state bit, the point its defined
// attribute. Undefine would clear both on a figure, so it is not a drop-in replacement here.
void GeoMarkLengthRelation::SetUndefined() {
  if (GeoFigure* n = Fig(number_)) n->SetStateBits(kGeoStateGeometrySet, false);
  if (GeoFigure* p = Fig(child_)) p->SetAttributeBits(kGeoAttrDefined, false);
}

void GeoMarkLengthRelation::Recompute() {
  GeoPoint a, b, c;
  // All three positions are read before anything is written, so a failure cannot leave a new
  // number beside an old point.
  if (!PositionOf(a_, &a) || !PositionOf(b_, &b) || !PositionOf(c_, &c)) {
    SetUndefined();
    return;
  }
  // The number gets the distance from a to b, while the child is placed at c, which has no part in
  // the length. A missing number does not stop the child from being placed.
  if (GeoFigure* n = Fig(number_)) n->SetValue(GeoPointDistance(a, b));
  SetPosition(child_, c);
}

// ---- transformation parameters

GeoTransformCenterRelation::GeoTransformCenterRelation(GeoFigure* point, GeoFigure* child)
    : point_(point), child_(child) {}

bool GeoTransformCenterRelation::ParentsDefined() const { return AttrDefined(point_); }
void GeoTransformCenterRelation::SetUndefined() { Undefine(child_); }

void GeoTransformCenterRelation::Recompute() {
  auto* t = dynamic_cast<GeoCenteredTransformFigure*>(Fig(child_));
  GeoPoint p;
  // The cast also fails for a child that is no centred transformation; such a child is undefined
  // instead of written.
  if (!t || !PositionOf(point_, &p)) {
    SetUndefined();
    return;
  }
  t->SetCentre(p);
}

GeoTranslationVectorRelation::GeoTranslationVectorRelation(GeoFigure* vector, GeoFigure* child)
    : vector_(vector), child_(child) {}

bool GeoTranslationVectorRelation::ParentsDefined() const { return AttrDefined(vector_); }
void GeoTranslationVectorRelation::SetUndefined() { Undefine(child_); }

void GeoTranslationVectorRelation::Recompute() {
  auto* t = dynamic_cast<GeoTranslationFigure*>(Fig(child_));
  const GeoFigure* v = Fig(vector_);
  // The vector must have display code 13 and a finite direction. Its length is not tested, so a
  // zero vector passes.
  if (!t || !v || v->DisplayCode() != 13 || !Finite(v->GetDirection())) {
    SetUndefined();
    return;
  }
  t->SetVector(v->GetDirection());
}

GeoMirrorLineRelation::GeoMirrorLineRelation(GeoFigure* line, GeoFigure* child) : line_(line), child_(child) {}

bool GeoMirrorLineRelation::ParentsDefined() const { return AttrDefined(line_); }
void GeoMirrorLineRelation::SetUndefined() { Undefine(child_); }

void GeoMirrorLineRelation::Recompute() {
  auto* t = dynamic_cast<GeoReflectionFigure*>(Fig(child_));
  const GeoFigure* line = Fig(line_);
  // The Finite test for lines also refuses a vanishing normal, which could not serve as a mirror.
  if (!t || !IsStraight(line) || !Finite(line->GetLine())) {
    SetUndefined();
    return;
  }
  t->SetMirrorLine(line->GetLine());
}

GeoMirrorBisectorRelation::GeoMirrorBisectorRelation(GeoFigure* a, GeoFigure* b, GeoFigure* child)
    : a_(a), b_(b), child_(child) {}

bool GeoMirrorBisectorRelation::ParentsDefined() const { return Defined(a_) && Defined(b_); }
void GeoMirrorBisectorRelation::SetUndefined() { Undefine(child_); }

void GeoMirrorBisectorRelation::Recompute() {
  auto* t = dynamic_cast<GeoReflectionFigure*>(Fig(child_));
  GeoLine l;
  GeoPoint fallback = t ? t->Line().n : GeoPoint{};
  // The present mirror normal is the preferred fallback. The replacement by (1, 0) also covers a
  // child of the wrong type, whose fallback was left at zero; that child is rejected just below.
  if (!Finite(fallback) || DecIsNearZero(fallback.MaxAbs())) fallback.SetXY(DecimalNumber(1), DecimalNumber());
  if (!t || !Bisector(a_, b_, fallback, &l)) {
    SetUndefined();
    return;
  }
  t->SetMirrorLine(l);
}

GeoTransformLineRelation::GeoTransformLineRelation(GeoFigure* transform, GeoFigure* child)
    : transform_(transform), child_(child) {}

bool GeoTransformLineRelation::ParentsDefined() const { return AttrDefined(transform_); }
void GeoTransformLineRelation::SetUndefined() { Undefine(child_); }

void GeoTransformLineRelation::Bind() {
  const auto* t = dynamic_cast<const GeoReflectionFigure*>(Fig(transform_));
  const GeoFigure* child = Fig(child_);
  // Takes -1 when the child's normal points against the transformation's. A product of 0 or a
  // missing figure gives 1, unlike the mirror image record, where 0 gives -1.
  sign_ = t && child && GeoPointDot(child->GetLine().n, t->Line().n) < Zero() ? -1 : 1;
}

void GeoTransformLineRelation::Recompute() {
  const auto* t = dynamic_cast<const GeoReflectionFigure*>(Fig(transform_));
  if (!t) {
    SetUndefined();
    return;
  }
  // This is a copy, so turning it for the child leaves the transformation's own mirror line alone.
  // Normal and constant change sign together to keep the same line.
  GeoLine l = t->Line();
  if (sign_ != 1) {
    l.n = GeoPointScale(l.n, DecimalNumber(-1));
    l.c = l.c.UnaryMinus();
  }
  SetLine(child_, l);
}

// ---- regular polygon

GeoPolygonFromVertexRelation::GeoPolygonFromVertexRelation(GeoFigure* vertex, GeoFigure* polygon)
    : constraint_(vertex), child_(polygon) {}

// The vertex is resolved from the constraint in Bind, so this answer has no meaning before Bind
// has run.
bool GeoPolygonFromVertexRelation::ParentsDefined() const { return Defined(vertex_); }
void GeoPolygonFromVertexRelation::SetUndefined() { Undefine(child_); }
void GeoPolygonFromVertexRelation::SetChildFreedom() {
  if (GeoFigure* f = Fig(child_)) f->SetConstraintWeight(0);
}

void GeoPolygonFromVertexRelation::Bind() {
  // A constraint that is no GeoRelation56 leaves the vertex null, and ParentsDefined then answers
  // false.
  const auto* r = dynamic_cast<const GeoRelation56*>(Fig(constraint_));
  vertex_ = r ? r->OtherParent(Fig(child_)) : nullptr;
  k_ = r ? r->StoredValue() : 0;
}

void GeoPolygonFromVertexRelation::Recompute() {
  const GeoPairConstraint* polygon = Polygon(child_);
  GeoPoint v;
  if (!polygon || !IsCircular(polygon->First()) || !PositionOf(vertex_, &v)) {
    SetUndefined();
    return;
  }
  const GeoPoint c = polygon->First()->GetCurveCentre();
  // The full turn is divided into as many steps as the polygon has sides, and k_ steps are taken:
  // k_ = 2 of 6 sides gives a third of a turn. The division relies on Polygon having refused
  // counts of 0 and below.
  const DecimalNumber theta = TwoPi() * DecimalNumber(k_) / DecimalNumber(polygon->Value());
  // Here the centre stays put and the polygon's second point is moved, to the given vertex turned
  // about that centre.
  MovePosition(polygon->Second(), GeoTransformRotationAbout(theta, c).ApplyToPoint(v));
}

GeoPolygonFromTwoVerticesRelation::GeoPolygonFromTwoVerticesRelation(GeoFigure* first, GeoFigure* second,
                                                                     GeoFigure* polygon)
    : constraint1_(first), constraint2_(second), child_(polygon) {}

bool GeoPolygonFromTwoVerticesRelation::ParentsDefined() const { return Defined(vertex1_) && Defined(vertex2_); }
void GeoPolygonFromTwoVerticesRelation::SetUndefined() { Undefine(child_); }
void GeoPolygonFromTwoVerticesRelation::SetChildFreedom() {
  if (GeoFigure* f = Fig(child_)) f->SetConstraintWeight(0);
}

void GeoPolygonFromTwoVerticesRelation::Bind() {
  // Each vertex and its step number come from the same constraint, so the pairs (vertex1_, k1_)
  // and (vertex2_, k2_) must stay matched.
  const auto* r1 = dynamic_cast<const GeoRelation56*>(Fig(constraint1_));
  const auto* r2 = dynamic_cast<const GeoRelation56*>(Fig(constraint2_));
  vertex1_ = r1 ? r1->OtherParent(Fig(child_)) : nullptr;
  vertex2_ = r2 ? r2->OtherParent(Fig(child_)) : nullptr;
  k1_ = r1 ? r1->StoredValue() : 0;
  k2_ = r2 ? r2->StoredValue() : 0;
}

void GeoPolygonFromTwoVerticesRelation::Recompute() {
  const GeoPairConstraint* polygon = Polygon(child_);
  GeoPoint v1, v2;
  if (!polygon || !PositionOf(vertex1_, &v1) || !PositionOf(vertex2_, &v2)) {
    SetUndefined();
    return;
  }
  const int32_t n = polygon->Value();
  int32_t dk = k2_ - k1_;
  // Brings a backward step count into the forward range: from k1_ = 5 to k2_ = 1 with 6 sides, -4
  // becomes 2.
  if (dk < 0) dk += n;
  const DecimalNumber theta = TwoPi() * DecimalNumber(dk) / DecimalNumber(n);
  // Centre, V1 and V2 form an isosceles triangle with theta at the centre, so beta is the angle at
  // its base. Four sides and neighbouring vertices give theta = 90 and beta = 45 degrees, hence a
  // height equal to half the chord.
  const DecimalNumber beta = (Pi() - theta) * FromText("0.5");
  const GeoPoint m = GeoPointMidpoint(v1, v2);
  const GeoPoint chord = GeoPointSubtract(v2, v1);
  const DecimalNumber half = chord.Length() * FromText("0.5");
  const GeoPoint u = chord.UnitNormal();
  DecimalNumber h;
  // The tangent has no value at a quarter turn, which beta reaches when both step numbers are
  // equal; h then stays 0 and the centre falls on the midpoint. Past half a turn beta is negative,
  // and so is h, which puts the centre on the other side of the chord.
  if (!DecIsNearZero(beta - HalfPi()) && !DecIsNearZero(beta + HalfPi())) h = half * DecTan(beta);
  // The vertices run clockwise: the centre lies right of V1 to V2.
  const GeoPoint c = GeoPointSubtract(m, GeoPointScale(u, h));
  MovePosition(polygon->First(), c);
  // Uses the same rule as the one-vertex record: V1 turned by its own step number about the centre
  // gives the second point. It needs the new centre c, not the one the polygon had before.
  const DecimalNumber back = TwoPi() * DecimalNumber(k1_) / DecimalNumber(n);
  MovePosition(polygon->Second(), GeoTransformRotationAbout(back, c).ApplyToPoint(v1));
}

// ---- the owners' draggers

namespace {

template <typename T, typename... Args>
bool Build(ConstraintRecord** out, bool make, Args... args) {
  // With make false this merely reports that a record exists for the case. True does not promise
  // an object: if the allocation fails, *out is null.
  if (make && out) *out = new (std::nothrow) T(args...);
  return true;
}

GeoFigure* OtherEnd(GeoFigure* constraint, const GeoFigure* figure) {
  const auto* r = dynamic_cast<const GeoRelation*>(constraint);
  return r ? r->OtherParent(figure) : nullptr;
}

}  // namespace

bool GeoCreateTrioRelation(const GeoTripleDraggerOrder& order, ConstraintRecord** out, bool make) {
  GeoFigure* const* f = order.figures;
  // For each kind the third figure is the child. A kind without a case falls out of the switch and
  // answers false.
  switch (order.kind) {
    case GeoTripleDraggerOrder::kMidpoint:
      // The variant becomes the record's mode, where 1 means midpoint and other values mean the
      // point mirrored in the first figure.
      return Build<GeoMidpointTrioRelation>(out, make, f[0], f[1], f[2], order.variant);
    case GeoTripleDraggerOrder::kThreeFigure:
      return Build<GeoBisectorTrioRelation>(out, make, f[0], f[1], f[2]);
    case GeoTripleDraggerOrder::kTwoLine:
      // The trio's line (handed over second) mirrors the first onto the third.
      return Build<GeoMirrorTrioRelation>(out, make, f[1], f[0], f[2]);
    case GeoTripleDraggerOrder::kSided:
      return Build<GeoAngleBisectorTrioRelation>(out, make, f[0], f[1], f[2], order.signs[0], order.signs[1]);
    case GeoTripleDraggerOrder::kOwning:
      return Build<GeoTangentTrioRelation>(out, make, f[0], f[1], f[2]);
  }
  return false;
}

bool GeoCreatePolygonRelation(GeoFigure* polygon, ConstraintRecord** out, bool make) {
  const int32_t total = polygon->ConstraintTotal();
  if (total == 0) return GeoBuildFreeDragger(polygon, out, make);
  // A total of 2 is handled as one constraint and a total of 4 as two; other totals have no record
  // here.
  if (total != 2 && total != 4) return false;
  GeoFigure* first = polygon->FirstActiveDependent();
  // NextActiveDependent carries on from the call to FirstActiveDependent, so the two belong
  // together in this order.
  GeoFigure* second = first ? polygon->NextActiveDependent() : nullptr;
  if (!first) return false;
  const int32_t code = first->ConstraintCode();
  if (total == 2) {
    // A lone constraint of code 33 still gets the free dragger; a lone 34 supplies a vertex to
    // compute from.
    if (code == 33) return GeoBuildFreeDragger(polygon, out, make);
    return code == 34 ? Build<GeoPolygonFromVertexRelation>(out, make, first, polygon) : false;
  }
  if (!second) return false;
  // With 33 in front, the second constraint is the one that supplies the vertex; with 34 in front,
  // both are taken as vertices. Just the first one's code is compared, so the order of the
  // constraints matters.
  if (code == 33) return Build<GeoPolygonFromVertexRelation>(out, make, second, polygon);
  if (code == 34) return Build<GeoPolygonFromTwoVerticesRelation>(out, make, first, second, polygon);
  return false;
}

bool GeoCreateTransformRelation(GeoFigure* transform, ConstraintRecord** out, bool make) {
  const int32_t total = transform->ConstraintTotal();
  if (total == 0) return GeoBuildFreeDragger(transform, out, make);
  GeoFigure* first = transform->FirstActiveDependent();
  GeoFigure* second = first ? transform->NextActiveDependent() : nullptr;
  if (!first) return false;
  const uint32_t type = transform->TypeCode();
  if (total == 2) {
    const auto* r = dynamic_cast<const GeoRelation*>(first);
    if (!r || r->ConstraintCode() != 26) return false;
    // The parameter figure is read as the relation's second parent, not through OtherParent, so
    // this relies on the transformation not being that second parent.
    GeoFigure* from = r->SecondParent();
    // The transformation's type decides what the figure means: a centre for 24 and 25, a vector
    // for 22, a mirror line for 23.
    if (type == 24 || type == 25) return Build<GeoTransformCenterRelation>(out, make, from, transform);
    if (type == 22) return Build<GeoTranslationVectorRelation>(out, make, from, transform);
    if (type == 23) return Build<GeoMirrorLineRelation>(out, make, from, transform);
    return false;
  }
  if (total != 4 || type != 23 || !second) return false;
  // Accepts a constraint of code 25 whose other end has type 7. Both constraints must pass before
  // a mirror is built from two points.
  const auto pointOther = [transform](GeoFigure* f) {
    const auto* r = dynamic_cast<const GeoRelation*>(f);
    const GeoFigure* other = r ? r->OtherParent(transform) : nullptr;
    return r && r->ConstraintCode() == 25 && other && other->TypeCode() == 7;
  };
  if (!pointOther(first) || !pointOther(second)) return false;
  const auto* pair = dynamic_cast<const GeoRelation40*>(first);
  GeoFigure* a = OtherEnd(first, transform);
  GeoFigure* b = OtherEnd(second, transform);
  // The stored value of the first constraint decides which point leads; 0, or a relation of
  // another class, swaps them. The order is kept because the record passes the points to the
  // bisector as first and second.
  if (pair && pair->StoredValue() != 0) return Build<GeoMirrorBisectorRelation>(out, make, a, b, transform);
  return Build<GeoMirrorBisectorRelation>(out, make, b, a, transform);
}
