// The limit engine below the command: the real-domain test, the limit mode,
// L'Hopital's rule and its ends, oscillation terms, the heaviside side
// switch, and a property test against the expression's values beside the
// point.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/limits/limit_internal.h"
#include "cas/calculus/limits/limits.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/variables.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class LimitsTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    backend_ = BcdGetBackend();
  }
  // Every path gives back the temporary name and the decimal backend.
  void TearDown() override {
    EXPECT_FALSE(CasVarInUse("_wwwwwww"));
    EXPECT_EQ(BcdGetBackend(), backend_);
    PolyTest::TearDown();
  }
  // The limit of f at the point from the direction by CasLimitAt, printed;
  // "undetermined" for the marker.
  std::string At(const std::string& f, const std::string& point, int direction) {
    ExprNode* r = nullptr;
    EXPECT_EQ(Run([&] { r = CasLimitAt(Eval(f), Eval("x"), Eval(point), CasIntegerFromInt(direction), 0); }), 0) << f;
    if (!r) return "raised";
    std::string s = CasIsLimitUndetermined(r)              ? "undetermined"
                    : CasIsErrorCode(r, kCasUndefined)       ? "Undefined"
                    : CasIsErrorNode(r)                      ? "error"
                                                             : Show(r);
    CasFreeTree(r);
    return s;
  }
  bool Leaves(const std::string& f, const std::string& point, int direction) {
    ExprNode* e = Eval(f);
    ExprNode* x = Eval("x");
    ExprNode* p = Eval(point);
    const std::string before = Show(e);
    const bool r = CasLeavesRealDomain(e, x, p, direction);
    EXPECT_EQ(Show(e), before) << "the expression is borrowed";
    CasFreeTree(e);
    CasFreeTree(x);
    CasFreeTree(p);
    return r;
  }
  // L'Hopital's rule on the two-factor product a·b at the point.
  ExprNode* LHopital(const std::string& a, const std::string& b, const std::string& point, int direction) {
    ExprNode* q = CasMakeBinaryPlain(kOpProduct, Eval(a), Eval(b));
    return CasLimitLHopital(q, Eval("x"), Eval(point), CasIntegerFromInt(direction), 0, 0);
  }
  int32_t backend_ = 0;
};

