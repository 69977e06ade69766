// The commands that take derivatives: diff, arcLen, impDiff, tanLine and normal.
#pragma once

struct ExprNode;

// The worker of diff(f, x[, n[, a]]) (consumed): the n-th derivative of f in
// x, at the point a when given; also how the engine evaluates a derivative at
// a point and how the command library differentiates. Returns the
// derivative, an error node, a list or one-row matrix of results, or the node
// unchanged (an order above 100).
ExprNode* CasDiffCore(ExprNode* node);
