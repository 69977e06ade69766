// LcdScreen: pixels, spans, lines, text, bitmaps and saved areas on a one-bit
// memory bitmap, and the drawing bracket that presents it to the host. Every
// write is checked against the bitmap drawn into, whatever the caller passes.
#include "ui/lcd_screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

const uint8_t LcdZoom = 1;

namespace {

int Clamp16(int v) { return std::clamp(v, -32768, 32767); }

}  // namespace

// The stride counts whole 32-bit words: a width of 100 gives (100 + 31) / 32 = 4 words, or 16
// bytes a row. Negative sizes become 0 first, so the allocation below cannot wrap.
LcdScreen::LcdScreen(LcdHost* host, const UiRect& rect) : UiScreen(rect), host_(host) {
  kind_ = kKind;
  width_ = std::max(width_, 0);
  height_ = std::max(height_, 0);
  // Rows padded to 32 bits, as a device-independent bitmap wants them.
  screenStride_ = stride_ = ((width_ + 31) / 32) * 4;
  pixels_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height_), 0);
  // Most drawing goes through this table of row starts, so output can be redirected by swapping
  // the table. The pointers aim into pixels_, which must therefore keep its size from here on.
  rows_.resize(static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) rows_[static_cast<size_t>(y)] = pixels_.data() + static_cast<size_t>(y) * stride_;
  targetWidth_ = width_;
  targetHeight_ = height_;
  ResetPalette();
  if (host_) {
    int cw = 0, ch = 0;
    host_->ClientSize(&cw, &ch);
    // Centres the screen in the host's client area, in unzoomed pixels: a client 200 wide and a
    // screen 160 wide give an offset of 20. A smaller client gives a negative offset.
    hostOffsetX_ = (cw / LcdZoom - width_) / 2;
    hostOffsetY_ = (ch / LcdZoom - height_) / 2;
  }
}

LcdScreen::~LcdScreen() = default;

// Fills the screen's own memory, even while rows_ points into another bitmap, and invalidates
// nothing.
void LcdScreen::Clear(uint8_t colour) {
  std::fill(pixels_.begin(), pixels_.end(), colour ? 0xFF : 0x00);
}

// Bits outside the mask keep their value. With byte 0xF0 and mask 0x3C, replace gives 0xFC for
// colour 1 and 0xC0 for colour 0, and invert gives 0xCC whatever the colour. Xor and or leave the
// byte alone for colour 0.
uint8_t LcdScreen::Combine(uint8_t byte, uint8_t mask, uint8_t colour, UiDrawMode mode) {
  switch (mode) {
    case kUiReplace: return colour ? (byte | mask) : (byte & ~mask);
    case kUiReplaceInverted: return colour ? (byte & ~mask) : (byte | mask);
    case kUiInvert: return byte ^ mask;
    case kUiXor: return colour ? (byte ^ mask) : byte;
    case kUiOr: return colour ? (byte | mask) : byte;
    default: return byte;
  }
}

// As Combine, but each pixel has its own source bit instead of one colour for the whole mask.
// Source bits outside the mask are ignored, so callers may pass stray ones.
uint8_t LcdScreen::CombineSource(uint8_t byte, uint8_t mask, uint8_t source, UiDrawMode mode) {
  switch (mode) {
    case kUiReplace: return (byte & ~mask) | (source & mask);
    case kUiReplaceInverted: return (byte & ~mask) | (~source & mask);
    case kUiInvert: return byte ^ mask;
    case kUiXor: return byte ^ (source & mask);
    case kUiOr: return byte | (source & mask);
    default: return byte;
  }
}

void LcdScreen::SetPixel(int x, int y, uint8_t colour, UiDrawMode mode) {
  // The other modes go through CombinePixel, which treats xor with colour 0 differently from
  // Combine.
  if (mode != kUiReplace) {
    CombinePixel(x, y, colour, mode);
    return;
  }
  if (!Inside(x, y)) return;
  uint8_t* p = PixelByte(x, y);
  *p = Combine(*p, static_cast<uint8_t>(0x80 >> (x & 7)), colour != 0, kUiReplace);
}

