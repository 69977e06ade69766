// Small helpers of the cell engine over engine trees and heap trees: list building, the
// argument slots of a node, a guarded application that always takes its tree, the code of
// an error tree, walks of heap trees, and the break request kept across an engine call.
#pragma once

#include <cstdint>
#include <vector>

#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/expr_node.h"
#include "storage/sys_services.h"

// Appends arguments to a new node of an op in constant time per argument. Raises 4 past
// the 32767 arguments a node can count.
class SprdListBuilder {
 public:
  explicit SprdListBuilder(int op) : node_(CasNewNode(op, 0)) {}
  void Add(ExprNode* t) {
    if (node_->argc >= 0x7FFF) {
      CasFreeTree(t);
      CasThrow(kCasMemory);
      return;
    }
    if (node_->argc == 0) {
      CasAppendArg(node_, t);
      return;
    }
    CasInsertArgAfter(node_, last_, t);
    last_ = last_ ? CasCellNext(last_) : CasRest(node_);
  }
  int Count() const { return node_->argc; }
  ExprNode* Take() {
    CasUpdateNumericFlag(node_);
    return node_;
  }

 private:
  ExprNode* node_;
  ExprCell* last_ = nullptr;
};

// Replaces every argument of node by fn(argument), first to last.
template <class Fn>
void SprdForEachArgSlot(ExprNode* node, Fn fn) {
  if (!node || node->op <= 4 || node->argc <= 0) return;
  node->first = CasRefOf(fn(CasFirst(node)));
  for (ExprCell* c = node->argc >= 2 ? CasRest(node) : nullptr; c; c = CasCellNext(c))
    c->arg = CasRefOf(fn(CasCellArg(c)));
}

// The break request as it was, put back on every way out.
class SprdBreakRequestKeep {
 public:
  SprdBreakRequestKeep() : saved_(SysGetBreakRequest()) {}
  ~SprdBreakRequestKeep() { SysSetBreakRequest(saved_); }
  SprdBreakRequestKeep(const SprdBreakRequestKeep&) = delete;
  SprdBreakRequestKeep& operator=(const SprdBreakRequestKeep&) = delete;

 private:
  uint8_t saved_;
};

// The code an error tree carries (0 for any other tree, a null tree included).
int SprdHeapErrorCode(const CasHeapTree* tree);

// True when some node of the heap tree answers match (an explicit stack, no recursion).
bool SprdHeapAnyNode(const CasHeapTree* tree, bool (*match)(const ExprNode* node));

// Heap copies of the arguments of a heap tree's root (a list's elements, a matrix's rows),
// appended to out in order; the caller frees them. False (nothing appended) when the
// engine failed.
bool SprdHeapArgCopies(const CasHeapTree* tree, std::vector<CasHeapTree*>* out);
// Frees every tree of the vector and empties it.
void SprdFreeHeapTrees(std::vector<CasHeapTree*>* trees);
