// The differentiation engine and the delta rules at the level of the functions.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cas/algebra/arith.h"
#include "cas/calculus/derivatives/delta_heaviside.h"
#include "cas/calculus/derivatives/diff_commands.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/derivatives/poly_derivative.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_settings.h"
#include "cas/core/cas_ops.h"
#include "cas/core/tree_order.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Engine results are checked through their printed form. Text is evaluated into a tree, the tree
// is handed to a rule under test, and the printed result is compared with the expected text. The
// rules take over the expression tree they are given but only borrow the variable, so a test frees
// the result and the variable and not the input. Engine calls sit inside Run, whose return value
// is the engine's error code, 0 for a calculation that ended normally.
class DerivativesTest : public PolyTest {
 protected:
  // The derivative of the evaluated text in x, printed.
  std::string D(const std::string& text) {
    ExprNode* x = CasNameX();
    // The evaluated tree goes straight into CasDifferentiate and is not freed here, because the
    // call consumes it. x is only borrowed and is freed below.
    ExprNode* d = CasDifferentiate(Eval(text), x);
    std::string s = Show(d);
    CasFreeTree(d);
    CasFreeTree(x);
    return s;
  }
};

// An op without a rule of its own, such as signum or the undefined f, stays as a diff node when it
// holds x, while signum(y) gives 0 because x does not occur in it. For delta the derivative raises
// the order, so delta(x,2) becomes delta(x,3).
TEST_F(DerivativesTest, RulesByOp) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"x", "1"},
      {"y", "0"},
      {"x^3", "3·x^2"},
      {"5", "0"},
      {"\"a\"", "0"},
      {"sin(x)", "cos(x)"},
      {"tanh(x)", "1/(cosh(x))^2"},
      {"heaviside(x)", "delta(x)"},
      {"delta(x,2)", "delta(x,3)"},
      {"signum(x)", "diff(signum(x),x)"},
      {"signum(y)", "0"},
      {"f(x)", "diff(f(x),x)"},
  };
  ASSERT_EQ(Run([&] {
              for (const auto& c : kCases) EXPECT_EQ(D(c.in), c.out) << c.in;
            }),
            0);
}

TEST_F(DerivativesTest, WithRespectToASubtree) {
  ASSERT_EQ(Run([&] {
              ExprNode* s = Eval("sin(x)");
              // The variable may be a whole tree: with s = sin(x) the input is s^2, so the result
              // is 2·s with no cos(x) factor from the chain rule.
              ExprNode* d = CasDifferentiate(Eval("sin(x)^2"), s);
              EXPECT_EQ(Show(d), "2·sin(x)");
              CasFreeTree(d);
              CasFreeTree(s);
            }),
            0);
}

// abs'(u) is signum(u) unless complex mode is on with item 37 clear; the limit
// variant always takes the sign, and leaves its flag clear after.
TEST_F(DerivativesTest, AbsByModeAndTheLimitFlag) {
  ASSERT_EQ(Run([&] {
              EXPECT_EQ(D("abs(x)"), "signum(x)");
              ExprNode* x = CasNameX();
              CasSetComplexAllowed(1);
              CasSetItem37Mode(0);
              // Op 16 is the abs node. With both modes set as above, its derivative stays
              // unevaluated as a diff node.
              ExprNode* held = CasDifferentiate(CasMakeUnaryPlain(16, CasNameX()), x);
              EXPECT_EQ(Show(held), "diff(abs(x),x)");
              CasFreeTree(held);
              // Complex mode is still on and item 37 still clear here, so the signum result comes
              // from the limit variant and not from the modes.
              ExprNode* d = CasDifferentiateForLimit(Eval("abs(x)"), x);
              EXPECT_EQ(Show(d), "signum(x)");
              EXPECT_EQ(g_cas.settings.limitStep, 0);
              CasFreeTree(d);
              CasFreeTree(x);
              CasSetComplexAllowed(0);
            }),
            0);
}

