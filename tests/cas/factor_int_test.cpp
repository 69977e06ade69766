// Univariate factorisation over the integers: prime choice, bounds, subsets,
// lifting and the whole factorisation on classical and random cases.
#include "cas/algebra/factor_int.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "cas/algebra/poly_mod.h"
#include "cas/calculus/limits/berlekamp.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_settings.h"
#include "cas/core/cas_ops.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_leaves.h"
#include "engine_fixture.h"
#include "int_poly_util.h"

namespace { inline namespace TLX_UNITY_ID {

using int_poly::Poly;
using int_poly::Sorted;
using int_poly::Text;
using int_poly::Texts;

class FactorIntTest : public EngineTest {
 public:
  // The monic factors of f (not consumed) modulo p.
  static ExprNode* ModularFactors(const ExprNode* f, int p) {
    ExprNode* monic = CasPolyMakeMonicMod(CasPolyReduceMod(CasCopyTree(f), BigIntFromInt(p)), BigIntFromInt(p));
    return CasBerlekampFactor(monic, BigIntFromInt(p));
  }
  // The sorted factor texts of f, checking that they multiply back to f.
  static std::vector<std::string> Factors(ExprNode* f, bool substitute = true) {
    const std::string input = Text(f);
    int changed = 0;
    ExprNode* factors = CasFactorIntPoly(f, substitute, &changed);
    EXPECT_EQ(Text(int_poly::ProductOfMembers(factors)), input);
    EXPECT_EQ(changed, factors->argc > 1 ? 1 : 0);
    return Texts(factors);
  }
};

TEST_F(FactorIntTest, WorkedCases) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(Factors(Poly({1, 0, 0, 0, -1})), Sorted({"x-1", "x+1", "x^2+1"}));
              EXPECT_EQ(Factors(Poly({1, 0, 0, 0, 1})), std::vector<std::string>{"x^4+1"});
              EXPECT_EQ(Factors(Poly({1, 0, 0, 0, 1}), false), std::vector<std::string>{"x^4+1"});
              EXPECT_EQ(Factors(Poly({-1, 0, 1})), Sorted({"-1", "x-1", "x+1"}));
              EXPECT_EQ(Factors(Poly({1, 0, 1, 0})), Sorted({"x", "x^2+1"}));
              EXPECT_EQ(Factors(Poly({6, 5, 1})), Sorted({"2x+1", "3x+1"}));
              EXPECT_EQ(Factors(Poly({1, 0, 1})), std::vector<std::string>{"x^2+1"});
              EXPECT_EQ(Factors(Poly({1, 3})), std::vector<std::string>{"x+3"});
              // A rational root 3/2: (2x - 3)(x^2 + x + 1).
              EXPECT_EQ(Factors(Poly({2, -1, -1, -3})), Sorted({"2x-3", "x^2+x+1"}));
            }),
            0);
}

TEST_F(FactorIntTest, FirstGoodPrimeOfXSquaredPlusOneIsThree) {
  ASSERT_EQ(Run([] {
              ExprNode* f = Poly({1, 0, 1});
              ExprNode* factors = nullptr;
              CasDegreeSet degrees;
              EXPECT_EQ(CasChoosePrime(f, &factors, &degrees, nullptr), 3);
              EXPECT_EQ(factors->argc, 1);  // irreducible modulo 3: the search stops at once
              EXPECT_TRUE(degrees.empty());
              // A prime dividing q is skipped.
              BigInt* q = BigIntFromInt(3);
              EXPECT_EQ(CasChoosePrime(f, &factors, &degrees, q), 5);
            }),
            0);
}

// Polynomials that split modulo every prime but not over the integers.
TEST_F(FactorIntTest, MinimalPolynomialsOfSumsOfRootsStayWhole) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(Factors(Poly({1, 0, -10, 0, 1})), std::vector<std::string>{"x^4-10x^2+1"});
              EXPECT_EQ(Factors(Poly({1, 0, -40, 0, 352, 0, -960, 0, 576})),
                        std::vector<std::string>{"x^8-40x^6+352x^4-960x^2+576"});
              EXPECT_EQ(Factors(Poly({1, 0, -40, 0, 352, 0, -960, 0, 576}), false),
                        std::vector<std::string>{"x^8-40x^6+352x^4-960x^2+576"});
            }),
            0);
}

