// Wide operations: the decimal API's special-value rules on 14-byte operands.
#include "numtext/decimal_wide.h"

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"
#include "numtext/decimal_rules.h"

using namespace bcd_bytes;
using namespace bcd_rules;

uint16_t BcdWideAdd(WideDecimal* a, const WideDecimal* b) {
  return AddOrSubtract(a, b, false, BcdPrimWideAdd);
}
uint16_t BcdWideSubtract(WideDecimal* a, const WideDecimal* b) {
  return AddOrSubtract(a, b, true, BcdPrimWideSubtract);
}
uint16_t BcdWideMultiply(WideDecimal* a, const WideDecimal* b) {
  return MultiplyOrDivide(a, b, false, BcdPrimWideMultiply);
}
uint16_t BcdWideDivide(WideDecimal* a, const WideDecimal* b) {
  return MultiplyOrDivide(a, b, true, BcdPrimWideDivide);
}

uint16_t BcdWideSquare(WideDecimal* w) {
  const WideDecimal copy = *w;
  return BcdWideMultiply(w, &copy);
}

uint16_t BcdWideSqrt(WideDecimal* w) {
  const DecimalKind k = BcdPrimWideClassify(w);
  switch (k) {
    case kDecimalError: return BcdPrimWideErrorCode(w);
    case kDecimalPlusInfinity: return 0;
    case kDecimalMinusInfinity: return BcdWideSetError(kBcdNonReal, w);
    case kDecimalFinite:
      if (BcdPrimWideSign(w) == 2) return BcdWideSetError(kBcdNonReal, w);
      BcdPrimWideSqrt(w);
      return 0;
    default: BcdWideSetUndefined(w); return 0;
  }
}

uint16_t BcdWideScale10(WideDecimal* w, int32_t n) {
  const DecimalKind k = BcdPrimWideClassify(w);
  if (k == kDecimalError) return BcdPrimWideErrorCode(w);
  if (IsInfinity(k)) return BcdWideSetError(kBcdIncorrectArgument, w);
  if (k != kDecimalFinite) {
    BcdWideSetUndefined(w);
    return 0;
  }
  const int sign = Width<WideDecimal>::Sign(w, k);
  if (sign == 0) return 0;
  if (n >= 1999) {
    SetInfinity(w, sign);
    return 0;
  }
  if (n < -1998) {
    BcdWideSetZero(w);
    return 0;
  }
  return BcdPrimWideScale10(w, static_cast<int16_t>(n));
}
