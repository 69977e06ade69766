// The multivariate factoriser's parts: the order of evaluation points, the
// points it accepts, the Taylor coefficients and lifted inverses of the
// lifting, and the bounded search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cas/algebra/factor_int.h"
#include "cas/algebra/factor_multi.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "poly_fixture.h"

class FactorMultiTest : public PolyTest {
 public:
  void SetUp() override {
    PolyTest::SetUp();
    x_ = Eval("x");
    y_ = Eval("y");
  }
  void TearDown() override {
    CasFreeTree(x_);
    CasFreeTree(y_);
    PolyTest::TearDown();
  }
  CasMultiPoly Poly(const std::string& text) {
    ExprNode* t = Eval("expand(" + text + ")");
    CasMultiPoly p;
    EXPECT_TRUE(CasMultiPolyFromExpr(t, {x_, y_}, &p)) << text;
    CasFreeTree(t);
    return p;
  }
  std::string Text(const CasMultiPoly& p) {
    ExprNode* t = CasMultiPolyToExpr(p, {x_, y_});
    std::string s = Show(t);
    CasFreeTree(t);
    return s;
  }
  ExprNode* x_ = nullptr;
  ExprNode* y_ = nullptr;
};

// The tuples of each coordinate sum in turn, the first coordinate falling.
TEST_F(FactorMultiTest, PointsComeByIncreasingSums) {
  CasPoint p{0, 1, 1, 1};
  std::vector<std::string> seen;
  for (int i = 0; i < 11; ++i) {
    seen.push_back(std::to_string(p[1]) + std::to_string(p[2]) + std::to_string(p[3]));
    CasNextPoint(p);
  }
  const std::vector<std::string> want{"111", "211", "121", "112", "311", "221",
                                      "212", "131", "122", "113", "411"};
  EXPECT_EQ(seen, want);
  CasPoint q{0, 1};
  for (int i = 0; i < 3; ++i) CasNextPoint(q);
  EXPECT_EQ(q[1], 4);
}

// A point where the leading coefficient vanishes (the image loses degree) or
// where the image has a repeated factor is rejected.
TEST_F(FactorMultiTest, AcceptPointRejectsDegreeLossAndRepeatedFactors) {
  const CasMultiPoly lossy = Poly("(y-1)*x^2+x+1");
  EXPECT_FALSE(CasAcceptPoint(lossy, 2, CasPoint{0, 1}, x_));
  EXPECT_TRUE(CasAcceptPoint(lossy, 2, CasPoint{0, 2}, x_));
  const CasMultiPoly square = Poly("x^2-2*x*y+1");
  EXPECT_FALSE(CasAcceptPoint(square, 2, CasPoint{0, 1}, x_));
  EXPECT_TRUE(CasAcceptPoint(square, 2, CasPoint{0, 3}, x_));
}

TEST_F(FactorMultiTest, TaylorCoefficientsAndSubstitution) {
  const CasMultiPoly f = Poly("x*y^3+2*y^2+x");
  // f at y = 1 + t: x·(1+t)^3 + 2(1+t)^2 + x; the coefficient of t^2 is 3x + 2.
  EXPECT_EQ(Text(CasTaylorCoeff(f, 1, CasBig::Of(1), 2)), Text(Poly("3*x+2")));
  EXPECT_EQ(Text(CasTaylorCoeff(f, 1, CasBig::Of(1), 0)), Text(Poly("2*x+2")));
  EXPECT_EQ(Text(CasTaylorCoeff(f, 1, CasBig::Of(1), 4)), "0");
  EXPECT_EQ(Text(CasSubstitutePoly(f, 1, CasBig::Of(2))), Text(Poly("9*x+8")));
  EXPECT_EQ(Text(CasLeadCoeffIn(f, 0)), Text(Poly("y^3+1")));
}

// s·a + t·b ≡ 1 modulo p^k, checked coefficient by coefficient.
TEST_F(FactorMultiTest, ExtendedGcdLiftsToThePrimePower) {
  const CasMultiPoly a = Poly("3*x^2+x+5");
  const CasMultiPoly b = Poly("x^3+7*x+2");
  CasMultiPoly s, t;
  ASSERT_TRUE(CasExtGcdLifted(a, b, 32717, 3, &s, &t));
  const CasBig m = CasBig::Of(32717) * CasBig::Of(32717) * CasBig::Of(32717);
  const CasMultiPoly one = CasMultiReduce(CasMultiAdd(CasMultiMul(s, a), CasMultiMul(t, b)), m);
  EXPECT_EQ(Text(one), "1");
  EXPECT_FALSE(CasExtGcdLifted(Poly("x^2-1"), Poly("x-1"), 32717, 2, &s, &t));
}

