// The graph services over 1,000 consecutive plot segments of [-10, 10]: is an
// undefined point of tan(x) inside the segment, does int(x) or intg(2x) jump
// in it; against the same decisions made on DecimalNumbers written out by
// hand (the poles pi/2 + k*pi and the integer steps). The per-segment time
// must not grow with the segments done, so every figure is per segment over
// the whole sweep. Also the compilation of ten typical graph texts.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine_setup.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_settings.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"

namespace {

constexpr int kSegments = 1000;

DecimalNumber Dec(int n) {
  DecimalNumber d{};
  BcdFromInt(n, &d);
  return d;
}

// The plot point k of the sweep: -10 + 20k/1000.
DecimalNumber Point(int k) {
  DecimalNumber d = Dec(20 * k - 10 * kSegments);
  const DecimalNumber n = Dec(kSegments);
  BcdDivide(&d, &n);
  return d;
}

CasHeapTree* Steps(const char* text) {
  int code = 0;
  uint8_t* image = CasCompileGraphText(text, CasHeapAllocate, &code);
  CasHeapTree* steps = CasStepFunctionsOf(image, "x");
  CasHeapRelease(image);
  return steps;
}

void BM_TanPolesInSegments(benchmark::State& state) {
  SetUpEngineOnce();
  CasSetAngleUnit(1);
  int code = 0;
  uint8_t* image = CasCompileGraphText("tan(x)", CasHeapAllocate, &code);
  CasHeapTree* poles = CasUndefinedPoints(image, "x");
  int hits = 0;
  for (auto _ : state)
    for (int k = 0; k < kSegments; ++k) hits += CasSolutionInRange(poles, Point(k), Point(k + 1));
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kSegments);
  CasFreeTreeWith(poles, CasHeapRelease);
  CasHeapRelease(image);
}
BENCHMARK(BM_TanPolesInSegments)->Unit(benchmark::kMillisecond);

void BM_StepJumpsInSegments(benchmark::State& state) {
  SetUpEngineOnce();
  CasHeapTree* steps = Steps("int(x)+intg(2*x)");
  int hits = 0;
  for (auto _ : state)
    for (int k = 0; k < kSegments; ++k) hits += CasStepChangesBetween(steps, "x", Point(k), Point(k + 1));
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kSegments);
  CasFreeTreeWith(steps, CasHeapRelease);
}
BENCHMARK(BM_StepJumpsInSegments)->Unit(benchmark::kMillisecond);

// The last 100 segments of the sweep, timed after the first 900 have run in
// the same process: against the sweep's average per segment this shows
// whether a call costs more once many calls have been made.
void BM_StepJumpsLastSegments(benchmark::State& state) {
  SetUpEngineOnce();
  CasHeapTree* steps = Steps("int(x)+intg(2*x)");
  int hits = 0;
  for (int k = 0; k < kSegments - 100; ++k) hits += CasStepChangesBetween(steps, "x", Point(k), Point(k + 1));
  for (auto _ : state)
    for (int k = kSegments - 100; k < kSegments; ++k) hits += CasStepChangesBetween(steps, "x", Point(k), Point(k + 1));
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * 100);
  CasFreeTreeWith(steps, CasHeapRelease);
}
BENCHMARK(BM_StepJumpsLastSegments)->Unit(benchmark::kMillisecond);

// The floor: the same decisions on decimals by hand.
void BM_FloorByHand(benchmark::State& state) {
  DecimalNumber pi = Dec(314159265);
  const DecimalNumber scale = Dec(100000000);
  BcdDivide(&pi, &scale);
  int hits = 0;
  for (auto _ : state)
    for (int k = 0; k < kSegments; ++k) {
      DecimalNumber a = Point(k), b = Point(k + 1);
      for (int p = -4; p <= 3; ++p) {  // pi/2 + p*pi
        DecimalNumber pole = Dec(2 * p + 1), two = Dec(2);
        BcdMultiply(&pole, &pi);
        BcdDivide(&pole, &two);
        DecimalNumber lo = pole, hi = pole;
        hits += BcdCompare(&lo, &a) != 2 && BcdCompare(&hi, &b) != 4;
      }
      // int(x) truncates, intg(2x) takes the floor of the doubled value.
      DecimalNumber ia = a, ib = b, ga = a, gb = b, two = Dec(2);
      BcdIntPart(&ia);
      BcdIntPart(&ib);
      BcdMultiply(&ga, &two);
      BcdMultiply(&gb, &two);
      BcdFloor(&ga);
      BcdFloor(&gb);
      hits += BcdCompare(&ia, &ib) != BcdCompare(&ia, &ia) || BcdCompare(&ga, &gb) != BcdCompare(&ga, &ga);
    }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_FloorByHand)->Unit(benchmark::kMillisecond);

void BM_CompileTenGraphTexts(benchmark::State& state) {
  SetUpEngineOnce();
  const char* texts[] = {"sin(x)",        "x^2-3*x+2", "1/(x-1)",      "e^(-x^2)",        "ln(x)+x",
                         "abs(x-2)",      "sqrt(x+4)", "tan(x)/x",     "x^3-2*x^2+x-7",  "cos(2*x)*sin(x)"};
  int failed = 0;
  for (auto _ : state)
    for (const char* t : texts) {
      int code = 0;
      uint8_t* image = CasCompileGraphText(t, CasHeapAllocate, &code);
      failed += image == nullptr;
      benchmark::DoNotOptimize(image);
      CasHeapRelease(image);
    }
  // A text that fails to compile would time its refusal, not a compilation.
  state.counters["failed"] = failed;
}
BENCHMARK(BM_CompileTenGraphTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
