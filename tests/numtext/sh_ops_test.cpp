// The instruction handlers, family by family: each case runs hand-encoded
// words (followed by RTS; NOP) from given registers and checks the result.
#include <cstring>
#include <utility>
#include <vector>

#include "numtext/sh_test_support.h"

namespace { inline namespace TLX_UNITY_ID {

using sh_test::kNop;
using sh_test::kRts;
using sh_test::ShTest;

// Register numbers beyond R0-R15 for the cases.
enum : int {
  // Numbering continues where the general registers stop, so one int names a register in a case: 2
  // is R2, kSR is 16, kPR is 23.
  kSR = 16, kMACH, kMACL, kGBR, kVBR, kSSR, kSPC, kPR,
  // Must stay last, since Loc takes each number from here up as a bank index: kBank0 + 3 is 27 and
  // selects r_bank[3].
  kBank0,  // kBank0 + i is Ri_BANK
};

// Returns a reference into gShState, so RunCases uses the same lookup to set inputs before a run
// and to read results after it. The number is not range-checked; a case has to keep to 0-15, the
// enumerators and kBank0 + i within the bank.
uint32_t& Loc(int i) {
  ShState& s = gShState;
  switch (i) {
    case kSR: return s.sr;
    case kMACH: return s.mach;
    case kMACL: return s.macl;
    case kGBR: return s.gbr;
    case kVBR: return s.vbr;
    case kSSR: return s.ssr;
    case kSPC: return s.spc;
    case kPR: return s.pr;
    default: return i >= kBank0 ? s.r_bank[i - kBank0] : s.r[i];
  }
}

// Inputs assign the whole register, so {kSR, T1} starts a case with T set and every other SR bit
// clear.
constexpr uint32_t T1 = kShSrT;
// Offset n in the RAM window is kRam + n for a register and ram[n] in the state. The base is
// 0x80302000, which is why a case below that stores kRam + 8 expects the bytes 80 30 20 08.
constexpr uint32_t kRam = kShRamBase;

// One run and its expectations. Registers are (number, value) pairs, and a register missing from
// the out list is not checked, so a case that must prove a register unchanged has to list it.
struct Case {
  const char* name;
  std::vector<uint16_t> code;
  std::vector<std::pair<int, uint32_t>> in;
  std::vector<std::pair<int, uint32_t>> out;
  // The cases fill the members by position, so one that needs RAM bytes but does not check T has
  // to write -1 here first. Cases that list kSR in the out list compare the full register instead.
  int t = -1;                       // expected T, -1 when not checked
  std::vector<uint8_t> ram_in = {};   // RAM window bytes from offset 0
  // Compared from offset 0 for as many bytes as are listed. Leading zeros in a list therefore
  // check that a store left the bytes before its target alone, while bytes past the list go
  // unchecked.
  std::vector<uint8_t> ram_out = {};  // expected RAM window bytes from offset 0
};

// Runs each case from a fresh reset: inputs, RAM bytes, code image, run, then the checks. The
// order matters, because a reset after the inputs would discard them.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShReset();
    for (const auto& [reg, value] : c.in) Loc(reg) = value;
    // The guard keeps memcpy from being handed the null pointer that data() may return for an
    // empty vector.
    if (!c.ram_in.empty()) std::memcpy(gShState.ram, c.ram_in.data(), c.ram_in.size());
    std::vector<uint8_t> code;
    // The image is big-endian, so the high byte goes first: 0x6213 becomes 62 13. Literal words
    // placed in a case's code are laid out the same way.
    for (uint16_t w : c.code) {
      code.push_back(static_cast<uint8_t>(w >> 8));
      code.push_back(static_cast<uint8_t>(w));
    }
    // The NOP fills the delay slot of the closing RTS. A case with literals after its code carries
    // its own RTS and NOP ahead of them, so that the data is never executed.
    for (uint16_t w : {kRts, kNop}) {
      code.push_back(static_cast<uint8_t>(w >> 8));
      code.push_back(static_cast<uint8_t>(w));
    }
    // A failed ASSERT returns from RunCases and skips the remaining cases, since running without
    // the case's own image would test nothing.
    ASSERT_TRUE(ShSetCodeImage(code));
    ShRunRoutine(kShImageBase);
    EXPECT_EQ(ShLastFault().kind, ShFault::kNone) << ShFaultText(ShLastFault().kind);
    for (const auto& [reg, value] : c.out) {
      EXPECT_EQ(Loc(reg), value) << "register " << reg << std::hex << " is 0x" << Loc(reg) << ", want 0x" << value;
    }
    // Compares T alone, so a case can check it without stating the other SR bits.
    if (c.t >= 0) {
      EXPECT_EQ((gShState.sr & kShSrT) != 0, c.t == 1);
    }
    for (size_t i = 0; i < c.ram_out.size(); ++i) EXPECT_EQ(gShState.ram[i], c.ram_out[i]) << "RAM byte " << i;
  }
}

