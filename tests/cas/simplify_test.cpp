// Simplify's services on trees: the expression cost, factorial products, the
// abs removal's question to the solver and its recursion guard, and the
// re-evaluation of built trees in Assist mode.
#include <gtest/gtest.h>

#include <string>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/reeval.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/simplify_internal.h"
#include "cas/calculus/limits/expr_cost.h"
#include "cas/core/assist.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"
#include "command_text_util.h"
#include "number_test_util.h"
#include "poly_fixture.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

using number_test::Int;

// Builds the list of {k,e} pairs that the factorial rewrite reads, where each pair stands for the
// factor (n+k)!^e. No pairs give an empty list, the empty product.
ExprNode* Pairs(std::initializer_list<std::pair<long, long>> pairs) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (auto [k, e] : pairs) CasAppendArg(list, CasMakeBinary(kOpList, Int(k), Int(e)));
  return list;
}

class SimplifyTest : public PolyTest {
 public:
  // The abs solver and the Assist switch are global, so they are put back even after a test that
  // failed halfway.
  void TearDown() override {
    CasSetAbsSolver(nullptr);
    CasAssistSwitchOff();
    PolyTest::TearDown();
  }
  // Evaluates, simplifies and shows the text inside Run, so an error in any of these steps comes
  // back as "raised N" and appears in the failed comparison instead of ending the test program.
  std::string Simplified(const std::string& text) {
    std::string shown;
    const int code = Run([&] {
      ExprNode* t = CasSimplifyCore(Eval(text));
      shown = Show(t);
      CasFreeTree(t);
    });
    return code ? "raised " + std::to_string(code) : shown;
  }
};

TEST_F(SimplifyTest, ExprCostMakesSignsAndConstantsCheap) {
  struct Case {
    const char* text;
    int cost;
  } cases[] = {
      {"x", 1}, {"-x", 1}, {"x+y+z", 6}, {"(-1)^n", 2}, {"-2*x", 3}, {"x*y", 3}, {"x^2+1", 6},
  };
  for (const Case& c : cases) {
    ExprNode* t = Eval(c.text);
    EXPECT_EQ(CasExprCost(t), c.cost) << c.text;
    CasFreeTree(t);
  }
  for (ExprNode* constant : {CasMakePi(), CasMakeE(), CasMakeI()}) {
    // Pi and e cost nothing. The imaginary unit is a kOpComplex node and costs 1.
    EXPECT_EQ(CasExprCost(constant), constant->op == kOpComplex ? 1 : 0);
    CasFreeTree(constant);
  }
  // 2^-1 as written, before the number arithmetic folds it.
  ExprNode* half = CasMakeBinary(kOpPower, Int(2), Int(-1));
  EXPECT_EQ(CasExprCost(half), 3);
  CasFreeTree(half);
  EXPECT_EQ(CasExprCost(nullptr), 0);
}

TEST_F(SimplifyTest, PickSimplerKeepsTheCheaperForm) {
  // The rational candidate expands numerator and denominator before it
  // factors them: x·(x+1) - x^2 is x.
  ExprNode* t = Eval("x*(x+1)-x^2");
  // The variable best goes in as the cost to beat and comes out as the cost of the form that was
  // kept, so it has to be set from the current tree before each call.
  int best = CasExprCost(t);
  const int before = best;
  t = CasPickSimplerRational(t, &best);
  EXPECT_EQ(Show(t), "x");
  EXPECT_LT(best, before);
  // A rewrite that makes it longer loses and leaves best alone.
  best = CasExprCost(t);
  const int kept = best;
  // The builder does not fold the added zero, so the candidate x+0 really is longer than x and has
  // to lose.
  t = CasPickSimpler(t, [](ExprNode* e) { return CasMakeBinary(kOpSum, e, CasMakeZero()); }, &best);
  EXPECT_EQ(Show(t), "x");
  EXPECT_EQ(best, kept);
  CasFreeTree(t);
}

