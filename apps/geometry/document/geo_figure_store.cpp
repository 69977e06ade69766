// The figure store: adding, deleting, undo and commit, the equal-length
// groups, the images and the update pass.
#include "apps/geometry/document/geo_figure_store.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_label_manager.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/math/geo_transform.h"
#include "numtext/decimal_value.h"
#include "ui/data_stream.h"

namespace {

// The cast is unchecked, so a reference handed in here must have been made from a GeoFigure; the
// lists walked and the queue in these functions hold nothing else.
GeoFigure* FigureOf(const ShortRef& ref) { return static_cast<GeoFigure*>(ref.Get()); }

// During the update pass the visited bit means determined: Determine sets it, and RunPass answers
// 0 only when each live figure carries it.
bool Determined(const GeoFigure* f) { return (f->State() & kGeoStateVisited) != 0; }
// The solved bit marks a figure that Offer has queued, so that it is not offered again. RunPass
// clears it when both the queue and Choose come up empty, which lets seed offer the figures
// afresh.
bool Queued(const GeoFigure* f) { return (f->State() & kGeoStateSolved) != 0; }
bool Defined(const GeoFigure* f) { return (f->State() & kGeoStateGeometrySet) != 0; }
bool Pinned(const GeoFigure* f) { return (f->Flags() & kGeoFlagMeasured) != 0; }
bool Free(const GeoFigure* f) { return (f->Flags() & kGeoFlagFree) != 0; }

// The live objects of a list, held for the walk.
std::vector<ShortRef> LiveOf(GeoFigureList& list) {
  std::vector<ShortRef> out;
  GeoFigureListIter it(list);
  for (GeoFigure* f = it.Next(); f; f = it.Next()) out.emplace_back(f);
  return out;
}

const GeoRelation* AsRelation(const GeoFigure* f) { return dynamic_cast<const GeoRelation*>(f); }

// The marked segments of an equal-length mark; null for anything else.
GeoFigure* MarkedSegment(const GeoFigure* mark, int index) {
  if (const auto* m = dynamic_cast<const GeoEqualSidesAtVertex*>(mark)) return m->MarkedSegment(index);
  if (const auto* m = dynamic_cast<const GeoEqualSegments*>(mark)) return m->MarkedSegment(index);
  return nullptr;
}

// The figures of a list, oldest first, each after the figures it is built
// on: a drag moves what it holds to the oldest end (Reanchor), ahead of the
// points a circle or line may be built on, and the reader refuses a figure
// whose parents it has not read. A walk over parents outside the list, or
// back to a figure still being placed, goes no further.
std::vector<GeoFigure*> ParentsFirst(const std::vector<ShortRef>& newestFirst) {
  constexpr int32_t kMaxParents = 8;  // as many as the reader checks
  std::unordered_set<GeoFigure*> live, open, placed;
  for (const ShortRef& ref : newestFirst) live.insert(FigureOf(ref));
  std::vector<GeoFigure*> out;
  out.reserve(newestFirst.size());
  // Each entry is a figure and the index of the parent to look at next, which makes the walk
  // depth-first without recursion. For a list P, L (newest first) with L built on P, it starts at
  // L, pushes P, and puts out P, then L; the later start at P finds it placed.
  std::vector<std::pair<GeoFigure*, int32_t>> stack;
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    GeoFigure* start = FigureOf(*it);
    if (placed.count(start)) continue;
    stack.emplace_back(start, 0);
    open.insert(start);
    while (!stack.empty()) {
      auto& [f, next] = stack.back();
      GeoFigure* parent = next < kMaxParents ? f->ParentAt(next) : nullptr;
      if (parent) {
        // The index moves on before the push below, because next refers into the stack and
        // emplace_back may move the entries.
        ++next;
        // A failed insert into open means that the parent is already on the stack, so a cycle is
        // cut here instead of being followed for ever.
        if (live.count(parent) && !placed.count(parent) && open.insert(parent).second) stack.emplace_back(parent, 0);
        continue;
      }
      // f refers into the top entry as well, so the entry is popped only after f has been used.
      placed.insert(f);
      out.push_back(f);
      stack.pop_back();
    }
  }
  return out;
}

}  // namespace

// ---- the queue

void GeoUpdateQueue::Clear() {
  front_.clear();
  byKind_.clear();
}

void GeoUpdateQueue::Push(GeoFigure* figure, bool first) {
  if (!figure) return;
  if (first) {
    front_.emplace_back(figure);
  } else {
    byKind_[figure->KindCode()].emplace_back(figure);
  }
}

bool GeoUpdateQueue::Take(ShortRef* out) {
  // Front figures go first, then the lowest kind code, and within each the last pushed. Pushing A
  // of kind 3, B and C of kind 1 and D as first gives D, C, B, A.
  if (!front_.empty()) {
    *out = front_.back();
    front_.pop_back();
    return true;
  }
  if (byKind_.empty()) return false;
  auto first = byKind_.begin();
  *out = first->second.back();
  first->second.pop_back();
  // An emptied kind is erased so that the first map entry has a figure to give; back() on an empty
  // vector would be undefined.
  if (first->second.empty()) byKind_.erase(first);
  return true;
}

