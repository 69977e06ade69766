// The geometry window as the measurements' host (the error box, the
// intersection after a tangency, the editors of the action views), the value
// panels that show the names and values of the boxes while an expression is
// edited, and the duplicate at a tap.
#include <algorithm>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "apps/geometry/tools/geo_dialogs.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/geometry/window/geo_window.h"
#include "apps/geometry/window/geo_window_hooks.h"
#include "math2d/nodes/text_node.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

constexpr int kMsgError = 340;
constexpr int kMsgDomain = 349;
constexpr int kMsgInvalidFunction = 1667;
// Digits of the values the panels show.
constexpr int kPanelDigits = 6;

MbString Joined(const MbString& caption, const MbString& value) {
  MbString text = caption;
  text.AppendCStr(": ");
  text.Append(value);
  return text;
}

MbString WithLetter(const MbString& text, const char* letter) {
  MbString out = text;
  out.AppendCStr(letter);
  return out;
}

// The curve's parameter range where it has one to check.
bool RangeUsable(const GeoFigure* curve) {
  if (const auto* polar = dynamic_cast<const GeoPolarFigure*>(curve)) return polar->ThetaRange().IsUsable();
  if (const auto* parametric = dynamic_cast<const GeoParametricFigure*>(curve))
    return parametric->ParamRange().IsUsable();
  // A curve of another kind has no range to test, so it passes here and is left to the definition
  // check in EditCurveDefinition().
  return true;
}

}  // namespace

// ---- the value panel -------------------------------------------------------------------------

GeoMeasurePanel::GeoMeasurePanel(UiPoint at, GeoWindow* window, const MbString& caption, const MbString& value)
    : UiPrompt(at.x, at.y, Joined(caption, value).Text(), kId, kUiCtlEnabled | kUiCtlCopyText),
      window_(window),
      caption_(caption),
      value_(value) {
  // The panel cannot hold the focus itself; SendSignal() gives it to the measure box instead.
  RemoveStatus(kUiCanFocus);
  AddStatus(0x1000 | kUiNonClient);
}

// Moves the focus to the measure box before the base class handles the signal. Without a window,
// or with the box missing or hidden, the signal is dropped.
void GeoMeasurePanel::SendSignal(int n) {
  GeoMeasureField* box = window_ ? window_->MeasureBox() : nullptr;
  if (!box || !(box->status & kUiVisible)) return;
  UiSetFocus(box);
  UiPrompt::SendSignal(n);
}

// Builds the panel with its left edge at the point. For right alignment it is then moved left by
// its own width, which is known only once it exists. The caller still has to add it to the canvas.
GeoMeasurePanel* GeoWindow::CreateMeasurePanel(UiPoint at, const MbString& caption, const MbString& value,
                                               bool rightAlign) {
  auto* panel = new GeoMeasurePanel(at, this, caption, value);
  if (rightAlign) {
    const int w = panel->realRect.Width();
    // The cap keeps the left edge from going below -0x7FFF: at x = -32760 a panel 40 wide moves by
    // 7 only.
    panel->MoveBy(-std::min(w, at.x + 0x7FFF), 0);
  }
  return panel;
}

// Call this before the panel joins transientMarks_; a panel already listed would overlap itself
// and be pushed down by its own height at each step.
void GeoWindow::KeepPanelApart(UiObject* panel) const {
  // Inside the canvas from its left edge, so that no letter is cut there; and below every
  // panel it would cover (boxes close together, a point's two rows), so that no two values
  // are printed over each other. Each step down passes one panel: as many steps as panels.
  const UiRect& area = canvas_->clientRect;
  if (panel->realRect.left < area.left) panel->MoveBy(area.left - panel->realRect.left, 0);
  for (size_t step = 0; step <= transientMarks_.size(); ++step) {
    const UiObject* under = nullptr;
    for (const UiObject* other : transientMarks_) {
      const UiRect& a = panel->realRect;
      const UiRect& b = other->realRect;
      if (std::min(a.right, b.right) > std::max(a.left, b.left) &&
          std::min(a.bottom, b.bottom) > std::max(a.top, b.top)) {
        under = other;
        break;
      }
    }
    if (!under) return;
    // The new top equals the covered panel's bottom, which the strict comparisons above no longer
    // count as an overlap: a panel with its top at 12 over one that ends at 20 moves down by 8.
    panel->MoveBy(0, under->realRect.bottom - panel->realRect.top);
  }
}

