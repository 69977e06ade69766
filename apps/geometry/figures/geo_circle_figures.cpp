// The circular figures: values, stored records, drawing, picking, handles,
// the arc's angles, parameter, samples and measures, images under
// transformations and the choice of their dragger.
#include "apps/geometry/figures/geo_circle_figures.h"

#include <new>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure_helpers.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/relations/geo_circle_relations.h"

using geofig::Pt;

namespace {

constexpr int kMsgCircle = 704;
constexpr int kMsgSnapToCircle = 1239;
constexpr int kMsgSnapToArc = 1240;
constexpr uint16_t kAttrCircleMark = 0x0002;  // attribute bit 1

// Packs the centre into a and b and the radius into c, the layout every circular figure keeps;
// this is why GetC() reads as the radius throughout.
GeoCurveRecord CircleRecord(const GeoPoint& centre, const DecimalNumber& r) {
  GeoCurveRecord rec;
  rec.kind = GeoCurveRecord::kCircle;
  rec.a = centre.x;
  rec.b = centre.y;
  rec.c = r;
  return rec;
}

// A null figure counts as the default point, so a circle can be built on null parents without
// being dereferenced.
GeoPoint PositionOf(const GeoFigure* f) { return f ? f->GetPosition() : GeoPoint{}; }

// A translation, reflection, rotation or dilation (the transformation
// figures that rebuild themselves from parameters).
bool IsParametricTransformation(const GeoFigure* t) {
  // The cast yields null both for a null figure and for one of another class, so callers may pass
  // t here before they have checked it.
  const auto* figure = dynamic_cast<const GeoTransformFigure*>(t);
  return figure && figure->IsParametric();
}

}  // namespace

// ---- GeoFreeCircleFigure

GeoFreeCircleFigure::GeoFreeCircleFigure() : GeoFreeCircleFigure(GeoPoint{}, DecimalNumber(1)) {}

GeoFreeCircleFigure::GeoFreeCircleFigure(const GeoPoint& centre, const DecimalNumber& radius) {
  InitValue(CircleRecord(centre, radius));
  SetAttributeBits(kGeoAttrLabelShown, true);
  SetAttributeBits(kGeoAttrConstrained, false);
}

uint32_t GeoFreeCircleFigure::DisplayCode() const { return (Attributes() & kAttrCircleMark) ? 10 : 5; }

// Copies the value alone. The result is null when memory runs out.
GeoFreeCircleFigure* GeoFreeCircleFigure::CreateFreeCircle() const {
  auto* copy = new (std::nothrow) GeoFreeCircleFigure();
  if (copy) copy->SetValue(Value());
  return copy;
}

// The mapped radius decides validity: a negative one marks the image invalid, while zero still
// passes.
GeoFigure* GeoFreeCircleFigure::CreateImage(const GeoTransform& t) const {
  auto* image = new (std::nothrow) GeoFreeCircleFigure();
  if (image) {
    image->SetValue(Value().Transformed(t));
    image->SetValid(!(image->Value().c < DecimalNumber()));
  }
  return image;
}

// A figure that already has a clone answers with it, so a second request during the same copy does
// not produce a duplicate.
GeoFigure* GeoFreeCircleFigure::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  return AdoptClone(CreateFreeCircle(), list);
}

bool GeoFreeCircleFigure::CreateDragger(ConstraintRecord** out, bool make) {
  return GeoCreateCircularRelation(this, out, make);
}

void GeoFreeCircleFigure::CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t /*flag*/) {
  GeoTransform record;
  if (!document || !t || !t->TransformRecord(&record)) return;
  GeoFigure* image = nullptr;
  // Only under these mappings is the image kept as a circle. A general one can stretch it into an
  // ellipse, so the circle is first turned into a conic and that conic is carried through the
  // record.
  if (IsParametricTransformation(t)) {
    image = CreateImage(record);
  } else {
    image = new (std::nothrow)
        GeoConicFigure(GeoConicFigure::CarriedThrough(GetCurveRecord().ToConic(), record));
  }
  if (!image) return;
  // Holds a reference to the new image while it is styled, added and joined.
  const ShortRef keep(image);
  image->CopyStyleFrom(*this);
  document->Store().AddFigure(image);
  // The image is joined to its source and transformation only after the store has received it.
  document->Store().JoinImage(t, this, image);
}

