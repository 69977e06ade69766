// The figure views' icons, 16 x 11 pixels at one bit a pixel: geometry's commands take
// their pictures from the one table (ui/tool_icons); a command it lacks gets a frame and
// a row of marks drawn here.
#include "apps/geometry/window/geo_window_icons.h"

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "ui/tool_icons.h"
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
  std::array<uint8_t, kRowBytes * kHeight> bytes{};
};

// A command the table lacks (the spreadsheet's chart types and regressions): a row of marks
// that tells it apart by its place in its group.
void DrawPicture(IconCanvas& c, uint16_t command) {
  const int n = command % 8 + 1;
  for (int i = 0; i < n; ++i) c.Line(2 + i * 2 - (i > 5 ? 11 : 0), i > 5 ? 7 : 3, 2 + i * 2 - (i > 5 ? 11 : 0), i > 5 ? 9 : 5);
  c.Line(2, 7 - (command % 3), 13, 7 - (command % 3));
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
  if (const UiBitmap* picture = UiFigureToolIcon(command)) return picture;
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
