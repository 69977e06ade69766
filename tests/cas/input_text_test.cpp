// The engine's byte routines and the normalisation of command texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cas/core/cas_settings.h"
#include "cas/core/cas_text.h"
#include "cas/core/input_normalize.h"
#include "cas/core/text_out.h"
#include "engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

const std::string kExp = "\xE4\x04";     // the exponent sign
const std::string kExpAlt = "\xEE\x03";  // its second form

// A text in a buffer of the engine's size, as the normalisations expect.
struct TextBuffer {
  // The texts are rewritten in place and may grow, so the buffer has the full size from the start.
  // The zero fill ends any text shorter than the buffer.
  std::vector<char> bytes = std::vector<char>(static_cast<size_t>(kCasTextBufferSize), 0);
  // No terminator is added, so a text of exactly the buffer's size has none; a longer one must not
  // be passed.
  explicit TextBuffer(const std::string& s) { std::copy(s.begin(), s.end(), bytes.begin()); }
  char* data() { return bytes.data(); }
  std::string str() const { return bytes.data(); }
};

using InputTextTest = EngineTest;

TEST_F(InputTextTest, NormalizeInputRewritesExponents) {
  // changed reports rewritten exponents only: the row with the sign character alone gives 0
  // although its text does change. A number before the sign goes into the group as its mantissa,
  // while a name is joined to the power by a multiplication.
  struct Case {
    std::string in, out;
    int changed;
  } cases[] = {
      {"1.5" + kExp + "3", "(1.5*10^(3))", 1},
      {"x" + kExp + "3", "x*(10^(3))", 1},
      {kExp + "-2", "(10^(-2))", 1},
      {"2+" + kExp + "3", "2+(10^(3))", 1},
      {"2" + kExp, "2*(10^())", 1},  // no digits: an empty group the parser refuses
      {"12" + kExp + "+4*3", "(12*10^(+4))*3", 1},
      {kExp + "1" + kExp + "2", "(10^(1))*(10^(2))", 1},
      {"1" + kExpAlt + "2", "(1*10^(2))", 1},
      {"\"a\"+1" + kExp + "3", "\"a\"+1" + kExp + "3", 0},  // a string first: left alone
      {"1" + kExp + "3+\"a\"", "(1*10^(3))+\"a\"", 1},
      {"\xEC\xEB" "1", "-1", 0},
      {"\xE0\x01" + kExp + "2", "\xE0\x01(10^(2))", 1},
      {"\x81" "5" + kExp + "2", "\x81" "5*(10^(2))", 1},  // a second byte is no mantissa digit
  };
  for (const Case& c : cases) {
    TextBuffer text(c.in);
    EXPECT_EQ(CasNormalizeInput(text.data()), c.changed) << c.in;
    EXPECT_EQ(text.str(), c.out) << c.in;
  }
}

TEST_F(InputTextTest, NormalizeInputRefusesWhatWouldNotFit) {
  // The input fits, but the rewrite would add six bytes: size - 8 digits become size + 1
  // characters. The text must then stay exactly as it was.
  std::string in(static_cast<size_t>(kCasTextBufferSize - 8), '1');
  in += kExp + "3";
  TextBuffer text(in);
  EXPECT_EQ(CasNormalizeInput(text.data()), 0);
  EXPECT_EQ(text.str(), in);
  // A text with no terminator inside the buffer is refused unread.
  TextBuffer full(std::string(static_cast<size_t>(kCasTextBufferSize), '1'));
  EXPECT_EQ(CasNormalizeInput(full.data()), 0);
}

TEST_F(InputTextTest, NormalizeExponentsPutsOneBeforeABareSign) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {kExp + "3", "1" + kExp + "3"},
      {"2.5" + kExp + "-3", "2.5" + kExp + "-3"},
      {"x+" + kExp + "2", "x+1" + kExp + "2"},
  };
  for (const Case& c : cases) {
    TextBuffer text(c.in);
    // The result is 1 even for 2.5 with its exponent, whose text stays the same, so it does not
    // mean that something was inserted.
    EXPECT_EQ(CasNormalizeExponents(text.data()), 1) << c.in;
    EXPECT_EQ(text.str(), c.out) << c.in;
  }
  TextBuffer quoted("\"s\"" + kExp + "3");
  EXPECT_EQ(CasNormalizeExponents(quoted.data()), 0);
}

