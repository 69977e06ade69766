// Collect, gcd, division and combine at the level of the functions: the worked
// cases, identities on random polynomials (fixed seed), and the soundness of
// combine, gcd and lcm checked with the engine's own exact arithmetic.
#include "cas/algebra/poly_gcd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Helpers and a seeded generator shared by the gcd, division and combine tests. Most engine calls
// here take over the trees they are given, so a tree needed again is copied or evaluated anew from
// its text, and checks that only borrow a tree must come before the call that consumes it.
class PolyGcdTest : public PolyTest {
 public:
  // "{e,c},{e,c}" of a term list with printed exponents and coefficients.
  std::string Terms(const ExprNode* list) {
    // Pairs appear in list order, so (x+a)^2 collected in x reads "{2,1},{1,2·a},{0,a^2}", and an
    // empty list gives an empty string. Show prints copies, so the list stays usable afterwards.
    std::string out;
    CasTermWalk walk;
    for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk)) {
      if (!out.empty()) out += ",";
      out += "{" + Show(CasTermExponent(t)) + "," + Show(CasTermCoeff(t)) + "}";
    }
    return out;
  }
  // Each case's gcd and cofactors as CasGcdCofactors gives them, printed.
  struct CofactorCase {
    // The gcd times each cofactor gives back that operand: for -4 and 2*x^2-6 the gcd 2 goes with
    // -2 and x^2-3.
    const char *a, *b, *gcd, *ca, *cb;
  };
  template <size_t N>
  void ExpectCofactors(const CofactorCase (&cases)[N]) {
    // All cases share one guarded run, so an error raised by one case ends the remaining ones and
    // shows up as a nonzero result.
    ASSERT_EQ(Run([&] {
                for (const CofactorCase& c : cases) {
                  SCOPED_TRACE(std::string(c.a) + " ; " + c.b);
                  ExprNode* a = Eval(c.a);
                  ExprNode* b = Eval(c.b);
                  // The call replaces a and b with their cofactors, so the trees freed below are
                  // the cofactors and no longer the operands.
                  ExprNode* g = CasGcdCofactors(&a, &b);
                  EXPECT_EQ(Show(g), c.gcd);
                  EXPECT_EQ(Show(a), c.ca);
                  EXPECT_EQ(Show(b), c.cb);
                  CasFreeTree(g);
                  CasFreeTree(a);
                  CasFreeTree(b);
                }
              }),
              0);
  }
  // a − b expanded is 0 (both consumed).
  bool SameExpanded(ExprNode* a, ExprNode* b) {
    // Expanding the difference compares values, not forms: a factored and an expanded polynomial
    // count as the same. Only an exact integer 0 is accepted.
    ExprNode* d = CasEvalAndExpand(CasSub(a, b));
    const bool zero = d->op == kOpInteger && CasIsZero(d);
    if (!zero) ADD_FAILURE() << "difference " << Show(d);
    CasFreeTree(d);
    return zero;
  }
  // d divides e exactly as polynomials in x and in y (both borrowed).
  bool Divides(const ExprNode* d, const ExprNode* e) {
    // Pseudo-division may multiply the dividend by a factor free of the division variable, so one
    // variable is not enough. With d = x*y and e = x, dividing in x leaves remainder 0 because e
    // is scaled by y; dividing in y leaves x and exposes the mismatch. Numeric factors make no
    // difference to the result.
    for (const char* v : {"x", "y"}) {
      ExprNode* name = CasNameNode(v);
      ExprNode* r = nullptr;
      ExprNode* m = nullptr;
      CasFreeTree(CasPseudoDivideExpr(CasCopyTree(e), CasCopyTree(d), name, &r, &m));
      const bool zero = CasIsZero(r);
      CasFreeTree(r);
      CasFreeTree(m);
      CasFreeTree(name);
      if (!zero) return false;
    }
    return true;
  }

  // The generator is a fixture member and gtest builds a new fixture for each test, so every test
  // starts from the same seed whatever ran before it.
  std::mt19937 rng{20261213};
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  // A random polynomial text in x (and y when two names) of degree up to deg, never 0.
  std::string RandomPoly(int deg, bool twoNames) {
    // A leading coefficient drawn as 0 becomes 1, which keeps the degree exact and the text
    // non-empty; lower zero terms are dropped. For degree 2 in x alone, the draws 0, 3, -4 give
    // "(1)*x^2+(3)*x^1+(-4)". The brackets let a negative coefficient follow a plus sign.
    std::string text;
    for (int e = deg; e >= 0; --e) {
      const int c = Pick(-4, 4);
      if (c == 0 && !(e == deg)) continue;
      text += (text.empty() ? "" : "+") + std::string("(") + std::to_string(c == 0 ? 1 : c) + ")";
      if (e > 0) text += "*x^" + std::to_string(e);
      if (twoNames && Pick(0, 2) == 0) text += "*y^" + std::to_string(Pick(1, 2));
    }
    return text;
  }
};

