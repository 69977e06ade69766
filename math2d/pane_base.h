// PaneBase: the pane of the two-dimensional mathematics that event panes and
// the math edit controls build on: a window-type object with its own
// viewports that hands pen and key input to overridable hooks.
#pragma once

#include "ui/ui_object.h"

class PaneBase : public UiObject {
 public:
  static constexpr uint8_t kType = 150;

  PaneBase(const UiRect& rect, uint16_t style);
  explicit PaneBase(uint16_t style);

  int16_t Message(UiMessage& message) override;
  // Opens drawing, paints the frame, draws the children, closes drawing.
  void Draw() override;
  // Adds and, when the pane shows and holds the focus chain, gives the focus
  // to a child that takes it.
  void Add(UiObject* child, bool redraw) override;
  // The resize, then message 23 to every child.
  void Resize(const UiRect& rect) override;
  // The background and the frame by frame style.
  virtual void PaintFrame();

  // Pen messages arrive in client coordinates; keys as the message itself.
  virtual void OnPenDown(UiPoint) {}
  virtual void OnPenUp(UiPoint) {}
  virtual void OnPenMove(UiPoint) {}
  virtual void OnKey(UiMessage&) {}

 protected:
  void SendParentResized();
};
