// The equation solver below the command: the cubic formula's modes, the
// constants and their counter, collecting and the tolerance of the check,
// the pass limit, and soundness (every returned solution satisfies its
// equation) over the example rows and random planted equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/cubic.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/invert.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/solutions.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "number_test_util.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Tests the symbolic solver in two ways: its building blocks are called directly on small trees,
// and whole equations go through the solve command with the answers put back into the equation.
// Value and Roots turn trees into numbers, so that roots written in different radical forms can be
// compared. SolveSoundness builds on them to check fixed, random and irrational cases. Several
// tests set engine state first, such as the constant counter, the complex switch or the symbolic
// block, because the result depends on it.
class SolveTest : public PolyTest {
 protected:
  // The numeric value of t (borrowed) as re, im; false when it is no number.
  static bool Value(const ExprNode* t, double* re, double* im) {
    // The approximation takes over its argument, so it works on a copy and t stays with the
    // caller. When the result is no number, re and im keep what the caller put there.
    ExprNode* a = CasApprox(CasCopyTree(t));
    const bool ok = CasIsNumber(a);
    if (ok) {
      const std::complex<long double> v = number_test::Approx(a);
      *re = static_cast<double>(v.real());
      *im = static_cast<double>(v.imag());
    }
    CasFreeTree(a);
    return ok;
  }

  // The roots of the linear factors x − r of a product node (borrowed).
  std::vector<ExprNode*> Roots(const ExprNode* product, const ExprNode* x) {
    std::vector<ExprNode*> roots;
    // Since x − (x − r) = r, subtracting each factor from x gives its root. This holds only for
    // factors with leading coefficient 1. The caller frees the returned trees.
    CasForEachArg(product, [&](const ExprNode* f) { roots.push_back(CasSub(CasCopyTree(x), CasCopyTree(f))); });
    return roots;
  }
};

TEST_F(SolveTest, CubicFormulaModesOnAnIrreducibleCubic) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              // x^3 + x + 1: one real root and two non-real ones.
              ExprNode* all = CasCubicFactors(Eval("x^3+x+1"), x, kCubicKeepAll);
              ASSERT_EQ(all->op, kOpProduct);
              EXPECT_EQ(all->argc, 3);
              int real = 0;
              for (ExprNode* r : Roots(all, x)) {
                double re = 0, im = 0;
                ASSERT_TRUE(Value(r, &re, &im)) << Show(r);
                // An imaginary part this small counts as rounding from evaluating the radicals.
                if (std::fabs(im) < 1e-9) {
                  ++real;
                  EXPECT_NEAR(re, -0.6823278038280193, 1e-9);
                }
                CasFreeTree(r);
              }
              EXPECT_EQ(real, 1);
              ExprNode* only = CasCubicFactors(Eval("x^3+x+1"), x, kCubicRealOnly);
              ASSERT_EQ(only->argc, 1) << Show(only);
              // x^3 − 3x + 1, three real roots through complex radicals.
              ExprNode* three = CasCubicFactors(Eval("x^3-3*x+1"), x, kCubicRealParts);
              ASSERT_EQ(three->argc, 3);
              std::vector<double> found;
              for (ExprNode* r : Roots(three, x)) {
                double re = 0, im = 0;
                ASSERT_TRUE(Value(r, &re, &im)) << Show(r);
                EXPECT_NEAR(im, 0, 1e-9);
                // A vanishing imaginary value is not enough in this mode: the tree itself must
                // hold no complex node.
                EXPECT_FALSE(CasContainsOp(r, kOpComplex)) << Show(r);
                found.push_back(re);
                CasFreeTree(r);
              }
              // Sorted so that the test does not depend on the order of the factors.
              std::sort(found.begin(), found.end());
              EXPECT_NEAR(found[0], -1.8793852415718, 1e-9);
              EXPECT_NEAR(found[1], 0.3472963553338607, 1e-9);
              EXPECT_NEAR(found[2], 1.532088886237956, 1e-9);
              for (ExprNode* t : {all, only, three, x}) CasFreeTree(t);
            }),
            0);
}

