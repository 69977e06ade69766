// Definite and numeric integration at the level of its functions: the point
// search and its sign rules, the periodic enumeration, the pole signs, the
// abs and signum resolution, the engine state every call leaves (an engine
// error included), the numeric routine nested in the integral command, and
// a property test of exact against numeric values of random integrals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/algebra/arith.h"
#include "cas/algebra/invert.h"
#include "cas/calculus/derivatives/series.h"
#include "cas/calculus/integration/definite.h"
#include "cas/calculus/integration/definite_shortcuts.h"
#include "cas/calculus/integration/integral_command.h"
#include "cas/calculus/integration/numeric_integral.h"
#include "cas/calculus/integration/pole_collection.h"
#include "cas/calculus/limits/limits.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "numtext/decimal_builtin.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class DefiniteTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    InstallHandheldSoftware();
    CasSetComplexAllowed(0);  // Real mode, as the tables run
  }
  void TearDown() override {
    CasSetBreakPolls(nullptr, nullptr);
    PolyTest::TearDown();
  }

  // The printed value of one command text evaluated in a guarded entry.
  std::string Show1(const std::string& text) {
    std::string shown;
    EXPECT_EQ(Run([&] { shown = EvalShow(text); }), 0) << text;
    return shown;
  }

  // The decimal value of an evaluated command text (NaN when it has none).
  double Value(const std::string& text) {
    double out = NAN;
    EXPECT_EQ(Run([&] {
                ExprNode* t = CasApprox(Eval(text));
                if (t->op == kOpDecimal) {
                  const DecimalNumber d = CasLeafDecimal(t);
                  out = BcdToDouble(&d);
                } else if (t->op == kOpInteger && CasIsZero(t)) {
                  out = 0;
                }
                CasFreeTree(t);
              }),
              0)
        << text;
    return out;
  }

  // An integral node of the evaluated parts of "f,x,a,b" (not integrated).
  ExprNode* IntegralOf(const std::string& parts) {
    ExprNode* node = CasNewNode(kOpIntegral, 0);
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i <= parts.size(); ++i) {
      if (i < parts.size() && (parts[i] == '(' || parts[i] == '[')) ++depth;
      if (i < parts.size() && (parts[i] == ')' || parts[i] == ']')) --depth;
      if (i == parts.size() || (parts[i] == ',' && depth == 0)) {
        CasAppendArg(node, Eval(parts.substr(start, i - start)));
        start = i + 1;
      }
    }
    return node;
  }

  // The names in use, in table order.
  static std::vector<std::string> NamesInUse() {
    std::vector<std::string> names;
    for (int i = 0; i < kCasVarLockEntries; ++i) {
      int count = 0;
      const char* text = CasVarLockEntry(i, &count);
      if (!text || !*text) break;
      names.push_back(std::string(text) + "#" + std::to_string(count));
    }
    return names;
  }
};

ExprNode* List(std::initializer_list<ExprNode*> items) {
  ExprNode* l = CasNewNode(kOpList, 0);
  for (ExprNode* i : items) CasAppendArg(l, i);
  return l;
}

ExprNode* Equation(ExprNode* left, ExprNode* right) { return CasMakeBinary(kOpEqual, left, right); }

// A poll that lets `left` polls pass and then breaks every time.
int g_pollsLeft = 0;
int BreakAfterPolls() { return g_pollsLeft-- > 0 ? 0 : kCasBreak; }

