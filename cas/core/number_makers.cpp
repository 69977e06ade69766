// Ready-made number leaves and the predicates over number leaves.
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

// Builds the ready-made number leaves and answers questions about existing ones. Each maker
// returns a new node, with the exact values built on 16-bit integers and the decimal ones on
// DecimalNumber. The predicates look at a node's op first and read its payload or arguments only
// when that fits, then compare by value through IntegerEquals, DecimalEquals or RealSign. They
// give no match for a null node, except that the calculus tests answer true for one.
// CasSnapDecimalOne is the one predicate that may change its node.
ExprNode* Int(int16_t v) { return CasIntegerFromShort(v); }

ExprNode* Evaluated(ExprNode* n) {
  n->flags |= kNodeEvaluated | kNodeNumeric;
  return n;
}

bool IsDecimal(const ExprNode* n) { return n && n->op == kOpDecimal; }
bool IsInteger(const ExprNode* n) { return n && n->op == kOpInteger; }

bool DecimalEquals(const ExprNode* n, int16_t v) {
  if (!IsDecimal(n)) return false;
  DecimalNumber d;
  BcdFromShort(v, &d);
  return CasBcdEqual(CasLeafDecimal(n), d);
}

bool IntegerEquals(const ExprNode* n, int16_t v) { return IsInteger(n) && BigIntCompareShort(CasLeafBigInt(n), v) == 0; }

// A fraction node of two integer leaves a/b, by value.
bool IsFractionOf(const ExprNode* n, int16_t a, int16_t b) {
  // Both parts must match as they stand, so an unreduced 2/4 is not recognised as 1/2.
  return n && n->op == kOpFraction && n->argc == 2 && IntegerEquals(CasGetArg(n, 0), a) &&
         IntegerEquals(CasGetArg(n, 1), b);
}

// A real number leaf's sign, or 2 for anything else.
int RealSign(const ExprNode* n) {
  if (IsInteger(n)) {
    const BigInt* b = CasLeafBigInt(n);
    if (BigIntCompareSmall(b, 0) == 0) return 0;
    return BigIntIsNegative(b) ? -1 : 1;
  }
  if (IsDecimal(n)) {
    const DecimalNumber d = CasLeafDecimal(n);
    // Infinities, undefined and error values have no usable sign here and count as not real.
    if (BcdClassify(&d) != kDecimalFinite) return 2;
    DecimalNumber s = d;
    const BcdCompareResult r = BcdSign(&s);
    // BcdSign answers with comparison codes: 1 for zero, 2 for negative, 4 for positive.
    return r == 1 ? 0 : r == 2 ? -1 : r == 4 ? 1 : 2;
  }
  // The numerator alone decides, which relies on the denominator being positive, as
  // CasMakeFraction leaves it.
  if (n && n->op == kOpFraction && n->argc == 2) return RealSign(CasGetArg(n, 0));
  return 2;
}

// Returns 2 for anything that is not an infinity node with one argument, so the tests against 0, 1
// and -1 below all fail for it.
int InfinitySign(const ExprNode* n) {
  if (!n || n->op != kOpInfinity || n->argc != 1) return 2;
  return RealSign(CasFirst(n));
}

bool IsZeroLeaf(const ExprNode* n) { return IntegerEquals(n, 0) || DecimalEquals(n, 0); }

}  // namespace

ExprNode* CasMakeZero() { return Int(0); }
ExprNode* CasMakeOne() { return Int(1); }
ExprNode* CasMakeMinusOne() { return Int(-1); }
ExprNode* CasMakeTwo() { return Int(2); }
ExprNode* CasMakeThree() { return Int(3); }
ExprNode* CasMakeFive() { return Int(5); }
ExprNode* CasMakeMinusTwo() { return Int(-2); }
ExprNode* CasMakeTen() { return Int(10); }
ExprNode* CasMake180() { return Int(180); }
ExprNode* CasMakeDecimalZero() {
  DecimalNumber d;
  BcdSetZero(&d);
  return CasDecimalLeaf(d);
}
ExprNode* CasMakeDecimalTiny() {
  DecimalNumber d = CasDecimalOne();
  // Moves the exponent of 1 down by six places, giving 1E-6.
  BcdScale10(&d, -6);
  return CasDecimalLeaf(d);
}

