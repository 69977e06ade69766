// The integral command over the families of substitution, parts, kernel
// products, rational functions and square-root radicals: every antiderivative
// it gives, differentiated by the engine, is the integrand again, and an
// engine error inside any family leaves the engine's words and names as
// they were.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integral_command.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "number_test_util.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

const char* const kIntegral = "\\xEE\\x53(";
const char* const kE = "\\xEE\\x02";

class IntegrationDoneTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    CasSetComplexAllowed(0);  // Real mode, as the tables run
    x_ = CasNameX();
  }
  void TearDown() override {
    ExpectStart("the test's end");
    CasFreeTree(x_);
    PolyTest::TearDown();
  }

  void ExpectStart(const std::string& after) {
    for (const char* name : {"_INTEGR", "_INTEGR0", "_INTEGR1", "_INTEGR2", "_INTEGR8", "_INTEGR9"})
      EXPECT_FALSE(CasVarInUse(name)) << name << " after " << after;
    EXPECT_EQ(CasGetRootFactorMode(), 0) << after;
    EXPECT_EQ(g_cas.integration.depth, 0) << after;
    EXPECT_EQ(g_cas.integration.byPartsDepth, 0) << after;
  }

  // The decimal value of t (borrowed) at x = at/10000, or false.
  bool ValueAt(const ExprNode* t, int at, double* out) {
    ExprNode* point = CasMakeFraction(static_cast<int16_t>(at), 10000);
    ExprNode* v = CasApprox(CasSubstituteAndReeval(CasCopyTree(t), x_, point));
    CasFreeTree(point);
    bool ok = false;
    if (v->op == kOpDecimal) {
      *out = static_cast<double>(number_test::DecimalValue(CasLeafDecimal(v)));
      ok = std::isfinite(*out);
    } else if (v->op == kOpInteger && CasIsZero(v)) {
      *out = 0;
      ok = true;
    }
    CasFreeTree(v);
    return ok;
  }

  // The command's antiderivative of the integrand text holds no integral,
  // and its engine derivative is the integrand within 1E-9 (relative) at
  // random points of [lo, hi] where the integrand is defined and moderate.
  void ExpectAntiderivative(const std::string& text, double lo, double hi, std::mt19937* random) {
    SCOPED_TRACE(text);
    ASSERT_EQ(Run([&] {
                CasResetSession();  // a calculation of its own, with its own step budget
                ExprNode* f = Eval(text);
                ExprNode* g = Eval(kIntegral + text + ",x)");
                ExpectStart(text);
                ASSERT_FALSE(CasContainsOp(g, kOpIntegral)) << "unevaluated: " << Show(g);
                ExprNode* d = CasSimplifyCore(CasDifferentiate(CasCopyTree(g), x_));
                EXPECT_FALSE(CasContainsOp(d, kOpDiff)) << Show(d);
                std::uniform_int_distribution<int> draw(static_cast<int>(lo * 10000), static_cast<int>(hi * 10000));
                int points = 0;
                for (int attempt = 0; attempt < 40 && points < 5; ++attempt) {
                  const int at = draw(*random);
                  double want = 0, got = 0;
                  if (!ValueAt(f, at, &want) || std::fabs(want) > 1e6) continue;
                  ++points;
                  ASSERT_TRUE(ValueAt(d, at, &got)) << "d/dx " << Show(g) << " = " << Show(d) << " at " << at;
                  EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want)))
                      << "at x = " << at << "/10000: F = " << Show(g) << ", d/dx F = " << Show(d);
                }
                EXPECT_GE(points, 3);
                for (ExprNode* t : {f, g, d}) CasFreeTree(t);
              }),
              0);
  }

  ExprNode* x_ = nullptr;
};

