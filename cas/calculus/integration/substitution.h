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
