// Integer term lists modulo m: reduction, scaling, products, division with
// remainder, monic gcd, derivative and extended Euclid, and the tests that
// tell a prime good for the modular factoring.
#pragma once

struct BigInt;
struct ExprNode;

// Lists and moduli are consumed unless marked "not consumed"; results are new
// lists. m is a positive modulus; the divisions, gcds and inverses assume a
// prime that does not divide the leading coefficients they invert. Every
// degree is read as a 16-bit value first (4 above 32767).

// Each coefficient reduced into [0, m), zero residues dropped.
ExprNode* CasPolyReduceMod(ExprNode* list, BigInt* m);
// Each coefficient reduced into the symmetric range (CasModSymmetric), zero
// residues dropped.
ExprNode* CasPolyReduceSymmetric(ExprNode* list, BigInt* m);
// Every coefficient times c, reduced into [0, m).
ExprNode* CasPolyScaleMod(ExprNode* list, BigInt* c, BigInt* m);
// The product with reduced coefficients; an empty operand gives the empty list.
ExprNode* CasPolyMulMod(ExprNode* a, ExprNode* b, BigInt* m);
// The list times the inverse of its leading coefficient; *inverse (when not
// null) gets that inverse. The empty list stays empty (inverse 0).
ExprNode* CasPolyMakeMonicMod(ExprNode* list, BigInt* m, BigInt** inverse = nullptr);
// Quotient Q and *remainder R with a ≡ Q·b + R modulo m and deg R < deg b;
// b must not be empty.
ExprNode* CasPolyDivModP(ExprNode* a, ExprNode* b, BigInt* m, ExprNode** remainder);
// The monic gcd; {{0, 1}} as soon as a nonzero constant remainder comes up.
ExprNode* CasPolyGcdModP(ExprNode* a, ExprNode* b, BigInt* m);
// The derivative modulo m.
ExprNode* CasPolyDerivativeModP(ExprNode* list, BigInt* m);
// The monic gcd G with *s·a + *t·b ≡ G modulo m.
ExprNode* CasPolyExtGcdModP(ExprNode* a, ExprNode* b, BigInt* m, ExprNode** s, ExprNode** t);
// a − b·c reduced modulo m.
ExprNode* CasPolySubProductMod(ExprNode* a, ExprNode* b, ExprNode* c, BigInt* m);
// f (reduced modulo p, not consumed) is not square-free modulo p.
bool CasPolyHasRepeatedFactorModP(const ExprNode* f, const BigInt* p);
// f times c·lc(f)^(−1) modulo p in symmetric residues, so that its leading
// coefficient becomes c modulo p.
ExprNode* CasPolyScaleLeadToMod(ExprNode* f, BigInt* c, BigInt* p);
// p divides the leading coefficient of f, or f is not square-free modulo p
// (f not consumed).
bool CasIsBadPrime(const ExprNode* f, int p);
