// The evaluator's handlers of names, calls, scopes and "ans".
#include "cas/core/variables.h"

#include "cas/core/expr_node.h"

ExprNode* CasEvalVariable(ExprNode* name) {
  name->flags |= kNodeEvaluated;
  return name;
}
ExprNode* CasEvalUserCall(ExprNode* call) { return call; }
ExprNode* CasEvalOp116(ExprNode* scope) { return scope; }
ExprNode* CasEvalOp117(ExprNode* scope) { return scope; }
ExprNode* CasEvalAns(ExprNode* ans) { return ans; }
