// The calculation memo, and the byte form of trees it keeps its answers in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/algebra/calc_memo.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/printer.h"
#include "cas/core/tree_bytes.h"
#include "cas/core/tree_order.h"
#include "command_text_util.h"
#include "engine_fixture.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

class CalcMemoTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    InstallHandheldSoftware();
  }

  // Command text (UTF-8) parsed and evaluated.
  static ExprNode* Parse(const std::string& utf8) {
    std::string work = command_text::Hh(utf8);
    CasHeapTree* parsed = nullptr;
    int position = 0;
    EXPECT_EQ(CasParseTextToHeapTree(work.data(), &parsed, &position), 0) << utf8;
    ExprNode* tree = CasTreeFromHeap(parsed);
    CasFreeTreeWith(parsed, CasHeapRelease);
    return CasEval(tree);
  }
  static std::string Print(const ExprNode* t) {
    static char buffer[kCasTextBufferSize];
    CasPrintTreeFresh(t, buffer);
    return buffer;
  }
  static std::string Bytes(const ExprNode* t) {
    std::string bytes;
    CasTreeToBytes(t, &bytes);
    return bytes;
  }
};

// Every kind of leaf and node comes back alike node for node: the same bytes again, the
// same printed form; a null argument and a null tree too.
TEST_F(CalcMemoTest, TreesComeBackFromTheirBytesNodeForNode) {
  const std::vector<std::string> texts = {
      "123456789012345678901234567890", "-7/3", "2.5", "x", "\"text\"", "{1,x,\"a\"}", "[[1,2],[3,x]]",
      "sin(x)^2+√(x^2+1)", "x^2-2·x·y+y^2", "x≤3 and y≠2", "π·e^(2·x)"};
  for (const std::string& text : texts) {
    ASSERT_EQ(Run([&] {
                ExprNode* t = Parse(text);
                const std::string bytes = Bytes(t);
                ExprNode* back = CasTreeFromBytes(bytes);
                EXPECT_EQ(Bytes(back), bytes) << text;
                EXPECT_EQ(Print(back), Print(t)) << text;
                EXPECT_TRUE(CasTreesEqual(back, t)) << text;
                CasFreeTree(back);
                CasFreeTree(t);
              }),
              0)
        << text;
    CasMemoryReset();
  }
  ASSERT_EQ(Run([&] {
              ExprNode* odd = CasNewNode(kOpSum, 0);
              CasAppendArg(odd, nullptr);
              CasAppendArg(odd, CasIntegerFromInt(5));
              const std::string bytes = Bytes(odd);
              ExprNode* back = CasTreeFromBytes(bytes);
              EXPECT_EQ(back->argc, 2);
              EXPECT_EQ(CasFirst(back), nullptr);
              EXPECT_EQ(Bytes(back), bytes);
              CasFreeTree(back);
              CasFreeTree(odd);
              EXPECT_EQ(CasTreeFromBytes(Bytes(nullptr)), nullptr);
            }),
            0);
}

// Bytes cut anywhere give a tree as far as they go, never a read past their end.
TEST_F(CalcMemoTest, CutBytesEndTheTreeWhereTheyEnd) {
  ASSERT_EQ(Run([&] {
              ExprNode* t = Parse("{123456789012345,x^2/3,\"ab\",1.5}");
              const std::string bytes = Bytes(t);
              for (size_t cut = 0; cut < bytes.size(); ++cut) CasFreeTree(CasTreeFromBytes(bytes.substr(0, cut)));
              CasFreeTree(t);
            }),
            0);
}

// An answer comes back for the same step on the same tree in the same state only: another
// switch, another step, a changed store or a new calculation asks again.
TEST_F(CalcMemoTest, AnAnswerComesBackInTheSameStateOnly) {
  ASSERT_EQ(Run([&] {
              ExprNode* t = Parse("x^2-1");
              CasMemoQuery query;
              std::string answer;
              ASSERT_FALSE(CasMemoFind(CasMemoStep::kValueSign, t, &query, &answer));
              CasMemoKeep(query, "kept");
              ASSERT_TRUE(CasMemoFind(CasMemoStep::kValueSign, t, &query, &answer));
              EXPECT_EQ(answer, "kept");
              EXPECT_FALSE(CasMemoFind(CasMemoStep::kSquareFreeRoot, t, &query, &answer));
              ExprNode* other = Parse("x^2-2");
              EXPECT_FALSE(CasMemoFind(CasMemoStep::kValueSign, other, &query, &answer));
              CasFreeTree(other);
              {
                CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
                EXPECT_FALSE(CasMemoFind(CasMemoStep::kValueSign, t, &query, &answer));
              }
              EXPECT_TRUE(CasMemoFind(CasMemoStep::kValueSign, t, &query, &answer));
              const uint8_t value[4] = {1, 2, 3, 4};
              ASSERT_EQ(McsWriteVariable("main", "memo", 5, 4, value), kMcsOk);
              EXPECT_FALSE(CasMemoFind(CasMemoStep::kValueSign, t, &query, &answer));
              CasFreeTree(t);
            }),
            0);
  CasMemoryReset();
  ASSERT_EQ(Run([&] {
              ExprNode* t = Parse("x^2-1");
              CasMemoQuery query;
              std::string answer;
              EXPECT_FALSE(CasMemoFind(CasMemoStep::kValueSign, t, &query, &answer));
              CasFreeTree(t);
            }),
            0);
}

