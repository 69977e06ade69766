// Term lists, degree measures, kernels and wrapping at the level of the functions.
#include "cas/algebra/term_list.h"

#include <gtest/gtest.h>

#include <string>

#include "cas/algebra/degree.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/wrap.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/tree_walk.h"
#include "command_text_util.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Builds term lists from plain integers and prints them back, so a test can compare a whole list
// as one string. List appends the pairs as given, without sorting, merging or dropping zeros, so
// callers pass distinct exponents in descending order. The list functions are called inside Run,
// which gives 0 when nothing was raised and otherwise the error code, such as kCasMemory.
class TermListTest : public PolyTest {
 public:
  // An integer term list from {exponent, coefficient} pairs, leading first.
  ExprNode* List(std::initializer_list<std::pair<int, int>> terms) {
    ExprNode* list = CasNewNode(kOpList, 0);
    for (auto [e, c] : terms) CasAppendArg(list, CasMakeTermAt(e, CasIntegerFromInt(c)));
    return list;
  }
  // "{e,c},{e,c}" of a term list with printed coefficients; "" when empty.
  std::string Terms(const ExprNode* list) {
    std::string out;
    // The walk holds the position between calls, so the loop needs no index and an empty list
    // never enters it.
    CasTermWalk walk;
    for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk)) {
      if (!out.empty()) out += ",";
      // Show prints expressions as well as integers, so the same helper serves lists whose
      // coefficients contain y.
      out += "{" + Show(CasTermExponent(t)) + "," + Show(CasTermCoeff(t)) + "}";
    }
    return out;
  }
};

// A list stores no zero coefficients and keeps its exponents descending; each step here checks
// that one edit preserves both rules.
TEST_F(TermListTest, SettingACoefficientInsertsReplacesOrRemoves) {
  ASSERT_EQ(Run([&] {
              ExprNode* p = List({{3, 1}, {0, 1}});
              CasPolySetCoeffAt(p, 2, BigIntFromInt(5));
              EXPECT_EQ(Terms(p), "{3,1},{2,5},{0,1}");
              CasPolySetCoeffAt(p, 1, BigIntFromInt(0));  // absent: nothing changes
              EXPECT_EQ(Terms(p), "{3,1},{2,5},{0,1}");
              CasPolySetCoeffAt(p, 2, BigIntFromInt(0));  // present: removed
              EXPECT_EQ(Terms(p), "{3,1},{0,1}");
              CasPolySetCoeffAt(p, 4, BigIntFromInt(-2));  // before the first
              CasPolySetCoeffAt(p, 3, BigIntFromInt(7));   // replaced
              EXPECT_EQ(Terms(p), "{4,-2},{3,7},{0,1}");
              // The first term is {4,-2}, so adding 2 brings its coefficient to 0. The term has to
              // leave the list, which makes exponent 3 the new lead.
              CasPolyAddToCoeff(p, CasLeafBigInt(CasTermExponent(CasFirst(p))), BigIntFromInt(2));
              EXPECT_EQ(Terms(p), "{3,7},{0,1}");
              CasPolySetCoeffAt(p, 0, BigIntFromInt(0));
              CasPolySetCoeffAt(p, 3, BigIntFromInt(0));
              EXPECT_EQ(CasPolyTermCount(p), 0);
              EXPECT_EQ(CasPolyDegree(p), 0);  // the empty list reads as degree 0, as a constant does
              // The lead coefficient of an empty list is a real BigInt of value 0, not null, and
              // the caller frees it.
              BigInt* lead = CasPolyLeadCoeff(p);
              EXPECT_EQ(BigIntCompareSmall(lead, 0), 0);
              BigIntFree(lead);
              CasFreeTree(p);
            }),
            0);
}

