// Approximation and exact fractions on built trees.
#include "cas/core/approximation.h"

#include <gtest/gtest.h>

#include <string>

#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_search.h"
#include "engine_fixture.h"
#include "number_test_util.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;

// These operator codes are written out by hand and must agree with the engine's numbering.
constexpr int kOpSin = 21;
constexpr int kOpToFracCmd = 203;

ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }

// The buffer is static because of its size and is overwritten by the next call. Returning a
// std::string copies the text out, so two results can be held side by side.
std::string Printed(const ExprNode* t) {
  static char buffer[kCasTextBufferSize];
  CasPrintTreeFresh(t, buffer);
  return buffer;
}

// m x 10^e as a decimal.
DecimalNumber Scaled(int m, int e) {
  // p first holds the exponent and then 10^e, and the product is left in x. Scaled(99, -8) gives
  // 0.00000099.
  DecimalNumber x, p;
  BcdFromInt(m, &x);
  BcdFromInt(e, &p);
  BcdPow10(&p);
  BcdMultiply(&x, &p);
  return x;
}

// This prints the tree as a user would see it, after the output preparation, while Printed shows
// the tree as it stands.
std::string Display(ExprNode* t) { return Printed(CasPrepareOutput(t, true)); }

long double ValueOf(const ExprNode* t) { return DecimalValue(CasLeafDecimal(t)); }

class ApproximationTest : public StoreEngineTest {};

TEST_F(ApproximationTest, ExactNumbersBecomeDecimals) {
  // Run returns the engine's error code, so comparing it with 0 catches a failure raised in the
  // body. An ASSERT inside the lambda leaves only the lambda, not the test.
  ASSERT_EQ(Run([] {
              ExprNode* third = CasApprox(Frac(1, 3));
              ASSERT_EQ(third->op, kOpDecimal);
              EXPECT_NEAR(ValueOf(third), 0.333333333333333L, 1e-15L);
              ExprNode* pi = CasApprox(CasMakePi());
              ASSERT_EQ(pi->op, kOpDecimal);
              EXPECT_NEAR(ValueOf(pi), 3.14159265358979L, 1e-14L);
              // The exponent of x^2 stays the integer 2, so the power is not turned into x^2.0.
              // The root of 2 has no symbol and becomes one decimal.
              ExprNode* square = CasApprox(Bin(kOpPower, N("x"), Int(2)));
              ASSERT_EQ(square->op, kOpPower);
              EXPECT_EQ(CasGetArg(square, 1)->op, kOpInteger);
              ExprNode* root = CasApprox(Bin(kOpPower, Int(2), Frac(1, 2)));
              ASSERT_EQ(root->op, kOpDecimal);
              EXPECT_NEAR(ValueOf(root), 1.41421356237310L, 1e-13L);
              EXPECT_EQ(Display(CasApprox(CasEval(Bin(kOpSum, N("x"), Frac(1, 2))))), "x+0.5");
            }),
            0);
}

TEST_F(ApproximationTest, KeepingSymbolsLeavesPiAndBoundParts) {
  ASSERT_EQ(Run([] {
              bool changed = false;
              ExprNode* sine = CasMakeUnary(kOpSin, Bin(kOpProduct, Frac(1, 4), CasMakePi()));
              // Keeping symbols leaves sin(pi/4) as a sine that still holds pi, where the plain
              // approximation above turned pi into a decimal.
              ExprNode* kept = CasApproxTree(sine, &changed, kCasApproxKeepSymbols);
              EXPECT_EQ(kept->op, kOpSin);
              EXPECT_TRUE(CasContainsOp(kept, kOpPi));
              // This is the second derivative of x/2. The coefficient 1/2 becomes a decimal, but
              // the order in the third argument has to stay an integer.
              ExprNode* diff = Bin(kOpDiff, Bin(kOpProduct, Frac(1, 2), N("x")), N("x"));
              CasAppendArg(diff, Int(2));
              diff = CasApproxTree(diff, &changed, kCasApproxKeepSymbols);
              EXPECT_TRUE(CasContainsOp(CasGetArg(diff, 0), kOpDecimal));
              EXPECT_EQ(CasGetArg(diff, 2)->op, kOpInteger);
            }),
            0);
}

