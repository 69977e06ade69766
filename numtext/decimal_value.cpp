// The decimal value layer: operators and functions on copies, guarded
// functions, rounding to digits, predicates and saturating conversions.
#include "numtext/decimal_value.h"

#include <cstring>
#include <initializer_list>

#include "numtext/decimal_bytes.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"

using namespace bcd_bytes;

namespace {

DecimalNumber Power10(int exponent) {
  DecimalNumber x;
  x.bytes[0] = 1;
  SetWord(&x, WordOf(exponent, false));
  return x;
}
const DecimalNumber kTolerance = Power10(-10);
const DecimalNumber kSqrtTolerance = Power10(-15);
const DecimalNumber kLimit = Power10(7);

DecimalNumber Constant(std::initializer_list<uint8_t> digits, uint16_t word) {
  DecimalNumber x;
  // Byte 0 takes a single digit, since its high half is the tag; each later byte takes two. The
  // list must fit in the digit bytes, as nothing here checks its length.
  int i = 0;
  for (uint8_t b : digits) x.bytes[i++] = b;
  SetWord(&x, word);
  return x;
}

bool Finite(const DecimalNumber& a) { return Tag(&a) == kTagFinite; }
bool Infinite(const DecimalNumber& a) { return Tag(&a) == kTagInfinity; }

// The answer is a bit: 1 equal, 2 less, 4 greater, or 240 when there is no order. Callers test it
// with masks such as 3 for less or equal. The routine gets a copy of a, so the caller's value
// stays as it is.
BcdCompareResult Compare(const DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber copy = a;
  return BcdCompare(&copy, &b);
}
BcdCompareResult Equal(const DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber copy = a;
  return BcdEqual(&copy, &b);
}

// The magnitude of a finite a is below the tolerance t.
bool Below(const DecimalNumber& a, const DecimalNumber& t) {
  DecimalNumber m = a;
  BcdAbs(&m);
  // The test is strict: a magnitude equal to t is not below it.
  return Compare(m, t) == 2;
}
bool Negative(const DecimalNumber& a) {
  DecimalNumber copy = a;
  return BcdSign(&copy) == 2;
}

template <uint16_t (*Op)(DecimalNumber*, const DecimalNumber*)>
DecimalNumber Binary(const DecimalNumber& a, const DecimalNumber& b) {
  // The operation overwrites its first operand, so it works on a copy. This also keeps the
  // operands apart when a and b are the same object, as in x * x. The status it returns is
  // dropped.
  DecimalNumber r = a;
  Op(&r, &b);
  return r;
}
template <uint16_t (*Op)(DecimalNumber*)>
DecimalNumber Unary(const DecimalNumber& a) {
  DecimalNumber r = a;
  Op(&r);
  return r;
}
template <uint16_t (*Op)(DecimalNumber*, AngleUnit), AngleUnit kUnit>
DecimalNumber InUnit(const DecimalNumber& a) {
  DecimalNumber r = a;
  Op(&r, kUnit);
  return r;
}

bool IsTrue(const DecimalNumber& a) {
  DecimalNumber copy = a;
  // Only the answer 1 means zero. Any other answer counts as true, so a value that is not a number
  // is true as well.
  return BcdIsZero(&copy) != 1;
}

// Both hooks are plain globals shared by all callers and set without a lock, so install them
// before other threads use them.
DecTextEvaluator g_evaluator = nullptr;

void DefaultDisplay(const DecimalNumber* x, int, int, int, char* out) {
  DecimalNumber copy = *x;
  // The count passed is one more than the digits kept, so 11 keeps ten digits. DecRoundToDigits
  // relies on the same convention.
  BcdRoundSignificant(&copy, 11);
  // If rounding leaves something that is not finite, the text is made from the unrounded value
  // instead.
  if (Tag(&copy) != kTagFinite) copy = *x;
  BcdToTextNormal(&copy, out, 2);
}
DecDisplayFormatter g_display = DefaultDisplay;

}  // namespace