TEST_F(FactorIntTest, XToTheNMinusOneSplitsIntoItsCyclotomicFactors) {
  for (int n = 1; n <= 30; ++n) {
    CasMemoryReset();
    for (bool substitute : {true, false}) {
      ASSERT_EQ(Run([&] {
                  std::vector<long long> c(static_cast<size_t>(n) + 1, 0);
                  std::vector<std::string> text;
                  for (int i = 0; i <= n; ++i) text.push_back(i == 0 ? "1" : i == n ? "-1" : "0");
                  int divisors = 0;
                  for (int d = 1; d <= n; ++d) divisors += n % d == 0;
                  EXPECT_EQ(Factors(int_poly::PolyOf(text), substitute).size(), static_cast<size_t>(divisors))
                      << "x^" << n << "-1" << (substitute ? "" : " without the substitution");
                }),
                0);
    }
  }
}

// A quadratic or cubic splits exactly when it has a rational root: every primitive,
// square-free one with leading coefficient 1, 2 or 6 and the others from -4 to 4 (a nonzero
// constant), and ones with a coefficient or root past 2^24, multiply back from their factors.
TEST_F(FactorIntTest, QuadraticsAndCubicsSplitExactlyWhenTheyHaveARationalRoot) {
  // q^n·f(p/q) for the coefficients c, highest first.
  auto value = [](const std::vector<long long>& c, long long p, long long q) {
    const int n = static_cast<int>(c.size()) - 1;
    long long total = 0;
    for (int e = 0; e <= n; ++e) {
      long long term = c[static_cast<size_t>(n - e)];
      for (int k = 0; k < e; ++k) term *= p;
      for (int k = 0; k < n - e; ++k) term *= q;
      total += term;
    }
    return total;
  };
  auto hasRationalRoot = [&](const std::vector<long long>& c) {
    const long long lead = c.front() < 0 ? -c.front() : c.front();
    const long long constant = c.back() < 0 ? -c.back() : c.back();
    for (long long q = 1; q <= lead; ++q)
      for (long long p = 1; p <= constant; ++p)
        if (lead % q == 0 && constant % p == 0 && (value(c, p, q) == 0 || value(c, -p, q) == 0)) return true;
    return false;
  };
  int split = 0, whole = 0;
  for (int degree = 2; degree <= 3; ++degree) {
    for (long long lead : {1, 2, 6}) {
      std::vector<long long> c(static_cast<size_t>(degree) + 1, 0);
      c[0] = lead;
      int combinations = 1;
      for (int k = 0; k < degree; ++k) combinations *= 9;
      for (int i = 0; i < combinations; ++i) {
        int rest = i;
        for (int k = 1; k <= degree; ++k, rest /= 9) c[static_cast<size_t>(k)] = rest % 9 - 4;
        // The factoriser's input: primitive and square-free.
        long long content = 0;
        for (long long a : c) content = std::gcd(content, a < 0 ? -a : a);
        if (c.back() == 0 || content != 1) continue;
        std::vector<std::string> text;
        for (long long a : c) text.push_back(std::to_string(a));
        CasMemoryReset();
        ASSERT_EQ(Run([&] {
                    ExprNode* f = int_poly::PolyOf(text);
                    bool squareFree = false;
                    for (int k = 1; k < 40 && !squareFree; ++k) squareFree = !CasIsBadPrime(f, CasPrimeByIndex(k));
                    if (!squareFree) return;
                    const std::string shown = int_poly::Text(f);
                    const size_t pieces = Factors(f, false).size();
                    EXPECT_EQ(pieces > 1, hasRationalRoot(c)) << shown;
                    (pieces > 1 ? split : whole) += 1;
                  }),
                  0);
      }
    }
  }
  EXPECT_GT(split, 100);
  EXPECT_GT(whole, 100);
  ASSERT_EQ(Run([] {
              // x^2 + 1 times x - 2^25, and a cubic of coefficients past 2^24 without a root.
              EXPECT_EQ(Factors(int_poly::PolyOf({"1", "-33554432", "1", "-33554432"})).size(), 2u);
              EXPECT_EQ(Factors(int_poly::PolyOf({"1", "0", "16777217", "33554433"})).size(), 1u);
            }),
            0);
}