TEST_F(PolyGcdTest, CollectSplitsTermsAndCancelsCoefficients) {
  ASSERT_EQ(Run([&] {
              // x·x^2·y as it stands: only the first power of x counts.
              ExprNode* product = CasMakeBinaryPlain(kOpProduct, CasNameX(), Parse("x^2"));
              CasAppendArg(product, CasNameY());
              ExprNode* x = CasNameX();
              EXPECT_EQ(Show(CasSplitTermByPower(product, x)), "{1,x^2·y}");
              // x·a − x·a leaves no pair; 0 collects to the one pair {0, 0}.
              ExprNode* cancelling = CasMakeBinaryPlain(kOpSum, Eval("x*a"), Eval("-x*a"));
              // Two forms of zero exist: terms that cancel leave an empty list, while a plain 0
              // gives the pair {0,0}. Code that reads term lists has to accept both.
              EXPECT_EQ(CasCollectByPower(cancelling, x)->argc, 0);
              EXPECT_EQ(Terms(CasCollectByPower(CasIntegerFromByte(0), x)), "{0,0}");
              EXPECT_EQ(Terms(CasCollectInVariable(Eval("(x+a)^2"), x)), "{2,1},{1,2·a},{0,a^2}");
              // This collector also accepts a symbolic exponent such as n as a power of its own.
              EXPECT_EQ(Terms(CasCollectAnyPower(Eval("x^n+x"), x)), "{1,1},{n,1}");
              EXPECT_EQ(Show(CasLeadCoeffInVariable(Eval("3*x^2*y+x"), x)), "3·y");
              CasFreeTree(x);
            }),
            0);
}

// One side an integer: the gcd with the other side's integer content, the cofactors
// divided by it; a side coprime to the integer comes back as it was, 0 and sides that
// expand to numbers take the general rule.
TEST_F(PolyGcdTest, CofactorsAgainstAnIntegerUseTheContent) {
  // 2*x+4 has content 2 and gcd(6,2) is 2, so the cofactors are 3 and x+2. In (2*x+2)^2 the
  // content is 4, found although the square is not expanded, and x/3+1 has a coefficient that is
  // no integer, so it stays whole.
  const CofactorCase cases[] = {
      {"6", "2*x+4", "2", "3", "x+2"},
      {"2*x+4", "6", "2", "x+2", "3"},
      {"-4", "2*x^2-6", "2", "-2", "x^2-3"},
      {"2", "x+1", "1", "2", "x+1"},
      {"2", "sin(x)*cos(x)-x", "1", "2", "cos(x)·sin(x)-x"},
      {"3", "x/3+1", "1", "3", "x/3+1"},
      {"4", "(2*x+2)^2", "4", "1", "(x+1)^2"},
      {"0", "x+1", "x+1", "0", "1"},
      {"5", "(x+1)^2-x^2-2*x", "1", "5", "(x+1)^2-x^2-2·x"},
      {"x", "7", "1", "x", "7"},
  };
  ExpectCofactors(cases);
}

// Two linear sides in one name: coprime ones (no common content, not proportional)
// come back as they were with gcd 1; proportional ones and ones sharing an integer
// content take the general rule and give their common factor.
TEST_F(PolyGcdTest, CofactorsOfLinearSides) {
  // Cross products tell the rows apart: 2*x+2 and 3*x+3 give 2·3 - 2·3 = 0, so they are
  // proportional and share x+1. For 2*x+2 and 4*x+6 the result is 2·6 - 2·4 = 4, not proportional,
  // and only the content 2 is common.
  const CofactorCase cases[] = {
      {"x+1", "x", "1", "x+1", "x"},
      {"2*x+1", "x-1", "1", "2·x+1", "x-1"},
      {"-x+1", "3*x+2", "1", "-x+1", "3·x+2"},
      {"2*x+2", "3*x", "1", "2·x+2", "3·x"},
      {"2*x+2", "4*x+6", "2", "x+1", "2·x+3"},
      {"2*x+2", "3*x+3", "x+1", "2", "3"},
      {"x-1", "-x+1", "x-1", "1", "-1"},
      {"x+1", "y+1", "1", "x+1", "y+1"},
      {"4*x", "6*x+3", "1", "4·x", "6·x+3"},
  };
  ExpectCofactors(cases);
}

