// Circles, ellipses, arcs, sectors and polygons: the exact pixel sets.
#include <gtest/gtest.h>

#include <set>

#include "screen_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Circles, arcs and sectors are drawn around this one centre, far enough from the top and left
// edges for the largest of them (radius 10) to fit whole. HalfWidths and Relative turn the drawn
// screen pixels back into distances from it, so the expected tables stay small and independent of
// the position.
constexpr int kCx = 80, kCy = 100;

// Half-widths of the set pixels by distance from row cy downwards.
std::vector<int> HalfWidths(UiScreen& s, int cx, int cy, int rows) {
  std::vector<int> out;
  for (int d = 0; d < rows; ++d) {
    // An empty row stays at -1, which keeps it apart from a row with only the centre pixel, whose
    // half-width is 0.
    int h = -1;
    for (int x = 0; x < s.Width(); ++x)
      if (s.GetPixel(x, cy + d)) h = std::max(h, std::abs(x - cx));
    out.push_back(h);
  }
  return out;
}

// Offsets from the centre with y growing downwards, so points above it have a negative y. A set
// makes the comparison independent of the scan order.
std::set<std::pair<int, int>> Relative(UiScreen& s, int cx, int cy) {
  std::set<std::pair<int, int>> out;
  for (const auto& [x, y] : SetPixels(s)) out.emplace(x - cx, y - cy);
  return out;
}

}}  // namespace

TEST_F(ScreenTest, DiscsAndRings) {
  screen.FillCircle(kCx, kCy, 2, 1, kUiReplace);
  // Half-widths 2, 1, 0 give rows of 5, 3 and 1 pixels: 5 + 2 * 3 + 2 * 1 = 13. The ring below has
  // 8, which is 13 less the 5 pixels of the radius 1 disc.
  EXPECT_EQ(CountSet(screen), 13);
  screen.Clear();
  screen.OutlineCircle(kCx, kCy, 2, 1, 1, kUiReplace);
  EXPECT_EQ(CountSet(screen), 8);
  screen.Clear();
  screen.OutlineCircle(kCx, kCy, 1, 1, 1, kUiReplace);
  // At radius 1 the ring has as many pixels as the full disc, 3 + 1 + 1.
  EXPECT_EQ(CountSet(screen), 5);
  const std::vector<std::pair<int, std::vector<int>>> table = {
      {1, {1, 0}},
      {2, {2, 1, 0}},
      {3, {3, 3, 2, 1}},
      {4, {4, 4, 3, 2, 1}},
      {5, {5, 5, 4, 4, 3, 1}},
      {8, {8, 8, 7, 7, 7, 6, 5, 4, 1}},
      {10, {10, 10, 10, 9, 9, 8, 8, 7, 6, 4, 2}},
  };
  for (const auto& [r, widths] : table) {
    screen.Clear();
    screen.FillCircle(kCx, kCy, r, 1, kUiReplace);
    // Only the lower half is compared row by row; above the disc, the next line checks just the
    // pixel over its top.
    EXPECT_EQ(HalfWidths(screen, kCx, kCy, r + 1), widths) << "radius " << r;
    EXPECT_EQ(screen.GetPixel(kCx, kCy - r - 1), 0);
  }
}

TEST_F(ScreenTest, EllipseRowTables) {
  const std::vector<std::tuple<int, int, std::vector<int>>> table = {
      {7, 7, {3, 2, 2, 1}},
      {9, 9, {4, 3, 3, 3, 1}},
      {11, 7, {5, 4, 4, 2}},
      {21, 11, {10, 9, 9, 8, 7, 4}},
      {25, 9, {12, 11, 11, 9, 5}},
      {31, 15, {15, 14, 14, 14, 12, 11, 9, 5}},
      {13, 21, {6, 5, 5, 5, 5, 5, 5, 4, 3, 3, 1}},
  };
  for (const auto& [w, h, widths] : table) {
    // All sizes in the table are odd, so the rectangle has kCx and kCy exactly in its middle: w =
    // 7 gives columns 77 to 83.
    const UiRect rect = UiRect::Of(kCx - (w - 1) / 2, kCy - (h - 1) / 2, kCx + w / 2, kCy + h / 2);
    UiRowSpans spans(screen.Height(), screen.Width());
    screen.EllipseRows(rect, &spans);
    std::vector<int> got;
    for (int d = 0; d <= (h - 1) / 2; ++d) {
      const auto s = spans.rows[static_cast<size_t>(kCy - d)];
      // A row symmetric about the centre has left + right = 160, as with 76 and 84. That is why
      // the right end alone is enough for the table.
      EXPECT_EQ(s.left + s.right, 2 * kCx) << w << " x " << h << " row " << d;
      got.push_back(s.right - kCx);
    }
    EXPECT_EQ(got, widths) << w << " x " << h;
  }
}