void LcdScreen::CombinePixel(int x, int y, uint8_t colour, UiDrawMode mode) {
  if (!Inside(x, y)) return;
  uint8_t* p = PixelByte(x, y);
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
  // A single pixel in xor mode: colour 0 clears it, 1 inverts it.
  if (mode == kUiXor && colour == 0) {
    *p = static_cast<uint8_t>(*p & ~mask);
    return;
  }
  *p = Combine(*p, mask, colour != 0, mode);
}

int LcdScreen::GetPixel(int x, int y) {
  if (!Inside(x, y)) return 0;
  // Bit 7 is the leftmost pixel: x = 10 reads byte 1 shifted right by 5.
  return (*PixelByte(x, y) >> (7 - (x & 7))) & 1;
}

// Both ends are inclusive. For x0 = 5 and x1 = 18 the first byte gets mask 0x07, byte 1 is
// combined whole and byte 2 gets mask 0xE0, so each byte is written once per row.
void LcdScreen::FillRows(int x0, int x1, int y, uint8_t colour, int rows, UiDrawMode mode) {
  if (x1 < x0 || rows <= 0) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, targetWidth_ - 1);
  const int y0 = std::max(y, 0);
  // Added in 64 bits, since y + rows may exceed an int. A span wholly above or below the target
  // leaves y1 < y0 and the loop does not run.
  const int y1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(y) + rows - 1, targetHeight_ - 1));
  if (x0 > x1) return;
  const uint8_t c = colour != 0;
  const int b0 = x0 >> 3, b1 = x1 >> 3;
  const uint8_t firstMask = static_cast<uint8_t>(0xFF >> (x0 & 7));
  const uint8_t lastMask = static_cast<uint8_t>(0xFF << (7 - (x1 & 7)));
  for (int row = y0; row <= y1; ++row) {
    uint8_t* line = rows_[static_cast<size_t>(row)];
    // When both ends fall in one byte the masks must be joined: x from 2 to 5 gives 0x3F & 0xFC =
    // 0x3C. Applied one after the other they would touch pixels outside the span.
    if (b0 == b1) {
      line[b0] = Combine(line[b0], firstMask & lastMask, c, mode);
      continue;
    }
    line[b0] = Combine(line[b0], firstMask, c, mode);
    for (int b = b0 + 1; b < b1; ++b) line[b] = Combine(line[b], 0xFF, c, mode);
    line[b1] = Combine(line[b1], lastMask, c, mode);
  }
}

void LcdScreen::FillColumns(int y0, int y1, int x, uint8_t colour, int columns, UiDrawMode mode) {
  if (y1 < y0 || columns <= 0) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, targetHeight_ - 1);
  const int xa = std::max(x, 0);
  const int xb = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(x) + columns - 1, targetWidth_ - 1));
  for (int cx = xa; cx <= xb; ++cx) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (cx & 7));
    for (int y = y0; y <= y1; ++y) {
      uint8_t* p = PixelByte(cx, y);
      *p = Combine(*p, mask, colour != 0, mode);
    }
  }
}

