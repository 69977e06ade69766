// UiProgressBar, a value between a minimum and a maximum shown solid or in
// segments with its number over it, and UiProgressWindow, a message window
// with such a bar under its message.
#pragma once

#include <cstdint>

#include "ui/ui_message_window.h"
#include "ui/ui_object.h"

class UiControl;

class UiProgressBar : public UiObject {
 public:
  static constexpr uint16_t kShowNumber = 0x0100;
  static constexpr uint16_t kPressedIndicator = 0x0200;
  static constexpr uint16_t kSegmented = 0x0400;
  static constexpr uint16_t kVertical = 0x0800;
  static constexpr uint16_t kPercent = 0x1000;
  static constexpr uint16_t kNoBackground = 0x4000;

  UiProgressBar(const UiRect& rect, uint16_t style, int16_t minimum, int16_t maximum, int16_t value);

  void Draw() override;
  void SetValue(int16_t value, bool redraw);
  void UpdateIndicator();

  int16_t Value() const { return value_; }
  const UiRect& IndicatorRect() const { return indicatorRect_; }
  UiControl* Indicator() const { return indicator_; }
  // The number drawn over the bar: the value, or the percentage and "%".
  void NumberText(char* out, int size) const;

 private:
  UiControl* indicator_ = nullptr;
  const UiFont* font_ = nullptr;
  UiRect indicatorRect_;
  int16_t minimum_ = 0;
  int16_t maximum_ = 0;
  int16_t value_ = 0;
};

class UiProgressWindow : public UiMessageWindow {
 public:
  UiProgressWindow(const char* title, const char* message, uint16_t style, uint16_t buttons, uint16_t progressStyle,
                   const UiBitmap* picture, UiObject* owner);

  UiProgressBar* Bar() const { return bar_; }

 private:
  uint16_t progressStyle_;
  UiProgressBar* bar_ = nullptr;
};
