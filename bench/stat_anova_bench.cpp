// Times the statistics engine's chi-square test and analyses of variance on the built-in
// decimal backend against the same computations in doubles with the GNU Scientific Library:
// the one-way analysis of 5000 observations in 10 levels (the most that main memory holds with
// the analysis's three work lists of one element per observation) against the level means by
// gsl_stats_mean and gsl_cdf_fdist_Q; the two-way test of a 20 x 20 table against its expected
// counts and gsl_cdf_chisq_Q; the two-way analysis of a 4 x 5 design with 5 observations per
// cell against its four nested fits (additive, without A, without B, full) by
// gsl_multifit_linear.
#include <benchmark/benchmark.h>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_multifit.h>
#include <gsl/gsl_statistics_double.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "apps/stat/engine/sta_anova.h"
#include "apps/stat/engine/sta_chi_tests.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"

namespace {

// Runs each analysis twice over identical generated data, once through the decimal statistics
// engine on stored variables and once in doubles. The engine side starts with Setup, writes its
// input into main memory as decimal elements, and then repeats the engine call inside the timed
// loop. The double side reads the same vectors directly and computes the sums of squares and the
// tail probability itself. Results go to DoNotOptimize so that the work can't be dropped; the two
// sides are not compared with each other. These sizes fix the degrees of freedom of the tests.
constexpr int kObservations = 5000;
constexpr int kLevels = 10;
constexpr int kTable = 20;
constexpr int kA = 4, kB = 5, kPerCell = 5;

// Goes through text so that the decimal gets the short value meant, not the binary expansion of
// the double: 57.31 becomes "57.31", since ten significant digits hide the rounding error of the
// double.
DecimalNumber Dec(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return StaConstant(text);
}

// Creates the list at its full length first, then fills it by zero-based index. It has no delete
// step, so callers run Setup before it.
void Store(const char* name, const std::vector<double>& values) {
  if (McsCreateList("main", name, 12, static_cast<uint32_t>(values.size()), 1) != kMcsOk) std::abort();
  for (uint32_t k = 0; k < values.size(); ++k) {
    const DecimalNumber x = Dec(values[k]);
    McsSetListElement("main", name, 12, k, 1, &x);
  }
}

// Reproducible data: a linear congruential sequence in [0, 1).
struct Sequence {
  uint32_t state = 12345;
  double Next() {
    // Unsigned arithmetic wraps modulo 2^32, which is the modulus of the generator.
    state = state * 1103515245u + 12345u;
    // Drops the low 8 bits, which repeat with short periods in such a generator, and divides the
    // remaining 24 by 2^24. The largest result is 16777215/16777216, so a scaled draw such as
    // Next() * 10 truncates to 0 through 9.
    return (state >> 8) / 16777216.0;
  }
};

struct OneWayData {
  std::vector<double> factor, y;
  OneWayData() {
    Sequence s;
    // Takes two draws per observation, the level first, so swapping them changes the data. Level
    // sizes are random, which makes the design unbalanced. With level 3 and a second draw of 0.5,
    // the factor is 4 and y is 50 + 3 + 10 = 63.00, cut to two decimals.
    for (int k = 0; k < kObservations; ++k) {
      const int level = static_cast<int>(s.Next() * kLevels);
      factor.push_back(level + 1);
      y.push_back(static_cast<int>((50 + level + 20 * s.Next()) * 100) / 100.0);
    }
  }
};

// Built on first use and then shared, so the engine and the GSL benchmark see the same
// observations and generation stays outside both timed loops.
const OneWayData& OneWay() {
  static const OneWayData data;
  return data;
}

// Called at the top of each engine benchmark. Google Benchmark may call a benchmark function
// several times while it settles the iteration count, so the variables are rebuilt from a
// formatted memory on each call.
void Setup() {
  BcdResetBackend();
  if (McsFormat() != kMcsOk) std::abort();
}

void BM_OneWayAnova(benchmark::State& state) {
  Setup();
  Store("fa", OneWay().factor);
  Store("y", OneWay().y);
  StatOneWayAnovaParams r = {};
  r.factor = {"main", "fa"};
  r.dependent = {"main", "y"};
  for (auto _ : state) {
    if (StaOneWayANOVA(0, &r) != 0) state.SkipWithError("the analysis failed");
    benchmark::DoNotOptimize(r.p);
  }
}

// Grouping is inside the timed loop because the engine, too, starts from the raw factor list.
void BM_GslOneWayAnova(benchmark::State& state) {
  const OneWayData& d = OneWay();
  for (auto _ : state) {
    std::vector<double> levels;
    std::vector<std::vector<double>> groups;
    for (size_t k = 0; k < d.y.size(); ++k) {
      // Finds the level by linear search in order of first appearance: factors 3, 7, 3 give levels
      // {3, 7} and groups of 2 and 1. Exact comparison works because the factors are small whole
      // numbers.
      size_t level = 0;
      while (level < levels.size() && levels[level] != d.factor[k]) ++level;
      if (level == levels.size()) {
        levels.push_back(d.factor[k]);
        groups.emplace_back();
      }
      groups[level].push_back(d.y[k]);
    }
    const double grand = gsl_stats_mean(d.y.data(), 1, d.y.size());
    double ssa = 0, sse = 0;
    for (const std::vector<double>& g : groups) {
      const double mean = gsl_stats_mean(g.data(), 1, g.size());
      ssa += g.size() * (mean - grand) * (mean - grand);
      for (double v : g) sse += (v - mean) * (v - mean);
    }
    // With all 10 levels present these are 9 and 4990, and F is (ssa / 9) / (sse / 4990).
    const double dfa = static_cast<double>(groups.size() - 1), dfe = static_cast<double>(d.y.size() - groups.size());
    benchmark::DoNotOptimize(gsl_cdf_fdist_Q(ssa / dfa / (sse / dfe), dfa, dfe));
  }
}

std::vector<double> TableCounts() {
  Sequence s;
  std::vector<double> counts;
  // Counts run from 1 to 100. The minimum of 1 keeps row and column sums above zero, so no
  // expected count is a zero divisor.
  for (int k = 0; k < kTable * kTable; ++k) counts.push_back(1 + static_cast<int>(s.Next() * 100));
  return counts;
}

void BM_ChiTest(benchmark::State& state) {
  Setup();
  const std::vector<double> counts = TableCounts();
  if (McsCreateMatrix("main", "obs", 12, kTable, kTable, 1) != kMcsOk) std::abort();
  // Row-major order: k = 45 lands in row 2, column 5, matching the indexing in BM_GslChiTest.
  for (int k = 0; k < kTable * kTable; ++k) {
    const DecimalNumber x = Dec(counts[k]);
    McsSetMatrixElement("main", "obs", 12, k / kTable, k % kTable, 1, &x);
  }
  StatChiTestParams r = {};
  // Names the working copy, which first exists once the loop has copied "obs" to it.
  r.matrix = {"main", "m"};
  for (auto _ : state) {
    state.PauseTiming();
    McsCopyVariable("main", "obs", "main", "m");  // the test writes the expected counts over its matrix
    state.ResumeTiming();
    if (StaChiTest(0, &r) != 0) state.SkipWithError("the test failed");
    benchmark::DoNotOptimize(r.p);
  }
}

void BM_GslChiTest(benchmark::State& state) {
  const std::vector<double> counts = TableCounts();
  for (auto _ : state) {
    std::vector<double> rows(kTable, 0), columns(kTable, 0), expected(counts.size());
    double total = 0;
    for (int k = 0; k < kTable * kTable; ++k) {
      rows[k / kTable] += counts[k];
      columns[k % kTable] += counts[k];
      total += counts[k];
    }
    double chi = 0;
    for (int k = 0; k < kTable * kTable; ++k) {
      // Row sum times column sum over the total: sums of 1000 and 900 in a total of 20000 give 45.
      expected[k] = rows[k / kTable] * columns[k % kTable] / total;
      chi += (counts[k] - expected[k]) * (counts[k] - expected[k]) / expected[k];
    }
    benchmark::DoNotOptimize(expected.data());
    // The degrees of freedom are 19 * 19 = 361.
    benchmark::DoNotOptimize(gsl_cdf_chisq_Q(chi, (kTable - 1) * (kTable - 1)));
  }
}

struct TwoWayData {
  std::vector<double> a, b, y;
  TwoWayData() {
    Sequence s;
    // Balanced design of 4 * 5 * 5 = 100 rows. The effects are additive, with no interaction term:
    // i = 2, j = 3 and a draw of 0.5 give 2 + 6 + 5 = 13.00.
    for (int i = 1; i <= kA; ++i) {
      for (int j = 1; j <= kB; ++j) {
        for (int k = 0; k < kPerCell; ++k) {
          a.push_back(i);
          b.push_back(j);
          y.push_back(static_cast<int>((i + 2 * j + 10 * s.Next()) * 100) / 100.0);
        }
      }
    }
  }
};

const TwoWayData& TwoWay() {
  static const TwoWayData data;
  return data;
}

void BM_TwoWayAnova(benchmark::State& state) {
  Setup();
  Store("fa", TwoWay().a);
  Store("fb", TwoWay().b);
  Store("y", TwoWay().y);
  StatTwoWayAnovaParams r = {};
  r.factorA = {"main", "fa"};
  r.factorB = {"main", "fb"};
  r.dependent = {"main", "y"};
  for (auto _ : state) {
    if (StaTwoWayANOVA(0, &r) != 0) state.SkipWithError("the analysis failed");
    benchmark::DoNotOptimize(r.pAB);
  }
}

// The residual sum of squares of the fit on the chosen blocks of the effect-coded design.
double Fit(const TwoWayData& d, bool withA, bool withB, bool withAB) {
  const size_t n = d.y.size();
  // One intercept column plus 3 for A, 4 for B and 12 for their interaction: 20 for the full
  // model, 8 for the additive one, 17 without A and 16 without B. The allocations below depend on
  // this count matching the columns filled in the row loop.
  const size_t p = 1 + (withA ? kA - 1 : 0) + (withB ? kB - 1 : 0) + (withAB ? (kA - 1) * (kB - 1) : 0);
  gsl_matrix* x = gsl_matrix_alloc(n, p);
  gsl_vector* y = gsl_vector_alloc(n);
  gsl_vector* c = gsl_vector_alloc(p);
  gsl_matrix* cov = gsl_matrix_alloc(p, p);
  gsl_multifit_linear_workspace* work = gsl_multifit_linear_alloc(n, p);
  for (size_t r = 0; r < n; ++r) {
    const int i = static_cast<int>(d.a[r]), j = static_cast<int>(d.b[r]);
    // Effect coding: the last level is -1 in all columns of its factor. For 4 levels, level 2
    // codes as 0, 1, 0 and level 4 as -1, -1, -1. Each column sums to zero over the levels, so in
    // this balanced design a main effect can be left out while the interaction stays, without the
    // interaction columns taking it up.
    auto code = [](int level, int count, int t) { return level == count ? -1.0 : (level == t + 1 ? 1.0 : 0.0); };
    size_t col = 0;
    gsl_matrix_set(x, r, col++, 1);
    if (withA) {
      for (int t = 0; t < kA - 1; ++t) gsl_matrix_set(x, r, col++, code(i, kA, t));
    }
    if (withB) {
      for (int s = 0; s < kB - 1; ++s) gsl_matrix_set(x, r, col++, code(j, kB, s));
    }
    if (withAB) {
      for (int s = 0; s < kB - 1; ++s) {
        for (int t = 0; t < kA - 1; ++t) gsl_matrix_set(x, r, col++, code(j, kB, s) * code(i, kA, t));
      }
    }
    gsl_vector_set(y, r, d.y[r]);
  }
  double chisq = 0;
  // GSL needs room for the coefficients and the covariance, though just the residual sum of
  // squares is returned.
  gsl_multifit_linear(x, y, c, cov, &chisq, work);
  gsl_multifit_linear_free(work);
  gsl_matrix_free(cov);
  gsl_vector_free(c);
  gsl_vector_free(y);
  gsl_matrix_free(x);
  return chisq;
}

void BM_GslTwoWayAnova(benchmark::State& state) {
  const TwoWayData& d = TwoWay();
  for (auto _ : state) {
    const double add = Fit(d, true, true, false), noA = Fit(d, false, true, true), noB = Fit(d, true, false, true),
                 full = Fit(d, true, true, true);
    // The error term comes from the full model, with 100 - 20 = 80 degrees of freedom.
    const double dfe = static_cast<double>(d.y.size() - kA * kB), mse = full / dfe;
    // An effect's sum of squares is the rise in residual when its columns are left out. The
    // numerator degrees of freedom are 3 for A, 4 for B and 12 for the interaction.
    benchmark::DoNotOptimize(gsl_cdf_fdist_Q((noA - full) / (kA - 1) / mse, kA - 1, dfe));
    benchmark::DoNotOptimize(gsl_cdf_fdist_Q((noB - full) / (kB - 1) / mse, kB - 1, dfe));
    benchmark::DoNotOptimize(gsl_cdf_fdist_Q((add - full) / ((kA - 1) * (kB - 1)) / mse, (kA - 1) * (kB - 1), dfe));
  }
}

}  // namespace

// Engine runs report milliseconds and GSL runs microseconds, so convert before comparing figures.
BENCHMARK(BM_OneWayAnova)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GslOneWayAnova)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChiTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GslChiTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoWayAnova)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GslTwoWayAnova)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
