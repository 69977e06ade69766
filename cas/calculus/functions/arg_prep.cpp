// Command argument preparation and mapping, and the sign and relation
// predicates the handlers share.
#include "cas/calculus/functions/arg_prep.h"

#include <string>
#include <vector>

#include "cas/algebra/calc_memo.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/functions/matrix_operands.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpPolarAngle = 188;
constexpr int kOpToRect = 194;
constexpr int kOpPiecewise = 206;
constexpr int kSignUnknown = 3;
// A constant sum is judged by its value only up to this size.
constexpr int kMaxNodesValued = 200;

bool IsInequality(const ExprNode* n) { return n->op >= kOpLess && n->op <= kOpGreaterEqual; }
bool IsTruthValue(const ExprNode* n) {
  return n->op == kOpTrue || n->op == kOpFalse || CasIsErrorCode(n, kCasTrue) || CasIsErrorCode(n, kCasFalse);
}

// The node freed and a new error node of code in its place (nothing kept).
bool Refuse(ExprNode** node, int code) {
  *node = CasErrorFree1(*node, code);
  return true;
}

// The node replaced by an error node of code, error arguments merged in.
bool Fail(ExprNode** node, int code) {
  *node = CasFailWithError(*node, code);
  return true;
}

bool Replace(ExprNode** node, ExprNode* result) {
  *node = result;
  return true;
}

// A one-argument node without its argument can only come from a damaged
// stored expression; the missing argument is refused before it is read.
const ExprNode* FirstArg(ExprNode** node) {
  const ExprNode* n = *node;
  if (n->argc < 1) {
    Fail(node, kCasArgCount);
    return nullptr;
  }
  if (!CasFirst(n)) {
    Fail(node, kCasInternal);
    return nullptr;
  }
  return CasFirst(n);
}

void CopyNumericFlag(ExprNode* n, const ExprNode* arg) {
  n->flags = static_cast<uint8_t>((n->flags & ~kNodeNumeric) | (arg->flags & kNodeNumeric));
}

// Steps after the first two of the one-argument checks: an error argument,
// a list or a matrix.
bool PassErrorOrMap(ExprNode** node, const ExprNode* arg) {
  if (arg->op == kOpError) return Replace(node, CasTakeFirstArg(*node));
  if (arg->op == kOpList) return Replace(node, CasMapOverList(*node));
  if (arg->op == kOpMatrix) return Replace(node, CasMapOverMatrix(*node));
  return false;
}

// One walk for both: sums and products run it on every evaluation. skipChecked: an
// evaluated sum, product or power below is not entered, its own arithmetic check having
// passed (it held no logic or truth value outside a piecewise function, and whatever
// holds it holds that piecewise function too): without it, each node built over another
// walked the whole tree below again.
bool AnyLogicOrTruthValue(const ExprNode* t, bool skipChecked = false) {
  // The walk visits every node below each sum and product: the op tests inline, and a leaf
  // (a number, name or string, which can be neither) is not put on the stack.
  auto hit = [](const ExprNode* n) {
    return (n->op >= kOpAnd && n->op <= kOpXor) || n->op == kOpTrue || n->op == kOpFalse ||
           (n->op == kOpError && IsTruthValue(n));
  };
  auto enter = [skipChecked](const ExprNode* n) {
    if (n->op <= kOpString || n->argc <= 0) return false;
    return !(skipChecked && (n->flags & kNodeEvaluated) &&
             (n->op == kOpSum || n->op == kOpProduct || n->op == kOpPower));
  };
  if (!t) return false;
  if (hit(t)) return true;
  if (t->op <= kOpString || t->argc <= 0) return false;
  // The arguments first, without a stack: most have nothing to enter.
  bool found = false, deeper = false;
  CasForEachArg(t, [&](const ExprNode* a) {
    if (found || !a) return;
    if (hit(a)) found = true;
    else deeper = deeper || enter(a);
  });
  if (found || !deeper) return found;
  CasWalkStack<const ExprNode*> pending;
  CasForEachArg(t, [&](const ExprNode* a) {
    if (a && enter(a)) pending.push_back(a);
  });
  while (!pending.empty()) {
    const ExprNode* n = pending.back();
    pending.pop_back();
    CasForEachArg(n, [&](const ExprNode* a) {
      if (found || !a) return;
      if (hit(a)) found = true;
      else if (enter(a)) pending.push_back(a);
    });
    if (found) return true;
  }
  return false;
}

