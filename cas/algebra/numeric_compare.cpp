// Numeric comparison. Until it lands a sign is known from number leaves, the
// structural known-positive and known-negative tests and the value of a tree
// of numbers alone, and only number leaves have a known relation to 1.
#include "cas/algebra/numeric_compare.h"

#include "cas/core/cas_error.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

bool IsReal(const ExprNode* t) {
  const int k = CasNumberKind(t);
  return k == 1 || k == 2 || k == 5;
}

}  // namespace

namespace {

int SignClass(const ExprNode* number) {
  const int s = CasNumberSign(number);
  return s > 0 ? 1 : s < 0 ? 2 : 0;
}

// A tree of numbers alone (2·3, 1 + 1/2) by the number it evaluates to; 3
// when it does not evaluate to a real number or the attempt fails (a break
// goes on up).
int NumericValueSign(const ExprNode* t) {
  int sign = 3;
  const int code = CasGuarded([&] {
    ExprNode* value = CasEval(CasCopyTree(t));
    if (IsReal(value)) sign = SignClass(value);
    CasFreeTree(value);
  });
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  return sign;
}

}  // namespace

int CasSignOf(const ExprNode* t) {
  if (!t) return 3;
  if (IsReal(t)) return SignClass(t);
  // The structural tests only read the tree.
  ExprNode* u = const_cast<ExprNode*>(t);
  if (CasIsKnownPositiveStrict(u)) return 1;
  if (CasIsKnownNegative(u)) return 2;
  if ((t->flags & kNodeNumeric) && !(t->flags & kNodeEvaluated) && CasNumberKind(t) == 0) return NumericValueSign(t);
  return 3;
}

int CasCompareWithOne(const ExprNode* t) {
  if (!IsReal(t)) return 3;
  ExprNode* one = CasMakeOne();
  const int r = CasCompareNumbers(t, one);
  CasFreeTree(one);
  return r;
}