void GeoFreeCircleFigure::TransformInto(GeoFigure* target, const GeoTransform& t, int32_t inverse,
                                        int32_t /*mode*/) {
  if (!target) return;
  // A nonzero inverse maps backwards, so the same record serves both directions.
  const GeoTransform used = inverse != 0 ? t.Inverted() : t;
  // Conics are singled out by type code before the curve path, because they take a whole conic and
  // not a centre and radius. A target with this code that fails the cast is left unchanged.
  if (target->TypeCode() == GeoConicFigure::kType) {
    if (auto* conic = dynamic_cast<GeoConicFigure*>(target)) {
      conic->SetConic(GeoConicFigure::CarriedThrough(GetCurveRecord().ToConic(), used));
    }
    return;
  }
  // A target that is not a curve is left as it is.
  GeoCurveFigure* curve = target->AsCurve();
  if (!curve) return;
  const GeoCurveRecord image = Value().Transformed(used);
  curve->SetCircleValue(image.a, image.b, image.c);
}

// The arc inherits this, so its bounds are those of its whole circle. For centre (3, 4) and radius
// 2 the corners are (1, 2) and (5, 6).
bool GeoFreeCircleFigure::GetBounds(GeoRect& rect, int32_t /*flag*/) const {
  const GeoPoint c = GetPosition();
  const DecimalNumber r = GetC();
  rect.SetFromCorners(Pt(c.x - r, c.y - r), Pt(c.x + r, c.y + r));
  return true;
}

void GeoFreeCircleFigure::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  const GeoPoint c = GetPosition();
  const DecimalNumber r = GetC();
  {
    // The scope covers the disc alone: the braces end it before the label is drawn.
    const geofig::WidthScope width(canvas, *this);
    // The disc's colour argument reads, on the one-bit screen, as "filled or
    // not": the screen's circle operation draws the rim with the figure's
    // width and fills it only for a shaded circle (flags bit 3).
    canvas.DrawDisc(c, r, (Flags() & kGeoFlagShaded) != 0);
  }
  // The label is anchored halfway between the centre and the rim along y: with centre (0, 0) and
  // radius 4, at (0, 2).
  if (LabelShown()) canvas.DrawLabel(Pt(c.x, c.y + DecDivideInt(r, 2)), GetLabel().Text(), kGeoLabelAbove, 0);
}

int32_t GeoFreeCircleFigure::HitTest(const GeoRect& hitRect, int32_t /*flag*/) const {
  if (!IsDefined() || !IsVisible()) return 0;
  return hitRect.MeetsCircle(GetCurveRecord()) ? 1 : 0;
}

// Puts four icons on the rim along the diagonals. The factor is the square root of one half, so
// that equal x and y offsets give a distance of r: for r = 10 each is about 7.07, and 7.07 squared
// twice adds up to 100.
void GeoFreeCircleFigure::DrawMark(GeoViewTransform& canvas, int32_t mode) {
  const GeoPoint c = GetPosition();
  const DecimalNumber s = DecMultiplySpecial(GetC(), geofig::Constant("0.7071067811865475244"));
  const DecimalNumber ns = DecNegated(s);
  const GeoPoint offsets[4] = {Pt(s, s), Pt(ns, ns), Pt(s, ns), Pt(ns, s)};
  for (const GeoPoint& d : offsets) canvas.DrawIconAt(GeoPointAdd(c, d), mode, 3);
}

MbString GeoFreeCircleFigure::NameText() const { return geofig::Message(kMsgCircle); }
MbString GeoFreeCircleFigure::SnapText() const { return geofig::Message(kMsgSnapToCircle); }

