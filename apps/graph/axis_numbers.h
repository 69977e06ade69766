// The axis numbers of the graph window: the text of one axis number, its drawing on the
// label layer, and its placement off the G-Controller arrows.
#pragma once

#include <cstdint>

#include "apps/graph/graph_plotter.h"
#include "numtext/decimal.h"

struct UiBitmap;

// The text of one axis number into out (kNumTextSize bytes): a value with a fraction is cut
// towards zero; when that leaves 0, the value itself to 2 significant digits in the Normal 2
// form; otherwise below 1000 in magnitude the standard form, from 1000 up the scientific form
// with 1 digit.
void AxisFormatLabel(const DecimalNumber& value, char* out);
// Draws text on the label layer with its top left at (x, y), in font 24, ink pen on paper.
void AxisDrawLabel(UiBitmap* labelLayer, int x, int y, const char* text, uint8_t pen);
// With the G-Controller arrows on (set-up flag 23 = 1): moves the label (width by 9 rows at
// x, y) 2 pixels beyond any arrow of area (in label-layer coordinates) that it overlaps:
// sideways off the top and bottom arrows, up or down off the left and right ones.
void AxisPlaceLabel(int* x, int* y, int width, const PlotArea& area);
