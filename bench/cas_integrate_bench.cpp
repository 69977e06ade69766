// The integral command run as the example runner runs a table row (set-up,
// parse, evaluation, printed result), each input beside its integrand alone
// evaluated in the same run as the floor.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "example_runner.h"

namespace {

// The integrand is kept as escaped text, with a backslash sequence for each special byte, and the
// label is what the report shows in its place.
struct Case {
  std::string label;
  std::string integrand;
};

// The coefficients k % 7 + 1 run through 2 to 7 and then 1, so none is zero and no term drops out.
// Degree 3 gives 1+2*x^1+3*x^2+4*x^3.
std::string Polynomial(int degree) {
  std::string p = "1";
  for (int k = 1; k <= degree; ++k) p += "+" + std::to_string(k % 7 + 1) + "*x^" + std::to_string(k);
  return p;
}

// The function index is k % 8, so the divisor must match the length of the array. The first term
// is 1*cos(2*x+1) and the eighth is 8*sin(4*x+8).
std::string TableTerms(int count) {
  const char* const kFunctions[] = {"sin", "cos", "tan", "ln", "sinh", "cosh", "tanh", "abs"};
  std::string s;
  for (int k = 1; k <= count; ++k) {
    if (k > 1) s += "+";
    s += std::to_string(k) + "*" + kFunctions[k % 8] + "(" + std::to_string(k % 5 + 1) + "*x+" + std::to_string(k) +
         ")";
  }
  return s;
}

// (x^3 + 2x + 1) over a product of distinct linear and irreducible quadratic
// factors of total degree n.
std::string PlantedRational(int degree) {
  std::string den;
  int k = 0;
  // Here k numbers the factors while d adds up their degrees. An even k gives a quadratic only if
  // at least two degrees are left, so the total never overshoots. For degree 4 the factors are
  // (x^2+1), (x-2) and (x-3), the last one linear because only one degree remained.
  for (int d = 0; d < degree; ++k) {
    if (!den.empty()) den += "*";
    if (k % 2 == 0 && degree - d >= 2) {
      den += "(x^2+" + std::to_string(k + 1) + ")";
      d += 2;
    } else {
      den += "(x-" + std::to_string(k + 1) + ")";
      d += 1;
    }
  }
  return "(x^3+2*x+1)/(" + den + ")";
}

// The benchmark argument is an index into this list. The registrations below already call it
// during static initialization, which works because a local static is built on first use.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"(3x+2)^5", "(3*x+2)^5"},
      {"1/(3x+2)", "1/(3*x+2)"},
      {"2^(3x+1)", "2^(3*x+1)"},
      {"cos(3x)^-2", "cos(3*x)^-2"},
      {"sin(x)/x", "sin(x)/x"},
      {"ln(2x)", "ln(2*x)"},
      {"x^2·heaviside(x-1)", "x^2*heaviside(x-1)"},
      {"x·(x^2+1)^5", "x*(x^2+1)^5"},
      {"polynomial of degree 50", Polynomial(50)},
      {"sum of 50 table terms", TableTerms(50)},
      {"x·(x^2+1)^20", "x*(x^2+1)^20"},
      {"x^5·e^x", "x^5*\\xEE\\x02^x"},
      {"x^10·e^x", "x^10*\\xEE\\x02^x"},
      {"x^19·e^x", "x^19*\\xEE\\x02^x"},
      {"ln(x)^3", "ln(x)^3"},
      {"ln(x)^10", "ln(x)^10"},
      {"rational, denominator of degree 4", PlantedRational(4)},
      {"rational, denominator of degree 8", PlantedRational(8)},
      {"rational, denominator of degree 16", PlantedRational(16)},
      {"1/(x^2+x+1)^(1/2)", "1/(x^2+x+1)^(1/2)"},
      {"(x^2+1)^(-5/2)", "(x^2+1)^(-5/2)"},
      {"x·e^(x^2)", "x*\\xEE\\x02^(x^2)"},
      {"1/(2+cos(x))", "1/(2+cos(x))"},
      {"1/(x^3+2)^3 (Hermite, cubic roots)", "1/(x^3+2)^3"},
      {"1/(x^4+1) (biquadratic)", "1/(x^4+1)"},
      {"(6x^2+2)/(x^3+x+4) (resultant)", "(6*x^2+2)/(x^3+x+4)"},
      {"(x^2+1)^(3/2)", "(x^2+1)^(3/2)"},
      {"x^4/(x^2+1)^(7/2)", "x^4/(x^2+1)^(7/2)"},
      {"2^x·sin(x)", "2^x*sin(x)"},
      {"1/(√x+√(x+1))", "1/(x^(1/2)+(x+1)^(1/2))"},
      {"x^4·cos(3x)", "x^4*cos(3*x)"},
      {"x^3·cosh(2x)", "x^3*cosh(2*x)"},
      {"x^3·ln(x)^3", "x^3*ln(x)^3"},
      {"x·sin⁻¹(x)", "x*sin\\xED\\xFC(x)"},
      {"x·√(x^2+3)/(x^2-1)", "x*(x^2+3)^(1/2)/(x^2-1)"},
      {"ln(x)/√(x^2+1) (not elementary)", "ln(x)/(x^2+1)^(1/2)"},
      {"(2x−3)·sin(x^2) (not elementary)", "(2*x-3)*sin(x^2)"},
      {"(6x^2+4)/(x^3+x+4) (given up: no rational root)", "(6*x^2+4)/(x^3+x+4)"},
      {"x^2/(x^43·xπ^4+5)^2 (irreducible binomial images)", "x^2/(x^43*x\\xEE\\x04^4+5)^2"},
  };
  return cases;
}

// Integral and Floor both go through this function, so their rows are run and timed in the same
// way and differ only in the text.
std::string Run(const std::string& text, benchmark::State& state) {
  static bool installed = false;
  if (!installed) {
    InstallHandheldSoftware();
    installed = true;
  }
  examples::Row row;
  // Unescaping happens once, before the loop, so it adds nothing to the measured time.
  row.input = examples::Unescape(text);
  row.entry = "text";
  const std::set<std::string> none;
  // Declared outside the loop so that the last result is still there for the caller's label.
  std::string result;
  for (auto _ : state) {
    const examples::Outcome outcome = examples::RunRow(row, none);
    result = outcome.result;
    benchmark::DoNotOptimize(result);
  }
  return result;
}

void Integral(benchmark::State& state) {
  const Case& c = Cases()[static_cast<size_t>(state.range(0))];
  // The integrand is wrapped in the command with x as the variable; apart from this wrapping, the
  // text equals the one Floor evaluates.
  const std::string result = Run("\\xEE\\x53(" + c.integrand + ",x)", state);
  state.SetLabel(c.label + " = " + examples::ToUtf8(result).substr(0, 30));
}

// The same index selects the same case as in Integral, so the difference between the two times is
// roughly what the integration itself adds to parsing, evaluating and printing the integrand.
void Floor(benchmark::State& state) {
  const Case& c = Cases()[static_cast<size_t>(state.range(0))];
  Run(c.integrand, state);
  state.SetLabel("floor " + c.label);
}

// DenseRange includes both ends, hence the size minus one. A case added to the list is picked up
// by both registrations without a change here.
BENCHMARK(Integral)->DenseRange(0, static_cast<int>(Cases().size()) - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor)->DenseRange(0, static_cast<int>(Cases().size()) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
