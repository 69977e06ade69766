// The selecting, dragging, picking and drop tools of the geometry window.
#include <cstdlib>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/tools/geo_dialogs.h"
#include "apps/geometry/tools/geo_pen_tools.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/geometry/window/geo_window.h"
#include "apps/geometry/math/geo_angle.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

// Turns pen events on the geometry canvas into selecting, dragging, moving, one-shot picks and
// drops. A select tool whose pick succeeds hands the stroke to a drag or move tool through the
// canvas's pending tool, and that tool brings a select tool back when it finishes. The pick tools
// take one figure under a narrowed hit mask, run their transformation and then give way to the
// toolbar's current tool. Frames are drawn by XOR, so a flag beside each one records whether it is
// on the screen, and drawing and erasing must alternate.
constexpr int kMsgDilationPrompt = 1384;
constexpr int kMsgRotationPrompt = 1383;
constexpr int kMsgVectorPrompt = 1382;
constexpr int kMsgAxisPrompt = 1386;
constexpr int kMsgCurvePrompt = 1385;
constexpr int kMsgDilation = 1166;
constexpr int kMsgScale = 1381;
constexpr int kMsgRotation = 1192;
constexpr int kMsgAngle = 230;
// MaskedPick puts this value back after its own narrower mask. Its nine low bits include the bits
// of all the pick tools' masks: 2, 12, 48 and 64.
constexpr int32_t kNormalPickMask = 0x1FF;

// The cast is unchecked, so just figures may be stored in the references passed here. Callers test
// the result for null to learn that a reference was cleared.
GeoFigure* AsFigure(const ShortRef& ref) { return static_cast<GeoFigure*>(ref.Get()); }

// A typed factor or angle the transformation takes: finite, below 1e7 in
// magnitude and not within 1e-10 of zero.
bool UsableAmount(const DecimalNumber& x) { return x.IsBelowLimit() && !DecIsNearZero(x); }

// The centre of a dilation or rotation: the picked figure, else a new point.
GeoFigure* CentreFor(GeoWindow* window, UiPoint p, GeoFigure* picked) {
  // BeginEdit is called here just for an existing centre. Without one, the result of CreatePointAt
  // goes back as it is, and both callers test it for null before applying anything.
  if (picked) {
    window->BeginEdit();
    return picked;
  }
  return window->CreatePointAt(p, false);
}

}  // namespace

// ---- the base -----------------------------------------------------------------------

GeoCanvas* GeoCommandTool::Canvas() const { return dynamic_cast<GeoCanvas*>(Pane()); }

// Drawing lands only where the screen was told to expect it, so the
// rectangle is announced first; not inside the pane's repaint, which
// announced what it draws afresh.
void GeoCommandTool::XorRect(ToolPane* pane, const UiRect& onScreen, int width) {
  UiScreen* screen = UiGetScreen();
  if (!pane || !screen) return;
  if (!pane->PaintingOverlay()) screen->Invalidate(onScreen);
  screen->BeginDraw(pane);
  // Under XOR the same call made again restores the pixels, so a frame must be erased with exactly
  // the rectangle and width it was drawn with.
  screen->Rectangle(pane, onScreen, Brush{1, 0, 0}, width, kUiXor);
  screen->EndDraw();
}

// Takes a rectangle relative to the pane's client area and shifts it to the screen: with the
// client corner at (100, 50), a left top of (10, 20) becomes (110, 70).
void GeoCommandTool::XorClientRect(ToolPane* pane, const UiRect& rect) {
  if (!pane) return;
  UiRect onScreen = rect;
  onScreen.Offset(pane->clientRect.left, pane->clientRect.top);
  XorRect(pane, onScreen, 1);
}

void GeoCommandTool::XorFrame(const UiRect& rect) const { XorClientRect(Pane(), rect); }

// ---- select -----------------------------------------------------------------------------

void GeoSelectTool::CopySelect(const GeoSelectTool& other) {
  SetPane(other.Pane());
  // The rectangle and its shown flag travel together, so the copy can erase a frame that the
  // original put on the screen.
  bounds_ = other.bounds_;
  boundsShown_ = other.boundsShown_;
  step_ = other.step_;
  mode_ = other.mode_;
  last_ = other.last_;
}

