// Integration by parts. Until it is built no product is done by parts.
#include "cas/calculus/integration/by_parts.h"

#include "cas/algebra/arith.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"

ExprNode* CasIntegrateProductParts(const ExprNode*, const ExprNode*, int* refused) {
  if (refused) *refused = 0;
  return nullptr;
}

int CasSplitPolyOverPower(const ExprNode*, const ExprNode*, ExprNode** t1, ExprNode** t2) {
  *t1 = nullptr;
  *t2 = nullptr;
  return 0;
}

// The term stays as an unevaluated integral, so that the caller's result
// holds an integral node and is not taken as an antiderivative.
ExprNode* CasIntegrateTermByParts(ExprNode* term, const ExprNode* x, ExprNode** out) {
  if (out) *out = CasMakeZero();
  ExprNode* node = CasMakeBinary(kOpIntegral, term, CasCopyTree(x));
  node->flags |= kNodeEvaluated;
  return node;
}
