// Greatest common divisors of polynomial expressions: pseudo-division, exact
// division, contents, the subresultant gcd, the structural gcd of products
// and powers, the gcd and lcm commands and the cancellation of fractions.
#pragma once

struct ExprNode;

// --- Term lists (expression coefficients) ---

// prem(A, B) = lc(B)^(deg A − deg B + 1)·A mod B, in place of A (B consumed);
// *error is set when an intermediate coefficient evaluated to an error node.
ExprNode* CasPolyPseudoRemainder(ExprNode* a, ExprNode* b, bool* error);
// The pseudo-quotient Q with factor·A = Q·B + R (A and B consumed; *remainder
// gets R, *factor lc(B)^(deg A − deg B + 1)).
ExprNode* CasPolyPseudoDivide(ExprNode* a, ExprNode* b, ExprNode** remainder, ExprNode** factor);
// The quotient of lists known to divide exactly (both consumed); the
// coefficients below deg B are never read. deg A < deg B gives error node 4.
ExprNode* CasPolyExactDivide(ExprNode* a, ExprNode* b);
// Every coefficient divided exactly by d (d consumed), in place.
ExprNode* CasPolyDivideCoeffsExact(ExprNode* list, ExprNode* d);
// The content (gcd of the coefficients); the list divided by it in place. The
// empty list gives 1. The Only form leaves the list as it is.
ExprNode* CasPolyContent(ExprNode* list);
ExprNode* CasPolyContentOnly(const ExprNode* list);
// The gcd of two lists (both consumed): the subresultant remainder sequence on
// primitive parts, scaled by the gcd of the contents.
ExprNode* CasPolySubresultantGcd(ExprNode* a, ExprNode* b);

// --- Expressions ---

// a / b for expressions known to divide exactly (both consumed).
ExprNode* CasExactDivide(ExprNode* a, ExprNode* b);
// The gcd of two expanded expressions (both consumed).
ExprNode* CasExprGcd(ExprNode* a, ExprNode* b);
// The structural gcd: products factor by factor and powers base by base
// before anything is expanded; *a and *b become their cofactors. An
// expansion error leaves the error in *a, 1 in *b and returns 0.
ExprNode* CasGcdCofactors(ExprNode** a, ExprNode** b);
// The gcd entry of the polynomial code and of the commands (both consumed).
ExprNode* CasPolyGcd(ExprNode* a, ExprNode* b);
ExprNode* CasGcdGuarded(ExprNode* a, ExprNode* b);
// The handlers of gcd (op 59) and lcm (op 167).
ExprNode* CasGcd(ExprNode* node);
ExprNode* CasLcm(ExprNode* node);
// *a and *b replaced by their cofactors after wrapping, the gcd stripped and
// returned. The InPlace form drops the gcd, sends an error in *a or *b to *a
// with 1 in *b, and turns decimals into fractions.
ExprNode* CasCancelGcd(ExprNode** a, ExprNode** b);
void CasCancelGcdInPlace(ExprNode** a, ExprNode** b);
