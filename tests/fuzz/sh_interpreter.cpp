// Fuzz target of the handheld processor interpreter: random code and
// registers must never reach memory outside the map and must always stop
// within the instruction budget.
//
// Input: 16 registers (big-endian), SR, GBR, PR, MACH, MACL, one mode byte,
// then the code image. Mode bit 0 points R4 to R7 at the caller windows, so
// the window rules get exercised; bits 1-7 choose the entry (an even offset).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "numtext/sh_interpreter.h"

namespace {

constexpr size_t kHeader = 16 * 4 + 5 * 4 + 1;
constexpr uint64_t kBudget = 20000;

uint32_t Word(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader + 2) return 0;
  const size_t image_size = size - kHeader;
  if (image_size > kShImageMaxSize) return 0;

  ShReset();
  ShCloseWindows();
  ShState& s = gShState;
  for (int i = 0; i < 16; ++i) s.r[i] = Word(data + 4 * i);
  s.sr = Word(data + 64);
  s.gbr = Word(data + 68);
  s.pr = Word(data + 72);
  s.mach = Word(data + 76);
  s.macl = Word(data + 80);
  const uint8_t mode = data[84];

  // Exactly sized heap buffers: the sanitizer sees any byte past a window.
  auto d0 = std::make_unique<uint8_t[]>(kShDecimalWindowSize);
  auto d1 = std::make_unique<uint8_t[]>(kShDecimalWindowSize);
  auto w0 = std::make_unique<uint8_t[]>(kShWideWindowSize);
  auto w1 = std::make_unique<uint8_t[]>(kShWideWindowSize);
  auto arg = std::make_unique<uint8_t[]>(4);
  ShSetWindow(kShDecimalWindow0, d0.get());
  ShSetWindow(kShDecimalWindow1, d1.get());
  ShSetWindow(kShWideWindow0, w0.get());
  ShSetWindow(kShWideWindow1, w1.get());
  ShSetWindow(kShArgumentWindow, arg.get(), 4);
  if (mode & 1) {
    s.r[4] = ShWindowAddress(kShDecimalWindow0);
    s.r[5] = ShWindowAddress(kShWideWindow1);
    s.r[6] = ShWindowAddress(kShArgumentWindow);
    s.r[7] = kShRamBase;
  }

  if (!ShSetCodeImage({data + kHeader, image_size})) return 0;
  ShSetInstructionBudget(kBudget);
  const uint32_t entry = kShImageBase + ((mode >> 1) * 2u) % static_cast<uint32_t>(image_size & ~size_t{1});
  const uint32_t pc = ShRunRoutine(entry);

  const ShFaultInfo& fault = ShLastFault();
  if (s.executed > kBudget) std::abort();
  if (fault.kind == ShFault::kNone && s.halt == 0 && pc != kShStopPc) std::abort();
  if (fault.kind == ShFault::kBudgetExhausted && s.executed != kBudget) std::abort();

  // A second run over the state the first one left must be as safe.
  ShRunRoutine(kShImageBase);
  ShCloseWindows();
  return 0;
}
