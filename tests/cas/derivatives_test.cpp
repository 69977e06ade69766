// The differentiation engine and the delta rules at the level of the functions.
#include <gtest/gtest.h>

#include "cas/calculus/derivatives/delta_heaviside.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/core/cas_ops.h"
#include "poly_fixture.h"

namespace {

using DerivativesTest = PolyTest;

TEST_F(DerivativesTest, PolynomialsAndConstants) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              const struct {
                const char* in;
                const char* out;
              } kCases[] = {{"x", "1"}, {"y", "0"}, {"x^3", "3·x^2"}, {"5", "0"}};
              for (const auto& c : kCases) {
                ExprNode* d = CasDifferentiate(Eval(c.in), x);
                EXPECT_EQ(Show(d), c.out) << c.in;
                CasFreeTree(d);
              }
              CasFreeTree(x);
            }),
            0);
}

TEST_F(DerivativesTest, DeltaIntegrationGivesUpWithTheIntegrand) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              bool done = true;
              ExprNode* e = CasIntegrateDeltaProduct(Eval("x^2*y"), x, &done);
              EXPECT_FALSE(done);
              EXPECT_EQ(Show(e), "x^2·y");
              CasFreeTree(e);
              EXPECT_TRUE(CasAllDeltaArgsLinear(x, x));
              CasFreeTree(x);
            }),
            0);
}

}  // namespace
