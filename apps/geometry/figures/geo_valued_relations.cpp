// The valued relations: their values, the orientation bits of two straight
// figures, the joined pair and its lookup, the parameter relation with its
// bounds, and the making of incidence relations.
#include "apps/geometry/figures/geo_valued_relations.h"

#include <algorithm>
#include <new>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_figure_helpers.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/math/geo_angle.h"
#include "apps/geometry/math/geo_construct.h"
#include "ui/data_stream.h"

using geofig::Pt;

namespace {

// IsDefined on a parent may ask that parent's own parents in turn, so the guard limits the depth.
// Past the limit the relation counts as undefined.
bool BothDefined(const GeoRelation& r) {
  GeoParentDepthGuard depth;
  const GeoFigure* a = r.FirstParent();
  const GeoFigure* b = r.SecondParent();
  return depth.Ok() && a && b && a->IsDefined() && b->IsDefined();
}

// The point a straight figure gives through its third added operation: the
// foot from the origin for a line, the middle of the two points otherwise.
GeoPoint ReferenceOf(const GeoFigure* f) {
  // A null figure fails the cast as well and ends at the default point.
  const auto* line = dynamic_cast<const GeoLineFigure*>(f);
  return line ? line->ReferencePoint() : (f ? f->GetPosition() : GeoPoint{});
}

bool LineLike(uint32_t display) { return display == 6 || display == 10; }

}  // namespace

// ---- type 29

GeoRelation29::GeoRelation29(GeoFigure* first, GeoFigure* second, const DecimalNumber& value)
    : GeoRelationOf(first, second), value_(value) {
  // Two figures of kind 9 weigh 2; any other pair, or a missing parent, weighs 1.
  const bool straight = first && second && first->KindCode() == 9 && second->KindCode() == 9;
  SetConstraintWeight(straight ? 2 : 1);
}

bool GeoRelation29::IsDefined() const { return BothDefined(*this); }

void GeoRelation29::SetValue(const DecimalNumber& value) {
  value_ = value;
  SetStateBits(kGeoStateGeometrySet, true);
}

GeoRelation* GeoRelation29::CreateCopy(GeoFigure* first, GeoFigure* second) const {
  return new (std::nothrow) GeoRelation29(first, second, value_);
}

// Measures the figures as they stand now and leaves value_ alone. Pairs other than points and
// lines, or a missing parent, give zero.
DecimalNumber GeoRelation29::ComputeRelationValue() const {
  const GeoFigure* a = FirstParent();
  const GeoFigure* b = SecondParent();
  if (!a || !b) return DecimalNumber();
  const uint32_t da = a->DisplayCode(), db = b->DisplayCode();
  if (da == 7 && db == 7) return GeoPointDistance(a->GetPosition(), b->GetPosition());
  // The line's value at a point is signed, so the absolute value drops the side. It is a distance
  // when the normal has length 1: 0.6x + 0.8y - 2 at (5, 5) gives 3 + 4 - 2 = 5.
  if (da == 7 && LineLike(db)) return DecAbs(GeoLineValueAt(a->GetPosition(), b->GetLine()));
  if (LineLike(da) && db == 7) return DecAbs(GeoLineValueAt(b->GetPosition(), a->GetLine()));
  // For two line figures these are the feet from the origin, which gives the gap between
  // parallels: y = 1 and y = 4 have feet (0, 1) and (0, 4), so 3.
  if (LineLike(da) && LineLike(db)) return GeoPointDistance(ReferenceOf(a), ReferenceOf(b));
  return DecimalNumber();
}

void GeoRelation29::SaveOwn(DataStream& stream) { stream.WriteNumber(value_); }
void GeoRelation29::LoadOwn(DataStream& stream) { stream.ReadNumber(&value_); }

// ---- type 33

GeoRelation33::GeoRelation33(GeoFigure* first, GeoFigure* second, const DecimalNumber& value)
    : GeoRelationOf(first, second), value_(value), orientation_(ComputeOrientationBits(first, second)) {}

bool GeoRelation33::IsDefined() const { return BothDefined(*this); }

void GeoRelation33::SetValue(const DecimalNumber& value) {
  value_ = value;
  SetStateBits(kGeoStateGeometrySet, true);
}

