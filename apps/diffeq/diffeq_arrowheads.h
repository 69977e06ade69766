// The arrowheads of the field's segments: a 3 x 3 and a 5 x 5 one-bit picture
// for each of the eight directions (sectors of 45 degrees counterclockwise
// from the positive x axis; sector 8 is sector 0).
#pragma once

#include <cstdint>

#include "ui/ui_bitmap.h"
#include "ui/ui_rect.h"

// The picture of size 3 or 5 for sector 0 to 8; null otherwise.
const UiBitmap* DiffEqArrowhead(int32_t size, int32_t sector);
// Where the segment's end lies inside the 5 x 5 picture of a sector
// (columns, rows); (0, 0) outside 0 to 8.
UiPoint DiffEqArrowheadOffset(int32_t sector);
