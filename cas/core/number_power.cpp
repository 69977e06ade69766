// Powers of number leaves by the kinds of base and exponent, with the roots of
// -1 and of unity in closed form.
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_arith_internal.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "numtext/decimal_arith.h"

namespace {

constexpr int kOpSin = 21;
constexpr int kOpCos = 22;

// Length counts magnitude bytes, so zero is a single byte holding 0. The sign is not looked at
// here.
bool IsZeroBig(const BigInt* a) { return a->length == 1 && a->Mag()[0] == 0; }
// The sign test matters: CasPowIntegerFraction returns a base of 1 unchanged, which would be wrong
// for -1.
bool IsOneBig(const BigInt* a) { return !BigIntIsNegative(a) && a->length == 1 && a->Mag()[0] == 1; }
bool IsRealKind(int kind) { return kind == kOpInteger || kind == kOpFraction || kind == kOpDecimal; }

// Sets the flag and hands back the same node, so it can wrap a constructor call in place. Null
// passes through, and nodes with op up to kOpString are left unmarked.
ExprNode* Numeric(ExprNode* n) {
  if (n && n->op > kOpString) n->flags |= kNodeNumeric;
  return n;
}

// A positive integer among the primes of the table (below 32768).
bool IsTablePrime(const BigInt* n) {
  // Two magnitude bytes reach at most 65535, so the narrowing to uint16_t below loses nothing.
  if (BigIntIsNegative(n) || n->length > 2) return false;
  const int v = BigIntToInt(n);
  return std::binary_search(CasPrimeTable.begin(), CasPrimeTable.end(), static_cast<uint16_t>(v));
}

// a · b with the ones left out; numbers folded, anything else the product.
ExprNode* Times(ExprNode* a, ExprNode* b) {
  // Errors are merged first, so that an error operand is never dropped or multiplied.
  if (CasIsErrorNode(a) || CasIsErrorNode(b)) return CasMergeErrors(a, b);
  // The op test limits the shortcut to the exact integer 1. A decimal 1 still goes through the
  // multiplication below.
  if (CasIsOne(a) && a->op == kOpInteger) {
    CasFreeTree(a);
    return b;
  }
  if (CasIsOne(b) && b->op == kOpInteger) {
    CasFreeTree(b);
    return a;
  }
  if (CasNumberKind(a) && CasNumberKind(b)) return CasMulNumbers(a, b);
  return Numeric(CasMul(a, b));
}

ExprNode* SmallInt(int32_t v) { return CasIntegerFromInt(v); }

// The decimal value of a real number leaf (not consumed); error 15 when it has none.
bool DecimalOf(const ExprNode* n, DecimalNumber* out) {
  int code = 0;
  *out = CasNumberToDecimalValue(n, &code);
  return code == 0;
}

// Both operands in decimals through CasPowDecimalReal (both consumed).
ExprNode* DecimalPowerOf(ExprNode* base, ExprNode* exponent) {
  DecimalNumber b, e;
  // If the base fails, && skips the exponent and e stays unset, which is harmless because e is
  // read only when ok is true. Both trees are freed either way, and either failure becomes
  // kCasOverflow.
  const bool ok = DecimalOf(base, &b) && DecimalOf(exponent, &e);
  CasFreeTree(base);
  CasFreeTree(exponent);
  return ok ? CasPowDecimalReal(b, e) : CasMakeError(kCasOverflow);
}

// Exponents 0 and 1 stay exact even in application evaluation, where the other integer powers of
// integers and fractions go to decimals.
bool IsSmallExponent(const ExprNode* k) {
  return k->op == kOpInteger && (CasIsZero(k) || CasIsOne(k));
}

// e^(i theta) = cos theta + i sin theta in decimals, times r.
ExprNode* TimesUnitCircle(const DecimalNumber& r, const DecimalNumber& theta) {
  // The status is tested after each step, so the first failing operation decides the error node
  // returned.
  int code = 0;
  const DecimalNumber c = CasBcdCosChecked(theta, &code);
  if (code != 0) return CasMakeError(code);
  const DecimalNumber s = CasBcdSinChecked(theta, &code);
  if (code != 0) return CasMakeError(code);
  const DecimalNumber re = CasBcdMulChecked(r, c, &code);
  if (code != 0) return CasMakeError(code);
  const DecimalNumber im = CasBcdMulChecked(r, s, &code);
  if (code != 0) return CasMakeError(code);
  return CasComplexResult(CasDecimalLeaf(re), CasDecimalLeaf(im));
}

// r · e^(i pi y) for the power of a negative decimal base.
ExprNode* TimesMinusOneToThe(const DecimalNumber& r, const DecimalNumber& y) {
  // The angle is pi·y in radians. For (-8.)^(1/3), r is about 2 and theta about pi/3, which gives
  // about 1 + 1.732i.
  int code = 0;
  const DecimalNumber theta = CasBcdMulChecked(CasDecimalPi(), y, &code);
  if (code != 0) return CasMakeError(code);
  return TimesUnitCircle(r, theta);
}

// Parity test for a decimal already known to be an integer: 4 halves to 2 and is even, 3 halves to
// 1.5 and is odd. A failed division counts as not even.
bool HalfIsInteger(const DecimalNumber& e) {
  int code = 0;
  const DecimalNumber half = CasBcdDivChecked(e, CasDecimalTwo(), &code);
  return code == 0 && CasBcdIsInteger(half);
}

// Picks the routine by the kind of the base. The exponent may also be a decimal leaf;
// CasPowNumbers has then already turned the base into a decimal, so the decimal case takes it.
ExprNode* PowFractionExponent(ExprNode* base, ExprNode* e) {
  switch (base->op) {
    case kOpInteger:
      return CasPowIntegerFraction(base, e);
    case kOpFraction:
      return CasPowFractionFraction(base, e);
    case kOpDecimal: {
      DecimalNumber b, x;
      const bool ok = DecimalOf(base, &b) && DecimalOf(e, &x);
      CasFreeTree(base);
      CasFreeTree(e);
      return ok ? CasPowDecimalDecimal(b, x) : CasMakeError(kCasOverflow);
    }
    default:
      return CasPowComplexFraction(base, e);
  }
}

}  // namespace

