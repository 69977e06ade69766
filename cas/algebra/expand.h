// Expansion: distributing products over sums.
#pragma once

struct ExprNode;

// factor · t distributed over the terms of t (both consumed).
ExprNode* CasDistributeProduct(ExprNode* factor, ExprNode* t);
