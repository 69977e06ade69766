// The geometry window's services for the pen tools: canvas pixels turned
// into model points and tap rectangles, hover and pick, the figures made from
// taps, moving and dragging the selection, the selection's box, and the
// small services of the tool layer.
#include <algorithm>

#include "apps/geometry/document/geo_clip_data.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "apps/geometry/tools/geo_dialogs.h"
#include "apps/geometry/tools/geo_pen_tools.h"
#include "apps/geometry/window/geo_canvas.h"
#include "cas/core/cas_settings.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/setup_flags.h"
#include "ui/value_fields.h"
#include "apps/geometry/window/geo_window.h"
#include "apps/geometry/window/geo_window_hooks.h"
#include "numtext/decimal_value.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_slider.h"
#include "ui/ui_system.h"

namespace {

// Parsed from text once, at the first call, and copied out after that. One half is exact in
// decimal, so HalfPixel() brings in no binary rounding.
DecimalNumber HalfNumber() {
  static const DecimalNumber half = [] {
    DecimalNumber x;
    BcdFromText("0.5", &x);
    return x;
  }();
  return half;
}

}  // namespace

// Canvas pixels count from the corner of the client rectangle, the transform works on screen
// pixels. With the canvas starting at x = 10, canvas x 5 becomes screen x 15. The sum is clamped
// so that it does not wrap in 16 bits.
GeoPoint GeoWindow::CanvasToModel(UiPoint p) const {
  const UiPoint screen{UiClamp16(p.x + canvas_->clientRect.left), UiClamp16(p.y + canvas_->clientRect.top)};
  return canvas_->Transform()->PointFromScreen(screen);
}

// Grows a single point by hitSlop on each side: a slop of 4 around (10, 20) gives (6, 16) to (14,
// 24).
UiRect GeoWindow::PixelHitRect(UiPoint p) const {
  UiRect r = UiRect::Of(p.x, p.y, p.x, p.y);
  r.InflateSaturated(hitSlop);
  return r;
}

// Goes from the model to the screen and back to canvas pixels, so the result compares directly
// with tap positions.
UiRect GeoWindow::ModelHitRect(const GeoPoint& p) const {
  const UiPoint s = canvas_->Transform()->PointToScreen(p);
  return PixelHitRect(UiPoint{UiClamp16(s.x - canvas_->clientRect.left), UiClamp16(s.y - canvas_->clientRect.top)});
}

// The pixel slop in model units, so that a tap reaches equally far on the screen at any zoom: a
// slop of 4 with pixels 0.1 wide gives 0.4. The horizontal pixel size serves for both directions.
DecimalNumber GeoWindow::HitTolerance() const {
  return DecimalNumber(hitSlop) * canvas_->Transform()->PixelWidth();
}

DecimalNumber GeoWindow::HalfPixel() const { return HalfNumber() * canvas_->Transform()->PixelWidth(); }

void GeoWindow::SetHitMask(int32_t mask) {
  if (GeoDocument* doc = Document()) doc->SetPickMask(mask);
}

void GeoWindow::BeginEdit() {
  if (GeoDocument* doc = Document()) doc->BeginEdit();
}

// The common end of the calls that make or move figures: redraw first, then tell the document's
// views, then take activation back.
void GeoWindow::RefreshAndNotify() {
  Refresh();
  NotifyDocument();
  Activate();
}

// ---- hover and pick --------------------------------------------------------

void GeoWindow::DrawHighlight(GeoFigure* figure, int32_t mode) {
  // The marks invert what is under them, so drawing one again takes it back. Callers therefore
  // have to pair the calls for a figure.
  UiScreen* screen = UiGetScreen();
  if (!figure || !screen || !canvas_ || !(canvas_->status & kUiVisible)) return;
  screen->BeginDraw(canvas_);
  // The screen keeps only what lands where it was told to expect drawing.
  screen->Invalidate(canvas_->realRect);
  figure->DrawMark(*canvas_->Transform(), mode);
  screen->EndDraw();
}

