// The closed forms behind rSolve, all in the letter a (the frame brings
// every sequence to a and back). Every routine borrows its arguments and
// answers a new tree, or null when the recurrence has no closed form of its
// kind; the frame then hands the recurrence back unsolved.
#pragma once

struct ExprNode;

// Whether x = p·t + q exactly with p and q free of the name t: fills *p
// and *q (new trees) and answers true; false leaves them null.
bool CasRecLinearIn(const ExprNode* x, const ExprNode* t, ExprNode** p, ExprNode** q);

// a_n for a_{n+1} = R (R in a_n and n) from the value v at n0 (0 or 1):
// linear with a constant factor (through the sum command), f(n)·a_n
// (through the product command), (alpha·a_n + beta)/(gamma·a_n + delta) and
// s·a_n^r (both free of n).
ExprNode* CasRecSolveFirstOrder(const ExprNode* r, const ExprNode* v, int n0);
// p·a_n + q(n), p free of n, in closed form for q free of n, d·n + e
// (p not 1) and c·r^n (r = p included).
ExprNode* CasRecSolveLinearClosed(const ExprNode* p, const ExprNode* q, const ExprNode* v, int n0);
ExprNode* CasRecSolveProductForm(const ExprNode* f, const ExprNode* v, int n0);
ExprNode* CasRecSolveMobius(const ExprNode* alpha, const ExprNode* beta, const ExprNode* gamma,
                            const ExprNode* delta, const ExprNode* v, int n0);
ExprNode* CasRecSolvePowerForm(const ExprNode* r, const ExprNode* s, const ExprNode* v, int n0);

// a_n for a_{n+2} = R (R in a_n, a_{n+1}, free of n) from u = a_s and
// w = a_{s+1}: linear with constant coefficients, or c·a_{n+1}^alpha·a_n^beta
// through logarithms.
ExprNode* CasRecSolveOrder2(const ExprNode* r, const ExprNode* u, const ExprNode* w, int s);
// a_{n+2} = c1·a_{n+1} + c0·a_n + d, c0 not 0, by the roots of the
// characteristic polynomial (real or not).
ExprNode* CasRecSolveLinear2(const ExprNode* c1, const ExprNode* c0, const ExprNode* d, const ExprNode* u,
                             const ExprNode* w, int s);
ExprNode* CasRecSolveMultiplicative2(const ExprNode* alpha, const ExprNode* beta, const ExprNode* c,
                                     const ExprNode* u, const ExprNode* w, int s);

// {a_n = T, b_n = U} for a_{n+1} = R1, b_{n+1} = R2 (both linear in a_n and
// b_n with coefficients free of n) from a_s = A, b_s = B.
ExprNode* CasRecSolveSystem(const ExprNode* r1, const ExprNode* r2, const ExprNode* a, const ExprNode* b, int s);
