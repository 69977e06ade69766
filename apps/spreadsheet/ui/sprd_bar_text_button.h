// The text buttons of the spreadsheet window's bar: a text centred or right-aligned,
// cut with the ellipsis character when it does not fit.
#pragma once

#include <cstdint>

#include "ui/ui_controls.h"

class SprdBarTextButton : public UiTextButton {
 public:
  static constexpr uint16_t kStyle = 0x2041;

  SprdBarTextButton(const UiRect& rect, const char* text, uint32_t value);
  void Draw() override;
};

// Adds a button width pixels wide 3 pixels right of the bar's rightmost child (at the
// bar's left edge when it has none), from one pixel below the bar's top to its bottom,
// with the text, the value (its user value) and the bar's font. Answers the button,
// which the bar's owner remembers as the last one added.
SprdBarTextButton* SprdAddTextButton(UiObject* bar, int width, uint32_t value, const char* text);