GeoFigure* GeoWindow::HoverFigure() const { return static_cast<GeoFigure*>(hoverFigure_.Get()); }

GeoFigure* GeoWindow::HoverPartner() const { return static_cast<GeoFigure*>(hoverPartner_.Get()); }

// The marks are inverted squares: the hover draws and takes back only the marks the canvas's
// redraw also draws for it (DrawHoverMarks), so that a redraw while a figure is hovered leaves
// the screen as the hover's own drawing does.
bool GeoWindow::HoverMarked(GeoFigure* figure) const {
  // The hover references can outlast a figure's stay in the document, so membership is tested
  // before the figure's own state.
  GeoDocument* doc = Document();
  return figure && doc && doc->Figures().Contains(figure) && !figure->IsSelected() && figure->IsDefined() &&
         figure->IsVisible();
}

void GeoWindow::DrawHoverMarks(GeoViewTransform& canvas) {
  GeoFigure* first = HoverFigure();
  GeoFigure* second = HoverPartner();
  if (HoverMarked(first)) first->DrawMark(canvas, 1);
  // When both references name one figure it is marked once, since a second inversion would wipe
  // out the first.
  if (second != first && HoverMarked(second)) second->DrawMark(canvas, 1);
}

// Takes the marks back by drawing them again, and leaves the references as they are. The caller
// must replace or empty them afterwards, or the next call would bring the marks back.
void GeoWindow::ClearHover() {
  GeoFigure* first = HoverFigure();
  GeoFigure* second = HoverPartner();
  if (HoverMarked(first)) DrawHighlight(first, 0);
  if (second != first && HoverMarked(second)) DrawHighlight(second, 0);
}

void GeoWindow::HoverAt(UiPoint p) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return;
  GeoRect pen;
  pen.SetAroundPoint(CanvasToModel(p), HitTolerance());
  GeoFigure* first = nullptr;
  GeoFigure* second = nullptr;
  const int32_t kind = doc->PickPair(pen, 0, &first, &second);
  // The same result as last time leaves the marks alone, so a pen moving over one figure does not
  // make them flicker.
  if (first == HoverFigure() && second == HoverPartner() && kind == hoverKind_) return;
  // Must come before the references change, because it finds the old marks through them.
  ClearHover();
  hoverFigure_ = ShortRef(first);
  hoverPartner_ = ShortRef(second);
  hoverKind_ = kind;
  // A lone figure is marked in the mode the pick returned; the two figures of a pair both get mode
  // 0.
  if (HoverMarked(first)) DrawHighlight(first, second ? 0 : kind);
  if (second != first && HoverMarked(second)) DrawHighlight(second, 0);
}

// The result tells whether the picked figure is selected at the end, not whether one was hit. With
// select false, an unselected figure gives false although out receives it.
bool GeoWindow::PickFigure(UiPoint p, bool select, GeoFigure** out) {
  GeoDocument* doc = Document();
  if (out) *out = nullptr;
  if (!doc || !canvas_) return false;
  GeoRect pen;
  pen.SetAroundPoint(CanvasToModel(p), HitTolerance());
  GeoFigure* picked = doc->PickAt(pen, 0);
  if (out) *out = picked;
  if (picked != HoverFigure()) {
    ClearHover();
    hoverFigure_ = ShortRef(picked);
    hoverPartner_ = ShortRef();
    if (HoverMarked(picked)) DrawHighlight(picked, 1);
  }
  if (select) {
    if (picked) {
      // A hit adds to the selection and keeps what was selected before; a tap on nothing clears it
      // and redraws the whole window.
      picked->SetAttributeBits(kGeoAttrSelected, true);
    } else {
      doc->SelectAll(false);
      InvalidateScreenRect(clientRect);
      Draw();
    }
    // The measurement follows the selection, and the panel and the readout show the measurement,
    // hence this order.
    doc->RefreshMeasurement();
    RefreshPanel();
    UpdateReadout(false);
  }
  return picked && picked->IsSelected();
}

