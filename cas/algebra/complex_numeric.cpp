// Complex parts, signs and numeric logarithms.
#include "cas/algebra/complex_numeric.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// Takes numbers and expressions apart into real and imaginary parts, and works out signs, moduli,
// angles, logarithms and exponentials from them. The logarithms join two paths: the modulus and
// the angle of one number are computed separately, approximated to decimals and paired again as a
// complex leaf. The part functions first bring a tree into rectangular form and then choose a rule
// by its top node, since the rules for sums and products count on that form. Apart from the sign
// class and the numeric-complex test, the public functions take over the tree they get, so a
// caller must go on with the returned pointer alone.
constexpr int kOpSignum = 15;
constexpr int kOpRectPair = 118;

bool IsComplexLeaf(const ExprNode* t) { return t && CasNumberKind(t) == kOpComplex; }

bool HoldsName(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName; });
}

// An error code of a decimal step as the error node of that code.
ExprNode* DecimalOrError(const DecimalNumber& d, int code) {
  return code != 0 ? CasMakeError(code) : CasDecimalLeaf(d);
}

// The decimal of a tree approximated to one real number; false when it does not come out one.
bool ApproxDecimal(ExprNode* t, DecimalNumber* out) {
  // The tree is used up whether or not this succeeds, so a caller that still needs it passes a
  // copy. The output is written only on success.
  ExprNode* v = CasApprox(t);
  const bool ok = v && v->op == kOpDecimal;
  if (ok) *out = CasLeafDecimal(v);
  CasFreeTree(v);
  return ok;
}

}  // namespace

// --- Signs ---

int CasSignClassInt(ExprNode* t, bool* mayBeComplex) {
  // This runs before the null test so that the caller's flag is set on every path.
  const bool complex = CasMayBeComplex(t);
  if (mayBeComplex) *mayBeComplex = complex;
  if (!t) return 0;
  if (t->op == kOpName) {
    // A name has no value to approximate, so its flags are the whole evidence. With neither flag
    // set the sign stays open.
    const uint8_t flags = CasLeafNameFlags(t);
    if (flags & kNamePositive) return 1;
    if (flags & kNameNegative) return -1;
    return 0;
  }
  // The tests below need one fixed real value. A tree such as x + 1 changes sign with x, and a
  // non-real value has no sign.
  if (HoldsName(t) || complex) return 0;
  if (CasIsKnownPositive(t)) return 1;
  if (CasIsKnownNegative(t)) return -1;
  ExprNode* zero = CasMakeZero();
  const int code = CasCompareApprox(t, zero, nullptr);
  CasFreeTree(zero);
  // Code 1 means the tree compares above zero and 2 below it. Any other answer, equality included,
  // is reported as open.
  return code == 1 ? 1 : code == 2 ? -1 : 0;
}

ExprNode* CasSignumBySignClass(ExprNode* node) {
  if (!node || node->op != kOpSignum || node->argc != 1) return node;
  const int sign = CasSignClassInt(CasFirst(node), nullptr);
  // Zero stands both for an undecided sign and for an argument found equal to zero, so the signum
  // node survives in either case.
  if (sign == 0) return node;
  CasFreeTree(node);
  return CasIntegerFromInt(sign);
}

ExprNode* CasSignumByKnownSign(ExprNode* node) {
  if (!node || node->op != kOpSignum || node->argc != 1) return node;
  // The approximate comparison is not tried here, so a numeric argument that CasSignumBySignClass
  // can settle may stay open.
  int sign = 0;
  if (CasIsKnownPositive(CasFirst(node))) sign = 1;
  else if (CasIsKnownNegative(CasFirst(node))) sign = -1;
  if (sign == 0) return node;
  CasFreeTree(node);
  return CasIntegerFromInt(sign);
}

// --- Modulus and argument ---

