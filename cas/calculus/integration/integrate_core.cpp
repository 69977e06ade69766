// The symbolic integration core.
#include "cas/calculus/integration/integrate_core.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/functions/trig_forms.h"
#include "cas/calculus/integration/by_parts.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_table.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/kernel_polynomials.h"
#include "cas/calculus/integration/kernel_products.h"
#include "cas/calculus/integration/power_rules.h"
#include "cas/calculus/integration/radicals.h"
#include "cas/calculus/integration/rational_integration.h"
#include "cas/calculus/integration/substitution.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

using namespace integ;

namespace {

// Leftovers above this are not retried, nor given to the radical family and
// the product method.
constexpr int kRetryNodeLimit = 250;
// The rewritten form of the trigonometric retry is combined only below this.
constexpr int kCombineNodeLimit = 600;
// At most four rule passes nest.
constexpr int kMaxRulePasses = 5;

// Hands the slot's tree to the caller and clears the slot. It is for trees that go into a
// consuming call which writes its new leftover through the same slot, so no pointer to the
// consumed tree stays behind.
ExprNode* Take(ExprNode** slot) {
  ExprNode* t = *slot;
  *slot = nullptr;
  return t;
}

// a + b, where either may be null.
ExprNode* Plus(ExprNode* a, ExprNode* b) {
  // Both operands are consumed. With both null the result is a new 0, so callers always get a tree
  // they own.
  if (!a) return b ? b : CasMakeZero();
  if (!b) return a;
  return CasAdd(a, b);
}

// Frees the tree the slot still owns before storing the new one, so value must not be that tree or
// a part of it. Slots whose tree a call has already consumed are assigned directly instead.
void SetLeftover(ExprNode** leftover, ExprNode* value) {
  CasFreeTree(*leftover);
  *leftover = value;
}

// The trigonometric retry, the exponential retry and the last substitution run only on leftovers
// that pass this test.
bool IsDerivativeFree(const ExprNode* t) { return !CasContainsOp(t, kOpDiff); }

// The trigonometric retry of the outer dispatcher (step on the leftover).
ExprNode* TrigRetry(ExprNode** leftover, ExprNode** reference, const ExprNode* x, char* level, ExprNode* a) {
  ExprNode* c = CasCopyTree(*leftover);
  // The rewrite is skipped while tanRewrite is set, that is, inside the nested integration
  // CasIntegrateByRules starts after turning a tangent into a quotient. The collect attempt
  // further down still runs then.
  if (!CasContainsOp(c, kOpComplex) && CasTanRewriteFlag() == 0) {
    const int n = CasCountNodes(c);
    bool flag = false;
    ExprNode* c2 = CasRewriteEvenTrigPowers(CasTExpandCore(c), x, &flag);
    c = nullptr;
    if (CasCountNodes(c2) < kCombineNodeLimit && !CasContainsOp(c2, kAbs)) c2 = CasCombineNode(c2);
    const int m = CasCountNodes(c2);
    // An unchanged node count is taken as no change, and growth past double as no help: from 40
    // nodes, results of 40 or 81 are refused, 39 or 80 are tried. The rewrite consumed the copy,
    // so a fresh one is made.
    if (m == n || m > 2 * n || CasIsErrorNode(c2)) {
      CasFreeTree(c2);
      c = CasCopyTree(*leftover);
    } else {
      ++*level;
      ExprNode* l2 = nullptr;
      ExprNode* g1 = CasIntegrateBySubstitution(c2, x, *level, &l2);
      ExprNode* g2 = nullptr;
      // Getting the reference back, or an error, is no progress, so the rules are not run on an
      // integrand that has already been tried.
      if (CasTreesEqual(l2, *reference) || CasIsErrorNode(g1)) {
        CasFreeTree(g1);
        g1 = nullptr;
      } else {
        ExprNode* l = nullptr;
        g2 = CasIntegrateByRules(l2, x, &l);
        l2 = l;
      }
      ExprNode* g = Plus(g1, g2);
      // With nothing gained, *leftover keeps its old form, but the rewritten form becomes the
      // reference, so the collect step and the later retries that compare with it do not run that
      // form again.
      if (CasIsZero(g)) {
        CasFreeTree(g);
        CasFreeTree(*reference);
        *reference = CasCopyTree(l2);
        c = l2;
      } else {
        SetLeftover(leftover, l2);
        a = Plus(a, g);
        c = CasCopyTree(*leftover);
      }
    }
  }
  // The second attempt collects whatever c is now: the rewritten form when it integrated to
  // nothing, else a copy of the current leftover.
  ExprNode* c3 = CasTCollectTree(c);
  if (CasTreesEqual(c3, *reference) || CasIsErrorNode(c3)) {
    CasFreeTree(c3);
    return a;
  }
  ExprNode* l3 = nullptr;
  ExprNode* g = CasIntegrateByRules(c3, x, &l3);
  // The result and the leftover change together or not at all. Updating one alone would break the
  // rule that the derivative of the result plus the leftover is the integrand.
  if (!CasIsZero(g)) {
    SetLeftover(leftover, l3);
    return Plus(a, g);
  }
  CasFreeTree(g);
  CasFreeTree(l3);
  return a;
}

// The exponential retry: exponentials or logarithms of x beside circular or
// hyperbolic functions, integrated again in exponential form.
ExprNode* ExpRetry(ExprNode** leftover, const ExprNode* reference, const ExprNode* x, ExprNode* a) {
  const int kind = CasClassifyExpTrigMix(leftover, x);
  if (kind != 1 && kind != 2) return a;
  ExprNode* s = CasTrigToExpTree(CasCopyTree(*leftover));
  if (CasTreesEqual(s, reference) || CasIsErrorNode(s)) {
    CasFreeTree(s);
    return a;
  }
  ExprNode* l4 = nullptr;
  ExprNode* g = nullptr;
  // For kind 1 the extra raise makes the rules run at depth 2 or more. Their by-parts step needs
  // depth 1, so it stays out, and one nested pass fewer is available.
  if (kind == 1) {
    CasIntegrationDepthRaise raise;
    g = CasIntegrateByRules(s, x, &l4);
  } else {
    g = CasIntegrateByRules(s, x, &l4);
  }
  // An answer with special functions is dropped, and for kind 1 also one that is still complex in
  // rectangular form. The leftover then stays in its trigonometric form, not the exponential one.
  bool keep = !CasIsZero(g) && !CasContainsSpecialFunction(g);
  if (keep && kind == 1) {
    g = CasRectangularForm(g);
    keep = !CasContainsOp(g, kOpComplex) && !CasIsErrorNode(g);
  }
  if (!keep) {
    CasFreeTree(g);
    CasFreeTree(l4);
    return a;
  }
  SetLeftover(leftover, l4);
  return Plus(a, g);
}

}  // namespace

