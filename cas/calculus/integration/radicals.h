// Integration of expressions in x and one square root Q^(1/2), Q of degree 1
// or 2 in x: the integrand is written A + B·Q^(−1/2) with A and B free of
// that root; B's polynomial part and each of its partial fractions go
// through the closed forms of radical_terms.h.
#pragma once

struct ExprNode;

// The integrated part of the integrand (consumed); what is left goes to
// *plain (terms without the root) and *radical (a radical rule's remainder,
// already multiplied by Q^(−1/2) and by the constant factors), the two adding
// up to the part not integrated. Odd powers the family's own forms do not
// cover, and rationalised denominators, go through CasIntegrateRadicalPower
// and CasIntegrateRationalized afterwards.
ExprNode* CasIntegrateRadicals(ExprNode* integrand, const ExprNode* x, ExprNode** plain, ExprNode** radical);
// E (expanded, consumed) = A + B·Q^(−1/2) integrated (q borrowed): A goes to
// *plain unintegrated, what B's terms leave to *radical as a coefficient of
// Q^(−1/2).
ExprNode* CasIntegrateWithRadical(ExprNode* e, const ExprNode* q, const ExprNode* x, ExprNode** plain,
                                  ExprNode** radical);
// e (borrowed) as *a + *b·Q^(−1/2), term by term: a term that holds Q^(k/2)
// once as a factor goes to *b with that factor written Q^((k+1)/2); any other
// term goes to *a.
void CasSplitByRadical(const ExprNode* e, const ExprNode* x, const ExprNode* q, ExprNode** b, ExprNode** a);
// f = Q^(k/2) (consumed) as the product Q^(−1/2)·Q^((k+1)/2), the second
// factor simplified, built without evaluation; any other f unchanged.
ExprNode* CasSplitHalfPower(ExprNode* f, const ExprNode* q);
// k of a factor Q^(k/2), k an odd integer of one byte, Q a polynomial of
// degree 1 or 2 in x; 0 for anything else.
int CasRadicalNumerator(const ExprNode* f, const ExprNode* x);
// The count of square-root terms of the first factor S^−1 of t (t itself or
// a factor of a product) whose sum S holds some; 0 when there is none.
int CasHasSqrtDenominator(const ExprNode* t, const ExprNode* x);
// The factors of the product p (consumed) that hold x (one factor
// unwrapped); the others multiplied into *constant (null when none). In real
// mode abs(u) holding x becomes (u²)^(1/2), unsimplified, and *abs is set.
ExprNode* CasSplitRadicalFactors(ExprNode* p, const ExprNode* x, ExprNode** constant, bool* abs);
// A product of two factors (borrowed) equal to q·x^m/(1 − x^(2m+2))^(1/2) or
// q·x/(1 − x^4)^(1/2), q free of x: its arcsine antiderivative; null otherwise.
ExprNode* CasIntegrateArcsinForms(const ExprNode* p, const ExprNode* x);
// b = P^−1, P of degree 2, and b·Q free of x for a quadratic Q.
bool CasIsRadicandReciprocal(const ExprNode* x, const ExprNode* b, const ExprNode* q);
// ∫ b·Q^(−1/2) for such a b, degree 2 (k·2·Q'/(Δ·Q^(1/2)), k = b·Q,
// Δ = 4·a·c0 − b²); null for other degrees and a square Q (Δ = 0).
ExprNode* CasIntegrateOverRadicandCubed(int degree, const ExprNode* q, const ExprNode* b, const ExprNode* x);
// Leaves, sums and products of polynomial terms, powers of a polynomial base
// with a non-negative integer exponent, any node free of x.
bool CasIsPolynomialTerm(const ExprNode* t, const ExprNode* x);
// The terms of sum (consumed; one term when it is no sum) that are
// polynomial go to *poly (0 when none); the others are returned (0 when none).
ExprNode* CasSplitPolynomialTerms(ExprNode* sum, const ExprNode* x, ExprNode** poly);
