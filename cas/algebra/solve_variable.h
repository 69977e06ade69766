// Solving one expression = 0 for one variable: the entry that the solve
// command, simplify's abs removal, the calculus commands and the command
// library call directly.
#pragma once

struct ExprNode;

// Solves expression = 0 for variable (a name, or an arbitrary-constant node
// whose constants are then left unnumbered). Consumes the expression, not the
// variable. Returns a list of solutions — equations variable = value,
// unsolved equations p = 0, relations from condition handling; {x = x} when
// every value solves it — or an error node (201 for an infinity).
ExprNode* CasSolveForVariable(ExprNode* expression, const ExprNode* variable);