DecimalNumber::DecimalNumber(int n) : bytes{} { BcdFromInt(n, this); }
DecimalNumber& DecimalNumber::Clear() {
  // All bytes zero is the number zero: finite tag, no digits and exponent word 0.
  std::memset(bytes, 0, sizeof bytes);
  return *this;
}
// The codes are those DecClassifyQuick returns, with one difference: 4 there means any finite
// value, while here it stores zero. Code 5 and every code not listed give undefined.
DecimalNumber& DecimalNumber::SetKind(int kind) {
  switch (kind) {
    case 2: BcdSetPlusInfinity(this); break;
    case 3: BcdSetMinusInfinity(this); break;
    case 4: BcdSetZero(this); break;
    default: BcdSetUndefined(this); break;
  }
  return *this;
}

bool DecimalNumber::operator==(const DecimalNumber& o) const { return (Equal(*this, o) & 1) != 0; }
// With the answer 240, == is false and != is true, so the two stay opposites. DecNotEqual differs
// only here: it is false for 240.
bool DecimalNumber::operator!=(const DecimalNumber& o) const {
  const BcdCompareResult r = Equal(*this, o);
  return r == 240 || (r & 6) != 0;
}
bool DecNotEqual(const DecimalNumber& a, const DecimalNumber& b) {
  const BcdCompareResult r = Equal(a, b);
  return r != 240 && (r & 6) != 0;
}
bool DecimalNumber::operator<(const DecimalNumber& o) const { return (Compare(*this, o) & 2) != 0; }
bool DecimalNumber::operator>(const DecimalNumber& o) const { return (Compare(*this, o) & 4) != 0; }
// Mask 3 joins equal (1) and less (2), and mask 5 below joins equal and greater (4). Since 240
// shares no bit with them, all four order operators are false when there is no order. Hence !(a <
// b) does not imply a >= b.
bool DecimalNumber::operator<=(const DecimalNumber& o) const { return (Compare(*this, o) & 3) != 0; }
bool DecimalNumber::operator>=(const DecimalNumber& o) const { return (Compare(*this, o) & 5) != 0; }

bool DecIntEqual(int n, const DecimalNumber& a) { return DecimalNumber(n) == a; }
bool DecEqualInt(const DecimalNumber& a, int n) { return a == DecimalNumber(n); }
bool DecIntNotEqual(int n, const DecimalNumber& a) { return DecimalNumber(n) != a; }
bool DecNotEqualInt(const DecimalNumber& a, int n) { return a != DecimalNumber(n); }
bool DecIntLess(int n, const DecimalNumber& a) { return DecimalNumber(n) < a; }
bool DecLessInt(const DecimalNumber& a, int n) { return a < DecimalNumber(n); }
bool DecIntGreater(int n, const DecimalNumber& a) { return DecimalNumber(n) > a; }
bool DecGreaterInt(const DecimalNumber& a, int n) { return a > DecimalNumber(n); }
bool DecIntLessEqual(int n, const DecimalNumber& a) { return DecimalNumber(n) <= a; }
bool DecLessEqualInt(const DecimalNumber& a, int n) { return a <= DecimalNumber(n); }
bool DecIntGreaterEqual(int n, const DecimalNumber& a) { return DecimalNumber(n) >= a; }
bool DecGreaterEqualInt(const DecimalNumber& a, int n) { return a >= DecimalNumber(n); }

// These are ordinary functions, so both arguments are evaluated before the call; only the zero
// test on the second one can be skipped. The result is 0 or 1.
int DecLogicalAnd(const DecimalNumber& a, const DecimalNumber& b) { return IsTrue(a) && IsTrue(b); }
int DecIntLogicalAnd(int n, const DecimalNumber& a) { return n != 0 && IsTrue(a); }
int DecLogicalAndInt(const DecimalNumber& a, int n) { return IsTrue(a) && n != 0; }
int DecLogicalOr(const DecimalNumber& a, const DecimalNumber& b) { return IsTrue(a) || IsTrue(b); }
int DecIntLogicalOr(int n, const DecimalNumber& a) { return n != 0 || IsTrue(a); }
int DecLogicalOrInt(const DecimalNumber& a, int n) { return IsTrue(a) || n != 0; }
int DecLogicalNot(const DecimalNumber& a) { return !IsTrue(a); }
int DecIsZero(const DecimalNumber& a) { return !IsTrue(a); }

