#include "cas/algebra/first_name.h"

#include <vector>

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_walk.h"

ExprNode* CasFirstVarName(const ExprNode* t) {
  // An explicit stack, arguments pushed last to first so the first is met first.
  std::vector<const ExprNode*> pending;
  if (t) pending.push_back(t);
  while (!pending.empty()) {
    const ExprNode* n = pending.back();
    pending.pop_back();
    if (n->op == kOpName) return CasCopyTree(n);
    if (n->op <= kOpString || n->argc <= 0 || n->op == kOpHeldValue) continue;
    const std::vector<ExprNode*> args = CasArgVector(n);
    for (auto it = args.rbegin(); it != args.rend(); ++it) pending.push_back(*it);
  }
  return nullptr;
}
