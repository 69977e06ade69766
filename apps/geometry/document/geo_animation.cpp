// The animation of a document: the steps of a run, the traces and the
// stored form.
#include "apps/geometry/document/geo_animation.h"

#include <new>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "numtext/decimal_value.h"
#include "ui/data_stream.h"

namespace {

// The cast is unchecked: the reference must hold a figure or nothing. LocusOf does check the kind,
// and gives null for anything but a trace locus.
GeoFigure* FigureOf(const ShortRef& ref) { return static_cast<GeoFigure*>(ref.Get()); }
GeoTraceLocus* LocusOf(const GeoTraceEntry& e) { return dynamic_cast<GeoTraceLocus*>(FigureOf(e.locus)); }

// The live items, held for a walk that may change the list.
std::vector<ShortRef> LiveItems(const GeoFigureList& list) {
  // Each figure is held by a reference, so it outlives its deletion from the store while a caller
  // is still walking the copied list.
  std::vector<ShortRef> out;
  GeoFigureListIter it(list);
  while (GeoFigure* f = it.Next()) out.emplace_back(f);
  return out;
}

GeoRelation53* AsItem(GeoFigure* f) { return dynamic_cast<GeoRelation53*>(f); }

// Dependents that are already marked deleted do not count; the first live one settles the answer.
bool HasLiveDependents(const GeoFigure* f) {
  for (GeoFigure* d = f->FirstDependent(); d; d = f->NextDependent()) {
    if (!d->IsDeleted()) return true;
  }
  return false;
}

// The steps less one as a number: no integer arithmetic on a stored count.
DecimalNumber StepsLessOne(int32_t steps) { return DecimalNumber(steps) - DecimalNumber(1); }

}  // namespace

GeoAnimation::~GeoAnimation() = default;

// A true answer guarantees a point, which RecordTraces relies on when it dereferences. State 1 is
// an entry that has been removed but stays in the list until PurgeTraces.
bool GeoAnimation::Shown(const GeoTraceEntry& e) const {
  const GeoFigure* point = FigureOf(e.point);
  return e.state != 1 && point && !point->IsDeleted();
}

int32_t GeoAnimation::Room() const {
  // steps + 1 without overflow; none for counts no run can show.
  if (steps_ < 1 || steps_ >= kMaxRoom) return 0;
  return steps_ + 1;
}

// ---- the run

void GeoAnimation::SetSteps(int32_t n) {
  // The frames include both ends, so there is one gap fewer than frames: with 11 steps, bounds 0
  // and 5 give a step size of 5 / 10 = 0.5.
  const DecimalNumber parts = StepsLessOne(n);
  for (const ShortRef& ref : LiveItems(items_)) {
    if (GeoRelation53* item = AsItem(FigureOf(ref))) {
      item->SetStepSize(DecDivideSafe(item->SecondBound() - item->FirstBound(), parts));
    }
  }
  // Only a changed count asks a running animation to stop. Reset passes the present count and so
  // gets new step sizes without such a request.
  if (n != steps_) {
    steps_ = n;
    stopRequested_ = true;
  }
}

void GeoAnimation::Reset() {
  // The step sizes are worked out again from the present bounds before the items return to their
  // first one.
  SetSteps(steps_);
  for (const ShortRef& ref : LiveItems(items_)) {
    if (GeoRelation53* item = AsItem(FigureOf(ref))) item->SetCurrent(item->FirstBound());
  }
  frame_ = 0;
  direction_ = 1;
  stopRequested_ = false;
}

void GeoAnimation::StepItems() {
  const DecimalNumber direction(direction_);
  for (const ShortRef& ref : LiveItems(items_)) {
    if (GeoRelation53* item = AsItem(FigureOf(ref))) {
      // The move adds to the present position and is not computed from the frame number, so the
      // items must have been put in place by Reset, Settle or SetFrame first. A direction of -1
      // walks back by the same step size.
      item->SetCurrent(item->Current() + DecMultiplySpecial(item->StepSize(), direction));
    }
  }
}

