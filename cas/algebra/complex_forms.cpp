// Complex forms. The rectangular rewrite works on values that are either a
// complex number leaf, a pair node (op 118) of two real-valued parts, or any
// other tree standing for itself with imaginary part 0. Every part is built
// with the simplifying constructors, so the rewrite of a sum, product or
// power is itself rectangular and the result never needs a second pass.
#include "cas/algebra/complex_forms.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/relations.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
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

namespace {

// CasIsRealFunctionSum tests ranges of these numbers, kOpLn to kOpTan and kOpAtan to kOpAsinh, so
// the order of the functions matters and not just that the numbers differ.
constexpr int kOpSignum = 15, kOpAbs = 16, kOpArg = 17, kOpLn = 19, kOpLog = 20;
constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23, kOpAsin = 24, kOpAcos = 25, kOpAtan = 26;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29, kOpAsinh = 30, kOpAcosh = 31, kOpAtanh = 32;
constexpr int kOpConjg = 106;
constexpr int kOpRectPair = 118;
constexpr int kOpCompToPol = 169;
constexpr int kOpRe = 171, kOpIm = 172;
constexpr int kOpAngleMark = 184;

// --- Rectangular values ---

bool IsRect(const ExprNode* v) { return v && (v->op == kOpComplex || v->op == kOpRectPair) && v->argc == 2; }

// The two parts of a value (consumed).
void Split(ExprNode* v, ExprNode** a, ExprNode** b) {
  // The caller owns both parts afterwards and must free or hand on each of them, also the 0 made
  // for a value that is not rectangular.
  if (IsRect(v)) {
    CasSplitBinary(v, a, b);
    return;
  }
  *a = v;
  *b = CasMakeZero();
}

ExprNode* Rect(ExprNode* a, ExprNode* b) { return CasMakeRectangular(a, b); }

// Takes any zero number, the decimal 0. included, while IsIntegerZero takes the exact 0 alone. Fn
// folds on the exact one and leaves a decimal zero to the function's handler.
bool IsZeroValue(const ExprNode* t) { return t && CasIsNumber(t) && CasIsZero(t); }
bool IsIntegerZero(const ExprNode* t) { return t && t->op == kOpInteger && CasIsZero(t); }
bool IsPureImaginary(const ExprNode* v) { return IsRect(v) && IsZeroValue(CasGetArg(v, 0)); }

// pi and e have ops of their own and do not count as names here.
bool HoldsName(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName || n->op == kOpConst || n->op == kOpConstN; });
}
bool HoldsDecimal(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpDecimal; });
}
// True for exact constants such as 2^(1/2) or pi as well as for number leaves; it says nothing
// about whether the value is real, which callers test separately.
bool IsNumericTree(const ExprNode* t) {
  return !CasFindNode(t, [](const ExprNode* n) {
    return n->op == kOpName || n->op == kOpConst || n->op == kOpConstN || n->op == kOpString;
  });
}

ExprNode* Half() { return CasMakeHalf(); }
ExprNode* Sq(ExprNode* t) { return CasPow(t, CasMakeTwo()); }
ExprNode* Sqrt(ExprNode* t) { return CasPow(t, CasMakeHalf()); }
ExprNode* HalfPi() { return CasMul(CasMakeHalf(), CasMakePi()); }

// A real number x with |x| > 1 (exact magnitudes where they compare, else approximately).
bool RealAbsAboveOne(ExprNode* x) {
  // The comparison goes by magnitude, code 1 meaning above one, so -2 qualifies like 2. A tree
  // that may be complex is refused first, since the branch formulas behind this test hold for real
  // values.
  if (!IsNumericTree(x) || CasMayBeComplex(x)) return false;
  return CasCompareWithOne(x) == 1;
}
// Here the sign counts: -2 is below one, although its magnitude is above it. RAcosh needs this
// signed test because arcosh is real from 1 upwards.
bool RealBelowOne(ExprNode* x) {
  if (!IsNumericTree(x) || CasMayBeComplex(x)) return false;
  return CasCompareWithOneNumeric(x) == 2;
}

// --- Real functions of real parts ---

// f(x) for a real-valued x, by f's own handler, with the values at 0 (and ln e, ln 1) folded.
bool IsOdd(int op) {
  switch (op) {
    case kOpSin: case kOpTan: case kOpAsin: case kOpAtan: case kOpSinh: case kOpTanh: case kOpAsinh: case kOpAtanh:
      return true;
    default:
      return false;
  }
}

ExprNode* Fn(int op, ExprNode* x) {
  // The sign of a negative number is taken out first: sin(-2) becomes -1·sin(2) and cos(-2)
  // becomes cos(2). The repeated call gets a positive number, so it does not come back here.
  if (CasIsRealNumber(x) && CasNumberSign(x) < 0) {
    if (IsOdd(op)) return CasMul(CasMakeMinusOne(), Fn(op, CasNegateNumber(x)));
    if (op == kOpCos || op == kOpCosh) return Fn(op, CasNegateNumber(x));
  }
  if (op == kOpAbs) {
    int sign = 0;
    if (CasIsRealNumber(x)) return CasAbsNumber(x, &sign);
    if (CasIsKnownPositive(x)) return x;
    if (CasIsKnownNegative(x)) return CasMul(CasMakeMinusOne(), x);
  }
  // The odd functions return their own argument 0, and cos and cosh give 1. Other functions at 0,
  // ln among them, fall through to the handler.
  if (IsIntegerZero(x)) {
    switch (op) {
      case kOpSin: case kOpTan: case kOpAsin: case kOpAtan:
      case kOpSinh: case kOpTanh: case kOpAsinh: case kOpAtanh:
        return x;
      case kOpCos: case kOpCosh:
        CasFreeTree(x);
        return CasMakeOne();
      default:
        break;
    }
  }
  if ((op == kOpLn && x->op == kOpE) || (op == kOpLog && CasIsIntegerK(x, 10))) {
    CasFreeTree(x);
    return CasMakeOne();
  }
  if ((op == kOpLn || op == kOpLog) && x->op == kOpInteger && CasIsOne(x)) {
    CasFreeTree(x);
    return CasMakeZero();
  }
  return CasMakeUnaryEval(op, x);
}

// tan(k·pi/12) for k = 1 to 5: 2 - √3, √3/3, 1, √3, 2 + √3.
ExprNode* TanOfTwelfth(int k) {
  switch (k) {
    case 1: return CasSub(CasMakeTwo(), Sqrt(CasMakeThree()));
    case 2: return CasDiv(Sqrt(CasMakeThree()), CasMakeThree());
    case 3: return CasMakeOne();
    case 4: return Sqrt(CasMakeThree());
    default: return CasAdd(CasMakeTwo(), Sqrt(CasMakeThree()));
  }
}

// arctan of a real value: decimals numerically, the values whose angle is a
// multiple of pi/12 exactly (the candidate found from the value, then
// confirmed exactly), anything else by the arctan handler.
ExprNode* ArcTan(ExprNode* x) {
  if (IsIntegerZero(x)) return x;
  if (!IsNumericTree(x)) return CasMakeUnaryEval(kOpAtan, x);
  ExprNode* v = CasApprox(CasCopyTree(x));
  // An approximation that is not a decimal sets an error code at once, so the numeric route is
  // skipped and the handler gets the untouched x.
  int code = v && v->op == kOpDecimal ? 0 : kCasDomain;
  const DecimalNumber angle = code == 0 ? CasBcdAtanChecked(CasLeafDecimal(v), &code) : DecimalNumber{};
  CasFreeTree(v);
  if (code != 0) return CasMakeUnaryEval(kOpAtan, x);
  if (HoldsDecimal(x)) {
    CasFreeTree(x);
    return CasDecimalLeaf(angle);
  }
  // The angle is measured in units of pi/12. For x = 3^(1/2) it is about 1.0472, which makes 4, so
  // k = 4 is the candidate.
  const DecimalNumber twelfths =
      CasBcdDivChecked(CasBcdMulChecked(angle, DecimalNumber(12), &code), CasDecimalPi(), &code);
  for (int k = 1; code == 0 && k <= 5; ++k) {
    const int sign = CasBcdLess(twelfths, DecimalNumber{}) ? -1 : 1;
    const DecimalNumber off = CasBcdSubChecked(CasBcdAbsChecked(twelfths), DecimalNumber(k), &code);
    if (code != 0 || !CasBcdNearZero3(off)) continue;
    // The decimal match merely proposes k. The exact difference must simplify to 0 before the
    // closed form is used, as a value very close to 3^(1/2) would otherwise get its angle.
    ExprNode* d = CasSub(CasCopyTree(x), CasMul(CasIntegerFromInt(sign), TanOfTwelfth(k)));
    const bool equal = IsZeroValue(d);
    CasFreeTree(d);
    // Just one k can lie within the tolerance, so when the exact check does not confirm it the
    // rest need not be tried.
    if (!equal) break;
    CasFreeTree(x);
    return CasMul(CasMakeFraction(static_cast<int16_t>(sign * k), 12), CasMakePi());
  }
  return CasMakeUnaryEval(kOpAtan, x);
}

