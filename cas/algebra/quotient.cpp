// One quotient from the structural numerator and denominator split.
#include "cas/algebra/quotient.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/reeval.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"

// Splits t into numerator and denominator, re-evaluates and simplifies each half, then divides
// them; a missing numerator counts as 0, and without a denominator the simplified numerator alone
// is the result, with no division.
ExprNode* CasSimplifyQuotient(ExprNode* t) {
  if (!t || t->op == kOpError) return t;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitNumDen(t, &num, &den);
  if (!num) num = CasMakeZero();
  num = CasSimplifyCore(CasReevaluateTree(num));
  if (!den) return num;
  den = CasSimplifyCore(CasReevaluateTree(den));
  return CasDiv(num, den);
}
