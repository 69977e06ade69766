// The geometry canvas: zoom, pan, the zoom box, the axes modes, the keys the
// tool leaves, and the drawing with its cached image.
#include "apps/geometry/window/geo_canvas.h"

#include <cstdlib>

#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "apps/geometry/tools/geo_pen_tools.h"
#include "apps/graph/view_drag.h"
#include "cas/core/variables.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/mcs_image.h"
#include "ui/ui_message.h"

namespace {

// Constants such as 0.00005 are converted from decimal text and do not pass through a binary
// double.
DecimalNumber Number(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

DecimalNumber Width(const GeoRange& r) { return r.max - r.min; }

GeoRect StartView() {
  GeoRect r;
  r.Set(DecimalNumber(-10), DecimalNumber(-10), DecimalNumber(10), DecimalNumber(10));
  return r;
}

// The viewport's range limited to -1e5..1e5 after a zoom out.
void LimitZoomedOut(GeoRange* r) {
  const DecimalNumber limit = Number("100000");
  const DecimalNumber negLimit = Number("-100000");
  // One end past the limit replaces the whole range, so an off-centre view is recentred on zero:
  // 60000 to 140000 becomes -100000 to 100000.
  if (r->min < negLimit || r->max > limit) r->Set(negLimit, limit);
}

}  // namespace

GeoCanvas::GeoCanvas(const UiRect& rect, int32_t transformMode, int32_t userValue)
    : ToolPane(rect), userValue_(userValue) {
  // The transform starts on a 20 by 20 view centred on the origin and keeps it until a viewport's
  // ranges are applied.
  transform_ = new GeoViewTransform(this, StartView(), transformMode != 0);
  SetTool(new GeoZoomBoxTool);
}

// The canvas owns both the transform and the viewport; ReleaseViewport is the way to take the
// viewport out alive.
GeoCanvas::~GeoCanvas() {
  delete transform_;
  delete viewport_;
  cache_.Free();
}

GeoRect GeoCanvas::ViewRect() const { return transform_->GetRect(); }

// The viewport holds the ranges and the transform does the mapping, so this must follow a change
// of range before anything is drawn or converted from pixels.
void GeoCanvas::SyncTransform() {
  if (viewport_) viewport_->ApplyToCanvas(*transform_);
}

void GeoCanvas::PostToParent(uint16_t type) {
  MessageQueue* queue = UiGetMessageQueue();
  if (!parent || !queue) return;
  UiMessage m;
  m.type = type;
  m.target = parent;
  m.source = this;
  // Each completed Draw posts kRedrawDone, so that type goes through PushOrUpdate; the other types
  // are queued one by one.
  if (type == kRedrawDone) {
    queue->PushOrUpdate(m);
  } else {
    queue->Push(m);
  }
}

// Unlike PostToParent this calls the parent directly, so the key has been handled when it returns.
void GeoCanvas::SendKeyToParent(uint16_t key) {
  if (!parent) return;
  UiMessage m;
  m.type = kKeyToParent;
  m.SetCommand(key);
  m.target = parent;
  m.source = this;
  parent->Message(m);
}

int16_t GeoCanvas::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgFocusGained: {
      {
        // The answer reset must not read as a change of main memory.
        McsChangeBitsGuard keep;
        CasStoreAnswerText("0");
      }
      // The guard's block has closed by now, so it does not cover what the pane does on gaining
      // focus.
      return ToolPane::Message(m);
    }
    case kUiMsgPenEnter: PenEnter(ToClient(m).Packed()); return 0;
    case kUiMsgPenLeave: PenLeave(ToClient(m).Packed()); return 0;
    case 23:
      if (parent) {
        const UiRect& p = parent->clientRect;
        if (p.Width() != clientRect.Width() || p.Height() != clientRect.Height()) RequestRedraw();
        // The canvas fills the parent's whole client rectangle.
        Resize(p);
        // The transform must learn the new pixel rectangle before the viewport is applied:
        // with equal scales and an unchanged view size the fit keeps its old mapping, and the
        // view it reports would no longer be the one drawn.
        transform_->ResizeKeepCentre(p.left, p.top, p.right, p.bottom);
        SyncTransform();
      }
      return 0;
    case 3854: {
      // The pending tool is committed first so that its result is in place when the drag data is
      // asked for. The message's pointer is the place where the item is returned.
      CommitPendingTool();
      QueryDragData(static_cast<ClipItem**>(m.Pointer()));
      return 0;
    }
    default: return ToolPane::Message(m);
  }
}

