// The one-bit pictures the differential-equation windows draw from rows of
// text ('#' a set pixel), kept for the program's life by their owners.
#pragma once

#include <cstddef>
#include <memory>

#include "ui/ui_bitmap.h"

std::unique_ptr<UiBitmap> DiffEqPictureFromRows(const char* const* rows, size_t count, int width, int height);