// One walk of the cells: sums and products may hold thousands of arguments.
bool HasDirectArg(const ExprNode* n, bool (*pred)(const ExprNode*)) {
  bool found = false;
  CasForEachArg(n, [&](const ExprNode* a) { found = found || (a && pred(a)); });
  return found;
}

bool IsString(const ExprNode* n) { return n->op == kOpString; }
bool IsMissing(const ExprNode* n) { return n == nullptr; }
bool HasMissingArg(const ExprNode* n) {
  if (n->op <= kOpString || n->argc <= 0) return false;
  if (!CasFirst(n)) return true;
  for (const ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c))
    if (IsMissing(CasCellArg(c))) return true;
  return false;
}

// A node's relation argument mapped side by side.
bool MapRelation(ExprNode** node) { return Replace(node, CasMapOverList(*node)); }

}  // namespace

// --- One-argument commands ---

bool CasCheckUnaryArg(ExprNode** node) {
  const ExprNode* arg = FirstArg(node);
  if (!arg) return true;
  if (arg->op == kOpString) return Fail(node, kCasWrongType);
  if (CasContainsBoolOrError(*node)) return Fail(node, kCasWrongType);
  if (arg->op == kOpError) return Replace(node, CasTakeFirstArg(*node));
  if (CasIsLogicOp(arg)) return Fail(node, kCasWrongType);
  if (PassErrorOrMap(node, arg)) return true;
  CopyNumericFlag(*node, arg);
  return false;
}

bool CasCheckUnaryArgEq(ExprNode** node) {
  if (CasCheckUnaryArg(node)) return true;
  const ExprNode* arg = CasFirst(*node);
  if (arg->op == kOpEqual) return MapRelation(node);
  if (CasIsRelation(arg)) return Refuse(node, kCasWrongType);
  return false;
}

bool CasCheckUnaryArgRel(ExprNode** node) {
  if (CasCheckUnaryArg(node)) return true;
  const ExprNode* arg = CasFirst(*node);
  if (arg->op == kOpEqual || arg->op == kOpNotEqual) return MapRelation(node);
  if (IsInequality(arg)) return Refuse(node, kCasWrongType);
  return false;
}

namespace {

bool UndoInverse(ExprNode** node, int inverseOp) {
  const ExprNode* n = *node;
  if (n->argc < 1 || !CasFirst(n)) return false;
  const ExprNode* arg = CasFirst(n);
  if (arg->op != inverseOp || arg->argc < 1 || !CasFirst(arg)) return false;
  return Replace(node, CasTakeFirstArg(CasTakeFirstArg(*node)));
}

}  // namespace

bool CasCheckUnaryArgInverse(ExprNode** node, int inverseOp) {
  return UndoInverse(node, inverseOp) || CasCheckUnaryArgEq(node);
}

bool CasCheckUnaryArgInverseRel(ExprNode** node, int inverseOp) {
  return UndoInverse(node, inverseOp) || CasCheckUnaryArgRel(node);
}

bool CasCheckUnaryArgNoRel(ExprNode** node) {
  if (CasCheckUnaryArg(node)) return true;
  if (CasIsRelationResult(CasFirst(*node))) return Refuse(node, kCasWrongType);
  return false;
}

bool CasCheckUnaryArgAnyRel(ExprNode** node) {
  if (CasCheckUnaryArg(node)) return true;
  if (CasIsRelation(CasFirst(*node))) return MapRelation(node);
  return false;
}

bool CasCheckUnaryArgSide(ExprNode** node) {
  const ExprNode* arg = FirstArg(node);
  if (!arg) return true;
  if (arg->op == kOpString) return Fail(node, kCasSyntax);
  if (CasContainsBoolOrError(*node)) return Fail(node, kCasWrongType);
  if (arg->op == kOpNot) return Fail(node, kCasWrongType);
  if (PassErrorOrMap(node, arg)) return true;
  CopyNumericFlag(*node, arg);
  return false;
}

