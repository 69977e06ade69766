// The program interpreter's loop overhead: a program summing 1 to 10,000 in a
// For loop run with PrgRunProgram, against the floor in the same run: the same
// 10,000 evaluations of "s+i" through the engine's program entry and the
// stores of s and i done directly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/applayer/basen.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "numtext/decimal_arith.h"
#include "numtext/prgtext.h"
#include "program/prg_run.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kCount = 10000;

void Setup() {
  static bool done = false;
  if (done) return;
  McsResetStore();
  McsFormat();
  StupResetState();
  StupResetFlags();
  InstallHandheldSoftware();
  // The program as the program editor writes it: header, parameters, body.
  const std::string body = "0\xEE\x0Fs\rFor 1\xEE\x0Fi To " + std::to_string(kCount) + "\rs+i\xEE\x0Fs\rNext\rs";
  std::string text = std::string(1, '\0') + body + std::string(1, '\0');
  const uint32_t p = static_cast<uint32_t>(text.size()) + 1;
  text += '\xFF';
  while (text.size() % 4) text += '\x11';
  std::vector<uint8_t> data(12 + text.size());
  const uint32_t zero = 0, field = 1;
  std::memcpy(&data[0], &p, 4);
  std::memcpy(&data[4], &zero, 4);
  std::memcpy(&data[8], &field, 4);
  std::memcpy(&data[12], text.data(), text.size());
  McsWriteVariable("main", "sum", 71, static_cast<uint32_t>(data.size()), data.data());
  int unchanged = 0;
  if (PrgTokenizeVariable("main", "sum", &unchanged) != 0) std::abort();
  done = true;
}

void BM_ProgramForLoop(benchmark::State& state) {
  Setup();
  std::vector<uint8_t> result(kPrgResultBufferSize);
  for (auto _ : state) {
    int line = 0;
    const int code = PrgRunProgram("main", "sum", result.data(), &line);
    if (code != 106) state.SkipWithError(("run failed: " + std::to_string(code)).c_str());
  }
}
BENCHMARK(BM_ProgramForLoop)->Unit(benchmark::kMillisecond);

// The floor: what the loop must do at least.
void BM_FloorEvaluateAndStore(benchmark::State& state) {
  Setup();
  std::vector<uint8_t> buffer(kPrgResultBufferSize);
  for (auto _ : state) {
    char folder[9] = "main", s[9] = "s", i[9] = "i";
    DecimalNumber zero;
    McsStoreNumber(folder, s, &zero);
    for (int k = 1; k <= kCount; ++k) {
      DecimalNumber value(k);
      McsStoreNumber(folder, i, &value);
      CasMemoryReset();
      ComplexDecimal z{};
      int16_t code = 0;
      const int kind = CasApiEvalProgramText("s+i", 3, &z, buffer.data(), &code, 0, kPrgResultBufferSize);
      if (kind == kCasTextError) state.SkipWithError(("evaluation failed: " + std::to_string(code)).c_str());
      if (kind == kCasTextNumber) {
        McsStoreNumber(folder, s, &z.re);
      } else {
        const uint32_t size = buffer[0] | buffer[1] << 8;
        McsWriteVariable(folder, s, 18, size, buffer.data());
      }
    }
  }
}
BENCHMARK(BM_FloorEvaluateAndStore)->Unit(benchmark::kMillisecond);

// 1,000 base-N lines of 40 operators each, and as a peer the same lines
// (decimal mode, without the bitwise words) on Main's command line.
std::vector<std::string> BaseNLines(bool words) {
  std::vector<std::string> lines;
  static const char* const kOps[] = {"+", "-", "*", "/", "+", " and ", " or ", " xor "};
  for (int n = 0; n < 1000; ++n) {
    std::string line = std::to_string(n % 97 + 1);
    for (int k = 0; k < 40; ++k) {
      line += kOps[(n + k) % (words ? 8 : 5)];
      line += (k % 7 == 3) ? "(" + std::to_string(k + 2) + "+" + std::to_string(n % 5 + 1) + ")" : std::to_string(k % 9 + 1);
    }
    lines.push_back(line);
  }
  return lines;
}

void BM_BaseNLines(benchmark::State& state) {
  Setup();
  const std::vector<std::string> lines = BaseNLines(true);
  char out[kCasBaseNResultSize];
  for (auto _ : state)
    for (const std::string& line : lines)
      if (int code = CasBaseNCalculate(line.c_str(), 10, out); code != 0 && code != 28)
        state.SkipWithError(("base-N failed: " + std::to_string(code)).c_str());
}
BENCHMARK(BM_BaseNLines)->Unit(benchmark::kMillisecond);

void BM_MainLinesPeer(benchmark::State& state) {
  Setup();
  const std::vector<std::string> lines = BaseNLines(false);
  std::vector<uint8_t> buffer(kPrgResultBufferSize);
  for (auto _ : state)
    for (const std::string& line : lines) CasApiEvalTextMain(line.c_str(), buffer.data());
}
BENCHMARK(BM_MainLinesPeer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