bool GeoAnimation::Step() {
  // The request is used up here: it ends one run, and the next call steps normally.
  if (stopRequested_) {
    stopRequested_ = false;
    return false;
  }
  // A pass of fewer than two frames (a count read from a file) has nothing
  // to show.
  if (steps_ < 2) return false;
  StepItems();
  if (tracing_) RecordTraces();
  ++frame_;
  if (frame_ < steps_) return true;
  switch (mode_) {
    case kOnce: return false;
    case kRepeat:
      // The traces cover the first pass only; with tracing left on, each repetition would append
      // the same points again behind the room reserved for one pass.
      Reset();
      tracing_ = false;
      SetRecording(false);
      return true;
    case kToAndFro:
      direction_ = -direction_;
      frame_ = 0;
      tracing_ = false;
      SetRecording(false);
      // With 5 steps and positions 0 to 4, the forward pass ends on position 5, one past the end.
      // This extra step brings it back to 4, so the end is shown once. The nested call cannot
      // recurse further, as its frame becomes 1 and at least 2 steps are certain here.
      if (direction_ == -1) Step();
      return true;
    default: return true;
  }
}

void GeoAnimation::Settle() {
  direction_ = 1;
  const std::vector<ShortRef> items = LiveItems(items_);
  int32_t n = 0;
  DecimalNumber sum;
  for (const ShortRef& ref : items) {
    if (GeoRelation53* item = AsItem(FigureOf(ref))) {
      sum += item->StoredFraction();
      ++n;
    }
  }
  DecimalNumber u;
  if (n > 0) {
    // All items are brought to the mean of their fractions: 0.2 and 0.6 both become 0.4. With 11
    // steps the frame is then floor(0.4 * 10) = 4. Without items the fraction stays 0, and so does
    // the frame.
    u = DecDivideSafe(sum, DecimalNumber(n));
    for (const ShortRef& ref : items) {
      if (GeoRelation53* item = AsItem(FigureOf(ref))) item->SetFromFraction(u);
    }
  }
  // Clamped as a number first: a stored count may be anything.
  DecimalNumber f = DecFloor(DecMultiplySpecial(u, StepsLessOne(steps_)));
  const DecimalNumber top(steps_ < 0 ? 0 : steps_);
  // Written as "not less", so a value that does not compare at all is also caught. The limits are
  // applied before the conversion to an integer at the end, which needs a value in range.
  if (!(f < top)) f = top;
  if (f < DecimalNumber(0) || !f.IsBelowLimit()) f = DecimalNumber(0);
  frame_ = DecToInt(f);
}

void GeoAnimation::SetFrame(int32_t k) {
  frame_ = k;
  // On the way back frame k stands at steps - k, matching Step: with 5 steps, frame 1 is position
  // 4, or fraction 4 / 4 = 1, and frame 5 is position 0.
  const DecimalNumber at = direction_ == -1 ? DecimalNumber(steps_) - DecimalNumber(k) : DecimalNumber(k);
  const DecimalNumber u = DecDivideSafe(at, StepsLessOne(steps_));
  SetAllPositions(u);
}

int32_t GeoAnimation::CurrentFrame() {
  // Widened first, so that taking 1 from the smallest stored count cannot overflow. The lower
  // limit is applied last, so a count of zero or less gives frame 0; the corrected frame is also
  // stored.
  const int64_t last = static_cast<int64_t>(steps_) - 1;
  int64_t f = frame_;
  if (f > last) f = last;
  if (f < 0) f = 0;
  frame_ = static_cast<int32_t>(f);
  return frame_;
}

void GeoAnimation::PrepareRun(GeoDocument* document) {
  // Tracing is switched on only after the items are at their start and the loci are emptied, so
  // the first recorded point belongs to this run.
  Reset();
  PrepareTraces(document);
  tracing_ = true;
  SetRecording(true);
}

