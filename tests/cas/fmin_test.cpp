// fMin and fMax below the example tables: the constn helpers, the bounds a
// condition after "|" gives, the numeric search through the service table
// (empty slots, the installed search, a double that records its bounds), and
// the constn counter a search leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/startup/startup.h"
#include "cas/commands/numeric/fmin.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "cas/core/numeric_services.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Fixture for tests that swap entries of the numeric service table. Each test starts from the
// installed table and may replace slots freely, because TearDown puts the saved copy back.
class FMinTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    InstallHandheldSoftware();
    // Copied after the installation, so the saved table holds the installed search and root finder
    // rather than what stood there before.
    saved_ = CasGetNumericServices();
  }
  void TearDown() override {
    // Restored here rather than at the end of a test, so a failed ASSERT cannot leave a test's
    // double in the table for the next one.
    CasSetNumericServices(saved_);
    PolyTest::TearDown();
  }
  // The numeric value of the right side of element i of a result list.
  double Side(const ExprNode* r, int i) { return std::atof(Show(CasGetArg(CasGetArg(r, i), 1)).c_str()); }

  // The table as installed. Tests copy it and change single slots, so the other services keep
  // working.
  CasNumericServices saved_;
};

TEST_F(FMinTest, ConstnHelpersWorkInPrefixOrder) {
  ASSERT_EQ(Run([&] {
              ExprNode* y = CasNameY();
              ExprNode* t = Parse("constn(3)+2*constn(1)");
              // The first constant in reading order goes, not the one with the lowest number:
              // constn(3) is replaced before constn(1). The tree is changed in place without being
              // evaluated, so the later y+2·y is not gathered into 3·y.
              EXPECT_EQ(CasReplaceFirstConstn(&t, y), 1);
              EXPECT_EQ(Show(t), "y+2·constn(1)");
              // Taking differs from replacing in that the removed node is handed back, and the
              // caller frees it. The tree gets y in its place.
              ExprNode* taken = CasTakeFirstConstn(&t, y);
              EXPECT_EQ(Show(taken), "constn(1)");
              EXPECT_EQ(Show(t), "y+2·y");
              EXPECT_EQ(CasReplaceFirstConstn(&t, y), 0);
              EXPECT_EQ(CasTakeFirstConstn(&t, y), nullptr);
              // A tree that is itself the constant.
              ExprNode* alone = Parse("constn(2)");
              // The root itself is replaced here, which is why the helpers take the address of the
              // tree pointer.
              EXPECT_EQ(CasReplaceFirstConstn(&alone, y), 1);
              EXPECT_EQ(Show(alone), "y");
              CasFreeTree(taken), CasFreeTree(t), CasFreeTree(alone), CasFreeTree(y);
            }),
            0);
  ASSERT_EQ(Run([&] {
              const struct {
                const char* text;
                int equal;
              } cases[] = {{"constn(1)+2*constn(1)", 1}, {"constn(1)", 1}, {"constn(1)+constn(2)", 0}, {"x+1", 0}};
              for (const auto& c : cases) {
                ExprNode* t = Parse(c.text);
                // The answer is 1 when there is at least one constant and all of them match, so
                // x+1, which has none, gives 0 just as two different constants do.
                EXPECT_EQ(CasConstnAllEqual(t), c.equal) << c.text;
                EXPECT_EQ(Show(t), Show(Parse(c.text))) << "the tree is left as it was";
                CasFreeTree(t);
              }
            }),
            0);
}

