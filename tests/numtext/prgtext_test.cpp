// Program text conversion without a store: the assignment rewrite, one-line
// conversion, the expansion back into text and the reading of variable data.
#include "numtext/prgtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "numtext/tokens.h"
#include "text_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using texttest::T;

const std::string kArrow = T({0xEE, 0x0F});

std::string Rewrite(const std::string& text, size_t capacity = 0) {
  std::vector<char> buffer(capacity ? capacity : 2 * text.size() + 2, 0);
  std::memcpy(buffer.data(), text.c_str(), std::min(text.size() + 1, buffer.size()));
  EXPECT_EQ(TextRewriteAssignments(buffer.data(), buffer.size()), 0) << text;
  return buffer.data();
}

TEST(PrgText, RewritesAssignments) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a:=b+1", "b+1" + kArrow + "a"},
      {"a:=f(2", "f(2)" + kArrow + "a"},
      {"x:=1:y:=2", "1" + kArrow + "x:2" + kArrow + "y"},
      {"x:=1\ry:=(2", "1" + kArrow + "x\r(2)" + kArrow + "y"},
      {"\"a:=b\"", "\"a:=b\""},
      {"Print \"a:=b\":c:=3", "Print \"a:=b\":3" + kArrow + "c"},
      {"a:=\"x:y\"", "\"x:y\"" + kArrow + "a"},
      {"1+2", "1+2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Rewrite(c.in), c.out) << c.in;
}

// The rewrite as its rule reads: copy each assignment back over its statement and search
// again from the statement's start. The product does the same in one pass; this is the oracle.
std::string RewriteByTheRule(std::string s) {
  auto charBytes = [&s](size_t i) {
    const auto b = static_cast<uint8_t>(s[i]);
    return b >= 0x80 && b != 0xFF && i + 1 < s.size() ? 2u : 1u;
  };
  auto skipString = [&](size_t i) {
    for (size_t j = i + 1; j < s.size();) {
      if (s[j] == '"') return j + 1;
      if (s[j] == '\\' && j + 1 < s.size() && (s[j + 1] == '"' || s[j + 1] == '\\')) j += 2;
      else j += charBytes(j);
    }
    return i + 1;
  };
  size_t statement = 0, i = 0;
  while (i < s.size()) {
    if (s[i] == '"') {
      i = skipString(i);
    } else if (s[i] == '\r' || (s[i] == ':' && (i + 1 >= s.size() || s[i + 1] != '='))) {
      statement = ++i;
    } else if (s[i] != ':') {
      i += charBytes(i);
    } else {
      size_t end = i + 2;
      int open = 0;
      while (end < s.size() && s[end] != '\r' && s[end] != ':') {
        if (s[end] == '"') {
          end = skipString(end);
          continue;
        }
        open += s[end] == '(' ? 1 : s[end] == ')' ? -1 : 0;
        end += charBytes(end);
      }
      std::string moved = s.substr(i + 2, end - i - 2) + std::string(open > 0 ? open : 0, ')') + kArrow +
                          s.substr(statement, i - statement);
      s.replace(statement, end - statement, moved);
      i = statement;
    }
  }
  return s;
}

TEST(PrgText, AChainOfAssignmentsStoresRightToLeft) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a:=b:=c:=1", "1" + kArrow + "c" + kArrow + "b" + kArrow + "a"},
      {"a:=(b:=c(:=1:d", "1" + kArrow + "c()" + kArrow + "(b)" + kArrow + "a:d"},
      {"a:=\"x:=y\":=2\rb:=3", "2" + kArrow + "\"x:=y\"" + kArrow + "a\r3" + kArrow + "b"},
      {"a:=:=b", "b" + kArrow + kArrow + "a"},
      {"a:=", kArrow + "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Rewrite(c.in), c.out) << c.in;
    EXPECT_EQ(RewriteByTheRule(c.in), c.out) << c.in;
  }
}

