// Numeric logarithm and exponential of number leaves, complex ones included.
#pragma once

struct ExprNode;

// ln z and e^z of a number leaf (consumed); null when not computed.
ExprNode* CasLnNumber(ExprNode* z);
ExprNode* CasExpNumber(ExprNode* z);
