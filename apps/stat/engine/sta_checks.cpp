// Error codes, argument checks, result finishing and the substitutes for infinite bounds.
#include "apps/stat/engine/sta_checks.h"

#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_backend.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

const DecimalNumber kZero = {};

// The code of an error value, else 0.
uint16_t ErrorOf(const DecimalNumber& x) { return BcdGetError(&x); }

bool IsWhole(const DecimalNumber& x) { return Equal(Floor(x), x); }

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

uint16_t StaCheckFinite(DecimalNumber* x) {
  switch (BcdClassify(x)) {
    case kDecimalFinite: return 0;
    case kDecimalPlusInfinity:
    case kDecimalMinusInfinity: return BcdSetError(kStaOverflow, x);
    case kDecimalError:
      // An error value that carries no code (bytes a list element may hold) is no result.
      if (uint16_t code = BcdGetError(x)) return code;
      return BcdSetError(kStaCalculation, x);
    default: return BcdSetError(kStaCalculation, x);
  }
}

uint16_t StaFlushTiny(DecimalNumber* x) {
  if (uint16_t code = ErrorOf(*x)) return code;
  static const DecimalNumber kTiny = StaConstant("1E-99");
  if (GreaterEqual(*x, kZero) && Less(*x, kTiny)) *x = kZero;
  return 0;
}

uint16_t StaCheckInput(const DecimalNumber& x) {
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
