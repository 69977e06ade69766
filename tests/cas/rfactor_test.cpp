// rFactor and the linear-factor split: radicals, roots of unity, conjugate
// pairs multiplied back, numeric roots, and the engine words restored on
// every exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/linear_factors.h"
#include "cas/algebra/rfactor.h"
#include "cas/algebra/term_list.h"
#include "cas/core/tree_search.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/core/number_leaves.h"
#include "poly_fixture.h"

// Splits small polynomials into linear factors, finds roots numerically and runs the factoring
// commands, then compares printed forms. Split and Shown sort their texts, so the order of factors
// does not matter, and Shown evaluates the expected texts first so that both sides use the
// engine's spelling. Other tests multiply the factors out again and compare the result with the
// expanded input. The last test interrupts commands through break polls and checks that the engine
// words return to their earlier values.
class RFactorTest : public PolyTest {
 public:
  // The factors of the split of f in mode, each shown as a sum in x, sorted.
  std::vector<std::string> Split(const std::string& f, int mode) {
    ExprNode* x = CasNameX();
    // The evaluated polynomial is handed over and not freed here, while x stays with this function
    // and is freed below.
    ExprNode* lists = CasLinearFactorLists(Eval(f), x, mode);
    std::vector<std::string> shown;
    EXPECT_NE(lists, nullptr) << f;
    if (!lists) return shown;
    for (int k = 0; k < lists->argc; ++k) {
      // Copies are passed because the lists and x are still needed for the next factor and are
      // freed whole after the loop.
      ExprNode* sum = CasTermListToSum(CasCopyTree(CasGetArg(lists, k)), CasCopyTree(x));
      shown.push_back(Show(sum));
      CasFreeTree(sum);
    }
    CasFreeTree(lists);
    CasFreeTree(x);
    std::sort(shown.begin(), shown.end());
    return shown;
  }
  std::vector<std::string> Shown(std::vector<std::string> texts) {
    std::vector<std::string> shown;
    for (const std::string& t : texts) {
      ExprNode* e = Eval(t);
      shown.push_back(Show(e));
      CasFreeTree(e);
    }
    std::sort(shown.begin(), shown.end());
    return shown;
  }
  // Complex mode: non-real results allowed and typed i read as a number.
  void Complex() {
    CasSetComplexFormat(2);
    CasSetComplexAllowed(1);
  }
  // The approximated value of t (consumed), shown.
  std::string Approx(ExprNode* t) {
    ExprNode* a = CasApprox(CasEval(t));
    std::string s = Show(a);
    CasFreeTree(a);
    return s;
  }
};