// ---- construction

GeoFigureStore::GeoFigureStore(GeoDocument* document)
    : document_(document), log_(new GeoRelationList()) {}

GeoFigureStore::~GeoFigureStore() {
  // The queue and the log hold references to figures, so both let go before the figures are
  // unlinked and the lists emptied.
  queue_.Clear();
  log_.reset();
  ReleaseAll();
}

void GeoFigureStore::ReleaseAll() {
  // Deleted objects too: a pair of relations that hold each other would
  // otherwise keep each other alive.
  std::vector<ShortRef> all;
  for (GeoFigureList* list : {&objects_, &figures_}) {
    for (PtrListNode* node = list->FirstRawNode(); node; node = list->NextRawNode(node)) {
      if (GeoFigure* f = GeoFigureList::FigureAt(node)) all.emplace_back(f);
    }
  }
  // A figure added through AddFigure sits in both lists, so it is in this vector twice and is
  // unlinked twice. The references here keep the figures alive until both lists are empty.
  for (const ShortRef& ref : all) FigureOf(ref)->Unlink();
  figures_.DeleteAll();
  objects_.DeleteAll();
}

void GeoFigureStore::Clear() {
  queue_.Clear();
  // The records hold figures: they go with the figures.
  log_.reset(new GeoRelationList());
  ReleaseAll();
  undoState_ = 0;
  stepCounter_ = 1;
  sizeCount_ = 0;
  dilationValid_ = 0;
}

// ---- saving and loading

void GeoFigureStore::Save(DataStream& stream) {
  objects_.ClearCloneLinks();
  figures_.ClearCloneLinks();
  // The object list keeps the newest first; it is written oldest first and
  // parents first, so that every figure's parents are read before it (their
  // readers check the figures they are built on as they read them).
  GeoFigureList oldestFirst;
  for (GeoFigure* f : ParentsFirst(LiveOf(objects_))) oldestFirst.Add(f);
  oldestFirst.SaveAll(stream);
  figures_.SaveAll(stream);
}

int32_t GeoFigureStore::Load(DataStream& stream) {
  Clear();
  // Parents before their figures, nothing twice, nothing deleted.
  GeoFigureList read;
  // The objects are read into a list of their own, because the file has them oldest first and
  // objects_ keeps the newest first.
  int32_t code = read.LoadAll(stream, false, true);
  std::vector<ShortRef> order;
  for (PtrListNode* n = read.FirstRawNode(); n; n = read.NextRawNode(n)) order.emplace_back(GeoFigureList::FigureAt(n));
  read.DeleteAll();
  // Adding each one at the front turns the order round: A, B, C in the file become C, B, A in the
  // store. The references in order hold the figures after the reading list is emptied.
  for (const ShortRef& ref : order) objects_.AddFirst(FigureOf(ref));
  if (code == 0) code = figures_.LoadAll(stream, false, false);
  if (code == 0) {
    // What the user sees is among the objects.
    std::unordered_set<const GeoFigure*> members;
    for (const ShortRef& ref : order) members.insert(FigureOf(ref));
    for (PtrListNode* n = figures_.FirstRawNode(); n; n = figures_.NextRawNode(n)) {
      // A figure list entry that is not an object would never be solved or undone, since those
      // walks go over objects_ alone, so it fails the load.
      if (!members.count(GeoFigureList::FigureAt(n))) {
        stream.SetErrorFlagged(kStreamErrBadLength);
        code = kStreamErrBadLength;
        break;
      }
    }
  }
  // The stream can have failed without either list reader answering a code, so it is asked once
  // more before anything is linked.
  if (code == 0 && stream.Failed()) code = stream.ErrorCode();
  if (code != 0) {
    Clear();
  } else {
    for (const ShortRef& ref : order) {
      GeoFigure* f = FigureOf(ref);
      f->SetUndoState(kGeoUndoNormal);
      // Figures are linked to their parents only when the whole stream has been accepted; a
      // refused stream goes through Clear instead.
      f->LinkToParents();
    }
    GeoAttachTotalAreaLists(figures_);
  }
  undoState_ = 0;
  dirty_ = 1;
  lastResult_ = 0;
  log_.reset(new GeoRelationList());
  stepCounter_ = 1;
  dilationValid_ = 1;
  // The label manager is dropped on loading, so it has to be set again before a Commit that should
  // purge labels through it.
  labels_ = nullptr;
  RecountSizes();
  return code;
}

// Loading puts objects straight into the list and bypasses the counting in AddObject, so the count
// is rebuilt here from types, values and the fixed-size attribute.
void GeoFigureStore::RecountSizes() {
  sizeCount_ = 0;
  for (const ShortRef& ref : LiveOf(objects_)) {
    const GeoFigure* f = FigureOf(ref);
    const uint32_t type = f->TypeCode();
    if (type == 21 || type == 48) ++sizeCount_;
    if (type == 29 && f->HasValue()) ++sizeCount_;
    if ((type == 4 || type == 5) && (f->Attributes() & kGeoAttrConstrained)) ++sizeCount_;
  }
}