// Entry point for powers of two number leaves; the caller gives up both trees. A negative answer
// from CasPrepareOperands means done already holds the result, and 0 means the pair goes to the
// general CasPow. Otherwise the kind of the exponent picks the rule first, then the kind of the
// base.
ExprNode* CasPowNumbers(ExprNode* base, ExprNode* exponent) {
  ExprNode* done;
  const int ready = CasPrepareOperands(&base, &exponent, &done);
  if (ready < 0) return done;
  if (ready == 0) return CasPow(base, exponent);
  switch (exponent->op) {
    case kOpInteger:
      if (base->op == kOpInteger) return CasPowIntegerInteger(base, exponent);
      if (base->op == kOpFraction) return CasPowFractionInteger(base, exponent);
      return CasPowByIntegerSquaring(base, exponent);
    case kOpFraction: {
      // Without non-real results, a negative base under an odd root takes the real root.
      const BigInt* p = CasLeafBigInt(CasGetArg(exponent, 0));
      const BigInt* q = CasLeafBigInt(CasGetArg(exponent, 1));
      // Bit 0 of q tells an odd root. (-8)^(1/3) becomes 8^(1/3) = 2 and is negated to -2, while
      // (-8)^(2/3) has an even p and stays 4. p and q point into the exponent, so negate must be
      // read before the call below consumes it.
      if (!CasGetComplexAllowed() && IsRealKind(base->op) && CasNumberSign(base) < 0 && BigIntTestBit(q, 0)) {
        const bool negate = BigIntTestBit(p, 0);
        ExprNode* r = PowFractionExponent(CasNegateNumber(base), exponent);
        return negate ? CasNegateNumber(r) : r;
      }
      return PowFractionExponent(base, exponent);
    }
    case kOpDecimal:
      if (base->op == kOpComplex) return CasPowComplexGeneral(base, exponent);
      // A decimal exponent makes the whole power approximate, so an exact base is converted first.
      base = CasExactToDecimalLeaf(base);
      if (CasIsErrorNode(base)) {
        CasFreeTree(exponent);
        return base;
      }
      return PowFractionExponent(base, exponent);
    default:  // a complex exponent
      // One decimal among these is enough to compute numerically. Otherwise the power is kept as
      // an exact node.
      if (base->op == kOpDecimal || CasGetArg(exponent, 0)->op == kOpDecimal)
        return CasPowComplexGeneral(base, exponent);
      return CasMakePowerNode(base, exponent);
  }
}

