/*
 * Computes the Frobenius, column and row norms of a matrix and the variance and standard deviation
 * of a list. Each command checks its node first and answers bad input with an error node. Column
 * and row norms share one routine and need constant entries, because their sums must be put in
 * order; the other commands take symbolic entries too. In assist mode the Frobenius norm and the
 * variance build plain nodes and re-evaluate them late, while otherwise each step is computed as
 * it is made.
 */
#include "cas/commands/matrix/matrix_norms.h"

#include <utility>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/reeval.h"
#include "cas/commands/matrix/matrix_grid.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpAbs = 16;
constexpr int kOpVariance = 154;

ExprNode* Abs(ExprNode* e) { return CasMakeUnaryEval(kOpAbs, e); }

// colNorm and rowNorm: the largest sum of absolute values over the columns
// (or rows) of a matrix of constants.
ExprNode* LargestSum(ExprNode* node, bool columns) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* m = CasTakeFirstArg(node);
  if (!CasIsMatrix(m) || CasHasInvalidElement(m)) return CasErrorFree1(m, kCasWrongType);
  if (const int code = CasPrepareMatrixArg(&m, kCasPrepMatrix | kCasPrepAngle)) return CasErrorFree1(m, code);
  CasGrid g = CasTakeGrid(m);
  // Frees the entries not yet used when a return below leaves early.
  CasGridGuard held(g);
  // The preparation step has confirmed at least one row and one column, so g[0] exists and best is
  // set by the time it is returned.
  const size_t lines = columns ? g[0].size() : g.size();
  const size_t length = columns ? g.size() : g[0].size();
  ExprNode* best = nullptr;
  for (size_t i = 0; i < lines; ++i) {
    ExprNode* sum = nullptr;
    for (size_t k = 0; k < length; ++k) {
      ExprNode*& e = columns ? g[k][i] : g[i][k];
      if (!CasIsConstantExpr(e)) {
        CasFreeTree(sum);
        CasFreeTree(best);
        return CasMakeError(kCasWrongType);
      }
      ExprNode* a = Abs(e);
      // Abs has taken the entry, so the cell is cleared to keep the guard from freeing it again.
      e = nullptr;
      sum = sum ? CasAdd(sum, a) : a;
    }
    if (!best) {
      best = sum;
      continue;
    }
    const int order = CasCompareNumeric(best, sum);
    // Code 3 means the two sums could not be ordered, which makes the largest one undecidable and
    // the result an error.
    if (order == 3) {
      CasFreeTree(sum);
      CasFreeTree(best);
      return CasMakeError(kCasWrongType);
    }
    // Code 2 makes the new sum the best one. With equal sums the earlier one stays, and the loser
    // is freed below.
    if (order == 2) std::swap(best, sum);
    CasFreeTree(sum);
  }
  return best;
}

bool IsNotPlainElement(const ExprNode* e) {
  return CasIsRelationResult(e) || e->op == kOpList || e->op == kOpMatrix || e->op == kOpString;
}

}  // namespace

ExprNode* CasFrobeniusNorm(ExprNode* m) {
  if (!m || m->op != kOpMatrix) return CasErrorFree1(m, kCasWrongType);
  const bool plain = CasGetAssistMode() != 0;
  // These pointers are borrowed from m, which is why the loop works on copies and m is freed only
  // after it.
  std::vector<ExprNode*> entries;
  if (CasIsMatrix(m)) {
    for (ExprNode* row : CasArgVector(m))
      for (ExprNode* e : CasArgVector(row)) entries.push_back(e);
  } else {
    entries = CasArgVector(m);
  }
  ExprNode* sum = nullptr;
  for (ExprNode* e : entries) {
    // The absolute value comes before the square so that a complex entry adds the square of its
    // modulus. Entries 3 and 4 give 9+16=25 and the norm 5.
    ExprNode* a = Abs(CasCopyTree(e));
    ExprNode* square = plain ? CasMakeBinaryPlain(kOpPower, a, CasMakeTwo()) : CasPow(a, CasMakeTwo());
    sum = !sum ? square : plain ? CasMakeBinaryPlain(kOpSum, sum, square) : CasAdd(sum, square);
  }
  CasFreeTree(m);
  // A matrix node without entries leaves no sum and ends as a wrong type.
  if (!sum) return CasMakeError(kCasWrongType);
  if (plain) return CasReevaluateTree(CasMakeBinaryPlain(kOpPower, sum, CasMakeHalf()));
  return CasPow(CasCombineNode(CasEvalAndExpand(sum)), CasMakeHalf());
}

