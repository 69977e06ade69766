// Relation normal form and interval merging: the tables that combine two
// relations over the same left side by and (intersection) and by or (union).
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/logic_internal.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/core/approximation.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace cas_logic;

namespace {

// Brings relations to a common shape and merges two of them over the same left side into one
// relation, a verdict or a kept and/or node. Normal form gathers the unknowns on the left, so that
// Combine can match left sides, compare the right sides and look the answer up in one of two
// constant tables, which Act carries out. CasAndRelations and CasOrRelations consume their
// operands, while the pair functions work on copies and add an outcome code. The list mergers use
// that code to repeat pairwise merging until no pair gives anything new or a verdict settles the
// list.
bool HoldsName(const ExprNode* t) { return CasContainsOp(t, kOpName); }
bool HoldsNameOrConstant(const ExprNode* t) { return CasContainsOp3(t, kOpName, kOpConst, kOpConstN); }

// The evaluated flag makes CasReevaluateTree leave the finished relation alone in Assist mode.
ExprNode* Relation(int op, ExprNode* l, ExprNode* r) {
  ExprNode* n = CasMakeBinary(op, l, r);
  n->flags |= kNodeEvaluated;
  return n;
}

// Only the first term of a sum is looked at, and it must be a product with a negative first
// factor: -2x + y qualifies, x - 2y does not.
bool LeadsNegative(const ExprNode* t) {
  if (t->op == kOpSum && t->argc >= 1) t = CasFirst(t);
  return t->op == kOpProduct && t->argc >= 1 && CasSignOf(CasFirst(t)) == 2;
}

}  // namespace

// Works on the difference of the two sides: 2x + 3 < y + 5 gives 2x - y - 2, which is split into
// 2x - y < 2. Common factors are not divided out, so 2x < 4 keeps its 2. Chains and nodes that are
// no relation come back unchanged; otherwise the relation is consumed.
ExprNode* CasRelationNormalForm(ExprNode* relation) {
  if (!IsRelationNode(relation) || IsChain(relation)) return relation;
  const int op = relation->op;
  ExprNode* l = CasPopFirstArg(relation);
  ExprNode* b = CasPopFirstArg(relation);
  CasFreeTree(relation);
  ExprNode* d = CasSub(l, b);
  ExprNode* left;
  ExprNode* right;
  if (d->op == kOpSum) {
    // With a name somewhere in the sum, the terms holding names stay on the left and constants go
    // right. Without any name, the terms holding a kOpConstN take the place of the unknowns.
    const bool named = HoldsName(d);
    ExprNode* kept = CasNewNode(kOpSum, 0);
    ExprNode* others = CasNewNode(kOpSum, 0);
    for (ExprNode* term : CasTakeArgVector(d))
      CasAppendArg(named ? (HoldsName(term) ? kept : others) : (CasContainsOp(term, kOpConstN) ? kept : others), term);
    CasFreeTree(d);
    left = CasFinishSum(kept);
    right = CasDistributeProduct(CasMakeMinusOne(), CasFinishSum(others));
  } else if (!HoldsNameOrConstant(d)) {
    // Nothing symbolic is left, so the whole difference moves to the right: 3 < 5 has the
    // difference -2 and becomes 0 < 2.
    left = CasMakeZero();
    right = CasDistributeProduct(CasMakeMinusOne(), d);
  } else {
    left = d;
    right = CasMakeZero();
  }
  // Multiplying both sides by -1 turns the direction, so the operator has to be mirrored along
  // with them: -2x < 4 becomes 2x > -4. Without this the same bound could appear with two opposite
  // left sides.
  int kind = op;
  if (LeadsNegative(left)) {
    left = CasDistributeProduct(CasMakeMinusOne(), left);
    right = CasDistributeProduct(CasMakeMinusOne(), right);
    kind = CasMirrorOp(op);
  }
  return Relation(kind, left, right);
}

