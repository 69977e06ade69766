// One-bit pictures from rows of text.
#include "ui/ui_bitmap_rows.h"

#include <cstdint>

// Turns text rows into a packed one-bit bitmap, setting a pixel for each '#'; rows beyond the
// height and characters beyond the width are dropped.
std::unique_ptr<UiBitmap> UiBitmapFromRows(const char* const* rows, size_t count, int width, int height) {
  const int rowBytes = (width + 7) / 8;
  auto bitmap = std::make_unique<UiBitmap>();
  bitmap->bitsPerPixel = 1;
  bitmap->width = static_cast<decltype(bitmap->width)>(width);
  bitmap->height = static_cast<decltype(bitmap->height)>(height);
  bitmap->dataSize = static_cast<decltype(bitmap->dataSize)>(rowBytes * height);
  // The zeroed buffer leaves missing rows and short tails clear; the bitmap frees it.
  bitmap->data = new uint8_t[bitmap->dataSize]();
  for (size_t y = 0; y < count && y < static_cast<size_t>(height); ++y)
    for (int x = 0; rows[y][x] && x < width; ++x)
      if (rows[y][x] == '#') bitmap->data[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bitmap;
}
