// The figures of geometry inputs: lines, conics, functions, polar and
// parametric curves, points and point matrices, with the engine's settings
// left as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/applayer/curve_analysis.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// Each input runs the same path: the text is parsed into a heap tree, copied into an engine tree
// and handed to CasAnalyseCurveEquation, whose record has a kind that decides what may be read
// from it. Lines, conics and points hold decimal values, while functions, polar and parametric
// curves and point matrices hold heap trees that must be released with CurveFreeHeapTrees. The
// later tests turn to what surrounds the result: stored variables, the engine's settings and the
// ownership of the analysed tree.
class CurveTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    InstallHandheldSoftware();
  }

  // The text parsed into an engine tree and analysed.
  static CurveRecord Analyse(const char* text, int option = 0, int equationOnly = 0) {
    // The parser takes a writable buffer, so it works on a copy of the text and not on the
    // literal.
    std::string work = text;
    CasHeapTree* parsed = nullptr;
    int position = 0;
    EXPECT_EQ(CasParseTextToHeapTree(work.data(), &parsed, &position), 0) << text;
    ExprNode* tree = nullptr;
    // The copying into engine memory runs under a guard because no calculation is open here. The
    // heap tree is released before the analysis, which therefore works on the engine tree alone.
    CasGuarded([&] { tree = CasTreeFromHeap(parsed); });
    CasFreeTreeWith(parsed, CasHeapRelease);
    return CasAnalyseCurveEquation(tree, option, equationOnly);
  }
  static bool Equals(const DecimalNumber& d, int n) {
    DecimalNumber expected{};
    BcdFromInt(n, &expected);
    // Comparing expected with itself yields whatever BcdCompare returns for equal numbers, so the
    // helper does not depend on that code.
    return BcdCompare(&d, &expected) == BcdCompare(&expected, &expected);
  }
  static std::string Print(const CurveRecord& r, int k) {
    int code = 0;
    // The text is allocated on the heap and must be released after it is copied. A null result
    // prints as "(null)", so it fails the comparison visibly.
    char* text = CasTreeToTextAlloc(static_cast<CasHeapTree*>(CurveTree(r, k)), CasHeapAllocate, false, &code);
    std::string s = text ? text : "(null)";
    CasHeapRelease(text);
    return s;
  }
};

// The values stand in the order of CurveValue's index, and just the listed ones are checked.
struct ValueCase {
  const char* input;
  int32_t kind;
  std::vector<int> values;
};

TEST_F(CurveTest, LinesConicsAndPointsCarryTheirValues) {
  // A line's values are the coefficients of x and y and the constant, with everything on one side:
  // y=2*x+1 gives -2x+y-1, so {-2,1,-1}. A bare expression is subtracted the other way round:
  // 2*x+1 gives 2x-y+1, so {2,-1,1}. A conic's order is x², y², xy, x, y, constant: x*y+2*x-y^2=3
  // gives {0,-1,1,2,0,-3}.
  const ValueCase cases[] = {
      {"2*x+1", kCurveLine, {2, -1, 1}},
      {"5", kCurveLine, {0, -1, 5}},
      {"x=3", kCurveLine, {1, 0, -3}},
      {"y=4", kCurveLine, {0, 1, -4}},
      {"y=2*x+1", kCurveLine, {-2, 1, -1}},
      {"x^2+y^2=1", kCurveConic, {1, 1, 0, 0, 0, -1}},
      {"x*y+2*x-y^2=3", kCurveConic, {0, -1, 1, 2, 0, -3}},
      {"[[1],[2]]", kCurvePoint, {1, 2}},
      {"[[3,4]]", kCurvePoint, {3, 4}},
  };
  for (const ValueCase& c : cases) {
    const CurveRecord r = Analyse(c.input);
    ASSERT_EQ(r.kind, c.kind) << c.input;
    for (size_t k = 0; k < c.values.size(); ++k) EXPECT_TRUE(Equals(CurveValue(r, k), c.values[k])) << c.input << " " << k;
  }
}

