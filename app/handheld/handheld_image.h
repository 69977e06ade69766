// One-bit rows of the handheld's bitmaps as a QImage.
#pragma once

#include <QImage>
#include <cstdint>

// A copy of width x height pixels of 1-bit rows (stride bytes apart, most
// significant bit leftmost, bit 1 = ink) as an RGB image: ink in black, the
// rest in white unless other colours are given.
QImage HandheldRowsToImage(const uint8_t* rows, int stride, int width, int height, QRgb paper = qRgb(255, 255, 255),
                           QRgb ink = qRgb(0, 0, 0));
// Copies the part of 1-bit rows (as above) into the same part of image, an RGB32 image of the
// rows' size, in black on white.
void HandheldRowsIntoImage(const uint8_t* rows, int stride, const QRect& part, QImage* image);
