// The decimal routines' code image translated ahead of time to host code
// (bcd_image_host.cpp, written by tools/sh_translate.py), and the helpers its
// instructions are made of. Internal to the interpreter.
//
// The translated code keeps the registers in locals and runs each basic
// block as straight-line code; loads and stores go through the same
// accessors as the interpreter's, so results, faults and instruction counts
// are the interpreter's. Whatever it does not cover, it hands to the
// interpreter at that instruction (ShResumeRun).
#pragma once

#include <cstdint>
#include <cstring>

#include "numtext/sh_ops.h"

// Runs the routine at entry, with the state ShRunRoutine would have set up,
// when the installed image is the one the translation was made from and entry
// is one of its routines; false (nothing run) otherwise.
bool ShRunHostCode(uint32_t entry);

// Continues the current run in the interpreter from the state's PC, unless
// the run has already stopped.
void ShResumeRun();
// Runs that ShResumeRun took over (tests check that real arguments need none).
extern uint64_t gShHostHandovers;

// The translation is one large function; without this the compiler stops
// inlining the accessors into it.
#define SH_HOST_INLINE inline __attribute__((always_inline))

// The accessors below are the generated file's alone: it defines
// SH_HOST_IMAGE_SIZE, the size of the image it was made from, before including
// this header. ShRunHostCode runs only while that image is the installed one,
// so its tables are read from kBcdCodeImage with a constant bound instead of
// reloading the state's image fields after every byte store.
#ifdef SH_HOST_IMAGE_SIZE
#include "numtext/decimal_handheld.h"

namespace sh_host {

inline constexpr uint32_t kImageSize = SH_HOST_IMAGE_SIZE;

// Big-endian longs as one host load or store each.
SH_HOST_INLINE uint32_t Big32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}
SH_HOST_INLINE void PutBig32(uint8_t* p, uint32_t value) {
  value = __builtin_bswap32(value);
  std::memcpy(p, &value, 4);
}

inline uint32_t Sext8(uint32_t v) { return ShSext8(v); }
inline uint32_t Sext16(uint32_t v) { return ShSext16(v); }
SH_HOST_INLINE bool Faulted() { return gShState.fault.kind != ShFault::kNone; }

// The window that holds size bytes at address, with the offset into it, or
// null. The windows lie apart from the image, the RAM window and the BCD
// unit, so this is the general accessors' answer for them.
SH_HOST_INLINE uint8_t* InWindow(uint32_t address, uint32_t size, uint32_t* window) {
  const uint32_t off = address - kShWindowBase;
  if (off >= kShWindowCount * kShWindowStride) return nullptr;
  const uint32_t w = off / kShWindowStride;
  const uint32_t in = off % kShWindowStride;
  const ShWindowMapping& m = gShState.windows[w];
  if (m.start == nullptr || in >= m.length || size > m.length - in) return nullptr;
  *window = w;
  return m.start + in;
}