DecimalNumber DecimalNumber::operator+(const DecimalNumber& o) const { return Binary<BcdAdd>(*this, o); }
DecimalNumber DecimalNumber::operator-(const DecimalNumber& o) const { return Binary<BcdSubtract>(*this, o); }
DecimalNumber DecimalNumber::operator*(const DecimalNumber& o) const { return Binary<BcdMultiply>(*this, o); }
DecimalNumber DecimalNumber::operator/(const DecimalNumber& o) const { return Binary<BcdDivide>(*this, o); }
DecimalNumber DecimalNumber::UnaryMinus() const { return Unary<BcdNegate>(*this); }
DecimalNumber DecNegated(const DecimalNumber& a) { return a.UnaryMinus(); }
// Returns 1 whatever BcdAdd reports, and not the number, so += and -= cannot be chained as *= and
// /= can.
int DecimalNumber::operator+=(const DecimalNumber& o) {
  BcdAdd(this, &o);
  return 1;
}
int DecimalNumber::operator-=(const DecimalNumber& o) {
  BcdSubtract(this, &o);
  return 1;
}
DecimalNumber& DecimalNumber::operator*=(const DecimalNumber& o) {
  BcdMultiply(this, &o);
  return *this;
}
DecimalNumber& DecimalNumber::operator/=(const DecimalNumber& o) {
  BcdDivide(this, &o);
  return *this;
}

DecimalNumber DecIntAdd(int n, const DecimalNumber& a) { return DecimalNumber(n) + a; }
DecimalNumber DecAddInt(const DecimalNumber& a, int n) { return a + DecimalNumber(n); }
// The int stays on the left, which matters here and in DecIntDivide: DecIntSubtract(1, a) is 1 -
// a.
DecimalNumber DecIntSubtract(int n, const DecimalNumber& a) { return DecimalNumber(n) - a; }
DecimalNumber DecSubtractInt(const DecimalNumber& a, int n) { return a - DecimalNumber(n); }
DecimalNumber DecIntMultiply(int n, const DecimalNumber& a) { return DecimalNumber(n) * a; }
DecimalNumber DecMultiplyInt(const DecimalNumber& a, int n) { return a * DecimalNumber(n); }
DecimalNumber DecIntDivide(int n, const DecimalNumber& a) { return DecimalNumber(n) / a; }
DecimalNumber DecDivideInt(const DecimalNumber& a, int n) { return a / DecimalNumber(n); }

// Unlike the += member, these compute in a temporary and then assign, so a and b may be the same
// object without the operation seeing one address twice.
DecimalNumber& DecAddAssign(DecimalNumber& a, const DecimalNumber& b) { return a = a + b; }
DecimalNumber& DecSubtractAssign(DecimalNumber& a, const DecimalNumber& b) { return a = a - b; }
DecimalNumber& DecMultiplyAssign(DecimalNumber& a, const DecimalNumber& b) { return a = a * b; }
DecimalNumber& DecDivideAssign(DecimalNumber& a, const DecimalNumber& b) { return a = a / b; }
DecimalNumber& DecAddAssignInt(DecimalNumber& a, int n) { return a = a + DecimalNumber(n); }
DecimalNumber& DecSubtractAssignInt(DecimalNumber& a, int n) { return a = a - DecimalNumber(n); }
DecimalNumber& DecMultiplyAssignInt(DecimalNumber& a, int n) { return a = a * DecimalNumber(n); }
DecimalNumber& DecDivideAssignInt(DecimalNumber& a, int n) { return a = a / DecimalNumber(n); }
DecimalNumber& DecPreIncrement(DecimalNumber& a) { return DecAddAssignInt(a, 1); }
DecimalNumber& DecPreDecrement(DecimalNumber& a) { return DecSubtractAssignInt(a, 1); }
DecimalNumber DecPostIncrement(DecimalNumber& a) {
  const DecimalNumber before = a;
  DecAddAssignInt(a, 1);
  return before;
}
DecimalNumber DecPostDecrement(DecimalNumber& a) {
  const DecimalNumber before = a;
  DecSubtractAssignInt(a, 1);
  return before;
}