void GeoCanvas::Resize(const UiRect& rect) {
  ToolPane::Resize(rect);
  RequestRedraw();
}

int GeoCanvas::Character(const PaneEvent& e) {
  if (ToolPane::Character(e)) return 1;
  switch (e.code) {
    case 27: SendKeyToParent(27); return 1;
    case '+':
      ToolPane::Character(e);
      Zoom(-1);
      return 1;
    case '-':
      ToolPane::Character(e);
      Zoom(1);
      return 1;
    case '=':
      ToolPane::Character(e);
      ZoomToFit();
      return 1;
    case 'x':
      ToolPane::Character(e);
      CycleAxesMode();
      return 1;
    default: return ToolPane::Character(e);
  }
}

int GeoCanvas::Key(const PaneEvent& e) {
  if (ToolPane::Key(e)) return 1;
  switch (e.code) {
    case 8:
    case 600: SendKeyToParent(8); return 1;
    // The offset moves the viewing window, not the drawing. Screen y grows downwards, so -20
    // brings in what lay above the view.
    case 606: Scroll(UiPoint{0, -20}); return 1;
    case 607: Scroll(UiPoint{0, 20}); return 1;
    case 608: Scroll(UiPoint{-20, 0}); return 1;
    case 609: Scroll(UiPoint{20, 0}); return 1;
    default: return ToolPane::Key(e);
  }
}

// A negative direction zooms in by halving both ranges about their centres, otherwise they are
// doubled: -10 to 10 becomes -5 to 5 or -20 to 20. The work is done on copies, which are stored in
// the viewport only at the end.
void GeoCanvas::Zoom(int32_t direction) {
  if (!viewport_) return;
  {
    BcdBackendScope handheld;
    GeoRange x = viewport_->XRange();
    GeoRange y = viewport_->YRange();
    if (direction < 0) {
      const DecimalNumber half = Number("0.5");
      x = x.ScaleAboutCenter(half);
      y = y.ScaleAboutCenter(half);
      const DecimalNumber narrowest = Number("0.0001");
      // A y range that would become too narrow cancels the whole step, before anything is stored.
      // For example, a width of 0.00018 halves to 0.00009, below 0.0001.
      if (Width(y) < narrowest) return;
      if (Width(x) < narrowest) {
        const DecimalNumber centre = (x.min + x.max) * Number("0.5");
        const DecimalNumber reach = Number("0.00005");
        // A too narrow x range is set to 0.0001 wide about its centre instead, and the zoom goes
        // on.
        x.Set(centre - reach, centre + reach);
      }
    } else {
      x = x.ScaleAboutCenter(DecimalNumber(2));
      y = y.ScaleAboutCenter(DecimalNumber(2));
      // The axes are limited separately, so one may reach the limit while the other does not.
      LimitZoomedOut(&x);
      LimitZoomedOut(&y);
    }
    viewport_->SetXRange(x.min, x.max);
    viewport_->SetYRange(y.min, y.max);
    SyncTransform();
  }
  InvalidateScreenRect(clientRect);
  RequestRedraw();
  Draw();
}

void GeoCanvas::SetViewRect(const GeoRect& rect) {
  if (!viewport_) return;
  {
    BcdBackendScope handheld;
    const DecimalNumber w = rect.xmax - rect.xmin;
    const DecimalNumber h = rect.ymax - rect.ymin;
    const DecimalNumber smallest = Number("0.00005");
    const DecimalNumber largest = Number("1000000");
    // A view outside these open limits is ignored and the old one stays. A reversed rectangle has
    // a negative width or height and fails the same test.
    if (!(w > smallest) || !(h > smallest) || !(w < largest) || !(h < largest)) return;
    GeoRect r = rect;
    r.NormalizeNumbers();
    viewport_->SetXRange(r.xmin, r.xmax);
    viewport_->SetYRange(r.ymin, r.ymax);
    // With false the x range is kept as asked and only y is adapted to the canvas's proportions.
    FixAspect(false);
  }
  Redraw();
}