// The parameter counts turns from the positive x direction: with centre (0, 0) and radius 2, t =
// 0.25 gives (0, 2). The arc converts its own parameter to turns and then ends up here.
GeoPoint GeoFreeCircleFigure::PointAt(const DecimalNumber& t) const {
  const DecimalNumber angle = DecMultiplySpecial(geofig::TwoPi(), t);
  const DecimalNumber r = GetC();
  return GeoPointAdd(GetPosition(), Pt(DecMultiplySpecial(r, DecCosFinite(angle)),
                                       DecMultiplySpecial(r, DecSinFinite(angle))));
}

// Scales the unit direction from the centre to p by the radius. With centre (1, 1), radius 10 and
// p = (4, 5), the offset (3, 4) becomes (0.6, 0.8), then (6, 8), and the result is (7, 9).
GeoPoint GeoFreeCircleFigure::PointToward(const GeoPoint& p) const {
  GeoPoint d = GeoPointSubtract(p, GetPosition());
  d.MakeUnit();
  return GeoPointAdd(GetPosition(), GeoPointScale(d, GetC()));
}

DecimalNumber GeoFreeCircleFigure::TurnsOf(const GeoPoint& p) const {
  DecimalNumber t = DecDivideSafe(GeoDirectionAngle(GeoPointSubtract(p, GetPosition())), geofig::TwoPi());
  // Negative angles are lifted by one turn: a direction of -pi/2 gives -0.25 and becomes 0.75.
  // ArcParameter relies on receiving turns that are not negative.
  if (t < DecimalNumber()) t = t + DecimalNumber(1);
  if (t > DecimalNumber(1)) t = t - DecimalNumber(1);
  return t;
}

// The point and the parameter both come from the direction of p, so they describe the same place
// on the circle. Pass null for t when only the point is wanted.
GeoPoint GeoFreeCircleFigure::NearestPoint(const GeoPoint& p, DecimalNumber* t) const {
  if (t) *t = TurnsOf(p);
  return PointToward(p);
}

DecimalNumber GeoFreeCircleFigure::Area() const {
  const DecimalNumber r = GetC();
  return DecMultiplySpecial(DecMultiplySpecial(geofig::Pi(), r), r);
}

DecimalNumber GeoFreeCircleFigure::Circumference() const { return DecMultiplySpecial(geofig::TwoPi(), GetC()); }

// ---- GeoCircleFigure

GeoCircleFigure::GeoCircleFigure(GeoPointFigure* centre, GeoPointFigure* rim) : centre_(centre), rim_(rim) {
  // The base constructor has already set up a unit circle; this replaces it with the value taken
  // from the points' present positions. Centre (1, 2) and rim (4, 6) give radius 5. No relations
  // are made here, as that is left to LinkToParents.
  const GeoPoint c = PositionOf(centre);
  SetCircleValue(c.x, c.y, GeoPointDistance(c, PositionOf(rim)));
  SetAttributeBits(kGeoAttrConstrained, false);
}

// The relations are let go before the points they were built on.
GeoCircleFigure::~GeoCircleFigure() {
  rimRelation_.Release();
  centreRelation_.Release();
  rim_.Release();
  centre_.Release();
}

// The accessors cast without a check, so each slot must only ever be filled with an object of the
// matching class. The constructor and LoadParents do this through typed pointers.
GeoPointFigure* GeoCircleFigure::Centre() const { return static_cast<GeoPointFigure*>(centre_.Get()); }
GeoPointFigure* GeoCircleFigure::Rim() const { return static_cast<GeoPointFigure*>(rim_.Get()); }
GeoRelation* GeoCircleFigure::CentreRelation() const { return static_cast<GeoRelation*>(centreRelation_.Get()); }
GeoRelation* GeoCircleFigure::RimRelation() const { return static_cast<GeoRelation*>(rimRelation_.Get()); }

// A relation set here fills the slot, so LinkToParents will not create its own rim relation.
void GeoCircleFigure::SetRimRelation(GeoRelation* relation) { rimRelation_ = relation; }

// The order of these writes is the stored format. LoadParents must read the slots in the same
// order, and the arc appends its own after them.
void GeoCircleFigure::Save(DataStream& stream) {
  GeoCurveFigure::Save(stream);
  stream.WriteObject(Centre());
  stream.WriteObject(Rim());
  stream.WriteObject(CentreRelation());
  stream.WriteObject(RimRelation());
}

