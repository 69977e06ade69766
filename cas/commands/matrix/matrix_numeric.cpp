// Numeric values of constant trees.
#include "cas/commands/matrix/matrix_numeric.h"

#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

bool CasConstantToNumber(const ExprNode* x, ExprNode** out) {
  *out = nullptr;
  // A null x is refused here, before its flags are read.
  if (!x || !(x->flags & kNodeNumeric) || CasCountNodes(x) > 200) return false;
  ExprNode* value = CasApprox(CasCopyTree(x));
  // A decimal counts even when it equals x, so a decimal leaf yields its own copy; any other value
  // must differ from x.
  if (value && (value->op == kOpDecimal || !CasTreesEqual(value, x))) {
    *out = value;
    return true;
  }
  value = CasEval(value);
  if (value && !CasTreesEqual(value, x)) {
    *out = value;
    return true;
  }
  // Neither step changed the tree, so the working copy is dropped and *out stays null.
  CasFreeTree(value);
  return false;
}

bool CasNodeToBcd(const ExprNode* leaf, DecimalNumber* out) {
  if (!leaf) return false;
  if (leaf->op == kOpDecimal) {
    *out = CasLeafDecimal(leaf);
    return true;
  }
  if (leaf->op != kOpInteger) return false;
  int code = 0;
  *out = BigIntToDecimal(BigIntCopy(CasLeafBigInt(leaf)), &code);
  // *out is already written when the conversion reports a code, so callers must go by the answer.
  return code == 0;
}
