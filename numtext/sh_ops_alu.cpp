// Instruction handlers that compute in registers: arithmetic, division
// steps, comparisons, logic, multiplication, shifts and rotations, flags.
#include "numtext/sh_ops.h"

namespace {

// Runs the instructions that work on registers. Each handler takes its operands from the fields of
// the instruction word, writes a general register, MACH and MACL or bits of SR, and ends with
// ShNext, which moves PC on by 2. All state is in gShState, so a handler passes results to later
// ones through it: T carries a carry, borrow, shifted-out bit or comparison result, Q and M carry
// the division state, and S selects saturation in the two multiply-accumulate handlers. Those two
// are also the ones here that read memory, through the general accessors.
ShState& S() { return gShState; }
uint32_t& R0() { return gShState.r[0]; }
int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }
bool Bit31(uint32_t v) { return (v >> 31) != 0; }
bool GetFlag(uint32_t bit) { return (S().sr & bit) != 0; }
void SetFlag(uint32_t bit, bool on) { S().sr = on ? (S().sr | bit) : (S().sr & ~bit); }

}  // namespace

// Arithmetic.

void ShOpAdd(uint32_t w) { ShRn(w) += ShRm(w); ShNext(); }
void ShOpAddImm(uint32_t w) { ShRn(w) += ShSext8(w); ShNext(); }

// Adds Rm and the incoming T, and leaves the carry out in T, so longer numbers add from the low
// word up. Either of the two additions can wrap, so both are tested: 0xFFFFFFFF + 0 with T set
// gives sum 0xFFFFFFFF, then result 0, and sum > result sets T.
void ShOpAddc(uint32_t w) {
  const uint32_t n = ShRn(w);
  const uint32_t sum = n + ShRm(w);
  const uint32_t result = sum + (ShGetT() ? 1 : 0);
  ShRn(w) = result;
  ShSetT(n > sum || sum > result);
  ShNext();
}

void ShOpAddv(uint32_t w) {
  const uint32_t n = ShRn(w);
  const uint32_t m = ShRm(w);
  const uint32_t result = n + m;
  ShRn(w) = result;
  // Signed overflow needs operands of equal sign and a result of the other sign: 0x7FFFFFFF + 1
  // gives 0x80000000 and sets T.
  ShSetT(Bit31(~(n ^ m) & (n ^ result)));
  ShNext();
}

void ShOpSub(uint32_t w) { ShRn(w) -= ShRm(w); ShNext(); }

// The borrow counterpart of ShOpAddc: 0 - 0 with T set gives diff 0, then 0xFFFFFFFF, and diff <
// result sets T.
void ShOpSubc(uint32_t w) {
  const uint32_t n = ShRn(w);
  const uint32_t diff = n - ShRm(w);
  const uint32_t result = diff - (ShGetT() ? 1 : 0);
  ShRn(w) = result;
  ShSetT(n < diff || diff < result);
  ShNext();
}

void ShOpSubv(uint32_t w) {
  const uint32_t n = ShRn(w);
  const uint32_t m = ShRm(w);
  const uint32_t result = n - m;
  ShRn(w) = result;
  // A difference can overflow only when the operand signs differ: 0x80000000 - 1 gives 0x7FFFFFFF
  // and sets T.
  ShSetT(Bit31((n ^ m) & (n ^ result)));
  ShNext();
}

void ShOpNeg(uint32_t w) { ShRn(w) = 0u - ShRm(w); ShNext(); }

void ShOpNegc(uint32_t w) {
  const uint32_t negated = 0u - ShRm(w);
  const uint32_t result = negated - (ShGetT() ? 1 : 0);
  ShRn(w) = result;
  // Zero minus any nonzero Rm borrows; with Rm zero, only the incoming T can cause the borrow.
  ShSetT(negated != 0 || negated < result);
  ShNext();
}

void ShOpDt(uint32_t w) {
  ShRn(w) -= 1;
  ShSetT(ShRn(w) == 0);
  ShNext();
}