GeoRelation* GeoRelation33::CreateCopy(GeoFigure* first, GeoFigure* second) const {
  auto* copy = new (std::nothrow) GeoRelation33(first, second, value_);
  // The constructor has just derived the bits from where the new figures lie; the copy must carry
  // the original's bits instead.
  if (copy) copy->orientation_ = orientation_;
  return copy;
}

// Records how two straight figures lie as seen from m, the middle of their reference points:
// kSameSide when both line values at m have the same sign, kTurn for the sense of rotation between
// the directions. A missing figure gives 0.
uint8_t GeoRelation33::ComputeOrientationBits(const GeoFigure* a, const GeoFigure* b) {
  if (!a || !b) return 0;
  GeoPoint pa = ReferenceOf(a), pb = ReferenceOf(b);
  GeoPoint m = GeoPointScale(GeoPointAdd(pa, pb), geofig::Half());
  const GeoLine la = a->GetLine(), lb = b->GetLine();
  DecimalNumber va = GeoLineValueAt(m, la), vb = GeoLineValueAt(m, lb);
  // A midpoint on one of the lines is moved half-way towards the other.
  if (DecIsNearZero(va) && !DecIsNearZero(vb)) {
    // With a as y = 0, b as y = 4 and m = (0, 0), the foot on b is (0, 4) and m moves to (0, 2).
    // Both values are then taken again: 2 and -2 for normals (0, 1).
    pb = GeoLineProject(m, lb);
    m = GeoPointMidpoint(m, pb);
    va = GeoLineValueAt(m, la);
    vb = GeoLineValueAt(m, lb);
  } else if (DecIsNearZero(vb) && !DecIsNearZero(va)) {
    pa = GeoLineProject(m, la);
    m = GeoPointMidpoint(m, pa);
    va = GeoLineValueAt(m, la);
    vb = GeoLineValueAt(m, lb);
  }
  bool sameSide = false;
  bool turn = false;
  // This is reached when m lies on both lines, for example at their crossing, where the signs say
  // nothing. The normals decide instead: a positive dot product gives kTurn alone, anything else
  // kSameSide alone.
  if (DecIsNearZero(va) || DecIsNearZero(vb)) {
    turn = true;
    if (!(GeoPointDot(la.n, lb.n) > DecimalNumber())) {
      sameSide = true;
      turn = false;
    }
    return static_cast<uint8_t>((sameSide ? kSameSide : 0) | (turn ? kTurn : 0));
  }
  sameSide = DecMultiplySpecial(va, vb) > DecimalNumber();
  GeoPoint da = a->GetDirection(), db = b->GetDirection();
  // Each direction is flipped until its normal agrees with the line's own, so that a figure and
  // its reverse give the same turn.
  if (GeoPointDot(da.UnitNormal(), la.n) < DecimalNumber()) da = da.Negated();
  if (GeoPointDot(db.UnitNormal(), lb.n) < DecimalNumber()) db = db.Negated();
  turn = GeoPointCross(da, db) > DecimalNumber();
  // With kSameSide set the turn bit holds the opposite sense: directions (1, 0) and (0, 1) have
  // cross product 1, which sets kTurn only when the sides differ.
  if (sameSide) turn = !turn;
  return static_cast<uint8_t>((sameSide ? kSameSide : 0) | (turn ? kTurn : 0));
}

void GeoRelation33::SaveOwn(DataStream& stream) {
  stream.WriteNumber(value_);
  BitWriter& bits = stream.BitOut();
  bits.SetAlignment(1);
  // The order, same side and then turn, and the alignment around the two bits must match LoadOwn.
  bits.WriteBits(orientation_ & kSameSide ? 1 : 0, 1);
  bits.WriteBits(orientation_ & kTurn ? 1 : 0, 1);
  bits.Align();
}

void GeoRelation33::LoadOwn(DataStream& stream) {
  stream.ReadNumber(&value_);
  BitReader& bits = stream.BitIn();
  bits.SetAlignment(1);
  const uint32_t same = bits.ReadBits(1);
  const uint32_t turn = bits.ReadBits(1);
  bits.Align();
  orientation_ = static_cast<uint8_t>((same ? kSameSide : 0) | (turn ? kTurn : 0));
}

// ---- type 40

