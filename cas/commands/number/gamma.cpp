// The gamma function: exact through the factorial, the double factorial and
// the reflection formula, numeric through the Lanczos sum.
#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/commands/number/factorial.h"
#include "cas/commands/number/number_parts.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/decimal_results.h"
#include "cas/core/tree_search.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_complex.h"

namespace {

// Evaluates gamma of one argument, choosing a route in CasGamma by the argument's kind and by
// whether results are approximate. Exact integers go to the factorial and halves to the double
// factorial; other fractions above 1 are first shifted down into (0, 1) and then tried by
// reflection. Approximate values go through a Lanczos sum in logarithms, with reflection carrying
// arguments on the left over to the right. Each route owns x: it consumes x on success, and most
// hand it whole to HeldGamma when they have no answer, so x must stay intact until success is
// certain.
constexpr int kOpSin = 21, kOpGamma = 243;
// The half-integer closed form stops where the double factorial would leave
// the big integer's range.
constexpr int kDoubleFactorialEnd = 533;

// Consumes x and wraps it in a gamma node that stands as the answer. The evaluated flag marks it
// as finished, and the numeric flag is cleared because no number was found.
ExprNode* HeldGamma(ExprNode* x) {
  ExprNode* node = CasMakeUnary(kOpGamma, x);
  node->flags = static_cast<uint8_t>((node->flags | kNodeEvaluated) & ~kNodeNumeric);
  return node;
}

// Unlike HeldGamma, this runs the new node through evaluation, so CasGammaReflectExact can
// re-enter CasGamma with the mirrored argument.
ExprNode* GammaOf(ExprNode* x) { return CasMakeUnaryEval(kOpGamma, x); }
ExprNode* SqrtPi() { return CasPow(CasMakePi(), CasMakeHalf()); }

// A decimal of 15 digits d.dddd… × 10^exponent, packed digit by digit as the
// number layout has it (the constants are written out, never rounded).
DecimalNumber Constant(const char (&digits)[16], int exponent, bool negative = false) {
  DecimalNumber d{};
  // The leading digit has byte 0 to itself and the other 14 go two to a byte into bytes 1 to 7.
  // The parameter type char[16] makes the compiler insist on exactly 15 digits plus the
  // terminator.
  d.bytes[0] = static_cast<uint8_t>(digits[0] - '0');
  for (int i = 1; i < 15; i += 2)
    d.bytes[(i + 1) / 2] = static_cast<uint8_t>((digits[i] - '0') << 4 | (digits[i + 1] - '0'));
  // The exponent is stored with a bias of 1000 as four decimal digits, low byte first: -3 becomes
  // 0997, so byte 10 is 0x97 and byte 11 is 0x09.
  const int word = exponent + 1000;
  const uint16_t bcd = static_cast<uint16_t>(((word / 1000) % 10) << 12 | ((word / 100) % 10) << 8 |
                                             ((word / 10) % 10) << 4 | (word % 10));
  d.bytes[10] = static_cast<uint8_t>(bcd & 0xFF);
  d.bytes[11] = static_cast<uint8_t>(bcd >> 8);
  if (negative) BcdNegate(&d);
  return d;
}

// The Lanczos sum with shift 11/2 and six terms.
const DecimalNumber& LanczosTerm(int k) {
  // Built once, on the first call, and shared afterwards; callers get a reference into this table.
  static const DecimalNumber kTerms[6] = {
      Constant("761800917294714", 1),  Constant("865053203294167", 1, true), Constant("240140982408309", 1),
      Constant("123173957245015", 0, true), Constant("120865097386617", -3), Constant("539523938495300", -6, true),
  };
  return kTerms[k];
}
const DecimalNumber kFirst = Constant("100000000019001", 0);
const DecimalNumber kSqrtTwoPi = Constant("250662827463100", 0);

// gamma(x) for x > 0 in decimals; false when a step leaves the finite numbers.
bool LanczosDecimal(const DecimalNumber& x, DecimalNumber* out) {
  int code = 0;
  auto ok = [&] { return code == 0; };
  DecimalNumber s = kFirst;
  // The denominators run from x+1 to x+6, all positive for x > 0, so no term meets a pole.
  for (int k = 0; k < 6 && ok(); ++k) {
    const DecimalNumber denominator = CasBcdAddChecked(x, DecimalNumber(k + 1), &code);
    if (!ok()) break;
    const DecimalNumber term = CasBcdDivChecked(LanczosTerm(k), denominator, &code);
    if (!ok()) break;
    s = CasBcdAddChecked(s, term, &code);
  }
  if (!ok()) return false;
  const DecimalNumber half = CasBcdDivChecked(DecimalNumber(1), DecimalNumber(2), &code);
  const DecimalNumber t = CasBcdAddChecked(x, CasBcdAddChecked(DecimalNumber(5), half, &code), &code);
  const DecimalNumber lnT = CasBcdLnChecked(t, &code);
  const DecimalNumber xHalf = CasBcdAddChecked(x, half, &code);
  // Dividing by x turns the sum's gamma(x+1) into gamma(x).
  const DecimalNumber ratio = CasBcdDivChecked(CasBcdMulChecked(kSqrtTwoPi, s, &code), x, &code);
  if (!ok()) return false;
  const DecimalNumber lnRatio = CasBcdLnChecked(ratio, &code);
  const DecimalNumber exponent =
      CasBcdSubChecked(lnRatio, CasBcdSubChecked(t, CasBcdMulChecked(xHalf, lnT, &code), &code), &code);
  if (!ok()) return false;
  *out = CasBcdExpChecked(exponent, &code);
  return ok();
}

// The real decimal value of x, when it has one.
bool RealDecimalOf(const ExprNode* x, DecimalNumber* out) {
  if (x->op == kOpDecimal) {
    *out = CasLeafDecimal(x);
    return true;
  }
  ExprNode* v = CasApprox(CasCopyTree(x));
  const bool real = v->op == kOpDecimal || v->op == kOpInteger || CasNumberKind(v) == kOpFraction;
  int code = 0;
  if (real) *out = CasNumberToDecimalValue(v, &code);
  CasFreeTree(v);
  return real && code == 0;
}

// Complex steps on decimals; the first failure is kept and every later step
// runs on (and answers) nonsense that the caller throws away.
class ComplexSteps {
 public:
  bool ok() const { return code_ == 0; }
  DecimalNumber Real(DecimalNumber v, int c) {
    if (c != 0 && code_ == 0) code_ = c;
    return v;
  }
  // The four operations work in place on z, which is a by-value copy, so the caller's operands
  // keep their values.
  ComplexDecimal Add(ComplexDecimal z, const ComplexDecimal& w) { return Keep(BcdComplexAdd(&z, &w), z); }
  ComplexDecimal Sub(ComplexDecimal z, const ComplexDecimal& w) { return Keep(BcdComplexSubtract(&z, &w), z); }
  ComplexDecimal Mul(ComplexDecimal z, const ComplexDecimal& w) { return Keep(BcdComplexMultiply(&z, &w), z); }
  ComplexDecimal Div(ComplexDecimal z, const ComplexDecimal& w) { return Keep(BcdComplexDivide(&z, &w), z); }
  // The principal logarithm: ln|z| + i·arg z, arg in (-π, π].
  ComplexDecimal Ln(const ComplexDecimal& z) {
    // The modulus replaces the copy's real part; z itself is still needed for the angle.
    ComplexDecimal m = z;
    Keep(BcdComplexAbs(&m), m);
    int c = 0;
    const DecimalNumber modulus = Real(CasBcdLnChecked(m.re, &c), c);
    const int sre = CasBcdSignum(z.re), sim = CasBcdSignum(z.im);
    DecimalNumber angle;
    // On the imaginary axis im/re cannot be formed, so the angle is set directly to π/2 or -π/2 by
    // the sign of im.
    if (sre == 0) {
      angle = Real(CasBcdDivChecked(CasDecimalPi(), DecimalNumber(sim < 0 ? -2 : 2), &c), c);
    } else {
      angle = Real(CasBcdAtanChecked(Real(CasBcdDivChecked(z.im, z.re, &c), c), &c), c);
      // The arctangent only covers (-π/2, π/2), so the left half-plane is moved by π toward the
      // side of im. For -1 + i it gives -π/4, and adding π makes 3π/4; a negative real number gets
      // +π.
      if (sre < 0) angle = Real(sim < 0 ? CasBcdSubChecked(angle, CasDecimalPi(), &c)
                                        : CasBcdAddChecked(angle, CasDecimalPi(), &c), c);
    }
    return {modulus, angle};
  }
  // e^re·(cos im + i·sin im), angles in radians.
  ComplexDecimal Exp(const ComplexDecimal& z) {
    int c = 0;
    const DecimalNumber r = Real(CasBcdExpChecked(z.re, &c), c);
    const DecimalNumber cosine = Real(CasBcdCosChecked(z.im, &c), c);
    const DecimalNumber sine = Real(CasBcdSinChecked(z.im, &c), c);
    return {Real(CasBcdMulChecked(r, cosine, &c), c), Real(CasBcdMulChecked(r, sine, &c), c)};
  }
  // sin(π·z) = sin(πa)·cosh(πb) + i·cos(πa)·sinh(πb).
  ComplexDecimal SinPi(const ComplexDecimal& z) {
    int c = 0;
    const DecimalNumber a = Real(CasBcdMulChecked(CasDecimalPi(), z.re, &c), c);
    const DecimalNumber b = Real(CasBcdMulChecked(CasDecimalPi(), z.im, &c), c);
    const DecimalNumber re = Real(CasBcdMulChecked(Real(CasBcdSinChecked(a, &c), c), Real(CasBcdCoshChecked(b, &c), c), &c), c);
    const DecimalNumber im = Real(CasBcdMulChecked(Real(CasBcdCosChecked(a, &c), c), Real(CasBcdSinhChecked(b, &c), c), &c), c);
    return {re, im};
  }