void LcdScreen::RenderLine(int x1, int y1, int x2, int y2, const UiRect& clip, uint8_t colour, int t,
                           UiDrawMode mode) {
  if (t < 1) return;
  // With coordinates held to 16 bits and the thickness capped, the sums and differences below fit
  // an int and the results fit a UiRect.
  x1 = Clamp16(x1), y1 = Clamp16(y1), x2 = Clamp16(x2), y2 = Clamp16(y2);
  t = std::min(t, 65536);
  if (y1 == y2 || x1 == x2) {
    // Thickness extends downwards (rightwards), never past the clip.
    UiRect r = y1 == y2 ? UiRect::Of(std::min(x1, x2), y1, std::max(x1, x2), std::min(y1 + t - 1, 32767))
                        : UiRect::Of(x1, std::min(y1, y2), std::min(x1 + t - 1, 32767), std::max(y1, y2));
    r.IntersectWith(clip);
    if (r.IsEmpty()) return;
    if (y1 == y2) {
      FillRows(r.left, r.right, r.top, colour, r.Height(), mode);
    } else {
      FillColumns(r.top, r.bottom, r.left, colour, r.Width(), mode);
    }
    return;
  }
  // A sloping line is walked along its longer axis from both ends at once, which makes it
  // symmetrical about its middle. From (0,0) to (4,2), err starts at 2: the ends are drawn, err
  // reaches 4, both sides step to row 1 for columns 1 and 3, and the middle pixel is (2,1).
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const bool xMajor = dx >= dy;
  int a0 = xMajor ? x1 : y1, a1 = xMajor ? x2 : y2;
  int b0 = xMajor ? y1 : x1, b1 = xMajor ? y2 : x2;
  // The loop needs a0 to rise towards a1, so the minor coordinates are swapped along with the
  // major ones.
  if (a0 > a1) std::swap(a0, a1), std::swap(b0, b1);
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int step = b1 > b0 ? 1 : -1;
  // Thickness is laid across the longer axis: offset 0 alone for 1, offsets -1 to 1 for 2, and -1
  // to 2 for 3.
  const int half = t >> 1, extra = t < 2 ? 0 : half + (t & 1);
  auto run = [&](int a, int b) {
    for (int m = b - half; m <= b + extra; ++m) {
      const int x = xMajor ? a : m, y = xMajor ? m : a;
      if (clip.ContainsPoint(x, y)) SetPixel(x, y, colour, mode);
    }
  };
  int err = major >> 1;
  while (a0 < a1) {
    if (err >= major) {
      err -= major;
      b0 += step;
      b1 -= step;
    }
    run(a0, b0);
    run(a1, b1);
    ++a0;
    --a1;
    err += minor;
  }
  // An odd number of steps leaves one middle position. It is kept out of the loop so that it is
  // drawn once; a second pass in invert mode would cancel the first.
  if (a0 == a1) {
    if (err >= major) b0 += step;
    run(a0, b0);
  }
}

void LcdScreen::DrawGlyph(int x, int originY, int width, const UiFont* range, int column, UiTextColours colours,
                          const UiRect& clip) {
  const int stripBits = range->rowBytes * 8;
  // Runs over the full height of the clip rather than of the glyph, so that paper also fills the
  // rows above and below the characters. There the strip is null and no pixel counts as ink, as
  // with columns past the strip's end.
  for (int y = clip.top; y <= clip.bottom; ++y) {
    const int gy = y - originY;
    const uint8_t* strip = (gy >= 0 && gy < range->height && range->strip) ? range->strip + gy * range->rowBytes : nullptr;
    for (int c = 0; c < width; ++c) {
      const int px = x + c;
      if (px > clip.right) break;
      if (px < clip.left) continue;
      const int bit = column + c;
      const bool ink = strip && bit < stripBits && ((strip[bit >> 3] >> (7 - (bit & 7))) & 1);
      if (ink) {
        SetPixel(px, y, colours.ink, kUiReplace);
      } else if (colours.flags & UiTextColours::kPaper) {
        SetPixel(px, y, colours.paper, kUiReplace);
      }
    }
  }
}

void LcdScreen::RenderText(UiPoint origin, const char* text, UiTextColours colours, const UiFont* font, int limit,
                           const UiRect& clip) {
  if (!text) return;
  if (!font) font = UiGetDefaultFont();
  if (!font) return;
  int x = origin.x, at = 0;
  uint16_t code;
  while (x <= clip.right && UiNextTextCode(text, &at, &limit, &code)) {
    // The lookup may change both the font and the code, so width and column must be asked of the
    // returned range with the updated code.
    const UiFont* range = UiResolveGlyph(font, &code);
    int w = range->GlyphWidth(code);
    if (x + w - 1 > clip.right) w = clip.right - x + 1;
    DrawGlyph(x, origin.y, w, range, range->GlyphColumn(code), colours, clip);
    x += w;
  }
}