// In these encodings R1 is the source and R2 the destination. MOV # sign-extends its byte, so FF
// gives 0xFFFFFFFF and 7F gives 127. XTRCT takes the middle of the pair R1:R2: the low half of R1,
// 0x3344, goes on top and the high half of R2, 0x5566, below it.
TEST(ShOps, RegisterMoves) {
  RunCases({
      {"MOV", {0x6213}, {{1, 0xDEADBEEF}}, {{2, 0xDEADBEEF}}},
      {"MOV #-1", {0xE3FF}, {}, {{3, 0xFFFFFFFF}}},
      {"MOV #127", {0xE37F}, {}, {{3, 127}}},
      {"SWAP.B", {0x6218}, {{1, 0x11223344}}, {{2, 0x11224433}}},
      {"SWAP.W", {0x6219}, {{1, 0x11223344}}, {{2, 0x33441122}}},
      {"XTRCT", {0x221D}, {{1, 0x11223344}, {2, 0x55667788}}, {{2, 0x33445566}}},
      {"EXTS.B", {0x621E}, {{1, 0x1280}}, {{2, 0xFFFFFF80}}},
      {"EXTS.W", {0x621F}, {{1, 0x18000}}, {{2, 0xFFFF8000}}},
      {"EXTU.B", {0x621C}, {{1, 0xFFFFFF80}}, {{2, 0x80}}},
      {"EXTU.W", {0x621D}, {{1, 0xFFFFFF80}}, {{2, 0xFF80}}},
  });
}

// The carry forms read T as well as write it: 1 + 1 with T set gives 3 and leaves T clear, while
// 0xFFFFFFFF + 0 with T set wraps to 0 and sets T again. ADDV and SUBV set T on signed overflow
// instead, so -1 + 0x80000000 wraps to 0x7FFFFFFF with T set.
TEST(ShOps, Arithmetic) {
  // DIV0S puts the sign of R2 in Q, the sign of R1 in M, and in T whether they differ. With R1 = 0
  // and R2 = 0x80000000 that is Q and T; with both negative it is Q and M. DIV0U clears those
  // three flags and must leave S, hence the full SR comparison.
  RunCases({
      {"ADD", {0x321C}, {{1, 5}, {2, 7}}, {{2, 12}}},
      {"ADD #-2", {0x72FE}, {{2, 7}}, {{2, 5}}},
      {"ADDC carries out", {0x321E}, {{1, 1}, {2, 0xFFFFFFFF}}, {{2, 0}}, 1},
      {"ADDC adds T", {0x321E}, {{1, 0}, {2, 0xFFFFFFFF}, {kSR, T1}}, {{2, 0}}, 1},
      {"ADDC no carry", {0x321E}, {{1, 1}, {2, 1}, {kSR, T1}}, {{2, 3}}, 0},
      {"ADDV overflows", {0x321F}, {{1, 1}, {2, 0x7FFFFFFF}}, {{2, 0x80000000}}, 1},
      {"ADDV in range", {0x321F}, {{1, 0xFFFFFFFF}, {2, 0x80000000}}, {{2, 0x7FFFFFFF}}, 1},
      {"ADDV small", {0x321F}, {{1, 1}, {2, 1}}, {{2, 2}}, 0},
      {"SUB", {0x3218}, {{1, 5}, {2, 7}}, {{2, 2}}},
      {"SUBC borrows", {0x321A}, {{1, 1}, {2, 0}}, {{2, 0xFFFFFFFF}}, 1},
      {"SUBC subtracts T", {0x321A}, {{1, 0}, {2, 0}, {kSR, T1}}, {{2, 0xFFFFFFFF}}, 1},
      {"SUBC no borrow", {0x321A}, {{1, 1}, {2, 5}, {kSR, T1}}, {{2, 3}}, 0},
      {"SUBV overflows", {0x321B}, {{1, 1}, {2, 0x80000000}}, {{2, 0x7FFFFFFF}}, 1},
      {"SUBV in range", {0x321B}, {{1, 1}, {2, 0}}, {{2, 0xFFFFFFFF}}, 0},
      {"NEG", {0x621B}, {{1, 5}}, {{2, 0xFFFFFFFB}}},
      {"NEGC zero", {0x621A}, {{1, 0}}, {{2, 0}}, 0},
      {"NEGC one", {0x621A}, {{1, 1}}, {{2, 0xFFFFFFFF}}, 1},
      {"NEGC zero with T", {0x621A}, {{1, 0}, {kSR, T1}}, {{2, 0xFFFFFFFF}}, 1},
      {"DT to zero", {0x4210}, {{2, 1}}, {{2, 0}}, 1},
      {"DT from zero", {0x4210}, {{2, 0}}, {{2, 0xFFFFFFFF}}, 0},
      {"DIV0S", {0x2217}, {{1, 0}, {2, 0x80000000}}, {{kSR, kShSrT | kShSrQ}}},
      {"DIV0S same signs", {0x2217}, {{1, 0x80000000}, {2, 0x80000000}}, {{kSR, kShSrQ | kShSrM}}},
      {"DIV0U", {0x0019}, {{kSR, kShSrT | kShSrQ | kShSrM | kShSrS}}, {{kSR, kShSrS}}},
  });
}