// Like powers must merge during multiplication: in the first product x^2 gets -1+1 and x gets
// -1+1, and both terms have to disappear instead of staying with coefficient 0.
TEST_F(TermListTest, ProductsStaySortedAndAnEmptyFactorGivesTheEmptyList) {
  ASSERT_EQ(Run([&] {
              // (x^2 + x + 1)(x - 1) = x^3 - 1
              EXPECT_EQ(Terms(CasPolyMul(List({{2, 1}, {1, 1}, {0, 1}}), List({{1, 1}, {0, -1}}))), "{3,1},{0,-1}");
              // (x + 2)(x^3 + 3x) built in either order
              EXPECT_EQ(Terms(CasPolyMul(List({{3, 1}, {1, 3}}), List({{1, 1}, {0, 2}}))),
                        "{4,1},{3,2},{2,3},{1,6}");
              // An empty list is the zero polynomial, so it wipes out the product from either
              // side.
              EXPECT_EQ(Terms(CasPolyMul(List({}), List({{1, 1}}))), "");
              EXPECT_EQ(Terms(CasPolyMul(List({{1, 1}}), List({}))), "");
              // x^2 - x·x leaves nothing, so the result is the empty list.
              EXPECT_EQ(Terms(CasPolySubProduct(List({{2, 1}}), List({{1, 1}}), List({{1, 1}}))), "");
              // The x^2 term goes in ahead of the existing lead, while 2x and -2x cancel.
              EXPECT_EQ(Terms(CasPolyAddInto(List({{1, 2}}), List({{2, 1}, {1, -2}}))), "{2,1}");
              // The factors multiply in turn: (x+1)(x-1) = x^2-1, and times x^2+1 that gives
              // x^4-1.
              ExprNode* lists = CasNewNode(kOpList, 0);
              CasAppendArg(lists, List({{1, 1}, {0, 1}}));
              CasAppendArg(lists, List({{1, 1}, {0, -1}}));
              CasAppendArg(lists, List({{2, 1}, {0, 1}}));
              EXPECT_EQ(Terms(CasPolyProductOfList(lists)), "{4,1},{0,-1}");
            }),
            0);
}

// With more than two terms the step is the plain gcd: 6, 3 and 0 give 3. For a power plus a
// constant it is the largest proper divisor of the exponent, so 6 gives 3, 94 gives 47, and the
// primes 3 and 5 give 1. A single term also gives 1.
TEST_F(TermListTest, ExponentGcdSplitsABinomialOnePrimeAtATime) {
  const struct {
    std::initializer_list<std::pair<int, int>> terms;
    int step;
  } kCases[] = {
      {{{6, 1}, {0, -1}}, 3}, {{{6, 1}, {3, 1}, {0, 1}}, 3}, {{{5, 1}, {0, 1}}, 1}, {{{4, 1}, {0, 1}}, 2},
      {{{3, 1}, {0, 1}}, 1},  {{{7, 2}}, 1},                  {{{8, 1}, {4, 3}}, 4}, {{{94, 1}, {0, 1}}, 47},
  };
  ASSERT_EQ(Run([&] {
              for (const auto& c : kCases) {
                ExprNode* p = List(c.terms);
                EXPECT_EQ(CasPolyExponentGcd(p), c.step) << Terms(p);
                CasFreeTree(p);
              }
            }),
            0);
}

// 32768 is one more than an int16_t can hold. A list can still store and print it, because
// exponents are nodes, but functions that need the exponent as a small number raise.
TEST_F(TermListTest, ExponentsAbove32767RaiseInsufficientMemoryAndLeaveTheListAlone) {
  ExprNode* p = nullptr;
  // The list is built in a Run of its own so that it outlives the failing calls. Each of those
  // needs a separate Run, since a raise abandons the rest of the lambda.
  ASSERT_EQ(Run([&] { p = List({{32768, 1}, {0, 1}}); }), 0);
  EXPECT_EQ(Run([&] { CasPolyDegree(p); }), kCasMemory);
  // The requested exponent 5 is small; the stored lead of 32768 is what makes this raise.
  EXPECT_EQ(Run([&] { CasPolySetCoeffAt(p, 5, BigIntFromInt(1)); }), kCasMemory);
  EXPECT_EQ(Run([&] { CasFreeTree(CasPolyExprCoeffAt(p, 0)); }), kCasMemory);
  // The nines are markers: one still in place after the call shows that the error came before the
  // first write.
  int16_t dense[4] = {9, 9, 9, 9};
  EXPECT_EQ(Run([&] { CasPolyToDense(p, dense, 4); }), kCasMemory);
  EXPECT_EQ(dense[0], 9);
  EXPECT_EQ(Terms(p), "{32768,1},{0,1}");
  CasFreeTree(p);
}

