// Tree search, rewrites, substitution and sign tests.
#include "cas/core/tree_search.h"

#include <gtest/gtest.h>

#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace {

using namespace number_test;
using TreeSearchTest = EngineTest;

constexpr int kOpSin = 21;

ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }
ExprNode* Square(ExprNode* t) { return Bin(kOpPower, t, Int(2)); }

// Changed marks of a tree in walk order, as text.
std::string Marks(const ExprNode* t) {
  std::string s = (t->flags & kNodeChanged) ? "C" : ".";
  if (t->op > kOpString)
    for (int i = 0; i < t->argc; ++i) s += Marks(CasGetArg(t, i));
  return s;
}

TEST_F(TreeSearchTest, Searches) {
  ASSERT_EQ(Run([] {
              ExprNode* sinX = Bin(kOpSum, CasMakeUnary(kOpSin, N("x")), Int(1));
              EXPECT_TRUE(CasContainsOp(sinX, kOpSin));
              EXPECT_FALSE(CasContainsOp(sinX, kOpProduct));
              EXPECT_TRUE(CasContainsOp(CasMakePi(), kOpPi));
              EXPECT_FALSE(CasContainsOp(CasMakePi(), kOpDecimal));  // pi is not entered
              EXPECT_TRUE(CasContainsTree(N("x"), sinX));
              EXPECT_FALSE(CasContainsInTerms(N("x"), sinX));
              EXPECT_TRUE(CasContainsOpInTerms(Bin(kOpPower, Bin(kOpSum, N("a"), Int(1)), N("n")), kOpName));
              EXPECT_TRUE(CasHasArgWithOp(sinX, kOpInteger));
              EXPECT_FALSE(CasAllArgsHaveOp(sinX, kOpInteger));
              EXPECT_EQ(CasCountNodes(sinX), 4);
              ExprNode* poly = Bin(kOpSum, Square(N("x")), Bin(kOpProduct, Int(3), N("x")));
              EXPECT_TRUE(CasIsPolynomialIn(poly, N("x")));
              EXPECT_FALSE(CasIsPolynomialIn(Bin(kOpPower, N("x"), Frac(1, 2)), N("x")));
              EXPECT_TRUE(CasIsSmallPowerOfSum(Bin(kOpPower, Bin(kOpSum, N("a"), N("b")), Int(14))));
              EXPECT_FALSE(CasIsSmallPowerOfSum(Bin(kOpPower, Bin(kOpSum, N("a"), N("b")), Int(15))));
              ExprNode* listOfMatrix = CasMakeUnary(kOpList, CasMakeUnary(kOpMatrix, CasMakeUnary(kOpList, Int(1))));
              EXPECT_TRUE(CasHasListOrMatrixMix(listOfMatrix));
              EXPECT_TRUE(CasHasNestedElement(listOfMatrix));
            }),
            0);
}

