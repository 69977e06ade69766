// UiBitmap: the toolkit's bitmap record as the screen draws it and the object
// stream stores it.
#pragma once

#include <cstdint>

// Stored as 16 bytes: flags, bits per pixel, width and height (16 bits,
// little-endian) at offsets 2 and 4, the transparent value (32 bits,
// little-endian) at offset 8 and the data pointer's place at offset 12.
// One-bit rows are packed most significant bit first, (width + 7) / 8 bytes
// a row.
struct UiBitmap {
  static constexpr uint8_t kFlagRunLength = 0x01;   // 8-bit data run-length coded
  static constexpr uint8_t kFlagBorrowed = 0x20;    // data not owned by the bitmap
  static constexpr uint8_t kFlagCompressed = 0x80;  // stream: pixels compressed

  uint8_t flags = 0;
  uint8_t bitsPerPixel = 1;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t transparent = 0;
  uint8_t* data = nullptr;  // new[]-allocated and owned unless kFlagBorrowed
  // Bytes of run-length coded data: the screen decodes no further. Not stored;
  // the other kinds hold exactly their pixels' bytes.
  uint32_t dataSize = 0;

  UiBitmap() = default;
  UiBitmap(const UiBitmap&) = delete;
  UiBitmap& operator=(const UiBitmap&) = delete;
  ~UiBitmap() {
    if ((flags & kFlagBorrowed) == 0) delete[] data;
  }

  // Makes this a view of static pixels it does not own.
  void Borrow(const uint8_t* pixels, int w, int h, uint8_t depth = 1, uint32_t transparentValue = 0xFF) {
    flags = kFlagBorrowed;
    bitsPerPixel = depth;
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
    transparent = transparentValue;
    data = const_cast<uint8_t*>(pixels);
  }

  int32_t RowBytes() const { return (width + 7) / 8; }
  // Bytes of a one-bit bitmap's pixels.
  int32_t PixelBytes() const { return static_cast<int32_t>(height) * RowBytes(); }
};
