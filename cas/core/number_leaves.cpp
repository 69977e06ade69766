// Checked decimal operations over the decimal layer, and the infinity leaves.
#include "cas/core/number_leaves.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

constexpr uint16_t kBcdOverflowCode = 3;

// The code a raising operation raises for a value that is not finite. An error
// value carrying 0 must not raise 0, which a guarded entry reads as success.
int RaiseCodeOf(const DecimalNumber& x) {
  if (BcdClassify(&x) == kDecimalError) {
    const uint16_t code = BcdGetError(&x);
    if (code == 0) return kCasInternal;
    if (code == kBcdOverflowCode) return kCasOverflow;
    return code;
  }
  return kCasOverflow;
}

using Binary = uint16_t (*)(DecimalNumber*, const DecimalNumber*);

DecimalNumber Checked(Binary op, DecimalNumber a, const DecimalNumber& b, int* code) {
  op(&a, &b);
  *code = CasBcdStatus(a);
  return a;
}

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
  CasBcdCheck(x);
  int16_t value = 0;
  if (BcdToShort(&x, &value) != 0) CasThrow(kCasOverflow);
  return value;
}

int16_t CasBcdSignum(const DecimalNumber& x) {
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
  const int firstFractional = d.exponent < 0 ? 0 : d.exponent + 1;
  for (int i = firstFractional; i < 15; ++i)
    if (d.digits[i] != 0) return false;
  return true;
}

ExprNode* CasMakeInfinity() { return InfinityLeaf(0); }
ExprNode* CasMakePlusInfinity() { return InfinityLeaf(1); }
ExprNode* CasMakeMinusInfinity() { return InfinityLeaf(-1); }
