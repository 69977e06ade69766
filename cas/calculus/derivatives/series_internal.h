// Helpers shared by the series engine's files: the slots of a series node,
// the pairs of its list and the undetermined answer.
#pragma once

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/tree_search.h"

namespace series_detail {

enum : int { kOpLn = 19, kOpLog = 20 };
// Coefficients above this many nodes are left as they are by the tidyings.
constexpr int kSeriesTidyNodes = 100;

inline ExprNode* Undetermined() { return CasNewNode(kOpLimitMarker, 0); }

// t holds the variable x somewhere (x itself included).
inline bool Holds(const ExprNode* t, const ExprNode* x) { return CasContainsTree(x, t); }

inline const ExprNode* PairPower(const ExprNode* pair) { return CasGetArg(pair, 0); }
inline ExprNode* PairCoef(const ExprNode* pair) { return CasGetArg(pair, 1); }

inline ExprNode* MakePair(ExprNode* power, ExprNode* coef) {
  ExprNode* pair = CasNewNode(kOpList, 0);
  CasAppendArg(pair, power);
  CasAppendArg(pair, coef);
  return pair;
}

// Argument k of node replaced by t (consumed), the old one freed.
inline void ReplaceArg(ExprNode* node, int k, ExprNode* t) {
  CasFreeTree(CasGetArg(node, k));
  CasSetArgAt(node, k, t);
}

// The pairs whose power lies above order removed from the front of list.
inline void DropAbove(ExprNode* list, const ExprNode* order) {
  while (list->argc > 0 && CasCompareNumbers(PairPower(CasFirst(list)), order) == 1)
    CasFreeTree(CasPopFirstArg(list));
}

}  // namespace series_detail
