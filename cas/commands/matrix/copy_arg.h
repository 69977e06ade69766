// A copy of one argument of a node.
#pragma once

struct ExprNode;

// A copy of argument n (0-based) of node; a copy of node itself when n is
// out of range. Null for a null node.
ExprNode* CasCopyArg(const ExprNode* node, int n);
