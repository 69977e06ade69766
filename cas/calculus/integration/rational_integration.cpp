// Rational functions. Until they are built every integrand is left over.
#include "cas/calculus/integration/rational_integration.h"

#include "cas/core/number_leaves.h"

ExprNode* CasIntegrateRational(ExprNode* integrand, const ExprNode*, ExprNode** leftover) {
  if (!integrand) {
    *leftover = CasMakeZero();
    return nullptr;
  }
  *leftover = integrand;
  return CasMakeZero();
}
