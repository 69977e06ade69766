// Trigonometric rewriting with exponentials: the forms that let a sum of
// trigonometric terms cancel once it is expanded.
#include "cas/calculus/functions/trig_exp.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;

ExprNode* Half() { return CasMakeFractionOfLeaves(CasMakeOne(), CasIntegerFromInt(2)); }

ExprNode* EToThe(ExprNode* exponent) { return CasPow(CasNewNode(kOpE, 0), exponent); }

// (q - 1)/(q + 1) of q = e^(k·u) (u consumed).
ExprNode* TanhForm(ExprNode* exponent) {
  ExprNode* q = EToThe(exponent);
  ExprNode* num = CasAdd(CasCopyTree(q), CasMakeMinusOne());
  ExprNode* den = CasAdd(q, CasMakeOne());
  return CasDiv(num, den);
}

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
  ExprNode* i = negative ? CasMul(CasMakeMinusOne(), CasMakeI()) : CasMakeI();
  return EToThe(CasDistributeProduct(i, u));
}

ExprNode* CasTrigToExpNode(ExprNode* node, bool tanSwitch, bool hyperbolic, bool* changed) {
  if (!node || node->argc != 1) return node;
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
      ExprNode* factor = CasMul(Half(), CasMul(CasMakeMinusOne(), CasMakeI()));
      return MarkChanged(CasSimplifyProduct(CasMakeBinaryPlain(kOpProduct, factor, diff)), changed);
    }
    case kOpCos: {
      ExprNode* plus = CasTrigToExpPower(CasCopyTree(u), false);
      ExprNode* minus = CasTrigToExpPower(u, true);
      return MarkChanged(CasMakeBinaryPlain(kOpProduct, Half(), CasAdd(plus, minus)), changed);
    }
    case kOpTan: {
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
      return MarkChanged(TanhForm(CasDistributeProduct(CasIntegerFromInt(2), u)), changed);
  }
}

ExprNode* CasTrigToExpMap(ExprNode* t, bool* changed) {
  CasDepthGuard guard;
  if (!t || t->op <= kOpString || t->argc <= 0) return t;
  CasForEachArgSlot(t, [&](CasRef& slot) {
    ExprNode* arg = CasPtr<ExprNode>(slot);
    slot = 0;
    slot = CasRefOf(CasTrigToExpMap(arg, changed));
  });
  return CasTrigToExpNode(t, true, true, changed);
}

ExprNode* CasTrigToExpTree(ExprNode* t) {
  bool changed = false;
  t = CasTrigToExpMap(t, &changed);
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
  ExprNode* u = CasTakeFirstArg(t);
  ExprNode* s = CasMakeUnaryPlain(hyperbolic ? kOpSinh : kOpSin, CasCopyTree(u));
  ExprNode* c = CasMakeUnaryPlain(hyperbolic ? kOpCosh : kOpCos, u);
  return CasDiv(s, c);
}
