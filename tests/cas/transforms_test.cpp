// The transforms at the level of their functions: the temporary variable, the
// return to the user's variable, the names in use after every command, and
// random transformable sums checked against their transforms computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdio>
#include <random>
#include <string>

#include "cas/calculus/transforms/laplace.h"
#include "cas/calculus/transforms/transform_shared.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "command_text_util.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "poly_fixture.h"

namespace {

class TransformsTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    CasSetComplexAllowed(0);
  }

  // The name is free in the table of names in use.
  bool NameFree(const char* text) {
    ExprNode* name = CasNameNode(text);
    if (ExprNode* refused = CasLockVarName(name)) {
      CasFreeTree(refused);
      CasFreeTree(name);
      return false;
    }
    CasUnlockAndFree(name);
    return true;
  }

  // The decimal value of t (borrowed) with the name x at v.
  bool ValueAt(const ExprNode* t, const char* x, double v, double* out) {
    bool ok = false;
    CasGuarded([&] {
      char text[64];
      std::snprintf(text, sizeof text, "%.17g", v);
      DecimalNumber d;
      BcdFromText(command_text::Hh(text).c_str(), &d);
      ExprNode* value = CasDecimalLeaf(d);
      ExprNode* name = CasNameNode(x);
      ExprNode* s = CasCopyTree(t);
      CasSubstitute(&s, name, value, true);
      CasFreeTree(value);
      CasFreeTree(name);
      CasClearEvaluated(s);
      s = CasApprox(CasEval(s));
      if (s->op == kOpDecimal) {
        DecimalDigits digits;
        const DecimalNumber r = CasLeafDecimal(s);
        if (BcdUnpackDigits(&r, &digits) == 0) {
          double w = 0;
          for (int i = 0; i < 15; ++i) w = w * 10 + digits.digits[i];
          w *= std::pow(10.0, digits.exponent - 14);
          *out = digits.negative ? -w : w;
          ok = std::isfinite(*out);
        }
      }
      CasFreeTree(s);
    });
    return ok;
  }
};

TEST_F(TransformsTest, TemporaryNameSkipsNamesTheExpressionHolds) {
  struct Case {
    const char* expression;
    const char* name;
  } cases[] = {{"t", "LAPLARG0"}, {"LAPLARG0*t", "LAPLARG1"}, {"LAPLARG0+LAPLARG1*t", "LAPLARG2"}};
  for (const Case& c : cases) {
    ExprNode* e = Parse(c.expression);
    ExprNode* v = CasTransformTempName("LAPLARG", e, Parse("s"));
    EXPECT_EQ(Show(v), c.name) << c.expression;
    CasFreeTree(v);
    CasFreeTree(e);
  }
  // A numeric variable is used as it is.
  ExprNode* e = Parse("t");
  ExprNode* v = CasTransformTempName("FOURARG", e, Eval("2"));
  EXPECT_EQ(Show(v), "2");
  CasFreeTree(v);
  CasFreeTree(e);
}

TEST_F(TransformsTest, FinishKeepsTheCommandForANumericVariableAndADerivative) {
  ExprNode* t = Parse("t");
  ExprNode* two = Eval("2");
  ExprNode* s = Parse("s");
  ExprNode* command = CasLaplaceUneval(Parse("t"), t, two);
  ExprNode* result = Parse("diff(g(LAPLARG0),LAPLARG0)");
  ExprNode* temp = Parse("LAPLARG0");
  ExprNode* r = CasTransformFinish(result, temp, Eval("2"), command);
  EXPECT_EQ(r->op, 219);
  EXPECT_TRUE(r->flags & kNodeEvaluated);
  CasFreeTree(r);
  // With a name the temporary is replaced and the result evaluated.
  r = CasTransformFinish(Parse("2*LAPLARG0"), temp, Parse("s"), CasLaplaceUneval(Parse("t"), t, s));
  EXPECT_EQ(Show(r), "2·s");
  for (ExprNode* n : {r, temp, t, two, s}) CasFreeTree(n);
}

TEST_F(TransformsTest, NamesAreReleasedOnEveryPath) {
  for (const char* text : {"laplace(t,t,s)", "laplace(Lp,t,s)", "laplace(1/t,t,s)", "laplace(y''+y=1,t,y,s)",
                           "laplace({1,t},t,s)", "laplace(t,t,2)"}) {
    CasFreeTree(Eval(text));
    EXPECT_TRUE(NameFree("Lp")) << text;
    EXPECT_TRUE(NameFree("LAPLARG0")) << text;
  }
}

TEST_F(TransformsTest, LeastGamma) {
  EXPECT_EQ(EvalShow("gamma(5)"), "24");
  EXPECT_EQ(EvalShow("gamma(1/2)"), "π^(1/2)");
  EXPECT_EQ(EvalShow("gamma(x)"), "gamma(x)");
}

// Sums of c·t^k, c·e^(a·t), c·sin(b·t), c·cos(b·t) and c·t^k·e^(a·t) with
// small integers: the transform at s = 7, 9 and 11 against the sum of the
// known images computed here.
TEST_F(TransformsTest, RandomSumsAgreeWithTheirImages) {
  std::mt19937 random(63);
  std::uniform_int_distribution<int> kind(0, 4), small(-3, 3), power(0, 3), coeff(1, 5);
  auto fact = [](int k) {
    double f = 1;
    for (int i = 2; i <= k; ++i) f *= i;
    return f;
  };
  for (int round = 0; round < 25; ++round) {
    std::string text;
    std::vector<std::function<double(double)>> images;
    const int terms = 1 + round % 3;
    for (int j = 0; j < terms; ++j) {
      const int c = coeff(random), k = power(random);
      int a = small(random);
      char term[96];
      switch (kind(random)) {
        case 0:
          std::snprintf(term, sizeof term, "%d*t^%d", c, k);
          images.push_back([=](double s) { return c * fact(k) / std::pow(s, k + 1); });
          break;
        case 1:
          std::snprintf(term, sizeof term, "%d*\xEE\x02^(%d*t)", c, a);
          images.push_back([=](double s) { return c / (s - a); });
          break;
        case 2:
          if (a == 0) a = 2;
          std::snprintf(term, sizeof term, "%d*sin(%d*t)", c, a);
          images.push_back([=](double s) { return c * a / (s * s + a * a); });
          break;
        case 3:
          std::snprintf(term, sizeof term, "%d*cos(%d*t)", c, a);
          images.push_back([=](double s) { return c * s / (s * s + a * a); });
          break;
        default:
          std::snprintf(term, sizeof term, "%d*t^%d*\xEE\x02^(%d*t)", c, k, a);
          images.push_back([=](double s) { return c * fact(k) / std::pow(s - a, k + 1); });
      }
      text += (j ? "+" : "") + std::string(term);
    }
    ExprNode* r = Eval("laplace(" + text + ",t,s)");
    for (double s : {7.0, 9.0, 11.0}) {
      double want = 0, got = 0;
      for (const auto& image : images) want += image(s);
      ASSERT_TRUE(ValueAt(r, "s", s, &got)) << text << " → " << Show(r);
      EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << text << " at s = " << s << " → " << Show(r);
    }
    CasFreeTree(r);
  }
}

}  // namespace