// Settles = and ≠ between identical sides, splits a chain into an and of two relations, and turns
// an inequality round when its right side is a bare name (3 < x becomes x > 3). The argument is
// consumed.
ExprNode* CasOrientRelation(ExprNode* c) {
  if (!IsRelationNode(c)) return c;
  const ExprNode* l = CasGetArg(c, 0);
  const ExprNode* r = CasGetArg(c, 1);
  if ((c->op == kOpEqual || c->op == kOpNotEqual) && CasTreesEqual(l, r)) {
    // Read before the tree is freed, because the verdict depends on which operator it was.
    const bool equal = c->op == kOpEqual;
    CasFreeTree(c);
    return equal ? CasTrueVerdict() : CasFalseVerdictNode();
  }
  if (IsChain(c)) {
    const int op = c->op;
    ExprNode* a = CasPopFirstArg(c);
    ExprNode* z = CasPopFirstArg(c);
    CasFreeTree(c);
    if (CasIsInequalityOp(a->op)) {
      // (a R1 b) R z: (b R1' a) and (b R z).
      ExprNode* middle = CasCopyTree(CasGetArg(a, 1));
      return Built(kOpAnd, CasMirrorRelation(a), Relation(op, middle, z));
    }
    // a R (b R1 c): (b R1 c) and (b R' a).
    ExprNode* middle = CasCopyTree(CasGetArg(z, 0));
    // Here z already has the middle term on its left and is used whole; only the outer relation is
    // mirrored, so 1 < (x < 5) gives x < 5 and x > 1.
    return Built(kOpAnd, z, Relation(CasMirrorOp(op), middle, a));
  }
  if (CasIsInequalityOp(c->op) && r->op == kOpName) return CasMirrorRelation(c);
  return c;
}

namespace {

// judge(t) would be the false verdict: t is numeric and zero (t consumed).
bool JudgedZero(ExprNode* t) {
  ExprNode* v = CasEvalAndExpand(t);
  bool zero = CasIsZero(v);
  // A numeric value that is not exact may be zero without evaluation showing it, so its decimal
  // approximation decides, with a tolerance for rounding.
  if (!zero && (v->flags & kNodeNumeric) && !CasIsExactValue(v)) {
    ExprNode* a = CasApprox(CasCopyTree(v));
    zero = a && a->op == kOpDecimal && CasBcdNearZero(CasLeafDecimal(a));
    CasFreeTree(a);
  }
  CasFreeTree(v);
  return zero;
}

// Left minus right, built from copies so that the relation stays usable for further tests.
ExprNode* Difference(const ExprNode* r) { return CasSub(CasCopyTree(CasGetArg(r, 0)), CasCopyTree(CasGetArg(r, 1))); }

}  // namespace



// Compares the differences of the sides, so x < 2 matches 2 > x. Multiples are not recognised: x =
// 2 against 2x = 4 leaves 2 - x, which is not zero. False therefore means that equivalence was not
// shown, not that the relations differ. Neither argument is consumed.
bool CasRelationsEquivalent(const ExprNode* a, const ExprNode* b) {
  if (!IsRelationNode(a) || !IsRelationNode(b)) return false;
  const bool eqKind = (a->op == kOpEqual && b->op == kOpEqual) || (a->op == kOpNotEqual && b->op == kOpNotEqual);
  if (eqKind) {
    if (JudgedZero(CasSub(Difference(a), Difference(b)))) return true;
    // For = and ≠ the sides may be exchanged freely: x = 2 and 2 = x have the differences x - 2
    // and 2 - x, whose sum is zero.
    return JudgedZero(CasAdd(Difference(a), Difference(b)));
  }
  if (!CasIsInequalityOp(a->op) || !CasIsInequalityOp(b->op)) return false;
  if (a->op == b->op) return JudgedZero(CasSub(Difference(a), Difference(b)));
  // Opposite directions can only agree with the sides exchanged, so the sum of the differences is
  // tested here and not their difference.
  if (CasMirrorOp(a->op) == b->op) return JudgedZero(CasAdd(Difference(a), Difference(b)));
  return false;
}

// --- The two tables ---

