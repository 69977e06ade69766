// Re-evaluation of built trees. Until the assist-mode rules land it is evaluation.
#include "cas/algebra/reeval.h"

#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"

ExprNode* CasReevaluateTree(ExprNode* t) { return CasEval(t); }
ExprNode* CasReevaluateNode(ExprNode* n) { return CasEval(n); }
ExprNode* CasSubstituteEquations(ExprNode* t, ExprNode* equations) {
  CasFreeTree(equations);
  return t;
}
ExprNode* CasSubstituteNode(ExprNode* n) { return n; }
ExprNode* CasExpandAssist(ExprNode* n) { return CasEval(n); }