// A bound moves when the condition lies inside the present interval: on 0 to 5, x≥2 raises the
// lower bound to 2, while x<7 leaves 5 standing. Strict and non-strict relations give the same
// bound, and an equation changes nothing.
TEST_F(FMinTest, ConditionsNarrowTheBoundsInwardsOnly) {
  const struct {
    const char* condition;
    const char* lower;
    const char* upper;
    const char* newLower;
    const char* newUpper;
  } cases[] = {
      {"x<3", "-\\xEE\\x05", "\\xEE\\x05", "-\\xEE\\x05", "3"},
      {"x≤3", "-\\xEE\\x05", "\\xEE\\x05", "-\\xEE\\x05", "3"},
      {"3>x", "-\\xEE\\x05", "\\xEE\\x05", "-\\xEE\\x05", "3"},  // read as x < 3
      {"3≥x", "-\\xEE\\x05", "\\xEE\\x05", "-\\xEE\\x05", "3"},
      {"x>3", "-\\xEE\\x05", "\\xEE\\x05", "3", "\\xEE\\x05"},
      {"3<x", "-\\xEE\\x05", "\\xEE\\x05", "3", "\\xEE\\x05"},
      {"x>1 and x<2", "-\\xEE\\x05", "\\xEE\\x05", "1", "2"},
      {"x<7", "0", "5", "0", "5"},  // outside: no change
      {"x>-1", "0", "5", "0", "5"},
      {"x≥2", "0", "5", "2", "5"},
      {"y>2", "0", "5", "0", "5"},  // another variable
      {"x=2", "0", "5", "0", "5"},
  };
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              for (const auto& c : cases) {
                ExprNode* lower = Eval(c.lower);
                ExprNode* upper = Eval(c.upper);
                // Parsed but not evaluated, so a relation such as 3>x reaches the helper with its
                // variable still on the right.
                ExprNode* condition = Parse(c.condition);
                CasFMinNarrowBounds(condition, x, &lower, &upper);
                EXPECT_EQ(Show(lower), EvalShow(c.newLower)) << c.condition;
                EXPECT_EQ(Show(upper), EvalShow(c.newUpper)) << c.condition;
                CasFreeTree(lower), CasFreeTree(upper), CasFreeTree(condition);
              }
              CasFreeTree(x);
            }),
            0);
}

TEST_F(FMinTest, TheNumericSearchGoesThroughTheServiceTable) {
  ASSERT_EQ(Run([&] {
              ExprNode* f = Eval("x^2-2*x");
              ExprNode* x = CasNameX();
              ExprNode* lower = Eval("-5");
              ExprNode* upper = Eval("5");
              // Installed: the minimum to the precision asked.
              ExprNode* r = CasFMinNumeric(f, x, lower, upper, 9, 1);
              // A search without a result gives a list of one element, the expression itself, so
              // the length is checked before element 1 is read.
              ASSERT_EQ(r->argc, 2) << Show(r);
              EXPECT_EQ(Show(CasGetArg(CasGetArg(r, 0), 0)), "MinValue");
              EXPECT_NEAR(Side(r, 0), -1, 1e-9);
              // The place gets a wider tolerance than the value, because near a smooth minimum the
              // value changes with the square of the error in x.
              EXPECT_NEAR(Side(r, 1), 1, 1e-8);
              CasFreeTree(r);
              // The last argument 0 asks for the maximum. The parabola opens upwards, so it lies
              // at an end: 35 at x=-5 against 15 at x=5.
              r = CasFMinNumeric(f, x, lower, upper, 9, 0);
              EXPECT_EQ(Show(CasGetArg(CasGetArg(r, 0), 0)), "MaxValue");
              EXPECT_NEAR(Side(r, 0), 35, 1e-9);
              EXPECT_NEAR(Side(r, 1), -5, 1e-9);
              CasFreeTree(r);
              // Another variable or bounds that are no numbers: no search.
              ExprNode* g = Eval("x*y");
              r = CasFMinNumeric(g, x, lower, upper, 4, 1);
              EXPECT_EQ(Show(r), "{x·y}");
              CasFreeTree(r), CasFreeTree(g);
              // The empty slot answers no result.
              CasNumericServices s = saved_;
              s.extremum = nullptr;
              CasSetNumericServices(s);
              r = CasFMinNumeric(f, x, lower, upper, 9, 1);
              EXPECT_EQ(Show(r), "{x^2-2·x}");
              CasFreeTree(r);
              // An error code of the search is the command's error; memory is raised.
              s.extremum = [](int, const uint8_t*, const uint8_t*, const DecimalNumber*, const DecimalNumber*,
                              const DecimalNumber*, int16_t, int16_t, DecimalNumber*, ComplexDecimal*) -> uint16_t {
                return 16;
              };
              CasSetNumericServices(s);
              r = CasFMinNumeric(f, x, lower, upper, 9, 1);
              // Code 16 comes back as an error node inside a normal return, so Run still answers
              // 0.
              EXPECT_TRUE(CasIsErrorCode(r, 16)) << Show(r);
              CasFreeTree(r);
              CasFreeTree(f), CasFreeTree(x), CasFreeTree(lower), CasFreeTree(upper);
            }),
            0);
  CasNumericServices s = saved_;
  s.extremum = [](int, const uint8_t*, const uint8_t*, const DecimalNumber*, const DecimalNumber*,
                  const DecimalNumber*, int16_t, int16_t, DecimalNumber*, ComplexDecimal*) -> uint16_t { return 4; };
  CasSetNumericServices(s);
  // Code 4 is raised instead of returned, so it is seen in Run's answer. This is checked through
  // the whole command and again by calling the numeric step directly.
  EXPECT_EQ(Run([&] { EvalShow("fMin(x^2,x,0,1,4)"); }), kCasMemory);
  EXPECT_EQ(Run([&] {
              ExprNode* f = Eval("x^2");
              ExprNode* x = CasNameX();
              ExprNode* lower = Eval("0");
              ExprNode* upper = Eval("1");
              CasFMinNumeric(f, x, lower, upper, 4, 1);
            }),
            kCasMemory);
}

