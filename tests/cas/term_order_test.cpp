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

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;
using TermOrderTest = EngineTest;

// N and Bin build trees by hand, so operands stay in the order written. The tests depend on that:
// 1 + x^2 must keep 1 as its first term.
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
              // The exponents of a product add: 2 from x^2 and 1 from y.
              EXPECT_EQ(CasTermDegree(Bin(kOpProduct, xSquared, N("y"))), 3.0);
              // The exponent n is a name, so there is no numeric degree and the result is NaN,
              // which needs isnan because NaN equals nothing.
              EXPECT_TRUE(std::isnan(CasTermDegree(Bin(kOpPower, N("x"), N("n")))));
              // A sign does not affect the order, so -x ties with x.
              EXPECT_EQ(CasCompareTermOrder(CasMakeUnary(kOpNegate, N("x")), N("x")), 0);
              CasSetTermOrder(1);
              // The reversible comparison follows the setting, turning the -1 found above for the
              // same pair into 1.
              EXPECT_EQ(CasCompareTermOrderReversible(threeX, xSquared), 1);
              CasSetTermOrder(0);
            }),
            0);
}

TEST_F(TermOrderTest, InReversedModeASumStandsAsItsGreatestTerm) {
  struct Case {
    const char* what;
    int mode;
    // Functions instead of finished trees, so that the nodes are created inside Run, after the
    // mode is set.
    ExprNode* (*a)();
    ExprNode* (*b)();
    int expected;
  };
  // 1 + x^2: its first term is before x, its greatest after.
  static constexpr auto onePlusXSquared = [] { return Bin(kOpSum, Int(1), Bin(kOpPower, N("x"), Int(2))); };
  const Case cases[] = {
      {"greatest term x^2 after x", 3, onePlusXSquared, [] { return N("x"); }, 1},
      {"x before the greatest term x^2", 3, [] { return N("x"); }, onePlusXSquared, -1},
      {"outside mode 3 the first term decides", 1, onePlusXSquared, [] { return N("x"); }, -1},
      {"x exceeds x - 1", 3, [] { return N("x"); }, [] { return Bin(kOpSum, N("x"), Int(-1)); }, 1},
      {"x - 1 below x", 3, [] { return Bin(kOpSum, N("x"), Int(-1)); }, [] { return N("x"); }, -1},
      {"x below x + 1: the first terms decide", 3, [] { return N("x"); }, [] { return Bin(kOpSum, N("x"), Int(1)); },
       -1},
      {"two sums whose greatest terms differ", 3, [] { return Bin(kOpSum, Int(5), N("x")); }, onePlusXSquared, -1},
  };
  for (const Case& c : cases) {
    // No comparison returns 99, so this value remains visible if Run ends before the result is
    // stored.
    int got = 99;
    EXPECT_EQ(Run([&] {
                CasSetCompareMode(c.mode);
                // In mode 3, 1 + x^2 against x compares x^2 with x and gives 1. In mode 1 the
                // leading 1 is compared instead, and a number comes before a name, so the same
                // pair gives -1.
                got = CasCompareTermOrder(c.a(), c.b());
              }),
              0)
        << c.what;
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST_F(TermOrderTest, FactorListsSortAndStopAfterTheirStepLimit) {
  ASSERT_EQ(Run([] {
              ExprNode* small = Bin(kOpProduct, N("x"), Bin(kOpPower, N("y"), Int(3)));
              CasAppendArg(small, Bin(kOpPower, N("z"), Int(2)));
              // The order wanted is descending, so no earlier factor may compare as -1 with a
              // later one. The loops check every pair, not just neighbours.
              ExprNode* sorted = CasSortFactorList(small);
              ASSERT_EQ(sorted->argc, 3);
              for (int i = 0; i < 3; ++i)
                for (int j = i + 1; j < 3; ++j)
                  EXPECT_NE(CasCompareTermOrder(CasGetArg(sorted, i), CasGetArg(sorted, j)), -1);
              // The flag is global state and must be clear again once the sort has returned.
              EXPECT_FALSE(g_cas.sortingFlag);
            }),
            0);
  CasSetHeapUnits(16);
  ASSERT_EQ(Run([] {
              // Names in ascending order, where the sort wants them descending: each
              // position needs a series of exchanges, more than the limit allows in all.
              ExprNode* big = CasNewNode(kOpProduct, 0);
              for (int k = 0; k < 240; ++k) {
                char name[16];
                // Padding to three digits makes the order of the names follow the numbers: v009
                // comes before v010.
                std::snprintf(name, sizeof name, "v%03d", k);
                CasAppendArg(big, N(name));
              }
              CasSortArgs(big, 1, CasCompareTermOrder);
              ExprNode* partly = CasSortFactorList(big);
              // Stopping early may leave the factors unsorted but must not lose or duplicate any,
              // so the count stays 240.
              ASSERT_EQ(partly->argc, 240);
              // Counts neighbours still in ascending order; a completed sort would leave 0.
              int outOfOrder = 0;
              for (int i = 0; i + 1 < partly->argc; ++i)
                outOfOrder += CasCompareTermOrder(CasGetArg(partly, i), CasGetArg(partly, i + 1)) == -1;
              EXPECT_GT(outOfOrder, 0);  // stopped before the end
              // Null means the check found nothing wrong, so the interrupted exchanges left the
              // heap consistent.
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

}}  // namespace
