// The constraint figures: stored records, deletion and copying rules, the
// auxiliary lines of the mirror and bisector constraints, their relations,
// and the order in which each hands its figures to its dragger.
#include "apps/geometry/figures/geo_constraint_figures.h"

#include <new>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure_helpers.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/relations/geo_trio_relations.h"

using geofig::Pt;

namespace {

// A dependent of type 56 whose first parent passes the test.
template <typename Test>
bool Type56FirstParent(const GeoFigure& f, Test test) {
  // Walks every dependent and stops at the first match. A dependent counts only when it is a
  // relation, has type code 56 and has a first parent, so the test is never given null.
  for (GeoFigure* d = f.FirstDependent(); d; d = f.NextDependent()) {
    const auto* r = dynamic_cast<const GeoRelation*>(d);
    if (r && d->TypeCode() == 56 && r->FirstParent() && test(r->FirstParent())) return true;
  }
  return false;
}

// A line answers with its reference point, any other figure with its position, and null with a
// default point. Callers can therefore average two results without asking which kind of figure
// they hold.
GeoPoint ReferenceOf(const GeoFigure* f) {
  const auto* line = dynamic_cast<const GeoLineFigure*>(f);
  return line ? line->ReferencePoint() : (f ? f->GetPosition() : GeoPoint{});
}

}  // namespace

// ---- GeoPairConstraint

GeoPairConstraint::GeoPairConstraint(GeoFigure* first, GeoFigure* second, int32_t value)
    : first_(first), second_(second), value_(value) {}

// The references are let go in the reverse of the order in which the constructor takes them.
GeoPairConstraint::~GeoPairConstraint() {
  second_.Release();
  first_.Release();
}

GeoFigure* GeoPairConstraint::First() const { return static_cast<GeoFigure*>(first_.Get()); }
GeoFigure* GeoPairConstraint::Second() const { return static_cast<GeoFigure*>(second_.Get()); }

void GeoPairConstraint::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  stream.WriteObject(First());
  stream.WriteObject(Second());
  stream.WriteInt32(value_);
}

// Both slots are read into locals and checked before either member is assigned, so a refused slot
// leaves the pair's two references as they were. The reads must follow the order of Save: first,
// second, value.
void GeoPairConstraint::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  if (stream.Failed()) return;
  GeoFigure *first = nullptr, *second = nullptr;
  if (!geofig::ReadSlot(stream, &first, true) || !geofig::ReadSlot(stream, &second, true)) return;
  first_ = first;
  second_ = second;
  value_ = stream.ReadInt32();
}

// One marked figure is enough, because the pair means nothing without both. A type 56 relation
// hanging on this pair also passes on the mark of its first parent, so deletion can arrive from a
// dependent's side as well.
void GeoPairConstraint::PropagateDeleteMark() {
  const GeoFigure* a = First();
  const GeoFigure* b = Second();
  if ((a && a->HasDeleteMark()) || (b && b->HasDeleteMark()) ||
      Type56FirstParent(*this, [](const GeoFigure* p) { return p->HasDeleteMark(); })) {
    SetStateBits(kGeoStateDeleteMark, true);
  }
}

// The test is negated: the pair is marked unless some type 56 dependent has a first parent that is
// neither selected nor copy-marked. With no such dependents the mark is set unconditionally. With
// two of them, one selected and one not, it is withheld. The pair's own two figures are not
// consulted.
void GeoPairConstraint::PropagateCopyMark() {
  if (!Type56FirstParent(*this, [](const GeoFigure* p) { return !geofig::SelectedOrCopyMarked(p); })) {
    SetAttributeBits(kGeoAttrCopyMark, true);
  }
}

// Sets only the request bit on the figures, not their delete mark. KeepParents is the counterpart:
// a pair that stays clears the same bit, whoever set it, so a figure shared with a deleted pair
// can be retained when KeepParents runs after the requests.
void GeoPairConstraint::RequestParentsDelete() {
  if (!HasDeleteMark()) return;
  geofig::Mark(First(), kGeoStateDeleteRequest, true);
  geofig::Mark(Second(), kGeoStateDeleteRequest, true);
}

void GeoPairConstraint::KeepParents() {
  if (HasDeleteMark()) return;
  geofig::Mark(First(), kGeoStateDeleteRequest, false);
  geofig::Mark(Second(), kGeoStateDeleteRequest, false);
}

