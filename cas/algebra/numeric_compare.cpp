// Numeric comparison. Until it lands a sign is known from number leaves and
// the structural known-positive and known-negative tests, and only number
// leaves have a known relation to 1.
#include "cas/algebra/numeric_compare.h"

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

int CasSignOf(const ExprNode* t) {
  if (!IsReal(t)) {
    // The structural tests only read the tree.
    ExprNode* u = const_cast<ExprNode*>(t);
    return CasIsKnownPositiveStrict(u) ? 1 : CasIsKnownNegative(u) ? 2 : 3;
  }
  const int s = CasNumberSign(t);
  return s > 0 ? 1 : s < 0 ? 2 : 0;
}

int CasCompareWithOne(const ExprNode* t) {
  if (!IsReal(t)) return 3;
  ExprNode* one = CasMakeOne();
  const int r = CasCompareNumbers(t, one);
  CasFreeTree(one);
  return r;
}
