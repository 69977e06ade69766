// Event panes: messages to events, the drawing helpers, and the tool pane's
// current and pending tools.
#include "ui/event_pane.h"

#include <vector>

#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kDefaultFont = 18;

const UiFont* FontOr(const UiFont* font) { return font ? font : UiGetFont(kDefaultFont); }

bool IsKeyCode(int key) { return key == 8 || key == 600 || (key >= 606 && key <= 609) || key >= 256; }

}  // namespace

EventPane::EventPane(const UiRect& rect, uint16_t styleBits) : FocusControl(rect, styleBits) {}

EventPane::EventPane(uint16_t styleBits) : FocusControl(styleBits) {}

int16_t EventPane::Message(UiMessage& m) {
  if (m.type >= kUiMsgSignalBase && (m.type & 0xF) == 8) {
    PaneEvent event;
    event.kind = kPaneCommand;
    // Inverts type = 136 + 16 * id: type 216 gives (216 - 136) / 16 = 5. OnCommand is called
    // directly, not through Dispatch, so a command does not commit a ToolPane's pending tool.
    event.code = (m.type - 136) / 16;
    if (OnCommand(event)) return 0;
  }
  return FocusControl::Message(m);
}

void EventPane::OnPenDown(UiPoint p) { Dispatch({kPanePenDown, 0, p.Packed()}); }
void EventPane::OnPenUp(UiPoint p) { Dispatch({kPanePenUp, 0, p.Packed()}); }
void EventPane::OnPenMove(UiPoint p) { Dispatch({kPanePenMove, 0, p.Packed()}); }

int16_t EventPane::OnKeyMessage(UiMessage& m) {
  const int key = m.CommandCode();
  Dispatch({IsKeyCode(key) ? kPaneKey : kPaneCharacter, key, 0});
  return 0;
}

// Pen, character and key events answer 1 whatever their handler returned; only a command passes
// its handler's own answer back. Unknown kinds answer 0.
int EventPane::Dispatch(const PaneEvent& event) {
  switch (event.kind) {
    case kPanePenDown: PenDown(event); return 1;
    case kPanePenUp: PenUp(event); return 1;
    case kPanePenMove: PenMove(event); return 1;
    case kPaneCharacter: Character(event); return 1;
    case kPaneKey: Key(event); return 1;
    case kPaneCommand: return OnCommand(event);
    default: return 0;
  }
}

// Runs draw once, or not at all without a screen. Immediate and overlay drawing skips BeginDraw
// and Invalidate, so it relies on a drawing that is already open.
template <typename Fn>
void EventPane::Drawing(const UiRect& clientArea, bool immediate, Fn draw) {
  UiScreen* s = UiGetScreen();
  if (!s) return;
  if (immediate || paintingOverlay_) {
    draw(s);
    return;
  }
  // The screen works in window coordinates: with clientRect at (100, 40), a client area starting
  // at (10, 5) is invalidated from (110, 45).
  UiRect area = clientArea;
  area.Offset(clientRect.left, clientRect.top);
  s->BeginDraw(this);
  s->Invalidate(area);
  draw(s);
  s->EndDraw();
}

void EventPane::DrawLine(UiPoint from, UiPoint to, bool immediate) {
  UiRect area;
  area.SetNormalized(from.x, from.y, to.x, to.y);
  Drawing(area, immediate, [&](UiScreen*) { LineAt(from.x, from.y, to.x, to.y, Brush{1, 1, 0}, 1, kUiXor); });
}

void EventPane::InvertRect(const UiObject* object, bool immediate) {
  if (!object) return;
  UiRect area = object->realRect;
  // realRect is already in window coordinates, so the client origin is taken off here only because
  // Drawing adds it back; the rectangle itself is drawn from realRect unshifted.
  area.Offset(-clientRect.left, -clientRect.top);
  Drawing(area, immediate, [&](UiScreen* s) {
    s->Rectangle(this, object->realRect, Brush{1, 1, Brush::kFill}, 0, kUiInvert);
  });
}

void EventPane::DrawBlock(UiPoint p, bool immediate, int halfSize) {
  const UiRect area = UiRect::Of(p.x - halfSize, p.y - halfSize, p.x + halfSize, p.y + halfSize);
  Drawing(area, immediate, [&](UiScreen*) { FillRectAt(area, Brush{1, 1, Brush::kFill}, 0, kUiInvert); });
}

