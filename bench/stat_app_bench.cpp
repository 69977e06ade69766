// Times the statistics calculation driver on the built-in decimal backend against its floor, in
// one run, in a main memory whose free space after the benchmark's own lists is half filled with
// other variables (placed after them, so that a list that grows moves data): StatCalc::Run of the
// one-variable statistics of 9,999 values with a frequency list against the engine routines of
// that run called directly; Run of a linear regression of 9,999 points against its kernels; and
// MakeResidualList of that regression into a new list against the floor's writes, 9,999 reals
// written into a list created at its full length. The modified box plot of 9,999 values of which
// about half are distinct outliers (the run, the box data and the outlier list) is timed alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/startup/startup.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_plot_builders.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_regression.h"
#include "apps/stat/engine/sta_summary.h"
#include "numtext/decimal_backend.h"
#include "stat_bench_lists.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace {

using statbench::kCount;
using statbench::Store;
using statbench::Values;

constexpr char kFillerFolder[] = "@REV1";
const StatListRef kX{"main", "x"}, kY{"main", "y"}, kF{"main", "f"};

enum class Set { kNone, kOneVar, kLinear, kBox };

struct Data {
  std::vector<double> x = Values(1, 10), y = Values(2, 120), f = Values(3, 0.005);
  std::vector<double> box;
  Set current = Set::kNone;
  uint32_t filled = 0;
  Data() {
    if (McsFormat() != kMcsOk) std::abort();
    InstallHandheldSoftware();
    BcdResetBackend();
    StupSetFlag(51, 0);
    for (double& w : f) w = std::round(w * 1000) + 1;  // integer frequencies 1 to 6
    for (size_t k = 0; k < y.size(); ++k) y[k] = std::round((3 * x[k] + y[k] / 10) * 1000) / 1000;
    // 5,200 equal values hold both quartiles, so that the other 4,799, all distinct, lie beyond
    // the fences (but the two extremes).
    for (int k = 0; k < 2400; ++k) box.push_back(-1 - k * 0.25);
    for (int k = 0; k < 5200; ++k) box.push_back(50);
    for (int k = 0; k < 2399; ++k) box.push_back(101 + k * 0.25);
  }
  void Use(Set set) {
    if (set == current) return;
    for (const char* name : {"x", "y", "f", "res"}) McsDeleteVariable("main", name);
    McsDeleteVariable(kFillerFolder, "filler");
    switch (set) {
      case Set::kOneVar:
        Store("x", x);
        Store("f", f);
        break;
      case Set::kLinear:
        Store("x", x);
        Store("y", y);
        break;
      default: Store("x", box); break;
    }
    // The residual list is made inside the loop: its room stays free.
    const uint32_t reserve = set == Set::kLinear ? 16 * kCount + 64 : 0;
    const uint32_t free = McsGetFreeSpace();
    filled = set == Set::kBox ? 0 : ((free - reserve) / 2) & ~3u;
    if (filled != 0 && McsWriteVariable(kFillerFolder, "filler", 1, filled, nullptr) != kMcsOk) std::abort();
    current = set;
  }
};

Data& Lists(Set set) {
  static Data data;
  data.Use(set);
  return data;
}

void Report(benchmark::State& state, const Data& d) { state.counters["filler_bytes"] = d.filled; }

// The engine routines of a one-variable run with frequencies, as the driver calls them.
void OneVar_Kernels(benchmark::State& state) {
  Report(state, Lists(Set::kOneVar));
  StatListSummary s;
  DecimalNumber q, low, high, modal;
  uint32_t count = 0;
  const StatListRef modes{"system", "\xE4\x91"};
  for (auto _ : state) {
    StaOneVarStatsFreq(kX, kF, &s);
    StaFirstQuartileFreq(kX, kF, &q);
    StaMedianFreq(kX, kF, &q);
    StaThirdQuartileFreq(kX, kF, &q);
    StaListMinMax(kX, &low, &high);
    if (StaMode(kX, kF, true, modes, &count, &modal) != 0) state.SkipWithError("mode failed");
  }
}

