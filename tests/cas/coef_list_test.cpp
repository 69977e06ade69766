// Coefficient lists of the series engine: insertion in order, removal of zero
// coefficients, lookups that stop early, products and the fractional-power
// test.
#include <gtest/gtest.h>

#include <string>

#include "cas/calculus/integration/coef_list.h"
#include "cas/core/expr_node.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives coefficient lists through trees evaluated from text: a list holds {power, coefficient}
// pairs by falling power, and list results are compared as printed text. Setting, adding and
// multiplying consume their arguments and return the list to go on with, while lookups leave the
// list to the caller. Take ends a chain by printing the tree and freeing it.
class CoefListTest : public PolyTest {
 protected:
  // The list as the engine prints it, freed.
  std::string Take(ExprNode* list) {
    std::string s = Show(list);
    CasFreeTree(list);
    return s;
  }
};

TEST_F(CoefListTest, SetKeepsFallingOrderAndDropsZeros) {
  struct Case {
    const char* list;
    const char* power;
    const char* value;
    const char* expect;
  } const cases[] = {
      {"{{3,a},{1,b}}", "2", "c", "{{3,a},{2,c},{1,b}}"},
      {"{{3,a},{1,b}}", "4", "c", "{{4,c},{3,a},{1,b}}"},
      {"{{3,a},{1,b}}", "0", "c", "{{3,a},{1,b},{0,c}}"},
      {"{{3,a},{1,b}}", "1", "c", "{{3,a},{1,c}}"},
      {"{{3,a},{1,b}}", "1", "0", "{{3,a}}"},
      {"{{3,a},{1,b}}", "3", "0", "{{1,b}}"},
      {"{{3,a},{2,d},{1,b}}", "2", "0", "{{3,a},{1,b}}"},
      {"{{3,a},{1,b}}", "2", "0", "{{3,a},{1,b}}"},
      {"{{3,a}}", "1/2", "c", "{{3,a},{1/2,c}}"},
  };
  for (const Case& c : cases) {
    ExprNode* list = Eval(c.list);
    // The test goes on with the returned pointer; power and value are given away and not freed
    // here.
    list = CasCoefListSet(list, Eval(c.power), Eval(c.value));
    EXPECT_EQ(Take(list), EvalShow(c.expect)) << c.list << " " << c.power << " " << c.value;
  }
  // The empty list takes a pair and refuses a zero.
  ExprNode* empty = CasNewNode(7, 0);
  // Node 7 without arguments is the empty list.
  empty = CasCoefListSet(empty, Eval("0"), Eval("0"));
  EXPECT_EQ(empty->argc, 0);
  empty = CasCoefListSet(empty, Eval("2"), Eval("a"));
  EXPECT_EQ(Take(empty), EvalShow("{{2,a}}"));
}

TEST_F(CoefListTest, AddCancelsAPair) {
  ExprNode* list = Eval("{{3,a},{1,b}}");
  // b + (-b) is 0, and a sum of 0 removes the pair instead of leaving {1,0}.
  list = CasCoefListAdd(list, Eval("1"), Eval("-b"));
  EXPECT_EQ(Take(list), EvalShow("{{3,a}}"));
  list = Eval("{{3,a},{1,b}}");
  list = CasCoefListAdd(list, Eval("3"), Eval("a"));
  EXPECT_EQ(Take(list), EvalShow("{{3,2*a},{1,b}}"));
}

