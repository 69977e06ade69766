// Derivative-divides on integral nodes: integrands that are a power of a
// kernel times a constant multiple of the kernel's derivative, or a kernel
// times such a multiple, for two-, three- and four-argument nodes.
#pragma once

struct ExprNode;

// 1 when a rule replaced *node (an integral node) by its result, else 0.
int CasIntegralDerivDivides(ExprNode** node);
// u^n (power) times v = k·u': k·u^(n+1)/(n+1), or k·ln(u) for n = -1. 1 when
// *node was replaced (by the result or an error node), else 0.
int CasIntegralDerivPower(ExprNode** node, const ExprNode* power, const ExprNode* v);
// u times v = s·u': s·u^2/2. The same answers.
int CasIntegralDerivTimesSelf(ExprNode** node, const ExprNode* u, const ExprNode* v);