// Uses the hover that an earlier HoverAt() or PickFigure() left and does not pick again. A pair
// goes before a single figure, and the point itself counts only when nothing is hovered.
void GeoWindow::ShowSnapPrompt(UiPoint p) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return;
  if (HoverPartner()) {
    ShowStatus("Snap to Intersection");
    return;
  }
  if (GeoFigure* hovered = HoverFigure()) {
    MbString text("Snap to ");
    text.Append(hovered->NameText());
    ShowStatus(text.Text());
    return;
  }
  ShowStatus(doc->Snap(CanvasToModel(p), HalfPixel()).ToText().Text());
}

// ---- figures from taps -------------------------------------------------------

GeoFigure* GeoWindow::CreatePointAt(UiPoint p, bool refresh) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return nullptr;
  GeoFigure* point = doc->PlacePointEdit(CanvasToModel(p), HitTolerance(), HalfPixel(), HitTolerance());
  // With refresh false, the redraw and the notice to the views are left to the caller.
  if (refresh) RefreshAndNotify();
  return point;
}

// Kinds other than 6, 10, 11 and 13 make nothing and return null, though the window is still
// refreshed.
GeoFigure* GeoWindow::CreateTwoPointFigure(UiPoint a, UiPoint b, uint32_t kind) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return nullptr;
  GeoFigure* made = nullptr;
  const GeoPoint pa = CanvasToModel(a), pb = CanvasToModel(b);
  if (kind == 6) {
    made = doc->CreateFreeLine(pa, pb, HitTolerance(), HalfPixel(), HitTolerance());
  } else if (kind == 10 || kind == 11 || kind == 13) {
    made = doc->CreateFromTwoTaps(kind, pa, pb, HitTolerance(), HalfPixel(), HitTolerance());
  }
  RefreshAndNotify();
  return made;
}

GeoFigure* GeoWindow::CreateCircle(UiPoint centre, UiPoint rim) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return nullptr;
  // A circle takes the two-tap route of the document with type 5, the centre first and the rim
  // second.
  GeoFigure* made =
      doc->CreateFromTwoTaps(5, CanvasToModel(centre), CanvasToModel(rim), HitTolerance(), HalfPixel(), HitTolerance());
  RefreshAndNotify();
  return made;
}

GeoFigure* GeoWindow::CreateArc(UiPoint a, UiPoint b, UiPoint c) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return nullptr;
  GeoFigure* made = doc->CreateArcFromTaps(CanvasToModel(a), CanvasToModel(b), CanvasToModel(c), HitTolerance(),
                                           HalfPixel(), HitTolerance());
  RefreshAndNotify();
  return made;
}

// Takes model points, unlike CreateArc(), so the caller has already converted the taps.
GeoFigure* GeoWindow::CreateEllipse(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return nullptr;
  GeoFigure* made = doc->CreateConicFromTaps(a, b, c, HitTolerance(), HalfPixel(), HitTolerance());
  RefreshAndNotify();
  return made;
}

GeoFigure* GeoWindow::CreateConic(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c, int32_t variant) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return nullptr;
  // Variant 2 has a document call of its own and is not passed on; other variants go to the focus
  // conic as they are.
  GeoFigure* made = variant == 2 ? doc->CreateConicOnLineFromTaps(a, b, c, HitTolerance(), HalfPixel(), HitTolerance())
                                 : doc->CreateFocusConicFromTaps(a, b, c, variant, HitTolerance(), HalfPixel(),
                                                                 HitTolerance());
  RefreshAndNotify();
  return made;
}

GeoFigure* GeoWindow::TangentAt(GeoFigure* figure, UiPoint p) {
  GeoDocument* doc = Document();
  if (!doc || !figure) return nullptr;
  const GeoPoint at = CanvasToModel(p);
  GeoFigure* made = nullptr;
  // Kinds 1, 4 and 5 get a point together with the tangent, kind 7 gets nothing and gives null,
  // and the rest are treated as curves, where half a pixel serves as the tolerance.
  switch (figure->KindCode()) {
    case 1:
    case 4:
    case 5: made = doc->CreatePointAndTangent(figure, at); break;
    case 7: break;
    default: made = doc->CreateCurveTangentAt(figure, at, HalfPixel()); break;
  }
  RefreshAndNotify();
  return made;
}