TEST_F(InputTextTest, SignCharactersAndApplicationToken) {
  TextBuffer text("\xEC\xEA" "2\xEC\xEB" "3\xEE\x14");
  // The signs are replaced at once, but the last character stays until an application call is set.
  // The second 1 therefore comes from that character alone, and the third call finds nothing left.
  EXPECT_EQ(CasReplaceSignChars(text.data()), 1);
  EXPECT_EQ(text.str(), "+2-3\xEE\x14");
  CasSetAppCall(3);
  EXPECT_EQ(CasReplaceSignChars(text.data()), 1);
  EXPECT_EQ(text.str(), "+2-3\xE0\x0B");
  EXPECT_EQ(CasReplaceSignChars(text.data()), 0);
}

TEST_F(InputTextTest, EscapedQuotesInsideStrings) {
  TextBuffer text("\"a\\\"b\\\"\"");
  // Each backslash and quote pair shrinks to the single byte 05, while the quote that closes the
  // string stays.
  EXPECT_EQ(CasEscapeQuotes(text.data()), 1);
  EXPECT_EQ(text.str(), "\"a\x05" "b\x05\"");
  TextBuffer noString("a\\\"b");
  EXPECT_EQ(CasEscapeQuotes(noString.data()), 0);
  // A backslash that is the second byte of a character is no escape.
  TextBuffer second("\"\xE5\\\"");
  EXPECT_EQ(CasEscapeQuotes(second.data()), 0);
}

TEST_F(InputTextTest, ByteRoutines) {
  // The position is counted in bytes, so the byte E5 before the match gives 1.
  EXPECT_EQ(CasStrFind("\xE5" "ab", "ab"), 1);
  EXPECT_EQ(CasStrFind("\xE5\x41", "A"), 1);  // may match at a second byte
  EXPECT_EQ(CasStrFind("abc", "d"), -1);
  EXPECT_EQ(CasStrCompareN("abcx", "abcy", 3), 0);
  EXPECT_EQ(CasStrCompareN("ab", "abc", 3), -1);
  EXPECT_EQ(CasStrCompareN("\xE0", "a", 1), 1);  // bytes compare unsigned
  EXPECT_TRUE(CasTextEqualNoCase("Sin", "sIN"));
  // [ and { differ by the same bit as a capital and its small letter, but only letters may be
  // folded.
  EXPECT_FALSE(CasTextEqualNoCase("a[", "A{"));
  EXPECT_FALSE(CasTextEqualNoCase("ab", "abc"));
  EXPECT_EQ(CasParseDigits("0123x"), 123);
  // Forty nines overflow an int; the result must still be positive.
  EXPECT_GT(CasParseDigits(std::string(40, '9').c_str()), 0);

  char buffer[16] = "abcabc";
  // The limit counts the terminator: the eight characters of the result just fit into 9.
  EXPECT_EQ(CasStrReplaceAll(buffer, "b", "XY", 9), 1);
  EXPECT_STREQ(buffer, "aXYcaXYc");
  EXPECT_EQ(CasStrReplaceAll(buffer, "XY", "0123", 12), 0);  // 12 bytes and a terminator
  EXPECT_STREQ(buffer, "aXYcaXYc");
  // "aa" does not occur, yet the result is 1: it tells that the text fits, not that it changed.
  EXPECT_EQ(CasStrReplaceAll(buffer, "aa", "a", 16), 1);
  EXPECT_STREQ(buffer, "aXYcaXYc");

  char gap[16] = "abc";
  CasStrOpenGap(gap, 2);
  // The text moves up by two bytes, so "a" is at index 2 and "bc" at 3. Removing three bytes then
  // drops the gap and the "a" together.
  EXPECT_EQ(std::string(gap + 3), "bc");
  CasStrRemoveFront(gap, 3);
  EXPECT_STREQ(gap, "bc");
  char trunc[4];
  CasStrCopyTrunc(trunc, "abcdef", 4);
  EXPECT_STREQ(trunc, "abc");
  // The copy returns the address of the terminator it wrote, so the difference is the length.
  EXPECT_EQ(CasStrCopy(trunc, "xy") - trunc, 2);
  CasStrAppend(trunc, "z");
  EXPECT_STREQ(trunc, "xyz");
}

}}  // namespace