TEST_F(DefiniteTest, PeriodicRootsListTheFirstSomeFurtherAndTheLast) {
  ASSERT_EQ(Run([&] {
              ExprNode* e = CasMul(CasNewIntegerConstant(false), CasMakePi());
              const auto enumerate = [&](int hi, int count) {
                ExprNode* lo = CasApprox(CasMakeZero());
                ExprNode* h = CasApprox(CasIntegerFromInt(hi));
                ExprNode* exact = nullptr;
                ExprNode* values = CasEnumeratePeriodicRoots(e, lo, h, &exact, count);
                std::string shown = Show(exact);
                CasFreeTree(values);
                CasFreeTree(exact);
                CasFreeTree(lo);
                CasFreeTree(h);
                return shown;
              };
              EXPECT_EQ(enumerate(10, 3), "{0,π,2·π,3·π}");
              EXPECT_EQ(enumerate(20, 3), "{0,π,2·π,3·π,6·π}");
              // Every instance asked for, and more than the list may hold: no partial list.
              ExprNode* lo = CasApprox(CasMakeZero());
              ExprNode* hi = CasApprox(CasIntegerFromInt(1000));
              ExprNode* exact = nullptr;
              ExprNode* values = CasEnumeratePeriodicRoots(e, lo, hi, &exact, 0);
              EXPECT_TRUE(CasIsErrorCode(values, 1)) << Show(values);
              CasFreeTree(values);
              CasFreeTree(exact);
              CasFreeTree(lo);
              CasFreeTree(hi);
              CasFreeTree(e);
            }),
            0);
}

TEST_F(DefiniteTest, RootsInIntervalKeepAZeroAtABoundOnlyByTheBoundsSigns) {
  ASSERT_EQ(Run([&] {
              const auto roots = [&](ExprNode* lower, ExprNode* upper) {
                ExprNode* s = List({Equation(CasNameX(), CasMakeZero())});
                ExprNode* r = CasRootsInInterval(s, lower, upper, 0);
                std::string shown = Show(r);
                CasFreeTree(r);
                CasFreeTree(lower);
                CasFreeTree(upper);
                return shown;
              };
              // A lower bound 0 that does not read as negative, and one that does.
              EXPECT_EQ(roots(CasMakeZero(), CasMakeOne()), "null");
              EXPECT_EQ(roots(CasMakeBinary(kOpProduct, CasMakeMinusOne(), CasMakeZero()), CasMakeOne()), "{0}");
              // An upper bound 0: kept unless it reads as negative.
              EXPECT_EQ(roots(CasMakeMinusOne(), CasMakeZero()), "{0}");
              EXPECT_EQ(roots(CasMakeMinusOne(), CasMakeBinary(kOpProduct, CasMakeMinusOne(), CasMakeZero())), "null");
              // Exchanged bounds turn the rule around.
              EXPECT_EQ(roots(CasMakeOne(), CasMakeZero()), "{0}");
              EXPECT_EQ(roots(CasMakeZero(), CasMakeMinusOne()), "{0}");
              // Values strictly inside, sorted; the others dropped.
              ExprNode* s = List({Equation(CasNameX(), CasIntegerFromInt(2)), Equation(CasNameX(), CasMakeHalf()),
                                  Equation(CasNameX(), CasIntegerFromInt(5))});
              ExprNode* lo = CasMakeZero();
              ExprNode* hi = CasIntegerFromInt(3);
              ExprNode* r = CasRootsInInterval(s, lo, hi, 0);
              EXPECT_EQ(Show(r), "{1/2,2}");
              CasFreeTree(r);
              CasFreeTree(lo);
              CasFreeTree(hi);
            }),
            0);
}

TEST_F(DefiniteTest, InteriorPointsLeaveOutTheBounds) {
  const struct {
    const char* node;
    const char* points;
  } kCases[] = {
      {"1/(x*(x+1/2)),x,-1,0", "{-1/2}"},  // the 0 kept by the sign rule is the larger bound
      {"1/(x*(x-1)*(x-2)),x,0,2", "{1}"},
      {"1/(x*(x-1)*(x-2)),x,2,0", "{1}"},
      {"tan(x),x,0,4", "{π/2}"},
      {"abs(x-1)+heaviside(x-3),x,0,4", "{1,3}"},
      {"x^2,x,0,4", "null"},
      {"1/x,x,1,1", "null"},  // bounds that do not differ: no search
  };
  for (const auto& c : kCases) {
    ASSERT_EQ(Run([&] {
                ExprNode* node = IntegralOf(c.node);
                ExprNode* points = CasInteriorSingularPoints(node, nullptr);
                EXPECT_EQ(Show(points), c.points) << c.node;
                CasFreeTree(points);
                CasFreeTree(node);
              }),
              0)
        << c.node;
  }
}

