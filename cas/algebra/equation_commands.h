// Equation-manipulation commands, piecewise among them.
#pragma once

struct ExprNode;

// The piecewise command before its arguments are evaluated (consumed).
ExprNode* CasPiecewise(ExprNode* node);
