// Leading kernels, integrands that are polynomials in one kernel, and
// integrands linear in an unevaluated derivative.
//
// The leading kernel of a tree is its most complicated subtree holding x
// (through sums, products and the bases of integer powers). A polynomial
// in a kernel L is integrated from its highest power down: with R the
// integral of the leading coefficient c, R·L^n differentiates to
// c·L^n + n·R·L'·L^(n−1), so when R is simpler than L the rest has a lower
// power of L; when c is a constant times L' the power goes up by one
// (derivative-divides). An integrand r·D + s, D an unevaluated derivative,
// gives r·P + ∫(s − P·r') with P an antiderivative of D.
#include "cas/calculus/integration/kernel_polynomials.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"

using integ::Holds;

namespace {

constexpr int kOpDelta = 227;

bool IsLeaf(const ExprNode* t) { return t->op <= kOpString; }
bool TwoArguments(const ExprNode* t) { return t->argc == 2; }
bool IsDerivativeOrDelta(const ExprNode* t) { return t->op == kOpDiff || t->op == kOpDelta; }

const ExprNode* Leading(const ExprNode* t, const ExprNode* x);

int Sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The degree of t in its own leading kernel (0 without one).
int DegreeInOwnKernel(const ExprNode* t, const ExprNode* x) {
  const ExprNode* k = Leading(t, x);
  return k ? CasDegreeIn(t, k) : 0;
}

int Compare(const ExprNode* a, const ExprNode* b, const ExprNode* x) {
  CasDepthGuard guard;
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  if (CasCompareTrees(a, b) == 0) return 0;
  if (IsLeaf(a)) return -1;
  if (IsLeaf(b)) return 1;
  if (TwoArguments(a)) {
    if (IsDerivativeOrDelta(a)) return IsDerivativeOrDelta(b) ? Sign(CasCompareTrees(a, b)) : 1;
    if (IsDerivativeOrDelta(b)) return -1;
    int r = 0;
    if (Holds(CasFirst(a), x)) {
      // x in the base, as in x^(1/2).
      if (!TwoArguments(b)) return 1;
      r = Compare(Leading(CasFirst(a), x), Leading(CasFirst(b), x), x);
    } else {
      // x only in the exponent, as in b^v.
      if (!TwoArguments(b)) return Compare(Leading(CasGetArg(a, 1), x), b, x) < 0 ? -1 : 1;
      if (Holds(CasFirst(b), x)) return -1;
      r = Compare(Leading(CasGetArg(a, 1), x), Leading(CasGetArg(b, 1), x), x);
    }
    if (r != 0) return r;
    const ExprNode* a1 = CasGetArg(a, 1);
    const ExprNode* b1 = CasGetArg(b, 1);
    if (CasCompareTrees(a1, b1) != 0) return DegreeInOwnKernel(b1, x) < DegreeInOwnKernel(a1, x) ? 1 : -1;
    return 0;
  }
  if (TwoArguments(b)) return -Compare(b, a, x);
  if (a->argc == 0 || b->argc == 0) return 0;
  const ExprNode* ka = Leading(CasFirst(a), x);
  const ExprNode* kb = Leading(CasFirst(b), x);
  const int r = Compare(ka, kb, x);
  if (r != 0) return r;
  if (CasCompareTrees(CasFirst(a), CasFirst(b)) == 0) {
    if (a->op != b->op) return a->op == integ::kLn ? -1 : 1;
    return 0;
  }
  if (ka && kb) return CasDegreeIn(CasFirst(b), kb) < CasDegreeIn(CasFirst(a), ka) ? 1 : -1;
  return 0;
}

const ExprNode* Leading(const ExprNode* t, const ExprNode* x) {
  CasDepthGuard guard;
  if (!t) return nullptr;
  if (IsLeaf(t)) return CasTreesEqual(t, x) ? t : nullptr;
  if (t->op == kOpSum || t->op == kOpProduct) {
    const ExprNode* current = t->argc > 0 ? Leading(CasFirst(t), x) : nullptr;
    for (int k = 1; k < t->argc; ++k) {
      const ExprNode* next = Leading(CasGetArg(t, k), x);
      if (Compare(next, current, x) == 1) current = next;
    }
    return current;
  }
  if (t->op == kOpPower && t->argc == 2 && CasGetArg(t, 1)->op == kOpInteger) return Leading(CasFirst(t), x);
  return Holds(t, x) ? t : nullptr;
}

// A fresh name locked for the scope's life, standing for a kernel while a
// tree is collected in it.
class KernelName {
 public:
  KernelName() {
    for (int n = 90; n < 120 && !name_; ++n) {
      ExprNode* candidate = CasTempName(n);
      ExprNode* refused = CasVarNameFree(candidate) ? CasLockVarName(candidate) : CasMakeOne();
      if (!refused) {
        name_ = candidate;
      } else {
        CasFreeTree(refused);
        CasFreeTree(candidate);
      }
    }
  }
  ~KernelName() {
    if (name_) CasUnlockAndFree(name_);
  }
  KernelName(const KernelName&) = delete;
  KernelName& operator=(const KernelName&) = delete;
  const ExprNode* name() const { return name_; }