bool CasIntegrationLeftoverEmpty(const ExprNode* leftover) {
  // A decimal zero does not count as empty, since its op is not kOpInteger. CasIntegrateByRules
  // therefore has to turn such a zero into the integer.
  return !leftover || (leftover->op == kOpInteger && CasIsZero(leftover));
}

// For 3·y·sin(x), sin(x) ends up in *holder and 3·y is returned. Either node may come out with no
// arguments or only one, so callers test argc or pass it through CasArgListToExpr before using it
// as an expression.
ExprNode* CasSplitArgsByVar(ExprNode** holder, const ExprNode* x) {
  ExprNode* node = *holder;
  ExprNode* with = CasNewNode(node->op, 0);
  ExprNode* without = CasNewNode(node->op, 0);
  while (node->argc > 0) {
    ExprNode* arg = CasPopFirstArg(node);
    CasAppendArg(Holds(arg, x) ? with : without, arg);
  }
  CasFreeTree(node);
  *holder = with;
  return without;
}

ExprNode* CasArgListToExpr(ExprNode* list) {
  if (list->argc == 1) return CasTakeFirstArg(list);
  if (list->argc == 0) {
    // An empty list becomes the neutral element of its op, so joining it back to the other part
    // changes nothing.
    const bool sum = list->op == kOpSum;
    CasFreeTree(list);
    return sum ? CasMakeZero() : CasMakeOne();
  }
  return list;
}

// Works on a copy, so *f can stay as it was until every term is done. Terms without x travel as
// one: x^2 + a + 3 is integrated as x^2 and a + 3.
int CasIntegrateSumTerms(ExprNode** f, const ExprNode* x, char level) {
  ExprNode* terms = CasCopyTree(*f);
  ExprNode* constants = CasSplitArgsByVar(&terms, x);
  // A sum wholly free of x must be declined here. Its constants would be regrouped into the same
  // sum, and CasIntegrateExpr would bring that straight back to this method.
  if (constants->argc > 0 && terms->argc == 0) {
    CasFreeTree(constants);
    CasFreeTree(terms);
    return 0;
  }
  if (constants->argc > 0)
    CasAppendArg(terms, CasArgListToExpr(constants));
  else
    CasFreeTree(constants);
  ExprNode* total = CasMakeZero();
  while (terms->argc > 0) {
    ExprNode* leftover = nullptr;
    ExprNode* part = CasIntegrateExpr(CasPopFirstArg(terms), x, level, &leftover);
    total = CasAdd(total, part ? part : CasMakeZero());
    // One term with something left over discards the whole attempt, including the terms already
    // integrated, and the caller goes on with the full sum.
    if (!CasIntegrationLeftoverEmpty(leftover)) {
      CasFreeTree(leftover);
      CasFreeTree(total);
      CasFreeTree(terms);
      return 0;
    }
    CasFreeTree(leftover);
  }
  CasFreeTree(terms);
  CasFreeTree(*f);
  *f = total;
  return 1;
}

