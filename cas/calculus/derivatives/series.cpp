// The series engine: node shape, the polynomial path and the list helpers.
// The expansion rules come next; until then every expression that is not a
// Laurent polynomial answers the undetermined node.
#include "cas/calculus/derivatives/series.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

ExprNode* Undetermined() { return CasNewNode(kOpLimitMarker, 0); }

bool Holds(const ExprNode* t, const ExprNode* x) { return CasContainsTree(x, t); }

const ExprNode* PairPower(const ExprNode* pair) { return CasGetArg(pair, 0); }
const ExprNode* PairCoef(const ExprNode* pair) { return CasGetArg(pair, 1); }

bool IsInfinity(const ExprNode* t) { return t->op == kOpInfinity; }

// A stored power above p (powers are rational leaves; CasCompareNumbers 1 is greater).
bool PowerAbove(const ExprNode* stored, const ExprNode* p) { return CasCompareNumbers(stored, p) == 1; }

// The pairs above order removed from the front of list (in place).
void DropAbove(ExprNode* list, const ExprNode* order) {
  while (list->argc > 0 && PowerAbove(PairPower(CasFirst(list)), order)) {
    ExprNode* pair = CasPopFirstArg(list);
    CasFreeTree(pair);
  }
}

// The list that collection gives of a Laurent polynomial, or an error node.
ExprNode* CollectList(ExprNode* e, const ExprNode* x) {
  ExprNode* list = CasCollectInVariable(e, x);
  if (list->op != kOpList) return list;
  for (int i = 0; i < list->argc; ++i) {
    const ExprNode* pair = CasGetArg(list, i);
    if (CasIsErrorNode(PairCoef(pair)) || CasContainsOp(PairCoef(pair), kOpError)) {
      ExprNode* err = CasCopyTree(PairCoef(pair));
      CasFreeTree(list);
      return CasIsErrorNode(err) ? err : (CasFreeTree(err), CasNewNode(kOpError, 0));
    }
  }
  return list;
}

void ReplaceArg(ExprNode* node, int k, ExprNode* t) {
  CasFreeTree(CasGetArg(node, k));
  CasSetArgAt(node, k, t);
}

}  // namespace

ExprNode* CasMakeSeriesNode(ExprNode* x, ExprNode* a, ExprNode* f, int direction) {
  ExprNode* node = CasNewNode(37, 0);
  CasAppendArg(node, CasMakeMinusInfinity());
  CasAppendArg(node, x);
  CasAppendArg(node, a);
  CasAppendArg(node, CasNewNode(kOpList, 0));
  CasAppendArg(node, f);
  if (direction != 0) CasAppendArg(node, CasIntegerFromInt(direction < 0 ? -1 : 1));
  return node;
}

ExprNode* CasSeriesExpand(ExprNode* series, const ExprNode* order, uint8_t* sumFlag) {
  (void)order;
  (void)sumFlag;
  CasFreeTree(series);
  return Undetermined();
}

bool CasSeriesIsLaurentPolynomial(const ExprNode* f, const ExprNode* x, const ExprNode* a) {
  if (f->op == kOpInfinity) return false;
  if ((f->op >= kOpInteger && f->op <= kOpString) || f->op == kOpFraction || f->op == kOpComplex) return true;
  if (f->op == kOpSum || f->op == kOpProduct) {
    for (int k = 0; k < f->argc; ++k)
      if (!CasSeriesIsLaurentPolynomial(CasGetArg(f, k), x, a)) return false;
    return true;
  }
  if (f->op == kOpPower && f->argc == 2) {
    const ExprNode* u = CasGetArg(f, 0);
    const ExprNode* e = CasGetArg(f, 1);
    if (Holds(e, x)) return false;
    if (e->op != kOpInteger) return !Holds(u, x);
    if (IsInfinity(a)) return CasTreesEqual(u, x);
    if (!CasIsNegativeNumber(e)) return CasSeriesIsLaurentPolynomial(u, x, a);
    if (CasIsZero(a)) return CasTreesEqual(u, x);
    ExprNode* shifted = CasAdd(CasCopyTree(u), CasCopyTree(a));
    const bool exact = CasTreesEqual(shifted, x);
    CasFreeTree(shifted);
    return exact;
  }
  return !Holds(f, x);
}

