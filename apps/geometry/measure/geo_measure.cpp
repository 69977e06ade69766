// The root of the measurements, the bases of one and two measured figures,
// the counted holder and the constraint protocol that every kind falls back
// on for the views it does not hold itself.
#include "apps/geometry/measure/geo_measure.h"

#include "apps/geometry/document/geo_figure_store.h"
#include "apps/geometry/figures/geo_figure.h"
#include "math2d/nodes/text_node.h"
#include "ui/data_stream.h"

namespace {

// Not owned: nothing here deletes the host, so whoever installs one must set null again before
// destroying it.
GeoMeasureHost* g_host = nullptr;

// A constraint that was never added to a store: its only reference frees it.
void Discard(GeoFigure* constraint) {
  ShortRef drop(constraint);
}

}  // namespace

void GeoSetMeasureHost(GeoMeasureHost* host) { g_host = host; }
GeoMeasureHost* GeoCurrentMeasureHost() { return g_host; }

// ---- the root ------------------------------------------------------------------------

GeoMeasure::~GeoMeasure() = default;

DecimalNumber GeoMeasure::Value(MeasureView /*view*/) { return DecimalNumber(0); }

void GeoMeasure::SetValue(MeasureView view) {
  view_ = view;
  RememberView();
}

MbString GeoMeasure::Text(MeasureView /*view*/) { return MbString(); }

GeoPoint GeoMeasure::PointValue() {
  GeoPoint p;
  p.SetXY(DecimalNumber(0), DecimalNumber(0));
  return p;
}

MbString GeoMeasure::Label(MeasureView /*view*/) { return MbString(); }

void GeoMeasure::BuildNode(NodeRef* out) { *out = NodeRef(new TextNode(DefaultText())); }

bool GeoMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  // The constraint arrives without an owner, so each path below must either discard it or hold a
  // reference to it.
  GeoFigure* c = CreateConstraint(&text);
  if (!c) {
    SetApplied(false);
    return false;
  }
  // An equal constraint already in the store counts as success. Only the new copy is dropped, and
  // no update is needed.
  if (store.FindDuplicate(c)) {
    Discard(c);
    SetApplied(true);
    return true;
  }
  // This reference lasts until the method returns, so c stays valid through the failure path even
  // after RemoveNow has taken it out of the store.
  const ShortRef keep(c);
  store.AddObject(c);
  // A nonzero result means the figures could not be brought in line with the constraint. It is
  // taken out again and a second update recomputes the figures without it.
  if (store.Update() != 0) {
    store.RemoveNow(c);
    store.MarkDirty();
    store.Update();
    SetApplied(false);
    return false;
  }
  SetApplied(true);
  return true;
}

void GeoMeasure::Release(GeoFigureStore& store) {
  GeoFigure* c = CreateConstraint(nullptr);
  if (c) {
    // The probe carries default values and is never added itself. It only serves to find the held
    // constraint, which is a different object, so one is deleted through the store and the other
    // discarded.
    if (GeoFigure* held = store.FindDuplicate(c)) store.DeleteOne(held);
    Discard(c);
  }
  SetApplied(false);
}

bool GeoMeasure::IsApplied(GeoFigureStore& store) {
  GeoFigure* c = CreateConstraint(nullptr);
  // Views without a constraint give null here and count as not held.
  const bool held = c && store.FindDuplicate(c) != nullptr;
  if (c) Discard(c);
  SetApplied(held);
  return held;
}

bool GeoMeasure::RunViewAction(GeoMeasureHost* /*host*/, MbString* message) {
  if (message) *message = MbString();
  return false;
}

void GeoMeasure::Save(DataStream& stream) { stream.WriteInt32(view_); }

void GeoMeasure::Load(DataStream& stream) {
  const int32_t view = stream.ReadInt32();
  // The view goes through a local first, so a failed read leaves the current view as it was.
  if (stream.Failed()) return;
  view_ = static_cast<MeasureView>(view);
}

// ---- one and two figures ----------------------------------------------------------------

GeoMeasureOne::GeoMeasureOne(GeoFigure* figure) : figure_(figure) {}

GeoMeasureOne::~GeoMeasureOne() { figure_.Release(); }

GeoFigure* GeoMeasureOne::First() const { return static_cast<GeoFigure*>(figure_.Get()); }

GeoFigure* GeoMeasureOne::Figure(int i) const { return i == 0 ? First() : nullptr; }

bool GeoMeasureOne::DependsOnMarked() const {
  const GeoFigure* f = First();
  return f && f->HasDeleteMark();
}

bool GeoMeasureOne::IsApplied(GeoFigureStore& store) {
  if (View() == kNameView) {
    SetApplied(false);
    return false;
  }
  return GeoMeasure::IsApplied(store);
}

namespace {

// A figure slot of a stored measurement: a figure the kind measures, or
// error 25. A missing figure is refused too: no kind measures nothing.
GeoFigure* ReadMeasuredFigure(DataStream& stream, const GeoMeasureOne& measure, int slot) {
  StreamObject* object = stream.ReadObject();
  // A stream that has already failed keeps its own error; only an object that was read but does
  // not fit gets the error set below.
  if (stream.Failed()) return nullptr;
  auto* figure = dynamic_cast<GeoFigure*>(object);
  if (!figure || !measure.Measures(figure, slot)) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return nullptr;
  }
  return figure;
}

}  // namespace

void GeoMeasureOne::Save(DataStream& stream) {
  GeoMeasure::Save(stream);
  stream.WriteObject(First());
}

void GeoMeasureOne::Load(DataStream& stream) {
  GeoMeasure::Load(stream);
  if (stream.Failed()) return;
  // Measures is virtual, so the derived kind decides whether the figure fits slot 0. A refused
  // figure leaves the old reference in place.
  if (GeoFigure* f = ReadMeasuredFigure(stream, *this, 0)) figure_ = f;
}

GeoMeasureTwo::GeoMeasureTwo(GeoFigure* first, GeoFigure* second) : GeoMeasureOne(first), figure2_(second) {}

GeoMeasureTwo::~GeoMeasureTwo() { figure2_.Release(); }

GeoFigure* GeoMeasureTwo::Second() const { return static_cast<GeoFigure*>(figure2_.Get()); }

GeoFigure* GeoMeasureTwo::Figure(int i) const {
  if (i == 0) return First();
  return i == 1 ? Second() : nullptr;
}

bool GeoMeasureTwo::DependsOnMarked() const {
  const GeoFigure* g = Second();
  return GeoMeasureOne::DependsOnMarked() || (g && g->HasDeleteMark());
}

void GeoMeasureTwo::Save(DataStream& stream) {
  GeoMeasureOne::Save(stream);
  stream.WriteObject(Second());
}

void GeoMeasureTwo::Load(DataStream& stream) {
  GeoMeasureOne::Load(stream);
  // A failure in the first slot stops here, so the second reference is not read from a stream
  // position that can no longer be relied on.
  if (stream.Failed()) return;
  if (GeoFigure* f = ReadMeasuredFigure(stream, *this, 1)) figure2_ = f;
}

// ---- the holder -------------------------------------------------------------------------

MeasureRef& MeasureRef::operator=(GeoMeasure* measure) {
  if (measure == measure_) return *this;
  // Counted before the release, because deleting the old measurement could drop the last other
  // reference to the new one.
  if (measure) ++measure->refCount_;
  Release();
  measure_ = measure;
  return *this;
}

void MeasureRef::Release() {
  GeoMeasure* m = measure_;
  measure_ = nullptr;
  if (!m) return;
  if (m->refCount_ <= 1) {
    delete m;
  } else {
    --m->refCount_;
  }
}
