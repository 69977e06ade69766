// The containers that give a math edit control a fixed place on the screen:
// MathEditFrame (type 82) forwards pen and focus to its control and scrolls
// the cursor into view; MathEditPanel makes and owns its control;
// MathEditBox keeps a fixed width, follows the control's height and scrolls
// it sideways by pen drags and by two ScrollArrowButtons.
#pragma once

#include <cstdint>

#include "math2d/edit/focus_control.h"
#include "math2d/edit/math_edit_control.h"
#include "ui/ui_window.h"

class MathEditFrame : public FocusControl {
 public:
  static constexpr uint8_t kType = 82;

  MathEditFrame(const UiRect& bounds, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  virtual int16_t VisibleWidth() const;
  virtual MathEditControl* GetControl() const = 0;
  virtual void SetControl(MathEditControl* control) = 0;
  virtual void CopyFrom(MathEditControl* other);

  // Scrolls the control so that the rectangle (screen coordinates) shows:
  // centred for flag 0, else at the nearer edge; true when it moved.
  bool ScrollRectIntoView(const UiRect& rect, int flag);
  bool ScrollCursorIntoView(int flag);
  bool ScrollPointIntoView(UiPoint point, int flag);

  MathEditControl* control = nullptr;

 protected:
  // Moves the control sideways, its clip kept inside the client area.
  void MoveControl(int dx);
  void ClipControl();
  void RedrawFrame();
};

// SetExpression through a window's control; false without either.
bool SetExpressionOfWindow(MathEditFrame* window, const NodeRef& expr, bool raiseLimits);
// The text read by the engine into the window's control, or the text itself
// when no tree results (an empty text for none).
bool SetExpressionOfWindowFromText(MathEditFrame* window, const char* text, bool raiseLimits, int flag);

class MathEditPanel : public MathEditFrame {
 public:
  MathEditPanel(const UiRect& bounds, int16_t id, uint16_t style, bool readOnly, int lineMode, int16_t maxNodes,
                int16_t maxItems);

  MathEditControl* GetControl() const override { return control; }
  void SetControl(MathEditControl* c) override;
};

// The arrow of a box: signal 8 when pressed, again after 18 ticks held and
// then every 9; never takes the focus.
class ScrollArrowButton : public UiObject {
 public:
  static constexpr int16_t kLeftId = 401;
  static constexpr int16_t kRightId = 402;
  static constexpr uint16_t kRepeatTimer = 1;

  ScrollArrowButton(const UiRect& bounds, bool pointsLeft, int16_t id);
  ~ScrollArrowButton() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void SetHighlight(bool on);
  bool IsActive() const { return pressed || highlighted; }

  bool pointsLeft;
  bool pressed = false;
  bool highlighted = false;

 private:
  // Drawn at once where it shows (pressed, released, highlighted).
  void Redraw();
  void Press(int32_t firstDelay);
  void Release();
};

class MathEditBox : public MathEditPanel {
 public:
  static constexpr uint8_t kPenScrolls = 0x01;
  static constexpr uint8_t kDragging = 0x02;
  static constexpr uint8_t kAlignMask = 0x0C;
  static constexpr int kAlignShift = 2;
  static constexpr int kDeadZone = 5;

  MathEditBox(const UiRect& bounds, int alignment, int16_t id, uint16_t style, bool readOnly, int lineMode,
              int16_t maxNodes, int16_t maxItems);
  ~MathEditBox() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  int16_t VisibleWidth() const override { return static_cast<int16_t>(rightLimit - leftLimit - 1); }
  void CopyFrom(MathEditControl* other) override;

  int Alignment() const { return (boxFlags & kAlignMask) >> kAlignShift; }
  void SetPenScrolls(bool on);
  void ScrollBy(int16_t dx);
  void DragScroll(int x);
  void StepLeft();
  void StepRight();
  void FitControl();
  bool ClampScroll(bool updateArrows);
  void UpdateArrows();
  void PlaceArrows();

  ScrollArrowButton* rightArrow = nullptr;
  ScrollArrowButton* leftArrow = nullptr;
  int16_t leftLimit = 0;
  int16_t rightLimit = 0;
  int16_t dragX = 0;
  int16_t pinnedRight = 0;
  uint8_t boxFlags = 0;

 private:
  void ShowLeftArrow();
  void ShowRightArrow();
  void HideArrow(ScrollArrowButton*& arrow, bool left);
};

// A toolkit window (type 82) around a control that fills its client area;
// its scroll bars follow the control's extent and the cursor stays in view.
class MathEditWindow : public UiWindow {
 public:
  static constexpr uint8_t kType = 82;

  MathEditWindow(const UiRect& bounds, uint16_t style, int16_t id, bool readOnly, int lineMode);

  int16_t Message(UiMessage& message) override;
  virtual MathEditControl* GetControl() const { return control; }
  virtual void SetControl(MathEditControl* c) { control = c; }
  // Scrolls the control so that the rectangle (screen coordinates) shows:
  // centred for flag 0, else at the nearer edge; true when it moved.
  bool ScrollRectIntoView(const UiRect& rect, int flag);
  void UpdateScrollBars();

  MathEditControl* control = nullptr;
};
