// EventPane: a pane that turns the window system's messages into a small set
// of input events (pen down, up and move, command, character, key) and draws
// in its client coordinates with its own line width and drawing mode.
// ToolPane: hands those events to an exchangeable tool (a PenTool); a tool
// set aside takes over before the next event.
#pragma once

#include <cstdint>

#include "math2d/edit/focus_control.h"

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
// answers 0), so a tool replaces only the events it cares about.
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
  virtual void Hook1(uint32_t) {}
  virtual void Hook2(uint32_t) {}
  virtual void Hook3(uint32_t) {}
  virtual int Character(const PaneEvent&) { return 0; }
  virtual int Key(const PaneEvent&) { return 0; }
  virtual int Query() const { return 0; }
  virtual void Idle() {}
  virtual PenTool* Clone() const = 0;

 private:
  ToolPane* pane_ = nullptr;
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
  void DrawLine(UiPoint from, UiPoint to, bool immediate);
  void InvertRect(const UiObject* object, bool immediate);
  void DrawBlock(UiPoint point, bool immediate, int halfSize);
  void DrawCircle(UiPoint centre, int radius, bool immediate);
  void DrawCross(UiPoint point);
  void DrawSegment(UiPoint from, UiPoint to);
  void DrawFrame(const UiRect& rect);
  void DrawPolygon(const UiPoint* points, int count);
  void PutPixel(int x, int y);
  void DrawDot(UiPoint point, int size);
  void DrawText(UiPoint point, const char* text, const UiFont* font);
  UiPoint MeasureText(const char* text, const UiFont* font) const;

  uint8_t lineWidth = 1;
  uint8_t drawMode = 0;

 private:
  template <typename Fn>
  void Drawing(const UiRect& clientArea, bool immediate, Fn draw);
};

class ToolPane : public EventPane {
 public:
  explicit ToolPane(const UiRect& rect);
  ~ToolPane() override;

  // Deletes the current tool and a pending one, and installs tool.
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
  void ForwardHook1(uint32_t value);
  void ForwardHook2(uint32_t value);

 private:
  PenTool* tool_ = nullptr;
  PenTool* pendingTool_ = nullptr;
};
