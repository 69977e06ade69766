// The parser's driver and the front end: command texts to trees, syntax
// errors with their first position, nesting on the heap, and the prepared
// trees of CasParseText.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cas/calculus/integration/parse_hooks.h"
#include "cas/core/cas_settings.h"
#include "cas/core/parse_driver.h"
#include "cas/core/parse_reader.h"
#include "cas/core/parse_text.h"
#include "cas/core/text_out.h"
#include "command_text_util.h"
#include "engine_fixture.h"
#include "numtext/mbunicode.h"
#include "numtext/tokens.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

using command_text::Hh;
using command_text::Tree;

// When the parse or the printing of its tree raises an engine error, none of the assignments in
// the run happen: tree stays empty rather than "null", code and position stay 0, and only raised
// tells what went on.
struct Outcome {
  std::string tree;  // "null" on a syntax error
  int code = 0;
  int position = 0;
  int raised = 0;
};

class ParseTest : public EngineTest {
 protected:
  // The stack capacity survives from one parse to the next, so it is reset here. Otherwise the
  // doublings counted by the nesting test would depend on which tests ran earlier in the process.
  void SetUp() override {
    EngineTest::SetUp();
    CasSetParseMode(kParseStandard);
    CasResetParseStackCapacity();
    McsFormat();
  }
  void TearDown() override {
    CasSetParseMode(kParseStandard);
    EngineTest::TearDown();
  }

  // Runs parse over a writable copy of the UTF-8 test text.
  template <class Parse>
  Outcome RunParse(const std::string& utf8, Parse parse) {
    // The zero fill terminates the copied text. The copy checks no length, so a test text must fit
    // in kCasTextBufferSize bytes; the longest one here is 7679 + 1 + 7679 = 15359 braces and
    // digits.
    std::vector<char> buffer(kCasTextBufferSize + 1, 0);
    const std::string text = Hh(utf8);
    std::copy(text.begin(), text.end(), buffer.begin());
    Outcome out;
    out.raised = Run([&] {
      // Both start at -1, a value no test expects, so a parse that leaves its outputs unwritten
      // fails the checks for 0.
      int32_t position = -1;
      int16_t code = -1;
      // Tree runs inside the guarded call as well, because walking a deeply nested tree can raise
      // an error of its own.
      out.tree = Tree(parse(buffer.data(), &position, &code));
      out.code = code;
      out.position = position;
    });
    return out;
  }
  // Parse shows the grammar's tree as it is, Text the prepared one and Assist the prepared one
  // with more of the input's shape kept: the doubled compToPol call collapses under Text and stays
  // nested under Assist.
  Outcome Parse(const std::string& utf8) { return RunParse(utf8, CasParse); }
  Outcome Text(const std::string& utf8) { return RunParse(utf8, CasParseText); }
  Outcome Assist(const std::string& utf8) { return RunParse(utf8, CasParseTextAssist); }
};

TEST_F(ParseTest, GrammarAndPrecedence) {
  // Rows pin how tightly operators bind: -x^2 is -1 times the power, a^b! takes the factorial
  // first, and x^y^z groups to the right. Comparisons chain in one direction only, so 1<x<3 nests
  // to the left while 1<x>3 gives an error node.
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"(1+2", "op13(1,2)"},
      {"f(1,2", "op255(f,op7(1,2))"},
      {"{1,2", "op7(1,2)"},
      {"2*x", "op12(2,x)"},
      {"2.0", "2"},
      {"1.5ᴇ3", "1500"},
      {"2.5", "~2.5"},
      {"a=b=c", "err(2)"},
      {"1<x<3", "op71(op71(1,x),3)"},
      {"1<x≤3", "op73(op71(1,x),3)"},
      {"1<x>3", "err(2)"},
      {"a<b≠c", "err(2)"},
      {"-x^2", "op12(-1,op14(x,2))"},
      {"-2", "-2"},
      {"a;b", "b"},
      {"a^b!", "op14(a,op33(b))"},
      {"x^y^z", "op14(x,op14(y,z))"},
      {"-a*b", "op12(-1,a,b)"},
      {"a*-b", "op12(a,-1,b)"},
      {"2^-3*4", "op12(op14(2,-3),4)"},
      {"a+b-c", "op13(a,b,op12(-1,c))"},
      {"a|c=1→b", "op236(op117(op79(op116(a,op7(c)),op70(c,1)),op7(c)),b)"},
      {"a→b|c=1", "err(43)"},  // the store binds loosest: its target is a with node
      {"x\xE0\x04y\xE0\x05z\xE0\x04w", "op76(op75(x,y),op75(z,w))"},
      {"f'", "op93(f)"},
      {"f'''(2)", "op255(op95(f),op7(2))"},
      {"(x+1)'", "err(2)"},
      {"{}", "op7()"},
      {"[1,2,3]", "op129(op129(1,2,3))"},
      {"[[1,2],[3,4]]", "op129(op129(1,2),op129(3,4))"},
      {"sin({[1,2]})", "op21(op7(op129(op129(1,2))))"},
      {"\"a\\\"b\"", "\"a\x05" "b\""},
      {"π", "op8()"},
      {"\xE4\x02r", "\xE4\x02r"},  // a name that starts with the pi constant stays a name
      {"\xE4\xCF", "op43()"},
      {"abcdefghi", "err(2)"},
      {"abcdefghijklmnopq+1", "op13(err(2),1)"},
  };
  for (const Case& c : cases) {
    const Outcome out = Parse(c.text);
    EXPECT_EQ(out.raised, 0) << c.text;
    // The code is 0 even for rows that expect err(...): such an error is a node in a delivered
    // tree, and the sum in op13(err(2),1) survives around it.
    EXPECT_EQ(out.code, 0) << c.text;
    EXPECT_EQ(out.tree, c.tree) << c.text;
  }
}

