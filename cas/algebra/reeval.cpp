// Re-evaluation of built trees. Until the assist-mode rules land it is evaluation.
#include "cas/algebra/reeval.h"

#include "cas/core/evaluator.h"

ExprNode* CasReevaluateTree(ExprNode* t) { return CasEval(t); }
