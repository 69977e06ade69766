// The differential-equation graph canvas: binding, tools, redraws, the view
// snapshots and commands, the point conversions and hit tests, and drawing.
#include "apps/diffeq/diffeq_canvas.h"

#include "apps/diffeq/diffeq_tools.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// Parsing decimal text keeps fractions such as 0.0001 exact, where a binary double would round
// them.
DecimalNumber Number(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

DecimalNumber Width(const GeoRange& r) { return r.max - r.min; }

// Pixels a scroll keeps between a point and the view's edge.
constexpr int32_t kScrollMargin = 20;

}  // namespace

// Queues the refresh command for the window instead of running it here, so the caller finishes its
// own work first. Without a queue or a window nothing is posted.
void DiffEqPostRefresh(UiObject* window) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !window) return;
  UiMessage m;
  m.type = AppCommandSignal(DiffEqCanvas::kRefreshCommand);
  m.data = DiffEqCanvas::kRefreshCommand;
  m.target = window;
  q->PushOrUpdate(m);
}

DiffEqCanvas::DiffEqCanvas(const UiRect& rect) : GeoCanvas(rect, 0, 0) {
  ToolPane::SetTool(new DiffEqSelectTool(this));
}

DiffEqCanvas::~DiffEqCanvas() {
  // The tools reach the canvas and the graph object as they go.
  ToolPane::SetTool(nullptr);
  ReleaseViewport();
  graph_ = nullptr;
}

// Binding the graph already held does nothing, so its viewport is not released and set again.
// Otherwise the old viewport goes while graph_ still names the old graph, and the new one is set
// after. Null unbinds, and the graph methods below then return early.
void DiffEqCanvas::Bind(DiffEqGraphObject* graph) {
  if (graph == graph_) return;
  ReleaseViewport();
  graph_ = graph;
  if (graph_) SetViewport(graph_);
}

// ---- tools ---------------------------------------------------------------

DiffEqTool* DiffEqCanvas::Tool() const { return DiffEqToolOf(CurrentTool()); }

// The marker is hidden while the outgoing tool is still the current one. After ToolPane::SetTool,
// Tool() would name the new tool and the old marker could no longer be reached through it.
void DiffEqCanvas::SetTool(DiffEqTool* tool) {
  StopTool();
  ToolPane::SetTool(tool);
}

// Only hides the marker: the tool stays current and goes on receiving input.
void DiffEqCanvas::StopTool() {
  if (DiffEqTool* tool = Tool()) tool->HideMarker();
}

// With select, changes to the select tool unless a tool of that kind is already current. Without
// it, replaces a trace or field cursor tool that has lost what it works on with the plain cursor
// at the same pixel, and leaves other tools alone.
void DiffEqCanvas::FallbackTool(bool select) {
  if (!graph_) return;
  PenTool* current = CurrentTool();
  const uint16_t kind = current ? current->Kind() : 0;
  if (select) {
    if (kind != DiffEqModifyTool::kSelectKind) SetTool(new DiffEqSelectTool(this));
    return;
  }
  // Tracing needs either solution content or a usable figure, the two sources LocateOnCurve
  // chooses between, so both must be missing before the tool is given up.
  const bool nothingToTrace = kind == DiffEqTraceTool::kKind && !graph_->HasContent() && !graph_->AnyFigureUsable();
  const bool noField = kind == DiffEqFieldCursorTool::kKind && !graph_->CanDrawField();
  if (!nothingToTrace && !noField) return;
  // Copied by value before SetTool replaces the tool that holds the position.
  const UiPoint at = Tool()->PixelPoint();
  StopTool();
  SetTool(new DiffEqCursorTool(this, &at));
}

// ---- redraws --------------------------------------------------------------

void DiffEqCanvas::MarkDirty() {
  // Requested even without a graph, so that the next Draw rebuilds the picture instead of
  // restoring the cached one. The view commands set the graph's new ranges before they come here,
  // so SyncTransform runs with those in place.
  RequestRedraw();
  if (!graph_) return;
  graph_->Invalidate(false);
  SyncTransform();
}

void DiffEqCanvas::MarkViewChanged() {
  MarkDirty();
  PostSystemCommand(kViewNotice);
}

// Marks the screen area only. No rebuild is requested, so Draw may still use the cached image.
void DiffEqCanvas::InvalidateView() {
  if (UiScreen* screen = UiGetScreen()) screen->Invalidate(clientRect);
}

void DiffEqCanvas::PostToWindow(uint16_t command) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !parent) return;
  UiMessage m;
  m.type = AppCommandSignal(command);
  m.data = command;
  m.target = parent;
  q->PushOrUpdate(m);
}