// Lifted factors with a polynomial leading coefficient, shared out by Wang's
// condition; and a leading coefficient whose integer content holds every
// prime small points can show: no point passes before the search ends, and
// the polynomial comes back whole instead of the search running on.
TEST_F(FactorMultiTest, LeadingCoefficientsAndTheBoundedSearch) {
  ExprNode* vars = Eval("{x,y}");
  ExprNode* r = CasFactorMultivariate(Eval("expand((x*y-1)*(x*y+1))"), vars);
  EXPECT_EQ(r->op, kOpProduct) << Show(r);
  CasFreeTree(r);
  r = CasFactorMultivariate(Eval("expand((3*y^2*x+y+1)*(5*y*x-2))"), vars);
  EXPECT_EQ(r->op, kOpProduct) << Show(r);
  CasFreeTree(r);
  ExprNode* f = Eval("expand((2310*y*x+1)*(x+y))");
  const std::string whole = Show(f);
  r = CasFactorMultivariate(f, vars);
  EXPECT_EQ(Show(r), whole);
  CasFreeTree(r);
  CasFreeTree(vars);
}

std::vector<int> ValuesOf(const std::vector<CasBig>& v) {
  std::vector<int> out;
  for (const CasBig& b : v) out.push_back(BigIntToInt(b.Get()));
  return out;
}