// Texts of the bytes that steer the rewrite (separators, quotes, escapes, brackets and a
// lead byte), among them strings that never close and so pair with other quotes once moved.
TEST(PrgText, TheOnePassRewriteAgreesWithTheRuleOnRandomTexts) {
  const char alphabet[] = {'a', 'b', ':', ':', '=', '=', '"', '\\', '\r', '(', ')', static_cast<char>(0x81)};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 20000; ++round) {
    std::string text(next() % 24, 'a');
    for (char& c : text) c = alphabet[next() % sizeof alphabet];
    ASSERT_EQ(Rewrite(text), RewriteByTheRule(text)) << round << ": " << text;
  }
}

// The rewrite grows the text by one ")" per open "(": a buffer too small for
// that answers 110 and keeps the text as it was.
TEST(PrgText, RewriteThatWouldNotFitLeavesTheText) {
  const std::string text = "a:=((1";
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  EXPECT_EQ(TextRewriteAssignments(buffer.data(), buffer.size()), 110);
  EXPECT_STREQ(buffer.data(), text.c_str());
  buffer.resize(text.size() + 3);  // exactly the two ")" and the terminator
  EXPECT_EQ(TextRewriteAssignments(buffer.data(), buffer.size()), 0);
  EXPECT_EQ(std::string(buffer.data()), "((1))" + kArrow + "a");
}

TEST(PrgText, TextToTokensConvertsOneExpression) {
  char out[kTokBufferSize];
  int length = -1, position = -1;
  ASSERT_EQ(TextToTokens("a:=sin(x)*2", out, &length, &position), 0);
  const std::string expected = T({0xE0, 0x4C}) + "(x)*2" + T({0xE0, 0x09}) + "a";
  EXPECT_EQ(std::string(out, static_cast<size_t>(length)), expected);
  EXPECT_EQ(out[length], 0);
  EXPECT_EQ(position, 0);
  // ":" stays inside the one expression, marked by 0x01.
  ASSERT_EQ(TextToTokens("1:2", out, &length), 0);
  EXPECT_EQ(std::string(out, static_cast<size_t>(length)), T({'1', 0x01, ':', '2'}));

  const struct {
    const char* text;
    int code;
    int position;
  } errors[] = {
      {"If x", 41, 0},
      {"1+()", 2, 3},
      {"1+(())", 2, 4},
      {"1\r2", 2, 1},
      {"2**3", 2, 2},
  };
  for (const auto& e : errors) {
    EXPECT_EQ(TextToTokens(e.text, out, &length, &position), e.code) << e.text;
    EXPECT_EQ(position, e.position) << e.text;
  }
  // A function's own empty argument list is no empty bracket.
  EXPECT_NE(TextToTokens("rand()", out, &length), 2);
}

std::string Detokenize(const std::string& tokens, int* code = nullptr) {
  std::vector<char> out(kTokBufferSize, 'x');
  int length = -1;
  const int c = PrgDetokenize(tokens.c_str(), out.data(), &length);
  if (code) *code = c;
  else EXPECT_EQ(c, 0);
  EXPECT_EQ(static_cast<size_t>(length), std::strlen(out.data()));
  return std::string(out.data(), static_cast<size_t>(length));
}

TEST(PrgText, DetokenizesTokens) {
  const struct {
    std::string in, out;
  } cases[] = {
      {T({0xE0, 0x4C}) + "(x)", "sin(x)"},
      {"2*3", T({'2', 0xEE, 0x92, '3'})},
      {"a\rb", "ab"},
      {T({0x01, 0x1F, 0x7F, 'a', 0xF8, 0x41, 0xFF}), T({'a', 0xFF})},
      {T({0xE8, 0x04, 0xEC, 0xA1}), T({0xEE, 0x93, 0xEC, 0xA1})},  // an unassigned token
      {T({0xEE, 0x0F, 0x85, 0x41}), T({0xEE, 0x0F, 0x85, 0x41})},
      {T({'a', 0xEC}), "a"},  // a lead byte cut by the terminator
  };
  for (const auto& c : cases) EXPECT_EQ(Detokenize(c.in), c.out);
}

