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

namespace {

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

}  // namespace
