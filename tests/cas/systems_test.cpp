// Systems of equations below the solve command: the linear solver's statuses,
// the linearity test, the substitution route, the pair reduction, the
// resultant, and soundness (every tuple makes every equation 0).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cas/algebra/equation_commands.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/reeval.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/solve_system.h"
#include "cas/algebra/systems.h"
#include "cas/calculus/limits/resultant.h"
#include "cas/core/cas_settings.h"
#include "cas/core/graph_tests.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Linear and Polynomial evaluate their texts, hand the fresh trees to the solver, free the result
// and return it as text, so a test compares strings. The status comes back through the pointer.
class SystemsTest : public PolyTest {
 protected:
  // The equations and variables of a linear or polynomial system, solved.
  std::string Linear(const std::string& eqs, const std::string& vars, int* status) {
    ExprNode* r = CasSolveLinearSystem(Eval(eqs), Eval(vars), status);
    std::string shown = Show(r);
    CasFreeTree(r);
    return shown;
  }
  std::string Polynomial(const std::string& eqs, const std::string& vars, int* status) {
    ExprNode* r = CasSolvePolynomialSystem(Eval(eqs), Eval(vars), status);
    std::string shown = Show(r);
    CasFreeTree(r);
    return shown;
  }
  // The variable is freed here after the call, while the two polynomials are handed over. The
  // result is expanded before it is shown, so the expected texts do not depend on the form in
  // which the algorithm leaves it.
  std::string Resultant(const std::string& a, const std::string& b, const std::string& x, int* flag = nullptr) {
    ExprNode* v = Eval(x);
    ExprNode* r = CasEvalAndExpand(CasResultantWithFlag(Eval(a), Eval(b), v, flag));
    std::string shown = Show(r);
    CasFreeTree(r);
    CasFreeTree(v);
    return shown;
  }
};

TEST_F(SystemsTest, LinearStatuses) {
  ASSERT_EQ(Run([&] {
              // The statuses by example: 0 is a single solution; 5 a family, where the second
              // equation is twice the first and y stays free as y=y; 4 a contradiction, x + y
              // being both 1 and 2; 3 fewer equations than variables, with the system handed back;
              // 2 a system that is not linear; 1 a third equation that the solution of the first
              // two does not meet, 1 + 2 - 4 = -1. An equation that is plainly 0 does not count,
              // and a name such as a may stay in the coefficients.
              struct Row {
                const char* eqs;
                int status;
                const char* result;
              } rows[] = {
                  {"{x+y-3,x-y-1}", 0, "{x=2,y=1}"},
                  {"{x+y-1,2*x+2*y-2}", 5, "{x=-y+1,y=y}"},
                  {"{x+y-1,x+y-2}", 4, "{}"},
                  {"{x+y-1}", 3, "{x+y-1}"},
                  {"{x^2+y,y}", 2, "{}"},
                  {"{x-1,y-2,x+y-4}", 1, "{x=1,y=2}"},
                  {"{0,x+y-2,x-y}", 0, "{x=1,y=1}"},
                  {"{a*x+y-1,x-y}", 0, "{x=1/(a+1),y=1/(a+1)}"},
              };
              for (const Row& row : rows) {
                int status = -1;
                const std::string got = Linear(row.eqs, "{x,y}", &status);
                EXPECT_EQ(status, row.status) << row.eqs;
                if (row.status != 1) {
                  EXPECT_EQ(got, row.result) << row.eqs;
                }
              }
            }),
            0);
}

TEST_F(SystemsTest, LinearityTest) {
  ASSERT_EQ(Run([&] {
              ExprNode* vars = Eval("{x,y}");
              // Linear means linear in the listed variables: a*x+b*y passes since a and b are not
              // in vars, while x*y fails though each factor alone has degree 1.
              for (auto [eqs, linear] : {std::pair{"{x*y-1}", false}, {"{sin(x)+y}", false}, {"{x+y-3,x-y}", true},
                                         {"{a*x+b*y}", true}, {"{x^2+y}", false}}) {
                ExprNode* e = Eval(eqs);
                EXPECT_EQ(CasIsLinearSystem(e, vars), linear) << eqs;
                CasFreeTree(e);
              }
              ExprNode* none = Eval("{}");
              EXPECT_FALSE(CasIsLinearSystem(none, vars));
              CasFreeTree(none);
              CasFreeTree(vars);
            }),
            0);
}

