// The slider: a one-pixel track across the middle and a filled 5-pixel thumb.
#include "ui/ui_slider.h"

#include <algorithm>

#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

// Turns pen contact into a position in an integer range and paints it. Pen-down and pen-move go
// from Message to Track, which takes a value from PositionAt, stores it, redraws, then signals.
// PositionAt and Draw share one track geometry and must change together.
UiSlider::UiSlider(const UiRect& rect, uint16_t id) : UiObject(rect, id, 0) {
  type = kType;
  signalMask = 1u << 8;
}

void UiSlider::SetRange(int32_t min, int32_t max) {
  min_ = min;
  // Keeps max_ at or above min_, as std::clamp requires, before SetPosition pulls the old position
  // into the new range.
  max_ = std::max(min, max);
  SetPosition(position_);
}

void UiSlider::SetPosition(int32_t position) { position_ = std::clamp(position, min_, max_); }

int32_t UiSlider::PositionAt(int x) const {
  const int64_t span = static_cast<int64_t>(max_) - min_;
  const int width = std::max(1, realRect.Width() - 5);
  const int64_t offset = std::clamp<int64_t>(x - realRect.left - 2, 0, width);
  // Half the divisor rounds to nearest: over 0 to 10 with width 100, offset 37 gives (370 + 50) /
  // 100 = 4.
  int64_t p = min_ + (offset * span + width / 2) / width;
  if (step_ > 1) p = min_ + ((p - min_ + step_ / 2) / step_) * step_;
  // Snapping can overshoot: step 4 over 0 to 10 turns 10 into 12, clamped back to 10.
  return static_cast<int32_t>(std::clamp<int64_t>(p, min_, max_));
}

void UiSlider::Track(int x) {
  const int32_t p = PositionAt(x);
  if (p == position_) return;
  position_ = p;
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  Draw();
  CheckSendSignal(8);
}

int16_t UiSlider::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenDown:
    case kUiMsgPenMove: Track(m.Point().x); return 0;
    case kUiMsgPenUp: return 0;
    default: return UiObject::Message(m);
  }
}

void UiSlider::Draw() {
  if (!(status & kUiVisible)) return;
  UiScreen* s = UiGetScreen();
  if (!s) return;
  s->BeginDraw(this);
  s->Rectangle(this, realRect, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  const int mid = (realRect.top + realRect.bottom) / 2;
  s->Line(this, realRect.left + 2, mid, realRect.right - 2, mid, Brush{1, 1, 0}, 1, kUiReplace);
  const int64_t span = static_cast<int64_t>(max_) - min_;
  const int width = std::max(1, realRect.Width() - 5);
  // A single-position range has span 0; the test avoids dividing by it and puts the thumb at the
  // left end.
  const int x = realRect.left + 2 + static_cast<int>(span > 0 ? (static_cast<int64_t>(position_ - min_) * width) / span : 0);
  s->Rectangle(this, UiRect::Of(x - 2, realRect.top, x + 2, realRect.bottom), Brush{1, 1, Brush::kFill}, 0, kUiReplace);
  DrawChildren();
  s->EndDraw();
}
