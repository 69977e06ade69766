// Kernels of a tree, in order of first appearance.
#include "cas/algebra/kernels.h"

#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"

namespace {

void Collect(const ExprNode* t, ExprNode* list) {
  if (!t) return;
  CasDepthGuard guard;
  if (t->op == kOpSum || t->op == kOpProduct) {
    CasForEachArg(t, [&](const ExprNode* a) { Collect(a, list); });
    return;
  }
  if (t->op == kOpPower && t->argc == 2 && CasGetArg(t, 1)->op == kOpInteger) return Collect(CasFirst(t), list);
  if (CasIsNumber(t)) return;
  bool seen = false;
  CasForEachArg(list, [&](const ExprNode* k) { seen = seen || CasTreesEqual(k, t); });
  if (!seen) CasAppendArg(list, CasCopyTree(t));
}

}  // namespace

ExprNode* CasKernelsInOrder(const ExprNode* t) {
  ExprNode* list = CasNewNode(kOpList, 0);
  Collect(t, list);
  return list;
}
