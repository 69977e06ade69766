// The differential-equation graph's pen tools and markers.
#include "apps/diffeq/diffeq_tools.h"

#include <cstdlib>

#include "apps/diffeq/diffeq_canvas.h"
#include "apps/diffeq/diffeq_graph_object.h"
#include "ui/app_view.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"

namespace {

constexpr uint16_t kMarkerType = 12;
constexpr uint16_t kFocusBit = kUiFocusChain;
// The picture saved for a pan stops this far inside each edge of the client area.
constexpr int32_t kPanInset = 8;
// A shift of one pixel on either axis is still no drag; the comparison is strict, so two pixels
// start one.
constexpr int32_t kPanSlack = 1;
constexpr int32_t kStepPixels = 20;

// Both edges belong to the square: a centre of (50, 40) with half 3 gives 47..53 by 37..43, seven
// pixels each way.
UiRect SquareAround(UiPoint c, int half) { return UiRect::Of(c.x - half, c.y - half, c.x + half, c.y + half); }

bool Beyond(int a, int b, int slack) { return std::abs(a - b) > slack; }

}  // namespace

DiffEqTool* DiffEqToolOf(PenTool* tool) { return dynamic_cast<DiffEqTool*>(tool); }

// ---- markers ----------------------------------------------------------------

DiffEqMarker::DiffEqMarker(UiPoint centre, int half) : UiObject(SquareAround(centre, half)), half_(half) {
  type = kMarkerType;
  status = static_cast<uint16_t>((status | kUiKeptInFront) & ~(kUiPenInput | kUiCanFocus));
  if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kBlinkTimer, kBlinkTicks, kBlinkTicks);
}

// Frees the saved pixels without putting them back, so a marker still on the screen has to be
// erased first, as DestroyMarker does. The timer is ended here because it was set for this object.
DiffEqMarker::~DiffEqMarker() {
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kBlinkTimer);
  saved_.Free();
}

int16_t DiffEqMarker::Message(UiMessage& m) {
  if (m.type == kUiMsgTimer && m.data == kBlinkTimer) {
    // Without the focus on the canvas the phase stands still: the marker stays as it was, shown or
    // hidden, until the focus returns.
    if (parent && (parent->status & kFocusBit)) {
      if (on_) {
        Erase();
      } else {
        on_ = 1;
        Draw();
      }
    }
    return 0;
  }
  return UiObject::Message(m);
}

void DiffEqMarker::Draw() {
  if (!on_ || (realRect.left == 0 && realRect.top == 0)) return;
  if (!parent || !(parent->status & kFocusBit)) return;
  UiScreen* screen = UiGetScreen();
  if (!screen) return;
  // Drawn again over its canvas's redraw, it keeps what it saved when it first showed.
  if (!visible_) {
    UiRect r = realRect;
    screen->SaveArea(&saved_, &r);
  }
  screen->Invalidate(realRect);
  screen->BeginDraw(this);
  DrawShape();
  screen->EndDraw();
  visible_ = 1;
}

// Turns the phase off even when nothing is on the screen, so a later redraw of the canvas leaves
// the marker out until a timer tick turns it on again.
void DiffEqMarker::Erase() {
  on_ = 0;
  if (!visible_) return;
  visible_ = 0;
  if (realRect.left == 0 && realRect.top == 0) return;
  UiScreen* screen = UiGetScreen();
  if (!screen || !saved_.valid) return;
  screen->Invalidate(realRect);
  screen->BeginDraw(this);
  screen->RestoreArea(this, &saved_, false);
  screen->EndDraw();
}

// The saved pixels belong to the old rectangle, so they go back before the rectangle changes.
// Erase has also turned the phase off, and Draw would return at once if on_ were not set again. A
// marker in its dark phase only moves; the next tick shows it at the new place.
void DiffEqMarker::Resize(const UiRect& rect) {
  const bool wasShown = visible_ != 0;
  if (wasShown) Erase();
  UiObject::Resize(rect);
  if (wasShown && (status & kUiVisible)) {
    on_ = 1;
    Draw();
  }
}

void DiffEqMarker::CentreOn(UiPoint centre) { Resize(SquareAround(centre, half_)); }