void OneVar_Run(benchmark::State& state) {
  Report(state, Lists(Set::kOneVar));
  StatCalc calc;
  calc.SetXList("main", "x", false);
  calc.SetFreq("main", "f", false, false);
  calc.SetKind(1, false);
  for (auto _ : state) {
    if (calc.Run(true) != 0) state.SkipWithError("run failed");
  }
  calc.DeleteWorkLists();
}

void LinReg_Kernels(benchmark::State& state) {
  Report(state, Lists(Set::kLinear));
  StaRegResult r;
  DecimalNumber mse, r2;
  for (auto _ : state) {
    if (StaPolyReg(kX, kY, kF, 0, 1, &r) != 0) state.SkipWithError("fit failed");
    StaRegErrorStats(kStaModelLinear, kX, kY, kF, r, 0, &mse, &r2);
  }
}

void LinReg_Run(benchmark::State& state) {
  Report(state, Lists(Set::kLinear));
  StatCalc calc;
  calc.SetXList("main", "x", false);
  calc.SetYList("main", "y", false);
  calc.SetKind(3, false);
  for (auto _ : state) {
    if (calc.Run(true) != 0) state.SkipWithError("run failed");
  }
  calc.DeleteWorkLists();
}

// The floor of the residual list: a new list of 9,999 reals created at its full length and
// written element by element.
void Residual_FloorWrites(benchmark::State& state) {
  Report(state, Lists(Set::kLinear));
  const DecimalNumber value = StaConstant("-1.25");
  for (auto _ : state) {
    McsDeleteVariable("main", "res");
    if (McsCreateList("main", "res", 12, kCount, 1) != kMcsOk) state.SkipWithError("no room");
    for (uint32_t k = 0; k < kCount; ++k) McsSetListElement("main", "res", 12, k, 1, &value);
  }
  McsDeleteVariable("main", "res");
}

void Residual_MakeList(benchmark::State& state) {
  Report(state, Lists(Set::kLinear));
  StatCalc calc;
  calc.SetXList("main", "x", false);
  calc.SetYList("main", "y", false);
  calc.SetKind(3, false);
  if (calc.Run(true) != 0) state.SkipWithError("run failed");
  for (auto _ : state) {
    if (calc.MakeResidualList("main", "res") != 0) state.SkipWithError("residuals failed");
  }
  McsDeleteVariable("main", "res");
  calc.DeleteWorkLists();
}

// A modified box plot of 9,999 values, 4,797 of them outliers listed one by one.
void ModBox_Outliers(benchmark::State& state) {
  Report(state, Lists(Set::kBox));
  StatGraphSetting setting;
  std::strcpy(setting.xFolder, "main");
  std::strcpy(setting.xList, "x");
  int32_t outliers = 0;
  for (auto _ : state) {
    StatCalc calc;
    calc.SetXList("main", "x", false);
    calc.SetKind(21, false);
    if (calc.Run(false) != 0) state.SkipWithError("run failed");
    StatPlotData plot;
    plot.graphType = kStatGraphModBox;
    plot.SetDrawingLists(1);
    McsDeleteVariable(plot.yFolder, plot.yName);
    DecimalNumber box[11];
    calc.CopyBoxValues(box);
    std::copy(box, box + 10, plot.summary);
    plot.lowFlag = box[10].bytes[0];
    plot.highFlag = box[10].bytes[1];
    if (StaBoxData(&plot) != 0 || StaModBoxOutliers(setting, &plot) != 0) state.SkipWithError("build failed");
    outliers = plot.lowOutliers + plot.highOutliers;
    calc.DeleteWorkLists();
  }
  state.counters["outliers"] = outliers;
}

}  // namespace

BENCHMARK(OneVar_Kernels)->Unit(benchmark::kMillisecond);
BENCHMARK(OneVar_Run)->Unit(benchmark::kMillisecond);
BENCHMARK(LinReg_Kernels)->Unit(benchmark::kMillisecond);
BENCHMARK(LinReg_Run)->Unit(benchmark::kMillisecond);
BENCHMARK(Residual_FloorWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(Residual_MakeList)->Unit(benchmark::kMillisecond);
BENCHMARK(ModBox_Outliers)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
