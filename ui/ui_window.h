// UiWindow: the toolkit window: optional scroll bars, scrolling its
// children, moving and resizing with the pen, modal loops and the standard
// buttons that end them.
#pragma once

#include <cstdint>

#include "ui/ui_scroll_bar.h"

// What the input target may leave in the slot message 51 hands it: an object
// that restores the target's state when the modal run is over.
class ModalResult {
 public:
  virtual ~ModalResult() = default;
  virtual void Restore() = 0;
};

struct ModalResultSlot {
  ModalResult* object = nullptr;
  // Runs the object's restore and drops every message it posted (those
  // behind the last one pending before it, or all when none was).
  void Finish();
};

// Scroll modes.
enum UiScrollMode : uint8_t {
  kUiScrollVertical = 0x01,
  kUiScrollVerticalAuto = 0x02,
  kUiScrollHorizontal = 0x04,
  kUiScrollHorizontalAuto = 0x08,
  kUiScrollLive = 0x80,  // the content follows a dragged thumb
};

class UiWindow : public UiObject, public UiScrollInfoSource {
 public:
  static constexpr uint8_t kDragMove = 128;

  UiWindow(const UiRect& rect, uint16_t style);
  explicit UiWindow(uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // Adds and, when the window has the focus, gives it to a focusable child.
  void Add(UiObject* child, bool redraw) override;
  void Resize(const UiRect& rect) override;
  // The frame's client rect, less 10 pixels for each bar.
  void InitClientRect() override;
  UiObject* FocusTarget() override;

  virtual int16_t RunModal(bool processPending, bool destroy);
  int16_t DoModal() { return RunModal(true, true); }
  virtual void SetScrollMode(uint8_t mode);
  uint8_t GetScrollMode() const { return scrollMode_; }
  void GetVScrollInfo(UiScrollInfo* info) override;
  void GetHScrollInfo(UiScrollInfo* info) override;
  virtual void DrawFrame(bool fill);
  virtual void FocusDefault();
  // 0 to go on, else the result that ends the modal loop.
  virtual int16_t ModalDispatch(UiMessage& message);
  // Whether a press at point belongs to the window while it runs modal (outside, it reaches
  // nothing under the window).
  virtual bool AcceptsPoint(UiPoint point) const { return realRect.ContainsPoint(point.x, point.y); }
  // The drag mode for a pen at point (edges 1 top, 2 bottom, 4 left, 8 right).
  virtual uint8_t HitTestEdges(uint32_t point) const;
  virtual void ScrollBy(int dx, int dy, bool redraw);

  // Adds or removes automatic bars; true when a bar came or went.
  bool CheckScrollBars();
  void ScrollToShow(const UiRect& rect);
  // Up to three standard buttons in their order of precedence.
  void AddStandardButtons(uint16_t flags, uint16_t flags2);
  void PostRedraw();
  void ContentExtent(UiRect* out) const;

  UiVScrollBar* VBar() const { return vBar_; }
  UiHScrollBar* HBar() const { return hBar_; }
  bool Modal() const { return modal_; }
  // While the window's modal loop runs, a destroy that reaches it through another dispatcher
  // (the pending messages a pressed default button has processed) waits for the loop's end:
  // true when it was set aside so.
  bool DeferDestroy();

 protected:
  // The box where both scroll bars meet.
  void DrawCorner();

 private:
  void GetInfo(bool vertical, UiScrollInfo* info) const;
  void DropBar(bool vertical);
  UiRect DragOutline() const;
  void ToggleOutline();

  UiVScrollBar* vBar_ = nullptr;
  UiHScrollBar* hBar_ = nullptr;
  bool modal_ = false;
  bool destroyDeferred_ = false;
  // A standard button's end reached the window outside its loop's own dispatch.
  int16_t endResult_ = 0;
  bool outlineShown_ = false;
  uint8_t scrollMode_ = 0;
  uint8_t dragMode_ = 0;
  UiPoint dragStart_;
  UiPoint dragPoint_;
};