ExprNode* CasMakeFraction(int16_t a, int16_t b) {
  // Widened to 32 bits because negating -32768 does not fit in 16. With a = 3 and b = -6 the
  // result is -3/6, not reduced.
  int32_t n = a, d = b;
  if (d < 0) n = -n, d = -d;
  // Zero denominators are settled before zero numerators; in the other order 0/0 would come out as
  // 0 instead of an error node.
  if (d == 0) return n == 0 ? CasMakeError(kCasUndefined) : CasMakeInfinity();
  if (d == 1 || n == 0) return CasIntegerFromInt(n);
  return Evaluated(CasMakeBinaryNumeric(kOpFraction, CasIntegerFromInt(n), CasIntegerFromInt(d)));
}

ExprNode* CasMakeHalf() { return Evaluated(CasMakeBinaryNumeric(kOpFraction, Int(1), Int(2))); }
ExprNode* CasMakeMinusHalf() { return Evaluated(CasMakeBinaryNumeric(kOpFraction, Int(-1), Int(2))); }
ExprNode* CasMakeI() { return Evaluated(CasMakeBinaryNumeric(kOpComplex, Int(0), Int(1))); }
ExprNode* CasMakeMinusI() { return Evaluated(CasMakeBinaryNumeric(kOpComplex, Int(0), Int(-1))); }
// The node carries its decimal value as its argument, so the symbol and its approximation travel
// together.
ExprNode* CasMakePi() { return Evaluated(CasMakeUnaryNumeric(kOpPi, CasDecimalLeaf(CasDecimalPi()))); }
ExprNode* CasMakeE() { return Evaluated(CasMakeUnaryNumeric(kOpE, CasDecimalLeaf(CasDecimalE()))); }
// These products are built numeric but, unlike the leaves above, are not marked evaluated here.
ExprNode* CasMakeHalfPi() { return CasMakeBinaryNumeric(kOpProduct, CasMakeHalf(), CasMakePi()); }
ExprNode* CasMakeTwoPi() { return CasMakeBinaryNumeric(kOpProduct, CasMakeTwo(), CasMakePi()); }
ExprNode* CasMakeIPi() { return CasMakeBinaryNumeric(kOpProduct, CasMakeI(), CasMakePi()); }
ExprNode* CasMakeNegWrap(ExprNode* t) { return CasMakeUnary(kOpNegate, t); }

ExprNode* CasMakeQuotient(ExprNode* a, ExprNode* b) {
  // Sign, zero denominator and common factors are left alone, unlike in CasMakeFraction, and the
  // node is not marked evaluated. The result may therefore still need evaluating.
  if (IsInteger(a) && IsInteger(b)) return CasMakeBinaryNumeric(kOpFraction, a, b);
  return CasMakeBinary(kOpDivide, a, b);
}

bool CasIsZero(const ExprNode* n) { return IsZeroLeaf(n); }
bool CasIsOne(const ExprNode* n) { return IntegerEquals(n, 1) || DecimalEquals(n, 1); }
bool CasIsMinusOne(const ExprNode* n) { return IntegerEquals(n, -1) || DecimalEquals(n, -1); }

// Accepts a decimal equal to 0.5 or the exact fraction 1/2.
bool CasIsHalf(const ExprNode* n) {
  if (IsDecimal(n)) {
    DecimalNumber half;
    BcdSetHalf(&half);
    return CasBcdEqual(CasLeafDecimal(n), half);
  }
  return IsFractionOf(n, 1, 2);
}

bool CasIsMinusHalf(const ExprNode* n) {
  if (IsDecimal(n)) {
    DecimalNumber half;
    BcdSetHalf(&half);
    BcdNegate(&half);
    return CasBcdEqual(CasLeafDecimal(n), half);
  }
  return IsFractionOf(n, -1, 2);
}

