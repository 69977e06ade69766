// Complex forms. Until they land a pair is kept as it is.
#include "cas/algebra/complex_forms.h"

#include "cas/core/cas_ops.h"
#include "cas/core/tree_search.h"

ExprNode* CasPairToValue(ExprNode* pair) { return pair; }

bool CasMayBeComplex(const ExprNode* t) { return CasContainsOp2(t, kOpComplex, kOpImaginary); }
