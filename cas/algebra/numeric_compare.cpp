// Numeric comparison. Everything that is not a number leaf is approximated
// on a copy; the arguments are never changed.
#include "cas/algebra/numeric_compare.h"

#include "cas/algebra/arith.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_round.h"

namespace {

// Answers order questions about expressions with a small code: 0 for equal, 1 when the first is
// larger, 2 when it is smaller, 3 when no order can be told. Number leaves are compared directly,
// infinities by sign, and other numeric trees through approximated copies that are freed before
// the return. The sign tests try what the structure tells first and compare with zero only when
// that settles nothing. The remaining functions convert number nodes to 16 bits, rewrite
// relations, match solution families whose integer constant is shifted, and test whether a chain
// of relations is solved for one expression.
constexpr int kOpRectangular = 118;
constexpr int kOpFinance = 239;

bool IsNumeric(const ExprNode* t) { return t && (t->flags & kNodeNumeric); }
// Reads t without a null test, so callers ask IsNumeric first.
bool IsNonRealNumber(const ExprNode* t) { return t->op == kOpComplex || t->op == kOpRectangular; }

// 0 covers an infinity that is neither plus nor minus, which the callers treat as not comparable.
int InfinitySign(const ExprNode* t) {
  if (CasIsPlusInfinity(t)) return 1;
  if (CasIsMinusInfinity(t)) return -1;
  return 0;
}

int CodeOfSigns(int a, int b) { return a == b ? 0 : a > b ? 1 : 2; }

// The value to compare in place of t: t itself for a real number leaf or an
// infinity, else its approximation when that is a decimal, a complex number
// or an infinity; null when there is none (*owned set when it must be freed).
const ExprNode* Comparable(const ExprNode* t, ExprNode** owned) {
  *owned = nullptr;
  if (CasIsRealNumber(t) || t->op == kOpInfinity) return t;
  ExprNode* approx = CasApprox(CasCopyTree(t));
  *owned = approx;
  if (!approx) return nullptr;
  if (approx->op == kOpDecimal) {
    CasBcdCheck(CasLeafDecimal(approx));
    return approx;
  }
  if (approx->op == kOpComplex || approx->op == kOpInfinity || CasIsRealNumber(approx)) return approx;
  // *owned still holds the approximation here, so the caller must free it even when it gets null.
  return nullptr;
}

}  // namespace

// Less than zero is -1 here, not the 2 of the comparison codes.
int CasIntSign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

int CasCompareNumbersOrInfinity(const ExprNode* a, const ExprNode* b) {
  if (!IsNumeric(a) || !IsNumeric(b) || IsNonRealNumber(a) || IsNonRealNumber(b) || a->op == kOpError ||
      b->op == kOpError)
    return 3;
  if (a->op == kOpInfinity) {
    const int sa = InfinitySign(a);
    if (sa == 0) return 3;
    if (b->op == kOpInfinity) {
      const int sb = InfinitySign(b);
      return sb == 0 ? 3 : CodeOfSigns(sa, sb);
    }
    // A finite number counts as sign 0 between the two infinities: plus infinity against 5
    // compares 1 with 0 and gives 1.
    return CodeOfSigns(sa, 0);
  }
  if (b->op == kOpInfinity) {
    const int sb = InfinitySign(b);
    return sb == 0 ? 3 : CodeOfSigns(0, sb);
  }
  if (CasIsRealNumber(a) && CasIsRealNumber(b)) return CasCompareNumbers(a, b);
  // The two comparison functions call each other, but this cannot loop: CasCompareNumeric comes
  // back only with an infinity among its values, and the branches above return for that.
  return CasCompareNumeric(a, b);
}