// A tree deeper than the engine's budget ends with 4, not a stack overflow.
TEST_F(DerivativesTest, DeepTreesEndWithInsufficientMemory) {
  const int code = Run([&] {
    ExprNode* t = CasNameX();
    // Each pass wraps the tree in one more unary node, which puts x under 5000 levels. The
    // recursion meets its depth limit long before it reaches the leaf.
    for (int k = 0; k < 5000; ++k) t = CasMakeUnaryPlain(21, t);
    ExprNode* x = CasNameX();
    CasFreeTree(CasDifferentiate(t, x));
  });
  EXPECT_EQ(code, kCasMemory);
  // The depth counter has to be back at zero after the error exit too, not only after a normal
  // return.
  EXPECT_EQ(g_cas.treeDepth, 0);
}

// The polynomial variant and the full engine agree on random polynomials.
TEST_F(DerivativesTest, PolynomialVariantAgreesWithTheEngine) {
  // The fixed seed makes a failing polynomial come back on the next run.
  std::mt19937 rng(5858);
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              for (int round = 0; round < 40; ++round) {
                std::string text;
                const int terms = 1 + static_cast<int>(rng() % 5);
                for (int k = 0; k < terms; ++k) {
                  // Coefficients run from -9 to 9, zero included. The parentheses keep a negative
                  // one legal after the plus sign, as in (-4)*y*x^3.
                  const int c = static_cast<int>(rng() % 19) - 9;
                  text += (k ? "+" : "") + std::string("(") + std::to_string(c) + ")";
                  text += "*" + std::string(rng() % 2 ? "y*" : "") + "x^" + std::to_string(rng() % 7);
                }
                // About half of the rounds multiply the sum by a squared linear factor, so the
                // input text is also tried as a product and not only as a sum of powers.
                if (rng() % 2) text = "(" + text + ")*(x+" + std::to_string(rng() % 5) + ")^2";
                ExprNode* a = CasEval(CasPolyDerivative(Eval(text), x));
                ExprNode* b = CasEval(CasDifferentiate(Eval(text), x));
                // The two results may be equal and still be arranged differently, so their
                // difference is expanded and compared with 0. Copies are subtracted because a and
                // b are printed in the failure message.
                ExprNode* diff = CasEval(CasMakeUnary(kOpExpand, CasSub(CasCopyTree(a), CasCopyTree(b))));
                EXPECT_EQ(Show(diff), "0") << text << ": " << Show(a) << " vs " << Show(b);
                CasFreeTree(a);
                CasFreeTree(b);
                CasFreeTree(diff);
              }
              CasFreeTree(x);
              // A null polynomial counts as zero and gives a 0 tree that the caller owns, not a
              // null pointer.
              ExprNode* z = CasPolyDerivative(nullptr, nullptr);
              EXPECT_EQ(Show(z), "0");
              CasFreeTree(z);
            }),
            0);
}

TEST_F(DerivativesTest, ImpDiffWithoutItsVariablesIsRefused) {
  ASSERT_EQ(Run([&] {
              ExprNode* node = CasMakeBinary(244, Eval("x^2=1"), CasNameX());
              // The refusal comes back as an error node and is not raised, so the body goes on and
              // Run still returns 0. The first node has an equation and one variable, the second
              // only the equation.
              ExprNode* r = CasImpDiff(node);
              EXPECT_TRUE(CasIsErrorCode(r, kCasArgCount));
              CasFreeTree(r);
              r = CasImpDiff(CasMakeUnary(244, Eval("x^2=1")));
              EXPECT_TRUE(CasIsErrorCode(r, kCasArgCount));
              CasFreeTree(r);
            }),
            0);
}

// A simple root r contributes delta(x-r)/|p'(r)|. For x^2-1 the slopes at -1 and 1 are -2 and 2,
// so both terms are halved. At the double root of x^2 the slope is 0 and no such weight exists, so
// the input stays, while x^2+1 has no real root and gives 0.
TEST_F(DerivativesTest, DeltaOfAPolynomialOverItsSimpleRealRoots) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              const struct {
                const char* in;
                const char* out;
              } kCases[] = {
                  {"delta(x^2-1)", "delta(x+1)/2+delta(x-1)/2"},
                  {"delta(x^2)", "delta(x^2)"},
                  {"delta(x^2+1)", "0"},
                  {"delta(x^2-1,1)", "delta(x^2-1,1)"},
              };
              for (const auto& c : kCases) {
                ExprNode* r = CasDeltaOfPolynomial(Eval(c.in), x);
                ExprNode* want = Eval(c.out);
                EXPECT_EQ(Show(r), Show(want)) << c.in;
                CasFreeTree(r);
                CasFreeTree(want);
              }
              CasFreeTree(x);
            }),
            0);
}