TEST_F(FMinTest, UnsolvedCriticalPointsGoToTheRootFinderOrTheNumericSearch) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              ExprNode* out = CasNewNode(kOpList, 0);
              EXPECT_EQ(CasFMinSolvePolyFactors(Eval("{x^5-x+1=0}"), x, out), 1);
              // The quintic has a single real root, and the list holds that one alone; its complex
              // roots are not added.
              ASSERT_EQ(out->argc, 1) << Show(out);
              EXPECT_NEAR(Side(out, 0), -1.1673039783, 1e-9);
              CasFreeTree(out);
              // Not a polynomial in x, or too high a degree: given up.
              out = CasNewNode(kOpList, 0);
              EXPECT_EQ(CasFMinSolvePolyFactors(Eval("{x^5-sin(x)=0}"), x, out), 0);
              EXPECT_EQ(CasFMinSolvePolyFactors(Eval("{x^16-x+1=0,x^15-x+1=0}"), x, out), 0);
              // Both refused calls shared this list, so its being empty shows that neither left a
              // partial result behind.
              EXPECT_EQ(out->argc, 0);
              CasFreeTree(out);
              CasFreeTree(x);
            }),
            0);
  // Without the root finder the pieces go to the numeric search, which still
  // finds the minimum.
  CasNumericServices s = saved_;
  s.polyFindRoots = nullptr;
  CasSetNumericServices(s);
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              ExprNode* out = CasNewNode(kOpList, 0);
              EXPECT_EQ(CasFMinSolvePolyFactors(Eval("{x^5-x+1=0}"), x, out), 0);
              CasFreeTree(out), CasFreeTree(x);
              // The derivative is x^5-x+1, the polynomial refused just above, so the search must
              // arrive at the same root, -1.1673.
              ExprNode* r = Eval("fMin(x^6/6-x^2/2+x,x,-3,3)");
              ASSERT_EQ(r->argc, 2) << Show(r);
              EXPECT_NEAR(Side(r, 0), -1.426952841, 1e-6);
              EXPECT_NEAR(Side(r, 1), -1.167303978, 1e-3);
              CasFreeTree(r);
            }),
            0);
}

// The result 1 means the question was settled, even with no member: multiples of 2·π jump from
// 6.28 to 12.57, so none lies in 7 to 8. The result 0 means it could not be decided, and the list
// stays empty.
TEST_F(FMinTest, FamiliesBetweenBoundsGiveTheirMembers) {
  const struct {
    const char* place;
    const char* lower;
    const char* upper;
    bool open;
    int result;
    const char* members;
  } cases[] = {
      {"2*π*constn(1)", "0", "10", false, 1, "{0,2·π}"},
      {"2*π*constn(1)", "0", "4*π", true, 1, "{2·π}"},  // the ends excluded
      {"2*π*constn(1)", "0", "4*π", false, 1, "{0,2·π,4·π}"},
      {"2*π*constn(1)", "7", "8", false, 1, "{}"},
      {"2*π*constn(1)", "-\\xEE\\x05", "0", false, 1, "{2·π·constn(1)}"},  // an infinite bound keeps it whole
      {"constn(1)", "0", "1000", false, 1, "{constn(1)}"},  // too many members: whole
      {"constn(1)", "0", "99", false, 1, ""},                // 100 members, listed
      {"constn(1)^2", "0", "9", false, 0, "{}"},             // not of degree 1: cannot tell
      {"constn(1)+constn(2)", "0", "9", false, 0, "{}"},     // two constants
      {"3", "0", "3", false, 1, "{3}"},
      {"3", "0", "3", true, 1, "{}"},
      {"y", "0", "3", false, 0, "{}"},
  };
  ASSERT_EQ(Run([&] {
              for (const auto& c : cases) {
                ExprNode* place = Eval(c.place);
                ExprNode* lower = Eval(c.lower);
                ExprNode* upper = Eval(c.upper);
                ExprNode* out = CasNewNode(kOpList, 0);
                const int r = c.open ? CasFMinInOpenInterval(place, lower, upper, out)
                                     : CasFMinInClosedInterval(place, lower, upper, out);
                EXPECT_EQ(r, c.result) << c.place << " " << c.lower << " " << c.upper;
                // A row with blank members is checked by its count alone: 0 to 99 with both ends
                // included makes 100 members.
                if (*c.members) EXPECT_EQ(Show(out), c.members) << c.place << " " << c.lower << " " << c.upper;
                else EXPECT_EQ(out->argc, 100) << Show(out);
                CasFreeTree(place), CasFreeTree(lower), CasFreeTree(upper), CasFreeTree(out);
              }
            }),
            0);
}

