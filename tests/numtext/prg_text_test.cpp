// The readable form of stored handheld text and the glyph use counts of a font.
#include <gtest/gtest.h>

#include <string>

#include "numtext/hh_font.h"
#include "numtext/prg_text.h"
#include "numtext/tokens.h"

namespace {

std::string Detokenize(const std::string& text, int* result = nullptr) {
  std::string out(kPrgDetokenizeBuffer, '\0');
  int length = -1;
  const int r = PrgDetokenize(text.c_str(), out.data(), &length);
  if (result) *result = r;
  EXPECT_EQ(out[length], '\0');
  return out.substr(0, length);
}

TEST(PrgDetokenizeTest, TokensBecomeNamesAndControlCharactersGo) {
  char name[kTokenNameMax + 1];
  ASSERT_TRUE(TokenToName(0xE4D7, name));
  EXPECT_EQ(Detokenize("a\xE4\xD7" "b"), std::string("a") + name + "b");
  EXPECT_EQ(Detokenize("x\x01y\x7Fz\xF8!"), "xyz!");
  EXPECT_EQ(Detokenize("\xEC\xA1\xEE\x7B"), "\xEC\xA1\xEE\x7B");  // other two-byte characters stay
  EXPECT_EQ(Detokenize("\xEC"), "");  // a lead byte without its second byte is dropped
}

TEST(PrgDetokenizeTest, ATextThatWouldNotFitStopsWithItsError) {
  int result = 0;
  EXPECT_EQ(Detokenize(std::string(kPrgDetokenizeBuffer - 1, 'a'), &result).size(), 15359u);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Detokenize(std::string(kPrgDetokenizeBuffer, 'a'), &result).size(), 15359u);
  EXPECT_EQ(result, kPrgErrTextTooLong);
}

TEST(HhFontLibraryTest, UsesAreCountedPerCharacterAndHoldsNest) {
  HhFontLibrary font;
  font.AddUser("ab\xED\xA2" "a");
  EXPECT_EQ(font.UseCount("a"), 2);
  EXPECT_EQ(font.UseCount("\xED\xA2"), 1);
  EXPECT_EQ(font.UseCount("\xEC\xA2"), 0);
  EXPECT_TRUE(font.Changed());
  {
    HhFontRef outer(&font);
    HhFontRef inner(&font);
    font.RemoveUser("a");
    EXPECT_EQ(font.References(), 2);
  }
  EXPECT_EQ(font.References(), 0);
  EXPECT_FALSE(font.Changed());  // the last release took the changes
  EXPECT_EQ(font.UseCount("a"), 1);
}

}  // namespace
