// Temporary names and the polynomial test the solver and factor share.
#include <gtest/gtest.h>

#include <cstring>

#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_ops.h"
#include "poly_fixture.h"

using TempNameTest = PolyTest;

// Each number becomes two underscores followed by its decimal text, minus sign included.
TEST_F(TempNameTest, NamesAreUnderscoresAndDigits) {
  struct Case {
    int n;
    const char* text;
  } cases[] = {{0, "__0"}, {30, "__30"}, {100, "__100"}, {-5, "__-5"}, {-32768, "__-32768"}, {32767, "__32767"}};
  for (const Case& c : cases) {
    ExprNode* t = CasTempName(c.n);
    // The ninth byte stays zero, so even "__-32768", which fills all eight copied bytes, ends as a
    // C string.
    char name[9] = {};
    std::memcpy(name, CasLeafName(t), 8);
    EXPECT_STREQ(name, c.text);
    EXPECT_EQ(t->op, kOpName);
    CasFreeTree(t);
  }
}

// Only k counts: sin(x) may stand as a coefficient, and y^2+3 passes with no k at all, while k in
// a denominator, exponent, root or function argument fails.
TEST_F(TempNameTest, PolynomialInOneName) {
  struct Case {
    const char* e;
    bool polynomial;
  } cases[] = {
      {"x^3+k*x", true},   {"k^2+sin(x)*k", true}, {"y^2+3", true},  {"5", true},
      {"1/k", false},      {"2^k", false},        {"√(k)", false}, {"sin(k)", false},
      {"(k+1)^3*x", true}, {"k^(-2)+k", false},
  };
  ExprNode* k = Parse("k");
  for (const Case& c : cases) {
    ExprNode* e = Parse(c.e);
    EXPECT_EQ(CasIsPolynomialInVar(e, k), c.polynomial) << c.e;
    CasFreeTree(e);
  }
  CasFreeTree(k);
}
