// The text and measurement boxes: their value texts, number formats,
// placement, drawing, tests, snapshots and stored layouts.
#include <new>
#include <unordered_set>

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/measure/geo_angle_mark.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "storage/setup_flags.h"
#include "ui/data_stream.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

// The markers beside a box's anchor: a pin while the box follows its
// anchor, a small frame while it is fixed on the screen; 5 x 5 pixels.
const uint8_t kAnchoredMarker[] = {0x20, 0x70, 0xF8, 0x70, 0x20};
const uint8_t kFixedMarker[] = {0xF8, 0x88, 0x88, 0x88, 0xF8};
constexpr int kMarkerSize = 5;

// Both bitmaps are function statics filled on first request; the data test skips the set-up
// afterwards. The returned pointer stays good for the whole run, so no caller owns or frees it.
const UiBitmap* Marker(bool fixed) {
  static UiBitmap anchored;
  static UiBitmap onScreen;
  UiBitmap& b = fixed ? onScreen : anchored;
  if (!b.data) b.Borrow(fixed ? kFixedMarker : kAnchoredMarker, kMarkerSize, kMarkerSize, 1, 0);
  return &b;
}

// Declared ahead of its definition further down because GeoMeasureBox::Load registers boxes too.
std::unordered_set<const GeoMeasureBox*>& DecoratedBoxes();

// kNoFormat (-999) fails both tests, so "no format" never passes as a pair of its own. Kind 3
// fails as well: SetNumberFormat takes it as a reset.
bool ValidFormat(int32_t format, int32_t digits) { return format >= 0 && format <= 2 && digits >= 0; }

// Set-up flags 0 and 1 of the live array hold the box's format for as long
// as this lives, with the handheld's own decimal routines selected.
class BoxFormatScope {
 public:
  // backend_ is a member, so the decimal routines are already selected when this body runs. The
  // whole flag array is saved before the two pokes, or the box's own format would be what comes
  // back at the end.
  BoxFormatScope(int32_t format, int32_t digits) {
    StupCopyFlagsOut(saved_);
    StupPokeFlag(0, static_cast<uint8_t>(format));
    StupPokeFlag(1, static_cast<uint8_t>(digits));
  }
  // Puts back the entire array, so any other flag changed during the scope is undone too. The
  // flags return before backend_ lets its selection go, since members are destroyed after this
  // body.
  ~BoxFormatScope() { StupCopyFlagsIn(saved_); }
  BoxFormatScope(const BoxFormatScope&) = delete;
  BoxFormatScope& operator=(const BoxFormatScope&) = delete;

 private:
  BcdBackendScope backend_;
  uint8_t saved_[kStupFlagCount] = {};
};

// A residue of rounding that counts as near zero is replaced by an exact 0, so the box does not
// show a tiny number in its place. x is a copy, and the caller's value keeps its digits.
MbString DisplayText(DecimalNumber x) {
  x.Normalize();
  if (DecIsNearZero(x)) x = DecimalNumber(0);
  return x.ToDisplayText();
}

}  // namespace

// ---- the text box ---------------------------------------------------------------------------

GeoTextBox::GeoTextBox() { SetPointValue(DecimalNumber(0), DecimalNumber(0)); }

GeoTextBox::GeoTextBox(const GeoPoint& anchor) : anchored_(0) {
  SetPointValue(anchor.x, anchor.y);
  SetChanged(1);
}

void GeoTextBox::Save(DataStream& stream) {
  GeoCurveFigure::Save(stream);
  // Writes text_ itself, not GetText(), which a measurement box may answer with its decoration's
  // caption. Load reads the same fields in the same order; a change to one needs the other.
  text_.Save(stream);
  stream.WriteInt32(format_);
  stream.WriteInt32(digits_);
  stream.WriteInt32(anchored_);
  stream.WriteInt32(screenPosition_.x);
  stream.WriteInt32(screenPosition_.y);
}

