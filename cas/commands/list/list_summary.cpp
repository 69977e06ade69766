// Summaries of lists: mean, mode, maximum and minimum, optionally weighted by
// or paired with a second list.
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/reeval.h"
#include "cas/commands/list/list_commands.h"
#include "cas/commands/list/list_helpers.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"

namespace {

// One flat sum of the terms, built without simplification (a single term is itself).
ExprNode* PlainSum(const std::vector<ExprNode*>& terms) {
  if (terms.size() == 1) return terms[0];
  return CasNodeOfArgs(kOpSum, terms);
}

// The sum of the terms, simplified once (consumed).
ExprNode* EvaluatedSum(const std::vector<ExprNode*>& terms) {
  if (terms.size() == 1) return terms[0];
  // A null result leaves the terms unconsumed, so they go on to the general evaluator; otherwise
  // the folded node replaces them.
  if (ExprNode* folded = CasFoldRationals(terms, false)) return folded;
  return CasEval(PlainSum(terms));
}

}  // namespace

// Consumes node. One list gives its sum divided by its length; two lists give the sum of the
// value-weight products divided by the sum of the weights. Values {1, 2} with weights {3, 1} give
// products 3 and 2, so 5/4. In assist mode the quotient itself is left unsimplified over
// re-evaluated sums.
ExprNode* CasMean(ExprNode* node) {
  if (node->argc == 1) {
    ExprNode* list = CasFirst(node);
    if (!CasIsListArg(list) || !CasAllPlain(list)) return CasFailWithError(node, kCasWrongType);
    list = CasTakeFirstArg(node);
    // Read before CasTakeArgs moves the children out of the list.
    const int16_t count = list->argc;
    const std::vector<ExprNode*> terms = CasTakeArgs(list);
    CasFreeTree(list);
    if (CasGetAssistMode())
      return CasMakeBinaryPlain(kOpDivide, CasReevaluateTree(PlainSum(terms)), CasIntegerFromShort(count));
    return CasDiv(EvaluatedSum(terms), CasIntegerFromShort(count));
  }
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  ExprNode* values = CasFirst(node);
  ExprNode* weights = CasGetArg(node, 1);
  if (!CasIsListArg(values) || !CasIsListArg(weights)) return CasFailWithError(node, kCasWrongType);
  // Lengths are compared before elements, so lists of unequal length report a dimension error even
  // when an element also has the wrong type.
  if (values->argc != weights->argc) return CasFailWithError(node, kCasDimension);
  if (!CasAllPlain(values) || !CasAllPlain(weights)) return CasFailWithError(node, kCasWrongType);
  const bool assist = CasGetAssistMode() != 0;
  const std::vector<ExprNode*> v = CasArgVector(values);
  const std::vector<ExprNode*> w = CasArgVector(weights);
  std::vector<ExprNode*> products, weightTerms;
  for (size_t i = 0; i < v.size(); ++i) {
    ExprNode* x = CasCopyTree(v[i]);
    ExprNode* y = CasCopyTree(w[i]);
    products.push_back(assist ? CasMakeBinaryPlain(kOpProduct, x, y) : CasMul(x, y));
    weightTerms.push_back(CasCopyTree(w[i]));
  }
  CasFreeTree(node);
  if (assist)
    return CasMakeBinaryPlain(kOpDivide, CasReevaluateTree(PlainSum(products)),
                              CasReevaluateTree(PlainSum(weightTerms)));
  return CasDiv(EvaluatedSum(products), EvaluatedSum(weightTerms));
}

// Consumes both lists, which must arrive ordered with the largest count last. It walks back from
// the end while counts equal the last one: values {5, 7, 9} with counts {1, 2, 2} move first from
// 2 to 1, stop at the count 1, and return {7, 9}.
ExprNode* CasModeResult(ExprNode* values, ExprNode* counts) {
  std::vector<ExprNode*> v = CasTakeArgs(values);
  // Borrowed pointers: counts has to stay alive until the comparison loop is done.
  std::vector<ExprNode*> c = CasArgVector(counts);
  CasFreeTree(values);
  // Empty input must leave here, because v.size() - 1 would wrap around in an unsigned type.
  if (v.empty() || c.size() != v.size()) {
    for (ExprNode* x : v) CasFreeTree(x);
    CasFreeTree(counts);
    return CasMakeError(kCasDomain);
  }
  size_t first = v.size() - 1;
  while (first > 0) {
    // Counts are expression trees, so equality means that their difference is zero. CasSub
    // consumes its operands, hence the copies.
    ExprNode* d = CasSub(CasCopyTree(c.back()), CasCopyTree(c[first - 1]));
    const bool same = CasIsZero(d);
    CasFreeTree(d);
    if (!same) break;
    --first;
  }
  CasFreeTree(counts);
  for (size_t i = 0; i < first; ++i) CasFreeTree(v[i]);
  // A single winner is returned as a bare value, not as a list of one entry.
  if (first == v.size() - 1) return v.back();
  return CasNodeOfArgs(kOpList, std::vector<ExprNode*>(v.begin() + static_cast<long>(first), v.end()));
}