// The depressed branch solves its auxiliary cubic in a name of its own, so
// coefficients that hold x do not clash with it.
TEST_F(SolveTest, DepressedCubicKeepsTheCoefficientsNames) {
  ASSERT_EQ(Run([&] {
              // Marks the solver as running, since the formula is called here directly and not
              // from within a solve.
              CasSwitchScope<CasSolveRunning, CasSetSolveRunning> running(true);
              ExprNode* y = CasNameY();
              // y^3 − x: s = 0, q = −x.
              ExprNode* product = CasCubicFactorsDepressed(CasMakeZero(), Eval("-x"), y);
              ASSERT_EQ(product->op, kOpProduct) << Show(product);
              EXPECT_EQ(product->argc, 3);
              // The same temporary name is built again just to search the roots for it.
              ExprNode* aux = CasTempName(102);
              for (ExprNode* r : Roots(product, y)) {
                // The roots are in x; the auxiliary unknown is gone.
                EXPECT_TRUE(CasContainsTree(CasNameX(), r)) << Show(r);
                EXPECT_FALSE(CasContainsTree(aux, r)) << Show(r);
                // Roots subtracts each factor from y, so y cancels if the factor has the form y −
                // r with r free of y.
                EXPECT_FALSE(CasContainsTree(y, r)) << Show(r);
                CasFreeTree(r);
              }
              CasFreeTree(aux);
              CasFreeTree(product);
              CasFreeTree(y);
            }),
            0);
}

TEST_F(SolveTest, TinyDecimalsAndTheTolerance) {
  ASSERT_EQ(Run([&] {
              // The three cases bracket the cut: 0.000001 becomes 0 while 0.0001 is kept. Inside a
              // sum the tiny term goes and x alone remains.
              ExprNode* tiny = CasZeroTinyDecimals(Eval("approx(1/1000000)"));
              EXPECT_TRUE(CasIsZero(tiny)) << Show(tiny);
              ExprNode* kept = CasZeroTinyDecimals(Eval("approx(1/10000)"));
              EXPECT_EQ(kept->op, kOpDecimal) << Show(kept);
              ExprNode* inside = CasZeroTinyDecimals(Eval("approx(x+1/1000000)"));
              EXPECT_EQ(Show(inside), "x");
              for (ExprNode* t : {tiny, kept, inside}) CasFreeTree(t);
            }),
            0);
}

TEST_F(SolveTest, CollectingMakesOneDecimalSolutionAndKeeps32767) {
  ASSERT_EQ(Run([&] {
              // The exact 1 and the decimal 1 count as the same solution, and the decimal form is
              // the one that stays.
              ExprNode* one = CasCollectSolutions(Eval("{x=1,x=approx(1)}"));
              ASSERT_EQ(one->argc, 1) << Show(one);
              EXPECT_EQ(CasGetArg(CasFirst(one), 1)->op, kOpDecimal);
              // Every integer meets the decimal rule, 32767 included.
              ExprNode* edge = CasCollectSolutions(Eval("{x=32767,x=approx(1/2)}"));
              ASSERT_EQ(edge->argc, 2) << Show(edge);
              CasForEachArg(edge, [&](const ExprNode* s) { EXPECT_EQ(CasGetArg(s, 1)->op, kOpDecimal) << Show(s); });
              // Without decimals the values stay exact; the list is sorted and the second 3 is
              // dropped.
              ExprNode* sorted = CasCollectSolutions(Eval("{x=3,x=1,x=3,x=2}"));
              EXPECT_EQ(Show(sorted), "{x=1,x=2,x=3}");
              for (ExprNode* t : {one, edge, sorted}) CasFreeTree(t);
            }),
            0);
}