void GeoTextBox::Load(DataStream& stream) {
  GeoCurveFigure::Load(stream);
  if (stream.Failed()) return;
  // The fields are read into locals and stored only after the last read succeeded, so a stream
  // that ends part way leaves this box's caption, format and placement as they were.
  MbString caption;
  caption.Load(stream);
  const int32_t format = stream.ReadInt32();
  const int32_t digits = stream.ReadInt32();
  const int32_t fixed = stream.ReadInt32();
  const int32_t x = stream.ReadInt32();
  const int32_t y = stream.ReadInt32();
  if (stream.Failed()) return;
  text_ = caption;
  format_ = format;
  digits_ = digits;
  // An unusable stored pair does not fail the load: format 5 with 2 digits turns into kNoFormat
  // twice, and the box then shows values in the set-up's format.
  if (!ValidFormat(format_, digits_)) format_ = digits_ = kNoFormat;
  anchored_ = fixed != 0 ? 1 : 0;
  screenPosition_ = UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

GeoFigure* GeoTextBox::CloneInto(GeoFigureList& list) {
  // A box already copied in this round answers with that copy, so two figures that refer to it end
  // up sharing one clone.
  if (CloneLink()) return CloneLink();
  auto* copy = new (std::nothrow) GeoTextBox(GetPosition());
  if (!copy) return nullptr;
  copy->CopyDefinitionFrom(*this);
  copy->SetLabel(GetLabel());
  return AdoptClone(copy, list);
}

// With make false this only answers whether the box can be dragged. With make true the allocation
// may fail and leave *out null although the answer is true, so the caller tests the pointer as
// well.
bool GeoTextBox::CreateDragger(ConstraintRecord** out, bool make) {
  if (ConstraintTotal() != 0) return false;
  if (make && out) *out = new (std::nothrow) FreeFigureRecord(this);
  return true;
}

bool GeoTextBox::GetBounds(GeoRect& rect, int32_t flag) const {
  if (flag == 0) {
    const GeoPoint p = GetPosition();
    // rect is filled for a fixed box too; only the answer tells the caller that this position does
    // not count.
    rect.SetFromCorners(p, p);
    return anchored_ == 0;
  }
  rect = bounds_;
  return true;
}

void GeoTextBox::DrawTextAt(GeoViewTransform& canvas, const MbString& text) {
  UiObject* target = canvas.Target();
  if (!target) return;
  int w = 0, h = 0;
  target->TextExtent(text.Text(), &w, &h);
  // A fixed box keeps its pixel, so its plane point is worked out again from the view at each
  // drawing and follows a pan or zoom. The comparison keeps an unmoved box from being marked
  // changed on every redraw.
  if (anchored_) {
    const GeoPoint anchor = canvas.PointFromScreen(screenPosition_);
    if (!GeoPointEqual(anchor, GetPosition())) {
      SetPointValue(anchor.x, anchor.y);
      SetChanged(1);
    }
  }
  const GeoPoint anchor = GetPosition();
  canvas.DrawText(anchor, text.Text());
  const UiPoint s = canvas.PointToScreen(anchor);
  // The text's pixel size is turned back into plane coordinates for the current view. Hit tests,
  // tap tests and the highlight all use this rectangle, so it is only as fresh as the last
  // drawing.
  bounds_ = canvas.RectFromScreen(UiRect::Of(s.x, s.y, s.x + w, s.y + h));
}

void GeoTextBox::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  // Must come before GetShownText(): measurement and expression boxes return a stored string
  // there, which this call brings up to date.
  RefreshValueText();
  DrawTextAt(canvas, GetShownText());
}

int32_t GeoTextBox::HitTest(const GeoRect& hitRect, int32_t /*flag*/) const {
  return bounds_.Intersects(hitRect) ? 1 : 0;
}

// Only the centre counts, unlike HitTest, where an overlap is enough. A tap rectangle from 0 to 4
// on both axes tests the point (2, 2), so a box that starts at x = 3 is overlapped but not tapped.
bool GeoTextBox::TapTest(const GeoRect& tapRect) const {
  GeoPoint c;
  c.SetXY((tapRect.xmin + tapRect.xmax) / DecimalNumber(2), (tapRect.ymin + tapRect.ymax) / DecimalNumber(2));
  return bounds_.Contains(c);
}

void GeoTextBox::DrawMark(GeoViewTransform& canvas, int32_t mode) {
  UiObject* target = canvas.Target();
  UiScreen* screen = UiGetScreen();
  if (!target || !screen) return;
  const UiRect r = canvas.RectToScreen(bounds_);
  Brush brush;
  brush.flags = Brush::kFill;
  brush.fill = 1;
  // r is in screen coordinates, as the transform gives them all.
  screen->Rectangle(target, r, brush, 0, kUiXor);
  if (mode == 0) target->InvalidateScreenRect(r);
  // A virtual call: a measurement box with a decoration draws no marker here.
  DrawMarker(canvas);
}

