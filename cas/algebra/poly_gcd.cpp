// Polynomial gcd: cancellation entries (fractions kept as they are until the gcd lands).
#include "cas/algebra/poly_gcd.h"

#include "cas/core/expr_node.h"

ExprNode* CasCancelGcd(ExprNode**, ExprNode**) { return CasIntegerFromByte(1); }

void CasCancelGcdInPlace(ExprNode**, ExprNode**) {}