TEST_F(PolyGcdTest, TermListsBackToSumsAndContents) {
  ASSERT_EQ(Run([&] {
              EXPECT_EQ(Show(CasTermListToSum(CasNewNode(kOpList, 0), CasNameX())), "0");
              ExprNode* zeroPair = CasNewNode(kOpList, 0);
              CasAppendArg(zeroPair, CasMakeTermAt(0, CasIntegerFromByte(0)));
              EXPECT_EQ(Show(CasTermListToSum(zeroPair, CasNameX())), "0");
              // A zero coefficient must not be dropped before the infinite base is looked at:
              // 0·∞^2 is undefined, not 0.
              ExprNode* atInfinity = CasNewNode(kOpList, 0);
              CasAppendArg(atInfinity, CasMakeTermAt(2, CasIntegerFromByte(0)));
              EXPECT_TRUE(CasIsErrorCode(CasTermListToSum(atInfinity, CasMakePlusInfinity()), kCasUndefined));
              ExprNode* list = CasNewNode(kOpList, 0);
              CasAppendArg(list, CasMakeTermAt(2, CasIntegerFromInt(6)));
              CasAppendArg(list, CasMakeTermAt(0, CasIntegerFromInt(-9)));
              // The call does two things: it returns the content, which the caller must free, and
              // divides the list in place. Here 6 and -9 have content 3 and become 2 and -3.
              BigInt* content = CasIntContent(list);
              EXPECT_EQ(BigIntCompareSmall(content, 3), 0);
              BigIntFree(content);
              EXPECT_EQ(Terms(list), "{2,2},{0,-3}");
              // The sign leaves with the content so that the primitive part leads with a positive
              // coefficient: -6x^2+4 = -2·(3x^2-2).
              ExprNode* negative = CasCollectInVariable(Eval("-6*x^2+4"), CasNameX());
              EXPECT_EQ(Show(CasContentTimesPrimitive(negative, CasNameX())), "-2·(3·x^2-2)");
              EXPECT_EQ(Show(CasContentTimesPrimitive(CasNewNode(kOpList, 0), CasNameX())), "0");
            }),
            0);
}

TEST_F(PolyGcdTest, PseudoDivisionAndExtendedGcdWorkedCases) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              ExprNode* r = nullptr;
              ExprNode* m = nullptr;
              // The multiplier 4 is the square of the divisor's leading coefficient 2 and avoids
              // fractions: 4·(x^2+1) = (2x-1)·(2x+1) + 5.
              ExprNode* q = CasPseudoDivideExpr(Eval("x^2+1"), Eval("2*x+1"), x, &r, &m);
              EXPECT_EQ(Show(q), "2·x-1");
              EXPECT_EQ(Show(r), "5");
              EXPECT_EQ(Show(m), "4");
              // A dividend of lower degree than the divisor needs no scaling: the quotient is 0
              // and the dividend itself is the remainder.
              q = CasPseudoDivideExpr(Eval("x+1"), Eval("x^2"), x, &r, &m);
              EXPECT_EQ(Show(q), "0");
              EXPECT_EQ(Show(r), "x+1");
              EXPECT_EQ(Show(m), "1");
              ExprNode* u = nullptr;
              ExprNode* v = nullptr;
              ExprNode* w = nullptr;
              ExprNode* g = CasExtendedGcdExpr(Eval("x"), Eval("x+1"), x, &u, &v, &w);
              // x and x+1 are coprime, so the gcd is a number. This check has to come first, since
              // the identity below consumes g.
              EXPECT_TRUE(CasIsNumber(g)) << Show(g);
              EXPECT_TRUE(SameExpanded(CasAdd(CasMul(u, Eval("x")), CasMul(v, Eval("x+1"))), CasMul(w, g)));
              // Exact division never reads below the divisor's degree: the remainder part is dropped.
              ExprNode* a = CasCollectInVariable(Eval("x^3+x^2+7"), x);
              ExprNode* b = CasCollectInVariable(Eval("x^2"), x);
              EXPECT_EQ(Terms(CasPolyExactDivide(a, b)), "{1,1},{0,1}");
              // Exact division of a lower degree by a higher one answers with an error tree, not
              // with a quotient of 0.
              EXPECT_TRUE(CasIsErrorCode(
                  CasPolyExactDivide(CasCollectInVariable(Eval("x"), x), CasCollectInVariable(Eval("x^2+1"), x)),
                  kCasMemory));
              CasFreeTree(x);
            }),
            0);
}