// Non-negative exponents of one byte (0 to 255) go to CasPowIntegerByte. The others raise n to |k|
// and take the reciprocal for a negative k: 2^(-3) gives 8, then 1/8.
ExprNode* CasPowIntegerInteger(ExprNode* n, ExprNode* k) {
  if (CasInAppEval() && !IsSmallExponent(k)) return DecimalPowerOf(n, k);
  const BigInt* kb = CasLeafBigInt(k);
  if (!BigIntIsNegative(kb) && kb->length == 1) {
    // Copied out first, because kb points into k, which is freed next.
    const uint8_t small = kb->Mag()[0];
    CasFreeTree(k);
    return CasPowIntegerByte(n, small);
  }
  const bool negative = BigIntIsNegative(kb);
  BigInt* power = BigIntPow(BigIntCopy(CasLeafBigInt(n)), BigIntClearSign(BigIntCopy(kb)));
  // BigIntPow was given copies, so n and k are still whole for the decimal retry. k keeps its sign
  // there, so no reciprocal is needed on that path.
  if (BigIntIsSpecial(power)) {
    BigIntFree(power);
    return DecimalPowerOf(n, k);
  }
  CasFreeTree(n);
  CasFreeTree(k);
  ExprNode* r = CasIntegerFromBigInt(power);
  return negative ? CasReciprocalNumber(r) : r;
}

// Consumes n. An exponent of 0 gives 1 without looking at n, so a base of 0 gives 1 as well.
ExprNode* CasPowIntegerByte(ExprNode* n, uint8_t k) {
  if (k == 0) {
    CasFreeTree(n);
    return CasMakeOne();
  }
  if (k == 1) return n;
  BigInt* power = BigIntPowByte(BigIntCopy(CasLeafBigInt(n)), k);
  if (BigIntIsSpecial(power)) {
    BigIntFree(power);
    // The caller has already freed its exponent leaf, so a new one is built from the byte.
    return DecimalPowerOf(n, SmallInt(k));
  }
  CasFreeTree(n);
  return CasIntegerFromBigInt(power);
}

// Square and multiply from the top bit down, for decimal and complex bases. With k = 5, binary
// 101, the result starts as b, is squared to b^2 for the 0 bit, then squared and multiplied to b^5
// for the last bit. The sign of k is handled after the loop.
ExprNode* CasPowByIntegerSquaring(ExprNode* base, ExprNode* k) {
  const BigInt* kb = CasLeafBigInt(k);
  // Zero has no set bit to start from; without this exit the loop setup below would return the
  // base itself.
  if (IsZeroBig(kb)) {
    CasFreeTree(base);
    CasFreeTree(k);
    return CasMakeOne();
  }
  int bit = kb->length * 8 - 1;
  while (bit > 0 && !BigIntTestBit(kb, bit)) --bit;
  // The copy of the base accounts for the highest set bit, so the loop starts one bit below it.
  ExprNode* result = CasCopyTree(base);
  for (--bit; bit >= 0 && !CasIsErrorNode(result); --bit) {
    result = CasMulNumbers(result, CasCopyTree(result));
    if (BigIntTestBit(kb, bit)) result = CasMulNumbers(result, CasCopyTree(base));
  }
  // For a positive exponent an error from the loop is returned as it is. Only negative exponents
  // get a second attempt, which is why base and k are kept until here.
  if (!BigIntIsNegative(kb)) {
    CasFreeTree(base);
    CasFreeTree(k);
    return result;
  }
  result = CasReciprocalNumber(result);
  if (!CasIsErrorNode(result)) {
    CasFreeTree(base);
    CasFreeTree(k);
    return result;
  }
  // A negative power that failed on the way is tried as a general power.
  CasFreeTree(result);
  if (base->op == kOpComplex) return CasPowComplexGeneral(base, k);
  return DecimalPowerOf(base, k);
}

// Numerator and denominator are raised to |k| separately, and a negative k swaps them: (2/3)^(-2)
// computes 4 and 9 and returns 9/4.
ExprNode* CasPowFractionInteger(ExprNode* f, ExprNode* k) {
  if (CasInAppEval() && !IsSmallExponent(k)) return DecimalPowerOf(f, k);
  const BigInt* kb = CasLeafBigInt(k);
  const bool negative = BigIntIsNegative(kb);
  BigInt* n = BigIntPow(BigIntCopy(CasLeafBigInt(CasGetArg(f, 0))), BigIntClearSign(BigIntCopy(kb)));
  BigInt* d = BigIntPow(BigIntCopy(CasLeafBigInt(CasGetArg(f, 1))), BigIntClearSign(BigIntCopy(kb)));
  // If either part is too large, both are dropped and the untouched f and k go to decimals.
  if (BigIntIsSpecial(n) || BigIntIsSpecial(d)) {
    BigIntFree(n);
    BigIntFree(d);
    return DecimalPowerOf(f, k);
  }
  CasFreeTree(f);
  CasFreeTree(k);
  return negative ? CasFractionFromBigInts(d, n) : CasFractionFromBigInts(n, d);
}

