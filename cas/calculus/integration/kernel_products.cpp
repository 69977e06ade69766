// Products with one kernel. A term is integrated by the rule of its one
// kernel: an exponential b^v by repeated parts on the factor beside it, a
// circular function as a part of e^(i·u), a hyperbolic one through e^u and
// e^(−u), a polynomial in ln(u) power by power, an inverse function by one
// parts step. Before them a rational term goes to the rational family and a
// term with a linear first factor u is tried as u·G − u'·∫G. Where these
// leave something over, the older term rules (repeated parts with the
// kernel's own antiderivatives, one parts step on a logarithm or an inverse
// function, exponentials beside a sine or cosine) may still answer whole.
// The two rewritings of kernels serve the dispatcher.
#include "cas/calculus/integration/kernel_products.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/exp_trig_kernel.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/power_rules.h"
#include "cas/calculus/integration/radicals.h"
#include "cas/calculus/integration/rational_integration.h"
#include "cas/calculus/limits/partial_fractions.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace integ;

namespace {
constexpr int kOpLn = 19;
constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;
// The polynomial's degree bounds the parts steps on exponential kernels.
constexpr int kMaxExpDegree = 19;
// The logarithm's power is lowered at most this far.
constexpr int kMaxLnPower = 10;
// The ln reduction combines its integrand into one fraction only below this size.
constexpr int kLnCombineNodes = 150;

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

// The older rule of one term: constant · polynomial · one kernel; null for
// any other shape or when a sub-integral is not integrated whole.
ExprNode* PresentKernelRule(const ExprNode* term, const ExprNode* x) {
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
  if (!result) result = CasIntegrateExpTrigProduct(term, x);
  return result ? result : CasIntegrateHypTrigKernel(term, x);
}


ExprNode* Nothing(ExprNode* p, ExprNode* k, ExprNode** leftover) {
  CasFreeTree(k);
  *leftover = p;
  return CasMakeZero();
}

bool Empty(const ExprNode* t) { return CasIntegrationLeftoverEmpty(t); }

// x occurs in t only through sums, products and integer powers.
bool RationalIn(const ExprNode* t, const ExprNode* x) {
  CasDepthGuard guard;
  if (!Holds(t, x) || CasTreesEqual(t, x)) return true;
  if (t->op == kOpSum || t->op == kOpProduct) {
    for (const ExprNode* a : CasArgVector(t))
      if (!RationalIn(a, x)) return false;
    return true;
  }
  if (t->op == kOpPower && t->argc == 2 && CasGetArg(t, 1)->op == kOpInteger) return RationalIn(CasGetArg(t, 0), x);
  return false;
}

// f (borrowed) as a polynomial in the kernel k: its highest power *m (the
// degree) and that power's coefficient, free of k; null when f has none.
ExprNode* HighestCoefficient(const ExprNode* f, const ExprNode* k, int* m) {
  *m = CasDegreeIn(f, k);
  if (*m < 1) return nullptr;
  ExprNode* top = CasMakeZero();
  const int n = f->op == kOpSum ? f->argc : 1;
  for (int i = 0; i < n; ++i) {
    const ExprNode* term = f->op == kOpSum ? CasGetArg(f, i) : f;
    if (CasDegreeIn(term, k) == *m) top = CasAdd(top, C(term));
  }
  ExprNode* c = CasEvalAndExpand(CasDiv(top, CasPow(C(k), CasIntegerFromInt(*m))));
  if (CasContainsTree(k, c) || CasIsErrorNode(c) || CasIsZero(c)) {
    CasFreeTree(c);
    return nullptr;
  }
  return c;
}

// ∫c by the rules when nothing is left over, else null (c consumed).
ExprNode* RulesWhole(ExprNode* c, const ExprNode* x) {
  ExprNode* rest = nullptr;
  ExprNode* r = CasIntegrateByRules(c, x, &rest);
  const bool whole = Empty(rest);
  CasFreeTree(rest);
  if (!whole || !r || CasIsZero(r) || CasIsErrorNode(r)) {
    CasFreeTree(r);
    return nullptr;
  }
  return r;
}

// The logarithms the rules build take abs in real mode; against the kernel
// ln(u), where ln(u) has a value, ln(abs(u)) is ln(u).
ExprNode* ReadAbsAsKernel(ExprNode* r, const ExprNode* kernel) {
  if (kernel->argc != 1) return r;
  ExprNode* absolute = CasMakeUnary(kLn, CasMakeUnary(kAbs, C(CasFirst(kernel))));
  if (CasReplaceTree(&r, absolute, kernel)) {
    CasClearEvaluated(r);
    r = CasEval(r);
  }
  CasFreeTree(absolute);
  return r;
}

ExprNode* AddLeftover(ExprNode* rest, ExprNode* more) {
  if (Empty(more)) {
    CasFreeTree(more);
    return rest;
  }
  return Empty(rest) ? (CasFreeTree(rest), more) : CasAdd(rest, more);
}

// rest holds one of the kernels of term, or the partner of a circular or
// hyperbolic one (cos(u) for sin(u)).
bool HoldsKernelOf(const ExprNode* rest, const ExprNode* term, const ExprNode* x) {
  ExprNode* kernels = CasNewNode(kOpList, 0);
  CasCollectKernels(term, x, 2, &kernels);
  bool holds = false;
  for (const ExprNode* k : CasArgVector(kernels)) {
    holds = holds || CasContainsTree(k, rest);
    const int partner = k->op == kOpSin ? kOpCos : k->op == kOpCos ? kOpSin : k->op == kOpSinh ? kOpCosh
                                                                     : k->op == kOpCosh ? kOpSinh : 0;
    if (!holds && partner && k->argc == 1) {
      ExprNode* other = CasMakeUnary(partner, C(CasFirst(k)));
      holds = CasContainsTree(other, rest);
      CasFreeTree(other);
    }
  }
  CasFreeTree(kernels);
  return holds;
}

// One term by its kernel; where that leaves something over, the older rule
// may still answer it whole.
ExprNode* IntegrateTerm(ExprNode* term, const ExprNode* x, ExprNode** leftover) {
  ExprNode* keep = C(term);
  ExprNode* rest = nullptr;
  ExprNode* r = CasIntegrateProductByKernel(term, x, &rest);
  if (!Empty(rest)) {
    if (ExprNode* whole = PresentKernelRule(keep, x)) {
      CasFreeTree(r);
      CasFreeTree(rest);
      r = whole;
      rest = CasMakeZero();
    } else if (CasCountNodes(rest) >= CasCountNodes(keep) && HoldsKernelOf(rest, keep, x)) {
      // A partial answer whose rest still holds the term's kernel and is no
      // smaller (the repeated parts of −3·sin(x^2) leave 3·cos(x^2)/(2·x^2))
      // only hands the later rules and retries a larger integrand: the term
      // stays whole. A rest free of the kernel (−x^2/(2·(1 − x^2)^(1/2))
      // of x·arcsin(x)) is progress and is kept.
      CasFreeTree(r);
      CasFreeTree(rest);
      r = CasMakeZero();
      rest = keep;
      keep = nullptr;
    }
  }
  CasFreeTree(keep);
  *leftover = rest ? rest : CasMakeZero();
  return r;
}

}  // namespace

