// taylor: argument checks, then the polynomial from the series engine's
// coefficients, failing that from the derivatives at the point.
#include "cas/calculus/derivatives/taylor.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/calculus/derivatives/series.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/core/cas_settings.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/derivatives/diff_commands.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// Comparisons of big integers answer 2 for less.
// Orders from here on would take more derivatives than the method allows.
constexpr int kOrderLimit = 256;
// A derivative growing past this many nodes ends the method: derivatives of
// quotients grow fast with the order.
constexpr int kDerivativeNodeLimit = 4000;
// The diff command combines derivatives up to this size into one fraction.
constexpr int kCombineNodeLimit = 80;
constexpr int kOpTaylor = 37, kOpSin = 21;

ExprNode* Arg(const ExprNode* n, int k) { return CasGetArg(n, k); }

bool AnyArgHasOp(const ExprNode* node, int op) {
  for (int k = 0; k < node->argc; ++k)
    if (Arg(node, k)->op == op) return true;
  return false;
}

bool HoldsRelation(const ExprNode* node) {
  for (int k = 0; k < node->argc; ++k)
    if (CasIsRelation(Arg(node, k)) || CasAnyNode(Arg(node, k), CasIsRelation)) return true;
  return false;
}

bool HoldsInfinity(const ExprNode* t) { return t->op == kOpInfinity || CasContainsOp(t, kOpInfinity); }

// A power whose base is the number zero: 0^k left standing means the point
// made a term meaningless.
bool IsZeroBasePower(const ExprNode* t) {
  if (t->op != kOpPower || t->argc != 2) return false;
  const ExprNode* base = CasGetArg(t, 0);
  return base->op == kOpInteger && BigIntCompareInt(CasLeafBigInt(base), 0) == 0;
}

bool HasZeroBasePower(const ExprNode* t) { return IsZeroBasePower(t) || CasAnyNode(t, IsZeroBasePower); }

// The order as a small non-negative integer, or -1 when it is none below the limit.
int SmallOrder(const ExprNode* order) {
  if (order->op != kOpInteger) return -1;
  const BigInt* n = CasLeafBigInt(order);
  if (BigIntIsNegative(n) || BigIntCompareInt(n, kOrderLimit) != 2) return -1;
  return BigIntToInt(n);
}

// (x − a), or x itself at the point 0 so that the polynomial reads in powers of x.
ExprNode* Shifted(const ExprNode* x, const ExprNode* a) {
  if (a->op == kOpInteger && BigIntCompareInt(CasLeafBigInt(a), 0) == 0) return CasCopyTree(x);
  return CasSub(CasCopyTree(x), CasCopyTree(a));
}

}  // namespace

ExprNode* CasTaylorBySeries(ExprNode* node) {
  if (node->argc < 3) return node;
  const ExprNode* f = Arg(node, 0);
  const ExprNode* x = Arg(node, 1);
  const ExprNode* order = Arg(node, 2);
  const bool hasPoint = node->argc >= 4;
  ExprNode* a = hasPoint ? CasCopyTree(Arg(node, 3)) : CasIntegerFromInt(0);
  if (order->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(order)) || CasContainsTree(x, a)) {
    CasFreeTree(a);
    return node;
  }
  const bool polynomial = CasSeriesIsLaurentPolynomial(f, x, a);
  if (!polynomial && BigIntCompareInt(CasLeafBigInt(order), kOrderLimit) != 2) {
    CasFreeTree(a);
    return node;
  }
  // Quotients of sines are brought over one denominator, so that a factor
  // that vanishes at the point stands where the product rule sees it.
  ExprNode* prepared = CasTanToSinCos(CasCopyTree(f));
  prepared = CasContainsOp(prepared, kOpSin) ? CasNormaliseQuotient(prepared) : CasEvalAndExpand(prepared);
  const bool atInfinity = a->op == kOpInfinity;
  ExprNode* point = CasCopyTree(a);
  ExprNode* series;
  if (polynomial) {
    series = CasNewNode(kOpTaylor, 0);
    CasAppendArg(series, CasCopyTree(x));
    CasAppendArg(series, point);
    CasAppendArg(series, CasNewNode(kOpList, 0));
    CasAppendArg(series, prepared);
    series = CasSeriesOfPolynomial(series, order);
  } else {
    uint8_t sumFlag = 0;
    series = CasSeriesExpand(CasMakeSeriesNode(CasCopyTree(x), point, prepared, 0), order, &sumFlag);
  }
  if (series->op != kOpTaylor || CasIsErrorNode(CasGetArg(series, kSeriesList)) ||
      CasGetArg(series, kSeriesList)->op != kOpList || CasSeriesStartsNegative(series) ||
      CasSeriesHasFractionPower(series)) {
    CasFreeTree(series);
    CasFreeTree(a);
    return node;
  }
  series = CasSeriesTruncate(series, order);
  ExprNode* base = atInfinity ? CasPow(CasCopyTree(x), CasIntegerFromInt(-1)) : CasCopyTree(x);
  ExprNode* t = CasTermListToSum(CasCopyTree(CasGetArg(series, kSeriesList)), base);
  CasFreeTree(series);
  if (!atInfinity && !CasIsZero(a)) {
    // The replaced parts are not evaluated again: the terms keep (x − a)^k.
    ExprNode* shifted = CasSub(CasCopyTree(x), CasCopyTree(a));
    CasReplaceTree(&t, x, shifted);
    CasFreeTree(shifted);
  }
  CasFreeTree(a);
  if (CasGetComplexAllowed() != 1 && (CasContainsOp(t, kOpComplex) || CasHasNonRealPart(t))) {
    CasFreeTree(t);
    return node;
  }
  CasFreeTree(node);
  return t;
}

