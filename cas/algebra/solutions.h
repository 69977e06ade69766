// Collecting and checking candidate solutions: sorted without repeats, the
// periodic families merged, each candidate substituted into the equation and
// kept only when the equation holds there.
#pragma once

#include "numtext/decimal.h"

struct ExprNode;

// The candidates of a list (consumed) sorted in the engine's order without
// repeats: integers made decimals when a decimal occurs, Non-Real dropped,
// periodic families merged. Outside one solver call's collection the
// constants are renumbered. A non-list comes back unchanged.
ExprNode* CasCollectSolutions(ExprNode* list);
// Merges the candidate y (holding constn) into a family of result: true when
// it was merged or dropped (y then consumed), false when it must be inserted.
bool CasMergeSolutionFamily(ExprNode* result, ExprNode* y);

// v is a rational number, or p + q·n^(1/2) with p and q rational (integers when
// integerParts; either may be missing) and n a positive integer: the form the
// quadratic formula gives a polynomial of rational coefficients. Without
// integerParts also r·(p + q·n^(1/2)) with r rational, as the simplifier writes
// (a + b·n^(1/2))/c.
bool CasIsQuadraticSurd(const ExprNode* v, bool integerParts);

// The candidates (consumed) that satisfy e = 0 (e consumed) for x, with the
// conditions (consumed, may be null) applied; check 0 accepts every real
// candidate x = v without substituting it. A list, or an error node.
ExprNode* CasVerifySolutions(ExprNode* e, const ExprNode* x, ExprNode* candidates, ExprNode* conditions, int check);

// |d| below 1E-5: a residual that counts as 0.
bool CasIsBelowSolveTolerance(const DecimalNumber& d);
// Every decimal leaf below 1E-5 in magnitude becomes the integer 0 (consumed);
// complex numbers are evaluated again after their parts changed.
ExprNode* CasZeroTinyDecimals(ExprNode* t);
// A residual holding constn (consumed) that vanishes for every value 0 to 100
// of its first constant (that the conditions, borrowed and may be null,
// allow) becomes 0; otherwise it comes back unchanged.
ExprNode* CasCheckConstantRange(ExprNode* residual, const ExprNode* conditions, bool nested);
// e (consumed) evaluated and expanded: for a sum the product of its terms'
// denominators, else 1.
ExprNode* CasDenominatorProduct(ExprNode* e);
