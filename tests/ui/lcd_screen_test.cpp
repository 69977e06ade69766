// LcdScreen: pixel format, modes, spans, lines, text, bitmaps, saved areas,
// the drawing bracket and its host, and random input under the sanitizers.
#include <gtest/gtest.h>

#include <random>

#include "screen_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Stands in for the window side of an LcdScreen: it reports a fixed client size and, on Present,
// drops the pixels and keeps just a count, the stride and the part handed over. The host test
// reads these fields after EndDraw to see whether, and with which rectangle, the screen asked to
// be shown.
class RecordingHost : public LcdHost {
 public:
  RecordingHost(int w, int h) : w_(w), h_(h) {}
  void ClientSize(int* width, int* height) const override { *width = w_, *height = h_; }
  void Present(const uint8_t*, int stride, int, int, const UiRect& part, int, int) override {
    ++presents;
    lastPart = part;
    lastStride = stride;
  }
  int presents = 0;
  int lastStride = 0;
  UiRect lastPart;

 private:
  int w_, h_;
};

}}  // namespace

TEST(LcdScreenHostTest, OffsetsStrideAndPresents) {
  RecordingHost host(320, 240);
  LcdScreen screen(&host, UiRect::Of(0, 0, 159, 239));
  // The screen is centred in the host's client area: (320 - 160) / 2 = 80 across and (240 - 240) /
  // 2 = 0 down.
  EXPECT_EQ(screen.HostOffsetX(), 80);
  EXPECT_EQ(screen.HostOffsetY(), 0);
  EXPECT_EQ(screen.GetKind(), LcdScreen::kKind);
  screen.BeginDraw(nullptr);
  // Brackets nest. The first EndDraw below closes just the inner one and presents nothing; the
  // outermost presents once and leaves no invalidated rectangles behind.
  screen.BeginDraw(nullptr);
  screen.Invalidate(UiRect::Of(5, 5, 9, 9));
  screen.EndDraw();
  EXPECT_EQ(host.presents, 0);
  screen.EndDraw();
  EXPECT_EQ(host.presents, 1);
  EXPECT_EQ(host.lastPart, UiRect::Of(5, 5, 9, 9));
  EXPECT_EQ(screen.InvalidationCount(), 0);
  screen.BeginDraw(nullptr);
  screen.Invalidate(UiRect::Of(5, 200, 9, 300));  // reaches the last row: everything
  screen.EndDraw();
  EXPECT_EQ(host.lastPart, UiRect::Of(0, 0, 159, 239));
  // Rows are padded to whole 32-bit words: width 100 needs 13 bytes, so 16.
  LcdScreen odd(&host, UiRect::Of(0, 0, 99, 9));
  EXPECT_EQ(odd.Stride(), 16);
  EXPECT_EQ(odd.HostOffsetX(), 110);
  // The arguments are first column, last column, first row, colour, thickness and mode, so ten
  // rows from row 0 end at row 9.
  odd.FillRows(0, 99, 0, 1, 10, kUiReplace);  // the last pixel of every row is writable
  EXPECT_EQ(odd.GetPixel(99, 9), 1);
}

TEST_F(ScreenTest, PixelFormatAndModes) {
  screen.SetPixel(9, 0, 1, kUiReplace);
  // Pixels run from the high bit down: x = 9 lies in byte 9 / 8 = 1 at bit 7 - 1 = 6, which is
  // 0x40.
  EXPECT_EQ(screen.Pixels()[1], 0x40);
  screen.SetPixel(3, 1, 1, kUiReplace);
  screen.CombinePixel(3, 1, 0, kUiXor);
  EXPECT_EQ(screen.GetPixel(3, 1), 0);  // colour 0 clears a single pixel
  screen.SetPixel(3, 1, 1, kUiReplace);
  screen.FillRows(0, 7, 1, 0, 1, kUiXor);
  EXPECT_EQ(screen.GetPixel(3, 1), 1);  // but leaves a span alone
  const std::vector<std::tuple<UiDrawMode, uint8_t, int, int>> modes = {
      // mode, colour, pixel before, pixel after
      {kUiReplace, 1, 0, 1}, {kUiReplace, 0, 1, 0}, {kUiReplaceInverted, 1, 1, 0}, {kUiReplaceInverted, 0, 0, 1},
      {kUiInvert, 0, 1, 0},  {kUiInvert, 1, 0, 1},  {kUiXor, 1, 1, 0},             {kUiOr, 0, 1, 1},
      {kUiOr, 1, 0, 1},
  };
  for (const auto& [mode, colour, before, after] : modes) {
    // Columns 40 to 47 are exactly byte 5 of the row. Replace mode first puts all eight pixels
    // into the known "before" state, then the mode under test changes them, and pixel 44 is read
    // as the sample.
    screen.FillRows(40, 47, 5, static_cast<uint8_t>(before), 1, kUiReplace);
    screen.FillRows(40, 47, 5, colour, 1, mode);
    EXPECT_EQ(screen.GetPixel(44, 5), after) << "mode " << int(mode) << " colour " << int(colour);
  }
}