namespace {

// The Taylor polynomial of f of the order from its derivatives at a, or null
// when a derivative cannot be taken, grows past the node limit or has no
// value at the point. Everything is borrowed.
ExprNode* PolynomialByDerivatives(const ExprNode* f, const ExprNode* x, const ExprNode* a, int order) {
  ExprNode* t = CasSubstituteFull(CasCopyTree(f), x, a);
  if (CasIsErrorNode(t)) {
    CasFreeTree(t);
    return nullptr;
  }
  ExprNode* d = CasCopyTree(f);
  ExprNode* factorial = CasIntegerFromInt(1);
  bool failed = false;
  for (int k = 1; k <= order && !failed; ++k) {
    CasCheckBreak();
    // Each order differentiates the previous one as it came from the rules
    // and is measured before the next is taken. The value at the point is
    // taken from the form the diff command gives (combined into one fraction
    // while small): differentiating an already combined derivative again
    // grows far faster.
    d = CasDifferentiate(d, x);
    if (d->op == kOpName || d->op == kOpDiff || CasContainsOp(d, kOpDiff) || CasIsErrorNode(d) ||
        CasCountNodes(d) > kDerivativeNodeLimit) {
      failed = true;
      break;
    }
    ExprNode* value = CasCopyTree(d);
    if (CasCountNodes(value) <= kCombineNodeLimit) value = CasCombineTree(value);
    ExprNode* v = CasSubstituteFull(value, x, a);
    if (CasIsErrorNode(v)) {
      CasFreeTree(v);
      failed = true;
      break;
    }
    ExprNode* p = Shifted(x, a);
    if (k >= 2) {
      // Built as it stands so that the power keeps its base (x − a).
      p = CasMakeBinary(kOpPower, p, CasIntegerFromInt(k));
      factorial = CasMul(factorial, CasIntegerFromInt(k));
    }
    t = CasAdd(t, CasMul(CasDiv(v, CasCopyTree(factorial)), p));
  }
  CasFreeTree(d);
  CasFreeTree(factorial);
  if (failed || CasIsErrorNode(t) || HoldsInfinity(t) || HasZeroBasePower(t)) {
    CasFreeTree(t);
    return nullptr;
  }
  return t;
}

}  // namespace

ExprNode* CasTaylorByDerivatives(ExprNode* node) {
  if (node->argc < 3 || Arg(node, 1)->op != kOpName) return node;
  const int order = SmallOrder(Arg(node, 2));
  if (order < 0) return node;
  const ExprNode* x = Arg(node, 1);
  ExprNode* zero = node->argc >= 4 ? nullptr : CasIntegerFromInt(0);
  const ExprNode* a = zero ? zero : Arg(node, 3);
  ExprNode* t = nullptr;
  if (!HoldsInfinity(a) && !CasContainsTree(x, a)) {
    // The flags as the diff command leaves them for derivatives without a
    // point: abs differentiated by its own rule, not the limits'.
    g_cas.settings.limitStep = 0;
    g_cas.settings.diffAtZero = false;
    // Repeated derivatives can swell within a single step far beyond what
    // the node limit measures between steps: a run that exhausts the memory
    // (or fails otherwise) gives back everything it built and leaves the
    // command unevaluated, instead of ending the calculation.
    const int mark = CasMemoryMark();
    const int code = CasGuarded([&] { t = PolynomialByDerivatives(CasFirst(node), x, a, order); });
    if (code == 0) {
      CasMemoryKeep(mark);
    } else {
      CasMemoryRelease(mark);
      t = nullptr;
      if (code == kCasBreak || code == kCasStop) {
        if (zero) CasFreeTree(zero);
        CasThrow(code);
        return node;  // only with no catch level open
      }
    }
  }
  if (zero) CasFreeTree(zero);
  if (!t) return node;
  CasFreeTree(node);
  return t;
}

ExprNode* CasTaylor(ExprNode* node) {
  if (node->argc != 3 && node->argc != 4) return CasFailWithError(node, kCasArgCount);
  if (CasCheckCalculusArgs(&node)) return node;
  if (HoldsRelation(node)) return CasFailWithError(node, kCasWrongType);
  if (AnyArgHasOp(node, kOpList)) return CasMapArgsOverLists(node, kOpList);
  if (Arg(node, 0)->op == kOpMatrix) return CasFailWithError(node, kCasWrongType);
  if (CasHasCalculusArg(node)) {
    node->flags |= kNodeEvaluated;
    return node;
  }
  CasArgIsInteger(node, 2);
  ExprNode* r = CasTaylorBySeries(node);
  if (r != node) return r;
  r = CasTaylorByDerivatives(node);
  if (r != node) return r;
  node->flags |= kNodeEvaluated;
  return node;
}
