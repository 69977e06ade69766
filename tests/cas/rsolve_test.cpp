// rSolve's function-level pieces: the fresh summation index and the
// first-order linear solver on the trees it is handed.
#include <gtest/gtest.h>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/commands/sequence/rec_names.h"
#include "cas/commands/sequence/rsolve.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_driver.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"

namespace {

using RSolveTest = StoreEngineTest;

ExprNode* An() { return CasRecNameNode(kRecLetterA, kRecTermN); }

// rSolve(c_{n+1} = 2·c_n + 3^n, c_0 = 0) as the argument check leaves it.
ExprNode* CRecurrence() {
  ExprNode* node = CasNewNode(197, 0);
  ExprNode* right = CasMakeBinaryPlain(kOpSum, CasMakeBinaryPlain(kOpProduct, CasIntegerFromInt(2), CasRecNameNode(kRecLetterC, kRecTermN)),
                                       CasMakeBinaryPlain(kOpPower, CasIntegerFromInt(3), CasNameNode("n")));
  CasAppendArg(node, CasMakeBinaryPlain(kOpEqual, CasRecNameNode(kRecLetterC, kRecTermN1), right));
  CasAppendArg(node, CasMakeBinaryPlain(kOpEqual, CasRecNameNode(kRecLetterC, kRecInit0), CasIntegerFromInt(0)));
  return node;
}

int g_pollsLeft = 0;
int BreakAfterPolls() { return --g_pollsLeft == 0 ? kCasStop : 0; }
int NoBreak() { return 0; }

TEST_F(RSolveTest, FreshIndexAvoidsTheNamesOfTheTerm) {
  ExprNode* t = CasAdd(CasAdd(CasLetterNameNode('k'), CasLetterNameNode('x')), CasLetterNameNode('y'));
  ExprNode* z = CasRecFreshIndexName(t);
  ExprNode* expected = CasLetterNameNode('z');
  EXPECT_TRUE(CasTreesEqual(z, expected));
  ExprNode* k = CasRecFreshIndexName(expected);
  ExprNode* kExpected = CasLetterNameNode('k');
  EXPECT_TRUE(CasTreesEqual(k, kExpected));
  for (ExprNode* f : {t, z, expected, k, kExpected}) CasFreeTree(f);
}

// The linear solver answers only p·a_n + q with p free of n and nonzero.
TEST_F(RSolveTest, LinearSolverTakesOnlyConstantCoefficients) {
  // As after rSolve's command text: the sequence names stay names.
  CasSetRSolveParsed(true);
  EXPECT_EQ(Run([] {
    ExprNode* v = CasIntegerFromInt(3);
    // a_{n+1} = 3·a_n from a_0 = 3: 3·3^n.
    ExprNode* r = CasEvalAndExpand(CasMul(CasIntegerFromInt(3), An()));
    ExprNode* t = CasRecSolveLinear1(r, v, 0);
    ASSERT_NE(t, nullptr);
    ExprNode* expected = CasEvalAndExpand(CasMul(CasIntegerFromInt(3), CasPow(CasIntegerFromInt(3), CasNameNode("n"))));
    ExprNode* d = CasEvalAndExpand(CasSub(CasCopyTree(t), expected));
    EXPECT_TRUE(CasIsZero(d));
    for (ExprNode* f : {r, t, d}) CasFreeTree(f);
    // n·a_n, a_n^2 and 0·a_n + 1 are not for it.
    for (ExprNode* bad : {CasEvalAndExpand(CasMul(CasNameNode("n"), An())),
                          CasEvalAndExpand(CasPow(An(), CasIntegerFromInt(2))), CasIntegerFromInt(1)}) {
      EXPECT_EQ(CasRecSolveLinear1(bad, v, 0), nullptr);
      CasFreeTree(bad);
    }
    CasFreeTree(v);
  }), 0);
  CasSetRSolveParsed(false);
}

// A stop raised at any poll inside the solving leaves through the guarded
// entry; the next rSolve in c still answers in c, with nothing of the
// interrupted one left behind.
TEST_F(RSolveTest, AStopInsideTheSolvingLeavesNothingRenamed) {
  CasSetRSolveParsed(true);
  int stopped = 0;
  for (int polls = 1; polls < 400; polls += 23) {
    g_pollsLeft = polls;
    CasSetBreakPolls(BreakAfterPolls, NoBreak);
    const int code = Run([] { CasFreeTree(CasRSolve(CRecurrence())); });
    CasSetBreakPolls(nullptr, nullptr);
    if (code == 0) break;
    EXPECT_EQ(code, kCasStop);
    ++stopped;
    EXPECT_EQ(Run([] {
      ExprNode* r = CasRSolve(CRecurrence());
      ASSERT_EQ(r->op, kOpList);
      const ExprNode* left = CasGetArg(CasGetArg(r, 0), 0);
      ExprNode* cn = CasRecNameNode(kRecLetterC, kRecTermN);
      EXPECT_TRUE(CasTreesEqual(left, cn));
      for (int aName : {4, 5, 14}) EXPECT_FALSE(CasRecContainsClass(r, aName));  // a_n, a_{n+1}, a_0
      CasFreeTree(cn);
      CasFreeTree(r);
    }), 0);
  }
  CasSetRSolveParsed(false);
  EXPECT_GT(stopped, 0);
}

}  // namespace
