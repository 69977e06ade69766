// The built-in fonts' binding widths, the id lookup and the override scope.
#include <gtest/gtest.h>

#include "screen_test_util.h"
#include "ui/mb_string.h"

TEST(UiFontTest, BuiltInFontsKeepTheirBindingWidths) {
  struct Row {
    const UiFont* font;
    int a, i, w, space, zero, total;
  };
  const Row rows[] = {{kUiFontF1, 7, 3, 10, 6, 6, 619},
                      {kUiFontF2, 6, 2, 8, 6, 6, 564},
                      {kUiFontF3, 7, 3, 10, 6, 7, 648},
                      {kUiFontF4, 9, 4, 13, 8, 8, 797}};
  for (const Row& r : rows) {
    const UiFont& f = *r.font;
    EXPECT_EQ(f.height, 9);
    EXPECT_EQ(f.GlyphWidth('A'), r.a);
    EXPECT_EQ(f.GlyphWidth('i'), r.i);
    EXPECT_EQ(f.GlyphWidth('W'), r.w);
    EXPECT_EQ(f.GlyphWidth(' '), r.space);
    EXPECT_EQ(f.GlyphWidth('0'), r.zero);
    int total = 0;
    for (int c = 0; c <= 0x7E; ++c) total += f.GlyphWidth(static_cast<uint16_t>(c));
    EXPECT_EQ(total, r.total);
    for (int c = 0; c < 0x20; ++c) EXPECT_EQ(f.GlyphWidth(static_cast<uint16_t>(c)), 0);
    const uint16_t ranges[4][2] = {{0x00, 0x7E}, {0xEC01, 0xECFE}, {0xED01, 0xEDFE}, {0xEE01, 0xEEAF}};
    const UiFont* range = &f;
    for (const auto& bounds : ranges) {
      ASSERT_NE(range, nullptr);
      EXPECT_EQ(range->firstCode, bounds[0]);
      EXPECT_EQ(range->lastCode, bounds[1]);
      range = range->next;
    }
    EXPECT_EQ(range, nullptr);
    EXPECT_GT(f.RangeOf(0xECA1)->GlyphWidth(0xECA1), 0);  // capital A of the lead 0xEC
  }
}

TEST_F(ScreenTest, FontLookupFollowsTheSetting) {
  EXPECT_EQ(UiGetFont(13), kUiFontF2);
  EXPECT_EQ(UiGetFont(1), kUiFontF3);
  EXPECT_EQ(UiGetFont(29 + 256), kUiFontF2);
  SetSetting("fontset", 2);
  EXPECT_EQ(UiGetFont(13), kUiFontF1);
  EXPECT_EQ(UiGetFont(1), kUiFontF4);
  EXPECT_EQ(UiGetFont(18), kUiFontF1);
  EXPECT_EQ(UiGetFont(22), kUiFontF4);
  UiInstallFont(13, kUiFontF3);
  EXPECT_EQ(UiGetFont(13), kUiFontF3);
  EXPECT_EQ(UiGetFont(30), kUiFontF3);  // fixed ids ignore the table
}

TEST_F(ScreenTest, FontOverrideScopes) {
  {
    UiFontOverride ignored(40, 3);
    for (int id = 0; id <= 32; ++id) EXPECT_EQ(UiInstalledFont(id), nullptr);
  }
  UiInstallFont(5, kUiFontF4);
  {
    UiFontOverride scope(5, 1);
    EXPECT_EQ(UiGetFont(5), kUiFontF3);
  }
  EXPECT_EQ(UiGetFont(5), kUiFontF4);
}

TEST(UiFontNoScreenTest, MeasuresFromTheTablesWithoutAScreen) {
  ASSERT_EQ(UiGetScreen(), nullptr);
  // Without a memory image the settings have their defaults.
  EXPECT_EQ(UiGetDefaultFont(), kUiFontF2);
  EXPECT_EQ(UiTextWidthInFont("AiW", 31), 7 + 3 + 10);
  ASSERT_EQ(McsFormat(), kMcsOk);
  EXPECT_EQ(UiFontHeight(13), 9);
  EXPECT_EQ(UiTextWidthInFont("AiW", 31), 7 + 3 + 10);
  EXPECT_EQ(UiTextWidthInFont(nullptr, 31), 0);
  LcdScreen screen(nullptr, UiRect::Of(0, 0, 159, 239));
  UiSetScreen(&screen);
  EXPECT_EQ(UiTextWidthInFont("AiW", 31), 20);
  EXPECT_EQ(UiFontHeight(13), 9);
  UiSetScreen(nullptr);
  StupResetState();
  McsResetStore();
}

TEST(UiFontTest, FittingKeepsTheLongestPrefixBesideTheEllipsis) {
  const UiFont* f = kUiFontF2;
  const int e = UiMeasureText("\xEE\x8F", f, -1);
  const int abc = UiMeasureText("ABC", f, -1);
  const int ab = UiMeasureText("AB", f, -1);
  ASSERT_GT(e, 0);
  struct Case {
    const char* text;
    int width;
    const char* fitted;
  };
  const Case cases[] = {
      {"ABC", abc, "ABC"},                  // exactly as wide: whole, no ellipsis
      {"ABC", abc + 5, "ABC"},              // room to spare
      {"ABCD", ab + e, "AB\xEE\x8F"},       // prefix and ellipsis fill the width exactly
      {"ABCD", ab + e - 1, "A\xEE\x8F"},    // one pixel short of that: one character less
      {"ABCD", e, "\xEE\x8F"},              // only the ellipsis fits
      {"ABCD", 0, "\xEE\x8F"},              // nothing fits: still the ellipsis alone
      {"", 0, ""},                          // an empty text is never cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(UiFitText(c.text, f, c.width).Text()), c.fitted) << c.text << " " << c.width;
  }
  // A two-byte character is kept or dropped whole, never split after its lead byte.
  const char* twoByte = "A\xEC\xA1\xEC\xA1\xEC\xA1";
  const int a2 = UiMeasureText("A\xEC\xA1", f, -1);
  bool cut = false;
  EXPECT_EQ(UiFitTextBytes(twoByte, f, a2 + e, &cut), 3);
  EXPECT_TRUE(cut);
  EXPECT_EQ(UiFitTextBytes(twoByte, f, a2 + e + 1, &cut), 3);
  EXPECT_EQ(UiFitTextBytes(nullptr, f, 10, &cut), 0);
  EXPECT_FALSE(cut);
}