DecimalNumber DecPow(const DecimalNumber& a, const DecimalNumber& b) { return Binary<BcdPower>(a, b); }
DecimalNumber DecReciprocal(const DecimalNumber& a) { return Unary<BcdReciprocal>(a); }
DecimalNumber DecSquare(const DecimalNumber& a) { return Unary<BcdSquare>(a); }
DecimalNumber DecSqrt(const DecimalNumber& a) { return Unary<BcdSqrt>(a); }
DecimalNumber DecAbs(const DecimalNumber& a) { return Unary<BcdAbs>(a); }
DecimalNumber DecLn(const DecimalNumber& a) { return Unary<BcdLn>(a); }
DecimalNumber DecLog10(const DecimalNumber& a) { return Unary<BcdLog10>(a); }
DecimalNumber DecExp(const DecimalNumber& a) { return Unary<BcdExp>(a); }
DecimalNumber DecSin(const DecimalNumber& a) { return InUnit<BcdSin, kAngleRadians>(a); }
DecimalNumber DecCos(const DecimalNumber& a) { return InUnit<BcdCos, kAngleRadians>(a); }
DecimalNumber DecTan(const DecimalNumber& a) { return InUnit<BcdTan, kAngleRadians>(a); }
DecimalNumber DecAsin(const DecimalNumber& a) { return InUnit<BcdAsin, kAngleRadians>(a); }
DecimalNumber DecAcos(const DecimalNumber& a) { return InUnit<BcdAcos, kAngleRadians>(a); }
DecimalNumber DecAtan(const DecimalNumber& a) { return InUnit<BcdAtan, kAngleRadians>(a); }
DecimalNumber DecSinDegrees(const DecimalNumber& a) { return InUnit<BcdSin, kAngleDegrees>(a); }
DecimalNumber DecCosDegrees(const DecimalNumber& a) { return InUnit<BcdCos, kAngleDegrees>(a); }
DecimalNumber DecTanDegrees(const DecimalNumber& a) { return InUnit<BcdTan, kAngleDegrees>(a); }
DecimalNumber DecAsinDegrees(const DecimalNumber& a) { return InUnit<BcdAsin, kAngleDegrees>(a); }
DecimalNumber DecAcosDegrees(const DecimalNumber& a) { return InUnit<BcdAcos, kAngleDegrees>(a); }
DecimalNumber DecAtanDegrees(const DecimalNumber& a) { return InUnit<BcdAtan, kAngleDegrees>(a); }
DecimalNumber DecSinh(const DecimalNumber& a) { return Unary<BcdSinh>(a); }
DecimalNumber DecCosh(const DecimalNumber& a) { return Unary<BcdCosh>(a); }
DecimalNumber DecTanh(const DecimalNumber& a) { return Unary<BcdTanh>(a); }
DecimalNumber DecAsinh(const DecimalNumber& a) { return Unary<BcdAsinh>(a); }
DecimalNumber DecAcosh(const DecimalNumber& a) { return Unary<BcdAcosh>(a); }
DecimalNumber DecAtanh(const DecimalNumber& a) { return Unary<BcdAtanh>(a); }

