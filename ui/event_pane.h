// EventPane: a pane that turns the window system's messages into a small set
// of input events (pen down, up and move, command, character, key) and draws
// in its client coordinates with its own line width and drawing mode.
// ToolPane: hands those events to an exchangeable tool (a PenTool); a tool
// set aside takes over before the next event.
#pragma once

#include <cstdint>

#include "math2d/edit/focus_control.h"
#include "ui/command_object.h"

class ClipItem;
class ToolPane;
struct UiFont;

enum PaneEventKind : int32_t {
  kPanePenDown = 1,
  kPanePenUp = 2,
  kPanePenMove = 3,
  kPaneCommand = 6,
  kPaneCharacter = 7,
  kPaneKey = 8,
};

struct PaneEvent {
  int32_t kind = 0;
  int32_t code = 0;    // command id, character or key; 0 for pen events
  uint32_t detail = 0;  // pen events: the packed point in client coordinates

  UiPoint Point() const { return UiPoint::FromPacked(detail); }
};

// The base of the tools of a ToolPane: every operation does nothing (or
// answers 0), so a tool replaces only the events it cares about. PenEnter
// and PenLeave get the packed pen point in client coordinates.
class PenTool {
 public:
  PenTool() = default;
  PenTool(const PenTool&) = delete;
  PenTool& operator=(const PenTool&) = delete;
  virtual ~PenTool() = default;

  virtual uint16_t Kind() const { return 0; }
  virtual ToolPane* Pane() const { return pane_; }
  virtual void SetPane(ToolPane* pane) { pane_ = pane; }
  virtual void PenDown(const PaneEvent&) {}
  virtual void PenUp(const PaneEvent&) {}
  virtual void PenMove(const PaneEvent&) {}
  virtual void PenEnter(uint32_t) {}
  virtual void PenLeave(uint32_t) {}
  virtual void Hook3(uint32_t) {}
  virtual int Character(const PaneEvent&) { return 0; }
  virtual int Key(const PaneEvent&) { return 0; }
  virtual int Query() const { return 0; }
  virtual void Idle() {}
  // Drawn over the pane's content after the pane redrew it.
  virtual void DrawOverlay() {}
  // A drag out of the pane asks what is dragged (message 3854): the tool may
  // put a new item into the slot or leave it as it is.
  virtual void QueryDragData(ClipItem** /*slot*/) {}
  virtual int Status() const { return 0; }
  virtual void Cancel() {}
  virtual PenTool* Clone() const = 0;

 private:
  friend class ToolPane;
  ToolPane* pane_ = nullptr;
  PenTool* nextRetired_ = nullptr;  // the pane's chain of tools awaiting deletion
};

class EventPane : public FocusControl {
 public:
  EventPane(const UiRect& rect, uint16_t style);
  explicit EventPane(uint16_t style);

  // A command signal becomes the event {6, id} for OnCommand.
  int16_t Message(UiMessage& message) override;
  void OnPenDown(UiPoint point) override;
  void OnPenUp(UiPoint point) override;
  void OnPenMove(UiPoint point) override;
  // Keys 8, 600, 606-609 and those from 256 are key events; the others characters.
  int16_t OnKeyMessage(UiMessage& message) override;

  virtual int Dispatch(const PaneEvent& event);
  virtual int OnCommand(const PaneEvent&) { return 0; }
  virtual void PenDown(const PaneEvent&) {}
  virtual void PenUp(const PaneEvent&) {}
  virtual void PenMove(const PaneEvent&) {}
  virtual int Character(const PaneEvent&) { return 0; }
  virtual int Key(const PaneEvent&) { return 0; }
  virtual int Query() const { return 0; }
  virtual void Idle() {}

