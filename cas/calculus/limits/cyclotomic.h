// Binomials A·x^n + B factored completely over the rationals when A and B have
// exact n-th roots: A·x^n − C^n is the product of the homogeneous cyclotomic
// polynomials Φ_d(A'·x, C) over the divisors d of n, A' the n-th root of A.
#pragma once

struct ExprNode;

// The factor list of the univariate factoriser (a list of term lists, both
// consumed, the x given is consumed too) as one product: each entry turned
// back into a sum in x, every entry after the first that is no error node
// passed through CasFactorBinomial. An empty list gives 0.
ExprNode* CasFactorBinomialTerms(ExprNode* factors, ExprNode* x);

// e (consumed) factored when it is a binomial A·x^n + B in x (borrowed), n ≥ 2,
// B ≠ 0, whose roots allow it; otherwise e unchanged. *done is 1 when it
// factored, else 0.
ExprNode* CasFactorBinomial(ExprNode* e, const ExprNode* x, int* done);

// X^n − Y^n as the product of Φ_d(X, Y) over the divisors d of n (X − Y for
// n = 1); X and Y consumed. n from 1 to 32767.
ExprNode* CasCyclotomicFactors(int n, ExprNode* X, ExprNode* Y);

// The homogeneous cyclotomic polynomial Φ_n(X, Y) = Y^φ(n)·Φ_n(X/Y), simplified
// (X and Y borrowed). n from 1 to 32767; degrees of the intermediate products
// above 32767 raise Insufficient Memory.
ExprNode* CasCyclotomic(int n, const ExprNode* X, const ExprNode* Y);

// A collected polynomial P in X (a term list, consumed) of degree D made
// homogeneous of degree h·D: every exponent e becomes h·e and every
// coefficient but the leading one is multiplied by Y^(h·(D − e)) (Y borrowed).
ExprNode* CasScaleCyclotomic(ExprNode* collected, const ExprNode* Y, int h);

// The term list P (consumed) times X^k − 1: P shifted by k minus P.
ExprNode* CasAddToExponents(ExprNode* collected, int k);

// The k-th root of v (consumed), k ≥ 1. *flag 1: the root is exact and
// returned. *flag d > 1: only a root of order d is exact, v = b^(k/d)·…: the
// base b is returned, so that v^(1/k) = b^(d/k) with k/d ≥ 2. *flag 0: no
// exact root; the error node 155 is returned. Integers, products whose
// factors all have exact roots, and powers whose exponent divided by k is an
// integer or 1/m with m dividing k are read; a negative integer has a root of
// odd order only.
ExprNode* CasExactRoot(ExprNode* v, int k, int* flag);