void EventPane::DrawCircle(UiPoint c, int radius, bool immediate) {
  const int reach = radius + lineWidth;
  const UiRect area = UiRect::Of(c.x - reach, c.y - reach, c.x + reach, c.y + reach);
  Drawing(area, immediate, [&](UiScreen*) { DrawCircleAt(c.x, c.y, radius, Brush{1, 0, 0}, lineWidth, kUiXor); });
}

void EventPane::DrawCross(UiPoint p) {
  const Brush ink{1, 1, 0};
  LineAt(p.x - 2, p.y, p.x + 2, p.y, ink, 1, kUiReplace);
  LineAt(p.x, p.y - 2, p.x, p.y + 2, ink, 1, kUiReplace);
}

void EventPane::DrawSegment(UiPoint from, UiPoint to) {
  LineAt(from.x, from.y, to.x, to.y, Brush{1, 1, 0}, lineWidth, drawMode);
}

void EventPane::DrawFrame(const UiRect& rect) { FillRectAt(rect, Brush{1, 0, 0}, lineWidth, kUiReplace); }

void EventPane::DrawPolygon(const UiPoint* points, int count) {
  UiScreen* s = UiGetScreen();
  if (!s || !points || count < 1) return;
  std::vector<uint32_t> packed;
  packed.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    packed.push_back(UiPoint{UiClamp16(points[i].x + clientRect.left), UiClamp16(points[i].y + clientRect.top)}.Packed());
  s->Polygon(this, packed.data(), count, Brush{1, 1, Brush::kFill}, lineWidth);
}

void EventPane::PutPixel(int x, int y) { FillRectAt(UiRect::Of(x, y, x, y), Brush{1, 1, Brush::kFill}, 0, kUiReplace); }

void EventPane::DrawDot(UiPoint p, int size) {
  if (size < 1) {
    PutPixel(p.x, p.y);
    return;
  }
  DrawCircleAt(p.x, p.y, size, Brush{1, 0, 0}, size, kUiReplace);
}

void EventPane::DrawText(UiPoint p, const char* text, const UiFont* font) {
  if (!text) return;
  UiDrawTextAt(this, UiPoint{UiClamp16(p.x + 1), p.y}, text, UiTextColours{1, 0, 0}, FontOr(font), -1);
}

UiPoint EventPane::MeasureText(const char* text, const UiFont* font) const {
  UiScreen* s = UiGetScreen();
  if (!s || !text) return {};
  return {UiClamp16(s->TextWidth(text, FontOr(font), -1)), UiClamp16(s->TextHeight(text, FontOr(font)))};
}

// --- ToolPane --------------------------------------------------------------

ToolPane::ToolPane(const UiRect& rect) : EventPane(rect, 1) {}

ToolPane::~ToolPane() {
  // The tools are detached first: a tool that tidies up in its destructor
  // (erases what it drew) finds no pane, whose window is going away.
  for (PenTool* t = retired_; t; t = t->nextRetired_) t->pane_ = nullptr;
  if (tool_) tool_->pane_ = nullptr;
  if (pendingTool_) pendingTool_->pane_ = nullptr;
  delete tool_;
  delete pendingTool_;
  while (retired_) {
    PenTool* next = retired_->nextRetired_;
    delete retired_;
    retired_ = next;
  }
}

// Holds the retired tools for the length of one call into a tool.
class ToolPane::ToolCall {
 public:
  explicit ToolCall(ToolPane* pane) : pane_(pane) { ++pane_->callDepth_; }
  // Only the outermost call empties the chain. If a PenDown handler triggers DrawOverlay, the
  // depth goes 1, 2, 1, 0, and a tool retired on the way lives until the last step, when no pane
  // call into a tool is still running.
  ~ToolCall() {
    if (--pane_->callDepth_ > 0) return;
    while (pane_->retired_) {
      PenTool* tool = pane_->retired_;
      // The tool is unlinked before its delete. The depth is 0 by then, so a tool that its
      // destructor retires is deleted at once and never joins the chain.
      pane_->retired_ = tool->nextRetired_;
      delete tool;
    }
  }
  ToolCall(const ToolCall&) = delete;
  ToolCall& operator=(const ToolCall&) = delete;

 private:
  ToolPane* pane_;
};

void ToolPane::Retire(PenTool* tool) {
  if (!tool) return;
  if (callDepth_ == 0) {
    delete tool;
    return;
  }
  tool->nextRetired_ = retired_;
  retired_ = tool;
}

