// The rational family's reductions beyond partial fractions over the
// rationals: Hermite reduction of repeated denominator factors, the
// squarefree terms by the degree of their denominator (logarithm, arctangent
// or inverse hyperbolic tangent, biquadratic quartics a·x^4 + b·x^2 + c, and
// the resultant method for numerators that are a constant multiple of the
// denominator's derivative), and the roots of that resultant.
//
// Every integrating operation keeps the integrator's contract: what it gives
// back, differentiated, plus what it writes as leftover is what it was given.
// None raises an error of its own; the step budget of the integrator ends any
// that runs long.
#pragma once

struct ExprNode;

// The failure sign of the root and quartic operations: a node of op 88
// without arguments (a new tree), and the test for it.
ExprNode* CasRationalFailureSign();
bool CasIsRationalFailureSign(const ExprNode* t);

// t (borrowed) is N/D with N and D polynomials in x.
bool CasIsPolynomialQuotientIn(const ExprNode* t, const ExprNode* x);

// The prepared integrand (consumed): complex numerators in rectangular form,
// partial fractions, every piece by its closed form or Hermite reduction.
// The integrated part; the squarefree rest through *rest.
ExprNode* CasIntegrateRationalPrepared(ExprNode* f, const ExprNode* x, ExprNode** rest);
// One term N/(p·Q^k) (consumed): Q^k lowered to Q by Hermite reduction, the
// polynomial part of what is left over Q integrated; the squarefree rest
// r/(p·Q) through *rest. A term that is not rational in x is all rest.
ExprNode* CasHermiteReduce(ExprNode* term, const ExprNode* x, ExprNode** rest);
// The power rule on every monomial of the expanded polynomial (consumed), all
// or nothing: anything else makes the whole polynomial the leftover.
ExprNode* CasIntegratePolynomialPart(ExprNode* polynomial, const ExprNode* x, ExprNode** leftover);
// The squarefree rest: each term of the sum (consumed) by
// CasIntegrateRationalTerm, leftovers added.
ExprNode* CasIntegrateRationalSum(ExprNode* expression, const ExprNode* x, ExprNode** leftover);
ExprNode* CasIntegrateRationalTerm(ExprNode* term, const ExprNode* x, ExprNode** leftover);

// ∫ N/(p·D) for D quadratic in x (all consumed): logarithm plus arctangent,
// or in real mode with a known negative discriminant inverse hyperbolic
// tangent; a square D gives the power.
ExprNode* CasIntegrateOverQuadratic(ExprNode* n, ExprNode* p, ExprNode* d, const ExprNode* x);
// The collected pairs [power, coefficient] of D (borrowed) when D is
// a·x^4, a·x^4 + b·x^2, a·x^4 + c or a·x^4 + b·x^2 + c; else the failure sign.
ExprNode* CasBiquadraticPairs(const ExprNode* x, const ExprNode* d);
// ∫ N/(p·D) for those D (pairs, n, p, d consumed), monomial by monomial of N;
// a·x^4 alone is all leftover.
ExprNode* CasIntegrateOverQuartic(ExprNode* pairs, ExprNode* n, ExprNode* p, ExprNode* d, const ExprNode* x,
                                  ExprNode** leftover);
// ∫ N/(p·D) (all borrowed) for D of degree 4 with rational coefficients that
// is not biquadratic but splits into two real quadratics over Q(√S), S a
// positive rational root of the resolvent cubic of D's depressed form (the
// shift x → x − b/(4a)); a depressed form without a linear term goes to the
// biquadratic forms. Null when D does not split so or a piece fails.
ExprNode* CasIntegrateOverSplitQuartic(const ExprNode* n, const ExprNode* p, const ExprNode* d, const ExprNode* x);
// ∫ c·x^k/(x^2 − e)^2 for the pair [k, c], k ≤ 3 (borrowed); 0 for other k.
ExprNode* CasIntegrateOverSquaredQuadratic(const ExprNode* e, const ExprNode* x, const ExprNode* pair);
// ∫ c·x^k/D for D = a·x^4 + b·x^2 + c with discriminant b^2 − 4·a·c non-zero,
// the pair [k, c], k ≤ 3 (all borrowed); 0 for other k; null when the real
// form of an even power cannot be had.
ExprNode* CasIntegrateOverBiquadratic(const ExprNode* b, const ExprNode* pair, const ExprNode* x, const ExprNode* d,
                                      const ExprNode* a, const ExprNode* delta);

// The roots in z of a resultant (consumed), factor by factor: a list, or the
// failure sign. Factors of degree above 2, and of degree 2 with a term in z,
// give no roots.
ExprNode* CasRootsOfResultant(ExprNode* resultant, const ExprNode* z);
ExprNode* CasRootsOfFactor(const ExprNode* factor, const ExprNode* z);
ExprNode* CasRootsOfBinomial(const ExprNode* factor, const ExprNode* z);
