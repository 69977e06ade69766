// One-bit handheld rows to QImage.
#include "app/handheld/handheld_image.h"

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
