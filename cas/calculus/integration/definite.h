// Definite integration between the bounds: the antiderivative evaluated at
// the bounds and at the singular points between them.
#pragma once

struct ExprNode;

// The points between the bounds of the integral node where the
// antiderivative G (null: the integrand) is singular, as a list, or null.
ExprNode* CasInteriorSingularPoints(const ExprNode* node, const ExprNode* g);
// The definite value of the integral node from G and the abs part's value A
// (node, g and a consumed), or the node itself when a limit stays open.
ExprNode* CasDefIntEval(ExprNode* node, ExprNode* g, ExprNode* a);
// The same with the interior points (consumed).
ExprNode* CasDefIntEvalWithPoints(ExprNode* node, ExprNode* g, ExprNode* points, ExprNode* a);
