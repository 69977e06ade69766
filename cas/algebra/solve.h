// The solve command's entry for the commands that ask it about one relation.
#pragma once

struct ExprNode;

// solve(relation, v) (relation consumed, v not). Until the solver lands a
// relation is answered with the one-element list holding it (what the solver
// answers for a relation it cannot improve), anything else with 27 "Can't Solve!".
ExprNode* CasSolveCommand(ExprNode* relation, const ExprNode* v);
