// The radical family of the integrator at the level of its functions: how an
// integrand is taken apart around its square root, the closed forms (each
// answer differentiated by the engine and compared at points where the
// integrand is real), the forms chosen where a sign or the real mode matters,
// and the two leftovers adding up to what was not integrated.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "cas/algebra/arith.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integral_command.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/radical_powers.h"
#include "cas/calculus/integration/radical_rationalize.h"
#include "cas/calculus/integration/radical_terms.h"
#include "cas/calculus/integration/radicals.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "command_text_util.h"
#include "number_test_util.h"
#include "numtext/number_text.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class RadicalsTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    CasSetComplexAllowed(0);  // Real mode
    x_ = CasNameX();
  }
  void TearDown() override {
    CasFreeTree(x_);
    PolyTest::TearDown();
  }

  // The decimal value of t (borrowed) at x = v; false where it has none.
  bool ValueAt(const ExprNode* t, double v, double* out) {
    bool ok = false;
    const int code = CasGuarded([&] {
      ExprNode* s = CopyWithValue(t, x_, v);
      CasClearEvaluated(s);
      s = CasApprox(CasEval(s));
      if (s->op == kOpDecimal) {
        *out = static_cast<double>(number_test::DecimalValue(CasLeafDecimal(s)));
        ok = std::isfinite(*out);
      } else if (s->op == kOpInteger && CasIsZero(s)) {
        *out = 0;
        ok = true;
      }
      CasFreeTree(s);
    });
    return code == 0 && ok;
  }

  // d/dx result + rest equals f at points of [lo, hi] where f is real, and
  // the result is real there too (all borrowed).
  void ExpectContract(const ExprNode* f, const ExprNode* result, const ExprNode* rest, double lo, double hi) {
    ExprNode* derived = nullptr;
    ASSERT_EQ(Run([&] { derived = CasSimplifyCore(CasDifferentiate(CasCopyTree(result), x_)); }), 0);
    EXPECT_FALSE(CasContainsOp(derived, kOpDiff)) << Show(result);
    std::mt19937 random(661);
    std::uniform_real_distribution<double> draw(lo, hi);
    int points = 0;
    for (int attempt = 0; attempt < 100 && points < 8; ++attempt) {
      const double v = draw(random);
      double want = 0, slope = 0, r = 0, value = 0;
      if (!ValueAt(f, v, &want) || std::fabs(want) > 1e8) continue;
      EXPECT_TRUE(ValueAt(result, v, &value)) << Show(result) << " has no real value at " << v;
      ASSERT_TRUE(ValueAt(derived, v, &slope)) << "d/dx " << Show(result) << " at " << v;
      ASSERT_TRUE(ValueAt(rest, v, &r)) << "leftover " << Show(rest) << " at " << v;
      ++points;
      EXPECT_NEAR(slope + r, want, 1e-9 * std::max(1.0, std::fabs(want)))
          << "at x = " << v << ": F = " << Show(result) << ", R = " << Show(rest);
    }
    EXPECT_GE(points, 5) << Show(f);
    CasFreeTree(derived);
  }

  // CasIntegrateRadicals of the text: the contract on [lo, hi] with both
  // leftovers; the answer's text when asked, and whether nothing was left.
  std::string Radicals(const std::string& text, double lo, double hi, bool* complete = nullptr) {
    SCOPED_TRACE(text);
    ExprNode* f = nullptr;
    ExprNode* result = nullptr;
    ExprNode* plain = nullptr;
    ExprNode* radical = nullptr;
    EXPECT_EQ(Run([&] {
                CasResetSession();
                f = Eval(text);
                result = CasIntegrateRadicals(CasCopyTree(f), x_, &plain, &radical);
              }),
              0);
    if (!result) return "no result";
    ExprNode* rest = nullptr;
    EXPECT_EQ(Run([&] { rest = CasEval(CasAdd(CasCopyTree(plain), CasCopyTree(radical))); }), 0);
    ExpectContract(f, result, rest, lo, hi);
    if (complete) *complete = CasIntegrationLeftoverEmpty(rest);
    const std::string shown = Show(result);
    for (ExprNode* t : {f, result, plain, radical, rest}) CasFreeTree(t);
    return shown;
  }

  ExprNode* x_ = nullptr;
};