// ---- adding

int32_t GeoFigureStore::RegisterSizeChange(const DecimalNumber& requested, const DecimalNumber& current) {
  // The first size given to a construction without any scales the whole drawing instead of bending
  // it. With a current length of 3 and a requested 6, every live object is dilated by 6 / 3 = 2.
  if (sizeCount_ == 0) {
    const GeoFigure* pinned = nullptr;
    int32_t pins = 0;
    for (const ShortRef& ref : LiveOf(objects_)) {
      const GeoFigure* f = FigureOf(ref);
      if (f->TypeCode() == 7 && Pinned(f)) {
        ++pins;
        pinned = f;
      }
    }
    // One pinned point becomes the centre and so stays where it is; two could not both stay, so
    // nothing is scaled then. The quotient is tested too, since two usable numbers can still give
    // a factor near zero.
    if (pins <= 1 && !DecIsNearZero(requested) && !DecIsNearZero(current) &&
        !DecIsNearZero(requested / current)) {
      const GeoPoint centre = pinned ? pinned->GetPosition() : GeoPoint{};
      stepDilation_ = GeoTransformDilationAbout(requested / current, centre);
      dilationValid_ = 1;
      for (const ShortRef& ref : LiveOf(objects_)) FigureOf(ref)->Transform(stepDilation_);
      if (listener_) listener_->OnDilation(stepDilation_);
    }
  }
  // The count rises even when no scaling took place, so a later size no longer rescales the
  // drawing.
  return ++sizeCount_;
}

void GeoFigureStore::AddObject(GeoFigure* object) {
  if (!object) return;
  // Holds the object for the whole call, as a new one may have no other owner and the list may not
  // take it.
  const ShortRef keep(object);
  // An object already stored is left alone, which also keeps its size from being counted again.
  if (objects_.Contains(object)) return;
  object->SetUndoState(kGeoUndoCreated);
  switch (object->TypeCode()) {
    case 21:
      ++sizeCount_;
      break;
    case 48:
      // Only a fixed distance of its class: a stream may carry anything
      // under a type code.
      if (const auto* fixed = dynamic_cast<const GeoRelation48*>(object)) {
        const GeoFigure* a = fixed->FirstParent();
        const GeoFigure* b = fixed->SecondParent();
        if (a && b) {
          // The distance is taken before the relation joins the list, so a dilation moves the two
          // stored parents but not the new relation itself.
          const DecimalNumber now = GeoPointDistance(a->GetPosition(), b->GetPosition());
          RegisterSizeChange(fixed->GetDirection().Length(), now);
        }
        ++sizeCount_;
      }
      break;
    case 29:
      if (const auto* value = dynamic_cast<const GeoRelation29*>(object)) {
        if (value->HasValue()) RegisterSizeChange(value->GetRelationValue(), value->ComputeRelationValue());
      }
      break;
    default:
      break;
  }
  if (!objects_.AddFirst(object)) return;
  object->LinkToParents(document_);
  dirty_ = 1;
  // Marks of these two types decide the group numbers of the segments, so the groups are worked
  // out again once the mark is in the list.
  if (object->TypeCode() == 31 || object->TypeCode() == 32) RenumberEqualLengthGroups();
}

GeoFigure* GeoFigureStore::FindDuplicate(const GeoFigure* constraint) {
  const GeoRelation* c = AsRelation(constraint);
  if (!c) return nullptr;
  for (const ShortRef& ref : LiveOf(objects_)) {
    GeoFigure* f = FigureOf(ref);
    const GeoRelation* r = AsRelation(f);
    // The constraint itself is skipped, so one that is already stored does not count as its own
    // duplicate. Only the kind and the two parents are compared, in either order; values play no
    // part.
    if (!r || r == c || r->KindCode() != c->KindCode()) continue;
    const bool same = r->FirstParent() == c->FirstParent() && r->SecondParent() == c->SecondParent();
    const bool swapped = r->FirstParent() == c->SecondParent() && r->SecondParent() == c->FirstParent();
    if (same || swapped) return f;
  }
  return nullptr;
}

GeoFigure* GeoFigureStore::AddFigure(GeoFigure* object) {
  if (!object) return nullptr;
  const ShortRef keep(object);
  if (object->IsRelation()) {
    // The stored constraint is returned and the new one is not added, so callers must go on with
    // the returned pointer and not with the one they passed.
    if (GeoFigure* stored = FindDuplicate(object)) return stored;
  }
  if (figures_.Contains(object)) return object;
  AddObject(object);
  // The object must be in both lists for the call to succeed. AddObject answers nothing, so its
  // outcome is read from the object list.
  if (!objects_.Contains(object) || !figures_.Add(object)) return nullptr;
  return object;
}

GeoFigure* GeoFigureStore::FindLink(const GeoFigure* a, const GeoFigure* b) {
  for (const ShortRef& ref : LiveOf(objects_)) {
    GeoFigure* f = FigureOf(ref);
    if (f->TypeCode() != 31 && f->TypeCode() != 32) continue;
    const GeoFigure* s0 = MarkedSegment(f, 0);
    const GeoFigure* s1 = MarkedSegment(f, 1);
    if ((s0 == a && s1 == b) || (s0 == b && s1 == a)) return f;
  }
  return nullptr;
}