// Products of up to eight random primitive polynomials of degree 1 to 4 with
// coefficients below 100 factor into pieces that multiply back to the input.
TEST_F(FactorIntTest, RandomProductsFactorAndMultiplyBack) {
  std::mt19937 rng(44);
  int factored = 0;
  for (int round = 0; round < 40; ++round) {
    CasMemoryReset();
    ASSERT_EQ(Run([&] {
                const int count = 1 + static_cast<int>(rng() % 8);
                ExprNode* f = CasPolyOne();
                for (int k = 0; k < count; ++k) {
                  const int degree = 1 + static_cast<int>(rng() % 4);
                  std::vector<std::string> c;
                  for (int i = 0; i <= degree; ++i) {
                    long long v = static_cast<long long>(rng() % 199) - 99;
                    if (i == 0 && v <= 0) v = 1 - v;
                    c.push_back(std::to_string(v));
                  }
                  f = CasPolyMul(f, int_poly::PolyOf(c));
                }
                // Only primitive, square-free products are the factoriser's input.
                BigInt* content = BigIntFromByte(0);
                CasTermWalk walk;
                for (ExprNode* t = CasPolyFirstTerm(f, &walk); t; t = CasPolyNextTerm(&walk))
                  content = BigIntGcd(content, BigIntCopy(CasLeafBigInt(CasTermCoeff(t))));
                bool squareFree = false;
                for (int i = 1; i < 40 && !squareFree; ++i) squareFree = !CasIsBadPrime(f, CasPrimeByIndex(i));
                if (BigIntCompareSmall(content, 1) != 0 || !squareFree) return;
                const size_t pieces = Factors(f).size();
                EXPECT_GE(pieces, static_cast<size_t>(count));
                ++factored;
              }),
              0);
  }
  EXPECT_GT(factored, 10);
}

// The first good prime, 23, splits every quadratic (16 modular factors): it
// must not end the search, since 29 gives only 12.
TEST_F(FactorIntTest, APrimeWithMoreThanFifteenFactorsDoesNotEndTheSearch) {
  ASSERT_EQ(Run([] {
              const std::vector<int> a = {20, 83, 122, 137, 157, 241, 251, 258};
              ExprNode* f = CasPolyOne();
              std::vector<std::string> expected;
              for (int ai : a) {
                f = CasPolyMul(f, Poly({1, 0, ai}));
                expected.push_back("x^2+" + std::to_string(ai));
              }
              ExprNode* factors = nullptr;
              CasDegreeSet degrees;
              EXPECT_EQ(CasChoosePrime(f, &factors, &degrees, nullptr), 29);
              EXPECT_EQ(factors->argc, 12);
              EXPECT_EQ(Factors(f, false), Sorted(expected));
            }),
            0);
}

TEST_F(FactorIntTest, BoundFollowsTheBombieriNorm) {
  ASSERT_EQ(Run([] {
              const std::vector<long long> c = {1, 0, -40, 0, 352, 0, -960, 0, 576};
              const int n = 8;
              double norm = 0;
              for (int i = 0; i <= n; ++i) {
                const double a = static_cast<double>(c[static_cast<size_t>(n - i)]);
                norm += a * a / (std::tgamma(n + 1) / (std::tgamma(i + 1) * std::tgamma(n - i + 1)));
              }
              const double expected = std::floor(std::sqrt(std::pow(3.0, n) / n) * 0.6430370685 * std::sqrt(norm)) + 1;
              int error = 0;
              BigInt* bound = CasFactorBound(Poly({1, 0, -40, 0, 352, 0, -960, 0, 576}), &error);
              ASSERT_EQ(error, 0);
              EXPECT_NEAR(std::stod(int_poly::Decimal(bound)), expected, 1.0);
              // x^20 + x^10 + 1: the middle coefficient against C(20, 10) adds exactly 1.
              ExprNode* sparse = int_poly::PolyOf({"1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0",
                                                   "0", "0", "0", "0", "0", "0", "1"});
              const DecimalNumber norm20 = CasBombieriNorm(sparse, &error);
              EXPECT_EQ(error, 0);
              EXPECT_TRUE(CasBcdEqual(norm20, CasBcdSqrtChecked(DecimalNumber(3), &error)));
              EXPECT_EQ(CasLiftExponent(3, int_poly::Big("10")), 3);
              EXPECT_EQ(CasLiftExponent(3, int_poly::Big("9")), 2);
              EXPECT_EQ(CasLiftExponent(3, int_poly::Big("2")), 2);
            }),
            0);
}