TEST_F(ApproximationTest, ToFracMakesDecimalsExact) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(Printed(CasToFrac(CasMakeUnary(kOpToFracCmd, Dec("0.25")))), "1/4");
              EXPECT_EQ(Printed(CasToFrac(CasMakeUnary(kOpToFracCmd, Dec("7.0")))), "7");
              // pi is exact already and must come back as the symbol, not as a fraction near its
              // value.
              EXPECT_EQ(CasToFrac(CasMakeUnary(kOpToFracCmd, CasMakePi()))->op, kOpPi);
              EXPECT_EQ(Display(CasToFrac(CasMakeUnary(kOpToFracCmd, Bin(kOpSum, N("x"), Dec("0.5"))))), "x+1/2");
              EXPECT_EQ(Printed(CasDecimalToFraction(Dec("-2.5"))), "-5/2");
            }),
            0);
  ASSERT_EQ(Run([] {
              DecimalNumber huge;
              BcdSetLargeArgLimit(&huge);  // 5E999
              // The overflow comes back as an error node and is not raised, so Run itself still
              // ends with 0.
              EXPECT_TRUE(CasIsErrorCode(CasDecimalExact(huge), kCasOverflow));
            }),
            0);
}

TEST_F(ApproximationTest, TypedDecimalsFollowTheSetting) {
  ASSERT_EQ(Run([] {
              // Mode 0 turns a typed 0.5 into 1/2 and mode 1 keeps it as a decimal. The arguments
              // of gcd become exact even in mode 1. The setting is shared, so it is put back to 0
              // at the end.
              CasSetDecimalMode(0);
              EXPECT_EQ(Printed(CasPrepareDecimalInput(Dec("0.5"))), "1/2");
              CasSetDecimalMode(1);
              EXPECT_EQ(CasPrepareDecimalInput(Dec("0.5"))->op, kOpDecimal);
              ExprNode* gcd = Bin(59, Dec("0.5"), Int(1));
              EXPECT_EQ(Printed(CasPrepareDecimalInput(gcd)), "gcd(1/2,1)");
              CasSetDecimalMode(0);
            }),
            0);
}

TEST_F(ApproximationTest, TinyDecimalsBecomeZero) {
  ASSERT_EQ(Run([] {
              // 0.00000099 becomes the integer 0, while 0.000001 stays a decimal, so the limit
              // lies between these two values.
              EXPECT_TRUE(CasIsZero(CasDecimalZeroToInt(CasDecimalLeaf(Scaled(99, -8)))));
              EXPECT_EQ(CasDecimalZeroToInt(CasDecimalLeaf(Scaled(1, -6)))->op, kOpDecimal);
              // The result is rounded down, not towards zero: -2.5 gives -3 and 7/2 gives 3. For
              // 3+4i the real part is taken; the absolute value would be 5.
              EXPECT_NEAR(ValueOf(CasApproxToNumber(Dec("-2.5"))), -3.0L, 1e-15L);
              EXPECT_NEAR(ValueOf(CasApproxToNumber(Frac(7, 2))), 3.0L, 1e-15L);
              EXPECT_NEAR(ValueOf(CasApproxToNumber(Cx(Int(3), Int(4)))), 3.0L, 1e-15L);
            }),
            0);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

class AngleTest : public StoreEngineTest {};

TEST_F(AngleTest, DegreesAndGradsScaleIntoRadians) {
  // The angle unit is a shared setting that the body changes several times, so the old one is put
  // back afterwards.
  const int saved = CasGetAngleUnit();
  ASSERT_EQ(Run([] {
              // Unit 0 is degrees: 180 becomes pi, and the 90 inside the sine becomes 1/2 times
              // pi. An error node, even one standing for true, is a wrong type and not an angle.
              CasSetAngleUnit(0);
              EXPECT_EQ(CasAngleToRadians(Int(180))->op, kOpPi);
              ExprNode* sine = CasConvertTrigArgs(CasMakeUnary(kOpSin, Int(90)));
              EXPECT_EQ(Printed(CasFirst(sine)), std::string("1/2\xEE\x92\xEE\x04"));
              EXPECT_TRUE(CasIsErrorCode(CasAngleToRadians(CasMakeError(kCasTrue)), kCasWrongType));
              // Converting the argument, evaluating and converting back must cancel out. A factor
              // left over would show as something other than sin(x).
              ExprNode* back = CasConvertTrigResults(CasEval(CasConvertTrigArgs(CasMakeUnary(kOpSin, N("x")))));
              EXPECT_EQ(Printed(back), "sin(x)");
              // Unit 2 is grads, where 200 make a half turn.
              CasSetAngleUnit(2);
              EXPECT_EQ(CasAngleToRadians(Int(200))->op, kOpPi);
              CasSetAngleUnit(1);
              // Eight bytes hold seven characters and the final zero, so "abc+defgh" is cut to
              // "abc+def" and does not overrun. The call also frees the tree and clears the
              // pointer.
              static char small[8];
              ExprNode* t = Bin(kOpSum, N("abc"), N("defgh"));
              CasFormatAndFree(&t, small, sizeof small);
              EXPECT_EQ(t, nullptr);
              EXPECT_STREQ(small, "abc+def");
            }),
            0);
  CasSetAngleUnit(saved);
}

}}  // namespace
