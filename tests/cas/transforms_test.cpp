// The transforms at the level of their functions: the temporary variable, the
// return to the user's variable, the names in use after every command, and
// random transformable sums checked against their transforms computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdio>
#include <random>
#include <string>

#include "cas/calculus/transforms/fourier.h"
#include "cas/calculus/transforms/inv_laplace.h"
#include "cas/calculus/transforms/laplace.h"
#include "cas/calculus/transforms/transform_shared.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "command_text_util.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs the transform helpers and the commands built on them, and compares the results as shown
// text or as decimal numbers. Text comparison suits results with one fixed form. The random and
// round-trip tests write a command as text, evaluate it to a tree and hand that tree to ValueAt,
// which puts a number in for the variable, so that two different forms of one function still
// agree. Complex mode is shared engine state: SetUp turns it off after the base setup, and tests
// that need it switch it on themselves. Trees are freed by hand, so the tests depend on which
// calls take over their arguments.
class TransformsTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    CasSetComplexAllowed(0);
  }

  // The name is free in the table of names in use.
  bool NameFree(const char* text) {
    ExprNode* name = CasNameNode(text);
    // CasLockVarName gives null when it takes the name and a node when it refuses. On success the
    // probe has to undo its own lock, or asking whether a name is free would leave it in use; on
    // refusal there are just two trees to free.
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
    // Stays false when the guarded work ends in an error or the result is not a decimal leaf, so
    // callers must test the return value before they read *out.
    bool ok = false;
    CasGuarded([&] {
      char text[64];
      // Seventeen significant digits are enough to tell any two doubles apart, so the text does
      // not blur v.
      std::snprintf(text, sizeof text, "%.17g", v);
      DecimalNumber d;
      BcdFromText(command_text::Hh(text).c_str(), &d);
      ExprNode* value = CasDecimalLeaf(d);
      ExprNode* name = CasNameNode(x);
      // The substitution and the evaluation work on this copy, which leaves the borrowed t usable
      // for the next sample point.
      ExprNode* s = CasCopyTree(t);
      CasSubstitute(&s, name, value, true);
      CasFreeTree(value);
      CasFreeTree(name);
      // The trees passed in have already been evaluated. Their marks are cleared so that CasEval
      // works through the tree again with the number in place instead of taking marked nodes as
      // finished.
      CasClearEvaluated(s);
      s = CasApprox(CasEval(s));
      if (s->op == kOpDecimal) {
        DecimalDigits digits;
        const DecimalNumber r = CasLeafDecimal(s);
        if (BcdUnpackDigits(&r, &digits) == 0) {
          // The first 15 digits are read as one whole number and then scaled, the exponent
          // belonging to the first digit. For 2.5 the digits 2, 5, 0, ... give 250000000000000,
          // and with exponent 0 the factor 10^-14 turns that into 2.5.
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

// Found by fuzzing: marking the names of a transformed expression walked it without a depth
// budget, and a stored expression nested deeper than the fuzz build's stack overflowed it. A
// nesting beyond the engine's depth limit ends in its own error.
TEST_F(TransformsTest, MarkingTheNamesOfAnExpressionHasADepthBudget) {
  constexpr int kOpSine = 21;
  int code = 0;
  // One depth well inside the limit and one beyond it: the first must end with code 0, the second
  // with kCasMemory rather than a stack overflow.
  for (int depth : {100, kCasMaxTreeDepth + 500}) {
    code = CasGuarded([&] {
      ExprNode* t = CasNameNode("x");
      for (int k = 0; k < depth; ++k) t = CasMakeUnary(kOpSine, t);
      CasFreeTree(CasTransformAssume(t, nullptr, nullptr));
    });
    EXPECT_EQ(code, depth < kCasMaxTreeDepth ? 0 : kCasMemory) << depth;
  }
}

// The temporary is the prefix with the lowest number whose name does not occur in the expression:
// with LAPLARG0 and LAPLARG1 both present, the next one is LAPLARG2.
TEST_F(TransformsTest, TemporaryNameSkipsNamesTheExpressionHolds) {
  struct Case {
    const char* expression;
    const char* name;
  } cases[] = {{"t", "LAPLARG0"}, {"LAPLARG0*t", "LAPLARG1"}, {"LAPLARG0+LAPLARG1*t", "LAPLARG2"}};
  for (const Case& c : cases) {
    ExprNode* e = Parse(c.expression);
    // The variable passed last is handed over to the call, while e stays with the test and is
    // freed below.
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
  // The result differentiates with respect to the temporary itself. Putting 2 in its place would
  // leave a derivative with respect to a number, so the command is expected back instead, marked
  // as evaluated.
  ExprNode* result = Parse("diff(g(LAPLARG0),LAPLARG0)");
  ExprNode* temp = Parse("LAPLARG0");
  // The result, the variable and the command are handed over here. temp is borrowed: it serves the
  // second call too and is freed at the end.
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
  for (const char* text :
       {"laplace(t,t,s)", "laplace(Lp,t,s)", "laplace(1/t,t,s)", "laplace(y''+y=1,t,y,s)", "laplace({1,t},t,s)",
        "laplace(t,t,2)", "invLaplace(1/(s^2+1),s,t)", "invLaplace(ln(s),s,t)", "invLaplace(1/(s^2+1)^40000,s,t)",
        "fourier(\\xEE\\x02^(-t^2),t,w,1)", "fourier(g(t),t,w,1)", "invFourier(1/(w^2+1),w,t,2)",
        "fourier(f,t,w,7)"}) {
    // Several of these commands cannot be transformed or end in an error. The guard keeps an error
    // from ending the test, and its code is ignored because the names must be free again whichever
    // way the command ended.
    CasGuarded([&] { CasFreeTree(Eval(text)); });
    for (const char* name : {"Lp", "LAPLARG0", "FOURARG0"}) EXPECT_TRUE(NameFree(name)) << text << ": " << name;
  }
}

// The three cases agree with T^(k-1)/((m-k)!·(k-1)!) for power k of a pole of order m. For k = 2
// and m = 3 that is T/(1!·1!), which is T. The tree T is borrowed by the calls and freed once at
// the end.
TEST_F(TransformsTest, ResidueCoefficients) {
  ExprNode* T = Parse("T");
  ExprNode* r = CasResidueCoeff(T, 1, 1);
  EXPECT_EQ(Show(r), "1");
  CasFreeTree(r);
  r = CasEval(CasResidueCoeff(T, 2, 3));
  EXPECT_EQ(Show(r), "T");
  CasFreeTree(r);
  // T^2/(0!·2!) for the highest power of a triple pole.
  r = CasEval(CasResidueCoeff(T, 3, 3));
  EXPECT_EQ(Show(r), "T^2/2");
  CasFreeTree(r);
  CasFreeTree(T);
}

// invLaplace switches complex mode on for its quadratic denominators and puts
// Real mode back, also when an error raised inside ends the calculation.
TEST_F(TransformsTest, ComplexModeIsRestored) {
  EXPECT_EQ(EvalShow("invLaplace(1/(s^2+1),s,t)"), "sin(t)");
  EXPECT_EQ(CasGetComplexAllowed(), 0);
  // The large exponent makes the command raise error 16 after the first, successful command has
  // shown the normal path. The guard catches it, so the mode can be read afterwards.
  const int code = CasGuarded([&] { CasFreeTree(Eval("invLaplace(1/(s^2+1)^40000,s,t)")); });
  EXPECT_EQ(code, 16);
  EXPECT_EQ(CasGetComplexAllowed(), 0);
}

TEST_F(TransformsTest, FactorQuadraticListsTheLeadingCoefficientAndTwoFactors) {
  ExprNode* s = Parse("s");
  struct Case {
    const char* quadratic;
    // The leading coefficient is listed when it is not 1: 2·(s+1)·(s+1/2) gives 2*s^2+3*s+1, while
    // s^2+3*s+2 yields just its two factors.
    const char* factors;
  } cases[] = {{"s^2+3*s+2", "{s+2,s+1}"}, {"2*s^2+3*s+1", "{2,s+1,s+1/2}"}, {"s^2+1", "{s+ⅈ,s-ⅈ}"}};
  // s^2+1 has no real factors, so the last case needs complex mode. SetUp turns it off again
  // before the next test.
  CasSetComplexAllowed(1);
  for (const Case& c : cases) {
    ExprNode* q = Eval(c.quadratic);
    ExprNode* list = CasFactorQuadratic(q, s);
    ASSERT_NE(list, nullptr) << c.quadratic;
    EXPECT_EQ(Show(CasEval(CasCopyTree(list))), c.factors) << c.quadratic;
    CasFreeTree(list);
    CasFreeTree(q);
  }
  // A polynomial of another degree is answered with null rather than with a partial list.
  ExprNode* cubic = Eval("s^3+1");
  EXPECT_EQ(CasFactorQuadratic(cubic, s), nullptr);
  CasFreeTree(cubic);
  CasFreeTree(s);
}

// For conventions 0 to 3 the product of the two factors is 1/(2·π): in convention 0 both are
// 1/sqrt(2·π), shown in rationalised form. In convention 4 both are 1. The third call has to agree
// with the forward factor.
TEST_F(TransformsTest, ConventionConstants) {
  // forward factor, inverse factor for conventions 0 to 4.
  const char* forward[] = {"2^(1/2)/(2·π^(1/2))", "1", "1", "1/(2·π)", "1"};
  const char* inverse[] = {"2^(1/2)/(2·π^(1/2))", "1/(2·π)", "1/(2·π)", "1", "1"};
  for (int n = 0; n <= 4; ++n) {
    ExprNode* f = CasFourierNorm(n, 0);
    ExprNode* i = CasFourierNorm(n, 1);
    ExprNode* g = CasFourierNormFactorPow(n, 0);
    EXPECT_EQ(Show(f), forward[n]) << n;
    EXPECT_EQ(Show(i), inverse[n]) << n;
    EXPECT_EQ(Show(g), forward[n]) << n;
    for (ExprNode* x : {f, i, g}) CasFreeTree(x);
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
  // A fixed seed repeats the same draws on each run with the same standard library, and the
  // failure messages carry the text of the sum.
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
      // c is at least 1, so the terms can be joined with a plain plus sign; negative numbers occur
      // inside parentheses alone.
      const int c = coeff(random), k = power(random);
      int a = small(random);
      char term[96];
      switch (kind(random)) {
        case 0:
          std::snprintf(term, sizeof term, "%d*t^%d", c, k);
          // The images capture by value because c, k and a end with this pass of the loop, while
          // the images are called after the sum is complete.
          images.push_back([=](double s) { return c * fact(k) / std::pow(s, k + 1); });
          break;
        case 1:
          std::snprintf(term, sizeof term, "%d*\xEE\x02^(%d*t)", c, a);
          images.push_back([=](double s) { return c / (s - a); });
          break;
        case 2:
          // sin(0*t) would be the zero function and test nothing. The change comes before the
          // capture below, so the text and the image use the same a.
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
          // With c = 2, k = 1 and a = 3 the image at s = 7 is 2·1!/4^2 = 0.125.
          images.push_back([=](double s) { return c * fact(k) / std::pow(s - a, k + 1); });
      }
      text += (j ? "+" : "") + std::string(term);
    }
    ExprNode* r = Eval("laplace(" + text + ",t,s)");
    // The points lie above the largest a, which is 3, so s - a is at least 4 and no image is
    // sampled at or near a pole.
    for (double s : {7.0, 9.0, 11.0}) {
      double want = 0, got = 0;
      for (const auto& image : images) want += image(s);
      ASSERT_TRUE(ValueAt(r, "s", s, &got)) << text << " → " << Show(r);
      // The tolerance is relative for values above 1 and absolute below, so small images are not
      // held to more digits than the sum can give.
      EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << text << " at s = " << s << " → " << Show(r);
    }
    CasFreeTree(r);
  }
}

// The same random sums back through invLaplace: f again at five times t > 0.
TEST_F(TransformsTest, InverseOfTheTransformGivesTheFunctionBack) {
  std::mt19937 random(6301);
  std::uniform_int_distribution<int> kind(0, 4), small(-3, 3), power(0, 3), coeff(1, 5);
  // Times start at 0.1 because the one-sided transform does not see f at negative t.
  std::uniform_real_distribution<double> when(0.1, 3.0);
  for (int round = 0; round < 15; ++round) {
    std::string text;
    const int terms = 1 + round % 3;
    for (int j = 0; j < terms; ++j) {
      const int c = coeff(random), k = power(random);
      int a = small(random);
      char term[96];
      switch (kind(random)) {
        case 0: std::snprintf(term, sizeof term, "%d*t^%d", c, k); break;
        case 1: std::snprintf(term, sizeof term, "%d*\xEE\x02^(%d*t)", c, a); break;
        case 2:
          // As above, a zero frequency would make the term vanish.
          if (a == 0) a = 2;
          std::snprintf(term, sizeof term, "%d*sin(%d*t)", c, a);
          break;
        case 3: std::snprintf(term, sizeof term, "%d*cos(%d*t)", c, a); break;
        default: std::snprintf(term, sizeof term, "%d*t^%d*\xEE\x02^(%d*t)", c, k, a);
      }
      text += (j ? "+" : "") + std::string(term);
    }
    ExprNode* f = Eval(text);
    // The round trip may return f written in another form, so both trees are compared by value at
    // the same t.
    ExprNode* back = Eval("invLaplace(laplace(" + text + ",t,s),s,t)");
    for (int p = 0; p < 5; ++p) {
      const double t = when(random);
      double want = 0, got = 0;
      ASSERT_TRUE(ValueAt(f, "t", t, &want)) << text;
      ASSERT_TRUE(ValueAt(back, "t", t, &got)) << text << " → " << Show(back);
      EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << text << " at t = " << t << " → " << Show(back);
    }
    CasFreeTree(f);
    CasFreeTree(back);
  }
}

// Rational images with planted real and complex conjugate poles of orders up
// to 3 and a numerator of lower degree: laplace(invLaplace(F)) is F again.
TEST_F(TransformsTest, TransformOfTheInverseGivesTheImageBack) {
  std::mt19937 random(6302);
  std::uniform_int_distribution<int> small(-3, 3), order(1, 3), shape(0, 2);
  for (int round = 0; round < 10; ++round) {
    std::string den;
    int degree = 0;
    for (int j = 0; j < 1 + round % 2; ++j) {
      const int r = small(random), m = order(random);
      char factor[64];
      // A conjugate pair of order m adds 2·m to the degree and is taken while the total stays
      // within 4. A pair therefore has order 2 at most, and a pair that does not fit becomes a
      // real pole.
      if (shape(random) == 0 && degree + 2 * m <= 4) {
        // The added constant is between 1 and 4, so the roots are never real: r = 2 with constant
        // 4 gives the poles 2 + 2i and 2 - 2i.
        std::snprintf(factor, sizeof factor, "((s-%d)^2+%d)^%d", r, 1 + std::abs(small(random)), m);
        degree += 2 * m;
      } else {
        std::snprintf(factor, sizeof factor, "(s-%d)^%d", r, m);
        degree += m;
      }
      den += (j ? "*" : "") + std::string(factor);
    }
    std::string num = std::to_string(1 + std::abs(small(random)));
    // The highest power is degree - 1, which keeps the fraction proper, and the coefficients run
    // from 1 to 7, so no power drops out. For degree 3 a numerator can be 2+5*s^1+1*s^2.
    for (int k = 1; k < degree; ++k) num += "+" + std::to_string(small(random) + 4) + "*s^" + std::to_string(k);
    const std::string F = "(" + num + ")/(" + den + ")";
    ExprNode* image = Eval(F);
    ExprNode* back = Eval("laplace(invLaplace(" + F + ",s,t),t,s)");
    // The planted poles have real parts of at most 3, so these points keep clear of them.
    for (double s : {7.5, 9.25, 12.0}) {
      double want = 0, got = 0;
      ASSERT_TRUE(ValueAt(image, "s", s, &want)) << F;
      ASSERT_TRUE(ValueAt(back, "s", s, &got)) << F << " → " << Show(back);
      EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << F << " at s = " << s << " → " << Show(back);
    }
    CasFreeTree(image);
    CasFreeTree(back);
  }
}

// The pairs of the table under each convention: invFourier(fourier(f)) is f.
TEST_F(TransformsTest, FourierPairsRoundTripUnderEveryConvention) {
  // The exact transforms can hold the imaginary unit, even where f is real and the round trip ends
  // in real values.
  CasSetComplexAllowed(1);
  std::mt19937 random(6303);
  std::uniform_real_distribution<double> when(0.2, 2.5);
  const char* pairs[] = {"\xEE\x02^(-t^2)", "\xEE\x02^(-2*abs(t))", "\xEE\x02^(-t)*heaviside(t)", "1/(t^2+4)"};
  for (const char* f : pairs) {
    ExprNode* original = Eval(f);
    for (int n = 0; n <= 4; ++n) {
      const std::string text =
          "invFourier(fourier(" + std::string(f) + ",t,w," + std::to_string(n) + "),w,t," + std::to_string(n) + ")";
      ExprNode* back = Eval(text);
      for (int p = 0; p < 5; ++p) {
        // The sign alternates to cover both sides of zero. Since when starts at 0.2, t keeps away
        // from 0, where the heaviside factor jumps.
        const double t = (p % 2 ? -1 : 1) * when(random);
        double want = 0, got = 0;
        ASSERT_TRUE(ValueAt(original, "t", t, &want)) << f;
        ASSERT_TRUE(ValueAt(back, "t", t, &got)) << text << " → " << Show(back);
        EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << text << " at t = " << t << " → " << Show(back);
      }
      CasFreeTree(back);
    }
    CasFreeTree(original);
  }
}

}}  // namespace
