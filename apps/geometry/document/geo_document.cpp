// The geometry document: its options, its stored layout, its figure factory
// and the commands on the selection.
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/document/geo_services.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "storage/app_registry.h"

#include <new>
#include <vector>

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_factory.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_shape_from_text.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/measure/geo_angle_mark.h"
#include "apps/geometry/window/geo_window.h"
#include "apps/main/window_classes.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "ui/data_stream.h"

namespace {

// The codec marks that bracket the body in Save: the compressed one goes before the options, the
// plain one after the animation.
constexpr uint8_t kCodecCompressed = 3;
constexpr uint8_t kCodecPlain = 0;

// Gives null both for a null figure and for one that is no point, so a single test in the makers
// below covers both cases.
GeoPointFigure* AsPoint(GeoFigure* f) { return dynamic_cast<GeoPointFigure*>(f); }

// The live figures of the figure list, held for the walk.
std::vector<ShortRef> LiveFigures(GeoFigureList& list) {
  // The list is copied before a command walks it, so a figure added or deleted by the command
  // cannot disturb the walk; figures added meanwhile are not visited.
  std::vector<ShortRef> out;
  GeoFigureListIter it(list);
  for (GeoFigure* f = it.Next(); f; f = it.Next()) out.emplace_back(f);
  return out;
}

// The cast is unchecked: it holds because the refs passed in here were made from figures.
GeoFigure* At(const ShortRef& ref) { return static_cast<GeoFigure*>(ref.Get()); }

}  // namespace

// The options read last replace the defaults of the header, so the set-up flags must be readable
// before a document is made.
GeoDocument::GeoDocument() : store_(this), animation_(2), gridStep_(1) {
  view_.Set(DecimalNumber(-5), DecimalNumber(-5), DecimalNumber(5), DecimalNumber(5));
  view_.valid = 1;
  store_.SetLabelManager(&labels_);
  ReadOptions();
}

GeoDocument::~GeoDocument() {
  measurement_.Release();
  // Members are destroyed in reverse order of declaration, so labels_ goes before store_. Detached
  // here, the store cannot reach a label manager that no longer exists.
  store_.SetLabelManager(nullptr);
}

// ---- options

void GeoDocument::ReadOptions() {
  gridOn_ = StupGetPackedOption(4) == 1 ? 1 : 0;
  SetAxesMode(StupGetPackedOption(3));
  option1_ = StupGetPackedOption(1);
  option2_ = StupGetPackedOption(2);
  numberFormat_ = StupGetPackedOption(0);
  // Forced, so that the raw copy is taken anew together with the fields above, even if one was
  // taken before.
  ReloadRawOptions(true);
}

// Takes the raw copy that RestoreRawOptions writes back. Without force an earlier copy stays, so
// it keeps the values of the first reading.
void GeoDocument::ReloadRawOptions(bool force) {
  if (optionsLoaded_ && !force) return;
  for (int i = 0; i < kOptions; ++i) rawOptions_[i] = static_cast<uint8_t>(StupGetPackedOption(i));
  optionsLoaded_ = 1;
}

void GeoDocument::RestoreRawOptions() {
  // Before the first reading the raw copy is all zeros; writing it back would wipe the set-up
  // options.
  if (!optionsLoaded_) return;
  const McsChangeBitsGuard guard;
  for (int i = 0; i < kOptions; ++i) StupSetPackedOption(i, rawOptions_[i]);
}

// Writes the current fields, not the raw copy. A later RestoreRawOptions therefore still brings
// back the values as they were last read.
void GeoDocument::WriteOptions() {
  {
    const McsChangeBitsGuard guard;
    StupSetPackedOption(4, gridOn_);
  }
  WriteAxesMode();
  {
    const McsChangeBitsGuard guard;
    StupSetPackedOption(1, option1_);
  }
  {
    const McsChangeBitsGuard guard;
    StupSetPackedOption(2, option2_);
  }
  {
    const McsChangeBitsGuard guard;
    StupSetPackedOption(0, numberFormat_);
  }
}

void GeoDocument::WriteAxesMode() {
  const McsChangeBitsGuard guard;
  StupSetPackedOption(3, axesMode_);
}