// Splits f^(k·|p|/q) into a whole power, multiplied into *outside, and a remaining root, which is
// returned; null means that no root is left. Consumes f. For 32^(1/3), f = 2 and k = 5: total 5
// gives whole 1 and rest 2, so *outside gains 2 and 4^(1/3) comes back.
ExprNode* CasExtractPerfectPowers(ExprNode* f, uint32_t k, int p, int q, BigInt** outside) {
  const uint32_t total = k * static_cast<uint32_t>(std::abs(p));
  const uint32_t whole = total / static_cast<uint32_t>(q);
  const uint32_t rest = total % static_cast<uint32_t>(q);
  // Overflow is not tested here; CasPowIntegerFraction examines *outside once all factors are
  // done.
  if (whole) {
    BigInt* power = BigIntPow(BigIntCopy(CasLeafBigInt(f)), BigIntFromInt(static_cast<int32_t>(whole)));
    *outside = BigIntMul(*outside, power);
  }
  if (!rest) {
    CasFreeTree(f);
    return nullptr;
  }
  // Reduces rest/q to lowest terms: 9^(1/4) has rest 2 and q 4, so d = 2 and the root is 3^(1/2).
  // The byte casts hold because the caller admits only a q of one byte, and rest is below q.
  const uint8_t d = CasGcdByte(static_cast<uint8_t>(rest), static_cast<uint8_t>(q));
  const int16_t root = static_cast<int16_t>(q / d);
  ExprNode* radicand = CasPowNumbers(CasCopyTree(f), SmallInt(static_cast<int32_t>(rest / d)));
  if (CasNumberKind(radicand) != kOpInteger) {
    // Too large to hold exactly: the inner power stays a node.
    CasFreeTree(radicand);
    radicand = Numeric(CasMakePowerNode(CasCopyTree(f), SmallInt(static_cast<int32_t>(rest / d))));
  }
  CasFreeTree(f);
  // The sign of p, left out of total, returns here in the exponent of the root. The caller applies
  // it to *outside by a reciprocal.
  return Numeric(CasMakePowerNode(radicand, CasMakeFraction(p < 0 ? -1 : 1, root)));
}

