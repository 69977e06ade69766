/*
 * Gives callers their own copy of one argument, or null for a null node.
 */
#include "cas/commands/matrix/copy_arg.h"

#include "cas/core/expr_node.h"

ExprNode* CasCopyArg(const ExprNode* node, int n) {
  if (!node) return nullptr;
  return CasCopyTree(CasGetArg(node, n));
}
