// HhFontLibrary over the committed glyph packs: measuring, truncation,
// substitutes, deferred loading and the pack names.
#include <gtest/gtest.h>

#include <vector>

#include "numtext/hh_font.h"

namespace { inline namespace TLX_UNITY_ID {

// The bits pointer is kept as passed, not the pixels, so a test can tell which glyph was drawn by
// comparing it with an address inside the pack.
struct Placed {
  int x, y, width, height;
  const uint8_t* bits;
};

// Stands in for a screen: it appends each call in drawing order, so the tests can check the count,
// the positions and the last glyph.
class RecordingCanvas : public HhGlyphCanvas {
 public:
  void DrawGlyph(int x, int y, const uint8_t* bits, int width, int height) override {
    glyphs.push_back({x, y, width, height, bits});
  }
  std::vector<Placed> glyphs;
};

// The code must have a glyph in the pack, as the lookup result is used without a null check.
int Width(const HhGlyphPack& pack, uint16_t code) { return HhFindGlyphByCode(pack, code)->width; }

// A library on the normal pack with the glyphs of text loaded.
void Prepare(HhFontLibrary& lib, const char* text) {
  // The order matters: a pack must be chosen before glyphs can come from it, and the text must be
  // counted as used before the used glyphs are loaded. A failed assertion here leaves this helper
  // but not the calling test.
  ASSERT_EQ(lib.Load("TBBasicFont.dll"), 1);
  lib.AddUser(text);
  lib.LoadUsedGlyphs();
}

}}  // namespace

TEST(HhGlyphPackTest, ResourceNamesFindTheirGlyphs) {
  // The null check comes first because the following lines read through the result. Hex digits in
  // a name may be of either case.
  ASSERT_NE(HhFindGlyph(kHhBasicPack, "IDB_0X41"), nullptr);
  EXPECT_EQ(HhFindGlyph(kHhBasicPack, "IDB_0X41")->code, 0x41);
  EXPECT_EQ(HhFindGlyph(kHhBasicPack, "IDB_0XEC41")->code, 0xEC41);
  EXPECT_EQ(HhFindGlyph(kHhBasicPack, "IDB_0Xec41")->code, 0xEC41);
  EXPECT_EQ(HhFindGlyph(kHhBasicPack, "IDB_0XEC"), nullptr);    // a lead byte alone
  EXPECT_EQ(HhFindGlyph(kHhBasicPack, "IDB_0X4142"), nullptr);  // not a lead
  EXPECT_EQ(HhFindGlyph(kHhBasicPack, "IDB_0XEE4A"), nullptr);  // no Unicode value: no picture
  EXPECT_EQ(HhFindGlyph(kHhBasicPack, "IDB_0XG1"), nullptr);
  EXPECT_EQ(HhFindGlyph(kHhBasicPack, nullptr), nullptr);
  // These two codes are the substitute box and the truncation sign, which the drawing tests below
  // depend on.
  ASSERT_NE(HhFindGlyphByCode(kHhBasicPack, 0xEE98), nullptr);
  ASSERT_NE(HhFindGlyphByCode(kHhBasicPack, 0xEE8F), nullptr);
  // Bold strokes are one pixel wider.
  EXPECT_EQ(Width(kHhBoldPack, 'A'), Width(kHhBasicPack, 'A') + 1);
  EXPECT_EQ(kHhBoldPack.count, kHhBasicPack.count);
}

TEST(HhFontLibraryTest, LoadTakesOnlyThePackNames) {
  HhFontLibrary lib;
  EXPECT_FALSE(lib.HasBitmap(0xEE98));  // no pack yet
  EXPECT_EQ(lib.Load("Other.dll"), 0);
  EXPECT_EQ(lib.Load(nullptr), 0);
  Prepare(lib, "A");
  EXPECT_TRUE(lib.HasBitmap('A'));
  int w = 0;
  lib.MeasureText("A", &w, nullptr);
  EXPECT_EQ(lib.Load("nothing.dll"), 0);  // keeps the state
  int again = 0;
  lib.MeasureText("A", &again, nullptr);
  EXPECT_EQ(again, w);
  // The name is matched without its directory and without regard to case. The text is not added
  // again, so its use must survive the change of pack; the wider bold glyph then shows that the
  // new pack is in effect.
  EXPECT_EQ(lib.Load("/opt/fonts/tbboldfont.DLL"), 1);
  lib.MeasureText("A", &again, nullptr);
  EXPECT_EQ(again, w + 1);
}