// Rebuilds the panels from nothing at each call: the old marks go, the visible boxes are
// collected, each gets its panels, and the drawing comes last when all of them have their places.
void GeoWindow::ShowValuePanels() {
  ClearTransientMarks();
  GeoDocument* doc = Document();
  if (!canvas_ || !doc) return;
  // The panel positions computed below hold for this view rectangle.
  lastViewRect_ = canvas_->ViewRect();
  GeoFigureList& figures = doc->Figures();
  std::vector<GeoFigure*> boxes;
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) {
    if (f->IsVisible() && (f->TypeCode() == 57 || f->TypeCode() == 15)) boxes.push_back(f);
  }
  for (GeoFigure* f : boxes) {
    const UiPoint p = ModelToCanvas(f->GetPosition());
    // ModelToCanvas() counts from the canvas corner while panels are placed in screen coordinates,
    // so the corner is added. The sum is clamped before the cast, which would otherwise wrap a box
    // far outside the view round to the other side.
    const UiPoint at{static_cast<int16_t>(std::clamp(p.x + canvas_->clientRect.left - 2, -0x7FFF, 0x7FFF)),
                     static_cast<int16_t>(std::clamp(p.y + canvas_->clientRect.top, -0x7FFF, 0x7FFF))};
    const MbString name = f->GetLabel();
    std::vector<GeoMeasurePanel*> made;
    if (f->TypeCode() == 15) {
      auto* box = static_cast<GeoExpressionBox*>(f);
      // The shown text is read only after this, so that the panel gives the current value.
      box->Evaluate();
      MbString value = box->GetShownText();
      const MbString caption = box->GetText();
      // The shown text can begin with the box's own text, which is cut off here: with the text
      // "k=" and "k=5" shown, the panel gets "5" after the name.
      if (!caption.IsEmpty() && value.Left(caption.ByteLength()) == caption) value = value.Mid(caption.ByteLength());
      made.push_back(CreateMeasurePanel(at, name, value, true));
    } else {
      auto* box = dynamic_cast<GeoMeasureBox*>(f);
      GeoMeasure* m = box ? box->Measurement() : nullptr;
      // A measure box that hides its name gets no panel. One that is neither numeric nor
      // point-valued passes this test but leaves the list empty.
      if (!m || !box->ShowsName()) continue;
      if (m->IsNumeric()) {
        made.push_back(CreateMeasurePanel(at, name, GeoMeasureNumberText(m->Value(m->View()), kPanelDigits), true));
      } else if (m->IsPointValued()) {
        const GeoPoint v = m->PointValue();
        GeoMeasurePanel* y =
            CreateMeasurePanel(at, WithLetter(name, "Y"), GeoMeasureNumberText(v.y, kPanelDigits), true);
        made.push_back(y);
        // The row height comes from the finished Y panel, and the added pixel leaves a gap before
        // the X row.
        const int rowHeight = y->realRect.Height() + 1;
        const UiPoint below{at.x, static_cast<int16_t>(std::min(at.y + rowHeight, 0x7FFF))};
        made.push_back(
            CreateMeasurePanel(below, WithLetter(name, "X"), GeoMeasureNumberText(v.x, kPanelDigits), true));
      }
    }
    // Each panel is moved clear of those placed earlier and only then listed, so a point's X row
    // also gives way to its Y row.
    for (GeoMeasurePanel* panel : made) {
      KeepPanelApart(panel);
      canvas_->Add(panel, false);
      transientMarks_.push_back(panel);
    }
  }
  if (UiScreen* s = UiGetScreen(); s && (canvas_->status & kUiVisible) && parent) {
    for (UiObject* panel : transientMarks_) {
      s->Invalidate(panel->realRect);
      panel->Draw();
    }
  }
}

// ---- the measurements' host ------------------------------------------------------------------

void GeoWindow::ShowError(const MbString& text) {
  SysMessageBox box;
  box.title = MsgGetText(kMsgError);
  box.text = text.Text();
  box.style = kSysBoxStyleError;
  // Both flags are saved because the box is modal: modalStep returns to its earlier value, not to
  // 0, so an outer modal step goes on.
  const uint8_t skip = skipRefreshOnFocus, modal = modalStep;
  modalStep = 1;
  SysShowMessageBox(box);
  modalStep = modal;
  // Set again if it was set before, so that focus changes during the box do not use it up.
  if (skip) skipRefreshOnFocus = 1;
}