// Allows one pixel on each axis: from (10, 10), (11, 9) is small and (12, 10) is not. Callers
// leave last_ alone after a small move, so a slow drift adds up until it counts.
bool GeoSelectTool::SmallMove(UiPoint p) const { return std::abs(p.x - last_.x) <= 1 && std::abs(p.y - last_.y) <= 1; }

// The caller owns the returned tool until it passes it to SetPendingTool. With drawNow false the
// frame stays off until the drag tool gets its own pen-down.
GeoDragTool* GeoSelectTool::MakeDragTool(bool drawNow) {
  UiRect box;
  Window()->SelectionBounds(&box);
  GeoDragTool* tool = mode_ == 1 ? new GeoMoveTool(Window(), box, false) : new GeoDragTool(Window(), box, false);
  tool->SetPane(Pane());
  if (drawNow) tool->ShowBounds();
  return tool;
}

void GeoSelectTool::PenDown(const PaneEvent& e) {
  if (step_ != 0) return;
  GeoWindow* w = Window();
  w->ClearStatus();
  step_ = 1;
  w->SetPenHolder(true);
  w->ResetHover();
  last_ = e.Point();
  GeoFigure* figure = nullptr;
  // On a miss step_ stays 1, so the stroke goes on in this tool and PenMove keeps looking for a
  // hit.
  if (!w->PickFigure(e.Point(), false, &figure)) return;
  GeoCanvas* canvas = Canvas();
  if (!canvas) return;
  canvas->SetPendingTool(MakeDragTool(true));
  // The drag tool takes this pen-down as its first input; this tool lives
  // until the canvas's call into it returns.
  canvas->Dispatch(e);
  w->ClearTransientMarks();
}

void GeoSelectTool::PenMove(const PaneEvent& e) {
  if (step_ == 0 || SmallMove(e.Point())) return;
  last_ = e.Point();
  GeoFigure* figure = nullptr;
  if (Window()->PickFigure(e.Point(), false, &figure)) {
    if (!boundsShown_) {
      // The bounds are taken once, when the frame goes up, and kept for erasing; asking again
      // later could give another rectangle and leave the old frame behind.
      Window()->SelectionBounds(&bounds_);
      XorFrame(bounds_);
      boundsShown_ = 1;
    }
  } else if (boundsShown_) {
    XorFrame(bounds_);
    boundsShown_ = 0;
  }
}

void GeoSelectTool::PenUp(const PaneEvent& e) {
  if (step_ == 0) return;
  step_ = 0;
  if (boundsShown_) {
    XorFrame(bounds_);
    boundsShown_ = 0;
  }
  GeoWindow* w = Window();
  GeoFigure* figure = nullptr;
  if (w->PickFigure(e.Point(), true, &figure)) {
    if (GeoCanvas* canvas = Canvas()) {
      GeoDragTool* drag = MakeDragTool(false);
      // The armed tool waits for the next stroke. If that stroke ends where it began,
      // GeoDragTool::PenUp replays it as a tap for the tool that follows.
      drag->ArmByTap();
      canvas->SetPendingTool(drag);
    }
  }
  UiPostRedraw(w);
  w->UpdateMeasureText();
}

// Crossing the canvas edge in either direction ends the stroke as a pen-up at that point. The
// qualified name keeps an override in a derived tool from being called, and with no stroke open
// PenUp returns at once.
void GeoSelectTool::PenEnter(uint32_t point) { GeoSelectTool::PenUp(PaneEvent{kPanePenUp, 0, point}); }

void GeoSelectTool::PenLeave(uint32_t point) { GeoSelectTool::PenUp(PaneEvent{kPanePenUp, 0, point}); }

void GeoSelectTool::QueryDragData(ClipItem** slot) {
  // Drag data is offered just during a stroke and while the window holds the pen; otherwise the
  // slot is left untouched.
  if (step_ != 0 && Window()->IsPenHolder()) Window()->MakeDragData(slot);
}

PenTool* GeoSelectTool::Clone() const {
  auto* copy = new GeoSelectTool(Window(), mode_);
  copy->CopySelect(*this);
  return copy;
}

// ---- toggle select ------------------------------------------------------------------------

