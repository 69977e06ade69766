// What every numeric search shares: the one seam through which function
// values are computed, the set-up flags held for a call, the decimal helpers.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Evaluates a stored expression with the variable set to *z; the value
// replaces *z. Answers 0 or an engine code (15 overflow).
using NumEvalFn = int (*)(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z);

// The pair every function value of the solvers comes from: the engine's
// CasApiEvalAtComplex and CasApiEvalAtComplexSimplified unless replaced. Only
// tests replace them, to compute functions natively on the decimal layer.
struct NumEvalSeam {
  NumEvalFn eval = nullptr;            // null: CasApiEvalAtComplex
  NumEvalFn evalSimplified = nullptr;  // null: CasApiEvalAtComplexSimplified
};
// Installs a seam and answers the previous one.
NumEvalSeam NumSetEvalSeam(NumEvalSeam seam);
int NumEvalAtComplex(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z);
int NumEvalAtComplexSimplified(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z);

// Writes the angle unit and the real/complex mode back into set-up flags 2 and 3.
void NumSolveRestoreModes(int angleUnit, int complexMode);

// Holds set-up flags 2 (angle unit) and 3 (1 real, 2 complex) at the given
// values for a call and puts the old ones back on every exit, raised ones too.
class NumModesScope {
 public:
  NumModesScope(int angleUnit, int complexMode);
  ~NumModesScope();
  NumModesScope(const NumModesScope&) = delete;
  NumModesScope& operator=(const NumModesScope&) = delete;

 private:
  int savedAngle_;
  int savedMode_;
  bool changed_ = false;
};

// Small decimal helpers of the solvers (none changes its operands).
namespace numeric {
inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kMemory = 4;
inline constexpr uint16_t kBadArgument = 8;
inline constexpr uint16_t kDomain = 16;
inline constexpr uint16_t kNonReal = 17;
inline constexpr uint16_t kSingular = 18;
inline constexpr uint16_t kCantSolve = 27;
inline constexpr uint16_t kTimedOut = 29;
inline constexpr uint16_t kDataType = 32;
inline constexpr uint16_t kCompareError = 240;

DecimalNumber Num(int n);
DecimalNumber Pow10(int n);  // 10^n
bool IsFinite(const DecimalNumber& x);
bool IsZero(const DecimalNumber& x);
bool IsBool(const DecimalNumber& x);
DecimalNumber Add(DecimalNumber a, const DecimalNumber& b);
DecimalNumber Sub(DecimalNumber a, const DecimalNumber& b);
DecimalNumber Mul(DecimalNumber a, const DecimalNumber& b);
DecimalNumber Div(DecimalNumber a, const DecimalNumber& b);
DecimalNumber Abs(DecimalNumber a);
DecimalNumber Neg(DecimalNumber a);
// BcdRoundSignificant on a copy: the counts the solvers pass are the decimal
// layer's, which keeps one significant digit fewer than it is passed.
DecimalNumber RoundSig(DecimalNumber a, int digits, uint16_t* code = nullptr);
// The comparison answer (4, 2, 1, 240) on copies.
uint16_t Cmp(const DecimalNumber& a, const DecimalNumber& b);
inline bool Less(const DecimalNumber& a, const DecimalNumber& b) { return Cmp(a, b) == 2; }
inline bool Greater(const DecimalNumber& a, const DecimalNumber& b) { return Cmp(a, b) == 4; }
bool Equal(const DecimalNumber& a, const DecimalNumber& b);
int Exponent(const DecimalNumber& x);
// Sign: 1, -1, 0 (also for values without a sign).
int SignOf(const DecimalNumber& x);
// The largest magnitude a search uses for an infinite bound: 9e999 on the
// handheld's routines, 9e299 on the others.
DecimalNumber LargestBound();
bool OnHandheldRoutines();
}  // namespace numeric