GeoPairConstraint* GeoPairConstraint::CreatePair(GeoFigure* first, GeoFigure* second) const {
  return new (std::nothrow) GeoPairConstraint(first, second, value_);
}

// An existing clone link is returned at once, so a pair reached by several routes in one copy is
// cloned once. The depth guard bounds the recursion through parents. The second figure is cloned
// only if the first succeeded, and no pair is built on a missing clone.
GeoFigure* GeoPairConstraint::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  GeoParentDepthGuard depth;
  if (!depth.Ok() || !First() || !Second()) return nullptr;
  GeoFigure* first = First()->CloneInto(list);
  GeoFigure* second = first ? Second()->CloneInto(list) : nullptr;
  if (!first || !second) return nullptr;
  return AdoptClone(CreatePair(first, second), list);
}

bool GeoPairConstraint::CreateDragger(ConstraintRecord** out, bool make) {
  return GeoCreatePolygonRelation(this, out, make);
}

// Selection reaches the first figure only, and as a copy mark rather than as a selection.
void GeoPairConstraint::PropagateSelection() {
  if (IsSelected() && First()) First()->SetAttributeBits(kGeoAttrCopyMark, true);
}

// Takes over the stored integer alone; the two figures stay this pair's own. Another kind of
// figure, or null, fails the cast and changes nothing.
void GeoPairConstraint::CopyGeometryFrom(const GeoFigure* other) {
  if (const auto* pair = dynamic_cast<const GeoPairConstraint*>(other)) value_ = pair->value_;
}

GeoFigure* GeoPairConstraint::ParentAt(int32_t index) const {
  if (index == 0) return First();
  if (index == 1) return Second();
  return nullptr;
}

// ---- GeoTripleConstraint

GeoTripleConstraint::GeoTripleConstraint(GeoFigure* first, GeoFigure* second, GeoFigure* third) {
  figures_[0] = first;
  figures_[1] = second;
  figures_[2] = third;
}

// Relations go before the figures they connect, each group from the last slot to the first.
GeoTripleConstraint::~GeoTripleConstraint() {
  for (int i = 2; i >= 0; --i) relations_[i].Release();
  for (int i = 2; i >= 0; --i) figures_[i].Release();
}

// An index outside 0 to 2 gives null, as an empty slot does, so callers need one test for both.
// The unchecked cast relies on the constructor, SetThird and Load putting nothing but figures into
// these slots.
GeoFigure* GeoTripleConstraint::Figure(int index) const {
  return index >= 0 && index < 3 ? static_cast<GeoFigure*>(figures_[index].Get()) : nullptr;
}

GeoRelation* GeoTripleConstraint::Relation(int index) const {
  return index >= 0 && index < 3 ? static_cast<GeoRelation*>(relations_[index].Get()) : nullptr;
}

void GeoTripleConstraint::SetThird(GeoFigure* figure) { figures_[2] = figure; }

// An absent third figure or relation is written as a null object, so the record keeps its six
// slots. The subclass numbers come last, where LoadOwn expects them.
void GeoTripleConstraint::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  for (int i = 0; i < 3; ++i) stream.WriteObject(Figure(i));
  for (int i = 0; i < 3; ++i) stream.WriteObject(Relation(i));
  SaveOwn(stream);
}

// The figures must be read first because each relation is checked against them and this
// constraint. Nothing is stored until all six slots have passed, so a refusal partway leaves the
// members untouched.
void GeoTripleConstraint::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  if (stream.Failed()) return;
  GeoFigure* figures[3];
  for (int i = 0; i < 3; ++i) {
    // The last argument makes the slot mandatory: true for indices 0 and 1, false for 2, since the
    // third figure may not have been made yet.
    if (!geofig::ReadSlot(stream, &figures[i], i < 2)) return;
  }
  GeoRelation* relations[3];
  for (GeoRelation*& r : relations) {
    if (!geofig::ReadOwnRelation(stream, this, {figures[0], figures[1], figures[2]}, &r)) return;
  }
  for (int i = 0; i < 3; ++i) figures_[i] = figures[i];
  for (int i = 0; i < 3; ++i) relations_[i] = relations[i];
  LoadOwn(stream);
}

