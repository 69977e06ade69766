// Hyperbolic functions and their inverses. The order of the rules follows the
// circular functions: matrix, argument preparation, the few exact values and
// infinities, compositions, complex and decimal numbers, an imaginary
// argument, and last the symmetry rule.
#include "cas/calculus/functions/hyperbolic.h"

#include <cstdint>

#include "cas/algebra/arith.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/inverse_trig.h"
#include "cas/calculus/functions/matrix_operands.h"
#include "cas/calculus/functions/trig.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kOpSignum = 15;
constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23, kOpAsin = 24, kOpAtan = 26;
// The three inverses must keep consecutive values, because Hyperbolic recognises them by the range
// from kOpAsinh to kOpAtanh.
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29, kOpAsinh = 30, kOpAcosh = 31, kOpAtanh = 32;
constexpr int kOpCExpand = 81;
constexpr int kOpRectPair = 118;

using Kernel = DecimalNumber (*)(DecimalNumber, int*);

// Marks a node no rule applies to as finished; WithArgument clears the same flag when the argument
// changes.
ExprNode* Stays(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
ExprNode* Negate(ExprNode* t) { return CasDistributeProduct(CasMakeMinusOne(), t); }
bool IsUnary(const ExprNode* t, int op) { return t && t->op == op && t->argc == 1; }
bool IsExactZero(const ExprNode* t) { return t && CasIsNumber(t) && CasIsZero(t); }
ExprNode* Re(const ExprNode* z) { return CasEval(CasReExpr(CasCopyTree(z))); }
ExprNode* Im(const ExprNode* z) { return CasEval(CasImExpr(CasCopyTree(z))); }
bool IsComplexWithDecimal(const ExprNode* x) {
  return x->op == kOpComplex && x->argc == 2 && CasGetArg(x, 0)->op == kOpDecimal;
}
// Takes the whole function node, not just its argument, and returns the value in rectangular form.
ExprNode* Rectangular(ExprNode* node) { return CasPairToValue(CasComplexExpandNode(node)); }

// Consumes the decimal leaf. A nonzero code from the kernel replaces the value by an error node.
ExprNode* Kernelled(ExprNode* x, Kernel kernel) {
  int code = 0;
  const DecimalNumber v = kernel(CasLeafDecimal(x), &code);
  CasFreeTree(x);
  return code ? CasMakeError(code) : CasDecimalLeaf(v);
}

// The old argument is freed first, so x must not be a part of it; the callers pass a tree built
// from a copy. The numeric flag is recomputed and the evaluated flag cleared, since both described
// the old argument.
ExprNode* WithArgument(ExprNode* node, ExprNode* x) {
  CasFreeTree(CasFirst(node));
  CasSetArgAt(node, 0, x);
  CasUpdateNumericFlag(node);
  node->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return node;
}

// Frees b but leaves a alone, so a caller can compare one value with several freshly made
// constants.
bool NumericEqual(const ExprNode* a, ExprNode* b) {
  const bool equal = CasCompareNumeric(a, b) == 0;
  CasFreeTree(b);
  return equal;
}

// Turns the codes 1 (positive) and 2 (negative) into 1 and -1; any other code becomes 0, which
// callers read as no usable sign.
int SignOfNumber(const ExprNode* n) {
  const int s = CasSignOf(n);
  return s == 1 ? 1 : s == 2 ? -1 : 0;
}

// The direction a + b·i of a directed infinity: true with *a, *b borrowed.
bool Direction(const ExprNode* inf, const ExprNode** a, const ExprNode** b) {
  if (inf->argc != 1) return false;
  const ExprNode* d = CasGetArg(inf, 0);
  if (d->op != kOpComplex || d->argc != 2) return false;
  *a = CasGetArg(d, 0);
  *b = CasGetArg(d, 1);
  return true;
}

// The compositions of step 5: with no name in u every piece goes through
// cExpand before and after the last division or product.
ExprNode* Composition(int op, int inner, ExprNode* u) {
  const bool plain = CasContainsOp(u, kOpName);
  auto cx = [plain](ExprNode* t) { return plain ? t : CasMakeUnaryEval(kOpCExpand, t); };
  auto root = [](ExprNode* t) { return CasPow(t, CasMakeHalf()); };
  auto sq = [](ExprNode* t) { return CasPow(t, CasMakeTwo()); };
  // The two roots must stay separate. For v = -2 they give i·√3 · i = -√3, the value of
  // sinh(acosh(-2)), while the single root of v²-1 would give +√3.
  auto shifted = [&](ExprNode* v) {  // (v-1)^(1/2)·(v+1)^(1/2)
    return cx(CasMul(cx(root(CasSub(CasCopyTree(v), CasMakeOne()))), cx(root(CasAdd(CasCopyTree(v), CasMakeOne())))));
  };
  ExprNode* r = nullptr;
  if (op == kOpSinh && inner == kOpAcosh) r = shifted(u);
  else if (op == kOpSinh && inner == kOpAtanh)
    r = cx(CasDiv(cx(CasCopyTree(u)), cx(root(CasSub(CasMakeOne(), sq(CasCopyTree(u)))))));
  else if (op == kOpCosh && inner == kOpAsinh) r = root(CasAdd(CasMakeOne(), sq(CasCopyTree(u))));
  else if (op == kOpCosh && inner == kOpAtanh)
    r = cx(CasPow(cx(root(CasSub(CasMakeOne(), sq(CasCopyTree(u))))), CasMakeMinusOne()));
  else if (op == kOpTanh && inner == kOpAsinh)
    r = cx(CasDiv(cx(CasCopyTree(u)), cx(root(CasAdd(CasMakeOne(), sq(CasCopyTree(u)))))));
  else if (op == kOpTanh && inner == kOpAcosh)
    r = cx(CasDiv(shifted(u), cx(CasCopyTree(u))));
  CasFreeTree(u);
  return r;
}

// What sets the three functions apart in Hyperbolic. circularOp and timesI describe an imaginary
// argument: sinh(i·y) = i·sin y and tanh(i·y) = i·tan y carry the factor i, cosh(i·y) = cos y does
// not.
struct HypRules {
  int op;
  int inverseOp;
  int circularOp;
  bool timesI;
  Kernel kernel;
};

ExprNode* Hyperbolic(ExprNode* node, const HypRules& rules) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  const int op = rules.op;
  // Must come before the argument preparation, which would apply the function entry by entry
  // instead of to the matrix as a whole.
  if (CasFirst(node)->op == kOpMatrix) return CasMatrixFunction(node);
  // cosh takes the form that maps over = alone: cosh(-1) = cosh(1), so a not-equal between
  // arguments need not hold between results. sinh and tanh are one-to-one on the reals and map
  // over both relations.
  const bool done = op == kOpCosh ? CasCheckUnaryArgInverse(&node, rules.inverseOp)
                                  : CasCheckUnaryArgInverseRel(&node, rules.inverseOp);
  if (done) return node;
  // Read only now, because the preparation may have changed the node.
  ExprNode* x = CasFirst(node);
  if (IsExactZero(x)) {
    CasFreeTree(node);
    return op == kOpCosh ? CasMakeOne() : CasMakeZero();
  }
  if (CasIsSignedInfinity(x)) {
    if (op == kOpSinh) return CasTakeFirstArg(node);
    if (op == kOpCosh) {
      CasFreeTree(node);
      return CasMakePlusInfinity();
    }
    // tanh tends to 1 or -1, which is the sign of the infinity, so the node is reused as a signum
    // and evaluated.
    node->op = kOpSignum;
    return CasEvalDispatch(node);
  }
  const int inner = x->op;
  if (x->argc == 1 && inner >= kOpAsinh && inner <= kOpAtanh && inner != rules.inverseOp) {
    // u lives inside node, so it is copied before node is freed.
    ExprNode* u = CasCopyTree(CasFirst(x));
    CasFreeTree(node);
    return Composition(op, inner, u);
  }
  if (IsComplexWithDecimal(x) || x->op == kOpRectPair) return Rectangular(node);
  if (x->op == kOpDecimal) return Kernelled(CasTakeFirstArg(node), rules.kernel);
  {
    // The factor i is removed from a copy, so the original argument is intact for the symmetry
    // rule when there is none. For sinh(2i), y becomes 2 and the result is i·sin 2.
    ExprNode* y = CasCopyTree(x);
    if (CasDivideOutI(&y)) {
      CasFreeTree(node);
      ExprNode* c = CasEvalDispatch(CasMakeUnary(rules.circularOp, y));
      return rules.timesI ? CasMul(CasMakeI(), c) : c;
    }
    CasFreeTree(y);
  }
  if (op == kOpCosh) {
    if (CasEvenFunctionRule(&node)) return node;
  } else if (CasOddFunctionRule(&node)) {
    return node;
  }
  return Stays(node);
}