GeoRelation40::GeoRelation40(GeoFigure* first, GeoFigure* second, int32_t value)
    : GeoRelationOf(first, second), value_(value) {}

// Partner links are plain pointers in both directions, so both are cleared before the object goes:
// first its entry in the partner's list, then the pointers of the relations that name it.
GeoRelation40::~GeoRelation40() {
  LinkPartner(nullptr);
  const std::vector<GeoRelation40*> referrers = referrers_;
  for (GeoRelation40* r : referrers) {
    // Cleared directly, because LinkPartner would edit this object's own list during the walk.
    if (r->partner_ == this) r->partner_ = nullptr;
  }
}

// Keeps partner_ and the partner's referrers_ in step. It sets one direction only and adds no
// dependency; the early return keeps a repeated call from listing this relation twice.
void GeoRelation40::LinkPartner(GeoRelation40* partner) {
  if (partner_ == partner) return;
  if (partner_) {
    auto& list = partner_->referrers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  partner_ = partner;
  if (partner_) partner_->referrers_.push_back(this);
}

void GeoRelation40::SetPartner(GeoRelation40* partner) {
  LinkPartner(partner);
  // The Contains test lets LinkToParents call this again without adding the dependent a second
  // time.
  if (partner && !(Dependents() && Dependents()->Contains(partner))) AddDependent(partner);
}

// Only passes the mark across; nothing is removed here.
void GeoRelation40::RequestParentsDelete() {
  if (HasDeleteMark() && partner_) partner_->SetStateBits(kGeoStateDeleteMark, true);
}

void GeoRelation40::Unlink() {
  // Held while the pair comes apart: each removal may release the other's
  // last reference but the caller's.
  const ShortRef keepSelf(this);
  GeoRelation40* partner = partner_;
  const ShortRef keepPartner(partner);
  if (partner) {
    partner->RemoveDependent(this);
    // The reverse link is undone only if the partner really points back, since it may be paired
    // with another relation.
    if (partner->partner_ == this) {
      RemoveDependent(partner);
      partner->LinkPartner(nullptr);
    }
  }
  LinkPartner(nullptr);
  GeoRelation::Unlink();
}

void GeoRelation40::LinkToParents() {
  GeoRelation::LinkToParents();
  // After loading, partner_ is set but no dependency exists yet. LinkPartner returns early for the
  // same partner, and the dependent is added now.
  SetPartner(partner_);
}

void GeoRelation40::SaveOwn(DataStream& stream) {
  stream.WriteObject(partner_);
  stream.WriteInt32(value_);
}

void GeoRelation40::LoadOwn(DataStream& stream) {
  StreamObject* object = stream.ReadObject();
  if (stream.Failed()) return;
  auto* partner = dynamic_cast<GeoRelation40*>(object);
  // A null object is valid and means no partner. An object of another class fails the stream and
  // leaves partner and value unchanged.
  if (object && !partner) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return;
  }
  LinkPartner(partner);
  value_ = stream.ReadInt32();
}

// Looks across each pair and matches the far relation's second parent. If relation (A, B) is
// partnered with (C, D), asking A for D gives C. The first match wins.
GeoFigure* GeoFigure::FindPairedFigure(const GeoFigure* figure) const {
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    const auto* relation = dynamic_cast<const GeoRelation40*>(f);
    const GeoRelation40* partner = relation ? relation->Partner() : nullptr;
    if (partner && partner->SecondParent() == figure) return partner->FirstParent();
  }
  return nullptr;
}

// ---- type 53

GeoRelation53::GeoRelation53(GeoFigure* first, GeoFigure* second, const DecimalNumber& start,
                             const DecimalNumber& firstBound, const DecimalNumber& secondBound)
    : GeoRelationOf(first, second), current_(start), firstBound_(firstBound), secondBound_(secondBound) {
  // With both parents present this replaces the start value by the curve parameter nearest the
  // point; otherwise the start stays in current_.
  ParameterFromPosition();
}

bool GeoRelation53::IsDefined() const { return BothDefined(*this); }

GeoRelation* GeoRelation53::CreateCopy(GeoFigure* first, GeoFigure* second) const {
  return new (std::nothrow) GeoRelation53(first, second, parameter_, firstBound_, secondBound_);
}