TEST_F(SystemsTest, PolynomialRoutes) {
  ASSERT_EQ(Run([&] {
              int status = 0;
              // Substitution: y − 2 first, then x·y − 1 with y = 2.
              const std::string one = Polynomial("{x*y-1,y-2}", "{x,y}", &status);
              EXPECT_TRUE(one == "{{y=2,x=1/2}}" || one == "{{x=1/2,y=2}}") << one;
              EXPECT_EQ(status, 0);
              // The pair reduction leaves −1, which holds no variable.
              status = 0;
              Polynomial("{x^2+y-1,x^2+y-2}", "{x,y}", &status);
              EXPECT_EQ(status, 4);
              status = 0;
              // One equation in two variables is handed back unsolved, with the same status 3 as
              // in the linear solver.
              EXPECT_EQ(Polynomial("{x^2+y^2-1}", "{x,y}", &status), "{x^2+y^2-1}");
              EXPECT_EQ(status, 3);
              // The resultant in x leaves a quadratic in y.
              status = 0;
              // With x = y + 1 the first equation becomes 2y^2 + 2y - 4 = 0, so y is 1 or -2 and x
              // is 2 or -1. Either order of the tuples passes.
              const std::string two = Polynomial("{x^2+y^2-5,x-y-1}", "{x,y}", &status);
              EXPECT_EQ(status, 0);
              EXPECT_TRUE(two == "{{x=2,y=1},{x=-1,y=-2}}" || two == "{{x=-1,y=-2},{x=2,y=1}}") << two;
            }),
            0);
}

TEST_F(SystemsTest, BackSubstitutionReservesTheSolvedNames) {
  ASSERT_EQ(Run([&] {
              CasVarLockClear();
              // x has to be free before the solve, or the check below would not show that the
              // solve reserved it. The locks are cleared at both ends, so names held by other
              // tests do not mix with these.
              ASSERT_FALSE(CasVarInUse("x"));
              int status = 0;
              Polynomial("{x^2+y^2-5,x^2-y-1}", "{x,y}", &status);
              EXPECT_EQ(status, 0);
              EXPECT_TRUE(CasVarInUse("x"));
              EXPECT_TRUE(CasVarInUse("y"));
              CasVarLockClear();
            }),
            0);
}

TEST_F(SystemsTest, VariableOrderScores) {
  ASSERT_EQ(Run([&] {
              ExprNode* eqs = Eval("{x^3+y,x*y+z^2,sin(z)+y}");
              ExprNode* vars = Eval("{x,y,z}");
              ExprNode* order = CasOrderVariables(eqs, vars);
              // y: 1 + 1 + 1; x: 3 + 1; z holds a sine: 1100 − 2.
              EXPECT_EQ(Show(order), "{y,x,z}");
              for (ExprNode* t : {eqs, vars, order}) CasFreeTree(t);
            }),
            0);
}

