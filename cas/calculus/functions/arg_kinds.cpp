/*
 * Tests an argument's kind at its root first, and searches below the root only for logical
 * operators.
 */
#include "cas/calculus/functions/arg_kinds.h"

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_search.h"

// Null gives false, and so does a sum holding a list: strings, lists and matrices count only at
// the root.
bool CasIsNonAlgebraicArg(const ExprNode* t) {
  if (!t) return false;
  if (t->op == kOpString || t->op == kOpList || t->op == kOpMatrix) return true;
  if (CasIsRelation(t) || CasIsRelationResult(t)) return true;
  return CasContainsOp2(t, kOpAnd, kOpOr) || CasContainsOp2(t, kOpNot, kOpXor);
}
