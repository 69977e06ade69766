// The figure views' icons, 16 x 11 pixels at one bit a pixel: geometry's commands take
// their pictures from the one table (ui/tool_icons).
#include "apps/geometry/window/geo_window_icons.h"

#include <initializer_list>
#include <vector>

#include "ui/tool_icons.h"

namespace {

// Fills the caller's vector at the first call and returns the same storage afterwards. The closing
// entry also keeps the vector from being empty, so it is filled just once, and with no later
// growth the returned pointer stays valid.
const IconChoice* Table(std::vector<IconChoice>& table, std::initializer_list<uint16_t> commands) {
  if (table.empty()) {
    for (uint16_t c : commands) table.push_back({GeoCommandIcon(c), c});
    table.push_back({nullptr, 0});
  }
  return table.data();
}

}  // namespace

const UiBitmap* GeoCommandIcon(uint16_t command) { return UiFigureToolIcon(command); }

const IconChoice* GeoViewToolChoices() {
  // Static, because the caller gets a pointer into it. Each table needs a vector of its own: with
  // a shared one, the first table filled would be returned for the others too.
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