// ---- snapshots ------------------------------------------------------------

std::unique_ptr<DiffEqSettingsRecord> DiffEqCanvas::Snapshot() const {
  // Dereferences graph_ unchecked: callers make sure that a graph is bound.
  auto record = std::make_unique<DiffEqSettingsRecord>();
  record->Fill(*graph_);
  return record;
}

void DiffEqCanvas::SaveStartView() {
  if (graph_) start_ = Snapshot();
}

// Keeps a single level: each call overwrites the one record, so an earlier view is gone once the
// next is saved.
void DiffEqCanvas::SavePrevious() {
  if (!graph_) return;
  if (!previous_) previous_ = std::make_unique<DiffEqSettingsRecord>();
  previous_->Fill(*graph_);
}

void DiffEqCanvas::RestorePrevious() {
  if (!graph_ || !previous_) return;
  // The present state is taken before the old one is applied and then becomes previous_. The two
  // thus swap, and a second call brings back the view the first one left.
  std::unique_ptr<DiffEqSettingsRecord> now = Snapshot();
  previous_->Apply(*graph_);
  previous_ = std::move(now);
  MarkDirty();
  DiffEqPostRefresh(parent);
}

void DiffEqCanvas::RestoreStartView() {
  if (!graph_ || !start_) return;
  // Saved first so that RestorePrevious can undo the jump. start_ itself is kept and can be
  // applied again.
  SavePrevious();
  start_->Apply(*graph_);
  MarkViewChanged();
}

// ---- view commands --------------------------------------------------------

void DiffEqCanvas::ZoomBy(int32_t direction) {
  if (!graph_) return;
  {
    // The enclosing braces end this backend scope before MarkViewChanged runs, so it covers just
    // the arithmetic and the setting of the ranges.
    BcdBackendScope handheld;
    SavePrevious();
    // The factor scales the range, not the picture: below 1 the direction halves it and so zooms
    // in. A range of -5 to 5 becomes -2.5 to 2.5 with direction -1, and -10 to 10 with direction
    // 1.
    const DecimalNumber f = direction < 1 ? Number("0.5") : DecimalNumber(2);
    const GeoRange x = graph_->XRange().ScaleAboutCenter(f);
    const GeoRange y = graph_->YRange().ScaleAboutCenter(f);
    const DecimalNumber narrowest = Number("0.0001");
    const DecimalNumber widest = Number("200000");
    // Both new widths are checked before either range is set, so a refused zoom leaves the two
    // axes as they were. A width of 150000 doubled is 300000, above the limit, and stops the zoom;
    // exactly 200000 or 0.0001 still passes.
    for (const DecimalNumber& w : {Width(x), Width(y)})
      if (w < narrowest || w > widest) return;
    graph_->SetXRange(x.min, x.max);
    graph_->SetYRange(y.min, y.max);
  }
  MarkViewChanged();
}

void DiffEqCanvas::QuickInitialize() {
  if (!graph_) return;
  const DecimalNumber twenty(20);
  // A twentieth of the pixel size is the half-width of the range, which puts the origin in the
  // centre with ten pixels to the unit on both axes. A width of 160 gives w = 8, so -8 to 8 is 16
  // units over 160 pixels.
  const DecimalNumber w = DecDivideSafe(DecimalNumber(clientRect.Width()), twenty);
  const DecimalNumber h = DecDivideSafe(DecimalNumber(clientRect.Height()), twenty);
  graph_->SetXRange(w.UnaryMinus(), w);
  graph_->SetYRange(h.UnaryMinus(), h);
  graph_->Recompute();
  MarkViewChanged();
}

void DiffEqCanvas::Square() {
  if (!graph_) return;
  SavePrevious();
  GeoViewTransform* view = Transform();
  // Only x changes; y sets the scale to match. With 20 pixels per unit in x and 10 in y the factor
  // is 2: the x range doubles about its centre and x drops to 10 pixels per unit too.
  GeoRange x = graph_->XRange().ScaleAboutCenter(DecDivideSafe(view->ScaleX(), view->ScaleY()));
  x.min.Normalize();
  x.max.Normalize();
  graph_->SetXRange(x.min, x.max);
  graph_->Recompute();
  MarkViewChanged();
}

void DiffEqCanvas::SetViewRect(const GeoRect& rect) {
  if (graph_) graph_->Invalidate(false);
  GeoCanvas::SetViewRect(rect);
}

