// String commands on texts that come from files rather than from program
// text: a lead byte just before the terminator, a text of the largest size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cas/core/app_store.h"
#include "command_runner.h"
#include "numtext/prgtext.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program_store_fixture.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

// The text bytes of a string variable as a file brings them (terminated, padded).
std::string gText;

void WriteString() {
  std::vector<uint8_t> bytes(gText.begin(), gText.end());
  bytes.resize(gText.size() + 4 - gText.size() % 4, 0);
  ASSERT_EQ(McsWriteVariable("main", "s", 5, static_cast<uint32_t>(bytes.size()), bytes.data()), kMcsOk);
}

struct Case {
  const char* program;
  const char* code;
  const char* variables;
};

void RunCases(const std::string& text, const std::vector<Case>& cases) {
  gText = text;
  command_examples::SetAfterSetup(WriteString);
  for (const Case& c : cases) {
    command_examples::Row row;
    row.program = c.program;
    row.code = c.code;
    row.variables = c.variables;
    EXPECT_EQ(command_examples::RunRow(row), "") << c.program << " on " << text.size() << " bytes";
  }
  command_examples::SetAfterSetup(nullptr);
}

// A lead byte cut off by the terminator is no character: it is dropped, so
// no command joins it with a character it moves after it, and nothing reads
// past the terminator.
TEST(PrgStringCommands, ALeadByteBeforeTheTerminatorIsNoCharacter) {
  RunCases("ab\xEC", {
                         {"StrLen s,n", "106", "n = 2"},
                         {"StrRight s,1,t", "106", "t = \"b\""},
                         {"StrInv s,t", "106", "t = \"ba\""},
                         {"StrRotate s,t", "106", "t = \"ba\""},
                         {"StrJoin s,\"x\",t", "106", "t = \"abx\""},
                         {"StrShift s,t,-1", "106", "t = \" a\""},
                         {"StrUpr s,t", "106", "t = \"AB\""},
                         {"ChrToNum s,n,3", "106", "n = 0"},
                     });
}

// A lead byte outside the set's three gives no code, but its character is
// still one character that no command splits.
TEST(PrgStringCommands, AnUnknownLeadByteHasNoCodeAndStaysWhole) {
  RunCases("a\x81\x41z", {
                              {"ChrToNum s,n,2", "8", "n = <none>"},
                              {"ChrToNum s,n,3", "106", "n = 122"},
                              {"StrLen s,n", "106", "n = 3"},
                              {"StrInv s,t\\nStrMid t,2,u,1\\nStrLen u,n", "106", "n = 1"},
                          });
}

TEST(PrgStringCommands, TextsOfTheLargestSizeAreWalkedAndNeverJoinedPastTheLimit) {
  std::string text;
  for (int k = 0; k < 15351 / 3; ++k) text += "a\xEC\xA1";
  RunCases(text, {
                     {"StrLen s,n", "106", "n = 10234"},
                     {"StrRight s,2,t", "106", "t = \"a\xEC\xA1\""},
                     {"StrRotate s,t,-1\\nStrLeft t,2,u", "106", "u = \"\xEC\xA1\x61\""},
                     {"StrInv s,t\\nStrLeft t,3,u", "106", "u = \"\xEC\xA1\x61\xEC\xA1\""},
                     {"StrJoin s,\"\",t\\nStrCmp s,t,n", "106", "n = 0"},
                     {"StrJoin s,\"b\",t", "128", "t = <none>"},
                     {"StrSrc s,\"\xEC\xA1\x62\",n", "106", "n = 0"},
                 });
  // A text longer than any string the engine evaluates is refused cleanly.
  RunCases(text + "abcdefghi", {{"StrLen s,n", "4", "n = <none>"}, {"StrInv s,t", "4", "t = <none>"}});
}

// Direct text (Main's command line) runs the string and setup commands too,
// without a running program to bound their arguments.
class PrgStringDirectTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    PrgResetRunState();
    result_.assign(kPrgResultBufferSize, 0);
  }
  int Direct(const std::string& text) {
    std::string tokens(15360, '\0');
    int length = 0;
    if (int c = TextToTokens(text.c_str(), tokens.data(), &length)) return c;
    const char* p = tokens.data();
    return PrgEvaluateStatements(&p, result_.data());
  }
  static std::string Value(const char* name) {
    const char* text = CasApiVarToText("main", name);
    return text ? text : "<none>";
  }
  std::vector<uint8_t> result_;
};

TEST_F(PrgStringDirectTest, CommandsRunFromDirectText) {
  EXPECT_EQ(Direct("StrJoin \"ab\",\"cd\",s"), 106);
  EXPECT_EQ(Value("s"), "\"abcd\"");
  EXPECT_EQ(Direct("StrMid s,2,t,9"), 106);
  EXPECT_EQ(Value("t"), "\"bcd\"");
  EXPECT_EQ(Direct("StrLen s,n,3"), 45);  // the converter counts the arguments
  EXPECT_EQ(Direct("StrLen 5,n"), 32);
  EXPECT_EQ(Value("n"), "<none>");
}

}}  // namespace
