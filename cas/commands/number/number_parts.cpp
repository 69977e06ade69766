// Number parts: the remainder of two constants, the integer, greatest-integer
// and fractional parts built on it, and the part functions of values with an
// integer constant of a periodic solution family.
#include "cas/commands/number/number_parts.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/modular.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

bool IsInt(const ExprNode* n) { return n && n->op == kOpInteger; }
bool IsFraction(const ExprNode* n) { return CasNumberKind(n) == kOpFraction; }
bool IsRational(const ExprNode* n) { return IsInt(n) || IsFraction(n); }

// n/d reduced (both consumed); a big integer that overflowed gives error node 15.
ExprNode* Reduced(BigInt* n, BigInt* d) {
  if (BigIntIsSpecial(n) || BigIntIsSpecial(d)) {
    BigIntFree(n);
    BigIntFree(d);
    return CasMakeError(kCasOverflow);
  }
  return CasEvalFraction(CasFractionFromBigInts(n, d));
}

ExprNode* Negate(ExprNode* x) { return CasMul(CasMakeMinusOne(), x); }

// The numerator and denominator of a rational leaf (consumed), the integer n as n/1.
void RationalParts(ExprNode* x, BigInt** n, BigInt** d) {
  if (IsInt(x)) {
    *n = BigIntCopy(CasLeafBigInt(x));
    *d = BigIntFromByte(1);
    CasFreeTree(x);
    return;
  }
  CasSplitFraction(x, n, d);
}

// b^e mod m for b in [0, m) and e >= 1, by squaring; the break test is polled
// once per bit (at most 31 of them).
BigInt* PowerMod(BigInt* b, uint32_t e, const BigInt* m) {
  BigInt* result = BigIntFromByte(1);
  while (true) {
    CasCheckBreak();
    if (e & 1) result = CasModReduce(BigIntMul(result, BigIntCopy(b)), BigIntCopy(m));
    e >>= 1;
    if (!e) break;
    b = CasModReduce(BigIntMul(b, BigIntCopy(b)), BigIntCopy(m));
  }
  BigIntFree(b);
  return result;
}

// Both rational and non-negative, m not zero.
ExprNode* ModRationals(ExprNode* a, ExprNode* m) {
  BigInt *c, *d, *p, *q;
  RationalParts(a, &c, &d);
  RationalParts(m, &p, &q);
  // a = c/d, m = p/q: a mod m = (c·q mod d·p) / (d·q).
  BigInt* s = BigIntMul(BigIntCopy(d), BigIntCopy(p));
  BigIntFree(p);
  if (BigIntIsSpecial(s)) {
    BigIntFree(s);
    BigIntFree(c);
    BigIntFree(d);
    BigIntFree(q);
    return CasMakeError(kCasOverflow);
  }
  BigInt* cq = CasModReduce(BigIntMul(CasModReduce(c, BigIntCopy(s)), CasModReduce(BigIntCopy(q), BigIntCopy(s))),
                            s);
  return Reduced(cq, BigIntMul(d, q));
}

// b mod p for a 31-bit p > 0, from b's bytes, most significant first.
uint64_t SmallResidue(const BigInt* b, uint64_t p) {
  uint64_t r = 0;
  for (int i = b->length - 1; i >= 0; --i) r = (r * 256 + b->Mag()[i]) % p;
  return BigIntIsNegative(b) && r ? p - r : r;
}

// The power b^e of integer leaves (e positive, 32-bit) modulo a rational m.
ExprNode* ModIntegerPower(const ExprNode* base, int32_t e, ExprNode* m) {
  if (m->op == kOpInteger && BigIntCompareMagnitudeInt(CasLeafBigInt(m), 0x7FFFFFFF) != 1) {
    // A modulus of 31 bits: every product fits 62 bits.
    const uint64_t p = static_cast<uint64_t>(BigIntToInt(CasLeafBigInt(m)));
    CasFreeTree(m);
    uint64_t b = SmallResidue(CasLeafBigInt(base), p), r = 1 % p;
    for (uint32_t k = static_cast<uint32_t>(e); k && b; k >>= 1) {
      CasCheckBreak();
      if (k & 1) r = r * b % p;
      b = b * b % p;
    }
    return CasIntegerFromInt(static_cast<int32_t>(b ? r : 0));
  }
  BigInt *p, *q;
  RationalParts(m, &p, &q);
  // b^e mod p/q = (b^e·q mod p)/q, and b^e mod p by squaring.
  BigInt* r = CasModReduce(BigIntCopy(CasLeafBigInt(base)), BigIntCopy(p));
  if (BigIntCompareByte(r, 0) == 0) {
    BigIntFree(r);
    BigIntFree(p);
    BigIntFree(q);
    return CasMakeZero();
  }
  r = PowerMod(r, static_cast<uint32_t>(e), p);
  r = CasModReduce(BigIntMul(r, CasModReduce(BigIntCopy(q), BigIntCopy(p))), p);
  return Reduced(r, q);
}

// A decimal leaf (consumed) as the exact rational of its digits; rationals pass.
ExprNode* ExactOf(ExprNode* x) {
  if (x->op != kOpDecimal) return x;
  ExprNode* exact = CasDecimalExact(CasLeafDecimal(x));
  CasFreeTree(x);
  return exact;
}