TEST_F(SystemsTest, Resultants) {
  ASSERT_EQ(Run([&] {
              EXPECT_EQ(Resultant("x-a", "x-b", "x"), "a-b");
              EXPECT_EQ(Resultant("x^2-1", "x-1", "x"), "0");
              // A constant c against a polynomial of degree n gives c^n, here 5^3 = 125, in either
              // order; two constants give the empty product 1.
              EXPECT_EQ(Resultant("x^3+x+1", "5", "x"), "125");
              EXPECT_EQ(Resultant("5", "x^3+x+1", "x"), "125");
              EXPECT_EQ(Resultant("3", "7", "x"), "1");
              // deg 1 and deg 3 are both odd: the exchange changes the sign.
              const std::string ab = Resultant("x-2", "x^3-x", "x");
              const std::string ba = Resultant("x^3-x", "x-2", "x");
              EXPECT_EQ(ab, "6");
              EXPECT_EQ(ba, "-6");
              // Degrees 2 and 2 through the subresultant sequence: res = ∏(a_i − b_j).
              EXPECT_EQ(Resultant("(x-1)*(x-2)", "(x-3)*(x-5)", "x"), "24");
              EXPECT_EQ(Resultant("x^2+y^2-5", "x-y-1", "x"), "2·y^2+2·y-4");
              EXPECT_EQ(Resultant("x^3-2", "x^2+1", "x"), "5");
              // A fraction: the resultant of the numerators over the product of the denominators.
              EXPECT_EQ(Resultant("(x-1)/2", "x-3", "x"), "-1");
              int flag = 0;
              EXPECT_EQ(Resultant("x-a", "b", "x", &flag), "b");
              EXPECT_EQ(flag, 0);
              EXPECT_EQ(Resultant("2*x^3+a", "a", "x", &flag), "8·a");
              EXPECT_EQ(flag, 1);
            }),
            0);
}

// The triangular decomposition stops after its pair budget and reports the
// system unsolved instead of running on.
// The branch's own argument checks, below the command's (which refuses a
// variable argument that is no list of the same length first).
TEST_F(SystemsTest, SystemBranchRefusals) {
  ASSERT_EQ(Run([&] {
              int unsolved = 0;
              ExprNode* r = CasSolveSystem(Eval("solve({x+y=1,x-y=2},x)"), &unsolved);
              EXPECT_TRUE(CasIsErrorCode(r, kCasWrongType)) << Show(r);
              CasFreeTree(r);
              r = CasSolveSystem(Parse("solve({x+y=1,x-y=2},{x,x})"), &unsolved);
              EXPECT_TRUE(CasIsErrorCode(r, 8)) << Show(r);
              CasFreeTree(r);
              // A relation other than an equation is no error here: the list comes back as it was
              // given.
              r = CasSolveSystem(Parse("solve({x+y=1,x≠y},{x,y})"), &unsolved);
              EXPECT_EQ(Show(r), "{x+y=1,x≠y}");
              CasFreeTree(r);
            }),
            0);
}

// A residual that still depends on a free variable of the tuple must vanish
// for every value of it; one in parameters only counts as 0.
TEST_F(SystemsTest, TupleCheckKeepsFreeVariablesFree) {
  ASSERT_EQ(Run([&] {
              // In the first row x = -1 leaves y + 2, which is 0 for one y but not for all, so the
              // tuple fails; with x = y + 1 the residual cancels. Here y=y marks y as free. x^2 -
              // a^2 cancels at x = a, and x/y at y = 0 fails. In the last row a is a parameter,
              // not a variable of the tuple, so it does not count against it.
              struct Row {
                const char* tuple;
                const char* expression;
                bool fails;
              } rows[] = {{"{y=y,x=-1}", "-x+y+1", true},  {"{y=y,x=y+1}", "-x+y+1", false},
                          {"{x=2,y=1}", "x+y-3", false},    {"{x=2,y=2}", "x+y-3", true},
                          {"{x=a}", "x^2-a^2", false},      {"{x=1,y=0}", "x/y", true},
                          // Nothing of the tuple put in: x is free, x = 0 does not hold for every x.
                          {"{y=0,x=x}", "x", true},         {"{y=0,x=x}", "a", false}};
              for (const Row& row : rows) {
                ExprNode* t = Parse(row.tuple);
                ExprNode* e = Eval(row.expression);
                // Mode 1 tests an equation's expression, which must vanish; mode 0 below turns the
                // test round for a denominator, which must not.
                EXPECT_EQ(CasTupleFailsEquation(t, e, 1), row.fails) << row.tuple << " in " << row.expression;
                CasFreeTree(t);
                CasFreeTree(e);
              }
              // Mode 0: a denominator that is 0 at the tuple fails it.
              ExprNode* t = Parse("{x=1,y=0}");
              ExprNode* d = Eval("y");
              EXPECT_TRUE(CasTupleFailsEquation(t, d, 0));
              CasFreeTree(t);
              CasFreeTree(d);
            }),
            0);
}

