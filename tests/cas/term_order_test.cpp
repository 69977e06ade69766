// The display order of terms and the bounded sort of factor lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "cas/core/cas_globals.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace {

using namespace number_test;
using TermOrderTest = EngineTest;

ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }

TEST_F(TermOrderTest, DegreesAndKinds) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(CasCompareTermOrder(Int(2), N("x")), -1);  // no names before names
              EXPECT_EQ(CasCompareTermOrder(N("x"), Int(2)), 1);
              EXPECT_EQ(CasCompareTermOrder(Int(2), Int(5)), 0);     // mode 0: numbers tie
              ExprNode* threeX = Bin(kOpProduct, Int(3), N("x"));
              ExprNode* xSquared = Bin(kOpPower, N("x"), Int(2));
              EXPECT_EQ(CasCompareTermOrder(threeX, xSquared), -1);  // degree 1 before degree 2
              EXPECT_EQ(CasCompareTermOrder(xSquared, threeX), 1);
              EXPECT_EQ(CasTermDegree(Bin(kOpProduct, xSquared, N("y"))), 3.0);
              EXPECT_TRUE(std::isnan(CasTermDegree(Bin(kOpPower, N("x"), N("n")))));
              EXPECT_EQ(CasCompareTermOrder(CasMakeUnary(kOpNegate, N("x")), N("x")), 0);
              CasSetTermOrder(1);
              EXPECT_EQ(CasCompareTermOrderReversible(threeX, xSquared), 1);
              CasSetTermOrder(0);
            }),
            0);
}

TEST_F(TermOrderTest, FactorListsSortAndStopAfterTheirStepLimit) {
  ASSERT_EQ(Run([] {
              ExprNode* small = Bin(kOpProduct, N("x"), Bin(kOpPower, N("y"), Int(3)));
              CasAppendArg(small, Bin(kOpPower, N("z"), Int(2)));
              ExprNode* sorted = CasSortFactorList(small);
              ASSERT_EQ(sorted->argc, 3);
              for (int i = 0; i < 3; ++i)
                for (int j = i + 1; j < 3; ++j)
                  EXPECT_NE(CasCompareTermOrder(CasGetArg(sorted, i), CasGetArg(sorted, j)), -1);
              EXPECT_FALSE(g_cas.sortingFlag);
            }),
            0);
  CasSetHeapUnits(16);
  ASSERT_EQ(Run([] {
              // Names in ascending order, where the sort wants them descending: each
              // position needs a series of exchanges, more than the limit allows in all.
              ExprNode* big = CasNewNode(kOpProduct, 0);
              for (int k = 0; k < 240; ++k) {
                char name[9];
                std::snprintf(name, sizeof name, "v%03d", k);
                CasAppendArg(big, N(name));
              }
              CasSortArgs(big, 1, CasCompareTermOrder);
              ExprNode* partly = CasSortFactorList(big);
              ASSERT_EQ(partly->argc, 240);
              int outOfOrder = 0;
              for (int i = 0; i + 1 < partly->argc; ++i)
                outOfOrder += CasCompareTermOrder(CasGetArg(partly, i), CasGetArg(partly, i + 1)) == -1;
              EXPECT_GT(outOfOrder, 0);  // stopped before the end
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

}  // namespace