// ---- moving ----------------------------------------------------------------

GeoDragRecord GeoWindow::MakeDragRecord(UiPoint from, UiPoint to) const {
  GeoDragRecord r;
  r.from = UiPoint{UiClamp16(from.x + canvas_->clientRect.left), UiClamp16(from.y + canvas_->clientRect.top)};
  r.to = UiPoint{UiClamp16(to.x + canvas_->clientRect.left), UiClamp16(to.y + canvas_->clientRect.top)};
  // Computed from the clamped screen points, so that the model ends of the drag agree with the
  // pixel ends in the same record.
  r.modelFrom = canvas_->Transform()->PointFromScreen(r.from);
  r.modelTo = canvas_->Transform()->PointFromScreen(r.to);
  r.tolerance = HalfPixel();
  return r;
}

void GeoWindow::DragSelection(UiPoint from, UiPoint to) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return;
  const GeoDragRecord r = MakeDragRecord(from, to);
  doc->MoveSelection(r.modelFrom, r.modelTo, r.tolerance);
  // Both moves describe one drag, the first with two model points and this one with the pixel
  // difference: from (10, 10) to (14, 7) it is 4 and -3.
  MoveSelectedLabels(to.x - from.x, to.y - from.y);
  Refresh();
  UpdateReadout(false);
  NotifyDocument();
  Activate();
}

GeoPoint GeoWindow::PixelOffset(int32_t dx, int32_t dy) const {
  GeoViewTransform* t = canvas_->Transform();
  GeoPoint v;
  // Pixels count downwards and model y upwards, so dy changes sign. With 10 pixels to a unit on
  // both axes, an offset of (20, 20) becomes (2, -2).
  v.SetXY(DecDivideSafe(DecimalNumber(dx), t->ScaleX()), DecDivideSafe(DecimalNumber(-dy), t->ScaleY()));
  return v;
}

void GeoWindow::MoveSelectionBy(int32_t dx, int32_t dy) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return;
  doc->MoveSelectionBy(PixelOffset(dx, dy));
  RefreshAndNotify();
}

void GeoWindow::MoveSelectedLabels(int32_t dx, int32_t dy) {
  GeoDocument* doc = Document();
  if (!doc) return;
  GeoFigureList& figures = doc->Figures();
  for (GeoFigure* f = figures.First(); f; f = figures.Next())
    if (f->IsSelected()) f->MoveScreenAnchor(dx, dy);
}

// Without a selection to measure, out receives the whole canvas and the result is false. With a
// null out or no canvas nothing is written.
bool GeoWindow::SelectionBounds(UiRect* out) {
  GeoDocument* doc = Document();
  if (!out || !canvas_) return false;
  const UiRect& c = canvas_->clientRect;
  GeoRect box;
  if (!doc || !doc->SelectionBounds(&box, 0)) {
    *out = UiRect::Of(0, 0, c.right - c.left, c.bottom - c.top);
    return false;
  }
  UiRect r = canvas_->Transform()->RectToScreen(box);
  // The transform gives screen coordinates; taking off the canvas corner makes them canvas pixels.
  r.OffsetClamped(-c.left, -c.top);
  // A flat box, such as that of a single point or an upright line, is widened by 3 pixels on each
  // side so that it has an area: x 50 becomes 47 to 53.
  if (r.right <= r.left) r = UiRect::Of(r.left - 3, r.top, r.right + 3, r.bottom);
  if (r.bottom <= r.top) r = UiRect::Of(r.left, r.top - 3, r.right, r.bottom + 3);
  *out = r;
  return true;
}

// ---- the small services -------------------------------------------------------

void GeoWindow::PostDropDone() {
  // The window posts the message to itself instead of handling it at once, so it is dealt with
  // after the running drop has returned.
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = 3885;
  m.target = this;
  m.source = this;
  q->Push(m);
}

void GeoWindow::DrawDropFrame() { GeoDropTool::XorFrameOn(canvas_); }

