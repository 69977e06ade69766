// Solving inequalities for one variable.
#pragma once

struct ExprNode;

// The solutions of relation (an inequality, consumed) for x (borrowed): a list
// of intervals, or an error node. Until inequalities are solved the relation
// comes back as it stands, which callers read as "not solved".
ExprNode* CasSolveInequality(ExprNode* relation, const ExprNode* x);
