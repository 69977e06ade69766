// The rational family's entry (preparation of the integrand, the fallback to
// the term-by-term route, ownership of the variable), the real forms over
// biquadratics with real roots, and the change of variable's cube kernels
// with the positivity test they use.
//
// Antiderivatives are checked by value: the engine's derivative plus the
// leftover, less the integrand, is evaluated at points of each interval
// where everything is defined.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integral_command.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/rational_integration.h"
#include "cas/calculus/integration/rational_parts.h"
#include "cas/calculus/integration/substitution.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "command_text_util.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"
#include "poly_fixture.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr int kArcTanhOp = 32, kReOp = 171, kImOp = 172;

struct Interval {
  double lo, hi;
};

class RationalPrepTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    CasSetComplexAllowed(0);  // Real mode, as the tables run
  }

  // A decimal or integer-0 leaf as a double (t consumed), else NaN.
  static double Number(ExprNode* t) {
    double out = NAN;
    if (t->op == kOpDecimal) {
      const DecimalNumber r = CasLeafDecimal(t);
      out = BcdToDouble(&r);
    } else if (t->op == kOpInteger && CasIsZero(t)) {
      out = 0;
    }
    CasFreeTree(t);
    return out;
  }

  // |t| at x = v as a double (t borrowed), from its real and imaginary
  // parts, or NaN where it has no value.
  double AbsAt(const ExprNode* t, const ExprNode* x, double v) {
    double out = NAN;
    Run([&] {
      ExprNode* s = CopyWithValue(t, x, v, "%.9f");
      CasClearEvaluated(s);
      s = CasApprox(CasEval(s));
      const double re = Number(CasApprox(CasEval(CasMakeUnary(kReOp, CasCopyTree(s)))));
      const double im = Number(CasApprox(CasEval(CasMakeUnary(kImOp, CasCopyTree(s)))));
      CasFreeTree(s);
      out = std::hypot(re, im);
    });
    return out;
  }

  // dF/dx + R = f (all borrowed) at six points of every interval where all
  // have values, within 1E-9 relative.
  void ExpectAntiderivative(const ExprNode* f, const ExprNode* big, const ExprNode* rest, const ExprNode* x,
                            const std::vector<Interval>& intervals) {
    ExprNode* gap = nullptr;
    ASSERT_EQ(Run([&] {
                ExprNode* derived = CasDifferentiate(CasCopyTree(big), x);
                gap = CasSub(CasAdd(derived, CasCopyTree(rest)), CasCopyTree(f));
              }),
              0);
    for (const Interval& in : intervals) {
      int points = 0;
      for (int k = 1; k <= 6; ++k) {
        const double v = in.lo + (in.hi - in.lo) * (k - 0.37) / 6;
        const double size = AbsAt(f, x, v);
        const double off = AbsAt(gap, x, v);
        if (std::isnan(size) || std::isnan(off)) continue;
        ++points;
        EXPECT_LE(off, 1e-9 * std::max(1.0, size)) << "at x = " << v << ": F = " << Show(big) << ", R = " << Show(rest);
      }
      EXPECT_GE(points, 4) << "on (" << in.lo << ", " << in.hi << "): F = " << Show(big);
    }
    CasFreeTree(gap);
  }

  // The rational family's entry on the integrand text: [F, R] as a list.
  ExprNode* Rational(const std::string& text, bool withVariable = true) {
    ExprNode* pair = nullptr;
    EXPECT_EQ(Run([&] {
                ExprNode* f = Eval(text);
                ExprNode* left = nullptr;
                ExprNode* big = CasIntegrateRational(f, withVariable ? CasNameX() : CasNameY(), &left);
                pair = CasNewNode(kOpList, 0);
                CasAppendArg(pair, big ? big : CasMakeZero());
                CasAppendArg(pair, left);
              }),
              0);
    return pair;
  }
};