void GeoAnimation::SetAllPositions(const DecimalNumber& u) {
  for (const ShortRef& ref : LiveItems(items_)) {
    if (GeoRelation53* item = AsItem(FigureOf(ref))) item->SetFromFraction(u);
  }
}

void GeoAnimation::SetRecording(bool on) {
  // The loci record through RecordTraces alone: tracing says when.
  (void)on;
}

// ---- items

void GeoAnimation::AddItem(GeoFigure* item) {
  if (!item) return;
  items_.Add(item);
  // Settling gives the new item the same fraction as the others, so they move together from the
  // next step on.
  Settle();
  editorDirty_ = true;
}

void GeoAnimation::RemoveItem(int32_t index, GeoDocument* document) {
  editorDirty_ = true;
  if (index < 0 || !document) return;
  PtrListNode* node = items_.FirstRawNode();
  for (int32_t i = 0; node && i < index; ++i) node = items_.NextRawNode(node);
  GeoFigure* item = GeoFigureList::FigureAt(node);
  if (!item) return;
  // The figure must stay alive while its parents are read and the store deletes it.
  const ShortRef keep(item);
  GeoFigureStore& store = document->Store();
  store.ClearMarks();
  if (GeoRelation53* r = AsItem(item)) {
    // A point on the same two parents takes the item's place. It is made before the deletion,
    // since the parents come from the item; without both parents the item just goes.
    if (r->FirstParent() && r->SecondParent()) {
      store.AddObject(document->CreatePointOnCurve(r->FirstParent(), r->SecondParent()));
    }
  }
  store.DeleteOne(item);
  stopRequested_ = true;
}

void GeoAnimation::RemoveAllItems(GeoDocument* document) {
  editorDirty_ = true;
  stopRequested_ = true;
  if (!document) return;
  GeoFigureStore& store = document->Store();
  // The walk uses a held copy of the list, because adding and deleting figures can change the list
  // underneath.
  for (const ShortRef& ref : LiveItems(items_)) {
    GeoFigure* item = FigureOf(ref);
    if (GeoRelation53* r = AsItem(item)) {
      if (r->FirstParent() && r->SecondParent()) {
        store.AddObject(document->CreatePointOnCurve(r->FirstParent(), r->SecondParent()));
      }
    }
    store.DeleteOne(item);
  }
}

int32_t GeoAnimation::ItemCount() const { return static_cast<int32_t>(LiveItems(items_).size()); }

GeoRelation53* GeoAnimation::Item(int32_t index) const {
  GeoFigureListIter it(items_);
  int32_t i = 0;
  while (GeoFigure* f = it.Next()) {
    // The count covers each figure the iterator gives, so a figure of another kind still uses up
    // an index and yields null.
    if (i++ == index) return AsItem(f);
  }
  return nullptr;
}

// ---- traces

void GeoAnimation::AddTrace(GeoFigure* point, GeoDocument* document) {
  if (!point || !document) return;
  auto* locus = new (std::nothrow) GeoTraceLocus(Room());
  if (!locus) return;
  // This reference frees the locus if the store refuses it; no entry is added in that case.
  const ShortRef keep(locus);
  if (!document->Store().AddFigure(locus)) return;
  GeoTraceEntry e;
  e.point = point;
  e.locus = locus;
  // State 2 marks an entry added since the last PurgeTraces. SwapTraceStates can turn it into 1,
  // which hides it, and back again.
  e.state = 2;
  traces_.push_back(e);
  editorDirty_ = true;
  stopRequested_ = true;
}

void GeoAnimation::RemoveTrace(int32_t index, GeoDocument* document) {
  editorDirty_ = true;
  int32_t i = 0;
  for (GeoTraceEntry& e : traces_) {
    if (!Shown(e)) continue;
    // The index counts shown entries only, as in Trace, so hidden entries before it do not shift
    // it. A negative index matches none.
    if (i++ != index) continue;
    GeoFigure* locus = FigureOf(e.locus);
    // A locus that other figures stand on stays with them.
    if (document && locus && !HasLiveDependents(locus)) document->Store().DeleteOne(locus);
    // The entry is only hidden, not erased, so SwapTraceStates can bring it back until PurgeTraces
    // drops it.
    e.state = 1;
    return;
  }
}