// Factors |n| and takes whole powers out of the root, consuming both operands. For 72^(1/2) the
// factors are 2^3 and 3^2: 2 gives 2 outside and leaves 2^(1/2), 3 gives 3 outside and leaves
// nothing, so the result is 6·2^(1/2).
ExprNode* CasPowIntegerFraction(ExprNode* n, ExprNode* e) {
  const BigInt* nb = CasLeafBigInt(n);
  const BigInt* pb = CasLeafBigInt(CasGetArg(e, 0));
  const BigInt* qb = CasLeafBigInt(CasGetArg(e, 1));
  if (IsOneBig(nb)) {
    CasFreeTree(e);
    return n;
  }
  if (IsZeroBig(nb)) {
    // 0 to a positive power is 0; to a negative one the reciprocal of 0.
    const bool negative = BigIntIsNegative(pb);
    CasFreeTree(e);
    if (!negative) return n;
    CasFreeTree(n);
    return CasMakeInfinity();
  }
  // With q = 2 in lowest terms p is odd, so p - 1 halves exactly. 3^(-1/2) has whole = -1 and
  // becomes 1/3 · 3^(1/2).
  if (BigIntIsNegative(pb) && BigIntCompareSmall(qb, 2) == 0) {
    // n^(p/2) = n^((p-1)/2) · n^(1/2): the root stays in the numerator.
    BigInt* whole = BigIntHalve(BigIntSubSmall(BigIntCopy(pb), 1));
    ExprNode* first = CasPowNumbers(CasCopyTree(n), CasIntegerFromBigInt(whole));
    CasFreeTree(e);
    return Numeric(Times(first, CasPowNumbers(n, CasMakeHalf())));
  }
  // From here p and q are plain ints of magnitude up to 255, which the byte arithmetic of
  // CasExtractPerfectPowers depends on. Larger ones leave the power as a node.
  if (pb->length != 1 || qb->length != 1) return Numeric(CasMakePowerNode(n, e));
  const int p = BigIntIsNegative(pb) ? -pb->Mag()[0] : pb->Mag()[0];
  const int q = qb->Mag()[0];
  const bool negativeBase = BigIntIsNegative(nb);
  // Only p = 1 qualifies, since 2^(3/2) still has a factor 2 to take out. A negative base is
  // excluded because it needs the factor from CasMinusOnePower.
  if (p == 1 && !negativeBase && IsTablePrime(nb)) {
    // A prime's root has nothing to take out: 2^(1/2), asked for by every square root
    // of the solver's answers, skips the factoring and the search for a shared radicand.
    CasFreeTree(e);
    return Numeric(CasMakePowerNode(n, CasMakeFraction(1, static_cast<int16_t>(q))));
  }
  ExprNode* factors = CasFactorSmallPrimes(nb);
  BigInt* outside = BigIntFromByte(1);
  // Roots of one order share one radicand (2^(1/2)·3^(1/2) is 6^(1/2)), so
  // that the product of the roots is already what the product simplifier
  // would make of it.
  std::vector<ExprNode*> roots;
  for (int i = 0; i < factors->argc; ++i) {
    const ExprNode* pair = CasGetArg(factors, i);
    const uint32_t k = static_cast<uint32_t>(BigIntToInt(CasLeafBigInt(CasGetArg(pair, 1))));
    ExprNode* root = CasExtractPerfectPowers(CasCopyTree(CasGetArg(pair, 0)), k, p, q, &outside);
    if (!root) continue;
    bool joined = false;
    for (ExprNode*& existing : roots) {
      // Roots join only under equal exponents and integer radicands. 108^(1/6) leaves 2^(1/3) and
      // 3^(1/2), which stay separate.
      if (existing->op != kOpPower || root->op != kOpPower ||
          !CasTreesEqual(CasGetArg(existing, 1), CasGetArg(root, 1)) ||
          CasNumberKind(CasGetArg(existing, 0)) != kOpInteger || CasNumberKind(CasGetArg(root, 0)) != kOpInteger)
        continue;
      ExprNode *base1, *e1, *base2, *e2;
      CasSplitBinary(existing, &base1, &e1);
      CasSplitBinary(root, &base2, &e2);
      // The exponents are equal, so e1 serves the joined root and e2 is released. existing is a
      // reference, so the assignment below replaces the entry in roots.
      CasFreeTree(e2);
      existing = Numeric(CasMakePowerNode(CasMulNumbers(base1, base2), e1));
      joined = true;
      break;
    }
    if (!joined) roots.push_back(root);
  }
  CasFreeTree(factors);
  ExprNode* radical = nullptr;
  for (ExprNode* root : roots) radical = radical ? CasMakeBinaryNumeric(kOpProduct, radical, root) : root;
  // The whole part grew too large to hold exactly. n and e have not been consumed yet, so the
  // original power is returned unevaluated.
  if (BigIntIsSpecial(outside)) {
    BigIntFree(outside);
    CasFreeTree(radical);
    return Numeric(CasMakePowerNode(n, e));
  }
  CasFreeTree(n);
  CasFreeTree(e);
  ExprNode* out = CasIntegerFromBigInt(outside);
  // The whole powers were collected for |p|: 8^(-2/3) has 4 outside, which becomes 1/4 here. The
  // roots already carry their negative exponent.
  if (p < 0) out = CasReciprocalNumber(out);
  if (radical && radical->op == kOpProduct) radical = CasSimplifyProduct(radical);
  ExprNode* result = radical ? Times(out, radical) : out;
  // The factoring ignored the sign, so the principal value of (-1)^(p/q) is multiplied in:
  // (-8)^(1/3) is 2 times 1/2 + (3^(1/2)/2)i.
  if (negativeBase) result = Times(result, CasMinusOnePower(p, q));
  return Numeric(result);
}

// Computes f^e as num^e · den^(-e): (4/9)^(1/2) is 2 · 1/3 = 2/3. The parts work on copies so that
// f and e survive for the decimal retry if the product is an error.
ExprNode* CasPowFractionFraction(ExprNode* f, ExprNode* e) {
  if (CasInAppEval()) return DecimalPowerOf(f, e);
  ExprNode* num = CasPowIntegerFraction(CasCopyTree(CasGetArg(f, 0)), CasCopyTree(e));
  ExprNode* den = CasPowIntegerFraction(CasCopyTree(CasGetArg(f, 1)), CasNegateNumber(CasCopyTree(e)));
  ExprNode* r = Numeric(Times(num, den));
  if (!CasIsErrorNode(r)) {
    CasFreeTree(f);
    CasFreeTree(e);
    return r;
  }
  CasFreeTree(r);
  return DecimalPowerOf(f, e);
}