TEST_F(FactorIntTest, SubsetHelpers) {
  ASSERT_EQ(Run([] {
              ExprNode* factors = CasNewNode(kOpList, 0);
              CasAppendArg(factors, Poly({1, 1}));
              CasAppendArg(factors, Poly({1, 0, 1}));
              CasAppendArg(factors, Poly({1, 0, 0, 2}));
              EXPECT_EQ(CasDegreeSums(factors), (CasDegreeSet{1, 2, 3, 4, 5}));
              EXPECT_EQ(CasMinDegree(factors), 1);
              BigInt* subset = BigIntFromInt(0b101);
              EXPECT_EQ(CasSubsetDegree(factors, subset), 4);
              EXPECT_EQ(Texts(CasSplitBySubset(factors, subset)), std::vector<std::string>{"x^2+1"});
              ExprNode* many = CasNewNode(kOpList, 0);
              for (int i = 0; i < 16; ++i) CasAppendArg(many, Poly({1, i}));
              EXPECT_TRUE(CasDegreeSums(many).empty());
            }),
            0);
}

TEST_F(FactorIntTest, AnOverflowingBoundFindsNothingAndFailsTheList) {
  ASSERT_EQ(Run([] {
              // (x + 10^600)(x + 1): reducible, but the bound's squares pass the decimal range.
              const std::string big = "1" + std::string(600, '0');
              const std::string bigPlusOne = "1" + std::string(599, '0') + "1";
              ExprNode* f = int_poly::PolyOf({"1", bigPlusOne, big});
              int error = 0;
              EXPECT_EQ(CasFactorBound(f, &error), nullptr);
              EXPECT_EQ(error, kCasOverflow);
              ExprNode* factor = nullptr;
              ExprNode* cofactor = nullptr;
              EXPECT_EQ(CasFindOneFactor(f, 1, &factor, &cofactor), 0);
              int prime = 0;
              int k = 0;
              EXPECT_TRUE(CasIsErrorCode(CasFactorList(f, &prime, &k, nullptr), kCasOverflow));
            }),
            0);
}

TEST_F(FactorIntTest, FactorListReturnsThePrimeAndLiftExponent) {
  ASSERT_EQ(Run([] {
              // (x - 1)(x - 2)(x - 3)(x^2 + 1)
              ExprNode* f = CasPolyMul(CasPolyMul(Poly({1, -1}), Poly({1, -2})), CasPolyMul(Poly({1, -3}), Poly({1, 0, 1})));
              int prime = 0;
              int k = 0;
              ExprNode* list = CasFactorList(f, &prime, &k, int_poly::Big("7"));
              EXPECT_EQ(Texts(list), Sorted({"x-1", "x-2", "x-3", "x^2+1"}));
              EXPECT_GT(prime, 3);
              EXPECT_NE(prime, 7);
              EXPECT_GE(k, 2);
            }),
            0);
}

TEST_F(FactorIntTest, DegreeAbove32767Raises4) {
  EXPECT_EQ(Run([] {
              ExprNode* f = CasNewNode(kOpList, 0);
              CasAppendArg(f, CasMakeTermAt(40000, CasIntegerFromInt(1)));
              CasAppendArg(f, CasMakeTermAt(1, CasIntegerFromInt(1)));
              CasAppendArg(f, CasMakeTermAt(0, CasIntegerFromInt(1)));
              CasFactorIntPoly(f, true, nullptr);
            }),
            kCasMemory);
}

