// Walks over every node of a tree without recursion, so that no depth of a
// tree read from outside can overflow the stack.
#pragma once

#include <vector>

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/walk_stack.h"

// True when pred holds for some node of t (t itself included); nodes are
// visited parents before their arguments. A null t answers false.
template <class Pred>
bool CasFindNode(const ExprNode* t, Pred&& pred) {
  if (!t) return false;
  if (t->op <= kOpString || t->argc <= 0) return pred(t);  // a leaf needs no stack
  CasWalkStack<const ExprNode*> pending(t);
  while (!pending.empty()) {
    const ExprNode* n = pending.back();
    pending.pop_back();
    if (pred(n)) return true;
    if (n->op <= kOpString || n->argc <= 0) continue;
    if (const ExprNode* a = CasFirst(n)) pending.push_back(a);
    for (const ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c))
      if (const ExprNode* a = CasCellArg(c)) pending.push_back(a);
  }
  return false;
}

// True when pred holds for some argument of n or a node below one.
template <class Pred>
bool CasFindBelow(const ExprNode* n, Pred&& pred) {
  if (!n || n->op <= kOpString || n->argc <= 0) return false;
  if (CasFindNode(CasFirst(n), pred)) return true;
  for (const ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c))
    if (CasFindNode(CasCellArg(c), pred)) return true;
  return false;
}

// Calls fn(slot) for every argument slot of n, first to last; a slot is the
// reference that holds the argument, so fn may put a new argument in its place.
template <class Fn>
void CasForEachArgSlot(ExprNode* n, Fn&& fn) {
  if (!n || n->op <= kOpString || n->argc <= 0) return;
  fn(n->first);
  for (ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c)) fn(c->arg);
}

// The arguments of n in order, read in one walk of its cells (n keeps them).
inline std::vector<ExprNode*> CasArgVector(const ExprNode* n) {
  std::vector<ExprNode*> args;
  if (n && n->op > kOpString && n->argc > 0) args.reserve(static_cast<size_t>(n->argc));
  CasForEachArgSlot(const_cast<ExprNode*>(n), [&](CasRef& slot) { args.push_back(CasPtr<ExprNode>(slot)); });
  return args;
}

// The arguments of n moved out in order (n keeps none).
inline std::vector<ExprNode*> CasTakeArgVector(ExprNode* n) {
  std::vector<ExprNode*> args;
  if (n->argc > 0) args.reserve(static_cast<size_t>(n->argc));
  while (n->argc > 0) args.push_back(CasPopFirstArg(n));
  return args;
}

// Calls fn with each argument of n in order (none for leaves).
template <class Fn>
void CasForEachArg(const ExprNode* n, Fn&& fn) {
  if (!n || n->op <= kOpString || n->argc <= 0) return;
  fn(static_cast<const ExprNode*>(CasFirst(n)));
  for (const ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c))
    fn(static_cast<const ExprNode*>(CasCellArg(c)));
}

// Replaces each argument of n in order by fn(argument), which takes it over.
template <class Fn>
void CasMapArgSlots(ExprNode* n, Fn&& fn) {
  if (!n || n->op <= kOpString || n->argc <= 0) return;
  n->first = CasRefOf(fn(CasFirst(n)));
  for (ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c))
    c->arg = CasRefOf(fn(CasCellArg(c)));
}
