// Exact matrix services of the arithmetic and the matrix functions: the
// determinant, the inverse, the scalar identity, the diagonal and the
// eigenvalue and eigenvector entries. Matrices are op-129 nodes of op-129 rows.
#pragma once

struct ExprNode;

// The n×n matrix with copies of scalar (consumed) on the diagonal, integer 0 elsewhere.
ExprNode* CasScalarIdentity(ExprNode* scalar, int n);
// The determinant of a square matrix (consumed), by fraction-free elimination;
// a matrix that is not square gives error node 9.
ExprNode* CasDeterminant(ExprNode* matrix);
// The inverse of a square matrix (consumed) by exact elimination; Undefined
// (op 85) when it is singular; error node 9 when it is not square.
ExprNode* CasInverseMatrix(ExprNode* matrix);
// The diagonal of a matrix (consumed) as a list (the handler of diag, op 147,
// reads its argument directly).
ExprNode* CasDiagonalList(ExprNode* matrix);
ExprNode* CasDiag(ExprNode* node);
// The eigenvalues of a matrix as a list: not computed yet, so the node stays
// (the diagonalisation then reports Undefined).
ExprNode* CasEigVl(ExprNode* node);
// The matrix whose columns are eigenvectors for the eigenvalues in order
// (both consumed): not computed yet, Undefined (op 85).
ExprNode* CasEigenvectors(ExprNode* matrix, ExprNode* eigenvalues, int flag);