TEST_F(ScreenTest, ThinAndWideEllipses) {
  for (const auto& [w, h, count] : std::vector<std::tuple<int, int, int>>{{7, 7, 16}, {11, 7, 24}, {21, 11, 52}, {40, 20, 104}}) {
    screen.Clear();
    // Rectangle corners are inclusive, hence the - 1. The 40 x 20 case covers even sizes, which
    // the row table leaves out.
    screen.Ellipse(&root, UiRect::Of(10, 10, 10 + w - 1, 10 + h - 1), Brush{1, 0, 0}, 1, kUiReplace);
    EXPECT_EQ(CountSet(screen), count) << w << " x " << h;
  }
  screen.Clear();
  // Fill colour 0 on a black background shows the fill.
  screen.Clear(1);
  screen.Ellipse(&root, UiRect::Of(0, 0, 10, 6), Brush{1, 0, Brush::kFill}, 2, kUiReplace);
  // The middle row has two outline pixels at each end and 7 fill pixels between them. Without the
  // fill those 7 would still be set from Clear(1).
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 3, 10, 3)), "XX.......XX\n");
  // A 3-pixel-wide rect is two pixels and a rectangle.
  screen.Clear();
  Draw([&] { screen.Ellipse(&root, UiRect::Of(0, 0, 2, 8), Brush{1, 0, 0}, 1, kUiReplace); });
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 3, 2, 4)), ".X.\nXXX\n");
}

TEST_F(ScreenTest, ArcsFollowTheOctantRules) {
  screen.Arc(&root, kCx, kCy, 5, 0, 90, Brush{1, 0, 0}, 1, kUiReplace);
  // Angle 0 points right and 90 points up, so the quarter runs from (5, 0) to (0, -5) and includes
  // both axis pixels.
  EXPECT_EQ(Relative(screen, kCx, kCy),
            (std::set<std::pair<int, int>>{{0, -5}, {1, -5}, {2, -4}, {3, -4}, {4, -3}, {4, -2}, {5, -1}, {5, 0}}));
  screen.Clear();
  // A start above the end runs through 0, giving just the three pixels around the right-hand
  // point.
  screen.Arc(&root, kCx, kCy, 5, 350, 10, Brush{1, 0, 0}, 1, kUiReplace);
  EXPECT_EQ(Relative(screen, kCx, kCy), (std::set<std::pair<int, int>>{{5, -1}, {5, 0}, {5, 1}}));
  screen.Clear();
  screen.Arc(&root, kCx, kCy, 5, 0, 360, Brush{1, 0, 0}, 1, kUiReplace);
  // 0 to 360 counts as an empty turn and leaves one pixel. A full ring needs an end just short of
  // 360: four quarters of 8 pixels sharing 4 axis pixels make 28.
  EXPECT_EQ(Relative(screen, kCx, kCy), (std::set<std::pair<int, int>>{{5, 0}}));
  screen.Clear();
  screen.Arc(&root, kCx, kCy, 5, 0, 359.9f, Brush{1, 0, 0}, 1, kUiReplace);
  EXPECT_EQ(CountSet(screen), 28);
  // -90 to 0 and 0 to -90 both give the lower right quarter.
  screen.Clear();
  screen.Arc(&root, kCx, kCy, 5, -90, 0, Brush{1, 0, 0}, 1, kUiReplace);
  const auto lower = Relative(screen, kCx, kCy);
  screen.Clear();
  screen.Arc(&root, kCx, kCy, 5, 0, -90, Brush{1, 0, 0}, 1, kUiReplace);
  EXPECT_EQ(Relative(screen, kCx, kCy), lower);
  for (const auto& [x, y] : lower) EXPECT_TRUE(x >= 0 && y >= 0) << x << "," << y;
}