// Gives the viewport's ranges the height to width ratio of the transform's view, by scaling one
// axis about its centre. With fit the scaled axis can only grow, so nothing in the ranges is cut
// off; without it y is always the one scaled, and may shrink.
void GeoCanvas::FixAspect(bool fit) {
  if (!viewport_) return;
  const GeoRect view = transform_->GetRect();
  const DecimalNumber W = view.xmax - view.xmin;
  const DecimalNumber H = view.ymax - view.ymin;
  const DecimalNumber w = Width(viewport_->XRange());
  const DecimalNumber h = Width(viewport_->YRange());
  if (DecIsNearZero(W) || DecIsNearZero(w)) return;
  const DecimalNumber p = DecDivideSafe(H, W);
  const DecimalNumber r = DecDivideSafe(h, w);
  // Both ratios are used as divisors below, so they are tested as well as the widths.
  if (DecIsNearZero(r) || DecIsNearZero(p)) return;
  GeoRange x = viewport_->XRange();
  GeoRange y = viewport_->YRange();
  // For a view of 20 by 10 and ranges of 10 by 10, p is 0.5 and r is 1. With fit, x is scaled by
  // 2, giving 20 by 10; without it, y is scaled by 0.5, giving 10 by 5.
  if (fit && p < r) {
    x = x.ScaleAboutCenter(DecDivideSafe(r, p));
  } else {
    y = y.ScaleAboutCenter(DecDivideSafe(p, r));
  }
  viewport_->SetXRange(x.min, x.max);
  viewport_->SetYRange(y.min, y.max);
  SyncTransform();
}

// Shifts the pixel rectangle and converts it to model coordinates, so a step covers the same
// screen distance at any zoom: where 200 pixels span 20 units, an offset of 20 moves the view by 2
// units. The size limits of SetViewRect still apply.
void GeoCanvas::Scroll(UiPoint offset) {
  UiRect moved = clientRect;
  moved.OffsetClamped(offset.x, offset.y);
  SetViewRect(transform_->RectFromScreen(moved));
}

void GeoCanvas::ReplaceTool(PenTool* tool) {
  auto* old = dynamic_cast<PaneDragTracker*>(CurrentTool());
  // A rubber band on the screen is hidden while its tool is still current, since it is drawn by
  // inverting pixels and must be drawn again to vanish. Tools that are not drag trackers give null
  // here.
  if (old && old != tool && old->Shown()) old->Hide();
  SetTool(tool);
}

void GeoCanvas::SetDefaultTool() { ReplaceTool(new GeoZoomBoxTool); }

void GeoCanvas::SetPanTool() { ReplaceTool(new GeoPanTool); }

void GeoCanvas::SetViewport(GeoViewport* viewport) {
  // The canvas takes ownership and deletes the former viewport, so setting the same one again must
  // stop here or it would be deleted while in use.
  if (viewport == viewport_) return;
  delete viewport_;
  viewport_ = viewport;
  // Kept for ZoomToFit, which hands this range back to the viewport after any number of zooms.
  if (viewport_) valueRange_ = viewport_->GetYRange();
  RequestRedraw();
}

// Ownership passes to the caller. The member is cleared so that the destructor and SetViewport do
// not delete the viewport as well.
GeoViewport* GeoCanvas::ReleaseViewport() {
  GeoViewport* viewport = viewport_;
  viewport_ = nullptr;
  RequestRedraw();
  return viewport;
}

// Only marks the image as out of date; the next Draw recomputes it. Both flags are set because
// Draw tests one and RestoreImage the other.
void GeoCanvas::RequestRedraw() {
  redrawNeeded_ = 1;
  cacheValid_ = 0;
}

void GeoCanvas::Redraw() {
  // A hidden canvas is only marked, and catches up at its first Draw once visible.
  const bool visible = (status & kUiVisible) != 0;
  if (visible) InvalidateScreenRect(clientRect);
  RequestRedraw();
  if (visible) Draw();
}

