// The plotting loop: ExprHandle::EvalNumberAt1 over 1000 values of x, on the
// direct road (a walk over the heap tree) and on the engine road (the guarded
// evaluation at a value that a tree the direct road cannot take uses), against
// the floor: the same expression in DecimalNumber arithmetic written out by
// hand, in the same run. Ratios are reported against the floor's time.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/startup/startup.h"
#include "engine_setup.h"
#include "cas/applayer/eval_at_decimal.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kPoints = 1000;

// x from -5 to 4.99 in steps of 0.01.
const std::vector<DecimalNumber>& Points() {
  static const std::vector<DecimalNumber> points = [] {
    std::vector<DecimalNumber> p(kPoints);
    DecimalNumber hundred{};
    BcdFromInt(100, &hundred);
    for (int i = 0; i < kPoints; ++i) {
      BcdFromInt(i - 500, &p[i]);
      BcdDivide(&p[i], &hundred);
    }
    return p;
  }();
  return points;
}

const char* const kTexts[] = {"x^2+3*x+1", "(x^3-1)/(x+2)"};

DecimalNumber ByHand(int which, const DecimalNumber& x) {
  DecimalNumber one{}, two{}, three{};
  BcdFromInt(1, &one);
  BcdFromInt(2, &two);
  BcdFromInt(3, &three);
  if (which == 0) {
    DecimalNumber a = x, b = x;
    BcdMultiply(&a, &x);
    BcdMultiply(&b, &three);
    BcdAdd(&a, &b);
    BcdAdd(&a, &one);
    return a;
  }
  DecimalNumber num = x, den = x;
  BcdMultiply(&num, &x);
  BcdMultiply(&num, &x);
  BcdSubtract(&num, &one);
  BcdAdd(&den, &two);
  BcdDivide(&num, &den);
  return num;
}

void Floor(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  for (auto _ : state)
    for (const DecimalNumber& x : Points()) benchmark::DoNotOptimize(ByHand(which, x));
  state.SetLabel(kTexts[which]);
}

void Direct(benchmark::State& state) {
  SetUpEngineOnce();
  const int which = static_cast<int>(state.range(0));
  const ExprHandle f(kTexts[which], 1);
  ExprHandle x;
  x.SetTree(CasHeapName("x"));
  for (auto _ : state)
    for (const DecimalNumber& v : Points()) benchmark::DoNotOptimize(f.EvalNumberAt1(x, v));
  state.counters["state"] = f.Body()->state;
  state.SetLabel(kTexts[which]);
}

void Engine(benchmark::State& state) {
  SetUpEngineOnce();
  const int which = static_cast<int>(state.range(0));
  const ExprHandle f(kTexts[which], 1);
  ExprHandle x;
  x.SetTree(CasHeapName("x"));
  for (auto _ : state)
    for (const DecimalNumber& v : Points())
      benchmark::DoNotOptimize(CasEvalAtDecimalGuarded(f.GetTree(), x.GetTree(), v, false, nullptr));
  state.SetLabel(kTexts[which]);
}

BENCHMARK(Floor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Direct)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
