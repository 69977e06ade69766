// The derivative of a polynomial in one variable, term by term on its term
// list: what the factoring code needs without the full differentiation engine.
#pragma once

struct ExprNode;

// d f / d x for f (consumed) collected in x (borrowed). Terms whose exponent
// is not a positive integer count as constants, so sin(x) gives 0.
ExprNode* CasPolyDerivative(ExprNode* f, const ExprNode* x);
// The n-th derivative (n ≥ 0) the same way.
ExprNode* CasPolyDerivativeN(ExprNode* f, const ExprNode* x, int n);