  // Drawing in client coordinates: at once inside a drawing the caller
  // opened, else the affected rect is invalidated in a drawing of its own.
  // While the pane repaints (PaintingOverlay), every drawing is at once.
  void DrawLine(UiPoint from, UiPoint to, bool immediate);
  void InvertRect(const UiObject* object, bool immediate);
  void DrawBlock(UiPoint point, bool immediate, int halfSize);
  void DrawCircle(UiPoint centre, int radius, bool immediate);
  void DrawCross(UiPoint point);
  void DrawSegment(UiPoint from, UiPoint to);
  // The window's own frame drawing stays reachable beside this one.
  using FocusControl::DrawFrame;
  void DrawFrame(const UiRect& rect);
  void DrawPolygon(const UiPoint* points, int count);
  void PutPixel(int x, int y);
  void DrawDot(UiPoint point, int size);
  void DrawText(UiPoint point, const char* text, const UiFont* font);
  UiPoint MeasureText(const char* text, const UiFont* font) const;

  uint8_t lineWidth = 1;
  uint8_t drawMode = 0;

  // True while the pane draws a tool's overlay inside its own repaint. The repaint may cover
  // only a part of the pane (what a closed menu uncovered); an overlay drawn in exclusive-or
  // must then stay inside that part, where the content under it was drawn afresh, and must
  // not widen the drawing to pixels that still show it.
  bool PaintingOverlay() const { return paintingOverlay_; }

 protected:
  bool paintingOverlay_ = false;

 private:
  template <typename Fn>
  void Drawing(const UiRect& clientArea, bool immediate, Fn draw);
};

class ToolPane : public EventPane {
 public:
  explicit ToolPane(const UiRect& rect);
  ~ToolPane() override;

  // Deletes the current tool and a pending one, and installs tool. A tool
  // replaced while one of its own operations runs is deleted only when the
  // pane's call into it returns, so it may replace itself.
  void SetTool(PenTool* tool);
  // Replaces the tool waiting to take over.
  void SetPendingTool(PenTool* tool);
  void CommitPendingTool();
  PenTool* GetTool();
  PenTool* CurrentTool() const { return tool_; }
  PenTool* PendingTool() const { return pendingTool_; }

  // Commits a pending tool first.
  int Dispatch(const PaneEvent& event) override;
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  int Character(const PaneEvent& event) override;
  int Key(const PaneEvent& event) override;
  void Idle() override;
  void PenEnter(uint32_t point);
  void PenLeave(uint32_t point);
  void DrawOverlay();
  void QueryDragData(ClipItem** slot);
  int Status();
  void Cancel();

 private:
  class ToolCall;
  // Deletes tool now, or when the outermost call into a tool returns.
  void Retire(PenTool* tool);

  PenTool* tool_ = nullptr;
  PenTool* pendingTool_ = nullptr;
  PenTool* retired_ = nullptr;
  int callDepth_ = 0;
};

// A pane tool that follows a pen drag: pen down starts it (start and current
// point, the shape shown), a move hides the shape, clips the start-to-pen
// segment to the pane's client area and shows it again, pen up hides it and
// ends the drag. Each step does nothing in the wrong state.
class PaneDragTracker : public PenTool {
 public:
  PaneDragTracker() = default;

  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  PenTool* Clone() const override;

  virtual void Redraw() { DrawShape(); }
  virtual void DrawShape() {}
  // The shape is drawn inverted, so showing and hiding both draw it once; the tracker counts
  // them to know whether it is on the screen.
  virtual void Show() {
    shown_ = !shown_;
    Redraw();
  }
  virtual void Hide() {
    shown_ = !shown_;
    Redraw();
  }
  // A redraw of the pane paints over the shape: drawn again over the fresh content, the shape
  // stays on the screen as the user left it, and the next Hide takes it away.
  void DrawOverlay() override {
    if (shown_) Redraw();
  }

  bool Active() const { return track_.active; }
  // Whether the shape is on the screen now.
  bool Shown() const { return shown_; }
  UiPoint Start() const { return track_.start; }
  UiPoint Current() const { return track_.current; }

 protected:
  // Copies the drag state (the shape shown or not), not the pane.
  void CopyTrack(const PaneDragTracker& other) {
    track_ = other.track_;
    shown_ = other.shown_;
  }

 private:
  DragTrack track_;
  bool shown_ = false;
};
