/*
 * Stores and combines sparse series terms as pairs sorted by falling power. Multiplication feeds
 * its partial products to the add step, which reads the old coefficient and hands the sum to
 * CasCoefListSet; that function keeps the order, merges equal powers and drops zeros. Lookups
 * depend on this order to stop early. Lists are changed in place and returned, so callers go on
 * with the returned pointer. The walking functions lend pointers into the list, while the getters
 * return copies the caller must free.
 */
#include "cas/calculus/integration/coef_list.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kOpLn = 19, kOpLog = 20;

const ExprNode* PairPower(const ExprNode* pair) { return CasFirst(pair); }
ExprNode* PairCoef(const ExprNode* pair) { return CasGetArg(pair, 1); }

// -1, 0 or 1 as a stored power stands below, at or above p. Powers are
// rational leaves; anything else (code 3) is walked past like a higher one.
int ComparePower(const ExprNode* stored, const ExprNode* p) {
  switch (CasCompareNumbers(stored, p)) {
    case 0: return 0;
    case 2: return -1;
    default: return 1;
  }
}

ExprNode* MakePair(ExprNode* power, ExprNode* value) {
  ExprNode* pair = CasNewNode(kOpList, 0);
  CasAppendArg(pair, power);
  CasAppendArg(pair, value);
  return pair;
}

// Small coefficients are kept expanded so that sums of products cancel;
// large ones with logarithms or e are left alone, where expansion grows them.
ExprNode* Tidy(ExprNode* v) {
  // Below 200 nodes a coefficient is expanded whatever it holds, from 200 to 499 only without ln,
  // log and e, and from 500 on never.
  const int nodes = CasCountNodes(v);
  if (nodes < 200 || (nodes < 500 && !CasContainsOp3(v, kOpLn, kOpLog, kOpE))) {
    return CasEvalAndExpand(v);
  }
  return v;
}

}  // namespace

ExprCell* CasCoefListFirst(const ExprNode* list, ExprNode** coef, ExprNode** power) {
  const ExprNode* pair = CasFirst(list);
  *power = const_cast<ExprNode*>(PairPower(pair));
  *coef = PairCoef(pair);
  return CasRest(list);
}

ExprCell* CasCoefListNext(const ExprCell* cell, ExprNode** coef, ExprNode** power) {
  // The returned cell is null after the last pair although that pair was just written, so a loop
  // must test the cell it passes in, not the one it gets back.
  if (cell == nullptr) return nullptr;
  const ExprNode* pair = CasCellArg(cell);
  *power = const_cast<ExprNode*>(PairPower(pair));
  *coef = PairCoef(pair);
  return CasCellNext(cell);
}

ExprNode* CasCoefListGet(const ExprNode* list, const ExprNode* power) {
  for (int i = 0; i < list->argc; ++i) {
    const ExprNode* pair = CasGetArg(list, i);
    const int cmp = ComparePower(PairPower(pair), power);
    if (cmp == 0) return CasCopyTree(PairCoef(pair));
    // Looking for power 2 among 3 and 1 passes 3 and stops at 1.
    if (cmp < 0) break;  // falling order: the power is not further on
  }
  return CasIntegerFromInt(0);
}

ExprNode* CasCoefListFirstPower(const ExprNode* list) {
  if (list->argc == 0) return nullptr;
  return CasCopyTree(PairPower(CasFirst(list)));
}

ExprNode* CasCoefListFirstCoef(const ExprNode* list) {
  if (list->argc == 0) return CasIntegerFromInt(0);
  return CasCopyTree(PairCoef(CasFirst(list)));
}

// Unlike CasCoefListSet it neither expands value nor tests it for zero, so the caller must pass a
// nonzero value to keep the list free of zero terms.
ExprNode* CasCoefListSetFirstCoef(ExprNode* list, ExprNode* value) {
  if (list->argc == 0) {
    CasFreeTree(value);
    return list;
  }
  ExprNode* pair = CasFirst(list);
  CasFreeTree(PairCoef(pair));
  CasSetArgAt(pair, 1, value);
  return list;
}