// ---- deleting

void GeoFigureStore::ClearMarks() { objects_.ClearDeleteMarks(); }

void GeoFigureStore::Propagate() {
  for (int pass = 0; pass < 3; ++pass) {
    // At least twice, and on while the count of marked objects changes; it
    // can change only as often as there are objects.
    const int32_t limit = objects_.CountAll() + 2;
    int32_t marked = objects_.CountMarked();
    // Marking one object can bring in others, so the rounds go on until the count settles. With 5
    // objects there are at most 7 rounds, and at least 2 because the first comparison that may
    // stop is in round 1.
    for (int32_t round = 0; round < limit; ++round) {
      objects_.PropagateDeleteMarks();
      objects_.RequestParentsDeleteAll();
      const int32_t now = objects_.CountMarked();
      if (round >= 1 && now == marked) break;
      marked = now;
    }
    objects_.KeepParentsAll();
    objects_.DeleteMarked();
  }
  dirty_ = 1;
}

void GeoFigureStore::DeleteSelected() {
  // Marks left over from an earlier call would be deleted along with the selection, so they are
  // cleared first.
  ClearMarks();
  for (const ShortRef& ref : LiveOf(objects_)) {
    GeoFigure* f = FigureOf(ref);
    if (f->Attributes() & kGeoAttrSelected) f->SetStateBits(kGeoStateDeleteMark, true);
  }
  Propagate();
}

void GeoFigureStore::DeleteOne(GeoFigure* object) {
  ClearMarks();
  if (!object || !objects_.Contains(object) || object->IsDeleted()) return;
  object->SetStateBits(kGeoStateDeleteMark, true);
  Propagate();
}

void GeoFigureStore::RemoveNow(GeoFigure* object) {
  ClearMarks();
  if (!object || !objects_.Contains(object) || object->IsDeleted()) return;
  const ShortRef keep(object);
  object->SetStateBits(kGeoStateDeleteMark, true);
  // Unlike Propagate, this spreads the mark without asking parents to go as well, in four fixed
  // passes.
  for (int pass = 0; pass < 4; ++pass) objects_.PropagateDeleteMarks();
  objects_.DeleteMarked();
  dirty_ = 1;
  // Out of the object list now, names kept; the figure list lets them go
  // at the next commit.
  std::vector<ShortRef> removed;
  // The raw nodes are walked because a live walk would pass over the deleted objects wanted here.
  // The walk picks up each deleted object still in the list, including those deleted earlier in
  // the same step.
  for (PtrListNode* n = objects_.FirstRawNode(); n; n = objects_.NextRawNode(n)) {
    GeoFigure* f = GeoFigureList::FigureAt(n);
    if (f && f->IsDeleted()) removed.emplace_back(f);
  }
  // Removal waits until the walk is over, since taking a node out during it would pull the list
  // from under NextRawNode. Undo works on objects_, so what leaves here can no longer be brought
  // back by it.
  for (const ShortRef& ref : removed) {
    FigureOf(ref)->Unlink();
    objects_.Remove(FigureOf(ref));
  }
}

void GeoFigureStore::ClearConstraints() {
  ClearMarks();
  objects_.RequestSelfDeleteAll();
  objects_.ClearHelpersDeleteRequestAll();
  for (int pass = 0; pass < 4; ++pass) objects_.PropagateDeleteMarks();
  objects_.DeleteMarked();
  // This copy is made after DeleteMarked, so the constraints just deleted are not visited and get
  // no new helpers.
  for (const ShortRef& ref : LiveOf(objects_)) {
    GeoFigure* f = FigureOf(ref);
    f->SetFlagBits(kGeoFlagMeasured, false);
    // Attribute bit 6 is a fixed size only on circles; on a point it is
    // what makes the relation choice treat it as a point.
    if (f->TypeCode() != 7) f->SetAttributeBits(kGeoAttrConstrained, false);
    // The helpers are rebuilt after the pin and the fixed size have been taken off, so they are
    // made for the figure in its loosened state.
    f->RebuildHelpers(document_);
  }
  dirty_ = 1;
}

// ---- commit and undo

void GeoFigureStore::Commit() {
  // What the last step deleted is purged for good before the new step begins; from here on Undo
  // can only reach back to this point.
  objects_.PurgeDeleted(labels_);
  figures_.PurgeDeleted(nullptr);
  objects_.CommitAll();
  undoState_ = 1;
  savedStepCounter_ = stepCounter_;
  // No dilation belongs to the new step yet. RegisterSizeChange sets this again if the step scales
  // the drawing, and Undo then passes the dilation on.
  dilationValid_ = 0;
  savedSizeCount_ = sizeCount_;
}

