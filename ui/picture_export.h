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
// The host's clipboard for a formatted document (the rich-text export): its bytes and the
// format's name. The toolkit keeps the hook; the handheld viewer installs one that puts the
// document on the computer's clipboard. Installing returns the previous hook (null: none).
using UiHostClipboardHook = bool (*)(const std::string& data, const char* format);
UiHostClipboardHook UiSetHostClipboardHook(UiHostClipboardHook hook);
// Hands the document to the installed hook; false when none is installed or it refuses.
bool UiPutOnHostClipboard(const std::string& data, const char* format);
// value in decimal ("%d") into out.
void IntToStdString(std::string* out, int value);
