// Helpers of the big-integer tests: big integers to and from GMP integers.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <cstring>

#include "cas/core/bigint.h"

namespace bigint_gmp {

// A new big integer (engine memory, the caller frees) of v's value; v fits 300 bytes.
inline BigInt* FromMpz(const mpz_t v) {
  uint8_t bytes[300] = {};
  size_t count = 0;
  mpz_export(bytes, &count, -1, 1, 0, 0, v);
  if (count == 0) count = 1;
  BigInt* a = BigIntAlloc(static_cast<int>(count));
  std::memcpy(a->Mag(), bytes, count);
  a->flags = mpz_sgn(v) < 0 ? 1 : 0;
  return a;
}

// out = a's value (a ordinary, not special).
inline void ToMpz(mpz_t out, const BigInt* a) {
  mpz_import(out, a->length, -1, 1, 0, 0, a->Mag());
  if (BigIntIsNegative(a)) mpz_neg(out, out);
}

}  // namespace bigint_gmp