// Reads everything into locals and assigns only once all four slots have been accepted, so a
// failed read leaves the members untouched. It reports success so that the arc knows whether it
// may go on reading.
bool GeoCircleFigure::LoadParents(DataStream& stream) {
  GeoPointFigure *centre = nullptr, *rim = nullptr;
  GeoRelation *centreRelation = nullptr, *rimRelation = nullptr;
  if (!geofig::ReadSlot(stream, &centre, true) || !geofig::ReadSlot(stream, &rim, true) ||
      !geofig::ReadOwnRelation(stream, this, {centre, rim}, &centreRelation) ||
      !geofig::ReadOwnRelation(stream, this, {centre, rim}, &rimRelation)) {
    return false;
  }
  centre_ = centre;
  rim_ = rim;
  centreRelation_ = centreRelation;
  rimRelation_ = rimRelation;
  return true;
}

void GeoCircleFigure::Load(DataStream& stream) {
  GeoCurveFigure::Load(stream);
  if (stream.Failed()) return;
  LoadParents(stream);
}

// Deletion passes down from the points: a mark on either one is enough to mark the circle, which
// cannot stand without both.
void GeoCircleFigure::PropagateDeleteMark() {
  const GeoFigure* c = Centre();
  const GeoFigure* r = Rim();
  if ((c && c->HasDeleteMark()) || (r && r->HasDeleteMark())) SetStateBits(kGeoStateDeleteMark, true);
}

// Deletion also passes upwards, but only as a request. A circle that is staying withdraws it again
// in KeepParents, so for a point shared by a deleted and a surviving circle this pass has to run
// before that one.
void GeoCircleFigure::RequestParentsDelete() {
  if (!HasDeleteMark()) return;
  geofig::Mark(Centre(), kGeoStateDeleteRequest, true);
  geofig::Mark(Rim(), kGeoStateDeleteRequest, true);
}

void GeoCircleFigure::KeepParents() {
  if (HasDeleteMark()) return;
  geofig::Mark(Centre(), kGeoStateDeleteRequest, false);
  geofig::Mark(Rim(), kGeoStateDeleteRequest, false);
}

// Drops the relations but keeps the points. The emptied slots let LinkToParents build the
// relations again.
void GeoCircleFigure::Unlink() {
  rimRelation_.Release();
  centreRelation_.Release();
}

void GeoCircleFigure::ClearHelpersDeleteRequest() {
  geofig::Mark(RimRelation(), kGeoStateDeleteRequest, false);
  geofig::Mark(CentreRelation(), kGeoStateDeleteRequest, false);
}

GeoCircleFigure* GeoCircleFigure::CreateCircle(GeoPointFigure* centre, GeoPointFigure* rim) const {
  return new (std::nothrow) GeoCircleFigure(centre, rim);
}

GeoFigure* GeoCircleFigure::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  // Cloning recurses through the parents, which may have parents of their own; the guard stops a
  // chain that grows too deep.
  GeoParentDepthGuard depth;
  if (!depth.Ok() || !Centre() || !Rim()) return nullptr;
  // The points are cloned first because the new circle takes its value from them. A point shared
  // with another figure that was already cloned returns its existing copy through the clone link.
  auto* centre = dynamic_cast<GeoPointFigure*>(Centre()->CloneInto(list));
  auto* rim = dynamic_cast<GeoPointFigure*>(Rim()->CloneInto(list));
  if (!centre || !rim) return nullptr;
  return AdoptClone(CreateCircle(centre, rim), list);
}

void GeoCircleFigure::LinkToParents(GeoDocument* document) {
  if (!document || !Centre() || !Rim()) return;
  // Each relation is made only when its slot is empty, so calling this again, or after loading,
  // adds no second one. A failed allocation leaves the slot empty and nothing reaches the store.
  if (!rimRelation_) {
    rimRelation_ = new (std::nothrow) GeoRelation27(Rim(), this);
    if (rimRelation_) document->Store().AddObject(RimRelation());
  }
  if (!centreRelation_) {
    centreRelation_ = new (std::nothrow) GeoRelation37(Centre(), this);
    if (centreRelation_) document->Store().AddObject(CentreRelation());
  }
}

