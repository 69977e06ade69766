/*
 * Gives the numeric searches their function values, mode handling and decimal arithmetic.
 * Evaluations go through g_seam, one pair of pointers shared by the whole program. NumModesScope
 * reads both set-up flags, writes them just when they differ from the request, and writes the
 * saved values back in its destructor. The helpers in namespace numeric wrap Bcd routines that
 * work in place: they change a by-value parameter or a local copy, so calls can be nested like
 * expressions.
 */
#include "apps/main/numeric/numeric_eval.h"

#include "cas/core/app_entry.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "storage/setup_flags.h"

namespace {

NumEvalSeam g_seam;

constexpr int kFlagAngle = 2;
constexpr int kFlagComplex = 3;

}  // namespace

NumEvalSeam NumSetEvalSeam(NumEvalSeam seam) {
  // Answered by value, so a caller can put the old pair back with a second call.
  const NumEvalSeam old = g_seam;
  g_seam = seam;
  return old;
}

int NumEvalAtComplex(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z) {
  // Each pointer is tested on its own: replacing eval alone leaves simplified evaluation with the
  // engine.
  return g_seam.eval ? g_seam.eval(stored, variable, z) : CasApiEvalAtComplex(stored, variable, z);
}

int NumEvalAtComplexSimplified(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z) {
  return g_seam.evalSimplified ? g_seam.evalSimplified(stored, variable, z)
                               : CasApiEvalAtComplexSimplified(stored, variable, z);
}

void NumSolveRestoreModes(int angleUnit, int complexMode) {
  StupSetFlag(kFlagAngle, static_cast<uint8_t>(angleUnit));
  StupSetFlag(kFlagComplex, static_cast<uint8_t>(complexMode));
}

// Both flags are read in the initializers, before the body can overwrite them. One difference is
// enough to write both: with 1 and 1 held and 1 and 2 requested, both are written, and the
// destructor brings back 1 and 1.
NumModesScope::NumModesScope(int angleUnit, int complexMode)
    : savedAngle_(StupGetFlag(kFlagAngle)), savedMode_(StupGetFlag(kFlagComplex)) {
  if (savedAngle_ != angleUnit || savedMode_ != complexMode) {
    changed_ = true;
    NumSolveRestoreModes(angleUnit, complexMode);
  }
}

NumModesScope::~NumModesScope() {
  if (changed_) NumSolveRestoreModes(savedAngle_, savedMode_);
}

namespace numeric {

DecimalNumber Num(int n) {
  DecimalNumber x;
  BcdFromInt(n, &x);
  return x;
}

// Scales 1 by a power of ten, which may be negative: Pow10(-3) is 0.001.
DecimalNumber Pow10(int n) {
  DecimalNumber x = Num(1);
  BcdScale10(&x, n);
  return x;
}

bool IsFinite(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }

bool IsZero(const DecimalNumber& x) {
  DecimalNumber c = x;
  return BcdIsZero(&c) == 1;
}

bool IsBool(const DecimalNumber& x) {
  const DecimalKind k = BcdClassify(&x);
  return k == kDecimalTrue || k == kDecimalFalse;
}

DecimalNumber Add(DecimalNumber a, const DecimalNumber& b) {
  BcdAdd(&a, &b);
  return a;
}
DecimalNumber Sub(DecimalNumber a, const DecimalNumber& b) {
  BcdSubtract(&a, &b);
  return a;
}
DecimalNumber Mul(DecimalNumber a, const DecimalNumber& b) {
  BcdMultiply(&a, &b);
  return a;
}
DecimalNumber Div(DecimalNumber a, const DecimalNumber& b) {
  BcdDivide(&a, &b);
  return a;
}
DecimalNumber Abs(DecimalNumber a) {
  BcdAbs(&a);
  return a;
}
DecimalNumber Neg(DecimalNumber a) {
  BcdNegate(&a);
  return a;
}
DecimalNumber RoundSig(DecimalNumber a, int digits, uint16_t* code) {
  const uint16_t c = BcdRoundSignificant(&a, static_cast<uint16_t>(digits));
  if (code) *code = c;
  return a;
}

uint16_t Cmp(const DecimalNumber& a, const DecimalNumber& b) { return BcdCompare(&a, &b); }

bool Equal(const DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber c = a;
  return BcdEqual(&c, &b) == 1;
}

int Exponent(const DecimalNumber& x) { return BcdGetExponent(&x); }

int SignOf(const DecimalNumber& x) {
  DecimalNumber c = x;
  // The answers match those of Cmp, 4 for above zero and 2 for below; the rest become 0.
  switch (BcdSign(&c)) {
    case 4: return 1;
    case 2: return -1;
    default: return 0;
  }
}

bool OnHandheldRoutines() { return BcdGetBackend() == kBcdBackendHandheld; }

DecimalNumber LargestBound() {
  DecimalNumber x = Num(9);
  BcdScale10(&x, OnHandheldRoutines() ? 999 : 299);
  return x;
}

}  // namespace numeric
