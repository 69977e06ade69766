// Times add, subtract, multiply, divide, square root and the elementary
// functions on backend 1 (the handheld's routines, translated to host code
// and, for comparison, interpreted) against
// backend 0 (the built-in double-precision code) on the same operands, and
// reports the instructions the routine of each operation executed per call.
// Target: backend 1 within 30 times backend 0's time.
#include <benchmark/benchmark.h>

#include "numtext/decimal.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_handheld.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"

namespace {

// 123.456789012345 and 7.89012345678901.
DecimalNumber Operand(int which) {
  // Both operands are built from integers and then scaled: 1234567890 by -7 gives 123.456789 and
  // 789012345 by -8 gives 7.89012345. The backend is reset first, so the operands don't depend on
  // a selection left by an earlier run.
  DecimalNumber x;
  BcdResetBackend();
  BcdFromInt(which == 0 ? 1234567890 : 789012345, &x);
  BcdScale10(&x, which == 0 ? -7 : -8);
  return x;
}

// Argument 0: backend 0; 1: backend 1 as the image's translation to host
// code (its default); 2: backend 1 in the interpreter.
void Select(int64_t arg) {
  // Set for argument 0 as well, where backend 0 is then selected; only argument 2 turns the
  // translation off. Arguments 1 and 2 both end on backend 1 and differ in this switch alone.
  BcdUseTranslatedRoutines(arg != 2);
  BcdSelectBackend(arg == 0 ? 0 : 1);
}

// Gives BcdSqrt the two-operand signature that BM_Op takes as its template parameter; the second
// operand is ignored.
uint16_t Sqrt(DecimalNumber* x, const DecimalNumber*) { return BcdSqrt(x); }

// The small-argument hyperbolic functions on 1.23456789012345e-8 (backend 1
// runs its own routines for them; the other elementary functions still run
// the built-in code on both backends).
template <uint16_t (*F)(DecimalNumber*), int Slot>
void BM_Small(benchmark::State& state) {
  DecimalNumber a;
  BcdResetBackend();
  // 123456789 scaled by -16 gives 1.23456789e-8. The argument is made before Select, so preparing
  // it is the same for all three runs.
  BcdFromInt(123456789, &a);
  BcdScale10(&a, -16);
  Select(state.range(0));
  // The library may call this function several times with growing iteration counts, so the peaks
  // are cleared for each call, after the setup and just before the loop.
  BcdResetRoutinePeaks();
  for (auto _ : state) {
    // F overwrites its operand, so each pass needs a fresh copy; otherwise it would work on the
    // previous result. The copy is timed, equally for each backend.
    DecimalNumber x = a;
    F(&x);
    benchmark::DoNotOptimize(x);
  }
  // A peak read by slot number, not a total or a mean, so it isn't divided by the iterations.
  state.counters["instructions"] = static_cast<double>(BcdRoutinePeakInstructions(Slot));
  BcdResetBackend();
}

// Op and Slot are separate template arguments and nothing ties them together: a registration with
// another operation's slot would still compile and report that slot's count.
template <uint16_t (*Op)(DecimalNumber*, const DecimalNumber*), int Slot>
void BM_Op(benchmark::State& state) {
  const DecimalNumber a = Operand(0), b = Operand(1);
  BcdResetBackend();
  Select(state.range(0));
  BcdResetRoutinePeaks();
  for (auto _ : state) {
    DecimalNumber x = a;
    Op(&x, &b);
    benchmark::DoNotOptimize(x);
  }
  state.counters["instructions"] = static_cast<double>(BcdRoutinePeakInstructions(Slot));
  BcdResetBackend();
}

// An elementary function on one argument (15 digits): its routine's slot and text.
void BM_Function(benchmark::State& state, int slot, uint16_t (*f)(DecimalNumber*, const DecimalNumber*),
                 const char* text) {
  DecimalNumber a, b;
  BcdResetBackend();
  BcdFromText(text, &a);
  // Only an f that reads its second operand, such as BcdPower, uses this value; the Unary and
  // InUnit adapters drop it.
  BcdFromText("2.71828182845904", &b);
  Select(state.range(0));
  BcdResetRoutinePeaks();
  for (auto _ : state) {
    DecimalNumber x = a;
    f(&x, &b);
    benchmark::DoNotOptimize(x);
  }
  state.counters["instructions"] = static_cast<double>(BcdRoutinePeakInstructions(slot));
  // The selection is global state, so it is put back for whatever runs next.
  BcdResetBackend();
}

template <uint16_t (*F)(DecimalNumber*)>
uint16_t Unary(DecimalNumber* x, const DecimalNumber*) {
  return F(x);
}
// The unit is fixed at compile time, which lets a function with an extra argument fit
// BM_Function's pointer type. The registrations below pair 0 with degrees, 1 with radians and 2
// with grads.
template <uint16_t (*F)(DecimalNumber*, AngleUnit), int Unit>
uint16_t InUnit(DecimalNumber* x, const DecimalNumber*) {
  return F(x, static_cast<AngleUnit>(Unit));
}

BENCHMARK_CAPTURE(BM_Function, log10, 38, Unary<BcdLog10>, "123.456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, ln, 39, Unary<BcdLn>, "123.456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, log10_one_plus, 40, Unary<BcdLog10OnePlus>, "0.00123456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, ln_one_plus, 41, Unary<BcdLnOnePlus>, "0.00123456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, pow10, 42, Unary<BcdPow10>, "12.3456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, pow10_minus_one, 43, Unary<BcdPow10MinusOne>, "0.00123456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, exp, 44, Unary<BcdExp>, "12.3456789012345")->Arg(0)->Arg(1)->Arg(2);
// BcdPower already takes two operands and so needs no adapter.
BENCHMARK_CAPTURE(BM_Function, power, 45, BcdPower, "123.456789012345")->Arg(0)->Arg(1)->Arg(2);
// The parentheses keep the macro from splitting the template arguments at their comma. Both sine
// runs read slot 47, whatever the unit.
BENCHMARK_CAPTURE(BM_Function, sin_degrees, 47, (InUnit<BcdSin, 0>), "123.456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, sin_radians, 47, (InUnit<BcdSin, 1>), "123.456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, cos_grads, 48, (InUnit<BcdCos, 2>), "123.456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, tan_degrees, 49, (InUnit<BcdTan, 0>), "123.456789012345")->Arg(0)->Arg(1)->Arg(2);
// Arc sine and arc cosine need an argument from -1 to 1, hence the smaller number.
BENCHMARK_CAPTURE(BM_Function, asin_degrees, 50, (InUnit<BcdAsin, 0>), "0.123456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, acos_radians, 51, (InUnit<BcdAcos, 1>), "0.123456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, atan_grads, 52, (InUnit<BcdAtan, 2>), "1.23456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, sinh, 53, Unary<BcdSinh>, "1.23456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, cosh, 54, Unary<BcdCosh>, "1.23456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, tanh, 55, Unary<BcdTanh>, "1.23456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, asinh, 56, Unary<BcdAsinh>, "1.23456789012345")->Arg(0)->Arg(1)->Arg(2);
// Inverse hyperbolic cosine needs an argument of at least 1, while atanh below needs one strictly
// between -1 and 1.
BENCHMARK_CAPTURE(BM_Function, acosh, 57, Unary<BcdAcosh>, "1.23456789012345")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Function, atanh, 58, Unary<BcdAtanh>, "0.123456789012345")->Arg(0)->Arg(1)->Arg(2);

BENCHMARK(BM_Op<BcdAdd, 7>)->Name("add")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Op<BcdSubtract, 8>)->Name("subtract")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Op<BcdMultiply, 9>)->Name("multiply")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Op<BcdDivide, 10>)->Name("divide")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Op<Sqrt, 11>)->Name("sqrt")->Arg(0)->Arg(1)->Arg(2);
// The same BcdSinh as in the run above with slot 53, but the tiny argument is counted under slot
// 59; tanh, asinh and atanh likewise have a second slot here.
BENCHMARK(BM_Small<BcdSinh, 59>)->Name("sinh_small")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Small<BcdTanh, 60>)->Name("tanh_small")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Small<BcdAsinh, 61>)->Name("asinh_small")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Small<BcdAtanh, 62>)->Name("atanh_small")->Arg(0)->Arg(1)->Arg(2);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
