/*
 * Repairs a tree after its parts were rewritten by walking it post-order through the slots that
 * hold its nodes, so that a child or the root itself can be swapped for an error node before its
 * parent is checked.
 */
#include "cas/core/tree_rebuild.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_search.h"

namespace {

bool HasArgs(const ExprNode* t) { return t->op > kOpString && t->op != kOpError && t->argc > 0; }

void Rebuild(CasRef* slot) {
  CasDepthGuard guard;
  ExprNode* t = CasPtr<ExprNode>(*slot);
  if (!HasArgs(t)) return;
  Rebuild(&t->first);
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c)) Rebuild(&c->arg);
  if (t->op == kOpSum || t->op == kOpProduct) CasFlattenSameOp(t);
  if (t->op == kOpEqual && t->argc == 2 && (CasIsRelation(CasFirst(t)) || CasIsRelation(CasGetArg(t, 1)))) {
    *slot = CasRefOf(CasFailWithError(t, kCasSyntax));
    return;
  }
  CasUpdateNumericFlag(t);
  // Comes last because it may point t at another node, which the slot must then receive.
  CasPropagateArgError(&t);
  *slot = CasRefOf(t);
}

}  // namespace

ExprNode* CasRebuildTree(ExprNode* t) {
  if (!t) return t;
  CasRef root = CasRefOf(t);
  Rebuild(&root);
  return CasPtr<ExprNode>(root);
}