// The service slots are plain function pointers, so the double cannot capture locals and leaves
// the bounds it was given in these globals.
DecimalNumber g_lower, g_upper;
int g_calls = 0;

TEST_F(FMinTest, AConditionSetsTheBoundsOfTheNumericSearch) {
  CasNumericServices s = saved_;
  // With no root finder the critical points stay unsolved, which sends the command on to the
  // recording double.
  s.polyFindRoots = nullptr;
  s.extremum = [](int, const uint8_t*, const uint8_t*, const DecimalNumber* lower, const DecimalNumber* upper,
                  const DecimalNumber*, int16_t, int16_t, DecimalNumber*, ComplexDecimal*) -> uint16_t {
    g_lower = *lower;
    g_upper = *upper;
    ++g_calls;
    // Unlike 16, this code counts as no result: the command answers with the expression in a list,
    // not with an error.
    return 27;
  };
  CasSetNumericServices(s);
  g_calls = 0;
  ASSERT_EQ(Run([&] { EXPECT_EQ(EvalShow("fMin(x^6/6-x^2/2+x|x>0,x)"), "{x^6/6-x^2/2+x}"); }), 0);
  // The count proves that the double ran in this step, so the bounds read next are not left over
  // from an earlier call.
  ASSERT_EQ(g_calls, 1);
  EXPECT_EQ(BcdClassify(&g_lower), kDecimalFinite);
  EXPECT_TRUE(CasBcdEqual(g_lower, DecimalNumber(0)));
  EXPECT_EQ(BcdClassify(&g_upper), kDecimalPlusInfinity);
  // c > x bounds from above.
  g_calls = 0;
  ASSERT_EQ(Run([&] { EvalShow("fMin(x^6/6-x^2/2+x|2>x,x,-3,3)"); }), 0);
  ASSERT_EQ(g_calls, 1);
  // The given bounds -3 and 3 meet the condition 2>x: the upper one drops to 2 and the lower one
  // stays.
  EXPECT_TRUE(CasBcdEqual(g_lower, DecimalNumber(-3)));
  EXPECT_TRUE(CasBcdEqual(g_upper, DecimalNumber(2)));
}

TEST_F(FMinTest, TheConstnCounterIsWhatTheResultUses) {
  ASSERT_EQ(Run([&] {
              // Starting at 5 shows that the constant's number comes from the counter: the family
              // is written with constn(5) and the counter moves on to 6.
              CasSetConstantCounter(5);
              EXPECT_EQ(EvalShow("fMin(sin(x),x)"), "{MinValue=-1,x=(2·constn(5)+1)·π+π/2}");
              EXPECT_EQ(CasGetConstantCounter(), 6);
              // Members listed between bounds, or a plain result: the counter as it was.
              EXPECT_EQ(EvalShow("fMax(sin(x),x,0,10)"), "{MaxValue=1,x=π/2,x=5·π/2}");
              EXPECT_EQ(CasGetConstantCounter(), 6);
              // Ten characters cover the text up to the equals sign, leaving the digits found by
              // the search out of the comparison.
              EXPECT_EQ(EvalShow("fMin(x^2-2*x,x,-5,5,4)").substr(0, 10), "{MinValue=");
              EXPECT_EQ(CasGetConstantCounter(), 6);
            }),
            0);
}

}}  // namespace