// Maps the two points and not the value: the constructor then derives the radius from the distance
// between the images. The result is therefore a circle under a general transformation too, unlike
// the free circle's conic.
void GeoCircleFigure::CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t /*flag*/) {
  if (!document || !Centre() || !Rim()) return;
  auto* centre = dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, Centre()));
  auto* rim = dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, Rim()));
  if (!centre || !rim) return;
  GeoCircleFigure* image = CreateCircle(centre, rim);
  if (!image) return;
  image->CopyStyleFrom(*this);
  document->Store().AddFigure(image);
}

// Selecting the circle also marks its points for copying, since CloneInto cannot make a circle
// without them.
void GeoCircleFigure::PropagateSelection() {
  if (!IsSelected()) return;
  if (GeoPointFigure* c = Centre()) c->SetAttributeBits(kGeoAttrCopyMark, true);
  if (GeoPointFigure* r = Rim()) r->SetAttributeBits(kGeoAttrCopyMark, true);
}

// Answers only for the point that lies on the curve. The centre gives false here, although
// ParentAt does list it.
bool GeoCircleFigure::HasParent(const GeoFigure* figure) const { return figure && figure == Rim(); }

// Clears the points' links as well, because CloneInto clones them along with the circle; a link
// left behind would make the next copy return the old clone.
void GeoCircleFigure::ClearCloneLink() {
  GeoFigure::ClearCloneLink();
  if (GeoPointFigure* c = Centre()) c->ClearCloneLink();
  if (GeoPointFigure* r = Rim()) r->ClearCloneLink();
}

// Index 0 is the centre and 1 the rim point, which for an arc is the start. The arc adds its end
// as index 2, and null is returned for other indices.
GeoFigure* GeoCircleFigure::ParentAt(int32_t index) const {
  if (index == 0) return Centre();
  if (index == 1) return Rim();
  return nullptr;
}

// ---- GeoArcFigure

GeoArcFigure::GeoArcFigure(GeoPointFigure* start, GeoPointFigure* end, GeoPointFigure* centre)
    : GeoCircleFigure(centre, start), end_(end) {}

GeoArcFigure::~GeoArcFigure() {
  spare_.Release();
  endRelation_.Release();
  end_.Release();
}

GeoPointFigure* GeoArcFigure::End() const { return static_cast<GeoPointFigure*>(end_.Get()); }
GeoRelation* GeoArcFigure::EndRelation() const { return static_cast<GeoRelation*>(endRelation_.Get()); }

void GeoArcFigure::Save(DataStream& stream) {
  GeoCircleFigure::Save(stream);
  stream.WriteObject(End());
  stream.WriteObject(EndRelation());
}

void GeoArcFigure::Load(DataStream& stream) {
  // Calls the curve's Load and then LoadParents directly, because the circle's Load does not
  // report whether the parents were read. Reading on after a failure would take the end from the
  // wrong place in the stream.
  GeoCurveFigure::Load(stream);
  if (stream.Failed() || !LoadParents(stream)) return;
  GeoPointFigure* end = nullptr;
  GeoRelation* endRelation = nullptr;
  if (!geofig::ReadSlot(stream, &end, true) || !geofig::ReadOwnRelation(stream, this, {end}, &endRelation)) return;
  end_ = end;
  endRelation_ = endRelation;
}

bool GeoArcFigure::IsDefined() const {
  // The points' own definedness may depend on further parents, so the guard limits this recursion;
  // a chain that is too deep counts as undefined.
  GeoParentDepthGuard depth;
  const GeoFigure* s = Start();
  const GeoFigure* e = End();
  return depth.Ok() && GeoFigure::IsDefined() && s && e && s->IsDefined() && e->IsDefined();
}

void GeoArcFigure::PropagateDeleteMark() {
  GeoCircleFigure::PropagateDeleteMark();
  if (End() && End()->HasDeleteMark()) SetStateBits(kGeoStateDeleteMark, true);
}

