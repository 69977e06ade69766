// FocusControl: the toolkit control (type 150) under the math edit controls,
// their boxes and many input controls of the applications: it paints its own
// background and frame, turns pen messages into calls of its pen handlers,
// passes the focus down to the right child and tells its children when it is
// resized. CaretUse, TakeCaret and ApplyTextDisplayMode are what the math
// edit controls share besides.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"
#include "ui/ui_object.h"

class FocusControl : public UiObject {
 public:
  static constexpr uint8_t kType = 150;
  // Status bits a focus control adds; derived controls that are not top
  // level take them away again.
  static constexpr uint16_t kTopLevelBits = 0x8200;

  FocusControl(const UiRect& bounds, uint16_t style);
  // Without a rectangle: real and client rectangles (0, 0, 20, 20).
  explicit FocusControl(uint16_t style);

  int16_t Message(UiMessage& message) override;
  // The frame, then the children, in one screen update; it draws without
  // asking whether it is visible.
  void Draw() override;
  // A child that was hidden gets the focus when this control shows and holds
  // the focus and the child takes it.
  void Add(UiObject* child, bool redraw) override;
  // The resize, then message 23 to every child, first child first.
  void Resize(const UiRect& rect) override;

  // The background and the frame (one pixel for frame style 2, five for
  // 0x10); nothing when draw is false.
  virtual void DrawFrame(bool draw);
  // Pen messages arrive in client coordinates.
  virtual void OnPenDown(UiPoint) {}
  virtual void OnPenUp(UiPoint) {}
  virtual void OnPenMove(UiPoint) {}
  // A key message; by default handed to the parent.
  virtual int16_t OnKeyMessage(UiMessage& message);

  // Gives the focus to the first descendant that takes it, going down while
  // the candidate does not stop the walk (status 0x80).
  void FocusDescendant();

 protected:
  // Message 23 to every child; the last child's answer.
  int16_t SendParentResized();
};

// A control's counted use of the one shared caret: the caret exists exactly
// while at least one CaretUse does.
class CaretUse {
 public:
  CaretUse();
  ~CaretUse();
  CaretUse(const CaretUse&) = delete;
  CaretUse& operator=(const CaretUse&) = delete;
};

// Makes control the owner of the shared caret (a thick bar); false when
// there is no caret or no control.
bool TakeCaret(UiObject* control);

// Gives every text node of the tree the display mode (0, 1 or 2). A
// shallow walk reaches only the texts of the top-level rows, never those
// inside template boxes; mode 2 and deep walks reach every text. A deep walk
// with mode 1 gives the texts inside boxes 0 and the top-level texts 1.
// Nothing for an unset tree.
void ApplyTextDisplayMode(NodeRef tree, int mode, bool deep);

// The walk of ApplyTextDisplayMode.
class TextDisplayModeVisitor : public NodeVisitor {
 public:
  TextDisplayModeVisitor(uint8_t mode, bool deep) : mode(mode), deep(deep) {}
  int32_t Visit(MathNode* node) override;
  int32_t Check(MathNode* node) override;
  int32_t Test(MathNode*) override { return 0; }

  uint8_t mode;
  bool deep;
};
