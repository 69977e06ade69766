// Derivative-divides on integral nodes: integrands that are a function of a
// kernel times the kernel's derivative.
#pragma once

struct ExprNode;

// 1 when a rule replaced *node (an integral node) by its result, else 0.
int CasIntegralDerivDivides(ExprNode** node);