void GeoArcFigure::RequestParentsDelete() {
  if (!HasDeleteMark()) return;
  GeoCircleFigure::RequestParentsDelete();
  geofig::Mark(End(), kGeoStateDeleteRequest, true);
}

void GeoArcFigure::KeepParents() {
  if (HasDeleteMark()) return;
  GeoCircleFigure::KeepParents();
  geofig::Mark(End(), kGeoStateDeleteRequest, false);
}

// Once the slot is empty, RebuildHelpers can create the end relation again.
void GeoArcFigure::Unlink() {
  GeoCircleFigure::Unlink();
  endRelation_.Release();
}

// Restores only the end relation, of the same class the circle uses for the start as its rim
// point. An existing one is kept, so repeated calls are harmless.
void GeoArcFigure::RebuildHelpers(GeoDocument* document) {
  if (!document || endRelation_ || !End()) return;
  endRelation_ = new (std::nothrow) GeoRelation27(End(), this);
  if (endRelation_) document->Store().AddObject(EndRelation());
}

void GeoArcFigure::ClearHelpersDeleteRequest() {
  GeoCircleFigure::ClearHelpersDeleteRequest();
  geofig::Mark(EndRelation(), kGeoStateDeleteRequest, false);
}

// Takes the centre last, whereas CreateCircle takes it first; all three share one type, so the
// compiler will not notice a mix-up.
GeoArcFigure* GeoArcFigure::CreateArc(GeoPointFigure* start, GeoPointFigure* end, GeoPointFigure* centre) const {
  return new (std::nothrow) GeoArcFigure(start, end, centre);
}

GeoFigure* GeoArcFigure::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  GeoParentDepthGuard depth;
  if (!depth.Ok() || !Start() || !End() || !Centre()) return nullptr;
  auto* start = dynamic_cast<GeoPointFigure*>(Start()->CloneInto(list));
  auto* end = dynamic_cast<GeoPointFigure*>(End()->CloneInto(list));
  auto* centre = dynamic_cast<GeoPointFigure*>(Centre()->CloneInto(list));
  if (!start || !end || !centre) return nullptr;
  return AdoptClone(CreateArc(start, end, centre), list);
}

// The circle's part links the start and the centre, then the end follows, so the store receives
// the relations in that order.
void GeoArcFigure::LinkToParents(GeoDocument* document) {
  GeoCircleFigure::LinkToParents(document);
  RebuildHelpers(document);
}

// Mirroring the quarter arc from (1, 0) to (0, 1) in the x axis puts the end at (0, -1).
// Counter-clockwise from (1, 0) to there would be three quarters of a turn; with the points
// exchanged, the run from (0, -1) to (1, 0) is a quarter again.
void GeoArcFigure::CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t /*flag*/) {
  GeoTransform record;
  // The kind is tested before the record is fetched, which also keeps a null t from being
  // dereferenced.
  if (!document || !IsParametricTransformation(t) || !t->TransformRecord(&record)) return;
  if (!Start() || !End() || !Centre()) return;
  auto* start = dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, Start()));
  auto* end = dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, End()));
  auto* centre = dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, Centre()));
  if (!start || !end || !centre) return;
  // A reflection turns the orientation: the image runs from the image of
  // the end, so that it stays counter-clockwise.
  GeoArcFigure* image = record.Determinant() > DecimalNumber() ? CreateArc(start, end, centre)
                                                               : CreateArc(end, start, centre);
  if (!image) return;
  image->CopyStyleFrom(*this);
  document->Store().AddFigure(image);
}

// Compares the parent points by identity, not by position. Their order counts: with start and end
// exchanged, the arc is the other part of the circle.
bool GeoArcFigure::IsSameAs(const GeoFigure* other) const {
  const auto* arc = dynamic_cast<const GeoArcFigure*>(other);
  return arc && arc->TypeCode() == TypeCode() && arc->Centre() == Centre() && arc->Start() == Start() &&
         arc->End() == End();
}

