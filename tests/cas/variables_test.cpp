// Variables in the engine, with a freshly formatted main memory: recall of
// stored values, the names in use, user functions, the answer and the
// element command; and that a raise inside a call leaves nothing open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cas/core/cas_globals.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/interpreter_hooks.h"
#include "cas/core/parse_text.h"
#include "cas/core/text_out.h"
#include "cas/core/evaluator.h"
#include "cas/core/variables.h"
#include "command_text_util.h"
#include "engine_fixture.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/numtext_services.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint8_t kTypeFunction = 72;
constexpr uint8_t kTypeProgram = 71;

// Formats the main memory before each test, so no variable carries over from one test to the next.
// Eval and Store both work inside Run, which turns an engine raise into a nonzero code the test
// can compare.
class VariablesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(McsFormat(), kMcsOk);
    McsInstallNumtextServices();
    // WriteCallable needs the folder name after setup, so it is copied out of this local buffer
    // into folder_.
    char folder[kMcsNameBufferSize] = {};
    McsGetCurrentFolder(folder);
    folder_ = folder;
  }

  // Parses and evaluates text; the printed result, or "raised n".
  std::string Eval(const std::string& utf8) {
    // The extra zero byte keeps the copied text terminated. The copy has no bounds check, so the
    // converted text must fit in kCasTextBufferSize.
    std::vector<char> buffer(kCasTextBufferSize + 1, 0);
    const std::string text = command_text::Hh(utf8);
    std::copy(text.begin(), text.end(), buffer.begin());
    std::string result;
    const int raised = Run([&] {
      int16_t code = 0;
      ExprNode* tree = CasParseText(buffer.data(), nullptr, &code);
      // A parse that yields no tree is reported as "code n", which keeps it apart from a raise
      // ("raised n") and from an error node ("err(n)").
      result = tree ? command_text::Tree(CasEval(tree)) : "code " + std::to_string(code);
    });
    return raised ? "raised " + std::to_string(raised) : result;
  }

  // Stores the tree of text as an expression variable.
  void Store(const char* name, const std::string& text) {
    std::vector<char> buffer(kCasTextBufferSize + 1, 0);
    std::copy(text.begin(), text.end(), buffer.begin());
    // The inner assertion leaves only the lambda, so the outer one is needed to catch a raise
    // while parsing or storing.
    ASSERT_EQ(Run([&] { ASSERT_EQ(CasStoreValueAs(CasParseText(buffer.data(), nullptr, nullptr), name), 0); }), 0);
  }

  // A program or function variable in the layout the interpreter writes.
  void WriteCallable(const char* name, uint8_t type, uint32_t mode, const std::string& params, const std::string& body) {
    // The header is 16 bytes for mode 3 and 12 otherwise, with the text length at byte 4 and the
    // mode at byte 8. The length counts both terminators but not the padding: "x" and "x^2" give 6
    // text bytes, 22 with the header, padded to 24.
    std::vector<uint8_t> data(mode == 3 ? 16 : 12, 0);
    std::string text = params + '\0' + body + '\0';
    const uint32_t length = static_cast<uint32_t>(text.size());
    std::memcpy(&data[4], &length, 4);
    std::memcpy(&data[8], &mode, 4);
    data.insert(data.end(), text.begin(), text.end());
    while (data.size() % 4) data.push_back(0);
    ASSERT_EQ(McsWriteVariable(folder_.c_str(), name, type, static_cast<uint32_t>(data.size()), data.data()), kMcsOk);
  }

  int OpenLocalLevels() { return McsGetHeader()->localLevel; }

  std::string folder_;
};

TEST_F(VariablesTest, StoredValuesAreRecalled) {
  Store("x", "5");
  EXPECT_EQ(Eval("x+1"), "6");
  Store("d", "2.5");
  EXPECT_EQ(Eval("d"), "op5(5,2)");  // recalled decimals are made exact
  Store("v", "{1,2}");
  EXPECT_EQ(Eval("v"), "op7(1,2)");
  // An index past the end gives an error node as the result, not a raise.
  EXPECT_EQ(Eval("element({1,2,3},4)"), "err(16)");
  EXPECT_EQ(Eval("element({1,2,3},2)"), "2");
  EXPECT_EQ(Eval("element([[1,2],[3,4]],2,1)"), "3");
}