void GeoTextBox::DrawMarker(GeoViewTransform& canvas) {
  UiObject* target = canvas.Target();
  UiScreen* screen = UiGetScreen();
  if (!target || !screen) return;
  const UiBitmap* marker = Marker(anchored_ != 0);
  const UiPoint s = canvas.PointToScreen(GetPosition());
  // Leaves one free pixel column between marker and anchor and centres the marker on the anchor's
  // row. For an anchor at (40, 20) and the 5 x 5 bitmap, x = 40 - 1 - 5 = 34 and y = 20 - 2 = 18,
  // so columns 34 to 38 are used.
  const UiPoint at{static_cast<int16_t>(s.x - 1 - marker->width), static_cast<int16_t>(s.y - marker->height / 2)};
  // Inverted like the rectangle beside it: a highlight drawn a second time takes the whole mark
  // back, marker and all, as the hover and the toggle select tool rely on.
  screen->DrawBitmap(target, at, marker, true, kUiXor);
}

// bounds_ is left out because the next drawing computes it again. A new field that an undo must
// restore belongs both here and in SwapSnapshot.
void GeoTextBox::Snapshot() {
  GeoCurveFigure::Snapshot();
  savedText_ = text_;
  savedAnchored_ = anchored_;
  savedScreenPosition_ = screenPosition_;
  savedFormat_ = format_;
  savedDigits_ = digits_;
}

// Exchanges rather than restores, so a second call brings back the state before the first, and one
// method serves both directions. The saved fields mean something only after a Snapshot.
void GeoTextBox::SwapSnapshot() {
  GeoCurveFigure::SwapSnapshot();
  std::swap(text_, savedText_);
  std::swap(anchored_, savedAnchored_);
  std::swap(screenPosition_, savedScreenPosition_);
  std::swap(format_, savedFormat_);
  std::swap(digits_, savedDigits_);
  SetChanged(1);
}

// Both pointers are written on every path, so neither may be null.
void GeoTextBox::GetNumberFormat(int32_t* kind, int32_t* digits, bool useDefault) const {
  if (ValidFormat(format_, digits_)) {
    *kind = format_;
    *digits = digits_;
    return;
  }
  if (!useDefault) {
    *kind = *digits = kNoFormat;
    return;
  }
  int k = 0, n = 0;
  StupGetPackedFormat(&k, &n);
  *kind = k;
  *digits = n;
}

// For example (1, 4) is stored, (3, 7) resets whatever its digits are, and (1, -1) is refused with
// the old format kept and no change marked.
bool GeoTextBox::SetNumberFormat(int32_t kind, int32_t digits) {
  if (ValidFormat(kind, digits)) {
    format_ = kind;
    digits_ = digits;
    SetChanged(1);
    return true;
  }
  if ((kind == kNoFormat && digits == kNoFormat) || kind == 3) {
    ClearNumberFormat();
    SetChanged(1);
    return true;
  }
  return false;
}

void GeoTextBox::ClearNumberFormat() { format_ = digits_ = kNoFormat; }

// On a real change of state the position is carried from one coordinate system to the other, so
// the box stays where it is seen. A call with the state it already has moves nothing.
void GeoTextBox::SetScreenAnchored(GeoViewTransform& canvas, bool anchored) {
  if (anchored && !anchored_) {
    screenPosition_ = canvas.PointToScreen(GetPosition());
  } else if (!anchored && anchored_) {
    const GeoPoint p = canvas.PointFromScreen(screenPosition_);
    SetPointValue(p.x, p.y);
    SetChanged(1);
  }
  anchored_ = anchored ? 1 : 0;
}

// Moves the pixel position only; the plane anchor catches up in DrawTextAt at the next drawing. A
// box that follows its anchor ignores the call.
void GeoTextBox::MoveScreenAnchor(int32_t dx, int32_t dy) {
  if (!anchored_) return;
  screenPosition_.x = static_cast<int16_t>(screenPosition_.x + dx);
  screenPosition_.y = static_cast<int16_t>(screenPosition_.y + dy);
}

