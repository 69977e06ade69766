// Products with one kernel: parts with a linear factor, exponential,
// logarithmic, trigonometric, hyperbolic and inverse-function kernels; the
// rewritings of tan and log kernels the rule dispatcher uses.
//
// Every integration operation here consumes its integrand (and its kernel),
// borrows x, returns the integrated part (0 when nothing) and writes the
// part it did not integrate through *leftover (0 when none): the result's
// derivative plus the leftover is the integrand.
#pragma once

struct ExprNode;

// Every term of the integrand integrated by its kernel. A null integrand
// gives 0 and a null leftover.
ExprNode* CasIntegrateTermsByKernel(ExprNode* integrand, const ExprNode* x, ExprNode** leftover);
// One term: a rational product by the rational family, then parts with a
// linear factor, then the rule of its one kernel. A term that is no
// product is all leftover.
ExprNode* CasIntegrateProductByKernel(ExprNode* term, const ExprNode* x, ExprNode** leftover);
// The kernels of tree put first in the list *kernels (a list node), walking
// through sums, products and the bases of integer powers; 0 when more than
// limit of them are met.
int CasCollectKernels(const ExprNode* tree, const ExprNode* x, int limit, ExprNode** kernels);
// ∫u·g = u·G − u'·∫G for a factor u of degree 1 (the first such) and G = ∫g; null
// (and a null leftover) when that does not apply or does not go through.
ExprNode* CasIntegrateLinearFactorByParts(ExprNode* product, const ExprNode* x, ExprNode** leftover);
// A polynomial in the ln kernel of degree up to 10 reduced power by power.
ExprNode* CasIntegrateLnKernel(ExprNode* product, ExprNode* kernel, const ExprNode* x, ExprNode** leftover);
// Degree 1 in an inverse sine, cosine or hyperbolic sine, cosine: one step
// of parts.
ExprNode* CasIntegrateInverseKernel(ExprNode* product, ExprNode* kernel, const ExprNode* x, ExprNode** leftover);
// The tree holds an ln, arctan or inverse hyperbolic tangent of x of
// another op than op (nodes of op are searched through).
bool CasHasOtherLogKernel(const ExprNode* tree, const ExprNode* x, int op);
// The measure of progress of repeated parts: degree in x for leaves and
// sums, 0 without x, sums over products, times the exponent's low byte for
// integer powers, the node count for anything else.
int CasKernelWeight(const ExprNode* tree, const ExprNode* x);

// In *tree, the kernel tan(u) becomes sin(u)/cos(u) (tanh(u): sinh(u)/cosh(u)),
// and log(u) becomes ln(u)/ln(10); the changed parts are evaluated again.
void CasRewriteTanAsQuotient(ExprNode** tree, const ExprNode* kernel);
void CasRewriteLogAsLn(ExprNode** tree, const ExprNode* kernel);
