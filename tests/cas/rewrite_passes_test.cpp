// The rewriting passes the limit code applies before its rules: powers of
// one growth gathered and merged, powers of products and sum exponents
// split, factorials of one base cancelled, the simplification after
// expansion and the branch-point test, each on evaluated trees.
#include <gtest/gtest.h>

#include <string>

#include "cas/algebra/rewrite_passes.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

struct Case {
  const char* input;
  const char* output;
};

class RewritePassesTest : public PolyTest {
 public:
  // The printed result of pass on the evaluated input, or "raised N".
  template <class Pass>
  std::string Apply(Pass&& pass, const std::string& text) {
    std::string shown;
    const int code = Run([&] {
      ExprNode* t = pass(Eval(text));
      shown = Show(t);
      CasFreeTree(t);
    });
    return code ? "raised " + std::to_string(code) : shown;
  }
  template <class Pass>
  void CheckTable(Pass&& pass, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Apply(pass, c.input), c.output) << c.input;
  }
  bool BranchPoint(const std::string& text, const std::string& point) {
    bool branch = false;
    EXPECT_EQ(Run([&] {
                ExprNode* e = Eval(text);
                ExprNode* x = CasNameNode("x");
                ExprNode* p = Eval(point);
                branch = CasHasBranchPointAt(e, x, p);
                CasFreeTree(e);
                CasFreeTree(x);
                CasFreeTree(p);
              }),
              0);
    return branch;
  }
};

TEST_F(RewritePassesTest, NormalizePowersGathersExponentialsOfOneGrowth) {
  CheckTable(CasNormalizePowers, {
                                     {"2^x*3^x/6^x", "1"},
                                     {"2^(2*x)/4^x", "1"},
                                     {"3^n*\\xEE\\x02^n/n^n", "(3·\\xEE\x02^1)^n/n^n"},
                                     {"2^(x+1)*3^(-x)", "2·(2/3)^x"},
                                     {"5*2^x*3^x*y", "5·6^x·y"},
                                     // Lone exponentials, variable bases and constant exponents stay.
                                     {"2^x*x^2", "2^x·x^2"},
                                     {"x^x*2^y", "2^y·x^x"},
                                     {"2^(1/2)*3^(1/2)", "6^(1/2)"},
                                     {"(-2)^x*3^x", "3^x·(-2)^x"},
                                     {"{2^x*3^x,4^x/2^(2*x)}", "{6^x,1}"},
                                 });
}

TEST_F(RewritePassesTest, RewritePowersMergesEqualAndOppositeExponents) {
  CheckTable(CasRewritePowers, {
                                   {"(x+1)^x/x^x", "((x+1)/x)^x"},
                                   {"(2*x)^x/x^x", "2^x"},
                                   {"x^(2*x)*y^(2*x)", "(x·y)^(2·x)"},
                                   {"(3*\\xEE\\x02)^n/n^n", "(3·\\xEE\x02^1/n)^n"},
                                   {"sin(x^x/(x+1)^x)", "sin((x/(x+1))^x)"},
                                   // A numeric part of an exponent stays on its own base.
                                   {"4^x*x^(-x-1/2)", "(4/x)^x/x^(1/2)"},
                                   {"(x+1)^(x+2)/x^x", "((x+1)/x)^x·(x+1)^2"},
                                   // Different exponents, integer exponents and known negative bases stay.
                                   {"x^x*y^(2*x)", "x^x·y^(2·x)"},
                                   {"x^2*y^(-2)", "x^2/y^2"},
                                   {"(-2)^x*x^x", "(-2)^x·x^x"},
                               });
}

TEST_F(RewritePassesTest, DistributePowerProductKeepsThePrincipalValue) {
  CheckTable(CasDistributePowerProduct, {
                                            {"(2*x)^x", "2^x·x^x"},
                                            {"(x*y)^3", "x^3·y^3"},
                                            {"(3*x*y)^(1/2)", "3^(1/2)·(x·y)^(1/2)"},
                                            // No positive factor to take out: kept whole.
                                            {"(x*y)^z", "(x·y)^z"},
                                            {"(x*y)^(1/2)", "(x·y)^(1/2)"},
                                        });
}

