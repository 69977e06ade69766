// The numeric solvers on backend 0 with functions computed natively behind
// the evaluation seam, against the GNU Scientific Library on the same
// problems; one row of the bounded root finder through the engine. Counters:
// evals, the function evaluations per call (ours and the peer's).
#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_min.h>
#include <gsl/gsl_poly.h>
#include <gsl/gsl_roots.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "apps/main/numeric/num_extremum.h"
#include "apps/main/numeric/num_integrate.h"
#include "apps/main/numeric/num_solve_bounded.h"
#include "apps/main/numeric/numeric_eval.h"
#include "apps/main/numeric/poly_roots.h"
#include "apps/main/numeric/sim_solve.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "storage/mcs_element.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"

namespace {

using Fn = std::function<void(DecimalNumber*)>;
// Counts the calls of CallNative. Setup doesn't clear it, so each row that reports it sets it to 0
// just before its loop.
long g_evals = 0;

// Stands in for the engine's evaluation of a stored expression. The stored pointer is really the
// address of an Fn, as made by Stored, and z->re carries the argument in and the value out. The
// functions are real, so the imaginary part is cleared.
int CallNative(const uint8_t* stored, const uint8_t*, ComplexDecimal* z) {
  ++g_evals;
  BcdSetZero(&z->im);
  (*reinterpret_cast<const Fn*>(stored))(&z->re);
  return 0;
}
// Passes only the address, with no stored-expression bytes behind it. The Fn must outlive the
// solver call, and the pointer is valid only while CallNative is in the seam; the engine would
// read the object as an expression.
const uint8_t* Stored(const Fn& f) { return reinterpret_cast<const uint8_t*>(&f); }

// Each row on our side calls this first, so any one of them can run alone under a filter. Only the
// first call does the work, so a row that changes the seam has to put it back itself.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  BcdResetBackend();
  McsResetStore();
  McsFormat();
  StupResetFlags();
  NumSetEvalSeam({CallNative, CallNative});
}

DecimalNumber Num(int n) { return DecimalNumber(n); }
// Pow10(-10) gives the tolerance 1e-10 that the GSL rows write as a double.
DecimalNumber Pow10(int n) {
  DecimalNumber x(1);
  BcdScale10(&x, n);
  return x;
}

// Works in place, as CallNative expects: for x = 3 the square is 9 and the result 7.
const Fn kSquareMinus2 = [](DecimalNumber* x) {
  const DecimalNumber two(2);
  BcdSquare(x);
  BcdSubtract(x, &two);
};
// The right side of the equation for the solver, which takes two sides where GSL takes one
// function.
const Fn kZero = [](DecimalNumber* x) { BcdSetZero(x); };
// 1 / (1 + x^2), built in place: 3 becomes 9, then 10, then 0.1.
const Fn kLorentz = [](DecimalNumber* x) {
  const DecimalNumber one(1);
  BcdSquare(x);
  BcdAdd(x, &one);
  BcdReciprocal(x);
};
// x^4 - 3x^3 + 2: its minimum on [-5, 5] at 2.25.
const Fn kQuartic = [](DecimalNumber* x) {
  // Evaluated as (x - 3) * x * x * x + 2, with v as the running value because x is still needed as
  // the factor. For x = 2: -1, -2, -4, -8, then -6.
  const DecimalNumber three(3), two(2);
  DecimalNumber v = *x;
  BcdSubtract(&v, &three);
  BcdMultiply(&v, x);
  BcdMultiply(&v, x);
  BcdMultiply(&v, x);
  BcdAdd(&v, &two);
  *x = v;
};

// Must be called after the timing loop, when iterations() is the number of passes made: 120
// evaluations in 10 passes are shown as 12.
void Report(benchmark::State& state, long evals) {
  state.counters["evals"] = static_cast<double>(evals) / static_cast<double>(state.iterations());
}