ExprNode* Signum(ExprNode* x) { return CasMakeUnaryEval(kOpSignum, x); }

// --- Arithmetic of rectangular values (operands consumed) ---

ExprNode* RAdd(ExprNode* x, ExprNode* y) {
  // Either operand may be real, as Split then supplies an imaginary part 0. When the imaginary
  // parts cancel, Rect gives back a plain real value: (1 + i) + (2 - i) is 3.
  ExprNode *a, *b, *c, *d;
  Split(x, &a, &b);
  Split(y, &c, &d);
  return Rect(CasAdd(a, c), CasAdd(b, d));
}

ExprNode* RMul(ExprNode* x, ExprNode* y) {
  // Two real operands go straight to CasMul, which spares four products and a pair whose imaginary
  // part would be 0.
  if (!IsRect(x) && !IsRect(y)) return CasMul(x, y);
  ExprNode *p, *q, *a, *b;
  Split(x, &p, &q);
  Split(y, &a, &b);
  // (p + q·i)·(a + b·i) has the parts p·a - q·b and p·b + q·a. The first line works on copies and
  // the second consumes the originals, so their order cannot be exchanged. For (1 + 2·i)·(3 + 4·i)
  // they are 3 - 8 = -5 and 4 + 6 = 10.
  ExprNode* re = CasSub(CasMul(CasCopyTree(p), CasCopyTree(a)), CasMul(CasCopyTree(q), CasCopyTree(b)));
  ExprNode* im = CasAdd(CasMul(p, b), CasMul(q, a));
  return Rect(re, im);
}

ExprNode* RNeg(ExprNode* x) { return RMul(CasMakeMinusOne(), x); }
ExprNode* RSub(ExprNode* x, ExprNode* y) { return RAdd(x, RNeg(y)); }
ExprNode* RTimesI(ExprNode* x) { return RMul(CasMakeI(), x); }
ExprNode* RTimesMinusI(ExprNode* x) { return RMul(CasMakeMinusI(), x); }

ExprNode* RLn(ExprNode* z);
ExprNode* RAsin(ExprNode* z);
ExprNode* RAtanh(ExprNode* z);

// |z| of a rectangular value (real-valued).
ExprNode* RAbs(ExprNode* z) {
  if (!IsRect(z)) return Fn(kOpAbs, z);
  ExprNode *a, *b;
  Split(z, &a, &b);
  // For b·i the answer is |b| directly, which avoids a root of b^2 that would still have to be
  // simplified. Otherwise 3 + 4·i gives the root of 9 + 16, which is 5.
  if (IsZeroValue(a)) {
    CasFreeTree(a);
    return Fn(kOpAbs, b);
  }
  return Sqrt(CasAdd(Sq(a), Sq(b)));
}

// e^(p + q·i) = (e^p·cos q, e^p·sin q).
ExprNode* RExp(ExprNode* w) {
  ExprNode *p, *q;
  Split(w, &p, &q);
  // A real exponent needs no cosine and sine, and the power of e is returned alone.
  if (IsZeroValue(q)) {
    CasFreeTree(q);
    return CasPow(CasMakeE(), p);
  }
  ExprNode* ep = CasPow(CasMakeE(), p);
  ExprNode* re = CasMul(CasCopyTree(ep), Fn(kOpCos, CasCopyTree(q)));
  ExprNode* im = CasMul(ep, Fn(kOpSin, q));
  return Rect(re, im);
}

ExprNode* RLn(ExprNode* z) {
  // ln z = ln|z| + i·arg z. The modulus is made from a copy because CasRectArg consumes z.
  if (IsRect(z)) {
    ExprNode* modulus = RAbs(CasCopyTree(z));
    ExprNode* angle = CasRectArg(z);
    return Rect(Fn(kOpLn, modulus), angle);
  }
  // A known negative value has the angle pi: ln(-2) becomes ln 2 + pi·i.
  if (CasIsKnownNegative(z)) return Rect(Fn(kOpLn, CasMul(CasMakeMinusOne(), z)), CasMakePi());
  // A product such as -2·x shows a minus but may have either sign. ln(z^2)/2 equals ln|z| for
  // both, and CasRectArg supplies the angle that depends on the sign.
  if (z->op == kOpProduct && z->argc >= 2 && CasIsNegativeNumber(CasFirst(z))) {
    ExprNode* angle = CasRectArg(CasCopyTree(z));
    return Rect(CasMul(Fn(kOpLn, Sq(z)), Half()), angle);
  }
  return Fn(kOpLn, z);
}

ExprNode* RLog(ExprNode* z) {
  // A complex or negative argument is worked out as ln z / ln 10, so that RLn alone decides about
  // modulus and angle.
  if (!IsRect(z) && !CasIsKnownNegative(z)) return Fn(kOpLog, z);
  return RMul(RLn(z), CasPow(Fn(kOpLn, CasMakeTen()), CasMakeMinusOne()));
}

ExprNode* RSin(ExprNode* z) {
  if (!IsRect(z)) return Fn(kOpSin, z);
  ExprNode *a, *b;
  Split(z, &a, &b);
  // sin(a + b·i) = sin a·cosh b + i·cos a·sinh b. The copies go into the first part and the
  // originals into the second.
  ExprNode* re = CasMul(Fn(kOpSin, CasCopyTree(a)), Fn(kOpCosh, CasCopyTree(b)));
  ExprNode* im = CasMul(Fn(kOpCos, a), Fn(kOpSinh, b));
  return Rect(re, im);
}

ExprNode* RCos(ExprNode* z) {
  if (!IsRect(z)) return Fn(kOpCos, z);
  ExprNode *a, *b;
  Split(z, &a, &b);
  // cos(a + b·i) = cos a·cosh b - i·sin a·sinh b; the minus is the factor -1 of the imaginary
  // part.
  ExprNode* re = CasMul(Fn(kOpCos, CasCopyTree(a)), Fn(kOpCosh, CasCopyTree(b)));
  ExprNode* im = CasMul(CasMakeMinusOne(), CasMul(Fn(kOpSin, a), Fn(kOpSinh, b)));
  return Rect(re, im);
}

ExprNode* RTan(ExprNode* z) {
  if (!IsRect(z)) return Fn(kOpTan, z);
  ExprNode *a, *b;
  Split(z, &a, &b);
  // tan(b·i) = i·tanh b, taken directly instead of through the quotient below.
  if (IsZeroValue(a)) {
    CasFreeTree(a);
    return Rect(CasMakeZero(), Fn(kOpTanh, b));
  }
  // With d = 1/(cos^2 a + sinh^2 b) the parts are sin a·cos a·d and sinh b·cosh b·d. d is shared,
  // so the first part gets a copy.
  ExprNode* d = CasPow(CasAdd(Sq(Fn(kOpCos, CasCopyTree(a))), Sq(Fn(kOpSinh, CasCopyTree(b)))), CasMakeMinusOne());
  ExprNode* sinA = Fn(kOpSin, CasCopyTree(a));
  ExprNode* re = CasMul(CasMul(sinA, Fn(kOpCos, a)), CasCopyTree(d));
  ExprNode* sinhB = Fn(kOpSinh, CasCopyTree(b));
  ExprNode* im = CasMul(CasMul(sinhB, Fn(kOpCosh, b)), d);
  return Rect(re, im);
}