int CasCompareNumeric(const ExprNode* a, const ExprNode* b) {
  if (!a || !b) return 3;
  // Standing before the numeric test, this lets equal symbolic trees give 0: x against x is 0,
  // while x against y is 3.
  if (CasTreesEqual(a, b)) return 0;
  if (!IsNumeric(a) || !IsNumeric(b) || IsNonRealNumber(a) || IsNonRealNumber(b)) return 3;
  if (CasIsRealNumber(a) && CasIsRealNumber(b)) return CasCompareNumbers(a, b);
  ExprNode* ownedA = nullptr;
  ExprNode* ownedB = nullptr;
  int code = 3;
  const ExprNode* va = Comparable(a, &ownedA);
  // b is approximated only when a has produced a usable value, which saves work that could not
  // change the answer.
  const ExprNode* vb = va ? Comparable(b, &ownedB) : nullptr;
  if (va && vb) {
    // Approximations may be complex or unsigned: those never compare.
    if ((va->op == kOpComplex || vb->op == kOpComplex)) code = 3;
    else if (va->op == kOpInfinity || vb->op == kOpInfinity) code = CasCompareNumbersOrInfinity(va, vb);
    else code = CasCompareNumbers(va, vb);
  }
  CasFreeTree(ownedA);
  CasFreeTree(ownedB);
  return code;
}

namespace {

// The normalised copy of CasCompareNumericExact: magnitudes of real numbers,
// plus infinity for an approximated infinity, everything else as it is.
ExprNode* Magnitude(const ExprNode* t) {
  if (!IsNumeric(t) || IsNonRealNumber(t)) return CasCopyTree(t);
  ExprNode* v = CasCopyTree(t);
  if (!CasIsRealNumber(v)) {
    v = CasApprox(v);
    if (v && v->op == kOpInfinity) {
      CasFreeTree(v);
      return CasMakePlusInfinity();
    }
    if (!v || !CasIsRealNumber(v)) return v;
  }
  if (CasNumberSign(v) < 0) v = CasNegateNumber(v);
  return v;
}

}  // namespace

// Signs are dropped from real values before the comparison: -3 against 2 gives 1, and -3 against 3
// gives 0. Complex and non-numeric trees are copied unchanged and end in 3.
int CasCompareNumericExact(const ExprNode* a, const ExprNode* b) {
  ExprNode* ma = Magnitude(a);
  ExprNode* mb = Magnitude(b);
  const int code = ma && mb ? CasCompareNumbersOrInfinity(ma, mb) : 3;
  CasFreeTree(ma);
  CasFreeTree(mb);
  return code;
}

int CasSignOf(const ExprNode* t) {
  if (!t) return 3;
  if (CasIsRealNumber(t)) {
    const int s = CasNumberSign(t);
    // Turns the sign into the code of a comparison with zero, so a negative number gives 2.
    return s > 0 ? 1 : s < 0 ? 2 : 0;
  }
  // The structural tests only read the tree.
  ExprNode* u = const_cast<ExprNode*>(t);
  if (CasIsKnownPositiveStrict(u)) return 1;
  if (CasIsKnownNegative(u)) return 2;
  // What the structural tests leave open is compared with zero, which gives 3 for a symbolic tree.
  ExprNode* zero = CasMakeZero();
  const int code = CasCompareNumeric(t, zero);
  CasFreeTree(zero);
  return code;
}

int CasIsNonNegative(const ExprNode* t) {
  ExprNode* u = const_cast<ExprNode*>(t);
  if (CasIsKnownPositive(u)) return 1;
  if (CasIsKnownNegative(u)) return 0;
  ExprNode* zero = CasMakeZero();
  const int code = CasCompareNumeric(t, zero);
  CasFreeTree(zero);
  // An undecided comparison counts as 0 too, so a result of 0 means "not shown to be non-negative"
  // rather than "negative".
  return code == 0 || code == 1 ? 1 : 0;
}

// Works on magnitudes, so -1 counts as equal to one and -2 gives 1.
int CasCompareWithOne(const ExprNode* t) {
  ExprNode* one = CasMakeOne();
  const int code = CasCompareNumericExact(t, one);
  CasFreeTree(one);
  return code;
}

// Keeps the sign, unlike CasCompareWithOne: -2 gives 2 here.
int CasCompareWithOneNumeric(const ExprNode* t) {
  ExprNode* one = CasMakeOne();
  const int code = CasCompareNumeric(t, one);
  CasFreeTree(one);
  return code;
}

