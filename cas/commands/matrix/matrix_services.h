// The eigenvalue and eigenvector entries that the matrix functions call.
// Matrices are op-129 nodes of op-129 rows.
#pragma once

struct ExprNode;

// The eigenvalues of a matrix as a list: not computed yet, so the node stays
// (the diagonalisation then reports Undefined).
ExprNode* CasEigVl(ExprNode* node);
// The matrix whose columns are eigenvectors for the eigenvalues in order
// (both consumed): not computed yet, Undefined (op 85).
ExprNode* CasEigenvectors(ExprNode* matrix, ExprNode* eigenvalues, int flag);
