// Definite integration between the bounds. The antiderivative G is taken at
// the bounds by substitution; where that gives no finite value (a pole, an
// infinite bound, a jump) the one-sided limit from inside the interval
// stands for it. Between the bounds G may jump (tan poles, zero denominators,
// abs, signum, heaviside, piecewise boundaries): the integral is then the sum
// of the pieces, each closed by the limits on its own side of the point.
#include "cas/calculus/integration/definite.h"

#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/simplify_logs.h"
#include "cas/algebra/solve_relation.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/pole_collection.h"
#include "cas/calculus/limits/expr_cost.h"
#include "cas/calculus/limits/limits.h"
#include "cas/commands/list/list_helpers.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"

using namespace integ;

namespace {

constexpr int kSolverError = 1;
// Antiderivatives above this cost keep their logarithms as they are.
constexpr int kLogSimplifyCost = 300;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

// HeavisideSideHint for one substitution or one limit, when the expression
// holds heaviside; back to 0 on every way out.
class SideHint {
 public:
  SideHint(const ExprNode* t, int side) : on_(CasContainsOp(t, kHeaviside)) {
    if (on_) CasSetHeavisideSideHint(side);
  }
  ~SideHint() {
    if (on_) CasSetHeavisideSideHint(0);
  }
  SideHint(const SideHint&) = delete;
  SideHint& operator=(const SideHint&) = delete;

 private:
  bool on_;
};

bool IsDecimal(const ExprNode* t) { return t && t->op == kOpDecimal; }

bool HoldsInfinity(const ExprNode* t) { return CasContainsOp(t, kOpInfinity); }

bool HoldsError(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return CasIsErrorNode(n); });
}

bool IsOpenLimit(const ExprNode* t) { return !t || t->op == kOpLim || t->op == kOpLimitMarker; }

// G at the bound, substituted and re-evaluated; after an overflow once more
// on the handheld's decimal routines.
ExprNode* ValueAt(const ExprNode* g, const ExprNode* x, const ExprNode* bound, int side) {
  SideHint hint(g, side);
  ExprNode* v = C(g);
  CasSubstituteReeval2(&v, x, bound);
  if (CasIsErrorCode(v, kCasOverflow)) {
    CasFreeTree(v);
    BcdBackendScope handheld;
    v = C(g);
    CasSubstituteReeval2(&v, x, bound);
  }
  return v;
}

// The one-sided limit of G at the point (direction 1 from the right, -1
// from the left); null when it stays open.
ExprNode* OneSided(const ExprNode* g, const ExprNode* x, const ExprNode* point, int direction) {
  SideHint hint(g, direction > 0 ? 1 : 2);
  ExprNode* r = CasLimitAt(C(g), C(x), C(point), CasIntegerFromInt(direction), 0);
  if (IsOpenLimit(r)) {
    CasFreeTree(r);
    return nullptr;
  }
  return r;
}

// A value holding one of the ops is approximated on the handheld's routines;
// an error node there stands for the value.
ExprNode* ErrorOfApprox(ExprNode* v, int op1, int op2, int op3) {
  if (!CasContainsOp3(v, op1, op2, op3)) return v;
  ExprNode* approx = CasApproxHandheld(C(v));
  if (CasIsErrorNode(approx)) {
    CasFreeTree(v);
    return approx;
  }
  CasFreeTree(approx);
  return v;
}

bool NeedsLimit(const ExprNode* v, bool deep) {
  return CasIsUnsignedInfinity(v) || CasIsErrorNode(v) || v->op == kOpUndefinedName || HoldsInfinity(v) ||
         (deep && HoldsError(v));
}

// The value of G at a bound: substitution, else the limit from inside the
// interval (from the right at the lower bound). Null when the limit stays open.
ExprNode* BoundValue(const ExprNode* g, const ExprNode* x, const ExprNode* bound, bool lower, bool withPoints) {
  ExprNode* v = ValueAt(g, x, bound, lower ? 1 : 2);
  if (withPoints) {
    if (CasContainsOp2(v, kArcTan, kArcTanh)) v = CasSimplifyCore(v);
  } else {
    v = ErrorOfApprox(v, kArcTan, kArcTanh, kArcTanh);
  }
  if (!NeedsLimit(v, withPoints)) return v;
  CasFreeTree(v);
  return OneSided(g, x, bound, lower ? 1 : -1);
}

