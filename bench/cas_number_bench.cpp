// The number commands at function level against GMP and MPFR in the same
// run: 298! against mpz_fac_ui, nCr(200, 100) against mpz_bin_uiui, the
// numeric gamma of 1000 decimals against mpfr_gamma at 53 bits, and the
// remainder's power rule (mod(2^100, 7), mod(3^5000, 1000003)) against mpz_powm.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <vector>

#include "cas/commands/number/factorial.h"
#include "cas/commands/number/number_parts.h"
#include "cas/commands/sequence/rec_names.h"
#include "cas/commands/sequence/rsolve.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/parse_driver.h"
#include "engine_setup.h"

namespace {

// One engine call per iteration inside a guarded entry, the engine memory reset after it.
template <class Body>
void Engine(benchmark::State& state, Body&& body) {
  // Set-up comes before the loop, so it is not timed. Everything in the loop is: building the
  // argument tree, the call itself and the memory reset.
  SetUpEngineOnce();
  for (auto _ : state) {
    CasGuarded([&] { benchmark::DoNotOptimize(body()); });
    // The reset takes back the nodes the body made, so the body has to build its tree anew in
    // every iteration and must not keep a node pointer from one iteration to the next.
    CasMemoryReset();
  }
}

void BM_Factorial298(benchmark::State& state) {
  Engine(state, [] { return CasFactorial(CasMakeUnary(kOpFactorial, CasIntegerFromInt(298))); });
}
BENCHMARK(BM_Factorial298);

void BM_GmpFactorial298(benchmark::State& state) {
  mpz_t f;
  // Initialised once outside the loop. GMP keeps the limbs a number has grown to, so later
  // iterations write into the space the first one allocated.
  mpz_init(f);
  for (auto _ : state) {
    mpz_fac_ui(f, 298);
    benchmark::DoNotOptimize(f->_mp_d);
  }
  mpz_clear(f);
}
BENCHMARK(BM_GmpFactorial298);

void BM_NCr200_100(benchmark::State& state) {
  Engine(state, [] {
    return CasNCr(CasMakeBinary(104, CasIntegerFromInt(200), CasIntegerFromInt(100)));
  });
}
BENCHMARK(BM_NCr200_100);

void BM_GmpBinomial200_100(benchmark::State& state) {
  mpz_t b;
  mpz_init(b);
  for (auto _ : state) {
    mpz_bin_uiui(b, 200, 100);
    benchmark::DoNotOptimize(b->_mp_d);
  }
  mpz_clear(b);
}
BENCHMARK(BM_GmpBinomial200_100);

// 1000 decimals in (-10, 10) away from the poles: k/100 + 0.005.
std::vector<int> GammaPoints() {
  std::vector<int> points;
  // k takes the odd values from -995 up to 999, which makes x run from -9.945 to 9.995. In x = (2k
  // + 1)/200 the numerator is odd and so no multiple of 200: x is never an integer, and gamma's
  // poles at 0, -1, -2 and so on are not hit.
  for (int k = -995; k < 1000 && points.size() < 1000; k += 2) points.push_back(k);
  return points;
}

void BM_ApproxGamma1000(benchmark::State& state) {
  SetUpEngineOnce();
  const std::vector<int> points = GammaPoints();
  std::vector<DecimalNumber> xs;
  // k/100 + 0.005 written as one quotient of integers: k = -995 gives -1989/200 = -9.945. The
  // leaves' values are ready before timing starts.
  for (int k : points) xs.push_back(DecimalNumber(2 * k + 1) / DecimalNumber(200));
  // The setting outlives this function, so it is put back to 0 after the loop; otherwise the
  // benchmarks run later in the same process would inherit it.
  CasSetNumericResult(1);
  for (auto _ : state) {
    for (const DecimalNumber& x : xs) {
      // Each point has its own guarded entry and its own reset, but one iteration covers the whole
      // table: the reported time is for the full sweep, not for a single gamma.
      CasGuarded([&] { benchmark::DoNotOptimize(CasGamma(CasMakeUnary(243, CasDecimalLeaf(x)))); });
      CasMemoryReset();
    }
  }
  CasSetNumericResult(0);
}
BENCHMARK(BM_ApproxGamma1000);

void BM_MpfrGamma1000(benchmark::State& state) {
  const std::vector<int> points = GammaPoints();
  mpfr_t x, g;
  // 53 bits is the significand of a double. The list of variables must end with a null pointer,
  // here and in mpfr_clears.
  mpfr_inits2(53, x, g, nullptr);
  for (auto _ : state) {
    for (int k : points) {
      mpfr_set_si(x, 2 * k + 1, MPFR_RNDN);
      // 2k + 1 is exact in 53 bits, so this division is the only rounding x gets. Unlike the
      // engine's side, the peer forms x inside the timed loop.
      mpfr_div_ui(x, x, 200, MPFR_RNDN);
      mpfr_gamma(g, x, MPFR_RNDN);
      benchmark::DoNotOptimize(g->_mpfr_d);
    }
  }
  mpfr_clears(x, g, nullptr);
}
BENCHMARK(BM_MpfrGamma1000);

// The remainder of base^e by m with the power node as the argument: state.range
// 0 is 2^100 mod 7, 1 is 3^5000 mod 1000003.
void BM_ModPower(benchmark::State& state) {
  const bool large = state.range(0) == 1;
  Engine(state, [&] {
    // Multiplied out, 3^5000 would have 2386 digits, while a power rule can work with remainders
    // below the modulus throughout. The small case can be checked by hand: 2^3 = 8 leaves 1 modulo
    // 7 and 100 = 3·33 + 1, so 2^100 leaves 2.
    ExprNode* power = CasMakePowerNode(CasIntegerFromInt(large ? 3 : 2), CasIntegerFromInt(large ? 5000 : 100));
    return CasModConstant(power, CasIntegerFromInt(large ? 1000003 : 7));
  });
}
BENCHMARK(BM_ModPower)->Arg(0)->Arg(1);

void BM_GmpPowm(benchmark::State& state) {
  const bool large = state.range(0) == 1;
  mpz_t b, e, m, r;
  // The same base, exponent and modulus as BM_ModPower for the same argument; the two tables of
  // operands have to be changed together. mpz_powm only reads them, so one initialisation serves
  // all iterations.
  mpz_init_set_ui(b, large ? 3 : 2);
  mpz_init_set_ui(e, large ? 5000 : 100);
  mpz_init_set_ui(m, large ? 1000003 : 7);
  mpz_init(r);
  for (auto _ : state) {
    mpz_powm(r, b, e, m);
    benchmark::DoNotOptimize(r->_mp_d);
  }
  mpz_clears(b, e, m, r, nullptr);
}
BENCHMARK(BM_GmpPowm)->Arg(0)->Arg(1);

}  // namespace