DecimalNumber DecAngleOfPointRadians(const DecimalNumber& y, const DecimalNumber& x) {
  // The routine takes x first and leaves the angle in its place, so the order is the reverse of
  // this function's (y, x). Swapping them would measure the angle from the other axis.
  DecimalNumber r = x, yy = y;
  BcdAngleOfPoint(&r, &yy, kAngleRadians);
  return r;
}
DecimalNumber DecAngleOfPoint(const DecimalNumber& y, const DecimalNumber& x) { return DecAngleOfPointRadians(y, x); }
DecimalNumber DecAngleOfPointDegrees(const DecimalNumber& y, const DecimalNumber& x) {
  DecimalNumber r = x, yy = y;
  BcdAngleOfPoint(&r, &yy, kAngleDegrees);
  return r;
}
// Only a clear "less" picks b. When the two are equal or have no order, the result is a, so the
// order of the arguments matters then; DecMin does the same.
DecimalNumber DecMax(const DecimalNumber& a, const DecimalNumber& b) { return Compare(a, b) == 2 ? b : a; }
DecimalNumber DecMin(const DecimalNumber& a, const DecimalNumber& b) { return Compare(a, b) == 4 ? b : a; }

// Fifteen digits, 3.14159265358979, with exponent 0. DecHalfPi holds 19 digits, so it is not
// exactly half of this value; a comparison between the two must allow for that.
DecimalNumber DecPi() { return Constant({0x03, 0x14, 0x15, 0x92, 0x65, 0x35, 0x89, 0x79}, 0x1000); }
DecimalNumber DecHalfPi() {
  return Constant({0x01, 0x57, 0x07, 0x96, 0x32, 0x67, 0x94, 0x89, 0x66, 0x19}, 0x1000);
}
// Multiplying first keeps the endless fraction pi / 180 out of the intermediate result; only the
// last step has to round it. The three conversions below follow the same order.
DecimalNumber DecDegreesToRadians(const DecimalNumber& a) { return a * DecPi() / DecimalNumber(180); }
DecimalNumber DecRadiansToDegrees(const DecimalNumber& a) { return a * DecimalNumber(180) / DecPi(); }
DecimalNumber DecGradsToRadians(const DecimalNumber& a) { return a * DecPi() / DecimalNumber(200); }
DecimalNumber DecRadiansToGrads(const DecimalNumber& a) { return a * DecimalNumber(200) / DecPi(); }

DecimalNumber& DecSafeReciprocalInPlace(DecimalNumber& a) {
  // The reciprocal of either infinity is plain zero, so the sign is lost. Undefined and error
  // values are then returned unchanged by the next line.
  if (Infinite(a)) return a.Clear();
  if (!Finite(a)) return a;
  // The sign is read before SetKind overwrites a. So -1e-12 gives minus infinity, while 1e-12 and
  // exact zero give plus infinity. A magnitude of exactly 1e-10 is still inverted, to 1e10.
  if (Below(a, kTolerance)) return a.SetKind(Negative(a) ? 3 : 2);
  BcdReciprocal(&a);
  return a;
}
DecimalNumber DecimalNumber::SafeReciprocal() const {
  DecimalNumber r = *this;
  return DecSafeReciprocalInPlace(r);
}
DecimalNumber DecDivideSafe(const DecimalNumber& a, const DecimalNumber& b) {
  // The quotient is built as (1 / b) * a, so 3 / 4 is 0.25 * 3. The reciprocal is rounded first,
  // so the last digits can differ from those of operator/. A divisor near zero enters the product
  // as an infinity.
  DecimalNumber r = b.SafeReciprocal();
  BcdMultiply(&r, &a);
  return r;
}

DecimalNumber DecMultiplySpecial(const DecimalNumber& a, const DecimalNumber& b) {
  if (Finite(a)) {
    if (Finite(b)) return a * b;
    // A factor within the tolerance of zero times an infinity has no value, so it becomes
    // undefined. Otherwise the infinity is kept, with its sign flipped when a is negative.
    if (Infinite(b)) return Below(a, kTolerance) ? DecimalNumber().SetKind(5) : (Negative(a) ? b.UnaryMinus() : b);
    // An undefined or error value passes through with its own code when the other factor is
    // finite. Next to an infinity it is replaced by plain undefined, as the test on b further down
    // shows.
    return b;
  }
  if (Infinite(a)) {
    if ((Finite(b) && Below(b, kTolerance)) || (!Finite(b) && !Infinite(b))) return DecimalNumber().SetKind(5);
    return Negative(b) ? a.UnaryMinus() : a;
  }
  return a;
}

