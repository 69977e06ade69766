// Normalised decimal arithmetic and the between test.
#include "apps/stat/app/stat_norm_arith.h"

#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "storage/setup_flags.h"

namespace {

// a <= b by the comparison's answer; false when they do not compare.
bool NotAbove(const DecimalNumber& a, const DecimalNumber& b) {
  // The answer 1 means equal and 2 means a below b. Anything else, including values that cannot be
  // ordered, gives false, so a false answer does not prove that a is above b.
  const BcdCompareResult r = BcdCompare(&a, &b);
  return r == 1 || r == 2;
}

}  // namespace

uint16_t StaAddNorm(DecimalNumber* a, const DecimalNumber& b) {
  BcdAdd(a, &b);
  return BcdNormalize(a);
}

uint16_t StaSubNorm(DecimalNumber* a, const DecimalNumber& b) {
  BcdSubtract(a, &b);
  return BcdNormalize(a);
}

uint16_t StaMulNorm(DecimalNumber* a, const DecimalNumber& b) {
  BcdMultiply(a, &b);
  return BcdNormalize(a);
}

uint16_t StaDivNorm(DecimalNumber* a, const DecimalNumber& b) {
  BcdDivide(a, &b);
  return BcdNormalize(a);
}

uint16_t StaPowNorm(DecimalNumber* a, const DecimalNumber& b) {
  BcdPower(a, &b);
  return BcdNormalize(a);
}

uint16_t StaLnNorm(DecimalNumber* x) {
  BcdLn(x);
  return BcdNormalize(x);
}

uint16_t StaExpNorm(DecimalNumber* x) {
  BcdExp(x);
  return BcdNormalize(x);
}

uint16_t StaSqrtNorm(DecimalNumber* x) {
  BcdSqrt(x);
  return BcdNormalize(x);
}

uint16_t StaSinNorm(DecimalNumber* x) {
  const uint8_t flag = StupGetFlag(kStupFlagAngleUnit);
  // The range test relies on the angle units being numbered upwards from 0 with kAngleGrads last.
  BcdSin(x, flag <= kAngleGrads ? flag : kAngleDegrees);
  return BcdNormalize(x);
}

bool BcdBetween(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& x) {
  // The bounds may come in either order. With a = 5, b = 1, x = 3 the first pair fails at 5 <= 3,
  // and the second holds through 1 <= 3 and 3 <= 5.
  return (NotAbove(a, x) && NotAbove(x, b)) || (NotAbove(b, x) && NotAbove(x, a));
}