int BreakAlways() { return kCasBreak; }

int primePolls = 0;
int CountPrimePolls() {
  ++primePolls;
  return 0;
}

// A polynomial with a repeated factor has one modulo every prime: the search
// polls the break request once per prime and gives up long before the table
// ends, leaving f unfactored as when no prime suits.
TEST_F(FactorIntTest, APolynomialWithARepeatedFactorEndsThePrimeSearchEarly) {
  // (x^2 + 1)^2, (x + 1)^3, (2x + 1)^2.
  const std::vector<std::vector<std::string>> squares = {{"1", "0", "2", "0", "1"}, {"1", "3", "3", "1"}, {"4", "4", "1"}};
  for (const auto& c : squares) {
    ExprNode* f = nullptr;
    ASSERT_EQ(Run([&] { f = int_poly::PolyOf(c); }), 0);
    primePolls = 0;
    g_cas.hooks.pendingBreak = CountPrimePolls;
    ExprNode* factors = nullptr;
    CasDegreeSet degrees;
    int p = -1;
    EXPECT_EQ(Run([&] { p = CasChoosePrime(f, &factors, &degrees, nullptr); }), 0);
    g_cas.hooks.pendingBreak = nullptr;
    EXPECT_EQ(p, 0) << c.size();
    EXPECT_EQ(factors, nullptr);
    EXPECT_TRUE(degrees.empty());
    EXPECT_LE(primePolls, 300) << c.size();
  }
}