// The bounds of the node in ascending order as exact copies; true when they
// were exchanged.
bool OrderedBounds(const ExprNode* node, ExprNode** lo, ExprNode** hi) {
  const ExprNode* a = CasGetArg(node, 2);
  const ExprNode* b = CasGetArg(node, 3);
  const bool exchanged = CasBoundGreater(a, b);
  if (exchanged) std::swap(a, b);
  *lo = CasDecimalsToFractions(C(a));
  *hi = CasDecimalsToFractions(C(b));
  return exchanged;
}

// G prepared for its values: logarithms simplified, and in complex mode the
// arguments of logarithms beside an inverse tangent taken absolutely when the
// bounds are real numbers.
ExprNode* PrepareAntiderivative(ExprNode* g, const ExprNode* lo, const ExprNode* hi, bool always) {
  if (!CasContainsOp2(g, kLn, kLog)) return g;
  if (always || CasExprCost(g) < kLogSimplifyCost) {
    ExprNode* s = CasSimplifyLogs(C(g));
    if (CasIsErrorNode(s)) {
      CasFreeTree(s);
    } else {
      CasFreeTree(g);
      g = s;
    }
  }
  const auto symbolic = [](const ExprNode* t) { return CasContainsOp2(t, kOpName, kOpComplex); };
  if (CasContainsOp2(g, kArcTan, kArcTanh) && !symbolic(lo) && !symbolic(hi)) g = CasWrapLogArgsInAbs(g);
  return g;
}

// A value holding a complex number in its rectangular form when that is smaller.
ExprNode* Rectangular(ExprNode* v) {
  if (!CasContainsOp2(v, kOpComplex, kOpImaginary) || CasContainsSpecialFunction(v)) return v;
  ExprNode* w = CasEvalAndExpand(CasComplexExpandTree(C(v)));
  if (!CasIsErrorNode(w) && CasCountNodes(w) < CasCountNodes(v)) {
    CasFreeTree(v);
    return w;
  }
  CasFreeTree(w);
  return v;
}

ExprNode* Finish(ExprNode* v, bool exchanged) {
  v = Rectangular(v);
  if (exchanged) v = CasDistributeProduct(CasMakeMinusOne(), v);
  return v;
}

// Multiplies a factor into the collector: appended to a product, else by CasMul.
ExprNode* Collect(ExprNode* collector, ExprNode* factor) {
  if (collector->op == kOpProduct) {
    CasAppendArg(collector, factor);
    return collector;
  }
  return CasMul(collector, factor);
}

ExprNode* CollectArgParts(ExprNode* collector, const ExprNode* u) {
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitNumDen(C(u), &num, &den);
  if (num) collector = Collect(collector, num);
  if (den) collector = Collect(collector, den);
  return collector;
}

bool IsBreakNode(const ExprNode* n, const ExprNode* x, bool deltaOnly) {
  if (n->op == kDelta) return n->argc >= 1;
  if (deltaOnly) return false;
  if ((n->op == kAbs || n->op == kSignum || n->op == kHeaviside) && n->argc == 1) return true;
  if (n->op == kOpPower && n->argc == 2 && Holds(CasFirst(n), x)) {
    ExprNode* e = C(CasGetArg(n, 1));
    const bool negative = CasIsKnownNegative(e);
    CasFreeTree(e);
    return negative;
  }
  return false;
}

ExprNode* CollectBreaks(const ExprNode* e, const ExprNode* x, ExprNode* collector, bool deltaOnly) {
  if (!e) return collector;
  CasDepthGuard guard;
  if (IsBreakNode(e, x, deltaOnly)) collector = CollectArgParts(collector, CasFirst(e));
  if (e->op <= kOpString) return collector;
  for (int i = 0; i < e->argc; ++i) collector = CollectBreaks(CasGetArg(e, i), x, collector, deltaOnly);
  return collector;
}

bool IsEquationIn(const ExprNode* t, const ExprNode* x) {
  return t && t->op == kOpEqual && t->argc == 2 && CasTreesEqual(CasFirst(t), x);
}