// -i·ln(i·z + (1 - z^2)^(1/2)); a real x with |x| > 1:
// (pi/2·signum x, -signum x·ln((x^2 - 1)^(1/2) + |x|)).
ExprNode* RAsin(ExprNode* z) {
  // arcsin(b·i) = i·arsinh b, which is real-valued in b and needs no logarithm of a complex
  // number.
  if (IsPureImaginary(z)) {
    ExprNode *a, *b;
    Split(z, &a, &b);
    CasFreeTree(a);
    return Rect(CasMakeZero(), Fn(kOpAsinh, b));
  }
  if (IsRect(z)) {
    ExprNode* root = CasRectPower(RSub(CasMakeOne(), RMul(CasCopyTree(z), CasCopyTree(z))), CasMakeHalf());
    return RTimesMinusI(RLn(RAdd(RTimesI(z), root)));
  }
  // For x = 2 the parts are pi/2 and -ln(3^(1/2) + 2). The sign and the magnitude are taken from
  // copies before Sq consumes z.
  if (RealAbsAboveOne(z)) {
    ExprNode* s = Signum(CasCopyTree(z));
    ExprNode* magnitude = Fn(kOpAbs, CasCopyTree(z));
    ExprNode* ln = Fn(kOpLn, CasAdd(Sqrt(CasSub(Sq(z), CasMakeOne())), magnitude));
    ExprNode* re = CasMul(HalfPi(), CasCopyTree(s));
    return Rect(re, CasMul(CasMul(CasMakeMinusOne(), s), ln));
  }
  return Fn(kOpAsin, z);
}

ExprNode* RAcos(ExprNode* z) {
  // arccos z = pi/2 - arcsin z is used where the result leaves the reals. A real value within -1
  // and 1, or one whose size is not known, keeps its arccos.
  if (!IsRect(z) && !RealAbsAboveOne(z)) return Fn(kOpAcos, z);
  return RSub(HalfPi(), RAsin(z));
}

// (ln(1 - i·z) - ln(1 + i·z))·(i/2).
ExprNode* RAtan(ExprNode* z) {
  // arctan(b·i) = i·artanh b. RAtanh may itself give a complex value when |b| > 1, so the result
  // is multiplied by i and not simply put in as the imaginary part.
  if (IsPureImaginary(z)) {
    ExprNode *a, *b;
    Split(z, &a, &b);
    CasFreeTree(a);
    return RTimesI(RAtanh(b));
  }
  if (!IsRect(z)) return Fn(kOpAtan, z);
  ExprNode* iz = RTimesI(z);
  ExprNode* minus = RLn(RSub(CasMakeOne(), CasCopyTree(iz)));
  ExprNode* d = RSub(minus, RLn(RAdd(CasMakeOne(), iz)));
  return RMul(d, Rect(CasMakeZero(), CasMakeHalf()));
}

ExprNode* RAsinh(ExprNode* z) {
  // arsinh(b·i) = i·arcsin b, again multiplied by i because arcsin b is complex for |b| > 1.
  // Otherwise arsinh z = ln(z + (z^2 + 1)^(1/2)).
  if (IsPureImaginary(z)) {
    ExprNode *a, *b;
    Split(z, &a, &b);
    CasFreeTree(a);
    return RTimesI(RAsin(b));
  }
  if (!IsRect(z)) return Fn(kOpAsinh, z);
  ExprNode* root = CasRectPower(RAdd(RMul(CasCopyTree(z), CasCopyTree(z)), CasMakeOne()), CasMakeHalf());
  return RLn(RAdd(z, root));
}

ExprNode* RAcosh(ExprNode* z) {
  if (!IsRect(z) && !RealBelowOne(z)) return Fn(kOpAcosh, z);
  // The two roots must stay apart. For z = -2 they are 3^(1/2)·i and i with product -3^(1/2),
  // giving ln(-2 - 3^(1/2)) = ln(2 + 3^(1/2)) + pi·i. The root of z^2 - 1 would be +3^(1/2) and
  // lead to another branch.
  ExprNode* below = CasRectPower(RSub(CasCopyTree(z), CasMakeOne()), CasMakeHalf());
  ExprNode* above = CasRectPower(RAdd(CasCopyTree(z), CasMakeOne()), CasMakeHalf());
  return RLn(RAdd(z, RMul(below, above)));
}

// (ln(1 + z) - ln(1 - z))/2.
ExprNode* RAtanh(ExprNode* z) {
  // artanh(b·i) = i·arctan b, where ArcTan also recognizes the exact multiples of pi/12.
  if (IsPureImaginary(z)) {
    ExprNode *a, *b;
    Split(z, &a, &b);
    CasFreeTree(a);
    return Rect(CasMakeZero(), ArcTan(b));
  }
  // A real value beyond one takes the logarithms: for 2 they give (ln 3 - pi·i)/2.
  if (!IsRect(z) && !RealAbsAboveOne(z)) return Fn(kOpAtanh, z);
  ExprNode* plus = RLn(RAdd(CasMakeOne(), CasCopyTree(z)));
  ExprNode* d = RSub(plus, RLn(RSub(CasMakeOne(), z)));
  return RMul(d, CasMakeHalf());
}

// sinh z = -i·sin(i·z), cosh z = cos(i·z), tanh z = -i·tan(i·z).
ExprNode* RSinh(ExprNode* z) { return IsRect(z) ? RTimesMinusI(RSin(RTimesI(z))) : Fn(kOpSinh, z); }
ExprNode* RCosh(ExprNode* z) { return IsRect(z) ? RCos(RTimesI(z)) : Fn(kOpCosh, z); }
ExprNode* RTanh(ExprNode* z) { return IsRect(z) ? RTimesMinusI(RTan(RTimesI(z))) : Fn(kOpTanh, z); }

// The direction a + b·i of an infinity: (0 or ∞(a), ∞(b)).
ExprNode* RInfinity(ExprNode* node) {
  // An infinity with a real direction stays as it is. With the direction 1 + i both parts become
  // infinities, and a real part 0 stays 0 instead of becoming an infinity without direction.
  if (node->argc != 1 || !IsRect(CasFirst(node))) return node;
  ExprNode *a, *b;
  Split(CasTakeFirstArg(node), &a, &b);
  ExprNode* re;
  if (IsZeroValue(a)) {
    CasFreeTree(a);
    re = CasMakeZero();
  } else {
    re = CasMakeUnaryNumeric(kOpInfinity, a);
  }
  return Rect(re, CasMakeUnaryNumeric(kOpInfinity, b));
}

ExprNode* RProduct(ExprNode* node) {
  ExprNode* acc = nullptr;
  ExprNode* infinity = nullptr;
  for (ExprNode* f : CasTakeArgVector(node)) {
    // The first infinity is set aside and multiplied last, after the other factors have been
    // combined and turned from a pair into an ordinary expression that CasMul can take. A further
    // infinity is treated like any other factor.
    if (f->op == kOpInfinity && !infinity) {
      infinity = f;
      continue;
    }
    acc = acc ? RMul(acc, f) : f;
  }
  CasFreeTree(node);
  if (!acc) acc = CasMakeOne();
  if (!infinity) return acc;
  return CasMul(CasPairToExpression(acc), infinity);
}

ExprNode* RSum(ExprNode* node) {
  ExprNode* acc = nullptr;
  for (ExprNode* t : CasTakeArgVector(node)) acc = acc ? RAdd(acc, t) : t;
  CasFreeTree(node);
  return acc ? acc : CasMakeZero();
}