TEST_F(VariablesTest, MissingLetterStaysMissingForTheCalculation) {
  std::string result;
  ASSERT_EQ(Run([&] {
              ExprNode* a = CasEval(CasNameNode("a"));
              result = command_text::Tree(a);
              EXPECT_TRUE(CasMissingLetter('a'));
              // The failed lookup has marked the letter as missing, so the 7 stored here is not
              // seen by the second lookup. Only after CasEndCalc does the name give 7.
              EXPECT_EQ(CasStoreValueAs(CasIntegerFromByte(7), "a"), 0);
              result += " " + command_text::Tree(CasEval(CasNameNode("a")));
            }),
            0);
  EXPECT_EQ(result, "a a");
  CasEndCalc();
  EXPECT_EQ(Eval("a"), "7");
}

TEST_F(VariablesTest, AssistModeKeepsNames) {
  Store("x", "5");
  CasAssistSwitchOn();
  CasSetAssistMode(1);
  EXPECT_EQ(Eval("x"), "x");
}

TEST_F(VariablesTest, UserFunctions) {
  WriteCallable("f", kTypeFunction, 3, "x", "x^2");
  EXPECT_EQ(Eval("f(3)"), "9");
  EXPECT_EQ(Eval("f(y)"), "op14(y,2)");
  EXPECT_EQ(Eval("f(1,2)"), "err(45)");
  WriteCallable("p", kTypeFunction, 3, "x", "x*y");
  // The argument a*b lands inside the product x*y, yet the result is one flat product of three
  // operands.
  EXPECT_EQ(Eval("p(a*b)"), "op12(b,a,y)");
  WriteCallable("g", kTypeFunction, 3, "x", "g(x)+1");
  // The body calls itself with no end condition, so the call must end in an error. The two checks
  // after it make sure that this way out closes the local level and empties the table of names in
  // use.
  EXPECT_EQ(Eval("g(2)"), "err(75)");
  EXPECT_EQ(OpenLocalLevels(), 0);
  EXPECT_STREQ(CasVarLockEntry(0, nullptr), "");
  // A name no variable holds stays a call.
  EXPECT_EQ(Eval("h(2)"), "op255(h,op7(2))");
}

TEST_F(VariablesTest, RewrittenBodiesAreRebuilt) {
  std::string shown;
  ASSERT_EQ(Run([&] {
              // Three rebuilds: a product nested in a product becomes flat, a relation used as an
              // operand of another gives error 2, and an error deep inside a sum replaces the
              // whole tree.
              ExprNode* product = CasMakeBinary(kOpProduct, CasMakeBinary(kOpProduct, CasNameNode("a"), CasNameNode("b")),
                                                CasNameNode("y"));
              shown = command_text::Tree(CasRebuildTree(product));
              ExprNode* chain = CasMakeBinary(kOpEqual, CasMakeBinary(kOpLess, CasNameNode("a"), CasNameNode("b")),
                                              CasNameNode("c"));
              shown += " " + command_text::Tree(CasRebuildTree(chain));
              ExprNode* failed = CasMakeUnary(21, CasMakeBinary(kOpSum, CasMakeError(16), CasNameNode("a")));
              shown += " " + command_text::Tree(CasRebuildTree(failed));
            }),
            0);
  EXPECT_EQ(shown, "op12(a,b,y) err(2) err(16)");
}

TEST_F(VariablesTest, RaisesInsideCallsLeaveNothingOpen) {
  // A body nested past the depth budget raises 4 while its local level is open.
  WriteCallable("deep", kTypeFunction, 3, "x", std::string(2500, '{') + "x");
  // A program whose run (a test double of the interpreter) stops with a break.
  WriteCallable("prog", kTypeProgram, 1, "", "");
  // The 7 returned by this hook comes back out of Run as "raised 7".
  CasSetInterpreterHooks(nullptr, nullptr, [](const char*, const char*, uint8_t*) { return 7; });
  CasSetInterpreterCall(1);
  for (const char* text : {"deep(1)", "prog(1)"}) {
    // The state is set before the call so that the checks can tell restoring from clearing: "q"
    // must survive with a count of 1, and workVar must return to 3, not 0.
    ASSERT_EQ(Run([] { CasVarLockAdd("q"); }), 0);
    g_cas.settings.heavyCommand = 0;
    g_cas.settings.workVar = 3;
    const std::string result = Eval(text);
    EXPECT_TRUE(result == "raised 4" || result == "raised 7") << text << ": " << result;
    EXPECT_EQ(OpenLocalLevels(), 0) << text;
    int count = 0;
    EXPECT_STREQ(CasVarLockEntry(0, &count), "q") << text;
    EXPECT_EQ(count, 1) << text;
    EXPECT_STREQ(CasVarLockEntry(1, nullptr), "") << text;
    EXPECT_EQ(g_cas.settings.heavyCommand, 0) << text;
    EXPECT_EQ(g_cas.settings.workVar, 3) << text;
    EXPECT_EQ(g_cas.settings.localLevelMarker, -1) << text;
    // Without this the second round would add "q" again and find a count of 2.
    CasVarLockClear();
  }
}