ExprNode* CasIntegrateTermsByKernel(ExprNode* integrand, const ExprNode* x, ExprNode** leftover) {
  if (!integrand) {
    *leftover = nullptr;
    return CasMakeZero();
  }
  if (integrand->op != kOpSum) return IntegrateTerm(integrand, x, leftover);
  CasDepthGuard guard;
  ExprNode* result = CasMakeZero();
  ExprNode* rest = CasMakeZero();
  for (ExprNode* term : CasTakeArgVector(integrand)) {
    ExprNode* l = nullptr;
    result = CasAdd(result, IntegrateTerm(term, x, &l));
    rest = AddLeftover(rest, l);
  }
  CasFreeTree(integrand);
  *leftover = rest;
  return result;
}

ExprNode* CasIntegrateProductByKernel(ExprNode* p, const ExprNode* x, ExprNode** leftover) {
  CasChargeIntegrationStep();
  if (CasIsPolynomialInVar(p, x)) {
    // Polynomial terms come from the hyperbolic rewriting (x·cosh(x)^2 has
    // x/2); the rational family takes only terms with x in a denominator.
    ExprNode* pairs = nullptr;
    ExprNode* r = CasIntegratePowerTerms(CasEvalAndExpand(p), x, &pairs);
    *leftover = pairs->argc == 0 ? (CasFreeTree(pairs), CasMakeZero()) : CasTermListToSum(pairs, C(x));
    return r;
  }
  if (p->op != kOpProduct) return Nothing(p, nullptr, leftover);
  if (RationalIn(p, x)) {
    ExprNode* rest = nullptr;
    ExprNode* r = CasIntegrateRational(p, C(x), &rest);
    *leftover = rest ? rest : CasMakeZero();
    return r;
  }
  ExprNode* rest = nullptr;
  if (ExprNode* r = CasIntegrateLinearFactorByParts(C(p), x, &rest)) {
    CasFreeTree(p);
    *leftover = rest;
    return r;
  }
  ExprNode* kernels = CasNewNode(kOpList, 0);
  // A factor ln(u) may stand beside one other kernel.
  bool lnFactor = false;
  for (const ExprNode* f : CasArgVector(p)) lnFactor = lnFactor || f->op == kLn;
  const int limit = lnFactor ? 2 : 1;
  if (!CasCollectKernels(p, x, limit, &kernels) || kernels->argc == 0) {
    CasFreeTree(kernels);
    return Nothing(p, nullptr, leftover);
  }
  ExprNode* k = C(CasFirst(kernels));
  CasFreeTree(kernels);
  switch (k->op) {
    case kOpPower:
      if (!Holds(CasGetArg(k, 0), x)) return CasIntegrateExpKernel(p, k, x, leftover);
      break;
    case kLn:
      return CasIntegrateLnKernel(p, k, x, leftover);
    case kSin:
    case kCos:
      return CasIntegrateTrigKernel(p, k, x, leftover);
    case kArcSin:
    case kArcCos:
    case kArcSinh:
    case kArcCosh:
      return CasIntegrateInverseKernel(p, k, x, leftover);
    case kSinh:
    case kCosh:
      return CasIntegrateHypKernel(p, k, x, leftover);
    default:
      break;
  }
  return Nothing(p, k, leftover);
}

