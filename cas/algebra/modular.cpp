// Residues of big integers, trees and 16-bit values modulo m.
#include "cas/algebra/modular.h"

#include <array>
#include <cassert>

#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"

namespace {

// Takes remainders at three scales. Each BigInt operation passes its result through CasModReduce,
// the tree walk descends to the integer leaves and reduces them with the same routine, and the
// 16-bit inverse looks in a table built at compile time before it turns to big integers. The
// BigInt and tree functions consume their operands, so a value needed twice is copied before the
// call. A symmetric residue is made in a second step, from one already in [0, m).
bool IsZero(const BigInt* a) { return a->length == 1 && a->Mag()[0] == 0; }

// The inverses modulo the odd primes below 32, found at compile time; the
// modular factoring asks for them in its inner loops.
constexpr int kTablePrimes[] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31};
constexpr int kTableCount = sizeof(kTablePrimes) / sizeof(kTablePrimes[0]);

// Each prime p owns a block of p entries, so a residue indexes its block directly. The blocks for
// 3, 5 and 7 start at 0, 3 and 8, and the extra last offset holds the total.
struct InverseTables {
  std::array<int, kTableCount + 1> offset{};
  std::array<int16_t, 3 + 5 + 7 + 11 + 13 + 17 + 19 + 23 + 29 + 31> entry{};
};

constexpr InverseTables BuildInverseTables() {
  InverseTables t;
  int at = 0;
  for (int k = 0; k < kTableCount; ++k) {
    const int p = kTablePrimes[k];
    t.offset[k] = at;
    t.entry[at] = 0;
    for (int a = 1; a < p; ++a) {
      // The search ends because every a from 1 to p - 1 is invertible modulo a prime. For p = 7
      // and a = 3 it stops at b = 5, as 15 % 7 = 1.
      int b = 1;
      while (a * b % p != 1) ++b;
      t.entry[at + a] = static_cast<int16_t>(b);
    }
    at += p;
  }
  t.offset[kTableCount] = at;
  return t;
}

constexpr InverseTables kInverses = BuildInverseTables();

constexpr bool TablesAreInverses() {
  for (int k = 0; k < kTableCount; ++k) {
    const int p = kTablePrimes[k];
    if (kInverses.entry[kInverses.offset[k]] != 0) return false;
    for (int a = 1; a < p; ++a)
      if (a * kInverses.entry[kInverses.offset[k] + a] % p != 1) return false;
  }
  return true;
}
static_assert(TablesAreInverses(), "every table entry b of a satisfies a*b = 1 modulo its prime");

ExprNode* TreeModWith(ExprNode* tree, ExprNode* modulus, bool symmetric);

ExprNode* TreeModPlain(ExprNode* tree, ExprNode* modulus) { return TreeModWith(tree, modulus, false); }
ExprNode* TreeModSym(ExprNode* tree, ExprNode* modulus) { return TreeModWith(tree, modulus, true); }

ExprNode* TreeModWith(ExprNode* tree, ExprNode* modulus, bool symmetric) {
  if (!tree) {
    CasFreeTree(modulus);
    return tree;
  }
  CasDepthGuard depth;
  switch (tree->op) {
    case kOpInteger: {
      BigInt* m = BigIntCopy(CasLeafBigInt(modulus));
      // The reduction consumes its modulus, so it gets a copy and m survives for the symmetric
      // step.
      BigInt* r = CasModReduce(BigIntCopy(CasLeafBigInt(tree)), BigIntCopy(m));
      if (symmetric) r = CasModSymmetric(r, m);
      else BigIntFree(m);
      CasFreeTree(tree);
      CasFreeTree(modulus);
      return CasIntegerFromBigInt(r);
    }
    case kOpNone:
    case kOpDecimal:
    case kOpName:
    case kOpString:
    case kOpFraction:
    case kOpHeldValue:
      CasFreeTree(modulus);
      return tree;
    case kOpPower:
      // Only the base is reduced, since exponents do not repeat with period m: 2^3 leaves 2 modulo
      // 3, but an exponent reduced to 0 would give 1.
      if (tree->argc >= 1) CasSetArgAt(tree, 0, TreeModWith(CasFirst(tree), modulus, symmetric));
      else CasFreeTree(modulus);
      return tree;
    default:
      CasMapArgsWithCopy(tree, modulus, symmetric ? TreeModSym : TreeModPlain);
      return tree;
  }
}

}  // namespace

BigInt* CasModReduce(BigInt* a, BigInt* m) {
  BigInt* r = nullptr;
  BigInt* mCopy = BigIntCopy(m);
  BigIntFree(BigIntDivMod(a, m, &r));
  // A remainder of -2 modulo 5 becomes 3 here. The division has consumed m by then, hence the copy
  // taken before it.
  if (BigIntIsNegative(r)) r = BigIntAdd(r, mCopy);
  else BigIntFree(mCopy);
  return r;
}

BigInt* CasModSymmetric(BigInt* a, BigInt* m) {
  BigInt* half = BigIntHalve(BigIntCopy(m));
  // The test is strict, so the half itself stays positive: modulo 7, 3 stays 3 and 4 becomes -3.
  const bool above = BigIntCompare(a, half) == 1;
  BigIntFree(half);
  if (above) return BigIntSub(a, m);
  BigIntFree(m);
  return a;
}

BigInt* CasModAdd(BigInt* a, BigInt* b, BigInt* m) { return CasModReduce(BigIntAdd(a, b), m); }
BigInt* CasModSub(BigInt* a, BigInt* b, BigInt* m) { return CasModReduce(BigIntSub(a, b), m); }
BigInt* CasModMul(BigInt* a, BigInt* b, BigInt* m) { return CasModReduce(BigIntMul(a, b), m); }

BigInt* CasModInverse(BigInt* a, BigInt* m) {
  a = CasModReduce(a, BigIntCopy(m));
  if (IsZero(a)) {
    BigIntFree(m);
    return a;
  }
  BigInt* x = nullptr;
  BigInt* y = nullptr;
  BigInt* g = BigIntExtGcd(a, BigIntCopy(m), &x, &y);
  // A non-unit has no inverse: its Bezout coefficient would silently give a
  // wrong quotient, so a caller's mistake stops a debug build here.
  assert(BigIntCompareSmall(g, 1) == 0 && "CasModInverse of a residue that is not a unit");
  BigIntFree(g);
  BigIntFree(y);
  // The Bezout coefficient can be negative: 3 * (-2) + 7 * 1 = 1 gives x = -2, which becomes the
  // inverse 5.
  return CasModReduce(x, m);
}

ExprNode* CasTreeMod(ExprNode* tree, ExprNode* modulus) { return TreeModWith(tree, modulus, false); }
ExprNode* CasTreeModSymmetric(ExprNode* tree, ExprNode* modulus) { return TreeModWith(tree, modulus, true); }

const int16_t* CasSmallInverseTable(int m) {
  for (int k = 0; k < kTableCount; ++k)
    if (kTablePrimes[k] == m) return &kInverses.entry[kInverses.offset[k]];
  return nullptr;
}

int16_t CasSmallModInverse(int16_t a, int16_t m) {
  // Reducing first puts a in [0, m), the range that the table index needs.
  a = CasSmallMod(a, m);
  if (m < 32)
    if (const int16_t* table = CasSmallInverseTable(m)) return table[a];
  if (a == 0) return 0;
  BigInt* inverse = CasModInverse(BigIntFromShort(a), BigIntFromShort(m));
  const int16_t result = BigIntToShort(inverse);
  BigIntFree(inverse);
  return result;
}
