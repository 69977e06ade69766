// Checked decimal operations over the decimal layer, and the infinity leaves.
#include "cas/core/number_leaves.h"

#include <iterator>

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_handheld.h"

namespace {

// Wraps the decimal layer, whose operations work in place, in functions that take and return
// values and report failure in engine terms. The checked forms run one operation on a copy, put
// CasBcdStatus of the result in *code and still return the result, so the caller has to look at
// the code. The raising forms pass the value to CasBcdCheck, which throws through CasThrow unless
// it is finite. The tests turn comparison codes into bools and raise nothing. Constants are built
// from small integers or straight from packed digits, and the factorial keeps its products in
// g_cas between calls.
constexpr uint16_t kBcdOverflowCode = 3;

// The code a raising operation raises for a value that is not finite. An error
// value carrying 0 must not raise 0, which a guarded entry reads as success.
int RaiseCodeOf(const DecimalNumber& x) {
  // Undefined is not an error value, so it falls through to overflow here, whereas CasBcdStatus
  // reports it as kCasUndefined. The two mappings differ on purpose of use: one is thrown, the
  // other handed back.
  if (BcdClassify(&x) == kDecimalError) {
    const uint16_t code = BcdGetError(&x);
    if (code == 0) return kCasInternal;
    if (code == kBcdOverflowCode) return kCasOverflow;
    return code;
  }
  return kCasOverflow;
}

using Binary = uint16_t (*)(DecimalNumber*, const DecimalNumber*);

// a is a by-value copy, so the in-place op leaves the caller's operand alone. The op's own return
// value is dropped; the outcome is read from the resulting number instead.
DecimalNumber Checked(Binary op, DecimalNumber a, const DecimalNumber& b, int* code) {
  op(&a, &b);
  *code = CasBcdStatus(a);
  return a;
}

// sign must be 0, 1 or -1. It is stored as an integer argument under the infinity node, which is
// where the infinity predicates read it back.
ExprNode* InfinityLeaf(int sign) {
  ExprNode* n = CasMakeUnaryNumeric(kOpInfinity, CasIntegerFromShort(static_cast<int16_t>(sign)));
  n->flags |= kNodeEvaluated;
  return n;
}

}  // namespace

int CasBcdStatus(const DecimalNumber& x) {
  switch (BcdClassify(&x)) {
    case kDecimalFinite:
      return kCasOk;
    case kDecimalUndefined:
      return kCasUndefined;
    case kDecimalError: {
      // An error value whose own code is 0 comes out as 0 here, the same as a finite value, while
      // CasBcdCheck raises kCasInternal for it.
      const uint16_t code = BcdGetError(&x);
      return code == kBcdOverflowCode ? static_cast<int>(kCasOverflow) : code;
    }
    default:
      return kCasOverflow;
  }
}

DecimalNumber CasBcdAddChecked(DecimalNumber a, DecimalNumber b, int* code) {
  return Checked(BcdAddExact, a, b, code);
}
DecimalNumber CasBcdSubChecked(DecimalNumber a, DecimalNumber b, int* code) {
  return Checked(BcdSubtractExact, a, b, code);
}
DecimalNumber CasBcdMulChecked(DecimalNumber a, DecimalNumber b, int* code) {
  return Checked(BcdMultiply, a, b, code);
}
DecimalNumber CasBcdDivChecked(DecimalNumber a, DecimalNumber b, int* code) {
  return Checked(BcdDivide, a, b, code);
}

void CasBcdCheck(const DecimalNumber& x) {
  // Infinities and the truth values raise too, not just error values: finite is the sole kind that
  // passes.
  if (BcdClassify(&x) != kDecimalFinite) CasThrow(RaiseCodeOf(x));
}

DecimalNumber CasBcdAbsChecked(DecimalNumber x) {
  BcdAbs(&x);
  CasBcdCheck(x);
  return x;
}

DecimalNumber CasBcdFracPartChecked(DecimalNumber x) {
  BcdFracPart(&x);
  CasBcdCheck(x);
  return x;
}

int16_t CasBcdToShortChecked(const DecimalNumber& x) {
  // Checked before the conversion so that an error value raises its own code; after this point a
  // failing conversion can be reported as overflow.
  CasBcdCheck(x);
  int16_t value = 0;
  if (BcdToShort(&x, &value) != 0) CasThrow(kCasOverflow);
  return value;
}

int16_t CasBcdSignum(const DecimalNumber& x) {
  // The sign is taken on a copy and then read as a short. There is no CasBcdCheck first, so a
  // failure at this step is reported as overflow, whatever code x carried.
  DecimalNumber s = x;
  BcdSignum(&s);
  int16_t value = 0;
  if (BcdToShort(&s, &value) != 0) CasThrow(kCasOverflow);
  return value;
}

