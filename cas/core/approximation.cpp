// Approximation. Until it lands a tree keeps its form and a decimal stays a decimal.
#include "cas/core/approximation.h"

ExprNode* CasDecimalToFraction(ExprNode* leaf) { return leaf; }
ExprNode* CasApprox(ExprNode* t) { return t; }
ExprNode* CasPrepareDecimalInput(ExprNode* t) { return t; }
