// The argument readers of the command handlers and the text helpers.
#include "program/prg_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program_store_fixture.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// Calls the argument readers, the name parser and the text helpers directly on small C strings,
// without running a program. The fixture starts from a fresh store and run state and lends a
// result buffer of the interpreter's size. The readers share a cursor: a read leaves it behind the
// argument, PrgNextArgument steps over the comma, and the flags tell whether an argument was there
// and whether it was the last.
class PrgArgumentsTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    PrgResetRunState();
    buffer_.assign(kPrgResultBufferSize, 0);
  }
  std::vector<uint8_t> buffer_;
};

TEST_F(PrgArgumentsTest, ArgumentsAreReadOneAfterAnother) {
  // Direct text ends at its 0x00: the arguments 1+2, an empty one, and a
  // list with a comma inside its braces.
  const std::string text = std::string("1+2,,{3,4}") + '\0';
  const char* p = text.c_str();
  ComplexDecimal z{};
  int kind = 0;
  // Starts with all bits set, so the checks below show that the reader writes the flags itself.
  uint8_t flags = 0xFF;
  ASSERT_EQ(PrgEvalArgument(&p, &z, buffer_.data(), &kind, &flags, 1), 0);
  EXPECT_EQ(flags, kPrgArgPresent);
  EXPECT_EQ(kind, kPrgValueReal);
  EXPECT_TRUE(z.re == DecimalNumber(3));
  PrgNextArgument(&p);
  ASSERT_EQ(PrgEvalArgument(&p, &z, buffer_.data(), &kind, &flags, 1), 0);
  EXPECT_EQ(flags, 0);  // two commas in a row: an empty argument
  PrgNextArgument(&p);
  ASSERT_EQ(PrgEvalArgument(&p, &z, buffer_.data(), &kind, &flags, 0), 0);
  EXPECT_EQ(flags, kPrgArgPresent | kPrgArgLast);
  EXPECT_EQ(kind, kPrgValueList);
  // The cursor already stands at the end. A further read is no error: it answers 0 with the last
  // flag but without the present flag.
  ASSERT_EQ(PrgEvalArgument(&p, &z, buffer_.data(), &kind, &flags, 0), 0);
  EXPECT_EQ(flags, kPrgArgLast);

  // Mode 0 makes numbers stored expressions; a real argument must be real.
  const std::string two = std::string("2") + '\0';
  p = two.c_str();
  ASSERT_EQ(PrgEvalArgument(&p, &z, buffer_.data(), &kind, &flags, 0), 0);
  EXPECT_EQ(kind, kPrgValueExpression);
  const std::string list = std::string("{1}") + '\0';
  p = list.c_str();
  DecimalNumber value;
  // The two refusals differ: 32 for an argument of the wrong kind, 2 for one that is missing, and
  // blanks alone count as missing.
  EXPECT_EQ(PrgEvalRealArgument(&p, &value, buffer_.data(), &flags), 32);
  const std::string none = std::string(" ") + '\0';
  p = none.c_str();
  EXPECT_EQ(PrgEvalRealArgument(&p, &value, buffer_.data(), &flags), 2);

  // The text reader evaluates nothing. It drops the blanks around "ab c" but keeps the inner one,
  // and the comma between quotes does not end the second argument, whose quotes stay.
  const std::string raw = std::string("  ab c ,\"x,y\"") + '\0';
  p = raw.c_str();
  const char* t = nullptr;
  int length = 0;
  ASSERT_EQ(PrgGetArgumentText(&p, &t, &length, &flags), 0);
  // The text is a pointer into raw with no 0x00 of its own behind it, so the length must be used.
  EXPECT_EQ(std::string(t, static_cast<size_t>(length)), "ab c");
  PrgNextArgument(&p);
  ASSERT_EQ(PrgGetArgumentText(&p, &t, &length, &flags), 0);
  EXPECT_EQ(std::string(t, static_cast<size_t>(length)), "\"x,y\"");
  EXPECT_EQ(flags, kPrgArgPresent | kPrgArgLast);
}