void GeoTextBox::CopyDefinitionFrom(const GeoTextBox& other) {
  CopyWordsFrom(other);
  text_ = other.GetText();
  // With useDefault set, a source without a format of its own hands over the set-up's current one.
  // The copy then owns that pair and no longer follows later changes of the set-up.
  other.GetNumberFormat(&format_, &digits_, true);
  anchored_ = other.anchored_;
  screenPosition_ = other.screenPosition_;
}

// ---- the measurement box --------------------------------------------------------------------

GeoMeasureBox::GeoMeasureBox(GeoMeasure* measure, int32_t decorationKind, const GeoPoint& anchor)
    : GeoTextBox(anchor), measurement_(measure), decorationKind_(decorationKind) {
  SetLabel("0");
}

void GeoMeasureBox::Save(DataStream& stream) {
  GeoTextBox::Save(stream);
  GeoMeasureSaveRef(measurement_, stream);
  stream.WriteInt32(decorationKind_);
  // A kind always has its decoration, so that the reader knows the data
  // follows.
  if (GeoBoxDecoration* d = Decoration()) d->Save(stream);
}

void GeoMeasureBox::Load(DataStream& stream) {
  GeoTextBox::Load(stream);
  if (stream.Failed()) return;
  // Read into a local reference, so the box keeps its former measurement when the stream fails or
  // the type code is unknown.
  MeasureRef read;
  GeoMeasureCreate(&read, stream);
  if (stream.Failed()) return;
  // A type code of no kind leaves the rest of the record unread: what
  // follows cannot be told apart from the next figures.
  if (!read) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return;
  }
  const int32_t kind = stream.ReadInt32();
  if (stream.Failed()) return;
  measurement_ = read;
  // The old decoration has to go before the kind changes: Decoration() makes one only when there
  // is none, and would otherwise keep returning the old kind's.
  DropDecoration();
  // Any other stored kind becomes 0, for which no decoration data is read.
  decorationKind_ = kind == 1 || kind == 2 ? kind : 0;
  if (decorationKind_ == 0) return;
  decoration_ = GeoCreateBoxDecoration(decorationKind_);
  if (!decoration_) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return;
  }
  // Registered before its data is read, so ForgetPartner still reaches the links of a decoration
  // whose load breaks off half way.
  DecoratedBoxes().insert(this);
  decoration_->Load(stream);
}

namespace {

// The boxes that have a decoration. A box that goes tells each of them, so
// that no link outlives its box, whatever order a failed load or a partial
// delete leaves them in.
std::unordered_set<const GeoMeasureBox*>& DecoratedBoxes() {
  // Allocated once and never deleted, so a box destroyed as late as program exit still finds the
  // set.
  static auto* boxes = new std::unordered_set<const GeoMeasureBox*>();
  return *boxes;
}

}  // namespace

// Made on demand even from const methods, which is why decoration_ is mutable. A failed creation
// returns null and is tried again at the next call, so callers test the result even for kinds 1
// and 2.
GeoBoxDecoration* GeoMeasureBox::Decoration() const {
  if (!decoration_ && (decorationKind_ == 1 || decorationKind_ == 2)) {
    decoration_ = GeoCreateBoxDecoration(decorationKind_);
    if (decoration_) {
      DecoratedBoxes().insert(this);
      decoration_->Attach(const_cast<GeoMeasureBox*>(this));
    }
  }
  return decoration_;
}

void GeoMeasureBox::DropDecoration() {
  GeoBoxDecoration* d = decoration_;
  // The pointer is cleared and the box leaves the set before the delete, so ForgetPartner cannot
  // come upon a decoration that is being destroyed.
  decoration_ = nullptr;
  if (!d) return;
  DecoratedBoxes().erase(this);
  delete d;
}

void GeoMeasureBox::ForgetPartner(const GeoMeasureBox* gone) {
  for (const GeoMeasureBox* box : DecoratedBoxes()) {
    // Reads decoration_ directly. Decoration() may insert into the very set this loop walks, which
    // could invalidate the iteration.
    if (box->decoration_) box->decoration_->Forget(gone);
  }
}

bool GeoMeasureBox::DecorationPreferred() const {
  GeoBoxDecoration* d = Decoration();
  return d && d->Query();
}

bool GeoMeasureBox::ShowsName() const {
  GeoBoxDecoration* d = Decoration();
  return !d || d->ShowsName();
}