// One code packs both values: 1 and 2 are format 0 with that many digits, 3 to 12 format 1 with 0
// to 9 digits, 13 and up format 2 counted from 0. The default 5 gives format 1 with 2 digits; 16
// gives format 2 with 3.
void GeoDocument::NumberFormat(int32_t* format, int32_t* digits) const {
  const int32_t code = numberFormat_;
  if (code == 0) {
    *format = StupGetFlag(0);
    *digits = StupGetFlag(1);
  } else if (code <= 2) {
    *format = 0;
    *digits = code;
  } else if (code <= 12) {
    *format = 1;
    *digits = code - 3;
  } else {
    *format = 2;
    *digits = code - 13;
  }
}

// ---- stored form

void GeoDocument::Save(DataStream& stream) {
  // Without attached objects the header is written by hand. Load reads both forms through the base
  // class, so this one has to keep the layout the base expects.
  if (saveAttached_) {
    AppDocument::Save(stream);
  } else {
    stream.WriteInt32(kWindowNumber);
    stream.WriteInt16(kVersion);
    stream.WriteInt32(0);
  }
  // From here on the order and the width of each value must match Load; a change of layout needs a
  // new kVersion and a branch on it there.
  stream.WriteCodecMode(kCodecCompressed);
  stream.WriteInt32(axesMode_);
  stream.WriteInt32(gridOn_);
  stream.WriteInt16(static_cast<int16_t>(option1_));
  stream.WriteInt16(static_cast<int16_t>(option2_));
  stream.WriteInt32(numberFormat_);
  stream.WriteNumber(view_.xmin);
  stream.WriteNumber(view_.ymin);
  stream.WriteNumber(view_.xmax);
  stream.WriteNumber(view_.ymax);
  labels_.Save(stream);
  store_.Save(stream);
  // After the store, because its items and traces refer to objects that must already have been
  // read when Load comes to them.
  animation_.Save(stream);
  stream.WriteCodecMode(kCodecPlain);
}

void GeoDocument::CreateLoadFactory(DataStream& stream) { GeoRegisterFigureFactories(stream); }

void GeoDocument::Load(DataStream& stream) {
  // The makers have to be on the stream before the store is read, since the stored figures are
  // built through them.
  CreateLoadFactory(stream);
  store_.Clear();
  AppDocument::Load(stream);
  const int16_t stored = StoredVersion();
  // Versions up to 2 have no codec mark, neither here nor at the end; the two tests must stay
  // alike.
  if (stream.Ok() && stored > 2) stream.ReadCodecMode();
  if (stream.Failed()) {
    // Both ways out of Load leave the store connected to the document's label manager.
    store_.SetLabelManager(&labels_);
    return;
  }
  // While the parts are read the stream carries the version of the stored document, not the
  // present one; the former value is put back once they are done.
  const uint16_t saved = stream.SwapCurrentVersion(static_cast<uint16_t>(stored));
  SetAxesMode(stream.ReadInt32());
  gridOn_ = stream.ReadInt32() != 0 ? 1 : 0;
  if (stored >= 5) {
    // Cut to the widths of the set-up options they are written back to.
    option1_ = stream.ReadInt16() & 0x3;
    option2_ = stream.ReadInt16() & 0x3;
    // The mask also keeps a code from a file out of the negative range: -1 becomes 31, which
    // NumberFormat reads as format 2 with 18 digits.
    numberFormat_ = stream.ReadInt32() & 0x1F;
  } else {
    // Older documents hold no such options and get the header's defaults, whatever the set-up
    // flags say.
    option1_ = 2;
    option2_ = 1;
    numberFormat_ = 5;
  }
  DecimalNumber xmin, ymin, xmax, ymax;
  stream.ReadNumber(&xmin);
  stream.ReadNumber(&ymin);
  stream.ReadNumber(&xmax);
  stream.ReadNumber(&ymax);
  view_.Set(xmin, ymin, xmax, ymax);
  view_.valid = 1;
  labels_.Load(stream);
  if (stream.Ok()) store_.Load(stream);
  // Given the store's objects to resolve its references; after a failure above it reads nothing.
  animation_.Load(stream, &store_.Objects());
  store_.SetLabelManager(&labels_);
  stream.SwapCurrentVersion(saved);
  if (stream.Ok() && stored > 2) stream.ReadCodecMode();
  // Whatever came before a failure is not kept half.
  if (stream.Failed()) {
    // The animation lets go of its items and traces first, as they refer to figures that the store
    // is about to clear.
    animation_.Drop();
    store_.Clear();
  }
}

// ---- the factory

