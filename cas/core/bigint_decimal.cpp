// Conversions between big integers and decimal numbers.
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/number_leaves.h"
#include "numtext/decimal_builtin.h"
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
  // The first fifteen digits, the rest cut off, as the handheld's operations chop. Summing
  // digit pairs times powers of 100 on the backend came to the same or a unit of the
  // fifteenth digit below, at three operations a pair: some 750 for 255!, which a
  // distribution graph divides by at each of its points.
  DigitString* pairs = BigIntToBase100(a);
  const uint8_t* pair = pairs->Bytes();
  const int top = pairs->count - 1;
  const int length = 2 * top + (pair[top] >= 10 ? 2 : 1);
  char digits[16] = {};
  int placed = 0;
  for (int i = top; i >= 0 && placed < 15; --i) {
    if (i < top || pair[i] >= 10) digits[placed++] = static_cast<char>('0' + pair[i] / 10);
    if (placed < 15) digits[placed++] = static_cast<char>('0' + pair[i] % 10);
  }
  DigitStringFree(pairs);
  *code = 0;
  BcdFromDigitText(digits, length, negative, &sum);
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
