// Small tree helpers shared by rSolve's frame and its methods: every method
// works on the terms of the letter a and on the name n, and judges forms by
// substituting numbers for the terms rather than by the shape of the tree,
// so that any arrangement the simplifier chose is recognised.
#pragma once

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/commands/sequence/rec_names.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace rec {

inline ExprNode* NameN() { return CasNameNode("n"); }
inline ExprNode* Term(int letter, int kind) { return CasRecNameNode(letter, kind); }
inline ExprNode* TermA(int kind) { return CasRecNameNode(kRecLetterA, kind); }
inline ExprNode* Int(int v) { return CasIntegerFromInt(v); }
inline ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

// Owns a tree for the length of a block.
struct Held {
  ExprNode* t;
  explicit Held(ExprNode* tree) : t(tree) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (t) CasFreeTree(t);
  }
  ExprNode* Take() {
    ExprNode* r = t;
    t = nullptr;
    return r;
  }
  bool Failed() const { return !t || t->op == kOpError; }
};

// x evaluated and expanded (consumed), with each power of an integer c
// after a coefficient -c written as -c^(e+1). Products merge a leading
// positive c into a power of c (3·3^n is 3^(n+1)) but leave a negative one
// apart (-3·3^n), so that without this a difference could keep
// 3^(n+1) - 3·3^n. Negated, -3·3^n is 3·3^n and merges; negated again it
// stays -3^(n+1). Only trees with such a product take the two negations,
// so that (-1)^n, which merges either way, keeps its exponent.
inline bool HoldsNegatedOwnPower(const ExprNode* t) {
  if (t->op == kOpProduct && t->argc > 1 && CasFirst(t)->op == kOpInteger && CasIsNegativeNumber(CasFirst(t)) &&
      !CasIsMinusOne(CasFirst(t))) {
    Held c(CasMul(CasIntegerFromInt(-1), CasCopyTree(CasFirst(t))));
    bool own = false;
    CasForEachArg(t, [&](const ExprNode* f) { own = own || (f->op == kOpPower && CasTreesEqual(CasGetArg(f, 0), c.t)); });
    if (own) return true;
  }
  bool inside = false;
  if (t->op > kOpString) CasForEachArg(t, [&](const ExprNode* a) { inside = inside || HoldsNegatedOwnPower(a); });
  return inside;
}

inline ExprNode* Ev(ExprNode* x) {
  ExprNode* t = CasEvalAndExpand(x);
  if (t->op == kOpError || !HoldsNegatedOwnPower(t)) return t;
  for (int i = 0; i < 2; ++i) t = CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), t));
  return t;
}

// A copy of t with s replaced by value (consumed), evaluated and expanded.
inline ExprNode* Put(const ExprNode* t, const ExprNode* s, ExprNode* value) {
  ExprNode* r = CasSubstituteAndReeval(CasCopyTree(t), s, value);
  CasFreeTree(value);
  return Ev(r);
}

inline ExprNode* PutN(const ExprNode* t, ExprNode* value) {
  Held n(NameN());
  return Put(t, n.t, value);
}

// A copy of t with the term of the given kind replaced by value (consumed).
inline ExprNode* PutTerm(const ExprNode* t, int letter, int kind, ExprNode* value) {
  Held name(Term(letter, kind));
  return Put(t, name.t, value);
}

// Whether a - b simplifies to zero (both borrowed).
inline bool SameValue(const ExprNode* a, const ExprNode* b) {
  Held d(Ev(CasSub(CasCopyTree(a), CasCopyTree(b))));
  return d.t->op != kOpError && CasIsZero(d.t);
}

inline bool IsZero(const ExprNode* t) { return t && t->op != kOpError && CasIsZero(t); }


}  // namespace rec
