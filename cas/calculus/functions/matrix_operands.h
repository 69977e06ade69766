// Matrix operands of functions and arithmetic: scalar times matrix, sums and
// products of matrices, integer powers of square matrices, and non-integer
// powers, scalar-to-matrix powers and one-argument functions of square
// matrices by diagonalisation, f(M) = P·diag(f(λ))·P⁻¹.
#pragma once

struct ExprNode;

// f(M) of a function node whose argument is a matrix (consumed): 43 for no
// rows, 9 for a matrix that is not square, 16 for one that is not a constant
// expression or holds a special function, 201 when it cannot be diagonalised.
ExprNode* CasMatrixFunction(ExprNode* node);
// An n-ary sum, product or power with matrix arguments (consumed), folded
// pairwise through CasMatrixArith, the matrices in their order; no arguments give 16.
ExprNode* CasThreadOverMatrices(ExprNode* node, int containerOp);
// A op B with at least one matrix operand (consumed). Two matrices under an
// operator other than +, · and ^ act entry by entry (9 when their sizes differ).
ExprNode* CasMatrixArith(ExprNode* node, int containerOp);
// A square matrix whose entries off the diagonal are all zero.
bool CasIsDiagonalMatrix(const ExprNode* t);
// Not a matrix, or a matrix whose determinant is zero.
bool CasIsSingularMatrix(const ExprNode* t);
// A copy of the tree (the op is not used).
ExprNode* CasCopyOperand(const ExprNode* t, int op);
