// Powers that simplify as they are built: numbers raised numerically, powers
// of products and of powers taken apart, abs introduced where a root needs
// it, zero, one and infinity resolved, e and ten meeting their logarithms,
// relations raised side by side.
#include <string>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/calc_memo.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/matrix_operands.h"
#include "cas/calculus/functions/trig.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

ExprNode* CasPow(ExprNode* base, ExprNode* exponent) {
  if (!base || !exponent) return CasErrorFree2(base, exponent, kCasInternal);  // a damaged stored expression
  return CasSimplifyPower(CasMakeBinary(kOpPower, base, exponent));
}

namespace {

constexpr int kOpSignum = 15;
constexpr int kOpAbs = 16;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;

bool IsInteger(const ExprNode* n) { return n->op == kOpInteger; }
bool IsFraction(const ExprNode* n) { return n->op == kOpFraction && n->argc == 2; }
bool Odd(const ExprNode* integer) { return BigIntTestBit(CasLeafBigInt(integer), 0); }
bool IsRealNumber(const ExprNode* n) { return IsInteger(n) || IsFraction(n) || n->op == kOpDecimal; }
bool IsInequality(const ExprNode* n) { return n->op >= kOpLess && n->op <= kOpGreaterEqual; }
bool IsRelation(const ExprNode* n) { return n->op == kOpEqual || n->op == kOpNotEqual || IsInequality(n); }
bool Unary(const ExprNode* n, int op) { return n->op == op && n->argc == 1; }
bool HoldsName(const ExprNode* n) { return !(n->flags & kNodeNumeric) || CasContainsOp2(n, kOpName, kOpString); }

ExprNode* Free2(ExprNode* a, ExprNode* b, ExprNode* result) {
  CasFreeTree(a);
  CasFreeTree(b);
  return result;
}

// A decimal exponent with a small integral value becomes that integer.
ExprNode* IntegralDecimalToInteger(ExprNode* exponent) {
  if (exponent->op != kOpDecimal) return exponent;
  const DecimalNumber x = CasLeafDecimal(exponent);
  if (!CasBcdIsInteger(x) || !CasBcdLess(CasBcdAbsChecked(x), CasDecimal32768())) return exponent;
  CasFreeTree(exponent);
  return CasMakeFraction(CasBcdToShortChecked(x), 1);
}

ExprNode* PlainPower(ExprNode* base, ExprNode* exponent) {
  ExprNode* p = CasMakeBinary(kOpPower, base, exponent);
  p->flags |= kNodeEvaluated;
  return p;
}

// 1^∞ and ∞^0 are answered with 1, which the series expansion must know.
ExprNode* IndeterminateOne() {
  CasSetIndeterminateForm(true);
  return CasMakeOne();
}

bool IsInfinity(const ExprNode* n) { return n->op == kOpInfinity; }
ExprNode* Undefined() { return CasMakeError(kCasUndefined); }
bool IsComplexNumber(const ExprNode* n) { return n->op == kOpComplex && CasNumberKind(n) == kOpComplex; }
const ExprNode* RealPart(const ExprNode* z) { return CasGetArg(z, 0); }
const ExprNode* ImaginaryPart(const ExprNode* z) { return CasGetArg(z, 1); }
int Sign(const ExprNode* number) { return CasNumberSign(number); }

// The direction of an infinity: its argument, or null for a damaged node (taken as unsigned).
const ExprNode* Direction(const ExprNode* inf) { return inf->argc >= 1 ? CasFirst(inf) : nullptr; }
bool DirectionIsUnit(const ExprNode* d, int re, int im) {
  if (!d) return re == 0 && im == 0;
  if (im == 0) return (re == 0 && CasIsZero(d)) || (re == 1 && CasIsOne(d)) || (re == -1 && CasIsMinusOne(d));
  return IsComplexNumber(d) && CasIsZero(RealPart(d)) && (im == 1 ? CasIsOne(ImaginaryPart(d)) : CasIsMinusOne(ImaginaryPart(d)));
}

// |x| against 1 (0 equal, 1 greater, 2 less, 3 not known).
int MagnitudeAgainstOne(const ExprNode* x) {
  const int kind = CasNumberKind(x);
  if (kind == kOpInteger || kind == kOpFraction || kind == kOpDecimal) {
    ExprNode* magnitude = CasCopyTree(x);
    if (Sign(magnitude) < 0) magnitude = CasNegateNumber(magnitude);
    const int against = CasCompareWithOne(magnitude);
    CasFreeTree(magnitude);
    return against;
  }
  if (kind == kOpComplex) {
    // |x| against 1 as re² + im² against 1.
    ExprNode* re2 = CasMulNumbers(CasCopyTree(RealPart(x)), CasCopyTree(RealPart(x)));
    ExprNode* im2 = CasMulNumbers(CasCopyTree(ImaginaryPart(x)), CasCopyTree(ImaginaryPart(x)));
    ExprNode* square = CasAddNumbers(re2, im2);
    const int against = CasCompareWithOne(square);
    CasFreeTree(square);
    return against;
  }
  if (CasSignOf(x) == 1) return CasCompareWithOne(x);
  ExprNode* magnitude = CasEval(CasMakeUnary(kOpAbs, CasCopyTree(x)));
  const int against = CasCompareWithOne(magnitude);
  CasFreeTree(magnitude);
  return against;
}

// 0^x: a complex exponent by its real part; 0 for a positive one, unsigned ∞
// for a negative one, Undefined for 0; a numeric exponent by its approximation.
ExprNode* ZeroBase(ExprNode* base, ExprNode* x) {
  if (IsComplexNumber(x)) {
    ExprNode* re = CasCopyTree(RealPart(x));
    CasFreeTree(x);
    x = re;
  }
  if (IsRealNumber(x)) {
    const int sign = Sign(x);
    return Free2(base, x, sign == 0 ? Undefined() : sign > 0 ? CasMakeZero() : CasMakeInfinity());
  }
  if (!(x->flags & kNodeNumeric) || x->op == kOpName) return PlainPower(base, x);
  ExprNode* value = CasApprox(CasCopyTree(x));
  if (CasNumberKind(value) != 0 && CasNumberKind(value) != kOpError) {
    CasFreeTree(x);
    return ZeroBase(base, value);
  }
  CasFreeTree(value);
  return PlainPower(base, x);
}

// ∞(d)^e(er + ei·i): the base directions -1 and i against -i, where the
// exponent's direction decides between 0 and unsigned ∞.
ExprNode* InfinityToComplexInfinity(const ExprNode* d, const ExprNode* e) {
  if (!IsComplexNumber(e)) return Undefined();
  const ExprNode* er = RealPart(e);
  const ExprNode* ei = ImaginaryPart(e);
  const int sr = Sign(er), si = Sign(ei);
  if (DirectionIsUnit(d, -1, 0) || DirectionIsUnit(d, 0, 1)) {
    if (CasIsOne(ei)) return CasMakeZero();
    if (CasIsMinusOne(ei)) return CasMakeInfinity();
    if (sr > 0 && si < 0) return CasMakeInfinity();
    if (sr < 0 && si > 0) return CasMakeZero();
  } else if (DirectionIsUnit(d, 0, -1)) {
    if (CasIsOne(ei)) return CasMakeInfinity();
    if (CasIsMinusOne(ei)) return CasMakeZero();
    if (sr > 0 && si > 0) return CasMakeInfinity();
    if (sr < 0 && si < 0) return CasMakeZero();
  }
  return Undefined();
}

// ∞^x by x: complex exponents by their real part, infinities by the
// directions, real ones by their sign.
ExprNode* InfinityBase(ExprNode* base, ExprNode* x) {
  if (IsComplexNumber(x)) {
    const int sign = Sign(RealPart(x));
    return Free2(base, x, sign == 0 ? Undefined() : sign > 0 ? CasMakeInfinity() : CasMakeZero());
  }
  if (CasIsZero(x)) return Free2(base, x, IndeterminateOne());
  if (CasIsMinusInfinity(x)) return Free2(base, x, CasMakeZero());
  if (CasIsPlusInfinity(x)) return Free2(base, x, CasIsPlusInfinity(base) ? CasMakePlusInfinity() : CasMakeInfinity());
  if (IsInfinity(x)) {
    const ExprNode* e = Direction(x);
    return Free2(base, x, e ? InfinityToComplexInfinity(Direction(base), e) : Undefined());
  }
  const int sign = CasSignOf(x);
  if (sign == 2) return Free2(base, x, CasMakeZero());
  if (sign == 1) {
    const ExprNode* d = Direction(base);
    if (!d || CasIsZero(d)) return Free2(base, x, CasMakeInfinity());
    // +∞ times d^x: +∞ for d = 1, +∞·(-1)^x for -∞.
    ExprNode* direction = CasCopyTree(d);
    CasFreeTree(base);
    return CasMul(CasMakePlusInfinity(), CasPow(direction, x));
  }
  return PlainPower(base, x);
}

// x^∞(±i): by where x lies in the plane.
ExprNode* ToImaginaryInfinity(const ExprNode* x, bool plusI) {
  if (!CasNumberKind(x)) return Undefined();
  if (IsRealNumber(x)) {
    if (Sign(x) > 0) return Undefined();
    if (plusI) return CasMakeZero();
    return CasIsMinusOne(x) ? CasMakePlusInfinity() : CasMakeInfinity();
  }
  if (!IsComplexNumber(x)) return Undefined();
  const int si = Sign(ImaginaryPart(x));
  if (CasIsZero(RealPart(x))) return (si > 0) == plusI ? CasMakeZero() : CasMakePlusInfinity();
  return (si > 0) == plusI ? CasMakeZero() : CasMakeInfinity();
}

// x^∞(a + bi) for another complex direction: the sign of a·ln|x| - b·arg(x)
// decides between 0 and unsigned ∞; Undefined where it is not known.
ExprNode* ToComplexInfinity(const ExprNode* x, const ExprNode* d) {
  const bool negativeReal = IsRealNumber(x) && Sign(x) < 0;
  if (!negativeReal && !IsComplexNumber(x)) return Undefined();
  const int si = IsComplexNumber(x) ? Sign(ImaginaryPart(x)) : 0;
  const bool upper = negativeReal || si > 0;
  const bool lower = !negativeReal && si < 0;
  const int against = MagnitudeAgainstOne(x);
  if ((!upper && !lower) || (against != 1 && against != 2)) return Undefined();
  const int a = Sign(RealPart(d)), b = Sign(ImaginaryPart(d));
  const bool small = against == 2;
  // The rows of upper points; lower points mirror b.
  const int bb = upper ? b : -b;
  if (small) {
    if (a > 0 && bb > 0) return CasMakeZero();
    if (a < 0 && bb < 0) return CasMakeInfinity();
  } else {
    if (a > 0 && bb < 0) return CasMakeInfinity();
    if (a < 0 && bb > 0) return CasMakeZero();
  }
  return Undefined();
}

// x^∞ by where x lies against 0, 1 and -1; Undefined where that is not known.
ExprNode* InfinityExponent(ExprNode* base, ExprNode* exponent) {
  const bool reeval = CasGetReevaluating() && HoldsName(base);
  const ExprNode* d = Direction(exponent);
  if (d && IsComplexNumber(d) && !CasIsZero(base) && !CasIsOne(base)) {
    ExprNode* result = DirectionIsUnit(d, 0, 1)    ? ToImaginaryInfinity(base, true)
                       : DirectionIsUnit(d, 0, -1) ? ToImaginaryInfinity(base, false)
                                                   : ToComplexInfinity(base, d);
    return Free2(base, exponent, result);
  }
  if (!CasIsSignedInfinity(exponent)) {
    if (CasIsOne(base)) return Free2(base, exponent, IndeterminateOne());
    return reeval ? PlainPower(base, exponent) : Free2(base, exponent, Undefined());
  }
  const bool plus = CasIsPlusInfinity(exponent);
  if (CasIsZero(base)) return Free2(base, exponent, plus ? CasMakeZero() : CasMakeInfinity());
  if (CasIsOne(base)) return Free2(base, exponent, IndeterminateOne());
  const int sign = CasSignOf(base);
  const int against = MagnitudeAgainstOne(base);
  if (against == 1 || against == 2) {
    const bool grows = (against == 1) == plus;
    ExprNode* big = sign == 1 ? CasMakePlusInfinity() : CasMakeInfinity();
    return Free2(base, exponent, grows ? big : CasMakeZero());
  }
  return reeval ? PlainPower(base, exponent) : Free2(base, exponent, Undefined());
}

bool Verifying() { return CasIsAppCall() == 2; }

// Not negative for any value of its names, by its form: abs, known positive
// parts, and sums, products and real powers of such.
bool NonNegativeByAbs(ExprNode* t) {
  if (Unary(t, kOpAbs) || (CasNumberKind(t) != 0 && CasIsZero(t)) || CasIsKnownPositive(t)) return true;
  CasDepthGuard guard;
  if (t->op == kOpSum || t->op == kOpProduct) {
    bool all = t->argc > 0;
    for (ExprNode* a : CasArgVector(t)) all = all && NonNegativeByAbs(a);
    return all;
  }
  if (t->op == kOpPower && t->argc == 2) {
    ExprNode* e = CasGetArg(t, 1);
    if (IsInteger(e) && !Odd(e)) return true;
    return IsRealNumber(e) && NonNegativeByAbs(CasGetArg(t, 0));
  }
  return false;
}

// What verification lets through as a base that cannot be negative: it holds
// an abs and is not negative whatever the abs parts are. (Reading the abs
// parts as 0 alone would pass 1 - abs(x), which is negative for x = 2.)
bool NonNegativeWithAbs(ExprNode* t) { return CasContainsOp(t, kOpAbs) && NonNegativeByAbs(t); }

// (a^b)^c: exponents multiply where no branch of a root is lost; an even
// power under an even root takes abs of its base in Real mode.
ExprNode* PowerOfPower(ExprNode* base, ExprNode* c) {
  ExprNode* b = CasGetArg(base, 1);
  const bool complexMode = CasGetComplexAllowed() != 0;
  bool takeAbs = false;
  bool multiply = IsInteger(c);
  if (!multiply && IsFraction(b) && MagnitudeAgainstOne(b) == 2) {
    // |b| < 1: a root raised again.
    if (complexMode) {
      multiply = true;
    } else if (!HoldsName(c)) {
      multiply = true;
      ExprNode* bc = CasMulNumbers(CasCopyTree(b), CasCopyTree(c));
      const ExprNode* top = IsFraction(bc) ? CasGetArg(bc, 0) : bc;
      takeAbs = !IsFraction(c) || (!Odd(CasGetArg(b, 0)) && (!IsRealNumber(bc) || bc->op == kOpDecimal || Odd(top)));
      CasFreeTree(bc);
    }
  }
  if (!multiply && CasIsKnownPositive(CasGetArg(base, 0)) && CasNumberKind(b) != kOpComplex) multiply = true;
  if (!multiply) {
    const bool realNames = CasGetItem37Mode() != 0;
    if ((complexMode && !realNames) || !IsFraction(c) || CasContainsOp(CasGetArg(base, 0), kOpComplex)) {
      return PlainPower(base, c);
    }
    const bool qOdd = Odd(CasGetArg(c, 1));
    if (Verifying() && NonNegativeWithAbs(CasGetArg(base, 0))) {
      // No branch to lose and no abs to add.
    } else if (IsInteger(b)) {
      if ((complexMode && qOdd) || (Odd(b) && !qOdd)) return PlainPower(base, c);
    } else if (IsFraction(b)) {
      const bool kOdd = Odd(CasGetArg(b, 1));
      if ((complexMode && (kOdd || qOdd)) || !kOdd || (Odd(CasGetArg(b, 0)) && !qOdd)) return PlainPower(base, c);
    } else {
      return PlainPower(base, c);
    }
    takeAbs = !qOdd && !(Verifying() && NonNegativeWithAbs(CasGetArg(base, 0)));
  }
  ExprNode *a, *e;
  CasSplitBinary(base, &a, &e);
  if (takeAbs) a = CasEval(CasMakeUnary(kOpAbs, a));
  ExprNode* exponent = CasMul(e, c);
  if (CasIsOne(exponent)) {
    CasFreeTree(exponent);
    return a;
  }
  return CasPow(a, exponent);
}

bool EvenIntegerPower(const ExprNode* f) {
  return f->op == kOpPower && f->argc == 2 && IsInteger(CasGetArg(f, 1)) && !Odd(CasGetArg(f, 1));
}

// Numerator and denominator of a product's factors (copies): powers with a
// negative number exponent and the denominator of a fraction go below.
void SplitNumeratorDenominator(const ExprNode* product, ExprNode** num, ExprNode** den) {
  ExprNode* n = CasNewNode(kOpProduct, 0);
  ExprNode* d = CasNewNode(kOpProduct, 0);
  for (const ExprNode* f : CasArgVector(product)) {
    if (f->op == kOpPower && f->argc == 2 && IsRealNumber(CasGetArg(f, 1)) && CasNumberSign(CasGetArg(f, 1)) < 0) {
      CasAppendArg(d, CasPow(CasCopyTree(CasGetArg(f, 0)), CasNegateNumber(CasCopyTree(CasGetArg(f, 1)))));
    } else if (IsFraction(f)) {
      CasAppendArg(n, CasCopyTree(CasGetArg(f, 0)));
      CasAppendArg(d, CasCopyTree(CasGetArg(f, 1)));
    } else {
      CasAppendArg(n, CasCopyTree(f));
    }
  }
  *num = CasFinishProduct(n);
  *den = CasFinishProduct(d);
}

// The factors of a product, or the tree itself as the one factor (copies).
void AppendFactors(const ExprNode* t, std::vector<ExprNode*>* out) {
  if (t->op == kOpProduct) {
    for (const ExprNode* f : CasArgVector(t)) out->push_back(CasCopyTree(f));
  } else if (!(IsInteger(t) && CasIsOne(t))) {
    out->push_back(CasCopyTree(t));
  }
}

// (f1·f2·…)^c factor by factor (the factors consumed, base kept for a power
// that stays): even powers rooted one by one, so that abs comes in where it
// must; a factor that holds an abs and cannot be negative raised directly;
// the rest under one power. Null when nothing could be taken out.
ExprNode* FactorByFactor(std::vector<ExprNode*> factors, const ExprNode* c) {
  ExprNode* taken = CasNewNode(kOpProduct, 0);
  ExprNode* rest = CasNewNode(kOpProduct, 0);
  for (ExprNode* f : factors) {
    if (EvenIntegerPower(f)) {
      CasAppendArg(taken, CasPow(f, CasCopyTree(c)));
    } else if (f->op == kOpPower && f->argc == 2 && NonNegativeWithAbs(CasGetArg(f, 0))) {
      ExprNode *h, *e;
      CasSplitBinary(f, &h, &e);
      CasAppendArg(taken, CasPow(h, CasMul(e, CasCopyTree(c))));
    } else if (NonNegativeWithAbs(f)) {
      CasAppendArg(taken, CasPow(f, CasCopyTree(c)));
    } else {
      CasAppendArg(rest, f);
    }
  }
  rest = CasFinishProduct(rest);
  if (taken->argc == 0 || (CasIsHalf(c) && CasIsKnownNegative(rest))) {
    CasFreeTree(taken);
    CasFreeTree(rest);
    return nullptr;
  }
  CasAppendArg(taken, CasPow(rest, CasCopyTree(c)));
  return CasSimplifyProduct(taken);
}

// The square-free form of t (consumed), a product factor by factor: the form
// of a product in several names looks at one name only.
ExprNode* SquareFreeEach(ExprNode* t) {
  if (t->op != kOpProduct) return CasSquareFreeForm(t);
  ExprNode* product = CasNewNode(kOpProduct, 0);
  for (ExprNode* f : CasTakeArgVector(t)) CasAppendArg(product, CasSquareFreeForm(f));
  CasFreeTree(t);
  return CasSimplifyProduct(product);
}

// (f1·f2·…)^c in Real mode with c = 1/2, and for any c while verifying:
// numerator and denominator in square-free form; an even power over a plain
// integer or an even power is abs(num^(1/2))/den^(1/2); otherwise factor by
// factor. The power stays when nothing comes out of the root, or when the
// rest is known negative.
ExprNode* SquareRootOfProduct(ExprNode* base, ExprNode* c) {
  ExprNode *num, *den;
  SplitNumeratorDenominator(base, &num, &den);
  num = SquareFreeEach(num);
  den = SquareFreeEach(den);
  if (CasIsErrorNode(num) || CasIsErrorNode(den)) {
    CasFreeTree(num);
    CasFreeTree(den);
    return PlainPower(base, c);
  }
  if (CasIsHalf(c) && EvenIntegerPower(num) && (den->op == kOpInteger || EvenIntegerPower(den))) {
    Free2(base, c, nullptr);
    ExprNode* top = CasPow(num, CasMakeHalf());
    if (top->op != kOpAbs && !CasIsKnownPositive(top)) top = CasEval(CasMakeUnary(kOpAbs, top));
    return CasDiv(top, CasPow(den, CasMakeHalf()));
  }
  std::vector<ExprNode*> factors;
  AppendFactors(num, &factors);
  if (!(IsInteger(den) && CasIsOne(den))) factors.push_back(CasMakeBinary(kOpPower, CasCopyTree(den), CasMakeMinusOne()));
  CasFreeTree(num);
  CasFreeTree(den);
  ExprNode* result = FactorByFactor(std::move(factors), c);
  if (!result) return PlainPower(base, c);
  Free2(base, c, nullptr);
  return result;
}

// Verification: a sum base factored, and a product base (given or factored,
// a perfect power being a product of one factor) raised factor by factor;
// anything else stays a power.
ExprNode* VerifiedPower(ExprNode* base, ExprNode* c) {
  ExprNode* product = base->op == kOpSum ? CasFactorCore(CasCopyTree(base)) : CasCopyTree(base);
  if (product->op != kOpProduct && !(base->op == kOpSum && product->op == kOpPower)) {
    CasFreeTree(product);
    return PlainPower(base, c);
  }
  std::vector<ExprNode*> factors;
  AppendFactors(product, &factors);
  CasFreeTree(product);
  ExprNode* result = FactorByFactor(std::move(factors), c);
  if (!result) return PlainPower(base, c);
  Free2(base, c, nullptr);
  return result;
}

// (f1·f2·…)^c, c a real number: an integer power goes to every factor; a
// root goes to a leading number apart from the rest; in Real mode a square
// root takes the even powers out.
ExprNode* PowerOfProduct(ExprNode* base, ExprNode* c) {
  if (IsInteger(c)) {
    ExprNode* product = CasNewNode(kOpProduct, 0);
    for (ExprNode* f : CasTakeArgVector(base)) CasAppendArg(product, CasPow(f, CasCopyTree(c)));
    CasFreeTree(base);
    CasFreeTree(c);
    return CasSimplifyProduct(product);
  }
  ExprNode* first = CasGetArg(base, 0);
  if (IsFraction(c) && IsRealNumber(first) && !CasIsMinusOne(first)) {
    ExprNode* f1 = CasPopFirstArg(base);
    ExprNode* rest = base->argc == 1 ? CasTakeFirstArg(base) : base;
    if (CasNumberSign(f1) < 0 && !CasIsKnownPositive(rest)) {
      f1 = CasNegateNumber(f1);
      rest = CasDistributeProduct(CasMakeMinusOne(), rest);
    }
    ExprNode* c2 = CasCopyTree(c);
    return CasMul(CasPow(f1, c), CasPow(rest, c2));
  }
  if ((!CasGetComplexAllowed() && CasIsHalf(c)) || Verifying()) return SquareRootOfProduct(base, c);
  return PlainPower(base, c);
}

// abs(u)^n for u known not complex: even n gives u^n, odd n abs(u)·u^(n-1),
// p/q with p odd and above 1 gives (abs(u)^p)^(1/q). A negative odd p stays:
// abs(u)^p is then left as it is, and the power of a power, taking abs(u) as
// positive, multiplies the exponents back into abs(u)^(p/q) without end.
ExprNode* AbsBase(ExprNode* base, ExprNode* n) {
  const ExprNode* u = CasGetArg(base, 0);
  if (CasIsAppCall() == 2 || CasInArgContext(kCasLogContext) || CasMayBeComplex(u)) return PlainPower(base, n);
  if (IsInteger(n) && !Odd(n)) return CasPow(CasTakeFirstArg(base), n);
  if (IsInteger(n) && CasNumberSign(n) > 0) {
    ExprNode* u2 = CasCopyTree(CasGetArg(base, 0));
    return CasMul(base, CasPow(u2, CasAddNumbers(n, CasMakeMinusOne())));
  }
  if (IsFraction(n) && Odd(CasGetArg(n, 0)) && !CasIsOne(CasGetArg(n, 0)) && CasNumberSign(n) > 0) {
    ExprNode *p, *q;
    CasSplitBinary(n, &p, &q);
    return CasPow(CasPow(base, p), CasMakeFractionOfLeaves(CasMakeOne(), q));
  }
  return PlainPower(base, n);
}

ExprNode* LogarithmBase(ExprNode* base, ExprNode* x, int logOp);

bool StaysUnevaluated(const ExprNode* t) { return CasContainsOp2(t, kOpSin, kOpCos); }

// e^(i·y) = cos(y) + i·sin(y) when both evaluate.
ExprNode* ImaginaryExponent(ExprNode* base, ExprNode* x) {
  const ExprNode* y = ImaginaryPart(x);
  ExprNode* c = CasEval(CasMakeUnary(kOpCos, CasCopyTree(y)));
  ExprNode* sn = CasEval(CasMakeUnary(kOpSin, CasCopyTree(y)));
  if (StaysUnevaluated(c) || StaysUnevaluated(sn)) {
    CasFreeTree(c);
    CasFreeTree(sn);
    return PlainPower(base, x);
  }
  CasFreeTree(base);
  CasFreeTree(x);
  return CasAdd(c, CasMul(CasMakeI(), sn));
}

// e^(b·i·π·rest) = (-1)^k with k = b·rest: exact for whole and half turns
// (k with denominator 1 or 2); other multiples stay.
ExprNode* ImaginaryPiMultiple(ExprNode* base, ExprNode* x) {
  ExprNode* k = CasCopyTree(ImaginaryPart(CasGetArg(x, 0)));
  for (int i = 2; i < x->argc; ++i) k = CasMul(k, CasCopyTree(CasGetArg(x, i)));
  const bool whole = IsInteger(k);
  const bool half = IsFraction(k) && CasIsIntegerK(CasGetArg(k, 1), 2);
  if (!whole && !half) {
    // e^(i·k·pi) = cos(k·pi) + i·sin(k·pi) where the exact tables know the angle.
    ExprNode* angle = CasMakeBinary(kOpProduct, k, CasMakePi());
    CasUpdateNumericFlag(angle);
    if (CasReduceMultipleOfPi(&angle)) {
      ExprNode* s = CasSinExactValue(CasMakeUnary(kOpSin, CasCopyTree(angle)));
      if (!(s->op == kOpSin && s->argc == 1)) {
        ExprNode* c = CasCos(CasMakeUnary(kOpCos, CasCopyTree(angle)));
        if (!(c->op == kOpCos && c->argc == 1)) {
          CasFreeTree(angle);
          Free2(base, x, nullptr);
          return CasAdd(c, CasMul(CasMakeI(), s));
        }
        CasFreeTree(c);
      }
      CasFreeTree(s);
    }
    CasFreeTree(angle);
    return PlainPower(base, x);
  }
  Free2(base, x, nullptr);
  // k = n or n/2: the parity of n, or the quarter turns n mod 4 for halves.
  const BigInt* n = CasLeafBigInt(whole ? k : CasGetArg(k, 0));
  int r = (BigIntTestBit(n, 0) ? 1 : 0) + (BigIntTestBit(n, 1) ? 2 : 0);
  if (BigIntIsNegative(n)) r = (4 - r) % 4;  // the magnitude's bits of a negative n
  CasFreeTree(k);
  if (whole) return r % 2 == 0 ? CasMakeOne() : CasMakeMinusOne();
  ExprNode* i = CasMakeI();
  return r == 1 ? i : CasNegateNumber(i);
}

// e^(a + b + ...): each term whose own power of e simplifies to something
// else (e^ln(u) = u) is taken out as a factor: e^(a + ln(b)) = b·e^a.
ExprNode* ESum(ExprNode* base, ExprNode* x) {
  std::vector<ExprNode*> out;
  std::vector<ExprNode*> kept;
  for (ExprNode* t : CasTakeArgVector(x)) {
    ExprNode* power = CasPow(CasMakeE(), CasCopyTree(t));
    const bool stays = power->op == kOpPower && power->argc == 2 && CasGetArg(power, 0)->op == kOpE;
    if (stays) {
      CasFreeTree(power);
      kept.push_back(t);
    } else {
      CasFreeTree(t);
      out.push_back(power);
    }
  }
  for (ExprNode* t : kept) CasAppendArg(x, t);
  if (out.empty()) return PlainPower(base, x);
  ExprNode* product = CasNewNode(kOpProduct, 0);
  for (ExprNode* f : out) CasAppendArg(product, f);
  if (x->argc == 0) {
    Free2(base, x, nullptr);
  } else {
    CasUpdateNumericFlag(x);
    CasAppendArg(product, PlainPower(base, x->argc == 1 ? CasTakeFirstArg(x) : x));
  }
  return CasSimplifyProduct(product);
}

// 10^(x + log(u)) = u·10^x.
ExprNode* TenSum(ExprNode* base, ExprNode* x) {
  for (ExprNode* t : CasArgVector(x)) {
    if (!Unary(t, kOpLog)) continue;
    ExprNode* u = CasCopyTree(CasFirst(t));
    ExprNode* rest = CasSub(x, CasCopyTree(t));
    return CasMul(u, CasPow(base, rest));
  }
  return PlainPower(base, x);
}

// e^(re + im·i) = e^re·(cos(im) + i·sin(im)) for a product with a constant
// non-real part whose cosine and sine both come out exactly; null when
// the power stays.
ExprNode* ComplexProductExponent(ExprNode* x) {
  // A product holding names has no constant imaginary part worth the
  // rectangular rewrite, which can be long.
  if (HoldsName(x)) {
    CasFreeTree(x);
    return nullptr;
  }
  if (CasContainsOp(x, kOpPi)) x = CasDecimalsToFractions(x);
  ExprNode* im = CasImagPart(CasCopyTree(x));
  if (CasIsZero(im) || !(im->flags & kNodeNumeric) || HoldsName(im)) {
    CasFreeTree(im);
    return nullptr;
  }
  ExprNode* c = CasEval(CasMakeUnary(kOpCos, CasCopyTree(im)));
  ExprNode* sn = CasEval(CasMakeUnary(kOpSin, im));
  if (StaysUnevaluated(c) || StaysUnevaluated(sn) || CasIsErrorNode(c) || CasIsErrorNode(sn)) {
    CasFreeTree(c);
    CasFreeTree(sn);
    return nullptr;
  }
  ExprNode* turn = CasAdd(c, CasMul(CasMakeI(), sn));
  ExprNode* re = CasRealPart(CasCopyTree(x));
  if (CasIsZero(re)) {
    CasFreeTree(re);
    return turn;
  }
  return CasMul(CasPow(CasMakeE(), re), turn);
}

// The logarithms of an exponent brought into one where they merge, so that
// e^(ln(2)/2 + ln(3)/2) meets ln(6^(1/2)); an exponent that the merging
// spoils is simplified instead.
ExprNode* MergeExponentLogs(ExprNode* x, int logOp) {
  if (Unary(x, logOp) || !CasContainsOp2(x, kOpLn, kOpLog)) return x;
  if (logOp == kOpLog && CasContainsOp(x, kOpLn)) return x;
  ExprNode* merged = CasCombineLogarithms(CasCopyTree(x));
  if (CasTreesEqual(merged, x)) {
    CasFreeTree(merged);
    return x;
  }
  merged = CasResolveHeldNodes(CasEval(merged));
  if (!CasIsErrorNode(merged)) {
    CasFreeTree(x);
    return merged;
  }
  CasFreeTree(merged);
  return CasSimplifyCore(x);
}

// e^ln(u) and 10^log(u) are u; e^(c·ln(u)) and 10^(c·log(u)) are u^c.
ExprNode* LogarithmBase(ExprNode* base, ExprNode* x, int logOp) {
  x = MergeExponentLogs(x, logOp);
  if (Unary(x, logOp)) return Free2(base, nullptr, CasTakeFirstArg(x));
  if (x->op == kOpProduct) {
    for (int i = 0; i < x->argc; ++i) {
      ExprNode* f = CasGetArg(x, i);
      if (!Unary(f, logOp)) continue;
      ExprNode* u = CasCopyTree(CasGetArg(f, 0));
      CasSetArgAt(x, i, CasMakeOne());
      CasFreeTree(f);
      CasFreeTree(base);
      return CasPow(u, CasSimplifyProduct(x));
    }
  }
  if (logOp == kOpLn && Unary(x, kOpLog)) {
    // e^log(u) = u^(1/ln(10)).
    CasFreeTree(base);
    ExprNode* u = CasTakeFirstArg(x);
    return CasPow(u, CasPow(CasEval(CasMakeUnary(kOpLn, CasMakeTen())), CasMakeMinusOne()));
  }
  if (x->op == kOpSum) return logOp == kOpLn ? ESum(base, x) : TenSum(base, x);
  if (logOp == kOpLn && IsComplexNumber(x) && CasIsZero(RealPart(x))) return ImaginaryExponent(base, x);
  if (logOp == kOpLn && x->op == kOpProduct && x->argc >= 2 && IsComplexNumber(CasGetArg(x, 0)) &&
      CasIsZero(RealPart(CasGetArg(x, 0))) && CasGetArg(x, 1)->op == kOpPi)
    return ImaginaryPiMultiple(base, x);
  if (logOp == kOpLn && x->op == kOpProduct && CasContainsOp(x, kOpComplex)) {
    if (ExprNode* turned = ComplexProductExponent(CasCopyTree(x))) return Free2(base, x, turned);
  }
  return PlainPower(base, x);
}

bool HasBothSides(const ExprNode* relation) {
  return relation->argc == 2 && CasGetArg(relation, 0) && CasGetArg(relation, 1);
}

// The relation op(L^qL, R^qR), evaluated again by its own handler.
ExprNode* RaiseSides(ExprNode* relation, int op, ExprNode* qL, ExprNode* qR) {
  ExprNode *l, *r;
  CasSplitBinary(relation, &l, &r);
  ExprNode* raised = CasMakeBinary(op, CasPow(l, qL), CasPow(r, qR));
  if (op == kOpEqual) return CasEqual(raised);
  if (op == kOpNotEqual) return CasNotEqual(raised);
  return CasEval(raised);
}

// What side^∞ becomes, as a class: 2 the highest, 0 the lowest, -1 none.
// For +∞: above 1 (∞), 1, non-negative below 1 (0); for -∞: positive below
// 1 (∞), 1, above 1 (0).
int InfinityClass(const ExprNode* side, bool plus) {
  const int against = CasCompareWithOne(side);
  const int sign = CasSignOf(side);
  if (against == 0) return 1;
  if (against == 1) return plus ? 2 : 0;
  if (against == 2 && (sign == 1 || (plus && sign == 0))) return plus ? 0 : 2;
  return -1;
}

enum Decision { kReversed = 0, kKept = 1, kEquation = 2, kUndecided = -1, kStays = -2 };

bool IsLess(int op) { return op == kOpLess || op == kOpLessEqual; }

// Whether an inequality raised to q keeps or turns its direction, from the
// signs of its smaller side s and greater side g.
int InequalityDecision(const ExprNode* relation, const ExprNode* q) {
  const bool less = IsLess(relation->op);
  const ExprNode* s = CasGetArg(relation, less ? 0 : 1);
  const ExprNode* g = CasGetArg(relation, less ? 1 : 0);
  const int ss = CasSignOf(s), gs = CasSignOf(g);
  const bool sNonNegative = ss == 1 || ss == 0;
  const bool gNonPositive = gs == 2 || gs == 0;
  if (CasIsZero(q) && CasNumberKind(q) != 0) {
    const ExprNode* l = CasGetArg(relation, 0);
    const ExprNode* r = CasGetArg(relation, 1);
    const bool nonZero = less ? (CasSignOf(l) == 1 || CasSignOf(r) == 2) : (CasSignOf(l) == 2 || CasSignOf(r) == 1);
    return nonZero ? kEquation : kUndecided;
  }
  if (IsInteger(q)) {
    if (Sign(q) > 0) {
      if (Odd(q) || sNonNegative) return kKept;
      return gNonPositive ? kReversed : kUndecided;
    }
    if (ss == 1) return kReversed;
    if (gs == 2) return Odd(q) ? kReversed : kKept;
    return kUndecided;
  }
  if (IsFraction(q)) {
    const bool positive = Sign(q) > 0;
    const bool pOdd = Odd(CasGetArg(q, 0));
    if (sNonNegative) {
      if (positive) return kKept;
      return ss == 1 ? kReversed : kUndecided;
    }
    if (CasGetComplexAllowed() || !Odd(CasGetArg(q, 1))) return kUndecided;
    if (positive && pOdd) return kKept;
    if (gs == 2) return (positive && !pOdd) || (!positive && pOdd) ? kReversed : kKept;
    if (gs == 0 && positive) return kReversed;  // an even numerator: odd ones were kept above
    return kUndecided;
  }
  if (IsInfinity(q)) return kUndecided;
  const int sq = (q->flags & kNodeNumeric) ? CasSignOf(q) : 3;
  if (sq == 1) return sNonNegative ? kKept : kUndecided;
  if (sq == 2) return ss == 1 ? kReversed : kUndecided;
  return kStays;
}

// The op a relation takes with both sides raised to ±∞, from the classes of
// the sides; 0 when they leave it open.
int InfinityPowerOp(const ExprNode* relation, const ExprNode* q, bool notEqual) {
  const bool plus = CasIsPlusInfinity(q);
  const int cl = InfinityClass(CasGetArg(relation, 0), plus);
  const int cr = InfinityClass(CasGetArg(relation, 1), plus);
  if (!CasIsSignedInfinity(q) || cl < 0 || cr < 0) return 0;
  const int op = cl == cr ? kOpEqual : cl > cr ? kOpGreater : kOpLess;
  return notEqual && op != kOpEqual ? kOpNotEqual : op;
}

int InequalityPowerOp(const ExprNode* relation, const ExprNode* q) {
  if (q->op == kOpList || q->op == kOpMatrix || (CasIsRelation(q) && q->op != kOpEqual)) return kCasPowerRefused;
  if (IsInfinity(q)) return Direction(q) && CasIsSignedInfinity(q) ? InfinityPowerOp(relation, q, false) : 0;
  int decision;
  if (q->op == kOpEqual) {
    // L to E1 and R to E2, the direction decided by E1 and failing that by E2.
    decision = InequalityDecision(relation, CasGetArg(q, 0));
    if (decision == kUndecided || decision == kStays) decision = InequalityDecision(relation, CasGetArg(q, 1));
  } else {
    decision = InequalityDecision(relation, q);
  }
  if (decision == kStays) return kCasPowerStays;
  if (decision == kUndecided) return 0;
  return decision == kEquation ? kOpEqual : decision == kKept ? relation->op : CasFlipInequalityOp(relation->op);
}

int NotEqualPowerOp(const ExprNode* relation, const ExprNode* q) {
  if (q->op == kOpList || q->op == kOpMatrix || CasIsRelation(q)) return kCasPowerRefused;
  if (IsInfinity(q)) return InfinityPowerOp(relation, q, true);
  const bool complexMode = CasGetComplexAllowed() != 0;
  const bool sideZero = CasIsZero(CasGetArg(relation, 0)) || CasIsZero(CasGetArg(relation, 1));
  int decision = kUndecided;
  if (IsInteger(q)) {
    if (CasIsZero(q)) decision = kEquation;
    else if (CasIsOne(q) || CasIsMinusOne(q) || (Odd(q) && !complexMode)) decision = kKept;
    else if (Sign(q) > 0 && sideZero) decision = kKept;
  } else {
    const bool number = IsRealNumber(q);
    if (complexMode && number && CasCompareWithOne(q) == 2) {
      decision = kKept;
    } else if (!complexMode && IsFraction(q) && Odd(CasGetArg(q, 1))) {
      decision = kKept;
    } else {
      const int sq = number ? (Sign(q) > 0 ? 1 : 2) : CasSignOf(q);
      if (sq == 1 && sideZero) decision = kKept;
    }
  }
  if (decision == kUndecided) return 0;
  return decision == kEquation ? kOpEqual : kOpNotEqual;
}

}  // namespace

