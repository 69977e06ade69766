// UiSlider: a horizontal slider over a range of integer positions, a track
// with a thumb. A tap or drag on it moves the thumb to the nearest position
// and, when the position changed, signals command (8) to its parent.
#pragma once

#include <cstdint>

#include "ui/ui_object.h"

class UiSlider : public UiObject {
 public:
  static constexpr uint8_t kType = 86;

  UiSlider(const UiRect& rect, uint16_t id);

  int16_t Message(UiMessage& message) override;
  void Draw() override;

  // An empty range (max below min) becomes the single position min.
  void SetRange(int32_t min, int32_t max);
  // Clamped to the range.
  void SetPosition(int32_t position);
  void SetStep(int32_t step) { step_ = step > 0 ? step : 1; }
  int32_t Position() const { return position_; }
  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }

 private:
  // The position nearest to the screen column x.
  int32_t PositionAt(int x) const;
  void Track(int x);

  int32_t min_ = 0;
  int32_t max_ = 0;
  int32_t position_ = 0;
  int32_t step_ = 1;
};