ExprNode* CasNorm(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* m = CasTakeFirstArg(node);
  if (CasHasInvalidElement(m)) return CasErrorFree1(m, kCasWrongType);
  m = CasMatrixToRect(m);
  // The shape is tested after the angle conversion, on the matrix that is really summed.
  if (!CasIsMatrix(m) || CasFirst(m)->argc < 1) return CasErrorFree1(m, kCasWrongType);
  if (!CasIsRectangularMatrix(m)) return CasErrorFree1(m, kCasDimension);
  return CasFrobeniusNorm(m);
}

ExprNode* CasColNorm(ExprNode* node) { return LargestSum(node, true); }
ExprNode* CasRowNorm(ExprNode* node) { return LargestSum(node, false); }

ExprNode* CasVariance(ExprNode* node) {
  if (node->argc != 1 && node->argc != 2) return CasFailWithError(node, kCasArgCount);
  int flag = 0;
  if (node->argc == 2) {
    // The conversion may replace the argument, so it is fetched only afterwards.
    CasArgIsInteger(node, 1);
    const ExprNode* f = CasGetArg(node, 1);
    if (f->op != kOpInteger) return CasFailWithError(node, kCasWrongType);
    flag = CasNodeToSmallInt(f);
  }
  const ExprNode* list = CasFirst(node);
  if (list->op != kOpList || list->argc == 0) return CasFailWithError(node, kCasWrongType);
  bool plainElements = true;
  CasForEachArg(list, [&](const ExprNode* e) { plainElements = plainElements && !IsNotPlainElement(e); });
  if (!plainElements) return CasFailWithError(node, kCasWrongType);
  // One element is refused whatever the flag; with the default divisor n-1 it would mean a
  // division by zero.
  if (list->argc == 1) return CasFailWithError(node, kCasDimension);
  const int n = list->argc;
  const bool plain = CasGetAssistMode() != 0;
  auto add = [plain](ExprNode* a, ExprNode* b) { return plain ? CasMakeBinaryPlain(kOpSum, a, b) : CasAdd(a, b); };
  ExprNode* total = nullptr;
  CasForEachArg(list, [&](const ExprNode* e) { total = total ? add(total, CasCopyTree(e)) : CasCopyTree(e); });
  ExprNode* mean = plain ? CasMakeBinaryPlain(kOpDivide, total, CasIntegerFromInt(n)) : CasDiv(total, CasIntegerFromInt(n));
  // The mean is needed once per element, so it is copied each time and freed after the loop. The
  // list belongs to node, which therefore has to live until the loop is done.
  ExprNode* squares = nullptr;
  CasForEachArg(list, [&](const ExprNode* e) {
    ExprNode* square = nullptr;
    if (plain) {
      square = CasMakeBinaryPlain(kOpPower, CasMakeBinaryPlain(kOpSubtract, CasCopyTree(e), CasCopyTree(mean)), CasMakeTwo());
    } else {
      square = CasPow(CasSub(CasCopyTree(e), CasCopyTree(mean)), CasMakeTwo());
    }
    squares = squares ? add(squares, square) : square;
  });
  CasFreeTree(mean);
  CasFreeTree(node);
  // Flag 1 divides by n and any other value by n-1. For 1, 2, 3, 4 the mean is 5/2 and the squares
  // add up to 5, so the result is 5/4 with flag 1 and 5/3 without.
  ExprNode* d = CasIntegerFromInt(flag == 1 ? n : n - 1);
  // In assist mode the sum is re-evaluated but the division itself stays a plain node.
  if (plain) return CasMakeBinaryPlain(kOpDivide, CasReevaluateTree(squares), d);
  return CasEvalAndExpandFull(CasDiv(squares, d));
}

ExprNode* CasStdDev(ExprNode* node) {
  // The node is handed over whole, so the optional flag works here as it does for the variance.
  // For 1, 3 the variance is 2 and the result 2^(1/2).
  node->op = kOpVariance;
  ExprNode* v = CasVariance(node);
  // An error node is passed on as it is and not raised to a power.
  if (CasIsErrorNode(v)) return v;
  return CasPow(v, CasMakeHalf());
}