TEST(HhFontLibraryTest, MeasuringAddsOnePixelAGlyph) {
  HhFontLibrary lib;
  Prepare(lib, "A\xEC\x41");
  int w = 0, h = 0;
  lib.MeasureText("A\xEC\x41", &w, &h);
  // The three bytes make two glyphs, and each adds one pixel of spacing, hence the 2.
  EXPECT_EQ(w, Width(kHhBasicPack, 'A') + Width(kHhBasicPack, 0xEC41) + 2);
  EXPECT_EQ(h, 16);
  lib.MeasureText(nullptr, &w, &h);
  EXPECT_EQ(w, 0);
}

TEST(HhFontLibraryTest, AMissingGlyphDrawsTheSubstitute) {
  HhFontLibrary lib;
  Prepare(lib, "\xEE\x4A");
  RecordingCanvas canvas;
  HhRect rect{0, 0, 100, 16};
  lib.DrawText("\xEE\x4A", &canvas, &rect);
  ASSERT_EQ(canvas.glyphs.size(), 1u);
  const HhGlyph* box = HhFindGlyphByCode(kHhBasicPack, 0xEE98);
  EXPECT_EQ(canvas.glyphs[0].width, box->width);
  EXPECT_EQ(canvas.glyphs[0].bits, kHhBasicPack.bits + box->offset);
  // Drawing moves the left edge past what was drawn, here the box and its pixel of spacing, so a
  // caller can continue from there.
  EXPECT_EQ(rect.left, box->width + 1);
}

TEST(HhFontLibraryTest, AWideTextEndsWithTheTruncationSign) {
  HhFontLibrary lib;
  Prepare(lib, "WWWWWWWW");
  lib.LoadUsedGlyphs();
  const int w = Width(kHhBasicPack, 'W'), dots = Width(kHhBasicPack, 0xEE8F);
  // Three letters and the sign each take their width plus one pixel, and two pixels remain spare.
  // Eight letters cannot fit, so the text has to be cut after the third.
  const int right = 3 * (w + 1) + dots + 1 + 2;  // room for three and the sign
  RecordingCanvas canvas;
  HhRect rect{10, 5, 10 + right, 21};
  lib.DrawText("WWWWWWWW", &canvas, &rect);
  ASSERT_EQ(canvas.glyphs.size(), 4u);
  const Placed& last = canvas.glyphs.back();
  EXPECT_EQ(last.bits, kHhBasicPack.bits + HhFindGlyphByCode(kHhBasicPack, 0xEE8F)->offset);
  EXPECT_EQ(last.x, 10 + 3 * (w + 1));
  EXPECT_EQ(last.y, 5);
  EXPECT_EQ(rect.left, last.x + dots + 1);
  // A text that fits has no sign.
  canvas.glyphs.clear();
  // The rectangle is set afresh because the previous draw moved its left edge.
  rect = HhRect{0, 0, 200, 16};
  lib.DrawText("WW", &canvas, &rect);
  EXPECT_EQ(canvas.glyphs.size(), 2u);
}

TEST(HhFontLibraryTest, ScopesDeferLoadingAndPurgesFreeUnused) {
  HhFontLibrary lib;
  ASSERT_EQ(lib.Load("TBBasicFont.dll"), 1);
  {
    // While the reference is held, adding a user counts the glyphs without loading them; the load
    // happens when the scope ends, as the checks after the block show.
    HhFontRef scope(&lib);
    lib.AddUser("xy");
    EXPECT_FALSE(lib.HasBitmap('x'));
    EXPECT_EQ(lib.References(), 1);
  }
  EXPECT_TRUE(lib.HasBitmap('x'));
  EXPECT_TRUE(lib.HasBitmap(0xEE8F));  // always in use
  // This takes away the one user of x, while y keeps its own, so the purge may free x alone.
  lib.RemoveUser("x");
  lib.PurgeUnusedGlyphs();
  EXPECT_FALSE(lib.HasBitmap('x'));
  EXPECT_TRUE(lib.HasBitmap('y'));
  lib.RemoveUser("xxxx");  // counts never go below 0
  EXPECT_EQ(lib.UseCountOf('x'), 0);
}
