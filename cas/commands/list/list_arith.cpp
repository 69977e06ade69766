// Sums, products, running sums, percentages, differences and the sorts of
// lists. The arithmetic commands build the whole expression unsimplified and
// evaluate it once, so a list of symbolic terms gives one collected result;
// in Assist mode the terms are parenthesised and the result re-evaluated
// without simplification.
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/reeval.h"
#include "cas/commands/list/list_commands.h"
#include "cas/commands/list/list_helpers.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

bool Assist() { return CasGetAssistMode() != 0; }

ExprNode* Parens(ExprNode* t) { return CasMakeUnaryPlain(kOpParens, t); }

// The built expression evaluated once (consumed).
ExprNode* Finish(ExprNode* t) { return Assist() ? CasReevaluateTree(t) : CasEval(t); }

// One flat node of op over the terms (a single term is itself).
ExprNode* Chain(int op, const std::vector<ExprNode*>& terms) {
  // Callers pass at least one term, since CasIsListArg has already refused empty lists.
  if (terms.size() == 1) return terms[0];
  return CasNodeOfArgs(op, terms);
}

// sum (op 12 false) and prod.
ExprNode* SumOrProduct(ExprNode* node, bool product) {
  const int chainOp = product ? kOpProduct : kOpSum;
  ExprNode* values = CasFirst(node);
  // CasIsListArg refuses a null argument and an empty list too, so an empty list is a wrong type
  // here and CasFirst has an element to look at.
  if (!CasIsListArg(values) || !CasIsPlainElement(CasFirst(values))) return CasFailWithError(node, kCasWrongType);
  if (node->argc == 1) {
    if (!CasAllPlain(values)) return CasFailWithError(node, kCasWrongType);
    // Taking the argument uses up node, so every check that reports through node has to come
    // before this.
    ExprNode* list = CasTakeFirstArg(node);
    std::vector<ExprNode*> terms = CasTakeArgs(list);
    CasFreeTree(list);
    if (Assist()) {
      for (ExprNode*& t : terms) t = Parens(t);
      return Finish(Chain(chainOp, terms));
    }
    // Succeeds only when all terms are rational numbers: 1/2, 1/3, 1/6 add up pairwise to 5/6 and
    // then 1. Otherwise it returns null with the terms untouched, and they can still go into the
    // chain.
    if (ExprNode* folded = CasFoldRationals(terms, product)) return folded;
    return Finish(Chain(chainOp, terms));
  }
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  ExprNode* weights = CasGetArg(node, 1);
  if (!CasIsListArg(weights) || !CasIsPlainElement(CasFirst(weights))) return CasFailWithError(node, kCasWrongType);
  if (values->argc != weights->argc) return CasFailWithError(node, kCasDimension);
  if (!CasAllPlain(values) || !CasAllPlain(weights)) return CasFailWithError(node, kCasWrongType);
  ExprNode *l, *w;
  CasSplitBinary(node, &l, &w);
  // CasTakeArgs empties both lists, so freeing them afterwards releases only the list nodes and
  // not the elements now held in the vectors.
  std::vector<ExprNode*> ls = CasTakeArgs(l);
  std::vector<ExprNode*> ws = CasTakeArgs(w);
  CasFreeTree(l);
  CasFreeTree(w);
  const bool assist = Assist();
  std::vector<ExprNode*> terms;
  terms.reserve(ls.size());
  // Pairs each value with its weight, as a factor for sum and as an exponent for prod. Values
  // {2,3} with weights {4,5} give 2*4+3*5 = 23 or 2^4*3^5 = 3888. Outside Assist mode only the
  // first pair goes through CasMul or CasPow at once; the later ones stay plain nodes until Finish
  // evaluates the chain.
  for (size_t i = 0; i < ls.size(); ++i) {
    ExprNode* term;
    if (assist)
      term = Parens(product ? CasMakePowerNode(ls[i], ws[i]) : CasMakeBinaryPlain(kOpProduct, ls[i], ws[i]));
    else if (i == 0)
      term = product ? CasPow(ls[i], ws[i]) : CasMul(ls[i], ws[i]);
    else
      term = product ? CasMakePowerNode(ls[i], ws[i]) : CasMakeBinaryPlain(kOpProduct, ls[i], ws[i]);
    terms.push_back(term);
  }
  return Finish(Chain(chainOp, terms));
}

