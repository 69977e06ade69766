// Rational expressions: the common denominator of a sum.
#include "cas/algebra/rational.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"

void CasCommonDenominator(ExprNode* sum, ExprNode** num, ExprNode** den) {
  if (!sum || sum->op != kOpSum || sum->argc <= 0) {
    CasSplitNumDenDeep(sum, num, den);
    return;
  }
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitNumDenDeep(CasPopFirstArg(sum), &n, &d);
  while (sum->argc > 0) {
    if (CasIsErrorNode(d)) {
      CasFreeTree(n);
      n = d;
      d = CasIntegerFromByte(1);
    }
    if (CasIsErrorNode(n)) {
      CasFreeTree(d);
      d = CasIntegerFromByte(1);
      break;
    }
    ExprNode* tn = nullptr;
    ExprNode* td = nullptr;
    CasSplitNumDenDeep(CasPopFirstArg(sum), &tn, &td);
    ExprNode* g = CasCancelGcd(&d, &td);  // d and td are now the cofactors D' and d'
    n = CasAdd(CasEvalAndExpand(CasMul(CasCopyTree(td), n)), CasEvalAndExpand(CasMul(CasCopyTree(d), tn)));
    d = CasMul(d, td);
    if (CasIsOne(g))
      CasFreeTree(g);
    else
      d = CasMul(d, g);
    if (CasGetCombineFlag() && !CasIsOne(d)) CasCancelGcdInPlace(&n, &d);
  }
  if (CasIsErrorNode(d)) {
    CasFreeTree(n);
    n = d;
    d = CasIntegerFromByte(1);
  }
  CasFreeTree(sum);
  *num = n;
  *den = d;
}

ExprNode* CasCombineSum(ExprNode* sum) {
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasCommonDenominator(sum, &n, &d);
  return CasMul(n, CasPow(d, CasIntegerFromInt(-1)));
}
