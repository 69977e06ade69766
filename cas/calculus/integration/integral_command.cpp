// The integral command.
#include "cas/calculus/integration/integral_command.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/calc_memo.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/derivatives/delta_heaviside.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/functions/trig_forms.h"
#include "cas/calculus/integration/by_parts.h"
#include "cas/calculus/integration/definite.h"
#include "cas/calculus/integration/definite_shortcuts.h"
#include "cas/calculus/integration/integral_deriv_divides.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/numeric_integral.h"
#include "cas/calculus/integration/power_rules.h"
#include "cas/calculus/integration/rational_parts.h"
#include "cas/calculus/limits/expr_cost.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace integ;

namespace {

// Used in two ways here: CasIntegral raises it when an integral is left under the symbolic block,
// and CasIntegrateNode catches it from the numeric integrator and keeps the integral node instead.
constexpr int kCasCantSolve = 27;
// Raised when a bound or the given integration constant contains the variable of integration.
constexpr int kCasDependentValue = 46;
// Integrands below this are tried in their expanded form too.
constexpr int kExpandNodeLimit = 300;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

bool HasOp(const ExprNode* t, int op) {
  return CasFindNode(t, [op](const ExprNode* n) { return n->op == op; });
}

bool HoldsE(const ExprNode* t) { return HasOp(t, kOpE); }

bool HasRelation(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return CasIsRelation(n); });
}

// The split-exponent mode as it was when the command started, put back on
// every way out (an engine error included).
class SplitExponentScope {
 public:
  // The saved mode is the one on entry, so the switching on in SplitPowers and the switching off
  // after the symbolic attempt both stay inside one CasIntegrateNode call, recursive calls
  // included.
  SplitExponentScope() : was_(CasSplitExponentMode()) {}
  ~SplitExponentScope() {
    if (was_)
      CasSplitExponentModeOn();
    else
      CasSplitExponentModeOff();
  }
  // A copy would put the mode back a second time, at the end of its own life.
  SplitExponentScope(const SplitExponentScope&) = delete;
  SplitExponentScope& operator=(const SplitExponentScope&) = delete;

 private:
  bool was_;
};

bool ApproxWanted() { return CasGetApproxTreeSwitch() != 0 || CasGetDecimalMode() == 1; }

// Stores the pointer without freeing the old integrand: callers pass a tree built by consuming the
// old one, or free the old one themselves.
void SetIntegrand(ExprNode* node, ExprNode* f) { CasSetArgAt(node, 0, f); }

