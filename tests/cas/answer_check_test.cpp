// Checking answers against expected ones, and evaluation with names assumed
// positive or replaced by their absolute values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/applayer/answer_check.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_round.h"
#include "engine_fixture.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs the answer checker on pairs of texts, and tests apart the steps it depends on: rounding
// decimals, expanding plus-minus signs and evaluating under assumptions about names. A comparison
// reports a result and a separate code, and both matter, since a failed parse and a plain mismatch
// both give 0. A try depth of 0 afterwards shows that the engine left no error handler open. Heap
// trees returned by an evaluation are released with CasHeapRelease, while nodes built inside Run
// are freed with CasFreeTree.
class AnswerTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    InstallHandheldSoftware();
  }
  // This takes over the tree and frees it, so the caller must not use it again. A null tree prints
  // as "(null)", which turns a failed evaluation into a readable mismatch.
  static std::string Print(CasHeapTree* t) {
    if (!t) return "(null)";
    int code = 0;
    char* text = CasTreeToTextAlloc(t, CasHeapAllocate, false, &code);
    std::string s = text ? text : "";
    CasHeapRelease(text);
    CasFreeTreeWith(t, CasHeapRelease);
    return s;
  }
};

struct AnswerCase {
  const char* expected;
  const char* given;
  int superset;
  int result;
  int code;
};

TEST_F(AnswerTest, AnswersAreComparedAsSolutionSets) {
  // Extra solutions in the given answer still give 1, and the code tells them apart: -1 with the
  // superset flag, -2 without it. A missing solution gives 0 with code 0.
  const AnswerCase cases[] = {
      {"x+x", "2*x", 0, 1, 0},
      {"x=2 \xE0\x05 x=-2", "x=-2 \xE0\x05 x=2", 0, 1, 0},
      {"x=2 \xE0\x05 x=-2", "x=2", 0, 0, 0},
      {"x=2", "x=2 \xE0\x05 x=-2", 1, 1, -1},
      {"x=2", "x=2 \xE0\x05 x=-2", 0, 1, -2},
      {"x=3", "x=2 \xE0\x05 x=-2", 0, 0, 0},
      {"x=1/2", "x=0.5", 0, 1, 0},
      {"x^2=4", "x=\xEE\x14" "2", 0, 1, 0},
      {"No Solution", "no solution", 0, 1, 0},
  };
  for (const AnswerCase& c : cases) {
    // The code starts at 99, which no case expects, so a call that never writes it fails.
    int code = 99, with = 0;
    EXPECT_EQ(CasAnswersEquivalent(c.expected, c.given, &code, 0, c.superset, &with), c.result)
        << c.expected << " / " << c.given;
    EXPECT_EQ(code, c.code) << c.expected << " / " << c.given;
    EXPECT_EQ(CasTryDepth(), 0);
  }
}

// Decimals are compared to 5 significant digits, and a residue below 1E-10
// (what an approximation leaves of an exact 0) is 0 itself; a small value
// that is not a residue stays.
TEST_F(AnswerTest, RoundingForCompareTakesResiduesToZero) {
  struct Case {
    double decimal;
    double rounded;  // 0: the integer 0
  };
  // -3.2e-11 is smaller in size than 1E-10 and becomes 0. -2e-9 is twenty times that limit and has
  // a single digit, so it comes back unchanged.
  const Case cases[] = {{1e-13, 0}, {-3.2e-11, 0}, {0.0, 0}, {1.234567, 1.2346}, {1.234567e-5, 1.2346e-5}, {-2e-9, -2e-9}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run([&] {
      DecimalNumber d{}, want{};
      BcdFromDouble(c.decimal, &d);
      // The decimal is put inside a sum to show that the rounding reaches operands and not just
      // the top node.
      ExprNode* sum = CasMakeBinaryPlain(kOpSum, CasNameNode("x"), CasDecimalLeaf(d));
      // The returned tree takes the place of the old one, so the earlier pointer must not be kept.
      sum = CasRoundForCompare(sum);
      const ExprNode* leaf = CasGetArg(sum, 1);
      if (c.rounded == 0) {
        // A residue must become the integer 0, which an exact comparison tells from a decimal 0.
        ExprNode* zero = CasIntegerFromInt(0);
        EXPECT_TRUE(CasTreesEqual(leaf, zero)) << c.decimal;
        CasFreeTree(zero);
      } else {
        BcdFromDouble(c.rounded, &want);
        BcdRoundSignificant(&want, 12);  // the binary double's tail
        ExprNode* expected = CasDecimalLeaf(want);
        EXPECT_EQ(leaf->op, kOpDecimal) << c.decimal;
        EXPECT_EQ(CasCompareNumbers(leaf, expected), 0) << c.decimal;
        CasFreeTree(expected);
      }
      // The leaf belongs to the sum and goes with it, so it is read before this point and not
      // freed by itself.
      CasFreeTree(sum);
    }), 0);
  }
}

