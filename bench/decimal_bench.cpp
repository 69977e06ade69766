// Times add, multiply, divide and square root on the built-in decimal backend
// against libstdc++'s std::decimal::decimal128 on the same operands.
#include <benchmark/benchmark.h>

#include <cmath>
#include <decimal/decimal>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

// 123.456789012345 and 7.89012345678901 as both types.
DecimalNumber Operand(int which) {
  DecimalNumber x;
  BcdFromInt(which == 0 ? 1234567890 : 789012345, &x);
  BcdScale10(&x, which == 0 ? -7 : -8);
  return x;
}
std::decimal::decimal128 Peer(int which) {
  return which == 0 ? std::decimal::decimal128(1234567890) / std::decimal::decimal128(10000000)
                    : std::decimal::decimal128(789012345) / std::decimal::decimal128(100000000);
}

template <uint16_t (*Op)(DecimalNumber*, const DecimalNumber*)>
void BM_Bcd(benchmark::State& state) {
  BcdResetBackend();
  const DecimalNumber a = Operand(0), b = Operand(1);
  for (auto _ : state) {
    DecimalNumber x = a;
    Op(&x, &b);
    benchmark::DoNotOptimize(x);
  }
}

void BM_BcdSqrt(benchmark::State& state) {
  BcdResetBackend();
  const DecimalNumber a = Operand(0);
  for (auto _ : state) {
    DecimalNumber x = a;
    BcdSqrt(&x);
    benchmark::DoNotOptimize(x);
  }
}

template <int Kind>
void BM_Dec128(benchmark::State& state) {
  const std::decimal::decimal128 a = Peer(0), b = Peer(1);
  for (auto _ : state) {
    std::decimal::decimal128 x = a;
    benchmark::DoNotOptimize(x);
    if constexpr (Kind == 0) x += b;
    if constexpr (Kind == 1) x *= b;
    if constexpr (Kind == 2) x /= b;
    benchmark::DoNotOptimize(x);
  }
}

// decimal128 has no square root: Newton steps in decimal128, as a user of it would write.
void BM_Dec128Sqrt(benchmark::State& state) {
  const std::decimal::decimal128 a = Peer(0);
  const std::decimal::decimal128 half = std::decimal::decimal128(5) / std::decimal::decimal128(10);
  for (auto _ : state) {
    std::decimal::decimal128 g = std::decimal::decimal128(11);
    benchmark::DoNotOptimize(g);
    for (int i = 0; i < 6; ++i) g = half * (g + a / g);
    benchmark::DoNotOptimize(g);
  }
}

BENCHMARK(BM_Bcd<BcdAdd>)->Name("add/bcd_builtin");
BENCHMARK(BM_Dec128<0>)->Name("add/decimal128");
BENCHMARK(BM_Bcd<BcdMultiply>)->Name("multiply/bcd_builtin");
BENCHMARK(BM_Dec128<1>)->Name("multiply/decimal128");
BENCHMARK(BM_Bcd<BcdDivide>)->Name("divide/bcd_builtin");
BENCHMARK(BM_Dec128<2>)->Name("divide/decimal128");
BENCHMARK(BM_BcdSqrt)->Name("sqrt/bcd_builtin");
BENCHMARK(BM_Dec128Sqrt)->Name("sqrt/decimal128_newton6");

}  // namespace

BENCHMARK_MAIN();