// The sorts: descending when down is set.
ExprNode* Sort(ExprNode* node, bool down) {
  if (ExprNode* refused = CasComplexGuard(node)) return refused;
  if (node->argc < 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* list = CasFirst(node);
  // Tests the op directly instead of calling CasIsListArg, which would refuse the empty list that
  // is returned unchanged below.
  if (list->op != kOpList || CasHasInvalidElement(list)) return CasFailWithError(node, kCasWrongType);
  list = CasTakeFirstArg(node);
  if (list->argc == 0) return list;
  if (!CasAllPlain(list)) return CasErrorFree1(list, kCasWrongType);
  ExprNode* approx = CasApproxList(list);
  // On failure CasApproxList has already freed the list and returns Undefined or an error node, so
  // there is nothing left to release here.
  if (approx->op != kOpList) return approx;
  // The approximations serve only as sort keys and are freed by the core; the list keeps its exact
  // elements.
  return down ? CasSortDescendingCore(list, approx) : CasSortAscendingCore(list, approx);
}

}  // namespace

ExprNode* CasSum(ExprNode* node) { return SumOrProduct(node, false); }
ExprNode* CasProd(ExprNode* node) { return SumOrProduct(node, true); }

// Builds every partial sum unevaluated and evaluates the whole list once at the end: {1,2,3}
// becomes {1, 1+2, 1+2+3} and then {1,3,6}.
ExprNode* CasCuml(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* list = CasFirst(node);
  if (list->op != kOpList || CasHasInvalidElement(list)) return CasFailWithError(node, kCasWrongType);
  // Must precede the loop setup, which reads items[0].
  if (list->argc == 0) return CasTakeFirstArg(node);
  if (!CasAllPlain(list)) return CasFailWithError(node, kCasWrongType);
  list = CasTakeFirstArg(node);
  std::vector<ExprNode*> items = CasTakeArgs(list);
  CasFreeTree(list);
  const bool assist = Assist();
  std::vector<ExprNode*> out;
  out.reserve(items.size());
  ExprNode* running = items[0];
  out.push_back(CasCopyTree(running));
  for (size_t i = 1; i < items.size(); ++i) {
    if (i % 1024 == 0) CasCheckBreak();
    // Outside Assist mode the running sum stays one flat sum.
    if (!assist && running->op == kOpSum)
      CasAppendArg(running, items[i]);
    else
      running = CasMakeBinaryPlain(kOpSum, running, items[i]);
    // A copy is stored because running is extended in place by the next append; sharing the node
    // would change the sums already stored.
    out.push_back(CasCopyTree(running));
  }
  CasFreeTree(running);
  return Finish(CasNodeOfArgs(kOpList, out));
}