ExprNode* Conjugate(ExprNode* node) {
  ExprNode* z = CasTakeFirstArg(node);
  if (IsRect(z)) {
    ExprNode *a, *b;
    Split(z, &a, &b);
    return Rect(a, CasMul(CasMakeMinusOne(), b));
  }
  // A value known to be real is its own conjugate. When its class is not settled, the handler gets
  // the conjugate back as a function of z.
  if (CasRealityClass(z, 0) == 0) return z;
  return CasMakeUnaryEval(kOpConjg, z);
}

// A one-argument rule: the node's argument taken out and given to rule.
ExprNode* Unary(ExprNode* node, ExprNode* (*rule)(ExprNode*)) {
  // A node with another number of arguments is returned unchanged, so the rules themselves can
  // count on one argument that is not null.
  if (node->argc != 1 || !CasFirst(node)) return node;
  return rule(CasTakeFirstArg(node));
}

// The rewrite stops at these: leaves have no parts to rewrite, held nodes keep their inside as
// shown, an error passes through and a pair is finished already.
bool IsHeldOrLeaf(const ExprNode* t) {
  return t->op <= kOpComplex || t->op == kOpPi || t->op == kOpE || t->op == kOpError || t->op == kOpHeldValue ||
         t->op == kOpHold || t->op == kOpRectPair || t->argc <= 0;
}

}  // namespace

// --- Rectangular values ---

ExprNode* CasMakeRectangular(ExprNode* re, ExprNode* im) {
  // An error in either part becomes the whole result, before any test looks at the parts.
  if (ExprNode* error = CasErrorOfParts(re, im)) return error;
  // This keeps the rule the rules above rely on: a value built here is rectangular only when its
  // imaginary part is not a zero number, so IsRect can stand for "not known to be real".
  if (IsZeroValue(im)) {
    CasFreeTree(im);
    return re;
  }
  const bool reNumber = CasIsRealNumber(re), imNumber = CasIsRealNumber(im);
  // One decimal part makes the other decimal too when it is an exact constant: 1.5 and 2^(1/2)
  // become 1.5 and 1.414... . Parts with names stay exact, and number leaves are left to the
  // normalization below.
  if (re->op == kOpDecimal && IsNumericTree(im) && !imNumber) im = CasApprox(im);
  if (im->op == kOpDecimal && IsNumericTree(re) && !reNumber) re = CasApprox(re);
  // Two number leaves make a complex number leaf; anything else makes a pair. The pair is marked
  // evaluated since its parts were built simplified.
  if (CasIsRealNumber(re) && CasIsRealNumber(im))
    return CasNormalizeComplex(CasMakeBinaryNumeric(kOpComplex, re, im));
  ExprNode* pair = CasMakeBinary(kOpRectPair, re, im);
  CasUpdateNumericFlag(pair);
  pair->flags |= kNodeEvaluated;
  return pair;
}

ExprNode* CasComplexExpandTree(ExprNode* t) {
  if (!t || IsHeldOrLeaf(t)) return t;
  CasDepthGuard guard;
  // Arguments come first, so CasComplexExpandNode meets values that are already rectangular and
  // needs to look just one level down.
  CasMapArgSlots(t, [](ExprNode* a) { return CasComplexExpandTree(a); });
  return CasComplexExpandNode(t);
}

ExprNode* CasComplexExpandNode(ExprNode* node) {
  if (!node) return node;
  switch (node->op) {
    case kOpImaginary:
      return node->argc == 1 ? Rect(CasMakeZero(), CasTakeFirstArg(node)) : node;
    case kOpInfinity:
      return RInfinity(node);
    case kOpProduct:
    case kOpHeldProduct:
      return RProduct(node);
    case kOpSum:
      return RSum(node);
    case kOpPower: {
      if (node->argc != 2) return node;
      ExprNode *base, *exponent;
      CasSplitBinary(node, &base, &exponent);
      return CasRectPower(base, exponent);
    }
    case kOpSignum:
      // The signum of a complex z is z/|z|: 3 + 4·i gives 3/5 + 4/5·i.
      return Unary(node, [](ExprNode* z) -> ExprNode* {
        if (!IsRect(z)) return Signum(z);
        ExprNode* m = RAbs(CasCopyTree(z));
        return RMul(z, CasPow(m, CasMakeMinusOne()));
      });
    case kOpAbs: return Unary(node, RAbs);
    case kOpArg: return Unary(node, CasRectArg);
    case kOpLn: return Unary(node, RLn);
    case kOpLog: return Unary(node, RLog);
    case kOpSin: return Unary(node, RSin);
    case kOpCos: return Unary(node, RCos);
    case kOpTan: return Unary(node, RTan);
    case kOpAsin: return Unary(node, RAsin);
    case kOpAcos: return Unary(node, RAcos);
    case kOpAtan: return Unary(node, RAtan);
    case kOpSinh: return Unary(node, RSinh);
    case kOpCosh: return Unary(node, RCosh);
    case kOpTanh: return Unary(node, RTanh);
    case kOpAsinh: return Unary(node, RAsinh);
    case kOpAcosh: return Unary(node, RAcosh);
    case kOpAtanh: return Unary(node, RAtanh);
    case kOpConjg:
      return node->argc == 1 ? Conjugate(node) : node;
    case kOpRe:
    case kOpIm: {
      if (node->argc != 1) return node;
      const bool im = node->op == kOpIm;
      ExprNode* z = CasTakeFirstArg(node);
      // The argument has been rewritten before, so its part can simply be picked and the other
      // freed. Anything else goes through the general rules of CasReExpr and CasImExpr.
      if (IsRect(z)) {
        ExprNode *a, *b;
        Split(z, &a, &b);
        CasFreeTree(im ? a : b);
        return im ? b : a;
      }
      return im ? CasImExpr(z) : CasReExpr(z);
    }
    default:
      // Lists, matrices and relations keep their rewritten arguments.
      return node;
  }
}

