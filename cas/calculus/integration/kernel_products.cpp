// Products with one kernel. Until the kernel rules are built every term is
// left over; the two rewritings of kernels are complete.
#include "cas/calculus/integration/kernel_products.h"

#include "cas/algebra/arith.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {
constexpr int kOpLn = 19;
constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;
}  // namespace

ExprNode* CasIntegrateTermsByKernel(ExprNode* integrand, const ExprNode*, ExprNode** leftover) {
  *leftover = integrand;
  return CasMakeZero();
}

void CasRewriteTanAsQuotient(ExprNode** tree, const ExprNode* kernel) {
  if (!kernel || kernel->argc != 1 || (kernel->op != kOpTan && kernel->op != kOpTanh)) return;
  const bool circular = kernel->op == kOpTan;
  const ExprNode* u = CasFirst(kernel);
  ExprNode* quotient = CasDiv(CasMakeUnary(circular ? kOpSin : kOpSinh, CasCopyTree(u)),
                              CasMakeUnary(circular ? kOpCos : kOpCosh, CasCopyTree(u)));
  CasSubstituteReeval2(tree, kernel, quotient);
  CasFreeTree(quotient);
}

void CasRewriteLogAsLn(ExprNode** tree, const ExprNode* kernel) {
  if (!kernel || kernel->argc != 1 || kernel->op != kOpLn + 1) return;
  ExprNode* ln = CasMakeUnary(kOpLn, CasCopyTree(CasFirst(kernel)));
  ExprNode* quotient = CasDiv(ln, CasMakeUnary(kOpLn, CasMakeTen()));
  CasSubstituteReeval2(tree, kernel, quotient);
  CasFreeTree(quotient);
}
