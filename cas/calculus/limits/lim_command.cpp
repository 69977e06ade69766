// The lim command and the limit other commands ask for: argument checks and
// list mapping, the Riemann-sum rule, the preparation of the expression
// (constant parts, rewritings, the infinite point, an outer abs, the shift to
// 0), the direction, the engine and the finishing of its answer.
#include "cas/algebra/arith.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/rewrite_passes.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/limits/limit_internal.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// Node counts from which a tidying step is skipped as too costly for the tree's size. kLogNodes
// holds back only the quotient normalisation in TidyLogs; the logarithms are combined at any size.
constexpr int kLogNodes = 100;
constexpr int kInfinityNodes = 100;
constexpr int kSinCosNodes = 100;

bool IsLog(const ExprNode* n) { return n->op == kOpLnFn || n->op == kOpLogFn; }
bool HoldsLog(const ExprNode* t) { return IsLog(t) || CasAnyNode(t, IsLog); }
bool HoldsRelation(const ExprNode* t) { return CasIsRelation(t) || CasAnyNode(t, CasIsRelation); }
bool HoldsPiecewise(const ExprNode* t) { return t->op == kOpPiecewiseFn || CasContainsOp(t, kOpPiecewiseFn); }

// Returns the same lim node with its arguments as they stand, marked as evaluated; the caller
// gives up its own working copies first.
ExprNode* LeaveUnevaluated(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

// Logarithms combined into one, over one denominator when small.
ExprNode* TidyLogs(ExprNode* t) {
  if (CasCountNodes(t) < kLogNodes) t = CasNormaliseQuotient(t);
  return CasUnwrapInternalOps(CasStripWrapperNodes(CasCombineLogarithms(t)));
}

// Factorials of one base cancelled, a factor u + 1 taken into u!; a
// failure keeps the expression as it was.
ExprNode* TidyFactorials(ExprNode* t) {
  // The work is done on a copy, so t is still whole if a step throws halfway.
  ExprNode* out = CasCopyTree(t);
  const int code = CasGuarded([&] {
    CasEvalFactorialProducts(&out);
    out = CasSimplifyFactorialProducts(out);
  });
  // Break, stop and memory errors must end the whole calculation and are raised again; other
  // errors only mean that the rewriting is given up.
  if (code == kCasBreak || code == kCasStop || code == kCasMemory) CasThrow(code);
  if (code || CasIsErrorNode(out)) {
    if (!code) CasFreeTree(out);
    return t;
  }
  CasFreeTree(t);
  return out;
}

// Sum node (op 40) summand, index, 1, n.
bool IsSumToN(const ExprNode* s, const ExprNode* n) {
  return s->op == kOpSummationSign && s->argc == 4 && CasIsOne(CasGetArg(s, 2)) && CasTreesEqual(CasGetArg(s, 3), n);
}

// (1/n)·Σ_{k=1..n} f(k/n) as n → ∞ is the integral of f over [0, 1].
ExprNode* RiemannSum(ExprNode* node) {
  // f becomes n times the summand and s the quotient k/n; the result is the integral of f with s
  // replaced by x. For Σ k/n^2 the summand times n is k/n, so f turns into x and the answer is
  // 1/2.
  const ExprNode* expression = CasGetArg(node, 0);
  const ExprNode* n = CasGetArg(node, 1);
  ExprNode* f = nullptr;
  ExprNode* s = nullptr;
  if (expression->op == kOpProduct) {
    // With a factor outside the sum, multiplying by n must leave a bare sum from 1 to n; otherwise
    // f stays null and the lim is returned unevaluated.
    ExprNode* q = CasLimitEvalSafe(CasMul(CasCopyTree(expression), CasCopyTree(n)));
    if (IsSumToN(q, n)) {
      s = CasDiv(CasCopyTree(CasGetArg(q, 1)), CasCopyTree(n));
      f = CasCopyTree(CasGetArg(q, 0));
    }
    CasFreeTree(q);
  } else if (IsSumToN(expression, n)) {
    s = CasDiv(CasCopyTree(CasGetArg(expression, 1)), CasCopyTree(n));
    f = CasLimitEvalSafe(CasMul(CasCopyTree(CasGetArg(expression, 0)), CasCopyTree(n)));
  }
  if (!f) return LeaveUnevaluated(node);
  // A test copy with 0 put for k/n: a name still in it, whether the index, n or a parameter, means
  // the summand is not a function of k/n alone, and the rule is refused.
  ExprNode* probe = CasCopyTree(f);
  ExprNode* zero = CasMakeZero();
  CasReplaceTree(&probe, s, zero);
  CasFreeTree(zero);
  const bool other = CasContainsOp(probe, kOpName);
  CasFreeTree(probe);
  if (other) {
    CasFreeTree(f);
    CasFreeTree(s);
    return LeaveUnevaluated(node);
  }
  ExprNode* x = CasNameX();
  CasReplaceTree(&f, s, x);
  CasFreeTree(s);
  ExprNode* integral = CasNewNode(kOpIntegral, 0);
  CasAppendArg(integral, CasLimitEvalSafe(f));
  CasAppendArg(integral, x);
  CasAppendArg(integral, CasMakeZero());
  CasAppendArg(integral, CasMakeOne());
  CasFreeTree(node);
  return CasEvalDispatch(integral);
}

// The direction argument as 1, -1 or 0; null for a direction of unknown
// sign; an error node for one that is no number.
ExprNode* ReadDirection(const ExprNode* node, bool negated) {
  // No direction argument means a two-sided limit.
  if (node->argc < 4) return CasMakeZero();
  ExprNode* d = CasCopyTree(CasGetArg(node, 3));
  // The variable was replaced by its negative, which swaps the sides, so the direction changes
  // sign too.
  if (negated) d = CasLimitEvalSafe(CasMul(CasMakeMinusOne(), d));
  if (HoldsRelation(d)) {
    CasFreeTree(d);
    return CasMakeError(kCasWrongType);
  }
  // The approximation only sorts the direction into number, symbolic or wrong type; the exact tree
  // is what is returned. A symbolic one passes here, and CasLimitEval settles its sign.
  ExprNode* a = CasApprox(CasCopyTree(d));
  const bool numeric = a->op == kOpDecimal || a->op == kOpInteger || a->op == kOpFraction || a->op == kOpInfinity;
  const bool named = CasContainsOp(a, kOpName) || a->op == kOpName;
  CasFreeTree(a);
  if (!numeric && !named) {
    CasFreeTree(d);
    return CasMakeError(kCasWrongType);
  }
  return d;
}

}  // namespace

