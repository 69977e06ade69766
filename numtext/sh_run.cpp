// The interpreter's run loop: fetch, decode through the handler table,
// execute, delay slots, and the stop conditions of ShRunRoutine.
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "numtext/sh_host_code.h"
#include "numtext/sh_ops.h"

// The handlers, in this file so that the dispatch below can inline them.
#include "numtext/sh_ops_alu.inc"
#include "numtext/sh_ops_control.inc"
#include "numtext/sh_ops_data.inc"

namespace {

using namespace sh_table;

constexpr std::array<ShHandler, kShHandlerCount> BuildHandlerTable() {
  std::array<ShHandler, kShHandlerCount> t{};
  t.fill(&ShOpSkip);

  // Group 0.
  t[kG0Key2 + 0] = &ShOpStcSr;
  t[kG0Key2 + 1] = &ShOpStcGbr;
  t[kG0Key2 + 2] = &ShOpStcVbr;
  t[kG0Key2 + 3] = &ShOpStcSsr;
  t[kG0Key2 + 4] = &ShOpStcSpc;
  for (uint32_t i = 8; i < 16; ++i) t[kG0Key2 + i] = &ShOpStcBank;
  t[kG0Key3 + 0] = &ShOpBsrf;
  t[kG0Key3 + 2] = &ShOpBraf;
  t[kG0Key4 + 0] = &ShOpMovBStoreR0;
  t[kG0Key4 + 1] = &ShOpMovWStoreR0;
  t[kG0Key4 + 2] = &ShOpMovLStoreR0;
  t[kG0Key4 + 3] = &ShOpMulL;
  t[kG0Key8 + 0] = &ShOpClrt;
  t[kG0Key8 + 1] = &ShOpSett;
  t[kG0Key8 + 2] = &ShOpClrmac;
  t[kG0Key8 + 4] = &ShOpClrs;
  t[kG0Key8 + 5] = &ShOpSets;
  t[kG0Key8 + 16 + 1] = &ShOpDiv0u;  // key 9
  t[kG0Key8 + 16 + 2] = &ShOpMovt;
  t[kG0Key8 + 32 + 0] = &ShOpStsMach;  // key 10
  t[kG0Key8 + 32 + 1] = &ShOpStsMacl;
  t[kG0Key8 + 32 + 2] = &ShOpStsPr;
  t[kG0Key8 + 48 + 0] = &ShOpRts;  // key 11
  t[kG0Key12 + 0] = &ShOpMovBLoadR0;
  t[kG0Key12 + 1] = &ShOpMovWLoadR0;
  t[kG0Key12 + 2] = &ShOpMovLLoadR0;
  t[kG0Key12 + 3] = &ShOpMacL;

  t[kG1] = &ShOpMovLStoreDisp;

  constexpr ShHandler group2[16] = {
      &ShOpMovBStore, &ShOpMovWStore, &ShOpMovLStore, &ShOpSkip,
      &ShOpMovBStoreDec, &ShOpMovWStoreDec, &ShOpMovLStoreDec, &ShOpDiv0s,
      &ShOpTst, &ShOpAnd, &ShOpXor, &ShOpOr,
      &ShOpCmpStr, &ShOpXtrct, &ShOpMuluW, &ShOpMulsW};
  constexpr ShHandler group3[16] = {
      &ShOpCmpEq, &ShOpSkip, &ShOpCmpHs, &ShOpCmpGe, &ShOpDiv1, &ShOpDmuluL, &ShOpCmpHi, &ShOpCmpGt,
      &ShOpSub, &ShOpSkip, &ShOpSubc, &ShOpSubv, &ShOpAdd, &ShOpDmulsL, &ShOpAddc, &ShOpAddv};
  constexpr ShHandler group6[16] = {
      &ShOpMovBLoad, &ShOpMovWLoad, &ShOpMovLLoad, &ShOpMov,
      &ShOpMovBLoadInc, &ShOpMovWLoadInc, &ShOpMovLLoadInc, &ShOpNot,
      &ShOpSwapB, &ShOpSwapW, &ShOpNegc, &ShOpNeg,
      &ShOpExtuB, &ShOpExtuW, &ShOpExtsB, &ShOpExtsW};
  for (uint32_t i = 0; i < 16; ++i) {
    t[kG2 + i] = group2[i];
    t[kG3 + i] = group3[i];
    t[kG6 + i] = group6[i];
  }

  // Group 4: keys 0 to 11 by bits 7-4.
  auto g4 = [](uint32_t key, uint32_t index) { return kG4Key0 + key * 16 + index; };
  t[g4(0, 0)] = &ShOpShll;
  t[g4(0, 1)] = &ShOpDt;
  t[g4(0, 2)] = &ShOpShll;  // SHAL
  t[g4(1, 0)] = &ShOpShlr;
  t[g4(1, 1)] = &ShOpCmpPz;
  t[g4(1, 2)] = &ShOpShar;
  t[g4(2, 0)] = &ShOpStsLMach;
  t[g4(2, 1)] = &ShOpStsLMacl;
  t[g4(2, 2)] = &ShOpStsLPr;
  t[g4(3, 0)] = &ShOpStcLSr;
  t[g4(3, 1)] = &ShOpStcLGbr;
  t[g4(3, 2)] = &ShOpStcLVbr;
  t[g4(3, 3)] = &ShOpStcLSsr;
  t[g4(3, 4)] = &ShOpStcLSpc;
  t[g4(4, 0)] = &ShOpRotl;
  t[g4(4, 2)] = &ShOpRotcl;
  t[g4(5, 0)] = &ShOpRotr;
  t[g4(5, 1)] = &ShOpCmpPl;
  t[g4(5, 2)] = &ShOpRotcr;
  t[g4(6, 0)] = &ShOpLdsLMach;
  t[g4(6, 1)] = &ShOpLdsLMacl;
  t[g4(6, 2)] = &ShOpLdsLPr;
  t[g4(7, 0)] = &ShOpLdcLSr;
  t[g4(7, 1)] = &ShOpLdcLGbr;
  t[g4(7, 2)] = &ShOpLdcLVbr;
  t[g4(7, 3)] = &ShOpLdcLSsr;
  t[g4(7, 4)] = &ShOpLdcLSpc;
  for (uint32_t i = 8; i < 16; ++i) {
    t[g4(3, i)] = &ShOpStcLBank;
    t[g4(7, i)] = &ShOpLdcLBank;
    t[kG4Key14 + i] = &ShOpLdcBank;
  }
  t[g4(8, 0)] = &ShOpShll2;
  t[g4(8, 1)] = &ShOpShll8;
  t[g4(8, 2)] = &ShOpShll16;
  t[g4(9, 0)] = &ShOpShlr2;
  t[g4(9, 1)] = &ShOpShlr8;
  t[g4(9, 2)] = &ShOpShlr16;
  t[g4(10, 0)] = &ShOpLdsMach;
  t[g4(10, 1)] = &ShOpLdsMacl;
  t[g4(10, 2)] = &ShOpLdsPr;
  t[g4(11, 0)] = &ShOpJsr;
  t[g4(11, 1)] = &ShOpTasB;
  t[g4(11, 2)] = &ShOpJmp;
  t[kG4Key12] = &ShOpShad;
  t[kG4Key13] = &ShOpShld;
  t[kG4Key14 + 0] = &ShOpLdcSr;
  t[kG4Key14 + 1] = &ShOpLdcGbr;
  t[kG4Key14 + 2] = &ShOpLdcVbr;
  t[kG4Key14 + 3] = &ShOpLdcSsr;
  t[kG4Key14 + 4] = &ShOpLdcSpc;
  t[kG4Key15] = &ShOpMacW;

  t[kG5] = &ShOpMovLLoadDisp;
  t[kG7] = &ShOpAddImm;

  t[kG8 + 0x0] = &ShOpMovBStoreDisp;
  t[kG8 + 0x1] = &ShOpMovWStoreDisp;
  t[kG8 + 0x4] = &ShOpMovBLoadDisp;
  t[kG8 + 0x5] = &ShOpMovWLoadDisp;
  t[kG8 + 0x8] = &ShOpCmpEqImm;
  t[kG8 + 0x9] = &ShOpBt;
  t[kG8 + 0xB] = &ShOpBf;
  t[kG8 + 0xD] = &ShOpBtS;
  t[kG8 + 0xF] = &ShOpBfS;

  t[kG9] = &ShOpMovWPc;
  t[kG10] = &ShOpBra;
  t[kG11] = &ShOpBsr;

  constexpr ShHandler group12[16] = {
      &ShOpMovBStoreGbr, &ShOpMovWStoreGbr, &ShOpMovLStoreGbr, &ShOpSkip,  // TRAPA is skipped
      &ShOpMovBLoadGbr, &ShOpMovWLoadGbr, &ShOpMovLLoadGbr, &ShOpMova,
      &ShOpTstImm, &ShOpAndImm, &ShOpXorImm, &ShOpOrImm,
      &ShOpTstBGbr, &ShOpAndBGbr, &ShOpXorBGbr, &ShOpOrBGbr};
  for (uint32_t i = 0; i < 16; ++i) t[kG12 + i] = group12[i];

  t[kG13] = &ShOpMovLPc;
  t[kG14] = &ShOpMovImm;
  // Group 15 (floating point) stays skipped.
  return t;
}

// Group, key (0 where the group has none) and the table entry of a word.
struct Decoded {
  uint16_t group, key, entry;
};

inline Decoded DecodeWord(uint32_t w) {
  const uint32_t group = w >> 12;
  const uint32_t low = w & 0xF;
  const uint32_t mid = (w >> 4) & 0xF;
  const uint32_t high = (w >> 8) & 0xF;
  uint32_t key = 0;
  uint32_t entry = 0;
  switch (group) {
    case 0:
      key = low;
      if (low == 0) {
        entry = kG0Key0;
      } else if (low == 1) {
        entry = kG0Key1;
      } else if (low == 2) {
        entry = kG0Key2 + mid;
      } else if (low == 3) {
        entry = kG0Key3 + mid;
      } else if (low < 8) {
        key = 4;
        entry = kG0Key4 + (w & 3);
      } else if (low < 12) {
        entry = kG0Key8 + (low - 8) * 16 + mid;
      } else {
        key = 12;
        entry = kG0Key12 + (w & 3);
      }
      break;
    case 1: entry = kG1; break;
    case 2: entry = kG2 + low; break;
    case 3: entry = kG3 + low; break;
    case 4:
      key = low;
      if (low < 12) {
        entry = kG4Key0 + low * 16 + mid;
      } else if (low == 12) {
        entry = kG4Key12;
      } else if (low == 13) {
        entry = kG4Key13;
      } else if (low == 14) {
        entry = kG4Key14 + mid;
      } else {
        entry = kG4Key15;
      }
      break;
    case 5: entry = kG5; break;
    case 6: entry = kG6 + low; break;
    case 7: entry = kG7; break;
    case 8: entry = kG8 + high; break;
    case 9: entry = kG9; break;
    case 10: entry = kG10; break;
    case 11: entry = kG11; break;
    case 12: entry = kG12 + high; break;
    case 13: entry = kG13; break;
    case 14: entry = kG14; break;
    default: entry = kG15; break;
  }
  return {static_cast<uint16_t>(group), static_cast<uint16_t>(key), static_cast<uint16_t>(entry)};
}

// Every instruction word decoded once, on first use: a step looks its word
// up instead of walking the decode rules.
const std::array<Decoded, 0x10000>& DecodeCache() {
  static const std::array<Decoded, 0x10000> cache = [] {
    std::array<Decoded, 0x10000> c{};
    for (uint32_t w = 0; w < 0x10000; ++w) c[w] = DecodeWord(w);
    return c;
  }();
  return cache;
}

// The cache as a plain pointer, so that a step pays no guard of a static.
const Decoded* g_decode = nullptr;

// Every handler's number, in the order of SH_HANDLERS: the run loop switches
// on it, so that each handler is inlined at its own case instead of being
// called through its address.
enum HandlerId : uint16_t {
#define SH_HANDLER_ID(name) kId##name,
  SH_HANDLERS(SH_HANDLER_ID)
#undef SH_HANDLER_ID
};
constexpr ShHandler kHandlersById[] = {
#define SH_HANDLER_ADDRESS(name) &ShOp##name,
    SH_HANDLERS(SH_HANDLER_ADDRESS)
#undef SH_HANDLER_ADDRESS
};

// The number of each handler table entry's handler.
const std::array<uint16_t, kShHandlerCount>& IdByEntry() {
  static const std::array<uint16_t, kShHandlerCount> ids = [] {
    std::array<uint16_t, kShHandlerCount> a{};
    for (uint32_t e = 0; e < kShHandlerCount; ++e) {
      for (uint16_t i = 0; i < std::size(kHandlersById); ++i) {
        if (kHandlersById[i] == kShHandlerTable[e]) a[e] = i;
      }
    }
    return a;
  }();
  return ids;
}

// The installed image decoded once per halfword: a step at an even PC
// (every PC of real code) costs one lookup in a table the size of the image,
// not a walk of the word's decoding through two tables. word to index are
// laid out as ShState keeps instruction to index, so that one copy records
// the step's decoding.
struct Predecoded {
  uint16_t word, group, key, index;
  uint16_t id;
};
static_assert(offsetof(ShState, group) == offsetof(ShState, instruction) + 2 &&
              offsetof(ShState, key) == offsetof(ShState, instruction) + 4 &&
              offsetof(ShState, index) == offsetof(ShState, instruction) + 6);
static_assert(offsetof(Predecoded, index) == offsetof(Predecoded, word) + 6);

struct PredecodedImage {
  const uint8_t* image = nullptr;  // the image the table was built from
  uint32_t size = 0;
  std::vector<Predecoded> entries;
};

PredecodedImage& Predecode() {
  static PredecodedImage p;
  return p;
}

// The table for the installed image, built when the image has changed.
const Predecoded* PredecodedEntries() {
  const ShState& s = gShState;
  PredecodedImage& p = Predecode();
  if (p.image != s.image || p.size != s.image_size || p.entries.empty()) {
    if (g_decode == nullptr) g_decode = DecodeCache().data();
    p.entries.resize(s.image_size / 2);
    for (uint32_t i = 0; i < s.image_size / 2; ++i) {
      const uint32_t word = (static_cast<uint32_t>(s.image[2 * i]) << 8) | s.image[2 * i + 1];
      const Decoded& d = g_decode[word];
      p.entries[i] = {static_cast<uint16_t>(word), d.group, d.key, d.entry, IdByEntry()[d.entry]};
    }
    p.image = s.image;
    p.size = s.image_size;
  }
  return p.entries.data();
}

// The table of the current run; a handler run on its own (ShExecute) renews
// it in ShDelayedBranch before its delay slot.
const Predecoded* g_entries = nullptr;
bool g_in_run = false;

// Fetches, decodes and runs the instruction at PC; false after a fault.
bool Step() {
  ShState& s = gShState;
  const uint32_t offset = s.pc - kShImageBase;
  if (static_cast<uint64_t>(offset) + 2 > s.image_size) {
    ShRaiseFault(ShFault::kPcOutsideImage, s.pc);
    return false;
  }
  if (s.executed >= s.budget) {
    ShRaiseFault(ShFault::kBudgetExhausted, s.pc);
    return false;
  }
  ++s.executed;
  if ((offset & 1) == 0) {
    const Predecoded& e = g_entries[offset >> 1];
    std::memcpy(&s.instruction, &e.word, 4 * sizeof(uint16_t));
    kHandlersById[e.id](e.word);
  } else {
    // An odd PC (only a stray jump gets there) reads the word across the
    // halfword boundary.
    const uint32_t word = (static_cast<uint32_t>(s.image[offset]) << 8) | s.image[offset + 1];
    s.instruction = static_cast<uint16_t>(word);
    const Decoded& d = g_decode[word];
    s.group = d.group;
    s.key = d.key;
    s.index = d.entry;
    kShHandlerTable[d.entry](word);
  }
  return s.fault.kind == ShFault::kNone;
}

inline void Dispatch(uint16_t id, uint32_t word) {
  switch (id) {
#define SH_HANDLER_CASE(name) \
  case kId##name: ShOp##name(word); break;
    SH_HANDLERS(SH_HANDLER_CASE)
#undef SH_HANDLER_CASE
    default: __builtin_unreachable();  // every entry's id comes from IdByEntry
  }
}

// Runs the routine until it returns, PC reaches kShStopPc or a fault sets the
// halt flag. An even PC inside the image, within the budget, takes the inline
// path; anything else (and so every fault of the fetch) goes through Step.
void RunLoop() {
  ShState& s = gShState;
  const Predecoded* const entries = g_entries;
  do {
    const uint32_t offset = s.pc - kShImageBase;
    if (static_cast<uint64_t>(offset) + 2 > s.image_size || s.executed >= s.budget || (offset & 1) != 0) {
      Step();
      continue;
    }
    ++s.executed;
    const Predecoded& e = entries[offset >> 1];
    std::memcpy(&s.instruction, &e.word, 4 * sizeof(uint16_t));
    Dispatch(e.id, e.word);
  } while (s.halt == 0 && s.pc != kShStopPc);
}

}  // namespace