// Positions count characters from 1 up to the refused one, so "1+2)" gives 4. Input that ends too
// early reports its last character, "1+" giving 2, and a blank text reports 0.
TEST_F(ParseTest, SyntaxErrorsReportTheFirstPosition) {
  struct Case {
    const char* text;
    int position;
  } cases[] = {
      {"1+2)", 4}, {"2x", 2},    {"x y", 3},   {"", 0},     {"   ", 0},   {"(1,2)", 3}, {"1,2", 2},
      {"()", 2},   {"[]", 2},    {"f(1,)", 5}, {"f'()", 4}, {"a;", 2},    {"?a+?", 1},  {"(1]", 3},
      {"1+", 2},   {"#", 1},     {"a\\", 2},   {"*2", 1},
  };
  for (const Case& c : cases) {
    const Outcome out = Parse(c.text);
    EXPECT_EQ(out.raised, 0) << c.text;
    EXPECT_EQ(out.tree, "null") << c.text;
    EXPECT_EQ(out.code, 2) << c.text;
    EXPECT_EQ(out.position, c.position) << c.text;
  }
}

TEST_F(ParseTest, DeepNestingGrowsTheStacksOnTheHeap) {
  // Brackets nested far past the start capacity: the stacks double and keep
  // their size for the next parse; the tree walks end with 4, not a crash.
  Outcome out = Parse(std::string(1500, '(') + "1");
  EXPECT_EQ(out.raised, 0);
  EXPECT_EQ(out.tree, "1");
  // 1500 open brackets do not fit in 150 · 8 = 1200 entries, so a fourth doubling to 2400 is
  // needed.
  EXPECT_EQ(CasParseStackCapacity(), 2400);  // 150 doubled four times
  out = Parse("(1");
  EXPECT_EQ(CasParseStackCapacity(), 2400);
  // Past what the engine heap holds: 4, never a crash.
  EXPECT_EQ(Parse(std::string(15000, '(') + "1").raised, 4);

  // Unlike parentheses, which leave no node behind, each brace pair builds a list node, so this
  // tree itself is 7679 levels deep.
  std::string braces = std::string(7679, '{') + "1" + std::string(7679, '}');
  out = Parse(braces);
  EXPECT_EQ(out.raised, 4);
  out = Text(braces);
  EXPECT_EQ(out.raised, 4);

  // Powers group to the right, so each "x^" adds one tree level. The second loop appends to the
  // same string, which brings it to 5000 levels.
  std::string powers;
  for (int i = 0; i < 1000; ++i) powers += "x^";
  out = Parse(powers + "x");
  EXPECT_EQ(out.raised, 0);
  EXPECT_EQ(out.code, 0);
  for (int i = 0; i < 4000; ++i) powers += "x^";
  EXPECT_EQ(Parse(powers + "x").raised, 4);  // deeper than the tree walks' budget
}