 private:
  ExprNode* name_ = nullptr;
};

// f (borrowed) as a polynomial in the kernel: its highest power n and that
// power's coefficient (a new tree); n = 0 and null when f is none.
ExprNode* Highest(const ExprNode* f, const ExprNode* kernel, int* n) {
  *n = 0;
  KernelName z;
  if (!z.name()) return nullptr;
  ExprNode* g = CasCopyTree(f);
  CasReplaceTree(&g, kernel, z.name());
  CasClearEvaluated(g);
  g = CasEval(g);
  if (Holds(g, kernel) || !CasIsPolynomialInVar(g, z.name()) || CasIsErrorNode(g)) {
    CasFreeTree(g);
    return nullptr;
  }
  ExprNode* list = CasCollectInVariable(g, z.name());
  ExprNode* coefficient = nullptr;
  if (list && list->op == kOpList && list->argc > 0) {
    const ExprNode* pair = CasFirst(list);
    int power = 0;
    if (pair->op == kOpList && pair->argc == 2 && integ::SmallInteger(CasFirst(pair), &power) && power > 0) {
      *n = power;
      coefficient = CasCopyTree(CasGetArg(pair, 1));
    }
  }
  CasFreeTree(list);
  if (coefficient && Holds(coefficient, z.name())) {
    CasFreeTree(coefficient);
    coefficient = nullptr;
    *n = 0;
  }
  return coefficient;
}

ExprNode* GiveUp(ExprNode* f, ExprNode** leftover) {
  *leftover = f;
  return CasMakeZero();
}

bool Usable(const ExprNode* r) {
  return r && !CasIsZero(r) && !CasIsUnsignedInfinity(r) && !CasIsErrorNode(r) && !CasContainsOp(r, kOpUndefinedName);
}

}  // namespace

ExprNode* CasLeadingKernel(const ExprNode* tree, const ExprNode* x) {
  const ExprNode* k = Leading(tree, x);
  return k ? CasCopyTree(k) : nullptr;
}

int CasCompareKernels(const ExprNode* a, const ExprNode* b, const ExprNode* x) { return Compare(a, b, x); }

ExprNode* CasIntegrateKernelPolynomial(ExprNode* f, const ExprNode* kernel, const ExprNode* x, int flag,
                                       ExprNode** leftover) {
  CasChargeIntegrationStep();
  CasDepthGuard guard;
  int n = 0;
  ExprNode* c = Highest(f, kernel, &n);
  if (n == 0) {
    CasFreeTree(c);
    return CasIntegrateByRules(f, x, leftover);
  }
  ExprNode* rest = nullptr;
  ExprNode* r = CasIntegrateByRules(CasCopyTree(c), x, &rest);
  const bool complete = CasIntegrationLeftoverEmpty(rest);
  CasFreeTree(rest);
  if (!complete || !Usable(r)) {
    CasFreeTree(c);
    CasFreeTree(r);
    return GiveUp(f, leftover);
  }
  // The logarithms the rules build take abs in real mode; where ln(u) has a
  // value, ln(abs(u)) is ln(u).
  if (kernel->op == integ::kLn && kernel->argc == 1) {
    ExprNode* absolute = CasMakeUnary(integ::kLn, CasMakeUnary(integ::kAbs, CasCopyTree(CasFirst(kernel))));
    if (CasReplaceTree(&r, absolute, kernel)) {
      CasClearEvaluated(r);
      r = CasEval(r);
    }
    CasFreeTree(absolute);
  }
  const int a = Compare(Leading(r, x), kernel, x);
  ExprNode* dl = integ::Derivative(kernel, x);
  if (a == -1) {
    // F − d/dx(R·L^n) = F − c·L^n − n·R·L'·L^(n−1).
    ExprNode* ln = CasPow(CasCopyTree(kernel), CasIntegerFromInt(n));
    ExprNode* lower = CasPow(CasCopyTree(kernel), CasIntegerFromInt(n - 1));
    ExprNode* step = CasMul(CasMul(CasIntegerFromInt(n), CasCopyTree(r)), CasMul(dl, lower));
    ExprNode* f2 = CasEvalAndExpand(CasSub(CasSub(CasCopyTree(f), CasMul(c, CasCopyTree(ln))), step));
    if (CasIsErrorNode(f2)) {
      CasFreeTree(f2);
      CasFreeTree(ln);
      CasFreeTree(r);
      return GiveUp(f, leftover);
    }
    int lowered = 0;
    CasFreeTree(Highest(f2, kernel, &lowered));
    if (lowered >= n) {
      // The power did not go down: no progress, so stop here.
      CasFreeTree(f2);
      CasFreeTree(ln);
      CasFreeTree(r);
      return GiveUp(f, leftover);
    }
    CasFreeTree(f);
    ExprNode* done = CasMul(r, ln);
    return CasAdd(done, CasIntegrateKernelPolynomial(f2, kernel, x, 0, leftover));
  }
  CasFreeTree(c);
  int degree = 0;
  ExprNode* s = (a == 0 && flag == 0) ? Highest(r, kernel, &degree) : nullptr;
  CasFreeTree(r);
  if (!s || degree >= 2 || Holds(s, x)) {
    CasFreeTree(s);
    CasFreeTree(dl);
    return GiveUp(f, leftover);
  }
  // c = s·L': the power goes up by one.
  ExprNode* ln = CasPow(CasCopyTree(kernel), CasIntegerFromInt(n));
  ExprNode* f2 = CasEvalAndExpand(CasSub(CasCopyTree(f), CasMul(CasMul(CasCopyTree(s), dl), ln)));
  if (CasIsErrorNode(f2)) {
    CasFreeTree(f2);
    CasFreeTree(s);
    return GiveUp(f, leftover);
  }
  ExprNode* up = CasMul(CasDiv(s, CasIntegerFromInt(n + 1)), CasPow(CasCopyTree(kernel), CasIntegerFromInt(n + 1)));
  ExprNode* rest2 = nullptr;
  ExprNode* below = CasIntegrateKernelPolynomial(f2, kernel, x, 1, &rest2);
  CasFreeTree(f);
  *leftover = rest2;
  return CasAdd(below, up);
}

