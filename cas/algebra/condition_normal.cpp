// The and/or and xor normalisers. The parts of both operands are sorted into
// buckets, the relations merged into intervals, the absorption and
// distribution rules applied for at most 50 passes, and the result rebuilt
// from the buckets in a fixed order. Buckets are vectors owned here; every
// rule frees what it removes and splits what it makes back into them.
#include <array>
#include <vector>

#include "cas/algebra/logic.h"
#include "cas/algebra/logic_internal.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/core/depth_guard.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace cas_logic;

namespace {

// Brings the and, or and xor of two conditions to a normal form. For and/or, the flattened
// operands pass through a loop that looks for contradictions, merges relations, and lets terms
// absorb one another until a pass changes nothing. For xor, the true values met on the way are
// kept out of the buckets as a running count whose parity belongs to the result; an odd count is
// finally folded into one of the conditions. The rules call the public logic operations, which can
// come back here, so one nesting counter is shared by all active calls. A rule that changes a
// bucket returns at once, because indices and borrowed pointers no longer hold after it.
constexpr int kMaxPasses = 50;
// Distribution rules call the logic operations, which may distribute again;
// past this nesting they no longer apply, so that every combination ends.
constexpr int kMaxDistributionNesting = 4;
// Nested normalisations share this counter, so each increase needs its matching decrease, or
// distribution would stay switched off for later conditions.
int g_distributionNesting = 0;

// Holds one nesting level for as long as it lives, so a return from the middle of a rule still
// gives the level back. A copy would give it back twice, hence the deleted copy operations.
class DistributionScope {
 public:
  DistributionScope() { ++g_distributionNesting; }
  ~DistributionScope() { --g_distributionNesting; }
  DistributionScope(const DistributionScope&) = delete;
  DistributionScope& operator=(const DistributionScope&) = delete;
};

// Levels 0 to 3 may open another distribution; at 4 the terms stay undistributed.
bool MayDistribute() { return g_distributionNesting < kMaxDistributionNesting; }

// An or-side distribution is kept only when it merged: an unmerged or node may
// stay only beside truth verdicts.
bool Merged(ExprNode* const* parts, int n, int inner) {
  int unmerged = 0, truths = 0;
  for (int i = 0; i < n; ++i) {
    // With two parts, an or node beside a plain relation counts 1 + 0, which is not 2, and the
    // distribution is rejected. Beside a true or false it counts 1 + 1 = 2 and is kept.
    if (IsOp(parts[i], inner, 2)) ++unmerged;
    if (CasIsTrueValue(parts[i]) || CasIsFalseValue(parts[i])) ++truths;
  }
  return unmerged == 0 || unmerged + truths == n;
}

using Bucket = std::vector<ExprNode*>;

bool HoldsArbitraryConstant(const ExprNode* t) { return CasContainsOp2(t, kOpConst, kOpConstN); }
bool HoldsNameOrConstant(const ExprNode* t) { return CasContainsOp3(t, kOpName, kOpConst, kOpConstN); }

ExprNode* ToList(Bucket& b) {
  // The nodes move into the list and the bucket is emptied, so they have one owner while the list
  // helpers work on them.
  ExprNode* list = CasNewNode(kOpList, 0);
  for (ExprNode* t : b) CasAppendArg(list, t);
  b.clear();
  return list;
}

Bucket FromList(ExprNode* list) {
  // The arguments are taken out first, so that freeing the list removes just its shell and not the
  // conditions.
  Bucket b = CasTakeArgVector(list);
  CasFreeTree(list);
  return b;
}

void InsertRelation(Bucket& b, ExprNode* r) {
  // The insertion helper works on a list node, so the bucket takes that shape for the call and is
  // read back after it.
  ExprNode* list = ToList(b);
  CasInsertRelation(list, r);
  b = FromList(list);
}

bool Equivalent(const ExprNode* a, const ExprNode* b) { return CasConditionsEquivalent(a, b); }

// z = not(w) with w matching u, or u = not(w) with w matching z.
bool Complementary(const ExprNode* z, const ExprNode* u) {
  // Just a not node at the top of one side counts. A relation and its opposite, such as x < 3 and
  // x ≥ 3, are not matched here.
  return (IsNot(z) && Equivalent(CasFirst(z), u)) || (IsNot(u) && Equivalent(CasFirst(u), z));
}

void Dedup(Bucket& b) {
  Bucket kept;
  for (ExprNode* t : b) {
    bool duplicate = false;
    for (ExprNode* k : kept) {
      if (Equivalent(k, t)) duplicate = true;
      if (!duplicate && IsOp(k, kOpXor, 2) && IsOp(t, kOpXor, 2)) {
        // Negating both operands leaves an xor unchanged, so p xor q and (not p) xor (not q) are
        // duplicates. Both operand orders are tried.
        ExprNode* na = CasNegateCondition(CasCopyTree(CasGetArg(k, 0)));
        ExprNode* nb = CasNegateCondition(CasCopyTree(CasGetArg(k, 1)));
        const ExprNode* c = CasGetArg(t, 0);
        const ExprNode* d = CasGetArg(t, 1);
        duplicate = (Equivalent(na, c) && Equivalent(nb, d)) || (Equivalent(na, d) && Equivalent(nb, c));
        CasFreeTree(na);
        CasFreeTree(nb);
      }
      if (duplicate) break;
    }
    // The first of several equivalent conditions stays, so the order of the survivors does not
    // change.
    if (duplicate) CasFreeTree(t);
    else kept.push_back(t);
  }
  b = std::move(kept);
}

}  // namespace

int CasConditionDistributionNesting() { return g_distributionNesting; }

// Tells whether a condition restricts one variable part by fixed bounds, and reports that part.
// For x > 1 and x < 5 it reports x; x > 1 and y < 5 fails because the left sides differ. The
// reported pointer is borrowed from the tree and is set only when the answer is true.
bool cas_logic::IsIntervalCondition(const ExprNode* t, const ExprNode** left) {
  CasDepthGuard guard;
  if (!t) return false;
  if ((t->op == kOpAnd || t->op == kOpOr) && t->argc == 2) {
    const ExprNode *l1 = nullptr, *l2 = nullptr;
    if (!IsIntervalCondition(CasGetArg(t, 0), &l1) || !IsIntervalCondition(CasGetArg(t, 1), &l2)) return false;
    if (!CasTreesEqual(l1, l2)) return false;
    *left = l1;
    return true;
  }
  // A chain has no single left side to compare, and an arbitrary constant has no fixed place on
  // the number line.
  if (!IsRelationNode(t) || IsChain(t) || HoldsArbitraryConstant(t)) return false;
  const ExprNode* l = CasGetArg(t, 0);
  // The bound must be free of names and the left side must hold one, so x < 3 passes and x < y
  // does not.
  if (HoldsNameOrConstant(CasGetArg(t, 1)) || !CasContainsOp(l, kOpName)) return false;
  // A sum qualifies only when each term holds a name: x + y < 3 passes, while x + 1 < 3 still has
  // a constant to move across.
  if (l->op == kOpSum)
    for (const ExprNode* term : CasArgVector(l))
      if (!CasContainsOp(term, kOpName)) return false;
  *left = l;
  return true;
}

