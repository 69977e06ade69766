// Partial fractions: the decomposition equals its input, its denominators are
// powers of the input denominator's factors, and what cannot be decomposed
// comes back as it is.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor_integration.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/limits/partial_fractions.h"
#include "cas/core/cas_ops.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "number_test_util.h"
#include "poly_fixture.h"

class PartialFractionsTest : public PolyTest {
 public:
  // a and b (borrowed) are equal rational functions: over one denominator
  // each, the cross products expand to the same tree.
  bool SameRational(const ExprNode* a, const ExprNode* b) {
    ExprNode *na = nullptr, *da = nullptr, *nb = nullptr, *db = nullptr;
    CasCombineSplit(CasCopyTree(a), &na, &da);
    CasCombineSplit(CasCopyTree(b), &nb, &db);
    ExprNode* diff = CasEvalAndExpand(CasSub(CasMul(na, db), CasMul(nb, da)));
    const bool zero = diff->op == kOpInteger && CasIsZero(diff);
    CasFreeTree(diff);
    return zero;
  }
  // Every term of the decomposition t is a polynomial or a fraction whose
  // denominator, numbers aside, is one of the allowed factors to a power.
  int FractionTerms(const ExprNode* t) {
    int count = 0;
    auto one = [&](const ExprNode* term) {
      ExprNode *n = nullptr, *d = nullptr;
      CasCombineSplit(CasCopyTree(term), &n, &d);
      if (!CasIsNumber(d)) ++count;
      CasFreeTree(n);
      CasFreeTree(d);
    };
    if (t->op == kOpSum) CasForEachArg(t, one);
    else one(t);
    return count;
  }
};

TEST_F(PartialFractionsTest, DecompositionsEqualTheirInput) {
  struct Case {
    const char* e;
    const char* shown;  // "" when only the value and the count are checked
    int fractions;
  } cases[] = {
      {"1/(x^2-1)", "-1/(2*(x+1))+1/(2*(x-1))", 2},
      {"(x^3+1)/(x^2+1)", "x+(1-x)/(x^2+1)", 1},
      {"1/((x-1)^2*(x+1))", "", 3},  // over x + 1, (x − 1)^2 and x − 1
      {"(x^2-1)/(x-1)", "x+1", 0},   // exactly divisible: the quotient alone
      {"x/(x-1)^2", "1/(x-1)+1/(x-1)^2", 2},
      {"(3*x+5)/((x+1)^3*(x^2+2))", "", 4},
      {"1/(x^3-1)", "", 2},
      {"1/(x*(x+1)*(x+2))", "", 3},
      {"(x^4+3)/(2*x^2-8)", "", 2},
      {"1/(x^2+1)^2+1/(x-3)", "", 2},
      {"y/(x^2-x)", "", 2},
      // A symbolic constant beside the factors divides every fraction.
      {"1/(y*(x^2-1))", "", 2},
      {"(x+1)/(a*y*(x-2)*(x^2+1))", "", 2},
      // High multiplicities: constants kept in the denominators would multiply up level by level.
      {"1/((x-1)^9*(x+1)^9)", "", 18},
      {"(x+1)/(x^2-1)^15", "", 29},
  };
  ExprNode* x = CasNameX();
  for (const Case& c : cases) {
    ExprNode* e = Eval(c.e);
    ExprNode* r = CasPartialFractions(CasCopyTree(e), x);
    EXPECT_TRUE(SameRational(e, r)) << c.e << " gave " << Show(r);
    if (*c.shown) { EXPECT_EQ(Show(r), EvalShow(c.shown)) << c.e; }
    EXPECT_EQ(FractionTerms(r), c.fractions) << c.e << " gave " << Show(r);
    CasFreeTree(e);
    CasFreeTree(r);
  }
  CasFreeTree(x);
}

TEST_F(PartialFractionsTest, WhatCannotBeDecomposedComesBackAsItIs) {
  const char* cases[] = {"1/(y^2-1)", "abs(x)/(x^2-1)", "x^2+1", "5", "x", "sin(x)"};
  ExprNode* x = CasNameX();
  for (const char* text : cases) {
    ExprNode* e = Eval(text);
    ExprNode* r = CasPartialFractions(CasCopyTree(e), x);
    EXPECT_EQ(Show(r), Show(e)) << text;
    CasFreeTree(e);
    CasFreeTree(r);
  }
  CasFreeTree(x);
}