// The thick ink arms run from 0 to 6 for half 3, then the thin paper lines from 1 to 5 hollow them
// out, so the paper must come second. The offsets 2 and 3 are fixed and fit only that half size.
void DiffEqMarker::DrawShape() {
  const Brush ink{1, 1, 0};
  const Brush paper{0, 0, 0};
  const int r = 2 * half_;
  LineAt(0, 2, r, 2, ink, 3, kUiReplace);
  LineAt(2, 0, 2, r, ink, 3, kUiReplace);
  LineAt(1, 3, r - 1, 3, paper, 1, kUiReplace);
  LineAt(3, 1, 3, r - 1, paper, 1, kUiReplace);
}

// The base constructor has already started the blink timer. With it ended, the phase stays on from
// the start, but no tick brings the circle back after a plain Erase.
DiffEqCircleMarker::DiffEqCircleMarker(UiPoint centre) : DiffEqMarker(centre, 4) {
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kBlinkTimer);
}

void DiffEqCircleMarker::DrawShape() {
  const Brush pen{1, 0, 1};
  const int c = Half();
  DrawCircleAt(c, c, 4, pen, 1, kUiReplace);
  LineAt(c - 2, c, c + 2, c, pen, 1, kUiReplace);
  LineAt(c, c - 2, c, c + 2, pen, 1, kUiReplace);
}

// ---- the base ---------------------------------------------------------------

DiffEqTool::DiffEqTool(DiffEqCanvas* canvas) : canvas_(canvas) { SetPane(canvas); }

// The key guard is left out, so a copy never starts locked. The canvas comes from the constructor
// of the copy.
void DiffEqTool::CopyFrom(const DiffEqTool& other) {
  vector_ = other.vector_;
  world_ = other.world_;
  pixel_ = other.pixel_;
  tracking_ = other.tracking_;
}

void DiffEqTool::TakeInput() {
  ObjectManager* m = UiGetObjectManager();
  // A canvas that already owns the input is not pushed a second time.
  if (m && canvas_ && !(canvas_->status & kUiInputOwner)) m->PushInputOwner(canvas_);
}

void DiffEqTool::ReleaseInput() {
  if (ObjectManager* m = UiGetObjectManager(); m && canvas_) m->PopInputOwner(canvas_);
}

UiPoint DiffEqTool::ScreenPoint(const PaneEvent& e) const {
  const UiPoint p = e.Point();
  return UiPoint{UiClamp16(p.x + canvas_->clientRect.left), UiClamp16(p.y + canvas_->clientRect.top)};
}

// The guard is held through both the step and the canvas call, so a key that comes back here from
// either ends instead of recursing. The qualified call goes straight to the GeoCanvas handler,
// past any override in DiffEqCanvas.
int DiffEqTool::Key(const PaneEvent& e) {
  if (inKey_ || !canvas_) return 0;
  inKey_ = true;
  int result = 0;
  bool stepped = false;
  switch (e.code) {
    case 606: stepped = Step(0, 1); break;
    case 607: stepped = Step(0, -1); break;
    case 608: stepped = Step(-1, 0); break;
    case 609: stepped = Step(1, 0); break;
    default: break;
  }
  result = stepped ? 1 : canvas_->GeoCanvas::Key(e);
  inKey_ = false;
  return result;
}

// Positive dy means up while pixel rows grow downwards, hence the sign: Step(0, 1) scrolls by (0,
// -20).
bool DiffEqTool::Step(int32_t dx, int32_t dy) {
  canvas_->Scroll(UiPoint{UiClamp16(kStepPixels * dx), UiClamp16(-kStepPixels * dy)});
  return true;
}

// ---- pan --------------------------------------------------------------------

DiffEqPanTool::~DiffEqPanTool() { image_.Free(); }

void DiffEqPanTool::PenDown(const PaneEvent& e) {
  // Kept in client coordinates here, unlike the cursor tools; the pan uses it only for
  // differences.
  pixel_ = e.Point();
  // Set before the screen is looked up, so the release still scrolls the view when no picture
  // could be saved.
  tracking_ = 1;
  TakeInput();
  UiScreen* screen = UiGetScreen();
  if (!screen) return;
  UiRect area = canvas_->clientRect;
  area.Inflate(-kPanInset);
  screen->SaveArea(&image_, &area);
  hasImage_ = image_.valid ? 1 : 0;
}