// Over a selected figure: the figure to deselect (highlighted); elsewhere the
// figure under the pen, if any, is the one to select.
void GeoToggleSelectTool::Consider(GeoFigure* figure, bool selected) {
  GeoWindow* w = Window();
  GeoFigure* previous = AsFigure(deselect_);
  if (selected) {
    // Going from selected figure A to selected figure B turns A's highlight off and B's on.
    // Staying on A draws nothing, so a highlight is not drawn twice.
    if (previous && previous != figure) w->DrawHighlight(previous, 0);
    if (previous != figure) w->DrawHighlight(figure, 1);
    deselect_ = ShortRef(figure);
    // At most one of deselect_ and select_ is set at a time; each branch clears the other one.
    select_ = ShortRef();
    return;
  }
  if (previous) w->DrawHighlight(previous, 0);
  deselect_ = ShortRef();
  select_ = ShortRef(figure);
}

void GeoToggleSelectTool::PenDown(const PaneEvent& e) {
  if (step_ != 0) return;
  GeoWindow* w = Window();
  w->ClearStatus();
  step_ = 1;
  w->ResetHover();
  last_ = e.Point();
  GeoFigure* figure = nullptr;
  const bool selected = w->PickFigure(e.Point(), false, &figure);
  Consider(figure, selected);
}

void GeoToggleSelectTool::PenMove(const PaneEvent& e) {
  if (step_ == 0 || SmallMove(e.Point())) return;
  last_ = e.Point();
  GeoFigure* figure = nullptr;
  const bool selected = Window()->PickFigure(e.Point(), false, &figure);
  Consider(figure, selected);
}

// The pen-up point is not picked again: what the last Consider call stored decides which figure is
// toggled.
void GeoToggleSelectTool::PenUp(const PaneEvent&) {
  if (step_ == 0) return;
  step_ = 0;
  GeoFigure* off = AsFigure(deselect_);
  GeoFigure* on = AsFigure(select_);
  // Both references are cleared before the work, so the early return below also leaves the tool
  // ready for a new stroke.
  deselect_ = ShortRef();
  select_ = ShortRef();
  GeoWindow* w = Window();
  GeoDocument* doc = w->Document();
  if (off) {
    off->SetAttributeBits(kGeoAttrSelected, false);
  } else if (on) {
    on->SetAttributeBits(kGeoAttrSelected, true);
  } else {
    return;
  }
  if (doc) doc->RefreshMeasurement();
  w->Refresh();
  w->RefreshPanel();
  w->UpdateReadout(false);
  w->UpdateMeasureText();
}

// Off the canvas the pen is over no figure, so the gesture ends toggling nothing; the figure it
// highlighted is taken back now, while its marks are still on the screen as drawn.
void GeoToggleSelectTool::EndOffCanvas(uint32_t point) {
  // This must come before PenUp: it empties both references, so PenUp closes the step and returns
  // without changing a selection.
  if (step_ != 0) Consider(nullptr, false);
  PenUp(PaneEvent{kPanePenUp, 0, point});
}

void GeoToggleSelectTool::PenEnter(uint32_t point) { EndOffCanvas(point); }

void GeoToggleSelectTool::PenLeave(uint32_t point) { EndOffCanvas(point); }

PenTool* GeoToggleSelectTool::Clone() const {
  auto* copy = new GeoToggleSelectTool(Window());
  copy->CopySelect(*this);
  copy->deselect_ = deselect_;
  copy->select_ = select_;
  return copy;
}

// ---- drag and move ---------------------------------------------------------------------------

void GeoDragTool::CopyDrag(const GeoDragTool& other) {
  SetPane(other.Pane());
  down_ = other.down_;
  start_ = other.start_;
  current_ = other.current_;
  end_ = other.end_;
  bounds_ = other.bounds_;
  shown_ = other.shown_;
  finished_ = other.finished_;
  armed_ = other.armed_;
}

// HideBounds and ShowBounds are the pair that keeps shown_ in step with the screen; a repeated
// call to either does nothing, where a second XOR would undo the first.
void GeoDragTool::HideBounds() {
  if (!shown_) return;
  XorFrame(bounds_);
  shown_ = 0;
}

void GeoDragTool::ShowBounds() {
  if (shown_) return;
  XorFrame(bounds_);
  shown_ = 1;
}

