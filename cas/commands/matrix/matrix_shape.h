// Commands that build, measure and reshape matrices: the matrix literal, dim,
// rowDim, colDim, ident, fill, augment, diag, subMat, trn, matToList and
// listToMat. Each takes its node and returns the result or an error node.
#pragma once

struct ExprNode;

ExprNode* CasMatrixLiteral(ExprNode* node);  // op 129
ExprNode* CasDim(ExprNode* node);            // op 132
ExprNode* CasRowDim(ExprNode* node);         // op 142
ExprNode* CasColDim(ExprNode* node);         // op 141
ExprNode* CasIdent(ExprNode* node);          // op 134
ExprNode* CasFill(ExprNode* node);           // op 135
ExprNode* CasAugment(ExprNode* node);        // op 133
ExprNode* CasDiag(ExprNode* node);           // op 147: the diagonal as a 1 by n matrix
ExprNode* CasSubMat(ExprNode* node);         // op 155
ExprNode* CasTrn(ExprNode* node);            // op 131
ExprNode* CasMatToList(ExprNode* node);      // op 136
ExprNode* CasListToMat(ExprNode* node);      // op 137

// The diagonal of a square matrix (consumed) as a list, for the matrix functions.
ExprNode* CasDiagonalList(ExprNode* matrix);
