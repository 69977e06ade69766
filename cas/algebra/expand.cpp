// Expansion. Until it lands, distribution gives the plain product.
#include "cas/algebra/expand.h"

#include "cas/algebra/arith.h"

ExprNode* CasDistributeProduct(ExprNode* factor, ExprNode* t) { return CasMul(factor, t); }
