// Instruction handlers that move data: register moves, PC-relative loads,
// loads and stores through registers, byte and GBR-relative forms, TAS.B.
#include "numtext/sh_ops.h"

namespace {

ShState& S() { return gShState; }
uint32_t& R0() { return gShState.r[0]; }
int BaseN(uint32_t w) { return static_cast<int>(ShFieldN(w)); }
int BaseM(uint32_t w) { return static_cast<int>(ShFieldM(w)); }
// GBR is no general register: its forms never reach the stack.
constexpr int kGbrBase = -1;

}  // namespace

// Register moves.

void ShOpMov(uint32_t w) { ShRn(w) = ShRm(w); ShNext(); }
void ShOpMovImm(uint32_t w) { ShRn(w) = ShSext8(w); ShNext(); }
void ShOpSwapB(uint32_t w) {
  const uint32_t m = ShRm(w);
  ShRn(w) = (m & 0xFFFF0000u) | ((m & 0xFF) << 8) | ((m >> 8) & 0xFF);
  ShNext();
}
void ShOpSwapW(uint32_t w) {
  const uint32_t m = ShRm(w);
  ShRn(w) = (m >> 16) | (m << 16);
  ShNext();
}
void ShOpXtrct(uint32_t w) { ShRn(w) = (ShRm(w) << 16) | (ShRn(w) >> 16); ShNext(); }
void ShOpExtsB(uint32_t w) { ShRn(w) = ShSext8(ShRm(w)); ShNext(); }
void ShOpExtsW(uint32_t w) { ShRn(w) = ShSext16(ShRm(w)); ShNext(); }
void ShOpExtuB(uint32_t w) { ShRn(w) = ShRm(w) & 0xFF; ShNext(); }
void ShOpExtuW(uint32_t w) { ShRn(w) = ShRm(w) & 0xFFFF; ShNext(); }

// PC-relative loads. The delay slot sees PC at its own address, so these
// work the same there.

void ShOpMovWPc(uint32_t w) {
  const uint32_t address = S().pc + 4 + ShDisp8(w) * 2;
  const uint32_t offset = address - kShImageBase;
  if (static_cast<uint64_t>(offset) + 2 > S().image_size) {
    ShRaiseFault(ShFault::kUnmappedAccess, address);
    return;
  }
  ShRn(w) = ShSext16((static_cast<uint32_t>(S().image[offset]) << 8) | S().image[offset + 1]);
  ShNext();
}

void ShOpMovLPc(uint32_t w) {
  const uint32_t value = ShLoadLiteral((S().pc & ~3u) + 4 + ShDisp8(w) * 4);
  ShRn(w) = value;
  ShNext();
}

// The image is mapped at its handheld address, so the processor's PC-relative
// address is at once a handheld address (for JMP, JSR) and a host address
// (for loads through R0).
void ShOpMova(uint32_t w) {
  R0() = (S().pc & ~3u) + 4 + ShDisp8(w) * 4;
  ShNext();
}

// Loads through a register (accessor, base Rm).

void ShOpMovWLoad(uint32_t w) { ShRn(w) = ShSext16(ShReadWord(ShRm(w), BaseM(w))); ShNext(); }
void ShOpMovLLoad(uint32_t w) { ShRn(w) = ShReadLong(ShRm(w), BaseM(w)); ShNext(); }
void ShOpMovWLoadInc(uint32_t w) {
  const uint32_t value = ShSext16(ShReadWord(ShRm(w), BaseM(w)));
  if (ShFieldN(w) != ShFieldM(w)) ShRm(w) += 2;
  ShRn(w) = value;
  ShNext();
}
void ShOpMovLLoadInc(uint32_t w) {
  const uint32_t value = ShReadLong(ShRm(w), BaseM(w));
  if (ShFieldN(w) != ShFieldM(w)) ShRm(w) += 4;
  ShRn(w) = value;
  ShNext();
}
void ShOpMovBLoadR0(uint32_t w) { ShRn(w) = ShSext8(ShReadByte(R0() + ShRm(w), BaseM(w))); ShNext(); }
void ShOpMovWLoadR0(uint32_t w) { ShRn(w) = ShSext16(ShReadWord(R0() + ShRm(w), BaseM(w))); ShNext(); }
void ShOpMovLLoadR0(uint32_t w) { ShRn(w) = ShReadLong(R0() + ShRm(w), BaseM(w)); ShNext(); }
void ShOpMovLLoadDisp(uint32_t w) {
  ShRn(w) = ShReadLong(ShRm(w) + ShDisp4(w) * 4, BaseM(w));
  ShNext();
}
void ShOpMovWLoadDisp(uint32_t w) {
  R0() = ShSext16(ShReadWord(ShRm(w) + ShDisp4(w) * 2, BaseM(w)));
  ShNext();
}

// Stores through a register (accessor, base Rn). A pre-decrement stores
// Rm's value as it was, then lowers Rn.