// On a polar graph the bounds are angles, so their text is converted to and from the display unit;
// other bounds are used as they are.
bool GeoRelation53::SecondIsPolarGraph() const { return SecondParent() && SecondParent()->TypeCode() == 19; }

MbString GeoRelation53::GetFirstBoundText() const {
  return (SecondIsPolarGraph() ? GeoAngleToDisplayUnit(firstBound_) : firstBound_).ToText();
}

MbString GeoRelation53::GetSecondBoundText() const {
  return (SecondIsPolarGraph() ? GeoAngleToDisplayUnit(secondBound_) : secondBound_).ToText();
}

bool GeoRelation53::SetBoundsFromText(const MbString& first, const MbString& second) {
  DecimalNumber a, b;
  a.AssignFromText(first);
  b.AssignFromText(second);
  if (SecondIsPolarGraph()) {
    a = GeoAngleFromDisplayUnit(a);
    b = GeoAngleFromDisplayUnit(b);
  }
  if (!geofig::Finite(a) || !geofig::Finite(b)) return false;
  const DecimalNumber limit(1000000);
  // Bounds of 1000000 or more in magnitude are ignored, yet the answer is true, so true does not
  // prove that the bounds changed.
  if (!(DecAbs(a) < limit) || !(DecAbs(b) < limit)) return true;
  firstBound_ = a;
  secondBound_ = b;
  ParameterFromPosition();
  return true;
}

void GeoRelation53::ParameterFromPosition() {
  GeoFigure* point = FirstParent();
  GeoFigure* curve = SecondParent();
  if (!point || !curve) return;
  DecimalNumber t;
  curve->NearestPoint(point->GetPosition(), &t);
  parameter_ = t;
  current_ = t;
}

// Bounds 2 and 10 with f = 0.25 give 1.5 + 2.5 = 4. The fraction is not clamped, and parameter_
// stays as it was.
void GeoRelation53::SetFromFraction(const DecimalNumber& f) {
  current_ = DecMultiplySpecial(firstBound_, DecimalNumber(1) - f) + DecMultiplySpecial(secondBound_, f);
}

// The inverse of SetFromFraction: 4 between 2 and 10 gives 2 / 8 = 0.25. Bounds that nearly
// coincide give 0 and avoid the division.
DecimalNumber GeoRelation53::FractionOf(const DecimalNumber& x) const {
  const DecimalNumber span = secondBound_ - firstBound_;
  if (DecIsNearZero(span)) return DecimalNumber();
  return DecDivideSafe(x - firstBound_, span);
}

void GeoRelation53::SaveOwn(DataStream& stream) {
  stream.WriteNumber(parameter_);
  stream.WriteNumber(firstBound_);
  stream.WriteNumber(secondBound_);
  stream.WriteNumber(fourth_);
}

void GeoRelation53::LoadOwn(DataStream& stream) {
  stream.ReadNumber(&parameter_);
  stream.ReadNumber(&firstBound_);
  stream.ReadNumber(&secondBound_);
  stream.ReadNumber(&fourth_);
  // current_ is not stored, so it starts again from the saved parameter.
  current_ = parameter_;
}

// ---- incidence

void GeoRelation::CreateIncidenceRelation(GeoDocument* document) {
  GeoFigure* first = FirstParent();
  GeoFigure* second = SecondParent();
  // A relation is made only where second already has first as a parent.
  if (!document || !first || !second || !second->HasParent(first)) return;
  if (second->TypeCode() == GeoFocusConicFigure::kType) {
    auto* relation = new (std::nothrow) GeoRelation49(first, second, 72);
    if (!relation) return;
    // Holds the relation through AddObject, because the pointer is still needed for the conic
    // afterwards.
    const ShortRef keep(relation);
    document->Store().AddObject(relation);
    if (auto* conic = dynamic_cast<GeoFocusConicFigure*>(second)) conic->SetThirdRelation(relation);
    return;
  }
  auto* relation = new (std::nothrow) GeoRelation27(first, second);
  if (!relation) return;
  const ShortRef keep(relation);
  document->Store().AddObject(relation);
  // Only a circle keeps a pointer to this relation; for other figures it is just added to the
  // store.
  if (second->TypeCode() == GeoCircleFigure::kType) {
    if (auto* circle = dynamic_cast<GeoCircleFigure*>(second)) circle->SetRimRelation(relation);
  }
}