TEST_F(ScreenTest, SectorSpansAndFilledSector) {
  UiRowSpans spans(screen.Height(), screen.Width());
  screen.SectorSpans(kCx, kCy, 5, 0, 90, screen.ScreenRect(), &spans);
  // The same reach as the rightmost arc pixel in each row from y = -5 to 0, with the left end on
  // the vertical radius.
  const int rights[6] = {1, 3, 4, 4, 5, 5};
  for (int i = 0; i < 6; ++i) {
    const auto s = spans.rows[static_cast<size_t>(kCy - 5 + i)];
    EXPECT_EQ(s.left, kCx) << "row " << i;
    EXPECT_EQ(s.right, kCx + rights[i]) << "row " << i;
  }
  // Pattern 1 (all set) makes the filled sector solid.
  screen.Arc(&root, kCx, kCy, 5, 0, 90, Brush{1, 1, Brush::kFill}, 1, kUiReplace);
  // The picture is one column and one row larger than the sector, so a spill to the right or below
  // would show.
  EXPECT_EQ(Picture(screen, UiRect::Of(kCx, kCy - 5, kCx + 6, kCy + 1)),
            "XX.....\n"
            "XXXX...\n"
            "XXXXX..\n"
            "XXXXX..\n"
            "XXXXXX.\n"
            "XXXXXX.\n"
            ".......\n");
  // Width 6 on radius 3 is drawn as radius 1, width 1.
  screen.Clear();
  screen.Arc(&root, kCx, kCy, 3, 0, 359.9f, Brush{1, 0, 0}, 6, kUiReplace);
  EXPECT_EQ(CountSet(screen), 4);
}

TEST_F(ScreenTest, PolygonScanLines) {
  const uint32_t tri[3] = {UiPoint{10, 10}.Packed(), UiPoint{20, 10}.Packed(), UiPoint{15, 20}.Packed()};
  screen.PolygonFillRaw(screen.ScreenRect(), tri, 3, 1);
  // A pixel x is filled when left edge <= x < right edge. Each edge moves half a pixel per row:
  // row 11 lies between 10.5 and 19.5 and fills 11 to 19, row 12 between 11 and 19 and fills 11 to
  // 18.
  const int spans[10][2] = {{10, 19}, {11, 19}, {11, 18}, {12, 18}, {12, 17},
                            {13, 17}, {13, 16}, {14, 16}, {14, 15}, {15, 15}};
  for (int i = 0; i < 10; ++i) {
    std::string want(30, '.');
    for (int x = spans[i][0]; x <= spans[i][1]; ++x) want[static_cast<size_t>(x)] = 'X';
    EXPECT_EQ(Picture(screen, UiRect::Of(0, 10 + i, 29, 10 + i)), want + "\n") << "row " << 10 + i;
  }
  // The bottom row of the polygon is left out like its right edge, so shapes that share an edge do
  // not overlap. The square from 10 to 20 thus has 10 * 10 pixels, not 11 * 11.
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 20, 29, 20)), std::string(30, '.') + "\n");
  screen.Clear();
  const uint32_t square[4] = {UiPoint{10, 10}.Packed(), UiPoint{20, 10}.Packed(), UiPoint{20, 20}.Packed(),
                              UiPoint{10, 20}.Packed()};
  screen.PolygonFillRaw(screen.ScreenRect(), square, 4, 1);
  EXPECT_EQ(CountSet(screen), 100);
  // Through the object: the outline only when its colour differs from the fill.
  screen.Clear();
  Draw([&] { screen.Polygon(&root, tri, 3, Brush{1, 1, Brush::kFill}, 1); });
  EXPECT_EQ(CountSet(screen), 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1);
  Draw([&] { screen.Polygon(&root, tri, 3, Brush{1, 0, 0}, 1); });
  // The fill ends at x = 19 in row 10, so this pixel can only come from the outline.
  EXPECT_EQ(screen.GetPixel(20, 10), 1);  // the outline reaches the right corner
}

TEST_F(ScreenTest, FillPatternsRepeatEveryNine) {
  EXPECT_EQ(UiScreen::FillPattern(10), UiScreen::FillPattern(1));
  // Negative indexes wrap upwards, -1 + 9 = 8; a plain C++ remainder would stay at -1.
  EXPECT_EQ(UiScreen::FillPattern(-1), UiScreen::FillPattern(8));
  EXPECT_EQ(UiScreen::FillPattern(5)->data[3], 0x88);
}