int CasIntegrateConstFactors(ExprNode** f, const ExprNode* x, char level) {
  ExprNode* factors = CasCopyTree(*f);
  ExprNode* constants = CasSplitArgsByVar(&factors, x);
  // Without a constant factor to remove, CasIntegrateExpr would get the same product and call this
  // method again, so only the Heaviside rule is tried.
  if (constants->argc == 0) {
    CasFreeTree(constants);
    CasFreeTree(factors);
    return CasIntegrateHeavisideProduct(f, x);
  }
  ExprNode* leftover = nullptr;
  // 3·y·sin(x) is integrated as sin(x), and 3·y times -cos(x) becomes the result. If every factor
  // was constant, the empty product passes as 1.
  ExprNode* part = CasIntegrateExpr(CasArgListToExpr(factors), x, level, &leftover);
  if (!CasIntegrationLeftoverEmpty(leftover)) {
    CasFreeTree(leftover);
    CasFreeTree(part);
    CasFreeTree(constants);
    return 0;
  }
  CasFreeTree(leftover);
  CasFreeTree(*f);
  *f = CasEvalAndExpand(CasMul(CasArgListToExpr(constants), part ? part : CasMakeZero()));
  return 1;
}

ExprNode* CasIntegrateExpr(ExprNode* f, const ExprNode* x, char level, ExprNode** leftover) {
  if (!f) return nullptr;
  CasChargeIntegrationStep();
  CasDepthGuard guard;
  if (CasIsNonElementaryForm(f, x)) {
    *leftover = f;
    return CasMakeZero();
  }
  // The top op selects at most one quick rule, and derivative-divides follows if that rule
  // declines. An answer of 1 means f already holds the complete antiderivative, which is why the
  // leftover is then 0.
  bool done = false;
  if (f->op == kOpProduct)
    done = CasIntegrateConstFactors(&f, x, level);
  else if (f->op == kOpSum)
    done = CasIntegrateSumTerms(&f, x, level);
  else if (f->op == kOpPower && f->argc == 2 && !Holds(CasGetArg(f, 1), x))
    done = CasIntegratePowerRule(&f, x);
  if (!done) done = CasIntegrateDerivDivides(&f, x);
  if (done) {
    *leftover = CasMakeZero();
    return f;
  }
  // Logarithms: both kinds brought to ln form, those of sums combined.
  if (CasContainsOp(f, kLn) && CasContainsOp(f, kLog)) f = CasEvalAndExpand(f);
  if (CasContainsOp2(f, kLn, kLog)) {
    // Combining works on a copy, so an error node costs only that copy and f goes on in its old
    // form.
    ExprNode* combined = CasCombineLogarithms(CasCopyTree(f));
    if (CasIsErrorNode(combined)) {
      CasFreeTree(combined);
    } else {
      CasFreeTree(f);
      f = CasEval(CasUnwrapInternalOps(CasStripWrapperNodes(combined)));
    }
  }
  // The substitution consumes f, so a copy is kept. The retries compare their rewritten integrands
  // with it to avoid running the same one twice.
  ExprNode* reference = CasCopyTree(f);
  ExprNode* rest = nullptr;
  ExprNode* i1 = CasIntegrateBySubstitution(f, x, level, &rest);
  *leftover = nullptr;
  ExprNode* i2 = CasIntegrateByRules(rest, x, leftover);
  if (CasCountNodes(*leftover) > kRetryNodeLimit) {
    CasFreeTree(reference);
    return Plus(i1, i2);
  }
  if (!CasIntegrationLeftoverEmpty(*leftover)) {
    // The second substitution runs one level higher, '1' after '0', on what the rules left.
    ++level;
    ExprNode* w = Take(leftover);
    i2 = Plus(i2, CasIntegrateBySubstitution(w, x, level, leftover));
  }
  // Mode 1 comes before the trigonometric and exponential retries, mode 0 after them. Each step
  // takes a and the leftover and updates them as a pair; i1 is already final and joins only at the
  // end.
  ExprNode* a = CasIntegrateLastSubstitution(leftover, reference, x, i2, 1);
  if (!CasIntegrationLeftoverEmpty(*leftover) && IsDerivativeFree(*leftover) && CasHasTrigKernel(*leftover, x))
    a = TrigRetry(leftover, &reference, x, &level, a);
  if (!CasIntegrationLeftoverEmpty(*leftover) && IsDerivativeFree(*leftover))
    a = ExpRetry(leftover, reference, x, a);
  a = CasIntegrateLastSubstitution(leftover, reference, x, a, 0);
  CasFreeTree(reference);
  if (!*leftover) *leftover = CasMakeZero();
  return Plus(i1, a);
}