TEST_F(PolyGcdTest, IdentitiesOnRandomPolynomials) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              for (int round = 0; round < 12; ++round) {
                // Odd rounds allow y in the coefficients, so the multipliers can then be
                // polynomials in y and not just numbers.
                const bool two = round % 2 == 1;
                const std::string ta = RandomPoly(Pick(2, 6), two), tb = RandomPoly(Pick(1, 4), two);
                SCOPED_TRACE(ta + " ; " + tb);
                // k·a = Q·b + R with deg R < deg b
                ExprNode* r = nullptr;
                ExprNode* k = nullptr;
                ExprNode* q = CasPseudoDivideExpr(Eval(ta), Eval(tb), x, &r, &k);
                // The degree is checked first because the identity below consumes r. The divisor
                // has degree 1 or more, so a constant remainder is always acceptable.
                EXPECT_LT(CasDegreeIn(r, x), std::max(1, CasDegreeIn(Eval(tb), x)));
                EXPECT_TRUE(SameExpanded(CasMul(k, Eval(ta)), CasAdd(CasMul(q, Eval(tb)), r)));
                // U·a + V·b = W·g
                ExprNode* u = nullptr;
                ExprNode* v = nullptr;
                ExprNode* w = nullptr;
                ExprNode* g = CasExtendedGcdExpr(Eval(ta), Eval(tb), x, &u, &v, &w);
                EXPECT_TRUE(SameExpanded(CasAdd(CasMul(u, Eval(ta)), CasMul(v, Eval(tb))), CasMul(w, g)));
                // planted common factor: the gcd divides both, the cofactor times the gcd gives the operand
                const std::string tf = RandomPoly(Pick(1, 3), two);
                ExprNode* a = Eval("(" + tf + ")*(" + ta + ")");
                ExprNode* b = Eval("(" + tf + ")*(" + tb + ")");
                // The gcd gets expanded copies, where the planted factor is no longer visible as a
                // factor; a and b are kept for the checks.
                ExprNode* ca = CasEvalAndExpand(CasCopyTree(a));
                ExprNode* cb = CasEvalAndExpand(CasCopyTree(b));
                ExprNode* gcd = CasGcdCofactors(&ca, &cb);
                ExprNode* f = Eval(tf);
                // The gcd may be larger than the planted factor, since the two random parts can
                // share one as well. Divisibility both ways round is therefore tested instead of
                // equality.
                EXPECT_TRUE(Divides(f, gcd)) << Show(gcd);
                EXPECT_TRUE(Divides(gcd, a)) << Show(gcd);
                EXPECT_TRUE(Divides(gcd, b)) << Show(gcd);
                // The gcd is copied for the first product and given away in the second, so these
                // two lines cannot change places without moving the copy.
                EXPECT_TRUE(SameExpanded(CasMul(ca, CasCopyTree(gcd)), CasCopyTree(a)));
                EXPECT_TRUE(SameExpanded(CasMul(cb, gcd), CasCopyTree(b)));
                for (ExprNode* t : {a, b, f}) CasFreeTree(t);
              }
              CasFreeTree(x);
            }),
            0);
}

// Both trees at random rational values of the names give the same exact
// number (points where either side is not a finite number are skipped).
class CombineSoundnessTest : public PolyGcdTest {
 public:
  // Counts the points really compared, so that a run which skipped nearly all of them can be told
  // from a passing one.
  int checked = 0;
  void ExpectSameValues(const std::string& input, const ExprNode* a, const ExprNode* b) {
    static const char* const kNames[] = {"x", "y", "z", "a", "b", "c", "d", "e", "f"};
    for (int point = 0; point < 6; ++point) {
      ExprNode* va = CasCopyTree(a);
      ExprNode* vb = CasCopyTree(b);
      for (const char* name : kNames) {
        ExprNode* n = CasNameNode(name);
        // Values are exact fractions, not decimals, so both sides can be compared as trees without
        // a tolerance.
        ExprNode* value = CasMakeFractionOfLeaves(CasIntegerFromInt(Pick(-40, 40)), CasIntegerFromInt(Pick(1, 13)));
        va = CasSubstituteAndReeval(va, n, value);
        vb = CasSubstituteAndReeval(vb, n, value);
        CasFreeTree(n);
        CasFreeTree(value);
      }
      va = CasEval(va);
      vb = CasEval(vb);
      // A zero denominator on either side, or a name that kNames lacks, leaves something other
      // than a rational number; such a point says nothing and is passed over.
      if (CasIsRationalNumber(va) && CasIsRationalNumber(vb)) {
        EXPECT_TRUE(CasTreesEqual(va, vb)) << input << ": " << Show(va) << " against " << Show(vb);
        ++checked;
      }
      CasFreeTree(va);
      CasFreeTree(vb);
    }
  }
};

