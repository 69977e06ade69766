// The series engine: node shape, the polynomial path, the list helpers and
// the coefficient tidyings. The expansion and its rules: series_expand.cpp.
#include "cas/calculus/derivatives/series.h"

#include "cas/calculus/derivatives/series_internal.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/core/evaluator.h"
#include "cas/algebra/expand.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

using namespace series_detail;

// Builds and maintains the nodes that hold an expansion. A Laurent polynomial is recognised by its
// structure, shifted to the point, collected into pairs and cut to the order without any expansion
// rule; the other helpers trim, query or clean the list in its slot. They rely on pairs standing
// in descending power, since the lowest power is read from the last pair and searches stop early.
// The helpers that take a node leave a non-list in that slot, such as an error, as it is.
bool IsInfinity(const ExprNode* t) { return t->op == kOpInfinity; }

// The list that collection gives of a Laurent polynomial, or an error node.
ExprNode* CollectList(ExprNode* e, const ExprNode* x) {
  ExprNode* list = CasCollectInVariable(e, x);
  if (list->op != kOpList) return list;
  for (int i = 0; i < list->argc; ++i) {
    const ExprNode* pair = CasGetArg(list, i);
    // One bad coefficient spoils the whole list. An error that is the coefficient itself is
    // returned as a copy, taken before the list is freed; one buried deeper becomes the undefined
    // error.
    if (CasIsErrorNode(PairCoef(pair)) || CasContainsOp(PairCoef(pair), kOpError)) {
      ExprNode* err = CasCopyTree(PairCoef(pair));
      CasFreeTree(list);
      if (CasIsErrorNode(err)) return err;
      CasFreeTree(err);
      return CasMakeError(kCasUndefined);
    }
  }
  return list;
}

}  // namespace

ExprNode* CasMakeSeriesNode(ExprNode* x, ExprNode* a, ExprNode* f, int direction) {
  ExprNode* node = CasNewNode(37, 0);
  // Minus infinity lies below any requested order, so the first request cannot be taken as already
  // answered.
  CasAppendArg(node, CasMakeMinusInfinity());
  CasAppendArg(node, x);
  CasAppendArg(node, a);
  CasAppendArg(node, CasNewNode(kOpList, 0));
  CasAppendArg(node, f);
  // The slot exists only for a one-sided expansion, so readers test the argument count before
  // using it.
  if (direction != 0) CasAppendArg(node, CasIntegerFromInt(direction < 0 ? -1 : 1));
  return node;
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
    // With a fractional or symbolic exponent the power has to be a constant, so the base may not
    // hold x.
    if (e->op != kOpInteger) return !Holds(u, x);
    // At infinity only powers of x itself qualify: (x + 1)^2 is refused here although it is a
    // polynomial.
    if (IsInfinity(a)) return CasTreesEqual(u, x);
    if (!CasIsNegativeNumber(e)) return CasSeriesIsLaurentPolynomial(u, x, a);
    if (CasIsZero(a)) return CasTreesEqual(u, x);
    // A negative power needs the base to be exactly x − a, tested by adding a back. For a = 2, (x
    // − 2)^−1 gives x and passes, while (x + 2)^−1 gives x + 4 and fails.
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
  // The root is passed by address because f may be x itself, in which case the whole copy is
  // replaced.
  const bool replaced = CasReplaceTree(&copy, x, moved);
  CasFreeTree(moved);
  if (!replaced) return copy;
  CasClearEvaluated(copy);
  // Expansion brings out plain powers of x, which now stand for powers of x − a: x^2 about 1
  // becomes x^2 + 2x + 1.
  return CasEvalAndExpand(copy);
}

ExprNode* CasSeriesOfPolynomial(ExprNode* node, const ExprNode* order) {
  // This must come before the reads below: the node arrives without its first argument, and the
  // slot constants fit only once the order is in front.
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
        // Order 2 with powers 3, −1, −4: −4 is below −2 and is dropped, then 3 and −1 are negated
        // and prepended in turn, leaving 1, −3, highest first again.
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
  // Only the last pair is read, so a zero coefficient left there would count as a pole; zeros must
  // be dropped beforehand.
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
  // Pairs are moved, not copied, and appended in the order they are popped, which keeps the powers
  // descending.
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


namespace {

// A coefficient that no rewriting can shorten.
bool Plain(const ExprNode* c) { return CasIsNumber(c) || c->argc == 0; }

// Keeps the smaller of c and its rewriting r (both consumed).
ExprNode* Smaller(ExprNode* c, ExprNode* r) {
  // A tie keeps c, so a rewriting has to be strictly shorter to win, and a failed one never
  // replaces a good coefficient.
  if (CasIsErrorNode(r) || CasCountNodes(r) >= CasCountNodes(c)) {
    CasFreeTree(r);
    return c;
  }
  CasFreeTree(c);
  return r;
}

// Works on a copy, so the caller still owns c and can compare the two sizes afterwards.
ExprNode* Rectangular(const ExprNode* c) {
  return CasCombineTree(CasPairToValue(CasComplexExpandTree(CasCopyTree(c))));
}

template <class Fn>
ExprNode* MapCoefs(ExprNode* list, Fn&& fn) {
  if (list->op != kOpList) return list;
  for (int k = 0; k < list->argc; ++k) {
    ExprNode* pair = CasGetArg(list, k);
    // The callback consumes its argument, so it gets a copy while the pair still holds the
    // original.
    ExprNode* c = CasCopyTree(PairCoef(pair));
    if (!Plain(c)) c = fn(c);
    ReplaceArg(pair, 1, c);
  }
  return list;
}

}  // namespace

ExprNode* CasSeriesTidyTrig(ExprNode* list) {
  return MapCoefs(list, [](ExprNode* c) {
    // Each step starts from the survivor of the one before, so the rectangular form is tried on
    // whichever of the two was shorter.
    c = Smaller(c, CasEvalAndExpand(CasExpToTrigTree(CasCopyTree(c))));
    if (!CasContainsSpecialFunction(c)) c = Smaller(c, Rectangular(c));
    // Unlike the steps above, the simplifier's result is taken without comparing sizes.
    if (CasContainsOp2(c, kOpLn, kOpLog)) c = CasSimplifyCore(c);
    return c;
  });
}

ExprNode* CasSeriesTidyComplexPair(ExprNode* list) {
  return MapCoefs(list, [](ExprNode* c) {
    if (!CasContainsSpecialFunction(c)) c = Smaller(c, Rectangular(c));
    return c;
  });
}

ExprNode* CasSeriesTidyFractions(ExprNode* coef) {
  // Large coefficients are returned unevaluated, which bounds the cost of tidying inside the
  // recurrences.
  if (Plain(coef) || CasCountNodes(coef) > kSeriesTidyNodes) return coef;
  // A denominator can also be written as a power with a negative exponent, such as b^−1, so
  // looking for fraction nodes alone would miss it.
  if (!CasContainsOp(coef, kOpFraction) && !CasAnyNode(coef, [](const ExprNode* n) {
        return n->op == kOpPower && CasIsNegativeNumber(CasGetArg(n, 1));
      }))
    return coef;
  return CasNormaliseQuotient(CasEval(coef));
}