ExprNode* CasPowComplexFraction(ExprNode* z, ExprNode* e) {
  if (CasGetArg(z, 0)->op == kOpDecimal) return CasPowComplexGeneral(z, CasExactToDecimalLeaf(e));
  // Only the square root has an exact rule here; other fractional powers of an exact complex
  // number stay as nodes.
  if (!CasIsHalf(e)) return CasMakePowerNode(z, e);
  // sqrt(a + bi) = sqrt((|z| + a)/2) + sign(b) sqrt((|z| - a)/2) i, taken
  // only when every part comes out a number.
  const ExprNode* a = CasGetArg(z, 0);
  const ExprNode* b = CasGetArg(z, 1);
  // For 3 + 4i, m is 25 and the modulus 5, so x = sqrt((5+3)/2) = 2 and y = sqrt((5-3)/2) = 1,
  // giving 2 + i. For 3 - 4i the sign of b turns y into -1.
  ExprNode* m = CasAddNumbers(CasMulNumbers(CasCopyTree(a), CasCopyTree(a)), CasMulNumbers(CasCopyTree(b), CasCopyTree(b)));
  ExprNode* modulus = CasPowNumbers(m, CasMakeHalf());
  // In exact arithmetic 1 + i has modulus 2^(1/2), which is no number leaf, so the power stays a
  // node.
  if (IsRealKind(CasNumberKind(modulus))) {
    ExprNode* x = CasPowNumbers(CasMulNumbers(CasAddNumbers(CasCopyTree(modulus), CasCopyTree(a)), CasMakeHalf()),
                                CasMakeHalf());
    ExprNode* y = CasPowNumbers(
        CasMulNumbers(CasAddNumbers(CasCopyTree(modulus), CasNegateNumber(CasCopyTree(a))), CasMakeHalf()),
        CasMakeHalf());
    if (IsRealKind(CasNumberKind(x)) && IsRealKind(CasNumberKind(y))) {
      if (CasNumberSign(b) < 0) y = CasNegateNumber(y);
      CasFreeTree(modulus);
      CasFreeTree(z);
      CasFreeTree(e);
      return CasComplexResult(x, y);
    }
    CasFreeTree(x);
    CasFreeTree(y);
  }
  CasFreeTree(modulus);
  return CasMakePowerNode(z, e);
}

// Computes exp(exponent · ln base). Zero has no logarithm and is passed to CasPow first. The
// operands are kept until the end, so that when the logarithm or the exponential is not a decimal
// or complex leaf, the unchanged power can be returned as a node.
ExprNode* CasPowComplexGeneral(ExprNode* base, ExprNode* exponent) {
  if (CasIsZero(base) || (base->op == kOpComplex && CasIsZero(CasGetArg(base, 0)) && CasIsZero(CasGetArg(base, 1))))
    return CasPow(base, exponent);
  ExprNode* ln = CasLnNumber(CasCopyTree(base));
  if (CasIsErrorNode(ln)) {
    CasFreeTree(base);
    CasFreeTree(exponent);
    return ln;
  }
  if (ln->op != kOpDecimal && ln->op != kOpComplex) {
    CasFreeTree(ln);
    return CasMakePowerNode(base, exponent);
  }
  ExprNode* r = CasExpNumber(CasMulNumbers(CasCopyTree(exponent), ln));
  if (!CasIsErrorNode(r) && r->op != kOpDecimal && r->op != kOpComplex) {
    CasFreeTree(r);
    return CasMakePowerNode(base, exponent);
  }
  CasFreeTree(base);
  CasFreeTree(exponent);
  return r;
}

// Raises |b| to e, then corrects for a negative b. An integer e needs only a sign by parity. For
// other exponents the complex setting decides between a complex value and a search for a real odd
// root.
ExprNode* CasPowDecimalDecimal(const DecimalNumber& b, const DecimalNumber& e) {
  if (const int code = CasBcdStatus(b)) return CasMakeError(code);
  if (const int code = CasBcdStatus(e)) return CasMakeError(code);
  int code = 0;
  DecimalNumber magnitude = b;
  BcdAbs(&magnitude);
  DecimalNumber r = CasBcdPowerChecked(magnitude, e, &code);
  if (code != 0) return CasMakeError(code);
  if (!CasBcdLess(b, DecimalNumber{})) return CasDecimalLeaf(r);
  // A negative base.
  if (CasBcdIsInteger(e)) return CasDecimalLeaf(HalfIsInteger(e) ? r : CasBcdNegate(r));
  if (CasGetComplexAllowed()) {
    DecimalNumber half;
    BcdSetHalf(&half);
    // An exponent of exactly one half goes straight to r·i, without a rounded cosine: (-4.)^.5 is
    // 0 + 2i.
    if (CasBcdEqual(e, half)) return CasComplexResult(CasMakeDecimalZero(), CasDecimalLeaf(r));
    return TimesMinusOneToThe(r, e);
  }
  // The decimals of pi and e stand for irrational numbers, so the parity of a nearby fraction
  // would say nothing. Point evaluation does not try the fraction either.
  if (CasGetPointEval() || CasBcdEqual(e, CasDecimalPi()) || CasBcdEqual(e, CasDecimalE()))
    return CasMakeError(kCasNonReal);
  // Recovers the fraction behind the decimal to judge parity. .2 is 1/5, an odd root and odd
  // power, so (-32.)^.2 is -2; .4 is 2/5 and stays positive; .25 is 1/4, an even root, and gives
  // the non-real error.
  ExprNode* fraction = CasDecimalToFraction(CasDecimalLeaf(e));
  if (CasNumberKind(fraction) != kOpFraction) {
    CasFreeTree(fraction);
    return CasMakeError(kCasNonReal);
  }
  const bool oddRoot = BigIntTestBit(CasLeafBigInt(CasGetArg(fraction, 1)), 0);
  const bool oddPower = BigIntTestBit(CasLeafBigInt(CasGetArg(fraction, 0)), 0);
  CasFreeTree(fraction);
  if (!oddRoot) return CasMakeError(kCasNonReal);
  return CasDecimalLeaf(oddPower ? CasBcdNegate(r) : r);
}