TEST_F(TreeSearchTest, FlattenIsOneLevel) {
  ASSERT_EQ(Run([] {
              ExprNode* t = Bin(kOpSum, Bin(kOpSum, N("a"), N("b")), Bin(kOpSum, N("c"), Bin(kOpSum, N("d"), N("e"))));
              CasFlattenSameOp(t);
              ExprNode* expected = Bin(kOpSum, N("a"), N("b"));
              CasAppendArg(expected, N("c"));
              CasAppendArg(expected, Bin(kOpSum, N("d"), N("e")));
              EXPECT_TRUE(CasTreesEqual(t, expected)) << Show(t);
              ExprNode* power = Bin(kOpPower, Bin(kOpPower, N("a"), Int(2)), Int(3));
              CasFlattenSameOp(power);
              EXPECT_EQ(power->argc, 2);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(TreeSearchTest, ReplaceMarksOnlyTheInsertedCopies) {
  ASSERT_EQ(Run([] {
              ExprNode* t = Bin(kOpSum, Square(N("x")), N("x"));
              EXPECT_TRUE(CasReplaceTree(&t, N("x"), Int(3)));
              EXPECT_EQ(Show(t), "op13(op14(3,2),3)");
              EXPECT_EQ(Marks(t), "..C.C");
              ExprNode* u = Bin(kOpSum, Square(N("x")), N("x"));
              EXPECT_TRUE(CasReplaceUnmarked(&u, N("x"), Int(3)));
              EXPECT_EQ(Marks(u), ".....");
              EXPECT_FALSE(CasReplaceTree(&u, N("y"), Int(3)));
            }),
            0);
}

TEST_F(TreeSearchTest, SubstitutionRespectsBoundVariables) {
  ASSERT_EQ(Run([] {
              auto diff = [] { return Bin(kOpDiff, Square(N("x")), N("x")); };
              ExprNode* full = diff();
              EXPECT_TRUE(CasSubstitute(&full, N("x"), Int(3), true));
              EXPECT_EQ(Show(full), "op34(op14(op3(),2),op3(),1,3)");
              ExprNode* partial = diff();
              EXPECT_FALSE(CasSubstitute(&partial, N("x"), Int(3), false));
              EXPECT_TRUE(CasTreesEqual(partial, diff()));

              // A scope node: only its first argument, and with full off.
              ExprNode* scope = Bin(kOpScopeEnter, N("x"), N("x"));
              EXPECT_TRUE(CasSubstitute(&scope, N("x"), Int(3), true));
              EXPECT_EQ(Show(scope), "op116(3,op3())");
              // A call: only its argument list.
              ExprNode* call = Bin(kOpCall, N("x"), CasMakeUnary(kOpList, N("x")));
              EXPECT_TRUE(CasSubstitute(&call, N("x"), Int(3), true));
              EXPECT_EQ(Show(call), "op255(op3(),op7(3))");
              // An integral over x with x substituted becomes the condition operator.
              ExprNode* integral = Bin(kOpIntegral, N("x"), N("x"));
              CasAppendArg(integral, Int(0));
              CasAppendArg(integral, N("x"));
              EXPECT_FALSE(CasSubstitute(&integral, N("x"), Int(2), true));
              EXPECT_EQ(integral->op, kOpWith);
              EXPECT_EQ(Show(CasGetArg(integral, 1)), "op70(op3(),2)");
              // An ordinary tree: every occurrence.
              ExprNode* sum = Bin(kOpSum, Square(N("x")), N("y"));
              EXPECT_TRUE(CasSubstitute(&sum, N("x"), Int(3), false));
              EXPECT_EQ(Show(sum), "op13(op14(3,2),op3())");
            }),
            0);
}

TEST_F(TreeSearchTest, SignTests) {
  ASSERT_EQ(Run([] {
              ExprNode* xx = Square(N("x"));
              CasSetComplexAllowed(0);
              EXPECT_TRUE(CasIsKnownPositive(xx));
              EXPECT_FALSE(CasIsKnownPositiveStrict(xx));
              CasSetComplexAllowed(1);
              EXPECT_FALSE(CasIsKnownPositive(xx));
              ExprNode* p = N("p");
              CasMarkNamePositive(p, N("p"), true);
              ExprNode* n = N("n");
              CasMarkNameNegative(n, N("n"), true);
              EXPECT_TRUE(CasIsKnownPositive(Bin(kOpProduct, CasCopyTree(n), CasCopyTree(n))));
              EXPECT_TRUE(CasIsKnownNegative(Bin(kOpProduct, CasCopyTree(p), CasCopyTree(n))));
              EXPECT_TRUE(CasIsKnownNegative(Bin(kOpSum, CasCopyTree(n), Int(-1))));
              EXPECT_TRUE(CasIsKnownPositive(Bin(kOpSum, CasCopyTree(p), CasMakePi())));
              EXPECT_TRUE(CasIsKnownNegative(Bin(kOpPower, CasCopyTree(n), Int(3))));
              EXPECT_TRUE(CasIsBetweenZeroAndOne(Frac(1, 3)));
              EXPECT_TRUE(CasIsGreaterThanOne(CasMakeE()));

              ExprNode* root = Bin(kOpPower, Int(-8), Frac(1, 3));
              CasSetComplexAllowed(0);
              EXPECT_FALSE(CasHasNonRealPart(root));
              CasSetComplexAllowed(1);
              EXPECT_TRUE(CasHasNonRealPart(root));
              EXPECT_TRUE(CasHasNonRealPart(Bin(kOpSum, N("x"), CasMakeI())));
              EXPECT_TRUE(CasIsNonRealForm(CasMakeUnary(19, Int(-2))));
            }),
            0);
}

TEST_F(TreeSearchTest, NameFlagMarksSetAndClearExactlyTheirBits) {
  ASSERT_EQ(Run([] {
              const struct {
                void (*mark)(ExprNode*, const ExprNode*, bool);
                bool on;
                uint8_t before, after;
              } kRows[] = {
                  {CasMarkNameReal, true, 0x00, 0x01},     {CasMarkNameReal, false, 0x07, 0x06},
                  {CasMarkNamePositive, true, 0x04, 0x03}, {CasMarkNamePositive, false, 0x07, 0x04},
                  {CasMarkNameNegative, true, 0x02, 0x05}, {CasMarkNameNegative, false, 0x07, 0x02},
              };
              for (const auto& row : kRows) {
                ExprNode* t = Bin(kOpSum, N("a"), Bin(kOpProduct, N("a"), N("b")));
                CasLeafNameFlags(CasGetArg(t, 0)) = row.before;
                CasLeafNameFlags(CasGetArg(CasGetArg(t, 1), 0)) = row.before;
                CasLeafNameFlags(CasGetArg(CasGetArg(t, 1), 1)) = row.before;
                row.mark(t, N("a"), row.on);
                EXPECT_EQ(CasLeafNameFlags(CasGetArg(t, 0)), row.after);
                EXPECT_EQ(CasLeafNameFlags(CasGetArg(CasGetArg(t, 1), 0)), row.after);
                EXPECT_EQ(CasLeafNameFlags(CasGetArg(CasGetArg(t, 1), 1)), row.before);  // another name
                row.mark(t, Int(1), row.on);  // not a name leaf: nothing
                EXPECT_EQ(CasLeafNameFlags(CasGetArg(t, 0)), row.after);
              }
            }),
            0);
}

TEST_F(TreeSearchTest, DeepTreesStopAtTheDepthCap) {
  CasSetHeapUnits(32);
  ExprNode* chain = nullptr;
  ASSERT_EQ(Run([&] {
              chain = N("x");
              for (int i = 0; i < 100000; ++i) chain = CasMakeUnary(kOpNegate, chain);
            }),
            0);
  EXPECT_EQ(Run([&] { CasContainsOp(chain, kOpPower); }), kCasMemory);
  EXPECT_EQ(Run([&] { CasSubstitute(&chain, N("x"), Int(1), true); }), kCasMemory);
  EXPECT_EQ(Run([&] { CasHasNonRealPart(chain); }), kCasMemory);
  EXPECT_EQ(Run([&] { EXPECT_EQ(CasCountNodes(chain), 100001); }), 0);
  EXPECT_EQ(g_cas.treeDepth, 0);
  EXPECT_EQ(CasHeapCheck(), nullptr);
}

}  // namespace