// Measures both directions from the centre held in the value. A start at 3 pi/2 with an end at
// pi/2 becomes -pi/2, giving a sweep of pi across the positive x axis.
void GeoArcFigure::Angles(DecimalNumber* start, DecimalNumber* end) const {
  const GeoPoint c = GetPosition();
  *start = GeoDirectionAngle(GeoPointSubtract(PositionOf(Start()), c));
  *end = GeoDirectionAngle(GeoPointSubtract(PositionOf(End()), c));
  // One subtraction is enough because the two directions lie within one turn of each other. Equal
  // angles are left alone, so coinciding ends give a sweep of zero and not a full circle.
  if (*start > *end) *start = *start - geofig::TwoPi();
}

DecimalNumber GeoArcFigure::Sweep() const {
  DecimalNumber s, e;
  Angles(&s, &e);
  return e - s;
}

DecimalNumber GeoArcFigure::Length() const { return DecMultiplySpecial(GetC(), Sweep()); }

// Sector minus triangle, r * r * (theta - sin theta) / 2. A half circle of radius 2 gives 4 * pi /
// 2, about 6.28. Beyond half a turn the sine is negative, so the triangle is added instead.
DecimalNumber GeoArcFigure::SegmentArea() const {
  const DecimalNumber r = GetC();
  const DecimalNumber theta = DecDivideSafe(Length(), r);
  return DecDivideInt(DecMultiplySpecial(DecMultiplySpecial(r, r), theta - DecSinFinite(theta)), 2);
}

// The canvas is only tested for null and chooses the density: a 90 degree arc gets 181 points with
// one and 10 without.
int32_t GeoArcFigure::SampleCount(const GeoViewTransform* canvas) const {
  const int32_t d = DecToInt(DecRadiansToDegrees(Sweep()));
  return canvas ? 2 * d + 1 : d / 10 + 1;
}

void GeoArcFigure::Sample(GeoPoint* points, int32_t n, bool reverse) const {
  if (!points || n < 2) return;
  const GeoPoint c = GetPosition();
  // There are n - 1 steps between n points, so the first falls on the start and the last on the
  // end: three points on a quarter arc are 45 degrees apart.
  const DecimalNumber step = DecDivideSafe(Sweep(), DecimalNumber(n - 1));
  const DecimalNumber cs = DecCosFinite(step), sn = DecSinFinite(step);
  GeoPoint d = GeoPointSubtract(PositionOf(Start()), c);
  for (int32_t i = 0; i < n; ++i) {
    // Reverse changes only the slot written; the walk itself still goes from start to end.
    points[reverse ? n - 1 - i : i] = GeoPointAdd(c, d);
    // Turns the offset by one step with a fixed rotation, so sine and cosine are computed just
    // once. Each point builds on the previous one, and rounding accumulates along the arc.
    d = Pt(DecMultiplySpecial(d.x, cs) - DecMultiplySpecial(d.y, sn),
           DecMultiplySpecial(d.x, sn) + DecMultiplySpecial(d.y, cs));
  }
}

DecimalNumber GeoArcFigure::ArcParameter(DecimalNumber u) const {
  DecimalNumber s, e;
  Angles(&s, &e);
  const DecimalNumber S = DecDivideSafe(s, geofig::TwoPi()), E = DecDivideSafe(e, geofig::TwoPi());
  if (S < DecimalNumber() && u > S + DecimalNumber(1)) u = u - DecimalNumber(1);
  // Without a sweep there is no span to divide by, so S itself is returned.
  if (DecIsNearZero(E - S)) return S;
  return DecDivideSafe(u - S, E - S);
}

// Runs ArcParameter's mapping backwards. For S = -0.25 and E = 0.25, t = 0.25 gives -0.125, lifted
// to 0.875. The qualified call at the end is needed: a plain PointAt would dispatch back to this
// method.
GeoPoint GeoArcFigure::PointAt(const DecimalNumber& t) const {
  DecimalNumber s, e;
  Angles(&s, &e);
  const DecimalNumber S = DecDivideSafe(s, geofig::TwoPi()), E = DecDivideSafe(e, geofig::TwoPi());
  DecimalNumber u = S + DecMultiplySpecial(t, E - S);
  if (u < DecimalNumber()) u = u + DecimalNumber(1);
  return GeoFreeCircleFigure::PointAt(u);
}