// Prepares a signed division for ShOpDiv1: Q takes the dividend's sign, M the divisor's, and T is
// set when they differ.
void ShOpDiv0s(uint32_t w) {
  const bool q = Bit31(ShRn(w));
  const bool m = Bit31(ShRm(w));
  SetFlag(kShSrQ, q);
  SetFlag(kShSrM, m);
  ShSetT(q != m);
  ShNext();
}

void ShOpDiv0u(uint32_t) {
  S().sr &= ~(kShSrQ | kShSrM | kShSrT);
  ShNext();
}

// One step of the non-restoring division: shifts T into Rn, subtracts Rm
// when the old Q equals M and adds it otherwise, and sets Q and T from the
// carry or borrow.
void ShOpDiv1(uint32_t w) {
  const bool old_q = GetFlag(kShSrQ);
  const bool m = GetFlag(kShSrM);
  // Copied before Rn changes, since n is a reference and both fields may name the same register.
  const uint32_t divisor = ShRm(w);
  uint32_t& n = ShRn(w);
  bool q = Bit31(n);
  n = (n << 1) | (ShGetT() ? 1 : 0);
  const uint32_t before = n;
  bool carry;
  // The wrap test depends on the operation: a difference above the old value means a borrow, a sum
  // below it a carry. With Q, M and T clear, Rn 0 and Rm 1, the subtraction gives 0xFFFFFFFF, so Q
  // becomes 1 and T 0, and the next step adds the divisor back.
  if (old_q == m) {
    n -= divisor;
    carry = n > before;
  } else {
    n += divisor;
    carry = n < before;
  }
  // The processor manual's case table folds to: Q = shifted-out bit ^ carry ^ M.
  q = q != carry;
  if (m) q = !q;
  SetFlag(kShSrQ, q);
  ShSetT(q == m);
  ShNext();
}

// Comparisons.

void ShOpCmpEq(uint32_t w) { ShSetT(ShRn(w) == ShRm(w)); ShNext(); }
void ShOpCmpHs(uint32_t w) { ShSetT(ShRn(w) >= ShRm(w)); ShNext(); }
// Signed, unlike ShOpCmpHs: 0x80000000 against 1 passes there and fails here.
void ShOpCmpGe(uint32_t w) { ShSetT(Signed(ShRn(w)) >= Signed(ShRm(w))); ShNext(); }
void ShOpCmpHi(uint32_t w) { ShSetT(ShRn(w) > ShRm(w)); ShNext(); }
void ShOpCmpGt(uint32_t w) { ShSetT(Signed(ShRn(w)) > Signed(ShRm(w))); ShNext(); }
// The immediate is sign-extended, so 0xFF matches R0 = 0xFFFFFFFF.
void ShOpCmpEqImm(uint32_t w) { ShSetT(R0() == ShSext8(w)); ShNext(); }
void ShOpCmpPz(uint32_t w) { ShSetT(Signed(ShRn(w)) >= 0); ShNext(); }
void ShOpCmpPl(uint32_t w) { ShSetT(Signed(ShRn(w)) > 0); ShNext(); }
// T is set when at least one byte of Rn equals the byte at the same position in Rm; equal bytes
// XOR to zero.
void ShOpCmpStr(uint32_t w) {
  const uint32_t x = ShRn(w) ^ ShRm(w);
  ShSetT((x & 0xFF000000u) == 0 || (x & 0x00FF0000u) == 0 || (x & 0x0000FF00u) == 0 || (x & 0xFFu) == 0);
  ShNext();
}
void ShOpTst(uint32_t w) { ShSetT((ShRn(w) & ShRm(w)) == 0); ShNext(); }
void ShOpTstImm(uint32_t w) { ShSetT((R0() & ShDisp8(w)) == 0); ShNext(); }

// Logic.

void ShOpAnd(uint32_t w) { ShRn(w) &= ShRm(w); ShNext(); }
void ShOpOr(uint32_t w) { ShRn(w) |= ShRm(w); ShNext(); }
void ShOpXor(uint32_t w) { ShRn(w) ^= ShRm(w); ShNext(); }
void ShOpNot(uint32_t w) { ShRn(w) = ~ShRm(w); ShNext(); }
// The immediate is zero-extended, so this also clears the upper 24 bits of R0, which the OR and
// XOR forms leave alone.
void ShOpAndImm(uint32_t w) { R0() &= ShDisp8(w); ShNext(); }
void ShOpOrImm(uint32_t w) { R0() |= ShDisp8(w); ShNext(); }
void ShOpXorImm(uint32_t w) { R0() ^= ShDisp8(w); ShNext(); }

