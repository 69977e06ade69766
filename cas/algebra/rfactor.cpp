// Factoring over the reals and the Gaussian numbers.
#include "cas/algebra/rfactor.h"

#include "cas/core/cas_error.h"
#include "cas/core/expr_node.h"
#include "cas/core/result_finish.h"

ExprNode* CasRFactor(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  return CasTakeFirstArg(node);
}

ExprNode* CasFactorOverReals(ExprNode* e, int flag) {
  (void)flag;
  return e;
}

ExprNode* CasRFactorQuotient(ExprNode* e, int flag) {
  (void)flag;
  return e;
}

ExprNode* CasPairConjugateFactors(ExprNode* product) { return product; }

ExprNode* CasFactorComplex(ExprNode* sum) { return sum; }

ExprNode* CasMakeFactorsMonic(ExprNode* e) { return e; }

ExprNode* CasNormalizeFactorSigns(ExprNode* product) { return product; }

bool CasReadsAsNegative(const ExprNode* t) { return CasLooksNegative(t); }