bool CasCheckExpandArg(ExprNode** node) {
  const ExprNode* arg = FirstArg(node);
  if (!arg) return true;
  if (arg->op == kOpString) return Fail(node, kCasSyntax);
  if (PassErrorOrMap(node, arg)) return true;
  CopyNumericFlag(*node, arg);
  if (CasIsRelation(arg)) return MapRelation(node);
  return false;
}

// --- Commands of several arguments ---

bool CasCheckArithArgs(ExprNode** node) {
  ExprNode* n = *node;
  if (!n || n->op <= kOpString || n->op == kOpError) return false;
  if (HasMissingArg(n)) return Fail(node, kCasInternal);
  if (HasDirectArg(n, IsString)) return Fail(node, kCasWrongType);
  if (AnyLogicOrTruthValue(n, true) && !CasContainsOp(n, kOpPiecewise)) return Fail(node, kCasSyntax);
  return CasPropagateArgError(node);
}

bool CasCheckCalculusArgs(ExprNode** node) {
  if (!CasCheckArithArgs(node)) return false;
  CasRefuseNoSolutionArg(node);
  return true;
}

bool CasCheckPropagatedArgs(ExprNode** node) {
  if (!CasPropagateArgError(node)) return false;
  CasRefuseNoSolutionArg(node);
  return true;
}

bool CasRefuseNoSolutionArg(ExprNode** node) {
  if (!*node || !CasIsNoSolutionOrIdentity(*node)) return false;
  return Refuse(node, kCasWrongType);
}

bool CasHoldNestedCalculus(ExprNode** node) {
  if (!CasHasCalculusArg(*node)) return false;
  (*node)->flags |= kNodeEvaluated;
  return true;
}

bool CasCheckBinaryArgs(ExprNode** node, bool refuseLeft, bool refuseRight) {
  ExprNode* n = *node;
  if (n->argc != 2) return Fail(node, kCasArgCount);
  if (HasMissingArg(n)) return Fail(node, kCasInternal);
  if (HasDirectArg(n, IsString) || AnyLogicOrTruthValue(n)) return Fail(node, kCasSyntax);
  const ExprNode* a = CasGetArg(n, 0);
  const ExprNode* b = CasGetArg(n, 1);
  if (a->op == kOpError || b->op == kOpError) return CasPropagateArgError(node);
  if (a->op == kOpList || b->op == kOpList) return Replace(node, CasMapBinary(n, kOpList));
  if (a->op == kOpMatrix || b->op == kOpMatrix) return Replace(node, CasMatrixArith(n, kOpMatrix));
  if ((refuseLeft && CasIsRelation(a)) || (refuseRight && CasIsRelation(b))) return Refuse(node, kCasWrongType);
  return false;
}

bool CasCheckBinaryArgsNoRel(ExprNode** node) {
  const ExprNode* n = *node;
  for (int i = 0; i < 2 && i < n->argc; ++i)
    if (const ExprNode* a = CasGetArg(n, i); a && CasIsRelationResult(a)) return Refuse(node, kCasWrongType);
  return CasCheckBinaryArgs(node, false, false);
}

bool CasCheckBinaryArgsEq(ExprNode** node) {
  const ExprNode* n = *node;
  if (n->argc == 2 && !HasMissingArg(n) && (CasGetArg(n, 0)->op == kOpEqual || CasGetArg(n, 1)->op == kOpEqual))
    return Replace(node, CasMapBinary(*node, kOpEqual));
  return CasCheckBinaryArgs(node, false, false);
}

// --- Mapping ---

ExprNode* CasMapOverList(ExprNode* node) {
  const int op = node->op;
  ExprNode* list = CasTakeFirstArg(node);
  if (list->op <= kOpString || list->argc <= 0) return CasErrorFree1(list, kCasWrongType);
  if (HasMissingArg(list)) return CasErrorFree1(list, kCasInternal);
  CasDepthGuard guard;
  CasForEachArgSlot(list, [op](CasRef& slot) {
    ExprNode* element = CasPtr<ExprNode>(slot);
    slot = 0;  // the element belongs to the new node from here
    slot = CasRefOf(CasMakeUnaryEval(op, element));
  });
  return list;
}

