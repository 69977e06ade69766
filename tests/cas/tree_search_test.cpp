// Tree search, rewrites, substitution and sign tests.
#include "cas/core/tree_search.h"

#include <gtest/gtest.h>

#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;
using TreeSearchTest = EngineTest;

// Checks the calls that look through, rewrite and judge expression trees. Trees are built by the
// small helpers below and checked through their shown form, in which names appear without their
// letters, or by structural comparison. Rewriting calls take the address of the root because the
// root itself may be replaced, and they report whether a replacement took place. Conditions are
// decided by a dispatch hook that ConditionTest installs. Complex mode is shared engine state that
// changes several sign and realness answers, so the tests set it before asking.
constexpr int kOpSin = 21;

ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }
ExprNode* Square(ExprNode* t) { return Bin(kOpPower, t, Int(2)); }

// Changed marks of a tree in walk order, as text.
std::string Marks(const ExprNode* t) {
  std::string s = (t->flags & kNodeChanged) ? "C" : ".";
  // Leaves up to kOpString hold data of their own instead of arguments, so the walk does not enter
  // them.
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
              // x occurs inside the sine, not as part of a term, so the search that keeps to terms
              // does not find it, unlike the full search above.
              EXPECT_FALSE(CasContainsInTerms(N("x"), sinX));
              // The search in terms does go through a power and the sum inside it.
              EXPECT_TRUE(CasContainsOpInTerms(Bin(kOpPower, Bin(kOpSum, N("a"), Int(1)), N("n")), kOpName));
              // One integer argument is enough for the first test, while the second fails because
              // the sine is an argument too.
              EXPECT_TRUE(CasHasArgWithOp(sinX, kOpInteger));
              EXPECT_FALSE(CasAllArgsHaveOp(sinX, kOpInteger));
              // The sum, the sine, x and 1 are four nodes.
              EXPECT_EQ(CasCountNodes(sinX), 4);
              ExprNode* poly = Bin(kOpSum, Square(N("x")), Bin(kOpProduct, Int(3), N("x")));
              EXPECT_TRUE(CasIsPolynomialIn(poly, N("x")));
              // A polynomial needs whole exponents, so the square root of x is refused.
              EXPECT_FALSE(CasIsPolynomialIn(Bin(kOpPower, N("x"), Frac(1, 2)), N("x")));
              // The limit for expanding a power of a sum lies between the exponents 14 and 15.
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
              // (a+b)+(c+(d+e)) becomes a+b+c+(d+e): the arguments of nested sums move up by one
              // level, and the sum that arrives this way is not opened in turn.
              ExprNode* t = Bin(kOpSum, Bin(kOpSum, N("a"), N("b")), Bin(kOpSum, N("c"), Bin(kOpSum, N("d"), N("e"))));
              CasFlattenSameOp(t);
              ExprNode* expected = Bin(kOpSum, N("a"), N("b"));
              CasAppendArg(expected, N("c"));
              CasAppendArg(expected, Bin(kOpSum, N("d"), N("e")));
              EXPECT_TRUE(CasTreesEqual(t, expected)) << Show(t);
              // Powers must not be flattened although both ops are the same: (a^2)^3 is not a
              // power with three arguments.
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
              // In walk order the nodes are the sum, the power, the first 3, the exponent 2 and
              // the last 3. The two inserted numbers carry the mark; the nodes above them do not.
              EXPECT_EQ(Marks(t), "..C.C");
              ExprNode* u = Bin(kOpSum, Square(N("x")), N("x"));
              EXPECT_TRUE(CasReplaceUnmarked(&u, N("x"), Int(3)));
              EXPECT_EQ(Marks(u), ".....");
              // y does not occur, so the call reports that nothing was replaced.
              EXPECT_FALSE(CasReplaceTree(&u, N("y"), Int(3)));
            }),
            0);
}

