// Residues of big integers and 16-bit values, and integer term lists modulo a prime.
#include "cas/algebra/poly_mod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cas/algebra/modular.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/integer_functions.h"
#include "engine_fixture.h"
#include "int_poly_util.h"

namespace { inline namespace TLX_UNITY_ID {

using int_poly::Big;
using int_poly::Decimal;
using int_poly::Poly;
using int_poly::Text;

// Checks modular arithmetic in layers: single residues as big integers and as 16-bit values, then
// residues of whole trees, then polynomials modulo a prime. Work on trees and big integers goes
// through Run, which hands back the engine's error code, so a test expects 0 unless it provokes an
// error. Polynomials are built from coefficient lists, highest power first, and results are
// compared as text. Many routines consume their tree arguments, so a tree that is needed again is
// passed as a copy.
class PolyModTest : public EngineTest {};

// The symmetric residue lies above -m/2 and at most at m/2. Modulo 7, 4 becomes -3; modulo 4, the
// tie 2 stays positive and 3 becomes -1.
TEST_F(PolyModTest, SymmetricResiduesOfOddAndEvenModuli) {
  ASSERT_EQ(Run([] {
              const std::vector<std::pair<int, std::vector<std::string>>> cases = {
                  {7, {"0", "1", "2", "3", "-3", "-2", "-1"}},
                  {4, {"0", "1", "2", "-1"}},
              };
              // The position in the expected list is the residue a itself, so each list must hold
              // exactly m entries.
              for (const auto& [m, expected] : cases)
                for (int a = 0; a < m; ++a)
                  EXPECT_EQ(Decimal(CasModSymmetric(BigIntFromInt(a), BigIntFromInt(m))), expected[static_cast<size_t>(a)])
                      << a << " mod " << m;
            }),
            0);
}

TEST_F(PolyModTest, BigResiduesReduceNegativesAndLargeValues) {
  ASSERT_EQ(Run([] {
              // Reduction must land in 0..m-1 although C++'s % keeps the sign of the dividend: -7
              // + 10 = 3. An exact negative multiple such as -10 has to give 0, not 5.
              EXPECT_EQ(Decimal(CasModReduce(BigIntFromInt(-7), BigIntFromInt(5))), "3");
              EXPECT_EQ(Decimal(CasModReduce(BigIntFromInt(-10), BigIntFromInt(5))), "0");
              EXPECT_EQ(Decimal(CasModAdd(BigIntFromInt(4), BigIntFromInt(3), BigIntFromInt(5))), "2");
              // 1 - 3 = -2 is lifted by the modulus to 3.
              EXPECT_EQ(Decimal(CasModSub(BigIntFromInt(1), BigIntFromInt(3), BigIntFromInt(5))), "3");
              // (10^30 + 1)^2 modulo 10^15 + 37, checked with Python's integers.
              EXPECT_EQ(Decimal(CasModMul(Big("1000000000000000000000000000001"), Big("1000000000000000000000000000001"),
                                          Big("1000000000000037"))),
                        "1876900");
              // 3 * 5 = 15 = 2 * 7 + 1. A negative argument counts by its residue: -3 is 4 modulo
              // 7, and 4 * 2 = 8 leaves 1.
              EXPECT_EQ(Decimal(CasModInverse(BigIntFromInt(3), BigIntFromInt(7))), "5");
              EXPECT_EQ(Decimal(CasModInverse(BigIntFromInt(-3), BigIntFromInt(7))), "2");
              // Zero has no inverse, yet it is answered with 0 and does not stop the program as
              // other non-units do in a debug build.
              EXPECT_EQ(Decimal(CasModInverse(BigIntFromInt(0), BigIntFromInt(7))), "0");
            }),
            0);
}

#ifndef NDEBUG
// 6 and 9 share the factor 3, so no multiple of 6 leaves 1 modulo 9. The check exists only where
// NDEBUG is undefined, hence the guard around the test.
TEST_F(PolyModTest, InverseOfANonUnitStopsADebugBuild) {
  EXPECT_DEATH(Run([] { BigIntFree(CasModInverse(BigIntFromInt(6), BigIntFromInt(9))); }), "not a unit");
}
#endif

// The operands fit in 16 bits but intermediate values need not: 200 * 200 = 40000 already passes
// 32767 and reduces to 40000 - 32749 = 7251. The modulus 32749 lies close to that limit, so a
// product or sum kept in 16 bits would show up here.
TEST_F(PolyModTest, SmallResiduesStayIn16Bits) {
  EXPECT_EQ(CasSmallModMul(200, 200, 32749), 7251);
  // 32748 is -1 modulo 32749, so its square is 1.
  EXPECT_EQ(CasSmallModMul(32748, 32748, 32749), 1);
  EXPECT_EQ(CasSmallModAdd(32748, 32748, 32749), 32747);  // the sum passes 32767
  EXPECT_EQ(CasSmallModSub(0, 32748, 32749), 1);
  EXPECT_EQ(CasSmallMod(-1, 7), 6);
  EXPECT_EQ(CasSmallMod(70000, 32749), 70000 % 32749);
}

// Multiplying each entry back verifies the tables without a second list of expected values. Slot 0
// holds 0, matching what the big-integer inverse answers for zero.
TEST_F(PolyModTest, EveryInverseTableEntryIsAnInverse) {
  const int primes[] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31};
  for (int p : primes) {
    const int16_t* table = CasSmallInverseTable(p);
    ASSERT_NE(table, nullptr) << p;
    EXPECT_EQ(table[0], 0);
    for (int a = 1; a < p; ++a) EXPECT_EQ(a * table[a] % p, 1) << a << " mod " << p;
  }
  // No table exists for the composite 9 or for 37, which is past the largest prime tested; callers
  // must be ready for a null pointer.
  EXPECT_EQ(CasSmallInverseTable(9), nullptr);
  EXPECT_EQ(CasSmallInverseTable(37), nullptr);
  EXPECT_EQ(CasSmallModInverse(3, 7), 5);
  ASSERT_EQ(Run([] {
              // 3 * 34 = 102 = 101 + 1. The big-integer route needs the engine, so these two calls
              // sit inside Run while the table lookup above does not.
              EXPECT_EQ(CasSmallModInverse(3, 101), 34);  // through big integers
              EXPECT_EQ(CasSmallModInverse(32748, 32749), 32748);
            }),
            0);
}

TEST_F(PolyModTest, TreeResiduesKeepExponentsAndLeaveNamesAlone) {
  ASSERT_EQ(Run([] {
              // {9, x^12, -4} modulo 5: the exponent 12 stays.
              ExprNode* list = CasNewNode(kOpList, 0);
              CasAppendArg(list, CasIntegerFromInt(9));
              CasAppendArg(list, CasMakeBinary(kOpPower, CasNameX(), CasIntegerFromInt(12)));
              CasAppendArg(list, CasIntegerFromInt(-4));
              // The list is copied because it is reduced a second time below, symmetrically.
              ExprNode* plain = CasTreeMod(CasCopyTree(list), CasIntegerFromInt(5));
              EXPECT_EQ(Decimal(CasLeafBigInt(CasGetArg(plain, 0))), "4");
              EXPECT_EQ(Decimal(CasLeafBigInt(CasGetArg(CasGetArg(plain, 1), 1))), "12");
              EXPECT_EQ(CasGetArg(CasGetArg(plain, 1), 0)->op, kOpName);
              EXPECT_EQ(Decimal(CasLeafBigInt(CasGetArg(plain, 2))), "1");
              ExprNode* sym = CasTreeModSymmetric(list, CasIntegerFromInt(5));
              // 9 leaves 4, which is above 5/2 and so becomes -1; -4 leaves 1 under both
              // conventions.
              EXPECT_EQ(Decimal(CasLeafBigInt(CasGetArg(sym, 0))), "-1");
              EXPECT_EQ(Decimal(CasLeafBigInt(CasGetArg(sym, 2))), "1");
            }),
            0);
}

// Each division returns the quotient and stores the remainder through the last argument, and
// dividend = quotient * divisor + remainder holds modulo p. For x^2 + 1 by x + 1 modulo 5, (x +
// 4)(x + 1) = x^2 + 5x + 4, and adding 2 gives x^2 + 1 again.
TEST_F(PolyModTest, DivisionGcdAndExtendedGcdModuloAPrime) {
  ASSERT_EQ(Run([] {
              ExprNode* r = nullptr;
              ExprNode* q = CasPolyDivModP(Poly({1, 0, 1}), Poly({1, 1}), BigIntFromInt(5), &r);
              EXPECT_EQ(Text(q), "x+4");
              EXPECT_EQ(Text(r), "2");
              // A constant divisor: the quotient is a times its inverse.
              q = CasPolyDivModP(Poly({3, 1}), Poly({2}), BigIntFromInt(5), &r);
              EXPECT_EQ(Text(q), "4x+3");
              EXPECT_EQ(Text(r), "0");
              // A dividend of lower degree than the divisor comes back whole as the remainder,
              // with quotient 0.
              q = CasPolyDivModP(Poly({1, 1}), Poly({1, 0, 1}), BigIntFromInt(5), &r);
              EXPECT_EQ(Text(q), "0");
              EXPECT_EQ(Text(r), "x+1");

              // The gcd is returned monic with residues in 0..p-1, so x - 1 shows as x + 2 modulo
              // 3.
              EXPECT_EQ(Text(CasPolyGcdModP(Poly({1, 0, -1}), Poly({1, -1}), BigIntFromInt(3))), "x+2");
              EXPECT_EQ(Text(CasPolyGcdModP(Poly({1, 0, 1}), Poly({1, 1}), BigIntFromInt(5))), "1");
              // With a zero polynomial the gcd is the other operand made monic: 2x + 4 times 3,
              // the inverse of 2, is 6x + 12, or x + 2 modulo 5.
              EXPECT_EQ(Text(CasPolyGcdModP(Poly({2, 4}), Poly({}), BigIntFromInt(5))), "x+2");

              ExprNode* s = nullptr;
              ExprNode* t = nullptr;
              // The cofactors satisfy 4 * x + 1 * (x + 1) = 5x + 1, which is 1 modulo 5.
              EXPECT_EQ(Text(CasPolyExtGcdModP(Poly({1, 0}), Poly({1, 1}), BigIntFromInt(5), &s, &t)), "1");
              EXPECT_EQ(Text(s), "4");
              EXPECT_EQ(Text(t), "1");
            }),
            0);
}

// S·A + T·B ≡ G and G divides both, for random pairs with a planted common
// factor, modulo small primes (machine residues) and a prime beyond 16 bits
// (big-integer residues).
TEST_F(PolyModTest, ExtendedGcdIdentityOnRandomPairs) {
  ASSERT_EQ(Run([] {
              // A fixed seed makes every run draw the same polynomials. The low 8 bits are dropped
              // because the low bits of such a generator repeat after short periods.
              uint32_t seed = 12345;
              auto next = [&seed](int m) {
                seed = seed * 1103515245u + 12345u;
                return static_cast<long long>((seed >> 8) % static_cast<uint32_t>(m));
              };
              for (int round = 0; round < 40; ++round) {
                // Every fourth round, ten of the forty, takes the large prime, so both residue
                // representations are exercised.
                const int p = round % 4 == 0 ? 1000000007 : CasPrimeByIndex(1 + static_cast<int>(next(10)));
                auto random = [&](int degree) {
                  // The leading 1 fixes the degree, since a random lead could be 0 modulo p.
                  std::vector<std::string> c{"1"};
                  for (int i = 0; i < degree; ++i) c.push_back(std::to_string(next(p)));
                  return int_poly::PolyOf(c);
                };
                ExprNode* common = random(static_cast<int>(next(3)));
                ExprNode* a = CasPolyMulMod(random(1 + static_cast<int>(next(5))), CasCopyTree(common), BigIntFromInt(p));
                // This is the last use of the common factor, so the original is handed over here,
                // after the copy given to a.
                ExprNode* b = CasPolyMulMod(random(1 + static_cast<int>(next(5))), common, BigIntFromInt(p));
                ExprNode* s = nullptr;
                ExprNode* t = nullptr;
                ExprNode* g = CasPolyExtGcdModP(CasCopyTree(a), CasCopyTree(b), BigIntFromInt(p), &s, &t);
                // The sum of two reduced products can have coefficients up to 2(p - 1), so it is
                // reduced once more before its text is compared with the gcd's.
                ExprNode* combination =
                    CasPolyReduceMod(CasPolyAddInto(CasPolyMulMod(s, CasCopyTree(a), BigIntFromInt(p)),
                                                    CasPolyMulMod(t, CasCopyTree(b), BigIntFromInt(p))),
                                     BigIntFromInt(p));
                EXPECT_EQ(Text(combination), Text(g)) << Text(a) << " and " << Text(b) << " mod " << p;
                ExprNode* r = nullptr;
                // Only the remainder matters for divisibility, so the quotient is freed at once.
                CasFreeTree(CasPolyDivModP(CasCopyTree(a), CasCopyTree(g), BigIntFromInt(p), &r));
                EXPECT_EQ(Text(r), "0");
                CasFreeTree(CasPolyDivModP(b, g, BigIntFromInt(p), &r));
                EXPECT_EQ(Text(r), "0");
                CasFreeTree(a);
              }
            }),
            0);
}

TEST_F(PolyModTest, ReductionsDerivativeAndLeadScaling) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(Text(CasPolyReduceMod(Poly({7, -1, 10, 3}), BigIntFromInt(5))), "2x^3+4x^2+3");
              EXPECT_EQ(Text(CasPolyReduceSymmetric(Poly({7, -1, 10, 3}), BigIntFromInt(5))), "2x^3-x^2-2");
              EXPECT_EQ(Text(CasPolyScaleMod(Poly({1, 2}), BigIntFromInt(3), BigIntFromInt(7))), "3x+6");
              EXPECT_EQ(Text(CasPolyMulMod(Poly({1, 1}), Poly({1, 4}), BigIntFromInt(5))), "x^2+4");
              BigInt* inverse = nullptr;
              // The inverse of the lead is handed out as well: 3 * 5 = 15 is 1 modulo 7, and 5(3x
              // + 1) reduces to x + 5.
              EXPECT_EQ(Text(CasPolyMakeMonicMod(Poly({3, 1}), BigIntFromInt(7), &inverse)), "x+5");
              EXPECT_EQ(Decimal(inverse), "5");
              // x^3 + 2x + 1 modulo 3: derivative 3x^2 + 2 ≡ 2.
              EXPECT_EQ(Text(CasPolyDerivativeModP(Poly({1, 0, 2, 1}), BigIntFromInt(3))), "2");
              // The derivative 3x^2 vanishes modulo 3 although the polynomial is not constant, a
              // case a repeated-factor test must handle.
              EXPECT_EQ(Text(CasPolyDerivativeModP(Poly({1, 0, 0, 1}), BigIntFromInt(3))), "0");
              // The first polynomial minus the product of the next two: x^2 - (x^2 + 4) = -4,
              // which is 1 modulo 5.
              EXPECT_EQ(Text(CasPolySubProductMod(Poly({1, 0, 0}), Poly({1, 1}), Poly({1, 4}), BigIntFromInt(5))), "1");
              // Leading coefficient 3 modulo 7 taken to 6 = -1: the scale is 2.
              EXPECT_EQ(Text(CasPolyScaleLeadToMod(Poly({3, 1}), BigIntFromInt(6), BigIntFromInt(7))), "-x+2");
            }),
            0);
}

