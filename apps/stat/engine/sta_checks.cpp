// Error codes, argument checks, result finishing and the substitutes for infinite bounds.
#include "apps/stat/engine/sta_checks.h"

#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_handheld.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

const DecimalNumber kZero = {};

// The code of an error value, else 0; 8 for bytes that are no value.
uint16_t ErrorOf(const DecimalNumber& x) {
  if (uint16_t code = StaCheckBytes(x)) return code;
  return BcdGetError(&x);
}

// The handheld's decimal routines end an overflowing step with an error value of their
// own code, where the built-in ones give an infinity; a routine that faulted leaves its
// own code too. A result carrying either gets the kernel's code for the same event.
constexpr uint16_t kHandheldOverflow = 3;

bool IsWhole(const DecimalNumber& x) { return Equal(Floor(x), x); }

// A finite value's digits and exponent word are BCD, the word's thousands digit one that
// an exponent of -999 to 999 with its sign gives (0-1 or 5-6). Other bytes (a list element
// read from a damaged file) send the arithmetic into loops without end or make the
// handheld's routines fault.
bool IsWellFormed(const DecimalNumber& x) {
  if ((x.bytes[0] & 0x0F) > 9) return false;
  for (int i = 1; i < 10; ++i) {
    if ((x.bytes[i] >> 4) > 9 || (x.bytes[i] & 0x0F) > 9) return false;
  }
  const uint16_t word = static_cast<uint16_t>(x.bytes[10] | x.bytes[11] << 8);
  for (int shift = 0; shift < 12; shift += 4) {
    if (((word >> shift) & 0x0F) > 9) return false;
  }
  const int thousands = word >> 12;
  return thousands <= 1 || thousands == 5 || thousands == 6;
}

}  // namespace

uint16_t StaCheckPositive(const DecimalNumber& x) {
  if (uint16_t code = ErrorOf(x)) return code;
  return LessEqual(x, kZero) ? kStaCalculation : 0;
}

uint16_t StaCheckNonNegative(const DecimalNumber& x) {
  if (uint16_t code = ErrorOf(x)) return code;
  return Less(x, kZero) ? kStaCalculation : 0;
}

uint16_t StaCheckPositiveInteger(const DecimalNumber& x) {
  if (uint16_t code = ErrorOf(x)) return code;
  if (LessEqual(x, kZero)) return kStaCalculation;
  return BcdClassify(&x) == kDecimalFinite && !IsWhole(x) ? kStaCalculation : 0;
}

uint16_t StaCheckNonNegInteger(const DecimalNumber& x) {
  if (uint16_t code = ErrorOf(x)) return code;
  if (Less(x, kZero)) return kStaDomain;
  return BcdClassify(&x) == kDecimalFinite && !IsWhole(x) ? kStaDomain : 0;
}

uint16_t StaCheckProbability(const DecimalNumber& p) {
  if (uint16_t code = ErrorOf(p)) return code;
  return Less(p, kZero) || Greater(p, StaDigit(1)) ? kStaCalculation : 0;
}

uint16_t StaCheckOrdered(const DecimalNumber& lower, const DecimalNumber& upper) {
  if (uint16_t code = ErrorOf(lower)) return code;
  if (uint16_t code = ErrorOf(upper)) return code;
  return Less(upper, lower) ? kStaDomain : 0;
}

uint16_t StaCheckBounds(const DecimalNumber& lower, const DecimalNumber& upper) {
  if (uint16_t code = StaCheckOrdered(lower, upper)) return code;
  for (const DecimalNumber* bound : {&lower, &upper}) {
    const DecimalKind kind = BcdClassify(bound);
    if (kind != kDecimalFinite && kind != kDecimalPlusInfinity && kind != kDecimalMinusInfinity) return kStaDomain;
  }
  return 0;
}

uint16_t StaCheckFinite(DecimalNumber* x) {
  switch (BcdClassify(x)) {
    case kDecimalFinite: return 0;
    case kDecimalPlusInfinity:
    case kDecimalMinusInfinity: return BcdSetError(kStaOverflow, x);
    case kDecimalError:
      // An error value that carries no code (bytes a list element may hold) is no result.
      if (BcdGetError(x) == 0) return BcdSetError(kStaCalculation, x);
      return StaResultCode(x);
    default: return BcdSetError(kStaCalculation, x);
  }
}

uint16_t StaResultCode(DecimalNumber* x) {
  switch (const uint16_t code = BcdGetError(x)) {
    case kBcdRoutineFault: return BcdSetError(kStaCalculation, x);
    case kHandheldOverflow: return BcdSetError(kStaOverflow, x);
    default: return code;
  }
}

uint16_t StaFlushTiny(DecimalNumber* x) {
  if (uint16_t code = ErrorOf(*x)) return code;
  static const DecimalNumber kTiny = StaConstant("1E-99");
  if (GreaterEqual(*x, kZero) && Less(*x, kTiny)) *x = kZero;
  return 0;
}

uint16_t StaCheckBytes(const DecimalNumber& x) {
  switch (BcdClassify(&x)) {
    case kDecimalFinite: return IsWellFormed(x) ? 0 : kStaIncorrectArgument;
    // An unknown tag classifies as an error value without a code.
    case kDecimalError: return BcdGetError(&x) != 0 ? 0 : kStaIncorrectArgument;
    default: return 0;
  }
}

uint16_t StaCheckInput(const DecimalNumber& x) {
  if (uint16_t code = StaCheckBytes(x)) return code;
  const DecimalKind kind = BcdClassify(&x);
  if (kind == kDecimalFinite) return 0;
  return kind == kDecimalError ? BcdGetError(&x) : kStaIncorrectArgument;
}

uint16_t StaFinishProbability(DecimalNumber* x) {
  BcdNormalize(x);
  StaCheckFinite(x);
  return StaFlushTiny(x);
}

uint16_t StaFinishDensity(DecimalNumber* x) {
  BcdNormalize(x);
  StaCheckFinite(x);
  if (uint16_t code = StaCheckNonNegative(*x)) {
    if (ErrorOf(*x) == 0) BcdSetError(code, x);
    return code;
  }
  return StaFlushTiny(x);
}

void StaSetPlusBig(DecimalNumber* x) {
  *x = StaConstant(BcdGetBackend() == kBcdBackendHandheld ? "1E999" : "1E299");
}

void StaSetMinusBig(DecimalNumber* x) {
  *x = StaConstant(BcdGetBackend() == kBcdBackendHandheld ? "-1E999" : "-1E299");
}

DecimalNumber StaLargestBound() {
  return StaConstant(BcdGetBackend() == kBcdBackendHandheld ? "9.99E999" : "9.99E299");
}

void StaSetTolerance(DecimalNumber* x) { *x = StaConstant("1E-4"); }

int StaInvTailEnds(const DecimalNumber& area, DecimalNumber* out, uint16_t* code) {
  if (uint16_t failed = StaCheckProbability(area)) {
    *code = failed;
    return -1;
  }
  if (IsZero(area)) {
    BcdSetPlusInfinity(out);
    return 0;
  }
  if (Equal(area, StaDigit(1))) {
    *out = kZero;
    return 0;
  }
  return 1;
}

uint16_t StaPollInterrupt() { return SysPendingInterrupt(); }