 private:
  // z must come by reference: the operation that yields c changes z in the same call, and the copy
  // returned here is made after that, whichever argument is evaluated first.
  ComplexDecimal Keep(uint16_t c, const ComplexDecimal& z) {
    if (c != 0 && code_ == 0) code_ = c;
    return z;
  }
  int code_ = 0;
};

ComplexDecimal Complex(const DecimalNumber& re) { return {re, DecimalNumber(0)}; }

// gamma(z) for Re z > 0 from the same Lanczos sum, through logarithms:
// ln gamma = ln(sqrt(2π)·s/z) + (z + 1/2)·ln(z + 11/2) − (z + 11/2).
bool LanczosComplex(const ComplexDecimal& z, ComplexDecimal* out) {
  ComplexSteps c;
  ComplexDecimal s = Complex(kFirst);
  for (int k = 0; k < 6; ++k) s = c.Add(s, c.Div(Complex(LanczosTerm(k)), c.Add(z, Complex(DecimalNumber(k + 1)))));
  int code = 0;
  const DecimalNumber half = c.Real(CasBcdDivChecked(DecimalNumber(1), DecimalNumber(2), &code), code);
  const ComplexDecimal t = c.Add(z, Complex(c.Real(CasBcdAddChecked(DecimalNumber(5), half, &code), code)));
  // Subtracting two principal logarithms may differ from the logarithm of the quotient by 2πi,
  // which the final exponential cancels.
  const ComplexDecimal first = c.Sub(c.Ln(c.Mul(Complex(kSqrtTwoPi), s)), c.Ln(z));
  const ComplexDecimal power = c.Mul(c.Add(z, Complex(half)), c.Ln(t));
  *out = c.Exp(c.Sub(c.Add(first, power), t));
  return c.ok();
}

// gamma of a number with a non-zero imaginary part: the Lanczos sum where the
// real part is at least 1/2, else the reflection pi / (sin(pi·z)·gamma(1 - z)).
ExprNode* CasGammaComplex(ExprNode* x) {
  ExprNode* v = CasApprox(CasCopyTree(x));
  ComplexDecimal z;
  const bool number = !CasIsErrorNode(v) && CasNodeToComplexDecimal(v, &z) == 0;
  CasFreeTree(v);
  if (!number) return HeldGamma(x);
  int code = 0;
  const DecimalNumber half = CasBcdDivChecked(DecimalNumber(1), DecimalNumber(2), &code);
  ComplexDecimal g;
  // Both branches meet LanczosComplex's precondition: with Re z below 1/2, 1 - z has a real part
  // above 1/2. For z = -1 + i the sum is taken at 2 - i.
  if (!CasBcdLess(z.re, half)) {
    if (!LanczosComplex(z, &g)) return HeldGamma(x);
  } else {
    ComplexSteps c;
    ComplexDecimal mirrored;
    if (!LanczosComplex(c.Sub(Complex(DecimalNumber(1)), z), &mirrored)) return HeldGamma(x);
    g = c.Div(Complex(CasDecimalPi()), c.Mul(c.SinPi(z), mirrored));
    if (!c.ok()) return HeldGamma(x);
  }
  CasFreeTree(x);
  return CasComplexNode(g.re, g.im);
}

ExprNode* CasGammaLanczos(ExprNode* x) {
  DecimalNumber v, g;
  if (!RealDecimalOf(x, &v) || !LanczosDecimal(v, &g)) return HeldGamma(x);
  CasFreeTree(x);
  return CasDecimalLeaf(g);
}

// pi / (sin(pi·x)·gamma(1 - x)) for x < 0, in decimals (sine in radians).
ExprNode* CasGammaReflect(ExprNode* x) {
  DecimalNumber v, g;
  if (!RealDecimalOf(x, &v)) return HeldGamma(x);
  int code = 0;
  const DecimalNumber y = CasBcdSubChecked(DecimalNumber(1), v, &code);
  if (code || !LanczosDecimal(y, &g)) return HeldGamma(x);
  const DecimalNumber sine = CasBcdSinChecked(CasBcdMulChecked(CasDecimalPi(), v, &code), &code);
  const DecimalNumber r = CasBcdDivChecked(CasDecimalPi(), CasBcdMulChecked(sine, g, &code), &code);
  // A zero sine means x sits on a pole of gamma, so no number is returned and x is kept in a held
  // node.
  if (code || CasBcdIsZero(sine)) return HeldGamma(x);
  CasFreeTree(x);
  return CasDecimalLeaf(r);
}

// Uses gamma(n) = (n-1)!, so 5 gives 4! = 24; zero and negative integers are poles and give the
// undefined error.
ExprNode* CasGammaInteger(ExprNode* n) {
  if (CasSignOf(n) != 1) return CasErrorFree1(n, kCasUndefined);
  ExprNode* f = CasFactorial(CasMakeUnary(kOpFactorial, CasSub(CasCopyTree(n), CasMakeOne())));
  // CasFactorial hands back a factorial node when n-1 is beyond its range: above 298 in exact
  // mode, 450 or more in approximate mode. That node is dropped so the user sees gamma(n), not
  // (n-1)!.
  if (f->op == kOpFactorial) {
    CasFreeTree(f);
    return HeldGamma(n);
  }
  CasFreeTree(n);
  return f;
}

// x = m + 1/2.
ExprNode* CasGammaHalfInteger(ExprNode* x) {
  ExprNode* m = CasSub(CasCopyTree(x), CasMakeHalf());
  int sign = 0;
  ExprNode* r = CasAbsNumber(m, &sign);
  // Requires r below 266, which also keeps r and 2r-1 (at most 529) within the 16-bit conversions
  // that follow.
  if (r->op != kOpInteger || BigIntCompareUShort(CasLeafBigInt(r), kDoubleFactorialEnd / 2) != 2) {
    CasFreeTree(r);
    return HeldGamma(x);
  }
  const int16_t rv = BigIntToShort(CasLeafBigInt(r));
  ExprNode* d = CasDoubleFactorial(CasIntegerFromShort(static_cast<int16_t>(2 * rv - 1)));
  if (CasIsErrorNode(d)) {
    CasFreeTree(r);
    CasFreeTree(d);
    return HeldGamma(x);
  }
  CasFreeTree(x);
  ExprNode* twoR = CasPow(CasMakeTwo(), r);
  if (sign > 0) return CasMul(CasDiv(d, twoR), SqrtPi());
  ExprNode* s = (rv & 1) ? CasMakeMinusOne() : CasMakeOne();
  return CasMul(CasMul(s, CasDiv(twoR, d)), SqrtPi());
}

// Exact reflection pi/(sin(pi·x)·gamma(1-x)) for x below 1/2; from 1/2 up gamma is held, which is
// what ends the recursion through GammaOf.
ExprNode* CasGammaReflectExact(ExprNode* x) {
  CasDepthGuard guard;
  ExprNode* half = CasMakeHalf();
  const bool below = CasCompareNumeric(x, half) == 2;
  CasFreeTree(half);
  if (!below) return HeldGamma(x);
  ExprNode* s = CasMakeUnaryEval(kOpSin, CasMul(CasMakePi(), CasCopyTree(x)));
  // A sine node left standing means sin(pi·x) has no closed form here, so reflecting would only
  // make the answer longer.
  if (s->op == kOpSin || CasIsErrorNode(s) || CasIsZero(s)) {
    CasFreeTree(s);
    return HeldGamma(x);
  }
  // x is consumed here, so holding gamma(x) is no longer possible past this point.
  ExprNode* y = CasSub(CasMakeOne(), x);
  ExprNode* half2 = CasMakeHalf();
  ExprNode* one = CasMakeOne();
  // For negative x, y is above 1 and can be shifted down, so it is evaluated. For x = 1/3, y = 2/3
  // would only come back held, so the product of 1/gamma(2/3) and pi/sin(pi/3) is built as written
  // and marked evaluated.
  const bool evaluate = CasCompareNumeric(y, half2) == 2 || CasCompareNumeric(y, one) == 1;
  CasFreeTree(half2);
  CasFreeTree(one);
  ExprNode* piOverS = CasDiv(CasMakePi(), s);
  if (evaluate) return CasDiv(piOverS, GammaOf(y));
  ExprNode* reciprocal = CasMakePowerNode(HeldGamma(y), CasMakeMinusOne());
  ExprNode* product = CasMakeBinaryPlain(kOpProduct, reciprocal, piOverS);
  product->flags |= kNodeEvaluated;
  return product;
}

// x > 1: gamma(x) = (x-1)(x-2)…f·gamma(f) with f the fractional part of x.
ExprNode* CasGammaShiftDown(ExprNode* x) {
  ExprNode* f = CasFracPart(CasCopyTree(x));
  ExprNode* product = CasMakeOne();
  ExprNode* factor = CasCopyTree(x);
  // The factor f itself is multiplied in before the loop stops: 7/3 takes 4/3 and then 1/3, giving
  // 4/9·gamma(1/3).
  while (true) {
    CasCheckBreak();
    factor = CasSub(factor, CasMakeOne());
    product = CasMulRationals(product, CasCopyTree(factor));
    // An overflowing product abandons the shift; x was only copied so far, so gamma(x) can still
    // be held whole.
    if (CasIsErrorNode(product)) {
      CasFreeTree(product);
      CasFreeTree(factor);
      CasFreeTree(f);
      return HeldGamma(x);
    }
    if (CasCompareNumbers(factor, f) != 1) break;
  }
  CasFreeTree(factor);
  CasFreeTree(x);
  return CasMul(product, CasGammaReflectExact(f));
}

ExprNode* CasGammaFraction(ExprNode* x) {
  BigInt *n, *d;
  // The split consumes its argument, so it gets a copy; x is needed by whichever route follows.
  ExprNode* copy = CasCopyTree(x);
  CasSplitFraction(copy, &n, &d);
  const bool half = BigIntCompareByte(d, 2) == 0;
  BigIntFree(n);
  BigIntFree(d);
  if (half) return CasGammaHalfInteger(x);
  ExprNode* one = CasMakeOne();
  const bool above = CasCompareNumbers(x, one) == 1;
  CasFreeTree(one);
  return above ? CasGammaShiftDown(x) : CasGammaReflectExact(x);
}

}  // namespace

