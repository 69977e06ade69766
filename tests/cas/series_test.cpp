// The series engine: the Laurent-polynomial test and the direct collection,
// the list helpers, and the rules on the expansions that the limit engine and
// taylor read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cas/calculus/derivatives/series.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class SeriesTest : public PolyTest {
 protected:
  // A fresh series node of f about a (command texts).
  ExprNode* Node(const std::string& f, const std::string& a, int direction = 0) {
    return CasMakeSeriesNode(Eval("x"), Eval(a), Eval(f), direction);
  }
  // The list of the node's expansion to the order, or "undetermined"; frees the node.
  std::string Expand(ExprNode* node, int order) {
    ExprNode* n = CasIntegerFromInt(order);
    uint8_t sumFlag = 0;
    ExprNode* r = CasSeriesExpand(node, n, &sumFlag);
    CasFreeTree(n);
    return TakeList(r);
  }
  std::string TakeList(ExprNode* r) {
    std::string s = r->op == kOpLimitMarker ? "undetermined" : Show(CasGetArg(r, kSeriesList));
    CasFreeTree(r);
    return s;
  }
};

TEST_F(SeriesTest, LaurentPolynomialTest) {
  struct Case {
    const char* f;
    const char* a;
    bool laurent;
  } const cases[] = {
      {"3", "0", true},        {"y", "0", true},          {"x^3+2*x", "1", true},     {"1/x", "0", true},
      {"1/(x-1)", "1", true},  {"1/(x-1)", "0", false},   {"1/x", "1", false},        {"x^(1/2)", "0", false},
      {"y^(1/2)*x", "0", true}, {"2^x", "0", false},      {"sin(x)", "0", false},     {"sin(y)*x^2", "2", true},
      {"x^2+1", "\xEE\x05", true}, {"(x+1)^2", "\xEE\x05", false}, {"(x+1)^2", "0", true}, {"\xEE\x05", "0", false},
  };
  for (const Case& c : cases) {
    ExprNode* f = Eval(c.f);
    ExprNode* x = Eval("x");
    ExprNode* a = Eval(c.a);
    EXPECT_EQ(CasSeriesIsLaurentPolynomial(f, x, a), c.laurent) << c.f << " at " << c.a;
    CasFreeTree(f);
    CasFreeTree(x);
    CasFreeTree(a);
  }
}

TEST_F(SeriesTest, PolynomialsAreCollectedDirectly) {
  struct Case {
    const char* f;
    const char* a;
    int order;
    const char* list;
  } const cases[] = {
      {"1/x", "0", 3, "{{-1,1}}"},
      {"1/(x-1)", "1", 3, "{{-1,1}}"},
      {"x^3+2*x", "1", 1, "{{1,5},{0,3}}"},
      {"x^3+2*x", "1", 5, "{{3,1},{2,3},{1,5},{0,3}}"},
      {"x^2-4", "2", 1, "{{1,4}}"},
      {"x^2+3*x+1/x", "\xEE\x05", 1, "{{1,1},{-1,3},{-2,1}}"},
      {"x^2+3*x+1/x", "\xEE\x05", 5, "{{1,1},{-1,3},{-2,1}}"},
  };
  for (const Case& c : cases) {
    // The node without its known order, as taylor and the integrator build it.
    ExprNode* node = CasNewNode(37, 0);
    CasAppendArg(node, Eval("x"));
    CasAppendArg(node, Eval(c.a));
    CasAppendArg(node, CasNewNode(kOpList, 0));
    CasAppendArg(node, Eval(c.f));
    ExprNode* n = CasIntegerFromInt(c.order);
    node = CasSeriesOfPolynomial(node, n);
    CasFreeTree(n);
    EXPECT_EQ(Show(CasGetArg(node, kSeriesKnownOrder)), std::to_string(c.order));
    EXPECT_EQ(TakeList(node), EvalShow(c.list)) << c.f << " at " << c.a;
  }
}

TEST_F(SeriesTest, ListHelpers) {
  ExprNode* node = Node("1/x", "0");
  CasFreeTree(CasGetArg(node, kSeriesList));
  CasSetArgAt(node, kSeriesList, Eval("{{3,a},{1,0},{1/2,b},{-1,c}}"));
  EXPECT_TRUE(CasSeriesStartsNegative(node));
  EXPECT_TRUE(CasSeriesHasFractionPower(node));
  node = CasSeriesDropZeroCoefs(node);
  ExprNode* two = CasIntegerFromInt(2);
  node = CasSeriesTruncate(node, two);
  CasFreeTree(two);
  const ExprNode* list = CasGetArg(node, kSeriesList);
  EXPECT_EQ(Show(list), EvalShow("{{1/2,b},{-1,c}}"));
  ExprNode* half = Eval("1/2");
  ExprNode* one = CasIntegerFromInt(1);
  for (ExprNode* power : {half, one}) {
    ExprNode* coef = CasSeriesCoef(list, power);
    EXPECT_EQ(Show(coef), power == half ? "b" : "0");
    CasFreeTree(coef);
  }
  CasFreeTree(half);
  CasFreeTree(one);
  CasFreeTree(node);
}