GeoFigure* GeoDocument::CreatePoint(const DecimalNumber& x, const DecimalNumber& y) {
  // Like most makers here, this hands back a figure that is not in the store yet; the caller adds
  // it. Null means that memory ran out or, where points are required, that an argument is none.
  GeoPoint p;
  p.SetXY(x, y);
  return new (std::nothrow) GeoPointFigure(p);
}

GeoFigure* GeoDocument::CreateLine(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c) {
  return new (std::nothrow) GeoLineFigure(a, b, c);
}

GeoFigure* GeoDocument::CreateSegment(GeoFigure* first, GeoFigure* second) {
  if (!AsPoint(first) || !AsPoint(second)) return nullptr;
  return new (std::nothrow) GeoSegmentFigure(AsPoint(first), AsPoint(second));
}

GeoFigure* GeoDocument::CreateArc(GeoFigure* first, GeoFigure* second, GeoFigure* third) {
  if (!AsPoint(first) || !AsPoint(second) || !AsPoint(third)) return nullptr;
  return new (std::nothrow) GeoArcFigure(AsPoint(first), AsPoint(second), AsPoint(third));
}

GeoFigure* GeoDocument::CreateCircle(GeoFigure* first, GeoFigure* second) {
  if (!AsPoint(first) || !AsPoint(second)) return nullptr;
  return new (std::nothrow) GeoCircleFigure(AsPoint(first), AsPoint(second));
}

GeoFigure* GeoDocument::CreateVector(GeoFigure* first, GeoFigure* second) {
  if (!AsPoint(first) || !AsPoint(second)) return nullptr;
  GeoFigure* f = new (std::nothrow) GeoVectorFigure(AsPoint(first), AsPoint(second));
  // Vectors and rays start with the label bit set, unlike the segment, arc and circle above.
  if (f) f->SetAttributeBits(kGeoAttrLabelShown, true);
  return f;
}

GeoFigure* GeoDocument::CreateRay(GeoFigure* first, GeoFigure* second) {
  if (!AsPoint(first) || !AsPoint(second)) return nullptr;
  GeoFigure* f = new (std::nothrow) GeoRayFigure(AsPoint(first), AsPoint(second));
  if (f) f->SetAttributeBits(kGeoAttrLabelShown, true);
  return f;
}

bool GeoDocument::CreateFromText(const MbString& text) {
  const GeoShapeSpec spec(text, 0, 0);
  return spec.AddFigures(this);
}

// The relation makers pass their figures on unchecked; the caller sees to it that they are of the
// right kind.
GeoFigure* GeoDocument::CreateIncidence(GeoFigure* point, GeoFigure* figure) {
  return new (std::nothrow) GeoRelation27(point, figure);
}

GeoFigure* GeoDocument::CreateTangency(GeoFigure* first, GeoFigure* second) {
  return new (std::nothrow) GeoRelation28(first, second);
}

GeoFigure* GeoDocument::CreateCurveTangency(GeoFigure* curve, GeoFigure* point, GeoFigure* line) {
  return new (std::nothrow) GeoOwningTripleConstraint(curve, point, line);
}

GeoFigure* GeoDocument::CreatePointOnCurve(GeoFigure* point, GeoFigure* curve) {
  return new (std::nothrow) GeoRelation49(point, curve, 0);
}

GeoFigure* GeoDocument::CreateMidpoint(GeoFigure* first, GeoFigure* second, GeoFigure* third) {
  return new (std::nothrow) GeoTripleConstraint(first, second, third);
}

GeoFigure* GeoDocument::CreatePerpendicularBisector(GeoFigure* first, GeoFigure* second) {
  // The third place stays null: the caller supplies just the two parents.
  return new (std::nothrow) GeoTripleConstraintB(first, second, nullptr);
}

GeoFigure* GeoDocument::CreateAngleBisector(GeoFigure* first, GeoFigure* second, int32_t /*value*/) {
  return new (std::nothrow) GeoSidedTripleConstraint(first, second, nullptr);
}

GeoFigure* GeoDocument::CreateReflection(GeoFigure* figure) {
  if (!figure) return nullptr;
  // The line as it is now gives the reflection its first coefficients; the relation added below
  // ties it to the figure.
  const GeoLine l = figure->GetLine();
  GeoFigure* t = new (std::nothrow) GeoReflectionFigure(l.n.x, l.n.y, l.c);
  if (!t) return nullptr;
  // Holds the reflection through the adding, so that one the store refuses is released on return.
  const ShortRef keep(t);
  if (!store_.AddFigure(t)) return nullptr;
  store_.AddObject(new (std::nothrow) GeoRelation41(t, figure));
  return t;
}