// x^(2k+1)/(a·x^4 + b·x^2 + c) with b^2 − 4ac > 0: the antiderivative is real
// and right on every interval between the real roots, not only the middle one.
TEST_F(RationalPrepTest, OddPowersOverBiquadraticsWithRealRootsStayReal) {
  struct Case {
    const char* text;
    std::vector<Interval> intervals;
  };
  // x^4 − 4x^2 + 1 = 0 at x = ±0.518, ±1.932; 3x^4 − 5x^2 + 1 at ±0.475, ±1.215.
  const std::vector<Interval> around = {{-3, -2}, {-1.8, -0.6}, {-0.45, 0.45}, {0.6, 1.8}, {2, 3}};
  const Case cases[] = {
      {"x^3/(x^4-4*x^2+1)", around},
      {"x/(x^4-4*x^2+1)", around},
      {"(5*x^3-2*x)/(x^4-4*x^2+1)", around},
      {"(2*x^3-x)/(3*x^4-5*x^2+1)", {{-3, -1.3}, {-1.1, -0.55}, {-0.4, 0.4}, {0.55, 1.1}, {1.3, 3}}},
  };
  ExprNode* x = CasNameX();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExprNode* f = nullptr;
    ExprNode* pair = nullptr;
    ASSERT_EQ(Run([&] {
                CasResetSession();
                f = Eval(c.text);
                pair = CasIntegrateToPair(CasCopyTree(f), CasCopyTree(x));
              }),
              0);
    const ExprNode* big = CasFirst(pair);
    const ExprNode* rest = CasGetArg(pair, 1);
    EXPECT_TRUE(CasIntegrationLeftoverEmpty(rest)) << Show(rest);
    EXPECT_FALSE(CasContainsOp(big, kArcTanhOp)) << Show(big);
    ExpectAntiderivative(f, big, rest, x, c.intervals);
    // The antiderivative itself has a real value on every interval.
    for (const Interval& in : c.intervals)
      EXPECT_FALSE(std::isnan(AbsAt(big, x, (in.lo + in.hi) / 2))) << Show(big) << " at " << (in.lo + in.hi) / 2;
    CasFreeTree(pair);
    CasFreeTree(f);
  }
  CasFreeTree(x);
}

// The entry takes its variable (the caller passes a copy: the leak checker
// sees any copy kept or freed twice), prepares the rational terms and keeps
// the others whole.
TEST_F(RationalPrepTest, EntryPreparesRationalTermsAndLeavesTheOthers) {
  ExprNode* x = CasNameX();
  {
    ExprNode* left = nullptr;
    ExprNode* big = nullptr;
    ASSERT_EQ(Run([&] { big = CasIntegrateRational(nullptr, CasNameX(), &left); }), 0);
    EXPECT_EQ(big, nullptr);
    EXPECT_TRUE(CasIntegrationLeftoverEmpty(left));
    CasFreeTree(left);
  }
  {
    ExprNode* pair = Rational("5*y", true);
    EXPECT_EQ(Show(CasFirst(pair)), "5·x·y");
    EXPECT_TRUE(CasIntegrationLeftoverEmpty(CasGetArg(pair, 1)));
    CasFreeTree(pair);
  }
  // Answered whole: partial fractions over linear factors, terms combined
  // first, a decimal coefficient, a repeated cubic (Hermite reduction),
  // a binomial cubic that is not monic, a quartic beside a linear factor.
  for (const char* text : {"(2*x+3)/(x^2+3*x+2)", "1/(x+1)+x/(x^2+1)-2/(x-3)^2", "x/(x^2+2.5)", "1/(x^3+2)^2",
                           "3*x/(2*x^3+1)", "(x^2+1)/((x^4-4*x^2+1)*(x-5))"}) {
    SCOPED_TRACE(text);
    ExprNode* f = nullptr;
    ASSERT_EQ(Run([&] { f = Eval(text); }), 0);
    ExprNode* pair = Rational(text);
    EXPECT_TRUE(CasIntegrationLeftoverEmpty(CasGetArg(pair, 1))) << Show(CasGetArg(pair, 1));
    ExpectAntiderivative(f, CasFirst(pair), CasGetArg(pair, 1), x, {{5.2, 7}, {-2.9, -2.1}});
    CasFreeTree(pair);
    CasFreeTree(f);
  }
  // abs(u) in a denominator is moved up only for this family's own forms:
  // what it does not integrate goes back as it came, for the later rules.
  struct Partial {
    const char* text;
    const char* rest;
  };
  for (const Partial& p : {Partial{"1/abs(x-1)", "1/abs(x-1)"}, Partial{"1/(x+1)+1/abs(x)", "1/abs(x)"},
                           Partial{"x*\\xEE\\x02^x+1/(x+1)", "x*\\xEE\\x02^x"},
                           Partial{"sin(x)/(x^2+1)", "sin(x)/(x^2+1)"}}) {
    SCOPED_TRACE(p.text);
    ExprNode* f = nullptr;
    ASSERT_EQ(Run([&] { f = Eval(p.text); }), 0);
    ExprNode* pair = Rational(p.text);
    ExprNode* want = nullptr;
    ASSERT_EQ(Run([&] { want = Eval(p.rest); }), 0);
    EXPECT_TRUE(CasTreesEqual(CasGetArg(pair, 1), want)) << Show(CasGetArg(pair, 1)) << " for " << Show(want);
    CasFreeTree(want);
    ExpectAntiderivative(f, CasFirst(pair), CasGetArg(pair, 1), x, {{1.2, 3}, {-3, -1.2}});
    CasFreeTree(pair);
    CasFreeTree(f);
  }
  CasFreeTree(x);
}