DecimalNumber DecLnSafe(const DecimalNumber& a) {
  if (!Finite(a)) return a;
  // This must come before the sign test: the magnitude decides, so -1e-12 counts as zero and gives
  // minus infinity, while -1 goes on to the next line and becomes undefined.
  if (Below(a, kTolerance)) return DecimalNumber().SetKind(3);
  if (Negative(a)) return DecimalNumber().SetKind(5);
  return DecLn(a);
}
DecimalNumber DecSqrtSafe(const DecimalNumber& a) {
  if (!Finite(a)) return a;
  // A tiny negative residue such as -1e-16 counts as zero and gives 0. With the sign test first it
  // would become undefined. The tolerance is finer than the 1e-10 used elsewhere, so -1e-12 is
  // still rejected.
  if (Below(a, kSqrtTolerance)) return DecimalNumber();
  if (Negative(a)) return DecimalNumber().SetKind(5);
  return DecSqrt(a);
}
DecimalNumber DecExpFinite(const DecimalNumber& a) { return Finite(a) ? DecExp(a) : a; }
DecimalNumber DecSinhFinite(const DecimalNumber& a) { return Finite(a) ? DecSinh(a) : a; }
DecimalNumber DecCoshFinite(const DecimalNumber& a) { return Finite(a) ? DecCosh(a) : a; }
DecimalNumber DecAsinhFinite(const DecimalNumber& a) { return Finite(a) ? DecAsinh(a) : a; }
DecimalNumber DecAcoshFinite(const DecimalNumber& a) { return Finite(a) ? DecAcosh(a) : a; }
DecimalNumber DecPowFinite(const DecimalNumber& a, const DecimalNumber& b) {
  return Finite(a) && Finite(b) ? DecPow(a, b) : a;
}
DecimalNumber DecSinFinite(const DecimalNumber& a) {
  // An infinite angle has no sine and becomes undefined, while an error value is returned with its
  // own code. Cosine and tangent follow the same rule.
  return Finite(a) ? DecSin(a) : Infinite(a) ? DecimalNumber().SetKind(5) : a;
}
DecimalNumber DecCosFinite(const DecimalNumber& a) {
  return Finite(a) ? DecCos(a) : Infinite(a) ? DecimalNumber().SetKind(5) : a;
}
DecimalNumber DecTanFinite(const DecimalNumber& a) {
  return Finite(a) ? DecTan(a) : Infinite(a) ? DecimalNumber().SetKind(5) : a;
}
DecimalNumber DecAtanFinite(const DecimalNumber& a) {
  if (Finite(a)) return DecAtan(a);
  // The limits at the infinities are -pi/2 and pi/2. The sign comes from the IsNegative member,
  // which classifies an infinity instead of asking for the sign of a finite number.
  if (Infinite(a)) return a.IsNegative() ? DecHalfPi().UnaryMinus() : DecHalfPi();
  return a;
}

namespace {

// The arc functions at the edges of their domain: at +-1 within the
// tolerance the edge values, beyond it undefined.
DecimalNumber ArcSafe(const DecimalNumber& a, const DecimalNumber& upper, const DecimalNumber& lower,
                      DecimalNumber (*inside)(const DecimalNumber&)) {
  if (Infinite(a)) return DecimalNumber().SetKind(5);
  if (!Finite(a)) return a;
  const DecimalNumber one(1);
  // For a tolerance of 1e-10, 1.00000000005 gives the upper edge value and 1.1 gives undefined.
  // Both bounds are strict: exactly 1 - 1e-10 still goes to the function, and exactly 1 + 1e-10 is
  // undefined.
  if (a > one - kTolerance) return a < one + kTolerance ? upper : DecimalNumber().SetKind(5);
  // The mirror image around -1. The band inside each edge also gets the edge value, so inside() is
  // called only with arguments that lie within the domain.
  if (a < DecNegated(one) + kTolerance) return a > DecNegated(one) - kTolerance ? lower : DecimalNumber().SetKind(5);
  return inside(a);
}

}  // namespace