void GeoFigureStore::Undo() {
  if (undoState_ == 0) return;
  if (objects_.SwapDeletedStates()) dirty_ = 1;
  if (dilationValid_ && listener_) {
    // State 1 means the step stands and 2 that it is undone, so calling Undo twice is a redo.
    // After a step that scaled by 2, the first call sends the listener the inverse, one half, and
    // the second sends 2.
    listener_->OnDilation(undoState_ == 1 ? stepDilation_.Inverted() : stepDilation_);
  }
  // Swapping instead of copying keeps the other side's counters, so the same lines serve both undo
  // and redo.
  std::swap(stepCounter_, savedStepCounter_);
  std::swap(sizeCount_, savedSizeCount_);
  undoState_ = undoState_ == 1 ? 2 : 1;
}

// ---- the equal-length groups

void GeoFigureStore::RenumberEqualLengthGroups() {
  std::vector<ShortRef> live = LiveOf(objects_);
  std::vector<GeoTwoPointFigure*> segments;
  std::vector<std::pair<GeoTwoPointFigure*, GeoTwoPointFigure*>> marks;
  for (const ShortRef& ref : live) {
    GeoFigure* f = FigureOf(ref);
    if (f->TypeCode() == 10) {
      if (auto* s = dynamic_cast<GeoTwoPointFigure*>(f)) {
        // Every segment starts at 0, and one that no mark names keeps it: 0 means no group.
        s->SetGroup(0);
        segments.push_back(s);
      }
    }
  }
  // The marks in the order they were made (the list keeps the newest
  // first), each giving both its segments the next number.
  int32_t next = 0;
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    const ShortRef& ref = *it;
    GeoFigure* f = FigureOf(ref);
    if (f->TypeCode() != 31 && f->TypeCode() != 32) continue;
    auto* a = dynamic_cast<GeoTwoPointFigure*>(MarkedSegment(f, 0));
    auto* b = dynamic_cast<GeoTwoPointFigure*>(MarkedSegment(f, 1));
    if (!a || !b) continue;
    ++next;
    a->SetGroup(next);
    b->SetGroup(next);
    marks.emplace_back(a, b);
  }
  // Joined groups take the smaller number; each round lowers some number,
  // so at most as many rounds as numbers.
  for (int32_t round = 0; round <= next; ++round) {
    bool changed = false;
    // Marks A-B, C-D and B-C first leave A=1, B=3, C=3, D=2. Round one lowers B to 1, C and D to
    // 2, then C to 1; round two lowers D to 1; round three changes nothing and ends the loop. All
    // four segments share group 1.
    for (auto& [a, b] : marks) {
      const int32_t low = std::min(a->Group(), b->Group());
      if (a->Group() != low || b->Group() != low) {
        a->SetGroup(low);
        b->SetGroup(low);
        changed = true;
      }
    }
    if (!changed) break;
  }
  // Dense numbers 1..k in the old order.
  std::vector<int32_t> used(static_cast<size_t>(next) + 1, 0);
  for (const auto& [a, b] : marks) used[static_cast<size_t>(a->Group())] = 1;
  std::vector<int32_t> dense(used.size(), 0);
  // The running sum closes the gaps left by joined groups. If only 1 and 3 are in use, dense
  // becomes 0, 1, 1, 2, so group 3 is renamed 2 and group 1 stays.
  int32_t running = 0;
  for (size_t i = 1; i < used.size(); ++i) {
    running += used[i];
    dense[i] = running;
  }
  for (GeoTwoPointFigure* s : segments) {
    const int32_t g = s->Group();
    if (g > 0 && static_cast<size_t>(g) < dense.size()) s->SetGroup(dense[static_cast<size_t>(g)]);
  }
}

// This reads the delete marks, so it has an answer only while they stand; ClearMarks wipes them.
GeoFigure* GeoFigureStore::FindMarkedEqualLength() {
  for (const ShortRef& ref : LiveOf(objects_)) {
    GeoFigure* f = FigureOf(ref);
    if ((f->TypeCode() == 31 || f->TypeCode() == 32) && f->HasDeleteMark()) return f;
  }
  return nullptr;
}

void GeoFigureStore::RefreshCurves() {
  for (const ShortRef& ref : LiveOf(objects_)) {
    GeoFigure* f = FigureOf(ref);
    if (f->KindCode() == 13) f->MarkDirty();
  }
}

// ---- derived figures

GeoFigure* GeoFigureStore::AddTransformation(GeoFigure* figure, uint32_t type, const DecimalNumber& value) {
  if (!figure) return nullptr;
  GeoFigure* t = nullptr;
  switch (type) {
    case 22:
      t = new (std::nothrow) GeoTranslationFigure(figure->GetDirection());
      break;
    case 23:
      // The document makes the reflection and adds it as a figure.
      if (document_) return document_->CreateReflection(figure);
      return nullptr;
    case 24:
      t = new (std::nothrow) GeoRotationFigure(figure->GetPosition(), value);
      break;
    case 25:
      t = new (std::nothrow) GeoDilationFigure(figure->GetPosition(), value);
      break;
    default:
      return nullptr;
  }
  if (!t) return nullptr;
  const ShortRef keep(t);
  // The transformation is stored before the constraint that has it as a parent. It goes into the
  // object list but not into the figure list.
  AddObject(t);
  AddObject(new (std::nothrow) GeoRelation41(t, figure));
  return t;
}