TEST_F(RewritePassesTest, SplitPowerSumNeedsABaseThatCannotVanish) {
  CheckTable(CasSplitPowerSum, {
                                   {"2^(x+y)", "2^y·2^x"},
                                   {"\\xEE\\x02^(x+y+z)", "\\xEE\x02^z·\\xEE\x02^y·\\xEE\x02^x"},
                                   {"(-3)^(x+y)", "(-3)^y·(-3)^x"},
                                   // A base that may be 0 at some point keeps its sum.
                                   {"x^(y+z)", "x^(y+z)"},
                                   {"sin(2^(x+y))", "sin(2^y·2^x)"},
                               });
}

TEST_F(RewritePassesTest, FactorialsOfOneBaseCancel) {
  CheckTable(CasSimplifyFactorialProducts, {
                                               {"(n+2)!/n!", "(n+2)·(n+1)"},
                                               {"n!/(n+1)!", "1/(n+1)"},
                                               {"n^2*n!/(n+2)!", "n^2/((n+2)·(n+1))"},
                                               {"(n+1)!/(n-1)!", "n·(n+1)"},
                                               {"((n+1)!)^2/(n!)^2", "(n+1)^2"},
                                               // Arguments that differ by a non-integer stay apart.
                                               {"(2*n)!/n!", "(2·n)!/n!"},
                                               {"x+(k+1)!/k!", "x+k+1"},
                                           });
}

TEST_F(RewritePassesTest, EvalFactorialProductsTakesTheNextFactorIn) {
  auto eval = [](ExprNode* t) {
    CasEvalFactorialProducts(&t);
    return t;
  };
  CheckTable(eval, {
                       {"(n+1)*n!", "(n+1)!"},
                       {"n*(n-1)!", "n!"},
                       {"((n+1)*n!)^(-1)", "1/(n+1)!"},
                       {"(n+1)^2*(n!)^2", "((n+1)!)^2"},
                       {"y*(n+1)*n!", "y·(n+1)!"},
                       // Exponents that differ, or a factor that is not the next one, stay.
                       {"(n+1)^2*n!", "(n+1)^2·n!"},
                       {"n*n!", "n·n!"},
                   });
  bool changed = true;
  ASSERT_EQ(Run([&] {
              ExprNode* t = Eval("n*n!");
              changed = CasEvalFactorialProducts(&t);
              CasFreeTree(t);
            }),
            0);
  EXPECT_FALSE(changed);
}

TEST_F(RewritePassesTest, SimplifyExpandedKeepsTheCheaperForm) {
  CheckTable(CasSimplifyExpanded, {
                                      {"(sin(x)^2+cos(x)^2)^x", "1"},
                                      {"sin(x)^2+cos(x)^2+x", "x+1"},
                                      {"(x+1)^2-x^2", "2·x+1"},
                                      // Nothing cheaper: the tree stays as written.
                                      {"sin(x)*cos(y)", "sin(x)·cos(y)"},
                                      {"(x+1)^5", "(x+1)^5"},
                                  });
}

TEST_F(RewritePassesTest, BranchPointsOfNonIntegerPowers) {
  struct BranchCase {
    const char* expression;
    const char* point;
    bool branch;
  } cases[] = {
      {"x^(1/2)", "0", true},
      {"(x-1)^(1/3)+x", "1", true},
      {"x*(x+2)^(1/2)", "-3", true},
      {"x^(1/2)", "\\xEE\\x05", false},
      {"x^(1/2)", "-\\xEE\\x05", true},
      {"(1/x)^(1/2)", "0", true},
      {"x^(1/2)", "4", false},
      {"x^3", "0", false},
      {"sin(x^(1/2))", "0", false},  // not entered through other functions
      {"(2+x^(1/2))^(1/2)", "0", true},
      {"y^(1/2)", "0", false},
  };
  for (const BranchCase& c : cases) EXPECT_EQ(BranchPoint(c.expression, c.point), c.branch) << c.expression;
}

// A deep tree ends in the engine's memory error, never in a stack overflow.
TEST_F(RewritePassesTest, DeepTreesEndInTheDepthBudget) {
  ExprNode* t = CasNameNode("x");
  for (int k = 0; k < 3000; ++k) t = CasMakeUnaryPlain(kOpFactorial, t);
  ExprNode* u = CasCopyTree(t);
  ExprNode* w = CasCopyTree(t);
  EXPECT_EQ(Run([&] { t = CasSimplifyFactorialProducts(t); }), kCasMemory);
  EXPECT_EQ(Run([&] { u = CasNormalizePowers(u); }), kCasMemory);
  EXPECT_EQ(Run([&] { CasEvalFactorialProducts(&w); }), kCasMemory);
  CasFreeTree(t);
  CasFreeTree(u);
  CasFreeTree(w);
}

}}  // namespace
