// Trigonometric rewriting with exponentials: the forms that let a sum of
// trigonometric terms cancel once it is expanded.
#include "cas/calculus/functions/trig_exp.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/trig_rewrite_marks.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"

using trig_rewrite::Changed;
using trig_rewrite::ErrorArgCopy;
using trig_rewrite::IsLeafOrBare;
using trig_rewrite::TouchIfArgChanged;

namespace {

// Rewrites circular and hyperbolic functions as exponentials and inverse functions as logarithms.
// Each one-node rewriter consumes its node and returns the replacement, or the same node when it
// does not apply; the tree walks rebuild the arguments and hand the node to it. Replacements are
// largely plain unevaluated nodes flagged kNodeChanged, and the Tree entry points finish with
// CasReevalMarkedChecked, which depends on those flags. An argument needed twice is copied first,
// and the original goes to the last use.
constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;
constexpr int kOpArcSin = 24, kOpArcCos = 25, kOpArcTan = 26;
constexpr int kOpArcSinh = 30, kOpArcCosh = 31, kOpArcTanh = 32;
constexpr int kOpExpFn = 18, kOpLn = 19;

ExprNode* Half() { return CasMakeFractionOfLeaves(CasMakeOne(), CasIntegerFromInt(2)); }

ExprNode* EToThe(ExprNode* exponent) { return CasPow(CasMakeE(), exponent); }

// (q - 1)/(q + 1) of q = e^(k·u) (u consumed).
ExprNode* TanhForm(ExprNode* exponent) {
  ExprNode* q = EToThe(exponent);
  ExprNode* num = CasAdd(CasCopyTree(q), CasMakeMinusOne());
  ExprNode* den = CasAdd(q, CasMakeOne());
  return CasDiv(num, den);
}

// The flag goes only on nodes above kOpString, but *changed is set in every case and never
// cleared, so one bool can collect the outcome of a whole walk.
ExprNode* MarkChanged(ExprNode* t, bool* changed) {
  if (changed) *changed = true;
  if (t && t->op > kOpString) t->flags |= kNodeChanged;
  return t;
}

}  // namespace

ExprNode* CasTrigToExpPower(ExprNode* u, bool negative) {
  if (CasFindNode(u, [](const ExprNode* n) { return CasIsUnsignedInfinity(n); })) {
    CasFreeTree(u);
    return CasMakeError(kCasUndefined);
  }
  // The factor is distributed over u, so u = a + b gives the exponent i·a + i·b rather than a
  // product around a sum.
  ExprNode* i = negative ? CasMul(CasMakeMinusOne(), CasMakeI()) : CasMakeI();
  return EToThe(CasDistributeProduct(i, u));
}

ExprNode* CasTrigToExpNode(ExprNode* node, bool tanSwitch, bool hyperbolic, bool* changed) {
  if (!node || node->argc != 1) return node;
  // Read now because CasTakeFirstArg consumes the node below.
  const int op = node->op;
  const bool handled = op == kOpSin || op == kOpCos || (op == kOpTan && tanSwitch) ||
                       ((op == kOpSinh || op == kOpCosh) && hyperbolic) || (op == kOpTanh && tanSwitch && hyperbolic);
  if (!handled) return node;
  ExprNode* u = CasTakeFirstArg(node);
  switch (op) {
    case kOpSin: {
      ExprNode* plus = CasTrigToExpPower(CasCopyTree(u), false);
      ExprNode* minus = CasTrigToExpPower(u, true);
      ExprNode* diff = CasSub(plus, minus);
      // sin(u) = (e^(i·u) - e^(-i·u))/(2·i), and 1/(2·i) equals -i/2, hence the factor
      // (1/2)·(-1·i).
      ExprNode* factor = CasMul(Half(), CasMul(CasMakeMinusOne(), CasMakeI()));
      return MarkChanged(CasSimplifyProduct(CasMakeBinaryPlain(kOpProduct, factor, diff)), changed);
    }
    case kOpCos: {
      ExprNode* plus = CasTrigToExpPower(CasCopyTree(u), false);
      ExprNode* minus = CasTrigToExpPower(u, true);
      return MarkChanged(CasMakeBinaryPlain(kOpProduct, Half(), CasAdd(plus, minus)), changed);
    }
    case kOpTan: {
      // tan(u) = -i·(q - 1)/(q + 1) with q = e^(2·i·u). For u = pi/4, q = i, the quotient is i,
      // and -i·i gives 1.
      ExprNode* exponent = CasDistributeProduct(CasMul(CasIntegerFromInt(2), CasMakeI()), u);
      return MarkChanged(CasMul(CasMul(CasMakeMinusOne(), CasMakeI()), TanhForm(exponent)), changed);
    }
    case kOpSinh:
    case kOpCosh: {
      ExprNode* plus = EToThe(CasCopyTree(u));
      ExprNode* minus = EToThe(CasDistributeProduct(CasMakeMinusOne(), u));
      ExprNode* sum = op == kOpSinh ? CasSub(plus, minus) : CasAdd(plus, minus);
      return MarkChanged(CasMakeBinaryPlain(kOpProduct, Half(), sum), changed);
    }
    default:
      // Only tanh gets here, since the handled test has turned away the rest. The exponent is
      // doubled because tanh(u) = (e^(2·u) - 1)/(e^(2·u) + 1).
      return MarkChanged(TanhForm(CasDistributeProduct(CasIntegerFromInt(2), u)), changed);
  }
}