// The comparison reads as R2 against R1. CMP/STR sets T when a byte matches at the same position,
// as 0x22 does in 0x55223366 and 0x11223344. TST sets T when the AND is zero, so 1 and 2 give T =
// 1.
TEST(ShOps, Comparisons) {
  // The pair separates unsigned from signed compares: 0xFFFFFFFF is above 1 for HS and HI, but is
  // -1 and below 1 for GE and GT.
  const std::pair<int, uint32_t> big = {2, 0xFFFFFFFF}, one = {1, 1};
  RunCases({
      {"CMP/EQ", {0x3210}, {{1, 9}, {2, 9}}, {}, 1},
      {"CMP/HS", {0x3212}, {big, one}, {}, 1},
      {"CMP/HS equal", {0x3212}, {{1, 4}, {2, 4}}, {}, 1},
      {"CMP/GE", {0x3213}, {big, one}, {}, 0},
      {"CMP/HI", {0x3216}, {big, one}, {}, 1},
      {"CMP/HI equal", {0x3216}, {{1, 4}, {2, 4}}, {}, 0},
      {"CMP/GT", {0x3217}, {big, one}, {}, 0},
      {"CMP/GT signed", {0x3217}, {{1, 0xFFFFFFFF}, {2, 0}}, {}, 1},
      {"CMP/EQ #-1", {0x88FF}, {{0, 0xFFFFFFFF}}, {}, 1},
      {"CMP/PZ", {0x4211}, {{2, 0}}, {}, 1},
      {"CMP/PZ negative", {0x4211}, {{2, 0x80000000}}, {}, 0},
      {"CMP/PL", {0x4215}, {{2, 0}}, {}, 0},
      {"CMP/STR match", {0x221C}, {{1, 0x55223366}, {2, 0x11223344}}, {}, 1},
      {"CMP/STR none", {0x221C}, {{1, 0x55667788}, {2, 0x11223344}}, {}, 0},
      {"TST", {0x2218}, {{1, 1}, {2, 2}}, {}, 1},
      {"TST #1", {0xC801}, {{0, 3}}, {}, 0},
  });
}

// The immediate forms work on R0 and zero-extend their byte. AND #0x0F therefore clears the upper
// 24 bits, and XOR #0xFF flips just the low byte, giving 0xFFFFFF00.
TEST(ShOps, Logic) {
  RunCases({
      {"AND", {0x2219}, {{1, 0xFF00FF00}, {2, 0x0FF00FF0}}, {{2, 0x0F000F00}}},
      {"OR", {0x221B}, {{1, 0xFF00FF00}, {2, 0x0FF00FF0}}, {{2, 0xFFF0FFF0}}},
      {"XOR", {0x221A}, {{1, 0xFF00FF00}, {2, 0x0FF00FF0}}, {{2, 0xF0F0F0F0}}},
      {"NOT", {0x6217}, {{1, 0xFF00FF00}}, {{2, 0x00FF00FF}}},
      {"AND #", {0xC90F}, {{0, 0xFFFFFFFF}}, {{0, 0x0F}}},
      {"OR #", {0xCB80}, {{0, 1}}, {{0, 0x81}}},
      {"XOR # (zero-extended)", {0xCAFF}, {{0, 0xFFFFFFFF}}, {{0, 0xFFFFFF00}}},
  });
}

// The word forms use just the low halves: 0x1FFFF counts as 0xFFFF, which is -1 for MULS.W (times
// 2 is 0xFFFFFFFE) and 65535 for MULU.W (0x1FFFE). MUL.L keeps the low 32 bits of 0x100010000. The
// DMUL forms put the upper 32 bits in MACH.
TEST(ShOps, Multiply) {
  RunCases({
      {"MUL.L", {0x0217}, {{1, 0x10000}, {2, 0x10001}}, {{kMACL, 0x10000}}},
      {"MULS.W", {0x221F}, {{1, 0x1FFFF}, {2, 2}}, {{kMACL, 0xFFFFFFFE}}},
      {"MULU.W", {0x221E}, {{1, 0x1FFFF}, {2, 2}}, {{kMACL, 0x1FFFE}}},
      {"DMULS.L", {0x321D}, {{1, 0xFFFFFFFF}, {2, 2}}, {{kMACH, 0xFFFFFFFF}, {kMACL, 0xFFFFFFFE}}},
      {"DMULU.L", {0x3215}, {{1, 0xFFFFFFFF}, {2, 2}}, {{kMACH, 1}, {kMACL, 0xFFFFFFFE}}},
      {"CLRMAC", {0x0028}, {{kMACH, 5}, {kMACL, 6}}, {{kMACH, 0}, {kMACL, 0}}},
  });
}

