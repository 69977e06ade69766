// Shortcuts and interval preparation of definite integrals: odd integrands
// over symmetric intervals, poles that make an integral diverge, abs and
// signum of one sign on the interval, delta factors sifted between the
// bounds, abs parts integrated piece by piece, periodic domains refused.
#pragma once

#include <cstdint>

struct ExprNode;

// 1 when p is odd in x by its form: 0, x, sums of odd terms, products with an
// odd number of odd factors holding x, odd powers of odd bases, and sin, tan,
// sinh, tanh of odd arguments.
int CasIsOddIn(const ExprNode* p, const ExprNode* x);
// 1 when the bounds are opposite and the integrand is odd in the variable.
int CasIsOddOnSymmetricInterval(const ExprNode* node);
// For the odd shortcut: 0 when no root of the integrand's denominator in the
// interval is a pole, 1 when one strictly inside is a pole the integral
// cannot cross, 2 when the behaviour at a root cannot be told.
int CasOddPoleInside(const ExprNode* node);
// Sets the real-variable flag of the integral from its bounds.
void CasSetRealFlagForBounds(const ExprNode* node);
// f (consumed) with abs(u) and signum(u) replaced where u keeps one sign on [a, b].
ExprNode* CasResolveAbsSignOnInterval(ExprNode* f, const ExprNode* x, const ExprNode* a, const ExprNode* b);
// Every < becomes <=, <= becomes <, > becomes >= and >= becomes > (in place).
void CasToggleStrictness(ExprNode* t);
// The value of a definite integral of a product with one delta factor, or null.
ExprNode* CasDefIntDeltaSift(const ExprNode* node);
// 1 when a <= c <= b by value (nothing consumed).
int CasIsBetweenBounds(const ExprNode* c, const ExprNode* a, const ExprNode* b);
// 0, 1 (plus infinity), -1 (minus infinity), 17, or 2 (*node replaced by an error node).
int CasDefIntPoleDivergence(ExprNode** node);
// The sign of the infinity a pole at the solution x = c (borrowed) gives the
// integral node (borrowed): 1, -1, or 0 (no pole that diverges, or an odd
// pole strictly inside).
int CasPoleDivergenceSign(const ExprNode* node, const ExprNode* solution);
// 1 when a domain condition of f has periodic solutions.
int CasHasPeriodicDomain(const ExprNode* f, const ExprNode* x);
// 1 when solving (u op value) for x, for value1 and then value2 (may be
// null), gives a periodic solution.
int CasDomainBoundIsPeriodic(const ExprNode* u, const ExprNode* x, const ExprNode* value1, const ExprNode* value2,
                             int op);
// The value of the abs part R of pair [F, R] between the bounds (R then 0 in
// the pair), the integer 0 when it fails, or an error node of the solver.
ExprNode* CasDefIntAbsPieces(const ExprNode* node, ExprNode* pair);
