// The matrix routines on large matrices, built as trees directly in an engine
// heap raised to 16 MiB: the exact determinant of n by n random integers in
// -9..9 (fraction-free elimination), the inverse of a matrix of decimals
// (Gauss-Jordan on approximated entries) and rref of random integers. Peers
// in the same run: Eigen's PartialPivLU determinant and inverse on doubles,
// the same fraction-free elimination on GMP's mpz_class (the exact floor) and
// Gauss-Jordan written directly on DecimalNumbers (the decimal floor). A last
// group finds the largest determinant and inverse the default 256 KiB engine
// memory holds.
#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <Eigen/Dense>
#include <random>
#include <vector>

#include "cas/commands/matrix/matrix_det.h"
#include "cas/commands/matrix/matrix_rows.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "engine_setup.h"
#include "numtext/decimal_builtin.h"

namespace {

constexpr int kDefaultHeapUnits = 4;
constexpr int kBigHeapUnits = 255;

std::vector<std::vector<int>> Integers(int n, int columns = 0) {
  std::mt19937 rng(67);
  std::uniform_int_distribution<int> pick(-9, 9);
  std::vector<std::vector<int>> m(n, std::vector<int>(columns ? columns : n));
  for (auto& row : m)
    for (int& v : row) v = pick(rng);
  return m;
}

// Decimals with two places in -9.99..9.99.
std::vector<std::vector<double>> Decimals(int n) {
  std::mt19937 rng(68);
  std::uniform_int_distribution<int> pick(-999, 999);
  std::vector<std::vector<double>> m(n, std::vector<double>(n));
  for (auto& row : m)
    for (double& v : row) v = pick(rng) / 100.0;
  return m;
}

template <class T, class Leaf>
ExprNode* Tree(const std::vector<std::vector<T>>& m, Leaf leaf) {
  ExprNode* out = CasNewNode(kOpMatrix, 0);
  for (const auto& line : m) {
    ExprNode* row = CasNewNode(kOpMatrix, 0);
    for (T v : line) CasAppendArg(row, leaf(v));
    CasUpdateNumericFlag(row);
    CasAppendArg(out, row);
  }
  CasUpdateNumericFlag(out);
  out->flags |= kNodeEvaluated;
  return out;
}

ExprNode* IntegerTree(const std::vector<std::vector<int>>& m) {
  return Tree(m, [](int v) { return CasIntegerFromInt(v); });
}

ExprNode* DecimalTree(const std::vector<std::vector<double>>& m) {
  return Tree(m, [](double v) {
    DecimalNumber d;
    BcdFromDouble(v, &d);
    return CasDecimalLeaf(d);
  });
}

void UseHeap(int units) {
  CasSetHeapUnits(units);
  CasHeapDestroy();
  CasMemoryReset();
}

// Times fn(tree) on a fresh tree per iteration; build makes the tree outside the timing.
template <class Build, class Fn>
void RunEngine(benchmark::State& state, Build build, Fn fn) {
  SetUpEngineOnce();
  UseHeap(kBigHeapUnits);
  int code = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CasMemoryReset();
    ExprNode* m = nullptr;
    code = CasGuarded([&] { m = build(); });
    state.ResumeTiming();
    code = code ? code : CasGuarded([&] {
      CasResetSession();
      benchmark::DoNotOptimize(fn(m));
    });
  }
  if (code) state.SkipWithError("the engine raised an error");
  UseHeap(kDefaultHeapUnits);
}

// --- Determinant ---

void BM_DeterminantExact(benchmark::State& state) {
  const auto m = Integers(static_cast<int>(state.range(0)));
  RunEngine(state, [&] { return IntegerTree(m); }, [](ExprNode* t) { return CasDeterminant(t); });
}
BENCHMARK(BM_DeterminantExact)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_DeterminantEigen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto m = Integers(n);
  Eigen::MatrixXd a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = m[i][j];
  for (auto _ : state) benchmark::DoNotOptimize(Eigen::PartialPivLU<Eigen::MatrixXd>(a).determinant());
}
BENCHMARK(BM_DeterminantEigen)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

