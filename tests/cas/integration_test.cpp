// The integration core at the level of its functions: the leftover contract
// over the example integrands and random integrands of the families the core
// integrates, the refusal test, the engine state after every integral (an
// engine error included), and the step budget.
//
// Each antiderivative is differentiated twice: by the engine (simplified,
// within 1E-9) and numerically (a fourth-order central difference of its
// decimal values, within 1E-6), so a fault of the differentiation engine
// cannot hide one of the integrator; the example tables check printed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integral_command.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_table.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/integration/by_parts.h"
#include "cas/calculus/integration/kernel_polynomials.h"
#include "cas/calculus/integration/power_rules.h"
#include "cas/calculus/integration/rational_parts.h"
#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/integration/substitution.h"
#include "cas/core/tree_order.h"
#include "cas/core/variables.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/tree_search.h"
#include "command_text_util.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class IntegrationTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    CasSetComplexAllowed(0);  // Real mode, as the tables run
  }

  // The decimal value of t (borrowed) at x = v, or false where it has none.
  bool ValueAt(const ExprNode* t, const ExprNode* x, double v, double* out) {
    bool ok = false;
    const int depth = CasTryDepth();
    const int code = CasGuarded([&] {
      ExprNode* s = CopyWithValue(t, x, v);
      // A second name holds a fixed value.
      DecimalNumber d;
      ExprNode* y = CasNameY();
      BcdFromText("0.7", &d);
      ExprNode* fixed = CasDecimalLeaf(d);
      CasSubstitute(&s, y, fixed, true);
      CasFreeTree(fixed);
      CasFreeTree(y);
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
      } else if (s->op == kOpInteger && CasIsZero(s)) {
        *out = 0;
        ok = true;
      }
      CasFreeTree(s);
    });
    (void)depth;
    return code == 0 && ok;
  }

  // dF/dx at v by the fourth-order central difference with step h.
  bool Difference(const ExprNode* f, const ExprNode* x, double v, double h, double* out) {
    double p1, m1, p2, m2;
    if (!ValueAt(f, x, v + h, &p1) || !ValueAt(f, x, v - h, &m1) || !ValueAt(f, x, v + 2 * h, &p2) ||
        !ValueAt(f, x, v - 2 * h, &m2))
      return false;
    *out = (8 * (p1 - m1) - (p2 - m2)) / (12 * h);
    return true;
  }
  // dF/dx at v, or false near a pole or a kink (two step sizes disagree).
  bool DerivativeAt(const ExprNode* f, const ExprNode* x, double v, double* out) {
    const double h = 2e-3 * std::max(1.0, std::fabs(v));
    double coarse = 0, fine = 0;
    if (!Difference(f, x, v, h, &coarse) || !Difference(f, x, v, h / 2, &fine)) return false;
    if (std::fabs(coarse - fine) > 1e-8 * std::max(1.0, std::fabs(fine))) return false;
    *out = fine;
    return true;
  }

  // CasIntegrateToPair of the integrand text: dF/dx + R equals the integrand
  // at ten points of [lo, hi] where all are defined (and smooth: the point's
  // neighbours agree); R is 0 when complete is set.
  void CheckContract(const std::string& text, bool complete, double lo = -3, double hi = 3, bool engine = true) {
    SCOPED_TRACE(text);
    ExprNode* x = CasNameX();
    ExprNode* f = nullptr;
    ExprNode* pair = nullptr;
    ASSERT_EQ(Run([&] {
                CasResetSession();  // each integrand is a calculation of its own, with its own step budget
                f = Eval(text);
                pair = CasIntegrateToPair(CasCopyTree(f), CasCopyTree(x));
              }),
              0);
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->op, kOpList);
    const ExprNode* big = CasFirst(pair);
    const ExprNode* rest = CasGetArg(pair, 1);
    if (complete) {
      EXPECT_TRUE(CasIntegrationLeftoverEmpty(rest)) << "leftover " << Show(rest) << " of " << Show(f);
    }
    // The engine's own derivative of the antiderivative, simplified.
    ExprNode* derived = nullptr;
    ASSERT_EQ(Run([&] { derived = CasSimplifyCore(CasDifferentiate(CasCopyTree(big), x)); }), 0);
    if (engine) {
      EXPECT_FALSE(CasContainsOp(derived, kOpDiff)) << "d/dx " << Show(big) << " = " << Show(derived);
    }
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> draw(lo, hi);
    int points = 0;
    for (int attempt = 0; attempt < 200 && points < 10; ++attempt) {
      const double v = draw(random);
      double want = 0, slope = 0, r = 0;
      if (!ValueAt(f, x, v, &want) || std::fabs(want) > 1e8) continue;
      if (!DerivativeAt(big, x, v, &slope)) continue;
      if (!ValueAt(rest, x, v, &r)) continue;
      ++points;
      const double got = slope + r;
      EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want)))
          << "at x = " << v << ": F = " << Show(big) << ", R = " << Show(rest);
      double exact = 0;
      if (!engine) continue;
      if (ValueAt(derived, x, v, &exact)) {
        EXPECT_NEAR(exact + r, want, 1e-9 * std::max(1.0, std::fabs(want)))
            << "at x = " << v << ": d/dx F = " << Show(derived) << ", R = " << Show(rest);
      } else {
        ADD_FAILURE() << "d/dx F = " << Show(derived) << " has no value at x = " << v;
      }
    }
    EXPECT_GE(points, 5) << "too few points where " << Show(f) << " and " << Show(big) << " have values";
    CasFreeTree(derived);
    CasFreeTree(pair);
    CasFreeTree(f);
    CasFreeTree(x);
  }
};