void GeoTripleConstraint::PropagateDeleteMark() {
  for (int i = 0; i < 3; ++i) {
    const GeoFigure* f = Figure(i);
    if (f && f->HasDeleteMark()) SetStateBits(kGeoStateDeleteMark, true);
  }
}

// Unlike the delete mark, which one figure can pass on, the copy mark needs all three figures to
// be selected or marked; the first that is not ends the check.
void GeoTripleConstraint::PropagateCopyMark() {
  for (int i = 0; i < 3; ++i) {
    if (!geofig::SelectedOrCopyMarked(Figure(i))) return;
  }
  SetAttributeBits(kGeoAttrCopyMark, true);
}

// Drops the relations but keeps the figures, so the constraint still knows what it ties together.
void GeoTripleConstraint::Unlink() {
  for (int i = 2; i >= 0; --i) relations_[i].Release();
}

GeoTripleConstraint* GeoTripleConstraint::CreateTriple(GeoFigure* first, GeoFigure* second, GeoFigure* third) const {
  return new (std::nothrow) GeoTripleConstraint(first, second, third);
}

// The first two figures must exist and clone. A missing third is allowed and leaves the copy's
// third slot empty too, but a third that exists and fails to clone stops the whole copy.
GeoFigure* GeoTripleConstraint::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  GeoParentDepthGuard depth;
  if (!depth.Ok()) return nullptr;
  GeoFigure* clones[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    GeoFigure* f = Figure(i);
    if (!f) {
      if (i < 2) return nullptr;
      continue;
    }
    clones[i] = f->CloneInto(list);
    if (!clones[i]) return nullptr;
  }
  GeoTripleConstraint* copy = CreateTriple(clones[0], clones[1], clones[2]);
  if (!copy) return nullptr;
  // Holds the copy across the steps below and on the early return when the list refuses it.
  const ShortRef keep(copy);
  copy->CopyWordsFrom(*this);
  // The sided constructor has just worked out signs from the clones' lines; they are overwritten
  // so that the copy keeps this constraint's stored choice of bisector. The static cast holds
  // because CreateTriple is virtual and makes a sided copy only from a sided constraint.
  if (auto* sided = dynamic_cast<GeoSidedTripleConstraint*>(copy)) {
    const auto* self = static_cast<const GeoSidedTripleConstraint*>(this);
    sided->SetSigns(self->FirstSign(), self->SecondSign());
  }
  if (!list.Add(copy)) return nullptr;
  // Set only after the list has accepted the copy, so a later CloneInto cannot return one that was
  // refused.
  SetCloneLink(copy);
  return copy;
}

void GeoTripleConstraint::LinkToParents(GeoDocument* document) {
  if (!document || !Figure(0) || !Figure(1)) return;
  // Must come before the loop, which needs the third figure for the third relation. Where the
  // class makes none, or allocation fails, the slot stays empty and that relation is skipped.
  if (!Figure(2)) MakeThirdFigure(document);
  for (int i = 0; i < 3; ++i) {
    GeoFigure* f = Figure(i);
    // Filled slots are passed over, so a second call adds only the relations still missing and
    // does not replace those read by Load.
    if (!f || relations_[i]) continue;
    // In the class that asks for it, the first two relations run from figure to constraint and the
    // third from constraint to figure. In the other classes all three run from the constraint
    // outward.
    const bool toward = RelationsTowardThis() && i < 2;
    relations_[i] = toward ? new (std::nothrow) GeoRelation46(f, this) : new (std::nothrow) GeoRelation46(this, f);
    if (relations_[i]) document->Store().AddObject(Relation(i));
  }
}

// With any other constraint total the answer is false and out is not touched.
bool GeoTripleConstraint::CreateDragger(ConstraintRecord** out, bool make) {
  return ConstraintTotal() == 4 ? GeoCreateTrioRelation(DraggerOrder(), out, make) : false;
}

GeoFigure* GeoTripleConstraint::ParentAt(int32_t index) const {
  return index >= 0 && index < 2 ? Figure(index) : nullptr;
}

// Searches from the last relation down, so the highest visited one wins: with the first and third
// both visited the result is 3. The result is one-based to leave 0 for none.
int GeoTripleConstraint::ExcludedRelation() const {
  for (int i = 2; i >= 0; --i) {
    const GeoRelation* r = Relation(i);
    if (r && (r->State() & kGeoStateVisited)) return i + 1;
  }
  return 0;
}

