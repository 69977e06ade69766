// The factor driver: integers as held prime powers, the polynomial
// derivative, the square-free decomposition, and the soundness of every
// factorisation (expanded again, it is the input).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "cas/algebra/factor.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/calculus/derivatives/poly_derivative.h"
#include "poly_fixture.h"

class FactorTest : public PolyTest {
 public:
  std::string EvalShow(const std::string& text) {
    ExprNode* t = Eval(text);
    std::string s = Show(t);
    CasFreeTree(t);
    return s;
  }
  // The planted product expanded and factored: it expands back to the
  // input and does not stay a sum.
  void ExpectPlantedSplits(const std::string& product) {
    const std::string expanded = EvalShow("expand(" + product + ")");
    const std::string factored = EvalShow("factor(expand(" + product + "))");
    EXPECT_EQ(EvalShow("expand(factor(expand(" + product + ")))"), expanded) << product << " gave " << factored;
    ExprNode* t = Eval("factor(expand(" + product + "))");
    EXPECT_NE(t->op, kOpSum) << product << " stayed whole: " << factored;
    CasFreeTree(t);
  }
};

TEST_F(FactorTest, IntegersBecomeHeldPrimePowers) {
  struct Case {
    int n;
    const char* shown;
  } cases[] = {
      {12, "2^2·3"},  {-12, "-2^2·3"}, {0, "0"}, {1, "1"}, {-1, "-1"}, {7, "7"},
      {3072, "2^10·3"}, {1001, "7·11·13"},
  };
  for (const Case& c : cases) {
    ExprNode* n = CasIntegerFromInt(c.n);
    ExprNode* f = CasFactorInteger(CasLeafBigInt(n), 1);
    EXPECT_EQ(Show(f), c.shown) << c.n;
    CasFreeTree(f);
    CasFreeTree(n);
  }
}

// Found by fuzzing: a decimal beyond the range of the exact numbers (1.05E700, as a stored
// expression may hold it) stayed a decimal when the factoring made its numbers exact, and the
// exact and the decimal factoring handed it to each other until the stack ran out.
TEST_F(FactorTest, ADecimalBeyondTheExactRangeIsLeftUnfactored) {
  DecimalNumber big{};
  big.bytes[0] = 0x01;
  big.bytes[1] = 0x05;
  big.bytes[11] = 0x17;  // exponent word 1700: 1.05E700
  ExprNode* r = nullptr;
  ASSERT_EQ(CasGuarded([&] { r = CasFactorExpr(CasDecimalLeaf(big)); }), 0);
  ASSERT_EQ(r->op, kOpDecimal) << Show(r);
  const DecimalNumber back = CasLeafDecimal(r);
  EXPECT_EQ(std::memcmp(back.bytes, big.bytes, sizeof big.bytes), 0) << Show(r);
  CasFreeTree(r);
}

TEST_F(FactorTest, PolynomialDerivative) {
  struct Case {
    const char* f;
    const char* d;
  } cases[] = {
      {"x^5", "5·x^4"}, {"sin(x)", "0"}, {"x^3+2*x+7", "3·x^2+2"}, {"a*x^2+b*x+c", "2·a·x+b"}, {"5", "0"},
  };
  ExprNode* x = CasNameX();
  for (const Case& c : cases) {
    ExprNode* d = CasPolyDerivative(Eval(c.f), x);
    EXPECT_EQ(Show(d), c.d) << c.f;
    CasFreeTree(d);
  }
  ExprNode* d2 = CasPolyDerivativeN(Eval("x^4+x"), x, 2);
  EXPECT_EQ(Show(d2), "12·x^2");
  CasFreeTree(d2);
  CasFreeTree(x);
}

TEST_F(FactorTest, SquareFreeDecompositionGathersRepeatedFactors) {
  struct Case {
    const char* f;
    const char* form;  // the product it must equal as a tree
    bool squareFree;
  } cases[] = {
      {"expand((x+1)^2*(x-2)^3*(x^2+1))", "(x+1)^2*(x-2)^3*(x^2+1)", false},
      {"expand((x-1)^4)", "(x-1)^4", false},
      {"expand((x^2+1)*(x-3))", "x^3-3*x^2+x-3", true},
      {"x^2-1", "x^2-1", true},
      // A repeated factor free of x ends the gcd loop instead of spinning in it.
      {"expand(y^2*(x+1)^2*(x+2))", "y^2*(x+1)^2*(x+2)", false},
  };
  ExprNode* x = CasNameX();
  for (const Case& c : cases) {
    ExprNode* f = Eval(c.f);
    EXPECT_EQ(CasIsSquareFree(f, x), c.squareFree) << c.f;
    ExprNode* s = CasSquareFree(f, x);
    EXPECT_EQ(Show(s), EvalShow(c.form)) << c.f;
    CasFreeTree(s);
  }
  CasFreeTree(x);
}