TEST_F(FactorMultiTest, WangConditionWantsAPrimeOfItsOwn) {
  std::vector<CasBig> primes;
  std::vector<int> exponents;
  // v0 = 1, v1 = 12, v2 = 10: 3 is 12's own prime, 5 is 10's.
  EXPECT_TRUE(CasWangCondition({CasBig::Of(1), CasBig::Of(12), CasBig::Of(10)}, &primes, &exponents));
  EXPECT_EQ(ValuesOf(primes), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(exponents, (std::vector<int>{0, 1, 1}));
  EXPECT_FALSE(CasWangCondition({CasBig::Of(1), CasBig::Of(4), CasBig::Of(2)}, &primes, &exponents));
  EXPECT_FALSE(CasWangCondition({CasBig::Of(3), CasBig::Of(9)}, &primes, &exponents));
  EXPECT_FALSE(CasWangCondition({CasBig::Of(1), CasBig::Of(1)}, &primes, &exponents));
}

// The quick square-free test never vouches for a polynomial with a repeated
// factor, whether that factor holds x or not.
TEST_F(FactorMultiTest, SquareFreeByImageNeverMissesARepeatedFactor) {
  struct Case {
    const char* f;
    bool free;
  } cases[] = {
      {"(x*y+1)*(x+y)", true},
      {"(x+y)^2*(x-y+1)", false},
      {"y^2*(x+1)*(x+2)", false},
      {"(y+1)*(x^2+y)", false},  // content in y: left to the gcd
  };
  for (const Case& c : cases) {
    ExprNode* f = Eval("expand(" + std::string(c.f) + ")");
    EXPECT_EQ(CasSquareFreeByImage(f, x_), c.free) << c.f;
    CasFreeTree(f);
  }
  ExprNode* r = Eval("factor(expand(y^2*(x+1)*(x+2)))");
  ExprNode* want = Eval("y^2*(x+1)*(x+2)");
  EXPECT_EQ(Show(r), Show(want));
  CasFreeTree(r);
  CasFreeTree(want);
}

static int BreakAtOnce() { return kCasBreak; }

// A user can stop the point search and the lifting.
TEST_F(FactorMultiTest, TheSearchPollsTheBreakRequest) {
  ExprNode* vars = Eval("{x,y}");
  for (const char* text : {"expand((2310*y*x+1)*(x+y))", "expand((x*y+2)*(x^2+y+3))"}) {
    ExprNode* f = Eval(text);
    g_cas.hooks.pendingBreak = BreakAtOnce;
    EXPECT_EQ(Run([&] { CasFreeTree(CasFactorMultivariate(f, vars)); }), kCasBreak) << text;
    g_cas.hooks.pendingBreak = nullptr;
  }
  CasFreeTree(vars);
}

// The point search and the lifting draw on the factor budget: past it the polynomial stays
// whole when the engine factors on its own behalf and the factor command ends in
// Insufficient Memory; the next factorisation has the whole budget again.
TEST_F(FactorMultiTest, ASpentBudgetLeavesThePolynomialWholeOrEndsTheFactorCommand) {
  ExprNode* vars = Eval("{x,y}");
  const std::string text = "expand((3*y^2*x+y+1)*(5*y*x-2))";
  for (int mode : {0, 1}) {
    ExprNode* f = Eval(text);
    const std::string whole = Show(f);
    CasSetFactorMode(mode);
    std::string shown;
    const int code = Run([&] {
      CasFactorWorkScope scope;
      EXPECT_TRUE(CasChargeFactorWork(kCasFactorWorkBudget));
      ExprNode* r = CasFactorMultivariate(f, vars);
      shown = Show(r);
      CasFreeTree(r);
    });
    CasSetFactorMode(0);
    EXPECT_EQ(code, mode == 0 ? 0 : kCasMemory);
    if (mode == 0) {
      EXPECT_EQ(shown, whole);
    }
  }
  ExprNode* r = CasFactorMultivariate(Eval(text), vars);
  EXPECT_EQ(r->op, kOpProduct);
  CasFreeTree(r);
  CasFreeTree(vars);
}

namespace { inline namespace TLX_UNITY_ID {

// A binomial whose exponents share a divisor splits by the factors of the
// one-variable binomial, written in its two monomials, and one whose exponents
// share none stays whole: the point search found the same factors of
// x^24 - y^2 only after lifting subsets of two dozen modular factors of its
// image, and lifted the y + 1 of x^2 + y^211's image through every power of y
// before it gave up, a large share of the work budget each time.
TEST_F(FactorMultiTest, BinomialsOfPowersSplitByTheOneVariableBinomial) {
  struct Case {
    const char* f;
    const char* factored;
  };
  const Case cases[] = {
      {"x^24-y^2", "(x^12-y)*(x^12+y)"},
      {"x^6-y^3", "(x^2-y)*(x^4+x^2*y+y^2)"},
      {"x^6+y^6", "(x^2+y^2)*(x^4-x^2*y^2+y^4)"},
      {"8*x^3+27*y^6", "(2*x+3*y^2)*(4*x^2-6*x*y^2+9*y^4)"},
      {"4*x^4-9*y^2*z^6", "-(3*y*z^3-2*x^2)*(3*y*z^3+2*x^2)"},
      {"x^4*y^2-x^2", "x^2*(x*y-1)*(x*y+1)"},
      {"x^2*y^4+1", "x^2*y^4+1"},
      {"x^2+y^211", "x^2+y^211"},
      {"x^3*y^2-5*z^7", "x^3*y^2-5*z^7"},
      {"x^5*y^2+x^2*y^9", "x^2*y^2*(x^3+y^7)"},
      {"x^7-y^7", "-(y-x)*(x^6+x^5*y+x^4*y^2+x^3*y^3+x^2*y^4+x*y^5+y^6)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    std::string shown, want;
    uint32_t spent = 0;
    ASSERT_EQ(Run([&] {
                CasFactorWorkScope scope;
                ExprNode* r = Eval(std::string("factor(") + c.f + ")");
                spent = CasFactorWorkSpent();
                ExprNode* w = Eval(c.factored);
                shown = Show(r);
                want = Show(w);
                CasFreeTree(r);
                CasFreeTree(w);
              }),
              0);
    EXPECT_EQ(shown, want);
    EXPECT_LE(spent, 100u);
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// An irreducible polynomial whose image at the search's first point splits
// (a^4 + 4 = (a^2 + 2a + 2)(a^2 - 2a + 2) at b = c = d = 1) is seen whole by
// the image of another point: no subset of the split image's factors is
// lifted through the other names, which took a third of the work budget (a
// second of the sanitized build) each time the simplifier asked.
TEST_F(FactorMultiTest, AnImageThatStaysWholeSparesTheLiftsOfOneThatSplits) {
  ExprNode* vars = Eval("{a,b,c,d}");
  for (const char* text : {"d^4-4*c^3-b^3-a^4", "a^4+b^3+4*c^3-d^4"}) {
    SCOPED_TRACE(text);
    ExprNode* f = Eval(text);
    const std::string whole = Show(f);
    std::string shown;
    uint32_t spent = 0;
    ASSERT_EQ(Run([&] {
                CasFactorWorkScope scope;
                ExprNode* r = CasFactorMultivariate(CasCopyTree(f), vars);
                spent = CasFactorWorkSpent();
                shown = Show(r);
                CasFreeTree(r);
              }),
              0);
    CasFreeTree(f);
    EXPECT_EQ(shown, whole);
    EXPECT_LE(spent, 1000u);
  }
  CasFreeTree(vars);
}

}}  // namespace
