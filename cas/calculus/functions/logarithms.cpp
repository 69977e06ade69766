// ln and log. The special arguments (infinities, e, powers of e and 10,
// negative constants, decimals, complex numbers) are settled here; every
// other argument goes to the logarithm laws.
#include "cas/calculus/functions/logarithms.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/matrix_operands.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kOpLn = 19, kOpLog = 20;
constexpr int kOpRectPair = 118;

// A rectangular value comes under either of two ops, and both count only with exactly two
// arguments.
bool IsRect(const ExprNode* x) { return x && (x->op == kOpComplex || x->op == kOpRectPair) && x->argc == 2; }

// ln(e^y) = y, log(10^y) = y: the exponent of a power whose base passes.
bool IsPowerOfRealExponent(const ExprNode* t, bool tenBase) {
  if (!t || t->op != kOpPower || t->argc != 2) return false;
  const ExprNode* base = CasGetArg(t, 0);
  if (tenBase ? !CasIsIntegerK(base, 10) : base->op != kOpE) return false;
  const ExprNode* y = CasGetArg(t, 1);
  if (CasRealityClass(y, 0) == 0) return true;
  // An exponent not known to be real is pursued only when it is numeric, because its imaginary
  // part has to be compared with pi as a value.
  if (!(y->flags & kNodeNumeric)) return false;
  // A power of more than 50 nodes is refused unless it is a simple real form, which spares the
  // expansion below.
  if (CasCountNodes(t) > 50 && !CasIsSimpleRealForm(t)) return false;
  ExprNode* rect = CasComplexExpandTree(CasCopyTree(y));
  if (!IsRect(rect)) {
    CasFreeTree(rect);
    return true;
  }
  ExprNode* im = CasCopyTree(CasGetArg(rect, 1));
  CasFreeTree(rect);
  // The logarithm is y itself only while its imaginary part stays within pi. e^(2+3·i) passes
  // because 3 < pi and gives 2+3·i; e^(4·i) is refused, since its principal logarithm is
  // (4-2·pi)·i.
  const int c = CasCompareValues(im, CasMakePi(), true);
  return c == 0 || c == 2;
}

// In Real mode an infinity of negative or no sign has no real logarithm; otherwise +∞.
ExprNode* LogOfInfinity(ExprNode* node) {
  const ExprNode* sign = CasFirst(CasFirst(node));
  if (!CasGetComplexAllowed() && (CasIsNegativeRealConstant(sign) || (CasIsNumber(sign) && CasIsZero(sign))))
    return CasFailWithError(node, kCasNonReal);
  CasFreeTree(node);
  return CasMakePlusInfinity();
}

ExprNode* Rectangular(ExprNode* node) { return CasPairToValue(CasComplexExpandNode(node)); }

// The evaluated flag marks the node as finished, which keeps ln(10) standing in the results of
// log(e) and of negative arguments.
ExprNode* Unevaluated(int op, ExprNode* x) {
  ExprNode* n = CasMakeUnary(op, x);
  n->flags |= kNodeEvaluated;
  return n;
}

// i·pi/ln(10) with ln(10) kept as written.
ExprNode* IPiOverLnTen() { return CasDiv(CasMakeIPi(), Unevaluated(kOpLn, CasMakeTen())); }

// log(x) of an integer with trailing zeros: log(q) + k for x = q·10^k, the
// zeros counted on the base-100 digits in one pass and divided out at once.
// Null when x ends in no zero.
ExprNode* LogOfTrailingZeros(const ExprNode* x) {
  const BigInt* big = CasLeafBigInt(x);
  // Zero is turned away here because the count below ends at a nonzero digit.
  if (BigIntIsSpecial(big) || BigIntCompareMagnitudeInt(big, 0) == 0) return nullptr;
  DigitString* digits = BigIntToBase100(BigIntCopy(big));
  int zeros = 0;
  for (int i = 0; i < digits->count; ++i) {
    // Digit pairs come lowest first. 12000 is 00, 20, 1: the first pair adds 2, the second adds 1
    // and stops the loop, so k = 3 and q = 12, giving log(12)+3.
    const int d = digits->Bytes()[i];
    if (d == 0) {
      zeros += 2;
      continue;
    }
    if (d % 10 == 0) ++zeros;
    break;
  }
  DigitStringFree(digits);
  if (zeros == 0) return nullptr;
  BigInt* scale = BigIntPow(BigIntFromByte(10), BigIntFromShort(static_cast<int16_t>(zeros)));
  ExprNode* q = CasIntegerFromBigIntTake(BigIntDivMod(BigIntCopy(big), scale, nullptr));
  // q keeps the sign of x and ends in no zero, so the nested CasLog gets null from this function:
  // log(-100) becomes log(-1)+2, and the -1 is then settled as a negative constant.
  return CasAdd(CasLog(CasMakeUnary(kOpLog, q)), CasIntegerFromInt(zeros));
}

