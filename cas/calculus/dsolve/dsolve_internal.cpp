/*
 * Builds, tests and rewrites the expression trees that the equation methods pass around. The
 * builders consume the plain pointers they are given, while const trees are only read and copied,
 * so a caller keeps what it passed as const and owns what comes back. The tests look at the form
 * of a tree and not at its value. LinearIn rests on them and gives the methods the split e = a·d +
 * b from which they start.
 */
#include "cas/calculus/dsolve/dsolve_internal.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace dsolve {

bool Has(const ExprNode* t, const ExprNode* s) { return t && CasContainsTree(s, t); }

bool HasPrime(const ExprNode* t) { return CasContainsOp3(t, kOpPrime1, kOpPrime2, kOpPrime3); }

bool HoldsIntegralIn(const ExprNode* t, const ExprNode* u) {
  return CasFindNode(t, [&](const ExprNode* n) {
    return n->op == kOpIntegral && n->argc >= 2 && CasTreesEqual(CasGetArg(n, 1), u);
  });
}

ExprNode* Replaced(const ExprNode* t, const ExprNode* s, const ExprNode* r) {
  ExprNode* c = CasCopyTree(t);
  CasSubstituteReeval2(&c, s, r);
  return c;
}

ExprNode* ReplacedRaw(const ExprNode* t, const ExprNode* s, const ExprNode* r) {
  ExprNode* c = CasCopyTree(t);
  CasReplaceTree(&c, s, r);
  return c;
}

ExprNode* Int(int n) { return CasIntegerFromInt(n); }
ExprNode* Neg(ExprNode* t) { return CasMul(Int(-1), t); }
ExprNode* Equation(ExprNode* left, ExprNode* right) {
  ExprNode* e = CasMakeBinary(kOpEqual, left, right);
  // Marked as evaluated although no evaluation is run on it here; code that needs the sides worked
  // out again has to clear the mark first.
  e->flags |= kNodeEvaluated;
  return e;
}
ExprNode* ExpOf(ExprNode* t) { return CasPow(CasMakeE(), t); }
ExprNode* Function(int op, ExprNode* t) { return CasEval(CasMakeUnary(op, t)); }

bool IsIntegerZero(const ExprNode* t) { return t && t->op == kOpInteger && CasIsZero(t); }
bool IsIntegerOne(const ExprNode* t) {
  // The operator test comes first, so a decimal 1 does not count as one.
  if (!t || t->op != kOpInteger) return false;
  ExprNode* one = Int(1);
  const bool same = CasTreesEqual(t, one);
  CasFreeTree(one);
  return same;
}

ExprNode* AsExpression(const ExprNode* t) {
  if (t->op != kOpEqual) return CasCopyTree(t);
  return CasSub(CasCopyTree(CasFirst(t)), CasCopyTree(CasGetArg(t, 1)));
}

ExprNode* SolveFor(const ExprNode* e, const ExprNode* v) { return CasSolveForVariable(CasCopyTree(e), v); }

bool FirstSolvedFor(const ExprNode* list, const ExprNode* v) {
  if (!list || list->op != kOpList || list->argc == 0) return false;
  const ExprNode* first = CasFirst(list);
  return first->op == kOpEqual && CasTreesEqual(CasFirst(first), v);
}

ExprNode* Simplified(ExprNode* t) { return CasDSolveSimplify(CasEvalAndExpand(t)); }

bool LinearIn(const ExprNode* e, const ExprNode* v, int type, ExprNode** a, ExprNode** b, bool* trivial) {
  // The list holds pairs (exponent, coefficient): 3·y' + x gives (1, 3), (0, x), so a = 3 and b =
  // x. A first pair with exponent 2, as from y'^2, is refused. The outputs are written only on
  // success.
  Held list(CasCoeffsInDerivative(e, v, type));
  const ExprNode* l = list.get();
  if (l->op != kOpList || l->argc < 1 || l->argc > 2) return false;
  const ExprNode* p1 = CasFirst(l);
  if (p1->op != kOpList || p1->argc != 2 || !IsIntegerOne(CasFirst(p1))) return false;
  if (l->argc == 2) {
    const ExprNode* p2 = CasGetArg(l, 1);
    if (p2->op != kOpList || p2->argc != 2 || !IsIntegerZero(CasFirst(p2))) return false;
  }
  // Callers divide by a, so a zero coefficient must not pass.
  if (IsIntegerZero(CasGetArg(p1, 1))) return false;
  *a = CasCopyTree(CasGetArg(p1, 1));
  *b = l->argc == 2 ? CasCopyTree(CasGetArg(CasGetArg(l, 1), 1)) : Int(0);
  *trivial = l->argc == 1;
  return true;
}

// Does not move the counter: the same k gives the same constant until the counter is set anew.
ExprNode* ConstTimes(int k, ExprNode* y) {
  ExprNode* c = k == 0 ? CasMakeConstCurrent() : k == 1 ? CasMakeConstNext() : CasMakeConstNext2();
  return CasMul(c, y);
}

}  // namespace dsolve
