// A one-bit picture drawn from rows of text ('#' a set pixel; a row may be
// shorter than the width), as the applications draw their tool-bar icons.
#pragma once

#include <cstddef>
#include <memory>

#include "ui/ui_bitmap.h"

std::unique_ptr<UiBitmap> UiBitmapFromRows(const char* const* rows, size_t count, int width, int height);
