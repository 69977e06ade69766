// Berlekamp's factorisation modulo small primes.
#include "cas/calculus/limits/berlekamp.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cas/algebra/poly_mod.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/integer_functions.h"
#include "engine_fixture.h"
#include "int_poly_util.h"

namespace { inline namespace TLX_UNITY_ID {

using int_poly::Poly;
using int_poly::Sorted;
using int_poly::Text;
using int_poly::Texts;

// Checks polynomial factorisation modulo a small prime in three ways: by known factorisations, by
// comparing the matrix it is built on with plain polynomial division, and by multiplying the
// factors of random inputs back together. Coefficient lists run from the highest power down, so
// {1, 4} is x+4. Each test works inside Run, whose result is the error code raised, 0 for none.
// The random tests clear engine memory before each round and use fixed seeds, so a failing round
// can be repeated.
class BerlekampTest : public EngineTest {};

// Dimension of the Berlekamp null space of f modulo p: the number of its
// irreducible factors.
int NullSpaceDimension(const ExprNode* f, int p) {
  // The matrix has the identity already subtracted, so its null space holds the polynomials
  // unchanged by raising to the power p. For x^2+1 modulo 3 the rows {1,0},{0,2} become
  // {0,0},{0,1}: dimension 1, irreducible.
  int n = 0;
  int16_t* matrix = CasBerlekampMatrixMinusI(f, static_cast<int16_t>(p), &n);
  int count = 0;
  CasFreeTree(CasModNullSpace(n, matrix, &count, static_cast<int16_t>(p)));
  return count;
}

TEST_F(BerlekampTest, SmallCases) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(Texts(CasBerlekampFactor(Poly({1, 0, 1}), BigIntFromInt(3))),
                        std::vector<std::string>{"x^2+1"});
              // 2^2 = 4 = -1 modulo 5, so the roots are 2 and 3, and x-2 and x-3 are written x+3
              // and x+2.
              EXPECT_EQ(Texts(CasBerlekampFactor(Poly({1, 0, 1}), BigIntFromInt(5))), Sorted({"x+2", "x+3"}));
              // x^3+2x is x^3-x modulo 3, which vanishes at 0, 1 and 2.
              EXPECT_EQ(Texts(CasBerlekampFactor(Poly({1, 0, 2, 0}), BigIntFromInt(3))), Sorted({"x", "x+1", "x+2"}));
              // x^4 + 1 splits modulo every prime: two quadratics modulo 3.
              EXPECT_EQ(Texts(CasBerlekampFactor(Poly({1, 0, 0, 0, 1}), BigIntFromInt(3))),
                        Sorted({"x^2+x+2", "x^2+2x+2"}));
              EXPECT_EQ(Texts(CasBerlekampFactor(Poly({1, 4}), BigIntFromInt(7))), std::vector<std::string>{"x+4"});
            }),
            0);
}

TEST_F(BerlekampTest, MatrixRowsArePowersOfXModuloF) {
  ASSERT_EQ(Run([] {
              // f = x^2 + 1 modulo 3: x^3 ≡ -x = 2x, so row 1 is {0, 2}.
              ExprNode* f = Poly({1, 0, 1});
              int n = 0;
              int16_t* m = CasBerlekampMatrix(f, 3, &n);
              ASSERT_EQ(n, 2);
              // Entries lie row by row with the constant coefficient first: m[i * n + j] belongs
              // to x^j in row i. Row 0 is x^0 = 1.
              EXPECT_EQ(m[0], 1);
              EXPECT_EQ(m[1], 0);
              EXPECT_EQ(m[2], 0);
              EXPECT_EQ(m[3], 2);
              CasFree(m);
              // The sum is reduced modulo 3: 2+2 leaves 1, and 1+2 leaves 0, whose term must
              // vanish from the polynomial.
              EXPECT_EQ(Text(CasPolyModAddConst(Poly({1, 0, 2}), 2, 3)), "x^2+1");
              EXPECT_EQ(Text(CasPolyModAddConst(Poly({1, 0, 1}), 2, 3)), "x^2");
            }),
            0);
}

