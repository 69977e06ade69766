// Numerator and denominator of an expression read off its structure: the
// split that the solver, combine, limits, the integrator and the transforms
// share, with its companions for products, powers and sums.
#pragma once

struct ExprNode;

// The split of e (consumed) into *num and *den (owned by the caller),
// without expanding, factoring or evaluating e: fractions by their parts,
// complex numbers over the least common multiple of their parts'
// denominators, products factor by factor, powers with a negative-looking
// exponent into the denominator (odd powers of abs rewritten first). A null
// e gives a null numerator and the denominator 1.
void CasSplitNumDen(ExprNode* e, ExprNode** num, ExprNode** den);
// Whether an exponent reads as negative: real numbers by value, complex
// numbers by the real part (the imaginary part when that is 0), products by
// their first factor, sums by their last term; anything else not (borrowed).
bool CasExponentLooksNegative(const ExprNode* t);
// Appends factor to the product being built: null is ignored, and the integer
// 1 is dropped once the product holds two or more factors.
void CasAppendNumDenFactor(ExprNode* factor, ExprNode* product);
// CasSplitNumDen, then with CasCombineFlag on and a denominator other than 1
// the common factors of both halves cancelled (CasCancelGcdInPlace).
void CasSplitProductNumDen(ExprNode* e, ExprNode** num, ExprNode** den);
// CasSplitProductNumDen, then numerator · denominator^(−1) (consumed).
ExprNode* CasProductOverDenominator(ExprNode* product);
// u^k for a positive integer k: the deep split of u, the power of its
// numerator evaluated again over the denominator to the k.
void CasSplitPowerNumDen(ExprNode* power, ExprNode** num, ExprNode** den);
// By kind: sums through the common denominator, products through
// CasSplitProductNumDen, powers with a positive integer exponent through
// CasSplitPowerNumDen, anything else CasSplitNumDen; null gives 0 over 1.
void CasSplitNumDenDeep(ExprNode* e, ExprNode** num, ExprNode** den);