GeoFigure* GeoDocument::CreateConicThroughThree(GeoFigure* first, GeoFigure* second, GeoFigure* third) {
  if (!AsPoint(first) || !AsPoint(second) || !AsPoint(third)) return nullptr;
  return new (std::nothrow) GeoCentreConicFigure(AsPoint(first), AsPoint(second), AsPoint(third));
}

GeoFigure* GeoDocument::CreatePointAtParameter(GeoFigure* point, GeoFigure* curve) {
  return new (std::nothrow) GeoRelation53(point, curve, DecimalNumber(1), DecimalNumber(), DecimalNumber());
}

GeoFigure* GeoDocument::CreateConicWithMode(GeoFigure* first, GeoFigure* second, GeoFigure* third, int32_t mode) {
  // The second figure need not be a point, and the third is not tested: if it is missing or no
  // point, the conic gets null there, just as CreateConicOnTwo passes it.
  if (!AsPoint(first) || !second) return nullptr;
  return new (std::nothrow) GeoFocusConicFigure(AsPoint(first), second, AsPoint(third), mode);
}

GeoFigure* GeoDocument::CreateConicOnTwo(GeoFigure* first, GeoFigure* second) {
  if (!AsPoint(first) || !second) return nullptr;
  return new (std::nothrow) GeoFocusConicFigure(AsPoint(first), second, nullptr, 0);
}

// ---- editing

void GeoDocument::BeginEdit() {
  // Traces and store move on together, so that Undo later takes both back by the same operation. A
  // command calls this once, before its first change; a second call would split it into two undo
  // steps.
  animation_.PurgeTraces();
  store_.Commit();
}

int32_t GeoDocument::EndEdit() { return store_.Update(); }

void GeoDocument::Clear() {
  DeleteLinks();
  store_.Clear();
  labels_.Reset();
}

void GeoDocument::Undo() {
  store_.Undo();
  // States 1 and 2 change places, so an undone removal shows its trace again and an undone
  // addition hides it. The next call swaps them back, which is the redo.
  animation_.SwapTraceStates();
}

void GeoDocument::RecordChange(GeoFigure* figure) {
  // A null figure is allowed: then just the store and the document are marked.
  if (figure) figure->MarkDirty();
  store_.MarkDirty();
  Touch();
}

void GeoDocument::ClearConstraints() {
  BeginEdit();
  // The animation goes first, while the relations it animates still stand in the store; both steps
  // belong to the edit begun above.
  animation_.Clear(this);
  store_.ClearConstraints();
}

// ---- the selection

bool GeoDocument::SelectionBounds(GeoRect* rect, int32_t flag) { return Figures().Bounds(rect, true, flag); }

void GeoDocument::SelectAll(bool on) {
  Figures().SelectAll(on);
  RefreshMeasurement();
}

void GeoDocument::TransformSelection(GeoFigure* t, GeoFigure* defining) {
  if (!t) return;
  // Type code 21 counts like no measurement at all. The whole list then becomes the selection,
  // less the defining figure, and it stays selected after the command.
  if (!measurement_ || measurement_->TypeCode() == 21) {
    Figures().SelectAll(true);
    if (defining) defining->SetAttributeBits(kGeoAttrSelected, false);
    RefreshMeasurement();
  }
  // Images join the list as they are made: the figures to map are taken first.
  for (const ShortRef& ref : LiveFigures(Figures())) {
    GeoFigure* f = At(ref);
    // The transformation itself may stand in the list, as CreateReflection adds it there, so it is
    // skipped like the defining figure.
    if (f != defining && f != t && f->IsSelected()) f->CopyTransformed(this, t, 0);
  }
}

void GeoDocument::ShowNames(bool show, bool all) {
  BeginEdit();
  for (const ShortRef& ref : LiveFigures(Figures())) {
    GeoFigure* f = At(ref);
    if (all || f->IsSelected()) f->SetAttributeBits(kGeoAttrLabelShown, show);
  }
}

void GeoDocument::HideSelection() {
  BeginEdit();
  for (const ShortRef& ref : LiveFigures(Figures())) {
    GeoFigure* f = At(ref);
    if (f->IsSelected()) f->SetAttributeBits(kGeoAttrVisible, false);
  }
  // Comes after the loop, which still needs the selection. It keeps hidden figures from being
  // caught by the next command and chooses the measurement anew.
  SelectAll(false);
}

