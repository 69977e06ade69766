// Radicals. Until they are built every integrand is left over.
#include "cas/calculus/integration/radicals.h"

#include "cas/core/number_leaves.h"

ExprNode* CasIntegrateRadicals(ExprNode* integrand, const ExprNode*, ExprNode** plain, ExprNode** radical) {
  *plain = integrand;
  *radical = CasMakeZero();
  return CasMakeZero();
}
