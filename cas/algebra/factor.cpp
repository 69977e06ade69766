// Factoring services: the expression kept as it is until polynomial factoring lands.
#include "cas/algebra/factor.h"

ExprNode* CasSquareFreeQuotient(ExprNode* e) { return e; }