// Change of base, with the base as the first argument: log(2, 7) is built as ln(7)/ln(2), or as
// log(7)/log(2) inside a symbolic block. Base 10, and base e in a symbolic block, drop to the
// one-argument function and need no quotient.
ExprNode* LogOfBase(ExprNode* node) {
  ExprNode *b, *x;
  CasSplitBinary(node, &b, &x);
  if (CasIsIntegerK(b, 10)) {
    CasFreeTree(b);
    return CasMakeUnaryEval(kOpLog, x);
  }
  if (CasGetSymbolicBlock()) {
    if (b->op == kOpE) {
      CasFreeTree(b);
      return CasMakeUnaryEval(kOpLn, x);
    }
    return CasDiv(CasMakeUnaryEval(kOpLog, x), CasMakeUnaryEval(kOpLog, b));
  }
  return CasDiv(CasMakeUnaryEval(kOpLn, x), CasMakeUnaryEval(kOpLn, b));
}

}  // namespace

// Decimals are not matched, so CasLn and CasLog give them to their numeric paths. A product counts
// only with two factors: -3·pi passes, -3·pi·e does not.
bool CasIsNegativeRealConstant(const ExprNode* t) {
  if (!t) return false;
  const int kind = CasNumberKind(t);
  if (kind == kOpInteger || kind == kOpFraction) return CasNumberSign(t) < 0;
  if (t->op != kOpProduct || t->argc != 2) return false;
  const ExprNode* k = CasGetArg(t, 0);
  const ExprNode* c = CasGetArg(t, 1);
  const int kk = CasNumberKind(k);
  return (kk == kOpInteger || kk == kOpFraction) && CasNumberSign(k) < 0 && (c->op == kOpPi || c->op == kOpE);
}

ExprNode* CasAbsLeadingFactor(ExprNode* t) {
  int sign = 0;
  if (t && t->op == kOpProduct && t->argc >= 2 && CasIsNumber(CasFirst(t))) {
    if (CasIsMinusOne(CasFirst(t))) return CasDropFirstArg(t);
    ExprNode* k = CasPopFirstArg(t);
    CasPrependArg(t, CasAbsNumber(k, &sign));
    return t;
  }
  return CasAbsNumber(t, &sign);
}

bool CasIsExpOfReal(const ExprNode* t) { return IsPowerOfRealExponent(t, false); }
bool CasIsPowerOfTenOfReal(const ExprNode* t) { return IsPowerOfRealExponent(t, true); }

ExprNode* CasLog10Decimal(ExprNode* x) {
  if (!x) return x;
  if (x->op == kOpComplex) return CasLog10Complex(x);
  if (x->op != kOpDecimal) return x;
  const DecimalNumber d = CasLeafDecimal(x);
  int code = 0;
  // Decimal e takes the reciprocal of ln(10). If ln(10) already fails, the reciprocal is skipped
  // and its code becomes the error node.
  if (CasBcdEqual(d, CasDecimalE())) {
    CasFreeTree(x);
    const DecimalNumber ln10 = CasBcdLnChecked(CasDecimalTen(), &code);
    const DecimalNumber r = code ? ln10 : CasBcdReciprocalChecked(ln10, &code);
    return code ? CasMakeError(code) : CasDecimalLeaf(r);
  }
  if (CasBcdIsZero(d)) return CasErrorFree1(x, kCasUndefined);
  // Zero has left already, so not below zero means positive here. d is a copy, which is why x can
  // be freed before the logarithm is taken.
  if (!CasBcdLess(d, DecimalNumber{})) {
    CasFreeTree(x);
    const DecimalNumber r = CasBcdLog10Checked(d, &code);
    return code ? CasMakeError(code) : CasDecimalLeaf(r);
  }
  if (!CasGetComplexAllowed()) return CasErrorFree1(x, kCasNonReal);
  CasFreeTree(x);
  return CasLog10Complex(CasComplexNode(d, DecimalNumber{}));
}

