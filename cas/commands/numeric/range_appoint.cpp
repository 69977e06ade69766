#include "cas/commands/numeric/range_appoint.h"

#include <utility>
#include <vector>

#include "cas/algebra/numeric_compare.h"
#include "cas/commands/list/list_commands.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpCExpand = 81;
constexpr int kOpSortA = 111;

enum Mode { kValues, kSolutions, kOtherEquations };

bool IsNumericNode(const ExprNode* t) { return (t->flags & kNodeNumeric) != 0; }

bool IsTruthOrError(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpTrue || n->op == kOpFalse || n->op == kOpError; });
}

// Kinds no element may have: text, not-equal, inequality, logic, truth values and errors.
bool IsRefusedElement(const ExprNode* t) {
  return t->op == kOpString || t->op == kOpNotEqual || CasIsInequalityOp(t->op) || CasIsLogicOp(t) ||
         IsTruthOrError(t);
}

// The cExpand form of a value with a non-real part (consumed).
ExprNode* RealForm(ExprNode* t) {
  if (!CasHasNonRealPart(t)) return t;
  return CasEval(CasMakeUnary(kOpCExpand, t));
}

// A bound made ready (consumed): null when it cannot bound.
ExprNode* Bound(ExprNode* b) {
  if (!IsNumericNode(b) || !CasIsConstantExpr(b)) return CasFreeTree(b), nullptr;
  b = RealForm(b);
  if (CasIsErrorNode(b) || CasHasNonRealPart(b) || !IsNumericNode(b)) return CasFreeTree(b), nullptr;
  return b;
}

// Equal by comparison, or by their approximations when the comparison cannot decide.
bool SameValue(const ExprNode* a, const ExprNode* b) {
  const int code = CasCompareNumeric(a, b);
  if (code == 0) return true;
  if (code != 3) return false;
  ExprNode* x = CasApprox(CasCopyTree(a));
  ExprNode* y = CasApprox(CasCopyTree(b));
  const bool same = CasIsRealNumber(x) && CasIsRealNumber(y) && CasCompareNumeric(x, y) == 0;
  CasFreeTree(x);
  CasFreeTree(y);
  return same;
}

}  // namespace

ExprNode* CasRangeAppoint(ExprNode* node) {
  if (node->argc != 3) return CasFailWithError(node, kCasArgCount);
  const ExprNode* first = CasGetArg(node, 0);
  if (first->op == kOpString || first->op == kOpMatrix || first->op == kOpNotEqual || CasHasInvalidElement(first) ||
      CasIsInequalityOp(first->op) || CasIsLogicOp(first) || !IsNumericNode(CasGetArg(node, 1)) ||
      !IsNumericNode(CasGetArg(node, 2)))
    return CasFailWithError(node, kCasWrongType);
  ExprNode* values = CasPopFirstArg(node);
  ExprNode* a = CasPopFirstArg(node);
  ExprNode* b = CasPopFirstArg(node);
  CasFreeTree(node);
  if (values->op != kOpList) values = CasMakeUnaryPlain(kOpList, values);
  auto fail = [&](int code) {
    CasFreeTree(values);
    CasFreeTree(a);
    CasFreeTree(b);
    return CasMakeError(code);
  };

  Mode mode = kValues;
  const ExprNode* variable = nullptr;
  bool refused = false;
  bool firstElement = true;
  CasForEachArg(values, [&](const ExprNode* x) {
    if (refused) return;
    if (IsRefusedElement(x)) {
      refused = true;
    } else if (firstElement) {
      if (x->op == kOpEqual && x->argc == 2) {
        mode = CasGetArg(x, 0)->op == kOpName ? kSolutions : kOtherEquations;
        variable = CasGetArg(x, 0);
      }
    } else if (mode == kValues) {
      refused = x->op == kOpEqual;
    } else if (x->op != kOpEqual || x->argc != 2) {
      refused = true;
    } else if (mode == kSolutions && !CasTreesEqual(CasGetArg(x, 0), variable)) {
      mode = kOtherEquations;
    }
    firstElement = false;
  });
  if (refused) return fail(kCasWrongType);
  a = Bound(a);
  b = Bound(b);
  if (!a || !b || CasCompareNumeric(a, b) == 3) return fail(kCasWrongType);
  if (values->argc == 0) return fail(kCasNoSolution);
  if (mode == kOtherEquations) {
    CasFreeTree(a);
    CasFreeTree(b);
    return values;
  }
  if (CasCompareNumeric(a, b) == 1) std::swap(a, b);

  ExprNode* inside = CasNewNode(kOpList, 0);
  ExprNode* kept = CasNewNode(kOpList, 0);
  ExprNode* name = mode == kSolutions ? CasCopyTree(CasGetArg(CasFirst(values), 0)) : nullptr;
  for (ExprNode* x : CasTakeArgVector(values)) {
    if (mode == kSolutions && !CasTreesEqual(CasGetArg(x, 0), name)) {
      CasAppendArg(kept, x);
      continue;
    }
    ExprNode* value = mode == kSolutions ? CasCopyTree(CasGetArg(x, 1)) : CasCopyTree(x);
    if (CasContainsOp(value, kOpInfinity) || value->op == kOpInfinity) {
      CasFreeTree(value);
      CasFreeTree(x);
      continue;
    }
    if (!IsNumericNode(value) || CasContainsOp(value, kOpConst) || CasContainsOp(value, kOpConstN)) {
      CasFreeTree(value);
      CasAppendArg(kept, x);
      continue;
    }
    value = RealForm(value);
    if (CasIsErrorNode(value) || CasHasNonRealPart(value)) {
      CasFreeTree(value);
      CasFreeTree(x);
      continue;
    }
    if (!IsNumericNode(value)) {
      CasFreeTree(value);
      CasAppendArg(kept, x);
      continue;
    }
    const int low = CasCompareNumeric(value, a);
    const int high = CasCompareNumeric(value, b);
    CasFreeTree(x);
    if (low == 2 || high == 1) {
      CasFreeTree(value);
    } else if (low == 3 || high == 3) {
      CasAppendArg(kept, mode == kSolutions ? CasMakeBinary(kOpEqual, CasCopyTree(name), value) : value);
    } else {
      CasAppendArg(inside, value);
    }
  }
  CasFreeTree(values);
  CasFreeTree(a);
  CasFreeTree(b);

  ExprNode* sorted = inside->argc > 1 ? CasSortA(CasMakeUnaryPlain(kOpSortA, inside)) : inside;
  ExprNode* result = CasNewNode(kOpList, 0);
  std::vector<ExprNode*> taken;
  for (ExprNode* f : CasTakeArgVector(sorted)) {
    if (!taken.empty() && SameValue(taken.back(), f)) {
      // Of equal values the exact one stays.
      if (taken.back()->op == kOpDecimal && f->op != kOpDecimal) std::swap(taken.back(), f);
      CasFreeTree(f);
      continue;
    }
    taken.push_back(f);
  }
  CasFreeTree(sorted);
  for (ExprNode* v : taken) CasAppendArg(result, mode == kSolutions ? CasMakeBinary(kOpEqual, CasCopyTree(name), v) : v);
  for (ExprNode* k : CasTakeArgVector(kept)) CasAppendArg(result, k);
  CasFreeTree(kept);
  CasFreeTree(name);
  if (result->argc == 0) return CasErrorFree1(result, kCasNoSolution);
  return result;
}