ExprNode* CasModulus(ExprNode* z) {
  if (!z) return z;
  int sign = 0;
  if (!IsComplexLeaf(z)) return CasAbsNumber(z, &sign);
  ExprNode *a, *b;
  CasSplitBinary(z, &a, &b);
  // The op test keeps a decimal zero out of this shortcut; only an exact 0 qualifies. For 0 + 3i
  // the result is |3| = 3, with no square root taken.
  if (a->op == kOpInteger && CasIsZero(a)) {
    CasFreeTree(a);
    return CasAbsNumber(b, &sign);
  }
  if (b->op == kOpInteger && CasIsZero(b)) {
    CasFreeTree(b);
    return CasAbsNumber(a, &sign);
  }
  // The multiplication consumes both factors, so each part is copied before it is squared. For 3 +
  // 4i this gives 9 + 16 = 25 and then 25^(1/2).
  ExprNode* a2 = CasCopyTree(a);
  a2 = CasMulNumbers(a2, a);
  ExprNode* b2 = CasCopyTree(b);
  b2 = CasMulNumbers(b2, b);
  return CasPowNumbers(CasAddNumbers(a2, b2), CasMakeHalf());
}

ExprNode* CasArgOfReal(ExprNode* x) {
  if (!x) return x;
  if (CasIsErrorNode(x)) return x;
  if (CasNumberKind(x) && CasNumberKind(x) != kOpComplex) {
    // Sign and decimal flag are read before the operand is freed. The flag keeps the kind of the
    // result: -2 gives the exact pi, -2. its decimal value.
    const int sign = CasNumberSign(x);
    const bool decimal = x->op == kOpDecimal;
    CasFreeTree(x);
    if (sign == 0) return CasMakeError(kCasUndefined);
    if (sign > 0) return decimal ? CasMakeDecimalZero() : CasMakeZero();
    return decimal ? CasDecimalLeaf(CasDecimalPi()) : CasMakePi();
  }
  // (pi/2)·(1 - signum x), the signum by its own handler.
  ExprNode* s = CasMakeUnaryEval(kOpSignum, x);
  // A signum of 1 makes the product 0 and one of -1 makes it pi, in agreement with the number
  // branch. An undecided signum stays in the result as a factor.
  return CasMul(CasMul(CasMakeHalf(), CasMakePi()), CasSub(CasMakeOne(), s));
}

ExprNode* CasArgOfNumber(ExprNode* z) {
  if (!z) return z;
  if (IsComplexLeaf(z) && !CasIsZero(CasGetArg(z, 1))) {
    ExprNode *a, *b;
    CasSplitBinary(z, &a, &b);
    // The flag must be taken before the parts are given away. One decimal part is enough to make
    // the angle decimal, so 1. + 1i gives 0.785… where 1 + 1i keeps pi/4.
    const bool decimal = a->op == kOpDecimal || b->op == kOpDecimal;
    ExprNode* t = CasArgOfPair(a, b);
    return decimal ? CasApprox(t) : t;
  }
  // The imaginary part is zero here, so the number lies on the real axis and its real part alone
  // decides the angle.
  if (IsComplexLeaf(z)) z = CasTakeFirstArg(z);
  return CasArgOfReal(z);
}

bool CasIsNumericComplex(const ExprNode* t) {
  bool complex = false, symbol = false;
  // The search ends early only at a symbol. A complex leaf must not end it, because a name found
  // later still turns the answer to false.
  CasFindNode(t, [&](const ExprNode* n) {
    if (n->op == kOpComplex) complex = true;
    if (n->op == kOpName || n->op == kOpString || n->op == kOpConst || n->op == kOpConstN) symbol = true;
    return symbol;
  });
  return complex && !symbol;
}

// --- Real and imaginary parts ---

namespace {

bool HoldsComplex(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpComplex; });
}

// The tree in rectangular form: held wrappers resolved, then cExpand's rewrite.
ExprNode* Rectangular(ExprNode* t) {
  t = CasResolveHeldNodes(t);
  // Resolving a wrapper can leave a plain leaf or an error, and neither has anything to rewrite.
  if (!t || t->op <= kOpString || CasIsErrorNode(t)) return t;
  return CasRectangularExpression(t);
}