// Complex numerators: the rectangular form for a real x gives real
// denominators, which split over the rationals (i·x/(x^3 + i) has no form
// over its own denominator here).
TEST_F(RationalPrepTest, ComplexNumeratorsInRectangularForm) {
  StupSetFlag(3, 2);  // Complex
  CasSetComplexAllowed(1);
  ExprNode* x = CasNameX();
  for (const char* text : {"(x+\\xEE\\x01)/(x^2+3)", "\\xEE\\x01/((x-1)*(x+2))", "(2*\\xEE\\x01*x+1)/(x^2+2*x+5)",
                           "\\xEE\\x01*x/(x^3+\\xEE\\x01)"}) {
    SCOPED_TRACE(text);
    ExprNode* f = nullptr;
    ASSERT_EQ(Run([&] { f = Eval(text); }), 0);
    ExprNode* pair = Rational(text);
    EXPECT_TRUE(CasIntegrationLeftoverEmpty(CasGetArg(pair, 1))) << Show(CasGetArg(pair, 1));
    ExpectAntiderivative(f, CasFirst(pair), CasGetArg(pair, 1), x, {{1.5, 3}, {-0.9, 0.9}});
    CasFreeTree(pair);
    CasFreeTree(f);
  }
  // The prepared form alone: i/(x^2 + 1) has a rectangular numerator already.
  ExprNode* rest = nullptr;
  ExprNode* big = nullptr;
  ExprNode* f = nullptr;
  ASSERT_EQ(Run([&] {
              f = Eval("\\xEE\\x01/(x^2+1)");
              big = CasIntegrateRationalPrepared(CasCopyTree(f), x, &rest);
            }),
            0);
  EXPECT_TRUE(CasIntegrationLeftoverEmpty(rest)) << Show(rest);
  ExpectAntiderivative(f, big, rest, x, {{-3, 3}});
  CasFreeTree(big);
  CasFreeTree(rest);
  CasFreeTree(f);
  CasFreeTree(x);
}