constexpr std::array<ShHandler, kShHandlerCount> kShHandlerTable = BuildHandlerTable();

void ShForgetPredecoded() { Predecode().entries.clear(); }

uint32_t ShDecode(uint16_t word) {
  const Decoded& d = DecodeCache()[word];
  ShState& s = gShState;
  s.group = d.group;
  s.key = d.key;
  s.index = static_cast<uint16_t>(d.entry);
  return d.entry;
}

void ShExecute() { kShHandlerTable[gShState.index](gShState.instruction); }

void ShDelayedBranch(uint32_t target) {
  ShState& s = gShState;
  if (s.in_delay_slot) {
    // The outer branch's target replaces this one once this slot has run.
    s.slot_branched = true;
    return;
  }
  s.delayed_target = target;
  s.in_delay_slot = true;
  if (!g_in_run) g_entries = PredecodedEntries();
  uint32_t slot = s.pc + 2;
  bool ok;
  do {
    s.slot_branched = false;
    s.pc = slot;
    ok = Step();
    slot += 2;
  } while (ok && s.slot_branched);
  s.in_delay_slot = false;
  s.slot_branched = false;
  // After a fault PC stays where the run stopped.
  if (ok) s.pc = s.delayed_target;
}

namespace {

void StartRun(uint32_t entry) {
  ShState& s = gShState;
  s.r[15] = kShStackStart;
  s.pc = entry;
  s.halt = 0;
  s.call_depth = 0;
  s.fault = {};
  s.executed = 0;
  s.in_delay_slot = false;
  s.slot_branched = false;
  if (s.budget == 0) s.budget = kShDefaultBudget;
}

void Interpret() {
  g_entries = PredecodedEntries();
  g_in_run = true;
  RunLoop();
  g_in_run = false;
}

}  // namespace

uint32_t ShRunRoutine(uint32_t entry) {
  StartRun(entry);
  Interpret();
  return gShState.pc;
}

uint32_t ShRunRoutineTranslated(uint32_t entry) {
  StartRun(entry);
  if (!ShRunHostCode(entry)) Interpret();
  return gShState.pc;
}

uint64_t gShHostHandovers = 0;

void ShResumeRun() {
  // The interpreter's loop runs its first step unchecked: a run that has
  // stopped must not get there.
  if (gShState.halt == 0 && gShState.pc != kShStopPc) {
    ++gShHostHandovers;
    Interpret();
  }
}