ExprNode* CasTrigToExpMap(ExprNode* t, bool* changed) {
  CasDepthGuard guard;
  if (!t || t->op <= kOpString || t->argc <= 0) return t;
  CasForEachArgSlot(t, [&](CasRef& slot) {
    ExprNode* arg = CasPtr<ExprNode>(slot);
    // The slot is emptied while the recursive call owns the child, so the child never has two
    // owners.
    slot = 0;
    slot = CasRefOf(CasTrigToExpMap(arg, changed));
  });
  return CasTrigToExpNode(t, true, true, changed);
}

ExprNode* CasTrigToExpTree(ExprNode* t) {
  bool changed = false;
  t = CasTrigToExpMap(t, &changed);
  // A tree in which nothing was rewritten comes back without being evaluated again.
  return changed ? CasReevalMarkedChecked(t) : t;
}

ExprNode* CasTanToSinCos(ExprNode* t) {
  CasDepthGuard guard;
  if (!t || t->op <= kOpString || t->argc <= 0) return t;
  CasForEachArgSlot(t, [](CasRef& slot) {
    ExprNode* arg = CasPtr<ExprNode>(slot);
    slot = 0;
    slot = CasRefOf(CasTanToSinCos(arg));
  });
  if ((t->op != kOpTan && t->op != kOpTanh) || t->argc != 1) return t;
  const bool hyperbolic = t->op == kOpTanh;
  // The arguments are already rewritten here, so a tangent nested in u is converted once, before u
  // is duplicated into numerator and denominator.
  ExprNode* u = CasTakeFirstArg(t);
  ExprNode* s = CasMakeUnaryPlain(hyperbolic ? kOpSinh : kOpSin, CasCopyTree(u));
  ExprNode* c = CasMakeUnaryPlain(hyperbolic ? kOpCosh : kOpCos, u);
  return CasDiv(s, c);
}

// --- Inverse functions with logarithms ---

namespace {

ExprNode* LnOf(ExprNode* u) { return Changed(CasMakeUnaryPlain(kOpLn, u)); }
ExprNode* SquareRoot(ExprNode* u) { return CasPow(u, CasMakeHalf()); }
ExprNode* Square(ExprNode* u) { return CasPow(u, CasMakeTwo()); }
ExprNode* PlainProduct(ExprNode* a, ExprNode* b) { return Changed(CasMakeBinaryPlain(kOpProduct, a, b)); }

// Searches the whole subtree for the constant e or an exponential function node, so x + e^2 counts
// as well as e itself.
bool HoldsE(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpE || n->op == kOpExpFn; });
}

bool IsIntegerLeaf(const ExprNode* t) { return t && t->op == kOpInteger; }

// base^m of an integer m with a base holding e: the base expanded and raised
// by the binomial theorem or factor by factor, a negative m as the reciprocal.
ExprNode* ExpandIntegerPowerOfE(ExprNode* power) {
  ExprNode *base, *m;
  CasSplitBinary(power, &base, &m);
  // The sign is taken off first because the expansion works on a positive exponent: (1 + e)^(-2)
  // is expanded as (1 + e)^2 and the result is then raised to -1.
  const bool negative = CasHasNegativeSign(m);
  if (negative) m = CasMul(CasMakeMinusOne(), m);
  ExprNode* r = CasExpandPowerOf(CasEvalAndExpand(base), m);
  if (negative) r = CasPow(r, CasMakeMinusOne());
  return Changed(r);
}

