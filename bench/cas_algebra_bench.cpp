// The algebra commands over a fixed list of inputs, one group per command,
// evaluated inside the engine (parse, evaluation, memory reset; nothing
// printed, so that results beyond the printed-text limit are measured too).
// Counters: the terms of the result (the solutions for solve). Later algebra commands add their groups.
// Univariate factorisation runs at function level on integer term lists
// (counter: the factors found).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "engine_setup.h"
#include "cas/algebra/factor_int.h"
#include "cas/algebra/numeric_roots.h"
#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/variables.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/numeric_services.h"
#include "cas/core/parse_text.h"
#include "numtext/decimal_builtin.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"

namespace {

std::string TenBinomials() {
  std::string out = "expand(";
  for (int k = 1; k <= 10; ++k) out += (k > 1 ? "*(x+" : "(x+") + std::to_string(k) + ")";
  return out + ")";
}

const std::vector<std::pair<std::string, std::string>>& ExpandTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"(x+1)^50", "expand((x+1)^50)"},
      {"(x+1)^100", "expand((x+1)^100)"},
      {"(x+1)^200", "expand((x+1)^200)"},
      {"(x+y+z+1)^6", "expand((x+y+z+1)^6)"},
      {"(x+y+z+1)^9", "expand((x+y+z+1)^9)"},
      {"(x+y+z+1)^10", "expand((x+y+z+1)^10)"},
      // Beyond the engine's 256 KiB: ends in Insufficient Memory.
      {"(x+y+z+1)^12", "expand((x+y+z+1)^12)"},
      {"ten two-term sums", TenBinomials()},
  };
  return texts;
}

void Run(benchmark::State& state, const std::vector<std::pair<std::string, std::string>>& texts) {
  SetUpEngineOnce();
  const auto& [label, text] = texts[static_cast<size_t>(state.range(0))];
  int terms = 0;
  int code = 0;
  for (auto _ : state) {
    std::string buffer = text;
    code = CasGuarded([&] {
      CasResetSession();
      // Real mode, as for command text typed without i.
      CasSetComplexAllowed(0);
      int32_t pos = 0;
      int16_t parseCode = 0;
      ExprNode* t = CasEval(CasParseText(buffer.data(), &pos, &parseCode));
      terms = t && (t->op == kOpSum || t->op == kOpList) ? t->argc : 1;
      benchmark::DoNotOptimize(t);
    });
    CasMemoryReset();
    // The names a command locked are released at its end, as the entry does.
    CasVarLockClear();
  }
  if (code) state.SkipWithError(("engine error " + std::to_string(code)).c_str());
  state.SetLabel(label);
  state.counters["terms"] = terms;
}

void Expand(benchmark::State& state) { Run(state, ExpandTexts()); }

BENCHMARK(Expand)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// A fixed polynomial of degree d in x (and y when two): coefficients cycle
// through small integers from seed, every other term carrying y.
std::string FixedPoly(int d, int seed, bool two) {
  std::string out;
  for (int k = d; k >= 0; --k) {
    const int c = (k * 7 + seed * 3) % 5 + 1;
    out += (k == d ? "" : "+") + std::to_string(c);
    if (k > 0) out += "*x^" + std::to_string(k);
    if (two && (k + seed) % 2 == 0) out += "*y";
  }
  return out;
}

// gcd of expanded products F·P and F·Q of total degree d (F, P, Q of degree d/2).
std::string PlantedGcd(int d, bool two) {
  const std::string f = FixedPoly(d / 2, 1, two), p = FixedPoly(d / 2, 2, two), q = FixedPoly(d / 2, 4, two);
  return "gcd(expand((" + f + ")*(" + p + ")),expand((" + f + ")*(" + q + ")))";
}

std::string SumOfFractions(int n) {
  std::string out = "combine(";
  for (int k = 1; k <= n; ++k) out += (k > 1 ? "+" : "") + std::to_string(k) + "/(x+" + std::to_string(k) + ")";
  return out + ")";
}

