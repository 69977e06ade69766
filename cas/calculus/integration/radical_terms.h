// The closed forms of the radical family: a polynomial or one rational term
// times Q^(−1/2), Q = a·x + b or a·x² + b·x + c0 (coefficients may be
// symbolic where a form does not need a sign). Each answers the integral of
// its term times Q^(−1/2); what it cannot integrate goes out as a
// coefficient of Q^(−1/2).
#pragma once

struct ExprNode;

// ∫ P·Q^(−1/2) (P and q consumed; degree = degree of Q in x, 1 or 2); null
// with *radical = P when no form applies (P of degree above 24, a radicand
// with no real point).
ExprNode* CasIntegratePolyOverSqrt(ExprNode* p, ExprNode* q, const ExprNode* x, int degree, ExprNode** radical);
// ∫ c/Q^(1/2) (c, q borrowed; c free of x): a square root for Q linear, a
// logarithm, or an arcsine when a is known negative (null when Q is negative
// everywhere in real mode, where no real form exists).
ExprNode* CasIntegrateConstOverSqrt(const ExprNode* c, const ExprNode* q, const ExprNode* x, int degree);
// The degree reductions CasIntegratePolyOverSqrtLinear and
// CasIntegratePolyOverSqrtQuadratic are in radical_powers.h.
// ∫ T·Q^(−1/2) for one rational term T (t and q consumed); the part not
// integrated through *leftover as a coefficient of Q^(−1/2).
ExprNode* CasIntegrateRationalOverSqrt(ExprNode* t, const ExprNode* x, ExprNode* q, int degree, ExprNode** leftover);
// ∫ T·Q^(−1/2) for T = q·ln(u) or q·log(u), q and u rational, by parts
// (t consumed, q borrowed); null when T has another shape or the first
// integral gives nothing. What stays is written through *leftover multiplied
// by Q^(1/2), so that the caller's factor Q^(−1/2) gives it back whole.
ExprNode* CasIntegrateLogOverSqrtByParts(ExprNode* t, const ExprNode* x, const ExprNode* q, ExprNode** leftover);
// Giving up on N/D: *leftover = N/D, q freed, result 0 (all consumed).
ExprNode* CasRadicalRemainder(ExprNode* n, ExprNode* d, ExprNode* q, ExprNode** leftover);
// Q (borrowed) of the given degree in x collected: a·x + b (*c0 = 0) or
// a·x² + b·x + c0, copies free of x, b and c0 0 when absent; false when Q
// has another shape.
bool CasRadicandCoefficients(const ExprNode* q, const ExprNode* x, int degree, ExprNode** a, ExprNode** b,
                             ExprNode** c0);
// t (borrowed) is a quotient of two polynomials in x.
bool CasIsRationalIn(const ExprNode* t, const ExprNode* x);