// Factors of the integrand: which are roots of what, and how a term splits.
TEST_F(RadicalsTest, TheIntegrandTakenApart) {
  struct Numerator {
    const char* factor;
    int k;
  } const kNumerators[] = {{"(x^2+1)^(1/2)", 1}, {"(2*x+1)^(-3/2)", -3}, {"(x^3+1)^(1/2)", 0},
                           {"(x^2+1)^(1/3)", 0}, {"(x+1)^2", 0},         {"2^(1/2)", 0}};
  for (const Numerator& row : kNumerators) {
    ExprNode* f = Eval(row.factor);
    EXPECT_EQ(CasRadicalNumerator(f, x_), row.k) << row.factor;
    CasFreeTree(f);
  }
  ASSERT_EQ(Run([&] {
              ExprNode* q = Eval("x^2+1");
              // Q^(3/2) = Q^(−1/2)·Q^2; other powers stay.
              ExprNode* f = CasSplitHalfPower(Eval("(x^2+1)^(3/2)"), q);
              EXPECT_EQ(f->op, kOpProduct);
              EXPECT_EQ(Show(f), "(x^2+1)^2/(x^2+1)^(1/2)");
              CasFreeTree(f);
              f = CasSplitHalfPower(Eval("(x^2+2)^(3/2)"), q);
              EXPECT_EQ(Show(f), "(x^2+2)^(3/2)");
              CasFreeTree(f);
              // A + B·Q^(−1/2) term by term.
              ExprNode* a = nullptr;
              ExprNode* b = nullptr;
              ExprNode* e = Eval("x^3*(x^2+1)^(1/2)+sin(x)+x/(x^2+1)^(3/2)");
              CasSplitByRadical(e, x_, q, &b, &a);
              EXPECT_EQ(Show(a), "sin(x)");
              ExprNode* want = Eval("x^3*(x^2+1)+x/(x^2+1)");
              ExprNode* diff = CasSimplifyCore(CasSub(b, want));
              EXPECT_TRUE(CasIsZero(diff)) << Show(diff);
              for (ExprNode* t : {a, diff, e}) CasFreeTree(t);
              ExprNode* reciprocal = Eval("3/(2*x^2+2)");
              EXPECT_FALSE(CasIsRadicandReciprocal(x_, reciprocal, q));  // a product, not P^−1
              CasFreeTree(reciprocal);
              reciprocal = Eval("(x^2+1)^(-1)");
              EXPECT_TRUE(CasIsRadicandReciprocal(x_, reciprocal, q));
              ExprNode* cubed = CasIntegrateOverRadicandCubed(2, q, reciprocal, x_);
              EXPECT_EQ(Show(cubed), "x/(x^2+1)^(1/2)");
              CasFreeTree(cubed);
              CasFreeTree(reciprocal);
              // A square radicand has Δ = 0: no form here.
              ExprNode* square = Eval("x^2+2*x+1");
              reciprocal = Eval("(x^2+2*x+1)^(-1)");
              EXPECT_EQ(CasIntegrateOverRadicandCubed(2, square, reciprocal, x_), nullptr);
              for (ExprNode* t : {square, reciprocal, q}) CasFreeTree(t);
            }),
            0);
  for (const char* text : {"x^2+3*x", "(x+1)^3*y", "sin(y)*x", "5"}) {
    ExprNode* t = Eval(text);
    EXPECT_TRUE(CasIsPolynomialTerm(t, x_)) << text;
    CasFreeTree(t);
  }
  for (const char* text : {"1/(x+1)", "x^(1/2)", "sin(x)", "(1/x+1)^2"}) {
    ExprNode* t = Eval(text);
    EXPECT_FALSE(CasIsPolynomialTerm(t, x_)) << text;
    CasFreeTree(t);
  }
  ASSERT_EQ(Run([&] {
              ExprNode* poly = nullptr;
              ExprNode* rest = CasSplitPolynomialTerms(Eval("x^2+1/(x+1)+3+y/(x-2)"), x_, &poly);
              EXPECT_EQ(Show(poly), "x^2+3");
              EXPECT_EQ(Show(rest), "y/(x-2)+1/(x+1)");
              CasFreeTree(poly);
              CasFreeTree(rest);
              ExprNode* t = Eval("1/(x^(1/2)+(x+1)^(1/2))");
              EXPECT_EQ(CasHasSqrtDenominator(t, x_), 2);
              CasFreeTree(t);
              t = Eval("x/(x+1)");
              EXPECT_EQ(CasHasSqrtDenominator(t, x_), 0);
              CasFreeTree(t);
              // 1/(1 + √x) = (1 − √x)/(1 − x).
              t = Eval("1/(1+x^(1/2))");
              ExprNode* r = CasRationalizeDenominator(t, x_);
              ASSERT_NE(r, nullptr);
              ExprNode* want = Eval("(1-x^(1/2))/(1-x)");
              ExprNode* diff = CasSimplifyCore(CasSub(r, want));
              EXPECT_TRUE(CasIsZero(diff)) << Show(diff);
              CasFreeTree(diff);
              CasFreeTree(t);
              // Constant factors apart; abs(u) as (u²)^(1/2) in real mode.
              ExprNode* constant = nullptr;
              bool abs = false;
              ExprNode* kept = CasSplitRadicalFactors(Eval("3*y*abs(x)*(x^2+1)^(1/2)"), x_, &constant, &abs);
              EXPECT_TRUE(abs);
              EXPECT_EQ(Show(constant), "3·y");
              ASSERT_EQ(kept->op, kOpProduct);
              EXPECT_EQ(kept->argc, 2);
              EXPECT_EQ(CasRadicalNumerator(CasGetArg(kept, 0), x_) + CasRadicalNumerator(CasGetArg(kept, 1), x_), 2);
              CasFreeTree(kept);
              CasFreeTree(constant);
            }),
            0);
}

