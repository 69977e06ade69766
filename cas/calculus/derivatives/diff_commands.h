// The commands that take derivatives: diff, arcLen, impDiff, tanLine and normal.
#pragma once

struct ExprNode;

// The worker of diff(f, x[, n[, a]]) (consumed): the n-th derivative of f in
// x, at the point a when given; also how the engine evaluates a derivative at
// a point and how the command library differentiates. Returns the
// derivative, an error node, a list or one-row matrix of results, or the node
// unchanged (an order above 100).
ExprNode* CasDiffCore(ExprNode* node);
// The handler of diff (op 34): CasDiffCore, then 27 when the symbolic block
// is set and a derivative is left unevaluated.
ExprNode* CasDiff(ExprNode* node);
// The n-th derivative of the node's first argument in its second (the node
// consumed), at point (borrowed) when not null. A node carrying the evaluated
// flag comes back unchanged.
ExprNode* CasDiffAtOrder(ExprNode* node, const ExprNode* point, int n);
// The handlers of arcLen (op 38), impDiff (op 244), tanLine (op 67) and normal (op 196).
ExprNode* CasArcLen(ExprNode* node);
ExprNode* CasImpDiff(ExprNode* node);
ExprNode* CasTanLine(ExprNode* node);
ExprNode* CasNormal(ExprNode* node);
// f(a) + f'(a)·(x − a) and f(a) − (x − a)/f'(a) as expressions in x (all three consumed).
ExprNode* CasTangentLine(ExprNode* f, ExprNode* x, ExprNode* a);
ExprNode* CasNormalLine(ExprNode* f, ExprNode* x, ExprNode* a);
