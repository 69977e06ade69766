// Command text evaluated as statements or parsed, through CasEvaluateText,
// and the string operations built on it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "engine_fixture.h"
#include "storage/setup_flags.h"
#include "ui/mb_string.h"
#include "cas/core/expr_node.h"

namespace { inline namespace TLX_UNITY_ID {

class EvalTextTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    StupResetFlags();
    InstallHandheldSoftware();
  }

  // The code and, on success, the printed result.
  std::pair<int, std::string> Eval(const std::string& text, int mode, int* errorInfo = nullptr) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    CasHeapTree* tree = nullptr;
    const int code = CasEvaluateText(copy.data(), &tree, CasHeapAllocate, mode, errorInfo, 0);
    lastFirstByte_ = copy[0];
    std::string printed;
    if (tree) {
      int c = 0;
      char* p = CasTreeToTextAlloc(tree, CasHeapAllocate, false, &c);
      printed = p ? p : "";
      CasHeapRelease(p);
      lastOp_ = CasHeapRootOp(tree);
      CasFreeTreeWith(tree, CasHeapRelease);
    } else {
      lastOp_ = -1;
    }
    return {code, printed};
  }

  char lastFirstByte_ = 0;
  int lastOp_ = -1;
};

TEST_F(EvalTextTest, StatementsRunAndTheLastValueIsTheResult) {
  struct Row {
    const char* text;
    int code;
    const char* printed;
    int op;
  };
  const Row rows[] = {
      {"3\xEE\x0F" "a:a+2", 0, "5", -2},
      {"Done", 0, "done", kOpDone},  // a program command, not a value: done
      {"baseConvert(255,10,16)", 0, "\"FF\"", kOpString},
      {"baseConvert(255,10,17)", 2, "", -1},
      {"baseConvert(255,10", 45, "", -1},  // the tokeniser counts the arguments first
      {"Pause", 41, "", -1},
      {"For", 41, "", -1},  // a control word outside a program
      {"1+", 2, "", -1},
  };
  for (const Row& row : rows) {
    const auto [code, printed] = Eval(row.text, 1);
    EXPECT_EQ(code, row.code) << row.text;
    EXPECT_EQ(printed, row.printed) << row.text;
    if (row.op != -2) { EXPECT_EQ(lastOp_, row.op) << row.text; }
    // Every failure empties the caller's text.
    if (row.code) { EXPECT_EQ(lastFirstByte_, 0) << row.text; }
  }
}

TEST_F(EvalTextTest, EmptyAndOverlongTextsFail) {
  EXPECT_EQ(Eval("", 1).first, 2);
  EXPECT_EQ(lastOp_, -1);
  EXPECT_EQ(Eval("", 0).first, 2);
  // 15360 bytes or more: 4, and nothing past the limit is read.
  std::string longText(kCasEvalTextLimit, '1');
  EXPECT_EQ(Eval(longText, 1).first, 4);
  EXPECT_EQ(lastFirstByte_, 0);
  EXPECT_EQ(Eval(longText.substr(0, 200), 1).first, 0);
}

TEST_F(EvalTextTest, TheParsePathParsesAndItsFollowUpFailsAsAnyParse) {
  // Without a preceding evaluation: the parse tree itself.
  auto [code, printed] = Eval("1+1", 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lastOp_, kOpSum);
  EXPECT_EQ(Eval("no solution", 0).first, 0);
  EXPECT_EQ(lastOp_, kOpNoSolutionName);

  // Right after an evaluation a text that does not parse fails as it does
  // alone: the same code and error position, the text emptied, no tree (a
  // syntax check made then must not take an error tree for an expression).
  // Both the parser's and the tokeniser's refusals.
  for (const char* text : {"1+*2", "approx((3.)+)", "2+", "1+", "1))", ")("}) {
    int alone = -1;
    const int refused = Eval(text, 0, &alone).first;
    ASSERT_NE(refused, 0) << text;
    ASSERT_EQ(Eval("2+3", 1).first, 0);
    int info = -1;
    EXPECT_EQ(Eval(text, 0, &info).first, refused) << text;
    EXPECT_EQ(info, alone) << text;
    EXPECT_EQ(lastOp_, -1) << text;
    EXPECT_EQ(lastFirstByte_, 0) << text;
  }
  // The follow-up ends with its failure, and a good text after a failed
  // follow-up parses as a plain parse.
  ASSERT_EQ(Eval("2+3", 1).first, 0);
  EXPECT_NE(Eval("1+*2", 0).first, 0);
  EXPECT_EQ(Eval("1+1", 0).first, 0);
  EXPECT_EQ(lastOp_, kOpSum);
}