// The family's closed forms on the cases it is built for.
TEST_F(RadicalsTest, ClosedForms) {
  struct Row {
    const char* integrand;
    const char* shown;  // empty: only the contract
    double lo, hi;
  } const kRows[] = {
      {"1/(x^2+1)^(1/2)", "ln(abs(x+(x^2+1)^(1/2)))", -3, 3},
      {"1/(1-x^2)^(1/2)", "sin\\xED\\xFC(x)", -0.9, 0.9},
      {"(2*x+1)^(1/2)", "(2·x+1)^(3/2)/3", 0, 3},
      {"x/(x^2+1)^(1/2)", "(x^2+1)^(1/2)", -3, 3},
      {"x^-1*(x^2+1)^(-1/2)", "ln(abs(x))-ln(abs(2·(x^2+1)^(1/2)+2))", 0.2, 3},
      {"(x^2+1)^(-3/2)", "x/(x^2+1)^(1/2)", -3, 3},
      {"1/(1+x^(1/2))", "", 0.1, 4},
      {"(x^3-2*x+5)*(3*x+4)^(1/2)", "", -1, 2},
      {"(x^2+3*x)/(2*x^2-x+3)^(1/2)", "", -2, 2},
      {"x^3/(4*x-x^2)^(1/2)", "", 0.2, 3.8},
      {"1/((x+3)*(x+2)^(1/2))", "2·tan\\xED\\xFC((x+2)^(1/2))", -1.5, 3},
      {"1/(x*(x^2+2*x)^(1/2))", "-(x+2)/(x^2+2·x)^(1/2)", 0.2, 3},
      {"(x+5)/((2*x+1)*(x^2+x+1)^(1/2))", "", -0.4, 3},
  };
  for (const Row& row : kRows) {
    bool complete = false;
    const std::string shown = Radicals(row.integrand, row.lo, row.hi, &complete);
    EXPECT_TRUE(complete) << row.integrand;
    if (*row.shown) {
      EXPECT_EQ(shown, row.shown) << row.integrand;
    }
  }
  // A symbolic radicand: the logarithm with √a.
  ASSERT_EQ(Run([&] {
              ExprNode* plain = nullptr;
              ExprNode* radical = nullptr;
              ExprNode* r = CasIntegrateRadicals(Eval("1/(k*x^2+1)^(1/2)"), x_, &plain, &radical);
              EXPECT_EQ(Show(r), "ln(abs((k·x^2+1)^(1/2)+k^(1/2)·x))/k^(1/2)");
              EXPECT_TRUE(CasIntegrationLeftoverEmpty(plain) && CasIntegrationLeftoverEmpty(radical));
              for (ExprNode* t : {r, plain, radical}) CasFreeTree(t);
            }),
            0);
}

