// Products with one kernel: a polynomial times an exponential, circular or
// hyperbolic function of a linear argument is integrated by repeated parts
// on the polynomial (its derivatives times the kernel's repeated
// antiderivatives, with alternating signs); a polynomial times a power of a
// logarithm or an inverse function of a linear argument by one parts step
// on the kernel, whose derivative lowers the logarithm's power or removes
// the inverse function. The two rewritings of kernels serve the dispatcher.
#include "cas/calculus/integration/kernel_products.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/exp_trig_kernel.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

using namespace integ;

namespace {
constexpr int kOpLn = 19;
constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;
// The polynomial's degree bounds the parts steps on exponential kernels.
constexpr int kMaxExpDegree = 19;
// The logarithm's power is lowered at most this far.
constexpr int kMaxLnPower = 10;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

bool Linear(const ExprNode* u, const ExprNode* x) {
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  const bool ok = LinearIn(u, x, &a, &b);
  CasFreeTree(a);
  CasFreeTree(b);
  return ok;
}

// Kernels whose repeated antiderivatives stay of one size.
bool IsRepeatableKernel(const ExprNode* k, const ExprNode* x) {
  if (k->op == kOpPower && k->argc == 2) return !Holds(CasGetArg(k, 0), x) && Linear(CasGetArg(k, 1), x);
  if (k->op == kOpSin || k->op == kOpCos || k->op == kOpSinh || k->op == kOpCosh)
    return k->argc == 1 && Linear(CasFirst(k), x);
  return false;
}

// Kernels whose derivative is simpler than themselves: ln(u)^m (m up to
// 10) and the inverse functions of u, u linear.
bool IsDerivativeKernel(const ExprNode* k, const ExprNode* x) {
  int m = 1;
  if (k->op == kOpPower && k->argc == 2 && SmallInteger(CasGetArg(k, 1), &m)) {
    if (m < 1 || m > kMaxLnPower) return false;
    k = CasGetArg(k, 0);
    if (k->op != kOpLn) return false;
  }
  if (k->argc != 1 || !Linear(CasFirst(k), x)) return false;
  return k->op == kOpLn || (k->op >= kArcSin && k->op <= kArcTan) || (k->op >= kArcSinh && k->op <= kArcTanh);
}

// ∫ f (consumed) when the integrator leaves nothing over, else null.
ExprNode* IntegrateWhole(ExprNode* f, const ExprNode* x) {
  ExprNode* leftover = nullptr;
  ExprNode* g = CasIntegrateExpr(f, x, '0', &leftover);
  if (!CasIntegrationLeftoverEmpty(leftover) || !g || CasIsErrorNode(g)) {
    CasFreeTree(leftover);
    CasFreeTree(g);
    return nullptr;
  }
  CasFreeTree(leftover);
  return g;
}

// ∫ p·k = Σ (−1)^i p^(i)·V_(i+1), V_1 = ∫k, V_(j+1) = ∫V_j.
ExprNode* RepeatedParts(const ExprNode* p, const ExprNode* k, const ExprNode* x) {
  const int degree = CasDegreeIn(p, x);
  if (degree < 1 || degree > kMaxExpDegree) return nullptr;
  ExprNode* v = C(k);
  ExprNode* pd = C(p);
  ExprNode* result = CasMakeZero();
  for (int i = 0; i <= degree; ++i) {
    CasChargeIntegrationStep();
    ExprNode* next = IntegrateWhole(v, x);
    if (!next) {
      CasFreeTree(pd);
      CasFreeTree(result);
      return nullptr;
    }
    v = next;
    ExprNode* term = CasMul(C(pd), C(v));
    result = (i % 2 == 0) ? CasAdd(result, term) : CasSub(result, term);
    ExprNode* d = Derivative(pd, x);
    CasFreeTree(pd);
    pd = d;
  }
  CasFreeTree(v);
  CasFreeTree(pd);
  return result;
}

// ∫ p·k = q·k − ∫ q·k', q = ∫p.
ExprNode* KernelParts(const ExprNode* p, const ExprNode* k, const ExprNode* x) {
  CasChargeIntegrationStep();
  ExprNode* q = IntegrateWhole(C(p), x);
  if (!q) return nullptr;
  ExprNode* rest = CasEvalAndExpand(CasMul(C(q), Derivative(k, x)));
  ExprNode* g = IntegrateWhole(rest, x);
  if (!g) {
    CasFreeTree(q);
    return nullptr;
  }
  return CasSub(CasMul(q, C(k)), g);
}

// One term: constant · polynomial · one kernel; null for any other shape.
ExprNode* IntegrateKernelTerm(const ExprNode* term, const ExprNode* x) {
  if (!Holds(term, x)) return nullptr;
  ExprNode* constant = CasMakeOne();
  ExprNode* poly = CasMakeOne();
  const ExprNode* kernel = nullptr;
  bool shape = true;
  const int n = term->op == kOpProduct ? term->argc : 1;
  for (int i = 0; i < n && shape; ++i) {
    const ExprNode* f = term->op == kOpProduct ? CasGetArg(term, i) : term;
    if (!Holds(f, x))
      constant = CasMul(constant, C(f));
    else if (CasIsPolynomialInVar(f, x))
      poly = CasMul(poly, C(f));
    else if (!kernel)
      kernel = f;
    else
      shape = false;
  }
  ExprNode* result = nullptr;
  if (shape && kernel) {
    poly = CasEvalAndExpand(poly);
    if (IsRepeatableKernel(kernel, x) && Holds(poly, x))
      result = RepeatedParts(poly, kernel, x);
    else if (IsDerivativeKernel(kernel, x) && (Holds(poly, x) || kernel->op == kOpPower))
      result = KernelParts(poly, kernel, x);
  }
  if (result) result = CasMul(C(constant), result);
  CasFreeTree(constant);
  CasFreeTree(poly);
  // An exponential or a hyperbolic function beside a sine or cosine: through e^(i·u).
  if (!result) result = CasIntegrateTrigKernel(term, x);
  return result ? result : CasIntegrateHypTrigKernel(term, x);
}

}  // namespace

ExprNode* CasIntegrateTermsByKernel(ExprNode* integrand, const ExprNode* x, ExprNode** leftover) {
  if (!integrand) {
    *leftover = nullptr;
    return CasMakeZero();
  }
  return integ::EachTerm(integrand, x, IntegrateKernelTerm, leftover);
}

void CasRewriteTanAsQuotient(ExprNode** tree, const ExprNode* kernel) {
  if (!kernel || kernel->argc != 1 || (kernel->op != kOpTan && kernel->op != kOpTanh)) return;
  const bool circular = kernel->op == kOpTan;
  const ExprNode* u = CasFirst(kernel);
  ExprNode* quotient = CasDiv(CasMakeUnary(circular ? kOpSin : kOpSinh, CasCopyTree(u)),
                              CasMakeUnary(circular ? kOpCos : kOpCosh, CasCopyTree(u)));
  CasSubstituteReeval2(tree, kernel, quotient);
  CasFreeTree(quotient);
}

void CasRewriteLogAsLn(ExprNode** tree, const ExprNode* kernel) {
  if (!kernel || kernel->argc != 1 || kernel->op != kOpLn + 1) return;
  ExprNode* ln = CasMakeUnary(kOpLn, CasCopyTree(CasFirst(kernel)));
  ExprNode* quotient = CasDiv(ln, CasMakeUnary(kOpLn, CasMakeTen()));
  CasSubstituteReeval2(tree, kernel, quotient);
  CasFreeTree(quotient);
}
