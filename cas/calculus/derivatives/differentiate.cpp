// The differentiation engine.
#include "cas/calculus/derivatives/differentiate.h"

#include "cas/calculus/derivatives/poly_derivative.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

ExprNode* CasDifferentiate(ExprNode* e, const ExprNode* v) {
  if (e->op == kOpError) return e;
  if (CasTreesEqual(e, v)) {
    CasFreeTree(e);
    return CasIntegerFromInt(1);
  }
  if (!CasContainsTree(v, e)) {
    CasFreeTree(e);
    return CasIntegerFromInt(0);
  }
  if (CasIsPolynomialInVar(e, v)) return CasPolyDerivative(e, v);
  ExprNode* d = CasMakeBinary(kOpDiff, e, CasCopyTree(v));
  d->flags |= kNodeEvaluated;
  return d;
}

ExprNode* CasDifferentiateForLimit(ExprNode* e, const ExprNode* v) { return CasDifferentiate(e, v); }
