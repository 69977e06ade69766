// The condition operator "|": preparing an expression with its condition.
#pragma once

struct ExprNode;

// Prepares a condition-operator node before its arguments are evaluated (consumed).
ExprNode* CasWithPrepare(ExprNode* node);