int CasRelationPowerOp(const ExprNode* relation, const ExprNode* q) {
  if (!HasBothSides(relation) || (q->op == kOpEqual && !HasBothSides(q))) return kCasPowerDamaged;
  return relation->op == kOpNotEqual ? NotEqualPowerOp(relation, q) : InequalityPowerOp(relation, q);
}

namespace {

// The rule's verdict carried out on relation^q (both consumed).
ExprNode* RaiseRelation(ExprNode* relation, ExprNode* q) {
  const int op = CasRelationPowerOp(relation, q);
  if (op == kCasPowerRefused) return Free2(relation, q, CasMakeError(kCasWrongType));
  if (op == kCasPowerDamaged) return Free2(relation, q, CasMakeError(kCasInternal));
  if (op == 0) return Free2(relation, q, CasMakeError(kCasDomain));
  if (op == kCasPowerStays) return PlainPower(relation, q);
  ExprNode *qL = q, *qR = nullptr;
  if (q->op == kOpEqual) CasSplitBinary(q, &qL, &qR);
  if (!qR) qR = CasCopyTree(qL);
  return RaiseSides(relation, op, qL, qR);
}

}  // namespace

ExprNode* CasInequalityPowerRule(ExprNode* relation, ExprNode* q) { return RaiseRelation(relation, q); }

