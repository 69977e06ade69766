// Kernels that are exponentials of x, and the circular and hyperbolic
// functions that are parts or halves of exponentials: repeated parts on the
// factor beside an exponential, sin(u) and cos(u) as the parts of e^(i·u),
// sinh(u) and cosh(u) as (e^u ± e^(−u))/2; and the products of an
// exponential with a sine or cosine, through one exponential of a complex
// exponent.
#pragma once

struct ExprNode;

// The real and imaginary parts of t (consumed) for real names: sums and
// products part by part, a power b^(r + j·i) with b positive or not a number
// as b^r·cos(j·ln b) and b^r·sin(j·ln b) (j for b = e), complex numbers their
// two arguments, anything else real.
void CasSplitRealImag(ExprNode* t, ExprNode** re, ExprNode** im);

// The kernel rules. Each consumes the product and the kernel, returns the
// integrated part (0 when nothing) and writes what it did not integrate
// through *leftover, so that the result's derivative plus the leftover is
// the product.
// product = q·E, E = b^v (b free of x) and q a polynomial of degree below
// 20: repeated parts, at most 20 steps, while the factor's weight falls.
ExprNode* CasIntegrateExpKernel(ExprNode* product, ExprNode* kernel, const ExprNode* x, ExprNode** leftover);
// product = q·sin(u) or q·cos(u): the imaginary or real part of ∫q·e^(i·u);
// the leftover is the same part of the complex leftover.
ExprNode* CasIntegrateTrigKernel(ExprNode* product, ExprNode* kernel, const ExprNode* x, ExprNode** leftover);
// sinh(u), cosh(u) written as (e^u ∓ e^(−u))/2 and the terms integrated by
// their kernels.
ExprNode* CasIntegrateHypKernel(ExprNode* product, ExprNode* kernel, const ExprNode* x, ExprNode** leftover);

// ∫ of one term constant · polynomial · b^v · sin(u) or cos(u), v and u
// linear in x (borrowed); null for any other shape.
ExprNode* CasIntegrateExpTrigProduct(const ExprNode* term, const ExprNode* x);

// ∫ of one term constant · polynomial · sinh(v) or cosh(v) · sin(u) or
// cos(u), v and u linear: the hyperbolic function written in e^v and e^(−v)
// and each term through CasIntegrateExpTrigProduct; null unless all of them go.
ExprNode* CasIntegrateHypTrigKernel(const ExprNode* term, const ExprNode* x);
