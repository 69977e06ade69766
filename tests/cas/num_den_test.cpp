// The numerator and denominator split at the level of the functions.
#include "cas/calculus/derivatives/num_den.h"

#include <gtest/gtest.h>

#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_arith.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using NumDenTest = PolyTest;

// Each row is evaluated, split, and both halves are compared as printed text. The split works on
// the whole expression, not just on its top node: 1/2+1/3·ⅈ is brought over one denominator,
// 3/6+2/6·ⅈ, which gives 3+2·ⅈ over 6.
TEST_F(NumDenTest, SplitTable) {
  const struct {
    const char* in;
    const char* num;
    const char* den;
  } kCases[] = {
      {"3/4", "3", "4"},
      {"x^-2", "1", "x^2"},
      {"x^(-1)", "1", "x"},
      {"2*x*y^-1", "2·x", "y"},
      {"x^(-a)", "1", "x^a"},
      {"1/2+1/3*ⅈ", "3+2·ⅈ", "6"},
      {"3/4+ⅈ", "3+4·ⅈ", "4"},
      {"abs(x)^-1", "1", "abs(x)"},
      {"sin(x)", "sin(x)", "1"},
      {"x/(y*z^2)", "x", "y·z^2"},
      {"(x+1)^(-3)*(x-1)", "x-1", "(x+1)^3"},
  };
  CasSetComplexFormat(2);
  ASSERT_EQ(Run([&] {
              for (const auto& c : kCases) {
                ExprNode* n = nullptr;
                ExprNode* d = nullptr;
                CasSplitNumDen(Eval(c.in), &n, &d);
                EXPECT_EQ(Show(n), c.num) << c.in;
                EXPECT_EQ(Show(d), c.den) << c.in;
              }
              ExprNode* n = nullptr;
              ExprNode* d = nullptr;
              // With no expression the numerator stays null while the denominator is still a 1, so
              // a caller must test the numerator before using it.
              CasSplitNumDen(nullptr, &n, &d);
              EXPECT_EQ(n, nullptr);
              EXPECT_EQ(Show(d), "1");
            }),
            0);
}

TEST_F(NumDenTest, OddPowersOfAbsAreRewrittenBeforeTheSplit) {
  ASSERT_EQ(Run([&] {
              ExprNode* n = nullptr;
              ExprNode* d = nullptr;
              // For real x, abs(x)^3 equals x^2·abs(x), and that product is the expected
              // numerator. With exponent -3 the same product moves below the line and leaves 1
              // above.
              CasSplitNumDen(CasMakePowerNode(Eval("abs(x)"), CasIntegerFromByte(3)), &n, &d);
              EXPECT_EQ(Show(n), "x^2·abs(x)");
              EXPECT_EQ(Show(d), "1");
              CasSplitNumDen(CasMakePowerNode(Eval("abs(x)"), CasIntegerFromInt(-3)), &n, &d);
              EXPECT_EQ(Show(n), "1");
              EXPECT_EQ(Show(d), "x^2·abs(x)");
            }),
            0);
}

TEST_F(NumDenTest, ExponentsLookNegativeByFirstFactorOrLastTerm) {
  CasSetComplexFormat(2);
  ASSERT_EQ(Run([&] {
              // Both sums have the value -1, so the differing answers show that the test looks at
              // the position of the negative term and not at the value.
              ExprNode* lastNegative = CasMakeBinaryPlain(kOpSum, CasIntegerFromInt(2), CasIntegerFromInt(-3));
              ExprNode* lastPositive = CasMakeBinaryPlain(kOpSum, CasIntegerFromInt(-3), CasIntegerFromInt(2));
              ExprNode* product = CasMakeBinaryPlain(kOpProduct, CasIntegerFromInt(-1), CasNameNode("a"));
              EXPECT_TRUE(CasExponentLooksNegative(lastNegative));
              EXPECT_FALSE(CasExponentLooksNegative(lastPositive));
              EXPECT_TRUE(CasExponentLooksNegative(product));
              ExprNode* imaginary = Eval("-2*ⅈ");
              EXPECT_TRUE(CasExponentLooksNegative(imaginary));
              // A bare name has no sign to see and so counts as not negative.
              ExprNode* name = CasNameX();
              EXPECT_FALSE(CasExponentLooksNegative(name));
            }),
            0);
}

TEST_F(NumDenTest, ProductsSplitAndThePowerFormSplitsItsBase) {
  ASSERT_EQ(Run([&] {
              ExprNode* n = nullptr;
              ExprNode* d = nullptr;
              CasSplitPowerNumDen(CasMakePowerNode(Eval("x/y"), CasIntegerFromByte(2)), &n, &d);
              EXPECT_EQ(Show(n), "x^2");
              EXPECT_EQ(Show(d), "y^2");
              // Unlike CasSplitNumDen, which hands back a null numerator for a null expression,
              // the deep form gives 0 over 1.
              CasSplitNumDenDeep(nullptr, &n, &d);
              EXPECT_EQ(Show(n), "0");
              EXPECT_EQ(Show(d), "1");
              EXPECT_EQ(Show(CasProductOverDenominator(Eval("2*x*y^-1"))), "2·x/y");
            }),
            0);
}

}}  // namespace