TEST_F(DefiniteTest, PoleSignsByTheSideOfTheBound) {
  ASSERT_EQ(Run([&] {
              ExprNode* probe = CasMakeSeriesNode(CasNameX(), CasMakeZero(), Eval("1/x"), 0);
              ExprNode* order = CasMakeZero();
              uint8_t flag = 0;
              probe = CasSeriesExpand(probe, order, &flag);
              const bool seriesBuilt = probe->op != kOpLimitMarker;
              CasFreeTree(probe);
              CasFreeTree(order);
              if (!seriesBuilt) GTEST_SKIP() << "series expansions at a pole are not built yet";
              const struct {
                const char* node;
                int sign;
              } kCases[] = {
                  {"1/x,x,0,1", 1},    {"1/x,x,-1,0", -1}, {"-1/x,x,0,1", -1},
                  {"1/x,x,-1,1", 0},   {"1/x^2,x,-1,1", 1}, {"-1/x^2,x,0,1", -1},
                  {"1/x,x,1,2", 0},
              };
              for (const auto& c : kCases) {
                ExprNode* node = IntegralOf(c.node);
                ExprNode* solution = Equation(CasNameX(), CasMakeZero());
                EXPECT_EQ(CasPoleDivergenceSign(node, solution), c.sign) << c.node;
                CasFreeTree(solution);
                CasFreeTree(node);
              }
            }),
            0);
}

TEST_F(DefiniteTest, AbsAndSignumOfOneSignOnTheInterval) {
  const struct {
    const char* f;
    int a, b;
    const char* shown;
  } kCases[] = {
      {"abs(x-3)", 0, 2, "-x+3"},       {"abs(x-1)", 0, 2, "abs(x-1)"},  {"signum(x-3)", 0, 2, "-1"},
      {"signum(x+1)", 0, 2, "1"},       {"abs(x-3)", 2, 0, "-x+3"},      {"abs(x)", 0, 2, "x"},
      {"x*abs(1/(x-5))", 0, 2, "-x/(x-5)"},
      // The solver's intervals: u < 0 between two roots, nowhere, or beside the interval.
      {"abs(x^2-4)", -1, 1, "-x^2+4"},  {"abs(x^2-4)", 3, 4, "x^2-4"},  {"abs(x^2-4)", 1, 3, "abs(x^2-4)"},
      {"abs(x^2-4)", -4, -3, "x^2-4"},  {"abs(x^2-2*x+2)", 0, 1, "x^2-2*x+2"},
      {"signum(x^2-4)*x", -1, 1, "-x"},
  };
  for (const auto& c : kCases) {
    ASSERT_EQ(Run([&] {
                ExprNode* x = CasNameX();
                ExprNode* a = CasIntegerFromInt(c.a);
                ExprNode* b = CasIntegerFromInt(c.b);
                ExprNode* f = CasResolveAbsSignOnInterval(Eval(c.f), x, a, b);
                ExprNode* expected = Eval(c.shown);
                EXPECT_EQ(Show(f), Show(expected)) << c.f << " on " << c.a << ".." << c.b;
                for (ExprNode* t : {x, a, b, f, expected}) CasFreeTree(t);
              }),
              0)
        << c.f;
  }
}