TEST_F(TreeSearchTest, SubstitutionRespectsBoundVariables) {
  ASSERT_EQ(Run([] {
              // Gives a fresh tree on each call, since a substitution changes the tree it works
              // on.
              auto diff = [] { return Bin(kOpDiff, Square(N("x")), N("x")); };
              ExprNode* full = diff();
              EXPECT_TRUE(CasSubstitute(&full, N("x"), Int(3), true));
              // The variable of differentiation may not become a number. With full on the
              // expression and the variable stay as they are, and the order 1 and the point 3 are
              // appended.
              EXPECT_EQ(Show(full), "op34(op14(op3(),2),op3(),1,3)");
              ExprNode* partial = diff();
              // With full off a derivative over the same variable is left alone, and the call
              // reports no change.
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
              // The result is false although the tree did change: the integral over x is kept
              // whole and wrapped with the condition x = 2.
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

// The relation and judging handlers are not built: a dispatch hook stands in
// for them, deciding x > 0 and the judging op for number leaves.
constexpr int kOpJudge = 202;
constexpr int kOpPiecewiseNode = 206;
// The op at which the hook raises error 16, so that a test can make an evaluation fail; -1 turns
// this off.
int g_raiseOnOp = -1;

// Returning null declines the node and leaves it untouched. When the hook decides, it takes over
// the node, frees it and returns a new true or false node.
ExprNode* DecideForNumbers(ExprNode* node) {
  if (node->op == g_raiseOnOp) CasThrow(16);
  const bool judge = node->op == kOpJudge && node->argc == 1 && CasFirst(node)->op == kOpGreater;
  // The judging op wraps a relation, so its argument is examined; a bare relation is examined
  // itself. Both forms share the code below.
  ExprNode* relation = judge ? CasFirst(node) : node;
  if (relation->op != kOpGreater || relation->argc != 2) return nullptr;
  const ExprNode* left = CasGetArg(relation, 0);
  const ExprNode* right = CasGetArg(relation, 1);
  if (left->op != kOpInteger || right->op != kOpInteger) return nullptr;
  // The result is computed before the tree is freed because left and right lie inside it. The
  // relation is strict: equal numbers compare as 0 and give false.
  const bool holds = CasCompareNumbers(left, right) == 1;
  CasFreeTree(node);
  return CasNewNode(holds ? kOpTrue : kOpFalse, 0);
}

class ConditionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The variable is global, so a value set by one test would otherwise make the hook raise in
    // the next.
    g_raiseOnOp = -1;
    CasSetDispatchHook(DecideForNumbers);
  }
};

TEST_F(ConditionTest, SubstitutionJudgesConditionsOnTheSubstitutedVariable) {
  ASSERT_EQ(Run([] {
              // x^2 | x > 0 at x = 2: the condition holds and goes.
              ExprNode* t = Bin(kOpWith, Square(N("x")), Bin(kOpGreater, N("x"), Int(0)));
              EXPECT_TRUE(CasSubstitute(&t, N("x"), Int(2), false));
              // The condition is gone, but the power is not worked out: substitution alone does
              // not evaluate.
              EXPECT_EQ(Show(t), "op14(2,2)");
              CasFreeTree(t);
              // At x = -1 it cannot hold: undefined there.
              t = Bin(kOpWith, Square(N("x")), Bin(kOpGreater, N("x"), Int(0)));
              // The return value is false here too, although the root has been replaced by the
              // undefined node, so it cannot be used to tell whether the tree is the same.
              EXPECT_FALSE(CasSubstitute(&t, N("x"), Int(-1), false));
              EXPECT_EQ(t->op, kOpUndefinedName);
              CasFreeTree(t);
              // A condition that is no inequality is left alone.
              t = Bin(kOpWith, Square(N("x")), Bin(kOpEqual, N("x"), Int(0)));
              EXPECT_FALSE(CasSubstitute(&t, N("x"), Int(2), false));
              EXPECT_EQ(Show(t), "op79(op14(op3(),2),op70(op3(),0))");
              CasFreeTree(t);

              // piecewise(condition, selector, selector, ...): a decided condition sets one selector to 1.
              auto piecewise = [] {
                ExprNode* p = Bin(kOpPiecewiseNode, Bin(kOpGreater, N("x"), Int(0)), Int(0));
                CasAppendArg(p, Int(0));
                CasAppendArg(p, N("x"));
                return p;
              };
              ExprNode* p = piecewise();
              EXPECT_TRUE(CasSubstitute(&p, N("x"), Int(5), false));
              // For x = 5 the condition holds and the second selector becomes 1; for x = -5 it
              // fails and the first one does. The condition stays in the node with the number put
              // in.
              EXPECT_EQ(Show(p), "op206(op72(5,0),0,1,5)");
              CasFreeTree(p);
              p = piecewise();
              EXPECT_TRUE(CasSubstitute(&p, N("x"), Int(-5), false));
              EXPECT_EQ(Show(p), "op206(op72(-5,0),1,0,-5)");
              CasFreeTree(p);
              p = piecewise();
              EXPECT_TRUE(CasSubstitute(&p, N("x"), N("y"), false));
              // y > 0 cannot be decided, since the hook needs two integers, so both selectors keep
              // 0 while x is still replaced by y.
              EXPECT_EQ(Show(p), "op206(op72(op3(),0),0,0,op3())") << "an open condition leaves both";
              CasFreeTree(p);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(ConditionTest, SubstitutionWithReevaluationReportsErrorsAsErrorNodes) {
  ASSERT_EQ(Run([] {
              ExprNode* t = CasSubstituteAndReeval(Bin(kOpSum, Square(N("x")), N("x")), N("x"), Int(3));
              // 3^2 + 3 is evaluated to 12 after the substitution.
              EXPECT_EQ(Show(t), "12");
              CasFreeTree(t);
              t = CasSubstituteAndReeval(Square(N("y")), N("x"), Int(3));
              EXPECT_EQ(Show(t), "op14(op3(),2)") << "nothing changed, nothing evaluated";
              CasFreeTree(t);
              // diff(x^2, x) at x = 3 only with full on: the point appended, then the derivative there.
              t = CasSubstituteFull(Bin(kOpDiff, Square(N("x")), N("x")), N("x"), Int(3));
              // The derivative of x^2 is 2·x, which gives 6 at the point 3.
              EXPECT_EQ(Show(t), "6");
              CasFreeTree(t);
              ExprNode* r = Bin(kOpSum, Square(N("x")), N("x"));
              EXPECT_TRUE(CasSubstituteReeval2(&r, N("x"), Int(2)));
              EXPECT_EQ(Show(r), "6");
              CasFreeTree(r);
              // Set last because the calls before it evaluate powers too. The evaluation of x^2
              // now raises 16, which must come back as an error node in the result and not leave
              // the surrounding Run.
              g_raiseOnOp = kOpPower;
              t = CasSubstituteAndReeval(Bin(kOpSum, Square(N("x")), N("x")), N("x"), Int(3));
              EXPECT_EQ(Show(t), "err(16)");
              CasFreeTree(t);
            }),
            0);
}

TEST_F(TreeSearchTest, ExpandedFormsAndKernels) {
  ASSERT_EQ(Run([] {
              // What blocks the expanded form is a sum inside a product, a whole power of a sum, a
              // negative exponent or a fractional coefficient. A sum under a fractional exponent
              // passes, since it cannot be multiplied out.
              const struct {
                ExprNode* t;
                bool expanded;
              } kForms[] = {
                  {N("x"), true},
                  {Bin(kOpSum, Bin(kOpProduct, Int(2), Square(N("x"))), N("y")), true},
                  {Bin(kOpProduct, N("x"), Bin(kOpSum, N("a"), N("b"))), false},
                  {Square(Bin(kOpSum, N("a"), N("b"))), false},
                  {Bin(kOpPower, N("x"), Int(-1)), false},
                  {Bin(kOpSum, N("x"), Bin(kOpProduct, Frac(1, 2), N("y"))), false},
                  {Bin(kOpPower, Bin(kOpSum, N("a"), N("b")), Frac(1, 2)), true},
              };
              for (const auto& f : kForms) {
                EXPECT_EQ(CasIsExpandedForm(f.t), f.expanded) << Show(f.t);
                CasFreeTree(f.t);
              }
              // x^2·y + 2·sin(x) + pi + x^(1/2): the kernels holding a name.
              ExprNode* t = Bin(kOpSum, Bin(kOpProduct, Square(N("x")), N("y")), Bin(kOpProduct, Int(2), CasMakeUnary(kOpSin, N("x"))));
              CasAppendArg(t, CasMakePi());
              CasAppendArg(t, Bin(kOpPower, N("x"), Frac(1, 2)));
              ExprNode* named = CasNamedKernels(t);
              // Four kernels hold a name; pi and the number 2 do not and are left out.
              EXPECT_EQ(named->argc, 4) << Show(named);
              EXPECT_FALSE(CasContainsOp(named, kOpPi));
              CasFreeTree(named);
              CasFreeTree(t);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(TreeSearchTest, NonNegativeFormsAndNonRealParts) {
  ASSERT_EQ(Run([] {
              ExprNode* positive = N("p");
              // The leaf is both the tree to mark and the name to look for. It is marked first
              // because the copies used below have to carry the mark.
              CasMarkNamePositive(positive, positive, true);
              ExprNode* root = Bin(kOpPower, N("x"), Frac(1, 2));
              EXPECT_TRUE(CasIsKnownNonNegativeForm(root)) << "a square root of what is not known negative";
              // With p known positive the radicand -p is negative, so its square root is not a
              // real number and cannot count as non-negative.
              ExprNode* negatedRoot = Bin(kOpPower, Bin(kOpProduct, Int(-1), CasCopyTree(positive)), Frac(1, 2));
              EXPECT_FALSE(CasIsKnownNonNegativeForm(negatedRoot));
              ExprNode* product = Bin(kOpProduct, CasCopyTree(positive), CasCopyTree(root));
              EXPECT_TRUE(CasIsKnownNonNegativeForm(product));
              EXPECT_FALSE(CasIsKnownNonNegativeForm(N("x")));
              ExprNode* minusP = Bin(kOpProduct, Int(-1), CasCopyTree(positive));
              EXPECT_TRUE(CasIsKnownNonPositiveForm(minusP));
              EXPECT_FALSE(CasIsKnownNonPositiveForm(positive));

              // A sum whose non-real parts cancel is real.
              ExprNode* i = Bin(kOpPower, Int(-1), Frac(1, 2));
              // The sum is i + (-1)·i. Looking at one term at a time would report a non-real part,
              // so the terms have to be taken together.
              ExprNode* cancels = Bin(kOpSum, CasCopyTree(i), Bin(kOpProduct, Int(-1), CasCopyTree(i)));
              {
                // The scope puts the former mode back at the closing brace, before the questions
                // about real mode.
                CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
                EXPECT_TRUE(CasHasNonRealPart(i));
                EXPECT_FALSE(CasHasNonRealPart(cancels));
              }
              ExprNode* negative = N("n");
              CasMarkNameNegative(negative, negative, true);
              ExprNode* evenRoot = Bin(kOpPower, CasCopyTree(negative), Frac(1, 2));
              ExprNode* oddRoot = Bin(kOpPower, CasCopyTree(negative), Frac(1, 3));
              ExprNode* decimalPower = Bin(kOpPower, CasCopyTree(negative), Dec("0.5"));
              // In real mode the cube root of a negative number is real and its square root is
              // not, so the two exponents must give different answers for the same base.
              CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
              EXPECT_TRUE(CasHasNonRealPart(evenRoot));
              EXPECT_FALSE(CasHasNonRealPart(oddRoot));
              EXPECT_TRUE(CasHasNonRealPart(decimalPower)) << "0.5 is 1/2: an even root";
              for (ExprNode* t : {positive, root, negatedRoot, product, minusP, i, cancels, negative, evenRoot, oddRoot, decimalPower})
                CasFreeTree(t);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

class AngleUnitTest : public StoreEngineTest {};

TEST_F(AngleUnitTest, RealnessInTheAngleUnitConvertsACopy) {
  ASSERT_EQ(Run([] {
              CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
              // The switch scopes set the two modes for this test and restore them when the body
              // ends.
              CasSwitchScope<CasGetAngleUnit, CasSetAngleUnit> degrees(0);
              ExprNode* negative = N("n");
              CasMarkNameNegative(negative, negative, true);
              ExprNode* evenRoot = Bin(kOpPower, CasCopyTree(negative), Frac(1, 2));
              ExprNode* sinOfRoot = CasMakeUnary(kOpSin, Bin(kOpPower, CasCopyTree(negative), Frac(1, 3)));
              // A root that is not real stays so whatever the angle unit, while the sine of a real
              // cube root is real.
              EXPECT_TRUE(CasHasNonRealPartInUnit(evenRoot));
              EXPECT_FALSE(CasHasNonRealPartInUnit(sinOfRoot));
              EXPECT_EQ(Show(sinOfRoot), "op21(op14(op3(),1/3))") << "the tree itself is not converted";
              for (ExprNode* t : {negative, evenRoot, sinOfRoot}) CasFreeTree(t);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(TreeSearchTest, SignTests) {
  ASSERT_EQ(Run([] {
              ExprNode* xx = Square(N("x"));
              CasSetComplexAllowed(0);
              // In real mode x^2 counts as positive although it can be 0; the strict test refuses
              // it for that reason. In complex mode x could be i, with the square -1, so even the
              // weaker claim fails.
              EXPECT_TRUE(CasIsKnownPositive(xx));
              EXPECT_FALSE(CasIsKnownPositiveStrict(xx));
              CasSetComplexAllowed(1);
              EXPECT_FALSE(CasIsKnownPositive(xx));
              ExprNode* p = N("p");
              // The name to mark is given as a separate leaf: marking goes by the name and not by
              // the identity of the node.
              CasMarkNamePositive(p, N("p"), true);
              ExprNode* n = N("n");
              CasMarkNameNegative(n, N("n"), true);
              EXPECT_TRUE(CasIsKnownPositive(Bin(kOpProduct, CasCopyTree(n), CasCopyTree(n))));
              EXPECT_TRUE(CasIsKnownNegative(Bin(kOpProduct, CasCopyTree(p), CasCopyTree(n))));
              EXPECT_TRUE(CasIsKnownNegative(Bin(kOpSum, CasCopyTree(n), Int(-1))));
              EXPECT_TRUE(CasIsKnownPositive(Bin(kOpSum, CasCopyTree(p), CasMakePi())));
              EXPECT_TRUE(CasIsKnownNegative(Bin(kOpPower, CasCopyTree(n), Int(3))));
              // Numeric products, sums and powers by their parts: (−1)·π², √2 + 1, −π^3.
              EXPECT_TRUE(CasIsKnownNegative(Bin(kOpProduct, Int(-1), Bin(kOpPower, CasMakePi(), Int(2)))));
              EXPECT_TRUE(CasIsKnownPositive(Bin(kOpSum, Bin(kOpPower, Int(2), Frac(1, 2)), Int(1))));
              EXPECT_TRUE(CasIsKnownNegative(Bin(kOpPower, Bin(kOpProduct, Int(-1), CasMakePi()), Int(3))));
              // pi - 4 is about -0.86, so one positive term does not make the sum positive.
              EXPECT_FALSE(CasIsKnownPositive(Bin(kOpSum, CasMakePi(), Int(-4))));
              // The square root of -2 is not real and therefore has no sign, even though its base
              // is negative.
              EXPECT_FALSE(CasIsKnownNegative(Bin(kOpPower, Int(-2), Frac(1, 2))));
              EXPECT_TRUE(CasIsBetweenZeroAndOne(Frac(1, 3)));
              EXPECT_TRUE(CasIsGreaterThanOne(CasMakeE()));

              // In real mode this is the real cube root -2. In complex mode the principal root 1 +
              // sqrt(3)·i is meant, so the same tree changes its answer with the mode.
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
              // Bit 0x01 stands for real, 0x02 for positive and 0x04 for negative. Marking a name
              // positive also sets real and clears negative, so 0x04 becomes 0x03; marking it
              // negative turns 0x02 into 0x05. Taking such a mark back clears the real bit too and
              // leaves the opposite sign bit alone, so 0x07 becomes 0x04 or 0x02.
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
                // The name a occurs at two depths, so the mark has to reach leaves further down as
                // well, while b shows that other names keep their bits.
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
  // The larger heap is set before the chain is built, since its 100001 nodes have to fit at the
  // same time.
  CasSetHeapUnits(32);
  ExprNode* chain = nullptr;
  ASSERT_EQ(Run([&] {
              chain = N("x");
              for (int i = 0; i < 100000; ++i) chain = CasMakeUnary(kOpNegate, chain);
            }),
            0);
  // The chain holds no power and its x sits at the very bottom, so neither the search nor the
  // substitution can finish before it reaches the cap.
  EXPECT_EQ(Run([&] { CasContainsOp(chain, kOpPower); }), kCasMemory);
  EXPECT_EQ(Run([&] { CasSubstitute(&chain, N("x"), Int(1), true); }), kCasMemory);
  EXPECT_EQ(Run([&] { CasHasNonRealPart(chain); }), kCasMemory);
  // Counting is not bound by the cap: the 100000 negations and the x are all counted.
  EXPECT_EQ(Run([&] { EXPECT_EQ(CasCountNodes(chain), 100001); }), 0);
  EXPECT_EQ(g_cas.treeDepth, 0);
  EXPECT_EQ(CasHeapCheck(), nullptr);
}

}}  // namespace