// Like CasPowDecimalDecimal, but it never consults the complex setting: a negative base with a
// non-integer exponent goes to the unit circle.
ExprNode* CasPowDecimalReal(const DecimalNumber& b, const DecimalNumber& y) {
  if (const int code = CasBcdStatus(b)) return CasMakeError(code);
  if (const int code = CasBcdStatus(y)) return CasMakeError(code);
  int code = 0;
  DecimalNumber magnitude = b;
  BcdAbs(&magnitude);
  const DecimalNumber r = CasBcdPowerChecked(magnitude, y, &code);
  if (code != 0) return CasMakeError(code);
  if (!CasBcdLess(b, DecimalNumber{})) return CasDecimalLeaf(r);
  if (CasBcdIsInteger(y)) return CasDecimalLeaf(HalfIsInteger(y) ? r : CasBcdNegate(r));
  return TimesMinusOneToThe(r, y);
}

namespace {

// The parts of the closed forms of (-1)^(p/q).
enum Part : uint8_t { kZero, kOne, kHalf, kRoot3Half, kRoot2Half, kCos15, kSin15 };

ExprNode* Root(int k) { return Numeric(CasMakePowerNode(SmallInt(k), CasMakeHalf())); }

// Builds a new tree on each call, which the caller owns. The default case serves kSin15, with the
// difference written as a sum with -1 times the root.
ExprNode* PartValue(Part part) {
  switch (part) {
    case kZero: return CasMakeZero();
    case kOne: return CasMakeOne();
    case kHalf: return CasMakeHalf();
    case kRoot3Half: return Numeric(CasMul(CasMakeHalf(), Root(3)));
    case kRoot2Half: return Numeric(CasMul(CasMakeHalf(), Root(2)));
    // (sqrt 6 + sqrt 2)/4 and (sqrt 6 - sqrt 2)/4: cos and sin of pi/12.
    case kCos15: return Numeric(CasMul(CasMakeFraction(1, 4), Numeric(CasAdd(Root(6), Root(2)))));
    default: return Numeric(CasMul(CasMakeFraction(1, 4), Numeric(CasAdd(Root(6), Numeric(CasMul(CasMakeMinusOne(), Root(2)))))));
  }
}

// Number leaves are negated directly; the radical forms are no single number and get a factor -1
// instead.
ExprNode* Signed(Part part, int sign) {
  ExprNode* v = PartValue(part);
  if (sign > 0) return v;
  if (CasNumberKind(v)) return CasNegateNumber(v);
  return Numeric(CasMul(CasMakeMinusOne(), v));
}

// One value of (-1)^(p/q) as signed real and imaginary parts, at the angle residue·pi/q, where
// residue is p modulo 2q.
struct UnitRow {
  int residue;
  Part re;
  int reSign;
  Part im;
  int imSign;
};

// A zero real part is left out of the tree, so residue 3 of kQ2 yields -i alone and not 0 - i.
ExprNode* FromRow(const UnitRow& row) {
  ExprNode* re = Signed(row.re, row.reSign);
  if (row.re == kZero) {
    CasFreeTree(re);
    return Times(Signed(row.im, row.imSign), CasMakeI());
  }
  return Numeric(CasAdd(re, Times(Signed(row.im, row.imSign), CasMakeI())));
}

// The tables list exactly the residues below 2q that share no factor with q. CasMinusOnePower
// reduces p/q before the lookup, so no other residue can arrive.
constexpr UnitRow kQ2[] = {{1, kZero, 1, kOne, 1}, {3, kZero, 1, kOne, -1}};
constexpr UnitRow kQ3[] = {{1, kHalf, 1, kRoot3Half, 1}, {2, kHalf, -1, kRoot3Half, 1},
                           {4, kHalf, -1, kRoot3Half, -1}, {5, kHalf, 1, kRoot3Half, -1}};
constexpr UnitRow kQ4[] = {{1, kRoot2Half, 1, kRoot2Half, 1}, {3, kRoot2Half, -1, kRoot2Half, 1},
                           {5, kRoot2Half, -1, kRoot2Half, -1}, {7, kRoot2Half, 1, kRoot2Half, -1}};
constexpr UnitRow kQ6[] = {{1, kRoot3Half, 1, kHalf, 1}, {5, kRoot3Half, -1, kHalf, 1},
                           {7, kRoot3Half, -1, kHalf, -1}, {11, kRoot3Half, 1, kHalf, -1}};
// Residue 5 is the angle 5pi/12, or 75 degrees, whose cosine is the sine of 15 degrees; hence the
// swapped parts in half of these rows.
constexpr UnitRow kQ12[] = {{1, kCos15, 1, kSin15, 1},    {5, kSin15, 1, kCos15, 1},    {7, kSin15, -1, kCos15, 1},
                            {11, kCos15, -1, kSin15, 1},  {13, kCos15, -1, kSin15, -1}, {17, kSin15, -1, kCos15, -1},
                            {19, kSin15, 1, kCos15, -1},  {23, kCos15, 1, kSin15, -1}};

template <size_t N>
ExprNode* Lookup(const UnitRow (&rows)[N], int residue) {
  for (const UnitRow& row : rows)
    if (row.residue == residue) return FromRow(row);
  return nullptr;
}

}  // namespace

