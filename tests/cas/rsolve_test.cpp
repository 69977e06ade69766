// rSolve's function-level pieces: the fresh summation index and the
// first-order linear solver on the trees it is handed.
#include <gtest/gtest.h>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/commands/sequence/rec_names.h"
#include "cas/commands/sequence/rsolve.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_driver.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"

namespace {

using RSolveTest = StoreEngineTest;

ExprNode* An() { return CasRecNameNode(kRecLetterA, kRecTermN); }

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
}

}  // namespace
