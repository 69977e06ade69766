// Times the regression kernels on the built-in decimal backend against the GNU Scientific Library
// on the same doubles, in one run: the linear regression of 9,999 points against gsl_fit_linear
// (with frequencies against gsl_fit_wlinear), the quartic regression against gsl_multifit_linear
// on 6,000 points (the design matrix built inside the loop, as the kernel forms its sums there;
// main memory holds no more with the kernel's work lists), the normal
// probability plot data against gsl_sort plus gsl_cdf_ugaussian_Pinv. The sinusoidal regression
// of 100 points and the logistic regression of 50 are timed alone, with the count of linear
// solves each made.
#include <benchmark/benchmark.h>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_fit.h>
#include <gsl/gsl_multifit.h>
#include <gsl/gsl_sort.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "apps/stat/engine/sta_normal_plot.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_reg_iterative.h"
#include "apps/stat/engine/sta_regression.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "stat_bench_lists.h"
#include "storage/setup_flags.h"

namespace {

using statbench::kCount;
using statbench::Sequence;
using statbench::Store;
using statbench::Values;

// Main memory holds 512 KB: each benchmark stores only its own lists. The quartic fit keeps two
// work lists as long as its data, so its 6,000 points (four lists) are as many as fit.
constexpr int kQuarticCount = 6000;

enum class Set { kNone, kLinear, kWeighted, kQuartic, kPlot, kSine, kLogistic };

struct Data {
  std::vector<double> x = Values(1, 10), y = Values(2, 120), f = Values(3, 0.005);
  std::vector<double> qx = Values(4, 10, kQuarticCount), qy = Values(5, 120, kQuarticCount);
  std::vector<double> sx, sy, lx, ly;
  Set current = Set::kNone;
  Data() {
    if (McsFormat() != kMcsOk) std::abort();
    BcdResetBackend();
    StupSetFlag(kStupFlagAngleUnit, kAngleRadians);
    for (double& w : f) w = std::round(w * 1000) + 1;  // integer frequencies 1 to 6
    // A noisy sine of 100 points and a noisy logistic curve of 50.
    Sequence s{7};
    for (int k = 0; k < 100; ++k) {
      sx.push_back(0.1 * k);
      sy.push_back(std::round((2 * std::sin(1.3 * sx.back() + 0.4) + 1 + 0.05 * (s.Next() - 0.5)) * 1e6) / 1e6);
    }
    for (int k = 0; k < 50; ++k) {
      lx.push_back(0.2 * k);
      ly.push_back(std::round((10 / (1 + 5 * std::exp(-0.8 * lx.back())) + 0.05 * (s.Next() - 0.5)) * 1e6) / 1e6);
    }
  }
  void Use(Set set) {
    if (set == current) return;
    for (const char* name : {"x", "y", "f", "ns", "nz"}) McsDeleteVariable("main", name);
    switch (set) {
      case Set::kWeighted: Store("f", f); [[fallthrough]];
      case Set::kLinear:
        Store("x", x);
        Store("y", y);
        break;
      case Set::kQuartic:
        Store("x", qx);
        Store("y", qy);
        break;
      case Set::kPlot: Store("y", y); break;
      case Set::kSine:
        Store("x", sx);
        Store("y", sy);
        break;
      default:
        Store("x", lx);
        Store("y", ly);
        break;
    }
    current = set;
  }
};

Data& Lists(Set set) {
  static Data data;
  data.Use(set);
  return data;
}

const StatListRef kX{"main", "x"}, kY{"main", "y"}, kF{"main", "f"};

void Linear_Engine(benchmark::State& state) {
  Lists(Set::kLinear);
  StaRegResult r;
  for (auto _ : state) {
    if (StaPolyReg(kX, kY, kF, 0, 1, &r)) state.SkipWithError("failed");
  }
}

void Linear_Gsl(benchmark::State& state) {
  const Data& d = Lists(Set::kLinear);
  double c0, c1, v00, v01, v11, sumsq;
  for (auto _ : state) {
    gsl_fit_linear(d.x.data(), 1, d.y.data(), 1, d.x.size(), &c0, &c1, &v00, &v01, &v11, &sumsq);
    benchmark::DoNotOptimize(c1);
  }
}

void LinearFreq_Engine(benchmark::State& state) {
  Lists(Set::kWeighted);
  StaRegResult r;
  for (auto _ : state) {
    if (StaPolyReg(kX, kY, kF, 1, 1, &r)) state.SkipWithError("failed");
  }
}

void LinearFreq_Gsl(benchmark::State& state) {
  const Data& d = Lists(Set::kWeighted);
  double c0, c1, v00, v01, v11, chisq;
  for (auto _ : state) {
    gsl_fit_wlinear(d.x.data(), 1, d.f.data(), 1, d.y.data(), 1, d.x.size(), &c0, &c1, &v00, &v01, &v11, &chisq);
    benchmark::DoNotOptimize(c1);
  }
}

void Quartic_Engine(benchmark::State& state) {
  Lists(Set::kQuartic);
  StaRegResult r;
  for (auto _ : state) {
    if (StaPolyReg(kX, kY, kF, 0, 4, &r)) state.SkipWithError("failed");
  }
}

void Quartic_Gsl(benchmark::State& state) {
  const Data& d = Lists(Set::kQuartic);
  const size_t n = d.qx.size();
  gsl_matrix* design = gsl_matrix_alloc(n, 5);
  gsl_matrix* cov = gsl_matrix_alloc(5, 5);
  gsl_vector* c = gsl_vector_alloc(5);
  gsl_vector_const_view y = gsl_vector_const_view_array(d.qy.data(), n);
  gsl_multifit_linear_workspace* work = gsl_multifit_linear_alloc(n, 5);
  double chisq;
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      double p = 1;
      for (size_t j = 0; j < 5; ++j, p *= d.qx[i]) gsl_matrix_set(design, i, j, p);
    }
    gsl_multifit_linear(design, &y.vector, c, cov, &chisq, work);
    benchmark::DoNotOptimize(chisq);
  }
  gsl_multifit_linear_free(work);
  gsl_vector_free(c);
  gsl_matrix_free(cov);
  gsl_matrix_free(design);
}