TEST_F(ScreenTest, SpansChangeExactlyTheirPixels) {
  screen.FillRows(3, 4, 0, 1, 1, kUiReplace);
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 7, 0)), "...XX...\n");
  // This span starts and ends inside a byte with a full byte between: columns 5-7, 8-15 and 16-20
  // give 3 + 8 + 5 = 16 pixels. With the two of row 0 that makes the 18 counted below, so no
  // neighbour was touched.
  screen.FillRows(5, 20, 2, 1, 1, kUiReplace);
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 2, 23, 2)), ".....XXXXXXXXXXXXXXXX...\n");
  EXPECT_EQ(CountSet(screen), 18);
  screen.Clear();
  // FillColumns takes the rows first and then the column. Of the ten columns asked for, 158 and
  // 159 exist, so 2 x 3 = 6 pixels are set.
  screen.FillColumns(1, 3, 158, 1, 10, kUiReplace);  // thickness past the edge is cut
  EXPECT_EQ(CountSet(screen), 6);
  screen.Clear();
  screen.FillRows(-50, 500, 238, 1, 100, kUiReplace);
  EXPECT_EQ(CountSet(screen), 2 * 160);
}

TEST_F(ScreenTest, LinesWalkFromBothEnds) {
  // The exact line passes y = 0.5 at x = 1 and y = 1.5 at x = 3. Walking from both ends rounds
  // each tie away from its own end, so both land on row 1 and the line looks the same turned by
  // half a circle. Rounding up all the way from the left would put x = 3 on row 2.
  screen.RenderLine(0, 0, 4, 2, screen.ScreenRect(), 1, 1, kUiReplace);
  EXPECT_EQ(SetPixels(screen), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}}));
  screen.Clear();
  // Width 2 gives three pixels in each column, so the five columns hold 15. The total after the
  // loop shows that nothing was set outside columns 10 to 14.
  screen.RenderLine(10, 10, 14, 12, screen.ScreenRect(), 1, 2, kUiReplace);
  for (int x = 10; x <= 14; ++x) {
    int run = 0;
    for (int y = 0; y < 20; ++y) run += screen.GetPixel(x, y);
    EXPECT_EQ(run, 3) << "column " << x;
  }
  EXPECT_EQ(CountSet(screen), 15);
}

TEST_F(ScreenTest, TextUsesFontsFallbackAndImageCharacter) {
  const UiFont* f = UiGetDefaultFont();
  const char image[] = "\xEE\x01";
  const char alt[] = "\xEE\xAF";
  const int plain = screen.TextWidth(image, f, -1);
  SetSetting("imgchar", 1);
  // With the setting on, the image character is measured and drawn as the other code. Equal widths
  // alone could come from two different glyphs, so the pixels are compared as well.
  EXPECT_EQ(screen.TextWidth(image, f, -1), screen.TextWidth(alt, f, -1));
  screen.RenderText(UiPoint{0, 0}, image, UiTextColours{}, f, -1, UiRect::Of(0, 0, 20, 8));
  const std::string drawn = Picture(screen, UiRect::Of(0, 0, 20, 8));
  screen.Clear();
  screen.RenderText(UiPoint{0, 0}, alt, UiTextColours{}, f, -1, UiRect::Of(0, 0, 20, 8));
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 20, 8)), drawn);
  (void)plain;
  // A code outside every range draws the fallback box.
  screen.Clear();
  screen.RenderText(UiPoint{0, 0}, "\xEF", UiTextColours{}, f, -1, UiRect::Of(0, 0, 20, 8));
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 6, 8)),
            ".......\n"
            "XXXXX..\n"
            "X...X..\n"
            "X...X..\n"
            "X...X..\n"
            "X...X..\n"
            "X...X..\n"
            "XXXXX..\n"
            ".......\n");
  // An explicit limit stops; -1 does not; a lead byte before the end stands alone.
  EXPECT_EQ(screen.TextWidth("AAA", f, 2), 2 * screen.TextWidth("A", f, -1));
  // 0xEC normally starts a two-byte character, but here the terminator follows. It is measured by
  // itself, as glyph 0 of the fallback font, so the scan does not step over the terminator.
  EXPECT_EQ(screen.TextWidth("\xEC", f, -1), kUiFontFallback[0].GlyphWidth(0));
  // The width is capped at 32767. For 6000 letters to reach the cap, W must be at least 6 pixels
  // wide, as 6000 x 5 is just 30000.
  std::string longText(6000, 'W');
  EXPECT_EQ(screen.TextWidth(longText.c_str(), f, -1), 0x7FFF);
}