TEST_F(CurveTest, FunctionsAndCurvesComeBackAsTreesInTheirOwnNames) {
  // The unit is set both in the engine and in the set-up flag, so the two agree while the
  // trigonometric inputs are analysed.
  CasSetAngleUnit(1);
  StupSetFlag(kStupFlagAngleUnit, 1);
  // The expected polar text is written as two literals because a hex escape takes in every hex
  // digit after it, and the c of cos is one.
  struct TreeCase {
    const char* input;
    int32_t kind;
    const char* first;
    const char* second;
  } cases[] = {
      {"y=x^2", kCurveFunction, "x^2", nullptr},
      {"sin(x)", kCurveFunction, "sin(x)", nullptr},
      {"r=2*cos(\xED\x6E)", kCurvePolar, "2\xEE\x92" "cos(\xED\x6E)", nullptr},
      {"[[cos(t)],[sin(t)]]", kCurveParametric, "cos(t)", "sin(t)"},
  };
  for (const TreeCase& c : cases) {
    CurveRecord r = Analyse(c.input);
    ASSERT_EQ(r.kind, c.kind) << c.input;
    EXPECT_EQ(Print(r, 0), c.first) << c.input;
    // Only the parametric curve has a second tree to compare, one for each coordinate.
    if (c.second) {
      EXPECT_EQ(Print(r, 1), c.second) << c.input;
    }
    CurveFreeHeapTrees(&r);
  }
}

TEST_F(CurveTest, PointMatricesGiveTheirPoints) {
  // With two rows and five columns each column is a point. Indices start at 0, so column 4 is
  // (5,10) and column 5 lies just past the end, which gives kCurveNone. Asked for its rows, such a
  // record answers 0.
  CurveRecord columns = Analyse("[[1,2,3,4,5],[6,7,8,9,10]]");
  ASSERT_EQ(columns.kind, kCurveColumnPoints);
  EXPECT_EQ(CurveMatrixColumns(columns), 5);
  const CurveRecord p = CurveMatrixColumnPoint(columns, 4);
  ASSERT_EQ(p.kind, kCurvePoint);
  EXPECT_TRUE(Equals(CurveValue(p, 0), 5));
  EXPECT_TRUE(Equals(CurveValue(p, 1), 10));
  EXPECT_EQ(CurveMatrixColumnPoint(columns, 5).kind, kCurveNone);
  EXPECT_EQ(CurveMatrixRows(columns), 0);
  CurveFreeHeapTrees(&columns);

  // With three rows and two columns each row is a point, so row 1 is (3,4).
  CurveRecord rows = Analyse("[[1,2],[3,4],[5,6]]");
  ASSERT_EQ(rows.kind, kCurveRowPoints);
  EXPECT_EQ(CurveMatrixRows(rows), 3);
  const CurveRecord q = CurveMatrixRowPoint(rows, 1);
  ASSERT_EQ(q.kind, kCurvePoint);
  EXPECT_TRUE(Equals(CurveValue(q, 0), 3));
  EXPECT_TRUE(Equals(CurveValue(q, 1), 4));
  CurveFreeHeapTrees(&rows);
  EXPECT_TRUE(CurveKindIsTreeKind(kCurveRowPoints));
  EXPECT_FALSE(CurveKindIsTreeKind(kCurvePoint));
  EXPECT_TRUE(CurveKindIsParametric(kCurveParametric));
}

TEST_F(CurveTest, OtherShapesAreNotRecognised) {
  // The 2×2 matrix could be read by rows or by columns and is taken as neither. The other inputs
  // include a third variable, a matrix in x and y where a parametric curve uses t, an inequality
  // and a cubic equation.
  for (const char* input : {"{1,2}", "\"ab\"", "x^2+z", "[[1,2],[3,4]]", "[[x],[y]]", "x<3", "x^3+y^3=1"})
    EXPECT_EQ(Analyse(input).kind, kCurveNone) << input;
  // A constant that is not real draws no line.
  EXPECT_EQ(Analyse("1+2*i").kind, kCurveNone);
}

