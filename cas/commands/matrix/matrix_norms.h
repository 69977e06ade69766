// Matrix norms and the variance and standard deviation of lists.
#pragma once

struct ExprNode;

ExprNode* CasNorm(ExprNode* node);      // op 156: the Frobenius norm
ExprNode* CasColNorm(ExprNode* node);   // op 157: the largest column sum of absolute values
ExprNode* CasRowNorm(ExprNode* node);   // op 158: the largest row sum of absolute values
ExprNode* CasVariance(ExprNode* node);  // op 154: variance(L[, 1])
ExprNode* CasStdDev(ExprNode* node);    // op 153: stdDev(L[, 1])

// The square root of the sum of |e|^2 over the entries of a matrix or row
// node (consumed); error node 43 for any other node.
ExprNode* CasFrobeniusNorm(ExprNode* m);