TEST_F(ScreenTest, BitmapKindsAndTransparency) {
  uint8_t eight[4] = {1, 255, 0, 1};  // 2 x 2, 8-bit
  UiBitmap b8;
  // The pixels are a local array, so the bitmap is marked as borrowing them.
  b8.flags = UiBitmap::kFlagBorrowed;
  b8.bitsPerPixel = 8;
  b8.width = b8.height = 2;
  b8.transparent = 255;
  b8.data = eight;
  // Over X X / X . the 8-bit pixels combine by the mode, as 1-bit ones do;
  // the transparent one (top right) stays.
  const struct {
    UiDrawMode mode;
    const char* picture;
  } modes[] = {{kUiReplace, "XX\n.X\n"}, {kUiReplaceInverted, ".X\nX.\n"}, {kUiInvert, ".X\n.X\n"},
               {kUiXor, ".X\nXX\n"},    {kUiOr, "XX\nXX\n"}};
  for (const auto& row : modes) {
    screen.Clear();
    screen.SetPixel(0, 0, 1, kUiReplace);
    screen.SetPixel(1, 0, 1, kUiReplace);
    screen.SetPixel(0, 1, 1, kUiReplace);
    // In xor mode, for example, the top left gives 1 ^ 1 = 0, the top right is skipped and stays
    // 1, and the bottom row gives 1 ^ 0 = 1 and 0 ^ 1 = 1: ".X" over "XX".
    screen.RenderBitmap(UiPoint{0, 0}, &b8, screen.ScreenRect(), row.mode);
    EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 1, 1)), row.picture) << "mode " << int(row.mode);
  }
  // A count byte stands for one more than its low bits. 0x02 repeats the next byte three times;
  // 0x81, with the high bit set, copies the next two bytes as they are.
  uint8_t rle[] = {0x02, 1, 0x81, 0, 1};  // three 1s, then 0 1 (width 5)
  UiBitmap br;
  br.flags = UiBitmap::kFlagBorrowed | UiBitmap::kFlagRunLength;
  br.bitsPerPixel = 8;
  br.width = 5;
  br.height = 2;  // the second row's data is missing: drawing stops there
  br.transparent = 255;
  br.data = rle;
  // The size is the drawing's only sign of where the data ends. The first row uses up all five
  // bytes, so the second row stays blank.
  br.dataSize = sizeof rle;
  screen.Clear();
  screen.RenderBitmap(UiPoint{3, 3}, &br, screen.ScreenRect(), kUiReplace);
  EXPECT_EQ(Picture(screen, UiRect::Of(3, 3, 7, 4)), "XXX.X\n.....\n");
  // Run-length pixels too: in xor mode a 0 leaves the pixel under it.
  screen.Clear();
  // Column 6 lies under the picture's fourth pixel, its single 0. Xor keeps this pixel and sets
  // the other four, which makes five in a row.
  screen.SetPixel(6, 3, 1, kUiReplace);
  screen.RenderBitmap(UiPoint{3, 3}, &br, screen.ScreenRect(), kUiXor);
  EXPECT_EQ(Picture(screen, UiRect::Of(3, 3, 7, 3)), "XXXXX\n");
  UiBitmap deep;
  deep.flags = UiBitmap::kFlagBorrowed;
  // A depth of 4 bits is not drawn at all. The data holds a 255, so reading it as one bit per
  // pixel would leave marks.
  deep.bitsPerPixel = 4;
  deep.width = deep.height = 2;
  deep.data = eight;
  screen.Clear();
  screen.RenderBitmap(UiPoint{0, 0}, &deep, screen.ScreenRect(), kUiReplace);
  EXPECT_EQ(CountSet(screen), 0);
}