// Row i is x^(p·i) modulo f, whether it is built by shifts (p at most the
// degree) or by squaring (p above it): checked against the division of the
// power by f.
TEST_F(BerlekampTest, MatrixRowsAgreeWithDivisionForSmallAndLargePrimes) {
  std::mt19937 rng(160);
  for (int round = 0; round < 30; ++round) {
    CasMemoryReset();
    ASSERT_EQ(Run([&] {
                const int p = CasPrimeByIndex(1 + static_cast<int>(rng() % 10));
                // Degrees 2 to 10 against primes 3 to 31 reach both ways of building the rows.
                const int degree = 2 + static_cast<int>(rng() % 9);
                std::vector<std::string> c{"1"};
                for (int i = 0; i < degree; ++i) c.push_back(std::to_string(rng() % static_cast<unsigned>(p)));
                ExprNode* f = int_poly::PolyOf(c);
                int n = 0;
                int16_t* m = CasBerlekampMatrix(f, static_cast<int16_t>(p), &n);
                ASSERT_EQ(n, degree);
                for (int i = 0; i < n; ++i) {
                  ExprNode* power = CasNewNode(kOpList, 0);
                  CasAppendArg(power, CasMakeTermAt(p * i, CasIntegerFromInt(1)));
                  ExprNode* r = nullptr;
                  // The division gets a copy of f because f is used again for the next row. Only
                  // the remainder matters, so the quotient is freed at once.
                  CasFreeTree(CasPolyDivModP(power, CasCopyTree(f), BigIntFromInt(p), &r));
                  for (int j = 0; j < n; ++j) {
                    BigInt* expected = CasPolyCoeffAt(r, j);
                    EXPECT_EQ(m[i * n + j], BigIntToInt(expected)) << Text(f) << " mod " << p << " row " << i;
                    BigIntFree(expected);
                  }
                  CasFreeTree(r);
                }
                CasFree(m);
              }),
              0);
  }
}

// Random square-free monic polynomials of degree up to 12 and primes 3 to
// 31: the factors multiply back to the input and each is irreducible.
TEST_F(BerlekampTest, RandomSquareFreePolynomialsSplitIntoIrreducibles) {
  std::mt19937 rng(4404);
  for (int round = 0; round < 120; ++round) {
    CasMemoryReset();
    ASSERT_EQ(Run([&] {
                const int p = CasPrimeByIndex(1 + static_cast<int>(rng() % 10));
                const int degree = 1 + static_cast<int>(rng() % 12);
                std::vector<std::string> c{"1"};
                for (int i = 0; i < degree; ++i) c.push_back(std::to_string(rng() % static_cast<unsigned>(p)));
                ExprNode* f = int_poly::PolyOf(c);
                // This leaves only the lambda: a round with a repeated factor ends with code 0 and
                // checks nothing further.
                if (CasPolyHasRepeatedFactorModP(f, int_poly::Big(std::to_string(p)))) return;
                const std::string input = Text(f);
                ExprNode* factors = CasBerlekampFactor(CasCopyTree(f), BigIntFromInt(p));
                ExprNode* product = CasPolyOne();
                for (ExprNode* arg : int_poly::Members(factors)) {
                  // Factors of a square-free input are square-free too, so dimension 1 proves them
                  // irreducible. For a repeated factor it would not: x^2 also gives 1.
                  EXPECT_EQ(NullSpaceDimension(arg, p), 1) << Text(arg) << " of " << input << " mod " << p;
                  product = CasPolyMulMod(product, CasCopyTree(arg), BigIntFromInt(p));
                }
                EXPECT_EQ(Text(product), input) << " mod " << p;
                // Catches a factor list that stops early or holds extra constant factors, which
                // the product alone could miss.
                EXPECT_EQ(factors->argc, NullSpaceDimension(f, p)) << input << " mod " << p;
              }),
              0);
  }
}

TEST_F(BerlekampTest, DegreesAbove32767RaiseBeforeAnyArrayIsSized) {
  EXPECT_EQ(Run([] {
              ExprNode* f = CasNewNode(kOpList, 0);
              // 32768 is the first degree that an int16_t cannot hold.
              CasAppendArg(f, CasMakeTermAt(32768, CasIntegerFromInt(1)));
              CasAppendArg(f, CasMakeTermAt(0, CasIntegerFromInt(1)));
              CasBerlekampFactor(f, BigIntFromInt(3));
            }),
            kCasMemory);
  // A matrix beyond engine memory ends in the same error, not a crash.
  EXPECT_EQ(Run([] {
              ExprNode* f = CasNewNode(kOpList, 0);
              // Degree 2000 passes the degree limit, but a full matrix of 2000 * 2000 two-byte
              // entries takes 8,000,000 bytes.
              CasAppendArg(f, CasMakeTermAt(2000, CasIntegerFromInt(1)));
              CasAppendArg(f, CasMakeTermAt(0, CasIntegerFromInt(1)));
              CasBerlekampFactor(f, BigIntFromInt(3));
            }),
            kCasMemory);
}

}}  // namespace