constexpr HypRules kSinhRules{kOpSinh, kOpAsinh, kOpSin, true, CasBcdSinhChecked};
constexpr HypRules kCoshRules{kOpCosh, kOpAcosh, kOpCos, false, CasBcdCoshChecked};
constexpr HypRules kTanhRules{kOpTanh, kOpAtanh, kOpTan, true, CasBcdTanhChecked};

// The quotient rewriting shared by the inverses: the node again with the new argument.
bool Quotient(ExprNode** node) {
  int changed = 0;
  ExprNode* q = CasTrigQuotientSimplify(CasCopyTree(CasFirst(*node)), &changed);
  if (!changed) {
    CasFreeTree(q);
    return false;
  }
  *node = CasEvalDispatch(WithArgument(*node, q));
  return true;
}

}  // namespace

ExprNode* CasSinh(ExprNode* node) { return Hyperbolic(node, kSinhRules); }
ExprNode* CasCosh(ExprNode* node) { return Hyperbolic(node, kCoshRules); }
ExprNode* CasTanh(ExprNode* node) { return Hyperbolic(node, kTanhRules); }

// Tries exact values and infinities first, then complex and decimal numbers, asinh(sinh z) for a
// constant z, the quotient rewriting, an imaginary argument, and last the odd symmetry.
ExprNode* CasArcSinh(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  if (CasFirst(node)->op == kOpMatrix) return CasMatrixFunction(node);
  if (CasCheckUnaryArgRel(&node)) return node;
  ExprNode* x = CasFirst(node);
  if (IsExactZero(x)) {
    CasFreeTree(node);
    return CasMakeZero();
  }
  if (x->op == kOpInfinity) {
    if (CasIsSignedInfinity(x)) return CasTakeFirstArg(node);
    const ExprNode *a = nullptr, *b = nullptr;
    if (!Direction(x, &a, &b)) return CasFailWithError(node, kCasUndefined);
    // The real part of the direction decides, and the imaginary part only when the real part gives
    // no sign: direction -1+2i gives minus infinity, 0+2i plus infinity. a and b point into node,
    // so the signs are read before it is freed.
    int s = SignOfNumber(a);
    if (s == 0) s = SignOfNumber(b);
    CasFreeTree(node);
    return s < 0 ? CasMakeMinusInfinity() : CasMakePlusInfinity();
  }
  if (IsComplexWithDecimal(x) || x->op == kOpRectPair) return Rectangular(node);
  if (x->op == kOpDecimal) return CasArcSinhDecimal(CasTakeFirstArg(node));
  if (IsUnary(x, kOpSinh) && CasIsConstantExpr(CasFirst(x))) {
    ExprNode* a = Re(CasFirst(x));
    ExprNode* b = Im(CasFirst(x));
    // On the reals sinh is one-to-one, so asinh(sinh z) is z itself and both function nodes are
    // simply stripped.
    if (IsExactZero(b)) {
      CasFreeTree(a);
      CasFreeTree(b);
      return CasTakeFirstArg(CasTakeFirstArg(node));
    }
    CasFreeTree(node);
    int flag = 0;
    // sinh(a+b·i) equals sinh(-a+(π-b)·i), so bringing b into the range of the arcsine can cost a
    // change of sign in a; flag reports that. For example sinh(1+π·i) = sinh(-1).
    ExprNode* p = CasReduceForArcSin(b, &flag);
    if (IsExactZero(a)) {
      CasFreeTree(a);
      return CasMul(CasMakeI(), p);
    }
    const int sa = CasSignOf(a);
    // At p = π/2 or -π/2 both a and -a give the same sinh, so flag is ignored and the sign is
    // fixed by rule: a is made non-negative at π/2 and non-positive at -π/2. Thus -2+i·π/2 becomes
    // 2+i·π/2.
    if (NumericEqual(p, CasMakeHalfPi())) {
      if (sa == 2) a = Negate(a);
    } else if (NumericEqual(p, Negate(CasMakeHalfPi()))) {
      if (sa == 1) a = Negate(a);
    } else if (flag) {
      a = Negate(a);
    }
    return CasAdd(a, CasMul(CasMakeI(), p));
  }
  if (Quotient(&node)) return node;
  {
    ExprNode* y = CasCopyTree(x);
    if (CasDivideOutI(&y)) {
      CasFreeTree(node);
      return CasMul(CasMakeI(), CasEvalDispatch(CasMakeUnary(kOpAsin, y)));
    }
    CasFreeTree(y);
  }
  if (CasOddFunctionRule(&node)) return node;
  return Stays(node);
}