// Every integrand of the example table whose antiderivative the core gives.
TEST_F(IntegrationTest, ExampleIntegrandsKeepTheContract) {
  const char* const kComplete[] = {
      "(3*x+2)^5",      "1/(3*x+2)",         "3*x^2+x^-1",   "2^(3*x+1)",      "cos(3*x)^-2",
      "1/sin(2*x)",     "y",                 "sin(3*x+1)",   "ln(2*x)",        "tan(x)",
      "signum(x)",      "5*cos(x)",          "x*(x^2+1)^5",  "x*(x^2+y)^5",    "x/(x^2+1)",
      "abs(2*x+1)",     "tan\\xED\\xFC(x)",  "cosh(2*x)",    "\\xEE\\x02^(2*x)",
      "3*x*(x^2+1)^5+cos(x)", "(x+1)^(1/2)", "x^(-1/2)",     "sinh(x)+tanh(x)", "log(3*x)",
      "sin(x)*cos(x)",  "(1+\\xEE\\x02^x)^(-1/2)", "(4-\\xEE\\x02^(2*x))^(-1/2)",
  };
  for (const char* text : kComplete) CheckContract(text, true, -3, 3);
  CheckContract("(x/(x+1))^(1/2)", true, 0.2, 5);
  // The engine leaves the derivative of signum unevaluated: numeric check only.
  CheckContract("1/abs(2*x-1)", true, -3, 3, false);
  // Refused or not yet integrable: everything is left over.
  for (const char* text : {"sin(x)/x", "x*tan(x)", "sin(x^2)", "sin(\\xEE\\x02^x)", "ln(sin(x))"})
    CheckContract(text, false, 0.1, 1.4);
}

// Random integrands of the covered families, alone, scaled and summed, and
// mixed with terms the core cannot integrate.
TEST_F(IntegrationTest, RandomIntegrandsKeepTheContract) {
  std::mt19937 random(58);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto coefficient = [&] {
    int p = pick(-5, 5);
    if (p == 0) p = 1;
    const int q = pick(1, 3);
    return q == 1 ? std::to_string(p) : "(" + std::to_string(p) + "/" + std::to_string(q) + ")";
  };
  auto linear = [&] { return coefficient() + "*x+" + coefficient(); };
  const char* const kFunctions[] = {"sin", "cos", "tan", "ln", "sinh", "cosh", "tanh", "tan\\xED\\xFC", "abs"};
  const char* const kExponents[] = {"2", "3", "5", "-1", "-2", "-3", "(1/2)", "(-1/2)", "(1/3)"};
  auto family = [&]() -> std::string {
    switch (pick(0, 4)) {
      case 0: {
        std::string p = coefficient();
        for (int k = 1, n = pick(1, 5); k <= n; ++k) p += "+" + coefficient() + "*x^" + std::to_string(k);
        return p;
      }
      case 1:
        return coefficient() + "*" + kFunctions[pick(0, 8)] + "(" + linear() + ")";
      case 2:
        return "(" + linear() + ")^" + kExponents[pick(0, 8)];
      case 3:
        return coefficient() + "*\\xEE\\x02^(" + linear() + ")";
      default: {
        const int c = pick(1, 4);
        return "x*(x^2+" + std::to_string(c) + ")^" + kExponents[pick(0, 5)];
      }
    }
  };
  for (int i = 0; i < 40; ++i) {
    std::string text = family();
    if (i % 3 == 1) text = coefficient() + "*(" + text + ")+" + family();
    CheckContract(text, true, -2, 2);
  }
  for (int i = 0; i < 8; ++i) CheckContract(family() + "+sin(x^2)", false, -2, 2);
}

// Kernel products and rational functions with planted denominators: the
// antiderivative is complete and differentiates back to the integrand.
TEST_F(IntegrationTest, KernelProductsAndRationalFunctionsKeepTheContract) {
  std::mt19937 random(59);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto nonzero = [&](int lo, int hi) {
    int v = pick(lo, hi);
    return v == 0 ? 1 : v;
  };
  const char* const kKernels[] = {"\\xEE\\x02^", "sin", "cos", "sinh"};
  for (int i = 0; i < 12; ++i) {
    const std::string a = std::to_string(nonzero(-3, 3));
    std::string arg = "(" + a + "*x" + (i % 4 == 0 ? "+" + std::to_string(pick(1, 3)) : "") + ")";
    const std::string text = std::to_string(nonzero(-4, 4)) + "*x^" + std::to_string(pick(1, 4)) + "*" +
                             kKernels[i % 4] + arg;
    CheckContract(text, true, -1.5, 1.5);
  }
  for (int i = 0; i < 6; ++i) {
    const std::string text = "x^" + std::to_string(pick(0, 3)) + "*ln(x)^" + std::to_string(pick(1, 3));
    CheckContract(text, true, 0.2, 3);
  }
  // Inverse-function kernels: the contract only.
  for (const char* text : {"x*tan\\xED\\xFC(x)", "x^2*sin\\xED\\xFC(x)", "(x+1)*tanh\\xED\\xFC(x/2)"})
    CheckContract(text, false, -0.9, 0.9, false);
  for (int i = 0; i < 10; ++i) {
    std::string den;
    const int factors = pick(1, 4);
    for (int k = 0; k < factors; ++k) {
      std::string factor;
      if (pick(0, 1) == 0) {
        factor = "(x+" + std::to_string(pick(-4, 4)) + ")";
      } else {
        const int b = pick(-2, 2);
        factor = "(x^2+" + std::to_string(b) + "*x+" + std::to_string(b * b / 4 + pick(1, 3)) + ")";
      }
      den += (den.empty() ? "" : "*") + factor + "^" + std::to_string(pick(1, factors > 2 ? 1 : 3));
    }
    std::string num = std::to_string(nonzero(-5, 5));
    for (int k = 1, n = pick(0, i % 2 == 0 ? 2 : 7); k <= n; ++k)
      num += "+" + std::to_string(nonzero(-5, 5)) + "*x^" + std::to_string(k);
    CheckContract("(" + num + ")/(" + den + ")", true, -4.5, 4.5);
  }
}

// Denominators with irreducible factors of degree 3 and 4 (fixed seed):
// cubics alone or repeated, cubics beside a linear factor, biquadratic
// quartics, numerators that are a multiple of the denominator's derivative.
TEST_F(IntegrationTest, HigherDegreeDenominatorsKeepTheContract) {
  std::mt19937 random(1651);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const char* const kCubics[] = {"(x^3+2)", "(x^3+5)", "(x^3-3)"};
  for (int i = 0; i < 6; ++i) {
    const std::string cubic = kCubics[i % 3];
    const std::string num = std::to_string(pick(1, 4)) + "*x^" + std::to_string(pick(0, 2));
    CheckContract(num + "/" + cubic + "^" + std::to_string(pick(1, 2)), true, 0.2, 3);
  }
  CheckContract("1/((x^3+2)*(x+" + std::to_string(pick(1, 3)) + "))", true, 0.2, 3);
  CheckContract("(6*x^2+2)/(x^3+x+" + std::to_string(pick(1, 4)) + ")", true, 0.2, 3);
  CheckContract("(5*x^4+1)/(x^5+x+3)", true, 0.2, 3);
}

