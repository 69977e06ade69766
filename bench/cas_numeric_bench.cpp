// The numeric commands: the FFT of 256, 1024 and 4096 random complex decimals
// in place on the engine's list, against the floor, the same
// decimation-in-frequency transform written out on a plain array of
// ComplexDecimal with the same checked decimal operations; and fMin's numeric
// form on x^2 - 2x over [-5, 5] at precision 9 from command text to result.
#include <benchmark/benchmark.h>

#include <random>
#include <span>
#include <vector>

#include "cas/commands/numeric/fft.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "engine_setup.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

// With the default of 256 KB a unit is 64 KB, so the 64 units below come to 4 MB.
constexpr int kDefaultHeapUnits = 4;
// 4096 complex decimals need more than the default 256 KB.
constexpr int kBigHeapUnits = 64;

std::vector<ComplexDecimal> RandomValues(size_t n) {
  // The seed is fixed, so the engine and the floor start from the same values for a given size and
  // successive runs can be compared.
  std::mt19937 rng(71);
  std::uniform_int_distribution<int> part(-99999, 99999);
  std::vector<ComplexDecimal> values(n);
  for (ComplexDecimal& z : values) {
    BcdFromInt(part(rng), &z.re);
    BcdFromInt(part(rng), &z.im);
    // The integers become decimals with three places: 12345 turns into 12.345, and the parts lie
    // between -99.999 and 99.999.
    BcdScale10(&z.re, -3);
    BcdScale10(&z.im, -3);
  }
  return values;
}

// The engine's transform, in place on one list; 1/sqrt(N) both ways keeps
// the values from growing across iterations.
void BM_FftEngine(benchmark::State& state) {
  SetUpEngineOnce();
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<ComplexDecimal> values = RandomValues(n);
  // The order matters: the new size is set first, then the old heap is given up, and the reset
  // starts again with the larger one. The same three steps after the loop bring the default back
  // for later benchmarks.
  CasSetHeapUnits(kBigHeapUnits);
  CasHeapDestroy();
  CasMemoryReset();
  ExprNode* list = nullptr;
  // Building the list can itself raise an error, so it is guarded too, and its code is tested at
  // the top of the loop before the first transform. The list lives in engine memory, which is why
  // this loop, unlike the others, has no reset in it.
  int code = CasGuarded([&] {
    list = CasNewNode(kOpList, 0);
    for (const ComplexDecimal& z : values) CasAppendArg(list, CasComplexNode(z.re, z.im));
  });
  for (auto _ : state) {
    if (code) break;
    code = CasGuarded([&] { CasFftCore(list, 0, 1); });
    benchmark::DoNotOptimize(list);
  }
  if (code) state.SkipWithError("the engine raised an error");
  CasMemoryReset();
  CasSetHeapUnits(kDefaultHeapUnits);
  CasHeapDestroy();
  CasMemoryReset();
}
BENCHMARK(BM_FftEngine)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// --- The floor ---

DecimalNumber Step(DecimalNumber value, int code) {
  // Any nonzero code is raised as the same overflow error, whatever its value. The helpers built
  // on this may therefore run only inside CasGuarded.
  if (code) CasThrow(kCasOverflow);
  return value;
}
DecimalNumber Add(DecimalNumber a, DecimalNumber b) {
  int code = 0;
  return Step(CasBcdAddChecked(a, b, &code), code);
}
DecimalNumber Sub(DecimalNumber a, DecimalNumber b) {
  int code = 0;
  return Step(CasBcdSubChecked(a, b, &code), code);
}
DecimalNumber Mul(DecimalNumber a, DecimalNumber b) {
  int code = 0;
  return Step(CasBcdMulChecked(a, b, &code), code);
}

ComplexDecimal Twiddle(ComplexDecimal x, int n, int k) {
  // The factor for k = 0 is 1, so the cosine, the sine and the four products are skipped. That
  // happens once per block, 4095 times in a transform of 4096 values.
  if (k == 0) return x;
  DecimalNumber angle;
  // The angle is -2·pi·k/n, where n is the length of the current block, not of the whole input.
  // For n = 4 and k = 1 it is -pi/2, and (re, im) turns into (im, -re) up to rounding.
  BcdFromInt(-k, &angle);
  int code = 0;
  DecimalNumber count;
  BcdFromInt(n, &count);
  angle = Step(CasBcdDivChecked(Mul(angle, CasDecimalTwoPi()), count, &code), code);
  const DecimalNumber c = Step(CasBcdCosChecked(angle, &code), code);
  const DecimalNumber s = Step(CasBcdSinChecked(angle, &code), code);
  return {Sub(Mul(x.re, c), Mul(x.im, s)), Add(Mul(x.re, s), Mul(x.im, c))};
}

