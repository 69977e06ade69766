/*
 * Computes three-valued logic where a deciding operand settles Or and And even beside a 2, while a
 * single 2 makes Xor 2.
 */
#include "cas/core/tri_state.h"

namespace {

int32_t Put(int32_t v, int32_t* out) {
  if (out) *out = v;
  return v;
}

}  // namespace

int32_t TriState::Not(int32_t* out) const { return Put(value == 0 ? 1 : value == 1 ? 0 : 2, out); }

int32_t TriState::Or(int32_t b, int32_t* out) const {
  if (value == 1 || b == 1) return Put(1, out);
  // Neither operand is 1 here, so a nonzero one means undecidable.
  return Put(value != 0 || b != 0 ? 2 : 0, out);
}

int32_t TriState::And(int32_t b, int32_t* out) const {
  if (value == 0 || b == 0) return Put(0, out);
  return Put(value == 1 && b == 1 ? 1 : 2, out);
}

int32_t TriState::Xor(int32_t b, int32_t* out) const {
  if (value == 2 || b == 2) return Put(2, out);
  return Put(value != b ? 1 : 0, out);
}
