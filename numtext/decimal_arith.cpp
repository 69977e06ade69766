// The decimal API's arithmetic and comparison: special operands settled here,
// finite ones handed to the current backend's wide primitives.
#include "numtext/decimal_arith.h"

#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_bytes.h"
#include "numtext/decimal_rules.h"

using namespace bcd_bytes;
using namespace bcd_rules;

namespace {

bool IsLogical(DecimalKind k) { return k == kDecimalTrue || k == kDecimalFalse; }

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

// The finite step of an operation: the wide primitive op.
auto OnWide(WidePrimitive op) {
  return [op](DecimalNumber* a, const DecimalNumber* b) { RunWide(op, a, b); };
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

// Two finite operands on the built-in code skip the general dispatch: one
// step from digits to digits with the same result.
inline bool BuiltinFinite(char op, DecimalNumber* a, const DecimalNumber* b) {
  return BcdGetOpsTable() == nullptr && Tag(a) == kTagFinite && Tag(b) == kTagFinite &&
         BcdBuiltinFiniteArithmetic(op, a, b);
}

// Every sum but one of two plain numbers on the built-in code: the special-value rules, two
// finite operands in one step on the built-in code or on the wide primitive.
template <bool kSubtract>
[[gnu::noinline]] uint16_t GeneralSum(DecimalNumber* a, const DecimalNumber* b) {
  if (BuiltinFinite(kSubtract ? '-' : '+', a, b)) return 0;
  return AddOrSubtract(a, b, kSubtract, OnWide(kSubtract ? BcdPrimWideSubtract : BcdPrimWideAdd));
}

}  // namespace

// The built-in code is handed the general way for what it does not settle itself, so that a
// plain sum passes through this function without a frame of its own.
uint16_t BcdAdd(DecimalNumber* a, const DecimalNumber* b) {
  if (BcdGetOpsTable() == nullptr) return BcdBuiltinAdd(a, b, GeneralSum<false>);
  return GeneralSum<false>(a, b);
}
uint16_t BcdSubtract(DecimalNumber* a, const DecimalNumber* b) {
  if (BcdGetOpsTable() == nullptr) return BcdBuiltinSubtract(a, b, GeneralSum<true>);
  return GeneralSum<true>(a, b);
}
uint16_t BcdAddExact(DecimalNumber* a, const DecimalNumber* b) {
  return AddOrSubtract(a, b, false, OnWide(BcdPrimWideAddExact));
}
uint16_t BcdSubtractExact(DecimalNumber* a, const DecimalNumber* b) {
  return AddOrSubtract(a, b, true, OnWide(BcdPrimWideSubtractExact));
}
uint16_t BcdMultiply(DecimalNumber* a, const DecimalNumber* b) {
  if (BuiltinFinite('*', a, b)) return 0;
  return MultiplyOrDivide(a, b, false, OnWide(BcdPrimWideMultiply));
}
uint16_t BcdDivide(DecimalNumber* a, const DecimalNumber* b) {
  if (BuiltinFinite('/', a, b)) return 0;
  return MultiplyOrDivide(a, b, true, OnWide(BcdPrimWideDivide));
}

BcdCompareResult BcdCompare(DecimalNumber* a, const DecimalNumber* b) { return CompareKinds(a, b, false); }

BcdCompareResult BcdCompare(const DecimalNumber* a, const DecimalNumber* b) {
  DecimalNumber copy = *a;
  return CompareKinds(&copy, b, false);
}

BcdCompareResult BcdEqual(DecimalNumber* a, const DecimalNumber* b) { return CompareKinds(a, b, true); }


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