// The point is taken on the full circle and is not clamped to the arc; a parameter outside 0 to 1
// tells the caller that it lies beyond the ends.
GeoPoint GeoArcFigure::NearestPoint(const GeoPoint& p, DecimalNumber* t) const {
  if (t) *t = ArcParameter(TurnsOf(p));
  return PointToward(p);
}

void GeoArcFigure::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  DecimalNumber s, e;
  Angles(&s, &e);
  // Angles that are not finite never reach the canvas; the arc is left out, while the label is
  // still attempted.
  if (geofig::Finite(s) && geofig::Finite(e)) {
    const geofig::WidthScope width(canvas, *this);
    canvas.DrawArc(GetPosition(), GetC(), s, e);
  }
  if (!LabelShown()) return;
  const GeoPoint p = PointAt(geofig::Half());
  // The label's side follows the direction from the centre to the arc's middle, turned on by pi/8:
  // a middle straight above the centre is looked up as 112.5 degrees, not 90.
  const DecimalNumber angle =
      GeoDirectionAngle(GeoPointSubtract(p, GetPosition())) + DecDivideSafe(DecPi(), DecimalNumber(8));
  canvas.DrawLabel(p, GetLabel().Text(), GeoViewTransform::LabelPositionForAngle(angle), 2);
}

int32_t GeoArcFigure::HitTest(const GeoRect& hitRect, int32_t /*flag*/) const {
  if (!IsDefined() || !IsVisible()) return 0;
  // The whole circle is tested first, and only a rectangle that meets it is worth the angle work
  // below.
  if (!hitRect.MeetsCircle(GetCurveRecord())) return 0;
  const GeoPoint m = GeoPointMidpoint(Pt(hitRect.xmin, hitRect.ymin), Pt(hitRect.xmax, hitRect.ymax));
  DecimalNumber t;
  NearestPoint(m, &t);
  // On an arc from 0 to 90 degrees, a rectangle centred at 45 degrees gives t = 0.5 and hits,
  // while one at 180 degrees gives 2 and misses. The bounds are strict, so t of exactly 0 or 1 is
  // no hit.
  return t > DecimalNumber() && t < DecimalNumber(1) ? 1 : 0;
}

void GeoArcFigure::PropagateSelection() {
  GeoCircleFigure::PropagateSelection();
  if (!IsSelected()) return;
  if (GeoPointFigure* e = End()) e->SetAttributeBits(kGeoAttrCopyMark, true);
}

// Marks the arc at one and two thirds of its sweep, since the circle's four diagonal places may
// not lie on the arc.
void GeoArcFigure::DrawMark(GeoViewTransform& canvas, int32_t mode) {
  canvas.DrawIconAt(PointAt(DecIntDivide(1, DecimalNumber(3))), mode, 3);
  canvas.DrawIconAt(PointAt(DecIntDivide(2, DecimalNumber(3))), mode, 3);
}

// Joins the labels of start and end, so points A and B give AB. The centre is left out, and a
// missing point is skipped.
MbString GeoArcFigure::NameText() const {
  MbString text;
  if (const GeoPointFigure* s = Start()) text.Append(s->GetLabel());
  if (const GeoPointFigure* e = End()) text.Append(e->GetLabel());
  return text;
}

MbString GeoArcFigure::SnapText() const {
  MbString text = geofig::Message(kMsgSnapToArc);
  text.Append(NameText());
  return text;
}

// As with the circle, only the points on the curve count; the centre does not.
bool GeoArcFigure::HasParent(const GeoFigure* figure) const {
  return figure && (figure == Start() || figure == End());
}

void GeoArcFigure::ClearCloneLink() {
  GeoCircleFigure::ClearCloneLink();
  if (GeoPointFigure* e = End()) e->ClearCloneLink();
}

GeoFigure* GeoArcFigure::ParentAt(int32_t index) const {
  if (index == 2) return End();
  return GeoCircleFigure::ParentAt(index);
}