ExprNode* CasMapOverMatrix(ExprNode* node) {
  const int op = node->op;
  ExprNode* matrix = CasTakeFirstArg(node);
  if (CasContainsOp(matrix, kOpPolarAngle)) matrix = CasMakeUnaryEval(kOpToRect, matrix);
  if (matrix->op != kOpMatrix || matrix->argc <= 0) return CasErrorFree1(matrix, kCasWrongType);
  CasDepthGuard guard;
  bool damaged = HasMissingArg(matrix);
  ExprNode* out = CasNewNode(kOpMatrix, 0);
  CasForEachArgSlot(matrix, [&](CasRef& rowSlot) {
    const ExprNode* row = CasPtr<ExprNode>(rowSlot);
    if (damaged || row->op != kOpMatrix || HasMissingArg(row)) {
      damaged = true;
      return;
    }
    ExprNode* newRow = CasNewNode(kOpMatrix, 0);
    CasAppendArg(out, newRow);
    CasForEachArgSlot(const_cast<ExprNode*>(row), [&](CasRef& slot) {
      CasAppendArg(newRow, CasMakeUnaryEval(op, CasCopyTree(CasPtr<ExprNode>(slot))));
    });
  });
  CasFreeTree(matrix);
  return damaged ? CasErrorFree1(out, kCasInternal) : out;
}

namespace {

ExprNode* PairEval(int op, ExprNode* a, ExprNode* b) { return CasEvalDispatch(CasMakeBinary(op, a, b)); }

// Every element e of container becomes op(e, other), or op(other, e); other is freed.
ExprNode* MapAgainst(int op, ExprNode* container, ExprNode* other, bool containerFirst) {
  if (container->argc <= 0) return CasErrorFree2(container, other, kCasWrongType);
  CasForEachArgSlot(container, [&](CasRef& slot) {
    ExprNode* e = CasPtr<ExprNode>(slot);
    slot = 0;
    ExprNode* copy = CasCopyTree(other);
    slot = CasRefOf(containerFirst ? PairEval(op, e, copy) : PairEval(op, copy, e));
  });
  CasFreeTree(other);
  return container;
}

}  // namespace

ExprNode* CasMapBinary(ExprNode* node, int containerOp) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  if (HasMissingArg(node)) return CasFailWithError(node, kCasInternal);
  const int op = node->op;
  ExprNode *a, *b;
  CasSplitBinary(node, &a, &b);
  if (HasMissingArg(a) || HasMissingArg(b)) return CasErrorFree2(a, b, kCasInternal);
  CasDepthGuard guard;
  const bool aIs = a->op == containerOp, bIs = b->op == containerOp;
  if (aIs && bIs) {
    if (a->argc != b->argc) return CasErrorFree2(a, b, kCasDimension);
    if (a->argc <= 0) return CasErrorFree2(a, b, kCasWrongType);
    CasForEachArgSlot(a, [&](CasRef& slot) {
      ExprNode* ai = CasPtr<ExprNode>(slot);
      slot = 0;
      slot = CasRefOf(PairEval(op, ai, CasPopFirstArg(b)));
    });
    CasFreeTree(b);
    return a;
  }
  if (aIs) return MapAgainst(op, a, b, true);
  if (bIs) return MapAgainst(op, b, a, false);
  return CasMakeBinary(op, a, b);  // neither is a container: the node as it was
}

ExprNode* CasMapArgsOverLists(ExprNode* node, int listOp) {
  if (node->argc <= 0 || HasMissingArg(node)) return node;
  if (node->argc == 1) return CasFirst(node)->op == listOp ? CasMapOverList(node) : node;
  if (node->argc == 2) {
    if (CasGetArg(node, 0)->op == listOp || CasGetArg(node, 1)->op == listOp) return CasMapBinary(node, listOp);
    return node;
  }
  const std::vector<ExprNode*> args = CasArgVector(node);
  int length = -1;
  for (const ExprNode* a : args) {
    if (a->op != listOp) continue;
    if (a->argc <= 0) return CasErrorFree1(node, kCasWrongType);
    if (length >= 0 && a->argc != length) return CasErrorFree1(node, kCasDimension);
    if (HasMissingArg(a)) return CasErrorFree1(node, kCasInternal);
    length = a->argc;
  }
  if (length < 0) return CasErrorFree1(node, kCasDimension);
  // The elements of each list, read once.
  std::vector<std::vector<ExprNode*>> elements;
  for (const ExprNode* a : args) elements.push_back(a->op == listOp ? CasArgVector(a) : std::vector<ExprNode*>{});
  ExprNode* out = CasNewNode(kOpList, 0);
  for (int k = 0; k < length; ++k) {
    ExprNode* element = CasNewNode(node->op, 0);
    for (size_t i = 0; i < args.size(); ++i)
      CasAppendArg(element, CasCopyTree(args[i]->op == listOp ? elements[i][static_cast<size_t>(k)] : args[i]));
    CasAppendArg(out, CasEval(element));
  }
  CasFreeTree(node);
  return out;
}

