// Expression cost, the choice of the cheaper of two forms, and the
// rewriting of factorials of one base in a product.
#pragma once

struct ExprNode;
struct ExprCell;

// How complicated t looks: a leaf 1, any other node 1 plus its arguments,
// with -x, (-1)^n, i, pi and e made cheap. A missing tree costs 0.
int CasExprCost(const ExprNode* t);

// rewrite applied to a copy of t; the result replaces t (and *best takes its
// cost) when it costs less than *best and is no error node. The loser is
// freed.
ExprNode* CasPickSimpler(ExprNode* t, ExprNode* (*rewrite)(ExprNode*), int* best);
// The same with the rational normalisation as the rewriting: below cost 100
// numerator and denominator expanded and divided again, then rational
// factoring.
ExprNode* CasPickSimplerRational(ExprNode* t, int* best);

// The product that replaces every factorial of base in a product, from its
// offset pairs [k, e] (a list of two-element lists, the largest offset last).
// Both are consumed.
ExprNode* CasFactorialProductRewrite(ExprNode* base, ExprNode* pairs);
// f (or the base of f raised to a small integer) is (base)! or (k + base)!
// for an integer k.
bool CasIsFactorialOf(const ExprNode* f, const ExprNode* base);
// f (or the base of a small integer power) is a factorial whose argument
// minus base is an integer.
bool CasIsFactorialOffset(const ExprNode* f, const ExprNode* base);
// The offset pair of the factor held by cell (matched by CasIsFactorialOf);
// the factor in the product becomes 1.
ExprNode* CasFactorialOffsetPair(ExprCell* cell);
// The offset pair [argument - base, m] of the factor held by cell (matched
// by CasIsFactorialOffset); the factor becomes 1.
ExprNode* CasFactorialOffsetPair2(ExprCell* cell, const ExprNode* base);
