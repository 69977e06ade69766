/*
 * Takes the operand out of its command node and has CasDiv divide it by 100; malformed nodes come
 * back unchanged.
 */
#include "cas/calculus/functions/percent_sign.h"

#include "cas/algebra/arith.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"

ExprNode* CasDivideBy100(ExprNode* t) { return CasDiv(t, CasIntegerFromShort(100)); }

ExprNode* CasPercentSign(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  return CasDivideBy100(CasTakeFirstArg(node));
}
