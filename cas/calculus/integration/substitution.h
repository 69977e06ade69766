// Change of variable in integrals, the half-angle substitution, and the
// small tests and rewritings of trigonometric integrands that the
// integrator's retries use.
#pragma once

struct ExprNode;

// The integrated part of f (consumed) after a change of variable named by
// the level character ('0' to '8'); the rest through *leftover.
ExprNode* CasIntegrateBySubstitution(ExprNode* f, const ExprNode* x, char level, ExprNode** leftover);
// The half-angle kernel tan(u/2) or tanh(u/2) with *f rewritten in it, or
// null with *f unchanged.
ExprNode* CasFindSubstitution(ExprNode** f, const ExprNode* x, int mode);

// The pieces of the change of variable. Failure is a null answer.
// The candidate kernels of f merged into the list kernels (sorted, without
// repetition): the powers and elementary functions that hold x, looked for
// through sums, products and the bases of integer powers; with sin(u) also
// cos(u) and the reverse, for u = x also the cube and the reciprocal.
void CasCollectSubstKernels(const ExprNode* f, const ExprNode* x, ExprNode* kernels);
// Complex mode: b^g for the gcd g of the exponents of two power kernels of one
// base, put in front of the list (consumed and returned).
ExprNode* CasAddCommonRootKernels(ExprNode* kernels);
// The list [kernel used, new integrand in t] of the first kernel that
// carries f (borrowed), or null (kernels consumed).
ExprNode* CasTryKernels(ExprNode* kernels, const ExprNode* f, const ExprNode* x, const ExprNode* t);
// f (consumed) divided by g' and written in t, or null; *used is set when
// another kernel than g did it (x^(d/2) for a root of a binomial of degree d).
ExprNode* CasChangeVariable(ExprNode* f, const ExprNode* g, const ExprNode* x, const ExprNode* t, ExprNode** used);
// g replaced by r in *p (changed in place or replaced): 1 when anything was.
// *inverted (when given) is set when x itself became a form that inverts g
// only on part of the line.
int CasSubstituteKernel(const ExprNode* x, const ExprNode* g, const ExprNode* r, ExprNode** p,
                        bool* inverted = nullptr);
// The exponent of power over that of kernel when both have one base and the
// ratio is free of x; null otherwise.
ExprNode* CasKernelPowerRatio(const ExprNode* kernel, const ExprNode* power, const ExprNode* x);
int CasIsThree(const ExprNode* e);
// 1 when u is positive wherever it is defined, judged by its parts: positive
// numbers, pi, e and abs; names flagged positive; numeric subtrees by their
// value; products of positive factors; sums of a known positive first term
// and positive others; powers of positive bases, even powers (of non-zero
// real constants, or of anything in real mode) and in real mode roots of
// even order. The numeric flags of u are brought up to date on the way.
int CasIsPositiveDeep(ExprNode* u);
// cos(u)^(2k) written as (1 + t^2)^(-k) for the kernel g = tan(u) (f consumed).
ExprNode* CasCosPowerToTan(ExprNode* f, const ExprNode* g, const ExprNode* t);
// A copy of f with the squares of a sin or cos kernel of the list (consumed)
// written through the other, when that removes the kernel; null otherwise.
ExprNode* CasPythagoreanRewrite(const ExprNode* f, ExprNode* kernels);
// 1 with *kernel = tan(v) (tanh(v)) when every circular (hyperbolic)
// function of x in f has the argument v (or 2·v when halving is allowed).
int CasFindHalfAngleKernel(const ExprNode* f, ExprNode** kernel, const ExprNode* x, int mode, bool halving);
// *holder written in t = tan(v/2) (the new integrand in x's own name): the
// kernel tan(v/2), or null with *holder unchanged.
ExprNode* CasHalfAngleSubstitute(ExprNode** holder, const ExprNode* x, int mode, bool halving);

// 1 when a sin, cos, tan, sinh, cosh or tanh node holding x, or a power whose
// exponent is no integer leaf, is reached through sums, products and the
// bases of integer powers.
int CasHasTrigKernel(const ExprNode* f, const ExprNode* x);
// 1 when f holds a power whose exponent holds x and whose base does not, or
// an ln or log node holding x.
int CasHasExpOrLogOf(const ExprNode* f, const ExprNode* x);
// 0 unless CasHasExpOrLogOf; then 1 when f holds sin or cos and no complex
// number, else 2 when it holds sinh or cosh, else 0.
int CasClassifyExpTrigMix(ExprNode** f, const ExprNode* x);
// Even powers of sin(u) and cos(u) holding x rewritten in tan(u) (f consumed
// and returned): negative ones always, positive ones once *flag is set (a
// rewriting sets it, and a node above a rewriting is processed again with it set).
ExprNode* CasRewriteEvenTrigPowers(ExprNode* f, const ExprNode* x, bool* flag);
