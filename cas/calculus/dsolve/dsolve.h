// The dSolve command (op 96): ordinary differential equations of order one to
// three in one unknown function, and systems of two first-order equations,
// with or without initial or boundary conditions.
#pragma once

struct ExprNode;

// The evaluator's handler (node consumed): a list of solution equations, the
// unsolved form of the equation, or an error node.
ExprNode* CasDSolve(ExprNode* node);
// The condition arguments of the node (consumed) rewritten into pairs
// (y = b, x = a) by the number of arguments and the order; the node or an
// error node.
ExprNode* CasDSolveNormaliseArgs(ExprNode* node, int order);
// The order of an equation: 3 with y''', else 2 with y'', else 1.
int CasDSolveOrder(const ExprNode* e);
