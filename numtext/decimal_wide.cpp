// Wide operations: the decimal API's special-value rules on 14-byte operands.
#include "numtext/decimal_wide.h"

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"

using namespace bcd_bytes;

namespace {

// The operations sort kinds into four groups: error, infinity, finite and the specials that
// IsSpecial names. They test them in that order of need, so a new kind must be given a place in
// one of them.
bool IsInfinity(DecimalKind k) { return k == kDecimalPlusInfinity || k == kDecimalMinusInfinity; }
bool IsSpecial(DecimalKind k) { return k == kDecimalUndefined || k == kDecimalTrue || k == kDecimalFalse; }

// Sign of a finite or infinite wide operand: infinities by their exponent word.
int SignOf(const WideDecimal* w, DecimalKind k) {
  // An infinity yields 1 or -1, not 0, which lets AddOrSubtract use 0 to mean "not an infinity".
  if (IsInfinity(k)) return WordIsNegative(Word(w)) ? -1 : 1;
  switch (BcdPrimWideSign(w)) {
    case 4: return 1;
    case 2: return -1;
    default: return 0;
  }
}

// The sign must not be 0, since 0 would take the minus branch. Callers deal with a zero sign
// first.
void SetInfinity(WideDecimal* w, int sign) {
  if (sign > 0) {
    BcdWideSetPlusInfinity(w);
  } else {
    BcdWideSetMinusInfinity(w);
  }
}

// When both operands are errors, the first one wins. *code is written just when the result is
// true, so callers read it in that case alone.
bool TakeError(WideDecimal* a, const WideDecimal* b, DecimalKind ka, DecimalKind kb, uint16_t* code) {
  if (ka == kDecimalError) {
    *code = BcdPrimWideErrorCode(a);
    return true;
  }
  if (kb == kDecimalError) {
    // The error is copied before its code is read, so the result operand and the returned code
    // agree.
    Copy(a, b);
    *code = BcdPrimWideErrorCode(a);
    return true;
  }
  return false;
}

uint16_t AddOrSubtract(WideDecimal* a, const WideDecimal* b, bool negate_b) {
  const DecimalKind ka = BcdPrimWideClassify(a), kb = BcdPrimWideClassify(b);
  uint16_t code;
  if (TakeError(a, b, ka, kb, &code)) return code;
  if (IsSpecial(ka) || IsSpecial(kb)) {
    BcdWideSetUndefined(a);
  } else if (ka == kDecimalFinite && kb == kDecimalFinite) {
    if (negate_b) {
      BcdPrimWideSubtract(a, b);
    } else {
      BcdPrimWideAdd(a, b);
    }
  } else {
    const int sa = IsInfinity(ka) ? SignOf(a, ka) : 0;
    // Subtraction flips the sign of an infinite b. Plus infinity minus plus infinity gives sa = 1
    // and sb = -1, which is undefined; 5 minus plus infinity gives sa = 0 and sb = -1, which is
    // minus infinity.
    const int sb = IsInfinity(kb) ? (negate_b ? -SignOf(b, kb) : SignOf(b, kb)) : 0;
    if (sa != 0 && sb != 0 && sa != sb) {
      BcdWideSetUndefined(a);
    } else {
      SetInfinity(a, sa != 0 ? sa : sb);
    }
  }
  return 0;
}

}  // namespace

uint16_t BcdWideAdd(WideDecimal* a, const WideDecimal* b) { return AddOrSubtract(a, b, false); }
uint16_t BcdWideSubtract(WideDecimal* a, const WideDecimal* b) { return AddOrSubtract(a, b, true); }

uint16_t BcdWideMultiply(WideDecimal* a, const WideDecimal* b) {
  const DecimalKind ka = BcdPrimWideClassify(a), kb = BcdPrimWideClassify(b);
  uint16_t code;
  if (TakeError(a, b, ka, kb, &code)) return code;
  if (IsSpecial(ka) || IsSpecial(kb)) {
    BcdWideSetUndefined(a);
  } else if (ka == kDecimalFinite && kb == kDecimalFinite) {
    BcdPrimWideMultiply(a, b);
  } else {
    // At least one operand is infinite here. Minus infinity times -3 gives -1 x -1 = 1, plus
    // infinity; a zero factor makes the product 0, which is undefined.
    const int s = SignOf(a, ka) * SignOf(b, kb);
    if (s == 0) {
      BcdWideSetUndefined(a);
    } else {
      SetInfinity(a, s);
    }
  }
  return 0;
}

uint16_t BcdWideDivide(WideDecimal* a, const WideDecimal* b) {
  const DecimalKind ka = BcdPrimWideClassify(a), kb = BcdPrimWideClassify(b);
  uint16_t code;
  if (TakeError(a, b, ka, kb, &code)) return code;
  // Two infinities are caught here, so the last branch has an infinite dividend and a finite
  // divisor.
  if (IsSpecial(ka) || IsSpecial(kb) || (IsInfinity(ka) && IsInfinity(kb))) {
    BcdWideSetUndefined(a);
  } else if (ka == kDecimalFinite && kb == kDecimalFinite) {
    BcdPrimWideDivide(a, b);
  } else if (ka == kDecimalFinite) {
    BcdWideSetZero(a);
  } else {
    // A zero divisor has sign 0, so infinity / 0 ends up undefined.
    const int s = SignOf(a, ka) * SignOf(b, kb);
    if (s == 0) {
      BcdWideSetUndefined(a);
    } else {
      SetInfinity(a, s);
    }
  }
  return 0;
}

uint16_t BcdWideSquare(WideDecimal* w) {
  // Multiply overwrites its first operand, so the second must be a separate copy.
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
      // Sign code 2 is negative. Zero passes this test and goes to the backend root.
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
  const int sign = SignOf(w, k);
  // Zero returns before the range tests; otherwise 0 with n = 2000 would become an infinity.
  if (sign == 0) return 0;
  if (n >= 1999) {
    SetInfinity(w, sign);
    return 0;
  }
  if (n < -1998) {
    BcdWideSetZero(w);
    return 0;
  }
  // Here n lies in -1998 to 1998, so the cast to 16 bits loses nothing.
  return BcdPrimWideScale10(w, static_cast<int16_t>(n));
}