// Read from the digits, so that neither the backend's precision nor its range
// decides it: digit i stands for 10^(exponent - i).
bool CasBcdIsInteger(const DecimalNumber& x) {
  DecimalDigits d;
  if (BcdClassify(&x) != kDecimalFinite || BcdUnpackDigits(&x, &d) != 0) return false;
  // For 1.25 the exponent is 0, so digits from index 1 on are fractional and the 2 answers false.
  // For 1250 the exponent is 3 and the check starts at index 4, where only zeros are left. A
  // negative exponent makes every digit fractional, and from exponent 14 up the loop has nothing
  // to check.
  const int firstFractional = d.exponent < 0 ? 0 : d.exponent + 1;
  for (int i = firstFractional; i < 15; ++i)
    if (d.digits[i] != 0) return false;
  return true;
}

ExprNode* CasMakeInfinity() { return InfinityLeaf(0); }
ExprNode* CasMakePlusInfinity() { return InfinityLeaf(1); }
ExprNode* CasMakeMinusInfinity() { return InfinityLeaf(-1); }

namespace {

using Unary = uint16_t (*)(DecimalNumber*);
using Trig = uint16_t (*)(DecimalNumber*, AngleUnit);

DecimalNumber Checked1(Unary op, DecimalNumber x, int* code) {
  op(&x);
  *code = CasBcdStatus(x);
  return x;
}

// Passes radians explicitly on each call, for the inverse functions as well, so callers convert
// degrees themselves.
DecimalNumber CheckedTrig(Trig op, DecimalNumber x, int* code) {
  op(&x, kAngleRadians);
  *code = CasBcdStatus(x);
  return x;
}

// A decimal from its 15 digits (as a number below 10^15 in digit pairs) and
// exponent, built byte by byte so that the constants are cut, never rounded.
DecimalNumber FromDigits(const uint8_t (&packed)[8], int exponent, bool negative) {
  // Zero-initialised because bytes 8 and 9 are not written below. The first digit pair holds a
  // leading 0 and the first digit, which is how 15 digits fit in 8 bytes.
  DecimalNumber d{};
  for (int i = 0; i < 8; ++i) d.bytes[i] = packed[i];
  // The exponent is stored with 1000 added, so it stays non-negative down to -1000. Exponent -6
  // gives 994, the word 0x0994, and bytes 0x94 then 0x09; exponent 4 gives 1004 and bytes 0x04
  // then 0x10.
  const int word = exponent + 1000;
  // The exponent word is packed decimal, little-endian.
  const uint16_t bcd = static_cast<uint16_t>(((word / 1000) % 10) << 12 | ((word / 100) % 10) << 8 |
                                             ((word / 10) % 10) << 4 | (word % 10));
  d.bytes[10] = static_cast<uint8_t>(bcd & 0xFF);
  d.bytes[11] = static_cast<uint8_t>(bcd >> 8);
  if (negative) BcdNegate(&d);
  return d;
}

DecimalNumber Small(int16_t v) {
  DecimalNumber d;
  BcdFromShort(v, &d);
  return d;
}

// |x| < 10^e, for the tolerance tests.
bool AbsBelowPowerOfTen(const DecimalNumber& x, int e) {
  if (BcdClassify(&x) != kDecimalFinite) return false;
  DecimalNumber a = x;
  BcdAbs(&a);
  // The bound is the single digit 1 with exponent e. The test is strict, so a value of exactly
  // 10^e answers false.
  const DecimalNumber bound = FromDigits({0x01, 0, 0, 0, 0, 0, 0, 0}, e, false);
  return BcdCompare(&a, &bound) == 2;
}

// Returns 1 for equal, 2 for a less and 4 for a greater. An undefined value, error value or truth
// value in a gives 240, which matches none of the codes the callers test, so each of them answers
// false.
BcdCompareResult Compare(const DecimalNumber& a, const DecimalNumber& b) {
  if (BcdClassify(&a) != kDecimalFinite && BcdClassify(&a) != kDecimalPlusInfinity &&
      BcdClassify(&a) != kDecimalMinusInfinity)
    return 240;
  DecimalNumber x = a;
  return BcdCompare(&x, &b);
}

}  // namespace