// Biquadratic quartics (a test of its own: the engine memory of one fixture
// does not hold all these radicals at once).
TEST_F(IntegrationTest, BiquadraticDenominatorsKeepTheContract) {
  for (const char* text : {"1/(x^4+1)", "x^2/(x^4+1)^2", "x/(x^4+3)", "x^3/(x^4+2*x^2+3)", "1/(x^4+2)"})
    CheckContract(text, true, 0.2, 3);
}

// Quartics that are not biquadratic but split into two real quadratics over
// Q(√S): a shifted biquadratic, cyclotomic quartics (√5), a leading
// coefficient, x^4 − 4x^2 + 1 whose biquadratic roots nest (factors with real
// roots, logarithms defined on both sides of them). The quartic of
// sin(x)/(2 + sin(2x)), which splits only over Q(√3), is a table row.
TEST_F(IntegrationTest, SplitQuarticDenominatorsKeepTheContract) {
  for (const char* text : {"1/(x^4+4*x^3+6*x^2+4*x+2)", "(x^2+1)/(2*x^4+4*x^3+6*x^2+4*x+4)", "1/(x^4-4*x^2+1)",
                           "(2*x+1)/(x^4-x^3+x^2-x+1)"})
    CheckContract(text, true, 0.2, 0.35);
}

// Binomial cubics that are not monic: their split through the roots keeps
// the leading coefficient.
TEST_F(IntegrationTest, NonMonicBinomialCubicsKeepTheContract) {
  for (const char* text : {"3*x/(2*x^3+1)", "1/(3*x^3-2)", "2/(2*x^3+1)^2"}) CheckContract(text, true, 0.2, 3);
}

// Cubics that are not binomials, quartics whose square roots nest: the
// contract only.
TEST_F(IntegrationTest, OtherHigherDegreeDenominatorsKeepTheContract) {
  for (const char* text : {"1/(x^3+x+1)", "1/(x^4-2*x^2+5)", "x/(x^3+x+1)^2"}) CheckContract(text, false, 0.2, 3);
}