TEST_F(RFactorTest, SplitsIntoLinearFactorsWithRadicals) {
  // A leading coefficient other than 1 becomes a constant factor: 2*x^2+3*x+1 gives 2, x+1/2 and
  // x+1. Mode 2 leaves out factors without real roots, so x^4-16 loses x^2+4 and its lists no
  // longer multiply back to the input.
  struct Case {
    const char* f;
    int mode;
    std::vector<std::string> factors;
  } cases[] = {
      {"x^2-2", 0, {"x+2^(1/2)", "x-2^(1/2)"}},
      {"2*x^2+3*x+1", 0, {"2", "x+1/2", "x+1"}},
      {"x^4-5*x^2+6", 0, {"x+2^(1/2)", "x-2^(1/2)", "x+3^(1/2)", "x-3^(1/2)"}},
      {"x^3+8", 2, {"x+2"}},
      {"x^2-8", 1, {"x+2*2^(1/2)", "x-2*2^(1/2)"}},
      {"x^3-x", 0, {"x", "x+1", "x-1"}},
      {"x^4-16", 2, {"x-2", "x+2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.f, c.mode), Shown(c.factors)) << c.f << " mode " << c.mode;
  }
}

TEST_F(RFactorTest, BinomialRootsOfMinusOneCompareNumerically) {
  // x^3 + 8 outside real mode: x − 2·ω for ω = cos(kπ/3) + i·sin(kπ/3), k = 1, 3, 5.
  ExprNode* x = CasNameX();
  ExprNode* lists = CasLinearFactorLists(Eval("x^3+8"), x, 0);
  ASSERT_NE(lists, nullptr);
  ASSERT_EQ(lists->argc, 3);
  std::vector<std::string> got;
  for (int k = 0; k < 3; ++k) {
    const ExprNode* list = CasGetArg(lists, k);
    // A leading coefficient of 1 makes the constant term minus the root, which is what the
    // comparison below relies on.
    ExprNode* lead = CasPolyExprLeadCoeff(list);
    EXPECT_EQ(Show(lead), "1");
    CasFreeTree(lead);
    got.push_back(Approx(CasPolyExprCoeffAt(list, 0)));
  }
  // −2·ω for k = 1, 3, 5: −1 − √3·i, 2, −1 + √3·i.
  Complex();
  std::vector<std::string> want;
  for (const char* w : {"-1-1.7320508075688772*ⅈ", "2", "-1+1.7320508075688772*ⅈ"}) want.push_back(Approx(Eval(w)));
  // Both sides are sorted as text because the order of the roots is not part of the check.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  CasFreeTree(lists);

  // With true, just the real roots are kept: -1 for an odd degree, none for an even one, since no
  // real x has x^4 = -1. With false, all five complex roots come back.
  ExprNode* odd = CasRootsOfMinusOne(3, true);
  EXPECT_EQ(Show(odd), "{-1}");
  ExprNode* even = CasRootsOfMinusOne(4, true);
  EXPECT_EQ(even->argc, 0);
  ExprNode* all = CasRootsOfMinusOne(5, false);
  EXPECT_EQ(all->argc, 5);
  CasFreeTree(odd);
  CasFreeTree(even);
  CasFreeTree(all);
  CasFreeTree(x);
}

TEST_F(RFactorTest, LinearFactorsKeepTheProduct) {
  // The split multiplied out again is the input, for every mode that keeps all roots.
  const char* inputs[] = {"x^2-2", "3*x^2-5*x-1", "x^4-5*x^2+6", "x^2-x-1", "x^3-4*x", "(x^2-3)^2"};
  ExprNode* x = CasNameX();
  for (const char* f : inputs) {
    // Mode 2 is absent because it drops factors. The input (x^2-3)^2 also checks that repeated
    // roots keep their multiplicity.
    for (int mode : {0, 1}) {
      ExprNode* split = CasLinearFactors(Eval(f), x, mode);
      ExprNode* back = CasEvalAndExpand(split);
      // The text is evaluated a second time because the split took the first tree.
      ExprNode* want = CasEvalAndExpand(Eval(f));
      EXPECT_EQ(Show(back), Show(want)) << f << " mode " << mode;
      CasFreeTree(back);
      CasFreeTree(want);
    }
  }
  CasFreeTree(x);
}

TEST_F(RFactorTest, ConjugatePairsAreMultipliedBack) {
  Complex();
  ExprNode* p = CasPairConjugateFactors(Eval("(x+ⅈ)*(x-ⅈ)*(x-3)"));
  // Multiplying out alone would hide an unpaired factor, since the imaginary parts cancel there
  // too; so the tree is searched before expansion.
  EXPECT_FALSE(CasContainsOp2(p, kOpComplex, kOpImaginary)) << Show(p);
  ExprNode* back = CasEvalAndExpand(p);
  ExprNode* want = CasEvalAndExpand(Eval("(x^2+1)*(x-3)"));
  EXPECT_EQ(Show(back), Show(want));
  CasFreeTree(back);
  CasFreeTree(want);
}

TEST_F(RFactorTest, ConjugateDistanceAndRepair) {
  Complex();
  ExprNode* a = Eval("1+2*ⅈ");
  ExprNode* b = Eval("1-2*ⅈ");
  ExprNode* d = CasConjugateDistance(a, b);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Show(d), "0");
  CasFreeTree(d);
  ExprNode* one = Eval("1");
  // A real number beside a complex one gives null, not a large distance, so callers must test the
  // pointer first.
  EXPECT_EQ(CasConjugateDistance(a, one), nullptr);
  ExprNode* c = CasApprox(Eval("1.5-2*ⅈ"));
  ExprNode* e = CasApprox(Eval("1+2*ⅈ"));
  // The conjugate of 1+2i is 1-2i, which lies 0.5 away from 1.5-2i.
  ExprNode* d2 = CasConjugateDistance(e, c);
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(Show(d2), "0.5");
  CasFreeTree(d2);
  // Three complex roots of a real polynomial: the lone one loses its imaginary part.
  ExprNode* roots = CasNewNode(kOpList, 0);
  // The list takes over e, so it is freed with roots, while c is freed separately.
  CasAppendArg(roots, e);
  CasAppendArg(roots, CasApprox(Eval("1-2*ⅈ")));
  CasAppendArg(roots, CasApprox(Eval("3+0.001*ⅈ")));
  roots = CasRepairConjugates(roots);
  // The first two roots pair up; the third has no partner, so its 0.001 is treated as rounding
  // noise and a real decimal remains.
  EXPECT_NE(CasGetArg(roots, 2)->op, kOpComplex);
  EXPECT_TRUE(CasContainsOp(CasGetArg(roots, 2), kOpDecimal));
  EXPECT_EQ(CasGetArg(roots, 0)->op, kOpComplex);
  CasFreeTree(roots);
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(c);
  CasFreeTree(one);
}

TEST_F(RFactorTest, NumericRootsReportNotDoneUntilTheSolverHasThem) {
  ExprNode* x = CasNameX();
  bool done = true;
  ExprNode* f = CasFactorByRoots(Eval("x^2-3"), x, &done);
  EXPECT_FALSE(done);  // the approximate-evaluation flag is off
  CasFreeTree(f);
  {
    // Turns numeric results on until the closing brace, when the scope puts the old value back.
    CasSwitchScope<CasGetNumericResult, CasSetNumericResult> approx(1);
    f = CasFactorByRoots(Eval("5"), x, &done);
    EXPECT_TRUE(done);  // nothing to factor in x
    CasFreeTree(f);
    // Here the polynomial comes back unchanged with done false, so a caller has to look at done to
    // know whether factoring took place.
    f = CasFactorByRoots(CasApprox(Eval("x^2-0.5")), x, &done);
    EXPECT_FALSE(done);
    EXPECT_EQ(Show(f), "x^2-0.5");
    CasFreeTree(f);
  }
  CasFreeTree(x);
}

TEST_F(RFactorTest, DecimalInputIsFactoredExactlyAndComesBackMonicAndDecimal) {
  ExprNode* e = CasApprox(Eval("x^2-1/4"));
  ExprNode* f = CasFactorExpr(e);
  EXPECT_TRUE(CasContainsOp(f, kOpDecimal)) << Show(f);
  ExprNode* back = CasEvalAndExpand(f);
  EXPECT_EQ(Show(back), "x^2-0.25");
  CasFreeTree(back);
  // The leading coefficients move into one constant, with the power applied: 2 * 3^2 = 18.
  ExprNode* m = CasMakeFactorsMonic(Eval("(2*x+1)*(3*x-1)^2"));
  EXPECT_EQ(Show(m), Show(Eval("18*(x+1/2)*(x-1/3)^2")));
  CasFreeTree(m);
}

TEST_F(RFactorTest, FactorSignsAreNormalized) {
  // Turning 1-x into x-1 must leave a compensating -1 in the product, which the comparison of
  // expansions checks.
  ExprNode* p = CasNormalizeFactorSigns(CasMakeBinaryPlain(kOpProduct, Eval("1-x"), Eval("x+2")));
  ExprNode* back = CasEvalAndExpand(CasCopyTree(p));
  ExprNode* want = CasEvalAndExpand(Eval("(1-x)*(x+2)"));
  EXPECT_EQ(Show(back), Show(want));
  // The sign is judged by the x term, not by the positive constant 1.
  EXPECT_TRUE(CasReadsAsNegative(Eval("1-x")));
  EXPECT_FALSE(CasReadsAsNegative(Eval("x-1")));
  EXPECT_TRUE(CasReadsAsNegative(Eval("-3*x")));
  CasFreeTree(p);
  CasFreeTree(back);
  CasFreeTree(want);
}

namespace { inline namespace TLX_UNITY_ID {

// Break polls that fire only while a word is changed from its value outside.
int BreakWhileComplexAllowed() { return CasGetComplexAllowed() ? kCasBreak : 0; }
int BreakWhileFactorMode() { return CasGetFactorMode() != 0 ? kCasBreak : 0; }
// Reversed against the other two: the flag is on outside, so the poll fires while the command has
// it switched off.
int BreakWhileAppEvalOff() { return CasInAppEval() ? 0 : kCasBreak; }
int NoBreak() { return 0; }

}}  // namespace

TEST_F(RFactorTest, EngineErrorsLeaveTheWordsAsTheyWere) {
  struct Case {
    CasBreakPoll poll;
    const char* input;
  } cases[] = {
      {BreakWhileComplexAllowed, "rFactor(x^3-2)"},
      {BreakWhileFactorMode, "rFactor(x^3-2*y^3)"},
      {BreakWhileFactorMode, "factor(x^6-1)"},
      {BreakWhileAppEvalOff, "rFactor(x^4+x+1)"},
  };
  for (const Case& c : cases) {
    const bool appEval = c.poll == BreakWhileAppEvalOff;
    // Without this the flag would be off from the start, and the poll would fire before the
    // command changed anything.
    if (appEval) CasBeginAppEval();
    CasSetComplexAllowed(0);  // Real
    // Parsed before the polls are installed, so the break can come from the evaluation alone.
    ExprNode* command = Parse(c.input);
    const int complex = CasGetComplexAllowed();
    const int mode = CasGetFactorMode();
    const int item37 = CasGetItem37Mode();
    CasSetBreakPolls(c.poll, NoBreak);
    const int code = Run([&] { CasFreeTree(CasEval(command)); });
    // The polls are removed before the checks, so that nothing later is interrupted.
    CasSetBreakPolls(nullptr, nullptr);
    // A break also proves that the command did change the word; otherwise the poll would stay
    // silent and the checks below would show nothing.
    EXPECT_EQ(code, kCasBreak) << c.input;
    EXPECT_EQ(CasGetComplexAllowed(), complex) << c.input;
    EXPECT_EQ(CasGetFactorMode(), mode) << c.input;
    EXPECT_EQ(CasGetItem37Mode(), item37) << c.input;
    EXPECT_EQ(CasInAppEval(), appEval) << c.input;
    if (appEval) CasEndAppEval();
  }
}
