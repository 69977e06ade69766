// Residues modulo m: of big integers, of whole trees, and of 16-bit values
// with fixed inverse tables for the odd primes below 32.
#pragma once

#include <cstdint>

struct BigInt;
struct ExprNode;

// --- Big-integer residues (operands consumed, results new) ---

// The remainder of a by m (m positive), in [0, m).
BigInt* CasModReduce(BigInt* a, BigInt* m);
// a − m when a > floor(m/2), else a; for odd m the range is −(m−1)/2 to
// (m−1)/2. Takes a residue in [0, m); m freed.
BigInt* CasModSymmetric(BigInt* a, BigInt* m);
BigInt* CasModAdd(BigInt* a, BigInt* b, BigInt* m);
BigInt* CasModSub(BigInt* a, BigInt* b, BigInt* m);
BigInt* CasModMul(BigInt* a, BigInt* b, BigInt* m);
// The inverse of a modulo m in [0, m); 0 for a ≡ 0. The callers ask only for
// units (leading coefficients modulo primes that do not divide them); a debug
// build stops at a non-unit, whose Bezout coefficient would be no inverse.
BigInt* CasModInverse(BigInt* a, BigInt* m);

// --- Trees ---

// Every integer leaf of tree becomes its residue in [0, m); a power keeps its
// exponent; decimals, names, strings, fractions and held values are left
// alone. Both consumed (modulus is an integer leaf).
ExprNode* CasTreeMod(ExprNode* tree, ExprNode* modulus);
// The same with the residues in the symmetric range.
ExprNode* CasTreeModSymmetric(ExprNode* tree, ExprNode* modulus);

// --- 16-bit residues: values in [0, m), m a modulus below 32768 ---
// Every sum of two residues fits 16 bits unsigned and every product 32 bits.

inline int16_t CasSmallModAdd(int16_t a, int16_t b, int16_t m) {
  const uint16_t s = static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
  return static_cast<int16_t>(s < static_cast<uint16_t>(m) ? s : s - static_cast<uint16_t>(m));
}
inline int16_t CasSmallModSub(int16_t a, int16_t b, int16_t m) {
  const int d = a - b;
  return static_cast<int16_t>(d < 0 ? d + m : d);
}
inline int16_t CasSmallModMul(int16_t a, int16_t b, int16_t m) {
  const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(a)) * static_cast<uint16_t>(b);
  return static_cast<int16_t>(product % static_cast<uint16_t>(m));
}
// The remainder of a by m, plus m when negative.
inline int16_t CasSmallMod(int32_t a, int16_t m) {
  const int32_t r = a % m;
  return static_cast<int16_t>(r < 0 ? r + m : r);
}
// The inverse of a modulo m (0 for 0): from a fixed table for the primes 3 to
// 31, otherwise through CasModInverse on big integers (engine memory).
int16_t CasSmallModInverse(int16_t a, int16_t m);
// The table of m (m entries, entry a the inverse of a, entry 0 holding 0) for
// the ten odd primes below 32; null for every other modulus.
const int16_t* CasSmallInverseTable(int m);