void GeoDragTool::PenDown(const PaneEvent& e) {
  down_ = 1;
  // All three points start equal, so a stroke without movement has distance zero. ShowBounds does
  // nothing if MakeDragTool has already drawn the frame.
  start_ = current_ = end_ = e.Point();
  ShowBounds();
}

void GeoDragTool::PenMove(const PaneEvent& e) {
  if (!down_) return;
  end_ = e.Point();
  if (end_.x != current_.x || end_.y != current_.y) {
    // The frame is erased at its old place before bounds_ changes, then drawn at the new one. The
    // shift is the step since the last event: from (10, 10) to (13, 9) it is (3, -1).
    HideBounds();
    bounds_.OffsetClamped(end_.x - current_.x, end_.y - current_.y);
    ShowBounds();
    current_ = end_;
  }
  // The distance shown counts from the start of the stroke, not from the previous event.
  Window()->ShowDragDistance(end_.x - start_.x, end_.y - start_.y);
}

void GeoDragTool::PenUp(const PaneEvent& e) {
  if (!down_) return;
  down_ = 0;
  HideBounds();
  end_ = e.Point();
  const bool still = end_.x == start_.x && end_.y == start_.y;
  // The canvas is fetched before Finish, which selects another tool. The replayed events go
  // through the canvas and so reach the tool installed by then.
  GeoCanvas* canvas = Canvas();
  Finish();
  // A tap after a tap: without the replay every second tap of a user selecting figures one
  // after another would be lost to a drag of no distance.
  if (armed_ && still && canvas) {
    // The pen-down is built from the pen-up's own detail, so both halves of the replayed tap fall
    // on the same point.
    canvas->Dispatch(PaneEvent{kPanePenDown, 0, e.detail});
    canvas->Dispatch(e);
  }
}

void GeoDragTool::Finish() {
  GeoWindow* w = Window();
  // A stroke that ends where it started skips DragSelection, so a plain tap moves nothing.
  if (end_.x != start_.x || end_.y != start_.y) w->DragSelection(start_, end_);
  w->UpdateMeasureText();
  w->SelectToolById(w->ToolButtonId());
  UiObject* panel = w->Panel();
  if (panel && (panel->status & kUiVisible) && panel->id == 2068) {
    w->ShowValuePanels();
  } else {
    w->ClearTransientMarks();
  }
}

// A drag out of the window: the selection goes with the pen; the next tool
// is a select tool still in its stroke.
void GeoDragTool::PenLeave(uint32_t) {
  if (!down_ || finished_) return;
  HideBounds();
  auto* next = new GeoSelectTool(Window(), 0);
  // The new tool sees no pen-down of its own; step 1 makes it accept the moves and the pen-up that
  // follow.
  next->SetStep(1);
  if (GeoCanvas* canvas = Canvas()) {
    canvas->SetPendingTool(next);
  } else {
    // SetPendingTool was not reached, so the tool still belongs to this method.
    delete next;
  }
  // Keeps a second leave from installing another tool, and lets QueryDragData hand out the
  // selection from now on.
  finished_ = 1;
  Window()->UpdateMeasureText();
}

void GeoDragTool::QueryDragData(ClipItem** slot) {
  if (finished_) Window()->MakeDragData(slot);
}

PenTool* GeoDragTool::Clone() const {
  auto* copy = new GeoDragTool(Window(), bounds_, false);
  copy->CopyDrag(*this);
  return copy;
}

// Unlike the plain drag tool, leaving the canvas gives the move up: the frame goes and the select
// tool returns without MoveSelectionBy being called.
void GeoMoveTool::PenLeave(uint32_t) {
  HideBounds();
  Window()->SelectToolById(2113);
}

// After one move the mode-0 select tool is current (SelectToolById installs
// it for every command but 2112): the second mode does not persist.
void GeoMoveTool::Finish() {
  GeoWindow* w = Window();
  // The whole shift is applied once at the end: from (10, 10) to (25, 4) the selection moves by
  // (15, -6).
  if (end_.x != start_.x || end_.y != start_.y) w->MoveSelectionBy(end_.x - start_.x, end_.y - start_.y);
  w->SelectToolById(2113);
  finished_ = 0;
}

