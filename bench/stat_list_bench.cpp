// Times the statistics engine's list routines on the built-in decimal backend against the same
// computations in doubles, in one run: the one-variable statistics of 10,000 values against
// gsl_stats_mean plus gsl_stats_sd, and with a frequency list against gsl_stats_wmean plus
// gsl_stats_wsd; the three quartiles against gsl_sort plus gsl_stats_quantile_from_sorted_data;
// the two-sample t test on two lists of 10,000 against gsl_stats_mean, gsl_stats_variance and
// gsl_cdf_tdist_Q; the multi-sort of 10,000 values carrying one list against std::sort of index
// pairs (6000 values there: see kSorted).
#include <benchmark/benchmark.h>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_sort.h>
#include <gsl/gsl_statistics_double.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_sort.h"
#include "apps/stat/engine/sta_summary.h"
#include "apps/stat/engine/sta_t_tests.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "stat_bench_lists.h"

namespace {

using statbench::kCount;
using statbench::Store;
using statbench::Values;

struct Data {
  std::vector<double> x = Values(1, 100), y = Values(2, 120), f = Values(3, 0.005);
  Data() {
    if (McsFormat() != kMcsOk) std::abort();
    BcdResetBackend();
    for (double& w : f) w = std::round(w * 1000) + 1;  // integer frequencies 1 to 6
    Store("x", x);
    Store("y", y);
    Store("f", f);
  }
};

Data& Lists() {
  static Data data;
  return data;
}

void OneVar_Engine(benchmark::State& state) {
  Lists();
  StatListSummary s;
  for (auto _ : state) benchmark::DoNotOptimize(StaOneVarStats({"main", "x"}, &s));
}
void OneVar_Gsl(benchmark::State& state) {
  const Data& d = Lists();
  for (auto _ : state) {
    benchmark::DoNotOptimize(gsl_stats_mean(d.x.data(), 1, d.x.size()) + gsl_stats_sd(d.x.data(), 1, d.x.size()));
  }
}
void OneVarFreq_Engine(benchmark::State& state) {
  Lists();
  StatListSummary s;
  for (auto _ : state) benchmark::DoNotOptimize(StaOneVarStatsFreq({"main", "x"}, {"main", "f"}, &s));
}
void OneVarFreq_Gsl(benchmark::State& state) {
  const Data& d = Lists();
  for (auto _ : state) {
    benchmark::DoNotOptimize(gsl_stats_wmean(d.f.data(), 1, d.x.data(), 1, d.x.size()) +
                             gsl_stats_wsd(d.f.data(), 1, d.x.data(), 1, d.x.size()));
  }
}
void Quartiles_Engine(benchmark::State& state) {
  // The sorted work copy needs room: main memory holds the data and its copy only when the
  // other lists are away.
  const Data& d = Lists();
  McsDeleteVariable("main", "y");
  McsDeleteVariable("main", "f");
  DecimalNumber q1, m, q3;
  for (auto _ : state) {
    if (StaFirstQuartile({"main", "x"}, &q1) | StaMedian({"main", "x"}, &m) | StaThirdQuartile({"main", "x"}, &q3)) {
      state.SkipWithError("quartiles failed");
      break;
    }
  }
  Store("y", d.y);
  Store("f", d.f);
}
void Quartiles_Gsl(benchmark::State& state) {
  const Data& d = Lists();
  for (auto _ : state) {
    std::vector<double> v = d.x;
    gsl_sort(v.data(), 1, v.size());
    benchmark::DoNotOptimize(gsl_stats_quantile_from_sorted_data(v.data(), 1, v.size(), 0.25) +
                             gsl_stats_median_from_sorted_data(v.data(), 1, v.size()) +
                             gsl_stats_quantile_from_sorted_data(v.data(), 1, v.size(), 0.75));
  }
}
void TTest_Engine(benchmark::State& state) {
  Lists();
  for (auto _ : state) {
    StatTwoSampleTTestParams r{};
    r.list1 = {"main", "x"};
    r.list2 = {"main", "y"};
    r.freq1 = r.freq2 = {"main", ""};
    benchmark::DoNotOptimize(StaTwoSampleTTest(1, &r));
  }
}
void TTest_Gsl(benchmark::State& state) {
  const Data& d = Lists();
  for (auto _ : state) {
    const double n1 = d.x.size(), n2 = d.y.size();
    const double m1 = gsl_stats_mean(d.x.data(), 1, n1), m2 = gsl_stats_mean(d.y.data(), 1, n2);
    const double v1 = gsl_stats_variance(d.x.data(), 1, n1), v2 = gsl_stats_variance(d.y.data(), 1, n2);
    const double se = std::sqrt(v1 / n1 + v2 / n2);
    const double df = std::pow(v1 / n1 + v2 / n2, 2) / (std::pow(v1 / n1, 2) / (n1 - 1) + std::pow(v2 / n2, 2) / (n2 - 1));
    benchmark::DoNotOptimize(2 * gsl_cdf_tdist_Q(std::abs((m1 - m2) / se), df));
  }
}
// The sort of 6000 values: the base, the carried list and the reorder copy "sta_clso" of 10,000
// values each would not fit in the 512 KB main memory beside each other.
constexpr size_t kSorted = 6000;

void MultiSort_Engine(benchmark::State& state) {
  const Data& d = Lists();
  for (const char* name : {"x", "y", "f"}) McsDeleteVariable("main", name);
  const std::vector<double> base(d.x.begin(), d.x.begin() + kSorted), other(d.y.begin(), d.y.begin() + kSorted);
  for (auto _ : state) {
    state.PauseTiming();
    Store("s", base);
    Store("c", other);
    state.ResumeTiming();
    const StatListRef carried[] = {{"main", "c"}};
    if (StaMultiSortA(1, {"main", "s"}, carried) != 0) {
      state.SkipWithError("sort failed");
      break;
    }
  }
}
void MultiSort_Std(benchmark::State& state) {
  const Data& d = Lists();
  for (auto _ : state) {
    std::vector<std::pair<double, int>> pairs(kSorted);
    for (size_t k = 0; k < pairs.size(); ++k) pairs[k] = {d.x[k], static_cast<int>(k)};
    std::sort(pairs.begin(), pairs.end());
    std::vector<double> carried(pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k) carried[k] = d.y[pairs[k].second];
    benchmark::DoNotOptimize(carried.data());
  }
}

BENCHMARK(OneVar_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneVar_Gsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneVarFreq_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneVarFreq_Gsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(Quartiles_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(Quartiles_Gsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(TTest_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(TTest_Gsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(MultiSort_Engine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(MultiSort_Std)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