// Multiplication.

namespace {

uint64_t Mac() { return (static_cast<uint64_t>(S().mach) << 32) | S().macl; }
void SetMac(uint64_t v) {
  S().mach = static_cast<uint32_t>(v >> 32);
  S().macl = static_cast<uint32_t>(v);
}

}  // namespace

void ShOpMulL(uint32_t w) { S().macl = ShRn(w) * ShRm(w); ShNext(); }
void ShOpMulsW(uint32_t w) {
  S().macl = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(ShRn(w))) *
                                   static_cast<int32_t>(static_cast<int16_t>(ShRm(w))));
  ShNext();
}
void ShOpMuluW(uint32_t w) { S().macl = (ShRn(w) & 0xFFFF) * (ShRm(w) & 0xFFFF); ShNext(); }
void ShOpDmulsL(uint32_t w) {
  // One factor is widened before multiplying, so the full 64-bit product is kept.
  SetMac(static_cast<uint64_t>(static_cast<int64_t>(Signed(ShRn(w))) * Signed(ShRm(w))));
  ShNext();
}
void ShOpDmuluL(uint32_t w) { SetMac(static_cast<uint64_t>(ShRn(w)) * ShRm(w)); ShNext(); }
void ShOpClrmac(uint32_t) { S().mach = S().macl = 0; ShNext(); }

// The operand at Rn is read first, then the one at Rm; each register moves
// on by the size, so with n equal to m the two reads are consecutive.
void ShOpMacL(uint32_t w) {
  const auto a = Signed(ShReadLong(ShRn(w), static_cast<int>(ShFieldN(w))));
  ShRn(w) += 4;
  const auto b = Signed(ShReadLong(ShRm(w), static_cast<int>(ShFieldM(w))));
  ShRm(w) += 4;
  const int64_t product = static_cast<int64_t>(a) * b;
  if (!GetFlag(kShSrS)) {
    // The unsigned addition wraps modulo 2^64, where a signed one could overflow, which C++ leaves
    // undefined.
    SetMac(Mac() + static_cast<uint64_t>(product));
  } else {
    // 48-bit accumulator: MACH's low 16 bits (signed) over MACL.
    constexpr int64_t kMax = (int64_t{1} << 47) - 1;
    constexpr int64_t kMin = -(int64_t{1} << 47);
    // Multiplying by 2^32 carries the sign up: a low half of 0x8000 in MACH with MACL 0 gives
    // -2^47.
    const int64_t acc = static_cast<int64_t>(static_cast<int16_t>(S().mach)) * (int64_t{1} << 32) + S().macl;
    int64_t sum = acc + product;  // |acc| < 2^47, |product| <= 2^62: no overflow
    if (sum > kMax) sum = kMax;
    if (sum < kMin) sum = kMin;
    const auto bits = static_cast<uint64_t>(sum);
    // Only the low half of MACH belongs to this accumulator; the upper half is kept.
    S().mach = (S().mach & 0xFFFF0000u) | static_cast<uint32_t>((bits >> 32) & 0xFFFF);
    S().macl = static_cast<uint32_t>(bits);
  }
  ShNext();
}

void ShOpMacW(uint32_t w) {
  const auto a = static_cast<int16_t>(ShReadWord(ShRn(w), static_cast<int>(ShFieldN(w))));
  ShRn(w) += 2;
  const auto b = static_cast<int16_t>(ShReadWord(ShRm(w), static_cast<int>(ShFieldM(w))));
  ShRm(w) += 2;
  const int64_t product = static_cast<int64_t>(a) * b;
  if (!GetFlag(kShSrS)) {
    SetMac(Mac() + static_cast<uint64_t>(product));
  } else {
    // With S set, the accumulator is MACL alone, taken as signed; the 64-bit sum lets the clamps
    // see an overflow: 0x7FFFFFFF + 1 stays 0x7FFFFFFF.
    int64_t sum = static_cast<int64_t>(Signed(S().macl)) + product;
    if (sum > INT32_MAX) sum = INT32_MAX;
    if (sum < INT32_MIN) sum = INT32_MIN;
    S().macl = static_cast<uint32_t>(sum);
  }
  ShNext();
}