// The array index is the exponent, so 4x^3-2x needs four entries, with zeros written for the
// missing x^2 and constant. The nines past the fourth entry reveal an overrun.
TEST_F(TermListTest, DenseFormWritesDegreePlusOneEntriesAndNothingBeyond) {
  ASSERT_EQ(Run([&] {
              ExprNode* p = List({{3, 4}, {1, -2}});
              int16_t dense[6] = {9, 9, 9, 9, 9, 9};
              CasPolyToDense(p, dense, 4);
              EXPECT_EQ(dense[0], 0);
              EXPECT_EQ(dense[1], -2);
              EXPECT_EQ(dense[2], 0);
              EXPECT_EQ(dense[3], 4);
              EXPECT_EQ(dense[4], 9);
              CasFreeTree(p);
            }),
            0);
  ExprNode* p = nullptr;
  ASSERT_EQ(Run([&] { p = List({{3, 4}}); }), 0);
  // Degree 3 needs four entries. With room for three the call must raise before it writes, not
  // fill what fits.
  int16_t shortArray[3] = {9, 9, 9};
  EXPECT_EQ(Run([&] { CasPolyToDense(p, shortArray, 3); }), kCasMemory);  // one entry short
  EXPECT_EQ(shortArray[0], 9);
  CasFreeTree(p);
}

TEST_F(TermListTest, ExponentMapsAndNegation) {
  ASSERT_EQ(Run([&] {
              // Shifting subtracts: 5-2=3 and 2-2=0, which amounts to dividing the polynomial by
              // x^2.
              EXPECT_EQ(Terms(CasPolyShiftExponents(List({{5, 1}, {2, 3}}), 2)), "{3,1},{0,3}");
              EXPECT_EQ(Terms(CasPolyScaleExponents(List({{2, 1}, {1, 3}}), 3)), "{6,1},{3,3}");
              // Undoes a scaling by 3; both exponents are multiples of 3, so the quotients are
              // exact.
              EXPECT_EQ(Terms(CasPolyDivideExponents(List({{6, 1}, {3, 3}}), 3)), "{2,1},{1,3}");
              ExprNode* p = List({{1, -2}, {0, 3}});
              EXPECT_TRUE(CasPolyLeadNegative(p));
              // Negation works in place and flips every sign, so the constant 3 becomes -3 along
              // with the lead.
              CasPolyNegateAll(p);
              EXPECT_EQ(Terms(p), "{1,2},{0,-3}");
              EXPECT_FALSE(CasPolyLeadNegative(p));
              CasFreeTree(p);
            }),
            0);
}

