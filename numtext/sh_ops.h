// Internal to the interpreter: the instruction handlers, the decode table's
// layout, and the helpers the handlers share with the run loop.
#pragma once

#include <array>
#include <cstdint>

#include "numtext/sh_interpreter.h"

// A handler runs one instruction word; it either adds 2 to PC or sets PC.
using ShHandler = void (*)(uint32_t word);

// Stops the run: records the first fault of the run and sets the halt flag.
void ShRaiseFault(ShFault kind, uint32_t address);

// Drops the installed image's decoding; the image setters call it, since a
// new image may reuse the old one's memory.
void ShForgetPredecoded();

// Runs the delay slot after PC, then continues at target. A delayed branch
// met inside a delay slot runs its own slot and then yields to the outer
// target; the chain is walked in a loop, so no code can deepen the host stack.
void ShDelayedBranch(uint32_t target);

// Fields of the instruction word.
inline uint32_t ShFieldN(uint32_t w) { return (w >> 8) & 15; }
inline uint32_t ShFieldM(uint32_t w) { return (w >> 4) & 15; }
inline uint32_t& ShRn(uint32_t w) { return gShState.r[ShFieldN(w)]; }
inline uint32_t& ShRm(uint32_t w) { return gShState.r[ShFieldM(w)]; }
inline uint32_t& ShR0() { return gShState.r[0]; }
// The base register of an access, as the loads and stores take it.
inline int ShBaseN(uint32_t w) { return static_cast<int>(ShFieldN(w)); }
inline int ShBaseM(uint32_t w) { return static_cast<int>(ShFieldM(w)); }
inline uint32_t ShDisp4(uint32_t w) { return w & 0xF; }
inline uint32_t ShDisp8(uint32_t w) { return w & 0xFF; }
inline uint32_t ShSext8(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v))); }
inline uint32_t ShSext16(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
inline uint32_t ShSext12(uint32_t v) { return (v & 0x800) ? (v | 0xFFFFF000u) : (v & 0xFFF); }

inline bool ShGetT() { return (gShState.sr & kShSrT) != 0; }
inline void ShSetT(bool t) { gShState.sr = t ? (gShState.sr | kShSrT) : (gShState.sr & ~kShSrT); }
inline void ShNext() { gShState.pc += 2; }

// The handlers' long loads and stores: the stack and the RAM window, where
// the decimal routines keep their work, inline; every other address through
// the general accessors, which also report faults.
inline uint32_t ShLoadLong(uint32_t address, int base) {
  if (base == 15) {
    if (address < kShStackBytes) return gShState.stack[address / 4];
  } else if (const uint32_t off = address - kShRamBase; off <= kShRamSize - 4) {
    const uint8_t* p = gShState.ram + off;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
  return ShReadLong(address, base);
}
inline void ShStoreLong(uint32_t address, uint32_t value, int base) {
  if (base == 15) {
    if (address < kShStackBytes) {
      gShState.stack[address / 4] = value;
      return;
    }
  } else if (const uint32_t off = address - kShRamBase; off <= kShRamSize - 4) {
    uint8_t* p = gShState.ram + off;
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
    return;
  }
  ShWriteLong(address, value, base);
}
// A literal inside the image, inline; outside it the general path faults.
inline uint32_t ShLoadImageLong(uint32_t address) {
  const ShState& s = gShState;
  if (const uint32_t off = address - kShImageBase; off < s.image_size && 4 <= s.image_size - off) {
    const uint8_t* p = s.image + off;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
  return ShLoadLiteral(address);
}

// Every handler, by family.
#define SH_HANDLERS(X)                                                                            \
  X(Skip)                                                                                         \
  /* register moves */                                                                            \
  X(Mov) X(MovImm) X(SwapB) X(SwapW) X(Xtrct) X(ExtsB) X(ExtsW) X(ExtuB) X(ExtuW)               \
  /* PC-relative */                                                                               \
  X(MovWPc) X(MovLPc) X(Mova)                                                                     \
  /* loads through a register */                                                                  \
  X(MovWLoad) X(MovLLoad) X(MovWLoadInc) X(MovLLoadInc) X(MovBLoadR0) X(MovWLoadR0)             \
  X(MovLLoadR0) X(MovLLoadDisp) X(MovWLoadDisp)                                                   \
  /* stores through a register */                                                                 \
  X(MovWStore) X(MovLStore) X(MovWStoreDec) X(MovLStoreDec) X(MovBStoreR0) X(MovWStoreR0)       \
  X(MovLStoreR0) X(MovLStoreDisp) X(MovWStoreDisp)                                                \
  /* byte loads and stores */                                                                     \
  X(MovBLoad) X(MovBLoadInc) X(MovBLoadDisp) X(MovBStore) X(MovBStoreDec) X(MovBStoreDisp)      \
  /* GBR-relative and test-and-set */                                                             \
  X(MovBStoreGbr) X(MovWStoreGbr) X(MovLStoreGbr) X(MovBLoadGbr) X(MovWLoadGbr) X(MovLLoadGbr)  \
  X(TstBGbr) X(AndBGbr) X(XorBGbr) X(OrBGbr) X(TasB)                                              \
  /* arithmetic */                                                                                \
  X(Add) X(AddImm) X(Addc) X(Addv) X(Sub) X(Subc) X(Subv) X(Neg) X(Negc) X(Dt) X(Div0s)         \
  X(Div0u) X(Div1)                                                                                \
  /* comparisons */                                                                               \
  X(CmpEq) X(CmpHs) X(CmpGe) X(CmpHi) X(CmpGt) X(CmpEqImm) X(CmpPz) X(CmpPl) X(CmpStr) X(Tst)  \
  X(TstImm)                                                                                       \
  /* logic */                                                                                     \
  X(And) X(Or) X(Xor) X(Not) X(AndImm) X(OrImm) X(XorImm)                                         \
  /* multiply */                                                                                  \
  X(MulL) X(MulsW) X(MuluW) X(DmulsL) X(DmuluL) X(MacL) X(MacW) X(Clrmac)                         \
  /* shifts and rotations */                                                                      \
  X(Shll) X(Shlr) X(Shar) X(Shll2) X(Shll8) X(Shll16) X(Shlr2) X(Shlr8) X(Shlr16) X(Rotl)       \
  X(Rotr) X(Rotcl) X(Rotcr) X(Shad) X(Shld)                                                       \
  /* flags */                                                                                     \
  X(Clrt) X(Sett) X(Clrs) X(Sets) X(Movt)                                                         \
  /* control register transfers */                                                                \
  X(StcSr) X(StcGbr) X(StcVbr) X(StcSsr) X(StcSpc) X(StcBank) X(LdcSr) X(LdcGbr) X(LdcVbr)      \
  X(LdcSsr) X(LdcSpc) X(LdcBank) X(StsMach) X(StsMacl) X(StsPr) X(LdsMach) X(LdsMacl) X(LdsPr)  \
  /* control register pushes and pops */                                                          \
  X(StcLSr) X(StcLGbr) X(StcLVbr) X(StcLSsr) X(StcLSpc) X(StcLBank) X(LdcLSr) X(LdcLGbr)        \
  X(LdcLVbr) X(LdcLSsr) X(LdcLSpc) X(LdcLBank) X(StsLMach) X(StsLMacl) X(StsLPr) X(LdsLMach)    \
  X(LdsLMacl) X(LdsLPr)                                                                           \
  /* branches */                                                                                  \
  X(Bt) X(Bf) X(BtS) X(BfS) X(Bra) X(Bsr) X(Braf) X(Bsrf) X(Jmp) X(Jsr) X(Rts)

#define SH_DECLARE_HANDLER(name) void ShOp##name(uint32_t word);
SH_HANDLERS(SH_DECLARE_HANDLER)
#undef SH_DECLARE_HANDLER

// Start of each sub-table of the handler table, in table order.
namespace sh_table {
inline constexpr uint32_t kG0Key0 = 0;     // 2
inline constexpr uint32_t kG0Key1 = 2;     // 2
inline constexpr uint32_t kG0Key2 = 4;     // 16, bits 7-4
inline constexpr uint32_t kG0Key3 = 20;    // 16, bits 7-4
inline constexpr uint32_t kG0Key4 = 36;    // 4, bits 1-0 (keys 4 to 7)
inline constexpr uint32_t kG0Key8 = 40;    // 4 x 16, bits 7-4 (keys 8 to 11)
inline constexpr uint32_t kG0Key12 = 104;  // 4, bits 1-0 (keys 12 to 15)
inline constexpr uint32_t kG1 = 108;       // 2
inline constexpr uint32_t kG2 = 110;       // 16, bits 3-0
inline constexpr uint32_t kG3 = 126;       // 16, bits 3-0
inline constexpr uint32_t kG4Key0 = 142;   // 12 x 16, bits 7-4 (keys 0 to 11)
inline constexpr uint32_t kG4Key12 = 334;  // 2
inline constexpr uint32_t kG4Key13 = 336;  // 2
inline constexpr uint32_t kG4Key14 = 338;  // 16, bits 7-4
inline constexpr uint32_t kG4Key15 = 354;  // 2
inline constexpr uint32_t kG5 = 356;       // 2
inline constexpr uint32_t kG6 = 358;       // 16, bits 3-0
inline constexpr uint32_t kG7 = 374;       // 2
inline constexpr uint32_t kG8 = 376;       // 16, bits 11-8
inline constexpr uint32_t kG9 = 392;       // 2
inline constexpr uint32_t kG10 = 394;      // 2
inline constexpr uint32_t kG11 = 396;      // 2
inline constexpr uint32_t kG12 = 398;      // 16, bits 11-8
inline constexpr uint32_t kG13 = 414;      // 2
inline constexpr uint32_t kG14 = 416;      // 2
inline constexpr uint32_t kG15 = 418;      // 2
static_assert(kG15 + 2 == kShHandlerCount);
}  // namespace sh_table

// The handler table itself.
extern const std::array<ShHandler, kShHandlerCount> kShHandlerTable;