void GeoAnimation::ClearTraces(GeoDocument* document) {
  for (GeoTraceEntry& e : traces_) {
    GeoFigure* locus = FigureOf(e.locus);
    if (document && locus) document->Store().DeleteOne(locus);
    e.state = 1;
  }
  editorDirty_ = true;
  stopRequested_ = true;
}

void GeoAnimation::PrepareTraces(GeoDocument* document) {
  const int32_t room = Room();
  for (GeoTraceEntry& e : traces_) {
    if (!Shown(e)) continue;
    GeoFigure* old = FigureOf(e.locus);
    // A locus that other figures depend on is left to them with its recorded points, and the trace
    // goes on with a new one.
    if (document && (!old || old->IsDeleted() || HasLiveDependents(old))) {
      auto* locus = new (std::nothrow) GeoTraceLocus(room);
      if (locus) {
        const ShortRef keep(locus);
        if (document->Store().AddFigure(locus)) e.locus = locus;
      }
    }
    GeoTraceLocus* locus = LocusOf(e);
    e.hasRoom = false;
    if (!locus) continue;
    if (room > 0) locus->Reserve(room);
    locus->Clear();
    // The flag is set only once the capacity is confirmed, for example 11 points for 10 steps.
    // RecordTraces skips entries without it, so a failed reservation costs the trace and not the
    // run.
    e.hasRoom = room > 0 && locus->Capacity() >= room;
  }
}

void GeoAnimation::RecordTraces() {
  for (const GeoTraceEntry& e : traces_) {
    if (!Shown(e) || !e.hasRoom) continue;
    GeoTraceLocus* locus = LocusOf(e);
    if (!locus) continue;
    const GeoPoint p = FigureOf(e.point)->GetPosition();
    locus->AppendPoint(p.x, p.y);
  }
}

void GeoAnimation::PurgeTraces() {
  if (items_.PurgeDeleted(nullptr)) editorDirty_ = true;
  std::vector<GeoTraceEntry> kept;
  kept.reserve(traces_.size());
  for (GeoTraceEntry& e : traces_) {
    if (e.state == 1) continue;
    // Survivors become state 0, which SwapTraceStates leaves alone, so additions and removals made
    // before this point can no longer be swapped.
    e.state = 0;
    kept.push_back(e);
  }
  traces_.swap(kept);
}

void GeoAnimation::SwapTraceStates() {
  editorDirty_ = true;
  for (GeoTraceEntry& e : traces_) {
    // The two states are exchanged in one pass; the else keeps an entry just turned from 1 to 2
    // from being turned straight back.
    if (e.state == 1) {
      e.state = 2;
    } else if (e.state == 2) {
      e.state = 1;
    }
  }
}

int32_t GeoAnimation::TraceCount() const {
  int32_t n = 0;
  for (const GeoTraceEntry& e : traces_) n += Shown(e) ? 1 : 0;
  return n;
}

// The pointer goes into the trace list and is valid only until entries are added or purged.
const GeoTraceEntry* GeoAnimation::Trace(int32_t index) const {
  int32_t i = 0;
  for (const GeoTraceEntry& e : traces_) {
    if (Shown(e) && i++ == index) return &e;
  }
  return nullptr;
}

bool GeoAnimation::NeedsRebuild() {
  const int32_t n = ItemCount();
  // The new count is noted before returning, so one change is reported once. If both counts
  // changed, two calls in a row return true, items first. The dirty flag is only read here, not
  // cleared.
  if (n != itemCountSeen_) {
    itemCountSeen_ = n;
    return true;
  }
  const int32_t m = TraceCount();
  if (m != traceCountSeen_) {
    traceCountSeen_ = m;
    return true;
  }
  return editorDirty_;
}