// The rational family's operations one by one.
TEST_F(IntegrationTest, RationalReductions) {
  ExprNode* x = CasNameX();
  // The antiderivative g of f: d/dx g − f vanishes at three points.
  auto antiderivative = [&](const ExprNode* g, const char* f) {
    SCOPED_TRACE(f);
    ExprNode* diff = nullptr;
    ASSERT_EQ(Run([&] { diff = CasSub(CasDifferentiate(CasCopyTree(g), x), Eval(f)); }), 0);
    for (double v : {0.3, 1.7, 2.9}) {
      double value = 1;
      ASSERT_TRUE(ValueAt(diff, x, v, &value)) << Show(g);
      EXPECT_NEAR(value, 0, 1e-9) << "at " << v << ": " << Show(g);
    }
    CasFreeTree(diff);
  };
  ASSERT_EQ(Run([&] {
              // One Hermite step and nothing over.
              ExprNode* rest = nullptr;
              ExprNode* g = CasHermiteReduce(Eval("x/(x^2+1)^2"), x, &rest);
              EXPECT_TRUE(CasIsZero(rest)) << Show(rest);
              antiderivative(g, "x/(x^2+1)^2");
              CasFreeTree(g);
              CasFreeTree(rest);
              // Two steps down to a squarefree rest over the cubic.
              g = CasHermiteReduce(Eval("1/(x^3+2)^3"), x, &rest);
              ExprNode* sum = CasAdd(CasDifferentiate(CasCopyTree(g), x), CasCopyTree(rest));
              CasFreeTree(g);
              ExprNode* top = nullptr;
              ExprNode* below = nullptr;
              CasSplitFraction(CasCopyTree(rest), &top, &below);
              EXPECT_FALSE(CasContainsOp(top, kOpName)) << Show(rest);
              EXPECT_EQ(CasDegreeIn(below, x), 3) << Show(rest);
              CasFreeTree(top);
              CasFreeTree(below);
              ExprNode* gap = CasSimplifyCore(CasSub(sum, Eval("1/(x^3+2)^3")));
              EXPECT_TRUE(CasIsZero(gap)) << Show(gap);
              CasFreeTree(gap);
              CasFreeTree(rest);
              // A term that is not rational is all rest.
              g = CasHermiteReduce(Eval("sin(x)/(x+1)^2"), x, &rest);
              EXPECT_TRUE(CasIsZero(g));
              EXPECT_EQ(Show(rest), "sin(x)/(x+1)^2");
              CasFreeTree(g);
              CasFreeTree(rest);
              // Quadratics, the square among them.
              g = CasIntegrateOverQuadratic(CasMakeOne(), CasMakeOne(), Eval("x^2+1"), x);
              EXPECT_EQ(Show(g), "tan\\xED\\xFC(x)");
              CasFreeTree(g);
              g = CasIntegrateOverQuadratic(CasMakeOne(), CasMakeOne(), Eval("x^2-1"), x);
              EXPECT_EQ(Show(g), "-tanh\\xED\\xFC(x)");
              CasFreeTree(g);
              g = CasIntegrateOverQuadratic(CasMakeOne(), CasMakeOne(), Eval("x^2+2*x+1"), x);
              EXPECT_EQ(Show(g), "-1/(x+1)");
              CasFreeTree(g);
              g = CasIntegrateOverQuadratic(Eval("3*x+1"), CasMakeTwo(), Eval("x^2+x+1"), x);
              antiderivative(g, "(3*x+1)/(2*(x^2+x+1))");
              CasFreeTree(g);
              // A cubic with a constant numerator is left as it came.
              ExprNode* left = nullptr;
              g = CasIntegrateRationalTerm(Eval("5/(x^3+x+1)"), x, &left);
              EXPECT_TRUE(CasIsZero(g));
              EXPECT_EQ(Show(left), "5/(x^3+x+1)");
              CasFreeTree(g);
              CasFreeTree(left);
              // The resultant method: one residue.
              g = CasIntegrateRationalTerm(Eval("(6*x^2+2)/(x^3+x+1)"), x, &left);
              EXPECT_TRUE(CasIsZero(left)) << Show(left);
              EXPECT_EQ(Show(g), "2·ln(abs(x^3+x+1))");
              CasFreeTree(g);
              CasFreeTree(left);
              // Several residues: not one logarithm of the whole denominator.
              g = CasIntegrateRationalTerm(Eval("x/(x^3+x+1)"), x, &left);
              EXPECT_EQ(Show(left), "x/(x^3+x+1)");
              CasFreeTree(g);
              CasFreeTree(left);
              // Biquadratic quartics: the square of a quadratic, and x^4 + 1.
              ExprNode* pairs = CasBiquadraticPairs(x, Eval("x^4+2*x^2+1"));
              ASSERT_FALSE(CasIsRationalFailureSign(pairs));
              g = CasIntegrateOverQuartic(pairs, Eval("x^3"), CasMakeOne(), Eval("x^4+2*x^2+1"), x, &left);
              EXPECT_TRUE(CasIsZero(left));
              antiderivative(g, "x^3/(x^4+2*x^2+1)");
              CasFreeTree(g);
              CasFreeTree(left);
              for (const char* f : {"1", "x", "x^2", "x^3"}) {
                pairs = CasBiquadraticPairs(x, Eval("x^4+1"));
                g = CasIntegrateOverQuartic(pairs, Eval(f), CasMakeTwo(), Eval("x^4+1"), x, &left);
                EXPECT_TRUE(CasIsZero(left)) << f;
                EXPECT_FALSE(CasContainsOp(g, kOpComplex)) << Show(g);
                antiderivative(g, (std::string(f) + "/(2*(x^4+1))").c_str());
                CasFreeTree(g);
                CasFreeTree(left);
              }
              // Only a·x^4 + b·x^2 + c, and a·x^4 alone is left.
              for (const char* d : {"x^4+x+1", "x^3+1", "x^4+x^3"}) {
                pairs = CasBiquadraticPairs(x, Eval(d));
                EXPECT_TRUE(CasIsRationalFailureSign(pairs)) << d;
                CasFreeTree(pairs);
              }
              pairs = CasBiquadraticPairs(x, Eval("3*x^4"));
              g = CasIntegrateOverQuartic(pairs, CasMakeOne(), CasMakeOne(), Eval("3*x^4"), x, &left);
              EXPECT_TRUE(CasIsZero(g));
              EXPECT_EQ(Show(left), "1/(3·x^4)");
              CasFreeTree(g);
              CasFreeTree(left);
            }),
            0);
  // The roots of resultants, factor by factor.
  ExprNode* z = CasNameNode("z");
  ASSERT_EQ(Run([&] {
              ExprNode* roots = CasRootsOfBinomial(Eval("3*z^2-12"), z);
              EXPECT_EQ(Show(roots), "{-2,2}");
              CasFreeTree(roots);
              roots = CasRootsOfBinomial(Eval("z^2+z"), z);  // not a binomial with a constant
              EXPECT_TRUE(CasIsRationalFailureSign(roots));
              CasFreeTree(roots);
              roots = CasRootsOfResultant(Eval("expand((3*z-1)^3*(z^3+z+1))"), z);
              EXPECT_EQ(Show(roots), "{1/3}");
              CasFreeTree(roots);
              roots = CasRootsOfResultant(Eval("(2*z+1)*(z^2-2)"), z);
              EXPECT_EQ(Show(roots), "{-2^(1/2),2^(1/2),-1/2}");
              CasFreeTree(roots);
              roots = CasRootsOfFactor(Eval("z^3-2"), z);
              EXPECT_EQ(Show(roots), "{}");
              CasFreeTree(roots);
            }),
            0);
  EXPECT_FALSE(CasVarInUse("_INTEGR"));
  EXPECT_EQ(CasGetRootFactorMode(), 0);
  EXPECT_EQ(CasGetComplexAllowed(), 0);
  CasFreeTree(z);
  CasFreeTree(x);
}

// The step budget ending at points along a Hermite rest's second pass of
// the partial fractions: afterwards the same integral is answered in full.
TEST_F(IntegrationTest, RationalPassesAfterAnError) {
  const char* const kRepeated = "\\xEE\\x53(1/(x^3+2)^2,x)";
  for (uint32_t left = 1; left <= 24; ++left) {
    if (Run([&] {
          CasResetSession();
          g_cas.integration.workSteps = kCasIntegrationStepBudget - left;
          CasFreeTree(Eval(kRepeated));
        }) != 0)
      CasMemoryReset();  // as the engine's entry does
    g_cas.integration.workSteps = 0;
    EXPECT_FALSE(CasVarInUse("_INTEGR")) << left;
    EXPECT_EQ(CasGetRootFactorMode(), 0) << left;
    EXPECT_EQ(CasGetComplexAllowed(), 0) << left;
  }
  CasMemoryReset();
  ExprNode* answer = nullptr;
  ASSERT_EQ(Run([&] {
              CasResetSession();
              answer = Eval(kRepeated);
            }),
            0);
  EXPECT_FALSE(CasContainsOp(answer, kOpIntegral)) << Show(answer);
  CasFreeTree(answer);
}

// Square roots of quadratics and linear forms, with and without a polynomial factor.
TEST_F(IntegrationTest, RadicalsKeepTheContract) {
  std::mt19937 random(591);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int i = 0; i < 8; ++i) {
    const int a = i % 2 == 0 ? pick(1, 3) : -pick(1, 3);
    const int b = pick(-2, 2);
    // c keeps the quadratic positive on [-0.5, 0.5].
    const int c = a > 0 ? pick(2, 4) : pick(2, 5);
    const std::string q = std::to_string(a) + "*x^2+" + std::to_string(b) + "*x+" + std::to_string(c);
    CheckContract("1/(" + q + ")^(1/2)", true, -0.5, 0.5);
    CheckContract("(" + std::to_string(pick(1, 3)) + "*x+" + std::to_string(pick(-2, 2)) + ")/(" + q + ")^(1/2)",
                  true, -0.5, 0.5);
  }
  for (int i = 0; i < 4; ++i) {
    const std::string text = "(x^" + std::to_string(pick(1, 3)) + "+" + std::to_string(pick(-2, 2)) + ")*(" +
                             std::to_string(pick(1, 3)) + "*x+" + std::to_string(pick(4, 6)) + ")^(1/2)";
    CheckContract(text, false, -1, 1);
  }
  CheckContract("(x^2+2*x+5)^(1/2)", true, -3, 3);
}

