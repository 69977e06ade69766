// Tests of the tokeniser's item reader and its checks, driven statement by
// statement the way the program-text converter drives them.
#include "numtext/tokreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_test_util.h"
#include "tokreader_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using texttest::T;

struct Result {
  int code;
  std::string out;  // converted bytes, the end byte included
};

// Converts one statement; endMode 0 is a one-line expression.
Result Convert(const std::string& text, int endMode = 0) {
  Result r;
  r.code = toktest::ConvertStatement(text.c_str(), endMode, &r.out);
  return r;
}

TEST(TokReader, ConvertsStatements) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"2(3)", std::string("2*(3)") + '\0'},
      {"(2", std::string("(2)") + '\0'},  // an open bracket closed at the end
      {"sin(x)", T({0xE0, 0x4C}) + "(x)" + '\0'},
      {"SIN(x)", T({0xE0, 0x4C}) + "(x)" + '\0'},
      {"exp(1)", T({0xE4, 0x03, '^'}) + "(1)" + '\0'},
      {"2x", std::string("2*x") + '\0'},
      {"xmin(2)", T({0xE4, 0x1A}) + "*(2)" + '\0'},
      {T({'3', 0xEE, 0x10}) + "4", std::string("3*4") + '\0'},
      {T({0xED, 0xA1}) + "+1", std::string("a+1") + '\0'},
      {T({'2', 0xED, 0xA1}), std::string("2*a") + '\0'},
      {T({'1', '.', '5', 0xEE, 0x03, '+', '-', '5'}), T({'1', '.', '5', 0xE4, 0x04, '+', '-', '5', 0})},
      {"Y12(1)", std::string("y12(1)") + '\0'},
      {"log(8,2)", T({0xE0, 0x60}) + "(8,2)" + '\0'},
      {"[[1,2][3,4]]", std::string("[[1,2],[3,4]]") + '\0'},
      {"main\\x", std::string("main\\x") + '\0'},
      {"\"a:b\"", std::string("\"a:b\"") + '\0'},
      {"x y", std::string("x y") + '\0'},
      {"a:b", std::string("a\x01:b") + '\0'},
  };
  for (const auto& c : cases) {
    const Result r = Convert(c.in);
    EXPECT_EQ(r.code, 0) << c.in;
    EXPECT_EQ(r.out, c.out) << c.in;
  }
}

TEST(TokReader, Errors) {
  const struct {
    std::string in;
    int code;
    int endMode;
  } cases[] = {
      {T({0xEE, 0x03, 'a'}), 34, 0},
      {T({0xEE, 0x03, '+'}), 34, 0},
      {")", 36, 0},
      {"(1]", 36, 0},
      {"(2", 36, 1},  // a program statement must close its brackets
      {"log(1,2,3)", 45, 0},
      {"sin x", 8, 0},
      {"select(1)", 35, 0},
      {T({'a', 0xE0, 0x41}), 37, 0},
      {T({'a', 0xEC}), 37, 0},  // a lead byte cut by the terminator
      {"\"abc", 40, 0},
      {"\"abc\rx\"", 40, 0},
      {T({'"', 'a', 0x85, 0x41, '"'}), 37, 0},
      {"*2", 2, 0},
      {"2+", 2, 0},
      {"2**3", 2, 0},
      {"2\r", 2, 0},
      {"system\\x", 109, 0},
      {"xmin\\x", 35, 0},
      {"a \\x", 38, 0},
      {"\\x", 2, 0},
      {"a\\xmin", 109, 0},
      {"a\\sin", 35, 0},
      {"abcdefghi", 39, 0},
      {"To", 2, 1},
      {"2 Cls", 2, 1},
      {"Plot 1", 45, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.in, c.endMode).code, c.code) << c.in;
}

TEST(TokReader, CommandsAndKeywords) {
  EXPECT_EQ(Convert("Plot 1,2", 1).code, 0);
  EXPECT_EQ(Convert("Cls", 1).code, 0);
  EXPECT_EQ(Convert("Cls 1", 1).code, 45);
  EXPECT_EQ(Convert("DrawShade 1,2,3", 1).code, 0);
  EXPECT_EQ(Convert("StatGraph 1,2,3,4,5,6,7,8", 1).code, 45);
  // Commas inside a function's brackets do not count for the command.
  EXPECT_EQ(Convert("Plot log(8,2),1", 1).code, 0);
}

TEST(TokReader, NestingLimit) {
  EXPECT_EQ(Convert(std::string(300, '(') + "1").code, 0);
  EXPECT_EQ(Convert(std::string(301, '(') + "1").code, 7);
  std::string nested;
  for (int i = 0; i < 301; ++i) nested += "abs(";
  EXPECT_EQ(Convert(nested + "1").code, 7);
}

TEST(TokReader, LineLengthLimit) {
  std::string longLine = "1";
  while (longLine.size() < 15358) longLine += "+1";
  EXPECT_EQ(Convert(longLine).code, 0);  // 15359 bytes and the end byte
  EXPECT_EQ(Convert(longLine + "+1").code, 110);
}

// An item longer than its 16-bit source length can count is refused as an
// over-long line, whatever its kind, rather than wrapping to a short length
// (the label after Goto is not appended here, so nothing else would stop it).
TEST(TokReader, ItemsBeyondASixteenBitLengthAreTooLong) {
  const std::string run(70000, 'a');
  const std::string digits(70000, '7');
  for (const std::string& text : {run, digits, "\"" + run + "\"", "'" + run, "1." + digits}) {
    TokItem previous, item;
    EXPECT_EQ(TokReadItem(text.c_str(), &previous, &item), 110) << text.substr(0, 3);
  }
}

TEST(TokReader, PreviousSkipsBlanksAndCommentsStartStatements) {
  TokItem previous, item;
  const char* text = "x  +";
  ASSERT_EQ(TokReadItem(text, &previous, &item), 0);
  EXPECT_EQ(item.kind, kTokName);
  ASSERT_EQ(TokReadItem(text + 1, &previous, &item), 0);
  EXPECT_EQ(item.kind, kTokBlanks);
  EXPECT_EQ(item.sourceLength, 2);
  ASSERT_EQ(TokReadItem(text + 3, &previous, &item), 0);
  EXPECT_EQ(previous.kind, kTokName);  // the blanks were not kept
  const Result comment = Convert(T({'\'', 'n', 'o', 't', 'e', 0xEC, 0x41}) + ":");
  EXPECT_EQ(comment.code, 0);
  EXPECT_EQ(Convert(T({'\'', 'a', 0xE0, 0x41})).code, 37);
}

TEST(TokReader, ArgCountRule) {
  const uint8_t range[4] = {2, 5, 0, 1};
  EXPECT_EQ(TokCheckArgCount(1, range), 45);
  EXPECT_EQ(TokCheckArgCount(2, range), 0);
  EXPECT_EQ(TokCheckArgCount(5, range), 0);
  EXPECT_EQ(TokCheckArgCount(6, range), 45);
  EXPECT_EQ(TokCheckArgCount(0xFFFFFFFF, range), 45);
}

}}  // namespace
