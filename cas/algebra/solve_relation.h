// One relation solved for one variable, and the integer constant that marks
// a periodic solution: the services the calculus code asks of the solver.
#pragma once

struct ExprNode;

// The integer constant (op 98, constn) of t that comes first in tree order
// when there are several; null when t holds none. The node stays in t.
const ExprNode* CasFindIntegerConstant(const ExprNode* t);

// An equation or inequality (consumed) solved for x (borrowed): the list of
// the solution conditions — equations x = c for an equation, intervals of x
// for an inequality ({x = x} when every x solves it, the empty list when
// none does); periodic solutions hold an integer constant. A relation holding
// an infinity fails with Undefined (201); the solver's own error nodes pass
// through; a relation the solver cannot solve, a not-equal and anything that
// is no binary relation come back as they are.
ExprNode* CasSolveRelation(ExprNode* relation, const ExprNode* x);