bool CasIsIntegerK(const ExprNode* n, uint8_t k) { return IntegerEquals(n, k); }
// k goes up to 255, so its negation always fits in 16 bits.
bool CasIsNegIntegerK(const ExprNode* n, uint8_t k) { return IntegerEquals(n, static_cast<int16_t>(-k)); }
bool CasIsDecimalOne(const ExprNode* n) { return DecimalEquals(n, 1); }
bool CasIsDecimalZero(const ExprNode* n) { return DecimalEquals(n, 0); }

bool CasSnapDecimalOne(ExprNode* n) {
  if (!IsDecimal(n)) return false;
  DecimalNumber d = CasLeafDecimal(n);
  if (!CasBcdSnapToOne(&d)) return false;
  // Writes the 12 bytes of the decimal back into the leaf itself, so whoever holds this node sees
  // an exact 1 afterwards. Nothing is written when the value does not snap.
  for (int i = 0; i < 12; ++i) n->payload[i] = d.bytes[i];
  return true;
}

bool CasIsPureImaginary(const ExprNode* n) {
  // The real part may be a zero of any real kind. The imaginary part has to be a real number leaf:
  // RealSign gives 2 for a symbolic or non-finite one, which is turned down.
  return n && n->op == kOpComplex && n->argc == 2 && RealSign(CasGetArg(n, 0)) == 0 &&
         !IsZeroLeaf(CasGetArg(n, 1)) && RealSign(CasGetArg(n, 1)) != 2;
}

bool CasIsImaginaryUnit(const ExprNode* n) {
  // Matches exact integers 0 and 1 only; a complex number with decimal parts 0 and 1 is not taken
  // for the unit.
  return n && n->op == kOpComplex && n->argc == 2 && IntegerEquals(CasGetArg(n, 0), 0) &&
         IntegerEquals(CasGetArg(n, 1), 1);
}

bool CasIsUnsignedInfinity(const ExprNode* n) { return InfinitySign(n) == 0; }
bool CasIsPlusInfinity(const ExprNode* n) { return InfinitySign(n) == 1; }
bool CasIsMinusInfinity(const ExprNode* n) { return InfinitySign(n) == -1; }
bool CasIsSignedInfinity(const ExprNode* n) {
  const int s = InfinitySign(n);
  return s == 1 || s == -1;
}

bool CasIsCalculusOp(const ExprNode* n) {
  // No node counts as a match, so CasHasCalculus also answers true for null without starting a
  // search.
  if (!n) return true;
  switch (n->op) {
    case 34: case 35: case 36: case 37: case 39: case 40: case 67: case 79:
    case 89: case 90: case 91: case 92: case 115: case 119: case 196: case 204: case 205: case 255:
      return true;
    default:
      return false;
  }
}

bool CasHasCalculusArg(const ExprNode* n) {
  return CasFindBelow(n, [](const ExprNode* m) { return CasIsCalculusOp(m); });
}

// Tests the node itself first and searches its arguments only if that fails.
bool CasHasCalculus(const ExprNode* n) { return CasIsCalculusOp(n) || CasHasCalculusArg(n); }

bool CasArgsContainInfinity(const ExprNode* n) {
  return CasFindBelow(n, [](const ExprNode* m) { return m->op == kOpInfinity; });
}

bool CasHasUndefined(const ExprNode* n) {
  return CasFindNode(n, [](const ExprNode* m) {
    // Only the infinity without a sign counts as undefined; plus and minus infinity do not.
    return m->op == kOpUndefinedName || m->op == kOpError || CasIsUnsignedInfinity(m);
  });
}

// Compares by value: the magnitude order reversed for two negatives, and a
// negative below a positive (the magnitude alone orders neither).
int CasCompareIntegerSmall(const ExprNode* n, int8_t k) {
  if (!n) return -1;
  if (!IsInteger(n)) return 1;
  const int r = BigIntCompareShort(CasLeafBigInt(n), k);
  // Maps the comparison to 0, 1 or -1, any answer other than 0 and 1 meaning below. For n = -5 and
  // k = -3 the result is -1. A null node also gives -1 and a non-integer 1, so only 0 tells for
  // certain that n is an integer leaf.
  return r == 0 ? 0 : r == 1 ? 1 : -1;
}
