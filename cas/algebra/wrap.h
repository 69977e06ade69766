// Wrapping and stripping: the parts of an expression that are not polynomial
// in its kernels go inside wrapper nodes (op 89, one argument), which behave
// as opaque variables through a gcd or a factorisation, and come out again.
#pragma once

struct ExprNode;

// Sums and products mapped argument by argument; decimals, complex numbers
// and wrappers wrapped; a power with an integer exponent wrapped whole when
// the exponent is negative or above 32767, else its base wrapped; a power of
// a known positive base to k·r (k an integer factor of the exponent) becomes
// wrap(b^r)^k (wrap(b^(−r))^(−k) for k < 0); any other power wrapped whole;
// everything else unchanged (t consumed).
ExprNode* CasWrapForGcd(ExprNode* t);
// CasWrapForGcd, and a power to a fraction n/d above 1 keeps its integer part
// polynomial: wrap(b^((n mod d)/d)) · b^(n div d) (t consumed).
ExprNode* CasWrapForFactor(ExprNode* t);
// Decimals, complex numbers and wrappers wrapped; sums and products mapped; a
// power with an integer exponent leaf has its base processed (the Shallow
// form enters every power's base) (t consumed).
ExprNode* CasWrapNumbers(ExprNode* t);
ExprNode* CasWrapNumbersShallow(ExprNode* t);
// Every wrapper replaced by its argument, marked changed (t consumed); the
// Deep forms also strip wrappers inside an unwrapped argument. The Reeval
// forms then evaluate the changed paths again.
ExprNode* CasStripWrapperNodes(ExprNode* t);
ExprNode* CasStripAndReeval(ExprNode* t);
ExprNode* CasStripWrapperNodesDeep(ExprNode* t);
ExprNode* CasStripDeepAndReeval(ExprNode* t);
