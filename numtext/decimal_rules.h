// Special-value rules of the four operations, written once for 12-byte and 14-byte operands.
//
// Internal to the decimal sources. Each operation settles error, undefined,
// logical and infinite operands here and hands two finite operands to the
// caller's finite step; a and the result are one object throughout.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"

namespace bcd_rules {

inline bool IsInfinity(DecimalKind k) { return k == kDecimalPlusInfinity || k == kDecimalMinusInfinity; }
// Undefined, TRUE or FALSE.
inline bool IsSpecial(DecimalKind k) { return k == kDecimalUndefined || k == kDecimalTrue || k == kDecimalFalse; }

// One-operand rule: an error keeps its code, undefined, TRUE and FALSE become
// undefined. True when x was settled so; *code is 0 or the error's code.
inline bool SettleOne(DecimalNumber* x, DecimalKind k, uint16_t* code) {
  *code = 0;
  if (k == kDecimalError) {
    *code = BcdGetError(x);
    return true;
  }
  if (IsSpecial(k)) {
    BcdSetUndefined(x);
    return true;
  }
  return false;
}

// -1, 0 or 1 from a sign primitive's answer (4 positive, 2 negative, 1 zero).
inline int SignOfAnswer(BcdCompareResult answer) { return answer == 4 ? 1 : answer == 2 ? -1 : 0; }

// What the rules need of one width of number.
template <class Number>
struct Width;

template <>
struct Width<DecimalNumber> {
  static DecimalKind Classify(const DecimalNumber* x) { return BcdClassify(x); }
  static uint16_t ErrorCode(const DecimalNumber* x) { return BcdGetError(x); }
  static void SetUndefined(DecimalNumber* x) { BcdSetUndefined(x); }
  static void SetZero(DecimalNumber* x) { BcdSetZero(x); }
  static void SetPlusInfinity(DecimalNumber* x) { BcdSetPlusInfinity(x); }
  static void SetMinusInfinity(DecimalNumber* x) { BcdSetMinusInfinity(x); }
  // An infinity's sign as its kind says.
  static int InfinitySign(const DecimalNumber*, DecimalKind k) { return k == kDecimalPlusInfinity ? 1 : -1; }
  // A finite or infinite operand's sign as the sign primitive decides.
  static int Sign(const DecimalNumber* x, DecimalKind) { return SignOfAnswer(BcdPrimSign(x)); }
};

template <>
struct Width<WideDecimal> {
  static DecimalKind Classify(const WideDecimal* w) { return BcdPrimWideClassify(w); }
  static uint16_t ErrorCode(const WideDecimal* w) { return BcdPrimWideErrorCode(w); }
  static void SetUndefined(WideDecimal* w) { BcdWideSetUndefined(w); }
  static void SetZero(WideDecimal* w) { BcdWideSetZero(w); }
  static void SetPlusInfinity(WideDecimal* w) { BcdWideSetPlusInfinity(w); }
  static void SetMinusInfinity(WideDecimal* w) { BcdWideSetMinusInfinity(w); }
  // The wide sign primitive need not know infinities: their exponent word does.
  static int InfinitySign(const WideDecimal* w, DecimalKind) {
    return bcd_bytes::WordIsNegative(bcd_bytes::Word(w)) ? -1 : 1;
  }
  static int Sign(const WideDecimal* w, DecimalKind k) {
    return IsInfinity(k) ? InfinitySign(w, k) : SignOfAnswer(BcdPrimWideSign(w));
  }
};

template <class Number>
void SetInfinity(Number* x, int sign) {
  if (sign > 0) {
    Width<Number>::SetPlusInfinity(x);
  } else {
    Width<Number>::SetMinusInfinity(x);
  }
}

// The error rule of every two-operand operation: true when a or b is an error
// value; *code is then its code and a holds it (an error b is copied whole).
template <class Number>
bool TakeError(Number* a, const Number* b, DecimalKind ka, DecimalKind kb, uint16_t* code) {
  if (ka == kDecimalError) {
    *code = Width<Number>::ErrorCode(a);
    return true;
  }
  if (kb == kDecimalError) {
    bcd_bytes::Copy(a, b);
    *code = Width<Number>::ErrorCode(a);
    return true;
  }
  return false;
}

// a + b (negate_b false) or a - b: infinities of the effective signs add as
// their common infinity, opposite ones are undefined. finite(a, b) does the rest.
template <class Number, class Finite>
uint16_t AddOrSubtract(Number* a, const Number* b, bool negate_b, Finite finite) {
  using W = Width<Number>;
  const DecimalKind ka = W::Classify(a), kb = W::Classify(b);
  uint16_t code;
  if (TakeError(a, b, ka, kb, &code)) return code;
  if (IsSpecial(ka) || IsSpecial(kb)) {
    W::SetUndefined(a);
  } else if (ka == kDecimalFinite && kb == kDecimalFinite) {
    finite(a, b);
  } else {
    const int sa = IsInfinity(ka) ? W::InfinitySign(a, ka) : 0;
    int sb = IsInfinity(kb) ? W::InfinitySign(b, kb) : 0;
    if (negate_b) sb = -sb;
    if (sa != 0 && sb != 0 && sa != sb) {
      W::SetUndefined(a);
    } else {
      SetInfinity(a, sa != 0 ? sa : sb);
    }
  }
  return 0;
}

// a * b (divide false) or a / b: two infinities divide as undefined, finite
// / infinity is zero; otherwise an infinite operand gives the infinity of the
// signs' product, undefined when it is zero. finite(a, b) does the rest.
template <class Number, class Finite>
uint16_t MultiplyOrDivide(Number* a, const Number* b, bool divide, Finite finite) {
  using W = Width<Number>;
  const DecimalKind ka = W::Classify(a), kb = W::Classify(b);
  uint16_t code;
  if (TakeError(a, b, ka, kb, &code)) return code;
  if (IsSpecial(ka) || IsSpecial(kb) || (divide && IsInfinity(ka) && IsInfinity(kb))) {
    W::SetUndefined(a);
  } else if (ka == kDecimalFinite && kb == kDecimalFinite) {
    finite(a, b);
  } else if (divide && ka == kDecimalFinite) {
    W::SetZero(a);
  } else {
    const int s = W::Sign(a, ka) * W::Sign(b, kb);
    if (s == 0) {
      W::SetUndefined(a);
    } else {
      SetInfinity(a, s);
    }
  }
  return 0;
}

}  // namespace bcd_rules
