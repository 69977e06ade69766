// What the picture export of handheld objects uses of the window system: a
// memory-bitmap screen that paints nowhere, the child nearest above an
// object's top edge, and decimal text of an integer.
#pragma once

#include <string>

#include "ui/lcd_screen.h"

// An LcdScreen for drawing objects into memory. It has the null host: the
// computer's desktop is never painted.
class DesktopLcdScreen : public LcdScreen {
 public:
  explicit DesktopLcdScreen(const UiRect& rect) : LcdScreen(nullptr, rect) {}
};

// Among object's direct children whose top lies above object's own top, the
// one whose top is lowest; the first on a tie; null when none.
UiObject* NearestChildAbove(const UiObject* object);
// value in decimal ("%d") into out.
void IntToStdString(std::string* out, int value);
