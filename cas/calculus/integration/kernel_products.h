// Products with one kernel: parts with a linear factor, exponential,
// logarithmic, trigonometric, hyperbolic and inverse-function kernels; the
// rewritings of tan and log kernels the rule dispatcher uses.
#pragma once

struct ExprNode;

// Every term of the integrand (consumed) integrated by its kernel; what is
// not integrated goes to *leftover. A null integrand gives 0 and a null leftover.
ExprNode* CasIntegrateTermsByKernel(ExprNode* integrand, const ExprNode* x, ExprNode** leftover);
// In *tree, the kernel tan(u) becomes sin(u)/cos(u) (tanh(u): sinh(u)/cosh(u)),
// and log(u) becomes ln(u)/ln(10); the changed parts are evaluated again.
void CasRewriteTanAsQuotient(ExprNode** tree, const ExprNode* kernel);
void CasRewriteLogAsLn(ExprNode** tree, const ExprNode* kernel);