bool GeoMeasureBox::GetBounds(GeoRect& rect, int32_t flag) const {
  const bool answer = GeoTextBox::GetBounds(rect, flag);
  GeoBoxDecoration* d = Decoration();
  // Only the answer is the decoration's; rect still holds the empty rectangle at the anchor from
  // the base call.
  if (flag == 0 && d) return d->AnchorOnly();
  return answer;
}

int32_t GeoMeasureBox::HitTest(const GeoRect& hitRect, int32_t flag) const {
  GeoBoxDecoration* d = Decoration();
  GeoRect r;
  // Two different tests meet here: the text box's overlap when the decoration gives no bounds, and
  // otherwise the centre of hitRect inside the decoration's rectangle.
  if (!d || !d->Bounds(&r)) return GeoTextBox::HitTest(hitRect, flag);
  if (!r.valid) return 0;
  GeoPoint c;
  c.SetXY((hitRect.xmin + hitRect.xmax) / DecimalNumber(2), (hitRect.ymin + hitRect.ymax) / DecimalNumber(2));
  return r.Contains(c) ? 1 : 0;
}

bool GeoMeasureBox::TapTest(const GeoRect& tapRect) const {
  GeoBoxDecoration* d = Decoration();
  GeoRect r;
  // The decoration can only veto a tap, by giving empty bounds. Otherwise the tap is tested
  // against the text's own bounds, not the decoration's.
  if (d && d->Bounds(&r) && !r.valid) return false;
  return GeoTextBox::TapTest(tapRect);
}

void GeoMeasureBox::DrawMark(GeoViewTransform& canvas, int32_t mode) {
  GeoBoxDecoration* d = Decoration();
  if (d && d->DrawSelection(this, canvas, mode)) return;
  GeoTextBox::DrawMark(canvas, mode);
}

void GeoMeasureBox::Snapshot() {
  GeoTextBox::Snapshot();
  if (GeoBoxDecoration* d = Decoration()) d->Snapshot();
}

void GeoMeasureBox::SwapSnapshot() {
  GeoTextBox::SwapSnapshot();
  if (GeoBoxDecoration* d = Decoration()) d->SwapSnapshot();
}

MbString GeoMeasureBox::GetText() const {
  MbString caption;
  GeoBoxDecoration* d = Decoration();
  // A caption the decoration supplies wins even when it is empty; text_ is used only when it
  // declines.
  if (d && d->Caption(const_cast<GeoMeasureBox*>(this), &caption)) return caption;
  return GeoTextBox::GetText();
}

void GeoMeasureBox::SetText(const MbString& text) {
  // Stored in the base as well, so text_ is current whenever the decoration declines to give a
  // caption.
  GeoTextBox::SetText(text);
  if (GeoBoxDecoration* d = Decoration()) d->SetCaption(this, text);
}

// Only sets the mark and never clears it, so a box marked for another reason stays marked.
void GeoMeasureBox::PropagateDeleteMark() {
  if (GeoMeasure* m = measurement_.Get()) {
    if (m->DependsOnMarked()) SetStateBits(kGeoStateDeleteMark, true);
  }
}

void GeoMeasureBox::Draw(GeoViewTransform& canvas) {
  GeoBoxDecoration* d = Decoration();
  // When the decoration takes the drawing, the base's tests for defined and visible and its
  // refresh of the value text are skipped, so they are left to the decoration.
  if (d && d->Draw(this, canvas)) return;
  GeoTextBox::Draw(canvas);
}

void GeoMeasureBox::ClearCloneLink() {
  GeoTextBox::ClearCloneLink();
  GeoMeasure* m = measurement_.Get();
  if (!m) return;
  // A polygon formed for the measurement is not a figure of the document, so its link is cleared
  // through the box. A stale link would make the next copy reuse an old clone.
  for (int i = 0; i < 2; ++i) {
    if (GeoFigure* f = m->Figure(i)) f->ClearCloneLink();
  }
}

// A polygon formed from the selection belongs to the measurement, not to the
// document: it is written with the box, and the box is built on what the
// polygon is built on.
GeoFigure* GeoMeasureBox::ParentAt(int32_t index) const {
  GeoMeasure* m = measurement_.Get();
  const auto* formed = dynamic_cast<const PolygonMeasure*>(m);
  // The index goes through to the unshaded polygon, so index 2 can name a third parent there,
  // while for other measurements it gives null.
  if (formed && !formed->Shaded()) {
    const GeoFigure* polygon = m->Figure(0);
    return polygon ? polygon->ParentAt(index) : nullptr;
  }
  return m && index >= 0 && index < 2 ? m->Figure(index) : nullptr;
}