TEST_F(RadicalsTest, ArcsinForms) {
  struct Row {
    const char* root;
    const char* power;
    const char* shown;  // null: no form
  } const kRows[] = {{"(1-x^4)^(-1/2)", "x", "sin\\xED\\xFC(x^2)/2"},
                     {"(1-x^6)^(-1/2)", "x^2", "sin\\xED\\xFC(x^3)/3"},
                     {"(1-x^3)^(-1/2)", "x^(1/2)", "2·sin\\xED\\xFC(x^(3/2))/3"},
                     {"(4-x^4)^(-1/2)", "x", nullptr},
                     {"(1-x^4)^(-1/2)", "x^2", nullptr},
                     {"sin(x)", "x", nullptr}};
  for (const Row& row : kRows) {
    ASSERT_EQ(Run([&] {
                // Two factors as the family meets them (the engine would merge them).
                ExprNode* p = CasNewNode(kOpProduct, 0);
                CasAppendArg(p, Eval(row.root));
                CasAppendArg(p, Eval(row.power));
                ExprNode* r = CasIntegrateArcsinForms(p, x_);
                if (row.shown) {
                  EXPECT_EQ(Show(r), row.shown) << row.root;
                } else {
                  EXPECT_EQ(r, nullptr) << row.root << " gave " << Show(r);
                }
                CasFreeTree(r);
                CasFreeTree(p);
              }),
              0)
        << row.root;
  }
}

// Where the described forms take a root or logarithm of a negative quantity
// in real mode, or have the wrong sign, the sound neighbour is used.
TEST_F(RadicalsTest, FormsHoldOnTheWholeRealDomain) {
  struct Row {
    const char* integrand;
    double lo, hi;
  } const kRows[] = {
      // a·x² + b·x with b < 0: arcsin(−2ax/b − 1) would give the negative.
      {"x/(-x^2-2*x)^(1/2)", -1.9, -0.1},
      {"(x+3)/(-2*x^2-3*x)^(1/2)", -1.4, -0.1},
      // Over g·x + h with g < 0.
      {"1/((2-x)*(x+3)^(1/2))", -2.9, 1.9},
      {"1/((2-x)*(x+3)^(1/2))", 2.1, 6},
      {"1/((1-2*x)*(x^2-4)^(1/2))", 2.2, 5},
      // atanh(√(x+2)) is real only for x < −1: the logarithm beyond.
      {"1/((x+1)*(x+2)^(1/2))", -0.9, 5},
      {"1/((x+1)*(x+2)^(1/2))", -1.9, -1.1},
      // Q negative at the root of the linear factor, h ≠ 0: the arctangent.
      {"1/((x-2)*(x^2-9)^(1/2))", 3.2, 6},
      {"1/((x-2)*(x^2-9)^(1/2))", -6, -3.2},
  };
  for (const Row& row : kRows) {
    bool complete = false;
    Radicals(row.integrand, row.lo, row.hi, &complete);
    EXPECT_TRUE(complete) << row.integrand;
  }
}

