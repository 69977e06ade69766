// The argument kinds that cannot stand as an algebraic factor.
#include <gtest/gtest.h>

#include "cas/calculus/functions/arg_kinds.h"
#include "poly_fixture.h"

using ArgKindsTest = PolyTest;

// Strings, lists, matrices, relations and logic operators count as non-algebraic, even one level
// down as in 2*(x or y). Functions and powers of a name do not. The parsed tree is freed by the
// test.
TEST_F(ArgKindsTest, NonAlgebraicArguments) {
  struct Case {
    const char* text;
    bool nonAlgebraic;
  } cases[] = {
      {"\"a\"", true},     {"{1,2}", true},       {"[[1,2]]", true}, {"x=1", true}, {"x<2", true},
      {"x and y", true},   {"2*(x or y)", true},  {"not(x)", true},     {"x+1", false}, {"3", false},
      {"sin(x)", false},   {"x^2", false},
  };
  for (const Case& c : cases) {
    ExprNode* t = Parse(c.text);
    EXPECT_EQ(CasIsNonAlgebraicArg(t), c.nonAlgebraic) << c.text;
    CasFreeTree(t);
  }
}