int LcdScreen::TextWidth(const char* text, const UiFont* font, int limit) { return UiMeasureText(text, font, limit); }

void LcdScreen::RenderBitmap(UiPoint origin, const UiBitmap* bitmap, const UiRect& clip, UiDrawMode mode) {
  if (!bitmap || !bitmap->data || bitmap->width == 0 || bitmap->height == 0) return;
  if (bitmap->bitsPerPixel != 1 && bitmap->bitsPerPixel != 8) return;
  const int ox = origin.x, oy = origin.y, w = bitmap->width, h = bitmap->height;
  UiRect c = UiRect::Intersection(clip, UiRect::Of(ox, oy, ox + w - 1, oy + h - 1));
  // The paths below write to the rows without a further bounds check, so the clip must lie inside
  // the target from here on.
  c.IntersectWith(UiRect::Of(0, 0, targetWidth_ - 1, targetHeight_ - 1));
  if (c.IsEmpty()) return;
  const uint8_t* data = bitmap->data;

  if (bitmap->bitsPerPixel == 1) {
    const int rowBytes = (w + 7) / 8;
    for (int y = c.top; y <= c.bottom; ++y) {
      const uint8_t* src = data + static_cast<size_t>(y - oy) * rowBytes;
      uint8_t* line = rows_[static_cast<size_t>(y)];
      // Each screen byte takes the eight source bits that fall on it, read
      // as a shifted pair of source bytes, and is written once.
      for (int b = c.left >> 3; b <= c.right >> 3; ++b) {
        const int lo = std::max(b * 8, static_cast<int>(c.left)), hi = std::min(b * 8 + 7, static_cast<int>(c.right));
        // Limits the write to the pixels of this byte that lie inside the clip.
        const uint8_t mask = static_cast<uint8_t>((0xFF >> (lo & 7)) & (0xFF << (7 - (hi & 7))));
        const int start = b * 8 - ox;  // source column of the byte's first pixel
        uint8_t source;
        // A bitmap at x = 3 starts three pixels into byte 0, which takes src[0] >> 3; byte 1 has
        // start 5 and takes src[0] << 5 joined with src[1] >> 3. The check on k + 1 keeps the last
        // byte from reading beyond its row.
        if (start < 0) {
          source = static_cast<uint8_t>(src[0] >> -start);
        } else {
          const int k = start >> 3, r = start & 7;
          const uint8_t next = r && k + 1 < rowBytes ? src[k + 1] : 0;
          source = static_cast<uint8_t>((src[k] << r) | (next >> (8 - r)));
        }
        line[b] = CombineSource(line[b], mask, source, mode);
      }
    }
    return;
  }

  // 8-bit pixels combine by the bitmap column of the mode table, as 1-bit
  // ones do: a pressed arrow drawn inverted must show its arrow, not a block.
  auto put = [&](int x, int y, uint8_t v) {
    uint8_t* p = PixelByte(x, y);
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    *p = CombineSource(*p, bit, v ? bit : 0, mode);
  };
  if (!(bitmap->flags & UiBitmap::kFlagRunLength)) {
    // A byte equal to the transparent value leaves the screen pixel.
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = c.left; x <= c.right; ++x) {
        const uint8_t v = data[static_cast<size_t>(y - oy) * w + (x - ox)];
        if (v != bitmap->transparent) put(x, y, v);
      }
    return;
  }

  // Run-length coded 8-bit rows, read no further than dataSize.
  const uint32_t size = bitmap->dataSize;
  // Rows have no index, so those above the clip are still decoded to find where the next begins. A
  // control byte of 0x83 is followed by 4 literal pixels; 0x05 repeats the next byte 6 times.
  uint32_t pos = 0;
  for (int row = 0; row < h && oy + row <= c.bottom; ++row) {
    const int y = oy + row;
    const bool shown = y >= c.top;
    int x = 0;
    while (x < w) {
      if (pos >= size) return;
      const uint8_t control = data[pos++];
      if (control >= 0x80) {
        for (int n = (control & 0x7F) + 1; n > 0; --n, ++x) {
          // Literals beyond the row's width are consumed but not drawn, which keeps pos in step.
          // If the data ends early, the pixels drawn so far stay.
          if (pos >= size) return;
          const uint8_t v = data[pos++];
          const int px = ox + x;
          if (shown && x < w && px >= c.left && px <= c.right && v != bitmap->transparent) put(px, y, v);
        }
      } else {
        if (pos >= size) return;
        const uint8_t v = data[pos++];
        const int n = control + 1;
        if (shown && v != bitmap->transparent) {
          for (int k = 0; k < n && x + k < w; ++k) {
            const int px = ox + x + k;
            if (px >= c.left && px <= c.right) put(px, y, v);
          }
        }
        x += n;
      }
    }
  }
}

