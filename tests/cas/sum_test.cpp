// The sum and product engines below the command text: the exact Bernoulli
// numbers, closed forms checked by value, the known series from any start,
// the range checks and the least one-sided limit the bounds go through.
#include <gtest/gtest.h>
#include <gmpxx.h>

#include <cmath>
#include <string>
#include <vector>

#include "cas/calculus/limits/limits.h"
#include "cas/commands/sum/sum.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "numtext/decimal_builtin.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using SumTest = PolyTest;

// |B(n)| for n = 0..count-1 by the recurrence over binomials, in GMP.
std::vector<mpq_class> Bernoulli(int count) {
  std::vector<mpq_class> b{mpq_class(1), mpq_class(-1, 2)};
  for (int i = 2; i < count; ++i) {
    mpq_class total = 0;
    for (int j = 0; j < i; ++j) {
      mpz_class c;
      mpz_bin_uiui(c.get_mpz_t(), static_cast<unsigned long>(i + 1), static_cast<unsigned long>(j));
      total += c * b[static_cast<size_t>(j)];
    }
    mpq_class bi = -total / (i + 1);
    bi.canonicalize();
    b.push_back(bi);
  }
  for (mpq_class& q : b) q = abs(q);
  return b;
}

TEST_F(SumTest, BernoulliNumbersAreExactFractions) {
  const std::vector<mpq_class> expected = Bernoulli(31);
  for (int n = 0; n <= 30; ++n) {
    ExprNode* b = CasBernoulliAbs(n);
    EXPECT_EQ(Show(b), expected[static_cast<size_t>(n)].get_str()) << "n = " << n;
    CasFreeTree(b);
  }
}

// The evaluated command, with no sum or product sign left, equals the
// expected closed form at n = 1..20.
TEST_F(SumTest, ClosedFormsAgreeWithTheirValuesAtOneToTwenty) {
  struct Case {
    const char* command;
    const char* variable;
    const char* closed;
  } cases[] = {
      {"\\xEE\\x51(k,k,1,n)", "n", "n*(n+1)/2"},
      {"\\xEE\\x51(2^k,k,0,n)", "n", "2^(n+1)-1"},
      {"\\xEE\\x51(k^3-2*k,k,1,n)", "n", "(n*(n+1)/2)^2-n*(n+1)"},
      {"\\xEE\\x51(1/(k*(k+1)),k,1,n)", "n", "n/(n+1)"},
      {"\\xEE\\x51(k*2^k,k,1,n)", "n", "(n-1)*2^(n+1)+2"},
      {"sumSeq({1,4,9,16})", "x", "x^3/3+x^2/2+x/6"},
      {"\\xEE\\x52(k+1,k,1,n)", "n", "(n+1)!"},
      {"\\xEE\\x52(2^k,k,1,n)", "n", "2^(n*(n+1)/2)"},
  };
  for (const Case& c : cases) {
    ExprNode* result = Eval(c.command);
    ASSERT_FALSE(CasContainsOp(result, kOpSummationSign) || CasContainsOp(result, kOpProductSign) ||
                 CasContainsOp(result, 42))
        << c.command << " gave " << Show(result);
    ExprNode* var = Parse(c.variable);
    ExprNode* closed = Parse(c.closed);
    for (int n = 1; n <= 20; ++n) {
      ExprNode* at = CasIntegerFromInt(n);
      ExprNode* got = CasSubstituteAndReeval(CasCopyTree(result), var, at);
      ExprNode* want = CasEval(CasSubstituteAndReeval(CasCopyTree(closed), var, at));
      EXPECT_EQ(Show(got), Show(want)) << c.command << " at " << n;
      CasFreeTree(at);
      CasFreeTree(got);
      CasFreeTree(want);
    }
    CasFreeTree(var);
    CasFreeTree(closed);
    CasFreeTree(result);
  }
}

double Approx(ExprNode* t) {
  ExprNode* d = CasApprox(t);
  EXPECT_EQ(d->op, kOpDecimal);
  DecimalNumber x = d->op == kOpDecimal ? CasLeafDecimal(d) : DecimalNumber{};
  const double v = d->op == kOpDecimal ? BcdToDouble(&x) : NAN;
  CasFreeTree(d);
  return v;
}

