// The rewriting of sums with trigonometric and complex terms.
#include "cas/algebra/sum_rewrite.h"

#include "cas/core/evaluator.h"

ExprNode* CasRewriteSum(ExprNode* t) { return t ? CasEval(t) : t; }