// Odd powers of square roots: polynomials times Q^(k/2) for quadratics
// opening up or down and linear forms, and one linear factor below √Q on
// both sides of Q's sign at its root (logarithm, arctangent, arcsine).
TEST_F(IntegrationTest, RadicalPowersKeepTheContract) {
  std::mt19937 random(1661);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto poly = [&](int degree) {
    std::string p;
    for (int j = 0; j <= degree; ++j) p += (j ? "+" : "") + std::to_string(pick(1, 3)) + "*x^" + std::to_string(j);
    return "(" + p + ")";
  };
  const int kPowers[] = {-7, -5, -3, 3, 5};
  for (int i = 0; i < 5; ++i) {
    const int a = i % 2 == 0 ? pick(1, 3) : -pick(1, 3);
    // Q stays positive on [-0.5, 0.5].
    const std::string q =
        "(" + std::to_string(a) + "*x^2+" + std::to_string(pick(-1, 1)) + "*x+" + std::to_string(pick(2, 4)) + ")";
    CheckContract(poly(pick(0, 3)) + "*" + q + "^(" + std::to_string(kPowers[i]) + "/2)", true, -0.5, 0.5);
  }
  for (int k : {-5, -1, 3}) CheckContract(poly(pick(1, 3)) + "*(2*x+3)^(" + std::to_string(k) + "/2)", true, -1, 1);
  // Q(−h) > 0, Q(−h) < 0 with h = 0, Q(−h) < 0 with h ≠ 0 (both sides of the root).
  CheckContract("(x^2+1)/((x+2)*(x^2+x+3)^(1/2))", true, -1, 1);
  CheckContract("1/(x*(x^2-4)^(1/2))", true, 2.5, 4);
  CheckContract("1/((x-1)*(x^2-9)^(1/2))", true, 3.5, 5);
  CheckContract("1/((x-1)*(x^2-9)^(1/2))", true, -5, -3.5);
  CheckContract("1/((x+2)*(3+2*x-x^2)^(1/2))", true, -0.5, 2.5);
  CheckContract("3/((x+1)*(x+4)^(1/2))", true, 0, 3);
  CheckContract("3/((x+5)*(x+4)^(1/2))", true, 0, 3);
  // Denominators with square roots rationalised.
  CheckContract("1/(x^(1/2)+(x+1)^(1/2))", true, 0.5, 3);
  CheckContract("x/(x+(x^2+3)^(1/2))", true, -2, 2);
}

// An exponential of any base beside a sine or cosine, times a polynomial.
TEST_F(IntegrationTest, ExponentialsBesideTrigonometricFunctionsKeepTheContract) {
  for (const char* text : {"2^x*sin(x)", "(x^2+1)*3^(-x)*cos(2*x+1)", "x*\\xEE\\x02^(2*x)*sin(x)", "5*x^3*2^(x/2)*sin(3*x)",
                           "x^2*sinh(x+1)*cos(3*x)", "cosh(2*x)*sin(x)"})
    CheckContract(text, true, -2, 2);
}

// Changes of variable: powers of x beside a function of x^k, powers of sin
// times cos, exponentials over sums of their squares, roots of binomials,
// logarithms over x, and the half-angle substitution.
TEST_F(IntegrationTest, SubstitutionKeepsTheContract) {
  std::mt19937 random(153);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto nonzero = [&](int lo, int hi) {
    int v = pick(lo, hi);
    return v == 0 ? 1 : v;
  };
  auto n = [](int v) { return "(" + std::to_string(v) + ")"; };
  for (int i = 0; i < 3; ++i) {
    const int k = pick(2, 4);
    const std::string inner = n(nonzero(-2, 2)) + "*x^" + std::to_string(k);
    CheckContract(n(nonzero(-3, 3)) + "*x^" + std::to_string(k - 1) + "*\\xEE\\x02^(" + inner + ")", true, -1.2, 1.2);
    CheckContract("x^" + std::to_string(k - 1) + "*cos(" + inner + "+" + n(pick(-2, 2)) + ")", true, -1.2, 1.2);
  }
  for (int m = 1; m <= 4; ++m) {
    CheckContract("sin(x)^" + std::to_string(m) + "*cos(x)", true);
    CheckContract("cos(2*x)^" + std::to_string(m) + "*sin(2*x)", true);
  }
  for (int i = 0; i < 3; ++i) {
    const std::string a = std::to_string(pick(1, 3));
    CheckContract("\\xEE\\x02^(" + a + "*x)/(" + std::to_string(pick(1, 4)) + "+\\xEE\\x02^(2*" + a + "*x))", true,
                  -1, 1);
    CheckContract("1/(" + std::to_string(pick(2, 4)) + "+cos(x))", true, -3, 3);
    CheckContract("x/(" + std::to_string(pick(2, 5)) + "-x^4)^(1/2)", true, -0.9, 0.9);
    CheckContract("ln(x)^" + std::to_string(pick(1, 4)) + "/x", true, 0.2, 5);
  }
  for (const char* text : {"cos(x)*\\xEE\\x02^(sin(x))", "\\xEE\\x02^x*(1+\\xEE\\x02^x)^3", "1/(1+sin(x))",
                           "1/(x*ln(x))", "sin(x)^3"})
    CheckContract(text, true, 1.2, 2.8);
  // Half-angle substitution of which the rules leave a part: that part comes
  // back in x (its value at tan(x/2) times the derivative of tan(x/2)).
  CheckContract("1/(2+cos(x))+sin(x)/(2+sin(2*x))", false, -1.4, 1.4);
}