TEST_F(ScreenTest, OneBitPicturesLandOnAnyColumn) {
  // 21 x 3 pixels of a fixed pattern, drawn at columns on and off byte
  // boundaries, partly off the screen and clipped; every pixel is checked.
  uint8_t bits[3 * 3];
  for (int i = 0; i < 9; ++i) bits[i] = static_cast<uint8_t>(0x5B * (i + 1) ^ 0xA7);
  UiBitmap b;
  // Rows of a bitmap are padded to whole bytes, not to 32-bit words as on the screen: 21 pixels
  // take 3 bytes, and three rows fill the 9 bytes.
  b.Borrow(bits, 21, 3, 1);
  auto source = [&](int sx, int sy) { return (bits[sy * 3 + (sx >> 3)] >> (7 - (sx & 7))) & 1; };
  // Columns 0 and 8 are byte boundaries, 3 and 13 are not, -5 cuts five columns off the left, and
  // 150 leaves ten of the 21 on the screen. The second clip, 2 to 17, also starts and ends inside
  // a byte.
  for (const int ox : {0, 3, 8, 13, -5, 150}) {
    for (const UiRect clip : {screen.ScreenRect(), UiRect::Of(2, 0, 17, 239)}) {
      screen.Clear();
      for (int x = 0; x < 40; ++x) screen.SetPixel(x, 11, 1, kUiReplace);  // a row the picture covers in part
      screen.RenderBitmap(UiPoint{int16_t(ox), 10}, &b, clip, kUiReplace);
      for (int y = 9; y <= 13; ++y)
        for (int x = 0; x < 160; ++x) {
          const bool inside = x >= ox && x < ox + 21 && y >= 10 && y < 13 && clip.ContainsPoint(x, y);
          // Row 11 was set up to column 39 beforehand. Inside the picture its 0 bits must clear
          // that row; outside, the old pixels must survive.
          const int want = inside ? source(x - ox, y - 10) : (y == 11 && x < 40 ? 1 : 0);
          ASSERT_EQ(screen.GetPixel(x, y), want) << "origin " << ox << " at " << x << "," << y;
        }
    }
  }
}

TEST_F(ScreenTest, SavedAreasWidenToBytes) {
  UiSavedArea area;
  UiRect r = UiRect::Of(3, 0, 5, 0);
  // SaveArea changes the rectangle it is given: the left edge goes down to a multiple of 8 and the
  // right edge up to the end of its byte, so 3-5 becomes 0-7. A caller must go on with the widened
  // rectangle.
  screen.SaveArea(&area, &r);
  EXPECT_EQ(r, UiRect::Of(0, 0, 7, 0));
  EXPECT_TRUE(area.valid);
  // This rectangle lies wholly to the right of the 160 columns. There is nothing to save, and the
  // area that was valid before becomes invalid.
  r = UiRect::Of(300, 0, 400, 5);
  screen.SaveArea(&area, &r);
  EXPECT_FALSE(area.valid);
  area.Free();
}

TEST_F(ScreenTest, DrawingIntoABitmapAndBack) {
  UiBitmap* b = screen.CreateBitmap(20, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bitsPerPixel, 1);
  screen.BeginBitmapDrawing(nullptr, b);
  EXPECT_TRUE(screen.DrawingIntoBitmap());
  // While a bitmap is the target, the screen works with the bitmap's row size, 3 bytes for 20
  // pixels. EndBitmapDrawing has to run before anything draws on or measures the screen itself
  // again.
  EXPECT_EQ(screen.Stride(), 3);
  screen.FillRows(0, 200, 0, 1, 50, kUiReplace);  // cut to the bitmap
  screen.DrawText(nullptr, UiPoint{0, 0}, "A", UiTextColours{}, nullptr, -1);
  screen.EndBitmapDrawing();
  EXPECT_EQ(screen.Stride(), 20);  // the screen's own stride comes back
  EXPECT_EQ(CountSet(screen), 0);
  EXPECT_EQ(b->data[0], 0xFF);
  screen.DestroyBitmap(b);
  EXPECT_EQ(screen.CreateBitmap(0, 5), nullptr);
}

