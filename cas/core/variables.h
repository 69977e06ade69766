// Variables in the engine: names, user-function calls, scopes and the previous answer.
#pragma once

struct ExprNode;

// Each takes its node and returns the tree that replaces it.
ExprNode* CasEvalVariable(ExprNode* name);
ExprNode* CasEvalUserCall(ExprNode* call);
ExprNode* CasEvalOp116(ExprNode* scope);
ExprNode* CasEvalOp117(ExprNode* scope);
ExprNode* CasEvalAns(ExprNode* ans);
