// Rewriting passes that the calculus code applies to whole trees before a
// limit or a series: powers brought to a form where exponentials of one
// growth meet, factorials of one base cancelled, sums of products simplified
// once more. Each pass consumes its tree and returns the rewritten one; a
// tree with nothing to rewrite comes back as it was. Every walk goes through
// the engine's depth guard.
#pragma once

struct ExprNode;

// In every product, the powers c^(k·w) with a positive constant base c (a
// tree without names, known positive), a rational k and an exponent w that
// holds a name are gathered by w into one power (c1^k1·c2^k2·…)^w; a
// numeric term of such an exponent is split off first, c^(a + w) = c^a·c^w.
// A group whose base comes to 1 drops out. Lone powers are left as written.
ExprNode* CasNormalizePowers(ExprNode* t);

// Bottom up, in every product the powers whose exponents hold a name and
// are equal or opposite are merged into one power: u^w·v^w = (u·v)^w,
// u^w·v^(-w) = (u/v)^w. Bases known negative are left apart. The merged
// powers are built unsimplified so that the simplifier does not split them
// again; the caller evaluates when it needs the value.
ExprNode* CasRewritePowers(ExprNode* t);

// Bottom up, (a·b·…)^n = a^n·b^n·…: all factors when n is an integer,
// otherwise the factors known positive are taken out, the rest stays
// together under the power (so that the principal value is kept). Built
// unsimplified.
ExprNode* CasDistributePowerProduct(ExprNode* t);

// Bottom up, a^(b + c + …) = a^b·a^c·… for a base known to be nonzero
// (a number other than 0, π, e, or a tree of known sign). Built
// unsimplified.
ExprNode* CasSplitPowerSum(ExprNode* t);

// The simplification after sums of products were built: the tree evaluated
// and expanded, then the trigonometric simplification; the result replaces
// the tree only when its expression cost is lower.
ExprNode* CasSimplifyExpanded(ExprNode* t);

// Re-evaluates the changed subtrees of *t and, in every product, takes a
// factor u + 1 into u! beside it: (u + 1)·u! = (u + 1)!, also raised to the
// same integer power on both. Answers whether anything changed.
bool CasEvalFactorialProducts(ExprNode** t);

// Bottom up, in every product the factorials of one base (arguments that
// differ by integers) are written through the one with the largest offset,
// so that their quotients cancel to polynomials: (n + 2)!/n! = (n + 1)·(n + 2).
ExprNode* CasSimplifyFactorialProducts(ExprNode* t);

// Whether a power with a non-integer exponent, found through sums, products
// and powers of e, has a base that holds variable and at point is 0, a
// negative number, an unsigned or minus infinity, or (at a finite point)
// an error. Nothing is consumed.
bool CasHasBranchPointAt(const ExprNode* e, const ExprNode* variable, const ExprNode* point);