// The cases go from simple to general: real base and exponent, the square root of a rectangular
// base, a small integer exponent by multiplication, and finally exp(w·ln z). Base and exponent are
// consumed on each way.
ExprNode* CasRectPower(ExprNode* base, ExprNode* exponent) {
  const bool rectBase = IsRect(base), rectExponent = IsRect(exponent);
  const bool integerExponent = exponent->op == kOpInteger;
  if (!rectBase && !rectExponent) {
    const bool negativeBase = ((base->op == kOpInteger || base->op == kOpFraction) && CasNumberSign(base) < 0) ||
                              CasIsKnownNegative(base);
    // The root of a negative value is i times the root of its opposite: (-4)^(1/2) gives the parts
    // 0 and 4^(1/2). A base that merely shows a minus sign, such as -x, is treated the same way.
    if (CasIsHalf(exponent) && (negativeBase || CasHasNegativeSign(base))) {
      CasFreeTree(exponent);
      return Rect(CasMakeZero(), Sqrt(CasMul(CasMakeMinusOne(), base)));
    }
    // A negative base with an exponent that is not an integer goes on to the exponential form and
    // so gets the principal value: (-8)^(1/3) becomes 1 + 3^(1/2)·i, not -2.
    if (!negativeBase || integerExponent) return CasPow(base, exponent);
  }
  if (CasIsHalf(exponent) && rectBase) {
    CasFreeTree(exponent);
    ExprNode *a, *b;
    Split(base, &a, &b);
    // With d = |z| the root has the parts ((d + a)·2)^(1/2)/2 and signum(b)·((d - a)·2)^(1/2)/2.
    // For 3 + 4·i, d is 5 and the parts are 16^(1/2)/2 = 2 and 4^(1/2)/2 = 1.
    ExprNode* d = Sqrt(CasAdd(Sq(CasCopyTree(a)), Sq(CasCopyTree(b))));
    ExprNode* r = CasMul(Sqrt(CasMul(CasAdd(CasCopyTree(d), CasCopyTree(a)), CasMakeTwo())), Half());
    ExprNode* s = CasMul(Sqrt(CasMul(CasSub(d, a), CasMakeTwo())), Half());
    ExprNode* im = CasMul(s, Signum(b));
    // A real part that came out complex gives its imaginary part to the result's.
    if (r->op == kOpComplex) {
      ExprNode *x, *y;
      CasSplitBinary(r, &x, &y);
      r = x;
      im = CasAdd(im, y);
    }
    return Rect(r, im);
  }
  if (integerExponent && !rectExponent) {
    ExprNode* ten = CasMakeTen();
    const int magnitude = CasCompareMagnitudes(exponent, ten);
    CasFreeTree(ten);
    // Code 2 means a magnitude below ten. Such powers are multiplied out, |k| - 1 products after
    // the starting copy; larger ones take the exponential form.
    if (magnitude == 2) {
      const int k = CasNodeToSmallInt(exponent);
      CasFreeTree(exponent);
      if (k == 0) {
        CasFreeTree(base);
        return CasMakeOne();
      }
      ExprNode* product = CasCopyTree(base);
      for (int i = 1; i < (k < 0 ? -k : k); ++i) product = RMul(product, CasCopyTree(base));
      if (k > 0) {
        CasFreeTree(base);
        return product;
      }
      // The product is base^|k| = c + d·i, and its inverse is (c - d·i)·(a^2 + b^2)^k. For (1 +
      // i)^(-2) the product is 2·i and h is 1/4, so the imaginary part becomes -1/2.
      if (IsRect(base) && IsRect(product)) {
        ExprNode *a, *b, *c, *d;
        Split(base, &a, &b);
        Split(product, &c, &d);
        ExprNode* h = CasPow(CasAdd(Sq(a), Sq(b)), CasIntegerFromInt(k));
        ExprNode* re = CasMul(c, CasCopyTree(h));
        return Rect(re, CasMul(CasMakeMinusOne(), CasMul(d, h)));
      }
      // The product can come out real, as (1 + i)^4 = -4 does; its plain inverse is then enough.
      CasFreeTree(base);
      return CasPow(CasPairToExpression(product), CasMakeMinusOne());
    }
  }
  if (CasIsHalf(exponent) && CasIsKnownNegative(base)) {
    CasFreeTree(exponent);
    return Rect(CasMakeZero(), Sqrt(CasMul(CasMakeMinusOne(), base)));
  }
  // exp(w·ln z); e^w directly.
  ExprNode* ln = base->op == kOpE ? (CasFreeTree(base), CasMakeOne()) : RLn(base);
  // For i^i the logarithm is pi/2·i, times i gives the real -pi/2, and the result is e^(-pi/2).
  return RExp(RMul(exponent, ln));
}

ExprNode* CasRectArg(ExprNode* z) {
  // Zero has no direction, so its angle is undefined; a real value gets its angle from its sign
  // alone.
  if (IsZeroValue(z)) return CasErrorFree1(z, kCasUndefined);
  if (!IsRect(z)) return CasArgOfReal(z);
  ExprNode *a, *b;
  Split(z, &a, &b);
  // CasArgOfPair chooses its formula by the sign of a, so it is used when a has no names, or when
  // the sign of b is known.
  if (IsNumericTree(a) || CasSignClassInt(b, nullptr) != 0) return CasArgOfPair(a, b);
  // (pi/2)·signum(b) - arctan(a/b).
  ExprNode* t = CasMul(HalfPi(), Signum(CasCopyTree(b)));
  return CasSub(t, ArcTan(CasDiv(a, b)));
}

ExprNode* CasArgOfPair(ExprNode* a, ExprNode* b) {
  if (CasIsUnsignedInfinity(a) || CasIsUnsignedInfinity(b)) return CasErrorFree2(a, b, kCasUndefined);
  const bool infA = a->op == kOpInfinity, infB = b->op == kOpInfinity;
  // An infinite part is replaced by its direction and a finite one beside it by 0, as it no longer
  // affects the angle. Infinity + 5·i turns into (1, 0) with angle 0, and two positive infinities
  // turn into (1, 1) with pi/4.
  if (infA || infB) {
    if (infA) a = CasTakeFirstArg(a);
    if (infB) b = CasTakeFirstArg(b);
    if (!infA) {
      CasFreeTree(a);
      a = CasMakeZero();
    }
    if (!infB) {
      CasFreeTree(b);
      b = CasMakeZero();
    }
  }
  const bool zeroA = IsZeroValue(a), zeroB = IsZeroValue(b);
  if (zeroA && zeroB) return CasErrorFree2(a, b, kCasUndefined);
  if (zeroB) {
    CasFreeTree(b);
    return CasArgOfReal(a);
  }
  if (zeroA) {
    // On the imaginary axis the angle is a quarter turn with the sign of b, and the quotient b/a
    // would divide by zero.
    CasFreeTree(a);
    return CasMul(HalfPi(), Signum(b));
  }
  const int sign = CasSignOf(a);
  // Code 2 is a negative a. The angle is pi·signum(b) - arctan(b/(-a)): -1 + i gives pi - pi/4 =
  // 3·pi/4, and -1 - i gives -3·pi/4.
  if (sign == 2) {
    ExprNode* t = CasMul(CasMakePi(), Signum(CasCopyTree(b)));
    return CasSub(t, ArcTan(CasDiv(b, CasMul(CasMakeMinusOne(), a))));
  }
  if (sign == 1) return ArcTan(CasDiv(b, a));
  // a of unknown sign: arctan(b/a) would be a half turn off for a < 0, while
  // (pi/2)·signum(b) - arctan(a/b) holds on both sides.
  ExprNode* t = CasMul(HalfPi(), Signum(CasCopyTree(b)));
  return CasSub(t, ArcTan(CasDiv(a, b)));
}

// Replaces each pair by re + im·i from the inside out. Other nodes keep their place and are not
// simplified again after their arguments have changed; CasPairToValue adds that step.
ExprNode* CasPairToExpression(ExprNode* t) {
  if (!t || t->op <= kOpComplex || t->argc <= 0) return t;
  CasDepthGuard guard;
  if (t->op != kOpRectPair) {
    if (t->op == kOpPi || t->op == kOpE) return t;
    CasMapArgSlots(t, [](ExprNode* a) { return CasPairToExpression(a); });
    return t;
  }
  if (t->argc != 2) return t;
  ExprNode *re, *im;
  CasSplitBinary(t, &re, &im);
  re = CasPairToExpression(re);
  im = CasPairToExpression(im);
  if (IsIntegerZero(im)) {
    CasFreeTree(im);
    return re;
  }
  ExprNode* imaginary = CasMul(im, CasMakeI());
  if (IsIntegerZero(re)) {
    CasFreeTree(re);
    return imaginary;
  }
  return CasAdd(re, imaginary);
}

ExprNode* CasPairToValue(ExprNode* t) {
  t = CasPairToExpression(t);
  if (!t || t->op <= kOpComplex) return t;
  // Replaced arguments may sit under nodes still marked evaluated, so the marks are cleared before
  // the tree is evaluated again.
  CasClearEvaluated(t);
  return CasEval(t);
}

ExprNode* CasRectangularExpression(ExprNode* t) {
  // Both settings last for this call alone and go back when it returns. An expand mode of 0 is
  // raised to 1, and any other mode is kept.
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
  CasSwitchScope<CasGetExpandMode, CasSetExpandMode> expand(CasGetExpandMode() == 0 ? 1 : CasGetExpandMode());
  return CasPairToExpression(CasComplexExpandTree(t));
}

// Unlike CasRectangularExpression, this runs under the caller's settings and turns just a pair at
// the root back into a sum.
ExprNode* CasRectangularForm(ExprNode* t) {
  t = CasComplexExpandTree(t);
  if (!t || t->op != kOpRectPair || t->argc != 2) return t;
  ExprNode *re, *im;
  CasSplitBinary(t, &re, &im);
  // The parts were built apart, so an imaginary part that cancels (as in
  // (x+i)·(x-i)) may only show it once evaluated and multiplied out.
  im = CasEvalAndExpand(im);
  if (IsZeroValue(im)) {
    CasFreeTree(im);
    return re;
  }
  return CasAdd(re, CasMul(CasMakeI(), im));
}