void GeoCanvas::ApplyAxesMode() {
  if (!viewport_) return;
  uint16_t f = viewport_->flags;
  // Mode 0 shows nothing, 1 the bare axes, 2 and 3 the axes with tick labels. The grid is off in
  // all four, and the viewport's other flags are kept.
  switch (axesMode_) {
    case 0: f = static_cast<uint16_t>(f & ~(kGeoViewAxes | kGeoViewGrid | kGeoViewTickLabels)); break;
    case 1: f = static_cast<uint16_t>((f | kGeoViewAxes) & ~(kGeoViewGrid | kGeoViewTickLabels)); break;
    case 2:
    case 3: f = static_cast<uint16_t>((f | kGeoViewAxes | kGeoViewTickLabels) & ~kGeoViewGrid); break;
    default: return;
  }
  viewport_->flags = f;
}

void GeoCanvas::CycleAxesMode() {
  axesMode_ = (axesMode_ + 1) % 4;
  // The remainder keeps the sign in C++, so a negative mode could stay negative: -2 gives -1,
  // which is set to 0.
  if (axesMode_ < 0) axesMode_ = 0;
  ApplyAxesMode();
  InvalidateScreenRect(clientRect);
  RequestRedraw();
  Draw();
}

void GeoCanvas::ZoomToFit() {
  if (!viewport_) return;
  // The remembered range is restored before the fit. FixAspect(true) then only widens an axis, so
  // the fitted extent stays in view.
  viewport_->SetParamRange(valueRange_.min, valueRange_.max);
  viewport_->FitToExtent();
  FixAspect(true);
  InvalidateScreenRect(clientRect);
  RequestRedraw();
  if (status & kUiVisible) Draw();
}

void GeoCanvas::NotifyViewChanged() { PostToParent(kViewChanged); }

bool GeoCanvas::CacheImage() {
  UiScreen* screen = UiGetScreen();
  // A hidden or covered canvas is not saved, as the screen would not hold its own pixels there.
  // redrawNeeded_ then stays set and the next Draw computes the image again.
  if (!screen || !(status & kUiVisible) || IsCovered()) return false;
  UiRect area = clientRect;
  screen->SaveArea(&cache_, &area);
  if (!cache_.valid) {
    cacheValid_ = 0;
    return false;
  }
  cachedCorners_ = clientRect;
  cacheValid_ = 1;
  redrawNeeded_ = 0;
  return true;
}

bool GeoCanvas::RestoreImage() {
  UiScreen* screen = UiGetScreen();
  if (!screen || !cacheValid_ || !cache_.valid) return false;
  // The saved image can be moved but not scaled, so another size means a full redraw.
  if (clientRect.Width() != cachedCorners_.Width() || clientRect.Height() != cachedCorners_.Height()) return false;
  // The image follows the canvas by the difference from its old corners: a left edge gone from 10
  // to 30 shifts it by 20. The corners are updated only afterwards.
  cache_.rect.Offset(clientRect.left - cachedCorners_.left, clientRect.top - cachedCorners_.top);
  cachedCorners_ = clientRect;
  screen->RestoreArea(this, &cache_, false);
  return true;
}

void GeoCanvas::Draw() {
  if (!(status & kUiVisible)) return;
  UiScreen* screen = UiGetScreen();
  if (!screen) return;
  screen->BeginDraw(this);
  UiObject::DrawFrame(0);
  if (viewport_ && transform_) {
    // When a redraw is needed the old image is not even tried.
    if (redrawNeeded_ || !RestoreImage()) {
      viewport_->Redraw(*transform_);
      CacheImage();
    }
    // Runs after the image has been saved, so what it draws is not in the cache and is drawn anew
    // on each pass.
    viewport_->Draw(*transform_);
  }
  DrawChildren();
  // The tool's rubber band lies over everything the canvas shows, and never in its cached image.
  DrawOverlay();
  screen->EndDraw();
  PostToParent(kRedrawDone);
}

// --- the canvas's own tools ---------------------------------------------