void GeoFigureStore::JoinImage(GeoFigure* t, GeoFigure* source, GeoFigure* image) {
  if (!t || !source || !image) return;
  // The last argument tells the two sides apart, 1 for the source and 0 for the image. AddImage
  // relies on it to find its way from a source to its image.
  auto* from = new (std::nothrow) GeoRelation40(t, source, 1);
  auto* to = new (std::nothrow) GeoRelation40(t, image, 0);
  const ShortRef keepFrom(from);
  const ShortRef keepTo(to);
  // Both relations are needed or neither is added; the references above let go of the one that was
  // made.
  if (!from || !to) return;
  // The partners refer to each other, which is why ReleaseAll has to unlink them before the lists
  // are emptied.
  from->SetPartner(to);
  to->SetPartner(from);
  AddObject(from);
  AddObject(to);
}

GeoFigure* GeoFigureStore::AddImage(GeoFigure* t, GeoFigure* f) {
  GeoTransform record;
  // Only a transformation figure maps: a stream may name anything here.
  if (!t || !f || !t->TransformRecord(&record)) return nullptr;
  // Made before: the source's constraint of type 40 from t leads to it.
  if (GeoSortedFigureList* dependents = f->Dependents()) {
    for (PtrListNode* n = dependents->FirstRawNode(); n; n = dependents->NextRawNode(n)) {
      const auto* r = dynamic_cast<const GeoRelation40*>(GeoFigureList::FigureAt(n));
      // Only the source's side, with the value 1, counts. If f is itself an image under t, its own
      // relation carries 0 and is passed over, so f still gets an image of its own.
      if (!r || r->IsDeleted() || r->FirstParent() != t || r->SecondParent() != f || r->StoredValue() != 1) continue;
      if (const GeoRelation40* partner = r->Partner()) {
        if (GeoFigure* image = partner->SecondParent()) return image;
      }
    }
  }
  GeoFigure* image = f->CreateImage(record);
  if (!image) return nullptr;
  const ShortRef keep(image);
  const MbString name = f->GetLabel();
  if (!name.IsEmpty()) {
    MbString primed = name;
    // A source named A gives an image named A', and the image of that one becomes A''. An unnamed
    // source leaves its image unnamed.
    primed.AppendCStr("'");
    image->SetLabel(primed);
  }
  image->CopyStyleFrom(*f);
  if (!FindDuplicate(image)) AddFigure(image);
  JoinImage(t, f, image);
  return image;
}

GeoFigure* GeoFigureStore::AddEqualLengthMark(GeoFigure* a, GeoFigure* b) {
  auto* first = dynamic_cast<GeoTwoPointFigure*>(a);
  auto* second = dynamic_cast<GeoTwoPointFigure*>(b);
  if (!first || !second) return nullptr;
  // AddFigure compares constraints by kind and parents, while this compares the marked segments of
  // both mark types, in either order. One pair therefore gets a single mark.
  if (GeoFigure* stored = FindLink(a, b)) return stored;
  // Segments AB and AC share A and get the mark at a vertex; AB and CD share no point and get the
  // plain one.
  GeoFigure* shared = first->CommonPoint(second);
  GeoFigure* mark = shared ? static_cast<GeoFigure*>(new (std::nothrow) GeoEqualSidesAtVertex(a, b, shared))
                           : static_cast<GeoFigure*>(new (std::nothrow) GeoEqualSegments(a, b));
  return AddFigure(mark);
}

void GeoFigureStore::SetRadius(GeoFigure* circle, const DecimalNumber& value) {
  GeoCurveFigure* curve = circle ? circle->AsCurve() : nullptr;
  if (!curve) return;
  // The old size has to be read before the new one is set. If this is the first size, the drawing
  // is scaled by the ratio, and the next line then sets the requested value itself.
  RegisterSizeChange(value, circle->GetNumber());
  curve->SetCChecked(value);
  circle->SetAttributeBits(kGeoAttrConstrained, true);
  dirty_ = 1;
}

// ---- the update pass

void GeoFigureStore::Reanchor(GeoFigure* object) {
  if (!object || !objects_.Contains(object)) return;
  const ShortRef keep(object);
  for (const ShortRef& ref : LiveOf(objects_)) {
    GeoFigure* f = FigureOf(ref);
    if (f->TypeCode() != 7) f->SetFlagBits(kGeoFlagFree, false);
  }
  objects_.Remove(object);
  // Add puts the object at the oldest end. The candidates of a pass follow the list order, so
  // within a round Choose comes to this object after the others.
  objects_.Add(object);
  if (!Pinned(object)) object->SetFlagBits(kGeoFlagFree, true);
  dirty_ = 1;
}