// --- Real and imaginary parts ---

namespace {

// The part stays as a function of x, marked evaluated so that the finished answer is not taken for
// a command still to be worked out.
ExprNode* PartNode(int op, ExprNode* x) {
  ExprNode* n = CasMakeUnary(op, x);
  CasUpdateNumericFlag(n);
  n->flags |= kNodeEvaluated;
  return n;
}

ExprNode* Part(ExprNode* x, bool im);

// re(u·v) = re u·re v - im u·im v and im(u·v) = re u·im v + im u·re v, factor by factor.
ExprNode* ProductPart(ExprNode* x, bool im) {
  ExprNode* re = nullptr;
  ExprNode* ip = nullptr;
  for (ExprNode* f : CasTakeArgVector(x)) {
    // Both parts of every factor are needed, whichever one is asked for, because each product
    // mixes them. Part consumes its argument, so the real part is made from a copy.
    ExprNode* fr = Part(CasCopyTree(f), false);
    ExprNode* fi = Part(f, true);
    if (!re) {
      re = fr;
      ip = fi;
      continue;
    }
    ExprNode* nr = CasSub(CasMul(CasCopyTree(re), CasCopyTree(fr)), CasMul(CasCopyTree(ip), CasCopyTree(fi)));
    ExprNode* ni = CasAdd(CasMul(re, fi), CasMul(ip, fr));
    re = nr;
    ip = ni;
  }
  CasFreeTree(x);
  // A product without factors is 1, with real part 1 and imaginary part 0.
  if (!re) return im ? CasMakeZero() : CasMakeOne();
  CasFreeTree(im ? re : ip);
  return im ? ip : re;
}

ExprNode* SumPart(ExprNode* x, bool im) {
  ExprNode* total = CasMakeZero();
  for (ExprNode* term : CasTakeArgVector(x)) total = CasAdd(total, Part(term, im));
  CasFreeTree(x);
  return total;
}

// The part of a rectangular value, or x itself (0 for im) when it is not one.
ExprNode* PartOfRect(ExprNode* x, bool im) {
  if (!IsRect(x)) {
    if (!im) return x;
    CasFreeTree(x);
    return CasMakeZero();
  }
  ExprNode *a, *b;
  Split(x, &a, &b);
  CasFreeTree(im ? a : b);
  return im ? b : a;
}

ExprNode* RectangularValue(ExprNode* x) {
  // Complex numbers are allowed just for the rewrite, so a value such as the root of a negative
  // number can be split even when the user's setting is real.
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
  return CasComplexExpandTree(x);
}

ExprNode* InfinityPart(ExprNode* x, bool im) {
  ExprNode* d = CasFirst(x);
  // An infinity without direction has undefined parts, except that its imaginary part is 0 when
  // complex numbers are off. With the direction i the real part is 0 and the imaginary part plus
  // infinity.
  if (IsZeroValue(d)) {
    const bool undefined = !im || CasGetComplexAllowed();
    CasFreeTree(x);
    return undefined ? CasMakeError(kCasUndefined) : CasMakeZero();
  }
  ExprNode* direction = CasCopyTree(d);
  CasFreeTree(x);
  ExprNode* part = PartOfRect(direction, im);
  if (IsZeroValue(part)) return part;
  return CasMul(CasMakePlusInfinity(), part);
}

ExprNode* Part(ExprNode* x, bool im) {
  if (!x) return x;
  CasDepthGuard guard;
  if (CasIsErrorNode(x)) {
    // These two codes stand for outcomes of an equation and not for a value, so asking for a part
    // of them is a type error. Other errors pass through.
    if (CasIsErrorCode(x, kCasNoSolution) || CasIsErrorCode(x, kCasIdentity)) return CasErrorFree1(x, kCasWrongType);
    return x;
  }
  // Two complex values are equal when their parts are, so the part is taken on both sides and the
  // new equation evaluated.
  if (x->op == kOpEqual && x->argc == 2) {
    ExprNode *l, *r;
    CasSplitBinary(x, &l, &r);
    return CasEvalDispatch(CasMakeBinary(kOpEqual, Part(l, im), Part(r, im)));
  }
  if (x->op == kOpNotEqual && !CasGetComplexAllowed()) {
    if (!im) return x;
    CasFreeTree(x);
    return CasMakeBinary(kOpEqual, CasMakeZero(), CasMakeZero());
  }
  if (CasIsRelation(x) || x->op == kOpList || x->op == kOpMatrix) return CasErrorFree1(x, kCasWrongType);
  if (x->op == kOpRectPair || x->op == kOpComplex) return PartOfRect(x, im);
  // Trees with these functions are not taken apart. With complex numbers off they count as real;
  // otherwise the part stays unevaluated.
  if (CasContainsSpecialFunction(x)) {
    if (CasGetComplexAllowed()) return PartNode(im ? kOpIm : kOpRe, x);
    if (!im) return x;
    CasFreeTree(x);
    return CasMakeZero();
  }
  switch (x->op) {
    case kOpProduct:
      return ProductPart(x, im);
    case kOpSum:
      return SumPart(x, im);
    // These functions have real values whatever their argument, so x is its own real part and the
    // imaginary part is 0.
    case kOpAbs: case kOpArg: case kOpRe: case kOpIm:
      if (!im) return x;
      CasFreeTree(x);
      return CasMakeZero();
    case kOpConjg:
      if (x->argc == 1) {
        ExprNode* z = CasTakeFirstArg(x);
        // A conjugate has the same real part as z and the opposite imaginary part, so z is
        // examined without building the conjugate.
        return im ? CasMul(CasMakeMinusOne(), Part(z, true)) : Part(z, false);
      }
      break;
    default:
      break;
  }
  // The cheap test for a real value comes before the rewrite. Below it, a tree without names can
  // be rewritten fully, while one with names may have to stay an unevaluated part.
  if (CasRealityClass(x, 0) == 0) return PartOfRect(x, im);
  if (!HoldsName(x)) {
    if (x->op == kOpInfinity && x->argc == 1) return InfinityPart(x, im);
    if (!CasHasNonRealPart(x)) return PartOfRect(x, im);
    return PartOfRect(RectangularValue(x), im);
  }
  if (CasGetItem37Mode() && CasHasNonRealPart(x)) x = RectangularValue(x);
  if (IsRect(x)) return PartOfRect(x, im);
  // With complex numbers off, or in this mode, what is still not rectangular counts as real: x
  // itself, or 0 for the imaginary part.
  if (!CasGetComplexAllowed() || CasGetItem37Mode()) return PartOfRect(x, im);
  return PartNode(im ? kOpIm : kOpRe, x);
}

}  // namespace

ExprNode* CasReExpr(ExprNode* t) { return Part(t, false); }
ExprNode* CasImExpr(ExprNode* t) { return Part(t, true); }

// --- Reality ---

