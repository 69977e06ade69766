// Small tree helpers shared by rSolve's frame and its methods: every method
// works on the terms of the letter a and on the name n, and judges forms by
// substituting numbers for the terms rather than by the shape of the tree,
// so that any arrangement the simplifier chose is recognised.
#pragma once

#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/commands/sequence/rec_names.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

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

// A copy of t with s replaced by value (consumed), evaluated and expanded.
inline ExprNode* Put(const ExprNode* t, const ExprNode* s, ExprNode* value) {
  ExprNode* r = CasSubstituteAndReeval(CasCopyTree(t), s, value);
  CasFreeTree(value);
  return CasEvalAndExpand(r);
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
  Held d(CasEvalAndExpand(CasSub(CasCopyTree(a), CasCopyTree(b))));
  return d.t->op != kOpError && CasIsZero(d.t);
}

inline bool IsZero(const ExprNode* t) { return t && t->op != kOpError && CasIsZero(t); }

// x evaluated and expanded (consumed).
inline ExprNode* Ev(ExprNode* x) { return CasEvalAndExpand(x); }

}  // namespace rec
