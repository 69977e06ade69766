// Square roots of linear and quadratic forms at any odd power: a polynomial
// times Q^(k/2), k odd, alone or over one linear factor, with Q = a·x + b or
// a·x² + b·x + c of numeric coefficients.
#pragma once

struct ExprNode;

// ∫ term dx for a term of that shape (borrowed); null when the term has
// another shape or needs a form this family does not give (a square radicand,
// a sign it cannot decide).
ExprNode* CasIntegrateRadicalPower(const ExprNode* term, const ExprNode* x);

// ∫ P/R by lowering the degree of P, R = Q^(1/2) with Q linear or quadratic
// and a its leading coefficient (all borrowed; coefficients may be
// symbolic). Each step takes away R·T' for T = c·x^m·R/((m + 1/2)·a) (Q
// linear) or T = c·x^(m−1)·R/(m·a) (Q quadratic), which cancels P's leading
// term; the constant left by the quadratic one goes through
// CasIntegrateConstOverSqrt. Null when P is no polynomial of degree ≤ 24.
ExprNode* CasIntegratePolyOverSqrtLinear(const ExprNode* p, const ExprNode* x, const ExprNode* r, const ExprNode* a);
ExprNode* CasIntegratePolyOverSqrtQuadratic(const ExprNode* p, const ExprNode* x, const ExprNode* r,
                                            const ExprNode* a);