// ---- clearing

bool GeoAnimation::Clear(GeoDocument* document) {
  RemoveAllItems(document);
  ClearTraces(document);
  editorDirty_ = true;
  stopRequested_ = true;
  return true;
}

void GeoAnimation::ClearAndFree(GeoDocument* document) {
  Clear(document);
  items_.DeleteAll();
}

// ---- the stored form

void GeoAnimation::Save(DataStream& stream) {
  stream.WriteInt32(steps_);
  items_.SaveAll(stream);
  // Only traces whose figures are saved too: a trace of a deleted point (or
  // with a deleted locus) names objects the stream does not hold, and the
  // reader refuses the whole document for it.
  const auto saved = [this](const GeoTraceEntry& e) {
    const GeoFigure* locus = FigureOf(e.locus);
    return Shown(e) && (!locus || !locus->IsDeleted());
  };
  int32_t kept = 0;
  // The count is taken with the same test as the writing loop below. If the two differed, the
  // reader would take the following data for references, or leave some unread.
  for (const GeoTraceEntry& e : traces_) kept += saved(e) ? 1 : 0;
  stream.WriteInt32(kept);
  for (const GeoTraceEntry& e : traces_) {
    if (!saved(e)) continue;
    stream.WriteObject(e.point.Get());
    stream.WriteObject(e.locus.Get());
  }
  editorDirty_ = true;
}

// Items and traces go, while the step count stays as it was read.
void GeoAnimation::Drop() {
  items_.DeleteAll();
  traces_.clear();
  editorDirty_ = true;
}

void GeoAnimation::Load(DataStream& stream, GeoFigureList* objects) {
  if (stream.Failed()) return;
  // Without an object list each figure is accepted; with one, a reference to a figure outside it
  // makes the load fail.
  const auto known = [objects](const GeoFigure* f) { return !objects || objects->Contains(f); };
  steps_ = stream.ReadInt32();
  // The items were read and linked with the document's objects.
  items_.LoadAll(stream, false, false);
  for (PtrListNode* node = items_.FirstRawNode(); node && stream.Ok(); node = items_.NextRawNode(node)) {
    GeoFigure* f = GeoFigureList::FigureAt(node);
    // An entry that is null, of another kind or not among the document's objects fails the stream,
    // which also ends this walk.
    if (!AsItem(f) || !known(f)) stream.SetError(kStreamErrBadLength);
  }
  const int32_t count = stream.Ok() ? stream.ReadInt32() : 0;
  // Each entry takes at least the two references' bytes: the data's own end
  // bounds the loop.
  for (int32_t i = 0; i < count && stream.Ok(); ++i) {
    GeoTraceEntry e;
    StreamObject* point = stream.ReadObject();
    auto* pointFigure = dynamic_cast<GeoFigure*>(point);
    // A null reference is tolerated and only loses its entry further down; an object of the wrong
    // kind or from outside the document fails the whole load.
    if (point && (!pointFigure || !known(pointFigure))) stream.SetError(kStreamErrBadLength);
    StreamObject* locus = stream.Ok() ? stream.ReadObject() : nullptr;
    auto* locusFigure = dynamic_cast<GeoTraceLocus*>(locus);
    if (locus && (!locusFigure || !known(locusFigure))) stream.SetError(kStreamErrBadLength);
    if (stream.Failed()) break;
    // An entry without its point or locus traces nothing: it is not kept.
    if (!pointFigure || !locusFigure) continue;
    e.point = pointFigure;
    e.locus = locusFigure;
    traces_.push_back(e);
  }
  // Loading is all or nothing: an error at a late entry also discards the items and traces
  // accepted before it.
  if (stream.Failed()) {
    Drop();
    return;
  }
  editorDirty_ = true;
  // The frame number is not stored; Settle derives it from the positions of the loaded items.
  Settle();
}
