// Times the statistics engine's distribution kernels over fixed grids of 1000 points against
// the GNU Scientific Library on the same grids. Arguments: 0 the built-in decimal backend,
// 1 the handheld's routines (the engine only; GSL runs on doubles).
#include <benchmark/benchmark.h>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_randist.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_discrete.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_normal.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_backend.h"

namespace {

// Evaluates one distribution function per benchmark at a fixed grid of points, through the decimal
// engine or through GSL. MakeGrid builds each grid once in both number forms; RunEngine walks the
// decimals on the backend chosen by the first benchmark argument, and RunGsl walks the doubles.
// The small benchmark functions only pair a grid with a kernel and its parameters. For the t
// family a second argument picks the degrees of freedom. The macros at the end register these
// arguments, so their order must match the range() calls.
constexpr int kPoints = 1000;

// kPoints values from low to high, as doubles and as decimal numbers.
struct Grid {
  // Parallel arrays: the same index is the same point in both.
  std::vector<double> values;
  std::vector<DecimalNumber> decimals;
};

Grid MakeGrid(double low, double high, bool integers = false) {
  Grid g;
  for (int i = 0; i < kPoints; ++i) {
    // Takes the midpoint of each of the 1000 steps, so the ends are not hit: -5 to 5 gives -4.995
    // up to 4.995, and the areas stay strictly between 0 and 1.
    double v = low + (high - low) * (i + 0.5) / kPoints;
    // Truncation turns 0 to 50 into the integers 0 to 49, each repeated 20 times.
    if (integers) v = static_cast<double>(static_cast<long>(v));
    char text[32];
    // Ten digits are enough for the grids used here, whose points have at most six decimals.
    std::snprintf(text, sizeof text, "%.10g", v);
    g.values.push_back(v);
    g.decimals.push_back(StaConstant(text));
  }
  return g;
}

// Kernels that call this inside their lambda pay for the text conversion at each point, and that
// time counts for the engine.
DecimalNumber Dec(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return StaConstant(text);
}

using Kernel = std::function<void(const DecimalNumber&, DecimalNumber*)>;

// One iteration is a pass over the whole grid. The grid argument is evaluated before the body, so
// a grid is built before the backend is selected. The second reset keeps the chosen backend from
// carrying over into the next benchmark.
void RunEngine(benchmark::State& state, const Grid& grid, const Kernel& kernel) {
  BcdResetBackend();
  BcdSelectBackend(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    for (const DecimalNumber& x : grid.decimals) {
      DecimalNumber out;
      kernel(x, &out);
      benchmark::DoNotOptimize(out);
    }
  }
  BcdResetBackend();
  // Counts points, not passes, so the items per second of engine and GSL runs compare directly
  // despite their different time units.
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// Calls through std::function just as RunEngine does, so both sides carry a similar call overhead.
void RunGsl(benchmark::State& state, const Grid& grid, const std::function<double(double)>& f) {
  for (auto _ : state) {
    for (double x : grid.values) benchmark::DoNotOptimize(f(x));
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

const Grid& Line() {
  static const Grid g = MakeGrid(-5, 5);
  return g;
}
const Grid& Positive() {
  static const Grid g = MakeGrid(0.01, 20);
  return g;
}
// Probabilities for the inverse functions, kept off 0 and 1, where the inverse of an unbounded
// distribution is infinite.
const Grid& Areas() {
  static const Grid g = MakeGrid(0.001, 0.999);
  return g;
}
const Grid& Counts() {
  static const Grid g = MakeGrid(0, 50, true);
  return g;
}

const DecimalNumber& Zero() {
  static const DecimalNumber z = {};
  return z;
}
DecimalNumber PlusInfinity() {
  DecimalNumber x;
  BcdSetPlusInfinity(&x);
  return x;
}

// The normal family.
void BM_NormPD(benchmark::State& s) {
  RunEngine(s, Line(), [](const DecimalNumber& x, DecimalNumber* o) { StaNormPDValue(x, Dec(1), Zero(), o); });
}
void BM_GslNormPD(benchmark::State& s) { RunGsl(s, Line(), [](double x) { return gsl_ran_gaussian_pdf(x, 1); }); }
void BM_NormCD(benchmark::State& s) {
  // The interval starts at -30 in place of minus infinity. The normal area below that is about
  // 5e-198, so the result matches the lower tail that GSL computes.
  RunEngine(s, Line(), [](const DecimalNumber& x, DecimalNumber* o) { StaNormCDValue(Dec(-30), x, Dec(1), Zero(), o); });
}
void BM_GslNormCD(benchmark::State& s) { RunGsl(s, Line(), [](double x) { return gsl_cdf_gaussian_P(x, 1); }); }
void BM_InvNorm(benchmark::State& s) {
  RunEngine(s, Areas(), [](const DecimalNumber& a, DecimalNumber* o) { StaInvNormValue(-1, a, Dec(1), Zero(), o); });
}
void BM_GslInvNorm(benchmark::State& s) { RunGsl(s, Areas(), [](double a) { return gsl_cdf_gaussian_Pinv(a, 1); }); }

// t with df 5, 3.5 and 600 (range(1) selects).
double TDf(int k) { return k == 0 ? 5 : k == 1 ? 3.5 : 600; }
void BM_TPD(benchmark::State& s) {
  // Converted once, outside the timed loop. The lambda may hold it by reference because RunEngine
  // finishes before this function returns.
  const DecimalNumber df = Dec(TDf(static_cast<int>(s.range(1))));
  RunEngine(s, Line(), [&df](const DecimalNumber& x, DecimalNumber* o) { StaTPDValue(x, df, o); });
}
void BM_GslTPD(benchmark::State& s) {
  const double df = TDf(static_cast<int>(s.range(1)));
  RunGsl(s, Line(), [df](double x) { return gsl_ran_tdist_pdf(x, df); });
}
void BM_TCD(benchmark::State& s) {
  const DecimalNumber df = Dec(TDf(static_cast<int>(s.range(1))));
  // Integrates from x up to infinity, hence the upper-tail gsl_cdf_tdist_Q as its peer.
  RunEngine(s, Line(), [&df](const DecimalNumber& x, DecimalNumber* o) { StaTCDValue(x, PlusInfinity(), df, o); });
}
void BM_GslTCD(benchmark::State& s) {
  const double df = TDf(static_cast<int>(s.range(1)));
  RunGsl(s, Line(), [df](double x) { return gsl_cdf_tdist_Q(x, df); });
}
void BM_InvT(benchmark::State& s) {
  const DecimalNumber df = Dec(TDf(static_cast<int>(s.range(1))));
  RunEngine(s, Areas(), [&df](const DecimalNumber& a, DecimalNumber* o) { StaInvTCD(a, df, o); });
}
void BM_GslInvT(benchmark::State& s) {
  const double df = TDf(static_cast<int>(s.range(1)));
  // The peer inverts the upper tail, so small areas give large positive t values.
  RunGsl(s, Areas(), [df](double a) { return gsl_cdf_tdist_Qinv(a, df); });
}

// Chi-square (df 3) and F (5, 10).
void BM_ChiCD(benchmark::State& s) {
  RunEngine(s, Positive(), [](const DecimalNumber& x, DecimalNumber* o) { StaChiCDValue(Zero(), x, Dec(3), o); });
}
void BM_GslChiCD(benchmark::State& s) { RunGsl(s, Positive(), [](double x) { return gsl_cdf_chisq_P(x, 3); }); }
void BM_InvChi(benchmark::State& s) {
  RunEngine(s, Areas(), [](const DecimalNumber& a, DecimalNumber* o) { StaInvChiCD(a, Dec(3), o); });
}
void BM_GslInvChi(benchmark::State& s) { RunGsl(s, Areas(), [](double a) { return gsl_cdf_chisq_Qinv(a, 3); }); }
void BM_FCD(benchmark::State& s) {
  // Numerator degrees of freedom come first, then the denominator, in the same order as the GSL
  // call.
  RunEngine(s, Positive(), [](const DecimalNumber& x, DecimalNumber* o) { StaFCDValue(Zero(), x, Dec(5), Dec(10), o); });
}
void BM_GslFCD(benchmark::State& s) { RunGsl(s, Positive(), [](double x) { return gsl_cdf_fdist_P(x, 5, 10); }); }
void BM_InvF(benchmark::State& s) {
  RunEngine(s, Areas(), [](const DecimalNumber& a, DecimalNumber* o) { StaInvFCD(a, Dec(5), Dec(10), o); });
}
void BM_GslInvF(benchmark::State& s) { RunGsl(s, Areas(), [](double a) { return gsl_cdf_fdist_Qinv(a, 5, 10); }); }

// Binomial (n 50, p 0.3) and Poisson (lambda 20) cumulative functions.
void BM_BinomialCD(benchmark::State& s) {
  RunEngine(s, Counts(), [](const DecimalNumber& x, DecimalNumber* o) { StaBinomialCD(nullptr, x, Dec(50), Dec(0.3), o); });
}
void BM_GslBinomialCD(benchmark::State& s) {
  // The argument order differs between the two: GSL takes the probability before the number of
  // trials, the engine call above passes 50 and then 0.3. The cast loses nothing, since the grid
  // holds whole numbers from 0 to 49.
  RunGsl(s, Counts(), [](double x) { return gsl_cdf_binomial_P(static_cast<unsigned>(x), 0.3, 50); });
}
void BM_PoissonCD(benchmark::State& s) {
  RunEngine(s, Counts(), [](const DecimalNumber& x, DecimalNumber* o) { StaPoissonCD(nullptr, x, Dec(20), o); });
}
void BM_GslPoissonCD(benchmark::State& s) {
  RunGsl(s, Counts(), [](double x) { return gsl_cdf_poisson_P(static_cast<unsigned>(x), 20); });
}

}  // namespace

// Registers two runs per kernel, one for each backend number read by RunEngine.
#define ENGINE(fn) BENCHMARK(fn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
// Registers six runs: two backends times the three indexes that TDf maps to degrees of freedom.
#define ENGINE_DF(fn) BENCHMARK(fn)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond)
#define PEER(fn) BENCHMARK(fn)->Unit(benchmark::kMicrosecond)
// The first argument is a fixed placeholder that the GSL side does not read. It keeps the
// degrees-of-freedom index at range(1), where the t benchmarks look for it.
#define PEER_DF(fn) BENCHMARK(fn)->ArgsProduct({{0}, {0, 1, 2}})->Unit(benchmark::kMicrosecond)

// Each inverse right after its own cumulative function on the same backend, so that the two
// read side by side (the inverses are held to a few evaluations of it); the peers follow.
ENGINE(BM_NormPD);
PEER(BM_GslNormPD);
ENGINE(BM_NormCD);
ENGINE(BM_InvNorm);
PEER(BM_GslNormCD);
PEER(BM_GslInvNorm);
ENGINE_DF(BM_TPD);
PEER_DF(BM_GslTPD);
ENGINE_DF(BM_TCD);
ENGINE_DF(BM_InvT);
PEER_DF(BM_GslTCD);
PEER_DF(BM_GslInvT);
ENGINE(BM_ChiCD);
ENGINE(BM_InvChi);
PEER(BM_GslChiCD);
PEER(BM_GslInvChi);
ENGINE(BM_FCD);
ENGINE(BM_InvF);
PEER(BM_GslFCD);
PEER(BM_GslInvF);
ENGINE(BM_BinomialCD);
PEER(BM_GslBinomialCD);
ENGINE(BM_PoissonCD);
PEER(BM_GslPoissonCD);

BENCHMARK_MAIN();