int32_t GeoFigureStore::Update() {
  if (dirty_) {
    // A pass takes the free bit from the points it holds, so movable points without a pin get it
    // back before the next one.
    for (const ShortRef& ref : LiveOf(objects_)) {
      GeoFigure* f = FigureOf(ref);
      if (f->TypeCode() == 7 && (f->Flags() & kGeoFlagMovable) && !Pinned(f)) f->SetFlagBits(kGeoFlagFree, true);
    }
    Solve();
    // The flag is cleared after a failed pass too, so the same failure is not worked out again
    // until something marks the store dirty; lastResult_ keeps the answer meanwhile.
    dirty_ = 0;
  }
  // The recorded order is replayed even when nothing was dirty, so a change of position alone
  // needs no new pass. After a failed pass nothing is recomputed.
  if (lastResult_ == 0) log_->RecomputeAll();
  return lastResult_;
}

int32_t GeoFigureStore::Solve() {
  // The pass writes into a new log, so a failure leaves the previous one as it was.
  std::unique_ptr<GeoRelationList> fresh(new (std::nothrow) GeoRelationList());
  if (!fresh) return lastResult_ = 1;
  const int32_t result = RunPass(fresh.get());
  queue_.Clear();
  // The candidates are bare pointers, and the references that held them ended with RunPass.
  candidates_.clear();
  if (result == 0) {
    log_ = std::move(fresh);
    log_->SetFreedomAll();
    log_->BindAll();
  }
  lastResult_ = result;
  return result;
}

bool GeoFigureStore::Offer(GeoFigure* object) {
  if (!Spend()) return false;
  ConstraintRecord* record = nullptr;
  if (!object->CreateDragger(&record, true) || !record) return false;
  record->Bind();
  // A figure without geometry is queued whatever its record says; one with geometry only if the
  // record can solve it. The record serves just for these questions and is deleted, and RunPass
  // asks for another when the figure's turn comes.
  const bool queue = !Defined(object) || record->CanSolve();
  const bool first = record->QueueFirst();
  delete record;
  if (!queue) return false;
  queue_.Push(object, first);
  object->SetStateBits(kGeoStateSolved, true);
  return true;
}

int32_t GeoFigureStore::Priority(GeoFigure* object) const {
  if (object->TypeCode() != 7 || (!has28_ && !has33_)) return 1;
  // The object itself keeps its place in this walk, so two walks over the same object's dependents
  // must not be mixed.
  GeoFigure* first = object->FirstActiveDependent();
  GeoFigure* second = first ? object->NextActiveDependent() : nullptr;
  const GeoRelation* r1 = AsRelation(first);
  const GeoRelation* r2 = AsRelation(second);
  if (!r1 || !r2) return 1;
  GeoFigure* a = r1->OtherParent(object);
  GeoFigure* b = r2->OtherParent(object);
  if (!a || !b) return 1;
  // The answer 2 puts the point in the earliest round of Choose, the 0 below puts it in the last,
  // and everything else gets 1.
  if (has28_ && GeoFiguresTied(a, b, 28)) return 2;
  if (has33_ && r1->TypeCode() == 27 && r2->TypeCode() == 27 && a->TypeCode() == 10 && b->TypeCode() == 10 &&
      GeoFiguresTied(a, b, 33)) {
    return 0;
  }
  return 1;
}

bool GeoFigureStore::TryHold(GeoFigure* object, bool forced) {
  // The hold is made on trial, with the free bit off and two taken from the constraint total, so
  // that the record is asked for in the held state. A refusal puts both back exactly.
  object->SetFlagBits(kGeoFlagFree, false);
  object->SetConstraintTotal(object->ConstraintTotal() - 2);
  ConstraintRecord* record = nullptr;
  bool accepted = false;
  if (object->CreateDragger(&record, true) && record) {
    record->Bind();
    // A forced hold still needs a record, but no longer one that can solve.
    accepted = forced || !Defined(object) || record->CanSolve();
  }
  delete record;
  if (!accepted) {
    object->SetFlagBits(kGeoFlagFree, true);
    object->SetConstraintTotal(object->ConstraintTotal() + 2);
  }
  return accepted;
}

GeoFigure* GeoFigureStore::Choose() {
  // Only what is free and not pinned when the pass starts can be held (a
  // pass clears free bits and never sets them), and what is determined
  // stays so: the search starts after the leading determined ones.
  while (scanStart_ < candidates_.size() && Determined(candidates_[scanStart_])) ++scanStart_;
  // Without a constraint of type 28 no object has priority 2, without one
  // of type 33 none has 0: those rounds would try nothing new, and over a
  // long construction every round costs a walk over it.
  const int32_t top = has28_ ? 2 : 1;
  const int32_t bottom = has33_ ? 0 : 1;
  // All priorities are tried with solvable records before any hold is forced. With both special
  // types present the bounds run 2, 1, 0 and then 2, 1, 0 again; with neither there are just two
  // walks, both at bound 1.
  for (int forced = 0; forced < 2; ++forced) {
    for (int32_t b = top; b >= bottom; --b) {
      for (size_t i = scanStart_; i < candidates_.size(); ++i) {
        // Null here means that the steps ran out, not that nothing fits; RunPass tells the two
        // apart by comparing steps_ with budget_.
        if (!Spend()) return nullptr;
        GeoFigure* f = candidates_[i];
        if (Determined(f) || !Free(f) || Pinned(f)) continue;
        const int32_t limit = f->KindCode() == 10 ? 5 : 4;
        if (f->ConstraintTotal() > limit || Priority(f) < b) continue;
        if (TryHold(f, forced != 0)) return f;
      }
    }
  }
  return nullptr;
}