ExprNode* CasThreadOverContainers(ExprNode* node, int containerOp) {
  if (node->argc <= 0) return CasFailWithError(node, kCasDomain);
  if (HasMissingArg(node)) return CasFailWithError(node, kCasInternal);
  if (node->argc == 1) return CasFirst(node)->op == containerOp ? CasMapOverList(node) : node;
  if (node->argc == 2) {
    if (CasGetArg(node, 0)->op == containerOp || CasGetArg(node, 1)->op == containerOp)
      return CasMapBinary(node, containerOp);
    return node;
  }
  bool any = false;
  for (const ExprNode* a : CasArgVector(node)) any |= a->op == containerOp;
  if (!any) return node;
  const int op = node->op;
  // The container arguments are taken out, first to last, and folded pairwise.
  ExprNode* acc = nullptr;
  std::vector<ExprNode*> others;
  while (node->argc > 0) {
    ExprNode* a = CasPopFirstArg(node);
    if (a->op != containerOp) {
      others.push_back(a);
    } else if (!acc) {
      acc = a;
    } else if (CasIsErrorNode(acc)) {
      CasFreeTree(a);
    } else {
      acc = CasMapBinary(CasMakeBinary(op, acc, a), containerOp);
    }
  }
  if (others.empty()) {
    CasFreeTree(node);
    return acc;
  }
  for (ExprNode* a : others) CasAppendArg(node, a);
  if (CasIsErrorNode(acc)) {
    CasFreeTree(node);
    return acc;
  }
  ExprNode* rest = CasEvalDispatch(node);
  // An error among the other arguments is the result, not one copy of it per element.
  if (CasIsErrorNode(rest)) {
    CasFreeTree(acc);
    return rest;
  }
  return CasMapBinary(CasMakeBinary(op, rest, acc), containerOp);
}

// --- Shared predicates and small rewrites ---

bool CasContainsBoolOrError(const ExprNode* t) {
  if (!t || t->op <= kOpString || t->argc <= 0) return t && (t->op == kOpTrue || t->op == kOpFalse);
  return CasFindNode(t, [](const ExprNode* n) { return IsTruthValue(n); });
}