TEST_F(SimplifyTest, FactorialProductRewrite) {
  struct Case {
    long k0, k1;
    const char* expected;
  } cases[] = {
      {0, 2, "(n+1)*(n+2)"},
      // Offsets past 16 bits go through the big-integer loop.
      {40000, 40002, "(n+40001)*(n+40002)"},
  };
  for (const Case& c : cases) {
    ExprNode* r = CasFactorialProductRewrite(CasNameNode("n"), Pairs({{c.k0, -1}, {c.k1, 1}}));
    const std::string shown = Show(r);
    // The difference is expanded and compared with zero, so the order and the form of the factors
    // returned by the rewrite do not matter.
    ExprNode* difference = CasEvalAndExpand(CasSub(r, Eval(c.expected)));
    EXPECT_TRUE(CasIsZero(difference)) << shown;
    CasFreeTree(difference);
  }
  ExprNode* one = CasFactorialProductRewrite(CasNameNode("n"), Pairs({}));
  EXPECT_TRUE(CasIsOne(one));
  CasFreeTree(one);
}

TEST_F(SimplifyTest, FactorialMatchers) {
  ExprNode* n = CasNameNode("n");
  // One factor is a squared factorial, one has offset 0, and one is built on m instead of n. Each
  // matcher should count two: the power and the zero offset are accepted, (m+1)! is not.
  ExprNode* p = Eval("(n+3)!^2*n!*(m+1)!");
  int offsets = 0, of = 0;
  CasForEachArg(p, [&](const ExprNode* f) {
    offsets += CasIsFactorialOffset(f, n);
    of += CasIsFactorialOf(f, n);
  });
  EXPECT_EQ(offsets, 2);
  EXPECT_EQ(of, 2);
  CasFreeTree(p);
  CasFreeTree(n);
}

// A solver double that simplifies again, as the real solver does: without
// the guard every nested abs would ask it again without end.
int g_solverCalls = 0;
ExprNode* SimplifyingSolver(ExprNode* relation, const ExprNode* v) {
  ++g_solverCalls;
  ExprNode* again = CasSimplifyCore(CasMakeUnary(16, CasCopyTree(CasFirst(relation))));
  CasFreeTree(again);
  // Read before the relation is freed, since the answer depends on its operator. For "greater or
  // equal" the list holds v=v, meaning true for every v; otherwise it is empty, meaning no
  // solution.
  const bool nonNegative = relation->op == kOpGreaterEqual;
  CasFreeTree(relation);
  ExprNode* list = CasNewNode(kOpList, 0);
  if (nonNegative) CasAppendArg(list, CasMakeBinary(kOpEqual, CasCopyTree(v), CasCopyTree(v)));
  return list;
}

TEST_F(SimplifyTest, AbsRemovalAsksTheSolverOnceAndDoesNotRecurse) {
  CasSetAbsSolver(SimplifyingSolver);
  // The counter is global and must start at 0 for the check below. The one call is the question
  // whether x^2+1 ≥ 0; the simplification inside the double must not add a second.
  g_solverCalls = 0;
  EXPECT_EQ(Simplified("abs(x^2+1)"), "x^2+1");
  EXPECT_EQ(g_solverCalls, 1);
  // Without the double the inequality solver answers: x^2+1 ≥ 0 for every x.
  CasSetAbsSolver(nullptr);
  EXPECT_EQ(Simplified("abs(x^2+1)"), "x^2+1");
}

TEST_F(SimplifyTest, AbsRemovalRunsInComplexModeOnlyWithRealNames) {
  StupSetFlag(3, 2);  // Complex
  {
    // If x may be complex, the abs has to stay: x=2i gives x^2+1=-3, whose absolute value is 3.
    // The block ends this scope before the next one sets the opposite mode.
    CasSwitchScope<CasGetItem37Mode, CasSetItem37Mode> complexNames(0);
    EXPECT_EQ(Simplified("abs(x^2+1)"), "abs(x^2+1)");
  }
  CasSwitchScope<CasGetItem37Mode, CasSetItem37Mode> realNames(1);
  EXPECT_EQ(Simplified("abs(x^2+1)"), "x^2+1");
  StupSetFlag(3, 1);
}

TEST_F(SimplifyTest, DeepInputEndsWithInsufficientMemory) {
  ExprNode* t = nullptr;
  const int code = Run([&] {
    t = CasMakeUnary(16, CasNameNode("x"));
    // Each pass adds two levels, a sum and a unary node, so the tree ends up about 6000 levels
    // deep. Recursion over it must stop with an engine error that Run can return, not with an
    // overrun stack.
    for (int i = 0; i < 3000; ++i) t = CasMakeBinary(kOpSum, CasMakeUnary(16, t), CasMakeOne());
    t = CasSimplifyCore(t);
  });
  EXPECT_EQ(code, kCasMemory);
}