ExprNode* Flagged(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

// A direct argument has the op.
bool ArgWithOp(const ExprNode* node, int op) {
  for (int i = 0; i < node->argc; ++i)
    if (CasGetArg(node, i)->op == op) return true;
  return false;
}

ExprNode* InverseWalk(ExprNode* t, bool* changed) {
  CasDepthGuard guard;
  if (t->op <= kOpString) return t;
  // Arguments go first, so nested forms fall in one pass: in arcsin(sin(arctan(tan(x)))) the inner
  // pair becomes x, and the outer pair then sees arcsin(sin(x)).
  for (int i = 0; i < t->argc; ++i) CasSetArgAt(t, i, InverseWalk(CasGetArg(t, i), changed));
  // Gives the function that the inverse would cancel, or 0 when t is not one of the three
  // inverses.
  const int inner = t->op == kArcSin ? kSin : t->op == kArcCos ? kCos : t->op == kArcTan ? kTan : 0;
  if (inner && t->argc == 1 && CasFirst(t)->op == inner && CasFirst(t)->argc == 1) {
    *changed = true;
    // The inner call removes the inverse function and the outer call removes the sine, cosine or
    // tangent, which leaves u itself.
    return CasTakeFirstArg(CasTakeFirstArg(t));
  }
  return t;
}

bool IsIntegerTerm(const ExprNode* t) { return t->op == kOpInteger; }

// Turns 2^(x + 3) into 2^3·2^x. The exponent must be a sum of exactly two terms with an integer
// among them, so 2^(x + y + 3) stays whole.
ExprNode* SplitPowers(ExprNode* t) {
  CasDepthGuard guard;
  if (t->op <= kOpString) return t;
  for (int i = 0; i < t->argc; ++i) CasSetArgAt(t, i, SplitPowers(CasGetArg(t, i)));
  if (t->op != kOpPower || t->argc != 2) return t;
  ExprNode* b = CasFirst(t);
  const ExprNode* e = CasGetArg(t, 1);
  if (!CasIsRealConstant(b) || b->op == kOpPi || b->op == kOpE || e->op != kOpSum || e->argc != 2) return t;
  // The sign test runs on a copy because b still belongs to t.
  ExprNode* bb = C(b);
  const bool positive = CasIsKnownPositive(bb);
  CasFreeTree(bb);
  if (!positive) return t;
  const ExprNode* n = IsIntegerTerm(CasFirst(e)) ? CasFirst(e) : IsIntegerTerm(CasGetArg(e, 1)) ? CasGetArg(e, 1)
                                                                                              : nullptr;
  if (!n) return t;
  const ExprNode* s = n == CasFirst(e) ? CasGetArg(e, 1) : CasFirst(e);
  // The mode must be on before the product is built, so that the simplifier leaves the two powers
  // of the same base apart. It stays on after the return, for the integration that follows.
  CasSplitExponentModeOn();
  ExprNode* product = CasMul(CasPow(C(b), C(n)), CasPow(C(b), C(s)));
  // b, n and s all point into t, so t can go only after the product has been built from copies.
  CasFreeTree(t);
  return product;
}

bool TermHoldsSinAndCos(const ExprNode* t) { return HasOp(t, kSin) && HasOp(t, kCos); }

bool IsRationalLeaf(const ExprNode* t) { return t->op == kOpInteger || t->op == kOpFraction; }

// c·sin(k·x) or c·cos(k·x) with rational c and k, in radians: no identity, collection,
// expansion or combination makes it smaller, so the trigonometric pass over an answer
// gives it back as it was (that pass was nearly all the time of ∫sin(x) and ∫cos(2·x)).
bool IsLoneCircularTerm(const ExprNode* g, const ExprNode* x) {
  if (CasGetAngleUnit() != 1) return false;
  const ExprNode* f = g;
  if (g->op == kOpProduct) {
    // Relies on the rational factor standing first in the product: -1/2·cos(2·x) passes here and
    // then again for 2·x, while x·sin(x) is refused.
    if (g->argc != 2 || !IsRationalLeaf(CasFirst(g))) return false;
    f = CasGetArg(g, 1);
  }
  if ((f->op != kSin && f->op != kCos) || f->argc != 1) return false;
  const ExprNode* u = CasFirst(f);
  if (u->op == kOpName) return CasTreesEqual(u, x);
  return u->op == kOpProduct && u->argc == 2 && IsRationalLeaf(CasFirst(u)) && CasTreesEqual(CasGetArg(u, 1), x);
}

}  // namespace

ExprNode* CasIntegrateToPair(ExprNode* f, ExprNode* x) {
  if (!f) {
    CasFreeTree(x);
    return nullptr;
  }
  // Integration by parts integrates the same factors on each of its tries, and the
  // definite integrals of step functions try parts again and again: within parts each
  // integrand is worked out once per calculation (its steps still charged to the budget).
  // Outside parts an integrand is rarely met twice, and the asking would cost more.
  CasMemoQuery memo;
  ExprNode* known = nullptr;
  // On a hit f and x are freed here, since the caller has given both away. A query that was not
  // asked stays as constructed and is still handed to CasMemoKeepTree below.
  if (CasByPartsDepth() > 0 && CasMemoFindTree(CasMemoStep::kIntegral, f, &memo, &known, x)) {
    CasFreeTree(f);
    CasFreeTree(x);
    return known;
  }
  ExprNode* part = nullptr;
  ExprNode* leftover = nullptr;
  // An integrand free of x needs no rules: 5 in x gives the pair [5·x, 0].
  if (!Holds(f, x)) {
    part = CasMul(f, C(x));
    leftover = CasMakeZero();
  } else {
    // This function can be reached from inside another integration through parts, so the depth and
    // the tangent rewrite state start from 0 for this integrand.
    CasIntegrationValueScope depth(g_cas.integration.depth, 0);
    CasIntegrationValueScope tan(g_cas.integration.tanRewrite, 0);
    part = CasIntegrateExpr(f, x, '0', &leftover);
    // The core may hand back null for either half; zeros take their place so that callers can read
    // both elements of the pair without a test.
    if (!part) part = CasMakeZero();
    if (!leftover) leftover = CasMakeZero();
  }
  CasFreeTree(x);
  ExprNode* pair = CasNewNode(kOpList, 0);
  CasAppendArg(pair, part);
  CasAppendArg(pair, leftover);
  CasMemoKeepTree(memo, pair);
  return pair;
}

