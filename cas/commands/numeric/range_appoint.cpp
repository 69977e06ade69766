/*
 * Filters a list of values, or of equations for one name, down to those between two bounds.
 * CasRangeAppoint classifies the list, readies and orders the bounds, then drops each element or
 * puts it in one of two lists: inside, for values known to lie in range, and kept, for those that
 * cannot be decided. A value with a free integer constant goes to EnumerateFamily, which solves it
 * at both bounds, gets the integers between the solutions from CasRangeAppointFamilyRange and adds
 * one value for each to inside. At the end inside is sorted and stripped of equal values, and kept
 * follows it.
 */
#include "cas/commands/numeric/range_appoint.h"

#include <utility>
#include <vector>

#include "cas/algebra/degree.h"
#include "cas/algebra/invert.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/solve.h"
#include "cas/commands/number/number_parts.h"
#include "cas/commands/sum/temp_name.h"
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
#include "cas/core/variables.h"

namespace {

// Only cExpand goes through CasEval; the sort and solve nodes are handed straight to CasSortA and
// CasSolveCommand.
constexpr int kOpCExpand = 81;
constexpr int kOpSortA = 111;
constexpr int kOpSolve = 66;

// kValues is a list without equations, kSolutions has the same name on the left of every equation,
// and kOtherEquations is any other list of equations, which is returned unfiltered.
enum Mode { kValues, kSolutions, kOtherEquations };

bool IsNumericNode(const ExprNode* t) { return (t->flags & kNodeNumeric) != 0; }

bool IsTruthOrError(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpTrue || n->op == kOpFalse || n->op == kOpError; });
}

// Kinds no element may have: text, not-equal, inequality, logic, truth values and errors.
bool IsRefusedElement(const ExprNode* t) {
  // Only truth values and errors are searched for at any depth; the other kinds are tested on the
  // top node alone.
  return t->op == kOpString || t->op == kOpNotEqual || CasIsInequalityOp(t->op) || CasIsLogicOp(t) ||
         IsTruthOrError(t);
}

// The cExpand form of a value with a non-real part (consumed).
ExprNode* RealForm(ExprNode* t) {
  // A real value comes back as the same tree. The expanded one may still be non-real or an error,
  // so callers test again.
  if (!CasHasNonRealPart(t)) return t;
  return CasEval(CasMakeUnary(kOpCExpand, t));
}

// A bound made ready (consumed): null when it cannot bound.
ExprNode* Bound(ExprNode* b) {
  if (!IsNumericNode(b) || !CasIsConstantExpr(b) || CasContainsSpecialFunction(b)) return CasFreeTree(b), nullptr;
  b = RealForm(b);
  if (CasIsErrorNode(b) || CasHasNonRealPart(b) || !IsNumericNode(b)) return CasFreeTree(b), nullptr;
  return b;
}