void LcdScreen::XorDottedRow(int x0, int x1, int y) {
  if (x1 < x0 || y < 0 || y >= targetHeight_) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, targetWidth_ - 1);
  // Dots fall on odd columns wherever the span starts: x0 = 4 begins at 5. Drawing the same span
  // again removes them.
  for (int x = x0 | 1; x <= x1; x += 2) *PixelByte(x, y) ^= static_cast<uint8_t>(0x80 >> (x & 7));
}

void LcdScreen::XorDottedColumn(int y0, int y1, int x) {
  if (y1 < y0 || x < 0 || x >= targetWidth_) return;
  int y = y0;
  // Here the dots count from y0 itself: y0 = -3 moves up by 4 to row 1, and y0 = -4 to row 0.
  if (y < 0) y += ((-y + 1) / 2) * 2;  // keep the dots' parity
  for (; y <= std::min(y1, targetHeight_ - 1); y += 2) *PixelByte(x, y) ^= static_cast<uint8_t>(0x80 >> (x & 7));
}

void LcdScreen::SaveArea(UiSavedArea* area, UiRect* rect) {
  if (!area || !rect) return;
  UiRect r = *rect;
  r.left = std::max<int16_t>(r.left, 0);
  r.top = std::max<int16_t>(r.top, 0);
  r.right = static_cast<int16_t>(std::min<int>(r.right, targetWidth_ - 1));
  r.bottom = static_cast<int16_t>(std::min<int>(r.bottom, targetHeight_ - 1));
  if (!r.IsEmpty()) {
    // Widened to whole bytes so that rows can be copied with memcpy: columns 10 to 20 become 8 to
    // 23, two bytes a row. Rows are stored in whole bytes, so the wider right edge stays inside
    // them. The caller gets the widened rect back.
    r.left = static_cast<int16_t>(r.left & ~7);
    r.right = static_cast<int16_t>(r.right | 7);
  }
  *rect = r;
  if (r.IsEmpty()) {
    area->valid = false;
    return;
  }
  const int w = r.Width(), h = r.Height(), rowBytes = w / 8;
  area->Reserve(static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(h));
  // Reserve may leave the area too small; it is then marked invalid and nothing is copied.
  if (area->capacity < static_cast<uint32_t>(rowBytes * h)) {
    area->valid = false;
    return;
  }
  area->rect = r;
  area->bitmap.flags = 0;
  area->bitmap.bitsPerPixel = 1;
  area->bitmap.width = static_cast<uint16_t>(w);
  area->bitmap.height = static_cast<uint16_t>(h);
  for (int y = 0; y < h; ++y)
    std::memcpy(area->bitmap.data + static_cast<size_t>(y) * rowBytes, rows_[static_cast<size_t>(r.top + y)] + (r.left >> 3),
                static_cast<size_t>(rowBytes));
  area->valid = true;
}

