// Partial fractions of a rational expression in one variable: a polynomial
// part plus proper fractions over the factors of the denominator.
#pragma once

struct ExprNode;

// e decomposed into partial fractions in v (e consumed, v borrowed). e comes
// back as it is when it is a leaf, does not hold v through sums, products and
// powers, or holds an absolute value. Decimal and complex constants are
// wrapped meanwhile; sums are decomposed term by term, products and powers
// over their common denominator.
ExprNode* CasPartialFractions(ExprNode* e, const ExprNode* v);

// The cases of CasPartialFractions by the op of the (wrapped) expression.
ExprNode* CasPartialFractionsSum(ExprNode* sum, const ExprNode* v);
ExprNode* CasPartialFractionsProduct(ExprNode* e, const ExprNode* v);
ExprNode* CasPartialFractionsPower(ExprNode* e, const ExprNode* v);

// num/den in v (both consumed, den expanded): the polynomial quotient, then
// the remainder over den split by coprime factors (extended gcd) and repeated
// factors peeled power by power; the evaluated sum.
ExprNode* CasPartialFractionsCore(ExprNode* num, ExprNode* den, const ExprNode* v);
// The same with den evaluated and expanded first.
ExprNode* CasPartialFractionsExpanded(ExprNode* num, ExprNode* den, const ExprNode* v);
// num divided by den once: a non-zero quotient and the proper remainder over
// den (cancelled) prepended to the sum node (all consumed but v); the sum.
ExprNode* CasPartialFractionsPolyPart(ExprNode* sum, ExprNode* num, ExprNode* den, const ExprNode* v);

// The factors of a factored denominator (consumed) that hold v through sums,
// products and powers, as a product node; the others multiply *constant. A
// constant that then holds v joins the product and *constant becomes 1.
ExprNode* CasSplitFactorsByVariable(ExprNode* factored, ExprNode** constant, const ExprNode* v);
// One factor (consumed): itself as a product of one when it holds v, else it
// multiplies *constant and the empty product is returned.
ExprNode* CasSplitFactorByVariable(ExprNode* factor, ExprNode** constant, const ExprNode* v);
// t equals v or holds it through sums, products and powers.
bool CasHasVariableFactor(const ExprNode* v, const ExprNode* t);
// b^n (consumed) as b^(n−1); a power whose exponent is no integer leaf comes back as it is.
ExprNode* CasDecrementExponent(ExprNode* power);