// A substitution ended by the step budget at any point of its search releases
// its name; a level above '8' changes nothing; the half-angle substitution
// writes 1/(1 + cos(x)) as 1 in tan(x/2).
TEST_F(IntegrationTest, SubstitutionNamesAreReleased) {
  for (uint32_t left = 1; left < 60; left += 3) {
    g_cas.integration.workSteps = kCasIntegrationStepBudget - left;
    for (const char* row : {"\\xEE\\x53(\\xEE\\x02^x/(1+\\xEE\\x02^(2*x)),x)", "\\xEE\\x53(1/(2+cos(x)),x)"}) {
      const int code = Run([&] { CasFreeTree(Eval(row)); });
      EXPECT_TRUE(code == 0 || code == kCasMemory) << code;
      for (const char* name : {"_INTEGR", "_INTEGR0", "_INTEGR1", "_INTEGR2"}) EXPECT_FALSE(CasVarInUse(name)) << name;
      EXPECT_EQ(g_cas.integration.depth, 0);
    }
    g_cas.integration.workSteps = 0;
  }
  ExprNode* x = CasNameX();
  ExprNode* f = nullptr;
  ExprNode* g = nullptr;
  ExprNode* leftover = nullptr;
  ExprNode* h = nullptr;
  ExprNode* kernel = nullptr;
  ASSERT_EQ(Run([&] {
              f = Eval("x*\\xEE\\x02^(x^2)");
              g = CasIntegrateBySubstitution(CasCopyTree(f), x, '9', &leftover);
              h = Eval("1/(1+cos(x))");
              kernel = CasFindSubstitution(&h, x, 0);
            }),
            0);
  EXPECT_TRUE(CasIsZero(g));
  EXPECT_TRUE(CasTreesEqual(leftover, f));
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(Show(kernel), "tan(x/2)");
  EXPECT_EQ(Show(h), "1");
  for (ExprNode* t : {x, f, g, leftover, h, kernel}) CasFreeTree(t);
}

// The root of a binomial a·x^k + c with a ≠ 1: x is put back as
// ((t^2 − c)/a)^(1/k), which inverts t = (a·x^k + c)^(1/2); an inverse that
// holds only for x ≥ 0 (an even k) is refused.
TEST_F(IntegrationTest, RootOfABinomialIsInverted) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              ExprNode* t = CasNameNode("t");
              ExprNode* g = Eval("(2*x^3+1)^(1/2)");
              ExprNode* used = nullptr;
              ExprNode* h = CasChangeVariable(Eval("x^2*(2*x^3+1)^(1/2)"), g, x, t, &used);
              ASSERT_NE(h, nullptr);
              EXPECT_EQ(Show(h), "t^2/3");
              EXPECT_EQ(used, nullptr);
              CasFreeTree(h);
              CasFreeTree(g);
              g = Eval("(3*x^4+1)^(1/2)");
              h = CasChangeVariable(Eval("x^4*(3*x^4+1)^(1/2)"), g, x, t, &used);
              EXPECT_EQ(h, nullptr) << Show(h);
              for (ExprNode* n : {x, t, g, h, used}) CasFreeTree(n);
            }),
            0);
}

// Products by parts: either factor integrated, the powers of e last, the
// split of a polynomial over a power, and no second parts step inside one.
TEST_F(IntegrationTest, IntegrationByParts) {
  for (const char* text : {"x*cos(x)^(-2)", "x*sin(x)*cos(x)", "x*\\xEE\\x02^x*cos(x)"}) CheckContract(text, true, -1.2, 1.2);
  ExprNode* x = CasNameX();
  ASSERT_EQ(Run([&] {
              ExprNode* t1 = nullptr;
              ExprNode* t2 = nullptr;
              ExprNode* f = Eval("(x+2)*(x+1)^(-2)");
              ASSERT_EQ(CasSplitPolyOverPower(f, x, &t1, &t2), 1) << Show(f);
              ASSERT_EQ(t1->argc, 3);  // 2·(x+1)·(x+1)^-2 as built
              EXPECT_EQ(Show(t1), "2·(x+1)/(x+1)^2");
              EXPECT_EQ(Show(CasEval(t2)), "-x/(x+1)^2");
              CasFreeTree(f);
              f = Eval("x*(x+1)^(-2)");
              EXPECT_EQ(CasSplitPolyOverPower(f, x, &t1, &t2), 0);
              CasFreeTree(f);
              f = Eval("\\xEE\\x02^x*x*sin(x)");
              ExprNode* moved = CasMoveExpFactorsLast(CasCopyTree(f));
              ASSERT_EQ(moved->argc, 2);
              EXPECT_EQ(CasGetArg(moved, 1)->op, kOpPower);
              EXPECT_EQ(CasFirst(CasGetArg(moved, 1))->op, kOpE);
              CasFreeTree(moved);
              // A parts step is running: the product method does not start another.
              int refused = 0;
              g_cas.integration.byPartsDepth = 1;
              EXPECT_EQ(CasIntegrateProductParts(f, x, &refused), nullptr);
              EXPECT_EQ(refused, 1);
              g_cas.integration.byPartsDepth = 0;
              ExprNode* g = CasIntegrateProductParts(f, x, &refused);
              EXPECT_EQ(refused, 0);
              EXPECT_NE(g, nullptr);
              CasFreeTree(g);
              CasFreeTree(f);
              // The integral command's split: each term by one parts step.
              ExprNode* out = nullptr;
              ExprNode* term = Eval("-x*(x+1)^(-2)");
              g = CasIntegrateTermByParts(term, x, &out);
              EXPECT_FALSE(CasContainsOp(g, kOpIntegral)) << Show(g);
              EXPECT_TRUE(CasIsZero(out));
              CasFreeTree(g);
              CasFreeTree(out);
              // A term neither choice can do stays a held integral.
              g = CasIntegrateTermByParts(Eval("\\xEE\\x02^(x^2)*(x+1)^(-2)"), x, &out);
              EXPECT_TRUE(CasContainsOp(g, kOpHeldValue)) << Show(g);
              CasFreeTree(g);
              CasFreeTree(out);
            }),
            0);
  EXPECT_EQ(g_cas.integration.byPartsDepth, 0);
  CasFreeTree(x);
}

