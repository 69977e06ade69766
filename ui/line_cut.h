// Text lines that what holds their object cuts across.
#pragma once

#include <algorithm>

#include "ui/ui_object.h"

struct UiFont;

// Whether what holds `o` cuts across a text line of `height` rows starting at row `top` (a row at
// a scrolled area's edge, the last item an open list shows part of): such a line is left undrawn,
// since half a letter reads as another.
inline bool UiLineCutAcross(const UiObject& o, int top, int height) {
  return o.clipRect.top > std::max<int>(o.realRect.top, top) ||
         o.clipRect.bottom < std::min<int>(o.realRect.bottom, top + height - 1);
}

// The rows of a text's ink counted from the top of its line (ui_screen.cpp): false for a text
// without ink. A line taller than its control is placed by them so that no glyph is cut.
bool UiTextInkRows(const char* text, const UiFont* font, int* top, int* bottom);
// The rectangle of a text's ink from the top left of its line, columns and rows: false for a
// text without ink. A symbol set beside others is placed by it, not by its cell's blank edges.
bool UiTextInkBox(const char* text, const UiFont* font, UiRect* box);