PenTool* GeoMoveTool::Clone() const {
  auto* copy = new GeoMoveTool(Window(), bounds_, false);
  copy->CopyDrag(*this);
  return copy;
}

// ---- pick tools ---------------------------------------------------------------------------------

bool GeoPickTool::MaskedPick(UiPoint p, GeoFigure** out) {
  // The hit mask is kept in the window, so it has to be put back straight after the pick or later
  // picks by other tools would stay narrowed.
  GeoWindow* w = Window();
  w->SetHitMask(mask_);
  const bool selected = w->PickFigure(p, false, out);
  w->SetHitMask(kNormalPickMask);
  return selected;
}

void GeoPickTool::PenDown(const PaneEvent& e) {
  if (pick_) return;
  pick_ = 1;
  Window()->ResetHover();
  GeoFigure* figure = nullptr;
  // The result is dropped here and in PenMove; the figure that counts is the one picked at pen-up.
  MaskedPick(e.Point(), &figure);
}

void GeoPickTool::PenMove(const PaneEvent& e) {
  if (!pick_) return;
  GeoFigure* figure = nullptr;
  MaskedPick(e.Point(), &figure);
}

void GeoPickTool::PenUp(const PaneEvent& e) {
  if (!pick_) return;
  // Cleared before Picked, which may open a dialog, so another pen-up arriving meanwhile is
  // ignored.
  pick_ = 0;
  GeoFigure* figure = nullptr;
  const bool selected = MaskedPick(e.Point(), &figure);
  GeoWindow* w = Window();
  Picked(e.Point(), figure, selected);
  // Runs after a hit, a miss or a cancelled dialog alike, so a pick tool serves for one stroke.
  w->SelectToolById(w->ToolButtonId());
}

// Clone uses this constructor too, so copying the tool shows the prompt again; the other pick
// tools work the same way.
GeoDilationTool::GeoDilationTool(GeoWindow* window) : GeoPickTool(window, 2) {
  window->ShowStatus(MsgGetText(kMsgDilationPrompt));
}

void GeoDilationTool::Picked(UiPoint p, GeoFigure* figure, bool) {
  GeoWindow* w = Window();
  w->ClearStatus();
  DecimalNumber factor;
  BcdFromText("0.5", &factor);
  int result = 0;
  {
    // The braces limit this object to the dialog, so its angle unit is gone before the result is
    // used.
    const GeoDialogAngleUnit unit(StupGetEffectiveAngleUnitB());
    result = w->NumberDialog(MsgGetText(kMsgDilation), MsgGetText(kMsgScale), &factor, nullptr, nullptr);
  }
  // The centre is looked up or created after this test, so a cancelled dialog or an unusable
  // factor adds no point.
  if (result != 1002 || !UsableAmount(factor)) return;
  if (GeoFigure* centre = CentreFor(w, p, figure)) w->ApplyDilation(centre, factor);
}

PenTool* GeoDilationTool::Clone() const {
  auto* copy = new GeoDilationTool(Window());
  copy->SetPane(Pane());
  copy->pick_ = pick_;
  return copy;
}

GeoRotationTool::GeoRotationTool(GeoWindow* window) : GeoPickTool(window, 2) {
  window->ShowStatus(MsgGetText(kMsgRotationPrompt));
}

void GeoRotationTool::Picked(UiPoint p, GeoFigure* figure, bool) {
  GeoWindow* w = Window();
  w->ClearStatus();
  const int unit = StupGetEffectiveAngleUnitA();
  DecimalNumber angle;
  // The default is a quarter turn in the current unit: 90 degrees, 100 gradians or pi/2 radians.
  BcdFromText(unit == 0 ? "90" : unit == 2 ? "100" : "1.570796326794896619", &angle);
  int result = 0;
  {
    const GeoDialogAngleUnit scope(unit);
    result = w->NumberDialog(MsgGetText(kMsgRotation), MsgGetText(kMsgAngle), &angle, nullptr, nullptr);
  }
  if (result != 1002 || !angle.IsBelowLimit()) return;
  const DecimalNumber radians = GeoAngleFromDisplayUnit(angle);
  // The zero test is made on the radians. An entry of 1e-9 degrees is about 1.7e-11 radians,
  // inside the 1e-10 limit, and is refused.
  if (!UsableAmount(radians)) return;
  if (GeoFigure* centre = CentreFor(w, p, figure)) w->ApplyRotation(centre, radians);
}

