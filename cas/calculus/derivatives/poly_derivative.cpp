// Polynomial derivatives on term lists.
#include "cas/calculus/derivatives/poly_derivative.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"

// Collects f into exponent and coefficient terms, applies the power rule to the terms with a
// positive integer exponent and turns the new list back into a sum in x. Repeated derivatives feed
// each result into the next pass, which consumes it.
ExprNode* CasPolyDerivative(ExprNode* f, const ExprNode* x) {
  ExprNode* list = CasCollectInVariable(f, x);
  // Without a term list there is nothing to differentiate, so the collector's own answer, null
  // included, goes back to the caller.
  if (!list || list->op != kOpList) return list;
  ExprNode* out = CasNewNode(kOpList, 0);
  CasTermWalk walk;
  for (ExprNode* term = CasPolyExprFirstTerm(list, &walk); term; term = CasPolyExprNextTerm(&walk)) {
    const ExprNode* e = CasTermExponent(term);
    // The comparison answers 1 for greater.
    if (e->op != kOpInteger || BigIntCompareInt(CasLeafBigInt(e), 0) != 1) continue;
    ExprNode* c = CasEval(CasMul(CasCopyTree(e), CasCopyTree(CasTermCoeff(term))));
    // 3·x^4 becomes coefficient 12 with exponent 3.
    BigInt* lowered = BigIntSubSmall(BigIntCopy(CasLeafBigInt(e)), 1);
    CasAppendArg(out, CasMakeTerm(lowered, c));
    BigIntFree(lowered);
  }
  CasFreeTree(list);
  return CasTermListToSum(out, CasCopyTree(x));
}

ExprNode* CasPolyDerivativeN(ExprNode* f, const ExprNode* x, int n) {
  for (int k = 0; k < n; ++k) f = CasPolyDerivative(f, x);
  return f;
}