// Returns true only when the view was moved. Both edges of an axis shift by the same amount, so
// the size of the view and with it the zoom are kept.
bool DiffEqCanvas::ScrollIntoView(const GeoPoint& p) {
  if (!graph_) return false;
  const GeoRect view = ViewRect();
  if (view.ContainsPoint(p)) return false;
  const DecimalNumber margin(kScrollMargin);
  // The margin is in pixels and the scales are pixels per unit, so each axis gets its own margin
  // in world units.
  const DecimalNumber mx = DecDivideSafe(margin, Transform()->ScaleX());
  const DecimalNumber my = DecDivideSafe(margin, Transform()->ScaleY());
  const DecimalNumber zero(0);
  DecimalNumber dx, dy;
  if (p.y - view.ymax > zero) {
    dy = p.y - view.ymax + my;
  } else if (p.y - view.ymin < zero) {
    dy = p.y - view.ymin - my;
  }
  if (p.x - view.xmin < zero) {
    dx = p.x - view.xmin - mx;
  } else if (p.x - view.xmax > zero) {
    // At 10 pixels per unit mx is 2. With a view of 0 to 10 and a point at 13, dx is 13 - 10 + 2 =
    // 5, and the view becomes 5 to 15 with the point 20 pixels inside the edge.
    dx = p.x - view.xmax + mx;
  }
  GeoRect moved;
  moved.Set(view.xmin + dx, view.ymin + dy, view.xmax + dx, view.ymax + dy);
  SetViewRect(moved);
  return true;
}

// ---- size -----------------------------------------------------------------

void DiffEqCanvas::Resize(const UiRect& rect) {
  // Compared before the base class takes the new rectangle. Growth in either direction uncovers
  // area the kept picture does not have; shrinking alone requests no rebuild here.
  if (rect.Width() > clientRect.Width() || rect.Height() > clientRect.Height()) MarkDirty();
  GeoCanvas::Resize(rect);
}

void DiffEqCanvas::AdjustToSize(const UiRect& p) {
  // Only the size counts: a rectangle of the same size at another position is ignored.
  if (p.Width() == clientRect.Width() && p.Height() == clientRect.Height()) return;
  UiScreen* screen = UiGetScreen();
  if (screen) screen->BeginDraw(this);
  DiffEqTool* tool = Tool();
  // Hidden while the old geometry still holds; Relocate places the tool again once the transform
  // and the ranges are new.
  if (tool) tool->HideMarker();
  // Needed besides Resize, which marks the canvas dirty only when it grows.
  RequestRedraw();
  Resize(p);
  Transform()->ResizeKeepCentre(p.left, p.top, p.right, p.bottom);
  if (graph_) {
    // The transform has worked out the new view, and the graph takes its ranges from it so that
    // the two agree.
    const GeoRect view = Transform()->GetRect();
    graph_->SetXRange(view.xmin, view.xmax);
    graph_->SetYRange(view.ymin, view.ymax);
  }
  if (tool) tool->Relocate();
  InvalidateView();
  if (screen) screen->EndDraw();
}

// ---- conversions and hit tests --------------------------------------------

GeoPoint DiffEqCanvas::WorldOf(UiPoint pixel) const { return Transform()->PointFromScreen(pixel); }

UiPoint DiffEqCanvas::PixelOf(const GeoPoint& point) const { return Transform()->PointToScreen(point); }

// Gives a box of kHitRadius pixels to each side of the pixel, not a point. Dividing by each axis's
// own scale keeps it square on the screen even when the axes are scaled differently.
GeoRect DiffEqCanvas::PixelToWorld(UiPoint pixel) const {
  const GeoPoint p = WorldOf(pixel);
  const DecimalNumber r(kHitRadius);
  const DecimalNumber hx = DecDivideSafe(r, Transform()->ScaleX());
  const DecimalNumber hy = DecDivideSafe(r, Transform()->ScaleY());
  GeoRect rect;
  rect.Set(p.x - hx, p.y - hy, p.x + hx, p.y + hy);
  return rect;
}

int32_t DiffEqCanvas::HitInitial(UiPoint pixel) {
  if (!graph_) return -1;
  bool changed = false;
  const int32_t hit = graph_->HitTestAll(PixelToWorld(pixel), &changed);
  // The hit test can change the selection, so a redraw is queued for that even when nothing was
  // hit.
  if (changed) PostDraw();
  return hit;
}

void DiffEqCanvas::DropSelection() {
  if (graph_ && graph_->Deselect()) PostDraw();
}

// Unlike PostDraw alone, this makes the queued draw rebuild the picture instead of reusing the
// kept one.
void DiffEqCanvas::RedrawLater() {
  RequestRedraw();
  PostDraw();
}