// Two codes, 137 apart, lead to each caption: 2059 and 2196 both give "Area: ". A code without a
// case gives the colon and space alone.
MbString GeoWindow::MeasureCaption(int32_t code) {
  const char* text = "";
  static const char kAngle[] = {static_cast<char>(0xEE), 0x0B, 0};
  static const char kSupplementary[] = {static_cast<char>(0xEE), 0x12, 0};
  switch (code) {
    case 2057: case 2194: text = kAngle; break;
    case 2059: case 2196: text = "Area"; break;
    case 2060: case 2197: text = "Circum"; break;
    case 2063: case 2200: text = "Coord"; break;
    case 2066: case 2203: text = "Dir"; break;
    case 2067: case 2204: text = "Eq"; break;
    case 2070: case 2207: text = "Length"; break;
    case 2074: case 2211: text = "Radius"; break;
    case 2076: case 2213: text = "Slope"; break;
    case 2077: case 2214: text = kSupplementary; break;
    default: break;
  }
  MbString caption(text);
  caption.AppendCStr(": ");
  return caption;
}

void GeoWindow::SyncGridCheck() {
  if (GeoDocument* doc = Document()) SetMenuItemChecked(2116, doc->GridOn() != 0);
}

// The document reads its options first, because the view is then set from the document.
void GeoWindow::ReloadViewSettings() {
  if (GeoDocument* doc = Document()) doc->ReadOptions();
  SyncViewFromDocument();
}

void GeoWindow::Copy() {
  GeoDocument* doc = Document();
  AppFrame* frame = Frame();
  if (!doc || !frame) return;
  // When the selection yields no data, the clipboard keeps what it holds.
  if (GeoClipData* data = doc->CopySelection()) frame->SetClipboard(data);
}

void GeoWindow::SetPinned(bool pin, bool all) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return;
  doc->BeginEdit();
  GeoFigureList& figures = doc->Figures();
  // With all set, the selection is ignored and each figure of the document gets the new state.
  if (figures.Count() > 0)
    for (GeoFigure* f = figures.First(); f; f = figures.Next())
      if (all || f->IsSelected()) f->SetScreenAnchored(*canvas_->Transform(), pin);
  canvas_->Redraw();
}

// Takes the focus from the measure box if that has it, and does nothing if the window is already
// the input target. Otherwise it moves no focus and only sets the flag that skips the next refresh
// on focus.
void GeoWindow::TakeFocusBack() {
  ObjectManager* om = UiGetObjectManager();
  if (measureBox_ && (measureBox_->status & kUiFocusChain)) {
    UiSetFocus(this);
    return;
  }
  if (om && om->CurrentInputTarget() == this) return;
  skipRefreshOnFocus = 1;
}

void GeoWindow::SyncStepSlider() {
  GeoDocument* doc = Document();
  if (!animationUiMode_ || !stepSlider_ || !doc) return;
  GeoAnimation& anim = doc->Animation();
  const int32_t steps = anim.Steps();
  // The frame is held within the range of steps. The inner max keeps the upper bound from falling
  // below 0, since std::clamp needs its bounds in order.
  int32_t value = std::clamp(anim.CurrentFrame(), 0, std::max(0, steps));
  // An animation running backwards is shown mirrored: frame 3 of 10 puts the slider at 7.
  if (anim.Direction() < 0) value = steps - value;
  stepSlider_->SetRange(0, steps);
  stepSlider_->SetPosition(value);
  stepSlider_->SetStep(1);
  if (UiScreen* s = UiGetScreen()) s->Invalidate(stepSlider_->realRect);
  stepSlider_->Draw();
}

void GeoWindow::TraceSelectedPoints() {
  GeoDocument* doc = Document();
  if (!doc) return;
  doc->BeginEdit();
  bool added = false;
  GeoFigureList& figures = doc->Figures();
  std::vector<GeoFigure*> points;
  for (GeoFigure* f = figures.First(); f; f = figures.Next())
    if (f->IsSelected() && f->TypeCode() == 7) points.push_back(f);
  for (GeoFigure* p : points) {
    // The old traces go only when the first selected point is reached, and just once. A call with
    // no point selected therefore keeps them and shows the hint instead.
    if (!added) doc->Animation().ClearTraces(doc);
    doc->Animation().AddTrace(p, doc);
    added = true;
  }
  if (added) {
    NotifyDocument();
    Refresh();
  } else {
    ShowStatus("Need point(s) selected");
  }
}

