// Numeric definite integration of an integral node with a tolerance.
#pragma once

struct ExprNode;

// The value of the five-argument integral node (consumed when a value is
// returned), an error node, or the node itself (unevaluated).
ExprNode* CasNumIntegral(ExprNode* node);
