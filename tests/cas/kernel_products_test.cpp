// Products with one kernel at the level of their functions: every rule
// keeps the leftover contract (the result's derivative plus the leftover is
// the integrand) on random products of each kernel family, the bounds of
// the rules leave their integrand whole, and the repeated parts of the
// exponential kernel hand back a real leftover when they stop inside the
// circular kernel.
#include "cas/calculus/integration/kernel_products.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/exp_trig_kernel.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "number_test_util.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// A rule of the family: integrand consumed, x borrowed, the rest through the out.
using Rule = std::function<ExprNode*(ExprNode*, const ExprNode*, ExprNode**)>;

constexpr int kSin = 21, kCos = 22;

class KernelProductsTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    CasSetComplexAllowed(0);  // Real mode, as the tables run
  }

  // The kernel rule of the integrand's one kernel, by the kernel list.
  static Rule ByKernel(ExprNode* (*rule)(ExprNode*, ExprNode*, const ExprNode*, ExprNode**)) {
    return [rule](ExprNode* f, const ExprNode* x, ExprNode** leftover) {
      ExprNode* kernels = CasNewNode(kOpList, 0);
      EXPECT_EQ(CasCollectKernels(f, x, 1, &kernels), 1);
      EXPECT_EQ(kernels->argc, 1);
      ExprNode* k = CasCopyTree(CasFirst(kernels));
      CasFreeTree(kernels);
      return rule(f, k, x, leftover);
    };
  }

  // The rule on the integrand text; d/dx result + leftover − integrand is 0
  // (within 1E-9 of the integrand) at x = at/10000 for every point; the
  // leftover is 0 when complete is set. The shown result and leftover come
  // back through the outs.
  void CheckContract(const std::string& text, const Rule& rule, bool complete, std::initializer_list<int> points,
                     std::string* shownResult = nullptr, std::string* shownLeftover = nullptr) {
    SCOPED_TRACE(text);
    ExprNode* x = CasNameX();
    ASSERT_EQ(Run([&] {
                CasResetSession();  // a calculation of its own, with its own step budget
                ExprNode* f = CasEvalAndExpand(Eval(text));
                ExprNode* rest = nullptr;
                ExprNode* r = rule(CasCopyTree(f), x, &rest);
                ASSERT_NE(r, nullptr);
                ASSERT_NE(rest, nullptr);
                if (shownResult) *shownResult = Show(r);
                if (shownLeftover) *shownLeftover = Show(rest);
                if (complete) { EXPECT_TRUE(CasIntegrationLeftoverEmpty(rest)) << "leftover " << Show(rest); }
                EXPECT_FALSE(CasContainsOp(r, kOpComplex)) << Show(r);
                EXPECT_FALSE(CasContainsOp(rest, kOpComplex)) << Show(rest);
                ExprNode* gap = CasSub(CasAdd(CasDifferentiate(CasCopyTree(r), x), CasCopyTree(rest)), CasCopyTree(f));
                for (int at : points) {
                  ExprNode* point = CasMakeFraction(static_cast<int16_t>(at), 10000);
                  ExprNode* off = CasApprox(CasSubstituteAndReeval(CasCopyTree(gap), x, point));
                  ExprNode* want = CasApprox(CasSubstituteAndReeval(CasCopyTree(f), x, point));
                  CasFreeTree(point);
                  ASSERT_TRUE(want->op == kOpDecimal || want->op == kOpInteger) << Show(want);
                  const double scale = want->op == kOpDecimal
                                           ? std::fabs(static_cast<double>(number_test::DecimalValue(CasLeafDecimal(want))))
                                           : 0.0;
                  const bool exact = off->op == kOpInteger && CasIsZero(off);
                  ASSERT_TRUE(exact || off->op == kOpDecimal) << "at " << at << ": " << Show(off) << " F = " << Show(r) << ", R = " << Show(rest);
                  if (!exact) {
                    EXPECT_LT(std::fabs(static_cast<double>(number_test::DecimalValue(CasLeafDecimal(off)))),
                              1e-9 * std::max(1.0, scale))
                        << "at x = " << at << "/10000: F = " << Show(r) << ", R = " << Show(rest);
                  }
                  CasFreeTree(off);
                  CasFreeTree(want);
                }
                CasFreeTree(gap);
                CasFreeTree(r);
                CasFreeTree(rest);
                CasFreeTree(f);
              }),
              0);
    CasFreeTree(x);
  }

  // The rule leaves the integrand whole: result 0, the integrand as leftover.
  void ExpectUntouched(const std::string& text, const Rule& rule) {
    SCOPED_TRACE(text);
    ExprNode* x = CasNameX();
    ASSERT_EQ(Run([&] {
                ExprNode* f = CasEvalAndExpand(Eval(text));
                ExprNode* rest = nullptr;
                ExprNode* r = rule(CasCopyTree(f), x, &rest);
                EXPECT_TRUE(r && CasIsZero(r)) << Show(r);
                EXPECT_TRUE(rest && CasTreesEqual(rest, f)) << Show(rest);
                CasFreeTree(r);
                CasFreeTree(rest);
                CasFreeTree(f);
              }),
              0);
    CasFreeTree(x);
  }
};