// ---- dialogs ------------------------------------------------------------------

int GeoWindow::NumberDialog(const char* title, const char* label, DecimalNumber* value, const DecimalNumber* lower,
                            const DecimalNumber* upper) {
  if (!value) return 0;
  modalStep = 1;
  auto* dialog = new GeoNumberDialog(title, label, *value, lower, upper);
  const int result = dialog->RunModal(true, false);
  // Any result but 0 stores the field's value, so a caller that wants OK alone must compare with
  // 1002 itself. The value is read before Destroy(), which ends the dialog and its field.
  if (result != 0) *value = dialog->Field()->Value();
  dialog->Destroy(dialog);
  modalStep = 0;
  return result;
}

// Returns the number of sides after OK and -1 after any other answer.
int GeoWindow::AskPolygonSides() {
  int result = 0;
  DecimalNumber sides(kGeoPolygonSidesStart);
  {
    // The inner block ends this object's life with the dialog, before the number is converted.
    const GeoDialogAngleUnit unit(StupGetEffectiveAngleUnitB());
    const DecimalNumber lower(kGeoPolygonSidesMin), upper(kGeoPolygonSidesMax);
    // The label spells out the limits as text, so it has to follow any change to the two
    // constants.
    result = NumberDialog("n-gon", "Number of Sides (3-20)", &sides, &lower, &upper);
  }
  if (result != 1002) return -1;
  int32_t n = -1;
  BcdToInt(&sides, &n);
  return n;
}

// With no dialog installed the hook answers 1003, which is false here, just like a cancelled
// dialog.
bool GeoWindow::NumberFormat(int32_t* value, int32_t options) { return NumberFormatDialogRun(value, options) == 1002; }

// ---- transformations of the selection --------------------------------------------

void GeoWindow::ApplyTransformation(GeoFigure* cause, uint32_t type, const DecimalNumber& value) {
  // The shared path of dilation, rotation, reflection and translation. The cause is the figure
  // that fixes the transformation: a centre, an axis or a vector.
  GeoDocument* doc = Document();
  if (!doc || !cause) return;
  doc->BeginEdit();
  // The transformation becomes a figure of the store first, and the selection is transformed
  // through it. If it cannot be added the selection stays as it was, and the edit is closed all
  // the same.
  if (GeoFigure* t = doc->Store().AddTransformation(cause, type, value)) doc->TransformSelection(t, cause);
  doc->EndEdit();
  NotifyDocument();
  Activate();
  Refresh();
}

void GeoWindow::ApplyDilation(GeoFigure* centre, const DecimalNumber& factor) { ApplyTransformation(centre, 25, factor); }

void GeoWindow::ApplyRotation(GeoFigure* centre, const DecimalNumber& angle) { ApplyTransformation(centre, 24, angle); }

// The axis alone fixes the reflection, so the value is just a default number; the translation by a
// vector does the same.
void GeoWindow::ReflectInAxis(GeoFigure* line) { ApplyTransformation(line, 23, DecimalNumber()); }

void GeoWindow::TranslateByVector(GeoFigure* vector) {
  modalStep = 0;
  ApplyTransformation(vector, 22, DecimalNumber());
}

void GeoWindow::ShowDragDistance(int32_t dx, int32_t dy) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return;
  const GeoPoint v = PixelOffset(dx, dy);
  GeoMeasure* m = doc->CurrentMeasure().Get();
  if (m && m->TypeCode() == 7 && m->Figure(0)) {
    // For a measured point the status shows where it would land, not how far it moves: from (1,
    // 2), 20 pixels to the right at 10 to a unit gives (3, 2), which is then snapped.
    const GeoPoint moved = doc->Snap(GeoPointAdd(m->Figure(0)->GetPosition(), v), HalfPixel());
    ShowStatus(moved.ToText().Text());
    return;
  }
  MbString text("d:");
  text.Append(doc->Snap(v, HalfPixel()).ToText());
  ShowStatus(text.Text());
}