namespace {

bool SameIntervalVariable(const ExprNode* a, const ExprNode* b) {
  // Both conditions must be interval conditions over equal left sides, as x > 1 or x < 0 and x < 5
  // are. Distribution can then hope to merge bounds.
  const ExprNode *la = nullptr, *lb = nullptr;
  return IsIntervalCondition(a, &la) && IsIntervalCondition(b, &lb) && CasTreesEqual(la, lb);
}

}  // namespace

bool CasConditionsEquivalent(const ExprNode* a, const ExprNode* b) {
  CasDepthGuard guard;
  if (!a || !b) return false;
  // The structural test comes first because it is cheap. A final false means that no equivalence
  // was found, not that the conditions differ.
  if (CasTreesEqual(a, b)) return true;
  if (IsRelationNode(a) && IsRelationNode(b)) {
    if (CasRelationsEquivalent(a, b)) return true;
    return CasSameNotEqualFamily(a, b) == 1;
  }
  if (a->op == b->op && (a->op == kOpAnd || a->op == kOpOr || a->op == kOpXor) && a->argc == 2 && b->argc == 2) {
    // The three connectives are commutative, so the operands are compared crosswise as well as in
    // order.
    if (Equivalent(CasGetArg(a, 0), CasGetArg(b, 1)) && Equivalent(CasGetArg(a, 1), CasGetArg(b, 0))) return true;
    if (Equivalent(CasGetArg(a, 0), CasGetArg(b, 0)) && Equivalent(CasGetArg(a, 1), CasGetArg(b, 1))) return true;
    // Two and-conditions may describe the same interval although their operands do not match one
    // by one.
    if (a->op == kOpAnd && CasSameIntervalFamily(a, b)) return true;
  }
  return false;
}

// ============================ and / or ============================