// The same fraction-free elimination on GMP integers.
void BM_DeterminantGmpBareiss(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto m = Integers(n);
  for (auto _ : state) {
    std::vector<std::vector<mpz_class>> a(n, std::vector<mpz_class>(n));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a[i][j] = m[i][j];
    mpz_class previous = 1;
    int sign = 1;
    bool singular = false;
    for (int k = 0; k + 1 < n && !singular; ++k) {
      int p = k;
      while (p < n && a[p][k] == 0) ++p;
      if (p == n) {
        singular = true;
        break;
      }
      if (p != k) {
        std::swap(a[p], a[k]);
        sign = -sign;
      }
      for (int i = k + 1; i < n; ++i) {
        for (int j = k + 1; j < n; ++j) a[i][j] = (a[i][j] * a[k][k] - a[i][k] * a[k][j]) / previous;
        a[i][k] = 0;
      }
      previous = a[k][k];
    }
    mpz_class d = singular ? mpz_class(0) : a[n - 1][n - 1] * sign;
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DeterminantGmpBareiss)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

// --- Inverse ---

void BM_InverseDecimal(benchmark::State& state) {
  const auto m = Decimals(static_cast<int>(state.range(0)));
  RunEngine(state, [&] { return DecimalTree(m); }, [](ExprNode* t) { return CasInverseMatrix(t); });
}
BENCHMARK(BM_InverseDecimal)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_InverseEigen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto m = Decimals(n);
  Eigen::MatrixXd a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = m[i][j];
  for (auto _ : state) benchmark::DoNotOptimize(Eigen::MatrixXd(a.inverse()));
}
BENCHMARK(BM_InverseEigen)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

// Gauss-Jordan with the largest pivot written directly on DecimalNumbers.
void BM_InverseDecimalFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto m = Decimals(n);
  SetUpEngineOnce();
  for (auto _ : state) {
    std::vector<std::vector<DecimalNumber>> a(n, std::vector<DecimalNumber>(n));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) BcdFromDouble(m[i][j], &a[i][j]);
    std::vector<std::pair<int, int>> swaps;
    int code = 0;
    for (int i = 0; i < n; ++i) {
      int p = i;
      for (int r = i + 1; r < n; ++r)
        if (CasBcdSignum(CasBcdSubChecked(CasBcdAbsChecked(a[r][i]), CasBcdAbsChecked(a[p][i]), &code)) > 0) p = r;
      if (p != i) {
        std::swap(a[p], a[i]);
        swaps.emplace_back(i, p);
      }
      const DecimalNumber s = a[i][i];
      for (int k = 0; k < n; ++k)
        if (k != i) a[i][k] = CasBcdDivChecked(a[i][k], s, &code);
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        const DecimalNumber t = a[j][i];
        for (int k = 0; k < n; ++k)
          if (k != i) a[j][k] = CasBcdSubChecked(a[j][k], CasBcdMulChecked(t, a[i][k], &code), &code);
        a[j][i] = CasBcdDivChecked(CasBcdSubChecked(DecimalNumber(0), t, &code), s, &code);
      }
      a[i][i] = CasBcdDivChecked(DecimalNumber(1), s, &code);
    }
    for (auto it = swaps.rbegin(); it != swaps.rend(); ++it)
      for (auto& row : a) std::swap(row[it->first], row[it->second]);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_InverseDecimalFloor)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

// --- rref ---

void BM_Rref(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto m = Integers(n);
  RunEngine(state, [&] { return IntegerTree(m); }, [n](ExprNode* t) {
    return CasClearAbovePivots(CasRowEchelon(t, 2), n, n);
  });
}
BENCHMARK(BM_Rref)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// --- What the default engine memory holds ---

// The largest n for which the determinant (range 0) or the inverse of random
// integers (range 1) finishes in the default 256 KiB engine memory.
void BM_LargestInDefaultMemory(benchmark::State& state) {
  SetUpEngineOnce();
  UseHeap(kDefaultHeapUnits);
  const bool inverse = state.range(0) != 0;
  int largest = 0;
  for (auto _ : state) {
    largest = 0;
    for (int n = 30; n <= 80; ++n) {  // everything smaller fits
      const auto m = Integers(n);
      CasMemoryReset();
      const int code = CasGuarded([&] {
        CasResetSession();
        ExprNode* t = IntegerTree(m);
        benchmark::DoNotOptimize(inverse ? CasInverseMatrix(t) : CasDeterminant(t));
      });
      CasMemoryReset();
      if (code) break;
      largest = n;
    }
  }
  state.counters["largest"] = largest;
  state.SetLabel(inverse ? "inverse" : "determinant");
}
BENCHMARK(BM_LargestInDefaultMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