ExprNode* CasIntegrateWithDerivativeNode(ExprNode* f, ExprNode* d, const ExprNode* x, ExprNode** leftover) {
  CasChargeIntegrationStep();
  if (CasDegreeIn(f, d) != 1 || d->argc < 2) {
    CasFreeTree(d);
    return GiveUp(f, leftover);
  }
  // f = r·D + s.
  ExprNode* s = nullptr;
  ExprNode* r = nullptr;
  {
    ExprNode* zero = CasMakeZero();
    ExprNode* one = CasMakeOne();
    s = CasCopyTree(f);
    CasReplaceTree(&s, d, zero);
    CasClearEvaluated(s);
    s = CasEval(s);
    ExprNode* atOne = CasCopyTree(f);
    CasReplaceTree(&atOne, d, one);
    CasClearEvaluated(atOne);
    r = CasEvalAndExpand(CasSub(CasEval(atOne), CasCopyTree(s)));
    CasFreeTree(zero);
    CasFreeTree(one);
  }
  const ExprNode* g = CasFirst(d);
  const ExprNode* y = CasGetArg(d, 1);
  ExprNode* p = nullptr;
  if (!CasTreesEqual(y, x)) {
    ExprNode* rest = nullptr;
    ExprNode* big = CasIntegrateByRules(CasCopyTree(g), x, &rest);
    const bool complete = CasIntegrationLeftoverEmpty(rest);
    CasFreeTree(rest);
    if (!complete) {
      CasFreeTree(big);
      CasFreeTree(s);
      CasFreeTree(r);
      CasFreeTree(d);
      return GiveUp(f, leftover);
    }
    ExprNode* node = CasMakeBinary(kOpDiff, big, CasCopyTree(y));
    if (d->argc >= 3) CasAppendArg(node, CasCopyTree(CasGetArg(d, 2)));
    p = CasEval(node);
  } else if (d->argc == 2) {
    p = CasCopyTree(g);
  } else if (d->argc == 3) {
    ExprNode* order = CasSub(CasCopyTree(CasGetArg(d, 2)), CasMakeOne());
    if (CasIsZero(order)) {
      CasFreeTree(order);
      p = CasCopyTree(g);
    } else {
      ExprNode* node = CasMakeBinary(kOpDiff, CasCopyTree(g), CasCopyTree(y));
      CasAppendArg(node, order);
      p = CasEval(node);
    }
  } else {
    p = CasMul(CasCopyTree(d), CasCopyTree(x));
  }
  CasFreeTree(d);
  ExprNode* dr = CasDifferentiate(CasCopyTree(r), x);
  ExprNode* rest = nullptr;
  ExprNode* h = CasIntegrateByRules(CasSub(s, CasMul(CasCopyTree(p), dr)), x, &rest);
  if (!CasIntegrationLeftoverEmpty(rest)) {
    CasFreeTree(rest);
    CasFreeTree(h);
    CasFreeTree(p);
    CasFreeTree(r);
    return GiveUp(f, leftover);
  }
  CasFreeTree(rest);
  CasFreeTree(f);
  *leftover = CasMakeZero();
  return CasAdd(h, CasMul(r, p));
}
