// Pieces the number arithmetic and its power rules share; not for other callers.
#pragma once

struct ExprNode;

// The complex number of two parts (consumed): an error part is the result,
// a zero imaginary part gives the real part.
ExprNode* CasComplexResult(ExprNode* re, ExprNode* im);
// A number leaf as the arithmetic expects it: fractions reduced with a
// positive denominator, complex numbers with a zero imaginary part real.
ExprNode* CasCanonicalNumber(ExprNode* n);
// Checks and canonicalises two operands: -1 when *result holds the answer
// (an error, merged), 1 when both are number leaves, 0 when one is not.
int CasPrepareOperands(ExprNode** a, ExprNode** b, ExprNode** result);