TEST_F(PartialFractionsTest, PlantedDenominatorsSplitIntoTheirFactors) {
  std::mt19937 random(144);
  std::uniform_int_distribution<int> small(-4, 4), power(1, 3), count(2, 3);
  ExprNode* x = CasNameX();
  for (int round = 0; round < 20; ++round) {
    std::string den = "1";
    int degree = 0;
    int planted = 0;
    const int factors = count(random);
    for (int k = 0; k < factors; ++k) {
      const int n = power(random);
      // Linear factors x − a with distinct a, or x^2 + b with b > 0.
      const std::string f = k == 2 ? "(x^2+" + std::to_string(k + 1) + ")"
                                   : "(x-" + std::to_string(k == 0 ? small(random) * 2 : small(random) * 2 + 1) + ")";
      den += "*" + f + "^" + std::to_string(n);
      degree += n * (k == 2 ? 2 : 1);
      planted += n;
    }
    std::string num = std::to_string(small(random) | 1);
    for (int d = 1; d < degree; ++d) num += "+(" + std::to_string(small(random)) + ")*x^" + std::to_string(d);
    ExprNode* e = Eval("(" + num + ")/(" + den + ")");
    ExprNode* r = CasPartialFractions(CasCopyTree(e), x);
    EXPECT_TRUE(SameRational(e, r)) << Show(e) << " gave " << Show(r);
    EXPECT_EQ(FractionTerms(r), planted) << Show(e) << " gave " << Show(r);
    CasFreeTree(e);
    CasFreeTree(r);
  }
  CasFreeTree(x);
}

TEST_F(PartialFractionsTest, FactorModeAndLinearWordAfterwards) {
  ExprNode* x = CasNameX();
  CasSetFactorMode(1);
  CasSetRootFactorMode(0);
  ExprNode* r = CasPartialFractions(Eval("1/(x^2-1)"), x);
  EXPECT_EQ(CasGetFactorMode(), 1);  // switched off only while the denominator was factored
  CasFreeTree(r);
  CasSetFactorMode(0);
  // The linear-factor word holds for one factoring of a denominator.
  CasSetRootFactorMode(1);
  ExprNode* f = CasFactorForIntegration(Eval("x^2-1"), x);
  EXPECT_EQ(CasGetRootFactorMode(), 0);
  EXPECT_EQ(Show(f), EvalShow("(x-1)*(x+1)"));
  CasFreeTree(f);
  // Split through its roots, a cubic that is not monic keeps its leading
  // coefficient as a number in front of monic factors (partial fractions
  // move only numbers out of the way) and the factors multiply back to the
  // polynomial itself.
  for (const char* cubic : {"2*x^3+1", "3*x^3-2", "-2*x^3+5", "2*x^3+x"}) {
    for (int word : {1, 2}) {
      CasSetRootFactorMode(word);
      f = CasFactorForIntegration(Eval(cubic), x);
      ExprNode* constant = CasIntegerFromByte(1);
      ExprNode* factors = CasSplitFactorsByVariable(CasCopyTree(f), &constant, x);
      EXPECT_TRUE(CasIsNumber(constant)) << cubic << " word " << word << " gave " << Show(f);
      CasFreeTree(constant);
      CasFreeTree(factors);
      for (int16_t at : {3718, -12713}) {
        ExprNode* point = CasMakeFraction(at, 10000);
        ExprNode* gap = CasApprox(CasSubstituteAndReeval(CasSub(CasCopyTree(f), Eval(cubic)), x, point));
        CasFreeTree(point);
        const bool exact = gap->op == kOpInteger && CasIsZero(gap);
        ASSERT_TRUE(exact || gap->op == kOpDecimal) << Show(gap);
        if (!exact) {
          EXPECT_LT(std::fabs(static_cast<double>(number_test::DecimalValue(CasLeafDecimal(gap)))), 1e-9)
              << cubic << " word " << word << " gave " << Show(f);
        }
        CasFreeTree(gap);
      }
      CasFreeTree(f);
    }
  }
  CasFreeTree(x);
}