const Rule kProduct = CasIntegrateProductByKernel;

// Random products of every kernel family through the product rule (fixed
// seed): polynomial times an exponential, circular or hyperbolic function of
// a linear argument and powers of ln(x) are integrated whole; polynomials
// times an inverse function keep the contract.
TEST_F(KernelProductsTest, RandomProductsKeepTheContract) {
  std::mt19937 random(163);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto nonzero = [&](int lo, int hi) {
    const int v = pick(lo, hi);
    return v == 0 ? 1 : v;
  };
  const char* const kKernels[] = {"\\xEE\\x02^", "sin", "cos", "sinh", "cosh"};
  for (int i = 0; i < 15; ++i) {
    const std::string a = std::to_string(nonzero(-3, 3));
    const std::string arg = "(" + a + "*x" + (i % 5 == 0 ? "+" + std::to_string(pick(1, 3)) : "") + ")";
    const std::string text =
        std::to_string(nonzero(-4, 4)) + "*x^" + std::to_string(pick(1, 4)) + "*" + kKernels[i % 5] + arg;
    CheckContract(text, kProduct, true, {-9137, -2718, 3141, 7123, 12713});
  }
  for (int i = 0; i < 6; ++i) {
    const std::string text =
        std::to_string(nonzero(-3, 3)) + "*x^" + std::to_string(pick(0, 3)) + "*ln(x)^" + std::to_string(pick(1, 3));
    CheckContract(text, kProduct, true, {2718, 7123, 12713, 25000});
  }
  // Inverse functions, the polynomial's terms each by its kernel: the contract only.
  for (const char* kernel : {"sin\\xED\\xFC(x)", "cos\\xED\\xFC(x)", "sinh\\xED\\xFC(x)", "cosh\\xED\\xFC(x+2)"}) {
    const std::string poly = "(" + std::to_string(nonzero(-3, 3)) + "*x^" + std::to_string(pick(1, 3)) + "+" +
                             std::to_string(pick(-2, 2)) + ")";
    CheckContract(poly + "*" + kernel, CasIntegrateTermsByKernel, false, {-6127, -2718, 3141, 7123});
  }
}

// The kernel rules on their own: the worked products, exact forms compared
// at points by the contract, printed forms where they are plain.
TEST_F(KernelProductsTest, KernelRules) {
  std::string result;
  CheckContract("x^2*\\xEE\\x02^(3*x)", ByKernel(CasIntegrateExpKernel), true, {-2718, 3141}, &result);
  EXPECT_EQ(result, EvalShow("expand(\\xEE\\x02^(3*x)*(x^2/3-2*x/9+2/27))"));
  CheckContract("x^2*2^x", ByKernel(CasIntegrateExpKernel), true, {-2718, 3141});
  CheckContract("x*\\xEE\\x02^(3*x)", CasIntegrateLinearFactorByParts, true, {-2718, 3141}, &result);
  EXPECT_EQ(result, EvalShow("x*\\xEE\\x02^(3*x)/3-\\xEE\\x02^(3*x)/9"));
  CheckContract("x^2*sin(x)", ByKernel(CasIntegrateTrigKernel), true, {-2718, 3141}, &result);
  EXPECT_EQ(result, EvalShow("expand(-x^2*cos(x)+2*x*sin(x)+2*cos(x))"));
  CheckContract("x^2*cosh(x)", ByKernel(CasIntegrateHypKernel), true, {-2718, 3141});
  // The rewriting leaves a polynomial term beside the exponentials (x/2).
  CheckContract("x*cosh(x)^2", ByKernel(CasIntegrateHypKernel), true, {-2718, 3141});
  CheckContract("3*sinh(2*x)^2", ByKernel(CasIntegrateHypKernel), true, {-2718, 3141});
  CheckContract("ln(x)/x", ByKernel(CasIntegrateLnKernel), true, {2718, 31415}, &result);
  EXPECT_EQ(result, EvalShow("ln(x)^2/2"));
  CheckContract("x^2*ln(x)", ByKernel(CasIntegrateLnKernel), true, {2718, 31415});
  CheckContract("ln(x)^2", ByKernel(CasIntegrateLnKernel), true, {2718, 31415});
  // A constant times an inverse function is integrated whole; a polynomial
  // times one leaves the parts step's rest, free of the kernel.
  CheckContract("3*sin\\xED\\xFC(x)", ByKernel(CasIntegrateInverseKernel), true, {-6127, 3141});
  std::string rest;
  CheckContract("x*sin\\xED\\xFC(x)", ByKernel(CasIntegrateInverseKernel), false, {-6127, 3141}, &result, &rest);
  EXPECT_EQ(rest.find("sin\xE2\x81\xBB\xC2\xB9"), std::string::npos) << rest;
  EXPECT_NE(rest, "0");
}

