// The methods that solve one first-order equation v' = f(x, v), given as the
// expression e = v' - f. Each method borrows e and returns its solution (an
// expression R meaning R = 0, an equation, or {v = c}), or null when it does
// not recognise the equation. Every method introduces the one constant
// const(counter).
#pragma once

struct ExprNode;

// The chain: separable, linear/Bernoulli (with the homogeneous retry),
// homogeneous, linear-fractional, product substitution, linear-argument
// power, integrating factor; the first solution in equation form, or null.
ExprNode* CasDSolveFirstOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v);

ExprNode* CasDSolveSeparable(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveLinearBernoulli(const ExprNode* e, const ExprNode* x, const ExprNode* v);
// linear is a result of the linear method (consumed): when it holds an
// integral, sin, cos or tan and the homogeneous method solves e, that result.
ExprNode* CasDSolveRetryHomogeneous(ExprNode* linear, const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveHomogeneous(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveLinearFractional(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveProductSubst(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveLinearArgPower(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveIntegratingFactor(const ExprNode* e, const ExprNode* x, const ExprNode* v);
// The integral substitution u = G(v) = ∫Y dv for v' + Nm/(Y(v)·X(x)) = 0
// whose numerator depends on v only through G; the whole chain on u.
ExprNode* CasDSolveSubstIntegral(const ExprNode* e, const ExprNode* x, const ExprNode* v);
// Exact equations N dv + M dx = 0: the equation ∫(N - ∂Φ/∂v) dv + Φ = c.
ExprNode* CasDSolveExact(const ExprNode* e, const ExprNode* x, const ExprNode* v);

// f (borrowed) as a product of a part in v and a part in x: true with *p (to
// integrate in v) and *q (in x) such that v' + f = 0 reads p dv = q dx.
bool CasSeparateVariables(const ExprNode* f, const ExprNode* x, const ExprNode* v, ExprNode** p, ExprNode** q);
// a^(u + w + ...) becomes a^u·a^w·..., sums and products flattened (consumed).
ExprNode* CasSplitExponentSums(ExprNode* t);
// An argument with the node's op contributes its arguments (consumed).
ExprNode* CasFlattenAssoc(ExprNode* t, int op);
// x - g and v - o put for x and v in the numerator and the denominator (in
// place), where the lines numerator = 0 and denominator = 0 meet at (g, o);
// false when they are parallel.
bool CasDSolveShiftOrigin(ExprNode** numerator, ExprNode** denominator, const ExprNode* x, const ExprNode* v,
                          ExprNode** g, ExprNode** o);
// t (borrowed) = a·x + b·v + c with a, b, c free of x and v.
bool CasLinearCoefficientsXY(const ExprNode* t, const ExprNode* x, const ExprNode* v, ExprNode** a, ExprNode** b,
                             ExprNode** c);
// The terms of t (borrowed) that hold v become (their sum / g)·u.
ExprNode* CasSplitTermsByVar(const ExprNode* t, const ExprNode* v, const ExprNode* g, const ExprNode* u);
