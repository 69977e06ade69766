// The Dirac delta and the Heaviside step.
#include "cas/calculus/derivatives/delta_heaviside.h"

#include "cas/core/expr_node.h"
#include "cas/core/tree_search.h"

namespace {
constexpr int kOpDelta = 227;
}

ExprNode* CasIntegrateDeltaProduct(ExprNode* e, const ExprNode*, bool* done) {
  *done = false;
  return e;
}

bool CasIntegrateDeltaIntegrand(ExprNode**, ExprNode**, const ExprNode*) { return false; }

bool CasAllDeltaArgsLinear(const ExprNode* t, const ExprNode*) { return !CasContainsOp(t, kOpDelta); }