// The values of one factor's solutions inside the interval (null none), or an error node.
ExprNode* FactorRoots(ExprNode* factor, const ExprNode* x, const ExprNode* lo, const ExprNode* hi) {
  ExprNode* s = CasSolveForVariable(factor, x);
  if (CasIsErrorNode(s)) return s;
  const bool usable = s && s->op == kOpList && s->argc > 0 && CasFirst(s)->op == kOpEqual &&
                      (s->argc > 1 || IsEquationIn(CasFirst(s), x));
  if (!usable) {
    CasFreeTree(s);
    return nullptr;
  }
  return CasRootsInInterval(s, lo, hi, 0);
}

// The list sorted by its approximated values, values equal to their
// predecessor dropped (a jump counted once).
ExprNode* SortedUnique(ExprNode* list) {
  if (!list || list->argc < 2) return list;
  ExprNode* keys = CasApproxList(C(list));
  if (keys->op != kOpList) {
    CasFreeTree(keys);
    return list;
  }
  CasSortByKey(&keys, &list);
  if (keys->op != kOpList || keys->argc != list->argc) {
    CasFreeTree(keys);
    return list;
  }
  ExprNode* unique = CasNewNode(kOpList, 0);
  for (int i = 0; i < list->argc; ++i)
    if (i == 0 || CasCompareNumbers(CasGetArg(keys, i), CasGetArg(keys, i - 1)) != 0)
      CasAppendArg(unique, C(CasGetArg(list, i)));
  CasFreeTree(keys);
  CasFreeTree(list);
  return unique;
}

}  // namespace

bool CasBoundGreater(const ExprNode* a, const ExprNode* b) {
  if (CasIsPlusInfinity(b) || CasIsMinusInfinity(a)) return false;
  if (CasIsPlusInfinity(a) || CasIsMinusInfinity(b)) return true;
  return CasCompareNumeric(a, b) == 1;
}

ExprNode* CasCombinedDenominator(const ExprNode* e) {
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitNumDen(CasCombineNode(C(e)), &num, &den);
  CasFreeTree(num);
  return den ? den : CasMakeOne();
}

CasItem37Scope::CasItem37Scope() {
  if (CasGetComplexAllowed() != 0 && CasGetItem37Mode() == 0) {
    CasSetItem37Mode(1);
    raised_ = true;
  }
}

CasItem37Scope::~CasItem37Scope() {
  if (raised_) CasSetItem37Mode(0);
}

void CasApproxBounds(const ExprNode* lower, const ExprNode* upper, ExprNode** lo, ExprNode** hi) {
  const auto one = [](const ExprNode* b) -> ExprNode* {
    if (CasIsMinusInfinity(b) || CasIsPlusInfinity(b)) {
      DecimalNumber d = CasDecimalLargest();
      if (CasIsMinusInfinity(b)) BcdNegate(&d);
      return CasDecimalLeaf(d);
    }
    return CasApproxHandheld(C(b));
  };
  *lo = one(lower);
  *hi = one(upper);
}

ExprNode* CasDefIntBoundValue(const ExprNode* g, const ExprNode* x, const ExprNode* bound, bool lower) {
  return BoundValue(g, x, bound, lower, false);
}

ExprNode* CasCollectBreakArgs(const ExprNode* e, const ExprNode* x, ExprNode* collector) {
  return CollectBreaks(e, x, collector, false);
}

ExprNode* CasCollectDeltaArgs(const ExprNode* e, ExprNode* collector) {
  return CollectBreaks(e, nullptr, collector, true);
}

ExprNode* CasWrapLogArgsInAbs(ExprNode* t) {
  if (!t || CasGetComplexAllowed() == 0) return t;
  CasDepthGuard guard;
  if (t->op <= kOpString) return t;
  for (int i = 0; i < t->argc; ++i) CasSetArgAt(t, i, CasWrapLogArgsInAbs(CasGetArg(t, i)));
  if ((t->op == kLn || t->op == kLog) && t->argc == 1 && CasFirst(t)->op != kAbs)
    CasSetArgAt(t, 0, CasMakeUnary(kAbs, CasFirst(t)));
  return t;
}

