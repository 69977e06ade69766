// The scroll bars: vertical (type 7) and horizontal (type 6), each with two
// arrow buttons (ids 900, 901) and a draggable thumb on a patterned track.
// An automatic bar (non-client, made by a window for its scroll mode) reports
// to the window with messages 24 and 25; a free bar reports signal 8 of its
// id with the old position as data and the new one as payload.
#pragma once

#include <cstdint>

#include "ui/ui_controls.h"

// One scroll direction.
struct UiScrollInfo {
  int16_t minimum = 0;
  int16_t maximum = 1;
  int16_t position = 0;
  int16_t step = 1;
  int16_t page = 1;

  // position = minimum when below it; when above maximum - page, that, or the
  // minimum when it is smaller.
  void ClampPosition();
  static bool Equals(const UiScrollInfo& a, const UiScrollInfo& b);
};

// What an automatic bar asks of the window it belongs to.
class UiScrollInfoSource {
 public:
  virtual ~UiScrollInfoSource() = default;
  virtual void GetVScrollInfo(UiScrollInfo* info) = 0;
  virtual void GetHScrollInfo(UiScrollInfo* info) = 0;
};

class UiScrollBar;

// The thumb: dragged by the pen inside the bar's track.
class UiScrollThumb : public UiObject {
 public:
  explicit UiScrollThumb(bool vertical);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // Moves the thumb with the pen to coordinate; true when it moved.
  bool MoveTo(int coordinate);
  bool Dragging() const { return dragging_; }

 private:
  UiScrollBar* Bar() const;
  void ReportDrag();

  bool vertical_;
  bool dragging_ = false;
  int16_t last_ = 0;
  int16_t start_ = 0;
  UiRect saved_;
};

// The shared body of both bars.
class UiScrollBar : public UiObject {
 public:
  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;

  // Stores the info unclamped and lays the thumb out.
  void SetInfo(const UiScrollInfo& info);
  // Takes the info from the window (zeros and step 1 first).
  void RefreshInfo();
  int16_t ClampPosition();
  void LayoutThumb();
  const UiScrollInfo& Info() const { return info_; }
  bool Vertical() const { return vertical_; }
  UiScrollThumb* Thumb() const { return thumb_; }
  UiIcon* FirstArrow() const { return first_; }
  UiIcon* SecondArrow() const { return second_; }
  // The track's length along the bar.
  int Track() const;

 protected:
  // Automatic bar.
  explicit UiScrollBar(bool vertical);
  // Free bar.
  UiScrollBar(bool vertical, const UiRect& rect, const UiScrollInfo& info, uint16_t id);

 private:
  friend class UiScrollThumb;
  void Build();
  // Sends the change to the parent, lays the thumb out and redraws.
  void Report(int16_t old, bool relayout);
  uint16_t DragMessage() const { return vertical_ ? 24 : 25; }

  bool vertical_;
  UiIcon* first_ = nullptr;
  UiIcon* second_ = nullptr;
  UiScrollThumb* thumb_ = nullptr;
  UiScrollInfo info_;
};

class UiVScrollBar : public UiScrollBar {
 public:
  UiVScrollBar() : UiScrollBar(true) {}
  UiVScrollBar(const UiRect& rect, const UiScrollInfo& info, uint16_t id) : UiScrollBar(true, rect, info, id) {}
};

class UiHScrollBar : public UiScrollBar {
 public:
  UiHScrollBar() : UiScrollBar(false) {}
  UiHScrollBar(const UiRect& rect, const UiScrollInfo& info, uint16_t id) : UiScrollBar(false, rect, info, id) {}
};

// The arrow images (0 up, 1 down, 2 left, 3 right) and the track pattern.
const UiBitmap* UiScrollArrowImage(int direction);
const UiBitmap* UiScrollTrackPattern();
