// The relation figures: the base with its parents, deletion, copying and
// stored form, and the classes' own data and copies.
#include "apps/geometry/figures/geo_relation.h"

#include <new>

#include "apps/geometry/figures/geo_figure_list.h"
#include "ui/data_stream.h"

namespace {

// Gives every relation one shared way to be stored, marked, copied and linked, and leaves to the
// derived classes just their extra data and the making of a copy. Save and Load handle the two
// parents and then hand over to SaveOwn and LoadOwn, which must read and write in the same order.
// CloneInto clones the parents first and has CreateCopy bind a new relation to them. Load and
// CloneInto do not call LinkToParents themselves; that call enters the relation in its parents'
// dependents lists, and Unlink takes it out again.
bool SelectedOrCopyMarked(const GeoFigure* f) {
  return f && (f->IsSelected() || (f->Attributes() & kGeoAttrCopyMark) != 0);
}

}  // namespace

GeoRelation::GeoRelation(GeoFigure* first, GeoFigure* second) : first_(first), second_(second) {
  // A derived constructor runs after this one, so a weight set there replaces the 1.
  SetConstraintWeight(1);
}

void GeoRelation::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  stream.WriteObject(first_);
  stream.WriteObject(second_);
  SaveOwn(stream);
}

void GeoRelation::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  StreamObject* first = stream.ReadObject();
  StreamObject* second = stream.ReadObject();
  // Tested before the casts, so a failed read is not mistaken for a parent of the wrong kind.
  if (stream.Failed()) return;
  auto* firstFigure = dynamic_cast<GeoFigure*>(first);
  auto* secondFigure = dynamic_cast<GeoFigure*>(second);
  // A parent slot holds a figure; anything else would be used as one.
  if (!firstFigure || (second && !secondFigure)) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return;
  }
  // The parents are assigned only after both have been checked; a refused record leaves the old
  // pointers and the class's own data alone.
  first_ = firstFigure;
  second_ = secondFigure;
  LoadOwn(stream);
}

void GeoRelation::PropagateDeleteMark() {
  // One marked parent is enough: a tie cannot outlive either of the figures it ties.
  if ((first_ && first_->HasDeleteMark()) || (second_ && second_->HasDeleteMark())) {
    SetStateBits(kGeoStateDeleteMark, true);
  }
}

void GeoRelation::PropagateCopyMark() {
  if (SelectedOrCopyMarked(first_) && (!second_ || SelectedOrCopyMarked(second_))) {
    SetAttributeBits(kGeoAttrCopyMark, true);
  }
}

void GeoRelation::KeepParents() {
  // A relation that is going away has no claim on its parents. Only the direct parents' requests
  // are cleared here; the call is not passed on to them.
  if (HasDeleteMark()) return;
  if (first_) first_->SetStateBits(kGeoStateDeleteRequest, false);
  if (second_) second_->SetStateBits(kGeoStateDeleteRequest, false);
}

void GeoRelation::Unlink() {
  // Either removal may release this relation's last reference but the
  // caller's: nothing of it is used after them.
  GeoFigure* first = first_;
  GeoFigure* second = second_;
  if (first) first->RemoveDependent(this);
  if (second) second->RemoveDependent(this);
}

void GeoRelation::RequestSelfDelete() { SetStateBits(kGeoStateDeleteRequest, true); }

GeoFigure* GeoRelation::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  GeoParentDepthGuard depth;
  // Cloning climbs from parent to parent, and the guard limits how deep that goes. Without a first
  // parent there is nothing to bind a copy to.
  if (!depth.Ok() || !first_) return nullptr;
  GeoFigure* first = first_->CloneInto(list);
  if (!first) return nullptr;
  GeoFigure* second = nullptr;
  if (second_) {
    second = second_->CloneInto(list);
    // A second parent that exists but cannot be cloned fails the copy; going on would turn a
    // two-figure relation into a one-figure one.
    if (!second) return nullptr;
  }
  // Null also for classes that keep the base's CreateCopy, such as types 36 and 41. The parents'
  // clones have been requested by then and are not taken back here.
  GeoRelation* copy = CreateCopy(first, second);
  if (!copy) return nullptr;
  const ShortRef keep(copy);
  copy->CopyWordsFrom(*this);
  if (!list.Add(copy)) return nullptr;
  SetCloneLink(copy);
  return copy;
}

void GeoRelation::LinkToParents(GeoDocument* /*document*/) { LinkToParents(); }

void GeoRelation::LinkToParents() {
  if (first_) first_->AddDependent(this);
  if (second_) second_->AddDependent(this);
}

GeoFigure* GeoRelation::ParentAt(int32_t index) const {
  GeoFigure* parents[2] = {first_, second_};
  int32_t seen = 0;
  for (GeoFigure* p : parents) {
    // The index counts present parents only: if the first is missing, index 0 gives the second.
    if (p && seen++ == index) return p;
  }
  return nullptr;
}

void GeoRelation::ForgetParent(const GeoFigure* parent) {
  // Both slots are tested because one figure may fill both.
  if (first_ == parent) first_ = nullptr;
  if (second_ == parent) second_ = nullptr;
}