ExprNode* CasMode(ExprNode* node) {
  if (ExprNode* refused = CasComplexGuard(node)) return refused;
  if (node->argc != 1 && node->argc != 2) return CasFailWithError(node, kCasArgCount);
  ExprNode* values = CasFirst(node);
  if (!CasIsListArg(values)) return CasFailWithError(node, kCasWrongType);
  ExprNode* counts = nullptr;
  if (node->argc == 1) {
    if (!CasAllPlain(values)) return CasFailWithError(node, kCasWrongType);
    values = CasTakeFirstArg(node);
    std::vector<ExprNode*> ones;
    ones.reserve(static_cast<size_t>(values->argc));
    // Without a second list each value counts once, so both forms can share the steps below.
    for (int i = 0; i < values->argc; ++i) ones.push_back(CasMakeOne());
    counts = CasNodeOfArgs(kOpList, ones);
  } else {
    counts = CasGetArg(node, 1);
    if (!CasIsListArg(counts)) return CasFailWithError(node, kCasWrongType);
    if (values->argc != counts->argc) return CasFailWithError(node, kCasDimension);
    if (!CasAllPlain(values) || !CasAllPlain(counts)) return CasFailWithError(node, kCasWrongType);
    for (ExprNode* c : CasArgVector(counts))
      if (c->op == kOpInfinity || c->op == kOpError) return CasFailWithError(node, kCasDomain);
    // Popping the values makes the counts the new first argument, so the same call fetches both
    // and node is left as a shell to free.
    values = CasPopFirstArg(node);
    counts = CasPopFirstArg(node);
    CasFreeTree(node);
  }
  // Merging has to come before sorting: {4, 4, 7} with counts of 1 becomes {4, 7} with {2, 1}, and
  // ordering by count then puts 4 last, where CasModeResult starts.
  CasMergeEqualValues(&values, &counts);
  CasSortByKey(&counts, &values);
  // If counts is no longer a list, it is itself the result, and the values have to be freed here.
  if (counts->op != kOpList) {
    CasFreeTree(values);
    return counts;
  }
  return CasModeResult(values, counts);
}

namespace {

using Pick2 = ExprNode* (*)(ExprNode*, ExprNode*);

// max or min: pick is CasMax2 or CasMin2.
ExprNode* Extremum(ExprNode* node, Pick2 pick) {
  if (ExprNode* refused = CasComplexGuard(node)) return refused;
  if (node->argc == 1) {
    ExprNode* a = CasFirst(node);
    if (a->op == kOpList) {
      if (!CasIsListArg(a) || !CasIsPlainElement(CasFirst(a))) return CasFailWithError(node, kCasWrongType);
      if (!CasAllPlain(a)) return CasFailWithError(node, kCasWrongType);
      ExprNode* list = CasTakeFirstArg(node);
      std::vector<ExprNode*> items = CasTakeArgs(list);
      CasFreeTree(list);
      ExprNode* r = items[0];
      for (size_t i = 1; i < items.size(); ++i) {
        // Keeps long lists interruptible; the first check comes at index 1024.
        if (i % 1024 == 0) CasCheckBreak();
        // pick takes over both operands and its result carries on: the maximum of {3, 8, 5} runs
        // 3, 8, 8.
        r = pick(r, items[i]);
      }
      return r;
    }
    if (a->op == kOpMatrix || CasIsRelationResult(a)) return CasFailWithError(node, kCasWrongType);
    return CasTakeFirstArg(node);
  }
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  ExprNode* a = CasFirst(node);
  ExprNode* b = CasGetArg(node, 1);
  const bool aList = a->op == kOpList, bList = b->op == kOpList;
  if (!aList && !bList) {
    if (a->op == kOpMatrix || b->op == kOpMatrix || CasIsRelationResult(a) || CasIsRelationResult(b))
      return CasFailWithError(node, kCasWrongType);
    ExprNode *x, *y;
    CasSplitBinary(node, &x, &y);
    return pick(x, y);
  }
  if (aList && bList) {
    if (!CasIsListArg(a) || !CasIsListArg(b)) return CasFailWithError(node, kCasWrongType);
    if (a->argc != b->argc) return CasFailWithError(node, kCasDimension);
    if (!CasAllPlain(a) || !CasAllPlain(b)) return CasFailWithError(node, kCasWrongType);
  } else {
    const ExprNode* list = aList ? a : b;
    const ExprNode* other = aList ? b : a;
    if (!CasIsListArg(list) || other->op == kOpMatrix || CasIsRelationResult(other))
      return CasFailWithError(node, kCasWrongType);
    if (!CasAllPlain(list)) return CasFailWithError(node, kCasWrongType);
  }
  // The node is split only after all checks, since the failure paths above still need it whole.
  ExprNode *x, *y;
  CasSplitBinary(node, &x, &y);
  std::vector<ExprNode*> xs, ys;
  if (aList && bList) {
    xs = CasTakeArgs(x);
    ys = CasTakeArgs(y);
    CasFreeTree(x);
    CasFreeTree(y);
  } else {
    // The single value is repeated to the list's length.
    ExprNode* list = aList ? x : y;
    ExprNode* other = aList ? y : x;
    std::vector<ExprNode*> items = CasTakeArgs(list);
    CasFreeTree(list);
    std::vector<ExprNode*> copies;
    copies.reserve(items.size());
    // The last slot takes the original, so three items need two copies and nothing is left over to
    // free.
    for (size_t i = 0; i < items.size(); ++i) copies.push_back(i + 1 < items.size() ? CasCopyTree(other) : other);
    // The operands keep their left and right places whichever side held the list.
    xs = aList ? items : copies;
    ys = aList ? copies : items;
  }
  std::vector<ExprNode*> out;
  out.reserve(xs.size());
  for (size_t i = 0; i < xs.size(); ++i) out.push_back(pick(xs[i], ys[i]));
  return CasNodeOfArgs(kOpList, out);
}

}  // namespace

ExprNode* CasMax(ExprNode* node) { return Extremum(node, CasMax2); }
ExprNode* CasMin(ExprNode* node) { return Extremum(node, CasMin2); }
