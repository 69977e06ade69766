// The table of our own pictures: every command and window it names has a framed picture of
// the button's size with something drawn inside, and no two different things look alike.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"

namespace { inline namespace TLX_UNITY_ID {

bool Ink(const UiBitmap* b, int x, int y) { return b->data[y * b->RowBytes() + x / 8] & (0x80 >> (x % 8)); }

// The picture's pixels inside its frame as rows of '.' and '#'.
std::string Inside(const UiBitmap* b) {
  std::string rows;
  for (int y = 1; y + 1 < b->height; ++y) {
    for (int x = 1; x + 1 < b->width; ++x) rows += Ink(b, x, y) ? '#' : '.';
    rows += '/';
  }
  return rows;
}

void CheckTable(const UiPictureInfo* list, size_t count, const UiBitmap* (*lookup)(int), int width, int height) {
  std::map<std::string, std::string> byPicture;  // pixels -> what they stand for
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(std::to_string(list[i].key) + " " + list[i].what);
    const UiBitmap* b = lookup(list[i].key);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, width);
    EXPECT_EQ(b->height, height);
    EXPECT_EQ(b->bitsPerPixel, 1);
    for (int x = 0; x < width; ++x) EXPECT_TRUE(Ink(b, x, 0) && Ink(b, x, height - 1)) << "frame column " << x;
    for (int y = 0; y < height; ++y) EXPECT_TRUE(Ink(b, 0, y) && Ink(b, width - 1, y)) << "frame row " << y;
    const std::string inside = Inside(b);
    EXPECT_NE(inside.find('#'), std::string::npos) << "nothing drawn inside the frame";
    auto [at, added] = byPicture.emplace(inside, list[i].what);
    if (!added) {
      EXPECT_EQ(at->second, list[i].what) << "looks like " << at->second;
    }
    EXPECT_EQ(lookup(list[i].key), b) << "made once and kept";
  }
}

TEST(ToolIconsTest, EveryCommandAndWindowHasAFramedPictureOfItsOwn) {
  size_t count = 0;
  const UiPictureInfo* tools = UiToolIconList(&count);
  ASSERT_GT(count, 25u);
  CheckTable(tools, count, UiToolIcon, 21, 15);
  const UiPictureInfo* windows = UiWindowIconList(&count);
  ASSERT_EQ(count, 15u);
  CheckTable(windows, count, UiWindowIcon, 19, 12);
  const UiPictureInfo* figures = UiFigureToolIconList(&count);
  ASSERT_GT(count, 50u);
  CheckTable(figures, count, UiFigureToolIcon, 16, 11);
  for (int unknown : {0, 1, 999, 65535}) {
    EXPECT_EQ(UiToolIcon(unknown), nullptr) << unknown;
    EXPECT_EQ(UiWindowIcon(unknown), nullptr) << unknown;
    EXPECT_EQ(UiFigureToolIcon(unknown), nullptr) << unknown;
  }
}

// The editors' choosers: each value has a framed 18 x 11 picture; values of one chooser
// never look alike, and a number two choosers share shows what it means in each.
TEST(ToolIconsTest, EveryChoosersValueHasAFramedPictureOfItsOwn) {
  size_t count = 0;
  const UiChoicePictureInfo* list = UiChoiceIconList(&count);
  ASSERT_GT(count, 25u);
  std::map<std::pair<int, std::string>, std::string> byPicture;  // (chooser, pixels) -> value
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(std::string(list[i].chooserName) + " " + std::to_string(list[i].value) + " " + list[i].what);
    const UiBitmap* b = UiChoiceIcon(list[i].chooser, list[i].value);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 18);
    EXPECT_EQ(b->height, 11);
    for (int x = 0; x < 18; ++x) EXPECT_TRUE(Ink(b, x, 0) && Ink(b, x, 10)) << "frame column " << x;
    for (int y = 0; y < 11; ++y) EXPECT_TRUE(Ink(b, 0, y) && Ink(b, 17, y)) << "frame row " << y;
    const std::string inside = Inside(b);
    EXPECT_NE(inside.find('#'), std::string::npos) << "nothing drawn inside the frame";
    auto [at, added] = byPicture.emplace(std::make_pair(static_cast<int>(list[i].chooser), inside), list[i].what);
    EXPECT_TRUE(added) << "looks like " << at->second;
    EXPECT_EQ(UiChoiceIcon(list[i].chooser, list[i].value), b) << "made once and kept";
  }
  EXPECT_NE(UiChoiceIcon(UiChooser::kGraphType, 3123), UiChoiceIcon(UiChooser::kGraph3dType, 3123))
      << "z= is no y=";
  EXPECT_EQ(UiChoiceIcon(UiChooser::kGraphType, 3135), nullptr);
  EXPECT_EQ(UiChoiceIcon(UiChooser::kGraph3dType, 3125), nullptr);
  EXPECT_EQ(UiChoiceIcon(UiChooser::kDiffEqStyle, 0), nullptr);
  EXPECT_EQ(UiChoiceIcon(static_cast<UiChooser>(200), 1), nullptr);
}

// The spreadsheet's own pictures: the chart view's 27 chart-type and regression choices as big
// as tool buttons, and the tool line's and edit line's 12 x 12 ones drawn to their edges with no frame; every
// one draws something and no two things look alike.
TEST(ToolIconsTest, TheSpreadsheetsChartChoicesAndToolLineHavePicturesOfTheirOwn) {
  size_t count = 0;
  const UiPictureInfo* charts = UiChartIconList(&count);
  ASSERT_EQ(count, 27u);
  CheckTable(charts, count, UiChartIcon, 21, 15);
  const UiPictureInfo* line = UiSheetToolIconList(&count);
  ASSERT_EQ(count, 31u) << "16 commands, 13 graph kinds and the edit line's two buttons";
  std::map<std::string, std::string> byPicture;
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(std::to_string(line[i].key) + " " + line[i].what);
    const UiBitmap* b = UiSheetToolIcon(line[i].key);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 12);
    EXPECT_EQ(b->height, 12);
    EXPECT_EQ(b->bitsPerPixel, 1);
    std::string pixels;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) pixels += Ink(b, x, y) ? '#' : '.';
    EXPECT_NE(pixels.find('#'), std::string::npos) << "nothing drawn";
    auto [at, added] = byPicture.emplace(pixels, line[i].what);
    EXPECT_TRUE(added) << "looks like " << at->second;
    EXPECT_EQ(UiSheetToolIcon(line[i].key), b) << "made once and kept";
  }
  for (int unknown : {0, 1, 14, 2633, 65535}) {
    EXPECT_EQ(UiChartIcon(unknown), nullptr) << unknown;
    EXPECT_EQ(UiSheetToolIcon(unknown), nullptr) << unknown;
  }
}

// The measurement views' pictures: geometry's twenty views, each framed at 19 x 13 and
// unlike the others, so that the selector tells them apart.
TEST(ToolIconsTest, EveryMeasurementViewHasAFramedPictureOfItsOwn) {
  size_t count = 0;
  const UiPictureInfo* views = UiMeasureIconList(&count);
  ASSERT_EQ(count, 20u);
  CheckTable(views, count, UiMeasureIcon, 19, 13);
  for (int unknown : {0, 2061, 2071, 2072, 2080, 65535}) EXPECT_EQ(UiMeasureIcon(unknown), nullptr) << unknown;
}

}}  // namespace
