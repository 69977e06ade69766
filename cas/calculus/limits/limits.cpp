// The limit engine's entries for the core: kept as they are until it lands.
#include "cas/calculus/limits/limits.h"

ExprNode* CasLimitInMode7(ExprNode* lim) { return lim; }

bool CasLeavesRealDomain(const ExprNode*, const ExprNode*, const ExprNode*, int) { return false; }
