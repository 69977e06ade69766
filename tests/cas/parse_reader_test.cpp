// The parser's reader and scanner: tokens of command texts, implicit closers,
// the final ";" and the first syntax error's position.
#include <gtest/gtest.h>

#include <string>

#include "cas/calculus/integration/parse_hooks.h"
#include "cas/core/parse_reader.h"
#include "cas/core/text_out.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

const std::string kExp = "\xE4\x04";

// The tokens of text, space-separated: numbers and constants by their leaf,
// names as N:text, function tokens as F:hex, the rest by character or number.
std::string Tokens(const std::string& text) {
  CasParseBeginText(text.c_str());
  std::string out;
  CasTokenValue value;
  for (int t = CasLex(&value); t != 0; t = CasLex(&value)) {
    if (!out.empty()) out += ' ';
    if (value.node) {
      out += number_test::Show(value.node);
    } else if (t == kTokName) {
      out += "N:" + std::string(value.text);
    } else if (t == kTokFunc) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "F:%02X%02X", static_cast<unsigned char>(value.text[0]),
                    static_cast<unsigned char>(value.text[1]));
      out += hex;
    } else if (t < 256) {
      out += static_cast<char>(t);
    } else {
      out += std::to_string(t);
    }
  }
  return out;
}

class ParseReaderTest : public EngineTest {};

TEST_F(ParseReaderTest, TokensOfCommandTexts) {
  struct Case {
    std::string text, tokens;
  } cases[] = {
      {"2*x", "2 * N:x ;"},
      {"2x", "2 N:x ;"},  // side by side: the grammar refuses it
      {"2.0", "2 ;"},
      {"1.5" + kExp + "3", "1500 ;"},
      {"2.5", "~2.5 ;"},
      {".5+5.", "~0.5 + 5 ;"},
      {"1" + kExp + "-2", "~0.01 ;"},
      {"3" + kExp, "3 N:" + kExp + " ;"},  // an exponent with no digits is no part of the number
      {"(1+2", "( 1 + 2 279 ;"},
      {"f(1,{2", "N:f ( 1 , { 2 279 279 ;"},
      {"x\xE0\x02y\xE0\x09z", "N:x 268 N:y 274 N:z ;"},
      {"\xE4\x02r", "N:\xE4\x02r ;"},  // a constant followed by name characters is a name
      {"\xE4\x02*\xE4\x03", "op8(~3.14159265359) * op9(~2.71828182846) ;"},
      {"\xE0\x90(4)+\xE1\x23", "F:E090 ( 4 ) + F:E123 ;"},
      {"a!'%|b", "N:a 262 275 263 270 N:b ;"},
      {"\"a(b\"+\"\x05\"", "op4() + op4() ;"},
      {"  ", ";"},
      {"abcdefghijklmnopqrst", "N:abcdefghijklmn ;"},
      {"123456789012345678901234567890", "123456789012345678901234567890 ;"},
  };
  for (const Case& c : cases) {
    std::string tokens;
    EXPECT_EQ(Run([&] { tokens = Tokens(c.text); }), 0) << c.text;
    EXPECT_EQ(tokens, c.tokens) << c.text;
    EXPECT_EQ(CasParseErrorCode(), 0) << c.text;
  }
}

TEST_F(ParseReaderTest, StringsHideBracketsAndEscapes) {
  // The bracket inside the string needs no closer; a backslash takes the next
  // character into the string, a quote included.
  EXPECT_EQ(Tokens("{\"(\\\"\""), "{ op4() 279 ;");
  EXPECT_EQ(CasParseConsumed(), 6);
}

TEST_F(ParseReaderTest, UnknownCharactersRecordTheFirstError) {
  struct Case {
    std::string text;
    int position;
  } cases[] = {
      {"$", 1},
      {"1+$+?", 3},       // the first of two errors
      {"?abc?", 1},       // an error at the first character stays the one reported
      {"x.y", 3},         // the scanner read "y" looking for digits after "."
      {"\xE2\x41", 2},
      {"\x90", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run([&] { Tokens(c.text); }), 0) << c.text;
    EXPECT_EQ(CasParseErrorCode(), 2) << c.text;
    EXPECT_EQ(CasParseErrorPosition(), c.position) << c.text;
  }
}

TEST_F(ParseReaderTest, ReaderEndsOnce) {
  CasParseBeginText("[1");
  EXPECT_EQ(CasParseReadChar(), '[');
  EXPECT_EQ(CasParseReadChar(), '1');
  EXPECT_EQ(CasParseReadChar(), 3);
  EXPECT_EQ(CasParseReadChar(), ';');
  EXPECT_EQ(CasParseReadChar(), -1);
  EXPECT_EQ(CasParseReadChar(), -1);
  EXPECT_EQ(CasParseConsumed(), 2);
  // A lead byte at the very end is not read past.
  CasParseBeginText("\xE4");
  EXPECT_EQ(CasParseReadChar(), 0xE4);
  EXPECT_EQ(CasParseReadChar(), ';');
}

TEST_F(ParseReaderTest, ALongTokenRaisesFour) {
  const std::string name(static_cast<size_t>(kCasTextBufferSize) + 10, 'a');
  EXPECT_EQ(Run([&] { Tokens(name); }), 4);
  const std::string digits(static_cast<size_t>(kCasTextBufferSize) + 10, '7');
  EXPECT_EQ(Run([&] { Tokens(digits); }), 4);
}

}}  // namespace