TEST(PrgText, EveryTokenDetokenizesToItsName) {
  const CommandTableEntry* table = CommandTable();
  for (int i = 0; i < kCommandTableSize; ++i) {
    const uint16_t token = static_cast<uint16_t>(table[i].token);
    const std::string tokens = T({token >> 8, token & 0xFF});
    const CommandTableEntry* first = TokenEntry(token);  // the first in table order
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Detokenize(tokens), first->name) << std::hex << token;
  }
}

TEST(PrgText, DetokenizeStopsBeforeTheLimit) {
  // 15359 bytes fit; the byte that would make 15360 is refused.
  std::string fits(kTokBufferSize - 1, 'a');
  int code = -1;
  EXPECT_EQ(Detokenize(fits, &code).size(), size_t(kTokBufferSize - 1));
  EXPECT_EQ(code, 0);
  // Names expand: 3000 "sin" tokens need 9000 bytes, 6000 need 18000.
  std::string tokens;
  for (int i = 0; i < 6000; ++i) tokens += T({0xE0, 0x4C});
  std::vector<char> out(kTokBufferSize + 64, 'x');
  int length = 0;
  EXPECT_EQ(PrgDetokenize(tokens.c_str(), out.data(), &length), 110);
  EXPECT_LT(length, kTokBufferSize);
  EXPECT_EQ(out[length], 0);
  EXPECT_EQ(out[kTokBufferSize], 'x');  // nothing written past the buffer
}

std::vector<uint8_t> VariableData(uint32_t p, uint32_t converted, uint32_t field, const std::string& text) {
  std::vector<uint8_t> data(12 + text.size());
  std::memcpy(&data[0], &p, 4);
  std::memcpy(&data[4], &converted, 4);
  std::memcpy(&data[8], &field, 4);
  std::memcpy(&data[12], text.data(), text.size());
  return data;
}

TEST(PrgText, GetTextByField) {
  const std::string text = T({'x', 0, 'b', 'o', 'd', 'y', 0});
  const struct {
    uint32_t p, field;
    int kind;
    int at;  // offset of the text, -1 for none
  } cases[] = {
      {7, 0, kPrgTextEditorOnly, 12}, {7, 1, kPrgTextProgram, 12}, {0, 1, kPrgTextNone, -1},
      {7, 2, kPrgTextFunctionProgram, 12}, {0, 3, kPrgTextFunction, 16}, {7, 9, kPrgTextNone, -1},
  };
  for (const auto& c : cases) {
    const auto data = VariableData(c.p, 0, c.field, text);
    const char* t = nullptr;
    const char* end = nullptr;
    int kind = -1;
    ASSERT_EQ(PrgGetText(data.data(), static_cast<uint32_t>(data.size()), 71, &t, &end, &kind), 0) << c.field;
    EXPECT_EQ(kind, c.kind) << c.field;
    if (c.at < 0) continue;
    EXPECT_EQ(t, reinterpret_cast<const char*>(data.data() + c.at));
    EXPECT_EQ(end, t + std::strlen(t) + 1);
  }
}

TEST(PrgText, GetTextRefusesBadData) {
  const char* t = nullptr;
  const char* end = nullptr;
  int kind = -1;
  const auto good = VariableData(3, 0, 2, T({'a', 0, 0}));
  EXPECT_EQ(PrgGetText(good.data(), static_cast<uint32_t>(good.size()), 1, &t, &end, &kind), 32);
  EXPECT_EQ(PrgGetText(good.data(), 11, 71, &t, &end, &kind), 32);
  // A text without its terminator inside the data.
  const auto open = VariableData(3, 0, 2, "abc");
  EXPECT_EQ(PrgGetText(open.data(), static_cast<uint32_t>(open.size()), 72, &t, &end, &kind), 32);
  const auto shortFunction = VariableData(0, 0, 3, "");
  EXPECT_EQ(PrgGetText(shortFunction.data(), static_cast<uint32_t>(shortFunction.size()), 72, &t, &end, &kind), 32);
}

}}  // namespace