ExprNode* CasRootsInInterval(ExprNode* solutions, const ExprNode* lower, const ExprNode* upper, int count) {
  ExprNode* lo = nullptr;
  ExprNode* hi = nullptr;
  CasApproxBounds(lower, upper, &lo, &hi);
  const bool exchanged = CasCompareNumbers(lo, hi) == 1;
  if (exchanged) std::swap(lo, hi);
  // A zero at a bound counts only by the signs the bounds were written with.
  const bool lowerNegative = CasHasNegativeSign(lower);
  const bool upperNegative = CasHasNegativeSign(upper);
  const bool loZero = IsDecimal(lo) && CasIsZero(lo);
  const bool hiZero = IsDecimal(hi) && CasIsZero(hi);
  const bool zeroKept = exchanged ? (loZero && !lowerNegative) || (hiZero && upperNegative)
                                  : (loZero && lowerNegative) || (hiZero && !upperNegative);
  const auto kept = [&](const ExprNode* v) {
    if (!IsDecimal(v) || !IsDecimal(lo) || !IsDecimal(hi)) return false;
    if (CasIsZero(v) && (CasCompareNumbers(v, lo) == 0 || CasCompareNumbers(v, hi) == 0)) return zeroKept;
    return CasCompareNumbers(v, lo) == 1 && CasCompareNumbers(v, hi) == 2;
  };
  ExprNode* exacts = CasNewNode(kOpList, 0);
  ExprNode* failure = nullptr;
  for (int i = 0; solutions && solutions->op == kOpList && i < solutions->argc && !failure; ++i) {
    const ExprNode* eq = CasGetArg(solutions, i);
    if (eq->op != kOpEqual || eq->argc != 2) continue;
    const ExprNode* c = CasGetArg(eq, 1);
    ExprNode* v = CasApproxHandheld(C(c));
    if (CasFindIntegerConstant(v)) {
      ExprNode* exact = nullptr;
      ExprNode* values = CasEnumeratePeriodicRoots(c, lo, hi, &exact, count);
      CasFreeTree(v);
      if (CasIsErrorCode(values, kSolverError)) {
        failure = values;
        CasFreeTree(exact);
        break;
      }
      for (int j = 0; values->op == kOpList && exact && j < values->argc && j < exact->argc; ++j)
        if (kept(CasGetArg(values, j))) CasAppendArg(exacts, C(CasGetArg(exact, j)));
      CasFreeTree(values);
      CasFreeTree(exact);
      continue;
    }
    if (kept(v)) CasAppendArg(exacts, C(c));
    CasFreeTree(v);
  }
  CasFreeTree(solutions);
  CasFreeTree(lo);
  CasFreeTree(hi);
  if (failure) {
    CasFreeTree(exacts);
    return failure;
  }
  if (exacts->argc == 0) {
    CasFreeTree(exacts);
    return nullptr;
  }
  return SortedUnique(exacts);
}

ExprNode* CasInteriorSingularPoints(const ExprNode* node, const ExprNode* g) {
  if (!node || node->argc < 4) return nullptr;
  const ExprNode* f = CasFirst(node);
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* lower = CasGetArg(node, 2);
  const ExprNode* upper = CasGetArg(node, 3);
  if (CasBoundGreater(lower, upper)) std::swap(lower, upper);
  ExprNode* lo = nullptr;
  ExprNode* hi = nullptr;
  CasApproxBounds(lower, upper, &lo, &hi);
  const bool usable = IsDecimal(lo) && IsDecimal(hi) && CasCompareNumbers(lo, hi) != 0;
  CasFreeTree(lo);
  CasFreeTree(hi);
  if (!usable) return nullptr;
  ExprNode* d = CasCombinedDenominator(f);
  if (g) d = CasMul(d, CasCombinedDenominator(g));
  ExprNode* k = CasMakeOne();
  k = CasCollectTanPoles(f, k);
  k = CasCollectPiecewiseBounds(f, k);
  if (g) {
    k = CasCollectTanPoles(g, k);
    k = CasCollectPiecewiseBounds(g, k);
  }
  k = CasCollectBreakArgs(g ? g : f, x, k);
  ExprNode* e = CasMul(d, k);
  CasFlattenProducts(e);
  CasItem37Scope item37;
  ExprNode* points = nullptr;
  if (e->op == kOpProduct) {
    points = CasNewNode(kOpList, 0);
    for (int i = 0; i < e->argc; ++i) {
      const ExprNode* factor = CasGetArg(e, i);
      if (!Holds(factor, x)) continue;
      ExprNode* r = FactorRoots(C(factor), x, lower, upper);
      if (r && CasIsErrorNode(r)) {
        CasFreeTree(points);
        CasFreeTree(e);
        return r;
      }
      while (r && r->argc > 0) CasAppendArg(points, CasPopFirstArg(r));
      CasFreeTree(r);
    }
    CasFreeTree(e);
    points = SortedUnique(points);
  } else if (Holds(e, x)) {
    points = FactorRoots(e, x, lower, upper);
    if (points && CasIsErrorNode(points)) return points;
  } else {
    CasFreeTree(e);
  }
  if (!points) return nullptr;
  // The bounds themselves are no interior points.
  if (points->argc > 0 && CasCompareNumeric(CasFirst(points), lower) == 0) CasFreeTree(CasPopFirstArg(points));
  if (points->argc > 0 && CasCompareNumeric(CasLastArg(points), upper) == 0)
    CasFreeTree(CasPopLastArg(points));
  if (points->argc == 0) {
    CasFreeTree(points);
    return nullptr;
  }
  return points;
}