namespace {

// The possible contents of a table cell. Here x is the shared left side, a the right side of r1
// and b the right side of r2.
enum Action : uint8_t {
  kKeep,              // the and/or node of the two
  kFalse,             // verdict 247
  kTrue,              // verdict 246
  kR1,
  kR2,
  kEqA,               // x = a
  kNeA,               // x ≠ a
  kLeA,               // x ≤ a
  kGeA,               // x ≥ a
  kR2StrictA,         // r2 made strict at a
  kEqAIfR2NonStrict,  // x = a when r2 is non-strict, else false
  kEqAIfR1NonStrict,  // x = a when r1 is non-strict, else false
  kNeAIfR1Strict,     // x ≠ a when r1 is strict, else true
  kByNumbers,         // decided as the table's answer only for two number leaves, else kept
};

// Kinds of r1 and r2 as the tables read them.
enum Kind1 : uint8_t { k1Eq, k1Ne, k1Up, k1Down };
// r2 keeps strict and non-strict apart, while Kind1 lumps them together. A cell must therefore
// hold for both forms of r1, or use one of the actions that test the strictness of r1.
enum Kind2 : uint8_t { k2Eq, k2Ne, k2Less, k2LessEq, k2Greater, k2GreaterEq };

// One row covers a kind of r1 against one or more kinds of r2; the comparison of a with b picks
// the cell.
struct Row {
  Kind1 r1;
  uint8_t r2Mask;  // bit per Kind2
  Action cells[4];  // c = 0, 1 (a > b), 2 (a < b), 3 (not comparable)
  Action atThree;   // the answer of a c = 3 cell decided by two number leaves
};

constexpr uint8_t Bit(Kind2 k) { return static_cast<uint8_t>(1u << k); }
constexpr uint8_t kLessKinds = Bit(k2Less) | Bit(k2LessEq);
constexpr uint8_t kGreaterKinds = Bit(k2Greater) | Bit(k2GreaterEq);

// Intersection. For x > 5 and x > 3 the comparison gives 1, and the k1Up/k2Greater row answers
// kR1, that is x > 5. At equal bounds the same row answers kR2, since r2 is strict there and r1
// may not be.
constexpr Row kAndTable[] = {
    {k1Eq, Bit(k2Eq), {kEqA, kFalse, kFalse, kByNumbers}, kFalse},
    {k1Eq, Bit(k2Ne), {kFalse, kEqA, kEqA, kByNumbers}, kEqA},
    {k1Eq, kLessKinds, {kEqAIfR2NonStrict, kFalse, kEqA, kKeep}, kKeep},
    {k1Eq, kGreaterKinds, {kEqAIfR2NonStrict, kEqA, kFalse, kKeep}, kKeep},
    {k1Ne, Bit(k2Ne), {kNeA, kKeep, kKeep, kKeep}, kKeep},
    {k1Ne, kLessKinds, {kR2StrictA, kR2, kKeep, kKeep}, kKeep},
    {k1Ne, kGreaterKinds, {kR2StrictA, kKeep, kR2, kKeep}, kKeep},
    {k1Up, Bit(k2Less), {kFalse, kFalse, kKeep, kKeep}, kKeep},
    {k1Up, Bit(k2Greater), {kR2, kR1, kR2, kKeep}, kKeep},
    {k1Up, Bit(k2LessEq), {kEqAIfR1NonStrict, kFalse, kKeep, kKeep}, kKeep},
    {k1Up, Bit(k2GreaterEq), {kR1, kR1, kR2, kKeep}, kKeep},
    {k1Down, Bit(k2Less), {kR2, kR2, kR1, kKeep}, kKeep},
    {k1Down, Bit(k2Greater), {kFalse, kKeep, kFalse, kKeep}, kKeep},
    {k1Down, Bit(k2LessEq), {kR1, kR2, kR1, kKeep}, kKeep},
    {k1Down, Bit(k2GreaterEq), {kEqAIfR1NonStrict, kKeep, kFalse, kKeep}, kKeep},
};

// Union. For x < 5 or x > 3 the comparison gives 1, and the k1Down/k2Greater row answers true
// because the two ranges overlap. With the bounds exchanged a gap remains and both relations are
// kept.
constexpr Row kOrTable[] = {
    {k1Eq, Bit(k2Eq), {kEqA, kKeep, kKeep, kKeep}, kKeep},
    {k1Eq, Bit(k2Ne), {kTrue, kR2, kR2, kByNumbers}, kR2},
    {k1Eq, kLessKinds, {kLeA, kKeep, kR2, kKeep}, kKeep},
    {k1Eq, kGreaterKinds, {kGeA, kR2, kKeep, kKeep}, kKeep},
    {k1Ne, Bit(k2Ne), {kNeA, kKeep, kKeep, kKeep}, kKeep},
    {k1Ne, Bit(k2Less), {kNeA, kNeA, kTrue, kKeep}, kKeep},
    {k1Ne, Bit(k2LessEq), {kTrue, kNeA, kTrue, kKeep}, kKeep},
    {k1Ne, Bit(k2Greater), {kNeA, kTrue, kNeA, kKeep}, kKeep},
    {k1Ne, Bit(k2GreaterEq), {kTrue, kTrue, kNeA, kKeep}, kKeep},
    {k1Up, Bit(k2Less), {kNeAIfR1Strict, kKeep, kTrue, kKeep}, kKeep},
    {k1Up, Bit(k2Greater), {kR1, kR2, kR1, kKeep}, kKeep},
    {k1Up, Bit(k2LessEq), {kTrue, kKeep, kTrue, kKeep}, kKeep},
    {k1Up, Bit(k2GreaterEq), {kR2, kR2, kR1, kKeep}, kKeep},
    {k1Down, Bit(k2Less), {kR1, kR1, kR2, kKeep}, kKeep},
    {k1Down, Bit(k2Greater), {kNeAIfR1Strict, kTrue, kKeep, kKeep}, kKeep},
    {k1Down, Bit(k2LessEq), {kR2, kR1, kR2, kKeep}, kKeep},
    {k1Down, Bit(k2GreaterEq), {kTrue, kTrue, kKeep, kKeep}, kKeep},
};

Kind1 KindOf1(int op) {
  switch (op) {
    case kOpEqual: return k1Eq;
    case kOpNotEqual: return k1Ne;
    case kOpGreater:
    case kOpGreaterEqual: return k1Up;
    default: return k1Down;
  }
}

Kind2 KindOf2(int op) {
  switch (op) {
    case kOpEqual: return k2Eq;
    case kOpNotEqual: return k2Ne;
    case kOpLess: return k2Less;
    case kOpLessEqual: return k2LessEq;
    case kOpGreater: return k2Greater;
    default: return k2GreaterEq;
  }
}

// The tables have no row with an inequality before = or ≠, nor with ≠ before =; the caller has to
// order the pair first or gets null.
template <size_t N>
const Row* FindRow(const Row (&table)[N], int op1, int op2) {
  const Kind1 k1 = KindOf1(op1);
  const uint8_t bit = Bit(KindOf2(op2));
  for (const Row& row : table)
    if (row.r1 == k1 && (row.r2Mask & bit)) return &row;
  return nullptr;
}

bool NonStrict(int op) { return op == kOpLessEqual || op == kOpGreaterEqual; }
int Strict(int op) { return op == kOpLessEqual ? kOpLess : op == kOpGreaterEqual ? kOpGreater : op; }

// Accepts only a zero that evaluation itself produces, without the approximation JudgedZero falls
// back on. The argument is consumed.
bool IsSumZero(ExprNode* t) {
  ExprNode* v = CasEval(t);
  const bool zero = CasIsZero(v);
  CasFreeTree(v);
  return zero;
}

// Carries out one cell (r1, r2 consumed).
ExprNode* Act(Action action, ExprNode* r1, ExprNode* r2, int connective) {
  const int op1 = r1->op, op2 = r2->op;
  // Builds the result from copies of r1's sides before both operands are freed. Using a is enough
  // even for the actions about r2, because those cells stand at equal bounds.
  auto withA = [&](int op) {
    ExprNode* result = Relation(op, CasCopyTree(CasGetArg(r1, 0)), CasCopyTree(CasGetArg(r1, 1)));
    CasFreeTree(r1);
    CasFreeTree(r2);
    return result;
  };
  auto verdict = [&](bool truth) {
    CasFreeTree(r1);
    CasFreeTree(r2);
    return truth ? CasTrueVerdict() : CasFalseVerdictNode();
  };
  switch (action) {
    case kKeep: return Built(connective, r1, r2);
    case kFalse: return verdict(false);
    case kTrue: return verdict(true);
    case kR1: return CasFreeTree(r2), r1;
    case kR2: return CasFreeTree(r1), r2;
    case kEqA: return withA(kOpEqual);
    case kNeA: return withA(kOpNotEqual);
    case kLeA: return withA(kOpLessEqual);
    case kGeA: return withA(kOpGreaterEqual);
    // x ≠ 2 and x ≤ 2 becomes x < 2.
    case kR2StrictA: return withA(Strict(op2));
    case kEqAIfR2NonStrict: return NonStrict(op2) ? withA(kOpEqual) : verdict(false);
    case kEqAIfR1NonStrict: return NonStrict(op1) ? withA(kOpEqual) : verdict(false);
    // x > a or x < a leaves out just a, whereas x ≥ a or x < a leaves out nothing.
    case kNeAIfR1Strict: return NonStrict(op1) ? verdict(true) : withA(kOpNotEqual);
    default: return Built(connective, r1, r2);
  }
}

// Consumes both relations. A pair whose left sides are neither equal nor opposite is kept as an
// and/or node.
ExprNode* Combine(ExprNode* r1, ExprNode* r2, int connective) {
  if (!IsRelationNode(r1) || !IsRelationNode(r2)) return Built(connective, r1, r2);
  // The tables list = before ≠ before the inequalities.
  auto rank = [](int op) { return op == kOpEqual ? 0 : op == kOpNotEqual ? 1 : 2; };
  // After the exchange r1 and r2 no longer follow the caller's order, so kR1 and kR2 refer to the
  // sorted pair.
  if (rank(r1->op) > rank(r2->op)) std::swap(r1, r2);
  int c;
  if (IsSumZero(CasSub(CasCopyTree(CasGetArg(r1, 0)), CasCopyTree(CasGetArg(r2, 0))))) {
    c = CasCompareNumeric(CasGetArg(r1, 1), CasGetArg(r2, 1));
  } else if (IsSumZero(CasAdd(CasCopyTree(CasGetArg(r1, 0)), CasCopyTree(CasGetArg(r2, 0))))) {
    // The left sides are opposite, so r2 is rewritten over r1's left side: x < 3 beside -x < 2
    // turns the latter into x > -2, and the right sides can then be compared.
    ExprNode* l = CasPopFirstArg(r2);
    ExprNode* b = CasPopFirstArg(r2);
    CasFreeTree(l);
    const int op = CasMirrorOp(r2->op);
    CasFreeTree(r2);
    r2 = Relation(op, CasCopyTree(CasGetArg(r1, 0)), CasDistributeProduct(CasMakeMinusOne(), b));
    c = CasCompareNumeric(CasGetArg(r1, 1), CasGetArg(r2, 1));
  } else {
    return Built(connective, r1, r2);
  }
  const bool and_ = connective == kOpAnd;
  // Bounds with a non-real part: = and ≠ against an inequality.
  if (CasIsInequalityOp(r2->op) && CasHasNonRealPart(CasGetArg(r1, 1))) {
    // An inequality restricts x to real values, so x equal to a non-real number contradicts it,
    // and x unequal to that number adds nothing to it. In a union the ≠ is the wider of the two
    // and remains.
    if (and_ && r1->op == kOpEqual) return Act(kFalse, r1, r2, connective);
    if (and_ && r1->op == kOpNotEqual) return Act(kR2, r1, r2, connective);
    if (!and_ && r1->op == kOpNotEqual) return Act(kR1, r1, r2, connective);
  }
  const Row* row = and_ ? FindRow(kAndTable, r1->op, r2->op) : FindRow(kOrTable, r1->op, r2->op);
  // The range check also protects the index into the four cells.
  if (!row || c < 0 || c > 3) return Built(connective, r1, r2);
  Action action = row->cells[c];
  if (action == kByNumbers) {
    // The comparison found no order, yet two number leaves that are different trees are taken as
    // different values, which is enough to settle = and ≠. Symbolic bounds might still coincide,
    // so those pairs are kept.
    const bool numbers = CasIsNumber(CasGetArg(r1, 1)) && CasIsNumber(CasGetArg(r2, 1));
    action = numbers && !CasTreesEqual(CasGetArg(r1, 1), CasGetArg(r2, 1)) ? row->atThree : kKeep;
  }
  return Act(action, r1, r2, connective);
}

}  // namespace

