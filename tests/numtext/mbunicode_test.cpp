// Tests of the Unicode mapping tables, ToWide and the export split.
#include "numtext/mbunicode.h"

#include <gtest/gtest.h>

#include <string>

#include "numtext/mbunicode_data.h"
#include "text_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using texttest::T;

// Counts the entries that are not zero, so a zero entry stands for a second byte without a
// mapping. The pointer carries no length: a table passed here must have 256 entries, one for each
// value of a byte.
int Mapped(const uint16_t* table) {
  int n = 0;
  for (int i = 0; i < 256; ++i) n += table[i] != 0;
  return n;
}

// These counts pin the table contents, so adding or removing a mapping means changing them too.
// The last one also feeds AddReplacementExtendsAndAppends, which expects 71 keys after adding one
// to these 70.
TEST(MbUnicode, TableSizes) {
  EXPECT_EQ(Mapped(mbunicode_data::kLeadEC), 212);
  EXPECT_EQ(Mapped(mbunicode_data::kLeadED), 206);
  EXPECT_EQ(Mapped(mbunicode_data::kLeadEE), 157);
  EXPECT_EQ(CharReplacementMapWide().Size(), 79);
  EXPECT_EQ(CharReplacementMapAnsi().KeyCount(), 70);
}

// A code without a mapping comes back unchanged, as 0xEE4A, 0xEDFC and 0xEEAE do. 0xE04C shows
// another path: its lead byte has no table here and the result is the low byte, 0x004C.
TEST(MbUnicode, CharToUnicodeSamples) {
  const struct {
    uint16_t code, unicode;
  } cases[] = {
      {0xECA1, 0x0041}, {0xEE8F, 0x2026}, {0xEE4A, 0xEE4A}, {0x0041, 0x0041},
      {0xEC17, 0x00D6}, {0xEC18, 0x00D8}, {0xEC85, 0x0401}, {0xECFE, 0x006E},
      {0xED1F, 0x00DF}, {0xEDA0, 0x0454}, {0xEDF1, 0x00B9}, {0xEDFC, 0xEDFC},
      {0xEE01, 0x2148}, {0xEE53, 0x222B}, {0xEE54, 0x222C}, {0xEEAD, 0x2237},
      {0xEEAE, 0xEEAE}, {0xE04C, 0x004C}, {0x00FF, 0x00FF},
  };
  for (const auto& c : cases) EXPECT_EQ(MbCharToUnicode(c.code), c.unicode) << std::hex << c.code;
}

TEST(MbUnicode, ReplacementMapSamples) {
  const CharReplacementMapWide wide;
  EXPECT_EQ(std::u16string(wide.Find(0xECFC)), u"\u208B\u2081");
  EXPECT_EQ(std::u16string(wide.Find(0xEE7C)), u"(OpenLock)");
  EXPECT_EQ(std::u16string(wide.Find(0xEEAC)), u"Q\u0305");
  // 0xEE8F maps to the single character U+2026 in CharToUnicodeSamples, and the replacement map
  // answers null for it.
  EXPECT_EQ(wide.Find(0xEE8F), nullptr);
  const CharReplacementMapAnsi ansi;
  // An ASSERT, because the next line dereferences the result.
  ASSERT_NE(ansi.Find(0xEF01), nullptr);
  EXPECT_EQ(*ansi.Find(0xEF01), (std::vector<MbTextPiece>{{kPieceBoldOn, ""}}));
  EXPECT_EQ(*ansi.Find(0xEDFC), (std::vector<MbTextPiece>{{kPieceSuperscript, "-1"}}));
  EXPECT_EQ(*ansi.Find(0xEE04), (std::vector<MbTextPiece>{{kPieceSymbol, "p"}}));
  EXPECT_EQ(ansi.Find(0xEC41), nullptr);
}

TEST(MbUnicode, ToWide) {
  auto wide = [](const std::string& s) { return MbTextConverter::ToWide(s.data(), int(s.size())); };
  EXPECT_EQ(wide(T({0xEE, 0xA0})), u"(TBSymbol)");
  EXPECT_EQ(wide(T({0xEE, 0x0C})), u"x\u0305");
  EXPECT_EQ(wide(T({'a', 0xEC, 0xA1, 0xED, 0x67})), u"aA\u03B1");
  EXPECT_EQ(wide(T({0xE0, 0x4C})), u"\u00E0L");  // only 0xEC-0xEE lead here
  EXPECT_EQ(wide(T({'a', 0xEC})), u"a");         // a cut character ends the text
  EXPECT_EQ(MbTextConverter::ToWide("abc", 2), u"ab");
  // The text ends at the length or at a zero byte, whichever comes first.
  EXPECT_EQ(MbTextConverter::ToWide("a\0b", 3), u"a");
  EXPECT_EQ(MbTextConverter::ToWide(nullptr, 3), u"");
}

TEST(MbUnicode, Split) {
  const CharReplacementMapAnsi map;
  auto split = [&](const std::string& s) { return map.Split(s.data(), int(s.size())); };
  using V = std::vector<MbTextPiece>;
  EXPECT_EQ(split(T({'2', 0xED, 0xF2, '\r'})),
            (V{{kPiecePlain, "2"}, {kPieceSuperscript, "2"}, {kPiecePlain, "\r"}}));
  // The literal is in two parts because a hex escape takes in all hex digits that follow it, so
  // the "10" would otherwise join the escape.
  EXPECT_EQ(split(T({0xEE, 0x9F})), (V{{kPiecePlain, "\xD7" "10"}, {kPieceSuperscript, "x"}}));
  EXPECT_EQ(split("abc"), (V{{kPiecePlain, "abc"}}));
  EXPECT_EQ(split(""), V{});
  // Neighbouring pieces of the same kind from two keys stay apart, while a run of plain characters
  // such as "abc" forms one piece.
  EXPECT_EQ(split(T({0xEF, 0x01, 'a', 0xEF, 0x02, 0xEC, 0xF0, 0xEC, 0xF0})),
            (V{{kPieceBoldOn, ""}, {kPiecePlain, "a"}, {kPieceBoldOff, ""}, {kPieceSubscript, "0"},
               {kPieceSubscript, "0"}}));
  // 0xEE 0xED is one character: the 0xED 0xF2 that its second byte starts is no key.
  EXPECT_EQ(split(T({0xEE, 0xED, 0xF2})), (V{{kPiecePlain, T({0xEE, 0xED, 0xF2})}}));
}

TEST(MbUnicode, AddReplacementExtendsAndAppends) {
  CharReplacementMapAnsi map;
  map.AddReplacement(0x4142, kPieceSubscript, "x");  // "AB"
  // The same key again appends a second piece and adds no key, so the count goes from 70 to 71 and
  // "AB" yields both pieces in the order they were added.
  map.AddReplacement(0x4142, kPieceBoldOff, "");
  EXPECT_EQ(map.KeyCount(), 71);
  EXPECT_EQ(map.Split("zABz", 4),
            (std::vector<MbTextPiece>{{kPiecePlain, "z"}, {kPieceSubscript, "x"}, {kPieceBoldOff, ""},
                                      {kPiecePlain, "z"}}));
}

}}  // namespace
