// The icons are drawn here, 16 x 11 pixels at one bit a pixel: a frame and a
// small picture of the command (a point, a line, a circle, a polygon ...).
#include "apps/geometry/window/geo_window_icons.h"

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "ui/ui_bitmap.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 11;
constexpr int kRowBytes = 2;

class IconCanvas {
 public:
  void Set(int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    bytes[static_cast<size_t>(y * kRowBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  void Line(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (int guard = 0; guard < 64; ++guard) {
      Set(x0, y0);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  void Dot(int x, int y) {
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j) Set(x + i, y + j);
  }
  // The midpoint circle.
  void Circle(int cx, int cy, int r) {
    int x = r, y = 0, err = 1 - r;
    while (x >= y) {
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) Set(cx + sx * x, cy + sy * y), Set(cx + sx * y, cy + sy * x);
      ++y;
      if (err < 0) {
        err += 2 * y + 1;
      } else {
        --x;
        err += 2 * (y - x) + 1;
      }
    }
  }
  std::array<uint8_t, kRowBytes * kHeight> bytes{};
};

void DrawPicture(IconCanvas& c, uint16_t command) {
  switch (command) {
    case 2048: c.Dot(8, 5); break;                                       // point
    case 2049: c.Line(3, 8, 12, 2), c.Dot(3, 8), c.Dot(12, 2); break;    // segment
    case 2047: c.Line(1, 9, 14, 1); break;                               // infinite line
    case 2051: c.Line(3, 8, 14, 1), c.Dot(3, 8); break;                  // ray
    case 2050: c.Line(3, 8, 12, 2), c.Line(12, 2, 9, 2), c.Line(12, 2, 12, 5); break;  // vector
    case 2028: c.Circle(8, 5, 4); break;                                  // circle
    case 2027: c.Line(4, 7, 6, 3), c.Line(6, 3, 10, 3), c.Line(10, 3, 12, 7); break;  // arc
    case 2030: case 2031: c.Line(3, 5, 6, 2), c.Line(6, 2, 10, 2), c.Line(10, 2, 13, 5), c.Line(13, 5, 10, 8),
                          c.Line(10, 8, 6, 8), c.Line(6, 8, 3, 5); break;  // ellipse
    case 2032: c.Line(2, 1, 6, 5), c.Line(6, 5, 2, 9), c.Line(14, 1, 10, 5), c.Line(10, 5, 14, 9); break;
    case 2033: c.Line(3, 1, 8, 8), c.Line(8, 8, 13, 1); break;           // parabola
    case 2034: c.Line(2, 8, 5, 3), c.Line(5, 3, 9, 7), c.Line(9, 7, 13, 2); break;  // function
    case 2038: c.Line(3, 8, 7, 2), c.Line(7, 2, 13, 4), c.Line(13, 4, 11, 9), c.Line(11, 9, 3, 8); break;
    case 2114: c.Line(5, 1, 5, 9), c.Line(5, 1, 11, 7), c.Line(11, 7, 5, 7); break;  // select
    case 2112: c.Line(5, 1, 5, 9), c.Line(5, 1, 11, 7), c.Line(11, 7, 5, 7), c.Line(10, 1, 14, 1); break;
    case 902: c.Line(3, 2, 12, 2), c.Line(12, 2, 12, 8), c.Line(12, 8, 3, 8), c.Line(3, 8, 3, 2); break;
    case 914: c.Line(8, 1, 8, 9), c.Line(3, 5, 13, 5); break;            // pan
    case 900: c.Circle(7, 5, 3), c.Line(6, 5, 8, 5), c.Line(7, 4, 7, 6), c.Line(10, 8, 13, 10); break;
    case 901: c.Circle(7, 5, 3), c.Line(6, 5, 8, 5), c.Line(10, 8, 13, 10); break;
    case 2134: c.Line(2, 2, 5, 2), c.Line(2, 2, 2, 5), c.Line(13, 8, 10, 8), c.Line(13, 8, 13, 5); break;
    case 2016: c.Line(1, 5, 14, 5), c.Line(8, 1, 8, 9); break;           // axes
    case 2097: c.Line(3, 3, 12, 3), c.Line(3, 6, 12, 6), c.Line(3, 9, 9, 9); break;  // kinds
    case 2052: c.Line(5, 2, 11, 5), c.Line(11, 5, 5, 8), c.Line(5, 8, 5, 2); break;  // animation
    case 2122: c.Line(4, 2, 12, 8), c.Line(12, 2, 4, 8); break;          // close
    default: {
      // The construct, shape and animation commands: a row of marks that
      // tells them apart by the command's place in its group.
      const int n = command % 8 + 1;
      for (int i = 0; i < n; ++i) c.Line(2 + i * 2 - (i > 5 ? 11 : 0), i > 5 ? 7 : 3, 2 + i * 2 - (i > 5 ? 11 : 0), i > 5 ? 9 : 5);
      c.Line(2, 7 - (command % 3), 13, 7 - (command % 3));
      break;
    }
  }
}

std::unique_ptr<UiBitmap> MakeIcon(uint16_t command) {
  IconCanvas c;
  for (int x = 0; x < kWidth; ++x) c.Set(x, 0), c.Set(x, kHeight - 1);
  for (int y = 0; y < kHeight; ++y) c.Set(0, y), c.Set(kWidth - 1, y);
  DrawPicture(c, command);
  auto bitmap = std::make_unique<UiBitmap>();
  bitmap->bitsPerPixel = 1;
  bitmap->width = kWidth;
  bitmap->height = kHeight;
  bitmap->data = new uint8_t[c.bytes.size()];
  bitmap->dataSize = static_cast<uint32_t>(c.bytes.size());
  for (size_t i = 0; i < c.bytes.size(); ++i) bitmap->data[i] = c.bytes[i];
  return bitmap;
}

const IconChoice* Table(std::vector<IconChoice>& table, std::initializer_list<uint16_t> commands) {
  if (table.empty()) {
    for (uint16_t c : commands) table.push_back({GeoCommandIcon(c), c});
    table.push_back({nullptr, 0});
  }
  return table.data();
}

}  // namespace

const UiBitmap* GeoCommandIcon(uint16_t command) {
  static std::map<uint16_t, std::unique_ptr<UiBitmap>> icons;
  auto& slot = icons[command];
  if (!slot) slot = MakeIcon(command);
  return slot.get();
}

const IconChoice* GeoViewToolChoices() {
  static std::vector<IconChoice> table;
  return Table(table, {2114, 2112, 902, 914, 900, 901, 2134});
}

const IconChoice* GeoDrawToolChoices() {
  static std::vector<IconChoice> table;
  return Table(table, {2048, 2049, 2047, 2051, 2050, 2028, 2027, 2030, 2031, 2032, 2033, 2034, 2038});
}

const IconChoice* GeoConstructToolChoices() {
  static std::vector<IconChoice> table;
  return Table(table, {2020, 2025, 2022, 2021, 2019, 2024, 2026, 2127, 2129, 2128, 2125, 2126});
}

const IconChoice* GeoShapeToolChoices() {
  static std::vector<IconChoice> table;
  return Table(table, {2132, 2131, 2130, 2111, 2106, 2107, 2108, 2109, 2110, 2119});
}

const IconChoice* GeoAnimationChoices() {
  static std::vector<IconChoice> table;
  return Table(table, {2009, 2013, 2124, 2010, 2011, 2012, 2014});
}
