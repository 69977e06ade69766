// Systems of two first-order equations dSolve({E1, E2}, x, {y, z}[, four conditions]).
#pragma once

struct ExprNode;

// The handler's system branch (node consumed, its list checks done): the
// list {y = H, z = K}, the equation list unsolved, or an error node.
ExprNode* CasDSolveSystem(ExprNode* node);
// e1, e2 (borrowed expressions of the equations): the solution list, or null
// when unsolved; *error receives an error node when isolating y' or z' fails.
ExprNode* CasDSolveSystemCore(const ExprNode* e1, const ExprNode* e2, const ExprNode* x, const ExprNode* y,
                              const ExprNode* z, ExprNode** error);