// What is not integrated comes back, in either leftover, so that the two add
// up to the rest of the integrand.
TEST_F(RadicalsTest, LeftoversAddUp) {
  bool complete = true;
  // ∫ln|x + √(x²+1)|/x is not elementary: parts leave it.
  Radicals("ln(x)/(x^2+1)^(1/2)", 0.2, 3, &complete);
  EXPECT_FALSE(complete);
  complete = true;
  Radicals("1/((x^2+2)*(x^2+1)^(1/2))+x/(x^2+1)^(1/2)", -2, 2, &complete);
  EXPECT_FALSE(complete);
  complete = true;
  // Two terms of B left, one of them by parts (times Q^(1/2)), combined.
  Radicals("1/((x^2+2)*(x^2+1)^(1/2))+(x+ln(x))/(x^2+1)^(1/2)", 0.2, 3, &complete);
  EXPECT_FALSE(complete);
  complete = true;
  Radicals("sin(x)*(x+1)^(1/2)+x*(x+1)^(1/2)", 0, 3, &complete);
  EXPECT_FALSE(complete);
  complete = true;
  Radicals("1/((x+1)^2*(x^2+1)^(1/2))", -0.5, 3, &complete);
  EXPECT_FALSE(complete);
  ASSERT_EQ(Run([&] {
              // A quadratic denominator is left as a coefficient of Q^(−1/2).
              ExprNode* left = nullptr;
              ExprNode* r = CasIntegrateRationalOverSqrt(Eval("1/(x^2-2)"), x_, Eval("x^2+1"), 2, &left);
              EXPECT_TRUE(CasIsZero(r));
              EXPECT_EQ(Show(left), "1/(x^2-2)");
              CasFreeTree(r);
              CasFreeTree(left);
              // A term that is neither rational nor a logarithm: left whole.
              r = CasIntegrateRationalOverSqrt(Eval("sin(x)"), x_, Eval("x+1"), 1, &left);
              EXPECT_TRUE(CasIsZero(r));
              EXPECT_EQ(Show(left), "sin(x)");
              CasFreeTree(r);
              CasFreeTree(left);
              // Parts with a leftover: it comes back times Q^(1/2).
              ExprNode* q = Eval("x^2+1");
              r = CasIntegrateLogOverSqrtByParts(Eval("ln(x)"), x_, q, &left);
              ASSERT_NE(r, nullptr);
              ASSERT_FALSE(CasIntegrationLeftoverEmpty(left));
              ExprNode* f = Eval("ln(x)/(x^2+1)^(1/2)");
              ExprNode* rest = CasEval(CasMul(CasCopyTree(left), Eval("(x^2+1)^(-1/2)")));
              ExpectContract(f, r, rest, 0.2, 3);
              for (ExprNode* t : {r, left, f, rest, q}) CasFreeTree(t);
              // Parts that finish: nothing left.
              q = Eval("x+4");
              r = CasIntegrateLogOverSqrtByParts(Eval("x*ln(x)"), x_, q, &left);
              ASSERT_NE(r, nullptr);
              EXPECT_TRUE(CasIntegrationLeftoverEmpty(left)) << Show(left);
              f = Eval("x*ln(x)/(x+4)^(1/2)");
              ExprNode* zero = CasMakeZero();
              ExpectContract(f, r, zero, 0.2, 5);
              for (ExprNode* t : {r, left, f, zero, q}) CasFreeTree(t);
              // Not a logarithm times a rational function: no answer.
              q = Eval("x+4");
              EXPECT_EQ(CasIntegrateLogOverSqrtByParts(Eval("ln(x)^2"), x_, q, &left), nullptr);
              EXPECT_EQ(CasIntegrateLogOverSqrtByParts(Eval("ln(x)*sin(x)"), x_, q, &left), nullptr);
              CasFreeTree(q);
            }),
            0);
}