ExprNode* CasCoefListSet(ExprNode* list, ExprNode* power, ExprNode* value) {
  // Expanding comes before the zero test, so that a sum whose terms cancel is recognised as zero.
  value = Tidy(value);
  const bool zero = CasIsZero(value);
  for (int i = 0; i < list->argc; ++i) {
    ExprNode* pair = CasGetArg(list, i);
    const int cmp = ComparePower(PairPower(pair), power);
    if (cmp > 0) continue;
    if (cmp < 0) {
      // Nothing is stored for this power, so a zero changes nothing; the code after the loop frees
      // both arguments.
      if (zero) break;
      ExprNode* fresh = MakePair(power, value);
      if (i == 0) {
        CasPrependArg(list, fresh);
      } else {
        // Insert after argument i-1: the first argument has no cell of its own.
        ExprCell* after = nullptr;
        // A null cell stands for the place right after the first argument. For i = 3 the walk
        // starts at argument 1 and takes one step to argument 2.
        if (i >= 2) {
          after = CasRest(list);
          for (int k = 2; k < i; ++k) after = CasCellNext(after);
        }
        CasInsertArgAfter(list, after, fresh);
      }
      return list;
    }
    // Equal power.
    CasFreeTree(power);
    if (zero) {
      CasFreeTree(value);
      if (i == 0) {
        CasRemoveFirstArg(list);
      } else {
        // CasRest gives the cell of argument 1, so i − 1 steps reach argument i.
        ExprCell* c = CasRest(list);
        for (int k = 1; k < i; ++k) c = CasCellNext(c);
        CasRemoveCell(list, c);
      }
      return list;
    }
    CasFreeTree(PairCoef(pair));
    CasSetArgAt(pair, 1, value);
    return list;
  }
  if (zero) {
    CasFreeTree(power);
    CasFreeTree(value);
    return list;
  }
  CasAppendArg(list, MakePair(power, value));
  return list;
}

ExprNode* CasCoefListAdd(ExprNode* list, ExprNode* power, ExprNode* value) {
  // Must be read before CasCoefListSet consumes power; a missing power reads as 0.
  ExprNode* old = CasCoefListGet(list, power);
  return CasCoefListSet(list, power, CasAdd(value, old));
}

ExprNode* CasCoefListMul(ExprNode* a, ExprNode* b) {
  // An empty list is the zero series, so it is itself the product.
  if (a->argc == 0) {
    CasFreeTree(b);
    return a;
  }
  if (b->argc == 0) {
    CasFreeTree(a);
    return b;
  }
  ExprNode* r = CasNewNode(kOpList, 0);
  for (int i = 0; i < a->argc; ++i) {
    const ExprNode* pa = CasGetArg(a, i);
    for (int j = 0; j < b->argc; ++j) {
      const ExprNode* pb = CasGetArg(b, j);
      // For [1, 1], [0, 1] times [1, 1], [0, −1] the two terms of power 1 are −1 and 1; their sum
      // is dropped, leaving [2, 1], [0, −1].
      ExprNode* power = CasAddNumbers(CasCopyTree(PairPower(pa)), CasCopyTree(PairPower(pb)));
      ExprNode* term = CasMul(CasCopyTree(PairCoef(pa)), CasCopyTree(PairCoef(pb)));
      r = CasCoefListAdd(r, power, term);
    }
  }
  CasFreeTree(a);
  CasFreeTree(b);
  return r;
}

bool CasCoefListHasFractionalPower(const ExprNode* list) {
  // Powers 1/2 and 0 give true, a lone 1/2 gives false.
  for (int i = 0; i + 1 < list->argc; ++i) {
    if (PairPower(CasGetArg(list, i))->op != kOpInteger) return true;
  }
  return false;
}