// Follows the order of CasArcSinh, with two differences: real mode refuses arguments below 1, and
// there is no symmetry rule at the end.
ExprNode* CasArcCosh(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  if (CasFirst(node)->op == kOpMatrix) return CasMatrixFunction(node);
  if (CasCheckUnaryArgRel(&node)) return node;
  ExprNode* x = CasFirst(node);
  const bool complex = CasGetComplexAllowed() != 0;
  // Comes before the exact values, so in real mode an argument below 1 gives the non-real error
  // instead of an imaginary result such as i·π/2.
  if (!complex && CasCompareWithOneNumeric(x) == 2) return CasFailWithError(node, kCasNonReal);
  if (CasIsIntegerK(x, 1)) {
    CasFreeTree(node);
    return CasMakeZero();
  }
  if (IsExactZero(x)) {
    CasFreeTree(node);
    return CasMul(CasMakeI(), CasMakeHalfPi());
  }
  if (x->op == kOpInfinity) {
    // With complex results allowed, an infinity of whatever direction gives plus infinity; in real
    // mode only plus infinity itself does.
    if (complex || CasIsPlusInfinity(x)) {
      CasFreeTree(node);
      return CasMakePlusInfinity();
    }
    return CasFailWithError(node, kCasNonReal);
  }
  if (CasIsMinusOne(x)) {
    CasFreeTree(node);
    return CasMul(CasMakeI(), CasMakePi());
  }
  if (IsComplexWithDecimal(x) || x->op == kOpRectPair) return Rectangular(node);
  if (x->op == kOpDecimal) return CasArcCoshDecimal(CasTakeFirstArg(node));
  if (IsUnary(x, kOpCosh) && CasIsConstantExpr(CasFirst(x))) {
    ExprNode* a = Re(CasFirst(x));
    ExprNode* b = Im(CasFirst(x));
    CasFreeTree(node);
    if (IsExactZero(b)) {
      CasFreeTree(b);
      // cosh is even, so the real case gives the absolute value: acosh(cosh(-3)) is 3.
      return CasSignOf(a) == 2 ? Negate(a) : a;
    }
    int flag = 0;
    ExprNode* p = CasReduceForArcCos(b, &flag);
    if (IsExactZero(a)) {
      CasFreeTree(a);
      return CasMul(CasMakeI(), p);
    }
    const int sa = CasSignOf(a);
    // At p = 0 or π the values a and -a have the same cosh, so flag is ignored and a is made
    // non-negative.
    if (NumericEqual(p, CasMakePi()) || IsExactZero(p)) {
      if (sa == 2) a = Negate(a);
    } else if (flag) {
      a = Negate(a);
    }
    // cosh(-z) = cosh z allows both parts to be negated together, which keeps the real part of the
    // result from being negative: a = -1 with p = 1 becomes 1-i.
    if (CasSignOf(a) == 2) {
      a = Negate(a);
      p = Negate(p);
    }
    return CasAdd(a, CasMul(CasMakeI(), p));
  }
  // cos x is cosh(i·x), so for a real constant x the result is i times x reduced to the arccosine
  // range. The parts are taken before node is freed because x lies inside it.
  if (IsUnary(x, kOpCos) && CasIsConstantExpr(CasFirst(x))) {
    ExprNode* im = Im(CasFirst(x));
    const bool real = IsExactZero(im);
    CasFreeTree(im);
    if (real) {
      ExprNode* re = Re(CasFirst(x));
      CasFreeTree(node);
      int flag = 0;
      return CasMul(CasMakeI(), CasReduceForArcCos(re, &flag));
    }
  }
  if (Quotient(&node)) return node;
  return Stays(node);
}