// Random shapes, rects, modes and bitmaps at a small screen: nothing may be
// written or read outside the pixel buffer or a bitmap (ASan watches).
TEST(LcdScreenRandomTest, NoRawOperationLeavesItsBuffers) {
  ASSERT_EQ(McsFormat(), kMcsOk);  // the font lookups read the settings records
  // The fixed seed lets one build repeat a failing round. Several calls below draw random numbers
  // in their argument lists, and C++ leaves that order open, so another compiler may see other
  // shapes.
  std::mt19937 rng(20261212);
  // A width of 37 is no multiple of 8, so each row ends inside a byte and edge handling is
  // exercised constantly. There is no host here.
  LcdScreen screen(nullptr, UiRect::Of(0, 0, 36, 20));
  UiObject root(UiRect::Of(0, 0, 36, 20));
  root.status |= kUiVisible | kUiTopLevel;
  UiSetScreen(&screen);
  screen.RebuildViewports(&root);
  auto coord = [&] { return static_cast<int>(rng() % 200) - 100; };
  // The range -35000 to 34999 goes past both ends of 16 bits, so coordinates that do not fit an
  // int16_t are tried too.
  auto far = [&] { return static_cast<int>(rng() % 70000) - 35000; };
  std::vector<uint8_t> data(64);
  for (int round = 0; round < 10000; ++round) {
    for (auto& d : data) d = static_cast<uint8_t>(rng());
    UiBitmap b;
    b.flags = static_cast<uint8_t>(UiBitmap::kFlagBorrowed | (rng() % 2));
    // About a third of the pictures have one bit, a third eight, and the rest a random depth from
    // 0 to 15, mostly ones the screen does not draw.
    b.bitsPerPixel = static_cast<uint8_t>((rng() % 3 == 0) ? 1 : (rng() % 2 ? 8 : rng() % 16));
    b.width = static_cast<uint16_t>(rng() % 9);
    b.height = static_cast<uint16_t>(rng() % 7);
    b.data = data.data();
    // The size may be anything from 0 to 64 whatever the width and height say, so run-length data
    // can end in the middle of a run.
    b.dataSize = static_cast<uint32_t>(rng() % 65);
    b.transparent = rng() % 3;
    if ((b.flags & 1) == 0 && b.bitsPerPixel == 8 && b.width * b.height > 64) b.height = 1;
    const UiDrawMode mode = static_cast<UiDrawMode>(rng() % 6);
    const Brush brush{static_cast<uint8_t>(rng() % 2), static_cast<uint8_t>(rng() % 12), static_cast<uint8_t>(rng() % 2)};
    const int w = static_cast<int>(rng() % 12) - 1;
    const UiRect clip = UiRect::Of(coord(), coord(), coord(), coord());
    std::string text(static_cast<size_t>(rng() % 6), ' ');
    // Values run from 1 to 255. A 0 would end the text early, while lead bytes without a partner
    // are wanted.
    for (char& c : text) c = static_cast<char>(rng() % 255 + 1);
    screen.BeginDraw(&root);
    screen.Invalidate(UiRect::Of(coord(), coord(), coord(), coord()));
    switch (rng() % 14) {
      case 0: screen.SetPixel(far(), far(), 1, mode); break;
      case 1: screen.FillRows(coord(), coord(), coord(), 1, far(), mode); break;
      case 2: screen.FillColumns(coord(), coord(), coord(), 1, far(), mode); break;
      case 3: screen.RenderLine(far(), far(), far() % 300, coord(), clip, 1, w, mode); break;
      case 4: screen.RenderBitmap(UiPoint{int16_t(coord()), int16_t(coord())}, &b, clip, mode); break;
      case 5: screen.RenderText(UiPoint{int16_t(coord()), int16_t(coord())}, text.c_str(), UiTextColours{1, 0, 1}, UiGetFont(rng() % 40), static_cast<int>(rng() % 8) - 1, clip); break;
      case 6: screen.Line(&root, coord(), coord(), coord(), coord(), brush, w, mode); break;
      case 7: screen.Ellipse(&root, UiRect::Of(coord(), coord(), coord(), coord()), brush, w, mode); break;
      case 8: screen.Arc(&root, coord(), coord(), static_cast<int>(rng() % 60), float(coord() * 4), float(coord() * 4), brush, w, mode); break;
      case 9: screen.DrawCircle(&root, coord(), coord(), static_cast<int>(rng() % 60), brush, w, mode); break;
      case 10: {
        uint32_t pts[5];
        for (auto& p : pts) p = UiPoint{int16_t(coord()), int16_t(coord())}.Packed();
        // The count is 0 to 5 and so never exceeds the five points filled in above.
        screen.Polygon(&root, pts, static_cast<int>(rng() % 6), brush, w);
        break;
      }
      case 11: screen.MoveRectSaved(&root, UiRect::Of(coord(), coord(), coord(), coord()), UiPoint{int16_t(coord()), int16_t(coord())}); break;
      case 12: screen.XorDottedRow(coord(), coord(), coord()), screen.XorDottedColumn(coord(), coord(), coord()); break;
      default: screen.DashedLine(&root, coord(), coord(), coord(), coord(), brush, w, static_cast<uint32_t>(rng()), mode); break;
    }
    screen.EndDraw();
  }
  // The viewports are released while the screen still exists, and the global pointer is cleared
  // before this local screen goes out of scope, or it would dangle.
  screen.FreeViewports(&root);
  UiSetScreen(nullptr);
  StupResetState();
  McsResetStore();
}