int CasCollectKernels(const ExprNode* t, const ExprNode* x, int limit, ExprNode** kernels) {
  CasDepthGuard guard;
  if ((*kernels)->argc > limit) return 0;
  if (t->op <= kOpString || CasTreesEqual(t, x) || !Holds(t, x)) return 1;
  if (t->op == kOpSum || t->op == kOpProduct) {
    for (const ExprNode* a : CasArgVector(t))
      if (!CasCollectKernels(a, x, limit, kernels)) return 0;
    return 1;
  }
  if (t->op == kOpPower && t->argc == 2 && CasGetArg(t, 1)->op == kOpInteger)
    return CasCollectKernels(CasGetArg(t, 0), x, limit, kernels);
  if ((*kernels)->argc >= limit) return 0;
  CasPrependArg(*kernels, C(t));
  return 1;
}

namespace {

// A rational function beside square roots of linear or quadratic forms is
// the radical family's: it answers in closed form, while a parts step would
// integrate a radical antiderivative a second time, which costs seconds and
// can exhaust the engine's memory.
bool RadicalFamilyShape(const ExprNode* p, const ExprNode* x) {
  bool radical = false;
  for (const ExprNode* f : CasArgVector(p)) {
    if (CasRadicalNumerator(f, x) != 0) radical = true;
    else if (!RationalIn(f, x)) return false;
  }
  return radical;
}

}  // namespace

ExprNode* CasIntegrateLinearFactorByParts(ExprNode* p, const ExprNode* x, ExprNode** leftover) {
  *leftover = nullptr;
  // The linear factor is looked for among the factors: the engine's order
  // puts exponentials and other functions before x.
  int at = -1;
  for (int i = 0; p->op == kOpProduct && p->argc > 1 && i < p->argc && at < 0; ++i) {
    const ExprNode* f = CasGetArg(p, i);
    if (CasIsPolynomialInVar(f, x) && CasDegreeIn(f, x) == 1) at = i;
  }
  CasPartsNestingScope nesting;
  if (at < 0 || RadicalFamilyShape(p, x) || nesting.Refused()) {
    CasFreeTree(p);
    return nullptr;
  }
  const ExprNode* u = CasGetArg(p, at);
  CasChargeIntegrationStep();
  ExprNode* g = CasMakeOne();
  for (int i = 0; i < p->argc; ++i)
    if (i != at) g = CasMul(g, C(CasGetArg(p, i)));
  ExprNode* rest = nullptr;
  ExprNode* big = CasIntegrateExpr(g, x, '1', &rest);
  // G holding the integrand again would only go round in a circle.
  const bool usable = Empty(rest) && big && !CasIsErrorNode(big) && !CasIsZero(big) && !CasContainsTree(p, big);
  CasFreeTree(rest);
  ExprNode* h = usable ? RulesWhole(C(big), x) : nullptr;
  if (!h) {
    CasFreeTree(big);
    CasFreeTree(p);
    return nullptr;
  }
  ExprNode* du = Derivative(u, x);
  ExprNode* first = CasMul(C(u), big);
  ExprNode* second = CasMul(du, h);
  CasFreeTree(p);
  *leftover = CasMakeZero();
  return CasSub(first, second);
}

