// Kernels of a tree.
#include "cas/algebra/kernels.h"

#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"

namespace {

void Collect(const ExprNode* t, ExprNode* list) {
  if (!t) return;
  const int kind = CasNumberKind(t);
  if (kind == kOpInteger || kind == kOpDecimal || kind == kOpFraction || kind == kOpComplex) return;
  CasDepthGuard guard;
  if (t->op == kOpSum || t->op == kOpProduct) {
    for (const ExprNode* a : CasArgVector(t)) Collect(a, list);
    return;
  }
  if (t->op == kOpPower && t->argc == 2) {
    const ExprNode* e = CasGetArg(t, 1);
    if (e->op == kOpInteger && CasNumberSign(e) >= 0) {
      Collect(CasGetArg(t, 0), list);
      return;
    }
  }
  CasMergeTerm(list, CasCopyTree(t));
}

}  // namespace

ExprNode* CasKernels(const ExprNode* t) {
  ExprNode* list = CasNewNode(kOpList, 0);
  Collect(t, list);
  return list;
}
