// Times add, multiply, divide and square root on the built-in decimal backend
// against libstdc++'s std::decimal::decimal128 on the same operands, and the
// backend's conversions against their text path.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <decimal/decimal>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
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


// The built-in backend's two conversions alone against their text path (the
// scientific text read by the C library, and its fixed-digit conversion), at a
// moderate exponent and at large and small ones.
DecimalNumber Scaled(int exponent) {
  DecimalNumber x = Operand(0);
  BcdScale10(&x, static_cast<int16_t>(exponent - 2));
  return x;
}

void BM_DigitsToDouble(benchmark::State& state) {
  BcdResetBackend();
  const DecimalNumber x = Scaled(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DecimalNumber y = x;
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(BcdToDouble(&y));
  }
}

void BM_DigitsToDoubleText(benchmark::State& state) {
  const DecimalNumber x = Scaled(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DecimalNumber y = x;
    benchmark::DoNotOptimize(y);
    char text[kBcdScientificTextSize];
    BcdToScientificText(&y, text);
    double d = 0;
    std::from_chars(text, text + std::strlen(text), d);
    benchmark::DoNotOptimize(d);
  }
}

double ScaledDouble(int exponent) { return 1.2345678901234567 * std::pow(10.0, exponent); }

void BM_DoubleToDigits(benchmark::State& state) {
  const double d = ScaledDouble(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double v = d;
    benchmark::DoNotOptimize(v);
    DecimalNumber x;
    BcdFromDouble(v, &x);
    benchmark::DoNotOptimize(x);
  }
}

void BM_DoubleToDigitsText(benchmark::State& state) {
  const double d = ScaledDouble(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double v = d;
    benchmark::DoNotOptimize(v);
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 12);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK(BM_DigitsToDouble)->Name("digits_to_double/direct")->Arg(2)->Arg(-30)->Arg(100)->Arg(-300);
BENCHMARK(BM_DigitsToDoubleText)->Name("digits_to_double/text")->Arg(2)->Arg(-30)->Arg(100)->Arg(-300);
BENCHMARK(BM_DoubleToDigits)->Name("double_to_digits/direct")->Arg(2)->Arg(-30)->Arg(100)->Arg(-300);
BENCHMARK(BM_DoubleToDigitsText)->Name("double_to_digits/text")->Arg(2)->Arg(-30)->Arg(100)->Arg(-300);

BENCHMARK_MAIN();
