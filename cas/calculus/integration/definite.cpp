// Definite integration between the bounds. Until it is built the node comes
// back as it is, so a definite integral stays unevaluated.
#include "cas/calculus/integration/definite.h"

#include "cas/core/expr_node.h"

ExprNode* CasInteriorSingularPoints(const ExprNode*, const ExprNode*) { return nullptr; }

ExprNode* CasDefIntEval(ExprNode* node, ExprNode* g, ExprNode* a) {
  CasFreeTree(g);
  CasFreeTree(a);
  return node;
}

ExprNode* CasDefIntEvalWithPoints(ExprNode* node, ExprNode* g, ExprNode* points, ExprNode* a) {
  CasFreeTree(points);
  return CasDefIntEval(node, g, a);
}
