// Numeric definite integration. Until it is built the node comes back as it is.
#include "cas/calculus/integration/numeric_integral.h"

ExprNode* CasNumIntegral(ExprNode* node) { return node; }
