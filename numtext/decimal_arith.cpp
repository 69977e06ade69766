// The decimal API's arithmetic and comparison: special operands settled here,
// finite ones handed to the current backend's wide primitives.
#include "numtext/decimal_arith.h"

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"

using namespace bcd_bytes;

namespace {

bool IsInfinity(DecimalKind k) { return k == kDecimalPlusInfinity || k == kDecimalMinusInfinity; }
// Undefined, TRUE or FALSE.
bool IsSpecial(DecimalKind k) { return k == kDecimalUndefined || k == kDecimalTrue || k == kDecimalFalse; }
bool IsLogical(DecimalKind k) { return k == kDecimalTrue || k == kDecimalFalse; }

// -1, 0 or 1 of a finite or infinite operand, as the sign primitive decides.
int SignOf(const DecimalNumber* x) {
  switch (BcdPrimSign(x)) {
    case 4: return 1;
    case 2: return -1;
    default: return 0;
  }
}

void SetInfinity(DecimalNumber* x, int sign) {
  if (sign > 0) {
    BcdSetPlusInfinity(x);
  } else {
    BcdSetMinusInfinity(x);
  }
}

// The error rule shared by every two-operand operation: true when a or b is an
// error value; *code is then its code and a holds it.
bool TakeError(DecimalNumber* a, const DecimalNumber* b, DecimalKind ka, DecimalKind kb, uint16_t* code) {
  if (ka == kDecimalError) {
    *code = BcdGetError(a);
    return true;
  }
  if (kb == kDecimalError) {
    Copy(a, b);
    *code = BcdGetError(a);
    return true;
  }
  return false;
}

using WidePrimitive = void (*)(WideDecimal*, const WideDecimal*);

// Widen both, run the primitive, normalise the wide result and narrow it into a.
void RunWide(WidePrimitive op, DecimalNumber* a, const DecimalNumber* b) {
  WideDecimal wa, wb;
  BcdPrimWiden(a, &wa);
  BcdPrimWiden(b, &wb);
  op(&wa, &wb);
  BcdPrimWideNormalize(&wa);
  BcdPrimNarrow(&wa, a);
}

// a + b (negate_b false) or a - b through one table: infinities of the
// effective signs add as their common infinity, opposite ones are undefined.
uint16_t AddOrSubtract(DecimalNumber* a, const DecimalNumber* b, bool negate_b, WidePrimitive op) {
  const DecimalKind ka = BcdClassify(a), kb = BcdClassify(b);
  uint16_t code;
  if (TakeError(a, b, ka, kb, &code)) return code;
  if (IsSpecial(ka) || IsSpecial(kb)) {
    BcdSetUndefined(a);
  } else if (ka == kDecimalFinite && kb == kDecimalFinite) {
    RunWide(op, a, b);
  } else {
    const int sa = IsInfinity(ka) ? (ka == kDecimalPlusInfinity ? 1 : -1) : 0;
    int sb = IsInfinity(kb) ? (kb == kDecimalPlusInfinity ? 1 : -1) : 0;
    if (negate_b) sb = -sb;
    if (sa != 0 && sb != 0 && sa != sb) {
      BcdSetUndefined(a);
    } else {
      SetInfinity(a, sa != 0 ? sa : sb);
    }
  }
  return 0;
}

// The comparison table, shared by BcdCompare and BcdEqual (which answers 6 for "unequal").
BcdCompareResult CompareKinds(DecimalNumber* a, const DecimalNumber* b, bool equality) {
  const DecimalKind ka = BcdClassify(a), kb = BcdClassify(b);
  uint16_t code;
  if (TakeError(a, b, ka, kb, &code)) return 240;
  if (ka == kDecimalUndefined || kb == kDecimalUndefined) {
    BcdSetUndefined(a);
    return 240;
  }
  if (IsLogical(ka) || IsLogical(kb)) {
    BcdSetError(kBcdInvalidDataType, a);
    return 240;
  }
  if (ka == kDecimalFinite && kb == kDecimalFinite) return equality ? BcdPrimEqual(a, b) : BcdPrimCompare(a, b);
  if (ka == kb) {
    BcdSetUndefined(a);
    return 240;
  }
  if (equality) return 6;
  // One infinity at least, and not two of one sign: plus infinity is above all, minus below.
  return (ka == kDecimalPlusInfinity || kb == kDecimalMinusInfinity) ? 4 : 2;
}

// Sign and zero tests of a non-finite x: infinity's answer, or the undefined / logical rules.
bool SettleTest(DecimalNumber* x, DecimalKind k, BcdCompareResult* result) {
  if (k == kDecimalError) {
    *result = 240;
  } else if (k == kDecimalUndefined) {
    *result = 240;
  } else if (IsLogical(k)) {
    BcdSetError(kBcdInvalidDataType, x);
    *result = 240;
  } else {
    return false;
  }
  return true;
}

}  // namespace

