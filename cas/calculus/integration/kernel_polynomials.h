// Leading kernels, integrands that are polynomials in one kernel, and
// integrands holding an unevaluated derivative.
#pragma once

struct ExprNode;

// The leading kernel of the tree in x (a new tree), or null.
ExprNode* CasLeadingKernel(const ExprNode* tree, const ExprNode* x);
// The integrated part of an integrand (consumed) that is a polynomial in the
// kernel; flag 0 from the rule dispatcher.
ExprNode* CasIntegrateKernelPolynomial(ExprNode* integrand, const ExprNode* kernel, const ExprNode* x, int flag,
                                       ExprNode** leftover);
// The integrated part of an integrand (consumed) holding the derivative node d (consumed).
ExprNode* CasIntegrateWithDerivativeNode(ExprNode* integrand, ExprNode* d, const ExprNode* x, ExprNode** leftover);
