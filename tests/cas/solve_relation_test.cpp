// The solver's services to the calculus code: one relation solved for one
// variable, the integer constant of a periodic solution, and the logarithm
// pass of simplification on its own.
#include <gtest/gtest.h>

#include <string>

#include "app/startup/startup.h"
#include "cas/algebra/simplify_logs.h"
#include "cas/algebra/solve_relation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class SolveRelationTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    InstallHandheldSoftware();
    CasSetComplexAllowed(0);
  }
  // f applied to the evaluated text, shown; "(engine error N)" when one is raised.
  template <class F>
  std::string Apply(const std::string& text, F&& f) {
    std::string shown;
    const int code = Run([&] {
      ExprNode* r = f(Eval(text));
      shown = Show(r);
      CasFreeTree(r);
    });
    return code ? "(engine error " + std::to_string(code) + ")" : shown;
  }
  void TearDown() override {
    CasFreeTree(x_);
    PolyTest::TearDown();
  }
  ExprNode* X() { return x_ ? x_ : (x_ = CasNameX()); }
  ExprNode* x_ = nullptr;
};

TEST_F(SolveRelationTest, SolvesEquationsAndInequalitiesAndLeavesTheRest) {
  struct Row {
    const char* relation;
    const char* expected;
  };
  const Row kRows[] = {
      {"x^2=4", "{x=-2,x=2}"},
      {"2*x-1<3", "{x<2}"},
      {"x^2<4", "{-2<x<2}"},
      {"x^2-4≥0", "{x≤-2,2≤x}"},
      {"x^2+1<0", "{}"},
      {"x^2≥0", "{x=x}"},
      {"sin(x)≥0", "{2·π·constn(1)≤x≤2·π·constn(1)+π}"},
      {"y*x<1", "{x·y<1}"},  // not solved for x: the sign of y is unknown
      // An infinity is refused whatever the relation.
      {"x<\xEE\x05", "unknown(201)"},
      {"x=\xEE\x05", "unknown(201)"},
      // A not-equal and anything that is no binary relation come back.
      {"x≠1", "x≠1"},
      {"x+1", "x+1"},
  };
  for (const Row& row : kRows) {
    EXPECT_EQ(Apply(row.relation, [&](ExprNode* t) { return CasSolveRelation(t, X()); }), row.expected)
        << row.relation;
  }
}

TEST_F(SolveRelationTest, FindsTheFirstIntegerConstantInTreeOrder) {
  struct Row {
    const char* tree;
    const char* expected;
  };
  const Row kRows[] = {
      {"x+1", "none"},
      {"constn(1)*π", "constn(1)"},
      {"constn(3)+constn(2)*x", "constn(2)"},
      {"{x=π*constn(4),x=constn(1)}", "constn(1)"},
  };
  for (const Row& row : kRows) {
    EXPECT_EQ(Apply(row.tree,
                    [&](ExprNode* t) {
                      const ExprNode* k = CasFindIntegerConstant(t);
                      ExprNode* out = k ? CasCopyTree(k) : CasNameNode("none");
                      CasFreeTree(t);
                      return out;
                    }),
              row.expected)
        << row.tree;
  }
}

TEST_F(SolveRelationTest, MergesLogarithmsOfKnownPositiveArguments) {
  struct Row {
    const char* tree;
    const char* expected;
  };
  const Row kRows[] = {
      {"ln(2)+ln(3)", "ln(6)"},
      {"2*ln(3)+ln(2)", "ln(18)"},
      {"ln(2)-ln(6)", "ln(1/3)"},
      {"log(2)+log(5)", "1"},
      // Arguments of unknown sign stay apart: ln(x) + ln(x - 1) is no ln(x·(x - 1)).
      {"ln(x)+ln(x-1)", "ln(x-1)+ln(x)"},
      {"x^2+1", "x^2+1"},
      // Lists, relations and logic are mapped.
      {"{ln(2)+ln(3),x}", "{ln(6),x}"},
      {"ln(2)+ln(3)=y", "ln(6)=y"},
      {"ln(2)+ln(3)<y and x>0", "y>ln(6) and x>0"},
  };
  for (const Row& row : kRows)
    EXPECT_EQ(Apply(row.tree, [](ExprNode* t) { return CasSimplifyLogs(t); }), row.expected) << row.tree;
}

}}  // namespace
