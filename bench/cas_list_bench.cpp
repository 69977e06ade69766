// The list commands on long lists: sortA, sum, mean and median of n random
// integers and of n random decimals, the list trees built directly (a command
// text that long passes the 15360-byte limit) in an engine heap raised to
// 16 MiB. Peers in the same run: std::stable_sort of the same values as
// doubles, and their exact sum in GMP's mpq_class. A last group finds the
// longest list each command handles in the default engine memory.
#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <algorithm>
#include <random>
#include <vector>

#include "cas/commands/list/list_commands.h"
#include "cas/commands/list/list_helpers.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "engine_setup.h"
#include "numtext/decimal_builtin.h"

namespace {

constexpr int kDefaultHeapUnits = 4;
constexpr int kBigHeapUnits = 255;

// Integers in -10^6..10^6, or decimals with three places in the same range.
std::vector<double> Values(size_t n, bool decimals) {
  std::mt19937 rng(66);
  std::uniform_int_distribution<int> pick(-1000000, 1000000);
  std::vector<double> out(n);
  for (double& v : out) v = decimals ? pick(rng) / 1000.0 : pick(rng);
  return out;
}

ExprNode* BuildList(const std::vector<double>& values, bool decimals) {
  std::vector<ExprNode*> items;
  items.reserve(values.size());
  for (double v : values) {
    if (decimals) {
      DecimalNumber d;
      BcdFromDouble(v, &d);
      items.push_back(CasDecimalLeaf(d));
    } else {
      items.push_back(CasIntegerFromInt(static_cast<int32_t>(v)));
    }
  }
  ExprNode* list = CasNodeOfArgs(kOpList, items);
  list->flags |= kNodeEvaluated;
  return list;
}

using Handler = ExprNode* (*)(ExprNode*);

struct Command {
  const char* name;
  Handler run;
};

constexpr Command kCommands[] = {{"sortA", CasSortA}, {"sum", CasSum}, {"mean", CasMean}, {"median", CasMedian}};
constexpr int kOps[] = {111, 108, 100, 101};

// One call of the command on a fresh list of n values; the code raised, if any.
int RunOnce(int which, const std::vector<double>& values, bool decimals, ExprNode** result) {
  return CasGuarded([&] {
    CasResetSession();
    ExprNode* node = CasMakeUnary(kOps[which], BuildList(values, decimals));
    *result = kCommands[which].run(node);
    benchmark::DoNotOptimize(*result);
  });
}

// args: command, decimals, n.
void BM_List(benchmark::State& state) {
  SetUpEngineOnce();
  const int which = static_cast<int>(state.range(0));
  const bool decimals = state.range(1) != 0;
  const std::vector<double> values = Values(static_cast<size_t>(state.range(2)), decimals);
  CasSetHeapUnits(kBigHeapUnits);
  CasHeapDestroy();
  CasMemoryReset();
  int code = 0;
  for (auto _ : state) {
    // The list is built outside the timing: only the command is measured.
    state.PauseTiming();
    CasMemoryReset();
    ExprNode* node = nullptr;
    code = CasGuarded([&] { node = CasMakeUnary(kOps[which], BuildList(values, decimals)); });
    state.ResumeTiming();
    code = code ? code : CasGuarded([&] {
      CasResetSession();
      benchmark::DoNotOptimize(kCommands[which].run(node));
    });
  }
  if (code) state.SkipWithError("the engine raised an error");
  state.SetLabel(std::string(kCommands[which].name) + (decimals ? " decimals" : " integers"));
  state.SetComplexityN(state.range(2));
  CasSetHeapUnits(kDefaultHeapUnits);
  CasHeapDestroy();
  CasMemoryReset();
}

void ListArgs(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < 4; ++which)
    for (int decimals = 0; decimals < 2; ++decimals)
      for (int n : {1250, 2500, 5000, 10000}) b->Args({which, decimals, n});
}
BENCHMARK(BM_List)->Apply(ListArgs)->Unit(benchmark::kMillisecond);

// Peers: stable sort of the doubles, exact sum of the values as fractions.
void BM_StableSortDoubles(benchmark::State& state) {
  const std::vector<double> values = Values(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    std::vector<double> copy = values;
    std::stable_sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_StableSortDoubles)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

void BM_GmpExactSum(benchmark::State& state) {
  const bool decimals = state.range(1) != 0;
  const std::vector<double> values = Values(static_cast<size_t>(state.range(0)), decimals);
  std::vector<mpq_class> exact;
  for (double v : values) {
    mpq_class q(static_cast<long>(decimals ? v * 1000 : v), decimals ? 1000 : 1);
    q.canonicalize();
    exact.push_back(q);
  }
  for (auto _ : state) {
    mpq_class total = 0;
    for (const mpq_class& q : exact) total += q;
    benchmark::DoNotOptimize(total.get_mpq_t());
  }
}
BENCHMARK(BM_GmpExactSum)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// The longest list (in steps of 250) each command handles in the default
// 256 KiB engine memory; reported as a counter, measured once.
void BM_LongestInDefaultMemory(benchmark::State& state) {
  SetUpEngineOnce();
  const int which = static_cast<int>(state.range(0));
  const bool decimals = state.range(1) != 0;
  CasSetHeapUnits(kDefaultHeapUnits);
  CasHeapDestroy();
  CasMemoryReset();
  int longest = 0;
  for (auto _ : state) {
    longest = 0;
    for (int n = 250; n <= 32750; n += 250) {
      ExprNode* result = nullptr;
      const int code = RunOnce(which, Values(static_cast<size_t>(n), decimals), decimals, &result);
      CasMemoryReset();
      if (code || !result || result->op == kOpError) break;
      longest = n;
    }
  }
  state.counters["longest"] = longest;
  state.SetLabel(std::string(kCommands[which].name) + (decimals ? " decimals" : " integers"));
}
BENCHMARK(BM_LongestInDefaultMemory)
    ->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})
    ->Args({2, 0})->Args({2, 1})->Args({3, 0})->Args({3, 1})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