// MAC.L @R1+,@R2+ and MAC.W @R1+,@R2+ over operands in the RAM window:
// R2 points at offset 8, R1 at offset 0.
TEST(ShOps, MultiplyAccumulate) {
  // 0x7FFFFFFF at offsets 0 and 8, with a gap between. The product is 0x3FFFFFFF00000001, so
  // starting from MACL = 1 the sum ends in 2.
  const std::vector<uint8_t> max_pair = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF};
  // 0x7FFFFFFF times 0x80000000 is a negative product far below the 48-bit minimum, which forces
  // the lower limit when S is set.
  const std::vector<uint8_t> min_max = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x00, 0x00, 0x00};
  // 0x7FFF times -0x8000 is 0xC0008000 as a signed 32-bit value. Added to MACL = 0xFFFFFFFF over
  // 64 bits, it gives MACL = 0xC0007FFF, and the carry brings the sign-extended upper half back to
  // MACH = 0.
  const std::vector<uint8_t> words = {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0x80, 0x00};
  const std::pair<int, uint32_t> r1 = {1, kRam}, r2 = {2, kRam + 8};
  // With S set, MAC.L saturates at 48 bits and keeps the upper half of MACH: 0xABCD0000 becomes
  // 0xABCD7FFF. In the unsaturated case -1 + 0x7FFFFFFF is 0x7FFFFFFE, whose upper 16 bits are
  // zero, so MACH reads 0xFFFF0000. MAC.W with S saturates MACL alone, which is why MACH = 7 has
  // to survive.
  RunCases({
      {"MAC.L", {0x021F}, {r1, r2, {kMACH, 0}, {kMACL, 1}},
       {{kMACH, 0x3FFFFFFF}, {kMACL, 2}, {1, kRam + 4}, {2, kRam + 12}}, -1, max_pair},
      {"MAC.L saturates up with S", {0x021F}, {r1, r2, {kSR, kShSrS}, {kMACH, 0xABCD0000}},
       {{kMACH, 0xABCD7FFF}, {kMACL, 0xFFFFFFFF}, {kSR, kShSrS}}, -1, max_pair},
      {"MAC.L saturates down with S", {0x021F}, {r1, r2, {kSR, kShSrS}},
       {{kMACH, 0x00008000}, {kMACL, 0}}, -1, min_max},
      {"MAC.L inside 48 bits with S", {0x021F}, {r1, r2, {kSR, kShSrS}, {kMACH, 0xFFFFFFFF}, {kMACL, 0xFFFFFFFF}},
       {{kMACH, 0xFFFF0000}, {kMACL, 0x7FFFFFFE}}, -1,
       {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"MAC.W", {0x421F}, {r1, r2, {kMACL, 0xFFFFFFFF}},
       {{kMACH, 0}, {kMACL, 0xC0007FFF}, {1, kRam + 2}, {2, kRam + 10}}, -1, words},
      {"MAC.W saturates down with S", {0x421F}, {r1, r2, {kSR, kShSrS}, {kMACH, 7}, {kMACL, 0x80000000}},
       {{kMACH, 7}, {kMACL, 0x80000000}}, -1, words},
      {"MAC.W saturates up with S", {0x421F}, {r1, r2, {kSR, kShSrS}, {kMACL, 0x7FFFFFFF}},
       {{kMACL, 0x7FFFFFFF}}, -1, {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF}},
  });
}

