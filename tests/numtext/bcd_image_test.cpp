// The checker of the decimal routines' code image: every instruction that a
// routine can reach from its entry decodes to a handler of the interpreter,
// and none of the encodings the routines must not use appears.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "numtext/decimal_handheld.h"
#include "numtext/sh_ops.h"

namespace { inline namespace TLX_UNITY_ID {

// The image being checked.
std::span<const uint8_t> g_image{kBcdCodeImage, kBcdCodeImageSize};

uint32_t Word16(uint32_t address) {
  const uint32_t off = address - kShImageBase;
  return (uint32_t{g_image[off]} << 8) | g_image[off + 1];
}
uint32_t Word32(uint32_t address) { return (Word16(address) << 16) | Word16(address + 2); }
bool InImage(uint32_t address, uint32_t size) {
  return address >= kShImageBase && address - kShImageBase + size <= g_image.size();
}

// Walks the code from every entry, following branches, calls and the jumps
// whose target a PC-relative literal names; code gets every instruction
// address, data every halfword that a literal load reads. Returns a
// description of each fault found.
std::vector<std::string> CheckImage(std::span<const uint32_t> entries, std::set<uint32_t>* code,
                                    std::set<uint32_t>* data) {
  std::vector<std::string> faults;
  std::map<uint32_t, uint32_t> from;  // where the walk first met an address
  auto fault = [&](uint32_t pc, const char* what) {
    char text[128];
    std::snprintf(text, sizeof text, "0x%08X: %s (word 0x%04X, reached from 0x%08X)", pc, what,
                  InImage(pc, 2) ? Word16(pc) : 0, from.count(pc) ? from[pc] : 0);
    faults.push_back(text);
  };
  std::vector<uint32_t> work;
  for (uint32_t entry : entries) {
    if (entry != 0) work.push_back(entry);
  }
  // The value a PC-relative MOV.L just before pc put into register r, or 0.
  auto literal_before = [&](uint32_t pc, uint32_t r) -> uint32_t {
    for (uint32_t back = pc - 2; back + 16 >= pc && code->count(back); back -= 2) {
      const uint32_t w = Word16(back);
      if ((w & 0xF000) == 0xD000 && ((w >> 8) & 15) == r) return Word32((back & ~3u) + 4 + (w & 0xFF) * 4);
    }
    return 0;
  };
  auto push = [&](uint32_t at, uint32_t next) {
    from.emplace(next, at);
    work.push_back(next);
  };
  // Checks one instruction; true when it is a branch of any kind.
  auto check = [&](uint32_t pc) {
    code->insert(pc);
    const uint32_t w = Word16(pc);
    const ShHandler h = kShHandlerTable[ShDecode(static_cast<uint16_t>(w))];
    if (h == &ShOpSkip && w != 0x0009) fault(pc, "an encoding the interpreter skips");
    if (h == &ShOpStcSr || h == &ShOpStcLSr || h == &ShOpMova || h == &ShOpBraf || h == &ShOpBsrf) {
      fault(pc, "an instruction the routines must not use");
    }
    if (h == &ShOpMovLPc) {
      data->insert((pc & ~3u) + 4 + (w & 0xFF) * 4);
      data->insert((pc & ~3u) + 6 + (w & 0xFF) * 4);
    }
    if (h == &ShOpMovWPc) data->insert(pc + 4 + (w & 0xFF) * 2);
    return h == &ShOpBt || h == &ShOpBf || h == &ShOpBtS || h == &ShOpBfS || h == &ShOpBra || h == &ShOpBsr ||
           h == &ShOpJsr || h == &ShOpJmp || h == &ShOpRts || h == &ShOpBraf || h == &ShOpBsrf;
  };
  // The delay slot of a delayed branch at pc: checked, never a branch itself.
  auto delay_slot = [&](uint32_t pc) {
    if (!InImage(pc + 2, 2)) return fault(pc, "a delay slot outside the image");
    if (check(pc + 2)) fault(pc + 2, "a branch in a delay slot");
  };
  while (!work.empty()) {
    const uint32_t pc = work.back();
    work.pop_back();
    if (code->count(pc)) continue;
    if ((pc & 1) != 0 || !InImage(pc, 2)) {
      fault(pc, "reached outside the image or at an odd address");
      continue;
    }
    check(pc);
    const uint32_t w = Word16(pc);
    const ShHandler h = kShHandlerTable[ShDecode(static_cast<uint16_t>(w))];
    const uint32_t target8 = pc + 4 + ShSext8(w & 0xFF) * 2;
    const uint32_t target12 = pc + 4 + ShSext12(w & 0xFFF) * 2;
    if (h == &ShOpBt || h == &ShOpBf) {
      push(pc, pc + 2);
      push(pc, target8);
    } else if (h == &ShOpBtS || h == &ShOpBfS) {
      // Not taken, the slot runs as the next instruction; taken, it runs first.
      delay_slot(pc);
      code->erase(pc + 2);
      push(pc, pc + 2);
      push(pc, target8);
    } else if (h == &ShOpBra || h == &ShOpBsr) {
      delay_slot(pc);
      push(pc, target12);
      if (h == &ShOpBsr) push(pc, pc + 4);
    } else if (h == &ShOpJsr || h == &ShOpJmp) {
      const uint32_t target = literal_before(pc, (w >> 8) & 15);
      delay_slot(pc);
      if (target == 0) fault(pc, "a jump whose target is not a literal");
      if (target != 0) push(pc, target);
      if (h == &ShOpJsr) push(pc, pc + 4);
    } else if (h == &ShOpRts) {
      delay_slot(pc);
    } else {
      push(pc, pc + 2);
    }
  }
  for (uint32_t address : *data) {
    if (code->count(address)) fault(address, "a literal that is also an instruction");
  }
  return faults;
}

TEST(BcdCodeImage, EveryReachableInstructionIsAllowed) {
  std::set<uint32_t> code, data;
  g_image = {kBcdCodeImage, kBcdCodeImageSize};
  const auto faults = CheckImage(kBcdRoutineEntries, &code, &data);
  for (const auto& f : faults) ADD_FAILURE() << f;
  EXPECT_GT(code.size(), 1000u);
  // The image fits the handheld's mapping of 17,692 bytes.
  EXPECT_LE(kBcdCodeImageSize, 17692u);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST(BcdCodeImage, TheCheckerRejectsWhatTheRoutinesMustNotUse) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* fault;
  } cases[] = {
      {{0xF0, 0x0C, 0x00, 0x0B, 0x00, 0x09}, "skips"},                            // FMOV
      {{0xC3, 0x01, 0x00, 0x0B, 0x00, 0x09}, "skips"},                            // TRAPA #1
      {{0x00, 0x1B, 0x00, 0x0B, 0x00, 0x09}, "skips"},                            // SLEEP
      {{0x00, 0x02, 0x00, 0x0B, 0x00, 0x09}, "must not use"},                     // STC SR,R0
      {{0x00, 0x0B, 0xA0, 0x00, 0x00, 0x09}, "delay slot"},                       // RTS; BRA
      {{0x00, 0x09, 0x00, 0x09}, "outside the image"},                            // runs off the end
      {{0x42, 0x0B, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x09}, "not a literal"},       // JSR @R2
  };
  for (const auto& c : cases) {
    g_image = c.bytes;
    std::set<uint32_t> code, data;
    const uint32_t entry[] = {kShImageBase};
    const auto faults = CheckImage(entry, &code, &data);
    ASSERT_FALSE(faults.empty()) << c.fault;
    EXPECT_NE(faults.front().find(c.fault), std::string::npos) << faults.front();
  }
  g_image = {kBcdCodeImage, kBcdCodeImageSize};
}

}}  // namespace
