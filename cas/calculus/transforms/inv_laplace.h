// The invLaplace command (op 222): the inverse transform of rational
// functions by partial fractions and residues, powers of linear factors,
// polynomials in s, delays, the arctangent pair and the inverse of an
// unevaluated laplace node. What no rule covers stays an invLaplace node.
#pragma once

struct ExprNode;

// The evaluator's handler of op 222 (node consumed).
ExprNode* CasInvLaplace(ExprNode* node);
// The inverse of F (consumed) in s (borrowed), written in the time
// expression T (borrowed).
ExprNode* CasInvLaplaceCore(ExprNode* F, const ExprNode* s, const ExprNode* T);
ExprNode* CasInvLaplaceSumTerms(ExprNode* sum, const ExprNode* s, const ExprNode* T);
// Constant factors and delays split off, then the rule by the op.
ExprNode* CasInvLaplaceTerm(ExprNode* F, const ExprNode* s, const ExprNode* T);
ExprNode* CasInvLaplaceDispatch(ExprNode* F, const ExprNode* s, const ExprNode* T);
// The rules: each consumes F.
ExprNode* CasInvLaplaceSum(ExprNode* F, const ExprNode* s, const ExprNode* T);
ExprNode* CasInvLaplacePower(ExprNode* F, const ExprNode* s, const ExprNode* T);
ExprNode* CasInvLaplacePolynomial(ExprNode* F, const ExprNode* s, const ExprNode* T);
ExprNode* CasInvLaplaceLinearPower(ExprNode* F, const ExprNode* s, const ExprNode* T);
ExprNode* CasInvLaplaceRational(ExprNode* F, const ExprNode* s, const ExprNode* T);
ExprNode* CasInvLaplaceArctan(ExprNode* F, const ExprNode* s, const ExprNode* T);
ExprNode* CasInvLaplaceOfLaplace(ExprNode* F, const ExprNode* s, const ExprNode* T);
// The contribution of the pole −b/a of order n (a, b, N, n consumed).
ExprNode* CasInvLaplacePole(ExprNode* a, ExprNode* b, ExprNode* N, const ExprNode* s, const ExprNode* T,
                            ExprNode* n);
// The residue of G(s)·e^(s·T)/(s − s0)^n (G consumed; s0, T borrowed).
ExprNode* CasInvLaplaceResidue(ExprNode* G, const ExprNode* s, const ExprNode* s0, const ExprNode* T, int n);
// T^(k−1)/((n−k)!·(k−1)!).
ExprNode* CasResidueCoeff(const ExprNode* T, int k, int n);
// The contribution of the linear factor A (as a·s + b) of a denominator
// (A·B)^p: N/B^p under positive names, at the root of A (all consumed but s, T).
ExprNode* CasInvLaplaceQuadraticPart(const ExprNode* N, const ExprNode* A, const ExprNode* B, const ExprNode* s,
                                     const ExprNode* T, const ExprNode* p);
// X evaluated under the condition that each of its names is positive (consumed).
ExprNode* CasAssumeNamesPositive(ExprNode* X);
// a·s² + b·s + c (borrowed) as a list {lead, s − r1, s − r2}, lead left out
// when it is 1; null when q is no quadratic in s.
ExprNode* CasFactorQuadratic(const ExprNode* q, const ExprNode* s);
// The shortest of the result as found, through exponentials, and through
// trigonometric functions (consumed).
ExprNode* CasInvLaplaceSimplest(ExprNode* R);
// invLaplace(F, s, T) with copies of s and T, flagged evaluated (F consumed).
ExprNode* CasInvLaplaceUneval(ExprNode* F, const ExprNode* s, const ExprNode* T);