void BM_SolveBoundedOurs(benchmark::State& state) {
  Setup();
  const DecimalNumber lo = Num(0), hi = Num(10), guess = Num(1), tol = Pow10(-10);
  g_evals = 0;
  for (auto _ : state) {
    DecimalNumber x, l, r;
    benchmark::DoNotOptimize(
        NumSolveBounded(0, Stored(kSquareMinus2), Stored(kZero), nullptr, &lo, &hi, 1, 1, &guess, &x, &l, &r, &tol));
  }
  Report(state, g_evals / 2);  // both sides count; the right side is the constant 0
}
BENCHMARK(BM_SolveBoundedOurs);

void BM_SolveBoundedGsl(benchmark::State& state) {
  long evals = 0;
  // A lambda without captures converts to the plain function pointer GSL wants, so the counter
  // travels through the params pointer instead.
  gsl_function f{[](double x, void* p) { ++*static_cast<long*>(p); return x * x - 2; }, &evals};
  gsl_root_fsolver* s = gsl_root_fsolver_alloc(gsl_root_fsolver_brent);
  for (auto _ : state) {
    gsl_root_fsolver_set(s, &f, 0, 10);
    for (int i = 0; i < 100; ++i) {
      gsl_root_fsolver_iterate(s);
      // The limit is relative: the bracket must be narrower than 1e-10 times the smaller end in
      // magnitude, about 1.4e-10 near the root 1.41421. While the lower end is still 0 the test
      // can't pass. The loop gives up after 100 steps.
      if (gsl_root_test_interval(gsl_root_fsolver_x_lower(s), gsl_root_fsolver_x_upper(s), 0, 1e-10) == GSL_SUCCESS)
        break;
    }
    benchmark::DoNotOptimize(gsl_root_fsolver_root(s));
  }
  gsl_root_fsolver_free(s);
  Report(state, evals);
}
BENCHMARK(BM_SolveBoundedGsl);

// The same search with both sides evaluated by the engine.
void BM_SolveBoundedEngine(benchmark::State& state) {
  Setup();
  CasSetHeapUnits(64);
  // Turns text into a stored expression, cut from the full-size buffer to the length its own
  // header gives. An empty vector means the engine returned an error.
  auto image = [](const char* text) {
    std::vector<uint8_t> buffer(kCasTextBufferSize);
    if (CasApiEvalTextMain(text, buffer.data()) != 0) buffer.clear();
    else buffer.resize(CasStoredSizeWord(buffer.data()));
    return buffer;
  };
  const std::vector<uint8_t> left = image("x^2"), right = image("2"), var = image("x");
  if (left.empty() || right.empty() || var.empty()) {
    state.SkipWithError("the engine refused the expression");
    return;
  }
  // The empty seam sends evaluation to the engine, and the call hands back the native one for
  // restoring. The swap comes after the early return above, so that path leaves the seam
  // untouched.
  const NumEvalSeam native = NumSetEvalSeam({});
  const DecimalNumber lo = Num(0), hi = Num(10), guess = Num(1), tol = Pow10(-10);
  for (auto _ : state) {
    DecimalNumber x, l, r;
    benchmark::DoNotOptimize(
        NumSolveBounded(0, left.data(), right.data(), var.data(), &lo, &hi, 1, 1, &guess, &x, &l, &r, &tol));
    state.PauseTiming();
    CasMemoryReset();  // what the end of a calculation does
    state.ResumeTiming();
  }
  // Without this, later native rows would pass Fn addresses to the engine, since Setup doesn't
  // install the seam twice.
  NumSetEvalSeam(native);
}
BENCHMARK(BM_SolveBoundedEngine);

void BM_IntegrateOurs(benchmark::State& state) {
  Setup();
  DecimalNumber lo = Num(0), hi = Num(10);
  // Argument 0 integrates over [0, 10], argument 1 over the whole real line.
  if (state.range(0)) {
    BcdSetMinusInfinity(&lo);
    BcdSetPlusInfinity(&hi);
  }
  const DecimalNumber tol = Pow10(-10);
  g_evals = 0;
  for (auto _ : state) {
    ComplexDecimal v;
    benchmark::DoNotOptimize(NumIntegrate(Stored(kLorentz), nullptr, &lo, &hi, &tol, 1, 1, &v));
  }
  Report(state, g_evals);
}
BENCHMARK(BM_IntegrateOurs)->Arg(0)->Arg(1);

