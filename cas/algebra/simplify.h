// Simplify.
#pragma once

struct ExprNode;

// The simplified tree (consumed). Until simplification lands the tree is kept.
ExprNode* CasSimplifyCore(ExprNode* t);
