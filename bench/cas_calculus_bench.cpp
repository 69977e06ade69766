// The function handlers run as the example runner runs a table row (set-up,
// parse, evaluation, printed result), each beside its argument alone as the
// floor in the same run. Later calculus handlers add their rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "example_runner.h"

namespace {

// setup is handed to the runner's row unchanged; only text is unescaped first. An empty setup
// means the row asks for none. Row does not work out pairs from the index, so the "floor" prefix
// in label is the one mark of which entry is the floor.
struct Case {
  const char* label;
  const char* setup;
  const char* text;
};

// Pairs: a function text, then its argument alone.
const std::vector<Case>& Cases() {
  // 16 pairs make 32 entries, indices 0 to 31. A new function text goes in together with its bare
  // argument, so that the two figures stay next to each other in the report.
  static const std::vector<Case> cases = {
      {"sin(7π/6)", "", "sin(7*π/6)"},          {"floor 7π/6", "", "7*π/6"},
      {"tan(5π/12)", "", "tan(5*π/12)"},        {"floor 5π/12", "", "5*π/12"},
      {"cos(x+π)", "", "cos(x+π)"},             {"floor x+π", "", "x+π"},
      {"abs(3+4i)", "Complex", "abs(3+4*ⅈ)"},   {"floor 3+4i", "Complex", "3+4*ⅈ"},
      {"signum(-3xyz)", "", "signum(-3*x*y*z)"}, {"floor -3xyz", "", "-3*x*y*z"},
      {"ln(10^600)", "", "ln(10^600)"},         {"floor 10^600", "", "10^600"},
      {"log(10^600)", "", "log(10^600)"},       {"floor 10^600 (log)", "", "10^600"},
      // Trigonometric expansion and collection: doubling n must cost
      // polynomially more, not blow up.
      {"tExpand(tan(5x))", "", "tExpand(tan(5*x))"},   {"floor tan(5x)", "", "tan(5*x)"},
      {"tExpand(tan(10x))", "", "tExpand(tan(10*x))"}, {"floor tan(10x)", "", "tan(10*x)"},
      {"tExpand(tan(20x))", "", "tExpand(tan(20*x))"}, {"floor tan(20x)", "", "tan(20*x)"},
      {"tExpand(sin(5x))", "", "tExpand(sin(5*x))"},   {"floor sin(5x)", "", "sin(5*x)"},
      {"tExpand(sin(10x))", "", "tExpand(sin(10*x))"}, {"floor sin(10x)", "", "sin(10*x)"},
      {"tExpand(sin(20x))", "", "tExpand(sin(20*x))"}, {"floor sin(20x)", "", "sin(20*x)"},
      {"tCollect(s^2c^2)", "", "tCollect(sin(x)^2*cos(x)^2)"}, {"floor s^2c^2", "", "sin(x)^2*cos(x)^2"},
      {"tCollect(s^4c^4)", "", "tCollect(sin(x)^4*cos(x)^4)"}, {"floor s^4c^4", "", "sin(x)^4*cos(x)^4"},
      {"tCollect(s^8c^8)", "", "tCollect(sin(x)^8*cos(x)^8)"}, {"floor s^8c^8", "", "sin(x)^8*cos(x)^8"},
  };
  return cases;
}

// The row run as the example runner runs it, timed; its printed result.
std::string RunTimed(benchmark::State& state, const examples::Row& row) {
  // The library may enter a benchmark body several times while it settles the iteration count, and
  // several benchmarks share this helper. The flag limits this helper to one installation, made
  // before the timed loop starts.
  static bool installed = false;
  if (!installed) {
    InstallHandheldSoftware();
    installed = true;
  }
  const std::set<std::string> none;
  std::string result;
  for (auto _ : state) {
    // A function row and its floor both pass through this call, so the fixed cost of running a row
    // is in both times and their difference is what the function itself adds.
    const examples::Outcome outcome = examples::RunRow(row, none);
    result = outcome.result;
    benchmark::DoNotOptimize(result);
  }
  return result;
}

// This function hides the unqualified name of the runner's type, hence examples::Row in full here.
void Row(benchmark::State& state) {
  const Case& c = Cases()[static_cast<size_t>(state.range(0))];
  examples::Row row;
  row.setup = c.setup;
  row.input = examples::Unescape(c.text);
  row.entry = "text";
  const std::string result = RunTimed(state, row);
  // Only the start of the result is kept, since rows such as 10^600 print hundreds of digits.
  state.SetLabel(std::string(c.label) + " = " + examples::ToUtf8(result).substr(0, 30));
}

// The bound is computed during static initialisation, before main. That works because the table is
// a local static built on its first call. DenseRange includes its upper end, hence the - 1.
BENCHMARK(Row)->DenseRange(0, static_cast<int>(Cases().size()) - 1)->Unit(benchmark::kMicrosecond);

// diff over a fixed list: each input as diff(f,x), then f alone as its floor.
std::vector<std::string> DiffInputs() {
  // The coefficients k % 7 + 1 run 2, 3, ..., 7, 1 and repeat: k = 6 gives 7*x^6 and k = 7 gives
  // 1*x^7. None is zero, so the polynomial has all 51 terms.
  std::string poly50 = "1";
  for (int k = 1; k <= 50; ++k) poly50 += "+" + std::to_string(k % 7 + 1) + "*x^" + std::to_string(k);
  // The product (x+1)*...*(x+10) is left unexpanded, so diff meets ten factors and not a
  // polynomial.
  std::string product10 = "(x+1)";
  for (int k = 2; k <= 10; ++k) product10 += "*(x+" + std::to_string(k) + ")";
  // Twenty sines, one inside the other, make the chain rule apply at twenty levels.
  std::string nested = "x";
  for (int k = 0; k < 20; ++k) nested = "sin(" + nested + ")";
  // The doubled backslashes keep the escapes as plain characters in these strings; DiffRow turns
  // them into bytes when it builds the row.
  return {"x^3",          "x^n",          "2^x",         "tan(x)",  "log(x)", "ln(abs(x))", "abs(x)",
          "sin(x)*cos(x)", "(x^2+1)^(1/2)", "tan\\xED\\xFC(x^2)", poly50, product10, nested, "x^x^x"};
}

void DiffRow(benchmark::State& state) {
  static const std::vector<std::string> inputs = DiffInputs();
  const size_t index = static_cast<size_t>(state.range(0));
  // Even indices time diff, odd ones the bare expression of the same input: index 4 runs
  // diff(2^x,x) and index 5 runs 2^x.
  const bool floor = index % 2 == 1;
  const std::string& f = inputs[index / 2];
  examples::Row row;
  row.input = examples::Unescape(floor ? f : "diff(" + f + ",x)");
  row.entry = "text";
  const std::string result = RunTimed(state, row);
  state.SetLabel((floor ? "floor " : "diff ") + f.substr(0, 24) + " = " + examples::ToUtf8(result).substr(0, 24));
}

// 27 is 2 * 14 - 1 for the 14 entries of DiffInputs and does not follow the list. Change it
// whenever an input is added or removed: too low leaves inputs unmeasured, too high indexes past
// the end.
BENCHMARK(DiffRow)->DenseRange(0, 27)->Unit(benchmark::kMicrosecond);

// taylor at growing orders: doubling the order should cost at most eight
// times as much. The floor is the expression evaluated at x = 0.5.
struct TaylorCase {
  const char* f;
  int order;  // 0: the floor
};

const std::vector<TaylorCase>& TaylorCases() {
  static const std::vector<TaylorCase> cases = [] {
    std::vector<TaylorCase> out;
    // Each function fills five consecutive indices, the floor first and then orders 5, 10, 20 and
    // 40, so index 3 is order 20 of the first function and index 5 the floor of the second.
    for (const char* f : {"\\xEE\\x02^x*sin(x)", "ln(1+x)/(1-x)"}) {
      out.push_back({f, 0});
      for (int order : {5, 10, 20, 40}) out.push_back({f, order});
    }
    return out;
  }();
  return cases;
}

void TaylorRow(benchmark::State& state) {
  static bool installed = false;
  if (!installed) {
    InstallHandheldSoftware();
    installed = true;
  }
  const TaylorCase& c = TaylorCases()[static_cast<size_t>(state.range(0))];
  // The text must be unescaped before the substitution below. In its escaped form the letter x is
  // also part of each \x sequence and would be replaced too.
  std::string f = examples::Unescape(c.f);
  examples::Row row;
  if (c.order == 0) {
    std::string at;
    // Every character x is replaced, so ln(1+x)/(1-x) becomes ln(1+(0.5))/(1-(0.5)). This is plain
    // text replacement: an input using a function with an x in its name, such as exp, would be
    // broken by it.
    for (char ch : f) at += ch == 'x' ? std::string("(0.5)") : std::string(1, ch);
    row.input = at;
  } else {
    row.input = "taylor(" + f + ",x," + std::to_string(c.order) + ")";
  }
  row.entry = "text";
  const std::set<std::string> none;
  std::string result;
  for (auto _ : state) {
    const examples::Outcome outcome = examples::RunRow(row, none);
    result = outcome.result;
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel((c.order == 0 ? std::string("floor ") : "order " + std::to_string(c.order) + " ") +
                 examples::ToUtf8(c.f) + " = " + examples::ToUtf8(result).substr(0, 24));
}

BENCHMARK(TaylorRow)->DenseRange(0, static_cast<int>(TaylorCases().size()) - 1)->Unit(benchmark::kMicrosecond);

// Definite and numeric integrals: each input, then its integrand evaluated at
// one number (the with operator) as the floor.
struct DefiniteCase {
  const char* input;
  const char* integrand;
};

const std::vector<DefiniteCase>& DefiniteCases() {
  // The integrand is written out by hand and must match the input beside it. For arcLen(x,x,0,1)
  // it is (1+1)^(1/2), because the slope of x is 1. Three rows integrate the same function from 0
  // to 1 and differ only in the last argument: 1ᴇ-5, none, 1ᴇ-10.
  static const std::vector<DefiniteCase> cases = {
      {"\\xEE\\x53(x^2,x,0,3)", "x^2"},
      {"\\xEE\\x53(1/(1+x^2),x,-\\xEE\\x05,\\xEE\\x05)", "1/(1+x^2)"},
      {"\\xEE\\x53(2*x*(x^2+1)^5,x,0,1)", "2*x*(x^2+1)^5"},
      {"\\xEE\\x53(1/(2+cos(x)),x,0,2*π)", "1/(2+cos(x))"},
      {"arcLen(x,x,0,1)", "(1+1)^(1/2)"},
      {"\\xEE\\x53(x^3,x,-1,1)", "x^3"},
      {"\\xEE\\x53(abs(x),x,-1,2)", "abs(x)"},
      {"\\xEE\\x53(delta(x-2)*x^2,x,0,5)", "delta(x-2)*x^2"},
      {"\\xEE\\x53(1/ln(x),x,1,2)", "1/ln(x)"},
      {"\\xEE\\x53(\\xEE\\x02^(-x^2),x,0,1,1ᴇ-5)", "\\xEE\\x02^(-x^2)"},
      {"\\xEE\\x53(\\xEE\\x02^(-x^2),x,0,1)", "\\xEE\\x02^(-x^2)"},
      {"\\xEE\\x53(\\xEE\\x02^(-x^2),x,0,1,1ᴇ-10)", "\\xEE\\x02^(-x^2)"},
      {"\\xEE\\x53(sin(x)/x,x,0,10)", "sin(x)/x"},
      {"\\xEE\\x53(\\xEE\\x02^(-x^2),x,-\\xEE\\x05,\\xEE\\x05)", "\\xEE\\x02^(-x^2)"},
      {"\\xEE\\x53(1/(1+x^4),x,0,10)", "1/(1+x^4)"},
      {"\\xEE\\x53(abs(sin(x)),x,0,20)", "abs(sin(x))"},
      {"\\xEE\\x53(abs(x^2-4),x,-3,3)", "abs(x^2-4)"},
      {"\\xEE\\x53(signum(x^2-4),x,-1,1)", "signum(x^2-4)"},
      {"\\xEE\\x53(piecewise(x<1,x,x^2),x,0,2)", "piecewise(x<1,x,x^2)"},
  };
  return cases;
}

void DefiniteRow(benchmark::State& state) {
  const size_t index = static_cast<size_t>(state.range(0));
  const bool floor = index % 2 == 1;
  const DefiniteCase& c = DefiniteCases()[index / 2];
  // The parentheses make the condition apply to the whole integrand, as in (x^2)|x=0.7 for index
  // 1. As the engine does the substitution, the text can still be in escaped form here, unlike in
  // TaylorRow and LimitRow.
  const std::string text = floor ? std::string("(") + c.integrand + ")|x=0.7" : c.input;
  examples::Row row;
  row.input = examples::Unescape(text);
  row.entry = "text";
  const std::string result = RunTimed(state, row);
  state.SetLabel((floor ? std::string("floor ") : std::string()) + examples::ToUtf8(row.input).substr(0, 40) + " = " +
                 examples::ToUtf8(result).substr(0, 20));
}

// Two indices per entry, input and floor: 19 entries give 0 to 37.
BENCHMARK(DefiniteRow)
    ->DenseRange(0, static_cast<int>(2 * DefiniteCases().size()) - 1)
    ->Unit(benchmark::kMicrosecond);

// lim over a fixed list, each beside the expression evaluated at one number
// near the point as its floor; the ratios are recorded for the later
// comparison with other algebra systems.
struct LimitCase {
  // In the one-sided rows near lies on the side that direction names: "1" goes with a number above
  // the point, as 1.001 for 1, and "-1" with one below it, as 1.999 for 2.
  const char* f;
  const char* point;
  const char* direction;  // "" both sides
  const char* near;       // a number near the point for the floor
};

const std::vector<LimitCase>& LimitCases() {
  static const std::vector<LimitCase> cases = {
      {"y", "0", "", "0.001"},
      {"sin(x)/x", "0", "", "0.001"},
      {"1/x", "0", "", "0.001"},
      {"1/x", "0", "1", "0.001"},
      {"1/x^2", "0", "", "0.001"},
      {"x^(1/2)", "0", "1", "0.001"},
      {"\\xEE\\x02^(-x)", "-\\xEE\\x05", "", "-1000"},
      {"abs(x-1)/(x-1)", "1", "", "1.001"},
      {"abs(x-1)/(x-1)", "1", "1", "1.001"},
      {"x-(x^2+1)^(1/2)", "\\xEE\\x05", "", "1000"},
      {"x*\\xEE\\x02^(-x)", "\\xEE\\x05", "", "1000"},
      {"x*ln(x)", "0", "1", "0.001"},
      {"(1+1/x)^x", "\\xEE\\x05", "", "1000"},
      {"sin(x)/x", "\\xEE\\x05", "", "1000"},
      {"abs(x)/x", "0", "1", "0.001"},
      {"int(x)", "2", "-1", "1.999"},
      {"heaviside(x)", "0", "1", "0.001"},
      {"ln(x)", "0", "1", "0.001"},
      {"(x^7-1)/(x-1)", "1", "", "1.001"},
      {"(\\xEE\\x02^x-1-x-x^2/2)/x^3", "0", "", "0.001"},
      {"x!/x^x", "\\xEE\\x05", "", "50"},
      {"3^x/x!", "\\xEE\\x05", "", "50"},
      {"(x+1)^x/x^x", "\\xEE\\x05", "", "100"},
      {"(sin(x)^2+cos(x)^2)^x", "\\xEE\\x05", "", "1000"},
  };
  return cases;
}

void LimitRow(benchmark::State& state) {
  static bool installed = false;
  if (!installed) {
    InstallHandheldSoftware();
    installed = true;
  }
  const size_t index = static_cast<size_t>(state.range(0));
  const bool floor = index % 2 == 1;
  const LimitCase& c = LimitCases()[index / 2];
  const std::string f = examples::Unescape(c.f);
  examples::Row row;
  if (floor) {
    std::string at;
    // The parentheses keep a negative number whole: with near = -1000 the exponent (-x) becomes
    // (-(-1000)). As in TaylorRow, f is already unescaped and no function name in the table may
    // contain an x. The input y has none to replace, so its floor is y itself.
    for (char ch : f) at += ch == 'x' ? "(" + std::string(c.near) + ")" : std::string(1, ch);
    row.input = at;
  } else {
    // The fourth argument is added only for a one-sided limit: 1/x at 0 gives lim(1/x,x,0) or,
    // with direction "1", lim(1/x,x,0,1).
    row.input = "lim(" + f + ",x," + examples::Unescape(c.point) +
                (*c.direction ? std::string(",") + c.direction : std::string()) + ")";
  }
  row.entry = "text";
  const std::set<std::string> none;
  std::string result;
  for (auto _ : state) {
    const examples::Outcome outcome = examples::RunRow(row, none);
    result = outcome.result;
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel((floor ? std::string("floor ") : std::string("lim ")) + examples::ToUtf8(f).substr(0, 24) + " = " +
                 examples::ToUtf8(result).substr(0, 20));
}

BENCHMARK(LimitRow)->DenseRange(0, static_cast<int>(LimitCases().size()) * 2 - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