namespace {

int ComplexSign(const ExprNode* z) {
  const ExprNode* re = CasGetArg(z, 0);
  const int s = CasNumberSign(re);
  return s != 0 ? s : CasNumberSign(CasGetArg(z, 1));
}

bool IsRationalLeaf(const ExprNode* t) { return t->op == kOpInteger || t->op == kOpFraction; }

// A term b·√s or √s with b and s > 0 rational: b and s borrowed into *b and *s.
bool RationalRootTerm(const ExprNode* t, const ExprNode** b, const ExprNode** s) {
  *b = nullptr;
  if (t->op == kOpProduct && t->argc == 2 && IsRationalLeaf(CasFirst(t))) {
    *b = CasFirst(t);
    t = CasGetArg(t, 1);
  }
  if (t->op != kOpPower || t->argc != 2 || !IsRationalLeaf(CasFirst(t)) || CasNumberSign(CasFirst(t)) <= 0)
    return false;
  const ExprNode* e = CasGetArg(t, 1);
  ExprNode* half = CasMakeHalf();
  const bool root = e->op == kOpFraction && CasTreesEqual(e, half);
  CasFreeTree(half);
  *s = CasFirst(t);
  return root;
}

// The sign of a + b·√s exactly (the roots of a rational quadratic have that
// form), 0 when the sum has not that form. Its value's sign decides without
// the decimal routines: the terms agree, or a² against b²·s tells which wins.
int RationalRootSumSign(const ExprNode* sum) {
  if (sum->op != kOpSum || sum->argc != 2) return 0;
  for (int k = 0; k < 2; ++k) {
    const ExprNode* a = CasGetArg(sum, k);
    const ExprNode *b = nullptr, *s = nullptr;
    if (!IsRationalLeaf(a) || !RationalRootTerm(CasGetArg(sum, 1 - k), &b, &s)) continue;
    const int sa = CasNumberSign(a);
    const int sb = b ? CasNumberSign(b) : 1;
    if (sb == 0) return 0;
    if (sa == 0 || sa == sb) return sb;
    ExprNode* bb = b ? CasCopyTree(b) : CasMakeOne();
    ExprNode* b2s = CasMulNumbers(CasMulNumbers(CasCopyTree(bb), bb), CasCopyTree(s));
    ExprNode* d = CasAddNumbers(CasMulNumbers(CasCopyTree(a), CasCopyTree(a)), CasNegateNumber(b2s));
    const int sd = IsRationalLeaf(d) ? CasNumberSign(d) : 0;
    CasFreeTree(d);
    return sd > 0 ? sa : sd < 0 ? sb : 0;
  }
  return 0;
}

// The sign of a constant sum's value, 0 when it has none that differs from the sum.
int ValueSign(const ExprNode* sum) {
  if (!(sum->flags & kNodeNumeric) || CasCountNodes(sum) > kMaxNodesValued) return 0;
  if (const int sign = RationalRootSumSign(sum)) return sign;
  // The signs of the same constants are asked many times in one calculation, and each
  // approximation runs the decimal routines: an answer is worked out once.
  CasMemoQuery memo;
  std::string known;
  if (CasMemoFind(CasMemoStep::kValueSign, sum, &memo, &known)) return static_cast<signed char>(known[0]);
  int sign = 0;
  const int code = CasGuarded([&] {
    ExprNode* value = CasApprox(CasCopyTree(sum));
    const int kind = CasNumberKind(value);
    if (kind == kOpInteger || kind == kOpFraction || kind == kOpDecimal) sign = CasNumberSign(value) < 0 ? -1 : 1;
    CasFreeTree(value);
  });
  // A value that cannot be had (an error, or no catch level left for the
  // attempt) leaves the sum to its last term; a break goes on up.
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  if (code == 0) CasMemoKeep(memo, std::string(1, static_cast<char>(sign)));
  return sign;
}

}  // namespace

bool CasHasNegativeSign(const ExprNode* t) {
  if (!t) return false;
  CasDepthGuard guard;
  switch (CasNumberKind(t)) {
    case kOpInteger: case kOpFraction: case kOpDecimal:
      return CasNumberSign(t) < 0;
    case kOpComplex:
      return t->argc == 2 && ComplexSign(t) < 0;
    default:
      break;
  }
  if (t->op == kOpProduct && t->argc > 0 && CasFirst(t)) {
    const ExprNode* first = CasFirst(t);
    return first->op == kOpSum ? CasAllTermsNegative(first) : CasHasNegativeSign(first);
  }
  if (t->op == kOpSum && t->argc > 0) {
    if (const int sign = ValueSign(t)) return sign < 0;
    return CasHasNegativeSign(CasLastArg(t));
  }
  return false;
}

bool CasAllTermsNegative(const ExprNode* sum) {
  if (sum->op <= kOpString || sum->argc <= 0) return false;
  for (const ExprNode* term : CasArgVector(sum))
    if (!CasHasNegativeSign(term)) return false;
  return true;
}

ExprNode* CasPullOutMinusOne(ExprNode* t) {
  if (!t || !CasHasNegativeSign(t)) return t;
  const int kind = CasNumberKind(t);
  if (kind == kOpInteger || kind == kOpFraction) return CasMakeBinaryPlain(kOpProduct, CasMakeMinusOne(), CasNegateNumber(t));
  if (t->op == kOpProduct) {
    CasFlattenProducts(t);
    return CasMakeBinaryPlain(kOpProduct, CasMakeMinusOne(), CasDistributeProduct(CasMakeMinusOne(), t));
  }
  if (t->op == kOpSum) return CasMakeBinaryPlain(kOpProduct, CasMakeMinusOne(), CasDistributeProduct(CasMakeMinusOne(), t));
  return t;
}