void BM_IntegrateGsl(benchmark::State& state) {
  long evals = 0;
  gsl_function f{[](double x, void* p) { ++*static_cast<long*>(p); return 1 / (1 + x * x); }, &evals};
  gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
  for (auto _ : state) {
    double result, error;
    // Both calls set the absolute error limit to 0 and the relative one to 1e-10. The exact values
    // are pi for the whole line and atan(10), about 1.4711, for [0, 10].
    if (state.range(0)) gsl_integration_qagi(&f, 0, 1e-10, 1000, w, &result, &error);
    else gsl_integration_qag(&f, 0, 10, 0, 1e-10, 1000, GSL_INTEG_GAUSS15, w, &result, &error);
    benchmark::DoNotOptimize(result);
  }
  gsl_integration_workspace_free(w);
  Report(state, evals);
}
BENCHMARK(BM_IntegrateGsl)->Arg(0)->Arg(1);

void BM_ExtremumOurs(benchmark::State& state) {
  Setup();
  const DecimalNumber lo = Num(-5), hi = Num(5), precision = Num(9);
  g_evals = 0;
  for (auto _ : state) {
    DecimalNumber x;
    ComplexDecimal v;
    benchmark::DoNotOptimize(NumExtremum(0, Stored(kQuartic), nullptr, &lo, &hi, &precision, 1, 1, &x, &v));
  }
  Report(state, g_evals);
}
BENCHMARK(BM_ExtremumOurs);

void BM_ExtremumGsl(benchmark::State& state) {
  long evals = 0;
  gsl_function f{[](double x, void* p) {
                   ++*static_cast<long*>(p);
                   return x * x * x * x - 3 * x * x * x + 2;
                 },
                 &evals};
  gsl_min_fminimizer* s = gsl_min_fminimizer_alloc(gsl_min_fminimizer_brent);
  for (auto _ : state) {
    // GSL needs a starting point whose value lies below both ends: here f(2) = -6, against f(-5) =
    // 1002 and f(5) = 252.
    gsl_min_fminimizer_set(s, &f, 2, -5, 5);
    for (int i = 0; i < 200; ++i) {
      gsl_min_fminimizer_iterate(s);
      // Here the limit is absolute, a bracket narrower than 1e-9, with at most 200 steps.
      if (gsl_min_test_interval(gsl_min_fminimizer_x_lower(s), gsl_min_fminimizer_x_upper(s), 1e-9, 0) == GSL_SUCCESS)
        break;
    }
    benchmark::DoNotOptimize(gsl_min_fminimizer_x_minimum(s));
  }
  gsl_min_fminimizer_free(s);
  Report(state, evals);
}
BENCHMARK(BM_ExtremumGsl);

// The fixed seed gives both root finders the same polynomial for a given degree, with degree + 1
// integer coefficients from -9 to 9.
std::vector<int> Coefficients(int degree) {
  std::mt19937 rng(51);
  std::uniform_int_distribution<int> d(-9, 9);
  std::vector<int> c(static_cast<size_t>(degree) + 1);
  for (int& v : c) v = d(rng);
  // A zero leading coefficient would lower the degree, and GSL's solver refuses it.
  if (c[0] == 0) c[0] = 1;
  return c;  // highest power first
}