// For SHAD and SHLD the sign of R1 picks the direction and its low five bits the distance. 33
// therefore shifts left by 1, and -1 shifts right by 1. -32 has zero low bits yet means a full
// right shift: SHAD leaves copies of the sign bit, SHLD leaves zero.
TEST(ShOps, ShiftsAndRotations) {
  // Both end bits are set, so a one-bit shift in either direction moves a 1 into T, and a rotation
  // (ROTL gives 3) differs from a plain shift (SHLL gives 2).
  const std::pair<int, uint32_t> x = {2, 0x80000001};
  RunCases({
      {"SHLL", {0x4200}, {x}, {{2, 2}}, 1},
      {"SHAL", {0x4220}, {x}, {{2, 2}}, 1},
      {"SHLR", {0x4201}, {x}, {{2, 0x40000000}}, 1},
      {"SHAR", {0x4221}, {x}, {{2, 0xC0000000}}, 1},
      {"SHLL2", {0x4208}, {x}, {{2, 4}}},
      {"SHLL8", {0x4218}, {x}, {{2, 0x100}}},
      {"SHLL16", {0x4228}, {x}, {{2, 0x10000}}},
      {"SHLR2", {0x4209}, {x}, {{2, 0x20000000}}},
      {"SHLR8", {0x4219}, {x}, {{2, 0x00800000}}},
      {"SHLR16", {0x4229}, {x}, {{2, 0x00008000}}},
      {"ROTL", {0x4204}, {x}, {{2, 3}}, 1},
      {"ROTR", {0x4205}, {x}, {{2, 0xC0000000}}, 1},
      {"ROTCL", {0x4224}, {x}, {{2, 2}}, 1},
      {"ROTCR", {0x4225}, {{2, 2}, {kSR, T1}}, {{2, 0x80000001}}, 0},
      {"SHAD left", {0x421C}, {{1, 4}, {2, 1}}, {{2, 16}}},
      {"SHAD right by 1", {0x421C}, {{1, 0xFFFFFFFF}, {2, 0x80000000}}, {{2, 0xC0000000}}},
      {"SHAD -32 negative", {0x421C}, {{1, 0xFFFFFFE0}, {2, 0x80000000}}, {{2, 0xFFFFFFFF}}},
      {"SHAD -32 positive", {0x421C}, {{1, 0xFFFFFFE0}, {2, 5}}, {{2, 0}}},
      {"SHAD left by low bits only", {0x421C}, {{1, 33}, {2, 1}}, {{2, 2}}},
      {"SHLD right by 1", {0x421D}, {{1, 0xFFFFFFFF}, {2, 0x80000000}}, {{2, 0x40000000}}},
      {"SHLD -32", {0x421D}, {{1, 0xFFFFFFE0}, {2, 0x80000000}}, {{2, 0}}},
      {"SHLD left 31", {0x421D}, {{1, 31}, {2, 1}}, {{2, 0x80000000}}},
  });
}

// R2 starts at 7 in the CLRT case so that MOVT has to write the 0. CLRS starts with T set as well,
// to show that it clears S and nothing else.
TEST(ShOps, Flags) {
  RunCases({
      {"MOVT after SETT", {0x0018, 0x0229}, {}, {{2, 1}}, 1},
      {"MOVT after CLRT", {0x0018, 0x0008, 0x0229}, {{2, 7}}, {{2, 0}}, 0},
      {"SETS", {0x0058}, {}, {{kSR, kShSrS}}},
      {"CLRS", {0x0048}, {{kSR, kShSrS | T1}}, {{kSR, T1}}},
  });
}

// LDC filters what it writes: all ones read back as 0x0FFF0FFF from SR and 0x700003F3 from SSR.
// LDC R5_BANK must also leave the active R5 at 0. LDS PR leaves 0x44 in PR just before the closing
// RTS, and the run must still end without a fault.
TEST(ShOps, ControlRegisterTransfers) {
  RunCases({
      {"STC SR", {0x0202}, {{kSR, T1 | kShSrM}}, {{2, T1 | kShSrM}}},
      {"STC GBR, VBR, SSR, SPC", {0x0212, 0x0322, 0x0432, 0x0542},
       {{kGBR, 1}, {kVBR, 2}, {kSSR, 3}, {kSPC, 4}}, {{2, 1}, {3, 2}, {4, 3}, {5, 4}}},
      {"STC R3_BANK", {0x02B2}, {{kBank0 + 3, 0x33}}, {{2, 0x33}}},
      {"LDC SR masks T and S", {0x410E}, {{1, 0xFFFFFFFF}}, {{kSR, 0x0FFF0FFF}}, 0},
      {"LDC GBR, VBR, SPC", {0x411E, 0x412E, 0x414E}, {{1, 0x12345678}},
       {{kGBR, 0x12345678}, {kVBR, 0x12345678}, {kSPC, 0x12345678}}},
      {"LDC SSR masks", {0x413E}, {{1, 0xFFFFFFFF}}, {{kSSR, 0x700003F3}}},
      {"LDC R5_BANK", {0x41DE}, {{1, 0x55}}, {{kBank0 + 5, 0x55}, {5, 0}}},
      {"STS MACH, MACL, PR", {0x020A, 0x031A, 0x042A}, {{kMACH, 1}, {kMACL, 2}, {kPR, 3}},
       {{2, 1}, {3, 2}, {4, 3}}},
      {"LDS MACH, MACL", {0x410A, 0x421A}, {{1, 7}, {2, 8}}, {{kMACH, 7}, {kMACL, 8}}},
      {"LDS PR", {0x412A}, {{1, 0x44}}, {{kPR, 0x44}}},
  });
}