DecimalNumber CasBcdPowerChecked(DecimalNumber a, DecimalNumber b, int* code) { return Checked(BcdPower, a, b, code); }
DecimalNumber CasBcdReciprocalChecked(DecimalNumber x, int* code) { return Checked1(BcdReciprocal, x, code); }
DecimalNumber CasBcdSqrtChecked(DecimalNumber x, int* code) { return Checked1(BcdSqrt, x, code); }
DecimalNumber CasBcdLnChecked(DecimalNumber x, int* code) { return Checked1(BcdLn, x, code); }
DecimalNumber CasBcdLog10Checked(DecimalNumber x, int* code) { return Checked1(BcdLog10, x, code); }
DecimalNumber CasBcdExpChecked(DecimalNumber x, int* code) { return Checked1(BcdExp, x, code); }
DecimalNumber CasBcdSinChecked(DecimalNumber x, int* code) { return CheckedTrig(BcdSin, x, code); }
DecimalNumber CasBcdCosChecked(DecimalNumber x, int* code) { return CheckedTrig(BcdCos, x, code); }
DecimalNumber CasBcdTanChecked(DecimalNumber x, int* code) { return CheckedTrig(BcdTan, x, code); }
DecimalNumber CasBcdAsinChecked(DecimalNumber x, int* code) { return CheckedTrig(BcdAsin, x, code); }
DecimalNumber CasBcdAcosChecked(DecimalNumber x, int* code) { return CheckedTrig(BcdAcos, x, code); }
DecimalNumber CasBcdAtanChecked(DecimalNumber x, int* code) { return CheckedTrig(BcdAtan, x, code); }
DecimalNumber CasBcdSinhChecked(DecimalNumber x, int* code) { return Checked1(BcdSinh, x, code); }
DecimalNumber CasBcdCoshChecked(DecimalNumber x, int* code) { return Checked1(BcdCosh, x, code); }
DecimalNumber CasBcdTanhChecked(DecimalNumber x, int* code) { return Checked1(BcdTanh, x, code); }
DecimalNumber CasBcdAsinhChecked(DecimalNumber x, int* code) { return Checked1(BcdAsinh, x, code); }
DecimalNumber CasBcdAcoshChecked(DecimalNumber x, int* code) { return Checked1(BcdAcosh, x, code); }
DecimalNumber CasBcdAtanhChecked(DecimalNumber x, int* code) { return Checked1(BcdAtanh, x, code); }

DecimalNumber CasBcdFromShortChecked(int16_t value) {
  const DecimalNumber d = Small(value);
  CasBcdCheck(d);
  return d;
}

DecimalNumber CasBcdFloor(DecimalNumber x) {
  if (CasBcdIsZero(x)) return x;
  DecimalNumber frac = x;
  BcdFracPart(&frac);
  // Truncation alone is right for positive values and for whole negative ones. Only a negative
  // value with a fraction needs the step down: -2.5 becomes -3.5, then -3, while -2 is left as it
  // is.
  if (!CasBcdGreater(x, Small(0)) && !CasBcdIsZero(frac)) {
    // This code is not looked at; the CasBcdCheck on the final value is what raises.
    int code = 0;
    x = CasBcdSubChecked(x, CasDecimalOne(), &code);
  }
  BcdIntPart(&x);
  CasBcdCheck(x);
  return x;
}

DecimalNumber CasBcdFactorial(const DecimalNumber& x) {
  const int16_t n = CasBcdToShortChecked(x);
  // A distribution graph asks k! at each of its points, up to a thousand of them: on the
  // handheld's routines the products made are kept, so that a call multiplies only past the
  // largest asked before, with the same digits. Any other table computes afresh.
  const bool keep = BcdGetOpsTable() == &BcdHandheldOpsTable;
  DecimalNumber* made = g_cas.factorials;
  int& count = g_cas.factorialsMade;
  constexpr int kKept = static_cast<int>(std::size(g_cas.factorials));
  DecimalNumber product = CasDecimalOne();
  int k = 2;
  if (keep) {
    // A count of 0 marks an empty table. Afterwards made[k] holds k! for each k below count. Both
    // reading and filling depend on keep, so products of another operations table never mix in.
    if (count == 0) {
      made[0] = made[1] = product;
      count = 2;
    }
    // A negative n gives 1, as it does without the table, where the loop below does not run.
    if (n < count) return made[n < 0 ? 0 : n];
    // Resumes after the largest factorial kept: with made[4] = 24 and count = 5, a call for 6
    // starts at 24 and multiplies by 5 and 6 only.
    product = made[count - 1];
    k = count;
  }
  for (; k <= n; ++k) {
    const DecimalNumber factor = Small(static_cast<int16_t>(k));
    BcdMultiply(&product, &factor);
    const DecimalKind kind = BcdClassify(&product);
    // An error value with code 0 is let through; any other non-finite product raises. The throw
    // comes before the store, so an overflowed product never enters the table.
    if (kind != kDecimalFinite && !(kind == kDecimalError && BcdGetError(&product) == 0)) CasThrow(kCasOverflow);
    // Entries are appended in order without gaps. Once the table is full, larger factorials are
    // still computed from its last entry but no longer stored.
    if (keep && k == count && k < kKept) made[count++] = product;
  }
  return product;
}

