// diff, arcLen, impDiff, tanLine and normal.
#include "cas/calculus/derivatives/diff_commands.h"

#include "cas/calculus/derivatives/differentiate.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

ExprNode* CasDiffCore(ExprNode* node) {
  if (node->argc != 2 || CasGetArg(node, 1)->op != kOpName) return node;
  ExprNode* x = CasCopyTree(CasGetArg(node, 1));
  ExprNode* r = CasDifferentiate(CasTakeFirstArg(node), x);
  CasFreeTree(x);
  return r;
}