// The argument is expanded before the rules look at it. The poles at 1 and -1 come next, then the
// range test of real mode, infinities, numbers, atanh(tanh z), and the rewritings.
ExprNode* CasArcTanh(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  if (CasFirst(node)->op == kOpMatrix) return CasMatrixFunction(node);
  if (CasCheckUnaryArgRel(&node)) return node;
  node = WithArgument(node, CasExpandTree(CasCopyTree(CasFirst(node))));
  ExprNode* x = CasFirst(node);
  // The argument doubles as the sign of the result: 1 gives plus infinity and -1 minus infinity.
  if (CasIsIntegerK(x, 1) || CasIsMinusOne(x)) return CasMul(CasTakeFirstArg(node), CasMakePlusInfinity());
  if (IsExactZero(x)) {
    CasFreeTree(node);
    return CasMakeZero();
  }
  if (!CasGetComplexAllowed()) {
    if (CasCompareWithOne(x) == 1) return CasFailWithError(node, kCasNonReal);
    if (CasContainsOp(x, kOpConstN)) {
      // An answer of 1 means node already holds the result, and 0 gives the non-real error.
      // Otherwise the argument may have changed, so x is read again.
      const int pinned = CasPinIntegerConstant(&node);
      if (pinned == 1) return node;
      if (pinned == 0) return CasFailWithError(node, kCasNonReal);
      x = CasFirst(node);
    }
  }
  if (x->op == kOpInfinity) {
    if (CasIsSignedInfinity(x)) {
      const int s = CasIsPlusInfinity(x) ? 1 : -1;
      CasFreeTree(node);
      // The sign is reversed: atanh of plus infinity is -i·π/2, and of minus infinity i·π/2.
      return CasMul(CasMul(CasMakeI(), CasMakeHalfPi()), CasIntegerFromShort(static_cast<int16_t>(-s)));
    }
    const ExprNode *a = nullptr, *b = nullptr;
    if (Direction(x, &a, &b)) {
      // Here the imaginary part decides first, so direction 1-2i gives -i·π/2.
      int s = SignOfNumber(b);
      if (s == 0) s = SignOfNumber(a);
      CasFreeTree(node);
      return CasMul(CasMakeHalfPi(), CasMul(CasMakeI(), CasIntegerFromShort(static_cast<int16_t>(s))));
    }
    return Stays(node);
  }
  if (IsComplexWithDecimal(x) || x->op == kOpRectPair) return Rectangular(node);
  if (x->op == kOpDecimal) return CasArcTanhDecimal(CasTakeFirstArg(node));
  ExprNode* p = nullptr;
  ExprNode* q = nullptr;
  if (IsUnary(x, kOpTanh) && CasIsConstantExpr(CasFirst(x))) {
    p = Re(CasFirst(x));
    q = Im(CasFirst(x));
  } else if (x->op == kOpPower && x->argc == 2 && IsUnary(CasGetArg(x, 0), kOpTanh) &&
             CasIsMinusOne(CasGetArg(x, 1)) && CasIsConstantExpr(CasFirst(CasGetArg(x, 0)))) {
    const ExprNode* z = CasFirst(CasGetArg(x, 0));
    p = Re(z);
    // 1/tanh z equals tanh(z+i·π/2), so the reciprocal joins the same path with π/2 added to the
    // imaginary part.
    q = CasAdd(CasMakeHalfPi(), Im(z));
  }
  if (p) {
    CasFreeTree(node);
    if (IsExactZero(q)) {
      CasFreeTree(q);
      return p;
    }
    // tanh has period i·π, so only the imaginary part is reduced and p keeps its sign, unlike the
    // real parts in CasArcSinh and CasArcCosh.
    ExprNode* c = CasReduceForArcTan(q);
    if (IsExactZero(p)) {
      CasFreeTree(p);
      return CasMul(CasMakeI(), c);
    }
    const int sp = CasSignOf(p);
    // π/2 and -π/2 give the same tanh, so the sign of p chooses: negative for p above 0, positive
    // for p below 0. For atanh(1/tanh 2), p = 2 and c = π/2, and the result is 2-i·π/2.
    if (NumericEqual(c, CasMakeHalfPi())) {
      if (sp == 1) c = Negate(c);
    } else if (NumericEqual(c, Negate(CasMakeHalfPi()))) {
      if (sp == 2) c = Negate(c);
    }
    return CasAdd(p, CasMul(CasMakeI(), c));
  }
  if (Quotient(&node)) return node;
  {
    ExprNode* y = CasCopyTree(CasFirst(node));
    if (CasDivideOutI(&y)) {
      CasFreeTree(node);
      return CasMul(CasMakeI(), CasEvalDispatch(CasMakeUnary(kOpAtan, y)));
    }
    CasFreeTree(y);
  }
  if (CasOddFunctionRule(&node)) return node;
  return Stays(node);
}