ExprNode* PartOf(ExprNode* t, bool imaginary);

ExprNode* InfinityPart(ExprNode* t, bool imaginary) {
  // The argument of the infinity is its complex direction. The component not asked for is freed
  // and the other goes into a new infinity node.
  ExprNode* d = CasTakeFirstArg(t);
  ExprNode *a, *b;
  CasSplitBinary(d, &a, &b);
  if (imaginary) {
    CasFreeTree(a);
    ExprNode* z = CasMakeBinaryNumeric(kOpComplex, CasMakeZero(), b);
    return CasMakeUnaryNumeric(kOpInfinity, z);
  }
  CasFreeTree(b);
  return CasMakeUnaryNumeric(kOpInfinity, a);
}

ExprNode* SumPart(ExprNode* t, bool imaginary) {
  ExprNode* total = CasMakeZero();
  for (ExprNode* term : CasArgVector(t)) {
    // A complex leaf gives one of its two numbers to each part: in 2 + 3i + x the real part
    // collects 2 and x, the imaginary part 3.
    if (term->op == kOpComplex) {
      total = CasAdd(total, CasCopyTree(CasGetArg(term, imaginary ? 1 : 0)));
    } else if (HoldsComplex(term)) {
      // Any other term with i inside counts as purely imaginary. It adds nothing to the real part,
      // and dividing by i leaves its coefficient, so i·x adds x.
      if (imaginary) total = CasAdd(total, CasDiv(CasCopyTree(term), CasMakeI()));
    } else if (!imaginary) {
      total = CasAdd(total, CasCopyTree(term));
    }
  }
  CasFreeTree(t);
  return total;
}

ExprNode* PartOf(ExprNode* t, bool imaginary) {
  if (!t) return t;
  if (CasIsErrorNode(t)) return t;
  if (t->op <= kOpString) {
    if (!imaginary) return t;
    CasFreeTree(t);
    return CasMakeZero();
  }
  t = Rectangular(t);
  if (!t || CasIsErrorNode(t)) return t;
  // The number leaf and the pair node both store the real part first, so one split serves both.
  if ((t->op == kOpComplex || t->op == kOpRectPair) && t->argc == 2) {
    ExprNode *a, *b;
    CasSplitBinary(t, &a, &b);
    CasFreeTree(imaginary ? a : b);
    return imaginary ? b : a;
  }
  if (t->op == kOpInfinity && t->argc == 1 && CasFirst(t)->op == kOpComplex) return InfinityPart(t, imaginary);
  if (t->op == kOpProduct) {
    // (a + b·i)·r with r real: a·r and b·r, not the pure imaginary the
    // other products with a complex factor are.
    for (int k = 0; k < t->argc; ++k) {
      const ExprNode* z = CasGetArg(t, k);
      // A factor with real part 0 is skipped, since the rule for purely imaginary products after
      // the loop handles it.
      if (z->op != kOpComplex || z->argc != 2 || CasIsZero(CasGetArg(z, 0))) continue;
      ExprNode* rest = CasMakeOne();
      for (int j = 0; j < t->argc; ++j)
        if (j != k) rest = CasMul(rest, CasCopyTree(CasGetArg(t, j)));
      // A second complex factor would mix the parts, so multiplying the components by the rest is
      // no longer valid and the search stops.
      if (HoldsComplex(rest)) {
        CasFreeTree(rest);
        break;
      }
      // For (2 + 3i)·x the real part is 2·x and the imaginary part 3·x.
      ExprNode* part = CasMul(CasCopyTree(CasGetArg(z, imaginary ? 1 : 0)), rest);
      CasFreeTree(t);
      return part;
    }
    // What is left counts as purely imaginary if it holds i and as real if not: i·x has real part
    // 0 and imaginary part x.
    const bool complex = HoldsComplex(t);
    if (complex == imaginary) return imaginary ? CasDiv(t, CasMakeI()) : t;
    CasFreeTree(t);
    return CasMakeZero();
  }
  if (t->op == kOpSum) return SumPart(t, imaginary);
  if (!imaginary) return t;
  CasFreeTree(t);
  return CasMakeZero();
}

}  // namespace

