// rand and randList.
#include "cas/commands/numeric/random_commands.h"

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

ExprNode* CasRand(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
ExprNode* CasRandList(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