namespace {

// Rebuild walks the buckets in this order, so the enumeration also fixes the order of the parts in
// the result.
enum { kRelations, kOtherConnective, kXors, kOthers };

// Working state of one and/or normalisation. The destructor frees what the buckets still hold,
// which makes early returns possible; a node handed to the caller must therefore leave its bucket
// first. With keep set, plain inequalities are stored without being put into normal form.
struct Buckets {
  int connective = kOpAnd;
  bool keep = false;
  std::array<Bucket, 4> b;
  ~Buckets() {
    for (Bucket& x : b) FreeAll(x);
  }
  int Other() const { return connective == kOpAnd ? kOpOr : kOpAnd; }
};

void Split(Buckets& s, ExprNode* c) {
  CasDepthGuard guard;
  // The condition is taken over and ends in a bucket, whole or in pieces. Nested operands of the
  // same connective are flattened: (p and q) and r leaves three entries.
  const int C = s.connective, other = s.Other();
  if (!c) return;
  if (c->op == kOpEqual && c->argc == 2) {
    s.b[kRelations].push_back(CasRelationNormalForm(c));
  } else if (c->op == kOpNotEqual && c->argc == 2) {
    s.b[kRelations].push_back(c);
  } else if (IsChain(c)) {
    // A chain is the and of two relations. Under and they can join the others one by one; under or
    // they must stay together as one and-term.
    ExprNode* parts = CasNormalizeRelations(CasSplitChainedInequality(c));
    if (C == kOpAnd) Split(s, parts);
    else s.b[kOtherConnective].push_back(parts);
  } else if (IsRelationNode(c)) {
    InsertRelation(s.b[kRelations], s.keep ? c : CasRelationNormalForm(c));
  } else if (IsOp(c, C, 2)) {
    ExprNode *x, *y;
    CasSplitBinary(c, &x, &y);
    Split(s, x);
    Split(s, y);
  } else if (IsOp(c, other, 2)) {
    s.b[kOtherConnective].push_back(c);
  } else if (IsOp(c, kOpXor, 2)) {
    s.b[kXors].push_back(c);
  } else if (IsNot(c)) {
    ExprNode* x = CasFirst(c);
    if (IsRelationNode(x) && !IsChain(x)) {
      // A negated relation becomes the opposite one, so not(x < 3) is filed as x ≥ 3 and can merge
      // with other bounds.
      ExprNode* negated = CasNegateCondition(CasTakeFirstArg(c));
      if (CasIsInequalityOp(negated->op)) InsertRelation(s.b[kRelations], CasRelationNormalForm(negated));
      else s.b[kRelations].push_back(CasRelationNormalForm(negated));
    } else if (IsOp(x, C, 2)) {
      // By De Morgan, not(p and q) under and is (not p) or (not q), a single term of the other
      // connective that cannot be flattened.
      s.b[kOtherConnective].push_back(CasNegateCondition(CasTakeFirstArg(c)));
    } else if (IsOp(x, other, 2) || IsNot(x) || IsOp(x, kOpXor, 2)) {
      // Here the negation may yield more pieces for this connective: not(p or q) under and is (not
      // p) and (not q). So the result is split again.
      Split(s, CasNegateCondition(CasTakeFirstArg(c)));
    } else {
      s.b[kOthers].push_back(c);
    }
  } else {
    s.b[kOthers].push_back(c);
  }
}

void DedupAll(Buckets& s) {
  for (Bucket& x : s.b) Dedup(x);
}

bool HasComplementaryPair(const Bucket& b) {
  for (size_t i = 0; i < b.size(); ++i) {
    for (size_t j = i + 1; j < b.size(); ++j) {
      const ExprNode* p = b[i];
      const ExprNode* q = b[j];
      if (!(IsOp(p, kOpXor, 2) && IsOp(q, kOpXor, 2))) {
        // This test asks for structural equality, which is stricter than the equivalence used for
        // the operands of xor terms below.
        if ((IsNot(p) && CasCompareTrees(CasFirst(p), q) == 0) || (IsNot(q) && CasCompareTrees(CasFirst(q), p) == 0))
          return true;
        continue;
      }
      const ExprNode* a = CasGetArg(p, 0);
      const ExprNode* bb = CasGetArg(p, 1);
      const ExprNode* c = CasGetArg(q, 0);
      const ExprNode* d = CasGetArg(q, 1);
      // Two xor terms that share an operand are opposites exactly when their remaining operands
      // are, so the shared one is set aside and the remainders are compared.
      const ExprNode* rest[2] = {nullptr, nullptr};
      if (Equivalent(a, c)) rest[0] = bb, rest[1] = d;
      else if (Equivalent(bb, c)) rest[0] = a, rest[1] = d;
      else if (Equivalent(a, d)) rest[0] = bb, rest[1] = c;
      else if (Equivalent(bb, d)) rest[0] = a, rest[1] = c;
      if (!rest[0]) continue;
      int o1 = 0, o2 = 0;
      CasFreeTree(CasAndPair(rest[0], rest[1], &o1));
      CasFreeTree(CasOrPair(rest[0], rest[1], &o2));
      // Code 1 is a contradiction from the and and a certainty from the or. Both together mean
      // that exactly one remainder holds, as with x < 1 and x ≥ 1.
      if (o1 == 1 && o2 == 1) return true;
    }
  }
  return false;
}

ExprNode* TakeAt(Bucket& b, size_t i) {
  ExprNode* t = b[i];
  // Later entries move down by one, so a rule that takes two entries from the same bucket must
  // take the higher index first.
  b.erase(b.begin() + static_cast<long>(i));
  return t;
}

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

// Absorption between the other-connective terms, the xor terms and the
// others bucket (rules A1-A9 for and, O1-O8 for or). 1 when one applied.
int Absorb(Buckets& s) {
  // Each rule returns right after its change, since Split may append to the very buckets being
  // walked.
  const bool and_ = s.connective == kOpAnd;
  Bucket& terms = s.b[kOtherConnective];
  Bucket& xors = s.b[kXors];
  Bucket& others = s.b[kOthers];
  // A1 / O1: a term and a xor term over the same two operands.
  for (size_t i = 0; i < terms.size(); ++i) {
    const ExprNode* t = terms[i];
    if (t->argc != 2) continue;
    for (size_t j = 0; j < xors.size(); ++j) {
      const ExprNode* x = xors[j];
      const bool same = (Equivalent(CasGetArg(t, 0), CasGetArg(x, 0)) && Equivalent(CasGetArg(t, 1), CasGetArg(x, 1))) ||
                        (Equivalent(CasGetArg(t, 0), CasGetArg(x, 1)) && Equivalent(CasGetArg(t, 1), CasGetArg(x, 0)));
      if (!same) continue;
      if (and_) {
        // (u or v) and (u xor v) is just u xor v, so the or-term adds nothing.
        CasFreeTree(TakeAt(terms, i));
      } else {
        // (u and v) or (u xor v) is u or v, so both terms go and their operands enter as separate
        // parts.
        ExprNode* term = TakeAt(terms, i);
        CasFreeTree(TakeAt(xors, j));
        ExprNode *u, *v;
        CasSplitBinary(term, &u, &v);
        Split(s, u);
        Split(s, v);
      }
      return 1;
    }
  }
  // A2-A4 / O2-O4: a term against a condition z of the others bucket.
  for (size_t i = 0; i < terms.size(); ++i) {
    const ExprNode* t = terms[i];
    if (t->argc != 2) continue;
    const ExprNode* u = CasGetArg(t, 0);
    const ExprNode* v = CasGetArg(t, 1);
    for (const ExprNode* z : others) {
      // If z is already one of the operands the term is redundant: z and (z or v) is z, and z or
      // (z and v) is z.
      if (Equivalent(z, u) || Equivalent(z, v)) {
        CasFreeTree(TakeAt(terms, i));
        return 1;
      }
      // With z = not u, z and (u or v) needs v, and z or (u and v) likewise reduces to z or v. So
      // z stays and the term shrinks to its other operand.
      if (Complementary(z, u) || Complementary(z, v)) {
        ExprNode* term = TakeAt(terms, i);
        // This is worked out while the term is alive, because u points into it.
        const bool first = Complementary(z, u);
        ExprNode* kept = CasCopyTree(CasGetArg(term, first ? 1 : 0));
        CasFreeTree(term);
        Split(s, kept);
        return 1;
      }
    }
  }
  // A5-A8 / O5-O7: a xor term against z.
  for (size_t i = 0; i < xors.size(); ++i) {
    const ExprNode* x = xors[i];
    const ExprNode* u = CasGetArg(x, 0);
    const ExprNode* v = CasGetArg(x, 1);
    for (size_t k = 0; k < others.size(); ++k) {
      const ExprNode* z = others[k];
      ExprNode* replacement = nullptr;
      if (and_) {
        // Once z fixes one operand, the xor reduces to the other: u and (u xor v) is u and not v,
        // while (not u) and (u xor v) is (not u) and v. In both cases z stays in its bucket.
        if (Equivalent(z, u)) replacement = CasNegateCondition(Copy(v));
        else if (Equivalent(z, v)) replacement = CasNegateCondition(Copy(u));
        else if (Complementary(z, u)) replacement = Copy(v);
        else if (Complementary(z, v)) replacement = Copy(u);
      } else {
        // u or (u xor v) is u or v, so z and the xor term are both replaced by the two operands.
        if (Equivalent(z, u) || Equivalent(z, v)) {
          ExprNode* xt = TakeAt(xors, i);
          CasFreeTree(TakeAt(others, k));
          ExprNode *a, *b;
          CasSplitBinary(xt, &a, &b);
          Split(s, a);
          Split(s, b);
          return 1;
        }
        // When u is true the xor equals not v, and when u is false z already holds, so (not u) or
        // (u xor v) is (not u) or (not v).
        if (Complementary(z, u)) replacement = CasNegateCondition(Copy(v));
        else if (Complementary(z, v)) replacement = CasNegateCondition(Copy(u));
      }
      if (replacement) {
        CasFreeTree(TakeAt(xors, i));
        Split(s, replacement);
        return 1;
      }
    }
  }
  // A9 / O8: two terms over one variable part, distributed.
  if (!MayDistribute()) return 0;
  // The logic calls below may normalise again and reach this rule. The scope counts that nesting
  // until the function returns.
  DistributionScope scope;
  for (size_t i = 0; i < terms.size(); ++i) {
    for (size_t j = i + 1; j < terms.size(); ++j) {
      if (!SameIntervalVariable(terms[i], terms[j])) continue;
      const ExprNode* c1 = CasGetArg(terms[i], 0);
      const ExprNode* c2 = CasGetArg(terms[i], 1);
      const ExprNode* d1 = CasGetArg(terms[j], 0);
      const ExprNode* d2 = CasGetArg(terms[j], 1);
      ExprNode* (*inner)(ExprNode*, ExprNode*) = and_ ? CasLogicAnd : CasLogicOr;
      ExprNode* (*outer)(ExprNode*, ExprNode*) = and_ ? CasLogicOr : CasLogicAnd;
      // For (x < 1 or x > 5) and (x < 3 or x > 7) the four products are x < 1, false, false and x
      // > 7, which join to x < 1 or x > 7. Copies are used because the attempt may be dropped.
      ExprNode* parts[4] = {inner(Copy(c1), Copy(d1)), inner(Copy(c2), Copy(d1)), inner(Copy(c1), Copy(d2)),
                            inner(Copy(c2), Copy(d2))};
      if (!and_ && !Merged(parts, 4, kOpOr)) {
        for (ExprNode* p : parts) CasFreeTree(p);
        continue;
      }
      ExprNode* joined = outer(outer(outer(parts[0], parts[1]), parts[2]), parts[3]);
      // j is the larger index and goes first, which leaves i valid.
      CasFreeTree(TakeAt(terms, j));
      CasFreeTree(TakeAt(terms, i));
      Split(s, joined);
      return 1;
    }
  }
  return 0;
}

// Relations of the relation bucket against the terms and xor terms. 1 when
// a rule applied, 2 when the whole is decided (the relation bucket then holds the verdict).
int RelationRules(Buckets& s) {
  const bool and_ = s.connective == kOpAnd;
  Bucket& rels = s.b[kRelations];
  Bucket& terms = s.b[kOtherConnective];
  Bucket& xors = s.b[kXors];
  // As the rules here use the codes, 1 means that the pair decides the connective (false for and,
  // true for or), 2 that e implies the other operand, 3 that both are equivalent, and 4 that the
  // other implies e.
  auto pair = [&](const ExprNode* a, const ExprNode* b, int* o) { return and_ ? CasAndPair(a, b, o) : CasOrPair(a, b, o); };
  auto decide = [&](bool truth) {
    // The other conditions no longer matter once the whole is decided, so the verdict is left as
    // the single relation for the caller to pick up.
    for (Bucket& x : s.b) FreeAll(x);
    rels.push_back(truth ? CasTrueVerdict() : CasFalseVerdictNode());
    return 2;
  };
  for (size_t i = 0; i < rels.size(); ++i) {
    const ExprNode* e = rels[i];
    for (size_t j = 0; j < terms.size(); ++j) {
      const ExprNode* t = terms[j];
      if (t->argc != 2) continue;
      int p = 0, q = 0;
      ExprNode* ru = pair(e, CasGetArg(t, 0), &p);
      ExprNode* rv = pair(e, CasGetArg(t, 1), &q);
      int applied = 0;
      // If e excludes both u and v, then e and (u or v) is false. If e or u and e or v are both
      // certain, then e or (u and v) is true.
      if (p == 1 && q == 1) {
        CasFreeTree(ru);
        CasFreeTree(rv);
        return decide(!and_);
      }
      if (p == 1 || q == 1) {
        // One operand drops out and e merged with the other replaces both conditions: x < 1 and (x
        // > 5 or x < 3) becomes x < 1.
        ExprNode* keep = p == 1 ? rv : ru;
        CasFreeTree(p == 1 ? ru : rv);
        CasFreeTree(TakeAt(terms, j));
        CasFreeTree(TakeAt(rels, i));
        Split(s, keep);
        return 1;
      }
      CasFreeTree(ru);
      CasFreeTree(rv);
      // The term adds nothing to e: x < 3 already implies x < 5 or y > 0, and in x < 3 or (x < 1
      // and y > 0) the and-term lies inside x < 3.
      if (and_ ? (p == 2 || p == 3 || q == 2 || q == 3) : (p == 3 || p == 4 || q == 3 || q == 4)) {
        CasFreeTree(TakeAt(terms, j));
        return 1;
      }
      // Here e is the redundant side: x < 5 adds nothing to x < 1 or x < 3, since both operands
      // imply it. Under or, e goes when it implies both operands.
      if (and_ ? (p == 4 && q == 4) : (p == 2 && q == 2)) {
        CasFreeTree(TakeAt(rels, i));
        return 1;
      }
      // An open pair (one side merging into a new relation while the other
      // does not combine) is left as it is: nothing is replaced.
      if (MayDistribute() && SameIntervalVariable(e, t)) {
        DistributionScope scope;
        ExprNode* (*inner)(ExprNode*, ExprNode*) = and_ ? CasLogicAnd : CasLogicOr;
        ExprNode* (*outer)(ExprNode*, ExprNode*) = and_ ? CasLogicOr : CasLogicAnd;
        // e is spread over the term, as in (e and u) or (e and v), using copies so that a rejected
        // attempt leaves the buckets as they were.
        ExprNode* parts[2] = {inner(Copy(e), Copy(CasGetArg(t, 0))), inner(Copy(e), Copy(CasGetArg(t, 1)))};
        if (!and_ && !Merged(parts, 2, kOpOr)) {
          CasFreeTree(parts[0]);
          CasFreeTree(parts[1]);
          continue;
        }
        CasFreeTree(TakeAt(terms, j));
        CasFreeTree(TakeAt(rels, i));
        Split(s, outer(parts[0], parts[1]));
        applied = 1;
      }
      if (applied) return 1;
    }
    for (size_t j = 0; j < xors.size(); ++j) {
      const ExprNode* x = xors[j];
      const ExprNode* u = CasGetArg(x, 0);
      const ExprNode* v = CasGetArg(x, 1);
      if (and_) {
        int p = 0, q = 0;
        ExprNode* ru = CasAndPair(e, u, &p);
        ExprNode* rv = CasAndPair(e, v, &q);
        ExprNode* replacement = nullptr;
        bool dropE = false, decided = false;
        // While e holds, each operand it excludes is false and each it implies is true. Both
        // excluded or both implied make the xor false; one excluded leaves e with the other
        // operand. If both operands imply e, the xor alone is enough.
        if (p == 1 && q == 1) decided = true;
        else if (p == 1) replacement = CasCopyTree(rv);
        else if (q == 1) replacement = CasCopyTree(ru);
        else if ((p == 2 || p == 3) && (q == 2 || q == 3)) decided = true;
        else if ((p == 3 || p == 4) && (q == 3 || q == 4)) dropE = true;
        // The replacement is a copy, so both merged trees can be freed here whichever branch was
        // taken.
        CasFreeTree(ru);
        CasFreeTree(rv);
        if (decided) return decide(false);
        if (replacement) {
          CasFreeTree(TakeAt(xors, j));
          CasFreeTree(TakeAt(rels, i));
          Split(s, replacement);
          return 1;
        }
        if (dropE) {
          CasFreeTree(TakeAt(rels, i));
          return 1;
        }
        // Just one operand is implied by e and therefore true, so the xor turns into the negation
        // of the other. e itself stays.
        if (p == 2 || p == 3 || q == 2 || q == 3) {
          ExprNode* other = CasNegateCondition(Copy(p == 2 || p == 3 ? v : u));
          CasFreeTree(TakeAt(xors, j));
          Split(s, other);
          return 1;
        }
      } else {
        int a1 = 0, o1 = 0, a2 = 0, o2 = 0;
        CasFreeTree(CasAndPair(e, u, &a1));
        ExprNode* ou = CasOrPair(e, u, &o1);
        CasFreeTree(CasAndPair(e, v, &a2));
        ExprNode* ov = CasOrPair(e, v, &o2);
        ExprNode* replacement = nullptr;
        // Codes 1 and 1 mean u is the opposite of e. If e is false then u is true and the xor is
        // not v, which gives e or not v. In the later cases u implies e, so a false e makes u
        // false and leaves e or v.
        if (a1 == 1 && o1 == 1) replacement = CasLogicOr(Copy(e), CasNegateCondition(Copy(v)));
        else if (a2 == 1 && o2 == 1) replacement = CasLogicOr(Copy(e), CasNegateCondition(Copy(u)));
        else if (o1 == 3 || o1 == 4) replacement = CasLogicOr(Copy(e), Copy(v));
        else if (o2 == 3 || o2 == 4) replacement = CasLogicOr(Copy(e), Copy(u));
        CasFreeTree(ou);
        CasFreeTree(ov);
        if (replacement) {
          CasFreeTree(TakeAt(xors, j));
          CasFreeTree(TakeAt(rels, i));
          Split(s, replacement);
          return 1;
        }
      }
    }
  }
  return 0;
}

// One bucket joined with connective; *decided set when a truth value decides it.
ExprNode* JoinBucket(Bucket& b, int connective, bool* decided) {
  *decided = false;
  Bucket kept;
  bool notEqual = false;
  for (ExprNode* t : b)
    if (t->op == kOpNotEqual) notEqual = true;
  for (size_t i = 0; i < b.size(); ++i) {
    ExprNode* t = b[i];
    // The node is owned by the local variable from here on, so the slot is cleared and nobody
    // frees it twice.
    b[i] = nullptr;
    const bool t_true = CasIsTrueValue(t), t_false = CasIsFalseValue(t);
    // A false settles an and, and a true settles an or. The verdict node itself is returned and
    // the rest of the bucket is freed.
    if ((connective == kOpAnd && t_false) || (connective == kOpOr && t_true)) {
      FreeAll(kept);
      for (size_t k = i + 1; k < b.size(); ++k) CasFreeTree(b[k]);
      b.clear();
      *decided = true;
      return t;
    }
    // A true changes nothing in an and, nor a false in an or or xor. A true inside an xor is kept,
    // since it flips the result.
    if ((connective == kOpAnd && t_true) || (connective != kOpAnd && t_false)) {
      CasFreeTree(t);
      continue;
    }
    bool duplicate = false;
    if (notEqual)
      for (ExprNode* k : kept) duplicate = duplicate || Equivalent(k, t);
    if (duplicate) CasFreeTree(t);
    else kept.push_back(t);
  }
  b.clear();
  // Null tells the caller that this bucket contributes nothing, which is different from a verdict.
  if (kept.empty()) return nullptr;
  ExprNode* joined = kept[0];
  // The parts are nested to the left: p, q, r become (p and q) and r.
  for (size_t i = 1; i < kept.size(); ++i) joined = Built(connective, joined, kept[i]);
  return joined;
}

ExprNode* Rebuild(std::array<Bucket, 4>& buckets, int connective) {
  ExprNode* result = nullptr;
  for (Bucket& b : buckets) {
    bool decided = false;
    ExprNode* part = JoinBucket(b, connective, &decided);
    if (decided) {
      // A deciding verdict from one bucket overrules what was joined so far and what the remaining
      // buckets hold.
      CasFreeTree(result);
      for (Bucket& x : buckets) FreeAll(x);
      return part;
    }
    if (part) result = result ? Built(connective, result, part) : part;
  }
  return result ? result : CasMakeError(kCasUndefined);
}

bool Decided(const Bucket& rels, ExprNode** verdict) {
  if (rels.size() == 1 && (CasIsTrueValue(rels[0]) || CasIsFalseValue(rels[0]))) {
    *verdict = rels[0];
    return true;
  }
  return false;
}

}  // namespace