// A prime is good when the degree survives the reduction and the reduced polynomial is squarefree.
// The calls leave their tree intact, so f, g and h are passed repeatedly without copies.
TEST_F(PolyModTest, BadPrimesDivideTheLeadOrLeaveARepeatedFactor) {
  ASSERT_EQ(Run([] {
              ExprNode* f = Poly({1, 0, 1});  // x^2 + 1 = (x + 1)^2 modulo 2
              EXPECT_TRUE(CasIsBadPrime(f, 2));
              EXPECT_FALSE(CasIsBadPrime(f, 3));
              EXPECT_FALSE(CasIsBadPrime(f, 5));
              ExprNode* g = Poly({3, 0, 1});
              EXPECT_TRUE(CasIsBadPrime(g, 3));  // divides the lead
              ExprNode* h = Poly({1, 0, 0, -1});  // x^3 - 1 = (x - 1)^3 modulo 3
              EXPECT_TRUE(CasIsBadPrime(h, 3));
              EXPECT_FALSE(CasIsBadPrime(h, 7));
              ExprNode* r = CasPolyReduceMod(CasCopyTree(h), BigIntFromInt(3));
              EXPECT_TRUE(CasPolyHasRepeatedFactorModP(r, int_poly::Big("3")));
            }),
            0);
}

// 32767 is the largest signed 16-bit value, and a degree of 40000 must end in an error code, not
// wrap around. The lead 1 is not divisible by 3, so the divisibility check alone cannot settle the
// answer first.
TEST_F(PolyModTest, DegreesAbove32767RaiseInsufficientMemory) {
  EXPECT_EQ(Run([] {
              ExprNode* f = CasNewNode(kOpList, 0);
              CasAppendArg(f, CasMakeTermAt(40000, CasIntegerFromInt(1)));
              CasAppendArg(f, CasMakeTermAt(0, CasIntegerFromInt(1)));
              CasIsBadPrime(f, 3);
            }),
            kCasMemory);
}

}}  // namespace