// Factored and expanded again, every input comes back; planted products of
// distinct factors come back as products.
TEST_F(FactorTest, FactorResultsExpandToTheirInput) {
  const char* table[] = {
      "2*x^2+4*x+2", "x^2-1", "x^4-1", "x^4+1", "x^2-2", "x^4-16", "x^6-1", "2*x^2-1", "x^3-x",
      "(x+1)^3*(x-2)^2*(x^2+3)", "6*x^3+9*x^2-6*x", "x^5-x^4-x+1", "x^2-y^2", "x^4-y^4", "3*x^3*y-3*x*y^3",
      "x^2*y+x*y^2+x+y", "x^2*y^2-1",
  };
  for (const char* f : table)
    EXPECT_EQ(EvalShow(std::string("expand(factor(") + f + "))"), EvalShow(std::string("expand(") + f + ")")) << f;

  std::mt19937 rng(45);
  std::uniform_int_distribution<int> coeff(-9, 9), count(1, 4), mult(1, 3), kind(0, 1);
  for (int round = 0; round < 40; ++round) {
    std::string product = std::to_string(coeff(rng) == 0 ? 3 : coeff(rng) == 0 ? 1 : 2);
    const int n = count(rng);
    for (int k = 0; k < n; ++k) {
      int a = coeff(rng), b = coeff(rng);
      if (a == 0) a = 1;
      std::string factor = kind(rng) ? "(" + std::to_string(a) + "*x+" + std::to_string(b) + ")"
                                     : "(x^2+" + std::to_string(a) + "*x+" + std::to_string(b) + ")";
      product += "*" + factor + "^" + std::to_string(mult(rng));
    }
    ExpectPlantedSplits(product);
  }
}

// Planted products of distinct factors in two and three names: the result
// expands to the input and does not stay a sum.
TEST_F(FactorTest, PlantedProductsInSeveralNamesSplit) {
  const std::vector<std::string> names{"x", "y", "z"};
  std::mt19937 rng(4502);
  std::uniform_int_distribution<int> coeff(-5, 5), count(2, 3), mult(1, 2), kind(0, 2);
  for (int vars = 2; vars <= 3; ++vars) {
    for (int round = 0; round < (vars == 2 ? 16 : 8); ++round) {
      CasMemoryReset();  // each round is a calculation of its own
      auto c = [&] {
        const int v = coeff(rng);
        return std::to_string(v == 0 ? 1 : v);
      };
      std::string product = coeff(rng) < 0 ? "-2" : "3";
      const int n = count(rng);
      for (int k = 0; k < n; ++k) {
        // A linear form in every name plus a constant, or x times another
        // name plus a linear term: both irreducible.
        std::string factor;
        if (kind(rng) > 0) {
          for (int v = 0; v < vars; ++v) factor += "+" + c() + "*" + names[static_cast<size_t>(v)];
          factor += "+" + c();
        } else {
          factor = "x*" + names[static_cast<size_t>(1 + round % (vars - 1))] + "+" + c() + "*x+" + c();
        }
        product += "*(" + factor + ")^" + std::to_string(mult(rng));
      }
      ExpectPlantedSplits(product);
    }
  }
}

// Quadratics in two names planted as the product of two linear forms, each in both names with
// a constant: the shape of (x+y+1)·(x-y+2), whose images at small points are often
// irreducible, so that the search must go on to a point whose image splits.
TEST_F(FactorTest, PlantedQuadraticsInTwoNamesSplit) {
  std::mt19937 rng(7166);
  std::uniform_int_distribution<int> coeff(-4, 4);
  const auto c = [&] {
    const int v = coeff(rng);
    return std::to_string(v == 0 ? 1 : v);
  };
  ExpectPlantedSplits("(x+y+1)*(x-y+2)");
  for (int round = 0; round < 24; ++round) {
    CasMemoryReset();  // each round is a calculation of its own
    const std::string first = "(" + c() + "*x+" + c() + "*y+" + c() + ")";
    const std::string second = "(" + c() + "*x+" + c() + "*y+" + c() + ")";
    ExpectPlantedSplits(first + "*" + second);
  }
}

namespace { inline namespace TLX_UNITY_ID {
int g_modeAtBreak = -1;
int BreakRecordingFactorMode() {
  g_modeAtBreak = CasGetFactorMode();
  return kCasBreak;
}
}}  // namespace

TEST_F(FactorTest, AnEngineErrorInsideFactorRestoresTheFactorMode) {
  constexpr int kOpFactorCommand = 62;
  ExprNode* f = CasMakeUnary(kOpFactorCommand, Eval("x^6-1"));
  CasSetFactorMode(0);
  CasSetBreakPolls(BreakRecordingFactorMode, nullptr);
  const int code = CasGuarded([&] { CasFreeTree(CasFactor(f, 1)); });
  CasSetBreakPolls(nullptr, nullptr);
  EXPECT_EQ(code, kCasBreak);
  EXPECT_EQ(g_modeAtBreak, 1);  // the break came while factor held the mode
  EXPECT_EQ(CasGetFactorMode(), 0);
}