// Whether a/m approximates to a real number (nothing consumed).
bool QuotientApproximates(const ExprNode* a, const ExprNode* m) {
  ExprNode* q = CasApprox(CasDiv(CasCopyTree(a), CasCopyTree(m)));
  const int kind = CasNumberKind(q);
  CasFreeTree(q);
  return kind == kOpInteger || kind == kOpDecimal || kind == kOpFraction || kind == kOpComplex;
}

const DecimalNumber kQuotientLimit = DecimalNumber(10000000) * DecimalNumber(1000000);

// a - m·floor(a/m) with the quotient from the approximation, rounded to 11
// significant digits so that a quotient that is an integer up to the
// approximation's last digits counts as that integer.
ExprNode* ModNumeric(ExprNode* a, ExprNode* m) {
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      ExprNode* one = CasMakeOne();
      const bool above = CasCompareNumeric(a, one) == 1;
      CasFreeTree(one);
      if (!above) break;
    }
    ExprNode* q = CasApprox(CasDiv(CasCopyTree(a), CasCopyTree(m)));
    const int kind = CasNumberKind(q);
    if (kind != kOpInteger && kind != kOpDecimal && kind != kOpFraction) return CasErrorFree3(a, m, q, kCasOverflow);
    int code = 0;
    DecimalNumber v = CasNumberToDecimalValue(q, &code);
    CasFreeTree(q);
    if (code) return CasErrorFree2(a, m, kCasOverflow);
    // Beyond 10^13 the quotient's digits no longer fix its integer part.
    if (!CasBcdLess(CasBcdAbsChecked(v), kQuotientLimit)) return CasErrorFree2(a, m, kCasOverflow);
    v.RoundTo(11);
    ExprNode* floor = CasIntegerFromDecimal(CasBcdFloor(v));
    if (!IsInt(floor)) return CasErrorFree3(a, m, floor, kCasOverflow);
    a = CasSub(a, CasMul(CasCopyTree(m), floor));
    if (CasIsErrorNode(a)) {
      CasFreeTree(m);
      return a;
    }
  }
  // The rounded quotient may overshoot by one: a slightly negative
  // remainder gets m back once; a remainder still outside [0, m) is not one.
  ExprNode* zero = CasMakeZero();
  if (CasCompareNumeric(a, zero) == 2) a = CasAdd(a, CasCopyTree(m));
  const bool inRange = CasCompareNumeric(a, zero) != 2 && CasCompareNumeric(a, m) == 2;
  CasFreeTree(zero);
  if (!inRange && !CasIsErrorNode(a)) return CasErrorFree2(a, m, kCasOverflow);
  CasFreeTree(m);
  return a;
}

// Steps for a and m both non-negative and not zero.
ExprNode* ModNonNegative(ExprNode* a, ExprNode* m) {
  CasDepthGuard guard;
  CasCheckBreak();
  if (IsRational(a) && IsRational(m)) return ModRationals(a, m);
  if ((a->op == kOpDecimal || IsRational(a)) && (m->op == kOpDecimal || IsRational(m))) {
    // Decimals by their exact digits, so that large integral decimals and
    // short fractions keep every digit; the remainder is a decimal again.
    ExprNode* r = ModRationals(ExactOf(a), ExactOf(m));
    return CasIsErrorNode(r) ? r : CasExactToDecimalLeaf(r);
  }
  if ((a->op == kOpProduct || a->op == kOpSum) && !QuotientApproximates(a, m)) {
    // Too large to approximate: the remainders of the factors (terms) are
    // combined and reduced again.
    const bool product = a->op == kOpProduct;
    ExprNode* acc = product ? CasMakeOne() : CasMakeZero();
    for (int k = 0; k < a->argc; ++k) {
      ExprNode* r = CasModConstant(CasCopyTree(CasGetArg(a, k)), CasCopyTree(m));
      if (CasIsErrorNode(r)) {
        CasFreeTree(acc);
        CasFreeTree(a);
        CasFreeTree(m);
        return r;
      }
      acc = product ? CasMul(acc, r) : CasAdd(acc, r);
    }
    CasFreeTree(a);
    return CasModConstant(acc, m);
  }
  if (a->op == kOpPower && a->argc == 2 && IsInt(CasGetArg(a, 0)) && IsInt(CasGetArg(a, 1)) && IsRational(m)) {
    const int32_t e = CasToInt32(CasGetArg(a, 1));
    if (e > 0) {
      ExprNode* r = ModIntegerPower(CasGetArg(a, 0), e, m);
      CasFreeTree(a);
      return r;
    }
  }
  return ModNumeric(a, m);
}

// The part functions' common start: a value holding constn passes through
// (*done set) as itself or 0, or fails with 18.
ExprNode* ConstnPart(ExprNode* x, bool zero, bool* done) {
  *done = CasContainsOp(x, kOpConstN);
  if (!*done) return x;
  if (!CasCheckConstnExpr(x)) return CasErrorFree1(x, kCasNoSolution);
  if (!zero) return x;
  CasFreeTree(x);
  return CasMakeZero();
}