// The exponent must be an integer leaf, so (1 + e)^(1/2) and (1 + e)^n do not match. The base e
// itself does match, so callers deal with powers of e before asking.
bool IsIntegerPowerOfE(const ExprNode* t) {
  return t->op == kOpPower && t->argc == 2 && IsIntegerLeaf(CasGetArg(t, 1)) && HoldsE(CasGetArg(t, 0));
}

// The factors of a product multiplied out, the sum simplified.
ExprNode* MultiplyOutProduct(ExprNode* product) {
  // The factors are detached before the product is freed; they would otherwise go with it.
  std::vector<ExprNode*> factors = CasTakeArgVector(product);
  CasFreeTree(product);
  ExprNode* r = CasMultiplyOut(std::move(factors));
  if (r && r->op == kOpSum) r = CasSimplifySum(r);
  return Changed(r);
}

}  // namespace

ExprNode* CasInverseToLogNode(ExprNode* node) {
  // Ops 24 to 32 also span sinh, cosh and tanh (27 to 29), which the last condition excludes.
  if (!node || node->argc != 1 || node->op < kOpArcSin || node->op > kOpArcTanh ||
      (node->op > kOpArcTan && node->op < kOpArcSinh))
    return node;
  const int op = node->op;
  ExprNode* x = CasTakeFirstArg(node);
  switch (op) {
    case kOpArcSin: {  // (-i)·ln(i·x + (1-x^2)^(1/2))
      // Check with x = 1: the root is 0, ln(i) is i·pi/2, and times -i this gives pi/2.
      ExprNode* root = SquareRoot(CasSub(CasMakeOne(), Square(CasCopyTree(x))));
      return PlainProduct(CasMakeMinusI(), LnOf(CasAdd(CasMul(CasMakeI(), x), root)));
    }
    case kOpArcCos: {  // (-i)·ln(x + i·(1-x^2)^(1/2))
      ExprNode* root = SquareRoot(CasSub(CasMakeOne(), Square(CasCopyTree(x))));
      return PlainProduct(CasMakeMinusI(), LnOf(CasAdd(x, CasMul(CasMakeI(), root))));
    }
    case kOpArcTan: {  // (1/2)·(i·ln((i+x)/(i-x)))
      ExprNode* plus = CasAdd(CasMakeI(), CasCopyTree(x));
      // Check with x = 1: (i+1)/(i-1) is -i, its logarithm -i·pi/2, times i gives pi/2, and half
      // of that is pi/4.
      ExprNode* q = CasDiv(plus, CasSub(CasMakeI(), x));
      return PlainProduct(CasMakeHalf(), PlainProduct(CasMakeI(), LnOf(q)));
    }
    case kOpArcSinh:  // ln(x + (x^2+1)^(1/2))
    {
      ExprNode* root = SquareRoot(CasAdd(Square(CasCopyTree(x)), CasMakeOne()));
      return LnOf(CasAdd(x, root));
    }
    case kOpArcCosh: {
      // ln(x + (x^2-1)^(1/2)) is the principal value from -1 on; below -1 its
      // real part is negative, and ln((x^2-1)^(1/2) - x) + i·pi is the one.
      ExprNode* minusOne = CasMakeMinusOne();
      // Compared before x is consumed. Any answer but 2, including one for a symbolic x, takes the
      // general form. For x = -2 the root is about 1.732: the general form gives ln(-0.268), with
      // real part -1.317, while root - x = 3.732 gives +1.317.
      const bool below = CasCompareNumeric(x, minusOne) == 2;
      CasFreeTree(minusOne);
      ExprNode* root = SquareRoot(CasSub(Square(CasCopyTree(x)), CasMakeOne()));
      if (!below) return LnOf(CasAdd(x, root));
      return Changed(CasAdd(LnOf(CasSub(root, x)), CasMul(CasMakeI(), CasMakePi())));
    }
    default: {  // (1/2)·(ln(1+x) - ln(1-x))
      ExprNode* plus = LnOf(CasAdd(CasMakeOne(), CasCopyTree(x)));
      ExprNode* minus = LnOf(CasSub(CasMakeOne(), x));
      ExprNode* diff = Changed(CasMakeBinaryPlain(kOpSum, plus, PlainProduct(CasMakeMinusOne(), minus)));
      return PlainProduct(CasMakeHalf(), diff);
    }
  }
}