void BM_PolyRootsOurs(benchmark::State& state) {
  Setup();
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> c = Coefficients(n);
  for (auto _ : state) {
    state.PauseTiming();
    // The lists are made anew for each pass with the clock stopped, so every search starts from
    // the same coefficients. Degree 10 takes 11 coefficients and 10 entries in each of the other
    // two lists.
    McsCreateList("@APLWORK", kPolyCoefName, 24, static_cast<uint32_t>(n) + 1, 2);
    for (int i = 0; i <= n; ++i) {
      const ComplexDecimal z{DecimalNumber(c[static_cast<size_t>(i)]), {}};
      McsSetListElement("@APLWORK", kPolyCoefName, 24, static_cast<uint32_t>(i), 2, &z);
    }
    McsCreateList("@APLWORK", kPolyRootsName, 24, static_cast<uint32_t>(n), 2);
    McsCreateList("@APLWORK", kPolyMultName, 4, static_cast<uint32_t>(n), 6);
    state.ResumeTiming();
    benchmark::DoNotOptimize(PolyFindRoots(n, "@APLWORK", kPolyCoefName, kPolyRootsName, kPolyMultName));
  }
}
BENCHMARK(BM_PolyRootsOurs)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_PolyRootsGsl(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> c = Coefficients(n);
  // GSL takes the constant term first, so the order is reversed and the nonzero c[0] ends up last,
  // as the leading coefficient.
  std::vector<double> a(c.rbegin(), c.rend());  // lowest power first
  // Each complex root takes two doubles, real part then imaginary part.
  std::vector<double> z(2 * static_cast<size_t>(n));
  gsl_poly_complex_workspace* w = gsl_poly_complex_workspace_alloc(static_cast<size_t>(n) + 1);
  for (auto _ : state) benchmark::DoNotOptimize(gsl_poly_complex_solve(a.data(), a.size(), w, z.data()));
  gsl_poly_complex_workspace_free(w);
}
BENCHMARK(BM_PolyRootsGsl)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// Returns the n x n matrix row by row, followed by the n right-hand values. For n = 3 that is 12
// numbers, with the right side starting at index 9. The fixed seed gives both solvers the same
// system.
std::vector<int> System(int n) {
  std::mt19937 rng(52);
  std::uniform_int_distribution<int> d(-9, 9);
  std::vector<int> v(static_cast<size_t>(n * n + n));
  for (int& x : v) x = d(rng);
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i * n + i)] = 20;  // diagonally dominant: regular
  return v;
}

void BM_LinearSystemOurs(benchmark::State& state) {
  Setup();
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  const std::vector<int> v = System(static_cast<int>(n));
  McsCreateMatrix("@APLWORK", "sim_mata", 12, n, n, 1);
  McsCreateMatrix("@APLWORK", "sim_matb", 12, n, 1, 1);
  McsCreateMatrix("@APLWORK", "sim_rslt", 12, n, 1, 1);
  // Filled once before the loop, so the time covers the solver and not the storing of elements.
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) {
      const DecimalNumber x(v[i * n + j]);
      McsSetMatrixElement("@APLWORK", "sim_mata", 12, i, j, 1, &x);
    }
    const DecimalNumber b(v[n * n + i]);
    McsSetMatrixElement("@APLWORK", "sim_matb", 12, i, 0, 1, &b);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(SimSolveNormalEquations(static_cast<int>(n), "@APLWORK", "sim_mata", "sim_matb", "sim_rslt"));
}
BENCHMARK(BM_LinearSystemOurs)->Arg(3)->Arg(5);

void BM_LinearSystemGsl(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<int> v = System(static_cast<int>(n));
  gsl_matrix* a = gsl_matrix_alloc(n, n);
  gsl_vector* b = gsl_vector_alloc(n);
  gsl_vector* x = gsl_vector_alloc(n);
  gsl_permutation* p = gsl_permutation_alloc(n);
  for (auto _ : state) {
    // The LU step overwrites the matrix with its factors, so it has to be filled again on each
    // pass, and that filling is part of the measured time.
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) gsl_matrix_set(a, i, j, v[i * n + j]);
      gsl_vector_set(b, i, v[n * n + i]);
    }
    int sign = 0;
    gsl_linalg_LU_decomp(a, p, &sign);
    gsl_linalg_LU_solve(a, p, b, x);
    benchmark::DoNotOptimize(gsl_vector_get(x, 0));
  }
  gsl_permutation_free(p);
  gsl_vector_free(x);
  gsl_vector_free(b);
  gsl_matrix_free(a);
}
BENCHMARK(BM_LinearSystemGsl)->Arg(3)->Arg(5);

}  // namespace

BENCHMARK_MAIN();
