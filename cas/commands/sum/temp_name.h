// Two small services of the sum and product commands that the solver, factor
// and the calculus code use too: temporary names for unknowns and the test
// whether an expression is a polynomial in one name.
#pragma once

struct ExprNode;

// A new name leaf "__" followed by the decimal digits of n (a minus sign after
// the underscores for a negative n): __0, __30, __100, __-5. Callers lock it
// (CasLockVarName) while it stands for an unknown and free it as any tree.
ExprNode* CasTempName(int n);

// Whether e is a polynomial in v (both borrowed): of the kernels of e (numbers
// give none, sums and products are entered, a power with a non-negative
// integer exponent through its base), none holds v, or exactly one does and it
// is v itself. So k^2 + sin(x)·k is one in k; 1/k, 2^k, k^(1/2), sin(k) are not.
bool CasIsPolynomialInVar(const ExprNode* e, const ExprNode* v);
