// Square roots of linear and quadratic forms at any odd power: a polynomial
// times Q^(k/2), k odd, alone or over one linear factor, with Q = a·x + b or
// a·x² + b·x + c of numeric coefficients.
#pragma once

struct ExprNode;

// ∫ term dx for a term of that shape (borrowed); null when the term has
// another shape or needs a form this family does not give (a square radicand,
// a sign it cannot decide).
ExprNode* CasIntegrateRadicalPower(const ExprNode* term, const ExprNode* x);

// ∫ c/Q^(1/2) for Q = a·x² + b·x + c0 (all borrowed, a, b, c0 numeric): a
// logarithm for a > 0, an arcsine for a < 0 with real roots; null otherwise.
ExprNode* CasIntegrateConstOverSqrt(const ExprNode* q, const ExprNode* a, const ExprNode* b, const ExprNode* c0,
                                    const ExprNode* x);
