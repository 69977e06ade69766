// Number text both ways against the C library in one run: BcdToTextStandard
// against snprintf("%.15g"), BcdFromText of token text against strtod, and
// each round trip against the other's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numtext/decimal_backend.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"

namespace {

// Fifteen significant digits, as many as %.15g prints, so the C library rows can give back the
// same text after going through a double.
const char kValue[] = "-123.456789012345";

DecimalNumber Value() {
  DecimalNumber x;
  BcdFromText(kValue, &x);
  return x;
}

void BM_FormatOurs(benchmark::State& state) {
  const DecimalNumber x = Value();
  char out[kNumTextStandardSize];
  for (auto _ : state) {
    // A fresh copy handed to DoNotOptimize makes the compiler treat the input as unknown on each
    // pass, so it can't move the conversion out of the loop.
    DecimalNumber y = x;
    benchmark::DoNotOptimize(y);
    BcdToTextStandard(&y, out);
    benchmark::DoNotOptimize(out);
  }
}

void BM_FormatPeer(benchmark::State& state) {
  const double d = std::strtod(kValue, nullptr);
  char out[32];
  for (auto _ : state) {
    double v = d;
    benchmark::DoNotOptimize(v);
    std::snprintf(out, sizeof out, "%.15g", v);
    benchmark::DoNotOptimize(out);
  }
}

void BM_ParseOurs(benchmark::State& state) {
  // The token text the tokeniser gives for the standard form.
  char text[kNumTextStandardSize], tokens[kTokBufferSize];
  const DecimalNumber x = Value();
  // Formatting and tokenising run once, before the loop, so the time covers BcdFromText alone.
  // Value and the round trip hand BcdFromText untokenised text instead.
  BcdToTextStandard(&x, text);
  int length = 0;
  TextToTokens(text, tokens, &length);
  for (auto _ : state) {
    DecimalNumber y;
    BcdFromText(tokens, &y);
    benchmark::DoNotOptimize(y);
  }
}

void BM_ParsePeer(benchmark::State& state) {
  for (auto _ : state) {
    double d = std::strtod(kValue, nullptr);
    benchmark::DoNotOptimize(d);
  }
}

void BM_RoundTripOurs(benchmark::State& state) {
  const DecimalNumber x = Value();
  char out[kNumTextStandardSize];
  for (auto _ : state) {
    // Each pass starts again from x, so a rounding difference in one trip can't build up over the
    // later ones.
    DecimalNumber y = x;
    benchmark::DoNotOptimize(y);
    BcdToTextStandard(&y, out);
    BcdFromText(out, &y);
    benchmark::DoNotOptimize(y);
  }
}

void BM_RoundTripPeer(benchmark::State& state) {
  const double d = std::strtod(kValue, nullptr);
  char out[32];
  for (auto _ : state) {
    double v = d;
    benchmark::DoNotOptimize(v);
    std::snprintf(out, sizeof out, "%.15g", v);
    v = std::strtod(out, nullptr);
    benchmark::DoNotOptimize(v);
  }
}

// The part before the slash groups the rows in pairs, so a filter such as round_trip selects both
// sides of one comparison.
BENCHMARK(BM_FormatOurs)->Name("format/standard");
BENCHMARK(BM_FormatPeer)->Name("format/snprintf_15g");
BENCHMARK(BM_ParseOurs)->Name("parse/bcd_from_text");
BENCHMARK(BM_ParsePeer)->Name("parse/strtod");
BENCHMARK(BM_RoundTripOurs)->Name("round_trip/ours");
BENCHMARK(BM_RoundTripPeer)->Name("round_trip/c_library");

}  // namespace

BENCHMARK_MAIN();