TEST_F(SolveTest, PeriodicFamiliesMerge) {
  ASSERT_EQ(Run([&] {
              auto family = [&](int k) {
                ExprNode* n = CasMakeUnary(kOpConstN, CasIntegerFromInt(1));
                // The constant is built by hand, so the marks of an evaluated numeric node are set
                // by hand too.
                n->flags |= kNodeEvaluated | kNodeNumeric;
                return CasMakeBinary(kOpEqual, CasNameX(), CasMul(CasIntegerFromInt(k), CasMul(n, CasMakePi())));
              };
              // The order of the arguments matters: the second family is added after the first,
              // and the cases below differ in which of the two is wider.
              auto collect = [&](int first, int second) {
                ExprNode* list = CasNewNode(kOpList, 0);
                CasAppendArg(list, family(first));
                CasAppendArg(list, family(second));
                return CasCollectSolutions(list);
              };
              // x = π·n after x = 2π·n: the wider family replaces the narrower.
              ExprNode* wider = collect(2, 1);
              ASSERT_EQ(wider->argc, 1) << Show(wider);
              EXPECT_EQ(Show(wider), "{x=π·constn(1)}");
              // x = 2π·n after x = π·n lies inside it.
              ExprNode* inside = collect(1, 2);
              EXPECT_EQ(Show(inside), "{x=π·constn(1)}");
              // x = π·n after x = 4π·n is kept: dropping it would lose the odd multiples.
              ExprNode* kept = collect(4, 1);
              EXPECT_EQ(kept->argc, 2) << Show(kept);
              bool hasWide = false;
              // Compares only the start of the text, because the number given to the constant may
              // differ when two families remain.
              CasForEachArg(kept, [&](const ExprNode* s) { hasWide = hasWide || Show(s).rfind("x=π·constn(", 0) == 0; });
              EXPECT_TRUE(hasWide) << Show(kept);
              for (ExprNode* t : {wider, inside, kept}) CasFreeTree(t);
            }),
            0);
}

TEST_F(SolveTest, ConstantCounterWrapsAndRefusesNegative) {
  ASSERT_EQ(Run([&] {
              CasSetConstantCounter(1);
              int last = 0;
              // 300 draws from 1 go through 1 to 256 and then start again, so the last one is
              // 300-256 = 44.
              for (int i = 0; i < 300; ++i) {
                ExprNode* c = CasNewIntegerConstant(true);
                last = BigIntToInt(CasLeafBigInt(CasFirst(c)));
                EXPECT_GE(last, 1);
                EXPECT_LE(last, 256);
                CasFreeTree(c);
              }
              EXPECT_EQ(last, 300 - 256);
              ExprNode* peek = CasNewIntegerConstant(false);
              // With false the call shows the number that comes next, 45 after the 44 above.
              EXPECT_EQ(Show(peek), "constn(45)");
              CasFreeTree(peek);
              // Renumbering starts from 1 again.
              ExprNode* renumbered = CasRenumberConstants(Eval("{x=constn(7)*π,x=constn(3)+constn(9)}"));
              // Numbering runs on across the list: the 7 of the first solution becomes 1, and the
              // two constants of the second share out 2 and 3.
              EXPECT_EQ(Show(renumbered), "{x=π·constn(1),x=constn(3)+constn(2)}");
              CasFreeTree(renumbered);
            }),
            0);
  // A negative counter raises error 16 and does not return an error node, so it needs a Run of its
  // own.
  EXPECT_EQ(Run([&] {
              CasSetConstantCounter(-1);
              CasFreeTree(CasNewIntegerConstant(true));
            }),
            16);
}

TEST_F(SolveTest, PowerRootAllowed) {
  struct Case {
    const char* pq;
    const char* v;
    int complexAllowed;
    bool allowed;
  };
  // Each row holds the exponent, the value, the complex switch and the expected answer. The switch
  // matters for a cube root of -8: allowed with 0, refused with 1. The square root of -1 is
  // refused both ways, yet exponent 3/2 lets -1 through, and 2/3 refuses -8 even with the switch
  // at 0.
  const Case cases[] = {
      {"1/2", "4", 0, true},   {"1/2", "0", 0, true},  {"1/2", "ⅈ", 0, true},   {"3/2", "-1", 0, true},
      {"1/2", "-1", 1, false}, {"1/2", "-1", 0, false}, {"1/3", "-8", 0, true}, {"1/3", "-8", 1, false},
      {"2/3", "-8", 0, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run([&] {
                ExprNode* pq = Eval(c.pq);
                ExprNode* v = Eval(c.v);
                // Each row sets the switch itself, so no row leans on the one before it.
                CasSetComplexAllowed(c.complexAllowed);
                EXPECT_EQ(CasPowerRootAllowed(pq, v), c.allowed) << c.pq << " " << c.v << " " << c.complexAllowed;
                CasFreeTree(pq);
                CasFreeTree(v);
              }),
              0);
  }
}