// A point or a family that lies on an earlier family says nothing new, also
// where the family's values depend on its free variable.
TEST_F(SystemsTest, SubsumedTuplesGo) {
  ASSERT_EQ(Run([&] {
              // In the first row {y=1/x,x=x} is the curve x = 1/y again with x as the free
              // variable, and the point x = y = -1 lies on it; the last tuple has z = 0 and stays.
              // In the second, y = 0 and y = 2 give z = 0 and z = 4, so both points go. The line
              // and plane row shows that an earlier tuple can be dropped for a later one. In the
              // last row the family has z = 4 at y = 2, so z = 1 stays.
              struct Row {
                const char* tuples;
                const char* kept;
              } rows[] = {
                  {"{{z=1,y=y,x=1/y},{z=1,y=1/x,x=x},{z=1,y=-1,x=-1},{z=0,y=-1,x=0}}", "{{z=1,y=y,x=1/y},{z=0,y=-1,x=0}}"},
                  {"{{z=2*y,y=y,x=2},{z=0,y=0,x=2},{z=4,y=2,x=2},{z=0,y=2,x=0}}", "{{z=2*y,y=y,x=2},{z=0,y=2,x=0}}"},
                  {"{{y=0,x=x},{y=0,x=3},{y=1,x=1}}", "{{y=0,x=x},{y=1,x=1}}"},
                  // A line met before the plane it lies in.
                  {"{{z=z,y=0,x=1},{z=z,y=0,x=x}}", "{{z=z,y=0,x=x}}"},
                  // A point off the family stays.
                  {"{{z=2*y,y=y,x=2},{z=1,y=2,x=2}}", "{{z=2*y,y=y,x=2},{z=1,y=2,x=2}}"},
              };
              for (const Row& row : rows) {
                ExprNode* kept = CasDropSubsumedTuples(Parse(row.tuples));
                ExprNode* want = Parse(row.kept);
                EXPECT_EQ(Show(kept), Show(want)) << row.tuples;
                CasFreeTree(kept);
                CasFreeTree(want);
              }
            }),
            0);
}

TEST_F(SystemsTest, ManyPairsStopAtTheBudget) {
  ASSERT_EQ(Run([&] {
              int status = 0;
              ExprNode* r = CasSolvePolynomialSystem(Eval("{x^2*y+z^3-1,y^2*z+x^3-2,z^2*x+y^3-3}"), Eval("{x,y,z}"), &status);
              // Solved or given up, both are accepted: what counts is that the call returns, and
              // with one of these two statuses.
              EXPECT_TRUE(status == 0 || status == 6) << status;
              CasFreeTree(r);
            }),
            0);
}

// --- Soundness ---

class SystemsSoundness : public SystemsTest {
 protected:
  // Every tuple of solve(system, vars), substituted into each equation and
  // evaluated, gives 0; a free variable stays free.
  void ExpectSound(const std::string& system, const std::string& vars) {
    ASSERT_EQ(Run([&] {
                ExprNode* result = Eval("solve(" + system + "," + vars + ")");
                SCOPED_TRACE(system + " -> " + Show(result));
                // A result without tuples, such as an empty list or a command handed back, has
                // nothing to put in and passes. The check is for wrong solutions, not for lost
                // ones.
                if (result->op != kOpList || result->argc == 0) {
                  CasFreeTree(result);
                  return;
                }
                // A single solution comes as a flat list such as {x=2,y=1}, several as a list of
                // lists. The flat one is wrapped in a list of its own, so the loop below meets
                // tuples in both cases.
                if (CasFirst(result)->op == kOpEqual) {
                  ExprNode* wrapped = CasNewNode(kOpList, 0);
                  CasAppendArg(wrapped, result);
                  result = wrapped;
                }
                ExprNode* eqs = Eval(system);
                CasForEachArg(result, [&](const ExprNode* tuple) {
                  ASSERT_EQ(tuple->op, kOpList) << Show(tuple);
                  CasForEachArg(eqs, [&](const ExprNode* e) {
                    // The equation is copied because its tree stays in eqs for the next tuple. It
                    // becomes an expression that is 0 where the equation holds, and is expanded
                    // fully so that terms in a free variable cancel: {x=-y+1,y=y} in x+y=1 gives
                    // -y+1+y-1.
                    ExprNode* at = CasSubstituteTuple(CasEquationToExpr(CasCopyTree(e)), tuple);
                    at = CasEvalAndExpandFull(CasEval(at));
                    EXPECT_TRUE(CasIsZero(at)) << Show(tuple) << " in " << Show(e) << ": " << Show(at);
                    CasFreeTree(at);
                  });
                });
                CasFreeTree(eqs);
                CasFreeTree(result);
              }),
              0);
  }
};