ExprNode* CasShiftToPoint(const ExprNode* f, const ExprNode* x, const ExprNode* a) {
  ExprNode* copy = CasCopyTree(f);
  if (CasIsZero(a)) return copy;
  ExprNode* moved = CasAdd(CasCopyTree(x), CasCopyTree(a));
  const bool replaced = CasReplaceTree(&copy, x, moved);
  CasFreeTree(moved);
  if (!replaced) return copy;
  CasClearEvaluated(copy);
  return CasEvalAndExpand(copy);
}

ExprNode* CasSeriesOfPolynomial(ExprNode* node, const ExprNode* order) {
  CasPrependArg(node, CasCopyTree(order));
  const ExprNode* x = CasGetArg(node, kSeriesVariable);
  const ExprNode* a = CasGetArg(node, kSeriesPoint);
  const ExprNode* f = CasGetArg(node, kSeriesExpression);
  ExprNode* list;
  if (IsInfinity(a)) {
    list = CollectList(CasCopyTree(f), x);
    if (list->op == kOpList) {
      // Highest power first in x is lowest first in 1/x: the pairs below
      // −order go, then the powers are negated in reversed order.
      ExprNode* bound = CasNegateNumber(CasCopyTree(order));
      ExprNode* inverse = CasNewNode(kOpList, 0);
      while (list->argc > 0) {
        ExprNode* pair = CasPopFirstArg(list);
        if (CasCompareNumbers(PairPower(pair), bound) == 2) {
          CasFreeTree(pair);
          continue;
        }
        ExprNode* power = CasNegateNumber(CasCopyTree(PairPower(pair)));
        ReplaceArg(pair, 0, power);
        CasPrependArg(inverse, pair);
      }
      CasFreeTree(bound);
      CasFreeTree(list);
      list = inverse;
    }
  } else {
    list = CollectList(CasShiftToPoint(f, x, a), x);
    if (list->op == kOpList) DropAbove(list, order);
  }
  ReplaceArg(node, kSeriesList, list);
  if (list->op == kOpList) CasSeriesDropZeroCoefs(node);
  return node;
}

ExprNode* CasSeriesTruncate(ExprNode* series, const ExprNode* order) {
  ExprNode* list = CasGetArg(series, kSeriesList);
  if (list->op == kOpList) DropAbove(list, order);
  return series;
}

bool CasSeriesStartsNegative(const ExprNode* series) {
  const ExprNode* list = CasGetArg(series, kSeriesList);
  if (list->op != kOpList || list->argc == 0) return false;
  return CasIsNegativeNumber(PairPower(CasLastArg(list)));
}

bool CasSeriesHasFractionPower(const ExprNode* series) {
  const ExprNode* list = CasGetArg(series, kSeriesList);
  if (list->op != kOpList) return false;
  for (int k = 0; k < list->argc; ++k)
    if (PairPower(CasGetArg(list, k))->op == kOpFraction) return true;
  return false;
}

ExprNode* CasSeriesDropZeroCoefs(ExprNode* series) {
  ExprNode* list = CasGetArg(series, kSeriesList);
  if (list->op != kOpList) return series;
  ExprNode* kept = CasNewNode(kOpList, 0);
  while (list->argc > 0) {
    ExprNode* pair = CasPopFirstArg(list);
    if (CasIsZero(PairCoef(pair)))
      CasFreeTree(pair);
    else
      CasAppendArg(kept, pair);
  }
  ReplaceArg(series, kSeriesList, kept);
  return series;
}

ExprNode* CasSeriesCoef(const ExprNode* list, const ExprNode* power) {
  for (int k = 0; k < list->argc; ++k) {
    const ExprNode* pair = CasGetArg(list, k);
    const int cmp = CasCompareNumbers(PairPower(pair), power);
    if (cmp == 0) return CasCopyTree(PairCoef(pair));
    if (cmp == 2) break;
  }
  return CasIntegerFromInt(0);
}

ExprNode* CasSeriesTidyTrig(ExprNode* list) { return list; }

ExprNode* CasSeriesTidyComplexPair(ExprNode* list) { return list; }

ExprNode* CasSeriesTidyFractions(ExprNode* coef) { return coef; }
