// Times the statistics calculation driver on the built-in decimal backend against its floor, in
// one run, in a main memory whose free space at the calculation's peak is half filled with other
// variables (placed after the data, so that a list that grows moves them): StatCalc::Run of the
// one-variable statistics with a frequency list (of as many values as main memory holds with the
// kernels' work lists: each of the quartiles and the modes keeps two lists of the data's length,
// so 9,999 values and their frequencies do not fit in 512 KB) and of 9,999 values without one,
// and of a linear regression of 9,999 points, each against the engine routines of that run called
// directly; MakeResidualList of that regression into a new list against the floor's writes, 9,999
// reals written into a list created at its full length. The modified box plot of 9,999 values of
// which about half are distinct outliers (the run, the box data and the outlier list) is timed
// alone.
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
const StatListRef kModes{"system", "\xE4\x91"};

enum class Set { kNone, kOneVarFreq, kOneVar, kLinear, kBox };

// A filler variable of bytes in a folder after "main" (none for 0).
bool Fill(uint32_t bytes) {
  McsDeleteVariable(kFillerFolder, "filler");
  return bytes == 0 || McsWriteVariable(kFillerFolder, "filler", 1, bytes, nullptr) == kMcsOk;
}

// The engine routines of a set's run, as the driver calls them: whether they all succeed.
bool Kernels(Set set) {
  if (set == Set::kOneVarFreq || set == Set::kOneVar) {
    const bool weighted = set == Set::kOneVarFreq;
    StatListSummary s;
    DecimalNumber q, low, high, modal;
    uint32_t count = 0;
    bool ok = (weighted ? StaOneVarStatsFreq(kX, kF, &s) : StaOneVarStats(kX, &s)) == 0;
    ok = (weighted ? StaFirstQuartileFreq(kX, kF, &q) : StaFirstQuartile(kX, &q)) == 0 && ok;
    ok = (weighted ? StaMedianFreq(kX, kF, &q) : StaMedian(kX, &q)) == 0 && ok;
    ok = (weighted ? StaThirdQuartileFreq(kX, kF, &q) : StaThirdQuartile(kX, &q)) == 0 && ok;
    ok = StaListMinMax(kX, &low, &high) == 0 && ok;
    return StaMode(kX, kF, weighted, kModes, &count, &modal) == 0 && ok;
  }
  StaRegResult r;
  DecimalNumber mse, r2;
  return StaPolyReg(kX, kY, kF, 0, 1, &r) == 0 && StaRegErrorStats(kStaModelLinear, kX, kY, kF, r, 0, &mse, &r2) == 0;
}

// Whether a set's calculation fits: its kernels, and for the regression the residual list too.
bool Fits(Set set) {
  bool ok = Kernels(set);
  McsDeleteVariable("system", "\xE4\x91");
  if (ok && set == Set::kLinear) {
    ok = McsCreateList("main", "res", 12, kCount, 1) == kMcsOk;
    McsDeleteVariable("main", "res");
  }
  return ok;
}

struct Data {
  std::vector<double> x = Values(1, 10), y = Values(2, 120), f = Values(3, 0.005);
  std::vector<double> box;
  Set current = Set::kNone;
  uint32_t filled = 0, count = 0;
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
  void Make(Set set, uint32_t n) {
    for (const char* name : {"x", "y", "f", "res"}) McsDeleteVariable("main", name);
    Fill(0);
    auto first = [n](const std::vector<double>& v) { return std::vector<double>(v.begin(), v.begin() + n); };
    switch (set) {
      case Set::kOneVarFreq: Store("f", first(f)); [[fallthrough]];
      case Set::kOneVar: Store("x", first(x)); break;
      case Set::kLinear:
        Store("x", x);
        Store("y", y);
        break;
      default: Store("x", box); break;
    }
    count = n;
  }
  void Use(Set set) {
    if (set == current) return;
    current = set;
    if (set == Set::kBox) {
      Make(set, kCount);
      filled = 0;
      return;
    }
    // As many values as fit, in steps of 250.
    uint32_t n = kCount;
    for (Make(set, n); !Fits(set); Make(set, n)) {
      if (n <= 250) std::abort();
      n = n == kCount ? 9750 : n - 250;
    }
    // The largest filler with which the calculation still fits, halved.
    uint32_t low = 0, high = McsGetFreeSpace();
    while (high - low > 1024) {
      const uint32_t middle = (low + (high - low) / 2) & ~3u;
      (Fill(middle) && Fits(set) ? low : high) = middle;
    }
    filled = (low / 2) & ~3u;
    if (!Fill(filled) || !Fits(set)) std::abort();
  }
};

Data& Lists(Set set) {
  static Data data;
  data.Use(set);
  return data;
}

void Report(benchmark::State& state, const Data& d) {
  state.counters["n"] = d.count;
  state.counters["filler_bytes"] = d.filled;
}

void RunKernels(benchmark::State& state, Set set) {
  Report(state, Lists(set));
  for (auto _ : state) {
    if (!Kernels(set)) state.SkipWithError("kernels failed");
  }
}

void RunDriver(benchmark::State& state, Set set) {
  Report(state, Lists(set));
  StatCalc calc;
  calc.SetXList("main", "x", false);
  calc.SetYList("main", "y", false);
  if (set == Set::kOneVarFreq) calc.SetFreq("main", "f", false, false);
  calc.SetKind(set == Set::kLinear ? 3 : 1, false);
  for (auto _ : state) {
    if (calc.Run(true) != 0) state.SkipWithError("run failed");
  }
  calc.DeleteWorkLists();
}

void OneVarFreq_Kernels(benchmark::State& state) { RunKernels(state, Set::kOneVarFreq); }
void OneVarFreq_Run(benchmark::State& state) { RunDriver(state, Set::kOneVarFreq); }
void OneVar_Kernels(benchmark::State& state) { RunKernels(state, Set::kOneVar); }
void OneVar_Run(benchmark::State& state) { RunDriver(state, Set::kOneVar); }
void LinReg_Kernels(benchmark::State& state) { RunKernels(state, Set::kLinear); }
void LinReg_Run(benchmark::State& state) { RunDriver(state, Set::kLinear); }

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

BENCHMARK(OneVarFreq_Kernels)->Unit(benchmark::kMillisecond);
BENCHMARK(OneVarFreq_Run)->Unit(benchmark::kMillisecond);
BENCHMARK(OneVar_Kernels)->Unit(benchmark::kMillisecond);
BENCHMARK(OneVar_Run)->Unit(benchmark::kMillisecond);
BENCHMARK(LinReg_Kernels)->Unit(benchmark::kMillisecond);
BENCHMARK(LinReg_Run)->Unit(benchmark::kMillisecond);
BENCHMARK(Residual_FloorWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(Residual_MakeList)->Unit(benchmark::kMillisecond);
BENCHMARK(ModBox_Outliers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