void DiffEqCanvas::PostDraw() {
  // A start point shows its selection (a ring for the selected one). The canvas draws them
  // again from its kept picture once the input at hand is through: a tool that changes the
  // selection may be the one a redraw replaces.
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = AppCommandSignal(kDrawCommand);
  m.data = kDrawCommand;
  m.target = this;
  q->PushOrUpdate(m);
}

GeoPoint DiffEqCanvas::InitialPoint(int32_t index) {
  GeoPoint p;
  if (graph_) graph_->GetStartPoint(index, &p);
  return p;
}

void DiffEqCanvas::AddInitial(UiPoint pixel, bool select) {
  if (!graph_) return;
  const GeoPoint p = WorldOf(pixel);
  // The select argument is not passed on to the graph; it only decides below whether the canvas
  // redraws at once and which command the window gets.
  graph_->AddInitialCondition(p.x, p.y, false);
  if (select) {
    Redraw();
    PostToWindow(kRefreshEditorCommand);
  } else {
    PostToWindow(kRefreshCommand);
  }
}

void DiffEqCanvas::MoveInitial(int32_t index, const GeoPoint& point) {
  if (!graph_) return;
  graph_->SetStartPoint(index, point.x, point.y);
  PostToWindow(kRefreshCommand);
}

// pixel is both input and output: it ends on the snapped point, so a marker drawn there sits on
// the field. The outputs are written even when nothing snapped, and the result tells the two cases
// apart; without a graph they stay untouched.
bool DiffEqCanvas::LocateFree(UiPoint* pixel, GeoPoint* point, GeoPoint* vector) {
  if (!graph_) return false;
  GeoPoint p = WorldOf(*pixel);
  GeoPoint v;
  const bool snapped = graph_->SnapToField(&p, &v.x, &v.y);
  *point = p;
  if (vector) *vector = v;
  *pixel = PixelOf(p);
  return snapped;
}

// Moves by whole field spacings in world units and snaps again: with a spacing of 0.5, dx = -1
// takes x from 1 to 0.5. The point is written only when the snap succeeds, so a failed step leaves
// the caller where it was.
bool DiffEqCanvas::StepOnField(GeoPoint* point, int32_t dx, int32_t dy) {
  if (!graph_) return false;
  GeoPoint p = *point;
  p.x = p.x + DecimalNumber(dx) * graph_->FieldStepX();
  p.y = p.y + DecimalNumber(dy) * graph_->FieldStepY();
  DecimalNumber a, b;
  if (!graph_->SnapToField(&p, &a, &b)) return false;
  *point = p;
  return true;
}

bool DiffEqCanvas::LocateOnCurve(UiPoint* pixel, GeoPoint* point, int32_t* curve, int32_t* index) {
  if (!graph_) return false;
  const GeoPoint p = WorldOf(*pixel);
  int32_t c = -1, k = -1;
  GeoPoint onCurve;
  const bool found = graph_->NearestCurvePoint(p, false, false, &c, &k, &onCurve);
  GeoPoint onGraph;
  const GeoFigure* figure = graph_->NearestFigure(p, &onGraph);
  // onCurve is compared only when a curve point was found. The comparison is strict, so a tie goes
  // to the curve, whose points can be stepped along: a curve at 0.5 loses to a graph at 0.3 but
  // wins against one at 0.5.
  const bool graphCloser =
      figure && onGraph.IsFinite() && (!found || GeoPointDistance(onGraph, p) < GeoPointDistance(onCurve, p));
  if (!found && !graphCloser) return false;
  if (graphCloser) {
    // A function graph has no stored points to step along.
    *point = onGraph;
    *curve = -1;
    *index = -1;
  } else {
    *point = onCurve;
    *curve = c;
    *index = k;
  }
  *pixel = PixelOf(*point);
  return true;
}

bool DiffEqCanvas::CurvePoint(UiPoint* pixel, GeoPoint* point, int32_t curve, int32_t index) {
  // The -1 that LocateOnCurve gives for a function graph is refused here, as are positions past
  // the end.
  if (!graph_ || curve < 0 || index < 0 || curve >= graph_->Count() || index >= graph_->CurvePointCount(curve))
    return false;
  if (!graph_->CurvePoint(curve, index, point)) return false;
  *pixel = PixelOf(*point);
  return true;
}