namespace {

// b of a complex number 0+bi (null when z is not one).
const ExprNode* ImaginaryOnly(const ExprNode* z) {
  if (!z || z->op != kOpComplex || z->argc != 2 || CasNumberKind(z) != kOpComplex) return nullptr;
  if (!CasIsZero(CasGetArg(z, 0))) return nullptr;
  return CasGetArg(z, 1);
}

}  // namespace

bool CasDivideOutI(ExprNode** node) {
  ExprNode* t = *node;
  if (const ExprNode* b = ImaginaryOnly(t)) {
    ExprNode* im = CasCopyTree(b);
    CasFreeTree(t);
    return Replace(node, im);
  }
  if (t->op == kOpInfinity && t->argc == 1) {
    const ExprNode* b = ImaginaryOnly(CasFirst(t));
    if (!b) return false;
    const int sign = CasNumberSign(b);
    CasFreeTree(t);
    return Replace(node, sign > 0 ? CasMakePlusInfinity() : sign < 0 ? CasMakeMinusInfinity() : CasMakeInfinity());
  }
  if (t->op == kOpProduct && t->argc >= 1) {
    const ExprNode* b = ImaginaryOnly(CasFirst(t));
    if (!b) return false;
    ExprNode* factor = CasCopyTree(b);
    CasFreeTree(CasPopFirstArg(t));
    if (CasIsOne(factor)) {
      CasFreeTree(factor);
      if (t->argc == 1) t = CasTakeFirstArg(t);
    } else {
      CasPrependArg(t, factor);
    }
    if (t->op == kOpProduct) CasUpdateNumericFlag(t);
    return Replace(node, t);
  }
  return false;
}

int CasFirstInequalityArgOp(const ExprNode* node) {
  if (!node || node->op <= kOpString) return 0;
  for (const ExprNode* a : CasArgVector(node))
    if (a && IsInequality(a)) return a->op;
  return 0;
}

int CasFlipInequalityOp(int op) {
  switch (op) {
    case kOpLess: return kOpGreater;
    case kOpGreater: return kOpLess;
    case kOpLessEqual: return kOpGreaterEqual;
    case kOpGreaterEqual: return kOpLessEqual;
    default: return op;
  }
}

int CasInequalityDirection(const ExprNode* node) {
  if (!node) return 0;
  if (node->op == kOpLess || node->op == kOpLessEqual) return -1;
  if (node->op == kOpGreater || node->op == kOpGreaterEqual) return 1;
  return 0;
}

ExprNode* CasSplitNumericArgs(ExprNode* node, ExprNode** numeric) {
  ExprNode* num = CasNewNode(node->op, 0);
  ExprNode* rest = CasNewNode(node->op, 0);
  while (node->argc > 0) {
    ExprNode* a = CasPopFirstArg(node);
    CasAppendArg(a && (a->flags & kNodeNumeric) ? num : rest, a);
  }
  CasFreeTree(node);
  if (num->argc > 0 && CasSignOf(num) == kSignUnknown) {
    while (num->argc > 0) CasAppendArg(rest, CasPopFirstArg(num));
  }
  CasUpdateNumericFlag(num);
  CasUpdateNumericFlag(rest);
  *numeric = num;
  return rest;
}

bool CasSplitRelationArgs(ExprNode* node, ExprNode** relation, ExprNode** rest, CasRelationCombine combine) {
  ExprNode* rel = nullptr;
  ExprNode* others = CasNewNode(node->op, 0);
  bool failed = false;
  while (node->argc > 0 && !failed) {
    ExprNode* a = CasPopFirstArg(node);
    if (!a || a->op == kOpInfinity) {
      CasFreeTree(a);
      failed = true;
    } else if (CasIsRelation(a)) {
      rel = rel ? combine(rel, a) : a;
      failed = !rel || !CasIsRelation(rel);
    } else {
      CasAppendArg(others, a);
    }
  }
  CasFreeTree(node);
  if (failed || !rel) {
    CasFreeTree(rel);
    CasFreeTree(others);
    *relation = nullptr;
    *rest = nullptr;
    return false;
  }
  rel->flags &= static_cast<uint8_t>(~kNodeNumeric);
  CasUpdateNumericFlag(others);
  *relation = rel;
  *rest = others;
  return true;
}