// The accessors: the interpreter's fast paths, the image's tables, the BCD
// unit's registers and the windows inline,
// anything else through the general ones with PC set to the instruction's,
// as a fault records it, and set f when the access faulted. f is a fresh
// local of each translated instruction, so the fast paths test nothing. Operand windows hold big-endian longs, the argument
// window host-order ones, and halfwords of both are host order.
SH_HOST_INLINE uint32_t LoadL(uint32_t address, int base, uint32_t pc, bool& f) {
  if (base == 15) {
    if (address < kShStackBytes) return gShState.stack[address / 4];
  } else if (const uint32_t at = address - kShImageBase; at <= kImageSize - 4) {
    return Big32(kBcdCodeImage + at);
  } else if (const uint32_t off = address - kShRamBase; off <= kShRamSize - 4) {
    return Big32(gShState.ram + off);
  } else if (const uint32_t reg = address - kShBcdBase; reg < kShBcdSize && (reg & 3) == 0) {
    return ShBcdUnitLoadLong(gShState.bcd, reg / 4);
  } else if (uint32_t w; const uint8_t* p = InWindow(address, 4, &w)) {
    if (w != kShArgumentWindow) return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
  gShState.pc = pc;
  const uint32_t v = ShReadLong(address, base);
  f = Faulted();
  return v;
}
SH_HOST_INLINE void StoreL(uint32_t address, uint32_t value, int base, uint32_t pc, bool& f) {
  if (base == 15) {
    if (address < kShStackBytes) {
      gShState.stack[address / 4] = value;
      return;
    }
  } else if (const uint32_t off = address - kShRamBase; off <= kShRamSize - 4) {
    PutBig32(gShState.ram + off, value);
    return;
  } else if (const uint32_t reg = address - kShBcdBase; reg < kShBcdSize && (reg & 3) == 0) {
    ShBcdUnitStoreLong(&gShState.bcd, reg / 4, value);
    return;
  } else if (uint32_t w; uint8_t* p = InWindow(address, 4, &w)) {
    if (w == kShArgumentWindow) value = ShSwap32(value);
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
    return;
  }
  gShState.pc = pc;
  ShWriteLong(address, value, base);
  f = Faulted();
}
SH_HOST_INLINE uint32_t ReadW(uint32_t address, int base, uint32_t pc, bool& f) {
  if (base != 15) {
    if (const uint32_t at = address - kShImageBase; at <= kImageSize - 2) {
      return (uint32_t{kBcdCodeImage[at]} << 8) | kBcdCodeImage[at + 1];
    }
    if (const uint32_t off = address - kShRamBase; off <= kShRamSize - 2) {
      return (uint32_t{gShState.ram[off]} << 8) | gShState.ram[off + 1];
    }
    if (uint32_t w; const uint8_t* p = InWindow(address, 2, &w)) return (uint32_t{p[1]} << 8) | p[0];
  }
  gShState.pc = pc;
  const uint32_t v = ShReadWord(address, base);
  f = Faulted();
  return v;
}
SH_HOST_INLINE void WriteW(uint32_t address, uint32_t value, int base, uint32_t pc, bool& f) {
  if (base != 15) {
    if (const uint32_t off = address - kShRamBase; off <= kShRamSize - 2) {
      gShState.ram[off] = static_cast<uint8_t>(value >> 8);
      gShState.ram[off + 1] = static_cast<uint8_t>(value);
      return;
    }
    if (uint32_t w; uint8_t* p = InWindow(address, 2, &w)) {
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
      return;
    }
  }
  gShState.pc = pc;
  ShWriteWord(address, value, base);
  f = Faulted();
}
// Byte forms: the indexed ones take the byte accessors, the others the
// direct path, as their handlers do. An operand window's indexed byte is its
// neighbour (see ShReadByte), left to the general accessor.
SH_HOST_INLINE uint32_t ReadByte(uint32_t address, int base, uint32_t pc, bool& f) {
  if (base != 15) {
    if (const uint32_t off = address - kShRamBase; off < kShRamSize) return gShState.ram[off];
    if (const uint32_t at = address - kShImageBase; at < kImageSize) return kBcdCodeImage[at];
    uint32_t w = 0;
    if (const uint8_t* p = InWindow(address, 1, &w); p && w == kShArgumentWindow) return p[0];
  }
  gShState.pc = pc;
  const uint32_t v = ShReadByte(address, base);
  f = Faulted();
  return v;
}
SH_HOST_INLINE void WriteByte(uint32_t address, uint32_t value, int base, uint32_t pc, bool& f) {
  if (base != 15) {
    if (const uint32_t off = address - kShRamBase; off < kShRamSize) {
      gShState.ram[off] = static_cast<uint8_t>(value);
      return;
    }
    uint32_t w = 0;
    if (uint8_t* p = InWindow(address, 1, &w); p && w == kShArgumentWindow) {
      p[0] = static_cast<uint8_t>(value);
      return;
    }
  }
  gShState.pc = pc;
  ShWriteByte(address, value, base);
  f = Faulted();
}
SH_HOST_INLINE uint32_t ReadB(uint32_t address, int base, uint32_t pc, bool& f) {
  if (base != 15) {
    if (const uint32_t off = address - kShRamBase; off < kShRamSize) return gShState.ram[off];
    if (const uint32_t at = address - kShImageBase; at < kImageSize) return kBcdCodeImage[at];
    if (uint32_t w; const uint8_t* p = InWindow(address, 1, &w)) return p[0];
  }
  gShState.pc = pc;
  const uint32_t v = ShReadDirect(address, 1, base);
  f = Faulted();
  return v;
}
SH_HOST_INLINE void WriteB(uint32_t address, uint32_t value, int base, uint32_t pc, bool& f) {
  if (base != 15) {
    if (const uint32_t off = address - kShRamBase; off < kShRamSize) {
      gShState.ram[off] = static_cast<uint8_t>(value);
      return;
    }
    if (uint32_t w; uint8_t* p = InWindow(address, 1, &w)) {
      p[0] = static_cast<uint8_t>(value);
      return;
    }
  }
  gShState.pc = pc;
  ShWriteDirect(address, value, 1, base);
  f = Faulted();
}

// Host memory behind the size bytes at address, when they lie wholly in the
// RAM window or, for a span only read, in the image; null anywhere else. The
// accessors reach exactly these bytes for every access inside the span.
SH_HOST_INLINE uint8_t* Span(uint32_t address, uint32_t size, bool read_only) {
  if (const uint32_t off = address - kShRamBase; size <= kShRamSize && off <= kShRamSize - size) {
    return gShState.ram + off;
  }
  if (const uint32_t at = address - kShImageBase; read_only && size <= kImageSize && at <= kImageSize - size) {
    return const_cast<uint8_t*>(kBcdCodeImage) + at;
  }
  return nullptr;
}

SH_HOST_INLINE bool CmpStr(uint32_t n, uint32_t m) {
  const uint32_t x = n ^ m;
  return (x & 0xFF000000u) == 0 || (x & 0x00FF0000u) == 0 || (x & 0x0000FF00u) == 0 || (x & 0xFFu) == 0;
}

// One step of the non-restoring division (see ShOpDiv1).
SH_HOST_INLINE void Div1(uint32_t& n, uint32_t divisor, uint32_t& sr, bool& t) {
  const bool old_q = (sr & kShSrQ) != 0;
  const bool m = (sr & kShSrM) != 0;
  bool q = (n >> 31) != 0;
  n = (n << 1) | (t ? 1 : 0);
  const uint32_t before = n;
  bool carry;
  if (old_q == m) {
    n -= divisor;
    carry = n > before;
  } else {
    n += divisor;
    carry = n < before;
  }
  q = q != carry;
  if (m) q = !q;
  sr = q ? (sr | kShSrQ) : (sr & ~kShSrQ);
  t = q == m;
}

SH_HOST_INLINE uint32_t Shad(uint32_t n, uint32_t count) {
  const uint32_t bits = count & 31;
  if (static_cast<int32_t>(count) >= 0) return n << bits;
  if (bits == 0) return static_cast<int32_t>(n) < 0 ? 0xFFFFFFFFu : 0;
  return static_cast<uint32_t>(static_cast<int32_t>(n) >> (32 - bits));
}
SH_HOST_INLINE uint32_t Shld(uint32_t n, uint32_t count) {
  const uint32_t bits = count & 31;
  if (static_cast<int32_t>(count) >= 0) return n << bits;
  if (bits == 0) return 0;
  return n >> (32 - bits);
}

// MAC.L @Rm+,@Rn+ (see ShOpMacL): Rn's operand first.
SH_HOST_INLINE void MacL(uint32_t& rn, uint32_t& rm, int n, int m, uint32_t& mach, uint32_t& macl, uint32_t sr,
                 uint32_t pc, bool& f) {
  bool g = false;
  const auto a = static_cast<int32_t>(LoadL(rn, n, pc, f));
  rn += 4;
  const auto b = static_cast<int32_t>(LoadL(rm, m, pc, g));
  f = f || g;
  rm += 4;
  const int64_t product = static_cast<int64_t>(a) * b;
  if ((sr & kShSrS) == 0) {
    const uint64_t sum = ((static_cast<uint64_t>(mach) << 32) | macl) + static_cast<uint64_t>(product);
    mach = static_cast<uint32_t>(sum >> 32);
    macl = static_cast<uint32_t>(sum);
    return;
  }
  constexpr int64_t kMax = (int64_t{1} << 47) - 1;
  constexpr int64_t kMin = -(int64_t{1} << 47);
  const int64_t acc = static_cast<int64_t>(static_cast<int16_t>(mach)) * (int64_t{1} << 32) + macl;
  int64_t sum = acc + product;
  if (sum > kMax) sum = kMax;
  if (sum < kMin) sum = kMin;
  const auto bits = static_cast<uint64_t>(sum);
  mach = (mach & 0xFFFF0000u) | static_cast<uint32_t>((bits >> 32) & 0xFFFF);
  macl = static_cast<uint32_t>(bits);
}

}  // namespace sh_host
#endif  // SH_HOST_IMAGE_SIZE
