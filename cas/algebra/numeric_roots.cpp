#include "cas/algebra/numeric_roots.h"

#include "cas/core/cas_error.h"
#include "cas/core/expr_node.h"

namespace {
constexpr int kCantSolve = 27;
}

ExprNode* CasNumericRoots(ExprNode* p, const ExprNode* x, int n, bool realOnly) {
  (void)x;
  (void)n;
  (void)realOnly;
  CasFreeTree(p);
  return CasMakeError(kCantSolve);
}