// A user can stop a long subset search: both counters poll the break request.
TEST_F(FactorIntTest, TheSubsetSearchPollsTheBreakRequest) {
  for (int p : {3, 17}) {
    // x^16 - 1 has 16 linear factors modulo 17; x^4 + 1 two quadratics modulo 3.
    ExprNode* factors = nullptr;
    ExprNode* f = nullptr;
    BigInt* bound = nullptr;
    ASSERT_EQ(Run([&] {
                std::vector<std::string> c(p == 17 ? 17 : 5, "0");
                c.front() = "1";
                c.back() = p == 17 ? "-1" : "1";
                f = int_poly::PolyOf(c);
                factors = ModularFactors(f, p);
                int error = 0;
                bound = CasFactorBound(f, &error);
              }),
              0);
    g_cas.hooks.pendingBreak = BreakAlways;
    ExprNode* g = nullptr;
    ExprNode* h = nullptr;
    BigInt* subset = nullptr;
    EXPECT_EQ(Run([&] { CasRecombine(f, factors, 2, bound, p, &g, &h, &subset); }), kCasBreak) << p;
    g_cas.hooks.pendingBreak = nullptr;
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// x^62 + x + 1 = (x^2 + x + 1)·(an irreducible of degree 60); at degree
// 400 the Berlekamp matrix (320 000 bytes) passes the 256 KiB of engine
// memory and the factorisation ends in Insufficient Memory, never a crash.
TEST_F(FactorIntTest, LargeDegreesFactorOrRunOutOfEngineMemory) {
  for (int n : {62, 400}) {
    CasMemoryReset();
    std::vector<std::string> c(static_cast<size_t>(n) + 1, "0");
    c[0] = "1";
    c[static_cast<size_t>(n) - 1] = "1";
    c[static_cast<size_t>(n)] = "1";  // x^n + x + 1
    int pieces = 0;
    const int code = Run([&] { pieces = CasFactorIntPoly(int_poly::PolyOf(c), true, nullptr)->argc; });
    EXPECT_EQ(code, n == 400 ? kCasMemory : 0) << n;
    if (n == 62) {
      EXPECT_EQ(pieces, 2);
    }
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// The images of a multivariate polynomial are often binomials. 16x^43 + 5 (y^4·x^43 + 5 at
// y = 2) is irreducible, 43 being prime and -5/16 no 43rd power, yet modulo 3 it has two
// factors whose lift took 430 Hensel steps, at every point and in every rule of an integral
// over it: the factor list returns it at once, with no prime. A binomial that splits still
// goes through the modular search.
TEST_F(FactorIntTest, FactorListReturnsAnIrreducibleBinomialWithoutAPrime) {
  ASSERT_EQ(Run([] {
              std::vector<std::string> c(44, "0");
              c.front() = "16";
              c.back() = "5";
              int prime = -1;
              int k = -1;
              ExprNode* list = CasFactorList(int_poly::PolyOf(c), &prime, &k, nullptr);
              EXPECT_EQ(list->argc, 1);
              EXPECT_EQ(prime, 0);
              EXPECT_EQ(k, 0);
              list = CasFactorList(Poly({1, 0, 0, 0, 4}), &prime, &k, nullptr);
              EXPECT_EQ(Texts(list), Sorted({"x^2-2x+2", "x^2+2x+2"}));
              EXPECT_GT(prime, 0);
            }),
            0);
}

// Past the budget the search gives up. Factoring on the engine's own behalf (mode 0) leaves
// the polynomial whole, never a wrong factor; under the factor command (mode 1) the
// calculation ends in Insufficient Memory. The next factorisation has the whole budget again.
TEST_F(FactorIntTest, ASpentBudgetLeavesThePolynomialWholeOrEndsTheFactorCommand) {
  // (x^2 - 2)(x^2 - 3)(x^2 + x + 1), expanded.
  const std::initializer_list<long long> c = {1, 1, -4, -5, 1, 6, 6};
  for (int mode : {0, 1}) {
    CasSetFactorMode(mode);
    std::vector<std::string> pieces;
    const int code = Run([&] {
      CasFactorWorkScope scope;
      EXPECT_TRUE(CasChargeFactorWork(kCasFactorWorkBudget));
      EXPECT_EQ(CasFactorWorkSpent(), kCasFactorWorkBudget);
      pieces = Texts(CasFactorIntPoly(Poly(c), true, nullptr));
    });
    CasSetFactorMode(0);
    EXPECT_EQ(CasFactorWorkSpent(), 0u) << mode;
    if (mode == 0) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(pieces, std::vector<std::string>{"x^6+x^5-4x^4-5x^3+x^2+6x+6"});
    } else {
      EXPECT_EQ(code, kCasMemory);
    }
  }
  ASSERT_EQ(Run([&] { EXPECT_EQ(Factors(Poly(c)), Sorted({"x^2-2", "x^2-3", "x^2+x+1"})); }), 0);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// Φ_d by long division, coefficients lowest first: x^d − 1 over every Φ_e, e a proper
// divisor of d (a route of its own, not the factoriser's product of binomials).
std::vector<long long> CyclotomicByDivision(int d, std::vector<std::vector<long long>>& known) {
  if (known.size() <= static_cast<size_t>(d)) known.resize(static_cast<size_t>(d) + 1);
  std::vector<long long>& phi = known[static_cast<size_t>(d)];
  if (!phi.empty()) return phi;
  std::vector<long long> rest(static_cast<size_t>(d) + 1, 0);
  rest[0] = -1;
  rest[static_cast<size_t>(d)] = 1;
  for (int e = 1; e < d; ++e) {
    if (d % e != 0) continue;
    const std::vector<long long> divisor = CyclotomicByDivision(e, known);  // monic
    const size_t m = divisor.size() - 1;
    std::vector<long long> quotient(rest.size() - m, 0);
    for (size_t i = quotient.size(); i-- > 0;) {
      quotient[i] = rest[i + m];
      for (size_t k = 0; k <= m; ++k) rest[i + k] -= quotient[i] * divisor[k];
    }
    rest = quotient;
  }
  phi = rest;
  return phi;
}

std::string CoefficientText(const std::vector<long long>& lowestFirst) {
  std::vector<std::string> c;
  for (size_t i = lowestFirst.size(); i-- > 0;) c.push_back(std::to_string(lowestFirst[i]));
  return Text(int_poly::PolyOf(c));
}

// x^n − 1 is the product of Φ_d over d | n, x^n + 1 that over d | 2n with d ∤ n: each
// binomial factors into exactly those, every one irreducible, and spends nothing of the
// search budget (x^40 + 1 through the subset search ran out of it).
TEST_F(FactorIntTest, XToTheNPlusOrMinusOneSplitsIntoCyclotomicFactorsWithoutASearch) {
  std::vector<std::vector<long long>> known;
  std::vector<int> degrees;
  for (int n = 2; n <= 64; ++n) degrees.push_back(n);
  for (int n : {80, 96, 105, 120, 128, 210}) degrees.push_back(n);
  for (int n : degrees) {
    for (int sign : {-1, 1}) {
      std::vector<std::string> expected;
      const int N = sign < 0 ? n : 2 * n;
      for (int d = 1; d <= N; ++d)
        if (N % d == 0 && (sign < 0 || n % d != 0)) expected.push_back(CoefficientText(CyclotomicByDivision(d, known)));
      CasMemoryReset();
      ASSERT_EQ(Run([&] {
                  std::vector<std::string> c(static_cast<size_t>(n) + 1, "0");
                  c.front() = "1";
                  c.back() = std::to_string(sign);
                  CasFactorWorkScope scope;
                  EXPECT_EQ(Factors(int_poly::PolyOf(c)), Sorted(expected)) << "x^" << n << (sign < 0 ? "-1" : "+1");
                  EXPECT_EQ(CasFactorWorkSpent(), 0u) << "x^" << n << (sign < 0 ? "-1" : "+1");
                }),
                0);
    }
  }
}

// a·x^n + b with a and |b| both m-th powers for an m dividing n: by the cyclotomic factors in
// v·x^(n/m) and u when m = n, those split further otherwise (Aurifeuillean pairs included),
// and no split where the roots give none. Factor lists checked against SymPy 1.14.
TEST_F(FactorIntTest, BinomialsWithExactRootsSplitIntoTheirIrreducibleFactors) {
  struct Case {
    long long a;
    int n;
    long long b;
    std::vector<std::string> factors;
  };
  const Case cases[] = {
      {16, 4, -81, {"2x-3", "2x+3", "4x^2+9"}},
      {8, 3, 27, {"2x+3", "4x^2-6x+9"}},
      {32, 5, 243, {"2x+3", "16x^4-24x^3+36x^2-54x+81"}},
      {1024, 10, -1, {"2x-1", "2x+1", "16x^4-8x^3+4x^2-2x+1", "16x^4+8x^3+4x^2+2x+1"}},
      {1, 8, -16, {"x^2-2x+2", "x^2-2", "x^2+2", "x^2+2x+2"}},
      {1, 12, 64, {"x^2-2x+2", "x^2+2x+2", "x^4-2x^3+2x^2-4x+4", "x^4+2x^3+2x^2+4x+4"}},
      {1, 12, -64, {"x^2-2", "x^2+2", "x^4-2x^2+4", "x^4+2x^2+4"}},
      {1, 18, -512, {"x^2-2", "x^4+2x^2+4", "x^12+8x^6+64"}},
      {1, 30, 729, {"x^10+9", "x^20-9x^10+81"}},
      {27, 6, -8, {"3x^2-2", "9x^4+6x^2+4"}},
      {64, 6, 1, {"4x^2+1", "16x^4-4x^2+1"}},
      {4, 4, 1, {"2x^2-2x+1", "2x^2+2x+1"}},
      {16, 4, 81, {"16x^4+81"}},
      {3, 6, -1, {"3x^6-1"}},
  };
  for (const Case& c : cases) {
    CasMemoryReset();
    ASSERT_EQ(Run([&] {
                std::vector<std::string> coefficients(static_cast<size_t>(c.n) + 1, "0");
                coefficients.front() = std::to_string(c.a);
                coefficients.back() = std::to_string(c.b);
                EXPECT_EQ(Factors(int_poly::PolyOf(coefficients)), Sorted(c.factors)) << c.a << "x^" << c.n << c.b;
              }),
              0);
  }
}

}}  // namespace