// A step of two inputs (a tree and its variable) answers only for the same pair.
TEST_F(CalcMemoTest, TheSecondInputIsPartOfTheKey) {
  ASSERT_EQ(Run([&] {
              ExprNode* t = Parse("x^2-y^2");
              ExprNode* x = Parse("x");
              ExprNode* y = Parse("y");
              CasMemoQuery query;
              std::string answer;
              ASSERT_FALSE(CasMemoFind(CasMemoStep::kFactorForIntegration, t, &query, &answer, x));
              CasMemoKeep(query, "in x");
              ASSERT_TRUE(CasMemoFind(CasMemoStep::kFactorForIntegration, t, &query, &answer, x));
              EXPECT_EQ(answer, "in x");
              EXPECT_FALSE(CasMemoFind(CasMemoStep::kFactorForIntegration, t, &query, &answer, y));
              EXPECT_FALSE(CasMemoFind(CasMemoStep::kFactorForIntegration, t, &query, &answer));
              CasFreeTree(t);
              CasFreeTree(x);
              CasFreeTree(y);
            }),
            0);
}

// An answer comes back with the integration steps its step spent charged again and the
// flags it raised in the integrator's state raised again; past the budget the asking
// raises the budget's error, as working the answer out would have. A plain algebra step
// that touched the integrator's state is not kept.
TEST_F(CalcMemoTest, AnAnswerChargesTheIntegrationStepsItsStepSpent) {
  ExprNode* t = nullptr;
  CasMemoQuery query;
  std::string answer;
  ASSERT_EQ(Run([&] {
              t = Parse("x·sin(x)");
              ASSERT_FALSE(CasMemoFind(CasMemoStep::kIntegral, t, &query, &answer));
              for (int i = 0; i < 3; ++i) CasChargeIntegrationStep();
              g_cas.integration.substitutionExact = 1;
              CasMemoKeep(query, "worked");
              // Kept for the state before the step (the flag down): asked again there, the
              // flag goes up.
              g_cas.integration.substitutionExact = 0;
              const uint32_t before = CasIntegrationStepsSpent();
              ASSERT_TRUE(CasMemoFind(CasMemoStep::kIntegral, t, &query, &answer));
              EXPECT_EQ(answer, "worked");
              EXPECT_EQ(g_cas.integration.substitutionExact, 1);
              EXPECT_EQ(CasIntegrationStepsSpent(), before + 3);
              g_cas.integration.substitutionExact = 0;
              ExprNode* plain = Parse("x^2-1");
              ASSERT_FALSE(CasMemoFind(CasMemoStep::kSquareFreeRoot, plain, &query, &answer));
              g_cas.integration.substitutionExact = 1;
              CasMemoKeep(query, "touched");
              g_cas.integration.substitutionExact = 0;
              EXPECT_FALSE(CasMemoFind(CasMemoStep::kSquareFreeRoot, plain, &query, &answer));
              CasFreeTree(plain);
              g_cas.integration.workSteps = kCasIntegrationStepBudget - 2;
            }),
            0);
  // Two steps short of the budget, the three steps of the answer run it out.
  EXPECT_EQ(Run([&] { CasMemoFind(CasMemoStep::kIntegral, t, &query, &answer); }), kCasMemory);
  EXPECT_EQ(CasIntegrationStepsSpent(), kCasIntegrationStepBudget);
  CasMemoryReset();
}

// A step that leaves a switch or counter changed is not remembered: asking again would
// skip the change.
TEST_F(CalcMemoTest, AStepThatChangesTheStateIsNotKept) {
  ASSERT_EQ(Run([&] {
              ExprNode* t = Parse("x^3+x");
              CasMemoQuery query;
              std::string answer;
              ASSERT_FALSE(CasMemoFind(CasMemoStep::kSquareFreeRoot, t, &query, &answer));
              const int before = CasGetCompareMode();
              CasSetCompareMode(before + 1);
              CasMemoKeepTree(query, t);
              CasSetCompareMode(before);
              EXPECT_FALSE(CasMemoFind(CasMemoStep::kSquareFreeRoot, t, &query, &answer));
              // Kept when nothing changed; the tree comes back alike.
              CasMemoKeepTree(query, t);
              ExprNode* back = nullptr;
              ASSERT_TRUE(CasMemoFindTree(CasMemoStep::kSquareFreeRoot, t, &query, &back));
              EXPECT_EQ(Bytes(back), Bytes(t));
              CasFreeTree(back);
              CasFreeTree(t);
            }),
            0);
}

}  // namespace TLX_UNITY_ID
}  // namespace