ExprNode* CasIntegrateLnKernel(ExprNode* f, ExprNode* l, const ExprNode* x, ExprNode** leftover) {
  CasChargeIntegrationStep();
  int n = CasDegreeIn(f, l);
  CasPartsNestingScope nesting;
  if (l->op != kLn || n < 0 || n > kMaxLnPower || nesting.Refused()) return Nothing(f, l, leftover);
  ExprNode* result = CasMakeZero();
  ExprNode* rest = CasMakeZero();
  while (n != 0) {
    CasChargeIntegrationStep();
    int m = 0;
    ExprNode* c = HighestCoefficient(f, l, &m);
    ExprNode* s = c ? RulesWhole(c, x) : nullptr;
    if (!s) break;
    s = ReadAbsAsKernel(s, l);
    // With S = ∫c a constant multiple of L, ∫c·L^m = S·L^m/(m + 1); else by
    // parts ∫c·L^m = S·L^m − ∫S·m·L^(m−1)·L', one power lower.
    ExprNode* ratio = CasDiv(C(s), C(l));
    const bool recurring = !Holds(ratio, x) && !CasIsErrorNode(ratio);
    CasFreeTree(ratio);
    ExprNode* t = CasPow(C(l), CasIntegerFromInt(m));
    if (recurring) t = CasDiv(t, CasIntegerFromInt(m + 1));
    ExprNode* st = CasMul(s, t);
    result = CasAdd(result, C(st));
    ExprNode* minus = CasMul(CasMakeMinusOne(), st);
    f = CasEvalAndExpand(CasAdd(f, CasDifferentiate(minus, x)));
    if (CasCountNodes(f) < kLnCombineNodes) f = CasCombineNode(f);
    const int d = CasDegreeIn(f, l);
    if (d >= n) {
      CasFreeTree(l);
      *leftover = AddLeftover(rest, f);
      return result;
    }
    n = d;
  }
  if (CasHasOtherLogKernel(f, x, kLn)) {
    rest = AddLeftover(rest, f);
  } else {
    ExprNode* more = nullptr;
    result = CasAdd(result, CasIntegrateByRules(f, x, &more));
    rest = AddLeftover(rest, more);
  }
  CasFreeTree(l);
  *leftover = rest;
  return result;
}

ExprNode* CasIntegrateInverseKernel(ExprNode* f, ExprNode* k, const ExprNode* x, ExprNode** leftover) {
  CasChargeIntegrationStep();
  int m = 0;
  ExprNode* c = CasDegreeIn(f, k) == 1 ? HighestCoefficient(f, k, &m) : nullptr;
  if (!c) return Nothing(f, k, leftover);
  ExprNode* s = nullptr;
  if (!Holds(c, x)) {
    // ∫c·K = c·∫K.
    ExprNode* r = RulesWhole(C(k), x);
    s = r ? CasMul(c, r) : (CasFreeTree(c), nullptr);
  } else {
    // A coefficient in x: c·∫K would leave c·K over again; parts the other
    // way, ∫c·K = C·K − ∫C·K' with C = ∫c, leave only C·K'.
    ExprNode* big = RulesWhole(c, x);
    s = big ? CasMul(big, C(k)) : nullptr;
  }
  if (!s) return Nothing(f, k, leftover);
  ExprNode* n = CasPartialFractions(CasEvalAndExpand(CasSub(C(f), Derivative(s, x))), k);
  int power = 0;
  ExprNode* lead = CasDegreeIn(n, k) >= 1 ? HighestCoefficient(n, k, &power) : nullptr;
  const bool passes = !CasIsErrorNode(n) && (CasDegreeIn(n, k) < 1 || (lead && CasIsPolynomialInVar(lead, x)));
  CasFreeTree(lead);
  if (!passes) {
    CasFreeTree(n);
    CasFreeTree(s);
    return Nothing(f, k, leftover);
  }
  CasFreeTree(f);
  CasFreeTree(k);
  *leftover = n;
  return s;
}

bool CasHasOtherLogKernel(const ExprNode* t, const ExprNode* x, int op) {
  CasDepthGuard guard;
  if (t->op <= kOpString) return false;
  if ((t->op == kLn || t->op == kArcTan || t->op == kArcTanh) && t->op != op && Holds(t, x)) return true;
  for (const ExprNode* a : CasArgVector(t))
    if (CasHasOtherLogKernel(a, x, op)) return true;
  return false;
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