ExprNode* CasDefIntEval(ExprNode* node, ExprNode* g, ExprNode* a) {
  const ExprNode* x = CasGetArg(node, 1);
  ExprNode* lo = nullptr;
  ExprNode* hi = nullptr;
  const bool exchanged = OrderedBounds(node, &lo, &hi);
  g = PrepareAntiderivative(g, lo, hi, false);
  ExprNode* vl = BoundValue(g, x, lo, true, false);
  ExprNode* vu = vl ? BoundValue(g, x, hi, false, false) : nullptr;
  CasFreeTree(g);
  CasFreeTree(lo);
  CasFreeTree(hi);
  if (!vl || !vu) {
    CasFreeTree(vl);
    CasFreeTree(vu);
    CasFreeTree(a);
    return node;
  }
  ExprNode* v = CasEval(CasAdd(vu, CasMul(CasMakeMinusOne(), vl)));
  v = CasAdd(v, a);
  CasFreeTree(node);
  return Finish(v, exchanged);
}

ExprNode* CasDefIntEvalWithPoints(ExprNode* node, ExprNode* g, ExprNode* points, ExprNode* a) {
  if (!points || points->op != kOpList) {
    // No list of jumps (the solver failed): where G jumps is unknown.
    if (points && CasIsErrorNode(points)) {
      CasFreeTree(points);
      CasFreeTree(g);
      CasFreeTree(a);
      return node;
    }
    CasFreeTree(points);
    return CasDefIntEval(node, g, a);
  }
  const ExprNode* x = CasGetArg(node, 1);
  ExprNode* lo = nullptr;
  ExprNode* hi = nullptr;
  const bool exchanged = OrderedBounds(node, &lo, &hi);
  g = PrepareAntiderivative(g, lo, hi, true);
  ExprNode* value = nullptr;
  ExprNode* previous = BoundValue(g, x, lo, true, true);  // the right-hand value where the piece starts
  bool open = previous == nullptr;
  ExprNode* sum = CasMakeZero();
  for (int i = 0; i < points->argc && !open; ++i) {
    const ExprNode* c = CasGetArg(points, i);
    ExprNode* left = OneSided(g, x, c, -1);
    ExprNode* right = left ? OneSided(g, x, c, 1) : nullptr;
    if (!right || CasIsErrorNode(left) || CasIsErrorNode(right)) {
      CasFreeTree(left);
      CasFreeTree(right);
      open = true;
      break;
    }
    left = ErrorOfApprox(left, kArcSin, kArcCos, kArcTan);
    right = ErrorOfApprox(right, kArcSin, kArcCos, kArcTan);
    sum = CasAdd(sum, CasSub(left, previous));
    previous = right;
  }
  if (!open) {
    ExprNode* vu = BoundValue(g, x, hi, false, true);
    if (vu) {
      value = CasAdd(sum, CasSub(vu, previous));
      previous = nullptr;
      sum = nullptr;
    } else {
      open = true;
    }
  }
  CasFreeTree(previous);
  CasFreeTree(sum);
  CasFreeTree(points);
  CasFreeTree(g);
  CasFreeTree(lo);
  CasFreeTree(hi);
  if (open) {
    CasFreeTree(value);
    CasFreeTree(a);
    return node;
  }
  value = CasUnwrapInternalOps(CasStripWrapperNodes(CasSimplifyCore(CasAdd(value, a))));
  CasFreeTree(node);
  return Finish(value, exchanged);
}