// The order of kernels, and polynomials in a logarithm integrated from
// the highest power down (by parts, or by derivative-divides when the
// coefficient is a multiple of the logarithm's derivative).
TEST_F(IntegrationTest, LeadingKernels) {
  ExprNode* x = CasNameX();
  ASSERT_EQ(Run([&] {
              const struct {
                const char* a;
                const char* b;
                int order;
              } kOrders[] = {
                  {"x^(1/2)", "\\xEE\\x02^x", 1}, {"sin(x+1)", "ln(x+1)", 1},  {"ln(x)", "sin(x)", -1},
                  {"x", "ln(x)", -1},               {"sin(x^2)", "sin(x)", 1},    {"x^2+1", "x^2+1", 0},
              };
              for (const auto& c : kOrders) {
                ExprNode* a = Eval(c.a);
                ExprNode* b = Eval(c.b);
                EXPECT_EQ(CasCompareKernels(a, b, x), c.order) << c.a << " against " << c.b;
                CasFreeTree(a);
                CasFreeTree(b);
              }
              ExprNode* f = Eval("x^2*ln(x)+sin(x)*x");
              ExprNode* k = CasLeadingKernel(f, x);
              EXPECT_EQ(Show(k), "sin(x)");
              CasFreeTree(k);
              CasFreeTree(f);
              ExprNode* ln = Eval("ln(x)");
              ExprNode* leftover = nullptr;
              ExprNode* g = CasIntegrateKernelPolynomial(Eval("ln(x)^2/x"), ln, x, 0, &leftover);
              EXPECT_TRUE(CasIntegrationLeftoverEmpty(leftover)) << Show(leftover);
              EXPECT_EQ(Show(g), "(ln(x))^3/3");
              CasFreeTree(g);
              CasFreeTree(leftover);
              CasFreeTree(ln);
            }),
            0);
  CasFreeTree(x);
  for (const char* text : {"x*ln(x)^3", "(x^2+1)*ln(x)^2", "ln(x)^3/x+x*ln(x)"}) CheckContract(text, true, 0.2, 4);
  // Linear in an unknown function's derivative: (x+1)·f'(x) + f(x) is
  // ((x+1)·f(x))'; x·f'(x) needs ∫f, which is not done.
  ASSERT_EQ(Run([&] {
              ExprNode* y = CasNameX();
              ExprNode* d = Eval("diff(f(x),x)");
              ExprNode* leftover = nullptr;
              ExprNode* g = CasIntegrateWithDerivativeNode(Eval("(x+1)*diff(f(x),x)+f(x)"), CasCopyTree(d), y,
                                                           &leftover);
              EXPECT_TRUE(CasIntegrationLeftoverEmpty(leftover)) << Show(leftover);
              EXPECT_EQ(Show(CasEvalAndExpand(g)), "x·f(x)+f(x)");
              CasFreeTree(leftover);
              ExprNode* f = Eval("x*diff(f(x),x)");
              g = CasIntegrateWithDerivativeNode(CasCopyTree(f), d, y, &leftover);
              EXPECT_TRUE(CasIsZero(g));
              EXPECT_TRUE(CasTreesEqual(leftover, f));
              for (ExprNode* t : {y, f, g, leftover}) CasFreeTree(t);
            }),
            0);
}

TEST_F(IntegrationTest, RefusalTest) {
  const struct {
    const char* text;
    int refused;
  } kCases[] = {
      {"sin(x)/x", 1},  {"x*tan(x)", 1},        {"ln(sin(x))", 1},          {"sin(\\xEE\\x02^x)", 1},
      {"cos(2^x)", 1},  {"sin(x)/(x^2+1)", 1},  {"x*sin(x)", 0},            {"sin(x)", 0},
      {"3*sin(x)/x", 1}, {"tan\\xED\\xFC(x)/x", 0}, {"abs(x)*sin(x)", 1}, {"x^2+1", 0},
  };
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              for (const auto& c : kCases) {
                ExprNode* f = Eval(c.text);
                EXPECT_EQ(CasIsNonElementaryForm(f, x), c.refused) << c.text << " read as " << Show(f);
                CasFreeTree(f);
              }
              CasFreeTree(x);
            }),
            0);
}

// The state the integrator sets is back at its start value after every
// integral, also when an engine error leaves through the integrator.
TEST_F(IntegrationTest, EngineStateIsRestored) {
  auto expectStart = [&](const char* after, bool appEval) {
    EXPECT_EQ(g_cas.integration.depth, 0) << after;
    EXPECT_EQ(g_cas.integration.tanRewrite, 0) << after;
    EXPECT_EQ(g_cas.integration.byPartsDepth, 0) << after;
    EXPECT_FALSE(CasSplitExponentMode()) << after;
    EXPECT_EQ(CasInAppEval(), appEval) << after;
    for (const char* name : {"_INTEGR", "_INTEGR0", "_INTEGR1", "_INTEGR2", "_INTEGR3", "_INTEGR9"})
      EXPECT_FALSE(CasVarInUse(name)) << name << " after " << after;
    EXPECT_EQ(CasGetRootFactorMode(), 0) << after;
    EXPECT_EQ(CasGetComplexAllowed(), 0) << after;
  };
  const char* const kRows[] = {"\\xEE\\x53(2^(3*x+1),x)", "\\xEE\\x53(sin(x)^2,x)", "\\xEE\\x53(x*tan(x),x)",
                               "\\xEE\\x53(x=y,x)",        "\\xEE\\x53({x,x^2},x)",    "\\xEE\\x53(x,x,0,1)",
                               "\\xEE\\x53(tan(x)*sin(x),x)", "\\xEE\\x53(\\xEE\\x02^x*sin(x),x)",
                               "\\xEE\\x53(x*\\xEE\\x02^(x^2),x)", "\\xEE\\x53(x/(1-x^4)^(1/2),x)",
                               "\\xEE\\x53(1/(1+cos(x)),x)", "\\xEE\\x53((6*x^2+2)/(x^3+x+1)^2,x)",
                               "\\xEE\\x53(1/(x^4+1),x)", "\\xEE\\x53(1/(x^3+2)^2,x)"};
  for (const bool appEval : {false, true}) {
    for (const char* row : kRows) {
      if (appEval) CasBeginAppEval();
      ASSERT_EQ(Run([&] { CasFreeTree(Eval(row)); }), 0) << row;
      expectStart(row, appEval);
      // The same integral with the step budget almost spent: the error
      // leaves through the integrator and everything is put back.
      g_cas.integration.workSteps = kCasIntegrationStepBudget;
      EXPECT_EQ(Run([&] { CasFreeTree(Eval(row)); }), kCasMemory) << row;
      expectStart(row, appEval);
      g_cas.integration.workSteps = 0;
      CasEndAppEval();
    }
  }
}