// The excluded figure ends up in the last place: c for 3, b for 2, a for 1. Result 0 shares the
// default branch with 1. Only the order a, b, c carries variant 1, which tells the dragger that
// the third figure is the one left out.
GeoTripleDraggerOrder GeoTripleConstraint::DraggerOrder() const {
  GeoTripleDraggerOrder order;
  order.kind = GeoTripleDraggerOrder::kMidpoint;
  GeoFigure *a = Figure(0), *b = Figure(1), *c = Figure(2);
  switch (ExcludedRelation()) {
    case 3:
      order.figures[0] = a, order.figures[1] = b, order.figures[2] = c, order.variant = 1;
      break;
    case 2:
      order.figures[0] = c, order.figures[1] = a, order.figures[2] = b, order.variant = 0;
      break;
    default:
      order.figures[0] = c, order.figures[1] = b, order.figures[2] = a, order.variant = 0;
      break;
  }
  return order;
}

// ---- type 42

GeoTripleConstraint* GeoTripleConstraintB::CreateTriple(GeoFigure* first, GeoFigure* second,
                                                        GeoFigure* third) const {
  // Each class overrides this to build its own type, which is how the shared CloneInto preserves
  // the type code.
  return new (std::nothrow) GeoTripleConstraintB(first, second, third);
}

// Uses the first two figures without a test; LinkToParents has already checked them. The line is
// stored as the third figure and also added to the document's store. It is built from the present
// positions, once, since LinkToParents calls this only while the slot is empty.
void GeoTripleConstraintB::MakeThirdFigure(GeoDocument* document) {
  const GeoLine bisector = GeoLinePerpendicularBisector(Figure(0)->GetPosition(), Figure(1)->GetPosition(),
                                                        Pt(DecimalNumber(1), DecimalNumber()));
  auto* line = new (std::nothrow) GeoLineFigure(bisector.n.x, bisector.n.y, bisector.c);
  if (!line) return;
  const ShortRef keep(line);
  SetThird(line);
  document->Store().AddFigure(line);
}

// As in the base order, the excluded figure comes last: a, b, c for 3, then a, c, b for 2, and b,
// c, a for 1 or 0. The last two cases pair a remaining figure with the auxiliary line c and use
// the two-line dragger whatever kind was passed in. The signs keep their defaults for the caller
// to fill.
GeoTripleDraggerOrder GeoTripleConstraint::OrderByExclusion(GeoTripleDraggerOrder::Kind allThree) const {
  GeoTripleDraggerOrder order;
  GeoFigure *a = Figure(0), *b = Figure(1), *c = Figure(2);
  switch (ExcludedRelation()) {
    case 3:
      order.kind = allThree;
      order.figures[0] = a, order.figures[1] = b, order.figures[2] = c;
      break;
    case 2:
      order.kind = GeoTripleDraggerOrder::kTwoLine;
      order.figures[0] = a, order.figures[1] = c, order.figures[2] = b;
      break;
    default:
      order.kind = GeoTripleDraggerOrder::kTwoLine;
      order.figures[0] = b, order.figures[1] = c, order.figures[2] = a;
      break;
  }
  return order;
}

GeoTripleDraggerOrder GeoTripleConstraintB::DraggerOrder() const {
  return OrderByExclusion(GeoTripleDraggerOrder::kThreeFigure);
}

// ---- type 43

GeoSidedTripleConstraint::GeoSidedTripleConstraint(GeoFigure* first, GeoFigure* second, GeoFigure* third)
    : GeoTripleConstraint(first, second, third) {
  // Runs after the base constructor has stored the figures, which UpdateSigns reads.
  UpdateSigns();
}

GeoTripleConstraint* GeoSidedTripleConstraint::CreateTriple(GeoFigure* first, GeoFigure* second,
                                                            GeoFigure* third) const {
  return new (std::nothrow) GeoSidedTripleConstraint(first, second, third);
}