// rSolve of the Fibonacci recurrence from a_0 = 0, a_1 = 1: not a hot path,
// watched for regressions only.
void BM_RSolveFibonacci(benchmark::State& state) {
  // Switched on once for the whole loop and off again after it, so the setting does not carry over
  // into the benchmarks that follow.
  CasSetRSolveParsed(true);
  Engine(state, [] {
    // The node takes the equation first, a_{n+2} = a_{n+1} + a_n, then the two starting values as
    // further arguments. A second-order recurrence needs both of them to fix the solution.
    ExprNode* node = CasNewNode(197, 0);
    CasAppendArg(node, CasMakeBinaryPlain(kOpEqual, CasRecNameNode(kRecLetterA, kRecTermN2),
                                          CasMakeBinaryPlain(kOpSum, CasRecNameNode(kRecLetterA, kRecTermN1),
                                                             CasRecNameNode(kRecLetterA, kRecTermN))));
    CasAppendArg(node, CasMakeBinaryPlain(kOpEqual, CasRecNameNode(kRecLetterA, kRecInit0), CasIntegerFromInt(0)));
    CasAppendArg(node, CasMakeBinaryPlain(kOpEqual, CasRecNameNode(kRecLetterA, kRecInit1), CasIntegerFromInt(1)));
    return CasRSolve(node);
  });
  CasSetRSolveParsed(false);
}
BENCHMARK(BM_RSolveFibonacci);

// rSolve of the symmetric system a_{n+1} = a_n + 2·b_n, b_{n+1} = 2·a_n + b_n
// from a_0 = 1, b_0 = 0.
void BM_RSolveSymmetricSystem(benchmark::State& state) {
  CasSetRSolveParsed(true);
  Engine(state, [] {
    // The helpers are called once for every place a term appears, so no pointer is hung into the
    // tree twice.
    auto a = [](int kind) { return CasRecNameNode(kRecLetterA, kind); };
    auto b = [](int kind) { return CasRecNameNode(kRecLetterB, kind); };
    auto twice = [](ExprNode* t) { return CasMakeBinaryPlain(kOpProduct, CasIntegerFromInt(2), t); };
    ExprNode* system = CasNewNode(kOpList, 0);
    CasAppendArg(system, CasMakeBinaryPlain(kOpEqual, a(kRecTermN1), CasMakeBinaryPlain(kOpSum, a(kRecTermN), twice(b(kRecTermN)))));
    CasAppendArg(system, CasMakeBinaryPlain(kOpEqual, b(kRecTermN1), CasMakeBinaryPlain(kOpSum, twice(a(kRecTermN)), b(kRecTermN))));
    ExprNode* conditions = CasNewNode(kOpList, 0);
    CasAppendArg(conditions, CasMakeBinaryPlain(kOpEqual, a(kRecInit0), CasIntegerFromInt(1)));
    CasAppendArg(conditions, CasMakeBinaryPlain(kOpEqual, b(kRecInit0), CasIntegerFromInt(0)));
    // For a system the node has two arguments, the list of equations and the list of conditions,
    // not the flat row used for a single recurrence. The solution can be checked by hand: a + b
    // triples at each step and a - b changes sign, so a_n = (3^n + (-1)^n)/2 and b_n = (3^n -
    // (-1)^n)/2.
    ExprNode* node = CasNewNode(197, 0);
    CasAppendArg(node, system);
    CasAppendArg(node, conditions);
    return CasRSolve(node);
  });
  CasSetRSolveParsed(false);
}
BENCHMARK(BM_RSolveSymmetricSystem);

BENCHMARK_MAIN();
