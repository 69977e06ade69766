// Speed of the handheld processor interpreter: instructions per second on a
// loop of ALU instructions (target: 50 million per second on one core), with
// the same loop compiled natively as the peer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "numtext/sh_interpreter.h"

namespace {

constexpr uint32_t kIterations = 1'000'000;

// MOV.L @(5,PC),R1 loads the count; then seven ALU instructions, DT and BF
// per iteration; RTS; NOP; the count literal.
const std::vector<uint8_t>& AluLoop() {
  static const std::vector<uint8_t> code = [] {
    const uint16_t words[] = {
        0xD105,  //  0: MOV.L @(5,PC),R1
        0x332C,  //  2: ADD R2,R3
        0x243A,  //  4: XOR R3,R4
        0x4400,  //  6: SHLL R4
        0x365E,  //  8: ADDC R5,R6
        0x3878,  // 10: SUB R7,R8
        0x2939,  // 12: AND R3,R9
        0x4204,  // 14: ROTL R2
        0x4110,  // 16: DT R1
        0x8BF6,  // 18: BF 2
        0x000B,  // 20: RTS
        0x0009,  // 22: NOP
        static_cast<uint16_t>(kIterations >> 16), static_cast<uint16_t>(kIterations),
    };
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
      bytes.push_back(static_cast<uint8_t>(w >> 8));
      bytes.push_back(static_cast<uint8_t>(w));
    }
    return bytes;
  }();
  return code;
}

void BM_InterpreterAluLoop(benchmark::State& state) {
  ShReset();
  ShSetCodeImage(AluLoop());
  ShSetInstructionBudget(uint64_t{1} << 40);
  gShState.r[2] = 0x12345678;
  gShState.r[5] = 3;
  gShState.r[7] = 5;
  uint64_t executed = 0;
  for (auto _ : state) {
    ShRunRoutine(kShImageBase);
    executed += gShState.executed;
    benchmark::DoNotOptimize(gShState.r[9]);
  }
  if (ShLastFault().kind != ShFault::kNone) state.SkipWithError(ShFaultText(ShLastFault().kind));
  state.counters["instructions_per_second"] =
      benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterAluLoop)->Unit(benchmark::kMillisecond);

// The peer: the same nine operations per iteration as native code.
void BM_NativeAluLoop(benchmark::State& state) {
  uint64_t executed = 0;
  for (auto _ : state) {
    uint32_t r1 = kIterations, r2 = 0x12345678, r3 = 0, r4 = 0, r5 = 3, r6 = 0, r7 = 5, r8 = 0, r9 = 0;
    bool t = false;
    do {
      r3 += r2;
      r4 ^= r3;
      t = (r4 >> 31) != 0;
      r4 <<= 1;
      const uint32_t sum = r6 + r5;
      const uint32_t result = sum + (t ? 1 : 0);
      t = r6 > sum || sum > result;
      r6 = result;
      r8 -= r7;
      r9 &= r3;
      r2 = (r2 << 1) | (r2 >> 31);
      benchmark::DoNotOptimize(r9);
      --r1;
    } while (r1 != 0);
    benchmark::DoNotOptimize(r4 + r6 + r8);
    executed += 1 + 9ull * kIterations + 2;
  }
  state.counters["instructions_per_second"] =
      benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NativeAluLoop)->Unit(benchmark::kMillisecond);

}  // namespace