// Uses log(u) = ln(u)/ln(10): x·log(x) is changed in place to x·ln(x) and 1/ln(10) is returned.
// The caller must multiply its answer by that factor, or the result belongs to a different
// integrand.
ExprNode* CasLogFactorsToLn(ExprNode* f) {
  ExprNode* factor = CasMakeOne();
  // A lone log(x), or a sum holding logs, is left as it is and gives the factor 1.
  if (!f || f->op != kOpProduct || !HasOp(f, kLog)) return factor;
  for (int i = 0; i < f->argc; ++i) {
    ExprNode* a = CasGetArg(f, i);
    // Direct one-argument factors qualify; a log deeper down, as in x·sin(log(x)), is not a
    // constant multiple of the ln form and stays.
    if (a->op != kLog || a->argc != 1) continue;
    a->op = kLn;
    factor = CasDiv(factor, CasMakeUnaryEval(kLn, CasMakeTen()));
  }
  return factor;
}

ExprNode* CasRewriteInverseTrig(ExprNode* f, bool* changed) {
  bool any = false;
  f = InverseWalk(f, &any);
  if (changed) *changed = any;
  return f;
}

bool CasHasHalfPower(const ExprNode* f) {
  return CasFindNode(f, [](const ExprNode* n) {
    return n->op == kOpPower && n->argc == 2 && (CasIsHalf(CasGetArg(n, 1)) || CasIsMinusHalf(CasGetArg(n, 1)));
  });
}

ExprNode* CasSplitNumericPowerSums(ExprNode* f) { return SplitPowers(f); }

bool CasHasComplexExp(const ExprNode* f) {
  return CasFindNode(f, [](const ExprNode* n) {
    return n->op == kOpPower && n->argc == 2 && CasFirst(n)->op == kOpE && HasOp(CasGetArg(n, 1), kOpComplex);
  });
}

bool CasHasExpTrigProduct(const ExprNode* f) {
  return CasFindNode(f, [](const ExprNode* n) {
    return n->op == kOpProduct && CasHasComplexExp(n) && (HasOp(n, kSin) || HasOp(n, kCos));
  });
}

bool CasMixesExpAndTrig(const ExprNode* f) {
  // The cheap searches come first because the expansion below costs far more.
  if (!(HasOp(f, kSin) || HasOp(f, kCos) || HasOp(f, kTan)) || !HoldsE(f) || !HasOp(f, kOpComplex)) return false;
  // The verdict is taken on an expanded copy: e^(i·x) + sin(x) holds all the parts but no product
  // of them, so it gives false.
  ExprNode* expanded = CasEvalAndExpand(C(f));
  const bool mixes = CasHasExpTrigProduct(expanded);
  CasFreeTree(expanded);
  return mixes;
}

bool CasTanRewriteHelps(const ExprNode* node) {
  const ExprNode* x = CasGetArg(node, 1);
  ExprNode* tan = CasMakeUnaryEval(kTan, C(x));
  // The collection gives a list of [power, coefficient] pairs; any other shape leaves the answer
  // false.
  ExprNode* terms = CasCollectInVariable(C(CasFirst(node)), tan);
  bool helps = false;
  if (terms->op == kOpList && terms->argc > 0) {
    for (int i = 0; i < terms->argc && !helps; ++i) {
      const ExprNode* pair = CasGetArg(terms, i);
      if (pair->op != kOpList || pair->argc != 2) continue;
      const ExprNode* coefficient = CasGetArg(pair, 1);
      // cos(x)·tan(x) gives the power 1 with the coefficient cos(x), so the rewrite helps. In
      // tan(x) + cos(x) the cosine belongs to the power 0 and does not count.
      if (!CasIsZero(CasFirst(pair)) && (HasOp(coefficient, kCos) || HoldsE(coefficient))) helps = true;
    }
    const ExprNode* last = CasLastArg(terms);
    if (last->op == kOpList && last->argc == 2 && CasFirst(last)->op != kOpInteger) helps = true;
  }
  CasFreeTree(terms);
  CasFreeTree(tan);
  return helps;
}