const std::vector<std::pair<std::string, std::string>>& GcdTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"planted, degree 10, x", PlantedGcd(10, false)},
      {"planted, degree 20, x", PlantedGcd(20, false)},
      {"planted, degree 10, x and y", PlantedGcd(10, true)},
      {"planted, degree 20, x and y", PlantedGcd(20, true)},
      {"(x+1)^200*y against (x+1)^150", "gcd((x+1)^200*y,(x+1)^150)"},
  };
  return texts;
}

const std::vector<std::pair<std::string, std::string>>& CombineTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"five fractions", SumOfFractions(5)},
      {"ten fractions", SumOfFractions(10)},
  };
  return texts;
}

void Gcd(benchmark::State& state) { Run(state, GcdTexts()); }
void Combine(benchmark::State& state) { Run(state, CombineTexts()); }

BENCHMARK(Gcd)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(Combine)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A dense polynomial of total degree d in x and y with coefficients from a
// fixed linear congruential sequence in −9…9 (0 read as 1).
std::string RandomBivariate(int d, uint32_t seed) {
  std::string out;
  for (int i = d; i >= 0; --i) {
    for (int j = d - i; j >= 0; --j) {
      seed = seed * 1103515245u + 12345u;
      int c = static_cast<int>((seed >> 16) % 19) - 9;
      if (c == 0) c = 1;
      out += (out.empty() ? "" : "+") + std::string("(") + std::to_string(c) + ")";
      if (i > 0) out += "*x^" + std::to_string(i);
      if (j > 0) out += "*y^" + std::to_string(j);
    }
  }
  return out;
}

std::string RandomBivariateProduct(int d) {
  return "factor(expand((" + RandomBivariate(d, 45) + ")*(" + RandomBivariate(d, 4545) + ")))";
}

// factor from command text to result: one name, homogeneous two names, and
// products in two and three names (doubling the factors' total degree from
// 5 to 10 is the scaling figure).
const std::vector<std::pair<std::string, std::string>>& FactorTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"2x^2+4x+2", "factor(2*x^2+4*x+2)"},
      {"x^6-1", "factor(x^6-1)"},
      {"x^4-16", "factor(x^4-16)"},
      {"(x+1)^3(x-2)^2(x^2+3) expanded", "factor(expand((x+1)^3*(x-2)^2*(x^2+3)))"},
      {"(x-1)...(x-10) expanded", "factor(expand((x-1)*(x-2)*(x-3)*(x-4)*(x-5)*(x-6)*(x-7)*(x-8)*(x-9)*(x-10)))"},
      {"x^4-y^4", "factor(x^4-y^4)"},
      {"12", "factor(12)"},
      {"x^2y+xy^2+x+y", "factor(x^2*y+x*y^2+x+y)"},
      {"x^2y^2-1", "factor(x^2*y^2-1)"},
      {"(x+y+1)^3(x-y+2)^2 expanded", "factor(expand((x+y+1)^3*(x-y+2)^2))"},
      {"two random of total degree 5 in x, y", RandomBivariateProduct(5)},
      {"two random of total degree 10 in x, y", RandomBivariateProduct(10)},
      {"three linear forms in x, y, z", "factor(expand((2*x+3*y-z+1)*(x-y+4*z-2)*(3*x+y+z+5)))"},
      {"x^40-32 (many modular factors)", "factor(x^40-32)"},
      {"degree 8 split modulo every prime", "factor(x^8-40*x^6+352*x^4-960*x^2+576)"},
  };
  return texts;
}

void Factor(benchmark::State& state) { Run(state, FactorTexts()); }

BENCHMARK(Factor)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

// rFactor from command text to result: radicals, conjugate pairs joined back
// into real quadratics, and a product of three irreducible quadratics.
const std::vector<std::pair<std::string, std::string>>& RFactorTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"x^2-2", "rFactor(x^2-2)"},
      {"x^4+1", "rFactor(x^4+1)"},
      {"x^6-2", "rFactor(x^6-2)"},
      {"three quadratics expanded", "rFactor(expand((x^2+x-1)*(2*x^2-3*x-7)*(x^2+2*x+5)))"},
  };
  return texts;
}

void RFactor(benchmark::State& state) { Run(state, RFactorTexts()); }

