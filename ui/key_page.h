// KeyPage: the base of the soft keyboard's pages: a window on a grey
// checkerboard whose keys stand on a white margin, with the shift and caps
// flags that the keys following the page read.
#pragma once

#include <cstdint>

#include "ui/ui_window.h"

class KeyPage : public UiWindow {
 public:
  KeyPage(const UiRect& rect, uint16_t style);

  void Draw() override;
  // Keys never take the focus and stay in front of plain siblings.
  void Add(UiObject* child, bool redraw) override;
  void AddToEnd(UiObject* child, bool redraw) override;
  // After a key was typed: a set one-shot shift is cleared and the page
  // redrawn. Pages without a one-shot shift leave it alone.
  virtual void EndShift() {}
  // Invalidates the page and draws it, when visible.
  void Refresh();

  uint8_t shiftFlag = 0;
  uint8_t capsFlag = 0;
};

// The 16 x 4 eight-bit checkerboard of the pages' background.
const UiBitmap* KeyPageBackground();