// The -1 fails the caller's test for a positive count, so a single term with e beside sine and
// cosine keeps the whole integrand out of the trigonometric simplification.
int CasCountSinCosTerms(const ExprNode* f) {
  if (f->op != kOpSum) return TermHoldsSinAndCos(f) ? (HoldsE(f) ? -1 : 1) : 0;
  int count = 0;
  for (int i = 0; i < f->argc; ++i) {
    const ExprNode* t = CasGetArg(f, i);
    if (!TermHoldsSinAndCos(t)) continue;
    if (HoldsE(t)) return -1;
    ++count;
  }
  return count;
}

ExprNode* CasIntegral(ExprNode* node) {
  ExprNode* result = nullptr;
  {
    CasAppEvalOff off;
    result = CasIntegrateNode(node);
  }
  // Tested after the scope above has closed, on the finished result: a symbolic answer passes,
  // while an integral left anywhere inside it turns the whole result into the error.
  if (CasIsSymbolicBlocked() && HasOp(result, kOpIntegral)) return CasFailWithError(result, kCasCantSolve);
  return result;
}

// Works in stages: argument checks, then relations and containers by recursion or mapping, then
// bounds, quick rules, rewriting of the integrand, the symbolic attempt, and last the numeric
// fallback for four arguments. Several stages replace node or its integrand, so pointers taken
// earlier into the integrand must not be reused.
ExprNode* CasIntegrateNode(ExprNode* node) {
  CasDepthGuard guard;
  SplitExponentScope splitExponent;
  // These counters are shared with integration by parts. The tried count is read again in
  // CasIntegralSymbolic to decide whether parts deserve another run.
  CasSetByPartsDepth(0);
  CasSetByPartsTried(0);
  // Two arguments ask for an antiderivative, three add an integration constant, four give bounds,
  // and five go to the numeric integrator.
  const int n = node->argc;
  if (n < 2) return CasFailWithError(node, kCasArgCount);
  if (n != 5 && CasCheckCalculusArgs(&node)) return node;
  if (CasPropagateArgError(&node)) return node;
  // Equations and inequalities: both sides integrated.
  if (n != 5 && HasRelation(node) && !HasOp(node, kPiecewise)) {
    const ExprNode* f = CasFirst(node);
    // The relation must be the integrand itself; one buried in a sum or standing in a bound ends
    // here. Piecewise integrands were let past this block, since their conditions are relations.
    if (!CasIsRelation(f) || f->argc != 2) return CasFailWithError(node, kCasWrongType);
    const int op = f->op;
    // The copy carries the variable, bounds or constant for the right side, so x = 2 in x becomes
    // x^2/2 = 2·x by two separate integrations.
    ExprNode* other = C(node);
    ExprNode* left = nullptr;
    ExprNode* right = nullptr;
    CasSplitBinary(CasFirst(node), &left, &right);
    SetIntegrand(node, left);
    CasFreeTree(CasFirst(other));
    SetIntegrand(other, right);
    ExprNode* rightResult = CasIntegrateNode(other);
    ExprNode* leftResult = CasIntegrateNode(node);
    return CasMakeBinary(op, leftResult, rightResult);
  }
  if (n == 5 && !CasIsRealNumber(CasGetArg(node, 4))) return CasFailWithError(node, kCasWrongType);
  // Containers.
  const ExprNode* f0 = CasFirst(node);
  if (f0->op == kOpMatrix && f0->argc == 1) {
    ExprNode* row = CasTakeFirstArg(CasPopFirstArg(node));
    // A one-row matrix is mapped as a list and then wrapped again, so [x, 2·x] comes back as a row
    // of two antiderivatives.
    row->op = kOpList;
    CasPrependArg(node, row);
    ExprNode* mapped = CasMapArgsOverLists(node, kOpList);
    // Anything but a list here, such as an error, is passed on without the matrix wrapping.
    if (mapped->op != kOpList) return mapped;
    mapped->op = kOpMatrix;
    ExprNode* matrix = CasNewNode(kOpMatrix, 0);
    CasAppendArg(matrix, mapped);
    return matrix;
  }
  if (ArgWithOp(node, kOpList)) return CasMapArgsOverLists(node, kOpList);
  // One-row integrands have already returned, so this refuses matrices with several rows and
  // matrices in the other arguments.
  if (ArgWithOp(node, kOpMatrix)) return CasFailWithError(node, kCasWrongType);
  const ExprNode* x = CasGetArg(node, 1);
  if (n >= 4) {
    const ExprNode* a = CasGetArg(node, 2);
    const ExprNode* b = CasGetArg(node, 3);
    // Equal bounds give 0 before the integrand is looked at, so no pole or domain check runs for
    // them.
    if (CasTreesEqual(a, b)) {
      CasFreeTree(node);
      return CasMakeZero();
    }
    if (Holds(a, x) || Holds(b, x)) return CasFailWithError(node, kCasDependentValue);
    if (CasIsRealConstant(a) && CasIsRealConstant(b)) {
      ExprNode* f = CasFirst(node);
      if (RealLogs() && CasHasHalfPower(f)) {
        ExprNode* s = CasSimplifyCore(C(f));
        const int ns = CasCountNodes(s);
        const int nf = CasCountNodes(f);
        // The simplified form must save at least three nodes, or just one when e is present: from
        // 20 nodes, 17 is enough without e and 19 with it.
        if (ns + 3 <= nf || (ns < nf && HoldsE(f))) {
          CasFreeTree(f);
          f = s;
        } else {
          CasFreeTree(s);
        }
      }
      f = CasResolveAbsSignOnInterval(f, x, a, b);
      SetIntegrand(node, f);
      // With both bounds of one sign, x has that sign throughout the interval and can be marked in
      // the integrand. Bounds 1 and 3 mark it positive, -3 and -1 negative, and -1 and 2 leave it
      // unmarked.
      ExprNode* ca = C(a);
      ExprNode* cb = C(b);
      if (CasIsKnownPositive(ca) && CasIsKnownPositive(cb))
        CasMarkNamePositive(f, x, true);
      else if (CasIsKnownNegative(ca) && CasIsKnownNegative(cb))
        CasMarkNameNegative(f, x, true);
      CasFreeTree(ca);
      CasFreeTree(cb);
    }
  }
  if (n == 5) {
    ExprNode* copy = C(node);
    ExprNode* r = CasNumIntegral(copy);
    // Getting the same node back means there was no value, so it is returned flagged. The
    // untouched original serves the same purpose when the integrator reports that it cannot solve.
    if (r == copy) {
      CasFreeTree(node);
      return Flagged(r);
    }
    if (CasIsErrorCode(r, kCasCantSolve)) {
      CasFreeTree(r);
      return Flagged(node);
    }
    CasFreeTree(node);
    return r->op == kOpIntegral ? Flagged(r) : r;
  }
  if (HasOp(CasFirst(node), kOpHeldValue) || HasOp(CasFirst(node), kOpHold) || HasOp(CasFirst(node), kOpHeldProduct))
    SetIntegrand(node, CasEval(CasUnwrapInternalOps(CasStripWrapperNodes(CasFirst(node)))));
  if (CasFirst(node)->op != kOpDiff && !HasOp(node, kDelta) && Holds(CasFirst(node), x) &&
      CasHoldNestedCalculus(&node))
    return node;
  if (x->op != kOpName) return node;
  // A definite integrand whose domain is periodic in x is integrated numerically even when an
  // antiderivative is found (its interior points are not searched): derivative-divides must
  // not answer it before that refusal is reached.
  const bool periodicDomain = n == 4 && CasHasPeriodicDomain(CasFirst(node), x);
  // Tangents: derivative-divides on the integrand in sines and cosines.
  if (!periodicDomain && HasOp(CasFirst(node), kTan)) {
    // Tried on a copy so that a failure leaves the tangent form for later stages. For tan(x),
    // sin(x) over the derivative of cos(x) is the constant -1, which gives -ln|cos(x)| under real
    // logarithms.
    ExprNode* copy = C(node);
    SetIntegrand(copy, CasEvalAndExpand(CasTanToSinCos(CasFirst(copy))));
    if (CasIntegralDerivDivides(&copy)) {
      CasFreeTree(node);
      return copy;
    }
    CasFreeTree(copy);
  }
  if (!periodicDomain && CasIntegralDerivDivides(&node)) return node;
  if (HasOp(CasFirst(node), kDelta)) {
    ExprNode* sifted = CasDeltaSiftProduct(C(CasFirst(node)), x);
    // A sifted form that still holds a derivative, or is an error, is dropped and the integrand
    // keeps its delta.
    if (CasContainsOp(sifted, kOpDiff) || CasIsErrorNode(sifted)) {
      CasFreeTree(sifted);
    } else {
      CasFreeTree(CasFirst(node));
      SetIntegrand(node, sifted);
    }
    if (ExprNode* value = CasDefIntDeltaSift(node)) {
      CasFreeTree(node);
      return value;
    }
  }
  // Trigonometric preparation.
  auto tanRewrite = [&] {
    if (HasOp(CasFirst(node), kTan) && CasTanRewriteHelps(node))
      SetIntegrand(node, CasEvalAndExpand(CasTanToSinCos(CasFirst(node))));
  };
  if (HasOp(CasFirst(node), kTan) && CasTanRewriteHelps(node)) {
    tanRewrite();
  } else if (CasCountSinCosTerms(CasFirst(node)) > 0) {
    // The tangent test runs again on the simplified integrand, which may differ in its functions
    // from the one tested above.
    SetIntegrand(node, CasTrigSimplify(CasFirst(node), 2));
    tanRewrite();
  }
  // Complex exponentials beside circular functions become circular too.
  if (CasMixesExpAndTrig(CasFirst(node))) SetIntegrand(node, CasExpToTrigTree(CasFirst(node)));
  if (CasCountNodes(CasFirst(node)) < kExpandNodeLimit) {
    ExprNode* g = CasEvalAndExpand(C(CasFirst(node)));
    // The expansion replaces the integrand only when it is strictly smaller, so terms that cancel
    // are gained while (x + 1)^10 stays factored.
    if (CasCountNodes(g) < CasCountNodes(CasFirst(node)) && !CasIsErrorNode(g)) {
      CasFreeTree(CasFirst(node));
      SetIntegrand(node, g);
    } else {
      CasFreeTree(g);
    }
  }
  SetIntegrand(node, CasSplitNumericPowerSums(CasFirst(node)));
  ExprNode* kept = nullptr;
  if (ApproxWanted()) {
    // The symbolic rules get exact fractions in place of decimals; this copy keeps the decimals,
    // to be returned if no answer is found.
    kept = C(node);
    SetIntegrand(node, CasDecimalsToFractions(CasFirst(node)));
  }
  // A piecewise integrand skips the symbolic attempt and goes straight to the fallback below.
  ExprNode* result = HasOp(node, kPiecewise) ? node : CasIntegralSymbolic(node);
  // Ends the mode that splitting the powers may have switched on, before the numeric fallback
  // runs; the scope object restores the entry state on return.
  CasSplitExponentModeOff();
  if (result->op != kOpIntegral) {
    CasFreeTree(kept);
    return result;
  }
  if (n == 4) {
    ExprNode* numeric = C(result);
    // Adds 10^(-5) as the fifth argument, which gives the node the five-argument form that the
    // numeric integrator takes.
    CasAppendArg(numeric, CasPow(CasMakeTen(), CasMul(CasMakeMinusOne(), CasMakeFive())));
    ExprNode* r = CasNumIntegral(numeric);
    // An integral node or the cannot-solve error counts as failure and leaves the symbolic node in
    // place. Other results, different errors included, are returned as the answer.
    if (r->op == kOpIntegral) {
      CasFreeTree(r);
    } else if (CasIsErrorCode(r, kCasCantSolve)) {
      CasFreeTree(r);
    } else {
      CasFreeTree(result);
      CasFreeTree(kept);
      return r;
    }
  }
  if (kept) {
    CasFreeTree(result);
    result = kept;
  }
  return Flagged(result);
}