ExprNode* CasInverseToLogMap(ExprNode* t) {
  CasDepthGuard guard;
  if (IsLeafOrBare(t)) return t;
  CasMapArgSlots(t, CasInverseToLogMap);
  // Carries a child's change mark up to this node, so the later evaluation can follow the path
  // from the root.
  TouchIfArgChanged(t);
  return CasInverseToLogNode(t);
}

ExprNode* CasInverseToLogTree(ExprNode* t) { return CasReevalMarkedChecked(CasInverseToLogMap(t)); }

// --- Sines and cosines inside products, exponentials multiplied out ---

ExprNode* CasSinCosToExpExpand(ExprNode* t) {
  CasDepthGuard guard;
  if (IsLeafOrBare(t)) return t;
  if (t->op == kOpProduct) {
    CasMapArgSlots(t, CasSinCosToExpExpand);
    // The error is a copy, so the whole tree can be freed before it is returned.
    if (ExprNode* error = ErrorArgCopy(t)) {
      CasFreeTree(t);
      return error;
    }
    TouchIfArgChanged(t);
    // Saved before the evaluation, which may return a different node without the mark.
    const bool touched = (t->flags & kNodeChanged) != 0;
    t = CasReevalMarkedChecked(t);
    // The evaluation may have collapsed the product, so the op is tested again before the factors
    // are taken.
    if (t && t->op == kOpProduct) return MultiplyOutProduct(t);
    return touched ? Changed(t) : t;
  }
  if (t->op == kOpPower && t->argc == 2) {
    CasMapArgSlots(t, CasSinCosToExpExpand);
    if (ExprNode* error = ErrorArgCopy(t)) {
      CasFreeTree(t);
      return error;
    }
    TouchIfArgChanged(t);
    // Must come before the integer power test: e^3 would pass that test too and be sent to the
    // expansion instead of becoming an exponential node.
    if (CasFirst(t)->op == kOpE) {
      ExprNode *base, *w;
      CasSplitBinary(t, &base, &w);
      CasFreeTree(base);
      return Changed(CasMakeUnaryPlain(kOpExpFn, w));
    }
    if (IsIntegerPowerOfE(t)) return ExpandIntegerPowerOfE(t);
    return t;
  }
  // Everything but products and powers ends here without its arguments being entered: a sine or
  // cosine is rewritten around its argument as it stands, and a sum or tangent comes back
  // unchanged.
  return CasTrigToExpNode(t, false, false);
}

ExprNode* CasSinCosToExpTree(ExprNode* t) { return CasReevalMarkedChecked(CasSinCosToExpExpand(t)); }

ExprNode* CasExpandExpProducts(ExprNode* t) {
  CasDepthGuard guard;
  if (IsLeafOrBare(t)) return t;
  CasMapArgSlots(t, CasExpandExpProducts);
  TouchIfArgChanged(t);
  if (t->op == kOpProduct) {
    t = CasSimplifyProduct(t);
    if (!t || t->op == kOpError) return t;
    ExprNode *num, *den;
    // Numerator and denominator are multiplied out separately, then divided again: (1 + e)·(2 +
    // e)/x gets the numerator 2 + 3·e + e^2 over x.
    CasSplitNumDen(t, &num, &den);
    if (num && num->op == kOpProduct) num = MultiplyOutProduct(num);
    if (den && den->op == kOpProduct) den = MultiplyOutProduct(den);
    return Changed(CasDiv(num, den));
  }
  if (t->op == kOpPower && t->argc == 2) {
    // A power of e keeps its form and only its exponent is expanded, as in e^(x·(x+1)) to
    // e^(x^2+x); it must be caught before the integer power test, which e^3 would also pass.
    if (CasFirst(t)->op == kOpE) {
      ExprNode *base, *w;
      CasSplitBinary(t, &base, &w);
      return Changed(CasMakePowerNode(base, CasEvalAndExpand(w)));
    }
    if (IsIntegerPowerOfE(t)) return ExpandIntegerPowerOfE(t);
  }
  return t;
}
