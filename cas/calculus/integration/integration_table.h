// The integrator's closed forms for one function of a linear argument, the
// antiderivatives of Heaviside steps alone and times a polynomial, and
// derivative-divides for a product of two factors (v·u^n and u·v with v/u'
// a number). Each keeps the integrator's contract (integrate_core.h).
#pragma once

struct ExprNode;

// Sums term by term, anything else through the Heaviside form and
// CasIntegrateTableTerm. A null integrand gives 0 and a null leftover.
ExprNode* CasIntegrateTable(ExprNode* f, const ExprNode* x, ExprNode** leftover);
// One term: free of x, a delta, a Heaviside step, one function, or a
// constant times one function.
ExprNode* CasIntegrateTableTerm(ExprNode* t, const ExprNode* x, ExprNode** leftover);
// The table proper: leaves, powers, abs of sin or cos, and one function of a
// linear argument.
ExprNode* CasIntegrateElementary(ExprNode* f, const ExprNode* x, ExprNode** leftover);
// A product with exactly one Heaviside factor beside a polynomial: 1 and *f
// its antiderivative, else 0.
int CasIntegrateHeavisideProduct(ExprNode** f, const ExprNode* x);
// The polynomial p times the step h (both borrowed): 1 and *result set.
int CasIntegratePolyHeaviside(const ExprNode* p, const ExprNode* h, const ExprNode* x, ExprNode** result);
// The antiderivative of c·x^k·h, h = heaviside(a·x + b) (all borrowed).
ExprNode* CasIntegrateMonomialHeaviside(int k, const ExprNode* h, const ExprNode* x, const ExprNode* a,
                                        const ExprNode* b, const ExprNode* c);
// signum(u) evaluated, of a copy of u.
ExprNode* CasSignumOfCopy(const ExprNode* u);
// Derivative-divides on a product: 1 and *f its antiderivative, else 0.
int CasIntegrateDerivDivides(ExprNode** f, const ExprNode* x);
// v·u^n with v/u' a number, f and g the two factors: 1 and *out set.
int CasIntegrateDerivPower(const ExprNode* f, const ExprNode* g, const ExprNode* x, ExprNode** out);
// u·v with v/u' a number: 1 and *out = (v/u')·u^2/2.
int CasIntegrateDerivTimesSelf(const ExprNode* u, const ExprNode* x, ExprNode** out, const ExprNode* v);