// Each pass peels one function off a nest; past the pass limit what is
// still pending comes back unsolved instead of running on.
TEST_F(SolveTest, PassLimitLeavesTheRestUnsolved) {
  // Wraps x depth times, so nest(2) is sinh(sinh(x)).
  auto nest = [](int depth) {
    std::string text = "x";
    for (int i = 0; i < depth; ++i) text = "sinh(" + text + ")";
    return text;
  };
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              // Six layers more than the limit allows, so some must still be there when the passes
              // run out.
              ExprNode* deep = CasSolveForVariable(Eval(nest(kCasMaxSolvePasses + 6)), x);
              ASSERT_EQ(deep->op, kOpList) << Show(deep);
              ASSERT_EQ(deep->argc, 1) << Show(deep);
              EXPECT_EQ(CasFirst(deep)->op, kOpEqual);
              // A left side other than x marks the leftover as an equation still to be solved and
              // not as a solution.
              EXPECT_FALSE(CasTreesEqual(CasGetArg(CasFirst(deep), 0), x)) << Show(deep);
              // The control case: eight layers are fully peeled, and each entry has the bare x on
              // its left.
              ExprNode* shallow = CasSolveForVariable(Eval(nest(8)), x);
              ASSERT_EQ(shallow->op, kOpList) << Show(shallow);
              CasForEachArg(shallow, [&](const ExprNode* s) { EXPECT_TRUE(CasTreesEqual(CasGetArg(s, 0), x)) << Show(s); });
              for (ExprNode* t : {deep, shallow, x}) CasFreeTree(t);
            }),
            0);
}

TEST_F(SolveTest, InfinityIsUndefinedAndHugeDegreesRunOutOfMemory) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              // The equation is taken over, so it gets an x of its own, while the unknown is lent
              // and freed below.
              ExprNode* r = CasSolveForVariable(CasMul(CasMakeInfinity(), CasNameX()), x);
              EXPECT_TRUE(CasIsErrorCode(r, kCasUndefined)) << Show(r);
              CasFreeTree(r);
              CasFreeTree(x);
            }),
            0);
  // The huge degree must raise the memory error; an error node in its place would make Run return
  // 0 and fail the test.
  EXPECT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              CasFreeTree(CasSolveForVariable(Eval("x^40000+x"), x));
              CasFreeTree(x);
            }),
            kCasMemory);
}

// --- Soundness ---