// The first value belongs to +1 and the second to -1. The arc cosine falls from pi to 0, so zero
// comes first here, while the arc sine passes pi/2 first.
DecimalNumber DecAcosSafe(const DecimalNumber& a) { return ArcSafe(a, DecimalNumber(), DecPi(), DecAcos); }
DecimalNumber DecAsinSafe(const DecimalNumber& a) {
  return ArcSafe(a, DecHalfPi(), DecHalfPi().UnaryMinus(), DecAsin);
}

// The argument must be finite; DecFloor checks that first. The integer part cuts towards zero, so
// only a negative number with a fraction needs one less: -2.5 is cut to -2 and becomes -3, while
// -2 stays.
DecimalNumber DecFloorCore(const DecimalNumber& a) {
  DecimalNumber i = a;
  BcdIntPart(&i);
  DecimalNumber sign = a;
  if (BcdSign(&sign) == 2 && BcdHasFraction(&a)) return DecSubtractInt(i, 1);
  return i;
}
DecimalNumber DecCeilCore(const DecimalNumber& a) {
  DecimalNumber i = a;
  BcdIntPart(&i);
  DecimalNumber sign = a;
  // The mirror of the floor: 2.1 is cut to 2 and becomes 3, while -2.5 is already right at -2.
  if (BcdSign(&sign) == 4 && BcdHasFraction(&a)) return DecAddInt(i, 1);
  return i;
}
DecimalNumber DecFloor(const DecimalNumber& a) { return Finite(a) ? DecFloorCore(a) : a; }
DecimalNumber DecCeil(const DecimalNumber& a) { return Finite(a) ? DecCeilCore(a) : a; }

DecimalNumber DecRoundToDigits(const DecimalNumber& a, int digits) {
  if (!Finite(a)) return a;
  DecimalNumber f = a, i = a;
  BcdFracPart(&f);
  BcdIntPart(&i);
  // A whole number is returned as it is, even when it has more than the requested digits.
  if (DecIsZero(f)) return i;
  const bool negative = Negative(f);
  // The rounding works on the magnitude of the fraction. The integer part i keeps its sign, which
  // is why combine subtracts the rounded fraction for a negative number: -12.346 is -12 - 0.346.
  DecimalNumber g = negative ? f.UnaryMinus() : f;
  // The digits left for the fraction, less one place that the fraction's own exponent settles
  // below. For 12.346 to 4 digits, i has exponent 1, so m is 3. With no integer part, m is simply
  // digits, and zeros after the point do not count.
  int m = digits - (DecIsZero(i) ? 0 : BcdGetExponent(&i));
  auto combine = [&](const DecimalNumber& r) { return negative ? i - r : i + r; };
  auto roundToUnit = [&] {
    DecimalNumber r = g;
    BcdRoundSignificant(&r, 1);  // no digit kept: 0 or 1, half away from zero
    // A fraction such as 0.07 may round up to 0.1, which is still no whole unit; taking the
    // integer part turns that into 0.
    BcdIntPart(&r);
    return combine(r);
  };
  // The integer part already uses up the digits, so only the nearest whole number is left:
  // 1234567.7 to 3 digits gives m = 3 - 6 and the result 1234568.
  if (m <= 0) return roundToUnit();
  if (!DecIsZero(i)) {
    // Zeros at the start of the fraction use up places too. In 12.346 the fraction has exponent
    // -1, so m goes from 3 to 2; two digits are kept and the result is 12.35.
    m += BcdGetExponent(&g);
    // The fraction starts beyond the last kept place and cannot matter: 12.046 to 2 digits gives m
    // = 1 - 2 = -1, so the result is 12.
    if (m < 0) return i;
    if (m == 0) return roundToUnit();
  }
  DecimalNumber r = g;
  // One more than the digits kept, as in DefaultDisplay. The cap of 15 limits the fraction to 14
  // digits.
  BcdRoundSignificant(&r, static_cast<uint16_t>(m + 1 > 15 ? 15 : m + 1));
  return combine(r);
}

