// Numeric definite integration of an integral node with a tolerance: the
// constant factors split off, a divergent c/ln(u) answered at once, the
// interval cut where the integrand jumps, each piece handed to the numeric
// routine behind the engine's hook table.
#pragma once

struct ExprNode;

// The value of the five-argument integral node (consumed when a value or an
// error node is returned), or the node itself (unevaluated).
ExprNode* CasNumIntegral(ExprNode* node);
// The same for one interval without cutting it.
ExprNode* CasNumIntegralPiece(ExprNode* node);
// The interior points of the four-argument node where the integrand jumps
// (a list, null, or the solver's error node); *deltaInside is 1, and the
// answer null, when a delta spike lies strictly inside the interval.
ExprNode* CasNumIntBreakPoints(const ExprNode* node, int* deltaInside);