ExprNode* CasNotEqualPowerRule(ExprNode* relation, ExprNode* q) { return RaiseRelation(relation, q); }

namespace {

bool HoldsDecimal(const ExprNode* n) {
  return n->op == kOpDecimal || (IsComplexNumber(n) && RealPart(n)->op == kOpDecimal);
}

// An argument with the numeric flag approximated (a decimal makes its partner decimal).
ExprNode* ApproximatedIfNumeric(ExprNode* t) { return (t->flags & kNodeNumeric) ? CasApprox(t) : t; }

bool IsPiOrE(const ExprNode* n) { return n->op == kOpPi || n->op == kOpE; }
bool IsRationalLeaf(const ExprNode* n) { return IsInteger(n) || IsFraction(n); }

// pi, e, and powers of them or of rational numbers that are irrational.
bool IrrationalPower(const ExprNode* n) {
  if (IsPiOrE(n)) return true;
  if (n->op != kOpPower || n->argc != 2) return false;
  const ExprNode* b = CasGetArg(n, 0);
  const ExprNode* e = CasGetArg(n, 1);
  if (IsPiOrE(b)) return IsRationalLeaf(e) || IsPiOrE(e);
  return IsRationalLeaf(b) && (IsFraction(e) || IsPiOrE(e));
}

// An exponent that makes a negative base non-real: pi, e, such powers, and
// products of numbers and such parts holding at least one of them.
bool IrrationalExponent(const ExprNode* e) {
  if (IrrationalPower(e)) return true;
  if (e->op != kOpProduct) return false;
  bool irrational = false;
  for (const ExprNode* f : CasArgVector(e)) {
    if (IrrationalPower(f)) {
      irrational = true;
    } else if (!CasNumberKind(f)) {
      return false;
    }
  }
  return irrational;
}

// Real mode: a negative base that holds no name: the sign is taken out of an
// odd root, an even root or an irrational power is not real. Null when the
// exponent is of another kind.
ExprNode* NegativeBaseRealMode(ExprNode* base, ExprNode* e) {
  if (IsFraction(e)) {
    if (!Odd(CasGetArg(e, 1))) return Free2(base, e, CasMakeError(kCasNonReal));
    const bool oddNumerator = Odd(CasGetArg(e, 0));
    ExprNode* magnitude = CasPow(CasDistributeProduct(CasMakeMinusOne(), base), e);
    return oddNumerator ? CasMul(CasMakeMinusOne(), magnitude) : magnitude;
  }
  if (IrrationalExponent(e)) return Free2(base, e, CasMakeError(kCasNonReal));
  return nullptr;
}

// (-1)^x: numerically for a decimal exponent in Complex mode; in Real mode
// ±1 by the parity of an integer or of an odd root's numerator.
ExprNode* MinusOneBase(ExprNode* base, ExprNode* e) {
  if (CasGetComplexAllowed()) return e->op == kOpDecimal ? CasPowNumbers(base, e) : nullptr;
  bool odd;
  if (IsInteger(e)) {
    odd = Odd(e);
  } else if (IsFraction(e) && Odd(CasGetArg(e, 1))) {
    odd = Odd(CasGetArg(e, 0));
  } else {
    return nullptr;
  }
  return Free2(base, e, odd ? CasMakeMinusOne() : CasMakeOne());
}

// (-a - b)^n = (-1)^n·(a + b)^n.
ExprNode* NegativeSumBase(ExprNode* base, ExprNode* n) {
  ExprNode* negated = CasDistributeProduct(CasMakeMinusOne(), CasCopyTree(base));
  if (CasHasNegativeSign(negated)) {
    CasFreeTree(negated);
    return PlainPower(base, n);
  }
  CasFreeTree(base);
  ExprNode* n2 = CasCopyTree(n);
  return CasMul(CasPow(CasMakeMinusOne(), n), CasPow(negated, n2));
}

// While exponents are split: b^(n + s) = b^n·b^s for a positive number b,
// kept as an unsimplified product so that the two are not merged again.
ExprNode* SplitExponent(ExprNode* base, ExprNode* e) {
  ExprNode* n = CasPopFirstArg(e);
  ExprNode* rest = e->argc == 1 ? CasTakeFirstArg(e) : e;
  ExprNode* base2 = CasCopyTree(base);
  ExprNode* product = CasMakeBinary(kOpProduct, CasPow(base, n), CasPow(base2, rest));
  product->flags |= kNodeEvaluated;
  return product;
}

bool SplitsExponent(const ExprNode* base, const ExprNode* e) {
  return CasSplitExponentMode() && !CasGetAssistMode() && CasGetExpandMode() == 0 && IsRealNumber(base) && Sign(base) > 0 &&
         e->op == kOpSum && e->argc == 2 && IsInteger(CasGetArg(e, 0));
}

// √(sum) in square-free form, so that √(x^2+2·x+1) meets the rules for
// powers of powers and of products. Not while expanding, which wants the
// sum; and the mode is raised for the rule's own steps, so that the roots of
// the factors it makes are not taken apart again.
bool RootsSumSquareFree(const ExprNode* base, const ExprNode* e) {
  return !CasGetAssistMode() && CasGetExpandMode() == 0 && base->op == kOpSum && IsFraction(e) && CasIsHalf(e);
}

ExprNode* SquareRootOfSum(ExprNode* base, ExprNode* half) {
  CasSwitchScope<CasGetExpandMode, CasSetExpandMode> expanding(1);
  // The same root meets this rule again and again while a calculation rewrites the
  // tree that holds it; its square-free form is worked out once per calculation.
  ExprNode* evaluated = CasEval(base);
  ExprNode* form = CasMemoTree(CasMemoStep::kSquareFreeRoot, evaluated, CasSquareFreeQuotient);
  if (form->op == kOpError) return Free2(nullptr, half, form);
  if (form->op == kOpProduct) return PowerOfProduct(form, half);
  return PlainPower(form, half);
}

ExprNode* PowerRules(ExprNode* base, ExprNode* exponent) {
  CasDepthGuard guard;
  if (IsInequality(exponent) || exponent->op == kOpNotEqual) return Free2(base, exponent, CasMakeError(kCasWrongType));
  if ((IsRelation(base) && !HasBothSides(base)) || (exponent->op == kOpEqual && !HasBothSides(exponent)))
    return Free2(base, exponent, CasMakeError(kCasInternal));
  if (IsInequality(base)) return CasInequalityPowerRule(base, exponent);
  if (base->op == kOpNotEqual) return CasNotEqualPowerRule(base, exponent);
  if (base->op == kOpEqual || exponent->op == kOpEqual) {
    ExprNode* result = CasThreadOverContainers(CasMakeBinary(kOpPower, base, exponent), kOpEqual);
    return result->op == kOpEqual ? CasEqual(result) : result;
  }
  exponent = IntegralDecimalToInteger(exponent);
  if ((HoldsDecimal(base) || HoldsDecimal(exponent)) && !IsInteger(exponent) && !IsFraction(exponent)) {
    base = ApproximatedIfNumeric(base);
    exponent = ApproximatedIfNumeric(exponent);
  }
  if (IsInfinity(base)) return InfinityBase(base, exponent);
  if (IsInfinity(exponent)) return InfinityExponent(base, exponent);
  if (CasContainsOp(exponent, kOpInfinity)) return Free2(base, exponent, Undefined());
  if (CasIsZero(base)) return ZeroBase(base, exponent);
  if (CasIsZero(exponent)) return Free2(base, exponent, CasMakeOne());
  if (CasIsOne(exponent)) return Free2(nullptr, exponent, base);
  if (CasIsOne(base)) return Free2(base, exponent, CasMakeOne());
  const bool named = HoldsName(base) || HoldsName(exponent);
  if (!named && CasIsMinusOne(base)) {
    if (ExprNode* result = MinusOneBase(base, exponent)) return result;
  }
  if (!named && !CasGetComplexAllowed() && CasSignOf(base) == 2) {
    if (ExprNode* result = NegativeBaseRealMode(base, exponent)) return result;
  }
  if (base->op == kOpProduct && IsRealNumber(exponent)) return PowerOfProduct(base, exponent);
  if (CasNumberKind(base) && CasNumberKind(exponent)) return CasPowNumbers(base, exponent);
  if (base->op == kOpE) return LogarithmBase(base, exponent, kOpLn);
  if (IsInteger(base) && CasIsIntegerK(base, 10)) return LogarithmBase(base, exponent, kOpLog);
  if (base->op == kOpSum && IsInteger(exponent) && CasHasNegativeSign(base)) return NegativeSumBase(base, exponent);
  if (base->op == kOpPower && base->argc == 2) return PowerOfPower(base, exponent);
  if (Unary(base, kOpSignum) && IsInteger(exponent) && !CasMayBeComplex(CasGetArg(base, 0))) {
    return Odd(exponent) ? Free2(nullptr, exponent, base) : Free2(base, exponent, CasMakeOne());
  }
  if (Unary(base, kOpAbs)) return AbsBase(base, exponent);
  if (Verifying()) return VerifiedPower(base, exponent);
  if (RootsSumSquareFree(base, exponent)) return SquareRootOfSum(base, exponent);
  if (SplitsExponent(base, exponent)) return SplitExponent(base, exponent);
  return PlainPower(base, exponent);
}

}  // namespace

