// Instruction handlers for control registers, their pushes and pops, and
// branches, calls and returns; plus the skip handler of unimplemented words.
#include "numtext/sh_ops.h"

namespace {

ShState& S() { return gShState; }
int BaseN(uint32_t w) { return static_cast<int>(ShFieldN(w)); }
// Banked register number of the forms 0n{8-F}2, 4m{8-F}E, 4n{8-F}3, 4m{8-F}7.
uint32_t& Bank(uint32_t w) { return gShState.r_bank[(w >> 4) & 7]; }

constexpr uint32_t kSrMask = 0x0FFF0FFF;
constexpr uint32_t kSsrMask = 0x700003F3;

// Pushes lower Rn by 4 and store at the new Rn; pops load at Rm and add 4.
void Push(uint32_t w, uint32_t value) {
  ShRn(w) -= 4;
  ShWriteLong(ShRn(w), value, BaseN(w));
  ShNext();
}
// The pops name their register in bits 11-8.
uint32_t Pop(uint32_t w) {
  const uint32_t value = ShReadLong(ShRn(w), BaseN(w));
  ShRn(w) += 4;
  ShNext();
  return value;
}

void Call() {
  S().pr = S().pc;
  S().call_depth += 1;
}

}  // namespace

void ShOpSkip(uint32_t) { ShNext(); }

// Transfers (the register-only forms name it in bits 11-8).

void ShOpStcSr(uint32_t w) { ShRn(w) = S().sr; ShNext(); }
void ShOpStcGbr(uint32_t w) { ShRn(w) = S().gbr; ShNext(); }
void ShOpStcVbr(uint32_t w) { ShRn(w) = S().vbr; ShNext(); }
void ShOpStcSsr(uint32_t w) { ShRn(w) = S().ssr; ShNext(); }
void ShOpStcSpc(uint32_t w) { ShRn(w) = S().spc; ShNext(); }
void ShOpStcBank(uint32_t w) { ShRn(w) = Bank(w); ShNext(); }
void ShOpLdcSr(uint32_t w) { S().sr = ShRn(w) & kSrMask; ShNext(); }
void ShOpLdcGbr(uint32_t w) { S().gbr = ShRn(w); ShNext(); }
void ShOpLdcVbr(uint32_t w) { S().vbr = ShRn(w); ShNext(); }
void ShOpLdcSsr(uint32_t w) { S().ssr = ShRn(w) & kSsrMask; ShNext(); }
void ShOpLdcSpc(uint32_t w) { S().spc = ShRn(w); ShNext(); }
void ShOpLdcBank(uint32_t w) { Bank(w) = ShRn(w); ShNext(); }
void ShOpStsMach(uint32_t w) { ShRn(w) = S().mach; ShNext(); }
void ShOpStsMacl(uint32_t w) { ShRn(w) = S().macl; ShNext(); }
void ShOpStsPr(uint32_t w) { ShRn(w) = S().pr; ShNext(); }
void ShOpLdsMach(uint32_t w) { S().mach = ShRn(w); ShNext(); }
void ShOpLdsMacl(uint32_t w) { S().macl = ShRn(w); ShNext(); }
void ShOpLdsPr(uint32_t w) { S().pr = ShRn(w); ShNext(); }

// Pushes and pops.

void ShOpStcLSr(uint32_t w) { Push(w, S().sr); }
void ShOpStcLGbr(uint32_t w) { Push(w, S().gbr); }
void ShOpStcLVbr(uint32_t w) { Push(w, S().vbr); }
void ShOpStcLSsr(uint32_t w) { Push(w, S().ssr); }
void ShOpStcLSpc(uint32_t w) { Push(w, S().spc); }
void ShOpStcLBank(uint32_t w) { Push(w, Bank(w)); }
void ShOpStsLMach(uint32_t w) { Push(w, S().mach); }
void ShOpStsLMacl(uint32_t w) { Push(w, S().macl); }
void ShOpStsLPr(uint32_t w) { Push(w, S().pr); }
void ShOpLdcLSr(uint32_t w) { S().sr = Pop(w) & kSrMask; }
void ShOpLdcLGbr(uint32_t w) { S().gbr = Pop(w); }
void ShOpLdcLVbr(uint32_t w) { S().vbr = Pop(w); }
void ShOpLdcLSsr(uint32_t w) { S().ssr = Pop(w) & kSsrMask; }
void ShOpLdcLSpc(uint32_t w) { S().spc = Pop(w); }
void ShOpLdcLBank(uint32_t w) { Bank(w) = Pop(w); }
void ShOpLdsLMach(uint32_t w) { S().mach = Pop(w); }
void ShOpLdsLMacl(uint32_t w) { S().macl = Pop(w); }
void ShOpLdsLPr(uint32_t w) { S().pr = Pop(w); }

// Branches. Targets are handheld addresses; the run loop checks that they
// lie in the image when it fetches there.

namespace {

uint32_t Target8(uint32_t w) { return S().pc + 4 + ShSext8(w) * 2; }
uint32_t Target12(uint32_t w) { return S().pc + 4 + ShSext12(w) * 2; }

}  // namespace

void ShOpBt(uint32_t w) {
  if (ShGetT()) {
    S().pc = Target8(w);
  } else {
    ShNext();
  }
}
void ShOpBf(uint32_t w) {
  if (!ShGetT()) {
    S().pc = Target8(w);
  } else {
    ShNext();
  }
}
void ShOpBtS(uint32_t w) {
  if (ShGetT()) {
    ShDelayedBranch(Target8(w));
  } else {
    ShNext();
  }
}
void ShOpBfS(uint32_t w) {
  if (!ShGetT()) {
    ShDelayedBranch(Target8(w));
  } else {
    ShNext();
  }
}
void ShOpBra(uint32_t w) { ShDelayedBranch(Target12(w)); }
void ShOpBsr(uint32_t w) {
  const uint32_t target = Target12(w);
  Call();
  ShDelayedBranch(target);
}
void ShOpBraf(uint32_t w) { ShDelayedBranch(S().pc + 4 + ShRn(w)); }
void ShOpBsrf(uint32_t w) {
  const uint32_t target = S().pc + 4 + ShRn(w);
  Call();
  ShDelayedBranch(target);
}
// The image lives at its handheld address: a pointer into it is its target.
void ShOpJmp(uint32_t w) { ShDelayedBranch(ShRn(w)); }
void ShOpJsr(uint32_t w) {
  const uint32_t target = ShRn(w);
  Call();
  ShDelayedBranch(target);
}
void ShOpRts(uint32_t) {
  if (S().call_depth == 0) {
    S().halt = 1;
  } else {
    S().call_depth -= 1;
  }
  ShDelayedBranch(S().pr + 4);
}