// Through the integral's entry: 1/√(a·x² + b·x + c) and polynomials times
// √(a·x + b) are integrated completely, the answer's derivative equal to the
// integrand.
TEST_F(RadicalsTest, SquareRootsOfQuadraticsAndLinearFormsAreIntegrated) {
  std::mt19937 random(6601);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto check = [&](const std::string& text, double lo, double hi) {
    SCOPED_TRACE(text);
    ExprNode* f = nullptr;
    ExprNode* pair = nullptr;
    ASSERT_EQ(Run([&] {
                CasResetSession();
                f = Eval(text);
                pair = CasIntegrateToPair(CasCopyTree(f), CasCopyTree(x_));
              }),
              0);
    ASSERT_EQ(pair->op, kOpList);
    EXPECT_TRUE(CasIntegrationLeftoverEmpty(CasGetArg(pair, 1))) << Show(CasGetArg(pair, 1));
    ExpectContract(f, CasFirst(pair), CasGetArg(pair, 1), lo, hi);
    CasFreeTree(pair);
    CasFreeTree(f);
  };
  for (int i = 0; i < 6; ++i) {
    const int a = i % 2 == 0 ? pick(1, 4) : -pick(1, 4);
    const int c = pick(2, 5);  // Q(0) > 0: real around 0
    const std::string q = std::to_string(a) + "*x^2+" + std::to_string(pick(-3, 3)) + "*x+" + std::to_string(c);
    check("1/(" + q + ")^(1/2)", -0.4, 0.4);
  }
  for (int i = 0; i < 6; ++i) {
    const int a = pick(1, 3);
    const std::string text = "(" + std::to_string(pick(-3, 3)) + "*x^" + std::to_string(pick(1, 4)) + "+" +
                             std::to_string(pick(1, 3)) + "*x+" + std::to_string(pick(-2, 2)) + ")*(" +
                             std::to_string(a) + "*x+" + std::to_string(pick(1, 5)) + ")^(1/2)";
    check(text, 0, 2);
  }
}

TEST_F(RadicalsTest, BoundsAndEngineState) {
  // Above 250 nodes: nothing tried, the integrand is the plain leftover.
  std::string big = "(x^2+1)^(1/2)";
  for (int i = 1; i < 40; ++i) big += "+" + std::to_string(i) + "*x^" + std::to_string(i) + "*(x+1)^(1/2)";
  ASSERT_EQ(Run([&] {
              ExprNode* f = Eval(big);
              ASSERT_GT(CasCountNodes(f), 250);
              ExprNode* plain = nullptr;
              ExprNode* radical = nullptr;
              ExprNode* r = CasIntegrateRadicals(CasCopyTree(f), x_, &plain, &radical);
              EXPECT_TRUE(CasIsZero(r));
              EXPECT_TRUE(CasTreesEqual(plain, f));
              EXPECT_TRUE(CasIsZero(radical));
              for (ExprNode* t : {r, plain, radical, f}) CasFreeTree(t);
            }),
            0);
  // Complex mode and item 37 are put back after the expansion, also when an
  // engine error leaves through the family.
  for (const int item37 : {0, 1}) {
    for (const bool spent : {false, true}) {
      ExprNode* f = Eval("(x^3+2*x)*(x^2+4*x+1)^(3/2)/(x+2)");  // parsing sets item 37
      CasSetComplexAllowed(0);
      CasSetItem37Mode(item37);
      g_cas.integration.workSteps = spent ? kCasIntegrationStepBudget : 0;
      ExprNode* plain = nullptr;
      ExprNode* radical = nullptr;
      ExprNode* r = nullptr;
      const int code = Run([&] { r = CasIntegrateRadicals(CasCopyTree(f), x_, &plain, &radical); });
      EXPECT_EQ(code, spent ? kCasMemory : 0);
      EXPECT_EQ(CasGetComplexAllowed(), 0);
      EXPECT_EQ(CasGetItem37Mode(), item37) << spent;
      g_cas.integration.workSteps = 0;
      if (code == 0)
        for (ExprNode* t : {r, plain, radical}) CasFreeTree(t);
      CasFreeTree(f);
    }
  }
  CasSetItem37Mode(0);
}

}}  // namespace