// Both operands are taken over. At the pass limit the loop just ends and the conditions reached by
// then are rebuilt.
ExprNode* cas_logic::NormaliseAndOr(int connective, ExprNode* a, ExprNode* b, bool keep) {
  Buckets s;
  s.connective = connective;
  s.keep = keep;
  Split(s, a);
  Split(s, b);
  DedupAll(s);
  const bool and_ = connective == kOpAnd;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    CasCheckBreak();
    // An opposite pair makes an and false and an or true. Testing this first in a pass avoids work
    // on a condition that is already decided.
    if (HasComplementaryPair(s.b[kOtherConnective]) || HasComplementaryPair(s.b[kXors]) ||
        HasComplementaryPair(s.b[kOthers]))
      return and_ ? CasFalseVerdictNode() : CasTrueVerdict();
    ExprNode* list = ToList(s.b[kRelations]);
    // The merge helpers rewrite the list in place. A non-zero result means the relations alone
    // decide the connective, as x < 1 and x > 5 do.
    const int merged = and_ ? CasMergeAndList(list) : CasMergeOrList(list);
    s.b[kRelations] = FromList(list);
    if (merged) return and_ ? CasFalseVerdictNode() : CasTrueVerdict();
    bool applied = false;
    ExprNode* verdict = nullptr;
    const int absorbed = Absorb(s);
    if (absorbed) {
      // An absorption can put a condition into a bucket that already holds an equivalent one, so
      // duplicates are removed before the relation rules run.
      DedupAll(s);
      applied = true;
    }
    const int rules = RelationRules(s);
    if (rules == 2 && Decided(s.b[kRelations], &verdict)) {
      // The verdict is still the bucket's own node. Clearing without freeing passes it to the
      // caller; otherwise the destructor would free it.
      s.b[kRelations].clear();
      return verdict;
    }
    if (rules) {
      DedupAll(s);
      applied = true;
    }
    // A full pass without a rule means that another one would find the same buckets.
    if (!applied) break;
  }
  return Rebuild(s.b, connective);
}