void GeoDocument::ShowAll() {
  BeginEdit();
  for (const ShortRef& ref : LiveFigures(Figures())) At(ref)->SetAttributeBits(kGeoAttrVisible, true);
}

void GeoDocument::ChangeThickness(int32_t step, bool all) {
  BeginEdit();
  for (const ShortRef& ref : LiveFigures(Figures())) {
    GeoFigure* f = At(ref);
    if (!all && !f->IsSelected()) continue;
    // One step changes the width by 2, then it is held within 1 to 4. Going thicker from 1 gives
    // 3, then 5 cut to 4; going thinner from 4 gives 2, then 0 raised to 1.
    int32_t w = f->Width() + 2 * step;
    if (w >= 5) w = 4;
    if (w <= 0) w = 1;
    f->SetWidth(w);
  }
}

// The first pair found is the yardstick for the rest: (1, 2) followed by (1, 3) returns 2 with
// same false and the outs at 1 and 2. When nothing carries a number the result is 0, same stays
// true and format and digits are left untouched.
int32_t GeoDocument::QueryNumberFormat(bool all, bool* same, int32_t* format, int32_t* digits) {
  int32_t count = 0;
  *same = true;
  for (const ShortRef& ref : LiveFigures(Figures())) {
    GeoFigure* f = At(ref);
    if ((!all && !f->IsSelected()) || !f->IsMeasureFigure()) continue;
    int32_t kind = 0;
    int32_t n = 0;
    f->GetNumberFormat(&kind, &n, false);
    if (count == 0) {
      *format = kind;
      *digits = n;
    } else if (kind != *format || n != *digits) {
      *same = false;
    }
    ++count;
  }
  return count;
}

// Begins no edit of its own, unlike the commands around it; a caller that wants the change to be a
// separate step begins one first.
bool GeoDocument::ApplyNumberFormat(bool all, int32_t format, int32_t digits) {
  bool changed = false;
  for (const ShortRef& ref : LiveFigures(Figures())) {
    GeoFigure* f = At(ref);
    if ((!all && !f->IsSelected()) || !f->IsMeasureFigure()) continue;
    // The call stands left of the ||, so it is made for each figure even after one has already
    // changed.
    changed = f->SetNumberFormat(format, digits) || changed;
  }
  return changed;
}

int32_t GeoDocument::ToggleShading() {
  BeginEdit();
  int32_t count = 0;
  for (const ShortRef& ref : LiveFigures(Figures())) {
    GeoFigure* f = At(ref);
    if (!f->IsSelected()) continue;
    // Each figure is flipped by itself: in a mixed selection the shaded ones become plain and the
    // plain ones shaded.
    f->SetFlags(static_cast<uint16_t>(f->Flags() ^ kGeoFlagShaded));
    ++count;
  }
  return count;
}

bool GeoDocument::TogglePolygonShading() {
  // The cast gives null without a measurement as well as for one of another class, and then no
  // edit is begun.
  auto* m = dynamic_cast<PolygonMeasure*>(measurement_.Get());
  GeoFigure* polygon = m ? m->Figure(0) : nullptr;
  if (!polygon) return false;
  BeginEdit();
  // The stored polygon is searched for because it may be another object than the one the
  // measurement holds.
  if (GeoFigure* stored = m->FindInDocument(store_)) {
    store_.DeleteOne(stored);
    m->SetShaded(false);
  } else {
    // The shaded flag is set only once the store has taken the polygon, so flag and store agree
    // after a refusal.
    if (!store_.AddFigure(polygon)) return false;
    m->SetShaded(true);
  }
  RecordChange(polygon);
  return true;
}

void GeoDocument::DeleteSelection() {
  BeginEdit();
  store_.DeleteSelected();
}

void GeoDocument::ReplaceRelations(const std::vector<GeoFigure*>& relations) {
  std::vector<ShortRef> held;
  for (GeoFigure* f : relations) {
    // A stream may hand anything here: only relations are replaced.
    auto* r = dynamic_cast<GeoRelation*>(f);
    if (!r || !r->IsRelation()) continue;
    // Held until the second loop: the new relations are all made from the old ones before the
    // first of those is deleted.
    held.emplace_back(r);
    r->CreateIncidenceRelation(this);
  }
  for (const ShortRef& ref : held) store_.DeleteOne(At(ref));
}

// ---- filters and the current measurement