void GeoMeasureBox::RefreshValueText() {
  GeoMeasure* m = measurement_.Get();
  if (!m) return;
  int32_t format = 0, digits = 0;
  GetNumberFormat(&format, &digits, true);
  MbString text;
  {
    // The inner block ends the scope as soon as the value is text, so the caption and the
    // decoration run under the set-up's own flags again.
    const BoxFormatScope scope(format, digits);
    if (m->IsNumeric()) {
      text = DisplayText(m->Value(m->View()));
    } else if (m->IsPointValued()) {
      const GeoPoint p = m->PointValue();
      text = MbString("(");
      text.Append(DisplayText(p.x));
      text.Append(MbString(","));
      text.Append(DisplayText(p.y));
      text.Append(MbString(")"));
    } else {
      text = m->Text(m->View());
    }
  }
  // The caption goes in front without a separator: "A=" and "3.5" give "A=3.5". The decoration
  // adjusts the joined text, caption included.
  const MbString caption = GetText();
  if (!caption.IsEmpty()) {
    MbString full = caption;
    full.Append(text);
    text = full;
  }
  if (GeoBoxDecoration* d = Decoration()) d->AdjustText(this, &text);
  // Draw comes through here each time, so the box is marked changed only when the string really
  // differs.
  if (!(text == expressionText_)) {
    expressionText_ = text;
    SetChanged(1);
  }
}

void GeoMeasureBox::DrawMarker(GeoViewTransform& canvas) {
  if (!Decoration()) GeoTextBox::DrawMarker(canvas);
}

// Does not go through GeoTextBox's version: this box's caption, number format and placement stay
// its own. A source that is no measurement box gives its words only.
void GeoMeasureBox::CopyDefinitionFrom(const GeoTextBox& other) {
  CopyWordsFrom(other);
  if (const auto* box = dynamic_cast<const GeoMeasureBox*>(&other)) {
    measurement_ = box->measurement_;
    // Dropped so that the next Decoration() call makes one of the new kind; with equal kinds the
    // existing decoration and its state stay.
    if (decorationKind_ != box->decorationKind_) DropDecoration();
    decorationKind_ = box->decorationKind_;
  }
}

// Ignores the box's number format and leaves out the caption, unlike the shown text. Without a
// measurement the result is empty.
MbString GeoMeasureBox::ValueText12() const {
  MbString decorated;
  GeoBoxDecoration* d = Decoration();
  if (d && d->ValueText(const_cast<GeoMeasureBox*>(this), 12, &decorated)) return decorated;
  GeoMeasure* m = measurement_.Get();
  if (!m) return MbString();
  if (m->IsNumeric()) return GeoMeasureNumberText(m->Value(m->View()), 12);
  if (m->IsPointValued()) return GeoMeasurePairText(m->PointValue(), 12, false);
  return m->Text(m->View());
}

void GeoMeasureBox::MoveByDrag(const GeoPoint& end) {
  GeoBoxDecoration* d = Decoration();
  if (d && d->Drag(this, end)) return;
  SetPointValue(end.x, end.y);
  SetChanged(1);
}

void GeoMeasureBox::AttachList(GeoFigureList* list) {
  auto* total = dynamic_cast<TotalAreaMeasure*>(measurement_.Get());
  // A total that already has a list keeps it, so a repeated call does no harm.
  if (total && !total->List()) total->SetList(list);
}

void GeoAttachTotalAreaLists(GeoFigureList& figures) {
  // All members are collected before any link is judged, since a decoration may link to a box that
  // comes later in the list. Links are compared by address only.
  std::unordered_set<const GeoFigure*> members;
  GeoFigureListIter all(figures);
  while (GeoFigure* f = all.Next()) members.insert(f);
  GeoFigureListIter it(figures);
  while (GeoFigure* f = it.Next()) {
    auto* box = dynamic_cast<GeoMeasureBox*>(f);
    if (!box) continue;
    box->AttachList(&figures);
    // A stored link to a box of no list would outlive that box.
    if (GeoBoxDecoration* d = box->Decoration()) {
      for (int i = 0; i < 2; ++i) {
        if (d->Link(i) && !members.count(d->Link(i))) d->SetLink(i, nullptr);
      }
    }
  }
}
