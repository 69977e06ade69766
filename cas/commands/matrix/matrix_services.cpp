// The eigenvalue and eigenvector entries, until the eigenvalue routines land.
#include "cas/commands/matrix/matrix_services.h"

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

ExprNode* CasEigVl(ExprNode* node) {
  if (node) node->flags |= kNodeEvaluated;
  return node;
}

ExprNode* CasEigenvectors(ExprNode* matrix, ExprNode* eigenvalues, int) {
  CasFreeTree(matrix);
  CasFreeTree(eigenvalues);
  return CasNewNode(kOpUndefinedName, 0);
}
