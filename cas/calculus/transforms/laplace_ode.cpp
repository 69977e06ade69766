/*
 * Transforms a linear differential equation with constant coefficients into an algebraic equation
 * for "Lp", without solving it. CasLaplaceOde brings the equation to one side, expands it and
 * checks it term by term. CasLaplaceOdeTransform then separates the terms without y, transforms
 * them through the laplace command and replaces y and its primes by their images. If the check
 * fails or those terms have no closed transform, the command comes back as entered, marked
 * evaluated.
 */
#include "cas/calculus/transforms/laplace_ode.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/transforms/laplace.h"
#include "cas/calculus/transforms/transform_shared.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"

namespace {

constexpr int kOpLaplace = 219, kOpPrime1 = 93, kOpPrime3 = 95;

bool IsYOrPrime(const ExprNode* n, const ExprNode* y) {
  if (CasTreesEqual(n, y)) return true;
  // A higher derivative is one node around y, not nested primes: ops 93, 94 and 95 are orders 1, 2
  // and 3.
  return n->op >= kOpPrime1 && n->op <= kOpPrime3 && n->argc == 1 && CasTreesEqual(CasFirst(n), y);
}

// y(0), y'(0) or y''(0).
ExprNode* InitialValue(int order, const ExprNode* y) {
  ExprNode* f = order == 0 ? CasCopyTree(y) : CasMakeUnary(kOpPrime1 + order - 1, CasCopyTree(y));
  ExprNode* args = CasMakeUnary(kOpList, CasMakeZero());
  // Built by hand as a call with the argument list {0} and left unevaluated, so the initial value
  // stays symbolic.
  ExprNode* call = CasNewNode(kOpCall, 0);
  CasAppendArg(call, f);
  CasAppendArg(call, args);
  return call;
}

}  // namespace

bool CasOdeTermIsLinear(const ExprNode* term, const ExprNode* y, const ExprNode* t) {
  ExprNode* rest = CasCopyTree(term);
  // Separates the factors without y: 3·y' gives free = 3 and rest = y' and passes, t·y fails
  // because free holds t, and y² fails because rest is neither y nor a prime. A term without y
  // leaves rest = 1 and is accepted.
  ExprNode* free = CasSplitFreeFactors(&rest, y);
  bool ok = true;
  if (integ::Holds(rest, y)) ok = IsYOrPrime(rest, y) && !integ::Holds(free, t);
  CasFreeTree(rest);
  CasFreeTree(free);
  return ok;
}

bool CasOdeIsLinear(const ExprNode* e, const ExprNode* y, const ExprNode* t) {
  if (e->op != kOpSum) return CasOdeTermIsLinear(e, y, t);
  for (int k = 0; k < e->argc; ++k)
    if (!CasOdeTermIsLinear(CasGetArg(e, k), y, t)) return false;
  return true;
}

ExprNode* CasSplitForcingTerms(ExprNode** e, const ExprNode* y) {
  ExprNode* x = *e;
  if (x->op != kOpSum) {
    if (integ::Holds(x, y)) return CasMakeZero();
    *e = CasMakeZero();
    return x;
  }
  ExprNode* forcing = CasNewNode(kOpSum, 0);
  for (int k = 0; k < x->argc; ++k) {
    ExprNode* term = CasGetArg(x, k);
    if (integ::Holds(term, y)) continue;
    CasAppendArg(forcing, term);
    // The term now belongs to forcing, so its slot must be refilled before x is simplified, or two
    // trees would own it.
    CasSetArgAt(x, k, CasMakeZero());
  }
  *e = CasSimplifySum(x);
  if (forcing->argc == 0) {
    CasFreeTree(forcing);
    return CasMakeZero();
  }
  return CasSimplifySum(forcing);
}

ExprNode* CasLaplaceDerivativeImage(int n, const ExprNode* y, const ExprNode* s) {
  ExprNode* lp = CasNameNode("Lp");
  ExprNode* image = CasMul(CasPow(CasCopyTree(s), CasIntegerFromShort(static_cast<int16_t>(n))), lp);
  // For n = 2 this builds s²·Lp − s·y(0) − y'(0); for n = 0 the loop does not run and the image is
  // Lp.
  for (int i = 0; i < n; ++i) {
    ExprNode* power = CasPow(CasCopyTree(s), CasIntegerFromShort(static_cast<int16_t>(n - 1 - i)));
    image = CasSub(image, CasMul(power, InitialValue(i, y)));
  }
  return CasEval(image);
}

ExprNode* CasLaplaceOdeTransform(const ExprNode* e, const ExprNode* s, const ExprNode* y, const ExprNode* t, int* ok) {
  *ok = 0;
  ExprNode* ypart = CasCopyTree(e);
  ExprNode* r = CasSplitForcingTerms(&ypart, y);
  // With e = y' + y − t, ypart is y' + y, r is −t and L is −1/s². Moving L to the right gives y' +
  // y = 1/s², and the substitutions below make it s·Lp − y(0) + Lp = 1/s².
  ExprNode* L = CasEval(CasLaplaceUneval(r, t, s));
  // A laplace or integral node left in L means there is no closed form to build the equation from.
  if (CasContainsOp(L, kOpLaplace) || CasContainsOp(L, kOpIntegral) || L->op == kOpError) {
    CasFreeTree(L);
    CasFreeTree(ypart);
    return CasCopyTree(e);
  }
  ExprNode* equation;
  if (CasIsZero(ypart)) {
    CasFreeTree(ypart);
    if (CasIsZero(L)) {
      *ok = 1;
      return L;
    }
    equation = CasMakeBinary(kOpEqual, L, CasMakeZero());
  } else {
    equation = CasMakeBinary(kOpEqual, ypart, CasDistributeProduct(CasIntegerFromShort(-1), L));
  }
  // Highest order first, because each prime node contains y: replacing y first would leave no y'
  // or y'' to match.
  for (int order = 3; order >= 0; --order) {
    ExprNode* target = order == 0 ? CasCopyTree(y) : CasMakeUnary(kOpPrime1 + order - 1, CasCopyTree(y));
    ExprNode* image = CasLaplaceDerivativeImage(order, y, s);
    CasSubstitute(&equation, target, image, false);
    CasFreeTree(image);
    CasFreeTree(target);
  }
  *ok = 1;
  return CasEval(equation);
}

ExprNode* CasLaplaceOde(ExprNode* node) {
  ExprNode* t = CasGetArg(node, 1);
  ExprNode* y = CasGetArg(node, 2);
  ExprNode* s = CasGetArg(node, 3);
  if (s->op == kOpName) CasLeafNameFlags(s) |= kNameReal | kNamePositive;
  ExprNode* e = CasEvalAndExpand(CasEquationToDifference(CasCopyTree(CasGetArg(node, 0))));
  if (!CasOdeIsLinear(e, y, t)) {
    CasFreeTree(e);
    node->flags |= kNodeEvaluated;
    return node;
  }
  int ok = 0;
  ExprNode* r = CasLaplaceOdeTransform(e, s, y, t, &ok);
  CasFreeTree(e);
  if (!ok) {
    CasFreeTree(r);
    node->flags |= kNodeEvaluated;
    return node;
  }
  // Node owns t, y and s, so it can be freed only after the transform is built.
  CasFreeTree(node);
  return r;
}
