// Times add, multiply, divide and square root on the built-in decimal backend
// against libstdc++'s std::decimal::decimal128 on the same operands, and the
// backend's conversions against their text path.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <decimal/decimal>
#include <random>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

// 123.456789012345 and 7.89012345678901 (15 significant digits each) as both types.
constexpr const char* kOperandDigits[] = {"123456789012345", "789012345678901"};
constexpr int kOperandPoint[] = {3, 1};
constexpr long long kOperandCoefficient[] = {123456789012345LL, 789012345678901LL};
constexpr int kOperandExponent[] = {-12, -14};

DecimalNumber Operand(int which) {
  char digits[16];
  std::strcpy(digits, kOperandDigits[which]);
  DecimalNumber x;
  BcdFromDigitText(digits, kOperandPoint[which], false, &x);
  return x;
}
std::decimal::decimal128 Peer(int which) {
  return std::decimal::make_decimal128(kOperandCoefficient[which], kOperandExponent[which]);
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

// decimal128 has no square root: as a user of it would write one, a double's square root as
// the first guess (good to 16 digits for any operand in the double range) and two Newton
// steps, each doubling the digits, to decimal128's 34.
std::decimal::decimal128 PeerSqrt(std::decimal::decimal128 a) {
  static const std::decimal::decimal128 half = std::decimal::make_decimal128(5LL, -1);
  std::decimal::decimal128 g(std::sqrt(std::decimal::decimal128_to_double(a)));
  for (int i = 0; i < 2; ++i) g = half * (g + a / g);
  return g;
}

void BM_Dec128Sqrt(benchmark::State& state) {
  const std::decimal::decimal128 a = Peer(0);
  for (auto _ : state) {
    std::decimal::decimal128 x = a;
    benchmark::DoNotOptimize(x);
    x = PeerSqrt(x);
    benchmark::DoNotOptimize(x);
  }
}

// The peer's square root agrees with the backend's 13 digits across the range, so the two
// sides time the same work; a wrong peer stops the run.
bool PeerSqrtIsRight() {
  BcdResetBackend();
  for (int exponent = -300; exponent <= 300; exponent += 37) {
    for (int which = 0; which < 2; ++which) {
      DecimalNumber x = Operand(which);
      BcdScale10(&x, static_cast<int16_t>(exponent));
      BcdSqrt(&x);
      const double mine = BcdToDouble(&x);
      const double peer = std::decimal::decimal128_to_double(
          PeerSqrt(Peer(which) * std::decimal::make_decimal128(1LL, exponent)));
      if (std::fabs(peer - mine) > 1e-12 * mine) {
        std::fprintf(stderr, "decimal128 square root of operand %d at 10^%d: %.17g, not %.17g\n", which, exponent,
                     peer, mine);
        return false;
      }
    }
  }
  return true;
}

// One pair timed over and over keeps every branch and cache warm: beside it, 1024 different
// pairs of 15 significant digits (fixed seed), their exponents within ten of each other's and
// of 1, with either sign, taken in turn.
constexpr int kTableSize = 1024;
struct OperandTable {
  DecimalNumber bcd[2][kTableSize];
  std::decimal::decimal128 peer[2][kTableSize];
  OperandTable() {
    std::mt19937_64 random(166);
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < kTableSize; ++i) {
        const long long coefficient = 100000000000000LL + static_cast<long long>(random() % 900000000000000ULL);
        const int point = static_cast<int>(random() % 21) - 9;  // digits before the point: -9 to 11
        const bool negative = random() % 2 == 1;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%lld", coefficient);
        BcdFromDigitText(digits, point, negative, &bcd[side][i]);
        peer[side][i] = std::decimal::make_decimal128(negative ? -coefficient : coefficient, point - 15);
      }
    }
  }
};
const OperandTable& Table() {
  static const OperandTable table;
  return table;
}

template <uint16_t (*Op)(DecimalNumber*, const DecimalNumber*)>
void BM_BcdTable(benchmark::State& state) {
  BcdResetBackend();
  const OperandTable& t = Table();
  int i = 0;
  for (auto _ : state) {
    DecimalNumber x = t.bcd[0][i];
    Op(&x, &t.bcd[1][i]);
    benchmark::DoNotOptimize(x);
    i = (i + 1) & (kTableSize - 1);
  }
}

template <int Kind>
void BM_Dec128Table(benchmark::State& state) {
  const OperandTable& t = Table();
  int i = 0;
  for (auto _ : state) {
    std::decimal::decimal128 x = t.peer[0][i];
    benchmark::DoNotOptimize(x);
    if constexpr (Kind == 0) x += t.peer[1][i];
    if constexpr (Kind == 1) x *= t.peer[1][i];
    benchmark::DoNotOptimize(x);
    i = (i + 1) & (kTableSize - 1);
  }
}

// Both sides read the same values: the table's sums agree with decimal128's to 13 digits.
bool TableIsRight() {
  BcdResetBackend();
  const OperandTable& t = Table();
  for (int i = 0; i < kTableSize; ++i) {
    DecimalNumber x = t.bcd[0][i];
    BcdAdd(&x, &t.bcd[1][i]);
    const double mine = BcdToDouble(&x);
    const double peer = std::decimal::decimal128_to_double(t.peer[0][i] + t.peer[1][i]);
    if (std::fabs(peer - mine) > 1e-12 * std::fabs(peer)) {
      std::fprintf(stderr, "table pair %d: %.17g, not %.17g\n", i, mine, peer);
      return false;
    }
  }
  return true;
}

BENCHMARK(BM_BcdTable<BcdAdd>)->Name("add_varied/bcd_builtin");
BENCHMARK(BM_Dec128Table<0>)->Name("add_varied/decimal128");
BENCHMARK(BM_BcdTable<BcdMultiply>)->Name("multiply_varied/bcd_builtin");
BENCHMARK(BM_Dec128Table<1>)->Name("multiply_varied/decimal128");
BENCHMARK(BM_Bcd<BcdAdd>)->Name("add/bcd_builtin");
BENCHMARK(BM_Dec128<0>)->Name("add/decimal128");
BENCHMARK(BM_Bcd<BcdMultiply>)->Name("multiply/bcd_builtin");
BENCHMARK(BM_Dec128<1>)->Name("multiply/decimal128");
BENCHMARK(BM_Bcd<BcdDivide>)->Name("divide/bcd_builtin");
BENCHMARK(BM_Dec128<2>)->Name("divide/decimal128");
BENCHMARK(BM_BcdSqrt)->Name("sqrt/bcd_builtin");
BENCHMARK(BM_Dec128Sqrt)->Name("sqrt/decimal128_newton");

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

int main(int argc, char** argv) {
  if (!PeerSqrtIsRight() || !TableIsRight()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