// ============================== xor ===============================

namespace {

enum { kXRelations, kXIntervals, kXAnds, kXOrs, kXOthers };

// Working state of one xor normalisation, with the same ownership rule as Buckets. The true values
// are not stored here but counted by the caller.
struct XorBuckets {
  std::array<Bucket, 5> b;
  ~XorBuckets() {
    for (Bucket& x : b) FreeAll(x);
  }
};

// The number of true values met.
int SplitXor(XorBuckets& s, ExprNode* c) {
  CasDepthGuard guard;
  if (!c) return 0;
  const ExprNode* left = nullptr;
  if ((c->op == kOpEqual || c->op == kOpNotEqual) && c->argc == 2) {
    s.b[kXRelations].push_back(CasRelationNormalForm(c));
  } else if (IsChain(c)) {
    // A chain bounds its middle operand on both sides, so its and form is filed with the
    // intervals.
    s.b[kXIntervals].push_back(CasNormalizeRelations(CasSplitChainedInequality(c)));
  } else if (IsRelationNode(c)) {
    InsertRelation(s.b[kXRelations], CasRelationNormalForm(c));
  } else if (IsOp(c, kOpAnd, 2)) {
    s.b[IsIntervalCondition(c, &left) ? kXIntervals : kXAnds].push_back(c);
  } else if (IsOp(c, kOpOr, 2)) {
    s.b[IsIntervalCondition(c, &left) ? kXIntervals : kXOrs].push_back(c);
  } else if (IsNot(c)) {
    // not p equals true xor p, so the not is stripped and counted as one true. In (not p) xor (not
    // q) the two counts cancel and p xor q is left.
    return 1 + SplitXor(s, CasTakeFirstArg(c));
  } else if (IsOp(c, kOpXor, 2)) {
    ExprNode *x, *y;
    CasSplitBinary(c, &x, &y);
    // The left operand is split in its own statement, which fixes the order in which conditions
    // enter the buckets.
    const int n = SplitXor(s, x);
    return n + SplitXor(s, y);
  } else if (CasIsFalseValue(c)) {
    // A false leaves an xor unchanged, so it disappears without being counted.
    CasFreeTree(c);
  } else if (CasIsTrueValue(c)) {
    CasFreeTree(c);
    return 1;
  } else {
    s.b[kXOthers].push_back(c);
  }
  return 0;
}

// Cancels equivalent and complementary pairs; the parity of the trues counted.
int CancelPairs(Bucket& b) {
  int trues = 0;
  bool again = true;
  while (again) {
    again = false;
    for (size_t i = 0; i < b.size() && !again; ++i) {
      for (size_t j = i + 1; j < b.size(); ++j) {
        bool complementary = false;
        // p xor p is false and vanishes, while p xor not p is true and adds one to the count. Thus
        // p, q, p leaves q with count 0, and p, not p leaves nothing with count 1.
        if (!Equivalent(b[i], b[j])) {
          ExprNode* negated = CasNegateCondition(CasCopyTree(b[j]));
          complementary = Equivalent(b[i], negated);
          CasFreeTree(negated);
          if (!complementary) continue;
        }
        if (complementary) ++trues;
        CasFreeTree(TakeAt(b, j));
        CasFreeTree(TakeAt(b, i));
        // Two entries are gone and the indices have shifted, so the search starts over.
        again = true;
        break;
      }
    }
  }
  return trues & 1;
}

int CancelAll(XorBuckets& s) {
  // Relations and intervals are left out because GroupByVariable folds them by variable part
  // instead.
  return CancelPairs(s.b[kXAnds]) + CancelPairs(s.b[kXOrs]) + CancelPairs(s.b[kXOthers]);
}

// Folds the conditions over one variable part into one and/or condition.
int GroupByVariable(XorBuckets& s) {
  int trues = 0;
  Bucket& rels = s.b[kXRelations];
  Bucket& intervals = s.b[kXIntervals];
  Bucket done;       // group results for bucket 1
  Bucket doneIntervals;
  while (!rels.empty() || !intervals.empty()) {
    CasCheckBreak();
    Bucket group;
    const ExprNode* key = nullptr;
    if (!rels.empty()) {
      group.push_back(TakeAt(rels, 0));
      // The key is borrowed from the first member, so that member must stay untouched until the
      // group is complete.
      key = CasGetArg(group[0], 0);
    } else {
      group.push_back(TakeAt(intervals, 0));
      key = CasRelationOperand(group[0]);
    }
    for (size_t i = 0; i < rels.size();) {
      if (key && CasTreesEqual(CasGetArg(rels[i], 0), key)) group.push_back(TakeAt(rels, i));
      else ++i;
    }
    for (size_t i = 0; i < intervals.size();) {
      const ExprNode* k = CasRelationOperand(intervals[i]);
      if (key && k && CasTreesEqual(k, key)) group.push_back(TakeAt(intervals, i));
      else rels.push_back(TakeAt(intervals, i));
    }
    ExprNode* folded = group[0];
    for (size_t i = 1; i < group.size(); ++i) {
      ExprNode* b = group[i];
      // p xor q is written as (not p and q) or (p and not q). For x < 3 and x < 5 the first half
      // is 3 ≤ x < 5 and the second is empty, so that interval remains. Copies are needed here
      // because the next line uses up the originals.
      ExprNode* left = CasLogicAnd(CasNegateCondition(CasCopyTree(folded)), CasCopyTree(b));
      ExprNode* right = CasLogicAnd(folded, CasNegateCondition(b));
      folded = CasLogicOr(left, right);
    }
    // A group that folds to true flips the whole xor, so it goes into the count and not into a
    // bucket.
    if (CasIsTrueValue(folded)) {
      ++trues;
      CasFreeTree(folded);
    } else if (folded->op == kOpError) {
      CasFreeTree(folded);
    } else if (IsRelationNode(folded)) {
      done.push_back(folded);
    } else {
      doneIntervals.push_back(folded);
    }
  }
  // Both buckets are empty by now, so moving the results in loses no condition.
  rels = std::move(done);
  intervals = std::move(doneIntervals);
  return trues;
}

// X1-X10 between the and-terms, or-terms and others; the count of trues met, -1 when none applied.
int AbsorbTerms(XorBuckets& s) {
  Bucket& ands = s.b[kXAnds];
  Bucket& ors = s.b[kXOrs];
  Bucket& others = s.b[kXOthers];
  auto negEquivalent = [](const ExprNode* z, const ExprNode* u) {
    // Comparing with the built negation also recognises opposite relations, such as x < 3 and x ≥
    // 3, where neither side is a not node.
    ExprNode* n = CasNegateCondition(CasCopyTree(u));
    const bool eq = Equivalent(z, n);
    CasFreeTree(n);
    return eq;
  };
  for (size_t i = 0; i < ands.size(); ++i) {
    const ExprNode* u = CasGetArg(ands[i], 0);
    const ExprNode* v = CasGetArg(ands[i], 1);
    for (size_t j = 0; j < ors.size(); ++j) {
      const ExprNode* s1 = CasGetArg(ors[j], 0);
      const ExprNode* t1 = CasGetArg(ors[j], 1);
      if ((Equivalent(u, s1) && Equivalent(v, t1)) || (Equivalent(u, t1) && Equivalent(v, s1))) {
        // (u and v) xor (u or v) is true exactly when one operand holds, which is u xor v. It is
        // built before the terms are freed because u and v point into them.
        ExprNode* result = Built(kOpXor, Copy(u), Copy(v));
        CasFreeTree(TakeAt(ors, j));
        CasFreeTree(TakeAt(ands, i));
        return SplitXor(s, result);
      }
      // The or-term is the negation of the and-term by De Morgan, so their xor is true: both
      // vanish and one true is counted.
      if ((negEquivalent(s1, u) && negEquivalent(t1, v)) || (negEquivalent(t1, u) && negEquivalent(s1, v))) {
        CasFreeTree(TakeAt(ors, j));
        CasFreeTree(TakeAt(ands, i));
        return 1;
      }
    }
    for (size_t k = 0; k < others.size(); ++k) {
      const ExprNode* z = others[k];
      ExprNode* result = nullptr;
      // u xor (u and v) holds when u does and v does not. If z is not u, the xor is true whenever
      // u is false and equals v otherwise, which is v or not u.
      if (Equivalent(z, u)) result = CasLogicAnd(CasNegateCondition(Copy(v)), Copy(z));
      else if (Equivalent(z, v)) result = CasLogicAnd(CasNegateCondition(Copy(u)), Copy(z));
      else if (negEquivalent(z, u)) result = CasLogicOr(Copy(v), Copy(z));
      else if (negEquivalent(z, v)) result = CasLogicOr(Copy(u), Copy(z));
      if (result) {
        CasFreeTree(TakeAt(others, k));
        CasFreeTree(TakeAt(ands, i));
        return SplitXor(s, result);
      }
    }
  }
  for (size_t i = 0; i < ors.size(); ++i) {
    const ExprNode* u = CasGetArg(ors[i], 0);
    const ExprNode* v = CasGetArg(ors[i], 1);
    for (size_t k = 0; k < others.size(); ++k) {
      const ExprNode* z = others[k];
      ExprNode* result = nullptr;
      // u xor (u or v) leaves v without u. With z = not u the result is false only when v holds
      // and u does not, hence the negated and.
      if (Equivalent(z, u)) result = CasLogicAnd(Copy(v), CasNegateCondition(Copy(z)));
      else if (Equivalent(z, v)) result = CasLogicAnd(Copy(u), CasNegateCondition(Copy(z)));
      else if (negEquivalent(z, u)) result = CasNegateCondition(CasLogicAnd(Copy(v), Copy(z)));
      else if (negEquivalent(z, v)) result = CasNegateCondition(CasLogicAnd(Copy(u), Copy(z)));
      if (result) {
        CasFreeTree(TakeAt(others, k));
        CasFreeTree(TakeAt(ors, i));
        return SplitXor(s, result);
      }
    }
  }
  // Zero is a valid count from a rule that applied, so "nothing applied" needs a value of its own.
  return -1;
}

// Relations and interval conditions against and/or terms; the trues met, -1 when none applied.
int XorRelationRules(XorBuckets& s) {
  struct Source {
    int bucket;
    bool relations;
  };
  // Relations are matched by the relation test alone, while interval conditions need the general
  // equivalence.
  const Source sources[] = {{kXRelations, true}, {kXIntervals, false}};
  for (int termBucket : {kXAnds, kXOrs}) {
    for (const Source& src : sources) {
      Bucket& es = s.b[src.bucket];
      Bucket& terms = s.b[termBucket];
      for (size_t i = 0; i < es.size(); ++i) {
        const ExprNode* e = es[i];
        auto match = [&](const ExprNode* x) {
          return src.relations ? (IsRelationNode(x) && CasRelationsEquivalent(e, x)) : Equivalent(e, x);
        };
        // The negation is built once for each condition and compared with both operands of each
        // term. It must be freed on the way out of a match as well as after the loop.
        ExprNode* notE = CasNegateCondition(CasCopyTree(e));
        auto matchNot = [&](const ExprNode* x) {
          return src.relations ? (IsRelationNode(x) && IsRelationNode(notE) && CasRelationsEquivalent(notE, x))
                               : Equivalent(notE, x);
        };
        for (size_t j = 0; j < terms.size(); ++j) {
          const ExprNode* x = CasGetArg(terms[j], 0);
          const ExprNode* y = CasGetArg(terms[j], 1);
          ExprNode* result = nullptr;
          const bool isAnd = termBucket == kXAnds;
          // With e matching x, x < 3 xor (x < 3 and b) becomes x < 3 and not b, and with an
          // or-term it becomes b and not(x < 3). The cases below follow in the same way for y and
          // for operands that match the negation of e.
          if (match(x)) result = isAnd ? CasLogicAnd(Copy(x), CasNegateCondition(Copy(y))) : CasLogicAnd(CasNegateCondition(Copy(x)), Copy(y));
          else if (match(y)) result = isAnd ? CasLogicAnd(CasNegateCondition(Copy(x)), Copy(y)) : CasLogicAnd(Copy(x), CasNegateCondition(Copy(y)));
          else if (matchNot(x)) result = isAnd ? CasLogicOr(Copy(e), Copy(y)) : CasLogicOr(Copy(x), CasNegateCondition(Copy(y)));
          else if (matchNot(y)) result = isAnd ? CasLogicOr(Copy(e), Copy(x)) : CasLogicOr(CasNegateCondition(Copy(x)), Copy(y));
          if (result) {
            CasFreeTree(notE);
            CasFreeTree(TakeAt(terms, j));
            CasFreeTree(TakeAt(es, i));
            return SplitXor(s, result);
          }
        }
        CasFreeTree(notE);
      }
    }
  }
  return -1;
}

// Folds an odd count into one condition; a condition to split again, or null
// when a bucket changed in place.
ExprNode* AbsorbTruth(XorBuckets& s) {
  Bucket& ands = s.b[kXAnds];
  Bucket& ors = s.b[kXOrs];
  // p xor true is not p, so negating one condition uses up the extra true. Terms that already
  // contain a not come first, since the negation removes that not.
  for (size_t i = 0; i < ands.size(); ++i) {
    ExprNode* x = CasGetArg(ands[i], 0);
    ExprNode* y = CasGetArg(ands[i], 1);
    if (IsNot(x) || IsNot(y)) {
      ExprNode* t = TakeAt(ands, i);
      ExprNode *a, *b;
      CasSplitBinary(t, &a, &b);
      // not(w) and y is w or not y; x and not(w) is (not x) or w.
      return IsNot(a) ? Built(kOpOr, CasTakeFirstArg(a), CasNegateCondition(b))
                      : Built(kOpOr, CasNegateCondition(a), CasTakeFirstArg(b));
    }
  }
  for (size_t i = 0; i < ors.size(); ++i) {
    ExprNode* x = CasGetArg(ors[i], 0);
    ExprNode* y = CasGetArg(ors[i], 1);
    if (IsNot(x) || IsNot(y)) {
      ExprNode* t = TakeAt(ors, i);
      ExprNode *a, *b;
      CasSplitBinary(t, &a, &b);
      // not((not w) or y) is w and not y; with the not on the right, not(x or not w) is (not x)
      // and w.
      return IsNot(a) ? Built(kOpAnd, CasTakeFirstArg(a), CasNegateCondition(b))
                      : Built(kOpAnd, CasNegateCondition(a), CasTakeFirstArg(b));
    }
  }
  for (int k : {kXRelations, kXIntervals, kXOthers, kXAnds, kXOrs}) {
    if (s.b[k].empty()) continue;
    ExprNode* first = TakeAt(s.b[k], 0);
    ExprNode* negated = CasNegateCondition(first);
    if (k == kXRelations || k == kXOthers) {
      // The negated condition returns to the front of its own bucket, so there is nothing for the
      // caller to split.
      s.b[k].insert(s.b[k].begin(), negated);
      return nullptr;
    }
    // Negating an and-term or or-term changes its connective, so it has to be sorted into a bucket
    // again.
    return negated;
  }
  // With no condition left to negate, the true itself becomes the only one.
  s.b[kXOthers].push_back(CasTrueVerdict());
  return nullptr;
}

ExprNode* RebuildXor(XorBuckets& s) {
  ExprNode* result = nullptr;
  for (Bucket& b : s.b) {
    bool decided = false;
    ExprNode* part = JoinBucket(b, kOpXor, &decided);
    // The decided flag is not read, because JoinBucket sets it just for and and or.
    if (part) result = result ? Built(kOpXor, result, part) : part;
  }
  return result ? result : CasMakeError(kCasUndefined);
}

bool AllEmpty(const XorBuckets& s) {
  for (const Bucket& b : s.b)
    if (!b.empty()) return false;
  return true;
}

}  // namespace

