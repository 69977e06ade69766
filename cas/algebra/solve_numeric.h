// Numeric solving of one equation for the solve command.
#pragma once

struct ExprNode;

// The numeric form solve(e, x, start, low, high) (node consumed): a list of
// roots x = r, or an error node. Until the numeric solvers are reached from
// here every request answers 27 "Can't Solve!".
ExprNode* CasSolveNumeric(ExprNode* node);
// The retry on an equation the symbolic solver left: the same contract.
ExprNode* CasSolveNumericFallback(ExprNode* node);