GeoFigure* GeoWindow::CreateAttachedAngle(const GeoPoint& p) {
  GeoDocument* doc = Document();
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  // The current measurement stands in for a look at the selection: only types 16 and 17 are
  // accepted, and no document or no measurement ends in the same hint.
  if (!m || (m->TypeCode() != 16 && m->TypeCode() != 17)) {
    ShowStatus("Need 2 lines selected");
    return nullptr;
  }
  GeoFigure* mark = doc->CreateAttachedAngle(p);
  Refresh();
  NotifyDocument();
  return mark;
}

// Goes down the canvas row by row and returns the start of the first row free of boxes. With every
// row taken, or with no document, it falls back to the top row.
GeoPoint GeoWindow::FindLabelSpot() {
  GeoDocument* doc = Document();
  GeoViewTransform* view = canvas_->Transform();
  const UiRect& c = canvas_->clientRect;
  const UiPoint start{UiClamp16(c.left + 2 + 30), UiClamp16(c.top + 2)};
  int w = 0, h = 0;
  canvas_->TextExtent("X", &w, &h);
  if (h < 1) h = 1;
  // A row is the text height plus 2 pixels: a canvas 120 pixels high with text 10 high has 10
  // rows. The height was raised to at least 1 above.
  const int rows = (c.bottom - c.top + 1) / (h + 2);
  for (int row = 0; doc && row < rows; ++row) {
    const int top = start.y + row * (h + 2);
    // The band covers the full width of the canvas, so a box anywhere in the row blocks it, not
    // only one at the place of the label.
    const GeoRect band = view->RectFromScreen(UiRect::Of(c.left, top, c.right, top + h));
    bool taken = false;
    GeoFigureList& figures = doc->Figures();
    for (GeoFigure* f = figures.First(); f && !taken; f = figures.Next()) {
      const uint32_t code = f->TypeCode();
      // Only visible figures of these four types block a row; others may run through it.
      if (!f->IsVisible() || (code != 15 && code != 57 && code != 58 && code != 59)) continue;
      taken = f->HitTest(band, 0) != 0;
    }
    if (!taken) return view->PointFromScreen(UiPoint{start.x, UiClamp16(top)});
  }
  return view->PointFromScreen(start);
}

// Latches the face of one button and releases the others, so that at most one looks pressed. A
// button number outside 0 to 3 releases them all.
void GeoWindow::SelectToolButton(int button, int item) {
  for (int i = 0; i < 4; ++i) {
    if (!toolButtons_[i]) continue;
    if (i == button) {
      toolButtons_[i]->SetSelection(item);
      if (toolButtons_[i]->Face()) toolButtons_[i]->Face()->SetLatched(true);
    } else if (toolButtons_[i]->Face()) {
      toolButtons_[i]->Face()->SetLatched(false);
    }
  }
}

void GeoWindow::FocusMeasureBox() {
  GeoDocument* doc = Document();
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  // Views other than these two leave the focus where it is.
  if (m && measureBox_ && (m->View() == 2068 || m->View() == 2073)) UiSetFocus(measureBox_);
  // An expression is typed with the names of the values in view.
  if (m && m->View() == 2068 && panel_ && (panel_->status & kUiVisible) && panel_->id == 2068) ShowValuePanels();
}

// ---- hover, points and drag data for the tools ---------------------------------------------

void GeoWindow::ResetHover() {
  // The marks are taken back while the references still lead to them. Emptying those afterwards
  // means that a later ClearHover() has nothing to draw.
  ClearHover();
  hoverFigure_ = ShortRef();
  hoverPartner_ = ShortRef();
  hoverKind_ = 0;
}