void GeoZoomBoxTool::PenDown(const PaneEvent& e) {
  // The held box's release went elsewhere: that box goes, with no zoom.
  DropBox();
  PaneDragTracker::PenDown(e);
}

void GeoZoomBoxTool::DropBox() {
  // The base class's PenUp ends the track without zooming, which this class's own would do. The
  // current point serves as the release point.
  if (Active()) PaneDragTracker::PenUp(PaneEvent{kPanePenUp, 0, Current().Packed()});
}

void GeoZoomBoxTool::PenUp(const PaneEvent& e) {
  const UiPoint release = e.Point();
  EndBox(&release);
}

// There is no release point when the pen leaves, so null is passed and ViewDragEnd gets only the
// last tracked point. A large enough box still zooms.
void GeoZoomBoxTool::PenLeave(uint32_t) { EndBox(nullptr); }

void GeoZoomBoxTool::EndBox(const UiPoint* release) {
  if (!Active()) return;
  auto* canvas = dynamic_cast<GeoCanvas*>(Pane());
  // Start and end are read before the base class's PenUp, which ends the track.
  const UiPoint start = Start();
  const UiPoint end =
      canvas ? ViewDragEnd(release, Current(), canvas->clientRect.Width(), canvas->clientRect.Height()) : Current();
  PaneDragTracker::PenUp(PaneEvent{kPanePenUp, 0, end.Packed()});
  // Less than 3 pixels in either direction counts as no box: 40 by 2 ends the track without a
  // zoom.
  if (!canvas || std::abs(end.x - start.x) < 3 || std::abs(end.y - start.y) < 3) return;
  UiRect box;
  // The track is relative to the pane while RectFromScreen takes screen pixels, hence the added
  // client origin. Normalizing lets the box be dragged in any direction.
  box.SetNormalizedClamped(start.x + canvas->clientRect.left, start.y + canvas->clientRect.top,
                           end.x + canvas->clientRect.left, end.y + canvas->clientRect.top);
  canvas->SetViewRect(canvas->Transform()->RectFromScreen(box));
  canvas->NotifyViewChanged();
}

int GeoZoomBoxTool::Character(const PaneEvent& e) {
  switch (e.code) {
    case '+':
    case '-':
    case '=':
    case 'x':
      DropBox();
      return 1;
    default: return 0;
  }
}

void GeoZoomBoxTool::DrawShape() {
  UiRect box;
  box.SetNormalizedClamped(Start().x, Start().y, Current().x, Current().y);
  // Drawing by XOR means that a second call with the same corners restores the pixels, so showing
  // and hiding share this method.
  GeoCommandTool::XorClientRect(Pane(), box);
}

PenTool* GeoZoomBoxTool::Clone() const {
  auto* copy = new GeoZoomBoxTool;
  // The track is copied too, so a box being dragged goes on in the copy.
  copy->CopyTrack(*this);
  copy->SetPane(Pane());
  return copy;
}

void GeoPanTool::PenDown(const PaneEvent& e) {
  last_ = e.Point();
  down_ = true;
}

void GeoPanTool::PenUp(const PaneEvent&) { down_ = false; }

void GeoPanTool::PenMove(const PaneEvent& e) {
  if (!down_) return;
  const UiPoint p = e.Point();
  // Old minus new point: a pen moved 10 pixels right gives -10, the window moves left, and the
  // drawing follows the pen.
  const int dx = last_.x - p.x, dy = last_.y - p.y;
  // Moves of one pixel are left out without updating last_, so a slow drag adds up until it
  // reaches two pixels.
  if (std::abs(dx) <= 1 && std::abs(dy) <= 1) return;
  auto* canvas = dynamic_cast<GeoCanvas*>(Pane());
  if (!canvas) return;
  canvas->Scroll(UiPoint{UiClamp16(dx), UiClamp16(dy)});
  // Set only after a scroll, so last_ is the point up to which the view has been moved.
  last_ = p;
  canvas->NotifyViewChanged();
}

PenTool* GeoPanTool::Clone() const {
  auto* copy = new GeoPanTool;
  copy->last_ = last_;
  copy->down_ = down_;
  copy->SetPane(Pane());
  return copy;
}
