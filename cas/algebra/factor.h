// Factoring over the rationals: integers into held prime powers, rational
// expressions numerator and denominator apart, polynomials by contents, a
// square-free decomposition and the irreducible factors of each square-free
// part; and the cheaper square-free forms the simplifier and solver call.
#pragma once

#include <cstdint>
#include <vector>

struct BigInt;
struct ExprNode;

// The handler of factor (op 62).
ExprNode* CasFactor(ExprNode* node, int flag);
// The handler of factorOut (op 201): e as d·(e/d), kept as is.
ExprNode* CasFactorOut(ExprNode* node);

// Numerator and denominator of e (consumed) factored apart.
ExprNode* CasFactorQuotient(ExprNode* e, int flag);
// A non-integer expression (consumed) factored: decimals through fractions.
ExprNode* CasFactorExpr(ExprNode* e);
// The driver for one expression without denominators (consumed).
ExprNode* CasFactorCore(ExprNode* e);
// In a sum (consumed), a power whose exponent exceeds that of another power
// of the same base by a positive integer k becomes that power times base^k,
// so that e^(x+2) + e^x shows the common factor e^x.
ExprNode* CasMergeShiftedPowers(ExprNode* e);
// n (not consumed) as a held product of held prime powers; −1 times that for
// a negative n, 0 for 0. flag 0 searches the small-prime table only.
ExprNode* CasFactorInteger(const BigInt* n, int flag);

// *content gets the content of e (consumed) over its variables, least degree
// first; the primitive part is returned. With expanded set, e is taken as
// already expanded.
ExprNode* CasContentByVars(ExprNode* e, ExprNode** content, bool expanded);
// The square-free decomposition of e (consumed) in its least-degree variable.
ExprNode* CasSquareFreeExpr(ExprNode* e);
// The square-free decomposition of the polynomial f (consumed) in x
// (borrowed): a product of powers of pairwise coprime square-free parts.
ExprNode* CasSquareFree(ExprNode* f, const ExprNode* x);
// Whether f (borrowed) has no repeated factor in x (borrowed).
bool CasIsSquareFree(const ExprNode* f, const ExprNode* x);
// A homogeneous sum in two names q, p (f borrowed) factored with p set to 1
// and the factors made homogeneous again; null when no pair of names makes f
// homogeneous.
ExprNode* CasFactorHomogeneous(const ExprNode* f);
// Every square-free part of a product of powers (consumed) split into its
// irreducible factors.
ExprNode* CasFactorEachFactor(ExprNode* e);
ExprNode* CasFactorSquareFreePart(ExprNode* sum);
// The irreducible factors over the integers of f (consumed), primitive and
// square-free in the name x (borrowed); f comes back whole when a coefficient
// holds a parameter or an exponent is not a non-negative integer.
ExprNode* CasFactorUnivariate(ExprNode* f, const ExprNode* x);

// The coefficients of t by degree when t is a sum of terms c, c·x and c·x^n in one name
// x (n ≥ 2 below 64, every c an integer of 31 bits), and x in *name when asked; false for
// anything else.
bool CasSmallIntPolynomial(const ExprNode* t, std::vector<int64_t>* coefficients, const ExprNode** name = nullptr);
// Whether those coefficients came one from a term of t, no two terms of one degree (none
// cancelled or merged): t is the sum they stand for as the evaluator writes it.
bool CasDistinctDegrees(const ExprNode* t, const std::vector<int64_t>& coefficients);
// Whether the integer polynomial with these coefficients (by degree) has a positive lead,
// no common divisor and no repeated factor: written as a sum in one name, its own
// square-free form.
bool CasPrimitiveSquareFree(const std::vector<int64_t>& k);
// e (consumed) with contents taken out and repeated factors gathered into
// powers, without splitting into irreducible factors.
ExprNode* CasSquareFreeForm(ExprNode* e);
// CasSquareFreeForm of numerator and denominator apart (e consumed).
ExprNode* CasSquareFreeQuotient(ExprNode* e);