ExprNode* CasRealPart(ExprNode* t) { return PartOf(t, false); }
ExprNode* CasImagPart(ExprNode* t) { return PartOf(t, true); }

// --- Angles ---

ExprNode* CasReduceAngle(ExprNode* t) {
  if (!t || CasIsZero(t) || t->op == kOpPi) return t;
  if (t->op == kOpProduct && t->argc == 2 && CasGetArg(t, 0)->op == kOpInteger && CasGetArg(t, 1)->op == kOpPi) {
    // Whole turns take away even multiples of pi, so parity decides exactly: 6·pi becomes 0 and
    // -3·pi becomes pi.
    const bool odd = BigIntTestBit(CasLeafBigInt(CasGetArg(t, 0)), 0);
    CasFreeTree(t);
    return odd ? CasMakePi() : CasMakeZero();
  }
  DecimalNumber v;
  // The decimal value only counts the turns. The tree itself is kept, so the reduced angle stays
  // exact.
  if (!ApproxDecimal(CasCopyTree(t), &v)) return t;
  int code = 0;
  const DecimalNumber turns = CasBcdDivChecked(CasBcdAbsChecked(v), CasDecimalTwoPi(), &code);
  if (code != 0) return t;
  ExprNode* n = CasIntegerFromDecimal(CasBcdFloor(turns));
  if (CasIsErrorNode(n)) {
    CasFreeTree(n);
    return t;
  }
  auto turnsOf = [](ExprNode* k) { return CasMul(k, CasMakeTwoPi()); };
  ExprNode* pi = CasMakePi();
  ExprNode* r;
  if (!CasBcdLess(v, DecimalNumber{})) {
    // Removing n turns leaves a value from 0 up to 2·pi, and above pi one more turn goes. For
    // 7·pi/2 there are 1.75 turns, so n = 1 leaves 3·pi/2, which becomes -pi/2.
    r = CasSub(CasCopyTree(t), turnsOf(CasCopyTree(n)));
    if (CasCompareNumeric(r, pi) == 1) {
      CasFreeTree(r);
      r = CasSub(CasCopyTree(t), turnsOf(CasAdd(CasCopyTree(n), CasMakeOne())));
    }
  } else {
    // A negative angle is first lifted by n + 1 turns. For -pi/2, n = 0 gives 3·pi/2, which is not
    // below pi, so one turn is taken off again and -pi/2 returns.
    r = CasAdd(CasCopyTree(t), turnsOf(CasAdd(CasCopyTree(n), CasMakeOne())));
    if (CasCompareNumeric(r, pi) != 2) r = CasSub(r, CasMakeTwoPi());
  }
  CasFreeTree(pi);
  CasFreeTree(n);
  CasFreeTree(t);
  return r;
}

// --- Logarithm and exponential ---

ExprNode* CasLnNumber(ExprNode* x) {
  if (!x) return x;
  if (x->op == kOpDecimal) {
    const DecimalNumber d = CasLeafDecimal(x);
    if (CasBcdEqual(d, CasDecimalE())) {
      CasFreeTree(x);
      return CasDecimalLeaf(CasDecimalOne());
    }
    if (CasBcdIsZero(d)) return CasErrorFree1(x, kCasUndefined);
    if (CasBcdGreater(d, DecimalNumber{})) {
      CasFreeTree(x);
      int code = 0;
      const DecimalNumber r = CasBcdLnChecked(d, &code);
      return DecimalOrError(r, code);
    }
    if (!CasGetComplexAllowed()) return CasErrorFree1(x, kCasNonReal);
    CasFreeTree(x);
    // The zero imaginary part sends the angle through the real rule, which gives pi, so ln(-1.)
    // becomes 0 + 3.14…·i.
    return CasLnComplex(CasComplexNode(d, DecimalNumber{}));
  }
  if (IsComplexLeaf(x)) return CasLnComplex(x);
  return x;
}