TEST_F(TermListTest, ExpressionListsReadErrorNodesAsZeroAndMultiplyWithoutExpanding) {
  ASSERT_EQ(Run([&] {
              ExprNode* err = CasMakeError(kCasWrongType);
              EXPECT_EQ(CasPolyExprDegree(err), 0);
              EXPECT_EQ(Show(CasPolyExprLeadCoeff(err)), "0");
              CasFreeTree(err);
              // Here coefficients are expressions in y, and the exponents belong to a main
              // variable that appears nowhere in the tree.
              ExprNode* a = CasNewNode(kOpList, 0);
              CasAppendArg(a, CasMakeTermAt(1, Eval("y+1")));
              ExprNode* b = CasNewNode(kOpList, 0);
              CasAppendArg(b, CasMakeTermAt(1, Eval("y-1")));
              CasAppendArg(b, CasMakeTermAt(0, Eval("y")));
              ExprNode* p = CasPolyExprMul(a, b);
              // Exponents add, 1+1 and 1+0, while the coefficient products stay factored;
              // expanding would print y^2-1 in the first term.
              EXPECT_EQ(Terms(p), "{2,(y+1)·(y-1)},{1,y·(y+1)}");
              // The comparison gives a sign: degree 2 against 2 is 0, against 1 it is 1.
              EXPECT_EQ(CasPolyExprCompareDegree(p, 2), 0);
              EXPECT_EQ(CasPolyExprCompareDegree(p, 1), 1);
              ExprNode* q = CasNewNode(kOpList, 0);
              // Equals the coefficient of p at exponent 1, so the subtraction has to recognise the
              // zero and drop that term.
              CasAppendArg(q, CasMakeTermAt(1, Eval("y*(y+1)")));
              EXPECT_EQ(Terms(CasPolyExprSub(p, q)), "{2,(y+1)·(y-1)}");
            }),
            0);
}

// For a list of names the degree is the total one, taken from the largest term: (x*y)^2 counts 4
// and y^5 counts 5, giving 5. Negative or fractional powers and names inside functions count 0.
TEST_F(TermListTest, DegreeMeasures) {
  const struct {
    const char* e;
    const char* v;
    int degree;
  } kDegrees[] = {
      {"x^(-1)", "x", 0}, {"sin(x)", "x", 0}, {"x*y", "{x,y}", 2},     {"x^3*y+x", "x", 3},
      {"(x+1)^4", "x", 4}, {"2", "x", 0},     {"(x*y)^2+y^5", "{x,y}", 5}, {"x^(1/2)", "x", 0},
  };
  ASSERT_EQ(Run([&] {
              for (const auto& c : kDegrees) {
                ExprNode* e = Parse(c.e);
                ExprNode* v = Parse(c.v);
                EXPECT_EQ(CasDegreeIn(e, v), c.degree) << c.e << " in " << c.v;
                CasFreeTree(e);
                CasFreeTree(v);
              }
              ExprNode* zero = CasIntegerFromByte(0);
              ExprNode* x = CasNameX();
              // Zero is divisible by any power, so it gets the special value -32767, and a null
              // tree reads the same way.
              EXPECT_EQ(CasMultiplicity(zero, x), -32767);
              EXPECT_EQ(CasMultiplicity(nullptr, x), -32767);
              ExprNode* e = Eval("x^2*y");
              EXPECT_EQ(CasMultiplicity(e, x), 2);
              ExprNode* big = Eval("(x+1)^300");
              ExprNode* base = Eval("x+1");
              EXPECT_EQ(CasMultiplicity(big, base), 0);  // an exponent of two magnitude bytes
              ExprNode* small = Eval("(x+1)^3*(x+1)");
              // Powers of the same base add up: 3+1.
              EXPECT_EQ(CasMultiplicity(small, base), 4);
              for (ExprNode* t : {zero, x, e, big, base, small}) CasFreeTree(t);

              ExprNode* vars = Parse("{x,y,z}");
              ExprNode* poly = Eval("x^3*y^2+z^4");
              // The degrees are 3 in x, 2 in y and 4 in z, so y is taken. A chosen name leaves
              // vars, so the next search sees just x and z and ends with {x}.
              ExprNode* least = CasPickLeastDegreeVar(poly, vars);
              EXPECT_EQ(Show(least), "y");
              ExprNode* main = CasPickMainVar(poly, vars);
              EXPECT_EQ(Show(main), "z");
              EXPECT_EQ(Show(vars), "{x}");
              ExprNode* linear = Parse("{a,b}");
              ExprNode* p2 = Eval("a^2+b");
              ExprNode* first1 = CasPickMainVar(p2, linear);  // degree 1 ends the search
              EXPECT_EQ(Show(first1), "b");
              for (ExprNode* t : {vars, poly, least, main, linear, p2, first1}) CasFreeTree(t);
            }),
            0);
}