GeoFilterHandle GeoDocument::CreatePicker() {
  // The mask is taken as it is now; a later SetPickMask does not reach this filter. The handle is
  // empty when memory runs out, which callers must test.
  return GeoFilterHandle(new (std::nothrow) GeoFigureFilter(&Figures(), static_cast<uint32_t>(pickMask_)));
}

void GeoDocument::RefreshMeasurement() {
  GeoFigureFilter filter(&Figures(), static_cast<uint32_t>(pickMask_));
  // The measurement does not follow the selection by itself, so whatever changes the selection has
  // to call this afterwards.
  measurement_ = filter.GeoMeasureChoose();
}

int32_t GeoDocument::CountSelected(GeoFigure** first, GeoFigure** second) {
  const GeoFilterHandle filter = CreatePicker();
  if (!filter) {
    *first = *second = nullptr;
    // Both outs are null here, so the caller is not left with figures of an earlier query.
    return 0;
  }
  return filter->CountSelected(first, second);
}

int32_t GeoDocument::PickPair(const GeoRect& penArea, int32_t tolerance, GeoFigure** first, GeoFigure** second) {
  const GeoFilterHandle filter = CreatePicker();
  if (!filter) {
    *first = *second = nullptr;
    return 0;
  }
  return filter->PickPair(penArea, tolerance, first, second);
}

GeoFigure* GeoDocument::PickAt(const GeoRect& penArea, int32_t tolerance) {
  const GeoFilterHandle filter = CreatePicker();
  return filter ? filter->PickAt(penArea, tolerance) : nullptr;
}

// ---- measurement boxes

GeoMeasureBox* GeoDocument::CreateMeasureBox(const GeoPoint& position, int32_t decorationKind, MeasureView view,
                                             const MbString& caption, bool beginEdit) {
  GeoMeasure* m = measurement_.Get();
  if (!m) return nullptr;
  // Begun after the test for a measurement, so a call that can make nothing leaves no empty undo
  // step.
  if (beginEdit) BeginEdit();
  if (view != 0) m->SetValue(view);
  auto* box = new (std::nothrow) GeoMeasureBox(m, decorationKind, position);
  if (!box) return nullptr;
  // Holds the box until the store has it; a box that is refused is released on return.
  const ShortRef keep(box);
  // The name is drawn after the view is set and the box made, since whether the box shows a name
  // is asked of the box itself.
  if ((m->IsNumeric() || m->IsPointValued()) && box->ShowsName()) box->SetLabel(labels_.NextLabel(8));
  box->SetText(caption);
  if (!store_.AddFigure(box)) return nullptr;
  EndEdit();
  return box;
}

GeoMeasureBox* GeoDocument::CreateAttachedAngle(const GeoPoint& position) {
  GeoMeasure* m = measurement_.Get();
  if (!m || (m->TypeCode() != 16 && m->TypeCode() != 17)) return nullptr;
  GeoMeasureBox* mark = CreateMeasureBox(position, 1, kAngleView, MbString(), true);
  if (!mark) return nullptr;
  const ShortRef keepMark(mark);
  // No new edit here: the label joins the one begun for the mark, so a single Undo takes both
  // away.
  GeoMeasureBox* label = CreateMeasureBox(position, 2, kAngleView, MbString(), false);
  const ShortRef keepLabel(label);
  GeoBoxDecoration* markDecoration = mark->Decoration();
  // A label that could not be made counts as one without decoration, so one test below covers both
  // failures.
  GeoBoxDecoration* labelDecoration = label ? label->Decoration() : nullptr;
  if (!markDecoration || !labelDecoration) {
    // Half a pair is never left behind.
    if (label) store_.RemoveNow(label);
    // The label goes before the mark, and both leave the store at once rather than as a deletion
    // of this edit.
    store_.RemoveNow(mark);
    return nullptr;
  }
  // Each box uses its own link slot: slot 0 of the mark leads to the label, slot 1 of the label
  // back to the mark.
  markDecoration->SetLink(0, label);
  labelDecoration->SetLink(1, mark);
  return mark;
}

// ---- geometry's hooks

namespace {

// Lets the application data reset the views of the measurements without depending on the geometry
// code.
class GeoAppDataHooks : public AppDataHooks {
 public:
  void GeoResetMeasureLabels() override { GeoMeasureResetViews(); }
};

}  // namespace

void GeoInstallServices() {
  // Static because its address is handed on and has to stay valid after this function returns.
  static GeoAppDataHooks hooks;
  AppDataAddHooks(&hooks);
  AppRegisterWindowClass(GeoWindow::kNumber, GeoMakeWindow);
}