// Finds an antiderivative g through the core and then its fallbacks, tidies it, and for four
// arguments evaluates it between the bounds once the pole checks have passed. Returning the
// integral node tells the caller that nothing was found.
ExprNode* CasIntegralSymbolic(ExprNode* node) {
  const int n = node->argc;
  const ExprNode* x = CasGetArg(node, 1);
  // Holds the share of a definite value that is worked out apart from g, and is handed to the
  // evaluation at the end. It stays 0 unless pieces with absolute values are integrated
  // separately.
  ExprNode* a = CasMakeZero();
  if (n == 4) {
    if (CasIsOddOnSymmetricInterval(node)) {
      CasFreeTree(a);
      // A result of 2 means that node has already been replaced by an error node; 1 and -1 stand
      // for divergence to plus and minus infinity.
      const int d = CasDefIntPoleDivergence(&node);
      if (d == 2) return node;
      if (d == 1 || d == -1) {
        CasFreeTree(node);
        return d == 1 ? CasMakePlusInfinity() : CasMakeMinusInfinity();
      }
      // 0 is only the principal value when a pole lies inside: the integral
      // does not exist there; a root the series cannot judge goes on to the
      // antiderivative and its one-sided limits.
      const int inside = CasOddPoleInside(node);
      if (inside == 1) {
        CasFreeTree(node);
        return CasMakeError(kCasUndefined);
      }
      if (inside == 0) {
        CasFreeTree(node);
        return CasMakeZero();
      }
      // The earlier zero was freed on entering this branch, and the path to the antiderivative
      // needs one again.
      a = CasMakeZero();
    }
    CasSetRealFlagForBounds(node);
  } else {
    CasSetRealVariableFlag(SignRulesApply() ? 1 : 0);
  }
  // Must come before the integrand is copied for the core, since it changes the node itself. From
  // here on the factor has to be either used or freed on each way out.
  ExprNode* logs = CasLogFactorsToLn(CasFirst(node));
  ExprNode* pair = CasIntegrateToPair(C(CasFirst(node)), C(x));
  ExprNode* g = nullptr;
  if (CasIntegrationLeftoverEmpty(CasGetArg(pair, 1))) {
    g = C(CasFirst(pair));
  } else {
    if (n == 4 && CasContainsOp(CasGetArg(pair, 1), kAbs)) {
      CasFreeTree(a);
      a = CasDefIntAbsPieces(node, pair);
      if (CasIsErrorCode(a, kCasBreak)) {
        CasFreeTree(pair);
        CasFreeTree(logs);
        CasFreeTree(node);
        return a;
      }
      // The pair is read again because the piecewise work may have emptied its leftover; the
      // integrated part then serves as g and the pieces stay in a.
      if (CasIntegrationLeftoverEmpty(CasGetArg(pair, 1))) g = C(CasFirst(pair));
    }
  }
  // A rational function that the rational family left is given up here: parts
  // and the split of a polynomial over a power make rational integrals again
  // whose logarithmic part is the one the family could not write, only with
  // larger numerators (nine tenths of the time given up on (6·x^2 + 4)/(x^3 + x + 4)).
  const bool rationalLeft = !g && CasIsPolynomialQuotientIn(CasFirst(node), x);
  if (!g && !rationalLeft) {
    const ExprNode* f = CasFirst(node);
    // Parts run again if they have not been tried yet, or if the core did integrate something.
    // When they were tried and the integrated part is 0, a second run is skipped.
    if (f->op == kOpProduct && !CasIsNonElementaryForm(f, x) &&
        (CasByPartsTried() == 0 || !CasIsZero(CasFirst(pair))))
      g = CasIntegrateProductParts(f, x);
    if (!g) {
      ExprNode* c = C(f);
      ExprNode* q = nullptr;
      if (c->op == kOpProduct) {
        // Factors free of x are set aside in q, so the split below sees just the part that depends
        // on x; q is multiplied back into the sum.
        ExprNode* constants = CasSplitArgsByVar(&c, x);
        q = CasArgListToExpr(constants);
        c = CasArgListToExpr(c);
      }
      ExprNode *t1 = nullptr, *t2 = nullptr;
      if (CasSplitPolyOverPower(c, x, &t1, &t2)) {
        ExprNode* sum = CasMakeZero();
        for (ExprNode* t : {t1, t2}) {
          ExprNode* out = nullptr;
          sum = CasAdd(sum, CasIntegrateTermByParts(t, x, &out));
          CasFreeTree(out);
        }
        sum = CasMul(CasEval(sum), q ? q : CasMakeOne());
        q = nullptr;
        // The leftovers of the two terms were discarded, so an integral node inside the sum is the
        // sign of an unfinished result, and such a sum is not used.
        if (!CasContainsOp(sum, kOpIntegral))
          g = sum;
        else
          CasFreeTree(sum);
      }
      CasFreeTree(q);
      CasFreeTree(c);
    }
  }
  CasFreeTree(pair);
  if (!g) {
    CasFreeTree(a);
    if (CasIsOne(logs)) {
      CasFreeTree(logs);
      return node;
    }
    // The integrand now reads ln where log stood, so the factor must go in front. The flag is set
    // here because the caller flags a bare integral node, not a product holding one.
    return CasMul(logs, Flagged(node));
  }
  bool changed = false;
  g = CasRewriteInverseTrig(g, &changed);
  if (changed) g = CasEval(g);
  // Tidies an antiderivative without bounds; a definite integral gets the same treatment on its
  // value at the end.
  if (n != 4 && !IsLoneCircularTerm(g, x) && (CasContainsOp3(g, kSin, kCos, kTan) || CasExprCost(g) < 100)) {
    ExprNode* h = CasTCollectTree(CasTrigSimplify(C(g), 1));
    // A slightly costlier form is still accepted: a g of cost 20 gives way to a collected form
    // costing less than 25.
    if (!CasIsErrorNode(h) && CasExprCost(h) < CasExprCost(g) + 5) {
      CasFreeTree(g);
      g = h;
    } else {
      CasFreeTree(h);
    }
  }
  if (n == 3) {
    CasFreeTree(a);
    const ExprNode* c = CasGetArg(node, 2);
    if (CasIsRelation(c)) {
      CasFreeTree(g);
      CasFreeTree(logs);
      return CasFailWithError(node, kCasWrongType);
    }
    if (Holds(c, x)) {
      CasFreeTree(g);
      CasFreeTree(logs);
      return CasFailWithError(node, kCasDependentValue);
    }
    ExprNode* result = CasMul(logs, CasAdd(g, CasMakeUnary(kIdentity, C(c))));
    CasFreeTree(node);
    return result;
  }
  if (n == 2) {
    CasFreeTree(a);
    CasFreeTree(node);
    return CasMul(g, logs);
  }
  // Definite.
  const int d = CasDefIntPoleDivergence(&node);
  if (d == 2 || d == 17 || d == 1 || d == -1) {
    CasFreeTree(g);
    CasFreeTree(a);
    CasFreeTree(logs);
    if (d == 2) return node;
    CasFreeTree(node);
    if (d == 17) return CasMakeError(kCasNonReal);
    return d == 1 ? CasMakePlusInfinity() : CasMakeMinusInfinity();
  }
  if (RealLogs() && CasHasNonRealPart(g)) {
    CasFreeTree(g);
    CasFreeTree(a);
    CasFreeTree(logs);
    return CasFailWithError(node, kCasNonReal);
  }
  // The integral node is handed back even though g exists, which sends the caller to its numeric
  // fallback.
  if (CasHasPeriodicDomain(CasFirst(node), x)) {
    CasFreeTree(g);
    CasFreeTree(a);
    CasFreeTree(logs);
    return node;
  }
  // Points between the bounds where g may jump; without any, the plain difference of the bound
  // values is enough. Both evaluators take over g and a, so neither is freed afterwards.
  ExprNode* points = CasInteriorSingularPoints(node, g);
  ExprNode* v = points ? CasDefIntEvalWithPoints(node, g, points, a) : CasDefIntEval(node, g, a);
  if (v->op == kOpIntegral || v->op == kOpLimitMarker) {
    CasFreeTree(logs);
    return v;
  }
  v = CasMul(logs, v);
  // Expansion lets logarithms from the two bounds, and the 1/ln(10) factor, combine or cancel.
  if (CasContainsOp2(v, kLn, kLog)) v = CasEvalAndExpand(v);
  if (v->op != kOpIntegral && CasContainsOp3(v, kSin, kCos, kTan)) {
    ExprNode* h = CasTCollectTree(CasTrigSimplify(C(v), 1));
    if (!CasIsErrorNode(h) && CasExprCost(h) < CasExprCost(v) + 5) {
      CasFreeTree(v);
      v = h;
    } else {
      CasFreeTree(h);
    }
  }
  return v;
}
