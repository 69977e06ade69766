// Passes of simplify shared between its files.
#pragma once

struct ExprNode;

// Bottom-up: powers of sums to fractions have their denominators taken out
// of the root and their square and odd roots denested (consumed).
ExprNode* CasRadicalPass(ExprNode* t);
// The solver's answer to relation (consumed) solved for v; the abs removal of
// simplify asks it whether u >= 0 or u <= 0 holds for every v.
ExprNode* CasSimplifyAbsSolve(ExprNode* relation, const ExprNode* v);

// The solver that abs removal asks; tests put a double in its place (null
// puts the solver back).
using CasAbsSolveFn = ExprNode* (*)(ExprNode* relation, const ExprNode* v);
void CasSetAbsSolver(CasAbsSolveFn fn);