ExprNode* CasIntegrateByRules(ExprNode* f, const ExprNode* x, ExprNode** leftover) {
  CasChargeIntegrationStep();
  CasIntegrationDepthRaise raise;
  // The raise lasts until return, so depth counts the passes still open on the call stack plus the
  // raises of the retries. The outermost pass runs at 1, and one that sees 5 hands its integrand
  // back untouched.
  if (CasIntegrationDepth() >= kMaxRulePasses) {
    *leftover = f;
    return CasMakeZero();
  }
  if (!f || (f->op == kOpInteger && CasIsZero(f))) {
    CasFreeTree(f);
    *leftover = CasMakeZero();
    return CasMakeZero();
  }
  ExprNode* pairs = nullptr;
  ExprNode* sum = CasIntegratePowerTerms(CasEvalAndExpand(f), x, &pairs);
  // pairs holds the terms the power rules did not take, so an empty list means the integral is
  // complete.
  if (pairs->argc == 0) {
    CasFreeTree(pairs);
    *leftover = CasMakeZero();
    return sum;
  }
  ExprNode* l = nullptr;
  CasChargeIntegrationStep();
  sum = Plus(sum, CasIntegrateRational(CasTermListToSum(pairs, CasCopyTree(x)), CasCopyTree(x), &l));
  if (!l) l = CasMakeZero();
  if (CasContainsOp(l, kOpComplex)) l = CasEvalAndExpand(l);
  if (ExprNode* kernel = CasLeadingKernel(l, x)) {
    CasChargeIntegrationStep();
    if ((kernel->op == kLn || kernel->op == kLog) && kernel->argc == 1) {
      // The kernel has to be rebuilt together with l: once log has become ln inside l, the
      // polynomial test against the old log kernel would no longer match.
      if (kernel->op == kLog) {
        CasRewriteLogAsLn(&l, kernel);
        ExprNode* ln = CasMakeUnary(kLn, CasCopyTree(CasFirst(kernel)));
        CasFreeTree(kernel);
        kernel = CasEval(ln);
      }
      if (CasIsPolynomialInVar(l, kernel)) {
        ExprNode* rest = nullptr;
        sum = Plus(sum, CasIntegrateKernelPolynomial(l, kernel, x, 0, &rest));
        l = rest;
      }
      CasFreeTree(kernel);
    } else if (kernel->op == kOpDiff && kernel->argc > 1) {
      ExprNode* rest = nullptr;
      sum = Plus(sum, CasIntegrateWithDerivativeNode(l, kernel, x, &rest));
      l = rest;
    } else if ((kernel->op == kTan && kernel->argc == 1 && CasContainsOp2(l, kSin, kCos)) ||
               (kernel->op == kTanh && kernel->argc == 1 && CasContainsOp2(l, kSinh, kCosh))) {
      // The quotient form is tried on a copy. If it gives nothing, l keeps its tan or tanh form
      // for the rules below.
      ExprNode* copy = CasCopyTree(l);
      CasRewriteTanAsQuotient(&copy, kernel);
      ExprNode* rest = nullptr;
      ExprNode* g = nullptr;
      {
        // While this is 1, TrigRetry in the nested call skips its rewrite. The inner block ends
        // the scope right after the call, so the rest of this pass sees the old value.
        CasIntegrationValueScope tan(g_cas.integration.tanRewrite, 1);
        g = CasIntegrateExpr(CasEvalAndExpand(copy), x, '0', &rest);
      }
      if (!g || CasIsZero(g)) {
        CasFreeTree(g);
        CasFreeTree(rest);
      } else {
        sum = Plus(sum, g);
        SetLeftover(&l, rest);
      }
      CasFreeTree(kernel);
    } else {
      CasFreeTree(kernel);
    }
  }
  if (!l) l = CasMakeZero();
  ExprNode* rest = nullptr;
  // From here each family works on what the one before left and adds its part to sum: the table,
  // the terms by kernel, the radicals, then parts.
  CasChargeIntegrationStep();
  sum = Plus(sum, CasIntegrateTable(l, x, &rest));
  l = rest ? rest : CasMakeZero();
  // A decimal zero would pass for a real leftover in CasIntegrationLeftoverEmpty and set off
  // further rules and retries.
  if (CasIsDecimalZero(l)) {
    CasFreeTree(l);
    l = CasMakeZero();
  }
  CasChargeIntegrationStep();
  sum = Plus(sum, CasIntegrateTermsByKernel(CasEvalAndExpand(l), x, leftover));
  if (!*leftover) *leftover = CasMakeZero();
  if (CasCountNodes(*leftover) <= kRetryNodeLimit) {
    if (!CasIntegrationLeftoverEmpty(*leftover)) {
      CasChargeIntegrationStep();
      ExprNode* plain = nullptr;
      ExprNode* radical = nullptr;
      sum = Plus(sum, CasIntegrateRadicals(Take(leftover), x, &plain, &radical));
      *leftover = Plus(plain, radical);
    }
    // Parts is tried only in the outermost pass. A nested pass, or one under a retry that raised
    // the depth, returns the product as leftover.
    if ((*leftover)->op == kOpProduct && CasIntegrationDepth() == 1) {
      ExprNode* num = nullptr;
      ExprNode* den = nullptr;
      CasSplitFraction(CasCopyTree(*leftover), &num, &den);
      // A rational function the rational family left is not helped by parts.
      const bool rational = CasIsPolynomialInVar(num, x) && CasIsPolynomialInVar(den, x);
      if (!CasContainsOp2(den, kSin, kCos) && !rational) {
        CasChargeIntegrationStep();
        // The leftover is only lent here. A non-null answer is taken as the whole antiderivative,
        // so the leftover becomes 0.
        if (ExprNode* parts = CasIntegrateProductParts(*leftover, x)) {
          sum = Plus(sum, parts);
          SetLeftover(leftover, CasMakeZero());
        }
      }
      CasFreeTree(num);
      CasFreeTree(den);
    }
  }
  return sum;
}

