// Arithmetic support shared by the financial routines.
#include "apps/finance/fin_routines.h"

#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

// Gives the financial routines value-style arithmetic over the in-place Bcd calls, plus sign,
// comparison, range and error helpers. Parameters taken by value are scratch copies, so callers
// keep their numbers, while FinPowOnePlus overwrites its argument.
DecimalNumber FinPercent(DecimalNumber x) {
  BcdScale10(&x, -2);
  return x;
}

DecimalNumber FinHundred(DecimalNumber x) {
  BcdScale10(&x, 2);
  return x;
}

DecimalNumber FinAbs(DecimalNumber x) {
  BcdAbs(&x);
  return x;
}

DecimalNumber FinYearDays(int basis) { return DecimalNumber(basis == kFinYear360 ? 360 : 365); }

// Computes (1 + x)^y in place as 10^(y * log10(1 + x)): x = 0.1 and y = 2 give 1.21. The first
// failing step ends the chain and its code is returned.
uint16_t FinPowOnePlus(DecimalNumber* x, const DecimalNumber& y) {
  if (uint16_t code = BcdLog10OnePlus(x)) return code;
  if (uint16_t code = BcdMultiply(x, &y)) return code;
  if (uint16_t code = BcdPow10(x)) return code;
  return BcdNormalize(x);
}

uint16_t FinCompare(const DecimalNumber& a, const DecimalNumber& b) { return BcdCompare(&a, &b); }

int FinCompareSigned(const DecimalNumber& a, const DecimalNumber& b) {
  switch (FinCompare(a, b)) {
    case 2:
      return -1;
    case 4:
      return 1;
    default:
      return 0;
  }
}

uint16_t FinSign(const DecimalNumber& x) {
  DecimalNumber copy = x;
  return BcdSign(&copy);
}

// Returns kind itself, not the code stored in result; a kind without a case of its own is stored
// as 4.
uint16_t FinSetError(DecimalNumber* result, uint16_t kind) {
  uint16_t code = 4;
  if (kind == kFinBreak) code = 1;
  if (kind == kFinNoResult) code = kFinNoResult;
  if (kind == kFinDomain) code = kBcdIncorrectArgument;
  BcdSetError(code, result);
  return kind;
}

uint16_t FinCheckShortRange(const DecimalNumber& x) {
  if (BcdGetError(&x)) return kFinNoResult;
  if (x < DecimalNumber(-32768) || x > DecimalNumber(32767)) return kFinNoResult;
  return 0;
}

// Writes out only after the checks pass. Both bounds are allowed: with 1 and 12, a 12 passes and a
// 13 gives kFinNoResult.
uint16_t FinCheckIntBounds(const DecimalNumber& x, int32_t lower, int32_t upper, int32_t* out) {
  if (uint16_t code = FinCheckShortRange(x)) return code;
  int32_t value = 0;
  if (BcdToInt(&x, &value)) return kFinNoResult;
  if (value < lower || value > upper) return kFinNoResult;
  *out = value;
  return 0;
}

bool FinBreakRequested() { return false; }
