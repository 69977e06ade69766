// Leading kernels, integrands that are polynomials in one kernel, and
// integrands holding an unevaluated derivative.
#pragma once

struct ExprNode;

// The leading kernel of the tree in x (a new tree), or null.
ExprNode* CasLeadingKernel(const ExprNode* tree, const ExprNode* x);
// 1 when kernel a is the more complicated, −1 when b is, 0 when neither:
// derivative and delta nodes first, then x in a base above x only in an
// exponent, then by the kernels of the arguments; between functions of one
// argument ln comes last.
int CasCompareKernels(const ExprNode* a, const ExprNode* b, const ExprNode* x);
// The integrated part of an integrand (consumed) that is a polynomial in the
// kernel; flag 0 from the rule dispatcher.
ExprNode* CasIntegrateKernelPolynomial(ExprNode* integrand, const ExprNode* kernel, const ExprNode* x, int flag,
                                       ExprNode** leftover);
// The integrated part of an integrand (consumed) holding the derivative node d (consumed).
ExprNode* CasIntegrateWithDerivativeNode(ExprNode* integrand, ExprNode* d, const ExprNode* x, ExprNode** leftover);