ExprNode* CasIntegrateLastSubstitution(ExprNode** leftover, const ExprNode* r, const ExprNode* x, ExprNode* a,
                                       int mode) {
  if (CasIntegrationLeftoverEmpty(*leftover) || !IsDerivativeFree(*leftover)) return a;
  // The collected form is tried first. If no substitution is found in it, v is copied anew from
  // the leftover and tried as it stands; collected records which form succeeded.
  ExprNode* v = CasTCollectTree(CasCopyTree(*leftover));
  ExprNode* q = CasFindSubstitution(&v, x, mode);
  const bool collected = q != nullptr;
  if (!q) {
    CasFreeTree(v);
    v = CasCopyTree(*leftover);
    q = CasFindSubstitution(&v, x, mode);
  }
  // An integrand equal to the reference has been through the rules already, so a and the leftover
  // are returned as they were.
  if (!q || CasTreesEqual(v, r)) {
    CasFreeTree(q);
    CasFreeTree(v);
    return a;
  }
  ExprNode* rest = nullptr;
  ExprNode* g = nullptr;
  // The raise keeps the by-parts step out of the pass over the collected form; the uncollected
  // form may still reach it.
  if (collected) {
    CasIntegrationDepthRaise raise;
    g = CasIntegrateByRules(v, x, &rest);
  } else {
    g = CasIntegrateByRules(v, x, &rest);
  }
  if (!g || CasIsZero(g)) {
    CasFreeTree(g);
    CasFreeTree(rest);
    CasFreeTree(q);
    return a;
  }
  // The rules ran in t = q(x) written as x: what they left is, in x, L(q)·q'.
  CasSubstituteReeval2(&g, x, q);
  if (CasIntegrationLeftoverEmpty(rest)) {
    CasFreeTree(rest);
    SetLeftover(leftover, CasMakeZero());
  } else {
    // The factor q' comes from dt = q'(x) dx. If q were 2·x, a rest of t would come back as 2·x·2
    // = 4·x.
    ExprNode* back = CasSubstituteAndReeval(rest, x, q);
    SetLeftover(leftover, CasMul(back, Derivative(q, x)));
  }
  CasFreeTree(q);
  a = Plus(a, g);
  // The simplification covers all of a, including what earlier steps had put into it.
  return collected ? CasTrigSimplify(a, 1) : a;
}