bool GeoRelation::FirstParentDefined() const {
  // The parent may ask its own parents in turn, so the guard bounds the climb; too deep a chain
  // answers undefined.
  GeoParentDepthGuard depth;
  return depth.Ok() && first_ && first_->IsDefined();
}

// ---- the classes

template <uint32_t Type, int32_t Kind, int Weight, bool Stays>
GeoRelation* GeoCopyableRelation<Type, Kind, Weight, Stays>::CreateCopy(GeoFigure* first, GeoFigure* second) const {
  return new (std::nothrow) GeoCopyableRelation(first, second);
}

// The member definitions are in this file, so each type needs its line here to match the extern
// template declaration in the header; an alias declared there alone would not link.
template class GeoCopyableRelation<27, 21, 1, false>;
template class GeoCopyableRelation<28, 21, 1, false>;
template class GeoCopyableRelation<37, 18, 2, true>;
template class GeoCopyableRelation<38, 19, 2, true>;
template class GeoCopyableRelation<39, 20, 1, true>;
template class GeoCopyableRelation<46, 24, 2, false>;
template class GeoCopyableRelation<50, 32, 1, false>;
template class GeoCopyableRelation<55, 33, 2, true>;
template class GeoCopyableRelation<62, 36, 1, true>;
template class GeoCopyableRelation<63, 37, 1, false>;

GeoRelation34::GeoRelation34(GeoFigure* parent, const GeoPoint& direction)
    : GeoRelationOf(parent, nullptr), direction_(direction) {}

GeoRelation* GeoRelation34::CreateCopy(GeoFigure* first, GeoFigure* /*second*/) const {
  // The second clone is ignored, as this class has a single parent.
  return new (std::nothrow) GeoRelation34(first, direction_);
}

void GeoRelation34::SaveOwn(DataStream& stream) { direction_.Save(stream); }
void GeoRelation34::LoadOwn(DataStream& stream) { direction_.Load(stream); }

GeoRelation36::GeoRelation36(GeoFigure* parent, const DecimalNumber& value)
    : GeoRelationOf(parent, nullptr), value_(value) {}

void GeoRelation36::SaveOwn(DataStream& stream) { stream.WriteNumber(value_); }
void GeoRelation36::LoadOwn(DataStream& stream) { stream.ReadNumber(&value_); }

GeoRelation47::GeoRelation47(GeoFigure* parent, const GeoCurveRecord& record)
    : GeoRelationOf(parent, nullptr), record_(record) {
  // Runs after the base has set the class's weight of 2, so a circle record ends with 3.
  SetConstraintWeight(record.kind == GeoCurveRecord::kCircle ? 3 : 2);
}

GeoRelation* GeoRelation47::CreateCopy(GeoFigure* first, GeoFigure* /*second*/) const {
  return new (std::nothrow) GeoRelation47(first, record_);
}

void GeoRelation47::SaveOwn(DataStream& stream) { record_.Save(stream); }
void GeoRelation47::LoadOwn(DataStream& stream) { record_.Load(stream); }

GeoRelation48::GeoRelation48(GeoFigure* first, GeoFigure* second, const GeoPoint& point)
    : GeoRelationOf(first, second), point_(point) {}

GeoRelation* GeoRelation48::CreateCopy(GeoFigure* first, GeoFigure* second) const {
  return new (std::nothrow) GeoRelation48(first, second, point_);
}

void GeoRelation48::SaveOwn(DataStream& stream) { point_.Save(stream); }
void GeoRelation48::LoadOwn(DataStream& stream) { point_.Load(stream); }

GeoRelation49::GeoRelation49(GeoFigure* first, GeoFigure* second, int32_t value)
    : GeoRelationOf(first, second), value_(value) {}

bool GeoRelation49::IsDefined() const {
  GeoParentDepthGuard depth;
  // Both parents are tested for null first, since either may have been cleared by ForgetParent.
  return depth.Ok() && FirstParent() && SecondParent() && FirstParent()->IsDefined() && SecondParent()->IsDefined();
}

GeoRelation* GeoRelation49::CreateCopy(GeoFigure* first, GeoFigure* second) const {
  return new (std::nothrow) GeoRelation49(first, second, value_);
}

void GeoRelation49::SaveOwn(DataStream& stream) { stream.WriteInt32(value_); }
void GeoRelation49::LoadOwn(DataStream& stream) { value_ = stream.ReadInt32(); }

template <uint32_t Type, int32_t Kind>
GeoRelation* GeoValueRelation<Type, Kind>::CreateCopy(GeoFigure* first, GeoFigure* second) const {
  return new (std::nothrow) GeoValueRelation(first, second, value_);
}

template <uint32_t Type, int32_t Kind>
void GeoValueRelation<Type, Kind>::SaveOwn(DataStream& stream) {
  stream.WriteInt32(value_);
}

template <uint32_t Type, int32_t Kind>
void GeoValueRelation<Type, Kind>::LoadOwn(DataStream& stream) {
  value_ = stream.ReadInt32();
}

template class GeoValueRelation<56, 34>;
template class GeoValueRelation<60, 35>;