TEST_F(RationalPrepTest, PositiveDeep) {
  struct Case {
    const char* text;
    int real;     // the answer in real mode
    int complex;  // in complex mode
  };
  const Case cases[] = {
      {"3", 1, 1},           {"-2", 0, 0},          {"0", 0, 0},
      {"π", 1, 1},           {"abs(x)", 1, 1},      {"x", 0, 0},
      {"x^2", 1, 0},         {"2*x^4", 1, 0},       {"-x^2", 0, 0},
      {"2^(1/2)-1", 1, 1},   {"1-2^(1/2)", 0, 0},   {"sin(x)", 0, 0},
      {"\\xEE\\x02^x", 1, 0}, {"x^(1/2)", 1, 0},   {"x^3", 0, 0},
      {"3+sin(x)^2", 1, 0},  {"(-3)^2", 1, 1},      {"x^(1/3)", 0, 0},
  };
  for (int mode : {0, 1}) {
    if (mode == 1) StupSetFlag(3, 2);  // Complex
    CasSetComplexAllowed(mode);
    for (const Case& c : cases) {
      ExprNode* t = nullptr;
      int got = -1;
      ASSERT_EQ(Run([&] {
                  t = Parse(c.text);
                  t = CasEval(t);
                  got = CasIsPositiveDeep(t);
                }),
                0);
      EXPECT_EQ(got, mode == 0 ? c.real : c.complex) << c.text << " in " << (mode ? "complex" : "real") << " mode";
      CasFreeTree(t);
    }
  }
}

// g = sin(u)^3 or cos(u)^3: the partner (cos for sin) is written through the
// base only in even powers, cos(u)^(2k) = (1 − sin(u)^2)^k, true on the whole
// line. An odd power would need cos(u) = (1 − sin(u)^2)^(1/2), false wherever
// cos(u) < 0: the kernel is refused.
TEST_F(RationalPrepTest, CubeKernelsWriteOnlyEvenPowersOfThePartner) {
  ExprNode* x = CasNameX();
  ExprNode* t = CasNameNode("t");
  struct Case {
    const char* f;
    const char* g;
  };
  // h(g(x))·g'(x) = f(x) on both sides of π/2, where cos changes sign.
  for (const Case& c : {Case{"sin(x)^2*cos(x)^5/(1-sin(x)^2)^2", "sin(x)^3"},
                        Case{"sin(x)^2*cos(x)/(2+sin(x)^6)", "sin(x)^3"},
                        Case{"cos(x)^2*sin(x)^7/(1-cos(x)^2)^3", "cos(x)^3"}}) {
    SCOPED_TRACE(c.f);
    ExprNode* f = nullptr;
    ExprNode* g = nullptr;
    ExprNode* h = nullptr;
    ExprNode* used = nullptr;
    ExprNode* back = nullptr;
    ASSERT_EQ(Run([&] {
                f = Eval(c.f);
                g = Eval(c.g);
                h = CasChangeVariable(CasCopyTree(f), g, x, t, &used);
                if (h) {
                  ExprNode* dg = CasDifferentiate(CasCopyTree(g), x);
                  back = CasMul(CasSubstituteAndReeval(CasCopyTree(h), t, g), dg);
                }
              }),
              0);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(CasContainsTree(x, h)) << Show(h);
    ExprNode* zero = CasMakeZero();
    ExpectAntiderivative(f, zero, back, x, {{0.2, 1.4}, {1.7, 3}, {3.3, 4.6}});
    CasFreeTree(zero);
    for (ExprNode* n : {f, g, h, used, back}) CasFreeTree(n);
  }
  // Odd powers of the partner left: refused.
  for (const Case& c : {Case{"sin(x)^2*cos(x)^2", "sin(x)^3"}, Case{"cos(x)^4*sin(x)^2", "cos(x)^3"},
                        Case{"sin(x)^5/cos(x)", "sin(x)^3"}}) {
    SCOPED_TRACE(c.f);
    ExprNode* h = nullptr;
    ExprNode* used = nullptr;
    ExprNode* g = nullptr;
    ASSERT_EQ(Run([&] {
                g = Eval(c.g);
                h = CasChangeVariable(Eval(c.f), g, x, t, &used);
              }),
              0);
    EXPECT_EQ(h, nullptr) << Show(h);
    CasFreeTree(h);
    CasFreeTree(used);
    CasFreeTree(g);
  }
  CasFreeTree(t);
  CasFreeTree(x);
}

}}  // namespace
