// Sums, products and powers built with simplification.
#pragma once

struct ExprNode;

// a + b, a · b, a ^ b (operands consumed).
ExprNode* CasAdd(ExprNode* a, ExprNode* b);
ExprNode* CasMul(ExprNode* a, ExprNode* b);
ExprNode* CasPow(ExprNode* base, ExprNode* exponent);
// Simplifies a product node in place of it.
ExprNode* CasSimplifyProduct(ExprNode* product);
