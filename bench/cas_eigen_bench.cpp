// Eigenvalues: eigVl of a 10 by 10 decimal matrix (the numeric path) as the
// example runner runs a row, the numeric method alone on the same matrix,
// and Eigen's EigenSolver on doubles as the peer; the exact path on a 3 by 3
// and a 6 by 6 symmetric integer matrix beside Eigen's SelfAdjointEigenSolver.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>
#include <set>
#include <string>

#include "app/startup/startup.h"
#include "cas/commands/matrix/eigen_numeric.h"
#include "cas/core/cas_error.h"
#include "cas/core/expr_node.h"
#include "example_runner.h"

namespace {

// The fixed seed makes equal arguments give equal matrices, which is how an engine benchmark and
// its Eigen peer get the same input without sharing any state.
Eigen::MatrixXd RandomMatrix(int n, bool symmetric, bool decimals) {
  std::mt19937 rng(67);
  std::uniform_int_distribution<int> entry(-99, 99);
  Eigen::MatrixXd a(n, n);
  // A draw of 37 becomes 3.7 with decimals and 7 without, since the remainder keeps the last digit
  // and the sign. Entries therefore lie in -9.9..9.9 or -9..9.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = decimals ? entry(rng) / 10.0 : entry(rng) % 10;
  // The sum reads the matrix it is assigned to, so eval() finishes it in a temporary first;
  // otherwise the transpose would read entries already overwritten. Integer entries then reach
  // -18..18.
  if (symmetric) a = (a + a.transpose()).eval();
  return a;
}

std::string MatrixText(const Eigen::MatrixXd& a, bool decimals) {
  std::string s = "[";
  for (int i = 0; i < a.rows(); ++i) {
    s += i ? ",[" : "[";
    for (int j = 0; j < a.cols(); ++j) {
      char buffer[32];
      // One decimal place prints the tenths in full. The other format writes no decimal point, so
      // integer entries reach the engine as integers and stay on the exact path.
      std::snprintf(buffer, sizeof buffer, decimals ? "%.1f" : "%.0f", a(i, j));
      s += (j ? "," : "") + std::string(buffer);
    }
    s += "]";
  }
  return s + "]";
}

// Any benchmark can be the first to run when a filter is given, so each one that needs the engine
// calls this and the flag makes later calls do nothing.
void Install() {
  static bool installed = false;
  if (!installed) {
    InstallHandheldSoftware();
    installed = true;
  }
}

void RunText(benchmark::State& state, const std::string& text, const char* setup = "") {
  Install();
  examples::Row row;
  row.setup = setup;
  row.input = text;
  row.entry = "text";
  const std::set<std::string> none;
  std::string result;
  for (auto _ : state) {
    result = examples::RunRow(row, none).result;
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(examples::ToUtf8(result).substr(0, 40));
}

// Complex mode: a general matrix has complex pairs among its values.
void EigVlDecimal10(benchmark::State& state) {
  RunText(state, "eigVl(" + MatrixText(RandomMatrix(10, false, true), true) + ")", "Complex");
}

void NumericMethod10(benchmark::State& state) {
  Install();
  const Eigen::MatrixXd a = RandomMatrix(10, false, true);
  CasCxGrid grid(10, std::vector<CasCx>(10));
  // Multiplying by ten brings back the integer that was drawn: 3.7 goes in as 37, so this grid
  // holds ten times the entries of the printed matrix.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) grid[i][j] = CasCxReal(DecimalNumber(static_cast<int>(a(i, j) * 10)));
  for (auto _ : state) {
    CasGuarded([&] {
      ExprNode* values = CasHessenbergQrEigen(grid, 10);
      benchmark::DoNotOptimize(values);
      // Freeing the result in each iteration keeps the engine heap from filling up over a long
      // run; the cost is timed with the method.
      CasFreeTree(values);
    });
  }
}

void EigenSolver10(benchmark::State& state) {
  const Eigen::MatrixXd a = RandomMatrix(10, false, true);
  for (auto _ : state) {
    // The false argument leaves out the eigenvectors, so the peer computes eigenvalues only.
    Eigen::EigenSolver<Eigen::MatrixXd> solver(a, false);
    benchmark::DoNotOptimize(solver.eigenvalues());
  }
}

// A real symmetric matrix has only real eigenvalues, so no Complex set-up is passed here.
void EigVlExact(benchmark::State& state) {
  RunText(state, "eigVl(" + MatrixText(RandomMatrix(static_cast<int>(state.range(0)), true, false), false) + ")");
}

void SelfAdjoint(benchmark::State& state) {
  const Eigen::MatrixXd a = RandomMatrix(static_cast<int>(state.range(0)), true, false);
  for (auto _ : state) {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(a, Eigen::EigenvaluesOnly);
    benchmark::DoNotOptimize(solver.eigenvalues());
  }
}

BENCHMARK(EigVlDecimal10)->Unit(benchmark::kMillisecond);
BENCHMARK(NumericMethod10)->Unit(benchmark::kMillisecond);
// The Eigen peers report in microseconds and the engine rows in milliseconds, so convert before
// taking a ratio.
BENCHMARK(EigenSolver10)->Unit(benchmark::kMicrosecond);
BENCHMARK(EigVlExact)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(SelfAdjoint)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