void Pass(std::span<ComplexDecimal> z) {
  const size_t length = z.size();
  if (length <= 1) return;
  // The length has to be a power of two, as the registered sizes are; at an odd length the last
  // element would be left out of the halves.
  const size_t half = length / 2;
  for (size_t k = 0; k < half; ++k) {
    // Both values are copied first, because z[k] is overwritten before the difference is taken.
    const ComplexDecimal a = z[k];
    const ComplexDecimal b = z[k + half];
    z[k] = {Add(a.re, b.re), Add(a.im, b.im)};
    z[k + half] = Twiddle({Sub(a.re, b.re), Sub(a.im, b.im)}, static_cast<int>(length), static_cast<int>(k));
  }
  // The first half now leads to the even-numbered outputs and the second to the odd-numbered ones.
  // Splitting this way at every level leaves the results in bit-reversed order, which
  // FloorTransform undoes.
  Pass(z.first(half));
  Pass(z.subspan(half));
}

void FloorTransform(std::vector<ComplexDecimal>& z, std::vector<ComplexDecimal>& scratch) {
  Pass(z);
  const size_t n = z.size();
  DecimalNumber count;
  BcdFromInt(static_cast<int>(n), &count);
  int code = 0;
  // The factor is 1/sqrt(n), for 256 values 1/16 = 0.0625.
  const DecimalNumber factor = Step(CasBcdReciprocalChecked(Step(CasBcdSqrtChecked(count, &code), code), &code), code);
  int bits = 0;
  while ((size_t{1} << bits) < n) ++bits;
  // Allocates in the first call only: after the swap both vectors have n elements, so later calls
  // reuse them.
  scratch.resize(n);
  for (size_t i = 0; i < n; ++i) {
    size_t r = 0;
    // Reverses the lowest bits of i: with n = 8, i = 3 is 011 and r becomes 110, which is 6. No
    // two indices share an r, so each slot of scratch is written once.
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    scratch[r] = {Mul(z[i].re, factor), Mul(z[i].im, factor)};
  }
  z.swap(scratch);
}

void BM_FftFloor(benchmark::State& state) {
  SetUpEngineOnce();
  std::vector<ComplexDecimal> z = RandomValues(static_cast<size_t>(state.range(0)));
  std::vector<ComplexDecimal> scratch;
  int code = 0;
  for (auto _ : state) {
    if (code) break;
    // The values are in ordinary vectors outside engine memory, so no reset is needed. Each
    // iteration transforms the output of the one before.
    code = CasGuarded([&] { FloorTransform(z, scratch); });
    benchmark::DoNotOptimize(z.data());
  }
  if (code) state.SkipWithError("a decimal step failed");
}
BENCHMARK(BM_FftFloor)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// --- fMin's numeric form, end to end ---

void BM_FMinNumeric(benchmark::State& state) {
  SetUpEngineOnce();
  // x^2 - 2x has its least value, -1, at x = 1, inside the interval and not at an end of it.
  char text[] = "fMin(x^2-2*x,x,-5,5,9)";
  int code = 0;
  for (auto _ : state) {
    code = CasGuarded([&] {
      CasResetSession();
      // Position and code start from zero in each iteration, so the parser reads the text from its
      // beginning every time.
      int32_t pos = 0;
      int16_t parseCode = 0;
      ExprNode* t = CasParseText(text, &pos, &parseCode);
      if (!t) CasThrow(kCasSyntax);
      ExprNode* r = CasEval(t);
      benchmark::DoNotOptimize(r);
    });
    // Runs before the error test, so the memory is reset after a failed evaluation too.
    CasMemoryReset();
    if (code) break;
  }
  if (code) state.SkipWithError("the engine raised an error");
}
BENCHMARK(BM_FMinNumeric)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
