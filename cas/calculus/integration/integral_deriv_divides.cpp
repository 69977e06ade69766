// Derivative-divides on integral nodes. For a definite node the rule
// evaluates its antiderivative between the bounds itself, but only where
// that is sound: no pole of the integrand decides the integral and no point
// between the bounds where the antiderivative jumps; otherwise it leaves the
// node to the integral command, which has the tools for both.
#include "cas/calculus/integration/integral_deriv_divides.h"

#include <memory>
#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/integration/definite.h"
#include "cas/calculus/integration/definite_shortcuts.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

using namespace integ;

namespace {

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

// t (borrowed) approximates to a decimal.
bool ApproximatesToDecimal(const ExprNode* t) {
  ExprNode* v = CasApprox(C(t));
  const bool ok = v->op == kOpDecimal;
  CasFreeTree(v);
  return ok;
}

bool IsFailedValue(const ExprNode* v) {
  return !v || CasIsUnsignedInfinity(v) || CasIsErrorNode(v) || v->op == kOpUndefinedName;
}

// The bounds of a definite node in ascending order for the checks, put back
// as they were on every way out.
class OrderedForChecks {
 public:
  explicit OrderedForChecks(ExprNode** node) : node_(node) {
    ExprNode* n = *node_;
    exchanged_ = CasCompareNumeric(CasGetArg(n, 2), CasGetArg(n, 3)) == 1;
    if (exchanged_) Exchange();
  }
  ~OrderedForChecks() {
    if (exchanged_ && (*node_)->op == kOpIntegral && (*node_)->argc >= 4) Exchange();
  }
  OrderedForChecks(const OrderedForChecks&) = delete;
  OrderedForChecks& operator=(const OrderedForChecks&) = delete;

 private:
  void Exchange() {
    ExprNode* n = *node_;
    ExprNode* a = CasGetArg(n, 2);
    ExprNode* b = CasGetArg(n, 3);
    CasSetArgAt(n, 2, b);
    CasSetArgAt(n, 3, a);
  }
  ExprNode** node_;
  bool exchanged_ = false;
};

// The definite value of the antiderivative F (consumed) on the node's
// interval, or null when the rule must leave the node; *replaced is set
// when the divergence check replaced the node by an error node.
ExprNode* DefiniteValue(ExprNode** node, ExprNode* f, bool orderForChecks, bool logStep, bool* replaced) {
  *replaced = false;
  {
    std::unique_ptr<OrderedForChecks> order;
    if (orderForChecks) order = std::make_unique<OrderedForChecks>(node);
    const int d = CasDefIntPoleDivergence(node);
    if (d != 0) {
      *replaced = d == 2;
      CasFreeTree(f);
      return nullptr;
    }
    ExprNode* points = CasInteriorSingularPoints(*node, f);
    if (points) {
      CasFreeTree(points);
      CasFreeTree(f);
      return nullptr;
    }
  }
  const ExprNode* x = CasGetArg(*node, 1);
  ExprNode* vu = CasDefIntBoundValue(f, x, CasGetArg(*node, 3), false);
  ExprNode* vl = vu ? CasDefIntBoundValue(f, x, CasGetArg(*node, 2), true) : nullptr;
  CasFreeTree(f);
  if (!vu || !vl || IsFailedValue(vu) || IsFailedValue(vl)) {
    CasFreeTree(vu);
    CasFreeTree(vl);
    return nullptr;
  }
  ExprNode* j = CasSub(vu, vl);
  if (IsFailedValue(j)) {
    CasFreeTree(j);
    return nullptr;
  }
  if (logStep && CasContainsOp2(j, kLn, kLog))
    j = CasEval(CasUnwrapInternalOps(CasStripWrapperNodes(CasEvalAndExpand(j))));
  return j;
}

// The node (consumed) replaced by F: for a definite node its value.
int Replace(ExprNode** node, ExprNode* f, bool orderForChecks, bool logStep) {
  if ((*node)->argc == 4) {
    bool replaced = false;
    ExprNode* value = DefiniteValue(node, f, orderForChecks, logStep, &replaced);
    if (!value) return replaced ? 1 : 0;
    f = value;
  }
  CasFreeTree(*node);
  *node = f;
  return 1;
}

}  // namespace