ExprNode* CasGamma(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  if (CasCheckUnaryArgEq(&node)) return node;
  ExprNode* x = CasTakeFirstArg(node);
  CasUpdateNumericFlag(x);
  const bool approximate = CasGetNumericResult() != 0;
  if (approximate && x->op == kOpDecimal && !CasBcdIsInteger(CasLeafDecimal(x))) {
    // Its exact fraction would only be approximated again.
    return CasBcdSignum(CasLeafDecimal(x)) < 0 ? CasGammaReflect(x) : CasGammaLanczos(x);
  }
  // In exact mode 2.5 becomes 5/2 and takes the half-integer route; in approximate mode only whole
  // decimals reach this line, to be handled as integers.
  if (x->op == kOpDecimal) x = CasDecimalToFraction(x);
  if (x->op == kOpInfinity) {
    if (CasIsPlusInfinity(x)) return x;
    return CasErrorFree1(x, kCasUndefined);
  }
  if (CasNumberKind(x) == kOpFraction && !approximate) return CasGammaFraction(x);
  if (x->op == kOpInteger) return CasGammaInteger(x);
  // Fractions in approximate mode arrive here too, along with numeric expressions such as roots.
  // The complex test comes first because the sign is taken from the real part alone.
  if (approximate && (x->flags & kNodeNumeric)) {
    if (CasHasNonRealPart(x)) return CasGammaComplex(x);
    ExprNode* re = CasReExpr(CasCopyTree(x));
    const int sign = CasSignOf(re);
    CasFreeTree(re);
    if (sign == 0 || sign == 1) return CasGammaLanczos(x);
    if (sign == 2) return CasGammaReflect(x);
  }
  return HeldGamma(x);
}

