// Matrix operands: the node kept as it is until matrix arithmetic lands.
#include "cas/calculus/functions/matrix_operands.h"

ExprNode* CasMatrixFunction(ExprNode* node) { return node; }
ExprNode* CasThreadOverMatrices(ExprNode* node, int) { return node; }
ExprNode* CasMatrixArith(ExprNode* node, int) { return node; }
