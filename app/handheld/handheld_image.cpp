// One-bit handheld rows to QImage.
#include "app/handheld/handheld_image.h"

// Expands packed one-bit rows into 32-bit pixels: one function builds a new image, the other
// refreshes a rectangle of an existing one. Both pick a pixel's bit the same way: x = 10 reads
// byte 1 shifted right by 5.
QImage HandheldRowsToImage(const uint8_t* rows, int stride, int width, int height, QRgb paper, QRgb ink) {
  if (!rows || width <= 0 || height <= 0 || stride * 8 < width) return QImage();
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows + static_cast<size_t>(y) * stride;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? ink : paper;
  }
  return image;
}

void HandheldRowsIntoImage(const uint8_t* rows, int stride, const QRect& part, QImage* image) {
  if (!rows || !image || image->format() != QImage::Format_RGB32) return;
  const QRect r = part & image->rect();
  // The clipped right edge is inclusive, so a right of 159 needs 160 bits, a stride of at least 20
  // bytes.
  if (r.isEmpty() || stride * 8 < r.right() + 1) return;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const uint8_t* row = rows + static_cast<size_t>(y) * stride;
    auto* out = reinterpret_cast<QRgb*>(image->scanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  }
}