TEST_F(SeriesTest, RulesGiveTheCoefficients) {
  struct Case {
    const char* f;
    const char* a;
    int direction;
    int order;
    const char* list;
  } const cases[] = {
      {"\xEE\x02^x", "0", 0, 3, "{{3,1/6},{2,1/2},{1,1},{0,1}}"},
      {"ln(1+x)", "0", 0, 3, "{{3,1/3},{2,-1/2},{1,1}}"},
      {"sin(x)/x", "0", 0, 2, "{{2,-1/6},{0,1}}"},
      {"(1+x)^(1/2)", "0", 0, 2, "{{2,-1/8},{1,1/2},{0,1}}"},
      {"x^(1/2)", "0", 1, 2, "{{1/2,1}}"},
      {"(x^3+x^4)^(1/3)", "0", -1, 1, "{{1,1}}"},
      {"1/sin(x)", "0", 0, 1, "{{1,1/6},{-1,1}}"},
      {"cos(x)", "\xEE\x04", 0, 2, "{{2,1/2},{0,-1}}"},
      {"sinh(2*x)", "0", 0, 3, "{{3,4/3},{1,2}}"},
      {"tan(x)", "0", 0, 5, "{{5,2/15},{3,1/3},{1,1}}"},
      {"sin\xED\xFC(x)", "0", 0, 3, "{{3,1/6},{1,1}}"},
      {"tan\xED\xFC(x)", "0", 0, 3, "{{3,-1/3},{1,1}}"},
      {"log(1+x)", "0", 0, 1, "{{1,1/ln(10)}}"},
      {"2^x", "0", 0, 2, "{{2,ln(2)^2/2},{1,ln(2)},{0,1}}"},
      {"x^x", "1", 0, 2, "{{2,1},{1,1},{0,1}}"},
      {"heaviside(x)", "0", 1, 2, "{{0,1}}"},
      {"heaviside(x)", "0", -1, 2, "{}"},
      {"\xEE\x02^(1/x)", "\xEE\x05", 0, 2, "{{2,1/2},{1,1},{0,1}}"},
      // What the limit engine asks: the leading terms to the order 1.
      {"(\xEE\x02^x-1-x-x^2/2)/x^3", "0", 1, 1, "{{1,1/24},{0,1/6}}"},
      {"(1+1/x)^x", "\xEE\x05", 0, 1, "{{1,-\xEE\x02/2},{0,\xEE\x02}}"},
      {"(x^7-1)/(x-1)", "1", 0, 1, "{{1,21},{0,7}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(Node(c.f, c.a, c.direction), c.order), EvalShow(c.list)) << c.f;
  // The square root of a square, kept as written (the evaluator makes it
  // abs), is x on one side and -x on the other.
  for (int direction : {-1, 1}) {
    ExprNode* node = CasMakeSeriesNode(Eval("x"), Eval("0"), Parse("(x^2)^(1/2)"), direction);
    EXPECT_EQ(Expand(node, 2), direction < 0 ? EvalShow("{{1,-1}}") : EvalShow("{{1,1}}"));
  }
}

TEST_F(SeriesTest, WhatCannotBeExpandedIsUndetermined) {
  const char* const cases[] = {"\xEE\x02^(1/x)", "ln(x)", "abs(x)", "abs(x+1)", "x!", "sin(1/x)",
                               "(x+x^2)^0.5", "(1+x)^y", "x*ln(x)+x"};
  for (const char* f : cases) EXPECT_EQ(Expand(Node(f, "0"), 3), "undetermined") << f;
  // ∞^0 at the point, which the power simplifier answers with 1, is no value
  // even where no derivative is asked for; the flag is put back afterwards.
  EXPECT_EQ(Expand(Node("int(\xEE\x05^x)", "0"), 0), "undetermined");
  EXPECT_EQ(Expand(Node("int(2^x)", "0"), 0), EvalShow("{{0,1}}"));
}

TEST_F(SeriesTest, KnownOrderAnswersLowerRequestsAtOnce) {
  ExprNode* node = Node("\xEE\x02^x", "0");
  ExprNode* five = CasIntegerFromInt(5);
  ExprNode* three = CasIntegerFromInt(3);
  uint8_t flag = 0;
  node = CasSeriesExpand(node, five, &flag);
  ASSERT_EQ(node->op, 37);
  EXPECT_EQ(Show(CasGetArg(node, kSeriesKnownOrder)), "6");
  const ExprNode* list = CasGetArg(node, kSeriesList);
  node = CasSeriesExpand(node, three, &flag);
  EXPECT_EQ(CasGetArg(node, kSeriesList), list) << "the list was rebuilt";
  EXPECT_EQ(CasGetArg(node, kSeriesList)->argc, 6);
  node = CasSeriesExpand(node, five, &flag);
  EXPECT_EQ(CasGetArg(node, kSeriesList), list);
  // The sum rule turns the sine's first-order shortcut off for the request.
  EXPECT_EQ(flag, 0);
  CasFreeTree(node);
  ExprNode* sum = Node("x+\xEE\x02^x", "0");
  sum = CasSeriesExpand(sum, three, &flag);
  EXPECT_EQ(flag, 1);
  CasFreeTree(sum);
  CasFreeTree(five);
  CasFreeTree(three);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SeriesTest, HighOrdersStayWithinTheEngine) {
  for (int order : {200, 255}) {
    ExprNode* t = Eval("taylor(\xEE\x02^x,x," + std::to_string(order) + ")");
    EXPECT_EQ(t->op, kOpSum) << order;
    EXPECT_EQ(t->argc, order + 1);
    CasFreeTree(t);
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// Exact coefficients of symbolic constants swell with the order; the rules
// give up before engine memory runs out.
TEST_F(SeriesTest, SwellingCoefficientsEndTheExpansion) {
  std::string got;
  const int code = Run([&] { got = Expand(Node("\xEE\x02^(\xEE\x02^(sin(x+y)))", "0"), 12); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(got, "undetermined");
}

}}  // namespace