ExprNode* cas_logic::NormaliseXor(ExprNode* a, ExprNode* b) {
  XorBuckets s;
  // From here on the value is the xor of all bucket conditions, flipped once for each true
  // counted. Just the parity of the count matters.
  int count = SplitXor(s, a);
  count += SplitXor(s, b);
  count += CancelAll(s);
  for (int round = 0;; ++round) {
    bool limited = true;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      CasCheckBreak();
      // Grouping comes first so that the rules below meet one condition for each variable part
      // where the grouping managed it.
      count += GroupByVariable(s);
      bool applied = false;
      const int absorbed = AbsorbTerms(s);
      if (absorbed >= 0) {
        count += absorbed + CancelAll(s);
        applied = true;
      }
      const int ruled = XorRelationRules(s);
      if (ruled >= 0) {
        count += ruled + CancelAll(s);
        // A rule's result may add relations over a variable already present, so they are folded
        // before the next pass.
        count += GroupByVariable(s);
        applied = true;
      } else if (absorbed >= 0) {
        count += GroupByVariable(s);
      }
      if (!applied) {
        limited = false;
        break;
      }
    }
    // Nothing but the count is left: p xor not p cancels to empty buckets with count 1, which is
    // true.
    if (AllEmpty(s)) return (count & 1) ? CasTrueVerdict() : CasFalseVerdictNode();
    // An even number of trues cancels out, and the remaining conditions are the whole result.
    if (!(count & 1)) return RebuildXor(s);
    // An odd count: the extra true is folded into one condition. At the pass
    // limit it is folded once more without resuming, so that the result is
    // still the xor with that extra true.
    ExprNode* again = AbsorbTruth(s);
    // The fold has used up the odd true, so counting starts anew with what splitting the folded
    // condition yields. For (not p) xor q the count was 1 over p and q; negating p gives not p, q
    // and count 0.
    count = 0;
    if (again) count = SplitXor(s, again);
    // After a fold the rules get one more round, in case the negated condition now combines with
    // others. A second fold ends the work, which bounds the outer loop.
    if (limited || round >= 1) {
      if (count & 1) {
        ExprNode* more = AbsorbTruth(s);
        if (more) count = SplitXor(s, more);
      }
      return RebuildXor(s);
    }
  }
}