void LcdScreen::MoveArea(UiObject* object, const UiRect& rect, int dx, int dy) {
  CopyArea(object, rect, dx, dy, true);
}

// Redirects drawing by swapping the row table, stride and target size. The rows point into the
// bitmap's data, which must outlive the redirection. A call made while already redirected is
// ignored, so the first EndBitmapDrawing returns to the screen.
void LcdScreen::BeginBitmapDrawing(UiObject*, UiBitmap* bitmap) {
  if (drawingIntoBitmap_) return;
  if (!bitmap || !bitmap->data || bitmap->width == 0 || bitmap->height == 0 || bitmap->bitsPerPixel != 1) return;
  savedRows_ = std::move(rows_);
  stride_ = (bitmap->width + 7) >> 3;
  rows_.resize(bitmap->height);
  for (int y = 0; y < bitmap->height; ++y) rows_[static_cast<size_t>(y)] = bitmap->data + static_cast<size_t>(y) * stride_;
  targetWidth_ = bitmap->width;
  targetHeight_ = bitmap->height;
  bitmapExtent_ = UiRect::Of(0, 0, bitmap->width - 1, bitmap->height - 1);
  drawingIntoBitmap_ = true;
}

void LcdScreen::EndBitmapDrawing() {
  if (!drawingIntoBitmap_) return;
  drawingIntoBitmap_ = false;
  rows_ = std::move(savedRows_);
  savedRows_.clear();
  stride_ = screenStride_;
  targetWidth_ = width_;
  targetHeight_ = height_;
}

void LcdScreen::BeginDraw(UiObject*) { ++drawNesting_; }

void LcdScreen::EndDraw() {
  // Brackets nest when an object draws its children, and the outermost one presents them all at
  // once. An unmatched end is ignored, so the count cannot go negative.
  if (drawNesting_ <= 0) return;
  if (--drawNesting_ == 0 && invalidationCount_ != 0) {
    Present();
    invalidationCount_ = 0;
  }
}

void LcdScreen::Present() {
  const UiRect all = UiRect::Of(0, 0, width_ - 1, height_ - 1);
  if (invalidationCount_ == 0 || !invalidRect_.Overlaps(all) || !host_) return;
  UiRect part = UiRect::Intersection(invalidRect_, all);
  // A change that reaches the last row repaints the whole bitmap.
  if (part.bottom == height_ - 1) part = all;
  // Passes the screen's pixels and own stride, which hold even while drawing is redirected to a
  // bitmap.
  host_->Present(pixels_.data(), screenStride_, width_, height_, part, hostOffsetX_ * LcdZoom, hostOffsetY_ * LcdZoom);
}

// The count is recorded as given, but at most two entries of three bytes are stored. Null colours
// change the count alone.
void LcdScreen::SetPalette(int count, const uint8_t* colours) {
  paletteCount_ = count;
  for (int i = 0; i < std::min(count, 2) && colours; ++i) std::memcpy(palette_ + 3 * i, colours + 3 * i, 3);
}

void LcdScreen::ResetPalette() {
  static const uint8_t kDefault[6] = {255, 255, 255, 0, 0, 0};
  SetPalette(2, kDefault);
}

UiBitmap* LcdScreen::CreateBitmap(int width, int height) {
  // The size fields are 16 bits wide, so larger sizes are refused rather than cut short.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
  auto* bitmap = new (std::nothrow) UiBitmap;
  if (!bitmap) return nullptr;
  bitmap->width = static_cast<uint16_t>(width);
  bitmap->height = static_cast<uint16_t>(height);
  // RowBytes depends on the width, which must be set before this call. The pixels start at zero,
  // and the caller owns the returned bitmap.
  const size_t bytes = static_cast<size_t>(bitmap->RowBytes()) * static_cast<size_t>(height);
  bitmap->data = new (std::nothrow) uint8_t[bytes]();
  if (!bitmap->data) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}