TEST_F(VariablesTest, TheAnswer) {
  EXPECT_EQ(Eval("ans"), "0");
  ASSERT_EQ(CasStoreAnswerText("2+3"), kMcsOk);
  // The stored text counts as one operand: (2+3)*2 is 10, where pasting the text in would give
  // 2+3*2 = 8.
  EXPECT_EQ(Eval("ans*2"), "10");
  // An answer that refers to itself can't be resolved and gives an error node.
  ASSERT_EQ(CasStoreAnswerText("ans+1"), kMcsOk);
  EXPECT_EQ(Eval("ans"), "err(33)");
}

TEST_F(VariablesTest, NamesInUse) {
  ASSERT_EQ(Run([] {
              // Adding the same name again raises the count of its entry, which holds at most 255;
              // the next add raises 4.
              for (int i = 0; i < 255; ++i) CasVarLockAdd("n");
            }),
            0);
  EXPECT_EQ(Run([] { CasVarLockAdd("n"); }), 4);
  CasVarLockClear();
  ASSERT_EQ(Run([] {
              CasVarLockAdd("a");
              CasVarLockAdd("b");
              CasVarLockAdd("c");
            }),
            0);
  EXPECT_TRUE(CasVarLockRemove("b"));
  EXPECT_STREQ(CasVarLockEntry(0, nullptr), "a");
  // Removing the middle entry moves "c" down to index 1, so the table has no gaps and an empty
  // string marks its end.
  EXPECT_STREQ(CasVarLockEntry(1, nullptr), "c");
  EXPECT_STREQ(CasVarLockEntry(2, nullptr), "");
  EXPECT_FALSE(CasVarLockRemove("b"));
  CasVarLockClear();
  // Every entry used: the 53rd name raises 4.
  ASSERT_EQ(Run([] {
              char name[4] = "v00";
              for (int i = 0; i < kCasVarLockEntries; ++i) {
                // Two digits keep the names distinct, as in "v37" for i = 37, so each add takes a
                // new entry instead of raising a count.
                name[1] = static_cast<char>('0' + i / 10);
                name[2] = static_cast<char>('0' + i % 10);
                CasVarLockAdd(name);
              }
            }),
            0);
  EXPECT_EQ(Run([] { CasVarLockAdd("w"); }), 4);
  // Keys of two functions of one folder differ past their eighth byte.
  CasVarLockClear();
  ASSERT_EQ(Run([] { CasVarLockAdd("folder12$f"); }), 0);
  EXPECT_FALSE(CasVarInUse("folder12$g"));
}

TEST_F(VariablesTest, CallNamesAreBounded) {
  // Folder and name hold 8 characters and a terminator each. The key needs at most 8 + 1 + 8
  // characters and its terminator, 18 bytes in all.
  char key[20], folder[9], name[9];
  std::string result;
  ASSERT_EQ(Run([&] {
              EXPECT_EQ(CasSplitCallName(CasTextNode("abc\\fn"), key, folder, name), 0);
              result = std::string(key) + " " + folder + " " + name;
              EXPECT_EQ(CasSplitCallName(CasTextNode("abcdefghij\\f"), key, folder, name), 2);
              EXPECT_EQ(CasSplitCallName(CasTextNode("abc\\fghijklmnop"), key, folder, name), 2);
            }),
            0);
  EXPECT_EQ(result, "abc$fn abc fn");
  // Nine letters are one too many for a folder, and through evaluation the refusal shows up as an
  // error node.
  EXPECT_EQ(Eval("abcdefghi\\f(1)"), "err(2)");
}

}}  // namespace