uint16_t BcdAdd(DecimalNumber* a, const DecimalNumber* b) { return AddOrSubtract(a, b, false, BcdPrimWideAdd); }
uint16_t BcdSubtract(DecimalNumber* a, const DecimalNumber* b) {
  return AddOrSubtract(a, b, true, BcdPrimWideSubtract);
}
uint16_t BcdAddExact(DecimalNumber* a, const DecimalNumber* b) {
  return AddOrSubtract(a, b, false, BcdPrimWideAddExact);
}
uint16_t BcdSubtractExact(DecimalNumber* a, const DecimalNumber* b) {
  return AddOrSubtract(a, b, true, BcdPrimWideSubtractExact);
}

uint16_t BcdMultiply(DecimalNumber* a, const DecimalNumber* b) {
  const DecimalKind ka = BcdClassify(a), kb = BcdClassify(b);
  uint16_t code;
  if (TakeError(a, b, ka, kb, &code)) return code;
  if (IsSpecial(ka) || IsSpecial(kb)) {
    BcdSetUndefined(a);
  } else if (ka == kDecimalFinite && kb == kDecimalFinite) {
    RunWide(BcdPrimWideMultiply, a, b);
  } else {
    const int s = SignOf(a) * SignOf(b);
    if (s == 0) {
      BcdSetUndefined(a);
    } else {
      SetInfinity(a, s);
    }
  }
  return 0;
}

uint16_t BcdDivide(DecimalNumber* a, const DecimalNumber* b) {
  const DecimalKind ka = BcdClassify(a), kb = BcdClassify(b);
  uint16_t code;
  if (TakeError(a, b, ka, kb, &code)) return code;
  if (IsSpecial(ka) || IsSpecial(kb) || (IsInfinity(ka) && IsInfinity(kb))) {
    BcdSetUndefined(a);
  } else if (ka == kDecimalFinite && kb == kDecimalFinite) {
    RunWide(BcdPrimWideDivide, a, b);
  } else if (ka == kDecimalFinite) {
    BcdSetZero(a);
  } else {
    const int s = SignOf(a) * SignOf(b);
    if (s == 0) {
      BcdSetUndefined(a);
    } else {
      SetInfinity(a, s);
    }
  }
  return 0;
}

BcdCompareResult BcdCompare(DecimalNumber* a, const DecimalNumber* b) { return CompareKinds(a, b, false); }

BcdCompareResult BcdCompare(const DecimalNumber* a, const DecimalNumber* b) {
  DecimalNumber copy = *a;
  return CompareKinds(&copy, b, false);
}

BcdCompareResult BcdEqual(DecimalNumber* a, const DecimalNumber* b) { return CompareKinds(a, b, true); }

bool DecimalNumber::operator<(const DecimalNumber& other) const { return BcdCompare(this, &other) == 2; }

BcdCompareResult BcdSign(DecimalNumber* x) {
  const DecimalKind k = BcdClassify(x);
  BcdCompareResult result;
  if (SettleTest(x, k, &result)) return result;
  if (k == kDecimalPlusInfinity) return 4;
  if (k == kDecimalMinusInfinity) return 2;
  return BcdPrimSign(x);
}

BcdCompareResult BcdIsZero(DecimalNumber* x) {
  const DecimalKind k = BcdClassify(x);
  BcdCompareResult result;
  if (SettleTest(x, k, &result)) return result;
  if (IsInfinity(k)) return 6;
  return BcdPrimIsZero(x);
}

namespace {

// One-operand rule: error keeps its code, undefined/TRUE/FALSE become undefined.
// Returns true when x was settled this way.
bool SettleOne(DecimalNumber* x, DecimalKind k, uint16_t* code) {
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

}  // namespace

uint16_t BcdNegate(DecimalNumber* x) {
  const DecimalKind k = BcdClassify(x);
  uint16_t code;
  if (SettleOne(x, k, &code)) return code;
  if (IsInfinity(k)) {
    SetInfinity(x, k == kDecimalPlusInfinity ? -1 : 1);
    return 0;
  }
  uint16_t word = Word(x);
  BcdPrimNegateExponentWord(&word);
  SetWord(x, word);
  return 0;
}

uint16_t BcdAbs(DecimalNumber* x) {
  const DecimalKind k = BcdClassify(x);
  uint16_t code;
  if (SettleOne(x, k, &code)) return code;
  if (IsInfinity(k)) {
    BcdSetPlusInfinity(x);
    return 0;
  }
  uint16_t word = Word(x);
  BcdPrimAbsExponentWord(&word);
  SetWord(x, word);
  return 0;
}

uint16_t BcdSquare(DecimalNumber* x) {
  const DecimalNumber copy = *x;
  return BcdMultiply(x, &copy);
}

uint16_t BcdReciprocal(DecimalNumber* x) {
  DecimalNumber quotient = Digit(1);
  const uint16_t code = BcdDivide(&quotient, x);
  *x = quotient;
  return code;
}

uint16_t BcdSignum(DecimalNumber* x) {
  const DecimalKind k = BcdClassify(x);
  uint16_t code;
  if (SettleOne(x, k, &code)) return code;
  if (IsInfinity(k)) {
    *x = Digit(1);
    if (k == kDecimalMinusInfinity) BcdNegate(x);
    return 0;
  }
  BcdPrimSignum(x);
  return 0;
}