TEST_F(ParseTest, FrontEndShapes) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"a-3*x", "op13(a,op12(-3,x))"},
      {"a-(x*y)", "op13(a,op12(-1,x,y))"},
      {"6/4", "op5(6,4)"},
      {"x*2/3", "op12(x,op5(2,3))"},
      {"2*x/3", "op122(op12(2,x),3)"},
      {"1<x≤3", "op73(op71(1,x),3)"},
      {"[[1,2],[3]]", "err(9)"},
      {"[[1,2],3]", "err(43)"},
      {"sin()", "op21(op43())"},
      {"rand()", "op209()"},
      {"sin(x,y)", "err(45)"},
      {"rand(1,6)", "op209(1,6)"},
      {"rand(1)", "err(45)"},
      {"compToPol(compToPol(x))", "op169(x)"},
  };
  for (const Case& c : cases) {
    const Outcome out = Text(c.text);
    EXPECT_EQ(out.raised, 0) << c.text;
    EXPECT_EQ(out.code, 0) << c.text;
    EXPECT_EQ(out.tree, c.tree) << c.text;
  }
  // Assist keeps subtraction and negation as operators of their own, op121 and op120, where Text
  // rewrites a-(x*y) into a sum with a factor -1.
  EXPECT_EQ(Assist("a-(x*y)").tree, "op121(a,op12(x,y))");
  EXPECT_EQ(Assist("-x").tree, "op120(x)");
  EXPECT_EQ(Assist("a-0").tree, "op121(a,0)");
  EXPECT_EQ(Assist("compToPol(compToPol(x))").tree, "op169(op169(x))");
}

// A refused text also yields no tree, but code 35 and position 0 set it apart from a syntax error.
// The refusal holds inside a sum or a list too.
TEST_F(ParseTest, RefusedTextsGiveCode35) {
  for (const char* text : {"Identity", "move(1,2)+1", "{select(x)}"}) {
    const Outcome out = Text(text);
    EXPECT_EQ(out.tree, "null") << text;
    EXPECT_EQ(out.code, 35) << text;
    EXPECT_EQ(out.position, 0) << text;
  }
}

TEST_F(ParseTest, ImaginaryUnitDependsOnTheComplexSetting) {
  StupSetFlag(3, 1);  // Real
  // Starting from 0 makes the 1 read after the parse a result of this run and not a leftover.
  CasSetItem37Mode(0);
  Outcome out = Text("1+ⅈ");
  EXPECT_EQ(out.tree, "err(17)");
  EXPECT_FALSE(CasComplexInput());
  EXPECT_EQ(CasGetItem37Mode(), 1);

  StupSetFlag(3, 2);  // Complex
  out = Text("1+ⅈ");
  EXPECT_EQ(out.tree, "op13(1,op6(0,1))");
  EXPECT_TRUE(CasComplexInput());
}

TEST_F(ParseTest, FunctionTokenTable) {
  EXPECT_EQ(CasTokenToOp(0xE090), 173);  // square root
  EXPECT_EQ(CasTokenToOp(0xE04C), 21);   // sin
  EXPECT_EQ(CasTokenToOp(0xE04D), 24);
  EXPECT_EQ(CasTokenToOp(0xE17F), 0);
  EXPECT_EQ(CasConstTokenToOp(0xE402), 8);
  EXPECT_EQ(CasConstTokenToOp(0xE4CF), 43);
  int iFunc = 0;
  for (const CasTokenOpRow& row : kCasFunctionTokens) {
    char name[kTokenNameMax + 1];
    ASSERT_TRUE(TokenToName(row.token, name)) << std::hex << row.token;
    // Noted before the square root row is skipped; 0 afterwards would mean that no row maps to op
    // 235.
    if (row.op == 235) iFunc = row.token;
    if (row.token == 0xE090) continue;  // the square root's op has its own printed name
    EXPECT_STREQ(CasOpName(row.op), name) << std::hex << row.token;
  }
  EXPECT_NE(iFunc, 0);
  // An unknown function token is a syntax error.
  const Outcome out = Parse("\xE1\x7F(1)");
  EXPECT_EQ(out.tree, "null");
  EXPECT_EQ(out.code, 2);
}

TEST_F(ParseTest, TokenCallsAndTheSquareRoot) {
  EXPECT_EQ(Text("√(4)").tree, "op173(4)");
  EXPECT_EQ(Text("\xE0\x4C(x)").tree, "op21(x)");
  // With the flag at 0 an empty call through the token is an argument error; with 1 it gets op43
  // as its argument.
  CasSetFreshFlag(0);
  EXPECT_EQ(Text("\xE0\x4C()").tree, "err(45)");
  CasSetFreshFlag(1);
  EXPECT_EQ(Text("\xE0\x4C()").tree, "op21(op43())");
}

TEST_F(ParseTest, TestCharactersFollowTheUnicodeMapping) {
  for (const command_text::HandheldChar& c : command_text::kHandheldChars) {
    if (!c.unicode) continue;
    // The casts keep bytes above 0x7F from being sign-extended, which would spoil the code joined
    // from E4 and 02 as E402.
    const auto lead = static_cast<unsigned char>(c.bytes[0]);
    const auto second = static_cast<unsigned char>(c.bytes[1]);
    EXPECT_EQ(MbCharToUnicode(static_cast<uint16_t>(lead << 8 | second)), c.unicode) << c.utf8;
  }
}

}}  // namespace