TEST_F(AnswerTest, BadAnswersGiveTheirCodes) {
  int code = 0;
  EXPECT_EQ(CasAnswersEquivalent("x=2", "x=(", &code, 0, 0, nullptr), 0);
  // The nonzero code is what separates an unreadable answer from one that merely differs.
  EXPECT_NE(code, 0);
  EXPECT_EQ(CasAnswersEquivalent(nullptr, "x=2", &code, 0, 0, nullptr), 0);
  EXPECT_NE(code, 0);
  std::string huge(20000, '1');
  EXPECT_EQ(CasAnswersEquivalent(huge.c_str(), "1", &code, 0, 0, nullptr), 0);
  EXPECT_EQ(code, kCasMemory);
  // Just the result is checked for this input, together with the try depth below; the code is left
  // open.
  EXPECT_EQ(CasAnswersEquivalent("LU([[1,2],[3,4]],l,u,p)", "1", &code, 0, 0, nullptr), 0);
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(AnswerTest, PositiveNamesDropNegativeSolutions) {
  int code = 0;
  // The fourth argument 2 assumes x positive. Of the solutions 2 and -2 of x^2=4 just 2 remains,
  // so the given x=2 is complete.
  EXPECT_EQ(CasAnswersEquivalent("x^2=4", "x=2", &code, 2, 0, nullptr), 1);
  EXPECT_EQ(code, 0);
}

TEST_F(AnswerTest, PlusMinusExpandsIntoAlternatives) {
  const std::string pm = "\xEE\x14", orWord = " \xE0\x05 ";
  // Minus comes before plus, and the leftmost sign changes slowest. A part with n signs becomes
  // 2^n alternatives, so two signs give four.
  const struct {
    std::string text;
    std::string expanded;  // empty: left unchanged
  } rows[] = {
      {"x=" + pm + "2", "x=-2" + orWord + "x=+2"},
      // Only the part holding the sign is doubled; the others stand once.
      {"x=1" + orWord + "x=" + pm + "2", "x=1" + orWord + "x=-2" + orWord + "x=+2"},
      {"x=" + pm + "2" + orWord + "x=5", "x=-2" + orWord + "x=+2" + orWord + "x=5"},
      {"x=" + pm + "1" + pm + "2", "x=-1-2" + orWord + "x=-1+2" + orWord + "x=+1-2" + orWord + "x=+1+2"},
      // An "or" inside brackets belongs to the part around it.
      {"(x=1" + orWord + "y=2)" + orWord + "x=" + pm + "3",
       "(x=1" + orWord + "y=2)" + orWord + "x=-3" + orWord + "x=+3"},
      {"x=" + pm + "2" + orWord + "\"a\"", "x=-2" + orWord + "x=+2" + orWord + "\"a\""},
      {"\"a\"" + pm + "2", ""},
      {"x=" + pm + "2" + orWord + "\"a" + pm + "\"", ""},  // a sign inside a string
      {"x=2", ""},
  };
  for (const auto& row : rows) {
    // The expansion is written over the text in place, so the buffer needs room for the result and
    // not just for the input.
    char text[256];
    std::snprintf(text, sizeof text, "%s", row.text.c_str());
    EXPECT_EQ(CasExpandPlusMinus(text, sizeof text), row.expanded.empty() ? 0 : 1) << row.text;
    EXPECT_EQ(std::string(text), row.expanded.empty() ? row.text : row.expanded) << row.text;
  }
  // Texts that would not fit stay as they are, however many signs they hold.
  char tight[12] = "x=\xEE\x14" "2";
  EXPECT_EQ(CasExpandPlusMinus(tight, sizeof tight), 0);
  EXPECT_STREQ(tight, "x=\xEE\x14" "2");
  std::string many = "x=";
  // Forty signs in one part would mean 2^40 alternatives, about 1.1E12, so the refusal has to come
  // without writing them out.
  for (int k = 0; k < 40; ++k) many += pm + "1";
  std::vector<char> big(many.begin(), many.end());
  big.push_back(0);
  // The zeros fill the buffer to the evaluation text limit, so the refusal happens at that full
  // capacity.
  big.resize(kCasEvalTextLimit, 0);
  EXPECT_EQ(CasExpandPlusMinus(big.data(), big.size()), 0);
  EXPECT_EQ(std::string(big.data()), many);
}

TEST_F(AnswerTest, ASignedAnswerCountsEachSolutionOnce) {
  const std::string pm = "\xEE\x14", orWord = " \xE0\x05 ";
  int code = -1;
  // The expected text stands for three solutions, 1, -2 and 2, and the given answer lists them in
  // another order.
  const std::string expected = "x=1" + orWord + "x=" + pm + "2";
  EXPECT_EQ(CasAnswersEquivalent(expected.c_str(), ("x=-2" + orWord + "x=2" + orWord + "x=1").c_str(), &code, 0, 0,
                                 nullptr),
            1);
  EXPECT_EQ(code, 0);
  // One solution short is not equivalent.
  EXPECT_EQ(CasAnswersEquivalent(expected.c_str(), ("x=-2" + orWord + "x=2").c_str(), &code, 0, 0, nullptr), 0);
}

TEST_F(AnswerTest, CheckingShowsTheBusyIndicator) {
  // The indicator is switched off first, so that the flag seen after the call comes from the call
  // itself.
  SysEndBusy();
  const uint32_t before = SysGetBusyCount();
  int code = -1;
  CasAnswersEquivalent("x=2", "x=2", &code, 0, 0, nullptr);
  // The flag is still on after the check has returned, so ending it is left to the caller.
  EXPECT_EQ(SysBusyFlag(), 1);
  SysEndBusy();
  CasHeapTree* r = CasEvaluateUnderAssumptions("abs(x)", CasHeapAllocate, &code, 2, 0, nullptr);
  EXPECT_EQ(SysBusyFlag(), 1);
  // The comparison and the evaluation each raise the count by one.
  EXPECT_EQ(SysGetBusyCount(), before + 2);
  SysEndBusy();
  CasFreeTreeWith(r, CasHeapRelease);
}

TEST_F(AnswerTest, EvaluationUnderAssumptions) {
  int code = -1, with = 0;
  EXPECT_EQ(Print(CasEvaluateUnderAssumptions("abs(x)", CasHeapAllocate, &code, 2, 0, &with)), "x")
      << code;
  // The fifth argument 2 replaces x by abs(x), and the positive assumption passed with it does not
  // remove the abs again.
  EXPECT_EQ(Print(CasEvaluateUnderAssumptions("x+1", CasHeapAllocate, &code, 2, 2, &with)), "abs(x)+1");
  // A text that cannot be parsed gives no tree at all, so there is nothing to release here.
  EXPECT_EQ(CasEvaluateUnderAssumptions("1+", CasHeapAllocate, &code, 0, 0, &with), nullptr);
  EXPECT_NE(code, 0);
  EXPECT_EQ(CasTryDepth(), 0);
}

}}  // namespace
