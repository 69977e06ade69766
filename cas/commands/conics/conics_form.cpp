#include "cas/commands/conics/conics_form.h"

#include "cas/core/expr_node.h"

ExprNode* CasConicsForm(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