// Sifting replaces the factor by its value at the root of the delta. For order 1 the rule is
// f(x)·delta'(x) = f(0)·delta'(x) - f'(0)·delta(x), and f = x gives 0 - delta(x).
TEST_F(DerivativesTest, Sifting) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              const struct {
                const char* in;
                const char* out;
              } kCases[] = {
                  {"sin(x)*delta(x-1)", "sin(1)*delta(x-1)"},
                  {"x*delta(x,1)", "-delta(x)"},
                  {"x^-1*delta(x)", "x^-1*delta(x)"},  // the factor is infinite at the root: unchanged
                  {"heaviside(x)*delta(x)", "heaviside(x)*delta(x)"},  // a step at its jump: unchanged
                  {"y*delta(x-2)", "y*delta(x-2)"},
                  {"cos(x)*delta(2*y-4)", "cos(x)*delta(2*y-4)"},  // the delta is not in x
              };
              for (const auto& c : kCases) {
                ExprNode* r = CasDeltaSift(Eval(c.in), x);
                EXPECT_EQ(Show(r), EvalShow(c.out)) << c.in;
                CasFreeTree(r);
              }
              CasFreeTree(x);
            }),
            0);
}

TEST_F(DerivativesTest, AntiderivativesOfDeltaProducts) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              const struct {
                const char* in;
                const char* out;  // null: gives up with the integrand
              } kCases[] = {
                  {"3*delta(x-2)", "3*heaviside(x-2)"},
                  {"2*x*delta(x^2-4)", "heaviside(x^2-4)"},
                  {"delta(x-1,2)", "delta(x-1,1)"},
                  {"y*delta(x+5)", "y*heaviside(x+5)"},
                  {"delta(x^2-1)", "heaviside(x+1)/2+heaviside(x-1)/2"},
                  {"delta(sin(x))", nullptr},
                  {"delta(x-1)*delta(x-2)", nullptr},
                  {"x*delta(x,1)", nullptr},
                  {"x^2*delta(x-3)", nullptr},  // sifted first by the integral command
              };
              for (const auto& c : kCases) {
                bool done = false;
                // The integrand is consumed and a tree comes back whether or not done is set, so
                // both branches below have to free it.
                ExprNode* r = CasIntegrateDeltaProduct(Eval(c.in), x, &done);
                EXPECT_EQ(done, c.out != nullptr) << c.in;
                if (c.out) {
                  ExprNode* got = CasEval(r);
                  ExprNode* want = Eval(c.out);
                  EXPECT_EQ(Show(got), Show(want)) << c.in;
                  CasFreeTree(got);
                  CasFreeTree(want);
                } else {
                  CasFreeTree(r);
                }
              }
              ExprNode* integrand = Eval("5*delta(x+1)");
              // The leftover starts as a real tree, so the null check below shows that the call
              // itself cleared it. The integrand is replaced in place.
              ExprNode* leftover = CasIntegerFromInt(7);
              EXPECT_TRUE(CasIntegrateDeltaIntegrand(&integrand, &leftover, x));
              EXPECT_EQ(Show(integrand), EvalShow("5*heaviside(x+1)"));
              EXPECT_EQ(leftover, nullptr);
              CasFreeTree(integrand);
              // Linearity is judged in x alone, so 2*y-x passes although it holds y. The argument
              // x^2-1 fails.
              ExprNode* linear = Eval("delta(2*y-x)*delta(x+3)");
              ExprNode* square = Eval("delta(x^2-1)+3");
              EXPECT_TRUE(CasAllDeltaArgsLinear(linear, x));
              EXPECT_FALSE(CasAllDeltaArgsLinear(square, x));
              CasFreeTree(linear);
              CasFreeTree(square);
              CasFreeTree(x);
            }),
            0);
}

}}  // namespace
