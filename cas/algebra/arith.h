// Sums, products and powers built with simplification.
#pragma once

struct ExprNode;

// a + b, a - b, a · b, a / b, a ^ b, simplified (operands consumed).
ExprNode* CasAdd(ExprNode* a, ExprNode* b);
ExprNode* CasSub(ExprNode* a, ExprNode* b);
ExprNode* CasMul(ExprNode* a, ExprNode* b);
ExprNode* CasDiv(ExprNode* a, ExprNode* b);
ExprNode* CasPow(ExprNode* base, ExprNode* exponent);

// The simplifiers of sum, product and power nodes (consumed); any other node comes back unchanged.
ExprNode* CasSimplifySum(ExprNode* sum);
ExprNode* CasSimplifyProduct(ExprNode* product);
ExprNode* CasSimplifyPower(ExprNode* power);

// An inequality or a not-equal raised to q (both consumed): both sides
// raised, the direction following their signs; 16 where it stays open.
ExprNode* CasInequalityPowerRule(ExprNode* relation, ExprNode* q);
ExprNode* CasNotEqualPowerRule(ExprNode* relation, ExprNode* q);

// The evaluator's handlers of negation, subtraction and division nodes: -a is
// (-1)·a distributed, a - b the sum a + (-1)·b, a / b the product a·b^(-1).
ExprNode* CasNegateOp(ExprNode* node);
ExprNode* CasSubtractOp(ExprNode* node);
ExprNode* CasDivide(ExprNode* node);

// The square-root and exp handlers: sqrt(u) is u^(1/2), exp(u) is e^u, so
// neither stays a node of its own.
ExprNode* CasSqrt(ExprNode* node);
ExprNode* CasExp(ExprNode* node);
