// Conversions between big integers and decimal numbers.
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/number_leaves.h"
#include "numtext/decimal_round.h"

DecimalNumber BigIntToDecimal(BigInt* a, int* code) {
  DecimalNumber sum{};
  const bool negative = BigIntIsNegative(a);
  if (BigIntIsSpecial(a)) {
    if (BigIntKind(a) == kBigIntOverflow) {
      negative ? BcdSetMinusInfinity(&sum) : BcdSetPlusInfinity(&sum);
      *code = kCasOverflow;
    } else {
      BcdSetUndefined(&sum);
      *code = kCasUndefined;
    }
    BigIntFree(a);
    return sum;
  }
  DigitString* digits = BigIntToBase100(a);
  DecimalNumber power;
  DecimalNumber hundred;
  BcdFromDigit(&power, 1);
  BcdFromShort(100, &hundred);
  *code = 0;
  for (int i = 0; i < digits->count && *code == 0; ++i) {
    DecimalNumber digit;
    BcdFromShort(digits->Bytes()[i], &digit);
    const DecimalNumber term = CasBcdMulChecked(digit, power, code);
    if (*code) break;
    sum = CasBcdAddChecked(sum, term, code);
    if (*code == 0 && i + 1 < digits->count) power = CasBcdMulChecked(power, hundred, code);
  }
  DigitStringFree(digits);
  if (*code == 0 && negative) BcdNegate(&sum);
  return sum;
}

// Built from the stored digits rather than by repeated division by 256: that
// division keeps only 15 digits, so the low bytes of a large value would come
// out wrong. Reading the digits also keeps the backend's rounding out of it.
BigInt* BigIntFromDecimal(const DecimalNumber& x) {
  CasBcdCheck(x);
  DecimalDigits unpacked;
  if (BcdUnpackDigits(&x, &unpacked) != 0) CasThrow(kCasOverflow);
  const int exponent = unpacked.exponent;
  BigInt* r = BigIntFromByte(0);
  if (exponent < 0) return r;
  // Digit i stands for 10^(exponent - i); the integer part is digits 0 to exponent.
  const int stored = exponent < 14 ? exponent + 1 : 15;
  for (int i = 0; i < stored; ++i) {
    r = BigIntMulByte(r, 10);
    r = BigIntAddSmall(r, unpacked.digits[i]);
  }
  for (int i = stored; i <= exponent && !BigIntIsSpecial(r); ++i) r = BigIntScale(r, 10);
  if (unpacked.negative) r = BigIntNegate(r);
  return r;
}