// The Intersection command works on the selection: the two figures become
// the selection first unless they are it already.
void GeoWindow::ConstructIntersection(GeoFigure* first, GeoFigure* second) {
  GeoDocument* doc = Document();
  if (!doc || !first || !second) return;
  GeoMeasure* m = doc->CurrentMeasure().Get();
  // The order counts: the same two figures the other way round are not taken as current and are
  // selected anew.
  const bool current = m && m->Figure(0) == first && m->Figure(1) == second;
  if (!current) {
    doc->SelectAll(false);
    first->SetAttributeBits(kGeoAttrSelected, true);
    second->SetAttributeBits(kGeoAttrSelected, true);
    // Brings the current measurement in line with the new selection before Intersection() runs.
    doc->RefreshMeasurement();
  }
  Intersection();
}

// The hook returns a changed copy, and the curve is touched only after that copy has passed each
// check, so a refused edit leaves it as it was. False with an empty message means there is nothing
// to report, as after a cancelled dialog.
bool GeoWindow::EditCurveDefinition(GeoFigure* curve, MbString* message) {
  if (message) *message = MbString();
  GeoDocument* doc = Document();
  if (!doc || !curve) return false;
  SysBeginBusy();
  const uint8_t modal = modalStep;
  modalStep = 1;
  GeoFigure* edited = DiffEqFunctionEdit(curve, false);
  modalStep = modal;
  if (!edited) return false;
  // Holds the copy until the function returns, whichever way it leaves.
  const ShortRef drop(edited);
  auto* graph = dynamic_cast<GeoGraphFigure*>(edited);
  // Tested before the definition, so that a bad parameter range is reported as a domain error and
  // not as an invalid function.
  if (!RangeUsable(edited)) {
    if (message) *message = MbString(MsgGetText(kMsgDomain));
    return false;
  }
  // The copy must still be of the curve's own type, since its geometry goes into the existing
  // figure.
  if (!graph || !edited->IsDefined() || !graph->IsDefinitionValid() || edited->TypeCode() != curve->TypeCode()) {
    if (message) *message = MbString(MsgGetText(kMsgInvalidFunction));
    return false;
  }
  doc->Store().Commit();
  curve->CopyGeometryFrom(edited);
  curve->SetChanged(1);
  // Curve and store are both marked before Update(), and the document's views and the canvas
  // follow once the store is up to date.
  curve->MarkDirty();
  doc->Store().MarkDirty();
  doc->Store().Update();
  NotifyDocument();
  Refresh();
  return true;
}

// True means that the figure is a text box in a document, not that its text changed: a cancelled
// dialog also ends in the refresh and in true.
bool GeoWindow::EditMathText(GeoFigure* figure) {
  auto* box = dynamic_cast<GeoMathTextBox*>(figure);
  GeoDocument* doc = Document();
  if (!box || !doc) return false;
  MbString text = box->ContentText();
  if (TextDialog(&text)) {
    // Blank text leaves the old content in place, and so does a failed allocation.
    if (!GeoIsBlankText(text)) {
      if (auto* node = new (std::nothrow) TextNode(text)) {
        // Keeps a reference to the new node for the length of the SetContent() call.
        const NodeRef content(node);
        box->SetContent(content.Get());
      }
    }
    box->SetChanged(1);
  }
  NotifyDocument();
  Refresh();
  UpdateReadout(false);
  return true;
}

// The dialog works on a local record, and out is written only after OK (1002), so a cancelled edit
// leaves the caller's value alone.
bool GeoWindow::EditTransform(GeoFigure* transform, GeoTransform* out) {
  GeoTransform t;
  if (!transform || !out || !transform->TransformRecord(&t)) return false;
  if (TransformDialog(&t, false) != 1002) return false;
  *out = t;
  return true;
}

// ---- paste and duplicate ---------------------------------------------------------------------

// The new figures are the selection: its measurement, the bar and the canvas
// show them, and the document's views are told.
void GeoWindow::ShowPasted() {
  if (GeoDocument* doc = Document()) doc->RefreshMeasurement();
  RefreshPanel();
  UpdateReadout(false);
  Refresh();
  NotifyDocument();
}

// Needs the canvas, through which the point and the half pixel are turned into model units.
void GeoWindow::DuplicateAt(UiPoint canvasPoint) {
  GeoDocument* doc = Document();
  if (!doc) return;
  doc->DuplicateAt(CanvasToModel(canvasPoint), HalfPixel());
  ShowPasted();
  Activate();
}