TEST_F(TermListTest, KernelsAndIntegerContent) {
  ASSERT_EQ(Run([&] {
              ExprNode* e = Eval("x^2*sin(y)+x^(1/2)+3");
              ExprNode* k = CasKernels(e);
              // The three are x, sin(y) and x^(1/2). The number 3 is no kernel, and y is hidden
              // inside sin(y).
              EXPECT_EQ(k->argc, 3);
              CasFreeTree(k);
              ExprNode* x = CasNameX();
              ExprNode* kx = CasKernelsContaining(e, x);
              EXPECT_EQ(kx->argc, 2);  // x and x^(1/2)
              for (ExprNode* t : {e, x, kx}) CasFreeTree(t);
              ExprNode* sum = Eval("6*x+4*y^2+10");
              // gcd(6, 4, 10) = 2. The call gets a copy because the failure message still reads
              // sum.
              EXPECT_EQ(Show(CasTreeIntegerContent(CasCopyTree(sum))), "2") << command_text::Tree(sum);
              // sin(y) has coefficient 1, which brings the content down to 1.
              EXPECT_EQ(Show(CasTreeIntegerContent(Eval("6*x+sin(y)"))), "1");
              EXPECT_EQ(Show(CasTreeIntegerContent(CasIntegerFromByte(0))), "0");
            }),
            0);
}

TEST_F(TermListTest, WrappingMakesNonPolynomialPartsOpaqueAndStrippingRestoresThem) {
  const struct {
    const char* in;
    int wrappers;
  } kCases[] = {
      {"x^2+2.5*x", 1}, {"x^(-2)+x", 1}, {"(x+1)^3*y", 0}, {"x^(1/2)+1", 1}, {"sin(x)^2", 0},
  };
  ASSERT_EQ(Run([&] {
              for (const auto& c : kCases) {
                ExprNode* e = Eval(c.in);
                // The text is taken first because e is handed over to the wrapping and not used
                // afterwards.
                const std::string before = Show(e);
                ExprNode* w = CasWrapForGcd(e);
                int count = 0;
                // Returning false keeps the search going, so it visits the whole tree and serves
                // as a counter.
                CasFindNode(w, [&](const ExprNode* n) {
                  count += n->op == kOpHeldValue;
                  return false;
                });
                EXPECT_EQ(count, c.wrappers) << c.in;
                ExprNode* back = CasStripAndReeval(w);
                EXPECT_EQ(Show(back), before) << c.in;
                CasFreeTree(back);
              }
              // A positive base to an exponent with an integer factor keeps the factor outside.
              ExprNode* w = CasWrapForGcd(CasMakeBinary(kOpPower, Parse("2"), Eval("3*x")));
              // 2^(3x) is rewritten as (2^x)^3: the held 2^x acts as a single variable raised to
              // the integer power 3.
              ASSERT_EQ(w->op, kOpPower);
              EXPECT_EQ(CasFirst(w)->op, kOpHeldValue);
              EXPECT_EQ(Show(CasGetArg(w, 1)), "3");
              CasFreeTree(w);
              // The factor form keeps the integer part of a fractional exponent polynomial.
              ExprNode* f = CasWrapForFactor(Eval("x^(7/2)"));
              // 7/2 splits into 3 + 1/2, so the product is x^3 times a held x^(1/2). Only x^3
              // counts towards the degree, and stripping joins the two again.
              EXPECT_EQ(f->op, kOpProduct);
              EXPECT_EQ(CasDegreeIn(f, CasNameX()), 3);
              EXPECT_EQ(Show(CasStripAndReeval(f)), "x^(7/2)");
            }),
            0);
}

}}  // namespace
