// Hyperbolic sine, cosine and tangent and their inverses: the handlers of
// ops 27 to 32 and their decimal evaluators. They follow the circular
// functions' frame (symmetry rules, angle reductions, quotient rewriting,
// integer-constant pinning) without exact tables beyond 0, 1, -1 and the
// infinities, and without angle units.
#pragma once

struct ExprNode;

// --- Handlers (each consumes its command node) ---

ExprNode* CasSinh(ExprNode* node);
ExprNode* CasCosh(ExprNode* node);
ExprNode* CasTanh(ExprNode* node);
ExprNode* CasArcSinh(ExprNode* node);
ExprNode* CasArcCosh(ExprNode* node);
ExprNode* CasArcTanh(ExprNode* node);

// --- Decimal leaves (consumed): the result or an error node ---

ExprNode* CasSinhDecimal(ExprNode* x);
ExprNode* CasCoshDecimal(ExprNode* x);
ExprNode* CasTanhDecimal(ExprNode* x);
ExprNode* CasArcSinhDecimal(ExprNode* x);
// Below 1 (arccosh) and above 1 in magnitude (arctanh) through the
// rectangular complex function; arctanh(±1) is ±infinity.
ExprNode* CasArcCoshDecimal(ExprNode* x);
ExprNode* CasArcTanhDecimal(ExprNode* x);