// Each pair pushes one register and pops into another, with a different value per case, so the
// result cannot come from the register's own old contents. The pops into SR and SSR apply the same
// masks as the register forms of LDC.
TEST(ShOps, ControlRegisterPushesAndPops) {
  // No case sets R15, so they rely on a run starting with it at kShStackStart. A balanced push and
  // pop must bring it back there; the last case pushes without popping and expects it 4 lower.
  const std::pair<int, uint32_t> top = {15, kShStackStart};
  RunCases({
      {"STS.L MACH / LDS.L MACL", {0x4F02, 0x4F16}, {{kMACH, 0xA1}}, {{kMACL, 0xA1}, top}},
      {"STS.L MACL / LDS.L MACH", {0x4F12, 0x4F06}, {{kMACL, 0xA2}}, {{kMACH, 0xA2}, top}},
      {"STS.L PR / LDS.L PR", {0x4F22, 0xE0FF, 0x4F26}, {{kPR, 0xA3}}, {{kPR, 0xA3}, top}},
      {"STC.L GBR / LDC.L VBR", {0x4F13, 0x4F27}, {{kGBR, 0xA4}}, {{kVBR, 0xA4}, top}},
      {"STC.L SSR / LDC.L SPC", {0x4F33, 0x4F47}, {{kSSR, 0xA5}}, {{kSPC, 0xA5}, top}},
      {"STC.L SPC / LDC.L SSR masks", {0x4F43, 0x4F37}, {{kSPC, 0xFFFFFFFF}}, {{kSSR, 0x700003F3}, top}},
      {"STC.L VBR / LDC.L SR masks", {0x4F23, 0x4F07}, {{kVBR, 0xFFFFFFFF}}, {{kSR, 0x0FFF0FFF}, top}},
      {"STC.L SR / LDC.L GBR", {0x4F03, 0x4F17}, {{kSR, T1}}, {{kGBR, T1}, top}},
      {"STC.L R2_BANK / LDC.L R6_BANK", {0x4FA3, 0x4FE7}, {{kBank0 + 2, 0xA6}}, {{kBank0 + 6, 0xA6}, top}},
      {"push lowers Rn first", {0x4F12, 0x62F2}, {{kMACL, 0xA7}}, {{2, 0xA7}, {15, kShStackStart - 4}}},
  });
}