// An integrand whose rewritings keep changing ends with 4 or stays
// unevaluated, never runs on; the example integrals stay far below the budget.
TEST_F(IntegrationTest, StepBudget) {
  std::string sum;
  for (int k = 1; k <= 12; ++k) {
    if (k > 1) sum += "+";
    sum += "sin(" + std::to_string(k) + "*x)^" + std::to_string(k % 4 + 2) + "*\\xEE\\x02^(" + std::to_string(k) +
           "*x)*cos(x^" + std::to_string(k % 3 + 1) + ")";
  }
  ExprNode* result = nullptr;
  const int code = Run([&] {
    CasResetSession();
    result = Eval("\\xEE\\x53(" + sum + ",x)");
  });
  EXPECT_TRUE(code == kCasMemory || (code == 0 && result && CasContainsOp(result, kOpIntegral)))
      << code << " " << (result ? Show(result) : "");
  if (code == 0)
    CasFreeTree(result);
  else
    CasMemoryReset();  // the end of the failed calculation, as the engine's entry does

  const char* const kRows[] = {"(3*x+2)^5",   "3*x^2+x^-1",   "2^(3*x+1)", "cos(3*x)^-2", "sin(x)/x",
                               "x*tan(x)",    "ln(2*x)",      "tan(x)",    "sin(x^2)",    "x*(x^2+1)^5",
                               "sin(x)^2",    "sin(x)*cos(x)", "\\xEE\\x02^x*sin(x)", "tan(x)*sin(x)"};
  uint32_t most = 0;
  for (const char* row : kRows) {
    ASSERT_EQ(Run([&] {
                CasResetSession();
                CasFreeTree(Eval(std::string("\\xEE\\x53(") + row + ",x)"));
                most = std::max(most, CasIntegrationStepsSpent());
              }),
              0)
        << row;
  }
  EXPECT_LT(most * 10, kCasIntegrationStepBudget) << most;
  std::printf("most integration steps of an example: %u of %u\n", most, kCasIntegrationStepBudget);
}

// A step of negative slope beside other terms: its antiderivative takes the
// slope's sign (x - (x - 3)·heaviside(x - 3) for heaviside(3 - x)), and a
// polynomial times a step of any slope vanishes where the step is 0.
TEST_F(IntegrationTest, HeavisideAntiderivativesFollowTheSlope) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              CasSetRealVariableFlag(1);
              ExprNode* step = CasMakeUnary(226, Eval("-x+3"));
              ExprNode* leftover = nullptr;
              ExprNode* g = CasIntegrateTableTerm(step, x, &leftover);
              EXPECT_TRUE(CasIntegrationLeftoverEmpty(leftover));
              EXPECT_EQ(Show(g), "-heaviside(x-3)·(x-3)+x");
              CasFreeTree(g);
              CasFreeTree(leftover);
              ExprNode* h = CasMakeUnary(226, Eval("2*x-4"));
              ExprNode* a = Eval("2");
              ExprNode* b = Eval("-4");
              ExprNode* c = Eval("1");
              ExprNode* m = CasIntegrateMonomialHeaviside(1, h, x, a, b, c);
              EXPECT_EQ(Show(m), "(x^2-4)·heaviside(2·x-4)/2");
              for (ExprNode* t : {h, a, b, c, m, x}) CasFreeTree(t);
            }),
            0);
}

// Trees deeper than the engine's depth budget end with 4, never with a crash.
TEST_F(IntegrationTest, DeepIntegrandsEndWithInsufficientMemory) {
  for (const int op : {static_cast<int>(kOpProduct), static_cast<int>(kOpPower), 21}) {
    ExprNode* pair = nullptr;
    const int code = Run([&] {
      ExprNode* t = CasNameX();
      for (int k = 0; k < 5000; ++k)
        t = op == 21 ? CasMakeUnary(21, t) : CasMakeBinary(op, CasNameX(), t);
      pair = CasIntegrateToPair(t, CasNameX());
    });
    EXPECT_TRUE(code == kCasMemory || code == 0) << op << " " << code;
    if (code == 0) CasFreeTree(pair);
  }
}

// Under the symbolic block an integral left open fails with 27; a done one does not.
TEST_F(IntegrationTest, SymbolicBlockRefusesOpenIntegrals) {
  static const int kRestriction = 1;
  ASSERT_EQ(Run([&] {
              CasSetSymbolicBlock(&kRestriction);
              CasSetAppCall(0);
              ASSERT_TRUE(CasIsSymbolicBlocked());
              EXPECT_EQ(EvalShow("\\xEE\\x53(x^2,x)"), "x^3/3");
            }),
            0);
  ASSERT_EQ(Run([&] {
              ExprNode* r = Eval("\\xEE\\x53(sin(x)/x,x)");
              EXPECT_TRUE(CasIsErrorCode(r, 27)) << Show(r);
              CasFreeTree(r);
            }),
            0);
  CasSetSymbolicBlock(nullptr);
}

TEST_F(IntegrationTest, ArgumentListHelpers) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              ExprNode* sum = Eval("x^2+y+sin(x)+3");
              ExprNode* constants = CasSplitArgsByVar(&sum, x);
              EXPECT_EQ(sum->argc, 2);
              EXPECT_EQ(constants->argc, 2);
              EXPECT_EQ(sum->op, kOpSum);
              CasFreeTree(CasArgListToExpr(constants));
              CasFreeTree(sum);
              ExprNode* empty = CasNewNode(kOpSum, 0);
              ExprNode* zero = CasArgListToExpr(empty);
              EXPECT_EQ(Show(zero), "0");
              CasFreeTree(zero);
              ExprNode* none = CasNewNode(kOpProduct, 0);
              ExprNode* one = CasArgListToExpr(none);
              EXPECT_EQ(Show(one), "1");
              CasFreeTree(one);
              EXPECT_EQ(CasIntegrateToPair(nullptr, CasCopyTree(x)), nullptr);
              CasFreeTree(x);
            }),
            0);
}

}}  // namespace
