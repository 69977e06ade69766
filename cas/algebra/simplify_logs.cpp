#include "cas/algebra/simplify_logs.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/wrap.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
}  // namespace

ExprNode* CasSimplifyLogs(ExprNode* t) {
  if (!t || t->op <= kOpString || t->op == kOpError) return t;
  CasDepthGuard guard;
  if (t->op == kOpList || CasIsRelation(t) || CasIsLogicOp(t)) {
    CasMapArgSlots(t, [](ExprNode* a) { return CasSimplifyLogs(a); });
    return t;
  }
  if (!CasFindNode(t, [](const ExprNode* n) { return n->op == kOpLn || n->op == kOpLog; })) return t;
  // The merged logarithm comes back held where evaluating it would split
  // it again; it is released once the whole tree is rebuilt.
  return CasResolveHeldNodes(CasStripAndReeval(CasCombineLogarithms(t)));
}
