// Expansion: distributing products over sums.
#pragma once

struct ExprNode;

// factor · t distributed over the terms of t (both consumed).
ExprNode* CasDistributeProduct(ExprNode* factor, ExprNode* t);

// Expansion of a tree (consumed): with the evaluation first, or of a tree
// already evaluated. Until expansion lands the tree comes back as it is.
ExprNode* CasEvalAndExpand(ExprNode* t);
ExprNode* CasExpandTree(ExprNode* t);