// Item 37 and the heaviside side hint are back at their values after the
// point search and the evaluation between the bounds, also when a break
// ends them midway.
TEST_F(DefiniteTest, SwitchesComeBackAfterEveryCallAndEveryError) {
  CasSetComplexAllowed(1);
  CasSetItem37Mode(0);
  const char* const kNodes[] = {"heaviside(x-1)*x+1/(x-2),x,0,3", "abs(x-1)*tan(x),x,0,4"};
  for (const char* text : kNodes) {
    for (int polls : {1000000, 3, 10, 30, 100}) {
      ExprNode* node = nullptr;
      ExprNode* g = nullptr;
      ASSERT_EQ(Run([&] {
                  node = IntegralOf(text);
                  g = Eval("heaviside(x-1)*x^2/2+ln(abs(x-2))");
                }),
                0);
      CasSetItem37Mode(0);  // the parser sets it for Real-format input
      g_pollsLeft = polls;
      CasSetBreakPolls(BreakAfterPolls, nullptr);
      Run([&] {
        ExprNode* points = CasInteriorSingularPoints(node, nullptr);
        EXPECT_EQ(CasHeavisideSideHint(), 0);
        ExprNode* v = CasDefIntEvalWithPoints(CasCopyTree(node), g, points, CasMakeZero());
        g = nullptr;
        CasFreeTree(v);
      });
      CasSetBreakPolls(nullptr, nullptr);
      EXPECT_EQ(CasGetItem37Mode(), 0) << text << " " << polls;
      EXPECT_EQ(CasHeavisideSideHint(), 0) << text << " " << polls;
      Run([&] { CasFreeTree(g); });
      Run([&] { CasFreeTree(node); });
    }
  }
}

// The numeric routine evaluates the integrand through the engine's entry
// while the integral's own calculation is open: the enclosing calculation's
// catch level, memory marks, switches and names in use are as they were
// after every numeric integral, one that fails or stays unevaluated included.
TEST_F(DefiniteTest, NumericIntegralLeavesTheEnclosingCalculationAsItWas) {
  // The integral command's handler on nodes of evaluated parts (the names
  // its argument checks hold stay held by the test).
  const char* const kRows[] = {
      "\\xEE\\x02^(-x^2),x,0,1,1\\xE4\\x04-5",  // a value
      "x,x,0,1,-1",                                // the routine's code 8
      "ln(x-1/2),x,0,1,1\\xE4\\x04-5",            // an evaluation error at the nodes
      "x,x,0,\\xEE\\x05,1\\xE4\\x04-5",          // no value
      "\\xEE\\x02^(-x^2),x,0,1",                 // the fallback of a four-argument integral
      "piecewise(x<1,x,ln(x-1)),x,0,2,1\\xE4\\x04-5",
  };
  for (const char* row : kRows) {
    ASSERT_EQ(Run([&] {
                // The names the integral command's checks hold for the calculation.
                ExprNode* y = CasNameY();
                ExprNode* x = CasNameX();
                CasFreeTree(CasLockVarName(y));
                CasFreeTree(CasLockVarName(x));
                const std::vector<std::string> names = NamesInUse();
                const int depth = CasTryDepth();
                const int marks = CasMemoryMarkDepth();
                const int heavy = CasGetHeavyCommand();
                const int complexAllowed = CasGetComplexAllowed();
                ExprNode* node = IntegralOf(row);
                ExprNode* r = CasIntegral(node);
                EXPECT_EQ(NamesInUse(), names) << row;
                EXPECT_EQ(CasTryDepth(), depth) << row;
                EXPECT_EQ(CasMemoryMarkDepth(), marks) << row;
                EXPECT_EQ(CasGetHeavyCommand(), heavy) << row;
                EXPECT_EQ(CasGetComplexAllowed(), complexAllowed) << row;
                CasFreeTree(r);
                CasUnlockAndFree(x);
                CasUnlockAndFree(y);
              }),
              0)
        << row;
  }
}

