// Kernel polynomials. Until they are built no leading kernel is found and
// every integrand is left over.
#include "cas/calculus/integration/kernel_polynomials.h"

#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"

ExprNode* CasLeadingKernel(const ExprNode*, const ExprNode*) { return nullptr; }

ExprNode* CasIntegrateKernelPolynomial(ExprNode* integrand, const ExprNode*, const ExprNode*, int,
                                       ExprNode** leftover) {
  *leftover = integrand;
  return CasMakeZero();
}

ExprNode* CasIntegrateWithDerivativeNode(ExprNode* integrand, ExprNode* d, const ExprNode*, ExprNode** leftover) {
  CasFreeTree(d);
  *leftover = integrand;
  return CasMakeZero();
}