// The rules' bounds and refusals leave the integrand whole.
TEST_F(KernelProductsTest, RefusalsLeaveTheIntegrandWhole) {
  ExpectUntouched("ln(x)^11*x^(-1)", ByKernel(CasIntegrateLnKernel));
  ExpectUntouched("x^20*\\xEE\\x02^x", ByKernel(CasIntegrateExpKernel));
  // Two kernels: the collection fails and the product is left.
  ExpectUntouched("sin(x)*\\xEE\\x02^x", kProduct);
  ExprNode* x = CasNameX();
  ASSERT_EQ(Run([&] {
              ExprNode* f = Eval("sin(x)*\\xEE\\x02^x");
              ExprNode* kernels = CasNewNode(kOpList, 0);
              EXPECT_EQ(CasCollectKernels(f, x, 1, &kernels), 0);
              CasFreeTree(kernels);
              // An ln first factor allows a second kernel, the last found first.
              ExprNode* g = Eval("ln(x)*sin(x)");
              kernels = CasNewNode(kOpList, 0);
              EXPECT_EQ(CasCollectKernels(g, x, 2, &kernels), 1);
              ASSERT_EQ(kernels->argc, 2);
              EXPECT_EQ(Show(CasFirst(kernels)), "sin(x)");
              CasFreeTree(kernels);
              CasFreeTree(g);
              CasFreeTree(f);
            }),
            0);
  CasFreeTree(x);
  // sin(x)^2 is no part of e^(2·i·x): the circular rule takes only q·sin(u).
  ExpectUntouched("x*sin(x)^2", [](ExprNode* f, const ExprNode* x, ExprNode** l) {
    return CasIntegrateTrigKernel(f, CasMakeUnary(kSin, CasCopyTree(x)), x, l);
  });
  // No linear first factor, or a first factor whose integral holds the
  // integrand; a rational function beside a square root of a linear or
  // quadratic form is left to the radical family.
  for (const char* text : {"x^2*\\xEE\\x02^x", "x*(x-1)^(-1)*(x^2+1)^(-1/2)", "x*(2*x+1)^(3/2)"})
    ExpectUntouched(text, [](ExprNode* f, const ExprNode* x, ExprNode** l) {
      ExprNode* r = CasIntegrateLinearFactorByParts(CasCopyTree(f), x, l);
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(*l, nullptr);
      *l = f;
      return r ? r : CasMakeZero();
    });
}

// Repeated parts that stop inside the circular kernel: the result and the
// leftover are the same part of the complex ones, both real, and the
// contract holds for the real integrand.
TEST_F(KernelProductsTest, StoppedPartsLeaveARealLeftover) {
  std::string result, rest;
  CheckContract("x^2*sin(x^2)", ByKernel(CasIntegrateTrigKernel), false, {2718, 7123, 12713}, &result, &rest);
  EXPECT_NE(rest, "0");
  CheckContract("x^2*cos(x^2)", ByKernel(CasIntegrateTrigKernel), false, {2718, 7123, 12713}, &result, &rest);
  EXPECT_NE(rest, "0");
  // Among the terms, such a partial answer whose rest is no smaller than the
  // term is not taken: the later rules get the term itself.
  CheckContract("3*sin(x^2)", ByKernel(CasIntegrateTrigKernel), false, {2718, 7123}, &result, &rest);
  EXPECT_NE(result, "0");
  ExpectUntouched("3*sin(x^2)", CasIntegrateTermsByKernel);
}

// Weights and the other-logarithm test.
TEST_F(KernelProductsTest, WeightsAndLogarithmKernels) {
  ExprNode* x = CasNameX();
  ASSERT_EQ(Run([&] {
              const struct {
                const char* text;
                int weight;
              } kRows[] = {{"x^3+x", 3}, {"5", 0}, {"x^2*(x+1)", 3}, {"x^(-2)", 2}, {"(x+1)^3", 3}, {"sin(x)", 2}};
              for (const auto& row : kRows) {
                ExprNode* t = Eval(row.text);
                EXPECT_EQ(CasKernelWeight(t, x), row.weight) << row.text;
                CasFreeTree(t);
              }
              const struct {
                const char* text;
                int op;
                bool other;
              } kLogs[] = {
                  {"ln(x)^2*x", 19, false},
                  {"ln(x)*tan\\xED\\xFC(x)", 19, true},
                  {"tanh\\xED\\xFC(x)", 19, true},
                  {"tan\\xED\\xFC(x)", 26, false},
                  {"ln(2)*x", 26, false},
              };
              for (const auto& row : kLogs) {
                ExprNode* t = Eval(row.text);
                EXPECT_EQ(CasHasOtherLogKernel(t, x, row.op), row.other) << row.text;
                CasFreeTree(t);
              }
            }),
            0);
  CasFreeTree(x);
}

}}  // namespace