void DiffEqPanTool::PenMove(const PaneEvent& e) {
  if (!tracking_) return;
  const UiPoint p = e.Point();
  // The shift is measured from the press, not from the last move, so each frame places the one
  // saved picture afresh and no rounding or smearing builds up.
  const int dx = p.x - pixel_.x, dy = p.y - pixel_.y;
  if (!Beyond(dx, 0, kPanSlack) && !Beyond(dy, 0, kPanSlack)) return;
  UiScreen* screen = UiGetScreen();
  if (!screen || !hasImage_) return;
  canvas_->InvalidateView();
  screen->BeginDraw(canvas_);
  UiRect client = UiRect::Of(0, 0, canvas_->clientRect.Width() - 1, canvas_->clientRect.Height() - 1);
  canvas_->FillRectAt(client, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  const UiPoint at = UiPoint::FromPacked(image_.rect.TopLeft());
  screen->DrawBitmap(canvas_, UiPoint{UiClamp16(at.x + dx), UiClamp16(at.y + dy)}, &image_.bitmap, false, kUiReplace);
  client.Offset(dx, dy);
  canvas_->FillRectAt(client, Brush{1, 0, 0}, 1, kUiReplace);
  screen->EndDraw();
}

void DiffEqPanTool::PenUp(const PaneEvent& e) {
  if (!tracking_) return;
  ReleaseInput();
  tracking_ = 0;
  const UiPoint p = e.Point();
  const int dx = p.x - pixel_.x, dy = p.y - pixel_.y;
  if (Beyond(dx, 0, kPanSlack) || Beyond(dy, 0, kPanSlack)) {
    canvas_->SavePrevious();
    // The view moves against the pen.
    canvas_->Scroll(UiPoint{UiClamp16(-dx), UiClamp16(-dy)});
    pixel_ = p;
    canvas_->Redraw();
  }
  image_.Free();
  hasImage_ = 0;
}

// The saved picture stays with this tool; the copy starts without one and frees nothing of this
// tool's.
PenTool* DiffEqPanTool::Clone() const {
  auto* copy = new DiffEqPanTool(canvas_);
  copy->CopyFrom(*this);
  return copy;
}

// ---- cursors ------------------------------------------------------------------

DiffEqCursorTool::DiffEqCursorTool(DiffEqCanvas* canvas, const UiPoint* at) : DiffEqTool(canvas) {
  const UiRect& r = canvas->clientRect;
  pixel_ = at ? *at : UiPoint{UiClamp16((r.left + r.right) / 2), UiClamp16((r.top + r.bottom) / 2)};
  // Virtual calls in a constructor do not reach derived classes, so the snapping cursors locate
  // again in their own constructors.
  DiffEqCursorTool::Locate();
  marker_ = new DiffEqMarker(pixel_);
  canvas->Add(marker_, false);
  ShowReadout(false);
}

DiffEqCursorTool::~DiffEqCursorTool() { DestroyMarker(); }

// The marker is erased while it still has its parent and rectangle, then taken out of the parent,
// and only then deleted. A second call does nothing, which lets derived destructors call it before
// the base one.
void DiffEqCursorTool::DestroyMarker() {
  if (!marker_) return;
  marker_->Erase();
  if (marker_->parent) marker_->parent->Remove(marker_, false);
  delete marker_;
  marker_ = nullptr;
}

void DiffEqCursorTool::CentreMarker() {
  if (marker_) marker_->CentreOn(pixel_);
}

void DiffEqCursorTool::PenDown(const PaneEvent& e) {
  pixel_ = ScreenPoint(e);
  // Must precede PenMove, which ignores the pen while nothing is tracked.
  tracking_ = 1;
  TakeInput();
  PenMove(e);
}

void DiffEqCursorTool::PenMove(const PaneEvent& e) {
  if (!tracking_) return;
  pixel_ = ScreenPoint(e);
  // Comes before the marker is centred, because the snapping tools also change pixel_ here.
  Locate();
  CentreMarker();
  ShowReadout(false);
}

void DiffEqCursorTool::PenUp(const PaneEvent&) {
  if (!tracking_) return;
  ReleaseInput();
  tracking_ = 0;
}

// The constructor puts a marker of the copy's own on the canvas and writes the readout; the copied
// state then replaces what it located.
PenTool* DiffEqCursorTool::Clone() const {
  auto* copy = new DiffEqCursorTool(canvas_, &pixel_);
  copy->CopyFrom(*this);
  return copy;
}

void DiffEqCursorTool::HideMarker() {
  if (marker_) marker_->Erase();
}

// The graph point is what survives a change of view, so the pixel is derived from it first and
// Locate then snaps again in the new view. Hiding last leaves the marker dark until the next
// blink.
void DiffEqCursorTool::Relocate() {
  pixel_ = canvas_->PixelOf(world_);
  Locate();
  CentreMarker();
  ShowReadout(false);
  HideMarker();
}

bool DiffEqCursorTool::Step(int32_t dx, int32_t dy) {
  // Hidden before the view can scroll; CentreMarker below then only moves it, and the next blink
  // draws it.
  HideMarker();
  canvas_->SavePrevious();
  if (marker_) {
    // Move leaves the exact point it stepped to (a cell centre, a curve point), which a
    // round trip through the pixel would lose.
    Move(dx, dy);
    if (canvas_->ScrollIntoView(world_)) pixel_ = canvas_->PixelOf(world_);
    CentreMarker();
    ShowReadout(false);
  } else {
    // With no marker, as in Modify and Select between drags, the keys scroll the view; the graph
    // point stays and its pixel is worked out again.
    canvas_->Scroll(UiPoint{UiClamp16(kStepPixels * dx), UiClamp16(-kStepPixels * dy)});
    pixel_ = canvas_->PixelOf(world_);
  }
  return true;
}

void DiffEqCursorTool::Move(int32_t dx, int32_t dy) {
  pixel_ = UiPoint{UiClamp16(pixel_.x + dx), UiClamp16(pixel_.y - dy)};
  world_ = canvas_->WorldOf(pixel_);
}

void DiffEqCursorTool::Locate() { world_ = canvas_->WorldOf(pixel_); }

void DiffEqCursorTool::ShowReadout(bool clear) {
  if (clear || !world_.IsFinite()) {
    DiffEqGraphObject::ShowStatus("");
    return;
  }
  MbString text("x,y:");
  text.Append(world_.ToText());
  DiffEqGraphObject::ShowStatus(text.Text());
}

DiffEqFieldCursorTool::DiffEqFieldCursorTool(DiffEqCanvas* canvas, const UiPoint* at) : DiffEqCursorTool(canvas, at) {
  DiffEqFieldCursorTool::Locate();
  CentreMarker();
  ShowReadout(false);
}

PenTool* DiffEqFieldCursorTool::Clone() const {
  auto* copy = new DiffEqFieldCursorTool(canvas_, &pixel_);
  copy->CopyFrom(*this);
  return copy;
}

void DiffEqFieldCursorTool::Move(int32_t dx, int32_t dy) {
  // Steps a copy, so a refused step leaves the cursor where it was.
  GeoPoint p = world_;
  if (!canvas_->StepOnField(&p, dx, dy)) return;
  world_ = p;
  pixel_ = canvas_->PixelOf(world_);
}

void DiffEqFieldCursorTool::Locate() { canvas_->LocateFree(&pixel_, &world_, &vector_); }

DiffEqTraceTool::DiffEqTraceTool(DiffEqCanvas* canvas, const UiPoint* at) : DiffEqCursorTool(canvas, at) {
  DiffEqTraceTool::Locate();
  CentreMarker();
  ShowReadout(false);
}

PenTool* DiffEqTraceTool::Clone() const {
  auto* copy = new DiffEqTraceTool(canvas_, &pixel_);
  copy->CopyFrom(*this);
  copy->curve_ = curve_;
  copy->point_ = point_;
  return copy;
}

void DiffEqTraceTool::Move(int32_t dx, int32_t dy) {
  // Here dy goes before dx, the reverse of StepOnField. The new indices then give both the pixel
  // and the graph point.
  if (!canvas_->StepOnCurve(&curve_, &point_, dy, dx)) return;
  canvas_->CurvePoint(&pixel_, &world_, curve_, point_);
}

void DiffEqTraceTool::Locate() {
  // With no curve found, the tool falls back to the free point under the pen.
  if (!canvas_->LocateOnCurve(&pixel_, &world_, &curve_, &point_)) world_ = canvas_->WorldOf(pixel_);
}

// ---- modify and select ----------------------------------------------------

DiffEqModifyTool::DiffEqModifyTool(DiffEqCanvas* canvas, bool select)
    : DiffEqCursorTool(canvas, nullptr), selectMode_(select ? 1 : 0) {
  // The base constructor has made a blinking plus and a readout; these tools have a marker only
  // while the pen drags.
  DestroyMarker();
  ShowReadout(true);
  canvas->Draw();
}

DiffEqModifyTool::~DiffEqModifyTool() {
  DestroyMarker();
  if (canvas_) canvas_->DropSelection();
}

void DiffEqModifyTool::PenDown(const PaneEvent& e) {
  pixel_ = ScreenPoint(e);
  Locate();
  index_ = canvas_->HitInitial(pixel_);
  // A new point counts as moved from the start, so a plain tap adds it; an existing one must first
  // be dragged past the slack.
  moved_ = index_ == -1 ? 1 : 0;
  grab_ = UiPoint{};
  if (index_ != -1) {
    world_ = canvas_->InitialPoint(index_);
    const UiPoint at = canvas_->PixelOf(world_);
    // The offset from the pen to the point's own pixel. A point at (100, 80) pressed at (102, 79)
    // gives (-2, 1).
    grab_ = UiPoint{UiClamp16(at.x - pixel_.x), UiClamp16(at.y - pixel_.y)};
  }
  // Select pressed on empty ground tracks nothing, so the moves that follow are ignored.
  if (!selectMode_ || index_ != -1) {
    tracking_ = 1;
    DestroyMarker();
    marker_ = new DiffEqCircleMarker(pixel_);
    canvas_->Add(marker_, false);
    ShowReadout(false);
    TakeInput();
  }
  PenMove(e);
}

void DiffEqModifyTool::PenMove(const PaneEvent& e) {
  if (!tracking_) return;
  const UiPoint p = ScreenPoint(e);
  // Adding the offset gives back the point's pixel, and the slack counts from there: for a point
  // at x 100, a pen at 103 is still no move and 104 is. Once set, moved_ holds for the rest of the
  // drag, even if the pen returns.
  const int ax = UiClamp16(pixel_.x + grab_.x), ay = UiClamp16(pixel_.y + grab_.y);
  if (Beyond(ax, p.x, kSlack) || Beyond(ay, p.y, kSlack)) moved_ = 1;
  if (!moved_) return;
  pixel_ = p;
  Locate();
  CentreMarker();
  ShowReadout(false);
}

void DiffEqModifyTool::PenUp(const PaneEvent& e) {
  DestroyMarker();
  if (tracking_) {
    ReleaseInput();
    tracking_ = 0;
    if (moved_ && (!selectMode_ || index_ != -1)) {
      pixel_ = ScreenPoint(e);
      Locate();
      UiRect area = canvas_->realRect;
      // A release up to three pixels outside the canvas still counts; farther out, the drag is
      // dropped and no point is added or moved.
      area.InflateSaturated(kSlack);
      if (area.ContainsPoint(pixel_.x, pixel_.y)) {
        if (index_ == -1) {
          canvas_->AddInitial(pixel_, true);
        } else {
          canvas_->MoveInitial(index_, world_);
        }
      }
    }
  }
  // Modify hands over after each release, even when nothing was placed.
  if (!selectMode_) canvas_->PostToWindow(kSelectKind);
}

// A copied Select is built as a DiffEqModifyTool too; selectMode_ alone gives it the right Kind.
// The copy has no circle, even in mid-drag.
PenTool* DiffEqModifyTool::Clone() const {
  auto* copy = new DiffEqModifyTool(canvas_, selectMode_ != 0);
  copy->CopyFrom(*this);
  copy->index_ = index_;
  copy->grab_ = grab_;
  copy->moved_ = moved_;
  return copy;
}
