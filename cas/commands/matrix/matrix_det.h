// The determinant and the inverse: the det command, the determinant by size
// (explicit formulas to 3 by 3, cofactors to 5 by 5, fraction-free
// elimination beyond), and the inverse by cofactors or, for matrices of
// numbers, by Gauss-Jordan elimination. Exact entries stay exact.
#pragma once

struct ExprNode;

// det(M), op 130: 43 for anything but a matrix without list or matrix
// entries, 9 for a matrix that is not square.
ExprNode* CasDet(ExprNode* node);
// The determinant of a square matrix (consumed) as a tree; it never fails:
// symbolic entries give an expression. A matrix that is not square gives error node 9.
ExprNode* CasDeterminant(ExprNode* matrix);
// Fraction-free (Bareiss) elimination of the r by c matrix m (consumed) over
// its first c-1 columns: every entry below a pivot row becomes a minor of m,
// divided exactly by the previous pivot. *sign gets -1 after an odd number of
// row exchanges. With stop set, a column without a pivot (near zero by the
// tolerance kind) sets *singular and returns at once; without it, columns are
// exchanged to find one and put back in their order at the end.
ExprNode* CasBareissEliminate(ExprNode* m, int r, int c, int* singular, int* sign, int kind, bool stop);
// The inverse of a square matrix (consumed); the Undefined node (op 85) when
// it is singular or its determinant is an error or holds infinity; error node
// 9 when it is not square.
ExprNode* CasInverseMatrix(ExprNode* matrix);
// Inverts the n by n matrix m in place by Gauss-Jordan elimination with the
// largest absolute value as pivot (ties to the upper row) and returns the
// determinant (a new tree): the product of the pivots with the sign of the
// row exchanges; zero, with m left part-way, when m is singular.
ExprNode* CasGaussJordanInverse(ExprNode* m, int n);