int CasCompareApprox(const ExprNode* a, const ExprNode* b, const int* magnitude) {
  if (!IsNumeric(a)) return 3;
  ExprNode* va = CasApprox(CasCopyTree(a));
  ExprNode* vb = CasApprox(CasCopyTree(b));
  int code = 3;
  if (va && vb && va->op == kOpDecimal && vb->op == kOpDecimal) {
    DecimalNumber x = CasLeafDecimal(va), y = CasLeafDecimal(vb);
    // A null pointer or a zero behind it asks for the signed comparison.
    if (magnitude && *magnitude) {
      x = CasBcdAbsChecked(x);
      y = CasBcdAbsChecked(y);
    }
    int status = 0;
    const DecimalNumber d = CasBcdSubChecked(x, y, &status);
    // A difference that is not zero but near it leaves the code at 3: the values are then called
    // neither equal nor ordered.
    if (status == 0) {
      if (CasBcdIsZero(d)) code = 0;
      else if (!CasBcdNearZero(d)) code = CasBcdSignum(d) > 0 ? 1 : 2;
    }
  }
  CasFreeTree(va);
  CasFreeTree(vb);
  return code;
}

namespace {

int16_t SmallIntOr(const ExprNode* t, int code) {
  if (t && t->op == kOpInteger && BigIntCompareUShort(CasLeafBigInt(t), 0x7FFF) != 1)
    return static_cast<int16_t>(BigIntToInt(CasLeafBigInt(t)));
  if (t && t->op == kOpDecimal) {
    const DecimalNumber d = CasLeafDecimal(t);
    int16_t out = 0;
    if (BcdToShort(&d, &out) == 0) return out;
  }
  // Reached by an integer above 32767, a decimal that BcdToShort rejects, or any other node. The
  // three public converters differ only in the error code they pass.
  CasThrow(code);
  return 0;  // only with no catch level open
}

}  // namespace

int16_t CasNodeToSmallInt(const ExprNode* t) { return SmallIntOr(t, kCasOverflow); }
int16_t CasNodeToShortDomain(const ExprNode* t) { return SmallIntOr(t, kCasDomain); }
int16_t CasNodeToShortMemory(const ExprNode* t) { return SmallIntOr(t, kCasMemory); }

// Returns null when nothing is found, otherwise a new error node. The operands are only read.
ExprNode* CasCheckFinanceListArgs(const ExprNode* left, const ExprNode* right) {
  for (const ExprNode* side : {left, right}) {
    if (!side) continue;
    if (side->op == kOpList || side->op == kOpMatrix) return CasMakeError(kCasWrongType);
    if (side->op == kOpFinance && side->argc >= 3) {
      // Only the direct arguments of the third argument are searched; a list nested deeper is not
      // reported.
      const ExprNode* third = CasGetArg(side, 2);
      if (third->op > kOpString)
        for (const ExprNode* arg : CasArgVector(third))
          if (arg->op == kOpList) return CasMakeError(kCasWrongType);
    }
  }
  return nullptr;
}

ExprNode* CasEquationToExpr(ExprNode* t) {
  CasDepthGuard guard;
  if (!t) return t;
  if (t->op == kOpList || t->op == kOpMatrix) {
    CasForEachArgSlot(t, [](CasRef& slot) {
      ExprNode* element = CasPtr<ExprNode>(slot);
      // The recursive call consumes the element, so the slot is emptied first and does not refer
      // to a node that may already be freed.
      slot = 0;
      slot = CasRefOf(CasEquationToExpr(element));
    });
    return t;
  }
  // Both = and ≠ become a difference, so x = 3 and x ≠ 3 each give x - 3. Inequalities pass
  // through unchanged.
  if ((t->op == kOpEqual || t->op == kOpNotEqual) && t->argc == 2) {
    // Popping detaches both sides, so freeing the emptied relation does not free them.
    ExprNode* a = CasPopFirstArg(t);
    ExprNode* b = CasPopFirstArg(t);
    CasFreeTree(t);
    return CasSub(a, b);
  }
  return t;
}