BENCHMARK(RFactor)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// solve on the example rows and on planted equations: integer roots (four
// against eight, the ratio to watch), six irrational quadratic factors
// multiplied out, and a quotient of degree 10 with planted roots and poles.
std::string PlantedRoots(const std::vector<int>& roots) {
  std::string out = "expand(1";
  for (int r : roots) out += "*(x-(" + std::to_string(r) + "))";
  return out + ")";
}

const std::vector<std::pair<std::string, std::string>>& SolveTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"x^2=4|x>0", "solve(x^2=4|x>0,x)"},
      {"x^2-1", "solve(x^2-1=0,x)"},
      {"x^3-6x^2+11x-6", "solve(x^3-6*x^2+11*x-6=0,x)"},
      {"x^3-2", "solve(x^3-2=0,x)"},
      {"x^3+x+1 (cubic formula)", "solve(x^3+x+1=0,x)"},
      {"x^3-3x+1 (three real roots)", "solve(x^3-3*x+1=0,x)"},
      {"four planted roots", "solve(" + PlantedRoots({-3, 1, 4, 7}) + "=0,x)"},
      {"eight planted roots", "solve(" + PlantedRoots({-7, -5, -3, -1, 2, 4, 6, 9}) + "=0,x)"},
      {"six quadratic factors", "solve(expand((x^2-2)*(x^2-3)*(x^2-5)*(x^2-6)*(x^2-7)*(x^2-10))=0,x)"},
      {"quotient of degree 10, planted poles",
       "solve(" + PlantedRoots({-4, -2, -1, 1, 2, 3, 5, 6, 8, 9}) + "/" + PlantedRoots({2, 7, 9}) + "=0,x)"},
  };
  return texts;
}

void Solve(benchmark::State& state) { Run(state, SolveTexts()); }

BENCHMARK(Solve)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// Systems: linear n×n systems with small integer coefficients (a fixed
// diagonally heavy pattern, so every system is regular), the quadratic pairs
// of the examples, and three quadratics in three names with a planted point.
std::string LinearSystem(int n) {
  const char* names[] = {"a", "b", "c", "d", "f", "g"};
  std::string eqs, vars;
  for (int i = 0; i < n; ++i) {
    std::string row;
    int rhs = 0;
    for (int j = 0; j < n; ++j) {
      const int coeff = i == j ? n + 2 : ((i * 7 + j * 3) % 5) - 2;
      row += "+(" + std::to_string(coeff) + ")*" + names[j];
      rhs += coeff * (j + 1);
    }
    eqs += (i ? "," : "") + row + "=" + std::to_string(rhs);
    vars += (i ? "," : "") + std::string(names[i]);
  }
  return "solve({" + eqs + "},{" + vars + "})";
}

const std::vector<std::pair<std::string, std::string>>& SystemTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"linear 3x3", LinearSystem(3)},
      {"linear 6x6", LinearSystem(6)},
      {"circle and line", "solve({x^2+y^2=5,x-y=1},{x,y})"},
      {"x·y = 1, x = y", "solve({x*y=1,x=y},{x,y})"},
      {"two circles", "solve({x^2+y^2-2*x-3=0,x^2+y^2+4*y-1=0},{x,y})"},
      {"three quadratics", "solve({x^2+y-3=0,y^2+z-5=0,x+z^2-2=0},{x,y,z})"},
  };
  return texts;
}

// Inequalities: the example rows and a rational inequality with eight planted
// critical points (five zeros, three poles).
const std::vector<std::pair<std::string, std::string>>& InequalityTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"x^2-1>0", "solve(x^2-1>0,x)"},
      {"1-x^2<0", "solve(1-x^2<0,x)"},
      {"x^2<0", "solve(x^2<0,x)"},
      {"x^(1/2)<2", "solve(x^(1/2)<2,x)"},
      {"2x>a", "solve(2*x>a,x)"},
      {"eight critical points",
       "solve(" + PlantedRoots({-4, -2, 1, 3, 6}) + "/" + PlantedRoots({-3, 2, 5}) + "<0,x)"},
      {"sin(x)>0 (periodic)", "solve(sin(x)>0,x)"},
      {"tan(2x)<1 (periodic, poles)", "solve(tan(2*x)<1,x)"},
  };
  return texts;
}

void Systems(benchmark::State& state) { Run(state, SystemTexts()); }

BENCHMARK(Systems)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void Inequalities(benchmark::State& state) { Run(state, InequalityTexts()); }