TEST_F(PrgArgumentsTest, NamesIndexesAndIndexNumbers) {
  struct Row {
    const char* text;
    int mode;
    int code;
    uint8_t kind;
    uint32_t index1, index2;
  };
  const Row rows[] = {
      {"abc", 0, 0, kPrgVarPlain, 0, 0},
      {"main\\abc", 0, 0, kPrgVarPlain, 0, 0},
      {"a[2]", 0, 0, kPrgVarListElement, 2, 0},
      {"a[1+1,3]", 0, 0, kPrgVarMatrixElement, 2, 3},
      {"a[(1,2)]", 0, 43, 0, 0, 0},  // a comma inside parentheses does not end the index
      {"a[2]", 2, 38, 0, 0, 0},     // indexes only in name modes 0 and 1
      {"a[2]x", 0, 2, 0, 0, 0},
      {"a[1,2,3]", 0, 8, 0, 0, 0},
      {"system\\a", 0, 109, 0, 0, 0},
      {"main\\a", 1, 109, 0, 0, 0},
      {"{a,b}", 0, 0, kPrgVarLiteral, 0, 0},
      {"#a", 0, 65, 0, 0, 0},       // indirection: a must exist
      {"abcdefghi", 0, 39, 0, 0, 0},
      {"", 0, 38, 0, 0, 0},
      // A token whose second byte is the code of "\\" or "[" is one name.
      {"\xE4\x5C", 0, 0, kPrgVarSystem, 0, 0},    // ConicsEq
      {"\xE4\x5C[2]", 0, 0, kPrgVarSystemList, 2, 0},
      {"\xE4\x5B", 0, 0, kPrgVarSystem, 0, 0},
  };
  for (const Row& row : rows) {
    PrgVarName name{};
    const int code = PrgParseVarName(row.text, static_cast<int>(std::strlen(row.text)), &name, row.mode, true);
    // The 43 in the table only marks a row that must fail; which code comes back is not held.
    if (row.code == 43) {
      EXPECT_NE(code, 0) << row.text;
      continue;
    }
    EXPECT_EQ(code, row.code) << row.text;
    // After a refusal the fields of name are not compared.
    if (code) continue;
    EXPECT_EQ(name.kind, row.kind) << row.text;
    EXPECT_EQ(name.index1, row.index1) << row.text;
    EXPECT_EQ(name.index2, row.index2) << row.text;
  }
  uint32_t index = 0;
  EXPECT_EQ(PrgIndexFromNumber(DecimalNumber(7), &index), 0);
  EXPECT_EQ(index, 7u);
  EXPECT_EQ(PrgIndexFromNumber(DecimalNumber(0), &index), 16);
  EXPECT_EQ(PrgIndexFromNumber(DecimalNumber(-3), &index), 16);
  // 3/2 is refused rather than rounded; an index has to be a whole number from 1 up.
  EXPECT_EQ(PrgIndexFromNumber(DecimalNumber(3) / DecimalNumber(2), &index), 16);
}

TEST_F(PrgArgumentsTest, TextHelpers) {
  char path[19];
  PrgJoinPath("main", "abc", path);
  EXPECT_STREQ(path, "main\\abc");
  PrgJoinPath("", "abc", path);
  EXPECT_STREQ(path, "abc");

  // The literal is split because c and d are hex digits and would be read as part of \x41. The
  // text has 6 bytes: it fits a limit of 10, while a limit of 5 shortens it in place and answers
  // 0.
  char text[] = "ab\xE6\x41" "cd";
  EXPECT_EQ(PrgTruncateText(text, 10), 1);
  EXPECT_EQ(PrgTruncateText(text, 5), 0);
  EXPECT_STREQ(text, "ab");  // the two-byte character is not split
  int line = 0, column = 0;
  const char* lines = "ab\rcdx\rx";
  // Lines end at \r, and line and column count from 1. The x at offset 5 is the third character of
  // the second line, and it wins over the later one at offset 7.
  EXPECT_EQ(PrgFindInText(lines, "x", &line, &column), lines + 5);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(PrgFindInText(lines, "zz", &line, &column), nullptr);
  // A failed search sets the line to 0, so the 2 of the search before does not stay.
  EXPECT_EQ(line, 0);
  EXPECT_EQ(PrgTextHasSeparator("a:b"), 2);
  EXPECT_EQ(PrgTextHasSeparator("a\rb"), 2);
  EXPECT_EQ(PrgTextHasSeparator("ab"), 3);
  // The numbered list name has a class of its own, 2; a name spelled out and a two-byte token both
  // give 1.
  EXPECT_EQ(PrgClassifyDelName("list3"), 2);
  EXPECT_EQ(PrgClassifyDelName("ConicsEq"), 1);
  EXPECT_EQ(PrgClassifyDelName("\xE4\x37"), 1);
  EXPECT_EQ(PrgClassifyDelName("abc"), 0);
}

}}  // namespace