// Settles the special arguments in a fixed order: argument checks first, then infinity and e, then
// powers of e, then negative arguments, and last decimals and pairs. What remains goes to
// CasLogRewrite.
ExprNode* CasLn(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  if (CasFirst(node)->op == kOpMatrix) return CasMatrixFunction(node);
  if (CasCheckUnaryArgRel(&node)) return node;
  ExprNode* x = CasFirst(node);
  if (x->op == kOpInfinity && x->argc == 1) return LogOfInfinity(node);
  if (x->op == kOpE) {
    CasFreeTree(node);
    return CasMakeOne();
  }
  if (CasIsExpOfReal(x)) {
    ExprNode* power = CasTakeFirstArg(node);
    ExprNode *base, *y;
    CasSplitBinary(power, &base, &y);
    CasFreeTree(base);
    return y;
  }
  if (CasIsNegativeRealConstant(x)) {
    if (!CasGetComplexAllowed()) return CasFailWithError(node, kCasNonReal);
    ExprNode* positive = CasAbsLeadingFactor(CasTakeFirstArg(node));
    // ln(-3) becomes ln(3)+i·pi. The recursion sees a positive argument, so it does not return to
    // this branch.
    return CasAdd(CasLn(CasMakeUnary(kOpLn, positive)), CasMakeIPi());
  }
  // Sign 2 means negative. In Real mode this also stops negative decimals before CasLnNumber sees
  // them.
  if (!CasGetComplexAllowed() && CasSignOf(x) == 2) return CasFailWithError(node, kCasNonReal);
  if (x->op == kOpDecimal) return CasLnNumber(CasTakeFirstArg(node));
  if (!IsRect(x)) return CasLogRewrite(node, kOpLn);
  return Rectangular(node);
}

// With two arguments the first is the base and LogOfBase takes over; the rest handles one
// argument. Trailing zeros are divided out before the test for negative constants, so -100 meets
// that test only as -1.
ExprNode* CasLog(ExprNode* node) {
  if (!node || !CasFirst(node)) return node;
  CasDepthGuard guard;
  if (node->argc == 2) {
    if (CasGetArg(node, 0)->op == kOpString || CasGetArg(node, 1)->op == kOpString)
      return CasFailWithError(node, kCasWrongType);
    if (CasCheckBinaryArgs(&node, false, false)) return node;
    return LogOfBase(node);
  }
  if (node->argc != 1) return node;
  if (CasFirst(node)->op == kOpMatrix) return CasMatrixFunction(node);
  if (CasCheckUnaryArgRel(&node)) return node;
  ExprNode* x = CasFirst(node);
  if (x->op == kOpInfinity && x->argc == 1) return LogOfInfinity(node);
  if (CasIsNumber(x) && x->op != kOpComplex && CasIsZero(x)) return CasErrorFree1(node, kCasUndefined);
  if (x->op == kOpE) {
    CasFreeTree(node);
    return CasPow(Unevaluated(kOpLn, CasMakeTen()), CasMakeMinusOne());
  }
  // Inside expand's argument a positive whole number waits for the expansion, which joins
  // 2^k and 5^k into 10^k only for equal k: expand(log(20)) is 2·log(2)+log(5).
  const bool heldForExpand = x->op == kOpInteger && CasInArgContext(kCasExpandContext) && CasNumberSign(x) > 0;
  if (x->op == kOpInteger && !heldForExpand) {
    if (ExprNode* r = LogOfTrailingZeros(x)) {
      CasFreeTree(node);
      return r;
    }
  }
  if (CasIsPowerOfTenOfReal(x)) {
    ExprNode *base, *y;
    CasSplitBinary(CasTakeFirstArg(node), &base, &y);
    CasFreeTree(base);
    return y;
  }
  if (x->op == kOpDecimal) return CasLog10Decimal(CasTakeFirstArg(node));
  if (IsRect(x)) return Rectangular(node);
  if (CasIsNegativeRealConstant(x)) {
    if (!CasGetComplexAllowed()) return CasFailWithError(node, kCasNonReal);
    ExprNode* positive = CasAbsLeadingFactor(CasTakeFirstArg(node));
    return CasAdd(CasLog(CasMakeUnary(kOpLog, positive)), IPiOverLnTen());
  }
  if (CasSignOf(x) == 2) {
    if (!CasGetComplexAllowed()) return CasFailWithError(node, kCasNonReal);
    // The minus sign is spread over the terms here, since there is no leading number to change:
    // 1-2^(1/2) becomes log(-1+2^(1/2)) plus i·pi/ln(10).
    ExprNode* positive = CasDistributeProduct(CasMakeMinusOne(), CasTakeFirstArg(node));
    return CasAdd(CasMakeUnaryEval(kOpLog, positive), IPiOverLnTen());
  }
  return CasLogRewrite(node, kOpLog);
}