// Shifts and rotations.

void ShOpShll(uint32_t w) {
  // T must be taken before the shift discards the bit.
  ShSetT(Bit31(ShRn(w)));
  ShRn(w) <<= 1;
  ShNext();
}
void ShOpShlr(uint32_t w) {
  ShSetT(ShRn(w) & 1);
  ShRn(w) >>= 1;
  ShNext();
}
void ShOpShar(uint32_t w) {
  ShSetT(ShRn(w) & 1);
  // The signed shift copies the sign bit down: 0x80000000 becomes 0xC0000000.
  ShRn(w) = static_cast<uint32_t>(Signed(ShRn(w)) >> 1);
  ShNext();
}
void ShOpShll2(uint32_t w) { ShRn(w) <<= 2; ShNext(); }
void ShOpShll8(uint32_t w) { ShRn(w) <<= 8; ShNext(); }
void ShOpShll16(uint32_t w) { ShRn(w) <<= 16; ShNext(); }
void ShOpShlr2(uint32_t w) { ShRn(w) >>= 2; ShNext(); }
void ShOpShlr8(uint32_t w) { ShRn(w) >>= 8; ShNext(); }
void ShOpShlr16(uint32_t w) { ShRn(w) >>= 16; ShNext(); }
void ShOpRotl(uint32_t w) {
  const uint32_t n = ShRn(w);
  ShSetT(Bit31(n));
  ShRn(w) = (n << 1) | (n >> 31);
  ShNext();
}
void ShOpRotr(uint32_t w) {
  const uint32_t n = ShRn(w);
  ShSetT(n & 1);
  ShRn(w) = (n >> 1) | (n << 31);
  ShNext();
}
// Rotates through T as a 33rd bit: the old T must enter bit 0 before ShSetT replaces it with the
// old bit 31.
void ShOpRotcl(uint32_t w) {
  const uint32_t n = ShRn(w);
  ShRn(w) = (n << 1) | (ShGetT() ? 1 : 0);
  ShSetT(Bit31(n));
  ShNext();
}
void ShOpRotcr(uint32_t w) {
  const uint32_t n = ShRn(w);
  ShRn(w) = (n >> 1) | (ShGetT() ? 0x80000000u : 0);
  ShSetT(n & 1);
  ShNext();
}

// A count of 0 or more shifts left by its low five bits; a negative count
// shifts right by 32 minus them, and by 32 (all bits out) when they are 0.
void ShOpShad(uint32_t w) {
  const uint32_t count = ShRm(w);
  const uint32_t bits = count & 31;
  uint32_t& n = ShRn(w);
  if (Signed(count) >= 0) {
    n <<= bits;
  } else if (bits == 0) {
    n = Signed(n) < 0 ? 0xFFFFFFFFu : 0;
  } else {
    // A count of -4 has low bits 28, so this shifts right by 4, filling with the sign.
    n = static_cast<uint32_t>(Signed(n) >> (32 - bits));
  }
  ShNext();
}

// Takes its count as ShOpShad does, but right shifts fill with zeros.
void ShOpShld(uint32_t w) {
  const uint32_t count = ShRm(w);
  const uint32_t bits = count & 31;
  uint32_t& n = ShRn(w);
  if (Signed(count) >= 0) {
    n <<= bits;
  } else if (bits == 0) {
    n = 0;
  } else {
    n >>= 32 - bits;
  }
  ShNext();
}

// Flags.

void ShOpClrt(uint32_t) { ShSetT(false); ShNext(); }
void ShOpSett(uint32_t) { ShSetT(true); ShNext(); }
void ShOpClrs(uint32_t) { SetFlag(kShSrS, false); ShNext(); }
void ShOpSets(uint32_t) { SetFlag(kShSrS, true); ShNext(); }
// Turns T into a plain 0 or 1 in Rn, leaving T unchanged.
void ShOpMovt(uint32_t w) { ShRn(w) = ShGetT() ? 1 : 0; ShNext(); }