TEST_F(SystemsSoundness, ExampleSystems) {
  for (auto [system, vars] : {std::pair{"{x+y=3,x-y=1}", "{x,y}"}, {"{x+y=1,2*x+2*y=2}", "{x,y}"},
                              {"{x^2+y^2=5,x-y=1}", "{x,y}"}, {"{x*y=1,y=2}", "{x,y}"}, {"{x*y=1,x=y}", "{x,y}"},
                              {"{x+y+z=6,x-y=0,z=2*x}", "{x,y,z}"}, {"{x^2-y=0,x+y=2}", "{x,y}"},
                              {"{x^2+y^2=25,x+y=7}", "{x,y}"}, {"{x/y=2,x+y=3}", "{x,y}"},
                              // Pairs sharing a factor, solved also where an elimination divisor vanishes.
                              {"{x^2*y=x*y,x*y^2=x*y}", "{x,y}"}, {"{x*y=x,x*z=x,y*z=y}", "{x,y,z}"},
                              {"{(x-1)*y=0,(x-1)*z=0,x*y*z=0}", "{x,y,z}"}})
    ExpectSound(system, vars);
}

TEST_F(SystemsSoundness, RandomLinearSystems) {
  std::mt19937 random(4949);
  // Coefficients may be 0 and rows may depend on each other, so systems with a family or without a
  // solution can occur beside the regular ones.
  std::uniform_int_distribution<int> coeff(-4, 4);
  for (int round = 0; round < 12; ++round) {
    const int n = round % 2 == 0 ? 2 : 3;
    const char* names[] = {"x", "y", "z"};
    std::string system = "{";
    for (int i = 0; i < n; ++i) {
      std::string row;
      for (int j = 0; j < n; ++j) row += "+(" + std::to_string(coeff(random)) + ")*" + names[j];
      system += (i ? "," : "") + row + "=" + std::to_string(coeff(random));
    }
    system += "}";
    ExpectSound(system, n == 2 ? "{x,y}" : "{x,y,z}");
  }
}

// --- The graph-screen tests through their hooks ---

int LitAtOrigin(const DecimalNumber& x, const DecimalNumber& y) {
  if (!CasBcdIsZero(x) || !CasBcdIsZero(y)) return CasBcdGreater(x, CasBcdFromShortChecked(100)) ? -2 : 0;
  return 1;
}
int LitPixel(int16_t column, int16_t row) { return column == 3 && row == 4 ? 1 : column > 158 ? -2 : 0; }