// Gives (-1)^(p/q) in closed form for the denominators 1, 2, 3, 4, 6 and 12. Other denominators
// keep a power node, with the exponent brought below 1 when p exceeds q.
ExprNode* CasMinusOnePower(int32_t p, int32_t q) {
  auto powerNode = [](int32_t num, int32_t den) {
    ExprNode* e = CasMakeFractionOfLeaves(SmallInt(num), SmallInt(den));
    return Numeric(CasMakePowerNode(CasMakeMinusOne(), e));
  };
  // Leaves before the gcd and the modulus, which need a positive q.
  if (q <= 0 || p < -32768 || p > 32767) return powerNode(p, q);
  const int32_t g = std::gcd(p, q);
  if (g > 1) p /= g, q /= g;
  if (q == 1) return (p % 2 != 0) ? CasMakeMinusOne() : CasMakeOne();
  const int32_t period = 2 * q;
  // Adding 2q to p adds 2 to the exponent and changes nothing. The % of a negative p is not
  // positive in C++, hence the added period: p = -1, q = 3 gives -1 + 6 = 5, the row of 1/2 -
  // (3^(1/2)/2)i.
  const int residue = static_cast<int>(((p % period) + period) % period);
  ExprNode* r = nullptr;
  switch (q) {
    case 2: r = Lookup(kQ2, residue); break;
    case 3: r = Lookup(kQ3, residue); break;
    case 4: r = Lookup(kQ4, residue); break;
    case 6: r = Lookup(kQ6, residue); break;
    case 12: r = Lookup(kQ12, residue); break;
    default: break;
  }
  if (r) return r;
  // Also leaves negative exponents as they are.
  if (p <= q) return powerNode(p, q);
  ExprNode* reduced = powerNode(p % q, q);
  // Each whole unit in the exponent is a factor -1: 7/5 becomes -1 · (-1)^(2/5), while 11/5
  // becomes (-1)^(1/5).
  return (p / q) % 2 ? Numeric(CasMul(CasMakeMinusOne(), reduced)) : reduced;
}

// With flag set, lists the real n-th roots of 1: 1, and -1 for even n. Otherwise lists
// cos(2k·pi/n) + i·sin(2k·pi/n) for k from 1 to n - 1 as unevaluated trees. The root 1 itself, k =
// 0, is left out, so n = 1 gives an empty list.
ExprNode* CasRootsOfUnity(int32_t n, bool flag) {
  ExprNode* list = CasNewNode(kOpList, 0);
  list->flags = kNodeEvaluated | kNodeNumeric;
  if (flag) {
    CasAppendArg(list, CasMakeOne());
    if (n % 2 == 0) CasAppendArg(list, CasMakeMinusOne());
    return list;
  }
  for (int32_t k = 1; k < n; ++k) {
    // Called once for the cosine and once for the sine, because each node needs an argument tree
    // of its own.
    auto angle = [&] {
      return Numeric(CasMul(CasMakeFractionOfLeaves(SmallInt(2 * k), SmallInt(n)), CasMakePi()));
    };
    ExprNode* c = Numeric(CasMakeUnary(kOpCos, angle()));
    ExprNode* s = Numeric(CasMakeUnary(kOpSin, angle()));
    CasAppendArg(list, Numeric(CasAdd(c, Numeric(CasMul(CasMakeI(), s)))));
  }
  return list;
}