bool DiffEqCanvas::StepOnCurve(int32_t* curve, int32_t* index, int32_t curveStep, int32_t pointStep) {
  UiPoint pixel;
  GeoPoint at;
  // A curve computed again over a moved view may have fewer points.
  if (graph_ && *curve >= 0 && *curve < graph_->Count() && *index >= graph_->CurvePointCount(*curve))
    *index = graph_->CurvePointCount(*curve) - 1;
  // A curve without points had its index clamped to -1 just above, so it is refused here, and the
  // code below can count on at least one point.
  if (!CurvePoint(&pixel, &at, *curve, *index)) return false;
  if (curveStep != 0) {
    const int32_t count = graph_->Count();
    int32_t c = *curve + curveStep;
    // Curves wrap round while points stop at the ends: of three curves, one step on from curve 2
    // gives 0, and one back from curve 0 gives 2.
    if (c < 0) c = count - 1;
    if (c >= count) c = 0;
    int32_t k = 0;
    GeoPoint found;
    // The new curve is entered at its point nearest to the present position, as the same index may
    // lie elsewhere on it. pointStep plays no part in a change of curve.
    if (!graph_->NearestCurvePoint(at, true, false, &c, &k, &found)) return false;
    *curve = c;
    *index = k;
    return true;
  }
  const int32_t last = graph_->CurvePointCount(*curve) - 1;
  int32_t k = *index + pointStep;
  if (k > last) k = last;
  if (k < 0) k = 0;
  *index = k;
  return true;
}

// ---- messages, keys and drawing -------------------------------------------

int16_t DiffEqCanvas::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenDown:
      // A tap on the graph beside the editor makes it the window the menus and keys act
      // on, and the tool still takes the tap.
      if (auto* window = dynamic_cast<AppWindow*>(parent)) {
        AppFrame* frame = window->Frame();
        if (frame && frame->Active() != window) UiSetFocus(window);
      }
      break;
    case 11:
      // A paste that is not taken goes on to the base class like the other messages.
      if (Paste()) return 0;
      break;
    case kUiMsgFocusGained:
      // A redraw still pending in the graph is picked up when the canvas gets the focus back.
      if (graph_ && graph_->RedrawPending()) {
        RequestRedraw();
        InvalidateView();
      }
      break;
    case kUiMsgFocusLost:
      StopTool();
      DropSelection();
      break;
    case 23:
      if (parent) AdjustToSize(parent->clientRect);
      return 0;
    case 60:
    // PostDraw's message arrives here. No rebuild is requested, so Draw can restore the cached
    // image and put the start points over it.
    case AppCommandSignal(kDrawCommand):
      InvalidateView();
      Draw();
      break;
    default: break;
  }
  return GeoCanvas::Message(m);
}

int DiffEqCanvas::Character(const PaneEvent& e) {
  switch (e.code) {
    // The sign is that of the range's change: '+' passes -1 to narrow the range and magnify the
    // picture.
    case '+': ZoomBy(-1); return 1;
    case '-': ZoomBy(1); return 1;
    case '=': RestorePrevious(); return 1;
    case 'x': CycleAxesMode(); return 1;
    default: return GeoCanvas::Character(e);
  }
}

int DiffEqCanvas::Key(const PaneEvent& e) {
  // A current tool gets the key through ToolPane directly, bypassing the key handling of
  // GeoCanvas.
  if (Tool()) return ToolPane::Key(e);
  return GeoCanvas::Key(e);
}

void DiffEqCanvas::Draw() {
  // drawing_ stops a nested call from starting a second draw. It is set after the early returns,
  // so none of them can leave it set.
  if (!(status & kUiVisible) || drawing_) return;
  UiScreen* screen = UiGetScreen();
  if (!screen) return;
  drawing_ = 1;
  if (graph_ && graph_->ContentChanged()) FallbackTool(true);
  screen->BeginDraw(this);
  // The marker must be off before the picture is restored or cached, or it could end up in the
  // kept image.
  StopTool();
  UiObject::DrawFrame(0);
  GeoViewTransform* view = Transform();
  if (graph_ && view) {
    // The cached image is tried only when no rebuild is due, and a failed restore falls back to a
    // full rebuild.
    if (RedrawNeeded() || !RestoreImage()) {
      InvalidateView();
      EraseClient();
      graph_->Refresh(*view);
      // Cached before the start points are drawn, so that a changed selection ring needs only the
      // image restored and the points drawn anew.
      CacheImage();
    }
    if (!graph_->ContentChanged()) graph_->DrawStartPoints(*view);
  }
  DrawChildren();
  // A zoom box still held (the pen left the graph before it was lifted) is inverted over the
  // fresh content, never into the cached image: the screen keeps it as the user left it and
  // its next hide takes it away, not draws it back.
  DrawOverlay();
  screen->EndDraw();
  drawing_ = 0;
}