BENCHMARK(Inequalities)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// Numeric roots of polynomials that do not factor, degrees 5, 10, 20 and 30:
// x^n - x - 1 through solve, so the root finder runs on the handheld's
// decimal routines behind the engine's own work.
const std::vector<std::pair<std::string, std::string>>& NumericRootTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"degree 5", "solve(x^5-x-1=0,x)"},
      {"degree 10", "solve(x^10-x-1=0,x)"},
      {"degree 20", "solve(x^20-x-1=0,x)"},
      {"degree 30", "solve(x^30-x-1=0,x)"},
  };
  return texts;
}

void NumericRoots(benchmark::State& state) { Run(state, NumericRootTexts()); }

BENCHMARK(NumericRoots)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The iterative equation solver: with bounds, and as the retry on an
// equation the symbolic solver leaves (start 0, unbounded).
const std::vector<std::pair<std::string, std::string>>& IterativeTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"cos bounded", "solve(cos(x)=x,x,0,-10,10)"},
      {"cos retry", "solve(cos(x)=x,x)"},
      {"exp two roots", "solve(exp(x)=x+2,x)"},
  };
  return texts;
}

void IterativeSolve(benchmark::State& state) { Run(state, IterativeTexts()); }

BENCHMARK(IterativeSolve)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The root finder alone on the same polynomials, its lists filled directly:
// its share of NumericRoots, so that a slow decimal backend shows as such.
void RootFinderOnly(benchmark::State& state) {
  SetUpEngineOnce();
  const int n = static_cast<int>(state.range(0));
  uint16_t status = 0;
  for (auto _ : state) {
    McsCreateList(kCasPolyFolder, kCasPolyCoefName, 24, static_cast<uint32_t>(n) + 1, 2);
    McsCreateList(kCasPolyFolder, kCasPolyRootsName, 24, static_cast<uint32_t>(n), 2);
    McsCreateList(kCasPolyFolder, kCasPolyMultName, 4, static_cast<uint32_t>(n), 6);
    for (int i = 0; i <= n; ++i) {
      ComplexDecimal c{};
      BcdFromDouble(i == 0 ? 1.0 : i == n - 1 || i == n ? -1.0 : 0.0, &c.re);
      McsSetListElement(kCasPolyFolder, kCasPolyCoefName, 24, static_cast<uint32_t>(i), 2, &c);
    }
    status = CasPolyFindRoots(n, kCasPolyFolder, kCasPolyCoefName, kCasPolyRootsName, kCasPolyMultName);
    for (const char* name : {kCasPolyCoefName, kCasPolyRootsName, kCasPolyMultName})
      McsDeleteVariable(kCasPolyFolder, name);
  }
  if (status != 0) state.SkipWithError("root finder failed");
}

BENCHMARK(RootFinderOnly)->Arg(5)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

// --- Univariate factorisation ---

using Coeffs = std::vector<long long>;  // highest degree first

