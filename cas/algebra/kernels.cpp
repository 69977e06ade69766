// Kernels of a tree: sorted for the polynomial view, or in order of first appearance.
#include "cas/algebra/kernels.h"

#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"
#include "cas/core/bigint.h"
#include "cas/core/integer_functions.h"
#include "cas/core/tree_search.h"

namespace {

enum class KernelOrder { kSorted, kFirstMet };

// One walk for both lists; they differ in which integer powers are entered through their base
// and in how a kernel joins the list.
void Collect(const ExprNode* t, ExprNode* list, KernelOrder order) {
  if (!t) return;
  const int kind = CasNumberKind(t);
  if (kind == kOpInteger || kind == kOpDecimal || kind == kOpFraction || kind == kOpComplex) return;
  if (order == KernelOrder::kFirstMet && CasIsNumber(t)) return;
  CasDepthGuard guard;
  if (t->op == kOpSum || t->op == kOpProduct) {
    CasForEachArg(t, [&](const ExprNode* a) { Collect(a, list, order); });
    return;
  }
  if (t->op == kOpPower && t->argc == 2) {
    const ExprNode* e = CasGetArg(t, 1);
    if (e->op == kOpInteger && (order == KernelOrder::kFirstMet || CasNumberSign(e) >= 0)) {
      Collect(CasGetArg(t, 0), list, order);
      return;
    }
  }
  if (order == KernelOrder::kSorted) {
    CasMergeTerm(list, CasCopyTree(t));
    return;
  }
  bool seen = false;
  CasForEachArg(list, [&](const ExprNode* k) { seen = seen || CasTreesEqual(k, t); });
  if (!seen) CasAppendArg(list, CasCopyTree(t));
}

ExprNode* Kernels(const ExprNode* t, KernelOrder order) {
  ExprNode* list = CasNewNode(kOpList, 0);
  Collect(t, list, order);
  return list;
}

}  // namespace

ExprNode* CasKernels(const ExprNode* t) { return Kernels(t, KernelOrder::kSorted); }

ExprNode* CasKernelsInOrder(const ExprNode* t) { return Kernels(t, KernelOrder::kFirstMet); }

ExprNode* CasKernelsContaining(const ExprNode* t, const ExprNode* s) {
  ExprNode* all = CasKernelsInOrder(t);
  ExprNode* out = CasNewNode(kOpList, 0);
  while (all->argc > 0) {
    ExprNode* k = CasPopFirstArg(all);
    if (CasContainsTree(s, k))
      CasAppendArg(out, k);
    else
      CasFreeTree(k);
  }
  CasFreeTree(all);
  return out;
}

namespace {

// Adds the integer content of t into *g; false once it is known to be 1.
bool AddContent(const ExprNode* t, BigInt** g) {
  if (t->op == kOpInteger) {
    *g = BigIntGcd(*g, BigIntCopy(CasLeafBigInt(t)));
    return BigIntCompareSmall(*g, 1) != 0;
  }
  if (t->op == kOpProduct && t->argc > 0) {
    CasDepthGuard guard;
    return AddContent(CasFirst(t), g);
  }
  if (t->op == kOpSum) {
    CasDepthGuard guard;
    bool more = true;
    CasForEachArg(t, [&](const ExprNode* a) { more = more && AddContent(a, g); });
    return more;
  }
  BigIntFree(*g);
  *g = BigIntFromByte(1);
  return false;
}

}  // namespace

ExprNode* CasTreeIntegerContent(ExprNode* t) {
  BigInt* g = BigIntFromByte(0);
  if (t) AddContent(t, &g);
  CasFreeTree(t);
  return CasIntegerFromBigIntTake(g);
}