void NormalPlot_Engine(benchmark::State& state) {
  Lists(Set::kPlot);
  for (auto _ : state) {
    if (StaNormalPlotData(kY, {"main", "ns"}, {"main", "nz"})) state.SkipWithError("failed");
  }
}

void NormalPlot_Gsl(benchmark::State& state) {
  const Data& d = Lists(Set::kPlot);
  std::vector<double> sorted(d.y.size()), scores(d.y.size());
  for (auto _ : state) {
    sorted = d.y;
    gsl_sort(sorted.data(), 1, sorted.size());
    const double n = static_cast<double>(sorted.size());
    for (size_t k = 0; k < sorted.size(); ++k) scores[k] = gsl_cdf_ugaussian_Pinv((2.0 * k + 1) / (2 * n));
    benchmark::DoNotOptimize(scores.data());
  }
}

void Sine_Engine(benchmark::State& state) {
  Lists(Set::kSine);
  StaRegResult r;
  for (auto _ : state) {
    if (StaSinReg(kX, kY, &r)) state.SkipWithError("failed");
  }
  state.counters["solves"] = StaSinLastSolveCount();
}

void Logistic_Engine(benchmark::State& state) {
  Lists(Set::kLogistic);
  StaRegResult r;
  for (auto _ : state) {
    if (StaLogisticReg(kX, kY, &r)) state.SkipWithError("failed");
  }
  state.counters["solves"] = StaLogisticLastSolveCount();
}

}  // namespace

BENCHMARK(Linear_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(Linear_Gsl)->Unit(benchmark::kMillisecond);
BENCHMARK(LinearFreq_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(LinearFreq_Gsl)->Unit(benchmark::kMillisecond);
BENCHMARK(Quartic_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(Quartic_Gsl)->Unit(benchmark::kMillisecond);
BENCHMARK(NormalPlot_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(NormalPlot_Gsl)->Unit(benchmark::kMillisecond);
BENCHMARK(Sine_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(Logistic_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