// Takes ownership of tool; null leaves the pane without one. Setting the current tool again
// returns early and leaves a pending tool waiting.
void ToolPane::SetTool(PenTool* tool) {
  if (tool == tool_) return;
  Retire(tool_);
  tool_ = tool;
  if (tool_) tool_->SetPane(this);
  // On the commit path tool is the pending one and has just become current, so it must not be
  // retired; any other pending tool is dropped.
  if (pendingTool_ != tool) Retire(pendingTool_);
  pendingTool_ = nullptr;
}

// The pane owns the waiting tool from here on, but SetPane reaches it only when it is committed.
// Null calls off the takeover.
void ToolPane::SetPendingTool(PenTool* tool) {
  if (tool == pendingTool_) return;
  Retire(pendingTool_);
  pendingTool_ = tool;
}

void ToolPane::CommitPendingTool() {
  if (pendingTool_) SetTool(pendingTool_);
}

// Committing may delete the tool that was current, so a pointer from an earlier CurrentTool or
// GetTool call can be stale afterwards.
PenTool* ToolPane::GetTool() {
  CommitPendingTool();
  return tool_;
}

int ToolPane::Dispatch(const PaneEvent& event) {
  CommitPendingTool();
  return EventPane::Dispatch(event);
}

// This and the forwarding methods below share one pattern: the ToolCall opens before tool_ is read
// and keeps the tool alive if it replaces itself inside the call. Without a tool the event is
// dropped or answered with 0.
void ToolPane::PenDown(const PaneEvent& e) {
  ToolCall call(this);
  if (tool_) tool_->PenDown(e);
}
void ToolPane::PenUp(const PaneEvent& e) {
  ToolCall call(this);
  if (tool_) tool_->PenUp(e);
}
void ToolPane::PenMove(const PaneEvent& e) {
  ToolCall call(this);
  if (tool_) tool_->PenMove(e);
}
int ToolPane::Character(const PaneEvent& e) {
  ToolCall call(this);
  return tool_ ? tool_->Character(e) : 0;
}
int ToolPane::Key(const PaneEvent& e) {
  ToolCall call(this);
  return tool_ ? tool_->Key(e) : 0;
}
void ToolPane::Idle() {
  ToolCall call(this);
  if (tool_) tool_->Idle();
}
void ToolPane::PenEnter(uint32_t point) {
  ToolCall call(this);
  if (tool_) tool_->PenEnter(point);
}
void ToolPane::PenLeave(uint32_t point) {
  ToolCall call(this);
  if (tool_) tool_->PenLeave(point);
}
void ToolPane::DrawOverlay() {
  ToolCall call(this);
  if (!tool_) return;
  // The old value is put back rather than false, so a nested overlay draw does not end the outer
  // one's immediate drawing.
  const bool outer = paintingOverlay_;
  paintingOverlay_ = true;
  tool_->DrawOverlay();
  paintingOverlay_ = outer;
}
void ToolPane::QueryDragData(ClipItem** slot) {
  ToolCall call(this);
  if (tool_) tool_->QueryDragData(slot);
}
int ToolPane::Status() {
  ToolCall call(this);
  return tool_ ? tool_->Status() : 0;
}
void ToolPane::Cancel() {
  ToolCall call(this);
  if (tool_) tool_->Cancel();
}

// --- PaneDragTracker -------------------------------------------------------

void PaneDragTracker::PenDown(const PaneEvent& event) {
  if (track_.Begin(event.Point())) Show();
}

void PaneDragTracker::PenUp(const PaneEvent& event) {
  if (!track_.active) return;
  // Hide draws the shape a second time to remove it, so it must run while track_ still holds the
  // points it was shown with; PenMove keeps the same order around Follow.
  Hide();
  track_.Finish(event.Point());
}

void PaneDragTracker::PenMove(const PaneEvent& event) {
  if (!track_.active) return;
  Hide();
  track_.Follow(event.Point(), Pane());
  Show();
}

// The copy takes over the shown flag too, so its next Hide removes a shape this tracker drew. It
// is a plain PaneDragTracker: a subclass that draws a shape needs its own Clone.
PenTool* PaneDragTracker::Clone() const {
  auto* copy = new PaneDragTracker;
  copy->CopyTrack(*this);
  copy->SetPane(Pane());
  return copy;
}
