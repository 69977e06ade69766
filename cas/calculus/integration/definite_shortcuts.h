// Shortcuts and interval preparation of definite integrals: odd integrands
// over symmetric intervals, poles that make an integral diverge, abs and
// signum of one sign on the interval, delta factors sifted between the bounds.
#pragma once

#include <cstdint>

struct ExprNode;

// f (consumed) with abs(u) and signum(u) replaced where u keeps one sign on [a, b].
ExprNode* CasResolveAbsSignOnInterval(ExprNode* f, const ExprNode* x, const ExprNode* a, const ExprNode* b);
// 1 when the bounds are opposite and the integrand is odd in the variable.
int CasIsOddOnSymmetricInterval(const ExprNode* node);
// 0, 1 (plus infinity), -1 (minus infinity), 17, or 2 (*node replaced by an error node).
int CasDefIntPoleDivergence(ExprNode** node);
// Sets the real-variable flag of the integral from its bounds.
void CasSetRealFlagForBounds(const ExprNode* node);
// The value of the abs part R of pair [F, R] between the bounds (R then 0 in
// the pair), the integer 0 when it fails, or an error node of the solver.
ExprNode* CasDefIntAbsPieces(const ExprNode* node, ExprNode* pair);
// 1 when a domain condition of f has periodic solutions.
int CasHasPeriodicDomain(const ExprNode* f, const ExprNode* x);
// The value of a definite integral of a product with one delta factor, or null.
ExprNode* CasDefIntDeltaSift(const ExprNode* node);
