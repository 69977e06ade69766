// Cyclotomic polynomials and the complete factoring of binomials whose
// coefficients have exact roots.
#include <gtest/gtest.h>

#include <string>

#include "cas/algebra/expand.h"
#include "cas/calculus/limits/cyclotomic.h"
#include "cas/core/cas_ops.h"
#include "poly_fixture.h"

// The tests check factorings in two ways: against the printed form of a known result, and by
// expanding the factors back to the starting polynomial. Expected texts go through EvalShow, so
// both sides are printed from evaluated trees and the tables need not follow the engine's own
// ordering. Binomial factoring comes first, then the cyclotomic polynomials and their products,
// and last the exact roots that decide whether a coefficient can be split.
class CyclotomicTest : public PolyTest {
 public:
  std::string EvalShow(const std::string& text) {
    ExprNode* t = Eval(text);
    std::string s = Show(t);
    CasFreeTree(t);
    return s;
  }
  // The shown expansion of t (consumed).
  std::string Expanded(ExprNode* t) {
    t = CasEvalAndExpand(t);
    std::string s = Show(t);
    CasFreeTree(t);
    return s;
  }
};

TEST_F(CyclotomicTest, BinomialsWithExactRootsFactorCompletely) {
  struct Case {
    const char* e;
    const char* factored;  // evaluated for the comparison; "" for unchanged
  } cases[] = {
      {"x^4-16", "(x-2)*(x+2)*(x^2+4)"},
      {"x^6-1", "(x-1)*(x+1)*(x^2+x+1)*(x^2-x+1)"},
      {"8*x^3+27", "(2*x+3)*(4*x^2-6*x+9)"},
      {"x^3+8", "(x+2)*(x^2-2*x+4)"},
      {"-x^4+16", "-(x-2)*(x+2)*(x^2+4)"},
      {"x^4-4", "(x^2-2)*(x^2+2)"},            // only the square root of 4 is exact
      {"x^9+8", "(x^3+2)*(x^6-2*x^3+4)"},      // 8 = 2^3: a cube root, the ninth only in part
      {"16*x^4-81", "(2*x-3)*(2*x+3)*(4*x^2+9)"},
      {"x^2+1", ""},   // −1 has no exact square root
      {"2*x^2-1", ""}, // nor has 2
      {"x^2-2", ""},
      {"x^4+1", ""},
      {"x^3+x", ""},   // no constant term
      {"x+1", ""},     // degree 1
      {"a*x^2-1", ""}, // a parameter
  };
  ExprNode* x = CasNameX();
  for (const Case& c : cases) {
    // Starting at -1 shows whether the call sets the flag at all, since both 0 and 1 are valid
    // answers.
    int done = -1;
    ExprNode* r = CasFactorBinomial(Eval(c.e), x, &done);
    const bool factors = *c.factored != '\0';
    EXPECT_EQ(done, factors ? 1 : 0) << c.e;
    EXPECT_EQ(Show(r), EvalShow(factors ? c.factored : c.e)) << c.e;
    // Expanding must come last because it consumes r. It also proves that the factors multiply
    // back to the input, which a wrong entry in the table could hide.
    EXPECT_EQ(Expanded(r), EvalShow(c.e)) << c.e;
  }
  CasFreeTree(x);
}

TEST_F(CyclotomicTest, ProductOverTheDivisorsIsTheBinomial) {
  // Prime powers, two primes and three primes (105 holds the coefficient −2).
  ExprNode* x = CasNameX();
  ExprNode* y = CasNameY();
  ExprNode* one = CasIntegerFromByte(1);
  // For n = 6 the divisors 1, 2, 3 and 6 give (x-1)(x+1)(x²+x+1)(x²-x+1), which expands to x^6-1.
  for (int n : {1, 2, 3, 4, 6, 8, 9, 12, 15, 16, 30, 36, 60, 105}) {
    // The arguments are copied because this call takes them over, while CasCyclotomic below leaves
    // x and one to the test.
    ExprNode* f = CasCyclotomicFactors(n, CasCopyTree(x), CasCopyTree(one));
    EXPECT_EQ(Expanded(f), EvalShow("x^" + std::to_string(n) + "-1")) << n;
  }
  for (int n : {4, 6, 15, 30}) {
    ExprNode* f = CasCyclotomicFactors(n, CasCopyTree(x), CasCopyTree(y));
    EXPECT_EQ(Expanded(f), EvalShow("x^" + std::to_string(n) + "-y^" + std::to_string(n))) << n;
  }
  struct Known {
    int n;
    const char* phi;
  } known[] = {
      {1, "x-1"}, {2, "x+1"}, {4, "x^2+1"}, {12, "x^4-x^2+1"},
      {15, "x^8-x^7+x^5-x^4+x^3-x+1"},
      {30, "x^8+x^7-x^5-x^4-x^3+x+1"},
      {105, "x^48+x^47+x^46-x^43-x^42-2*x^41-x^40-x^39+x^36+x^35+x^34+x^33+x^32+x^31-x^28-x^26-x^24-x^22-x^20+x^17+x^16+x^15+x^14+x^13+x^12-x^9-x^8-2*x^7-x^6-x^5+x^2+x+1"},
  };
  for (const Known& k : known) {
    ExprNode* phi = CasCyclotomic(k.n, x, one);
    EXPECT_EQ(Show(phi), EvalShow(k.phi)) << k.n;
    CasFreeTree(phi);
  }
  // With y in place of 1 each term is filled up to the full degree, so x²-x+1 becomes x²-x*y+y².
  ExprNode* phi = CasCyclotomic(6, x, y);
  EXPECT_EQ(Show(phi), EvalShow("x^2-x*y+y^2"));
  CasFreeTree(phi);
  CasFreeTree(x);
  CasFreeTree(y);
  CasFreeTree(one);
}

TEST_F(CyclotomicTest, ExactRoots) {
  // A flag above 1 marks a root taken only in part, where the returned base raised to the flag
  // gives the value: -8 with k = 9 is (-2)^3, so flag 3 and base -2. 8 with k = 4 gives 0, as its
  // exponent 3 shares no factor with 4.
  struct Case {
    const char* v;
    int k;
    int flag;
    const char* root;  // the root for flag 1, the base for flag > 1
  } cases[] = {
      {"16", 4, 1, "2"},  {"-27", 3, 1, "-3"}, {"4", 4, 2, "2"},   {"-8", 9, 3, "-2"},  {"2", 2, 0, ""},
      {"-4", 2, 0, ""},   {"8", 4, 0, ""},     {"x^6", 3, 1, "x^2"}, {"x^2", 4, 2, "x"}, {"4*x^2", 2, 1, "2*x"},
      {"2*x^2", 2, 0, ""}, {"x", 2, 0, ""},
  };
  for (const Case& c : cases) {
    int flag = -1;
    ExprNode* r = CasExactRoot(Eval(c.v), c.k, &flag);
    EXPECT_EQ(flag, c.flag) << c.v << " " << c.k;
    // With flag 0 the call returns an error node instead of a root, and that node is freed like
    // the others.
    if (c.flag > 0) EXPECT_EQ(Show(r), EvalShow(c.root)) << c.v << " " << c.k;
    else EXPECT_EQ(r->op, kOpError) << c.v;
    CasFreeTree(r);
  }
}
