// Products of an exponential and a sine or cosine: the circular function is
// the real or imaginary part of e^(i·u), so p(x)·c^v·e^(i·u) is one
// exponential of a complex linear exponent, integrated by recurring parts,
// and the part asked for is taken of the result.
#pragma once

struct ExprNode;

// The real and imaginary parts of t (consumed) for real names: sums and
// products part by part, a power b^(r + j·i) with b positive or not a number
// as b^r·cos(j·ln b) and b^r·sin(j·ln b) (j for b = e), complex numbers their
// two arguments, anything else real.
void CasSplitRealImag(ExprNode* t, ExprNode** re, ExprNode** im);

// ∫ q·E for E = b^w (borrowed, b free of x, w linear in x) and q a
// polynomial of degree below 20 (borrowed): E·Σ (−1)^j·q^(j)/s^(j+1), s the
// logarithmic derivative of E; null for any other shape.
ExprNode* CasIntegrateExpKernel(const ExprNode* q, const ExprNode* kernel, const ExprNode* x);

// ∫ of one term constant · polynomial · b^v · sin(u) or cos(u), v and u
// linear in x (borrowed); null for any other shape.
ExprNode* CasIntegrateTrigKernel(const ExprNode* term, const ExprNode* x);

// ∫ of one term constant · polynomial · sinh(v) or cosh(v) · sin(u) or
// cos(u), v and u linear: the hyperbolic function written in e^v and e^(−v)
// and each term through CasIntegrateTrigKernel; null unless all of them go.
ExprNode* CasIntegrateHypTrigKernel(const ExprNode* term, const ExprNode* x);
