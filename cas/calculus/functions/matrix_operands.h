// Matrix operands of functions and arithmetic.
#pragma once

struct ExprNode;

// A one-argument function of a square matrix (node consumed). Until matrix
// functions land the node comes back as it is.
ExprNode* CasMatrixFunction(ExprNode* node);
// The matrix counterparts of threading a sum, product or power over its
// arguments and of mapping a two-argument command (node consumed). Until
// matrix arithmetic lands the node comes back as it is.
ExprNode* CasThreadOverMatrices(ExprNode* node, int containerOp);
ExprNode* CasMatrixArith(ExprNode* node, int containerOp);