// x - r, where r is the remainder the part functions take (an error r is the result).
ExprNode* MinusRemainder(ExprNode* x, ExprNode* r) {
  if (CasIsErrorNode(r)) {
    CasFreeTree(x);
    return r;
  }
  return CasSub(x, r);
}

// CasSignOf's answer (1 positive, 2 negative, 0 zero), read off rational
// leaves and integer powers without approximating them.
int QuickSign(const ExprNode* t) {
  if (IsRational(t)) {
    const int s = CasNumberSign(t);
    return s > 0 ? 1 : s < 0 ? 2 : 0;
  }
  if (t->op == kOpPower && t->argc == 2 && IsInt(CasGetArg(t, 0)) && IsInt(CasGetArg(t, 1))) {
    const ExprNode* b = CasGetArg(t, 0);
    const int s = CasNumberSign(b);
    if (s == 0) return CasSignOf(t);
    return s > 0 || !BigIntTestBit(CasLeafBigInt(CasGetArg(t, 1)), 0) ? 1 : 2;
  }
  return CasSignOf(t);
}

ExprNode* UnitOfSign(const ExprNode* x) { return CasSignOf(x) == 2 ? CasMakeMinusOne() : CasMakeOne(); }

}  // namespace

int32_t CasToInt32(const ExprNode* n) {
  if (n && n->op == kOpInteger) {
    const BigInt* big = CasLeafBigInt(n);
    if (BigIntIsSpecial(big) || BigIntCompareMagnitudeInt(big, 0x7FFFFFFF) == 1) CasThrow(kCasOverflow);
    return BigIntToInt(big);
  }
  if (n && n->op == kOpDecimal) {
    BigInt* big = BigIntFromDecimal(CasLeafDecimal(n));
    const bool fits = !BigIntIsSpecial(big) && BigIntCompareMagnitudeInt(big, 0x7FFFFFFF) != 1;
    const int32_t value = fits ? BigIntToInt(big) : 0;
    BigIntFree(big);
    if (!fits) CasThrow(kCasOverflow);
    return value;
  }
  CasThrow(kCasOverflow);
  return 0;  // only with no catch level open
}

ExprNode* CasModConstant(ExprNode* a, ExprNode* m) {
  CasDepthGuard guard;
  if (!CasIsConstantExpr(a) || !CasIsConstantExpr(m)) {
    if (CasIsErrorNode(a)) {
      CasFreeTree(m);
      return a;
    }
    if (CasIsErrorNode(m)) {
      CasFreeTree(a);
      return m;
    }
    return CasErrorFree2(a, m, kCasUndefined);
  }
  const int signA = QuickSign(a);
  const int signM = QuickSign(m);
  if (signA == 0 || signM == 0) {
    CasFreeTree(m);
    return a;
  }
  // The result takes the sign of m.
  if (signM == 2 && signA == 2) return Negate(CasModConstant(Negate(a), Negate(m)));
  if (signM == 2) {
    ExprNode* r = CasModConstant(a, Negate(CasCopyTree(m)));
    if (CasIsErrorNode(r) || CasSignOf(r) == 0) {
      CasFreeTree(m);
      return r;
    }
    return CasAdd(r, m);
  }
  if (signA == 2) {
    ExprNode* r = CasModConstant(Negate(a), CasCopyTree(m));
    if (CasIsErrorNode(r) || CasSignOf(r) == 0) {
      CasFreeTree(m);
      return r;
    }
    return CasSub(m, r);
  }
  return ModNonNegative(a, m);
}

ExprNode* CasIntPart(ExprNode* x) {
  bool done = false;
  x = ConstnPart(x, false, &done);
  if (done) return x;
  ExprNode* s = UnitOfSign(x);
  return MinusRemainder(x, CasModConstant(CasCopyTree(x), s));
}

ExprNode* CasFloorPart(ExprNode* x) {
  bool done = false;
  x = ConstnPart(x, false, &done);
  if (done) return x;
  return MinusRemainder(x, CasModConstant(CasCopyTree(x), CasMakeOne()));
}

ExprNode* CasFracPart(ExprNode* x) {
  bool done = false;
  x = ConstnPart(x, true, &done);
  if (done) return x;
  ExprNode* s = UnitOfSign(x);
  return CasModConstant(x, s);
}

bool CasCheckConstnExpr(const ExprNode* t) {
  CasDepthGuard guard;
  if (!t) return false;
  switch (t->op) {
    case kOpInteger:
    case kOpConstN:
      return true;
    case kOpSum:
    case kOpProduct:
      for (int k = 0; k < t->argc; ++k) {
        const ExprNode* a = CasGetArg(t, k);
        if (!IsInt(a) && a->op != kOpConstN && !CasCheckConstnExpr(a)) return false;
      }
      return t->argc > 0;
    case kOpPower: {
      const ExprNode* e = CasGetArg(t, 1);
      return t->argc == 2 && CasGetArg(t, 0)->op == kOpConstN && IsInt(e) && CasNumberSign(e) > 0;
    }
    default:
      return false;
  }
}