TEST_F(LimitsTest, RealDomainByTheSideOfApproach) {
  struct Case {
    const char* f;
    const char* point;
    int direction;
    bool leaves;
  } const cases[] = {
      {"ln(x)", "0", -1, true},          {"ln(x)", "0", 1, false},           {"ln(x)", "0", 0, true},
      {"sin\\xED\\xFC(x)", "1", 1, true}, {"sin\\xED\\xFC(x)", "1", -1, false}, {"sin\\xED\\xFC(x)", "2", 0, true},
      {"x^(1/2)", "0", 1, false},        {"x^(1/2)", "0", -1, true},        {"x^(1/3)", "0", -1, false},
      {"ln(1-x)", "1", 1, true},         {"ln(1-x)", "1", -1, false},       {"ln(x^2)", "0", -1, false},
      {"cosh\\xED\\xFC(x)", "1", -1, true}, {"3*x+ln(y)", "0", 0, false},  {"(x-2)^(1/2)", "5", 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Leaves(c.f, c.point, c.direction), c.leaves) << c.f << " at " << c.point << " from " << c.direction;
}

TEST_F(LimitsTest, LimitModeAfterTheCommandAndTheOtherCommands) {
  CasSetLimitMode(3);
  ExprNode* r = Eval("lim(sin(x)/x,x,0)");
  EXPECT_EQ(Show(r), "1");
  CasFreeTree(r);
  EXPECT_EQ(CasLimitMode(), 12);
  ExprNode* node = CasNewNode(kOpLim, 0);
  CasAppendArg(node, Eval("(1-cos(x))/x^2"));
  CasAppendArg(node, Eval("x"));
  CasAppendArg(node, CasMakeZero());
  r = CasLimitInMode7(node);
  EXPECT_EQ(Show(r), "1/2");
  EXPECT_EQ(CasLimitMode(), 7);
  CasFreeTree(r);
  // A limit inside a sum runs in mode 7 and gives 12 back.
  CasSetLimitMode(12);
  ExprNode* sum = Eval("x-(x^2+1)^(1/2)");
  r = CasLimitSum(sum, Eval("x"), CasMakePlusInfinity(), CasMakeMinusOne(), 0, 0);
  EXPECT_EQ(CasLimitMode(), 12);
  CasFreeTree(r);
}

TEST_F(LimitsTest, LHopitalEnds) {
  // Two rounds for (1 - cos x)/x^2.
  ExprNode* r = LHopital("1-cos(x)", "x^(-2)", "0", 1);
  EXPECT_EQ(Show(r), "1/2");
  CasFreeTree(r);
  // A derivative holding an unevaluated diff node.
  r = LHopital("f(x)", "x^(-1)", "0", 1);
  EXPECT_TRUE(CasIsErrorCode(r, kLimitNothingFound)) << Show(r);
  CasFreeTree(r);
  // Derivatives that outgrow the node budget.
  std::string many = "sin(x)";
  for (int k = 2; k <= 40; ++k) many += "+sin(" + std::to_string(k) + "*x)";
  r = LHopital(many, "x^(-1)", "0", 1);
  EXPECT_TRUE(CasIsErrorCode(r, kLimitNothingFound)) << Show(r);
  CasFreeTree(r);
  // Under mode 12 a quotient that comes back ends the rule.
  CasSetLimitMode(12);
  r = LHopital("(x^2+1)^(1/2)", "x^(-1)", "\\xEE\\x05", -1);
  EXPECT_EQ(Show(r), "1");
  CasFreeTree(r);
  // The quotients of e^x ± e^-x come back after two rounds; the limit of
  // the first one is still found through its own rules.
  r = LHopital("\\xEE\\x02^x+\\xEE\\x02^(-x)", "(\\xEE\\x02^x-\\xEE\\x02^(-x))^(-1)", "\\xEE\\x05", -1);
  EXPECT_EQ(Show(r), "1");
  CasFreeTree(r);
  // CasLimitAt never hands the internal code on.
  EXPECT_NE(At("f(x)/x", "0", 1), "error");
}

TEST_F(LimitsTest, OneAndTwoSides) {
  struct Case {
    const char* f;
    const char* point;
    int direction;
    const char* limit;
  } const cases[] = {
      {"1/x", "0", 1, "∞"},
      {"1/x", "0", -1, "-∞"},
      {"1/x", "0", 0, "Undefined"},
      {"1/x^2", "0", 0, "∞"},
      {"y*x", "2", 0, "2·y"},
      {"abs(x)/x", "0", 0, "Undefined"},
      {"(x^3-8)/(x-2)", "2", 0, "12"},
      {"x*\\xEE\\x02^(x)", "-\\xEE\\x05", 0, "0"},
      {"gamma(x)", "0", 1, "∞"},
      {"gamma(x)", "-1", 1, "-∞"},
  };
  for (const Case& c : cases) EXPECT_EQ(At(c.f, c.point, c.direction), c.limit) << c.f << " at " << c.point;
}

TEST_F(LimitsTest, OscillationTermsKeepTheirSignClass) {
  ExprNode* term = CasMakeOscillationTerm(1);
  EXPECT_TRUE(CasContainsOscillation(term));
  ExprNode* r = CasMulConstFactor(CasIntegerFromInt(-2), term);
  // -2·sin(∞) of the positive class: the class turns negative, the factor 2 stays.
  const ExprNode* t = CasIsOscillationTerm(r) ? r : CasLastArg(r);
  ASSERT_TRUE(CasIsOscillationTerm(t)) << Show(r);
  EXPECT_EQ(CasOscillationClass(t), 2);
  CasFreeTree(r);
  // The marker and errors pass through the constant.
  r = CasMulConstFactor(CasIntegerFromInt(5), CasLimitUndetermined());
  EXPECT_TRUE(CasIsLimitUndetermined(r));
  CasFreeTree(r);
  // Oscillating trees are not evaluated.
  ExprNode* sum = CasMakeBinaryPlain(kOpSum, CasMakeOscillationTerm(0), CasMakeOne());
  r = CasEvalUnlessOscillating(sum);
  EXPECT_EQ(r, sum);
  CasFreeTree(r);
}

// The class a term takes from the rest of its sum: positive when the rest
// over the term's coefficient lies above 1, negative below -1, plain between;
// a negative coefficient exchanges the two and the classed term stands alone.
TEST_F(LimitsTest, SumsGiveTheirOscillationTermASign) {
  struct Case {
    const char* coefficient;  // null: the bare term
    int before;               // the term's class before
    const char* rest;
    int after;
    bool alone;  // the coefficient dropped
  } const cases[] = {
      {nullptr, 0, "2", 1, true},      {nullptr, 0, "-3/2", 2, true},  {nullptr, 0, "1/2", 0, true},
      {nullptr, 1, "1/2", 0, true},    {nullptr, 2, "5", 1, true},     {nullptr, 0, "y", 0, true},
      {"3", 0, "4", 1, true},          {"3", 0, "2", 0, false},        {"-1", 0, "2", 1, true},
      {"-2", 0, "-3", 2, true},        {"-2", 0, "1", 0, false},
  };
  for (const Case& c : cases) {
    ExprNode* term = CasMakeOscillationTerm(c.before);
    ExprNode* r = c.coefficient ? CasMakeBinaryPlain(kOpProduct, Eval(c.coefficient), term) : term;
    ExprNode* rest = Eval(c.rest);
    r = CasClassFromOtherTerm(r, rest);
    const ExprNode* t = CasIsOscillationTerm(r) ? r : CasLastArg(r);
    ASSERT_TRUE(CasIsOscillationTerm(t)) << Show(r);
    EXPECT_EQ(CasOscillationClass(t), c.after) << (c.coefficient ? c.coefficient : "1") << " and " << c.rest;
    EXPECT_EQ(r == t, c.alone) << Show(r);
    CasFreeTree(rest);
    CasFreeTree(r);
  }
  // An even power of a term with a positive rest: the base turns positive.
  ExprNode* square = CasMakeBinaryPlain(kOpPower, CasMakeOscillationTerm(0), CasMakeTwo());
  ExprNode* one = CasMakeOne();
  square = CasClassFromOtherTerm(square, one);
  EXPECT_EQ(CasOscillationClass(CasFirst(square)), 1);
  bool even = false;
  EXPECT_EQ(CasClassOfLimitFactor(square, &even), 1);
  EXPECT_TRUE(even);
  CasFreeTree(square);
  CasFreeTree(one);
}

// The signed quotients the classes decide (the plain term leaves them Undefined).
TEST_F(LimitsTest, ClassedOscillationsInQuotients) {
  struct Case {
    const char* f;
    const char* limit;
  } const cases[] = {
      {"x/(sin(x)+2)", "∞"},           {"x/(sin(x)-2)", "-∞"},       {"x/(2-sin(x))", "∞"},
      {"-x/(sin(x)+2)", "-∞"},         {"x/(3*sin(x)+4)", "∞"},      {"x/(-3*sin(x)-4)", "-∞"},
      {"x^2/(sin(x)^2+1)", "∞"},       {"1/(x*(sin(x)+2))", "0"},    {"x/(1/2+sin(x))", "Undefined"},
      {"x/(3*sin(x)+2)", "Undefined"}, {"sin(x)+2", "Undefined"},
  };
  for (const Case& c : cases) EXPECT_EQ(At(c.f, "\\xEE\\x05", -1), c.limit) << c.f;
}

// L'Hopital's derivatives run with complex results off while abs stands in
// the expression, on otherwise, and the switch comes back on every path.
TEST_F(LimitsTest, ComplexSwitchFollowsAbs) {
  static int seen = -1;
  auto record = [](ExprNode* e, const ExprNode*) {
    seen = CasGetComplexAllowed();
    return e;
  };
  CasSetComplexAllowed(0);
  CasFreeTree(CasWithComplexByAbs(Eval("x^2"), nullptr, record));
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(CasGetComplexAllowed(), 0);
  CasSetComplexAllowed(1);
  CasFreeTree(CasWithComplexByAbs(Eval("abs(x)"), nullptr, record));
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(CasGetComplexAllowed(), 1);
  auto raise = [](ExprNode* e, const ExprNode*) -> ExprNode* {
    CasFreeTree(e);
    CasThrow(kCasDomain);
    return nullptr;
  };
  EXPECT_EQ(Run([&] { CasWithComplexByAbs(Eval("abs(x)"), nullptr, raise); }), kCasDomain);
  EXPECT_EQ(CasGetComplexAllowed(), 1);
}

// A piecewise node that reaches the engine (a calculation holding a limit
// keeps an undecided one): each side of the boundary takes its own piece.
TEST_F(LimitsTest, PiecewiseBySideOfItsBoundary) {
  CasSetHeavyCommand(1);
  struct Case {
    const char* f;
    const char* point;
    int direction;
    const char* limit;
  } const cases[] = {
      {"piecewise(x<1,x,x^2+1)", "1", -1, "1"},
      {"piecewise(x<1,x,x^2+1)", "1", 1, "2"},
      {"piecewise(x<1,x,x^2+1)", "1", 0, "Undefined"},
      {"piecewise(x<1,x,x^2+1)", "3", 0, "10"},
      {"piecewise(x>0,x^2,sin(x))", "0", 0, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(At(c.f, c.point, c.direction), c.limit) << c.f << " at " << c.point << " from " << c.direction;
}

TEST_F(LimitsTest, HeavisideSideSwitch) {
  EXPECT_EQ(At("heaviside(x)", "0", 1), "1");
  CasSetHeavisideSideHint(1);
  EXPECT_EQ(At("heaviside(x)", "0", 1), "0");
  EXPECT_EQ(At("heaviside(x)", "0", -1), "1");
  CasResetSession();
  EXPECT_EQ(CasHeavisideSideHint(), 0);
  EXPECT_EQ(At("heaviside(x)", "0", -1), "0");
}

TEST_F(LimitsTest, SeriesMethodNamesAndBackend) {
  // Two indeterminates: the variable expands under the temporary name.
  EXPECT_EQ(At("sin(a*x)/x", "0", 0), "a");
  // A decimal point runs the handheld's routines and gives the old ones back.
  EXPECT_EQ(At("sin(x)/x", "0.", 1), "1");
  ExprNode* r = CasLimitBySeries(Eval("\\xEE\\x02^(1/x)"), Eval("x"), CasMakeZero(), CasMakeOne());
  EXPECT_TRUE(CasIsLimitUndetermined(r) || CasIsPlusInfinity(r)) << Show(r);
  CasFreeTree(r);
}

// The value of f (X standing for the variable) at x, through the engine's
// decimals.
double ValueAt(PolyTest& t, const std::string& f, double x) {
  std::string text = f;
  char number[64];
  std::snprintf(number, sizeof number, "(%.15f)", x);
  const std::string replaced = number;
  size_t at;
  while ((at = text.find('X')) != std::string::npos) text.replace(at, 1, replaced);
  ExprNode* d = CasApprox(t.Eval(text));
  double v = NAN;
  EXPECT_EQ(d->op, kOpDecimal) << text << " gave " << t.Show(d);
  if (d->op == kOpDecimal) {
    DecimalNumber n = CasLeafDecimal(d);
    v = BcdToDouble(&n);
  }
  CasFreeTree(d);
  return v;
}

struct Family {
  std::string f;      // X the variable
  std::string point;  // command text
  double at;          // the point as a number, ±INFINITY for the infinities
  int direction;
};

std::string Poly(std::mt19937& rng, int degree) {
  std::uniform_int_distribution<int> coef(-4, 4);
  std::string s = "(";
  for (int k = degree; k >= 0; --k) {
    int c = coef(rng);
    if (k == degree && c == 0) c = 1;
    s += (k == degree ? "" : "+") + std::string("(") + std::to_string(c) + ")";
    if (k > 0) s += "*X^" + std::to_string(k);
  }
  return s + ")";
}

TEST_F(LimitsTest, FiniteLimitsAgreeWithNearbyValues) {
  std::mt19937 rng(60);
  std::uniform_int_distribution<int> small(1, 5);
  std::uniform_int_distribution<int> root(-3, 3);
  std::vector<Family> cases;
  for (int k = 0; k < 6; ++k) {
    const int r = root(rng);
    const std::string factor = "(X-(" + std::to_string(r) + "))";
    // The other factor of the denominator vanishes elsewhere.
    const std::string other = "(X-(" + std::to_string(r + small(rng)) + "))";
    cases.push_back({factor + "*" + Poly(rng, 2) + "/(" + factor + "*" + other + ")", std::to_string(r), double(r), 0});
    const int a = small(rng) * (k % 2 ? -1 : 1);
    cases.push_back({"sin(" + std::to_string(a) + "*X)/X", "0", 0.0, 0});
    cases.push_back({"(\\xEE\\x02^(" + std::to_string(a) + "*X)-1)/X", "0", 0.0, 0});
    const int b = small(rng);
    cases.push_back({"(1+(" + std::to_string(a) + ")/X)^(" + std::to_string(b) + "*X)", "\\xEE\\x05", INFINITY, 0});
  }
  cases.push_back({"X*ln(X)", "0", 0.0, 1});
  cases.push_back({"X^X", "0", 0.0, 1});
  cases.push_back({"(1-cos(X))/X^2", "0", 0.0, 0});
  cases.push_back({"X-(X^2+1)^(1/2)", "\\xEE\\x05", INFINITY, 0});
  cases.push_back({"abs(X-1)/(X-1)", "1", 1.0, 1});
  cases.push_back({"X*\\xEE\\x02^(-X)", "\\xEE\\x05", INFINITY, 0});
  int answered = 0;
  for (const Family& c : cases) {
    std::string f = c.f;
    for (char& ch : f)
      if (ch == 'X') ch = 'x';
    std::string text = "lim(" + f + ",x," + c.point + (c.direction ? "," + std::to_string(c.direction) : "") + ")";
    CasResetSession();
    ExprNode* r = Eval(text);
    if (r->op == kOpLim) {
      CasFreeTree(r);
      continue;
    }
    ++answered;
    ExprNode* d = CasApprox(CasCopyTree(r));
    ASSERT_EQ(d->op, kOpDecimal) << text << " gave " << Show(r);
    DecimalNumber n = CasLeafDecimal(d);
    const double L = BcdToDouble(&n);
    CasFreeTree(d);
    CasFreeTree(r);
    std::vector<double> probes;
    if (std::isinf(c.at)) {
      probes.push_back(c.at > 0 ? 1e6 : -1e6);
    } else {
      const double h = 1e-6 * (1 + std::fabs(c.at));
      if (c.direction >= 0) probes.push_back(c.at + h);
      if (c.direction <= 0) probes.push_back(c.at - h);
    }
    for (double x : probes) {
      const double v = ValueAt(*this, c.f, x);
      EXPECT_NEAR(v, L, 1e-4 * (1 + std::fabs(L))) << text << " at " << x;
    }
  }
  EXPECT_GE(answered, static_cast<int>(cases.size()) - 2);
}

TEST_F(LimitsTest, InfiniteLimitsGrowTowardsThePoint) {
  struct Case {
    const char* f;  // X the variable
    const char* point;
    double at;
    int direction;
  } const cases[] = {
      {"1/X", "0", 0.0, 1},           {"1/X", "0", 0.0, -1},         {"1/(X-2)^2", "2", 2.0, 0},
      {"ln(X)", "0", 0.0, 1},         {"X^2/ln(X)", "\\xEE\\x05", INFINITY, 0},
      {"X^3-X", "-\\xEE\\x05", -INFINITY, 0}, {"(2*X+3)/(X-1)", "1", 1.0, 1},
  };
  for (const Case& c : cases) {
    std::string f = c.f;
    for (char& ch : f)
      if (ch == 'X') ch = 'x';
    std::string text = "lim(" + f + ",x," + c.point + (c.direction ? "," + std::to_string(c.direction) : "") + ")";
    CasResetSession();
    ExprNode* r = Eval(text);
    ASSERT_EQ(r->op, kOpInfinity) << text << " gave " << Show(r);
    const int sign = CasIsPlusInfinity(r) ? 1 : -1;
    CasFreeTree(r);
    const int side = c.direction >= 0 ? 1 : -1;
    double near3, near6;
    if (std::isinf(c.at)) {
      near3 = ValueAt(*this, c.f, c.at > 0 ? 1e3 : -1e3);
      near6 = ValueAt(*this, c.f, c.at > 0 ? 1e6 : -1e6);
    } else {
      near3 = ValueAt(*this, c.f, c.at + side * 1e-3);
      near6 = ValueAt(*this, c.f, c.at + side * 1e-6);
    }
    EXPECT_GT(near6 * sign, 0) << text;
    EXPECT_GT(std::fabs(near6), std::fabs(near3)) << text;
  }
}

}}  // namespace