int CasIntegralDerivPower(ExprNode** node, const ExprNode* power, const ExprNode* v) {
  const ExprNode* x = CasGetArg(*node, 1);
  const ExprNode* u = CasFirst(power);
  const ExprNode* n = CasGetArg(power, 1);
  if (!ApproximatesToDecimal(n)) return 0;
  ExprNode* k = CasNormaliseQuotient(CasDiv(C(v), Derivative(u, x)));
  // A numerator that is a multiple of u' only up to a common factor ((6·x^2 + 2)/(x^3 + x + 4)):
  // the quotient cancelled, so the logarithm is written here rather than by the partial
  // fractions of u, which took five times as long for the same answer. A u with an integer
  // content is left to them: they write the logarithm of its primitive part.
  if (CasIsMinusOne(n) && Holds(k, x)) {
    ExprNode* content = CasTreeIntegerContent(C(u));
    if (CasIsOne(content)) k = CasCombineTree(k);
    CasFreeTree(content);
  }
  if (!ApproximatesToDecimal(k)) {
    CasFreeTree(k);
    return 0;
  }
  ExprNode* n1 = CasAdd(C(n), CasMakeOne());
  ExprNode* f = nullptr;
  if (CasIsZero(n1)) {
    CasFreeTree(n1);
    f = CasMul(k, LnOf(RealLogs() ? CasEval(CasMakeUnary(kAbs, C(u))) : C(u), false));
  } else {
    ExprNode* un1 = CasPow(C(u), C(n1));
    f = CasMul(CasMul(k, CasPow(n1, CasMakeMinusOne())), un1);
  }
  return Replace(node, f, true, true);
}

int CasIntegralDerivTimesSelf(ExprNode** node, const ExprNode* u, const ExprNode* v) {
  const ExprNode* x = CasGetArg(*node, 1);
  ExprNode* du = Derivative(u, x);
  if (CasContainsOp(du, kOpDiff) || (CasContainsOp(du, kOpInfinity) && Holds(du, x))) {
    CasFreeTree(du);
    return 0;
  }
  ExprNode* s = CasDiv(C(v), du);
  if (!ApproximatesToDecimal(s)) {
    CasFreeTree(s);
    return 0;
  }
  ExprNode* square = CasPow(C(u), CasMakeTwo());
  ExprNode* f = CasMul(CasMul(s, CasMakeHalf()), square);
  return Replace(node, f, false, false);
}

int CasIntegralDerivDivides(ExprNode** node) {
  ExprNode* n = *node;
  if (n->argc < 2 || n->argc > 4) return 0;
  const ExprNode* f = CasFirst(n);
  const ExprNode* x = CasGetArg(n, 1);
  if (!Holds(f, x) || f->op != kOpProduct || f->argc < 2) return 0;
  ExprNode* constant = nullptr;
  const ExprNode* pair[2] = {nullptr, nullptr};
  int holding = 0;
  for (int i = 0; i < f->argc; ++i) {
    const ExprNode* factor = CasGetArg(f, i);
    if (!Holds(factor, x)) {
      if (!constant) constant = CasNewNode(kOpProduct, 0);
      CasAppendArg(constant, C(factor));
      continue;
    }
    if (holding == 2) {
      CasFreeTree(constant);
      return 0;
    }
    pair[holding++] = factor;
  }
  if (holding != 2) {
    CasFreeTree(constant);
    return 0;
  }
  // The rules look at the two factors alone; the constant goes back on after.
  ExprNode* work = C(n);
  ExprNode* product = CasNewNode(kOpProduct, 0);
  CasAppendArg(product, C(pair[0]));
  CasAppendArg(product, C(pair[1]));
  CasFreeTree(CasFirst(work));
  CasSetArgAt(work, 0, product);
  ExprNode* k = n->argc == 3 ? C(CasGetArg(n, 2)) : nullptr;
  if (k) CasFreeTree(CasPopLastArg(work));
  const ExprNode* a = CasGetArg(product, 0);
  const ExprNode* b = CasGetArg(product, 1);
  // A definite constant factor multiplies the value; an indefinite one the antiderivative.
  const bool done = (a->op == kOpPower && a->argc == 2 && CasIntegralDerivPower(&work, a, b)) ||
                    (b->op == kOpPower && b->argc == 2 && CasIntegralDerivPower(&work, b, a)) ||
                    CasIntegralDerivTimesSelf(&work, a, b) || CasIntegralDerivTimesSelf(&work, b, a);
  if (!done) {
    CasFreeTree(work);
    CasFreeTree(constant);
    CasFreeTree(k);
    return 0;
  }
  ExprNode* result = work;
  if (constant && !CasIsErrorNode(result)) result = CasMul(result, constant->argc == 1 ? CasTakeFirstArg(constant) : CasEval(constant));
  else CasFreeTree(constant);
  if (k && !CasIsErrorNode(result)) result = CasAdd(result, k);
  else CasFreeTree(k);
  CasFreeTree(*node);
  *node = result;
  return 1;
}