Coeffs MulCoeffs(const Coeffs& a, const Coeffs& b) {
  Coeffs out(a.size() + b.size() - 1, 0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
  return out;
}

// a / b for a monic b that divides a exactly.
Coeffs DivCoeffs(Coeffs a, const Coeffs& b) {
  Coeffs q(a.size() - b.size() + 1, 0);
  for (size_t i = 0; i < q.size(); ++i) {
    q[i] = a[i];
    for (size_t j = 0; j < b.size(); ++j) a[i + j] -= q[i] * b[j];
  }
  return q;
}

Coeffs Cyclotomic(int n) {
  Coeffs p(static_cast<size_t>(n) + 1, 0);
  p.front() = 1;
  p.back() = -1;
  for (int d = 1; d < n; ++d)
    if (n % d == 0) p = DivCoeffs(p, Cyclotomic(d));
  return p;
}

Coeffs LinearProduct(int count) {
  Coeffs p{1};
  for (int k = 1; k <= count; ++k) p = MulCoeffs(p, {1, -k});
  return p;
}

const std::vector<std::pair<std::string, Coeffs>>& FactorInputs() {
  static const std::vector<std::pair<std::string, Coeffs>> inputs = [] {
    std::vector<std::pair<std::string, Coeffs>> v;
    v.emplace_back("x^4-10x^2+1", Coeffs{1, 0, -10, 0, 1});
    v.emplace_back("x^8-40x^6+352x^4-960x^2+576", Coeffs{1, 0, -40, 0, 352, 0, -960, 0, 576});
    Coeffs x60(61, 0);
    x60.front() = 1;
    x60.back() = -1;
    v.emplace_back("x^60-1", x60);
    Coeffs cyclotomics{1};
    for (int n = 1; n <= 12; ++n) cyclotomics = MulCoeffs(cyclotomics, Cyclotomic(n));
    v.emplace_back("first twelve cyclotomic polynomials", cyclotomics);
    v.emplace_back("(x-1)...(x-5)", LinearProduct(5));
    v.emplace_back("(x-1)...(x-10)", LinearProduct(10));
    // Three quartics drawn at random (seed 44) and checked irreducible.
    v.emplace_back("three irreducible quartics",
                   MulCoeffs(MulCoeffs({1, 6, 13, 14, -13}, {1, -9, 4, -6, -2}), {1, -19, -6, -13, 16}));
    return v;
  }();
  return inputs;
}

ExprNode* TermListOf(const Coeffs& c) {
  ExprNode* list = CasNewNode(kOpList, 0);
  const int degree = static_cast<int>(c.size()) - 1;
  for (int i = 0; i <= degree; ++i)
    if (c[static_cast<size_t>(i)] != 0)
      CasAppendArg(list, CasMakeTermAt(degree - i, CasIntegerFromInt(static_cast<int32_t>(c[static_cast<size_t>(i)]))));
  return list;
}

void FactorUnivariate(benchmark::State& state) {
  SetUpEngineOnce();
  const auto& [label, coeffs] = FactorInputs()[static_cast<size_t>(state.range(0))];
  int factors = 0;
  int code = 0;
  for (auto _ : state) {
    code = CasGuarded([&] {
      CasResetSession();
      ExprNode* result = CasFactorIntPoly(TermListOf(coeffs), true, nullptr);
      factors = result->argc;
      benchmark::DoNotOptimize(result);
    });
    CasMemoryReset();
  }
  if (code) state.SkipWithError(("engine error " + std::to_string(code)).c_str());
  state.SetLabel(label);
  state.counters["factors"] = factors;
}

BENCHMARK(FactorUnivariate)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// simplify on the worked examples and three larger inputs: a sum of twenty
// logarithms of integers, a product of ten absolute values, a nested radical
// of depth four.
std::string SimplifyJoined(const char* head, const char* joiner, int n, const char* tail) {
  std::string out = "simplify(";
  for (int k = 1; k <= n; ++k) out += (k > 1 ? joiner : "") + (head + std::to_string(k + 1)) + tail;
  return out + ")";
}

std::string NestedRadical(int depth) {
  std::string inner = "2";
  for (int k = 0; k < depth; ++k) inner = "(" + inner + "+2^(1/2))^(1/2)";
  return "simplify(" + inner + ")";
}

const std::vector<std::pair<std::string, std::string>>& SimplifyTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"sin^2+cos^2", "simplify(sin(x)^2+cos(x)^2)"},
      {"sin/cos", "simplify(sin(x)/cos(x))"},
      {"(1-sin^2)^(1/2)", "simplify((1-sin(x)^2)^(1/2))"},
      {"ln(2)+ln(3)", "simplify(ln(2)+ln(3))"},
      {"ln(x)+ln(y)", "simplify(ln(x)+ln(y))"},
      {"(3+2*2^(1/2))^(1/2)", "simplify((3+2*2^(1/2))^(1/2))"},
      {"abs(x)*abs(y)", "simplify(abs(x)*abs(y))"},
      {"{ln(2)+ln(3),x+x}", "simplify({ln(2)+ln(3),x+x})"},
      {"twenty logarithms", SimplifyJoined("ln(", "+", 20, ")")},
      {"ten absolute values", SimplifyJoined("abs(x+", "*", 10, ")")},
      {"nested radical, depth 4", NestedRadical(4)},
  };
  return texts;
}

void Simplify(benchmark::State& state) { Run(state, SimplifyTexts()); }
BENCHMARK(Simplify)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