PenTool* GeoRotationTool::Clone() const {
  auto* copy = new GeoRotationTool(Window());
  copy->SetPane(Pane());
  copy->pick_ = pick_;
  return copy;
}

GeoVectorPickTool::GeoVectorPickTool(GeoWindow* window) : GeoPickTool(window, 64) {
  window->ShowStatus(MsgGetText(kMsgVectorPrompt));
}

// The Translation dialog set the window's modal step to wait for this pick;
// it ends here whether or not a vector was hit.
void GeoVectorPickTool::Picked(UiPoint, GeoFigure* figure, bool) {
  GeoWindow* w = Window();
  w->ClearStatus();
  w->modalStep = 0;
  if (figure) w->TranslateByVector(figure);
}

PenTool* GeoVectorPickTool::Clone() const {
  auto* copy = new GeoVectorPickTool(Window());
  copy->SetPane(Pane());
  copy->pick_ = pick_;
  return copy;
}

GeoReflectionTool::GeoReflectionTool(GeoWindow* window) : GeoPickTool(window, 12) {
  window->ShowStatus(MsgGetText(kMsgAxisPrompt));
}

void GeoReflectionTool::Picked(UiPoint, GeoFigure* figure, bool) {
  Window()->ClearStatus();
  if (figure) Window()->ReflectInAxis(figure);
}

PenTool* GeoReflectionTool::Clone() const {
  auto* copy = new GeoReflectionTool(Window());
  copy->SetPane(Pane());
  copy->pick_ = pick_;
  return copy;
}

GeoTangentTool::GeoTangentTool(GeoWindow* window) : GeoPickTool(window, 48) {
  window->ShowStatus(MsgGetText(kMsgCurvePrompt));
}

void GeoTangentTool::Picked(UiPoint p, GeoFigure* figure, bool) {
  Window()->ClearStatus();
  // The pen point goes along with the curve, since the figure alone does not say where on it the
  // pen was.
  if (figure) Window()->TangentAt(figure, p);
}

PenTool* GeoTangentTool::Clone() const {
  auto* copy = new GeoTangentTool(Window());
  copy->SetPane(Pane());
  copy->pick_ = pick_;
  return copy;
}

// ---- drop ------------------------------------------------------------------------------------

// Drawn through the pane alone: the destructor may run while the window
// replaces its tools.
void GeoDropTool::XorFrameOn(ToolPane* pane) {
  // realRect is passed on without the client offset that XorClientRect adds, and the frame is two
  // wide instead of one.
  if (pane) XorRect(pane, pane->realRect, 2);
}

// A tool replaced while its frame is showing must take it down, as no other code here would erase
// it.
GeoDropTool::~GeoDropTool() { HideFrame(); }

void GeoDropTool::HideFrame() {
  if (frameShown_) XorFrameOn(Pane());
  frameShown_ = 0;
}

// Records that the pen was pressed on this canvas. PenUp then takes the release as an ordinary
// click; a release without this flag is a drop from elsewhere.
void GeoDropTool::PenDown(const PaneEvent&) { down_ = 1; }

void GeoDropTool::PenEnter(uint32_t) {
  if (frameShown_) return;
  if (!Window()->HasDragData()) return;
  XorFrameOn(Pane());
  frameShown_ = 1;
}

void GeoDropTool::PenLeave(uint32_t) {
  HideFrame();
  // A pen that leaves and comes back counts as arriving from outside, so its release can be a
  // drop.
  down_ = 0;
}

void GeoDropTool::PenUp(const PaneEvent& e) {
  if (down_) {
    down_ = 0;
    return;
  }
  GeoWindow* w = Window();
  // The frame is erased before the drop changes the picture, because XOR restores just the pixels
  // it was drawn over.
  HideFrame();
  w->AcceptDrop(e.Point());
  UiSetFocus(w);
}

PenTool* GeoDropTool::Clone() const {
  auto* copy = new GeoDropTool(Window());
  copy->SetPane(Pane());
  copy->down_ = down_;
  copy->frameShown_ = frameShown_;
  return copy;
}
