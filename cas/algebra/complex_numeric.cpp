// Numeric logarithm and exponential. Until they land nothing is computed:
// the operand is freed and null tells the caller to keep its symbolic form.
#include "cas/algebra/complex_numeric.h"

#include "cas/core/expr_node.h"

ExprNode* CasLnNumber(ExprNode* z) {
  CasFreeTree(z);
  return nullptr;
}

ExprNode* CasExpNumber(ExprNode* z) {
  CasFreeTree(z);
  return nullptr;
}