TEST_F(CombineSoundnessTest, EveryCombineRowAndRandomSumsOfFractionsKeepTheirValue) {
  std::string error;
  const auto rows = examples::ReadTable(
      (std::filesystem::path(TLX_TEST_DATA).parent_path() / "algebra_examples.tsv").string(), &error);
  ASSERT_TRUE(error.empty()) << error;
  std::vector<std::string> inputs;
  // Rows with setup, lists or equations are left out, as they have no single value to compare.
  // "combine(" has 8 characters and the closing bracket 1, so "combine(1/x+1/y)" with its 16
  // characters yields the 7 of "1/x+1/y".
  for (const auto& row : rows)
    if (row.input.rfind("combine(", 0) == 0 && row.setup.empty() && row.input.find('{') == std::string::npos &&
        row.input.find('=') == std::string::npos)
      inputs.push_back(row.input.substr(8, row.input.size() - 9));
  for (int round = 0; round < 25; ++round) {
    std::string sum;
    const int terms = Pick(2, 4);
    for (int t = 0; t < terms; ++t) {
      if (t) sum += "+";
      // A denominator has degree 1 or 2 in x, so it is never the zero polynomial, though it may
      // vanish at single points.
      sum += "(" + RandomPoly(Pick(0, 2), true) + ")/(" + RandomPoly(Pick(1, 2), round % 3 == 0) + ")";
    }
    inputs.push_back(sum);
  }
  ASSERT_EQ(Run([&] {
              for (const std::string& input : inputs) {
                ExprNode* original = Eval(input);
                ExprNode* combined = Eval("combine(" + input + ")");
                ExpectSameValues(input, original, combined);
                CasFreeTree(original);
                CasFreeTree(combined);
              }
            }),
            0);
  // Six points are tried for each input; more than half of them, counted over all inputs together,
  // must have been compared.
  EXPECT_GT(checked, static_cast<int>(inputs.size()) * 3);
}

TEST_F(CombineSoundnessTest, GcdAndLcmOfPlantedProductsDivideAndAreDividedExactly) {
  ASSERT_EQ(Run([&] {
              for (int round = 0; round < 10; ++round) {
                const bool two = round % 2 == 0;
                const std::string f = RandomPoly(Pick(1, 3), two), p = RandomPoly(Pick(1, 3), two),
                                  q = RandomPoly(Pick(1, 3), two);
                // The factor f enters b squared, so the gcd must hold it at least once and the lcm
                // must cover the higher power.
                const std::string a = "(" + f + ")*(" + p + ")", b = "(" + f + ")^2*(" + q + ")";
                SCOPED_TRACE(a + " ; " + b);
                ExprNode* ea = Eval(a);
                ExprNode* eb = Eval(b);
                ExprNode* g = Eval("gcd(" + a + "," + b + ")");
                ExprNode* l = Eval("lcm(" + a + "," + b + ")");
                ExprNode* ef = Eval(f);
                EXPECT_TRUE(Divides(g, ea)) << Show(g);
                EXPECT_TRUE(Divides(g, eb)) << Show(g);
                EXPECT_TRUE(Divides(ef, g)) << Show(g);
                EXPECT_TRUE(Divides(ea, l)) << Show(l);
                EXPECT_TRUE(Divides(eb, l)) << Show(l);
                // lcm · gcd = a · b up to a constant: the quotient has degree 0 in both names.
                ExprNode* ratio = CasEval(CasDiv(CasEvalAndExpand(CasMul(CasCopyTree(l), CasCopyTree(g))),
                                                 CasEvalAndExpand(CasMul(CasCopyTree(ea), CasCopyTree(eb)))));
                ExprNode* lg = CasEvalAndExpand(CasMul(l, g));
                ExprNode* ab = CasEvalAndExpand(CasMul(ea, eb));
                // Division in both directions allows the two products to differ by a constant,
                // which plain equality would reject.
                EXPECT_TRUE(Divides(lg, ab) && Divides(ab, lg)) << Show(ratio);
                for (ExprNode* t : {ratio, lg, ab, ef}) CasFreeTree(t);
              }
            }),
            0);
}

}}  // namespace
