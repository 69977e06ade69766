/*
 * Reads only the node's op, never its sides, so strict and non-strict forms of one direction look
 * alike.
 */
#include "cas/calculus/functions/relation_direction.h"

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

int CasRelationDirection(const ExprNode* relation) {
  if (!relation) return 0;
  switch (relation->op) {
    case kOpLess:
    case kOpLessEqual:
      return -1;
    case kOpGreater:
    case kOpGreaterEqual:
      return 1;
    default:
      return 0;
  }
}
