// Re-evaluation of built trees.
#pragma once

struct ExprNode;

// Evaluates a built tree again (consumed).
ExprNode* CasReevaluateTree(ExprNode* t);