// --- Re-evaluation in Assist mode ---

class ReevalTest : public SimplifyTest {
 public:
  // Assist mode needs both the switch and item 5, so both are set after the base set-up.
  void SetUp() override {
    SimplifyTest::SetUp();
    CasAssistSwitchOn();
    StupSetFlag(5, 1);
  }
};

TEST_F(ReevalTest, ProductKeepsItsWrittenOrder) {
  std::string shown;
  ASSERT_EQ(Run([&] {
              ExprNode* p = CasMakeBinary(kOpProduct, CasNameNode("y"), CasNameNode("x"));
              // The input is the nested product (y·x)·a. The result must be one flat product,
              // still in the order y, x, a and not sorted by name.
              p = CasReevaluateTree(CasMakeBinary(kOpProduct, p, CasNameNode("a")));
              shown = command_text::Tree(p);
              CasFreeTree(p);
            }),
            0);
  EXPECT_EQ(shown, "op12(y,x,a)");
}

TEST_F(ReevalTest, EvaluatedNodeIsLeftAlone) {
  std::string shown;
  ASSERT_EQ(Run([&] {
              // 2·3 flagged evaluated, its argument marked changed by a substitution.
              ExprNode* p = CasMakeBinary(kOpProduct, Int(2), Int(3));
              // The evaluated flag has to win over the changed argument: the product stays 2·3 and
              // is not multiplied out to 6. The changed flag must still be off on the returned
              // node.
              p->flags |= kNodeEvaluated;
              CasFirst(p)->flags |= kNodeChanged;
              p = CasReevaluateTree(p);
              EXPECT_FALSE(p->flags & kNodeChanged);
              shown = command_text::Tree(p);
              CasFreeTree(p);
            }),
            0);
  EXPECT_EQ(shown, "op12(2,3)");
}

TEST_F(ReevalTest, SimplifyRunsInFullAndAssistComesBack) {
  std::string shown;
  ASSERT_EQ(Run([&] {
              // The text is only parsed, so the two logarithms arrive unmerged and ln(6) can come
              // only from the simplification. The Assist mode is checked afterwards because the
              // full run must not leave it switched off.
              ExprNode* t = CasReevaluateTree(CasMakeUnary(65, Parse("ln(2)+ln(3)")));
              shown = Show(t);
              CasFreeTree(t);
            }),
            0);
  EXPECT_EQ(shown, "ln(6)");
  EXPECT_EQ(CasGetAssistMode(), 1);
}

TEST_F(ReevalTest, SubstitutionNeedsEquations) {
  struct Case {
    const char* equations;
    const char* expected;
  } cases[] = {
      {"{x=2,y=3}", "6"},
      {"{x=2,5}", "ERROR:Wrong Argument Type"},
      {"{constn(1)=x}", "ERROR:Wrong Argument Type"},
  };
  for (const Case& c : cases) {
    std::string shown;
    ASSERT_EQ(Run([&] {
                ExprNode* n = CasMakeBinary(kOpSubstitution, Parse("x*y"), Parse(c.equations));
                // A bad substitution comes back as an error node and is not raised, so Run returns
                // 0 in all three rows and the node has to be examined here.
                ExprNode* t = CasReevaluateTree(n);
                // The product stays as written in Assist mode; its value is what counts.
                if (t->op == kOpError) EXPECT_TRUE(CasIsErrorCode(t, kCasWrongType)) << c.equations;
                else t = CasEvalAssistOff(t);
                shown = t->op == kOpError ? "ERROR:Wrong Argument Type" : Show(t);
                CasFreeTree(t);
              }),
              0)
        << c.equations;
    EXPECT_EQ(shown, c.expected) << c.equations;
  }
}

TEST_F(ReevalTest, ExpandBuildsWithTheAssistBuilders) {
  std::string shown;
  ASSERT_EQ(Run([&] {
              ExprNode* t = CasExpandAssist(CasMakeUnary(kOpExpand, Parse("(y+x)*(b+a)")));
              // The raw tree shows the operator numbers and the argument order, which this test is
              // about. Every term of the first sum meets every term of the second, which gives
              // four products.
              shown = command_text::Tree(t);
              CasFreeTree(t);
            }),
            0);
  // Multiplied out in the written order; the simplifying constructors would sort it.
  EXPECT_EQ(shown, "op13(op12(y,b),op12(y,a),op12(x,b),op12(x,a))");
}

}}  // namespace