// For swapping the two sides: a < b says the same as b > a. Equations and not-equals read the same
// both ways and keep their op.
int CasMirrorOp(int op) {
  switch (op) {
    case kOpLess: return kOpGreater;
    case kOpGreater: return kOpLess;
    case kOpLessEqual: return kOpGreaterEqual;
    case kOpGreaterEqual: return kOpLessEqual;
    default: return op;
  }
}

// For the opposite statement with the sides left in place: a < b becomes a >= b. An op outside the
// six comes back unchanged, so the caller must know that it has a relation.
int CasNegateOp(int op) {
  switch (op) {
    case kOpEqual: return kOpNotEqual;
    case kOpNotEqual: return kOpEqual;
    case kOpLess: return kOpGreaterEqual;
    case kOpGreater: return kOpLessEqual;
    case kOpLessEqual: return kOpGreater;
    case kOpGreaterEqual: return kOpLess;
    default: return op;
  }
}

ExprNode* CasMirrorRelation(ExprNode* relation) {
  if (!relation || !CasIsRelation(relation) || relation->argc != 2) return CasFailWithError(relation, kCasWrongType);
  ExprNode* a = CasPopFirstArg(relation);
  ExprNode* b = CasPopFirstArg(relation);
  relation->op = static_cast<uint8_t>(CasMirrorOp(relation->op));
  // The old right side goes in first, so 3 < x becomes x > 3.
  CasAppendArg(relation, b);
  CasAppendArg(relation, a);
  return relation;
}

namespace {

bool HoldsIntegerConstant(const ExprNode* t) { return CasContainsOp(t, kOpConstN); }

// t with the current counter's constant replaced by k and re-evaluated (not consumed).
ExprNode* AtStep(const ExprNode* t, int k) {
  // Only the constant numbered by the current counter is replaced, so the result depends on that
  // counter.
  ExprNode* c = CasMakeUnary(kOpConstN, CasIntegerFromInt(CasGetConstantCounter()));
  ExprNode* value = CasIntegerFromInt(k);
  ExprNode* copy = CasCopyTree(t);
  CasReplaceTree(&copy, c, value);
  CasFreeTree(c);
  CasFreeTree(value);
  // Evaluation brings both samples to reduced form before SameAt compares them as trees.
  return CasEval(CasRebuildTree(copy));
}

bool SameAt(const ExprNode* a, int i, const ExprNode* b, int j) {
  ExprNode* x = AtStep(a, i);
  ExprNode* y = AtStep(b, j);
  const bool same = CasTreesEqual(x, y);
  CasFreeTree(x);
  CasFreeTree(y);
  return same;
}

// Samples two neighbouring steps. With a = 2n + 2, b = 2n and step 1, a gives 2 and 4 at 0 and 1,
// and b gives the same at 1 and 2.
bool Shifted(const ExprNode* a, const ExprNode* b, int step) {
  return SameAt(a, 0, b, step) && SameAt(a, 1, b, step + 1);
}

}  // namespace

int CasSameFamily(const ExprNode* a, const ExprNode* b) {
  if (!a || !b || !HoldsIntegerConstant(a) || !HoldsIntegerConstant(b)) return 0;
  // Shifts of 1 and 2 are tried in both directions: 2n and 2n + 4 match at 2, while 2n and 2n + 6
  // would need 3 and give 0.
  for (int step = 1; step <= 2; ++step)
    if (Shifted(a, b, step) || Shifted(b, a, step)) return 1;
  return 0;
}

int CasSameNotEqualFamily(const ExprNode* a, const ExprNode* b) {
  if (!a || !b || a->op != kOpNotEqual || b->op != kOpNotEqual) return 0;
  return CasSameFamily(a, b);
}