namespace {

// ln|z| + i·arg z, or log10|z| + i·arg z/ln 10; both parts decimal.
ExprNode* LogComplex(ExprNode* z, bool base10) {
  // The modulus consumes its operand, so it gets the copy and the angle on the next line uses up
  // the original.
  ExprNode* m = CasApprox(CasModulus(CasCopyTree(z)));
  ExprNode* arg = CasApprox(CasArgOfNumber(z));
  if (CasIsErrorNode(m) || CasIsErrorNode(arg)) {
    if (CasIsErrorNode(m)) {
      CasFreeTree(arg);
      return m;
    }
    CasFreeTree(m);
    return arg;
  }
  if (m->op != kOpDecimal || arg->op != kOpDecimal) {
    CasFreeTree(m);
    CasFreeTree(arg);
    return CasMakeError(kCasDomain);
  }
  const DecimalNumber md = CasLeafDecimal(m);
  DecimalNumber ad = CasLeafDecimal(arg);
  CasFreeTree(m);
  CasFreeTree(arg);
  int code = 0;
  if (CasBcdIsZero(md)) return CasMakeError(kCasUndefined);
  DecimalNumber re;
  if (base10) {
    re = CasBcdLog10Checked(md, &code);
    // Dividing by ln 10 changes the base of the imaginary part too: log10 of -100 is 2 +
    // (3.1416/2.3026)·i, about 2 + 1.364·i.
    if (code == 0) ad = CasBcdDivChecked(ad, CasBcdLnChecked(CasDecimalTen(), &code), &code);
  } else if (CasBcdEqual(md, CasDecimalE())) {
    re = CasDecimalOne();
  } else {
    re = CasBcdLnChecked(md, &code);
  }
  if (code != 0) return CasMakeError(code);
  return CasComplexNode(re, ad);
}

}  // namespace

ExprNode* CasLnComplex(ExprNode* z) { return LogComplex(z, false); }
ExprNode* CasLog10Complex(ExprNode* z) { return LogComplex(z, true); }

ExprNode* CasExpNumber(ExprNode* z) {
  if (!z || CasIsErrorNode(z)) return z;
  if (z->op == kOpDecimal) {
    int code = 0;
    const DecimalNumber r = CasBcdExpChecked(CasLeafDecimal(z), &code);
    CasFreeTree(z);
    return DecimalOrError(r, code);
  }
  if (!IsComplexLeaf(z)) return z;
  int code = 0;
  const DecimalNumber a = CasNumberToDecimalValue(CasGetArg(z, 0), &code);
  const DecimalNumber b = code == 0 ? CasNumberToDecimalValue(CasGetArg(z, 1), &code) : DecimalNumber{};
  CasFreeTree(z);
  if (code != 0) return CasMakeError(code);
  const DecimalNumber ea = CasBcdExpChecked(a, &code);
  if (code != 0) return CasMakeError(code);
  const DecimalNumber c = CasBcdCosChecked(b, &code);
  if (code != 0) return CasMakeError(code);
  const DecimalNumber s = CasBcdSinChecked(b, &code);
  if (code != 0) return CasMakeError(code);
  DecimalNumber re{};
  // The cosine of a decimal pi/2 is a tiny rounding remainder and not 0. Leaving the real part at
  // 0 keeps that noise from being scaled up by e^a.
  if (!CasBcdNearZero4(c)) {
    re = CasBcdMulChecked(ea, c, &code);
    if (code != 0) return CasMakeError(code);
  }
  // A vanishing sine gives a plain decimal rather than a complex leaf with imaginary part 0, so
  // e^(pi·i) comes out as a real -1.
  if (CasBcdNearZero4(s)) return CasDecimalLeaf(re);
  const DecimalNumber im = CasBcdMulChecked(ea, s, &code);
  if (code != 0) return CasMakeError(code);
  // The product can still be 0 when e^a underflows, although the sine itself is not small.
  if (CasBcdIsZero(im)) return CasDecimalLeaf(re);
  return CasComplexNode(re, im);
}