DecimalNumber& DecimalNumber::RoundTo(int digits) {
  if (Finite(*this)) *this = DecRoundToDigits(*this, digits);
  return *this;
}
uint16_t DecimalNumber::Normalize() { return Finite(*this) ? BcdNormalize(this) : 0; }
// Here n goes to the routine without the extra one that DecRoundToDigits adds. It is narrowed to
// 16 bits, so a negative n would turn into a large count. A value that is not finite stays
// unchanged and gives 0.
uint16_t DecimalNumber::RoundSignificant(int n) {
  return Finite(*this) ? BcdRoundSignificant(this, static_cast<uint16_t>(n)) : 0;
}
bool DecimalNumber::IsNegative() const {
  if (Finite(*this)) return Negative(*this);
  return BcdClassify(this) == kDecimalMinusInfinity;
}
// Infinities are not special in this sense; only undefined, error and similar values are.
bool DecimalNumber::IsSpecial() const { return !Finite(*this) && !Infinite(*this); }
bool DecimalNumber::IsInfinite() const { return Infinite(*this); }
uint16_t DecimalNumber::ErrorCode() const { return BcdGetError(this); }
// The limit is 10^7 and applies to the magnitude: -9999999 is below it, 10000000 is not.
bool DecimalNumber::IsBelowLimit() const { return Finite(*this) && Below(*this, kLimit); }

bool DecIsNearZero(const DecimalNumber& a) { return Finite(a) && Below(a, kTolerance); }
// Every tag other than finite and infinity is reported as 5. DecClassifyDirect tells them apart,
// with 1, 5 and 240, and gives 0 for a tag it does not know.
uint16_t DecClassifyQuick(const DecimalNumber& a) {
  if (Finite(a)) return 4;
  if (Infinite(a)) return Word(&a) > kNegativeBit ? 3 : 2;
  return 5;
}
uint16_t DecClassifyDirect(const DecimalNumber& a) {
  switch (Tag(&a)) {
    case kTagFinite: return 4;
    case kTagInfinity: return Word(&a) > kNegativeBit ? 3 : 2;
    case kTagUndefined: return 5;
    case kTagFalse: return 1;
    case kTagError: return 240;
    default: return 0;
  }
}
int DecSignAsInt(const DecimalNumber& a) {
  DecimalNumber copy = a;
  const BcdCompareResult s = BcdSign(&copy);
  // Answers 1 and 2 become 0 and -1; every other answer becomes 1.
  return s == 1 ? 0 : s == 2 ? -1 : 1;
}

int32_t DecimalNumber::ToIntSaturated() const {
  int32_t v = 0;
  if (BcdToInt(this, &v) == 0) return v;
  // A failed conversion is settled by one comparison with the upper limit. The low end is
  // -2147483647, one above the smallest 32-bit integer, so the result can be negated without
  // overflow.
  return *this < DecimalNumber(2147483647) ? static_cast<int32_t>(0x80000001u) : 0x7FFFFFFF;
}
int16_t DecimalNumber::ToShortSaturated() const {
  DecimalNumber copy = *this;
  BcdNormalize(&copy);
  int16_t v = 0;
  if (BcdToShort(&copy, &v) == 0) return v;
  // Unlike the 32-bit version, the low end here is the true minimum, -32768.
  return *this < DecimalNumber(32767) ? int16_t{-32768} : int16_t{32767};
}
// A finite value outside the 32-bit range saturates as ToIntSaturated does.
int32_t DecToInt(const DecimalNumber& a) { return Finite(a) ? a.ToIntSaturated() : 0; }

// A null pointer is stored as it is and means that no evaluator is installed.
void DecSetTextEvaluator(DecTextEvaluator evaluator) { g_evaluator = evaluator; }
DecTextEvaluator DecGetTextEvaluator() { return g_evaluator; }
// Null brings back the default, so the stored formatter can be called without a null check.
void DecSetDisplayFormatter(DecDisplayFormatter formatter) { g_display = formatter ? formatter : DefaultDisplay; }
DecDisplayFormatter DecGetDisplayFormatter() { return g_display; }