namespace {

bool NameCountsReal(const ExprNode* t) {
  // With complex numbers off every name is real; with them on, only a name that carries the real
  // flag.
  return !CasGetComplexAllowed() || (CasLeafNameFlags(const_cast<ExprNode*>(t)) & kNameReal) != 0;
}

// The classes are 0 for real, 1 for not real and 2 for undecided. One argument of class 1 settles
// the answer, and a 2 outweighs any number of zeros, so classes 0, 2, 0 give 2.
int ClassOfArgs(const ExprNode* t, int mode) {
  int c = 0;
  bool first = true;
  for (const ExprNode* a : CasArgVector(t)) {
    const int k = CasRealityClass(a, mode);
    if (k == 1) return 1;
    if (first) c = k;
    else if (k == 2) c = 2;
    first = false;
  }
  return c;
}

int PowerClass(const ExprNode* t, int mode) {
  ExprNode* b = CasGetArg(t, 0);
  ExprNode* e = CasGetArg(t, 1);
  const int cb = CasRealityClass(b, mode), ce = CasRealityClass(e, mode);
  if (cb == 1 || ce == 1) return 1;
  if (cb == 2 || ce == 2) return 2;
  // A real base with an integer exponent is real whatever the sign of the base. The tests below
  // are for other exponents.
  if (e->op == kOpInteger) return 0;
  // Mode 1 decides by value: a negative base is real when the exponent approximates to an integer
  // and not real otherwise.
  if (mode == 1 && CasIsKnownNegative(b)) {
    ExprNode* v = CasApprox(CasCopyTree(e));
    const bool integral = v && v->op == kOpDecimal && CasBcdIsInteger(CasLeafDecimal(v));
    CasFreeTree(v);
    return integral ? 0 : 1;
  }
  // Mode 0 claims less. (-8)^(1/3) is known not to be real, while x^(1/2) with an x of unknown
  // sign is undecided.
  if (mode == 0 && !CasIsKnownPositive(b)) {
    if (CasIsRealNumber(b) && CasNumberSign(b) < 0 && e->op == kOpFraction) return 1;
    return 2;
  }
  return 0;
}

}  // namespace

// Answers 0 for real, 1 for not real and 2 for undecided, null included. Callers must not read 2
// as either: Part keeps such a value as a function, and CasMayBeComplex counts it as possibly
// complex.
int CasRealityClass(const ExprNode* t, int mode) {
  if (!t) return 2;
  CasDepthGuard guard;
  switch (t->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction: case kOpPi: case kOpE: case kOpAbs: case kOpArg:
      return 0;
    case kOpName:
      return NameCountsReal(t) || CasGetItem37Mode() ? 0 : 2;
    case kOpComplex: case kOpRectPair:
      return t->argc == 2 && !IsZeroValue(CasGetArg(t, 1)) ? 1 : 0;
    case kOpInfinity:
      if (t->argc != 1 || CasIsUnsignedInfinity(t)) return 2;
      return CasRealityClass(CasFirst(t), mode);
    case kOpPower:
      return t->argc == 2 ? PowerClass(t, mode) : 2;
    case kOpFactorial:
      return t->argc == 1 && CasFirst(t)->op == kOpName ? CasRealityClass(CasFirst(t), mode) : 2;
    default:
      break;
  }
  // Functions that leave the reals on part of the real line are judged by the value of a numeric
  // argument, once that argument is itself known to be real.
  if (t->argc == 1 && IsNumericTree(CasFirst(t))) {
    ExprNode* a = CasFirst(t);
    switch (t->op) {
      case kOpLn: case kOpLog: {
        const int c = CasRealityClass(a, mode);
        if (c != 0) return c;
        // The logarithm of a negative value is not real. Mode 1 takes every other sign as real;
        // mode 0 asks for zero or a value known to be positive and otherwise answers 2.
        if (mode == 1) return CasSignOf(a) == 2 ? 1 : 0;
        return IsZeroValue(a) || CasIsKnownPositive(a) ? 0 : 2;
      }
      case kOpAsin: case kOpAcos: case kOpAtanh: {
        const int c = CasRealityClass(a, mode);
        if (c != 0) return c;
        const int code = CasCompareWithOne(a);
        // Beyond one in magnitude the value is complex, so arcsin 2 has class 1; code 3 means that
        // the comparison was undecided.
        return code == 1 ? 1 : code == 3 ? 2 : 0;
      }
      case kOpAcosh: {
        const int c = CasRealityClass(a, mode);
        if (c != 0) return c;
        const int code = CasCompareWithOneNumeric(a);
        // arcosh is complex below one, so 1/2 gives class 1 by the signed comparison.
        return code == 2 ? 1 : code == 3 ? 2 : 0;
      }
      default:
        break;
    }
  }
  // These take the class of their arguments. ln, log, arcsin, arccos and artanh are not among
  // them, so with a name in the argument they end as undecided.
  switch (t->op) {
    case kOpProduct: case kOpSum: case kOpSignum: case kOpSin: case kOpCos: case kOpTan: case kOpAtan:
    case kOpSinh: case kOpCosh: case kOpTanh: case kOpAsinh: case kOpAcosh:
      return ClassOfArgs(t, mode);
    default:
      return 2;
  }
}

// Accepts leaves and sums of them, but no products or powers: x + 2 passes and 2·x does not. An
// empty sum is refused.
bool CasIsRealAtom(const ExprNode* t) {
  if (!t) return false;
  switch (t->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction: case kOpPi: case kOpE: case kOpInfinity:
      return true;
    case kOpName:
      return NameCountsReal(t);
    case kOpSum: {
      CasDepthGuard guard;
      for (const ExprNode* a : CasArgVector(t))
        if (!CasIsRealAtom(a)) return false;
      return t->argc > 0;
    }
    default:
      return false;
  }
}

// Wider than CasIsRealAtom: sums and products are accepted when every argument is, and whatever is
// left is accepted when CasRealityClass finds it real.
bool CasIsRealForAbs(const ExprNode* t) {
  if (!t) return false;
  if (CasIsRealAtom(t)) return true;
  CasDepthGuard guard;
  if ((t->op == kOpSum || t->op == kOpProduct) && t->argc > 0) {
    bool all = true;
    for (const ExprNode* a : CasArgVector(t)) all = all && CasIsRealForAbs(a);
    if (all) return true;
  }
  if (t->op == kOpPower && t->argc == 2 && CasIsNumber(CasGetArg(t, 0)) && CasIsNumber(CasGetArg(t, 1))) return true;
  return CasRealityClass(t, 0) == 0;
}

bool CasIsRealTerm(const ExprNode* t) {
  if (!t) return false;
  if (CasIsRealAtom(t)) return true;
  CasDepthGuard guard;
  if (t->op >= kOpProduct && t->op <= kOpPower && t->argc > 0) {
    for (const ExprNode* a : CasArgVector(t))
      if (!CasIsRealTerm(a)) return false;
    return true;
  }
  // A function of one argument counts when that argument is a real atom: sin(x) passes and
  // sin(sin(x)) does not. ln(x) passes too, although CasRealityClass leaves it undecided, so the
  // two tests are not interchangeable.
  return t->op > kOpString && t->argc == 1 && CasIsRealAtom(CasFirst(t));
}

bool CasIsRealFunctionSum(const ExprNode* t) {
  if (!t) return false;
  CasDepthGuard guard;
  if (t->op == kOpSum && t->argc > 0) {
    bool all = true;
    for (const ExprNode* a : CasArgVector(t)) all = all && CasIsRealFunctionSum(a);
    if (all) return true;
  }
  // For these functions the argument may be a whole real term, so sin(2·x) is accepted here but
  // not by CasIsRealTerm. arcsin, arccos and arcosh are left out and pass only through the
  // stricter test at the end.
  const bool function = (t->op >= kOpLn && t->op <= kOpTan) || (t->op >= kOpAtan && t->op <= kOpAsinh) || t->op == kOpAtanh;
  if (function && t->argc > 0) {
    bool all = true;
    for (const ExprNode* a : CasArgVector(t)) all = all && CasIsRealTerm(a);
    if (all) return true;
  }
  return CasIsRealTerm(t);
}

// A visible imaginary unit or pair anywhere counts, whatever the setting. With complex numbers off
// nothing else does; with them on, an undecided class counts as well.
bool CasMayBeComplex(const ExprNode* t) {
  if (!t) return false;
  if (CasFindNode(t, [](const ExprNode* n) {
        return n->op == kOpComplex || n->op == kOpImaginary || n->op == kOpRectPair;
      }))
    return true;
  return CasGetComplexAllowed() && CasRealityClass(t, 0) != 0;
}

// --- The commands ---