TEST_F(SystemsTest, GraphTestsAskTheInstalledHooks) {
  ASSERT_EQ(Run([&] {
              CasSetPlotTestHook(LitAtOrigin);
              CasSetPxlTestHook(LitPixel);
              // Expected: the integer shown, or the error code.
              struct Row {
                const char* input;
                const char* shown;
                int code;
              } rows[] = {{"plotTest(0,0)", "1", 0},   {"plotTest(1,0.5)", "0", 0}, {"plotTest(200,0)", "", 16},
                          {"plotTest(x,0)", "", 43},   {"pxlTest(3,4)", "1", 0},    {"pxlTest(2,4)", "0", 0},
                          {"pxlTest(200,4)", "", 16},  {"pxlTest(-32768,4)", "", 16}, {"pxlTest(1.5,4)", "", 43}};
              // Code 16 answers a point outside. For column 200 LitPixel itself gives -2, but for
              // -32768 it would give 0, so that refusal has to come from the caller of the hook.
              // Code 43 answers an argument that is no number, and for pixels also one that is no
              // integer.
              for (const Row& row : rows) {
                ExprNode* r = Eval(row.input);
                if (row.code) {
                  EXPECT_TRUE(CasIsErrorCode(r, row.code)) << row.input << " " << Show(r);
                } else {
                  EXPECT_EQ(Show(r), row.shown) << row.input;
                }
                CasFreeTree(r);
              }
              CasSetPlotTestHook(nullptr);
              CasSetPxlTestHook(nullptr);
            }),
            0);
}

TEST_F(SystemsTest, StrToExpReadsAtMostItsBuffer) {
  ASSERT_EQ(Run([&] {
              auto strToExp = [](const std::string& text) {
                ExprNode* n = CasNewNode(210, 0);
                CasAppendArg(n, CasStringNode(text.c_str()));
                return CasStrToExp(n);
              };
              // A text of 15360 digits is too much, while one with 2000 leading zeros before the 2
              // is still read and gives 3. A text that calls strToExp again is refused with a code
              // of its own, 75.
              struct Row {
                std::string text;
                int code;  // 0: the value 3
              } rows[] = {{std::string(15360, '1'), kCasMemory},
                          {"1+" + std::string(2000, '0') + "2", 0},
                          {"strToExp(\"1\")", 75},
                          {"apply(x,1)", kCasSyntax},
                          {"", kCasSyntax},
                          {"1+2", 0}};
              for (const Row& row : rows) {
                ExprNode* r = strToExp(row.text);
                if (row.code) {
                  EXPECT_TRUE(CasIsErrorCode(r, row.code)) << row.text.substr(0, 20) << " " << Show(r);
                } else {
                  EXPECT_EQ(Show(r), "3") << row.text.substr(0, 20);
                }
                CasFreeTree(r);
              }
            }),
            0);
}

TEST_F(SystemsTest, StrToExpOfNumericCommandsAsksForDecimals) {
  ASSERT_EQ(Run([&] {
              const struct {
                const char* text;
                int numeric;
              } rows[] = {{"eigVl([[2,0],[0,3]])", 1}, {"eigVc([[2,0],[0,3]])", 1},
                          {"1+approx(1/3)", 1},       {"{1/3,det([[2,0],[0,3]])}", 0}};
              for (const auto& row : rows) {
                // Cleared for each row, so that a 1 afterwards comes from this row's call. An
                // approx inside a sum counts as well, so the search is not limited to the
                // outermost command; 1/3 and det do not ask for decimals.
                CasSetNumericResult(0);
                ExprNode* n = CasNewNode(210, 0);
                CasAppendArg(n, CasStringNode(row.text));
                ExprNode* r = CasStrToExp(n);
                EXPECT_FALSE(CasIsErrorNode(r)) << row.text << " " << Show(r);
                EXPECT_EQ(CasGetNumericResult(), row.numeric) << row.text;
                CasFreeTree(r);
              }
              CasSetNumericResult(0);
            }),
            0);
}

TEST_F(SystemsTest, ArrangeSortsOnlyInAssistMode) {
  ASSERT_EQ(Run([&] {
              for (int assist : {0, 1}) {
                CasAssistSwitchOn();
                CasSetAssistMode(assist);
                ExprNode* r = CasArrange(Parse("arrange(3+x)"));
                ASSERT_EQ(r->op, kOpSum);
                // Compares two truth values, so both modes are tested: with assist mode on the
                // name comes first, as in x+3, and with it off the sum does not start with the
                // name.
                EXPECT_EQ(CasFirst(r)->op == kOpName, assist == 1) << Show(r);
                CasFreeTree(r);
                CasSetAssistMode(0);
                CasAssistSwitchOff();
              }
            }),
            0);
}

}}  // namespace