TEST_F(CurveTest, StoredValuesOfTheVariablesTakeNoPart) {
  // This stores 7 in x. If the analysis used that value, 2*x+1 would become the constant 15 and
  // its x coefficient would be 0 instead of 2.
  char store[] = "7\xEE\x0F" "x";
  CasHeapTree* stored = nullptr;
  int position = 0;
  ASSERT_EQ(CasEvaluateText(store, &stored, CasHeapAllocate, 1, &position, 1), 0);
  CasFreeTreeWith(stored, CasHeapRelease);
  const CurveRecord r = Analyse("2*x+1");
  ASSERT_EQ(r.kind, kCurveLine);
  EXPECT_TRUE(Equals(CurveValue(r, 0), 2));
}

TEST_F(CurveTest, SettingsAreAsBeforeOnEveryExit) {
  CasSetAngleUnit(2);
  CasSetAppCall(0);
  // The inputs cover different ways out: values, a tree, an unrecognised shape and a division by
  // zero. The record is released whatever its kind, and the try depth must be back at 0, with no
  // catch level left open.
  for (const char* input : {"2*x+1", "y=x^2", "{1}", "1/0", "x^2+y^2=1"}) {
    CurveRecord r = Analyse(input);
    CurveFreeHeapTrees(&r);
    EXPECT_EQ(CasGetAngleUnit(), 2) << input;
    EXPECT_EQ(CasIsAppCall(), 0) << input;
    EXPECT_EQ(CasTryDepth(), 0) << input;
  }
  // Renaming gives the five names their reserved forms and back.
  ExprNode* t = CasMakeBinary(kOpSum, CasNameNode("x"), CasNameNode("\xED\x6E"));
  t = CasRenameToCurveNames(t);
  // The compared lengths include the terminating zero, so a longer name that merely starts with
  // the same bytes fails: two prefix bytes, x and the zero make 4.
  EXPECT_EQ(std::memcmp(CasLeafName(CasGetArg(t, 0)), "\xED\xEBx", 4), 0);
  EXPECT_EQ(std::memcmp(CasLeafName(CasGetArg(t, 1)), "\xED\xEBth", 5), 0);
  t = CasRenameFromCurveNames(t);
  EXPECT_EQ(std::memcmp(CasLeafName(CasGetArg(t, 0)), "x\0", 2), 0);
  EXPECT_EQ(std::memcmp(CasLeafName(CasGetArg(t, 1)), "\xED\x6E\0", 3), 0);
  CasFreeTree(t);
}

// The tree is the caller's: inside the caller's own calculation it comes
// back unchanged (not renamed, not freed), can be analysed again and is
// freed by the caller.
TEST_F(CurveTest, TheCallersTreeStaysTheCallers) {
  for (const char* input : {"y=x^2", "2*x+1", "r=2*cos(\xED\x6E)", "[[cos(t)],[sin(t)]]"}) {
    std::string work = input;
    CasHeapTree* parsed = nullptr;
    int position = 0;
    ASSERT_EQ(CasParseTextToHeapTree(work.data(), &parsed, &position), 0) << input;
    // Unlike in Analyse, the calls run inside a calculation that is already open, so a memory
    // reset by the analysis would destroy the tree and its copy.
    const int raised = CasGuarded([&] {
      ExprNode* tree = CasTreeFromHeap(parsed);
      ExprNode* before = CasCopyTree(tree);
      CurveRecord first = CasAnalyseCurveEquation(tree, 0, 0);
      EXPECT_TRUE(CasTreesEqual(tree, before)) << input;
      // The second run on the same tree would show a renaming or release left behind by the first.
      CurveRecord second = CasAnalyseCurveEquation(tree, 0, 0);
      EXPECT_NE(first.kind, kCurveNone) << input;
      EXPECT_EQ(second.kind, first.kind) << input;
      CurveFreeHeapTrees(&first);
      CurveFreeHeapTrees(&second);
      CasFreeTree(before);
      CasFreeTree(tree);
    });
    EXPECT_EQ(raised, 0) << input;
    CasFreeTreeWith(parsed, CasHeapRelease);
    CasMemoryReset();
  }
}

}}  // namespace