// Every solution x = v of solve(equation, x) makes the equation's residual
// exactly 0 when v is exact, below the check's tolerance when it is decimal.
class SolveSoundness : public SolveTest {
 protected:
  // Checks that what is returned is right, not that all roots are returned. A missing root goes
  // unnoticed here, so tests that need a certain number of roots must count them themselves.
  void ExpectSound(const std::string& equation) {
    ASSERT_EQ(Run([&] {
                ExprNode* result = Eval("solve(" + equation + ",x)");
                SCOPED_TRACE(equation + " -> " + Show(result));
                // An error or another non-list answer claims no solution, so there is nothing to
                // check.
                if (result->op != kOpList) {
                  CasFreeTree(result);
                  return;
                }
                ExprNode* x = CasNameX();
                // The equation as one expression that is zero at a solution. It is copied for each
                // substitution and freed once at the end.
                ExprNode* difference = CasEquationToExpr(Eval(equation));
                CasForEachArg(result, [&](const ExprNode* s) {
                  // Entries that are still unsolved equations make no claim about a value of x.
                  if (s->op != kOpEqual || !CasTreesEqual(CasGetArg(s, 0), x)) return;
                  const ExprNode* v = CasGetArg(s, 1);
                  // The entry x = x states an identity and gives no value to put in.
                  if (CasTreesEqual(v, x)) return;
                  ExprNode* residual = CasEvalAndExpandFull(CasSubstituteFull(CasCopyTree(difference), x, v));
                  // A decimal in the solution or in the residual rules out an exact 0, so the
                  // value is measured instead.
                  if (CasContainsOp(v, kOpDecimal) || CasContainsOp(residual, kOpDecimal)) {
                    // Preset to 1 so that a value that was not filled in cannot pass for a zero
                    // residual.
                    double re = 1, im = 1;
                    ASSERT_TRUE(Value(residual, &re, &im)) << Show(residual);
                    // The hypotenuse of both parts is the absolute value, so an imaginary
                    // remainder counts as well.
                    EXPECT_LT(std::hypot(re, im), 1e-5) << Show(s);
                  } else {
                    // A second pass, because one expansion may uncover terms that cancel only when
                    // expanded again.
                    ExprNode* simplified = CasEvalAndExpandFull(residual);
                    residual = simplified;
                    double re = 1, im = 1;
                    const bool numeric = Value(residual, &re, &im);
                    // Rational solutions leave exactly 0; radicals and the circular
                    // forms of a cubic's roots may stay unexpanded, and then their
                    // value must vanish.
                    const bool radical = CasContainsOp(v, kOpPower) || CasContainsOp2(v, 21, 22);
                    // The numeric way out is open only to solutions with radicals or circular
                    // forms, and with a tighter bound than for decimals. A rational solution must
                    // reach 0 symbolically.
                    EXPECT_TRUE(CasIsZero(residual) || (radical && numeric && std::hypot(re, im) < 1e-9))
                        << Show(s) << " " << Show(residual);
                  }
                  CasFreeTree(residual);
                });
                for (ExprNode* t : {result, x, difference}) CasFreeTree(t);
              }),
              0);
  }
};

TEST_F(SolveSoundness, ExampleEquations) {
  // The quotient (x^2-1)/(x-1) tests a hole: x=1 zeroes the numerator but also the denominator, so
  // only -1 is sound. The row with approx(2) goes through the decimal branch.
  for (const char* eq : {"x^2=4", "x^2-1=0", "x^3-6*x^2+11*x-6=0", "x^3-2=0", "x^2=approx(2)", "x^3+x+1=0",
                         "x^3-3*x+1=0", "x-1/x=0", "(x^2-1)/(x-1)=0", "(2*x+1)^3=8", "x^2-2=0", "x^4-16=0",
                         "(x-1)^2*(x+2)=0", "x^6-1=0", "x^2-5*x+6=0"})
    ExpectSound(eq);
}

TEST_F(SolveSoundness, RandomPlantedRoots) {
  // A fixed seed repeats the same equations on each run, so a failure can be reproduced.
  std::mt19937 random(4711);
  std::uniform_int_distribution<int> root(-9, 9), count(1, 5), den(1, 3);
  for (int round = 0; round < 25; ++round) {
    std::string product = "1";
    const int n = count(random);
    // The parentheses keep a negative root readable to the parser: denominator 2 and root -3 give
    // (2*x-(-3)), whose root is -3/2.
    for (int i = 0; i < n; ++i) product += "*(" + std::to_string(den(random)) + "*x-(" + std::to_string(root(random)) + "))";
    // The pole comes from the same range as the roots and sometimes falls on one of them. It is
    // drawn in odd rounds too, although those do not use it.
    std::string pole = "(x-(" + std::to_string(root(random)) + "))";
    std::string equation = "expand(" + product + ")/" + pole + "=0";
    // Odd rounds drop the pole, so quotients and plain polynomials alternate.
    if (round % 2) equation = "expand(" + product + ")=0";
    ExpectSound(equation);
  }
}

