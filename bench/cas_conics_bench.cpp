// conicsForm of twenty typical equations over the forms 0 to 17 and their
// graphing equations, and toRect, toPol, toCyl and toSph of 1,000 random
// decimal vectors, through the command line as Main evaluates it. No library
// on the platform computes these forms: the times are kept for regression
// tracking.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "cas/core/text_out.h"
#include "engine_setup.h"

namespace {

// The list is built on the first call and then shared, so both conics benchmarks time the same
// twenty equations and the returned reference stays valid for the whole process.
const std::vector<std::string>& Equations() {
  static const std::vector<std::string> equations = {
      "x^2+y^2-4=0",          "2*x^2+2*y^2-8=0",       "(x-1)^2+(y+2)^2=9",   "x^2/4+y^2/9=1",
      "x^2/4-y^2/9=1",        "y^2/4-x^2/9=1",         "y=x^2+2*x+3",         "x=y^2+2*y+3",
      "x^2+x*y+y^2-1=0",      "x*y=1",                 "x^2+2*x*y+y^2+x=0",   "x^2-y^2=0",
      "x*y+y^2=0",            "2*x*y+4*y=0",           "x^2-1=0",             "x^2=0",
      "y=2*x+1",              "x=3",                   "3*x^2-2*x*y+5*y^2-7=0", "x^2+y^2+1=0",
  };
  return equations;
}

// One iteration evaluates the whole batch, so the reported time covers all texts: 5 ms over the
// twenty equations is 250 µs per command, and over 1,000 vectors 5 µs.
void Run(benchmark::State& state, const std::vector<std::string>& texts) {
  SetUpEngineOnce();
  static uint8_t image[kCasTextBufferSize];
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(CasApiEvalTextMain(text.c_str(), image));
      // The reset comes after each command and inside the timed loop, so its cost is part of every
      // figure.
      CasMemoryReset();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void BM_ConicsForms(benchmark::State& state) {
  std::vector<std::string> texts;
  // The command texts, such as conicsForm(x*y=1,0), are joined before Run starts its loop, which
  // keeps string building out of the timing.
  for (const std::string& e : Equations()) texts.push_back("conicsForm(" + e + ",0)");
  Run(state, texts);
}
BENCHMARK(BM_ConicsForms)->Unit(benchmark::kMillisecond);

void BM_ConicsGraphEquations(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const std::string& e : Equations()) texts.push_back("conicsForm(" + e + ",18)");
  Run(state, texts);
}
BENCHMARK(BM_ConicsGraphEquations)->Unit(benchmark::kMillisecond);

// 1,000 random decimal vectors, the same for every run.
std::vector<std::string> Vectors(const char* command, int size) {
  // The library may call a benchmark function several times while it settles the iteration count.
  // The fixed seed gives each of those calls the same vectors.
  std::mt19937 rng(70);
  std::uniform_real_distribution<double> u(-9.0, 9.0);
  std::vector<std::string> texts;
  // The longest text, toRect([-9.000,-9.000,-9.000]), takes 30 characters and the terminator, well
  // within the buffer.
  char buffer[160];
  for (int i = 0; i < 1000; ++i) {
    if (size == 2)
      std::snprintf(buffer, sizeof buffer, "%s([%.3f,%.3f])", command, u(rng), u(rng));
    else
      std::snprintf(buffer, sizeof buffer, "%s([%.3f,%.3f,%.3f])", command, u(rng), u(rng), u(rng));
    texts.push_back(buffer);
  }
  return texts;
}

void BM_ToRect(benchmark::State& state) { Run(state, Vectors("toRect", 3)); }
void BM_ToPol(benchmark::State& state) { Run(state, Vectors("toPol", 2)); }
void BM_ToCyl(benchmark::State& state) { Run(state, Vectors("toCyl", 3)); }
void BM_ToSph(benchmark::State& state) { Run(state, Vectors("toSph", 3)); }
BENCHMARK(BM_ToRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToPol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCyl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToSph)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
