// Derivative-divides on integral nodes. Until it is built no rule applies.
#include "cas/calculus/integration/integral_deriv_divides.h"

int CasIntegralDerivDivides(ExprNode**) { return 0; }