// Quadratics with irrational roots: the simplifier writes each root (a + b·n^(1/2))/c,
// a form the check keeps without substituting it back, so every such root must be a
// true root and in that form.
TEST_F(SolveSoundness, IrrationalQuadraticRootsInTheKeptForm) {
  std::mt19937 random(2718);
  std::uniform_int_distribution<int> coefficient(-12, 12);
  int tried = 0;
  // Stops after 30 usable equations or 200 draws, whichever comes first.
  for (int round = 0; round < 200 && tried < 30; ++round) {
    const int a = coefficient(random), b = coefficient(random), c = coefficient(random);
    const int disc = b * b - 4 * a * c;
    // Gives the nearest integer root, to tell perfect squares apart. For x^2+2x-2 the discriminant
    // is 12, s is 3 and 9 differs from 12, so the equation is used. For x^2-5x+6 it is 1, s is 1,
    // and the equation is skipped. The maximum with 0 keeps the square root defined for negative
    // discriminants.
    const int s = static_cast<int>(std::lround(std::sqrt(std::max(disc, 0))));
    // Leaves out linear equations, double or non-real roots, and rational roots, which are not
    // written in the form tested.
    if (a == 0 || disc <= 0 || s * s == disc) continue;
    ++tried;
    const std::string equation =
        std::to_string(a) + "*x^2+(" + std::to_string(b) + ")*x+(" + std::to_string(c) + ")=0";
    ExpectSound(equation);
    ASSERT_EQ(Run([&] {
                ExprNode* result = Eval("solve(" + equation + ",x)");
                // Needed beside ExpectSound, which accepts an answer that is not a list and does
                // not count roots.
                ASSERT_EQ(result->op, kOpList) << equation;
                EXPECT_EQ(result->argc, 2) << equation << " -> " << Show(result);
                CasForEachArg(result, [&](const ExprNode* r) {
                  EXPECT_TRUE(r->op == kOpEqual && CasIsQuadraticSurd(CasGetArg(r, 1), false))
                      << equation << " -> " << Show(r);
                });
                CasFreeTree(result);
              }),
              0);
  }
  // Guards against a run that passes because nearly all draws were skipped.
  EXPECT_GE(tried, 20);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SolveTest, SymbolicRestrictionGivesPlainValues) {
  // Static, because the engine is given its address and not its value, so it must outlive the
  // calls made under it.
  static const int restriction = 1;
  ASSERT_EQ(Run([&] {
              CasSetSymbolicBlock(&restriction);
              ExprNode* values = Eval("solve(x^2=4,x)");
              // With a restriction in force the list holds bare values without the "x=" in front.
              EXPECT_EQ(Show(values), "{-2,2}");
              ExprNode* identity = Eval("solve(x+1=x+1,x)");
              EXPECT_TRUE(CasIsErrorCode(identity, kCasIdentity)) << Show(identity);
              // Without complex results x^2+1=0 has no solution, and under the restriction that is
              // an error node and not an empty list.
              CasSetComplexAllowed(0);
              ExprNode* none = Eval("solve(x^2+1=0,x)");
              EXPECT_TRUE(CasIsErrorCode(none, kCasNoSolution)) << Show(none);
              CasSetSymbolicBlock(nullptr);
              for (ExprNode* t : {values, identity, none}) CasFreeTree(t);
            }),
            0);
  CasSetSymbolicBlock(nullptr);
}

TEST_F(SolveTest, RealConstantsAndTheArctangentGuard) {
  ASSERT_EQ(Run([&] {
              // A negative number gives a domain error node here, whereas the counter of the
              // integer constants raises error 16.
              ExprNode* negative = CasMakeConstN(-1);
              EXPECT_TRUE(CasIsErrorCode(negative, kCasDomain));
              // The number wraps after 256, so 300 becomes 300-256 = 44.
              ExprNode* wrapped = CasMakeConstN(300);
              EXPECT_EQ(Show(wrapped), "const(44)");
              // 256 is the highest number and must be kept as it is; reading the current constant
              // must also leave the counter unchanged.
              CasConstCounterSet(256);
              ExprNode* current = CasMakeConstCurrent();
              EXPECT_EQ(Show(current), "const(256)");
              EXPECT_EQ(CasConstCounterGet(), 256);
              for (ExprNode* t : {negative, wrapped, current}) CasFreeTree(t);
              CasSetSolverArctanGuard();
              EXPECT_TRUE(CasSolverArctanGuard());
              // The solver clears the guard when it has collected its solutions.
              CasFreeTree(Eval("solve(x^2-1=0,x)"));
              EXPECT_FALSE(CasSolverArctanGuard());
              // Clears the guard even when the check above fails, so that it cannot affect later
              // tests.
              CasClearSolverArctanGuard();
            }),
            0);
}

}}  // namespace