void ShOpMovWStore(uint32_t w) { ShWriteWord(ShRn(w), ShRm(w), BaseN(w)); ShNext(); }
void ShOpMovLStore(uint32_t w) { ShWriteLong(ShRn(w), ShRm(w), BaseN(w)); ShNext(); }
void ShOpMovWStoreDec(uint32_t w) {
  ShWriteWord(ShRn(w) - 2, ShRm(w), BaseN(w));
  ShRn(w) -= 2;
  ShNext();
}
void ShOpMovLStoreDec(uint32_t w) {
  ShWriteLong(ShRn(w) - 4, ShRm(w), BaseN(w));
  ShRn(w) -= 4;
  ShNext();
}
void ShOpMovBStoreR0(uint32_t w) { ShWriteByte(R0() + ShRn(w), ShRm(w), BaseN(w)); ShNext(); }
void ShOpMovWStoreR0(uint32_t w) { ShWriteWord(R0() + ShRn(w), ShRm(w), BaseN(w)); ShNext(); }
void ShOpMovLStoreR0(uint32_t w) { ShWriteLong(R0() + ShRn(w), ShRm(w), BaseN(w)); ShNext(); }
void ShOpMovLStoreDisp(uint32_t w) {
  ShWriteLong(ShRn(w) + ShDisp4(w) * 4, ShRm(w), BaseN(w));
  ShNext();
}
// MOV.W R0,@(d,Rn): the register sits in bits 7-4.
void ShOpMovWStoreDisp(uint32_t w) {
  ShWriteWord(ShRm(w) + ShDisp4(w) * 2, R0(), BaseM(w));
  ShNext();
}

// Byte loads and stores take the direct path.

void ShOpMovBLoad(uint32_t w) { ShRn(w) = ShSext8(ShReadDirect(ShRm(w), 1, BaseM(w))); ShNext(); }
void ShOpMovBLoadInc(uint32_t w) {
  const uint32_t value = ShSext8(ShReadDirect(ShRm(w), 1, BaseM(w)));
  if (ShFieldN(w) != ShFieldM(w)) ShRm(w) += 1;
  ShRn(w) = value;
  ShNext();
}
void ShOpMovBLoadDisp(uint32_t w) {
  R0() = ShSext8(ShReadDirect(ShRm(w) + ShDisp4(w), 1, BaseM(w)));
  ShNext();
}
void ShOpMovBStore(uint32_t w) { ShWriteDirect(ShRn(w), ShRm(w), 1, BaseN(w)); ShNext(); }
void ShOpMovBStoreDec(uint32_t w) {
  ShWriteDirect(ShRn(w) - 1, ShRm(w), 1, BaseN(w));
  ShRn(w) -= 1;
  ShNext();
}
// MOV.B R0,@(d,Rn): the register sits in bits 7-4.
void ShOpMovBStoreDisp(uint32_t w) {
  ShWriteDirect(ShRm(w) + ShDisp4(w), R0(), 1, BaseM(w));
  ShNext();
}

// GBR-relative forms (direct).

void ShOpMovBStoreGbr(uint32_t w) { ShWriteDirect(S().gbr + ShDisp8(w), R0(), 1, kGbrBase); ShNext(); }
void ShOpMovWStoreGbr(uint32_t w) { ShWriteDirect(S().gbr + ShDisp8(w) * 2, R0(), 2, kGbrBase); ShNext(); }
void ShOpMovLStoreGbr(uint32_t w) { ShWriteDirect(S().gbr + ShDisp8(w) * 4, R0(), 4, kGbrBase); ShNext(); }
void ShOpMovBLoadGbr(uint32_t w) { R0() = ShSext8(ShReadDirect(S().gbr + ShDisp8(w), 1, kGbrBase)); ShNext(); }
void ShOpMovWLoadGbr(uint32_t w) {
  R0() = ShSext16(ShReadDirect(S().gbr + ShDisp8(w) * 2, 2, kGbrBase));
  ShNext();
}
void ShOpMovLLoadGbr(uint32_t w) { R0() = ShReadDirect(S().gbr + ShDisp8(w) * 4, 4, kGbrBase); ShNext(); }

void ShOpTstBGbr(uint32_t w) {
  ShSetT((ShReadDirect(S().gbr + R0(), 1, kGbrBase) & ShDisp8(w)) == 0);
  ShNext();
}

namespace {

template <typename Op>
void ModifyGbrByte(uint32_t w, Op op) {
  const uint32_t address = S().gbr + R0();
  const uint32_t value = ShReadDirect(address, 1, kGbrBase);
  if (S().fault.kind == ShFault::kNone) ShWriteDirect(address, op(value, ShDisp8(w)), 1, kGbrBase);
  ShNext();
}

}  // namespace

void ShOpAndBGbr(uint32_t w) { ModifyGbrByte(w, [](uint32_t v, uint32_t i) { return v & i; }); }
void ShOpXorBGbr(uint32_t w) { ModifyGbrByte(w, [](uint32_t v, uint32_t i) { return v ^ i; }); }
void ShOpOrBGbr(uint32_t w) { ModifyGbrByte(w, [](uint32_t v, uint32_t i) { return v | i; }); }

void ShOpTasB(uint32_t w) {
  const uint32_t value = ShReadDirect(ShRn(w), 1, BaseN(w));
  if (S().fault.kind == ShFault::kNone) {
    ShSetT(value == 0);
    ShWriteDirect(ShRn(w), value | 0x80, 1, BaseN(w));
  }
  ShNext();
}