// The alternating series with denominator k counts from one index lower:
// from any start a >= 1 its value is -ln 2 less the terms before a.
TEST_F(SumTest, AlternatingHarmonicSeriesFromAnyStart) {
  for (int a = 1; a <= 7; ++a) {
    double expected = -std::log(2.0);
    for (int k = 1; k < a; ++k) expected -= (k % 2 ? -1.0 : 1.0) / k;
    const std::string text = "\\xEE\\x51((-1)^k/k,k," + std::to_string(a) + ",\\xEE\\x05)";
    ExprNode* r = Eval(text);
    ASSERT_FALSE(CasContainsOp(r, kOpSummationSign)) << text;
    EXPECT_NEAR(Approx(r), expected, 1e-12) << text;
  }
  // The same with a coefficient, and with the other sign.
  ExprNode* r = Eval("\\xEE\\x51(3*(-1)^(k+1)/k,k,2,\\xEE\\x05)");
  EXPECT_NEAR(Approx(r), 3 * (std::log(2.0) - 1), 1e-12);
}

TEST_F(SumTest, BoundExpressions) {
  struct Case {
    const char* text;
    bool bound;
  } cases[] = {{"3", true},      {"2.5", true},          {"1/3", true},  {"n", true},     {"\\xEE\\x05", true},
               {"n+1", true},    {"2*n^2", true},        {"sin(n)", false}, {"{1,2}", false}, {"\"a\"", false},
               {"x=1", false},   {"abs(n)", false}};
  for (const Case& c : cases) {
    ExprNode* t = Parse(c.text);
    EXPECT_EQ(CasIsBoundExpr(t), c.bound) << c.text;
    CasFreeTree(t);
  }
}

TEST_F(SumTest, LikeDenominatorsAreGathered) {
  ExprNode* t = CasCombineLikeDenominators(Eval("a/x+c+b/x+d/y"));
  ExprNode* expected = Eval("(a+b)/x+c+d/y");
  EXPECT_EQ(Show(t), Show(expected));
  CasFreeTree(t);
  CasFreeTree(expected);
}

// A range whose length is not an integer, or too long to multiply out,
// fails the term-by-term evaluation instead of running.
TEST_F(SumTest, TermByTermRefusesUnusableRanges) {
  struct Case {
    const char* a;
    const char* b;
    bool product;
    bool fails;
  } cases[] = {{"1", "n", false, true},       {"x", "x+3", false, false}, {"1", "30000", false, false}, {"1", "40000", false, true},
               {"0", "40000", true, true},    {"1", "70000", false, true}, {"x", "x+300", false, true},
               {"1", "255", true, false}};
  ExprNode* k = Parse("k");
  for (const Case& c : cases) {
    bool failed = false;
    ExprNode* f = Parse("k");
    ExprNode* r = c.product ? CasProductExplicit(f, k, Eval(c.a), Eval(c.b), &failed)
                            : CasSumExplicit(f, k, Eval(c.a), Eval(c.b), &failed);
    EXPECT_EQ(failed, c.fails) << c.a << ".." << c.b;
    CasFreeTree(r);
  }
  CasFreeTree(k);
}

// The term loops leave the non-real flag as they found it.
TEST_F(SumTest, TermLoopsKeepTheNonRealFlag) {
  ExprNode* k = Parse("k");
  for (int before : {0, 1}) {
    CasSetNonRealFlag(before);
    bool failed = false;
    ExprNode* r = CasSumExplicit(Parse("k^2"), k, Eval("1"), Eval("5"), &failed);
    EXPECT_EQ(CasGetNonRealFlag(), before);
    CasFreeTree(r);
  }
  CasSetNonRealFlag(0);
  CasFreeTree(k);
}

// The closed forms are evaluated at the bounds by one-sided limits, which
// also answer where plain substitution would be wrong or fail.
TEST_F(SumTest, OneSidedLimitsAtTheBounds) {
  struct Case {
    const char* expression;
    const char* point;
    const char* limit;  // null: no result
  } cases[] = {
      {"x^2+1", "2", "5"},     {"2^x", "3", "8"},      {"sin(x)", "0", "0"},         {"ln(x)", "1", "0"},
      {"1/x", "0", "∞"},       {"x^(1/2)", "4", "2"},  {"intg(x)", "2", "2"},        {"x", "\\xEE\\x05", "∞"},
      {"sin\\xED\\xFC(x)", "0", "0"}, {"(x^2-1)/(x-1)", "1", "2"}, {"sin(x)/x", "0", "1"},
  };
  for (const Case& c : cases) {
    ExprNode* r = CasLimitAt(Eval(c.expression), Parse("x"), Eval(c.point), CasMakeOne(), 0);
    if (c.limit) {
      EXPECT_EQ(Show(r), c.limit) << c.expression;
    } else {
      EXPECT_EQ(r->op, kOpLimitMarker) << c.expression << " gave " << Show(r);
    }
    CasFreeTree(r);
  }
}

}}  // namespace
