// Small pieces the integration rules share.
#include "cas/calculus/integration/integration_util.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/commands/sum/temp_name.h"

namespace integ {

bool Holds(const ExprNode* t, const ExprNode* x) { return t && CasContainsTree(x, t); }

// −32768 is refused although it fits 16 bits, as the accepted range is symmetric. *value is
// written only on success.
bool SmallInteger(const ExprNode* t, int* value) {
  if (!t || t->op != kOpInteger) return false;
  const BigInt* big = CasLeafBigInt(t);
  // Tested before the conversion, so that BigIntToInt sees only ordinary values of at most two
  // units.
  if (BigIntIsSpecial(big) || big->length > 2) return false;
  const int v = BigIntToInt(big);
  if (v < -32767 || v > 32767) return false;
  *value = v;
  return true;
}

bool RealLogs() { return CasGetComplexAllowed() == 0; }

bool SignRulesApply() { return CasGetComplexAllowed() == 0 || CasGetItem37Mode() != 0; }

ExprNode* LnOf(ExprNode* u, bool absolute) {
  if (absolute) {
    u = CasMakeUnary(kAbs, u);
    // Marked by hand since no evaluator ran; code that replaces something inside such a tree
    // clears the marks before CasEval, as CasIntegrateKernelPolynomial does.
    u->flags |= kNodeEvaluated;
  }
  ExprNode* ln = CasMakeUnary(kLn, u);
  ln->flags |= kNodeEvaluated;
  return ln;
}

// On false both outs are null, so a caller may free them either way; on true it owns both copies.
bool LinearIn(const ExprNode* u, const ExprNode* x, ExprNode** a, ExprNode** b) {
  *a = *b = nullptr;
  if (!u || CasDegreeIn(u, x) != 1 || !CasIsPolynomialInVar(u, x)) return false;
  // The list holds {power, coefficient} pairs, highest power first: 3·x + 5 is read as {1, 3}, {0,
  // 5}, and 3·x as {1, 3} alone, which gives b = 0.
  ExprNode* terms = CasCollectInVariable(CasCopyTree(u), x);
  bool ok = terms && terms->op == kOpList && (terms->argc == 1 || terms->argc == 2);
  const ExprNode* first = ok ? CasFirst(terms) : nullptr;
  const ExprNode* second = ok && terms->argc == 2 ? CasGetArg(terms, 1) : nullptr;
  ok = ok && first->op == kOpList && first->argc == 2 && CasIsOne(CasFirst(first)) &&
       !Holds(CasGetArg(first, 1), x);
  if (ok && second)
    ok = second->op == kOpList && second->argc == 2 && CasIsZero(CasFirst(second)) &&
         !Holds(CasGetArg(second, 1), x);
  if (ok) {
    *a = CasCopyTree(CasGetArg(first, 1));
    *b = second ? CasCopyTree(CasGetArg(second, 1)) : CasMakeZero();
  }
  // first and second point into this list, so a and b are copied before it goes.
  CasFreeTree(terms);
  return ok;
}

ExprNode* Derivative(const ExprNode* f, const ExprNode* x) { return CasDifferentiate(CasCopyTree(f), x); }

// The result is borrowed and lives only as long as t.
const ExprNode* OnlyArg(const ExprNode* t) { return t && t->argc == 1 && t->op > kOpString ? CasFirst(t) : nullptr; }

// integrand must not be null. When the rule answers each term, *rest is a zero node, not null.
ExprNode* EachTerm(ExprNode* integrand, const ExprNode* x, ExprNode* (*rule)(const ExprNode*, const ExprNode*),
                   ExprNode** rest) {
  ExprNode* total = CasMakeZero();
  ExprNode* left = CasMakeZero();
  const int n = integrand->op == kOpSum ? integrand->argc : 1;
  for (int i = 0; i < n; ++i) {
    const ExprNode* term = integrand->op == kOpSum ? CasGetArg(integrand, i) : integrand;
    // Only null means refusal; a zero tree counts as an answer.
    if (ExprNode* g = rule(term, x)) {
      total = CasAdd(total, g);
    } else {
      left = CasAdd(left, CasCopyTree(term));
    }
  }
  CasFreeTree(integrand);
  *rest = left;
  return total;
}

}  // namespace integ