// Byte and word loads sign-extend, and displacements scale by operand size: disp 1 is offset 2 for
// a word and 4 for a long. When a post-increment load targets its own address register, the loaded
// value wins. PC-relative longs round the base down to a multiple of 4: from offset 2, (2 + 4)
// rounds to 4, plus 4 reads the literal at offset 8.
TEST(ShOps, LoadsThroughRegisters) {
  // The first byte has its top bit set, so byte and word loads from offset 0 show sign extension:
  // 0x80 becomes 0xFFFFFF80 and 0x8001 becomes 0xFFFF8001.
  const std::vector<uint8_t> ram = {0x80, 0x01, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  const std::pair<int, uint32_t> base = {1, kRam};
  RunCases({
      {"MOV.W @Rm", {0x6211}, {base}, {{2, 0xFFFF8001}}, -1, ram},
      {"MOV.L @Rm", {0x6212}, {base}, {{2, 0x80013344}}, -1, ram},
      {"MOV.W @Rm+", {0x6215}, {base}, {{2, 0xFFFF8001}, {1, kRam + 2}}, -1, ram},
      {"MOV.L @Rm+", {0x6216}, {base}, {{2, 0x80013344}, {1, kRam + 4}}, -1, ram},
      {"MOV.L @Rm+,Rm does not add 4", {0x6116}, {base}, {{1, 0x80013344}}, -1, ram},
      {"MOV.W @Rm+,Rm does not add 2", {0x6115}, {base}, {{1, 0xFFFF8001}}, -1, ram},
      {"MOV.B @(R0,Rm)", {0x021C}, {base, {0, 1}}, {{2, 0x01}}, -1, ram},
      {"MOV.W @(R0,Rm)", {0x021D}, {base, {0, 2}}, {{2, 0x3344}}, -1, ram},
      {"MOV.L @(R0,Rm)", {0x021E}, {base, {0, 4}}, {{2, 0x55667788}}, -1, ram},
      {"MOV.L @(disp,Rm)", {0x5211}, {base}, {{2, 0x55667788}}, -1, ram},
      {"MOV.W @(disp,Rm),R0", {0x8511}, {base}, {{0, 0x3344}}, -1, ram},
      {"MOV.B @Rm", {0x6210}, {base}, {{2, 0xFFFFFF80}}, -1, ram},
      {"MOV.B @Rm+", {0x6214}, {base}, {{2, 0xFFFFFF80}, {1, kRam + 1}}, -1, ram},
      {"MOV.B @Rm+,Rm", {0x6114}, {base}, {{1, 0xFFFFFF80}}, -1, ram},
      {"MOV.B @(disp,Rm),R0", {0x8413}, {base}, {{0, 0x44}}, -1, ram},
      {"MOV.W @(disp,PC)", {0x9201, kRts, kNop, 0x8001}, {}, {{2, 0xFFFF8001}}},
      {"MOV.L @(disp,PC) from an odd word", {kNop, 0xD201, kRts, kNop, 0x1234, 0x5678}, {}, {{2, 0x12345678}}},
  });
}

// Narrow stores take the low end of the register: from 0x11223344 a word store writes 33 44 and a
// byte store 44. When a pre-decrement store uses one register as both address and value, memory
// gets the value from before the decrement.
TEST(ShOps, StoresThroughRegisters) {
  const std::pair<int, uint32_t> base = {1, kRam}, value = {2, 0x11223344};
  // Starts 8 bytes in, so the pre-decrement stores land inside the RAM window: a byte at offset 7,
  // a word at 6, a long at 4.
  const std::pair<int, uint32_t> base8 = {1, kRam + 8};
  RunCases({
      {"MOV.W Rm,@Rn", {0x2121}, {base, value}, {}, -1, {}, {0x33, 0x44}},
      {"MOV.L Rm,@Rn", {0x2122}, {base, value}, {}, -1, {}, {0x11, 0x22, 0x33, 0x44}},
      {"MOV.W Rm,@-Rn", {0x2125}, {base8, value}, {{1, kRam + 6}}, -1, {}, {0, 0, 0, 0, 0, 0, 0x33, 0x44}},
      {"MOV.L Rm,@-Rn", {0x2126}, {base8, value}, {{1, kRam + 4}}, -1, {}, {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
      {"MOV.L Rn,@-Rn stores the old value", {0x2116}, {base8}, {{1, kRam + 4}}, -1, {},
       {0, 0, 0, 0, 0x80, 0x30, 0x20, 0x08}},
      {"MOV.B Rm,@(R0,Rn)", {0x0124}, {base, value, {0, 1}}, {}, -1, {}, {0, 0x44}},
      {"MOV.W Rm,@(R0,Rn)", {0x0125}, {base, value, {0, 2}}, {}, -1, {}, {0, 0, 0x33, 0x44}},
      {"MOV.L Rm,@(R0,Rn)", {0x0126}, {base, value, {0, 4}}, {}, -1, {}, {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
      {"MOV.L Rm,@(disp,Rn)", {0x1121}, {base, value}, {}, -1, {}, {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
      {"MOV.W R0,@(disp,Rn)", {0x8111}, {base, {0, 0xABCD}}, {}, -1, {}, {0, 0, 0xAB, 0xCD}},
      {"MOV.B Rm,@Rn", {0x2120}, {base, value}, {}, -1, {}, {0x44}},
      {"MOV.B Rm,@-Rn", {0x2124}, {base8, value}, {{1, kRam + 7}}, -1, {}, {0, 0, 0, 0, 0, 0, 0, 0x44}},
      {"MOV.B R0,@(disp,Rn)", {0x8013}, {base, {0, 0x5A}}, {}, -1, {}, {0, 0, 0, 0x5A}},
  });
}

// TAS.B sets T if the byte was zero, then sets its top bit in either case. Run twice on a zero
// byte, the second pass finds 0x80, so T ends clear and the byte stays 0x80.
TEST(ShOps, TestAndSet) {
  const std::pair<int, uint32_t> base = {1, kRam};
  RunCases({
      {"TAS.B on zero", {0x411B}, {base}, {}, 1, {0x00}, {0x80}},
      {"TAS.B on non-zero", {0x411B}, {base}, {}, 0, {0x01}, {0x81}},
      {"TAS.B twice", {0x411B, 0x411B}, {base}, {}, 0, {0x00}, {0x80}},
  });
}

// The sum in R2 identifies the path. BT and BF have no delay slot, so a taken BT skips add1 and
// add2 and gives 4; BF/S runs add1 in its slot and gives 5. In the backwards case the target's RTS
// has the earlier add1 in its slot, so that word runs twice: 1 + 2 + 4 + 1 = 8.
TEST(ShOps, Branches) {
  // Each case adds 1, 2 or 4 to R2 on the paths it takes.
  const uint16_t add1 = 0x7201, add2 = 0x7202, add4 = 0x7204;
  // After a call PR holds the address of the call instruction itself, and RTS resumes past its
  // delay slot. BSR at offset 0 gives PR = kShImageBase; BSRF and JSR at offset 2 give
  // kShImageBase + 2. Each adds 1 in the slot, 4 in the callee and 2 after the return, making 7.
  RunCases({
      {"BT taken", {0x0018, 0x8901, add1, add2, add4}, {}, {{2, 4}}},
      {"BT not taken", {0x0008, 0x8901, add1, add2, add4}, {}, {{2, 7}}},
      {"BF taken", {0x0008, 0x8B01, add1, add2, add4}, {}, {{2, 4}}},
      {"BF not taken", {0x0018, 0x8B01, add1, add2, add4}, {}, {{2, 7}}},
      {"BF/S taken runs its slot", {0x0008, 0x8F01, add1, add2, add4}, {}, {{2, 5}}},
      {"BF/S not taken", {0x0018, 0x8F01, add1, add2, add4}, {}, {{2, 7}}},
      {"BT/S backwards", {0x0008, 0xA002, kNop, add4, kRts, add1, 0x0018, 0x8DFA, add2}, {}, {{2, 8}}},
      {"BRA", {0xA001, add1, add2, add4}, {}, {{2, 5}}},
      {"BRAF", {0xE102, 0x0123, add1, add2, add4}, {}, {{2, 5}}},
      {"BSR and RTS", {0xB002, add1, add2, kRts, 0x032A, kRts, add4}, {},
       {{2, 7}, {3, kShImageBase}, {kPR, kShImageBase}}},
      {"BSRF", {0xE106, 0x0103, add1, add2, kRts, kNop, add4, kRts, kNop}, {}, {{2, 7}, {kPR, kShImageBase + 2}}},
      {"JSR through MOVA", {0xC702, 0x400B, add1, add2, kRts, kNop, add4, kRts, kNop}, {},
       {{2, 7}, {kPR, kShImageBase + 2}}},
  });
}

// Runs each word ahead of RTS and NOP and compares the state with a snapshot. It does not use
// RunCases, which looks just at listed registers and would miss a stray write elsewhere.
TEST_F(ShTest, SkippedEncodingsOnlyAdvanceThePc) {
  const std::vector<uint16_t> skipped = {
      kNop,   0x001B, 0x002B, 0x0038, 0x0183, 0xC320, 0xF00C, 0xF12D, 0xFFFD, 0x2123, 0x3121,
      0x3129, 0x0152, 0x0162, 0x0172, 0x0113, 0x0133, 0x0000, 0x0001, 0x4130, 0x4134, 0x4190,
      0x8200, 0x8A00, 0x8C00, 0x8E00,
  };
  for (uint16_t word : skipped) {
    SCOPED_TRACE(testing::Message() << std::hex << word);
    ShReset();
    // Each register gets its own pattern, from 0x01010101 in R0 to 0x0F0F0F0F in R14, so a copy
    // between two of them shows. R15 keeps its reset value because it addresses the stack.
    for (int i = 0; i < 15; ++i) R(i) = 0x01010101u * static_cast<uint32_t>(i + 1);
    for (uint32_t& b : St().r_bank) b = 0x5A5A5A5A;
    // S and M start set and the other flags clear, so the SR comparison catches a flag changed in
    // either direction.
    St().sr = kShSrS | kShSrM;
    // A mapped address, so a store through GBR would land in the RAM window, where the comparison
    // below finds it.
    St().gbr = kShRamBase;
    St().mach = 0xAAAA;
    St().macl = 0xBBBB;
    St().pr = 0x1000;
    // A full copy, taken after the last setup write and before the run, so that differences come
    // from the run alone.
    const ShState before = St();
    ASSERT_TRUE(ShSetCodeImage(sh_test::Bytes({word, kRts, kNop})));
    ShRunRoutine(kShImageBase);
    EXPECT_EQ(Fault(), ShFault::kNone);
    // The word, the RTS and the NOP in its slot. Another count would mean the word took a branch
    // or swallowed the word after it.
    EXPECT_EQ(St().executed, 3u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(R(i), before.r[i]);
    EXPECT_EQ(0, std::memcmp(St().r_bank, before.r_bank, sizeof before.r_bank));
    EXPECT_EQ(St().sr, before.sr);
    EXPECT_EQ(St().gbr, before.gbr);
    EXPECT_EQ(St().mach, before.mach);
    EXPECT_EQ(St().macl, before.macl);
    EXPECT_EQ(St().pr, before.pr);
    EXPECT_EQ(0, std::memcmp(St().ram, before.ram, sizeof before.ram));
    EXPECT_EQ(0, std::memcmp(St().stack, before.stack, sizeof before.stack));
  }
}

}}  // namespace