TEST_F(CoefListTest, LookupsReturnCopiesOrZero) {
  ExprNode* list = Eval("{{3,a},{1,b},{-1/2,c}}");
  // The misses cover a gap (2), a power above the first (5) and one below the last (-1 < -1/2).
  // Falling order is what lets a search end at the first smaller power.
  struct {
    const char* power;
    const char* expect;
  } const gets[] = {{"3", "a"}, {"1", "b"}, {"-1/2", "c"}, {"2", "0"}, {"5", "0"}, {"-1", "0"}};
  for (const auto& g : gets) {
    ExprNode* p = Eval(g.power);
    // The result is a tree of its own, which Take may free while the list lives on; the power is
    // still the test's to free.
    EXPECT_EQ(Take(CasCoefListGet(list, p)), g.expect) << g.power;
    CasFreeTree(p);
  }
  EXPECT_EQ(Take(CasCoefListFirstPower(list)), "3");
  EXPECT_EQ(Take(CasCoefListFirstCoef(list)), "a");

  ExprNode *coef = nullptr, *power = nullptr;
  // The walk lends its coefficients and powers, so they are not freed here.
  ExprCell* cell = CasCoefListFirst(list, &coef, &power);
  EXPECT_EQ(Show(coef), "a");
  cell = CasCoefListNext(cell, &coef, &power);
  EXPECT_EQ(Show(power), "1");
  cell = CasCoefListNext(cell, &coef, &power);
  EXPECT_EQ(Show(coef), "c");
  // The cell is already null when the last pair arrives, so a loop has to use coef and power
  // before it tests the cell.
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(CasCoefListNext(cell, &coef, &power), nullptr);
  EXPECT_EQ(Show(coef), "c");  // nothing written past the end

  list = CasCoefListSetFirstCoef(list, Eval("d"));
  EXPECT_EQ(Take(list), EvalShow("{{3,d},{1,b},{-1/2,c}}"));

  ExprNode* empty = CasNewNode(7, 0);
  // An empty list has no first power, reported as null, yet its first coefficient is a 0 tree that
  // must be freed.
  EXPECT_EQ(CasCoefListFirstPower(empty), nullptr);
  EXPECT_EQ(Take(CasCoefListFirstCoef(empty)), "0");
  empty = CasCoefListSetFirstCoef(empty, Eval("d"));
  EXPECT_EQ(empty->argc, 0);
  CasFreeTree(empty);
}

TEST_F(CoefListTest, Products) {
  // (x + 1)(x + 1): power 1 arises twice, as 1*1 + 1*1, and the two merge into the coefficient 2.
  EXPECT_EQ(Take(CasCoefListMul(Eval("{{1,1},{0,1}}"), Eval("{{1,1},{0,1}}"))),
            EvalShow("{{2,1},{1,2},{0,1}}"));
  // (x - 1)(x + 1): the middle power cancels.
  EXPECT_EQ(Take(CasCoefListMul(Eval("{{1,1},{0,-1}}"), Eval("{{1,1},{0,1}}"))),
            EvalShow("{{2,1},{0,-1}}"));
  // Fractional and negative powers add.
  EXPECT_EQ(Take(CasCoefListMul(Eval("{{1/2,a}}"), Eval("{{1/2,c},{-1,b}}"))),
            EvalShow("{{1,a*c},{-1/2,a*b}}"));
  ExprNode* none = CasCoefListMul(CasNewNode(7, 0), Eval("{{1,1}}"));
  EXPECT_EQ(none->argc, 0);
  CasFreeTree(none);
}

TEST_F(CoefListTest, FractionalPowerIgnoresTheLastPair) {
  struct {
    const char* list;
    bool expect;
  } const cases[] = {{"{{3/2,a},{1,b},{1/2,c}}", true},
                     {"{{2,a},{1,b},{1/2,c}}", false},
                     {"{{1/2,a}}", false}};
  // With powers 3/2, 1, 1/2 the first one decides; with 2, 1, 1/2 the fraction sits in the last
  // pair. A single pair is its own last pair, so {1/2,a} gives false.
  for (const auto& c : cases) {
    ExprNode* list = Eval(c.list);
    EXPECT_EQ(CasCoefListHasFractionalPower(list), c.expect) << c.list;
    CasFreeTree(list);
  }
  ExprNode* empty = CasNewNode(7, 0);
  EXPECT_FALSE(CasCoefListHasFractionalPower(empty));
  CasFreeTree(empty);
}

}}  // namespace
