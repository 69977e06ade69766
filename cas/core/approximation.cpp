// Approximation. Until the conversion lands a decimal stays a decimal.
#include "cas/core/approximation.h"

ExprNode* CasDecimalToFraction(ExprNode* leaf) { return leaf; }
