// Signum: of numbers, and of the trees whose sign the engine can tell
// without the rectangular rewrites of complex trees (those stay as written).
#include "cas/calculus/functions/signum.h"


#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/calculus/functions/abs_arg.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"

namespace {

constexpr int kOpSignum = 15;
constexpr int kOpAbs = 16;
constexpr int kOpLn = 19, kOpSin = 21, kOpCos = 22, kOpCosh = 28;

// The node is marked as evaluated when it is built, so it stands as a finished result. It serves a
// zero while the signum-of-zero switch is on, and an argument that is no number at all.
ExprNode* HeldSignum(ExprNode* number) {
  ExprNode* node = CasMakeUnary(kOpSignum, number);
  node->flags |= kNodeEvaluated;
  return node;
}

bool IsDecimalLeaf(const ExprNode* n) { return n && n->op == kOpDecimal; }

// A decimal part that reads as ±1 (sign 1 or -1) at the display's precision.
bool ReadsAs(const ExprNode* part, int sign) {
  // An exact part is turned away here, so the comparison runs on decimals alone. Adding the
  // opposite unit turns "close to 1" into "close to 0": 0.5 with sign 1 gives -0.5, which is not
  // near zero, so the answer is false.
  if (!IsDecimalLeaf(part)) return false;
  ExprNode* shifted = CasAddNumbers(CasCopyTree(part), sign > 0 ? CasMakeMinusOne() : CasMakeOne());
  const bool near = IsDecimalLeaf(shifted) && CasBcdNearZero3(CasLeafDecimal(shifted));
  CasFreeTree(shifted);
  return near;
}

// z/|z|, with a decimal quotient on an axis snapped to 1, -1, i or -i.
ExprNode* ComplexSignum(ExprNode* z) {
  // The parts are copied because z is still needed whole as the dividend. For 3 + 4i the squares
  // add up to 25, the modulus is 5 and the quotient is 3/5 + 4/5·i.
  ExprNode* re = CasCopyTree(CasGetArg(z, 0));
  ExprNode* im = CasCopyTree(CasGetArg(z, 1));
  ExprNode* squares = CasAdd(CasMul(re, CasCopyTree(re)), CasMul(im, CasCopyTree(im)));
  ExprNode* r = CasDiv(z, CasPow(squares, CasMakeHalf()));
  // Assist mode keeps the quotient as it came out, and a quotient that is no complex number leaf
  // has no two parts to inspect.
  if (CasGetAssistMode() || CasNumberKind(r) != kOpComplex) return r;
  const ExprNode* rr = CasGetArg(r, 0);
  const ExprNode* ri = CasGetArg(r, 1);
  ExprNode* snapped = ReadsAs(rr, 1) ? CasMakeOne() : ReadsAs(rr, -1) ? CasMakeMinusOne()
                    : ReadsAs(ri, 1) ? CasMakeI() : ReadsAs(ri, -1) ? CasMakeMinusI() : nullptr;
  if (!snapped) return r;
  CasFreeTree(r);
  return snapped;
}

bool HoldsNameLike(const ExprNode* t) {
  return CasContainsOp2(t, kOpName, kOpString) || CasContainsOp2(t, kOpConst, kOpConstN);
}

ExprNode* SignOne(ExprNode* node, int sign) {
  CasFreeTree(node);
  return sign > 0 ? CasMakeOne() : CasMakeMinusOne();
}

// The sign the engine can tell: 1, -1, or 0 when it cannot. A tree of
// numbers alone is judged by its approximate value.
int KnownSign(const ExprNode* t) {
  // CasSignOf answers 1 for positive and 2 for negative. With another answer the approximate value
  // is tried, but just for a numeric tree without names, strings or constant nodes, as those have
  // no value to judge.
  const int s = CasSignOf(t);
  if (s == 1 || s == 2) return s == 1 ? 1 : -1;
  if (!(t->flags & kNodeNumeric) || HoldsNameLike(t)) return 0;
  int sign = 0;
  // An error raised while approximating is caught here and leaves the sign at 0, so a failed
  // approximation means "cannot tell" and not a failed signum. Break and stop codes are thrown on,
  // since a request to end the calculation must not be swallowed.
  const int code = CasGuarded([&] {
    ExprNode* value = CasApprox(CasCopyTree(t));
    // A decimal close to zero may be nothing but rounding noise, so its sign is not used and the
    // answer remains 0.
    if (IsDecimalLeaf(value) && !CasBcdNearZero(CasLeafDecimal(value))) sign = CasNumberSign(value);
    CasFreeTree(value);
  });
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  return sign;
}

ExprNode* Stays(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

ExprNode* SignumOf(ExprNode* t) { return CasSignum(CasMakeUnary(kOpSignum, t)); }

bool IsSignumNode(const ExprNode* t) { return t->op == kOpSignum && t->argc == 1; }

// signum(f1·f2·…): the factors' signa, those that stay joined under one signum.
ExprNode* ProductSignum(ExprNode* node) {
  // Each factor's signum is worked out on a copy, because the factor itself is needed again when
  // its signum stays open. With x and y of unknown sign, signum(-2·x·y) puts -1 into result,
  // gathers x and y in open, and ends as -1·signum(x·y).
  ExprNode* product = CasTakeFirstArg(node);
  ExprNode* result = CasNewNode(kOpProduct, 0);
  ExprNode* open = CasNewNode(kOpProduct, 0);
  for (ExprNode* f : CasTakeArgVector(product)) {
    ExprNode* s = SignumOf(CasCopyTree(f));
    if (IsSignumNode(s)) {
      CasFreeTree(s);
      CasAppendArg(open, f);
    } else {
      CasFreeTree(f);
      CasAppendArg(result, s);
    }
  }
  CasFreeTree(product);
  if (open->argc > 0) {
    CasUpdateNumericFlag(open);
    // A single open factor becomes the argument directly, without a product of one factor around
    // it. The joined product and its signum are both marked as evaluated, so they are kept as
    // built.
    ExprNode* inner = open->argc == 1 ? CasTakeFirstArg(open) : Stays(open);
    CasAppendArg(result, Stays(CasMakeUnary(kOpSignum, inner)));
  } else {
    CasFreeTree(open);
  }
  return CasFinishProduct(result);
}

}  // namespace

ExprNode* CasSignum(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  if (CasFirst(node)->op == kOpMatrix) return CasFailWithError(node, kCasWrongType);
  if (CasCheckUnaryArgEq(&node)) return node;
  // The handler calls itself through SignumOf for factors and for the bases of powers, so nested
  // arguments deepen the recursion that this guard watches.
  CasDepthGuard guard;
  ExprNode* x = CasFirst(node);
  if (x->op != kOpInfinity && CasContainsOp(x, kOpInfinity) &&
      !(x->op == kOpProduct && x->argc > 0 && CasFirst(x)->op == kOpInfinity)) {
    // Over one denominator the infinities meet and their sign shows. The argument is taken
    // out of the node, which stays to receive the new one.
    x = CasNormaliseQuotient(CasPopFirstArg(node));
    CasAppendArg(node, x);
  }
  switch (CasNumberKind(x)) {
    case kOpInteger:
    case kOpFraction:
    case kOpDecimal:
    case kOpComplex:
      return CasSignumOfNumber(CasTakeFirstArg(node));
    default:
      break;
  }
  if (x->op == kOpPi || x->op == kOpE) return SignOne(node, 1);
  if (x->op == kOpInfinity) {
    // The argument of an infinity node is its direction, so a direction of -1 gives -1. Without a
    // numeric direction zero stands in, and CasSignumOfNumber then answers as it does for
    // signum(0). The direction is copied because the node is freed first.
    ExprNode* d = x->argc == 1 && CasNumberKind(CasFirst(x)) ? CasCopyTree(CasFirst(x)) : CasMakeZero();
    CasFreeTree(node);
    return CasSignumOfNumber(d);
  }
  if (IsSignumNode(x)) return CasTakeFirstArg(node);
  if (x->op == kOpAbs && x->argc == 1) {
    ExprNode* s = CasFirst(x);
    // abs(s) is positive unless s is zero, so either known sign of s gives 1. With an unknown sign
    // s may vanish, and the node stays.
    if (CasIsKnownPositive(s) || CasIsKnownNegative(s) || KnownSign(s) != 0) return SignOne(node, 1);
    return Stays(node);
  }
  // This comes before the product and power rules, so a tree whose sign is known as a whole is
  // settled without being taken apart.
  if (const int sign = KnownSign(x)) return SignOne(node, sign);
  if (x->op == kOpProduct) return ProductSignum(node);
  if (x->op == kOpSum && CasIsNumericComplex(x)) {
    // z/|z| of a complex constant, when its modulus evaluates.
    ExprNode* a = CasAbs(CasMakeUnary(kOpAbs, CasCopyTree(x)));
    if (a->op == kOpAbs) {
      CasFreeTree(a);
      return Stays(node);
    }
    // A zero modulus is itself the result, so the division below is not reached with a zero
    // divisor.
    if (CasIsNumber(a) && CasIsZero(a)) {
      CasFreeTree(node);
      return a;
    }
    return CasEvalAndExpand(CasDiv(CasTakeFirstArg(node), a));
  }
  // cosh of a real argument is at least 1. The rule applies just while complex results are
  // switched off and CasRealityClass reports 0 for the argument.
  if (x->op == kOpCosh && x->argc == 1 && !CasGetComplexAllowed() && CasRealityClass(CasFirst(x), 0) == 0)
    return SignOne(node, 1);
  if (x->op == kOpPower && x->argc == 2 && !HoldsNameLike(x) && CasIsNumericComplex(CasGetArg(x, 1)) &&
      !CasIsNumericComplex(CasGetArg(x, 0))) {
    // A real base to a complex power: cos(θ) + i·sin(θ), θ = (1 - signum(b))·re·pi/2 + ln|b|·im.
    const ExprNode* b = CasGetArg(x, 0);
    ExprNode* modulus = CasAbs(CasMakeUnary(kOpAbs, CasCopyTree(b)));
    if (modulus->op == kOpAbs) {
      CasFreeTree(modulus);
      return Stays(node);
    }
    // Everything taken from x is a copy, because b and x point into node, which is freed before
    // the cosine and sine are built.
    ExprNode* re = CasRealPart(CasCopyTree(CasGetArg(x, 1)));
    ExprNode* im = CasImagPart(CasCopyTree(CasGetArg(x, 1)));
    // The turn is 0 for a positive base and re·pi for a negative one. For 2^(3+i) θ is ln 2; for
    // (-2)^(1+i) it is (1+1)·1·pi/2 + ln 2 = pi + ln 2.
    ExprNode* turn = CasMul(CasMul(CasSub(CasMakeOne(), SignumOf(CasCopyTree(b))), re), CasMakeHalfPi());
    ExprNode* theta = CasAdd(turn, CasMul(CasMakeUnaryEval(kOpLn, modulus), im));
    CasFreeTree(node);
    ExprNode* c = CasMakeUnaryEval(kOpCos, CasCopyTree(theta));
    return CasAdd(c, CasMul(CasMakeI(), CasMakeUnaryEval(kOpSin, theta)));
  }
  if (x->op == kOpPower && x->argc == 2) {
    const ExprNode* e = CasGetArg(x, 1);
    const int ek = CasNumberKind(e);
    const bool realExponent = ek == kOpInteger || ek == kOpFraction || ek == kOpDecimal;
    // signum(b^e) = signum(b)^e needs a real exponent. With a name in the power the exponent must
    // be a real number leaf, as in signum(x^3) = signum(x)^3; without names it is enough that it
    // holds no complex number.
    if (HoldsNameLike(x) ? realExponent : !CasContainsOp(e, kOpComplex)) {
      ExprNode *b, *exponent;
      CasSplitBinary(CasTakeFirstArg(node), &b, &exponent);
      return CasPow(SignumOf(b), exponent);
    }
  }
  return Stays(node);
}

ExprNode* CasSignumOfNumber(ExprNode* number) {
  const int kind = CasNumberKind(number);
  // Errors pass through before the other cases, so an error node is not wrapped in a signum that
  // would hide it.
  if (kind == kOpError) return number;
  if (kind == 0) return HeldSignum(number);
  if (kind == kOpComplex) return ComplexSignum(number);
  const int sign = CasNumberSign(number);
  if (sign != 0) {
    CasFreeTree(number);
    return sign > 0 ? CasMakeOne() : CasMakeMinusOne();
  }
  if (g_cas.settings.signumOfZero) return HeldSignum(number);
  return CasErrorFree1(number, kCasUndefined);
}
