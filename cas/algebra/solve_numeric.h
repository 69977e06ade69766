// Numeric solving of one equation for the solve command.
#pragma once

struct ExprNode;

// The numeric form solve(e, x, start, low, high) (node consumed) through the
// iterative equation solver: a list of roots x = r (empty when the solver
// finds none between the bounds), or an error node: 43 for a start value or
// bound that is no number, 27 while an application calls the engine. A
// success sets the numeric notice.
ExprNode* CasSolveNumeric(ExprNode* node);
// The retry on an equation the symbolic solver left: the same contract.
ExprNode* CasSolveNumericFallback(ExprNode* node);
// A finance solve form somewhere in t (the equation solver then also scans
// integers).
bool CasIsFinanceSolveForm(const ExprNode* t);
// A variable name or an arbitrary constant in t; an integral is judged by its
// integrand with its own variable replaced by 0.
bool CasHasOtherSymbols(const ExprNode* t);
// CasHasOtherSymbols of e with x replaced by 0.
bool CasDependsOnOtherSymbols(const ExprNode* e, const ExprNode* x);