// Random integrands of every family (fixed seed) through the command.
TEST_F(IntegrationDoneTest, CommandAntiderivativesDifferentiateBack) {
  std::mt19937 random(5959);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto nonzero = [&](int lo, int hi) {
    const int v = pick(lo, hi);
    return "(" + std::to_string(v == 0 ? 1 : v) + ")";
  };
  auto poly = [&](int degree) {
    std::string p = std::to_string(pick(1, 3));
    for (int j = 1; j <= degree; ++j) p += "+" + nonzero(-3, 3) + "*x^" + std::to_string(j);
    return "(" + p + ")";
  };
  // Products with one kernel.
  const std::string kKernels[] = {std::string(kE) + "^", "sin", "cos", "sinh"};
  for (int i = 0; i < 8; ++i) {
    const std::string arg = "(" + nonzero(-3, 3) + "*x" + (i % 4 == 0 ? "+" + std::to_string(pick(1, 2)) : "") + ")";
    ExpectAntiderivative(nonzero(-4, 4) + "*x^" + std::to_string(pick(1, 4)) + "*" + kKernels[i % 4] + arg, -1.5,
                         1.5, &random);
  }
  for (int i = 0; i < 3; ++i)
    ExpectAntiderivative("x^" + std::to_string(pick(0, 3)) + "*ln(x)^" + std::to_string(pick(1, 3)), 0.2, 3, &random);
  // Rational functions with planted linear and irreducible quadratic factors.
  for (int i = 0; i < 4; ++i) {
    std::string den;
    for (int k = 0, factors = pick(1, 3); k < factors; ++k) {
      const int b = pick(-2, 2);
      const std::string factor = pick(0, 1) == 0 ? "(x+" + std::to_string(pick(-3, 3)) + ")"
                                                 : "(x^2+" + std::to_string(b) + "*x+" +
                                                       std::to_string(b * b / 4 + pick(1, 3)) + ")";
      den += (den.empty() ? "" : "*") + factor + "^" + std::to_string(pick(1, factors > 1 ? 1 : 3));
    }
    ExpectAntiderivative(poly(pick(0, i % 2 == 0 ? 1 : 5)) + "/(" + den + ")", -3, 3, &random);
  }
  // Square roots of quadratics (opening up and down) and polynomials times
  // the root of a linear form.
  for (int i = 0; i < 4; ++i) {
    const int a = i % 2 == 0 ? pick(1, 3) : -pick(1, 3);
    const std::string q = std::to_string(a) + "*x^2+" + std::to_string(pick(-1, 1)) + "*x+" + std::to_string(pick(2, 4));
    ExpectAntiderivative("1/(" + q + ")^(1/2)", -0.5, 0.5, &random);
    ExpectAntiderivative(poly(pick(0, 3)) + "*(" + std::to_string(pick(1, 3)) + "*x+" + std::to_string(pick(4, 6)) +
                             ")^(1/2)",
                         -1, 1, &random);
  }
  // Changes of variable, among them roots of binomials a·x^k + c with a ≠ 1,
  // and the half-angle substitution.
  for (int i = 0; i < 2; ++i) {
    const int k = pick(2, 3);
    ExpectAntiderivative(nonzero(-3, 3) + "*x^" + std::to_string(k - 1) + "*" + kE + "^(" + nonzero(-2, 2) + "*x^" +
                             std::to_string(k) + ")",
                         -1.2, 1.2, &random);
    ExpectAntiderivative("x^" + std::to_string(3 * i + 2) + "*(" + std::to_string(pick(2, 4)) + "*x^3+" +
                             std::to_string(pick(1, 3)) + ")^(1/2)",
                         0.1, 1.5, &random);
    ExpectAntiderivative("1/(" + std::to_string(pick(2, 4)) + "+cos(x))", -3, 3, &random);
  }
  // By parts.
  for (const char* text : {"x*cos(x)^(-2)", "(x+2)*(x+1)^(-2)"}) ExpectAntiderivative(text, 0.1, 1.4, &random);
}

// Polynomials times the root of a linear form are answered whole at the
// level of the leftover contract too.
TEST_F(IntegrationDoneTest, PolynomialsTimesALinearRootLeaveNothing) {
  for (const char* text : {"(x^3+2)*(2*x+5)^(1/2)", "(x^2-1)*(3*x+4)^(1/2)", "x*(x+6)^(1/2)"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(Run([&] {
                CasResetSession();
                ExprNode* pair = CasIntegrateToPair(Eval(text), CasCopyTree(x_));
                ASSERT_EQ(pair->op, kOpList);
                EXPECT_TRUE(CasIntegrationLeftoverEmpty(CasGetArg(pair, 1))) << Show(pair);
                CasFreeTree(pair);
              }),
              0);
  }
}

// An engine error inside each family (the step budget ending after a few
// steps) leaves no substitution name locked and the root-factoring word,
// complex mode and item 37 as they were, in Real and Complex mode.
TEST_F(IntegrationDoneTest, EngineStateAfterAnErrorInsideEachFamily) {
  const std::string kRows[] = {
      std::string("x*") + kE + "^(x^2)",    // substitution
      "1/(2+cos(x))",                       // half-angle substitution
      std::string("x^2*") + kE + "^(3*x)",  // exponential kernel
      "x^2*ln(x)",                          // ln kernel
      "(x+2)*(x+1)^(-2)",                   // parts
      "1/(x^3+2)^2",                        // rational, Hermite and a binomial cubic
      "(x^2+1)^(-5/2)",                     // radical power
      "(x^3+2*x)*(x^2+4*x+1)^(3/2)/(x+2)",  // radical beside a linear factor
  };
  for (const std::string& row : kRows) {
    int errors = 0;
    for (const int complex : {0, 1}) {
      for (const int item37 : {0, 1}) {
        for (const uint32_t left : {1u, 7u, 40u}) {
          const std::string where = row + " complex " + std::to_string(complex) + " item 37 " +
                                    std::to_string(item37) + " steps " + std::to_string(left);
          ExprNode* result = nullptr;
          const int code = Run([&] {
            CasResetSession();
            ExprNode* parsed = Parse(kIntegral + row + ",x)");  // parsing sets item 37
            CasSetComplexAllowed(complex);
            CasSetItem37Mode(item37);
            g_cas.integration.workSteps = kCasIntegrationStepBudget - left;
            result = CasEval(parsed);
          });
          EXPECT_TRUE(code == 0 || code == kCasMemory) << where << ": " << code;
          errors += code == kCasMemory;
          if (code == 0)
            CasFreeTree(result);
          else {
            CasMemoryReset();  // the end of the failed calculation, as the engine's entry does
            x_ = CasNameX();   // the old node went with the memory
          }
          g_cas.integration.workSteps = 0;
          ExpectStart(where);
          EXPECT_EQ(CasGetComplexAllowed(), complex) << where;
          EXPECT_EQ(CasGetItem37Mode(), item37) << where;
        }
      }
    }
    EXPECT_GT(errors, 0) << row << ": the budget never ended inside";
  }
  CasSetComplexAllowed(0);
  CasSetItem37Mode(0);
}

}}  // namespace
