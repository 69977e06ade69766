// Denominators that are sums holding one or two square roots of x are
// rationalised: 1/(a + b) = (a − b)/(a² − b²) when a² − b² holds no root.
#pragma once

struct ExprNode;

// How many terms of the sum t (or t alone) are square roots of x or hold one
// as a factor.
int CasCountSqrtTerms(const ExprNode* t, const ExprNode* x);
// The term (borrowed) with its first such denominator rationalised, or null.
ExprNode* CasRationalizeDenominator(const ExprNode* term, const ExprNode* x);
// ∫ of the rationalised term when the integrator leaves nothing of it; null otherwise.
ExprNode* CasIntegrateRationalized(const ExprNode* term, const ExprNode* x);