ExprNode* CasLim(ExprNode* node) {
  CasSetLimitMode(12);
  ExprNode* r = CasLimitEval(node);
  // While symbolic results are blocked, a lim left anywhere in the answer becomes error 27.
  // CasLimitInMode7 has no such check and may hand back an unevaluated lim.
  if (CasIsSymbolicBlocked() && (r->op == kOpLim || CasContainsOp(r, kOpLim))) return CasFailWithError(r, 27);
  return r;
}

ExprNode* CasLimitInMode7(ExprNode* node) {
  CasSetLimitMode(7);
  return CasLimitEval(node);
}

ExprNode* CasLimitEval(ExprNode* node) {
  CasLimitRequestScope request;
  if (CasCheckCalculusArgs(&node)) return node;
  if (node->argc < 2 || node->argc > 4) return CasFailWithError(node, kCasArgCount);
  ExprNode* expression = CasGetArg(node, 0);
  // A one-row matrix is handled as a list: its row is retagged, the limit mapped over the entries,
  // and a list result wrapped as a matrix again. Any other result is returned as it is.
  if (expression->op == kOpMatrix && expression->argc == 1) {
    ExprNode* row = CasCopyTree(CasFirst(expression));
    row->op = kOpList;
    CasLimitReplaceArg(node, 0, row);
    ExprNode* r = CasMapArgsOverLists(node, kOpList);
    if (r->op != kOpList) return r;
    r->op = kOpMatrix;
    return CasMakeUnaryPlain(kOpMatrix, r);
  }
  // Lists in any argument are mapped before the matrix check, so a matrix beside a list is judged
  // later, once per mapped element.
  for (int k = 0; k < node->argc; ++k)
    if (CasGetArg(node, k)->op == kOpList) return CasMapArgsOverLists(node, kOpList);
  for (int k = 0; k < node->argc; ++k)
    if (CasGetArg(node, k)->op == kOpMatrix) return CasFailWithError(node, kCasWrongType);
  // Relations are let through only when a piecewise is present, since its conditions are
  // relations.
  if (!HoldsPiecewise(node) && HoldsRelation(node)) return CasFailWithError(node, kCasWrongType);
  const ExprNode* variable = CasGetArg(node, 1);
  if (variable->op != kOpName) return CasFailWithError(node, kCasWrongType);
  // When this holds, the engine is not run: what remains is the Riemann-sum rule, the expression
  // itself when it lacks the variable, or the unevaluated lim.
  if (CasHoldNestedCalculus(&node)) {
    expression = CasGetArg(node, 0);
    if (node->argc >= 3 && CasContainsOp(expression, kOpSummationSign) && CasIsPlusInfinity(CasGetArg(node, 2)))
      return RiemannSum(node);
    if (!CasLimitHasVar(expression, variable)) {
      ExprNode* r = CasCopyTree(expression);
      CasFreeTree(node);
      return r;
    }
    return LeaveUnevaluated(node);
  }
  expression = CasGetArg(node, 0);
  if (!HoldsPiecewise(node) && CasAnyNode(expression, CasIsUnsignedInfinity)) {
    CasFreeTree(node);
    return CasMakeInfinity();
  }
  if (CasIsUnsignedInfinity(expression)) {
    CasFreeTree(node);
    return CasMakeInfinity();
  }
  ExprNode* E = CasCopyTree(expression);
  ExprNode* v = CasCopyTree(variable);
  // From here the limit is factor·lim E + term, with term and factor free of the variable. For
  // 2·sin(x)/x the factor is 2 and the engine sees sin(x)/x. Both are put back only after the
  // engine has answered.
  ExprNode* term = E->op == kOpSum ? CasSplitByVariable(&E, v, kOpSum) : CasMakeZero();
  ExprNode* factor = nullptr;
  if (!CasContainsOp(E, kOpDecimal)) {
    ExprNode* rest = nullptr;
    CasSplitFactorsBy(E, v, &factor, &rest, CasFactorDependsOn);
    E = rest ? rest : CasMakeOne();
    if (!factor) factor = CasMakeOne();
  } else if (E->op == kOpProduct) {
    factor = CasSplitByVariable(&E, v, kOpProduct);
  } else {
    factor = CasMakeOne();
  }
  if (CasContainsOp(E, kOpFactorial)) E = TidyFactorials(E);
  ExprNode* P = node->argc >= 3 ? CasCopyTree(CasGetArg(node, 2)) : CasMakeZero();
  if (HoldsLog(E)) E = TidyLogs(E);
  if (CasContainsOp(E, kOpSin) && CasContainsOp(E, kOpCos) && CasCountNodes(E) < kSinCosNodes)
    E = CasSimplifyExpanded(E);
  if (CasContainsOp(E, kOpE) && CasContainsOp(E, kOpComplex)) E = CasExpToTrigTree(E);
  bool negated = false;
  // A limit at minus infinity is turned into one at plus infinity by putting -v for v, so e^x is
  // studied as e^(-x). The rules for plus infinity below then serve both ends, and negated tells
  // ReadDirection to turn the side as well.
  if (CasIsMinusInfinity(P)) {
    ExprNode* minusV = CasMul(CasMakeMinusOne(), CasCopyTree(v));
    CasSubstituteReeval2(&E, v, minusV);
    CasFreeTree(minusV);
    CasFreeTree(P);
    P = CasMakePlusInfinity();
    negated = true;
  }
  bool outerAbs = false;
  // The abs is taken off only for a one-sided approach. From both sides it would lose limits:
  // |signum(x)| tends to 1 at 0, while signum(x) has two different one-sided limits.
  if (E->op == kOpAbsFn &&
      (CasIsPlusInfinity(P) || (node->argc >= 4 && !CasIsZero(CasGetArg(node, 3))))) {
    outerAbs = true;
    ExprNode* u = CasCopyTree(CasFirst(E));
    CasFreeTree(E);
    E = u;
  }
  if (CasIsPlusInfinity(P)) {
    // This answer already includes factor and term, so it skips the recombination at the end. The
    // call only borrows its arguments, which are all freed here.
    if (ExprNode* r = CasLimitFactorialRoot(E, v, P, factor, term)) {
      CasFreeTree(E);
      CasFreeTree(v);
      CasFreeTree(P);
      CasFreeTree(factor);
      CasFreeTree(term);
      CasFreeTree(node);
      return r;
    }
    E = CasFactorialQuotientAtInfinity(CasMinusOnePowerToSine(E, v), v);
  }
  E = CasCancelCommonPower(E, v);
  // Putting v + P for v moves the point to 0: (x - 2)/sin(x - 2) at 2 becomes x/sin(x) at 0. The
  // shifted form is kept only if it is no error and has no more nodes than before; x^2 at 2 would
  // grow to (x + 2)^2 and stays.
  if (P->op != kOpInfinity && !CasIsZero(P) && P->op != kOpDecimal && !CasContainsOp(E, kOpAbsFn) &&
      !CasContainsOp(P, kOpDecimal)) {
    ExprNode* shifted = CasCopyTree(E);
    ExprNode* moved = CasAdd(CasCopyTree(v), CasCopyTree(P));
    CasSubstituteReeval2(&shifted, v, moved);
    CasFreeTree(moved);
    if (!CasIsErrorNode(shifted) && CasCountNodes(shifted) <= CasCountNodes(E)) {
      CasFreeTree(E);
      E = shifted;
      CasFreeTree(P);
      P = CasMakeZero();
    } else {
      CasFreeTree(shifted);
    }
  }
  // Frees whatever the five pointers hold at the time of the call, so a tree handed over must have
  // its pointer set to null first. D is not included and is freed separately.
  auto dropAll = [&] {
    CasFreeTree(E);
    CasFreeTree(v);
    CasFreeTree(P);
    CasFreeTree(factor);
    CasFreeTree(term);
  };
  ExprNode* D = ReadDirection(node, negated);
  if (CasIsErrorNode(D)) {
    dropAll();
    CasFreeTree(D);
    return CasFailWithError(node, kCasWrongType);
  }
  if (P->op == kOpInfinity) {
    const int dSign = CasSignOf(D);
    // Nothing lies beyond infinity, so plus infinity approached from its right is a domain error.
    // For a limit given at minus infinity the sides were already swapped, which makes direction -1
    // the refused one.
    if ((CasIsPlusInfinity(P) && dSign == 1) || (CasIsMinusInfinity(P) && dSign == 2)) {
      dropAll();
      CasFreeTree(D);
      return CasFailWithError(node, kCasDomain);
    }
    CasFreeTree(D);
    // The side follows from the point: plus infinity is approached from below, giving -1, and an
    // unsigned infinity gives 0.
    D = CasIntegerFromInt(-CasLimitInfSign(P));
  }
  if (D->op == kOpInfinity) {
    const int s = CasLimitInfSign(D);
    CasFreeTree(D);
    D = CasIntegerFromInt(s == 2 ? 0 : s);
  }
  // A nonzero direction is reduced to 1 or -1, so 5 counts as 1. One whose sign cannot be decided
  // leaves the lim unevaluated, since the side is unknown.
  if (!CasIsZero(D)) {
    const int s = CasLimitKnownPositive(D) ? 1 : CasLimitKnownNegative(D) ? -1 : 0;
    CasFreeTree(D);
    if (s == 0) {
      dropAll();
      return LeaveUnevaluated(node);
    }
    D = CasIntegerFromInt(s);
  }
  if (P->op == kOpList) {
    ExprNode* list = CasNewNode(kOpList, 0);
    for (int k = 0; k < P->argc; ++k) {
      ExprNode* r = CasLimitChecked(CasCopyTree(E), CasCopyTree(v), CasCopyTree(CasGetArg(P, k)), CasCopyTree(D), 0);
      // One point without an answer gives up the whole list; partial results are not returned.
      if (!r || CasIsLimitUndetermined(r)) {
        CasFreeTree(r);
        CasFreeTree(list);
        CasFreeTree(D);
        dropAll();
        return LeaveUnevaluated(node);
      }
      CasAppendArg(list, r);
    }
    CasFreeTree(D);
    ExprNode* r = CasLimitEvalSafe(CasAdd(CasMul(factor, list), term));
    factor = nullptr;
    term = nullptr;
    dropAll();
    CasFreeTree(node);
    return r;
  }
  ExprNode* r = CasLimitChecked(E, v, P, D, 0);
  // The engine has consumed these trees, so dropAll must find null here and free only factor and
  // term.
  E = v = P = nullptr;
  if (!r || CasIsLimitUndetermined(r)) {
    CasFreeTree(r);
    dropAll();
    return LeaveUnevaluated(node);
  }
  // From here on the lim node is gone, and the answer can no longer fall back to the unevaluated
  // form.
  CasFreeTree(node);
  // The abs goes back on before factor and term are applied, because both were split off outside
  // it.
  if (outerAbs) r = CasLimitEvalSafe(CasMakeUnary(kOpAbsFn, r));
  r = CasEvalUnlessOscillating(r);
  if (CasIsErrorNode(r)) {
    CasFreeTree(factor);
    CasFreeTree(term);
    return r;
  }
  r = CasLimitEvalSafe(CasAdd(CasMul(factor, r), term));
  // An infinity buried in a larger answer is reduced: with names left by simplification, without
  // them by taking the sign of the whole, so that a sign of -1 gives minus infinity.
  if (CasContainsOp(r, kOpInfinity) && r->op != kOpInfinity && CasCountNodes(r) < kInfinityNodes) {
    if (CasContainsOp(r, kOpName)) {
      r = CasSimplifyCore(r);
    } else {
      ExprNode* sign = CasSimplifyCore(CasLimitEvalSafe(CasMakeUnary(kOpSignumFn, CasCopyTree(r))));
      if (CasIsNumber(sign)) {
        CasFreeTree(r);
        r = CasLimitEvalSafe(CasMul(CasMakePlusInfinity(), sign));
      } else {
        CasFreeTree(sign);
      }
    }
  }
  // Adding the split-off term can bring separate logarithms together again, so the finished sum is
  // tidied once more.
  if (HoldsLog(r) && CasContainsOp(r, kOpSum)) r = TidyLogs(r);
  return r;
}