ExprNode* CasSimplifyPower(ExprNode* node) {
  CasCheckBreak();
  if (!node || node->op != kOpPower || node->argc != 2) return node;
  const ExprNode* b = CasGetArg(node, 0);
  const ExprNode* e = CasGetArg(node, 1);
  if (b && e) {
    // A matrix against a relation, list or no-solution result.
    auto odd = [](const ExprNode* t) { return CasIsRelationResult(t) || t->op == kOpList; };
    if ((e->op == kOpMatrix && odd(b)) || (b->op == kOpMatrix && odd(e))) return CasFailWithError(node, kCasWrongType);
  }
  if (CasCheckArithArgs(&node)) return node;
  b = CasGetArg(node, 0);
  e = CasGetArg(node, 1);
  if (b->op == kOpList || e->op == kOpList) return CasThreadOverContainers(node, kOpList);
  if (b->op == kOpMatrix || e->op == kOpMatrix) return CasThreadOverMatrices(node, kOpMatrix);
  ExprNode *base, *exponent;
  CasSplitBinary(node, &base, &exponent);
  return PowerRules(base, exponent);
}

ExprNode* CasSqrt(ExprNode* node) {
  if (node->argc != 1) return node;
  return CasPow(CasTakeFirstArg(node), CasMakeHalf());
}

ExprNode* CasExp(ExprNode* node) {
  if (node->argc != 1) return node;
  return CasPow(CasMakeE(), CasTakeFirstArg(node));
}
