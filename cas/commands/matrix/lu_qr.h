// LU and QR: exact factorisations stored in two variables named by the user;
// the commands return "done". LU is Doolittle's scheme after the echelon
// forms' row order; QR is the modified Gram-Schmidt process with complex
// conjugates, Q completed to a square orthonormal matrix.
#pragma once

struct ExprNode;

// Handlers of LU (op 162) and QR (op 163): M, name for the first factor, name
// for the second. 43 for names that are not names or a matrix with list
// entries, 46 when a name occurs in M, 9 (LU) for a matrix that is not
// square, 16 for infinity, Undefined or an error in M; nothing is stored
// unless the factorisation succeeded, and a failing second store keeps the first.
ExprNode* CasLU(ExprNode* node);
ExprNode* CasQR(ExprNode* node);

// U of the row-ordered square matrix a (consumed), L through *l; when a zero
// pivot meets a non-zero residual, two rows of a are exchanged and the
// decomposition starts again. An error node when the restarts run out.
ExprNode* CasLUDecompose(ExprNode* a, ExprNode** l, int n);
// m (consumed) with its first column whose sum of squares is not zero moved
// to the front; *index gets that column's 0-based index, 0 when it already
// was first or there is none.
ExprNode* CasFrontNonzeroColumn(ExprNode* m, int* index, int rows, int columns);
// R of the r by c matrix a (consumed), the r by r Q through *q; an error node
// when a vanishing column cannot be completed.
ExprNode* CasGramSchmidtQR(ExprNode* a, ExprNode** q, int r, int c);
// Column k + 1 (1-based) of the r by r matrix q (consumed and returned) made a
// unit vector orthogonal to columns 1..k, which are orthonormal; error node 27
// when no unit vector completes them.
ExprNode* CasCompleteOrthonormalColumn(ExprNode* q, int k);
// Column 1 and column k + 1 of m exchanged in rows 1..rows (m consumed and returned).
ExprNode* CasSwapFirstColumn(ExprNode* m, int k, int rows);
// re(x) − i·im(x) (x consumed), and the same for every entry of a matrix.
ExprNode* CasConjugateScalar(ExprNode* x);
ExprNode* CasConjugateMatrix(ExprNode* m);
