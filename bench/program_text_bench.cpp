// Program text conversion: TextToTokens of a chain of assignments "a:=b:=c:=...:=1" that
// grows up to the size of a large program, against a text of the same length without
// assignments ("a+-b+-c+-...+-1"), which converts without the assignment rewrite.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "numtext/prgtext.h"
#include "numtext/tokreader.h"

namespace {

// About bytes bytes: one-letter names joined by separator, ending in "1".
std::string Chain(size_t bytes, const char* separator) {
  std::string text;
  for (size_t k = 0; text.size() + 4 < bytes; ++k) {
    text += static_cast<char>('a' + k % 26);
    text += separator;
  }
  return text + "1";
}

void Convert(benchmark::State& state, const char* separator) {
  const std::string text = Chain(static_cast<size_t>(state.range(0)), separator);
  std::vector<char> out(kTokBufferSize);
  for (auto _ : state) {
    int length = 0;
    benchmark::DoNotOptimize(TextToTokens(text.c_str(), out.data(), &length));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_AssignmentChain(benchmark::State& state) { Convert(state, ":="); }
void BM_NoAssignments(benchmark::State& state) { Convert(state, "+-"); }

// 4.5 KB to 36 KB, the sizes that once grew with the square; 288 KB is more than half of
// the main memory, as large as a program text gets.
BENCHMARK(BM_AssignmentChain)->Name("text_to_tokens/assignment_chain")->RangeMultiplier(2)->Range(4608, 36864)->Arg(294912)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoAssignments)->Name("text_to_tokens/no_assignments")->RangeMultiplier(2)->Range(4608, 36864)->Arg(294912)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
