// The places that show a math edit field, which grows with its content,
// through a window onto it and keep its cursor in view: MathEditFieldBox
// (abstract), MathEditFieldScrollBox (owns its field and follows its cursor
// and selection), MathEditFieldArrowBox (thin scroll arrows at both edges,
// sideways pen drags, left or right alignment) and MathEditFieldWindow (a
// toolkit window whose scroll bars follow the field).
#pragma once

#include <cstdint>

#include "math2d/edit/focus_control.h"
#include "math2d/edit/math_edit_box.h"
#include "math2d/edit/math_edit_field.h"
#include "ui/ui_window.h"

class MathEditFieldBox : public FocusControl {
 public:
  static constexpr uint8_t kType = 82;

  MathEditFieldBox(const UiRect& bounds, uint16_t style);
  explicit MathEditFieldBox(uint16_t style);

  int16_t Message(UiMessage& message) override;
  virtual MathEditField* GetField() const = 0;
  virtual void SetField(MathEditField* field) = 0;
  // The field takes other's state, rectangle and read-only flag.
  virtual void CopyFrom(MathEditField* other);

  // Moves the field so that r (screen coordinates) lies inside the client
  // rectangle: into the middle, or with minimal only as far as needed; the
  // field's left (top) edge never comes right of (below) the client's.
  bool ScrollIntoView(const UiRect& r, bool minimal);
  bool ScrollToCaret(bool minimal);

 protected:
  // The field's clip: its rectangle inside the client rectangle.
  void ClipField();
  void Repaint();
};

class MathEditFieldScrollBox : public MathEditFieldBox {
 public:
  MathEditFieldScrollBox(const UiRect& bounds, int16_t id, bool readOnly, int16_t maxNodes, int16_t maxItems,
                         uint16_t style);

  // A rectangle at least 3 pixels wide and high.
  static UiRect NormalizeRect(const UiRect& r);

  MathEditField* GetField() const override { return field; }
  void SetField(MathEditField* f) override;

  MathEditField* field = nullptr;
};

class MathEditFieldArrowBox : public MathEditFieldScrollBox {
 public:
  static constexpr uint8_t kPenDragging = 0x01;
  static constexpr uint8_t kDragging = 0x02;
  static constexpr uint8_t kAlignMask = 0x0C;
  static constexpr int kAlignShift = 2;
  static constexpr int kDeadZone = 5;
  static constexpr int kArrowWidth = 4;
  static constexpr int kArrowGap = 2;

  MathEditFieldArrowBox(UiPoint leftTop, UiPoint rightBottom, int alignment, int16_t id, bool readOnly,
                        int16_t maxNodes, int16_t maxItems, uint16_t style);
  ~MathEditFieldArrowBox() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void CopyFrom(MathEditField* other) override;

  int Alignment() const { return (boxFlags & kAlignMask) >> kAlignShift; }
  void ShowLeftArrow();
  void ShowRightArrow();
  void HideLeftArrow();
  void HideRightArrow();
  bool UpdateArrows();
  void PlaceArrows();
  void FollowField();
  bool ArrangeField();
  void KeepRightEdge();
  void DragScroll(int x);
  void ScrollBy(int dx);
  void ScrollLeftStep();
  void ScrollRightStep();
  void SetPenDragging(bool on);

  ScrollArrowButton* rightArrow = nullptr;
  ScrollArrowButton* leftArrow = nullptr;
  int16_t leftLimit = 0;
  int16_t rightLimit = 0;
  int16_t dragX = 0;
  int16_t rightEdge = 0;
  uint8_t boxFlags = 0;

 private:
  void MoveField(int dx);
  // The client edges the arrows leave.
  void FitClientToArrows();
  int arranging_ = 0;
};

class MathEditFieldWindow : public UiWindow {
 public:
  static constexpr uint8_t kType = 82;

  MathEditFieldWindow(const UiRect& rect, int16_t id, bool readOnly, uint16_t style);

  int16_t Message(UiMessage& message) override;
  virtual void SetClientObject(MathEditField* field) { clientObject = field; }
  MathEditField* ClientObject() const { return clientObject; }
  bool ScrollIntoView(const UiRect& r, bool minimal);
  bool UpdateScrollBars();

  MathEditField* clientObject = nullptr;
};