// Gives each element's share of the total times 100: {1,3} has the total 4 and yields {25,75}.
ExprNode* CasPercent(ExprNode* node) {
  if (ExprNode* refused = CasComplexGuard(node)) return refused;
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* list = CasFirst(node);
  if (!CasIsListArg(list) || !CasIsPlainElement(CasFirst(list))) return CasFailWithError(node, kCasWrongType);
  const std::vector<ExprNode*> items = CasArgVector(list);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!CasIsPlainElement(items[i])) return CasFailWithError(node, kCasWrongType);
    ExprNode* a = CasApprox(CasCopyTree(items[i]));
    // An element must approximate to a number not below zero, to plus infinity or to an unsigned
    // infinity. A symbol without a numeric value is therefore a domain error. The test uses a
    // copy, so the exact element survives.
    const bool ok = a && ((CasIsRealNumber(a) && !CasIsNegativeNumber(a)) || CasIsPlusInfinity(a) ||
                          CasIsUnsignedInfinity(a));
    CasFreeTree(a);
    if (!ok) return CasFailWithError(node, kCasDomain);
  }
  const bool assist = Assist();
  ExprNode* total = nullptr;
  if (assist) {
    std::vector<ExprNode*> copies;
    for (ExprNode* t : items) copies.push_back(CasCopyTree(t));
    total = CasReevaluateTree(Chain(kOpSum, copies));
  } else {
    // The items still belong to the list inside node, so the total is summed from copies.
    total = CasCopyTree(items[0]);
    for (size_t i = 1; i < items.size(); ++i) total = CasAdd(total, CasCopyTree(items[i]));
  }
  list = CasTakeFirstArg(node);
  // With no negative elements allowed, a zero total means that all are zero and no share exists.
  if (CasIsZero(total)) {
    CasFreeTree(total);
    CasFreeTree(list);
    return CasMakeUndefined();
  }
  // A total of plus infinity is a domain error; any other infinity is repeated once for each
  // element of the list.
  if (total->op == kOpInfinity) {
    if (CasIsPlusInfinity(total)) return CasErrorFree2(list, total, kCasDomain);
    std::vector<ExprNode*> infinities;
    for (int i = 0; i < list->argc; ++i) infinities.push_back(CasCopyTree(total));
    CasFreeTree(total);
    CasFreeTree(list);
    return CasNodeOfArgs(kOpList, infinities);
  }
  std::vector<ExprNode*> shares = CasTakeArgs(list);
  CasFreeTree(list);
  for (size_t i = 0; i < shares.size(); ++i) {
    // The last quotient takes total itself instead of a copy, which leaves nothing to free after
    // the loop.
    ExprNode* t = i + 1 < shares.size() ? CasCopyTree(total) : total;
    shares[i] = assist ? CasMakeBinaryPlain(kOpDivide, shares[i], t) : CasDiv(shares[i], t);
  }
  if (assist) {
    for (ExprNode*& s : shares) s = CasMakeBinaryPlain(kOpProduct, s, CasIntegerFromShort(100));
    return CasReevaluateTree(CasNodeOfArgs(kOpList, shares));
  }
  for (ExprNode*& s : shares) s = CasMul(s, CasIntegerFromShort(100));
  ExprNode* out = CasNodeOfArgs(kOpList, shares);
  out->flags |= kNodeEvaluated;
  return out;
}

// Subtracts each element from its successor, so n elements give n-1 differences: {1,4,9} yields
// {3,5}.
ExprNode* CasDeltaList(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* list = CasFirst(node);
  if (!CasIsListArg(list)) return CasFailWithError(node, kCasWrongType);
  // One element has no neighbour to subtract; an empty list was already refused above as a wrong
  // type.
  if (list->argc < 2) return CasFailWithError(node, kCasDimension);
  if (!CasAllPlain(list)) return CasFailWithError(node, kCasWrongType);
  list = CasTakeFirstArg(node);
  // These pointers still belong to list, and an inner element is used in two differences, hence
  // the copies and the freeing of list only after the loop.
  const std::vector<ExprNode*> items = CasArgVector(list);
  const bool assist = Assist();
  std::vector<ExprNode*> out;
  out.reserve(items.size() - 1);
  for (size_t i = 1; i < items.size(); ++i) {
    ExprNode* hi = CasCopyTree(items[i]);
    ExprNode* lo = CasCopyTree(items[i - 1]);
    out.push_back(assist ? CasMakeBinaryPlain(kOpSubtract, hi, lo) : CasSub(hi, lo));
  }
  CasFreeTree(list);
  ExprNode* result = CasNodeOfArgs(kOpList, out);
  // The flag is set in both modes, so in Assist mode the list is marked evaluated while holding
  // plain subtraction nodes.
  result->flags |= kNodeEvaluated;
  return result;
}

ExprNode* CasSortA(ExprNode* node) { return Sort(node, false); }
ExprNode* CasSortD(ExprNode* node) { return Sort(node, true); }