void GeoFigureStore::Determine(GeoFigure* object) {
  std::vector<ShortRef> work;
  work.emplace_back(object);
  while (!work.empty()) {
    if (!Spend()) return;
    const ShortRef ref = work.back();
    work.pop_back();
    GeoFigure* x = FigureOf(ref);
    // An object can be on the work list more than once. Skipping it the second time keeps its
    // weight from being taken off its parents twice.
    if (Determined(x)) continue;
    x->SetStateBits(kGeoStateVisited, true);
    if (const GeoRelation* c = AsRelation(x)) {
      const int32_t weight = c->ConstraintWeight();
      for (GeoFigure* parent : {c->FirstParent(), c->SecondParent()}) {
        if (!parent || Determined(parent)) continue;
        // A determined constraint is used up, so its weight no longer counts against its open
        // parents. Each is then offered at once, as it may have become solvable.
        parent->SetConstraintTotal(parent->ConstraintTotal() - weight);
        if (!Queued(parent)) Offer(parent);
      }
    }
    // The constraints still open, first in list order on top of the work.
    std::vector<GeoFigure*> open;
    // The dependents are collected before anything else is done, because the walk's position is
    // kept in x.
    for (GeoFigure* d = x->FirstActiveDependent(); d; d = x->NextActiveDependent()) open.push_back(d);
    for (auto it = open.rbegin(); it != open.rend(); ++it) work.emplace_back(*it);
  }
}

int32_t GeoFigureStore::RunPass(GeoRelationList* log) {
  queue_.Clear();
  // These references keep the bare pointers in live and candidates_ valid for the whole pass.
  std::vector<ShortRef> held = LiveOf(objects_);
  std::vector<GeoFigure*> live;
  live.reserve(held.size());
  for (const ShortRef& ref : held) live.push_back(FigureOf(ref));
  steps_ = 0;
  // A store of 3 objects gets 256 * 4 = 1024 steps, and an empty one still gets 256. The product
  // is formed in 64 bits so that a large store cannot overflow it.
  budget_ = static_cast<int64_t>(kStepsPerObject) * (static_cast<int64_t>(live.size()) + 1);
  scanStart_ = 0;
  has28_ = has33_ = false;
  for (GeoFigure* f : live) {
    f->RecountConstraints();
    has28_ = has28_ || f->TypeCode() == 28;
    has33_ = has33_ || f->TypeCode() == 33;
  }
  // A point that an animation moves is never held by the solver.
  for (GeoFigure* f : live) {
    if (f->TypeCode() != 53) continue;
    const GeoRelation* r = AsRelation(f);
    GeoFigure* point = r ? r->FirstParent() : nullptr;
    if (point && Free(point) && !Pinned(point)) {
      point->SetFlagBits(kGeoFlagFree, false);
      // This is the same 2 that TryHold takes off. The free bit is gone before the candidates are
      // collected, so Choose does not see the point.
      point->SetConstraintTotal(point->ConstraintTotal() - 2);
    }
  }
  candidates_.clear();
  for (GeoFigure* f : live) {
    if (Free(f) && !Pinned(f)) candidates_.push_back(f);
  }
  const auto seed = [&] {
    for (GeoFigure* f : live) {
      if (!Determined(f) && !Queued(f)) Offer(f);
      if (steps_ > budget_) return;
    }
  };
  seed();
  for (;;) {
    if (steps_ > budget_) return kOutOfSteps;
    ShortRef taken;
    // The next object comes from the queue, else from Choose, else from a fresh seeding of all
    // undetermined figures, and last from ExtraCandidate. When all four give nothing the loop
    // ends.
    if (!queue_.Take(&taken)) {
      GeoFigure* chosen = Choose();
      if (!chosen) {
        if (steps_ > budget_) return kOutOfSteps;
        for (GeoFigure* f : live) f->SetStateBits(kGeoStateSolved, false);
        seed();
        if (!queue_.Take(&taken)) {
          chosen = ExtraCandidate();
          if (!chosen) break;
        }
      }
      if (chosen) taken = chosen;
    }
    GeoFigure* object = FigureOf(taken);
    // A queued object may have been determined through another one since it was pushed; a second
    // record for it must not enter the log.
    if (Determined(object)) continue;
    ConstraintRecord* record = nullptr;
    // The log takes over this record, whereas Offer and TryHold delete theirs. An object without a
    // record still counts as determined below.
    if (object->CreateDragger(&record, true) && record) log->InsertFirst(record);
    Determine(object);
  }
  if (steps_ > budget_) return kOutOfSteps;
  for (GeoFigure* f : live) {
    // One figure left open fails the pass with 1, which is distinct from the 2 of a pass that ran
    // out of steps.
    if (!Determined(f)) return 1;
  }
  return 0;
}