TEST_F(DefiniteTest, NumericPieceByTheRoutinesCodes) {
  // The rule's middle node falls on the pole: code 27, the node back.
  ASSERT_EQ(Run([&] {
              ExprNode* node = Parse("\\xEE\\x53(1/(x-1/2),x,0,1,1\\xE4\\x04-5)");
              ExprNode* r = CasNumIntegralPiece(node);
              EXPECT_EQ(r, node);
              CasFreeTree(r);
            }),
            0);
  // The tangent substitution over the whole line, to 11 significant digits.
  const double pi = Value("\\xEE\\x53(1/(1+x^2),x,-\\xEE\\x05,\\xEE\\x05,1\\xE4\\x04-10)");
  EXPECT_NEAR(pi, M_PI, 5e-11 * M_PI);
  // A negative tolerance: the routine's code 8 as the answer.
  ASSERT_EQ(Run([&] {
              ExprNode* r = Eval("\\xEE\\x53(x,x,0,1,-1)");
              EXPECT_TRUE(CasIsErrorCode(r, 8)) << Show(r);
              CasFreeTree(r);
            }),
            0);
}

// Random definite integrals of the families the integrator covers, with
// random rational bounds away from poles: the exact value agrees with the
// numeric integral, exchanging the bounds negates it, and the values over
// [a, c] and [c, b] add up to the value over [a, b].
TEST_F(DefiniteTest, ExactAgreesWithNumericAndIsAdditive) {
  std::mt19937 rng(61);
  std::uniform_int_distribution<int> small(1, 5);
  std::uniform_int_distribution<int> sign(0, 1);
  const auto coef = [&] { return std::to_string(sign(rng) ? small(rng) : -small(rng)); };
  const auto integrand = [&](int kind) -> std::string {
    switch (kind) {
      case 0: return coef() + "*x^" + std::to_string(small(rng)) + "+" + coef() + "*x";
      case 1: return coef() + "*\\xEE\\x02^(" + coef() + "*x/5)";
      case 2: return coef() + "*sin(" + coef() + "*x+1)";
      case 3: return "x*cos(" + coef() + "*x)";
      case 4: return "1/(x^2+" + std::to_string(small(rng)) + ")";
      case 5: return "(" + coef() + "*x+1)/(x^2+2*x+" + std::to_string(small(rng) + 1) + ")";
      case 6: return "x*\\xEE\\x02^(x/" + std::to_string(small(rng)) + ")";
      default: return "abs(x-" + std::to_string(small(rng) - 3) + ")";
    }
  };
  std::uniform_int_distribution<int> num(-20, 20);
  std::uniform_int_distribution<int> den(1, 6);
  for (int i = 0; i < 16; ++i) {
    const std::string f = integrand(i % 8);
    std::string a = "(" + std::to_string(num(rng)) + ")/" + std::to_string(den(rng));
    std::string b = "(" + std::to_string(num(rng)) + ")/" + std::to_string(den(rng));
    std::string c = "(" + std::to_string(num(rng)) + ")/" + std::to_string(den(rng));
    const std::string head = "\\xEE\\x53(" + f + ",x,";
    const double exact = Value(head + a + "," + b + ")");
    const double numeric = Value(head + a + "," + b + ",1\\xE4\\x04-12)");
    const double reversed = Value(head + b + "," + a + ")");
    const double left = Value(head + a + "," + c + ")");
    const double right = Value(head + c + "," + b + ")");
    const double scale = std::fmax(1.0, std::fabs(exact));
    ASSERT_FALSE(std::isnan(exact)) << f << " " << a << " " << b;
    EXPECT_NEAR(exact, numeric, 1e-8 * scale) << f << " " << a << " " << b;
    EXPECT_NEAR(reversed, -exact, 1e-9 * scale) << f << " " << a << " " << b;
    EXPECT_NEAR(left + right, exact, 1e-8 * std::fmax(scale, std::fabs(left) + std::fabs(right)))
        << f << " " << a << " " << c << " " << b;
  }
}

}}  // namespace