// The reverse of CanvasToModel(): the transform answers in screen pixels, and the canvas corner is
// taken off.
UiPoint GeoWindow::ModelToCanvas(const GeoPoint& p) const {
  const UiPoint s = canvas_->Transform()->PointToScreen(p);
  return UiPoint{UiClamp16(s.x - canvas_->clientRect.left), UiClamp16(s.y - canvas_->clientRect.top)};
}

void GeoWindow::MakeDragData(ClipItem** slot) {
  GeoDocument* doc = Document();
  if (!slot || !doc) return;
  // The slot is written only when there is something to copy, so whoever passes it should have set
  // it to null.
  if (GeoClipData* data = doc->CopySelection()) *slot = data;
}

// Asks the object that owns the input for its data. The caller owns the returned item and must
// delete it; null means that nothing is on offer.
ClipItem* GeoWindow::RequestDragData() {
  ObjectManager* om = UiGetObjectManager();
  UiObject* source = om ? om->TopInputOwner() : nullptr;
  // The window's own objects offer nothing to drop here but the measure
  // box's value.
  if (!source || source == canvas_ || (source != measureBox_ && IsAncestorOf(source))) return nullptr;
  ClipItem* item = nullptr;
  UiMessage ask;
  ask.type = 3854;
  ask.target = source;
  ask.source = this;
  // The source writes its item through this pointer to a local variable, so it has to answer
  // within the Message() call.
  ask.SetPointer(&item);
  source->Message(ask);
  return item;
}

bool GeoWindow::HasDragData() {
  // The source builds its data just for this question and the item is deleted again; AcceptDrop()
  // asks for a new one.
  ClipItem* item = RequestDragData();
  delete item;
  return item != nullptr;
}

// Figures of another geometry document are pasted where the pen let go of
// them; a variable becomes a box of its value named after it, the measure
// box's value a measurement of the current kind there; an expression or a
// text becomes the figures it describes, or a box there.
void GeoWindow::AcceptDrop(UiPoint canvasPoint) {
  GeoDocument* doc = Document();
  // Owned by this function until the delete at the end; the casts below only look at it under
  // other types.
  ClipItem* item = RequestDragData();
  auto* data = dynamic_cast<GeoClipData*>(item);
  const GeoPoint at = CanvasToModel(canvasPoint);
  bool pasted = false;
  if (auto* variable = dynamic_cast<ClipVariableItem*>(item); doc && variable) {
    doc->Figures().SelectAll(false);
    pasted = doc->CreateVariableFigure(variable->Folder(), variable->Name(), at) != nullptr;
    if (pasted) doc->EndEdit();
  } else if (auto* value = dynamic_cast<GeoMeasureValueItem*>(item); doc && value && value->Box() == measureBox_) {
    // This way leaves pasted false, so ShowPasted() does not run after the measurement is added.
    if (GeoMeasure* m = doc->CurrentMeasure().Get()) AddMeasurement(m->View(), false, &at);
  } else if (doc && data && data->Figures() && data->Figures()->Count() > 0) {
    doc->Figures().SelectAll(false);
    GeoRect box;
    GeoPoint offset;
    offset.SetXY(DecimalNumber(0), DecimalNumber(0));
    if (data->Figures()->Bounds(&box, false, 0)) {
      GeoPoint low, high;
      low.SetXY(box.xmin, box.ymin);
      high.SetXY(box.xmax, box.ymax);
      // Brings the middle of the figures' bounds to the drop point: a box from (0, 0) to (4, 2)
      // dropped at (10, 5) moves by (8, 4). Without bounds the offset stays zero and the figures
      // keep their coordinates.
      offset = GeoPointSubtract(at, GeoPointMidpoint(low, high));
    }
    doc->PasteFigures(*data->Figures(), true, offset);
    pasted = true;
  } else if (doc && item && !data) {
    // Only items that are not geometry data get here; geometry data without figures matches no
    // branch and pastes nothing.
    doc->Figures().SelectAll(false);
    doc->PasteClipAt(item, at);
    pasted = true;
  }
  if (pasted) ShowPasted();
  delete item;
  // Sent whatever the outcome, also when there was no item or nothing was pasted.
  PostDropDone();
}