// Only the answer 1 counts as equal, so other outcomes of the comparison read as false.
bool CasBcdEqual(const DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber x = a;
  return BcdEqual(&x, &b) == 1;
}
bool CasBcdIsZero(const DecimalNumber& x) {
  DecimalNumber y = x;
  return BcdIsZero(&y) == 1;
}
bool CasBcdIsOne(const DecimalNumber& x) { return CasBcdEqual(x, CasDecimalOne()); }
bool CasBcdIsMinusOne(const DecimalNumber& x) { return CasBcdEqual(x, CasDecimalMinusOne()); }
bool CasBcdGreater(const DecimalNumber& a, const DecimalNumber& b) { return Compare(a, b) == 4; }
bool CasBcdGreaterEqual(const DecimalNumber& a, const DecimalNumber& b) {
  const BcdCompareResult r = Compare(a, b);
  return r == 4 || r == 1;
}
bool CasBcdLess(const DecimalNumber& a, const DecimalNumber& b) { return Compare(a, b) == 2; }
bool CasBcdNearZero(const DecimalNumber& x) { return AbsBelowPowerOfTen(x, -6); }
bool CasBcdNearZero2(const DecimalNumber& x) { return AbsBelowPowerOfTen(x, -18); }
bool CasBcdNearZero3(const DecimalNumber& x) { return AbsBelowPowerOfTen(x, -10); }
bool CasBcdNearZero4(const DecimalNumber& x) { return AbsBelowPowerOfTen(x, -14); }

bool CasBcdSnapToOne(DecimalNumber* x) {
  if (BcdClassify(x) != kDecimalFinite) return false;
  // Rounds a copy, so *x keeps its digits when the answer is false. 0.999999999999 rounds to 1 and
  // snaps; 1.0000000001 has just 11 significant digits and stays.
  DecimalNumber rounded = *x;
  BcdRoundSignificant(&rounded, 11);
  if (!CasBcdIsOne(rounded)) return false;
  *x = CasDecimalOne();
  return true;
}

DecimalNumber CasBcdNegate(DecimalNumber x) {
  BcdNegate(&x);
  return x;
}

DecimalNumber CasBcdPowByte(const DecimalNumber& x, uint8_t k) {
  // Gives 1 for any x, and also guarantees a set bit, without which the search for the top bit
  // would not end properly.
  if (k == 0) return CasDecimalOne();
  int top = 7;
  while (!(k & (1 << top))) --top;
  DecimalNumber result = x;
  int code = 0;
  // Works from the bit below the top one downwards, squaring each time and multiplying by x where
  // the bit is set. For k = 13 (binary 1101) the result goes x, x^3, x^6, x^13.
  for (int bit = top - 1; bit >= 0; --bit) {
    result = CasBcdMulChecked(result, result, &code);
    // The code of the squaring is tested first, because the multiplication would overwrite it.
    if (code == 0 && (k & (1 << bit))) result = CasBcdMulChecked(result, x, &code);
    if (code != 0) {
      BcdSetPlusInfinity(&result);
      return result;
    }
  }
  return result;
}

DecimalNumber CasDecimalOne() { return Small(1); }
DecimalNumber CasDecimalTwo() { return Small(2); }
DecimalNumber CasDecimalTen() { return Small(10); }
DecimalNumber CasDecimalMinusOne() { return Small(-1); }
DecimalNumber CasDecimalPi() { return FromDigits({0x03, 0x14, 0x15, 0x92, 0x65, 0x35, 0x89, 0x79}, 0, false); }
DecimalNumber CasDecimalTwoPi() { return FromDigits({0x06, 0x28, 0x31, 0x85, 0x30, 0x71, 0x79, 0x58}, 0, false); }
DecimalNumber CasDecimalE() { return FromDigits({0x02, 0x71, 0x82, 0x81, 0x82, 0x84, 0x59, 0x04}, 0, false); }
void CasDecimalClear(DecimalNumber* x) { BcdSetZero(x); }
void CasDecimalSetOne(DecimalNumber* x) { *x = CasDecimalOne(); }
// Built from digits because 32768 is one above the largest value Small can take.
DecimalNumber CasDecimal32768() { return FromDigits({0x03, 0x27, 0x68, 0, 0, 0, 0, 0}, 4, false); }
DecimalNumber CasDecimalLargest() { return FromDigits({0x09, 0, 0, 0, 0, 0, 0, 0}, 999, false); }