TEST_F(EvalTextTest, TheParsePathReadsTheTextAsTheStatementPathDoes) {
  // Command words, the product dot and the printed relation and logic
  // signs are read as their tokens: a printed result parses again.
  for (const char* text : {"2\xEE\x92x", "a and b", "x\xEE\x12y", "x\xEE\x11y", "10\xEE\x06"}) {
    EXPECT_EQ(Eval(text, 0).first, 0) << text;
  }
  EXPECT_EQ(Eval("2\xEE\x92x", 0).second, "2\xEE\x92x");
  EXPECT_EQ(lastOp_, kOpProduct);
  EXPECT_EQ(Eval("a and b", 0).second, "a and b");
}

TEST_F(EvalTextTest, AFailureInsideTheCallersCatchLevelIsRaisedThere) {
  int returned = -1;
  const int raised = CasGuarded([&] {
    char text[] = "1+";
    CasHeapTree* tree = nullptr;
    returned = CasEvaluateText(text, &tree, CasHeapAllocate, 1, nullptr, 0);
  });
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(returned, -1);
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(EvalTextTest, StringLeavesAreRequotedByMode) {
  struct Row {
    const char* text;
    int mode;
    const char* expected;
  };
  const Row rows[] = {
      {"a\"b", 2, "a\\\"b"},
      {"a\x05" "b", 0, "a\"b"},
      {"a\\\"b", 0, "a\"b"},
      {"a\\b", 1, "a\\\\b"},
      {"a\\b", 2, "a\\b"},
      {"\xE6\x22\"", 2, "\xE6\x22\\\""},  // a second byte is never a quote
  };
  for (const Row& row : rows) {
    std::string out;
    ASSERT_EQ(CasGuarded([&] {
                ExprNode* t = CasStringNode(row.text);
                CasRequoteStrings(&t, row.mode);
                out = CasLeafText(t);
              }),
              0);
    EXPECT_EQ(out, row.expected) << row.text << " mode " << row.mode;
  }
}

TEST_F(EvalTextTest, ComplexNumbersCarryADecimalCoefficientForFixAndSci) {
  ASSERT_EQ(CasGuarded([] {
              ExprNode* t = CasWrapComplexForDisplay(CasComplexNode(DecimalNumber(2), DecimalNumber(-1)));
              ASSERT_EQ(t->op, kOpProduct);
              EXPECT_TRUE(CasLeafDecimal(CasFirst(t)) == DecimalNumber(-1));
              EXPECT_TRUE(CasLeafDecimal(CasGetArg(CasGetArg(t, 1), 1)) == DecimalNumber(1));
              t = CasWrapComplexForDisplay(CasComplexNode(DecimalNumber(2), DecimalNumber(3)));
              ASSERT_EQ(t->op, kOpProduct);
              EXPECT_TRUE(CasLeafDecimal(CasFirst(t)) == DecimalNumber(1));
              // Inside a list too.
              ExprNode* list = CasMakeBinaryPlain(kOpList, CasComplexNode(DecimalNumber(0), DecimalNumber(1)),
                                                  CasIntegerFromInt(4));
              list = CasWrapComplexForDisplay(list);
              EXPECT_EQ(CasFirst(list)->op, kOpProduct);
              EXPECT_EQ(CasGetArg(list, 1)->op, kOpInteger);
            }),
            0);
}

TEST_F(EvalTextTest, StringsParseAndReformat) {
  EXPECT_EQ(CasParseString(MbString(""), false), nullptr);
  EXPECT_EQ(CasParseString(MbString("ERROR:Invalid Syntax"), false), nullptr);
  EXPECT_EQ(CasParseString(MbString("1+"), false), nullptr);
  CasHeapTree* t = CasParseString(MbString("1+2"), true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CasHeapRootOp(t), kOpSum);
  EXPECT_EQ(CasGetDisplaySwitch(), 0);
  CasFreeTreeWith(t, CasHeapRelease);

  MbString s("2*x");
  EXPECT_EQ(CasReformatStringInPlace(&s), 1);
  EXPECT_NE(std::string(s.Text()), "2*x");
  MbString bad("1+*");
  EXPECT_EQ(CasReformatStringInPlace(&bad), 0);
  EXPECT_STREQ(bad.Text(), "1+*");
}

}}  // namespace