// Multiplies n, n-2, … while the factor exceeds 1, so 7 gives 7·5·3 = 105, and 0 and -1 skip the
// loop and give 1.
ExprNode* CasDoubleFactorial(ExprNode* n) {
  if (n->op != kOpInteger || BigIntCompareInt(CasLeafBigInt(n), -1) == 2) return CasErrorFree1(n, kCasDomain);
  BigInt* product = BigIntFromByte(1);
  BigInt* k = BigIntCopy(CasLeafBigInt(n));
  CasFreeTree(n);
  while (BigIntCompareByte(k, 1) == 1) {
    CasCheckBreak();
    product = BigIntMul(product, BigIntCopy(k));
    // Once the product has overflowed, further factors are pointless; k is still owned here and is
    // freed after the loop.
    if (BigIntIsSpecial(product)) break;
    k = BigIntSubSmall(k, 2);
  }
  BigIntFree(k);
  return CasIntegerFromBigInt(product);
}

ExprNode* CasMulRationals(ExprNode* a, ExprNode* b) {
  // Consumes x and yields numerator and denominator, an integer n being taken as n/1; the type
  // check below must come first, since everything else is split as a fraction.
  auto parts = [](ExprNode* x, BigInt** n, BigInt** d) {
    if (x->op == kOpInteger) {
      *n = BigIntCopy(CasLeafBigInt(x));
      *d = BigIntFromByte(1);
      CasFreeTree(x);
    } else {
      CasSplitFraction(x, n, d);
    }
  };
  const int ka = CasNumberKind(a), kb = CasNumberKind(b);
  if ((ka != kOpInteger && ka != kOpFraction) || (kb != kOpInteger && kb != kOpFraction))
    return CasErrorFree2(a, b, kCasWrongType);
  BigInt *an, *ad, *bn, *bd, *rn, *rd;
  parts(a, &an, &ad);
  parts(b, &bn, &bd);
  CasRationalMul(an, ad, bn, bd, &rn, &rd);
  if (BigIntIsSpecial(rn) || BigIntIsSpecial(rd)) {
    BigIntFree(rn);
    BigIntFree(rd);
    return CasMakeError(kCasOverflow);
  }
  return CasFractionFromBigInts(rn, rd);
}