// Equal by comparison, or by their approximations when the comparison cannot decide.
bool SameValue(const ExprNode* a, const ExprNode* b) {
  // The codes as used here: 0 equal, 1 first larger, 2 first smaller, 3 undecided. Only 3 leads on
  // to the approximations.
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


// value(k) = bound solved for k (all borrowed): the solve result, or its error node.
ExprNode* SolveAtBound(const ExprNode* family, const ExprNode* k, const ExprNode* bound) {
  ExprNode* eq = CasMakeBinary(kOpEqual, CasCopyTree(family), CasCopyTree(bound));
  ExprNode* solve = CasNewNode(kOpSolve, 0);
  CasAppendArg(solve, CasEval(eq));
  CasAppendArg(solve, CasCopyTree(k));
  int unsolved = 0;
  ExprNode* r = CasSolveCommand(solve, &unsolved);
  // A bare equation is wrapped because CasRangeAppointFamilyRange accepts only a one-element list.
  if (r && r->op == kOpEqual) r = CasMakeUnaryPlain(kOpList, r);
  return r;
}

// The members of a family lo <= value <= hi (family consumed) appended to
// inside; kept gets the family when its range cannot be decided. Returns an
// error node when the family cannot be listed, else null.
ExprNode* EnumerateFamily(ExprNode* family, const ExprNode* lo, const ExprNode* hi, ExprNode* original, ExprNode* inside,
                          ExprNode* kept) {
  // Both family and original are used up on every path: original is either moved into kept or
  // freed. For 360·k + 30 between 0 and 720 the solutions are k = -1/12 and k = 23/12, so k = 0
  // and 1 give 30 and 390.
  const ExprNode* c = CasFindFirstConstant(family);
  ExprNode* k = CasTempName(214);
  ExprNode* constant = CasCopyTree(c);
  CasReplaceTree(&family, constant, k);
  CasClearEvaluated(family);
  family = CasEval(family);
  // A second constant, or a family not linear in k, has no single run of integers to list, so the
  // element is kept as it came.
  if (CasContainsOp(family, kOpConstN) || CasDegreeIn(family, k) != 1) {
    CasFreeTree(family);
    CasFreeTree(k);
    CasFreeTree(constant);
    CasAppendArg(kept, original);
    return nullptr;
  }
  // The name stays locked while the two equations are solved, and both the normal and the throwing
  // path must unlock it.
  if (ExprNode* refused = CasLockVarName(k)) {
    CasFreeTree(family), CasFreeTree(k), CasFreeTree(constant), CasFreeTree(original);
    return refused;
  }
  ExprNode *r1 = nullptr, *r2 = nullptr;
  try {
    r1 = SolveAtBound(family, k, lo);
    if (!CasIsErrorNode(r1)) r2 = SolveAtBound(family, k, hi);
  } catch (...) {
    CasUnlockVarName(k);
    // r2 needs no free here: it is assigned by the last call in the block, so it is still null if
    // anything throws.
    CasFreeTree(family), CasFreeTree(k), CasFreeTree(constant), CasFreeTree(original), CasFreeTree(r1);
    throw;
  }
  CasUnlockVarName(k);
  // At most one error is returned; the other result is freed below.
  ExprNode* failed = CasIsErrorNode(r1) ? r1 : (r2 && CasIsErrorNode(r2)) ? r2 : nullptr;
  ExprNode* range = failed ? nullptr : CasRangeAppointFamilyRange(r1, r2);
  if (!failed) CasFreeTree(r1), CasFreeTree(r2);
  else CasFreeTree(failed == r1 ? r2 : r1);
  ExprNode* out = failed;
  if (!failed && !range) {
    out = CasMakeError(kCasMemory);
  } else if (range && range->op != kOpList) {
    CasAppendArg(kept, original);
    // kept owns the element now; clearing the pointer stops the free below from destroying it.
    original = nullptr;
  } else if (range) {
    for (ExprNode* member : CasTakeArgVector(range)) {
      ExprNode* value = CasCopyTree(family);
      CasSubstituteReeval2(&value, k, member);
      CasFreeTree(member);
      CasAppendArg(inside, value);
    }
  }
  CasFreeTree(range);
  CasFreeTree(original);
  CasFreeTree(family);
  CasFreeTree(k);
  CasFreeTree(constant);
  return out;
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
  // Captures by reference, so it frees a and b as they stand at the call, after Bound has replaced
  // them.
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
  // The first element sets the mode and later ones must fit: {x=1, x=5} is kSolutions, {x=1, y=2}
  // turns into kOtherEquations, and {1, x=2} or {x=1, 2} is refused.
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
  // Bounds that cannot be ordered against each other are refused too, as no element could be
  // placed between them.
  if (!a || !b || CasCompareNumeric(a, b) == 3) return fail(kCasWrongType);
  if (values->argc == 0) return fail(kCasNoSolution);
  if (mode == kOtherEquations) {
    CasFreeTree(a);
    CasFreeTree(b);
    return values;
  }
  // The bounds may come in either order: 8 and 2 select the same values as 2 and 8.
  if (CasCompareNumeric(a, b) == 1) std::swap(a, b);

  ExprNode* inside = CasNewNode(kOpList, 0);
  ExprNode* kept = CasNewNode(kOpList, 0);
  // A copy is needed because the loop takes the elements out of values, and variable points into
  // one of them.
  ExprNode* name = mode == kSolutions ? CasCopyTree(CasGetArg(CasFirst(values), 0)) : nullptr;
  for (ExprNode* x : CasTakeArgVector(values)) {
    if (mode == kSolutions && !CasTreesEqual(CasGetArg(x, 0), name)) {
      CasAppendArg(kept, x);
      continue;
    }
    // Works on a copy, so that x can still go to kept in its original form.
    ExprNode* value = mode == kSolutions ? CasCopyTree(CasGetArg(x, 1)) : CasCopyTree(x);
    if (CasContainsOp(value, kOpInfinity) || value->op == kOpInfinity) {
      CasFreeTree(value);
      CasFreeTree(x);
      continue;
    }
    if (!IsNumericNode(value) || CasContainsOp(value, kOpConst)) {
      CasFreeTree(value);
      CasAppendArg(kept, x);
      continue;
    }
    value = RealForm(value);
    // A value that stays non-real after expansion cannot lie in a real range and is dropped, not
    // kept.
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
    if (CasContainsOp(value, kOpConstN)) {
      // The call has taken value and x even when it fails, so only the other trees are freed here.
      if (ExprNode* error = EnumerateFamily(value, a, b, x, inside, kept)) {
        CasFreeTree(values), CasFreeTree(a), CasFreeTree(b), CasFreeTree(inside), CasFreeTree(kept), CasFreeTree(name);
        return error;
      }
      continue;
    }
    const int low = CasCompareNumeric(value, a);
    const int high = CasCompareNumeric(value, b);
    CasFreeTree(x);
    // Being outside one bound is enough to drop a value, even if the other comparison is
    // undecided. Code 0 passes, so both bounds are included.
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
    // Sorting puts equal values side by side, so comparing with the last one taken is enough.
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

ExprNode* CasRangeAppointFamilyRange(const ExprNode* r1, const ExprNode* r2) {
  auto single = [](const ExprNode* r) {
    return r && r->op == kOpList && r->argc == 1 && CasFirst(r)->op == kOpEqual && CasFirst(r)->argc == 2 &&
           CasFirst(CasFirst(r))->op == kOpName;
  };
  if (!single(r1) || !single(r2)) return CasNewNode(kOpList, 0);
  ExprNode* p = CasDecimalsToFractions(CasCopyTree(CasGetArg(CasFirst(r1), 1)));
  ExprNode* q = CasDecimalsToFractions(CasCopyTree(CasGetArg(CasFirst(r2), 1)));
  ExprNode* out = nullptr;
  const int order = CasCompareNumeric(p, q);
  // Both bounds give the same k, which counts only if it is whole: 3 gives {3}, 5/2 gives an empty
  // list.
  if (order == 0) {
    ExprNode* whole = CasFloorPart(CasCopyTree(p));
    out = CasNewNode(kOpList, 0);
    if (CasCompareNumeric(whole, q) == 0) CasAppendArg(out, whole);
    else CasFreeTree(whole);
  } else if (order == 3) {
    // Any node that is not a list would do as the mark for undecided; EnumerateFamily tests only
    // the op.
    out = CasIntegerFromInt(0);
  } else {
    // A negative factor of k reverses the solutions: 10 - k between 2 and 5 gives k = 8, then k =
    // 5.
    if (order == 1) std::swap(p, q);
    // ceiling(p) = -intg(-p)
    ExprNode* low = CasEval(CasMakeUnary(kOpNegate, CasFloorPart(CasEval(CasMakeUnary(kOpNegate, CasCopyTree(p))))));
    ExprNode* high = CasFloorPart(CasCopyTree(q));
    ExprNode* span = CasEval(CasMakeBinary(kOpSubtract, CasCopyTree(high), CasCopyTree(low)));
    // Both ends count, so a span of 98 means 99 members, as from 1 to 99.
    ExprNode* most = CasIntegerFromInt(98);
    const int spanOrder = CasCompareNumeric(span, most);
    CasFreeTree(most);
    // No integer lies between, as for 1/4 and 3/4, where low is 1 and high is 0.
    if (CasCompareNumeric(low, high) == 1) {
      out = CasNewNode(kOpList, 0);
    } else if (spanOrder == 1 || spanOrder == 3) {
      out = nullptr;
    } else {
      out = CasNewNode(kOpList, 0);
      ExprNode* member = CasCopyTree(low);
      // Bounded: at most 99 members by the span check above.
      while (CasCompareNumeric(member, high) != 1) {
        ExprNode* next = CasEval(CasMakeBinary(kOpSum, CasCopyTree(member), CasIntegerFromInt(1)));
        CasAppendArg(out, member);
        member = next;
      }
      // The loop ends with the first integer above high, which was never appended.
      CasFreeTree(member);
    }
    CasFreeTree(low);
    CasFreeTree(high);
    CasFreeTree(span);
  }
  CasFreeTree(p);
  CasFreeTree(q);
  return out;
}