// The signs record on which side of each line the midpoint of the two reference points lies;
// references (0, 0) and (4, 2) give the midpoint (2, 1). The two tests are mirrored: positive
// values on both lines give -1 and 1, while positive on the first and negative on the second gives
// -1 and -1. A value of exactly zero counts as not positive. If either figure is missing the signs
// stay as they are.
void GeoSidedTripleConstraint::UpdateSigns() {
  const GeoFigure* a = Figure(0);
  const GeoFigure* b = Figure(1);
  if (!a || !b) return;
  const GeoPoint m = GeoPointScale(GeoPointAdd(ReferenceOf(a), ReferenceOf(b)), geofig::Half());
  firstSign_ = GeoLineValueAt(m, a->GetLine()) > DecimalNumber() ? -1 : 1;
  secondSign_ = GeoLineValueAt(m, b->GetLine()) > DecimalNumber() ? 1 : -1;
}

// Uses the stored signs rather than fresh ones, so signs set by Load or by cloning decide which of
// the two bisectors is made.
void GeoSidedTripleConstraint::MakeThirdFigure(GeoDocument* document) {
  const GeoLine bisector = GeoAngleBisector(Figure(0)->GetLine(), firstSign_, Figure(1)->GetLine(), secondSign_);
  auto* line = new (std::nothrow) GeoLineFigure(bisector.n.x, bisector.n.y, bisector.c);
  if (!line) return;
  const ShortRef keep(line);
  // A normal that is not finite or is nearly zero describes no line. The figure is still created,
  // stored and added, but with its defined attribute cleared, so the third slot is filled and its
  // relation can be made.
  const bool failed = !geofig::Finite(bisector.n) || !geofig::Finite(bisector.c) ||
                      DecIsNearZero(bisector.n.MaxAbs());
  if (failed) line->SetAttributeBits(kGeoAttrDefined, false);
  SetThird(line);
  document->Store().AddFigure(line);
}

// The signs are filled in for every exclusion case, including those that select the two-line kind.
GeoTripleDraggerOrder GeoSidedTripleConstraint::DraggerOrder() const {
  GeoTripleDraggerOrder order = OrderByExclusion(GeoTripleDraggerOrder::kSided);
  order.signs[0] = firstSign_;
  order.signs[1] = secondSign_;
  return order;
}

void GeoSidedTripleConstraint::SaveOwn(DataStream& stream) {
  stream.WriteInt32(firstSign_);
  stream.WriteInt32(secondSign_);
}

// Reads in the order SaveOwn wrote, replacing whatever signs the object was built with.
void GeoSidedTripleConstraint::LoadOwn(DataStream& stream) {
  firstSign_ = stream.ReadInt32();
  secondSign_ = stream.ReadInt32();
}

// ---- type 51

void GeoOwningTripleConstraint::PropagateDeleteMark() {
  // The base call decides whether this constraint is marked at all; only then does the mark
  // spread. Marking any one of the three figures therefore also takes the relations and the third
  // figure, while an unmarked first or second figure is left alone here.
  GeoTripleConstraint::PropagateDeleteMark();
  if (!HasDeleteMark()) return;
  for (int i = 0; i < 3; ++i) geofig::Mark(Relation(i), kGeoStateDeleteMark, true);
  geofig::Mark(Figure(2), kGeoStateDeleteMark, true);
}

// Replaces the base rule that all three figures must take part: the second is not tested but is
// pulled into the copy, so that the cloned constraint has all its figures.
void GeoOwningTripleConstraint::PropagateCopyMark() {
  if (!geofig::SelectedOrCopyMarked(Figure(0)) || !geofig::SelectedOrCopyMarked(Figure(2))) return;
  SetAttributeBits(kGeoAttrCopyMark, true);
  if (GeoFigure* second = Figure(1)) second->SetAttributeBits(kGeoAttrCopyMark, true);
}

GeoTripleConstraint* GeoOwningTripleConstraint::CreateTriple(GeoFigure* first, GeoFigure* second,
                                                             GeoFigure* third) const {
  return new (std::nothrow) GeoOwningTripleConstraint(first, second, third);
}

// The order is fixed and the excluded relation is not consulted, unlike in the other triple
// constraints.
GeoTripleDraggerOrder GeoOwningTripleConstraint::DraggerOrder() const {
  GeoTripleDraggerOrder order;
  order.kind = GeoTripleDraggerOrder::kOwning;
  order.figures[0] = Figure(0), order.figures[1] = Figure(1), order.figures[2] = Figure(2);
  return order;
}
