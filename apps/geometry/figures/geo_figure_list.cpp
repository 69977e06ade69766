// The figure list: membership, the walks that hide deleted figures, the
// passes over all figures, undo and purging, bounds, and the list's stored
// form.
#include "apps/geometry/figures/geo_figure_list.h"

#include <new>
#include <unordered_set>
#include <vector>

#include "apps/geometry/figures/geo_label_manager.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_polygon_figure.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "ui/data_stream.h"

namespace {

DecimalNumber Constant(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

GeoRange RangeOf(int32_t lower, int32_t upper) {
  GeoRange r;
  r.Set(DecimalNumber(lower), DecimalNumber(upper));
  return r;
}

DecimalNumber Width(const GeoRange& r) { return r.max - r.min; }

// The sums count polygons, and circles and ellipses that are shaded.
bool CountsForAreas(const GeoFigure& f) {
  // Undefined and hidden figures are left out whatever their type.
  if (!f.IsDefined() || !f.IsVisible()) return false;
  const uint32_t type = f.TypeCode();
  // A polygon counts without shading; the types below need the shaded flag.
  if (type == 8) return true;
  return (type == 5 || type == 3 || type == 61) && (f.Flags() & kGeoFlagShaded) != 0;
}

DecimalNumber AreaOf(const GeoFigure& f) {
  // The class, not the type code, picks the formula. A figure of none of the three classes adds
  // zero.
  if (const auto* polygon = dynamic_cast<const GeoPolygonFigure*>(&f)) return polygon->Area();
  if (const auto* circle = dynamic_cast<const GeoFreeCircleFigure*>(&f)) return circle->Area();
  if (const auto* conic = dynamic_cast<const GeoConicFigure*>(&f)) return conic->Area();
  return DecimalNumber();
}

DecimalNumber PerimeterOf(const GeoFigure& f) {
  if (const auto* polygon = dynamic_cast<const GeoPolygonFigure*>(&f)) return polygon->Perimeter();
  if (const auto* circle = dynamic_cast<const GeoFreeCircleFigure*>(&f)) return circle->Circumference();
  if (const auto* conic = dynamic_cast<const GeoConicFigure*>(&f)) return conic->Perimeter();
  return DecimalNumber();
}

// The parents a loaded figure names: at most this many are asked for.
constexpr int32_t kMaxParents = 8;

}  // namespace

GeoFigure* GeoFigureHolder::Figure() const { return static_cast<GeoFigure*>(ref.Get()); }

// Ends the list's own references; a figure that something else still holds lives on.
GeoFigureList::~GeoFigureList() { DeleteAll(); }

GeoFigure* GeoFigureList::FigureAt(const PtrListNode* node) {
  // The cast relies on each node carrying a GeoFigureHolder, which is why the adding methods here
  // wrap the figure in one.
  return node ? static_cast<GeoFigureHolder*>(node->data)->Figure() : nullptr;
}

// Searches the raw nodes, so a deleted figure is found too. If a figure is in the list twice, the
// first node is the answer.
PtrListNode* GeoFigureList::NodeOf(const GeoFigure* figure) const {
  for (PtrListNode* node = FirstRawNode(); node; node = NextRawNode(node)) {
    if (FigureAt(node) == figure) return node;
  }
  return nullptr;
}

// Copies counted references first and calls fn afterwards, so fn may add, remove or release
// figures without upsetting the walk. Figures added by fn are not visited. The deleted test is
// made before the first call, so a figure that fn deletes on the way still gets its own call.
template <typename Fn>
void GeoFigureList::ForEachLive(Fn fn) {
  std::vector<ShortRef> members;
  // The base count includes deleted figures and so is an upper bound; the list's own Count would
  // walk all nodes for a smaller number.
  members.reserve(static_cast<size_t>(PtrList::Count()));
  for (PtrListNode* node = FirstRawNode(); node; node = NextRawNode(node)) {
    GeoFigure* f = FigureAt(node);
    if (f && !f->IsDeleted()) members.emplace_back(f);
  }
  for (const ShortRef& ref : members) fn(static_cast<GeoFigure*>(ref.Get()));
}

// Like ForEachLive, but deleted figures are visited too; undo, commit and purge depend on that.
template <typename Fn>
void GeoFigureList::ForEachAll(Fn fn) {
  std::vector<ShortRef> members;
  members.reserve(static_cast<size_t>(PtrList::Count()));
  for (PtrListNode* node = FirstRawNode(); node; node = NextRawNode(node)) {
    if (GeoFigure* f = FigureAt(node)) members.emplace_back(f);
  }
  for (const ShortRef& ref : members) fn(static_cast<GeoFigure*>(ref.Get()));
}

// ---- membership

bool GeoFigureList::AppendFigure(GeoFigure* figure) {
  if (!figure) return false;
  auto* holder = new (std::nothrow) GeoFigureHolder;
  if (!holder) return false;
  holder->ref = figure;
  // A result of 0 means the node was not added. The holder then still belongs to this method, and
  // deleting it gives the reference back.
  if (PtrList::Append(holder) == 0) {
    delete holder;
    return false;
  }
  return true;
}

// Keeps the order of arrival. The sorted list has an Add of its own and uses AppendFigure directly
// for its end.
bool GeoFigureList::Add(GeoFigure* figure) { return AppendFigure(figure); }

bool GeoFigureList::AddFirst(GeoFigure* figure) {
  if (!figure) return false;
  auto* holder = new (std::nothrow) GeoFigureHolder;
  if (!holder) return false;
  holder->ref = figure;
  if (Prepend(holder) == 0) {
    delete holder;
    return false;
  }
  return true;
}

bool GeoFigureList::InsertAfter(PtrListNode* node, GeoFigure* figure) {
  if (!figure) return false;
  auto* holder = new (std::nothrow) GeoFigureHolder;
  if (!holder) return false;
  holder->ref = figure;
  const int32_t before = PtrList::Count();
  PtrList::InsertAfterNode(node, holder);
  // Success is read from the base count. The list's own Count skips deleted figures and would not
  // move when one is inserted.
  if (PtrList::Count() == before) {
    delete holder;
    return false;
  }
  return true;
}

void GeoFigureList::Remove(GeoFigure* figure) {
  PtrListNode* node = NodeOf(figure);
  if (!node) return;
  // A walk standing on this node ends here: Next answers null once the cursor is cleared. To
  // remove figures during a walk, use one of the passes that copy the references first.
  if (cursor_ == node) cursor_ = nullptr;
  auto* holder = static_cast<GeoFigureHolder*>(node->data);
  PtrList::Remove(holder);
  // Last: releasing may destroy the figure, and whatever its destruction
  // reaches must find the list whole.
  delete holder;
}

void GeoFigureList::Replace(GeoFigure* oldFigure, GeoFigure* newFigure) {
  PtrListNode* node = NodeOf(oldFigure);
  if (!node || !newFigure) return;
  auto* holder = new (std::nothrow) GeoFigureHolder;
  if (!holder) return;
  holder->ref = newFigure;
  auto* old = static_cast<GeoFigureHolder*>(node->data);
  // Only the node's data changes, so the new figure takes the old one's place in the order and a
  // cursor on the node stays valid. The old holder is deleted last, when the list already names
  // the new figure.
  node->data = holder;
  delete old;
}

bool GeoFigureList::Contains(const GeoFigure* figure) const { return figure && NodeOf(figure) != nullptr; }

bool GeoFigureList::TakeFirst(ShortRef* out) {
  // Takes the first raw node, so the figure handed out may be a deleted one.
  auto* holder = static_cast<GeoFigureHolder*>(PtrList::RemoveFirst());
  if (!holder) return false;
  cursor_ = nullptr;
  *out = holder->ref.Get();
  // By now *out has its own reference, so the figure survives the holder.
  delete holder;
  return true;
}

void GeoFigureList::DeleteAll() {
  cursor_ = nullptr;
  // Each holder leaves the list before it is deleted, and the first node is asked for anew each
  // time, so a figure's destruction finds a consistent list.
  while (auto* holder = static_cast<GeoFigureHolder*>(PtrList::RemoveFirst())) {
    // Cleared again each time, since the destruction of an earlier figure may have walked the list
    // and set the cursor.
    cursor_ = nullptr;
    delete holder;
  }
}

// Hides the base count and leaves deleted figures out. It walks the whole list, so its cost grows
// with the list.
int32_t GeoFigureList::Count() const {
  int32_t n = 0;
  for (PtrListNode* node = FirstRawNode(); node; node = NextRawNode(node)) {
    const GeoFigure* f = FigureAt(node);
    if (f && !f->IsDeleted()) ++n;
  }
  return n;
}

int32_t GeoFigureList::CountMarked() const {
  int32_t n = 0;
  for (PtrListNode* node = FirstRawNode(); node; node = NextRawNode(node)) {
    const GeoFigure* f = FigureAt(node);
    if (f && !f->IsDeleted() && f->HasDeleteMark()) ++n;
  }
  return n;
}

// ---- walks

GeoFigure* GeoFigureList::WalkFrom(PtrListNode* node, bool skipVisited) {
  for (; node; node = NextRawNode(node)) {
    GeoFigure* f = FigureAt(node);
    if (!f || f->IsDeleted()) continue;
    // The bit is tested as the walk arrives, so a figure marked visited while the walk is under
    // way is skipped as well.
    if (skipVisited && (f->State() & kGeoStateVisited)) continue;
    cursor_ = node;
    return f;
  }
  // With the cursor cleared, further calls of Next or NextActive keep answering null instead of
  // starting over.
  cursor_ = nullptr;
  return nullptr;
}

PtrListNode* GeoFigureList::StepCursor() { return cursor_ ? NextRawNode(cursor_) : nullptr; }

// First, FirstActive and FirstRaw share one cursor with their Next methods. Starting a second walk
// inside a first one moves the first one's place; nested walks need GeoFigureListIter.
GeoFigure* GeoFigureList::First() { return WalkFrom(FirstRawNode(), false); }

GeoFigure* GeoFigureList::Next() {
  if (!cursor_) return nullptr;
  return WalkFrom(StepCursor(), false);
}

GeoFigure* GeoFigureList::FirstActive() { return WalkFrom(FirstRawNode(), true); }

GeoFigure* GeoFigureList::NextActive() {
  if (!cursor_) return nullptr;
  return WalkFrom(StepCursor(), true);
}

GeoFigure* GeoFigureList::FirstRaw() {
  cursor_ = FirstRawNode();
  return FigureAt(cursor_);
}

GeoFigure* GeoFigureList::NextRaw() {
  cursor_ = StepCursor();
  return FigureAt(cursor_);
}

// Keeps its own position and leaves the list's cursor alone, so several iterators can run at once.
// The list must outlive the iterator.
GeoFigureListIter::GeoFigureListIter(const GeoFigureList& list) : list_(&list) {}

GeoFigure* GeoFigureListIter::Next() {
  for (;;) {
    // The step starts from the node of the last answer, so that node must still be in the list at
    // the next call.
    node_ = started_ ? list_->NextRawNode(node_) : list_->FirstRawNode();
    started_ = true;
    if (!node_) return nullptr;
    GeoFigure* f = GeoFigureList::FigureAt(node_);
    if (f && !f->IsDeleted()) return f;
  }
}

// ---- passes

void GeoFigureList::PropagateDeleteMarks() {
  ForEachLive([](GeoFigure* f) { f->PropagateDeleteMark(); });
}
void GeoFigureList::PropagateCopyMarks() {
  ForEachLive([](GeoFigure* f) { f->PropagateCopyMark(); });
}
void GeoFigureList::UnlinkAll() {
  ForEachLive([](GeoFigure* f) { f->Unlink(); });
}
void GeoFigureList::RequestParentsDeleteAll() {
  ForEachLive([](GeoFigure* f) { f->RequestParentsDelete(); });
}
void GeoFigureList::KeepParentsAll() {
  ForEachLive([](GeoFigure* f) { f->KeepParents(); });
}
void GeoFigureList::RequestSelfDeleteAll() {
  ForEachLive([](GeoFigure* f) { f->RequestSelfDelete(); });
}
void GeoFigureList::ClearHelpersDeleteRequestAll() {
  ForEachLive([](GeoFigure* f) { f->ClearHelpersDeleteRequest(); });
}
void GeoFigureList::PropagateSelectionAll() {
  ForEachLive([](GeoFigure* f) { f->PropagateSelection(); });
}
void GeoFigureList::ClearCloneLinks() {
  ForEachLive([](GeoFigure* f) { f->SetCloneLink(nullptr); });
}
void GeoFigureList::TransformAll(const GeoTransform& t) {
  ForEachLive([&t](GeoFigure* f) { f->Transform(t); });
}
void GeoFigureList::DrawSelectionAll(GeoViewTransform& canvas) {
  ForEachLive([&canvas](GeoFigure* f) { f->DrawSelection(canvas); });
}

void GeoFigureList::DrawAll(GeoViewTransform& canvas) {
  // Walks the list directly without holding references, so drawing must not remove figures.
  GeoFigureListIter walk(*this);
  while (GeoFigure* f = walk.Next()) f->Draw(canvas);
}

void GeoFigureList::SetCopyMarkAll(bool on) {
  ForEachLive([on](GeoFigure* f) { f->SetAttributeBits(kGeoAttrCopyMark, on); });
}
void GeoFigureList::SelectAll(bool on) {
  ForEachLive([on](GeoFigure* f) { f->SetAttributeBits(kGeoAttrSelected, on); });
}
void GeoFigureList::ClearDeleteMarks() {
  // Both bits go together, because DeleteMarked turns a request that was left behind into a mark.
  ForEachLive([](GeoFigure* f) { f->SetStateBits(kGeoStateDeleteMark | kGeoStateDeleteRequest, false); });
}

void GeoFigureList::DeleteMarked() {
  ForEachLive([](GeoFigure* f) {
    // A request becomes a mark, and a mark becomes the deleted state. The figure stays in the
    // list, so that SwapDeletedStates can bring it back until PurgeDeleted takes it out.
    if (f->HasDeleteRequest()) f->SetStateBits(kGeoStateDeleteMark, true);
    if (f->HasDeleteMark()) f->SetUndoState(kGeoUndoDeleted);
  });
}

// ---- other operations

bool GeoFigureList::ContainsSameAs(const GeoFigure* figure) {
  if (!figure) return false;
  bool found = false;
  ForEachLive([&](GeoFigure* f) { found = found || figure->IsSameAs(f); });
  return found;
}

bool GeoFigureList::HasRelationsToBoth(const GeoFigure* a, const GeoFigure* b) {
  bool found = false;
  // One and the same figure must have a relation of code 27 to both a and b; two figures with one
  // relation each do not count. Deleted figures are asked too.
  ForEachAll([&](GeoFigure* f) { found = found || (f->FindRelation(a, 27) && f->FindRelation(b, 27)); });
  return found;
}

bool GeoFigureList::Bounds(GeoRect* rect, bool selectedOnly, int32_t mode) {
  bool any = false;
  GeoRect result;
  ForEachLive([&](GeoFigure* f) {
    if (selectedOnly && !f->IsSelected()) return;
    GeoRect r;
    // A figure without bounds is passed over and does not make the answer true.
    if (!f->GetBounds(r, mode)) return;
    // The first box is taken as it is. Uniting it with the fresh rectangle would draw that
    // rectangle's own area into the result.
    if (!any) {
      result = r;
      any = true;
    } else {
      result.Unite(r);
    }
  });
  // Without any box *rect keeps the caller's value.
  if (any) *rect = result;
  return any;
}

void GeoFigureList::FigureExtent(GeoRange* x, GeoRange* y) {
  static const DecimalNumber kNarrow = Constant("0.0002");
  const GeoRange fallback = RangeOf(-10, 10);
  GeoRect bounds;
  if (!Bounds(&bounds, false, 1)) {
    *x = *y = fallback;
    return;
  }
  // Each axis is cut to this range, so x from -200000 to 50 becomes -100000 to 50.
  const GeoRange limits = RangeOf(-100000, 100000);
  GeoRange rx, ry;
  rx.Set(bounds.xmin, bounds.xmax);
  ry.Set(bounds.ymin, bounds.ymax);
  rx = GeoRangeIntersection(rx, limits);
  ry = GeoRangeIntersection(ry, limits);
  const DecimalNumber hundred(100), five(5);
  // A range too narrow to show is widened on both sides by a hundredth of the other axis, or by 5
  // if that is too small as well. With x from 3 to 3 and y from 0 to 200, h is 2 and x becomes 1
  // to 5.
  if (Width(rx) < kNarrow) {
    DecimalNumber h = DecDivideSafe(Width(ry), hundred);
    if (h < kNarrow) h = five;
    rx.Set(rx.min - h, rx.max + h);
  }
  if (Width(rx) < kNarrow) rx = fallback;
  // Runs after x has been widened and uses its new width. For a lone point at (3, 4), x has become
  // -2 to 8, so h is 0.1 and y becomes 3.9 to 4.1.
  if (Width(ry) < kNarrow) {
    if (DecAbs(ry.min) < DecimalNumber(100000)) {
      DecimalNumber h = DecDivideSafe(Width(rx), hundred);
      if (h < kNarrow) h = five;
      ry.Set(ry.min - h, ry.max + h);
    } else {
      // A flat range lying at the limit, such as y from 100000 to 100000, is not widened past it;
      // both axes take the default instead.
      rx = ry = fallback;
    }
  }
  *x = rx;
  *y = ry;
}

void GeoFigureList::CloneSelectedInto(GeoFigureList& target) {
  // Every element, deleted ones too: a link left from an earlier pass must
  // never be taken for this pass's copy.
  ForEachAll([](GeoFigure* f) { f->ClearCloneLink(); });
  ForEachLive([&target](GeoFigure* f) {
    // Either bit is enough. The pass runs on copied references, so it does not follow figures that
    // cloning adds.
    if (f->Attributes() & (kGeoAttrSelected | kGeoAttrCopyMark)) f->CloneInto(target);
  });
}

int32_t GeoFigureList::CountAreas() {
  int32_t n = 0;
  // Uses the same test as the two sums, so the count and the sums cover the same figures.
  ForEachLive([&n](GeoFigure* f) { n += CountsForAreas(*f) ? 1 : 0; });
  return n;
}

DecimalNumber GeoFigureList::SumAreas() {
  DecimalNumber sum;
  ForEachLive([&sum](GeoFigure* f) {
    if (CountsForAreas(*f)) sum += AreaOf(*f);
  });
  return sum;
}

DecimalNumber GeoFigureList::SumPerimeters() {
  DecimalNumber sum;
  ForEachLive([&sum](GeoFigure* f) {
    if (CountsForAreas(*f)) sum += PerimeterOf(*f);
  });
  return sum;
}

void GeoFigureList::CommitAll() {
  // A deleted figure stays deleted: only PurgeDeleted ends it. Made normal
  // here, it would come back with the next walk.
  ForEachAll([](GeoFigure* f) {
    // Deleted figures get a new snapshot too; only their undo state is left alone.
    f->Snapshot();
    if (!f->IsDeleted()) f->SetUndoState(kGeoUndoNormal);
  });
}

// Works as undo and as redo: a second call turns deleted and created back again and swaps the
// snapshots back. The answer is true only if some figure appeared or vanished; a mere swap of
// snapshots does not count.
bool GeoFigureList::SwapDeletedStates() {
  bool changed = false;
  ForEachAll([&changed](GeoFigure* f) {
    switch (f->UndoState()) {
      case kGeoUndoDeleted:
        f->SetUndoState(kGeoUndoCreated);
        changed = true;
        break;
      case kGeoUndoCreated:
        f->SetUndoState(kGeoUndoDeleted);
        changed = true;
        break;
      default:
        f->SwapSnapshot();
        f->SetUndoState(kGeoUndoNormal);
        break;
    }
  });
  return changed;
}

bool GeoFigureList::PurgeDeleted(GeoLabelManager* labels) {
  cursor_ = nullptr;
  // The first pass gives back labels and unlinks while all the deleted figures are still in the
  // list; only then does the second pass take them out.
  ForEachAll([labels](GeoFigure* f) {
    if (!f->IsDeleted()) return;
    const MbString label = f->GetLabel();
    if (labels && !label.IsEmpty()) labels->GiveBack(label);
    f->Unlink();
    f->SetChanged(1);
  });
  bool removed = false;
  // The pass holds its own references, so no figure is destroyed before the last one has left the
  // list.
  ForEachAll([&](GeoFigure* f) {
    if (!f->IsDeleted()) return;
    Remove(f);
    removed = true;
  });
  return removed;
}

void GeoFigureList::SaveAll(DataStream& stream) {
  // LoadAll reads this byte back as the version for the figures that follow.
  stream.WriteByte(3);
  for (PtrListNode* node = FirstRawNode(); node; node = NextRawNode(node)) {
    GeoFigure* f = FigureAt(node);
    if (f && !f->IsDeleted()) stream.WriteObject(f);
  }
  // The end mark: LoadAll reads it as a null object and stops there.
  stream.WriteInt32(0);
}

int32_t GeoFigureList::LoadAll(DataStream& stream, bool link, bool ordered) {
  const uint16_t savedVersion = stream.CurrentVersion();
  // Only a stream above version 3 has the list's version byte; for older ones nothing is read. The
  // stored version then applies while the figures load.
  if (savedVersion > 3) stream.SwapCurrentVersion(stream.ReadByte());
  std::unordered_set<const GeoFigure*> members;
  // Figures already in the list count from the start: they can serve as parents, and reading one
  // of them again is refused.
  for (PtrListNode* node = FirstRawNode(); node; node = NextRawNode(node)) members.insert(FigureAt(node));
  // Whether f may join: nothing but what the program itself writes.
  const auto acceptable = [&members, ordered](const GeoFigure* f) {
    if (members.count(f) || f->IsDeleted()) return false;
    if (!ordered) return true;
    // Parents are asked for up to the first null, so the limit matters only for a figure that
    // names more.
    for (int32_t i = 0; i < kMaxParents; ++i) {
      const GeoFigure* parent = f->ParentAt(i);
      if (!parent) break;
      // Parents must have been added before the figure. This also rules out a figure that is its
      // own parent and figures that are built on each other in a circle.
      if (!members.count(parent)) return false;
      // Undo would turn the created parent into a deleted one while this figure stayed, leaving it
      // on a parent that is gone.
      if (parent->UndoState() == kGeoUndoCreated && f->UndoState() != kGeoUndoCreated) return false;
    }
    return true;
  };
  int32_t code = 0;
  for (;;) {
    StreamObject* object = stream.ReadObject();
    if (stream.Failed()) {
      // Figures added before the failure stay in the list; the caller learns of it from the code.
      code = stream.ErrorCode();
      break;
    }
    if (!object) break;
    auto* figure = dynamic_cast<GeoFigure*>(object);
    if (!figure || !acceptable(figure)) {
      stream.SetErrorFlagged(kStreamErrBadLength);
      code = kStreamErrBadLength;
      break;
    }
    if (!Add(figure)) {
      stream.SetErrorFlagged(kStreamErrRead);
      code = kStreamErrRead;
      break;
    }
    members.insert(figure);
    // Done only after the figure has joined the list; in an ordered load its parents are in the
    // list by then as well.
    if (link) figure->LinkToParents();
  }
  // Each way out of the loop is a break, so the caller's version is put back after a failure too.
  stream.SwapCurrentVersion(savedVersion);
  return code;
}

// ---- the sorted form

bool GeoSortedFigureList::Precedes(const GeoFigure* figure, const GeoFigure* element) {
  // Equality counts as preceding, so a new figure goes before those of its own kind. Adding kind 5
  // to kinds 2, 5, 5 puts it straight after the 2.
  return element && figure && element->KindCode() >= figure->KindCode();
}

bool GeoSortedFigureList::Add(GeoFigure* figure) {
  if (!figure) return false;
  PtrListNode* previous = nullptr;
  for (PtrListNode* node = FirstRawNode(); node; previous = node, node = NextRawNode(node)) {
    // Without a previous node the figure belongs at the very front, which InsertAfter cannot
    // express here.
    if (Precedes(figure, FigureAt(node))) return previous ? InsertAfter(previous, figure) : AddFirst(figure);
  }
  // Reached when the list is empty or each element has a smaller kind code.
  return AppendFigure(figure);
}