ExprNode* CasSinhDecimal(ExprNode* x) { return Kernelled(x, CasBcdSinhChecked); }
ExprNode* CasCoshDecimal(ExprNode* x) { return Kernelled(x, CasBcdCoshChecked); }
ExprNode* CasTanhDecimal(ExprNode* x) { return Kernelled(x, CasBcdTanhChecked); }
ExprNode* CasArcSinhDecimal(ExprNode* x) { return Kernelled(x, CasBcdAsinhChecked); }

// Expects a decimal leaf and consumes it. Below 1 the value is not real, so an acosh node is
// rebuilt around x for the rectangular form; the real kernel gets only the rest.
ExprNode* CasArcCoshDecimal(ExprNode* x) {
  if (CasCompareWithOneNumeric(x) == 2) return Rectangular(CasMakeUnary(kOpAcosh, x));
  return Kernelled(x, CasBcdAcoshChecked);
}

ExprNode* CasArcTanhDecimal(ExprNode* x) {
  const int code = CasCompareWithOne(x);
  if (code == 1) return Rectangular(CasMakeUnary(kOpAtanh, x));
  // A magnitude of exactly 1 is a pole; x supplies the sign, so -1. gives minus infinity.
  if (code == 0) return CasMul(x, CasMakePlusInfinity());
  return Kernelled(x, CasBcdAtanhChecked);
}