int CasSameIntervalFamily(const ExprNode* a, const ExprNode* b) {
  auto parts = [](const ExprNode* t, const ExprNode** l, const ExprNode** r) {
    if (!t || t->op != kOpAnd || t->argc != 2) return false;
    *l = CasGetArg(t, 0);
    *r = CasGetArg(t, 1);
    return CasIsInequalityOp((*l)->op) && CasIsInequalityOp((*r)->op) && HoldsIntegerConstant(*l) &&
           HoldsIntegerConstant(*r);
  };
  const ExprNode *al, *ar, *bl, *br;
  if (!parts(a, &al, &ar) || !parts(b, &bl, &br)) return 0;
  int matched = 0;
  // The bounds may stand in either order, so each bound of a is paired with both of b.
  const ExprNode* pairs[4][2] = {{al, bl}, {ar, br}, {al, br}, {ar, bl}};
  for (auto& pair : pairs) {
    // Lower bounds are not matched with upper ones. For x > 2n and x < 2n + 1 against x < 2n + 3
    // and x > 2n + 2, the first two pairs are skipped and the crossed ones both match at shift 1.
    if (pair[0]->op != pair[1]->op) continue;
    if (!CasSameFamily(pair[0], pair[1])) return 0;
    ++matched;
  }
  // If every pair was skipped, no bounds were compared, and that must not count as a match.
  return matched > 0 ? 1 : 0;
}

// Goes down the first arguments to the leftmost relation, so (x > 1 and x < 5) or x = 7 gives x.
// The result points into chain and must not be freed separately.
const ExprNode* CasRelationOperand(const ExprNode* chain) {
  const ExprNode* t = chain;
  while (t && (t->op == kOpAnd || t->op == kOpOr) && t->argc >= 1) t = CasFirst(t);
  if (!t || !CasIsRelation(t) || t->argc != 2) return nullptr;
  return CasFirst(t);
}

namespace {

bool HoldsName(const ExprNode* t) { return CasContainsOp(t, kOpName); }
bool HoldsArbitraryConstant(const ExprNode* t) { return CasContainsOp2(t, kOpConst, kOpConstN); }

// Each term of a sum must hold a name: x + y passes, but x + 1 does not, because its 1 is a
// constant part still on the left.
bool NameHoldingSide(const ExprNode* left) {
  if (left->op == kOpSum) {
    for (const ExprNode* term : CasArgVector(left))
      if (!HoldsName(term)) return false;
    return true;
  }
  return HoldsName(left);
}

}  // namespace

// Looks at the leftmost relation only, so a result does not yet show that the other relations
// agree. The pointer belongs to chain.
const ExprNode* CasSolvedVariableOf(const ExprNode* chain) {
  const ExprNode* t = chain;
  while (t && (t->op == kOpAnd || t->op == kOpOr) && t->argc >= 1) t = CasFirst(t);
  if (!t || !CasIsRelation(t) || t->argc != 2 || HoldsArbitraryConstant(t)) return nullptr;
  const ExprNode* left = CasGetArg(t, 0);
  // x > 3 gives x, while 3 < x gives null because the name stands on the right.
  if (HoldsName(CasGetArg(t, 1)) || !NameHoldingSide(left)) return nullptr;
  return left;
}

bool CasChainSolvedFor(const ExprNode* chain, const ExprNode* v) {
  CasDepthGuard guard;
  if (!chain || !v) return false;
  if ((chain->op == kOpAnd || chain->op == kOpOr) && chain->argc == 2)
    return CasChainSolvedFor(CasGetArg(chain, 0), v) && CasChainSolvedFor(CasGetArg(chain, 1), v);
  if (!CasIsRelation(chain) || chain->argc != 2) return false;
  const ExprNode* right = CasGetArg(chain, 1);
  // Each relation must have exactly v on the left: x > 1 and x < 5 is solved for x, but x > 1 and
  // 5 > x is not.
  return !HoldsName(right) && !HoldsArbitraryConstant(right) && CasTreesEqual(CasGetArg(chain, 0), v);
}

// The leftmost relation proposes the expression, then every relation in the chain is checked
// against it.
bool CasIsSolvedChain(const ExprNode* chain) {
  const ExprNode* v = CasSolvedVariableOf(chain);
  return v && CasChainSolvedFor(chain, v);
}

// Keeps the order and adds after what target already holds. The source ends up empty but is not
// freed, so it stays with the caller.
void CasMoveArgs(ExprNode* source, ExprNode* target) {
  while (source->argc > 0) CasAppendArg(target, CasPopFirstArg(source));
}