ExprNode* CasCExpand(ExprNode* node) {
  if (!node || node->op != 81) return node;
  if (CasCheckUnaryArgRel(&node)) return node;
  // Products are multiplied out before the rewrite. An error or a tree with special functions is
  // returned in that expanded form without being split.
  ExprNode* e = CasExpandProducts(CasTakeFirstArg(node));
  if (!e || CasIsErrorNode(e) || CasContainsSpecialFunction(e)) return e;
  return CasRectangularExpression(e);
}

namespace {

ExprNode* PartCommand(ExprNode* node, bool im) {
  if (!node) return node;
  if (CasGetComplexAllowed()) {
    if (CasCheckUnaryArgEq(&node)) return node;
  } else if (!im) {
    if (CasCheckUnaryArgRel(&node)) return node;
  } else {
    // With complex numbers off, the imaginary part of x ≠ y is worked out as that of x = y, so the
    // node is changed before the argument check sees it.
    if (node->argc == 1 && CasFirst(node) && CasFirst(node)->op == kOpNotEqual) CasFirst(node)->op = kOpEqual;
    if (CasCheckUnaryArgEq(&node)) return node;
  }
  ExprNode* z = CasTakeFirstArg(node);
  return im ? CasImExpr(z) : CasReExpr(z);
}

// abs(z) and arg(angleOf) by their handlers; false when either stays
// unevaluated or the angle is 0 or a half turn (z then has no polar form of its own).
bool PolarParts(const ExprNode* z, const ExprNode* angleOf, ExprNode** r, ExprNode** t) {
  *r = CasMakeUnaryEval(kOpAbs, CasCopyTree(z));
  // On failure whatever was built is freed here and *r and *t must not be used; on success the
  // caller owns both. z and angleOf are borrowed throughout.
  if (!*r || (*r)->op == kOpAbs || CasIsErrorNode(*r)) {
    CasFreeTree(*r);
    return false;
  }
  *t = CasMakeUnaryEval(kOpArg, CasCopyTree(angleOf));
  bool ok = *t && (*t)->op != kOpArg && !CasIsErrorNode(*t) && !IsZeroValue(*t);
  if (ok) {
    // A half turn is 180 in unit 0, 200 in unit 2 and pi otherwise. Since -2 has exactly this
    // angle, it is returned as it stands and not in polar form.
    ExprNode* half = CasGetAngleUnit() == 0 ? CasMake180()
                     : CasGetAngleUnit() == 2 ? CasIntegerFromInt(200)
                                              : CasMakePi();
    ok = CasCompareNumeric(*t, half) != 0;
    CasFreeTree(half);
  }
  if (!ok) {
    CasFreeTree(*r);
    CasFreeTree(*t);
    return false;
  }
  return true;
}

bool ApproximateResult() { return CasGetDecimalMode() != 0 || CasGetNumericResult() != 0; }

ExprNode* HeldValue(ExprNode* t) {
  // The rectangular rewrite does not enter this node, nor the one made by HeldFunction, as
  // IsHeldOrLeaf lists both.
  ExprNode* n = CasMakeUnary(kOpHold, t);
  n->flags |= kNodeEvaluated;
  return n;
}

ExprNode* HeldFunction(ExprNode* t) {
  ExprNode* n = CasMakeUnary(kOpHeldValue, t);
  n->flags |= kNodeEvaluated;
  return n;
}

ExprNode* HeldProduct(ExprNode* r, ExprNode* v) {
  // This product is not simplified when it is built, but CasComplexExpandNode takes it apart like
  // an ordinary one.
  ExprNode* n = CasMakeBinary(kOpHeldProduct, r, v);
  n->flags |= kNodeEvaluated;
  return n;
}

bool HoldsComplexNumber(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpComplex; });
}

// The common first steps of compToPol and compToTrig: true when the node is
// the result already (*node then holds it).
bool PolarPrepare(ExprNode** node) {
  ExprNode* n = *node;
  if (n->argc < 1 || !CasFirst(n)) return CasCheckUnaryArgRel(node);
  // Lists and matrices are mapped element by element before the argument check, and each element
  // goes through the command itself. A zero or a tree with special functions is its own answer.
  const int arg = CasFirst(n)->op;
  if (arg == kOpList) {
    *node = CasMapOverList(n);
    return true;
  }
  if (arg == kOpMatrix) {
    *node = CasMapOverMatrix(n);
    return true;
  }
  if (CasCheckUnaryArgRel(node)) return true;
  ExprNode* z = CasFirst(*node);
  if (CasContainsSpecialFunction(z) || IsZeroValue(z)) {
    *node = CasTakeFirstArg(*node);
    return true;
  }
  return false;
}

}  // namespace

ExprNode* CasRe(ExprNode* node) { return PartCommand(node, false); }
ExprNode* CasIm(ExprNode* node) { return PartCommand(node, true); }

ExprNode* CasCompToPol(ExprNode* node) {
  if (!node || PolarPrepare(&node)) return node;
  ExprNode* z = CasTakeFirstArg(node);
  ExprNode *r, *t;
  // z was borrowed by PolarParts and is still whole, so it can be the answer when there is no
  // polar form.
  if (!PolarParts(z, z, &r, &t)) return z;
  if (ApproximateResult()) {
    r = CasApprox(r);
    t = CasApprox(t);
  }
  if (CasGetAngleUnit() != 1) t = CasMakeUnary(kOpAngleMark, t);
  // Built as it stands, so that the angle shows as one factor beside i.
  ExprNode* exponent = CasMakeBinary(kOpProduct, t, HeldFunction(CasMakeI()));
  CasUpdateNumericFlag(exponent);
  exponent->flags |= kNodeEvaluated;
  ExprNode* result = HeldValue(CasMakeBinary(kOpPower, CasMakeE(), exponent));
  // For 1 + i in radians the result is 2^(1/2)·e^(pi/4·i); a modulus of 1, as for i, is left out.
  if (!CasIsOne(r)) result = HeldProduct(r, result);
  else CasFreeTree(r);
  // With complex numbers off, a result that holds a complex number leaf is given up for z, which
  // is why z is kept until this point.
  if (!CasGetComplexAllowed() && HoldsComplexNumber(result)) {
    CasFreeTree(result);
    return z;
  }
  if (ApproximateResult()) {
    // An approximate result is wrapped in the command's own op and marked evaluated, so it carries
    // the sign of being finished polar output.
    result = CasMakeUnary(kOpCompToPol, result);
    result->flags |= kNodeEvaluated;
  }
  CasFreeTree(z);
  return result;
}

ExprNode* CasCompToTrig(ExprNode* node) {
  if (!node || PolarPrepare(&node)) return node;
  ExprNode* z = CasTakeFirstArg(node);
  // The angle is worked out from a copy with fractions for decimals, so it can come out as an
  // exact multiple of pi, while the modulus still comes from z.
  ExprNode* exact = CasDecimalsToFractions(CasCopyTree(z));
  ExprNode *r, *t;
  const bool polar = PolarParts(z, exact, &r, &t);
  CasFreeTree(exact);
  if (!polar) return z;
  if (ApproximateResult()) {
    r = CasApprox(r);
    t = CasApprox(t);
  }
  // The angle comes in the unit of the setting and is turned into radians before it enters cos and
  // sin.
  t = CasEvalAndExpand(CasAngleToRadians(t));
  // Held, so that for 1 + i the answer shows cos(pi/4) and sin(pi/4) instead of their values; t is
  // needed twice and copied for the first.
  ExprNode* cosine = HeldFunction(CasMakeUnary(kOpCos, CasCopyTree(t)));
  ExprNode* sine = CasMakeBinary(kOpProduct, HeldFunction(CasMakeUnary(kOpSin, t)), CasMakeI());
  ExprNode* sum = CasMakeBinary(kOpSum, cosine, sine);
  sum->flags |= kNodeEvaluated;
  if (!CasGetComplexAllowed() && HoldsComplexNumber(sum)) {
    CasFreeTree(sum);
    CasFreeTree(r);
    return z;
  }
  CasFreeTree(z);
  if (CasIsOne(r)) {
    CasFreeTree(r);
    return sum;
  }
  return HeldProduct(r, sum);
}
