// Expression cost and factorial products: forwards until the rules land.
#include "cas/calculus/limits/expr_cost.h"

#include "cas/core/expr_node.h"

int CasExprCost(const ExprNode* t) { return t ? 1 : 0; }
ExprNode* CasPickSimpler(ExprNode* t, ExprNode* (*)(ExprNode*), int*) { return t; }
ExprNode* CasPickSimplerRational(ExprNode* t, int*) { return t; }
ExprNode* CasFactorialProductRewrite(ExprNode* base, ExprNode* pairs) {
  CasFreeTree(base);
  CasFreeTree(pairs);
  return CasIntegerFromShort(1);
}
bool CasIsFactorialOf(const ExprNode*, const ExprNode*) { return false; }
bool CasIsFactorialOffset(const ExprNode*, const ExprNode*) { return false; }
ExprNode* CasFactorialOffsetPair(ExprCell*) { return nullptr; }
ExprNode* CasFactorialOffsetPair2(ExprCell*, const ExprNode*) { return nullptr; }