ExprNode* CasAndRelations(ExprNode* a, ExprNode* b) { return Combine(a, b, kOpAnd); }
ExprNode* CasOrRelations(ExprNode* a, ExprNode* b) { return Combine(a, b, kOpOr); }

namespace {

// Works on copies and reports in outcome: 0 nothing gained, 1 a verdict that settles the whole
// list, 2 a implies b, 3 equivalent, 4 b implies a, 5 a new relation. The codes 2 and 4 change
// places between and and or because an intersection equals the narrower operand and a union the
// wider one.
ExprNode* Pair(const ExprNode* a, const ExprNode* b, int* outcome, int connective) {
  *outcome = 0;
  if (!IsRelationNode(a) || !IsRelationNode(b)) return Built(connective, CasCopyTree(a), CasCopyTree(b));
  // Tested first so that duplicates, also those written with exchanged sides, collapse without the
  // tables.
  if (CasRelationsEquivalent(a, b)) {
    *outcome = 3;
    return CasCopyTree(a);
  }
  ExprNode* r = Combine(CasCopyTree(a), CasCopyTree(b), connective);
  const bool and_ = connective == kOpAnd;
  if (r->op == kOpError || r->op == kOpTrue || r->op == kOpFalse) {
    *outcome = (and_ ? CasIsFalseValue(r) : CasIsTrueValue(r)) ? 1 : 0;
  } else if (r->op == connective) {
    *outcome = 0;
  } else if (CasRelationsEquivalent(r, a)) {
    *outcome = and_ ? 2 : 4;
  } else if (CasRelationsEquivalent(r, b)) {
    *outcome = and_ ? 4 : 2;
  } else {
    *outcome = 5;
  }
  return r;
}

// Merges the bucket's relations in place and returns 1 when a verdict decided them. For the or
// list x < 1, x = 1, x > 1, the first two give x ≤ 1, which together with x > 1 gives true. Each
// merge shortens the list by one, so the loop ends.
int MergeList(ExprNode* bucket, int connective) {
  std::vector<ExprNode*> items = CasTakeArgVector(bucket);
  bool again = true;
  int decided = 0;
  while (again && items.size() >= 2 && !decided) {
    again = false;
    for (size_t i = 0; i < items.size() && !again && !decided; ++i) {
      for (size_t j = i + 1; j < items.size(); ++j) {
        // Each pair can cost several evaluations, so an interruption is polled for here and not
        // once per pass.
        CasCheckBreak();
        int outcome = 0;
        ExprNode* r = Pair(items[i], items[j], &outcome, connective);
        if (outcome == 0) {
          CasFreeTree(r);
          continue;
        }
        if (outcome == 1) {
          // False in an and, or true in an or, makes the other relations irrelevant; the verdict
          // alone goes back into the bucket.
          FreeAll(items);
          items.push_back(r);
          decided = 1;
          break;
        }
        CasFreeTree(items[j]);
        CasFreeTree(items[i]);
        // j is greater than i, so it has to be erased first; the other order would shift j onto
        // the wrong element.
        items.erase(items.begin() + static_cast<long>(j));
        items.erase(items.begin() + static_cast<long>(i));
        items.push_back(r);
        // The merged relation may now combine with one that was passed over before, so the search
        // starts again from the front.
        again = true;
        break;
      }
    }
  }
  for (ExprNode* t : items) CasAppendArg(bucket, t);
  return decided;
}

}  // namespace

ExprNode* CasAndPair(const ExprNode* a, const ExprNode* b, int* outcome) { return Pair(a, b, outcome, kOpAnd); }
ExprNode* CasOrPair(const ExprNode* a, const ExprNode* b, int* outcome) { return Pair(a, b, outcome, kOpOr); }
int CasMergeAndList(ExprNode* bucket) { return MergeList(bucket, kOpAnd); }
int CasMergeOrList(ExprNode* bucket) { return MergeList(bucket, kOpOr); }

// Puts an inequality behind the last one in the bucket, or at the front when there is none, and
// appends other relations at the end. Adding z > 3 to x < 1, y = 2 gives x < 1, z > 3, y = 2. The
// bucket takes ownership of the relation.
void CasInsertRelation(ExprNode* bucket, ExprNode* relation) {
  if (!CasIsInequalityOp(relation->op)) {
    CasAppendArg(bucket, relation);
    return;
  }
  std::vector<ExprNode*> items = CasTakeArgVector(bucket);
  size_t at = 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (CasIsInequalityOp(items[i]->op)) at = i + 1;
  items.insert(items.begin() + static_cast<long>(at), relation);
  for (ExprNode* t : items) CasAppendArg(bucket, t);
}
